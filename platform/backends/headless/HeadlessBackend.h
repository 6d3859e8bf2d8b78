#pragma once
// A window system without a display: native windows are pictures in memory, input is scripted,
// time is virtual (or real, for programs running without a display). Deterministic under the
// virtual clock: the same script gives the same messages and the same pixels.
//
// Scripted input and Advance steps are queued and handed to the core in order whenever it
// waits, so a press that starts a nested loop (a move loop, a modal form) finds the rest of the
// script inside that loop. When the core waits and nothing is scripted, the wait is "starved":
// the loop that waited gives up (Run returns, a nested loop ends) instead of hanging.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/Backend.h"

namespace velvora::platform {

struct THeadlessConfig {
  std::vector<TMonitorDesc> monitors{{{0, 0, 1024, 768}, {0, 0, 1024, 728}, true}};
  bool virtualClock = true;
  bool layeredWindows = true;
  bool composition = true;
  uint32_t desktop = 0xFF3A6EA5u;  // screen background in snapshots (0xAARRGGBB)
  // A fake system tray: icons dock left to right in trayArea while it is present.
  bool tray = false;
  // A fake desktop notification server: notifications are kept (Notifications) until a test
  // clicks or closes them.
  bool notifications = false;
  // A task bar lists minimized windows (as a window manager's does); without, they are out of
  // reach.
  bool taskbar = true;
  TRect trayArea{824, 736, 1024, 768};
};

class THeadlessBackend final : public IWindowBackend {
 public:
  explicit THeadlessBackend(THeadlessConfig config = {});
  ~THeadlessBackend() override;

  // --- Script (virtual clock). Pointer events happen at the scripted pointer position.
  void MouseMove(int x, int y);
  void MouseDown(TMouseButton button = TMouseButton::Left);
  void MouseUp(TMouseButton button = TMouseButton::Left);
  void Click(int x, int y, TMouseButton button = TMouseButton::Left);
  void Wheel(int delta);
  void KeyDown(unsigned vk, uint32_t character = 0);
  void KeyUp(unsigned vk);
  void PointerLeave();
  // Another program drops files at the pointer: they go to the front window there when it
  // takes files (SetAcceptsFiles), as a drag source would drop them; false when none does.
  bool DropFiles(std::vector<std::string> files);
  void RequestClose(TNativeId window);
  // Another program takes the keyboard (the core deactivates ours).
  void FocusToOtherProgram();
  // A window manager minimizes a window (task bar, keyboard) or brings a minimized one back.
  void WindowManagerMinimize(TNativeId window);
  void WindowManagerRestore(TNativeId window);
  // A window manager maximizes a window or takes the maximize back.
  void WindowManagerMaximize(TNativeId window, bool maximize = true);
  // Another client destroys a native window.
  void DestroyByOtherClient(TNativeId window);
  // The window manager gives a window the keyboard (alt-tab, a task bar click).
  void WindowManagerActivate(TNativeId window);
  // Time passes by ms while the script runs (timers fall due inside loops too).
  void QueueAdvance(uint64_t ms);
  // Lets the core run until it waits with nothing left in the script.
  void Run();
  // QueueAdvance(ms) then Run(): due timers fire in order, each at its due time.
  void Advance(uint64_t ms);

  // --- Inspection
  TPoint Pointer() const { return FPointer; }
  int Cursor() const { return FCursor; }
  TNativeId GrabWindow() const { return FGrab; }
  // Windows the program asked the window system to activate, oldest first.
  const std::vector<TNativeId>& ActivationRequests() const { return FActivationRequests; }
  int StarvedWaits() const { return FStarved; }  // nested loops that ran out of script
  bool HasWindow(TNativeId id) const { return FWindows.count(id) > 0; }
  bool IsVisible(TNativeId id) const;    // shown and not minimized: on the screen
  bool IsMinimized(TNativeId id) const;  // shown minimized: in task bars only
  bool IsMaximized(TNativeId id) const;  // what the window manager was told
  std::pair<TPoint, TPoint> SizeLimits(TNativeId id) const;  // minimum, maximum (0: none)
  TRect Bounds(TNativeId id) const;
  std::string Title(TNativeId id) const;
  uint8_t Opacity(TNativeId id) const;
  TNativeId TransientFor(TNativeId id) const;  // the window a dialog belongs to, 0: none
  TNativeWindowKind Kind(TNativeId id) const;
  bool AcceptsFiles(TNativeId id) const;
  const std::vector<TNativeId>& Stacking() const { return FStacking; }  // front to back

  // One window as it shows (straight alpha: shape, colour key and opacity applied).
  TBitmap SnapshotWindow(TNativeId id) const;
  // The window's area presented since the last call (window coordinates; a present at a new
  // size counts as the whole window), and forgets it: a test sees what one change put on the
  // screen.
  TRegion TakePresented(TNativeId id);
  // The virtual screen (union of the monitors) over the desktop colour, windows composited
  // back to front.
  TBitmap SnapshotScreen() const;
  void SetMonitors(std::vector<TMonitorDesc> monitors) { FConfig.monitors = std::move(monitors); }

  // --- Fake tray. A tray appearing docks the icons that wait and reports TrayAppeared, one
  // going reports TrayGone; the reports and the icons' new places reach the core in script
  // order, like input.
  void SetTrayPresent(bool present);
  bool TrayPresent() const { return FConfig.tray; }
  std::vector<TNativeId> TrayIcons() const;  // docked icons, left to right
  // Scripted clicks in the middle of a docked icon (the core makes the second a double click).
  void ClickTrayIcon(TNativeId id, TMouseButton button = TMouseButton::Left);
  void DoubleClickTrayIcon(TNativeId id, TMouseButton button = TMouseButton::Left);
  // --- Fake compositor. Without one, layered windows and composition are unavailable and the
  // screen shows every window unblended, as a bare X server does (translucent pixels over
  // black, no window opacity). A change reaches the core in script order as
  // CompositionChanged.
  void SetCompositor(bool running);
  // --- Fake notification server.
  void SetNotificationServer(bool present) { FConfig.notifications = present; }
  struct TShownNotification {
    uint32_t id = 0;
    TNotificationRequest request;
  };
  // Notifications showing now, oldest first.
  const std::vector<TShownNotification>& Notifications() const { return FNotifications; }
  // The user clicks one (the server then takes it away) or it closes by itself; the report
  // reaches the core in script order.
  void ClickNotification(uint32_t id);
  void ExpireNotification(uint32_t id);
  // The server never took it after all (it hung, or ended): it goes, reported as unanswered.
  void LeaveNotificationUnanswered(uint32_t id);
  // --- Sounds and picture cursors.
  int Beeps() const { return FBeeps; }
  // The opener commands started, oldest first (StartOpener answers started unless told not to).
  const std::vector<std::vector<std::string>>& OpenerCalls() const { return FOpenerCalls; }
  void SetOpenerAvailable(bool available) { FOpenerAvailable = available; }
  // The picture behind a cursor id from DefinePictureCursor (nullptr for none).
  const TBitmap* PictureCursor(int id) const;
  // --- Clipboard: held in memory; nullopt until something was copied.
  const std::optional<std::string>& Clipboard() const { return FClipboard; }
  // --- Primary selection: held in memory like the clipboard; a test offers text as another
  // program would with SetPrimaryText.
  const std::optional<std::string>& Primary() const { return FPrimary; }

  // --- IWindowBackend
  std::string Name() const override { return "headless"; }
  void Attach(IBackendHost* host) override { FHost = host; }
  TNativeId CreateNativeWindow(const TNativeWindowParams& params) override;
  void DestroyNativeWindow(TNativeId id) override;
  void SetBounds(TNativeId id, const TRect& screenBounds) override;
  void SetVisible(TNativeId id, bool visible) override;
  void SetMinimized(TNativeId id, bool minimized) override;
  void SetMaximized(TNativeId id, bool maximized) override;
  void SetSizeLimits(TNativeId id, TPoint minSize, TPoint maxSize) override;
  void SetTransientFor(TNativeId id, TNativeId owner) override;
  void SetWindowKind(TNativeId id, TNativeWindowKind kind) override;
  void SetTitle(TNativeId id, const std::string& title) override;
  void Restack(const std::vector<TNativeId>& frontToBack) override;
  void SetShape(TNativeId id, const TRegion* shape) override;
  void SetOpacity(TNativeId id, uint8_t opacity) override;
  void SetColorKey(TNativeId id, std::optional<TColor> key) override;
  void SetLayeredPicture(TNativeId id, const TBitmap* picture) override;
  void Present(TNativeId id, const TBitmap& backBuffer, const TRegion& damage) override;
  void RequestActivation(TNativeId id) override { FActivationRequests.push_back(id); }
  void GrabPointer(TNativeId id) override { FGrab = id; }
  void SetCursor(int cursorId) override { FCursor = cursorId; }
  void WarpPointer(TPoint screen) override { FPointer = screen; }
  std::vector<TMonitorDesc> Monitors() const override { return FConfig.monitors; }
  bool LayeredWindowsAvailable() const override { return FConfig.layeredWindows; }
  bool CompositionAvailable() const override { return FConfig.composition; }
  bool SetClipboardText(const std::string& text) override {
    FClipboard = text;
    return true;
  }
  std::optional<std::string> GetClipboardText() override { return FClipboard; }
  bool SetPrimaryText(const std::string& text) override {
    FPrimary = text;
    return true;
  }
  std::optional<std::string> GetPrimaryText() override { return FPrimary; }
  void Beep() override { ++FBeeps; }
  void SetAcceptsFiles(TNativeId id, bool accept) override;
  bool StartOpener(const std::vector<std::string>& argv) override {
    if (!FOpenerAvailable) return false;
    FOpenerCalls.push_back(argv);
    return true;
  }
  void SetProgramIdentity(const TProgramIdentity& identity) override { FIdentity = identity; }
  const TProgramIdentity& Identity() const { return FIdentity; }
  void SetTextInputSpot(TNativeId id, TPoint at) override { FSpot = {id, at}; }
  // The last text input spot the core gave: window and point.
  std::pair<TNativeId, TPoint> TextInputSpot() const { return FSpot; }
  void DefinePictureCursor(int id, const TBitmap& picture, TPoint) override { FCursors[id] = picture; }
  void ForgetPictureCursor(int id) override { FCursors.erase(id); }
  uint32_t ShowNotification(const TNotificationRequest& request) override;
  void CloseNotification(uint32_t id) override;
  bool TrayAvailable() const override { return FConfig.tray; }
  bool TaskbarAvailable() const override { return FConfig.taskbar; }
  void SetTaskbarPresent(bool present) { FConfig.taskbar = present; }
  void SetTrayIcon(TNativeId id, bool dock) override;
  bool TrayIconDocked(TNativeId id) const override;
  uint64_t NowMs() const override;
  TWaitResult Wait(TNativeEvent& event, int64_t timeoutMs, TWaitKind kind) override;
  void Wake() override;

 private:
  struct TStep {
    bool advance = false;
    uint64_t ms = 0;
    TNativeEvent event;
  };
  struct TWindow {
    TRect bounds;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    std::pair<TPoint, TPoint> sizeLimits;
    TNativeId transientFor = 0;
    TNativeWindowKind kind = TNativeWindowKind::Normal;
    std::string title;
    std::optional<TRegion> shape;
    uint8_t opacity = 255;
    std::optional<TColor> key;
    std::optional<TBitmap> picture;
    TBitmap surface;
    TRegion presented;  // since the last TakePresented
    bool acceptsFiles = false;
  };
  void Queue(TNativeEvent event);
  void QueueWindowEvent(TNativeEventKind kind, TNativeId window);  // an event with only a kind and a window
  void LayOutTray();  // places docked icons and tells the core where they went
  const TWindow* Window(TNativeId id) const;
  // The window's pixels as the screen shows them: blended (straight alpha, the opacity
  // applied) or, with no compositor, opaque.
  TBitmap WindowPicture(TNativeId id, bool blended) const;

  THeadlessConfig FConfig;
  IBackendHost* FHost = nullptr;
  std::map<TNativeId, TWindow> FWindows;
  std::vector<TNativeId> FStacking;
  TNativeId FNextId = 1;
  TPoint FPointer{-1, -1};
  int FCursor = 0;
  TNativeId FGrab = 0;
  int FStarved = 0;
  uint64_t FVirtualNow = 0;
  uint64_t FRealStart = 0;
  std::vector<TNativeId> FActivationRequests;
  std::vector<TNativeId> FTrayWanted;  // icons asking for the tray, in the order they asked
  std::optional<std::string> FClipboard;
  std::optional<std::string> FPrimary;
  int FBeeps = 0;
  std::vector<std::vector<std::string>> FOpenerCalls;
  bool FOpenerAvailable = true;
  TProgramIdentity FIdentity;
  std::pair<TNativeId, TPoint> FSpot{0, {0, 0}};
  std::map<int, TBitmap> FCursors;
  std::vector<TShownNotification> FNotifications;
  uint32_t FNextNotification = 1;
  void EndNotification(uint32_t id, TNativeEventKind report);

  // Guards the script and the wake flag: Wake comes from any thread. Scripting itself is done
  // on the UI thread.
  std::mutex FLock;
  std::condition_variable FSignal;
  std::deque<TStep> FScript;
  bool FWoken = false;
};

}  // namespace velvora::platform
