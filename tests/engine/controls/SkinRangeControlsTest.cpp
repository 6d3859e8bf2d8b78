// Track bars, scroll bars and gauges on the headless core: values and their guards, thumb
// places, the arrow and page repeats on the virtual clock, and their looks with Linen and
// without a skin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/SkinGauge.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinTrackBar.h"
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

class RangeControlsTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(320, 160, "range");
  }
  TspSkinData* Linen() {
    if (!sd) sd = LoadSkin("linen");
    return sd;
  }
  template <class T>
  T* Place(int x, int y, int w, int h, TspSkinData* skin = nullptr) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetSkinData(skin);
    c->SetBounds(x, y, w, h);
    return c;
  }
  TColor PicturePixel(int pictureIndex, int x, int y) const {
    return PixelToColor(sd->ActivePicture(pictureIndex)->Pixel(x, y));
  }
  TspSkinData* sd = nullptr;
};

// ---------------------------------------------------------------- keys

// A focusable bar steps by the arrows: a track bar's value rises with Right and Up, a scroll
// bar's position with Right and Down (by SmallChange); an unfocusable one leaves them alone.
TEST_F(RangeControlsTest, ArrowKeysStepTrackAndScrollBars) {
  auto* t = Place<TspSkinTrackBar>(10, 10, 114, 24);
  auto* b = Place<TspSkinScrollBar>(10, 50, 150, 17);
  t->SetMaxValue(100);
  t->SetValue(50);
  b->SetMax(100);
  b->SetSmallChange(5);
  b->SetPosition(50);
  t->SetCanFocused(true);
  b->SetCanFocused(true);
  Show();
  const struct {
    unsigned key;
    int trackStep, scrollStep;
  } cases[] = {
      {VK_RIGHT, 1, 5}, {VK_LEFT, -1, -5}, {VK_UP, 1, -5}, {VK_DOWN, -1, 5}, {VK_HOME, 0, 0},
  };
  auto press = [this](unsigned key) {
    hb->KeyDown(key);
    hb->KeyUp(key);
    hb->Run();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    t->SetFocus();
    hb->Run();
    const int value = t->Value();
    press(c.key);
    EXPECT_EQ(t->Value(), value + c.trackStep);
    b->SetFocus();
    hb->Run();
    const int position = b->Position();
    press(c.key);
    EXPECT_EQ(b->Position(), position + c.scrollStep);
  }
  // Without CanFocused the arrows are not the bar's.
  b->SetFocus();
  hb->Run();
  b->SetCanFocused(false);
  const int position = b->Position();
  press(VK_RIGHT);
  EXPECT_EQ(b->Position(), position);
}

// ---------------------------------------------------------------- track bar

TEST_F(RangeControlsTest, TrackBarThumbFollowsTheValue) {
  // Plain look: a 24-pixel bar has a 20 x 10 thumb on the track 2..W-2.
  auto* t = Place<TspSkinTrackBar>(10, 10, 114, 24);
  const struct {
    int min, max, value;
    int offset1, offset2, boffset, thumbLeft;
  } cases[] = {
      {0, 100, 50, 7, 107, 50, 52},
      {0, 100, 0, 7, 107, 0, 2},
      {0, 100, 100, 7, 107, 100, 102},
      {-50, 50, 0, 7, 107, 50, 52},
      {10, 10, 10, 7, 107, 0, 2},     // an empty range: factor 0, no division
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    t->SetMaxValue(c.max);
    t->SetMinValue(c.min);
    t->SetValue(c.value);
    const TspThumbPlace p = t->ThumbPlace();
    EXPECT_EQ(p.Offset1, c.offset1);
    EXPECT_EQ(p.Offset2, c.offset2);
    EXPECT_EQ(p.BOffset, c.boffset);
    EXPECT_EQ(p.Thumb.Left, c.thumbLeft);
    EXPECT_EQ(p.Thumb.Width(), 10);
  }
}

TEST_F(RangeControlsTest, TrackBarValueClampsAndReportsOnlyChanges) {
  auto* t = Place<TspSkinTrackBar>(10, 10, 114, 24);
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  const struct {
    int set, want, changes;
  } steps[] = {{150, 100, 1}, {100, 100, 1}, {-5, 0, 2}, {0, 0, 2}};
  for (const auto& s : steps) {
    t->SetValue(s.set);
    EXPECT_EQ(t->Value(), s.want);
    EXPECT_EQ(changes, s.changes);
  }
  // A minimum above the maximum is an empty range: the value sits at the minimum.
  t->SetMinValue(200);
  EXPECT_EQ(t->Value(), 200);
  EXPECT_EQ(t->ThumbPlace().BOffset, 0);
}

TEST_F(RangeControlsTest, TrackBarDragsItsThumbAndTakesLinensPictures) {
  auto* t = Place<TspSkinTrackBar>(10, 10, 200, 22, Linen());
  int last = 0;
  t->OnLastChange = [&](TObject*) { ++last; };
  Show();
  ASSERT_TRUE(t->HasSkinRecord());
  const auto* r = sd->FindControl<TspDataSkinTrackBarControl>("htrackbar");
  const TspThumbPlace p = t->ThumbPlace();
  // The thumb's centre is opaque: the record's thumb picture there.
  const TPoint centre{(p.Thumb.Left + p.Thumb.Right) / 2, (p.Thumb.Top + p.Thumb.Bottom) / 2};
  EXPECT_EQ(ScreenPixel(t, centre),
            PicturePixel(r->PictureIndex, r->ButtonRect.Left + r->ButtonRect.Width() / 2,
                         r->ButtonRect.Top + r->ButtonRect.Height() / 2));
  MoveTo(t, centre);
  hb->MouseDown();
  hb->Run();
  EXPECT_TRUE(t->Dragging());
  MoveTo(t, {centre.X + (p.Offset2 - p.Offset1) / 4, centre.Y});
  EXPECT_EQ(t->Value(), 75);
  MoveTo(t, {1000 - 200, centre.Y});
  EXPECT_EQ(t->Value(), 100);
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(t->Dragging());
  EXPECT_EQ(last, 1);
  Shot("trackbar");
}

// With AlphaBlend an opaque thumb shows the track through it, and the whole control then shows
// the form through it: the thumb's centre is the thumb mixed with the track, then with the
// form, both at AlphaBlendValue.
TEST_F(RangeControlsTest, AnOpaqueTrackBarThumbIsBlendedWithTheTrackUnderIt) {
  Linen()->ChangeContent([](TspSkinContent& c) {
    for (auto& r : c.CtrlList)
      if (auto* t = dynamic_cast<TspDataSkinTrackBarControl*>(r.get())) t->ButtonTransparent = false;
  });
  constexpr int kAlpha = 128;
  auto* blended = Place<TspSkinTrackBar>(10, 10, 200, 22, Linen());
  auto* plain = Place<TspSkinTrackBar>(10, 50, 200, 22, Linen());
  blended->SetAlphaBlend(true);
  blended->SetAlphaBlendValue(kAlpha);
  plain->SetValue(0);  // its thumb away from where the other's lies
  Show();
  const auto* r = sd->FindControl<TspDataSkinTrackBarControl>("htrackbar");
  const TRect th = blended->ThumbPlace().Thumb;
  const TPoint centre{(th.Left + th.Right) / 2, (th.Top + th.Bottom) / 2};
  ASSERT_FALSE(plain->ThumbPlace().Thumb.Contains(centre));
  const TColor thumb = PicturePixel(r->PictureIndex, r->ButtonRect.Left + th.Width() / 2,
                                    r->ButtonRect.Top + th.Height() / 2);
  const TColor track = ScreenPixel(plain, centre);
  const TColor face = ColorToRGB(form->Color());
  ASSERT_NE(thumb, track);
  const TColor got = ScreenPixel(blended, centre);
  for (int shift : {0, 8, 16}) {
    SCOPED_TRACE(shift);
    auto ch = [shift](TColor c) { return int(c >> shift & 0xFF); };
    const double a = kAlpha / 255.0;
    const double mixed = ch(thumb) * a + ch(track) * (1 - a);
    EXPECT_NEAR(ch(got), mixed * a + ch(face) * (1 - a), 3);
  }
  Shot("trackbar-alpha-thumb");
}

// ---------------------------------------------------------------- scroll bar

TEST_F(RangeControlsTest, ScrollBarPlainLayout) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  const struct {
    int min, max, page, position;
    int thumbLeft, thumbRight;
  } cases[] = {
      {0, 100, 0, 100, 167, 183},
      {0, 100, 0, 0, 17, 33},
      {0, 100, 0, 50, 92, 108},
      {0, 99, 50, 50, 101, 183},    // page 50 of 100: an 83-pixel thumb at the end
      {50, 149, 50, 100, 101, 183}, // the same range moved by 50
      {5, 5, 0, 5, 17, 33},         // an empty range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min * 1000 + c.position);
    s->SetRange(c.min, c.max, c.page, c.position);
    const TspScrollBarLayout l = s->Layout();
    EXPECT_EQ(l.Track, (TRect{17, 1, 183, 18}));
    EXPECT_EQ(l.Buttons[0].Left, c.thumbLeft);
    EXPECT_EQ(l.Buttons[0].Right, c.thumbRight);
  }
}

TEST_F(RangeControlsTest, AVerticalScrollBarMadeAtRunTimeKeepsItsLengthWithoutASkin) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  s->SetKind(TspScrollBarKind::sbVertical);
  s->SetBounds(10, 10, 19, 150);
  s->SetSkinData(nullptr);  // the plain look: its width, not its height, is fixed
  EXPECT_EQ(s->Width(), 19);
  EXPECT_EQ(s->Height(), 150);
}

TEST_F(RangeControlsTest, ScrollBarPositionsWithAPageSizeAndAMinimumAboveZero) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  const struct {
    const char* name;
    int min, max, page, position;
    int setMax;       // then Max := setMax (0: not)
    int wantPosition, wantLargest;
  } cases[] = {
      {"page 10 of 0..100", 0, 100, 10, 1000, 0, 91, 91},
      {"page 10 of 50..150", 50, 150, 10, 1000, 0, 141, 141},
      {"a smaller maximum keeps the position inside", 50, 150, 10, 141, 120, 111, 111},
      {"a larger maximum leaves it", 50, 150, 10, 141, 200, 141, 191},
      {"no page", 50, 150, 0, 1000, 120, 120, 120},
      {"below the minimum", 50, 150, 10, -3, 0, 50, 141},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->SetRange(c.min, c.max, c.page, c.position);
    if (c.setMax) s->SetMax(c.setMax);
    EXPECT_EQ(s->Position(), c.wantPosition);
    EXPECT_EQ(s->LargestPosition(), c.wantLargest);
  }
  // A page is taken only when it fits from the current position, counted from Min.
  s->SetRange(50, 150, 0, 140);
  s->SetPageSize(20);
  EXPECT_EQ(s->PageSize(), 0);
  s->SetPageSize(11);
  EXPECT_EQ(s->PageSize(), 11);
}

TEST_F(RangeControlsTest, ScrollBarDragToTheEndGivesTheLargestPosition) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  s->SetRange(0, 100, 10, 0);
  int last = 0;
  s->OnLastChange = [&](TObject*) { ++last; };
  Show();
  const TRect thumb = s->Layout().Buttons[0];
  MoveTo(s, {thumb.Left + 2, 9});
  hb->MouseDown();
  MoveTo(s, {300, 9});
  EXPECT_EQ(s->Position(), 91);
  MoveTo(s, {-100, 9});
  EXPECT_EQ(s->Position(), 0);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(last, 1);
}

TEST_F(RangeControlsTest, ScrollBarArrowRepeatsAfter550ThenEvery50AndPausesOffTheArrow) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  Show();
  MoveTo(s, {190, 9});  // the increasing arrow
  hb->MouseDown();
  hb->Run();
  const struct {
    int advance, position;
  } steps[] = {{0, 1}, {549, 1}, {1, 2}, {49, 2}, {1, 3}, {50, 4}};
  for (const auto& st : steps) {
    hb->Advance(st.advance);
    EXPECT_EQ(s->Position(), st.position);
  }
  MoveTo(s, {100, 9});  // off the arrow: paused
  hb->Advance(500);
  EXPECT_EQ(s->Position(), 4);
  MoveTo(s, {190, 9});  // back: every 50 ms again
  hb->Advance(50);
  EXPECT_EQ(s->Position(), 5);
  hb->MouseUp();
  hb->Run();
  hb->Advance(500);
  EXPECT_EQ(s->Position(), 5);
}

TEST_F(RangeControlsTest, ScrollBarPageRepeatStopsWhenTheThumbPassesThePointer) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 19);
  s->SetLargeChange(10);
  int pages = 0;
  s->OnPageDown = [&](TObject*) { ++pages; };
  Show();
  MoveTo(s, {120, 9});
  hb->MouseDown();
  hb->Run();
  EXPECT_EQ(s->Position(), 10);
  hb->Advance(2000);
  // The thumb stops once it covers the pointer: its left edge passed x 120.
  const TRect thumb = s->Layout().Buttons[0];
  EXPECT_LE(thumb.Left, 120);
  EXPECT_GE(thumb.Right, 120);
  EXPECT_EQ(pages, s->Position() / 10);
  const int stopped = s->Position();
  hb->Advance(1000);
  EXPECT_EQ(s->Position(), stopped);
  hb->MouseUp();
}

TEST_F(RangeControlsTest, ScrollBarWithLinenStretchesAndDrawsItsHotArrow) {
  auto* s = Place<TspSkinScrollBar>(10, 10, 200, 16, Linen());
  Show();
  ASSERT_TRUE(s->HasSkinRecord());
  const auto* r = sd->FindControl<TspDataSkinScrollBarControl>("hscrollbar");
  const TspScrollBarLayout l = s->Layout();
  // The arrows keep to the ends, the track stretches between them.
  EXPECT_EQ(l.Buttons[2], (TRect{0, 0, 16, 16}));
  EXPECT_EQ(l.Buttons[1], (TRect{184, 0, 200, 16}));
  EXPECT_EQ(l.Track, (TRect{16, 0, 184, 16}));
  MoveTo(s, {192, 8});
  const TRect hot = r->ActiveUpButtonRect;
  EXPECT_EQ(ScreenPixel(s, {184 + 1, 8}), PicturePixel(r->PictureIndex, hot.Left + 1, hot.Top + 8));
  Shot("scrollbar-hot");
}

// ---------------------------------------------------------------- gauge

TEST_F(RangeControlsTest, GaugeProgressAndText) {
  auto* g = Place<TspSkinGauge>(10, 10, 102, 20);
  const struct {
    int min, max, value;
    bool vertical;
    int right, top, percent;
  } cases[] = {
      {0, 100, 33, false, 33, 0, 33},
      {0, 100, 100, false, 100, 0, 100},
      {0, 3, 1, false, 33, 0, 33},      // Trunc(33.33)
      {7, 7, 7, false, 0, 0, 0},        // an empty range: nothing, no division
      {0, 100, 25, true, 100, 15, 25},  // from the bottom of a 20-high area
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    g->SetMaxValue(c.max);
    g->SetMinValue(c.min);
    g->SetValue(c.value);
    g->SetVertical(c.vertical);
    const TRect p = g->CalcProgressRect({0, 0, 100, 20});
    EXPECT_EQ(p.Right, c.right);
    EXPECT_EQ(p.Top, c.top);
    EXPECT_EQ(g->Percent(), c.percent);
  }
  g->SetMinValue(0);
  g->SetMaxValue(100);
  g->SetValue(33);
  g->SetShowPercent(true);
  EXPECT_EQ(g->GaugeText(), "33%");
  g->SetProgressText("Done ");
  g->SetShowProgressText(true);
  EXPECT_EQ(g->GaugeText(), "Done 33%");
}

TEST_F(RangeControlsTest, GaugeLooksPlainWithLinenAndThroughOnGaugePaint) {
  auto* plain = Place<TspSkinGauge>(10, 10, 102, 20);
  plain->SetValue(33);
  plain->SetShowPercent(true);
  auto* painted = Place<TspSkinGauge>(10, 40, 102, 20);
  painted->SetValue(80);
  painted->SetShowPercent(true);
  int calls = 0;
  painted->OnGaugePaint = [&](TCanvas&, const TRect& area, const TRect& p) {
    ++calls;
    EXPECT_EQ(area, (TRect{1, 1, 101, 19}));
    EXPECT_EQ(p.Right, 81);
  };
  auto* skinned = Place<TspSkinGauge>(10, 70, 200, 20, Linen());
  skinned->SetValue(50);
  skinned->SetShowPercent(true);
  Show();
  // Plain: green up to 1 + 33, the window colour after it.
  EXPECT_EQ(ScreenPixel(plain, {5, 3}), 0x13B200u);
  EXPECT_EQ(ScreenPixel(plain, {60, 3}), ColorToRGB(clWindow));
  // OnGaugePaint draws instead of the gauge: no bar, no text of its own.
  EXPECT_GE(calls, 1);
  EXPECT_EQ(ScreenPixel(painted, {5, 3}), ColorToRGB(clWindow));
  EXPECT_EQ(ScreenPixel(painted, {51, 10}), ColorToRGB(clWindow));
  // Linen: the progress piece stretched over the left half of the grown area.
  ASSERT_TRUE(skinned->HasSkinRecord());
  const auto* r = sd->FindControl<TspDataSkinGaugeControl>("gauge");
  const TRect area = skinned->ProgressArea();
  EXPECT_EQ(area, (TRect{3, 3, 197, 17}));
  const TRect p = skinned->CalcProgressRect(area);
  EXPECT_EQ(p.Right, 3 + 97);
  const TColor inPiece = PicturePixel(r->PictureIndex, r->ProgressRect.Left + r->ProgressRect.Width() / 2,
                                      r->ProgressRect.Top + 2);
  EXPECT_EQ(ScreenPixel(skinned, {20, 5}), inPiece);
  EXPECT_NE(ScreenPixel(skinned, {150, 5}), inPiece);
  Shot("gauges");
}

}  // namespace
