// Menus: command dispatch, the plain popup window, merging by group index, separator clean-up,
// shortcut text.

#include <functional>

#include "platform/vcl/Action.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

// Item creates an item owned by owner and appends it to parent with the given group index. It
// returns the item so tests can attach handlers or change it.
TMenuItem* Item(TComponent* owner, TMenuItem* parent, const std::string& caption,
                uint8_t group = 0) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  item->SetGroupIndex(group);
  parent->Add(item);
  return item;
}

TEST_F(VclTest, CommandsReachTheirItems) {
  TForm* form = NewForm(100, 100, 200, 150);
  auto* bar = new TMainMenu(form);
  form->SetMenu(bar);
  TMenuItem* file = Item(form, &bar->Items(), "&File");
  TMenuItem* open = Item(form, file, "&Open");
  std::vector<std::string> clicks;
  open->OnClick = [&](TObject*) { clicks.push_back("open"); };
  auto* popup = new TPopupMenu(form);
  TMenuItem* cut = Item(form, &popup->Items(), "Cu&t");
  cut->OnClick = [&](TObject*) { clicks.push_back("cut"); };
  TMenuItem* off = Item(form, &popup->Items(), "Off");
  off->SetEnabled(false);
  off->OnClick = [&](TObject*) { clicks.push_back("off"); };

  // IDOK and IDCANCEL are 1 and 2.
  EXPECT_GE(open->Command(), 0x100);  // never IDOK or IDCANCEL
  EXPECT_NE(open->Command(), cut->Command());
  // The low word of WPARAM is the item's command, and the notification code is 0.
  SendMessage(form->WindowHandle(), WM_COMMAND, MAKEWPARAM(open->Command(), 0), 0);
  // The popup's item is reached through the form as well as through the popup list window, which
  // is why "cut" appears twice in expected.
  SendMessage(form->WindowHandle(), WM_COMMAND, MAKEWPARAM(cut->Command(), 0), 0);
  SendMessage(PopupListWindow(), WM_COMMAND, MAKEWPARAM(cut->Command(), 0), 0);
  // The command of the disabled item is dropped, so "off" is missing from expected.
  SendMessage(form->WindowHandle(), WM_COMMAND, MAKEWPARAM(off->Command(), 0), 0);
  // IDOK matches no item and clicks nothing.
  SendMessage(form->WindowHandle(), WM_COMMAND, IDOK, 0);
  const std::vector<std::string> expected = {"open", "cut", "cut"};
  EXPECT_EQ(clicks, expected);

  // An item freed by its owner leaves the menu and its command finds nothing.
  const uint16_t command = open->Command();
  // Deleting the item removes it from file, so a saved command number stops dispatching.
  delete open;
  EXPECT_EQ(file->Count(), 0);
  EXPECT_FALSE(bar->DispatchCommand(command));
}

TEST_F(VclTest, PlainPopupMenuDispatchesTheClickedItem) {
  TForm* form = NewForm(100, 100, 300, 200);
  auto* popup = new TPopupMenu(form);
  form->SetPopupMenu(popup);
  std::vector<std::string> clicks;
  TMenuItem* first = Item(form, &popup->Items(), "&First");
  first->OnClick = [&](TObject*) { clicks.push_back("first"); };
  Item(form, &popup->Items(), "-");
  TMenuItem* more = Item(form, &popup->Items(), "&More");
  TMenuItem* deep = Item(form, more, "&Deep");
  deep->OnClick = [&](TObject*) { clicks.push_back("deep"); };
  int closes = 0;
  popup->OnClose = [&](TObject*) { ++closes; };
  form->Show();
  hb->Run();

  // A right click on the form opens the menu at the pointer.
  const TPoint o = form->ClientOrigin();
  // A right click on the form opens its popup menu at the pointer, and PopupComponent reports the
  // form.
  hb->Click(o.X + 40, o.Y + 50, TMouseButton::Right);
  hb->Run();
  ASSERT_TRUE(popup->IsOpen());
  EXPECT_EQ(popup->PopupComponent(), form);
  // There is one window for each open menu level.
  std::vector<HWND> windows = popup->PopupWindows();
  ASSERT_EQ(windows.size(), 1u);
  TRect r;
  GetWindowRect(windows[0], r);
  EXPECT_EQ((TPoint{r.Left, r.Top}), (TPoint{o.X + 40, o.Y + 50}));
  // Items: 3 px edge, 20 px items, 7 px separator. Hovering "More" opens its sub-menu.
  hb->MouseMove(r.Left + 20, r.Top + 3 + 20 + 7 + 10);
  // The pointer sits 3 + 20 + 7 + 10 = 40 px below the menu top, which is the middle of "More",
  // the third entry after First and the separator.
  hb->Run();
  windows = popup->PopupWindows();
  ASSERT_EQ(windows.size(), 2u);
  TRect sub;
  GetWindowRect(windows[1], sub);
  // The sub-menu opens to the right, overlapping the parent by at most 2 px.
  EXPECT_GE(sub.Left, r.Right - 2);
  // An offset of 3 + 10 is the middle of Deep, the sub-menu's only item. Clicking it closes the
  // whole chain once and destroys its windows.
  hb->Click(sub.Left + 20, sub.Top + 3 + 10);
  hb->Run();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(IsWindow(windows[0]));
  EXPECT_EQ(clicks, std::vector<std::string>{"deep"});
  EXPECT_EQ(closes, 1);

  // A press outside closes the menu without a command.
  popup->Popup(o.X + 10, o.Y + 10);
  // The point 250, 150 in client coordinates is outside the menu opened at 10, 10. The press
  // closes it without running a command, and capture is released afterwards.
  hb->Click(o.X + 250, o.Y + 150);
  hb->Run();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);

  // Near the right and bottom edge of the work area the menu opens to the left and above.
  popup->Popup(1020, 720);
  // Anchored at 1020, 720, the menu's right and bottom edges fall exactly on the anchor, so it
  // extends left and up.
  GetWindowRect(popup->PopupWindows().at(0), r);
  EXPECT_EQ(r.Right, 1020);
  EXPECT_EQ(r.Bottom, 720);
  // The menu is closed here so it is not left open at the end of the test.
  popup->CloseMenu();
}

// Main groups are 0, 1, 5 and 9, and child groups are 1 and 3. Child's group 1 replaces main's
// Edit, and Tools (group 3) is inserted between Edit2 and Window.
TEST_F(VclTest, MainMenusMergeByGroupIndex) {
  TForm* form = NewForm(10, 10, 100, 100);
  auto* main = new TMainMenu(form);
  auto* child = new TMainMenu(form);
  Item(form, &main->Items(), "File", 0);
  Item(form, &main->Items(), "Edit", 1);
  Item(form, &main->Items(), "Window", 5);
  Item(form, &main->Items(), "Help", 9);
  TMenuItem* childEdit = Item(form, &child->Items(), "Edit2", 1);
  Item(form, &child->Items(), "Tools", 3);
  TMenuItem* run = Item(form, childEdit, "Run");
  run->SetShortCut(TextToShortCut("F9"));
  int runs = 0;
  run->OnClick = [&](TObject*) { ++runs; };

  auto captions = [&] {
    std::string s;
    for (TMenuItem* i : main->MergedItems()) s += i->Caption() + " ";
    return s;
  };
  EXPECT_EQ(captions(), "File Edit Window Help ");
  main->Merge(child);
  EXPECT_EQ(captions(), "File Edit2 Tools Window Help ");
  // run's command and its F9 shortcut both reach it through the merged menu, and each run counts,
  // giving 2.
  EXPECT_TRUE(main->DispatchCommand(run->Command()));
  EXPECT_TRUE(main->IsShortCut(TextToShortCut("F9")));
  EXPECT_EQ(runs, 2);
  // The merged menu's own items are not moved.
  EXPECT_EQ(main->Items().Count(), 4);
  EXPECT_EQ(childEdit->Parent(), &child->Items());
  main->Unmerge(child);
  EXPECT_EQ(captions(), "File Edit Window Help ");
  // After unmerging, the child's commands are no longer dispatched through main.
  EXPECT_FALSE(main->DispatchCommand(run->Command()));
  // A merged menu that goes away is forgotten.
  main->Merge(child);
  // Deleting a merged menu restores main's own captions without an Unmerge call.
  delete child;
  EXPECT_EQ(captions(), "File Edit Window Help ");
}

TEST_F(VclTest, SeparatorsAreCleanedUp) {
  struct Case {
    const char* items;  // one letter per item: '-' separator, 'x' item, 'h' hidden item
    const char* shown;
  };
  // Leading, trailing and repeated separators are hidden, and a hidden item counts as absent. So
  // "x-hh" loses its separator, and "x-h-x" keeps a single one.
  const Case cases[] = {
      {"-x-x-", "x-x"}, {"--x--x--", "x-x"}, {"x-h-x", "x-x"},
      {"x-hh", "x"},    {"-", ""},           {"x--h--x", "x-x"},
  };
  TForm* form = NewForm(10, 10, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    auto* menu = new TPopupMenu(form);
    for (const char* p = c.items; *p; ++p) {
      // Every letter other than '-' becomes an ordinary item, and 'h' is then hidden.
      TMenuItem* item = Item(form, &menu->Items(), *p == '-' ? "-" : "item");
      if (*p == 'h') item->SetVisible(false);
    }
    menu->Items().RethinkLines();
    std::string shown;
    for (int i = 0; i < menu->Items().Count(); ++i)
      if (menu->Items().Items(i)->Visible()) shown += menu->Items().Items(i)->IsLine() ? '-' : 'x';
    EXPECT_EQ(shown, c.shown);
    // Each case uses a menu of its own.
    delete menu;
  }
  // A separator hidden by the clean-up comes back when the items around it show again.
  auto* menu = new TPopupMenu(form);
  TMenuItem* a = Item(form, &menu->Items(), "a");
  TMenuItem* line = Item(form, &menu->Items(), "-");
  TMenuItem* b = Item(form, &menu->Items(), "b");
  b->SetVisible(false);
  // line sits between a and the hidden b, so it is trailing and gets hidden.
  menu->Items().RethinkLines();
  EXPECT_FALSE(line->Visible());
  b->SetVisible(true);
  // Once b is visible again, RethinkLines reports true and shows the separator again.
  EXPECT_TRUE(menu->Items().RethinkLines());
  EXPECT_TRUE(line->Visible());
  EXPECT_TRUE(a->Visible());
}

// Listeners hear every change beside the program's OnChange, each as long as its handle
// lives, in the order they started; a listener may stop another or outlive the menu.
TEST_F(VclTest, MenuChangeListenersHearChangesWhileTheirHandleLives) {
  TForm* form = NewForm(100, 100, 200, 150);
  auto* bar = new TMainMenu(form);
  std::vector<std::string> heard;
  bar->OnChange = [&](TObject*) { heard.push_back("program"); };
  // second starts as an empty handle and receives a listener only after first, fixing the order in
  // which they are told.
  TMenuChangeListening second;
  TMenuChangeListening first = bar->ListenChanges([&](TObject*) {
    heard.push_back("first");
  });
  second = bar->ListenChanges([&](TObject*) { heard.push_back("second"); });
  // Adding an item counts as a change: the program's OnChange runs first, then the listeners in
  // the order they started.
  TMenuItem* file = Item(form, &bar->Items(), "&File");
  EXPECT_EQ(heard, (std::vector<std::string>{"program", "first", "second"}));

  // Each entry makes one kind of change, and every kind must reach all three, in the same order.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {{"caption", [&] { file->SetCaption("&Document"); }},
                 {"enabled", [&] { file->SetEnabled(false); }},
                 {"visible", [&] { file->SetVisible(false); }},
                 {"sub-item added", [&] { Item(form, file, "Open"); }},
                 {"merged menu", [&] { bar->Merge(new TMainMenu(form)); }}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    heard.clear();
    c.change();
    EXPECT_EQ(heard, (std::vector<std::string>{"program", "first", "second"}));
  }

  // A listener stopped by another one while they are being told hears nothing more, not
  // even the change at hand.
  first = bar->ListenChanges([&](TObject*) {
    heard.push_back("first");
    // Stopping second from inside first's callback suppresses second for this very change as well.
    second.Stop();
  });
  // Reassigning first and second drops their previous handles, which ends those listeners.
  second = bar->ListenChanges([&](TObject*) { heard.push_back("second"); });
  heard.clear();
  file->SetCaption("F&ile");
  EXPECT_EQ(heard, (std::vector<std::string>{"program", "first"}));

  first = {};  // dropping the handle ends it
  // Only the program's OnChange remains now.
  heard.clear();
  file->SetCaption("&File");
  EXPECT_EQ(heard, (std::vector<std::string>{"program"}));

  // The handle is still listening after its menu is deleted, and stopping it then does nothing.
  TMenuChangeListening outlives = bar->ListenChanges([&](TObject*) { heard.push_back("late"); });
  delete bar;
  EXPECT_TRUE(outlives.Listening());
  outlives.Stop();  // nothing to reach any more: no harm
}

TEST(ShortCutText, RoundTripsAndRejectsUnknownNames) {
  struct Case {
    const char* text;
    TShortCut shortCut;
    const char* canonical;
  };
  // Parsing ignores case, and the canonical text always orders modifiers Shift, Ctrl, Alt. For
  // example, "Alt+Shift+Enter" becomes scShift | scAlt | 0x0D and back as "Shift+Alt+Enter". Text
  // that is unknown or empty gives 0, and 0 gives "".
  const Case cases[] = {
      {"Ctrl+S", scCtrl | 'S', "Ctrl+S"},
      {"Alt+F4", scAlt | 0x73, "Alt+F4"},
      {"Ctrl+F4", scCtrl | 0x73, "Ctrl+F4"},
      {"shift+ctrl+del", scShift | scCtrl | 0x2E, "Shift+Ctrl+Del"},
      {"Alt+Shift+Enter", scShift | scAlt | 0x0D, "Shift+Alt+Enter"},
      {"F12", 0x7B, "F12"},
      {"Ctrl+9", scCtrl | '9', "Ctrl+9"},
      {"Space", 0x20, "Space"},
      {"Ctrl+", 0, ""},
      {"Ctrl+F25", 0, ""},
      {"Hyper+A", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
    EXPECT_EQ(ShortCutToText(c.shortCut), c.canonical);
    // Only non-zero shortcuts are round-tripped, because 0 has no text.
    if (c.shortCut) {
      EXPECT_EQ(TextToShortCut(ShortCutToText(c.shortCut)), c.shortCut);
    }
  }
  // The hotkey comes back lower-case, and "&&" is a literal ampersand: it is skipped when finding
  // the hotkey and becomes a single "&" when stripped.
  EXPECT_EQ(GetHotkey("E&xit"), uint32_t('x'));
  EXPECT_EQ(GetHotkey("Fish && &Chips"), uint32_t('c'));
  EXPECT_EQ(StripHotkey("Fish && &Chips"), "Fish & Chips");
}

TEST_F(VclTest, RadioItemsDefaultsAndActions) {
  TForm* form = NewForm(10, 10, 100, 100);
  auto* menu = new TPopupMenu(form);
  TMenuItem* r1 = Item(form, &menu->Items(), "One", 1);
  TMenuItem* r2 = Item(form, &menu->Items(), "Two", 1);
  TMenuItem* other = Item(form, &menu->Items(), "Other", 2);
  // r1 and r2 share group 1, and other is alone in group 2. AutoCheck makes Click check the item.
  for (TMenuItem* i : {r1, r2, other}) {
    i->SetRadioItem(true);
    i->SetAutoCheck(true);
  }
  other->SetChecked(true);
  // Clicking r2 unchecks r1 in the same group but leaves other, which is in a different group,
  // checked.
  r1->Click();
  r2->Click();
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  EXPECT_TRUE(other->Checked());  // another group
  r1->SetDefault(true);
  // Only one default item is kept, so setting r2 clears r1.
  r2->SetDefault(true);
  EXPECT_FALSE(r1->Default());

  auto* action = new TAction(form);
  action->SetCaption("&Play");
  int executed = 0;
  action->OnExecute = [&](TObject*) { ++executed; };
  // The linked action supplies the caption and the enabled state, and Click runs OnExecute only
  // while the action is enabled.
  other->SetAction(action);
  EXPECT_EQ(other->Caption(), "&Play");
  action->SetEnabled(false);
  EXPECT_FALSE(other->Enabled());
  other->Click();
  EXPECT_EQ(executed, 0);
  action->SetEnabled(true);
  other->Click();
  EXPECT_EQ(executed, 1);
  auto* box = new TColorBox(form);
  // The same action on a second control counts its clicks too.
  box->SetAction(action);
  box->Click();
  EXPECT_EQ(executed, 2);
  action->OnUpdate = [&](TObject* a) { static_cast<TAction*>(a)->SetCaption("Stop"); };
  // UpdateAll runs OnUpdate, and the caption set there reaches the linked box.
  TAction::UpdateAll();
  EXPECT_EQ(box->Caption(), "Stop");
  // Deleting the action clears the link in both of its clients.
  delete action;
  EXPECT_EQ(box->Action(), nullptr);
  EXPECT_EQ(other->Action(), nullptr);
}

}  // namespace
}  // namespace velvora::platform::test
