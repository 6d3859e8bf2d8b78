#pragma once
// Handles, message numbers, codes and structures of the window core. Numbers are the ones the
// engine is written against, so values stored in skins and form data keep their meaning.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backends/KeyCodes.h"  // virtual-key codes and cursor ids
#include "platform/base/FormDirectory.h"
#include "platform/base/Geometry.h"

namespace velvora::platform {

class TCanvas;
class TBitmap;

// A window handle: an id into the core's window table plus a generation, never a pointer the
// core dereferences. The handle of a destroyed window stays invalid even when its table slot is
// reused.
struct HWND__;
using HWND = HWND__*;
// A device context is a canvas: handed out by the core (GetDC, BeginPaint) or by a caller.
using HDC = TCanvas*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

using UINT = uint32_t;
using DWORD = uint32_t;
using BOOL = int;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// A subclass gets the id and data it was installed with; DefSubclassProc calls the next one.
using SUBCLASSPROC =
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, UINT_PTR id, DWORD_PTR refData)>;
using TIMERPROC = std::function<void(HWND, UINT msg, UINT_PTR id, DWORD time)>;

// Handle <-> message parameter. Handles travel in WPARAM/LPARAM as the engine expects.
inline WPARAM HandleToWParam(HWND h) { return reinterpret_cast<WPARAM>(h); }
inline LPARAM HandleToLParam(HWND h) { return reinterpret_cast<LPARAM>(h); }
inline HWND WParamToHandle(WPARAM w) { return reinterpret_cast<HWND>(w); }
inline HWND LParamToHandle(LPARAM l) { return reinterpret_cast<HWND>(l); }

inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((static_cast<uint32_t>(lo) & 0xFFFFu) |
                                                   (static_cast<uint32_t>(hi) & 0xFFFFu) << 16));
}
inline constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>(static_cast<uint32_t>(MAKELPARAM(lo, hi)));
}
inline constexpr int LOWORD(uintptr_t v) { return static_cast<int>(v & 0xFFFFu); }
inline constexpr int HIWORD(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFFu); }
// Signed coordinates packed in a parameter.
inline constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
inline constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
inline constexpr TPoint PointFromLParam(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
inline constexpr LPARAM PointToLParam(TPoint p) { return MAKELPARAM(p.X, p.Y); }

// --- Messages
inline constexpr UINT
  WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
  WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018,
  WM_ACTIVATEAPP = 0x001C, WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024, WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED = 0x0047, WM_STYLECHANGING = 0x007C, WM_STYLECHANGED = 0x007D,
  WM_DISPLAYCHANGE = 0x007E, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082,
  WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086,
  WM_GETDLGCODE = 0x0087, WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3, WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONUP = 0x00A5, WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDOWN = 0x00A7,
  WM_NCMBUTTONUP = 0x00A8, WM_NCMBUTTONDBLCLK = 0x00A9, WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
  WM_ENTERIDLE = 0x0121, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
  WM_SIZING = 0x0214, WM_CAPTURECHANGED = 0x0215, WM_MOVING = 0x0216,
  WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232, WM_DROPFILES = 0x0233, WM_NCMOUSEHOVER = 0x02A0,
  WM_MOUSEHOVER = 0x02A1, WM_NCMOUSELEAVE = 0x02A2, WM_MOUSELEAVE = 0x02A3, WM_PRINT = 0x0317,
  WM_PRINTCLIENT = 0x0318, WM_DWMCOMPOSITIONCHANGED = 0x031E, WM_USER = 0x0400,
  WM_APP = 0x8000;
inline constexpr UINT
  WM_PARENTNOTIFY = 0x0210, WM_CONTEXTMENU = 0x007B, WM_CHILDACTIVATE = 0x0022,
  WM_DRAWITEM = 0x002B, WM_NOTIFY = 0x004E, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
  WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134, WM_CTLCOLORBTN = 0x0135,
  WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137, WM_CTLCOLORSTATIC = 0x0138;

// --- Brushes as the WM_CTLCOLOR... messages hand them around: values, not objects (nothing to
// free). A system-colour brush, a solid colour, or the null brush (paint no background).
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
inline constexpr int NULL_BRUSH = 5;  // GetStockObject

// WM_DRAWITEM's lParam (the owner-drawn control's item); WM_NOTIFY's lParam starts with NMHDR.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemAction = 0, itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  TRect rcItem;
  uintptr_t itemData = 0;
};
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// --- Scroll bars. WM_HSCROLL / WM_VSCROLL: LOWORD(wParam) the code; for SB_THUMBPOSITION and
// SB_THUMBTRACK the position travels whole (32 bits) from bit 16 up: read it with
// ScrollPosFromWParam (HIWORD gives only its low 16 bits). lParam: the scroll bar control, or
// 0 for a window's own bars.
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1,
                     SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3,
                     SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                     SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
                      SIF_TRACKPOS = 0x10, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT ESB_ENABLE_BOTH = 0, ESB_DISABLE_LTUP = 1, ESB_DISABLE_RTDN = 2,
                      ESB_DISABLE_BOTH = 3;
struct SCROLLINFO {
  UINT fMask = SIF_ALL;
  int nMin = 0, nMax = 0;
  UINT nPage = 0;
  int nPos = 0, nTrackPos = 0;
};
inline constexpr WPARAM MakeScrollWParam(int code, int pos) {
  return (static_cast<WPARAM>(static_cast<uint32_t>(pos)) << 16) | static_cast<WPARAM>(code & 0xFFFF);
}
inline constexpr int ScrollPosFromWParam(WPARAM w) {
  return static_cast<int>(static_cast<uint32_t>(w >> 16));
}

// MessageBeep kinds.
inline constexpr UINT MB_OK = 0x0, MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20,
                      MB_ICONEXCLAMATION = 0x30, MB_ICONASTERISK = 0x40;

// --- Hit-test codes (WM_NCHITTEST)
inline constexpr int
  HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
  HTGROWBOX = 4, HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8,
  HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
  HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTOBJECT = 19,
  HTCLOSE = 20, HTHELP = 21;

// --- System commands (WM_SYSCOMMAND); the low four bits carry extra information.
inline constexpr UINT
  SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
  SC_NEXTWINDOW = 0xF040, SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120,
  SC_DRAGMOVE = 0xF012;  // SC_MOVE | HTCAPTION: move by the caption
// Sizing edges: WM_SIZING's wParam and the low bits of SC_SIZE.
inline constexpr UINT
  WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5,
  WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;

// --- Styles
inline constexpr DWORD
  WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
  WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
  WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
  WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
  WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD
  WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008, WS_EX_ACCEPTFILES = 0x00000010, WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_TOOLWINDOW = 0x00000080, WS_EX_WINDOWEDGE = 0x00000100, WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTROLPARENT = 0x00010000, WS_EX_APPWINDOW = 0x00040000, WS_EX_LAYERED = 0x00080000,
  WS_EX_NOACTIVATE = 0x08000000, WS_EX_NOPARENTNOTIFY = 0x00000004;
// WM_STYLECHANGING / WM_STYLECHANGED (wParam GWL_STYLE or GWL_EXSTYLE, lParam STYLESTRUCT*);
// a WM_STYLECHANGING handler may change styleNew.
struct STYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};
// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008, CS_SAVEBITS = 0x0800,
              CS_DROPSHADOW = 0x00020000;

// --- Mouse
inline constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004,
                MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010;
inline constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3,
                 MA_NOACTIVATEANDEAT = 4;
inline constexpr DWORD TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_NONCLIENT = 0x10, TME_QUERY = 0x40000000,
               TME_CANCEL = 0x80000000;
// dwHoverTime: HOVER_DEFAULT takes the system's hover time.
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFFu;
struct TRACKMOUSEEVENT {
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = HOVER_DEFAULT;
};

// --- Activation
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

// --- Accelerators: a key with modifiers (or a typed character) standing for a command.
struct HACCEL__;
using HACCEL = HACCEL__*;
inline constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct ACCEL {
  uint8_t fVirt = FVIRTKEY;  // without FVIRTKEY, key is a character matched on WM_CHAR
  uint16_t key = 0;          // virtual-key code or character
  uint16_t cmd = 0;          // WM_COMMAND's LOWORD(wParam); HIWORD is 1 for accelerators
  bool operator==(const ACCEL&) const = default;
};

// --- Tray icons. The callback message goes to hWnd with wParam = uID and lParam = the mouse
// message (WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP/DBLCLK, WM_MBUTTON...).
inline constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4, NIF_INFO = 0x10;
// Balloon icons (dwInfoFlags).
inline constexpr DWORD NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3;
// What the callback message says about a balloon (as its lParam, wParam the icon's id).
inline constexpr UINT NIN_BALLOONSHOW = WM_USER + 2, NIN_BALLOONHIDE = WM_USER + 3,
                      NIN_BALLOONTIMEOUT = WM_USER + 4, NIN_BALLOONUSERCLICK = WM_USER + 5;
// Ours: the desktop's notification server did not take the balloon (none runs, or it hangs);
// the icon's program shows its own.
inline constexpr UINT NIN_BALLOONUNANSWERED = WM_USER + 0x40;
struct NOTIFYICONDATA {
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;                 // which of the fields below count
  UINT uCallbackMessage = 0;       // NIF_MESSAGE
  const TBitmap* hIcon = nullptr;  // NIF_ICON; copied, straight alpha
  std::string szTip;               // NIF_TIP, UTF-8
  // NIF_INFO: a balloon (the desktop's notification) with this text, title and icon; an empty
  // text takes the icon's balloon away.
  std::string szInfo, szInfoTitle;
  DWORD dwInfoFlags = NIIF_NONE;
  UINT uTimeout = 10000;  // ms the balloon stays by itself
};

// --- Keys (the virtual-key codes themselves are in platform/backends/KeyCodes.h)
// WM_GETDLGCODE answers. The message comes with wParam = the key and lParam = the MSG* being
// looked at (0 when a caller only asks in general). DLGC_WANTMESSAGE is DLGC_WANTALLKEYS.
inline constexpr LRESULT DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4,
                 DLGC_WANTMESSAGE = 0x4, DLGC_HASSETSEL = 0x8, DLGC_DEFPUSHBUTTON = 0x10,
                 DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80,
                 DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;
inline constexpr int IDOK = 1, IDCANCEL = 2;

// --- Showing and positioning
inline constexpr int
  SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8, SW_RESTORE = 9;
inline constexpr UINT
  SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080, SWP_NOCOPYBITS = 0x0100, SWP_NOOWNERZORDER = 0x0200,
  SWP_NOSENDCHANGING = 0x0400;
// Insert-after values of SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
struct MINMAXINFO {
  TPoint ptReserved;
  TPoint ptMaxSize;
  TPoint ptMaxPosition;
  TPoint ptMinTrackSize;
  TPoint ptMaxTrackSize;
};
// WM_NCCALCSIZE with wParam true: rgrc[0] comes in as the new window rectangle (parent
// coordinates) and goes out as the client rectangle.
struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];
  WINDOWPOS* lppos = nullptr;
};
// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3,
              GW_OWNER = 4, GW_CHILD = 5;
inline constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
// GetWindowLongPtr indices.
inline constexpr int GWL_EXSTYLE = -20, GWL_STYLE = -16, GWLP_ID = -12, GWLP_USERDATA = -21;

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0, cx = 0, y = 0, x = 0;
  DWORD style = 0;
  std::string lpszName;
  std::string lpszClass;
  DWORD dwExStyle = 0;
};
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// --- Painting
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  TRect rcPaint;  // client coordinates
};
inline constexpr UINT
  RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008, RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040, RDW_ALLCHILDREN = 0x0080, RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400, RDW_NOFRAME = 0x0800;
// WM_PRINT / WM_PRINTCLIENT flags.
inline constexpr LPARAM PRF_CHECKVISIBLE = 0x1, PRF_NONCLIENT = 0x2, PRF_CLIENT = 0x4,
                PRF_ERASEBKGND = 0x8, PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

// --- Layered windows
inline constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;
inline constexpr DWORD ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4;
inline constexpr uint8_t AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  uint8_t BlendOp = AC_SRC_OVER;
  uint8_t BlendFlags = 0;
  uint8_t SourceConstantAlpha = 255;
  uint8_t AlphaFormat = 0;  // AC_SRC_ALPHA: the picture's own alpha counts
};

// --- Monitors
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1,
               MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
  TRect rcMonitor;
  TRect rcWork;
  DWORD dwFlags = 0;
};
inline constexpr UINT SPI_GETWORKAREA = 0x0030, SPI_GETDRAGFULLWINDOWS = 0x0026;

// --- System metrics
inline constexpr int
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
  SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CXICON = 11,
  SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
  SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXSMICON = 49, SM_CYSMICON = 50,
  SM_CYSMCAPTION = 51, SM_CXMAXTRACK = 59, SM_CYMAXTRACK = 60, SM_CXMAXIMIZED = 61,
  SM_CYMAXIMIZED = 62, SM_CXDRAG = 68, SM_CYDRAG = 69, SM_XVIRTUALSCREEN = 76,
  SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
  SM_CMONITORS = 80;

// --- Window capabilities, asked instead of platform versions
enum class TWindowCapability {
  LayeredWindows,  // per-pixel alpha and constant opacity on top-level windows
  Composition,     // a compositor draws the screen (blur behind, shadows)
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt;  // cursor position, screen coordinates
  // The character a key press produces; TranslateMessage turns it into WM_CHAR / WM_SYSCHAR.
  uint32_t character = 0;
};
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;

}  // namespace velvora::platform
