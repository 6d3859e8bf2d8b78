// The preview command: the form at the asked size, its shape cut out, the control sheet drawn
// from the records' own pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinData.h"
#include "platform/graphics/Bitmap.h"
#include "tools/skin/SampleSkin.h"
#include "tools/skin/SkinPreview.h"
#include "tools/skin/SkinTool.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using engine::TspSkinContent;
using engine::TspSkinData;
using platform::TBitmap;
using platform::TPixelFormat;
using platform::TPoint;
using platform::TRect;

namespace {

// Every pixel distinct, so a copy from the wrong place shows.
TBitmap Pattern(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40);
  return b;
}

// A 40 x 30 form with cut corners and one button record of 30 x 12 with 4-pixel corners.
std::unique_ptr<TspSkinData> SmallSkin() {
  TspSkinContent c;
  c.Picture = Pattern(40, 30);
  TBitmap mask(40, 30, TPixelFormat::pf32bit);
  mask.Fill(0xFF000000u);
  for (TPoint p : {TPoint{0, 0}, TPoint{39, 0}, TPoint{0, 29}, TPoint{39, 29}}) mask.SetPixel(p.X, p.Y, 0xFFFFFFFFu);
  c.Mask = mask;
  c.LTPoint = {10, 10};
  c.RTPoint = {30, 10};
  c.LBPoint = {10, 20};
  c.RBPoint = {30, 20};
  c.ClRect = TRect{5, 5, 35, 25};
  c.MaskRectArea = TRect{5, 5, 35, 25};
  c.TopStretch = c.BottomStretch = c.LeftStretch = c.RightStretch = true;
  c.ActivePictures.push_back(std::make_unique<TBitmap>(Pattern(64, 32)));
  c.ActivePicturesNames.Add("controls.bmp");
  auto b = std::make_unique<engine::TspDataSkinButtonControl>("button");
  b->PictureIndex = 0;
  b->SkinRect = TRect{10, 4, 40, 16};
  b->LTPoint = {4, 4};
  b->RTPoint = {26, 4};
  b->LBPoint = {4, 8};
  b->RBPoint = {26, 8};
  b->ClRect = TRect{4, 4, 26, 8};
  b->LeftStretch = b->RightStretch = b->TopStretch = b->BottomStretch = b->StretchEffect = true;
  c.CtrlList.push_back(std::move(b));
  auto sd = std::make_unique<TspSkinData>(nullptr);
  sd->ReplaceContent(std::move(c));
  return sd;
}

TEST(SkinPreview, FormTakesTheAskedSizeAndItsShape) {
  auto sd = SmallSkin();
  const tools::TSkinPreview p = tools::RenderSkinPreview(*sd, 100, 70);
  EXPECT_TRUE(p.Resizable);
  EXPECT_EQ(p.Form, (TRect{0, 0, 100, 70}));
  EXPECT_GE(p.Picture.Width(), 100);
  EXPECT_GT(p.Picture.Height(), 70);  // the sheet is below the form
  // The mask's corner pixels stay at the corners of the larger form, and only they are cut out.
  for (TPoint q : {TPoint{0, 0}, TPoint{99, 0}, TPoint{0, 69}, TPoint{99, 69}})
    EXPECT_EQ(p.Picture.Pixel(q.X, q.Y) >> 24, 0u) << q.X << "," << q.Y;
  for (TPoint q : {TPoint{1, 0}, TPoint{50, 35}, TPoint{98, 69}})
    EXPECT_EQ(p.Picture.Pixel(q.X, q.Y) >> 24, 0xFFu) << q.X << "," << q.Y;
  // The bottom-right corner part moved with the corner: same pixel as in the picture.
  EXPECT_EQ(p.Picture.Pixel(95, 65), sd->Content().Picture.Pixel(35, 25));
}

TEST(SkinPreview, ControlTileIsComposedFromItsRecord) {
  auto sd = SmallSkin();
  const tools::TSkinPreview p = tools::RenderSkinPreview(*sd, 0, 0);
  ASSERT_EQ(p.Tiles.size(), 1u);
  const tools::TSkinPreviewTile& t = p.Tiles[0];
  EXPECT_EQ(t.Name, "button");
  EXPECT_EQ(t.Rect.Width(), 100);  // a strip is shown at a typical width, its height kept
  EXPECT_EQ(t.Rect.Height(), 12);
  EXPECT_GE(t.Rect.Top, p.Form.Bottom);
  const TBitmap& pic = *sd->Content().ActivePictures[0];
  // Corners copied 1:1: the left one in place, the right one moved to the tile's right end.
  EXPECT_EQ(p.Picture.Pixel(t.Rect.Left + 1, t.Rect.Top + 1), pic.Pixel(11, 5) | 0xFF000000u);
  EXPECT_EQ(p.Picture.Pixel(t.Rect.Right - 2, t.Rect.Bottom - 2), pic.Pixel(38, 14) | 0xFF000000u);
}

TEST(SkinPreview, OneSizeSkinIgnoresTheAskedSize) {
  auto sd = SmallSkin();
  sd->ChangeContent([](TspSkinContent& c) { c.RBPoint = c.LTPoint; });
  const tools::TSkinPreview p = tools::RenderSkinPreview(*sd, 300, 200);
  EXPECT_FALSE(p.Resizable);
  EXPECT_EQ(p.Form, (TRect{0, 0, 40, 30}));
  EXPECT_EQ(p.Picture.Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(p.Picture.Pixel(20, 15), sd->Content().Picture.Pixel(20, 15) | 0xFF000000u);
}

TEST(SkinPreview, ObjectsInCornerZonesFollowTheirCorner) {
  auto sd = SmallSkin();
  const struct { TRect r, want; } cases[] = {
      {{2, 2, 8, 8}, {2, 2, 8, 8}},          // top left: stays
      {{32, 2, 38, 8}, {92, 2, 98, 8}},      // top right: moves right
      {{2, 22, 8, 28}, {2, 62, 8, 68}},      // bottom left: moves down
      {{32, 22, 38, 28}, {92, 62, 98, 68}},  // bottom right: both
      {{2, 2, 38, 8}, {2, 2, 98, 8}},        // along the top: widens
      {{2, 2, 38, 28}, {2, 2, 98, 68}},      // corner to corner: grows
      {{12, 12, 20, 18}, {12, 12, 20, 18}},  // the middle: stays
  };
  for (const auto& c : cases) EXPECT_EQ(tools::MapObjectRect(*sd, c.r, 100, 70), c.want);
}

TEST(SkinPreview, CommandWritesAPngAndChecksItsArguments) {
  const auto dir = velvora::test::TestOutputDir() / ("velvora-preview-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string ini = tools::WriteSampleSkin(dir.string());
  const std::string png = (dir / "out.png").string();
  std::ostringstream out, err;
  EXPECT_EQ(tools::RunSkinTool({"preview", ini, "--size", "300x200", png}, out, err), 0) << err.str();
  TBitmap b;
  platform::LoadPngToBitmap(png, b);
  EXPECT_GE(b.Width(), 300);
  EXPECT_GT(b.Height(), 200);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"preview", ini, "--size", "0x10", png}, {"preview", ini, "--size", "12", png},
           {"preview", ini, "--size", "10x-4", png}, {"preview", ini, "--sizes", "10x10", png}, {"preview"}}) {
    std::ostringstream o, e;
    EXPECT_EQ(tools::RunSkinTool(bad, o, e), 2) << bad.back();
  }
  std::ostringstream o, e;
  EXPECT_EQ(tools::RunSkinTool({"preview", (dir / "none.ini").string(), png}, o, e), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
