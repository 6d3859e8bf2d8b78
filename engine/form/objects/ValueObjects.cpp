/*
 * The switch, track bar and gauge keep a value and turn it into a position in the object's local
 * coordinates. Draw composes the skin pictures around that position. The Simple and Simply setters
 * change the value without drawing. Handlers that report to the host take a Token first, and stop
 * touching the object when it tests false, since the report can remove it.
 */
#include "engine/form/objects/ValueObjects.h"

#include <algorithm>

#include "engine/form/objects/ObjectMath.h"
#include "engine/skindata/SkinData.h"

namespace velvora::engine {

using namespace platform;
using namespace objectmath;

// ---------------------------------------------------------------- TspSkinSwitchObject

void TspSkinSwitchObject::SetState(TSwitchState value) {
  FState = value;
  FActive = value == TSwitchState::swsOn;
  Redraw();
  FHost->DoSwitch(*this, FState);
}

// FMorphKf is put at 1 for on and 0 for off, so it matches FActive at once.
void TspSkinSwitchObject::SimpleSetState(TSwitchState value) {
  FState = value;
  FActive = value == TSwitchState::swsOn;
  FMorphKf = FActive ? 1 : 0;
}

void TspSkinSwitchObject::MouseDown(int x, int y, TMouseButton button) {
  if (button == mbLeft) {
    // The token is taken before SetState's DoSwitch report. When it tests false afterwards, the
    // base handler is skipped.
    auto t = Token();
    SetState(FState == TSwitchState::swsOn ? TSwitchState::swsOff : TSwitchState::swsOn);
    if (!t) return;
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

// ---------------------------------------------------------------- TspSkinTrackBarObject

TspSkinTrackBarObject::TspSkinTrackBarObject(IspSkinObjectHost* host, TspDataSkinTrackBar* d)
    : TspActiveSkinObject(host, d) {
  if (d) {
    FButtonRect = d->ButtonRect;
    FActiveButtonRect = d->ActiveButtonRect;
    FBeginPoint = d->BeginPoint;
    FEndPoint = d->EndPoint;
    FMinValue = d->MinValue;
    FMaxValue = d->MaxValue;
    FMouseDownChangeValue = d->MouseDownChangeValue;
    FButtonTransparent = d->ButtonTransparent;
    FButtonTransparentColor = d->ButtonTransparentColor;
  }
  // Vertical when the Y span is at least the X span, so a track whose ends coincide counts as
  // vertical. Ends (10,50) and (110,50) give 0 against 100, which is horizontal.
  FTrackKind = std::abs(FBeginPoint.Y - FEndPoint.Y) >= std::abs(FEndPoint.X - FBeginPoint.X)
                  ? TTrackKind::tkVertical
                  : TTrackKind::tkHorizontal;
  FValue = FMinValue;
  FButtonPos = FOldButtonPos = CalcButtonPos(FValue);
}

// Both kinds put the minimum at FBeginPoint and the maximum at FEndPoint. For vertical, with
// BeginY 100, EndY 10 and f 0.5, Y is 10 + 90 * 0.5 = 55.
TPoint TspSkinTrackBarObject::CalcButtonPos(int value) const {
  const double f = Fraction(value, FMinValue, FMaxValue);
  if (FTrackKind == TTrackKind::tkHorizontal)
    return {FBeginPoint.X + Round(f * (FEndPoint.X - FBeginPoint.X)), FBeginPoint.Y};
  return {FBeginPoint.X, FEndPoint.Y + Round((FBeginPoint.Y - FEndPoint.Y) * (1 - f))};
}

// Inverse of CalcButtonPos along the track's axis; a zero-length axis gives fraction 0, which is
// the minimum. Begin X 10, end X 110, range 0..50 and pos X 60 give f 0.5 and value 25.
int TspSkinTrackBarObject::CalcValue(TPoint pos) const {
  double f;
  if (FTrackKind == TTrackKind::tkHorizontal) {
    const int d = FEndPoint.X - FBeginPoint.X;
    f = d == 0 ? 0 : static_cast<double>(pos.X - FBeginPoint.X) / d;
  } else {
    const int d = FBeginPoint.Y - FEndPoint.Y;
    f = d == 0 ? 0 : 1 - static_cast<double>(pos.Y - FEndPoint.Y) / d;
  }
  // Taken in double so that max - min cannot overflow int.
  const double range = static_cast<double>(FMaxValue) - FMinValue;
  return ClampValue(FMinValue + Round(range * f), FMinValue, FMaxValue);
}

void TspSkinTrackBarObject::SetValue(int value) {
  // The comparison uses the unclamped value, so an out-of-range value that clamps to the current
  // one still redraws and reports.
  if (value == FValue) return;
  FValue = ClampValue(value, FMinValue, FMaxValue);
  FOldButtonPos = FButtonPos;
  FButtonPos = CalcButtonPos(FValue);
  // DrawSelf runs first; the report is sent only while the token still tests true.
  auto t = Token();
  DrawSelf();
  if (t) FHost->DoTrackBar(*this, FValue);
}

// Nothing is drawn, but the button position moves, so the next draw shows the new value.
void TspSkinTrackBarObject::SimplySetValue(int value) {
  FValue = ClampValue(value, FMinValue, FMaxValue);
  FOldButtonPos = FButtonPos;
  FButtonPos = CalcButtonPos(FValue);
  FHost->DoTrackBar(*this, FValue);
}

bool TspSkinTrackBarObject::MouseWheel(int delta) {
  if (FMaxValue <= FMinValue) return false;
  // delta / 120 counts whole notches, truncating. Range 0..100 with delta 240 is 2 notches of 5,
  // giving +10. Range 0..10 steps by max(1, 0) = 1.
  SetValue(ClampValue(FValue + delta / 120 * std::max(1, (FMaxValue - FMinValue) / 20), FMinValue, FMaxValue));
  return true;
}

bool TspSkinTrackBarObject::MoveButton(TPoint pos) {
  if (pos == FButtonPos) return true;
  FOldButtonPos = FButtonPos;
  FButtonPos = pos;
  // The value follows the position, and the button stays where it was put rather than snapping to
  // the value's exact spot.
  FValue = CalcValue(pos);
  auto t = Token();
  DrawSelf();
  if (!t) return false;
  FHost->DoTrackBar(*this, FValue);
  return t.Alive();
}

// Composes the track in a bitmap of the skin's size, then draws it at FObjectRect's top-left;
// FButtonPos is already in these local coordinates.
void TspSkinTrackBarObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  const int w = FSkinRect.Width(), h = FSkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    const TPoint pos = FButtonPos;
    if (FActiveSkinRect.IsEmpty() || !FActivePicture) {
      if (FPicture) bc.CopyRect({0, 0, w, h}, *FPicture, FSkinRect);
    } else if (FTrackKind == TTrackKind::tkHorizontal) {
      const int px = std::clamp(pos.X, 0, w);
      bc.CopyRect({0, 0, px, h}, *FActivePicture,
                  {FActiveSkinRect.Left, FActiveSkinRect.Top, FActiveSkinRect.Left + px,
                   FActiveSkinRect.Top + h});
      if (FPicture)
        bc.CopyRect({px, 0, w, h}, *FPicture,
                    {FSkinRect.Left + px, FSkinRect.Top, FSkinRect.Right, FSkinRect.Bottom});
    } else {
      const int py = std::clamp(pos.Y, 0, h);
      if (FPicture)
        bc.CopyRect({0, 0, w, py}, *FPicture,
                    {FSkinRect.Left, FSkinRect.Top, FSkinRect.Right, FSkinRect.Top + py});
      bc.CopyRect({0, py, w, h}, *FActivePicture,
                  {FActiveSkinRect.Left, FActiveSkinRect.Top + py, FActiveSkinRect.Left + w,
                   FActiveSkinRect.Bottom});
    }
    // While dragging, the active button rect is used if one is set. The button is centred on pos
    // and comes from the active picture, keyed on FButtonTransparentColor when transparent.
    const TRect br = FMoveActive && !FActiveButtonRect.IsEmpty() ? FActiveButtonRect : FButtonRect;
    if (FActivePicture && !br.IsEmpty()) {
      const int bx = pos.X - br.Width() / 2, by = pos.Y - br.Height() / 2;
      if (FButtonTransparent)
        bc.TransparentBlt(bx, by, br.Width(), br.Height(), *FActivePicture, br.Left, br.Top,
                          br.Width(), br.Height(), FButtonTransparentColor);
      else
        bc.BitBlt(bx, by, br.Width(), br.Height(), *FActivePicture, br.Left, br.Top);
    }
  }
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

void TspSkinTrackBarObject::MouseDown(int x, int y, TMouseButton button) {
  const TPoint local{x - FObjectRect.Left, y - FObjectRect.Top};
  if (button == mbLeft) {
    // The hit box is FButtonRect's size centred on the button, even while the active button rect
    // is drawn.
    const TRect knob{FButtonPos.X - FButtonRect.Width() / 2, FButtonPos.Y - FButtonRect.Height() / 2,
                     0, 0};
    const TRect knobRect{knob.Left, knob.Top, knob.Left + FButtonRect.Width(),
                         knob.Top + FButtonRect.Height()};
    if (knobRect.Contains(local)) {
      FMoveActive = true;
      FOldMPoint = local;
      if (!FActiveButtonRect.IsEmpty()) DrawSelf();
    } else if (FMouseDownChangeValue) {
      TPoint p;
      if (FTrackKind == TTrackKind::tkHorizontal)
        p = {ClampValue(local.X, std::min(FBeginPoint.X, FEndPoint.X), std::max(FBeginPoint.X, FEndPoint.X)),
             FBeginPoint.Y};
      else
        p = {FBeginPoint.X,
             ClampValue(local.Y, std::min(FBeginPoint.Y, FEndPoint.Y), std::max(FBeginPoint.Y, FEndPoint.Y))};
      // False means the object is gone, so the base handler must not run.
      if (!MoveButton(p)) return;
    }
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinTrackBarObject::MouseMove(int x, int y) {
  const TPoint local{x - FObjectRect.Left, y - FObjectRect.Top};
  if (FMoveActive) {
    // A drag past an end leaves the button at that end.
    TPoint p;
    if (FTrackKind == TTrackKind::tkHorizontal)
      p = {ClampValue(local.X + FButtonPos.X - FOldMPoint.X, std::min(FBeginPoint.X, FEndPoint.X),
                      std::max(FBeginPoint.X, FEndPoint.X)),
           FBeginPoint.Y};
    else
      p = {FBeginPoint.X,
           ClampValue(local.Y + FButtonPos.Y - FOldMPoint.Y, std::min(FBeginPoint.Y, FEndPoint.Y),
                      std::max(FBeginPoint.Y, FEndPoint.Y))};
    // Stored on every move, so each shift counts from the previous event, not from the press.
    FOldMPoint = local;
    if (!MoveButton(p)) return;
  }
  TspActiveSkinObject::MouseMove(x, y);
}

void TspSkinTrackBarObject::MouseUp(int x, int y, TMouseButton button) {
  if (button == mbLeft && FMoveActive) {
    FMoveActive = false;
    if (!FActiveButtonRect.IsEmpty()) DrawSelf();
  }
  TspActiveSkinObject::MouseUp(x, y, button);
}

// ---------------------------------------------------------------- TspSkinGaugeObject

TspSkinGaugeObject::TspSkinGaugeObject(IspSkinObjectHost* host, TspDataSkinGauge* d)
    : TspActiveSkinObject(host, d) {
  if (d) {
    FMinValue = d->MinValue;
    FMaxValue = d->MaxValue;
    FKind = d->Kind;
  }
  FValue = FMinValue;
  FProgressPos = FOldProgressPos = CalcProgressPos();
}

// Horizontal gives the fill's width, and vertical the top of a fill rising from the bottom. Width
// 200 at f 0.25 gives X 50.
TPoint TspSkinGaugeObject::CalcProgressPos() const {
  const double f = Fraction(FValue, FMinValue, FMaxValue);
  if (FKind == TGaugeKind::gkHorizontal) return {Round(f * FSkinRect.Width()), 0};
  return {0, Round(FSkinRect.Height() * (1 - f))};
}

void TspSkinGaugeObject::SimplySetValue(int value) {
  if (value == FValue) return;
  FValue = ClampValue(value, FMinValue, FMaxValue);
  FOldProgressPos = FProgressPos;
  FProgressPos = CalcProgressPos();
}

void TspSkinGaugeObject::SetValue(int value) {
  // DrawSelf runs even when SimplySetValue returned early on an unchanged value.
  SimplySetValue(value);
  DrawSelf();
}

void TspSkinGaugeObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  // At the minimum nothing is drawn unless update is set.
  if (FValue == FMinValue && !update) return;
  const int w = FSkinRect.Width(), h = FSkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    if (FPicture) bc.CopyRect({0, 0, w, h}, *FPicture, FSkinRect);
    // The active picture covers the filled part over the plain one: [0, px) horizontally, [py, h)
    // vertically.
    if (FActivePicture && !FActiveSkinRect.IsEmpty()) {
      if (FKind == TGaugeKind::gkHorizontal) {
        const int px = std::clamp(FProgressPos.X, 0, w);
        bc.CopyRect({0, 0, px, h}, *FActivePicture,
                    {FActiveSkinRect.Left, FActiveSkinRect.Top, FActiveSkinRect.Left + px,
                     FActiveSkinRect.Top + h});
      } else {
        const int py = std::clamp(FProgressPos.Y, 0, h);
        bc.CopyRect({0, py, w, h}, *FActivePicture,
                    {FActiveSkinRect.Left, FActiveSkinRect.Top + py, FActiveSkinRect.Left + w,
                     FActiveSkinRect.Top + h});
      }
    }
  }
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

}  // namespace velvora::engine
