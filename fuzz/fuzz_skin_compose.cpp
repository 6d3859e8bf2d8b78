// Skin geometry as a skin file could give it (corner points, client and piece rectangles,
// stretch flags, frame numbers; any 32-bit values) driving the composition and region routines
// on small pictures. Nothing may hang, fault or read outside a picture; a window region always
// holds its client rectangle.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"

using namespace velvora;
using namespace velvora::engine;

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  // Small values most of the time, extreme ones sometimes.
  int32_t Int() {
    const uint8_t kind = Byte();
    if (kind < 200) return int32_t(Byte()) - 40;
    int32_t v = 0;
    for (int i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | Byte());
    return v;
  }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  bool Flag() { return Byte() & 1; }
  TPoint Point() { return {Int(), Int()}; }
  TRect Rect() { return {Int(), Int(), Int(), Int()}; }

 private:
  const uint8_t* FData;
  size_t FSize, FPos = 0;
};

TBitmap Picture(int w, int h, uint8_t pattern) {
  TBitmap b(w, h, platform::TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, ((x * 7 + y * 3 + pattern) % 5 == 0) ? 0xFFFFFFFFu : 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const int pw = in.Byte() % 40, ph = in.Byte() % 40;
  const TBitmap sb = Picture(pw, ph, in.Byte());
  const TspSkinGeometry g{in.Point(), in.Point(), in.Point(), in.Point(), in.Rect()};
  const TRect r = in.Rect();
  const int w = in.Byte() % 160, h = in.Byte() % 160;
  const TspSkinGeometry ng = in.Flag() ? MoveSkinGeometry(g, r, w, h)
                                       : TspSkinGeometry{in.Point(), in.Point(), in.Point(), in.Point(), in.Rect()};
  const bool f[6] = {in.Flag(), in.Flag(), in.Flag(), in.Flag(), in.Flag(), in.Flag()};
  const auto type = TspStretchType(in.Byte() % 3);

  TBitmap b;
  CreateSkinImage(g, ng, b, sb, r, w, h, f[0], f[1], f[2], f[3], f[4], f[5], type);
  if (b.Width() != (b.Empty() ? 0 : w)) std::abort();
  CreateHSkinImage(in.Int(), in.Int(), b, sb, r, w, h, f[1]);
  CreateVSkinImage(in.Int(), in.Int(), b, sb, r, w, h, f[2]);
  CreateSkinBackground(in.Rect(), in.Rect(), b, sb, r, w, h, f[5], type);
  TBitmap left, top, right, bottom;
  CreateSkinBorderImages(g, ng, left, top, right, bottom, sb, r, w, h, f[0], f[1], f[2], f[3]);

  const auto region = CreateSkinRegion(g, ng, w, h, sb);
  if (region && region->IsEmpty() && !TRect(ng.ClRect).IsEmpty()) std::abort();  // holds the client

  TBitmap target(32, 16, platform::TPixelFormat::pf24bit);
  TCanvas canvas(target);
  DrawGlyph(canvas, in.Int(), in.Int(), sb, in.Int(), in.Int());

  TspEffectBmp a(sb), other(sb);
  a.MorphByKind(other, double(in.Int()) / 16, TMorphKind(in.Byte() % 7));
  a.SplitBlur(in.Byte() % 50);
  a.Mosaic(in.Int());
  a.Wave(in.Int(), in.Int(), in.Int());
  TspBitmap alpha;
  alpha.Assign(sb);
  BlurBitmap(alpha, in.Byte());
  alpha.SetAlphaBlend(true);
  alpha.Draw(canvas, in.Rect(), in.Rect());
  return 0;
}
