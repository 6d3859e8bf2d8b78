#pragma once
// Measuring and rasterising one line of text with Pango on the project's font configuration.
// The canvas composites the coverage itself; this header keeps Pango and Cairo types out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/graphics/Font.h"

namespace velvora::platform::text {

struct TFontMetrics {
  int Ascent = 0;
  int Descent = 0;
  int Height = 0;  // Ascent + Descent
  int InternalLeading = 0;
  int AveCharWidth = 0;
};

// One line of UTF-8 text with the byte ranges to underline (accelerators) and the tab stops (in
// pixels from the start of the line) that its tabs advance to.
struct TTextRun {
  std::string Text;
  std::vector<std::pair<int, int>> Underlines;  // [begin, end) byte ranges
  std::vector<int> TabStops;
};

TFontMetrics Metrics(const TFont& font);
int Width(const TFont& font, const TTextRun& run);
// Byte offsets after each character that starts a grapheme boundary, with the width of the
// text up to it: widths[i] is the width of Text[0 .. offsets[i]).
void CharacterEdges(const TFont& font, const std::string& text, std::vector<int>& offsets,
                    std::vector<int>& widths);

// 8-bit coverage of a rendered run.
struct TCoverage {
  TRect Bounds;  // in the coordinates x, y were given in
  int Stride = 0;
  std::vector<uint8_t> Data;
};
// Renders the run with the top-left corner of its (unrotated) cell at (x, y), turned by the
// font's orientation around that point, limited to within.
TCoverage Render(const TFont& font, const TTextRun& run, int x, int y, const TRect& within);

bool Init(const std::string& fontsConf);

// Text as Pango takes it: invalid UTF-8 sequences become U+FFFD, NUL characters spaces.
std::string ValidText(std::string_view text);

}  // namespace velvora::platform::text
