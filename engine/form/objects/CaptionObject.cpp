/*
 * Draws the form's title over the skin's caption band and runs the band's frame animation. The
 * constructor copies the caption record's fonts, colours and effect switches, and bounds the frame
 * count, the interval and the glow size. The host's animation timer calls AnimationTick, which
 * moves FCurrentFrame towards FFrameCount while the form is active and back towards 0 while it is
 * inactive, redrawing on each move. Draw turns that frame number into a cell of the animation
 * strip. Draw and DrawAlpha both end in PaintText, which takes its colour and effects from
 * TextLook for the current active state.
 */
#include "engine/form/objects/CaptionObject.h"

#include <algorithm>

#include "engine/graphics/PieceCopy.h"
#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinData.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspSkinCaptionObject

TspSkinCaptionObject::TspSkinCaptionObject(IspSkinObjectHost* host, TspDataSkinCaption* d)
    : TspActiveSkinObject(host, d) {
  if (!d) return;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FActiveFontColor = d->ActiveFontColor;
  FShadowColor = d->ShadowColor;
  FActiveShadowColor = d->ActiveShadowColor;
  FShadow = d->Shadow;
  FAlignment = d->Alignment;
  FTextRct = d->TextRct;
  FDefaultCaption = d->DefaultCaption;
  FLightColor = d->LightColor;
  FActiveLightColor = d->ActiveLightColor;
  FLight = d->Light;
  FStretchEffect = d->StretchEffect;
  FAnimateSkinRect = d->AnimateSkinRect;
  // A negative count becomes 0, which EnableAnimation treats as no animation.
  FFrameCount = std::max(d->FrameCount, 0);
  // The interval is counted in the steps of 25 that AnimationTick adds, so it is kept at one step
  // or more.
  FAnimateInterval = std::max(d->AnimateInterval, 25);
  FInActiveAnimation = d->InActiveAnimation;
  FVistaGlowEffect = d->VistaGlowEffect;
  FVistaGlowInActiveEffect = d->VistaGlowInActiveEffect;
  FGlowEffect = d->GlowEffect;
  FGlowInActiveEffect = d->GlowInActiveEffect;
  // Glow size kept within 0..64 pixels.
  FGlowSize = std::clamp(d->GlowSize, 0, 64);
  FGlowColor = d->GlowColor;
  FGlowActiveColor = d->GlowActiveColor;
  FGlowOffset = d->GlowOffset;
  FReflectionEffect = d->ReflectionEffect;
  FReflectionColor = d->ReflectionColor;
  FReflectionActiveColor = d->ReflectionActiveColor;
  FReflectionOffset = d->ReflectionOffset;
}

void TspSkinCaptionObject::RestartAnimation(bool active) {
  if (!EnableAnimation()) return;
  // Start value: frame 1 when active, which counts up. When inactive with InActiveAnimation it is
  // the last frame, which counts down. Otherwise it is 0, where AnimationTick has nothing to do.
  FCurrentFrame = active ? 1 : FInActiveAnimation ? FFrameCount : 0;
  FIncTime = 25;
  FHost->StartAnimationTimer();
}

void TspSkinCaptionObject::SetFormActive(bool active, bool changed) {
  FActive = active;
  if (!changed || !EnableAnimation()) return;
  FIncTime = 25;
  FCurrentFrame = active ? 1 : FInActiveAnimation ? FFrameCount : 0;
  // At frame 0 nothing is pending, so the timer is left alone, unlike RestartAnimation, which
  // always starts it.
  if (FCurrentFrame != 0) FHost->StartAnimationTimer();
}

bool TspSkinCaptionObject::EnableAnimation() const {
  return HasSkin() && FSD->EnableSkinEffects() && !FAnimateSkinRect.IsEmpty() && FFrameCount > 0;
}

bool TspSkinCaptionObject::AnimationTick() {
  if (!EnableAnimation()) return false;
  const bool active = FormActive();
  // Active counts up to FFrameCount and inactive counts down to 0; once the end is reached the
  // tick returns false.
  const bool pending = active ? FCurrentFrame < FFrameCount : FCurrentFrame > 0;
  if (!pending) return false;
  // With an interval of 100, FIncTime goes 25, 50, 75, 100, and only the fourth tick moves the
  // frame, so each frame lasts four ticks.
  if (FIncTime < FAnimateInterval) {
    FIncTime += 25;
    return true;
  }
  FCurrentFrame += active ? 1 : -1;
  FIncTime = 25;
  DrawSelf();
  return true;
}

void TspSkinCaptionObject::SetTextValue(const std::string& value) {
  FTextValue = value;
  DrawSelf();
}

void TspSkinCaptionObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  FActive = FormActive();
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  const bool clientMode = !FHost->SupportNCArea();
  TBitmap b(w, h);
  const TRect all{0, 0, w, h};
  // lo and ro are how far the content's left and right points lie inside the skin rect;
  // CreateHSkinImage keeps these parts while it fills width w. Each is 0 when the point lies
  // outside.
  const int lo = std::max(FSD->Content().LTPoint.X - FSkinRect.Left, 0);
  const int ro = std::max(FSkinRect.Right - FSD->Content().RTPoint.X, 0);
  // The animation's frame: cells stacked when the strip is taller than the caption, else side
  // by side; frame k of n is the k-th of n equal parts.
  const bool animating = EnableAnimation() && (FActive || FInActiveAnimation) && !clientMode;
  // Outside animation the frame is held at 0, so an inactive caption has no pending tick.
  if (!animating) FCurrentFrame = 0;
  const TBitmap* framePicture = FActivePicture ? FActivePicture : FPicture;
  TRect frame;
  if (animating && FCurrentFrame >= 1 && FCurrentFrame <= FFrameCount && framePicture) {
    const TRect& a = FAnimateSkinRect;
    // Example: a strip 400x20, a band 20 high and 4 frames. The strip is not taller, so cells are
    // 100 wide and frame 2 spans Left+100..Left+200. Frame 0, or a frame past the count, leaves
    // frame empty.
    if (a.Height() > FSkinRect.Height()) {
      const int fh = a.Height() / FFrameCount;
      frame = {a.Left, a.Top + (FCurrentFrame - 1) * fh, a.Right, a.Top + FCurrentFrame * fh};
    } else {
      const int fw = a.Width() / FFrameCount;
      frame = {a.Left + (FCurrentFrame - 1) * fw, a.Top, a.Left + FCurrentFrame * fw, a.Bottom};
    }
  }
  const bool useFrame = !frame.IsEmpty();
  // The active picture is used only when no animation frame is drawn and the skin gives an active
  // rect.
  const bool useActive = !useFrame && FActive && !FActiveSkinRect.IsEmpty() && FActivePicture;
  if (useFrame)
    CreateHSkinImage(lo, ro, b, *framePicture, frame, w, h, FStretchEffect);
  else if (useActive)
    CreateHSkinImage(lo, ro, b, *FActivePicture, FActiveSkinRect, w, h, FStretchEffect);
  TCanvas bc(b);
  if (!useActive && !useFrame) {
    // Client mode or a full update paints the band from the skin picture; otherwise the pixels
    // already on c under ObjectRect are kept.
    if ((clientMode || update) && FPicture)
      bc.CopyRect(all, *FPicture, FSkinRect);
    else  // the background already shows the caption: only the text goes on
      bc.CopyRect(all, c, FObjectRect);
  }
  PaintText(b, bc);
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

void TspSkinCaptionObject::PaintText(TBitmap& b, TCanvas& bc) {
  const bool clientMode = !FHost->SupportNCArea();
  // A non-client form always shows the form's caption. In client mode the text from SetTextValue
  // shows, unless DefaultCaption asks for the form's caption.
  const std::string& text = FDefaultCaption || !clientMode ? FHost->FormCaption() : FTextValue;
  TRect tr = FTextRct.IsEmpty() ? TRect{0, 0, b.Width(), b.Height()} : FTextRct;
  // The text rect grows with the object. Example: a skin rect 200 wide drawn 300 wide moves a
  // TextRct right edge of 180 to 280.
  tr.Right += b.Width() - FSkinRect.Width();
  bc.Font().SetName(FFontName);
  bc.Font().SetHeight(FFontHeight);
  bc.Font().SetStyle(FFontStyle);
  DrawTextInRect(b, bc, text, tr, FAlignment, TextLook());
}

TspTextLook TspSkinCaptionObject::TextLook() const {
  TspTextLook look;
  look.Color = FActive ? FActiveFontColor : FFontColor;
  if (FLight) look.Light = FActive ? FActiveLightColor : FLightColor;
  if (FShadow) look.Shadow = FActive ? FActiveShadowColor : FShadowColor;
  const bool vista = FVistaGlowEffect && (FActive || FVistaGlowInActiveEffect);
  // Reflection wins over the Vista glow, which wins over the drawn glow, so at most one effect is
  // set.
  if (FReflectionEffect) {
    look.Reflection = FActive ? FReflectionActiveColor : FReflectionColor;
    look.ReflectionOffset = FReflectionOffset;
  } else if (vista) {
    // The system's soft white glow.
    look.Glow = TColor(0xFFFFFF);
    // At least 6 pixels, whatever GlowSize says.
    look.GlowSize = std::max(FGlowSize, 6);
  } else if (FGlowEffect && (FActive || FGlowInActiveEffect)) {
    look.Glow = FActive ? FGlowActiveColor : FGlowColor;
    look.GlowSize = FGlowSize;
    look.GlowOffset = FGlowOffset;
  }
  return look;
}

void TspSkinCaptionObject::DrawAlpha(TCanvas&, TBitmap& picture) {
  if (!HasSkin()) return;
  FActive = FormActive();
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  // The frame's own pixels under the text, alpha and all: the text goes over them and they
  // go back.
  TBitmap b(w, h, TPixelFormat::pf32bit);
  b.Fill(0);
  const piece::Box at{FObjectRect.Left, FObjectRect.Top, FObjectRect.Right, FObjectRect.Bottom};
  piece::Copy(b, {0, 0, w, h}, picture, at);
  {
    // The canvas lives in its own block and ends before b is copied back into picture.
    TCanvas bc(b);
    PaintText(b, bc);
  }
  piece::Copy(picture, at, b, {0, 0, w, h});
}

void TspSkinCaptionObject::MouseDown(int x, int y, TMouseButton button) {
  // The host hears the press before the base object handles it.
  FHost->CaptionPressed(button);
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinCaptionObject::MouseUp(int x, int y, TMouseButton button) {
  FHost->CaptionReleased(button);
  TspActiveSkinObject::MouseUp(x, y, button);
}

}  // namespace velvora::engine
