// RecreateWnd gives a control a new window and keeps what the control holds.

#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/controls/TabControl.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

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
    hb->Run();
    EXPECT_FALSE(IsWindow(before));
    EXPECT_TRUE(control->HandleAllocated());
    EXPECT_NE(control->WindowHandle(), before);
  }
};

TEST_F(RecreateWndTest, ListBoxKeepsItemsObjectsSelectionTopIndexAndScrollState) {
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 150, 100);
  TObject a, b;
  for (int i = 0; i < 40; ++i) list->Items().AddObject("Line " + std::to_string(i), i % 2 ? &a : &b);
  form->Show();
  hb->Run();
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
      {"sorted style",
       [&] { list->SetSorted(true); },
       [&] {
         EXPECT_TRUE(GetWindowLongPtr(list->WindowHandle(), GWL_STYLE) & LBS_SORT);
         EXPECT_EQ(list->Items().Add("Line 00"), 1);  // after "Line 0"
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    Recreate(list);
    c.check();
  }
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
  pages->SetActivePageIndex(5);
  const int first = pages->FirstVisibleTab();
  ASSERT_GT(first, 0);
  hb->Run();
  const HWND innerBefore = inner->Handle();
  Recreate(pages);
  EXPECT_EQ(pages->ActivePageIndex(), 5);
  EXPECT_EQ(pages->TabIndex(), 5);
  EXPECT_EQ(pages->FirstVisibleTab(), first);
  EXPECT_TRUE(IsWindowVisible(sheets[5]->WindowHandle()));
  EXPECT_FALSE(IsWindowVisible(sheets[4]->WindowHandle()));
  EXPECT_NE(inner->WindowHandle(), innerBefore);  // children get new windows too
  EXPECT_EQ(inner->Items()[0], "kept");
  // Style changes recreate the window themselves and keep the same state.
  const HWND before = pages->Handle();
  pages->SetTabPosition(TTabPosition::tpBottom);
  EXPECT_NE(pages->Handle(), before);
  EXPECT_TRUE(GetWindowLongPtr(pages->Handle(), GWL_STYLE) & TCS_BOTTOM);
  EXPECT_EQ(pages->ActivePageIndex(), 5);
}

}  // namespace
}  // namespace velvora::platform::test
