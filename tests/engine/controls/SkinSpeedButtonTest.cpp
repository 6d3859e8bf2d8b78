// Windowless tool buttons on the headless core with the Linen skin: the flat look, groups, the
// plain look without a skin, the menu button's menus and two-part track picture, and pictures
// taken from an images menu or an action.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/controls/SkinSpeedButton.h"
#include "engine/menus/SkinImagesMenu.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Action.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

class SpeedButtonTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(240, 80, "speed-button");
    sd = LoadSkin("linen");
  }
  template <class T = TspSkinSpeedButton>
  T* NewButton(int x, const std::string& caption) {
    auto* b = new T(form);
    b->SetParent(form);
    b->SetBounds(x, 10, 60, 24);
    b->SetCaption(caption);
    b->SetSkinData(sd);
    b->OnClick = [this, b](TObject*) { ++clicks[b]; };
    return b;
  }
  void ClickOn(TControl* c) {
    MoveTo(c, {10, 10});
    hb->MouseDown();
    hb->MouseUp();
    hb->Run();
  }
  // A skinned popup menu of one item.
  TspSkinPopupMenu* NewMenu() {
    auto* menu = new TspSkinPopupMenu(form);
    menu->SetSkinData(sd);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    menu->Items().Add(item);
    return menu;
  }
  TColor SkinPixel(const char* name, bool active) const {
    const auto* r = sd->FindControl<TspDataSkinButtonControl>(name);
    const TRect q = active ? r->ActiveSkinRect : r->SkinRect;
    return PixelToColor(sd->ActivePicture(r->PictureIndex)->Pixel(q.Left + q.Width() / 2, q.Top + 2));
  }
  TspSkinData* sd = nullptr;
  std::map<TControl*, int> clicks;
};

TEST_F(SpeedButtonTest, FlatButtonsShowTheirPictureOnlyWhileHot) {
  TspSkinSpeedButton* flat = NewButton(10, "Flat");
  flat->SetFlat(true);
  TspSkinSpeedButton* solid = NewButton(80, "Solid");
  Show();
  const TColor background = ScreenPixel(form, {5, 5});
  EXPECT_EQ(ScreenPixel(flat, {30, 2}), background);
  EXPECT_EQ(ScreenPixel(solid, {30, 2}), SkinPixel("toolbutton", false));
  Shot("idle");
  MoveTo(flat, {10, 10});
  hb->Advance(200);
  EXPECT_EQ(ScreenPixel(flat, {30, 2}), SkinPixel("toolbutton", true));
  Shot("flat-hot");
  ClickOn(flat);
  EXPECT_EQ(clicks[flat], 1);
}

TEST_F(SpeedButtonTest, GroupedToolButtonsClickOnPress) {
  TspSkinSpeedButton* a = NewButton(10, "A");
  TspSkinSpeedButton* b = NewButton(80, "B");
  a->SetGroupIndex(2);
  b->SetGroupIndex(2);
  Show();
  const struct {
    TspSkinSpeedButton* pressed;
    bool aDown, bDown;
    int aClicks, bClicks;
  } steps[] = {{a, true, false, 1, 0}, {b, false, true, 1, 1}, {b, false, true, 1, 1}};
  for (const auto& s : steps) {
    ClickOn(s.pressed);
    EXPECT_EQ(a->Down(), s.aDown);
    EXPECT_EQ(b->Down(), s.bDown);
    EXPECT_EQ(clicks[a], s.aClicks);
    EXPECT_EQ(clicks[b], s.bClicks);
  }
}

TEST_F(SpeedButtonTest, PlainLookWithoutASkin) {
  TspSkinSpeedButton* b = NewButton(10, "Plain");
  b->SetSkinData(nullptr);
  Show();
  const TColor face = ColorToRGB(clBtnFace);
  auto darker = [](TColor c, int shift) { return TColor((c >> shift & 0xFF) * 85 / 100) << shift; };
  EXPECT_EQ(ScreenPixel(b, {0, 0}), darker(face, 0) | darker(face, 8) | darker(face, 16));
  EXPECT_EQ(ScreenPixel(b, {2, 2}), face);
  MoveTo(b, {10, 10});
  EXPECT_EQ(ScreenPixel(b, {2, 2}), 0xF3D4C1u);
  Shot("plain-hot");
}

TEST_F(SpeedButtonTest, MenuButtonOpensItsMenuFromTheTrackPartAndComesUpWhenItCloses) {
  TspSkinPopupMenu* menu = NewMenu();
  auto* b = NewButton<TspSkinMenuSpeedButton>(10, "Menu");
  b->SetSkinPopupMenu(menu);
  b->SetTrackButtonMode(true);
  int shown = 0, hidden = 0;
  b->OnShowTrackMenu = [&](TObject*) { ++shown; };
  b->OnHideTrackMenu = [&](TObject*) { ++hidden; };
  Show();
  const TRect track = b->TrackButtonRect();
  EXPECT_EQ(track, (TRect{45, 0, 60, 24}));
  // A press beside the track part is a plain press.
  ClickOn(b);
  EXPECT_EQ(clicks[b], 1);
  EXPECT_EQ(shown, 0);
  MoveTo(b, {track.Left + 5, 10});
  hb->MouseDown();
  hb->Run();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(b->MenuTracked());
  EXPECT_TRUE(b->Down());
  Shot("menu-open");
  b->Perform(WM_MENUCLOSED, 0, 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(b->MenuTracked());
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks[b], 1);
}

// An image list of 16 x 16 swatches, one per colour.
TImageList* Swatches(TComponent* owner, std::initializer_list<TColor> colours) {
  auto* il = new TImageList(owner);
  il->SetSize(16, 16);
  for (TColor c : colours) {
    TBitmap b(16, 16);
    TCanvas cv(b);
    cv.Brush().SetColor(c);
    cv.FillRect({0, 0, 16, 16});
    il->Add(b);
  }
  return il;
}

constexpr TColor kRed = 0x0000E0, kBlue = 0xE00000;

// In track mode the part pressed shows the pressed picture and the other part the hot one:
// the track while the menu is open, the rest while the button is held.
TEST_F(SpeedButtonTest, MenuButtonInTrackModeDrawsEachPartInItsOwnState) {
  TspSkinPopupMenu* menu = NewMenu();
  auto* b = NewButton<TspSkinMenuSpeedButton>(10, "");
  b->SetSkinPopupMenu(menu);
  b->SetTrackButtonMode(true);
  Show();
  ASSERT_TRUE(b->HasSkinRecord());
  const auto* r = sd->FindControl<TspDataSkinButtonControl>(b->SkinDataName());
  const TBitmap* pic = sd->ActivePicture(r->PictureIndex);
  const TRect down = r->DownSkinRect.IsEmpty() ? r->ActiveSkinRect : r->DownSkinRect;
  // Row 2, three pixels in from either end: the pictures' own pixels at any width.
  auto atLeft = [&](const TRect& q) { return PixelToColor(pic->Pixel(q.Left + 3, q.Top + 2)); };
  auto atRight = [&](const TRect& q) { return PixelToColor(pic->Pixel(q.Right - 4, q.Top + 2)); };
  ASSERT_NE(atLeft(down), atLeft(r->ActiveSkinRect));
  ASSERT_NE(atRight(down), atRight(r->ActiveSkinRect));
  const TRect t = b->TrackButtonRect();
  const TPoint mainAt{3, 2}, trackAt{b->Width() - 4, 2};
  ASSERT_TRUE(t.Contains(trackAt));
  ASSERT_FALSE(t.Contains(mainAt));

  const struct {
    const char* name;
    TPoint press;
    bool mainDown;
  } cases[] = {{"menu-open", {t.Left + 5, 10}, false}, {"held", {10, 10}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(b, c.press);
    hb->MouseDown();
    hb->Run();
    EXPECT_EQ(ScreenPixel(b, mainAt), atLeft(c.mainDown ? down : r->ActiveSkinRect));
    EXPECT_EQ(ScreenPixel(b, trackAt), atRight(c.mainDown ? r->ActiveSkinRect : down));
    Shot(std::string("track-") + c.name);
    if (TspSkinMenu* open = menu->ActiveSkinMenu()) open->Hide();
    hb->MouseUp();
    hb->Run();
    EXPECT_FALSE(b->MenuTracked());
    EXPECT_FALSE(b->Down());
  }
}

// A menu button with an images menu opens it and shows the chosen picture (and caption) in
// place of its glyph, as the Use... options ask; the menu's closing brings the button up.
TEST_F(SpeedButtonTest, MenuButtonShowsTheChoiceOfItsImagesMenu) {
  auto* images = new TspSkinImagesMenu(form);
  images->SetImages(Swatches(form, {kRed, kBlue}));
  images->SetColumnsCount(2);
  for (int i = 0; i < 2; ++i) {
    TspImagesMenuItem& item = images->AddItem();
    item.SetImageIndex(i);
    item.SetCaption(i ? "Blue" : "Red");
  }
  auto* b = NewButton<TspSkinMenuSpeedButton>(10, "Pick");
  b->SetBounds(10, 10, 90, 30);
  b->SetSkinImagesMenu(images);
  b->SetUseImagesMenuImage(true);
  b->SetUseImagesMenuCaption(true);
  int hidden = 0;
  b->OnHideTrackMenu = [&](TObject*) { ++hidden; };
  Show();
  MoveTo(b, {20, 10});
  hb->MouseDown();
  hb->Run();
  ASSERT_TRUE(images->Visible());
  EXPECT_TRUE(b->MenuTracked());
  images->Choose(1);
  hb->Run();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(b->MenuTracked());
  EXPECT_FALSE(b->Down());
  hb->MouseUp();
  Shot("images-menu-choice");
  // The swatch lies somewhere in the client rectangle: count its pixels.
  auto swatchPixels = [&](TColor colour) {
    hb->Run();
    FlushWindows();
    const TBitmap shot = hb->SnapshotScreen();
    int n = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const TPoint s = b->ClientToScreen({x, y});
        n += PixelToColor(shot.Pixel(s.X, s.Y)) == colour;
      }
    return n;
  };
  const struct {
    bool useImage;
    int index, blue, red;
  } cases[] = {{true, 1, 256, 0}, {true, 0, 0, 256}, {false, 1, 0, 0}, {true, -1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index * 10 + c.useImage);
    b->SetUseImagesMenuImage(c.useImage);
    images->SetItemIndex(c.index);  // heard by the button: it repaints
    EXPECT_EQ(swatchPixels(kBlue), c.blue);
    EXPECT_EQ(swatchPixels(kRed), c.red);
  }
  // The menu going leaves the button with its own look.
  b->SetUseImagesMenuImage(true);
  images->SetItemIndex(1);
  delete images;
  EXPECT_EQ(b->SkinImagesMenu(), nullptr);
  EXPECT_EQ(swatchPixels(kBlue), 0);
}

// A button linked to an action takes the action's picture from its list's images, only when it
// has no glyph and the index names one of them.
TEST_F(SpeedButtonTest, AnActionsPictureComesFromItsListsImages) {
  TImageList* il = Swatches(form, {kRed, kBlue});
  auto* list = new TActionList(form);
  list->SetImages(il);
  TBitmap glyph(8, 8);
  const struct {
    const char* name;
    bool inList, withGlyph;
    int index;
    bool taken;
  } cases[] = {
      {"taken", true, false, 1, true},
      {"has a glyph", true, true, 1, false},
      {"index past the images", true, false, 2, false},
      {"no index", true, false, -1, false},
      {"no list", false, false, 1, false},
  };
  int x = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* a = new TAction(form);
    a->SetCaption("Act");
    a->SetImageIndex(c.index);
    if (c.inList) a->SetActionList(list);
    auto* b = NewButton(x, "");
    b->SetBounds(x, 10, 44, 24);
    x += 46;
    b->SetImageIndex(-1);
    if (c.withGlyph) b->SetGlyph(glyph);
    b->SetAction(a);
    EXPECT_EQ(b->Caption(), "Act");
    EXPECT_EQ(b->ImageList() == il, c.taken);
    EXPECT_EQ(b->ImageIndex(), c.taken ? c.index : -1);
  }
  // A later change of the action reaches the button; the picture shows.
  auto* a = new TAction(form);
  auto* b = NewButton(10, "");
  b->SetBounds(10, 44, 40, 30);
  b->SetImageIndex(-1);
  b->SetAction(a);
  EXPECT_EQ(b->ImageList(), nullptr);
  a->SetImageIndex(0);
  a->SetActionList(list);
  EXPECT_EQ(b->ImageList(), il);
  Show();
  EXPECT_EQ(ScreenPixel(b, {20, 15}), kRed);
  Shot("action-image");
}

// A running frame animation changes only the picture shown: while a menu button's backward
// animation runs, its track part stays where its record puts it (frames stacked under the
// picture once moved the part with them).
TEST_F(SpeedButtonTest, AFrameAnimationLeavesTheRecordsGeometryAlone) {
  sd->ChangeContent([](TspSkinContent& c) {
    for (auto& r : c.CtrlList) {
      auto* b = dynamic_cast<TspDataSkinButtonControl*>(r.get());
      if (!b || b->IDName != "toolmenubutton") continue;
      // The same button as a menu-button record (records are not copied: its geometry).
      auto m = std::make_unique<TspDataSkinMenuButtonControl>(b->IDName);
      m->PictureIndex = b->PictureIndex;
      m->SkinRect = b->SkinRect, m->ClRect = b->ClRect;
      m->LTPoint = b->LTPoint, m->RTPoint = b->RTPoint, m->LBPoint = b->LBPoint, m->RBPoint = b->RBPoint;
      m->ActiveSkinRect = b->ActiveSkinRect, m->DownSkinRect = b->DownSkinRect;
      const TRect sr = b->SkinRect;
      m->TrackButtonRect = {sr.Right - 15, sr.Top, sr.Right, sr.Bottom};
      m->AnimateSkinRect = {sr.Left, sr.Top, sr.Right, sr.Top + 3 * sr.Height()};
      m->FrameCount = 3;
      m->AnimateInterval = 40;
      r = std::move(m);
    }
  });
  auto* b = NewButton<TspSkinMenuSpeedButton>(10, "Menu");
  Show();
  ASSERT_TRUE(b->HasSkinRecord());
  const TRect track = b->TrackButtonRect();
  EXPECT_EQ(track, (TRect{b->Width() - 15, 0, b->Width(), b->Height()}));
  MoveTo(b, {10, 10});
  hb->Advance(200);  // the forward animation has run out
  MoveTo(form, {200, 70});
  for (int frame : {3, 2, 1}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(b->CurrentFrame(), frame);
    Shot("animation-back");  // paints the frame
    EXPECT_EQ(b->TrackButtonRect(), track);
    hb->Advance(40);
  }
}

}  // namespace
