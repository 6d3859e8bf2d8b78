// The skinned form with its real glow layers, skinned hint and skinned menus, on the headless
// core with the Ember player skin: the play button's glow on hover, an object hint after its
// pause, and the menu button opening a skinned menu in the form's menu mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLinks.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "tests/support/HeadlessWorld.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Ember() {
  return (velvora::test::GeneratedSkinsDir() / "TinyDeck/skins/default/skin.ini").string();
}

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class LinksTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 80, 50, 50);
    v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Ember());
    form->Show();
    hb->Run();
  }
  TRect RectOf(const std::string& name) const { return v->Object(v->GetIndex(name))->ObjectRect(); }
  TPoint Screen(TPoint p) const { return form->ClientToScreen(p); }
  void MoveTo(TPoint client) {
    const TPoint s = Screen(client);
    hb->MouseMove(s.X, s.Y);
    hb->Advance(60);  // one tick of the mouse timer
  }
  // A point of the face that no object covers.
  TPoint Background() const { return {6, RectOf("PlayButton").Bottom + 2}; }
  void Shot(const std::string& name) {
    SavePngToFile(hb->SnapshotScreen(),
                  (velvora::test::TestOutputDir() / ("velvora-links-" + name + ".png")).string());
  }

  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
};

TEST_F(LinksTest, PlayButtonGlowsWhileHoveredAndStopsOnLeave) {
  auto* link = dynamic_cast<TspGlowLayerLink*>(v->GlowLayer());
  ASSERT_NE(link, nullptr);
  TspLayerManager* glow = link->Manager();
  ASSERT_EQ(v->GetIndex("Background"), -1);
  ASSERT_EQ(v->ActiveObject(), -1);

  const TRect play = RectOf("PlayButton");
  MoveTo(Centre(play));
  ASSERT_EQ(v->ActiveObject(), v->GetIndex("PlayButton"));
  ASSERT_TRUE(glow->IsVisible());
  ASSERT_NE(glow->LayerWindow(), nullptr);
  // The glow sits around the button: the skin's offset of 8 up and left of it.
  const TPoint at = Screen({play.Left - 8, play.Top - 8});
  EXPECT_EQ(glow->LayerWindow()->Left(), at.X);
  EXPECT_EQ(glow->LayerWindow()->Top(), at.Y);
  EXPECT_EQ(glow->EndAlphaBlendValue(), 200);
  hb->Advance(400);  // the fade is over
  EXPECT_FALSE(glow->Fading());
  EXPECT_TRUE(hb->IsVisible(GetNativeWindow(glow->LayerWindow()->WindowHandle())));
  Shot("glow");

  MoveTo(Background());
  EXPECT_EQ(v->ActiveObject(), -1);
  EXPECT_FALSE(glow->IsVisible());
  // Buttons without a glow picture show none.
  MoveTo(Centre(RectOf("StopButton")));
  EXPECT_EQ(v->ActiveObject(), v->GetIndex("StopButton"));
  EXPECT_FALSE(glow->IsVisible());
}

TEST_F(LinksTest, ObjectHintShowsAfterThePauseAndHides) {
  auto* hint = new TspSkinHint(form);
  hint->SetSkinData(sd);
  v->SetShowObjectHint(true);
  Application().SetHintPause(500);
  Application().SetHintHidePause(2500);

  MoveTo(Centre(RectOf("PlayButton")));
  EXPECT_FALSE(hint->IsVisible());  // not before the pause
  hb->Advance(300);
  EXPECT_FALSE(hint->IsVisible());
  hb->Advance(300);
  ASSERT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->HintWindow()->Text(), "Play");
  Shot("hint");

  // Leaving the object hides it; the next object starts its own pause.
  MoveTo(Centre(RectOf("StopButton")));
  EXPECT_FALSE(hint->IsVisible());
  hb->Advance(600);
  ASSERT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->HintWindow()->Text(), "Stop");
  MoveTo(Background());
  EXPECT_FALSE(hint->IsVisible());

  // Off: no hint at all.
  v->SetShowObjectHint(false);
  MoveTo(Centre(RectOf("PlayButton")));
  hb->Advance(600);
  EXPECT_FALSE(hint->IsVisible());
}

class MenuLinksTest : public LinksTest {
 protected:
  void SetUp() override {
    LinksTest::SetUp();
    menu = new TPopupMenu(form);
    for (const char* caption : {"Open", "Repeat", "About"}) {
      auto* item = new TMenuItem(menu);
      item->SetCaption(caption);
      const std::string name = caption;
      item->OnClick = [this, name](TObject*) { log.push_back("click " + name); };
      menu->Items().Add(item);
    }
    v->LinkMenu("MenuButton", menu, false);
    v->OnSkinMenuOpen = [this](TObject*) { log.push_back("open"); };
    v->OnSkinMenuClose = [this](TObject*) { log.push_back("close"); };
    Application().OnMessage = [this](MSG& m, bool&) {
      if (m.message == WM_KEYDOWN) log.push_back("app key");
    };
  }
  void PressMenuButton() {
    MoveTo(Centre(RectOf("MenuButton")));
    hb->MouseDown();
    hb->Run();
    hb->MouseUp();
    hb->Run();
  }
  TspSkinMenu* Menu() { return v->HostSkinMenu(); }
  // Keys reach the application's message hook through its own loop.
  void Key(unsigned vk) {
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    Application().ProcessMessages();
  }

  TPopupMenu* menu = nullptr;
  std::vector<std::string> log;
};

TEST_F(MenuLinksTest, ChosenItemRunsOnceAndTheButtonComesBackUp) {
  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  EXPECT_TRUE(v->InMenu());
  EXPECT_TRUE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"open"}));
  // The menu opens below the button.
  TspSkinPopupWindow* w = Menu()->PopupWindow(0);
  TRect wr;
  ASSERT_TRUE(GetWindowRect(w->WindowHandle(), wr));
  const TRect button = RectOf("MenuButton");
  EXPECT_EQ(wr.Top, Screen({0, button.Bottom}).Y);
  Shot("menu");

  // Choose "Repeat".
  const TPoint item = Centre(w->ScreenRectOf(w->Item(1)));
  hb->MouseMove(item.X, item.Y);
  hb->Run();
  hb->MouseDown();
  hb->Run();
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"open", "close", "click Repeat"}));

  // The application's own message handler is back.
  log.clear();
  Key(VK_DOWN);
  EXPECT_EQ(log, (std::vector<std::string>{"app key"}));
}

TEST_F(MenuLinksTest, KeysGoToTheOpenMenuAndEscapeReleasesTheButton) {
  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  log.clear();
  Key(VK_DOWN);
  EXPECT_EQ(Menu()->PopupWindow(0)->ActiveItem(), 1);  // it opened on the first
  Key(VK_ESCAPE);
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));  // the application saw none of them

  // Keys reach the menu again the next time, and Enter chooses.
  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  log.clear();
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "click Repeat"}));
}

TEST_F(MenuLinksTest, MovingTheFormOrPressingOutsideClosesTheMenu) {
  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  SetWindowPos(form->WindowHandle(), nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hb->Run();
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));

  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  MoveTo(Background());
  hb->MouseDown();
  hb->Run();
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "open"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 2);
  for (const auto& e : log) EXPECT_EQ(e.rfind("click", 0), std::string::npos) << e;
}

TEST_F(MenuLinksTest, SkinPopupMenuOfTheFormUsesTheFormsMenu) {
  auto* pm = new TspSkinPopupMenu(form);
  auto* item = new TMenuItem(pm);
  item->SetCaption("Shuffle");
  item->OnClick = [this](TObject*) { log.push_back("click Shuffle"); };
  pm->Items().Add(item);
  const TPoint at = Screen({20, 20});
  pm->Popup(at.X, at.Y);
  hb->Run();
  EXPECT_EQ(pm->ActiveSkinMenu(), Menu());
  ASSERT_TRUE(Menu()->Visible());
  EXPECT_TRUE(v->InMenu());
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_EQ(log, (std::vector<std::string>{"open", "close", "click Shuffle"}));
}

// A skinned popup menu linked to the menu button opens itself: with its own skin data, its
// OnPopup before and its OnMenuClose after, and the button comes back up when it closes.
TEST_F(MenuLinksTest, LinkedSkinPopupMenuOpensWithItsOwnSkinAndEvents) {
  auto* other = new TspSkinData(form);
  other->LoadFromFile(
      (velvora::test::GeneratedSkinsDir() / "TinyDeck/skins/tidepool/skin.ini").string());
  auto* pm = new TspSkinPopupMenu(form);
  pm->SetSkinData(other);
  for (const char* caption : {"Shuffle", "Loop"}) {
    auto* item = new TMenuItem(pm);
    item->SetCaption(caption);
    const std::string name = caption;
    item->OnClick = [this, name](TObject*) { log.push_back("click " + name); };
    pm->Items().Add(item);
  }
  pm->OnPopup = [this](TObject*) { log.push_back("popup"); };
  pm->OnMenuClose = [this](TObject*) { log.push_back("menu close"); };
  v->LinkMenu("MenuButton", pm, true);

  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  EXPECT_EQ(pm->ActiveSkinMenu(), Menu());
  EXPECT_EQ(Menu()->SkinData(), other);  // not the form's skin
  EXPECT_TRUE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"open", "popup"}));
  // Above the button (popupUp).
  TRect wr;
  ASSERT_TRUE(GetWindowRect(Menu()->PopupWindow(0)->WindowHandle(), wr));
  EXPECT_EQ(wr.Bottom, Screen({0, RectOf("MenuButton").Top}).Y);
  Shot("skin-popup-menu");

  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"open", "popup", "close", "menu close", "click Loop"}));

  // A skinned menu with nothing visible opens nothing and leaves no menu mode behind.
  for (int i = 0; i < pm->Items().Count(); ++i) pm->Items().Items(i)->SetVisible(false);
  log.clear();
  PressMenuButton();
  EXPECT_FALSE(Menu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_FALSE(v->ButtonGetDown("MenuButton"));
}

TEST_F(MenuLinksTest, FormFreedWhileItsMenuIsOpen) {
  PressMenuButton();
  ASSERT_TRUE(Menu()->Visible());
  delete form;
  form = nullptr;
  hb->Run();
  // The menu mode gave the application its own handler back.
  log.clear();
  ASSERT_TRUE(Application().OnMessage);
  MSG m;
  m.message = WM_KEYDOWN;
  bool handled = false;
  Application().OnMessage(m, handled);
  EXPECT_EQ(log, (std::vector<std::string>{"app key"}));
  EXPECT_FALSE(handled);
}

}  // namespace
