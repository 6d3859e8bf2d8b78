/*
 * Implements a skinned button as a template over two control bases, plus the focusable windowed
 * button built on it. GetSkinData copies the look from a skin record into TspButtonSkin. Paint
 * then picks the normal, active, down, focused or disabled rectangle, or a blend of normal and
 * active, from the down, hover and focus state. Three idle timers drive changes: morph steps
 * FMorphKf toward 1 or 0, animation walks the frames of a strip, and repeat clicks after a delay.
 * After each call that may run user code, a life watch is checked before the object is touched
 * again. TspSkinButton adds focus, default and cancel keys, modal results, transparency and a glow
 * layer shown through posted messages.
 */
#include "engine/controls/SkinButton.h"

#include <algorithm>

#include "engine/graphics/SkinPieces.h"
#include "platform/vcl/Action.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// All three low bytes are 128. It replaces a disabled font colour that equals the normal one.
constexpr TColor kGrey = 128 | 128 << 8 | 128 << 16;
// Morph ticks use 20. The repeat's first tick waits 500 before FRepeatInterval takes over.
constexpr int kMorphInterval = 20, kRepeatDelay = 500;
}  // namespace

// Empty rectangles fall back in a chain: active takes SkinRect and down takes active. The menu
// markers chain the same way, so a record giving only SkinRect draws all three states from it.
TspButtonSkin::TspButtonSkin(const TspDataSkinButtonControl& r) {
  FFontName = r.FontName, FFontHeight = r.FontHeight, FFontStyle = r.FontStyle;
  FFontColor = r.FontColor, FActiveFontColor = r.ActiveFontColor;
  FDownFontColor = r.DownFontColor, FDisabledFontColor = r.DisabledFontColor;
  FActiveSkinRect = r.ActiveSkinRect.IsEmpty() ? r.SkinRect : r.ActiveSkinRect;
  FDownSkinRect = r.DownSkinRect.IsEmpty() ? FActiveSkinRect : r.DownSkinRect;
  FDisabledSkinRect = r.DisabledSkinRect, FFocusedSkinRect = r.FocusedSkinRect;
  FMorphing = r.Morphing, FMorphKind = r.MorphKind;
  FAnimateSkinRect = r.AnimateSkinRect;
  FFrameCount = r.FrameCount, FAnimateInterval = r.AnimateInterval;
  FShowFocus = r.ShowFocus;
  FMenuMarkerFlatRect = r.MenuMarkerFlatRect, FMenuMarkerRect = r.MenuMarkerRect;
  FMenuMarkerActiveRect = r.MenuMarkerActiveRect.IsEmpty() ? r.MenuMarkerRect : r.MenuMarkerActiveRect;
  FMenuMarkerDownRect = r.MenuMarkerDownRect.IsEmpty() ? FMenuMarkerActiveRect : r.MenuMarkerDownRect;
  FMenuMarkerTransparentColor = r.MenuMarkerTransparentColor;
  if (FDisabledFontColor == FFontColor) FDisabledFontColor = kGrey;
  FGlowLayerPictureIndex = r.GlowLayerPictureIndex;
  FGlowLayerMaskPictureIndex = r.GlowLayerMaskPictureIndex;
  FGlowLayerOffsetLeft = r.GlowLayerOffsetLeft, FGlowLayerOffsetRight = r.GlowLayerOffsetRight;
  FGlowLayerOffsetTop = r.GlowLayerOffsetTop, FGlowLayerOffsetBottom = r.GlowLayerOffsetBottom;
  FGlowLayerShowOffsetX = r.GlowLayerShowOffsetX, FGlowLayerShowOffsetY = r.GlowLayerShowOffsetY;
  FGlowLayerAlphaBlendValue = r.GlowLayerAlphaBlendValue;
}

// Cuts frame n (counted from 1) out of a strip of count frames. A strip wider than the picture is
// split across, otherwise down. For example, a 400-wide strip at left 0 with count 4 and picture
// width 100 gives frame 2 from 100 to 200. A bad n or count gives an empty rect, which callers
// treat as no frame. Leftover pixels from the integer division are dropped.
TRect AnimationFrameRect(const TRect& strip, int count, int n, int pictureWidth) {
  if (count <= 0 || n < 1 || n > count) return {};
  if (strip.Width() > pictureWidth) {
    const int w = strip.Width() / count;
    return {strip.Left + (n - 1) * w, strip.Top, strip.Left + n * w, strip.Bottom};
  }
  const int h = strip.Height() / count;
  return {strip.Left, strip.Top + (n - 1) * h, strip.Right, strip.Top + n * h};
}

// ---------------------------------------------------------------- TspButtonControl

template <class B>
TspButtonControl<B>::TspButtonControl(TComponent* owner)
    : B(owner),
      FMorphTimer(MakeIdleTimer([this] { MorphTick(); })),
      FAnimateTimer(MakeIdleTimer([this] { AnimationTick(); })),
      FRepeatTimer(MakeIdleTimer([this] { RepeatTick(); })) {
  // Clicks come from the state machine, not from the class library's release.
  this->SetControlStyle(this->ControlStyle() & ~csClickEvents);
}

template <class B>
TspButtonControl<B>::~TspButtonControl() = default;

template <class B>
int TspButtonControl<B>::GetGlyphNum(bool down, bool mouseIn) const {
  // Chooses a glyph slot: 3 when pressed under the mouse, 4 when hot, 2 when disabled, each only
  // if the strip holds that many glyphs, else 1. With FNumGlyphs 3, a hot button that is not
  // pressed draws glyph 1.
  if (down && mouseIn && FNumGlyphs > 2) return 3;
  if (mouseIn && FNumGlyphs > 3) return 4;
  if (!this->Enabled() && FNumGlyphs >= 2) return 2;
  return 1;
}

template <class B>
bool TspButtonControl<B>::Morph() const {
  const TspSkinData* sd = this->SkinData();
  // Needs the record's morph flag together with loaded skin data that has effects on.
  return FSkin.Morphing() && sd && !sd->Empty() && sd->EnableSkinEffects();
}

template <class B>
void TspButtonControl<B>::GetSkinData() {
  B::GetSkinData();
  // The record is looked up only when HasSkinRecord holds; otherwise FSkin goes back to defaults.
  const auto* r = this->HasSkinRecord() ? this->template FindRecord<TspDataSkinButtonControl>() : nullptr;
  FHasButtonRecord = r != nullptr;
  // Without a record of its own the button neither morphs nor animates.
  FSkin = r ? TspButtonSkin(*r) : TspButtonSkin();
}

template <class B>
TRect TspButtonControl<B>::AnimationFrame() const {
  const TspSkinData* sd = this->SkinData();
  // No frame unless the button has its own record, effects are on and the animation timer runs.
  // The skin rect's width decides which way AnimationFrameRect cuts the strip.
  if (!FHasButtonRecord || !sd || !sd->EnableSkinEffects() || !FAnimateTimer->Enabled()) return {};
  return AnimationFrameRect(FSkin.AnimateSkinRect(), FSkin.FrameCount(), FCurrentFrame,
                            this->Geometry().SkinRect().Width());
}

template <class B>
TRect TspButtonControl<B>::NormalSkinRect() const {
  // A forward animation (FAnimateInc) plays over the active rect and a backward one over the
  // normal rect; the other rect stays fixed. While leaving, normal counts frames down and active
  // stays the skin's rect.
  const TRect f = FAnimateInc ? TRect{} : AnimationFrame();
  return f.IsEmpty() ? this->Geometry().SkinRect() : f;
}

template <class B>
TRect TspButtonControl<B>::ActiveSkinRect() const {
  const TRect f = FAnimateInc ? AnimationFrame() : TRect{};
  return f.IsEmpty() ? FSkin.ActiveSkinRect() : f;
}

template <class B>
TspSkinFit TspButtonControl<B>::FitSkin(int w, int h) const {
  const TspControlSkinGeometry& g = this->Geometry();
  // Skin-size mode and ResizeMode 1 use the base fit. Other modes keep the source layout and only
  // widen the client rect by the size difference: a 75-wide skin rect at width 100 moves
  // ClRect.Right by 25.
  if (FUseSkinSize || g.ResizeMode() == 1) return B::FitSkin(w, h);
  // A free size: only the client rectangle follows it.
  TspSkinFit f{w, h, g.Source()};
  f.Layout.ClRect.Right += w - g.SkinRect().Width();
  f.Layout.ClRect.Bottom += h - g.SkinRect().Height();
  return f;
}

template <class B>
void TspButtonControl<B>::DrawStatePicture(TBitmap& b) {
  const bool focused = FocusedLook(), morph = Morph();
  const TRect normal = NormalSkinRect(), active = ActiveSkinRect();
  // When FMorphKf is strictly between 0 and 1, both faces are drawn at full size and DrawMorph
  // mixes them by that factor.
  if (morph && FMorphKf > 0 && FMorphKf < 1 && this->Enabled()) {
    TBitmap n(this->Width(), this->Height()), a(this->Width(), this->Height());
    CreateButtonImage(n, normal, false, false);
    CreateButtonImage(a, active, true, false);
    TCanvas c(b);
    DrawMorph(c, 0, 0, n, a, FMorphKf, FSkin.MorphKind());
    return;
  }
  // Precedence: disabled rect, then pressed, then the focused rect (only while no animation runs),
  // then active when hot or fully morphed, else normal. Pressed shows only for grouped buttons,
  // under the mouse, or when focused without the mouse held.
  if (!this->Enabled() && !FSkin.DisabledSkinRect().IsEmpty())
    CreateButtonImage(b, FSkin.DisabledSkinRect(), false, false);
  else if (FDown && (FGroupIndex != 0 || FMouseIn || (focused && !FMouseDown)))
    CreateButtonImage(b, FSkin.DownSkinRect(), true, true);
  else if (focused && !FSkin.FocusedSkinRect().IsEmpty() && !FAnimateTimer->Enabled())
    CreateButtonImage(b, FSkin.FocusedSkinRect(), true, false);
  else if (focused || FMouseIn || (morph && FMorphKf >= 1))
    CreateButtonImage(b, active, true, false);
  else
    CreateButtonImage(b, normal, false, false);
}

template <class B>
void TspButtonControl<B>::Paint() {
  if (this->Width() <= 0 || this->Height() <= 0) return;
  // Skin data is read again on each paint, so HasRecord matches the current skin; without a record
  // the base class paints.
  GetSkinData();
  if (!HasRecord()) {
    B::Paint();
    return;
  }
  TBitmap b(this->Width(), this->Height());
  DrawStatePicture(b);
  this->DrawControlPicture(b);
}

template <class B>
TspButtonContent TspButtonControl<B>::ButtonContent() const {
  TspButtonContent content;
  content.Margin = FMargin, content.Spacing = FSpacing, content.Layout = FLayout;
  content.Caption = this->Caption();
  return content;
}

template <class B>
void TspButtonControl<B>::DrawButtonContent(TCanvas& c, const TRect& r, bool active, bool down) {
  bool drawDefault = true;
  // OnPaint may draw everything itself and clear drawDefault. It may also destroy the button, so
  // the watch is checked first.
  if (OnPaint) {
    auto alive = this->FLife.LocalWatch();
    OnPaint(this, c, r, down, active, drawDefault);
    if (!alive) return;
  }
  if (!drawDefault) return;
  TspButtonContent content = ButtonContent();
  // A selected item of the images menu wins over the image list and the glyph, and can also supply
  // the caption.
  if (TspSkinImagesMenu* menu = FSkinImagesMenu.Get(); menu && FUseImagesMenuImage)
    if (const TspImagesMenuItem* item = menu->GetSelectedItem()) {
      if (FUseImagesMenuCaption) content.Caption = item->Caption();
      DrawImageAndText(c, r, content, menu->Images(), item->ImageIndex(), this->Enabled());
      return;
    }
  TImageList* images = FImageList.Get();
  // The image list is used only for an index in range; otherwise the glyph strip is drawn with the
  // slot GetGlyphNum picks.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count())
    DrawImageAndText(c, r, content, images, FImageIndex, this->Enabled());
  else
    DrawGlyphAndText(c, r, content, &FGlyph, GetGlyphNum(down, active), FNumGlyphs);
}

template <class B>
void TspButtonControl<B>::SetSkinImagesMenu(TspSkinImagesMenu* value) {
  // Listening on the old menu stops before the switch, so only the current menu triggers
  // ImagesMenuChanged.
  if (value == FSkinImagesMenu.Get()) return;
  FImagesMenuListening.Stop();
  FSkinImagesMenu = value;
  if (value) FImagesMenuListening = value->ListenChanges([this](TObject*) { ImagesMenuChanged(); });
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetUseImagesMenuImage(bool value) { this->ChangeAndRepaint(FUseImagesMenuImage, value); }

template <class B>
void TspButtonControl<B>::SetUseImagesMenuCaption(bool value) { this->ChangeAndRepaint(FUseImagesMenuCaption, value); }

template <class B>
void TspButtonControl<B>::ActionChange(TAction* action) {
  auto alive = this->FLife.LocalWatch();
  // The base handler may destroy the button.
  B::ActionChange(action);
  if (!alive) return;
  const TActionList* list = action->ActionList();
  TImageList* images = list ? list->Images() : nullptr;
  const int index = action->ImageIndex();
  // An action's image is taken only when the button has no glyph and the index fits the action
  // list's images.
  if (!FGlyph.Empty() || !images || index < 0 || index >= images->Count()) return;
  SetImageList(images);
  SetImageIndex(index);
}

template <class B>
void TspButtonControl<B>::CreateButtonImage(TBitmap& b, const TRect& r, bool active, bool down) {
  const TspControlSkinGeometry& g = this->Geometry();
  const int w = this->Width(), h = this->Height();
  // Builds the face one of three ways. Skin size or ResizeMode 1 uses CreateSkinControlImage. Mode
  // 0 sizes a piece to w x h. Other modes stretch r only when it lies inside the picture, and
  // otherwise leave b as it was.
  const bool skinSize = FUseSkinSize || g.ResizeMode() == 1;
  if (skinSize) {
    this->CreateSkinControlImage(b, g.Picture(), r);
  } else if (g.ResizeMode() == 0) {
    b = SizedPiece(g.Picture(), PieceOrEmpty(r, g.Picture()), w, h);
  } else if (PieceInPicture(g.Picture(), r)) {
    b.SetSize(w, h);
    CreateStretchImage(b, *g.Picture(), r, g.ClRect(), true);
  }
  TCanvas c(b);
  TFont font = this->DefaultFont();
  if (this->UseSkinFont()) {
    font.SetName(FSkin.FontName());
    font.SetHeight(FSkin.FontHeight());
    font.SetStyle(FSkin.FontStyle());
  }
  // The default font's colour is used when enabled with skin colours off. Otherwise the skin's
  // disabled, down, active or normal colour applies, in that order.
  if (this->Enabled() && !FUseSkinFontColor)
    font.SetColor(this->DefaultFont().Color());
  else if (!this->Enabled())
    font.SetColor(FSkin.DisabledFontColor());
  else if (active && down)
    font.SetColor(FSkin.DownFontColor());
  else if (active)
    font.SetColor(FSkin.ActiveFontColor());
  else
    font.SetColor(FSkin.FontColor());
  c.Font() = font;
  const TRect cl = g.ClRect();
  // In skin-size mode the layout's client rect is used. Otherwise the skin's client rect grows by
  // how much b exceeds r: a 75x25 piece on a 100x30 bitmap adds 25 right and 5 bottom.
  const TRect cr = skinSize ? this->SkinLayout().ClRect
                            : TRect{cl.Left, cl.Top, cl.Right + b.Width() - r.Width(),
                                    cl.Bottom + b.Height() - r.Height()};
  if (FSkin.ShowFocus() && FocusedLook()) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(this->SkinData()->Content().SkinColors.cBtnFace);
    DrawSkinFocusRect(c, cr);
    c.Brush().SetStyle(TBrushStyle::bsClear);
  }
  DrawButtonContent(c, cr, active, down);
}

template <class B>
void TspButtonControl<B>::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  const TRect r = this->ClientRect();
  // The same pressed rule as DrawStatePicture, used for the skinless face.
  const bool pressed = FDown && (FGroupIndex != 0 || FMouseIn || (FocusedLook() && !FMouseDown));
  DrawDefaultButtonFace(c, r, pressed ? TspDefaultFace::dfPressed
                              : FMouseIn || FocusedLook() ? TspDefaultFace::dfHot
                                                          : TspDefaultFace::dfNormal);
  c.Font() = this->DefaultFont();
  if (!this->Enabled()) c.Font().SetColor(clBtnShadow);
  DrawButtonContent(c, r, FMouseIn, FDown);
}

template <class B>
void TspButtonControl<B>::ButtonClick() {
  this->Click();
}

template <class B>
void TspButtonControl<B>::RefreshButton() {
  // Returns the button to idle: not hovered, not down, unmorphed, with both timers stopped.
  FMouseIn = false;
  FDown = false;
  FMorphKf = 0;
  StopMorph();
  StopAnimation();
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::ApplyGroup() {
  TWinControl* parent = this->Parent();
  if (!parent) return;
  // Releases every other button under this parent that has the same group index and is down.
  // Buttons under other parents are untouched.
  const std::vector<TControl*> siblings = parent->ControlList();
  for (TControl* c : siblings) {
    auto* other = dynamic_cast<TspButtonControl*>(c);
    if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown)
      other->SetDown(false);
  }
}

template <class B>
void TspButtonControl<B>::SetDown(bool value) {
  FDown = value;
  // Pressing snaps the morph fully to active. Releasing starts it back toward normal from where it
  // stands.
  if (Morph()) {
    if (value) {
      FMorphKf = 1;
      StopMorph();
    } else {
      StartMorph();
    }
  }
  this->Invalidate();
  // Siblings are released only for positive group indexes, and not when FAllowAllUp is set.
  if (FGroupIndex > 0 && value && !FAllowAllUp) ApplyGroup();
}

template <class B>
void TspButtonControl<B>::SetGroupIndex(int value) {
  FGroupIndex = value;
}

template <class B>
void TspButtonControl<B>::SetCheckedMode(bool value) {
  // Checked mode uses group -1: it counts as grouped (nonzero) but never releases siblings, since
  // ApplyGroup needs a positive index. Leaving checked mode resets only -1 to 0.
  FCheckedMode = value;
  if (value)
    SetGroupIndex(-1);
  else if (FGroupIndex == -1)
    SetGroupIndex(0);
}

template <class B>
void TspButtonControl<B>::SetUseSkinSize(bool value) {
  if (FUseSkinSize == value) return;
  FUseSkinSize = value;
  // The size mode changes how the geometry fits, so skin data is reloaded.
  ChangeSkinData();
}

template <class B>
void TspButtonControl<B>::SetUseSkinFontColor(bool value) { this->ChangeAndRepaint(FUseSkinFontColor, value); }

template <class B>
void TspButtonControl<B>::SetGlyph(const TBitmap& value) {
  FGlyph = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetNumGlyphs(int value) {
  // Clamped to the four slots GetGlyphNum can return.
  value = std::clamp(value, 1, 4);
  if (FNumGlyphs == value) return;
  FNumGlyphs = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetMargin(int value) {
  // Values below -1 are ignored.
  if (value < -1 || value == FMargin) return;
  FMargin = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetSpacing(int value) {
  if (value == FSpacing) return;
  FSpacing = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetLayout(TspButtonLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetImageList(TImageList* value) {
  FImageList = value;
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  this->Invalidate();
}

// --- timers

template <class B>
void TspButtonControl<B>::StartMorph() {
  // A morph that is already running keeps its timer as it is.
  if (!FMorphTimer->Enabled()) {
    FMorphTimer->SetInterval(kMorphInterval);
    FMorphTimer->SetEnabled(true);
  }
}

template <class B>
void TspButtonControl<B>::StopMorph() {
  FMorphTimer->SetEnabled(false);
}

template <class B>
void TspButtonControl<B>::MorphTick() {
  // Hot means hovered or focused. Each tick moves FMorphKf by 0.2 toward 1 when hot and toward 0
  // when not, so 0 to 1 takes five ticks. At the end, or when morphing is off, it snaps to the end
  // value and the timer stops.
  const bool hot = FMouseIn || FocusedLook();
  if (!HasRecord() || !Morph()) {
    FMorphKf = hot ? 1 : 0;
    StopMorph();
    return;
  }
  if (hot && FMorphKf < 1)
    FMorphKf = std::min(1.0, FMorphKf + 0.2);
  else if (!hot && FMorphKf > 0)
    FMorphKf = std::max(0.0, FMorphKf - 0.2);
  else {
    FMorphKf = hot ? 1 : 0;
    StopMorph();
  }
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::StartAnimation(bool forward) {
  // Any running animation stops first. A new one starts only with a record, effects on and a
  // usable strip; otherwise the button stays unanimated.
  StopAnimation();
  const TspSkinData* sd = this->SkinData();
  // A strip without frames is no animation.
  if (!HasRecord() || !sd->EnableSkinEffects() || FSkin.AnimateSkinRect().IsEmpty() ||
      FSkin.FrameCount() <= 0)
    return;
  FAnimateInc = forward;
  // Forward runs from frame 1 up to FrameCount, backward from FrameCount down.
  FCurrentFrame = forward ? 1 : FSkin.FrameCount();
  // An interval below 1 is raised to 1.
  FAnimateTimer->SetInterval(unsigned(std::max(1, FSkin.AnimateInterval())));
  FAnimateTimer->SetEnabled(true);
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::StopAnimation() {
  FAnimateTimer->SetEnabled(false);
  // Frame 0 is out of AnimationFrameRect's range, so a stopped animation has no frame rect.
  FCurrentFrame = 0;
}

template <class B>
void TspButtonControl<B>::AnimationTick() {
  if (FAnimateInc) {
    // With FrameCount 3, forward shows 1, 2 and 3, and the third tick steps to 4 and stops.
    // Backward stops once the frame reaches 0.
    if (FCurrentFrame <= FSkin.FrameCount()) ++FCurrentFrame;
    if (FCurrentFrame > FSkin.FrameCount()) StopAnimation();
  } else {
    if (FCurrentFrame >= 0) --FCurrentFrame;
    if (FCurrentFrame <= 0) StopAnimation();
  }
  this->Invalidate();
}

template <class B>
void TspButtonControl<B>::StartRepeat() {
  // Restarting the timer resets the delay. The first tick only ends the delay and switches to
  // FRepeatInterval; later ticks click.
  FRepeatWaiting = true;
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(kRepeatDelay);
  FRepeatTimer->SetEnabled(true);
}

template <class B>
void TspButtonControl<B>::StopRepeat() {
  FRepeatTimer->SetEnabled(false);
}

template <class B>
void TspButtonControl<B>::RepeatTick() {
  if (FRepeatWaiting) {
    FRepeatWaiting = false;
    FRepeatTimer->SetInterval(unsigned(FRepeatInterval));
    return;
  }
  ButtonClick();
}

// --- mouse

template <class B>
void TspButtonControl<B>::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = this->FLife.LocalWatch();
  // A left press on an enabled button stops the animation and presses it. Checked mode clicks at
  // once and skips the release click. Ungrouped repeat mode starts repeating. Grouped buttons
  // click on the press. Pressing a grouped button that is already down only arms the all-up check.
  if (button == mbLeft && this->Enabled()) {
    StopAnimation();
    FMouseDown = true;
    if (!FDown) {
      FMouseIn = true;
      SetDown(true);
      if (FCheckedMode) {
        FStopMouseUp = true;
        ButtonClick();
      } else if (FRepeatMode && FGroupIndex == 0) {
        StartRepeat();
      } else if (FGroupIndex != 0) {
        ButtonClick();
      }
      // ButtonClick may destroy the button.
      if (!alive) return;
      FAllowAllUpCheck = false;
    } else if (FGroupIndex != 0) {
      FAllowAllUpCheck = true;
    }
  }
  B::MouseDown(button, shift, x, y);
}

template <class B>
void TspButtonControl<B>::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = this->FLife.LocalWatch();
  if (button == mbLeft && FMouseDown) {
    FMouseDown = false;
    const bool wasDown = FDown;
    // On release, checked mode releases and clicks unless the press already clicked. Ungrouped
    // buttons click only when released over the button while down. A grouped button comes up only
    // with all-up allowed, a press on a button that was already down, and the pointer inside.
    if (FCheckedMode) {
      if (FStopMouseUp) {
        FStopMouseUp = false;
      } else {
        SetDown(false);
        ButtonClick();
      }
    } else if (FGroupIndex == 0) {
      StopRepeat();
      if (FMouseIn) {
        SetDown(false);
        if (wasDown) ButtonClick();
      } else {
        // Released outside: cleared without SetDown, so there is no morph and no click.
        FDown = false;
        this->Invalidate();
      }
    } else if (wasDown && FAllowAllUp && FAllowAllUpCheck && FMouseIn) {
      SetDown(false);
      ButtonClick();
    }
    if (!alive) return;
  }
  B::MouseUp(button, shift, x, y);
}

template <class B>
void TspButtonControl<B>::MouseMove(TShiftState shift, int x, int y) {
  auto alive = this->FLife.LocalWatch();
  if (FMouseDown) {
    // While held and down, crossing the edge becomes enter and leave messages, so the pressed look
    // follows the pointer.
    const bool inside = x >= 0 && y >= 0 && x < this->Width() && y < this->Height();
    if (!inside && FMouseIn && FDown)
      this->Perform(CM_MOUSELEAVE, 0, 0);
    else if (inside && !FMouseIn && FDown)
      this->Perform(CM_MOUSEENTER, 0, 0);
    if (!alive) return;
  }
  B::MouseMove(shift, x, y);
}

template <class B>
void TspButtonControl<B>::Enter() {
  FMouseIn = true;
  const bool focused = FocusedLook();
  // The hover look changes unless this is a grouped button that is down.
  if (!(FDown && FGroupIndex != 0) || (FGroupIndex == 0 && (FDown || !focused))) {
    // A button already down snaps the morph to active. One that is up plays the forward animation
    // and morphs toward active.
    if (FDown) {
      if (Morph()) FMorphKf = 1;
      this->Invalidate();
    } else {
      StartAnimation(true);
      if (Morph())
        StartMorph();
      else
        this->Invalidate();
    }
  }
  // Re-entering while held restarts the repeat that Leave stopped.
  if (FMouseDown && FDown && FGroupIndex == 0 && FRepeatMode) StartRepeat();
  MouseEntered();
}

template <class B>
void TspButtonControl<B>::Leave() {
  // The active default button keeps FMouseIn while unfocused, so it stays hot after the pointer
  // leaves.
  if (!ShowsHotWhenUnfocused()) FMouseIn = false;
  const bool focused = FocusedLook();
  if (!(FDown && FGroupIndex != 0) || (FGroupIndex == 0 && (FDown || !focused))) {
    // Plays the backward animation and morphs toward normal.
    StartAnimation(false);
    if (Morph())
      StartMorph();
    else
      this->Invalidate();
  }
  if (FDown && FGroupIndex == 0) StopRepeat();
  MouseLeft();
}

template <class B>
void TspButtonControl<B>::WndProc(TMessage& m) {
  auto alive = this->FLife.LocalWatch();
  switch (m.Msg) {
    // Enter and leave run after the base handler, only while alive and not designing. Enter also
    // needs the button enabled.
    case CM_MOUSEENTER:
      B::WndProc(m);
      if (alive && !this->IsDesigning() && this->Enabled()) Enter();
      return;
    case CM_MOUSELEAVE:
      B::WndProc(m);
      if (alive && !this->IsDesigning()) Leave();
      return;
    case CM_ENABLEDCHANGED:
      // Enabling or disabling drops the hover and morph state before the base class handles the
      // message.
      if (Morph()) {
        StopMorph();
        FMorphKf = 0;
      }
      FMouseIn = false;
      this->Invalidate();
      break;
    case CM_TEXTCHANGED:
      this->Invalidate();
      break;
    default:
      break;
  }
  B::WndProc(m);
}

template <class B>
void TspButtonControl<B>::BeforeChangeSkinData() {
  // Timers stop and the record flag is cleared, so no tick uses the old record while the skin
  // changes.
  StopMorph();
  StopAnimation();
  B::BeforeChangeSkinData();
  FHasButtonRecord = false;
}

template <class B>
void TspButtonControl<B>::ChangeSkinData() {
  StopMorph();
  StopAnimation();
  FMorphKf = 0;
  auto alive = this->FLife.LocalWatch();
  B::ChangeSkinData();
  if (!alive) return;
  GetSkinData();
  // After a reload, a hovered or focused button that morphs starts fully active instead of fading
  // in.
  if (Morph() && HasRecord() && (FocusedLook() || FMouseIn)) FMorphKf = 1;
}

// Explicit instantiations for the two bases used.
template class TspButtonControl<TspSkinCustomControl>;
template class TspButtonControl<TspGraphicSkinCustomControl>;

// ---------------------------------------------------------------- TspSkinButton

TspSkinButton::TspSkinButton(TComponent* owner) : TspButtonControl(owner) {
  SetSkinDataName("button");
  // Defaults to a 75x25 tab stop.
  FWidth = 75;
  FHeight = 25;
  SetTabStop(true);
}

TspSkinButton::~TspSkinButton() {
  FLife.Kill();
  StopRepeat();
}

// Both focus queries require FCanFocused, so with it off the button never takes focus or looks
// focused.
bool TspSkinButton::CanTakeFocus() const { return FCanFocused && CanFocus(); }

bool TspSkinButton::FocusedLook() const { return FCanFocused && Focused(); }

// True for the active default button while focus is elsewhere; Leave uses it to keep the hover
// look.
bool TspSkinButton::ShowsHotWhenUnfocused() const {
  return FCanFocused && FDefault && FActive && !Focused();
}

void TspSkinButton::SetCanFocused(bool value) {
  FCanFocused = value;
  // The tab stop follows focusability.
  SetTabStop(value);
}

void TspSkinButton::SetGroupIndex(int value) {
  TspButtonControl::SetGroupIndex(value);
  // A grouped button gives up focus.
  if (value != 0) SetCanFocused(false);
}

void TspSkinButton::SetCheckedMode(bool value) {
  TspButtonControl::SetCheckedMode(value);
}

void TspSkinButton::SetDefault(bool value) {
  FDefault = value;
  // Once the handle exists, a focusable default button outside design makes its form resend
  // CM_FOCUSCHANGED with the active control, so FActive and the hover look are recomputed.
  if (!HandleAllocated() || !FCanFocused || IsDesigning()) return;
  if (TForm* form = GetParentForm(this))
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
}

void TspSkinButton::SetTransparent(bool value) { this->ChangeAndRepaint(FTransparent, value); }

void TspSkinButton::CreateWnd() {
  TspButtonControl::CreateWnd();
  // A default button starts out active.
  FActive = FDefault;
}

void TspSkinButton::ButtonClick() {
  // A focusable button sets its form's modal result before the click itself.
  if (FCanFocused)
    if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TspButtonControl::ButtonClick();
}

void TspSkinButton::CreateButtonImage(TBitmap& b, const TRect& r, bool active, bool down) {
  // Only the idle face of a transparent button differs; active and down faces use the skin.
  if (!FTransparent || active || down) {
    TspButtonControl::CreateButtonImage(b, r, active, down);
    return;
  }
  // Idle and transparent: the parent's background under the caption.
  b.SetSize(Width(), Height());
  {
    TCanvas bc(b);
    GetParentImage(this, bc);
  }
  TCanvas c(b);
  // With the skin font, a fresh TFont takes the skin's name, height and style. The colour is the
  // disabled skin colour or the skin's button text colour.
  c.Font() = UseSkinFont() ? TFont() : DefaultFont();
  if (UseSkinFont()) {
    c.Font().SetName(ButtonSkin().FontName());
    c.Font().SetHeight(ButtonSkin().FontHeight());
    c.Font().SetStyle(ButtonSkin().FontStyle());
  }
  c.Font().SetColor(!Enabled() ? ButtonSkin().DisabledFontColor()
                               : SkinData()->Content().SkinColors.cBtnText);
  DrawButtonContent(c, SkinLayout().ClRect, false, false);
}

void TspSkinButton::MouseEntered() {
  // The glow is shown and hidden through posted messages that WndProc handles later.
  if (HandleAllocated()) PostMessage(WindowHandle(), WM_SHOWLAYER, 0, 0);
}

void TspSkinButton::MouseLeft() {
  if (HandleAllocated()) PostMessage(WindowHandle(), WM_HIDELAYER, 0, 0);
}

void TspSkinButton::ShowLayer() {
  TspSkinData* sd = SkinData();
  // The glow needs loaded skin data, a record, layered windows, glow frames enabled globally or
  // for this button, a glow index other than -1, and a picture and mask that are both present and
  // not empty.
  if (!sd || sd->Empty() || !HasRecord() || !IsLayeredWindowsAvailable()) return;
  const TspButtonSkin& s = ButtonSkin();
  if (!(sd->ShowButtonGlowFrames() || FAlwaysShowGlowFrame) || s.GlowLayerPictureIndex() == -1) return;
  const TBitmap* pic = sd->ActivePicture(s.GlowLayerPictureIndex());
  const TBitmap* mask = sd->ActivePicture(s.GlowLayerMaskPictureIndex());
  if (!pic || !mask || pic->Empty() || mask->Empty()) return;
  const TspControlSkinGeometry& g = Geometry();
  // dw and dh are how much the button exceeds its skin rect, and the glow grows by the same
  // amount. Mode 0 uses the pictures as they are. Mode 2 with skin size stretches across, keeping
  // the left and right offsets. Mode 1 stretches both ways, keeping the inset. Any other case
  // shows nothing.
  const int dw = Width() - g.SkinRect().Width(), dh = Height() - g.SkinRect().Height();
  TBitmap image, imageMask;
  if (g.ResizeMode() == 0) {
    image = *pic;
    imageMask = *mask;
  } else if (g.ResizeMode() == 2 && UseSkinSize()) {
    CreateHSkinImage(s.GlowLayerOffsetLeft(), s.GlowLayerOffsetRight(), image, *pic,
                     TRect{0, 0, pic->Width(), pic->Height()}, pic->Width() + dw, 0, true);
    CreateHSkinImage(s.GlowLayerOffsetLeft(), s.GlowLayerOffsetRight(), imageMask, *mask,
                     TRect{0, 0, mask->Width(), mask->Height()}, mask->Width() + dw, 0, true);
  } else if (g.ResizeMode() == 1) {
    auto grow = [&](const TBitmap& src, TBitmap& dst) {
      // Never smaller than 1x1, even when the button is much smaller than its skin rect.
      dst.SetSize(std::max(1, src.Width() + dw), std::max(1, src.Height() + dh));
      const TRect inset{s.GlowLayerOffsetLeft(), s.GlowLayerOffsetTop(), src.Width() - s.GlowLayerOffsetRight(),
                        src.Height() - s.GlowLayerOffsetBottom()};
      CreateStretchImage(dst, src, TRect{0, 0, src.Width(), src.Height()}, inset, true);
    };
    grow(*pic, image);
    grow(*mask, imageMask);
  } else {
    return;
  }
  // Created on first show and reused afterwards.
  if (!FLayerManager) FLayerManager = std::make_unique<TspLayerManager>(nullptr);
  TForm* form = GetParentForm(this);
  // Top-most follows a stay-on-top parent form.
  FLayerManager->SetTopMostMode(form && form->FormStyle() == fsStayOnTop);
  const TPoint at = ClientOrigin();
  // Placed at the button's client origin less the skin's show offsets.
  FLayerManager->Show(at.X - s.GlowLayerShowOffsetX(), at.Y - s.GlowLayerShowOffsetY(), image, imageMask,
                      s.GlowLayerAlphaBlendValue());
}

void TspSkinButton::HideLayer() {
  if (FLayerManager && FLayerManager->IsVisible()) FLayerManager->Hide();
}

void TspSkinButton::BeforeChangeSkinData() {
  // The glow from the old skin is hidden before the skin changes.
  HideLayer();
  TspButtonControl::BeforeChangeSkinData();
}

void TspSkinButton::ChangeSkinData() {
  auto alive = FLife.LocalWatch();
  TspButtonControl::ChangeSkinData();
  // A hovered button shows the glow of the new skin again after the reload.
  if (alive && MouseIn() && HandleAllocated()) PostMessage(WindowHandle(), WM_SHOWLAYER, 0, 0);
}

bool TspSkinButton::HandleKey(TMessage& m) {
  auto alive = FLife.LocalWatch();
  const auto key = static_cast<unsigned>(m.WParam);
  if (m.Msg == WM_KEYDOWN) {
    // Space presses the button and, in repeat mode, also clicks. Enter clicks on key-down. Other
    // keys fall through to the caller.
    if (key == VK_SPACE && FSpaceSupport) {
      SetDown(true);
      if (RepeatMode()) ButtonClick();
      return true;
    }
    if (key == VK_RETURN) {
      ButtonClick();
      return true;
    }
  } else if (key == VK_SPACE && FSpaceSupport && Down()) {
    // Releasing Space clicks only if the button was down and survived SetDown.
    SetDown(false);
    if (alive) ButtonClick();
    return true;
  }
  return false;
}

void TspSkinButton::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_SHOWLAYER:
      ShowLayer();
      return;
    case WM_HIDELAYER:
      HideLayer();
      return;
    // Here WParam carries a canvas pointer. The message always reports the background as erased.
    case WM_ERASEBKGND:
      // Outside its own paint, the button paints itself into the canvas it is given.
      if (m.WParam && !FromWMPaint()) PaintWindow(*reinterpret_cast<TCanvas*>(m.WParam));
      m.Result = 1;
      return;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Keys are handled only by focusable buttons; anything not handled goes on to the base.
      if (FCanFocused && HandleKey(m)) return;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A false result from FocusForPress swallows the press.
      if (!FocusForPress(FCanFocused, FClicksDisabled)) return;
      break;
    case CN_COMMAND:
      if (FClicksDisabled) return;
      break;
    case CM_DIALOGKEY: {
      const auto key = static_cast<unsigned>(m.WParam);
      // Enter clicks the active button. Escape clicks a focusable cancel button only when no
      // Shift, Alt or Ctrl is held.
      if (key == VK_RETURN && FActive && Enabled()) {
        ButtonClick();
        if (alive) m.Result = 1;
        return;
      }
      if (key == VK_ESCAPE && FCancel && FCanFocused && !(KeyboardShiftState() & (ssShift | ssAlt | ssCtrl)) &&
          CanFocus()) {
        ButtonClick();
        if (alive) m.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      // A matching accelerator focuses the button, then clicks, with each step guarded by the life
      // watch.
      if (IsAccel(static_cast<uint32_t>(m.WParam), Caption()) && CanTakeFocus()) {
        SetFocus();
        if (!alive) return;
        ButtonClick();
        if (alive) m.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      // LParam holds the newly focused control. FActive is true for this button when it has focus,
      // and when no button is focused it goes to the default one.
      auto* focused = reinterpret_cast<TWinControl*>(m.LParam);
      auto* button = dynamic_cast<TspSkinButton*>(focused);
      FActive = button ? button == this : FDefault;
      // A focusable default button looks hot while no button has focus, and morphs back when
      // another button takes focus.
      if (FCanFocused && FDefault) {
        if (!button && !MouseIn()) {
          SetMouseInFlag(true);
          if (Morph()) SetMorphKf(1);
          Invalidate();
        } else if (button && button != this && MouseIn()) {
          SetMouseInFlag(false);
          StartMorph();
          Invalidate();
        }
      }
      break;
    }
    case WM_SETFOCUS:
      TspButtonControl::WndProc(m);
      if (!alive || !FCanFocused) return;
      // Gaining focus plays the forward animation and morphs toward active.
      StartAnimation(true);
      if (Morph()) StartMorph();
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TspButtonControl::WndProc(m);
      if (!alive) return;
      StopRepeat();
      // Losing focus stops the repeat and releases an ungrouped down button without a click, then
      // plays the backward animation for focusable buttons.
      if (GroupIndex() == 0 && Down()) SetDownSilently(false);
      if (FCanFocused) {
        StartAnimation(false);
        if (HasRecord() && Morph()) StartMorph();
        Invalidate();
      }
      return;
    default:
      break;
  }
  TspButtonControl::WndProc(m);
}

}  // namespace velvora::engine
