/*
 * Draws the status bar's size grip over the panel's picture and makes it size the form. GripRect
 * places the grip, either from the record's gripper piece or, without one, from the client area's
 * height. DrawGrip paints that rectangle into both the skinned and the plain image after the panel
 * has drawn its own. WndProc answers the hit test with the same rectangle as the bottom-right
 * sizing edge and turns a press on it into the form's own size command. Because drawing and hit
 * test both use GripRect, the grip that shows is the grip that answers.
 */
#include "engine/controls/SkinStatusBar.h"

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

TspSkinStatusBar::TspSkinStatusBar(TComponent* owner) : TspSkinPanel(owner) {
  SetSkinDataName("statusbar");
  SetBorderStyle(TspPanelBorder::bvNone);
  SetForceBackground(false);
  // The bar is 21 pixels high by default and docks to the bottom of its parent.
  FHeight = 21;
  SetAlign(alBottom);
}

void TspSkinStatusBar::SetSizeGrip(bool value) {
  if (FSizeGrip == value) return;
  FSizeGrip = value;
  Realign();
  Invalidate();
}

void TspSkinStatusBar::SetShowGrip(bool value) {
  if (FShowGrip == value) return;
  FShowGrip = value;
  Invalidate();
}

TRect TspSkinStatusBar::GripRect() const {
  if (!FSizeGrip || !FShowGrip) return {};
  const TRect r = GetSkinClientRect();
  const TspDataSkinPanelControl* record = PanelRecord();
  const TRect g = record ? SaneRect(record->GripperRect) : TRect{};
  // With a record gripper of 12×12 on a client area of {0,0,200,21}, the grip is {188,9,200,21}.
  // Without one, the fallback below gives {181,-2,202,19}.
  if (!g.IsEmpty())
    return {r.Right - g.Width(), r.Bottom - g.Height(), r.Right, r.Bottom};
  // A square as high as the client area, two pixels further right and up.
  return {r.Right - r.Height() + 2, r.Top - 2, r.Right + 2, r.Bottom - 2};
}

void TspSkinStatusBar::DrawGrip(TCanvas& c, bool skinned) {
  const TRect grip = GripRect();
  if (grip.IsEmpty()) return;
  const TspDataSkinPanelControl* record = skinned ? PanelRecord() : nullptr;
  const TBitmap* picture = Geometry().Picture();
  const TRect g = record ? SaneRect(record->GripperRect) : TRect{};
  // The record's piece is used only when it lies inside the skin picture; otherwise the drawn
  // lines below stand in for it.
  if (record && PieceInPicture(picture, g)) {
    // A transparent gripper is copied with GripperTransparentColor as its key, so the bar's
    // background shows through it.
    if (record->GripperTransparent)
      c.TransparentBlt(grip.Left, grip.Top, g.Width(), g.Height(), *picture, g.Left, g.Top, g.Width(),
                       g.Height(), record->GripperTransparentColor);
    else
      CopyPiece(c, grip, picture, g);
    return;
  }
  // Pairs of diagonal lines, shadow and then highlight, while they fit.
  const TspSkinData* sd = skinned ? SkinData() : nullptr;
  const TColor shadow = sd ? sd->Content().SkinColors.cBtnShadow : clBtnShadow;
  const TColor light = sd ? sd->Content().SkinColors.cBtnHighLight : clBtnHighlight;
  const TRect r{grip.Left + 2, grip.Top + 2, grip.Right - 2, grip.Bottom - 2};
  // With the fallback grip {181,-2,202,19}, r is {183,0,200,17} and offsets 4, 7, 10, 13 and 16
  // fit, giving five pairs. Each line runs from the bottom edge at Left+offset to the right edge
  // at Top+offset.
  for (int offset = 4; r.Left + offset < r.Right && r.Top + offset < r.Bottom; offset += 3) {
    c.Pen().SetColor(shadow);
    c.MoveTo(r.Left + offset, r.Bottom);
    c.LineTo(r.Right, r.Top + offset);
    c.Pen().SetColor(light);
    c.MoveTo(r.Left + offset + 1, r.Bottom);
    c.LineTo(r.Right, r.Top + offset + 1);
  }
}

void TspSkinStatusBar::CreateControlSkinImage(TBitmap& b) {
  // The panel draws first, so the grip is painted over its finished image.
  TspSkinPanel::CreateControlSkinImage(b);
  TCanvas c(b);
  DrawGrip(c, true);
}

void TspSkinStatusBar::CreateControlDefaultImage(TBitmap& b) {
  TspSkinPanel::CreateControlDefaultImage(b);
  TCanvas c(b);
  DrawGrip(c, false);
}

void TspSkinStatusBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_NCHITTEST: {
      // At design time the panel's own hit test applies. At run time every point answers either
      // the sizing edge or the client area.
      if (IsDesigning()) break;
      // The hit-test LParam holds screen coordinates, so the point is mapped to the client before
      // testing against GripRect.
      const TPoint p = ScreenToClient(PointFromLParam(m.LParam));
      m.Result = GripRect().Contains(p) ? HTBOTTOMRIGHT : HTCLIENT;
      return;
    }
    case WM_NCLBUTTONDOWN:
      // The grip sizes the form, not the bar: the form's own size loop, so its limits hold.
      if (m.WParam == HTBOTTOMRIGHT) {
        TForm* form = GetParentForm(this);
        // A maximized form is not sized, but the press is still consumed, so the panel never sees
        // it.
        if (form && form->HandleAllocated() && !IsZoomed(form->WindowHandle()))
          SendMessage(form->WindowHandle(), WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, m.LParam);
        return;
      }
      break;
    default:
      break;
  }
  TspSkinPanel::WndProc(m);
}

}  // namespace velvora::engine
