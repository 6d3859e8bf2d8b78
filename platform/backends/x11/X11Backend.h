#pragma once
// Real windows on an X server through Xlib. Every native window uses a 32-bit ARGB visual when
// the server has one, so per-pixel alpha works whenever a compositor runs; opaque content is
// presented with its alpha forced to 255. Content is kept client-side (in a MIT-SHM image when
// the server shares memory with us) and put to the window only once it is mapped, so Expose
// needs no round trip to the core.
//
// Beyond IWindowBackend: clipboard reads with a timeout and a few hooks for tests and
// benchmarks. X11
// headers stay in the .cpp files.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backends/Backend.h"

namespace velvora::platform {

class TX11Backend final : public IWindowBackend {
 public:
  // Connects to displayName (empty: $DISPLAY); nullptr when no server answers. Windows show
  // at a whole-number scale (1 to 8); 0 takes it from the environment: VELVORA_SCALE, else
  // GDK_SCALE, else the server's Xft.dpi (2 from 144 dpi, 3 from 240...). The core never sees
  // it: the backend multiplies geometry, shapes, presented pixels and pictures (each pixel a
  // square, no blur) and divides positions and screen sizes it reports.
  static std::unique_ptr<TX11Backend> Open(const std::string& displayName = {}, int scale = 0);
  // When the connection to the server breaks (the server ended or closed ours), the program
  // says so on stderr ("NAME: lost the connection to the X server on DISPLAY; ending") and
  // exits with this status.
  static constexpr int kDisplayLostExitStatus = 69;
  int Scale() const;
  ~TX11Backend() override;

  // --- System tray (XEmbed). The window is handed to the tray owning
  // _NET_SYSTEM_TRAY_S<screen>; while none runs it waits and docks as soon as a tray announces
  // itself (MANAGER). The tray decides the window's position; moves come back as Moved events.
  void SetTrayIcon(TNativeId id, bool dock) override;
  // A tray has embedded it and shows it. The icon window takes the visual and depth the tray
  // advertises (_NET_SYSTEM_TRAY_VISUAL, else the screen's default); without alpha, its
  // transparent pixels are cut out by a shape.
  bool TrayIconDocked(TNativeId id) const override;
  void SetAcceptsFiles(TNativeId id, bool accept) override;
  void SetClickThrough(TNativeId id, bool clickThrough) override;
  bool TrayAvailable() const override;  // someone owns _NET_SYSTEM_TRAY_S<screen>
  // The tray owner's window going is reported as TrayGone. A minimized window is reachable
  // while a window manager runs (it lists iconic windows).
  bool TaskbarAvailable() const override;
  // The input method's pre-edit follows the caret (X11TextInput.cpp).
  void SetTextInputSpot(TNativeId id, TPoint windowPoint) override;

  // --- Clipboard (CLIPBOARD selection) and primary selection (PRIMARY), UTF-8 text, one
  // code for both (X11Selection.h), in one piece or in chunks (INCR) both ways. A read gives
  // the owner timeoutMs to answer and as long again for each next chunk; nothing comes when
  // there is no owner, it refuses or does not answer in time, or the text is larger than
  // x11::kMaxSelectionBytes (32 MiB). An owner that did not answer is not asked again for a
  // few seconds (x11::TSelections::kSilentOwnerMs): reads of it fail at once meanwhile.
  // RequestSelectionText reads without blocking (kSelectionTimeoutMs, the answer comes as an
  // event); ClipboardText and PrimaryText block, handling other events meanwhile but holding
  // them for the core, so the core's blocking calls (GetClipboardText, GetPrimaryText) are
  // held to kBlockingSelectionTimeoutMs.
  static constexpr int kSelectionTimeoutMs = 1000;
  static constexpr int kBlockingSelectionTimeoutMs = 300;
  bool SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText(int timeoutMs = kSelectionTimeoutMs);
  std::optional<std::string> GetClipboardText() override { return ClipboardText(kBlockingSelectionTimeoutMs); }
  bool SetPrimaryText(const std::string& text) override;
  std::optional<std::string> PrimaryText(int timeoutMs = kSelectionTimeoutMs);
  std::optional<std::string> GetPrimaryText() override { return PrimaryText(kBlockingSelectionTimeoutMs); }
  bool RequestSelectionText(bool primary, uint32_t request) override;

  // --- Desktop notifications through the session bus's notification server (DesktopNotifier.h),
  // sent without waiting for its answer, over a connection made without waiting either. When
  // no bus is named, one is looked for again after kNotificationBusRetryMs; one that ended or
  // could not be reached is connected to again at the next notification.
  static constexpr uint64_t kNotificationBusRetryMs = 5000;
  uint32_t ShowNotification(const TNotificationRequest& request) override;
  void CloseNotification(uint32_t id) override;
  // The bus to find the server on (empty: the session's); a test's private bus.
  void SetNotificationBus(const std::string& address);

  // --- For tests and benchmarks
  uint64_t XWindowOf(TNativeId id) const;  // the X window id, 0 for none
  bool IsMapped(TNativeId id) const;       // MapNotify seen and no UnmapNotify since
  int Depth(TNativeId id) const;           // the depth its X window was made with
  bool WindowManagerRunning() const;       // one announces itself (_NET_SUPPORTING_WM_CHECK)
  bool UsesSharedMemory() const;
  void Sync();  // XSync: every request sent so far is done by the server

  // --- IWindowBackend
  std::string Name() const override { return "x11"; }
  void Attach(IBackendHost* host) override;
  TNativeId CreateNativeWindow(const TNativeWindowParams& params) override;
  void DestroyNativeWindow(TNativeId id) override;
  void SetBounds(TNativeId id, const TRect& screenBounds) override;
  void SetVisible(TNativeId id, bool visible) override;
  void SetMinimized(TNativeId id, bool minimized) override;
  // _NET_WM_STATE_MAXIMIZED_VERT and _HORZ, asked of the window manager; its own maximize and
  // restore come back as Maximized / Unmaximized.
  void SetMaximized(TNativeId id, bool maximized) override;
  // WM_NORMAL_HINTS minimum and maximum size.
  void SetSizeLimits(TNativeId id, TPoint minSize, TPoint maxSize) override;
  void SetTransientFor(TNativeId id, TNativeId owner) override;
  void SetWindowKind(TNativeId id, TNativeWindowKind kind) override;
  void RequestActivation(TNativeId id) override;
  void SetTitle(TNativeId id, const std::string& title) override;
  void Restack(const std::vector<TNativeId>& frontToBack) override;
  void SetShape(TNativeId id, const TRegion* shape) override;
  void SetOpacity(TNativeId id, uint8_t opacity) override;
  void SetColorKey(TNativeId id, std::optional<TColor> key) override;
  void SetLayeredPicture(TNativeId id, const TBitmap* picture) override;
  void Present(TNativeId id, const TBitmap& backBuffer, const TRegion& damage) override;
  void GrabPointer(TNativeId id) override;
  void SetCursor(int cursorId) override;
  void WarpPointer(TPoint screen) override;
  // The bell (XBell), and cursors from pictures: ARGB through XRender.
  void Beep() override;
  bool StartOpener(const std::vector<std::string>& argv) override;
  void DefinePictureCursor(int id, const TBitmap& picture, TPoint hotSpot) override;
  void ForgetPictureCursor(int id) override;
  // WM_CLASS (instance and class), _NET_WM_ICON on forms. Until a program says who it is, the
  // instance is the process's name and the class the same with a capital first letter.
  void SetProgramIdentity(const TProgramIdentity& identity) override;
  std::vector<TMonitorDesc> Monitors() const override;
  bool LayeredWindowsAvailable() const override;
  bool CompositionAvailable() const override;
  uint64_t NowMs() const override;
  TWaitResult Wait(TNativeEvent& event, int64_t timeoutMs, TWaitKind kind) override;
  void Wake() override;

  struct TImpl;

 private:
  std::optional<std::string> SelectionText(unsigned long selection, int timeoutMs);  // selection: an Atom
  explicit TX11Backend(std::unique_ptr<TImpl> impl);
  std::vector<TMonitorDesc> DeviceMonitors() const;
  // After the screen changed (RandR): forms more than half outside every monitor are moved
  // into the primary monitor's work area.
  void BringBackOffScreenWindows();
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace velvora::platform
