// Our windows under a real reparenting window manager (openbox, started by each test): a
// skinned form minimized by its own button and by the window manager, and brought back either
// way; it stays iconic (in task bars), never withdrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "engine/graphics/LayerManager.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace velvora::platform::test {
namespace {

using engine::TspVelvora;

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class X11WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer().available) GTEST_SKIP() << "no X server: " << XServer().why;
    wm = std::make_unique<TWindowManager>("openbox");
    VELVORA_REQUIRE_WM(*wm);
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    ASSERT_TRUE(xb->WindowManagerRunning());
    dir = std::filesystem::temp_directory_path() / ("velvora-x11-wm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    skins::GenerateWindowSkin(dir.string(), 0);
  }
  void TearDown() override {
    Application().SetMainForm(nullptr);
    Application().DestroyForms();
    ResetWindowCore();
    if (!dir.empty()) std::filesystem::remove_all(dir);
    wm.reset();
  }

  // A skinned main form in the Linen skin, shown and active.
  void MakeForm() {
    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetCaption("Linen sample");
    form->SetBounds(200, 150, 420, 300);
    v = new TspVelvora(form);
    sd = new engine::TspSkinData(form);
    v->SetSkinData(sd);
    sd->LoadFromFile((dir / "linen/skin.ini").string());
    Application().SetMainForm(form);
    form->Show();
    SetActiveWindow(form->WindowHandle());
    id = GetNativeWindow(form->WindowHandle());
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }))
        << "WM_STATE " << WmState(XOf(form->WindowHandle()));
    PumpFor(200);
  }

  Window XOf(HWND h) { return static_cast<Window>(xb->XWindowOf(GetNativeWindow(h))); }

  // WM_STATE as the window manager keeps it: 1 normal, 3 iconic, 0 withdrawn or none.
  long WmState(Window w) {
    xb->Sync();
    return WmStateOf(*x, w);
  }
  std::vector<std::string> NetWmState(Window w) {
    const Atom prop = XInternAtom(*x, "_NET_WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(*x, w, prop, 0, 32, False, XA_ATOM, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < items; ++i) {
        char* n = XGetAtomName(*x, atoms[i]);
        names.push_back(n ? n : "");
        if (n) XFree(n);
      }
    }
    if (data) XFree(data);
    return names;
  }
  // The first atom of an ATOM property by name ("" when unset), or a CARDINAL's value as text.
  std::string Property(Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(*x, w, XInternAtom(*x, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        data && items && format == 32) {
      const unsigned long v = *reinterpret_cast<const unsigned long*>(data);
      if (type == XA_ATOM) {
        char* n = XGetAtomName(*x, static_cast<Atom>(v));
        value = n ? n : "";
        if (n) XFree(n);
      } else {
        value = std::to_string(v);
      }
    }
    if (data) XFree(data);
    return value;
  }
  bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  }
  // What another client (a task bar, a pager) sends to the root to act on a window.
  void SendToRoot(Window w, const char* type, long l0, long l1 = 0, long l2 = 0) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(*x, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    XSendEvent(*x, x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(*x, False);
  }
  TRect Bounds() const {
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    return r;
  }
  void MoveTo(TPoint screen) {
    XTestFakeMotionEvent(*x, 0, screen.X, screen.Y, CurrentTime);
    XSync(*x, False);
    PumpFor(40);
  }
  void Click(TPoint screen) {
    MoveTo(screen);
    PumpFor(80);  // the object under the pointer becomes the active one
    XTestFakeButtonEvent(*x, 1, True, CurrentTime);
    XTestFakeButtonEvent(*x, 1, False, CurrentTime);
    XSync(*x, False);
    PumpFor(60);
  }
  TPoint ButtonCentre(const char* name) {
    const int i = v->GetIndex(name);
    EXPECT_GE(i, 0) << name;
    if (i < 0) return {0, 0};
    const TRect w = Bounds();
    const TPoint c = Centre(v->Object(i)->ObjectRect());
    return {w.Left + c.X, w.Top + c.Y};
  }

  std::unique_ptr<TWindowManager> wm;
  TXConnection x;
  TX11Backend* xb = nullptr;
  TNativeId id{};
  std::filesystem::path dir;
  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  engine::TspSkinData* sd = nullptr;
};

TEST_F(X11WindowManager, MinimizeAndRestoreByOurButtonAndByTheWindowManager) {
  MakeForm();
  const Window xw = XOf(form->WindowHandle());
  ASSERT_EQ(WmState(xw), NormalState);
  const TRect normal = Bounds();

  // Our minimize button: iconic, still managed, hidden for the task bar's eyes.
  Click(ButtonCentre("minbutton"));
  ASSERT_TRUE(PumpUntil([&] { return WmState(xw) == IconicState; }))
      << "not iconified; WM_STATE " << WmState(xw);
  EXPECT_TRUE(Has(NetWmState(xw), "_NET_WM_STATE_HIDDEN"));
  EXPECT_EQ(v->WindowState(), wsMinimized);
  EXPECT_TRUE(Application().Minimized());

  // The task bar brings it back (_NET_ACTIVE_WINDOW from a pager): the form notices.
  SendToRoot(xw, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsNormal; })) << "restore not noticed";
  EXPECT_FALSE(Application().Minimized());
  EXPECT_EQ(WmState(xw), NormalState);
  EXPECT_FALSE(Has(NetWmState(xw), "_NET_WM_STATE_HIDDEN"));
  EXPECT_EQ(Bounds(), normal);

  // The window manager minimizes it (WM_CHANGE_STATE, as a task bar does): the form follows.
  XIconifyWindow(*x, xw, DefaultScreen(*x));
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsMinimized; })) << "minimize not noticed";
  EXPECT_TRUE(Application().Minimized());
  EXPECT_EQ(WmState(xw), IconicState);

  // And our own restore maps it back through the window manager.
  v->SetWindowState(wsNormal);
  ASSERT_TRUE(PumpUntil([&] { return WmState(xw) == NormalState && xb->IsMapped(id); }));
  EXPECT_EQ(v->WindowState(), wsNormal);
  EXPECT_FALSE(Application().Minimized());
  PumpFor(100);
  EXPECT_EQ(v->WindowState(), wsNormal) << "a stale report minimized it again";
}

// The window manager moves the frame behind our back (no ConfigureNotify reaches us, as after
// some re-maps and restores): the first pointer event over the window tells the core where it
// really is, and the click lands on the button under the pointer.
TEST_F(X11WindowManager, PositionFollowsTheFrameAndClicksHitWhereTheWindowIs) {
  MakeForm();
  const Window xw = XOf(form->WindowHandle());
  Window rootRet = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(*x, xw, &rootRet, &parent, &children, &count));
  if (children) XFree(children);
  ASSERT_NE(parent, x.Root()) << "not reparented by the window manager";
  Window frame = parent;  // the child of the root that holds ours
  for (;;) {
    Window r = 0, p = 0, *c = nullptr;
    unsigned n = 0;
    if (!XQueryTree(*x, frame, &r, &p, &c, &n)) break;
    if (c) XFree(c);
    if (p == x.Root()) break;
    frame = p;
  }
  const TRect before = Bounds();
  // Moved directly, not through the window manager (which would send a synthetic notify).
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  XChangeWindowAttributes(*x, frame, CWOverrideRedirect, &attrs);
  XMoveWindow(*x, frame, 610, 359);
  attrs.override_redirect = False;
  XChangeWindowAttributes(*x, frame, CWOverrideRedirect, &attrs);
  XSync(*x, False);
  PumpFor(100);
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(*x, xw, x.Root(), 0, 0, &sx, &sy, &child);
  ASSERT_NE((TPoint{sx, sy}), (TPoint{before.Left, before.Top}));

  // Over the window at its real place: the core learns it, the minimize button takes the click.
  const int i = v->GetIndex("minbutton");
  ASSERT_GE(i, 0);
  const TPoint c = Centre(v->Object(i)->ObjectRect());
  MoveTo({sx + c.X, sy + c.Y});
  ASSERT_TRUE(PumpUntil([&] { return Bounds().Left == sx && Bounds().Top == sy; }))
      << "core keeps " << Bounds().Left << "," << Bounds().Top << ", server " << sx << "," << sy;
  EXPECT_EQ(Bounds().Width(), before.Width());
  Click({sx + c.X, sy + c.Y});
  EXPECT_TRUE(PumpUntil([&] { return v->WindowState() == wsMinimized; }));
}

// Maximize both ways: ours sets _NET_WM_STATE through the window manager; the window manager's
// own maximize and restore (a pager's request here) reach the skinned form as its own, and
// restoring brings the size from before back. WM_NORMAL_HINTS carry the skin's minimum size,
// and a form without a sizing frame is held at its size.
TEST_F(X11WindowManager, MaximizeBothWaysAndSizeHints) {
  MakeForm();
  const Window xw = XOf(form->WindowHandle());
  const TRect normal = Bounds();
  auto maximizedState = [&] {
    const auto state = NetWmState(xw);
    return Has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && Has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  };
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(*x, xw, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, v->GetMinWidth());
  EXPECT_EQ(hints.min_height, v->GetMinHeight());

  // Ours.
  v->SetWindowState(wsMaximized);
  ASSERT_TRUE(PumpUntil(maximizedState)) << "the window manager was not told";
  EXPECT_GT(Bounds().Width(), normal.Width());
  v->SetWindowState(wsNormal);
  ASSERT_TRUE(PumpUntil([&] { return !maximizedState(); }));
  PumpFor(100);
  EXPECT_EQ(v->WindowState(), wsNormal);
  EXPECT_EQ(Bounds(), normal);

  // The window manager's.
  const long vert = static_cast<long>(XInternAtom(*x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  const long horz = static_cast<long>(XInternAtom(*x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  SendToRoot(xw, "_NET_WM_STATE", 1, vert, horz);
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsMaximized; })) << "maximize not noticed";
  EXPECT_GT(Bounds().Width(), normal.Width());
  PumpFor(100);
  EXPECT_TRUE(maximizedState());
  SendToRoot(xw, "_NET_WM_STATE", 0, vert, horz);
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsNormal; })) << "restore not noticed";
  PumpFor(100);
  EXPECT_FALSE(maximizedState());
  EXPECT_EQ(Bounds(), normal) << "the size before the maximize is lost";

  // A form without a sizing frame: the window manager keeps it at its size.
  auto* fixed = new TForm(&Application());
  fixed->SetBorderStyle(bsNone);
  fixed->SetBounds(600, 400, 250, 90);
  fixed->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(fixed->WindowHandle())); }));
  ASSERT_TRUE(XGetWMNormalHints(*x, XOf(fixed->WindowHandle()), &hints, &supplied));
  EXPECT_TRUE((hints.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize));
  EXPECT_EQ((TPoint{hints.min_width, hints.min_height}), (TPoint{250, 90}));
  EXPECT_EQ((TPoint{hints.max_width, hints.max_height}), (TPoint{250, 90}));
}

// Activation by the window manager (a task bar asks with _NET_ACTIVE_WINDOW): the focus change
// reaches the forms, the skinned caption turns active and keys go to the new window; the
// program's own activation asks the window manager, which then gives our window the focus.
TEST_F(X11WindowManager, ActivationByTheWindowManagerAndByTheProgram) {
  MakeForm();
  auto* other = new TForm(&Application());
  other->SetBounds(700, 420, 260, 160);
  other->SetCaption("Other");
  other->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(other->WindowHandle())); }));
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other->WindowHandle(); }));
  ASSERT_TRUE(PumpUntil([&] { return !v->FormActive(); }));
  const Window formX = XOf(form->WindowHandle()), otherX = XOf(other->WindowHandle());
  auto focusIs = [&](Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(*x, &focus, &revert);
    return focus == w;
  };
  ASSERT_TRUE(PumpUntil([&] { return focusIs(otherX); })) << "the new window did not get the focus";

  // A task bar click on the skinned form.
  SendToRoot(formX, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == form->WindowHandle(); }))
      << "activation by the window manager not noticed";
  EXPECT_TRUE(PumpUntil([&] { return v->FormActive(); }));
  EXPECT_TRUE(focusIs(formX));

  // The program activates the other form: the window manager follows.
  SetActiveWindow(other->WindowHandle());
  EXPECT_TRUE(PumpUntil([&] { return focusIs(otherX); })) << "the window manager was not asked";
  PumpFor(100);
  EXPECT_EQ(GetActiveWindow(), other->WindowHandle()) << "activation went back and forth";
  EXPECT_FALSE(v->FormActive());
}

// Minimize to the tray hides the form only into a tray that shows the icon: with a 24-bit tray
// (the icon takes the tray's visual and depth) and a 32-bit one it docks; without a tray, and
// with a tray that never embeds the icon, the form minimizes the ordinary way (iconic, in the
// task bar) instead of vanishing.
TEST_F(X11WindowManager, TrayDockingWithTheTraysVisualAndFallbackWithoutOne) {
  MakeForm();
  const Window xw = XOf(form->WindowHandle());
  auto iconic = [&] { return v->WindowState() == wsMinimized && WmState(xw) == IconicState; };
  auto backToNormal = [&] {
    v->SetWindowState(wsNormal);
    ASSERT_TRUE(PumpUntil([&] { return WmState(xw) == NormalState && xb->IsMapped(id); }));
    PumpFor(100);
  };

  // No tray at all.
  ASSERT_FALSE(TrayAvailable());
  v->MinimizeToTray();
  ASSERT_TRUE(PumpUntil(iconic)) << "not minimized; WM_STATE " << WmState(xw);
  EXPECT_FALSE(v->InTray());
  backToNormal();

  // A tray that takes the selection but never embeds anything.
  {
    const Window deaf = StartTestTray(*x, x.Root());
    ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }));
    v->MinimizeToTray();
    ASSERT_TRUE(PumpUntil(iconic)) << "hidden into a tray that shows nothing";
    EXPECT_FALSE(v->InTray());
    EXPECT_EQ(GetTrayIconWindow(form->WindowHandle(), 1), nullptr) << "the unshown icon stayed";
    backToNormal();
    XDestroyWindow(*x, deaf);
    XSync(*x, False);
    ASSERT_TRUE(PumpUntil([] { return !TrayAvailable(); }));
  }

  for (const int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    TBackgroundTray tray(depth);
    ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }));
    const int dockedBefore = tray.Docked();
    v->MinimizeToTray();
    ASSERT_TRUE(PumpUntil([&] { return v->InTray(); })) << "not hidden into the tray";
    EXPECT_EQ(tray.Docked(), dockedBefore + 1);
    const HWND iconWindow = GetTrayIconWindow(form->WindowHandle(), 1);
    ASSERT_NE(iconWindow, nullptr);
    const TNativeId icon = GetNativeWindow(iconWindow);
    EXPECT_TRUE(xb->TrayIconDocked(icon));
    EXPECT_EQ(xb->Depth(icon), depth) << "not the tray's visual";
    XWindowAttributes ia{};
    XGetWindowAttributes(*x, static_cast<Window>(xb->XWindowOf(icon)), &ia);
    EXPECT_EQ(ia.depth, depth);
    EXPECT_EQ(ia.map_state, IsViewable);
    // The icon keeps a usable size (trays that read size hints get a minimum).
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(*x, static_cast<Window>(xb->XWindowOf(icon)), &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_GE(hints.min_width, 16);
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    // A plain window for the tray: no type, state or decoration hints of a popup.
    const Window iconX = static_cast<Window>(xb->XWindowOf(icon));
    for (const char* prop : {"_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_BYPASS_COMPOSITOR"})
      EXPECT_EQ(Property(iconX, prop), "") << prop;

    v->RestoreFromTray();
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id) && WmState(xw) == NormalState; }));
    EXPECT_FALSE(v->InTray());
    EXPECT_EQ(v->WindowState(), wsNormal);
    PumpFor(100);
  }
}

// The layered border's shadow windows lie directly below the window manager's frame of the
// form (not over it, not over other programs), also after another window came and went in
// front; they go away while the form is minimized and come back with it.
TEST_F(X11WindowManager, ShadowWindowsStayDirectlyBelowTheFrame) {
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no layered windows";
  MakeForm();
  engine::TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(v->UseLayeredBorder());
  ASSERT_TRUE(PumpUntil([&] { return border->Visible(); }));
  using engine::TspFormLayerBorderType;
  std::vector<Window> pieces;
  for (auto t : {TspFormLayerBorderType::spflLeft, TspFormLayerBorderType::spflTop,
                 TspFormLayerBorderType::spflRight, TspFormLayerBorderType::spflBottom})
    pieces.push_back(XOf(border->Window(t)->WindowHandle()));
  const Window xw = XOf(form->WindowHandle());
  auto rootChildren = [&] {  // bottom to top
    Window r = 0, p = 0, *c = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(*x, x.Root(), &r, &p, &c, &n) && c) {
      out.assign(c, c + n);
      XFree(c);
    }
    return out;
  };
  auto frameOf = [&](Window w) {
    for (;;) {
      Window r = 0, p = 0, *c = nullptr;
      unsigned n = 0;
      if (!XQueryTree(*x, w, &r, &p, &c, &n)) return w;
      if (c) XFree(c);
      if (p == x.Root()) return w;
      w = p;
    }
  };
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    PumpFor(100);
    xb->Sync();
    const Window frame = frameOf(xw);
    ASSERT_NE(frame, xw) << "not reparented";
    const auto order = rootChildren();
    const auto frameAt = std::find(order.begin(), order.end(), frame);
    ASSERT_NE(frameAt, order.end());
    for (Window piece : pieces) {
      const auto at = std::find(order.begin(), order.end(), piece);
      ASSERT_NE(at, order.end());
      EXPECT_LT(at, frameAt) << "over the form";
      EXPECT_LE(frameAt - at, 4) << "not right below the frame";
    }
  };
  check("shown");

  auto* other = new TForm(&Application());
  other->SetBounds(150, 120, 300, 200);
  other->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(other->WindowHandle())); }));
  SendToRoot(xw, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == form->WindowHandle(); }));
  check("after another window was in front");

  v->SetWindowState(wsMinimized);
  ASSERT_TRUE(PumpUntil([&] { return WmState(xw) == IconicState; }));
  PumpFor(100);
  XWindowAttributes a{};
  for (Window piece : pieces)
    EXPECT_TRUE(!XGetWindowAttributes(*x, piece, &a) || a.map_state != IsViewable)
        << "a shadow shows without its form";
  v->SetWindowState(wsNormal);
  ASSERT_TRUE(PumpUntil([&] { return border->Visible() && WmState(xw) == NormalState; }));
  pieces.clear();
  for (auto t : {TspFormLayerBorderType::spflLeft, TspFormLayerBorderType::spflTop,
                 TspFormLayerBorderType::spflRight, TspFormLayerBorderType::spflBottom})
    pieces.push_back(XOf(border->Window(t)->WindowHandle()));
  check("restored");
}

// A dialog (an About box: no minimize of its own) is transient for the main form and typed as
// a dialog; openbox keeps it above its owner even when the owner is activated.
TEST_F(X11WindowManager, DialogsAreTransientForTheirOwner) {
  MakeForm();
  auto* about = new TForm(&Application());
  about->SetBorderStyle(bsSingle);
  about->SetBorderIcons(0);
  about->SetBounds(300, 200, 220, 140);
  about->Show();
  const Window aboutX = XOf(about->WindowHandle()), mainX = XOf(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(about->WindowHandle())); }));
  Window owner = 0;
  ASSERT_TRUE(XGetTransientForHint(*x, aboutX, &owner));
  EXPECT_EQ(owner, mainX);
  EXPECT_EQ(Property(aboutX, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(Property(mainX, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
  // The main form is no dialog of anyone.
  EXPECT_FALSE(XGetTransientForHint(*x, mainX, &owner));
}

// Identity: WM_CLASS names the program (instance from the process, class from the program),
// _NET_WM_ICON carries its icon in each size, WM_CLIENT_MACHINE and _NET_WM_PID name the
// process; windows made before and after the program said who it is alike.
TEST_F(X11WindowManager, WindowIdentityNamesTheProgram) {
  MakeForm();
  const Window before = XOf(form->WindowHandle());
  XClassHint cls{};
  ASSERT_TRUE(XGetClassHint(*x, before, &cls));
  EXPECT_STREQ(cls.res_name, program_invocation_short_name);
  XFree(cls.res_name);
  XFree(cls.res_class);

  TBitmap small(16, 16, TPixelFormat::pf32bit), large(32, 32, TPixelFormat::pf32bit);
  small.Fill(0xFFFF0000u);
  large.Fill(0x800000FFu);
  Application().SetIdentity("TinyDeck", {small, large});
  EXPECT_EQ(Application().Icon().Width(), 32);
  auto* later = new TForm(&Application());
  later->SetBounds(500, 100, 200, 100);
  later->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(later->WindowHandle())); }));
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  for (const Window w : {before, XOf(later->WindowHandle())}) {
    SCOPED_TRACE(w == before ? "made before" : "made after");
    ASSERT_TRUE(XGetClassHint(*x, w, &cls));
    EXPECT_STREQ(cls.res_name, program_invocation_short_name);
    EXPECT_STREQ(cls.res_class, "TinyDeck");
    XFree(cls.res_name);
    XFree(cls.res_class);
    EXPECT_EQ(Property(w, "_NET_WM_PID"), std::to_string(getpid()));
    XTextProperty machine{};
    ASSERT_TRUE(XGetWMClientMachine(*x, w, &machine));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
    // _NET_WM_ICON: 16, 16, 256 pixels, 32, 32, 1024 pixels; straight ARGB.
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(*x, w, XInternAtom(*x, "_NET_WM_ICON", False), 0, 4096, False,
                                 XA_CARDINAL, &type, &format, &items, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    ASSERT_EQ(items, 2u + 256 + 2 + 1024);
    EXPECT_EQ(v[0], 16u);
    EXPECT_EQ(v[1], 16u);
    EXPECT_EQ(v[2] & 0xFFFFFFFFu, 0xFFFF0000u);  // Xlib hands 32-bit items out sign-extended
    EXPECT_EQ(v[258], 32u);
    EXPECT_EQ(v[259], 32u);
    EXPECT_EQ(v[260] & 0xFFFFFFFFu, 0x800000FFu);
    XFree(data);
  }
}

// Window types follow what each window is: compositors give menus and hints their own look and
// leave the shadow and glow pieces (which are drawn shadows) without one; those must also
// stay composited for their transparent pixels.
TEST_F(X11WindowManager, WindowTypesFollowWhatTheWindowIs) {
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no layered windows";
  MakeForm();
  engine::TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(PumpUntil([&] { return border->Visible(); }));
  auto* hint = new THintWindow(&Application());
  hint->ActivateHint({600, 500, 700, 520}, "a hint");
  TBitmap glow(40, 30, TPixelFormat::pf24bit), mask(40, 30, TPixelFormat::pf24bit);
  glow.Fill(0xFFFF0000u);
  mask.Fill(0xFFFFFFFFu);
  engine::TspLayerManager glowManager(nullptr);
  glowManager.Show(50, 50, glow, mask, 255);
  WNDCLASS menuClass;
  menuClass.lpszClassName = "TestPopupMenu";
  RegisterClass(menuClass);
  const HWND menu = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "TestPopupMenu", "",
                                   WS_POPUP, 10, 10, 50, 50, nullptr);
  PumpFor(100);
  struct TCase {
    const char* what;
    HWND window;
    const char* type;
    const char* bypassCompositor;  // "2": never unredirect
    const char* comptonShadow;     // "0": no shadow
  };
  const TCase cases[] = {
      {"form", form->WindowHandle(), "_NET_WM_WINDOW_TYPE_NORMAL", "", ""},
      {"hint", hint->WindowHandle(), "_NET_WM_WINDOW_TYPE_TOOLTIP", "", ""},
      {"popup menu", menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU", "", ""},
      {"shadow piece", border->Window(engine::TspFormLayerBorderType::spflLeft)->WindowHandle(),
       "_NET_WM_WINDOW_TYPE_DND", "2", "0"},
      {"glow", glowManager.LayerWindow()->WindowHandle(), "_NET_WM_WINDOW_TYPE_DND", "2", "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Window w = XOf(c.window);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Property(w, "_NET_WM_WINDOW_TYPE"), c.type);
    EXPECT_EQ(Property(w, "_NET_WM_BYPASS_COMPOSITOR"), c.bypassCompositor);
    EXPECT_EQ(Property(w, "_COMPTON_SHADOW"), c.comptonShadow);
  }
  DestroyWindow(menu);
}

// Minimized while no window manager runs, a form is out of sight with nobody to list it; a
// window manager that starts later finds it iconic, in its list, and restores it on request.
TEST(X11Desktop, AFormMinimizedBeforeAWindowManagerStartsIsListedIconicByIt) {
  VELVORA_REQUIRE_X();
  TX11Backend* xb = InstallX11Backend();
  ASSERT_TRUE(xb);
  ASSERT_FALSE(xb->WindowManagerRunning());
  TXConnection x;
  auto* form = new TForm(&Application());
  form->SetBounds(200, 150, 300, 200);
  form->SetCaption("minimized early");
  Application().SetMainForm(form);
  form->Show();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  form->SetWindowState(wsMinimized);
  ASSERT_TRUE(PumpUntil([&] { return !xb->IsMapped(id); }));
  const Window xw = static_cast<Window>(xb->XWindowOf(id));

  {
    TWindowManager wm("openbox");
    VELVORA_REQUIRE_WM(wm);
    EXPECT_TRUE(PumpUntil([&] { return WmStateOf(*x, xw) == 3; }))
        << "not managed as iconic; WM_STATE " << WmStateOf(*x, xw);
    // In the window manager's list of clients.
    const Atom list = XInternAtom(*x, "_NET_CLIENT_LIST", False);
    EXPECT_TRUE(PumpUntil([&] {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      bool found = false;
      if (XGetWindowProperty(*x, x.Root(), list, 0, 1024, False, XA_WINDOW, &type, &format, &items, &after,
                             &data) == Success && data) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        found = std::find(ids, ids + items, xw) != ids + items;
      }
      if (data) XFree(data);
      return found;
    })) << "not in _NET_CLIENT_LIST";
    EXPECT_TRUE(IsIconic(form->WindowHandle()));
    // Restored through the program, it shows.
    form->SetWindowState(wsNormal);
    EXPECT_TRUE(PumpUntil([&] { return xb->IsMapped(id) && WmStateOf(*x, xw) == 1; }));
  }
  Application().SetMainForm(nullptr);
  Application().DestroyForms();
  ResetWindowCore();
}

// The bell rings through the server (an XKB bell notification reaches any client that listens),
// and a cursor made from a picture shows that picture with its alpha and hot spot.
TEST(X11Desktop, BeepAndPictureCursors) {
  VELVORA_REQUIRE_X();
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  TXConnection x;
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(*x, &opcode, &event, &error, &major, &minor));
  XkbSelectEvents(*x, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(*x, False);
  MessageBeep(0);
  xb->Sync();
  bool rang = false;
  for (int i = 0; i < 50 && !rang; ++i) {
    while (XPending(*x)) {
      XEvent ev;
      XNextEvent(*x, &ev);
      if (ev.type == event && reinterpret_cast<XkbAnyEvent*>(&ev)->xkb_type == XkbBellNotify) rang = true;
    }
    if (!rang) usleep(10000);
  }
  EXPECT_TRUE(rang) << "no bell";

  auto* form = new TForm(&Application());
  form->SetBounds(100, 100, 200, 120);
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(form->WindowHandle())); }));
  XWarpPointer(*x, 0, x.Root(), 0, 0, 0, 0, 150, 150);
  XSync(*x, False);
  // 16 x 16: opaque red left half, half-transparent blue right half; hot spot at (3, 5).
  TBitmap picture(16, 16, TPixelFormat::pf32bit);
  for (int y = 0; y < 16; ++y)
    for (int xx = 0; xx < 16; ++xx) picture.ScanLine(y)[xx] = xx < 8 ? 0xFFFF0000u : 0x800000FFu;
  const HCURSOR cursor = CreatePictureCursor(picture, {3, 5});
  ASSERT_NE(cursor, nullptr);
  const int cursorId = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
  xb->SetCursor(cursorId);
  xb->Sync();
  XFixesCursorImage* shown = XFixesGetCursorImage(*x);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 16);
  EXPECT_EQ(shown->height, 16);
  EXPECT_EQ(shown->xhot, 3);
  EXPECT_EQ(shown->yhot, 5);
  // Premultiplied ARGB.
  EXPECT_EQ(static_cast<uint32_t>(shown->pixels[2 * 16 + 1]), 0xFFFF0000u);
  const uint32_t right = static_cast<uint32_t>(shown->pixels[2 * 16 + 12]);
  EXPECT_EQ(right >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>(right & 0xFF), 0x80, 1);
  XFree(shown);
  // Forgotten while shown: the arrow again, not a freed cursor.
  DestroyCursor(cursor);
  xb->Sync();
  shown = XFixesGetCursorImage(*x);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->width * 100 + shown->xhot, 16 * 100 + 3);
  XFree(shown);
  Application().DestroyForms();
  ResetWindowCore();
}

// Another client destroys the main form's window (xkill-like, without killing us): the
// program ends instead of running on without a window. No window manager is needed for this.
TEST(X11Desktop, MainWindowDestroyedByAnotherClientEndsTheProgram) {
  VELVORA_REQUIRE_X();
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  TXConnection x;
  auto* form = new TForm(&Application());
  form->SetBounds(100, 100, 200, 120);
  Application().SetMainForm(form);
  form->Show();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  XDestroyWindow(*x, static_cast<Window>(xb->XWindowOf(id)));
  XSync(*x, False);
  EXPECT_TRUE(PumpUntil([] { return Application().Terminated(); }));
  EXPECT_FALSE(form->HandleAllocated());
  Application().SetMainForm(nullptr);
  Application().DestroyForms();
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
