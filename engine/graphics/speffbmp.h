#pragma once
// The engine's two working bitmaps.
//
// TspEffectBmp: an opaque picture with the morphs that blend one skin state into another and
// the colour effects of inactive windows. Pixels are TBitmap words (0xFFRRGGBB); a colour of
// GetPixel/SetPixel is the same word without alpha. Channels are computed in real numbers,
// rounded half to even and clamped to 0..255.
//
// TspBitmap: a 32-bit picture with straight alpha (like every picture of the system) and its
// drawing modes: per-pixel alpha, a transparent key colour (0x007F007F), or opaque.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsTypes.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TCanvas;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

class TspEffectBmp {
 public:
  TspEffectBmp(int width, int height);  // contents black; negative sizes count as 0
  explicit TspEffectBmp(const TBitmap& bitmap);  // a copy, made opaque

  int Width() const { return FBitmap.Width(); }
  int Height() const { return FBitmap.Height(); }
  bool Empty() const { return FBitmap.Empty(); }
  const TBitmap& Bitmap() const { return FBitmap; }
  // The pixels as a picture of the caller's (alpha forced opaque).
  void AssignTo(TBitmap& bitmap) const { bitmap = FBitmap; }

  void Draw(TCanvas& c, int x, int y) const;
  void Stretch(TCanvas& c, int x, int y, int width, int height) const;
  void DrawRect(TCanvas& c, TPoint dest, const TRect& source) const;

  // 0x00RRGGBB; outside the picture GetPixel gives 0 and SetPixel does nothing.
  uint32_t GetPixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t color);
  uint32_t* GetLine(int y) { return FBitmap.ScanLine(y); }
  void SetLine(int y, const uint32_t* row);   // Width() words
  void GetScanLine(int y, uint32_t* row) const;

  // Copies rectangle r of source to (x, y), clipped to both pictures.
  void CopyRect(const TspEffectBmp& source, const TRect& r, int x, int y);
  // Enlarges into dest by pixel replication.
  void Resize(TspEffectBmp& dest) const;

  // --- Morphs from this picture (A) toward b; nothing when the sizes differ.
  void Morph(const TspEffectBmp& b, double k);
  // The plain blend on rectangle r of A, reading b from (bx, by).
  void MorphRect(const TspEffectBmp& b, double k, const TRect& r, int bx, int by);
  void MorphHGrad(const TspEffectBmp& b, double k);
  void MorphVGrad(const TspEffectBmp& b, double k);
  void MorphGrad(const TspEffectBmp& b, double k);
  void MorphLeftGrad(const TspEffectBmp& b, double k);
  void MorphRightGrad(const TspEffectBmp& b, double k);
  void MorphLeftSlide(const TspEffectBmp& b, double k);
  void MorphRightSlide(const TspEffectBmp& b, double k);
  void MorphPush(const TspEffectBmp& b, double k);
  // The morph a skin object or control names by its kind.
  void MorphByKind(const TspEffectBmp& b, double k, TMorphKind kind);

  // --- Colour effects
  void ChangeBrightness(double k);
  void ChangeDarkness(double k);
  void GrayScale();
  void Invert();
  void AddMonoNoise(int amount);
  void AddColorNoise(int amount);
  void SplitBlur(int amount);
  void Mosaic(int size);
  // The effect that turns an active window picture into the inactive one.
  void ApplyInActiveEffect(TspInActiveEffect effect);

  // --- Geometry; nothing when dest has the wrong size.
  void Rotate90_1(TspEffectBmp& dest) const;
  void Rotate90_2(TspEffectBmp& dest) const;
  void FlipVert(TspEffectBmp& dest) const;
  void Wave(int xPeriod, int yPeriod, int ratio);

  // --- Effects limited by a mask: pure white mask pixels protect theirs.
  void MaskBlur(const TspEffectBmp& mask, int amount);
  void MaskAntialiasing(const TspEffectBmp& mask, int amount);
  void MaskFillColor(const TspEffectBmp& mask, TColor color, double factor);

 private:
  bool SameSize(const TspEffectBmp& b) const {
    return b.Width() == Width() && b.Height() == Height() && !Empty();
  }
  // Sum of the four diagonal points at distance n of (x, y), each channel shifted right by 2.
  uint32_t Diagonal(const uint32_t* above, const uint32_t* below, int x, int n) const;
  const uint32_t* Row(int y) const { return FBitmap.ScanLine(y); }

  TBitmap FBitmap;
};

class TspBitmap {
 public:
  TspBitmap();
  ~TspBitmap();
  TspBitmap(const TspBitmap& other);
  TspBitmap& operator=(const TspBitmap& other);

  // A copy of the picture's pixels; alpha as the picture has it (opaque without alpha).
  void Assign(const TBitmap& picture);
  void Assign(const TspBitmap& other) { *this = other; }
  void AssignTo(TBitmap& picture) const;

  // Absolute values of both sides; nothing when either is 0 or the size is unchanged. The
  // contents are then undefined. Raises platform::EOutOfResources when the picture cannot be
  // made (the bitmap is then empty).
  void SetSize(int width, int height);
  int Width() const { return FBitmap.Width(); }
  int Height() const { return FBitmap.Height(); }
  bool Empty() const { return FBitmap.Empty(); }
  const TBitmap& Picture() const { return FBitmap; }
  TBitmap& Picture() { return FBitmap; }

  void Clear(uint32_t argb);
  // 0 outside the picture; SetPixel does nothing there.
  uint32_t GetPixel(int x, int y) const { return FBitmap.Pixel(x, y); }
  uint32_t Pixel(int x, int y) const { return FBitmap.Pixel(x, y); }
  void SetPixel(int x, int y, uint32_t argb) { FBitmap.SetPixel(x, y, argb); }
  uint32_t* GetScanLine(int y) { return FBitmap.ScanLine(y); }
  uint32_t* GetPixelPtr(int x, int y);  // null outside the picture
  // A canvas on the pixels, for text and lines.
  TCanvas& GetCanvas();

  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool v) { FAlphaBlend = v; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; }
  std::string Name;
  bool NewFormat = false;

  // --- Alpha preparation
  void SetAlpha(uint8_t alpha);
  void SetAlpha(uint8_t alpha, const TRect& r);
  void CheckRGBA();   // colour channels lowered to alpha
  void CheckRGBA2();  // premultiplied: c := round(alpha * c / 255)
  void CheckingAlphaBlend();
  void CheckingTransparent(TColor color);

  // --- Drawing. A rectangle pair of different sizes stretches (nearest neighbour).
  void Draw(TCanvas& c, int x, int y) const;
  void Draw(TCanvas& c, const TRect& dest, const TRect& source) const;
  void Draw(TspBitmap& dest, int x, int y) const;
  void Draw(TspBitmap& dest, const TRect& destRect, const TRect& source) const;

  static constexpr uint32_t kTransparentKey = 0x007F007Fu;

 private:
  // Pixels to pixels in the drawing mode, destination rectangle d of dst (buffer coordinates).
  void DrawPixels(TBitmap& dst, const TRect& d, const TRect& s) const;

  TBitmap FBitmap{0, 0, platform::TPixelFormat::pf32bit};
  std::unique_ptr<TCanvas> FCanvas;
  bool FAlphaBlend = false;
  bool FTransparent = false;
};

// Alpha of each picture pixel := the mean of the mask pixel's red, green and blue (fraction
// dropped); pixels the mask does not cover get alpha 0.
void SetAlphaFromMask(TspBitmap& picture, const TspBitmap& mask);
// The same followed by CheckRGBA2, for consumers that want premultiplied pixels.
void SetAlphaFromMaskPremultiplied(TspBitmap& picture, const TspBitmap& mask);
// Stack blur of radius r (weights r + 1 - |i|, edges repeated) over blue, green and red; the
// result is opaque. Nothing for r <= 0; radii above 1024 blur as 1024.
void BlurBitmap(TspBitmap& bitmap, int radius);

}  // namespace velvora::engine
