// Frame and background painting of the skinned form on the headless core, the inactive look,
// the plain frame without a skin, and the layered border windows following their form.

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/controls/SkinStatusBar.h"
#include "engine/form/Velvora.h"
#include "engine/form/objects/SkinObjects.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "tests/support/HeadlessWorld.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Linen() { return (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string(); }

uint32_t Rgb(uint32_t p) { return p & 0xFFFFFFu; }

class PaintTest : public velvora::test::HeadlessWorld {
 protected:
  // A sizeable non-client form at (60, 50); with a skin when skin is set.
  void MakeForm(bool skin, bool layered, int w = 320, int h = 240) {
    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetCaption("Paint test");
    form->SetBounds(60, 50, w, h);
    v = new TspVelvora(form);
    if (skin) {
      sd = new TspSkinData(form);
      sd->SetShowLayeredBorders(layered);
      v->SetSkinData(sd);
      sd->LoadFromFile(Linen());
    }
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
  }
  void Resize(int w, int h) {
    SetWindowPos(form->WindowHandle(), nullptr, 0, 0, w, h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
  }
  // Another form takes the activation.
  void Deactivate() {
    other = new TForm(&Application());
    other->SetBounds(700, 500, 100, 100);
    other->Show();
    SetActiveWindow(other->WindowHandle());
    hb->Run();
  }
  TBitmap Snapshot(const std::string& name) {
    TBitmap b = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
    SavePngToFile(b, (velvora::test::TestOutputDir() / ("velvora-paint-" + name + ".png")).string());
    return b;
  }
  // The four strips the frame is composed of, from picture, at the form's size.
  void Strips(const TBitmap& picture, TBitmap& left, TBitmap& top, TBitmap& right,
              TBitmap& bottom) const {
    const TspSkinGeometry g{sd->Content().LTPoint, sd->Content().RTPoint, sd->Content().LBPoint, sd->Content().RBPoint, sd->Content().ClRect};
    const TspFormLayout& l = v->Layout();
    const TspSkinGeometry ng{l.NewLTPoint, l.NewRTPoint, l.NewLBPoint, l.NewRBPoint, l.NewClRect};
    CreateSkinBorderImages(g, ng, left, top, right, bottom, picture,
                           {0, 0, picture.Width(), picture.Height()}, l.FormWidth, l.FormHeight,
                           sd->Content().LeftStretch, sd->Content().TopStretch, sd->Content().RightStretch, sd->Content().BottomStretch);
  }
  // Places of the frame no object covers, each checked against its strip.
  void ExpectFrameFrom(const TBitmap& shot, const TBitmap& picture, bool effect) {
    TBitmap l, t, r, b;
    Strips(picture, l, t, r, b);
    if (effect)
      for (TBitmap* s : {&l, &t, &r, &b}) {
        TspEffectBmp e(*s);
        e.ApplyInActiveEffect(sd->Content().InActiveEffect);
        e.AssignTo(*s);
      }
    const int W = v->Layout().FormWidth, H = v->Layout().FormHeight;
    ASSERT_EQ(shot.Width(), W);
    ASSERT_EQ(shot.Height(), H);
    const int th = t.Height();
    struct Place {
      const char* what;
      TPoint window;
      const TBitmap& strip;
      TPoint inStrip;
    } places[] = {
        {"top", {W / 2, 0}, t, {W / 2, 0}},
        {"top left", {2, 20}, t, {2, 20}},
        {"left", {2, H / 2}, l, {2, H / 2 - th}},
        {"right", {W - 3, H / 2}, r, {r.Width() - 3, H / 2 - th}},
        {"bottom", {W / 2, H - 2}, b, {W / 2, b.Height() - 2}},
    };
    for (const Place& p : places)
      EXPECT_EQ(Rgb(shot.Pixel(p.window.X, p.window.Y)), Rgb(p.strip.Pixel(p.inStrip.X, p.inStrip.Y)))
          << p.what << " at " << p.window.X << "," << p.window.Y;
  }

  TForm* form = nullptr;
  TForm* other = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
};

TEST_F(PaintTest, FrameIsComposedAtTheWindowSizeAndTheClientShowsTheBackground) {
  MakeForm(true, false);
  for (const TPoint size : {TPoint{320, 240}, TPoint{520, 380}}) {
    SCOPED_TRACE(size.X);
    Resize(size.X, size.Y);
    ASSERT_EQ(v->Layout().FormWidth, size.X);
    const TBitmap shot = Snapshot("active-" + std::to_string(size.X));
    ExpectFrameFrom(shot, sd->Content().Picture, false);
    // The client background is the skin's background picture stretched over the client area.
    const TBitmap* bg = sd->ActivePicture(sd->Content().BGPictureIndex);
    ASSERT_NE(bg, nullptr);
    const TRect c = v->Layout().NewClRect;
    EXPECT_EQ(Rgb(shot.Pixel(c.Left, c.Top)), Rgb(bg->Pixel(0, 0)));
    EXPECT_EQ(Rgb(shot.Pixel(c.Right - 1, c.Bottom - 1)),
              Rgb(bg->Pixel(bg->Width() - 1, bg->Height() - 1)));
  }
}

// A bottom-aligned child (a status bar) ends where the client area ends, and the frame's bottom
// edge below it is painted, however the form got its frame: a skin set before the child is
// placed, after it (the frame changes while the window keeps its size), taken away or set again.
TEST_F(PaintTest, BottomAlignedChildEndsAtTheClientsBottom) {
  struct Case {
    const char* name;
    bool skinFirst;     // the skin is the form's before the child is placed
    bool plainBetween;  // the skin is taken away and set again once the form shows
  } cases[] = {
      {"skin-then-child", true, false},
      {"child-then-skin", false, false},
      {"skin-off-and-on", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(60, 50, 520, 380);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    sd->LoadFromFile(Linen());
    v = new TspVelvora(form);
    if (c.skinFirst) v->SetSkinData(sd);
    auto* bar = new TspSkinStatusBar(form);
    bar->SetParent(form);
    bar->SetSkinData(sd);
    bar->SetSizeGrip(true);
    v->SetStatusBar(bar);
    if (!c.skinFirst) v->SetSkinData(sd);
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    auto expectAtTheBottom = [&](const char* when) {
      SCOPED_TRACE(when);
      TRect client;
      GetClientRect(form->WindowHandle(), client);
      EXPECT_EQ(bar->Top() + bar->Height(), client.Bottom);
      EXPECT_EQ(bar->Width(), client.Width());
    };
    expectAtTheBottom("skinned");
    ExpectFrameFrom(Snapshot(std::string("bottom-child-") + c.name), sd->Content().Picture, false);
    if (c.plainBetween) {
      v->SetSkinData(nullptr);
      hb->Run();
      expectAtTheBottom("plain");
      v->SetSkinData(sd);
      hb->Run();
      expectAtTheBottom("skinned again");
      ExpectFrameFrom(Snapshot("bottom-child-skinned-again"), sd->Content().Picture, false);
    }
    Application().DestroyForms();
    hb->Run();
  }
}

TEST_F(PaintTest, InactiveLookFollowsTheSkinSettings) {
  struct Case {
    const char* name;
    bool keepInactivePicture;
    bool autoRender;
    TspInActiveEffect effect;
  } cases[] = {
      {"inactive-picture", true, false, TspInActiveEffect::ieBrightness},
      {"effect-grayscale", false, true, TspInActiveEffect::ieGrayScale},
      {"picture-and-effect", true, true, TspInActiveEffect::ieInvert},
      {"active-picture-unchanged", false, false, TspInActiveEffect::ieInvert},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeForm(true, false);
    sd->ChangeContent([&](TspSkinContent& s) {
      if (!c.keepInactivePicture) s.InActivePicture = TBitmap();
      s.AutoRenderingInActiveImage = c.autoRender;
      s.InActiveEffect = c.effect;
    });
    Deactivate();
    ASSERT_FALSE(v->FormActive());
    RedrawWindow(form->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    hb->Run();
    const TBitmap shot = Snapshot(std::string("inactive-") + c.name);
    ExpectFrameFrom(shot, c.keepInactivePicture ? sd->Content().InActivePicture : sd->Content().Picture, c.autoRender);
    // Back to the active picture once the form is active again.
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    ExpectFrameFrom(Snapshot("reactivated"), sd->Content().Picture, false);
    Application().DestroyForms();
    hb->Run();
  }
}

TEST_F(PaintTest, PlainFrameWithoutASkin) {
  MakeForm(false, false);
  const TBitmap shot = Snapshot("plain");
  const int W = shot.Width(), H = shot.Height();
  ASSERT_EQ(W, 320);
  const uint32_t dk = Rgb(ColorToPixel(ColorToRGB(0xFF000015)));
  const uint32_t face = Rgb(ColorToPixel(ColorToRGB(clBtnFace)));
  for (const TPoint p : {TPoint{0, 0}, TPoint{W - 1, H / 2}, TPoint{W / 2, H - 1}})
    EXPECT_EQ(Rgb(shot.Pixel(p.X, p.Y)), dk) << p.X << "," << p.Y;
  for (const TPoint p : {TPoint{1, H / 2}, TPoint{2, H / 2}, TPoint{W - 3, H - 3}})
    EXPECT_EQ(Rgb(shot.Pixel(p.X, p.Y)), face) << p.X << "," << p.Y;
  // The caption text is drawn in the caption band.
  bool text = false;
  for (int x = 3; x < W - 3 && !text; ++x)
    for (int y = 4; y < 3 + v->DefaultCaptionHeight() && !text; ++y)
      text = Rgb(shot.Pixel(x, y)) != face;
  EXPECT_TRUE(text);
}

TEST_F(PaintTest, LayeredBorderFollowsItsForm) {
  MakeForm(true, true);
  TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_NE(border, nullptr);
  ASSERT_TRUE(v->UseLayeredBorder());
  ASSERT_TRUE(border->Visible());
  const TspDataSkinLayerFrame& d = sd->Content().LayerFrame;
  const int sw = d.SourceBitmap()->Width(), sh = d.SourceBitmap()->Height();
  auto expectAround = [&](const char* what) {
    SCOPED_TRACE(what);
    TRect f;
    GetWindowRect(form->WindowHandle(), f);
    const int X = f.Left - d.ClRect.Left, Y = f.Top - d.ClRect.Top;
    const int AW = f.Width() + sw - d.ClRect.Width(), AH = f.Height() + sh - d.ClRect.Height();
    const int th = std::max(d.LTPoint.Y, d.RTPoint.Y);
    const int bh = sh - std::min(d.LBPoint.Y, d.RBPoint.Y);
    struct Want {
      TspFormLayerBorderType type;
      TRect rect;
    } wants[] = {
        {TspFormLayerBorderType::spflTop, {X, Y, X + AW, Y + th}},
        {TspFormLayerBorderType::spflBottom, {X, Y + AH - bh, X + AW, Y + AH}},
        {TspFormLayerBorderType::spflLeft, {X, Y + th, X + d.ClRect.Left, Y + AH - bh}},
        {TspFormLayerBorderType::spflRight, {X + AW - (sw - d.ClRect.Right), Y + th, X + AW, Y + AH - bh}},
    };
    const auto z = GetTopLevelWindows();
    const auto formAt = std::find(z.begin(), z.end(), form->WindowHandle());
    ASSERT_NE(formAt, z.end());
    for (const Want& w : wants) {
      TspFormLayerWindow* win = border->Window(w.type);
      ASSERT_NE(win, nullptr);
      const HWND h = win->WindowHandle();
      TRect r;
      GetWindowRect(h, r);
      EXPECT_EQ(r, w.rect) << int(w.type);
      EXPECT_TRUE(IsWindowVisible(h));
      EXPECT_EQ(border->Image(w.type)->Width(), w.rect.Width());
      EXPECT_EQ(border->Image(w.type)->Height(), w.rect.Height());
      // Right behind the form: nothing else between them.
      const auto at = std::find(z.begin(), z.end(), h);
      ASSERT_NE(at, z.end());
      EXPECT_GT(at - z.begin(), formAt - z.begin());
      EXPECT_LE(at - formAt, 4);
      // The shadow record has neither border nor hit rectangle: the pointer passes through.
      EXPECT_NE(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    }
  };
  expectAround("shown");
  SetWindowPos(form->WindowHandle(), nullptr, 200, 150, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  hb->Run();
  expectAround("moved");
  Resize(450, 330);
  expectAround("resized");
  // The shadow is opaque black where the form is and fades outwards.
  const TspBitmap* top = border->Image(TspFormLayerBorderType::spflTop);
  EXPECT_EQ(top->Pixel(0, 0) >> 24, 0u);
  EXPECT_GT(top->Pixel(top->Width() / 2, top->Height() - 1) >> 24, 0u);
  // Inactive: the inactive opacity.
  Deactivate();
  EXPECT_FALSE(border->Active());
  EXPECT_TRUE(border->Visible());
  expectAround("inactive");
  SavePngToFile(hb->SnapshotScreen(),
                (velvora::test::TestOutputDir() / "velvora-paint-screen-inactive.png").string());
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  SavePngToFile(hb->SnapshotScreen(),
                (velvora::test::TestOutputDir() / "velvora-paint-screen-active.png").string());
  form->Hide();
  hb->Run();
  EXPECT_FALSE(border->Visible());
  EXPECT_EQ(border->Window(TspFormLayerBorderType::spflTop), nullptr);
  form->Show();
  hb->Run();
  EXPECT_TRUE(border->Visible());
  expectAround("shown again");
}

// A layer frame whose hit rectangle reaches 6 pixels beyond the form sizes it from the
// border windows: the sizing cursor over each part, and a drag that moves that edge or corner.
TEST_F(PaintTest, BorderWindowsSizeTheFormByTheirEdgesAndCorners) {
  MakeForm(true, true);
  sd->ChangeContent([](TspSkinContent& s) {
    TspDataSkinLayerFrame& d = s.LayerFrame;
    const TRect& c = d.ClRect;
    d.HitTestRect = {c.Left - 6, c.Top - 6, c.Right + 6, c.Bottom + 6};
    d.HitTestSize = 6;  // the top window's bands
    d.HitTestLTPoint = {c.Left + 10, c.Top + 10};  // corners of 16 x 16
    d.HitTestRTPoint = {c.Right - 10, c.Top + 10};
    d.HitTestLBPoint = {c.Left + 10, c.Bottom - 10};
    d.HitTestRBPoint = {c.Right - 10, c.Bottom - 10};
  });
  SendMessage(form->WindowHandle(), engine::WM_SHOWLAYEREDBORDERSCHANGED, 0, 0);
  hb->Run();
  const TspDataSkinLayerFrame& d = sd->Content().LayerFrame;
  TspFormLayerBorder* border = v->BorderLayer();
  ASSERT_TRUE(border->Visible());
  ASSERT_EQ(GetWindowLongPtr(border->Window(TspFormLayerBorderType::spflLeft)->WindowHandle(),
                             GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  const TRect start{60, 50, 380, 290};  // 320 x 240
  const struct {
    const char* part;
    TPoint at;     // on a border window, just outside the form
    TPoint drag;   // pointer travel
    int cursor;
    TRect after;
  } cases[] = {
      {"left", {57, 170}, {-30, 0}, IDC_SIZEWE, {30, 50, 380, 290}},
      {"right", {382, 170}, {40, 5}, IDC_SIZEWE, {60, 50, 420, 290}},
      {"top", {220, 46}, {0, -20}, IDC_SIZENS, {60, 30, 380, 290}},
      {"bottom", {220, 293}, {7, 25}, IDC_SIZENS, {60, 50, 380, 315}},
      {"top-left", {56, 46}, {-10, -12}, IDC_SIZENWSE, {50, 38, 380, 290}},
      {"bottom-right", {383, 293}, {15, 10}, IDC_SIZENWSE, {60, 50, 395, 300}},
      {"bottom-left", {56, 293}, {-5, 5}, IDC_SIZENESW, {55, 50, 380, 295}},
  };
  for (const auto& k : cases) {
    SetWindowPos(form->WindowHandle(), nullptr, start.Left, start.Top, start.Width(),
                 start.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
    hb->MouseMove(k.at.X, k.at.Y);
    hb->Run();
    EXPECT_EQ(hb->Cursor(), k.cursor) << k.part;
    hb->MouseDown();
    hb->MouseMove(k.at.X + k.drag.X, k.at.Y + k.drag.Y);
    hb->MouseUp();
    hb->Run();
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    EXPECT_EQ(r, k.after) << k.part;
    // The border went with the form.
    TRect top;
    GetWindowRect(border->Window(TspFormLayerBorderType::spflTop)->WindowHandle(), top);
    EXPECT_EQ(top.Left, r.Left - d.ClRect.Left) << k.part;
    EXPECT_EQ(top.Width(), r.Width() + d.SourceBitmap()->Width() - d.ClRect.Width()) << k.part;
    hb->Advance(1000);  // no double click with the next case
  }
  // Not sizeable: the pointer passes through to what lies below.
  v->SetSizeable(false);
  EXPECT_EQ(border->HitTestCode(TspFormLayerBorderType::spflLeft, {57, 170}), HTTRANSPARENT);
}

// The caption's text effects and animation: a glow around the text, a reflection below it,
// and the animation frames stepping after each change of the active state.
TEST_F(PaintTest, CaptionGlowReflectionAndAnimation) {
  MakeForm(true, false);
  auto findCaption = [&]() -> TspSkinCaptionObject* {
    for (const auto& o : v->ObjectList())
      if (auto* c = dynamic_cast<TspSkinCaptionObject*>(o.get())) return c;
    return nullptr;
  };
  TspSkinCaptionObject* caption = findCaption();
  ASSERT_NE(caption, nullptr);
  // The caption takes its effects from its skin record when the objects are built: an edit of
  // the skin rebuilds them.
  const std::string captionName = caption->IDName();
  auto restyle = [&](const std::function<void(TspDataSkinCaption&)>& change) {
    sd->ChangeContent([&](TspSkinContent& content) {
      for (auto& rec : content.ObjectList)
        if (auto* r = dynamic_cast<TspDataSkinCaption*>(rec.get()); r && r->IDName == captionName)
          change(*r);
    });
    hb->Run();
    caption = findCaption();
    ASSERT_NE(caption, nullptr);
  };
  const TRect band = caption->ObjectRect();
  // Pixels of the caption where red (or blue) stands out by more than 60.
  auto count = [&](const TBitmap& shot, bool red) {
    int n = 0;
    for (int y = band.Top; y < band.Bottom; ++y)
      for (int x = band.Left; x < band.Right; ++x) {
        const uint32_t p = shot.Pixel(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += red ? r > g + 60 && r > b + 60 : b > g + 60 && b > r + 60;
      }
    return n;
  };
  auto repaint = [&](const std::string& name) {
    v->UpDateFormNC();
    hb->Run();
    return Snapshot(name);
  };
  const TBitmap plain = repaint("caption-plain");
  ASSERT_EQ(count(plain, true), 0);
  ASSERT_EQ(count(plain, false), 0);

  restyle([](TspDataSkinCaption& r) {
    r.GlowEffect = true;
    r.GlowSize = 4;
    r.GlowActiveColor = 0x0000FF;  // red
  });
  const TBitmap glow = repaint("caption-glow");
  EXPECT_GT(count(glow, true), 50);
  // Inactive without GlowInActiveEffect: no glow.
  Deactivate();
  EXPECT_EQ(count(repaint("caption-glow-inactive"), true), 0);
  SetActiveWindow(form->WindowHandle());
  hb->Run();

  restyle([](TspDataSkinCaption& r) {
    r.GlowEffect = false;
    r.ReflectionEffect = true;
    r.ReflectionActiveColor = 0xFF0000;  // blue
    r.ReflectionOffset = -2;
  });
  const TBitmap reflection = repaint("caption-reflection");
  EXPECT_GT(count(reflection, false), 10);
  EXPECT_EQ(count(reflection, true), 0);

  // Animation: three frames side by side, 50 ms apart; active it climbs to the last frame,
  // inactive it stays at rest (no InActiveAnimation).
  sd->SetEnableSkinEffects(true);
  restyle([](TspDataSkinCaption& r) {
    r.ReflectionEffect = false;
    r.AnimateSkinRect = {r.SkinRect.Left, r.SkinRect.Top, r.SkinRect.Left + 3 * 10, r.SkinRect.Bottom};
    r.FrameCount = 3;
    r.AnimateInterval = 50;
  });
  ASSERT_TRUE(caption->EnableAnimation());
  Deactivate();
  EXPECT_EQ(caption->CurrentFrame(), 0);
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  EXPECT_EQ(caption->CurrentFrame(), 1);
  hb->Advance(60);
  EXPECT_EQ(caption->CurrentFrame(), 2);
  hb->Advance(200);
  EXPECT_EQ(caption->CurrentFrame(), 3);
  repaint("caption-animated");
  restyle([](TspDataSkinCaption& r) { r.InActiveAnimation = true; });
  Deactivate();
  EXPECT_EQ(caption->CurrentFrame(), 3);
  hb->Advance(300);
  EXPECT_EQ(caption->CurrentFrame(), 0);
}

TEST_F(PaintTest, BorderOpacityFollowsTheFormFade) {
  MakeForm(true, true);
  TspFormLayerBorder* border = v->BorderLayer();
  sd->ChangeContent([](TspSkinContent& s) {
    s.LayerFrame.AlphaBlendValue = 255;
    s.LayerFrame.InActiveAlphaBlendValue = 200;
  });
  border->CheckFormAlpha(128, false);
  EXPECT_EQ(border->CurrentAlphaBlendValue(), 128);
  EXPECT_EQ(border->CurrentInActiveAlphaBlendValue(), 100);
}

}  // namespace
