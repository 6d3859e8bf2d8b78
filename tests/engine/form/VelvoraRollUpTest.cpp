// Roll-up of the skinned form on the headless core. Client mode: the face becomes the skin's
// roll-up strip (its size, shape and objects), the controls of the full face go and come
// back, a strip with fixed ends stretches its middle with the form, and a skin change keeps
// the form on the new strip or unrolls it when the new skin has none. Non-client mode: a
// rolled-up form follows the new frame's height after a skin change.

#include <gtest/gtest.h>

#include <string>

#include "engine/form/Velvora.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Skin(const char* path) { return (velvora::test::GeneratedSkinsDir() / path).string(); }

// A plain child control of the face.
class TPiece : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

class RollUpTest : public velvora::test::HeadlessWorld {
 protected:
  void MakePlayer() {
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 80, 50, 50);
    v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Skin("TinyDeck/skins/default/skin.ini"));
    piece = new TPiece(form);
    piece->SetParent(form);
    piece->SetBounds(20, 60, 80, 30);
    hidden = new TPiece(form);
    hidden->SetParent(form);
    hidden->SetBounds(120, 60, 80, 30);
    hidden->SetVisible(false);
    form->Show();
    hb->Run();
  }
  TRect RectOf(const std::string& name) const { return v->Object(v->GetIndex(name))->ObjectRect(); }
  TRect SkinRectOf(const std::string& name) const {
    return v->Object(v->GetIndex(name))->SkinRect();
  }

  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
  TPiece* piece = nullptr;
  TPiece* hidden = nullptr;
};

TEST_F(RollUpTest, ClientModeRollsUpToTheStripAndBack) {
  MakePlayer();
  const TBitmap& strip = sd->Content().RollUpPicture;
  const int fullW = form->ClientWidth(), fullH = form->ClientHeight();
  ASSERT_EQ(fullH, sd->Content().Picture.Height());
  int changes = 0;
  v->OnChangeRollUpState = [&](TObject*) { ++changes; };

  v->SetRollUpState(true);
  hb->Run();
  ASSERT_TRUE(v->RollUpState());
  EXPECT_EQ(form->ClientWidth(), strip.Width());
  EXPECT_EQ(form->ClientHeight(), strip.Height());
  EXPECT_FALSE(piece->Visible());
  EXPECT_FALSE(hidden->Visible());
  // The strip's shape, its objects at their places.
  ASSERT_NE(v->WindowRegion(), nullptr);
  EXPECT_FALSE(v->WindowRegion()->Contains(0, 0));
  EXPECT_TRUE(v->WindowRegion()->Contains(strip.Width() / 2, strip.Height() / 2));
  EXPECT_EQ(RectOf("ru_closebutton"), SkinRectOf("ru_closebutton"));
  EXPECT_EQ(changes, 1);

  v->SetRollUpState(false);
  hb->Run();
  EXPECT_FALSE(v->RollUpState());
  EXPECT_EQ(form->ClientWidth(), fullW);
  EXPECT_EQ(form->ClientHeight(), fullH);
  EXPECT_TRUE(piece->Visible());
  EXPECT_FALSE(hidden->Visible());  // was hidden before: stays hidden
  EXPECT_TRUE(v->WindowRegion()->Contains(fullW / 2, fullH - 20));
  EXPECT_EQ(changes, 2);
}

TEST_F(RollUpTest, ClientModeRollUpNeedsTheIconAStripAndANormalForm) {
  struct Case {
    const char* name;
    bool icon;
    bool dropStrip;
    bool minimized;
  } cases[] = {{"BorderIconRollUp off", false, false, false},
               {"skin without a roll-up picture", true, true, false},
               {"minimized", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install({});
    MakePlayer();
    v->SetBorderIconRollUp(c.icon);
    if (c.dropStrip) sd->ChangeContent([](TspSkinContent& s) { s.RollUpPicture = TBitmap(); });
    if (c.minimized) {
      Application().SetMainForm(form);  // a client-mode form goes down with the application
      v->SetWindowState(wsMinimized);
      hb->Run();
    }
    v->SetRollUpState(true);
    hb->Run();
    EXPECT_FALSE(v->RollUpState());
    EXPECT_TRUE(piece->Visible());
  }
}

// Fixed ends (RollUpLeftPoint.X < RollUpRightPoint.X): the strip keeps the form's width; the
// objects right of the right point move with the right edge, the others stay.
TEST_F(RollUpTest, StripWithFixedEndsStretchesWithTheForm) {
  MakePlayer();
  sd->ChangeContent([](TspSkinContent& s) {
    s.RollUpLeftPoint = {120, 0};
    s.RollUpRightPoint = {300, 0};
  });
  v->SetRollUpState(true);
  hb->Run();
  ASSERT_TRUE(v->RollUpState());
  EXPECT_EQ(form->ClientWidth(), sd->Content().RollUpPicture.Width());
  form->SetClientSize(sd->Content().RollUpPicture.Width() + 120, sd->Content().RollUpPicture.Height());
  hb->Run();
  const int dW = 120;
  EXPECT_EQ(RectOf("ru_closebutton").Left, SkinRectOf("ru_closebutton").Left + dW);
  EXPECT_EQ(RectOf("ru_PlayButton"), SkinRectOf("ru_PlayButton"));
  // The shape reaches the new right end, and the strip's picture is drawn there.
  const int w = form->ClientWidth(), h = form->ClientHeight();
  EXPECT_TRUE(v->WindowRegion()->Contains(w - 12, h / 2));
  EXPECT_FALSE(v->WindowRegion()->Contains(w - 1, 0));
  const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
  const TBitmap& strip = sd->Content().RollUpPicture;
  EXPECT_EQ(shot.Pixel(w - 40, 3) & 0xFFFFFFu, strip.Pixel(strip.Width() - 40, 3) & 0xFFFFFFu);
  SavePngToFile(shot, velvora::test::SnapshotPath("velvora-rollup-stretched.png"));
}

// A skin change while rolled up: a skin with a strip keeps the form rolled up on the new
// strip; one without unrolls it and gives the controls back.
TEST_F(RollUpTest, SkinChangeKeepsTheStripOrUnrolls) {
  MakePlayer();
  v->SetRollUpState(true);
  hb->Run();
  sd->LoadFromFile(Skin("TinyDeck/skins/tidepool/skin.ini"));
  hb->Run();
  ASSERT_TRUE(v->RollUpState());
  EXPECT_EQ(form->ClientWidth(), sd->Content().RollUpPicture.Width());
  EXPECT_EQ(form->ClientHeight(), sd->Content().RollUpPicture.Height());
  EXPECT_FALSE(piece->Visible());
  ASSERT_NE(v->WindowRegion(), nullptr);
  EXPECT_FALSE(v->WindowRegion()->Contains(1, 1));  // the tidepool strip's rounder corner
  EXPECT_EQ(RectOf("ru_closebutton"), SkinRectOf("ru_closebutton"));

  sd->ChangeContent([](TspSkinContent& s) { s.RollUpPicture = TBitmap(); });
  v->ChangeSkinData();
  hb->Run();
  EXPECT_FALSE(v->RollUpState());
  EXPECT_EQ(form->ClientHeight(), sd->Content().Picture.Height());
  EXPECT_TRUE(piece->Visible());
}

// Non-client mode: rolled up, a new skin's frame gives the new height.
TEST_F(RollUpTest, NonClientRolledUpFormTakesTheNewFramesHeight) {
  form = new TForm(&Application());
  form->SetBorderStyle(bsSizeable);
  form->SetBounds(100, 100, 360, 260);
  v = new TspVelvora(form);
  sd = new TspSkinData(form);
  sd->SetShowLayeredBorders(false);
  v->SetSkinData(sd);
  sd->LoadFromFile(Skin("linen/skin.ini"));
  form->Show();
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  v->SetRollUpState(true);
  hb->Run();
  ASSERT_TRUE(v->RollUpState());
  TRect r;
  GetWindowRect(form->WindowHandle(), r);
  const int linen = v->GetMinHeight();
  EXPECT_EQ(r.Height(), linen);

  sd->LoadFromFile(Skin("graphite/skin.ini"));
  hb->Run();
  ASSERT_TRUE(v->RollUpState());
  GetWindowRect(form->WindowHandle(), r);
  EXPECT_EQ(r.Height(), v->GetMinHeight());
  // Skins whose rolled-up height is larger, then smaller: the form follows both ways.
  for (const int minimum : {linen + 20, linen - 12}) {
    sd->ChangeContent([&](TspSkinContent& s) { s.FormMinHeight = minimum; });
    v->ChangeSkinData();
    hb->Run();
    ASSERT_TRUE(v->RollUpState());
    GetWindowRect(form->WindowHandle(), r);
    EXPECT_EQ(r.Height(), minimum);
  }
  // Unrolled, it is the height from before.
  v->SetRollUpState(false);
  hb->Run();
  GetWindowRect(form->WindowHandle(), r);
  EXPECT_EQ(r.Height(), 260);
}

}  // namespace
