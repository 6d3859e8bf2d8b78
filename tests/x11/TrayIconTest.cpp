// The tray icon component under a real server: a stand-in tray takes the icon through XEmbed,
// the application minimizes into it, and a click on the docked icon brings the form back.

#include <gtest/gtest.h>

#include <memory>

#include "engine/menus/spTrayIcon.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace velvora::platform::test {
namespace {


// Order matters here: the tray must exist before the icon is set up, and the icon must be docked
// and mapped before the application minimizes, so that minimizing hides the form into the tray
// instead of leaving it without a way back.
TEST(X11TrayIcon, IconDocksAndAClickOnItRestoresTheForm) {
  VELVORA_REQUIRE_X();
  TX11Backend* xb = InstallX11Backend();
  ASSERT_TRUE(xb);
  TXConnection x;
  const Window trayOwner = StartTestTray(*x, x.Root());
  XSelectInput(*x, trayOwner, StructureNotifyMask);
  // InTray is asserted right after the icon's setup with no pumping in between, so the core has to
  // see the tray before that setup starts.
  ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }));

  auto* form = new TForm(&Application());
  form->SetBounds(200, 150, 300, 200);
  Application().SetMainForm(form);
  form->Show();
  auto* tray = new engine::TspTrayIcon(form);
  TBitmap icon(16, 16, TPixelFormat::pf32bit);
  icon.Fill(0xFF20A020u);
  tray->SetIcon(icon);
  tray->SetHint("Velvora");
  tray->SetMinimizeToTray(true);
  // The handler captures the raw icon pointer; the icon is made with the form as its owner
  // argument and is never deleted here, and DestroyForms at the end comes after the last click.
  tray->OnClick = [tray](TObject*) { tray->ShowMainForm(); };
  ASSERT_TRUE(tray->InTray());

  // The stand-in tray docks whatever asks for it.
  const HWND iconWindow = GetTrayIconWindow(tray->GetHandle(), 1);
  ASSERT_NE(iconWindow, nullptr);
  const TNativeId native = GetNativeWindow(iconWindow);
  const Window iconX = static_cast<Window>(xb->XWindowOf(native));
  // DockNextIcon returns the window that asked to dock, so comparing it with iconX checks that the
  // request came from this icon's own window and not from some other client.
  EXPECT_EQ(DockNextIcon(*x, trayOwner), iconX) << "no dock request";
  ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(native); }));
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(native); }));

  Application().Minimize();
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(form->WindowHandle()); }));
  EXPECT_TRUE(tray->FormHidden());

  PumpFor(30);
  XTestFakeMotionEvent(*x, 0, 915, 8, CurrentTime);
  XTestFakeButtonEvent(*x, 1, True, CurrentTime);
  XTestFakeButtonEvent(*x, 1, False, CurrentTime);
  XSync(*x, False);
  // Visible alone is not enough: the form must also have left the iconic state that Minimize put
  // it in.
  ASSERT_TRUE(PumpUntil([&] {
    return IsWindowVisible(form->WindowHandle()) && !IsIconic(form->WindowHandle());
  })) << "the click did not bring the form back";
  EXPECT_FALSE(tray->FormHidden());

  Application().SetMainForm(nullptr);
  Application().DestroyForms();
  ResetWindowCore();
  XDestroyWindow(*x, trayOwner);
  XSync(*x, False);
}

TEST(X11TrayIcon, AFormHiddenInTheTrayComesBackWhenTheTrayDies) {
  // Killed, the tray takes the docked icon down with it; ended, it hands the icon back to the
  // root first. Either way the hidden form comes back: shown, or iconic in the window
  // manager's list where one runs.
  VELVORA_REQUIRE_X();
  // Each case repeats the whole setup from a fresh backend; a case whose window manager does not
  // start records a failure and moves on to the next case instead of skipping the rest.
  const struct {
    const char* name;
    bool handsIconBack;
    const char* windowManager;
  } cases[] = {
      {"killed, no window manager", false, nullptr},
      {"ended, no window manager", true, nullptr},
      {"killed, under openbox", false, "openbox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TWindowManager> wm;
    if (c.windowManager) {
      wm = std::make_unique<TWindowManager>(c.windowManager);
      if (!wm->Running()) {
        ADD_FAILURE() << "no window manager: " << wm->Why();
        continue;
      }
    }
    TX11Backend* xb = InstallX11Backend();
    ASSERT_TRUE(xb);
    TXConnection x;
    const Window trayOwner = StartTestTray(*x, x.Root());
    ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }));

    auto* form = new TForm(&Application());
    form->SetBounds(200, 150, 300, 200);
    Application().SetMainForm(form);
    form->Show();
    const TNativeId formNative = GetNativeWindow(form->WindowHandle());
    // Waiting for the map first means the later check that the form is unmapped really shows that
    // minimizing took it away.
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(formNative); }));
    auto* tray = new engine::TspTrayIcon(form);
    tray->SetMinimizeToTray(true);
    tray->SetIconVisible(true);
    const TNativeId iconNative = GetNativeWindow(GetTrayIconWindow(tray->GetHandle(), 1));
    const Window iconX = static_cast<Window>(xb->XWindowOf(iconNative));
    ASSERT_EQ(DockNextIcon(*x, trayOwner), iconX) << "no dock request";
    ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(iconNative); }));
    Application().Minimize();
    ASSERT_TRUE(PumpUntil([&] { return tray->FormHidden() && !xb->IsMapped(formNative); }));

    // An ending tray unmaps the icon and reparents it to the root before its owner window goes; a
    // killed tray only loses its owner window.
    if (c.handsIconBack) {
      XUnmapWindow(*x, iconX);
      XReparentWindow(*x, iconX, x.Root(), 0, 0);
    }
    XDestroyWindow(*x, trayOwner);
    XSync(*x, False);
    const Window formX = static_cast<Window>(xb->XWindowOf(formNative));
    if (c.windowManager) {
      // WM_STATE value 3 is IconicState in ICCCM, which a running window manager sets when the
      // form is listed as iconic.
      EXPECT_TRUE(PumpUntil([&] { return WmStateOf(*x, formX) == 3; }))
          << "not listed as iconic; WM_STATE " << WmStateOf(*x, formX);
      EXPECT_TRUE(IsIconic(form->WindowHandle()));
    } else {
      // With no window manager nothing lists the form as iconic, so it has to be mapped again and
      // must not be left iconic.
      EXPECT_TRUE(PumpUntil([&] { return xb->IsMapped(formNative); })) << "the form stayed hidden";
      EXPECT_FALSE(IsIconic(form->WindowHandle()));
    }
    EXPECT_FALSE(tray->FormHidden());

    // A tray that starts again docks the icon again.
    const Window tray2 = StartTestTray(*x, x.Root());
    const Window docked = DockNextIcon(*x, tray2);
    EXPECT_NE(docked, 0u) << "no dock request to the next tray";

    // Every iteration tears everything down, including the second tray, so that the next case
    // starts from an empty core and a root window with no tray.
    Application().SetMainForm(nullptr);
    Application().DestroyForms();
    ResetWindowCore();
    XDestroyWindow(*x, tray2);
    XSync(*x, False);
  }
}

}  // namespace
}  // namespace velvora::platform::test
