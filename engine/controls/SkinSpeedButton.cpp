/*
 * Implements the two windowless tool buttons. TspSkinSpeedButton paints through TspButtonControl,
 * except when it is flat and idle: then PaintFlatContent draws only glyph and caption over the
 * parent. An accelerator character clicks it. TspSkinMenuSpeedButton adds a track part and opens
 * its popup menu or images menu through OpenMenu, which holds the button down and hot until
 * MenuClosed runs. MenuClosed is reached through WM_MENUCLOSED or through ImagesMenuChanged. While
 * the menu is tracked, mouse enter and leave only flip the hot flag, and MouseUp is ignored.
 * SplitsParts decides when the body and the track part are drawn in different states.
 */
#include "engine/controls/SkinSpeedButton.h"

#include <algorithm>

#include "engine/graphics/SkinPieces.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// The system button face with its brightness lowered by 15 %.
TColor DarkerFace() { return DarkerColor(clBtnFace, 15); }
}  // namespace

// The button starts 25 by 25 pixels and opaque, because it is not flat.
TspSkinSpeedButton::TspSkinSpeedButton(TComponent* owner) : TspButtonControl(owner) {
  SetSkinDataName("toolbutton");
  FWidth = 25;
  FHeight = 25;
  SetImageIndex(0);
  SetControlStyle(ControlStyle() | csOpaque);
}

// A flat button drops csOpaque because its idle look paints only glyph and caption, so the parent
// must show through around them.
void TspSkinSpeedButton::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  SetControlStyle(value ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
  Invalidate();
}

// The width changes only when both widths are set; with one or neither set, the width stays and
// only a repaint follows.
void TspSkinSpeedButton::SetShowCaption(bool value) {
  FShowCaption = value;
  if (FWidthWithCaption > 0 && FWidthWithoutCaption > 0)
    SetWidth(value ? FWidthWithCaption : FWidthWithoutCaption);
  else
    Invalidate();
}

void TspSkinSpeedButton::SetDrawColorMarker(bool value) { this->ChangeAndRepaint(FDrawColorMarker, value); }

void TspSkinSpeedButton::SetColorMarkerValue(TColor value) { this->ChangeAndRepaint(FColorMarkerValue, value); }

// A hidden caption is cleared from the content rather than skipped in drawing, so the glyph is
// laid out as if there were no text.
TspButtonContent TspSkinSpeedButton::ButtonContent() const {
  TspButtonContent content = TspButtonControl::ButtonContent();
  if (!FShowCaption) content.Caption.clear();
  content.DrawMarker = FDrawColorMarker;
  content.MarkerColor = FColorMarkerValue;
  return content;
}

// A grouped button that is down keeps its full look even when flat, so the selected member of a
// group stays visible.
bool TspSkinSpeedButton::FlatIdle() const {
  return FFlat && !MouseIn() && !(Down() && GroupIndex() != 0);
}

void TspSkinSpeedButton::PaintFlatContent(const TRect& r) {
  TCanvas& c = Canvas();
  const TspSkinData* sd = SkinData();
  if (HasRecord()) {
    c.Font() = DefaultFont();
    if (UseSkinFont()) {
      c.Font().SetName(ButtonSkin().FontName());
      c.Font().SetHeight(ButtonSkin().FontHeight());
      c.Font().SetStyle(ButtonSkin().FontStyle());
    }
    // Colour priority: a disabled button gets the skin's shadow colour; otherwise the skin text
    // colour is used when UseSkinFontColor is set, and the default font's colour when it is not.
    const TspSkinColors& colors = sd->Content().SkinColors;
    c.Font().SetColor(!Enabled() ? colors.cBtnShadow
                      : UseSkinFontColor() ? colors.cBtnText
                                           : DefaultFont().Color());
  } else {
    c.Font() = DefaultFont();
    if (!Enabled()) c.Font().SetColor(clBtnShadow);
  }
  // Both false: the flat idle look draws the content neither hot nor pressed.
  DrawButtonContent(c, r, false, false);
}

void TspSkinSpeedButton::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  // The skin data is fetched before FlatIdle and HasRecord so that both see the current record.
  GetSkinData();
  if (FlatIdle()) {
    PaintFlatContent(HasRecord() ? SkinLayout().ClRect : ClientRect());
    return;
  }
  TspButtonControl::Paint();
}

void TspSkinSpeedButton::CreateControlDefaultImage(TBitmap& b) {
  // An ungrouped button shows pressed only while it is down and the pointer is over it, so
  // dragging off a held button shows it raised. A grouped button that is down always shows
  // pressed.
  const bool pressed = Down() && ((MouseIn() && GroupIndex() == 0) || GroupIndex() != 0);
  DrawDefaultLook(b, pressed     ? TspDefaultFace::dfPressed
                     : MouseIn() ? TspDefaultFace::dfHot
                                 : TspDefaultFace::dfNormal);
}

void TspSkinSpeedButton::DrawDefaultLook(TBitmap& b, TspDefaultFace face) {
  TCanvas c(b);
  const TRect r = ClientRect();
  DrawDefaultButtonFace(c, r, face, DarkerFace());
  c.Font() = DefaultFont();
  if (!Enabled()) c.Font().SetColor(clBtnShadow);
  DrawButtonContent(c, r, MouseIn(), Down());
}

// The click can run handlers that destroy the control. The alive watch lets the message be marked
// handled only if the control survived.
void TspSkinSpeedButton::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGCHAR && IsAccel(static_cast<uint32_t>(m.WParam), Caption()) && Enabled() &&
      Visible() && Parent() && Parent()->Showing()) {
    auto alive = FLife.LocalWatch();
    ButtonClick();
    if (alive) m.Result = 1;
    return;
  }
  TspButtonControl::WndProc(m);
}

// ---------------------------------------------------------------- TspSkinMenuSpeedButton

namespace {
// The width (or, at the bottom, the height) of the track strip when no record gives one.
constexpr int kTrackSize = 15;
// Records of plain tool buttons: for these, any track rectangle is ignored and the default strip
// is used.
bool IsPlainToolRecord(const std::string& name) {
  return name == "resizebutton" || name == "resizetoolbutton" || name == "toolbutton" ||
         name == "bigtoolbutton";
}
}  // namespace

TspSkinMenuSpeedButton::TspSkinMenuSpeedButton(TComponent* owner) : TspSkinSpeedButton(owner) {
  SetSkinDataName("toolmenubutton");
}

void TspSkinMenuSpeedButton::SetTrackButtonMode(bool value) { this->ChangeAndRepaint(FTrackButtonMode, value); }

void TspSkinMenuSpeedButton::SetTrackPosition(TspTrackPosition value) { this->ChangeAndRepaint(FTrackPosition, value); }

// Turning NewStyle off leaves the record name as it is. Either way the skin data is reloaded.
void TspSkinMenuSpeedButton::SetNewStyle(bool value) {
  FNewStyle = value;
  if (value) SetSkinDataName("resizetoolbutton");
  ChangeSkinData();
}

void TspSkinMenuSpeedButton::GetSkinData() {
  TspSkinSpeedButton::GetSkinData();
  // The flag is reset first, so a missing record or an empty track rectangle falls back to the
  // default strip.
  FHasTrackRecord = false;
  if (!HasRecord()) return;
  if (const auto* r = FindRecord<TspDataSkinMenuButtonControl>()) {
    FSkinTrackRect = r->TrackButtonRect;
    FHasTrackRecord = !FSkinTrackRect.IsEmpty();
  }
}

// Worked example: picture rectangle {100,0,140,20} and track {125,0,140,20} give {25,0,40,20}.
// With resize mode 2 and a width of 60, d is 20, giving {45,0,60,20}. Mode 3 shifts the rectangle
// down by the height growth instead.
TRect TspSkinMenuSpeedButton::TrackButtonRect() const {
  if (HasRecord() && FHasTrackRecord && !IsPlainToolRecord(SkinDataName())) {
    // The record's part, relative to its picture rectangle, moved with the size.
    const TspControlSkinGeometry& g = Geometry();
    const TRect sr = g.SkinRect();
    TRect r{FSkinTrackRect.Left - sr.Left, FSkinTrackRect.Top - sr.Top, FSkinTrackRect.Right - sr.Left,
            FSkinTrackRect.Bottom - sr.Top};
    if (g.ResizeMode() == 2) {
      const int d = Width() - sr.Width();
      r.Left += d, r.Right += d;
    } else if (g.ResizeMode() == 3) {
      const int d = Height() - sr.Height();
      r.Top += d, r.Bottom += d;
    }
    return r;
  }
  if (FNewStyle && FTrackPosition == TspTrackPosition::sptpBottom)
    return {0, Height() - kTrackSize, Width(), Height()};
  // Default strip on the right edge; a 25 by 25 button gets {10,0,25,25}.
  return {Width() - kTrackSize, 0, Width(), Height()};
}

void TspSkinMenuSpeedButton::DrawArrow(TCanvas& c, const TRect& r) {
  const TspSkinData* sd = SkinData();
  if (HasRecord()) {
    const TspButtonSkin& s = ButtonSkin();
    // The marker piece is chosen as down, then hot, then the flat piece (only when idle and the
    // record has one), then the normal piece.
    const TRect marker = Down() ? s.MenuMarkerDownRect()
                         : MouseIn() ? s.MenuMarkerActiveRect()
                         : FlatIdle() && !s.MenuMarkerFlatRect().IsEmpty() ? s.MenuMarkerFlatRect()
                                                                         : s.MenuMarkerRect();
    const TBitmap* pic = Geometry().Picture();
    if (PieceInPicture(pic, marker)) {
      // The marker is centred in r; a 15-wide r and a 7-wide marker give x = r.Left + 4.
      const int x = r.Left + (r.Width() - marker.Width()) / 2, y = r.Top + (r.Height() - marker.Height()) / 2;
      c.TransparentBlt(x, y, marker.Width(), marker.Height(), *pic, marker.Left, marker.Top,
                       marker.Width(), marker.Height(), s.MenuMarkerTransparentColor());
      return;
    }
    // When the marker piece lies outside the picture, a plain arrow is drawn in the skin's text
    // colour.
    DrawArrowImage(c, r, sd->Content().SkinColors.cBtnText, 4);
    return;
  }
  DrawArrowImage(c, r, clBtnText, 4);
}

void TspSkinMenuSpeedButton::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  TspSkinSpeedButton::Paint();
  // The drop-down arrow in the track part, over whatever the button drew.
  DrawArrow(Canvas(), TrackButtonRect());
}

void TspSkinMenuSpeedButton::OpenMenu() {
  // The pressed and hot state is set before the event, so the handler sees the button down. The
  // handler may destroy the button, hence the alive check.
  FMenuTracked = true;
  SetMouseInFlag(true);
  SetDown(true);
  auto alive = FLife.LocalWatch();
  if (OnShowTrackMenu) OnShowTrackMenu(this);
  if (!alive) return;
  const TPoint o = ClientToScreen({0, 0});
  const TRect r{o.X, o.Y, o.X + Width(), o.Y + Height()};
  // A popup menu takes precedence over the images menu. Both open from the button's screen
  // rectangle.
  if (TspSkinPopupMenu* menu = FSkinPopupMenu.Get())
    menu->PopupFromRect2(this, r, false);
  else if (TspSkinImagesMenu* images = SkinImagesMenu())
    images->PopupFromRect(r);  // its closing comes back through ImagesMenuChanged
}

void TspSkinMenuSpeedButton::ImagesMenuChanged() {
  const TspSkinImagesMenu* images = SkinImagesMenu();
  // Only the images menu's hiding ends tracking here. When a popup menu is set, its closing
  // arrives as WM_MENUCLOSED.
  if (FMenuTracked && !FSkinPopupMenu.Get() && images && !images->Visible())
    MenuClosed();
  else
    Invalidate();
}

bool TspSkinMenuSpeedButton::SplitsParts() const {
  return FTrackButtonMode && (FMenuTracked || (Down() && MouseIsDown()));
}

void TspSkinMenuSpeedButton::DrawStatePicture(TBitmap& b) {
  // When the track mode is off, the button is disabled, or no part is pressed, the plain state
  // picture is drawn.
  if (!SplitsParts() || !Enabled()) {
    TspSkinSpeedButton::DrawStatePicture(b);
    return;
  }
  // Two pictures of the button, one per part's state: the pressed part shows the pressed
  // picture, the other the hot one; the track part is cut from its own.
  const TRect down = ButtonSkin().DownSkinRect(), hot = ActiveSkinRect();
  // The track picture has the full button size, so the track rectangle can be copied at the same
  // coordinates.
  TBitmap track(Width(), Height());
  CreateButtonImage(b, FMenuTracked ? hot : down, true, !FMenuTracked);
  CreateButtonImage(track, FMenuTracked ? down : hot, true, FMenuTracked);
  const TRect t = TrackButtonRect();
  TCanvas(b).CopyRect(t, track, t);
}

void TspSkinMenuSpeedButton::CreateControlDefaultImage(TBitmap& b) {
  if (!SplitsParts()) {
    TspSkinSpeedButton::CreateControlDefaultImage(b);
    return;
  }
  // The unskinned look in track mode: the track part as a button of its own.
  DrawDefaultLook(b, FMenuTracked ? TspDefaultFace::dfHot : TspDefaultFace::dfPressed);
  TCanvas c(b);
  DrawDefaultButtonFace(c, TrackButtonRect(), FMenuTracked ? TspDefaultFace::dfPressed : TspDefaultFace::dfHot);
}

void TspSkinMenuSpeedButton::MenuClosed() {
  // State is cleared before OnHideTrackMenu; the repaint happens only if the handler left the
  // control alive.
  FMenuTracked = false;
  SetDown(false);
  SetMouseInFlag(false);
  auto alive = FLife.LocalWatch();
  if (OnHideTrackMenu) OnHideTrackMenu(this);
  if (alive) Invalidate();
}

void TspSkinMenuSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && HasMenu() && Enabled()) {
    const TRect t = TrackButtonRect();
    const bool inTrack = x >= t.Left && x <= t.Right && y >= t.Top && y <= t.Bottom;
    // Without the track mode, any left press opens the menu. With it, only a press in the track
    // part does, and other presses act as a normal button press.
    if (!FTrackButtonMode || inTrack) {
      OpenMenu();
      return;
    }
  }
  TspSkinSpeedButton::MouseDown(button, shift, x, y);
}

void TspSkinMenuSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The release that follows the press which opened the menu must not click the button or lift its
  // down state.
  if (FMenuTracked) return;
  TspSkinSpeedButton::MouseUp(button, shift, x, y);
}

void TspSkinMenuSpeedButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MENUCLOSED:
      MenuClosed();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // While tracked, enter and leave only set the hot flag, so the button keeps its menu look.
      if (FMenuTracked) {
        SetMouseInFlag(m.Msg == CM_MOUSEENTER);
        return;
      }
      break;
    default:
      break;
  }
  TspSkinSpeedButton::WndProc(m);
}

}  // namespace velvora::engine
