/*
 * Draws and drives a track bar whose thumb sits on a track taken from a skin record, or on a plain
 * groove when no record is usable. GetSkinData copies the record's rectangles into the control,
 * and ThumbPlace turns the range's factor into the thumb's travel and rectangle. Painting and the
 * mouse both use ThumbPlace, so the thumb is hit where it is drawn. A drag stores the press
 * position and the thumb offset at the press, and each move maps the new offset back to a value
 * through ValueOfOffset. Every value change goes through SetValue, and OnLastChange marks the end
 * of a drag or a step.
 */
#include "engine/controls/SkinTrackBar.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/backends/KeyCodes.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

TspSkinTrackBar::TspSkinTrackBar(TComponent* owner) : TspSkinCustomControl(owner) {
  SetSkinDataName("htrackbar");
  // With no record the thumb at this size is Height() - 4 = 16 long across the bar and 8 wide
  // along it.
  FWidth = 100;
  FHeight = 20;
  // The bar takes no tab stop until SetCanFocused turns focusing on.
  SetTabStop(false);
}

void TspSkinTrackBar::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

void TspSkinTrackBar::SetMinValue(int value) {
  // Only the minimum changes and the current maximum is kept; no OnChange is raised here, whatever
  // the range does to the value.
  FRange.SetRange(value, FRange.Max());
  Invalidate();
}

void TspSkinTrackBar::SetMaxValue(int value) {
  FRange.SetRange(FRange.Min(), value);
  Invalidate();
}

void TspSkinTrackBar::SetValue(int value) {
  if (!FRange.SetValue(value)) return;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TspSkinTrackBar::SetVertical(bool value) {
  FVertical = value;
  // The record name follows the direction only while designing and not while loading, so a name
  // read back from a stored form is kept; at run time GetSkinData also takes the direction from
  // the record.
  if (IsDesigning() && !IsLoading()) SetSkinDataName(value ? "trackbar" : "htrackbar");
  Invalidate();
}

void TspSkinTrackBar::GetSkinData() {
  TspSkinCustomControl::GetSkinData();
  // Cleared first so a skin without a track-bar record falls back to the default look.
  FHasTrackRecord = false;
  const auto* r = HasSkinRecord() ? FindRecord<TspDataSkinTrackBarControl>() : nullptr;
  if (!r) return;
  FHasTrackRecord = true;
  ActiveSkinRect = SaneRect(r->ActiveSkinRect);
  // The record's direction overrides the Vertical property.
  FVertical = r->Vertical;
  ButtonRect = SaneRect(r->ButtonRect);
  // An empty active thumb rectangle means the normal thumb is also used when pressed or focused.
  ActiveButtonRect = r->ActiveButtonRect.IsEmpty() ? ButtonRect : SaneRect(r->ActiveButtonRect);
  TrackArea = SaneRect(r->TrackArea);
  ButtonTransparent = r->ButtonTransparent;
  ButtonTransparentColor = r->ButtonTransparentColor;
}

TRect TspSkinTrackBar::TrackRect() const {
  // Without a record the track is the client area less 2 pixels on each side, e.g. 2..98 on a
  // 100-pixel-wide bar.
  if (!HasTrackRecord()) return {2, 2, Width() - 2, Height() - 2};
  TRect r = TrackArea;
  // When the skin stretches, the track grows by what the control exceeds the skin picture along
  // the bar: a 120-wide horizontal bar on a 100-wide picture adds 20 to Right.
  if (Geometry().ResizeMode() > 0) {
    if (FVertical)
      r.Bottom += Height() - Geometry().SkinRect().Height();
    else
      r.Right += Width() - Geometry().SkinRect().Width();
  }
  return r;
}

TspThumbPlace TspSkinTrackBar::ThumbPlace() const {
  const TRect r = TrackRect();
  const double k = FRange.Factor();
  int bw, bh;
  if (HasTrackRecord()) {
    bw = ButtonRect.Width(), bh = ButtonRect.Height();
  } else if (FVertical) {
    // Without a record the thumb spans the bar's breadth less 4 and is half as long, so a 20-wide
    // vertical bar gets a 16 by 8 thumb.
    bw = Width() - 4, bh = bw / 2;
  } else {
    bh = Height() - 4, bw = bh / 2;
  }
  // Vertical bars have their minimum at the bottom.
  const TspThumbTravel t = FVertical ? PlaceThumb(r.Top, r.Bottom, bh, k) : PlaceThumb(r.Left, r.Right, bw, k);
  // Along the bar the thumb is centred on Offset1 + BOffset (horizontal) or Offset2 - BOffset
  // (vertical); across it, it is centred on the track's middle.
  const int x = FVertical ? r.Left + r.Width() / 2 - bw / 2 : t.Offset1 + t.BOffset - bw / 2;
  const int y = FVertical ? t.Offset2 - t.BOffset - bh / 2 : r.Top + r.Height() / 2 - bh / 2;
  return {t.Offset1, t.Offset2, t.BOffset, {x, y, x + bw, y + bh}};
}

int TspSkinTrackBar::ValueOfOffset(int offset) const {
  const TspThumbPlace p = ThumbPlace();
  // Works in the same travel that ThumbPlace computes, so drags and clicks map back to values with
  // the thumb's current geometry.
  return FRange.ValueAt(TravelFactor({p.Offset1, p.Offset2, p.BOffset}, offset));
}

void TspSkinTrackBar::CreateControlSkinImage(TBitmap& b) {
  TspSkinCustomControl::CreateControlSkinImage(b);
  if (!HasTrackRecord()) return;
  const TspThumbPlace place = ThumbPlace();
  const TRect br = place.Thumb;
  TCanvas c(b);
  const TBitmap* pic = Geometry().Picture();
  // The part of the track from the minimum to the thumb's centre comes from the active picture:
  // the lower part of a vertical bar and the left part of a horizontal one.
  if (!ActiveSkinRect.IsEmpty() && PieceInPicture(pic, ActiveSkinRect)) {
    TBitmap active(Width(), Height());
    CreateSkinControlImage(active, pic, ActiveSkinRect);
    if (FVertical) {
      const int from = std::max(0, br.Top + br.Height() / 2);
      if (from < b.Height())
        c.CopyRect({0, from, b.Width(), b.Height()}, active, {0, from, b.Width(), b.Height()});
    } else {
      const int to = std::min(b.Width(), br.Left + br.Width() / 2);
      if (to > 0) c.CopyRect({0, 0, to, b.Height()}, active, {0, 0, to, b.Height()});
    }
  }
  // The active thumb shows while dragging and, on a focusable bar, while it has the focus.
  const TRect thumb = FDown || (FCanFocused && Focused()) ? ActiveButtonRect : ButtonRect;
  // A thumb rectangle outside the picture draws no thumb at all; the track stays drawn.
  if (!PieceInPicture(pic, thumb)) return;
  const TRect at{br.Left, br.Top, br.Left + thumb.Width(), br.Top + thumb.Height()};
  if (ButtonTransparent) {
    c.TransparentBlt(br.Left, br.Top, thumb.Width(), thumb.Height(), *pic, thumb.Left, thumb.Top,
                     thumb.Width(), thumb.Height(), ButtonTransparentColor);
  } else if (AlphaBlend()) {
    // An opaque thumb lets the track under it show through as much as the control does.
    TBitmap under(thumb.Width(), thumb.Height());
    TCanvas(under).CopyRect({0, 0, thumb.Width(), thumb.Height()}, b, at);
    // The morph factor is 1 - AlphaBlendValue / 255, e.g. 0 at 255 and about 0.5 at 128.
    DrawMorph(c, br.Left, br.Top, SizedPiece(pic, thumb, thumb.Width(), thumb.Height()), under,
              1.0 - AlphaBlendValue() / 255.0, TMorphKind::mkDefault);
  } else {
    c.CopyRect(at, *pic, thumb);
  }
}

void TspSkinTrackBar::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clBtnFace);
  c.FillRect(ClientRect());
  const int w = Width(), h = Height();
  // The groove is 2 pixels wide across the middle and inset 4 pixels at the ends: on a 100 by 20
  // bar it is 4..96 by 9..11.
  const TRect groove = FVertical ? TRect{w / 2 - 1, 4, w / 2 + 1, h - 4} : TRect{4, h / 2 - 1, w - 4, h / 2 + 1};
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(groove);
  DrawDefaultButtonFace(c, ThumbPlace().Thumb,
                        FDown ? TspDefaultFace::dfPressed
                        : FCanFocused && Focused() ? TspDefaultFace::dfHot
                                                   : TspDefaultFace::dfNormal);
}

void TspSkinTrackBar::Step(int delta) {
  // OnChange inside SetValue may destroy the control; the watch keeps OnLastChange from running on
  // a dead one.
  auto alive = FLife.LocalWatch();
  SetValue(FRange.Value() + delta);
  if (alive && OnLastChange) OnLastChange(this);
}

void TspSkinTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  // Taking the focus can run handlers that free the control or refuse the focus; in either case
  // the press is dropped.
  if (FCanFocused && !Focused() && CanFocus()) {
    SetFocus();
    if (!alive || !Focused()) return;
  }
  if (FMouseSupport) {
    // Re-read so the hit test uses the current skin's thumb.
    GetSkinData();
    const TspThumbPlace p = ThumbPlace();
    const TRect& t = p.Thumb;
    if (x >= t.Left && x <= t.Right && y >= t.Top && y <= t.Bottom) {
      // The press position along the bar and the thumb's offset at that moment are the base that
      // MouseMove measures from.
      OMPos = FVertical ? y : x;
      OldBOffset = p.BOffset;
      FDown = true;
      Invalidate();
      if (OnStartDragButton) OnStartDragButton(this);
      if (!alive) return;
    }
  }
  TspSkinCustomControl::MouseDown(button, shift, x, y);
}

void TspSkinTrackBar::MouseMove(TShiftState shift, int x, int y) {
  if (FDown) {
    // New offset = old offset plus pointer travel, reversed on a vertical bar: a press at y=50
    // with offset 30, moved to y=40, gives 30 + 50 - 40 = 40.
    const int offset = FVertical ? OMPos + OldBOffset - y : x + OldBOffset - OMPos;
    auto alive = FLife.LocalWatch();
    SetValue(ValueOfOffset(offset));
    if (!alive) return;
  }
  TspSkinCustomControl::MouseMove(shift, x, y);
}

void TspSkinTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  if (FDown) {
    FDown = false;
    Invalidate();
    if (OnLastChange) OnLastChange(this);
  } else if (FJumpWhenClick && FMouseSupport) {
    GetSkinData();
    const TRect t = ThumbPlace().Thumb;
    const TRect track = TrackRect();
    const int base = HasTrackRecord() ? (FVertical ? track.Top : track.Left) : 2;
    // The click aims the thumb's centre at the pointer: with the track from 2 and an 8-wide thumb,
    // a click at x=50 asks for offset 50 - 4 - 2 = 44; a vertical bar counts from the bottom edge.
    const int offset = FVertical ? Height() - y - t.Height() / 2 - base : x - t.Width() / 2 - base;
    SetValue(ValueOfOffset(offset));
  }
  if (!alive) return;
  TspSkinCustomControl::MouseUp(button, shift, x, y);
}

void TspSkinTrackBar::KeyDown(uint16_t& key, TShiftState shift) {
  // A zero step, or any key on a bar that does not take the focus, passes the key to the base
  // class.
  if (const int step = FCanFocused ? ArrowKeyStep(key, true) : 0) {
    Step(step);
    return;
  }
  TspSkinCustomControl::KeyDown(key, shift);
}

void TspSkinTrackBar::WndProc(TMessage& m) {
  // Wheel up adds 1 on a vertical bar but subtracts 1 on a horizontal one.
  auto wheel = [this](int delta) { Step(FVertical ? (delta > 0 ? 1 : -1) : (delta > 0 ? -1 : 1)); };
  if (ValueControlMessage(*this, m, FCanFocused, wheel)) return;
  TspSkinCustomControl::WndProc(m);
}

}  // namespace velvora::engine
