#pragma once
// Skinned text: a text in its colour with the effects skins ask for (a light copy above, a
// shadow copy below, a reflection or a glow around it), and a text cut with an ellipsis to the
// width of its place and aligned in it. Captions use them; so can labels, buttons, link bars
// and caption tabs.

#include <optional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextTypes.h"

namespace velvora::engine {

struct TspTextLook {
  platform::TColor Color = 0;
  // Copies one pixel up and left (light) and one pixel down and right (shadow), under the text.
  std::optional<platform::TColor> Light, Shadow;
  // The text mirrored below itself, ReflectionOffset pixels under it, fading out downwards.
  // It wins over a glow.
  std::optional<platform::TColor> Reflection;
  int ReflectionOffset = 0;
  // A soft halo: the text moved by GlowOffset on both axes, blurred by GlowSize, at twice its
  // strength.
  std::optional<platform::TColor> Glow;
  int GlowSize = 3, GlowOffset = 0;
};

// text at (x, y) into picture b through bc, b's canvas with the text's font; light and shadow
// first, then the reflection or glow, then the text.
void DrawTextWithEffects(platform::TBitmap& b, platform::TCanvas& bc, const std::string& text,
                         int x, int y, const TspTextLook& look);
// text cut with an ellipsis to r's width and placed in r by alignment (centred vertically, a
// pixel higher for an odd text height), drawn with its effects. bc draws transparently after.
// ellipsis: DT_END_ELLIPSIS (cut at the end), DT_PATH_ELLIPSIS (before the last path part) or
// 0 (never cut).
void DrawTextInRect(platform::TBitmap& b, platform::TCanvas& bc, const std::string& text,
                    const platform::TRect& r, platform::TAlignment alignment,
                    const TspTextLook& look, unsigned ellipsis = platform::DT_END_ELLIPSIS);

}  // namespace velvora::engine
