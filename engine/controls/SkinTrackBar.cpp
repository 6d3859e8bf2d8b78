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
  FWidth = 100;
  FHeight = 20;
  SetTabStop(false);
}

void TspSkinTrackBar::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

void TspSkinTrackBar::SetMinValue(int value) {
  FMinValue = value;
  FValue = ClampToRange(FValue, FMinValue, FMaxValue);
  Invalidate();
}

void TspSkinTrackBar::SetMaxValue(int value) {
  FMaxValue = value;
  FValue = ClampToRange(FValue, FMinValue, FMaxValue);
  Invalidate();
}

void TspSkinTrackBar::SetValue(int value) {
  value = ClampToRange(value, FMinValue, FMaxValue);
  if (value == FValue) return;
  FValue = value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TspSkinTrackBar::SetVertical(bool value) {
  FVertical = value;
  if (IsDesigning() && !IsLoading()) SetSkinDataName(value ? "trackbar" : "htrackbar");
  Invalidate();
}

void TspSkinTrackBar::GetSkinData() {
  TspSkinCustomControl::GetSkinData();
  FHasTrackRecord = false;
  const auto* r = HasSkinRecord() ? FindRecord<TspDataSkinTrackBarControl>() : nullptr;
  if (!r) return;
  FHasTrackRecord = true;
  ActiveSkinRect = SaneRect(r->ActiveSkinRect);
  FVertical = r->Vertical;
  ButtonRect = SaneRect(r->ButtonRect);
  ActiveButtonRect = r->ActiveButtonRect.IsEmpty() ? ButtonRect : SaneRect(r->ActiveButtonRect);
  TrackArea = SaneRect(r->TrackArea);
  ButtonTransparent = r->ButtonTransparent;
  ButtonTransparentColor = r->ButtonTransparentColor;
}

TRect TspSkinTrackBar::TrackRect() const {
  if (!HasTrackRecord()) return {2, 2, Width() - 2, Height() - 2};
  TRect r = TrackArea;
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
  const double k = RangeFactor(FValue, FMinValue, FMaxValue);
  int bw, bh;
  if (HasTrackRecord()) {
    bw = ButtonRect.Width(), bh = ButtonRect.Height();
  } else if (FVertical) {
    bw = Width() - 4, bh = bw / 2;
  } else {
    bh = Height() - 4, bw = bh / 2;
  }
  TspThumbPlace p;
  if (!FVertical) {
    p.Offset1 = r.Left + bw / 2;
    p.Offset2 = r.Right - bw / 2;
    p.BOffset = RoundEven((p.Offset2 - p.Offset1) * k);
    const int x = p.Offset1 + p.BOffset - bw / 2, y = r.Top + r.Height() / 2 - bh / 2;
    p.Thumb = {x, y, x + bw, y + bh};
  } else {
    p.Offset1 = r.Top + bh / 2;
    p.Offset2 = r.Bottom - bh / 2;
    p.BOffset = RoundEven((p.Offset2 - p.Offset1) * k);
    const int x = r.Left + r.Width() / 2 - bw / 2, y = p.Offset2 - p.BOffset - bh / 2;
    p.Thumb = {x, y, x + bw, y + bh};
  }
  return p;
}

int TspSkinTrackBar::ValueOfOffset(int offset) const {
  const TspThumbPlace p = ThumbPlace();
  const int span = p.Offset2 - p.Offset1;
  const double k = span <= 0 ? 0 : std::clamp(double(offset) / span, 0.0, 1.0);
  return FMinValue + RoundEven(double(FMaxValue - FMinValue) * k);
}

void TspSkinTrackBar::CreateControlSkinImage(TBitmap& b) {
  TspSkinCustomControl::CreateControlSkinImage(b);
  if (!HasTrackRecord()) return;
  const TspThumbPlace place = ThumbPlace();
  const TRect br = place.Thumb;
  TCanvas c(b);
  const TBitmap* pic = Geometry().Picture();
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
  const TRect thumb = FDown || (FCanFocused && Focused()) ? ActiveButtonRect : ButtonRect;
  if (!PieceInPicture(pic, thumb)) return;
  const TRect at{br.Left, br.Top, br.Left + thumb.Width(), br.Top + thumb.Height()};
  if (ButtonTransparent) {
    c.TransparentBlt(br.Left, br.Top, thumb.Width(), thumb.Height(), *pic, thumb.Left, thumb.Top,
                     thumb.Width(), thumb.Height(), ButtonTransparentColor);
  } else if (AlphaBlend()) {
    // An opaque thumb lets the track under it show through as much as the control does.
    TBitmap under(thumb.Width(), thumb.Height());
    TCanvas(under).CopyRect({0, 0, thumb.Width(), thumb.Height()}, b, at);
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
  const TRect groove = FVertical ? TRect{w / 2 - 1, 4, w / 2 + 1, h - 4} : TRect{4, h / 2 - 1, w - 4, h / 2 + 1};
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(groove);
  DrawDefaultButtonFace(c, ThumbPlace().Thumb,
                        FDown ? TspDefaultFace::dfPressed
                        : FCanFocused && Focused() ? TspDefaultFace::dfHot
                                                   : TspDefaultFace::dfNormal);
}

void TspSkinTrackBar::Step(int delta) {
  auto alive = FLife.LocalWatch();
  SetValue(FValue + delta);
  if (alive && OnLastChange) OnLastChange(this);
}

void TspSkinTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  if (FCanFocused && !Focused() && CanFocus()) {
    SetFocus();
    if (!alive || !Focused()) return;
  }
  if (FMouseSupport) {
    GetSkinData();
    const TspThumbPlace p = ThumbPlace();
    const TRect& t = p.Thumb;
    if (x >= t.Left && x <= t.Right && y >= t.Top && y <= t.Bottom) {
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
    const int offset = FVertical ? Height() - y - t.Height() / 2 - base : x - t.Width() / 2 - base;
    SetValue(ValueOfOffset(offset));
  }
  if (!alive) return;
  TspSkinCustomControl::MouseUp(button, shift, x, y);
}

void TspSkinTrackBar::KeyDown(uint16_t& key, TShiftState shift) {
  if (const int step = FCanFocused ? ArrowKeyStep(key, true) : 0) {
    Step(step);
    return;
  }
  TspSkinCustomControl::KeyDown(key, shift);
}

void TspSkinTrackBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      if (FCanFocused && IsArrowKey(m.WParam)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_MOUSEWHEEL:
      if (FCanFocused && Focused()) {
        const int delta = WheelDelta(m.WParam);
        Step(FVertical ? (delta > 0 ? 1 : -1) : (delta > 0 ? -1 : 1));
        m.Result = 0;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

}  // namespace velvora::engine
