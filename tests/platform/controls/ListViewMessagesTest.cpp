// The list view as a program written for its messages uses it: what each message answers and
// which notifications it sends, in which order and with which lParam.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ListView.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// Fixture for the message-level tests: a borderless report-view list with three columns on a shown
// form. Each WM_NOTIFY the list sends to the form becomes a line of text in log, so a test can
// compare a whole sequence of notifications with their fields.
class ListViewMessagesTest : public ControlFormTest {
 protected:
  // Set in SetUp. Tests that delete the list reset it to null, and the watcher checks it before
  // reading the handle.
  TListView* lv = nullptr;
  std::vector<std::string> log;  // notifications the form saw, with their fields
  // Runs inside every notification, before it is logged (to read the list's state there).
  std::function<void(const NMHDR*)> during;

  void SetUp() override {
    VclTest::SetUp();
    StartForm(480, 320);
    lv = Place<TListView>(10, 10, 300, 200);
    lv->SetBorderStyle(bsNone);
    lv->SetViewStyle(TViewStyle::vsReport);
    // Widths 100, 80 and 60 put the column edges at 100, 180 and 240. The hit tests at x 130 and
    // 200, and the sub-item rectangle whose left is 100, rely on these.
    for (int width : {100, 80, 60}) lv->Columns().Add()->SetWidth(width);
    Watch(form, [this](TMessage& m) {
      if (m.Msg != WM_NOTIFY) return;
      const auto* h = reinterpret_cast<const NMHDR*>(m.LParam);
      // Only notifications whose sender is this list count, and lv is tested first because it is
      // null after a test deletes the list. The hook runs before Note so that it reads the list's
      // state at the moment the notification is sent.
      if (lv && h->hwndFrom == lv->WindowHandle()) {
        if (during) during(h);
        Note(h);
      }
    });
    ShowForm();
  }

  // Keeps only the insert, delete, delete-all and item-change codes, so custom draw and other
  // traffic never enter log and exact comparisons stay possible. An item line reads "name iItem
  // p=lParam", and a change line adds the changed-fields mask and old>new state. For example,
  // "changing 1 p=101 ch=8 0>2" is item 1 with lParam 101, whose LVIF_STATE part goes from no
  // state to LVIS_SELECTED.
  void Note(const NMHDR* h) {
    auto lvn = [&](const char* name) {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(h);
      std::string s = std::string(name) + " " + std::to_string(nm->iItem) + " p=" + std::to_string(nm->lParam);
      if (h->code == LVN_ITEMCHANGING || h->code == LVN_ITEMCHANGED)
        s += " ch=" + std::to_string(nm->uChanged) + " " + std::to_string(nm->uOldState) + ">" + std::to_string(nm->uNewState);
      log.push_back(s);
    };
    switch (h->code) {
      case LVN_INSERTITEM: lvn("insert"); break;
      case LVN_DELETEITEM: lvn("delete"); break;
      case LVN_DELETEALLITEMS: log.push_back("deleteall"); break;
      case LVN_ITEMCHANGING: lvn("changing"); break;
      case LVN_ITEMCHANGED: lvn("changed"); break;
      default: break;
    }
  }

  // The state mask equals the state, so exactly the given bits are asked for, and LVIF_STATE is
  // set only when some bit is. The result is the message's answer: the new index, or -1 when the
  // insert is refused, as for a sub-item.
  int Insert(int at, LPARAM param, UINT state = 0, int subItem = 0) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM | (state ? LVIF_STATE : 0);
    item.iItem = at;
    item.iSubItem = subItem;
    item.pszText = "x";
    item.lParam = param;
    item.state = item.stateMask = state;
    return static_cast<int>(lv->Perform(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // Items 0..n-1 with lParam 100 + index.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) Insert(i, 100 + i);
    // log is cleared after Run, leaving each test only the notifications its own steps cause.
    hb->Run();
    log.clear();
  }
  // The default mask 0xFFFF asks for every state bit, state image bits included, so State(i) is 0
  // only when the item has no state at all.
  UINT State(int index, UINT mask = 0xFFFF) {
    return static_cast<UINT>(lv->Perform(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
  }
  // An index of -1 applies the state to every item, which the select-all test uses. The answer is
  // returned unchanged for the tests to check.
  LRESULT SetState(int index, UINT state, UINT mask) {
    LVITEM item;
    item.state = state;
    item.stateMask = mask;
    return lv->Perform(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  LPARAM Param(int index) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    lv->Perform(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
  }
  // One LVM_GETITEMSTATE per item, masked to LVIS_SELECTED, in index order.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = 0; i < lv->Count(); ++i)
      if (State(i, LVIS_SELECTED)) out.push_back(i);
    return out;
  }
  // Presses 4 pixels inside the label's left edge at its vertical middle, in screen coordinates.
  // The 1000 passed to Advance keeps a following click from joining this one as a double click.
  void ClickItem(int index) {
    const TRect r = lv->Items()[index]->DisplayRect(drLabel);
    const TPoint o = lv->ClientOrigin();
    hb->Click(o.X + r.Left + 4, o.Y + (r.Top + r.Bottom) / 2);
    hb->Advance(1000);
  }
};

// Each notification, hook and custom-draw stage carries the item's current lParam. Item 1's
// selection, item 2's lParam change and item 0's deletion each show up once in log and once among
// the hooks. Repeating a change that alters nothing is answered TRUE but sent to nobody.
TEST_F(ListViewMessagesTest, OneItemHasOneLParamInEveryNotificationAndMessage) {
  Fill(3);
  std::vector<std::string> events;
  lv->OnChange = [&](TObject*, TListItem* item, TItemChange) { events.push_back("change " + std::to_string(item->Index())); };
  lv->OnDeletion = [&](TObject*, TListItem* item) { events.push_back("deletion " + std::to_string(item->Index())); };
  SetState(1, LVIS_SELECTED, LVIS_SELECTED);
  LVITEM param;  // only the lParam changes: it is told too, with the old value while asking
  param.mask = LVIF_PARAM;
  param.iItem = 2;
  param.lParam = 777;
  EXPECT_TRUE(lv->Perform(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&param)));
  EXPECT_EQ(Param(2), 777);
  EXPECT_TRUE(lv->Perform(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&param)));  // the same: nothing
  // wParam 0 deletes item 0, whose lParam 100 appears in the delete line.
  lv->Perform(LVM_DELETEITEM, 0, 0);
  // ch=8 marks the state change of item 1 and ch=4 the lParam change of item 2, whose value moves
  // from 102 to 777 between its two lines.
  EXPECT_EQ(log, (std::vector<std::string>{"changing 1 p=101 ch=8 0>2", "changed 1 p=101 ch=8 0>2",
                                          "changing 2 p=102 ch=4 0>0", "changed 2 p=777 ch=4 0>0",
                                          "delete 0 p=100"}));
  // The hooks follow only the changed notifications, never the changing ones. The deletion hook
  // still sees the item at index 0.
  EXPECT_EQ(events, (std::vector<std::string>{"change 1", "change 2", "deletion 0"}));
  // The list outlives this test's locals: its items still go (and are told) when it does.
  lv->OnChange = nullptr;
  lv->OnDeletion = nullptr;

  // Custom draw hands out the same lParam for each item.
  std::vector<LPARAM> drawn;
  // Records the lParam at each item's pre-paint stage. After the deletion, the items left are the
  // former items 1 and 2, so 101 and 777 are expected in row order.
  during = [&](const NMHDR* h) {
    if (h->code != NM_CUSTOMDRAW) return;
    const auto* cd = reinterpret_cast<const NMLVCUSTOMDRAW*>(h);
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) drawn.push_back(cd->nmcd.lItemlParam);
  };
  // An empty item-draw handler is set before painting. The expectation below relies on item
  // pre-paint stages reaching the form with it in place.
  lv->OnAdvancedCustomDrawItem = [](TCustomListView*, TListItem*, TCustomDrawState, TCustomDrawStage, bool&) {};
  lv->Invalidate();
  hb->Run();
  EXPECT_EQ(drawn, (std::vector<LPARAM>{101, 777}));
}

// Each case starts from one item 0 (lParam 100), selected and focused, and inserts lParam 9 at
// index 1. With single selection, a selected insert first clears item 0's selection (3>1: it keeps
// the focus). A focused insert takes the focus from item 0 (3>2). Every such state change is told
// before LVN_INSERTITEM.
TEST_F(ListViewMessagesTest, InsertingAppliesSelectionAndFocusBeforeTellingTheInsertion) {
  struct Case {
    const char* name;
    bool multi;
    int subItem;
    UINT state;
    int answer;
    std::vector<std::string> log;
    std::vector<int> selected;
    int focused;
  };
  const Case cases[] = {
      {"plain", true, 0, 0, 1, {"insert 1 p=9"}, {0}, 0},
      {"sub-item refused", true, 1, 0, -1, {}, {0}, 0},
      {"selected joins", true, 0, LVIS_SELECTED, 1,
       {"changing 1 p=9 ch=8 0>2", "changed 1 p=9 ch=8 0>2", "insert 1 p=9"}, {0, 1}, 0},
      {"selected alone", false, 0, LVIS_SELECTED, 1,
       {"changing 0 p=100 ch=8 3>1", "changed 0 p=100 ch=8 3>1", "changing 1 p=9 ch=8 0>2",
        "changed 1 p=9 ch=8 0>2", "insert 1 p=9"},
       {1}, 0},
      {"focused takes the focus", true, 0, LVIS_FOCUSED | LVIS_SELECTED, 1,
       {"changing 0 p=100 ch=8 3>2", "changed 0 p=100 ch=8 3>2", "changing 1 p=9 ch=8 0>3",
        "changed 1 p=9 ch=8 0>3", "insert 1 p=9"},
       {0, 1}, 1},
  };
  // Multi-selection is set before clearing. log is emptied after the first insert, so only the
  // second insert's traffic is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv->SetMultiSelect(c.multi);
    lv->Items().Clear();
    Insert(0, 100, LVIS_SELECTED | LVIS_FOCUSED);
    log.clear();
    // A sub-item index in an insert is refused with -1, and nothing is sent.
    EXPECT_EQ(Insert(1, 9, c.state, c.subItem), c.answer);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Selected(), c.selected);
    // With wParam -1 the search for LVNI_FOCUSED starts from the first item, giving the focused
    // index.
    EXPECT_EQ(lv->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focused);
  }
}

// Setting a sub-item's lParam is refused, with text or without, and item 0 keeps lParam 100. A
// state on a sub-item is answered TRUE but changes nothing. Only the text case stores anything,
// which the read below finds as "cell".
TEST_F(ListViewMessagesTest, SubItemsHaveNoStateAndNoLParam) {
  Fill(1);
  struct Case {
    const char* name;
    UINT mask;
    int subItem;
    LRESULT answer;
  };
  const Case cases[] = {
      {"lParam of a sub-item", LVIF_PARAM, 1, FALSE},
      {"lParam and text of a sub-item", LVIF_PARAM | LVIF_TEXT, 2, FALSE},
      {"state of a sub-item is left alone", LVIF_STATE, 1, TRUE},
      {"text of a sub-item", LVIF_TEXT, 1, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LVITEM set;
    set.mask = c.mask;
    set.iSubItem = c.subItem;
    set.lParam = 55;
    set.pszText = "cell";
    set.state = set.stateMask = LVIS_SELECTED;
    // Item 0's lParam and state are checked after each case, so a refused or ignored call is seen
    // to leave them as they were.
    EXPECT_EQ(lv->Perform(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)), c.answer);
    EXPECT_EQ(Param(0), 100);
    EXPECT_EQ(State(0), 0u);  // no state image bits without check boxes either
  }
  // Item 0 is selected and focused just before this read, yet the sub-item's state reads 0. The
  // text comes from the "text of a sub-item" case.
  LVITEM get;
  get.mask = LVIF_STATE | LVIF_TEXT;
  get.iSubItem = 1;
  get.stateMask = 0xFFFF;
  std::string text;
  get.pszTextOut = &text;
  SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_TRUE(lv->Perform(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.state, 0u);
  EXPECT_EQ(text, "cell");
  // Turning check boxes on gives each item state image 1, checking raises it to 2, and turning
  // check boxes off afterwards leaves the 2.
  lv->SetCheckboxes(true);
  EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), IndexToStateImageMask(1));
  lv->Items()[0]->SetChecked(true);
  lv->SetCheckboxes(false);
  EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), IndexToStateImageMask(2));  // given, so kept
}

// Fill(4) gives items 0 to 3. Deleting the focused middle item 1 leaves the focus on index 1, the
// former item 2. Deleting the focused last item 3 moves the focus back to 2. Deleting item 0 while
// item 2 is focused shifts that item, and its focus, to index 1. The deleted item never reads as
// focused while its LVN_DELETEITEM is being sent.
TEST_F(ListViewMessagesTest, DeletingTheFocusedItemHandsTheFocusOn) {
  struct Case {
    const char* name;
    int focus, remove, focusedAfter;
  };
  const Case cases[] = {
      {"middle: the next one", 1, 1, 1},
      {"last: the one before", 3, 3, 2},
      {"another item: the focus stays", 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from four fresh items, and Fill empties log.
    lv->Items().Clear();
    Fill(4);
    SetState(c.focus, LVIS_FOCUSED, LVIS_FOCUSED);
    std::vector<UINT> focusWhileDeleting;
    // Reads the focus bit of the item being deleted while its notification is sent.
    during = [&](const NMHDR* h) {
      if (h->code == LVN_DELETEITEM)
        focusWhileDeleting.push_back(State(reinterpret_cast<const NMLISTVIEW*>(h)->iItem, LVIS_FOCUSED));
    };
    EXPECT_TRUE(lv->Perform(LVM_DELETEITEM, static_cast<WPARAM>(c.remove), 0));
    // The hook captures this iteration's vector by reference, so it is cleared before the vector
    // goes out of scope.
    during = nullptr;
    EXPECT_EQ(focusWhileDeleting, std::vector<UINT>{0u});
    EXPECT_EQ(lv->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focusedAfter);
  }
}

// Deleting the list reports each item through OnDeletion, from last to first. Data() holds the
// lParam Fill gave, 100 + index, so "101" comes before "100".
TEST_F(ListViewMessagesTest, DestroyingTheListTellsItsItemsGo) {
  Fill(2);
  std::vector<std::string> freed;
  lv->OnDeletion = [&](TObject*, TListItem* item) { freed.push_back(std::to_string(reinterpret_cast<LPARAM>(item->Data()))); };
  delete lv;
  // Null, so the form's watcher no longer compares senders with the deleted list.
  lv = nullptr;
  EXPECT_EQ(freed, (std::vector<std::string>{"101", "100"}));
}

// ClickItem(1) sets the selection mark, but SetSelected on item 4 moves it to 4, so the shift keys
// extend from 4. LVM_SETSELECTIONMARK answers the previous mark. Setting 5 answers 4, and
// Shift+End then selects from 5 to the last item, which is 5 alone. Setting 99, past the six
// items, answers 5 and leaves no mark, which reads back as -1.
TEST_F(ListViewMessagesTest, ShiftKeysExtendFromTheSelectionMark) {
  lv->SetMultiSelect(true);
  Fill(6);
  lv->SetFocus();
  ClickItem(1);  // the user's anchor
  lv->SetSelected(lv->Items()[4]);  // the program selects and focuses another
  EXPECT_EQ(lv->Perform(LVM_GETSELECTIONMARK, 0, 0), 4);
  Key(VK_UP, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
  Key(VK_HOME, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(lv->Perform(LVM_SETSELECTIONMARK, 0, 5), 4);
  Key(VK_END, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  EXPECT_EQ(lv->Perform(LVM_SETSELECTIONMARK, 0, 99), 5);
  EXPECT_EQ(lv->Perform(LVM_GETSELECTIONMARK, 0, 0), -1);
}

// Select-all is LVM_SETITEMSTATE with index -1. With multiple selection and every item already
// selected, each of the three items is asked by a changing notification, but none changes, so no
// changed notification follows. With single selection the call answers FALSE without asking any
// item.
TEST_F(ListViewMessagesTest, SelectingAllAsksEveryItemAndIsRefusedInSingleSelection) {
  struct Case {
    const char* name;
    bool multi;
    LRESULT answer;
    size_t asked, changed;
  };
  const Case cases[] = {
      {"multiple, all selected already", true, TRUE, 3, 0},
      {"single selection", false, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv->SetMultiSelect(c.multi);
    lv->Items().Clear();
    Fill(3);
    if (c.multi)
      for (int i = 0; i < 3; ++i) SetState(i, LVIS_SELECTED, LVIS_SELECTED);
    log.clear();
    EXPECT_EQ(SetState(-1, LVIS_SELECTED, LVIS_SELECTED), c.answer);
    // rfind at position 0 is a prefix test. Neither "changing" nor "changed" is a prefix of the
    // other, so the two counts do not overlap.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("changing", 0) == 0; }),
              static_cast<long>(c.asked));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("changed", 0) == 0; }),
              static_cast<long>(c.changed));
  }
}

// The top of item 0's bounds is the header's bottom, so y1, the header bottom plus 1.5 rows, is
// the middle of item 1. iSubItem is preset to 42 to show which messages write it. A plain hit test
// leaves it and answers nowhere in the second column, while the cell test finds column 1 at x 130
// and column 2 at x 200. Points outside the 300 by 200 list report the side they lie on.
TEST_F(ListViewMessagesTest, HitTestsAnswerCellsAndWhereOutside) {
  Fill(3);
  const int row = lv->RowHeight();
  const int headerBottom = lv->Items()[0]->DisplayRect(drBounds).Top;
  const int y1 = headerBottom + row + row / 2;  // on item 1
  struct Case {
    const char* name;
    UINT msg;
    TPoint pt;
    int item, subItem;
    UINT flags;
  };
  const Case cases[] = {
      {"caption", LVM_HITTEST, {20, y1}, 1, 42, LVHT_ONITEMLABEL},
      {"second column, plain test", LVM_HITTEST, {130, y1}, -1, 42, LVHT_NOWHERE},
      {"second column, cell test", LVM_SUBITEMHITTEST, {130, y1}, 1, 1, LVHT_ONITEMLABEL},
      {"third column, cell test", LVM_SUBITEMHITTEST, {200, y1}, 1, 2, LVHT_ONITEMLABEL},
      {"above", LVM_HITTEST, {20, -5}, -1, 42, LVHT_ABOVE},
      {"below and right", LVM_HITTEST, {400, 250}, -1, 42, LVHT_BELOW | LVHT_TORIGHT},
      {"left", LVM_HITTEST, {-3, y1}, -1, 42, LVHT_TOLEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LVHITTESTINFO info;
    info.pt = c.pt;
    info.iSubItem = 42;
    // The answer and iItem agree in every case, -1 where no item is hit.
    EXPECT_EQ(lv->Perform(c.msg, 0, reinterpret_cast<LPARAM>(&info)), c.item);
    EXPECT_EQ(info.iItem, c.item);
    EXPECT_EQ(info.iSubItem, c.subItem);
    EXPECT_EQ(info.flags, c.flags);
  }
  // For LVM_GETSUBITEMRECT the rectangle carries the request in: Top is the sub-item (1) and Left
  // the part (LVIR_ICON), with wParam naming item 0. The answer 100 is the first column's width,
  // where the second column starts.
  TRect icon;
  icon.Top = 1;
  icon.Left = LVIR_ICON;
  ASSERT_TRUE(lv->Perform(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
  EXPECT_EQ(icon.Left, 100);  // the column's own left edge
  // With no edit under way, cancelling still answers TRUE.
  EXPECT_EQ(lv->Perform(LVM_CANCELEDITLABEL, 0, 0), TRUE);
}

// The items are Alpha, beta, Beta two and gamma, with lParams 100 to 103. A start of -1 searches
// from the first item, and any other start searches after it. Exact "beta" from 1 is therefore not
// found unless LVFI_WRAP goes round to item 1 again, and the prefix "be" from 1 finds "Beta two".
// "BETA" finding item 1 shows that exact matches ignore case.
TEST_F(ListViewMessagesTest, FindItemAndNeighboursByDirection) {
  for (const char* caption : {"Alpha", "beta", "Beta two", "gamma"}) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = lv->Count();
    item.pszText = caption;
    item.lParam = 100 + lv->Count();
    lv->Perform(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  struct Find {
    const char* name;
    int start;
    UINT flags;
    const char* text;
    LPARAM param;
    int found;
  };
  const Find finds[] = {
      {"exact, any case", -1, LVFI_STRING, "BETA", 0, 1},
      {"exact after the start", 1, LVFI_STRING, "beta", 0, -1},
      {"exact, round again", 1, LVFI_STRING | LVFI_WRAP, "beta", 0, 1},
      {"prefix after the start", 1, LVFI_PARTIAL | LVFI_STRING, "be", 0, 2},
      {"by lParam", -1, LVFI_PARAM, nullptr, 103, 3},
      {"nothing", -1, LVFI_STRING, "delta", 0, -1},
  };
  for (const Find& f : finds) {
    SCOPED_TRACE(f.name);
    LVFINDINFO info;
    info.flags = f.flags;
    info.psz = f.text;
    info.lParam = f.param;
    EXPECT_EQ(lv->Perform(LVM_FINDITEM, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(&info)), f.found);
  }

  // Item 3 is selected for the step that combines LVNI_BELOW with LVNI_SELECTED, which passes over
  // items 1 and 2 to reach 3.
  SetState(3, LVIS_SELECTED, LVIS_SELECTED);
  struct Step {
    const char* name;
    TViewStyle view;
    int from;
    UINT flags;
    int to;
  };
  const Step steps[] = {
      {"report below", TViewStyle::vsReport, 1, LVNI_BELOW, 2},
      {"report above the first", TViewStyle::vsReport, 0, LVNI_ABOVE, -1},
      {"report to the right", TViewStyle::vsReport, 1, LVNI_TORIGHT, -1},
      {"report below, selected", TViewStyle::vsReport, 0, LVNI_BELOW | LVNI_SELECTED, 3},
      {"small icons to the right", TViewStyle::vsSmallIcon, 0, LVNI_TORIGHT, 1},
      {"small icons below (two a row)", TViewStyle::vsSmallIcon, 0, LVNI_BELOW, 2},
      {"small icons right at the row's end", TViewStyle::vsSmallIcon, 1, LVNI_TORIGHT, -1},
  };
  // Each step sets its view before asking. The small-icon expectations assume two items a row:
  // from 0, right is 1 and below is 2, and nothing lies right of 1.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    lv->SetViewStyle(st.view);
    EXPECT_EQ(lv->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(st.from), st.flags), st.to);
  }
}

// With LVS_SORTASCENDING in the window style, each insert at index 0 goes to its sorted place, and
// the lParams 1 to 4 follow the caption order pear, Apple, fig, banana. CustomSort then orders by
// lParam descending (b - a): banana 4, fig 3, Apple 2, pear 1. The focused and selected Apple
// moves from index 0 to 2, and its focus, selection and selection mark go with it.
TEST_F(ListViewMessagesTest, SortingByStyleAndByCompareFunction) {
  const HWND h = lv->WindowHandle();
  SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) | LVS_SORTASCENDING);
  LPARAM param = 0;
  for (const char* caption : {"pear", "Apple", "fig", "banana"}) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 0;  // the style decides the place
    item.pszText = caption;
    item.lParam = ++param;
    lv->Perform(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Reads the captions in index order.
  auto captions = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < lv->Count(); ++i) out.push_back(lv->Items()[i]->Caption());
    return out;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));

  // By lParam, descending; the focused item keeps the focus where it goes.
  SetState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);  // "Apple", lParam 2
  EXPECT_TRUE(lv->CustomSort([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0));
  EXPECT_EQ(captions(), (std::vector<std::string>{"banana", "fig", "Apple", "pear"}));
  EXPECT_EQ(lv->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
  EXPECT_EQ(lv->Perform(LVM_GETSELECTIONMARK, 0, 0), 2);
  EXPECT_EQ(Selected(), std::vector<int>{2});
}

// In owner-data mode the list holds only a count. It asks the form for text through
// LVN_GETDISPINFO and announces the rows it will need through LVN_ODCACHEHINT, both answered by
// the hook below. Inserts are refused with -1. Text for any row, here item 77777 sub-item 2, comes
// from the hook. Selection is kept by the list and dropped when the count shrinks below the
// selected row.
TEST_F(ListViewMessagesTest, OwnerDataAsksTheProgram) {
  lv->SetOwnerData(true);
  std::vector<std::string> asked;
  during = [&](const NMHDR* h) {
    if (h->code == LVN_ODCACHEHINT) {
      const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(h);
      asked.push_back("hint " + std::to_string(hint->iFrom) + "-" + std::to_string(hint->iTo));
    } else if (h->code == LVN_GETDISPINFO) {
      // The notification arrives as const, but the answer must be written into it, so the const is
      // cast away.
      auto* di = const_cast<NMLVDISPINFO*>(reinterpret_cast<const NMLVDISPINFO*>(h));
      if (di->item.mask & LVIF_TEXT)
        *di->item.pszTextOut = "row " + std::to_string(di->item.iItem) + "." + std::to_string(di->item.iSubItem);
      if (di->item.mask & LVIF_IMAGE) di->item.iImage = -1;
    }
  };
  EXPECT_TRUE(lv->Perform(LVM_SETITEMCOUNT, 100000, 0));
  EXPECT_EQ(lv->Perform(LVM_GETITEMCOUNT, 0, 0), 100000);
  LVITEM insert;
  insert.mask = LVIF_TEXT;
  insert.pszText = "no";
  EXPECT_EQ(lv->Perform(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)), -1);
  std::string text;
  LVITEM get;
  get.iSubItem = 2;
  get.pszTextOut = &text;
  lv->Perform(LVM_GETITEMTEXT, 77777, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(text, "row 77777.2");
  // Scrolls row 50000 into view. The hints are cleared after that, so the first one recorded comes
  // from the repaint.
  lv->Perform(LVM_ENSUREVISIBLE, 50000, FALSE);
  asked.clear();
  lv->Invalidate();
  hb->Run();
  ASSERT_FALSE(asked.empty());
  // The top row after scrolling, which starts the expected hint range.
  const int top = static_cast<int>(lv->Perform(LVM_GETTOPINDEX, 0, 0));
  // The rows shown, the partly shown last one included.
  EXPECT_EQ(asked.front(), "hint " + std::to_string(top) + "-" + std::to_string(top + lv->VisibleRowCount() + 1));
  // Selection lives in the list.
  SetState(50000, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(lv->Perform(LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // Shrinking to 10 rows drops the selection of row 50000, so the selected count reads 0.
  EXPECT_TRUE(lv->Perform(LVM_SETITEMCOUNT, 10, 0));
  EXPECT_EQ(lv->Perform(LVM_GETSELECTEDCOUNT, 0, 0), 0);
  lv->Perform(LVM_ENSUREVISIBLE, 0, FALSE);
  hb->Run();
  SaveScreen(hb, "listview-ownerdata");
}

}  // namespace
}  // namespace velvora::platform::test
