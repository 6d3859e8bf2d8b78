/*
 * Tests how TBitmap reads and writes BMP data: each case builds bytes from a BmpLayout with
 * BuildBmp, loads them through a TMemoryStream, checks size, pixel format and sample ARGB pixels,
 * and saves again. The shared helpers turn byte vectors into rewound streams, save a picture to
 * bytes and load one back. They let every test treat a load as a pure function of bytes. Later
 * tests check hostile headers against the exception type they raise. Others check RLE decoding,
 * how edited pixels are written back, pictures built in code, and the size, scan-line and copy
 * behaviour of TBitmap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BmpTestUtil.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::platform {
namespace {

using test::Bgr;
using test::BmpLayout;
using test::BuildBmp;
using test::Get32;
using test::Indices;
using test::Put32;
using test::Words16;
using test::Words32;

// One expected pixel: x and y count from the top-left corner whatever the file's row order, and
// argb is the value Pixel must return.
struct Probe {
  int x, y;
  uint32_t argb;
};

// A round-trip case: the layout to build, the pixel format the loaded picture must report, and the
// pixels to sample.
struct RoundTripCase {
  const char* name;
  BmpLayout layout;
  TPixelFormat format;
  std::vector<Probe> probes;
};

// Rewinds after writing so the loader starts at the first byte; without SetPosition(0) it would
// begin at the end of the data.
TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  return s;
}

// Serialises a picture into fresh memory, so each call gives the complete bytes SaveToStream
// produces.
std::vector<uint8_t> Saved(const TBitmap& b) {
  TMemoryStream out;
  b.SaveToStream(out);
  return out.Bytes();
}

// Loads a picture from exactly these bytes; any exception from LoadFromStream passes through to
// the caller.
TBitmap Loaded(const std::vector<uint8_t>& bytes) {
  TMemoryStream s = StreamOf(bytes);
  TBitmap b;
  b.LoadFromStream(s);
  return b;
}

// Fills only the header fields; rows, palette, masks and other extras stay at their BmpLayout
// defaults for the caller to set.
BmpLayout Layout(uint32_t infoSize, int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0) {
  BmpLayout s;
  s.infoSize = infoSize;
  s.width = w;
  s.height = h;
  s.bitCount = bits;
  s.compression = compression;
  return s;
}

std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  {
    // OS/2 2.x headers: 16 bytes (up to the bit count, the rest zero) and the full 64 bytes.
    BmpLayout s = Layout(16, 2, 2, 24);
    // Rows are listed top row first, so 0xFF0000 lands at (0,0) as 0xFFFF0000 with full alpha
    // added.
    s.rows = {Bgr({0xFF0000, 0x00FF00}), Bgr({0x0000FF, 0x102030})};
    cases.push_back({"OS/2 2.x 16-byte header",
                     s,
                     TPixelFormat::pf24bit,
                     {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {0, 1, 0xFF0000FF}, {1, 1, 0xFF102030}}});
    // Three palette entries for an 8-bit picture: the stored indices 2, 1, 0 read back as white,
    // 0x102030 and black.
    BmpLayout p = Layout(64, 3, 1, 8);
    p.palette = {0x000000, 0x102030, 0xFFFFFF};
    p.rows = {Indices(8, {2, 1, 0})};
    cases.push_back({"OS/2 2.x 64-byte header, indexed",
                     p,
                     TPixelFormat::pf8bit,
                     {{0, 0, 0xFFFFFFFF}, {1, 0, 0xFF102030}, {2, 0, 0xFF000000}}});
  }
  {
    // Ten pixels wide with one bit each, so every row fills two bytes; palette index 1 is blue, so
    // the probes expecting 0xFF0000FF are the set bits.
    BmpLayout s = Layout(40, 10, 3, 1);
    s.palette = {0xFF0000, 0x0000FF};
    s.rows = {Indices(1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
              Indices(1, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
              Indices(1, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0})};
    cases.push_back({"1-bit bottom-up",
                     s,
                     TPixelFormat::pf1bit,
                     {{0, 0, 0xFF0000FF},
                      {1, 0, 0xFFFF0000},
                      {9, 0, 0xFF0000FF},
                      {1, 1, 0xFF0000FF},
                      {0, 2, 0xFFFF0000},
                      {5, 2, 0xFF0000FF}}});
    // Same rows and palette with a negative height, which marks a top-down file; the probes still
    // expect row 0 at the top.
    s.height = -3;
    cases.push_back(
        {"1-bit top-down",
         s,
         TPixelFormat::pf1bit,
         {{0, 0, 0xFF0000FF}, {9, 0, 0xFF0000FF}, {1, 1, 0xFF0000FF}, {5, 2, 0xFF0000FF}}});
  }
  {
    // Entries 3 and 5 are the same colour: the stored indices must survive.
    BmpLayout s = Layout(40, 5, 2, 4);
    // Entry i is i times 0x101010, so entry 15 is 0xF0F0F0 and entry 14 is 0xE0E0E0, matching the
    // probes at (2,0) and (4,1).
    for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x101010);
    // With two equal entries, a writer that searched the palette by colour could store 3 where 5
    // was read; the byte-exact save check catches that.
    s.palette[3] = s.palette[5] = 0x00FF00;
    s.rows = {Indices(4, {3, 5, 15, 0, 1}), Indices(4, {5, 3, 2, 2, 14})};
    cases.push_back(
        {"4-bit with a repeated palette colour",
         s,
         TPixelFormat::pf4bit,
         {{0, 0, 0xFF00FF00}, {1, 0, 0xFF00FF00}, {2, 0, 0xFFF0F0F0}, {4, 1, 0xFFE0E0E0}}});
  }
  {
    BmpLayout s = Layout(40, 3, 2, 8);
    s.palette = {0x000000, 0x102030, 0xFFFFFF, 0x808080};
    s.rows = {Indices(8, {0, 1, 2}), Indices(8, {3, 2, 1})};
    cases.push_back(
        {"8-bit, 4 colours used",
         s,
         TPixelFormat::pf8bit,
         {{0, 0, 0xFF000000}, {1, 0, 0xFF102030}, {2, 0, 0xFFFFFFFF}, {0, 1, 0xFF808080}}});
    // The gap bytes, reserved fields, resolution and the reserved byte of entry 0 must all come
    // back unchanged in the saved file, yet entry 0 still reads as opaque black.
    s.gap = {9, 9, 9, 9, 9};
    s.reserved1 = 0x1234;
    s.reserved2 = 0xBEEF;
    s.pixelsPerMeter = 2835;
    s.palette[0] = 0x7F000000;  // reserved byte of a palette entry
    cases.push_back({"8-bit with gap, reserved fields and resolution",
                     s,
                     TPixelFormat::pf8bit,
                     {{0, 0, 0xFF000000}, {2, 1, 0xFF102030}}});
    // A 12-byte core header with the same rows; the probes show both layouts decode to the same
    // colours.
    BmpLayout core = Layout(12, 3, 2, 8);
    core.palette = {0x000000, 0x102030, 0xFFFFFF, 0x808080};
    core.rows = s.rows;
    cases.push_back({"8-bit core header",
                     core,
                     TPixelFormat::pf8bit,
                     {{1, 0, 0xFF102030}, {0, 1, 0xFF808080}}});
  }
  {
    BmpLayout s = Layout(40, 2, 2, 16);
    // Each channel is five bits, so 0x7C00 is red 31, which widens to 0xFF; the set top bit of
    // 0x801F is ignored and it reads as pure blue.
    s.rows = {Words16({0x7C00, 0x03E0}), Words16({0x801F, 0x7FFF})};  // top bit set on one pixel
    cases.push_back(
        {"16-bit 5-5-5",
         s,
         TPixelFormat::pf16bit,
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {0, 1, 0xFF0000FF}, {1, 1, 0xFFFFFFFF}}});
  }
  // The same 5-6-5 masks stored in three places: after a 40-byte header, and inside the 52- and
  // 108-byte headers.
  for (uint32_t info : {40u, 52u, 108u}) {
    BmpLayout s = Layout(info, 2, 2, 16, 3);
    s.masks[0] = 0xF800;
    s.masks[1] = 0x07E0;
    s.masks[2] = 0x001F;
    // 0x0841 holds red 1 of 31, green 2 of 63 and blue 1 of 31, and each widens to 0x08, giving
    // 0xFF080808.
    s.rows = {Words16({0xF800, 0x07E0}), Words16({0x001F, 0x0841})};
    cases.push_back(
        {info == 40   ? "16-bit 5-6-5, masks after a 40-byte header"
         : info == 52 ? "16-bit 5-6-5, 52-byte header"
                      : "16-bit 5-6-5, 108-byte header",
         s,
         TPixelFormat::pf16bit,
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {0, 1, 0xFF0000FF}, {1, 1, 0xFF080808}}});
  }
  {
    // Bit 15 is an alpha mask here, so it decides transparency instead of being ignored as in the
    // 5-5-5 case.
    BmpLayout s = Layout(56, 2, 1, 16, 3);
    s.masks[0] = 0x7C00;
    s.masks[1] = 0x03E0;
    s.masks[2] = 0x001F;
    s.masks[3] = 0x8000;
    // 0xFC00 has the alpha bit and full red, giving 0xFFFF0000; 0x7C00 lacks the alpha bit and
    // reads as 0x00FF0000.
    s.rows = {Words16({0xFC00, 0x7C00})};
    cases.push_back({"16-bit 1-5-5-5 with alpha, 56-byte header",
                     s,
                     TPixelFormat::pf16bit,
                     {{0, 0, 0xFFFF0000}, {1, 0, 0x00FF0000}}});
    // Four-bit channels widen by repeating the nibble: in 0x8800, alpha 8 and red 8 become 0x88
    // each, giving 0x88880000.
    BmpLayout a = Layout(40, 2, 1, 16, 6);
    a.masks[0] = 0x0F00;
    a.masks[1] = 0x00F0;
    a.masks[2] = 0x000F;
    a.masks[3] = 0xF000;
    a.rows = {Words16({0xF0F0, 0x8800})};
    cases.push_back({"16-bit 4-4-4-4, alpha masks after a 40-byte header",
                     a,
                     TPixelFormat::pf16bit,
                     {{0, 0, 0xFF00FF00}, {1, 0, 0x88880000}}});
  }
  {
    // The same rows and probes are reused for bottom-up, top-down and core-header files, so all
    // three must decode to the same picture.
    BmpLayout s = Layout(40, 3, 2, 24);
    s.rows = {Bgr({0x112233, 0x445566, 0x778899}), Bgr({0xAABBCC, 0xDDEEFF, 0x000001})};
    const std::vector<Probe> probes = {
        {0, 0, 0xFF112233}, {2, 0, 0xFF778899}, {0, 1, 0xFFAABBCC}, {2, 1, 0xFF000001}};
    cases.push_back({"24-bit bottom-up", s, TPixelFormat::pf24bit, probes});
    s.height = -2;
    cases.push_back({"24-bit top-down", s, TPixelFormat::pf24bit, probes});
    s.infoSize = 12;
    s.height = 2;
    cases.push_back({"24-bit core header", s, TPixelFormat::pf24bit, probes});
  }
  {
    // One pixel has a nonzero fourth byte, so the fourth byte is read as alpha and the all-zero
    // pixel stays 0, fully transparent.
    BmpLayout s = Layout(40, 2, 2, 32);
    s.rows = {Words32({0x80FF0000, 0x00000000}), Words32({0xFF00FF00, 0x12345678})};
    cases.push_back({"32-bit with alpha",
                     s,
                     TPixelFormat::pf32bit,
                     {{0, 0, 0x80FF0000}, {1, 0, 0}, {0, 1, 0xFF00FF00}, {1, 1, 0x12345678}}});
    // Every fourth byte is zero here, so the byte is treated as unused and every pixel reads
    // opaque.
    s.rows = {Words32({0x00FF0000, 0x00000000}), Words32({0x00000080, 0x00010203})};
    cases.push_back(
        {"32-bit with unused fourth byte",
         s,
         TPixelFormat::pf32bit,
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF000000}, {0, 1, 0xFF000080}, {1, 1, 0xFF010203}}});
  }
  {
    // Top-down 124-byte header with an alpha mask; the bytes in tail follow the pixels and must
    // survive the round trip.
    BmpLayout s = Layout(124, 2, -2, 32, 3);
    s.masks[0] = 0x00FF0000;
    s.masks[1] = 0x0000FF00;
    s.masks[2] = 0x000000FF;
    s.masks[3] = 0xFF000000;
    s.rows = {Words32({0x80102030, 0xFF000000}), Words32({0x00FFFFFF, 0x7F7F7F7F})};
    s.tail = {'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    cases.push_back({"32-bit masks with alpha, 124-byte header, top-down, trailing profile",
                     s,
                     TPixelFormat::pf32bit,
                     {{0, 0, 0x80102030}, {1, 0, 0xFF000000}, {0, 1, 0x00FFFFFF}}});
    // No alpha mask, so the set high byte in the stored words is dropped and every pixel reads
    // opaque.
    BmpLayout x = Layout(108, 2, 1, 32, 3);
    x.masks[0] = 0x00FF0000;
    x.masks[1] = 0x0000FF00;
    x.masks[2] = 0x000000FF;
    x.rows = {Words32({0x5A102030, 0xA5FFFFFF})};  // the unused byte holds junk
    cases.push_back({"32-bit masks without alpha, 108-byte header",
                     x,
                     TPixelFormat::pf32bit,
                     {{0, 0, 0xFF102030}, {1, 0, 0xFFFFFFFF}}});
    // The masks are ten bits wide: red 0x3FF widens to 0xFF, green is 0, and blue 0x200, that is
    // 512 of 1023, becomes 0x80.
    BmpLayout t = Layout(40, 1, 1, 32, 3);
    t.masks[0] = 0x3FF00000;
    t.masks[1] = 0x000FFC00;
    t.masks[2] = 0x000003FF;
    t.rows = {Words32({0x3FF00200})};  // 10-bit channels: red full, blue half
    cases.push_back({"32-bit 10-10-10 masks", t, TPixelFormat::pf32bit, {{0, 0, 0xFFFF0080}}});
  }
  return cases;
}

// For each case the loader must stop at the end of the built file, and the save must reproduce the
// input byte for byte.
TEST(BitmapBmp, ReadsEveryLayoutAndWritesItBackUnchanged) {
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bmp = BuildBmp(c.layout);
    // Another item follows in the same stream: the reader must stop exactly at bfSize.
    std::vector<uint8_t> stream = bmp;
    // Four extra bytes follow the bitmap, so reading past bfSize would leave the position beyond
    // bmp.size().
    stream.insert(stream.end(), {'N', 'E', 'X', 'T'});
    TMemoryStream s = StreamOf(stream);
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromStream(s));
    EXPECT_EQ(s.Position(), int64_t(bmp.size()));
    EXPECT_EQ(b.PixelFormat(), c.format);
    EXPECT_EQ(b.Width(), c.layout.width);
    EXPECT_EQ(b.Height(), std::abs(c.layout.height));
    for (const Probe& p : c.probes)
      EXPECT_EQ(b.Pixel(p.x, p.y), p.argb) << "at " << p.x << "," << p.y;
    // A byte-exact save means every header field, palette entry and stored pixel word survives a
    // load.
    EXPECT_EQ(Saved(b), bmp);

    // A copy writes the same, and so does a picture whose pixels were rewritten unchanged.
    TBitmap copy = b;
    // Writing each pixel back with its own value must not change the output, so SetPixel with an
    // unchanged colour leaves the stored encoding as it was.
    for (int y = 0; y < copy.Height(); ++y)
      for (int x = 0; x < copy.Width(); ++x) copy.SetPixel(x, y, copy.Pixel(x, y));
    EXPECT_EQ(Saved(copy), bmp);
  }
}

// ffmpeg reads the full OS/2 2.x header (not the 16-byte one): its pixels are ours.
TEST(BitmapBmp, PeerFfmpegReadsTheOs2Header) {
  // Skips the test when the ffmpeg tool is not available.
  VELVORA_REQUIRE_TOOL("ffmpeg");
  BmpLayout s = Layout(64, 3, 2, 8);
  s.palette = {0x000000, 0x102030, 0xFFFFFF, 0xC08040};
  s.rows = {Indices(8, {2, 1, 0}), Indices(8, {3, 3, 1})};
  const auto dir = testing::ScratchDir();
  const std::string file = (dir / "os2.bmp").string(), raw = (dir / "os2.rgb").string();
  testing::PutBytes(file, BuildBmp(s));
  ASSERT_EQ(testing::RunTool({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}).Exit, 0);
  const std::vector<uint8_t> peer = testing::FileBytes(raw);
  // Raw rgb24 output is three bytes per pixel, top row first: 3 wide times 2 high times 3 bytes.
  ASSERT_EQ(peer.size(), 3u * 2 * 3);
  const TBitmap b = Loaded(BuildBmp(s));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = peer.data() + 3 * (y * 3 + x);
      // Builds the expected ARGB from ffmpeg's R, G, B bytes with full alpha and compares it with
      // our decode of the same bytes.
      EXPECT_EQ(b.Pixel(x, y), 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << x << "," << y;
    }
}

// Two bitmaps are joined in one stream; each load must stop exactly at its own end for the second
// to start in the right place.
TEST(BitmapBmp, ReadsBackToBackPicturesAndFiles) {
  BmpLayout a = Layout(40, 2, 1, 24);
  a.rows = {Bgr({0x010203, 0x040506})};
  BmpLayout b = Layout(40, 9, 2, 1);
  b.palette = {0x000000, 0xFFFFFF};
  b.rows = {Indices(1, {1, 0, 1, 0, 1, 0, 1, 0, 1}), Indices(1, {0, 0, 0, 0, 0, 0, 0, 0, 1})};
  std::vector<uint8_t> bytes = BuildBmp(a);
  const std::vector<uint8_t> second = BuildBmp(b);
  // The 9-pixel 1-bit rows cross a byte boundary, so the probe at x = 8 reads the first bit of
  // each row's second byte.
  bytes.insert(bytes.end(), second.begin(), second.end());
  TMemoryStream s = StreamOf(bytes);
  TBitmap first, next;
  first.LoadFromStream(s);
  next.LoadFromStream(s);
  // After two loads the position is at the end of the stream, so neither read went short or long.
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(first.Pixel(1, 0), 0xFF040506u);
  EXPECT_EQ(next.Pixel(8, 1), 0xFFFFFFFFu);
  EXPECT_EQ(next.Pixel(7, 1), 0xFF000000u);

  // A file is bounded by its length, so a zero bfSize (some writers leave it so) still reads;
  // the file written back carries the right size.
  std::vector<uint8_t> file = BuildBmp(a);
  // Zeroes bfSize, which lives at offset 2 of the file header.
  Put32(file, 2, 0);
  const std::string path = ::testing::TempDir() + "velvora_bfsize0.bmp";
  // Writes the file used by LoadFromFile, where the file's own length bounds the read instead of
  // bfSize.
  WriteFileAtomic(path, file.data(), file.size());
  TBitmap fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ(fromFile.Pixel(0, 0), 0xFF010203u);
  fromFile.SaveToFile(path);
  // The saved file must equal the freshly built one, so bfSize is written with the real size
  // rather than the zero that was read.
  EXPECT_EQ(ReadFileBytes(path), BuildBmp(a));
  std::filesystem::remove(path);
}

// Each case gives raw RLE bytes and the palette indices expected top row first; pixels the data
// never sets read as index 0.
TEST(BitmapBmp, DecodesRle8AndRle4AndWritesThemUncompressed) {
  struct RleCase {
    const char* name;
    int width, height, bits;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> data;
    std::vector<std::vector<int>> expected;  // palette indices, top-down
  };
  // The third case has no end-of-bitmap mark: runs are cut at the row end, and rows beyond the top
  // are dropped instead of causing an error.
  const std::vector<RleCase> cases = {
      {"RLE8: run, padded absolute run, delta over a row, end of bitmap",
       6,
       3,
       8,
       {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
       {3, 1, 0, 3, 2, 3, 2, 0, 0, 0,  // bottom row: 3 red, absolute green blue green (+pad), EOL
        0, 2, 2, 1,                    // delta: skip the middle row and two pixels
        2, 3, 0, 1},                   // two blue, end of bitmap
       {{0, 0, 3, 3, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 2}}},
      {"RLE4: alternating run, odd absolute run, end of bitmap",
       5,
       2,
       4,
       {0x000000, 0xFFFFFF, 0xFF0000},
       {5, 0x12, 0, 0,              // bottom row: 1 2 1 2 1, EOL
        0, 3, 0x21, 0x20, 2, 0x11,  // absolute 2 1 2, run of two 1
        0, 1},
       {{2, 1, 2, 1, 1}, {1, 2, 1, 2, 1}}},
      {"RLE8: runs past the row end and rows past the top are cut",
       3,
       2,
       8,
       {0x000000, 0xFFFFFF},
       {5, 1, 2, 0, 0, 0, 4, 1, 0, 0, 4, 1},  // no end-of-bitmap mark either
       {{1, 1, 1}, {1, 1, 1}}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compression 1 marks RLE8 and 2 marks RLE4, chosen from the bit count.
    BmpLayout s = Layout(40, c.width, c.height, uint16_t(c.bits), c.bits == 8 ? 1 : 2);
    s.palette = c.palette;
    s.data = c.data;
    const std::vector<uint8_t> bmp = BuildBmp(s);
    TMemoryStream stream = StreamOf(bmp);
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), int64_t(bmp.size()));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(b.Pixel(x, y), 0xFF000000u | c.palette[c.expected[y][x]]) << x << "," << y;
    const std::vector<uint8_t> saved = Saved(b);
    // Offset 30 holds the compression field; zero means the pixels were written uncompressed.
    EXPECT_EQ(Get32(saved, 30), 0u) << "written uncompressed";
    const TBitmap again = Loaded(saved);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(again.Pixel(x, y), b.Pixel(x, y));
    // Reloading the saved file must give the same pixels and the same palette as the RLE picture.
    EXPECT_EQ(again.Palette(), b.Palette());
  }
}

// The RLE data takes 8 bytes, while the uncompressed 4 by 2 picture takes two padded rows of 4
// bytes each, 8 in all.
TEST(BitmapBmp, RleWrittenUncompressedKeepsItsEmbeddedProfile) {
  // A 124-byte header points at a colour profile behind the pixel data; the uncompressed pixels
  // are longer, so the pointer has to follow the profile.
  BmpLayout s = Layout(124, 4, 2, 8, 1);
  s.palette = {0x000000, 0xFFFFFF};
  s.data = {4, 1, 0, 0, 4, 1, 0, 1};
  s.tail = {'P', 'R', 'O', 'F', 'I', 'L', 'E'};
  std::vector<uint8_t> bmp = BuildBmp(s);
  // The profile offset field sits 112 bytes into the 124-byte info header, which starts after the
  // 14-byte file header.
  const size_t profileField = 14 + 112;
  // The profile offset counts from the start of the info header, so it is the tail's file position
  // minus 14.
  Put32(bmp, profileField, uint32_t(bmp.size() - s.tail.size() - 14));
  const std::vector<uint8_t> saved = Saved(Loaded(bmp));
  const size_t profile = 14 + Get32(saved, profileField);
  // After saving, the pointer must lead to the profile, and the profile must end exactly at the
  // end of the file.
  ASSERT_EQ(profile + s.tail.size(), saved.size());
  EXPECT_TRUE(std::equal(s.tail.begin(), s.tail.end(), saved.begin() + ptrdiff_t(profile)));
  EXPECT_EQ(Loaded(saved).Pixel(3, 1), 0xFFFFFFFFu);
}

// Tells a structural refusal (EInvalidGraphic) apart from running out of stream (EReadError) and
// any other exception.
enum class Outcome { Loaded, InvalidGraphic, ReadError, OtherError };

// Maps each exception type to an Outcome so a table of cases can state which error a given input
// must raise.
Outcome LoadOutcome(const std::vector<uint8_t>& bytes) {
  try {
    Loaded(bytes);
    return Outcome::Loaded;
  } catch (const EInvalidGraphic&) {
    return Outcome::InvalidGraphic;
  } catch (const EReadError&) {
    return Outcome::ReadError;
  } catch (...) {
    return Outcome::OtherError;
  }
}

// Each case is a damaged copy of one valid 4 by 2 8-bit file, or a small crafted file; each names
// the exact error it must raise.
TEST(BitmapBmp, RefusesHostileInput) {
  BmpLayout base = Layout(40, 4, 2, 8);
  base.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  base.rows = {Indices(8, {0, 1, 2, 3}), Indices(8, {3, 2, 1, 0})};
  const std::vector<uint8_t> good = BuildBmp(base);
  ASSERT_EQ(LoadOutcome(good), Outcome::Loaded);

  // Copies the valid file and overwrites one 32-bit little-endian field at the given byte offset.
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    Put32(b, at, value);
    return b;
  };
  auto built = [](BmpLayout s) { return BuildBmp(s); };
  // Builds an RLE8 file with a two-colour palette from raw encoded bytes.
  auto rle = [&](int w, int h, std::vector<uint8_t> data) {
    BmpLayout s = Layout(40, w, h, 8, 1);
    s.palette = {0, 0xFFFFFF};
    s.data = std::move(data);
    return BuildBmp(s);
  };
  // Builds a 1 by 1 bitfields file with the given red, green and blue masks and no alpha mask.
  auto masked = [&](uint16_t bits, uint32_t r, uint32_t g, uint32_t b) {
    BmpLayout s = Layout(40, 1, 1, bits, 3);
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.rows = {Words32({0})};
    return BuildBmp(s);
  };

  struct HostileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Outcome expected;
  };
  // Short input (empty, a cut header, bfSize past the stream) must give ReadError; every
  // inconsistent header or body must give InvalidGraphic.
  std::vector<HostileCase> cases = {
      {"empty input", {}, Outcome::ReadError},
      {"file header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10),
       Outcome::ReadError},
      {"not BM", patched(0, 0x00004D58), Outcome::InvalidGraphic},
      {"info header size 64 reaching into the palette", patched(14, 64), Outcome::InvalidGraphic},
      {"info header size 20", patched(14, 20), Outcome::InvalidGraphic},
      {"OS/2 64-byte header with Huffman 1D", built([] {
         // A 64-byte OS/2 header with compression 3, which the case name calls Huffman 1D, must be
         // refused and not read as bitfields.
         BmpLayout s = Layout(64, 1, 1, 1, 3);
         s.palette = {0, 0xFFFFFF};
         s.rows = {Indices(1, {1})};
         return s;
       }()),
       Outcome::InvalidGraphic},
      {"info header size 0", patched(14, 0), Outcome::InvalidGraphic},
      {"info header larger than the data", patched(14, 124), Outcome::InvalidGraphic},
      {"negative width", patched(18, uint32_t(-4)), Outcome::InvalidGraphic},
      {"height INT_MIN", patched(22, 0x80000000u), Outcome::InvalidGraphic},
      {"width above the limit", patched(18, 40000), Outcome::InvalidGraphic},
      {"huge picture claims data that is not there", patched(18, 30000), Outcome::InvalidGraphic},
      {"bit count 2",
       [&] {
         auto b = good;
         b[28] = 2;
         return b;
       }(),
       Outcome::InvalidGraphic},
      {"bit count 0",
       [&] {
         auto b = good;
         b[28] = 0;
         return b;
       }(),
       Outcome::InvalidGraphic},
      {"JPEG inside", patched(30, 4), Outcome::InvalidGraphic},
      {"PNG inside", patched(30, 5), Outcome::InvalidGraphic},
      {"unknown compression", patched(30, 99), Outcome::InvalidGraphic},
      {"bfOffBits beyond the data", patched(10, uint32_t(good.size() + 10)),
       Outcome::InvalidGraphic},
      {"bfOffBits inside the palette", patched(10, 60), Outcome::InvalidGraphic},
      {"more than 256 palette entries", patched(46, 300), Outcome::InvalidGraphic},
      {"palette index beyond the palette", patched(46, 2), Outcome::InvalidGraphic},
      {"bfSize smaller than the pixel data", patched(2, uint32_t(good.size() - 1)),
       Outcome::InvalidGraphic},
      {"bfSize below any header", patched(2, 20), Outcome::InvalidGraphic},
      {"bfSize past the end of the stream", patched(2, uint32_t(good.size() + 1)),
       Outcome::ReadError},
      {"bfSize of 4 GB", patched(2, 0xFFFFFFFFu), Outcome::ReadError},
      {"rows cut short",
       [&] {
         auto b = good;
         b.pop_back();
         Put32(b, 2, uint32_t(b.size()));
         return b;
       }(),
       Outcome::InvalidGraphic},
      {"core header with 16 bits",
       [&] {
         BmpLayout s = Layout(12, 1, 1, 16);
         return built(s);
       }(),
       Outcome::InvalidGraphic},
      {"core header with no room for a palette",
       [&] {
         BmpLayout s = Layout(12, 1, 1, 8);
         s.rows = {{0}};
         return built(s);
       }(),
       Outcome::InvalidGraphic},
      {"RLE8 top-down",
       [&] {
         auto b = rle(2, 1, {2, 1, 0, 1});
         Put32(b, 22, uint32_t(-1));
         return b;
       }(),
       Outcome::InvalidGraphic},
      {"RLE8 absolute run past the data", rle(8, 1, {0, 8, 1, 1}), Outcome::InvalidGraphic},
      {"RLE8 delta cut short", rle(8, 1, {0, 2, 1}), Outcome::InvalidGraphic},
      {"RLE8 index beyond the palette", rle(2, 1, {2, 7, 0, 1}), Outcome::InvalidGraphic},
      {"RLE8 huge picture from a few bytes", rle(6000, 5000, {0, 1}), Outcome::InvalidGraphic},
      {"mask with a hole", masked(32, 0x00FF00FF, 0x0000FF00, 0), Outcome::InvalidGraphic},
      {"16-bit mask wider than 16 bits", masked(16, 0x1F0000, 0x7E0, 0x1F),
       Outcome::InvalidGraphic},
      {"bitfields on an 8-bit picture", patched(30, 3), Outcome::InvalidGraphic},
      {"masks cut off",
       [&] {
         auto b = masked(32, 0xFF0000, 0xFF00, 0xFF);
         // 58 bytes hold the 14-byte file header, the 40-byte info header and only the first
         // four-byte mask.
         b.resize(58);
         Put32(b, 2, 58);
         return b;
       }(),
       Outcome::InvalidGraphic},
  };
  {
    // An RLE8 compression field on a 24-bit picture must be refused.
    BmpLayout s = Layout(40, 1, 1, 24);
    s.rows = {Bgr({0})};
    auto b = BuildBmp(s);
    Put32(b, 30, 1);
    cases.push_back({"RLE8 on a 24-bit picture", b, Outcome::InvalidGraphic});
  }
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadOutcome(c.bytes), c.expected);
  }
}

// A failed load must leave both the picture and the stream position as they were before the call.
TEST(BitmapBmp, FailedLoadKeepsPictureAndStreamPosition) {
  TBitmap b(2, 2);
  b.SetPixel(1, 1, 0xFF123456);
  std::vector<uint8_t> bytes = {'x', 'y'};
  // bfSize claims 200 bytes but the stream ends after 18, so the read fails with EReadError.
  const std::vector<uint8_t> bad = {'B', 'M', 200, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
  bytes.insert(bytes.end(), bad.begin(), bad.end());
  TMemoryStream s = StreamOf(bytes);
  s.SetPosition(2);
  EXPECT_THROW(b.LoadFromStream(s), EReadError);
  // The position goes back to 2, where the load began, not to 0 or to where the read stopped.
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF123456u);
}

// Edited pixels are re-encoded in the picture's stored format, while the other bytes of the file
// stay as read.
TEST(BitmapBmp, ChangedPixelsOfReadPicturesAreStoredAgain) {
  // Indexed: a palette colour takes its entry, another colour the nearest entry; the rest of
  // the file stays as it was.
  BmpLayout s = Layout(40, 4, 1, 8);
  s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  s.rows = {Indices(8, {0, 1, 2, 3})};
  const std::vector<uint8_t> bmp = BuildBmp(s);
  TBitmap b = Loaded(bmp);
  b.SetPixel(0, 0, 0xFF00FF00);
  // Writing through ScanLine must count as a change too; 0xFF0101F0 is nearest to blue, entry 3.
  b.ScanLine(0)[1] = 0xFF0101F0;
  std::vector<uint8_t> expected = bmp;
  const size_t pixels = Get32(bmp, 10);
  // Pixel data starts at bfOffBits, read from offset 10: pixel 0 now stores index 2 (green) and
  // pixel 1 index 3 (blue).
  expected[pixels] = 2;
  expected[pixels + 1] = 3;
  EXPECT_EQ(Saved(b), expected);

  // 32-bit whose fourth byte was unused: giving one pixel alpha turns the byte into alpha for
  // all, so the opaque pixels must be written opaque.
  BmpLayout t = Layout(40, 2, 1, 32);
  // Both fourth bytes are zero, so the picture loads without alpha, as HasAlpha confirms.
  t.rows = {Words32({0x00FF0000, 0x000000FF})};
  TBitmap c = Loaded(BuildBmp(t));
  EXPECT_FALSE(c.HasAlpha());
  c.ScanLine(0)[1] = 0x800000FF;
  const TBitmap back = Loaded(Saved(c));
  EXPECT_EQ(back.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(back.Pixel(1, 0), 0x800000FFu);

  // 16-bit through masks: a changed pixel is encoded, the others keep their stored words.
  BmpLayout u = Layout(40, 2, 1, 16);
  // 0x801F keeps its set top bit on saving because that pixel was not changed.
  u.rows = {Words16({0x801F, 0x0000})};
  TBitmap d = Loaded(BuildBmp(u));
  d.SetPixel(1, 0, 0xFFFF0000);
  // The changed pixel is encoded as 5-5-5 red, 0x7C00.
  const std::vector<uint8_t> saved = Saved(d);
  const size_t at = Get32(saved, 10);
  EXPECT_EQ(saved[at] | saved[at + 1] << 8, 0x801F);
  EXPECT_EQ(saved[at + 2] | saved[at + 3] << 8, 0x7C00);
}

TEST(BitmapBmp, PicturesMadeInCodeWriteEachFormat) {
  // Eight colours, so every indexed format but 1-bit keeps them exactly.
  const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                              0xFF0000FF, 0xFF808080, 0xFF102030, 0xFFFFFF00};
  // exact marks formats that must keep all eight colours; 1-bit keeps two, and 16-bit loses low
  // channel bits, so those are only compared after reloading.
  struct FormatCase {
    TPixelFormat format;
    int bitCount;
    bool exact;
  };
  const FormatCase formats[] = {
      {TPixelFormat::pf1bit, 1, false},  {TPixelFormat::pf4bit, 4, true},
      {TPixelFormat::pf8bit, 8, true},   {TPixelFormat::pf16bit, 16, false},
      {TPixelFormat::pf24bit, 24, true}, {TPixelFormat::pf32bit, 32, true}};
  for (const FormatCase& f : formats) {
    SCOPED_TRACE(f.bitCount);
    // A picture made in code starts as 24-bit; each pass converts it to one format.
    TBitmap b(7, 3);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) b.SetPixel(x, y, colours[(x + y) % 8]);
    const TBitmap original = b;
    b.SetPixelFormat(f.format);
    if (f.exact) {
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(b.Pixel(x, y), original.Pixel(x, y));
    }
    const std::vector<uint8_t> bytes = Saved(b);
    // Checks the three header fields at offsets 14, 28 and 2: a 40-byte info header, the bit
    // count, and bfSize equal to the length of the output.
    EXPECT_EQ(Get32(bytes, 14), 40u);
    EXPECT_EQ(bytes[28], f.bitCount);
    EXPECT_EQ(Get32(bytes, 2), bytes.size());
    const TBitmap back = Loaded(bytes);
    EXPECT_EQ(back.PixelFormat(), f.format);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    // A reloaded picture must save to exactly the same bytes.
    EXPECT_EQ(Saved(back), bytes);
  }

  // Converting to 1-bit gives a black and white palette; dark grey goes to black and light grey to
  // white.
  TBitmap mono(2, 1);
  mono.SetPixel(0, 0, 0xFF202020);
  mono.SetPixel(1, 0, 0xFFE0E0E0);
  mono.SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_EQ(mono.Palette(), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
  EXPECT_EQ(mono.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(mono.Pixel(1, 0), 0xFFFFFFFFu);

  // Too many colours for an exact palette: the fixed one, every pixel on one of its colours.
  TBitmap many(32, 16);
  // 32 red levels times 16 green levels give 512 colours, more than 256, so the 8-bit conversion
  // falls back to the fixed palette.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      many.SetPixel(x, y, 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8 | 0x40);
  many.SetPixelFormat(TPixelFormat::pf8bit);
  ASSERT_EQ(many.Palette().size(), 256u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto& p = many.Palette();
      EXPECT_NE(std::find(p.begin(), p.end(), many.Pixel(x, y)), p.end());
    }
  // Saving, reloading and saving again must not move any pixel to another entry.
  EXPECT_EQ(Saved(Loaded(Saved(many))), Saved(many));
}

// An empty picture still saves a header that reads back as empty and that ends where the bytes
// end.
TEST(BitmapBmp, EmptyPictureWritesAReadableHeader) {
  TBitmap empty;
  const std::vector<uint8_t> bytes = Saved(empty);
  std::vector<uint8_t> stream = bytes;
  // The extra byte after the header lets the position check show the reader stopped at the end of
  // the header.
  stream.push_back(0x42);
  TMemoryStream s = StreamOf(stream);
  TBitmap b(3, 3);
  b.LoadFromStream(s);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(s.Position(), int64_t(bytes.size()));
}

// Covers resizing, out-of-range reads, scan-line access and the copy, move and clear operations.
TEST(BitmapBmp, SizeScanLinesAndCopies) {
  TBitmap b(2, 2);
  b.Fill(0xFF112233);
  // Resizing keeps the pixels that still fit, and new pixels start white.
  b.SetSize(3, 1);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF112233u);
  EXPECT_EQ(b.Pixel(2, 0), 0xFFFFFFFFu);
  // Reads outside the picture, such as row 1 after resizing to one row or a negative x, return 0
  // instead of throwing.
  EXPECT_EQ(b.Pixel(0, 1), 0u);
  EXPECT_EQ(b.Pixel(-1, 0), 0u);
  // Three 32-bit pixels make a 12-byte row, and row 0 starts at Bits().
  EXPECT_EQ(b.Stride(), 12);
  EXPECT_EQ(b.ScanLine(0), reinterpret_cast<uint32_t*>(b.Bits()));
  EXPECT_THROW(b.ScanLine(1), EInvalidGraphic);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);
  EXPECT_THROW(b.SetSize(-1, 2), EInvalidGraphic);
  EXPECT_THROW(b.SetSize(kMaxPictureSide + 1, 1), EInvalidGraphic);

  // A copy owns its pixels: changing the copy leaves the original at 0xFF112233.
  TBitmap copy = b;
  copy.SetPixel(0, 0, 0xFF000000);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF112233u);
  TBitmap moved = std::move(copy);
  EXPECT_EQ(moved.Pixel(0, 0), 0xFF000000u);
  moved.Clear();
  EXPECT_TRUE(moved.Empty());
}

}  // namespace
}  // namespace velvora::platform
