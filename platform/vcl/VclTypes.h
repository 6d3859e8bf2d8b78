#pragma once
// Values shared by the class library: messages between controls, shift states, alignment,
// anchors, cursors, modal results and the event signatures.

#include <cstdint>
#include <functional>

#include "platform/win/WinTypes.h"
#include "platform/backends/Backend.h"

namespace velvora::platform {

// A message as a control's window procedure sees it; Result is what the sender gets back.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage&)>;

// Messages between the class library's controls (never sent by the window core).
//  CM_CANCELMODE    LParam: the control that ends the mode (TControl*): the one whose window
//                   got WM_CANCELMODE, or the control taking the focus. Menus, drop-down lists
//                   and pressed states close.
//  CM_DIALOGKEY     WParam: Tab, an arrow, Enter or Esc that the focused control did not claim;
//                   sent to the form, which moves the focus (Tab, arrows) or offers the key to
//                   every control (Enter: the default button, Esc: the cancel button).
//                   Result 1: used.
//  CM_DIALOGCHAR    WParam: a character the focused control does not take (WM_GETDLGCODE
//                   without DLGC_WANTCHARS, or Alt+character); offered to every control of the
//                   form for its accelerator ("&Yes"). Result 1: used.
//  CM_WANTSPECIALKEY WParam: Tab, an arrow, Enter or Esc; a control answers 1 to keep it.
//  CM_FOCUSCHANGED  LParam: the control that now has the focus (TWinControl*); reaches every
//                   control of the form.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT
  CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_CANCELMODE = CM_BASE + 4,
  CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13,
  CM_FONTCHANGED = CM_BASE + 14, CM_CURSORCHANGED = CM_BASE + 15,
  CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20,
  CM_WANTSPECIALKEY = CM_BASE + 30, CM_RELEASE = CM_BASE + 33, CM_HINTSHOW = CM_BASE + 48, CM_ACTIONUPDATE = CM_BASE + 60;
// Notifications reflected to the control they concern.
inline constexpr UINT CN_BASE = 0xBC00;
// A parent reflects WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR... and the scroll
// messages of a child control back to it as CN_... (same parameters; the answer goes back to
// the sender), so a control handles its own notifications and colours.
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND, CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_NOTIFY = CN_BASE + WM_NOTIFY, CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
  CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_VSCROLL = CN_BASE + WM_VSCROLL,
  CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT, CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX,
  CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN, CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG,
  CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR,
  CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;

// Shift state of mouse and key events.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                             ssMiddle = 32, ssDouble = 64;
// The shift keys held now plus the buttons in a mouse message's wParam.
TShiftState KeysToShiftState(WPARAM mouseKeys);
TShiftState KeyboardShiftState();

inline constexpr TMouseButton mbLeft = TMouseButton::Left, mbRight = TMouseButton::Right,
                              mbMiddle = TMouseButton::Middle;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TAnchors = uint8_t;
inline constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// Cursor numbers (negative: built in; positive: registered in TScreen::Cursors, e.g. by skins).
using TCursor = int;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                         crUpArrow = -10, crHourGlass = -11, crNo = -18, crHandPoint = -21,
                         crSizeAll = -22;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = 3,
                              mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8;

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
// Key may be set to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, uint32_t& key)>;

}  // namespace velvora::platform
