// The cursor file reader: the three image kinds read back to the picture they were made from,
// with the hot spot; hostile directories and images are refused with EInvalidGraphic.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/graphics/CursorFile.h"
#include "tests/support/CursorFiles.h"
#include "tests/support/TestOutput.h"

using namespace velvora::platform;
using velvora::test::DibCursor;
using velvora::test::PngCursor;

namespace {

// 9 x 5 (odd width: rows are padded), opaque black and white with a transparent corner.
TBitmap MonoPicture() {
  TBitmap b(9, 5, TPixelFormat::pf32bit);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) b.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  b.SetPixel(0, 0, 0x00000000u);
  b.SetPixel(8, 4, 0x00000000u);
  return b;
}

// 7 x 4 of colours with graded alpha.
TBitmap AlphaPicture() {
  TBitmap b(7, 4, TPixelFormat::pf32bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) b.SetPixel(x, y, uint32_t(x * 36) << 24 | uint32_t(x * 30) << 16 | uint32_t(y * 60) << 8 | 0x40);
  return b;
}

void ExpectSamePixels(const TBitmap& want, const TBitmap& got) {
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << "at " << x << "," << y;
}

TEST(CursorFile, EachImageKindReadsBackWithItsHotSpot) {
  const struct {
    const char* what;
    TBitmap picture;
    std::vector<uint8_t> file;
    TPoint hot;
  } cases[] = {
      // 1-bit: alpha comes from the AND mask.
      {"1-bit with mask", MonoPicture(), DibCursor(MonoPicture(), 4, 2, false), {4, 2}},
      // 32-bit: its own alpha, the mask left empty.
      {"32-bit with alpha", AlphaPicture(), DibCursor(AlphaPicture(), 0, 3, true), {0, 3}},
      {"PNG", AlphaPicture(), PngCursor(AlphaPicture(), 6, 1), {6, 1}},
      // A hot spot outside the picture is kept on its last column and row.
      {"hot spot beyond", MonoPicture(), DibCursor(MonoPicture(), 40, 9, false), {8, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TCursorPicture got = DecodeCursor(c.file.data(), c.file.size());
    EXPECT_EQ(got.Picture.PixelFormat(), TPixelFormat::pf32bit);
    ExpectSamePixels(c.picture, got.Picture);
    EXPECT_EQ(got.HotSpot.X, c.hot.X);
    EXPECT_EQ(got.HotSpot.Y, c.hot.Y);
  }
}

TEST(CursorFile, TheImageClosestTo32PixelsIsTaken) {
  // Two entries, 16 x 16 first, then 32 x 32 (its hot spot differs): the second is read.
  TBitmap small(16, 16, TPixelFormat::pf32bit), large(32, 32, TPixelFormat::pf32bit);
  const std::vector<uint8_t> a = DibCursor(small, 1, 1, false), b = DibCursor(large, 7, 9, false);
  std::vector<uint8_t> f(a.begin(), a.begin() + 22);
  f[4] = 2;                                   // two entries
  f.insert(f.end(), b.begin() + 6, b.begin() + 22);
  const uint32_t firstAt = 38, secondAt = uint32_t(38 + a.size() - 22);
  for (int i = 0; i < 4; ++i) f[18 + size_t(i)] = uint8_t(firstAt >> (8 * i));
  for (int i = 0; i < 4; ++i) f[34 + size_t(i)] = uint8_t(secondAt >> (8 * i));
  f.insert(f.end(), a.begin() + 22, a.end());
  f.insert(f.end(), b.begin() + 22, b.end());
  const TCursorPicture got = DecodeCursor(f.data(), f.size());
  EXPECT_EQ(got.Picture.Width(), 32);
  EXPECT_EQ(got.HotSpot.X, 7);
  EXPECT_EQ(got.HotSpot.Y, 9);
}

TEST(CursorFile, HostileFilesAreRefused) {
  const std::vector<uint8_t> good = DibCursor(MonoPicture(), 1, 1, false);
  const std::vector<uint8_t> png = PngCursor(AlphaPicture(), 1, 1);
  auto with = [](std::vector<uint8_t> f, size_t at, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
    return f;
  };
  // The image starts at 22; its header fields at 22 + 4 (width), + 8 (height), + 14 (bit count),
  // + 16 (compression), + 32 (colours used).
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
      {"icon, not cursor", with(good, 2, {1, 0})},
      {"no images", with(good, 4, {0, 0})},
      {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"directory claims many", with(good, 4, {0xFF, 0xFF})},
      {"offset past the end", with(good, 18, {0xFF, 0xFF, 0, 0})},
      {"offset into the directory", with(good, 18, {2, 0, 0, 0})},
      {"size past the end", with(good, 14, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"image header not 40", with(good, 22, {12, 0, 0, 0})},
      {"width 0", with(good, 26, {0, 0, 0, 0})},
      {"width 300", with(good, 26, {0x2C, 1, 0, 0})},
      {"negative width", with(good, 26, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"odd height", with(good, 30, {9, 0, 0, 0})},
      {"top-down height", with(good, 30, {0xF6, 0xFF, 0xFF, 0xFF})},
      {"compressed", with(good, 38, {1, 0, 0, 0})},
      {"16 bits", with(good, 36, {16, 0})},
      {"palette over the bit count", with(good, 54, {3, 0, 0, 0})},
      {"mask cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"PNG of 1000 x 1000", with(png, 22 + 16, {0, 0, 3, 0xE8, 0, 0, 3, 0xE8})},
      {"PNG cut", std::vector<uint8_t>(png.begin(), png.end() - 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(DecodeCursor(c.file.data(), c.file.size()), EInvalidGraphic);
  }
}

TEST(CursorFile, FileErrorsNameTheFile) {
  const std::string dir = velvora::test::TestOutputDir("cursor-file").string();
  EXPECT_THROW(LoadCursorFile(dir + "/missing.cur"), EFOpenError);
  const std::string bad = dir + "/bad.cur";
  velvora::test::WriteBytes(bad, {0, 0, 1, 0, 1, 0});
  try {
    LoadCursorFile(bad);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
  }
  const std::string ok = dir + "/ok.cur";
  velvora::test::WriteBytes(ok, DibCursor(MonoPicture(), 3, 2, false));
  EXPECT_EQ(LoadCursorFile(ok).HotSpot.X, 3);
}

// A skin may be read before the program made its first form: its cursors wait for the
// installer, the last picture per number, and go in when it comes.
TEST(CursorFile, CursorsReadBeforeTheInstallerWaitForIt) {
  const TCursorInstaller saved = SetCursorInstaller(nullptr);
  TCursorPicture first{MonoPicture(), TPoint{1, 1}}, second{AlphaPicture(), TPoint{2, 3}};
  EXPECT_FALSE(InstallApplicationCursor(7, first));
  EXPECT_FALSE(InstallApplicationCursor(8, first));
  EXPECT_FALSE(InstallApplicationCursor(7, second));  // a skin read again replaces its cursor
  std::vector<std::pair<int, TPoint>> installed;
  SetCursorInstaller([&](int number, const TCursorPicture& c) { installed.emplace_back(number, c.HotSpot); });
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(installed[0].first, 7);
  EXPECT_EQ(installed[0].second.X, 2);
  EXPECT_EQ(installed[1].first, 8);
  installed.clear();
  EXPECT_TRUE(InstallApplicationCursor(9, first));  // from now on at once, nothing waits twice
  SetCursorInstaller([&](int number, const TCursorPicture& c) { installed.emplace_back(number, c.HotSpot); });
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0].first, 9);
  SetCursorInstaller(saved);
}

}  // namespace
