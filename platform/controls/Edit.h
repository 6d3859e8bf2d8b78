#pragma once
// The native edit: one editing model for single-line edits (TEdit) and multi-line ones (TMemo,
// Memo.h). The text, the selection, the one-level undo and the modified flag live in the
// control, not in its window, so RecreateWnd keeps them.
//
// Text is UTF-8 and positions are byte offsets into it (SelStart, EM_GETSEL, EM_SETSEL, ...);
// the caret and the selection ends always stand between grapheme clusters (Pango's cursor
// positions), never inside a character. Whatever is set or pasted is checked: malformed
// UTF-8 becomes U+FFFD; a single-line edit takes the first line of a paste and drops control
// characters, a multi-line one keeps tabs and line breaks ("\r\n" and "\r" become "\n") and
// drops the other control characters. MaxLength counts bytes (0: no limit).
//
// Every change passes through the window procedure: WM_SETTEXT, EM_REPLACESEL, WM_CUT,
// WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO (keys and the members send them, so a host that swallows
// them filters the user's edits as well), EM_SETSEL, EM_LIMITTEXT, EM_SETREADONLY, ...; the
// parent hears EN_UPDATE and EN_CHANGE (WM_COMMAND, reflected back as CN_COMMAND, which raises
// OnChange) for every change but a multi-line edit's WM_SETTEXT (a text loaded by the program
// is no edit: a "modified" flag kept from OnChange stays clear), EN_SETFOCUS, EN_KILLFOCUS, EN_MAXTEXT and, for scrolling by the bars or the wheel,
// EN_HSCROLL / EN_VSCROLL. Painting asks the parent for colours first (WM_CTLCOLOREDIT, or
// WM_CTLCOLORSTATIC when read-only or disabled) and uses its answer (a null brush: no
// background); it happens only in WM_PAINT / WM_ERASEBKGND, into the canvas in WParam when
// there is one. A font change reaches the window as WM_SETFONT (wParam: const TFont*).
//
// Very long rows (a 50 MB paste into a single-line edit) are measured in pieces, and only the
// pieces near the caret and on screen: the work per key or paint stays bounded.
//
// WM_CHAR answers 1; the control characters 1, 3, 22, 24 and 26 select all, copy, paste, cut
// and undo as Ctrl+A, C, V, X and Z do (the one a Ctrl+letter key press types after it is not
// done twice).
//
// Strings: WM_SETTEXT and EM_REPLACESEL take a NUL-terminated `const char*` in lParam;
// WM_GETTEXT fills a caller buffer of wParam bytes (NUL included) as usual; EM_GETLINE takes
// the line index in wParam and a `std::string*` in lParam (a single-line edit gives its text
// for any index). EM_POSFROMCHAR answers -1 past the end of the text; at the end itself it
// answers where the caret stands there (programs place things after the text by it).
// EM_SCROLL answers 0 when there was nothing to scroll.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/ControlMessages.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextTypes.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

struct TPlainTextLines;

// --- Edit messages, notifications and styles (standard numbers)
inline constexpr UINT WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_CUT = 0x0300,
                      WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304;
inline constexpr UINT
  EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
  EM_SETRECTNP = 0x00B4, EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7,
  EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB,
  EM_LINELENGTH = 0x00C1, EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4, EM_LIMITTEXT = 0x00C5,
  EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9,
  EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD, EM_GETFIRSTVISIBLELINE = 0x00CE,
  EM_SETREADONLY = 0x00CF, EM_GETPASSWORDCHAR = 0x00D2, EM_SETMARGINS = 0x00D3,
  EM_GETMARGINS = 0x00D4, EM_GETLIMITTEXT = 0x00D5, EM_POSFROMCHAR = 0x00D6,
  EM_CHARFROMPOS = 0x00D7;
inline constexpr int EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
                     EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601,
                     EN_VSCROLL = 0x0602;
inline constexpr DWORD
  ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004,
  ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020, ES_AUTOVSCROLL = 0x0040,
  ES_AUTOHSCROLL = 0x0080, ES_NOHIDESEL = 0x0100, ES_READONLY = 0x0800, ES_WANTRETURN = 0x1000,
  ES_NUMBER = 0x2000;
// EM_SETMARGINS wParam.
inline constexpr WPARAM EC_LEFTMARGIN = 0x1, EC_RIGHTMARGIN = 0x2, EC_USEFONTINFO = 0xFFFF;

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The decimal separator of the user's LC_NUMERIC locale (LC_ALL, LC_NUMERIC, LANG as the C
// library reads them), "." when none is set or it cannot be loaded. Numeric edits use it.
std::string LocaleDecimalSeparator();

class TCustomEdit : public TCustomControl {
 public:
  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;

  // --- Text (through WM_SETTEXT; setting it clears the undo and the modified flag)
  const std::string& Text() const { return FText; }
  void SetText(std::string_view text);
  void SetText(const char* text) { SetText(std::string_view(text ? text : "")); }
  // Hands the text over: the message carries it as usual, and when it reaches this edit's own
  // handling unchanged and needs no cleaning, the edit keeps the string itself (no copy).
  void SetText(std::string&& text);

  // --- Selection (byte offsets)
  int SelStart() const;
  void SetSelStart(int value);  // an empty selection there
  int SelLength() const;
  void SetSelLength(int value);  // from SelStart
  std::string SelText() const;
  void SetSelText(std::string_view text);  // EM_REPLACESEL, undoable
  void SelectAll();
  void ClearSelection();  // WM_CLEAR
  // The caret (the moving end of the selection).
  int CaretPos() const { return static_cast<int>(FCaret); }

  // --- Editing verbs, each one a message
  bool CanUndo() const;
  void Undo();  // WM_UNDO
  void ClearUndo();  // EM_EMPTYUNDOBUFFER
  void CutToClipboard();  // WM_CUT
  void CopyToClipboard();  // WM_COPY
  void PasteFromClipboard();  // WM_PASTE
  bool Modified() const;
  void SetModified(bool value);

  // --- Properties
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value);  // EM_LIMITTEXT; 0: no limit
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);  // EM_SETREADONLY
  // 0: none. The text shows masked (one mask per grapheme), also when disabled, and cannot be
  // copied or cut. Single-line edits only.
  uint32_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(uint32_t value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase value);  // converts the text once, and everything typed after
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);  // a new window (ES_LEFT / ES_CENTER / ES_RIGHT)
  bool AutoSelect() const { return FAutoSelect; }  // the focus from the keyboard selects all
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  // Typing only digits (ES_NUMBER, also when a program sets the style): any other character
  // is refused with a beep. Pasted and set text is not checked.
  bool NumbersOnly() const { return FNumbersOnly; }
  void SetNumbersOnly(bool value);
  bool HideSelection() const { return FHideSelection; }  // the selection shows only focused
  void SetHideSelection(bool value);
  // bsSingle (the default): a sunken edge (WS_EX_CLIENTEDGE); bsNone: no frame.
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);

  // --- Lines (one in a single-line edit)
  int LineCount() const { return static_cast<int>(FLineStarts.size()); }
  std::string_view Line(int index) const;  // without its line break; empty for a bad index
  int LineFromPos(size_t pos) const;
  size_t LineStart(int line) const;
  size_t LineEnd(int line) const;  // before the line break
  // Display rows (lines broken by word wrap), their first visible one and how many fit.
  int RowCount() const { return static_cast<int>(Rows().size()); }
  int TopRow() const { return FTopRow; }
  int RowsPerPage() const;
  int HorzScroll() const { return FScrollX; }
  // Where the caret shows, client coordinates (also without the focus).
  TPoint CaretPoint();
  // The formatting rectangle the text lays out in (client coordinates).
  TRect TextRect() const;

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  std::string WindowClassName() const override { return "Edit"; }
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void EraseBackground(TCanvas& canvas) override;
  void PaintWindow(TCanvas& canvas) override;
  void Resize() override;
  // Called for EN_CHANGE (through CN_COMMAND); raises OnChange.
  virtual void Change();

  // Multi-line behaviour, chosen by the memo.
  void SetMultiLine(bool value);
  bool MultiLine() const { return FMultiLine; }
  bool FWordWrap = false;
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
  bool FWantReturns = true;
  bool FWantTabs = false;
  void LayoutChanged();  // rows and geometry are rebuilt (wrap width, font, word wrap)

 private:
  struct TSegment {
    size_t Begin = 0, End = 0;  // offsets inside the row
    int Width = 0;              // measured, or estimated until then
    bool Measured = false;
    text::TLineGeometry Geometry;
  };
  struct TRowGeometry {
    std::vector<TSegment> Segments;
    std::vector<int> SegmentX;  // x where each segment starts
    bool XValid = false;
  };
  struct TUndo {
    bool Valid = false;
    size_t Pos = 0;
    std::string Removed;     // what the edit took out at Pos
    size_t InsertedLength = 0;  // what it put in its place
    bool Typing = false;     // typed characters merge into one step
    size_t SelAnchor = 0, SelCaret = 0;  // the selection before the edit
  };

  LRESULT EditMessage(TMessage& m, bool& handled);
  // Checked text for this edit: valid UTF-8, control characters and line breaks as the mode
  // allows, the character case applied.
  std::string Clean(std::string_view text) const;
  // Replaces the selection with text (already clean), keeping MaxLength; records undo.
  // False when nothing changed.
  bool ReplaceSelection(std::string_view text, bool typing, bool canUndo);
  void ApplyEdit(size_t pos, size_t removeLength, std::string_view insert);
  // Takes text that is clean already; lines: its line starts and longest line when known.
  void SetTextInternal(std::string text, TPlainTextLines* lines = nullptr);
  // WM_SETTEXT: text as the message carries it, and the string it was handed over in (or null).
  void SetTextFromMessage(const char* text, std::string* handedOver);
  void RebuildLines(size_t fromLine);
  void RebuildRows();
  // Where a line's rows start (offsets in the line) when it wraps at width.
  void WrapRows(std::string_view line, int width, std::vector<size_t>& starts);
  void RowsChangedFor(int firstLine, int oldLastLine, int newLastLine);
  bool NotifyParent(int code);  // false when the edit was destroyed meanwhile
  // EN_UPDATE, repaint, EN_CHANGE (notify false: the repaint alone); false when destroyed.
  bool TextChanged(bool notify = true);
  void ControlCharacter(uint32_t ch);
  std::string PastedText(std::string text) const;  // a single-line edit's: the first line  // WM_CHAR 1, 3, 22, 24, 26: select all, copy, paste, cut, undo
  void SetSelection(size_t anchor, size_t caret, bool scroll = true);
  void OfferPrimary();
  // A paste asks for the text (RequestClipboardText) and inserts it when it comes: at the
  // selection (at: 0) or, for a middle click, at position at - 1.
  void AskPaste(bool primary, size_t at);
  void InsertPasted(const std::string& pasted, size_t at);
  size_t Snap(size_t pos);  // the nearest caret stop at or before pos
  // Geometry.
  int RowOf(size_t pos) const;
  size_t RowStart(int row) const { return Rows()[static_cast<size_t>(row)]; }
  // The rows' starts: the lines' own without word wrap (no second copy of a long index).
  const std::vector<size_t>& Rows() const { return FRowsWrapped ? FRows : FLineStarts; }
  size_t RowEnd(int row) const;  // the row's last offset (before a line break)
  TRowGeometry& Geometry(int row);
  TSegment& MeasuredSegment(int row, size_t segment);
  void UpdateSegmentX(TRowGeometry& g);
  int RowWidth(int row);
  int XOf(int row, size_t pos);  // row-relative x of a position on that row
  size_t PosAtX(int row, int x);
  size_t NextStop(size_t pos, bool forward);
  size_t WordMove(size_t pos, bool forward);
  void WordAt(size_t pos, size_t& begin, size_t& end);
  int RowLeft(int row);  // where the row's text starts, client x, from alignment and scroll
  int RowHeight() const;
  size_t PosFromPoint(TPoint client);
  void ScrollCaret();
  void SetTopRow(int row, bool notify);
  void SetScrollX(int x, bool notify);
  int MaxTopRow() const;
  int ContentWidth();
  void UpdateScrollInfo();
  void UpdateCaret();
  void ScrollMessage(int bar, int code, WPARAM wParam);
  void KeyCommand(uint16_t key, TShiftState shift);
  void TypeCharacter(uint32_t ch);
  void MovePos(size_t pos, bool extend);
  bool SelectionShows() const;
  void PaintRow(TCanvas& c, int row, int y, TColor text, bool selectionShows);
  std::string DisplayOf(int row, const TSegment& s) const;

  std::string FText;
  std::vector<size_t> FLineStarts{0};
  std::vector<size_t> FRows;  // the wrapped rows' starts (FRowsWrapped)
  bool FRowsWrapped = false;
  std::string* FHandOver = nullptr;  // the string SetText(std::string&&) is handing over
  std::map<size_t, TRowGeometry> FGeometry;  // by row start; dropped on every change
  size_t FAnchor = 0, FCaret = 0;
  int FPreferredX = -1;  // the column up and down keys keep
  TUndo FUndo;
  bool FModified = false;
  int FMaxLength = 0;
  bool FReadOnly = false;
  uint32_t FPasswordChar = 0;
  TEditCharCase FCharCase = TEditCharCase::ecNormal;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  TFormBorderStyle FBorderStyle = bsSingle;
  bool FMultiLine = false;
  int FTopRow = 0;
  int FScrollX = 0;
  int FLeftMargin = 1, FRightMargin = 1;
  std::optional<TRect> FFormatRect;  // EM_SETRECT; none: the client minus the margins
  bool FSelecting = false;  // a left press is selecting
  uint32_t FKeyDidChar = 0;  // the control character of the last Ctrl+letter key, done by the key
  bool FNumbersOnly = false;
  enum class TSelectUnit { Char, Word, Line } FSelectUnit = TSelectUnit::Char;
  size_t FUnitBegin = 0, FUnitEnd = 0;  // the word or line a double or triple press took
  DWORD FLastDblClick = 0;
  TPoint FLastDblClickPoint;
  bool FCaretCreated = false;
  bool FFocusByMouse = false;
  bool FRefocusing = false;  // the window is made anew and the focus comes back (RecreateWnd)
  int FMaxMeasuredWidth = 0;
  int FLongestRow = -1;  // the row with the most bytes; -1: to be found
  std::vector<int> FAdvances;  // advance of each code point below U+0300 in the font, -1: unknown
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// The base a masked edit builds on. No mask is ever set: it edits as a plain edit.
class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}
};

}  // namespace velvora::platform
