// The native list view and its column header, driven by messages, mouse and keys on the
// headless core.

#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/controls/ListView.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// Small coloured squares as images: image k is filled with kColors[k].
constexpr TColor kColors[] = {clRed, clGreen, clBlue, clOlive};
// The key code the editing cases send where their names say F2.
constexpr unsigned kVkF2Test = 0x71;

// Builds an image list owned by owner, with one size-by-size square for each entry of kColors in
// order. Image k is filled with kColors[k], so the pixel checks can tell which image was drawn.
TImageList* MakeImages(TComponent* owner, int size) {
  auto* list = new TImageList(owner);
  list->SetSize(size, size);
  for (TColor color : kColors) {
    TBitmap b(size, size, TPixelFormat::pf32bit);
    TCanvas c(b);
    c.Brush().SetColor(color);
    c.FillRect({0, 0, size, size});
    list->Add(b);
  }
  return list;
}

// Fixture for the behaviour tests: a borderless report-view list with a 120-pixel Name column and
// an 80-pixel right-aligned Size column, 200 pixels together. Its WM_NOTIFY codes reach notes by
// name, and the helpers click, press keys, type and read the selection.
class ListViewTest : public ControlFormTest {
 protected:
  TListView* lv = nullptr;
  std::vector<std::string> notes;  // WM_NOTIFY codes the form saw, by name

  void SetUp() override {
    VclTest::SetUp();
    StartForm(480, 320);
    lv = Place<TListView>(10, 10, 300, 200);
    lv->SetBorderStyle(bsNone);  // client = bounds (until a bar shows)
    lv->SetViewStyle(TViewStyle::vsReport);
    // The columns put the Size column between x 120 and 200. The 200-pixel total is the right edge
    // expected for whole rows in the display-rectangle and row-select tests.
    auto* name = lv->Columns().Add();
    name->SetCaption("Name");
    name->SetWidth(120);
    auto* size = lv->Columns().Add();
    size->SetCaption("Size");
    size->SetWidth(80);
    size->SetAlignment(TAlignment::taRightJustify);
    Watch(form, [this](TMessage& m) {
      if (m.Msg != WM_NOTIFY) return;
      const auto* h = reinterpret_cast<const NMHDR*>(m.LParam);
      // lv is checked for null first, since tests that delete the list reset it.
      if (lv && h->hwndFrom == lv->WindowHandle()) notes.push_back(NoteName(h->code));
    });
    ShowForm();
  }
  // Codes without a name become "other", so a test can still count or filter the named ones.
  static std::string NoteName(UINT code) {
    switch (code) {
      case LVN_INSERTITEM: return "insert";
      case LVN_DELETEITEM: return "delete";
      case LVN_DELETEALLITEMS: return "deleteall";
      case LVN_ITEMCHANGING: return "changing";
      case LVN_ITEMCHANGED: return "changed";
      case LVN_BEGINLABELEDIT: return "beginedit";
      case LVN_ENDLABELEDIT: return "endedit";
      case LVN_COLUMNCLICK: return "columnclick";
      case NM_CLICK: return "click";
      case NM_DBLCLK: return "dblclick";
      case NM_CUSTOMDRAW: return "customdraw";
      default: return "other";
    }
  }
  // Inside one update, item i gets the caption prefix + i and one sub-item, i * 10. Run follows,
  // before the test looks at the list.
  void Fill(int n, const char* prefix = "Item ") {
    lv->Items().BeginUpdate();
    for (int i = 0; i < n; ++i) {
      TListItem* item = lv->Items().Add(prefix + std::to_string(i));
      item->SubItems().Add(std::to_string(i * 10));
    }
    lv->Items().EndUpdate();
    hb->Run();
  }
  // Converts the list's client coordinates to screen coordinates.
  TPoint Screen(TPoint client) const {
    const TPoint o = lv->ClientOrigin();
    return {o.X + client.X, o.Y + client.Y};
  }
  // Clicks the middle of an item's label (or another part), holding modifiers.
  void ClickItem(int index, std::vector<unsigned> modifiers = {}, TDisplayCode part = drLabel) {
    const TRect r = lv->Items()[index]->DisplayRect(part);
    const TPoint p = Screen({r.Left + std::min(8, r.Width() / 2), (r.Top + r.Bottom) / 2});
    for (unsigned m : modifiers) hb->KeyDown(m);
    hb->Click(p.X, p.Y);
    for (unsigned m : modifiers) hb->KeyUp(m);
    hb->Advance(1000);  // no double click with the next one (and any slow-click edit runs)
  }
  // The character ch travels with the key-down. Modifiers surround the key and are released in the
  // order they were pressed.
  void Key(unsigned vk, std::vector<unsigned> modifiers = {}, uint32_t ch = 0) {
    for (unsigned m : modifiers) hb->KeyDown(m);
    hb->KeyDown(vk, ch);
    hb->KeyUp(vk);
    for (unsigned m : modifiers) hb->KeyUp(m);
    hb->Run();
  }
  // Each character is sent with its upper-case virtual key and itself as the character: 'n' goes
  // as key 'N' with character 'n'.
  void Type(const std::string& text) {
    for (char ch : text) {
      hb->KeyDown(static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ch))), static_cast<uint32_t>(ch));
      hb->KeyUp(static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ch))));
    }
    hb->Run();
  }
  // Reads each item's Selected() in index order.
  std::vector<int> SelectedItems() const {
    std::vector<int> out;
    for (int i = 0; i < lv->Count(); ++i)
      if (lv->Items()[i]->Selected()) out.push_back(i);
    return out;
  }
};

// The WindowProc wrapper records the item messages before passing them on, so each case compares
// three streams: messages the list received, notifications the form saw, and hooks raised. A
// refused change (OnChanging clearing allow) is told as changing only, with no changed
// notification and no hook. Clear sends one LVM_DELETEALLITEMS, then a delete notification for the
// item.
TEST_F(ListViewTest, ItemChangesPassThroughTheProcedureAndRaiseTheHooks) {
  std::vector<std::string> messages, events;
  TWndMethod previous = lv->WindowProc;
  bool refuse = false;
  lv->WindowProc = [&](TMessage& m) {
    if (m.Msg == LVM_INSERTITEM) messages.push_back("insertitem");
    if (m.Msg == LVM_DELETEITEM) messages.push_back("deleteitem");
    if (m.Msg == LVM_SETITEMTEXT) messages.push_back("settext " + std::to_string(reinterpret_cast<LVITEM*>(m.LParam)->iSubItem));
    if (m.Msg == LVM_SETITEMSTATE) messages.push_back("setstate");
    if (m.Msg == LVM_DELETEALLITEMS) messages.push_back("deleteall");
    previous(m);
  };
  lv->OnInsert = [&](TObject*, TListItem* item) { events.push_back("insert " + item->Caption()); };
  lv->OnDeletion = [&](TObject*, TListItem* item) { events.push_back("deletion " + item->Caption()); };
  lv->OnChanging = [&](TObject*, TListItem*, TItemChange, bool& allow) { allow = !refuse; };
  lv->OnChange = [&](TObject*, TListItem* item, TItemChange change) {
    events.push_back("change " + item->Caption() + (change == TItemChange::ctText ? " text" : change == TItemChange::ctState ? " state" : " image"));
  };
  lv->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
    events.push_back("select " + item->Caption() + (selected ? " on" : " off"));
  };
  struct Case {
    const char* what;
    std::function<void()> apply;
    std::vector<std::string> messages, notes, events;
  };
  // The cases run in order on one list. "a" is added, renamed to "b", kept as "b" when the rename
  // to "c" is refused, then selected and deleted.
  const std::vector<Case> cases = {
      {"add", [&] { lv->Items().Add("a"); }, {"insertitem"}, {"insert"}, {"insert a"}},
      {"sub-item", [&] { lv->Items()[0]->SubItems().Add("x"); }, {"settext 1"}, {"changing", "changed"}, {"change a text"}},
      {"caption", [&] { lv->Items()[0]->SetCaption("b"); }, {"settext 0"}, {"changing", "changed"}, {"change b text"}},
      {"refused caption", [&] { refuse = true; lv->Items()[0]->SetCaption("c"); refuse = false; }, {"settext 0"}, {"changing"}, {}},
      {"select", [&] { lv->Items()[0]->SetSelected(true); }, {"setstate"}, {"changing", "changed"}, {"change b state", "select b on"}},
      {"delete", [&] { lv->Items().Delete(0); }, {"deleteitem"}, {"delete"}, {"deletion b"}},
      {"clear", [&] { lv->Items().Add("d"); messages.clear(); notes.clear(); events.clear(); lv->Items().Clear(); },
       {"deleteall"}, {"deleteall", "delete"}, {"deletion d"}},
  };
  // Each case starts with empty streams. The clear case empties them again itself after adding its
  // item, so the add is not counted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    notes.clear();
    events.clear();
    c.apply();
    EXPECT_EQ(messages, c.messages);
    std::vector<std::string> seen;
    for (const auto& n : notes)
      if (n != "customdraw") seen.push_back(n);
    EXPECT_EQ(seen, c.notes);
    EXPECT_EQ(events, c.events);
  }
  EXPECT_EQ(lv->Count(), 0);
  // After the cases the list is empty, so deleting index 0 or reading index 3 throws.
  EXPECT_THROW(lv->Items().Delete(0), Exception);
  EXPECT_THROW(lv->Items()[3], Exception);
  // Invalid UTF-8 becomes U+FFFD.
  TListItem* bad = lv->Items().Add(std::string("x\xFFy"));
  EXPECT_EQ(bad->Caption(), "x\xEF\xBF\xBDy");
  // The wrapper is removed before the list is deleted. The hooks stay, so the deletion below still
  // reaches events.
  lv->WindowProc = previous;
  // The list going tells its items' deletion (the handlers above still run).
  events.clear();
  delete lv;
  lv = nullptr;
  EXPECT_EQ(events, std::vector<std::string>{"deletion x\xEF\xBF\xBDy"});
}

// The steps run in order and build on each other. After each one, the selection, the focused index
// and SelCount must agree. Page down from 0 lands on VisibleRowCount() - 1. In single selection,
// shift+click selects only the clicked item. Once multiple selection is on, ctrl+click on 2
// deselects it but focuses it, and shift+down then selects 2 and 3.
TEST_F(ListViewTest, SelectionByMouseAndKeys) {
  Fill(30);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int> selected;
    int focused;
  };
  auto multi = [&] { lv->SetMultiSelect(true); };
  const std::vector<Step> steps = {
      {"click selects", [&] { ClickItem(2); }, {2}, 2},
      {"down moves", [&] { Key(VK_DOWN); }, {3}, 3},
      {"end goes last and scrolls", [&] { Key(VK_END); }, {29}, 29},
      {"home goes first", [&] { Key(VK_HOME); }, {0}, 0},
      {"page down moves a page less one", [&] { Key(VK_NEXT); }, {lv->VisibleRowCount() - 1}, lv->VisibleRowCount() - 1},
      {"single selection ignores shift", [&] { Key(VK_HOME); ClickItem(3, {VK_SHIFT}); }, {3}, 3},
      {"multi: shift+click extends from the anchor", [&] { multi(); ClickItem(1); ClickItem(4, {VK_SHIFT}); }, {1, 2, 3, 4}, 4},
      {"ctrl+click toggles", [&] { ClickItem(2, {VK_CONTROL}); }, {1, 3, 4}, 2},
      {"shift+down extends from the new anchor", [&] { Key(VK_DOWN, {VK_SHIFT}); }, {2, 3}, 3},
      {"ctrl+down moves the focus alone", [&] { Key(VK_DOWN, {VK_CONTROL}); }, {2, 3}, 4},
      {"ctrl+space toggles the focused item", [&] { Key(VK_SPACE, {VK_CONTROL}, ' '); }, {2, 3, 4}, 4},
      {"a press beside the items clears", [&] {
         const TPoint p = Screen({250, 190});  // right of the columns, no row select
         // The press hits no item, so the selection is cleared while the focus stays on 4.
         hb->Click(p.X, p.Y);
         hb->Advance(1000);
       }, {}, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(SelectedItems(), s.selected);
    ASSERT_NE(lv->ItemFocused(), nullptr);
    EXPECT_EQ(lv->ItemFocused()->Index(), s.focused);
    EXPECT_EQ(lv->SelCount(), static_cast<int>(s.selected.size()));
  }
  // The focused item is always in view after a key.
  Key(VK_END);
  const TRect last = lv->Items()[29]->DisplayRect(drBounds);
  EXPECT_LE(last.Bottom, lv->ClientHeight());
  EXPECT_EQ(lv->TopIndex(), 30 - lv->VisibleRowCount());
}

// In list, small-icon and icon layouts the expected neighbour depends on how many items fit a row
// or column. below() and right() therefore find it from the items' display rectangles instead of
// fixed numbers, and each returns from when there is no such item. In list view item 5 is in the
// first column, so Left keeps the focus on 5.
TEST_F(ListViewTest, ArrowKeysFollowEachLayout) {
  Fill(40);
  lv->SetFocus();
  // The item straight below item 5 (the next one at the same left edge), from the layout.
  auto below = [&](int from) {
    const int left = lv->Items()[from]->DisplayRect(drBounds).Left;
    for (int j = from + 1; j < lv->Count(); ++j)
      if (lv->Items()[j]->DisplayRect(drBounds).Left == left) return j;
    return from;
  };
  auto right = [&](int from) {  // the next item at the same top edge
    const int top = lv->Items()[from]->DisplayRect(drBounds).Top;
    for (int j = from + 1; j < lv->Count(); ++j)
      if (lv->Items()[j]->DisplayRect(drBounds).Top == top) return j;
    return from;
  };
  struct Case {
    TViewStyle style;
    unsigned key;
    std::function<int()> expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {TViewStyle::vsReport, VK_DOWN, [] { return 6; }, "report: the next row"},
      {TViewStyle::vsReport, VK_UP, [] { return 4; }, "report: the row above"},
      {TViewStyle::vsList, VK_DOWN, [] { return 6; }, "list: down the column"},
      {TViewStyle::vsList, VK_RIGHT, [&] { return right(5); }, "list: the next column"},
      {TViewStyle::vsList, VK_LEFT, [] { return 5; }, "list: no column to the left"},
      {TViewStyle::vsSmallIcon, VK_RIGHT, [] { return 6; }, "small icons: the next cell"},
      {TViewStyle::vsSmallIcon, VK_DOWN, [&] { return below(5); }, "small icons: the row below"},
      {TViewStyle::vsIcon, VK_DOWN, [&] { return below(5); }, "icons: the row below"},
      {TViewStyle::vsIcon, VK_LEFT, [] { return 4; }, "icons: the cell before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    lv->SetViewStyle(c.style);
    // SetSelected selects and focuses item 5. Run follows, so the expected index is taken from the
    // new view's layout.
    lv->SetSelected(lv->Items()[5]);
    hb->Run();
    // Computed before the key, from the layout in which the key is pressed.
    const int expected = c.expected();
    Key(c.key);
    ASSERT_NE(lv->ItemFocused(), nullptr);
    EXPECT_EQ(lv->ItemFocused()->Index(), expected);
    EXPECT_EQ(SelectedItems(), std::vector<int>{expected});
  }
}

// With row select, a press 150 pixels in, in the Size column, selects the row. Two presses with no
// time between them form a double click, which raises OnDblClick once. drSelectBounds then covers
// the whole row.
TEST_F(ListViewTest, RowSelectTakesTheWholeRowAndClicksNotify) {
  Fill(5);
  lv->SetRowSelect(true);
  int clicks = 0, dbl = 0;
  lv->OnClick = [&](TObject*) { ++clicks; };
  lv->OnDblClick = [&](TObject*) { ++dbl; };
  const TRect cell = lv->Items()[3]->DisplayRect(drBounds);
  const TPoint p = Screen({cell.Left + 150, cell.Top + 3});  // in the Size column
  hb->Click(p.X, p.Y);
  hb->Click(p.X, p.Y);  // a double click
  hb->Run();
  EXPECT_EQ(SelectedItems(), std::vector<int>{3});
  EXPECT_GE(clicks, 1);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(lv->Items()[3]->DisplayRect(drSelectBounds), lv->Items()[3]->DisplayRect(drBounds));
}

// Enabling check boxes gives the list a state image list. A press 8 pixels left of the icon, on
// the box, checks item 1 without selecting anything. Space toggles the focused item's check, and
// SetChecked(true) sets state image index 2. Exactly one OnChange names Item 1, from the press on
// its box.
TEST_F(ListViewTest, CheckBoxesToggleByPressAndSpace) {
  Fill(4);
  lv->SetCheckboxes(true);
  hb->Run();
  ASSERT_NE(lv->Perform(LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);  // the list's own check pictures
  std::vector<std::string> changes;
  lv->OnChange = [&](TObject*, TListItem* item, TItemChange) { changes.push_back(item->Caption()); };
  // A press on the box toggles the check without selecting.
  const TRect icon = lv->Items()[1]->DisplayRect(drIcon);
  const TPoint box = Screen({icon.Left - 8, (icon.Top + icon.Bottom) / 2});
  hb->Click(box.X, box.Y);
  hb->Advance(1000);
  EXPECT_TRUE(lv->Items()[1]->Checked());
  EXPECT_TRUE(SelectedItems().empty());
  ClickItem(2);
  Key(VK_SPACE, {}, ' ');
  EXPECT_TRUE(lv->Items()[2]->Checked());
  Key(VK_SPACE, {}, ' ');
  EXPECT_FALSE(lv->Items()[2]->Checked());
  lv->Items()[0]->SetChecked(true);
  EXPECT_EQ(lv->Perform(LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(IndexToStateImageMask(2)));
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "Item 1"), 1);
}

// The items are apple, Banana, blueberry, cherry and Bread. Typing extends the search string while
// keys come without a pause: "b" finds Banana (1), and "l" makes "bl", which finds blueberry (2).
// After a 2000 ms pause a new search starts after the focused item: "b" from 2 finds Bread (4),
// then from 4 wraps to Banana (1). "x" matches nothing and leaves the focus on cherry (3).
TEST_F(ListViewTest, TypeAheadFindsByPrefix) {
  lv->Items().BeginUpdate();
  for (const char* s : {"apple", "Banana", "blueberry", "cherry", "Bread"}) lv->Items().Add(s);
  lv->Items().EndUpdate();
  lv->SetFocus();
  struct Case {
    const char* typed;
    int focused;
    uint64_t pauseBefore;
  };
  const std::vector<Case> cases = {
      {"b", 1, 0},     // first match
      {"l", 2, 0},     // "bl"
      {"b", 4, 2000},  // a new search after a pause: the next b-item after the focus
      {"b", 1, 2000},  // wraps around
      {"c", 3, 2000},
      {"x", 3, 2000},  // no match: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    hb->Advance(c.pauseBefore);
    Type(c.typed);
    ASSERT_NE(lv->ItemFocused(), nullptr);
    EXPECT_EQ(lv->ItemFocused()->Index(), c.focused);
  }
}

// The cases run in order on item 1, whose caption is checked after each. OnEdited sees only
// accepted edits and may change the text, and OnEditing can refuse an edit. F2 opens the edit with
// the caption selected, so typing replaces it. Escape and CancelEdit drop the typed text without
// calling OnEdited, while Enter and moving the focus away accept it.
TEST_F(ListViewTest, InPlaceEditing) {
  Fill(3);
  std::vector<std::string> edited;
  bool allow = true;
  lv->OnEditing = [&](TObject*, TListItem*, bool& a) { a = allow; };
  lv->OnEdited = [&](TObject*, TListItem*, std::string& s) {
    edited.push_back(s);
    if (s == "upper") s = "UPPER";  // the handler may change the text
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string caption;  // of item 1 afterwards
    std::vector<std::string> edited;
  };
  const std::vector<Case> cases = {
      {"F2, typing replaces the selected text, Enter accepts", [&] {
         ClickItem(1);
         Key(kVkF2Test);
         // A fatal assertion here returns from this lambda only; the loop's checks still run.
         ASSERT_TRUE(lv->IsEditing());
         Type("new");
         SaveScreen(hb, "listview-editing");
         Key(VK_RETURN, {}, '\r');
       }, "new", {"new"}},
      {"Escape drops the edit", [&] {
         Key(kVkF2Test);
         Type("zzz");
         Key(VK_ESCAPE, {}, 0x1B);
       }, "new", {}},
      {"Backspace and the handler's change", [&] {
         Key(kVkF2Test);
         // End, then three backspaces, remove "new" entirely before "upper" is typed, which the
         // handler turns into "UPPER".
         Key(VK_END);
         Key(VK_BACK, {}, 8);
         Key(VK_BACK, {}, 8);
         Key(VK_BACK, {}, 8);
         Type("upper");
         Key(VK_RETURN, {}, '\r');
       }, "UPPER", {"upper"}},
      {"losing the focus accepts", [&] {
         Key(kVkF2Test);
         Type("lost");
         // The form is its owner. Moving the focus to it is what ends the edit in this case.
         auto* other = new TColorBox(form);
         other->SetParent(form);
         other->SetBounds(320, 250, 40, 20);
         other->SetFocus();  // another control takes the focus
         hb->Run();
       }, "lost", {"lost"}},
      {"CancelEdit", [&] {
         lv->SetFocus();
         ASSERT_TRUE(lv->Items()[1]->EditCaption());
         Type("gone");
         lv->Items()[1]->CancelEdit();
       }, "lost", {}},
      {"OnEditing refuses", [&] {
         allow = false;
         // With allow false, OnEditing refuses and EditCaption answers false. allow is restored
         // for the cases that follow.
         EXPECT_FALSE(lv->Items()[1]->EditCaption());
         allow = true;
       }, "lost", {}},
      {"ReadOnly: F2 does nothing", [&] {
         lv->SetReadOnly(true);
         lv->SetFocus();
         Key(kVkF2Test);
         EXPECT_FALSE(lv->IsEditing());
         lv->SetReadOnly(false);
       }, "lost", {}},
      {"a second press on the selected caption edits after the double-click time", [&] {
         lv->SetFocus();
         // Item 1 is still selected and focused from the earlier cases. ClickItem's 1000 ms wait
         // lets the armed edit start before IsEditing is checked.
         ClickItem(1);  // selected and focused already: this press arms the edit
         EXPECT_TRUE(lv->IsEditing());
         Type("slow");
         Key(VK_RETURN, {}, '\r');
       }, "slow", {"slow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edited.clear();
    c.act();
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(lv->Items()[1]->Caption(), c.caption);
    EXPECT_EQ(edited, c.edited);
  }
}

// Each case opens an edit on item 1, types "q", then takes the edit's item, window or view away.
// Deleting the item or recreating the window ends the edit without OnEdited. Changing the view
// style accepts it, so "q" is reported once in all. After the deletion case the list has two
// items, and index 1 is the former item 2.
TEST_F(ListViewTest, EditingEndsWhenItsItemOrListGoes) {
  Fill(3);
  std::vector<std::string> edited;
  lv->OnEdited = [&](TObject*, TListItem*, std::string& s) { edited.push_back(s); };
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"the edited item is deleted", [&] { lv->Items().Delete(1); }},
      {"the window is recreated", [&] { lv->RecreateWnd(); }},
      {"the view style changes (the edit is accepted)", [&] { lv->SetViewStyle(TViewStyle::vsList); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lv->SetFocus();
    ASSERT_TRUE(lv->Items()[1]->EditCaption());
    Type("q");
    c.act();
    hb->Run();
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(lv->EditControl(), nullptr);
  }
  EXPECT_EQ(edited, std::vector<std::string>{"q"});
  // The list goes while editing: its editor must not call back into it.
  lv->SetFocus();
  ASSERT_TRUE(lv->Items()[0]->EditCaption());
  delete lv;
  lv = nullptr;
  hb->Run();
}

// A new list is built so that its WindowProc wrapper is in place before the header window exists.
// WM_PARENTNOTIFY with WM_CREATE then names the one child class created, SysHeader32. A replaced
// header procedure widens each placement by 25 pixels and counts paints, and the list must still
// place and paint the header through it. The hit tests rely on the two sections' right edges being
// at x 50 and 100.
TEST_F(ListViewTest, HeaderIsAReplaceableChildWindow) {
  // A fresh list view, so that the header's creation can be watched.
  auto* other = new TListView(form);
  std::vector<std::string> created;
  TWndMethod proc = other->WindowProc;
  other->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_PARENTNOTIFY && LOWORD(m.WParam) == WM_CREATE)
      created.push_back(GetClassName(LParamToHandle(m.LParam)));
    proc(m);
  };
  other->SetViewStyle(TViewStyle::vsReport);
  other->Columns().Add()->SetCaption("One");
  other->Columns().Add()->SetCaption("Two");
  other->SetParent(form);
  other->SetBounds(320, 10, 120, 100);
  hb->Run();
  ASSERT_EQ(created, std::vector<std::string>{"SysHeader32"});
  const HWND header = reinterpret_cast<HWND>(other->Perform(LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(IsWindow(header));
  EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 2);
  // A host replaces the procedure: widens the header by 25 pixels when placed and paints it.
  int paints = 0;
  // old is read only when the new procedure runs, after SetWindowProc has returned and old holds
  // its answer. Each message is passed on to it.
  WNDPROC old = SetWindowProc(header, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx += 25;
    if (msg == WM_PAINT) ++paints;
    return CallWindowProc(old, h, msg, w, l);
  });
  // Narrowing the list makes it place the header again, which passes through the widening
  // procedure.
  other->SetBounds(320, 10, 110, 100);  // the list places its header again
  hb->Run();
  TRect r;
  GetWindowRect(header, r);
  EXPECT_EQ(r.Width(), other->ClientWidth() + 25);
  EXPECT_GT(paints, 0);
  // Hit tests: sections, dividers within 4 pixels of a right edge, nothing past the end.
  struct Hit {
    int x;
    UINT flags;
    int item;
  };
  // A divider counts within 4 pixels of a section's right edge, on either side: 48 and 52 hit the
  // edge at 50, and 98 the one at 100. At 120, past the last section, is nowhere with item -1.
  for (const Hit& h : std::vector<Hit>{{10, HHT_ONHEADER, 0}, {48, HHT_ONDIVIDER, 0}, {52, HHT_ONDIVIDER, 0},
                                       {60, HHT_ONHEADER, 1}, {98, HHT_ONDIVIDER, 1}, {120, HHT_NOWHERE, -1}}) {
    HDHITTESTINFO info;
    info.pt = {h.x, 5};
    SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.flags, h.flags) << h.x;
    EXPECT_EQ(info.iItem, h.item) << h.x;
  }
  // Both replacements capture this test's locals by reference, and other, owned by the form,
  // outlives them, so the earlier procedures are put back.
  SetWindowProc(header, old);
  other->WindowProc = proc;
}

// The press is one pixel left of the first section's right edge, on the divider, and the drag goes
// 10 then 20 pixels past that edge. In full drag the width is already before + 11 while the mouse
// is down, while in outline drag only the track line is there. Both end at before + 21 on release.
// The notifications begin with HDN_BEGINTRACK, end with HDN_ENDTRACK carrying the final width, and
// report that width through HDN_ITEMCHANGED once.
TEST_F(ListViewTest, DraggingADividerResizesTheColumn) {
  Fill(3);
  THeaderControl* header = lv->Header();
  ASSERT_NE(header, nullptr);
  std::vector<std::string> seen;
  TWndMethod proc = lv->WindowProc;
  lv->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NOTIFY) {
      const auto* h = reinterpret_cast<const NMHEADER*>(m.LParam);
      if (h->hdr.code == HDN_BEGINTRACK) seen.push_back("begin");
      if (h->hdr.code == HDN_ENDTRACK) seen.push_back("end " + std::to_string(h->pitem->cxy));
      if (h->hdr.code == HDN_ITEMCHANGED) seen.push_back("changed " + std::to_string(h->pitem->cxy));
    }
    proc(m);
  };
  // The header's screen origin; every press below is 5 pixels down into it.
  const TPoint o = header->ClientOrigin();
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full drag" : "outline drag");
    lv->SetFullDrag(full);
    seen.clear();
    const int before = lv->Columns()[0]->Width();
    hb->MouseMove(o.X + before - 1, o.Y + 5);
    hb->MouseDown();
    hb->MouseMove(o.X + before + 10, o.Y + 5);
    hb->Run();
    EXPECT_EQ(lv->Columns()[0]->Width(), full ? before + 11 : before);  // live only with FullDrag
    if (!full) {
      EXPECT_EQ(header->TrackLine(), before + 11);
      SaveScreen(hb, "listview-header-track");
    }
    hb->MouseMove(o.X + before + 20, o.Y + 5);
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(lv->Columns()[0]->Width(), before + 21);
    const std::string last = "end " + std::to_string(before + 21);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "begin");
    EXPECT_EQ(seen.back(), last);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "changed " + std::to_string(before + 21)), 1);
    // The sub-item cells moved with the column.
    EXPECT_EQ(lv->Items()[0]->DisplayRect(drLabel).Right, before + 21);
    // A pause, so the next press is not joined to this release as a double click.
    hb->Advance(1000);
  }
  // A host answering HDN_BEGINTRACK with non-zero (without passing it on) keeps the width.
  TWndMethod veto = lv->WindowProc;
  // The veto answers 1 and returns without calling the earlier procedure, so the list never sees
  // the notification. The drag then leaves the width alone, and the header does not stay tracking.
  lv->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(m.LParam)->code == HDN_BEGINTRACK) {
      m.Result = 1;
      return;
    }
    veto(m);
  };
  const int kept = lv->Columns()[0]->Width();
  hb->MouseMove(o.X + kept - 1, o.Y + 5);
  hb->MouseDown();
  hb->MouseMove(o.X + kept + 30, o.Y + 5);
  hb->MouseUp();
  hb->Advance(1000);
  EXPECT_EQ(lv->Columns()[0]->Width(), kept);
  EXPECT_FALSE(header->Tracking());
  lv->WindowProc = veto;
  // A click on a section is a column click.
  int clicked = -1;
  lv->OnColumnClick = [&](TObject*, int column) { clicked = column; };
  // 20 pixels into the second section, which starts at the first column's width.
  hb->Click(o.X + lv->Columns()[0]->Width() + 20, o.Y + 5);
  hb->Run();
  EXPECT_EQ(clicked, 1);
  // Restores the original procedure; the veto wrapper was taken out just above.
  lv->WindowProc = proc;
}

// In a 100000-row report list, the vertical range has one unit per row, 0 to n - 1, and the page
// is the rows that fit under the header. n - page is above 65535, so the thumb-track check needs
// positions that travel in 32 bits. The test drags the thumb to the end, moves by WM_VSCROLL, and
// scrolls by pixels rounded to rows. It then clamps extreme requests, scrolls sideways when the
// columns are wider than the list, and reads the state with the standard bars hidden.
TEST_F(ListViewTest, ScrollStateAndMessages) {
  // A long report list scrolls to its end by the thumb, with 32-bit positions.
  const int n = 100000;
  lv->Items().BeginUpdate();
  for (int i = 0; i < n; ++i) lv->Items().Add("Row " + std::to_string(i));
  lv->Items().EndUpdate();
  hb->Run();
  const HWND h = lv->WindowHandle();
  const int page = static_cast<int>(lv->Perform(LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_EQ(page, (lv->ClientHeight() - (lv->Header()->Height())) / lv->RowHeight());
  EXPECT_EQ(lv->Perform(LVM_GETITEMCOUNT, 0, 0), n);
  EXPECT_EQ(lv->Perform(LVM_GETCOLUMNWIDTH, 1, 0), 80);
  int lo = -1, hi = -1;
  GetScrollRange(h, SB_VERT, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, n - 1);
  // The standard bar's thumb, dragged by the mouse from the top of its track to the bottom.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const TPoint o = lv->ClientOrigin();
  // Half a bar width right of the client area is the middle of the vertical bar. The press starts
  // a bar's width plus 3 pixels below the top, and the drag goes past the bottom.
  const int x = o.X + lv->ClientWidth() + bar / 2;
  hb->MouseMove(x, o.Y + bar + 3);
  hb->MouseDown();
  hb->MouseMove(x, o.Y + lv->ClientHeight() + 40);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(lv->TopIndex(), n - page);
  lv->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(lv->TopIndex(), 0);
  lv->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, n - page), 0);
  EXPECT_EQ(lv->TopIndex(), n - page);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), n - page);
  const TRect last = lv->Items()[n - 1]->DisplayRect(drBounds);
  EXPECT_LE(last.Bottom, lv->ClientHeight());
  EXPECT_GT(last.Top, 0);
  // LVM_SCROLL in report view rounds pixels to the nearest row.
  const int rowH = lv->RowHeight();
  struct Case {
    int dy, rows;
  };
  // A move up by one pixel less than half a row stays on the same row, and one pixel more than
  // half moves a row: with rowH 20, -9 gives 0 and -11 gives -1. The cases start from the end, so
  // each upward move has room.
  for (const Case& c : std::vector<Case>{{-rowH, -1}, {-(rowH / 2 - 1), 0}, {-(rowH / 2 + 1), -1}, {-3 * rowH, -3}}) {
    const int top = lv->TopIndex();
    lv->Scroll(0, c.dy);
    EXPECT_EQ(lv->TopIndex(), top + c.rows) << c.dy;
  }
  // Extreme requests end at the ends.
  lv->Scroll(0, INT32_MIN);
  EXPECT_EQ(lv->TopIndex(), 0);
  lv->Scroll(INT32_MAX, INT32_MAX);
  EXPECT_EQ(lv->TopIndex(), n - page);
  // Sideways by pixels: the columns (200) are wider than a narrowed list.
  lv->SetBounds(10, 10, 150, 200);
  hb->Run();
  lv->Scroll(-1000, 0);
  lv->Scroll(30, 0);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 30);
  EXPECT_EQ(lv->Items()[0]->DisplayRect(drBounds).Left, -30);
  TRect hr;
  GetWindowRect(lv->HeaderHandle(), hr);
  EXPECT_EQ(hr.Left, lv->ClientOrigin().X - 30);  // the header moved with the columns
  // A skinned host hides the standard bars and drives the same state: the rows take the
  // whole height and the range stays readable.
  const int pageWithBars = lv->VisibleRowCount();
  HideStandardScrollBars(h, SB_BOTH, true);
  lv->SetBounds(10, 10, 150, 201);  // any change lays the list out again
  hb->Run();
  EXPECT_FALSE(StandardScrollBarShown(h, SB_HORZ));
  EXPECT_EQ(lv->ClientHeight(), 201);
  EXPECT_GE(lv->VisibleRowCount(), pageWithBars);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, si);
  EXPECT_EQ(si.nMax, n - 1);
  EXPECT_EQ(static_cast<int>(si.nPage), lv->VisibleRowCount());
}

// In list view each column holds rows = client height / row height items, so item rows opens the
// second column at x 100, the set column width. Three such columns fit the 300-pixel list, hence a
// page of rows * 3. The horizontal range counts columns: with rows 10, the 50 items fill 5 columns
// and the range ends at 4. One line right scrolls a column, making item rows the top index at x 0.
TEST_F(ListViewTest, ListLayoutStepsByColumns) {
  Fill(50);
  lv->SetViewStyle(TViewStyle::vsList);
  lv->Perform(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(100, 0));
  hb->Run();
  const HWND h = lv->WindowHandle();
  EXPECT_EQ(lv->Perform(LVM_GETCOLUMNWIDTH, 0, 0), 100);
  const int rows = lv->ClientHeight() / lv->RowHeight();
  EXPECT_EQ(lv->Items()[rows]->DisplayRect(drBounds).Left, 100);  // the second column
  EXPECT_EQ(lv->Perform(LVM_GETCOUNTPERPAGE, 0, 0), rows * 3);
  int lo, hi;
  GetScrollRange(h, SB_HORZ, lo, hi);
  EXPECT_EQ(hi, (50 + rows - 1) / rows - 1);
  lv->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 1);
  EXPECT_EQ(lv->TopIndex(), rows);
  EXPECT_EQ(lv->Items()[rows]->DisplayRect(drBounds).Left, 0);
  lv->Perform(WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(lv->TopIndex(), 0);
  // Right moves the focus a column on.
  ClickItem(1);
  // From item 1, Right moves the focus to the same row of the next column, 1 + rows.
  Key(VK_RIGHT);
  EXPECT_EQ(lv->ItemFocused()->Index(), 1 + rows);
  // Icon layouts scroll by pixels.
  lv->SetViewStyle(TViewStyle::vsIcon);
  hb->Run();
  GetScrollRange(h, SB_VERT, lo, hi);
  EXPECT_GT(hi, lv->ClientHeight());
  lv->Perform(WM_VSCROLL, SB_TOP, 0);
  lv->Scroll(0, 37);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 37);
}

// With check boxes and 16-pixel small images, item 1's row starts one row below the header. The
// icon runs from x 18 to 34, and the label runs from the icon's end to the end of the 120-pixel
// first column. The selection bounds join icon and label; with row select they widen to the
// 200-pixel row.
TEST_F(ListViewTest, DisplayRectsFollowTheLayout) {
  Fill(3);
  auto* small = MakeImages(form, 16);
  lv->SetSmallImages(small);
  lv->SetCheckboxes(true);
  lv->Items()[1]->SetImageIndex(2);
  hb->Run();
  EXPECT_EQ(lv->Perform(LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small));
  const int h = lv->RowHeight();
  const int top = lv->Header()->Height() + h;  // the second row
  struct Case {
    TDisplayCode code;
    TRect expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {drBounds, {0, top, 200, top + h}, "all columns"},
      {drIcon, {2 + 16, top, 2 + 16 + 16, top + h}, "after the 16-pixel check box, 2 in"},
      {drLabel, {34, top, 120, top + h}, "from the icon to the end of the first column"},
      {drSelectBounds, {18, top, 120, top + h}, "icon and label"},
  };
  for (const Case& c : cases) EXPECT_EQ(lv->Items()[1]->DisplayRect(c.code), c.expected) << c.why;
  lv->SetRowSelect(true);
  EXPECT_EQ(lv->Items()[1]->DisplayRect(drSelectBounds), (TRect{0, top, 200, top + h}));
}

// The whole-list handler sees the pre and post stages around everything else. Item 1's handler
// draws its row in lime and clears def at pre-paint, and its post stage follows. Item 2's handler
// for sub-item 1 sets a yellow brush at pre-paint, which becomes that cell's background. The
// screenshot is sampled inside item 1's label for lime, and at x 130 of item 2, in the Size
// column, for yellow.
TEST_F(ListViewTest, CustomDrawStagesAndDefaultDraw) {
  Fill(4);
  std::vector<std::string> stages;
  lv->OnAdvancedCustomDraw = [&](TCustomListView*, const TRect&, TCustomDrawStage stage, bool&) {
    stages.push_back(stage == cdPrePaint ? "pre" : "post");
  };
  lv->OnAdvancedCustomDrawItem = [&](TCustomListView* sender, TListItem* item, TCustomDrawState, TCustomDrawStage stage, bool& def) {
    if (item->Index() != 1) return;
    stages.push_back(stage == cdPrePaint ? "item pre" : "item post");
    if (stage == cdPrePaint) {
      // The handler draws the row itself.
      def = false;
      sender->Canvas().Brush().SetColor(clLime);
      sender->Canvas().FillRect(item->DisplayRect(drBounds));
    }
  };
  lv->OnAdvancedCustomDrawSubItem = [&](TCustomListView* sender, TListItem* item, int sub, TCustomDrawState, TCustomDrawStage stage, bool& def) {
    if (item->Index() != 2 || sub != 1) return;
    stages.push_back(stage == cdPrePaint ? "sub pre" : "sub post");
    if (stage == cdPrePaint) sender->Canvas().Brush().SetColor(clYellow);  // the cell's background
    (void)def;
  };
  lv->Invalidate();
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "listview-customdraw");
  // Item 1 asked for its post-paint stage by handling the pre-paint one.
  const std::vector<std::string> expected = {"pre", "item pre", "item post", "sub pre", "sub post", "post"};
  EXPECT_EQ(stages, expected);
  const TRect row1 = lv->Items()[1]->DisplayRect(drLabel);
  EXPECT_EQ(PixelAt(shot, lv, row1.Left + 10, row1.Top + 2), Rgb(clLime));
  const TRect row2 = lv->Items()[2]->DisplayRect(drBounds);
  EXPECT_EQ(PixelAt(shot, lv, 130, row2.Top + 1), Rgb(clYellow));
}

// Adding 100 items inside an update leaves the vertical range at 0 even after Run. EndUpdate
// brings it to 0 to 99, and painting follows.
TEST_F(ListViewTest, BeginUpdateHoldsPaintingAndScrollState) {
  int paints = 0;
  TWndMethod proc = lv->WindowProc;
  lv->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++paints;
    proc(m);
  };
  lv->Items().BeginUpdate();
  for (int i = 0; i < 100; ++i) lv->Items().Add("x");
  hb->Run();
  int lo, hi;
  GetScrollRange(lv->WindowHandle(), SB_VERT, lo, hi);
  EXPECT_EQ(hi, 0);  // nothing yet
  lv->Items().EndUpdate();
  hb->Run();
  GetScrollRange(lv->WindowHandle(), SB_VERT, lo, hi);
  EXPECT_EQ(hi, 99);
  EXPECT_GT(paints, 0);
  lv->WindowProc = proc;
}

// A list filled again inside one update (cleared, then added to) reuses the storage the
// reset kept. Each insert still reaches the parent's window (a subclass installed on it sees
// every LVN_INSERTITEM), the items are the new ones in order, and EndUpdate frees what the new
// items did not take: the list then holds no more than a list filled once with them.
TEST_F(ListViewTest, RefillInsideOneUpdateKeepsEveryInsertAndFreesWhatItDidNotUse) {
  // The subclass on the form, id 77, counts each LVN_INSERTITEM the form gets, however the list
  // handles its own storage. It is removed at the end because it captures a local by reference.
  int inserts = 0;
  SetWindowSubclass(
      form->WindowHandle(),
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == LVN_INSERTITEM) ++inserts;
        return DefSubclassProc(h, m, wp, lp);
      },
      77, 0);
  auto fill = [&](int n, const std::string& prefix) {
    for (int i = 0; i < n; ++i) lv->Items().Add(prefix + std::to_string(i));
  };
  // The baseline: the storage after adding n items to an empty list with no update around them,
  // measured and then cleared again.
  auto onceFilledBytes = [&](int n) {
    lv->Items().Clear();
    fill(n, "once ");
    const size_t bytes = lv->ItemStorageBytes();
    lv->Items().Clear();
    return bytes;
  };
  struct Case {
    int before, after;  // items before the update, items added after the reset in it
  };
  // Item records come in blocks of 1024: 3000 items take three, 4000 four.
  const Case cases[] = {{3000, 0}, {3000, 10}, {3000, 3000}, {1500, 4000}};
  // For each case the test measures the baseline, fills the old items, then clears and adds the
  // new ones inside one update. Each new insert must be told, and the items must be the new ones
  // in order with matching indices. After EndUpdate the storage must be no more than the baseline,
  // and with no new items it must be 0. For example, 3000 old items then 10 new must shrink from
  // three 1024-record blocks to what one fill of 10 takes.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " items, then " + std::to_string(c.after));
    const size_t once = onceFilledBytes(c.after);
    fill(c.before, "old ");
    inserts = 0;
    lv->Items().BeginUpdate();
    lv->Items().Clear();
    fill(c.after, "new ");
    lv->Items().EndUpdate();
    EXPECT_EQ(inserts, c.after);
    ASSERT_EQ(lv->Count(), c.after);
    for (int i = 0; i < c.after; ++i) {
      ASSERT_EQ(lv->Items()[i]->Caption(), "new " + std::to_string(i));
      ASSERT_EQ(lv->Items()[i]->Index(), i);
    }
    EXPECT_LE(lv->ItemStorageBytes(), once);
    if (c.after == 0) {
      EXPECT_EQ(lv->ItemStorageBytes(), 0u);
    }
    lv->Items().Clear();
  }
  RemoveWindowSubclass(form->WindowHandle(), 77);
}

// Images, check boxes and multi-selection give every layout the same content: eight items with
// images 0 to 3 in turn, every third checked, items 1 and 2 selected and item 2 focused. In each
// layout, item 1's label must show the highlight colour, its icon centre the colour of image 1,
// and unselected item 3's label the window colour. In icon view the label is sampled 2 pixels
// below its top.
TEST_F(ListViewTest, SnapshotsOfEveryLayout) {
  auto* small = MakeImages(form, 16);
  auto* large = MakeImages(form, 32);
  lv->SetSmallImages(small);
  lv->SetLargeImages(large);
  lv->SetCheckboxes(true);
  lv->SetMultiSelect(true);
  lv->Items().BeginUpdate();
  const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"};
  for (int i = 0; i < 8; ++i) {
    TListItem* item = lv->Items().Add(names[i]);
    item->SetImageIndex(i % 4);
    item->SubItems().Add(std::to_string((i + 1) * 1024));
    // Items 0, 3 and 6 are checked.
    item->SetChecked(i % 3 == 0);
  }
  lv->Items().EndUpdate();
  lv->SetFocus();
  lv->Items()[1]->SetSelected(true);
  lv->Items()[2]->SetSelected(true);
  lv->Items()[2]->SetFocused(true);
  struct Case {
    TViewStyle style;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{TViewStyle::vsReport, "listview-report"},
                                         {TViewStyle::vsList, "listview-list"},
                                         {TViewStyle::vsSmallIcon, "listview-smallicon"},
                                         {TViewStyle::vsIcon, "listview-icon"}}) {
    SCOPED_TRACE(c.name);
    lv->SetViewStyle(c.style);
    hb->Run();
    const TBitmap shot = SaveScreen(hb, c.name);
    // The selected caption is highlighted, its image drawn, the unselected one plain.
    const TRect label = lv->Items()[1]->DisplayRect(drLabel);
    const TRect icon = lv->Items()[1]->DisplayRect(drIcon);
    const int ly = c.style == TViewStyle::vsIcon ? label.Top + 2 : (label.Top + label.Bottom) / 2;
    const int lx = c.style == TViewStyle::vsIcon ? (label.Left + label.Right) / 2 : label.Left + 1;  // icon captions are centred
    EXPECT_EQ(PixelAt(shot, lv, lx, ly), Rgb(clHighlight));
    EXPECT_EQ(PixelAt(shot, lv, (icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2), Rgb(kColors[1]));
    const TRect other = lv->Items()[3]->DisplayRect(drLabel);
    EXPECT_EQ(PixelAt(shot, lv, other.Left + 1, c.style == TViewStyle::vsIcon ? other.Top + 2 : (other.Top + other.Bottom) / 2), Rgb(clWindow));
  }
  // Whole rows and grid lines.
  lv->SetViewStyle(TViewStyle::vsReport);
  // With row select and grid lines in report view, the highlight reaches into the Size cell at x
  // 160. A row's line is the last pixel row of item 5, and a column's line sits at x 119, the
  // first column's last pixel.
  lv->SetRowSelect(true);
  lv->SetGridLines(true);
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "listview-report-rowselect");
  const TRect row = lv->Items()[1]->DisplayRect(drBounds);
  EXPECT_EQ(PixelAt(shot, lv, 160, row.Top + 3), Rgb(clHighlight));      // the Size cell too
  EXPECT_EQ(PixelAt(shot, lv, 60, lv->Items()[5]->DisplayRect(drBounds).Bottom - 1), Rgb(clBtnFace));  // a row's line
  EXPECT_EQ(PixelAt(shot, lv, 119, lv->Items()[6]->DisplayRect(drBounds).Top + 3), Rgb(clBtnFace));  // a column's line
}

}  // namespace
}  // namespace velvora::platform::test
