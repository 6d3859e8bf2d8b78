/*
 * A password editor that keeps the typed text as code points in FChars and mirrors it as UTF-8 in
 * FText after each change (Changed). Keys, mouse presses and pasted text all go through Insert,
 * DeleteSelection and MoveCaret. These share one caret index, one anchor and one first visible
 * character (FFirst). ScrollToCaret then keeps the caret inside the editing rectangle and
 * repaints. Painting lays one shape per character in equal cells from FFirst on, so CaretX,
 * IndexAt and DrawShapes must all use the same cell arithmetic. Copy and cut messages are
 * swallowed, and pasted text arrives through a registered window message.
 */
#include "engine/controls/SkinPasswordEdit.h"

#include <algorithm>
#include <array>

#include "engine/controls/SkinCtrls.h"
#include "engine/controls/SkinEdit.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/controls/Edit.h"
#include "platform/base/TextCodec.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// The message is registered once, on first use, and shared by every edit; clipboard replies come
// back under it to WndProc.
UINT PasswordPasteMessage() {
  static const UINT msg = RegisterWindowMessage("VelvoraPasswordPaste");
  return msg;
}
}  // namespace

// The skin record is "edit", and the default size is 121 x 21.
TspSkinPasswordEdit::TspSkinPasswordEdit(TComponent* owner) : TspSkinCustomControl(owner) {
  SetSkinDataName("edit");
  SetTabStop(true);
  // Clicks make no click events of their own; a double click selects a word (MouseDown).
  SetControlStyle((ControlStyle() & ~csClickEvents) | csDoubleClicks | csCaptureMouse);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

TspSkinPasswordEdit::~TspSkinPasswordEdit() { FLife.Kill(); }

void TspSkinPasswordEdit::SetText(const std::string& value) {
  // Only printable code points are kept (below 32 and 127 are dropped), then the text is cut to
  // MaxLength when one is set; the caret and view return to the start.
  FChars.clear();
  for (uint32_t cp : Utf8CodePoints(value))
    if (cp >= 32 && cp != 127) FChars.push_back(cp);
  if (FMaxLength > 0 && Length() > FMaxLength) FChars.resize(static_cast<size_t>(FMaxLength));
  FCaret = FAnchor = 0;
  FFirst = 1;
  Changed();
}

void TspSkinPasswordEdit::SetPasswordKind(TspPasswordKind value) {
  FPasswordKind = value;
  Invalidate();
}

void TspSkinPasswordEdit::SetHideSelection(bool value) {
  FHideSelection = value;
  Invalidate();
}

void TspSkinPasswordEdit::SetDefaultColor(TColor value) {
  FDefaultColor = value;
  Invalidate();
}

void TspSkinPasswordEdit::SelectAll() {
  FAnchor = 0;
  FCaret = Length();
  ScrollToCaret();
}

TRect TspSkinPasswordEdit::EditingRect() const {
  // Without a usable skin the text area is the client area less 2 pixels on each side.
  if (!SkinUsable()) return {2, 2, Width() - 2, Height() - 2};
  TRect r = SkinLayout().ClRect;
  // The skin client rectangle is shifted 2 pixels right, not narrowed.
  r.Left += 2, r.Right += 2;
  // With the program's own font the area grows by however much taller the control is than the skin
  // piece.
  if (!UseSkinFont()) r.Bottom += Height() - Geometry().SkinRect().Height();
  return r;
}

// A cell is half the editing height plus 3, at least 1: an editing height of 17 gives 8 + 3 = 11
// pixels.
int TspSkinPasswordEdit::CellWidth() const { return std::max(1, EditingRect().Height() / 2 + 3); }

int TspSkinPasswordEdit::CaretX(int i) const {
  const TRect r = EditingRect();
  const int c = CellWidth();
  i = std::clamp(i, 0, Length());
  // Caret index i sits after character i - 1, so with FFirst 1 and cells of 11, index 3 lies 33
  // pixels right of the left edge.
  return r.Left + (i > 0 ? c * (i - FFirst + 1) : 0);  // left aligned
}

int TspSkinPasswordEdit::IndexAt(int x) const {
  const TRect r = EditingRect();
  const int c = CellWidth();
  // The pointer rounds to the nearest cell boundary: with cells of 11 and FFirst 1, x = Left + 17
  // gives (17 + 5) / 11 = 2.
  const int i = FFirst - 1 + (x - r.Left + c / 2) / c;
  return std::clamp(x < r.Left ? FFirst - 1 : i, 0, Length());
}

void TspSkinPasswordEdit::ScrollToCaret() {
  const TRect r = EditingRect();
  const int c = CellWidth();
  // A caret left of the view brings the view back to it, keeping FFirst at least 1.
  if (FCaret < FFirst) FFirst = std::max(1, FCaret);
  while (FFirst < Length() && r.Left + c * (FCaret - FFirst + 1) > r.Right) ++FFirst;
  Invalidate();
  PlaceCaret();
}

void TspSkinPasswordEdit::PlaceCaret() {
  // The system caret exists only while focused (WM_SETFOCUS creates it), so without focus nothing
  // is placed.
  if (!HandleAllocated() || !Focused()) return;
  const TRect r = EditingRect();
  SetCaretPos(CaretX(FCaret), r.Top);
}

void TspSkinPasswordEdit::Changed() {
  FText.clear();
  // FText is rebuilt whole from FChars, so the two always hold the same characters once this
  // returns.
  for (char32_t cp : FChars) AppendUtf8(FText, cp);
  auto alive = FLife.LocalWatch();
  ScrollToCaret();
  if (OnChange) OnChange(this);
}

void TspSkinPasswordEdit::DeleteSelection() {
  // Removes [SelStart, SelStart + SelLength) without notifying; every caller runs Changed
  // afterwards.
  const int s = SelStart(), n = SelLength();
  if (n == 0) return;
  FChars.erase(static_cast<size_t>(s), static_cast<size_t>(n));
  FCaret = FAnchor = s;
}

void TspSkinPasswordEdit::Insert(const std::string& utf8) {
  if (FReadOnly) return;
  std::u32string add;
  for (uint32_t cp : Utf8CodePoints(utf8))
    if (cp >= 32 && cp != 127) add.push_back(cp);  // one line, no control characters
  if (add.empty()) return;
  // The length test counts the selection as already gone: with MaxLength 8, 6 characters held and
  // 2 selected, adding 4 gives 6 - 2 + 4 = 8, which is allowed. Too long an addition is refused
  // whole, not cut.
  if (FMaxLength > 0 && Length() - SelLength() + static_cast<int>(add.size()) > FMaxLength) {
    FAnchor = FCaret;  // refused: the selection goes
    Invalidate();
    MessageBeep(0);
    return;
  }
  DeleteSelection();
  FChars.insert(static_cast<size_t>(FCaret), add);
  FCaret += static_cast<int>(add.size());
  FAnchor = FCaret;
  Changed();
}

void TspSkinPasswordEdit::MoveCaret(int index, bool extend) {
  FCaret = std::clamp(index, 0, Length());
  // Without extend the anchor follows, collapsing the selection.
  if (!extend) FAnchor = FCaret;
  ScrollToCaret();
}

// Only the space character separates words. Forward skips the rest of a word and the spaces after
// it; backward skips spaces, then the word before them.
int TspSkinPasswordEdit::WordMove(int from, bool forward) const {
  const int n = Length();
  int i = from;
  if (forward) {
    while (i < n && FChars[static_cast<size_t>(i)] != U' ') ++i;
    while (i < n && FChars[static_cast<size_t>(i)] == U' ') ++i;
  } else {
    while (i > 0 && FChars[static_cast<size_t>(i - 1)] == U' ') --i;
    while (i > 0 && FChars[static_cast<size_t>(i - 1)] != U' ') --i;
  }
  return i;
}

void TspSkinPasswordEdit::AskPaste() {
  if (FReadOnly || !HandleAllocated()) return;
  // The reply arrives later as PasswordPasteMessage and is inserted in WndProc.
  RequestClipboardText(WindowHandle(), PasswordPasteMessage(), 0, false);
}

void TspSkinPasswordEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TspSkinCustomControl::KeyDown(key, shift);
  const bool ext = shift & ssShift, ctrl = shift & ssCtrl;
  switch (key) {
    case VK_BACK:
      if (FReadOnly) break;
      // With no selection, Backspace first selects the character before the caret so one
      // DeleteSelection covers both cases.
      if (SelLength() == 0 && FCaret > 0) FAnchor = FCaret - 1;
      DeleteSelection();
      Changed();
      break;
    case VK_DELETE:
      if (FReadOnly || ext) break;  // Shift+Delete would cut: nothing leaves
      if (SelLength() == 0 && FCaret < Length()) FAnchor = FCaret + 1;
      DeleteSelection();
      Changed();
      break;
    case VK_HOME: MoveCaret(0, ext); break;
    case VK_END: MoveCaret(Length(), ext); break;
    case VK_LEFT: MoveCaret(ctrl ? WordMove(FCaret, false) : FCaret - 1, ext); break;
    case VK_RIGHT: MoveCaret(ctrl ? WordMove(FCaret, true) : FCaret + 1, ext); break;
    case VK_INSERT:
      if (ext) AskPaste();
      break;
    case 'V':
      if (ctrl) AskPaste();
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    default:
      // Keys not handled here leave key unchanged for the rest of the chain; handled ones are
      // zeroed below.
      return;
  }
  key = 0;
}

void TspSkinPasswordEdit::KeyPress(uint32_t& key) {
  TspSkinCustomControl::KeyPress(key);
  if (key < 32 || key == 127) return;  // control characters: no text (Ctrl+C, Ctrl+X copy nothing)
  std::string s;
  AppendUtf8(s, key);
  Insert(s);
  key = 0;
}

void TspSkinPasswordEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The watch tells whether the base handler or focusing destroyed the edit, so nothing after them
  // touches freed state.
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::MouseDown(button, shift, x, y);
  if (!alive || button != mbLeft) return;
  if (CanFocus() && !Focused()) {
    SetFocus();
    if (!alive) return;
  }
  if (shift & ssDouble) {
    // The word at the press: from its start to the next word's start, the caret at the end.
    const int at = IndexAt(x);
    // The word search begins one character past the press, so a press on a word's first letter
    // still finds that word. In "ab cd", a press at index 3 searches back from 4 to 3, and forward
    // to 5, selecting "cd".
    const int start = WordMove(std::min(at + 1, Length()), false);
    FAnchor = start;
    FCaret = WordMove(start, true);
    FMouseSelecting = false;
    ScrollToCaret();
    return;
  }
  // A shifted press extends the selection from the existing anchor.
  MoveCaret(IndexAt(x), shift & ssShift);
  FMouseSelecting = true;
}

void TspSkinPasswordEdit::MouseMove(TShiftState shift, int x, int y) {
  TspSkinCustomControl::MouseMove(shift, x, y);
  if (!FMouseSelecting) return;
  int i = IndexAt(x);
  // Past the right edge the caret goes one character further, so the view scrolls on by one
  // character at each move.
  if (x > EditingRect().Right) i = std::min(Length(), i + 1);
  MoveCaret(i, true);
}

void TspSkinPasswordEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FMouseSelecting = false;
  TspSkinCustomControl::MouseUp(button, shift, x, y);
}

void TspSkinPasswordEdit::WndProc(TMessage& m) {
  // A registration that failed returns 0, which the second test keeps from matching any message.
  if (m.Msg == PasswordPasteMessage() && PasswordPasteMessage() != 0) {
    if (m.LParam) Insert(*reinterpret_cast<const std::string*>(m.LParam));
    return;
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Arrows and characters stay with the edit instead of moving focus in a dialog.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_COPY:
    case WM_CUT:
      return;  // nothing leaves
    case WM_PASTE:
      AskPaste();
      return;
    case WM_SETFOCUS: {
      TspSkinCustomControl::WndProc(m);
      if (!alive) return;
      // The caret is 1 pixel wide and as tall as the editing rectangle; it is destroyed again on
      // WM_KILLFOCUS.
      CreateCaret(WindowHandle(), nullptr, 1, std::max(1, EditingRect().Height()));
      if (FAutoSelect) SelectAll();
      PlaceCaret();
      ShowCaret(WindowHandle());
      Invalidate();
      return;
    }
    case WM_KILLFOCUS:
      TspSkinCustomControl::WndProc(m);
      if (!alive) return;
      DestroyCaret();
      FMouseSelecting = false;
      Invalidate();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The hot flag picks the active skin piece and font colour, so both messages repaint.
      FMouseIn = m.Msg == CM_MOUSEENTER;
      TspSkinCustomControl::WndProc(m);
      if (alive) Invalidate();
      return;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

void TspSkinPasswordEdit::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetColor(FDefaultColor);
  c.FillRect({0, 0, Width(), Height()});
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect({0, 0, Width(), Height()});
  DrawShapes(b);
}

void TspSkinPasswordEdit::CreateControlSkinImage(TBitmap& b) {
  const TspDataSkinEditControl* r = FindRecord<TspDataSkinEditControl>();
  const TRect active = r ? SaneRect(r->ActiveSkinRect) : TRect{};
  // The active piece is used while hovered or focused, and only when the record's rectangle lies
  // within the skin picture.
  const bool hot = (FMouseIn || Focused()) && PieceInPicture(Geometry().Picture(), active);
  CreateSkinControlImage(b, Geometry().Picture(), hot ? active : Geometry().SkinRect());
  DrawShapes(b);
}

void TspSkinPasswordEdit::DrawShapes(TBitmap& b) {
  TCanvas c(b);
  const TRect er = EditingRect();
  const int cell = CellWidth();
  const TspDataSkinEditControl* r = SkinUsable() ? FindRecord<TspDataSkinEditControl>() : nullptr;
  TColor colour = r ? ((FMouseIn || Focused()) ? r->ActiveFontColor : r->FontColor) : DefaultFont().Color();
  // A disabled edit takes the record's disabled colour, or clGrayText, whatever the hover or
  // focus.
  if (!Enabled()) colour = r ? r->DisabledFontColor : clGrayText;
  // With HideSelection the highlight shows only while focused.
  const bool selShows = SelLength() > 0 && (Focused() || !FHideSelection);
  c.IntersectClipRect(er.Left, er.Top, er.Right, er.Bottom);
  if (selShows) {
    c.Brush().SetColor(clHighlight);
    const int x1 = std::max(er.Left, CaretX(SelStart()));
    const int x2 = std::min(er.Right, CaretX(SelStart() + SelLength()));
    if (x2 > x1) c.FillRect({x1, er.Top, x2, er.Bottom});
  }
  // The shape is centred vertically at the cell's width and then shrunk 2 pixels more. An editing
  // height of 17 with cells of 11 gives an inset of 3 + 2 = 5 and a 7 x 7 shape.
  const int vInset = std::max(0, (er.Height() - cell) / 2) + 2;
  for (int i = FFirst - 1; i < Length(); ++i) {
    const int x = er.Left + cell * (i - FFirst + 1);
    // A cell that would cross the right edge is not drawn, so only whole shapes appear.
    if (x + cell > er.Right) break;
    const bool selected = selShows && i >= SelStart() && i < SelStart() + SelLength();
    const TColor col = selected ? clHighlightText : colour;
    c.Brush().SetColor(col);
    c.Pen().SetColor(col);
    const TRect s{x + 2, er.Top + vInset, x + cell - 2, er.Bottom - vInset};
    if (s.Width() <= 0 || s.Height() <= 0) continue;
    switch (FPasswordKind) {
      case TspPasswordKind::pkRoundRect:
        c.RoundRect(s.Left, s.Top, s.Right, s.Bottom, s.Width() / 2, s.Width() / 2);
        break;
      case TspPasswordKind::pkRect:
        c.FillRect(s);
        break;
      case TspPasswordKind::pkTriangle: {
        // An odd width puts the triangle's apex on a whole pixel at the centre.
        const int w = s.Width() | 1;
        const std::array<TPoint, 3> pts{TPoint{s.Left + w / 2, s.Top}, TPoint{s.Left + w - 1, s.Bottom - 1},
                                        TPoint{s.Left, s.Bottom - 1}};
        c.Polygon(pts);
        break;
      }
    }
  }
}

}  // namespace velvora::engine
