// The tray icon component on the headless core's fake tray and virtual clock: the icon's life in
// the tray, clicks and double clicks, the menus, cycling through an image list, a tray that
// appears late, hiding the main form into the tray and bringing it back, and what happens when
// there is no tray at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/menus/spTrayIcon.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"
#include "engine/menus/SkinHint.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

namespace velvora::engine {
namespace {

using namespace platform;

class TrayIconTest : public velvora::test::HeadlessWorld {
 protected:
  void Install(bool tray) {
    Application().SetShowMainForm(true);
    THeadlessConfig config;
    config.tray = tray;
    HeadlessWorld::Install(std::move(config));
    form = new TForm(&Application());
    form->SetBounds(100, 100, 300, 200);
    Application().SetMainForm(form);
    form->Show();
    hb->Run();
  }
  void SetUp() override { Install(true); }
  void TearDown() override {
    HeadlessWorld::TearDown();
    Application().SetShowMainForm(true);
  }
  HWND IconWindow(TspTrayIcon* t) { return GetTrayIconWindow(t->GetHandle(), 1); }
  std::string Tip(TspTrayIcon* t) { return hb->Title(GetNativeWindow(IconWindow(t))); }
  void DblClick(TspTrayIcon* t) {
    hb->DoubleClickTrayIcon(GetNativeWindow(IconWindow(t)));
    hb->Run();
  }
  void Click(TspTrayIcon* t, TMouseButton b = TMouseButton::Left) {
    hb->ClickTrayIcon(GetNativeWindow(IconWindow(t)), b);
    hb->Run();
  }
  void PastDoubleClickTime() { hb->Advance(GetDoubleClickTime() + 1); }
  bool FormShowing() { return IsWindowVisible(form->WindowHandle()) && !IsIconic(form->WindowHandle()); }

  TForm* form = nullptr;
};

TEST_F(TrayIconTest, IconComesAndGoesWithIconVisibleAndCarriesItsTip) {
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  ASSERT_EQ(hb->TrayIcons().size(), 1u);
  EXPECT_TRUE(tray->InTray());
  EXPECT_EQ(hb->TrayIcons()[0], GetNativeWindow(IconWindow(tray)));

  tray->SetHint("Velvora");
  EXPECT_EQ(Tip(tray), "Velvora");
  tray->SetShowHint(false);
  EXPECT_EQ(Tip(tray), "");
  tray->SetShowHint(true);
  // 200 characters, two bytes each: the tip keeps 127 whole characters.
  std::string longHint;
  for (int i = 0; i < 200; ++i) longHint += "\xC3\xA9";
  tray->SetHint(longHint);
  EXPECT_EQ(Tip(tray), longHint.substr(0, 254));

  TBitmap red(16, 16, TPixelFormat::pf32bit);
  red.Fill(0xFFE02020u);
  tray->SetIcon(red);
  EXPECT_EQ(tray->Icon().Pixel(3, 3), 0xFFE02020u);
  EXPECT_TRUE(tray->Refresh());

  tray->SetIconVisible(false);
  hb->Run();
  EXPECT_TRUE(hb->TrayIcons().empty());
  EXPECT_EQ(IconWindow(tray), nullptr);
  EXPECT_FALSE(tray->InTray());
  tray->SetActive(true);
  hb->Run();
  EXPECT_EQ(hb->TrayIcons().size(), 1u);

  delete tray;
  hb->Run();
  EXPECT_TRUE(hb->TrayIcons().empty());
}

TEST_F(TrayIconTest, ClicksAndDoubleClicksRaiseTheirEvents) {
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  int clicks = 0, dbl = 0;
  std::vector<std::string> mouse;
  tray->OnClick = [&](TObject*) { ++clicks; };
  tray->OnDblClick = [&](TObject*) { ++dbl; };
  tray->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int, int) {
    mouse.push_back(std::string("down") + (b == mbLeft ? "L" : b == mbRight ? "R" : "M") +
                    ((s & (b == mbLeft ? ssLeft : ssRight)) ? "+" : ""));
  };
  tray->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
    mouse.push_back(std::string("up") + (b == mbLeft ? "L" : "R"));
  };

  // A single click is known once the double-click time is over.
  Click(tray);
  EXPECT_EQ(clicks, 0);
  PastDoubleClickTime();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(mouse, (std::vector<std::string>{"downL+", "upL"}));

  // A double click fires OnDblClick and no click.
  mouse.clear();
  DblClick(tray);
  PastDoubleClickTime();
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(clicks, 1);

  // Right button: down and up, no click.
  mouse.clear();
  Click(tray, mbRight);
  PastDoubleClickTime();
  EXPECT_EQ(mouse, (std::vector<std::string>{"downR+", "upR"}));
  EXPECT_EQ(clicks, 1);

  // Disabled: nothing.
  tray->SetEnabled(false);
  mouse.clear();
  Click(tray);
  DblClick(tray);
  PastDoubleClickTime();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dbl, 1);
  EXPECT_TRUE(mouse.empty());
}

TEST_F(TrayIconTest, MenuOpensOnTheRightButtonAndItsDefaultItemRunsOnADoubleClick) {
  auto* tray = new TspTrayIcon(form);
  auto* menu = new TPopupMenu(form);
  int opened = 0, defaults = 0, others = 0;
  menu->OnPopup = [&](TObject*) { ++opened; };
  auto* other = new TMenuItem(nullptr);
  other->SetCaption("Other");
  other->OnClick = [&](TObject*) { ++others; };
  auto* def = new TMenuItem(nullptr);
  def->SetCaption("Show");
  def->SetDefault(true);
  def->OnClick = [&](TObject*) { ++defaults; };
  menu->Items().Add(other);
  menu->Items().Add(def);
  tray->SetPopupMenu(menu);
  hb->Run();

  Click(tray, mbRight);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu->PopupComponent(), tray);
  menu->CloseMenu();
  hb->Run();

  DblClick(tray);
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(others, 0);

  // The left button opening the menu: no default item on a double click.
  tray->SetPopupByLeftButton(true);
  Click(tray);
  EXPECT_EQ(opened, 2);
  menu->CloseMenu();
  hb->Run();

  // A menu freed under the component is dropped, not opened.
  delete menu;
  EXPECT_EQ(tray->PopupMenu(), nullptr);
  Click(tray, mbRight);
}

TEST_F(TrayIconTest, CyclingStepsThroughTheListOnTheTimer) {
  auto* tray = new TspTrayIcon(form);
  auto* list = new TImageList(form);
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (uint32_t c : colours) {
    TBitmap b(16, 16, TPixelFormat::pf32bit);
    b.Fill(c);
    list->Add(b);
  }
  std::vector<int> next;
  std::vector<uint32_t> shown;
  tray->OnCycle = [&](TObject*, int n) {
    next.push_back(n);
    shown.push_back(tray->Icon().Pixel(8, 8));
  };
  tray->Animate(list, 100);
  hb->Run();
  for (int i = 0; i < 5; ++i) hb->Advance(100);
  // NextIndex names an icon that exists: after the last one comes the first.
  EXPECT_EQ(next, (std::vector<int>{1, 2, 0, 1, 2}));
  EXPECT_EQ(shown, (std::vector<uint32_t>{colours[0], colours[1], colours[2], colours[0], colours[1]}));

  tray->StopAnimation();
  hb->Advance(500);
  EXPECT_EQ(next.size(), 5u);

  // The index is kept inside the list; without a list (or with an empty one) it stays 0.
  tray->SetIconIndex(7);
  EXPECT_EQ(tray->IconIndex(), 2);
  EXPECT_EQ(tray->Icon().Pixel(8, 8), colours[2]);
  tray->SetIconIndex(-3);
  EXPECT_EQ(tray->IconIndex(), 0);
  list->Clear();
  tray->SetCycleIcons(true);
  hb->Advance(300);
  EXPECT_EQ(next.size(), 5u);
  tray->SetIconIndex(2);
  EXPECT_EQ(tray->IconIndex(), 0);
  delete list;
  EXPECT_EQ(tray->IconList(), nullptr);
  hb->Advance(300);
  EXPECT_EQ(next.size(), 5u);
}

TEST_F(TrayIconTest, ATrayAppearingLaterGetsTheIconAgain) {
  Install(false);
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  EXPECT_FALSE(tray->InTray());
  EXPECT_TRUE(hb->TrayIcons().empty());

  hb->SetTrayPresent(true);
  hb->Run();
  EXPECT_TRUE(tray->InTray());
  ASSERT_EQ(hb->TrayIcons().size(), 1u);

  // The tray restarts: the icon is docked again, once.
  hb->SetTrayPresent(false);
  hb->Run();
  hb->SetTrayPresent(true);
  hb->Run();
  EXPECT_EQ(hb->TrayIcons().size(), 1u);

  // An icon switched off stays away.
  tray->SetIconVisible(false);
  hb->SetTrayPresent(false);
  hb->Run();
  hb->SetTrayPresent(true);
  hb->Run();
  EXPECT_TRUE(hb->TrayIcons().empty());
}

TEST_F(TrayIconTest, MinimizingHidesIntoTheTrayAndADoubleClickBringsTheFormBack) {
  auto* tray = new TspTrayIcon(form);
  tray->SetIconVisible(false);
  tray->SetMinimizeToTray(true);
  std::vector<UINT> received;
  SetWindowSubclass(
      form->WindowHandle(),
      [&](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == kTrayShowMainFormMessage) received.push_back(m);
        return DefSubclassProc(h, m, w, l);
      },
      77);
  hb->Run();
  EXPECT_TRUE(hb->TrayIcons().empty());

  Application().Minimize();
  hb->Run();
  EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
  EXPECT_TRUE(tray->FormHidden());
  ASSERT_EQ(hb->TrayIcons().size(), 1u);

  DblClick(tray);
  EXPECT_TRUE(FormShowing());
  EXPECT_FALSE(Application().Minimized());
  EXPECT_EQ(form->Tag(), -10000);
  EXPECT_EQ(received.size(), 1u);
  // The icon was there only for the hidden form.
  EXPECT_TRUE(hb->TrayIcons().empty());
  EXPECT_FALSE(tray->IconVisible());
}

TEST_F(TrayIconTest, WithoutATrayTheFormIsMinimizedNeverHidden) {
  Install(false);
  auto* tray = new TspTrayIcon(form);
  tray->SetMinimizeToTray(true);
  Application().Minimize();
  hb->Run();
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
  EXPECT_TRUE(IsIconic(form->WindowHandle()));
  EXPECT_FALSE(tray->FormHidden());
  Application().Restore();
  hb->Run();
  EXPECT_TRUE(FormShowing());

  // Asked directly, too.
  EXPECT_FALSE(tray->HideMainForm());
  hb->Run();
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
}

TEST_F(TrayIconTest, MinimizedOnStartShowsOnlyTheIconWhenThereIsATray) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    Install(present);
    form->Hide();
    Application().SetShowMainForm(true);
    auto* tray = new TspTrayIcon(form);
    tray->SetMinimizedOnStart(true);
    EXPECT_TRUE(tray->MinimizeToTray());
    if (present) {
      EXPECT_FALSE(Application().ShowMainForm());
      EXPECT_EQ(hb->TrayIcons().size(), 1u);
      tray->ShowMainForm();
      hb->Run();
      EXPECT_TRUE(FormShowing());
    } else {
      // The program starts minimized, reachable from the task bar.
      EXPECT_TRUE(Application().ShowMainForm());
      EXPECT_EQ(form->WindowState(), wsMinimized);
    }
  }
}

TEST_F(TrayIconTest, FreeingTheComponentBringsBackAFormHiddenInTheTray) {
  auto* tray = new TspTrayIcon(form);
  ASSERT_TRUE(tray->HideMainForm());
  hb->Run();
  EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
  delete tray;
  hb->Run();
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
}

TEST_F(TrayIconTest, AFormHiddenInTheTrayComesBackWhenTheTrayEnds) {
  // The form comes back minimized where a task bar lists it, else shown. An icon that shows
  // always docks again in the next tray; one that showed only for the hidden form does not.
  const struct {
    bool taskbar, iconAlways;
  } cases[] = {{true, false}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "taskbar " << c.taskbar << ", icon always " << c.iconAlways);
    Install(true);
    hb->SetTaskbarPresent(c.taskbar);
    auto* tray = new TspTrayIcon(form);
    tray->SetIconVisible(c.iconAlways);
    ASSERT_TRUE(tray->HideMainForm());
    hb->Run();
    ASSERT_FALSE(IsWindowVisible(form->WindowHandle()));
    hb->SetTrayPresent(false);
    hb->Run();
    EXPECT_FALSE(tray->FormHidden());
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    EXPECT_EQ(IsIconic(form->WindowHandle()), c.taskbar);
    hb->SetTrayPresent(true);
    hb->Run();
    EXPECT_EQ(hb->TrayIcons().size(), c.iconAlways ? 1u : 0u);
    delete tray;
  }
}

TEST_F(TrayIconTest, SkinnedFormHidesIntoItsTrayIconComponent) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    Install(present);
    auto* v = new TspVelvora(form);
    auto* tray = new TspTrayIcon(form);
    tray->SetIconVisible(false);
    tray->SetHint("Deck");
    int toTray = 0, fromTray = 0;
    v->OnMinimizeToTray = [&](TObject*) { ++toTray; };
    v->OnRestoreFromTray = [&](TObject*) { ++fromTray; };
    v->MinimizeToTray();
    hb->Run();
    if (!present) {
      EXPECT_FALSE(v->InTray());
      EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
      EXPECT_TRUE(IsIconic(form->WindowHandle()));
      continue;
    }
    EXPECT_TRUE(v->InTray());
    EXPECT_EQ(toTray, 1);
    // One icon, the component's: its tip, its owner.
    ASSERT_EQ(hb->TrayIcons().size(), 1u);
    EXPECT_EQ(Tip(tray), "Deck");
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    DblClick(tray);
    EXPECT_FALSE(v->InTray());
    EXPECT_EQ(fromTray, 1);
    EXPECT_TRUE(FormShowing());
    EXPECT_TRUE(hb->TrayIcons().empty());

    // Restored by the program instead.
    v->MinimizeToTray();
    hb->Run();
    ASSERT_TRUE(v->InTray());
    v->RestoreFromTray();
    hb->Run();
    EXPECT_EQ(fromTray, 2);
    EXPECT_TRUE(FormShowing());
  }
}

// The owner form's procedure: shown by a direct call while the application is down, the
// application comes back and the form is in front; activated again, the control that had the
// focus has it again.
class TFocusPiece : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

TEST_F(TrayIconTest, OwnerFormComesBackInFrontAndGetsItsFocusBack) {
  new TspTrayIcon(form);
  auto* first = new TFocusPiece(form);
  first->SetParent(form);
  first->SetBounds(10, 10, 60, 20);
  auto* second = new TFocusPiece(form);
  second->SetParent(form);
  second->SetBounds(10, 40, 60, 20);
  auto* other = new TForm(&Application());
  other->SetBounds(500, 300, 200, 150);
  other->Show();
  hb->Run();

  Application().Minimize();
  form->Hide();
  hb->Run();
  ASSERT_TRUE(Application().Minimized());
  form->Show();
  hb->Run();
  EXPECT_FALSE(Application().Minimized());
  EXPECT_TRUE(FormShowing());
  EXPECT_EQ(GetForegroundWindow(), form->WindowHandle());

  SetFocus(second->WindowHandle());
  ASSERT_EQ(GetFocus(), second->WindowHandle());
  SetActiveWindow(other->WindowHandle());
  hb->Run();
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  EXPECT_EQ(GetFocus(), second->WindowHandle());
}

// A balloon is a skinned hint beside the icon: title, glyph and text, cut to their lengths,
// above an icon in the lower half of the screen; a click on it hides it and raises
// OnBalloonHintClick, and it goes by itself after its time.
TEST_F(TrayIconTest, BalloonHintShowsBesideTheIconAndGoesOnClickOrTime) {
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  ASSERT_TRUE(tray->InTray());
  int clicks = 0;
  tray->OnBalloonHintClick = [&](TObject*) { ++clicks; };
  // Cut to 255 characters and wrapped at spaces (a word longer than a line is cut).
  std::string longText = "Converting@1 of 3 " + std::string(290, 'x');
  ASSERT_TRUE(tray->ShowBalloonHint(std::string(80, 't'), longText, spbitWarning));
  hb->Run();
  ASSERT_TRUE(tray->BalloonVisible());
  // The balloon is the tray icon's own: the program's control hints keep their plain window.
  ASSERT_TRUE(Application().HintWindowFactory);
  EXPECT_EQ(dynamic_cast<TspSkinHintWindow*>(Application().HintWindowFactory().get()), nullptr);
  TspSkinHintWindow* w = tray->BalloonHint()->HintWindow();
  const std::string x48(48, 'x');
  // 18 characters, then 237 x: four full lines and 45.
  EXPECT_EQ(w->Text(), "Converting@1 of 3\n" + x48 + "\n" + x48 + "\n" + x48 + "\n" + x48 +
                           "\n" + std::string(45, 'x'));
  TRect icon, balloon;
  ASSERT_TRUE(GetWindowRect(IconWindow(tray), icon));
  ASSERT_TRUE(GetWindowRect(w->WindowHandle(), balloon));
  EXPECT_EQ(balloon.Bottom, icon.Top - 2);  // the fake tray is at the bottom of the screen
  EXPECT_LE(balloon.Right, 1024);
  EXPECT_GE(balloon.Left, 0);
  SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("tray-balloon.png"));

  // A click on it.
  const TPoint c{(balloon.Left + balloon.Right) / 2, (balloon.Top + balloon.Bottom) / 2};
  hb->Click(c.X, c.Y);
  hb->Run();
  EXPECT_FALSE(tray->BalloonVisible());
  EXPECT_EQ(clicks, 1);

  // Its time runs out; HideBalloonHint hides one before that.
  ASSERT_TRUE(tray->ShowBalloonHint("Done", "Converted 3 files", spbitInfo));
  hb->Advance(TspTrayIcon::kBalloonTimeoutMs - 10);
  EXPECT_TRUE(tray->BalloonVisible());
  hb->Advance(20);
  EXPECT_FALSE(tray->BalloonVisible());
  ASSERT_TRUE(tray->ShowBalloonHint("Done", "again", spbitNone));
  EXPECT_TRUE(tray->HideBalloonHint());
  EXPECT_FALSE(tray->BalloonVisible());
  EXPECT_EQ(clicks, 1);

  // Not in the tray: no balloon.
  tray->SetIconVisible(false);
  EXPECT_FALSE(tray->ShowBalloonHint("Done", "gone", spbitError));
  EXPECT_FALSE(tray->BalloonVisible());
}

// A skinned balloon (the owner form's active skinned hint gives its skin) takes the new look
// when the skin changes while it shows, and stays beside the icon; a balloon shown afresh has
// the same place and size.
TEST_F(TrayIconTest, SkinnedBalloonStaysBesideTheIconWhenItsSkinChanges) {
  TspSkinData skin(nullptr);
  skin.LoadFromFile((velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string());
  ASSERT_NE(skin.ActivePicture(skin.Content().HintWindow.WindowPictureIndex), nullptr);
  auto* skinned = new TspSkinHint(form);
  skinned->SetSkinData(&skin);
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  ASSERT_TRUE(tray->ShowBalloonHint("Done", "Converted 3 files", spbitInfo));
  hb->Run();
  TspSkinHintWindow* w = tray->BalloonHint()->HintWindow();
  EXPECT_EQ(w->SkinInUse(), &skin);
  TRect icon, before;
  ASSERT_TRUE(GetWindowRect(IconWindow(tray), icon));
  ASSERT_TRUE(GetWindowRect(w->WindowHandle(), before));
  ASSERT_EQ(before.Bottom, icon.Top - 2);

  // Wider margins around the text: a larger balloon.
  skin.ChangeContent([](TspSkinContent& c) {
    TRect& r = c.HintWindow.ClRect;
    r = {r.Left + 6, r.Top + 6, r.Right - 6, r.Bottom - 6};
  });
  hb->Run();
  ASSERT_TRUE(tray->BalloonVisible());
  TRect changed;
  ASSERT_TRUE(GetWindowRect(w->WindowHandle(), changed));
  EXPECT_GT(changed.Width(), before.Width());
  EXPECT_GT(changed.Height(), before.Height());
  EXPECT_EQ(changed.Bottom, icon.Top - 2);
  SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("tray-balloon-reskinned.png"));

  ASSERT_TRUE(tray->ShowBalloonHint("Done", "Converted 3 files", spbitInfo));
  hb->Run();
  TRect fresh;
  ASSERT_TRUE(GetWindowRect(w->WindowHandle(), fresh));
  EXPECT_EQ(fresh, changed);
  delete tray;
  delete skinned;
}

// Where the desktop runs a notification server the balloon is a desktop notification (no
// window of ours): title, text and icon type as given, cut to their lengths; a click raises
// OnBalloonHintClick once, closing by time does not; a new balloon takes the old one's place,
// HideBalloonHint takes it away, and so does taking the icon out of the tray.
TEST_F(TrayIconTest, BalloonIsADesktopNotificationWhereAServerRuns) {
  hb->SetNotificationServer(true);
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  ASSERT_TRUE(tray->InTray());
  int clicks = 0;
  tray->OnBalloonHintClick = [&](TObject*) { ++clicks; };
  const auto shown = [&] { return hb->Notifications(); };

  ASSERT_TRUE(tray->ShowBalloonHint(std::string(80, 't'), "Converting 1 of 3 " + std::string(290, 'x'), spbitWarning));
  hb->Run();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].request.title, std::string(63, 't'));
  EXPECT_EQ(shown()[0].request.text, "Converting 1 of 3 " + std::string(255 - 18, 'x'));  // not wrapped: the server lays it out
  EXPECT_EQ(shown()[0].request.icon, TNotificationRequest::TIcon::Warning);
  EXPECT_EQ(shown()[0].request.timeoutMs, int(TspTrayIcon::kBalloonTimeoutMs));
  EXPECT_TRUE(tray->BalloonVisible());
  EXPECT_TRUE(!tray->BalloonHint() || !tray->BalloonHint()->IsVisible());  // no skinned one beside it

  hb->ClickNotification(shown()[0].id);
  hb->Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(tray->BalloonVisible());

  // Closed by its time: no click.
  ASSERT_TRUE(tray->ShowBalloonHint("Done", "Converted 3 files", spbitInfo));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].request.icon, TNotificationRequest::TIcon::Information);
  hb->ExpireNotification(shown()[0].id);
  hb->Run();
  EXPECT_FALSE(tray->BalloonVisible());
  EXPECT_EQ(clicks, 1);

  // One at a time, and taken away by the program; a late click on a taken one counts nothing.
  ASSERT_TRUE(tray->ShowBalloonHint("First", "one", spbitNone));
  const uint32_t first = shown()[0].id;
  ASSERT_TRUE(tray->ShowBalloonHint("Second", "two", spbitError));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].request.title, "Second");
  EXPECT_EQ(shown()[0].request.icon, TNotificationRequest::TIcon::Error);
  hb->ClickNotification(first);
  hb->Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(tray->HideBalloonHint());
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(tray->BalloonVisible());

  ASSERT_TRUE(tray->ShowBalloonHint("Third", "three", spbitNone));
  tray->SetIconVisible(false);
  hb->Run();
  EXPECT_TRUE(shown().empty());
}

TEST_F(TrayIconTest, ABalloonTheServerDoesNotTakeShowsSkinnedInsteadNeverBoth) {
  // The notification server hangs or ends before it takes the balloon: the skinned balloon
  // shows beside the icon with the same texts, and goes on its click as usual.
  hb->SetNotificationServer(true);
  auto* tray = new TspTrayIcon(form);
  hb->Run();
  ASSERT_TRUE(tray->InTray());
  int clicks = 0;
  tray->OnBalloonHintClick = [&](TObject*) { ++clicks; };
  ASSERT_TRUE(tray->ShowBalloonHint("Stopped", "the server hangs", spbitWarning));
  ASSERT_EQ(hb->Notifications().size(), 1u);
  EXPECT_TRUE(!tray->BalloonHint() || !tray->BalloonHint()->IsVisible());
  hb->LeaveNotificationUnanswered(hb->Notifications()[0].id);
  hb->Run();
  EXPECT_TRUE(hb->Notifications().empty());
  ASSERT_TRUE(tray->BalloonHint());
  EXPECT_TRUE(tray->BalloonHint()->IsVisible()) << "no balloon at all";
  EXPECT_TRUE(tray->BalloonVisible());
  // A late report for it changes nothing; hiding takes the skinned one away.
  EXPECT_TRUE(tray->HideBalloonHint());
  EXPECT_FALSE(tray->BalloonVisible());
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace velvora::engine
