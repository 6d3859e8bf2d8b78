/*
 * Draws skinned text into a bitmap through its canvas in layers: offset light and shadow copies
 * first, then either a reflection or a glow, then the text in its own colour. The reflection and
 * the glow are both built from a white-on-black mask of the text, whose red channel is read as
 * coverage and blended over the bitmap pixel by pixel. DrawTextInRect shortens the text to fit,
 * works out an aligned, vertically centred origin and hands it to DrawTextWithEffects. The canvas
 * font is left set to the text colour afterwards.
 */
#include "engine/graphics/TextEffects.h"

#include <algorithm>

#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "platform/base/SysColors.h"
#include "platform/graphics/PixelOps.h"
#include "platform/graphics/TextFit.h"

namespace velvora::engine {

using namespace platform;

namespace {

// The text in white on black at (x, y), as a mask as large as b.
TspBitmap TextMask(const TBitmap& b, const TCanvas& bc, const std::string& text, int x, int y) {
  TspBitmap mask;
  mask.SetSize(b.Width(), b.Height());
  // Opaque black under white text makes each mask pixel's red channel the text's coverage, from 0
  // to 255.
  mask.Clear(0xFF000000u);
  TCanvas& mc = mask.GetCanvas();
  mc.Font() = bc.Font();
  mc.Font().SetColor(0xFFFFFF);
  mc.SetBkMode(TRANSPARENT);
  mc.TextOut(x, y, text);
  return mask;
}

// colour over b's pixel at (x, y) at opacity alpha (clamped to 0..255); the pixel ends opaque.
void BlendOver(TBitmap& b, int x, int y, uint32_t colour, int alpha) {
  if (alpha <= 0) return;
  b.SetPixel(x, y, pixelops::BlendOpaque(colour, uint32_t(std::min(alpha, 255)), b.Pixel(x, y)));
}

uint32_t PixelOf(TColor c) { return ColorToPixel(ColorToRGB(c)); }

}  // namespace

void DrawTextWithEffects(TBitmap& b, TCanvas& bc, const std::string& text, int x, int y,
                         const TspTextLook& look) {
  if (look.Light) {
    bc.Font().SetColor(*look.Light);
    bc.TextOut(x - 1, y - 1, text);
  }
  if (look.Shadow) {
    bc.Font().SetColor(*look.Shadow);
    bc.TextOut(x + 1, y + 1, text);
  }
  const int w = b.Width(), h = b.Height();
  if (look.Reflection && !text.empty()) {
    const int th = std::max(1, bc.TextHeight(text));
    const TspBitmap mask = TextMask(b, bc, text, x, y);
    const uint32_t colour = PixelOf(*look.Reflection);
    const int top = y + th + look.ReflectionOffset;
    for (int i = 0; i < th; ++i) {
      // Row i of the reflection copies text row y + th - 1 - i, so the text's bottom row lands
      // first, at top; rows falling outside the bitmap are skipped.
      const int from = y + th - 1 - i, to = top + i;
      if (from < 0 || from >= h || to < 0 || to >= h) continue;
      // Example th = 10: fade is 128 for i = 0 and 12 for i = 9, so the mirror starts at about
      // half strength and fades downwards.
      const int fade = 128 * (th - i) / th;
      for (int px = 0; px < w; ++px)
        BlendOver(b, px, to, colour, int((mask.Pixel(px, from) >> 16) & 0xFF) * fade / 255);
    }
  } else if (look.Glow && !text.empty()) {
    TspBitmap mask = TextMask(b, bc, text, x + look.GlowOffset, y + look.GlowOffset);
    BlurBitmap(mask, look.GlowSize);
    const uint32_t colour = PixelOf(*look.Glow);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        BlendOver(b, px, py, colour, 2 * int((mask.Pixel(px, py) >> 16) & 0xFF));
  }
  bc.Font().SetColor(look.Color);
  bc.TextOut(x, y, text);
}

void DrawTextInRect(TBitmap& b, TCanvas& bc, const std::string& text, const TRect& r,
                    TAlignment alignment, const TspTextLook& look, unsigned ellipsis) {
  bc.SetBkMode(TRANSPARENT);
  const std::string shown = ellipsis & DT_PATH_ELLIPSIS ? FitTextToWidth(bc.Font(), text, r.Width(), ellipsis)
                            : ellipsis & DT_END_ELLIPSIS ? CorrectTextByWidth(bc, text, r.Width())
                                                         : text;
  const int tw = bc.TextWidth(shown);
  int x = r.Left;
  if (alignment == TAlignment::taRightJustify) x = r.Right - tw;
  // Example: r from 10 to 110 with tw = 41 gives x = 10 + 50 - 20 = 40.
  if (alignment == TAlignment::taCenter) x = r.Left + r.Width() / 2 - tw / 2;
  const int th = bc.TextHeight(shown);
  int y = r.Top + r.Height() / 2 - th / 2;
  // Example: th = 13 in r with Top 0 and height 20 gives y = 10 - 6 - 1 = 3.
  if (th % 2) --y;
  DrawTextWithEffects(b, bc, shown, x, y, look);
}

}  // namespace velvora::engine
