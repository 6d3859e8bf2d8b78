// Every skinned control built on fuzzed control records at fuzzed sizes on the headless core:
// the records' pictures, rectangles, corner points, counts and intervals come from the input
// (rectangles outside their pictures, empty and upside-down ones, zero frame counts and tile
// sizes included); the controls are painted, resized, hovered, pressed and clocked, and re-skinned
// while one is hot. Nothing may crash, divide by zero or read outside a picture.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinGauge.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinSlider.h"
#include "engine/controls/SkinSpeedButton.h"
#include "engine/controls/SkinTrackBar.h"
// Edits.
#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinMemo.h"
#include "engine/controls/SkinNumericEdit.h"
#include "engine/controls/SkinPasswordEdit.h"
#include "engine/controls/SkinSpinEdit.h"
// Containers, check and radio boxes, labels.
#include "engine/controls/SkinCheckRadioBox.h"
#include "engine/controls/SkinLabel.h"
#include "engine/controls/SkinPanel.h"
#include "engine/controls/SkinStatusBar.h"
#include "engine/controls/SkinStdLabels.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

// Cursor over the fuzz input. Once the bytes run out every read gives zero, so any input length,
// even empty, still yields a full set of records and settings.
class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  // Never reads at or past FSize. After the end it returns 0, so late fields of a short input come
  // out as zeros, not as garbage.
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // Mostly small values of either sign, now and then one of any size.
  int Int() {
    // The first byte picks the width of the value. Below 200 (200 of 256 cases) one byte is read
    // and sign-extended, for -128..127; for example 0xF0 gives -16.
    const uint8_t kind = Byte();
    if (kind < 200) return int(int8_t(Byte()));
    // For 200..249, two bytes form an int16, giving -32768..32767.
    if (kind < 250) return int(int16_t(Byte() | Byte() << 8));
    // From 250 up, four bytes are read with the first as the most significant. Any 32-bit pattern
    // can come out this way, the extremes included.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return int(v);
  }
  bool Bool() { return Byte() & 1; }
  // A braced initializer evaluates its elements left to right, so the four Ints are taken in
  // member order. The same bytes always give the same rectangle, and empty or upside-down ones
  // occur.
  TRect Rect() { return {Int(), Int(), Int(), Int()}; }
  TPoint Point() { return {Int(), Int()}; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Fills the fields that every record type shares, reading the input in a fixed order. Each record
// filler consumes a stable run of bytes.
void FillCustom(TBytes& in, TspDataSkinCustomControl& r) {
  // Byte() % 4 - 1 gives -1..2. The values 0..2 index the three pictures BuildSkin makes, and -1
  // lies outside them.
  r.PictureIndex = in.Byte() % 4 - 1;
  r.MaskPictureIndex = in.Byte() % 4 - 1;
  r.CursorIndex = in.Int();
  r.SkinRect = in.Rect();
  r.LTPoint = in.Point(), r.RTPoint = in.Point(), r.LBPoint = in.Point(), r.RBPoint = in.Point();
  r.ClRect = in.Rect();
  r.LeftStretch = in.Bool(), r.TopStretch = in.Bool(), r.RightStretch = in.Bool();
  r.BottomStretch = in.Bool(), r.StretchEffect = in.Bool();
  // Modulo 3 keeps the cast to the first three values of the enum.
  r.StretchType = TspStretchType(in.Byte() % 3);
}

// Button records take the common fields first, then their own. FrameCount and AnimateInterval may
// be zero, negative or huge.
void FillButton(TBytes& in, TspDataSkinButtonControl& b) {
  FillCustom(in, b);
  b.ActiveSkinRect = in.Rect(), b.DownSkinRect = in.Rect(), b.FocusedSkinRect = in.Rect();
  b.DisabledSkinRect = in.Rect(), b.AnimateSkinRect = in.Rect();
  b.FrameCount = in.Int(), b.AnimateInterval = in.Int();
  b.Morphing = in.Bool(), b.MorphKind = TMorphKind(in.Byte() % 7);
  b.ShowFocus = in.Bool();
  b.MenuMarkerRect = in.Rect(), b.MenuMarkerActiveRect = in.Rect();
  b.GlowLayerPictureIndex = in.Byte() % 4 - 1, b.GlowLayerMaskPictureIndex = in.Byte() % 4 - 1;
  b.GlowLayerOffsetLeft = in.Int(), b.GlowLayerOffsetRight = in.Int();
  b.GlowLayerOffsetTop = in.Int(), b.GlowLayerOffsetBottom = in.Int();
  b.GlowLayerAlphaBlendValue = in.Int();
  // C++ % keeps the sign of the left operand, so the height ranges over -63..63.
  b.FontHeight = in.Int() % 64;
}

// Builds a whole new content set and swaps it into sd. It is called twice per input, the second
// time while the controls are live.
void BuildSkin(TBytes& in, TspSkinData& sd) {
  TspSkinContent content;
  for (int i = 0; i < 3; ++i) {
    // Each side is 1..96, so no picture is empty. A picture's size still need not fit the
    // rectangles that records read from it.
    const int w = 1 + in.Byte() % 96, h = 1 + in.Byte() % 96;
    auto picture = std::make_unique<TBitmap>(w, h);
    // Copies the byte into the three low bytes. For example 0x12 gives 0x121212.
    const uint32_t seed = in.Byte() * 0x010101u;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture->ScanLine(y)[x] = 0xFF000000u | (seed + uint32_t(x * 37 + y * 11)) * 2654435761u >> 8;
    // Pictures are pushed in order, so they are indices 0, 1 and 2.
    content.ActivePictures.push_back(std::move(picture));
  }
  // These names are the ones SetSkinDataName selects, as the vscrollbar and buttonedit controls do
  // below.
  for (const char* name : {"button", "toolbutton"}) {
    auto b = std::make_unique<TspDataSkinButtonControl>(name);
    FillButton(in, *b);
    content.CtrlList.push_back(std::move(b));
  }
  {
    // The menu button record is a button record plus a track button rectangle, so it reuses
    // FillButton.
    auto m = std::make_unique<TspDataSkinMenuButtonControl>("toolmenubutton");
    FillButton(in, *m);
    m->TrackButtonRect = in.Rect();
    content.CtrlList.push_back(std::move(m));
  }
  {
    auto t = std::make_unique<TspDataSkinTrackBarControl>("htrackbar");
    FillCustom(in, *t);
    t->ActiveSkinRect = in.Rect(), t->TrackArea = in.Rect(), t->ButtonRect = in.Rect();
    t->ActiveButtonRect = in.Rect(), t->Vertical = in.Bool(), t->ButtonTransparent = in.Bool();
    content.CtrlList.push_back(std::move(t));
  }
  for (const char* name : {"hscrollbar", "vscrollbar"}) {
    auto s = std::make_unique<TspDataSkinScrollBarControl>(name);
    FillCustom(in, *s);
    s->TrackArea = in.Rect(), s->UpButtonRect = in.Rect(), s->ActiveUpButtonRect = in.Rect();
    s->DownButtonRect = in.Rect(), s->ActiveDownButtonRect = in.Rect(), s->ThumbRect = in.Rect();
    s->ActiveThumbRect = in.Rect(), s->GlyphRect = in.Rect();
    // Offsets and minimum thumb sizes may be zero, negative or larger than the track.
    s->ThumbOffset1 = in.Int(), s->ThumbOffset2 = in.Int(), s->ThumbMinSize = in.Int();
    s->ThumbMinPageSize = in.Int(), s->ThumbStretchEffect = in.Bool(), s->ThumbTransparent = in.Bool();
    content.CtrlList.push_back(std::move(s));
  }
  {
    auto g = std::make_unique<TspDataSkinGaugeControl>("gauge");
    FillCustom(in, *g);
    g->ProgressArea = in.Rect(), g->ProgressRect = in.Rect();
    g->BeginOffset = in.Int(), g->EndOffset = in.Int(), g->Vertical = in.Bool();
    g->ProgressStretch = in.Bool(), g->ProgressTransparent = in.Bool();
    // The frame count and timer interval may be zero or negative. The gauge's animation is started
    // below.
    g->ProgressAnimationSkinRect = in.Rect(), g->ProgressAnimationCountFrames = in.Int();
    g->ProgressAnimationTimerInterval = in.Int();
    g->FontHeight = in.Int() % 64;
    content.CtrlList.push_back(std::move(g));
  }
  {
    // The slider record is not filled by FillCustom. Only its picture index, rectangles and edge
    // size come from the input.
    auto s = std::make_unique<TspDataSkinSlider>("slider");
    s->PictureIndex = in.Byte() % 4 - 1;
    s->HRulerRect = in.Rect(), s->HThumbRect = in.Rect(), s->VRulerRect = in.Rect();
    s->VThumbRect = in.Rect(), s->EdgeSize = in.Int();
    content.CtrlList.push_back(std::move(s));
  }
  // Edits.
  auto fillEdit = [&](TspDataSkinEditControl& e) {
    FillCustom(in, e);
    e.ActiveSkinRect = in.Rect(), e.ButtonRect = in.Rect(), e.ActiveButtonRect = in.Rect();
    e.DownButtonRect = in.Rect(), e.UnEnabledButtonRect = in.Rect();
    e.FontHeight = in.Int() % 64;
  };
  for (const char* name : {"edit", "buttonedit"}) {
    auto e = std::make_unique<TspDataSkinEditControl>(name);
    fillEdit(*e);
    content.CtrlList.push_back(std::move(e));
  }
  {
    auto m = std::make_unique<TspDataSkinMemoControl>("memo");
    fillEdit(*m);
    content.CtrlList.push_back(std::move(m));
  }
  {
    auto s = std::make_unique<TspDataSkinSpinEditControl>("spinedit");
    FillCustom(in, *s);
    s->ActiveSkinRect = in.Rect(), s->UpButtonRect = in.Rect(), s->ActiveUpButtonRect = in.Rect();
    s->DownUpButtonRect = in.Rect(), s->DownButtonRect = in.Rect(), s->ActiveDownButtonRect = in.Rect();
    s->DownDownButtonRect = in.Rect(), s->FontHeight = in.Int() % 64;
    content.CtrlList.push_back(std::move(s));
  }
  {
    auto u = std::make_unique<TspDataSkinUpDownControl>("hupdown");
    FillCustom(in, *u);
    u->UpButtonRect = in.Rect(), u->ActiveUpButtonRect = in.Rect(), u->DownButtonRect = in.Rect();
    u->ActiveDownButtonRect = in.Rect();
    content.CtrlList.push_back(std::move(u));
  }
  // Containers, check and radio boxes, labels.
  for (const char* name : {"panel", "statusbar", "groupbox", "statuspanel", "resizetoolpanel"}) {
    auto p = std::make_unique<TspDataSkinPanelControl>(name);
    FillCustom(in, *p);
    p->CaptionRect = in.Rect(), p->CheckImageRect = in.Rect(), p->UnCheckImageRect = in.Rect();
    p->GripperRect = in.Rect(), p->GripperTransparent = in.Bool();
    p->Alignment = TAlignment(in.Byte() % 3);
    p->FontHeight = in.Int() % 64;
    content.CtrlList.push_back(std::move(p));
  }
  for (const char* name : {"checkbox", "radiobox"}) {
    auto c = std::make_unique<TspDataSkinCheckRadioControl>(name);
    FillCustom(in, *c);
    c->ActiveSkinRect = in.Rect(), c->CheckImageArea = in.Rect(), c->TextArea = in.Rect();
    // Fills the eight check-image rectangles through pointers, in the order listed.
    for (TRect* r : {&c->CheckImageRect, &c->UnCheckImageRect, &c->ActiveCheckImageRect,
                     &c->ActiveUnCheckImageRect, &c->UnEnabledCheckImageRect, &c->UnEnabledUnCheckImageRect,
                     &c->GrayedCheckImageRect, &c->ActiveGrayedCheckImageRect})
      *r = in.Rect();
    c->Morphing = in.Bool(), c->MorphKind = TMorphKind(in.Byte() % 7);
    c->FontHeight = in.Int() % 64;
    content.CtrlList.push_back(std::move(c));
  }
  {
    auto l = std::make_unique<TspDataSkinLabelControl>("label");
    FillCustom(in, *l);
    l->FontHeight = in.Int() % 64;
    content.CtrlList.push_back(std::move(l));
    // The standard label record gets only font fields. The mask & 15 keeps four style bits.
    auto s = std::make_unique<TspDataSkinStdLabelControl>("stdlabel");
    s->FontHeight = in.Int() % 64;
    s->FontStyle = TFontStyles(in.Byte() & 15);
    content.CtrlList.push_back(std::move(s));
  }
  // Hands the built content to sd in one step, replacing whatever it held.
  sd.ReplaceContent(std::move(content));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes in(data, size);
  // The raw pointer is taken before the move: after it, backend is null, and hb is what drives
  // events and the clock.
  auto backend = std::make_unique<THeadlessBackend>();
  THeadlessBackend* hb = backend.get();
  InstallWindowBackend(std::move(backend));
  {
    // The form gets the application as owner and is never deleted here. DestroyForms below frees
    // it.
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 480, 360);
    auto* sd = new TspSkinData(form);
    BuildSkin(in, *sd);
    std::vector<TControl*> controls;
    // Parents the control to the form and gives it x, y in 0..199, width 0..259 and height 0..119,
    // so zero sizes occur. It returns the control with its own type so that setters can follow.
    auto place = [&](auto* c) {
      c->SetParent(form);
      c->SetBounds(in.Byte() % 200, in.Byte() % 200, in.Byte() % 260, in.Byte() % 120);
      c->SetSkinData(sd);
      controls.push_back(c);
      return c;
    };
    auto* button = place(new TspSkinButton(form));
    button->SetCaption("&Fuzz");
    button->SetRepeatMode(in.Bool());
    button->SetUseSkinSize(in.Bool());
    button->SetAlphaBlend(in.Bool());
    place(new TspSkinSpeedButton(form))->SetFlat(in.Bool());
    place(new TspSkinMenuSpeedButton(form))->SetTrackButtonMode(in.Bool());
    auto* track = place(new TspSkinTrackBar(form));
    // Min, max and value are set in this order from independent Ints, so min may exceed max and
    // the value may lie outside both.
    track->SetMinValue(in.Int());
    track->SetMaxValue(in.Int());
    track->SetValue(in.Int());
    auto* hbar = place(new TspSkinScrollBar(form));
    hbar->SetRange(in.Int(), in.Int(), in.Int(), in.Int());
    auto* vbar = place(new TspSkinScrollBar(form));
    vbar->SetSkinDataName("vscrollbar");
    vbar->SetKind(TspScrollBarKind::sbVertical);
    vbar->SetRange(in.Int(), in.Int(), in.Int(), in.Int());
    auto* gauge = place(new TspSkinGauge(form));
    // The gauge sets max before min, the reverse of the trackbar, so the other order of an
    // inverted range is exercised too.
    gauge->SetMaxValue(in.Int());
    gauge->SetMinValue(in.Int());
    gauge->SetValue(in.Int());
    gauge->SetShowPercent(true);
    gauge->SetUseSkinSize(in.Bool());
    // Starts the animation with whatever frame count and interval the gauge record got. The clock
    // advanced below drives it.
    gauge->StartProgressAnimation();
    auto* slider = place(new TspSkinSlider(form));
    slider->SetMaxValue(in.Int());
    slider->SetMinValue(in.Int());
    slider->SetIncrement(in.Int());
    slider->SetValue(in.Int());
    // Edits.
    auto* edit = place(new TspSkinEdit(form));
    edit->SetButtonMode(in.Bool());
    edit->SetText("fuzz");
    auto* buttonEdit = place(new TspSkinEdit(form));
    buttonEdit->SetSkinDataName("buttonedit");
    buttonEdit->SetButtonMode(true);
    buttonEdit->SetAlphaBlend(in.Bool());
    place(new TspSkinNumericEdit(form))->SetMinValue(in.Int());
    place(new TspSkinPasswordEdit(form))->SetText("secret");
    auto* spin = place(new TspSkinSpinEdit(form));
    spin->SetUseSkinSize(in.Bool());
    spin->SetMaxValue(in.Int());
    place(new TspSkinUpDown(form))->SetIncrement(in.Int());
    auto* memo = place(new TspSkinMemo(form));
    memo->SetLines({"one", "two", "three", "four", "five", "six", "seven", "eight"});
    memo->SetAlphaBlend(in.Bool());
    // The memo is tied to the two scroll bars placed earlier, so its painting and scrolling reach
    // their records too.
    memo->SetVScrollBar(vbar);
    memo->SetHScrollBar(hbar);
    // Containers, check and radio boxes, labels.
    auto* panel = place(new TspSkinPanel(form));
    panel->SetCaption("Panel");
    panel->SetCaptionMode(in.Bool());
    panel->SetRollUpMode(in.Bool());
    panel->SetCheckedMode(in.Bool());
    panel->SetTransparentMode(in.Bool());
    panel->SetRibbonStyle(in.Bool());
    panel->SetBorderStyle(TspPanelBorder(in.Byte() % 4));
    panel->SetDefaultCaptionHeight(in.Int());
    panel->SetAlphaBlend(in.Bool());
    // Placed on the form first, then moved into the panel. The bounds from place now count from
    // the panel.
    place(new TspSkinButton(form))->SetParent(panel);
    auto* paintPanel = place(new TspSkinPaintPanel(form));
    paintPanel->OnPanelPaint = [](TCanvas& c, const TRect& r) { c.FillRect(r); };
    auto* toolBar = place(new TspSkinToolBar(form));
    place(new TspSkinSpeedButton(form))->SetParent(toolBar);
    toolBar->SetAdjustControls(in.Bool());
    place(new TspSkinGroupBox(form))->SetCaption("Group");
    auto* statusBar = place(new TspSkinStatusBar(form));
    statusBar->SetSizeGrip(true);
    place(new TspSkinStatusPanel(form))->SetParent(statusBar);
    // The first box stays a check box in group 0. Boxes 1 and 2 become radio boxes on the radiobox
    // record, in group 1, since i > 0 converts to 1.
    for (int i = 0; i < 3; ++i) {
      auto* box = place(new TspSkinCheckRadioBox(form));
      box->SetCaption("&Box");
      box->SetRadio(i > 0);
      if (i > 0) box->SetSkinDataName("radiobox");
      box->SetGroupIndex(i > 0);
      box->SetAllowGrayed(in.Bool());
      box->SetWordWrap(in.Bool());
      box->SetState(TspCheckBoxState(in.Byte() % 3));
    }
    auto* label = place(new TspSkinLabel(form));
    label->SetCaption("/a/path/to/some/file.txt");
    label->SetEllipsType(TspEllipsType(in.Byte() % 3));
    label->SetShadowEffect(in.Bool());
    // The shadow size is any Int. The offsets are reduced to -49..49.
    label->SetShadowSize(in.Int());
    label->SetShadowOffset(in.Int() % 50);
    label->SetReflectionEffect(in.Bool());
    label->SetReflectionOffset(in.Int() % 50);
    label->SetAutoSize(in.Bool());
    place(new TspSkinStdLabel(form))->SetCaption("Std");
    auto* link = place(new TspSkinLinkLabel(form));
    link->SetCaption("Link");
    link->SetGlowEffect(in.Bool());
    link->SetGlowSize(in.Int());
    place(new TspSkinTextLabel(form))->Lines().SetText("one\n\ttwo\nthree");
    // Not passed through place, so this label has no bounds and no skin data set here. It is still
    // added to controls so that it is hovered and resized.
    auto* glow = new TspSkinVistaGlowLabel(form);
    glow->SetParent(form);
    glow->SetCaption("Glow");
    glow->SetWordWrap(in.Bool());
    controls.push_back(glow);
    form->Show();
    // Run processes what Show queued, so every control has painted before any mouse event.
    hb->Run();
    // Hover, press, drag and release over each control with the clock running.
    for (TControl* c : controls) {
      // The centre of the control in screen coordinates; for a zero-sized control it is its
      // top-left corner.
      const TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
      hb->MouseMove(p.X, p.Y);
      // Each Advance moves the clock by that many units, firing timers such as repeat, animation
      // and morphing while the pointer hovers, is held down and drags.
      hb->Advance(60);
      hb->MouseDown();
      hb->Advance(600);
      // Drags by -299..299 on each axis, often outside the control, before releasing.
      hb->MouseMove(p.X + in.Int() % 300, p.Y + in.Int() % 300);
      hb->Advance(120);
      hb->MouseUp();
      hb->Run();
    }
    // A new skin while the last control is hot, then other sizes.
    const TPoint p = button->ClientToScreen({1, 1});
    hb->MouseMove(p.X, p.Y);
    hb->Advance(40);
    // Reads on from where the first build stopped. With a short input every field of this skin is
    // zero.
    BuildSkin(in, *sd);
    hb->Advance(200);
    // Keeps each position but resizes to width 0..299 and height 0..199, so controls repaint at
    // new, possibly zero, sizes on the new skin.
    for (TControl* c : controls) c->SetBounds(c->Left(), c->Top(), in.Byte() % 300, in.Byte() % 200);
    hb->Advance(200);
    // Composes the whole screen from the windows, so every control's final painting is read.
    hb->SnapshotScreen();
  }
  // Clears the main form before destroying the forms, then resets the window core. The next input
  // then installs its own backend on a core with no windows left.
  Application().SetMainForm(nullptr);
  Application().DestroyForms();
  ResetWindowCore();
  return 0;
}
