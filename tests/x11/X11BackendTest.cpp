// The x11 backend under a real server (Xvfb, picom as compositor, no window manager): shapes,
// input through the shapes, presenting, per-pixel alpha, opacity, monitors and work areas, the
// move and size loops, keys, the tray and the clipboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backends/x11/X11Backend.h"
#include "platform/win/WinApi.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace velvora::platform::test {
namespace {

constexpr uint32_t kRed = 0xFFE03020u;  // 0xAARRGGBB

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    VELVORA_REQUIRE_X();
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    WNDCLASS cls;
    cls.lpszClassName = "X11Solid";
    cls.background = 0x002030E0;  // 0x00BBGGRR of kRed
    RegisterClass(cls);
  }
  void TearDown() override {
    if (xb) ResetWindowCore();
  }

  HWND Show(HWND h) {
    ShowWindow(h, SW_SHOW);
    const TNativeId id = GetNativeWindow(h);
    EXPECT_TRUE(PumpUntil([&] { return xb->IsMapped(id); })) << "never mapped";
    PumpFor(30);  // first paint and present
    xb->Sync();
    return h;
  }
  HWND Form(int x, int y, int w, int h, DWORD style = WS_POPUP, DWORD exStyle = 0) {
    return CreateWindowEx(exStyle, "X11Solid", "form", style, x, y, w, h, nullptr);
  }
  Window XWin(HWND h) const { return static_cast<Window>(xb->XWindowOf(GetNativeWindow(h))); }

  // Where the server has the window, in root coordinates.
  TRect ServerBounds(Display* d, Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
  }

  static void Click(Display* d, int x, int y, unsigned button = 1) {
    XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XSync(d, False);
  }

  // The root as it shows (after compositing), as straight 0xFFRRGGBB.
  static TBitmap GrabScreen(Display* d, const TRect& r) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), r.Left, r.Top, static_cast<unsigned>(r.Width()),
                            static_cast<unsigned>(r.Height()), AllPlanes, ZPixmap);
    TBitmap out(r.Width(), r.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        out.ScanLine(y)[x] = img ? static_cast<uint32_t>(XGetPixel(img, x, y)) | 0xFF000000u : 0;
    if (img) XDestroyImage(img);
    return out;
  }
  static void SaveShot(const TBitmap& b, const std::string& name) {
    if (const char* dir = std::getenv("VELVORA_X11_SHOTS")) SavePngToFile(b, std::string(dir) + "/" + name + ".png");
  }

  TX11Backend* xb = nullptr;
  TMessageLog log;
};

// A plain X window of the test's own, filled with one colour, that reports clicks.
Window ForeignWindow(Display* d, const TRect& r, unsigned long pixel) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = pixel;
  a.event_mask = ButtonPressMask;
  Window w = XCreateWindow(d, DefaultRootWindow(d), r.Left, r.Top, static_cast<unsigned>(r.Width()),
                           static_cast<unsigned>(r.Height()), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

TEST_F(X11Test, ContentReachesTheScreenAfterMapping) {
  TXConnection x;
  HWND h = Form(100, 80, 160, 120);
  // A damaged corner painted in another colour must show too, not only the first frame.
  Show(h);
  HDC dc = GetDC(h);
  dc->Brush().SetColor(0x0000FF00);
  dc->FillRect({10, 10, 50, 40});
  ReleaseDC(h, dc);
  FlushWindows();
  xb->Sync();
  // The compositor draws the screen on its own schedule: wait for a frame with both colours.
  TBitmap shot;
  PumpUntil([&] {
    shot = GrabScreen(*x, {100, 80, 260, 200});
    return shot.ScanLine(60)[100] == kRed && shot.ScanLine(20)[20] == 0xFF00FF00u;
  });
  SaveShot(shot, "content");
  EXPECT_EQ(shot.ScanLine(60)[100], kRed);
  EXPECT_EQ(shot.ScanLine(20)[20], 0xFF00FF00u);
}

// At scale 2 (a 192-dpi screen) the core keeps its own pixels: the screen reads as half its
// size, a window shows at twice its size with each pixel a 2 x 2 square, its shape doubles, and
// clicks come back at the core's pixel under the pointer, also for a window the window system
// put at an odd device position.
TEST_F(X11Test, AtScaleTwoWindowsShowDoubledAndInputComesBackInTheCoresPixels) {
  ResetWindowCore();
  auto backend = TX11Backend::Open(XServer().display, 2);
  ASSERT_TRUE(backend);
  xb = backend.get();
  InstallWindowBackend(std::move(backend));
  WNDCLASS cls;
  cls.lpszClassName = "X11Solid";
  cls.background = 0x002030E0;
  RegisterClass(cls);
  ASSERT_EQ(xb->Scale(), 2);
  EXPECT_EQ(WindowBackend().Monitors().front().bounds, (TRect{0, 0, kScreenWidth / 2, kScreenHeight / 2}));

  TXConnection x;
  HWND h = Form(100, 60, 200, 100);
  const TRegion shape = TRegion(TRect{0, 0, 200, 100}).Subtract(TRegion(TRect{0, 0, 40, 40}));
  SetWindowRgn(h, &shape, true);
  Show(h);
  HDC dc = GetDC(h);
  dc->Brush().SetColor(0x0000FF00);
  dc->FillRect({50, 50, 60, 55});
  ReleaseDC(h, dc);
  FlushWindows();
  xb->Sync();
  EXPECT_EQ(ServerBounds(*x, XWin(h)), (TRect{200, 120, 600, 320}));

  // Pixels: the green 10 x 5 block is 20 x 10 at (100, 100) of the window, edges sharp.
  TBitmap shot;
  PumpUntil([&] {
    shot = GrabScreen(*x, {200, 120, 600, 320});
    return shot.ScanLine(100)[100] == 0xFF00FF00u;
  });
  SaveShot(shot, "scale-2");
  struct TPixel {
    int x, y;
    uint32_t colour;
  };
  for (const TPixel& p : {TPixel{100, 100, 0xFF00FF00u}, TPixel{119, 109, 0xFF00FF00u},
                          TPixel{99, 100, kRed}, TPixel{120, 100, kRed}, TPixel{100, 110, kRed}})
    EXPECT_EQ(shot.ScanLine(p.y)[p.x], p.colour) << p.x << "," << p.y;

  // The shape: the cut corner is 80 x 80 device pixels.
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(*x, XWin(h), ShapeBounding, &count, &ordering);
  auto inShape = [&](int px, int py) {
    for (int i = 0; i < count; ++i)
      if (px >= rects[i].x && px < rects[i].x + rects[i].width && py >= rects[i].y &&
          py < rects[i].y + rects[i].height)
        return true;
    return false;
  };
  EXPECT_FALSE(inShape(79, 79));
  EXPECT_TRUE(inShape(80, 0));
  EXPECT_TRUE(inShape(0, 80));
  EXPECT_TRUE(inShape(399, 199));
  if (rects) XFree(rects);

  // Clicks: device pixels (2x, 2y) and (2x + 1, 2y + 1) are the core's (x, y).
  log.Watch(h, "form");
  struct TClick {
    TPoint device, client;
  };
  auto clickAt = [&](const TClick& c) {
    log.Clear();
    Click(*x, c.device.X, c.device.Y);
    PumpUntil([&] { return !log.Of(WM_LBUTTONDOWN).empty(); }, 2000);
    const auto downs = log.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u) << c.device.X << "," << c.device.Y;
    TRect r;
    GetWindowRect(h, r);
    EXPECT_EQ((TPoint{GET_X_LPARAM(downs[0].lParam), GET_Y_LPARAM(downs[0].lParam)}), c.client)
        << "at " << c.device.X << "," << c.device.Y << " window " << r.Left << "," << r.Top;
  };
  for (const TClick& c : {TClick{{200 + 2 * 100, 120 + 2 * 50}, {100, 50}},
                          TClick{{200 + 2 * 100 + 1, 120 + 2 * 50 + 1}, {100, 50}},
                          TClick{{200 + 2 * 199 + 1, 120 + 2 * 99 + 1}, {199, 99}}})
    clickAt(c);
  // Moved by someone else to an odd device position: pixels within the window stay exact.
  XMoveWindow(*x, XWin(h), 301, 151);
  XSync(*x, False);
  PumpFor(100);
  clickAt({{301 + 2 * 100, 151 + 2 * 50}, {100, 50}});
  clickAt({{301 + 2 * 100 + 1, 151 + 2 * 50 + 1}, {100, 50}});
}

TEST_F(X11Test, ShapeReadBackFromTheServer) {
  TXConnection x;
  HWND h = Form(50, 50, 200, 150);
  const TRegion shape = TRegion(TRect{0, 0, 200, 150}).Subtract(TRegion(TRect{0, 0, 40, 40}));
  SetWindowRgn(h, &shape, true);
  Show(h);
  for (int kind : {ShapeBounding, ShapeInput}) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(*x, XWin(h), kind, &count, &ordering);
    std::vector<TRect> got;
    for (int i = 0; i < count; ++i)
      got.push_back({rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
    if (rects) XFree(rects);
    EXPECT_EQ(TRegion(got), shape) << "shape kind " << kind;
  }
  // Removing the region gives the whole window back.
  SetWindowRgn(h, nullptr, true);
  PumpFor(20);
  xb->Sync();
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(*x, XWin(h), ShapeBounding, &count, &ordering);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rects[0].width, 200);
  EXPECT_EQ(rects[0].height, 150);
  XFree(rects);
}

TEST_F(X11Test, ClickInCutOutCornerReachesTheWindowBelow) {
  TXConnection x;
  const Window below = ForeignWindow(*x, {300, 300, 500, 450}, 0x0000FF);
  HWND h = Form(300, 300, 200, 150);
  const TRegion shape = TRegion(TRect{0, 0, 200, 150}).Subtract(TRegion(TRect{0, 0, 40, 40}));
  SetWindowRgn(h, &shape, true);
  log.Watch(h, "form");
  Show(h);
  TBitmap shot;
  PumpUntil([&] {  // blue in the cut-out corner, ours elsewhere
    shot = GrabScreen(*x, {280, 280, 520, 470});
    return shot.ScanLine(30)[30] == 0xFF0000FFu && shot.ScanLine(100)[100] == kRed;
  });
  SaveShot(shot, "cutout");
  struct {
    TPoint at;
    bool reachesBelow;
  } cases[] = {{{310, 310}, true}, {{400, 400}, false}, {{345, 310}, false}};
  for (const auto& c : cases) {
    log.Clear();
    Click(*x, c.at.X, c.at.Y);
    PumpFor(60);
    XEvent ev;
    bool gotBelow = false;
    while (XCheckTypedWindowEvent(*x, below, ButtonPress, &ev)) gotBelow = true;
    EXPECT_EQ(gotBelow, c.reachesBelow) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), c.reachesBelow ? 0u : 1u) << c.at.X << "," << c.at.Y;
  }
}

// Click-through glows over another program must not swallow its clicks, whatever their region.
TEST_F(X11Test, ClickThroughWindowPassesClicksToTheWindowBelow) {
  TXConnection x;
  const Window below = ForeignWindow(*x, {520, 320, 720, 470}, 0x0000FF);
  HWND h = CreateWindowEx(WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_NOACTIVATE, "X11Solid", "glow",
                          WS_POPUP, 520, 320, 200, 150, nullptr);
  log.Watch(h, "glow");
  Show(h);
  auto inputRects = [&] {
    xb->Sync();
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(*x, XWin(h), ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    return count;
  };
  auto clickReachesBelow = [&] {
    log.Clear();
    XEvent ev;
    while (XCheckTypedWindowEvent(*x, below, ButtonPress, &ev)) {}
    Click(*x, 620, 400);
    PumpFor(60);
    bool gotBelow = false;
    while (XCheckTypedWindowEvent(*x, below, ButtonPress, &ev)) gotBelow = true;
    EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), gotBelow ? 0u : 1u);
    return gotBelow;
  };
  EXPECT_EQ(inputRects(), 0);
  EXPECT_TRUE(clickReachesBelow());
  // A region given later shapes what shows, not what takes clicks.
  const TRegion shape = TRegion(TRect{0, 0, 200, 150}).Subtract(TRegion(TRect{0, 0, 40, 40}));
  SetWindowRgn(h, &shape, true);
  PumpFor(20);
  EXPECT_EQ(inputRects(), 0);
  EXPECT_TRUE(clickReachesBelow());
  // No longer click-through: the input shape follows the region again.
  SetWindowLongPtr(h, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_NOACTIVATE);
  PumpFor(20);
  EXPECT_GT(inputRects(), 0);
  EXPECT_FALSE(clickReachesBelow());
}

TEST_F(X11Test, ArgbWindowIsBlendedByTheCompositor) {
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no compositor to blend";
  TXConnection x;
  ASSERT_TRUE(WindowCapabilityAvailable(TWindowCapability::LayeredWindows));
  ForeignWindow(*x, {600, 100, 800, 300}, 0x0000FF);  // blue below
  HWND h = CreateWindowEx(WS_EX_LAYERED | WS_EX_NOACTIVATE, "X11Solid", "glow", WS_POPUP, 650, 150,
                          100, 100, nullptr);
  // Left half red at half alpha, right half fully transparent.
  TBitmap picture(100, 100, TPixelFormat::pf32bit);
  for (int y = 0; y < 100; ++y)
    for (int xx = 0; xx < 100; ++xx) picture.ScanLine(y)[xx] = xx < 50 ? 0x80FF0000u : 0x00000000u;
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, &picture, nullptr, blend, ULW_ALPHA));
  Show(h);
  TBitmap shot;
  auto blended = [&] {  // a composited frame showing both the blue window and ours
    shot = GrabScreen(*x, {600, 100, 800, 300});
    return shot.ScanLine(100)[130] == 0xFF0000FFu && shot.ScanLine(100)[75] != 0xFF0000FFu;
  };
  PumpUntil(blended, 3000);
  SaveShot(shot, "argb");
  const uint32_t mixed = shot.ScanLine(100)[75], clear = shot.ScanLine(100)[130];
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 3);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 3);
  EXPECT_EQ(clear, 0xFF0000FFu);  // blue untouched where the picture is transparent
}

TEST_F(X11Test, OpacityHintFollowsTheWindow) {
  TXConnection x;
  HWND h = Form(100, 100, 80, 80, WS_POPUP, WS_EX_LAYERED);
  Show(h);
  const Atom opacity = XInternAtom(*x, "_NET_WM_WINDOW_OPACITY", False);
  auto read = [&]() -> std::optional<unsigned long> {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<unsigned long> v;
    if (XGetWindowProperty(*x, XWin(h), opacity, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success && data && items == 1)
      v = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul;  // format 32 arrives as long
    if (data) XFree(data);
    return v;
  };
  SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA);
  xb->Sync();
  EXPECT_EQ(read(), std::optional<unsigned long>(0x80808080ul));
  SetLayeredWindowAttributes(h, 0, 255, LWA_ALPHA);
  xb->Sync();
  EXPECT_EQ(read(), std::nullopt);  // fully opaque: no hint at all
}

TEST_F(X11Test, WorkAreaComesFromTheRootProperty) {
  TXConnection x;
  const Atom workarea = XInternAtom(*x, "_NET_WORKAREA", False);
  // No property: the whole screen.
  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTOPRIMARY), info));
  EXPECT_EQ(info.rcMonitor, (TRect{0, 0, kScreenWidth, kScreenHeight}));
  EXPECT_EQ(info.rcWork, info.rcMonitor);

  long area[4] = {0, 0, kScreenWidth, kScreenHeight - 40};  // a panel at the bottom
  XChangeProperty(*x, x.Root(), workarea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] {
    GetMonitorInfo(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTOPRIMARY), info);
    return info.rcWork.Bottom == kScreenHeight - 40;
  }));

  // A popup menu opened near the bottom right is kept inside the work area, and the server
  // puts it exactly there (override-redirect: no window manager placement).
  const int w = 150, hgt = 120;
  int left = std::min(kScreenWidth - 20, info.rcWork.Right - w);
  int top = std::min(kScreenHeight - 30, info.rcWork.Bottom - hgt);
  HWND popup = Form(left, top, w, hgt, WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
  Show(popup);
  const TRect server = ServerBounds(*x, XWin(popup));
  EXPECT_EQ(server, (TRect{left, top, left + w, top + hgt}));
  EXPECT_LE(server.Bottom, info.rcWork.Bottom);
  XWindowAttributes a;
  XGetWindowAttributes(*x, XWin(popup), &a);
  EXPECT_TRUE(a.override_redirect);
  XDeleteProperty(*x, x.Root(), workarea);
  XSync(*x, False);
}

// The core's own loops, fed by a pointer grab; nothing else moves windows here.
TEST_F(X11Test, MoveAndSizeLoopsWithoutWindowManager) {
  TXConnection x;
  struct {
    const char* name;
    TPoint grab;  // offset in the window
    TRect expected;
  } cases[] = {
      {"move by caption", {100, 10}, {160, 170, 460, 370}},
      {"size by corner", {298, 198}, {100, 100, 460, 370}},
  };
  for (const auto& c : cases) {
    HWND h = Form(100, 100, 300, 200, WS_OVERLAPPEDWINDOW);
    Show(h);
    // The whole drag is queued at once: the press starts a nested loop that only returns
    // once the release has come through it.
    const TPoint start{100 + c.grab.X, 100 + c.grab.Y};
    XTestFakeMotionEvent(*x, 0, start.X, start.Y, CurrentTime);
    XTestFakeButtonEvent(*x, 1, True, CurrentTime);
    for (int step = 1; step <= 6; ++step)
      XTestFakeMotionEvent(*x, 0, start.X + 10 * step, start.Y + 70 * step / 6, CurrentTime);
    XTestFakeButtonEvent(*x, 1, False, CurrentTime);
    XSync(*x, False);
    PumpFor(150);
    xb->Sync();
    TRect r;
    GetWindowRect(h, r);
    EXPECT_EQ(r, c.expected) << c.name;
    EXPECT_EQ(ServerBounds(*x, XWin(h)), c.expected) << c.name;
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
    DestroyWindow(h);
  }
}

TEST_F(X11Test, KeysBecomeVirtualKeysAndCharacters) {
  TXConnection x;
  HWND h = Form(100, 100, 100, 100);
  log.Watch(h, "form");
  Show(h);
  XSetInputFocus(*x, XWin(h), RevertToPointerRoot, CurrentTime);
  XSync(*x, False);
  struct {
    KeySym keysym;
    bool shift;
    UINT vk;
    uint32_t character;
  } cases[] = {
      {XK_a, false, 'A', 'a'}, {XK_a, true, 'A', 'A'}, {XK_5, false, '5', '5'},
      {XK_Return, false, VK_RETURN, '\r'}, {XK_Left, false, VK_LEFT, 0}, {XK_F5, false, 0x74, 0},
      {XK_Escape, false, VK_ESCAPE, 0x1B},
  };
  const KeyCode shift = XKeysymToKeycode(*x, XK_Shift_L);
  for (const auto& c : cases) {
    log.Clear();
    const KeyCode code = XKeysymToKeycode(*x, c.keysym);
    if (c.shift) XTestFakeKeyEvent(*x, shift, True, CurrentTime);
    XTestFakeKeyEvent(*x, code, True, CurrentTime);
    XTestFakeKeyEvent(*x, code, False, CurrentTime);
    if (c.shift) XTestFakeKeyEvent(*x, shift, False, CurrentTime);
    XSync(*x, False);
    PumpFor(40);
    std::vector<UINT> downs;
    for (const auto& e : log.Of(WM_KEYDOWN)) downs.push_back(static_cast<UINT>(e.wParam));
    EXPECT_NE(std::find(downs.begin(), downs.end(), c.vk), downs.end()) << "keysym " << c.keysym;
    const auto chars = log.Of(WM_CHAR);
    if (c.character) {
      ASSERT_EQ(chars.size(), 1u) << "keysym " << c.keysym;
      EXPECT_EQ(chars[0].wParam, c.character) << "keysym " << c.keysym;
    } else {
      EXPECT_TRUE(chars.empty()) << "keysym " << c.keysym;
    }
  }
}

// The test plays the tray: it appears only after the icon asked, announces itself with
// MANAGER, and answers the dock request by reparenting the icon.
TEST_F(X11Test, TrayIconDocksWhenATrayAppearsLater) {
  TXConnection x;
  HWND icon = Form(0, 0, 24, 24, WS_POPUP, WS_EX_NOACTIVATE);
  const TNativeId id = GetNativeWindow(icon);
  xb->SetTrayIcon(id, true);
  ShowWindow(icon, SW_SHOWNOACTIVATE);
  PumpFor(50);
  EXPECT_FALSE(xb->TrayIconDocked(id));

  const Window tray = ForeignWindow(*x, {900, 0, 1100, 30}, 0x404040);
  const Atom selection = XInternAtom(*x, "_NET_SYSTEM_TRAY_S0", False);
  const Atom opcode = XInternAtom(*x, "_NET_SYSTEM_TRAY_OPCODE", False);
  XSetSelectionOwner(*x, selection, tray, CurrentTime);
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = x.Root();
  manager.xclient.message_type = XInternAtom(*x, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(tray);
  XSendEvent(*x, x.Root(), False, StructureNotifyMask, &manager);
  XSync(*x, False);

  Window requested = 0;
  ASSERT_TRUE(PumpUntil([&] {
    XEvent ev;
    while (XCheckTypedWindowEvent(*x, tray, ClientMessage, &ev))
      if (ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0)
        requested = static_cast<Window>(ev.xclient.data.l[2]);
    return requested != 0;
  })) << "no dock request";
  EXPECT_EQ(requested, XWin(icon));

  XReparentWindow(*x, requested, tray, 10, 3);
  XMapWindow(*x, requested);
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(id); }));
  Window rootReturn, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(*x, requested, &rootReturn, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, tray);
  // The core knows where the icon is now (clicks are hit-tested in screen coordinates).
  ASSERT_TRUE(PumpUntil([&] {
    TRect r;
    GetWindowRect(icon, r);
    return r.Left == 910 && r.Top == 3;
  }));
}

TEST(X11ConnectionLost, TheProgramSaysSoNamingTheDisplayAndEndsWithItsStatus) {
  VELVORA_REQUIRE_X();
  // In a child: another client has the server close our connection while we wait for events.
  const auto loseTheServer = [] {
    auto backend = TX11Backend::Open(XServer().display);
    if (!backend) std::exit(2);
    TNativeWindowParams params;
    params.bounds = {10, 10, 50, 50};
    const TNativeId id = backend->CreateNativeWindow(params);
    backend->Sync();
    TXConnection other;
    XKillClient(*other, static_cast<Window>(backend->XWindowOf(id)));
    XSync(*other, False);
    TNativeEvent event;
    for (;;) backend->Wait(event, 1000, TWaitKind::Idle);
  };
  EXPECT_EXIT(loseTheServer(), ::testing::ExitedWithCode(TX11Backend::kDisplayLostExitStatus),
              "lost the connection to the X server on " + XServer().display + "; ending");
}

TEST_F(X11Test, WindowsMostlyOffAShrunkScreenAreMovedBackOntoIt) {
  // The screen goes from 1280 x 800 to 800 x 600 (the output switched off, as when a monitor
  // is unplugged): a form mostly off it comes back whole, one mostly on it stays.
  TXConnection x;
  Window root = x.Root();
  XRRScreenResources* res = XRRGetScreenResources(*x, root);
  ASSERT_TRUE(res && res->ncrtc > 0);
  XRRCrtcInfo* crtc = XRRGetCrtcInfo(*x, res, res->crtcs[0]);
  ASSERT_TRUE(crtc);
  const struct {
    const char* name;
    TRect before, after;
  } cases[] = {
      {"mostly off to the right", {700, 300, 1000, 500}, {500, 300, 800, 500}},
      {"all off, below and right", {900, 650, 1100, 750}, {600, 500, 800, 600}},
      {"mostly on: stays", {500, 350, 800, 620}, {500, 350, 800, 620}},
  };
  std::vector<HWND> forms;
  for (const auto& c : cases)
    forms.push_back(Show(Form(c.before.Left, c.before.Top, c.before.Width(), c.before.Height())));
  xb->Sync();
  XRRSetCrtcConfig(*x, res, res->crtcs[0], CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
  XRRSetScreenSize(*x, root, 800, 600, 211, 158);
  XSync(*x, False);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    TRect r;
    EXPECT_TRUE(PumpUntil([&] {
      GetWindowRect(forms[i], r);
      return r == cases[i].after;
    })) << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
  }
  xb->Sync();
  EXPECT_TRUE(PumpUntil([&] { return ServerBounds(*x, XWin(forms[0])) == cases[0].after; }));
  // The screen as it was, for the tests after.
  XRRSetScreenSize(*x, root, crtc->width, crtc->height, 338, 211);
  XRRSetCrtcConfig(*x, res, res->crtcs[0], CurrentTime, crtc->x, crtc->y, crtc->mode, crtc->rotation,
                   crtc->outputs, crtc->noutput);
  XSync(*x, False);
  XRRFreeCrtcInfo(crtc);
  XRRFreeScreenResources(res);
  PumpFor(50);
}

// A window manager starting takes a window into a frame it built at the root's corner, and
// moves the frame into place only then, without telling the client (which did not move in its
// eyes). The core must not keep the corner: a layered border left there showed as a ghost of
// the form at the top-left of the screen.
TEST_F(X11Test, AFrameMovedAfterReparentingIsFollowed) {
  TXConnection x;
  const HWND form = Show(Form(160, 120, 200, 150));
  XSetWindowAttributes a{};
  a.override_redirect = True;
  const Window frame = XCreateWindow(*x, x.Root(), 0, 0, 200, 150, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect, &a);
  XMapWindow(*x, frame);
  XReparentWindow(*x, XWin(form), frame, 0, 0);
  XSync(*x, False);
  TRect r;
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(form, r);
    return r.Left == 0 && r.Top == 0;
  })) << "the reparenting was not seen";
  XMoveWindow(*x, frame, 160, 120);
  XSync(*x, False);
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(form, r);
    return r == TRect{160, 120, 360, 270};
  })) << "the core keeps the form at " << r.Left << "," << r.Top;
  XReparentWindow(*x, XWin(form), x.Root(), 160, 120);
  XDestroyWindow(*x, frame);
  XSync(*x, False);
  PumpFor(50);
}

TEST_F(X11Test, ClipboardRoundTrip) {
  // Ours to another client.
  const std::string text = "Grüße ✓ from the skin";
  xb->SetClipboardText(text);
  const std::string received = ReadSelectionAsOtherClient(
      "CLIPBOARD", [&](const std::function<bool()>& until) { PumpUntil(until); });
  EXPECT_EQ(received, text);

  // Another client's to ours.
  const std::string outside = "pasted from outside";
  TOutsideClipboardOwner owner(outside);
  PumpFor(20);  // our side sees SelectionClear
  EXPECT_EQ(xb->ClipboardText(3000), outside);
}

}  // namespace
}  // namespace velvora::platform::test
