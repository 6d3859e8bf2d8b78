// The skin-drawn main menu of a skinned form on the headless core, with the generated Linen
// skin that has a menu band and a "MAINMENUITEM" record: which items exist and where they lie,
// hiding what does not fit, opening a sub-menu below its item, moving along the items with the
// pointer and the arrow keys while a menu is open, accelerators and F10, commands of items
// without sub-items, and the items following changes of the menu and of the skin.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraMainMenu.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string MenuStrip() {
  return (velvora::test::GeneratedMenuStripSkinDir() / "linen-menustrip/skin.ini").string();
}
std::string Linen() { return (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string(); }

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class MainMenuTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetCaption("Menus");
    form->SetBounds(100, 100, 420, 260);
    menu = new TMainMenu(form);
    file = Top("FileItem", "&File", {"&Open", "-", "E&xit"});
    edit = Top("EditItem", "&Edit", {"Cu&t", "&Copy"});
    hidden = Top("HiddenItem", "Hidden", {"Nothing"});
    hidden->SetVisible(false);
    view = Top("ViewItem", "&View", {"&Large", "&Small"});
    help = Top("HelpItem", "&Help", {});
    help->OnClick = [this](TObject*) { ++helpClicks; };
    form->SetMenu(menu);
    v = new TspVelvora(form);
    v->OnMainMenuEnter = [this](TObject*) { events.push_back("enter"); };
    v->OnMainMenuExit = [this](TObject*) { events.push_back("exit"); };
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(MenuStrip());
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
  }

  TMenuItem* Top(const std::string& name, const std::string& caption,
                 const std::vector<std::string>& subs) {
    auto* item = new TMenuItem(form);
    item->SetName(name);
    item->SetCaption(caption);
    for (const std::string& s : subs) {
      auto* sub = new TMenuItem(form);
      sub->SetCaption(s);
      sub->OnClick = [this, s](TObject*) { clicked.push_back(s); };
      item->Add(sub);
    }
    menu->Items().Add(item);
    return item;
  }
  TspSkinMainMenuItem* Item(const std::string& name) const {
    for (TspSkinMainMenuItem* m : v->MainMenuItems())
      if (m->IDName() == name) return m;
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (TspSkinMainMenuItem* m : v->MainMenuItems()) n.push_back(m->IDName());
    return n;
  }
  std::string DownName() const {
    TspSkinMainMenuItem* d = v->DownMainMenuItem();
    return d ? d->IDName() : "";
  }
  std::string LitName() const {
    for (TspSkinMainMenuItem* m : v->MainMenuItems())
      if (m->Active()) return m->IDName();
    return "";
  }
  TRect Bounds() const {
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    return r;
  }
  TPoint ScreenOf(const std::string& name) const {
    const TPoint c = Centre(Item(name)->ObjectRect());
    const TRect b = Bounds();
    return {b.Left + c.X, b.Top + c.Y};
  }
  void MoveTo(const std::string& name) {
    const TPoint s = ScreenOf(name);
    hb->MouseMove(s.X, s.Y);
    hb->Advance(60);  // a tick of the mouse timer
  }
  void Press(const std::string& name) {
    MoveTo(name);
    hb->MouseDown();
    hb->MouseUp();
    hb->Run();
  }
  TspSkinMenu* Menu() const { return v->HostSkinMenu(); }
  bool MenuOpen() const { return Menu() && Menu()->Visible(); }
  // The captions the root menu window shows.
  std::vector<std::string> Shown() const {
    std::vector<std::string> c;
    if (!MenuOpen()) return c;
    TspSkinPopupWindow* w = Menu()->PopupWindow(0);
    for (int i = 0; i < w->ItemCount(); ++i)
      if (TMenuItem* mi = w->Item(i)->MenuItem()) c.push_back(mi->Caption());
    return c;
  }
  // Keys reach the application's message filters through its own loop.
  void Key(unsigned vk, uint32_t character = 0) {
    hb->KeyDown(vk, character);
    hb->KeyUp(vk);
    Application().ProcessMessages();
  }
  void AltKey(unsigned vk) {
    hb->KeyDown(VK_MENU);
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    hb->KeyUp(VK_MENU);
    Application().ProcessMessages();
  }
  void Shot(const std::string& name) {
    SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("mainmenu-" + name + ".png"));
  }

  TForm* form = nullptr;
  TMainMenu* menu = nullptr;
  TMenuItem *file = nullptr, *edit = nullptr, *hidden = nullptr, *view = nullptr, *help = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
  std::vector<std::string> events, clicked;
  int helpClicks = 0;
};

// One item per visible top-level item, in menu order, named by the menu item and last in the
// object list; side by side from the main-menu rectangle's left edge, each as wide as the
// record's picture less its text area plus the caption (40 - 24 + text + 2).
TEST_F(MainMenuTest, ItemsLineUpInTheMainMenuRectangle) {
  ASSERT_EQ(Names(), (std::vector<std::string>{"FileItem", "EditItem", "ViewItem", "HelpItem"}));
  const auto& list = v->ObjectList();
  EXPECT_EQ(list.back()->IDName(), "HelpItem");
  EXPECT_EQ(list[list.size() - 4]->IDName(), "FileItem");
  // The skin's rectangle (6, 31, 314, 53) on a window 100 wider than the picture.
  EXPECT_EQ(v->Layout().NewMainMenuRect, (TRect{6, 31, 414, 53}));
  int x = 6;
  TBitmap scratch(1, 1);
  TCanvas c(scratch);
  c.Font().SetName("Tahoma");
  c.Font().SetHeight(13);
  for (TspSkinMainMenuItem* m : v->MainMenuItems()) {
    SCOPED_TRACE(m->IDName());
    const int w = 40 - 24 + c.TextWidth(StripHotkey(m->MenuItem()->Caption())) + 2;
    EXPECT_EQ(m->ObjectRect(), (TRect{x, 31, x + w, 53}));
    EXPECT_TRUE(m->Visible());
    x += w;
  }
  Shot("items");
}

// What the form builds the items from: a menu and the skin's record are both needed.
TEST_F(MainMenuTest, ItemsNeedAMenuAndTheSkinRecord) {
  const struct {
    const char* name;
    bool withMenu;
    bool menuStripSkin;
    size_t items;
  } cases[] = {{"menu, record", true, true, 4},
               {"no menu", false, true, 0},
               {"skin without the record", true, false, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    form->SetMenu(k.withMenu ? menu : nullptr);
    sd->LoadFromFile(k.menuStripSkin ? MenuStrip() : Linen());
    hb->Run();
    EXPECT_EQ(v->MainMenuItems().size(), k.items);
  }
}

// An item that passes the rectangle's right edge is hidden and takes no pointer; it comes
// back with the Enabled it had when there is room again (a disabled item stays disabled).
TEST_F(MainMenuTest, ItemsThatDoNotFitAreHiddenUntilThereIsRoom) {
  // Long captions: the items end far right of the skin's smallest width (200).
  file->SetCaption("&Documents and files");
  edit->SetCaption("&Editing tools");
  view->SetEnabled(false);
  hb->Run();
  ASSERT_GT(Item("ViewItem")->ObjectRect().Right, 210);
  ASSERT_FALSE(Item("ViewItem")->Enabled());
  const int viewRight = Item("ViewItem")->ObjectRect().Right;
  const int helpRight = Item("HelpItem")->ObjectRect().Right;
  // The rectangle ends 6 pixels before the window's right edge.
  const struct {
    int width;
    bool viewShown, helpShown;
  } cases[] = {{helpRight + 6, true, true},
               {helpRight + 5, true, false},
               {viewRight + 5, false, false},
               {420, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.width);
    SetWindowPos(form->WindowHandle(), nullptr, 0, 0, k.width, 260,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
    EXPECT_EQ(Item("ViewItem")->Visible(), k.viewShown);
    EXPECT_EQ(Item("HelpItem")->Visible(), k.helpShown);
    EXPECT_EQ(Item("HelpItem")->Enabled(), k.helpShown);
    EXPECT_FALSE(Item("ViewItem")->Enabled());
    EXPECT_TRUE(Item("FileItem")->Visible());
  }
}

// A press opens the item's sub-menu as a skinned menu right below it and enters main-menu
// mode; moving the pointer onto the next item switches menus without leaving the mode; a
// second press on the open item closes the menu and the mode.
TEST_F(MainMenuTest, PressOpensBelowAndThePointerMovesAlongTheItems) {
  Press("FileItem");
  ASSERT_TRUE(MenuOpen());
  EXPECT_EQ(DownName(), "FileItem");
  EXPECT_TRUE(v->InMainMenu());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"&Open", "-", "E&xit"}));
  TRect popup;
  GetWindowRect(Menu()->PopupWindow(0)->WindowHandle(), popup);
  const TRect b = Bounds();
  EXPECT_EQ(popup.Left, b.Left + Item("FileItem")->ObjectRect().Left);
  EXPECT_EQ(popup.Top, b.Top + Item("FileItem")->ObjectRect().Bottom);
  Shot("file-open");

  const TPoint e = ScreenOf("EditItem");
  hb->MouseMove(e.X, e.Y);
  hb->Run();
  ASSERT_TRUE(MenuOpen());
  EXPECT_EQ(DownName(), "EditItem");
  EXPECT_FALSE(Item("FileItem")->Down());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cu&t", "&Copy"}));
  GetWindowRect(Menu()->PopupWindow(0)->WindowHandle(), popup);
  EXPECT_EQ(popup.Left, b.Left + Item("EditItem")->ObjectRect().Left);
  Shot("edit-open");
  // The pointer over an item without sub-items closes the menu; the mode stays with it lit.
  const TPoint h = ScreenOf("HelpItem");
  hb->MouseMove(h.X, h.Y);
  hb->Run();
  EXPECT_FALSE(MenuOpen());
  EXPECT_TRUE(v->InMainMenu());
  EXPECT_EQ(LitName(), "HelpItem");
  EXPECT_EQ(events, (std::vector<std::string>{"enter"}));

  Press("ViewItem");
  ASSERT_TRUE(MenuOpen());
  EXPECT_EQ(DownName(), "ViewItem");
  Press("ViewItem");  // the same item again
  EXPECT_FALSE(MenuOpen());
  EXPECT_EQ(DownName(), "");
  EXPECT_FALSE(v->InMainMenu());
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
  EXPECT_EQ(helpClicks, 0);
}

// A skin whose main menu lies at the bottom says so: the menus open above their items.
TEST_F(MainMenuTest, MenusOpenAboveWhenTheSkinSaysSo) {
  sd->ChangeContent([](TspSkinContent& c) { c.MainMenuPopupUp = true; });
  Press("EditItem");
  ASSERT_TRUE(MenuOpen());
  TRect popup;
  GetWindowRect(Menu()->PopupWindow(0)->WindowHandle(), popup);
  const TRect b = Bounds();
  EXPECT_EQ(popup.Bottom, b.Top + Item("EditItem")->ObjectRect().Top);
  EXPECT_EQ(popup.Left, b.Left + Item("EditItem")->ObjectRect().Left);
  // The next item's menu too.
  const TPoint f = ScreenOf("FileItem");
  hb->MouseMove(f.X, f.Y);
  hb->Run();
  GetWindowRect(Menu()->PopupWindow(0)->WindowHandle(), popup);
  EXPECT_EQ(popup.Bottom, b.Top + Item("FileItem")->ObjectRect().Top);
}

// Choosing from the open menu runs the command and ends everything.
TEST_F(MainMenuTest, ChoosingASubItemRunsItAndLeavesTheMode) {
  Press("EditItem");
  ASSERT_TRUE(MenuOpen());
  TspSkinPopupWindow* w = Menu()->PopupWindow(0);
  TRect pr;
  GetWindowRect(w->WindowHandle(), pr);
  const TRect copy = w->Item(1)->ObjectRect();
  hb->MouseMove(pr.Left + Centre(copy).X, pr.Top + Centre(copy).Y);
  hb->Advance(60);
  hb->Click(pr.Left + Centre(copy).X, pr.Top + Centre(copy).Y);
  hb->Run();
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Copy"}));
  EXPECT_FALSE(MenuOpen());
  EXPECT_EQ(DownName(), "");
  EXPECT_FALSE(v->InMainMenu());
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
}

// An item without sub-items runs its command on the press, opens nothing and is not left
// down; a disabled item does nothing at all.
TEST_F(MainMenuTest, ItemsWithoutSubItemsRunTheirCommand) {
  Press("HelpItem");
  EXPECT_EQ(helpClicks, 1);
  EXPECT_FALSE(MenuOpen());
  EXPECT_EQ(DownName(), "");
  EXPECT_FALSE(v->InMainMenu());

  help->SetEnabled(false);
  hb->Run();
  ASSERT_FALSE(Item("HelpItem")->Enabled());
  Press("HelpItem");
  EXPECT_EQ(helpClicks, 1);
  EXPECT_EQ(events, (std::vector<std::string>{}));
}

// The keyboard as on a menu bar: Alt + an accelerator opens that item, Left and Right move
// along the items (wrapping, skipping what cannot be chosen) while a menu is open, F10 lights
// the first item and the arrows then open it; Esc leaves.
TEST_F(MainMenuTest, KeyboardMovesAlongTheItems) {
  view->SetEnabled(false);
  hb->Run();
  struct Step {
    const char* what;
    unsigned vk;
    bool alt;
    const char* down;  // the item whose menu is open ("" none)
    const char* lit;   // the lit item
    bool inMode;
  };
  const Step steps[] = {
      {"Alt+E opens Edit", 'E', true, "EditItem", "EditItem", true},
      {"Right skips the disabled View, on to Help (no menu)", VK_RIGHT, false, "", "HelpItem", true},
      {"Right wraps to File, lit only", VK_RIGHT, false, "", "FileItem", true},
      {"Down opens File", VK_DOWN, false, "FileItem", "FileItem", true},
      {"Left wraps to Help", VK_LEFT, false, "", "HelpItem", true},
      {"Left back to Edit, lit", VK_LEFT, false, "", "EditItem", true},
      {"Enter opens Edit", VK_RETURN, false, "EditItem", "EditItem", true},
      {"Left opens File", VK_LEFT, false, "FileItem", "FileItem", true},
      {"Esc closes everything", VK_ESCAPE, false, "", "", false},
      {"F10 lights File", VK_F10, false, "", "FileItem", true},
      {"Right lights Edit", VK_RIGHT, false, "", "EditItem", true},
      {"F10 again leaves", VK_F10, false, "", "", false},
      {"Alt+F opens File", 'F', true, "FileItem", "FileItem", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.alt)
      AltKey(s.vk);
    else
      Key(s.vk);
    EXPECT_EQ(DownName(), s.down);
    EXPECT_EQ(MenuOpen(), *s.down != 0);
    EXPECT_EQ(LitName(), s.lit);
    EXPECT_EQ(v->InMainMenu(), s.inMode);
  }
  // The open menu has its first item selected; Enter runs it.
  Key(VK_RETURN);
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Open"}));
  EXPECT_FALSE(v->InMainMenu());
  // Every entry had one exit: Alt+E .. Esc, F10 .. F10, Alt+F .. the command.
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit", "enter", "exit", "enter", "exit"}));
}

// In main-menu mode a letter key chooses the item with that accelerator; other keys whose
// virtual-key codes happen to equal a letter's character (F4 is 0x73, 's') choose nothing.
TEST_F(MainMenuTest, OnlyLettersAndDigitsAreAccelerators) {
  help->SetCaption("&Support");
  hb->Run();
  Key(VK_F10);
  ASSERT_TRUE(v->InMainMenu());
  Key(VK_F4);
  EXPECT_EQ(helpClicks, 0);
  EXPECT_TRUE(v->InMainMenu());
  Key('S');
  EXPECT_EQ(helpClicks, 1);
  EXPECT_FALSE(v->InMainMenu());
}

// Numbers from a skin are anyone's: a record with rectangles outside its picture, text areas
// turned inside out and huge fixed ends still gives items of a sane size that draw.
TEST_F(MainMenuTest, HostileRecordValuesGiveSaneItems) {
  const struct {
    const char* what;
    std::function<void(TspDataSkinMainMenuItem&)> spoil;
    bool drawn;  // the item still has a picture (and a size)
  } cases[] = {
      {"text area inside out", [](auto& r) { r.TextRct = {2000000000, 5, -2000000000, -7}; }, true},
      {"text area far outside", [](auto& r) { r.TextRct = {-100000, -100000, 100000, 100000}; }, true},
      {"huge and negative ends", [](auto& r) { r.ItemLO = 1 << 30; r.ItemRO = -(1 << 30); }, true},
      {"pictures outside", [](auto& r) { r.SkinRect = {0, 0, 1 << 30, 1 << 30}; r.DownRect = {-5, -5, 5, 5}; }, false},
      {"no active picture", [](auto& r) { r.ActivePictureIndex = 9999; }, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sd->LoadFromFile(MenuStrip());  // the record as the skin has it
    hb->Run();
    auto* record = dynamic_cast<TspDataSkinMainMenuItem*>(
        sd->Content().ObjectList[static_cast<size_t>(sd->GetIndex("MAINMENUITEM"))].get());
    ASSERT_NE(record, nullptr);
    c.spoil(*record);
    v->UpdateMainMenuItems();
    hb->Run();
    ASSERT_EQ(v->MainMenuItems().size(), 4u);
    for (TspSkinMainMenuItem* m : v->MainMenuItems()) {
      EXPECT_LE(m->ObjectRect().Width(), 200);
      EXPECT_LE(m->ObjectRect().Height(), 22);
      EXPECT_EQ(!m->SkinRect().IsEmpty(), c.drawn);
    }
    // Drawn pressed, its menu open; an item without a picture has no size to press.
    Press("EditItem");
    EXPECT_EQ(MenuOpen(), c.drawn);
    Key(VK_ESCAPE);
  }
}

// The items follow the menu: new and renamed top-level items, Enabled, and a menu replaced
// on the form (picked up at the next layout).
TEST_F(MainMenuTest, ItemsFollowChangesOfTheMenu) {
  auto* tools = new TMenuItem(form);
  tools->SetName("ToolsItem");
  tools->SetCaption("&Tools");
  menu->Items().Insert(2, tools);
  hb->Run();
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"FileItem", "EditItem", "ToolsItem", "ViewItem", "HelpItem"}));

  const int before = Item("EditItem")->ObjectRect().Width();
  edit->SetCaption("&Editing");
  edit->SetEnabled(false);
  hb->Run();
  EXPECT_GT(Item("EditItem")->ObjectRect().Width(), before);
  EXPECT_FALSE(Item("EditItem")->Enabled());
  EXPECT_EQ(Item("ToolsItem")->ObjectRect().Left, Item("EditItem")->ObjectRect().Right);

  delete tools;  // the program frees an item
  hb->Run();
  EXPECT_EQ(Names(), (std::vector<std::string>{"FileItem", "EditItem", "ViewItem", "HelpItem"}));

  auto* other = new TMainMenu(form);
  auto* only = new TMenuItem(form);
  only->SetName("OnlyItem");
  only->SetCaption("Only");
  other->Items().Add(only);
  form->SetMenu(other);
  RedrawWindow(form->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  hb->Run();
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnlyItem"}));
}

// A menu change while its menu is open closes it before the items are built again.
TEST_F(MainMenuTest, ChangeWhileOpenClosesTheMenuFirst) {
  Press("FileItem");
  ASSERT_TRUE(MenuOpen());
  file->SetCaption("&Document");
  hb->Run();
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(v->InMainMenu());
  EXPECT_EQ(DownName(), "");
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
  Press("FileItem");
  EXPECT_TRUE(MenuOpen());
}

// Drawn in the frame: the down item with its pressed picture and text colour.
TEST_F(MainMenuTest, DownItemIsDrawnPressed) {
  const TRect r = Item("EditItem")->ObjectRect();
  auto pixelAt = [&](int x, int y) {
    const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
    return PixelToColor(shot.Pixel(x, y)) & 0xFFFFFF;
  };
  const int middle = (r.Top + r.Bottom) / 2;
  const TColor normal = pixelAt(r.Left + 3, middle);
  MoveTo("EditItem");
  const TColor hot = pixelAt(r.Left + 3, middle);
  Press("EditItem");
  ASSERT_TRUE(Item("EditItem")->Down());
  const TColor down = pixelAt(r.Left + 3, middle);
  EXPECT_NE(hot, normal);
  EXPECT_NE(down, hot);
  EXPECT_NE(down, normal);
  Key(VK_ESCAPE);
  EXPECT_EQ(pixelAt(r.Left + 3, middle), hot);  // still under the pointer
  const TRect b = Bounds();
  hb->MouseMove(b.Left + 200, b.Top + 150);
  hb->Advance(60);
  EXPECT_EQ(pixelAt(r.Left + 3, middle), normal);
}

// A client-mode form (the whole window is the skin picture) has the same items, in client
// coordinates, and opens their menus the same way.
TEST_F(MainMenuTest, ClientModeFormsShowTheItemsToo) {
  auto* f = new TForm(&Application());
  f->SetBorderStyle(bsNone);
  f->SetBounds(150, 380, 400, 240);
  auto* m = new TMainMenu(f);
  auto* tools = new TMenuItem(f);
  tools->SetName("ToolsItem");
  tools->SetCaption("&Tools");
  auto* sub = new TMenuItem(f);
  sub->SetCaption("Options");
  tools->Add(sub);
  m->Items().Add(tools);
  f->SetMenu(m);
  auto* cv = new TspVelvora(f);
  cv->SetSupportNCArea(false);
  auto* csd = new TspSkinData(f);
  csd->SetShowLayeredBorders(false);
  cv->SetSkinData(csd);
  csd->LoadFromFile(MenuStrip());
  f->Show();
  SetActiveWindow(f->WindowHandle());
  hb->Run();
  ASSERT_EQ(cv->MainMenuItems().size(), 1u);
  TspSkinMainMenuItem* item = cv->MainMenuItems().front();
  EXPECT_EQ(item->ObjectRect().Left, 6);
  EXPECT_EQ(item->ObjectRect().Top, 31);
  const TPoint at = f->ClientToScreen(Centre(item->ObjectRect()));
  hb->MouseMove(at.X, at.Y);
  hb->Advance(60);
  hb->MouseDown();
  hb->MouseUp();
  hb->Run();
  TspSkinMenu* cm = cv->HostSkinMenu();
  ASSERT_TRUE(cm->Visible());
  EXPECT_TRUE(item->Down());
  TRect popup;
  GetWindowRect(cm->PopupWindow(0)->WindowHandle(), popup);
  EXPECT_EQ(popup.Top, f->ClientToScreen({0, item->ObjectRect().Bottom}).Y);
  Shot("client-mode");
  hb->Click(at.X, at.Y);  // the open item again: closed
  hb->Run();
  EXPECT_FALSE(cm->Visible());
  EXPECT_FALSE(cv->InMainMenu());
}

}  // namespace
