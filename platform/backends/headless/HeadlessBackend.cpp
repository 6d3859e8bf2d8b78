/*
 * Implements the window backend entirely in memory. Each native window's state lives in FWindows
 * and its front-to-back order in FStacking. Calls such as MouseMove, Click, RequestClose and
 * QueueAdvance append steps to FScript, and Wait hands those steps out as events. With a virtual
 * clock, advance steps move FVirtualNow and an empty script reports Starved. With a real clock,
 * advance steps are dropped and Wait blocks on FSignal. Present keeps each window's pixels and
 * damage, the snapshot methods compose them into pictures, and a fake tray and notification list
 * answer the optional services.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>

#include "platform/graphics/PixelOps.h"

namespace velvora::platform {

namespace {
// Monotonic milliseconds, which are unaffected by wall-clock changes.
uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

THeadlessBackend::THeadlessBackend(THeadlessConfig config) : FConfig(std::move(config)) {
  // NowMs subtracts this start point, so a real clock starts near 0.
  FRealStart = SteadyMs();
}

THeadlessBackend::~THeadlessBackend() = default;

// --- Script

void THeadlessBackend::Queue(TNativeEvent event) {
  // FLock guards FScript and FWoken, which Wake may touch from another thread. The notify releases
  // a real-clock Wait that is blocked on FSignal.
  std::lock_guard<std::mutex> guard(FLock);
  TStep step;
  step.event = event;
  FScript.push_back(step);
  FSignal.notify_all();
}

void THeadlessBackend::QueueWindowEvent(TNativeEventKind kind, TNativeId window) {
  TNativeEvent e;
  e.kind = kind;
  e.window = window;
  Queue(e);
}

void THeadlessBackend::MouseMove(int x, int y) {
  // The position is remembered, so later button, wheel, leave and drop events are reported at the
  // last point moved to.
  FPointer = {x, y};
  TNativeEvent e;
  e.kind = TNativeEventKind::MouseMove;
  e.screen = FPointer;
  Queue(e);
}

void THeadlessBackend::MouseDown(TMouseButton button) {
  TNativeEvent e;
  e.kind = TNativeEventKind::ButtonDown;
  e.screen = FPointer;
  e.button = button;
  Queue(e);
}

void THeadlessBackend::MouseUp(TMouseButton button) {
  TNativeEvent e;
  e.kind = TNativeEventKind::ButtonUp;
  e.screen = FPointer;
  e.button = button;
  Queue(e);
}

// Queues three events in order: move, down, up.
void THeadlessBackend::Click(int x, int y, TMouseButton button) {
  MouseMove(x, y);
  MouseDown(button);
  MouseUp(button);
}

void THeadlessBackend::Wheel(int delta) {
  TNativeEvent e;
  e.kind = TNativeEventKind::Wheel;
  e.screen = FPointer;
  e.wheelDelta = delta;
  Queue(e);
}

void THeadlessBackend::KeyDown(unsigned vk, uint32_t character) {
  TNativeEvent e;
  e.kind = TNativeEventKind::KeyDown;
  e.key = vk;
  e.character = character;
  Queue(e);
}

void THeadlessBackend::KeyUp(unsigned vk) {
  TNativeEvent e;
  e.kind = TNativeEventKind::KeyUp;
  e.key = vk;
  Queue(e);
}

void THeadlessBackend::PointerLeave() {
  TNativeEvent e;
  e.kind = TNativeEventKind::PointerLeft;
  e.screen = FPointer;
  Queue(e);
}

// Only the frontmost visible, non-minimized window under the pointer decides. If it does not
// accept files, the drop is refused without trying the windows behind it.
bool THeadlessBackend::DropFiles(std::vector<std::string> files) {
  for (TNativeId id : FStacking) {
    const TWindow* w = Window(id);
    if (!w || !w->visible || w->minimized || !w->bounds.Contains(FPointer)) continue;
    if (!w->acceptsFiles) return false;
    TNativeEvent e;
    e.kind = TNativeEventKind::FilesDropped;
    e.window = id;
    e.screen = FPointer;
    // files is moved into the event, so the caller's vector is consumed only on success.
    e.files = std::move(files);
    Queue(e);
    return true;
  }
  return false;
}

void THeadlessBackend::SetAcceptsFiles(TNativeId id, bool accept) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.acceptsFiles = accept;
}

bool THeadlessBackend::AcceptsFiles(TNativeId id) const {
  const TWindow* w = Window(id);
  return w && w->acceptsFiles;
}

void THeadlessBackend::RequestClose(TNativeId window) {
  QueueWindowEvent(TNativeEventKind::CloseRequest, window);
}

void THeadlessBackend::FocusToOtherProgram() {
  QueueWindowEvent(TNativeEventKind::FocusLost, 0);
}

void THeadlessBackend::WindowManagerMinimize(TNativeId window) {
  QueueWindowEvent(TNativeEventKind::Iconified, window);
}

void THeadlessBackend::WindowManagerRestore(TNativeId window) {
  QueueWindowEvent(TNativeEventKind::Restored, window);
}

void THeadlessBackend::WindowManagerMaximize(TNativeId window, bool maximize) {
  QueueWindowEvent(maximize ? TNativeEventKind::Maximized : TNativeEventKind::Unmaximized, window);
}

void THeadlessBackend::SetMaximized(TNativeId id, bool maximized) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.maximized = maximized;
}

void THeadlessBackend::SetSizeLimits(TNativeId id, TPoint minSize, TPoint maxSize) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.sizeLimits = {minSize, maxSize};
}

bool THeadlessBackend::IsMaximized(TNativeId id) const {
  const TWindow* w = Window(id);
  return w && w->maximized;
}

std::pair<TPoint, TPoint> THeadlessBackend::SizeLimits(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->sizeLimits : std::pair<TPoint, TPoint>{};
}

void THeadlessBackend::DestroyByOtherClient(TNativeId window) {
  QueueWindowEvent(TNativeEventKind::Destroyed, window);
}

void THeadlessBackend::WindowManagerActivate(TNativeId window) {
  QueueWindowEvent(TNativeEventKind::Activated, window);
}

// No notify is sent here: a blocked real-clock Wait ignores advance steps anyway.
void THeadlessBackend::QueueAdvance(uint64_t ms) {
  std::lock_guard<std::mutex> guard(FLock);
  TStep step;
  step.advance = true;
  step.ms = ms;
  FScript.push_back(step);
}

void THeadlessBackend::Run() {
  if (FHost) FHost->RunUntilIdle();
}

// Queues the advance, then lets the host run its pending work, so timers due within ms fire during
// Run. Run does nothing while FHost is null.
void THeadlessBackend::Advance(uint64_t ms) {
  QueueAdvance(ms);
  Run();
}

// --- Events and time

uint64_t THeadlessBackend::NowMs() const {
  return FConfig.virtualClock ? FVirtualNow : SteadyMs() - FRealStart;
}

// A pending Wake takes precedence in both clock modes and is consumed by this call.
TWaitResult THeadlessBackend::Wait(TNativeEvent& event, int64_t timeoutMs, TWaitKind kind) {
  std::unique_lock<std::mutex> lock(FLock);
  if (FWoken) {
    FWoken = false;
    return TWaitResult::Woken;
  }
  if (!FConfig.virtualClock) {
    auto ready = [&] { return FWoken || !FScript.empty(); };
    // A timeout of 0 polls, a negative one waits without limit, and a positive one waits at most
    // that long.
    if (!ready() && timeoutMs != 0) {
      if (timeoutMs < 0)
        FSignal.wait(lock, ready);
      else
        FSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (FWoken) {
      FWoken = false;
      return TWaitResult::Woken;
    }
    while (!FScript.empty() && FScript.front().advance) FScript.pop_front();  // no virtual time
    if (FScript.empty()) return TWaitResult::Timeout;
    event = FScript.front().event;
    FScript.pop_front();
    return TWaitResult::Event;
  }
  // With a virtual clock, an event step is returned at once. An advance step is consumed as far as
  // the timeout reaches.
  while (!FScript.empty()) {
    TStep& step = FScript.front();
    if (!step.advance) {
      event = step.event;
      FScript.pop_front();
      return TWaitResult::Event;
    }
    // A zero timeout never moves the virtual clock.
    if (timeoutMs == 0) return TWaitResult::Timeout;
    // Example: with 100 ms left in the step and a 30 ms timeout, the clock moves 30, the step
    // keeps 70, and Timeout is returned. A 150 ms or negative timeout instead consumes all 100 ms
    // and goes on to the next step.
    if (timeoutMs > 0 && static_cast<uint64_t>(timeoutMs) <= step.ms) {
      FVirtualNow += static_cast<uint64_t>(timeoutMs);
      step.ms -= static_cast<uint64_t>(timeoutMs);
      if (step.ms == 0) FScript.pop_front();
      return TWaitResult::Timeout;
    }
    FVirtualNow += step.ms;
    FScript.pop_front();
  }
  // With the script empty, only a positive Pause can still pass time. Any other wait can never
  // end, so it is counted and reported as Starved.
  if (timeoutMs == 0) return TWaitResult::Timeout;
  if (kind == TWaitKind::Pause && timeoutMs > 0) {
    FVirtualNow += static_cast<uint64_t>(timeoutMs);
    return TWaitResult::Timeout;
  }
  ++FStarved;
  return TWaitResult::Starved;
}

// The flag stays set until the next Wait consumes it, so a Wake that arrives before the Wait is
// not lost.
void THeadlessBackend::Wake() {
  std::lock_guard<std::mutex> guard(FLock);
  FWoken = true;
  FSignal.notify_all();
}

// --- Windows

TNativeId THeadlessBackend::CreateNativeWindow(const TNativeWindowParams& params) {
  const TNativeId id = FNextId++;
  TWindow& w = FWindows[id];
  w.bounds = params.bounds;
  w.title = params.title;
  w.kind = params.kind;
  // A new window starts at the front of the stacking order.
  FStacking.insert(FStacking.begin(), id);
  return id;
}

void THeadlessBackend::DestroyNativeWindow(TNativeId id) {
  FWindows.erase(id);
  FStacking.erase(std::remove(FStacking.begin(), FStacking.end(), id), FStacking.end());
  if (FGrab == id) FGrab = 0;
  // If the destroyed window was a wanted tray icon, the remaining icons close the gap, which can
  // queue Moved events.
  if (std::erase(FTrayWanted, id)) LayOutTray();
}

void THeadlessBackend::SetBounds(TNativeId id, const TRect& screenBounds) {
  // Positions of docked icons come only from LayOutTray.
  if (TrayIconDocked(id)) return;  // the tray places its icons
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.bounds = screenBounds;
}

void THeadlessBackend::SetVisible(TNativeId id, bool visible) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.visible = visible;
}

void THeadlessBackend::SetMinimized(TNativeId id, bool minimized) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.minimized = minimized;
}

void THeadlessBackend::SetTransientFor(TNativeId id, TNativeId owner) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.transientFor = owner;
}

void THeadlessBackend::SetWindowKind(TNativeId id, TNativeWindowKind kind) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.kind = kind;
}

TNativeWindowKind THeadlessBackend::Kind(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->kind : TNativeWindowKind::Normal;
}

TNativeId THeadlessBackend::TransientFor(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->transientFor : 0;
}

void THeadlessBackend::SetTitle(TNativeId id, const std::string& title) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.title = title;
}

// Ids the backend does not know are dropped. Known windows the core left out keep their relative
// order behind the listed ones. Example: stacking [3,2,1] and list [1,9] give [1,3,2].
void THeadlessBackend::Restack(const std::vector<TNativeId>& frontToBack) {
  std::vector<TNativeId> order;
  for (TNativeId id : frontToBack)
    if (FWindows.count(id)) order.push_back(id);
  for (TNativeId id : FStacking)  // anything the core did not list stays behind
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  FStacking = std::move(order);
}

void THeadlessBackend::SetShape(TNativeId id, const TRegion* shape) {
  if (auto it = FWindows.find(id); it != FWindows.end()) {
    if (shape)
      it->second.shape = *shape;
    else
      it->second.shape.reset();
  }
}

void THeadlessBackend::SetOpacity(TNativeId id, uint8_t opacity) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.opacity = opacity;
}

void THeadlessBackend::SetColorKey(TNativeId id, std::optional<TColor> key) {
  if (auto it = FWindows.find(id); it != FWindows.end()) it->second.key = key;
}

void THeadlessBackend::SetLayeredPicture(TNativeId id, const TBitmap* picture) {
  if (auto it = FWindows.find(id); it != FWindows.end()) {
    if (picture)
      it->second.picture = *picture;
    else
      it->second.picture.reset();
  }
}

// A back buffer of a new size replaces the surface whole and marks everything as presented.
// Otherwise only the damage clipped to the buffer is copied. Presented areas accumulate until
// TakePresented.
void THeadlessBackend::Present(TNativeId id, const TBitmap& backBuffer, const TRegion& damage) {
  auto it = FWindows.find(id);
  if (it == FWindows.end()) return;
  TBitmap& surface = it->second.surface;
  const TRect limit{0, 0, backBuffer.Width(), backBuffer.Height()};
  if (surface.Width() != backBuffer.Width() || surface.Height() != backBuffer.Height()) {
    surface = backBuffer;  // a new size: everything is new
    it->second.presented = TRegion(limit);
    return;
  }
  const TRegion shown = damage.Intersect(TRegion(limit));
  it->second.presented = it->second.presented.Union(shown);
  for (const TRect& r : shown.Rects()) {
    for (int y = r.Top; y < r.Bottom; ++y)
      std::copy(backBuffer.ScanLine(y) + r.Left, backBuffer.ScanLine(y) + r.Right,
                surface.ScanLine(y) + r.Left);
  }
}

// Hands over the accumulated presented region and starts an empty one.
TRegion THeadlessBackend::TakePresented(TNativeId id) {
  auto it = FWindows.find(id);
  if (it == FWindows.end()) return TRegion();
  TRegion presented = std::move(it->second.presented);
  it->second.presented = TRegion();
  return presented;
}

// --- Fake tray

void THeadlessBackend::LayOutTray() {
  // Wanted icons are laid left to right from the tray's left edge, 2 pixels apart. Each keeps its
  // own size and is centred vertically. Example: in a 24-pixel-high tray a 16x16 icon sits 4
  // pixels down, and the next icon starts 18 pixels further right. Moved is queued only for icons
  // whose bounds actually change. The bounds are written directly, because SetBounds ignores
  // docked icons.
  if (!FConfig.tray) return;
  int x = FConfig.trayArea.Left;
  for (TNativeId id : FTrayWanted) {
    auto it = FWindows.find(id);
    if (it == FWindows.end()) continue;
    TRect& b = it->second.bounds;
    const int w = b.Width(), h = b.Height();
    const int y = FConfig.trayArea.Top + (FConfig.trayArea.Height() - h) / 2;
    const TRect place{x, y, x + w, y + h};
    x += w + 2;
    if (place == b) continue;
    b = place;
    TNativeEvent e;
    e.kind = TNativeEventKind::Moved;
    e.window = id;
    e.bounds = place;
    Queue(e);
  }
}

// Unknown ids and requests that change nothing are ignored. With no tray present the icon is still
// recorded, and it docks when SetTrayPresent(true) lays the tray out.
void THeadlessBackend::SetTrayIcon(TNativeId id, bool dock) {
  if (!FWindows.count(id)) return;
  const bool wanted = std::find(FTrayWanted.begin(), FTrayWanted.end(), id) != FTrayWanted.end();
  if (dock == wanted) return;
  if (dock)
    FTrayWanted.push_back(id);
  else
    std::erase(FTrayWanted, id);
  LayOutTray();
}

// A wanted icon counts as docked only while a tray is present.
bool THeadlessBackend::TrayIconDocked(TNativeId id) const {
  return FConfig.tray && std::find(FTrayWanted.begin(), FTrayWanted.end(), id) != FTrayWanted.end();
}

std::vector<TNativeId> THeadlessBackend::TrayIcons() const {
  return FConfig.tray ? FTrayWanted : std::vector<TNativeId>{};
}

void THeadlessBackend::SetTrayPresent(bool present) {
  if (present == FConfig.tray) return;
  FConfig.tray = present;
  TNativeEvent e;
  e.kind = present ? TNativeEventKind::TrayAppeared : TNativeEventKind::TrayGone;
  Queue(e);
  // TrayAppeared is queued before the layout's Moved events, so the core sees them in that order.
  if (present) LayOutTray();
}

void THeadlessBackend::SetCompositor(bool running) {
  // Both flags are always set together. The event is queued only when at least one of them
  // changes.
  if (running == FConfig.composition && running == FConfig.layeredWindows) return;
  FConfig.composition = FConfig.layeredWindows = running;
  TNativeEvent e;
  e.kind = TNativeEventKind::CompositionChanged;
  Queue(e);
}

void THeadlessBackend::ClickTrayIcon(TNativeId id, TMouseButton button) {
  // Clicks at the icon's centre: bounds 100,0,116,16 give a click at 108,8.
  const TRect b = Bounds(id);
  Click((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2, button);
}

void THeadlessBackend::DoubleClickTrayIcon(TNativeId id, TMouseButton button) {
  ClickTrayIcon(id, button);
  ClickTrayIcon(id, button);
}

// --- Notifications

uint32_t THeadlessBackend::ShowNotification(const TNotificationRequest& request) {
  // Returns 0 when notifications are switched off; otherwise ids come from FNextNotification,
  // which counts up by one for each notification shown.
  if (!FConfig.notifications) return 0;
  FNotifications.push_back({FNextNotification, request});
  return FNextNotification++;
}

// Removes the notification without reporting anything.
void THeadlessBackend::CloseNotification(uint32_t id) {
  std::erase_if(FNotifications, [id](const TShownNotification& n) { return n.id == id; });
}

void THeadlessBackend::EndNotification(uint32_t id, TNativeEventKind report) {
  // Ids that are unknown or already ended queue no event.
  if (std::erase_if(FNotifications, [id](const TShownNotification& n) { return n.id == id; }) == 0)
    return;
  TNativeEvent e;
  e.kind = report;
  e.notification = id;
  Queue(e);
}

void THeadlessBackend::ClickNotification(uint32_t id) { EndNotification(id, TNativeEventKind::NotificationClicked); }

void THeadlessBackend::ExpireNotification(uint32_t id) { EndNotification(id, TNativeEventKind::NotificationClosed); }

void THeadlessBackend::LeaveNotificationUnanswered(uint32_t id) {
  EndNotification(id, TNativeEventKind::NotificationUnanswered);
}

// --- Inspection

const THeadlessBackend::TWindow* THeadlessBackend::Window(TNativeId id) const {
  auto it = FWindows.find(id);
  return it == FWindows.end() ? nullptr : &it->second;
}

// A minimized window is not counted as visible. IsMinimized, in turn, holds only for a window that
// is also shown.
bool THeadlessBackend::IsVisible(TNativeId id) const {
  const TWindow* w = Window(id);
  return w && w->visible && !w->minimized;
}

bool THeadlessBackend::IsMinimized(TNativeId id) const {
  const TWindow* w = Window(id);
  return w && w->visible && w->minimized;
}

TRect THeadlessBackend::Bounds(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->bounds : TRect{};
}

std::string THeadlessBackend::Title(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->title : std::string();
}

uint8_t THeadlessBackend::Opacity(TNativeId id) const {
  const TWindow* w = Window(id);
  return w ? w->opacity : 0;
}

TBitmap THeadlessBackend::SnapshotWindow(TNativeId id) const { return WindowPicture(id, true); }

// The output is the window's size and starts fully transparent. A layered picture, when set, is
// drawn instead of the presented surface, clipped to both sizes. Pixels outside the shape stay 0.
// Pixels whose RGB matches the colour key become 0 whatever their alpha.
TBitmap THeadlessBackend::WindowPicture(TNativeId id, bool blended) const {
  const TWindow* w = Window(id);
  if (!w || w->bounds.IsEmpty()) return TBitmap();
  const int W = w->bounds.Width(), H = w->bounds.Height();
  TBitmap out(W, H, TPixelFormat::pf32bit);
  out.Fill(0);
  const TBitmap& content = w->picture ? *w->picture : w->surface;
  for (int y = 0; y < H && y < content.Height(); ++y) {
    uint32_t* row = out.ScanLine(y);
    const uint32_t* src = content.ScanLine(y);
    for (int x = 0; x < W && x < content.Width(); ++x) {
      uint32_t p = src[x];
      if (w->shape && !w->shape->Contains(x, y)) continue;
      if (w->key && (p & 0xFFFFFFu) == (ColorToPixel(*w->key) & 0xFFFFFFu)) p = 0;
      if (!blended) {
        // Nobody blends: the shape still cuts, translucent pixels (the key's too) show their
        // colour over black and the opacity counts for nothing.
        row[x] = pixelops::BlendOpaque(p, p >> 24, 0xFF000000u) | 0xFF000000u;
        continue;
      }
      // The pixel's alpha is scaled by the window opacity: alpha 255 at opacity 128 gives 128.
      const uint32_t a = pixelops::Div255((p >> 24) * w->opacity);
      row[x] = (p & 0xFFFFFFu) | a << 24;
    }
  }
  return out;
}

TBitmap THeadlessBackend::SnapshotScreen() const {
  // The screen is the union of all monitor bounds, or 1024x768 at the origin when no monitor is
  // configured.
  TRect screen = FConfig.monitors.empty() ? TRect{0, 0, 1024, 768} : FConfig.monitors.front().bounds;
  for (const auto& m : FConfig.monitors) {
    screen.Left = std::min(screen.Left, m.bounds.Left);
    screen.Top = std::min(screen.Top, m.bounds.Top);
    screen.Right = std::max(screen.Right, m.bounds.Right);
    screen.Bottom = std::max(screen.Bottom, m.bounds.Bottom);
  }
  TBitmap out(screen.Width(), screen.Height(), TPixelFormat::pf32bit);
  out.Fill(FConfig.desktop | 0xFF000000u);
  if (FConfig.tray) {
    const TRect& t = FConfig.trayArea;
    for (int y = std::max(t.Top, screen.Top); y < std::min(t.Bottom, screen.Bottom); ++y)
      for (int x = std::max(t.Left, screen.Left); x < std::min(t.Right, screen.Right); ++x)
        out.ScanLine(y - screen.Top)[x - screen.Left] = 0xFF202428u;
  }
  // Windows are drawn from the back of FStacking to the front, so front windows end on top. Each
  // pixel is blended by its alpha over what lies below and clipped to the screen. With layered
  // windows off, WindowPicture returns opaque pixels, which simply cover what lies below.
  for (auto it = FStacking.rbegin(); it != FStacking.rend(); ++it) {
    const TWindow* w = Window(*it);
    if (!w || !w->visible || w->minimized) continue;
    const bool trayIcon = std::find(FTrayWanted.begin(), FTrayWanted.end(), *it) != FTrayWanted.end();
    if (trayIcon && !FConfig.tray) continue;  // waiting for a tray: shows nowhere
    const TBitmap pic = WindowPicture(*it, FConfig.layeredWindows);
    for (int y = 0; y < pic.Height(); ++y) {
      const int sy = w->bounds.Top + y - screen.Top;
      if (sy < 0 || sy >= out.Height()) continue;
      const uint32_t* src = pic.ScanLine(y);
      uint32_t* dst = out.ScanLine(sy);
      for (int x = 0; x < pic.Width(); ++x) {
        const int sx = w->bounds.Left + x - screen.Left;
        if (sx < 0 || sx >= out.Width()) continue;
        dst[sx] = pixelops::BlendOpaque(src[x], src[x] >> 24, dst[sx]);
      }
    }
  }
  return out;
}

// Returns nullptr for an id without a defined picture.
const TBitmap* THeadlessBackend::PictureCursor(int id) const {
  auto it = FCursors.find(id);
  return it != FCursors.end() ? &it->second : nullptr;
}

}  // namespace velvora::platform
