// Text on the canvas: TextOut, DrawText and tabbed text. Lines are laid out here (breaks,
// ellipses, prefixes, tab stops); Pango measures and rasterises each line (TextEngine).
#include <algorithm>
#include <cstdint>

#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextFit.h"

namespace velvora::platform {

// One laid-out line: the run to draw (text, underline ranges and tab stops) and its measured width
// in pixels, which DrawText uses for alignment, the opaque fill and DT_CALCRECT.
struct TCanvas::TTextLine {
  text::TTextRun Run;
  int Width = 0;
};

namespace {

constexpr std::string_view kEllipsis = "...";

uint32_t PixelOf(TColor color) { return ColorToPixel(ColorToRGB(color)); }

// Strips '&' prefixes: "&x" underlines x, "&&" is a literal '&', a trailing '&' vanishes.
text::TTextRun ParsePrefixes(std::string_view s, bool noPrefix, bool hidePrefix) {
  text::TTextRun run;
  if (noPrefix) {
    run.Text.assign(s);
    return run;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      run.Text += s[i];
      continue;
    }
    if (++i >= s.size()) break;
    if (s[i] == '&') {
      run.Text += '&';
      continue;
    }
    // The whole UTF-8 character after the '&'.
    const size_t len = Utf8CharLength(s, i);
    // Underline ranges are byte offsets into the stripped text, not into s: "a&&b&c" gives text
    // "a&bc" with the underline [3, 4).
    const int begin = int(run.Text.size());
    run.Text.append(s.substr(i, len));
    if (!hidePrefix) run.Underlines.push_back({begin, int(run.Text.size())});
    // One less than the length, because the loop's ++i takes the last step.
    i += len - 1;
  }
  return run;
}

// The part [begin, end) of a run, underlines moved with it.
text::TTextRun Slice(const text::TTextRun& run, size_t begin, size_t end) {
  text::TTextRun out;
  out.Text = run.Text.substr(begin, end - begin);
  // An underline that crosses begin or end is dropped, not clipped.
  for (auto [b, e] : run.Underlines)
    if (size_t(b) >= begin && size_t(e) <= end)
      out.Underlines.push_back({int(b - begin), int(e - begin)});
  return out;
}

text::TTextRun Concat(text::TTextRun a, const text::TTextRun& b) {
  // b's underline offsets move past a's text so they still mark the same characters.
  const int shift = int(a.Text.size());
  a.Text += b.Text;
  for (auto [s, e] : b.Underlines) a.Underlines.push_back({s + shift, e + shift});
  return a;
}

// Stops at every interval from the start, enough for the run's tabs.
std::vector<int> RegularStops(const std::string& s, int interval) {
  std::vector<int> stops;
  const auto tabs = std::count(s.begin(), s.end(), '\t');
  // Stops are relative to the run's start, one per tab: two tabs at interval 24 give {24, 48}.
  for (int i = 1; i <= tabs; ++i) stops.push_back(i * interval);
  return stops;
}

// Stops given from an origin `shift` pixels left of the run; past the last, stops repeat at
// the last interval (a single stop is an interval).
std::vector<int> GivenStops(const std::string& s, std::span<const int> given, int shift,
                            int defaultInterval) {
  const auto tabs = std::count(s.begin(), s.end(), '\t');
  std::vector<int> stops;
  if (tabs == 0) return stops;
  std::vector<int> base;
  int interval = defaultInterval;
  // A single given stop is used as a spacing, at least 1. With several, the list gives absolute
  // stops and the spacing of the last two carries on: {40, 100} continues every 60.
  if (given.size() == 1) {
    interval = std::max(1, given[0]);
  } else if (given.size() > 1) {
    base.assign(given.begin(), given.end());
    interval = std::max(1, given.back() - given[given.size() - 2]);
  }
  int last = 0;
  for (int stop : base) {
    // Stops are moved into run coordinates by shift; a stop at or left of the previous one is
    // dropped, so the list strictly increases and stays positive.
    const int at = stop - shift;
    if (at > last) stops.push_back(at), last = at;
  }
  int next = base.empty() ? 0 : base.back();
  // The list grows until there are tabs + 1 stops: {40, 100} with shift 0 and three tabs gives
  // {40, 100, 160, 220}.
  while (int(stops.size()) < tabs + 1) {
    next += interval;
    const int at = next - shift;
    if (at > last) stops.push_back(at), last = at;
  }
  return stops;
}

int Measure(const TFont& font, const text::TTextRun& run) { return text::Width(font, run); }

// Largest prefix of run (ending at a character edge) whose width with the ellipsis and tail fits.
text::TTextRun FitWithEllipsis(const TFont& font, const text::TTextRun& run,
                               const text::TTextRun& tail, int width) {
  std::vector<int> offsets, widths;
  text::CharacterEdges(font, run.Text, offsets, widths);
  // With 0 in front, offsets[k] ends the first k characters, and candidate(0) is the ellipsis and
  // the tail alone.
  offsets.insert(offsets.begin(), 0);
  text::TTextRun dots{std::string(kEllipsis), {}, {}};
  auto candidate = [&](size_t k) {
    return Concat(Concat(Slice(run, 0, size_t(offsets[k])), dots), tail);
  };
  // Binary search for the largest k whose candidate fits. mid rounds up so that lo = mid always
  // moves. When nothing fits, lo stays 0 and the result can still be wider than width.
  size_t lo = 0, hi = offsets.size() - 1;  // lo always fits (or nothing does)
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (Measure(font, candidate(mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return candidate(lo);
}

text::TTextRun EndEllipsis(const TFont& font, const text::TTextRun& run, int width) {
  return FitWithEllipsis(font, run, {}, width);
}

// Keeps the last path component whole where it can and shortens what comes before it. Text
// without a separator is shortened at the end.
text::TTextRun PathEllipsis(const TFont& font, const text::TTextRun& run, int width) {
  const size_t sep = run.Text.find_last_of("\\/");
  // A separator at position 0 leaves no head to shorten, so the text is cut at the end.
  if (sep == std::string::npos || sep == 0) return EndEllipsis(font, run, width);
  // The tail keeps its separator: "C:\dir\file.txt" splits into "C:\dir" and "\file.txt", which
  // can give "C:\d...\file.txt".
  const text::TTextRun head = Slice(run, 0, sep), tail = Slice(run, sep, run.Text.size());
  text::TTextRun fitted = FitWithEllipsis(font, head, tail, width);
  // When even the ellipsis plus the tail is too wide, the shortened text is cut again at its end,
  // so the file name loses characters too.
  if (Measure(font, fitted) > width) fitted = EndEllipsis(font, fitted, width);
  return fitted;
}

}  // namespace

bool InitFonts(const std::string& fontsConf) { return text::Init(fontsConf); }

std::string FitTextToWidth(const TFont& font, std::string_view s, int width, unsigned flags) {
  const text::TTextRun run{text::ValidText(s), {}, {}};
  // Text that already fits is returned unchanged, with no ellipsis.
  if (Measure(font, run) <= width) return run.Text;
  return ((flags & DT_PATH_ELLIPSIS) ? PathEllipsis(font, run, width) : EndEllipsis(font, run, width)).Text;
}

TTextMetric TCanvas::GetTextMetrics() {
  const text::TFontMetrics m = text::Metrics(FState.Font);
  return {m.Height, m.Ascent, m.Descent, m.InternalLeading, m.AveCharWidth};
}

int TCanvas::TextWidth(std::string_view s) { return TextExtent(s).cx; }
int TCanvas::TextHeight(std::string_view s) { return TextExtent(s).cy; }

TSize TCanvas::TextExtent(std::string_view s) {
  const text::TTextRun run{text::ValidText(s), {}, {}};
  // The height is the font's line height whatever s holds, including empty text or text with line
  // breaks.
  return {text::Width(FState.Font, run), text::Metrics(FState.Font).Height};
}

void TCanvas::DrawRun(const text::TTextRun& run, int x, int y, const TRect* limit) {
  const TPoint b = ToBuffer(x, y);
  // The clip box is intersected with limit, which callers pass in buffer coordinates. An empty
  // intersection draws nothing.
  TRect within = ClipRegionBox();
  if (limit)
    within = {std::max(within.Left, limit->Left), std::max(within.Top, limit->Top),
              std::min(within.Right, limit->Right), std::min(within.Bottom, limit->Bottom)};
  if (within.IsEmpty()) return;
  const text::TCoverage cov = text::Render(FState.Font, run, b.X, b.Y, within);
  if (cov.Bounds.IsEmpty()) return;
  // Render gives a coverage mask over the pixels it touches. PaintMask colours that mask with the
  // font colour, again bounded by limit.
  PaintMask(cov.Bounds, cov.Data.data(), cov.Stride, PixelOf(FState.Font.Color()), limit);
}

void TCanvas::TextOut(int x, int y, std::string_view s) {
  const text::TTextRun run{text::ValidText(s), {}, {}};
  const int width = text::Width(FState.Font, run);
  // The background rectangle is an axis-aligned box of width by line height at the origin, so it
  // is only filled for unrotated text.
  if (FState.BkMode == OPAQUE && FState.Brush.Style() != TBrushStyle::bsClear &&
      FState.Font.Orientation() == 0) {
    const TPoint b = ToBuffer(x, y);
    FillBufferRect({b.X, b.Y, b.X + width, b.Y + text::Metrics(FState.Font).Height},
                   PixelOf(FState.Brush.Color()));
  }
  DrawRun(run, x, y, nullptr);
  // The pen ends at the right edge of the text on the same baseline row.
  FState.PenPos = {x + width, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view s) {
  const TRect limit = ToBufferRect(rect);
  if (limit.IsEmpty()) return;
  // The whole rectangle is filled, not just the text's box. The text is then clipped to the
  // rectangle.
  if (FState.BkMode == OPAQUE && FState.Brush.Style() != TBrushStyle::bsClear)
    FillBufferRect(limit, PixelOf(FState.Brush.Color()));
  DrawRun(text::TTextRun{text::ValidText(s), {}, {}}, x, y, &limit);
}

std::vector<TCanvas::TTextLine> TCanvas::LayoutText(std::string_view s, int width, unsigned flags) {
  const TFont& font = FState.Font;
  const bool single = flags & DT_SINGLELINE;
  // With DT_TABSTOP, bits 8 to 15 of flags give the tab width in average characters (at least 1).
  // Otherwise the width is 8 characters: 4 with AveCharWidth 7 gives 28 px.
  const int tabInterval = text::Metrics(font).AveCharWidth *
                          ((flags & DT_TABSTOP) ? std::max(1u, (flags >> 8) & 0xFF) : 8u);
  // Paragraphs: line breaks end them unless the text is one line, where they show as spaces.
  std::vector<std::string> paragraphs(1);
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\r' || ch == '\n') {
      // CR LF counts as one break, and a lone CR or LF is one break too. Multi-line text ending in
      // a break ends with an empty paragraph, which becomes an empty line.
      if (ch == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      if (single)
        paragraphs.back() += ' ';
      else
        paragraphs.emplace_back();
    } else if (ch == '\t' && !(flags & DT_EXPANDTABS)) {
      paragraphs.back() += ' ';
    } else {
      paragraphs.back() += ch;
    }
  }
  auto withTabs = [&](text::TTextRun run) {
    // Stops are recomputed from the run's own text after every slice or ellipsis, because they
    // count that run's tabs and start at its first character.
    run.TabStops = RegularStops(run.Text, tabInterval);
    return run;
  };
  std::vector<TTextLine> lines;
  for (const std::string& p : paragraphs) {
    const text::TTextRun para =
        withTabs(ParsePrefixes(p, flags & DT_NOPREFIX, flags & DT_HIDEPREFIX));
    // Without word breaking, each paragraph is a single line however wide it is.
    if (!(flags & DT_WORDBREAK) || single) {
      lines.push_back({para, Measure(font, para)});
      continue;
    }
    // Greedy breaking at spaces; a word longer than the width keeps a line of its own.
    size_t start = 0;
    const std::string& t = para.Text;
    while (true) {
      size_t end = t.size();   // end of the line's text
      size_t next = t.size();  // where the next line starts
      size_t fitEnd = std::string::npos, fitNext = 0;
      size_t pos = start;
      while (pos < t.size()) {
        size_t wordEnd = t.find(' ', pos);
        if (wordEnd == std::string::npos) wordEnd = t.size();
        const text::TTextRun cand = withTabs(Slice(para, start, wordEnd));
        // The first word is always taken, because fitEnd is still npos, so a word wider than the
        // limit is never split. Later words are added only while the whole slice from start fits.
        if (fitEnd != std::string::npos && Measure(font, cand) > width) break;
        fitEnd = wordEnd;
        // Spaces after the last fitting word are skipped, so they appear neither at the end of
        // this line nor at the start of the next. An empty paragraph still yields one empty line.
        fitNext = t.find_first_not_of(' ', wordEnd);
        if (fitNext == std::string::npos) fitNext = t.size();
        pos = fitNext;
      }
      if (fitEnd != std::string::npos) end = fitEnd, next = fitNext;
      // For width fitting "aa bb" but not "aa bb cc", the paragraph "aa bb cc" gives "aa bb" and
      // then "cc".
      const text::TTextRun line = withTabs(Slice(para, start, end));
      lines.push_back({line, Measure(font, line)});
      if (next >= t.size()) break;
      start = next;
    }
  }
  if (flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (TTextLine& line : lines) {
      // Ellipses are applied after breaking, only to lines still wider than the limit. The width
      // is measured again because the result can still exceed it.
      if (line.Width <= width) continue;
      line.Run = withTabs((flags & DT_PATH_ELLIPSIS) ? PathEllipsis(font, line.Run, width)
                                                     : EndEllipsis(font, line.Run, width));
      line.Width = Measure(font, line.Run);
    }
  return lines;
}

int TCanvas::DrawText(std::string_view s, TRect& rect, unsigned flags) {
  const int lineHeight = text::Metrics(FState.Font).Height;
  // Right - Left is taken in 64 bits and clamped to 2^30 either way, so an extreme rectangle
  // cannot overflow int. A negative width passes through.
  const int width = int(
      std::clamp<int64_t>(int64_t(rect.Right) - rect.Left, -(int64_t(1) << 30), int64_t(1) << 30));
  const std::vector<TTextLine> lines = LayoutText(text::ValidText(s), width, flags);
  const int textHeight = lineHeight * int(lines.size());
  // Measure only: the right edge comes from the widest line and the bottom from line count times
  // line height, and nothing is drawn.
  if (flags & DT_CALCRECT) {
    int w = 0;
    for (const TTextLine& l : lines) w = std::max(w, l.Width);
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }
  int y = rect.Top;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) {
      const int room = int(std::clamp<int64_t>(int64_t(rect.Bottom) - rect.Top, -(int64_t(1) << 30),
                                               int64_t(1) << 30)) -
                       lineHeight;
      // The halving rounds toward minus infinity for negative room: room -5 gives -3, so the line
      // sits 3 px above the top. Vertical placement applies only to single-line text.
      y = rect.Top + (room >= 0 ? room / 2 : -((-room + 1) / 2));
    } else if (flags & DT_BOTTOM) {
      y = rect.Bottom - lineHeight;
    }
  }
  const TRect limit = ToBufferRect(rect);
  const bool clip = !(flags & DT_NOCLIP);
  if (clip && limit.IsEmpty())
    return (flags & (DT_VCENTER | DT_BOTTOM)) ? y - rect.Top + textHeight : textHeight;
  const bool opaque = FState.BkMode == OPAQUE && FState.Brush.Style() != TBrushStyle::bsClear;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TTextLine& line = lines[i];
    const int ly = y + int(i) * lineHeight;
    int x = rect.Left;
    // room is negative when the line is wider than the rectangle. DT_RIGHT puts the line's right
    // edge at Left + width.
    const int room = width - line.Width;
    if (flags & DT_CENTER)
      x += room >= 0 ? room / 2 : -((-room + 1) / 2);
    else if (flags & DT_RIGHT)
      x += room;
    if (opaque) {
      const TPoint b = ToBuffer(x, ly);
      // The background covers only this line's width by line height, clipped to the rectangle
      // unless DT_NOCLIP is set.
      TRect cell{b.X, b.Y, b.X + line.Width, b.Y + lineHeight};
      if (clip)
        cell = {std::max(cell.Left, limit.Left), std::max(cell.Top, limit.Top),
                std::min(cell.Right, limit.Right), std::min(cell.Bottom, limit.Bottom)};
      FillBufferRect(cell, PixelOf(FState.Brush.Color()));
    }
    DrawRun(line.Run, x, ly, clip ? &limit : nullptr);
  }
  // For single-line DT_VCENTER or DT_BOTTOM, this is the distance from rect.Top to the text's
  // bottom: Top 0, Bottom 30 and height 16 give y 7, returning 23.
  return (flags & (DT_VCENTER | DT_BOTTOM)) && (flags & DT_SINGLELINE) ? y - rect.Top + textHeight
                                                                       : textHeight;
}

TSize TCanvas::TabbedTextOut(int x, int y, std::string_view s, std::span<const int> tabStops,
                             int tabOrigin) {
  const text::TFontMetrics m = text::Metrics(FState.Font);
  text::TTextRun run{text::ValidText(s), {}, {}};
  // Given stops count from tabOrigin, and x - tabOrigin moves them into run coordinates. The
  // default spacing is 8 average character widths.
  run.TabStops = GivenStops(run.Text, tabStops, x - tabOrigin, 8 * m.AveCharWidth);
  const int width = text::Width(FState.Font, run);
  if (FState.BkMode == OPAQUE && FState.Brush.Style() != TBrushStyle::bsClear) {
    const TPoint b = ToBuffer(x, y);
    FillBufferRect({b.X, b.Y, b.X + width, b.Y + m.Height}, PixelOf(FState.Brush.Color()));
  }
  DrawRun(run, x, y, nullptr);
  // Unlike TextOut, this leaves PenPos where it was.
  return {width, m.Height};
}

TSize TCanvas::GetTabbedTextExtent(std::string_view s, std::span<const int> tabStops) {
  const text::TFontMetrics m = text::Metrics(FState.Font);
  text::TTextRun run{text::ValidText(s), {}, {}};
  // Stops count from the start of the text itself, so shift is 0.
  run.TabStops = GivenStops(run.Text, tabStops, 0, 8 * m.AveCharWidth);
  return {text::Width(FState.Font, run), m.Height};
}

}  // namespace velvora::platform
