// Skinned popup menus under the headless core: layout from the skin records and in the plain
// look, pointer and keyboard navigation, sub-menus by hover and by key, the command running
// once after the windows are gone with 1228/1229 around it, closing by Esc and by a press
// outside, scrolling long menus, the fade-in on the virtual clock, and snapshots to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/menus/SkinMenus.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/GeneratedSkins.h"

namespace velvora::engine {
namespace {

using namespace platform;

// A control that records the private messages it gets, with the clicks, in order.
std::vector<std::string>* gLog = nullptr;

class TOpener : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void WndProc(TMessage& m) override {
    if (gLog && m.Msg == WM_MENUCLOSED) gLog->push_back(Name() + ":closed");
    if (gLog && m.Msg == WM_AFTERDISPATCH) gLog->push_back(Name() + ":after");
    TCustomControl::WndProc(m);
  }
};

class TLoggingForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  void WndProc(TMessage& m) override {
    if (gLog && m.Msg == WM_MENUCLOSED) gLog->push_back("form:closed");
    TForm::WndProc(m);
  }
};

class SkinMenusTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    hb->SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 560}, true}});
    gLog = &log;
    form = new TLoggingForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(20, 20, 300, 200);
    Application().SetMainForm(form);
    opener = new TOpener(form);
    opener->SetName("opener");
    opener->SetParent(form);
    opener->SetBounds(10, 10, 50, 20);
    form->Show();
    hb->Run();
    menu = new TspSkinPopupMenu(form);
  }
  void TearDown() override {
    hb->Run();
    HeadlessWorld::TearDown();
    skin.reset();
    gLog = nullptr;
  }
  TMenuItem* Add(TMenuItem* parent, const std::string& caption, const std::string& tag = "") {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->OnClick = [this, tag, caption](TObject*) { log.push_back("click:" + (tag.empty() ? caption : tag)); };
    parent->Add(item);
    return item;
  }
  // File menu: Open, a separator, a disabled item, Recent > (One, Two), Exit (Ctrl+Q).
  void BuildMenu() {
    TMenuItem& root = menu->Items();
    Add(&root, "&Open");
    Add(&root, "-");
    Add(&root, "&Disabled")->SetEnabled(false);
    recent = Add(&root, "&Recent");
    Add(recent, "One");
    Add(recent, "Two");
    TMenuItem* exit = Add(&root, "E&xit");
    exit->SetShortCut(ShortCut('Q', ssCtrl));
  }
  TspSkinMenu& M() { return *menu->ActiveSkinMenu(); }
  TspSkinPopupWindow& W(int i) { return *M().PopupWindow(i); }
  TRect Bounds(int i) {
    TRect r;
    GetWindowRect(W(i).WindowHandle(), r);
    return r;
  }
  TPoint Centre(int window, int item) {
    const TRect r = W(window).Item(item)->ObjectRect(), b = Bounds(window);
    return {b.Left + (r.Left + r.Right) / 2, b.Top + (r.Top + r.Bottom) / 2};
  }
  void Key(unsigned vk, uint32_t ch = 0) {
    hb->KeyDown(vk, ch);
    hb->KeyUp(vk);
    Application().ProcessMessages();
  }
  static std::string WindowSkin(int variant) {
    return (velvora::test::GeneratedSkinsDir() / (variant == 0 ? "linen" : "graphite") / "skin.ini").string();
  }
  void LoadSkin(int variant) {
    skin = std::make_unique<TspSkinData>(nullptr);
    skin->LoadFromFile(WindowSkin(variant));
    ASSERT_FALSE(skin->Empty());
    menu->SetSkinData(skin.get());
  }
  static void Save(const TBitmap& b, const std::string& name) {
    constexpr int k = 2;
    TBitmap big(b.Width() * k, b.Height() * k, TPixelFormat::pf32bit);
    for (int y = 0; y < big.Height(); ++y)
      for (int x = 0; x < big.Width(); ++x) big.SetPixel(x, y, b.Pixel(x / k, y / k) | 0xFF000000u);
    const std::string file = velvora::test::SnapshotPath(name);
    SavePngToFile(big, file);
    std::printf("snapshot: %s\n", file.c_str());
  }

  TForm* form = nullptr;
  TOpener* opener = nullptr;
  TspSkinPopupMenu* menu = nullptr;
  TMenuItem* recent = nullptr;
  std::unique_ptr<TspSkinData> skin;
  std::vector<std::string> log;
};

TEST_F(SkinMenusTest, PlainLayoutSizesFromTheTextAndDefaultHeight) {
  BuildMenu();
  menu->Popup(100, 100);
  ASSERT_EQ(M().PopupCount(), 1);
  TspSkinPopupWindow& w = W(0);
  ASSERT_EQ(w.ItemCount(), 5);
  // Items 20 high, the separator 4, three pixels of frame around them.
  EXPECT_EQ(w.Item(0)->ObjectRect(), (TRect{3, 3, Bounds(0).Width() - 3, 23}));
  EXPECT_EQ(w.Item(1)->ObjectRect().Height(), 4);
  EXPECT_EQ(Bounds(0).Height(), 4 * 20 + 4 + 6);
  EXPECT_EQ(Bounds(0).Left, 100);
  EXPECT_EQ(Bounds(0).Top, 100);
  // Width: widest text ("Exit  Ctrl+Q") + 2, the 19-pixel columns each side of the text, the
  // items' 2-pixel margins and the 3-pixel frame: every caption fits its text area.
  TBitmap scratch(1, 1, TPixelFormat::pf32bit);
  TCanvas c(scratch);
  c.Font() = M().DefaultMenuItemFont();
  const int text = GetTextWidth(c, "E&xit  Ctrl+Q");
  EXPECT_EQ(Bounds(0).Width(), text + 2 + 19 + 19 + 10);
  EXPECT_GE(w.Item(4)->ObjectRect().Width() - 4 - 19 - 19, text);
  // The first selectable item waits for the keyboard.
  EXPECT_EQ(w.ActiveItem(), 0);
  EXPECT_TRUE(w.Item(0)->WaitCommand());
}

TEST_F(SkinMenusTest, ClickRunsTheCommandOnceAfterTheMenuClosedThenTellsTheOpener) {
  BuildMenu();
  menu->Popup2(opener, 100, 100);
  const TPoint p = Centre(0, 0);
  hb->MouseMove(p.X, p.Y);
  hb->Run();
  EXPECT_EQ(W(0).ActiveItem(), 0);
  EXPECT_TRUE(W(0).Item(0)->Active());
  hb->Click(p.X, p.Y);
  hb->Run();
  EXPECT_FALSE(M().Visible());
  EXPECT_EQ(M().PopupCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"opener:closed", "form:closed", "click:&Open", "opener:after"}));
}

TEST_F(SkinMenusTest, DisabledItemsAndSeparatorsDoNotRun) {
  BuildMenu();
  menu->Popup(100, 100);
  for (int item : {1, 2}) {
    const TPoint p = Centre(0, item);
    hb->Click(p.X, p.Y);
    hb->Run();
  }
  EXPECT_TRUE(M().Visible());
  EXPECT_TRUE(log.empty());
}

TEST_F(SkinMenusTest, SubMenuOpensAfterTheHoverDelayAndAnotherHoverCancelsIt) {
  BuildMenu();
  menu->Popup(100, 100);
  TPoint p = Centre(0, 3);
  hb->MouseMove(p.X, p.Y);
  hb->Run();
  hb->Advance(TspSkinMenu::kSubMenuDelay - 10);
  EXPECT_EQ(M().PopupCount(), 1);
  p = Centre(0, 0);  // moving on cancels
  hb->MouseMove(p.X, p.Y);
  hb->Advance(TspSkinMenu::kSubMenuDelay * 2);
  EXPECT_EQ(M().PopupCount(), 1);

  p = Centre(0, 3);
  hb->MouseMove(p.X, p.Y);
  hb->Advance(TspSkinMenu::kSubMenuDelay);
  ASSERT_EQ(M().PopupCount(), 2);
  EXPECT_TRUE(W(0).Item(3)->Down());
  // Beside its item, first sub-item level with it.
  const TRect item = W(0).ScreenRectOf(W(0).Item(3));
  EXPECT_EQ(Bounds(1).Left, item.Right + 1);
  EXPECT_EQ(Bounds(1).Top + W(1).ItemsRect().Top, item.Top);
  // Into the sub-menu and click "Two".
  p = Centre(1, 1);
  hb->MouseMove(p.X, p.Y);
  hb->Click(p.X, p.Y);
  hb->Run();
  EXPECT_EQ(log, (std::vector<std::string>{"form:closed", "click:Two"}));
  EXPECT_EQ(M().PopupCount(), 0);
}

TEST_F(SkinMenusTest, ClickOnAnItemWithSubItemsOpensItAtOnce) {
  BuildMenu();
  menu->Popup(100, 100);
  const TPoint p = Centre(0, 3);
  hb->MouseMove(p.X, p.Y);
  hb->Click(p.X, p.Y);
  hb->Run();
  EXPECT_EQ(M().PopupCount(), 2);
}

TEST_F(SkinMenusTest, KeyboardSkipsSeparatorsAndDisabledItemsAndWraps) {
  BuildMenu();
  menu->Popup(100, 100);
  EXPECT_EQ(W(0).ActiveItem(), 0);
  Key(VK_DOWN);
  EXPECT_EQ(W(0).ActiveItem(), 3);  // past the separator and the disabled item
  Key(VK_DOWN);
  EXPECT_EQ(W(0).ActiveItem(), 4);
  Key(VK_DOWN);
  EXPECT_EQ(W(0).ActiveItem(), 0);  // wraps
  Key(VK_UP);
  EXPECT_EQ(W(0).ActiveItem(), 4);
  Key(VK_UP);
  EXPECT_EQ(W(0).ActiveItem(), 3);
  EXPECT_EQ(M().PopupCount(), 1);  // keyboard selection opens nothing
  // Right opens the sub-menu with its first item selected, Left closes it, Enter in it runs.
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  EXPECT_EQ(W(1).ActiveItem(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(M().PopupCount(), 1);
  EXPECT_FALSE(W(0).Item(3)->Down());
  Key(VK_RIGHT);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(log, (std::vector<std::string>{"form:closed", "click:Two"}));
  EXPECT_FALSE(M().Visible());
}

TEST_F(SkinMenusTest, ArrowKeysKeepTheSelectionWhenNothingFurtherOnCanBeSelected) {
  // Open, a separator, a disabled item, Exit, and two disabled items after it.
  TMenuItem& root = menu->Items();
  Add(&root, "&Open");
  Add(&root, "-");
  Add(&root, "&Disabled")->SetEnabled(false);
  Add(&root, "E&xit");
  Add(&root, "&Later")->SetEnabled(false);
  Add(&root, "L&ast")->SetEnabled(false);
  menu->Popup(100, 100);
  ASSERT_EQ(W(0).ActiveItem(), 0);
  const struct {
    unsigned key;
    int expected;
    const char* why;
  } steps[] = {
      {VK_DOWN, 3, "past the separator and the disabled item"},
      {VK_DOWN, 3, "only disabled items follow: Exit stays selected, no wrap to Open"},
      {VK_UP, 0, "back over the disabled item and the separator"},
      {VK_UP, 3, "from the first item the search starts again at the end"},
      {VK_DOWN, 3, "and from Exit down again nothing: it stays"},
  };
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(W(0).ActiveItem(), s.expected) << s.why;
  }
  EXPECT_TRUE(M().Visible());
}

TEST_F(SkinMenusTest, AcceleratorLetterRunsItsItemWhateverIsSelected) {
  BuildMenu();
  menu->Popup(100, 100);
  Key(VK_DOWN);
  Key('X', 'x');
  EXPECT_EQ(log, (std::vector<std::string>{"form:closed", "click:E&xit"}));
  // A disabled item's letter does nothing.
  log.clear();
  menu->Popup(100, 100);
  Key('D', 'd');
  EXPECT_TRUE(M().Visible());
  EXPECT_TRUE(log.empty());
}

TEST_F(SkinMenusTest, EscClosesOneLevelAndAtTheRootTheMenuTellingTheOpener) {
  BuildMenu();
  menu->Popup2(opener, 100, 100);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  Key(VK_ESCAPE);
  EXPECT_EQ(M().PopupCount(), 1);
  EXPECT_TRUE(log.empty());
  Key(VK_ESCAPE);
  EXPECT_FALSE(M().Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"opener:closed", "form:closed"}));
  // Keys reach the form again once the menu is closed.
  EXPECT_FALSE(static_cast<bool>(Application().OnMessage));
}

TEST_F(SkinMenusTest, PressOutsideClosesEveryLevel) {
  BuildMenu();
  bool closed = false;
  menu->OnMenuClose = [&](TObject*) { closed = true; };
  menu->Popup(100, 100);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  hb->Click(600, 500);
  hb->Run();
  EXPECT_FALSE(M().Visible());
  EXPECT_EQ(M().PopupCount(), 0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(log, (std::vector<std::string>{"form:closed"}));
}

// Another program taking the user closes every level, as a press outside does; the program
// becoming active again (or staying so) leaves an open menu alone.
TEST_F(SkinMenusTest, DeactivatingTheApplicationClosesEveryLevel) {
  BuildMenu();
  int closed = 0;
  menu->OnMenuClose = [&](TObject*) { ++closed; };
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  menu->Popup(100, 100);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  SendMessage(M().PopupWindow(0)->WindowHandle(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(M().PopupCount(), 2);
  hb->FocusToOtherProgram();
  hb->Run();
  EXPECT_FALSE(M().Visible());
  EXPECT_EQ(M().PopupCount(), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"form:closed"}));
}

TEST_F(SkinMenusTest, HandlerThatFreesTheFormIsSafe) {
  BuildMenu();
  menu->Items().Items(0)->OnClick = [this](TObject*) {
    delete form;
    form = nullptr;
    log.push_back("freed");
  };
  menu->Popup2(opener, 100, 100);
  Key(VK_RETURN);
  hb->Run();
  EXPECT_EQ(log, (std::vector<std::string>{"opener:closed", "form:closed", "freed"}));
}

TEST_F(SkinMenusTest, LongMenusScrollWithMarkers) {
  for (int i = 0; i < 30; ++i) Add(&menu->Items(), "Item " + std::to_string(i));
  menu->OwnSkinMenu().SetMaxMenuItemsInWindow(10);
  menu->Popup(100, 100);
  TspSkinPopupWindow& w = W(0);
  EXPECT_EQ(Bounds(0).Height(), 10 * 20 + 6 + 20);
  EXPECT_TRUE(w.Scrolling());
  EXPECT_EQ(w.VisibleStartIndex(), 0);
  EXPECT_EQ(w.VisibleCount(), 10);
  // The up marker does nothing at the start; the down marker scrolls every 100 ms.
  const TRect b = Bounds(0);
  hb->MouseMove(b.Left + 20, b.Top + 5);
  hb->Advance(300);
  EXPECT_EQ(w.VisibleStartIndex(), 0);
  EXPECT_EQ(w.ScrollCode(), 0);
  hb->MouseMove(b.Left + 20, b.Bottom - 5);
  hb->Run();
  EXPECT_EQ(w.ScrollCode(), 2);
  hb->Advance(300);
  EXPECT_EQ(w.VisibleStartIndex(), 3);
  hb->MouseMove(b.Left + 20, b.Top + 60);  // leaving the marker stops
  hb->Advance(300);
  EXPECT_EQ(w.VisibleStartIndex(), 3);
  // Up past the first item wraps to the end and moves the range there; down wraps back.
  Key(VK_ESCAPE);
  menu->Popup(100, 100);
  Key(VK_UP);
  EXPECT_EQ(W(0).ActiveItem(), 29);
  EXPECT_TRUE(W(0).Item(29)->Visible());
  EXPECT_EQ(W(0).VisibleStartIndex(), 20);
  Key(VK_DOWN);
  EXPECT_EQ(W(0).ActiveItem(), 0);
  EXPECT_EQ(W(0).VisibleStartIndex(), 0);
}

TEST_F(SkinMenusTest, MenuTallerThanTheWorkAreaStartsAtItsTopAndScrolls) {
  for (int i = 0; i < 40; ++i) Add(&menu->Items(), "Row " + std::to_string(i));
  menu->Popup(100, 300);
  EXPECT_TRUE(W(0).Scrolling());
  EXPECT_EQ(Bounds(0).Top, 0);
  EXPECT_EQ(Bounds(0).Height(), 560);
}

TEST_F(SkinMenusTest, PlacementKeepsTheMenuInsideTheWorkArea) {
  BuildMenu();
  menu->Popup(790, 550);  // bottom-right corner
  const TRect r = Bounds(0);
  EXPECT_LE(r.Right, 800);
  EXPECT_EQ(r.Bottom, 550);  // above the point
  Key(VK_ESCAPE);
  menu->PopupFromRect({200, 300, 260, 320}, true);  // above the rectangle
  EXPECT_EQ(Bounds(0).Bottom, 300);
  EXPECT_EQ(Bounds(0).Left, 200);
}

TEST_F(SkinMenusTest, TranslucentMenuFadesInOnTheTimerThenStays) {
  BuildMenu();
  TspSkinMenu& own = menu->OwnSkinMenu();
  own.SetAlphaBlend(true);
  own.SetAlphaBlendValue(150);
  own.SetAlphaBlendAnimation(true);
  menu->Popup(100, 100);
  const TNativeId native = GetNativeWindow(W(0).WindowHandle());
  EXPECT_EQ(hb->Opacity(native), 0);
  std::vector<int> seen;
  while (W(0).Fading() && seen.size() < 30) {
    hb->Advance(TspSkinPopupWindow::kFadeInterval);
    seen.push_back(hb->Opacity(native));
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}));
  // A sub-menu of a translucent menu is translucent at once.
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  EXPECT_EQ(hb->Opacity(GetNativeWindow(W(1).WindowHandle())), 150);
}

TEST_F(SkinMenusTest, LinenSkinSizesItemsFromTheRecordAndDrawsThem) {
  LoadSkin(0);
  BuildMenu();
  recent->Items(0)->SetChecked(true);
  menu->Popup(60, 60);
  TspSkinPopupWindow& w = W(0);
  ASSERT_NE(w.FrameRecord(), nullptr);
  ASSERT_NE(w.ItemRecord(), nullptr);
  const auto& rec = *w.ItemRecord();
  EXPECT_EQ(w.Item(0)->ObjectRect().Height(), rec.SkinRect.Height());
  EXPECT_EQ(w.Item(1)->ObjectRect().Height(), rec.DividerRect.Height());
  const TBitmap& pic = *skin->ActivePicture(skin->Content().PopupWindow.WindowPictureIndex);
  const TRect& items = skin->Content().PopupWindow.ItemsRect;
  int sum = 0;
  for (int i = 0; i < w.ItemCount(); ++i) sum += w.Item(i)->ObjectRect().Height();
  EXPECT_EQ(Bounds(0).Height(), sum + pic.Height() - items.Height());
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  hb->Run();
  const TBitmap shot = hb->SnapshotScreen();
  Save(shot, "velvora-menu-linen.png");
  // The selected item shows the record's active picture colour somewhere in its row.
  const TRect sel = w.ScreenRectOf(w.Item(3));
  const uint32_t activeMid = skin->ActivePicture(rec.ActivePictureIndex)
                                 ->Pixel((rec.ActiveSkinRect.Left + rec.ActiveSkinRect.Right) / 2,
                                         rec.ActiveSkinRect.Top + 2);
  EXPECT_EQ(shot.Pixel((sel.Left + sel.Right) / 2, sel.Top + 2) & 0xFFFFFFu, activeMid & 0xFFFFFFu);
}

// A disabled "-word-" item is a header: the skin's "menuheader" picture across the item with
// the word alone in the record's colour; enabled, the same caption is an ordinary item.
TEST_F(SkinMenusTest, HeaderItemsShowTheSkinsHeaderPicture) {
  LoadSkin(0);
  Add(&menu->Items(), "-Tools-")->SetEnabled(false);
  Add(&menu->Items(), "&Open");
  Add(&menu->Items(), "-Tools-");
  menu->Popup(60, 60);
  hb->Run();
  TspSkinPopupWindow& w = W(0);
  ASSERT_NE(w.ItemRecord(), nullptr);
  const int idx = skin->GetControlIndex("menuheader");
  ASSERT_GE(idx, 0);
  const auto& rec = dynamic_cast<const TspDataSkinLabelControl&>(*skin->Content().CtrlList[size_t(idx)]);
  const uint32_t headerFace =
      skin->ActivePicture(rec.PictureIndex)
          ->Pixel((rec.SkinRect.Left + rec.SkinRect.Right) / 2, rec.SkinRect.Top + 3) & 0xFFFFFFu;
  const TBitmap shot = hb->SnapshotScreen();
  Save(shot, "velvora-menu-header.png");
  auto row = [&](int i, TColor text) {
    const TRect r = w.ScreenRectOf(w.Item(i));
    struct {
      int face = 0, text = 0;
    } n;
    const uint32_t textPx = ColorToPixel(ColorToRGB(text)) & 0xFFFFFFu;
    for (int x = r.Left; x < r.Right; ++x) {
      n.face += (shot.Pixel(x, r.Top + 3) & 0xFFFFFFu) == headerFace;
      for (int y = r.Top; y < r.Bottom; ++y) n.text += (shot.Pixel(x, y) & 0xFFFFFFu) == textPx;
    }
    return n;
  };
  const auto header = row(0, rec.FontColor), plain = row(2, rec.FontColor);
  EXPECT_GT(header.face, w.Item(0)->ObjectRect().Width() / 2);  // the header picture across
  EXPECT_GT(header.text, 0);                                   // the word in its colour
  EXPECT_LT(plain.face, w.Item(2)->ObjectRect().Width() / 2);
  // The word alone, centred.
  const TRect r0 = w.ScreenRectOf(w.Item(0));
  int left = r0.Right, right = r0.Left;
  const uint32_t textPx = ColorToPixel(ColorToRGB(rec.FontColor)) & 0xFFFFFFu;
  for (int x = r0.Left; x < r0.Right; ++x)
    for (int y = r0.Top; y < r0.Bottom; ++y)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == textPx) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_LE(std::abs((left - r0.Left) - (r0.Right - 1 - right)), 3);
}

// A menu item record with animation frames: entering an item steps through the frames at
// the record's interval to the active picture; leaving steps back to the normal one (with
// InActiveAnimation) or goes there at once.
TEST_F(SkinMenusTest, AnimatedItemsStepThroughTheirFrames) {
  LoadSkin(0);
  skin->SetEnableSkinEffects(true);
  TspDataSkinMenuItem* rec = nullptr;
  for (const auto& o : skin->Content().ObjectList)
    if (auto* m = dynamic_cast<TspDataSkinMenuItem*>(o.get()); m && (m->IDName == "menuitem" || m->IDName == "MENUITEM"))
      rec = m;
  ASSERT_NE(rec, nullptr);
  const TBitmap* pic = skin->ActivePicture(rec->ActivePictureIndex);
  ASSERT_NE(pic, nullptr);
  // Three frames side by side: the normal, the active and the normal picture's cells again.
  const int cw = std::min(rec->SkinRect.Width(), pic->Width() / 3), ch = rec->SkinRect.Height();
  rec->AnimateSkinRect = {0, 0, 3 * cw, ch};
  rec->FrameCount = 3;
  rec->AnimateInterval = 40;
  BuildMenu();
  menu->Popup(60, 60);
  hb->Run();
  TspSkinPopupWindow& w = W(0);
  TspSkinMenuItem* open = w.Item(0);  // selected on opening (by keyboard)
  EXPECT_EQ(open->CurrentFrame(), 0);
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    hb->Advance(40);
    frames.push_back(open->CurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 4}));  // 4: the active picture, and it stays
  Save(hb->SnapshotScreen(), "velvora-menu-animated.png");
  // Leaving without InActiveAnimation: the normal picture at once.
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(open->CurrentFrame(), 0);
  // With it: back down through the frames.
  rec->InActiveAnimation = true;
  Key(VK_UP);
  Key(VK_UP);
  hb->Advance(200);
  ASSERT_EQ(open->CurrentFrame(), 4);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(open->CurrentFrame(), 4);
  frames.clear();
  for (int i = 0; i < 5; ++i) {
    hb->Advance(40);
    frames.push_back(open->CurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{3, 2, 1, 0, 0}));
}

TEST_F(SkinMenusTest, GraphiteSnapshotAndPlainSnapshot) {
  LoadSkin(1);
  BuildMenu();
  menu->Popup(60, 60);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  hb->Run();
  Save(hb->SnapshotScreen(), "velvora-menu-graphite.png");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);

  menu->SetSkinData(nullptr);
  menu->Popup(60, 60);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  hb->Run();
  const TBitmap shot = hb->SnapshotScreen();
  Save(shot, "velvora-menu-plain.png");
  EXPECT_EQ(W(0).FrameRecord(), nullptr);
  const TRect b = Bounds(0);
  EXPECT_EQ(shot.Pixel(b.Left, b.Top) & 0xFFFFFFu, ColorToPixel(ColorToRGB(clBtnShadow)) & 0xFFFFFFu);
  const TRect sel = W(0).ScreenRectOf(W(0).Item(3));
  EXPECT_EQ(shot.Pixel(sel.Left + 1, sel.Top + 1) & 0xFFFFFFu, 0xC1D4F3u);  // selection colour
}

TEST_F(SkinMenusTest, BadSkinIndicesFallBackToThePlainLook) {
  LoadSkin(0);
  // Outside the picture.
  skin->ChangeContent([](TspSkinContent& s) { s.PopupWindow.ItemsRect = {0, 0, 5000, 5000}; });
  BuildMenu();
  menu->Popup(60, 60);
  EXPECT_EQ(W(0).FrameRecord(), nullptr);
  hb->Run();
  Key(VK_ESCAPE);
  LoadSkin(0);
  const int i = skin->GetIndex("menuitem");
  ASSERT_GE(i, 0);
  auto* rec = dynamic_cast<TspDataSkinMenuItem*>(skin->Content().ObjectList[static_cast<size_t>(i)].get());
  rec->ActivePictureIndex = 99;
  rec->DividerRect = {-5, -5, 9000, 3};
  menu->Popup(60, 60);
  EXPECT_EQ(W(0).Item(0)->Record(), nullptr);
  hb->Run();  // draws without reading outside any picture
  EXPECT_EQ(rec->SkinRect.IsEmpty(), false);  // the shared record is left alone
}

}  // namespace
}  // namespace velvora::engine

namespace velvora::engine {
namespace {

// A program loads another skin into the skin data while the menu is open (a "Load skin" item,
// a skin list switching): the menu closes before the pictures and records it drew from go, and
// the next key does not reach a window painting from freed records (ASan catches that).
TEST_F(SkinMenusTest, ASkinChangeClosesTheOpenMenuBeforeItsPicturesGo) {
  LoadSkin(0);
  BuildMenu();
  menu->Popup(60, 60);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(M().PopupCount(), 2);
  skin->LoadFromFile(WindowSkin(1));
  EXPECT_FALSE(M().Visible());
  Key(VK_DOWN);
  hb->Run();
  // Opening it again draws from the new skin.
  menu->Popup(60, 60);
  ASSERT_TRUE(M().Visible());
  EXPECT_EQ(W(0).FrameRecord(), &skin->Content().PopupWindow);
  (void)W(0).RenderBuffer();
  Key(VK_ESCAPE);
}

// Two menus and the program's own OnMessage: opening B takes the pointer from A, which closes.
// Each menu's key filter goes exactly when its menu closes, so B keeps the keys while open and
// the program's handler gets them back afterwards.
TEST_F(SkinMenusTest, TwoMenusLeaveTheProgramsOnMessageAlone) {
  BuildMenu();
  std::vector<unsigned> programKeys;
  Application().OnMessage = [&](MSG& m, bool&) {
    if (m.message == WM_KEYDOWN) programKeys.push_back(static_cast<unsigned>(m.wParam));
  };
  auto* second = new TspSkinPopupMenu(form);
  for (const char* caption : {"Alpha", "Beta", "Gamma"}) {
    auto* item = new TMenuItem(second);
    item->SetCaption(caption);
    second->Items().Add(item);
  }
  menu->Popup(60, 60);
  TspSkinMenu& a = *menu->ActiveSkinMenu();
  ASSERT_TRUE(a.Visible());
  second->Popup(200, 60);
  TspSkinMenu& b = *second->ActiveSkinMenu();
  ASSERT_NE(&a, &b);
  EXPECT_FALSE(a.Visible());  // B's capture closed A
  ASSERT_TRUE(b.Visible());
  Key(VK_DOWN);
  const int afterOne = b.PopupWindow(0)->ActiveItem();
  Key(VK_DOWN);
  EXPECT_GE(afterOne, 0);  // B got both keys
  EXPECT_NE(b.PopupWindow(0)->ActiveItem(), afterOne);
  EXPECT_TRUE(programKeys.empty());
  Key(VK_ESCAPE);
  EXPECT_FALSE(b.Visible());
  Key('X');
  EXPECT_EQ(programKeys, (std::vector<unsigned>{'X'}));
  EXPECT_EQ(Application().MessageFilterCount(), 0);
  Application().OnMessage = nullptr;
}

}  // namespace
}  // namespace velvora::engine
