// A small form with a few controls, painted through the core and written as a PNG to look at.

#include <filesystem>

#include "platform/vcl/ImageList.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/support/TestOutput.h"

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, SmallFormPaintsItsControls) {
  // One monitor of 420 by 300 whose work area is the whole screen, so the screen snapshot below
  // holds the entire form.
  hb->SetMonitors({{{0, 0, 420, 300}, {0, 0, 420, 300}, true}});
  TForm* form = NewForm(40, 30, 320, 200, bsSingle);
  form->SetCaption("Velvora");
  form->SetColor(0xE0E0E0);
  auto* top = new TColorBox(form, 0x7A4A1E);  // a dark blue band
  top->SetHeight(30);
  top->SetParent(form);
  top->SetAlign(alTop);
  auto* side = new TColorBox(form, 0x3CB371);  // green, right side
  side->SetWidth(60);
  side->SetParent(form);
  // Aligned right at width 60 in a client area 320 wide, the side covers client x 260 to 320 below
  // the band, so (300, 100) reads green.
  side->SetAlign(alRight);

  TImageList images(nullptr);
  images.SetSize(16, 16);
  TBitmap strip(32, 16, TPixelFormat::pf24bit);
  strip.Fill(0xFFFF00FFu);  // magenta: transparent
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) {
      strip.SetPixel(x, y, 0xFFE03030u);       // a red square
      strip.SetPixel(16 + x, y, 0xFF3030E0u);  // a blue square
    }
  // The strip is cut into two 16-by-16 images: 0 with the red square, 1 with the blue one. Its
  // clFuchsia pixels become the mask, and the call returns the index of the first image added.
  ASSERT_EQ(images.AddMasked(strip, clFuchsia), 0);
  ASSERT_EQ(images.Count(), 2);

  auto* paint = new TPaintBox(form);
  paint->SetBounds(10, 40, 200, 110);
  paint->SetParent(form);
  paint->OnPaint = [&](TObject*) {
    TCanvas& c = paint->Canvas();
    c.Brush().SetColor(clWhite);
    c.Pen().SetColor(clBlack);
    c.Rectangle(0, 0, 200, 110);
    c.Brush().SetColor(clYellow);
    c.Ellipse(10, 10, 70, 70);
    c.SetBkMode(TRANSPARENT);
    c.TextOut(80, 20, "Hello");
    // The last argument picks normal (true) or greyed (false) drawing. Image 0 at x 80 puts its
    // red square at box x 83 to 92, so box (88, 68) is red, and box (81, 61) is a masked corner
    // showing the white rectangle.
    images.Draw(c, 80, 60, 0, true);
    images.Draw(c, 100, 60, 0, false);
    images.Draw(c, 120, 60, 1, true);
    images.Draw(c, 140, 60, 1, false);
  };
  form->Show();
  hb->Run();

  TBitmap shot = hb->SnapshotScreen();
  const std::string file =
      (velvora::test::TestOutputDir() / "velvora-vcl-form.png").string();
  SavePngToFile(shot, file);
  std::printf("snapshot: %s\n", file.c_str());

  const TPoint o = form->ClientOrigin();
  // Reads a client-relative pixel of the screen snapshot and drops the alpha byte, as the expected
  // colours do.
  auto at = [&](int x, int y) { return shot.Pixel(o.X + x, o.Y + y) & 0xFFFFFFu; };
  EXPECT_EQ(at(5, 5), ColorToPixel(0x7A4A1E) & 0xFFFFFFu);              // band
  EXPECT_EQ(at(300, 100), ColorToPixel(0x3CB371) & 0xFFFFFFu);          // right side
  EXPECT_EQ(at(240, 180), ColorToPixel(0xE0E0E0) & 0xFFFFFFu);          // form background
  EXPECT_EQ(at(10 + 40, 40 + 40), ColorToPixel(clYellow) & 0xFFFFFFu);  // circle
  EXPECT_EQ(at(10 + 88, 40 + 68), 0xE03030u);                           // red image
  const uint32_t grey = at(10 + 108, 40 + 68);
  // The greyed copy of image 0 at box x 100 must have equal red and blue bytes: no hue is left.
  EXPECT_EQ(grey & 0xFF, grey >> 16 & 0xFF);                            // greyed: no colour
  EXPECT_EQ(at(10 + 81, 40 + 61), 0xFFFFFFu);                           // masked corner
}

}  // namespace
}  // namespace velvora::platform::test
