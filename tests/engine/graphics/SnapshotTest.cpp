// PNG snapshots of the sample skin's window picture, region, borders and effects, written to
// a temporary folder to be looked at (the path is printed). Only sizes are asserted here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinData.h"
#include "tools/skin/SampleSkin.h"
#include "tests/support/TestOutput.h"

namespace velvora::engine {
namespace {

namespace fs = std::filesystem;

// Writes the sample skin into a folder under the test output directory, loads it, and composes its
// window picture at 420 x 260: once with the skin's own stretch flags, then with every flag on
// under each of three stretch types. It then builds the window shape from the mask, the left and
// top border pictures, three inactive looks and a blur, and saves each as a PNG whose name says
// what it shows. Every composing call takes both the geometry g of the full picture r and the
// geometry ng moved to the new size. Only the non-empty picture, the window width and the region's
// presence are asserted.
TEST(Snapshots, SampleSkinWindowAtSeveralSizes) {
  const fs::path dir = velvora::test::TestOutputDir() / "velvora-graphics-snapshots";
  fs::create_directories(dir);
  TspSkinData sd(nullptr);
  sd.LoadFromFile(tools::WriteSampleSkin((dir / "skin").string()));
  // Everything below reads this picture, so the test stops here if the written skin loaded without
  // one.
  ASSERT_FALSE(sd.Content().Picture.Empty());
  const TRect r{0, 0, sd.Content().Picture.Width(), sd.Content().Picture.Height()};
  const TspSkinGeometry g{sd.Content().LTPoint, sd.Content().RTPoint, sd.Content().LBPoint, sd.Content().RBPoint, sd.Content().ClRect};
  auto save = [&](const TBitmap& b, const std::string& name) {
    platform::SavePngToFile(b, (dir / name).string());
  };
  save(sd.Content().Picture, "source.png");
  if (!sd.Content().Mask.Empty()) save(sd.Content().Mask, "source-mask.png");

  const int w = 420, h = 260;
  // ng holds the corner points and client rectangle moved from r's size to w x h; each call below
  // gets g and ng together.
  const TspSkinGeometry ng = MoveSkinGeometry(g, r, w, h);
  TBitmap window;
  CreateSkinImage(g, ng, window, sd.Content().Picture, r, w, h, true, sd.Content().LeftStretch, sd.Content().TopStretch,
                  sd.Content().RightStretch, sd.Content().BottomStretch, sd.Content().StretchEffect, sd.Content().StretchType);
  ASSERT_EQ(window.Width(), w);
  save(window, "window-420x260.png");
  for (auto type : {TspStretchType::spstFull, TspStretchType::spstHorz, TspStretchType::spstVert}) {
    // All six flags are forced on so that only the stretch type differs between the three
    // pictures; the type's integer value tells the files apart.
    CreateSkinImage(g, ng, window, sd.Content().Picture, r, w, h, true, true, true, true, true, true, type);
    save(window, "window-stretched-" + std::to_string(int(type)) + ".png");
  }

  // The window shape: the composed picture where the region is, magenta elsewhere.
  if (!sd.Content().Mask.Empty()) {
    // Composed again because the loop above left window in the look of the last stretch type.
    CreateSkinImage(g, ng, window, sd.Content().Picture, r, w, h, true, sd.Content().LeftStretch, sd.Content().TopStretch,
                    sd.Content().RightStretch, sd.Content().BottomStretch, sd.Content().StretchEffect, sd.Content().StretchType);
    const auto region = CreateSkinRegion(g, ng, w, h, sd.Content().Mask);
    ASSERT_TRUE(region.has_value());
    TBitmap shaped = window;
    // Every pixel outside the region is painted magenta, so the saved file shows the shape the
    // mask gives at the new size.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!region->Contains(x, y)) shaped.SetPixel(x, y, 0xFFFF00FFu);
    save(shaped, "window-region.png");
  }

  TBitmap left, top, right, bottom;
  CreateSkinBorderImages(g, ng, left, top, right, bottom, sd.Content().Picture, r, w, h, sd.Content().LeftStretch,
                         sd.Content().TopStretch, sd.Content().RightStretch, sd.Content().BottomStretch);
  if (!top.Empty()) save(top, "border-top.png");
  if (!left.Empty()) save(left, "border-left.png");

  // Inactive looks and a blur of the composed window.
  CreateSkinImage(g, ng, window, sd.Content().Picture, r, w, h, true, sd.Content().LeftStretch, sd.Content().TopStretch,
                  sd.Content().RightStretch, sd.Content().BottomStretch, sd.Content().StretchEffect, sd.Content().StretchType);
  // Each effect starts from its own TspEffectBmp built from the same composed window, so no effect
  // is drawn over another.
  for (auto effect : {TspInActiveEffect::ieDarkness, TspInActiveEffect::ieGrayScale,
                      TspInActiveEffect::ieNoise}) {
    TspEffectBmp e(window);
    e.ApplyInActiveEffect(effect);
    save(e.Bitmap(), "inactive-" + std::to_string(int(effect)) + ".png");
  }
  TspBitmap blurred;
  blurred.Assign(window);
  BlurBitmap(blurred, 3);
  save(blurred.Picture(), "blur-3.png");
  // Printed because the pictures are meant to be opened by hand.
  std::cout << "snapshots in " << dir.string() << "\n";
}

}  // namespace
}  // namespace velvora::engine
