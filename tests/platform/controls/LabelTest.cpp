// The native label: sizing to its text, layout, accelerators, transparency, the disabled look
// and the text drawing a subclass takes over.

#include <vector>

#include "platform/controls/Label.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// Each test gets one 400 by 300 monitor and a form painted 0xE0E0E0; the screenshot test reads
// that grey back through the transparent label and the label without a colour of its own.
class LabelTest : public VclTest {
 protected:
  TForm* form = nullptr;
  void SetUp() override {
    VclTest::SetUp();
    hb->SetMonitors({{{0, 0, 400, 300}, {0, 0, 400, 300}, true}});
    form = NewForm(20, 20, 360, 240);
    form->SetColor(0xE0E0E0);
  }
  // The bounds are set before the caption, so with AutoSize on the caption then resizes the 65 by
  // 17 box. The label takes the form as owner and parent, so tests never delete it themselves.
  TLabel* NewLabel(const std::string& caption, int left = 10, int top = 10) {
    auto* l = new TLabel(form);
    l->SetBounds(left, top, 65, 17);
    l->SetParent(form);
    l->SetCaption(caption);
    return l;
  }
};

// Records what the label asks its text drawing to do.
class TRecordingLabel : public TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
  // Only painting calls are kept; a test clears this before a repaint and reads the last entry.
  std::vector<unsigned> drawn;  // flags of every non-measuring call

 protected:
  // Calls that carry DT_CALCRECT only measure, so they are left out of the record. Every call is
  // still passed to the base class, so the label measures and paints as usual.
  void DoDrawText(TRect& rect, unsigned flags) override {
    if (!(flags & DT_CALCRECT)) drawn.push_back(flags);
    TCustomLabel::DoDrawText(rect, flags);
  }
};

TEST_F(LabelTest, AutoSizeFollowsCaptionFontWrapAndAccelerators) {
  TLabel* label = NewLabel("Hello");
  // These baselines come from AutoSize fitting "Hello" at the starting font; several later cases
  // compare against them.
  const int helloWidth = label->Width();
  const int lineHeight = label->Height();
  ASSERT_GT(helloWidth, 10);
  ASSERT_GT(lineHeight, 5);
  struct Case {
    const char* what;
    std::function<void(TLabel&)> apply;
    std::function<void(const TLabel&)> check;
  };
  // The cases run in order on one label, and each starts from the state the one before left
  // behind. The ShowAccelChar case relies on the caption "&Hello" from the case before it, and the
  // word-wrap case turns ShowAccelChar back on.
  const std::vector<Case> cases = {
      {"a longer caption widens it", [](TLabel& l) { l.SetCaption("Hello, world"); },
       [&](const TLabel& l) { EXPECT_GT(l.Width(), helloWidth); }},
      {"an empty caption keeps the height of a line", [](TLabel& l) { l.SetCaption(""); },
       [&](const TLabel& l) { EXPECT_EQ(l.Height(), lineHeight); }},
      {"a bigger font set in place grows it", [](TLabel& l) {
         l.SetCaption("Hello");
         // The font is changed on the label's own font object rather than replaced, so the label
         // has to notice the change to resize.
         l.Font().SetHeight(-24);
       },
       [&](const TLabel& l) {
         EXPECT_GT(l.Height(), lineHeight);
         EXPECT_GT(l.Width(), helloWidth);
       }},
      {"'&' is a prefix: not measured", [](TLabel& l) {
         // The font goes back to the size the baselines were measured at, so an equal width shows
         // that the '&' added nothing.
         l.Font().SetHeight(-11);
         l.SetCaption("&Hello");
       },
       [&](const TLabel& l) { EXPECT_EQ(l.Width(), helloWidth); }},
      {"without ShowAccelChar '&' shows", [](TLabel& l) { l.SetShowAccelChar(false); },
       [&](const TLabel& l) { EXPECT_GT(l.Width(), helloWidth); }},
      {"word wrap keeps the width and adds lines",
       [](TLabel& l) {
         l.SetShowAccelChar(true);
         l.SetCaption("one two three four five six");
         l.SetWordWrap(true);
         // Word wrap is turned on before the width is narrowed, so the next caption is wrapped
         // within 40 pixels and AutoSize only grows the height.
         l.SetWidth(40);
         l.SetCaption("one two three four five six seven");  // re-measured at width 40
       },
       [&](const TLabel& l) {
         EXPECT_EQ(l.Width() <= 40, true);
         // Seven short words in 40 pixels need at least three lines.
         EXPECT_GE(l.Height(), 3 * lineHeight);
       }},
      {"AutoSize off keeps any size", [](TLabel& l) {
         l.SetWordWrap(false);
         l.SetAutoSize(false);
         // With AutoSize off, SetBounds(10, 10, 30, 50) gives right 40 and bottom 60, and the
         // longer caption must leave them as they are.
         l.SetBounds(10, 10, 30, 50);
         l.SetCaption("a much longer caption than before");
       },
       [&](const TLabel& l) { EXPECT_EQ(l.BoundsRect(), (TRect{10, 10, 40, 60})); }},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE attaches the case name to any failure inside the loop.
    SCOPED_TRACE(c.what);
    c.apply(*label);
    c.check(*label);
  }
}

TEST_F(LabelTest, RightAlignedLabelKeepsItsRightEdge) {
  // The label starts at left 100. With right alignment, AutoSize grows it leftwards, so its right
  // edge stays put and its left moves below 100.
  TLabel* label = NewLabel("abc", 100);
  label->SetAlignment(TAlignment::taRightJustify);
  const int right = label->Left() + label->Width();
  label->SetCaption("abcdefghijkl");
  EXPECT_EQ(label->Left() + label->Width(), right);
  EXPECT_LT(label->Left(), 100);
}

TEST_F(LabelTest, LayoutPlacesTheTextBlockVertically) {
  TLabel* label = NewLabel("Text");
  const int line = label->Height();
  // AutoSize is turned off first so the 100-pixel height is kept.
  label->SetAutoSize(false);
  label->SetHeight(100);
  struct Case {
    TTextLayout layout;
    int top;  // 100-pixel label, one line of height `line`
  };
  // For tlCenter the top is rounded down: with a 17-pixel line it would be (100 - 17) / 2 = 41.
  for (const Case c : {Case{TTextLayout::tlTop, 0}, Case{TTextLayout::tlCenter, (100 - line) / 2},
                       Case{TTextLayout::tlBottom, 100 - line}}) {
    label->SetLayout(c.layout);
    EXPECT_EQ(label->TextRect().Top, c.top) << static_cast<int>(c.layout);
  }
}

TEST_F(LabelTest, EllipsisAndAlignmentReachTheOverridableTextDrawing) {
  auto* label = new TRecordingLabel(form);
  label->SetParent(form);
  // The label is fixed at 60 pixels wide, so the long path cannot fit and the ellipsis style
  // matters.
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 60, 17);
  label->SetCaption("/usr/share/somewhere/deep/file.txt");
  // The form is shown so that hb->Run paints the label.
  form->Show();
  struct Case {
    TEllipsisPosition ellipsis;
    TAlignment alignment;
    bool wrap;
    unsigned expected;  // flags besides DT_EXPANDTABS
  };
  const std::vector<Case> cases = {
      {TEllipsisPosition::epNone, TAlignment::taLeftJustify, false, 0},
      {TEllipsisPosition::epEndEllipsis, TAlignment::taLeftJustify, false, DT_END_ELLIPSIS},
      {TEllipsisPosition::epPathEllipsis, TAlignment::taCenter, false, DT_PATH_ELLIPSIS | DT_CENTER},
      {TEllipsisPosition::epNone, TAlignment::taRightJustify, true, DT_RIGHT | DT_WORDBREAK},
  };
  for (const Case& c : cases) {
    label->SetEllipsisPosition(c.ellipsis);
    label->SetAlignment(c.alignment);
    label->SetWordWrap(c.wrap);
    label->drawn.clear();
    // Each settings change must lead to a repaint, or nothing is recorded and the ASSERT fails.
    hb->Run();
    ASSERT_FALSE(label->drawn.empty());
    // DT_EXPANDTABS comes with every draw. Left alignment, no ellipsis and no wrap add nothing,
    // because DT_LEFT is zero.
    EXPECT_EQ(label->drawn.back(), c.expected | DT_EXPANDTABS);
  }
}

TEST_F(LabelTest, AcceleratorFocusesTheFocusControl) {
  auto* target = new TColorBox(form);
  target->SetBounds(200, 10, 50, 30);
  target->SetParent(form);
  auto* other = new TColorBox(form);
  other->SetBounds(200, 60, 50, 30);
  other->SetParent(form);
  TLabel* label = NewLabel("&Name:");
  // The accelerator is the 'N' of "&Name:", and pressing it should move the focus to target.
  label->SetFocusControl(target);
  form->Show();
  hb->Run();
  // The focus starts on the other box, so a handled accelerator shows up as a change of focus.
  other->SetFocus();
  struct Case {
    const char* what;
    WPARAM key;
    bool enabled, showAccel;
    LRESULT expected;
  };
  const std::vector<Case> cases = {
      {"another key", 'x', true, true, 0},
      {"the key", 'n', true, true, 1},
      {"upper case too", 'N', true, true, 1},
      {"disabled label", 'n', false, true, 0},
      {"no accelerators", 'n', true, false, 0},
  };
  for (const Case& c : cases) {
    // A handled case leaves the focus on target, so the focus is moved back before each case.
    other->SetFocus();
    label->SetEnabled(c.enabled);
    label->SetShowAccelChar(c.showAccel);
    // CM_DIALOGCHAR answers 1 only when the key matches the accelerator. The match ignores case,
    // and a disabled label or one with ShowAccelChar off answers 0.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, c.key, 0), c.expected) << c.what;
    // The focus is on target exactly when the message answered 1.
    EXPECT_EQ(GetFocus() == target->Handle(), c.expected == 1) << c.what;
  }
  delete target;  // the label forgets it
  // Both are switched back on, so the final 0 can only come from the focus control being gone.
  label->SetEnabled(true);
  label->SetShowAccelChar(true);
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'n', 0), 0);
}

TEST_F(LabelTest, PlainLookOpaqueTransparentDisabledAndEllipsis) {
  TLabel* opaque = NewLabel("Opaque label", 10, 10);
  opaque->SetColor(0x80FFFF);  // light yellow
  TLabel* transparent = NewLabel("Transparent", 10, 40);
  transparent->SetTransparent(true);
  TLabel* plain = NewLabel("Parent's colour", 120, 40);
  TLabel* disabled = NewLabel("Disabled", 10, 70);
  disabled->Font().SetHeight(-20);
  disabled->SetEnabled(false);
  TLabel* path = NewLabel("/home/user/music/albums/some artist/track 01.ogg", 10, 110);
  path->SetAutoSize(false);
  path->SetWidth(180);
  path->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  TLabel* end = NewLabel("A long sentence that cannot fit into the label", 10, 140);
  end->SetAutoSize(false);
  end->SetWidth(180);
  end->SetEllipsisPosition(TEllipsisPosition::epEndEllipsis);
  TLabel* wrapped = NewLabel("Centred words wrapped over several lines in a box", 220, 10);
  wrapped->SetWordWrap(true);
  wrapped->SetAutoSize(false);
  wrapped->SetBounds(220, 10, 120, 90);
  wrapped->SetAlignment(TAlignment::taCenter);
  wrapped->SetLayout(TTextLayout::tlCenter);
  wrapped->SetColor(clWindow);
  form->Show();
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "labels");
  // The pixel is read at the label's right edge, one row down, where the background shows.
  EXPECT_EQ(PixelAt(shot, opaque, opaque->Width() - 1, 1), Rgb(0x80FFFF));
  // A transparent label lets the form's 0xE0E0E0 through in place of a fill.
  EXPECT_EQ(PixelAt(shot, transparent, transparent->Width() - 1, 1), Rgb(0xE0E0E0));
  EXPECT_EQ(PixelAt(shot, plain, plain->Width() - 1, 1), Rgb(0xE0E0E0));
  // Embossed: both the highlight and the shadow colour appear in the disabled text.
  bool highlight = false, shadow = false;
  // Every pixel of the disabled label is scanned, because the two colours appear at positions that
  // depend on the glyphs.
  for (int y = 0; y < disabled->Height(); ++y)
    for (int x = 0; x < disabled->Width(); ++x) {
      const uint32_t p = PixelAt(shot, disabled, x, y);
      highlight |= p == Rgb(clBtnHighlight);
      shadow |= p == Rgb(clBtnShadow);
    }
  EXPECT_TRUE(highlight);
  EXPECT_TRUE(shadow);
}

}  // namespace
}  // namespace velvora::platform::test
