/*
 * Implements a self-drawn text edit that answers the standard edit messages (WM_SETTEXT,
 * EM_SETSEL, WM_CUT, EM_UNDO and the rest) itself. The text is one UTF-8 string FText; FLineStarts
 * holds the byte after each '\n', and FRows holds wrapped row starts only while multi-line word
 * wrap is on. Row geometry is measured lazily in pieces of about 4096 bytes and cached by row
 * start in FGeometry, which every edit clears. Most public setters go through Perform, so
 * properties and messages share one path: EditMessage answers the edit messages, WndProc focus,
 * mouse and scrolling, DefaultHandler keys and characters; edits end in TextChanged, which
 * rescrolls, repaints and notifies the parent.
 */
#include "platform/controls/Edit.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/controls/ControlUtils.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

// Rows longer than this are measured in pieces of about this many bytes.
constexpr size_t kSegmentBytes = 4096;
// Geometry kept for at most this many rows between changes.
constexpr size_t kGeometryCacheRows = 512;

// Code points that continue the grapheme before them (marks, joiners, variation selectors,
// skin tones): a piece of a long row never starts at one.
bool ContinuesGrapheme(uint32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
         c == 0x200C || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

// 0: space, 1: word, 2: punctuation, 3: line break.
int CharClass(uint32_t c) {
  // Word motion and double-click selection work on runs of one class; any code point from U+0080
  // up outside the listed punctuation ranges is a word character, so a run of CJK ideographs
  // counts as one word, and zero-width space counts as space.
  if (c == '\n') return 3;
  if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B)) return 0;
  if (c < 0x80) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return 1;
    return 2;
  }
  if ((c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x206F) ||
      (c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F))
    return 2;
  return 1;
}

uint32_t CodePointAt(const std::string& s, size_t i) { return DecodeUtf8(s, i); }

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// Reads the radix of the environment's numeric locale (the empty locale name) through a separate
// locale object, leaving the thread's locale as it is; answers "." when the locale cannot be made
// or gives an empty radix, and repairs invalid UTF-8 in it.
std::string LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ".";
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  std::string out = radix && *radix ? ValidUtf8(radix) : std::string(".");
  freelocale(loc);
  return out;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  FWidth = 121;
  FHeight = 21;
  FColor = clWindow;
  FTabStop = true;
  FCursor = crIBeam;
  FControlStyle = csCaptureMouse | csDoubleClicks | csOpaque;
}

TCustomEdit::~TCustomEdit() = default;

// Style bits are derived from the properties each time the window is made; horizontal scrolling is
// asked only without word wrap, and ES_PASSWORD only by a single-line edit.
void TCustomEdit::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style |= FAlignment == TAlignment::taCenter ? ES_CENTER
             : FAlignment == TAlignment::taRightJustify ? ES_RIGHT : ES_LEFT;
  if (FMultiLine) {
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (!FWordWrap) p.Style |= ES_AUTOHSCROLL;
    if (FWantReturns) p.Style |= ES_WANTRETURN;
    if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) p.Style |= WS_VSCROLL;
    if (!FWordWrap && (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth))
      p.Style |= WS_HSCROLL;
  } else {
    p.Style |= ES_AUTOHSCROLL;
    if (FPasswordChar) p.Style |= ES_PASSWORD;
  }
  if (FReadOnly) p.Style |= ES_READONLY;
  if (FNumbersOnly) p.Style |= ES_NUMBER;
  if (!FHideSelection) p.Style |= ES_NOHIDESEL;
  if (FCharCase == TEditCharCase::ecUpperCase) p.Style |= ES_UPPERCASE;
  if (FCharCase == TEditCharCase::ecLowerCase) p.Style |= ES_LOWERCASE;
  if (FBorderStyle != bsNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!HandleAllocated()) return;
  // The scroll state is kept for both directions; a bar the style does not ask for never shows.
  TCreateParams params;
  // The parameters are built again to learn which bars the current properties ask for.
  CreateParams(params);
  const DWORD style = params.Style;
  if (!(style & WS_VSCROLL)) HideStandardScrollBars(FHandle, SB_VERT, true);
  if (!(style & WS_HSCROLL)) HideStandardScrollBars(FHandle, SB_HORZ, true);
  // Rows are rebuilt for the new window's size and the scroll state is set for it.
  LayoutChanged();
}

void TCustomEdit::DestroyWnd() {
  // RecreateWnd gives the focus back to the new window at once: that is no entering, so
  // AutoSelect leaves the selection alone. A posted call ends the window of time for it.
  if (HandleAllocated() && GetFocus() == FHandle) {
    FRefocusing = true;
    // The watch keeps the posted call from writing into an edit freed before it runs.
    PostCall([this, w = FLife.Watch()] {
      if (w) FRefocusing = false;
    });
  }
  TCustomControl::DestroyWnd();
}

// --- Properties

void TCustomEdit::SetText(std::string_view text) {
  const std::string copy(text);  // NUL-terminated for the message
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void TCustomEdit::SetText(std::string&& text) {
  // The string lives on this frame until the message returns, whatever the handlers do; a short
  // one costs nothing to copy and goes the usual way.
  std::string local = std::move(text);
  if (local.size() < 4096) {
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(local.c_str()));
    return;
  }
  auto alive = FLife.Watch();
  std::string* const outer = FHandOver;  // a handler may set another text meanwhile
  // While FHandOver points at local, WM_SETTEXT recognises this very string by its c_str pointer
  // and moves it into FText instead of copying it.
  FHandOver = &local;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(local.c_str()));
  // SetTextFromMessage clears FHandOver once it has taken the string; restoring here puts back any
  // outer caller's pointer, and is skipped when the edit did not survive.
  if (alive) FHandOver = outer;
}

// Positions are byte offsets into the UTF-8 text; the anchor is where the selection began and the
// caret where it ends, so the caret may lie before the anchor.
int TCustomEdit::SelStart() const { return static_cast<int>(std::min(FAnchor, FCaret)); }
int TCustomEdit::SelLength() const {
  return static_cast<int>(FAnchor > FCaret ? FAnchor - FCaret : FCaret - FAnchor);
}

void TCustomEdit::SetSelStart(int value) {
  // Equal ends place the caret and leave nothing selected.
  Perform(EM_SETSEL, static_cast<WPARAM>(value), value);
}

void TCustomEdit::SetSelLength(int value) {
  const int start = SelStart();
  // The selection is set anew from its lower end, so a selection made leftward becomes one running
  // rightward.
  Perform(EM_SETSEL, static_cast<WPARAM>(start), start + std::max(0, value));
}

std::string TCustomEdit::SelText() const {
  const size_t s = std::min(FAnchor, FCaret), e = std::max(FAnchor, FCaret);
  return FText.substr(s, e - s);
}

void TCustomEdit::SetSelText(std::string_view text) {
  const std::string copy(text);
  Perform(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(copy.c_str()));
}

// EM_SETSEL turns the end -1 into the text length.
void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
// Perform is not const, hence the cast; EM_CANUNDO and EM_GETMODIFY only read state.
bool TCustomEdit::CanUndo() const { return const_cast<TCustomEdit*>(this)->Perform(EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }
bool TCustomEdit::Modified() const { return const_cast<TCustomEdit*>(this)->Perform(EM_GETMODIFY, 0, 0) != 0; }
void TCustomEdit::SetModified(bool value) { Perform(EM_SETMODIFY, value, 0); }
// A negative length becomes 0, which means no limit: ReplaceSelection checks only FMaxLength > 0
// and EM_GETLIMITTEXT then answers 0x7FFFFFFE.
void TCustomEdit::SetMaxLength(int value) { Perform(EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, value)), 0); }
void TCustomEdit::SetReadOnly(bool value) { Perform(EM_SETREADONLY, value, 0); }

void TCustomEdit::SetPasswordChar(uint32_t value) {
  // The character is changed only through EM_SETPASSWORDCHAR, which a multi-line edit ignores.
  if (value == FPasswordChar) return;
  Perform(EM_SETPASSWORDCHAR, value, 0);
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (value == FCharCase) return;
  FCharCase = value;
  // Choosing a case converts the present text at once; going back to ecNormal leaves the text as
  // it is.
  if (value != TEditCharCase::ecNormal && !FText.empty()) {
    const size_t anchor = FAnchor, caret = FCaret;
    std::string converted = text::ChangeCase(FText, value == TEditCharCase::ecUpperCase);
    if (converted != FText) {
      SetTextInternal(std::move(converted));
      // Case conversion may change byte lengths, so the old offsets are clamped to the new text
      // and snapped onto its character stops.
      FAnchor = std::min(anchor, FText.size());
      FCaret = std::min(caret, FText.size());
      FAnchor = Snap(FAnchor);
      FCaret = Snap(FCaret);
      // TextChanged notifies the parent; when a handler freed the edit, nothing more may touch it.
      if (!TextChanged()) return;
    }
  }
  // The new window gets ES_UPPERCASE or ES_LOWERCASE in its style.
  RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetNumbersOnly(bool value) {
  if (value == FNumbersOnly) return;
  FNumbersOnly = value;
  // ES_NUMBER is changed in the live style without a new window; TypeCharacter reads the style, so
  // a change made by SetWindowLongPtr from elsewhere counts too.
  if (HandleAllocated()) {
    const LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    SetWindowLongPtr(FHandle, GWL_STYLE, value ? (style | ES_NUMBER) : (style & ~LONG_PTR(ES_NUMBER)));
  }
}

// Example: "ab\r\ncd" pasted into a single-line edit gives "ab"; with no break find_first_of
// answers npos, and the min keeps the whole text.
std::string TCustomEdit::PastedText(std::string text) const {
  // A single-line edit takes the first line of a paste.
  if (!FMultiLine) text.resize(std::min(text.size(), text.find_first_of("\r\n")));
  return text;
}

void TCustomEdit::SetHideSelection(bool value) {
  if (value == FHideSelection) return;
  FHideSelection = value;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TFormBorderStyle value) {
  // Every style other than bsNone is taken as bsSingle, so an equal value returns before
  // recreating.
  value = value == bsNone ? bsNone : bsSingle;
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
  LayoutChanged();
}

void TCustomEdit::SetMultiLine(bool value) {
  // Leaving multi-line mode runs the text through Clean, which in single-line mode drops line
  // breaks and tabs.
  FMultiLine = value;
  if (!value) {
    const std::string cleaned = Clean(FText);
    if (cleaned != FText) SetTextInternal(cleaned);
  }
  RecreateWnd();
}

// --- Lines and rows

std::string_view TCustomEdit::Line(int index) const {
  // An index out of range gives an empty view; the view points into FText and is invalid after any
  // edit.
  if (index < 0 || index >= LineCount()) return {};
  return std::string_view(FText).substr(LineStart(index), LineEnd(index) - LineStart(index));
}

int TCustomEdit::LineFromPos(size_t pos) const {
  auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), pos);
  return static_cast<int>(it - FLineStarts.begin()) - 1;
}

size_t TCustomEdit::LineStart(int line) const { return FLineStarts[static_cast<size_t>(line)]; }

size_t TCustomEdit::LineEnd(int line) const {
  // A line ends before its '\n', one byte before the next start; the last line ends at the text's
  // end.
  return static_cast<size_t>(line) + 1 < FLineStarts.size() ? FLineStarts[static_cast<size_t>(line) + 1] - 1
                                                             : FText.size();
}

int TCustomEdit::RowOf(size_t pos) const {
  const std::vector<size_t>& rows = Rows();
  auto it = std::upper_bound(rows.begin(), rows.end(), pos);
  // The max keeps positions before the first row start on row 0.
  return std::max(0, static_cast<int>(it - rows.begin()) - 1);
}

size_t TCustomEdit::RowEnd(int row) const {
  const std::vector<size_t>& rows = Rows();
  const size_t next = static_cast<size_t>(row) + 1 < rows.size() ? rows[static_cast<size_t>(row) + 1] : FText.size();
  // Only a row that ends a line stops before its '\n'; a wrapped row ends where the next row
  // starts, and the last row ends at the text's end.
  if (next > 0 && next <= FText.size() && static_cast<size_t>(row) + 1 < rows.size() && FText[next - 1] == '\n')
    return next - 1;
  return next;
}

int TCustomEdit::RowHeight() const {
  return std::max(1, text::Metrics(const_cast<TCustomEdit*>(this)->Font()).Height);
}

TRect TCustomEdit::TextRect() const {
  if (FFormatRect) return *FFormatRect;
  const TRect c = ClientRect();
  // A single-line edit centres its row vertically; a multi-line one starts one pixel below the
  // top.
  const int top = FMultiLine ? 1 : std::max(0, (c.Height() - RowHeight()) / 2);
  return {c.Left + FLeftMargin, c.Top + top, std::max(c.Left + FLeftMargin, c.Right - FRightMargin), c.Bottom};
}

int TCustomEdit::RowsPerPage() const { return std::max(1, TextRect().Height() / RowHeight()); }

int TCustomEdit::MaxTopRow() const { return std::max(0, RowCount() - RowsPerPage()); }

void TCustomEdit::RebuildLines(size_t) {
  FLineStarts.assign(1, 0);
  const char* base = FText.data();
  const char* end = base + FText.size();
  for (const char* p = base; p < end;) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!nl) break;
    p = static_cast<const char*>(nl) + 1;
    FLineStarts.push_back(static_cast<size_t>(p - base));
  }
}

void TCustomEdit::WrapRows(std::string_view line, int width, std::vector<size_t>& starts) {
  starts.assign(1, 0);
  // Lines of simple text (no tabs, no code point from U+0300 on: no marks, no scripts that
  // shape) wrap by the sum of their characters' advances, each measured once per font; the
  // rows are then drawn one by one, so what shows matches what was computed. Other lines
  // wrap through Pango.
  bool simple = true;
  for (size_t i = 0; i < line.size() && simple;) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) {
      // Control characters, tabs included, send the line through Pango.
      simple = c >= 0x20;
      ++i;
    } else {
      // DecodeUtf8 moves i past the character it reads.
      simple = DecodeUtf8(line, i) < 0x300;
    }
  }
  if (!simple) {
    text::TLineGeometry g;
    text::MeasureLine(Font(), line, width, g);
    starts.clear();
    for (int rs : g.RowStarts) starts.push_back(static_cast<size_t>(rs));
    return;
  }
  // One advance per code point below U+0300, -1 meaning not measured yet; LayoutChanged empties
  // the table when the font may have changed.
  if (FAdvances.empty()) FAdvances.assign(0x300, -1);
  auto advance = [&](uint32_t c) {
    int& a = FAdvances[c];
    if (a < 0) {
      std::string one;
      AppendUtf8(one, c);
      a = text::Width(Font(), {one, {}, {}});
    }
    return a;
  };
  // Example: width 50, every character 10 wide, "aaa bbb": the space sets breakAt 4 and xAtBreak
  // 40, "b" fits at 50, the next "b" overflows, so the row breaks at 4 and x becomes 10; the rows
  // start at 0 and 4.
  size_t rowStart = 0, breakAt = std::string_view::npos;
  int x = 0, xAtBreak = 0;
  for (size_t i = 0; i < line.size();) {
    size_t next = i;
    const uint32_t c = DecodeUtf8(line, next);
    const int w = advance(c);
    if (c == ' ') {  // spaces never wrap; a row may break after them
      x += w;
      i = next;
      breakAt = i;
      xAtBreak = x;
      continue;
    }
    // The i > rowStart test gives each row at least one character, so a character wider than the
    // row cannot break forever.
    if (x + w > width && i > rowStart) {
      if (breakAt != std::string_view::npos && breakAt > rowStart) {
        rowStart = breakAt;
        x -= xAtBreak;
      } else {
        rowStart = i;  // a word longer than the row breaks inside
        x = 0;
      }
      starts.push_back(rowStart);
      breakAt = std::string_view::npos;
      continue;
    }
    x += w;
    i = next;
  }
}

void TCustomEdit::RebuildRows() {
  FGeometry.clear();
  // -1 makes ContentWidth search for the longest row again.
  FLongestRow = -1;
  if (!(FMultiLine && FWordWrap)) {
    FRowsWrapped = false;
    std::vector<size_t>().swap(FRows);
    return;
  }
  FRows.clear();
  const int width = std::max(1, TextRect().Width());
  std::vector<size_t> starts;
  for (int line = 0; line < LineCount(); ++line) {
    const size_t start = LineStart(line);
    WrapRows(Line(line), width, starts);
    for (size_t rs : starts) FRows.push_back(start + rs);
  }
  // WrapRows may hand back no starts from Pango; one row at 0 keeps the list from being empty.
  if (FRows.empty()) FRows.push_back(0);
  FRowsWrapped = true;
}

void TCustomEdit::LayoutChanged() {
  FAdvances.clear();  // the font may have changed
  RebuildRows();
  // The number of rows may have shrunk, so the top row is brought back into range.
  FTopRow = std::min(FTopRow, MaxTopRow());
  // The widest row seen is forgotten, since widths change with the layout.
  FMaxMeasuredWidth = 0;
  UpdateScrollInfo();
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::SetTextInternal(std::string text, TPlainTextLines* lines) {
  // lines, when given, brings line starts and the longest line already found by ScanPlainText,
  // sparing a second pass; without word wrap that line is also the longest row.
  FText = std::move(text);
  if (lines)
    FLineStarts = std::move(lines->Starts);
  else
    RebuildLines(0);
  RebuildRows();
  if (lines && !FRowsWrapped) FLongestRow = static_cast<int>(lines->Longest);
  // Selection ends are clamped but not snapped; callers that need stops snap them.
  FAnchor = std::min(FAnchor, FText.size());
  FCaret = std::min(FCaret, FText.size());
  FTopRow = std::min(FTopRow, MaxTopRow());
  FMaxMeasuredWidth = 0;
}

void TCustomEdit::SetTextFromMessage(const char* text, std::string* handedOver) {
  if (handedOver) FHandOver = nullptr;  // taken once
  // The usual text needs no change: one pass checks it and finds its lines. A handed-over string
  // without a NUL in it is the text the message carries (a NUL is a control character).
  const std::string_view whole = handedOver ? std::string_view(*handedOver) : std::string_view(text ? text : "");
  TPlainTextLines lines;
  // The fast path needs no case change and a text ScanPlainText accepts as it is; otherwise Clean
  // repairs it and the lines are found anew.
  if (FCharCase == TEditCharCase::ecNormal && ScanPlainText(whole, FMultiLine, lines)) {
    SetTextInternal(handedOver ? std::move(*handedOver) : std::string(whole), &lines);
    return;
  }
  SetTextInternal(Clean(text ? std::string_view(text) : std::string_view()));
}

// Replaces bytes of FText and updates FLineStarts and FRows or FLongestRow in place instead of
// rebuilding them; pos and pos + removeLength are taken to lie within the text.
void TCustomEdit::ApplyEdit(size_t pos, size_t removeLength, std::string_view insert) {
  const int firstLine = LineFromPos(pos);
  const int oldLastLine = LineFromPos(pos + removeLength);
  // The rows of the lines the edit touches (word wrap), found before the lines move.
  const bool wrap = FMultiLine && FWordWrap && FRowsWrapped;
  size_t rowA = 0, rowB = 0;
  if (wrap) {
    rowA = static_cast<size_t>(RowOf(LineStart(firstLine)));
    // rowB is the first row of the line after the touched ones, or the row count when the edit
    // reaches the last line.
    rowB = static_cast<size_t>(oldLastLine) + 1 < FLineStarts.size()
               ? static_cast<size_t>(RowOf(LineStart(oldLastLine + 1)))
               : FRows.size();
  }
  FText.replace(pos, removeLength, insert);
  const auto delta = static_cast<ptrdiff_t>(insert.size()) - static_cast<ptrdiff_t>(removeLength);
  // Line starts: those inside the replaced range go, those after it move, the inserted line
  // breaks add theirs.
  std::vector<size_t> added;
  for (const char* q = insert.data(); q < insert.data() + insert.size();) {
    const void* nl = std::memchr(q, '\n', static_cast<size_t>(insert.data() + insert.size() - q));
    if (!nl) break;
    q = static_cast<const char*>(nl) + 1;
    added.push_back(pos + static_cast<size_t>(q - insert.data()));
  }
  auto first = FLineStarts.begin() + firstLine + 1;
  auto last = FLineStarts.begin() + oldLastLine + 1;
  // Example: in "ab\ncd\nef" (starts 0, 3, 6) replacing the 2 bytes at 2 with "X\nY\nZ" drops
  // start 3, moves 6 to 9 and adds 4 and 6, giving 0, 4, 6, 9.
  for (auto it = last; it != FLineStarts.end(); ++it) *it = static_cast<size_t>(static_cast<ptrdiff_t>(*it) + delta);
  const auto at = FLineStarts.erase(first, last);
  FLineStarts.insert(at, added.begin(), added.end());
  FGeometry.clear();
  const int newLastLine = firstLine + static_cast<int>(added.size());
  if (!wrap) {
    if (FRowsWrapped || (FMultiLine && FWordWrap)) {  // between two layouts: build the rows anew
      RebuildRows();
      return;
    }
    // The longest line stays known unless the edit shortened it.
    if (FLongestRow > oldLastLine) {
      // Lines after the edit shift by the change in line count.
      FLongestRow += newLastLine - oldLastLine;
    } else if (FLongestRow >= firstLine) {
      // The longest line lay in the edited range and may have shrunk; ContentWidth will search
      // again.
      FLongestRow = -1;
      return;
    }
    if (FLongestRow < 0) return;
    size_t longest = LineEnd(FLongestRow) - LineStart(FLongestRow);
    for (int line = firstLine; line <= newLastLine; ++line) {
      const size_t length = LineEnd(line) - LineStart(line);
      // Ties go to the earlier line, as ContentWidth's own search keeps the first longest.
      if (length > longest || (length == longest && line < FLongestRow)) FLongestRow = line, longest = length;
    }
    return;
  }
  // With word wrap only the edited lines are wrapped again; FLongestRow is dropped because row
  // indexes change.
  FLongestRow = -1;
  std::vector<size_t> rows;
  const int width = std::max(1, TextRect().Width());
  std::vector<size_t> starts;
  for (int line = firstLine; line <= newLastLine; ++line) {
    WrapRows(Line(line), width, starts);
    for (size_t rs : starts) rows.push_back(LineStart(line) + rs);
  }
  // Rows after the edit are shifted before the erase, while rowB still indexes the old list.
  for (size_t i = rowB; i < FRows.size(); ++i) FRows[i] = static_cast<size_t>(static_cast<ptrdiff_t>(FRows[i]) + delta);
  FRows.erase(FRows.begin() + static_cast<ptrdiff_t>(rowA), FRows.begin() + static_cast<ptrdiff_t>(rowB));
  FRows.insert(FRows.begin() + static_cast<ptrdiff_t>(rowA), rows.begin(), rows.end());
}

// --- Geometry of rows

TCustomEdit::TRowGeometry& TCustomEdit::Geometry(int row) {
  // Rows are cached by start offset; the whole cache is cleared at 512 rows, so a reference from
  // an earlier call may be invalid after this one.
  const size_t start = RowStart(row);
  auto it = FGeometry.find(start);
  if (it != FGeometry.end()) return it->second;
  if (FGeometry.size() >= kGeometryCacheRows) FGeometry.clear();
  TRowGeometry& g = FGeometry[start];
  const size_t length = RowEnd(row) - start;
  // Until a piece is measured its width is bytes times the average character width, so a long row
  // gets a width without shaping all of it.
  const int average = std::max(1, text::Metrics(Font()).AveCharWidth);
  size_t begin = 0;
  // Example: a 10000-byte ASCII row gives pieces 0 to 4096, 4096 to 8192 and 8192 to 10000; the
  // do-while gives an empty row one empty piece, so Segments is never empty.
  do {
    size_t end = std::min(length, begin + kSegmentBytes);
    if (end < length) {
      // A piece ends where a grapheme can end: on a character start that continues nothing.
      while (end < length && IsContinuationByte(FText[start + end])) ++end;
      while (end < length) {
        const uint32_t c = CodePointAt(FText, start + end);
        size_t prevAt = PreviousUtf8Start(FText, start + end);
        const uint32_t prev = CodePointAt(FText, prevAt);
        // A character after a zero-width joiner also stays with the piece before it.
        if (!ContinuesGrapheme(c) && prev != 0x200D) break;
        end += Utf8CharLength(FText, start + end);
      }
    }
    TSegment s;
    s.Begin = begin;
    s.End = end;
    // A masked row gets its real estimate below.
    s.Width = static_cast<int>(end - begin) * (FPasswordChar ? 0 : average);
    g.Segments.push_back(std::move(s));
    begin = end;
  } while (begin < length);
  if (FPasswordChar) {
    // Masks are as wide as the mask character: estimate one per byte until measured.
    std::string mask;
    AppendUtf8(mask, FPasswordChar);
    const int maskWidth = text::Width(Font(), {mask, {}, {}});
    for (TSegment& s : g.Segments) s.Width = static_cast<int>(s.End - s.Begin) * maskWidth;
  }
  return g;
}

// Shapes one piece on first use and replaces its estimate with the shaped width; since that moves
// every later piece, SegmentX is marked stale.
TCustomEdit::TSegment& TCustomEdit::MeasuredSegment(int row, size_t segment) {
  TRowGeometry& g = Geometry(row);
  TSegment& s = g.Segments[segment];
  if (s.Measured) return s;
  const size_t start = RowStart(row);
  const std::string_view piece = std::string_view(FText).substr(start + s.Begin, s.End - s.Begin);
  text::MeasureLine(Font(), piece, 0, s.Geometry);
  if (FPasswordChar) {
    std::string mask;
    AppendUtf8(mask, FPasswordChar);
    const int maskWidth = text::Width(Font(), {mask, {}, {}});
    // Masked text shows one mask per stop, so stop k sits at k mask widths whatever the real
    // glyphs are.
    for (size_t k = 0; k < s.Geometry.X.size(); ++k) s.Geometry.X[k] = static_cast<int>(k) * maskWidth;
    s.Geometry.Width = static_cast<int>(s.Geometry.Stops.size() - 1) * maskWidth;
  }
  s.Width = s.Geometry.Width;
  s.Measured = true;
  g.XValid = false;
  return s;
}

void TCustomEdit::UpdateSegmentX(TRowGeometry& g) {
  if (g.XValid) return;
  g.SegmentX.resize(g.Segments.size());
  int x = 0;
  for (size_t i = 0; i < g.Segments.size(); ++i) {
    // SegmentX[i] sums the widths before piece i: widths 100, 80 and 50 give 0, 100 and 180.
    g.SegmentX[i] = x;
    x += g.Segments[i].Width;
  }
  g.XValid = true;
}

int TCustomEdit::RowWidth(int row) {
  TRowGeometry& g = Geometry(row);
  // A one-piece row is measured exactly; longer rows count estimates for pieces not yet shaped.
  if (g.Segments.size() == 1) MeasuredSegment(row, 0);
  UpdateSegmentX(g);
  const int w = g.SegmentX.back() + g.Segments.back().Width;
  FMaxMeasuredWidth = std::max(FMaxMeasuredWidth, w);
  return w;
}

// Finds the piece holding pos (a position on a piece's end belongs to the next piece), shapes only
// that piece, and adds the x of the last stop at or before pos to the piece's left edge.
int TCustomEdit::XOf(int row, size_t pos) {
  TRowGeometry& g = Geometry(row);
  const size_t rel = pos - RowStart(row);
  size_t k = 0;
  while (k + 1 < g.Segments.size() && g.Segments[k].End <= rel) ++k;
  if (g.Segments.size() > 64) {  // long rows: find the piece by search
    auto it = std::upper_bound(g.Segments.begin(), g.Segments.end(), rel,
                               [](size_t r, const TSegment& s) { return r < s.End; });
    k = std::min(static_cast<size_t>(it - g.Segments.begin()), g.Segments.size() - 1);
  }
  TSegment& s = MeasuredSegment(row, k);
  UpdateSegmentX(g);
  const auto& stops = s.Geometry.Stops;
  const int inside = static_cast<int>(rel - s.Begin);
  auto it = std::upper_bound(stops.begin(), stops.end(), inside);
  const size_t idx = it == stops.begin() ? 0 : static_cast<size_t>(it - stops.begin()) - 1;
  return g.SegmentX[k] + s.Geometry.X[idx];
}

// Picks the piece whose left edge is the last at or before x, then the stop nearest x within it; x
// before the row gives its first stop.
size_t TCustomEdit::PosAtX(int row, int x) {
  TRowGeometry& g = Geometry(row);
  UpdateSegmentX(g);
  auto it = std::upper_bound(g.SegmentX.begin(), g.SegmentX.end(), x);
  size_t k = it == g.SegmentX.begin() ? 0 : static_cast<size_t>(it - g.SegmentX.begin()) - 1;
  TSegment& s = MeasuredSegment(row, k);
  // Shaping the piece may have changed SegmentX, so it is recomputed before the local x is taken.
  UpdateSegmentX(g);
  const int local = x - g.SegmentX[k];
  size_t best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < s.Geometry.Stops.size(); ++i) {
    const int d = std::abs(s.Geometry.X[i] - local);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  size_t pos = RowStart(row) + s.Begin + static_cast<size_t>(s.Geometry.Stops[best]);
  // The end of a wrapped row is where the next one starts: stay on this row.
  const size_t end = RowEnd(row);
  // NextStop(end, false) steps back to the last stop before the next row's start.
  if (pos >= end && static_cast<size_t>(row) + 1 < Rows().size() && Rows()[static_cast<size_t>(row) + 1] == end && pos > RowStart(row))
    pos = NextStop(end, false);
  return pos;
}

// Steps to the next or previous caret stop, taken from the shaped geometry; a '\n' is a stop of
// its own, and stepping back from a row start moves into the row before it.
size_t TCustomEdit::NextStop(size_t pos, bool forward) {
  pos = std::min(pos, FText.size());
  if (forward) {
    if (pos >= FText.size()) return FText.size();
    if (FText[pos] == '\n') return pos + 1;
    const int row = RowOf(pos);
    TRowGeometry& g = Geometry(row);
    const size_t rel = pos - RowStart(row);
    for (size_t k = 0; k < g.Segments.size(); ++k) {
      if (g.Segments[k].End <= rel) continue;
      TSegment& s = MeasuredSegment(row, k);
      for (int stop : s.Geometry.Stops)
        if (s.Begin + static_cast<size_t>(stop) > rel) return RowStart(row) + s.Begin + static_cast<size_t>(stop);
    }
    return RowEnd(row);
  }
  if (pos == 0) return 0;
  if (FText[pos - 1] == '\n') return pos - 1;
  int row = RowOf(pos);
  if (RowStart(row) == pos && row > 0) --row;  // the end of the wrapped row before
  TRowGeometry& g = Geometry(row);
  const size_t rel = pos - RowStart(row);
  for (size_t k = g.Segments.size(); k-- > 0;) {
    if (g.Segments[k].Begin >= rel) continue;
    TSegment& s = MeasuredSegment(row, k);
    for (size_t i = s.Geometry.Stops.size(); i-- > 0;)
      if (s.Begin + static_cast<size_t>(s.Geometry.Stops[i]) < rel)
        return RowStart(row) + s.Begin + static_cast<size_t>(s.Geometry.Stops[i]);
  }
  return RowStart(row);
}

// Moves a position back onto the stop at or before it, so offsets from messages, case conversion
// or word search never split a character or grapheme; text ends, line breaks and row starts are
// stops already.
size_t TCustomEdit::Snap(size_t pos) {
  pos = std::min(pos, FText.size());
  if (pos == 0 || pos == FText.size() || FText[pos] == '\n' || FText[pos - 1] == '\n') return pos;
  const int row = RowOf(pos);
  if (RowStart(row) == pos) return pos;
  TRowGeometry& g = Geometry(row);
  const size_t rel = pos - RowStart(row);
  for (size_t k = 0; k < g.Segments.size(); ++k) {
    // A position on a piece's end snaps within that piece, onto its last stop at or before it.
    if (g.Segments[k].End < rel) continue;
    TSegment& s = MeasuredSegment(row, k);
    const auto& stops = s.Geometry.Stops;
    auto it = std::upper_bound(stops.begin(), stops.end(), static_cast<int>(rel - s.Begin));
    const int stop = it == stops.begin() ? 0 : *(it - 1);
    return RowStart(row) + s.Begin + static_cast<size_t>(stop);
  }
  return pos;
}

// Forward skips the run of the class at pos, then spaces; backward skips spaces, then one run.
// Example: in "foo, bar" forward from 0 stops at 3 on the comma, and from 3 passes the comma and
// space to 5.
size_t TCustomEdit::WordMove(size_t pos, bool forward) {
  const size_t n = FText.size();
  if (forward) {
    if (pos >= n) return n;
    const int cls = CharClass(CodePointAt(FText, pos));
    if (cls == 3) return pos + 1;
    size_t p = pos;
    if (cls != 0)
      while (p < n && CharClass(CodePointAt(FText, p)) == cls) p += Utf8CharLength(FText, p);
    while (p < n && CharClass(CodePointAt(FText, p)) == 0) p += Utf8CharLength(FText, p);
    return Snap(p);
  }
  if (pos == 0) return 0;
  size_t p = pos;
  auto prevClass = [&](size_t at) { return CharClass(CodePointAt(FText, PreviousUtf8Start(FText, at))); };
  if (prevClass(p) == 3) return p - 1;
  while (p > 0 && prevClass(p) == 0) p = PreviousUtf8Start(FText, p);
  if (p > 0) {
    const int cls = prevClass(p);
    if (cls != 3)
      while (p > 0 && prevClass(p) == cls) p = PreviousUtf8Start(FText, p);
  }
  return Snap(p);
}

// Takes the run of one class around pos, using the character before it at a line break or the
// text's end. Example: in "ab cd" at 1 it gives 0 to 3, the word with its trailing space.
void TCustomEdit::WordAt(size_t pos, size_t& begin, size_t& end) {
  const size_t n = FText.size();
  begin = end = std::min(pos, n);
  if (n == 0) return;
  size_t probe = pos < n ? pos : PreviousUtf8Start(FText, n);
  int cls = CharClass(CodePointAt(FText, probe));
  if (cls == 3) {
    if (probe == 0) return;
    probe = PreviousUtf8Start(FText, probe);
    cls = CharClass(CodePointAt(FText, probe));
    if (cls == 3) return;
  }
  begin = probe;
  while (begin > 0) {
    const size_t prev = PreviousUtf8Start(FText, begin);
    if (CharClass(CodePointAt(FText, prev)) != cls) break;
    begin = prev;
  }
  end = probe;
  while (end < n && CharClass(CodePointAt(FText, end)) == cls) end += Utf8CharLength(FText, end);
  // A word takes the spaces after it, as double clicks select.
  if (cls == 1)
    while (end < n && CharClass(CodePointAt(FText, end)) == 0) end += Utf8CharLength(FText, end);
  begin = Snap(begin);
  end = Snap(end);
}

int TCustomEdit::RowLeft(int row) {
  const TRect r = TextRect();
  int offset = 0;
  if (FAlignment != TAlignment::taLeftJustify) {
    const int room = r.Width() - RowWidth(row);
    // Example: a 200-pixel text rectangle and a 60-pixel row give offset 70 centred and 139
    // right-aligned.
    if (room > 0) offset = FAlignment == TAlignment::taCenter ? room / 2 : room - 1;
  }
  return r.Left - FScrollX + offset;
}

TPoint TCustomEdit::CaretPoint() {
  const int row = RowOf(FCaret);
  return {RowLeft(row) + XOf(row, FCaret), TextRect().Top + (row - FTopRow) * RowHeight()};
}

size_t TCustomEdit::PosFromPoint(TPoint p) {
  const TRect r = TextRect();
  // Division truncates toward zero, so points above the rectangle round the other way: one pixel
  // above is row FTopRow - 1.
  int row = FTopRow + (p.Y >= r.Top ? (p.Y - r.Top) / RowHeight() : -1 - (r.Top - p.Y - 1) / RowHeight());
  row = std::clamp(row, 0, RowCount() - 1);
  return PosAtX(row, p.X - RowLeft(row));
}

int TCustomEdit::ContentWidth() {
  // The widest row seen so far, and the longest row (by bytes), which is measured.
  if (FLongestRow < 0 || FLongestRow >= RowCount()) {
    size_t longestLength = 0;
    FLongestRow = 0;
    for (int row = 0; row < RowCount(); ++row) {
      const size_t length = RowEnd(row) - RowStart(row);
      if (length > longestLength) longestLength = length, FLongestRow = row;
    }
  }
  // Estimates of unshaped pieces count, so the width may grow as more of a long row gets shaped.
  return std::max(FMaxMeasuredWidth, RowWidth(FLongestRow)) + 2;
}

// --- Scrolling

void TCustomEdit::SetTopRow(int row, bool notify) {
  // Only user scrolling (scroll bar, wheel) passes notify; following the caret scrolls silently.
  row = std::clamp(row, 0, MaxTopRow());
  if (row == FTopRow) return;
  FTopRow = row;
  UpdateScrollInfo();
  UpdateCaret();
  Invalidate();
  if (notify) NotifyParent(EN_VSCROLL);
}

void TCustomEdit::SetScrollX(int x, bool notify) {
  // Only the lower bound is kept here; callers clamp the upper one.
  x = std::max(0, x);
  if (x == FScrollX) return;
  FScrollX = x;
  UpdateScrollInfo();
  UpdateCaret();
  Invalidate();
  if (notify) NotifyParent(EN_HSCROLL);
}

void TCustomEdit::ScrollCaret() {
  const int row = RowOf(FCaret);
  if (FMultiLine) {
    if (row < FTopRow)
      SetTopRow(row, false);
    else if (row >= FTopRow + RowsPerPage())
      SetTopRow(row - RowsPerPage() + 1, false);
  }
  // With word wrap the view never scrolls sideways.
  if (FMultiLine && FWordWrap) return;
  const TRect r = TextRect();
  const int x = RowLeft(row) + XOf(row, FCaret);
  const int width = r.Width();
  // Overshoots by a quarter of the width. Example: width 200 and a caret 10 pixels past the right
  // edge move the scroll by 10 + 1 + 50 = 61.
  if (x < r.Left)
    SetScrollX(FScrollX - (r.Left - x) - width / 4, false);
  else if (x >= r.Right)
    SetScrollX(FScrollX + (x - r.Right) + 1 + width / 4, false);
  else if (FScrollX > 0 && !FMultiLine) {
    // Text deleted at the end: scroll back so the row fills the rectangle.
    const int spare = r.Right - (RowLeft(row) + RowWidth(row)) - 1;
    if (spare > 0) SetScrollX(FScrollX - spare, false);
  }
}

void TCustomEdit::UpdateScrollInfo() {
  if (!HandleAllocated() || !FMultiLine) return;
  // Setting the bars can change the client area; if rows per page changed, the values are set once
  // more for the new size, at most twice.
  for (int pass = 0; pass < 2; ++pass) {
    const int rows = RowsPerPage();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, RowCount() - 1);
    si.nPage = static_cast<UINT>(rows);
    si.nPos = FTopRow;
    SetScrollInfo(FHandle, SB_VERT, si, true);
    SCROLLINFO sh;
    sh.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    sh.nMin = 0;
    // Word wrap has nothing to scroll sideways, so the range is a single point.
    sh.nMax = FWordWrap ? 0 : ContentWidth() - 1;
    sh.nPage = static_cast<UINT>(std::max(1, TextRect().Width()));
    sh.nPos = FScrollX;
    SetScrollInfo(FHandle, SB_HORZ, sh, true);
    if (!HandleAllocated() || RowsPerPage() == rows) break;
  }
}

// Vertical codes move the top row, which SetTopRow clamps; horizontal codes move by the average
// character width or a page, clamped to content width minus a page.
void TCustomEdit::ScrollMessage(int bar, int code, WPARAM wParam) {
  if (bar == SB_VERT) {
    int top = FTopRow;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= RowsPerPage(); break;
      case SB_PAGEDOWN: top += RowsPerPage(); break;
      case SB_THUMBPOSITION:
      // The thumb position is read whole, 32 bits, from above the code.
      case SB_THUMBTRACK: top = ScrollPosFromWParam(wParam); break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = MaxTopRow(); break;
      default: return;
    }
    SetTopRow(top, true);
    return;
  }
  const int step = std::max(1, text::Metrics(Font()).AveCharWidth);
  int x = FScrollX;
  const int page = std::max(1, TextRect().Width());
  switch (code) {
    case SB_LINELEFT: x -= step; break;
    case SB_LINERIGHT: x += step; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = ScrollPosFromWParam(wParam); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = ContentWidth() - page; break;
    default: return;
  }
  SetScrollX(std::min(x, std::max(0, ContentWidth() - page)), true);
}

void TCustomEdit::UpdateCaret() {
  // A caret exists only between gaining and losing the focus.
  if (!FCaretCreated || !HandleAllocated()) return;
  const TPoint p = CaretPoint();
  SetCaretPos(p.X, p.Y);
}

// --- Editing

std::string TCustomEdit::Clean(std::string_view text) const {
  // Invalid UTF-8 is repaired before the scan, so the bytes below are whole characters.
  std::string valid = ValidUtf8(text);
  // Bytes that may need a change: C0 controls (line breaks and tabs included), DEL, and 0xC2,
  // the lead byte of the C1 controls. Texts usually have none to change: then no copy is made.
  const size_t n = valid.size();
  const char* p = valid.data();
  std::string out;
  bool copying = false;
  size_t run = 0;  // start of the bytes kept since the last change
  auto change = [&](size_t at, size_t skip, const char* insert) {
    if (!copying) {
      out.reserve(n);
      copying = true;
    }
    out.append(p + run, at - run);
    if (insert) out.append(insert);
    run = at + skip;
  };
  size_t i = 0;
  while (i < n) {
    // Each lane of the compare is 0xFF where a byte may need a change; the two 64-bit halves are
    // tested together.
    if (i + 16 <= n) {  // sixteen bytes at a time
      using V = uint8_t __attribute__((vector_size(16)));
      V v;
      std::memcpy(&v, p + i, 16);
      const auto hit = (v < 0x20) | (v == 0x7F) | (v == 0xC2);
      uint64_t halves[2];
      std::memcpy(halves, &hit, 16);
      // On a little-endian machine the trailing zero bits divided by 8 give the index of the first
      // matching byte.
      if ((halves[0] | halves[1]) == 0) {
        i += 16;
        continue;
      }
      // Straight to the first byte that may need a change.
      i += halves[0] ? static_cast<size_t>(__builtin_ctzll(halves[0]) / 8)
                     : 8 + static_cast<size_t>(__builtin_ctzll(halves[1]) / 8);
    }
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c != 0x7F && c != 0xC2) {
      ++i;
    } else if (c == 0xC2) {
      // 0xC2 followed by a byte below 0xA0 is U+0080 to U+009F and is dropped; other 0xC2
      // characters stay, and both bytes are passed either way.
      if (i + 1 < n && static_cast<unsigned char>(p[i + 1]) < 0xA0)
        change(i, 2, nullptr);  // a C1 control
      i += 2;
    } else if (FMultiLine && (c == '\n' || c == '\t')) {
      ++i;
    } else if (FMultiLine && c == '\r') {
      // A '\r' before '\n' is dropped and a lone '\r' becomes '\n'. Example: "a\rb\r\nc" gives
      // "a\nb\nc".
      change(i, 1, i + 1 < n && p[i + 1] == '\n' ? nullptr : "\n");
      ++i;
    } else {
      // Other controls, line breaks and tabs of a single-line edit included, are dropped.
      change(i, 1, nullptr);
      ++i;
    }
  }
  if (copying) {
    out.append(p + run, n - std::min(run, n));
  } else {
    out = std::move(valid);
  }
  // Case conversion runs last, on the cleaned text.
  if (FCharCase != TEditCharCase::ecNormal) out = text::ChangeCase(out, FCharCase == TEditCharCase::ecUpperCase);
  return out;
}

// Returns true when the text changed and the edit survived an EN_MAXTEXT handler; the caller then
// runs TextChanged.
bool TCustomEdit::ReplaceSelection(std::string_view text, bool typing, bool canUndo) {
  const size_t s = std::min(FAnchor, FCaret), e = std::max(FAnchor, FCaret);
  bool truncated = false;
  if (FMaxLength > 0) {
    const size_t kept = FText.size() - (e - s);
    // Example: limit 10, 8 bytes of text with 2 selected: 6 stay, room is 4, so a 7-byte insertion
    // is cut to 4 bytes, or fewer when byte 4 falls inside a character or before a combining mark.
    const size_t room = kept >= static_cast<size_t>(FMaxLength) ? 0 : static_cast<size_t>(FMaxLength) - kept;
    if (text.size() > room) {
      // Cut at a character start that does not continue a grapheme.
      size_t cut = room;
      while (cut > 0 && IsContinuationByte(text[cut])) --cut;
      while (cut > 0) {
        size_t at = cut;
        if (!ContinuesGrapheme(DecodeUtf8(text, at))) break;
        cut = PreviousUtf8Start(text, cut);
      }
      text = text.substr(0, cut);
      truncated = true;
    }
  }
  if (text.empty() && s == e) {
    if (truncated) NotifyParent(EN_MAXTEXT);
    return false;
  }
  std::string removed = FText.substr(s, e - s);
  if (canUndo) {
    // Consecutive typed characters join one undo step while each lands right after the last
    // insertion and removes nothing; anything else starts a step that keeps the removed text and
    // the old selection.
    if (typing && FUndo.Valid && FUndo.Typing && removed.empty() &&
        FUndo.Pos + FUndo.InsertedLength == s) {
      FUndo.InsertedLength += text.size();
    } else {
      FUndo.Valid = true;
      FUndo.Pos = s;
      FUndo.Removed = std::move(removed);
      FUndo.InsertedLength = text.size();
      FUndo.Typing = typing;
      FUndo.SelAnchor = FAnchor;
      FUndo.SelCaret = FCaret;
    }
  }
  ApplyEdit(s, e - s, text);
  // The caret lands after the insertion with nothing selected.
  FAnchor = FCaret = s + text.size();
  FModified = true;
  FPreferredX = -1;
  // EN_MAXTEXT goes out after the shortened text is in; false tells the caller the edit is gone
  // and must not be touched.
  if (truncated && !NotifyParent(EN_MAXTEXT)) return false;
  return true;
}

// Returns whether the edit still exists after the parent handled the notification, and true
// without a window.
bool TCustomEdit::NotifyParent(int code) {
  if (!HandleAllocated()) return true;
  const HWND self = FHandle;
  const HWND parent = GetParent(self);
  auto alive = FLife.LocalWatch();
  // Without a parent no reflected EN_CHANGE comes back to WndProc, so Change runs here.
  if (!parent) {
    if (code == EN_CHANGE) Change();
    return alive.Alive();
  }
  const auto id = static_cast<int>(GetWindowLongPtr(self, GWLP_ID));
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), HandleToLParam(self));
  return alive.Alive();
}

// EN_UPDATE goes out before the view is brought in step and EN_CHANGE after; with notify false
// only the view is updated. Each step after a notification runs only when the edit survived it.
bool TCustomEdit::TextChanged(bool notify) {
  auto alive = FLife.LocalWatch();
  if (notify && !NotifyParent(EN_UPDATE)) return false;
  FTopRow = std::min(FTopRow, MaxTopRow());
  UpdateScrollInfo();
  ScrollCaret();
  UpdateCaret();
  Invalidate();
  if (!notify) return true;
  // Without a window there is no parent to notify, so OnChange fires directly.
  if (!HandleAllocated()) {
    Change();
    return alive.Alive();
  }
  return NotifyParent(EN_CHANGE);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetSelection(size_t anchor, size_t caret, bool scroll) {
  anchor = Snap(anchor);
  caret = Snap(caret);
  // Both ends are already snapped onto stops before they are compared.
  if (anchor == FAnchor && caret == FCaret) {
    if (scroll) ScrollCaret();
    return;
  }
  FAnchor = anchor;
  FCaret = caret;
  // Any change of selection ends the typing undo step, so later typing starts a new one.
  FUndo.Typing = false;
  if (scroll) ScrollCaret();
  UpdateCaret();
  Invalidate();
}

// A non-empty selection goes into the X11 primary selection; a password edit never offers its
// text.
void TCustomEdit::OfferPrimary() {
  if (FPasswordChar || FAnchor == FCaret) return;
  SetPrimarySelectionText(SelText());
}

namespace {
// The text of a paste the edit asked for: wParam where it goes, lParam the text.
UINT PastedTextMessage() {
  // Registered once and kept for the life of the process.
  static const UINT msg = RegisterWindowMessage("VelvoraEditPastedText");
  return msg;
}
}  // namespace

// at 0 means replace the selection; any other value is a text position plus one. With a window the
// text comes later as the registered message carrying at in wParam; without one it is read at
// once.
void TCustomEdit::AskPaste(bool primary, size_t at) {
  if (HandleAllocated()) {
    RequestClipboardText(FHandle, PastedTextMessage(), at, primary);
  } else {
    InsertPasted(primary ? GetPrimarySelectionText() : GetClipboardText(), at);
  }
}

void TCustomEdit::InsertPasted(const std::string& pasted, size_t at) {
  // Nothing came (an empty clipboard, an owner that refused or did not answer): the
  // selection stays.
  if (FReadOnly || pasted.empty()) return;
  auto alive = FLife.LocalWatch();
  if (at == 0) {
    if (ReplaceSelection(Clean(PastedText(pasted)), false, true) && alive) TextChanged();
    return;
  }
  const std::string text = PastedText(pasted);
  // A single-line paste that starts with a line break leaves nothing.
  if (text.empty()) return;
  // Example: at 6 inserts at byte 5, or at the text's end when the text has grown shorter.
  const size_t pos = std::min(at - 1, FText.size());  // the text may have changed meanwhile
  SetSelection(pos, pos);
  // EM_REPLACESEL with TRUE cleans the text, makes the insertion undoable and runs TextChanged.
  Perform(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomEdit::MovePos(size_t pos, bool extend) {
  // Extending keeps the anchor and moves only the caret.
  SetSelection(extend ? FAnchor : pos, pos);
  if (extend) OfferPrimary();
}

bool TCustomEdit::SelectionShows() const { return Focused() || !FHideSelection; }

LRESULT TCustomEdit::EditMessage(TMessage& m, bool& handled) {
  handled = true;
  // The paste message's number is registered at run time and cannot be a case label, so it is
  // tested first.
  if (m.Msg == PastedTextMessage()) {
    if (m.LParam) InsertPasted(*reinterpret_cast<const std::string*>(m.LParam), m.WParam);
    return 0;
  }
  auto alive = FLife.LocalWatch();
  const size_t n = FText.size();
  switch (m.Msg) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(m.LParam);
      // A pointer equal to FHandOver's buffer is the long string SetText(std::string&&) handed
      // over, and it is moved instead of copied.
      SetTextFromMessage(text, FHandOver && text && text == FHandOver->c_str() ? FHandOver : nullptr);
      FAnchor = FCaret = 0;
      FTopRow = 0;
      FScrollX = 0;
      FUndo = TUndo{};
      FModified = false;
      // A multi-line edit takes a program's text without EN_UPDATE / EN_CHANGE.
      TextChanged(!FMultiLine);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!m.LParam || m.WParam == 0) return 0;
      // Copies at most wParam - 1 bytes plus a NUL and answers the bytes copied.
      const size_t count = std::min<size_t>(n, m.WParam - 1);
      std::memcpy(reinterpret_cast<char*>(m.LParam), FText.data(), count);
      reinterpret_cast<char*>(m.LParam)[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(n);
    case EM_GETSEL: {
      const auto s = static_cast<uint32_t>(std::min(FAnchor, FCaret));
      const auto e = static_cast<uint32_t>(std::max(FAnchor, FCaret));
      if (m.WParam) *reinterpret_cast<uint32_t*>(m.WParam) = s;
      if (m.LParam) *reinterpret_cast<uint32_t*>(m.LParam) = e;
      // The answer caps each end at 0xFFFF; the pointers, when given, get the full 32-bit offsets.
      return MAKELPARAM(static_cast<int>(std::min<uint32_t>(s, 0xFFFF)), static_cast<int>(std::min<uint32_t>(e, 0xFFFF)));
    }
    case EM_SETSEL: {
      const auto start = static_cast<intptr_t>(m.WParam);
      const auto end = static_cast<intptr_t>(m.LParam);
      if (start == -1) {
        SetSelection(FCaret, FCaret, false);  // deselects, the caret stays
        return TRUE;
      }
      // A negative end means the text's end. Example: EM_SETSEL(0, -1) selects everything.
      auto clampPos = [n](intptr_t v) { return v < 0 ? n : std::min(static_cast<size_t>(v), n); };
      SetSelection(clampPos(start), clampPos(end), false);
      return TRUE;
    }
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(m.LParam);
      // A non-zero wParam makes the replacement undoable.
      if (ReplaceSelection(Clean(text ? std::string_view(text) : std::string_view()), false, m.WParam != 0) && alive)
        TextChanged();
      return 0;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_CLEAR: {
      // With nothing selected there is nothing to cut, copy or clear.
      if (FAnchor == FCaret) return 0;
      if (m.Msg != WM_CLEAR) {
        if (FPasswordChar) return 0;  // a password never leaves the edit
        SetClipboardText(SelText());
        if (m.Msg == WM_COPY) return 0;
      }
      if (FReadOnly) return 0;
      if (ReplaceSelection({}, false, true) && alive) TextChanged();
      return 0;
    }
    case WM_PASTE:
      // The text is inserted when it comes; the window goes on meanwhile.
      if (!FReadOnly) AskPaste(false, 0);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (FReadOnly || !FUndo.Valid) return FALSE;
      // Undo swaps the step for its inverse, so a second undo redoes. Example: typing "abc" at 5
      // keeps Pos 5, InsertedLength 3 and nothing removed; undo takes out bytes 5 to 8 and keeps
      // Removed "abc", InsertedLength 0.
      TUndo u = std::move(FUndo);
      // The end is clamped in case the text has grown shorter since the step was recorded.
      const size_t end = std::min(u.Pos + u.InsertedLength, n);
      std::string current = FText.substr(u.Pos, end - u.Pos);
      ApplyEdit(u.Pos, end - u.Pos, u.Removed);
      FUndo = TUndo{};
      FUndo.Valid = true;
      FUndo.Pos = u.Pos;
      FUndo.InsertedLength = u.Removed.size();
      FUndo.Removed = std::move(current);
      FUndo.SelAnchor = u.SelAnchor;
      FUndo.SelCaret = u.SelCaret;
      // The restored text comes back selected.
      FAnchor = u.Pos;
      FCaret = u.Pos + u.Removed.size();
      FModified = true;
      TextChanged();
      return TRUE;
    }
    case EM_CANUNDO: return FUndo.Valid && !FReadOnly;
    case EM_EMPTYUNDOBUFFER: FUndo = TUndo{}; return 0;
    case EM_GETMODIFY: return FModified;
    case EM_SETMODIFY: FModified = m.WParam != 0; return 0;
    // The cap keeps the limit in an int; 0 means no limit.
    case EM_LIMITTEXT: FMaxLength = static_cast<int>(std::min<WPARAM>(m.WParam, 0x7FFFFFFE)); return 0;
    case EM_GETLIMITTEXT: return FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
    case EM_SETREADONLY:
      FReadOnly = m.WParam != 0;
      if (HandleAllocated()) {
        const LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
        SetWindowLongPtr(FHandle, GWL_STYLE, FReadOnly ? (style | ES_READONLY) : (style & ~LONG_PTR(ES_READONLY)));
      }
      Invalidate();
      return TRUE;
    case EM_SETPASSWORDCHAR:
      // A multi-line edit keeps no password character.
      if (FMultiLine) return 0;
      FPasswordChar = static_cast<uint32_t>(m.WParam);
      if (HandleAllocated()) {
        const LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
        SetWindowLongPtr(FHandle, GWL_STYLE, FPasswordChar ? (style | ES_PASSWORD) : (style & ~LONG_PTR(ES_PASSWORD)));
      }
      // Masked widths differ from the text's, so the layout is measured again.
      LayoutChanged();
      return 0;
    case EM_GETPASSWORDCHAR: return FPasswordChar;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (m.LParam)
        FFormatRect = *reinterpret_cast<const TRect*>(m.LParam);
      else
        FFormatRect.reset();
      LayoutChanged();
      // EM_SETRECTNP leaves the window unpainted, dropping what LayoutChanged invalidated.
      if (m.Msg == EM_SETRECTNP) ValidateRect(FHandle, nullptr);
      return 0;
    case EM_GETRECT:
      if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = TextRect();
      return 0;
    case EM_SETMARGINS: {
      const int average = text::Metrics(Font()).AveCharWidth;
      // EC_USEFONTINFO sets both margins to half the average character width, at least 1;
      // otherwise the flags pick which margin takes LOWORD (left) or HIWORD (right) of lParam.
      const bool fontInfo = m.WParam == EC_USEFONTINFO;
      if (fontInfo || (m.WParam & EC_LEFTMARGIN))
        FLeftMargin = fontInfo ? std::max(1, average / 2) : LOWORD(static_cast<uintptr_t>(m.LParam));
      if (fontInfo || (m.WParam & EC_RIGHTMARGIN))
        FRightMargin = fontInfo ? std::max(1, average / 2) : HIWORD(static_cast<uintptr_t>(m.LParam));
      LayoutChanged();
      return 0;
    }
    case EM_GETMARGINS: return MAKELPARAM(FLeftMargin, FRightMargin);
    case EM_GETLINECOUNT: return RowCount();
    case EM_GETFIRSTVISIBLELINE:
      if (FMultiLine) return FTopRow;
      // A single-line edit answers its first visible character: the position at the horizontal
      // scroll offset.
      return static_cast<LRESULT>(PosAtX(0, FScrollX));
    case EM_LINEINDEX: {
      const auto row = static_cast<intptr_t>(m.WParam);
      // -1 asks for the start of the caret's row.
      if (row == -1) return static_cast<LRESULT>(RowStart(RowOf(FCaret)));
      if (row < 0 || row >= RowCount()) return -1;
      return static_cast<LRESULT>(RowStart(static_cast<int>(row)));
    }
    case EM_LINELENGTH: {
      const auto pos = static_cast<intptr_t>(m.WParam);
      // Counts the bytes of the row holding pos, without its line break; a negative pos means the
      // caret's row.
      const int row = RowOf(pos < 0 ? FCaret : std::min(static_cast<size_t>(pos), n));
      return static_cast<LRESULT>(RowEnd(row) - RowStart(row));
    }
    case EM_LINEFROMCHAR: {
      const auto pos = static_cast<intptr_t>(m.WParam);
      // A negative position means the start of the selection.
      return RowOf(pos < 0 ? std::min(FAnchor, FCaret) : std::min(static_cast<size_t>(pos), n));
    }
    case EM_GETLINE: {
      const auto row = static_cast<intptr_t>(m.WParam);
      if (!m.LParam) return 0;
      // lParam is a std::string to fill, not a caller buffer.
      auto* out = reinterpret_cast<std::string*>(m.LParam);
      if (!FMultiLine) {  // the one line, whatever index was asked for
        *out = FText;
        return static_cast<LRESULT>(out->size());
      }
      if (row < 0 || row >= RowCount()) return 0;
      *out = FText.substr(RowStart(static_cast<int>(row)), RowEnd(static_cast<int>(row)) - RowStart(static_cast<int>(row)));
      return static_cast<LRESULT>(out->size());
    }
    case EM_LINESCROLL: {
      if (!FMultiLine) return FALSE;
      const auto columns = static_cast<intptr_t>(m.WParam);
      const auto rows = static_cast<intptr_t>(m.LParam);
      if (rows) SetTopRow(FTopRow + static_cast<int>(rows), false);
      // Columns are counted in average character widths.
      if (columns && !FWordWrap)
        SetScrollX(FScrollX + static_cast<int>(columns) * std::max(1, text::Metrics(Font()).AveCharWidth), false);
      return TRUE;
    }
    case EM_SCROLL: {
      if (!FMultiLine) return FALSE;
      const int before = FTopRow;
      ScrollMessage(SB_VERT, static_cast<int>(m.WParam), 0);
      if (FTopRow == before) return 0;  // nothing to scroll
      // The low word holds the rows scrolled and the high word TRUE.
      return MAKELPARAM(FTopRow - before, TRUE);
    }
    case EM_SCROLLCARET: ScrollCaret(); UpdateCaret(); return TRUE;
    case EM_POSFROMCHAR: {
      // wParam equal to the length is allowed: the point after the last character.
      if (static_cast<size_t>(m.WParam) > n) return -1;  // past the end of the text
      const size_t pos = static_cast<size_t>(m.WParam);
      const int row = RowOf(pos);
      return PointToLParam({RowLeft(row) + XOf(row, pos), TextRect().Top + (row - FTopRow) * RowHeight()});
    }
    case EM_CHARFROMPOS: {
      const size_t pos = PosFromPoint(PointFromLParam(m.LParam));
      // The low word holds the position and the high word its row, each cut to 16 bits.
      return static_cast<LRESULT>((pos & 0xFFFF) | (static_cast<size_t>(RowOf(pos) & 0xFFFF) << 16));
    }
    case WM_SETFONT:
      LayoutChanged();
      if (FCaretCreated && HandleAllocated()) {
        DestroyCaret();
        // The caret takes the new font's row height.
        CreateCaret(FHandle, nullptr, 1, RowHeight());
        UpdateCaret();
        ShowCaret(FHandle);
      }
      return 0;
    // Answers a pointer to the Font object, not a font handle.
    case WM_GETFONT: return reinterpret_cast<LRESULT>(&Font());
    default: handled = false; return 0;
  }
}

void TCustomEdit::TypeCharacter(uint32_t ch) {
  // Enter becomes '\n' only in a multi-line edit that wants returns, and a tab is typed only when
  // tabs are wanted; other C0 and C1 controls are dropped.
  if (ch == '\r') {
    if (!FMultiLine || !FWantReturns) return;
    ch = '\n';
  } else if (ch == '\t') {
    if (!FMultiLine || !FWantTabs) return;
  } else if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
    return;
  }
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  // The live window style wins, so ES_NUMBER set from elsewhere applies too.
  const bool numbersOnly = HandleAllocated() ? (GetWindowLongPtr(FHandle, GWL_STYLE) & ES_NUMBER) != 0 : FNumbersOnly;
  if (numbersOnly && (ch < '0' || ch > '9')) {
    MessageBeep(MB_OK);  // a beep, no balloon
    return;
  }
  std::string text;
  AppendUtf8(text, ch);
  // typing true lets consecutive characters join one undo step.
  if (ReplaceSelection(Clean(text), true, true)) TextChanged();
}

void TCustomEdit::KeyCommand(uint16_t key, TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0, extend = (shift & ssShift) != 0;
  const size_t s = std::min(FAnchor, FCaret), e = std::max(FAnchor, FCaret);
  const bool hasSelection = s != e;
  // Up, Down, Page Up and Page Down keep the x where the first of them started in FPreferredX, so
  // passing a short row returns to the old column; other moves and every edit reset it to -1.
  auto vertical = [&](int rows) {
    const int row = RowOf(FCaret);
    if (FPreferredX < 0) FPreferredX = XOf(row, FCaret) + RowLeft(row);
    const int target = std::clamp(row + rows, 0, RowCount() - 1);
    const int keepX = FPreferredX;
    // At the first or last row the caret goes to the row's start or end.
    if (target == row) {
      MovePos(rows < 0 ? RowStart(row) : RowEnd(row), extend);
    } else {
      const int delta = target - row;
      // A page move scrolls the view by the same count when the target row is out of view, keeping
      // the caret where it was on screen.
      if (std::abs(delta) > 1 && (target < FTopRow || target >= FTopRow + RowsPerPage())) SetTopRow(FTopRow + delta, false);
      MovePos(PosAtX(target, keepX - RowLeft(target)), extend);
    }
    FPreferredX = keepX;
  };
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const bool forward = key == VK_RIGHT;
      FPreferredX = -1;
      // Without Shift or Ctrl, Left and Right drop a selection onto its start or end instead of
      // moving.
      if (!extend && hasSelection && !ctrl) {
        MovePos(forward ? e : s, false);
        return;
      }
      MovePos(ctrl ? WordMove(FCaret, forward) : NextStop(FCaret, forward), extend);
      return;
    }
    case VK_HOME:
    case VK_END: {
      FPreferredX = -1;
      const bool end = key == VK_END;
      if (ctrl) {
        MovePos(end ? FText.size() : 0, extend);
        return;
      }
      const int row = RowOf(FCaret);
      // On a wrapped row the far-right position stays on this row, as PosAtX keeps it before the
      // next row's start.
      MovePos(end ? (PosAtX(row, INT32_MAX / 2) == RowEnd(row) ? RowEnd(row) : PosAtX(row, INT32_MAX / 2))
                  : RowStart(row),
              extend);
      return;
    }
    case VK_UP:
    case VK_DOWN:
      if (!FMultiLine) {  // single-line edits move as left and right do
        KeyCommand(key == VK_UP ? VK_LEFT : VK_RIGHT, shift);
        return;
      }
      vertical(key == VK_UP ? -1 : 1);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (!FMultiLine) return;
      vertical((key == VK_PRIOR ? -1 : 1) * RowsPerPage());
      return;
    case VK_DELETE:
      // Shift+Delete cuts.
      if (extend && !ctrl) {
        Perform(WM_CUT, 0, 0);
        return;
      }
      if (FReadOnly) return;
      if (!hasSelection) {
        const size_t to = ctrl ? WordMove(FCaret, true) : NextStop(FCaret, true);
        if (to == FCaret) return;
        // With nothing selected the anchor goes to the next stop or word end, so WM_CLEAR deletes
        // that span and its undo step.
        FAnchor = to;
      }
      Perform(WM_CLEAR, 0, 0);
      return;
    case VK_BACK:
      // Alt+Backspace undoes.
      if (shift & ssAlt) {
        Perform(WM_UNDO, 0, 0);
        return;
      }
      if (FReadOnly) return;
      if (!hasSelection) {
        const size_t from = ctrl ? WordMove(FCaret, false) : NextStop(FCaret, false);
        if (from == FCaret) return;
        FAnchor = from;
      }
      Perform(WM_CLEAR, 0, 0);
      return;
    case 0x2D:  // VK_INSERT
      // Ctrl+Insert copies and Shift+Insert pastes.
      if (ctrl && !extend) Perform(WM_COPY, 0, 0);
      else if (extend && !ctrl) Perform(WM_PASTE, 0, 0);
      return;
    default: break;
  }
  if (!ctrl || (shift & ssAlt)) return;
  // The control character the key also types (WM_CHAR 1, 3, 24, 22, 26) did its work here.
  if (key == 'A' || key == 'C' || key == 'X' || key == 'V' || key == 'Z') FKeyDidChar = key - 'A' + 1;
  // FKeyDidChar holds the code the key also types (Ctrl+A is 1, Ctrl+Z is 26), so DefaultHandler
  // drops the WM_CHAR that follows.
  switch (key) {
    case 'A': SelectAll(); OfferPrimary(); return;
    case 'C': Perform(WM_COPY, 0, 0); return;
    case 'X': Perform(WM_CUT, 0, 0); return;
    case 'V': Perform(WM_PASTE, 0, 0); return;
    case 'Z': Perform(WM_UNDO, 0, 0); return;
    default: return;
  }
}

void TCustomEdit::ControlCharacter(uint32_t ch) {
  // Control characters from a program or a keyboard that sends only them act as their keys.
  switch (ch) {
    case 0x01: SelectAll(); OfferPrimary(); return;
    case 0x03: Perform(WM_COPY, 0, 0); return;
    case 0x16: Perform(WM_PASTE, 0, 0); return;
    case 0x18: Perform(WM_CUT, 0, 0); return;
    case 0x1A: Perform(WM_UNDO, 0, 0); return;
    default: return;
  }
}

void TCustomEdit::WndProc(TMessage& m) {
  bool handled = false;
  const LRESULT r = EditMessage(m, handled);
  if (handled) {
    m.Result = r;
    return;
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      if (FMultiLine) {
        // Enter is claimed only by a multi-line edit that wants returns; elsewhere it is left to
        // the dialog.
        if (FWantReturns && m.WParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        if (FWantTabs) code |= DLGC_WANTTAB;
      }
      m.Result = code;
      return;
    }
    case CM_FONTCHANGED:
      if (HandleAllocated())
        SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(&Font()), TRUE);
      else
        LayoutChanged();
      break;
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    case CN_COMMAND:
      // The parent reflects EN_CHANGE back here, where OnChange fires.
      if (HIWORD(m.WParam) == EN_CHANGE) Change();
      return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
      SetBkColor(dc, ColorToRGB(FColor));
      m.Result = reinterpret_cast<LRESULT>(CreateSolidBrush(ColorToRGB(FColor)));
      return;
    }
    case WM_SETFOCUS: {
      TCustomControl::WndProc(m);
      if (!alive || !HandleAllocated()) return;
      CreateCaret(FHandle, nullptr, 1, RowHeight());
      FCaretCreated = true;
      // AutoSelect selects all only when the focus came from the keyboard, not from a click
      // (FFocusByMouse) nor from a new window (FRefocusing).
      if (FAutoSelect && !FMultiLine && !FFocusByMouse && !FRefocusing) SelectAll();
      FRefocusing = false;
      UpdateCaret();
      ShowCaret(FHandle);
      Invalidate();
      NotifyParent(EN_SETFOCUS);
      return;
    }
    case WM_KILLFOCUS:
      if (FCaretCreated) {
        FCaretCreated = false;
        DestroyCaret();
      }
      FSelecting = false;
      TCustomControl::WndProc(m);
      if (!alive) return;
      Invalidate();
      NotifyParent(EN_KILLFOCUS);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint p = PointFromLParam(m.LParam);
      FFocusByMouse = true;
      FocusOnPress(this);
      FFocusByMouse = false;
      if (!alive) return;
      const size_t pos = PosFromPoint(p);
      const DWORD now = GetMessageTime();
      // A plain press within the double-click time of the last double click and within 4 pixels of
      // it is a triple click, which selects the whole line.
      const bool triple = m.Msg == WM_LBUTTONDOWN && FLastDblClick &&
                          now - FLastDblClick <= GetDoubleClickTime() &&
                          std::abs(p.X - FLastDblClickPoint.X) <= 4 && std::abs(p.Y - FLastDblClickPoint.Y) <= 4;
      FSelecting = true;
      FPreferredX = -1;
      if (m.Msg == WM_LBUTTONDBLCLK) {
        // 0 means no double click pending, so a message time of 0 is stored as 1.
        FLastDblClick = now ? now : 1;
        FLastDblClickPoint = p;
        WordAt(pos, FUnitBegin, FUnitEnd);
        FSelectUnit = TSelectUnit::Word;
        SetSelection(FUnitBegin, FUnitEnd);
      } else if (triple) {
        FLastDblClick = 0;
        const int line = LineFromPos(pos);
        FUnitBegin = LineStart(line);
        FUnitEnd = LineEnd(line);
        FSelectUnit = TSelectUnit::Line;
        SetSelection(FUnitBegin, FUnitEnd);
      } else {
        FLastDblClick = 0;
        FSelectUnit = TSelectUnit::Char;
        // Shift+click extends from the anchor.
        SetSelection((KeysToShiftState(m.WParam) & ssShift) ? FAnchor : pos, pos);
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (!(m.WParam & MK_LBUTTON)) FSelecting = false;
      if (FSelecting) {
        const size_t pos = PosFromPoint(PointFromLParam(m.LParam));
        if (FSelectUnit == TSelectUnit::Char) {
          SetSelection(FAnchor, pos);
        } else {
          size_t b = pos, e = pos;
          if (FSelectUnit == TSelectUnit::Word) {
            WordAt(pos, b, e);
          } else {
            const int line = LineFromPos(pos);
            b = LineStart(line);
            e = LineEnd(line);
          }
          // Dragging after a double or triple click extends by whole words or lines, keeping the
          // first unit selected; before it the selection runs from the unit's end back to the unit
          // under the pointer.
          if (pos < FUnitBegin)
            SetSelection(FUnitEnd, b);
          else
            SetSelection(FUnitBegin, std::max(e, FUnitEnd));
        }
      }
      break;
    case WM_LBUTTONUP:
      if (FSelecting) {
        FSelecting = false;
        OfferPrimary();
      }
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      // The X11 habit: a middle click pastes the primary selection where it points (every
      // click does, also a quick second one).
      FFocusByMouse = true;
      FocusOnPress(this);
      FFocusByMouse = false;
      if (!alive || FReadOnly) break;
      // The +1 keeps the position from being 0, which AskPaste would take as replacing the
      // selection.
      AskPaste(true, PosFromPoint(PointFromLParam(m.LParam)) + 1);
      if (!alive) return;
      break;
    }
    case WM_MOUSEWHEEL:
      if (FMultiLine) {
        const int delta = static_cast<int16_t>(HIWORD(m.WParam));
        // Example: one notch (delta 120) scrolls 3 rows, up for a positive delta; the division
        // truncates, so a delta under 40 moves nothing.
        SetTopRow(FTopRow - delta / 40, true);
        return;
      }
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // lParam 0 means the window's own bars, not a scroll-bar control.
      if (m.LParam == 0) {
        ScrollMessage(m.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(m.WParam), m.WParam);
        return;
      }
      break;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      // The base class handles the size first; the layout then follows the new client area.
      if (alive) LayoutChanged();
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

void TCustomEdit::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
      FKeyDidChar = 0;
      KeyCommand(static_cast<uint16_t>(m.WParam), KeyboardShiftState());
      return;
    case WM_CHAR: {
      const auto ch = static_cast<uint32_t>(m.WParam);
      m.Result = 1;
      // A WM_CHAR of 0 never matches, since 0 also means no key acted.
      if (ch != 0 && ch == FKeyDidChar) {
        FKeyDidChar = 0;  // its key press acted already
        return;
      }
      FKeyDidChar = 0;
      // Control codes arriving without a key command act as their keys.
      if (ch == 0x01 || ch == 0x03 || ch == 0x16 || ch == 0x18 || ch == 0x1A) {
        ControlCharacter(ch);
        return;
      }
      TypeCharacter(ch);
      return;
    }
    default: TCustomControl::DefaultHandler(m);
  }
}

void TCustomEdit::Resize() {
  LayoutChanged();
  TCustomControl::Resize();
}

// --- Painting

void TCustomEdit::EraseBackground(TCanvas&) {
  // Painting fills with the colours the parent answers.
}

std::string TCustomEdit::DisplayOf(int row, const TSegment& s) const {
  if (!FPasswordChar) return FText.substr(RowStart(row) + s.Begin, s.End - s.Begin);
  std::string mask, out;
  AppendUtf8(mask, FPasswordChar);
  // One mask per gap between stops, so the geometry must be measured; no stops gives an empty
  // string.
  const size_t count = s.Geometry.Stops.empty() ? 0 : s.Geometry.Stops.size() - 1;
  out.reserve(mask.size() * count);
  for (size_t i = 0; i < count; ++i) out += mask;
  return out;
}

// Each piece is drawn in the text colour; its selected part is then filled with the highlight and
// the same text drawn again clipped to it, so a selection can end inside a shaped cluster.
void TCustomEdit::PaintRow(TCanvas& c, int row, int y, TColor textColor, bool selectionShows) {
  const TRect r = TextRect();
  const int left = RowLeft(row);
  const int h = RowHeight();
  TRowGeometry& g = Geometry(row);
  UpdateSegmentX(g);
  const size_t rowStart = RowStart(row), rowEnd = RowEnd(row);
  const size_t selStart = std::min(FAnchor, FCaret), selEnd = std::max(FAnchor, FCaret);
  for (size_t k = 0; k < g.Segments.size(); ++k) {
    UpdateSegmentX(g);
    // Pieces from the right edge on are never shaped; pieces whose estimate lies left of the
    // rectangle are skipped unshaped, except the last.
    if (left + g.SegmentX[k] >= r.Right) break;
    if (left + g.SegmentX[k] + g.Segments[k].Width < r.Left && k + 1 < g.Segments.size()) continue;
    TSegment& s = MeasuredSegment(row, k);
    UpdateSegmentX(g);
    const int x = left + g.SegmentX[k];
    // Shaping may have moved the piece, so it is tested again with the real width.
    if (x + s.Width < r.Left) continue;
    const std::string display = DisplayOf(row, s);
    c.Font().SetColor(textColor);
    c.TextOut(x, y, display);
    // The selected part of this piece, drawn again in the selection's colours.
    const size_t a = std::max(selStart, rowStart + s.Begin), b = std::min(selEnd, rowStart + s.End);
    // a and b are the part of the selection inside this piece.
    if (!selectionShows || a >= b) continue;
    const int xa = left + XOf(row, a), xb = left + XOf(row, b);
    TRect sel{std::min(xa, xb), y, std::max(xa, xb), y + h};
    const int saved = c.SaveDC();
    c.IntersectClipRect(sel.Left, sel.Top, sel.Right, sel.Bottom);
    c.Brush().SetColor(ColorToRGB(clHighlight));
    c.FillRect(sel);
    c.Font().SetColor(ColorToRGB(clHighlightText));
    c.TextOut(x, y, display);
    c.RestoreDC(saved);
  }
  // A selected line break shows as a narrow block after the row.
  if (selectionShows && rowEnd < FText.size() && FText[rowEnd] == '\n' && selStart <= rowEnd && selEnd > rowEnd) {
    const int xe = left + XOf(row, rowEnd);
    c.Brush().SetColor(ColorToRGB(clHighlight));
    c.FillRect({xe, y, xe + std::max(2, text::Metrics(Font()).AveCharWidth / 2), y + h});
  }
}

void TCustomEdit::PaintWindow(TCanvas& canvas) {
  TCanvas& c = canvas;
  auto alive = FLife.LocalWatch();
  c.Font() = Font();
  // Read-only and disabled edits ask the parent for the static colours.
  const UINT ask = (FReadOnly || !Enabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = HandleAllocated() ? GetControlBrush(FHandle, ask, &c) : nullptr;
  if (!alive) return;
  const TColor textColor = c.Font().Color();
  TColor back;
  const TRect client = ClientRect();
  if (GetBrushColor(brush, back)) {
    c.Brush().SetColor(back);
    c.FillRect(client);
  }
  c.SetBkMode(TRANSPARENT);
  const TRect r = TextRect();
  const int saved = c.SaveDC();
  c.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
  const bool selectionShows = SelectionShows();
  const int h = RowHeight();
  // Draws the rows in view plus one partly shown; the clip keeps them inside the text rectangle.
  const int last = std::min(RowCount(), FTopRow + r.Height() / h + 1);
  for (int row = FTopRow; row < last; ++row) PaintRow(c, row, r.Top + (row - FTopRow) * h, textColor, selectionShows);
  c.RestoreDC(saved);
}

}  // namespace velvora::platform
