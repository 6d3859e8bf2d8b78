// velvora-imaging-sheet OUT_DIR: writes OUT_DIR/test-picture.png (a picture made here, the same
// on every run) and OUT_DIR/contact-sheet.png (every registered filter applied to it, each cell
// showing the output at its extent over a grey checker, so growth and transparency show).

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "imaging/LMFilters.h"
#include "imaging/LMImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

using namespace velvora;
using namespace velvora::imaging;
using platform::TBitmap;

namespace {

// The size of the test picture; Stripes and the blue frame drawn in each cell use the same size.
constexpr int kPicW = 160, kPicH = 120;
// Each cell is 240×200 with a 22-pixel label band below, six cells to a row. The picture's frame
// sits 40 pixels in from the cell's corner, which leaves room for outputs that extend beyond it.
constexpr int kCellW = 240, kCellH = 200, kLabelH = 22, kColumns = 6, kMargin = 40;

// Sky, sun with a soft edge, hills, colour bars, a window of transparency and a cut corner.
TBitmap TestPicture() {
  // The picture is computed from coordinates alone, so every run yields the same pixels.
  TBitmap b(kPicW, kPicH, platform::TPixelFormat::pf32bit);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      // t runs from 0 at the top row to just under 1 at the bottom, which gives the sky its
      // vertical gradient.
      const double t = double(y) / kPicH;
      double r = 70 + 100 * t, g = 130 + 80 * t, bl = 230 - 40 * t, a = 255;
      const double sun = std::hypot(x - 112.0, y - 34.0);
      if (sun < 22) {
        // k ramps from 0 at the sun's edge (distance 22) to 1 at distance 18. A distance of 20
        // gives k 0.5, halfway to the sun's colour.
        const double k = std::min(1.0, (22 - sun) / 4);
        r += (255 - r) * k, g += (220 - g) * k, bl += (60 - bl) * k;
      }
      // Two sines give a ridge between about 62 and 102 rows down. Below it, green falls off with
      // depth.
      const double hill = 82 + 14 * std::sin(x / 17.0) + 6 * std::sin(x / 5.0 + 1);
      if (y > hill) r = 40 + (x % 23), g = 140 - (y - hill), bl = 50;
      if (y >= 96 && y < 110 && x >= 12 && x < 84) {  // colour bars
        // The 72 pixels split into six bars of 12: x 12 gives bar 0 and x 83 gives bar 5.
        const int bar = (x - 12) / 12;
        static const int bars[6][3] = {{230, 40, 40}, {240, 160, 30}, {240, 230, 40}, {40, 200, 70}, {40, 90, 230}, {160, 60, 200}};
        r = bars[bar][0], g = bars[bar][1], bl = bars[bar][2];
      }
      // Squares of 6 pixels alternate alpha 96 and 200.
      if (x >= 20 && x < 56 && y >= 18 && y < 50) a = (x / 6 + y / 6) % 2 ? 96 : 200;  // see-through
      if (x + y < 16) a = 0;                                                        // cut corner
      // Packs the channels as 0xAARRGGBB, with alpha in the top byte.
      b.SetPixel(x, y, uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(bl));
    }
  return b;
}

TBitmap Stripes() {
  TBitmap b(kPicW, kPicH, platform::TPixelFormat::pf32bit);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) b.SetPixel(x, y, (x / 10) % 2 ? 0xFF2A2A6Eu : 0xFFE8E0C8u);
  return b;
}

void Checker(platform::TCanvas& c, int x0, int y0, int w, int h) {
  // Tiles are 8 pixels, with the last row and column clipped to w and h. Tiles alternate by the
  // parity of (x + y) / 8.
  for (int y = 0; y < h; y += 8)
    for (int x = 0; x < w; x += 8) {
      c.Brush().SetColor(((x + y) / 8) % 2 ? 0xC8C8C8 : 0xF0F0F0);
      c.FillRect({x0 + x, y0 + y, x0 + std::min(x + 8, w), y0 + std::min(y + 8, h)});
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velvora-imaging-sheet OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  // With no shared device the tool exits with 1 before writing any file.
  if (!TDXRenderContext::SharedDevice()) return 1;
  const TBitmap picture = TestPicture();
  platform::SavePngToFile(picture, dir + "/test-picture.png");
  auto input = TLMImage::CreateWithBitmap(picture);
  auto background = TLMImage::CreateWithBitmap(Stripes());

  const std::vector<std::string> names = TLMFilter::FilterNames();
  // One extra cell holds the picture itself, and rows round up: 13 filters give 14 cells and 3
  // rows.
  const int cells = int(names.size()) + 1;
  const int rows = (cells + kColumns - 1) / kColumns;
  // The sheet has no alpha channel; transparency shows only through the checker drawn beneath each
  // output.
  TBitmap sheet(kColumns * kCellW, rows * (kCellH + kLabelH), platform::TPixelFormat::pf24bit);
  sheet.Fill(0xFFFFFFFFu);
  platform::TCanvas canvas(sheet);
  auto cell = [&](int index, const std::string& label, const TBitmap& bitmap, TLMRect extent) {
    // Index 7, for example, lands in column 1, row 1, at (240, 222).
    const int x0 = (index % kColumns) * kCellW, y0 = (index / kColumns) * (kCellH + kLabelH);
    Checker(canvas, x0 + 2, y0 + 2, kCellW - 4, kCellH - 4);
    // The picture's own frame sits kMargin in; an output lies at its extent within it.
    canvas.Brush().SetColor(0x3030C0);
    canvas.FrameRect({x0 + kMargin - 1, y0 + kMargin - 1, x0 + kMargin + kPicW + 1, y0 + kMargin + kPicH + 1});
    // Flooring the extent's origin places outputs that grow left or up, with negative X or Y,
    // outside the frame by the same amount.
    canvas.Draw(x0 + kMargin + int(std::floor(extent.X())), y0 + kMargin + int(std::floor(extent.Y())), bitmap);
    // bsClear keeps the label from painting a background box over the cell.
    canvas.Brush().SetStyle(platform::TBrushStyle::bsClear);
    canvas.TextOut(x0 + 6, y0 + kCellH + 2, label);
  };
  cell(0, "(picture)", picture, TLMRect(0, 0, kPicW, kPicH));

  TLMNullContext context;
  // Every filter output is produced between BeginDraw and EndDraw of this context.
  context.BeginDraw();
  int index = 1;
  for (const std::string& name : names) {
    auto f = TLMFilter::CreateWithName(name);
    f->SetValue("InputImage", TLMValue(static_cast<TObject*>(input.get())));
    std::string label = name;
    // Filters named below get fixed inputs and, mostly, a label naming them; all others run on the
    // picture with their defaults.
    if (name == "Crop") f->SetValue("InputRect", TLMRect(40, 30, 100, 80)), label += " (40,30,100,80)";
    if (name == "AffineTransform") f->SetValue("InputTransform", MatrixRotation(20)), label += " 20 deg";
    if (name == "AffineClamp") {
      f->SetValue("InputTransform", MatrixRotation(20));
      f->SetValue("InputRect", input->Extent());
      label += " 20 deg";
    }
    if (name == "Rotation") f->SetValue("InputAngle", 45.0f), label += " 45";
    if (name == "ColorMonochrome") f->SetValue("InputColor", TLMColorF{1, 0.8f, 0.5f, 1});
    if (name == "ColorPosterize") f->SetValue("InputLevels", 4.0f), label += " 4";
    if (name == "SourceOverCompositing") {
      f->SetValue("InputBackgroundImage", TLMValue(static_cast<TObject*>(background.get())));
      label += " on stripes";
    }
    if (name == "Shadow" || name == "ShadowClamp") f->SetValue("InputOffset", TLMPoint{6, 6});
    // Every filter whose name contains Generator is given the picture's rectangle as InputRect.
    if (name.find("Generator") != std::string::npos) f->SetValue("InputRect", TLMRect(0, 0, kPicW, kPicH));
    if (name == "ColorGenerator") f->SetValue("InputColor", TLMColorF{0.1f, 0.35f, 0.2f, 0.7f});
    if (name == "ColorClamp") {
      f->SetValue("InputMinColor", TLMColorF{0.2f, 0.2f, 0.2f, 0});
      f->SetValue("InputMaxColor", TLMColorF{0.7f, 0.7f, 0.7f, 1});
    }
    if (name == "HueAdjust") f->SetValue("InputAngle", 120.0f), label += " 120";
    if (name == "Convolution3X3") {
      TLMMatrix emboss;
      emboss.m11 = -2, emboss.m12 = -1, emboss.m13 = 0;
      emboss.m21 = -1, emboss.m22 = 1, emboss.m23 = 1;
      // The weights sum to 1, so flat areas keep their tone while edges are lit on one side and
      // shaded on the other.
      emboss.m31 = 0, emboss.m32 = 1, emboss.m33 = 2;
      f->SetValue("InputWeights", emboss);
      label += " emboss";
    }
    TLMImage* out = f->OutputImage();
    // Each output is drawn at its own extent, so any growth shows against the frame.
    cell(index++, label, out->Bitmap(), out->Extent());
  }
  context.EndDraw();
  platform::SavePngToFile(sheet, dir + "/contact-sheet.png");
  std::printf("%s/contact-sheet.png: %zu filters\n", dir.c_str(), names.size());
  return 0;
}
