// The layered border of a skinned form under Xvfb with picom: four ARGB windows stacked right
// below the form, following it when it moves and sizes; a full border under openbox carrying
// the caption bar, its buttons hot under the real pointer and pressed by it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace velvora::platform::test {
namespace {

using engine::TspFormLayerBorderType;

// Root children bottom to top.
std::vector<Window> Stacking(Display* d, Window root) {
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, root, &r, &parent, &children, &n)) {
    out.assign(children, children + n);
    XFree(children);
  }
  return out;
}

TRect XRect(Display* d, Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  return {a.x, a.y, a.x + a.width, a.y + a.height};
}

// The form at (240, 200), 360 x 260, skinned with the full-border skin, shown and active.
engine::TspVelvora* ShowFullBorderForm(TForm* form) {
  form->SetBorderStyle(bsSizeable);
  form->SetCaption("Full border");
  form->SetBounds(240, 200, 360, 260);
  auto* v = new engine::TspVelvora(form);
  auto* sd = new engine::TspSkinData(form);
  sd->SetShowLayeredBorders(true);
  v->SetSkinData(sd);
  sd->LoadFromFile((velvora::test::GeneratedFullBorderSkinDir() / "fullborder/skin.ini").string());
  form->Show();
  SetActiveWindow(form->WindowHandle());
  return v;
}

TEST(X11LayeredBorder, BorderWindowsAreArgbStackedWithTheFormAndFollowIt) {
  VELVORA_REQUIRE_X();
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no layered windows";
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velvora-x11-border-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  skins::GenerateWindowSkin(dir.string(), 0);

  auto* form = new TForm(&Application());
  form->SetBorderStyle(bsSizeable);
  form->SetCaption("Layered border");
  form->SetBounds(200, 150, 360, 260);
  auto* v = new engine::TspVelvora(form);
  auto* sd = new engine::TspSkinData(form);
  v->SetSkinData(sd);
  sd->LoadFromFile((dir / "linen/skin.ini").string());
  form->Show();
  SetActiveWindow(form->WindowHandle());
  const TNativeId formId = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(formId); }));
  engine::TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(v->UseLayeredBorder());
  ASSERT_TRUE(border->Visible());

  TXConnection x;
  const TspFormLayerBorderType types[] = {TspFormLayerBorderType::spflLeft, TspFormLayerBorderType::spflTop,
                                          TspFormLayerBorderType::spflRight,
                                          TspFormLayerBorderType::spflBottom};
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    std::vector<TNativeId> ids;
    for (auto t : types) ids.push_back(GetNativeWindow(border->Window(t)->WindowHandle()));
    ASSERT_TRUE(PumpUntil([&] {
      return std::all_of(ids.begin(), ids.end(), [&](TNativeId id) { return xb->IsMapped(id); });
    })) << "border windows never mapped";
    PumpFor(50);
    xb->Sync();
    const Window formX = static_cast<Window>(xb->XWindowOf(formId));
    const auto order = Stacking(*x, x.Root());
    const auto formAt = std::find(order.begin(), order.end(), formX);
    ASSERT_NE(formAt, order.end());
    for (size_t i = 0; i < 4; ++i) {
      const Window w = static_cast<Window>(xb->XWindowOf(ids[i]));
      XWindowAttributes a{};
      ASSERT_TRUE(XGetWindowAttributes(*x, w, &a));
      EXPECT_EQ(a.depth, 32) << "not ARGB";
      // Where the core put it is where the server has it.
      TRect core;
      GetWindowRect(border->Window(types[i])->WindowHandle(), core);
      EXPECT_EQ(XRect(*x, w), core) << i;
      // Below the form, and nothing but border windows between them.
      const auto at = std::find(order.begin(), order.end(), w);
      ASSERT_NE(at, order.end());
      EXPECT_LT(at - order.begin(), formAt - order.begin()) << i;
      EXPECT_LE(formAt - at, 4) << i;
    }
    // The frame around the form.
    TRect f;
    GetWindowRect(form->WindowHandle(), f);
    const TRect top = XRect(*x, static_cast<Window>(xb->XWindowOf(ids[1])));
    const auto& d = sd->Content().LayerFrame;
    EXPECT_EQ(top.Left, f.Left - d.ClRect.Left);
    EXPECT_EQ(top.Top, f.Top - d.ClRect.Top);
    EXPECT_EQ(top.Width(), f.Width() + d.SourceBitmap()->Width() - d.ClRect.Width());
  };
  check("shown");
  SetWindowPos(form->WindowHandle(), nullptr, 320, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  check("moved");
  SetWindowPos(form->WindowHandle(), nullptr, 0, 0, 480, 330, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  check("resized");
  if (const char* shots = std::getenv("VELVORA_X11_SHOTS")) {
    XImage* img = XGetImage(*x, x.Root(), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (img) {
      TBitmap shot(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
      for (int yy = 0; yy < kScreenHeight; ++yy)
        for (int xx = 0; xx < kScreenWidth; ++xx)
          shot.ScanLine(yy)[xx] = static_cast<uint32_t>(XGetPixel(img, xx, yy)) | 0xFF000000u;
      XDestroyImage(img);
      SavePngToFile(shot, std::string(shots) + "/layered-border.png");
    }
  }
  form->Hide();
  PumpFor(50);
  EXPECT_FALSE(border->Visible());
  Application().DestroyForms();
  ResetWindowCore();
}

// A full-border skin under openbox: the form is all client area, the top border window shows
// the caption bar with its buttons (the server has the pixels we pushed), the button under the
// real pointer turns hot, and a click on the roll-up button rolls the form up to its caption.
TEST(X11LayeredBorder, FullBorderCarriesTheCaptionBarUnderAWindowManager) {
  VELVORA_REQUIRE_X();
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no layered windows";
  TWindowManager wm("openbox");
  VELVORA_REQUIRE_WM(wm);
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));

  auto* form = new TForm(&Application());
  engine::TspVelvora* v = ShowFullBorderForm(form);
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(form->WindowHandle())); }));
  engine::TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(v->FullLayeredBorder());
  ASSERT_TRUE(border->Visible());
  TRect client, f;
  GetClientRect(form->WindowHandle(), client);
  GetWindowRect(form->WindowHandle(), f);
  EXPECT_EQ(client.Width(), f.Width());
  EXPECT_EQ(client.Height(), f.Height());

  TXConnection x;
  const TNativeId topId = GetNativeWindow(border->Window(TspFormLayerBorderType::spflTop)->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(topId); }));
  PumpFor(100);
  xb->Sync();
  const Window topX = static_cast<Window>(xb->XWindowOf(topId));
  // The server's pixels of the top window at a point of its picture (opaque there).
  auto serverPixel = [&](TPoint at) -> uint32_t {
    XImage* img = XGetImage(*x, topX, at.X, at.Y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(img);
    return p;
  };
  auto object = [&](const char* name) { return v->Object(v->GetIndex(name)); };
  const TRect close = object("closebutton")->ObjectRect();
  const TPoint probe{close.Left + 3, (close.Top + close.Bottom) / 2};
  const uint32_t pushed = border->Image(TspFormLayerBorderType::spflTop)->Pixel(probe.X, probe.Y);
  ASSERT_EQ(pushed >> 24, 0xFFu);
  EXPECT_EQ(serverPixel(probe), pushed & 0xFFFFFFu);

  // The real pointer over the close button: it turns hot (red) on the server too.
  TRect top;
  GetWindowRect(border->Window(TspFormLayerBorderType::spflTop)->WindowHandle(), top);
  auto pointTo = [&](const TRect& r) {
    XTestFakeMotionEvent(*x, 0, top.Left + (r.Left + r.Right) / 2, top.Top + (r.Top + r.Bottom) / 2,
                         CurrentTime);
    XSync(*x, False);
  };
  pointTo(close);
  ASSERT_TRUE(PumpUntil([&] { return v->ActiveObject() == v->GetIndex("closebutton"); }));
  auto red = [](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > g + 60 && r > b + 60;
  };
  EXPECT_TRUE(PumpUntil([&] {
    xb->Sync();
    return red(serverPixel(probe));
  }));

  // A click on the roll-up button: the form keeps only the caption bar.
  pointTo(object("rollupbutton")->ObjectRect());
  PumpFor(50);
  XTestFakeButtonEvent(*x, 1, True, CurrentTime);
  XTestFakeButtonEvent(*x, 1, False, CurrentTime);
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] { return v->RollUpState(); }));
  PumpFor(100);
  TRect bottom;
  GetWindowRect(border->Window(TspFormLayerBorderType::spflTop)->WindowHandle(), top);
  GetWindowRect(border->Window(TspFormLayerBorderType::spflBottom)->WindowHandle(), bottom);
  EXPECT_EQ(bottom.Top, top.Bottom);
  if (const char* shots = std::getenv("VELVORA_X11_SHOTS")) {
    XImage* img = XGetImage(*x, x.Root(), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (img) {
      TBitmap shot(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
      for (int yy = 0; yy < kScreenHeight; ++yy)
        for (int xx = 0; xx < kScreenWidth; ++xx)
          shot.ScanLine(yy)[xx] = static_cast<uint32_t>(XGetPixel(img, xx, yy)) | 0xFF000000u;
      XDestroyImage(img);
      SavePngToFile(shot, std::string(shots) + "/full-border.png");
    }
  }
  Application().DestroyForms();
  ResetWindowCore();
}

// A full border while the compositor is killed and started again: unblended, its transparent
// margin would show black around the form and the frame would float over nothing. The form
// takes its frame back and the border windows go; with a compositor again the border carries
// the frame once more. The screen is read at a transparent pixel of the top window, over a
// blue window of the test's own.
TEST(X11LayeredBorder, FullBorderGivesTheFrameBackWhileNoCompositorRuns) {
  VELVORA_REQUIRE_X();
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no layered windows";
  TX11Backend* xb = InstallX11Backend();
  ASSERT_TRUE(xb);
  TXConnection x;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 0x0000FF;
  const Window below = XCreateWindow(*x, x.Root(), 150, 100, 560, 420, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapWindow(*x, below);
  XSync(*x, False);

  auto* form = new TForm(&Application());
  engine::TspVelvora* v = ShowFullBorderForm(form);
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(GetNativeWindow(form->WindowHandle())); }));
  engine::TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(v->FullLayeredBorder());
  engine::TspFormLayerWindow* top = border->Window(TspFormLayerBorderType::spflTop);
  const TNativeId topId = GetNativeWindow(top->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(topId); }));

  // A transparent pixel of the top picture, on the screen.
  const engine::TspBitmap* picture = border->Image(TspFormLayerBorderType::spflTop);
  ASSERT_TRUE(picture);
  TPoint clear{-1, -1};
  for (int py = 0; py < picture->Height() && clear.X < 0; ++py)
    for (int px = 0; px < picture->Width() && clear.X < 0; ++px)
      if ((picture->Pixel(px, py) >> 24) == 0) clear = {px, py};
  ASSERT_GE(clear.X, 0) << "the top picture has no transparent margin";
  TRect topRect;
  GetWindowRect(top->WindowHandle(), topRect);
  const TPoint probe{topRect.Left + clear.X, topRect.Top + clear.Y};
  auto screen = [&] {
    XImage* img = XGetImage(*x, x.Root(), probe.X, probe.Y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return uint32_t{0};
    const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(img);
    return p;
  };
  auto allClient = [&] {
    TRect client, w;
    GetClientRect(form->WindowHandle(), client);
    GetWindowRect(form->WindowHandle(), w);
    return client.Width() == w.Width() && client.Height() == w.Height();
  };
  EXPECT_TRUE(PumpUntil([&] { return screen() == 0x0000FFu; }, 5000)) << "blended: the blue shows through";

  {
    TCompositorOutage outage;
    ASSERT_TRUE(outage.Stopped());
    EXPECT_TRUE(PumpUntil([&] { return !xb->LayeredWindowsAvailable() && !border->Visible(); }))
        << "the border stayed without a compositor";
    EXPECT_FALSE(v->FullLayeredBorder());
    EXPECT_FALSE(allClient()) << "the form did not take its frame back";
    EXPECT_TRUE(PumpUntil([&] { return !xb->IsMapped(topId); }));
    PumpFor(100);
    xb->Sync();
    EXPECT_EQ(screen(), 0x0000FFu) << "the border's transparent margin shows unblended";

    ASSERT_TRUE(outage.Restart());
    // (built again: its windows may be new ones)
    EXPECT_TRUE(PumpUntil([&] {
      engine::TspFormLayerWindow* w = border->Window(TspFormLayerBorderType::spflTop);
      return border->Visible() && w && xb->IsMapped(GetNativeWindow(w->WindowHandle()));
    })) << "the border never came back";
    EXPECT_TRUE(v->FullLayeredBorder());
    EXPECT_TRUE(allClient());
    EXPECT_TRUE(PumpUntil([&] { return screen() == 0x0000FFu; }, 5000));
  }
  Application().DestroyForms();
  XDestroyWindow(*x, below);
  XSync(*x, False);
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
