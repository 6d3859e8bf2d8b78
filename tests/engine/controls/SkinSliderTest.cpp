// The slider on the headless core: its value mapping and the guards on it, jumps from the
// keyboard and from presses on the ruler, dragging with and without snapping, the Linen look
// and the program's own pictures.

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/SkinSlider.h"
#include "platform/backends/KeyCodes.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

class SliderTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(260, 120, "slider");
    s = new TspSkinSlider(form);
    s->SetParent(form);
    s->SetBounds(10, 10, 223, 40);  // a plain 11-pixel thumb: a ruler length of 200
    s->OnChange = [this](TObject*) { ++changes; };
    s->OnChanged = [this](TObject*) { ++changed; };
  }
  void MoveTo(TPoint p) { ControlsWorld::MoveTo(s, p); }

  TspSkinSlider* s = nullptr;
  int changes = 0, changed = 0;
};

TEST_F(SliderTest, ValuesAndOffsets) {
  ASSERT_EQ(s->RulerLength(), 200);
  const struct {
    int value, offset;
  } cases[] = {{0, 6}, {50, 106}, {100, 206}, {33, 72}};
  for (const auto& c : cases) EXPECT_EQ(s->OffsetOfValue(c.value), c.offset) << c.value;
  // Back from offsets: smooth, then snapped to the increment.
  EXPECT_EQ(s->ValueOfOffset(72), 33);
  EXPECT_EQ(s->ValueOfOffset(0), 0);      // never below the minimum
  EXPECT_EQ(s->ValueOfOffset(1000), 100); // nor above the maximum
  s->SetOptions(soShowPoints);
  EXPECT_EQ(s->ValueOfOffset(72), 30);
  EXPECT_EQ(s->ValueOfOffset(81), 40);
  // Vertical sliders count from the bottom.
  s->SetOrientation(TspSliderOrientation::soVertical);
  s->SetBounds(10, 10, 40, 223);
  EXPECT_EQ(s->OffsetOfValue(0), 223 - 6 - 11);
  EXPECT_EQ(s->OffsetOfValue(100), 6);
}

TEST_F(SliderTest, GuardsOnTheRangeAndTheRuler) {
  // A range that would be empty or upside down is refused.
  s->SetMinValue(100);
  EXPECT_EQ(s->MinValue(), 0);
  s->SetMaxValue(-1);
  EXPECT_EQ(s->MaxValue(), 100);
  s->SetIncrement(0);
  EXPECT_EQ(s->Increment(), 10);
  // A range smaller than the increment shrinks it.
  s->SetMaxValue(4);
  EXPECT_EQ(s->Increment(), 4);
  // A slider too small for its thumb: the thumb stays at its start, nothing divides by 0.
  s->SetBounds(10, 10, 15, 40);
  EXPECT_LE(s->RulerLength(), 0);
  EXPECT_EQ(s->OffsetOfValue(3), 6);
  EXPECT_EQ(s->ValueOfOffset(50), 0);
  Show();  // paints with its points, no division by zero
  s->SetMaxValue(2000000000);
  s->SetMinValue(-2000000000);
  s->SetBounds(10, 10, 223, 40);
  s->Invalidate();
  hb->Run();
  EXPECT_EQ(s->ValueOfOffset(206), 2000000000);
}

TEST_F(SliderTest, JumpsFromTheKeyboard) {
  s->SetValue(42);
  const struct {
    unsigned key;
    int want;
  } steps[] = {{VK_RIGHT, 50}, {VK_RIGHT, 60}, {VK_LEFT, 50}, {VK_END, 100}, {VK_RIGHT, 100},
               {VK_HOME, 0},   {VK_LEFT, 0},   {VK_UP, 0}};
  Show();
  s->SetFocus();
  hb->Run();
  int expectChanged = 0;
  for (const auto& st : steps) {
    hb->KeyDown(st.key);
    hb->KeyUp(st.key);
    hb->Run();
    EXPECT_EQ(s->Value(), st.want) << st.key;
    if (st.key != VK_UP) ++expectChanged;  // up means nothing on a horizontal slider
    EXPECT_EQ(changed, expectChanged);
  }
}

TEST_F(SliderTest, ARulerPressJumpsEvery400msWhileThePointerStaysOnItsSide) {
  s->SetOptions(soShowPoints);  // snapping
  Show();
  const TRect ruler = s->RulerRect();
  MoveTo({200, (ruler.Top + ruler.Bottom) / 2});
  hb->MouseDown();
  hb->Run();
  EXPECT_EQ(s->Value(), 10);
  const struct {
    int advance, want;
  } steps[] = {{399, 10}, {1, 20}, {400, 30}};
  for (const auto& st : steps) {
    hb->Advance(st.advance);
    EXPECT_EQ(s->Value(), st.want);
  }
  MoveTo({2, (ruler.Top + ruler.Bottom) / 2});  // now before the thumb: no more jumps
  hb->Advance(1200);
  EXPECT_EQ(s->Value(), 30);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(changed, 1);
}

TEST_F(SliderTest, DraggingSnapsToTheIncrementWithoutSmooth) {
  s->SetOptions(soShowPoints);
  Show();
  const TRect t = s->ThumbRect();
  MoveTo({t.Left + 3, t.Top + 5});
  hb->MouseDown();
  hb->Run();
  ASSERT_TRUE(s->Sliding());
  for (int x = t.Left + 3; x < 230; x += 7) {
    MoveTo({x, t.Top + 5});
    EXPECT_EQ(s->Value() % 10, 0) << x;
  }
  EXPECT_EQ(s->Value(), 100);
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(s->Sliding());
  EXPECT_EQ(changed, 1);
}

TEST_F(SliderTest, LinenDrawsItsRulerAndThumb) {
  TspSkinData* sd = LoadSkin("linen");
  s->SetSkinData(sd);
  s->SetValue(50);
  Show();
  ASSERT_TRUE(s->HasSkinRecord());
  const auto* r = sd->FindControl<TspDataSkinSlider>("slider");
  EXPECT_EQ(s->ThumbSize().cx, r->HThumbRect.Width() / 2);
  const TRect t = s->ThumbRect();
  FlushWindows();
  const TBitmap shot = hb->SnapshotScreen();
  const TPoint o = s->ClientToScreen({t.Left + t.Width() / 2, t.Top + t.Height() / 2});
  const TBitmap* pic = sd->ActivePicture(r->PictureIndex);
  EXPECT_EQ(PixelToColor(shot.Pixel(o.X, o.Y)),
            PixelToColor(pic->Pixel(r->HThumbRect.Left + t.Width() / 2, r->HThumbRect.Top + t.Height() / 2)));
  Shot("linen");
}

TBitmap Solid(int w, int h, std::initializer_list<TColor> bands) {
  // Side by side, one band per colour.
  TBitmap b(w, h);
  TCanvas c(b);
  int x = 0;
  const int bw = w / int(bands.size());
  for (TColor colour : bands) {
    c.Brush().SetColor(colour);
    c.FillRect({x, 0, x + bw, h});
    x += bw;
  }
  return b;
}

// Without a skin the slider draws the program's pictures: a thumb of an image list (its active
// picture while focused), else a thumb picture of NumThumbStates states, and a ruler picture;
// the ruler's length follows the thumb's size.
TEST_F(SliderTest, DrawsTheProgramsThumbAndRulerPictures) {
  constexpr TColor kNormal = 0x0000C0, kActive = 0xC00000, kRuler = 0x00A000;
  auto* il = new TImageList(form);
  il->SetSize(9, 18);
  il->Add(Solid(9, 18, {kNormal}));
  il->Add(Solid(9, 18, {kActive}));
  const TBitmap thumb = Solid(30, 16, {kNormal, kActive});  // two states of 15 x 16
  const TBitmap ruler = Solid(40, 4, {kRuler});
  s->SetOptions(soShowFocus | soSmooth);  // no tick points over the pictures
  Show();
  const struct {
    const char* name;
    bool list, picture, focused;
    TSize size;
    TColor colour;
  } cases[] = {
      {"list", true, true, false, {9, 18}, kNormal},
      {"picture", false, true, false, {15, 16}, kNormal},
      {"list-focused", true, true, true, {9, 18}, kActive},
      {"picture-focused", false, true, true, {15, 16}, kActive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->SetThumbImageList(c.list ? il : nullptr);
    s->SetImage(TspSliderImage::siHThumb, c.picture ? thumb : TBitmap());
    s->SetImage(TspSliderImage::siHRuler, ruler);
    if (c.focused) s->SetFocus();
    s->SetValue(50);
    hb->Run();
    EXPECT_EQ(s->ThumbSize().cx, c.size.cx);
    EXPECT_EQ(s->ThumbSize().cy, c.size.cy);
    EXPECT_EQ(s->RulerLength(), s->RulerRect().Width() - c.size.cx);
    EXPECT_EQ(s->RulerRect().Height(), 4);
    const TRect t = s->ThumbRect();
    EXPECT_EQ(ScreenPixel(s, {t.Left + t.Width() / 2, t.Top + t.Height() / 2}), c.colour);
    const TRect r = s->RulerRect();
    EXPECT_EQ(ScreenPixel(s, {r.Left + 3, r.Top + 2}), kRuler);
    Shot(std::string("pictures-") + c.name);
  }
  // One state only: the whole picture is the thumb, focused or not.
  s->SetThumbImageList(nullptr);
  s->SetNumThumbStates(1);
  EXPECT_EQ(s->ThumbSize().cx, 30);
}

}  // namespace
