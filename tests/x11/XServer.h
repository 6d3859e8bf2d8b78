#pragma once
// Every x11 test process runs its own Xvfb (a free display number picked by the server) and,
// when it starts, picom as the compositor; both are stopped at the end, and die with the test
// process if it crashes. No window manager runs unless a test starts one (TWindowManager).
// Tests skip when no server could be started.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// Xlib's own declaration, without its macros (None, Bool, Status) in every test.
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace velvora::platform {
class TX11Backend;
}

namespace velvora::platform::test {

struct TXServer {
  bool available = false;    // Xvfb answers on DISPLAY
  bool compositor = false;   // picom owns _NET_WM_CM_S0
  std::string display;       // ":N"
  std::string why;           // what failed, for skip messages
};
const TXServer& XServer();

inline constexpr int kScreenWidth = 1280, kScreenHeight = 800;

#define VELVORA_REQUIRE_X()                                                        \
  do {                                                                             \
    if (!::velvora::platform::test::XServer().available)                           \
      GTEST_SKIP() << "no X server: " << ::velvora::platform::test::XServer().why; \
  } while (0)

// A fresh x11 backend on the test's server, installed as the core's (the core owns it);
// nullptr when none opens.
TX11Backend* InstallX11Backend();

// A reparenting window manager (openbox, xfwm4) on the test's server for as long as the
// object lives; it is stopped at the end, and the windows it managed go back to the root.
// Running() is true once it announced itself on the root (_NET_SUPPORTING_WM_CHECK).
class TWindowManager {
 public:
  explicit TWindowManager(const std::string& name);
  ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  bool Running() const { return FRunning; }
  const std::string& Why() const { return FWhy; }

 private:
  int FPid = 0;
  bool FRunning = false;
  std::string FWhy;
};

#define VELVORA_REQUIRE_WM(wm)                                           \
  do {                                                                   \
    if (!(wm).Running()) GTEST_SKIP() << "no window manager: " << (wm).Why(); \
  } while (0)

// A connection of the test's own, to look at and poke the server from outside.
class TXConnection {
 public:
  TXConnection();
  ~TXConnection();
  TXConnection(const TXConnection&) = delete;
  TXConnection& operator=(const TXConnection&) = delete;
  Display* operator*() const { return FDisplay; }
  unsigned long Root() const;  // the root window

 private:
  Display* FDisplay = nullptr;
};

// The test server's compositor killed (as by a crash) for as long as the object lives, or
// until Restart(); started again at the end. Stopped() is false when none ran.
class TCompositorOutage {
 public:
  TCompositorOutage();
  ~TCompositorOutage();
  TCompositorOutage(const TCompositorOutage&) = delete;
  TCompositorOutage& operator=(const TCompositorOutage&) = delete;
  bool Stopped() const { return FStopped; }
  bool Restart();  // true once a compositor owns the selection again

 private:
  bool FStopped = false;
};

// WM_STATE as a window manager keeps it on a client window: 1 normal, 3 iconic, 0 withdrawn
// or none.
long WmStateOf(Display* d, unsigned long window);

// Lets the window core run (and its backend read the server) until done() or about
// limitMs of wall time; the limit only keeps a broken case from hanging.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000);
void PumpFor(int ms);

// A stand-in system tray: an override-redirect strip at the top right that takes
// _NET_SYSTEM_TRAY_S0 and announces itself with MANAGER. Returns its window.
unsigned long StartTestTray(Display* d, unsigned long root);

// Plays the tray's part of docking: waits (pumping the core) for the next dock request sent to
// trayOwner, reparents the requested window into it at (10, 3) and maps it. Returns that
// window, or 0 when no request came.
unsigned long DockNextIcon(Display* d, unsigned long trayOwner);

// A stand-in tray on a thread of its own, so it docks icons while the core waits for the tray
// (hiding a form into the tray waits until the icon is shown). advertisedDepth 24 or 32 puts
// a visual of that depth into _NET_SYSTEM_TRAY_VISUAL; 0 advertises none (the screen's default
// visual applies). Every icon docks at (10, 3) in a strip at (900, 0). On destruction the icons
// go back to the root, as when a tray quits.
class TBackgroundTray {
 public:
  explicit TBackgroundTray(int advertisedDepth);
  ~TBackgroundTray();
  TBackgroundTray(const TBackgroundTray&) = delete;
  TBackgroundTray& operator=(const TBackgroundTray&) = delete;
  int Docked() const { return FDocked; }  // icons embedded so far

 private:
  int FDepth;
  std::atomic<bool> FReady{false}, FStop{false};
  std::atomic<int> FDocked{0};
  std::thread FThread;
};

// How an outside owner hands its text over.
struct TOwnerManners {
  size_t chunk = 0;          // > 0: in chunks (INCR) of this many bytes, whatever the size
  bool announceSize = true;  // INCR carries the size (else 0, "unknown")
  int chunkDelayMs = 0;      // waits this long before each chunk (a slow owner)
  bool silent = false;       // takes requests and never answers
};

// Another client owning CLIPBOARD with `text` (UTF8_STRING) for as long as it lives; the
// constructor returns once the selection is owned. A chunked transfer whose requestor stops
// taking chunks (or whose window goes) is given up after a few seconds.
class TOutsideClipboardOwner {
 public:
  // selection: "CLIPBOARD" or "PRIMARY".
  explicit TOutsideClipboardOwner(std::string text, std::string selection = "CLIPBOARD",
                                  TOwnerManners manners = {});
  ~TOutsideClipboardOwner();
  TOutsideClipboardOwner(const TOutsideClipboardOwner&) = delete;
  TOutsideClipboardOwner& operator=(const TOutsideClipboardOwner&) = delete;
  int Requests() const { return FRequests; }  // selection requests seen so far

 private:
  std::string FText, FSelection;
  TOwnerManners FManners;
  std::atomic<bool> FOwned{false}, FStop{false};
  std::atomic<int> FRequests{0};
  std::thread FThread;
};

// Answers another client's SelectionRequest event: its answer is in property (0: refused).
void AnswerSelectionRequest(Display* d, const XEvent& request, unsigned long property);

// What another client reads from a selection ("CLIPBOARD", "PRIMARY") as UTF8_STRING, in one
// piece or in chunks (INCR). Runs on its own connection and thread while pump() lets the
// program answer; empty on no answer.
std::string ReadSelectionAsOtherClient(const std::string& selection,
                                       const std::function<void(const std::function<bool()>&)>& pump);

}  // namespace velvora::platform::test
