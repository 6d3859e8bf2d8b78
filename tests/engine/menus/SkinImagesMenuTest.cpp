// The grid picture menu on the headless core: where its cells lie (pictures, button and
// header rows), where the window opens near the work area's edges, the pointer lighting a cell
// with its hint and a click choosing it, the arrow keys walking the grid, a press outside,
// Esc, the fade-in and a skin change closing it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menus/SkinHint.h"
#include "engine/menus/SkinImagesMenu.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class ImagesMenuTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    form = new TForm(&Application());
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    hb->Run();
    images = new TImageList(form);
    images->SetSize(16, 16);
    const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080,
                              0x000080, 0x008000};
    for (TColor c : colours) {
      TBitmap b(16, 16, TPixelFormat::pf24bit);
      b.Fill(ColorToPixel(c));
      images->Add(b);
    }
    menu = new TspSkinImagesMenu(form);
    menu->SetImages(images);
    menu->OnMenuClose = [this](TObject*) { events.push_back("close"); };
    menu->OnItemClick = [this](TObject*) { events.push_back("itemclick"); };
    menu->OnChange = [this](TObject*) { events.push_back("change"); };
  }
  // Pictures 0..n-1 as items; item i says "item i" when chosen.
  void Pictures(int n) {
    for (int i = 0; i < n; ++i) {
      TspImagesMenuItem& it = menu->AddItem();
      it.SetImageIndex(i % images->Count());
      it.SetHint(i == 0 ? "Red" : "");
      it.OnClick = [this, i](TObject*) { events.push_back("item " + std::to_string(i)); };
    }
  }
  TRect WindowRect() const {
    TRect r;
    GetWindowRect(menu->PopupWindow()->WindowHandle(), r);
    return r;
  }
  TPoint ScreenOfItem(int i) const {
    const TRect w = WindowRect();
    const TPoint c = Centre(menu->Item(i).ItemRect());
    return {w.Left + c.X, w.Top + c.Y};
  }
  void Key(unsigned vk) {
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    Application().ProcessMessages();
  }
  void Shot(const std::string& name) {
    hb->Run();  // painted
    SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("imagesmenu-" + name + ".png"));
  }

  TForm* form = nullptr;
  TImageList* images = nullptr;
  TspSkinImagesMenu* menu = nullptr;
  std::vector<std::string> events;
};

// Plain frame: cells from (5, 5), 26 x 26 for 16-pixel pictures, rows 27 apart; a button or a
// header starts a row of its own as wide as the columns.
TEST_F(ImagesMenuTest, CellsAreLaidOutInRowsOfColumnsCount) {
  Pictures(5);
  TspImagesMenuItem& button = menu->AddItem();
  button.SetButton(true);
  button.SetCaption("More colours...");
  TspImagesMenuItem& header = menu->AddItem();
  header.SetHeader(true);
  header.SetCaption("Recent");
  menu->AddItem().SetImageIndex(7);
  menu->AddItem().SetImageIndex(8);
  menu->SetColumnsCount(3);
  menu->Popup(200, 150);
  ASSERT_TRUE(menu->Visible());
  const TRect expected[] = {{5, 5, 31, 31},   {31, 5, 57, 31},    {57, 5, 83, 31},
                            {5, 32, 31, 58},  {31, 32, 57, 58},   {5, 59, 83, 85},
                            {5, 86, 83, 112}, {5, 113, 31, 139},  {31, 113, 57, 139}};
  for (int i = 0; i < menu->ItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu->Item(i).ItemRect(), expected[i]);
  }
  // Three columns and 5 + 3 + 5 pixels of frame; rows down to 139 and 5 below.
  EXPECT_EQ(WindowRect(), (TRect{200, 150, 200 + 88, 150 + 144}));
  Shot("plain");
}

// An item changed while the menu is open shows at once: a new picture or colour repaints its
// cell, a cell turned into a row lays the window out again (its corner kept), and a lit cell
// that became a header is no longer lit.
TEST_F(ImagesMenuTest, ChangesToItemsShowInTheOpenMenu) {
  Pictures(4);
  menu->SetColumnsCount(2);
  menu->Popup(200, 150);
  ASSERT_TRUE(menu->Visible());
  hb->Run();
  auto cellColour = [&](int i) {
    const TPoint p = ScreenOfItem(i);
    return hb->SnapshotScreen().Pixel(p.X, p.Y) & 0xFFFFFF;
  };
  EXPECT_EQ(cellColour(1), ColorToPixel(0x00FF00) & 0xFFFFFF);
  menu->Item(1).SetImageIndex(2);
  hb->Run();
  EXPECT_EQ(cellColour(1), ColorToPixel(0xFF0000) & 0xFFFFFF);
  // Without a picture the cell shows its colour.
  menu->Item(0).SetImageIndex(-1);
  menu->Item(0).SetColor(0x00FFFF);
  hb->Run();
  EXPECT_EQ(cellColour(0), ColorToPixel(0x00FFFF) & 0xFFFFFF);

  // Two rows of two cells; the fourth becomes a header row of its own below the third.
  menu->PopupWindow()->SetHot(3);
  const TRect before = WindowRect();
  menu->Item(3).SetHeader(true);
  menu->Item(3).SetCaption("Recent");
  hb->Run();
  EXPECT_EQ(menu->Item(3).ItemRect(), (TRect{5, 59, 57, 85}));
  EXPECT_EQ(WindowRect(), (TRect{before.Left, before.Top, before.Right, before.Bottom + 27}));
  EXPECT_EQ(menu->PopupWindow()->HotItem(), -1);
  // The third becomes a button row: it fills its row alone, and the menu grows wide enough for
  // its picture and caption side by side (5 pixels before, between and after).
  menu->Item(2).SetButton(true);
  menu->Item(2).SetCaption("More...");
  hb->Run();
  const int rowWidth = 5 + 16 + 5 + MeasureCanvas(menu->DefaultFont()).TextWidth("More...") + 5;
  ASSERT_GT(rowWidth, 52);
  EXPECT_EQ(menu->Item(2).ItemRect(), (TRect{5, 32, 5 + rowWidth, 58}));
  EXPECT_EQ(menu->Item(3).ItemRect(), (TRect{5, 59, 5 + rowWidth, 85}));
  EXPECT_EQ(WindowRect().Height(), before.Height() + 27);
  EXPECT_EQ(WindowRect().Width(), before.Width() + rowWidth - 52);
  Shot("items-changed");
}

// The window opens at the rectangle's bottom-left and stays in the work area (1024 x 728):
// above the rectangle when it would pass the bottom, moved left at the right edge, never
// beyond the left or top edge.
TEST_F(ImagesMenuTest, OpensBelowTheRectangleInsideTheWorkArea) {
  Pictures(4);
  menu->SetColumnsCount(4);  // 114 x 36
  const struct {
    const char* what;
    TRect r;
    TPoint at;
  } cases[] = {{"below", {300, 200, 340, 220}, {300, 220}},
               {"above at the bottom", {300, 700, 340, 720}, {300, 664}},
               {"left at the right edge", {990, 200, 1020, 220}, {910, 220}},
               {"not past the left edge", {-50, 200, -10, 220}, {0, 220}},
               {"a point", {500, 400, 500, 400}, {500, 400}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    menu->PopupFromRect(c.r);
    ASSERT_TRUE(menu->Visible());
    const TRect w = WindowRect();
    EXPECT_EQ((TPoint{w.Left, w.Top}), c.at);
    EXPECT_EQ(w.Width(), 114);
    EXPECT_EQ(w.Height(), 36);
    menu->Hide();
  }
  EXPECT_EQ(events, std::vector<std::string>(5, "close"));
}

// The pointer lights the cell under it and shows its hint; a click chooses it after the window
// has gone: the item's handler, OnItemClick, OnChange (only when the index changed).
TEST_F(ImagesMenuTest, PointerLightsACellAndAClickChoosesIt) {
  Pictures(6);
  menu->SetColumnsCount(3);
  auto* hint = new TspSkinHint(form);
  menu->SetSkinHint(hint);
  Application().SetHintPause(100);
  menu->Popup(200, 150);
  ASSERT_TRUE(menu->Visible());
  EXPECT_EQ(menu->PopupWindow()->HotItem(), -1);
  const TPoint first = ScreenOfItem(0);
  hb->MouseMove(first.X, first.Y);
  hb->Advance(150);
  EXPECT_EQ(menu->PopupWindow()->HotItem(), 0);
  ASSERT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->HintWindow()->Text(), "Red");
  const TPoint fifth = ScreenOfItem(4);
  hb->MouseMove(fifth.X, fifth.Y);
  hb->Run();
  EXPECT_EQ(menu->PopupWindow()->HotItem(), 4);
  EXPECT_FALSE(hint->IsVisible());  // that cell has none
  Shot("hot");

  hb->Click(fifth.X, fifth.Y);
  hb->Run();
  EXPECT_FALSE(menu->Visible());
  EXPECT_EQ(menu->ItemIndex(), 4);
  EXPECT_EQ(menu->GetSelectedItem(), &menu->Item(4));
  EXPECT_EQ(events, (std::vector<std::string>{"close", "item 4", "itemclick", "change"}));

  // Again: the chosen cell is lit when it opens; the same choice changes nothing.
  events.clear();
  menu->Popup(200, 150);
  EXPECT_EQ(menu->PopupWindow()->HotItem(), 4);
  hb->Click(fifth.X, fifth.Y);
  hb->Run();
  EXPECT_EQ(events, (std::vector<std::string>{"close", "item 4", "itemclick"}));
}

// What closes without a choice, and what chooses nothing.
TEST_F(ImagesMenuTest, PressOutsideEscAndHeadersChooseNothing) {
  Pictures(2);
  TspImagesMenuItem& header = menu->AddItem();
  header.SetHeader(true);
  header.SetCaption("Header");
  const struct {
    const char* what;
    int action;  // 0 press outside, 1 Esc, 2 click on the header
    bool stillOpen;
  } cases[] = {{"press outside", 0, false}, {"Esc", 1, false}, {"header", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    menu->Popup(200, 150);
    ASSERT_TRUE(menu->Visible());
    if (c.action == 0) {
      hb->Click(50, 50);
    } else if (c.action == 1) {
      Key(VK_ESCAPE);
    } else {
      const TPoint h = ScreenOfItem(2);
      hb->Click(h.X, h.Y);
    }
    hb->Run();
    EXPECT_EQ(menu->Visible(), c.stillOpen);
    EXPECT_EQ(menu->ItemIndex(), -1);
    EXPECT_EQ(events, c.stillOpen ? std::vector<std::string>{} : std::vector<std::string>{"close"});
    menu->Hide();
  }
}

// The arrow keys walk the grid: Left and Right in item order (wrapping), Up and Down to the
// cell of the row above or below in the same column (the whole-row button for any column);
// Enter chooses.
TEST_F(ImagesMenuTest, ArrowKeysWalkTheGrid) {
  Pictures(7);  // rows: 0 1 2 / 3 4 5 / 6
  TspImagesMenuItem& button = menu->AddItem();  // 7: its own row
  button.SetButton(true);
  button.SetCaption("More...");
  button.OnClick = [this](TObject*) { events.push_back("more"); };
  menu->SetColumnsCount(3);
  menu->Popup(200, 150);
  const struct {
    unsigned vk;
    int hot;
  } steps[] = {{VK_RIGHT, 0},  // nothing lit yet: the first cell
               {VK_RIGHT, 1}, {VK_DOWN, 4}, {VK_DOWN, 6},  {VK_UP, 3},   {VK_LEFT, 2},
               {VK_UP, 2},  // no row above: stays
               {VK_LEFT, 1},  {VK_LEFT, 0}, {VK_LEFT, 7},  // wraps to the last item
               {VK_UP, 6},    {VK_DOWN, 7}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.vk);
    Key(s.vk);
    EXPECT_EQ(menu->PopupWindow()->HotItem(), s.hot);
  }
  Key(VK_RETURN);
  EXPECT_FALSE(menu->Visible());
  EXPECT_EQ(menu->ItemIndex(), 7);
  EXPECT_EQ(events, (std::vector<std::string>{"close", "more", "itemclick", "change"}));
}

// Translucent with a fade-in: from 0 in steps of value / 15 every 5 ms.
TEST_F(ImagesMenuTest, FadesInToItsOpacity) {
  Pictures(3);
  menu->SetAlphaBlend(true);
  menu->SetAlphaBlendAnimation(true);
  menu->SetAlphaBlendValue(150);
  menu->Popup(200, 150);
  ASSERT_TRUE(menu->Visible());
  EXPECT_TRUE(menu->PopupWindow()->Fading());
  EXPECT_EQ(menu->PopupWindow()->Opacity(), 0);
  hb->Advance(5);
  EXPECT_EQ(menu->PopupWindow()->Opacity(), 10);
  hb->Advance(100);
  EXPECT_FALSE(menu->PopupWindow()->Fading());
  EXPECT_EQ(menu->PopupWindow()->Opacity(), 150);
}

// With a skin: cells start at the popup frame's items area, headers are as tall as the skin's
// header record; a skin change closes the open window (it borrows the skin's pictures).
TEST_F(ImagesMenuTest, SkinnedLookAndSkinChangeClosesIt) {
  auto* sd = new TspSkinData(form);
  sd->LoadFromFile((velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string());
  menu->SetSkinData(sd);
  TspImagesMenuItem& header = menu->AddItem();
  header.SetHeader(true);
  header.SetCaption("Palette");
  Pictures(6);
  menu->SetColumnsCount(3);
  menu->Popup(200, 150);
  ASSERT_TRUE(menu->Visible());
  const TRect items = sd->Content().PopupWindow.ItemsRect;
  const int headerH = sd->Content().CtrlList[static_cast<size_t>(sd->GetControlIndex("menuheader"))]->SkinRect.Height();
  EXPECT_EQ(menu->Item(0).ItemRect(), (TRect{items.Left, items.Top, items.Left + 78, items.Top + headerH}));
  EXPECT_EQ(menu->Item(1).ItemRect().Top, items.Top + headerH + 1);
  EXPECT_EQ(menu->Item(1).ItemRect().Left, items.Left);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  Shot("linen");
  sd->LoadFromFile((velvora::test::GeneratedSkinsDir() / "graphite/skin.ini").string());
  hb->Run();
  EXPECT_FALSE(menu->Visible());
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

}  // namespace
