// A form in the Linen window skin under a real server, driven by XTest like a user would: moved
// by its caption, sized from its corner, maximized into a work area smaller than the screen,
// rolled up, minimized, and given its system menu. VELVORA_X11_SHOTS=dir keeps screen grabs of
// the active, inactive, rolled-up and menu-open looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/form/Velvora.h"
#include "engine/menus/SkinMenus.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace velvora::platform::test {
namespace {

using engine::TspVelvora;

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A panel of 40 pixels along the bottom of the screen: maximizing must stop above it.
constexpr TRect kWorkArea{0, 0, kScreenWidth, kScreenHeight - 40};

class X11SkinnedFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer().available) GTEST_SKIP() << "no X server: " << XServer().why;
    SetWorkArea(true);
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    dir = std::filesystem::temp_directory_path() / ("velvora-x11-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    skins::GenerateWindowSkin(dir.string(), 0);

    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetCaption("Linen sample");
    form->SetBounds(200, 150, 420, 300);
    v = new TspVelvora(form);
    sd = new engine::TspSkinData(form);
    v->SetSkinData(sd);
    sd->LoadFromFile((dir / "linen/skin.ini").string());
    // The main form minimizes with the application: its window goes away.
    Application().SetMainForm(form);
    form->Show();
    SetActiveWindow(form->WindowHandle());
    id = GetNativeWindow(form->WindowHandle());
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
    PumpFor(150);
  }
  void TearDown() override {
    Application().SetMainForm(nullptr);
    Application().DestroyForms();
    ResetWindowCore();
    if (!dir.empty()) std::filesystem::remove_all(dir);
    if (XServer().available) SetWorkArea(false);
  }

  void SetWorkArea(bool on) {
    const Atom prop = XInternAtom(*x, "_NET_WORKAREA", False);
    if (on) {
      const long area[4] = {kWorkArea.Left, kWorkArea.Top, kWorkArea.Width(), kWorkArea.Height()};
      XChangeProperty(*x, x.Root(), prop, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(area), 4);
    } else {
      XDeleteProperty(*x, x.Root(), prop);
    }
    XSync(*x, False);
  }

  TRect Bounds() const {
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    return r;
  }
  // Where the server has the form (what a user sees), not what the core believes.
  TRect ServerBounds() {
    xb->Sync();
    XWindowAttributes a{};
    XGetWindowAttributes(*x, static_cast<Window>(xb->XWindowOf(id)), &a);
    return {a.x, a.y, a.x + a.width, a.y + a.height};
  }
  // The first point of the window (window coordinates, inside its shape) whose hit test gives
  // `code`, scanning the given rows and columns.
  TPoint FindHit(LRESULT code, int x0, int x1, int dx, int y0, int y1, int dy) {
    const TRect w = Bounds();
    TRegion shape;
    const bool shaped = GetWindowRgn(form->WindowHandle(), shape) != RGN_ERROR;
    for (int y = y0; dy > 0 ? y < y1 : y > y1; y += dy)
      for (int xx = x0; dx > 0 ? xx < x1 : xx > x1; xx += dx)
        // Cut-out corners let the pointer through to what lies below.
        if ((!shaped || PtInRegion(shape, xx, y)) &&
            SendMessage(form->WindowHandle(), WM_NCHITTEST, 0,
                        PointToLParam({w.Left + xx, w.Top + y})) == code)
          return {xx, y};
    return {-1, -1};
  }
  void MoveTo(TPoint screen) {
    XTestFakeMotionEvent(*x, 0, screen.X, screen.Y, CurrentTime);
    XSync(*x, False);
    PumpFor(30);
  }
  void Button(bool down, unsigned button = 1) {
    XTestFakeButtonEvent(*x, button, down ? True : False, CurrentTime);
    XSync(*x, False);
    PumpFor(30);
  }
  void Click(TPoint screen, unsigned button = 1) {
    MoveTo(screen);
    PumpFor(80);  // the object under the pointer becomes the active one
    Button(true, button);
    Button(false, button);
  }
  // A press at `from`, a move in steps to `to`, a release, all queued at once: the press
  // starts the core's nested move or size loop, which returns only after the release.
  void Drag(TPoint from, TPoint to) {
    MoveTo(from);
    PumpFor(80);
    XTestFakeButtonEvent(*x, 1, True, CurrentTime);
    for (int step = 1; step <= 6; ++step)
      XTestFakeMotionEvent(*x, 0, from.X + (to.X - from.X) * step / 6,
                           from.Y + (to.Y - from.Y) * step / 6, CurrentTime);
    XTestFakeButtonEvent(*x, 1, False, CurrentTime);
    XSync(*x, False);
    PumpFor(150);
  }
  TPoint ButtonCentre(const char* name) {
    const int i = v->GetIndex(name);
    EXPECT_GE(i, 0) << name;
    if (i < 0) return {0, 0};
    const TRect w = Bounds();
    const TPoint c = Centre(v->Object(i)->ObjectRect());
    return {w.Left + c.X, w.Top + c.Y};
  }
  void Shot(const std::string& name, TRect r) {
    const char* shots = std::getenv("VELVORA_X11_SHOTS");
    if (!shots) return;
    PumpFor(250);
    xb->Sync();
    r = {std::max(0, r.Left - 24), std::max(0, r.Top - 24), std::min(kScreenWidth, r.Right + 24),
         std::min(kScreenHeight, r.Bottom + 24)};
    XImage* img = XGetImage(*x, x.Root(), r.Left, r.Top, static_cast<unsigned>(r.Width()),
                            static_cast<unsigned>(r.Height()), AllPlanes, ZPixmap);
    TBitmap out(r.Width(), r.Height(), TPixelFormat::pf32bit);
    for (int yy = 0; yy < r.Height(); ++yy)
      for (int xx = 0; xx < r.Width(); ++xx)
        out.ScanLine(yy)[xx] = img ? static_cast<uint32_t>(XGetPixel(img, xx, yy)) | 0xFF000000u : 0;
    if (img) XDestroyImage(img);
    SavePngToFile(out, std::string(shots) + "/skinned-frame-" + name + ".png");
  }

  TXConnection x;
  TX11Backend* xb = nullptr;
  TNativeId id{};
  std::filesystem::path dir;
  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  engine::TspSkinData* sd = nullptr;
};

TEST_F(X11SkinnedFrame, DragSizeMaximizeRollUpMinimizeAndSystemMenu) {
  ASSERT_TRUE(v->Skinned());
  ASSERT_TRUE(v->FormActive());
  Shot("active", Bounds());

  // Another window takes the activation: the frame shows its inactive look.
  auto* other = new TForm(&Application());
  other->SetBounds(700, 500, 240, 160);
  other->SetCaption("Other");
  other->Show();
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(other->WindowHandle())); }));
  Click({820, 580});
  ASSERT_TRUE(PumpUntil([&] { return !v->FormActive(); }));
  Shot("inactive", Bounds());
  delete other;
  PumpFor(50);

  // Drag by the caption: the window follows the pointer (no snapping in the open).
  const TRect start = Bounds();
  const TPoint grip = FindHit(HTCAPTION, 40, start.Width() / 2, 4, 4, 40, 2);
  ASSERT_GE(grip.X, 0) << "no caption point";
  Drag({start.Left + grip.X, start.Top + grip.Y}, {start.Left + grip.X + 90, start.Top + grip.Y + 60});
  ASSERT_TRUE(PumpUntil([&] { return Bounds().Left == start.Left + 90; })) << Bounds().Left;
  EXPECT_EQ(Bounds(), (TRect{start.Left + 90, start.Top + 60, start.Right + 90, start.Bottom + 60}));
  EXPECT_EQ(ServerBounds(), Bounds());
  EXPECT_TRUE(v->FormActive()) << "a press on the caption activates";

  // Size from the bottom-right corner: it grows by the pointer's way.
  const TRect moved = Bounds();
  const TPoint corner = FindHit(HTBOTTOMRIGHT, moved.Width() - 1, moved.Width() - 12, -1,
                                moved.Height() - 1, moved.Height() - 12, -1);
  ASSERT_GE(corner.X, 0) << "no sizing corner";
  Drag({moved.Left + corner.X, moved.Top + corner.Y},
       {moved.Left + corner.X + 80, moved.Top + corner.Y + 50});
  ASSERT_TRUE(PumpUntil([&] { return Bounds().Width() == moved.Width() + 80; })) << Bounds().Width();
  EXPECT_EQ(Bounds(), (TRect{moved.Left, moved.Top, moved.Right + 80, moved.Bottom + 50}));
  EXPECT_EQ(ServerBounds(), Bounds());
  const TRect normal = Bounds();

  // Maximize by the caption button: the work area, not the whole screen; restore brings the
  // size back.
  Click(ButtonCentre("maxbutton"));
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsMaximized; }));
  EXPECT_EQ(Bounds(), kWorkArea);
  EXPECT_EQ(ServerBounds(), kWorkArea);
  Click(ButtonCentre("maxbutton"));
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsNormal; }));
  EXPECT_EQ(Bounds(), normal);
  EXPECT_EQ(ServerBounds(), normal);

  // Roll up by its button and back: only the caption strip stays, then the height returns.
  Click(ButtonCentre("rollupbutton"));
  ASSERT_TRUE(PumpUntil([&] { return v->RollUpState(); }));
  EXPECT_LT(Bounds().Height(), normal.Height() / 3);
  EXPECT_EQ(Bounds().Width(), normal.Width());
  EXPECT_EQ(ServerBounds(), Bounds());
  Shot("rolled-up", normal);
  Click(ButtonCentre("rollupbutton"));
  ASSERT_TRUE(PumpUntil([&] { return !v->RollUpState(); }));
  EXPECT_EQ(Bounds(), normal);
  EXPECT_EQ(ServerBounds(), normal);

  // Minimize by its button: the window leaves the screen; a restore brings it back.
  Click(ButtonCentre("minbutton"));
  ASSERT_TRUE(PumpUntil([&] { return !xb->IsMapped(id); })) << "still mapped";
  EXPECT_EQ(v->WindowState(), wsMinimized);
  v->SetWindowState(wsNormal);
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  EXPECT_EQ(v->WindowState(), wsNormal);
  EXPECT_EQ(Bounds(), normal);
  SetActiveWindow(form->WindowHandle());
  PumpFor(100);

  // The system menu from its button: a skinned popup inside the work area, under the button.
  Click(ButtonCentre("sysmenubutton"));
  engine::TspSkinMenu* menu = v->HostSkinMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return menu->Visible() && menu->PopupCount() > 0; }));
  engine::TspSkinPopupWindow* popup = menu->PopupWindow(0);
  const TNativeId popupId = GetNativeWindow(popup->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(popupId); }));
  xb->Sync();
  XWindowAttributes pa{};
  ASSERT_TRUE(XGetWindowAttributes(*x, static_cast<Window>(xb->XWindowOf(popupId)), &pa));
  const TRect pr{pa.x, pa.y, pa.x + pa.width, pa.y + pa.height};
  EXPECT_TRUE(kWorkArea.Contains({pr.Left, pr.Top}) && pr.Right <= kWorkArea.Right &&
              pr.Bottom <= kWorkArea.Bottom)
      << pr.Left << "," << pr.Top << " " << pr.Right << "," << pr.Bottom;
  TRect both = Bounds();
  both = {std::min(both.Left, pr.Left), std::min(both.Top, pr.Top), std::max(both.Right, pr.Right),
          std::max(both.Bottom, pr.Bottom)};
  // Over the first item: its hover look is part of the picture.
  int maxItem = -1;
  for (int i = 0; i < popup->ItemCount(); ++i)
    if (popup->Item(i)->MenuItem() && popup->Item(i)->MenuItem()->Name() == "VEL_MAXITEM") maxItem = i;
  ASSERT_GE(maxItem, 0);
  const TPoint itemAt = Centre(popup->ScreenRectOf(popup->Item(maxItem)));
  MoveTo(itemAt);
  Shot("menu", both);

  // Choosing Maximize runs it once the menu is gone.
  Button(true);
  Button(false);
  ASSERT_TRUE(PumpUntil([&] { return !menu->Visible(); }));
  ASSERT_TRUE(PumpUntil([&] { return v->WindowState() == wsMaximized; }));
  EXPECT_EQ(Bounds(), kWorkArea);
  PumpFor(50);
  EXPECT_FALSE(xb->IsMapped(popupId));
}

}  // namespace
}  // namespace velvora::platform::test
