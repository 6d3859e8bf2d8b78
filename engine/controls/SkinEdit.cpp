/*
 * Implements the skinned single-line edit. TspCustomEdit adds read-only filtering, a built-in
 * context menu and a transparent text background to the masked edit. TspSkinCustomEdit draws a
 * skin frame in the non-client area around the native text box. GetSkinData reads the skin record
 * into a TspEditSkin, whose constructor clamps its rectangles; CalcRects derives the text
 * rectangle FEditRect and the button rectangle FButtonRect from the window size, and WM_NCCALCSIZE
 * makes FEditRect the client. FramePicture builds the frame bitmap that WM_NCPAINT and the copy
 * messages draw, EraseBackground fills the client under the text, and hit testing sets the mouse
 * state that chooses looks and font colours.
 */
#include "engine/controls/SkinEdit.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/skindata/ResourceStrings.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Uses the skin's resource string when there is one; with no skin data, no string table or an
// empty string, it falls back to DefaultResStr.
std::string MenuCaption(const TspSkinData* sd, const char* name) {
  const TspResourceStrData* rs = sd ? sd->ResourceStrData() : nullptr;
  std::string s = rs ? rs->GetResStr(name) : std::string();
  return s.empty() ? DefaultResStr(name) : s;
}

}  // namespace

// ---------------------------------------------------------------- shared by the edits and the memo

bool ReadOnlyFiltered(const TMessage& m) {
  // True for each message that would change the text: edit commands, every character except code 3
  // (backspace included), the Delete key-down, and middle clicks.
  switch (m.Msg) {
    case WM_CUT: case WM_PASTE: case WM_CLEAR: case WM_UNDO: return true;
    case WM_CHAR: return m.WParam != 3;  // Ctrl+C still copies
    case WM_KEYDOWN: return m.WParam == VK_DELETE;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return true;  // the middle click pastes
    default: return false;
  }
}

bool EditCommandEnabled(const TCustomEdit& e, bool readOnly, TspEditCommand command) {
  // Cut, Delete and Copy need a selection and no password character. Paste needs clipboard text.
  // Select All is off only when everything is already selected, so an empty edit, with start 0 and
  // length 0, has it off.
  const bool selection = e.SelLength() > 0;
  switch (command) {
    case TspEditCommand::ecUndo: return !readOnly && e.CanUndo();
    case TspEditCommand::ecCut:
    case TspEditCommand::ecDelete: return selection && !readOnly && !e.PasswordChar();
    case TspEditCommand::ecCopy: return selection && !e.PasswordChar();
    case TspEditCommand::ecPaste: return !readOnly && !GetClipboardText().empty();
    case TspEditCommand::ecSelectAll:
      return !(e.SelStart() == 0 && e.SelLength() == static_cast<int>(e.Text().size()));
  }
  return false;
}

void ReleaseEditMenu(TComponentRef<TspSkinPopupMenu>& menu, HWND window) {
  // The slot is cleared before the old menu is handed to DeleteLater, so nothing reaches the menu
  // through the slot once freeing is scheduled.
  if (TspSkinPopupMenu* old = menu.Get()) {
    menu = nullptr;
    DeleteLater(old, window);
  }
}

void PopupEditMenu(TCustomEdit& e, TComponentRef<TspSkinPopupMenu>& slot, TspSkinData* sd, bool readOnly,
                   TPoint screen) {
  // Only one built-in menu exists per edit; the one from an earlier popup is released first.
  ReleaseEditMenu(slot, e.WindowHandle());  // a menu still open from the last right click
  auto* menu = new TspSkinPopupMenu(&e);
  slot = menu;
  menu->SetSkinData(sd);
  struct TEntry {
    const char* name;
    TspEditCommand command;
    std::function<void()> act;
  };
  TCustomEdit* edit = &e;
  const TEntry entries[] = {
      {"EDIT_UNDO", TspEditCommand::ecUndo, [edit] { edit->Undo(); }},
      {nullptr, {}, {}},
      {"EDIT_CUT", TspEditCommand::ecCut, [edit] { edit->CutToClipboard(); }},
      {"EDIT_COPY", TspEditCommand::ecCopy, [edit] { edit->CopyToClipboard(); }},
      {"EDIT_PASTE", TspEditCommand::ecPaste, [edit] { edit->PasteFromClipboard(); }},
      {"EDIT_DELETE", TspEditCommand::ecDelete, [edit] { edit->ClearSelection(); }},
      {nullptr, {}, {}},
      {"EDIT_SELECTALL", TspEditCommand::ecSelectAll, [edit] { edit->SelectAll(); }},
  };
  // Entries with no name become separators. Each command's enabled state is taken once, when the
  // menu is built.
  for (const TEntry& en : entries) {
    auto* item = new TMenuItem(menu);
    if (!en.name) {
      item->SetCaption("-");
    } else {
      item->SetCaption(MenuCaption(sd, en.name));
      item->SetEnabled(EditCommandEnabled(e, readOnly, en.command));
      item->OnClick = [act = en.act](TObject*) { act(); };
    }
    menu->Items().Add(item);
  }
  // A negative point, which WM_CONTEXTMENU gives for a keyboard request, opens the menu at the
  // edit's centre.
  if (screen.X < 0 || screen.Y < 0) screen = e.ClientToScreen({e.Width() / 2, e.Height() / 2});
  menu->Popup2(&e, screen.X, screen.Y);
}

// ---------------------------------------------------------------- TspCustomEdit

TspCustomEdit::TspCustomEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  // The border is dropped here and in CreateParams, because the skinned subclass draws its frame
  // in the non-client area.
  SetBorderStyle(bsNone);
}

// FLife.Kill() runs first, so each LocalWatch taken by a handler still on the stack then tests
// false.
TspCustomEdit::~TspCustomEdit() { FLife.Kill(); }  // the menu is the edit's component: freed with it

// Only the flag changes; WndProc reads it to filter edits, and the menu's enabled states read it
// too.
void TspCustomEdit::SetReadOnly(bool value) { FReadOnly = value; }

void TspCustomEdit::SetEditTransparent(bool value) {
  if (FEditTransparent == value) return;
  FEditTransparent = value;
  // The window is recreated for the new setting.
  RecreateWnd();
}

void TspCustomEdit::CreateParams(TCreateParams& params) {
  TCustomMaskEdit::CreateParams(params);
  params.Style &= ~WS_BORDER;
  // Strips the border, the client edge and the transparent extended style that the masked edit may
  // set.
  params.ExStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT);
}

void TspCustomEdit::EraseBackground(TCanvas& canvas) {
  if (FEditTransparent) GetParentImage(this, canvas);
}

void TspCustomEdit::KeyPress(uint32_t& key) {
  // The base handler sees the key first; clearing it afterwards keeps the character out of the
  // text.
  TCustomMaskEdit::KeyPress(key);
  // Enter and Esc are the form's (its default and cancel buttons), not the text's.
  if (key == 13 || key == 27) key = 0;
}

void TspCustomEdit::WndProc(TMessage& m) {
  // Filtered messages are answered with 0 and never reach the native edit.
  if (FReadOnly && ReadOnlyFiltered(m)) {
    m.Result = 0;
    return;
  }
  switch (m.Msg) {
    case WM_CONTEXTMENU:
      // A popup menu assigned by the program takes precedence: break passes the message on to
      // default handling.
      if (PopupMenu()) break;
      PopupEditMenu(*this, FSysPopupMenu, MenuSkinData(), FReadOnly, PointFromLParam(m.LParam));
      m.Result = 1;
      return;
    case WM_AFTERDISPATCH:
      // The menu's code is still on the stack: it goes once the core is back in its loop.
      ReleaseEditMenu(FSysPopupMenu, WindowHandle());
      return;
    case CM_CANCELMODE: {
      // The base handler may free the control; the event fires only if it is still alive, with the
      // control passed in LParam.
      auto alive = FLife.LocalWatch();
      TCustomMaskEdit::WndProc(m);
      if (alive && OnEditCancelMode)
        OnEditCancelMode(this, reinterpret_cast<TControl*>(m.LParam));
      return;
    }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      if (!FEditTransparent) break;
      {
        // The edit paints its text with no background of its own: the background goes under
        // it here, on every paint (a repaint of a few characters erases nothing otherwise).
        auto* dc = reinterpret_cast<HDC>(m.WParam);
        if (dc) EraseBackground(*dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, EditFontColor());
        m.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      return;
    default:
      break;
  }
  TCustomMaskEdit::WndProc(m);
}

// ---------------------------------------------------------------- TspEditSkin

TspEditSkin::TspEditSkin(const TspDataSkinEditControl& r, const TBitmap* picture)
    : FHasRecord(true),
      FPicture(picture),
      FSkinRect(SaneRect(r.SkinRect)),
      FActiveSkinRect(SaneRect(r.ActiveSkinRect)),
      FClRect(SaneRect(r.ClRect)),
      FButtonRect(SaneRect(r.ButtonRect)),
      FActiveButtonRect(SaneRect(r.ActiveButtonRect)),
      FDownButtonRect(SaneRect(r.DownButtonRect)),
      FUnEnabledButtonRect(SaneRect(r.UnEnabledButtonRect)),
      FStretchEffect(r.StretchEffect),
      FFontName(r.FontName),
      FFontHeight(std::clamp(r.FontHeight, -200, 200)),
      FFontStyle(r.FontStyle),
      FFontColor(r.FontColor),
      FActiveFontColor(r.ActiveFontColor),
      FDisabledFontColor(r.DisabledFontColor) {
  // A record without an active look uses the normal one, and a missing down button uses the hot
  // one.
  if (FActiveSkinRect.IsEmpty()) FActiveSkinRect = FSkinRect;
  if (FDownButtonRect.IsEmpty()) FDownButtonRect = FActiveButtonRect;
  // FLOffset and FROffset are the widths of the fixed left and right parts, both clamped into
  // 0..picture width. For a width of 100 with RTPoint.X 90, FROffset is 10.
  FLOffset = std::clamp(SaneCoord(r.LTPoint.X), 0, std::max(0, FSkinRect.Width()));
  FROffset = std::clamp(FSkinRect.Width() - SaneCoord(r.RTPoint.X), 0, std::max(0, FSkinRect.Width()));
  // A client rectangle outside the picture rectangle is the whole of it.
  if (FClRect.Left < 0 || FClRect.Top < 0 || FClRect.Right > FSkinRect.Width() ||
      FClRect.Bottom > FSkinRect.Height() || FClRect.IsEmpty())
    FClRect = {0, 0, FSkinRect.Width(), FSkinRect.Height()};
}

bool TspEditSkin::Usable() const {
  // A record counts only when both the normal and the active look lie inside the picture.
  return FHasRecord && PieceInPicture(FPicture, FSkinRect) && PieceInPicture(FPicture, FActiveSkinRect);
}

// ---------------------------------------------------------------- TspSkinCustomEdit

TspSkinCustomEdit::TspSkinCustomEdit(TComponent* owner)
    : TspCustomEdit(owner),
      FSD([this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); }, TspSkinListenerRank::slrComponent,
          // The skin data gone: the plain look at the plain height.
          [this] {
            // When the skin data goes away, the record is dropped and the control is rebuilt with
            // the plain look.
            BeforeChangeSkinData();
            ChangeSkinData();
          }) {
  SetEditTransparent(true);
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
  FDefaultFont.SetColor(clBlack);
  Font() = FDefaultFont;
  // This calls this class's SetBounds, so the height of 20 is replaced by the computed plain
  // height unless the edit is aligned to fill its parent's height.
  SetBounds(0, 0, 121, 20);
}

TspSkinCustomEdit::~TspSkinCustomEdit() { FLife.Kill(); }

void TspSkinCustomEdit::SetSkinData(TspSkinData* value) {
  FSD = value;
  // Skin data that is set but still empty leaves the current look until it reports a change.
  if (!value || !value->Empty()) ChangeSkinData();
}

void TspSkinCustomEdit::SetSkinDataName(const std::string& value) {
  FSkinDataName = value;
  ChangeSkinData();
}

void TspSkinCustomEdit::BeforeChangeSkinData() {
  // While FRecordDropped is set, GetSkinData finds no record, so anything painted during the
  // switch uses the plain look; ChangeSkinData clears the flag.
  FRecordDropped = true;
  FSkin = {};
}

void TspSkinCustomEdit::GetSkinData() {
  // Looks up the record named FSkinDataName. A missing or unusable record leaves an empty skin,
  // which means the plain look.
  const TspSkinData* sd = FSD.SkinData();
  const auto* r = !sd || sd->Empty() || FRecordDropped ? nullptr
                                                        : sd->FindControl<TspDataSkinEditControl>(FSkinDataName);
  FSkin = r ? TspEditSkin(*r, sd->ActivePicture(r->PictureIndex)) : TspEditSkin();
  if (!FSkin.Usable()) FSkin = {};
}

void TspSkinCustomEdit::ApplyFont() {
  // Starts from the default font each time. The skin's face, height and style replace it only with
  // UseSkinFont, while the colour follows the state: disabled, then active (mouse over or
  // focused), then normal.
  TFont f = FDefaultFont;
  if (FSkin.HasRecord()) {
    if (FUseSkinFont) {
      f.SetName(FSkin.FontName());
      f.SetHeight(FSkin.FontHeight());
      f.SetStyle(FSkin.FontStyle());
    }
    f.SetColor(!Enabled() ? FSkin.DisabledFontColor() : Active() ? FSkin.ActiveFontColor() : FSkin.FontColor());
  } else if (!Enabled()) {
    f.SetColor(clGrayText);
  }
  Font() = f;
  if (HandleAllocated()) SendMessage(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(&Font()), 0);
}

TColor TspSkinCustomEdit::EditFontColor() {
  // Picks the same colour as ApplyFont, for the transparent text painted in WndProc.
  if (FSkin.HasRecord())
    return !Enabled() ? FSkin.DisabledFontColor() : Active() ? FSkin.ActiveFontColor() : FSkin.FontColor();
  return Enabled() ? FDefaultFont.Color() : clGrayText;
}

void TspSkinCustomEdit::ChangeSkinData() {
  // The order matters: the record comes first, then the font (the plain height depends on it),
  // then the bounds, then a new window, then the image layout for that window. Each step that can
  // run other code is followed by a check that the control is still alive.
  FRecordDropped = false;
  GetSkinData();
  auto alive = FLife.LocalWatch();
  ApplyFont();
  if (!alive) return;
  const int h = FSkin.HasRecord() && FUseSkinFont ? FSkin.SkinRect().Height() : PlainHeight();
  // DefaultWidth replaces the width only in the plain look.
  SetBounds(Left(), Top(), !FSkin.HasRecord() && FDefaultWidth > 0 ? FDefaultWidth : Width(), h);
  if (!alive) return;
  RecreateWnd();
  if (!alive) return;
  LayoutImageButtons();
  RepaintFrame();
  Invalidate();
}

int TspSkinCustomEdit::CalcEditHeight() {
  // With a skin, the frame keeps the picture's margins: a font 13 high, a look 22 high and a
  // client 16 high give 13 + 6 = 19. Without a skin, the same font gives max(15, image) + 4 = 19.
  const int t = text::Metrics(Font()).Height;
  const int imageH = FImages ? FImages->Height() : 0;
  if (FSkin.HasRecord())
    return std::max(t, imageH) + FSkin.SkinRect().Height() - FSkin.ClRect().Height();
  return std::max(t + 2, imageH) + 4;
}

int TspSkinCustomEdit::PlainHeight() {
  // DefaultHeight wins only in the plain look with UseSkinFont set; otherwise the height follows
  // the font and images.
  return !FSkin.HasRecord() && FUseSkinFont && FDefaultHeight > 0 ? FDefaultHeight : CalcEditHeight();
}

bool TspSkinCustomEdit::FillsParentHeight() const {
  return Align() == alClient || Align() == alLeft || Align() == alRight;
}

void TspSkinCustomEdit::SetBounds(int left, int top, int width, int height) {
  // The record is read again here, because bounds can change before ChangeSkinData runs.
  GetSkinData();
  // The height follows the skin (UseSkinFont) or the font (DefaultHeight without a skin); an
  // edit aligned to take the parent's height keeps what it is given.
  if (FSkin.HasRecord() && FUseSkinFont) height = FSkin.SkinRect().Height();
  else if (!FillsParentHeight()) height = PlainHeight();
  auto alive = FLife.LocalWatch();
  TspCustomEdit::SetBounds(left, top, width, height);
  if (!alive) return;
  CalcRects();
  // SWP_FRAMECHANGED makes the window recompute its client through WM_NCCALCSIZE for the new size.
  if (HandleAllocated())
    SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TspSkinCustomEdit::SetButtonMode(bool value) {
  if (FButtonMode == value) return;
  FButtonMode = value;
  CalcRects();
  // The window is recreated so its client follows the new button layout.
  RecreateWnd();
  RepaintFrame();
}

void TspSkinCustomEdit::SetDefaultColor(TColor value) {
  FDefaultColor = value;
  RepaintFrame();
  Invalidate();
}

void TspSkinCustomEdit::SetDefaultWidth(int value) {
  FDefaultWidth = value;
  // Takes effect only in the plain look; a skinned edit keeps its width.
  if (!FSkin.HasRecord() && value > 0) SetWidth(value);
}

void TspSkinCustomEdit::SetDefaultHeight(int value) {
  FDefaultHeight = value;
  if (!FSkin.HasRecord() && value > 0) SetBounds(Left(), Top(), Width(), value);
}

void TspSkinCustomEdit::FollowFontHeight() {
  if ((FSkin.HasRecord() && FUseSkinFont) || FillsParentHeight()) return;
  // Passing the current height lets SetBounds replace it with PlainHeight when the two differ.
  if (PlainHeight() != Height()) SetBounds(Left(), Top(), Width(), Height());
}

void TspSkinCustomEdit::SetUseSkinFont(bool value) {
  if (FUseSkinFont == value) return;
  FUseSkinFont = value;
  ChangeSkinData();
}

void TspSkinCustomEdit::SetDefaultFont(const TFont& value) {
  FDefaultFont = value;
  // A new default font matters only when it is the one shown (no skin, or UseSkinFont off).
  if (!FSkin.HasRecord() || !FUseSkinFont) ChangeSkinData();
}

void TspSkinCustomEdit::SetAlphaBlend(bool value) {
  FAlphaBlend = value;
  RepaintFrame();
  Invalidate();
}

void TspSkinCustomEdit::SetAlphaBlendValue(int value) {
  // Clamped to 0..255, the range the blend factor in PaintFrame and EraseBackground divides by.
  FAlphaBlendValue = std::clamp(value, 0, 255);
  RepaintFrame();
  Invalidate();
}

void TspSkinCustomEdit::SetImages(TImageList* value) {
  FImages = value;
  LayoutImageButtons();
  RepaintFrame();
}

void TspSkinCustomEdit::SetButtonImageIndex(int value) {
  FButtonImageIndex = value;
  RepaintFrame();
}

void TspSkinCustomEdit::SetLeftImageIndex(int value) {
  FLeftImageIndex = value;
  LayoutImageButtons();
}

void TspSkinCustomEdit::SetRightImageIndex(int value) {
  FRightImageIndex = value;
  LayoutImageButtons();
}

void TspSkinCustomEdit::SetImageStates(int leftHot, int leftDown, int rightHot, int rightDown) {
  FLeftImageHotIndex = leftHot, FLeftImageDownIndex = leftDown;
  FRightImageHotIndex = rightHot, FRightImageDownIndex = rightDown;
  Invalidate();
}

// Active means the pointer is over the edit or the edit has the focus; it picks the active look
// and font colour.
bool TspSkinCustomEdit::Active() const { return FMouseIn || Focused(); }

void TspSkinCustomEdit::CalcRects(int w, int h) {
  // In the plain look, the button is an h x h square at the right end and the text is inset 2
  // pixels. w 121 and h 20 give a button at 101..121 and text at 2..99.
  if (!FSkin.HasRecord()) {
    if (FButtonMode) {
      FButtonRect = {w - h, 0, w, h};
      FEditRect = {2, 2, FButtonRect.Left - 2, h - 2};
    } else {
      FButtonRect = {};
      FEditRect = {2, 2, w - 2, h - 2};
    }
    return;
  }
  const TRect sr = FSkin.SkinRect(), cl = FSkin.ClRect();
  // dx and dy are how much the window exceeds the look's size. The text rectangle always widens by
  // dx, and it grows by dy only without UseSkinFont.
  const int dx = w - sr.Width(), dy = h - sr.Height();
  FEditRect = {cl.Left, cl.Top, cl.Right + dx, cl.Bottom};
  FButtonRect = {};
  if (FButtonMode) {
    TRect b = FSkin.ButtonRect();
    if (b.Left >= 0 && b.Top >= 0 && b.Right <= sr.Width() && b.Bottom <= sr.Height() && !b.IsEmpty()) {
      // A record button inside the right fixed part moves with the right edge. With a look 100
      // wide, FROffset 20, a button at 85 and a window 150 wide, dx is 50 and the button starts at
      // 135.
      if (b.Left >= sr.Width() - FSkin.ROffset()) b = {b.Left + dx, b.Top, b.Right + dx, b.Bottom};
    } else {
      // A record whose button is not inside its picture rectangle: a button of the pressed
      // piece's size at the right end of the text area.
      const TRect a = FSkin.ActiveButtonRect();
      // The fallback button's sides are clamped to 1..client height.
      const int bw = std::clamp(a.Width(), 1, std::max(1, cl.Height())),
                bh = std::clamp(a.Height(), 1, std::max(1, cl.Height()));
      b = {cl.Right + dx - bw, cl.Top + (cl.Height() - bh) / 2, cl.Right + dx, cl.Top + (cl.Height() - bh) / 2 + bh};
    }
    FButtonRect = b;
    // The text stops one pixel before the button but never crosses its own left edge.
    FEditRect.Right = std::max(FEditRect.Left, std::min(FEditRect.Right, b.Left - 1));
  }
  if (!FUseSkinFont) {
    FEditRect.Bottom += dy;
    if (FButtonMode) FButtonRect.Bottom += dy;
  }
}

void TspSkinCustomEdit::LayoutImageButtons() {
  // FLeft.R and FRight.R are in client coordinates and stay empty without a window.
  FLeft.R = FRight.R = {};
  if (!HandleAllocated()) return;
  const TRect c = ClientRect();
  TRect text = c;
  const int iw = FImages ? FImages->Width() : 0;
  if (FImages && FLeftImageIndex >= 0 && FLeftImageIndex < FImages->Count()) {
    FLeft.R = {c.Left, c.Top, c.Left + iw, c.Bottom};
    // Each image button takes the image width plus 2 pixels from the text; with 16-pixel images,
    // the text starts at 18.
    text.Left += iw + 2;
  }
  if (FImages && FRightImageIndex >= 0 && FRightImageIndex < FImages->Count()) {
    FRight.R = {c.Right - iw, c.Top, c.Right, c.Bottom};
    text.Right -= iw + 2;
  }
  if (text.Right < text.Left) text.Right = text.Left;
  // EM_SETRECTNP sets the native edit's formatting rectangle without redrawing, so the text keeps
  // clear of the image buttons.
  SendMessage(WindowHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text));
}

const TspDataSkinButtonControl* TspSkinCustomEdit::EditButtonRecord() const {
  const TspSkinData* sd = FSD.SkinData();
  if (!sd || sd->Empty()) return nullptr;
  // Uses the first of these button records that the skin holds.
  for (const char* name : {"editbutton", "combobutton", "resizebutton"})
    if (const auto* r = sd->FindControl<TspDataSkinButtonControl>(name)) return r;
  return nullptr;
}

void TspSkinCustomEdit::DrawImage(TCanvas& c, const TRect& r, int index, bool center) {
  if (!FImages || index < 0 || index >= FImages->Count() || r.IsEmpty()) return;
  // Horizontal centring happens only when asked; vertically the image is centred but never starts
  // above r.
  const int x = center ? r.Left + (r.Width() - FImages->Width()) / 2 : r.Left;
  const int y = std::max(r.Top, r.Top + (r.Height() - FImages->Height()) / 2);
  FImages->Draw(c, x, y, index, Enabled());
}

TBitmap TspSkinCustomEdit::FramePicture() {
  GetSkinData();
  CalcRects();
  const int w = std::max(1, Width()), h = std::max(1, Height());
  TBitmap b(w, h);
  TCanvas c(b);
  // The pressed look needs the pointer on the button as well as the press, so dragging off a held
  // button shows it raised.
  const bool hot = FButtonActive, down = FButtonDown && FButtonActive;
  if (!FSkin.HasRecord()) {
    // In the plain look, the frame ends one column inside the button, which is then drawn over it
    // in the default face.
    const int fw = FButtonMode ? std::max(0, FButtonRect.Left + 1) : w;
    c.Brush().SetColor(FDefaultColor);
    c.FillRect({0, 0, fw, h});
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect({0, 0, fw, h});
    c.Brush().SetColor(Color());
    c.FrameRect({1, 1, fw - 1, h - 1});
    if (FButtonMode) {
      DrawDefaultButtonFace(c, FButtonRect,
                            down ? TspDefaultFace::dfPressed : hot ? TspDefaultFace::dfHot : TspDefaultFace::dfNormal);
      DrawImage(c, FButtonRect, FButtonImageIndex, true);
    }
    return b;
  }
  const TRect look = Active() ? FSkin.ActiveSkinRect() : FSkin.SkinRect();
  // With the skin font, the look keeps its height and is stretched across between its fixed ends;
  // otherwise it is stretched both ways around its client rectangle.
  if (FUseSkinFont) {
    CreateHSkinImage(FSkin.LOffset(), FSkin.ROffset(), b, *FSkin.Picture(), look, w, h, FSkin.StretchEffect());
  } else {
    TRect cl = FSkin.ClRect();
    CreateStretchImage(b, *FSkin.Picture(), look, cl, true);
  }
  if (FButtonMode) {
    TCanvas bc(b);
    // A separate button record is used only without the skin font; its normal, hot or down piece
    // is copied into FButtonRect.
    const TspDataSkinButtonControl* br = FUseSkinFont ? nullptr : EditButtonRecord();
    if (br) {
      const TBitmap* pic = FSD->ActivePicture(br->PictureIndex);
      TRect piece = SaneRect(br->SkinRect);
      if (hot && !SaneRect(br->ActiveSkinRect).IsEmpty()) piece = SaneRect(br->ActiveSkinRect);
      if (down && !SaneRect(br->DownSkinRect).IsEmpty()) piece = SaneRect(br->DownSkinRect);
      CopyPiece(bc, FButtonRect, pic, PieceOrEmpty(piece, pic));
    } else {
      TRect piece;
      if (!Enabled() && !FSkin.UnEnabledButtonRect().IsEmpty()) piece = FSkin.UnEnabledButtonRect();
      else if (down) piece = FSkin.DownButtonRect();
      else if (hot) piece = FSkin.ActiveButtonRect();
      else if (!FSkin.ButtonRect().IsEmpty() && FButtonRect != FSkin.ButtonRect()) piece = FSkin.ButtonRect();
      CopyPiece(bc, FButtonRect, FSkin.Picture(), PieceOrEmpty(piece, FSkin.Picture()));
    }
    DrawImage(bc, FButtonRect, FButtonImageIndex, true);
  }
  return b;
}

void TspSkinCustomEdit::PaintFrame(TCanvas& c, bool clipText) {
  const TBitmap b = FramePicture();
  const int saved = c.SaveDC();
  // The native edit paints the text area itself, so the non-client paint clips it out.
  if (clipText) c.ExcludeClipRect(FEditRect.Left, FEditRect.Top, FEditRect.Right, FEditRect.Bottom);
  if (FAlphaBlend) {
    TBitmap back(b.Width(), b.Height());
    {
      TCanvas bc(back);
      GetParentImage(this, bc);
    }
    // The frame is blended with the parent's image at factor 1 - FAlphaBlendValue/255: 0 for 255,
    // about 0.5 for 128.
    DrawMorph(c, 0, 0, b, back, 1.0 - FAlphaBlendValue / 255.0, TMorphKind::mkDefault);
  } else {
    c.Draw(0, 0, b);
  }
  c.RestoreDC(saved);
}

void TspSkinCustomEdit::RepaintFrame() {
  // RDW_FRAME makes the window receive WM_NCPAINT as well as a client repaint.
  if (HandleAllocated()) RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TspSkinCustomEdit::EraseBackground(TCanvas& canvas) {
  // The text area's background: the client piece of the look (or the default colour), under
  // what the native edit paints without a background of its own.
  GetSkinData();
  const TRect client = ClientRect();
  if (client.IsEmpty()) return;
  if (!FSkin.HasRecord()) {
    canvas.Brush().SetColor(FDefaultColor);
    canvas.FillRect(client);
  } else {
    const TRect look = Active() ? FSkin.ActiveSkinRect() : FSkin.SkinRect();
    const TRect cl = FSkin.ClRect();
    // The client piece of the current look, in picture coordinates.
    const TRect piece{look.Left + cl.Left, look.Top + cl.Top, look.Left + cl.Right, look.Top + cl.Bottom};
    // lo and ro are how far the look's fixed ends reach into the client piece. With LOffset 10 and
    // a client starting at 4, lo is 6.
    const int lo = std::max(0, FSkin.LOffset() - cl.Left),
              ro = std::max(0, cl.Right + FSkin.ROffset() - FSkin.SkinRect().Width());
    TBitmap b(1, 1);
    CreateHSkinImage(std::min(lo, piece.Width()), std::min(ro, piece.Width()), b, *FSkin.Picture(),
                     ClipPiece(piece, FSkin.Picture()), client.Width(), client.Height(), FSkin.StretchEffect());
    if (FAlphaBlend) {
      TBitmap back(client.Width(), client.Height());
      {
        TCanvas bc(back);
        // The parent's image is shifted by the text rectangle's offset, so the blended background
        // lines up with where the client sits in the window.
        bc.SetViewportOrg({-(FEditRect.Left), -(FEditRect.Top)});
        GetParentImage(this, bc);
      }
      DrawMorph(canvas, 0, 0, b, back, 1.0 - FAlphaBlendValue / 255.0, TMorphKind::mkDefault);
    } else if (FUseSkinFont) {
      canvas.Draw(0, 0, b);
    } else {
      // Without the skin font, the client piece is also stretched to the client's height.
      canvas.StretchDraw(client, b);
    }
  }
  // Each image button in its state: pressed over it, hot, else normal (a state's image only
  // when the list holds it).
  auto image = [&](const TImageButton& ib, int normal, int hot, int down) {
    const auto valid = [&](int i) { return FImages && i >= 0 && i < FImages->Count(); };
    int index = normal;
    if (ib.Down && ib.MouseIn && valid(down)) index = down;
    else if (ib.MouseIn && valid(hot)) index = hot;
    DrawImage(canvas, ib.R, index, false);
  };
  image(FLeft, FLeftImageIndex, FLeftImageHotIndex, FLeftImageDownIndex);
  image(FRight, FRightImageIndex, FRightImageHotIndex, FRightImageDownIndex);
}

void TspSkinCustomEdit::CreateWnd() {
  TspCustomEdit::CreateWnd();
  // The 2-pixel margins and the image layout belong to the native window, so they are set again on
  // each new one.
  SendMessage(WindowHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 2);
  LayoutImageButtons();
}

void TspSkinCustomEdit::MouseEnter() {
  if (FMouseIn) return;
  FMouseIn = true;
  auto alive = FLife.LocalWatch();
  // A focused edit already shows the active look, so entering repaints only an unfocused skinned
  // edit. OnMouseEnter fires on each entry.
  if (FSkin.HasRecord() && !Focused()) {
    ApplyFont();
    RepaintFrame();
    Invalidate();
  }
  if (OnMouseEnter) OnMouseEnter(this);
}

void TspSkinCustomEdit::MouseLeave() {
  if (!FMouseIn) return;
  FMouseIn = false;
  // Leaving drops the button's hot and pressed states and the image buttons' hover; a change to
  // the button repaints the plain look too.
  const bool button = FButtonActive || FButtonDown;
  FButtonActive = FButtonDown = false;
  FLeft.MouseIn = FRight.MouseIn = false;
  auto alive = FLife.LocalWatch();
  if ((FSkin.HasRecord() && !Focused()) || button) {
    ApplyFont();
    RepaintFrame();
    Invalidate();
  }
  if (OnMouseLeave) OnMouseLeave(this);
}

void TspSkinCustomEdit::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_NCCALCSIZE: {
      if (!m.LParam) return;
      // With WParam set, LParam points to NCCALCSIZE_PARAMS and the first rectangle is the new
      // window rectangle; otherwise it points to a single rectangle.
      TRect& r = m.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0]
                          : *reinterpret_cast<TRect*>(m.LParam);
      // The client is the text area, laid out for the size the window takes (the control may
      // not have it yet while it is being sized).
      const int w = r.Width(), h = r.Height();
      GetSkinData();
      CalcRects(w, h);
      const TRect e = FEditRect;
      // The client becomes FEditRect clamped inside the window. A plain 121 x 20 edit in button
      // mode gets a client 97 x 16 at (2,2).
      r = {r.Left + std::clamp(e.Left, 0, w), r.Top + std::clamp(e.Top, 0, h),
           r.Left + std::clamp(e.Right, 0, w), r.Top + std::clamp(e.Bottom, 0, h)};
      if (r.Right < r.Left) r.Right = r.Left;
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      m.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      // Paints through the window DC, which covers the frame, and clips out the text area.
      HDC dc = GetWindowDC(WindowHandle());
      if (!dc) return;
      PaintFrame(*dc, true);
      ReleaseDC(WindowHandle(), dc);
      return;
    }
    case WM_NCPAINTCOPY:
      // The copy messages paint into a DC the caller supplies, with or without the text area
      // clipped, and answer with the constants the caller checks.
      if (m.WParam) PaintFrame(*reinterpret_cast<HDC>(m.WParam), false);
      m.Result = kNcPaintCopyAnswer;
      return;
    case WM_NCPAINTCOPYEX:
      if (m.LParam != kNcPaintCopyExParam) break;
      if (m.WParam) PaintFrame(*reinterpret_cast<HDC>(m.WParam), true);
      m.Result = kNcPaintCopyExParam;
      return;
    case WM_NCHITTEST: {
      TPoint p = PointFromLParam(m.LParam);
      if (HandleAllocated()) {
        TRect wr;
        GetWindowRect(WindowHandle(), wr);
        // Converts the screen point into window coordinates, the space that FEditRect and
        // FButtonRect use.
        p = {p.X - wr.Left, p.Y - wr.Top};  // window coordinates
      }
      if (p.X < 0 || p.Y < 0 || p.X >= Width() || p.Y >= Height()) {
        m.Result = HTNOWHERE;
        return;
      }
      // Hit testing also serves as pointer tracking: any point inside the window counts as the
      // mouse entering.
      MouseEnter();
      // The image button rectangles are in client coordinates, so the point is shifted by the text
      // rectangle's origin.
      const TPoint cp{p.X - FEditRect.Left, p.Y - FEditRect.Top};
      const bool leftIn = FLeft.R.Contains(cp), rightIn = FRight.R.Contains(cp);
      if (leftIn != FLeft.MouseIn || rightIn != FRight.MouseIn) {
        FLeft.MouseIn = leftIn, FRight.MouseIn = rightIn;
        Invalidate();
      }
      // The hit codes 104 and 105 mark the left and right image buttons, HTHSCROLL marks the
      // built-in button, and HTVSCROLL marks the rest of the frame. The mouse messages below
      // receive these codes in WParam.
      if (FLeft.MouseIn) {
        m.Result = 104;
        return;
      }
      if (FRight.MouseIn) {
        m.Result = 105;
        return;
      }
      if (FButtonMode && FButtonRect.Contains(p)) {
        m.Result = HTHSCROLL;
        return;
      }
      m.Result = FEditRect.Contains(p) ? HTCLIENT : HTVSCROLL;
      return;
    }
    case WM_NCMOUSEMOVE: {
      // Moving over the frame makes the button hot only while the pointer is on it.
      const bool hot = FButtonMode && m.WParam == HTHSCROLL;
      if (hot != FButtonActive) {
        FButtonActive = hot;
        RepaintFrame();
      }
      return;
    }
    case WM_MOUSEMOVE: {
      // Over the text the button is cold; while it is held (captured) it shows pressed only
      // with the pointer on it.
      const TPoint c = PointFromLParam(m.LParam);
      // Client coordinates are shifted back into window coordinates to test against FButtonRect.
      const TPoint p{c.X + FEditRect.Left, c.Y + FEditRect.Top};
      const bool hot = FButtonDown && FButtonRect.Contains(p);
      if (hot != FButtonActive) {
        FButtonActive = hot;
        RepaintFrame();
      }
      // While the button is held, moves are swallowed so the native edit does not select text.
      if (FButtonDown) return;
      break;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // An image button records its press and takes the focus; its click comes on release.
      if (m.WParam == 104 || m.WParam == 105) {
        (m.WParam == 104 ? FLeft : FRight).Down = true;
        SetFocus();
        if (alive) Invalidate();
        return;
      }
      if (m.WParam == HTHSCROLL && FButtonMode) {
        FButtonDown = FButtonActive = true;
        // Capture keeps the button-up message coming to this window even when the pointer is
        // released elsewhere.
        SetCapture(WindowHandle());
        RepaintFrame();
        return;
      }
      // A click on the frame around the text only focuses the edit.
      if (m.WParam == HTVSCROLL) {
        SetFocus();
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FButtonDown) {
        // The release of a press on the built-in button (it holds the capture).
        ReleaseCapture();
        if (!alive) return;
        FButtonDown = false;
        TRect wr;
        GetWindowRect(WindowHandle(), wr);
        TPoint s;
        GetCursorPos(s);
        // The release point is read from the cursor and converted to window coordinates; the click
        // fires only when it is still over the button.
        const TPoint p{s.X - wr.Left, s.Y - wr.Top};
        const bool over = FButtonRect.Contains(p);
        FButtonActive = over;
        RepaintFrame();
        if (!over) return;
        SetFocus();
        if (alive && OnButtonClick) OnButtonClick(this);
        return;
      }
      break;
    case WM_NCLBUTTONUP:
      // An image button clicks only when the release comes on the same button that was pressed.
      if ((m.WParam == 104 && FLeft.Down) || (m.WParam == 105 && FRight.Down)) {
        const bool left = m.WParam == 104;
        (left ? FLeft : FRight).Down = false;
        Invalidate();
        const TNotifyEvent& e = left ? OnLeftButtonClick : OnRightButtonClick;
        if (e) e(this);
        return;
      }
      break;
    case CM_MOUSEENTER:
      TspCustomEdit::WndProc(m);
      if (alive) MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TspCustomEdit::WndProc(m);
      // While the button is held, leaving is ignored, so the pressed state lasts until
      // WM_LBUTTONUP.
      if (alive && !FButtonDown) MouseLeave();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TspCustomEdit::WndProc(m);
      if (!alive) return;
      // Focus changes the active state, so the font colour, the image layout and the look are
      // refreshed.
      ApplyFont();
      LayoutImageButtons();
      RepaintFrame();
      Invalidate();
      return;
    case CM_FONTCHANGED:
      // A font the program gives (UseSkinFont off, or no skin) brings its own height.
      TspCustomEdit::WndProc(m);
      if (alive) FollowFontHeight();
      return;
    case CM_ENABLEDCHANGED:
      TspCustomEdit::WndProc(m);
      if (!alive) return;
      ApplyFont();
      RepaintFrame();
      Invalidate();
      return;
    case WM_CHECKPARENTBG:
      // Only a blended edit shows the parent through its frame and background, so only then does a
      // parent background change call for a repaint.
      if (FAlphaBlend) {
        RepaintFrame();
        Invalidate();
      }
      return;
    default:
      break;
  }
  TspCustomEdit::WndProc(m);
}

}  // namespace velvora::engine
