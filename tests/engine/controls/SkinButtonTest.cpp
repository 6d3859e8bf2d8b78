// Skinned push buttons on the headless core with the Linen skin: the states the pointer, the
// keyboard and the clock drive, the pictures chosen for them, and a skin change under a hot
// button.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/controls/SkinButton.h"
#include "engine/form/Velvora.h"
#include "platform/backends/KeyCodes.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

// Each test gets a 300×120 form and the Linen skin data that every button shares; clicks counts
// OnClick calls per button.
class SkinButtonTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(300, 120, "skin-button");
    sd = LoadSkin("linen");
  }
  // Every button is 90×24, skinned with the fixture's skin data, and adds to its own entry in
  // clicks.
  TspSkinButton* NewButton(int x, int y, const std::string& caption = "OK") {
    auto* b = new TspSkinButton(form);
    b->SetParent(form);
    b->SetBounds(x, y, 90, 24);
    b->SetCaption(caption);
    b->SetSkinData(sd);
    b->OnClick = [this, b](TObject*) { ++clicks[b]; };
    return b;
  }
  // (295, 115) is near the form's bottom-right corner, outside every button these tests place.
  void Away() { MoveTo(form, {295, 115}); }
  // The record is dereferenced unchecked, so the loaded skin must have a "button" control.
  const TspDataSkinButtonControl& Record() const {
    return *sd->FindControl<TspDataSkinButtonControl>("button");
  }
  // The colour of the record's picture two rows into piece r, across its middle.
  TColor SkinPixel(const TRect& r) const {
    // Sampling the middle column two rows down keeps clear of the corner pieces: a piece {0, 0,
    // 60, 24} is read at (30, 2).
    return PixelToColor(sd->ActivePicture(Record().PictureIndex)->Pixel(r.Left + r.Width() / 2, r.Top + 2));
  }
  TspSkinData* sd = nullptr;
  std::map<TspSkinButton*, int> clicks;
};

TEST_F(SkinButtonTest, TakesTheSkinsHeightAndItsPictureForEachState) {
  TspSkinButton* b = NewButton(10, 10);
  // The button is resized to 120×40 after creation; the skin must keep that size, not impose its
  // own.
  b->SetBounds(10, 10, 120, 40);
  Show();
  ASSERT_TRUE(b->HasSkinRecord());
  EXPECT_EQ(b->Width(), 120);   // nine parts: the size asked for
  EXPECT_EQ(b->Height(), 40);
  // (60, 2) is the middle column, two rows down, of the 120-wide button, matching where SkinPixel
  // reads the skin.
  const TPoint top{60, 2};
  EXPECT_EQ(ScreenPixel(b, top), SkinPixel(Record().SkinRect));
  MoveTo(b, {20, 20});
  // 200 ms is well past the five 20 ms ticks of the fade.
  hb->Advance(200);  // the fade is over
  EXPECT_EQ(b->MorphKf(), 1.0);
  EXPECT_EQ(ScreenPixel(b, top), SkinPixel(Record().ActiveSkinRect));
  Shot("hot");
  // The pressed picture shows after one Run, without any time passing.
  hb->MouseDown();
  hb->Run();
  EXPECT_EQ(ScreenPixel(b, top), SkinPixel(Record().DownSkinRect));
  Shot("pressed");
  hb->MouseUp();
  // The button is disabled before the pointer leaves, so the last picture is the disabled one, not
  // the normal one.
  b->SetEnabled(false);
  Away();
  hb->Advance(200);
  EXPECT_EQ(ScreenPixel(b, top), SkinPixel(Record().DisabledSkinRect));
  Shot("disabled");
}

TEST_F(SkinButtonTest, HoveringOneButtonRedrawsAndPresentsNothingOutsideIt) {
  TspSkinButton* a = NewButton(10, 10, "One");
  NewButton(110, 10, "Two");
  Show();
  Away();
  FlushWindows();
  const TNativeId window = GetNativeWindow(form->WindowHandle());
  // Taking the presented region here empties it, so only what the hover presents is counted below.
  hb->TakePresented(window);
  const TBitmap before = hb->SnapshotScreen();
  MoveTo(a, {20, 10});
  hb->Advance(200);
  FlushWindows();
  const TBitmap after = hb->SnapshotScreen();
  // What reached the screen is the button's area, not the form around it.
  const TRegion presented = hb->TakePresented(window);
  EXPECT_FALSE(presented.IsEmpty());
  // Everything presented must lie within the button's bounds.
  EXPECT_TRUE(presented.Subtract(TRegion(a->BoundsRect())).IsEmpty());
  // The button's rectangle in screen coordinates, to compare against the screen snapshots.
  const TRect inside{a->ClientToScreen({0, 0}).X, a->ClientToScreen({0, 0}).Y,
                     a->ClientToScreen({a->Width(), a->Height()}).X,
                     a->ClientToScreen({a->Width(), a->Height()}).Y};
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) (inside.Contains({x, y}) ? changedInside : changedOutside)++;
  EXPECT_GT(changedInside, 0);
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(SkinButtonTest, CrossFadesInFiveTicksEachWay) {
  TspSkinButton* b = NewButton(10, 10);
  Show();
  MoveTo(b, {20, 10});
  // Each 20 ms tick moves MorphKf by 0.2: hot in 100 ms, and back to 0 in another 100 ms after
  // leaving.
  for (double want : {0.2, 0.4, 0.6, 0.8, 1.0}) {
    hb->Advance(20);
    EXPECT_NEAR(b->MorphKf(), want, 1e-9);
  }
  Away();
  for (double want : {0.8, 0.6, 0.4, 0.2, 0.0}) {
    hb->Advance(20);
    EXPECT_NEAR(b->MorphKf(), want, 1e-9);
  }
}

// Every case makes its own button and deletes it; the third case returns to (30, 12), still inside
// the 90×24 button.
TEST_F(SkinButtonTest, ClicksOnReleaseOverItself) {
  const struct {
    const char* name;
    std::vector<TPoint> path;  // moves while held, after a press at (20, 10)
    int clicks;
  } cases[] = {
      {"released over it", {}, 1},
      {"released outside", {{200, 10}}, 0},
      {"out and back in", {{200, 10}, {30, 12}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TspSkinButton* b = NewButton(10, 10);
    Show();
    MoveTo(b, {20, 10});
    hb->MouseDown();
    hb->Run();
    EXPECT_TRUE(b->Down());
    for (TPoint p : c.path) MoveTo(b, p);
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(clicks[b], c.clicks);
    EXPECT_FALSE(b->Down());
    delete b;
    clicks.clear();
    Away();
  }
}

TEST_F(SkinButtonTest, RepeatsAfterHalfASecondThenEveryInterval) {
  TspSkinButton* b = NewButton(10, 10);
  b->SetRepeatMode(true);
  b->SetRepeatInterval(100);
  Show();
  MoveTo(b, {20, 10});
  hb->MouseDown();
  hb->Run();
  const struct {
    int advance, clicks;
  } steps[] = {{499, 0}, {1, 0}, {99, 0}, {1, 1}, {100, 2}, {100, 3}};
  for (const auto& s : steps) {
    hb->Advance(s.advance);
    EXPECT_EQ(clicks[b], s.clicks);
  }
  // Leaving stops the repeat, coming back resumes it from the start.
  MoveTo(b, {200, 10});
  hb->Advance(1000);
  EXPECT_EQ(clicks[b], 3);
  MoveTo(b, {20, 10});
  // Back over it, the count restarts: 600 ms again gives exactly one repeat.
  hb->Advance(600);
  EXPECT_EQ(clicks[b], 4);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(clicks[b], 5);  // one more on the release over it
  hb->Advance(1000);
  EXPECT_EQ(clicks[b], 5);
}

// The group cases share group index 1; checked mode sets no group. In "all up: a second press sets
// it up", button 0 goes down and clicks, then up and clicks again, hence 2 clicks.
TEST_F(SkinButtonTest, GroupsAllowAllUpAndCheckedMode) {
  const struct {
    const char* name;
    bool allowAllUp, checked;
    std::vector<int> presses;  // 0: first button, 1: second
    bool down0, down1;
    int clicks0, clicks1;
  } cases[] = {
      {"one down at a time", false, false, {0, 1}, false, true, 1, 1},
      {"pressing a down one keeps it down", false, false, {0, 0}, true, false, 1, 0},
      {"all up allowed", true, false, {0, 1}, true, true, 1, 1},
      {"all up: a second press sets it up", true, false, {0, 0}, false, false, 2, 0},
      {"checked mode toggles and clicks each time", false, true, {0, 0, 0}, true, false, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TspSkinButton* b[2] = {NewButton(10, 10, "A"), NewButton(110, 10, "B")};
    for (TspSkinButton* x : b) {
      if (c.checked) {
        x->SetCheckedMode(true);
      } else {
        x->SetGroupIndex(1);
        x->SetAllowAllUp(c.allowAllUp);
      }
      // Neither grouped nor checked buttons take the focus.
      EXPECT_FALSE(x->CanFocused());
    }
    Show();
    for (int i : c.presses) {
      // Press and release are queued together and handled by one Run.
      MoveTo(b[i], {20, 10});
      hb->MouseDown();
      hb->MouseUp();
      hb->Run();
    }
    EXPECT_EQ(b[0]->Down(), c.down0);
    EXPECT_EQ(b[1]->Down(), c.down1);
    EXPECT_EQ(clicks[b[0]], c.clicks0);
    EXPECT_EQ(clicks[b[1]], c.clicks1);
    delete b[0];
    delete b[1];
    clicks.clear();
  }
}

// Another focused control holds the keyboard, so the keys reach the button only as a dialog key or
// an accelerator; "O&K" makes 'k' its accelerator.
TEST_F(SkinButtonTest, DialogKeysAndAccelerators) {
  const struct {
    const char* name;
    bool cancel, isDefault, canFocused;
    unsigned key;
    uint32_t ch;
    int clicks;
  } cases[] = {
      {"Escape clicks the cancel button", true, false, true, VK_ESCAPE, 0, 1},
      {"not when it cannot take the focus", true, false, false, VK_ESCAPE, 0, 0},
      {"Enter clicks the default button", false, true, true, VK_RETURN, '\r', 1},
      {"Enter leaves a plain button alone", false, false, true, VK_RETURN, '\r', 0},
      {"its accelerator clicks it", false, false, true, 'K', 'k', 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* other = new TCustomControl(form);
    other->SetParent(form);
    other->SetBounds(10, 60, 50, 20);
    other->SetTabStop(true);
    TspSkinButton* b = NewButton(100, 10, "O&K");
    b->SetCancel(c.cancel);
    b->SetCanFocused(c.canFocused);
    Show();
    // Default is set after Show.
    b->SetDefault(c.isDefault);
    other->SetFocus();
    hb->Run();
    ASSERT_TRUE(other->Focused());
    hb->KeyDown(c.key, c.ch);
    hb->KeyUp(c.key);
    hb->Run();
    EXPECT_EQ(clicks[b], c.clicks);
    delete b;
    delete other;
    clicks.clear();
  }
}

TEST_F(SkinButtonTest, DefaultLookWithoutASkin) {
  TspSkinButton* b = NewButton(10, 10);
  b->SetSkinData(nullptr);
  Show();
  EXPECT_FALSE(b->HasSkinRecord());
  // Without a skin the normal look uses the system shadow and face colours; hot and pressed use
  // the fixed colours in the table.
  const TColor faceFrame = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
  const struct {
    const char* name;
    bool hot, pressed;
    TColor frame, fill;
  } cases[] = {
      {"normal", false, false, faceFrame, face},
      {"hot", true, false, 0xB76B3B, 0xF3D4C1},
      {"pressed", true, true, 0xB76B3B, 0xE4BCA2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hot) MoveTo(b, {80, 20}); else Away();
    if (c.pressed) hb->MouseDown();
    // (0, 0) reads the frame and (2, 20) the fill.
    EXPECT_EQ(ScreenPixel(b, {0, 0}), c.frame);
    EXPECT_EQ(ScreenPixel(b, {2, 20}), c.fill);
    if (c.pressed) hb->MouseUp();
    Shot(std::string("default-") + c.name);
  }
}

TEST_F(SkinButtonTest, ARecordWhosePictureRectangleIsNotInItsPictureDrawsTheDefaultLook) {
  TspSkinButton* b = NewButton(10, 10);
  const struct {
    const char* name;
    TRect skinRect;
    int pictureIndex;
  } cases[] = {
      {"past the picture", {0, 0, 1 << 20, 24}, -2},
      {"negative", {-40, -40, 20, 10}, -2},
      {"no picture", {0, 0, 60, 24}, 99},
  };
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the "button" record in place; -2 leaves PictureIndex as it is, and 99
    // names a picture the skin does not have.
    sd->ChangeContent([&](TspSkinContent& content) {
      for (auto& r : content.CtrlList)
        if (r->IDName == "button") {
          r->SkinRect = c.skinRect;
          if (c.pictureIndex != -2) r->PictureIndex = c.pictureIndex;
        }
    });
    // The button keeps its record but draws the default look at its asked width.
    EXPECT_TRUE(b->HasSkinRecord());
    EXPECT_EQ(b->Width(), 90);  // the size stays as asked
    EXPECT_EQ(ScreenPixel(b, {0, 0}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ScreenPixel(b, {2, 20}), ColorToRGB(clBtnFace));
  }
}

TEST_F(SkinButtonTest, PrintWindowDrawsWhatTheScreenShows) {
  TspSkinButton* b = NewButton(10, 10, "Print me");
  Show();
  MoveTo(b, {20, 10});
  // 60 ms is three ticks, MorphKf 0.6, so the printed picture must reproduce a blended frame.
  hb->Advance(60);  // half-way through the fade
  FlushWindows();
  TBitmap printed(b->Width(), b->Height());
  {
    TCanvas c(printed);
    // The print goes into an off-screen bitmap and is compared pixel by pixel with the screen at
    // the button's origin.
    PrintWindow(b->Handle(), &c, PRF_CLIENT | PRF_ERASEBKGND);
  }
  const TBitmap shot = hb->SnapshotScreen();
  const TPoint o = b->ClientToScreen({0, 0});
  int differ = 0;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x)
      differ += PixelToColor(printed.Pixel(x, y)) != PixelToColor(shot.Pixel(o.X + x, o.Y + y));
  EXPECT_EQ(differ, 0);
}

TEST_F(SkinButtonTest, ASecondSkinDataChangesUnderAHotButtonWithoutReadingTheOldRecord) {
  // A second skin data, separate from the fixture's, is loaded from the same Linen file.
  auto* csd = new TspSkinData(form);
  csd->LoadFromFile(SkinFile("linen"));
  TspSkinButton* b = NewButton(10, 10);
  b->SetSkinData(csd);
  Show();
  MoveTo(b, {20, 10});
  hb->Advance(200);
  ASSERT_TRUE(b->HasSkinRecord());
  bool before = true;
  TBitmap between(b->Width(), b->Height());
  // At scBefore the old record must already be gone; a paint at that moment must give the plain
  // hot fill, the same colour as in DefaultLookWithoutASkin.
  auto listening = csd->Listen([&](TspSkinChange change) {
    if (change != TspSkinChange::scBefore) return;
    before = b->HasSkinRecord();
    TCanvas c(between);
    PrintWindow(b->Handle(), &c, PRF_CLIENT | PRF_ERASEBKGND);  // a paint in between draws the plain look
  });
  csd->LoadFromFile(SkinFile("graphite"));
  EXPECT_FALSE(before);
  EXPECT_EQ(PixelToColor(between.Pixel(2, 20)), 0xF3D4C1u);  // hot, plain
  ASSERT_TRUE(b->HasSkinRecord());
  const auto* r = csd->FindControl<TspDataSkinButtonControl>("button");
  // The pointer is still over the button, so the screen must show Graphite's hot picture.
  EXPECT_EQ(ScreenPixel(b, {45, 2}),
            PixelToColor(csd->ActivePicture(r->PictureIndex)->Pixel(r->ActiveSkinRect.Left + 30,
                                                                    r->ActiveSkinRect.Top + 2)));
  Shot("graphite-hot");
}

TEST_F(SkinButtonTest, TheFormsOnChangeSkinDataFindsItsControlsReskinned) {
  // TspVelvora follows the same skin data with non-client area support off.
  auto* v = new TspVelvora(form);
  v->SetSupportNCArea(false);
  v->SetSkinData(sd);
  TspSkinButton* b = NewButton(10, 10);
  Show();
  std::vector<bool> seen;
  TRect seenRect;
  // The handler must run once per load and find the button already on the new record.
  v->OnChangeSkinData = [&](TObject*) {
    seen.push_back(b->HasSkinRecord());
    seenRect = b->Geometry().SkinRect();
  };
  sd->LoadFromFile(SkinFile("graphite"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0]);
  EXPECT_EQ(seenRect, sd->FindControl<TspDataSkinButtonControl>("button")->SkinRect);
  // A cleared skin leaves the plain look.
  sd->ClearSkin();
  EXPECT_FALSE(b->HasSkinRecord());
}

}  // namespace
