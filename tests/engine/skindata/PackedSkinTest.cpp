// The packed and compressed containers, read from hand-made streams.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/spzlibcompress.h"
#include "platform/base/Exception.h"

using namespace velvora;
using namespace velvora::engine;
using platform::OpenForm;
using platform::TMemoryStream;

namespace {
// Every pixel of the 3 by 2 bitmap has one colour, so reading any single pixel shows which picture
// was loaded.
TBitmap Picture(uint32_t colour) {
  TBitmap b(3, 2, platform::TPixelFormat::pf24bit);
  b.Fill(colour);
  return b;
}

// The smallest definition text the loader accepts. It has empty object and control lists, so the
// test's own pictures and skin name are what get checked.
const char kDefinition[] =
    "[VERSION]\r\nskinname=Hand made\r\n[PICTURES]\r\n[FORMINFO]\r\nclientrect=1,1,2,2\r\n"
    "[SKINOBJECTS]\r\ncount=0\r\n[SKINCONTROLS]\r\ncount=0\r\n";

// A packed stream of any version with the given whole-window pictures present.
TMemoryStream Packed(int32_t version, const std::vector<std::pair<uint8_t, uint32_t>>& pictures,
                     int32_t listCount = 0) {
  // The stream is laid out in order: an int32 version, then one flag byte per picture with a
  // bitmap only after a zero flag, then an int32 list count, that many bitmaps, and finally the
  // definition text.
  TMemoryStream s;
  s.WriteInt32(version);
  for (const auto& [flag, colour] : pictures) {
    s.WriteByte(flag);
    if (flag == 0) Picture(colour).SaveToStream(s);
  }
  s.WriteInt32(listCount);
  // List entry i is coloured 0xFF000000 + i, so entry 1 reads 0xFF000001.
  for (int32_t i = 0; i < listCount; ++i) Picture(0xFF000000u + static_cast<uint32_t>(i)).SaveToStream(s);
  // Subtracting 1 from sizeof drops the terminating NUL, so only the text itself is written.
  s.WriteBuffer(kDefinition, sizeof kDefinition - 1);
  return s;
}

// The packed stream is deflated and wrapped in a container: an int32 container version of 2, an
// int32 compressed length, then the compressed bytes.
std::unique_ptr<TspCompressedStoredSkin> Stored(TMemoryStream& packed) {
  TMemoryStream compressed;
  CompressStream(packed, compressed);
  auto stored = std::make_unique<TspCompressedStoredSkin>(nullptr);
  TMemoryStream container;
  container.WriteInt32(2);
  container.WriteInt32(static_cast<int32_t>(compressed.Size()));
  compressed.SaveToStream(container);
  stored->LoadFromCompressStream(container);
  return stored;
}
}  // namespace

// The version decides which pictures are read. Versions 0 and below read the picture and mask;
// version 1 adds the roll-up picture and roll-up mask; version 2 reads all five; version 3 reads
// picture, inactive and mask.
TEST(PackedSkin, EachVersionHoldsItsPictures) {
  struct Case {
    int32_t version;
    std::vector<std::pair<uint8_t, uint32_t>> flags;
    // expected colour of picture, inactive, mask, roll-up, roll-up mask (0: empty)
    std::array<uint32_t, 5> expected;
  };
  // Every colour has alpha 0xFF, so none can equal 0, which stands for an empty picture.
  const uint32_t A = 0xFF112233, B = 0xFF445566, C = 0xFF778899, D = 0xFFAABBCC, E = 0xFFDDEEFF;
  const Case cases[] = {
      {0, {{0, A}, {0, C}}, {A, 0, C, 0, 0}},
      {-3, {{0, A}, {0, C}}, {A, 0, C, 0, 0}},
      {1, {{0, A}, {0, C}, {0, D}, {0, E}}, {A, 0, C, D, E}},
      {2, {{0, A}, {0, B}, {0, C}, {0, D}, {0, E}}, {A, B, C, D, E}},
      {2, {{0, A}, {1, 0}, {0, C}, {7, 0}, {1, 0}}, {A, 0, C, 0, 0}},  // any non-zero flag: empty
      {3, {{0, A}, {0, B}, {0, C}}, {A, B, C, 0, 0}},
  };
  for (const auto& c : cases) {
    TMemoryStream s = Packed(c.version, c.flags, 2);
    auto stored = Stored(s);
    TspSkinData sd(nullptr);
    sd.LoadCompressedStoredSkin(stored.get());
    ASSERT_FALSE(sd.Empty()) << c.version;
    // This order matches the expected array: picture, inactive, mask, roll-up, roll-up mask.
    const TBitmap* got[] = {&sd.Content().Picture, &sd.Content().InActivePicture, &sd.Content().Mask, &sd.Content().RollUpPicture, &sd.Content().RollUpMask};
    for (size_t i = 0; i < 5; ++i) {
      if (c.expected[i] == 0)
        EXPECT_TRUE(got[i]->Empty()) << "version " << c.version << " picture " << i;
      else
        EXPECT_EQ(got[i]->Pixel(2, 1), c.expected[i]) << "version " << c.version << " picture " << i;
    }
    ASSERT_EQ(sd.Content().ActivePictures.size(), 2u);
    EXPECT_EQ(sd.Content().ActivePictures[1]->Pixel(0, 0), 0xFF000001u);
    EXPECT_EQ(sd.Content().SkinName, "Hand made");
  }
}

// A null pointer is written with flag 1, the same as an empty bitmap, and only a flag of 0 is
// followed by bitmap data.
TEST(PackedSkin, WriterFlagsEmptyPicturesAndCountsTheList) {
  TBitmap picture = Picture(0xFF0000FF);
  TBitmap empty;
  platform::TStringList lines{"[VERSION]"};
  TMemoryStream s;
  WritePackedSkin(s, {&picture, &empty, &picture, nullptr, &empty}, {}, lines);
  // The stream is rewound so the bytes can be read back from the start.
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInt32(), 2);
  EXPECT_EQ(s.ReadByte(), 0);
  // Loading into skip only moves the stream past the bitmap.
  TBitmap skip;
  skip.LoadFromStream(s);
  EXPECT_EQ(s.ReadByte(), 1);
  EXPECT_EQ(s.ReadByte(), 0);
  skip.LoadFromStream(s);
  EXPECT_EQ(s.ReadByte(), 1);
  EXPECT_EQ(s.ReadByte(), 1);
  EXPECT_EQ(s.ReadInt32(), 0);  // no list: the text follows at once
  // The buffer is nine bytes, the length of "[VERSION]".
  char text[9] = {};
  s.ReadBuffer(text, 9);
  EXPECT_EQ(std::string(text, 9), "[VERSION]");
}

TEST(PackedSkin, HostileContainersAreRefusedAndLeaveTheSkinEmpty) {
  // A version 2 stream holding just the picture and mask; the other three flags are 1.
  TMemoryStream good = Packed(2, {{0, 1}, {1, 0}, {0, 2}, {1, 0}, {1, 0}});
  TMemoryStream compressed;
  CompressStream(good, compressed);
  const auto& z = compressed.Bytes();

  auto container = [](int32_t version, int32_t length, const std::vector<uint8_t>& data) {
    TMemoryStream s;
    s.WriteInt32(version);
    s.WriteInt32(length);
    s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    return s;
  };
  // Flipping bits in the middle byte damages the deflate data while leaving its length correct.
  std::vector<uint8_t> corrupt = z;
  corrupt[corrupt.size() / 2] ^= 0x55;
  std::vector<uint8_t> cut(z.begin(), z.begin() + static_cast<long>(z.size() / 2));
  // With all five flags at 1 no bitmap is written, so the list count sits at offset 9: 4 version
  // bytes plus 5 flag bytes. That count is overwritten with 0x7FFFFFFF.
  TMemoryStream hugeCount = Packed(2, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0);
  hugeCount.SetPosition(9);
  hugeCount.WriteInt32(0x7FFFFFFF);
  TMemoryStream hugeCountZ;
  CompressStream(hugeCount, hugeCountZ);

  struct Case {
    const char* name;
    TMemoryStream stream;
  };
  // A declared length 10 bytes past the data and a negative length test the container header. The
  // other three cases pass a correct length over bad content.
  Case cases[] = {
      {"length beyond the end", container(2, static_cast<int32_t>(z.size()) + 10, z)},
      {"negative length", container(2, -5, z)},
      {"corrupt deflate data", container(2, static_cast<int32_t>(corrupt.size()), corrupt)},
      {"cut deflate data", container(2, static_cast<int32_t>(cut.size()), cut)},
      {"huge picture count", container(2, static_cast<int32_t>(hugeCountZ.Size()), hugeCountZ.Bytes())},
  };
  for (auto& c : cases) {
    platform::TComponent form(nullptr);
    test::FormListener forms({OpenForm{1, "TForm1", &form}});
    TspCompressedStoredSkin stored(nullptr);
    TspSkinData sd(nullptr);
    // Either step may throw. Loading past this point without an exception counts as a failure.
    try {
      stored.LoadFromCompressStream(c.stream);
      sd.LoadCompressedStoredSkin(&stored);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const platform::Exception&) {
    }
    // A refused container must leave nothing loaded and no change in progress.
    EXPECT_TRUE(sd.Empty()) << c.name;
    EXPECT_FALSE(sd.ChangeSkinDataProcess()) << c.name;
  }
}

TEST(PackedSkin, NewerVersionsAreLeftAlone) {
  // A container version above 3 leaves the stored skin empty, and loading it does nothing.
  TMemoryStream s;
  // The container version is 4 with a length of 0.
  s.WriteInt32(4);
  s.WriteInt32(0);
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressStream(s);
  EXPECT_TRUE(stored.Empty());

  // A packed stream of version 4 or more is not read: the skin in use stays and nothing is
  // broadcast.
  TMemoryStream packed = Packed(4, {{0, 1}});
  // The container is version 2 and is accepted; only the packed stream inside it carries version
  // 4.
  auto newer = Stored(packed);
  ASSERT_FALSE(newer->Empty());
  platform::TComponent form(nullptr);
  test::FormListener forms({OpenForm{1, "TForm1", &form}});
  TspSkinData sd(nullptr);
  sd.LoadCompressedStoredSkin(newer.get());
  EXPECT_TRUE(sd.Empty());
  EXPECT_FALSE(sd.ChangeSkinDataProcess());
  // The registered form received no message at all.
  EXPECT_TRUE(forms.log.empty());
}
