// The native list box driven by messages, mouse and keys on the headless core.

#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/controls/ListBox.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// The list shows five 20-pixel rows in a client of 120 by 100. The counters are reset for each
// test and count LBN_SELCHANGE seen by the form, OnClick and OnDblClick.
class ListBoxTest : public ControlFormTest {
 protected:
  TListBox* list = nullptr;
  int selChanges = 0, clicks = 0, dblClicks = 0;

  void SetUp() override {
    VclTest::SetUp();
    StartForm(480, 320);
    list = Place<TListBox>(10, 10, 120, 100);         // five rows
    list->SetBorderStyle(bsNone);                     // client = bounds
    list->SetStyle(TListBoxStyle::lbOwnerDrawFixed);  // rows of a known height
    list->SetItemHeight(20);
    // MouseAndKeysSelectInEachMode compares this count with selChanges.
    list->OnClick = [this](TObject*) { ++clicks; };
    list->OnDblClick = [this](TObject*) { ++dblClicks; };
    // The parent sees LBN_SELCHANGE before reflecting it back as CN_COMMAND.
    Watch(form, [this](TMessage& m) {
      if (m.Msg == WM_COMMAND && HIWORD(m.WParam) == LBN_SELCHANGE) ++selChanges;
    });
    ShowForm();
  }
  // The adds are bracketed by BeginUpdate and EndUpdate. The items are named prefix plus index, so
  // Fill(10) gives "Item 0" to "Item 9".
  void Fill(int n, const char* prefix = "Item ") {
    list->Items().BeginUpdate();
    for (int i = 0; i < n; ++i) list->Items().Add(prefix + std::to_string(i));
    list->Items().EndUpdate();
  }
  // Clicks a row of the list (0 = top visible row), holding modifiers.
  void ClickRow(int row, std::vector<unsigned> modifiers = {}, int column = 0) {
    const TPoint o = list->ClientOrigin();
    for (unsigned m : modifiers) hb->KeyDown(m);
    // The click lands 5 pixels into the given column and halfway down the row; row 3, for example,
    // is clicked at y 70. The modifiers are pressed before the click and released after it.
    hb->Click(o.X + 5 + column * list->ColumnWidth(), o.Y + row * 20 + 10);
    for (unsigned m : modifiers) hb->KeyUp(m);
    hb->Advance(1000);  // no double click with the next one
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      // Each character is sent as the virtual key of its upper case, with the character itself as
      // the typed value. Keys are only run once the whole string is queued.
      hb->KeyDown(static_cast<unsigned>(std::toupper(ch)), static_cast<uint32_t>(ch));
      hb->KeyUp(static_cast<unsigned>(std::toupper(ch)));
    }
    hb->Run();
  }
  // The indices are collected in ascending order, which the expected vectors follow.
  std::vector<int> SelectedItems() const {
    std::vector<int> out;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) out.push_back(i);
    return out;
  }
};

TEST_F(ListBoxTest, ItemChangesPassThroughTheWindowProcedure) {
  std::vector<std::string> seen;
  bool swallowDeletes = false;
  // The old procedure is kept so the hook can forward every message, and it is put back at the
  // end.
  TWndMethod previous = list->WindowProc;
  list->WindowProc = [&](TMessage& m) {
    switch (m.Msg) {
      // The LParam of LB_ADDSTRING and LB_INSERTSTRING holds the item's C string.
      case LB_ADDSTRING: seen.push_back(std::string("add ") + reinterpret_cast<const char*>(m.LParam)); break;
      case LB_INSERTSTRING:
        seen.push_back("insert " + std::to_string(m.WParam) + " " + reinterpret_cast<const char*>(m.LParam));
        break;
      case LB_DELETESTRING:
        seen.push_back("delete " + std::to_string(m.WParam));
        // Returning before previous(m) means the list never sees the delete, so both items stay;
        // the list's Delete has only this result to go on.
        if (swallowDeletes) {
          m.Result = list->Count();  // a filter that keeps the items
          return;
        }
        break;
      case LB_RESETCONTENT: seen.push_back("reset"); break;
      case LB_SETITEMDATA: seen.push_back("data " + std::to_string(m.WParam)); break;
      default: break;
    }
    previous(m);
  };
  // Only the address of marker is compared, to show that Put keeps the object.
  TObject marker;
  struct Case {
    const char* what;
    std::function<void()> apply;
    std::vector<std::string> messages;
    std::vector<std::string> items;
  };
  // The cases run in order on the same list. Put is expected as a delete, an insert and an
  // LB_SETITEMDATA that carries the old object over.
  const std::vector<Case> cases = {
      {"add", [&] { list->Items().Add("one"); }, {"add one"}, {"one"}},
      {"add with an object", [&] { list->Items().AddObject("two", &marker); }, {"add two", "data 1"}, {"one", "two"}},
      {"insert", [&] { list->Items().Insert(1, "half"); }, {"insert 1 half"}, {"one", "half", "two"}},
      {"delete", [&] { list->Items().Delete(0); }, {"delete 0"}, {"half", "two"}},
      {"a filter swallows a delete",
       [&] {
         swallowDeletes = true;
         list->Items().Delete(0);
         swallowDeletes = false;
       },
       {"delete 0"},
       {"half", "two"}},
      {"replace keeps the object", [&] { list->Items().Put(1, "deux"); }, {"delete 1", "insert 1 deux", "data 1"}, {"half", "deux"}},
      {"clear", [&] { list->Items().Clear(); }, {"reset"}, {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    c.apply();
    EXPECT_EQ(seen, c.messages) << c.what;
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->Items()[i]);
    EXPECT_EQ(items, c.items) << c.what;
    // Only the replace case ends with "deux" at index 1, so the object check runs only after it.
    if (c.items.size() == 2 && c.items[1] == "deux") {
      EXPECT_EQ(list->Items().Objects(1), &marker);
    }
  }
  // By now the list is empty, so both an index past the end and Objects(0) throw.
  EXPECT_THROW(list->Items().Delete(3), Exception);
  EXPECT_THROW(list->Items().Objects(0), Exception);
  list->WindowProc = previous;
}

TEST_F(ListBoxTest, SortedListsOrderWithoutRegardToCase) {
  list->Items().Add("pear");
  list->Items().Add("Apple");
  list->Items().Add("banana");
  list->SetItemIndex(0);  // "pear"
  list->SetSorted(true);  // sorts what is there; the selection follows its item
  EXPECT_EQ(list->Items()[0], "Apple");
  EXPECT_EQ(list->Items()[2], "pear");
  // "pear" ends up third after the sort, and the selection moved with it from 0 to 2.
  EXPECT_EQ(list->ItemIndex(), 2);
  struct Case {
    const char* add;
    int at;
  };
  // Each Add returns where the item landed. "apricot" goes after "Apple" because case is ignored,
  // and "Zucchini" goes after "pear" at 4. "0 first" comes before every letter, and "Éclair" lands
  // after "Zucchini" at 6.
  for (const Case c : {Case{"apricot", 1}, Case{"Zucchini", 4}, Case{"0 first", 0}, Case{"Éclair", 6}})
    EXPECT_EQ(list->Items().Add(c.add), c.at) << c.add;
  EXPECT_THROW(list->Items().Insert(0, "x"), Exception);  // sorted lists decide the place
  // The inserts before "pear" shifted the selection along with it.
  EXPECT_EQ(list->Items()[list->ItemIndex()], "pear");
}

TEST_F(ListBoxTest, FindStringIsACaseInsensitivePrefixSearchThatWraps) {
  for (const char* s : {"Alpha", "beta", "Bravo", "gamma", "BETAMAX", "Äpfel"}) list->Items().Add(s);
  struct Case {
    UINT msg;
    int start;
    const char* text;
    LRESULT expected;
  };
  const std::vector<Case> cases = {
      {LB_FINDSTRING, -1, "b", 1},           // from the start
      {LB_FINDSTRING, 1, "b", 2},            // after index 1
      {LB_FINDSTRING, 2, "BETA", 4},         // case does not matter
      {LB_FINDSTRING, 4, "beta", 1},         // wraps around past the end
      {LB_FINDSTRING, 3, "gamma", 3},        // the start item itself comes last
      {LB_FINDSTRING, -1, "äp", 5},          // beyond ASCII
      {LB_FINDSTRING, -1, "delta", LB_ERR},
      {LB_FINDSTRING, 99, "a", 0},           // a start out of range searches everything
      {LB_FINDSTRINGEXACT, -1, "beta", 1},
      {LB_FINDSTRINGEXACT, 1, "beta", 1},    // wraps back to it
      {LB_FINDSTRINGEXACT, -1, "bet", LB_ERR},
  };
  // A start of -1, cast to WPARAM, sets every bit. The search begins after the start item, wraps
  // round, and checks the start item last.
  for (const Case& c : cases)
    EXPECT_EQ(list->Perform(c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.expected)
        << c.text << " from " << c.start;
  // IndexOf ignores case too: "BRAVO" finds "Bravo".
  EXPECT_EQ(list->Items().IndexOf("BRAVO"), 2);
}

TEST_F(ListBoxTest, OtherListMessagesAnswerAsTheStandardList) {
  Fill(10);
  std::string text;
  // Here the LParam of LB_GETTEXT points at a std::string, and the answer is the length: 6 for
  // "Item 3".
  EXPECT_EQ(list->Perform(LB_GETTEXT, 3, reinterpret_cast<LPARAM>(&text)), 6);
  EXPECT_EQ(text, "Item 3");
  EXPECT_EQ(list->Perform(LB_GETTEXTLEN, 9, 0), 6);
  EXPECT_EQ(list->Perform(LB_GETTEXT, 10, reinterpret_cast<LPARAM>(&text)), LB_ERR);
  EXPECT_EQ(list->Perform(LB_GETCOUNT, 0, 0), 10);
  // Nothing is selected yet, so the answer is LB_ERR.
  EXPECT_EQ(list->Perform(LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(list->Perform(LB_SETCURSEL, 4, 0), 4);
  EXPECT_EQ(list->ItemIndex(), 4);
  EXPECT_EQ(list->Perform(LB_GETSEL, 4, 0), 1);
  EXPECT_EQ(list->Perform(LB_GETSELCOUNT, 0, 0), LB_ERR);  // single selection
  // LB_SETSEL is refused in a single-selection list.
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, 2), LB_ERR);
  // The case-insensitive prefix "item 7" selects "Item 7".
  EXPECT_EQ(list->Perform(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("item 7")), 7);
  EXPECT_EQ(list->ItemIndex(), 7);
  EXPECT_EQ(list->Perform(LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(list->Perform(LB_SETTOPINDEX, 3, 0), LB_OKAY);
  EXPECT_EQ(list->Perform(LB_GETTOPINDEX, 0, 0), 3);
  TRect r;
  // With the top index at 3, item 4 is the second visible row, y 20 to 40.
  EXPECT_EQ(list->Perform(LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r)), 1);
  // Ten rows of 20 do not fit in 100 pixels: the standard vertical bar takes its width.
  EXPECT_LT(list->ClientWidth(), 120);
  EXPECT_EQ(r, (TRect{0, 20, list->ClientWidth(), 40}));
  // With the top at 3, y 45 falls in the third row, item 5. The high word is 0 because the point
  // is inside the client.
  EXPECT_EQ(list->Perform(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 45)), MAKELPARAM(5, 0));
  EXPECT_EQ(list->Perform(LB_DELETESTRING, 0, 0), 9);  // answers what is left
  EXPECT_EQ(list->ItemIndex(), 6);                     // "Item 7" moved up
  // Bad UTF-8 is stored as U+FFFD.
  const int at = list->Items().Add("a\xC3(b\xFF");
  // The lead byte without its continuation and the lone 0xFF each become the three-byte
  // replacement character, while "(" and the letters are kept.
  EXPECT_EQ(list->Items()[at], "a\xEF\xBF\xBD(b\xEF\xBF\xBD");
}

TEST_F(ListBoxTest, MouseAndKeysSelectInEachMode) {
  Fill(20);
  struct Step {
    std::function<void()> act;
    std::vector<int> selected;
    int itemIndex;
  };
  struct Case {
    const char* mode;
    bool multi, extended;
    std::vector<Step> steps;
  };
  // The steps run in order within a mode; each checks the selected set and ItemIndex, the item
  // with the focus.
  const std::vector<Case> cases = {
      {"single", false, false,
       {{[&] { ClickRow(1); }, {1}, 1},
        {[&] { Key(VK_DOWN); }, {2}, 2},
        {[&] { ClickRow(3, {VK_SHIFT}); }, {3}, 3},  // no ranges
        {[&] { Key(VK_END); }, {19}, 19},
        {[&] { Key(VK_PRIOR); }, {15}, 15},          // a page of five rows, less one
        {[&] { Key(VK_HOME); }, {0}, 0}}},
      {"multiple: clicks and Space toggle", true, false,
       {{[&] { ClickRow(1); }, {1}, 1},
        {[&] { ClickRow(3); }, {1, 3}, 3},
        {[&] { ClickRow(1); }, {3}, 1},
        {[&] { Key(VK_DOWN); }, {3}, 2},             // arrows move the focus only
        {[&] { Key(VK_SPACE); }, {2, 3}, 2}}},
      {"extended: Shift extends from the anchor, Ctrl toggles", true, true,
       {{[&] { ClickRow(1); }, {1}, 1},
        {[&] { ClickRow(3, {VK_SHIFT}); }, {1, 2, 3}, 3},
        {[&] { ClickRow(0, {VK_SHIFT}); }, {0, 1}, 0},  // the anchor stays at 1
        {[&] { ClickRow(4, {VK_CONTROL}); }, {0, 1, 4}, 4},
        {[&] { ClickRow(4, {VK_CONTROL}); }, {0, 1}, 4},
        {[&] { Key(VK_DOWN, {VK_SHIFT}); }, {4, 5}, 5},  // the anchor moved to 4
        {[&] { Key(VK_DOWN); }, {6}, 6},
        {[&] { Key(VK_DOWN, {VK_CONTROL}); }, {6}, 7},   // Ctrl moves the focus only
        {[&] { Key(VK_SPACE, {VK_CONTROL}); }, {6, 7}, 7}}},
  };
  for (const Case& c : cases) {
    list->SetMultiSelect(c.multi);
    list->SetExtendedSelect(c.extended);
    // Before each mode the selection is cleared and the list scrolled to the top; each mode's
    // first step is a click, which sets ItemIndex.
    list->ClearSelection();
    list->SetTopIndex(0);
    int step = 0;
    for (const Step& s : c.steps) {
      s.act();
      EXPECT_EQ(SelectedItems(), s.selected) << c.mode << ", step " << step;
      EXPECT_EQ(list->ItemIndex(), s.itemIndex) << c.mode << ", step " << step;
      ++step;
    }
  }
  // Every mode produces selection changes, more than ten in all.
  EXPECT_GT(selChanges, 10);
  EXPECT_EQ(clicks, selChanges);  // every LBN_SELCHANGE came back as OnClick
  EXPECT_EQ(dblClicks, 0);
}

TEST_F(ListBoxTest, UserChangesNotifyProgrammaticOnesDoNot) {
  Fill(4);
  // Setting ItemIndex from code sends no LBN_SELCHANGE.
  list->SetItemIndex(2);
  EXPECT_EQ(selChanges, 0);
  ClickRow(2);  // the same item again: no change
  EXPECT_EQ(selChanges, 0);
  ClickRow(3);
  EXPECT_EQ(selChanges, 1);
  const TPoint o = list->ClientOrigin();
  // y 30 lies in row 1 (20 to 40). The two clicks come without Advance, so they count as a double
  // click.
  hb->Click(o.X + 5, o.Y + 30);
  hb->Click(o.X + 5, o.Y + 30);  // a double click on item 1
  hb->Run();
  EXPECT_EQ(dblClicks, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  // Time passes so the earlier clicks cannot pair with the next ones. y 90 is below the four items
  // (0 to 80), so even this double click neither fires OnDblClick nor changes the selection.
  hb->Advance(1000);
  hb->Click(o.X + 5, o.Y + 90);  // below the last item: nothing
  hb->Click(o.X + 5, o.Y + 90);
  hb->Run();
  EXPECT_EQ(dblClicks, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(ListBoxTest, DraggingSelectsAndScrollsPastTheEdges) {
  Fill(20);
  const TPoint o = list->ClientOrigin();
  struct Case {
    const char* what;
    int x, y;     // pointer position while the button is held, client coordinates
    int waitMs;   // then time passes
    int itemIndex, top;
  };
  // The button is pressed on row 0 and held through every case.
  hb->MouseMove(o.X + 5, o.Y + 10);
  hb->MouseDown();
  hb->Run();
  // The cases build on one another. At y 130 the pointer is 30 pixels below the list, and one item
  // scrolls in. Held out for 120 ms, it brings two more rows at 60 ms each: item 5 becomes 7 and
  // the top 1 becomes 3. Back at y 30 with the top at 3, the pointer is over item 4, and 200 ms
  // then changes nothing.
  const std::vector<Case> cases = {
      {"down over the rows", 5, 70, 0, 3, 0},
      {"below the list: the next item scrolls in", 5, 130, 0, 5, 1},
      {"moving while out adds nothing", 5, 140, 0, 5, 1},
      {"held out: a row every 60 ms", 5, 140, 120, 7, 3},
      {"back over a row: the scrolling stops", 5, 30, 200, 4, 3},
      {"beside the list: nothing", 400, 30, 0, 4, 3},
  };
  for (const Case& c : cases) {
    hb->MouseMove(o.X + c.x, o.Y + c.y);
    hb->Run();
    if (c.waitMs) hb->Advance(static_cast<uint64_t>(c.waitMs));
    EXPECT_EQ(list->ItemIndex(), c.itemIndex) << c.what;
    EXPECT_EQ(list->TopIndex(), c.top) << c.what;
  }
  hb->MouseUp();
  hb->Run();
  // Row 4 would be item 7 at this scroll position, but without a button held the selection stays
  // at 4.
  hb->MouseMove(o.X + 5, o.Y + 90);  // no button: no selection
  hb->Run();
  EXPECT_EQ(list->ItemIndex(), 4);
}

TEST_F(ListBoxTest, TypingSearchesByPrefix) {
  for (const char* s : {"alpha", "banana", "beta", "berry", "blue", "cherry", "bend"}) list->Items().Add(s);
  list->SetFocus();
  struct Case {
    const char* typed;
    int pauseBefore;  // ms
    int expected;
  };
  const std::vector<Case> cases = {
      {"b", 0, 1},       // first item starting with b
      {"e", 100, 2},     // "be" within the pause: beta
      {"n", 100, 6},     // "ben": bend, found by wrapping around
      {"b", 1500, 1},    // after a pause "b" starts again after the current item (bend): banana
      {"b", 1500, 2},    // and again: the next b
      {"CH", 1500, 5},   // case does not matter
      {"x", 1500, 5},    // no match: stays
  };
  for (const Case& c : cases) {
    // A 100 ms pause keeps adding to the typed prefix, while a 1500 ms pause starts a new search.
    hb->Advance(static_cast<uint64_t>(c.pauseBefore));
    Type(c.typed);
    EXPECT_EQ(list->ItemIndex(), c.expected) << c.typed;
  }
}

TEST_F(ListBoxTest, ScrollingByMessagesKeysAndWheelKeepsTheScrollState) {
  Fill(50);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  // Fifty items give a range of 0 to 49 and a page of the five visible rows.
  ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 49);
  EXPECT_EQ(si.nPage, 5u);
  struct Case {
    const char* what;
    std::function<void()> act;
    int top;
  };
  // The cases run in order. The last top is 50 - 5 = 45. One wheel notch of -120 scrolls down
  // three rows. Page Down from item 3 moves to 7 (a page less one), which still shows with the top
  // at 3. The next Page Down moves to 11, and the top becomes 7 so that 11 is the bottom row.
  const std::vector<Case> cases = {
      {"line down", [&] { list->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }, 1},
      {"page down", [&] { list->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }, 6},
      {"thumb", [&] { list->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0); }, 30},
      {"bottom", [&] { list->Perform(WM_VSCROLL, SB_BOTTOM, 0); }, 45},
      {"line down at the end", [&] { list->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }, 45},
      {"top", [&] { list->Perform(WM_VSCROLL, SB_TOP, 0); }, 0},
      {"wheel: three rows a notch", [&] {
         const TPoint o = list->ClientOrigin();
         list->SetFocus();
         hb->MouseMove(o.X + 5, o.Y + 5);
         hb->Wheel(-120);
         hb->Run();
       }, 3},
      {"the focus scrolls into view", [&] {
         list->SetFocus();
         list->SetItemIndex(3);
         Key(VK_NEXT);  // to 7: rows 3..7 visible
       }, 3},
      {"and past the page", [&] { Key(VK_NEXT); }, 7},
      {"TopIndex beyond the end stops at the last page", [&] { list->SetTopIndex(48); }, 45},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(list->TopIndex(), c.top) << c.what;
    EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), c.top) << c.what;
  }
  // Forty-nine items are left, so the last full page starts at 49 - 5 = 44.
  list->Items().Delete(0);  // fewer items keep the last page full
  list->SetTopIndex(45);
  EXPECT_EQ(list->TopIndex(), 44);
}

TEST_F(ListBoxTest, HundredThousandItemsReachTheLastByTheThumb) {
  list->SetStyle(TListBoxStyle::lbStandard);
  Fill(100000);
  int minPos = 0, maxPos = 0;
  GetScrollRange(list->Handle(), SB_VERT, minPos, maxPos);
  EXPECT_EQ(maxPos, 99999);  // beyond 16 bits
  const int last = 100000 - list->RowsPerPage();
  // The thumb position here is past 16 bits, which the word in MAKEWPARAM cannot hold.
  list->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, last), 0);
  EXPECT_EQ(list->TopIndex(), last);
  // The bottom pixel row of the last page maps to the last item, 99999.
  EXPECT_EQ(list->ItemAtPos({5, list->RowsPerPage() * list->ItemHeight() - 1}, true), 99999);
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "listbox-100000");
  (void)shot;
  // A sender that only fills the 16-bit word still reaches positions below 65536.
  list->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 65000), 0);
  EXPECT_EQ(list->TopIndex(), 65000);
}

TEST_F(ListBoxTest, ColumnsFlowDownAndScrollSideways) {
  // 60-pixel columns; the horizontal bar takes its height of the 100, so four rows of 20 fit
  // and 23 items make six columns.
  list->SetColumns(2);
  Fill(23);
  struct Geometry {
    int index;
    TRect rect;
  };
  // Items fill each column from the top before moving right, four to a column. Item 9 is in the
  // third column, row 1: x 120 to 180, y 20 to 40.
  for (const Geometry g : {Geometry{0, {0, 0, 60, 20}}, Geometry{3, {0, 60, 60, 80}},
                           Geometry{4, {60, 0, 120, 20}}, Geometry{9, {120, 20, 180, 40}}})
    EXPECT_EQ(list->ItemRect(g.index), g.rect) << g.index;
  // (70, 45) is in column 1, row 2: 4 + 2 = 6.
  EXPECT_EQ(list->ItemAtPos({70, 45}, true), 6);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_HORZ, si));
  // Six columns give a maximum of 5, and the 120-pixel width shows two of them.
  EXPECT_EQ(si.nMax, 5);  // six columns
  EXPECT_EQ(si.nPage, 2u);
  // One line right scrolls by a whole column, four items, so item 4 is at the top.
  list->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(list->TopIndex(), 4);
  EXPECT_EQ(list->ItemAtPos({5, 5}, true), 4);
  list->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  // The last two columns are 4 and 5, so the top item is 4 * 4 = 16.
  EXPECT_EQ(list->TopIndex(), 16);  // the last two columns
  // (70, 45) is column 5, row 2, item 22. Row 3 there would be item 23, which does not exist: with
  // true the answer is -1, with false it is 23.
  EXPECT_EQ(list->ItemAtPos({70, 45}, true), 22);
  EXPECT_EQ(list->ItemAtPos({70, 65}, true), -1);
  EXPECT_EQ(list->ItemAtPos({70, 65}, false), 23);
  list->Perform(WM_VSCROLL, SB_LINEDOWN, 0);  // not this list's direction
  EXPECT_EQ(list->TopIndex(), 16);
  list->SetFocus();
  list->SetItemIndex(17);
  // Left moves one column back, four items, from 17 to 13. That column starts at 12, so the list
  // scrolls to show it.
  Key(VK_LEFT);  // a column back: into view
  EXPECT_EQ(list->ItemIndex(), 13);
  EXPECT_EQ(list->TopIndex(), 12);
}

TEST_F(ListBoxTest, OwnerDrawGetsTheItemStates) {
  Fill(6);
  struct Drawn {
    int index;
    TOwnerDrawState state;
  };
  std::vector<Drawn> drawn;
  // Each call must get the rectangle that ItemRect reports for the same index.
  list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(rect, list->ItemRect(index));
    drawn.push_back({index, state});
  };
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int index;
    TOwnerDrawState expected;
  };
  const std::vector<Case> cases = {
      {"plain", [] {}, 0, 0},
      {"selected", [&] { list->SetItemIndex(1); }, 1, odSelected},
      {"selected and focused", [&] { list->SetFocus(); }, 1, odSelected | odFocused},
      {"disabled", [&] { list->SetEnabled(false); }, 2, odDisabled},
  };
  // Invalidate and Run repaint every row. The case's item must be drawn at least once, and every
  // time with the expected state.
  for (const Case& c : cases) {
    c.setUp();
    drawn.clear();
    list->Invalidate();
    hb->Run();
    bool found = false;
    for (const Drawn& d : drawn)
      if (d.index == c.index) {
        found = true;
        EXPECT_EQ(d.state, c.expected) << c.what;
      }
    EXPECT_TRUE(found) << c.what;
  }
  // A host that draws items itself catches CN_DRAWITEM and sees the item's data.
  list->SetEnabled(true);
  TObject marker;
  list->Items().SetObjects(0, &marker);
  uintptr_t data = 0;
  TWndMethod previous = list->WindowProc;
  // The hook catches CN_DRAWITEM and answers TRUE without calling on, so OnDrawItem does not run.
  // The object set with SetObjects arrives as the item's itemData.
  list->WindowProc = [&](TMessage& m) {
    if (m.Msg == CN_DRAWITEM) {
      const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
      if (dis.itemID == 0) data = dis.itemData;
      m.Result = TRUE;
      return;
    }
    previous(m);
  };
  list->Invalidate();
  hb->Run();
  EXPECT_EQ(data, reinterpret_cast<uintptr_t>(&marker));
  list->WindowProc = previous;
}

TEST_F(ListBoxTest, PlainLook) {
  list->SetStyle(TListBoxStyle::lbStandard);
  list->SetBorderStyle(bsSingle);
  list->SetBounds(10, 10, 140, 120);
  for (const char* s : {"Apples", "Bananas", "Cherries", "Dates", "Elderberries", "Figs", "Grapes", "Honeydew"})
    list->Items().Add(s);
  list->SetFocus();
  list->SetItemIndex(2);
  auto* multi = new TListBox(form);
  multi->SetParent(form);
  multi->SetBounds(170, 10, 270, 120);
  multi->SetColumns(3);
  multi->SetMultiSelect(true);
  for (int i = 0; i < 30; ++i) multi->Items().Add("Entry " + std::to_string(i));
  multi->SetSelected(1, true);
  multi->SetSelected(7, true);
  auto* drawn = new TListBox(form);
  drawn->SetParent(form);
  drawn->SetBounds(10, 150, 140, 100);
  drawn->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  drawn->SetItemHeight(24);
  for (const char* s : {"Red", "Green", "Blue"}) drawn->Items().Add(s);
  drawn->SetItemIndex(1);
  drawn->OnDrawItem = [drawn](TObject*, int index, const TRect& r, TOwnerDrawState state) {
    TCanvas& c = drawn->Canvas();
    c.FillRect(r);  // the brush is already the state's colour
    // The item index picks the swatch; the list has exactly three items, so the index stays within
    // 0 to 2.
    const TColor swatch[] = {0x0000FF, 0x00A000, 0xFF0000};
    c.Brush().SetColor(swatch[index]);
    c.FillRect({r.Left + 4, r.Top + 4, r.Left + 20, r.Bottom - 4});
    c.SetBkMode(TRANSPARENT);
    c.TextOut(r.Left + 26, r.Top + 4, drawn->Items()[index] + ((state & odSelected) ? " (selected)" : ""));
  };
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "listbox");
  const TRect sel = list->ItemRect(2);
  // The pixel is read 3 pixels in from the right edge of the selected row, clear of its text.
  EXPECT_EQ(PixelAt(shot, list, sel.Right - 3, sel.Top + 3), Rgb(clHighlight));
  EXPECT_EQ(PixelAt(shot, list, 130, 112), Rgb(clWindow));  // below the items
  const TRect multiSel = multi->ItemRect(7);
  EXPECT_EQ(PixelAt(shot, multi, multiSel.Right - 3, multiSel.Top + 3), Rgb(clHighlight));
  // Item 1's row is 24 to 48, and the swatch covers x 4 to 20 and y 28 to 44 of it, so this pixel
  // shows item 1's swatch colour.
  EXPECT_EQ(PixelAt(shot, drawn, 10, 24 + 10), Rgb(0x00A000));
}

}  // namespace
}  // namespace velvora::platform::test
