#include "tests/x11/XServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/backends/x11/X11Backend.h"
#include "platform/win/WinApi.h"
#include "tests/support/ChildProcess.h"

#include <X11/Xatom.h>  // last: Xlib's macros clash with names above
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velvora::platform::test {

using velvora::test::SpawnQuiet;
using velvora::test::StopChild;

namespace {

// SetUp fills this once before any test runs. available stays false when Xvfb failed, and each
// helper here takes its display name from it.
TXServer gServer;

// Holds the picom child's pid, or 0 when no compositor runs. StartPicom sets it, TCompositorOutage
// kills and clears it, and TearDown stops it.
pid_t gPicom = 0;

// Starts picom and waits (up to five seconds) until it owns _NET_WM_CM_S0.
bool StartPicom(Display* d) {
  gPicom = SpawnQuiet({"picom", "--config", "/dev/null", "--backend", "xrender"});
  const Atom cm = XInternAtom(d, "_NET_WM_CM_S0", False);
  // 250 rounds of 20 ms give the five seconds. The loop also ends early once picom has exited:
  // waitpid with WNOHANG reports that without blocking, and gPicom is then set to 0.
  for (int i = 0; i < 250 && gPicom > 0; ++i) {
    if (XGetSelectionOwner(d, cm) != None) return true;
    if (waitpid(gPicom, nullptr, WNOHANG) == gPicom) {
      gPicom = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // This is reached when picom died or never took the selection in time. Whatever is left is
  // stopped and the caller gets false.
  StopChild(gPicom);
  return false;
}

// gtest runs SetUp before the first test and TearDown after the last, so one Xvfb and one picom
// serve the whole test process.
class XServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // -displayfd: the server takes the first free display number and writes it when ready.
    gServer.display = velvora::test::StartXvfb(
        FXvfb, std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
        {"-nolisten", "tcp", "-noreset", "+extension", "Composite"});
    // An empty display name means the server did not come up. available then stays false, and
    // tests skip with why as the message.
    if (gServer.display.empty()) {
      gServer.why = "Xvfb did not start (is the xvfb package installed?)";
      return;
    }
    // DISPLAY is set before picom and any window manager are spawned, so those children, which get
    // no display argument here, find this server.
    setenv("DISPLAY", gServer.display.c_str(), 1);
    Display* d = XOpenDisplay(gServer.display.c_str());
    if (!d) {
      gServer.why = "cannot connect to Xvfb on " + gServer.display;
      StopChild(FXvfb);
      return;
    }
    // available is set before picom starts, so tests still run without a compositor. compositor
    // alone records whether picom took the selection.
    gServer.available = true;

    gServer.compositor = StartPicom(d);
    // This probe connection is only used to wait for picom. Later code opens its own connections
    // through TXConnection.
    XCloseDisplay(d);
  }

  void TearDown() override {
    InstallWindowBackend(nullptr);  // closes the core's connection before the server goes
    // picom is stopped before the server it draws on.
    StopChild(gPicom);
    StopChild(FXvfb);
  }

 private:
  // The Xvfb child's pid, as handed to StartXvfb and to StopChild at teardown.
  pid_t FXvfb = 0;
};

// Registering during static initialisation puts the environment in place before the tests run.
// gtest takes ownership of the object, and the variable exists only to force this call.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment);

}  // namespace

// Tests read the shared state through a const reference, so only the environment changes it.
const TXServer& XServer() { return gServer; }

namespace {
// The window named by a window property of `on`, 0 when there is none.
Window WindowProperty(Display* d, Window on, Atom prop) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window value = 0;
  // Asks for a single 32-bit item of type WINDOW. Xlib returns format-32 data as an array of
  // longs, which is why the value is read as unsigned long. Any other type, format or count leaves
  // 0.
  if (XGetWindowProperty(d, on, prop, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                         &data) == Success &&
      data && type == XA_WINDOW && format == 32 && items == 1)
    value = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
  // data is freed whenever Xlib set it, including on the paths that return 0.
  if (data) XFree(data);
  return value;
}

// Returning 0 swallows the X error. A property naming a window that is already gone then does not
// end the process through Xlib's default handler.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// This follows the EWMH check. The root's _NET_SUPPORTING_WM_CHECK names a window whose own
// property names itself. A property left by a manager that has died points at a destroyed window,
// so the second read fails and ok is false.
bool WindowManagerAnnounced(Display* d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  auto old = XSetErrorHandler(&IgnoreXError);
  const Window w = WindowProperty(d, DefaultRootWindow(d), check);
  const bool ok = w && WindowProperty(d, w, check) == w;
  // XSync makes any error from the reads above arrive while IgnoreXError is still installed.
  // Restoring the old handler first could let a late BadWindow reach it.
  XSync(d, False);
  XSetErrorHandler(old);
  return ok;
}
}  // namespace

TWindowManager::TWindowManager(const std::string& name) {
  if (!gServer.available) {
    FWhy = "no X server";
    return;
  }
  std::vector<std::string> args{name};
  // Only openbox and xfwm4 get extra flags; any other name runs as a bare command.
  if (name == "openbox") args.push_back("--sm-disable");
  if (name == "xfwm4") args.insert(args.end(), {"--compositor=off", "--sm-client-disable"});
  FPid = SpawnQuiet(args);
  TXConnection x;
  for (int i = 0; i < 250 && FPid > 0; ++i) {  // up to five seconds to announce itself
    if (WindowManagerAnnounced(*x)) {
      FRunning = true;
      // It announces itself before it has taken in what the server already shows.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      break;
    }
    // A manager that exits, for instance because it is not installed, is reaped here. FPid is then
    // cleared, which also ends the loop.
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
      FPid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // On failure FWhy carries the skip message and any process still running is stopped. FPid is
  // left 0, so the destructor has nothing to stop.
  if (!FRunning) {
    FWhy = name + " did not start (is the " + name + " package installed?)";
    pid_t pid = FPid;
    StopChild(pid);
    FPid = 0;
  }
}

// After stopping the manager, this waits up to 2 s (100 rounds of 20 ms) until the root's
// announcement no longer verifies. Without the wait, a manager started next could be taken as
// running on this one's leftover check window.
TWindowManager::~TWindowManager() {
  pid_t pid = FPid;
  StopChild(pid);
  if (FRunning) {
    TXConnection x;
    for (int i = 0; i < 100 && WindowManagerAnnounced(*x); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Opens a new client connection to the test server, so each object acts as its own X client.
// FDisplay stays null when the server cannot be reached.
TXConnection::TXConnection() : FDisplay(XOpenDisplay(gServer.display.c_str())) {}
unsigned long TXConnection::Root() const { return DefaultRootWindow(FDisplay); }

TXConnection::~TXConnection() {
  if (FDisplay) XCloseDisplay(FDisplay);
}

// The raw pointer is taken before ownership moves to the core, and it stays usable only while the
// core keeps that backend. A failed Open yields nullptr and installs nothing.
TX11Backend* InstallX11Backend() {
  auto backend = TX11Backend::Open(gServer.display);
  TX11Backend* xb = backend.get();
  if (xb) InstallWindowBackend(std::move(backend));
  return xb;
}

// SIGKILL gives picom no chance to release _NET_WM_CM_S0, as in a crash, and waitpid reaps it
// before gPicom is cleared. When no compositor runs, the object does nothing and Stopped() stays
// false.
TCompositorOutage::TCompositorOutage() {
  if (gPicom <= 0) return;
  kill(gPicom, SIGKILL);
  waitpid(gPicom, nullptr, 0);
  gPicom = 0;
  FStopped = true;
}

TCompositorOutage::~TCompositorOutage() {
  // Restarts only if Restart() has not already done so.
  if (FStopped) Restart();
}

bool TCompositorOutage::Restart() {
  // A second call, or a call when nothing was stopped, only reports whether picom runs. Otherwise
  // picom is started again on a fresh connection, and the result is false if the connection or
  // picom fails.
  if (!FStopped) return gPicom > 0;
  FStopped = false;
  TXConnection x;
  return *x && StartPicom(*x);
}

long WmStateOf(Display* d, Window w) {  // Window is Xlib's unsigned long
  // The WM_STATE property's type is the WM_STATE atom itself, so one atom serves as both name and
  // requested type. The state is the first of its two items, read as long because Xlib returns
  // format-32 data as longs. A missing property gives 0.
  const Atom prop = XInternAtom(d, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(d, w, prop, 0, 2, False, prop, &type, &format, &items, &after, &data) == Success &&
      data && items >= 1)
    state = *reinterpret_cast<const long*>(data);
  if (data) XFree(data);
  return state;
}

// done() is checked before the deadline, so a condition that is already true returns true at once.
// Each round lets ProcessMessages run, then sleeps 2 ms. With limitMs 5000, a condition that never
// holds returns false after about 5 s.
bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The lambda ends the wait after ms. The extra 1000 ms keeps the outer limit from cutting that
  // short.
  PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

Window StartTestTray(Display* d, Window root) {  // Window is Xlib's unsigned long
  XSetWindowAttributes a{};
  // override_redirect keeps any window manager from reparenting or moving the strip, so it stays
  // 200×30 at (900, 0).
  a.override_redirect = True;
  a.background_pixel = 0x303030;
  const Window tray = XCreateWindow(d, root, 900, 0, 200, 30, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapWindow(d, tray);
  const Atom selection = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
  XSetSelectionOwner(d, selection, tray, CurrentTime);
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(d, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(tray);
  // The MANAGER message carries the timestamp, the selection atom and the owner window. It is sent
  // to the root with StructureNotifyMask, where clients waiting for a tray listen.
  XSendEvent(d, root, False, StructureNotifyMask, &manager);
  // XSync makes sure the ownership and the announcement have reached the server before the caller
  // goes on.
  XSync(d, False);
  return tray;
}

Window DockNextIcon(Display* d, Window trayOwner) {  // Window is Xlib's unsigned long
  const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
  Window requested = 0;
  // The core is pumped so it can send its request, for up to PumpUntil's default 5 s. Every
  // pending ClientMessage on the tray window is drained. Only opcode messages with data.l[1] equal
  // to 0, the dock request, count, and data.l[2] is the window to embed; other messages are
  // dropped.
  PumpUntil([&] {
    XEvent ev;
    while (XCheckTypedWindowEvent(d, trayOwner, ClientMessage, &ev))
      if (ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0)
        requested = static_cast<Window>(ev.xclient.data.l[2]);
    return requested != 0;
  });
  // With no request, nothing is reparented and 0 is returned.
  if (requested) {
    XReparentWindow(d, requested, trayOwner, 10, 3);
    XMapWindow(d, requested);
    XSync(d, False);
  }
  return requested;
}

TBackgroundTray::TBackgroundTray(int advertisedDepth) : FDepth(advertisedDepth) {
  // The tray runs on its own thread with its own connection, so it answers dock requests while the
  // test's thread is blocked inside the core. The constructor spins until FReady, so the selection
  // is owned by the time it returns.
  FThread = std::thread([this] {
    TXConnection x;
    Display* d = *x;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0x303030;
    const Window tray = XCreateWindow(d, x.Root(), 900, 0, 200, 30, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapWindow(d, tray);
    // _NET_SYSTEM_TRAY_VISUAL is written only when a TrueColor visual of the requested depth
    // exists, holding that visual's id. Otherwise no property is written.
    if (FDepth) {
      XVisualInfo vi;
      if (XMatchVisualInfo(d, DefaultScreen(d), FDepth, TrueColor, &vi)) {
        unsigned long id = vi.visualid;
        XChangeProperty(d, tray, XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
      }
    }
    const Atom selection = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    XSetSelectionOwner(d, selection, tray, CurrentTime);
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = x.Root();
    manager.xclient.message_type = XInternAtom(d, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(d, x.Root(), False, StructureNotifyMask, &manager);
    XSync(d, False);
    FReady = true;
    std::vector<Window> icons;
    // The loop polls every 2 ms instead of blocking in XNextEvent, so it notices FStop set by the
    // destructor.
    while (!FStop) {
      while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0) {
          const Window icon = static_cast<Window>(ev.xclient.data.l[2]);
          // Each new icon at the left end (the tests keep one live icon at a time).
          XReparentWindow(d, icon, tray, 10, 3);
          XMapWindow(d, icon);
          XSync(d, False);
          icons.push_back(icon);
          // FDocked is atomic because tests read Docked() from their own thread.
          ++FDocked;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Icons are unmapped and moved back to the root before the tray goes. Destroying the tray
    // window also destroys its children, which would include the icons.
    for (Window icon : icons) {
      XUnmapWindow(d, icon);
      XReparentWindow(d, icon, x.Root(), 0, 0);
    }
    XDestroyWindow(d, tray);
    XSync(d, False);
  });
  while (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TBackgroundTray::~TBackgroundTray() {
  // The thread sees FStop within one 2 ms round. join then waits for its cleanup, which ends by
  // closing the thread's connection.
  FStop = true;
  FThread.join();
}

namespace {

// Waits (polling, up to limitMs) for the requestor to delete `property` on its window.
bool AwaitDelete(Display* d, Window requestor, Atom property, const std::atomic<bool>& stop, int limitMs) {
  // Each round counts as 2 ms, so limitMs 3000 allows at most 1500 rounds. A set stop flag ends
  // the wait at once with false. Other PropertyNotify events on the requestor are consumed and
  // dropped.
  for (int waited = 0; waited < limitMs && !stop; waited += 2) {
    XEvent ev;
    while (XCheckTypedWindowEvent(d, requestor, PropertyNotify, &ev))
      if (ev.xproperty.atom == property && ev.xproperty.state == PropertyDelete) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace

// The SelectionNotify copies requestor, selection, target and time from the request. A property of
// None tells the requestor the conversion was refused. XFlush sends the reply at once, since no
// reply comes back to wait for.
void AnswerSelectionRequest(Display* d, const XEvent& request, unsigned long property) {
  const XSelectionRequestEvent& req = request.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.time = req.time;
  reply.xselection.property = property;
  XSendEvent(d, req.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

TOutsideClipboardOwner::TOutsideClipboardOwner(std::string text, std::string selection, TOwnerManners manners)
    : FText(std::move(text)), FSelection(std::move(selection)), FManners(manners) {
  FThread = std::thread([this] {
    TXConnection x;
    Display* d = *x;
    Window w = XCreateSimpleWindow(d, x.Root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, FSelection.c_str(), False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    // FOwned is set only after XSync, so the constructor's spin ends once the server has recorded
    // the ownership.
    FOwned = true;
    auto put = [&](Window requestor, Atom property, Atom type, const char* bytes, size_t n) {
      XChangeProperty(d, requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(n));
    };
    while (!FStop) {
      XEvent ev;
      if (XCheckTypedWindowEvent(d, w, SelectionRequest, &ev)) {
        ++FRequests;
        // A silent owner still counts the request but never sends a SelectionNotify, so the
        // requestor waits until its own limit.
        if (FManners.silent) continue;
        const XSelectionRequestEvent req = ev.xselectionrequest;
        Atom answer = None;
        // Only UTF8_STRING requests get data. Any other target leaves answer as None and is
        // refused.
        const bool chunked = FManners.chunk > 0 && req.target == utf8;
        if (chunked) {
          // Selecting PropertyChangeMask on the requestor's window is what lets AwaitDelete see
          // the deletions that ask for each chunk.
          XSelectInput(d, req.requestor, PropertyChangeMask);
          // The INCR property holds one 32-bit size: the text's length, or 0 when announceSize is
          // false.
          const unsigned long size = FManners.announceSize ? FText.size() : 0;
          XChangeProperty(d, req.requestor, req.property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          answer = req.property;
        } else if (req.target == utf8) {
          put(req.requestor, req.property, utf8, FText.data(), FText.size());
          answer = req.property;
        }
        AnswerSelectionRequest(d, ev, answer);
        if (!chunked) continue;
        // A chunk each time the requestor deletes the property; an empty one ends it.
        for (size_t at = 0;;) {
          // If the requestor does not delete the property within 3 s, or the owner is stopping,
          // the transfer is dropped without an end chunk.
          if (!AwaitDelete(d, req.requestor, req.property, FStop, 3000)) break;
          if (FManners.chunkDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FManners.chunkDelayMs));
          // For example, 10 bytes in chunks of 4 are sent as 4, 4, 2 and then the empty chunk,
          // each after one deletion.
          const size_t n = std::min(FManners.chunk, FText.size() - at);
          put(req.requestor, req.property, utf8, FText.data() + at, n);
          XFlush(d);
          at += n;
          if (n == 0) break;
        }
        // Stops watching the requestor's window before draining its queued notices, so no further
        // ones arrive for this transfer.
        XSelectInput(d, req.requestor, NoEventMask);
        XSync(d, False);
        while (XCheckTypedWindowEvent(d, req.requestor, PropertyNotify, &ev)) {
        }  // nothing of this transfer is left over for the next one
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  while (!FOwned) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TOutsideClipboardOwner::~TOutsideClipboardOwner() {
  FStop = true;
  FThread.join();
}

std::string ReadSelectionAsOtherClient(const std::string& selection,
                                       const std::function<void(const std::function<bool()>&)>& pump) {
  // The reader thread alone writes received; the caller reads it only after join.
  std::atomic<bool> done{false};
  std::string received;
  // The reader uses its own connection, so it acts as another client while pump runs the program
  // on the calling thread.
  std::thread reader([&] {
    TXConnection x;
    Display* d = *x;
    Window w = XCreateSimpleWindow(d, x.Root(), 0, 0, 1, 1, 0, 0, 0);
    // PropertyChangeMask is selected before the request, so the notices of an INCR transfer cannot
    // be missed.
    XSelectInput(d, w, PropertyChangeMask);
    const Atom prop = XInternAtom(d, "TEST_PROP", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XConvertSelection(d, XInternAtom(d, selection.c_str(), False), XInternAtom(d, "UTF8_STRING", False),
                      prop, w, CurrentTime);
    XFlush(d);
    // Reads the property whole and deletes it; false when there is none.
    auto take = [&](Atom& type, std::string& bytes) {
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      // A length of 1 << 24 32-bit units reads the whole property at once, and True deletes it.
      // Bytes are kept only for 8-bit data, so INCR's 32-bit size leaves bytes empty while type
      // still tells INCR apart.
      const bool ok = XGetWindowProperty(d, w, prop, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                         &items, &after, &data) == Success && data;
      if (ok) bytes.assign(reinterpret_cast<char*>(data), format == 8 ? items : 0);
      if (data) XFree(data);
      return ok;
    };
    // Up to 500 rounds of 5 ms, about 2.5 s, are spent waiting for the SelectionNotify; without
    // one, received stays empty.
    for (int i = 0; i < 500; ++i) {
      XEvent ev;
      if (XCheckTypedWindowEvent(d, w, SelectionNotify, &ev)) {
        Atom type = 0;
        std::string bytes;
        // A refusal (property None) or an unreadable property ends the read with nothing received.
        if (ev.xselection.property == None || !take(type, bytes)) break;
        if (type != incr) {
          received = bytes;
          break;
        }
        XFlush(d);  // the deletion asks for the first chunk
        // idle counts only empty rounds and resets on each new value. A transfer of any length
        // therefore runs on as long as each chunk arrives within about 5 s (1000 × 5 ms).
        for (int idle = 0; idle < 1000;) {
          if (!XCheckTypedWindowEvent(d, w, PropertyNotify, &ev)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++idle;
            continue;
          }
          // Deletion notices, including those caused by take, are skipped.
          if (ev.xproperty.state != PropertyNewValue) continue;
          idle = 0;
          // (The INCR property's own notice comes first: it is gone by now.)
          if (!take(type, bytes) || type == 0) continue;
          XFlush(d);
          // The empty chunk marks the end of the transfer.
          if (bytes.empty()) break;
          received += bytes;
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done = true;
  });
  // pump gets a done() that turns true when the reader finishes, so the program keeps running
  // until then.
  pump([&] { return done.load(); });
  reader.join();
  return received;
}

}  // namespace velvora::platform::test
