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

// Where a caret can stand in one paragraph of text (no line breaks) and where it shows. Stops
// are the byte offsets of every cursor position in ascending order, 0 and text.size()
// included: a grapheme cluster (a base with its marks, an emoji sequence) is never split. X
// is the caret's x at each stop, on its row, in visual order (inside a right-to-left run it
// counts from the run's right). With wrapWidth > 0 the text wraps at words (inside a word
// longer than a row) and RowStarts holds the byte offset where each row begins (RowStarts[0]
// is 0), RowWidths each row's width; a stop that starts a row belongs to that row. Without
// wrapping there is one row.
struct TLineGeometry {
  std::vector<int> Stops;
  std::vector<int> X;
  std::vector<int> RowStarts;
  std::vector<int> RowWidths;
  int Width = 0;  // the widest row
};
void MeasureLine(const TFont& font, std::string_view text, int wrapWidth, TLineGeometry& out);

// The text in upper or lower case by the Unicode rules (the text's length may change).
std::string ChangeCase(std::string_view text, bool upper);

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
