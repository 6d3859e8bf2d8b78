/*
 * Draws and drives a slider: a ruler with optional tick marks and a thumb, with vertical sliders
 * mirrored so that Min sits at the bottom. Geometry flows from ThumbSize through RulerRect and
 * RulerLength to OffsetOfValue and its inverse ValueOfOffset, and drawing and hit tests recompute
 * it each time from the current record, images and size. The thumb and the ruler each prefer the
 * skin record's piece, then the program's images, then plain drawing. A drag sets the value
 * continuously, a press on the ruler jumps by the increment and repeats on a timer, and keys jump
 * along the axis; OnChange fires on each change, OnChanged once when a gesture or key ends.
 */
#include "engine/controls/SkinSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/backends/KeyCodes.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
constexpr int kOrigin = 6;            // the thumb's first offset from the slider's start
// Milliseconds between repeated jumps while a press on the ruler is held; the first repeat also
// waits this long.
constexpr unsigned kJumpRepeat = 400;
constexpr TSize kPlainThumb{11, 20};  // the plain thumb, lying across a horizontal slider
// Ruler thickness when neither the skin record nor the program's ruler bitmap gives one.
constexpr int kPlainRuler = 6;
}  // namespace

TspSkinCustomSlider::TspSkinCustomSlider(TComponent* owner) : TspSkinControl(owner) {
  SetSkinDataName("slider");
  FWidth = 150;
  FHeight = 40;
  SetTabStop(true);
  // The timer only runs while the ruler is held; JumpTick stops it once tracking has ended.
  FTimer = MakeIdleTimer([this] { JumpTick(); });
}

TspSkinCustomSlider::~TspSkinCustomSlider() {
  // Kill makes every LocalWatch taken in the input handlers report the control as gone, so a
  // handler whose event destroyed the control returns at once; the timer is also stopped so no
  // tick reaches the dead object.
  FLife.Kill();
  FTimer->SetEnabled(false);
}

// ---------------------------------------------------------------- values

void TspSkinCustomSlider::Changed() {
  if (OnChanged) OnChanged(this);
}

void TspSkinCustomSlider::SetValue(int value) {
  // When FRange.SetValue returns false, there is no repaint and no OnChange.
  if (!FRange.SetValue(value)) return;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TspSkinCustomSlider::SetMinValue(int value) {
  // Outside loading, only a min below the current max is taken; while loading, any value goes
  // through to SetRange.
  if (value < FRange.Max() || IsLoading()) SetRange(value, FRange.Max());
}

void TspSkinCustomSlider::SetMaxValue(int value) {
  if (FRange.Min() < value || IsLoading()) SetRange(FRange.Min(), value);
}

void TspSkinCustomSlider::SetRange(int min, int max) {
  const int before = FRange.Value();
  FRange.SetRange(min, max);
  // Computed in 64 bits so that extreme bounds cannot overflow, for example min INT_MIN with max
  // INT_MAX.
  const int64_t range = int64_t(max) - min;
  // The increment never exceeds the range and never drops below 1: min 0, max 3 with increment 10
  // gives 3; min 5, max 5 gives 1.
  if (range < FIncrement) FIncrement = int(std::max<int64_t>(1, range));
  Invalidate();
  // OnChange fires only when setting the range moved the value.
  if (FRange.Value() != before && OnChange) OnChange(this);
}

void TspSkinCustomSlider::SetIncrement(int value) {
  // A positive increment is required because ValueOfOffset, JumpValue and DrawPoints divide by it.
  if (value <= 0) return;
  FIncrement = value;
  Invalidate();
}

void TspSkinCustomSlider::SetOrientation(TspSliderOrientation value) { this->ChangeAndRepaint(FOrientation, value); }

void TspSkinCustomSlider::SetOptions(TspSliderOptions value) { this->ChangeAndRepaint(FOptions, value); }

void TspSkinCustomSlider::SetUseSkinThumb(bool value) { this->ChangeAndRepaint(FUseSkinThumb, value); }

void TspSkinCustomSlider::SetEdgeSize(int value) {
  FEdgeSize = std::max(0, value);
  Invalidate();
}

void TspSkinCustomSlider::SetNumThumbStates(int value) {
  // One or two thumb states, drawn side by side in the thumb picture; ThumbSize divides by this
  // count.
  FNumThumbStates = std::clamp(value, 1, 2);
  Invalidate();
}

void TspSkinCustomSlider::SetTransparent(bool value) { this->ChangeAndRepaint(FTransparent, value); }

void TspSkinCustomSlider::SetImage(TspSliderImage which, const TBitmap& value) {
  FImages[size_t(which)] = value;
  Invalidate();
}

void TspSkinCustomSlider::SetThumbImageList(TImageList* value) {
  FThumbImageList = value;
  Invalidate();
}

void TspSkinCustomSlider::SetThumbImageIndex(int value) { this->ChangeAndRepaint(FThumbImageIndex, value); }

void TspSkinCustomSlider::SetThumbActiveImageIndex(int value) { this->ChangeAndRepaint(FThumbActiveImageIndex, value); }

// ---------------------------------------------------------------- geometry

const TImageList* TspSkinCustomSlider::UsableThumbImages() const {
  const TImageList* il = FThumbImageList.Get();
  // A list without pictures or with a zero picture size is treated as absent.
  return il && il->Count() > 0 && il->Width() > 0 && il->Height() > 0 ? il : nullptr;
}

const TBitmap& TspSkinCustomSlider::UserImage(bool thumb) const {
  return FImages[size_t(Horizontal() ? (thumb ? TspSliderImage::siHThumb : TspSliderImage::siHRuler)
                                     : (thumb ? TspSliderImage::siVThumb : TspSliderImage::siVRuler))];
}

const TspDataSkinSlider* TspSkinCustomSlider::Record() const {
  return HasSkinRecord() ? FindRecord<TspDataSkinSlider>() : nullptr;
}

TSize TspSkinCustomSlider::ThumbSize() const {
  // The record's thumb is used only when FUseSkinThumb is set.
  const TspDataSkinSlider* r = FUseSkinThumb ? Record() : nullptr;
  // The record's thumb holds its two states side by side.
  const TRect skin = r ? SaneRect(Horizontal() ? r->HThumbRect : r->VThumbRect) : TRect{};
  // Precedence: skin thumb, then image list, then the program's bitmap split into FNumThumbStates
  // pictures (a 40x20 bitmap with 2 states gives 20x20), then the plain 11x20 thumb turned to
  // 20x11 on a vertical slider.
  if (!skin.IsEmpty()) return {skin.Width() / 2, skin.Height()};
  if (const TImageList* il = UsableThumbImages()) return {il->Width(), il->Height()};
  if (const TBitmap& user = UserImage(true); !user.Empty())
    return {std::max(1, user.Width() / FNumThumbStates), user.Height()};
  return Horizontal() ? kPlainThumb : TSize{kPlainThumb.cy, kPlainThumb.cx};
}

TRect TspSkinCustomSlider::RulerRect() const {
  const TSize t = ThumbSize();
  const TspDataSkinSlider* r = Record();
  const TBitmap& user = UserImage(false);
  const int plain = user.Empty() ? kPlainRuler : Horizontal() ? user.Height() : user.Width();
  if (Horizontal()) {
    const int h = r && !r->HRulerRect.IsEmpty() ? SaneRect(r->HRulerRect).Height() : plain;
    // The ruler is centred on the thumb's middle, and the thumb starts 4 pixels in: a plain
    // horizontal slider has h 6, y = 4 + 10 - 3 = 11, so the ruler is {6, 11, Width - 6, 17}.
    const int y = 4 + t.cy / 2 - h / 2;
    return {kOrigin, y, Width() - kOrigin, y + h};
  }
  const int w = r && !r->VRulerRect.IsEmpty() ? SaneRect(r->VRulerRect).Width() : plain;
  const int x = 4 + t.cx / 2 - w / 2;
  return {x, kOrigin, x + w, Height() - kOrigin};
}

int TspSkinCustomSlider::RulerLength() const {
  const TRect ruler = RulerRect();
  const TSize t = ThumbSize();
  // The travel of the thumb's leading edge, which can be zero or negative on a small control:
  // width 150 gives a ruler of 138 minus a thumb of 11, that is 127.
  return Horizontal() ? ruler.Width() - t.cx : ruler.Height() - t.cy;
}

int TspSkinCustomSlider::OffsetOfValue(int value) const {
  const int l = RulerLength();
  const double range = double(FRange.Max()) - FRange.Min();
  // A ruler without room or an empty range keeps the thumb at its start.
  int o = kOrigin + (l <= 0 || range <= 0 ? 0 : RoundEven(l * (double(value) - FRange.Min()) / range));
  // Vertical sliders are mirrored so Min lands at the bottom: height 150 with a 20x11 thumb puts
  // value 0 at 150 - 6 - 11 = 133.
  if (!Horizontal()) o = Height() - o - ThumbSize().cy;
  // The thumb never starts before kOrigin, even when the ruler has no room.
  return std::max(o, kOrigin);
}

int TspSkinCustomSlider::ValueOfOffset(int x) const {
  const int l = RulerLength();
  // The same mirroring as OffsetOfValue, which is its own inverse, so vertical offsets are
  // measured from the bottom.
  if (!Horizontal()) x = Height() - x - ThumbSize().cy;
  double v = l <= 0 ? 0 : std::nearbyint(double(x - kOrigin) * (double(FRange.Max()) - FRange.Min()) / l);
  // Without soSmooth the value snaps to whole increments counted from Min: x 40 on the 127-pixel
  // ruler gives 34 * 100 / 127, rounded to 27, and increment 5 snaps it to 25.
  if (!(FOptions & soSmooth)) v = std::nearbyint(v / FIncrement) * FIncrement;
  // Offsets before the ruler give Min and offsets past it give Max.
  return int(std::min(double(FRange.Min()) + std::max(v, 0.0), double(FRange.Max())));
}

TRect TspSkinCustomSlider::ThumbRect() const {
  const TSize t = ThumbSize();
  const int o = OffsetOfValue(FRange.Value());
  // The thumb sits 4 pixels in from the cross-axis edge, matching RulerRect's centring.
  return Horizontal() ? TRect{o, 4, o + t.cx, 4 + t.cy} : TRect{4, o, 4 + t.cx, o + t.cy};
}

TRect TspSkinCustomSlider::PointsRect() const {
  const TRect ruler = RulerRect();
  const TSize t = ThumbSize();
  if (Horizontal())
    return {kOrigin + t.cx / 2, 4 + t.cy + 2, kOrigin + t.cx / 2 + std::max(0, RulerLength()),
            std::max(4 + t.cy + 2, Height() - 2)};
  // On a vertical slider ticks sit 7 pixels right of the ruler, spanning the same centre-to-centre
  // length.
  return {ruler.Right + 7, kOrigin + t.cy / 2, std::max(ruler.Right + 7, Width() - 2),
          kOrigin + t.cy / 2 + std::max(0, RulerLength())};
}

int TspSkinCustomSlider::JumpValue(TspJumpMode mode) const {
  // Next and prior land on multiples of the increment counted from zero, not from Min: value 23
  // with increment 10 gives steps 2, next 30, prior 10; home and end go to Min and Max.
  const double steps = std::nearbyint(double(FRange.Value()) / FIncrement);
  int v = FRange.Value();
  switch (mode) {
    case TspJumpMode::jmHome: v = FRange.Min(); break;
    case TspJumpMode::jmEnd: v = FRange.Max(); break;
    case TspJumpMode::jmNext: v = FIncrement + FIncrement * int(steps); break;
    case TspJumpMode::jmPrior: v = FIncrement * int(steps) - FIncrement; break;
    case TspJumpMode::jmNone: break;
  }
  return ClampToRange(v, FRange.Min(), FRange.Max());
}

// ---------------------------------------------------------------- drawing

void TspSkinCustomSlider::DrawPoints(TCanvas& c, TColor color) {
  if (!(FOptions & soShowPoints)) return;
  const TRect pr = PointsRect();
  // A program handler replaces the built-in ticks entirely.
  if (OnDrawPoints) {
    OnDrawPoints(c, pr);
    return;
  }
  const int l = RulerLength();
  const double range = double(FRange.Max()) - FRange.Min();
  if (l <= 0 || range <= 0) return;
  // As many ticks as keep them at least 4 pixels apart, at whole increments; the search
  // starts near the answer, so a huge range costs no more than a small one.
  double h = std::max(1.0, std::floor(range * 4 / (double(FIncrement) * l)));
  int count = 0;
  for (int tries = 0; tries < 64; ++tries, h += 1) {
    count = RoundEven(range / (double(FIncrement) * h));
    if (count <= 0) return;  // no tick fits: none drawn
    // Stops at the first h whose ticks are at least 4 pixels apart, or when one tick remains.
    // Example: range 100, increment 1, l 127 starts at h 3, count 33, 127 / 33 = 3; h 4 gives
    // count 25, 127 / 25 = 5, accepted.
    if (l / count >= 4 || l / count >= l) break;
  }
  // After 64 tries without a spacing of 4 pixels, no ticks are drawn.
  if (count <= 0 || l / count < 4) return;
  c.Pen().SetColor(color);
  const double step = std::max(1.0, std::floor(range / count));
  // Each step is capped at Max so the last tick lands exactly on Max; with the example above,
  // ticks fall at 0, 4, ... 100.
  for (double v = FRange.Min();; v = std::min(v + step, double(FRange.Max()))) {
    const int o = RoundEven(l * (v - FRange.Min()) / range);
    // Ticks at Min and Max are 6 pixels long, the others 3.
    const bool end = v == FRange.Min() || v == FRange.Max();
    if (Horizontal()) {
      const int x = pr.Left + o;
      c.MoveTo(x, pr.Top);
      c.LineTo(x, pr.Top + (end ? 6 : 3));
    } else {
      // Vertical ticks are measured up from the bottom, where Min sits.
      const int y = pr.Bottom - o;
      c.MoveTo(pr.Left, y);
      c.LineTo(pr.Left + (end ? 6 : 3), y);
    }
    if (v == FRange.Max()) break;
  }
}

void TspSkinCustomSlider::DrawSlider(TCanvas& c, const TspDataSkinSlider* r) {
  const TBitmap* pic = r ? SkinData()->ActivePicture(r->PictureIndex) : nullptr;
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  // A transparent slider copies the parent's image behind it instead of filling.
  if (FTransparent) {
    GetParentImage(this, c);
  } else {
    c.Brush().SetColor(r ? r->BGColor : clBtnFace);
    c.FillRect(ClientRect());
  }
  const TRect ruler = RulerRect();
  // The skin's ruler, else the program's.
  const TBitmap* rulerPic = pic;
  TRect rulerSrc = r ? (Horizontal() ? r->HRulerRect : r->VRulerRect) : TRect{};
  int edge = r ? r->EdgeSize : 0;
  // The program's ruler bitmap, with FEdgeSize as its edge, is used only when the skin's ruler
  // piece does not lie inside the skin picture.
  if (const TBitmap& user = UserImage(false); !PieceInPicture(rulerPic, rulerSrc) && !user.Empty()) {
    rulerPic = &user;
    rulerSrc = {0, 0, user.Width(), user.Height()};
    edge = FEdgeSize;
  }
  if (PieceInPicture(rulerPic, rulerSrc)) {
    TBitmap rb;
    edge = std::max(0, edge);
    if (Horizontal())
      CreateHSkinImage(edge, edge, rb, *rulerPic, rulerSrc, ruler.Width(), 0, true);
    else
      CreateVSkinImage(edge, edge, rb, *rulerPic, rulerSrc, 0, ruler.Height(), true);
    c.Draw(ruler.Left, ruler.Top, rb);
  } else {
    c.Brush().SetColor(clWindow);
    c.FillRect(ruler);
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(ruler);
  }
  DrawPoints(c, r ? r->PointsColor : clBtnShadow);
  // The thumb is drawn after the ticks so it covers any under it.
  DrawThumb(c, r, pic);
  if ((FOptions & soShowFocus) && Focused()) {
    c.Font().SetColor(clBtnText);
    DrawSkinFocusRect(c, ClientRect());
  }
}

void TspSkinCustomSlider::DrawThumb(TCanvas& c, const TspDataSkinSlider* r, const TBitmap* pic) {
  const TRect thumb = ThumbRect();
  // The thumb looks active while dragged, or while focused when soShowFocus is set.
  const bool active = FSliding || (Focused() && (FOptions & soShowFocus));
  const TRect thumbSrc = r && FUseSkinThumb ? (Horizontal() ? r->HThumbRect : r->VThumbRect) : TRect{};
  if (PieceInPicture(pic, thumbSrc)) {
    const int half = thumbSrc.Width() / 2;
    // The left half of the skin thumb is the normal state, the right half the active one, used
    // only when two states are set.
    const int sx = thumbSrc.Left + (active && FNumThumbStates > 1 ? half : 0);
    c.CopyRect(thumb, *pic, TRect{sx, thumbSrc.Top, sx + half, thumbSrc.Bottom});
    return;
  }
  if (const TImageList* il = UsableThumbImages()) {
    // The active picture where the list has it, else the normal one.
    const bool hasActive = FThumbActiveImageIndex >= 0 && FThumbActiveImageIndex < il->Count();
    il->Draw(c, thumb.Left, thumb.Top, active && hasActive ? FThumbActiveImageIndex : FThumbImageIndex,
             Enabled());
    return;
  }
  if (const TBitmap& user = UserImage(true); !user.Empty()) {
    const int w = thumb.Width();
    // In the program's bitmap the active state is the second picture, one thumb width in.
    const int sx = active && FNumThumbStates > 1 ? w : 0;
    c.Draw(thumb.Left, thumb.Top, SizedPiece(&user, PieceOrEmpty({sx, 0, sx + w, user.Height()}, &user), w, thumb.Height()));
    return;
  }
  DrawDefaultButtonFace(c, thumb, FSliding ? TspDefaultFace::dfPressed
                                  : active ? TspDefaultFace::dfHot
                                           : TspDefaultFace::dfNormal);
}

void TspSkinCustomSlider::CreateControlSkinImage(TBitmap& b) {
  TCanvas c(b);
  DrawSlider(c, Record());
}

void TspSkinCustomSlider::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  DrawSlider(c, nullptr);
}

// ---------------------------------------------------------------- input

void TspSkinCustomSlider::Jump(TspJumpMode mode) { SetValue(JumpValue(mode)); }

void TspSkinCustomSlider::JumpTick() {
  // Tracking ends in MouseUp; the tick then only stops the timer.
  if (!FTracking) {
    FTimer->SetEnabled(false);
    return;
  }
  // Only while the pointer stays on the side the press was on.
  const TRect t = ThumbRect();
  const bool before = Horizontal() ? FMousePos.X < t.Left : FMousePos.Y < t.Top;
  const bool after = Horizontal() ? FMousePos.X >= t.Right : FMousePos.Y >= t.Bottom;
  const bool towardPrior = Horizontal() ? before : after;
  const bool towardNext = Horizontal() ? after : before;
  // Repeats only while the pointer is still beyond the thumb on the side first pressed, so paging
  // stops once the thumb reaches the pointer; prior is below the thumb on a vertical slider
  // because Min is at the bottom.
  if ((FStartJump == TspJumpMode::jmPrior && towardPrior) || (FStartJump == TspJumpMode::jmNext && towardNext))
    Jump(FStartJump);
}

void TspSkinCustomSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  if (button == mbLeft && !(shift & ssDouble)) {
    if (CanFocus() && !Focused()) {
      // SetFocus can run handlers that destroy the control, so the watch is checked before going
      // on.
      SetFocus();
      if (!alive) return;
    }
    if (!FReadOnly && CanModify()) {
      // Refreshes the skin data so the hit rectangles below use the current record.
      GetSkinData();
      const TRect t = ThumbRect();
      TRect ruler = RulerRect();
      // The ruler's hit area is widened 3 pixels on each side across its axis, so a press just off
      // a thin ruler still counts.
      if (Horizontal())
        ruler.Top -= 3, ruler.Bottom += 3;
      else
        ruler.Left -= 3, ruler.Right += 3;
      FMousePos = {x, y};
      if (t.Contains({x, y})) {
        FSliding = true;
        // The grab offset inside the thumb, kept so dragging moves the thumb with the pointer
        // instead of jumping its edge to it.
        FHit = Horizontal() ? x - t.Left : y - t.Top;
        Invalidate();
      } else if (ruler.Contains({x, y})) {
        FTracking = true;
        const bool before = Horizontal() ? x < t.Left : y < t.Top;
        FStartJump = Horizontal() ? (before ? TspJumpMode::jmPrior : TspJumpMode::jmNext)
                                  : (before ? TspJumpMode::jmNext : TspJumpMode::jmPrior);
        // One jump at once; the timer then repeats it every kJumpRepeat milliseconds through
        // JumpTick.
        Jump(FStartJump);
        if (!alive) return;
        FTimer->SetInterval(kJumpRepeat);
        FTimer->SetEnabled(true);
      }
    }
  }
  TspSkinControl::MouseDown(button, shift, x, y);
}

void TspSkinCustomSlider::MouseMove(TShiftState shift, int x, int y) {
  // Recorded on every move, since JumpTick compares it with the thumb.
  FMousePos = {x, y};
  if (FSliding) {
    auto alive = FLife.LocalWatch();
    // Subtracting the grab offset keeps the thumb under the pointer; each value change raises
    // OnChange.
    SetValue(ValueOfOffset((Horizontal() ? x : y) - FHit));
    if (!alive) return;
  }
  TspSkinControl::MouseMove(shift, x, y);
}

void TspSkinCustomSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  if (FSliding || FTracking) {
    FSliding = FTracking = false;
    FTimer->SetEnabled(false);
    FStartJump = TspJumpMode::jmNone;
    Invalidate();
    // OnChanged fires once when a drag or ruler press ends, after the per-step OnChange events.
    Changed();
    if (!alive) return;
  }
  TspSkinControl::MouseUp(button, shift, x, y);
}

void TspSkinCustomSlider::KeyDown(uint16_t& key, TShiftState shift) {
  // Only unmodified keys jump; arrows act only along the slider's axis, and on a vertical slider
  // Up is next because Min is at the bottom.
  if (shift == 0 && !FReadOnly && CanModify()) {
    TspJumpMode mode = TspJumpMode::jmNone;
    switch (key) {
      case VK_HOME: mode = TspJumpMode::jmHome; break;
      case VK_END: mode = TspJumpMode::jmEnd; break;
      case VK_LEFT: if (Horizontal()) mode = TspJumpMode::jmPrior; break;
      case VK_RIGHT: if (Horizontal()) mode = TspJumpMode::jmNext; break;
      case VK_UP: if (!Horizontal()) mode = TspJumpMode::jmNext; break;
      case VK_DOWN: if (!Horizontal()) mode = TspJumpMode::jmPrior; break;
      default: break;
    }
    if (mode != TspJumpMode::jmNone) {
      auto alive = FLife.LocalWatch();
      Jump(mode);
      // The key is consumed here: the base KeyDown is not called for a jump.
      if (alive) Changed();
      return;
    }
  }
  TspSkinControl::KeyDown(key, shift);
}

void TspSkinCustomSlider::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Asks the dialog to pass arrow keys to the slider instead of using them for navigation; the
      // base WndProc is skipped.
      m.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes repaint because the focus rectangle and the active thumb depend on focus.
      Invalidate();
      break;
    default:
      break;
  }
  TspSkinControl::WndProc(m);
}

}  // namespace velvora::engine
