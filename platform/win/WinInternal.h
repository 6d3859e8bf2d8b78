#pragma once
// State of the window core shared by its source files. Not for use outside platform/win.
//
// Rule of the core: a TWnd* is never held across a call that can run a window procedure (a
// send, a dispatch, a loop); after such a call the window is looked up again by handle, since
// the procedure may have destroyed it.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/win/WinApi.h"

namespace velvora::platform::wincore {

struct TSubclass {
  UINT_PTR id = 0;
  std::shared_ptr<SUBCLASSPROC> proc;
  DWORD_PTR data = 0;
  uint64_t seq = 0;  // installation order; calls go from the highest down
};

struct TScrollState {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, trackPos = 0;
  UINT disabledArrows = 0;  // ESB_DISABLE_*
  bool hiddenForSkin = false;
};

struct TWnd {
  HWND handle = nullptr;
  std::string className;
  UINT classStyle = 0;
  int classCursor = IDC_ARROW;
  std::optional<TColor> classBackground;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  LONG_PTR userData = 0;
  std::string text;
  TComponent* component = nullptr;

  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // front to back

  TRect rect;    // parent-client coordinates (screen for a top-level window)
  TRect client;  // client rectangle in window coordinates
  bool minimized = false;
  bool maximized = false;
  // The track sizes WM_GETMINMAXINFO gave at the last size change (0: no maximum); the
  // window system is told them so that its own resizing keeps to them.
  TPoint minTrack{0, 0}, maxTrack{0, 0};
  bool trackSizesShown = false;  // asked since it was last shown
  TRect normalRect;  // rect while neither minimized nor maximized

  std::shared_ptr<WNDPROC> proc;
  std::vector<TSubclass> subclasses;
  uint64_t nextSubclassSeq = 1;

  bool created = false;     // WM_CREATE ran
  bool destroying = false;  // DestroyWindow began
  bool redraw = true;       // WM_SETREDRAW

  std::optional<TRegion> region;  // window coordinates
  TScrollState hscroll, vscroll;

  // Painting: update region in window coordinates, limited to the client area.
  TRegion update;
  bool erasePending = false;
  bool ncPaintPending = false;
  bool beginPaintCalled = false;

  // Top-level windows only.
  TNativeId native = 0;
  std::shared_ptr<TBitmap> backBuffer;
  TRegion damage;  // window coordinates, to present
  uint8_t opacity = 255;
  bool colorKeyed = false;
  TColor colorKey = 0;
  std::optional<TBitmap> layeredPicture;  // UpdateLayeredWindow content
  bool trayIcon = false;  // stands for a tray icon: hit only while the tray shows it

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  int Width() const { return rect.Width(); }
  int Height() const { return rect.Height(); }
};

struct TTimer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 1;
  uint64_t due = 0;
  uint64_t seq = 0;
  std::shared_ptr<TIMERPROC> proc;
  bool queued = false;  // a WM_TIMER for it waits in the queue
  uint64_t key = 0;     // travels in WM_TIMER's lParam for procedure timers
};

struct TDc {
  HWND hwnd = nullptr;
  HWND top = nullptr;
  std::shared_ptr<TBitmap> buffer;
  std::unique_ptr<TCanvas> canvas;
  TRegion area;  // back-buffer coordinates it may touch (damaged on release)
};

struct TClickMemory {
  HWND hwnd = nullptr;
  TMouseButton button = TMouseButton::None;
  bool client = false;
  uint64_t time = 0;
  TPoint pt;
  bool valid = false;
};

struct TTrayIcon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callback = 0;
  HWND window = nullptr;  // the icon's own top-level window
  TBitmap icon;
  std::string tip;
  uint32_t notification = 0;  // the desktop notification showing its balloon (0: none)
};

struct TCore {
  std::unique_ptr<IWindowBackend> backend;
  std::thread::id uiThread;

  struct TSlot {
    uint32_t generation = 1;
    std::unique_ptr<TWnd> wnd;
  };
  std::vector<TSlot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<HWND> topLevels;  // front to back; topmost ones first
  std::map<std::string, WNDCLASS> classes;

  // Posted messages (any thread).
  std::mutex postLock;
  std::deque<MSG> posted;
  std::map<uint64_t, std::function<void()>> calls;
  uint64_t nextCall = 1;
  bool quit = false;
  int quitCode = 0;

  std::deque<MSG> input;  // messages made from backend events, UI thread only

  std::vector<TTimer> timers;
  uint64_t timerSeq = 1;
  UINT_PTR nextTimerId = 0x7FFF0000u;

  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  bool systemActivation = false;  // the window system activates: do not ask it back
  TPoint cursorPos{-100000, -100000};
  bool cursorKnown = false;
  uint8_t keyState[256] = {};
  int cursorId = IDC_ARROW;
  UINT doubleClickTime = 500;
  TClickMemory lastClick;
  HWND trackWindow = nullptr;
  DWORD trackFlags = 0;
  bool trackNonClient = false;  // where the pointer was when tracking began / last moved

  DWORD hoverTime = 400;       // HOVER_DEFAULT
  UINT_PTR hoverTimer = 0;     // runs while TME_HOVER waits
  TPoint hoverOrigin;          // the pointer must stay near it for the hover time

  std::map<uint64_t, std::vector<ACCEL>> accelTables;
  uint64_t nextAccel = 1;
  std::map<std::string, UINT> registeredMessages;  // lower-cased names
  std::vector<TTrayIcon> trayIcons;
  // Clipboard reads asked without waiting (RequestClipboardText), by request number: who hears
  // the text when the backend's SelectionText event brings it.
  struct TTextRequest {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM tag = 0;
  };
  std::map<uint32_t, TTextRequest> textRequests;
  uint32_t nextTextRequest = 1;

  DWORD messageTime = 0;
  TPoint messagePos;

  struct TFrame {
    HWND hwnd;
    uint64_t seq;  // subclass running now
  };
  std::vector<TFrame> subclassFrames;
  // Deferred deletes waiting for their window's procedures to return (DeleteLater).
  std::vector<std::pair<HWND, std::function<void()>>> parkedReleases;
  // Procedures that left their window (replaced, removed, or the window freed) while a frame
  // of that window was on the stack; freed when its last frame returns.
  std::vector<std::pair<HWND, std::shared_ptr<void>>> retiredProcs;
  int sendDepth = 0;
  int moveSizeDepth = 0;

  std::map<TCanvas*, TDc> dcs;

  struct TCaret {
    HWND owner = nullptr;
    TRect rect;          // owner client coordinates
    int hidden = 1;      // HideCaret count; shows at 0
    bool on = false;     // the blink phase
    UINT_PTR timer = 0;
    TRect drawnAt;       // back-buffer rectangle last damaged for it
    HWND drawnTop = nullptr;
  } caret;
  UINT caretBlinkTime = 530;
  int nextPictureCursor = 0x10000;
  bool starved = false;  // the last wait found nothing will come
};

// The core, made on first use. Inline: every message asks for it several times.
extern TCore* gCore;
TCore& MakeCore();
inline TCore& Core() { return gCore ? *gCore : MakeCore(); }
// nullptr for a stale or null handle. Inline: every call of the core looks its window up.
inline TWnd* Find(HWND hwnd) {
  if (!hwnd || !gCore) return nullptr;
  const uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  const uint32_t index = static_cast<uint32_t>(v & 0xFFFFFFFFu);
  const uint32_t generation = static_cast<uint32_t>(v >> 32);
  if (index == 0 || index > gCore->slots.size()) return nullptr;
  auto& slot = gCore->slots[index - 1];
  if (slot.generation != generation || !slot.wnd) return nullptr;
  return slot.wnd.get();
}
IWindowBackend& Backend();
bool OnUiThread();

// Tree and coordinates.
HWND TopLevelOf(HWND hwnd);
TPoint WindowOriginOnScreen(const TWnd& w);  // top-left of the window, screen coordinates
void UpdateAcceptsFiles(HWND hwnd);  // tells the backend whether hwnd's top-level takes files
TPoint ClientOriginOnScreen(const TWnd& w);
TPoint OffsetInTopLevel(const TWnd& w);  // window top-left in its top-level's coordinates
bool ShownWithAncestors(const TWnd& w);
void RestackNative();
std::vector<HWND>& SiblingList(const TWnd& w);

// Procedures.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A procedure (WNDPROC or SUBCLASSPROC) leaving hwnd: kept until no procedure of hwnd is on
// the stack when one is, since calls go through a plain pointer to it; otherwise freed now.
void RetireProc(HWND hwnd, std::shared_ptr<void> proc);
// WM_PARENTNOTIFY up the parent chain of child (each step unless the window there has
// WS_EX_NOPARENTNOTIFY or is top-level). For presses, pt (screen) becomes each parent's client
// coordinates in lParam; otherwise lParam is the child.
void SendParentNotify(HWND child, UINT event, const TPoint* pt);

// Input (WinInput.cpp).
void HandleNativeEvent(const TNativeEvent& e);
void ForgetWindowInput(HWND hwnd);  // capture, focus, tracking and clicks of a dying window
void ActivateAfterLoss(HWND lost);
// The focus is in `leaving` (or below it), which is being hidden, disabled or destroyed: it
// goes to the nearest ancestor of `leaving` that can hold it (shown and enabled up to its
// top-level window), or nowhere. The old focus hears WM_KILLFOCUS, the new one WM_SETFOCUS.
void MoveFocusOutOf(HWND leaving);
// The window and every ancestor up to its top-level window are enabled (and, with
// needShown, have WS_VISIBLE).
bool EnabledWithAncestors(const TWnd& w, bool needShown);
void SetActive(HWND hwnd, WPARAM how);
LRESULT DefMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
int DefaultHitTest(HWND hwnd, TPoint screen);
void SetCursorId(int id);

// Positioning (WinPos.cpp).
void DefWindowPosChanged(HWND hwnd, const WINDOWPOS& wp);
// WM_NCCALCSIZE (TRUE, complete NCCALCSIZE_PARAMS) for a window going to newRect.
void RecalcClient(HWND hwnd, const TRect& newRect, WINDOWPOS* pos);
// Stores the client rectangle a WM_NCCALCSIZE answered (parent coordinates) for newRect.
void SetClientFromCalc(HWND hwnd, const TRect& newRect, const TRect& answered);
LRESULT DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
void DefNcCalcSize(HWND hwnd, TRect& rect);
void DefGetMinMaxInfo(HWND hwnd, MINMAXINFO& info);
// Asks WM_GETMINMAXINFO and keeps the track sizes in the window (minTrack, maxTrack).
bool ReadTrackSizes(HWND hwnd);
// Asks WM_GETMINMAXINFO and clamps a top-level window's size to its track sizes.
void ClampToTrackSize(HWND hwnd, int& cx, int& cy);
void UpdateNative(HWND hwnd);
void RaiseWindow(HWND hwnd);  // to the front of its band with its owned windows, no messages  // push bounds, visibility, shape, opacity of a top-level

// Painting (WinPaint.cpp).
void InvalidateWindowArea(HWND hwnd, const TRegion& windowArea, bool erase, bool frame,
                          bool children);
void InvalidateExposed(HWND parent, const TRegion& parentClientArea);
bool FindPaintTarget(HWND& hwnd);
void AfterPaintDispatch(HWND hwnd);
void PresentAll();
void EnsureBackBuffer(HWND hwnd);
// Back-buffer coordinates; only the part inside `within` (back-buffer coordinates too) when given.
TRegion VisibleRegion(HWND hwnd, bool clientOnly, const TRegion* within = nullptr);
LRESULT DefPaint(HWND hwnd, WPARAM wParam);
LRESULT DefEraseBackground(HWND hwnd, WPARAM wParam);
void DefNcPaint(HWND hwnd, HDC dc);
LRESULT DefPrint(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Timers.
void DropTimersOf(HWND hwnd);

// Scroll bars (WinScroll.cpp).
// The rectangles of the window's shown standard bars (window coordinates; empty when hidden).
TRect ScrollBarRect(const TWnd& w, bool vertical);
void DefScrollPress(HWND hwnd, int hit, TPoint screen);  // tracks a press on a shown bar
void DrawScrollBars(HWND hwnd, HDC windowDc);

// Caret (WinCaret.cpp).
void DropCaretOf(HWND hwnd);  // the caret goes with its owner
LRESULT DefCtlColor(UINT msg, WPARAM wParam);
// Presents with the caret drawn over the back buffer, which keeps no caret pixels.
void PresentWithCaret(HWND top, const TRegion& damage);

// Shell services (WinShell.cpp).
void DropTrayIconsOf(HWND hwnd);  // icons owned by hwnd, or the icon hwnd stands for
void ForgetTrayIcons();
// The desktop notification of a tray icon's balloon was clicked, closed or not taken: the icon's
// owner hears how (NIN_BALLOONUSERCLICK, NIN_BALLOONTIMEOUT, NIN_BALLOONUNANSWERED) through the
// icon's callback message.
void NotificationEnded(uint32_t notification, UINT how);
void BroadcastTrayChange(bool appeared);  // "TaskbarCreated" or "TrayGone" to every top level
void BroadcastCompositionChange();         // WM_DWMCOMPOSITIONCHANGED to every top level
// A clipboard read asked by RequestClipboardText ended: its window hears the text.
void ClipboardTextArrived(uint32_t request, const std::string& text);


// Metrics used by default processing.
inline constexpr int kFrame = 4;      // sizing border
inline constexpr int kBorder = 1;
inline constexpr int kDlgFrame = 3;
inline constexpr int kCaption = 19;
inline constexpr int kDoubleClickDistance = 4;

}  // namespace velvora::platform::wincore
