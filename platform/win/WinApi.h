#pragma once
// The window core: windows and their procedures, the message queue and loops, timers, input,
// activation, focus, painting, regions, layered windows and monitors. Everything runs on one UI
// thread; only PostMessage, PostThreadMessage and PostCall may be called from other threads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Region.h"
#include "platform/backends/Backend.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {

// --- Backend
// Installs a backend, tearing down every window, timer and message of the previous one. The
// calling thread becomes the UI thread.
void InstallWindowBackend(std::unique_ptr<IWindowBackend> backend);
// The backend in force; the first call picks one from VELVORA_PLATFORM (headless, x11), by
// default x11 when DISPLAY is set and the x11 backend is built, else headless.
IWindowBackend& WindowBackend();
// Destroys every window and drops timers and queued messages (the backend stays).
void ResetWindowCore();
// The backend's window behind a top-level window (0 for children and stale handles).
TNativeId GetNativeWindow(HWND hwnd);

// --- Window classes
struct WNDCLASS {
  UINT style = 0;               // CS_*
  WNDPROC lpfnWndProc;          // empty: DefWindowProc
  std::string lpszClassName;
  int cursor = IDC_ARROW;       // standard cursor id shown over the client area, 0: none
  std::optional<TColor> background;  // what WM_ERASEBKGND fills with; none: nothing
};
bool RegisterClass(const WNDCLASS& wc);  // false when the name is taken
bool UnregisterClass(const std::string& className);
bool GetClassInfo(const std::string& className, WNDCLASS& wc);
std::string GetClassName(HWND hwnd);

// --- Creating and destroying
// x, y are parent-client coordinates for a child, screen coordinates otherwise. For a child,
// parent is the parent; for a top-level window it is the owner. lpParam reaches WM_CREATE.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent,
                    UINT_PTR id = 0, void* lpParam = nullptr);
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// --- Procedures
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Replaces the base procedure and returns the previous one (call it with CallWindowProc).
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);
// Subclasses run newest first, before the base procedure. Installing an id again replaces its
// procedure and data in place. Removal by id works in any order, also from inside a call.
bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR refData = 0);
bool RemoveWindowSubclass(HWND hwnd, UINT_PTR id);
bool GetWindowSubclass(HWND hwnd, UINT_PTR id, DWORD_PTR* refData);
// From inside a subclass: the next older subclass, or the base procedure.
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Messages and loops
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. hwnd may be nullptr for a thread message. False for an invalid window (checked
// on the UI thread; a post from another thread to a window destroyed meanwhile is dropped).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread: runs call on the UI thread in queue order.
void PostCall(std::function<void()> call);
// Deferred delete, the one way objects die from inside their own handlers: release runs on the
// posted calls, and (when window is given) only once no procedure of window is on the stack, so
// a nested loop in the window's procedure cannot free it under that procedure. UI thread.
void PostRelease(HWND window, std::function<void()> release);
template <class T>
void DeleteLater(std::unique_ptr<T> object, HWND window = nullptr) {
  if (!object) return;
  PostRelease(window, [p = std::shared_ptr<T>(std::move(object))]() mutable { p.reset(); });
}
// The same for a component others may free first (its owner, a program holding it): it is
// freed then unless it is gone by then.
void DeleteLater(TComponent* component, HWND window = nullptr);
void PostQuitMessage(int exitCode);
// False on WM_QUIT. Waits (without spinning) until a message arrives. Also false when a
// scripted backend ran out of input.
bool GetMessage(MSG& msg);
bool PeekMessage(MSG& msg, UINT removeFlags);
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
// Dispatches everything pending without waiting; false once WM_QUIT was seen (it stays
// pending for the outer loop).
bool ProcessMessages();
// Runs a nested loop until done() is true. False when it ended otherwise: WM_QUIT (re-posted
// for the outer loop) or a scripted backend out of input.
bool RunModalLoop(const std::function<bool()>& done);
bool QuitPosted();
int QuitExitCode();
bool InSendMessage();

// --- Time
DWORD GetTickCount();
uint64_t GetTickCount64();
DWORD GetMessageTime();
TPoint GetMessagePos();
// Lets messages run for ms milliseconds of the core's clock.
void Delay(uint32_t ms);
// Periodic timer. With a window, (hwnd, id) names it and a second call replaces it; without a
// window a fresh id is returned. WM_TIMER goes out when the queue is otherwise empty, in due
// order. Intervals below 1 ms count as 1.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = {});
bool KillTimer(HWND hwnd, UINT_PTR id);

// --- Tree
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);  // nullptr: the front top-level window
bool IsChild(HWND parent, HWND hwnd);
std::vector<HWND> GetChildWindows(HWND hwnd);  // direct children, front to back
std::vector<HWND> GetTopLevelWindows();        // front to back
HWND SetParent(HWND hwnd, HWND newParent);

// --- Attributes
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
bool SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);  // asks the window: WM_GETTEXTLENGTH, then WM_GETTEXT
// The component that stands for the window (a form, a control), or nullptr. Only the class
// library's window procedure sets it, and only to the windowed control that owns the window.
void SetWindowComponent(HWND hwnd, TComponent* component);
TComponent* GetWindowComponent(HWND hwnd);

// --- Geometry
bool GetWindowRect(HWND hwnd, TRect& rect);  // screen
bool GetClientRect(HWND hwnd, TRect& rect);  // (0, 0, width, height)
bool ClientToScreen(HWND hwnd, TPoint& p);
bool ScreenToClient(HWND hwnd, TPoint& p);
// Points from one window's client coordinates to another's (nullptr: the screen).
int MapWindowPoints(HWND from, HWND to, TPoint* points, int count);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool ShowWindow(HWND hwnd, int cmd);
bool IsWindowVisible(HWND hwnd);  // the window and its ancestors are shown
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool BringWindowToTop(HWND hwnd);
// The bounds the window has when neither minimized nor maximized.
bool GetNormalBounds(HWND hwnd, TRect& rect);
HWND WindowFromPoint(TPoint screen);
HWND ChildWindowFromPoint(HWND parent, TPoint client);  // nearest visible child or parent

// --- Files dropped from other programs
// The window takes files dropped on it (WS_EX_ACCEPTFILES); its top-level window tells the
// window system so. A drop goes to the window under the point that takes files, else to its
// nearest ancestor that does, as WM_DROPFILES with WParam a const TDropFiles* (valid during
// the message).
struct TDropFiles {
  std::vector<std::string> Files;  // local paths, in the order the source gave them
  TPoint Point;                    // client coordinates of the window the message goes to
};
void DragAcceptFiles(HWND hwnd, bool accept);
inline const TDropFiles& DropFilesOf(WPARAM wParam) { return *reinterpret_cast<const TDropFiles*>(wParam); }

// --- Input state
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
bool GetCursorPos(TPoint& p);
bool SetCursorPos(int x, int y);
HCURSOR LoadCursor(int standardId);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
bool TrackMouseEvent(TRACKMOUSEEVENT& tme);
int16_t GetKeyState(int vk);  // high bit: down
int16_t GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();
bool SetDoubleClickTime(UINT ms);

// --- Activation, enabling, focus
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
bool EnableWindow(HWND hwnd, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The next (or previous) tab stop after control inside dialog (WS_TABSTOP, visible, enabled;
// WS_EX_CONTROLPARENT children are searched into). Wraps around.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);
// The next (or previous) control of control's group (a group starts at a WS_GROUP child and
// runs to the next one; visible, enabled). Wraps around inside the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous);
// Dialog keys for dialog: Tab / Shift+Tab move the focus over the tab stops, the arrows inside
// the group, Enter sends WM_COMMAND IDOK and Esc IDCANCEL to the dialog, unless the focused
// control asks for the key: WM_GETDLGCODE (wParam the key, lParam &msg) answering
// DLGC_WANTTAB, DLGC_WANTARROWS or DLGC_WANTALLKEYS / DLGC_WANTMESSAGE. The characters of used
// keys are eaten too. True when the message was used.
bool IsDialogMessage(HWND dialog, const MSG& msg);

// --- Painting
bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase);  // client coordinates
bool InvalidateRgn(HWND hwnd, const TRegion* region, bool erase);
bool ValidateRect(HWND hwnd, const TRect* rect);
bool RedrawWindow(HWND hwnd, const TRect* rect, const TRegion* region, UINT flags);
bool UpdateWindow(HWND hwnd);
bool GetUpdateRect(HWND hwnd, TRect* rect, bool erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps);
HDC GetDC(HWND hwnd);        // client area, clipped to what is visible
HDC GetWindowDC(HWND hwnd);  // whole window
int ReleaseDC(HWND hwnd, HDC dc);
// Paints the window (frame, background, client, then children) into dc, the window's top-left
// at dc's logical origin. flags: PRF_*.
bool PrintWindow(HWND hwnd, HDC dc, LPARAM flags);
// Presents every damaged back-buffer area now (done anyway before the loop waits).
void FlushWindows();

// --- The caret: one per program, owned by a window (usually the focus). Created hidden;
// ShowCaret / HideCaret nest (it shows when every HideCaret was matched, the creation's
// included). While shown it blinks every GetCaretBlinkTime ms on the core's clock, drawn
// inverted over the owner's client area on top of what the window painted; moving or showing
// it starts the blink with the caret on. Destroying the owner destroys the caret.
bool CreateCaret(HWND hwnd, const TBitmap* shape, int width, int height);  // shape: reserved
bool DestroyCaret();
bool SetCaretPos(int x, int y);  // owner's client coordinates
bool GetCaretPos(TPoint& p);
bool ShowCaret(HWND hwnd);  // nullptr: the caret's owner
bool HideCaret(HWND hwnd);
UINT GetCaretBlinkTime();
bool SetCaretBlinkTime(UINT ms);
// The caret's owner, rectangle (owner client coordinates) and whether it shows now; false
// without a caret.
bool GetCaretState(HWND& owner, TRect& rect, bool& shownNow);

// --- Control colours. A control asks its parent with WM_CTLCOLOR... (wParam the canvas it
// paints with, lParam the control); the answer is the background brush, the canvas's text
// colour and background mode set. DefWindowProc answers with the system colours: window
// colours for edits and list boxes, the face colour for statics, buttons and dialogs.
HBRUSH GetSysColorBrush(int index);
HBRUSH CreateSolidBrush(TColor color);
HBRUSH GetStockObject(int object);  // NULL_BRUSH
bool DeleteObject(HBRUSH brush);     // nothing to free; true
// The colour a brush paints; false for the null brush (and for no brush at all).
bool GetBrushColor(HBRUSH brush, TColor& color);
TColor SetTextColor(HDC dc, TColor color);  // returns the previous value
TColor SetBkColor(HDC dc, TColor color);
int SetBkMode(HDC dc, int mode);
// What a control does before painting: asks its parent (DefWindowProc's answer when the
// control has no parent or the parent answers nothing).
HBRUSH GetControlBrush(HWND control, UINT ctlColorMessage, HDC dc);

// --- A window's own scroll bars (WS_VSCROLL / WS_HSCROLL): they take non-client space (the
// client area shrinks), answer HTVSCROLL / HTHSCROLL, and DefWindowProc tracks a press on them
// (arrows and page areas repeat while held, the thumb drags) sending WM_VSCROLL / WM_HSCROLL.
// SetScrollInfo clamps page and position, shows the bar when the range scrolls and hides it
// otherwise (SIF_DISABLENOSCROLL: shown but disabled). Positions are 32-bit throughout.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);  // the new position
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);  // fills what info.fMask names
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);  // the previous position
int GetScrollPos(HWND hwnd, int bar);
bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos);
bool ShowScrollBar(HWND hwnd, int bar, bool show);
bool EnableScrollBar(HWND hwnd, int bar, UINT arrows);  // ESB_*
// For controls that draw their own (skinned) bars over the same scroll state: the window's
// standard bars of `bar` never show (no non-client space, no hit codes, no tracking), whatever
// SetScrollInfo or the style says later; the state is kept and works as usual.
bool HideStandardScrollBars(HWND hwnd, int bar, bool hide);
// A standard bar shows now (the style has it and it is not hidden for skinned bars).
bool StandardScrollBarShown(HWND hwnd, int bar);

// --- Sounds and cursors
// Asks the window system for its alert sound (type: MB_*).
bool MessageBeep(UINT type);

// --- Opening links and files
enum class TOpenResult { Opened, Refused, NotStarted };
// The command that opens target (an address or a file) with the desktop's opener: the opener
// and the target as its one argument. Nothing for a target it refuses: an empty one, one that
// starts with '-' (the opener would read it as an option) or one holding a control character.
std::optional<std::vector<std::string>> OpenerCommand(const std::string& target);
// Starts that command (never through a shell, not waited for): Refused for a refused target,
// NotStarted when the opener could not be started.
TOpenResult ShellOpen(const std::string& target);
// A cursor made from a picture (straight alpha) with its hot spot; the backend shows it like a
// standard one. nullptr for an empty picture.
HCURSOR CreatePictureCursor(const TBitmap& picture, TPoint hotSpot);
bool DestroyCursor(HCURSOR cursor);  // standard cursors stay

// --- Regions and transparency
// The window keeps a copy (window coordinates); nullptr removes the region.
int SetWindowRgn(HWND hwnd, const TRegion* region, bool redraw);
int GetWindowRgn(HWND hwnd, TRegion& region);  // RGN_ERROR without a region
bool SetLayeredWindowAttributes(HWND hwnd, TColor key, uint8_t alpha, DWORD flags);
// pos/size move and size the window when given; picture (straight alpha) becomes its content
// from srcPos, scaled by blend.SourceConstantAlpha. ULW_ALPHA only (colour keys: LWA_COLORKEY).
bool UpdateLayeredWindow(HWND hwnd, const TPoint* pos, const TSize* size, const TBitmap* picture,
                         const TPoint* srcPos, const BLENDFUNCTION& blend, DWORD flags);
// Asked at the moment of use: a compositor may start or end while the program runs. When it
// does, every top-level window gets WM_DWMCOMPOSITIONCHANGED (posted) and the answers are the
// new ones from then on; windows that draw translucent take their opaque look, or back.
bool WindowCapabilityAvailable(TWindowCapability capability);

// --- Accelerators
// A copy of the entries; the first entry matching a key wins. Stale or null tables match nothing.
HACCEL CreateAcceleratorTable(const std::vector<ACCEL>& entries);
bool DestroyAcceleratorTable(HACCEL table);
std::vector<ACCEL> CopyAcceleratorTable(HACCEL table);
// For WM_KEYDOWN / WM_SYSKEYDOWN (FVIRTKEY entries, modifiers from the key state, all of them
// exactly) and WM_CHAR / WM_SYSCHAR (character entries): sends WM_COMMAND
// MAKEWPARAM(cmd, 1) to hwnd and returns true. A disabled hwnd gets nothing (false).
bool TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg);

// --- Registered messages: one number in 0xC000..0xFFFF per name (case-insensitive), the same
// for every caller. 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(const std::string& name);

// --- Clipboard (UTF-8 text). False / empty when the backend has no clipboard or no text.
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();
// The primary selection, the X11 habit beside the clipboard: an edit offers its selected text,
// a middle click pastes what is offered. False / empty where the backend has none.
bool SetPrimarySelectionText(const std::string& text);
std::string GetPrimarySelectionText();
// Another program may take its time to hand its text over (or never answer): the two calls
// above wait a short while at most (a few hundred ms) and are for callers that need a value
// now. A paste asks instead: hwnd is sent msg once the text is there, wParam tag, lParam a
// const std::string* valid during the message (empty when nothing came, also after a time out
// of about a second); messages, timers and painting go on meanwhile. Where the backend reads at
// once the message comes before this returns; a window destroyed meanwhile hears nothing.
void RequestClipboardText(HWND hwnd, UINT msg, WPARAM tag, bool primary = false);

// --- Tray icons
// NIM_ADD shows an icon for (hWnd, uID); false when there is no tray (nothing is kept; add it
// again on the "TaskbarCreated" message) or for a stale hWnd. Adding a known icon updates it.
// NIM_MODIFY changes what uFlags names, NIM_DELETE removes it. An icon goes with its window.
// Every top-level window gets RegisterWindowMessage("TaskbarCreated") (posted) whenever a tray
// appears, so icons can be added again, and RegisterWindowMessage("TrayGone") when the tray
// ends: no icon shows then, and a window hidden into the tray has to come back by itself.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);
bool TrayAvailable();
// A minimized window stays reachable (a window manager's task bar lists it); without, a
// window put out of sight should stay shown instead.
bool TaskbarAvailable();
// True once a tray shows the icon (has embedded it); waits up to waitMs of the core's clock
// for that, letting messages run. A program hides a window into the tray only after this.
bool TrayIconShown(HWND owner, UINT id, uint32_t waitMs = 0);
// The core's window standing for an icon (a picture of it shows in the tray), or nullptr.
HWND GetTrayIconWindow(HWND owner, UINT id);

// --- Monitors and metrics
HMONITOR MonitorFromPoint(TPoint p, DWORD flags);
HMONITOR MonitorFromRect(const TRect& rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& info);
int GetMonitorCount();
// SPI_GETWORKAREA (the primary monitor's work area into *value as TRect*),
// SPI_GETDRAGFULLWINDOWS (BOOL*).
bool SystemParametersInfo(UINT action, void* value);
int GetSystemMetrics(int index);

}  // namespace velvora::platform
