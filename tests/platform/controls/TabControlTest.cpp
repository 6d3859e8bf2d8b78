// Tab and page controls: geometry through the procedure, presses, keys, veto, rows, arrows,
// hidden tabs and the plain look.

#include <string>
#include <vector>

#include "platform/controls/Label.h"
#include "platform/controls/TabControl.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// The fixture puts a 300 by 200 page control at (10, 10). log collects parent notifications and
// events in the order they happen, so tests compare whole sequences.
class TabControlTest : public ControlFormTest {
 protected:
  TPageControl* pages = nullptr;
  std::vector<std::string> log;  // notifications the parent saw and events raised

  void SetUp() override {
    VclTest::SetUp();
    StartForm(640, 480);
    // The form sees the WM_NOTIFY messages the page control sends to its parent. Unknown codes are
    // logged as "parent: ?", so they cannot match an expected log.
    Watch(form, [this](TMessage& m) {
      if (m.Msg != WM_NOTIFY) return;
      const auto code = reinterpret_cast<const NMHDR*>(m.LParam)->code;
      log.push_back(code == TCN_SELCHANGING ? "parent: changing" : code == TCN_SELCHANGE ? "parent: change" : "parent: ?");
    });
    pages = Place<TPageControl>(10, 10, 300, 200);
    pages->OnChanging = [this](TObject*, bool&) { log.push_back("OnChanging"); };
    // The index is read while the event runs, so "OnChange 2" shows that the page had already
    // switched.
    pages->OnChange = [this](TObject*) { log.push_back("OnChange " + std::to_string(pages->ActivePageIndex())); };
  }
  TTabSheet* AddPage(const std::string& caption) {
    auto* sheet = new TTabSheet(form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    return sheet;
  }
  // Text is measured with the page control's font on a 1 by 1 scratch bitmap, so the widths can be
  // compared with the tab layout.
  int TextWidth(const std::string& s) {
    TBitmap b(1, 1, TPixelFormat::pf32bit);
    TCanvas c(b);
    c.Font() = pages->Font();
    return c.TextWidth(s);
  }
  void ClickAt(TControl* control, TPoint p) {
    const TPoint o = control->ClientOrigin();
    // ClientOrigin turns the control's client point into the screen coordinates that Click takes.
    hb->Click(o.X + p.X, o.Y + p.Y);
    // The backend clock moves 1000 on after each press, so successive ClickAt calls are spaced
    // apart in time.
    hb->Advance(1000);
  }
  TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
};

TEST_F(TabControlTest, TabRectanglesFollowCaptionsSizesImagesAndPosition) {
  AddPage("One");
  AddPage("Second page");
  AddPage("&Third");
  form->Show();
  hb->Run();
  // All tabs in a row share this height, and the expected rectangles below are built from it.
  const int h = pages->TabRect(0).Height();
  EXPECT_GT(h, 10);
  // From the captions ("&" is an accelerator, not measured): each caption + 12, from x = 2.
  int x = 2;
  for (int i = 0; i < 3; ++i) {
    const std::string plain[] = {"One", "Second page", "Third"};
    // Trace: tab 0 spans 2 to 2 + width("One") + 12, and each later tab starts where the previous
    // one ends.
    EXPECT_EQ(pages->TabRect(i), (TRect{x, 2, x + TextWidth(plain[i]) + 12, 2 + h})) << i;
    x += TextWidth(plain[i]) + 12;
  }
  struct Case {
    const char* what;
    std::function<void()> apply;
    TRect tab1;  // the second tab
  };
  // The cases build on each other, so width 70 and height 24 stay set for all of them. Tab 1 is 2
  // + 70 = 72 to 142. At the bottom its top is 200 - 2 - 24 = 174. On the left the axes swap to x
  // 2..26 and y 72..142, and on the right x runs 274..298.
  const std::vector<Case> cases = {
      {"fixed width and height", [&] { pages->SetTabWidth(70); pages->SetTabHeight(24); }, {72, 2, 142, 26}},
      {"bottom", [&] { pages->SetTabPosition(TTabPosition::tpBottom); }, {72, 200 - 26, 142, 198}},
      {"left: tabs run down", [&] { pages->SetTabPosition(TTabPosition::tpLeft); }, {2, 72, 26, 142}},
      {"right", [&] { pages->SetTabPosition(TTabPosition::tpRight); }, {300 - 26, 72, 298, 142}},
  };
  for (const Case& c : cases) {
    c.apply();
    EXPECT_EQ(pages->TabRect(1), c.tab1) << c.what;
  }
  // An image adds its width + 3 to a measured tab.
  pages->SetTabPosition(TTabPosition::tpTop);
  // Going back to the top with measured widths gives the baseline width before images.
  pages->SetTabWidth(0);
  TImageList images(nullptr);
  images.SetSize(16, 16);
  TBitmap strip(16, 16, TPixelFormat::pf24bit);
  strip.Fill(0xFF2060C0u);
  images.Add(strip);
  const int before = pages->TabRect(0).Width();
  pages->SetImages(&images);
  pages->Pages(0)->SetImageIndex(0);
  // Only tab 0 has an image index, so only it widens, by 16 + 3.
  EXPECT_EQ(pages->TabRect(0).Width(), before + 16 + 3);
  EXPECT_EQ(pages->TabRect(1).Width(), TextWidth("Second page") + 12);  // no image
  // The callback supplies an image for tab 1. Resetting the tab height forces a new layout, after
  // which tab 1 grows by 16 + 3 = 19.
  pages->OnGetImageIndex = [](TObject*, int tab, int& image) { if (tab == 1) image = 0; };
  pages->SetTabHeight(0);  // re-lay out
  EXPECT_EQ(pages->TabRect(1).Width(), TextWidth("Second page") + 12 + 19);
  // Detaching here means the next block starts with no image list attached.
  pages->SetImages(nullptr);
  // An image list freed while the control shows it is dropped, and the tabs lose its room.
  {
    TImageList freed(nullptr);
    freed.SetSize(16, 16);
    freed.Add(strip);
    pages->SetImages(&freed);
    EXPECT_EQ(pages->TabRect(0).Width(), before + 16 + 3);
  }
  EXPECT_EQ(pages->Images(), nullptr);
  // freed was destroyed at the end of the block while attached. The control now reports no image
  // list, and tab 0 is back to its width without an image.
  EXPECT_EQ(pages->TabRect(0).Width(), before);
}

TEST_F(TabControlTest, GeometryMessagesPassThroughTheProcedure) {
  AddPage("A");
  AddPage("B");
  form->Show();
  hb->Run();
  // With no host involved, the page area keeps 2-pixel margins inside the 300 by 200 control on
  // the left, right and bottom.
  const TRect plain = pages->DisplayRect();
  EXPECT_EQ(plain.Left, 2);
  EXPECT_EQ(plain.Right, 298);
  EXPECT_EQ(plain.Bottom, 198);
  EXPECT_EQ(pages->Pages(0)->BoundsRect(), plain);  // pages fill the page area
  // A host corrects the page area and the tab rectangles; the pages follow.
  std::vector<UINT> seen;
  // The wrapper records every TCM message, passes it to the original procedure, and then edits the
  // results on the way back.
  TWndMethod previous = pages->WindowProc;
  pages->WindowProc = [&](TMessage& m) {
    if (m.Msg >= TCM_FIRST && m.Msg < TCM_FIRST + 0x100) seen.push_back(m.Msg);
    previous(m);
    // A zero WParam asks for the page area from the window rectangle. The host widens that answer
    // by 2 on every side, so page 0 becomes {0, top - 2, 300, 200}.
    if (m.Msg == TCM_ADJUSTRECT && !m.WParam) {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      *r = {r->Left - 2, r->Top - 2, r->Right + 2, r->Bottom + 2};
    }
    // A rectangle is shifted only when the original procedure reported success.
    if (m.Msg == TCM_GETITEMRECT && m.Result) {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      *r = {r->Left + 50, r->Top, r->Right + 50, r->Bottom};  // tabs moved right by 50
    }
  };
  // Realign makes the control ask for the page area again through WindowProc.
  pages->Realign();
  EXPECT_EQ(pages->Pages(0)->BoundsRect(), (TRect{0, plain.Top - 2, 300, 200}));
  const TRect tab1 = pages->TabRect(1);
  pages->SetTabWidth(40);
  // Finding both messages shows that setting a width and reading the rectangles back both pass
  // through the procedure.
  EXPECT_NE(std::find(seen.begin(), seen.end(), TCM_SETITEMSIZE), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), TCM_GETITEMRECT), seen.end());
  // TabRect returns the rectangle after the host's shift of 50 pixels.
  EXPECT_GE(tab1.Left, 50);
  // A host that shifts presses (tabs drawn 50 pixels further right) hits through the message's
  // coordinates: a press drawn over tab 1 at x + 50 reaches the control at x.
  pages->WindowProc = [&](TMessage& m) {
    // Only the press's x coordinate is moved, back by the 50 pixels the host draws the tabs
    // shifted.
    if (m.Msg == WM_LBUTTONDOWN) m.LParam = MAKELPARAM(GET_X_LPARAM(m.LParam) - 50, GET_Y_LPARAM(m.LParam));
    previous(m);
  };
  // Trace: with width 40, tab 1 spans x 42 to 82. The press at 2 + 40 + 20 + 50 = 112 arrives at
  // the control as 62, the middle of tab 1.
  ClickAt(pages, {2 + 40 + 20 + 50, 10});
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  // The original procedure is restored so the hit tests below use the control's own geometry.
  pages->WindowProc = previous;
  TCHITTESTINFO info;
  // (5, 5) lies inside tab 0, which is 40 wide from x = 2. (250, 5) lies past both tabs, giving -1
  // and TCHT_NOWHERE.
  info.pt = {5, 5};
  EXPECT_EQ(pages->Perform(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.flags, TCHT_ONITEM);
  info.pt = {250, 5};
  EXPECT_EQ(pages->Perform(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), -1);
  EXPECT_EQ(info.flags, TCHT_NOWHERE);
  TRect r = pages->DisplayRect();
  // TRUE converts the other way, so the page area turned back into a window rectangle equals
  // ClientRect.
  pages->Perform(TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));  // back to the window
  EXPECT_EQ(r, pages->ClientRect());
}

TEST_F(TabControlTest, PressesAndKeysChangePagesWithNotificationsAndVeto) {
  AddPage("Alpha");
  AddPage("Beta");
  AddPage("Gamma");
  form->Show();
  hb->Run();
  // The handler reads refuse each time it runs, and each case sets it before acting.
  bool refuse = false;
  pages->OnChanging = [&](TObject*, bool& allow) {
    log.push_back("OnChanging");
    allow = !refuse;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    bool refuse;
    int page;
    std::vector<std::string> log;
  };
  // The cases run in sequence. The refused press leaves page 2, Left goes from 2 to 1,
  // SelectNextPage twice goes 1 to 2 and then wraps to 0, and Ctrl+Tab goes 0 to 1. Each parent
  // notification comes before its matching event.
  const std::vector<Case> cases = {
      {"press on a tab", [&] { ClickAt(pages, Centre(pages->TabRect(2))); }, false, 2,
       {"parent: changing", "OnChanging", "parent: change", "OnChange 2"}},
      {"press on the active tab: nothing", [&] { ClickAt(pages, Centre(pages->TabRect(2))); }, false, 2, {}},
      {"refused", [&] { ClickAt(pages, Centre(pages->TabRect(0))); }, true, 2, {"parent: changing", "OnChanging"}},
      {"press beside the tabs: nothing", [&] { ClickAt(pages, {280, 8}); }, false, 2, {}},
      {"Left arrow", [&] {
         hb->KeyDown(VK_LEFT);
         hb->KeyUp(VK_LEFT);
         hb->Run();
       }, false, 1, {"parent: changing", "OnChanging", "parent: change", "OnChange 1"}},
      {"SelectNextPage wraps", [&] { pages->SelectNextPage(true); pages->SelectNextPage(true); }, false, 0,
       {"parent: changing", "OnChanging", "parent: change", "OnChange 2", "parent: changing", "OnChanging",
        "parent: change", "OnChange 0"}},
      {"Ctrl+Tab as a dialog key", [&] {
         hb->KeyDown(VK_CONTROL);
         // Ctrl is held and the backend is run first, so the Tab that arrives as a dialog key is
         // taken as Ctrl+Tab.
         hb->Run();
         pages->Perform(CM_DIALOGKEY, VK_TAB, 0);
         hb->KeyUp(VK_CONTROL);
         hb->Run();
       }, false, 1, {"parent: changing", "OnChanging", "parent: change", "OnChange 1"}},
      {"in code: no events", [&] { pages->SetActivePageIndex(1); }, false, 1, {}},
  };
  for (const Case& c : cases) {
    refuse = c.refuse;
    log.clear();
    c.act();
    EXPECT_EQ(pages->ActivePageIndex(), c.page) << c.what;
    EXPECT_EQ(log, c.log) << c.what;
    // Only the active page stays visible, and every other page is hidden.
    for (int i = 0; i < pages->PageCount(); ++i)
      EXPECT_EQ(pages->Pages(i)->Visible(), i == c.page) << c.what << " page " << i;
  }
}

TEST_F(TabControlTest, AParentThatReflectsNotificationsRaisesEachEventOnce) {
  AddPage("A");
  AddPage("B");
  form->Show();
  hb->Run();
  // Reflection as the window core does it: WM_NOTIFY comes back to the sender as CN_NOTIFY.
  TWndMethod formProc = form->WindowProc;
  // The wrapper returns without calling formProc for reflected notifications. Any event raised a
  // second time would therefore come from the control itself.
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(m.LParam);
      if (TWinControl* child = FindControl(header->hwndFrom)) {
        // The CN_NOTIFY result becomes the WM_NOTIFY result, which is how the veto gets back to
        // the control.
        m.Result = child->Perform(CN_NOTIFY, m.WParam, m.LParam);
        return;
      }
    }
    formProc(m);
  };
  int changing = 0, changes = 0;
  bool allow = true;
  pages->OnChanging = [&](TObject*, bool& a) {
    ++changing;
    a = allow;
  };
  pages->OnChange = [&](TObject*) { ++changes; };
  // Trace: the vetoed press leaves changing at 1 and changes at 0. The allowed press makes them 2
  // and 1, one event of each kind per press.
  allow = false;
  ClickAt(pages, Centre(pages->TabRect(1)));
  EXPECT_EQ(pages->ActivePageIndex(), 0);  // the veto travels back through the parent
  allow = true;
  ClickAt(pages, Centre(pages->TabRect(1)));
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changes, 1);
  form->WindowProc = formProc;
}

TEST_F(TabControlTest, HiddenTabsLeaveTheStrip) {
  TTabSheet* a = AddPage("A");
  TTabSheet* b = AddPage("B");
  TTabSheet* c = AddPage("C");
  form->Show();
  hb->Run();
  // Hiding B's tab closes the gap in the strip: C becomes tab 1, B gets -1, and PageCount stays 3.
  b->SetTabVisible(false);
  EXPECT_EQ(pages->TabCount(), 2);
  EXPECT_EQ(pages->TabCaption(1), "C");
  EXPECT_EQ(c->TabIndex(), 1);
  EXPECT_EQ(b->TabIndex(), -1);
  pages->SelectNextPage(true);  // skips the hidden page
  EXPECT_EQ(pages->ActivePage(), c);
  pages->SetActivePage(b);      // in code a hidden page can still be shown
  EXPECT_TRUE(b->Visible());
  // The shown page has no tab, so no tab is selected. Making its tab visible again selects tab 1.
  EXPECT_EQ(pages->TabIndex(), -1);
  b->SetTabVisible(true);
  EXPECT_EQ(pages->TabIndex(), 1);
  // Deleting the active page makes the next page active and leaves two pages.
  delete b;  // the next page becomes active
  EXPECT_EQ(pages->ActivePage(), c);
  EXPECT_EQ(pages->PageCount(), 2);
  (void)a;
}

TEST_F(TabControlTest, MultiLineRowsAndScrollArrows) {
  for (int i = 0; i < 8; ++i) AddPage("Page number " + std::to_string(i));
  form->Show();
  hb->Run();
  // One line: arrows at the strip's end, tabs scroll by whole tabs.
  const TRect arrows = pages->ScrollArrowsRect();
  // Eight long captions overflow the 300-pixel strip, so the arrows appear at its right end, 2
  // pixels inside the edge.
  ASSERT_FALSE(arrows.IsEmpty());
  EXPECT_EQ(arrows.Right, 298);
  const int h = pages->TabRect(0).Height();
  ClickAt(pages, {arrows.Right - 4, arrows.Top + 4});  // forward
  // One press forward scrolls by exactly one tab, so tab 1 now starts at the left margin of 2.
  EXPECT_EQ(pages->FirstVisibleTab(), 1);
  EXPECT_EQ(pages->TabRect(1).Left, 2);
  ClickAt(pages, {arrows.Left + 4, arrows.Top + 4});   // back
  EXPECT_EQ(pages->FirstVisibleTab(), 0);
  pages->SetActivePageIndex(7);  // the selected tab scrolls into view
  // Selecting tab 7 scrolls the strip until tab 7 ends before the arrows.
  EXPECT_LE(pages->TabRect(7).Right, arrows.Left);
  EXPECT_GT(pages->FirstVisibleTab(), 0);
  // Multi-line: rows, the selected one next to the page; the page area shrinks.
  pages->SetMultiLine(true);
  EXPECT_TRUE(pages->ScrollArrowsRect().IsEmpty());
  const int rows = pages->RowCount();
  EXPECT_GE(rows, 3);
  // Trace: the row holding the selected tab sits nearest the page, at 2 + (rows - 1) * h, and the
  // page area starts 2 below the last row.
  EXPECT_EQ(pages->TabRect(7).Top, 2 + (rows - 1) * h);  // selected row: nearest the page
  EXPECT_EQ(pages->DisplayRect().Top, 2 + rows * h + 2);
  pages->SetActivePageIndex(0);
  // Selecting tab 0 moves its row next to the page and pushes tab 7's row above it.
  EXPECT_EQ(pages->TabRect(0).Top, 2 + (rows - 1) * h);
  EXPECT_LT(pages->TabRect(7).Top, pages->TabRect(0).Top);
}

TEST_F(TabControlTest, OwnerDrawnTabsAndTheTabControlsStrings) {
  auto* tabs = new TTabControl(form);
  tabs->SetParent(form);
  tabs->SetBounds(320, 10, 280, 100);
  tabs->Tabs().Add("Red");
  tabs->Tabs().Add("Green");
  EXPECT_EQ(tabs->TabCount(), 2);
  // Adding the first string selects it, so TabIndex is 0 before anything is clicked.
  EXPECT_EQ(tabs->TabIndex(), 0);
  tabs->Tabs().Put(1, "Blue");  // the strings' change event re-lays the tabs
  EXPECT_EQ(tabs->TabCaption(1), "Blue");
  std::vector<std::pair<int, bool>> drawn;
  tabs->SetOwnerDraw(true);
  // Each call records the tab index and whether the tab is active. After showing, each tab is
  // drawn once in order, with tab 0 active.
  tabs->OnDrawTab = [&](TCustomTabControl*, int index, const TRect&, bool active) { drawn.push_back({index, active}); };
  form->Show();
  hb->Run();
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
}

TEST_F(TabControlTest, PlainLook) {
  TImageList images(nullptr);
  images.SetSize(16, 16);
  TBitmap strip(16, 16, TPixelFormat::pf24bit);
  strip.Fill(0xFFFF00FFu);
  // The 16 by 16 strip is fuchsia with a 10 by 10 blue square in the middle, and AddMasked treats
  // fuchsia as transparent.
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) strip.SetPixel(x, y, 0xFF2080E0u);
  images.AddMasked(strip, clFuchsia);
  pages->SetImages(&images);
  TTabSheet* general = AddPage("&General");
  general->SetImageIndex(0);
  AddPage("Advanced");
  AddPage("About");
  auto* text = new TLabel(form);
  text->SetParent(general);
  text->SetBounds(10, 10, 100, 17);
  text->SetCaption("Settings go here");
  // make adds another page control with the given position, style and row mode, gives it count
  // tabs, and selects page 1. The form owns it.
  auto make = [&](TTabPosition pos, TTabStyle style, TRect bounds, bool multi, int count) {
    auto* p = new TPageControl(form);
    p->SetParent(form);
    p->SetBoundsRect(bounds);
    p->SetTabPosition(pos);
    p->SetStyle(style);
    p->SetMultiLine(multi);
    for (int i = 0; i < count; ++i) {
      auto* s = new TTabSheet(form);
      s->SetPageControl(p);
      s->SetCaption("Tab " + std::to_string(i));
    }
    p->SetActivePageIndex(1);
    return p;
  };
  make(TTabPosition::tpBottom, TTabStyle::tsTabs, {320, 10, 610, 130}, false, 3);
  make(TTabPosition::tpLeft, TTabStyle::tsTabs, {10, 220, 200, 400}, false, 3);
  make(TTabPosition::tpTop, TTabStyle::tsButtons, {210, 220, 400, 330}, false, 3);
  // Nine tabs in one row overflow, which shows the arrows. The next control uses the same nine
  // tabs in rows.
  make(TTabPosition::tpTop, TTabStyle::tsTabs, {210, 340, 400, 450}, false, 9);
  make(TTabPosition::tpTop, TTabStyle::tsTabs, {410, 220, 610, 450}, true, 9);
  make(TTabPosition::tpRight, TTabStyle::tsTabs, {320, 140, 610, 210}, false, 2);
  form->Show();
  pages->SetFocus();
  hb->Run();
  // The screenshot is saved for looking at. PixelAt reads it in the page control's client
  // coordinates.
  const TBitmap shot = SaveScreen(hb, "tabs");
  const TRect page = pages->DisplayRect();
  // The frame is light 2 pixels left of the page area and shadowed just past its right edge.
  EXPECT_EQ(PixelAt(shot, pages, page.Left - 2, page.Top + 20), Rgb(clBtnHighlight));  // the frame
  EXPECT_EQ(PixelAt(shot, pages, page.Right + 1, page.Top + 20), Rgb(clBtnShadow));
  // The list is detached before the local images ends with the test body.
  pages->SetImages(nullptr);
}

}  // namespace
}  // namespace velvora::platform::test
