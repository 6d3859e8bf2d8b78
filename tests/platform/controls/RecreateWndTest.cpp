// RecreateWnd gives a control a new window and keeps what the control holds.

#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TabControl.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// Each test gets a 400 by 300 form to place its control on.
class RecreateWndTest : public VclTest {
 protected:
  TForm* form = nullptr;
  void SetUp() override {
    VclTest::SetUp();
    form = NewForm(0, 0, 400, 300);
  }
  // Recreates control's window and checks that a new one replaced the old one.
  void Recreate(TWinControl* control) {
    const HWND before = control->Handle();
    control->RecreateWnd();
    // The backend is run so the checks see the window after the recreation has settled.
    hb->Run();
    EXPECT_FALSE(IsWindow(before));
    // WindowHandle is read only after HandleAllocated confirms that a window exists.
    EXPECT_TRUE(control->HandleAllocated());
    EXPECT_NE(control->WindowHandle(), before);
  }
};

TEST_F(RecreateWndTest, ListBoxKeepsItemsObjectsSelectionTopIndexAndScrollState) {
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 150, 100);
  TObject a, b;
  // Odd indexes get a and even indexes get b, so item 3 holds a and item 4 holds b.
  for (int i = 0; i < 40; ++i) list->Items().AddObject("Line " + std::to_string(i), i % 2 ? &a : &b);
  form->Show();
  hb->Run();
  // The cases run in order on one list, and each starts from the state the previous one left. For
  // example, the extended-selection case relies on item 25 being selected by the first case.
  struct Case {
    const char* what;
    std::function<void()> setUp;  // then the window is recreated
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"single selection, top index, focus",
       [&] {
         list->SetFocus();
         list->SetItemIndex(25);
         list->SetTopIndex(20);
       },
       [&] {
         EXPECT_EQ(list->ItemIndex(), 25);
         EXPECT_EQ(list->TopIndex(), 20);
         EXPECT_EQ(GetFocus(), list->WindowHandle());
         // The scroll position is read from the recreated window itself, not from the control's
         // stored state.
         EXPECT_EQ(GetScrollPos(list->WindowHandle(), SB_VERT), 20);  // the new window's state
       }},
      {"items and objects",
       [] {},
       [&] {
         ASSERT_EQ(list->Count(), 40);
         EXPECT_EQ(list->Items()[39], "Line 39");
         EXPECT_EQ(list->Items().Objects(3), &a);
         EXPECT_EQ(list->Items().Objects(4), &b);
       }},
      {"extended selection and its anchor",
       [&] {
         list->SetMultiSelect(true);  // itself recreates the window; item 25 stays selected
         EXPECT_TRUE(list->Selected(25));
         list->ClearSelection();
         list->SetSelected(2, true);
         list->SetSelected(5, true);
         // The anchor is set to 5 and the caret to 6. In extended selection ItemIndex reports the
         // caret, so 6 is expected after recreation.
         list->Perform(LB_SETANCHORINDEX, 5, 0);
         list->Perform(LB_SETCARETINDEX, 6, 0);
       },
       [&] {
         EXPECT_EQ(list->SelCount(), 2);
         EXPECT_TRUE(list->Selected(2));
         EXPECT_TRUE(list->Selected(5));
         EXPECT_EQ(list->Perform(LB_GETANCHORINDEX, 0, 0), 5);
         EXPECT_EQ(list->ItemIndex(), 6);
       }},
      {"columns and their width",
       [&] { list->SetColumns(3); },
       [&] {
         EXPECT_EQ(list->Columns(), 3);
         EXPECT_TRUE(GetWindowLongPtr(list->WindowHandle(), GWL_STYLE) & LBS_MULTICOLUMN);
         EXPECT_EQ(list->ColumnWidth(), list->ClientWidth() / 3);
         // Trace: the item that follows the last visible row of the first column starts the second
         // column, at x = ColumnWidth.
         EXPECT_EQ(list->ItemRect(list->TopIndex() + list->RowsPerPage()).Left, list->ColumnWidth());
         // Going back to a single column keeps the next case from laying out in three columns.
         list->SetColumns(0);
       }},
      {"sorted style",
       [&] { list->SetSorted(true); },
       [&] {
         EXPECT_TRUE(GetWindowLongPtr(list->WindowHandle(), GWL_STYLE) & LBS_SORT);
         EXPECT_EQ(list->Items().Add("Line 00"), 1);  // after "Line 0"
       }},
  };
  for (const Case& c : cases) {
    // The trace labels failures raised inside Recreate with the case that caused them.
    SCOPED_TRACE(c.what);
    c.setUp();
    Recreate(list);
    c.check();
  }
}

TEST_F(RecreateWndTest, ListViewKeepsItemsDataChecksSelectionTopIndexAndColumnWidths) {
  auto* lv = new TListView(form);
  lv->SetParent(form);
  lv->SetBounds(10, 10, 250, 150);
  lv->SetViewStyle(TViewStyle::vsReport);
  lv->SetMultiSelect(true);
  lv->SetCheckboxes(true);
  auto* name = lv->Columns().Add();
  name->SetCaption("Name");
  name->SetWidth(140);
  lv->Columns().Add()->SetWidth(70);
  TObject data;
  for (int i = 0; i < 60; ++i) {
    TListItem* item = lv->Items().Add("Row " + std::to_string(i));
    item->SubItems().Add(std::to_string(i));
    if (i == 7) item->SetData(&data);
  }
  form->Show();
  hb->Run();
  lv->SetFocus();
  lv->Items()[40]->SetSelected(true);
  lv->Items()[42]->SetSelected(true);
  lv->Items()[42]->SetFocused(true);
  lv->Items()[3]->SetChecked(true);
  // Scrolling by 30 row heights in pixels brings row 30 to the top.
  lv->Scroll(0, 30 * lv->RowHeight());
  const int top = lv->TopIndex();
  ASSERT_EQ(top, 30);
  // A column width the user dragged lives in the list, not only in the header.
  const HWND header = lv->HeaderHandle();
  const TPoint o = lv->Header()->ClientOrigin();
  // The first column is 140 wide, so x = 139 is just inside its right edge in the header. A drag
  // of 20 pixels widens it to 160.
  hb->MouseMove(o.X + 139, o.Y + 4);
  hb->MouseDown();
  hb->MouseMove(o.X + 159, o.Y + 4);
  hb->MouseUp();
  hb->Run();
  ASSERT_EQ(lv->Columns()[0]->Width(), 160);
  Recreate(lv);
  EXPECT_FALSE(IsWindow(header));
  EXPECT_TRUE(IsWindow(lv->HeaderHandle()));  // a new header window with the list's
  EXPECT_EQ(SendMessage(lv->HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 2);
  ASSERT_EQ(lv->Count(), 60);
  EXPECT_EQ(lv->Items()[59]->Caption(), "Row 59");
  EXPECT_EQ(lv->Items()[59]->SubItems()[0], "59");
  EXPECT_EQ(lv->Items()[7]->Data(), &data);
  EXPECT_TRUE(lv->Items()[3]->Checked());
  EXPECT_EQ(lv->SelCount(), 2);
  EXPECT_TRUE(lv->Items()[40]->Selected());
  EXPECT_EQ(lv->ItemFocused()->Index(), 42);
  EXPECT_EQ(lv->TopIndex(), top);
  EXPECT_EQ(GetScrollPos(lv->WindowHandle(), SB_VERT), top);  // the new window's state
  EXPECT_EQ(lv->Columns()[0]->Width(), 160);
  EXPECT_EQ(lv->Perform(LVM_GETCOLUMNWIDTH, 1, 0), 70);
  // Only the width is requested, and it is read from section 0 of the new header. This shows the
  // dragged width also reaches the recreated header.
  HDITEM section;
  section.mask = HDI_WIDTH;
  SendMessage(lv->HeaderHandle(), HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&section));
  EXPECT_EQ(section.cxy, 160);
  EXPECT_EQ(GetFocus(), lv->WindowHandle());
}

TEST_F(RecreateWndTest, PageControlKeepsPagesActivePageAndScrolledTabs) {
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 200, 150);
  std::vector<TTabSheet*> sheets;
  for (int i = 0; i < 8; ++i) {
    auto* s = new TTabSheet(form);
    s->SetPageControl(pages);
    s->SetCaption("Sheet " + std::to_string(i));
    sheets.push_back(s);
  }
  auto* inner = new TListBox(form);  // a windowed control on a page
  inner->SetParent(sheets[5]);
  inner->Items().Add("kept");
  form->Show();
  // Eight tabs do not fit in 200 pixels, so activating page 5 scrolls the strip. The ASSERT guards
  // that premise before the recreation is checked.
  pages->SetActivePageIndex(5);
  const int first = pages->FirstVisibleTab();
  ASSERT_GT(first, 0);
  hb->Run();
  // The inner list's old handle is kept to show that windowed children on a page are recreated
  // too.
  const HWND innerBefore = inner->Handle();
  Recreate(pages);
  EXPECT_EQ(pages->ActivePageIndex(), 5);
  EXPECT_EQ(pages->TabIndex(), 5);
  EXPECT_EQ(pages->FirstVisibleTab(), first);
  // Only the active sheet stays visible after recreation.
  EXPECT_TRUE(IsWindowVisible(sheets[5]->WindowHandle()));
  EXPECT_FALSE(IsWindowVisible(sheets[4]->WindowHandle()));
  EXPECT_NE(inner->WindowHandle(), innerBefore);  // children get new windows too
  EXPECT_EQ(inner->Items()[0], "kept");
  // Style changes recreate the window themselves and keep the same state.
  const HWND before = pages->Handle();
  // No Recreate call is made here: the style setter replaces the window by itself.
  pages->SetTabPosition(TTabPosition::tpBottom);
  EXPECT_NE(pages->Handle(), before);
  EXPECT_TRUE(GetWindowLongPtr(pages->Handle(), GWL_STYLE) & TCS_BOTTOM);
  EXPECT_EQ(pages->ActivePageIndex(), 5);
}

}  // namespace
}  // namespace velvora::platform::test
