/*
 * Picks and draws one cell of a frame strip for a value, and turns pointer drags and wheel notches
 * on a regulator into value changes. The constructor splits the active skin rect into equal cells
 * along the placement. FrameOfValue maps FValue within FMinValue..FMaxValue to a cell number
 * counted from 1, and Draw copies that cell. A regulator drag runs from MouseDown through
 * MouseMove to MouseUp and is held in FStartV, FCurV, FOldCurV and FTempValue; Step moves the
 * value one FValInc each time the pointer has travelled FPixInc. Program code runs in DoRegulator
 * and the base handlers, so the callers hold a Token and stop once the objects are gone.
 */
#include "engine/form/objects/FrameObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/form/objects/ObjectMath.h"
#include "engine/skindata/SkinData.h"

namespace velvora::engine {

using namespace platform;
using namespace objectmath;

// ---------------------------------------------------------------- frame objects

TspSkinFrameObject::TspSkinFrameObject(IspSkinObjectHost* host, TspDataSkinObject* d, int countFrames,
                                       TFramesPlacement placement)
    : TspActiveSkinObject(host, d), FCountFrames(countFrames), FFramesPlacement(placement) {
  // A strip of 0 frames draws as one frame: the count never divides by zero.
  const int n = std::max(FCountFrames, 1);
  if (FFramesPlacement == TFramesPlacement::fpHorizontal) {
    // Example: a horizontal strip 320 wide with 8 frames gives cells 40 wide, each at the full
    // height.
    FFrameW = FActiveSkinRect.Width() / n;
    FFrameH = FActiveSkinRect.Height();
  } else {
    FFrameW = FActiveSkinRect.Width();
    FFrameH = FActiveSkinRect.Height() / n;
  }
}

int TspSkinFrameObject::FrameOfValue(int value, int minValue, int maxValue) const {
  if (FCountFrames < 2) return 1;
  // Example: a range of 0..100 with 11 frames gives step 10, so value 35 shows frame 35/10+1 = 4.
  // A range smaller than the frame count gives step 0, which shows frame 1.
  const int step = (maxValue - minValue) / (FCountFrames - 1);
  if (step == 0) return 1;
  return std::clamp(std::abs(value - minValue) / step + 1, 1, FCountFrames);
}

bool TspSkinFrameObject::TakeValue(int value) {
  // A reversed range rejects every value.
  if (value == FValue || value < FMinValue || value > FMaxValue) return false;
  FValue = value;
  return true;
}

void TspSkinFrameObject::Draw(TCanvas& c, bool) {
  FFrame = FrameOfValue(FValue, FMinValue, FMaxValue);
  if (!HasSkin() || !FActivePicture || FFrameW <= 0 || FFrameH <= 0) return;
  // The cell number is kept within the strip, whatever FrameOfValue returned.
  const int f = std::clamp(FFrame, 1, std::max(FCountFrames, 1));
  TRect r;
  if (FFramesPlacement == TFramesPlacement::fpHorizontal)
    r = {FActiveSkinRect.Left + FFrameW * (f - 1), FActiveSkinRect.Top, FActiveSkinRect.Left + FFrameW * f,
         FActiveSkinRect.Top + FFrameH};
  else
    r = {FActiveSkinRect.Left, FActiveSkinRect.Top + FFrameH * (f - 1), FActiveSkinRect.Left + FFrameW,
         FActiveSkinRect.Top + FFrameH * f};
  CopyToObject(c, FActivePicture, r);
}

void TspSkinFrameObject::SetFrame(int value) {
  if (value < 1 || value > FCountFrames) return;
  FFrame = value;
  DrawSelf();
}

void TspSkinFrameGaugeObject::SetValue(int value) {
  if (TakeValue(value)) DrawSelf();
}

TspSkinFrameRegulatorObject::TspSkinFrameRegulatorObject(IspSkinObjectHost* host,
                                                         TspDataSkinFrameRegulatorObject* d)
    : TspSkinFrameObject(host, d) {
  if (d) FKind = d->Kind;
  // Value 0 is brought into the range: with 10..50 the start value is 10.
  FValue = ClampValue(0, FMinValue, FMaxValue);
}

void TspSkinFrameRegulatorObject::SimplySetValue(int value) {
  // There is no redraw here, but the program still hears the new value.
  if (TakeValue(value)) FHost->DoRegulator(*this, FValue);
}

void TspSkinFrameRegulatorObject::SetValue(int value) {
  if (!TakeValue(value)) return;
  auto t = Token();
  // The program hears the value only when drawing left the objects alive.
  DrawSelf();
  if (t) FHost->DoRegulator(*this, FValue);
}

int TspSkinFrameRegulatorObject::CalcAngle(int x, int y, bool& defined) const {
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  // The point is held within the object, so a drag outside it still gives an angle.
  x = std::clamp(x, 0, std::max(w, 0));
  y = std::clamp(y, 0, std::max(h, 0));
  const int cx = w / 2, cy = h / 2;
  const double dx = cx - x, dy = cy - y;
  const double d = std::sqrt(dx * dx + dy * dy);
  defined = d > 0;
  if (!defined) return 0;
  // Example on a 100x100 knob: the point (50,100) below the centre gets base 270 and a 270, giving
  // 0. The point (0,50) gives 90, (50,0) above gives 180 and (100,50) gives 270. The result grows
  // clockwise from straight down.
  int base = 0;
  if (x <= cx && y < cy) base = 90;
  if (x < cx && y >= cy) base = 180;
  if (x >= cx && y > cy) base = 270;
  if (x > cx && y <= cy) base = 0;
  // Rounding can put the ratio a hair above 1, outside arcsin's domain.
  const double m = std::min(1.0, (base == 0 || base == 180 ? std::abs(dy) : std::abs(dx)) / d);
  const int a = static_cast<int>(base + std::asin(m) * 180 / std::numbers::pi);
  int r = 270 - a;
  if (r < 0) r += 360;
  return r;
}

void TspSkinFrameRegulatorObject::MouseDown(int x, int y, TMouseButton button) {
  // The program hears the press first and may set the value there (a click on the knob's
  // ring): a drag that follows turns on from that value.
  auto t = Token();
  TspActiveSkinObject::MouseDown(x, y, button);
  if (!t) return;
  const int lx = x - FObjectRect.Left, ly = y - FObjectRect.Top;
  FDown = true;
  FTempValue = FValue;
  bool defined = true;
  switch (FKind) {
    case TRegulatorKind::rkRound: FStartV = FOldCurV = CalcAngle(lx, ly, defined); break;
    case TRegulatorKind::rkHorizontal: FStartV = lx; break;
    // Vertical drags use -y, so moving up raises the value.
    case TRegulatorKind::rkVertical: FStartV = -ly; break;
  }
}

bool TspSkinFrameRegulatorObject::MouseWheel(int delta) {
  if (FMaxValue <= FMinValue) return false;
  // Example: a range of 0..100 with 11 frames gives step 10, so a delta of 240 adds 20. A delta
  // smaller than 120 in size moves nothing.
  const int step = std::max(1, (FMaxValue - FMinValue) / std::max(1, FCountFrames - 1));
  SetValue(ClampValue(FValue + delta / 120 * step, FMinValue, FMaxValue));
  return true;
}

void TspSkinFrameRegulatorObject::MouseUp(int x, int y, TMouseButton button) {
  FDown = false;
  TspActiveSkinObject::MouseUp(x, y, button);
}

bool TspSkinFrameRegulatorObject::Step() {
  auto t = Token();
  const int range = FMaxValue - FMinValue;
  if (FKind == TRegulatorKind::rkRound) {
    const int n = std::max(FCountFrames, 1);
    // Degrees per value step: 36 frames give 10 degrees, and with a range of 0..360 FValInc is 10.
    FPixInc = std::max(1, 360 / n);
    FValInc = std::max(1, range / n);
    int dist;
    bool up;
    // A jump of over 300 degrees between moves means the pointer crossed the 359/0 seam. It counts
    // as one step, upwards when the angle fell.
    if (std::abs(FCurV - FOldCurV) <= 300) {
      dist = std::abs(FCurV - FStartV);
      up = FCurV >= FStartV;
    } else {  // across the 0/360 seam
      FStartV = FCurV;
      up = FCurV < FOldCurV;
      dist = FPixInc;
    }
    if (dist >= FPixInc) {
      FStartV = FCurV;
      FTempValue = ClampValue(FTempValue + (up ? FValInc : -FValInc), FMinValue, FMaxValue);
      SetValue(FTempValue);
    }
  } else {
    const int n1 = std::max(FCountFrames - 1, 1);
    const int size = FKind == TRegulatorKind::rkHorizontal ? FFrameW : FFrameH;
    // Pixels per step along the cell: a cell 100 wide with 11 frames needs 10 pixels per step.
    FPixInc = size / n1;
    if (FPixInc <= 0) FPixInc = 1;
    FValInc = std::max(1, range / n1);
    if (std::abs(FCurV - FStartV) >= FPixInc) {
      FTempValue = ClampValue(FTempValue + (FCurV >= FStartV ? FValInc : -FValInc), FMinValue, FMaxValue);
      FStartV = FCurV;
      SetValue(FTempValue);
    }
  }
  return t.Alive();
}

void TspSkinFrameRegulatorObject::MouseMove(int x, int y) {
  if (FDown) {
    const int lx = x - FObjectRect.Left, ly = y - FObjectRect.Top;
    bool defined = true;
    switch (FKind) {
      case TRegulatorKind::rkRound: FCurV = CalcAngle(lx, ly, defined); break;
      case TRegulatorKind::rkHorizontal: FCurV = lx; break;
      case TRegulatorKind::rkVertical: FCurV = -ly; break;
    }
    // At the knob's exact centre the angle means nothing: the value stays.
    if (defined) {
      // FOldCurV is updated only while the objects are still alive after Step.
      if (!Step()) return;
      FOldCurV = FCurV;
    }
  }
  TspActiveSkinObject::MouseMove(x, y);
}

}  // namespace velvora::engine
