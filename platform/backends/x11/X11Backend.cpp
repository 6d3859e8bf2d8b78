#include "platform/backends/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <map>
#include <mutex>

#include "platform/backends/KeyCodes.h"
#include "platform/backends/x11/DesktopNotifier.h"
#include "platform/backends/x11/X11Keys.h"
#include "platform/backends/x11/X11Dnd.h"
#include "platform/backends/x11/X11Selection.h"
#include "platform/backends/x11/X11TextInput.h"
#include "platform/base/TextCodec.h"
#include "platform/graphics/PixelOps.h"

namespace velvora::platform {

namespace {

uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Xlib's default handler ends the process; a request on a window another client destroyed is
// not worth that. Errors are counted so a caller can trap one (XSync, then look).
std::atomic<unsigned long> gXErrors{0};
int CountXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

// The connection to the server broke (the server ended, or closed us): nothing of ours can
// show any more. Says so in the program's own words, naming the display, and ends with
// kDisplayLostExitStatus; exit handlers that touch the dead connection come back here and end
// at once.
[[noreturn]] int DisplayLost(Display* dpy) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) _exit(TX11Backend::kDisplayLostExitStatus);
  const char* name = dpy ? DisplayString(dpy) : nullptr;
  std::fprintf(stderr, "%s: lost the connection to the X server on %s; ending\n", program_invocation_short_name,
               name && *name ? name : "(unknown display)");
  std::fflush(stderr);
  std::exit(TX11Backend::kDisplayLostExitStatus);
}

// XEmbed and system-tray protocol numbers.
constexpr long kTrayRequestDock = 0;
constexpr long kXEmbedMapped = 1;

struct TMotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};

struct TAtoms {
  Atom wmProtocols, wmDeleteWindow, netWmPing, netWmName, utf8String, netWmPid,
      netWmWindowType, typeNormal, typePopupMenu, typeDialog, netWmState, stateAbove, stateSkipTaskbar,
      motifHints, netWmOpacity, netWorkarea, netCurrentDesktop, netCmS, trayS, trayOpcode,
      manager, xembedInfo, wmState, wmChangeState,
      trayVisual,
      supportingWmCheck, stateHidden, netActiveWindow, typeDropDown, typeTooltip, typeDnd,
      bypassCompositor, comptonShadow, netWmIcon, stateMaxVert, stateMaxHorz;
};

// Opaque content: alpha forced to 255, colour-keyed pixels fully transparent.
void ConvertOpaque(const uint32_t* src, uint32_t* dst, int n, bool keyed, uint32_t key) {
  if (!keyed) {
    for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
    return;
  }
  for (int i = 0; i < n; ++i) dst[i] = (src[i] & 0xFFFFFFu) == key ? 0u : (src[i] | 0xFF000000u);
}

// Straight alpha to the premultiplied pixels an ARGB visual holds.
void ConvertPremultiplied(const uint32_t* src, uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t p = src[i], a = p >> 24;
    if (a == 255) {
      dst[i] = p;
    } else if (a == 0) {
      dst[i] = 0;
    } else {
      const uint32_t r = pixelops::Div255(((p >> 16) & 0xFF) * a);
      const uint32_t g = pixelops::Div255(((p >> 8) & 0xFF) * a);
      const uint32_t b = pixelops::Div255((p & 0xFF) * a);
      dst[i] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

TRect ScaledRect(const TRect& r, int s) { return {r.Left * s, r.Top * s, r.Right * s, r.Bottom * s}; }

// A picture enlarged by an integer factor, each pixel a square of s x s: no blur.
TBitmap ScaledUp(const TBitmap& picture, int s) {
  TBitmap out(picture.Width() * s, picture.Height() * s, TPixelFormat::pf32bit);
  for (int y = 0; y < picture.Height(); ++y) {
    const uint32_t* src = picture.ScanLine(y);
    uint32_t* dst = out.ScanLine(y * s);
    for (int x = 0; x < picture.Width(); ++x) std::fill_n(dst + x * s, s, src[x]);
    for (int k = 1; k < s; ++k) std::copy_n(dst, out.Width(), out.ScanLine(y * s + k));
  }
  return out;
}

// The scale a high-density screen wants: VELVORA_SCALE, else GDK_SCALE (whole numbers from 1
// to 8), else Xft.dpi from the server's resources rounded to a multiple of 96 from 144 dpi on.
int ScaleFor(Display* dpy) {
  for (const char* name : {"VELVORA_SCALE", "GDK_SCALE"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (*end == 0 && n >= 1 && n <= 8) return static_cast<int>(n);
  }
  const char* resources = XResourceManagerString(dpy);
  if (!resources) return 1;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 1;
  int scale = 1;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const double dpi = std::strtod(value.addr, nullptr);
    if (dpi >= 144 && dpi < 96 * 8.5) scale = static_cast<int>(std::floor(dpi / 96 + 0.5));
  }
  XrmDestroyDatabase(db);
  return scale;
}

TRect ClipTo(TRect r, int w, int h) {
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, w);
  r.Bottom = std::min(r.Bottom, h);
  return r;
}

}  // namespace

struct TX11Backend::TImpl {
  struct TWin {
    Window xid = 0;
    TRect bounds;  // as we last know it (requested or reported)
    std::deque<TRect> pendingBounds;  // configure requests whose ConfigureNotify is due
    uint64_t lastRequestMs = 0;       // when the last of them was sent
    bool popup = false;
    bool wantVisible = false;
    bool wantMinimized = false;  // shown minimized (iconic) when visible
    bool mapRequested = false;   // mapped by us since the last withdrawal
    bool iconic = false;         // the window manager's WM_STATE says Iconic
    // A state we asked the window manager for and it has not reported yet: what it reports
    // meanwhile is older than our request.
    bool awaitIconic = false, awaitNormal = false;
    // Maximized as the program wants it, as the window manager last said, and asked for but
    // not yet answered (reports meanwhile are older than the request).
    bool wantMaximized = false, wmMaximized = false, awaitMaximized = false;
    TPoint minSize{0, 0}, maxSize{0, 0};  // device pixels; 0: no limit
    bool mapped = false;
    bool reparented = false;
    Window frame = 0;  // the root child holding it while a window manager has reparented it
    TNativeId transientFor = 0;
    TNativeWindowKind kind = TNativeWindowKind::Normal;
    bool keepComposited = false;  // _NET_WM_BYPASS_COMPOSITOR says "never unredirect"
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmImage = false;
    bool layered = false;
    std::optional<TBitmap> picture;  // the layered picture shown, to skip repeated uploads
    std::optional<TColor> key;
    uint8_t opacity = 255;
    bool shaped = false;
    std::vector<TRect> shape;
    bool clickThrough = false;
    bool tray = false;
    bool docked = false;
    Window dockAskedOf = 0;  // the tray asked to embed it (once per tray)
    // A tray icon made with the tray's own visual (when it is not ours): its colormap, and
    // its depth when that has no alpha (transparent pixels are then cut out by a shape).
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
  };

  Display* dpy = nullptr;
  // Every window shows at this whole-number scale: the core works in its own (logical)
  // pixels, the server in device pixels; geometry and pictures are multiplied on the way out,
  // positions divided on the way in.
  int scale = 1;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  bool argb = false;
  Colormap colormap = 0;
  GC gc = nullptr;
  GC gc24 = nullptr;  // for windows of depth 24 when ours are 32
  bool shmAvailable = false;
  bool shmInFlight = false;  // a shared-memory put the server may still be reading
  bool randr = false;
  int randrEventBase = 0;
  // XFixes tells when the compositor's selection (_NET_WM_CM_S<screen>) changes hands.
  bool fixes = false;
  int fixesEventBase = 0;
  bool compositing = false;  // a compositor owns the selection
  TAtoms atoms{};
  int wakeFd = -1;
  uint64_t start = 0;
  Time lastTime = CurrentTime;
  IBackendHost* host = nullptr;

  std::map<TNativeId, TWin> windows;
  std::map<Window, TNativeId> byXid;
  TNativeId nextId = 1;
  TNativeId grab = 0;
  std::deque<TNativeEvent> pending;

  int cursorId = IDC_ARROW;
  std::map<int, Cursor> cursors;

  mutable bool monitorsValid = false;
  bool screenChanged = false;  // the screen's size or monitors changed: windows are checked
  mutable std::vector<TMonitorDesc> monitors;

  Window trayOwner = 0;
  int wmRunning = -1;  // a window manager announces itself on the root; -1: not read
  Window wmCheck = 0;  // its check window, watched so its end is noticed

  std::unique_ptr<x11::TSelections> selections;  // CLIPBOARD and PRIMARY, both ways
  std::unique_ptr<x11::TXdndTarget> xdnd;  // files dropped from other programs
  // Reads of another client's selection wait here, the front one's selection being read; a
  // read that ends serves every request for its selection. The event loop goes on meanwhile:
  // a request of the core (RequestSelectionText) ends as a SelectionText event, a blocking
  // one (SelectionText) in blockingText.
  struct TSelectionWait {
    uint32_t request = 0;
    Atom selection = 0;
    int timeoutMs = 0;  // for the owner's answer, and again for each next chunk
    bool blocking = false;
  };
  std::deque<TSelectionWait> selectionWaits;
  uint32_t blockingRequest = 0;  // the blocking call's own numbers count down from the top
  std::optional<std::optional<std::string>> blockingText;

  // Desktop notifications: the notifier is made on first use (a bus that is missing is tried
  // again after a while); its thread hands clicks and closings over through `reported`.
  std::unique_ptr<TDesktopNotifier> notifier;
  uint64_t notifierRetryAt = 0;
  std::string notificationBus;  // empty: the session's
  std::mutex reportedLock;
  std::deque<TNativeEvent> reported;

  TProgramIdentity identity;
  std::string hostName;
  std::vector<unsigned long> iconData;  // _NET_WM_ICON: width, height, ARGB rows; per icon

  // WM_CLASS, the machine (with _NET_WM_PID it names the process) and, on forms, the icon.
  void ApplyIdentity(TWin& w) {
    std::string name = identity.name, cls = identity.className;
    XClassHint hint{name.data(), cls.data()};
    XSetClassHint(dpy, w.xid, &hint);
    if (!hostName.empty()) {
      char* list[] = {hostName.data()};
      XTextProperty text{};
      if (XStringListToTextProperty(list, 1, &text)) {
        XSetWMClientMachine(dpy, w.xid, &text);
        XFree(text.value);
      }
    }
    SetCardinal(w.xid, atoms.netWmPid, static_cast<unsigned long>(getpid()));
    if (w.popup || w.tray) return;
    if (iconData.empty())
      XDeleteProperty(dpy, w.xid, atoms.netWmIcon);
    else
      XChangeProperty(dpy, w.xid, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(iconData.data()), static_cast<int>(iconData.size()));
  }

  // Opened at the first key press or text spot, not with the windows: opening the input
  // method (its compose tables, or a round trip to its server) and a context for every window
  // is a good part of a program's start-up, and most windows never take typing.
  std::unique_ptr<x11::TTextInput> textInput;
  x11::TTextInput& TextInput() {
    if (!textInput) textInput = std::make_unique<x11::TTextInput>(dpy);
    return *textInput;
  }

  ~TImpl() {
    notifier.reset();  // its thread may still report: it goes while the wake descriptor lives
    if (!dpy) return;
    textInput.reset();
    for (auto& [id, w] : windows) {
      FreeImage(w);
      XDestroyWindow(dpy, w.xid);
      if (w.colormap) XFreeColormap(dpy, w.colormap);
    }
    for (auto& [id, c] : cursors) XFreeCursor(dpy, c);
    selections.reset();
    if (gc) XFreeGC(dpy, gc);
    if (gc24) XFreeGC(dpy, gc24);
    if (colormap) XFreeColormap(dpy, colormap);
    XCloseDisplay(dpy);
    if (wakeFd >= 0) close(wakeFd);
  }

  TWin* Find(TNativeId id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
  }
  TNativeId IdOf(Window xid) const {
    auto it = byXid.find(xid);
    return it == byXid.end() ? 0 : it->second;
  }


  // Clicks outside the shape reach whatever lies below, so the input shape follows the
  // bounding one; a click-through window takes none at all.
  void ApplyShape(const TWin& w, int kind) {
    const bool empty = kind == ShapeInput && w.clickThrough;
    if (!w.shaped && !empty) {
      XShapeCombineMask(dpy, w.xid, kind, 0, 0, None, ShapeSet);
      return;
    }
    std::vector<XRectangle> xr;
    if (!empty) {
      xr.reserve(w.shape.size());
      for (const TRect& r : w.shape) {
        if (r.IsEmpty()) continue;
        xr.push_back({static_cast<short>(std::clamp(r.Left, -32768, 32767)),
                      static_cast<short>(std::clamp(r.Top, -32768, 32767)),
                      static_cast<unsigned short>(std::clamp(r.Width(), 0, 65535)),
                      static_cast<unsigned short>(std::clamp(r.Height(), 0, 65535))});
      }
    }
    XShapeCombineRectangles(dpy, w.xid, kind, 0, 0, xr.data(), static_cast<int>(xr.size()),
                            ShapeSet, YXBanded);
  }

  bool Init() {
    screen = DefaultScreen(dpy);
    root = RootWindow(dpy, screen);
    XSetErrorHandler(&CountXError);
    XSetIOErrorHandler(&DisplayLost);
    XVisualInfo vi;
    if (XMatchVisualInfo(dpy, screen, 32, TrueColor, &vi)) {
      visual = vi.visual;
      depth = 32;
      argb = true;
      colormap = XCreateColormap(dpy, root, visual, AllocNone);
    } else {
      visual = DefaultVisual(dpy, screen);
      depth = DefaultDepth(dpy, screen);
      colormap = XCreateColormap(dpy, root, visual, AllocNone);
    }
    if (depth != 24 && depth != 32) return false;  // our pixels are 32-bit xRGB / ARGB
    Pixmap scratch = XCreatePixmap(dpy, root, 1, 1, static_cast<unsigned>(depth));
    gc = XCreateGC(dpy, scratch, 0, nullptr);
    XFreePixmap(dpy, scratch);

    int major = 0, minor = 0;
    Bool pixmaps = False;
    shmAvailable = XShmQueryVersion(dpy, &major, &minor, &pixmaps) == True;
    int errorBase = 0;
    randr = XRRQueryExtension(dpy, &randrEventBase, &errorBase) == True;
    if (randr) XRRSelectInput(dpy, root, RRScreenChangeNotifyMask);
    fixes = XFixesQueryExtension(dpy, &fixesEventBase, &errorBase) == True;
    XSelectInput(dpy, root, PropertyChangeMask | StructureNotifyMask);

    const std::string sn = std::to_string(screen);
    // Every atom in one request: one round trip instead of one per name.
    x11::InternAtoms(dpy, {
        {&atoms.wmProtocols, "WM_PROTOCOLS"},
        {&atoms.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&atoms.netWmPing, "_NET_WM_PING"},
        {&atoms.netWmName, "_NET_WM_NAME"},
        {&atoms.utf8String, "UTF8_STRING"},
        {&atoms.netWmPid, "_NET_WM_PID"},
        {&atoms.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&atoms.typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&atoms.typePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&atoms.typeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&atoms.netWmState, "_NET_WM_STATE"},
        {&atoms.stateAbove, "_NET_WM_STATE_ABOVE"},
        {&atoms.stateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms.motifHints, "_MOTIF_WM_HINTS"},
        {&atoms.netWmOpacity, "_NET_WM_WINDOW_OPACITY"},
        {&atoms.netWorkarea, "_NET_WORKAREA"},
        {&atoms.netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
        {&atoms.netCmS, ("_NET_WM_CM_S" + sn)},
        {&atoms.trayS, ("_NET_SYSTEM_TRAY_S" + sn)},
        {&atoms.trayOpcode, "_NET_SYSTEM_TRAY_OPCODE"},
        {&atoms.manager, "MANAGER"},
        {&atoms.trayVisual, "_NET_SYSTEM_TRAY_VISUAL"},
        {&atoms.xembedInfo, "_XEMBED_INFO"},
        {&atoms.wmState, "WM_STATE"},
        {&atoms.wmChangeState, "WM_CHANGE_STATE"},
        {&atoms.supportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&atoms.stateHidden, "_NET_WM_STATE_HIDDEN"},
        {&atoms.netActiveWindow, "_NET_ACTIVE_WINDOW"},
        {&atoms.typeDropDown, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
        {&atoms.typeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
        {&atoms.typeDnd, "_NET_WM_WINDOW_TYPE_DND"},
        {&atoms.bypassCompositor, "_NET_WM_BYPASS_COMPOSITOR"},
        {&atoms.comptonShadow, "_COMPTON_SHADOW"},
        {&atoms.netWmIcon, "_NET_WM_ICON"},
        {&atoms.stateMaxVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&atoms.stateMaxHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
    });
    identity.name = program_invocation_short_name;
    identity.className = identity.name;
    if (!identity.className.empty() && identity.className[0] >= 'a' && identity.className[0] <= 'z')
      identity.className[0] = static_cast<char>(identity.className[0] - 'a' + 'A');
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) hostName = host;

    selections = std::make_unique<x11::TSelections>(dpy, root, &SteadyMs);
    xdnd = std::make_unique<x11::TXdndTarget>(dpy, [this](Window xid, TPoint rootPoint, std::vector<std::string> files) {
      TNativeEvent e;
      e.kind = TNativeEventKind::FilesDropped;
      e.window = IdOf(xid);
      e.screen = rootPoint;
      e.files = std::move(files);
      if (e.window) pending.push_back(std::move(e));
    });
    compositing = XGetSelectionOwner(dpy, atoms.netCmS) != None;
    // The compositor's selection, and who owns the ones we paste from.
    if (fixes)
      for (Atom watched : {atoms.netCmS, selections->Clipboard(), static_cast<Atom>(XA_PRIMARY)})
        XFixesSelectSelectionInput(dpy, root, watched,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);

    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    start = SteadyMs();
    XFlush(dpy);
    return wakeFd >= 0;
  }

  // --- Content

  void WaitForPuts() {
    if (!shmInFlight) return;
    XSync(dpy, False);  // the server has read every shared image handed to it
    shmInFlight = false;
  }

  void FreeImage(TWin& w) {
    if (!w.image) return;
    WaitForPuts();
    if (w.shmImage) {
      XShmDetach(dpy, &w.shm);
      XSync(dpy, False);
      shmdt(w.shm.shmaddr);
      w.image->data = nullptr;
    }
    XDestroyImage(w.image);  // frees malloc'd data of a plain image
    w.image = nullptr;
    w.shmImage = false;
  }

  XImage* CreateShmImage(TWin& w, int width, int height) {
    XImage* img = XShmCreateImage(dpy, VisualOf(w), static_cast<unsigned>(DepthOf(w)), ZPixmap, nullptr,
                                  &w.shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!img) return nullptr;
    const size_t bytes = static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(height);
    w.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (w.shm.shmid < 0) {
      XDestroyImage(img);
      return nullptr;
    }
    w.shm.shmaddr = img->data = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
    w.shm.readOnly = False;
    const unsigned long before = gXErrors;
    const bool attached = img->data != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &w.shm);
    XSync(dpy, False);
    shmctl(w.shm.shmid, IPC_RMID, nullptr);  // goes away once both sides detach
    if (!attached || gXErrors != before) {  // a remote server: no shared memory
      if (img->data != reinterpret_cast<char*>(-1)) shmdt(img->data);
      img->data = nullptr;
      XDestroyImage(img);
      shmAvailable = false;
      return nullptr;
    }
    return img;
  }

  Visual* VisualOf(const TWin& w) const { return w.visual ? w.visual : visual; }
  int DepthOf(const TWin& w) const { return w.depth ? w.depth : depth; }
  GC GcOf(const TWin& w) {
    if (DepthOf(w) == depth) return gc;
    if (!gc24) {
      Pixmap scratch = XCreatePixmap(dpy, root, 1, 1, 24);
      gc24 = XCreateGC(dpy, scratch, 0, nullptr);
      XFreePixmap(dpy, scratch);
    }
    return gc24;
  }

  // Makes the window's image width x height; true when it is new (its content is unset).
  bool EnsureImage(TWin& w, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (w.image && w.image->width == width && w.image->height == height) return false;
    FreeImage(w);
    if (shmAvailable && (w.image = CreateShmImage(w, width, height))) {
      w.shmImage = true;
      return true;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    w.image = XCreateImage(dpy, VisualOf(w), static_cast<unsigned>(DepthOf(w)), ZPixmap, 0, data,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!w.image) std::free(data);
    return w.image != nullptr;
  }

  uint32_t* ImageRow(const TWin& w, int y) {
    return reinterpret_cast<uint32_t*>(w.image->data + static_cast<ptrdiff_t>(y) * w.image->bytes_per_line);
  }

  void PutRects(TWin& w, const std::vector<TRect>& rects) {
    if (!w.image || !w.mapped) return;  // drawn once MapNotify/Expose says the window shows
    for (TRect r : rects) {
      r = ClipTo(r, w.image->width, w.image->height);
      if (r.IsEmpty()) continue;
      if (w.shmImage) {
        XShmPutImage(dpy, w.xid, GcOf(w), w.image, r.Left, r.Top, r.Left, r.Top,
                     static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()), False);
        shmInFlight = true;
      } else {
        XPutImage(dpy, w.xid, GcOf(w), w.image, r.Left, r.Top, r.Left, r.Top,
                  static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()));
      }
    }
    XFlush(dpy);
  }

  // A picture with straight alpha as the window's content. A window without alpha (a tray icon
  // in a 24-bit tray) shows its opaque half and lets the tray show through the rest.
  void UploadPicture(TWin& w, const TBitmap& logical) {
    w.layered = true;
    if (DepthOf(w) == 32) KeepComposited(w);
    w.picture = logical;
    std::optional<TBitmap> enlarged;
    if (scale > 1) enlarged = ScaledUp(logical, scale);
    const TBitmap& picture = enlarged ? *enlarged : logical;
    if (!EnsureImage(w, picture.Width(), picture.Height()) && !w.image) return;
    WaitForPuts();
    const int width = std::min(picture.Width(), w.image->width);
    const int height = std::min(picture.Height(), w.image->height);
    if (DepthOf(w) == 32) {
      for (int y = 0; y < height; ++y) ConvertPremultiplied(picture.ScanLine(y), ImageRow(w, y), width);
    } else {
      std::vector<TRect> opaque;
      for (int y = 0; y < height; ++y) {
        const uint32_t* src = picture.ScanLine(y);
        uint32_t* dst = ImageRow(w, y);
        for (int x = 0; x < width;) {
          dst[x] = src[x] | 0xFF000000u;
          if ((src[x] >> 24) < 128) {
            ++x;
            continue;
          }
          int end = x;
          while (end < width && (src[end] >> 24) >= 128) dst[end] = src[end] | 0xFF000000u, ++end;
          opaque.push_back({x, y, end, y + 1});
          x = end;
        }
      }
      w.shaped = true;
      w.shape = opaque;
      ApplyShape(w, ShapeBounding);
      // Clicks count on the whole square, as on any tray icon.
      XShapeCombineMask(dpy, w.xid, ShapeInput, 0, 0, None, ShapeSet);
    }
    PutRects(w, {TRect{0, 0, w.image->width, w.image->height}});
  }

  // --- Window properties

  // _NET_WM_WINDOW_TYPE for a kind. A decoration is typed as a drag-and-drop window: the one
  // type compositors leave without a shadow of its own by convention, and which window
  // managers neither place nor list; picom's own property says "no shadow" outright. A window
  // that shows per-pixel alpha must stay composited (_NET_WM_BYPASS_COMPOSITOR 2: never
  // unredirected, or its transparent pixels would turn black).
  void SetKind(TWin& w, TNativeWindowKind kind) {
    w.kind = kind;
    Atom type = atoms.typeNormal;
    switch (kind) {
      case TNativeWindowKind::Normal:
        type = w.transientFor && Find(w.transientFor) ? atoms.typeDialog : atoms.typeNormal;
        break;
      case TNativeWindowKind::PopupMenu: type = atoms.typePopupMenu; break;
      case TNativeWindowKind::DropDown: type = atoms.typeDropDown; break;
      case TNativeWindowKind::Tooltip: type = atoms.typeTooltip; break;
      case TNativeWindowKind::Decoration: type = atoms.typeDnd; break;
    }
    XChangeProperty(dpy, w.xid, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (kind == TNativeWindowKind::Decoration) {
      SetCardinal(w.xid, atoms.comptonShadow, 0);
      KeepComposited(w);
    } else {
      XDeleteProperty(dpy, w.xid, atoms.comptonShadow);
    }
  }
  void KeepComposited(TWin& w) {
    if (w.keepComposited || w.tray) return;
    w.keepComposited = true;
    SetCardinal(w.xid, atoms.bypassCompositor, 2);
  }

  void SetCardinal(Window xid, Atom prop, unsigned long value) {
    XChangeProperty(dpy, xid, prop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }

  void SetSizeHints(const TWin& w) {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize;
    hints.x = w.bounds.Left;
    hints.y = w.bounds.Top;
    hints.width = std::max(1, w.bounds.Width());
    hints.height = std::max(1, w.bounds.Height());
    if (w.tray) {  // trays that read hints would otherwise squeeze an icon to a sliver
      hints.flags |= PMinSize | PBaseSize;
      hints.min_width = hints.base_width = hints.width;
      hints.min_height = hints.base_height = hints.height;
    } else {
      if (w.minSize.X > 0 || w.minSize.Y > 0) {
        hints.flags |= PMinSize;
        hints.min_width = std::max(1, w.minSize.X);
        hints.min_height = std::max(1, w.minSize.Y);
      }
      if (w.maxSize.X > 0 || w.maxSize.Y > 0) {
        hints.flags |= PMaxSize;
        hints.max_width = w.maxSize.X > 0 ? w.maxSize.X : 32767;
        hints.max_height = w.maxSize.Y > 0 ? w.maxSize.Y : 32767;
      }
    }
    XSetWMNormalHints(dpy, w.xid, &hints);
  }

  TRect RootBounds(const TWin& w, int x, int y, int width, int height, bool rootCoords) {
    if (!rootCoords) {
      Window child;
      XTranslateCoordinates(dpy, w.xid, root, 0, 0, &x, &y, &child);
    }
    return {x, y, x + width, y + height};
  }

  // A cursor from a picture with straight alpha: an ARGB cursor through XRender, or, on a
  // server without it, a two-colour one from the picture's opaque pixels (dark ones black).
  Cursor PictureCursor(const TBitmap& picture, TPoint hot) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) return 0;
    hot.X = std::clamp(hot.X, 0, w - 1);
    hot.Y = std::clamp(hot.Y, 0, h - 1);
    int eventBase = 0, errorBase = 0;
    XRenderPictFormat* argbFormat =
        XRenderQueryExtension(dpy, &eventBase, &errorBase) ? XRenderFindStandardFormat(dpy, PictStandardARGB32) : nullptr;
    if (argbFormat) {
      std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
      for (int y = 0; y < h; ++y) ConvertPremultiplied(picture.ScanLine(y), &pixels[static_cast<size_t>(y) * w], w);
      XImage* img = XCreateImage(dpy, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
      if (!img) return 0;
      const Pixmap pm = XCreatePixmap(dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h), 32);
      GC pgc = XCreateGC(dpy, pm, 0, nullptr);
      XPutImage(dpy, pm, pgc, img, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
      XFreeGC(dpy, pgc);
      img->data = nullptr;  // ours (the vector)
      XDestroyImage(img);
      const Picture pic = XRenderCreatePicture(dpy, pm, argbFormat, 0, nullptr);
      const Cursor c = XRenderCreateCursor(dpy, pic, static_cast<unsigned>(hot.X), static_cast<unsigned>(hot.Y));
      XRenderFreePicture(dpy, pic);
      XFreePixmap(dpy, pm);
      return c;
    }
    const int stride = (w + 7) / 8;
    std::vector<char> source(static_cast<size_t>(stride) * h), mask(source.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = picture.ScanLine(y)[x];
        if ((p >> 24) < 128) continue;
        const int bit = 1 << (x % 8);
        mask[static_cast<size_t>(y) * stride + x / 8] |= static_cast<char>(bit);
        const int grey = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        if (grey >= 3 * 128) source[static_cast<size_t>(y) * stride + x / 8] |= static_cast<char>(bit);
      }
    const Pixmap sp = XCreateBitmapFromData(dpy, root, source.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    const Pixmap mp = XCreateBitmapFromData(dpy, root, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    const Cursor c = XCreatePixmapCursor(dpy, sp, mp, &white, &black, static_cast<unsigned>(hot.X),
                                         static_cast<unsigned>(hot.Y));
    XFreePixmap(dpy, sp);
    XFreePixmap(dpy, mp);
    return c;
  }

  Cursor CursorFor(int id) {
    auto it = cursors.find(id);
    if (it != cursors.end()) return it->second;
    if (id >= 0x10000) return CursorFor(IDC_ARROW);  // a picture cursor forgotten or never made
    Cursor c = 0;
    if (id == 0) {  // no cursor: an empty one
      char bits = 0;
      Pixmap p = XCreateBitmapFromData(dpy, root, &bits, 1, 1);
      XColor black{};
      c = XCreatePixmapCursor(dpy, p, p, &black, &black, 0, 0);
      XFreePixmap(dpy, p);
    } else {
      unsigned shape = XC_left_ptr;
      switch (id) {
        case IDC_IBEAM: shape = XC_xterm; break;
        case IDC_WAIT: shape = XC_watch; break;
        case IDC_CROSS: shape = XC_crosshair; break;
        case IDC_UPARROW: shape = XC_sb_up_arrow; break;
        case IDC_SIZENWSE: shape = XC_bottom_right_corner; break;
        case IDC_SIZENESW: shape = XC_bottom_left_corner; break;
        case IDC_SIZEWE: shape = XC_sb_h_double_arrow; break;
        case IDC_SIZENS: shape = XC_sb_v_double_arrow; break;
        case IDC_SIZEALL: shape = XC_fleur; break;
        case IDC_NO: shape = XC_X_cursor; break;
        case IDC_HAND: shape = XC_hand2; break;
        default: break;
      }
      c = XCreateFontCursor(dpy, shape);
    }
    cursors[id] = c;
    return c;
  }

  // --- Window manager

  // Windows a window manager holds in frames are stacked by it; they only serve as siblings.
  // Each window of ours that is stacked by us (popups, layered borders and glows, everything
  // without a window manager) goes directly below the window in front of it in the core's
  // last order, or below that one's frame: a form's shadow stays right under the form, not
  // over it or over others. Run again when a frame appears or the manager raises one.
  std::vector<TNativeId> stackOrder;
  void ApplyStacking() {
    Window above = 0;
    for (TNativeId id : stackOrder) {
      TWin* w = Find(id);
      if (!w || w->tray) continue;
      if (w->reparented) {
        above = w->frame;
        continue;
      }
      if (above) {
        XWindowChanges c{};
        c.sibling = above;
        c.stack_mode = Below;
        XConfigureWindow(dpy, w->xid, CWSibling | CWStackMode, &c);
      }
      above = w->xid;
    }
    XFlush(dpy);
  }

  // The child of the root that holds xid (a window manager's frame), or xid itself.
  Window TopFrame(Window xid) {
    Window w = xid;
    for (int guard = 0; guard < 16; ++guard) {
      Window r = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) return xid;
      if (children) XFree(children);
      if (parent == root || parent == 0) return w;
      w = parent;
    }
    return xid;
  }

  // A window manager runs when _NET_SUPPORTING_WM_CHECK on the root names a window that names
  // itself the same way (a stale property left by a dead one does not count).
  Window ReadWindowProperty(Window on, Atom prop) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = 0;
    const unsigned long before = gXErrors;
    if (XGetWindowProperty(dpy, on, prop, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                           &data) == Success &&
        data && type == XA_WINDOW && format == 32 && items == 1)
      value = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return gXErrors == before ? value : 0;
  }
  bool WindowManagerRunning() {
    if (wmRunning < 0) {
      const Window check = ReadWindowProperty(root, atoms.supportingWmCheck);
      XSync(dpy, False);  // a dead check window raises BadWindow, counted before we look
      wmRunning = check && ReadWindowProperty(check, atoms.supportingWmCheck) == check ? 1 : 0;
      wmCheck = wmRunning == 1 ? check : 0;
      if (wmCheck) XSelectInput(dpy, wmCheck, StructureNotifyMask);
    }
    return wmRunning == 1;
  }

  // WM_STATE as the window manager keeps it: 1 normal, 3 iconic, 0 withdrawn or none.
  long ReadWmState(Window xid) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    if (XGetWindowProperty(dpy, xid, atoms.wmState, 0, 2, False, atoms.wmState, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32 && items >= 1)
      state = *reinterpret_cast<const long*>(data);
    if (data) XFree(data);
    return state;
  }

  void SetInitialState(TWin& w, int state) {
    XWMHints* old = XGetWMHints(dpy, w.xid);
    XWMHints hints = old ? *old : XWMHints{};
    if (old) XFree(old);
    hints.flags |= StateHint;
    hints.initial_state = state;
    XSetWMHints(dpy, w.xid, &hints);
  }

  // Shadow and glow pieces (click-through decorations) show only while a compositor blends
  // them: without one their transparent pixels would show black. They come back when one
  // appears. Pieces that take input (a layered border carrying the caption) stay.
  bool HeldBack(const TWin& w) const {
    return w.kind == TNativeWindowKind::Decoration && w.clickThrough && !compositing;
  }

  // Puts a window that should show into its state: normal, or iconic when minimized. Without
  // a window manager nobody keeps an icon, so a minimized window is simply not mapped.
  void ApplyShownState(TWin& w) {
    if (HeldBack(w)) {
      XUnmapWindow(dpy, w.xid);
      return;
    }
    if (w.popup) {
      if (w.wantMinimized)
        XUnmapWindow(dpy, w.xid);
      else
        XMapWindow(dpy, w.xid);
      return;
    }
    if (w.wantMinimized) {
      w.awaitNormal = false;
      if (!WindowManagerRunning()) {
        XUnmapWindow(dpy, w.xid);
        return;
      }
      SetInitialState(w, IconicState);
      w.awaitIconic = true;
      if (w.mapRequested)
        XIconifyWindow(dpy, w.xid, screen);
      else
        XMapWindow(dpy, w.xid);  // appears iconic
      w.mapRequested = true;
      return;
    }
    // Mapping an iconic window asks the window manager to bring it back; so does mapping one
    // whose iconify it has not confirmed yet, or one withdrawn since: reports about the earlier
    // state may still be on their way, and only the normal state answers this request.
    if (w.iconic || w.awaitIconic || !w.mapRequested) w.awaitNormal = true;
    w.awaitIconic = false;
    SetInitialState(w, NormalState);
    XMapWindow(dpy, w.xid);
    w.mapRequested = true;
  }

  void OnCompositorChange(bool on) {
    if (on == compositing) return;
    compositing = on;
    for (auto& [id, w] : windows)
      if (w.kind == TNativeWindowKind::Decoration && w.clickThrough && w.wantVisible && !w.tray)
        ApplyShownState(w);
    if (on) ApplyStacking();
    XFlush(dpy);
    // The forms switch between their translucent and their opaque look.
    Push(TNativeEventKind::CompositionChanged, 0, {});
  }

  // A window manager announced itself: windows minimized while none ran were unmapped (there
  // was nobody to list them); mapped now in the iconic state, they show in its task bar.
  void OnWindowManagerAppeared() {
    for (auto& [id, w] : windows) {
      if (w.popup || w.tray || !w.wantVisible || !w.wantMinimized || w.mapped || w.iconic || HeldBack(w))
        continue;  // (an iconic one is in a window manager's hands already)
      SetInitialState(w, IconicState);
      w.awaitIconic = true;
      w.awaitNormal = false;
      XMapWindow(dpy, w.xid);
      w.mapRequested = true;
    }
    XFlush(dpy);
  }

  void OnWmState(TNativeId id, TWin& w) {
    const long state = ReadWmState(w.xid);
    // A report that arrives while the window manager has not yet answered our latest request
    // (iconic while we asked for normal, or the other way round) is from before that request:
    // only reports nobody asked for are the window manager's own minimize or restore.
    if (state == IconicState) {
      w.iconic = true;
      if (w.awaitIconic) {
        w.awaitIconic = false;
        return;
      }
      if (w.awaitNormal) return;
      if (w.wantVisible && !w.wantMinimized) Push(TNativeEventKind::Iconified, id, {});
    } else if (state == NormalState) {
      w.iconic = false;
      if (w.awaitIconic) return;
      if (w.awaitNormal) {
        w.awaitNormal = false;
        return;
      }
      if (w.wantVisible && w.wantMinimized) Push(TNativeEventKind::Restored, id, {});
    } else {
      w.iconic = false;
    }
  }

  std::vector<Atom> ReadAtoms(Window xid, Atom prop) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> out;
    if (XGetWindowProperty(dpy, xid, prop, 0, 64, False, XA_ATOM, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 32 && type == XA_ATOM) {
      const auto* a = reinterpret_cast<const Atom*>(data);
      out.assign(a, a + items);
    }
    if (data) XFree(data);
    return out;
  }
  bool MaximizedIn(const std::vector<Atom>& state) const {
    return std::find(state.begin(), state.end(), atoms.stateMaxVert) != state.end() &&
           std::find(state.begin(), state.end(), atoms.stateMaxHorz) != state.end();
  }

  // _NET_WM_STATE as the window manager keeps it: a maximize or its undoing that nobody asked
  // for is the window manager's own (title-bar double click, shortcut, pager) and goes to the
  // core. True when it reported one.
  bool OnNetWmState(TNativeId id, TWin& w) {
    if (w.popup || w.tray) return false;
    const bool maximized = MaximizedIn(ReadAtoms(w.xid, atoms.netWmState));
    const bool changed = maximized != w.wmMaximized;
    w.wmMaximized = maximized;
    if (w.awaitMaximized) {
      if (maximized == w.wantMaximized) w.awaitMaximized = false;
      return false;
    }
    if (!changed || maximized == w.wantMaximized || !w.wantVisible || w.wantMinimized) return false;
    Push(maximized ? TNativeEventKind::Maximized : TNativeEventKind::Unmaximized, id, {});
    return true;
  }

  // --- Tray

  // The visual the tray wants its icons in: _NET_SYSTEM_TRAY_VISUAL on its window, else the
  // screen's default one. A tray embeds only windows of its visual and depth (a 24-bit tray
  // refuses our 32-bit windows).
  Visual* TrayVisual(Window owner, int& trayDepth) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    VisualID id = XVisualIDFromVisual(DefaultVisual(dpy, screen));
    if (XGetWindowProperty(dpy, owner, atoms.trayVisual, 0, 1, False, XA_VISUALID, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32 && items == 1)
      id = static_cast<VisualID>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    XVisualInfo want{};
    want.visualid = id;
    want.screen = screen;
    int n = 0;
    XVisualInfo* found = XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &want, &n);
    Visual* v = nullptr;
    trayDepth = 0;
    if (found && n > 0 && (found[0].depth == 24 || found[0].depth == 32) && found[0].c_class == TrueColor) {
      v = found[0].visual;
      trayDepth = found[0].depth;
    }
    if (found) XFree(found);
    return v;
  }

  // Gives a tray icon the tray's visual, making its X window anew when it differs.
  void MatchTrayVisual(TNativeId id, TWin& w, Window owner) {
    int trayDepth = 0;
    Visual* v = TrayVisual(owner, trayDepth);
    if (!v || v == VisualOf(w)) return;
    FreeImage(w);
    XSetWindowAttributes a{};
    const Colormap cmap = v == visual ? colormap : XCreateColormap(dpy, root, v, AllocNone);
    a.colormap = cmap;
    a.border_pixel = 0;
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = False;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | EnterWindowMask | LeaveWindowMask | PropertyChangeMask;
    a.cursor = CursorFor(cursorId);
    const Window fresh = XCreateWindow(
        dpy, root, w.bounds.Left, w.bounds.Top, static_cast<unsigned>(std::max(1, w.bounds.Width())),
        static_cast<unsigned>(std::max(1, w.bounds.Height())), 0, trayDepth, InputOutput, v,
        CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWOverrideRedirect |
            CWEventMask | CWCursor,
        &a);
    // Name and tip go along; the old window is ours to destroy (no Destroyed report).
    XTextProperty name{};
    if (XGetWMName(dpy, w.xid, &name)) {
      XSetWMName(dpy, fresh, &name);
      if (name.value) XFree(name.value);
    }
    byXid.erase(w.xid);
    XDestroyWindow(dpy, w.xid);
    if (w.colormap) XFreeColormap(dpy, w.colormap);
    w.xid = fresh;
    w.colormap = cmap == colormap ? 0 : cmap;
    w.visual = v == visual ? nullptr : v;
    w.depth = trayDepth == depth ? 0 : trayDepth;
    w.mapped = w.reparented = w.docked = false;
    w.picture.reset();  // uploaded again below
    w.layered = false;
    byXid[fresh] = id;
    SetSizeHints(w);
    unsigned long info[2] = {0, w.wantVisible ? static_cast<unsigned long>(kXEmbedMapped) : 0ul};
    XChangeProperty(dpy, fresh, atoms.xembedInfo, atoms.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    if (w.shaped) {
      ApplyShape(w, ShapeBounding);
      ApplyShape(w, ShapeInput);
    }
  }

  void RequestDock(TWin& w) {
    const Window owner = XGetSelectionOwner(dpy, atoms.trayS);
    if (owner == None) return;  // docks when a tray announces itself
    if (w.dockAskedOf == owner) return;  // a late MANAGER for the tray already asked
    if (const TNativeId id = IdOf(w.xid)) {
      std::optional<TBitmap> picture = w.picture;
      MatchTrayVisual(id, w, owner);
      if (picture && !w.layered) UploadPicture(w, *picture);
    }
    if (owner != trayOwner) {
      trayOwner = owner;
      XSelectInput(dpy, owner, StructureNotifyMask);
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = owner;
    ev.xclient.message_type = atoms.trayOpcode;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(lastTime);
    ev.xclient.data.l[1] = kTrayRequestDock;
    ev.xclient.data.l[2] = static_cast<long>(w.xid);
    XSendEvent(dpy, owner, False, NoEventMask, &ev);
    w.dockAskedOf = owner;
    XFlush(dpy);
  }

  // --- Events

  void Push(TNativeEventKind kind, TNativeId id, TPoint screen) {
    TNativeEvent e;
    e.kind = kind;
    e.window = id;
    e.screen = screen;
    pending.push_back(e);
  }

  bool OurWindow(Window xid) const { return byXid.count(xid) > 0; }

  // An event as the core sees it. A point over one of our windows keeps its place within the
  // window exactly (the window's device origin need not be a multiple of the scale).
  TNativeEvent ToLogical(TNativeEvent e) {
    if (scale == 1) return e;
    const TWin* w = e.window ? Find(e.window) : nullptr;
    if (w) {
      const TPoint o{w->bounds.Left, w->bounds.Top};
      e.screen = {FloorDiv(o.X, scale) + FloorDiv(e.screen.X - o.X, scale),
                  FloorDiv(o.Y, scale) + FloorDiv(e.screen.Y - o.Y, scale)};
    } else {
      e.screen = {FloorDiv(e.screen.X, scale), FloorDiv(e.screen.Y, scale)};
    }
    if (e.kind == TNativeEventKind::Moved) e.bounds = LogicalRect(e.bounds);
    return e;
  }
  // Where the core sees a window that has these device bounds: a part pixel counts whole.
  TRect LogicalRect(const TRect& device) const {
    const int left = FloorDiv(device.Left, scale), top = FloorDiv(device.Top, scale);
    return {left, top, left + (device.Width() + scale - 1) / scale, top + (device.Height() + scale - 1) / scale};
  }

  void OnConfigure(TNativeId id, const XConfigureEvent& ev) {
    TWin* w = Find(id);
    if (!w) return;
    const bool rootCoords = ev.send_event || !w->reparented;
    const TRect now = RootBounds(*w, ev.x, ev.y, ev.width, ev.height, rootCoords);
    if (!ev.send_event) {
      auto match = std::find(w->pendingBounds.begin(), w->pendingBounds.end(), now);
      if (match != w->pendingBounds.end()) {  // the echo of our own request
        w->pendingBounds.erase(w->pendingBounds.begin(), match + 1);
        return;
      }
      if (!w->pendingBounds.empty()) w->pendingBounds.pop_front();  // answered otherwise
      if (!w->pendingBounds.empty()) return;  // more of ours on the way
    }
    if (now == w->bounds) return;
    w->bounds = now;
    // A window manager maximizing the window resizes it before it says so in _NET_WM_STATE:
    // the core hears of the maximize first, so that it keeps the size before as the normal one.
    if (!w->popup && !w->tray && w->wantVisible && WindowManagerRunning() && OnNetWmState(id, *w)) return;
    TNativeEvent e;
    e.kind = TNativeEventKind::Moved;
    e.window = id;
    e.bounds = now;
    pending.push_back(e);
  }

  // Where the server has the window, learnt from an event that gives both root and window
  // coordinates of one point (pointer events), or from a query. A window manager moves frames
  // without telling the client in every case (re-mapping, reparenting, some restores); the core
  // must not keep a stale position, or every click lands beside its target.
  void NoteOrigin(TNativeId id, TPoint origin) {
    TWin* w = Find(id);
    if (!w) return;
    if (!w->pendingBounds.empty()) {
      // Our own move is on its way; a request the window manager never echoed is forgotten.
      if (SteadyMs() - w->lastRequestMs < 500) return;
      w->pendingBounds.clear();
    }
    if (origin.X == w->bounds.Left && origin.Y == w->bounds.Top) return;
    w->bounds = {origin.X, origin.Y, origin.X + w->bounds.Width(), origin.Y + w->bounds.Height()};
    TNativeEvent e;
    e.kind = TNativeEventKind::Moved;
    e.window = id;
    e.bounds = w->bounds;
    pending.push_back(e);
  }
  void QueryOrigin(TNativeId id) {
    TWin* w = Find(id);
    if (!w) return;
    int x = 0, y = 0;
    Window child;
    if (XTranslateCoordinates(dpy, w->xid, root, 0, 0, &x, &y, &child)) NoteOrigin(id, {x, y});
  }

  void OnKey(TNativeId id, XKeyEvent& ev, bool down) {
    if (!down && XEventsQueued(dpy, QueuedAfterReading)) {
      XEvent next;
      XPeekEvent(dpy, &next);
      if (next.type == KeyPress && next.xkey.keycode == ev.keycode && next.xkey.time == ev.time)
        return;  // auto-repeat: keys repeat as presses only
    }
    KeySym keysym = NoSymbol;
    // Through the input method: a dead key's letter comes as the composed character.
    const std::u32string text = TextInput().Lookup(ev, keysym);
    KeySym base = XLookupKeysym(&ev, 0);
    if (ev.state & Mod2Mask) {  // Num Lock: the keypad types digits
      const KeySym shifted = XLookupKeysym(&ev, 1);
      if (shifted >= XK_KP_0 && shifted <= XK_KP_9) base = shifted;
    }
    TNativeEvent e;
    e.kind = down ? TNativeEventKind::KeyDown : TNativeEventKind::KeyUp;
    e.window = id;
    e.screen = {ev.x_root, ev.y_root};
    e.key = x11::VirtualKeyFromKeysym(base);
    if (!e.key) e.key = x11::VirtualKeyFromKeysym(keysym);
    if (down) {
      if (!text.empty())
        e.character = text[0];  // control codes with Ctrl too
      else
        e.character = x11::CharacterFromKeysym(keysym);
      if (e.character == 0x7F) e.character = 0;  // Delete types nothing
    }
    if (e.key || e.character) pending.push_back(e);
    // An input method may commit several characters at once: each one follows as its own press.
    for (size_t i = 1; down && i < text.size(); ++i) {
      TNativeEvent more = e;
      more.key = 0;
      more.character = text[i];
      pending.push_back(more);
    }
  }

  void Handle(XEvent& ev) {
    if (randr && ev.type == randrEventBase + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&ev);
      monitorsValid = false;
      screenChanged = true;
      return;
    }
    if (fixes && ev.type == fixesEventBase + XFixesSelectionNotify) {
      const auto& sn = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
      if (sn.selection == atoms.netCmS)
        OnCompositorChange(sn.owner != None);
      else
        OnSelectionOwnerChange(sn.selection);
      return;
    }
    if (ev.type == PropertyNotify) lastTime = ev.xproperty.time;
    if (xdnd->Handle(ev) || selections->Handle(ev)) return;
    const TNativeId id = IdOf(ev.xany.window);
    switch (ev.type) {
      case MotionNotify: {
        while (XEventsQueued(dpy, QueuedAfterReading)) {  // only the latest position matters
          XEvent next;
          XPeekEvent(dpy, &next);
          if (next.type != MotionNotify) break;
          XNextEvent(dpy, &ev);
        }
        lastTime = ev.xmotion.time;
        if (const TNativeId mid = IdOf(ev.xmotion.window))
          NoteOrigin(mid, {ev.xmotion.x_root - ev.xmotion.x, ev.xmotion.y_root - ev.xmotion.y});
        Push(TNativeEventKind::MouseMove, IdOf(ev.xmotion.window), {ev.xmotion.x_root, ev.xmotion.y_root});
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        const XButtonEvent& b = ev.xbutton;
        lastTime = b.time;
        if (id) NoteOrigin(id, {b.x_root - b.x, b.y_root - b.y});
        const bool down = ev.type == ButtonPress;
        if (b.button == 4 || b.button == 5) {
          if (!down) break;
          TNativeEvent e;
          e.kind = TNativeEventKind::Wheel;
          e.window = id;
          e.screen = {b.x_root, b.y_root};
          e.wheelDelta = b.button == 4 ? 120 : -120;
          pending.push_back(e);
          break;
        }
        TMouseButton button{};  // Xlib defines None
        if (b.button == Button1) button = TMouseButton::Left;
        if (b.button == Button2) button = TMouseButton::Middle;
        if (b.button == Button3) button = TMouseButton::Right;
        if (button == TMouseButton{}) break;
        TNativeEvent e;
        e.kind = down ? TNativeEventKind::ButtonDown : TNativeEventKind::ButtonUp;
        e.window = id;
        e.screen = {b.x_root, b.y_root};
        e.button = button;
        pending.push_back(e);
        break;
      }
      case KeyPress:
      case KeyRelease:
        lastTime = ev.xkey.time;
        OnKey(id, ev.xkey, ev.type == KeyPress);
        break;
      case LeaveNotify: {
        const XCrossingEvent& c = ev.xcrossing;
        if (c.mode != NotifyNormal || c.detail == NotifyInferior || !id) break;
        XEvent next;
        if (XCheckTypedEvent(dpy, EnterNotify, &next)) {  // into another of our windows?
          const bool ours = OurWindow(next.xcrossing.window);
          XPutBackEvent(dpy, &next);
          if (ours) break;
        }
        Push(TNativeEventKind::PointerLeft, id, {c.x_root, c.y_root});
        break;
      }
      case FocusIn: {
        const XFocusChangeEvent& f = ev.xfocus;
        if (!id || f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer ||
            f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
          break;
        Push(TNativeEventKind::Activated, id, {});
        ApplyStacking();  // the window manager may have raised the frame over our shadows
        break;
      }
      case FocusOut: {
        const XFocusChangeEvent& f = ev.xfocus;
        if (!id || f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyInferior ||
            f.detail == NotifyPointer)
          break;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (!OurWindow(focus)) Push(TNativeEventKind::FocusLost, id, {});
        break;
      }
      case Expose: {
        TWin* w = Find(id);
        if (!w) break;
        w->mapped = true;  // an exposed window shows, whatever the order of notifications
        const XExposeEvent& x = ev.xexpose;
        PutRects(*w, {TRect{x.x, x.y, x.x + x.width, x.y + x.height}});
        break;
      }
      case MapNotify:
        if (TWin* w = Find(id)) {
          w->mapped = true;
          if (w->image) PutRects(*w, {TRect{0, 0, w->image->width, w->image->height}});
          // Mapped again (restored, docked): the window manager may have put it elsewhere.
          if (!w->popup) QueryOrigin(id);
        }
        break;
      case UnmapNotify:
        if (TWin* w = Find(id)) w->mapped = false;
        break;
      case ReparentNotify:
        if (TWin* w = Find(IdOf(ev.xreparent.window))) {
          w->reparented = ev.xreparent.parent != root;
          w->frame = w->reparented && !w->tray ? TopFrame(w->xid) : 0;
          // A window manager taking a window (at its start, too) may build the frame at the
          // root's corner and move it into place afterwards without a word to the client, as
          // the window did not move in its eyes: the frame's own moves are followed.
          if (w->frame && w->frame != w->xid) XSelectInput(dpy, w->frame, StructureNotifyMask);
          if (!w->tray) ApplyStacking();
          if (w->tray) w->docked = w->reparented;
          int x = 0, y = 0;
          Window child;
          XTranslateCoordinates(dpy, w->xid, root, 0, 0, &x, &y, &child);
          const TRect now{x, y, x + w->bounds.Width(), y + w->bounds.Height()};
          if (now != w->bounds) {
            w->bounds = now;
            TNativeEvent e;
            e.kind = TNativeEventKind::Moved;
            e.window = IdOf(ev.xreparent.window);
            e.bounds = now;
            pending.push_back(e);
          }
        }
        break;
      case ConfigureNotify:
        if (ev.xconfigure.window == root) {
          monitorsValid = false;
          screenChanged = true;
        } else if (const TNativeId cid = IdOf(ev.xconfigure.window)) {
          OnConfigure(cid, ev.xconfigure);
        } else {
          for (auto& [fid, w] : windows)
            if (w.reparented && w.frame == ev.xconfigure.window) QueryOrigin(fid);
        }
        break;
      case DestroyNotify:
        if (ev.xdestroywindow.window == wmCheck && wmCheck) {
          wmCheck = 0;
          wmRunning = -1;
        }
        if (id && ev.xdestroywindow.window == ev.xdestroywindow.event) {
          // Ours, destroyed by someone else (our own are forgotten before they go).
          if (TWin* w = Find(id)) {
            w->mapped = false;
            Push(TNativeEventKind::Destroyed, id, {});
          }
          break;
        }
        // (A new tray may already own the selection under the same, reused window id.)
        if (ev.xdestroywindow.window == trayOwner && trayOwner &&
            XGetSelectionOwner(dpy, atoms.trayS) != trayOwner) {
          trayOwner = 0;
          for (auto& [wid, w] : windows)
            if (w.tray) w.docked = false, w.dockAskedOf = 0;
          Push(TNativeEventKind::TrayGone, 0, {});
        }
        break;
      case PropertyNotify:
        if (ev.xproperty.window == root && (ev.xproperty.atom == atoms.netWorkarea ||
                                            ev.xproperty.atom == atoms.netCurrentDesktop))
          monitorsValid = false;
        if (ev.xproperty.window == root && ev.xproperty.atom == atoms.supportingWmCheck) {
          const bool before = wmRunning == 1;
          wmRunning = -1;
          if (!before && WindowManagerRunning()) OnWindowManagerAppeared();
        }
        if (ev.xproperty.atom == atoms.wmState && id)
          if (TWin* w = Find(id)) OnWmState(id, *w);
        if (ev.xproperty.atom == atoms.netWmState && id)
          if (TWin* w = Find(id)) OnNetWmState(id, *w);
        lastTime = ev.xproperty.time;
        break;
      case ClientMessage: {
        const XClientMessageEvent& m = ev.xclient;
        if (m.message_type == atoms.wmProtocols && m.format == 32) {
          const Atom protocol = static_cast<Atom>(m.data.l[0]);
          if (protocol == atoms.wmDeleteWindow && id) {
            Push(TNativeEventKind::CloseRequest, id, {});
          } else if (protocol == atoms.netWmPing) {
            XEvent reply = ev;
            reply.xclient.window = root;
            XSendEvent(dpy, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
          }
        } else if (m.message_type == atoms.manager && m.window == root &&
                   static_cast<Atom>(m.data.l[1]) == atoms.trayS) {
          for (auto& [wid, w] : windows)  // a tray (again): dock what waits
            if (w.tray && !w.docked) RequestDock(w);
          Push(TNativeEventKind::TrayAppeared, 0, {});
        }
        break;
      }
      case MappingNotify:
        // Another keyboard layout (setxkbmap): keys are looked up in the new one from now on.
        if (ev.xmapping.request == MappingKeyboard || ev.xmapping.request == MappingModifier)
          XRefreshKeyboardMapping(&ev.xmapping);
        break;
      default:
        break;
    }
  }

  // Takes what Xlib has read, and reads what the socket holds, without blocking.
  // Moves the selection reads on: ends a read that is over or timed out (its requests are
  // answered) and starts the next one.
  void AdvanceSelectionReads() {
    using TState = x11::TSelections::TReadState;
    x11::TSelections& s = *selections;
    while (!selectionWaits.empty()) {
      const TSelectionWait& front = selectionWaits.front();
      switch (s.ReadState()) {
        case TState::Waiting:
          if (SteadyMs() < SelectionReadDeadline()) return;
          s.TimedOut();
          EndSelectionRead(std::nullopt);
          break;
        case TState::Done: EndSelectionRead(s.TakeText()); break;
        case TState::Failed:
          s.Abandon();
          EndSelectionRead(std::nullopt);
          break;
        case TState::Idle:
          if (const std::string* ours = s.Offered(front.selection))
            EndSelectionRead(*ours);
          else if (XGetSelectionOwner(dpy, front.selection) == None)
            EndSelectionRead(std::nullopt);
          else
            s.BeginRead(front.selection, lastTime);
          break;
      }
    }
  }

  // The requests waiting for a selection want what it holds now: a read from the owner before
  // is given up and asked again of the new one.
  void OnSelectionOwnerChange(Atom selection) {
    selections->OwnerChanged(selection);
    if (!selectionWaits.empty() && selectionWaits.front().selection == selection &&
        selections->ReadState() == x11::TSelections::TReadState::Waiting)
      selections->Abandon();
  }

  // When the read in progress times out (0: none waits).
  uint64_t SelectionReadDeadline() const {
    if (selectionWaits.empty() || selections->ReadState() != x11::TSelections::TReadState::Waiting) return 0;
    return selections->LastProgressMs() + static_cast<uint64_t>(std::max(0, selectionWaits.front().timeoutMs));
  }

  void EndSelectionRead(const std::optional<std::string>& text) {
    const Atom selection = selectionWaits.front().selection;
    std::deque<TSelectionWait> left;
    for (const TSelectionWait& w : selectionWaits) {
      if (w.selection != selection) {
        left.push_back(w);
      } else if (w.blocking) {
        if (w.request == blockingRequest) blockingText = text;
      } else {
        TNativeEvent e;
        e.kind = TNativeEventKind::SelectionText;
        e.request = w.request;
        e.text = text.value_or(std::string());
        pending.push_back(std::move(e));
      }
    }
    selectionWaits = std::move(left);
  }

  // Poll timeout that keeps a waiting selection read's time out (timeoutMs < 0: none else).
  int64_t WithSelectionDeadline(int64_t timeoutMs) const {
    const uint64_t deadline = SelectionReadDeadline();
    if (!deadline) return timeoutMs;
    const uint64_t now = SteadyMs();
    const int64_t left = deadline > now ? static_cast<int64_t>(deadline - now) : 0;
    return timeoutMs < 0 ? left : std::min(timeoutMs, left);
  }

  void Drain() {
    while (pending.empty() && XEventsQueued(dpy, QueuedAfterFlush)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      // A window's input context is made before its first key reaches the input method.
      if (ev.type == KeyPress && byXid.count(ev.xkey.window)) TextInput().Attach(ev.xkey.window);
      if (textInput && TextInput().Filter(ev)) continue;  // the input method took it
      Handle(ev);
    }
  }

  bool TakeWake() {
    uint64_t count = 0;
    return read(wakeFd, &count, sizeof count) == sizeof count;
  }

  // Polls the connection and the wake descriptor; false on timeout.
  enum class TPoll { Ready, Woken, Timeout };
  TPoll PollFor(int64_t timeoutMs) {
    XFlush(dpy);
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, 1 << 30));
    const int r = poll(fds, 2, timeout);
    if (r <= 0) return TPoll::Timeout;
    if (fds[1].revents & POLLIN) return TPoll::Woken;
    return TPoll::Ready;
  }
};

// --- Life

std::unique_ptr<TX11Backend> TX11Backend::Open(const std::string& displayName, int scale) {
  auto impl = std::make_unique<TImpl>();
  impl->dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!impl->dpy || !impl->Init()) return nullptr;
  impl->scale = scale >= 1 ? std::min(scale, 8) : ScaleFor(impl->dpy);
  return std::unique_ptr<TX11Backend>(new TX11Backend(std::move(impl)));
}

TX11Backend::TX11Backend(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TX11Backend::~TX11Backend() = default;

void TX11Backend::Attach(IBackendHost* host) { FImpl->host = host; }

// --- Windows

TNativeId TX11Backend::CreateNativeWindow(const TNativeWindowParams& params) {
  TImpl& d = *FImpl;
  TImpl::TWin w;
  // Menus, hints and glow windows (popups that never take the focus) bypass the window
  // manager; other popups are borderless forms the window manager keeps in its lists.
  w.popup = params.popup && params.noActivate;
  w.bounds = ScaledRect(params.bounds, d.scale);
  const int width = std::max(1, w.bounds.Width()), height = std::max(1, w.bounds.Height());
  XSetWindowAttributes a{};
  a.colormap = d.colormap;
  a.border_pixel = 0;
  a.background_pixmap = None;  // nothing drawn by the server: our content arrives on Expose
  a.bit_gravity = NorthWestGravity;
  a.override_redirect = w.popup ? True : False;
  a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                 KeyReleaseMask | FocusChangeMask | PropertyChangeMask;
  a.cursor = d.CursorFor(d.cursorId);
  w.xid = XCreateWindow(d.dpy, d.root, w.bounds.Left, w.bounds.Top,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 0, d.depth,
                        InputOutput, d.visual,
                        CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity |
                            CWOverrideRedirect | CWEventMask | CWCursor,
                        &a);

  Atom protocols[] = {d.atoms.wmDeleteWindow, d.atoms.netWmPing};
  XSetWMProtocols(d.dpy, w.xid, protocols, 2);
  // The core draws every frame itself: no decoration from a window manager.
  TMotifHints motif{2, 0, 0, 0, 0};
  XChangeProperty(d.dpy, w.xid, d.atoms.motifHints, d.atoms.motifHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = params.noActivate ? False : True;
  hints.initial_state = NormalState;
  XSetWMHints(d.dpy, w.xid, &hints);
  d.ApplyIdentity(w);
  d.SetKind(w, params.kind);
  std::vector<Atom> state;
  if (params.topmost) state.push_back(d.atoms.stateAbove);
  if (params.noActivate) state.push_back(d.atoms.stateSkipTaskbar);
  if (!state.empty())
    XChangeProperty(d.dpy, w.xid, d.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state.data()), static_cast<int>(state.size()));
  d.SetSizeHints(w);

  const TNativeId id = d.nextId++;
  d.byXid[w.xid] = id;
  d.windows[id] = std::move(w);
  SetTitle(id, params.title);
  return id;
}

void TX11Backend::DestroyNativeWindow(TNativeId id) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  if (d.grab == id) GrabPointer(0);
  d.FreeImage(*w);
  if (d.textInput) d.textInput->Detach(w->xid);
  XDestroyWindow(d.dpy, w->xid);
  if (w->colormap) XFreeColormap(d.dpy, w->colormap);
  XFlush(d.dpy);
  d.byXid.erase(w->xid);
  d.windows.erase(id);
}

void TX11Backend::SetBounds(TNativeId id, const TRect& screenBounds) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  // Already there as the core sees it (the window system put it at a device position between
  // two of the core's pixels): not moved again by a pixel.
  if (d.scale > 1 && d.LogicalRect(w->bounds) == screenBounds) return;
  TRect b = ScaledRect(screenBounds, d.scale);
  b.Right = b.Left + std::max(1, b.Width());
  b.Bottom = b.Top + std::max(1, b.Height());
  if (b == w->bounds) return;
  if (w->tray && w->docked) return;  // the tray places its icons
  const bool moves = b.Left != w->bounds.Left || b.Top != w->bounds.Top;
  const bool sizes = b.Width() != w->bounds.Width() || b.Height() != w->bounds.Height();
  w->bounds = b;
  if (moves || sizes) w->pendingBounds.push_back(b);
  w->lastRequestMs = SteadyMs();
  if (w->pendingBounds.size() > 64) w->pendingBounds.pop_front();
  d.SetSizeHints(*w);
  XMoveResizeWindow(d.dpy, w->xid, b.Left, b.Top, static_cast<unsigned>(b.Width()),
                    static_cast<unsigned>(b.Height()));
  XFlush(d.dpy);
}

void TX11Backend::SetVisible(TNativeId id, bool visible) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->wantVisible == visible) return;
  w->wantVisible = visible;
  if (w->tray) {  // the tray maps it (XEMBED_MAPPED)
    unsigned long info[2] = {0, visible ? static_cast<unsigned long>(kXEmbedMapped) : 0ul};
    XChangeProperty(d.dpy, w->xid, d.atoms.xembedInfo, d.atoms.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    if (w->docked) {
      if (visible)
        XMapWindow(d.dpy, w->xid);
      else
        XUnmapWindow(d.dpy, w->xid);
    }
  } else if (visible) {
    d.ApplyShownState(*w);
  } else if (w->popup) {
    XUnmapWindow(d.dpy, w->xid);
  } else {
    XWithdrawWindow(d.dpy, w->xid, d.screen);
    w->mapRequested = w->awaitIconic = w->awaitNormal = false;
  }
  XFlush(d.dpy);
}

void TX11Backend::SetMinimized(TNativeId id, bool minimized) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->wantMinimized == minimized) return;
  w->wantMinimized = minimized;
  if (!w->wantVisible || w->tray) return;  // applied when it is shown
  d.ApplyShownState(*w);
  XFlush(d.dpy);
}

void TX11Backend::SetMaximized(TNativeId id, bool maximized) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->popup || w->tray || w->wantMaximized == maximized) return;
  w->wantMaximized = maximized;
  // The window manager did it (and has no request of ours to answer): nothing to ask.
  if (!w->awaitMaximized && w->wmMaximized == maximized) return;
  if (w->mapRequested && d.WindowManagerRunning()) {
    // A managed window asks the window manager (EWMH: action, both atoms, a normal source).
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->xid;
    ev.xclient.message_type = d.atoms.netWmState;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = maximized ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.xclient.data.l[1] = static_cast<long>(d.atoms.stateMaxVert);
    ev.xclient.data.l[2] = static_cast<long>(d.atoms.stateMaxHorz);
    ev.xclient.data.l[3] = 1;
    XSendEvent(d.dpy, d.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    w->awaitMaximized = true;
  } else {
    // Not mapped (or nobody manages it): the property itself, read when it is mapped.
    std::vector<Atom> state = d.ReadAtoms(w->xid, d.atoms.netWmState);
    std::erase_if(state, [&](Atom a) { return a == d.atoms.stateMaxVert || a == d.atoms.stateMaxHorz; });
    if (maximized) state.insert(state.end(), {d.atoms.stateMaxVert, d.atoms.stateMaxHorz});
    XChangeProperty(d.dpy, w->xid, d.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state.data()), static_cast<int>(state.size()));
  }
  XFlush(d.dpy);
}

void TX11Backend::SetSizeLimits(TNativeId id, TPoint minSize, TPoint maxSize) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->popup || w->tray) return;
  const int s = d.scale;
  const TPoint mn{std::max(0, minSize.X) * s, std::max(0, minSize.Y) * s};
  const TPoint mx{std::max(0, maxSize.X) * s, std::max(0, maxSize.Y) * s};
  if (mn == w->minSize && mx == w->maxSize) return;
  w->minSize = mn;
  w->maxSize = mx;
  d.SetSizeHints(*w);
  XFlush(d.dpy);
}

void TX11Backend::SetTransientFor(TNativeId id, TNativeId owner) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  // Unchanged: no property traffic (a window manager re-reads and may restack on each change).
  if (!w || w->popup || w->tray || w->transientFor == owner) return;
  w->transientFor = owner;
  const TImpl::TWin* o = owner ? d.Find(owner) : nullptr;
  if (o)
    XSetTransientForHint(d.dpy, w->xid, o->xid);
  else
    XDeleteProperty(d.dpy, w->xid, XA_WM_TRANSIENT_FOR);
  if (w->kind == TNativeWindowKind::Normal) d.SetKind(*w, w->kind);  // a dialog now, or no more
  XFlush(d.dpy);
}

void TX11Backend::SetWindowKind(TNativeId id, TNativeWindowKind kind) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->tray || w->kind == kind) return;
  d.SetKind(*w, kind);
  XFlush(d.dpy);
}

void TX11Backend::RequestActivation(TNativeId id) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  // A window on its way to the screen gets the focus from the window manager as it maps it;
  // without a window manager the focus stays where the user's pointer gives it.
  if (!w || w->popup || w->tray || !w->mapped || !d.WindowManagerRunning()) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w->xid;
  ev.xclient.message_type = d.atoms.netActiveWindow;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 1;  // from an application
  ev.xclient.data.l[1] = static_cast<long>(d.lastTime);
  ev.xclient.data.l[2] = 0;
  XSendEvent(d.dpy, d.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(d.dpy);
}

void TX11Backend::SetTitle(TNativeId id, const std::string& title) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  XChangeProperty(d.dpy, w->xid, d.atoms.netWmName, d.atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  const std::string latin1 = x11::Latin1FromUtf8(title);
  XChangeProperty(d.dpy, w->xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void TX11Backend::Restack(const std::vector<TNativeId>& frontToBack) {
  FImpl->stackOrder = frontToBack;
  FImpl->ApplyStacking();
}

void TX11Backend::SetShape(TNativeId id, const TRegion* shape) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  // A tray icon without alpha is shaped by its picture's alpha.
  if (!shape && w->tray && w->layered && d.DepthOf(*w) != 32) return;
  std::vector<TRect> rects = shape ? shape->Rects() : std::vector<TRect>{};
  for (TRect& r : rects) r = ScaledRect(r, d.scale);
  if (w->shaped == (shape != nullptr) && w->shape == rects) return;
  w->shaped = shape != nullptr;
  w->shape = rects;
  d.ApplyShape(*w, ShapeBounding);
  d.ApplyShape(*w, ShapeInput);
  XFlush(d.dpy);
}

void TX11Backend::SetAcceptsFiles(TNativeId id, bool accept) {
  if (auto* w = FImpl->Find(id)) FImpl->xdnd->SetAware(w->xid, accept);
}

void TX11Backend::SetClickThrough(TNativeId id, bool clickThrough) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->clickThrough == clickThrough) return;
  w->clickThrough = clickThrough;
  d.ApplyShape(*w, ShapeInput);
  XFlush(d.dpy);
}

void TX11Backend::SetOpacity(TNativeId id, uint8_t opacity) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->opacity == opacity) return;
  w->opacity = opacity;
  if (opacity == 255)
    XDeleteProperty(d.dpy, w->xid, d.atoms.netWmOpacity);
  else
    d.SetCardinal(w->xid, d.atoms.netWmOpacity, opacity * 0x01010101ul);
  XFlush(d.dpy);
}

void TX11Backend::SetColorKey(TNativeId id, std::optional<TColor> key) {
  if (TImpl::TWin* w = FImpl->Find(id)) w->key = key;  // applied from the next present on
}

void TX11Backend::SetLayeredPicture(TNativeId id, const TBitmap* picture) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  if (!picture) {
    w->layered = false;
    w->picture.reset();
    return;  // the core presents the back buffer again
  }
  auto same = [&] {
    if (!w->picture || w->picture->Width() != picture->Width() || w->picture->Height() != picture->Height())
      return false;
    for (int y = 0; y < picture->Height(); ++y)
      if (!std::equal(picture->ScanLine(y), picture->ScanLine(y) + picture->Width(), w->picture->ScanLine(y)))
        return false;
    return true;
  };
  if (w->layered && same()) return;
  d.UploadPicture(*w, *picture);
}

void TX11Backend::Present(TNativeId id, const TBitmap& backBuffer, const TRegion& damage) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->layered || backBuffer.Width() <= 0 || backBuffer.Height() <= 0) return;
  const int s = d.scale;
  const bool fresh = d.EnsureImage(*w, backBuffer.Width() * s, backBuffer.Height() * s);
  if (!w->image) return;
  d.WaitForPuts();
  const int W = backBuffer.Width(), H = backBuffer.Height();
  std::vector<TRect> rects = fresh ? std::vector<TRect>{TRect{0, 0, W, H}} : damage.Rects();
  const bool keyed = w->key.has_value();
  const uint32_t key = keyed ? (ColorToPixel(*w->key) & 0xFFFFFFu) : 0;
  std::vector<uint32_t> row;
  for (TRect& r : rects) {
    r = ClipTo(r, W, H);
    if (r.IsEmpty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y) {
      if (s == 1) {
        ConvertOpaque(backBuffer.ScanLine(y) + r.Left, d.ImageRow(*w, y) + r.Left, r.Width(), keyed, key);
        continue;
      }
      // Each pixel becomes an s x s square.
      row.resize(static_cast<size_t>(r.Width()));
      ConvertOpaque(backBuffer.ScanLine(y) + r.Left, row.data(), r.Width(), keyed, key);
      uint32_t* first = d.ImageRow(*w, y * s) + r.Left * s;
      for (int x = 0; x < r.Width(); ++x) std::fill_n(first + x * s, s, row[static_cast<size_t>(x)]);
      for (int k = 1; k < s; ++k) std::copy_n(first, r.Width() * s, d.ImageRow(*w, y * s + k) + r.Left * s);
    }
    r = ScaledRect(r, s);
  }
  d.PutRects(*w, rects);
}

// --- Pointer

void TX11Backend::GrabPointer(TNativeId id) {
  TImpl& d = *FImpl;
  if (id == 0) {
    if (d.grab) XUngrabPointer(d.dpy, CurrentTime);
    d.grab = 0;
    XFlush(d.dpy);
    return;
  }
  TImpl::TWin* w = d.Find(id);
  if (!w) return;
  // Motion keeps coming while the core's move and size loops run, window manager or not.
  const int r = XGrabPointer(d.dpy, w->xid, False,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                 EnterWindowMask | LeaveWindowMask,
                             GrabModeAsync, GrabModeAsync, None, d.CursorFor(d.cursorId), CurrentTime);
  d.grab = r == GrabSuccess ? id : 0;
}

void TX11Backend::SetCursor(int cursorId) {
  TImpl& d = *FImpl;
  if (d.cursorId == cursorId) return;
  d.cursorId = cursorId;
  const Cursor c = d.CursorFor(cursorId);
  for (auto& [id, w] : d.windows) XDefineCursor(d.dpy, w.xid, c);
  if (d.grab)
    XChangeActivePointerGrab(d.dpy, ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                        EnterWindowMask | LeaveWindowMask,
                             c, CurrentTime);
  XFlush(d.dpy);
}

void TX11Backend::DefinePictureCursor(int id, const TBitmap& picture, TPoint hotSpot) {
  TImpl& d = *FImpl;
  if (id < 0x10000) return;  // the standard ids stay what they are
  const Cursor c = d.scale > 1 ? d.PictureCursor(ScaledUp(picture, d.scale), {hotSpot.X * d.scale, hotSpot.Y * d.scale})
                               : d.PictureCursor(picture, hotSpot);
  if (!c) return;
  auto it = d.cursors.find(id);
  const Cursor old = it != d.cursors.end() ? it->second : 0;
  d.cursors[id] = c;
  if (d.cursorId == id) {  // shown now: show the new picture
    d.cursorId = -1;
    SetCursor(id);
  }
  if (old) XFreeCursor(d.dpy, old);
  XFlush(d.dpy);
}

void TX11Backend::ForgetPictureCursor(int id) {
  TImpl& d = *FImpl;
  auto it = d.cursors.find(id);
  if (id < 0x10000 || it == d.cursors.end()) return;
  const Cursor old = it->second;
  d.cursors.erase(it);
  if (d.cursorId == id) {  // in use: the arrow instead
    d.cursorId = -1;
    SetCursor(IDC_ARROW);
  }
  XFreeCursor(d.dpy, old);
  XFlush(d.dpy);
}

void TX11Backend::SetProgramIdentity(const TProgramIdentity& identity) {
  TImpl& d = *FImpl;
  const std::string name = d.identity.name;
  d.identity = identity;
  if (d.identity.name.empty()) d.identity.name = name;
  if (d.identity.className.empty()) d.identity.className = d.identity.name;
  // Every size the program has (task bars pick the nearest to what they show).
  d.iconData.clear();
  for (const TBitmap& icon : identity.icons) {
    if (icon.Width() <= 0 || icon.Height() <= 0 || icon.Width() > 1024 || icon.Height() > 1024) continue;
    d.iconData.push_back(static_cast<unsigned long>(icon.Width()));
    d.iconData.push_back(static_cast<unsigned long>(icon.Height()));
    for (int y = 0; y < icon.Height(); ++y)
      for (int x = 0; x < icon.Width(); ++x) d.iconData.push_back(icon.ScanLine(y)[x]);
  }
  for (auto& [id, w] : d.windows) d.ApplyIdentity(w);
  XFlush(d.dpy);
}

void TX11Backend::Beep() {
  XBell(FImpl->dpy, 0);
  XFlush(FImpl->dpy);
}

bool TX11Backend::StartOpener(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Its own process group, the default signal mask, no output of ours; reaped by a thread of
  // its own so no zombie is left behind.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void TX11Backend::WarpPointer(TPoint screen) {
  XWarpPointer(FImpl->dpy, None, FImpl->root, 0, 0, 0, 0, screen.X * FImpl->scale, screen.Y * FImpl->scale);
  XFlush(FImpl->dpy);
}

// --- Screen

std::vector<TMonitorDesc> TX11Backend::Monitors() const {
  std::vector<TMonitorDesc> list = DeviceMonitors();
  if (const int s = FImpl->scale; s > 1)
    for (TMonitorDesc& m : list)
      for (TRect* r : {&m.bounds, &m.workArea})
        *r = {FloorDiv(r->Left, s), FloorDiv(r->Top, s), FloorDiv(r->Right, s), FloorDiv(r->Bottom, s)};
  return list;
}

int TX11Backend::Scale() const { return FImpl->scale; }

std::vector<TMonitorDesc> TX11Backend::DeviceMonitors() const {
  TImpl& d = *FImpl;
  if (d.monitorsValid) return d.monitors;
  std::vector<TMonitorDesc> list;
  if (d.randr) {
    int n = 0;
    if (XRRMonitorInfo* m = XRRGetMonitors(d.dpy, d.root, True, &n)) {
      for (int i = 0; i < n; ++i) {
        TMonitorDesc desc;
        desc.bounds = {m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height};
        desc.primary = m[i].primary != 0;
        if (!desc.bounds.IsEmpty()) list.push_back(desc);
      }
      XRRFreeMonitors(m);
    }
  }
  if (list.empty())
    list.push_back({{0, 0, DisplayWidth(d.dpy, d.screen), DisplayHeight(d.dpy, d.screen)}, {}, true});
  if (std::none_of(list.begin(), list.end(), [](const TMonitorDesc& m) { return m.primary; }))
    list.front().primary = true;
  std::stable_partition(list.begin(), list.end(), [](const TMonitorDesc& m) { return m.primary; });

  // _NET_WORKAREA holds one rectangle per desktop over the whole screen; each monitor's work
  // area is its part of the current desktop's.
  std::optional<TRect> work;
  auto readCardinals = [&](Atom prop, long count, std::vector<long>& out) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    out.clear();
    if (XGetWindowProperty(d.dpy, d.root, prop, 0, count, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success && data && format == 32 && type == XA_CARDINAL) {
      const long* values = reinterpret_cast<const long*>(data);
      out.assign(values, values + items);
    }
    if (data) XFree(data);
  };
  std::vector<long> desktop, area;
  readCardinals(d.atoms.netCurrentDesktop, 1, desktop);
  readCardinals(d.atoms.netWorkarea, 4 * 64, area);
  const size_t index = desktop.empty() ? 0 : static_cast<size_t>(std::max(0L, desktop[0]));
  if (area.size() >= 4 * (index + 1)) {
    const long* a = &area[4 * index];
    work = TRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]),
                 static_cast<int>(a[1] + a[3])};
  } else if (area.size() >= 4) {
    work = TRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                 static_cast<int>(area[0] + area[2]), static_cast<int>(area[1] + area[3])};
  }
  for (TMonitorDesc& m : list) {
    m.workArea = m.bounds;
    if (work) {
      const TRect r{std::max(m.bounds.Left, work->Left), std::max(m.bounds.Top, work->Top),
                    std::min(m.bounds.Right, work->Right), std::min(m.bounds.Bottom, work->Bottom)};
      if (!r.IsEmpty()) m.workArea = r;
    }
  }
  d.monitors = list;
  d.monitorsValid = true;
  return list;
}

void TX11Backend::BringBackOffScreenWindows() {
  TImpl& d = *FImpl;
  const std::vector<TMonitorDesc> monitors = DeviceMonitors();
  if (monitors.empty()) return;
  auto area = [](const TRect& r) { return int64_t{std::max(0, r.Width())} * std::max(0, r.Height()); };
  for (auto& [id, w] : d.windows) {
    if (w.popup || w.tray || w.kind != TNativeWindowKind::Normal || !w.wantVisible || w.wantMinimized) continue;
    const TRect b = w.bounds;
    int64_t shown = 0;
    for (const TMonitorDesc& m : monitors) {
      const TRect cut{std::max(b.Left, m.bounds.Left), std::max(b.Top, m.bounds.Top),
                      std::min(b.Right, m.bounds.Right), std::min(b.Bottom, m.bounds.Bottom)};
      shown = std::max(shown, area(cut));
    }
    if (shown * 2 >= area(b)) continue;
    // Into the primary monitor's work area, as little moved as can be; its top-left corner
    // stays inside when it is the larger.
    const TRect& wa = monitors.front().workArea;
    const int left = std::max(wa.Left, std::min(b.Left, wa.Right - b.Width()));
    const int top = std::max(wa.Top, std::min(b.Top, wa.Bottom - b.Height()));
    TNativeEvent e;
    e.kind = TNativeEventKind::Moved;  // the core moves it, and the window follows
    e.window = id;
    e.bounds = {left, top, left + b.Width(), top + b.Height()};
    d.pending.push_back(e);
  }
}

bool TX11Backend::CompositionAvailable() const {
  if (FImpl->fixes) return FImpl->compositing;  // kept up to date by XFixes
  return XGetSelectionOwner(FImpl->dpy, FImpl->atoms.netCmS) != None;
}

bool TX11Backend::LayeredWindowsAvailable() const { return FImpl->argb && CompositionAvailable(); }

// --- Events and time

uint64_t TX11Backend::NowMs() const { return SteadyMs() - FImpl->start; }

TWaitResult TX11Backend::Wait(TNativeEvent& event, int64_t timeoutMs, TWaitKind) {
  TImpl& d = *FImpl;
  const uint64_t deadline = timeoutMs < 0 ? 0 : SteadyMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(d.reportedLock);
      if (!d.reported.empty()) {
        event = d.reported.front();
        d.reported.pop_front();
        return TWaitResult::Event;
      }
    }
    if (d.TakeWake()) return TWaitResult::Woken;
    d.Drain();
    d.AdvanceSelectionReads();
    if (d.screenChanged) {
      d.screenChanged = false;
      BringBackOffScreenWindows();
    }
    if (!d.pending.empty()) {
      event = d.ToLogical(d.pending.front());
      d.pending.pop_front();
      return TWaitResult::Event;
    }
    int64_t left = -1;
    if (timeoutMs >= 0) {
      const uint64_t now = SteadyMs();
      if (now >= deadline) return TWaitResult::Timeout;
      left = static_cast<int64_t>(deadline - now);
    }
    const TImpl::TPoll r = d.PollFor(d.WithSelectionDeadline(left));
    if (r == TImpl::TPoll::Woken) {
      d.TakeWake();
      return TWaitResult::Woken;
    }
    if (r == TImpl::TPoll::Timeout && timeoutMs >= 0 && SteadyMs() >= deadline) return TWaitResult::Timeout;
  }
}

void TX11Backend::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(FImpl->wakeFd, &one, sizeof one);
}

// --- Desktop notifications

uint32_t TX11Backend::ShowNotification(const TNotificationRequest& request) {
  TImpl& d = *FImpl;
  if (d.notifier && d.notifier->Lost()) d.notifier.reset();  // the bus ended: connect again
  if (!d.notifier) {
    const uint64_t now = SteadyMs();
    if (now < d.notifierRetryAt) return 0;
    // Runs on the notifier's thread, which ends before the rest of d goes.
    d.notifier = TDesktopNotifier::Connect(d.notificationBus, [&d](uint32_t id, TDesktopNotifier::TEnd end) {
      TNativeEvent e;
      e.kind = end == TDesktopNotifier::TEnd::Clicked  ? TNativeEventKind::NotificationClicked
               : end == TDesktopNotifier::TEnd::Closed ? TNativeEventKind::NotificationClosed
                                                       : TNativeEventKind::NotificationUnanswered;
      e.notification = id;
      {
        std::lock_guard<std::mutex> guard(d.reportedLock);
        d.reported.push_back(e);
      }
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = write(d.wakeFd, &one, sizeof one);
    });
    if (!d.notifier) {
      d.notifierRetryAt = now + kNotificationBusRetryMs;
      return 0;
    }
  }
  return d.notifier->Show(request, d.identity.className.empty() ? d.identity.name : d.identity.className);
}

void TX11Backend::CloseNotification(uint32_t id) {
  if (FImpl->notifier) FImpl->notifier->Close(id);
}

void TX11Backend::SetNotificationBus(const std::string& address) {
  FImpl->notifier.reset();
  FImpl->notifierRetryAt = 0;
  FImpl->notificationBus = address;
}

// --- Tray

void TX11Backend::SetTrayIcon(TNativeId id, bool dock) {
  TImpl& d = *FImpl;
  TImpl::TWin* w = d.Find(id);
  if (!w || w->tray == dock) return;
  w->tray = dock;
  if (dock) {
    if (w->mapped || w->wantVisible) XUnmapWindow(d.dpy, w->xid);
    XSetWindowAttributes a{};
    a.override_redirect = False;  // the tray reparents and maps it
    XChangeWindowAttributes(d.dpy, w->xid, CWOverrideRedirect, &a);
    w->popup = false;
    // A plain window: the tray embeds it, nobody else types, stacks or decorates it.
    for (Atom prop : {d.atoms.netWmWindowType, d.atoms.netWmState, d.atoms.motifHints,
                      d.atoms.bypassCompositor, d.atoms.comptonShadow})
      XDeleteProperty(d.dpy, w->xid, prop);
    w->keepComposited = false;
    unsigned long info[2] = {0, w->wantVisible ? static_cast<unsigned long>(kXEmbedMapped) : 0ul};
    XChangeProperty(d.dpy, w->xid, d.atoms.xembedInfo, d.atoms.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    d.SetSizeHints(*w);
    w->dockAskedOf = 0;
    d.RequestDock(*w);
  } else {
    XDeleteProperty(d.dpy, w->xid, d.atoms.xembedInfo);
    if (w->docked) {
      XUnmapWindow(d.dpy, w->xid);
      XReparentWindow(d.dpy, w->xid, d.root, w->bounds.Left, w->bounds.Top);
      w->docked = false;
      w->dockAskedOf = 0;
    }
    if (w->wantVisible) XMapWindow(d.dpy, w->xid);
  }
  XFlush(d.dpy);
}

bool TX11Backend::TrayIconDocked(TNativeId id) const {
  const TImpl::TWin* w = FImpl->Find(id);
  return w && w->tray && w->docked && (w->mapped || !w->wantVisible);  // embedded and shown
}

int TX11Backend::Depth(TNativeId id) const {
  const TImpl::TWin* w = FImpl->Find(id);
  return w ? FImpl->DepthOf(*w) : 0;
}

bool TX11Backend::TaskbarAvailable() const { return WindowManagerRunning(); }

bool TX11Backend::TrayAvailable() const {
  return XGetSelectionOwner(FImpl->dpy, FImpl->atoms.trayS) != None;
}

// --- Clipboard

bool TX11Backend::SetClipboardText(const std::string& text) {
  return FImpl->selections->Offer(FImpl->selections->Clipboard(), text, FImpl->lastTime);
}

bool TX11Backend::SetPrimaryText(const std::string& text) {
  return FImpl->selections->Offer(XA_PRIMARY, text, FImpl->lastTime);
}

std::optional<std::string> TX11Backend::ClipboardText(int timeoutMs) {
  return SelectionText(FImpl->selections->Clipboard(), timeoutMs);
}

std::optional<std::string> TX11Backend::PrimaryText(int timeoutMs) { return SelectionText(XA_PRIMARY, timeoutMs); }

bool TX11Backend::RequestSelectionText(bool primary, uint32_t request) {
  TImpl& d = *FImpl;
  d.selectionWaits.push_back({request, primary ? XA_PRIMARY : d.selections->Clipboard(), kSelectionTimeoutMs, false});
  d.AdvanceSelectionReads();  // our own text, or no owner: answered at once (as an event)
  return true;
}

std::optional<std::string> TX11Backend::SelectionText(unsigned long selection, int timeoutMs) {
  TImpl& d = *FImpl;
  x11::TSelections& s = *d.selections;
  if (const std::string* ours = s.Offered(selection)) return *ours;
  if (XGetSelectionOwner(d.dpy, selection) == None) return std::nullopt;
  bool woken = false;
  struct TRewake {  // a wake that came while we waited is the core's, not ours
    TX11Backend* self;
    bool& woken;
    ~TRewake() {
      if (woken) self->Wake();
    }
  } rewake{this, woken};
  // Whatever the server said before answering who owns the selection (a change of owner
  // among it) is heard before the read starts.
  while (XEventsQueued(d.dpy, QueuedAlready)) {
    XEvent ev;
    XNextEvent(d.dpy, &ev);
    d.Handle(ev);
  }
  // The read queues behind those the core asked for; everything else that arrives meanwhile
  // is handled as usual and waits for the core.
  const uint32_t request = --d.blockingRequest;
  d.blockingText.reset();
  d.selectionWaits.push_back({request, static_cast<Atom>(selection), timeoutMs, true});
  for (;;) {
    d.AdvanceSelectionReads();
    if (d.blockingText) break;
    while (XEventsQueued(d.dpy, QueuedAfterFlush)) {
      XEvent ev;
      XNextEvent(d.dpy, &ev);
      d.Handle(ev);
    }
    d.AdvanceSelectionReads();
    if (d.blockingText) break;
    if (d.PollFor(d.WithSelectionDeadline(-1)) == TImpl::TPoll::Woken && d.TakeWake()) woken = true;
  }
  std::optional<std::string> text = std::move(*d.blockingText);
  d.blockingText.reset();
  return text;
}

// --- For tests and benchmarks

uint64_t TX11Backend::XWindowOf(TNativeId id) const {
  const TImpl::TWin* w = FImpl->Find(id);
  return w ? static_cast<uint64_t>(w->xid) : 0;
}

bool TX11Backend::IsMapped(TNativeId id) const {
  const TImpl::TWin* w = FImpl->Find(id);
  return w && w->mapped;
}

bool TX11Backend::WindowManagerRunning() const { return FImpl->WindowManagerRunning(); }

bool TX11Backend::UsesSharedMemory() const { return FImpl->shmAvailable; }

void TX11Backend::Sync() {
  XSync(FImpl->dpy, False);
  FImpl->shmInFlight = false;
}

void TX11Backend::SetTextInputSpot(TNativeId id, TPoint at) {
  TImpl& d = *FImpl;
  if (const uint64_t xid = XWindowOf(id)) {
    d.TextInput().Attach(static_cast<Window>(xid));
    d.TextInput().SetSpot(static_cast<Window>(xid), at.X * d.scale, at.Y * d.scale);
  }
}

}  // namespace velvora::platform
