// Window table, classes, creation and destruction, procedures and subclasses, the message queue
// and its loops, timers, the window tree and attributes.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backends/default/DefaultBackend.h"
#include "platform/base/Exception.h"
#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {

namespace {

// Handle values put a 32-bit generation in the high half and a 32-bit index in the low half, and
// this check requires both halves to fit in one pointer-sized value.
static_assert(sizeof(uintptr_t) == 8, "handles pack a 32-bit generation and a 32-bit index");

// Thread messages of the core itself.
constexpr UINT kCallMessage = WM_APP + 0x3FF0;

// The low half holds index+1, so slot 0 still gives a nonzero handle. The high half holds the
// slot's generation, which changes each time the slot is freed, so a handle from before reuse has
// a different value. Example: index 3, generation 2 gives 0x200000004. FreeWindow recovers index 3
// by masking the low half and subtracting one.
HWND MakeHandle(uint32_t index, uint32_t generation) {
  const uintptr_t v = (static_cast<uintptr_t>(generation) << 32) | (index + 1u);
  return reinterpret_cast<HWND>(v);
}

// Given to the backend through Attach in InstallWindowBackend. RunUntilIdle drains the queue on
// the backend's request.
class CoreHost final : public IBackendHost {
 public:
  void RunUntilIdle() override;
};
CoreHost gHost;

// Installed with SetFormDirectory in InstallWindowBackend. It exposes the top-level windows in
// topLevels order.
class CoreFormDirectory final : public IFormDirectory {
 public:
  std::vector<OpenForm> OpenForms() const override {
    std::vector<OpenForm> forms;
    for (HWND h : Core().topLevels) {
      TWnd* w = Find(h);
      // Windows already inside DestroyWindow are left out, as are handles that no longer resolve.
      if (!w || w->destroying) continue;
      forms.push_back({reinterpret_cast<uintptr_t>(h), w->className, w->component});
    }
    return forms;
  }
  // The handle is the integer form of the HWND reported by OpenForms, cast back and sent
  // synchronously.
  LRESULT SendMessage(uintptr_t handle, uint32_t msg, WPARAM wParam, LPARAM lParam) override {
    return platform::SendMessage(reinterpret_cast<HWND>(handle), msg, wParam, lParam);
  }
};
CoreFormDirectory gDirectory;

// NextMessage results. Got means msg holds a message to dispatch. Quit means msg holds a
// synthesized WM_QUIT. None means nothing is ready and waiting was not allowed. Starved means the
// backend wait reported starvation.
enum class TNext { Got, Quit, None, Starved };

}  // namespace

TCore* gCore = nullptr;

// The core is created once, and the first caller's thread is recorded as the UI thread.
// InstallWindowBackend records it again later.
TCore& MakeCore() {
  if (!gCore) {
    gCore = new TCore();  // lives for the process: windows may be touched by static teardown
    gCore->uiThread = std::this_thread::get_id();
  }
  return *gCore;
}

IWindowBackend& Backend() { return WindowBackend(); }

bool OnUiThread() { return std::this_thread::get_id() == Core().uiThread; }

// --- Tree helpers

HWND TopLevelOf(HWND hwnd) {
  // Follows parent links while the window is a child. If a parent lookup fails, the last window
  // found is returned. The result is null only when hwnd itself does not resolve.
  TWnd* w = Find(hwnd);
  while (w && w->IsChild()) {
    TWnd* p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

namespace {

// Depth-first search that stops at the first window of the tree carrying WS_EX_ACCEPTFILES.
bool TreeAcceptsFiles(const TWnd& w) {
  if (w.exStyle & WS_EX_ACCEPTFILES) return true;
  for (HWND c : w.children)
    if (const TWnd* cw = Find(c); cw && TreeAcceptsFiles(*cw)) return true;
  return false;
}

}  // namespace

// A native window takes dropped files while a window of its tree does.
void UpdateAcceptsFiles(HWND hwnd) {
  // The whole tree is checked again on each call. Clearing the flag on one child therefore keeps
  // the native window accepting while any other window of the tree still has it.
  if (const TWnd* top = Find(TopLevelOf(hwnd)); top && top->native)
    Backend().SetAcceptsFiles(top->native, TreeAcceptsFiles(*top));
}

// Goes through SetWindowLongPtr so the change is announced with WM_STYLECHANGING and
// WM_STYLECHANGED, and the GWL_EXSTYLE branch there calls UpdateAcceptsFiles.
void DragAcceptFiles(HWND hwnd, bool accept) {
  const LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
  SetWindowLongPtr(hwnd, GWL_EXSTYLE, accept ? ex | WS_EX_ACCEPTFILES : ex & ~LONG_PTR{WS_EX_ACCEPTFILES});
}

// A top-level rect is already in screen coordinates. A child rect is relative to its parent's
// client area, so the parent's client origin is added recursively. Example: a top-level at
// (100,50) with client offset (4,24) and a child rect at (10,5) gives (114,79).
TPoint WindowOriginOnScreen(const TWnd& w) {
  if (!w.IsChild()) return {w.rect.Left, w.rect.Top};
  TWnd* p = Find(w.parent);
  if (!p) return {w.rect.Left, w.rect.Top};
  TPoint o = ClientOriginOnScreen(*p);
  return {o.X + w.rect.Left, o.Y + w.rect.Top};
}

TPoint ClientOriginOnScreen(const TWnd& w) {
  // The window's own client offset is added on top of its outer origin.
  TPoint o = WindowOriginOnScreen(w);
  return {o.X + w.client.Left, o.Y + w.client.Top};
}

// Same walk as WindowOriginOnScreen, but the top-level itself counts as (0,0). Example: a child at
// (10,5) in a top-level with client offset (4,24) gives (14,29).
TPoint OffsetInTopLevel(const TWnd& w) {
  if (!w.IsChild()) return {0, 0};
  TWnd* p = Find(w.parent);
  if (!p) return {0, 0};
  TPoint o = OffsetInTopLevel(*p);
  return {o.X + p->client.Left + w.rect.Left, o.Y + p->client.Top + w.rect.Top};
}

// Every window up to the top-level must carry WS_VISIBLE, and the top-level must not be minimized.
// A broken parent chain ends the loop and yields false.
bool ShownWithAncestors(const TWnd& w) {
  const TWnd* cur = &w;
  while (cur) {
    if (!(cur->style & WS_VISIBLE)) return false;
    if (!cur->IsChild()) return !cur->minimized;
    cur = Find(cur->parent);
  }
  return false;
}

// Returns the vector that holds w: its parent's children, or topLevels for a top-level window or a
// child whose parent no longer resolves. FreeWindow edits the returned reference in place.
std::vector<HWND>& SiblingList(const TWnd& w) {
  if (w.IsChild()) {
    if (TWnd* p = Find(w.parent)) return p->children;
  }
  return Core().topLevels;
}

// Passes native ids in topLevels order (front first) and skips windows without a native window.
// Called after each change to topLevels order.
void RestackNative() {
  std::vector<TNativeId> ids;
  for (HWND h : Core().topLevels)
    if (TWnd* w = Find(h); w && w->native) ids.push_back(w->native);
  Backend().Restack(ids);
}

// --- Procedures

namespace {
// True while any procedure call on h entered through CallBase or CallFrom has not yet returned,
// including nested sends to h.
bool InProcedureOf(HWND h) {
  for (const auto& f : Core().subclassFrames)
    if (f.hwnd == h) return true;
  return false;
}

// The last procedure of h returned: its parked releases go to the posted calls.
void ReleaseParked(HWND h) {
  TCore& c = Core();
  // A frame of h is still active further out, so parked releases wait until the outermost one
  // returns.
  if (InProcedureOf(h)) return;
  auto& parked = c.parkedReleases;
  for (auto it = parked.begin(); it != parked.end();) {
    if (it->first != h) {
      ++it;
      continue;
    }
    // Posted rather than run here, so the release runs later from DispatchMessage and not inside a
    // FrameGuard destructor.
    PostCall(std::move(it->second));
    it = parked.erase(it);
  }
}

// The last procedure of h returned: procedures that left h while running can go now.
void DropRetired(HWND h) {
  TCore& c = Core();
  // Retired procedures stay alive while any frame of h is active, because that frame may still be
  // executing one of them through a raw pointer.
  if (InProcedureOf(h)) return;
  std::vector<std::shared_ptr<void>> dead;  // freed after the list is consistent again
  auto& retired = c.retiredProcs;
  for (auto it = retired.begin(); it != retired.end();) {
    if (it->first != h) {
      ++it;
      continue;
    }
    dead.push_back(std::move(it->second));
    it = retired.erase(it);
  }
}

// Pushes (window, seq) on subclassFrames for the length of one procedure call. Seq 0 marks the
// base procedure, and any other value is the running subclass's seq. DefSubclassProc reads the
// innermost frame of a window to know where the chain continues.
struct FrameGuard {
  explicit FrameGuard(HWND h, uint64_t seq) { Core().subclassFrames.push_back({h, seq}); }
  ~FrameGuard() {
    TCore& c = Core();
    // The window is read before the pop because the cleanup below is keyed by the window whose
    // frame is leaving.
    const HWND h = c.subclassFrames.back().hwnd;
    c.subclassFrames.pop_back();
    // The emptiness checks skip the scans in the common case where nothing is parked or retired.
    if (!c.parkedReleases.empty()) ReleaseParked(h);
    if (!c.retiredProcs.empty()) DropRetired(h);
  }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;
};

// A procedure is called through a plain pointer: one replaced, removed or freed with its
// window while a frame of that window is on the stack is retired (RetireProc) instead of freed,
// so no reference count is paid per message.
LRESULT CallBase(const TWnd& w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const WNDPROC* proc = w.proc.get();
  // The frame is pushed before the call. An absent or empty procedure falls back to DefWindowProc,
  // still inside the frame.
  FrameGuard frame(hwnd, 0);
  if (!proc || !*proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return (*proc)(hwnd, msg, wParam, lParam);
}

// The newest subclass installed before `belowSeq` (UINT64_MAX: the newest of all).
LRESULT CallFrom(const TWnd& w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t belowSeq) {
  // Picks the subclass with the highest seq below belowSeq, so the newest runs first. Example with
  // seqs 3, 5 and 7: UINT64_MAX picks 7, a call from frame 7 picks 5, from 5 picks 3, and from 3
  // finds none and reaches CallBase.
  const TSubclass* next = nullptr;
  for (const TSubclass& s : w.subclasses)
    if (s.seq < belowSeq && (!next || s.seq > next->seq)) next = &s;
  if (!next) return CallBase(w, hwnd, msg, wParam, lParam);
  // The procedure pointer, id and data are copied out before the call because the procedure may
  // change w.subclasses. The pointed-to procedure itself survives through retirement.
  const SUBCLASSPROC* proc = next->proc.get();
  const UINT_PTR id = next->id;
  const DWORD_PTR data = next->data;
  FrameGuard frame(hwnd, next->seq);
  return (*proc)(hwnd, msg, wParam, lParam, id, data);
}

LRESULT CallFrom(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t belowSeq) {
  const TWnd* w = Find(hwnd);
  // An unknown window gets 0 without any procedure being called.
  return w ? CallFrom(*w, hwnd, msg, wParam, lParam, belowSeq) : 0;
}
}  // namespace

// With no frame of hwnd active, the procedure is released when the parameter goes out of scope
// here. Otherwise it waits in retiredProcs for DropRetired.
void RetireProc(HWND hwnd, std::shared_ptr<void> proc) {
  if (proc && InProcedureOf(hwnd)) Core().retiredProcs.emplace_back(hwnd, std::move(proc));
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs the full chain from the newest subclass. Unlike SendMessage, it neither checks the thread
  // nor counts send depth.
  return CallFrom(hwnd, msg, wParam, lParam, UINT64_MAX);
}

// Walks upward and sends WM_PARENTNOTIFY to each parent in turn. The walk stops at a top-level
// window, a parent that no longer resolves, or a window carrying WS_EX_NOPARENTNOTIFY, which stops
// the walk at that level, and it covers at most 256 levels. Each level is looked up afresh because
// handlers may destroy windows.
void SendParentNotify(HWND child, UINT event, const TPoint* pt) {
  TWnd* cw = Find(child);
  if (!cw) return;
  const UINT_PTR id = cw->id;
  HWND h = child;
  for (int guard = 0; guard < 256; ++guard) {
    TWnd* w = Find(h);
    if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    const HWND parent = w->parent;
    if (!Find(parent)) return;
    // Without a point, wParam carries the event and the child's id, and lParam carries the child
    // handle.
    LPARAM l = HandleToLParam(child);
    WPARAM wp = MAKEWPARAM(static_cast<int>(event), static_cast<int>(id));
    // With a point, lParam holds the point converted into each parent's client coordinates and the
    // id half of wParam is 0.
    if (pt) {
      TPoint p = *pt;
      ScreenToClient(parent, p);
      l = PointToLParam(p);
      wp = MAKEWPARAM(static_cast<int>(event), 0);
    }
    SendMessage(parent, WM_PARENTNOTIFY, wp, l);
    h = parent;
  }
}

// --- Timers

void DropTimersOf(HWND hwnd) {
  auto& t = Core().timers;
  // The `&& hwnd` keeps a call with a null handle from removing thread timers, which also have a
  // null hwnd.
  t.erase(std::remove_if(t.begin(), t.end(), [&](const TTimer& x) { return x.hwnd == hwnd && hwnd; }),
          t.end());
}

namespace {

// Among timers due at or before now, picks the earliest due. Ties go to the lower seq, that is,
// the one set or reset first. The pointer into timers is valid only until the vector changes.
TTimer* NextDueTimer(uint64_t now) {
  TTimer* best = nullptr;
  for (TTimer& t : Core().timers) {
    if (t.due > now) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
  }
  return best;
}

// Returns milliseconds until the earliest due timer, 0 if any is overdue, and -1 when there are no
// timers. That value becomes the wait timeout. Example: now 1000 with timers due at 1010 and 995
// gives 0.
int64_t MsToNextTimer(uint64_t now) {
  int64_t best = -1;
  for (const TTimer& t : Core().timers) {
    const int64_t d = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
    if (best < 0 || d < best) best = d;
  }
  return best;
}

// Held under postLock because other threads post. Messages for windows that no longer resolve are
// discarded even on a peek. Thread messages with a null hwnd are always delivered. With remove
// false, the front stays queued.
bool TakePosted(MSG& msg, bool remove) {
  TCore& c = Core();
  std::lock_guard<std::mutex> guard(c.postLock);
  while (!c.posted.empty()) {
    MSG& front = c.posted.front();
    if (front.hwnd && !Find(front.hwnd)) {  // posted to a window that is gone
      c.posted.pop_front();
      continue;
    }
    msg = front;
    if (remove) c.posted.pop_front();
    return true;
  }
  return false;
}

// A zero time gets the backend clock. A zero point gets the cursor position, except for mouse
// moves, which keep their own even at (0,0).
void Stamp(MSG& msg) {
  TCore& c = Core();
  if (msg.time == 0) msg.time = static_cast<DWORD>(Backend().NowMs());
  if (msg.message != WM_MOUSEMOVE && msg.pt.X == 0 && msg.pt.Y == 0) msg.pt = c.cursorPos;
}

// One step of the queue. With wait, blocks on the backend until something arrives.
TNext NextMessage(MSG& msg, bool remove, bool wait, bool consumeQuit) {
  // Priority order: posted messages, then quit, input, freshly polled native events, paint, and
  // timers. Only when none of these has anything does the loop present and wait. A quit is
  // therefore seen only after the posted queue has been drained.
  TCore& c = Core();
  for (;;) {
    if (TakePosted(msg, remove)) {
      Stamp(msg);
      return TNext::Got;
    }
    if (c.quit) {
      // Only callers that consume the quit and remove messages clear it. Otherwise it stays
      // pending and the next call reports it again.
      if (consumeQuit && remove) c.quit = false;
      msg = MSG{};
      msg.message = WM_QUIT;
      msg.wParam = static_cast<WPARAM>(c.quitCode);
      return TNext::Quit;
    }
    if (!c.input.empty()) {
      msg = c.input.front();
      if (remove) c.input.pop_front();
      return TNext::Got;
    }
    // Whatever the backend has ready now becomes input.
    TNativeEvent event;
    // A zero-timeout poll. A handled event or a wake restarts the loop, so anything the event
    // queued is picked up from the top.
    TWaitResult polled = Backend().Wait(event, 0, TWaitKind::Idle);
    if (polled == TWaitResult::Event) {
      HandleNativeEvent(event);
      continue;
    }
    if (polled == TWaitResult::Woken) continue;
    HWND paint = nullptr;
    // Paint messages are synthesized here rather than queued, and come only once posted messages
    // and input are empty.
    if (FindPaintTarget(paint)) {
      msg = MSG{};
      msg.hwnd = paint;
      msg.message = WM_PAINT;
      msg.time = static_cast<DWORD>(Backend().NowMs());
      msg.pt = c.cursorPos;
      return TNext::Got;
    }
    const uint64_t now = Backend().NowMs();
    if (TTimer* t = NextDueTimer(now)) {
      msg = MSG{};
      msg.hwnd = t->hwnd;
      msg.message = WM_TIMER;
      msg.wParam = t->id;
      // lParam carries the timer's key only when it has a procedure. DispatchMessage uses a
      // nonzero lParam to find and run that procedure.
      msg.lParam = t->proc ? static_cast<LPARAM>(t->key) : 0;
      msg.time = static_cast<DWORD>(now);
      msg.pt = c.cursorPos;
      // Rescheduled from the time it is served, not from its old due time. Example: interval 100,
      // due 1000, served at 1030, next due 1130. A peek without remove leaves due unchanged, so
      // the same timer is returned again.
      if (remove) t->due = now + t->interval;
      return TNext::Got;
    }
    // Windows are presented whenever nothing is deliverable, even on a non-waiting peek.
    PresentAll();
    if (!wait) return TNext::None;
    // Blocks until the next timer is due. An event is handled and the loop restarts. Starvation
    // sets the core flag and ends the step.
    const TWaitResult r = Backend().Wait(event, MsToNextTimer(now), TWaitKind::Idle);
    if (r == TWaitResult::Event) HandleNativeEvent(event);
    if (r == TWaitResult::Starved) {
      c.starved = true;
      return TNext::Starved;
    }
  }
}

void CoreHost::RunUntilIdle() {
  MSG msg;
  for (;;) {
    // Does not consume the quit. A pending quit ends the drain and stays set for the outer loop.
    const TNext r = NextMessage(msg, true, true, false);
    if (r != TNext::Got) break;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Top-level windows are destroyed with full messages, for at most 1000 calls. Any slot still
// holding a window afterwards is released directly. Its native window is destroyed through
// c.backend rather than Backend(), so no default backend is created here.
void TearDownWindows() {
  TCore& c = Core();
  // Top-level windows own everything else.
  for (int guard = 0; guard < 1000 && !c.topLevels.empty(); ++guard) DestroyWindow(c.topLevels.front());
  for (auto& slot : c.slots) {
    if (slot.wnd) {  // should not happen; drop without messages
      if (slot.wnd->native && c.backend) c.backend->DestroyNativeWindow(slot.wnd->native);
      RetireProc(slot.wnd->handle, std::move(slot.wnd->proc));
      for (TSubclass& sc : slot.wnd->subclasses) RetireProc(slot.wnd->handle, std::move(sc.proc));
      slot.wnd.reset();
      ++slot.generation;
    }
  }
  c.topLevels.clear();
  ForgetTrayIcons();
  c.textRequests.clear();
  c.timers.clear();
  c.input.clear();
  {
    // Pending calls are dropped without running, under the same lock that posters take.
    std::lock_guard<std::mutex> guard(c.postLock);
    c.posted.clear();
    c.calls.clear();
  }
  c.dcs.clear();
  c.quit = false;
  c.capture = c.focus = c.active = nullptr;
  c.trackWindow = nullptr;
  c.trackFlags = 0;
  c.hoverTimer = 0;  // went with the timers
  c.lastClick = {};
  std::memset(c.keyState, 0, sizeof c.keyState);
  c.starved = false;
}

// The final step of destruction, reached after WM_NCDESTROY. It removes the window from its
// sibling list, drops its timers, input and caret, destroys its native window and retires its
// procedures before the slot is emptied.
void FreeWindow(HWND hwnd) {
  TCore& c = Core();
  TWnd* w = Find(hwnd);
  if (!w) return;
  // Must come before slot.wnd.reset(), since it reads w to find the list.
  std::vector<HWND>& siblings = SiblingList(*w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  DropTimersOf(hwnd);
  ForgetWindowInput(hwnd);
  DropCaretOf(hwnd);
  if (w->native) Backend().DestroyNativeWindow(w->native);
  RetireProc(hwnd, std::move(w->proc));
  for (TSubclass& s : w->subclasses) RetireProc(hwnd, std::move(s.proc));
  const uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  auto& slot = c.slots[(v & 0xFFFFFFFFu) - 1];
  slot.wnd.reset();
  // The generation skips 0 on wrap. Example: 0xFFFFFFFF increments to 0 and becomes 1. The slot
  // goes on freeSlots, which CreateWindowEx reuses last-in, first-out.
  if (++slot.generation == 0) slot.generation = 1;
  c.freeSlots.push_back(static_cast<uint32_t>((v & 0xFFFFFFFFu) - 1));
}

void SendDestroy(HWND hwnd) {
  // WM_DESTROY goes top-down: a parent hears it before its children.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  TWnd* w = Find(hwnd);
  if (!w) return;
  // The child list is copied because handlers may change it. Each child is marked destroying so
  // that a DestroyWindow call on it returns at once.
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (TWnd* cw = Find(child)) {
      cw->destroying = true;
      SendDestroy(child);
    }
  }
}

// Bottom-up: children receive WM_NCDESTROY and are freed before their parent. Each window is freed
// right after its own WM_NCDESTROY.
void SendNcDestroyAndFree(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) SendNcDestroyAndFree(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  FreeWindow(hwnd);
}

}  // namespace
}  // namespace wincore

// --- Backend

void InstallWindowBackend(std::unique_ptr<IWindowBackend> backend) {
  TCore& c = Core();
  // Existing windows hold native ids from the old backend, so they are torn down before a
  // replacement. A null backend is stored without Attach, and WindowBackend would then install the
  // default.
  if (c.backend) TearDownWindows();
  c.uiThread = std::this_thread::get_id();
  c.backend = std::move(backend);
  if (c.backend) c.backend->Attach(&gHost);
  SetFormDirectory(&gDirectory);
}

IWindowBackend& WindowBackend() {
  TCore& c = Core();
  // The default backend is created lazily on first use.
  if (!c.backend) InstallWindowBackend(CreateDefaultBackend());
  return *c.backend;
}

void ResetWindowCore() { TearDownWindows(); }

TNativeId GetNativeWindow(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w ? w->native : 0;
}

// --- Classes

bool RegisterClass(const WNDCLASS& wc) {
  // An empty name is rejected. emplace keeps an existing registration, so a duplicate name returns
  // false and nothing is replaced.
  if (wc.lpszClassName.empty()) return false;
  return Core().classes.emplace(wc.lpszClassName, wc).second;
}

bool UnregisterClass(const std::string& className) { return Core().classes.erase(className) > 0; }

bool GetClassInfo(const std::string& className, WNDCLASS& wc) {
  auto it = Core().classes.find(className);
  if (it == Core().classes.end()) return false;
  wc = it->second;
  return true;
}

std::string GetClassName(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w ? w->className : std::string();
}

// --- Creation and destruction

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, UINT_PTR id,
                    void* lpParam) {
  TCore& c = Core();
  // Only the UI thread may create windows; other threads get null. A child needs an existing
  // parent. A top-level window may have no parent, but one that is given must exist, and it
  // becomes the owner.
  if (!OnUiThread()) return nullptr;
  auto cls = c.classes.find(className);
  if (cls == c.classes.end()) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && !Find(parent)) return nullptr;
  if (!child && parent && !Find(parent)) return nullptr;
  WindowBackend();  // make sure there is one

  uint32_t index;
  // Reuses the most recently freed slot. Its bumped generation makes the new handle differ from
  // the one previously issued for that slot.
  if (!c.freeSlots.empty()) {
    index = c.freeSlots.back();
    c.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(c.slots.size());
    c.slots.emplace_back();
  }
  auto& slot = c.slots[index];
  slot.wnd = std::make_unique<TWnd>();
  TWnd& w = *slot.wnd;
  const HWND h = MakeHandle(index, slot.generation);
  w.handle = h;
  w.className = className;
  w.classStyle = cls->second.style;
  w.classCursor = cls->second.cursor;
  w.classBackground = cls->second.background;
  if (cls->second.lpfnWndProc) w.proc = std::make_shared<WNDPROC>(cls->second.lpfnWndProc);
  // WS_VISIBLE is held back and applied by ShowWindow at the end, after the creation messages.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.id = id;
  w.text = windowName;
  // CW_USEDEFAULT in x sets both x and y to 40, whatever y was. In width it sets 400 by 300.
  // Negative sizes become 0 in rect, while cs keeps the values as given.
  if (x == CW_USEDEFAULT) x = y = 40;
  if (width == CW_USEDEFAULT) width = 400, height = 300;
  w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  w.normalRect = w.rect;
  // The client area starts as the whole window until WM_NCCALCSIZE narrows it.
  w.client = {0, 0, w.rect.Width(), w.rect.Height()};
  if (child) {
    w.parent = parent;
    Find(parent)->children.push_back(h);  // new children go to the bottom: creation = tab order
    if (exStyle & WS_EX_ACCEPTFILES) UpdateAcceptsFiles(h);
  } else {
    // The owner is the top-level window of the given parent, so naming a child as owner makes its
    // top-level the owner.
    w.owner = parent ? TopLevelOf(parent) : nullptr;
    // In front of everything of its band.
    auto& tl = c.topLevels;
    auto pos = tl.begin();
    // A non-topmost window is inserted after the topmost band. Example: [T1 topmost, T2 topmost,
    // N1] puts a new normal window at index 2, before N1. A topmost window goes to the very front.
    if (!(exStyle & WS_EX_TOPMOST))
      while (pos != tl.end() && Find(*pos) && (Find(*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
    tl.insert(pos, h);
    TNativeWindowParams params;
    params.bounds = w.rect;
    params.popup = (style & WS_POPUP) != 0;
    params.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    params.noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
    // The PopupMenu kind is used only for a window that is both popup and no-activate.
    params.kind = params.popup && params.noActivate ? TNativeWindowKind::PopupMenu : TNativeWindowKind::Normal;
    params.title = windowName;
    w.native = Backend().CreateNativeWindow(params);
    if (exStyle & WS_EX_TRANSPARENT) Backend().SetClickThrough(w.native, true);
    if (exStyle & WS_EX_ACCEPTFILES) Backend().SetAcceptsFiles(w.native, true);
    RestackNative();
  }

  CREATESTRUCT cs;
  cs.lpCreateParams = lpParam;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = style;
  cs.dwExStyle = exStyle;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  // Each step from here on may leave the window gone. Each is followed by a fresh Find, and
  // creation returns null when it fails.
  if (!child) {
    // A top-level window starts within its track sizes.
    int cx = w.rect.Width(), cy = w.rect.Height();
    ClampToTrackSize(h, cx, cy);
    TWnd* cw = Find(h);
    if (!cw) return nullptr;
    if (cx != cw->rect.Width() || cy != cw->rect.Height()) {
      cw->rect = {cw->rect.Left, cw->rect.Top, cw->rect.Left + cx, cw->rect.Top + cy};
      cw->normalRect = cw->rect;
      cw->client = {0, 0, cx, cy};
      cs.cx = cx;
      cs.cy = cy;
      if (cw->native) Backend().SetBounds(cw->native, cw->rect);
    }
  }
  // A zero result from WM_NCCREATE aborts creation: the window is destroyed and null returned.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Find(h)) return nullptr;
  {
    // At creation the frame is asked with a plain rectangle (wParam FALSE).
    TRect r = Find(h)->rect;
    SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!Find(h)) return nullptr;
    // The rectangle as the handler left it determines the client area.
    SetClientFromCalc(h, Find(h)->rect, r);
  }
  // A result of -1 from WM_CREATE aborts creation the same way.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  TWnd* pw = Find(h);
  if (!pw) return nullptr;
  // created is set only after both creation messages succeed.
  pw->created = true;
  // WM_SIZE carries the client size. WM_MOVE carries the client origin in parent coordinates.
  // Example: rect left 10 and client left 2 give x 12.
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pw->client.Width(), pw->client.Height()));
  if (!(pw = Find(h))) return nullptr;
  SendMessage(h, WM_MOVE, 0,
              MAKELPARAM(pw->rect.Left + pw->client.Left, pw->rect.Top + pw->client.Top));
  if (!Find(h)) return nullptr;
  // The parents hear of a child once it has its size and place, before it shows.
  if (child) {
    SendParentNotify(h, WM_CREATE, nullptr);
    if (!Find(h)) return nullptr;
  }
  // WS_MAXIMIZE takes precedence and shows the window maximized even without WS_VISIBLE.
  if (style & WS_MAXIMIZE)
    ShowWindow(h, SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(h, child ? SW_SHOWNOACTIVATE : SW_SHOW);  // a new child is not activated
  return Find(h) ? h : nullptr;
}

bool DestroyWindow(HWND hwnd) {
  TCore& c = Core();
  TWnd* w = Find(hwnd);
  if (!w || !OnUiThread()) return false;
  // Re-entrant calls, including those for children marked by SendDestroy, return true without
  // doing anything.
  if (w->destroying) return true;
  w->destroying = true;
  if (w->IsChild()) {
    // The parents hear it first, before anything else happens.
    SendParentNotify(hwnd, WM_DESTROY, nullptr);
    if (!(w = Find(hwnd))) return true;
  }
  if (!w->IsChild()) {
    DropTrayIconsOf(hwnd);  // an icon goes with its owner
    if (!(w = Find(hwnd))) return true;
    // Owned windows go first.
    std::vector<HWND> owned;
    for (HWND t : c.topLevels)
      if (TWnd* tw = Find(t); tw && tw->owner == hwnd) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
  }
  // A visible child is hidden as ShowWindow hides it (it hears WM_SHOWWINDOW); a top-level
  // window only has its position changed.
  if ((w = Find(hwnd)) && (w->style & WS_VISIBLE)) {
    if (w->IsChild())
      ShowWindow(hwnd, SW_HIDE);
    else
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Activation moves elsewhere before the window hears WM_DESTROY.
  if (c.active == hwnd) ActivateAfterLoss(hwnd);
  if (!Find(hwnd)) return true;
  MoveFocusOutOf(hwnd);  // also when it was hidden already
  if (!Find(hwnd)) return true;
  // A capture holder inside hears that it lost the capture, before WM_DESTROY.
  if (c.capture && Find(c.capture) && (c.capture == hwnd || IsChild(hwnd, c.capture)))
    ReleaseCapture();
  if (!Find(hwnd)) return true;
  // WM_DESTROY runs top-down over the tree, then WM_NCDESTROY and freeing run bottom-up.
  SendDestroy(hwnd);
  SendNcDestroyAndFree(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// --- Procedures

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Calls the given procedure directly, bypassing subclasses. An unknown window gets 0, and an
  // empty procedure falls back to DefWindowProc.
  if (!Find(hwnd)) return 0;
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

// Returns a copy of the old procedure. The old shared copy is retired while a frame of hwnd runs,
// and released at once otherwise. An empty proc is still installed, and CallBase then uses
// DefWindowProc.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  TWnd* w = Find(hwnd);
  if (!w) return {};
  WNDPROC old = w->proc ? *w->proc : WNDPROC{};
  RetireProc(hwnd, std::exchange(w->proc, std::make_shared<WNDPROC>(std::move(proc))));
  return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w && w->proc ? *w->proc : WNDPROC{};
}

bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR refData) {
  TWnd* w = Find(hwnd);
  if (!w || !proc) return false;
  // An existing id gets its procedure and data replaced but keeps its seq, so its place in the
  // chain does not change.
  for (TSubclass& s : w->subclasses) {
    if (s.id == id) {
      RetireProc(hwnd, std::exchange(s.proc, std::make_shared<SUBCLASSPROC>(std::move(proc))));
      s.data = refData;
      return true;
    }
  }
  // A new id takes the next seq, which makes it the newest and the first to run.
  w->subclasses.push_back({id, std::make_shared<SUBCLASSPROC>(std::move(proc)), refData,
                           w->nextSubclassSeq++});
  return true;
}

bool RemoveWindowSubclass(HWND hwnd, UINT_PTR id) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  auto it = std::find_if(w->subclasses.begin(), w->subclasses.end(),
                         [&](const TSubclass& s) { return s.id == id; });
  if (it == w->subclasses.end()) return false;
  // Retired rather than freed, since the removed procedure may be running in a frame of this
  // window.
  RetireProc(hwnd, std::move(it->proc));
  w->subclasses.erase(it);
  return true;
}

bool GetWindowSubclass(HWND hwnd, UINT_PTR id, DWORD_PTR* refData) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  for (const TSubclass& s : w->subclasses) {
    if (s.id == id) {
      // refData may be null when only the existence of the subclass is wanted.
      if (refData) *refData = s.data;
      return true;
    }
  }
  return false;
}

LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Finds the innermost frame of this window and skips frames of other windows entered by nested
  // sends. The chain continues below that frame's seq. A base frame (seq 0) or no frame leads to
  // DefWindowProc.
  const auto& frames = Core().subclassFrames;
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->hwnd != hwnd) continue;
    if (it->seq == 0) break;  // called from the base procedure: nothing below it
    return CallFrom(hwnd, msg, wParam, lParam, it->seq);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// --- Messages

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const TWnd* w = Find(hwnd);
  // Off the UI thread the message is not delivered and the result is 0. sendDepth counts nested
  // sends for InSendMessage, and the guard's destructor restores it even if a procedure throws.
  if (!w || !OnUiThread()) return 0;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(Core().sendDepth);
  return CallFrom(*w, hwnd, msg, wParam, lParam, UINT64_MAX);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TCore& c = Core();
  const bool ui = OnUiThread();
  // Only the UI thread checks that the window exists. Messages posted from other threads are
  // checked when taken, in TakePosted.
  if (ui && hwnd && !Find(hwnd)) return false;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  {
    std::lock_guard<std::mutex> guard(c.postLock);
    c.posted.push_back(m);
  }
  // Only other threads wake the backend. The UI thread looks at the posted queue itself before
  // each wait.
  if (!ui && c.backend) c.backend->Wake();
  return true;
}

bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window makes a thread message, which DispatchMessage ignores unless it is a call.
  return PostMessage(nullptr, msg, wParam, lParam);
}

void PostCall(std::function<void()> call) {
  TCore& c = Core();
  MSG m;
  m.message = kCallMessage;
  {
    std::lock_guard<std::mutex> guard(c.postLock);
    // The function is stored in calls, and only its key travels in lParam. Allocating the key and
    // queuing under one lock keeps key order equal to queue order.
    const uint64_t key = c.nextCall++;
    c.calls.emplace(key, std::move(call));
    m.lParam = static_cast<LPARAM>(key);
    c.posted.push_back(m);
  }
  if (!OnUiThread() && c.backend) c.backend->Wake();
}

void PostRelease(HWND window, std::function<void()> release) {
  PostCall([window, release = std::move(release)]() mutable {
    // A null window, or one with no active frame, lets the release run at once when the call is
    // dispatched.
    if (window && InProcedureOf(window)) {
      // Called from a nested loop inside the window's own procedure: wait for it to return.
      Core().parkedReleases.emplace_back(window, std::move(release));
      return;
    }
    release();
  });
}

void DeleteLater(TComponent* component, HWND window) {
  if (!component) return;
  // The component is held through a shared TComponentRef, and whatever Get returns when the
  // release runs is deleted.
  auto ref = std::make_shared<TComponentRef<TComponent>>();
  ref->Set(component);
  PostRelease(window, [ref] { delete ref->Get(); });
}

void PostQuitMessage(int exitCode) {
  TCore& c = Core();
  // A flag rather than a queued message. A second call overwrites the exit code.
  c.quit = true;
  c.quitCode = exitCode;
}

bool QuitPosted() { return Core().quit; }
int QuitExitCode() { return Core().quitCode; }
bool InSendMessage() { return Core().sendDepth > 0; }

bool GetMessage(MSG& msg) {
  WindowBackend();
  // Returns false both when a quit is consumed and when the backend starves.
  return NextMessage(msg, true, true, true) == TNext::Got;
}

bool PeekMessage(MSG& msg, UINT removeFlags) {
  WindowBackend();
  // Never waits. A quit counts as a message and fills msg with WM_QUIT, and it is consumed only
  // with PM_REMOVE.
  const TNext r = NextMessage(msg, (removeFlags & PM_REMOVE) != 0, false, true);
  return r == TNext::Got || r == TNext::Quit;
}

bool TranslateMessage(const MSG& msg) {
  // Only key-down and system-key-down messages carrying a character post WM_CHAR or WM_SYSCHAR.
  // These go behind any messages already posted.
  if (!msg.character) return false;
  if (msg.message == WM_KEYDOWN) return PostMessage(msg.hwnd, WM_CHAR, msg.character, msg.lParam);
  if (msg.message == WM_SYSKEYDOWN)
    return PostMessage(msg.hwnd, WM_SYSCHAR, msg.character, msg.lParam);
  return false;
}

LRESULT DispatchMessage(const MSG& msg) {
  TCore& c = Core();
  // Recorded for GetMessageTime and GetMessagePos.
  c.messageTime = msg.time;
  c.messagePos = msg.pt;
  // The function is moved out and erased under the lock, then run unlocked so that it can post
  // further calls. A key cleared by TearDownWindows is ignored.
  if (msg.message == kCallMessage && !msg.hwnd) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> guard(c.postLock);
      auto it = c.calls.find(static_cast<uint64_t>(msg.lParam));
      if (it == c.calls.end()) return 0;
      call = std::move(it->second);
      c.calls.erase(it);
    }
    call();
    return 0;
  }
  if (msg.message == WM_TIMER && msg.lParam) {
    // A timer with a procedure: find it by its key (the parameter is never a pointer).
    for (TTimer& t : c.timers) {
      if (t.key == static_cast<uint64_t>(msg.lParam)) {
        // The shared procedure is copied so that it survives a KillTimer or SetTimer made from
        // inside it. A timer killed before dispatch is not found and nothing runs.
        std::shared_ptr<TIMERPROC> proc = t.proc;
        (*proc)(msg.hwnd, WM_TIMER, t.id, msg.time);
        return 0;
      }
    }
    return 0;
  }
  if (!msg.hwnd) return 0;
  if (msg.message == WM_PAINT) {
    // Cleared before the paint is sent, for AfterPaintDispatch to inspect after the send.
    if (TWnd* w = Find(msg.hwnd)) w->beginPaintCalled = false;
    const LRESULT r = SendMessage(msg.hwnd, WM_PAINT, 0, 0);
    AfterPaintDispatch(msg.hwnd);
    return r;
  }
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool ProcessMessages() {
  WindowBackend();
  MSG msg;
  for (;;) {
    // Drains without waiting and leaves a quit pending. It returns false on quit, and true once
    // the queue is empty or the backend starves.
    const TNext r = NextMessage(msg, true, false, false);
    if (r == TNext::Quit) return false;
    if (r != TNext::Got) return true;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

bool RunModalLoop(const std::function<bool()>& done) {
  WindowBackend();
  MSG msg;
  // done is checked before each message. A quit or starvation returns false and leaves the quit
  // for the outer loop.
  while (!done()) {
    const TNext r = NextMessage(msg, true, true, false);
    if (r != TNext::Got) return false;  // a quit stays pending for the outer loop
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

// --- Time

DWORD GetTickCount() { return static_cast<DWORD>(WindowBackend().NowMs()); }
uint64_t GetTickCount64() { return WindowBackend().NowMs(); }
DWORD GetMessageTime() { return Core().messageTime; }
TPoint GetMessagePos() { return Core().messagePos; }

void Delay(uint32_t ms) {
  IWindowBackend& b = WindowBackend();
  // Each round drains messages, then waits in Pause mode for the shorter of the remaining time and
  // the next timer. Example: end 1000, now 900, timer due at 930: waits 30. A quit or starvation
  // ends the delay early.
  const uint64_t end = b.NowMs() + ms;
  for (;;) {
    if (!ProcessMessages()) return;
    const uint64_t now = b.NowMs();
    if (now >= end) return;
    int64_t timeout = static_cast<int64_t>(end - now);
    const int64_t toTimer = MsToNextTimer(now);
    if (toTimer >= 0 && toTimer < timeout) timeout = toTimer;
    TNativeEvent event;
    const TWaitResult r = b.Wait(event, timeout, TWaitKind::Pause);
    if (r == TWaitResult::Event) HandleNativeEvent(event);
    if (r == TWaitResult::Starved) return;
  }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  TCore& c = Core();
  // An unknown window gets 0. The interval is at least 1 ms.
  if (hwnd && !Find(hwnd)) return 0;
  const uint64_t now = WindowBackend().NowMs();
  const UINT interval = std::max<UINT>(1, elapseMs);
  std::shared_ptr<TIMERPROC> p = proc ? std::make_shared<TIMERPROC>(std::move(proc)) : nullptr;
  if (hwnd) {
    for (TTimer& t : c.timers) {
      // An existing window timer with the same id is reset in place. Its key is kept, so a
      // WM_TIMER already handed out still finds it.
      if (t.hwnd == hwnd && t.id == id) {
        t.interval = interval;
        t.due = now + interval;
        t.seq = c.timerSeq++;
        t.proc = p;
        return id;
      }
    }
  } else {
    // Thread timers ignore the given id and always get a fresh one from nextTimerId.
    id = c.nextTimerId++;
  }
  TTimer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = interval;
  t.due = now + interval;
  t.seq = c.timerSeq++;
  t.proc = p;
  // The key is the unique seq at creation. DispatchMessage matches a timer with a procedure by
  // this key.
  t.key = t.seq;
  c.timers.push_back(t);
  // Returns the id, except that a window timer set with id 0 is reported as 1.
  return hwnd && id == 0 ? 1 : id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = Core().timers;
  const auto before = t.size();
  // Matches window and id exactly, so a thread timer is killed with a null window and its own id.
  // Returns whether anything was removed.
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const TTimer& x) { return x.hwnd == hwnd && x.id == id; }),
          t.end());
  return t.size() != before;
}

// --- Tree

HWND GetParent(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  // A child's parent, or a top-level window's owner.
  return w->IsChild() ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->IsChild() ? w->parent : nullptr;
    case GA_ROOT: return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      // GA_ROOTOWNER follows the owner chain upward from the top-level window.
      for (TWnd* t = Find(h); t && t->owner; t = Find(t->owner)) h = t->owner;
      return h;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT relation) {
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_OWNER) return w->IsChild() ? nullptr : w->owner;
  // Siblings keep list order: top-level windows front-first in stacking order, and children in
  // creation order, since CreateWindowEx appends them.
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  const std::vector<HWND>& list = SiblingList(*w);
  if (list.empty()) return nullptr;
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it != list.end() && it + 1 != list.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != list.end() && it != list.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  // With a null window, the front top-level window is returned.
  if (!hwnd) return Core().topLevels.empty() ? nullptr : Core().topLevels.front();
  return GetWindow(hwnd, GW_CHILD);
}

bool IsChild(HWND parent, HWND hwnd) {
  TWnd* w = Find(hwnd);
  // True for any descendant, not only direct children. Ownership is never followed, so a top-level
  // window is never a child.
  while (w && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

std::vector<HWND> GetChildWindows(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() { return Core().topLevels; }

HWND SetParent(HWND hwnd, HWND newParent) {
  TCore& c = Core();
  TWnd* w = Find(hwnd);
  // Rejects moving a window into itself, into an unknown parent, or into its own subtree, which
  // would form a cycle.
  if (!w || hwnd == newParent || (newParent && (!Find(newParent) || IsChild(hwnd, newParent))))
    return nullptr;
  // A top-level window sent to the desktop stays as it is, and its owner is returned.
  if (!w->IsChild() && !newParent) return w->owner;  // top-level already
  const HWND old = w->IsChild() ? w->parent : w->owner;
  if (w->IsChild()) {
    if (TWnd* op = Find(old)) {
      // The area the child covered in its old parent is invalidated before it leaves.
      if (w->style & WS_VISIBLE) InvalidateExposed(old, TRegion(w->rect));
      op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd), op->children.end());
    }
  } else {
    // A top-level window (a popup, a form) goes inside another window: it gives up its native
    // window and paints into its new top-level's back buffer.
    if (c.active == hwnd) ActivateAfterLoss(hwnd);
    if (!(w = Find(hwnd))) return nullptr;
    c.topLevels.erase(std::remove(c.topLevels.begin(), c.topLevels.end(), hwnd), c.topLevels.end());
    DropTrayIconsOf(hwnd);
    if (!(w = Find(hwnd))) return nullptr;
    if (w->native) Backend().DestroyNativeWindow(w->native);
    w->native = 0;
    w->backBuffer.reset();
    w->damage = TRegion();
    w->owner = nullptr;
    w->style = (w->style & ~WS_POPUP) | WS_CHILD;
    RestackNative();
  }
  if (newParent) {
    TWnd* p = Find(newParent);
    w->style = (w->style & ~WS_POPUP) | WS_CHILD;
    w->parent = newParent;
    // A moved child goes to the front of its new parent's children, whereas creation appends.
    p->children.insert(p->children.begin(), hwnd);
    InvalidateWindowArea(hwnd, TRegion(TRect{0, 0, w->Width(), w->Height()}), true, true, true);
  } else {
    // Out to the desktop: a top-level window again, where it showed on the screen.
    TPoint o = WindowOriginOnScreen(*w);
    // The origin is taken before the parent link is cleared. The window rejoins topLevels at the
    // front as a popup with a new native window.
    w->style = (w->style & ~WS_CHILD) | WS_POPUP;
    w->parent = nullptr;
    w->rect = {o.X, o.Y, o.X + w->Width(), o.Y + w->Height()};
    w->normalRect = w->rect;
    c.topLevels.insert(c.topLevels.begin(), hwnd);
    TNativeWindowParams params;
    params.bounds = w->rect;
    params.popup = true;
    params.title = w->text;
    w->native = Backend().CreateNativeWindow(params);
    UpdateNative(hwnd);
    RestackNative();
    InvalidateWindowArea(hwnd, TRegion(TRect{0, 0, w->Width(), w->Height()}), true, true, true);
  }
  // A visible child hears WM_CHILDACTIVATE after the move. The old parent, or the old owner, is
  // returned.
  if ((w = Find(hwnd)) && w->IsChild() && (w->style & WS_VISIBLE)) SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
  return old;
}

// --- Attributes

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  TWnd* w = Find(hwnd);
  if (!w) return 0;
  // Unsupported indexes return 0, the same as an unknown window.
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  TWnd* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: {
      const LONG_PTR old = static_cast<LONG_PTR>(w->style);
      // Visibility goes through ShowWindow; the child flag cannot change in place.
      const DWORD keep = WS_VISIBLE | WS_CHILD;
      STYLESTRUCT ss{w->style, static_cast<DWORD>(value)};
      // WM_STYLECHANGING may edit styleNew. WS_VISIBLE and WS_CHILD are then taken from the
      // current style whatever was asked. Example: WS_CHILD|WS_VISIBLE|WS_BORDER set to 0 gives
      // WS_CHILD|WS_VISIBLE, and WM_STYLECHANGED sees that final value.
      SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
      if (!(w = Find(hwnd))) return old;
      w->style = (ss.styleNew & ~keep) | (w->style & keep);
      ss.styleNew = w->style;
      SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWL_EXSTYLE: {
      const LONG_PTR old = static_cast<LONG_PTR>(w->exStyle);
      const DWORD before = w->exStyle;
      STYLESTRUCT ss{w->exStyle, static_cast<DWORD>(value)};
      SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_EXSTYLE), reinterpret_cast<LPARAM>(&ss));
      if (!(w = Find(hwnd))) return old;
      // The extended style is stored as the handler left it, and each changed bit then gets its
      // own follow-up.
      w->exStyle = ss.styleNew;
      // Leaving the layered mode on a top-level window resets opacity, color key and picture, then
      // repaints the whole window.
      if ((before & WS_EX_LAYERED) && !(w->exStyle & WS_EX_LAYERED) && !w->IsChild()) {
        w->opacity = 255;
        w->colorKeyed = false;
        w->layeredPicture.reset();
        UpdateNative(hwnd);
        InvalidateWindowArea(hwnd, TRegion(TRect{0, 0, w->Width(), w->Height()}), true, true, true);
      }
      if ((before ^ w->exStyle) & WS_EX_TRANSPARENT && w->native)
        Backend().SetClickThrough(w->native, (w->exStyle & WS_EX_TRANSPARENT) != 0);
      if ((before ^ w->exStyle) & WS_EX_ACCEPTFILES) UpdateAcceptsFiles(hwnd);
      // A change of WS_EX_TOPMOST moves the window between the topmost and normal bands.
      if ((before ^ w->exStyle) & WS_EX_TOPMOST && !w->IsChild())
        SetWindowPos(hwnd, (w->exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                     0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (!(w = Find(hwnd))) return old;
      ss.styleNew = w->exStyle;
      SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWLP_ID: {
      const LONG_PTR old = static_cast<LONG_PTR>(w->id);
      // Identifier and user data change without any messages.
      w->id = static_cast<UINT_PTR>(value);
      return old;
    }
    case GWLP_USERDATA: {
      const LONG_PTR old = w->userData;
      w->userData = value;
      return old;
    }
    default: return 0;
  }
}

bool SetWindowText(HWND hwnd, const std::string& text) {
  if (!Find(hwnd)) return false;
  // The text pointer is valid only for the duration of the send. A nonzero result counts as
  // success.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string GetWindowText(HWND hwnd) {
  // The window is asked: a control that keeps its own text (an edit) answers from it; the
  // default answer is the core's copy.
  if (!Find(hwnd)) return {};
  const LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // The length is asked first. Capacity length+1 is passed because a std::string's buffer also
  // holds a terminator at data()[size()].
  std::string text(static_cast<size_t>(length), '\0');
  const LRESULT got = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(length) + 1,
                                  reinterpret_cast<LPARAM>(text.data()));
  // The count reported is clamped to [0, length]. Example: length 5 with 3 reported leaves 3
  // characters.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return text;
}

void SetWindowComponent(HWND hwnd, TComponent* component) {
  // Only stored. OpenForms reports it with the window.
  if (TWnd* w = Find(hwnd)) w->component = component;
}

TComponent* GetWindowComponent(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w ? w->component : nullptr;
}

}  // namespace velvora::platform
