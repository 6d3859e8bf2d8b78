#pragma once
// Shared by the native control tests: a headless world (VclTest), snapshots written where a
// person can open them, and pixel reads in a control's client coordinates.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "tests/support/TestOutput.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {

// Writes the whole headless screen as test-output/snapshots/<name>.png and returns the picture.
inline TBitmap SaveScreen(THeadlessBackend* hb, const std::string& name) {
  TBitmap shot = hb->SnapshotScreen();
  const std::string file = (velvora::test::TestOutputDir("snapshots") / (name + ".png")).string();
  SavePngToFile(shot, file);
  std::printf("snapshot: %s\n", file.c_str());
  return shot;
}

// The 0xRRGGBB of a screen picture at a control's client point.
inline uint32_t PixelAt(const TBitmap& shot, const TControl* control, int x, int y) {
  const TPoint o = control->ClientOrigin();
  return shot.Pixel(o.X + x, o.Y + y) & 0xFFFFFFu;
}

inline uint32_t Rgb(TColor color) { return ColorToPixel(ColorToRGB(color)) & 0xFFFFFFu; }

}  // namespace velvora::platform::test
