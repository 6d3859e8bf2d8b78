/*
 * A skinned scroll bar with a Min..Max range, an optional page size and a position kept between
 * Min and LargestPosition. Layout turns these into the track and three button rectangles: thumb
 * (0), up (1) and down (2). It uses either a fixed plain layout or the skin record copied into
 * FRec by GetSkinData, stretched to the control's size. Drawing, hit testing and dragging all read
 * Layout, so they agree on where each part lies. A press on an arrow steps once and then repeats
 * through the timer, 500 ms first and 50 ms after. A press on the track pages toward the pointer
 * until the thumb reaches it, and a press on the thumb drags it. Mouse handlers, the timer and
 * hover tracking share FButtons, FActiveButton, CaptureButton, TimerMode, WaitMode and the last
 * pointer position MX, MY.
 */
#include "engine/controls/SkinScrollBar.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/backends/KeyCodes.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
constexpr unsigned kFirstRepeat = 500, kRepeat = 50;
// An empty rectangle falls back to the given one, so a record may leave its hot and pressed pieces
// blank.
TRect Or(const TRect& r, const TRect& fallback) { return r.IsEmpty() ? fallback : r; }
// Right and bottom edges are excluded, so neighbouring rectangles never both contain a point.
bool Inside(const TRect& r, int x, int y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}
}  // namespace

TspSkinScrollBar::TspSkinScrollBar(TComponent* owner) : TspSkinCustomControl(owner) {
  SetSkinDataName("hscrollbar");
  FWidth = 200;
  FHeight = 19;
  SetDefaultHeight(19);
  SetTabStop(false);
  FTimer = MakeIdleTimer([this] { TimerTick(); });
}

TspSkinScrollBar::~TspSkinScrollBar() {
  FLife.Kill();
  FTimer->SetEnabled(false);
}

// ---------------------------------------------------------------- values

int TspSkinScrollBar::LargestPosition() const {
  // With a page, the last position still shows a full page: Min 0, Max 99 and PageSize 10 give 90.
  // The result is never below Min.
  return std::max(FMin, FPageSize != 0 ? FMax - FPageSize + 1 : FMax);
}

void TspSkinScrollBar::SetPositionNotify(int value, bool notify) {
  // Changes come from the caller or from stepping, and only a real change repaints and, when
  // asked, fires OnChange.
  value = ClampToRange(value, FMin, LargestPosition());
  if (value == FPosition) return;
  FPosition = value;
  Invalidate();
  if (notify && OnChange) OnChange(this);
}

void TspSkinScrollBar::SetPosition(int value) { SetPositionNotify(value, true); }

void TspSkinScrollBar::SimplySetPosition(int value) { SetPositionNotify(value, false); }

void TspSkinScrollBar::SetRange(int min, int max, int pageSize, int position) {
  // A negative page size becomes 0; the position is clamped but OnChange is not fired.
  FMin = min, FMax = max, FPageSize = std::max(0, pageSize);
  FPosition = ClampToRange(position, FMin, LargestPosition());
  Invalidate();
}

void TspSkinScrollBar::SetMax(int value) {
  FMax = value;
  // The position stays within the new range, counted from Min.
  FPosition = ClampToRange(FPosition, FMin, LargestPosition());
  Invalidate();
}

void TspSkinScrollBar::SetMin(int value) {
  FMin = value;
  FPosition = ClampToRange(FPosition, FMin, LargestPosition());
  Invalidate();
}

void TspSkinScrollBar::SetPageSize(int value) {
  // A page fits when it reaches no further than Max from the current position.
  if (value >= 0 && int64_t(FPosition) - FMin + value <= int64_t(FMax) - FMin + 1) FPageSize = value;
  Invalidate();
}

void TspSkinScrollBar::SetKind(TspScrollBarKind value) {
  if (value == FKind) return;
  FKind = value;
  // The plain look's fixed thickness goes across the bar: a vertical bar made at run time (by
  // a list, say) must not be squashed to the horizontal bar's height.
  const int thickness = std::max(DefaultWidth(), DefaultHeight());
  if (thickness > 0) {
    SetDefaultWidth(Horizontal() ? 0 : thickness);
    SetDefaultHeight(Horizontal() ? thickness : 0);
  }
  if (IsDesigning() && !IsLoading()) {
    SetSkinDataName(Horizontal() ? "hscrollbar" : "vscrollbar");
    // At design time a bar whose shape contradicts the new kind gets its width and height swapped.
    if ((Horizontal() && Height() > Width()) || (!Horizontal() && Width() > Height()))
      SetBounds(Left(), Top(), Height(), Width());
  }
  Invalidate();
}

void TspSkinScrollBar::SetBoth(bool value) {
  if (value == FBoth) return;
  FBoth = value;
  // At run time the skin record switches to FBothSkinDataName, and back to the name saved here
  // when turned off.
  if (!IsDesigning()) {
    if (value) {
      FNormalSkinDataName = SkinDataName();
      SetSkinDataName(FBothSkinDataName);
    } else if (!FNormalSkinDataName.empty()) {
      SetSkinDataName(FNormalSkinDataName);
    }
  }
  if (!HasSkinRecord())
    Invalidate();
  else
    ChangeSkinData();
}

void TspSkinScrollBar::SetBothMarkerWidth(int value) {
  if (value < 0) return;
  FBothMarkerWidth = value;
  // Only the plain look uses the marker width (Layout), so only that look repaints here.
  if (!HasSkinRecord()) Invalidate();
}

void TspSkinScrollBar::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

// ---------------------------------------------------------------- record and layout

void TspSkinScrollBar::GetSkinData() {
  TspSkinCustomControl::GetSkinData();
  // The flag is cleared first, so a skin without a scroll bar record leaves the plain layout in
  // force.
  FHasBarRecord = false;
  const auto* r = HasSkinRecord() ? FindRecord<TspDataSkinScrollBarControl>() : nullptr;
  if (!r) return;
  FHasBarRecord = true;
  FRec = TBarSkin(*r);
}

TspSkinScrollBar::TBarSkin::TBarSkin(const TspDataSkinScrollBarControl& r) {
  FTrackArea = SaneRect(r.TrackArea);
  FUpButtonRect = SaneRect(r.UpButtonRect), FActiveUpButtonRect = SaneRect(r.ActiveUpButtonRect);
  // Missing pressed pieces fall back to the hover pieces, and a missing hover thumb or glyph falls
  // back to the normal one, so each state has a picture whenever the base piece exists.
  FDownUpButtonRect = SaneRect(Or(r.DownUpButtonRect, r.ActiveUpButtonRect));
  FDownButtonRect = SaneRect(r.DownButtonRect), FActiveDownButtonRect = SaneRect(r.ActiveDownButtonRect);
  FDownDownButtonRect = SaneRect(Or(r.DownDownButtonRect, r.ActiveDownButtonRect));
  FThumbRect = SaneRect(r.ThumbRect);
  FActiveThumbRect = SaneRect(Or(r.ActiveThumbRect, r.ThumbRect));
  FDownThumbRect = Or(SaneRect(r.DownThumbRect), FActiveThumbRect);
  FGlyphRect = SaneRect(r.GlyphRect);
  FActiveGlyphRect = SaneRect(Or(r.ActiveGlyphRect, r.GlyphRect));
  FDownGlyphRect = Or(SaneRect(r.DownGlyphRect), FActiveGlyphRect);
  // Negative end offsets become 0.
  FThumbOffset1 = SaneCoord(std::max(0, r.ThumbOffset1));
  FThumbOffset2 = SaneCoord(std::max(0, r.ThumbOffset2));
  FThumbMinSize = SaneCoord(r.ThumbMinSize), FThumbMinPageSize = SaneCoord(r.ThumbMinPageSize);
  FThumbTransparent = r.ThumbTransparent, FThumbTransparentColor = r.ThumbTransparentColor;
  FThumbStretchEffect = r.ThumbStretchEffect;
  FGlyphTransparent = r.GlyphTransparent, FGlyphTransparentColor = r.GlyphTransparentColor;
}

TspScrollBarLayout TspSkinScrollBar::Layout() const {
  TspScrollBarLayout l;
  const bool h = Horizontal();
  double k;
  if (FPageSize == 0) {
    // k is the position's fraction of its travel, from 0 at Min to 1 at the largest position.
    k = RangeFactor(FPosition, FMin, FMax);
  } else {
    const double den = double(FMax) - FPageSize + 1 - FMin;
    // Min 0, Max 99, PageSize 10 and Position 45 give den 90 and k 0.5. When the page covers the
    // whole range, den is not positive and k is fixed at 1 for a horizontal bar and 0 for a
    // vertical one.
    k = den > 0 ? std::clamp((double(FPosition) - FMin) / den, 0.0, 1.0) : (h ? 1 : 0);
  }
  const double range = double(FMax) - FMin + 1;
  int len, across;
  if (!HasBarRecord()) {
    if (h) {
      // The plain look keeps 16-pixel arrow buttons at both ends of a 1-pixel frame; the down
      // button (2) sits at the left or top. A Both marker takes width from the right.
      const int w = Width() - (FBoth ? FBothMarkerWidth : 0);
      l.Buttons[2] = {1, 1, 17, Height() - 1};
      l.Buttons[1] = {w - 17, 1, w - 1, Height() - 1};
      l.Track = {17, 1, w - 17, Height() - 1};
    } else {
      l.Buttons[2] = {1, 1, Width() - 1, 17};
      l.Buttons[1] = {1, Height() - 17, Width() - 1, Height() - 1};
      l.Track = {1, 17, Width() - 1, Height() - 17};
    }
    const int trackLen = h ? l.Track.Width() : l.Track.Height();
    // The plain thumb is 16 pixels without a page; otherwise it is the page's share of the track,
    // never under 16.
    len = FPageSize == 0 ? 16 : std::max(16, range == 0 ? 0 : RoundEven(double(trackLen) * FPageSize / range));
    across = h ? l.Track.Height() : l.Track.Width();
  } else {
    const TBarSkin& s = FRec;
    len = h ? s.ThumbRect().Width() : s.ThumbRect().Height();
    across = h ? s.ThumbRect().Height() : s.ThumbRect().Width();
    // A nonzero ThumbMinSize replaces the thumb picture's length.
    if (s.ThumbMinSize() != 0) len = s.ThumbMinSize();
    l.Track = s.TrackArea();
    l.Buttons[1] = s.UpButtonRect();
    l.Buttons[2] = s.DownButtonRect();
    if (h) {
      // The track grows with the control. Buttons at or right of the record's RTPoint stay
      // anchored to the right edge by moving with the extra width.
      const int xo = Width() - Geometry().SkinRect().Width(), rt = Geometry().RTPoint().X;
      l.Track.Right += xo;
      for (int i : {1, 2})
        if (!l.Buttons[i].IsEmpty() && l.Buttons[i].Left >= rt && rt > 0)
          l.Buttons[i].Left += xo, l.Buttons[i].Right += xo;
    } else {
      // The vertical case does the same with LBPoint and the extra height.
      const int yo = Height() - Geometry().SkinRect().Height(), lb = Geometry().LBPoint().Y;
      l.Track.Bottom += yo;
      for (int i : {1, 2})
        if (!l.Buttons[i].IsEmpty() && l.Buttons[i].Top >= lb && lb > 0)
          l.Buttons[i].Top += yo, l.Buttons[i].Bottom += yo;
    }
    const int trackLen = h ? l.Track.Width() : l.Track.Height();
    if (FPageSize == 0) {
      if (s.ThumbMinPageSize() != 0) len = s.ThumbMinPageSize();
    } else {
      // With a page, the skinned thumb grows to the page's share of the track when that is longer
      // than its minimum.
      len = std::max(len, range == 0 ? 0 : RoundEven(double(trackLen) * FPageSize / range));
    }
  }
  const int start = h ? l.Track.Left : l.Track.Top, end = h ? l.Track.Right : l.Track.Bottom;
  // A thumb is never longer than its track (a skin may ask for any length).
  len = std::clamp(len, 0, std::max(0, end - start));
  const int half = len / 2;
  const TspThumbTravel t = PlaceThumb(start, end, len, k);
  l.Offset1 = t.Offset1, l.Offset2 = t.Offset2, l.BOffset = t.BOffset;
  l.ThumbLength = len;
  // The thumb is centred on Offset1 + BOffset along the track.
  const int a = l.Offset1 + l.BOffset - half, b = l.Offset1 + l.BOffset + half;
  if (h) {
    // The skinned thumb keeps its picture's thickness, centred across the track; the plain thumb
    // fills the track's thickness.
    const int top = HasBarRecord() ? l.Track.Top + l.Track.Height() / 2 - across / 2 : l.Track.Top;
    l.Buttons[0] = {a, top, b, top + across};
  } else {
    const int left = HasBarRecord() ? l.Track.Left + l.Track.Width() / 2 - across / 2 : l.Track.Left;
    l.Buttons[0] = {left, a, left + across, b};
  }
  return l;
}

// ---------------------------------------------------------------- drawing

void TspSkinScrollBar::CreateControlSkinImage(TBitmap& b) {
  TspSkinCustomControl::CreateControlSkinImage(b);
  if (!HasBarRecord()) return;
  const TspScrollBarLayout l = Layout();
  const TBitmap* pic = Geometry().Picture();
  TCanvas c(b);
  const TBarSkin& s = FRec;
  auto piece = [&](const TRect& at, const TRect& src) {
    if (PieceInPicture(pic, src) && !at.IsEmpty()) c.CopyRect(at, *pic, src);
  };
  for (int i : {1, 2}) {
    // Only hovered arrows get their own piece; a held arrow shows pressed only while the pointer
    // is over it.
    if (!FButtons[i].MouseIn) continue;
    const bool pressed = FButtons[i].Down;
    piece(l.Buttons[i], i == 1 ? (pressed ? s.DownUpButtonRect() : s.ActiveUpButtonRect())
                               : (pressed ? s.DownDownButtonRect() : s.ActiveDownButtonRect()));
  }
  // A disabled bar shows no thumb.
  if (!Enabled()) return;
  const bool down = FDown || (FCanFocused && Focused());
  const TRect src = down ? s.DownThumbRect() : FButtons[0].MouseIn ? s.ActiveThumbRect() : s.ThumbRect();
  if (!PieceInPicture(pic, src)) return;
  const TRect at = l.Buttons[0];
  TBitmap thumb;
  const bool h = Horizontal();
  // A thumb longer or shorter than its picture is rebuilt at the needed length, with ThumbOffset1
  // and ThumbOffset2 setting the ends that are kept from the picture.
  if ((h ? src.Width() : src.Height()) != (h ? at.Width() : at.Height())) {
    if (h)
      CreateHSkinImage(s.ThumbOffset1(), s.ThumbOffset2(), thumb, *pic, src, at.Width(), 0, s.ThumbStretchEffect());
    else
      CreateVSkinImage(s.ThumbOffset1(), s.ThumbOffset2(), thumb, *pic, src, 0, at.Height(), s.ThumbStretchEffect());
  } else {
    thumb = SizedPiece(pic, src, src.Width(), src.Height());
  }
  const TRect glyph = down ? s.DownGlyphRect() : FButtons[0].MouseIn ? s.ActiveGlyphRect() : s.GlyphRect();
  if (PieceInPicture(pic, glyph)) {
    TCanvas tc(thumb);
    // The glyph is centred on the thumb picture.
    const int gx = (thumb.Width() - glyph.Width()) / 2, gy = (thumb.Height() - glyph.Height()) / 2;
    if (s.GlyphTransparent())
      tc.TransparentBlt(gx, gy, glyph.Width(), glyph.Height(), *pic, glyph.Left, glyph.Top,
                        glyph.Width(), glyph.Height(), s.GlyphTransparentColor());
    else
      tc.CopyRect({gx, gy, gx + glyph.Width(), gy + glyph.Height()}, *pic, glyph);
  }
  if (s.ThumbTransparent())
    c.TransparentBlt(at.Left, at.Top, thumb.Width(), thumb.Height(), thumb, 0, 0, thumb.Width(),
                     thumb.Height(), s.ThumbTransparentColor());
  else
    c.Draw(at.Left, at.Top, thumb);
}

void TspSkinScrollBar::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clBtnFace);
  c.FillRect(ClientRect());
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(ClientRect());
  const TspScrollBarLayout l = Layout();
  const bool h = Horizontal();
  for (int i : {1, 2}) {
    const TButtonState& st = FButtons[i];
    DrawDefaultButtonFace(c, l.Buttons[i],
                          st.Down && st.MouseIn ? TspDefaultFace::dfPressed
                          : st.MouseIn          ? TspDefaultFace::dfHot
                                                : TspDefaultFace::dfNormal);
    // Each arrow gets the direction code for its orientation and button.
    DrawArrowImage(c, l.Buttons[i], clBtnText, h ? (i == 1 ? 2 : 1) : (i == 1 ? 4 : 3));
  }
  if (!Enabled()) return;
  // The thumb shows pressed while dragged, or while focused when the bar can take focus.
  DrawDefaultButtonFace(c, l.Buttons[0],
                        FDown || (FCanFocused && Focused()) ? TspDefaultFace::dfPressed
                        : FButtons[0].MouseIn              ? TspDefaultFace::dfHot
                                                           : TspDefaultFace::dfNormal);
}

// ---------------------------------------------------------------- mouse, keys, timer

void TspSkinScrollBar::Arrow(int button) {
  // The up button (1) raises the position by SmallChange, and the down button lowers it. A
  // handler, when set, replaces the step.
  if (button == 1) {
    if (OnUpButtonClick)
      OnUpButtonClick(this);
    else
      SetPosition(FPosition + FSmallChange);
  } else {
    if (OnDownButtonClick)
      OnDownButtonClick(this);
    else
      SetPosition(FPosition - FSmallChange);
  }
}

bool TspSkinScrollBar::PageStep(bool up) {
  const TRect thumb = Layout().Buttons[0];
  // The decision uses the last pointer position, so a repeating page stops once the thumb has
  // reached the pointer.
  const bool before = Horizontal() ? MX < thumb.Left : MY < thumb.Top;
  const bool after = Horizontal() ? MX >= thumb.Right : MY >= thumb.Bottom;
  // False means the thumb has reached or passed the pointer; the caller then ends the repeat.
  if (up ? !before : !after) return false;
  auto alive = FLife.LocalWatch();
  SetPosition(FPosition + (up ? -FLargeChange : FLargeChange));
  // True is returned even when the bar was destroyed; callers check their own watch.
  if (!alive) return true;
  const TNotifyEvent& e = up ? OnPageUp : OnPageDown;
  if (e) e(this);
  return true;
}

void TspSkinScrollBar::StartTimer(unsigned ms) {
  // Disabling before the new interval restarts the count from zero.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(ms);
  FTimer->SetEnabled(true);
}

void TspSkinScrollBar::StopTimer() { FTimer->SetEnabled(false); }

void TspSkinScrollBar::TimerTick() {
  // The first tick only ends the 500 ms wait and switches to the 50 ms rate, since the press
  // itself already stepped once.
  if (WaitMode) {
    WaitMode = false;
    StartTimer(kRepeat);
    return;
  }
  switch (TimerMode) {
    // Mode 1 repeats the down button (2) and mode 2 the up button (1), as MouseDown sets them.
    case 1:
      Arrow(2);
      break;
    case 2:
      Arrow(1);
      break;
    case 3:
    case 4: {
      auto alive = FLife.LocalWatch();
      // Hover is refreshed from the stored pointer position before each page step.
      UpdateHover(MX, MY);
      if (!alive) return;
      if (!PageStep(TimerMode == 3)) {
        StopTimer();
        TimerMode = 0;
      }
      break;
    }
    default:
      StopTimer();
      break;
  }
}

void TspSkinScrollBar::UpdateHover(int x, int y) {
  const TspScrollBarLayout l = Layout();
  int now = -1;
  // Buttons are tested in order: thumb, up, down. The first one containing the point wins.
  for (int i = 0; i < 3; ++i)
    if (!l.Buttons[i].IsEmpty() && Inside(l.Buttons[i], x, y)) {
      now = i;
      break;
    }
  // While a button is held, no other button can become hot.
  if (CaptureButton != -1 && now != CaptureButton) now = -1;
  if (now == FActiveButton) return;
  if (FActiveButton != -1) {
    FButtons[FActiveButton].MouseIn = false;
    // Leaving a held arrow pauses its repeat.
    if (FButtons[FActiveButton].Down && FActiveButton != 0) StopTimer();
  }
  FActiveButton = now;
  if (now != -1) {
    FButtons[now].MouseIn = true;
    // Coming back over a held arrow resumes its repeat at once at the 50 ms rate.
    if (FButtons[now].Down && now != 0) {
      WaitMode = false;
      StartTimer(kRepeat);
    }
  }
  Invalidate();
}

void TspSkinScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  // When the bar takes focus, a press that cannot move focus here, or that destroys the bar, does
  // nothing more.
  if (FCanFocused && !Focused() && CanFocus()) {
    SetFocus();
    if (!alive || !Focused()) return;
  }
  if (button == mbLeft) {
    // The record is read again so the hit test matches the current skin.
    GetSkinData();
    MouseD = true;
    TimerMode = 0;
    // WaitMode makes the first timer tick only a delay.
    WaitMode = true;
    MX = x, MY = y;
    const TspScrollBarLayout l = Layout();
    int hit = -1;
    for (int i = 0; i < 3; ++i)
      if (!l.Buttons[i].IsEmpty() && Inside(l.Buttons[i], x, y)) {
        hit = i;
        break;
      }
    CaptureButton = hit;
    if (hit == 1 || hit == 2) {
      FButtons[hit].Down = true;
      FButtons[hit].MouseIn = true;
      FActiveButton = hit;
      Invalidate();
      Arrow(hit);
      if (!alive) return;
      // The arrow steps once at the press, then repeats after 500 ms.
      TimerMode = hit == 1 ? 2 : 1;
      StartTimer(kFirstRepeat);
    } else if (hit == 0) {
      OMPos = Horizontal() ? x : y;
      // The press point, thumb offset and position at the press are the reference for the drag in
      // MouseMove.
      OldBOffset = l.BOffset;
      OldPosition = FPosition;
      FDown = true;
      FButtons[0].Down = true;
      Invalidate();
    } else {  // the track (or the frame around it): page toward the press
      const bool up = Horizontal() ? x < l.Buttons[0].Left : y < l.Buttons[0].Top;
      TimerMode = up ? 3 : 4;
      // The timer starts before the first step, and a step that cannot be made stops it at once.
      StartTimer(kFirstRepeat);
      if (!PageStep(up) && alive) {
        StopTimer();
        TimerMode = 0;
      }
      if (!alive) return;
    }
  }
  TspSkinCustomControl::MouseDown(button, shift, x, y);
}

void TspSkinScrollBar::MouseMove(TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  MX = x, MY = y;
  UpdateHover(x, y);
  if (FDown) {
    const TspScrollBarLayout l = Layout();
    // The thumb's new offset is its offset at the press plus the pointer's travel, turned into a
    // fraction of the travel.
    const double k = TravelFactor({l.Offset1, l.Offset2, l.BOffset}, (Horizontal() ? x : y) - OMPos + OldBOffset);
    // The range excludes the page, matching Layout: Min 0, Max 99 and PageSize 10 give 90, so k
    // 0.5 sets position 45.
    const double range = FPageSize == 0 ? double(FMax) - FMin : double(FMax) - FMin - FPageSize + 1;
    SetPosition(FMin + RoundEven(std::max(0.0, range) * k));
    if (!alive) return;
  }
  TspSkinCustomControl::MouseMove(shift, x, y);
}

void TspSkinScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  MouseD = false;
  if (TimerMode >= 3) {
    // Paging stops at any release, whichever button was captured.
    StopTimer();
    TimerMode = 0;
  }
  const int captured = CaptureButton;
  CaptureButton = -1;
  if (captured != -1) {
    FButtons[captured].Down = false;
    // A released button stays hot only if the pointer is still over it.
    if (captured != FActiveButton) FButtons[captured].MouseIn = false;
    if (captured == 0)
      FDown = false;
    else {
      StopTimer();
      TimerMode = 0;
    }
    Invalidate();
    // OnLastChange marks the end of a thumb drag with the left button.
    if (captured == 0 && button == mbLeft && OnLastChange) OnLastChange(this);
    if (!alive) return;
  }
  UpdateHover(x, y);
  TspSkinCustomControl::MouseUp(button, shift, x, y);
}

void TspSkinScrollBar::KeyDown(uint16_t& key, TShiftState shift) {
  // Arrow keys step by SmallChange only when the bar can take focus, and a handled key does not
  // reach the base handler.
  if (const int step = FCanFocused ? ArrowKeyStep(key, false) : 0) {
    SetPosition(FPosition + step * FSmallChange);
    return;
  }
  TspSkinCustomControl::KeyDown(key, shift);
}

void TspSkinScrollBar::WndProc(TMessage& m) {
  // Turning the wheel down (delta 0 or below) raises the position by SmallChange, and turning it
  // up lowers it.
  auto wheel = [this](int delta) { SetPosition(FPosition + (delta <= 0 ? FSmallChange : -FSmallChange)); };
  if (ValueControlMessage(*this, m, FCanFocused, wheel)) return;
  switch (m.Msg) {
    case CM_MOUSELEAVE:
      // Hover is cleared only when nothing is held, so a drag or held arrow keeps its state
      // outside the bar.
      if (CaptureButton == -1 && !FDown && FActiveButton != -1) {
        FButtons[FActiveButton].MouseIn = false;
        FActiveButton = -1;
        Invalidate();
      }
      if (MouseD && TimerMode == 4) {
        StopTimer();
        TimerMode = 0;
      }
      break;
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

}  // namespace velvora::engine
