// Labels on the headless core: the desktop opener's command (refused targets never reach it)
// and the link label that starts it, auto size, the path ellipsis, the text label's layout,
// the disabled label's embossed text, and every label on Linen, Graphite and without a skin.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/SkinLabel.h"
#include "engine/controls/SkinStdLabels.h"
#include "platform/base/SysColors.h"
#include "platform/graphics/TextFit.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

using TArgs = std::vector<std::string>;

// Each case pairs a target with whether OpenerCommand must refuse it. An accepted target comes
// back as exactly two arguments, so spaces, query marks, a semicolon and bytes above 0x7F pass
// through as one argument. An empty target, a leading dash, and control characters such as
// newline, tab, DEL and the case marked c1 give no command.
TEST(OpenerCommand, TheTargetIsTheOpenersOneArgumentOrRefused) {
  const struct {
    std::string target;
    bool refused;
  } cases[] = {
      {"https://example.org/a page?q=1&r=2", false},
      {"/home/someone/My Music/song.ogg", false},
      {"file:///tmp/x;rm -rf ~", false},  // no shell: only ever one argument
      {"gr\xC3\xBC\xC3\x9F" "e.txt", false},
      {"", true},
      {"-x", true},
      {"--help", true},
      {"line\nbreak", true},
      {"tab\there", true},
      {"del\x7F", true},
      {"c1\xC2\x85" "next", true},
  };
  for (const auto& k : cases) {
    const std::optional<TArgs> argv = OpenerCommand(k.target);
    // !argv is true exactly when no command came back, so one comparison checks both refusal and
    // acceptance; streaming the target names the failing case.
    EXPECT_EQ(!argv, k.refused) << k.target;
    if (argv) {
      // The target is neither split nor quoted: it is the second and last element after the
      // opener's name.
      EXPECT_EQ(*argv, (TArgs{"xdg-open", k.target}));
    }
  }
}

// The fixture gives each test a 420 by 300 form from ControlsWorld, with helpers to place a label,
// snapshot the screen, read a control's pixel, compare colours loosely and click.
class LabelTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(420, 300, "label");
  }
  // Add sets only the parent, the top-left corner and the caption, so width and height stay
  // whatever T gives them until a test calls SetBounds or AutoSize acts.
  template <class T>
  T* Add(int x, int y, const std::string& caption) {
    auto* l = new T(form);
    l->SetParent(form);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetCaption(caption);
    return l;
  }
  // Pending work runs and windows are flushed before the snapshot, so the shot holds what the
  // latest changes painted.
  TBitmap Screen() {
    hb->Run();
    FlushWindows();
    return hb->SnapshotScreen();
  }
  // p is in c's client coordinates and is moved to screen coordinates, because the snapshot covers
  // the whole screen.
  static TColor PixelAt(const TBitmap& shot, TControl* c, TPoint p) {
    const TPoint s = c->ClientToScreen(p);
    return PixelToColor(shot.Pixel(s.X, s.Y));
  }
  // Only the three low bytes are compared, each on its own. For example, 0x101010 is near 0x000000
  // within 16 but not within 15.
  static bool Near(TColor a, TColor b, int within) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > within) return false;
    return true;
  }
  // The press and release land at client point (3,3), and the virtual clock then moves 600 ms
  // before the test reads any result.
  void ClickOn(TControl* c) {
    MoveTo(c, {3, 3});
    hb->MouseDown();
    hb->MouseUp();
    hb->Advance(600);
  }
};

// Failures reported through Application().OnException are counted per case. OnClick records how
// many opener calls existed when it ran, which shows whether it came before the open.
TEST_F(LabelTest, ALinkLabelOpensItsTargetAfterItsClick) {
  std::vector<std::string> reported;
  Application().OnException = [&](TObject*, const std::exception& e) { reported.push_back(e.what()); };
  auto* link = Add<TspSkinLinkLabel>(10, 10, "Visit");
  std::vector<std::string> order;
  link->OnClick = [&](TObject*) { order.push_back("click " + std::to_string(hb->OpenerCalls().size())); };
  Show();
  // All cases click the same label in turn, and calls and reports are running totals. An empty URL
  // only fires OnClick. "-x" and the newline target are refused and each adds a report. An
  // unavailable opener adds a report but no recorded call. The last case makes the second call.
  const struct {
    std::string target;
    bool openerThere;
    size_t calls;    // opener commands recorded after the click
    size_t reports;  // failures reported so far
  } cases[] = {
      {"https://example.org/", true, 1, 0},
      {"", true, 1, 0},          // only OnClick
      {"-x", true, 1, 1},        // refused, never an option of the opener
      {"/tmp/a\nb", true, 1, 2},  // refused
      {"/tmp/file.txt", false, 1, 3},  // the opener did not start: reported, not passed over
      {"/tmp/file.txt", true, 2, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.target);
    link->SetURL(k.target);
    hb->SetOpenerAvailable(k.openerThere);
    ClickOn(link);
    EXPECT_EQ(hb->OpenerCalls().size(), k.calls);
    EXPECT_EQ(reported.size(), k.reports);
  }
  // Only the two accepted targets ever reach the opener, each as the opener's name plus the
  // target.
  EXPECT_EQ(hb->OpenerCalls()[0], (TArgs{"xdg-open", "https://example.org/"}));
  EXPECT_EQ(hb->OpenerCalls()[1], (TArgs{"xdg-open", "/tmp/file.txt"}));
  // OnClick fires on all six clicks, including those whose target is empty, refused or fails to
  // open.
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0], "click 0") << "OnClick comes before the link opens";
  // The report for the refused dash target contains the target itself.
  EXPECT_NE(reported[0].find("-x"), std::string::npos);
}

// Hot is set while the pointer is over the link and cleared once the pointer is over a different
// control.
TEST_F(LabelTest, ALinkLabelLightsUpUnderThePointer) {
  auto* link = Add<TspSkinLinkLabel>(10, 10, "Visit");
  auto* other = Add<TspSkinStdLabel>(10, 60, "Other");
  Show();
  EXPECT_FALSE(link->Hot());
  MoveTo(link, {3, 3});
  EXPECT_TRUE(link->Hot());
  Shot("link-hot");
  MoveTo(other, {3, 3});
  EXPECT_FALSE(link->Hot());
}

// Auto size is checked with no skin and with linen. The margin is measured once per label and must
// stay fixed as captions change.
TEST_F(LabelTest, AutoSizeFollowsTheText) {
  TBitmap probe(1, 1);
  TCanvas c(probe);
  for (const char* skin : {"", "linen"}) {
    SCOPED_TRACE(skin);
    // An empty skin name stands for no skin data at all.
    TspSkinData* sd = *skin ? LoadSkin(skin) : nullptr;
    auto* label = Add<TspSkinLabel>(10, 10, "Short");
    label->SetSkinData(sd);
    label->SetAutoSize(true);
    const int margin = label->Width() - label->TextArea().Width();
    for (const std::string text : {"Short", "A rather longer caption", "Mid"}) {
      label->SetCaption(text);
      // The canvas takes the label's caption font, so its measured widths match the label's own.
      c.Font() = label->CaptionFont();
      // The width must track the text both ways: going from the long caption to "Mid" makes the
      // label narrower, still by the same margin.
      EXPECT_EQ(label->Width(), c.TextWidth(text) + margin) << text;
    }
    // Right aligned, the right edge stays.
    label->SetAlignment(TAlignment::taRightJustify);
    // With right alignment, auto size grows leftward: Left falls by exactly what Width gains.
    const int right = label->Left() + label->Width();
    label->SetCaption("Longer than before");
    EXPECT_EQ(label->Left() + label->Width(), right);
    // Each round deletes its label, so the next skin starts from a fresh one at the same place.
    delete label;
  }
  // The glow label: the text and the glow's room, 10 pixels each side and 8 more.
  auto* glow = Add<TspSkinVistaGlowLabel>(10, 100, "Glowing");
  c.Font() = glow->Font();
  EXPECT_EQ(glow->Width(), c.TextWidth("Glowing") + 28);
  EXPECT_EQ(glow->Height(), c.TextHeight("Glowing") + 28);
  // The text rectangle is inset 10 on every side, which leaves it 8 pixels larger than the text.
  // For example, a 40-pixel text gives a 68-pixel label and a 48-pixel rectangle.
  EXPECT_EQ(glow->TextRect(), (TRect{10, 10, glow->Width() - 10, glow->Height() - 10}));
}

// At 150 pixels, the path ellipsis keeps the leading "/usr" and the final segment, while the end
// ellipsis keeps the start and drops the file name. Text that already fits comes back unchanged.
TEST_F(LabelTest, APathEllipsisShortensTheMiddleOfAPath) {
  TFont font;
  font.SetName("Tahoma");
  font.SetHeight(13);
  const std::string path = "/usr/share/some/rather/deep/folder/of/things/file.txt";
  const std::string end = FitTextToWidth(font, path, 150, DT_END_ELLIPSIS);
  const std::string middle = FitTextToWidth(font, path, 150, DT_PATH_ELLIPSIS);
  EXPECT_EQ(FitTextToWidth(font, "short.txt", 150, DT_PATH_ELLIPSIS), "short.txt");
  EXPECT_EQ(middle.substr(0, 4), "/usr");
  // 9 is the length of "/file.txt", the last segment with its slash.
  EXPECT_EQ(middle.substr(middle.size() - 9), "/file.txt") << middle;
  EXPECT_NE(middle.find("..."), std::string::npos) << middle;
  EXPECT_EQ(end.substr(0, 4), "/usr");
  EXPECT_EQ(end.find("file.txt"), std::string::npos) << end;
  // The labels draw it so: a path label shows the file's name at its right, an end label not.
  auto* withPath = Add<TspSkinLabel>(10, 10, path);
  // 160 pixels is narrower than the whole path, so the label must shorten it.
  withPath->SetBounds(10, 10, 160, 21);
  withPath->SetEllipsType(TspEllipsType::spetPathEllips);
  auto* std = Add<TspSkinStdLabel>(10, 40, path);
  // AutoSize is turned off so the bounds set next hold, and the path has to fit into 160 pixels.
  std->SetAutoSize(false);
  std->SetBounds(10, 40, 160, 17);
  std->SetEllipsType(TspEllipsType::spetPathEllips);
  Show();
  Shot("path-ellipsis");
  // Pixels of text colour (dark) in columns x0..x1 of c.
  const TBitmap shot = Screen();
  // inked counts near-black pixels, within 100 per channel, in columns x0 to x1-1, skipping two
  // rows at the top and bottom. Columns 120 to 154 are the right end of a 160-wide label, where
  // only the path ellipsis keeps text.
  auto inked = [&](TControl* c, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 2; y < c->Height() - 2; ++y) n += (Near(PixelAt(shot, c, {x, y}), 0x000000, 100));
    return n;
  };
  EXPECT_GT(inked(withPath, 120, 155), 0) << "the file's name shows at the right";
  EXPECT_GT(inked(std, 120, 155), 0);
}

TEST_F(LabelTest, TheTextLabelLaysItsBlockOutInItsHeight) {
  auto* text = new TspSkinTextLabel(form);
  text->SetParent(form);
  text->SetAutoSize(false);
  text->SetBounds(10, 10, 200, 100);
  text->Lines().Add("First line");
  text->Lines().Add("Second line");
  TBitmap probe(1, 1);
  TCanvas c(probe);
  c.Font() = text->Font();
  c.Font().SetName("Tahoma");
  c.Font().SetHeight(13);
  // line is one row's height in Tahoma at 13, and the expected offsets assume the label's lines
  // are that high.
  const int line = c.TextHeight("A");
  // For example, a 16-pixel line gives 0 for top, (100 - 32) / 2 = 34 for centre and 68 for
  // bottom.
  const struct {
    TTextLayout layout;
    int top;
  } cases[] = {{TTextLayout::tlTop, 0},
               {TTextLayout::tlCenter, (100 - 2 * line) / 2},
               {TTextLayout::tlBottom, 100 - 2 * line}};
  for (const auto& k : cases) {
    text->SetLayout(k.layout);
    EXPECT_EQ(text->TextTop(), k.top) << int(k.layout);
  }
  // Lines re-size the label with AutoSize, and assigning lines keeps that.
  text->SetAutoSize(true);
  // With AutoSize on, the height is exactly the lines' height, with no margin.
  EXPECT_EQ(text->Height(), 2 * line);
  TStringList three{"a", "b", "c"};
  // SetLines replaces the two lines with three, and a line added afterwards through Lines() still
  // resizes the label.
  text->SetLines(three);
  EXPECT_EQ(text->Height(), 3 * line);
  text->Lines().Add("d");
  EXPECT_EQ(text->Height(), 4 * line);
}

// With the skin's or the system's highlight and shadow colours, more than 10 pixels of each must
// appear inside a disabled label, on both looks.
TEST_F(LabelTest, ADisabledLabelIsEmbossed) {
  for (const char* skin : {"", "linen"}) {
    SCOPED_TRACE(skin);
    TspSkinData* sd = *skin ? LoadSkin(skin) : nullptr;
    auto* label = Add<TspSkinStdLabel>(10, 10, "Disabled WWW");
    label->SetSkinData(sd);
    label->SetEnabled(false);
    form->SetColor(0x404040);  // both colours of the relief stand out
    Show();
    // ColorToRGB turns system colour constants into plain RGB, so Near can compare bytes.
    const TColor light = ColorToRGB(sd ? sd->Content().SkinColors.cBtnHighLight : clBtnHighlight);
    const TColor shadow = ColorToRGB(sd ? sd->Content().SkinColors.cBtnShadow : clBtnShadow);
    const TBitmap shot = Screen();
    int lights = 0, shadows = 0;
    for (int y = 0; y < label->Height(); ++y)
      for (int x = 0; x < label->Width(); ++x) {
        const TColor p = PixelAt(shot, label, {x, y});
        // A pixel counts toward both totals if the two relief colours lie within 24 of each other.
        lights += Near(p, light, 24);
        shadows += Near(p, shadow, 24);
      }
    EXPECT_GT(lights, 10);
    EXPECT_GT(shadows, 10);
    delete label;
  }
}

TEST_F(LabelTest, LabelsOnEverySkin) {
  for (const char* skin : {"", "linen", "graphite"}) {
    SCOPED_TRACE(skin);
    TspSkinData* sd = *skin ? LoadSkin(skin) : nullptr;
    // The form takes the face colour of the current look, so labels sit on the background they
    // expect.
    form->SetColor(sd ? sd->Content().SkinColors.cBtnFace : clBtnFace);
    auto* label = Add<TspSkinLabel>(10, 10, "Skinned label");
    label->SetBounds(10, 10, 160, 24);
    auto* shadow = Add<TspSkinLabel>(10, 40, "With a shadow");
    shadow->SetBounds(10, 40, 160, 28);
    shadow->SetShadowEffect(true);
    shadow->SetShadowOffset(2);
    auto* reflection = Add<TspSkinLabel>(10, 74, "Reflection");
    reflection->SetBounds(10, 74, 160, 40);
    reflection->SetReflectionEffect(true);
    reflection->SetReflectionOffset(-3);
    auto* std = Add<TspSkinStdLabel>(200, 10, "Standard label");
    auto* disabled = Add<TspSkinStdLabel>(200, 30, "Disabled label");
    disabled->SetEnabled(false);
    auto* link = Add<TspSkinLinkLabel>(200, 50, "A link label");
    auto* glowLink = Add<TspSkinLinkLabel>(200, 70, "A glowing link");
    glowLink->SetGlowEffect(true);
    auto* text = new TspSkinTextLabel(form);
    text->SetParent(form);
    text->SetBounds(200, 120, 10, 10);
    text->Lines().Add("A text label");
    text->Lines().Add("\tof two lines");
    auto* glow = Add<TspSkinVistaGlowLabel>(10, 130, "Vista glow");
    glow->SetGlowColor(clYellow);
    auto* panel = Add<TspSkinStatusPanel>(10, 200, "Status panel");
    panel->SetBounds(10, 200, 200, 22);
    TBitmap glyph(16, 16);
    {
      TCanvas gc(glyph);
      gc.Brush().SetColor(clWhite);
      gc.FillRect(TRect{0, 0, 16, 16});
      gc.Brush().SetColor(clRed);
      gc.FillRect(TRect{3, 3, 13, 13});
      gc.Brush().SetColor(clWhite);
      gc.FillRect(TRect{0, 15, 1, 16});
    }
    panel->SetGlyph(glyph);
    // The status panel is set up through its TspSkinLabel base together with the plain labels. The
    // glow label gets no skin data on any pass.
    for (TspSkinLabel* l : {label, shadow, reflection, static_cast<TspSkinLabel*>(panel)}) l->SetSkinData(sd);
    std->SetSkinData(sd);
    disabled->SetSkinData(sd);
    link->SetSkinData(sd);
    glowLink->SetSkinData(sd);
    text->SetSkinData(sd);
    Show();
    // The pointer rests on the glowing link, so the screenshot shows it hot.
    MoveTo(glowLink, {3, 12});
    Shot(std::string("all-") + (*skin ? skin : "plain"));
    EXPECT_EQ(ScreenPixel(panel, {panel->TextArea().Left + 8, 11}), clRed) << "the glyph before the caption";
    // All ten controls are deleted, so the next skin rebuilds them at the same places.
    for (TControl* c : std::vector<TControl*>{label, shadow, reflection, std, disabled, link, glowLink, text, glow, panel})
      delete c;
  }
}

}  // namespace
