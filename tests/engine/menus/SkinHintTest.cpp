// The skinned hint under the headless core and its virtual clock: delayed hints shown after the
// hint pause and hidden after the hide pause, replacing and cancelling, sizes from the text and
// the HINTWINDOW record, placement at the work area's edges, the fade-in, the plain look, the
// application's hints, and snapshots to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/menus/SkinHint.h"
#include "engine/skindata/SkinData.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "tests/support/HeadlessWorld.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/TestOutput.h"

namespace velvora::engine {
namespace {

using namespace platform;

// Drives a TspSkinHint that hangs on one borderless form in a headless world, whose clock the
// tests move with hb->Advance and hb->Run, so each timing check counts exact milliseconds against
// kPause and kHidePause. SetUp gives a single monitor whose work area is 40 pixels shorter than
// its bounds and makes the form the main form. Tests that need a skinned look call MakeSkin, which
// gives the hint a skin data object built from two pictures made in code. Sizes are checked
// against text measured in the same font by TextSize, and window pictures are taken with
// hb->SnapshotWindow and saved, enlarged, to be looked at.
constexpr int kPause = 500, kHidePause = 2500;

class SkinHintTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    // Work area 640 x 440: a hint near y 440 has to be moved above its point, which the corner
    // test relies on.
    hb->SetMonitors({{{0, 0, 640, 480}, {0, 0, 640, 440}, true}});
    Application().SetHintPause(kPause);
    Application().SetHintHidePause(kHidePause);
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 300, 200);
    Application().SetMainForm(form);
    // Created after the pauses are set and the main form is chosen; the form is the hint's owner.
    hint = new TspSkinHint(form);
  }
  void TearDown() override {
    HeadlessWorld::TearDown();
    skin.reset();
  }
  TspSkinHintWindow& W() { return *hint->HintWindow(); }
  TNativeId Native() { return GetNativeWindow(W().WindowHandle()); }
  TRect Bounds() {
    TRect r;
    GetWindowRect(W().WindowHandle(), r);
    return r;
  }
  // Starts from an empty rectangle so that DT_CALCRECT leaves the text's extent in it; DT_NOPREFIX
  // keeps '&' as a plain character, matching the case where the ampersand is kept.
  TSize TextSize(const TFont& font, const std::string& text) {
    TBitmap scratch(1, 1, TPixelFormat::pf32bit);
    TCanvas c(scratch);
    c.Font() = font;
    TRect r{0, 0, 0, 0};
    c.DrawText(text, r, DT_CALCRECT | DT_NOPREFIX);
    return {r.Width(), r.Height()};
  }
  // A 40 x 28 hint picture: grey frame, cream inside, corner points 8 in, client 6/4 in; the
  // mask leaves out each corner pixel.
  void MakeSkin() {
    skin = std::make_unique<TspSkinData>(nullptr);
    TBitmap pic(40, 28, TPixelFormat::pf24bit), mask(40, 28, TPixelFormat::pf24bit);
    // The frame is two pixels wide: the inner fill covers x 2..37 and y 2..25, which the snapshot
    // checks at (3, 3) and (1, mid-height) rely on.
    pic.Fill(0xFF907050u);
    for (int y = 2; y < 26; ++y)
      for (int x = 2; x < 38; ++x) pic.SetPixel(x, y, 0xFFFFF8E0u);
    mask.Fill(0xFF000000u);
    // White marks the pixels the mask leaves out and black the ones it keeps; the region checks
    // expect (0, 0) cut and (1, 0) kept.
    for (TPoint p : {TPoint{0, 0}, TPoint{39, 0}, TPoint{0, 27}, TPoint{39, 27}})
      mask.SetPixel(p.X, p.Y, 0xFFFFFFFFu);
    TspSkinContent content;
    // Their order gives the indices 0 and 1 that the record refers to.
    content.ActivePictures.push_back(std::make_unique<TBitmap>(pic));
    content.ActivePictures.push_back(std::make_unique<TBitmap>(mask));
    auto& h = content.HintWindow;
    h.WindowPictureIndex = 0;
    h.MaskPictureIndex = 1;
    // Corner points sit 8 in from each edge (40 - 8 = 32, 28 - 8 = 20), so the stretched middle of
    // the picture is 24 x 12.
    h.LTPoint = {8, 8};
    h.RTPoint = {32, 8};
    h.LBPoint = {8, 20};
    h.RBPoint = {32, 20};
    // Leaves 6 pixels beside the client area and 4 above and below it; the size checks write these
    // as 40 - 34 and 28 - 24.
    h.ClRect = {6, 4, 34, 24};
    h.FontName = "Tahoma";
    h.FontHeight = 14;
    h.FontColor = 0x00204080;  // 0x00BBGGRR
    h.LeftStretch = h.RightStretch = h.TopStretch = h.BottomStretch = true;
    // The content is complete before the hint is told about the skin data.
    skin->ReplaceContent(std::move(content));
    hint->SetSkinData(skin.get());
  }
  // Matches the record's FontName and FontHeight so that TextSize measures as the skinned hint
  // does.
  TFont SkinFont() const {
    TFont f;
    f.SetName("Tahoma");
    f.SetHeight(14);
    return f;
  }
  // Written four times enlarged over a blue desktop, to look at.
  static void Save(const TBitmap& b, const std::string& name) {
    constexpr int k = 4;
    TBitmap big(b.Width() * k, b.Height() * k, TPixelFormat::pf32bit);
    for (int y = 0; y < big.Height(); ++y)
      for (int x = 0; x < big.Width(); ++x) {
        // Each source pixel fills a 4 x 4 block (x / k) and is blended over the desktop colour by
        // its alpha, per channel (p * a + desk * (255 - a)) / 255; alpha 0 shows pure desktop, so
        // corners cut by the mask show blue.
        const uint32_t p = b.Pixel(x / k, y / k), a = p >> 24, desk = 0x3A6EA5u;
        uint32_t out = 0xFF000000u;
        for (int s : {0, 8, 16})
          out |= ((((p >> s) & 0xFF) * a + ((desk >> s) & 0xFF) * (255 - a)) / 255) << s;
        big.SetPixel(x, y, out);
      }
    const std::string file = (velvora::test::TestOutputDir() / name).string();
    SavePngToFile(big, file);
    std::printf("snapshot: %s\n", file.c_str());
  }

  TForm* form = nullptr;
  TspSkinHint* hint = nullptr;
  std::unique_ptr<TspSkinData> skin;
};

// The hint's left edge is at the pointer's x and its top is GetCursorHeightMargin below the
// pointer's y.
TEST_F(SkinHintTest, DelayedHintShowsAfterThePauseBelowThePointerAndHidesAfterTheHidePause) {
  hb->MouseMove(200, 150);
  hb->Run();
  hint->ActivateHint2("Volume");
  // One millisecond short of the pause: still hidden; the next millisecond shows it.
  hb->Advance(kPause - 1);
  EXPECT_FALSE(hint->IsVisible());
  hb->Advance(1);
  ASSERT_TRUE(hint->IsVisible());
  EXPECT_EQ(W().Text(), "Volume");
  EXPECT_EQ(Bounds().Left, 200);
  EXPECT_EQ(Bounds().Top, 150 + hint->GetCursorHeightMargin());
  EXPECT_TRUE(hb->IsVisible(Native()));
  // The hide pause is counted from the moment the hint appeared.
  hb->Advance(kHidePause - 1);
  EXPECT_TRUE(hint->IsVisible());
  hb->Advance(1);
  EXPECT_FALSE(hint->IsVisible());
  EXPECT_FALSE(hb->IsVisible(Native()));
  hb->Advance(10000);  // nothing comes back
  EXPECT_FALSE(hint->IsVisible());
}

// The second call at 250 ms starts the pause again: 260 ms after it the hint is still hidden, and
// 760 ms after it the second text shows.
TEST_F(SkinHintTest, NewDelayedHintReplacesThePendingOneAndHideHintCancels) {
  hint->ActivateHint2("first");
  hb->Advance(kPause / 2);
  hint->ActivateHint2("second");
  hb->Advance(kPause / 2 + 10);
  EXPECT_FALSE(hint->IsVisible());  // the pause started again
  hb->Advance(kPause);
  ASSERT_TRUE(hint->IsVisible());
  EXPECT_EQ(W().Text(), "second");

  hint->HideHint();
  EXPECT_FALSE(hint->IsVisible());
  // A pending delayed hint is cancelled by HideHint, so four pauses later nothing has appeared.
  hint->ActivateHint2("third");
  hint->HideHint();
  hb->Advance(kPause * 4);
  EXPECT_FALSE(hint->IsVisible());
}

// Left edges line up with the anchor; with top false the hint's top touches the anchor's bottom,
// with top true its bottom touches the anchor's top.
TEST_F(SkinHintTest, HintFromRectGoesBelowOrAboveItsAnchor) {
  const TRect anchor{100, 100, 180, 120};
  for (bool top : {false, true}) {
    SCOPED_TRACE(top);
    hint->ActivateHint3(anchor, "Track", top);
    hb->Advance(kPause);
    ASSERT_TRUE(hint->IsVisible());
    const TRect r = Bounds();
    EXPECT_EQ(r.Left, anchor.Left);
    if (top)
      EXPECT_EQ(r.Bottom, anchor.Top);
    else
      EXPECT_EQ(r.Top, anchor.Bottom);
    hint->HideHint();
  }
}

TEST_F(SkinHintTest, SizeComesFromTheTextAndTheRecord) {
  struct Case {
    const char* name;
    bool skinned;
    const char* text;
    const char* shown;
  };
  // '@' in the text becomes a line break in the shown text, and '&' is shown as it is.
  const Case cases[] = {
      {"plain", false, "Volume", "Volume"},
      {"plain, two lines", false, "Volume@drag it", "Volume\ndrag it"},
      {"plain, ampersand kept", false, "Save & quit", "Save & quit"},
      {"skinned", true, "Volume", "Volume"},
      {"skinned, two lines", true, "Volume@drag it", "Volume\ndrag it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Plain cases come first in the list because MakeSkin gives the hint a skin that the following
    // cases keep.
    if (c.skinned) MakeSkin();
    // ActivateHint shows at once, without the hint pause, so no clock advance is needed.
    hint->ActivateHint({100, 100}, c.text);
    ASSERT_TRUE(hint->IsVisible());
    EXPECT_EQ(W().Text(), c.shown);
    const TRect r = Bounds();
    if (!c.skinned) {
      const TSize t = TextSize(hint->DefaultFont(), c.shown);
      // Plain look: 2 pixels around the text on each side.
      EXPECT_EQ(r.Width(), t.cx + 4);
      EXPECT_EQ(r.Height(), t.cy + 4);
      EXPECT_EQ(W().SkinInUse(), nullptr);
    } else {
      const TSize t = TextSize(SkinFont(), c.shown);
      // Text width plus 6 left of the client area, 6 right of it and 5 more; a text 40 wide gives
      // 57. Height is the text plus 4 above and 4 below, but at least 28 - 12 = 16; a text 14 tall
      // gives max(22, 16) = 22.
      EXPECT_EQ(r.Width(), t.cx + 6 + (40 - 34) + 5);
      EXPECT_EQ(r.Height(), std::max(t.cy + 4 + (28 - 24), 28 - 12));
      // The client rectangle keeps the record's left and top (6, 4), is 5 wider than the text and
      // at least 12 tall.
      EXPECT_EQ(W().NewClRect(), (TRect{6, 4, 6 + t.cx + 5, 4 + std::max(t.cy, 12)}));
      EXPECT_EQ(W().SkinInUse(), skin.get());
    }
    hint->HideHint();
  }
}

TEST_F(SkinHintTest, SkinnedHintGrowsSoItsCornerPointsDoNotCross) {
  MakeSkin();
  // Corners that only leave room for an edge of 30 x 20 pixels at the picture's own size.
  skin->ChangeContent([](TspSkinContent& c) {
    auto& h = c.HintWindow;
    h.LTPoint = {20, 15};
    h.RTPoint = {10, 15};  // 10 left of LTPoint: the hint must be 10 wider than the picture
    h.LBPoint = {20, 10};  // 5 above LTPoint: 5 taller
    h.RBPoint = {10, 10};
  });
  hint->ActivateHint({100, 100}, "x");
  const TRect r = Bounds();
  // Only a lower bound: the hint grows past the picture's size by at least as much as the corner
  // points cross.
  EXPECT_GE(r.Width(), 40 + 10);
  EXPECT_GE(r.Height(), 28 + 5);
}

TEST_F(SkinHintTest, HintNearTheBottomRightCornerMovesAboveAndLeft) {
  form->Show();  // the active form's monitor gives the work area
  hb->Run();
  // Shown once at a point far from the edges only to learn the hint's size for this text.
  hint->ActivateHint({100, 100}, "Corner");
  const TRect size = Bounds();
  hint->HideHint();
  const TPoint p{635, 435};  // work area 640 x 440
  hint->ActivateHint(p, "Corner");
  const TRect r = Bounds();
  // Both sides would pass the work area (635 + width > 640, 435 + height > 440), so the hint goes
  // left of and above the point, 2 pixels from it.
  EXPECT_EQ(r.Left, p.X - size.Width() - 2);
  EXPECT_EQ(r.Top, p.Y - size.Height() - 2);
}

TEST_F(SkinHintTest, TranslucentHintFadesInTenSteps) {
  hint->SetAlphaBlend(true);
  hint->SetAlphaBlendValue(200);
  hint->SetAlphaBlendAnimation(true);
  hint->ActivateHint({100, 100}, "Fading");
  ASSERT_TRUE(hint->IsVisible());
  // Fading starts from fully transparent.
  EXPECT_EQ(hb->Opacity(Native()), 0);
  std::vector<int> seen;
  // Capped at 20 steps so that a fade that never ends fails the comparison instead of looping for
  // ever.
  while (W().Fading() && seen.size() < 20) {
    hb->Advance(TspSkinHintWindow::kFadeInterval);
    seen.push_back(hb->Opacity(Native()));
  }
  // Ten steps of 200 / 10 = 20, one per kFadeInterval, ending at the blend value.
  EXPECT_EQ(seen, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
  hint->HideHint();
  // Without animation: at its value at once; without translucency: opaque again.
  hint->SetAlphaBlendAnimation(false);
  hint->ActivateHint({100, 100}, "Steady");
  EXPECT_EQ(hb->Opacity(Native()), 200);
  hint->HideHint();
  hint->SetAlphaBlend(false);
  hint->ActivateHint({100, 100}, "Opaque");
  EXPECT_EQ(hb->Opacity(Native()), 255);
}

// Hiding three steps into the fade ends the fading, and later clock time brings nothing back.
TEST_F(SkinHintTest, HidingDuringTheFadeStopsIt) {
  hint->SetAlphaBlend(true);
  hint->SetAlphaBlendAnimation(true);
  hint->ActivateHint({100, 100}, "Fading");
  hb->Advance(3 * TspSkinHintWindow::kFadeInterval);
  hint->HideHint();
  EXPECT_FALSE(W().Fading());
  hb->Advance(100);
  EXPECT_FALSE(hint->IsVisible());
}

TEST_F(SkinHintTest, PlainLookAndSkinnedLookAndRegion) {
  hint->ActivateHint({20, 20}, "Plain hint");
  hb->Run();
  TBitmap plain = hb->SnapshotWindow(Native());
  Save(plain, "velvora-hint-plain.png");
  // The plain look has a one-pixel clBtnShadow border around a clInfoBk inside; only RGB is
  // compared.
  EXPECT_EQ(plain.Pixel(0, 0) & 0xFFFFFFu, ColorToPixel(ColorToRGB(clBtnShadow)) & 0xFFFFFFu);
  EXPECT_EQ(plain.Pixel(1, 1) & 0xFFFFFFu, ColorToPixel(ColorToRGB(clInfoBk)) & 0xFFFFFFu);
  TRegion none;
  // The plain hint has no window region at all.
  EXPECT_EQ(GetWindowRgn(W().WindowHandle(), none), RGN_ERROR);
  hint->HideHint();

  MakeSkin();
  hint->ActivateHint({20, 20}, "Skinned hint@second line");
  hb->Run();
  const TRect r = Bounds();
  TBitmap shot = hb->SnapshotWindow(Native());
  Save(shot, "velvora-hint-skinned.png");
  // (3, 3) is inside the two-pixel frame, so it shows the inner fill.
  EXPECT_EQ(shot.Pixel(3, 3) & 0xFFFFFFu, 0xFFF8E0u);                  // inside
  // x = 1 at mid-height lies in the left frame, which is stretched down the taller hint.
  EXPECT_EQ(shot.Pixel(1, r.Height() / 2) & 0xFFFFFFu, 0x907050u);     // the frame, stretched
  // Corner pixels removed by the mask come out fully transparent in the snapshot.
  EXPECT_EQ(shot.Pixel(0, 0) >> 24, 0u);                               // cut by the mask
  EXPECT_EQ(shot.Pixel(r.Width() - 1, r.Height() - 1) >> 24, 0u);
  TRegion rgn;
  ASSERT_NE(GetWindowRgn(W().WindowHandle(), rgn), RGN_ERROR);
  // Exactly the corner pixel is left out of the region; its neighbour stays in.
  EXPECT_FALSE(rgn.Contains({0, 0}));
  EXPECT_TRUE(rgn.Contains({1, 0}));
  // Text in the record's colour somewhere in the client rectangle.
  bool text = false;
  const TRect cl = W().NewClRect();
  for (int y = cl.Top; y < cl.Bottom && !text; ++y)
    for (int x = cl.Left; x < cl.Right && !text; ++x) {
      const uint32_t p = shot.Pixel(x, y) & 0xFFFFFFu;
      // The cream fill fails the first test because its red is not below 0xE0; a text pixel in the
      // record's colour passes both.
      text = ((p >> 16) & 0xFF) < 0xE0 && (p & 0xFF) < ((p >> 16) & 0xFF);  // brown 0x804020
    }
  EXPECT_TRUE(text);
}

// Loads a skin generated on disk and shows an extended hint from it; only that the skin is in use
// and the picture is wider than 100 pixels are asserted, and the folder is removed afterwards.
TEST_F(SkinHintTest, OurWindowSkinDrawsTheHint) {
  const auto dir = velvora::test::TestOutputDir() / "velvora-hint-skin";
  std::filesystem::create_directories(dir);
  const auto generated = skins::GenerateWindowSkin(dir.string(), 0);
  skin = std::make_unique<TspSkinData>(nullptr);
  skin->LoadFromFile(generated.Definition);
  ASSERT_FALSE(skin->Empty());
  hint->SetSkinData(skin.get());
  hint->ActivateHintEx({40, 40}, "Extended", nullptr, -1, "A hint from the Linen skin@with two lines");
  hb->Run();
  EXPECT_EQ(W().SkinInUse(), skin.get());
  TBitmap shot = hb->SnapshotWindow(Native());
  Save(shot, "velvora-hint-linen.png");
  EXPECT_GT(shot.Width(), 100);
  std::filesystem::remove_all(dir);
}

TEST_F(SkinHintTest, ApplicationHintsUseTheSkinnedWindow) {
  form->Show();
  auto* box = new TCustomControl(form);
  box->SetBounds(10, 10, 80, 40);
  box->SetParent(form);
  box->SetHint("Box hint");
  box->SetShowHint(true);
  hb->Run();
  // The form is borderless at (50, 50) and the control covers 10..90 x 10..50 inside it, so (70,
  // 70) on screen lies over the control.
  hb->MouseMove(50 + 20, 50 + 20);
  hb->Advance(kPause + 10);
  ASSERT_NE(Application().HintWindow(), nullptr);
  // The application's hint window must be a skinned hint window that names this hint as the one it
  // serves.
  auto* w = dynamic_cast<TspSkinHintWindow*>(Application().HintWindow());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Serving(), hint);
  EXPECT_EQ(w->Text(), "Box hint");
  EXPECT_TRUE(IsWindowVisible(w->WindowHandle()));
}

// A hint shown while its skin changes stays where it is and takes the new look: the size and
// the picture of the same hint shown afresh, whether a skin was loaded, the record edited, its
// picture taken away (the plain look) or given to a hint shown plain, or the skin data freed.
TEST_F(SkinHintTest, ShownHintTakesTheNewLookOfItsSkin) {
  const std::string linen = (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string();
  const struct {
    const char* name;
    std::function<void()> change;
    bool skinned;  // afterwards
    bool plainFirst = false;
  } cases[] = {
      {"a skin loaded", [&] { skin->LoadFromFile(linen); }, true},
      {"the record edited",
       [&] { skin->ChangeContent([](TspSkinContent& c) { c.HintWindow.ClRect = {10, 8, 30, 20}; }); },
       true},
      {"its picture taken away",
       [&] { skin->ChangeContent([](TspSkinContent& c) { c.HintWindow.WindowPictureIndex = -1; }); },
       false},
      {"a picture for a hint shown plain",
       [&] { skin->ChangeContent([](TspSkinContent& c) { c.HintWindow.WindowPictureIndex = 0; }); },
       true, true},
      {"the skin data freed", [&] { skin.reset(); }, false},
  };
  // Run first so that any paint still pending is drawn before the window is photographed.
  auto pixels = [&] {
    hb->Run();
    return hb->SnapshotWindow(Native());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh skin each time, which also gives the last case, which frees the skin, its own to
    // free.
    MakeSkin();
    if (c.plainFirst)
      skin->ChangeContent([](TspSkinContent& content) { content.HintWindow.WindowPictureIndex = -1; });
    hint->ActivateHint({100, 100}, "Volume@drag it");
    // With plainFirst the hint starts plain because its record has no picture.
    ASSERT_EQ(W().SkinInUse(), c.plainFirst ? nullptr : skin.get());
    const TRect before = Bounds();
    c.change();
    ASSERT_TRUE(hint->IsVisible());
    EXPECT_EQ(W().SkinInUse(), c.skinned ? skin.get() : nullptr);
    const TRect changed = Bounds();
    // The new look must change the size while the top-left corner stays at the point it was shown
    // at.
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed.Left, 100);
    EXPECT_EQ(changed.Top, 100);
    const TBitmap shown = pixels();

    // Shown again from scratch, the same hint must have the same bounds and every pixel equal to
    // the one changed in place.
    hint->HideHint();
    hint->ActivateHint({100, 100}, "Volume@drag it");
    EXPECT_EQ(Bounds(), changed);
    const TBitmap fresh = pixels();
    ASSERT_EQ(shown.Width(), fresh.Width());
    ASSERT_EQ(shown.Height(), fresh.Height());
    int differ = 0;
    for (int y = 0; y < fresh.Height(); ++y)
      for (int x = 0; x < fresh.Width(); ++x) differ += shown.Pixel(x, y) != fresh.Pixel(x, y);
    EXPECT_EQ(differ, 0);
    if (std::string(c.name) == "a skin loaded") Save(shown, "velvora-hint-reskinned.png");
    hint->HideHint();
  }
}

TEST_F(SkinHintTest, DestroyedSkinIsDroppedNotDrawn) {
  MakeSkin();
  hint->ActivateHint({20, 20}, "Skinned");
  // Freeing the skin data while the hint shows must clear both the hint's skin data and the skin
  // in use.
  skin.reset();  // freed while the hint shows
  EXPECT_EQ(hint->SkinData(), nullptr);
  EXPECT_EQ(W().SkinInUse(), nullptr);
  InvalidateRect(W().WindowHandle(), nullptr, true);
  // A repaint after the skin is gone must draw the plain look, and a new activation stays plain.
  hb->Run();  // paints in the plain look
  hint->ActivateHint({20, 20}, "Plain again");
  EXPECT_EQ(W().SkinInUse(), nullptr);
}

}  // namespace
}  // namespace velvora::engine
