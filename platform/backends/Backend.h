#pragma once
// What the window core needs from a window system. Only top-level windows are native; the core
// draws every child into its top-level's back buffer and hands the backend finished pixels.
// Header-only on purpose: a backend library implements it without linking the core.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Region.h"

namespace velvora::platform {

using TNativeId = uint64_t;  // 0: none

// What a native window is for. A window system treats each kind its own way: a window manager
// places, lists and decorates only forms, a compositor gives menus and hints their shadows and
// fades but leaves decorations (pieces drawn around another window) alone.
enum class TNativeWindowKind {
  Normal,        // a form (a dialog once SetTransientFor names its owner)
  PopupMenu,     // a menu opened from a menu bar or by a right click
  DropDown,      // the list a combo box drops down
  Tooltip,       // a hint
  Decoration,    // a shadow or glow piece around another window: no shadow or fade of its own
};

struct TNativeWindowParams {
  TRect bounds;          // screen coordinates
  bool popup = false;    // no decoration and no window-manager placement (menus, hints)
  bool topmost = false;
  bool noActivate = false;
  std::string title;
  // Popups that never take the focus default to menus, everything else to forms; the core
  // names the kind when it knows better (SetWindowKind, before the window is first shown).
  TNativeWindowKind kind = TNativeWindowKind::Normal;
};

enum class TNativeEventKind {
  MouseMove, ButtonDown, ButtonUp, Wheel,  // pointer events carry screen coordinates
  KeyDown, KeyUp,
  PointerLeft,     // the pointer left every window of the program (screen: where it went)
  CloseRequest,    // the user asked a native window to close
  Moved,           // the window system moved or resized a native window (bounds)
  FocusLost,       // the program lost the keyboard to another program
  TrayAppeared,    // a system tray started (again); icons waiting for one are docked
  TrayGone,        // the system tray ended: no icon shows until one appears again
  // A compositor started or ended: LayeredWindowsAvailable and CompositionAvailable may answer
  // otherwise from now on, and windows drawn translucent switch their look.
  CompositionChanged,
  // The window manager, not the program, changed a window's state: minimized it (task bar,
  // keyboard) or brought a minimized window back. The core answers as to the matching
  // system command, so a form minimizes or restores the way it does for its own button.
  Iconified,
  Restored,
  // Another client destroyed a native window; the core takes down what stood on it.
  Destroyed,
  // The window system gave a window the keyboard (window manager, alt-tab, a task bar click);
  // the core makes it the active window.
  Activated,
  // The window manager maximized a window, or took a maximize back (a title-bar double click,
  // a keyboard shortcut, a pager); the core answers as to SC_MAXIMIZE / SC_RESTORE.
  Maximized,
  Unmaximized,
  // A desktop notification (ShowNotification) was clicked, or went away by itself or by the
  // user's hand (not by CloseNotification); notification holds its id.
  NotificationClicked,
  NotificationClosed,
  // The notification server did not take a notification (none runs, it refused, or it did not
  // answer in time): it never shows, and the caller shows its own bubble instead.
  NotificationUnanswered,
  // A read asked by RequestSelectionText ended: request holds its number, text what came
  // (empty when nothing did: no owner, a refusal, an owner that did not answer in time).
  SelectionText,
  // Files were dropped on a window that accepts them (SetAcceptsFiles): files holds their
  // local paths, screen the point of the drop.
  FilesDropped,
};

enum class TMouseButton : int { None = 0, Left = 1, Right = 2, Middle = 3 };

struct TNativeEvent {
  TNativeEventKind kind = TNativeEventKind::MouseMove;
  TNativeId window = 0;  // the native window concerned, when there is one
  TPoint screen;
  TMouseButton button = TMouseButton::None;
  int wheelDelta = 0;     // multiples of 120, positive away from the user
  unsigned key = 0;       // virtual-key code
  uint32_t character = 0; // the character a key press types (0: none)
  TRect bounds;           // Moved
  uint32_t notification = 0;  // NotificationClicked, NotificationClosed, NotificationUnanswered
  uint32_t request = 0;       // SelectionText
  std::string text;           // SelectionText
  std::vector<std::string> files;  // FilesDropped
};

enum class TWaitResult {
  Event,    // an event was returned
  Timeout,  // the timeout passed
  Woken,    // Wake was called (a message was posted from another thread)
  Starved,  // nothing can ever arrive (a scripted backend ran out of input); the loop gives up
};
enum class TWaitKind {
  Idle,   // waiting for input; a virtual clock does not move by itself
  Pause,  // a deliberate pause (Delay): a virtual clock jumps to its end
};

// Who the program is, for task bars, window switchers, docks and session tools.
struct TProgramIdentity {
  std::string name;            // the instance, as started ("tinydeck"); empty: the process's name
  std::string className;       // the program's class ("TinyDeck"), as its .desktop file names it
  std::vector<TBitmap> icons;  // the program's icon at the sizes it has (straight alpha)
};

// A message for the desktop's notification server: shown in its own bubble, away from any
// window of ours. Texts are UTF-8 and shown as they stand (no markup).
struct TNotificationRequest {
  std::string title;
  std::string text;
  enum class TIcon { None, Information, Warning, Error } icon = TIcon::None;
  int timeoutMs = -1;  // the server's default when negative
};

struct TMonitorDesc {
  TRect bounds;
  TRect workArea;
  bool primary = false;
};

class IBackendHost {
 public:
  virtual ~IBackendHost() = default;
  // Runs the core's pending work (messages, timers due, painting) until it would wait.
  virtual void RunUntilIdle() = 0;
};

class IWindowBackend {
 public:
  virtual ~IWindowBackend() = default;
  virtual std::string Name() const = 0;
  virtual void Attach(IBackendHost* host) = 0;

  // --- Native top-level windows
  virtual TNativeId CreateNativeWindow(const TNativeWindowParams& params) = 0;
  virtual void DestroyNativeWindow(TNativeId id) = 0;
  virtual void SetBounds(TNativeId id, const TRect& screenBounds) = 0;
  virtual void SetVisible(TNativeId id, bool visible) = 0;
  virtual void SetTitle(TNativeId id, const std::string& title) = 0;
  // Every native window, front to back.
  virtual void Restack(const std::vector<TNativeId>& frontToBack) = 0;
  // Window coordinates; nullptr: the whole rectangle.
  virtual void SetShape(TNativeId id, const TRegion* shape) = 0;
  // A dialog belongs to another window (0: to none): a window manager keeps it above that one
  // and out of task bars.
  virtual void SetTransientFor(TNativeId id, TNativeId owner) = 0;
  // What the window is for; called before it is first shown (window managers read it then).
  virtual void SetWindowKind(TNativeId /*id*/, TNativeWindowKind /*kind*/) {}
  // A shown window that is minimized stays known to task bars and window switchers (iconic),
  // it does not go away. SetVisible(false) hides it for good; a window minimized before it is
  // first shown appears minimized.
  virtual void SetMinimized(TNativeId id, bool minimized) = 0;
  // A maximized window fills the work area; window managers and task bars know it as such.
  virtual void SetMaximized(TNativeId id, bool maximized) = 0;
  // The sizes a window may take, window size (0: no maximum). A window manager's own resizing
  // and maximizing keeps to them.
  virtual void SetSizeLimits(TNativeId /*id*/, TPoint /*minSize*/, TPoint /*maxSize*/) {}
  // Constant opacity applied to whatever the window shows.
  virtual void SetOpacity(TNativeId id, uint8_t opacity) = 0;
  // Pixels of this colour (0x00BBGGRR) show nothing; nullopt: no key.
  virtual void SetColorKey(TNativeId id, std::optional<TColor> key) = 0;
  // A picture with straight alpha that replaces the window's content (nullptr: back to the
  // presented back buffer).
  virtual void SetLayeredPicture(TNativeId id, const TBitmap* picture) = 0;
  // Copies the damaged part (window coordinates) of the back buffer to the screen.
  virtual void Present(TNativeId id, const TBitmap& backBuffer, const TRegion& damage) = 0;

  // The program activated a shown window: ask the window system to give it the keyboard and
  // bring it up (a window manager may refuse). Not called for activations it reported itself.
  virtual void RequestActivation(TNativeId id) = 0;

  // --- Pointer and keyboard
  virtual void GrabPointer(TNativeId id) = 0;  // 0 releases
  virtual void SetCursor(int cursorId) = 0;
  virtual void WarpPointer(TPoint screen) = 0;

  // --- Screen
  virtual std::vector<TMonitorDesc> Monitors() const = 0;
  virtual bool LayeredWindowsAvailable() const = 0;
  virtual bool CompositionAvailable() const = 0;

  // --- Optional services; the defaults say "none here".
  // Clipboard text (UTF-8). False / nullopt when there is no clipboard.
  virtual bool SetClipboardText(const std::string& /*text*/) { return false; }
  virtual std::optional<std::string> GetClipboardText() { return std::nullopt; }
  // The primary selection (text a user selected, pasted elsewhere by a middle click), UTF-8.
  // Offering it replaces what this program offered before; reading gives what any program
  // offers now. False / nullopt where the window system has none.
  virtual bool SetPrimaryText(const std::string& /*text*/) { return false; }
  virtual std::optional<std::string> GetPrimaryText() { return std::nullopt; }
  // The same reads without waiting for another program: true when the text comes later as a
  // SelectionText event carrying request (the event loop goes on meanwhile); false when this
  // backend reads at once, through the calls above.
  virtual bool RequestSelectionText(bool /*primary*/, uint32_t /*request*/) { return false; }
  // System tray. A tray icon is a native window that the tray embeds and places (moves come
  // back as Moved events). While no tray runs it shows nowhere and docks when one appears
  // (TrayAppeared is reported then); a tray that ends is reported as TrayGone.
  virtual bool TrayAvailable() const { return false; }
  virtual void SetTrayIcon(TNativeId /*id*/, bool /*dock*/) {}
  virtual bool TrayIconDocked(TNativeId /*id*/) const { return false; }
  // A minimized window stays reachable: something (a window manager's task bar) lists it and
  // brings it back. Without, a minimized window is out of reach.
  virtual bool TaskbarAvailable() const { return true; }
  // Desktop notifications. ShowNotification never waits for the notification server: it
  // answers the notification's id at once, or 0 when there is nothing to send it to (the caller
  // shows its own bubble instead; NotificationUnanswered later means the same). It replaces
  // nothing.
  // Clicks and closings come back as events; CloseNotification takes one away without a
  // NotificationClosed event.
  virtual uint32_t ShowNotification(const TNotificationRequest& /*request*/) { return 0; }
  virtual void CloseNotification(uint32_t /*id*/) {}
  // Where typed text goes in a native window (window coordinates of the caret's bottom-left):
  // an input method puts its pre-edit and candidate window there.
  virtual void SetTextInputSpot(TNativeId /*id*/, TPoint /*windowPoint*/) {}
  // Names the program and gives its icon to every native window, made before or after.
  virtual void SetProgramIdentity(const TProgramIdentity& /*identity*/) {}
  // The window system's alert sound.
  virtual void Beep() {}
  // Starts the desktop's opener of links and files: argv is the whole command (the opener and
  // its one target), started as it is, without a shell, and not waited for. False when it
  // could not be started.
  virtual bool StartOpener(const std::vector<std::string>& /*argv*/) { return false; }
  // Cursors from pictures: id (from the core, >= 0x10000) stands for the picture (straight
  // alpha) with its hot spot until forgotten; SetCursor(id) shows it.
  virtual void DefinePictureCursor(int /*id*/, const TBitmap& /*picture*/, TPoint /*hotSpot*/) {}
  virtual void ForgetPictureCursor(int /*id*/) {}
  // Files dragged from other programs may be dropped on the window (they come as a
  // FilesDropped event); the default window takes none.
  virtual void SetAcceptsFiles(TNativeId /*id*/, bool /*accept*/) {}
  // A click-through window takes no pointer input: clicks reach whatever lies below it,
  // whatever its shape.
  virtual void SetClickThrough(TNativeId /*id*/, bool /*clickThrough*/) {}

  // --- Events and time
  virtual uint64_t NowMs() const = 0;
  // Waits up to timeoutMs (negative: no limit) for an event.
  virtual TWaitResult Wait(TNativeEvent& event, int64_t timeoutMs, TWaitKind kind) = 0;
  // Ends a Wait early; callable from any thread.
  virtual void Wake() = 0;
};

}  // namespace velvora::platform
