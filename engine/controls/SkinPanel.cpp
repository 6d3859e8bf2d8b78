/*
 * Draws and lays out a skinned panel: a "panel" record frame or a plain bevel, and an optional
 * caption bar with a check box, a glyph or an image-list picture, and text. GetSkinClientRect
 * gives the area left for children once frame and caption are taken out, and AlignControls always
 * uses it. Roll-up hides the visible children, lifts the size limits and shrinks the panel to its
 * frame or caption height, then undoes all of this in reverse order. Checked mode can enable or
 * disable the children, and transparent mode paints the parent's image. Calls that may destroy the
 * panel are followed by FLife watch checks.
 */
#include "engine/controls/SkinPanel.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// Side in pixels of the check box drawn when the record gives no check image.
constexpr int kCheckBoxSize = 13;
}  // namespace

TspSkinPanel::TspSkinPanel(TComponent* owner) : TspSkinCustomControl(owner) {
  SetSkinDataName("panel");
  FWidth = 150;
  FHeight = 150;
  SetForceBackground(true);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

// Kill ends the lifetime, so any LocalWatch held by a call still running reports the panel gone.
TspSkinPanel::~TspSkinPanel() { FLife.Kill(); }

// --- the record

const TspDataSkinPanelControl* TspSkinPanel::PanelRecord() const {
  // Null whenever the skin is not usable; callers treat that as having no record.
  return SkinUsable() ? FindRecord<TspDataSkinPanelControl>() : nullptr;
}

void TspSkinPanel::ChangeSkinData() {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::ChangeSkinData();
  // The client rectangle depends on the record, so children are realigned.
  if (alive) Realign();
}

TspSkinFit TspSkinPanel::FitSkin(int w, int h) const {
  // A panel of free size, or one rolling up or rolled up, keeps the size it is given.
  if (!FUseSkinSize || FInChangingRollUp || FRollUpState) return {w, h, Geometry().FitTo(w, h).Layout};
  return TspSkinCustomControl::FitSkin(w, h);
}

bool TspSkinPanel::SkinCaption() const {
  const TspDataSkinPanelControl* r = PanelRecord();
  // True only with a record whose caption rectangle is non-empty while the skin size is in use.
  return r && FUseSkinSize && !SaneRect(r->CaptionRect).IsEmpty();
}

bool TspSkinPanel::FillsWithClientTile() const {
  return HasPanelRecord() && FBorderStyle == TspPanelBorder::bvNone && !FCaptionMode &&
         Geometry().ResizeMode() == 1 && !Geometry().StretchEffect();
}

// --- geometry

TRect TspSkinPanel::GetSkinClientRect() const {
  TRect r{0, 0, Width(), Height()};
  // Empty drawing gives the whole panel to the children.
  if (FEmptyDrawing) return r;
  if (HasPanelRecord()) {
    // Only an opaque, borderless record panel with no caption and resize mode 1 keeps the full
    // rectangle.
    const bool whole = !FTransparentMode && FBorderStyle == TspPanelBorder::bvNone && !FCaptionMode &&
                       Geometry().ResizeMode() == 1;
    if (!whole) r = SkinLayout().ClRect;
    // Caption mode without a record caption still needs the default caption band cut out below.
    if (!FCaptionMode || SkinCaption()) return r;
  } else if (FBorderStyle != TspPanelBorder::bvNone) {
    // The plain bevel takes one pixel on each side.
    r = {1, 1, Width() - 1, Height() - 1};
  }
  // Example: with a border and a caption height of 20, the client top goes from 1 to 21; a
  // ribbon-style panel loses the band at the bottom instead.
  if (FCaptionMode) {
    if (FRibbonStyle)
      r.Bottom -= FDefaultCaptionHeight;
    else
      r.Top += FDefaultCaptionHeight;
  }
  return r;
}

TRect TspSkinPanel::CaptionBarRect() const {
  if (!FCaptionMode) return {};
  if (SkinCaption()) {
    // The record's caption rectangle, moved and stretched with the parts it lies in.
    const TspControlSkinGeometry& g = Geometry();
    const TspSkinGeometry src = g.Source(), moved = SkinLayout();
    // dx and dy are how far the right column and the bottom row moved. Example: source RTPoint.X
    // 80 and laid-out 130 give dx 50, so a caption starting at 85 shifts to 135, while one
    // spanning 10 to 90 keeps its left edge and stretches its right edge to 140.
    const int dx = moved.RTPoint.X - src.RTPoint.X, dy = moved.LBPoint.Y - src.LBPoint.Y;
    TRect c = SaneRect(PanelRecord()->CaptionRect);
    if (c.Left >= src.RTPoint.X && dx) c.Left += dx, c.Right += dx;
    else if (c.Right > src.LTPoint.X) c.Right += dx;
    // Vertically, the caption only shifts when it lies wholly in the bottom row; it is never
    // stretched.
    if (c.Top >= src.LBPoint.Y && dy) c.Top += dy, c.Bottom += dy;
    return c;
  }
  TRect outer{1, 1, Width() - 1, Height() - 1};
  if (HasPanelRecord()) outer = SkinLayout().ClRect;
  if (FRibbonStyle) return {outer.Left, outer.Bottom - FDefaultCaptionHeight, outer.Right, outer.Bottom};
  // Without a record the bar is one pixel shorter than the caption height.
  return {outer.Left, outer.Top, outer.Right, outer.Top + FDefaultCaptionHeight - (HasPanelRecord() ? 0 : 1)};
}

void TspSkinPanel::AlignControls(TRect& rect) {
  // The passed rectangle is replaced, so children always align in the skin client area.
  rect = GetSkinClientRect();
  TspSkinCustomControl::AlignControls(rect);
}

// --- painting

void TspSkinPanel::PaintSkinBackground(TCanvas& c) { PaintWindow(c); }

void TspSkinPanel::Paint() {
  // Nothing is painted while the panel has no area.
  if (Width() <= 0 || Height() <= 0) return;
  GetSkinData();
  // Empty drawing paints only the face colour and the parent's image.
  if (FEmptyDrawing) {
    TBitmap b(Width(), Height());
    DrawTransparentBackground(b);
    Canvas().Draw(0, 0, b);
    return;
  }
  // The parent's picture, one tile over the whole panel or a caption bar of the panel's own
  // inside the client area: a full picture, not the frame strips of the direct path.
  if (SkinUsable() && (FTransparentMode || FillsWithClientTile() || (FCaptionMode && !SkinCaption()))) {
    TspSkinControl::Paint();
    return;
  }
  TspSkinCustomControl::Paint();
}

void TspSkinPanel::DrawTransparentBackground(TBitmap& b) {
  b.SetSize(Width(), Height());
  TCanvas bc(b);
  // The face colour remains wherever GetParentImage draws nothing.
  bc.Brush().SetColor(clBtnFace);
  bc.FillRect(TRect{0, 0, Width(), Height()});
  GetParentImage(this, bc);
}

void TspSkinPanel::CreateControlSkinImage(TBitmap& b) {
  const TspControlSkinGeometry& g = Geometry();
  if (FTransparentMode) {
    DrawTransparentBackground(b);
  } else if (FillsWithClientTile()) {
    // The tile is the record's client area located inside the skin rectangle, clipped to the
    // picture, then tiled over the whole image.
    const TRect sr = g.SkinRect(), cl = g.ClRect();
    const TRect piece =
        ClipPiece(TRect{sr.Left + cl.Left, sr.Top + cl.Top, sr.Left + cl.Right, sr.Top + cl.Bottom}, g.Picture());
    const TBitmap tile = SizedPiece(g.Picture(), piece, piece.Width(), piece.Height());
    TCanvas c(b);
    TileClientArea(c, TRect{0, 0, b.Width(), b.Height()}, tile, false, TspStretchType::spstFull);
  } else {
    TspSkinCustomControl::CreateControlSkinImage(b);
  }
  // The caption is drawn last, over whichever background was chosen.
  if (!FCaptionMode) return;
  TCanvas c(b);
  DrawCaption(c, CaptionBarRect(), true);
}

void TspSkinPanel::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  const TRect r{0, 0, Width(), Height()};
  c.Brush().SetColor(clBtnFace);
  c.FillRect(r);
  // Top-left lines take the first colour, bottom-right lines the second; the last LineTo ends at
  // -1 because LineTo leaves out its end point, so column 0 of the bottom row is drawn.
  auto edge = [&](TColor topLeft, TColor bottomRight) {
    c.Pen().SetColor(topLeft);
    c.MoveTo(0, Height() - 1);
    c.LineTo(0, 0);
    c.LineTo(Width() - 1, 0);
    c.Pen().SetColor(bottomRight);
    c.LineTo(Width() - 1, Height() - 1);
    c.LineTo(-1, Height() - 1);
  };
  switch (FBorderStyle) {
    case TspPanelBorder::bvFrame:
      c.Brush().SetColor(clBtnShadow);
      c.FrameRect(r);
      break;
    case TspPanelBorder::bvRaised: edge(clBtnHighlight, clBtnShadow); break;
    case TspPanelBorder::bvLowered: edge(clBtnShadow, clBtnHighlight); break;
    case TspPanelBorder::bvNone: break;
  }
  if (FCaptionMode) DrawCaption(c, CaptionBarRect(), false);
}

TFont TspSkinPanel::CaptionFont(bool skinned) const {
  TFont f = DefaultFont();
  const TspDataSkinPanelControl* r = skinned ? PanelRecord() : nullptr;
  // The record's font face and size apply only with UseSkinFont, but its colour applies whenever a
  // record exists; disabled text then uses the shadow colour.
  if (r && UseSkinFont()) {
    f.SetName(r->FontName);
    f.SetHeight(r->FontHeight);
    f.SetStyle(r->FontStyle);
  }
  if (r) f.SetColor(r->FontColor);
  if (!Enabled()) f.SetColor(skinned && SkinData() ? SkinData()->Content().SkinColors.cBtnShadow : clBtnShadow);
  return f;
}

void TspSkinPanel::DrawCaption(TCanvas& c, const TRect& bar, bool skinned) {
  if (bar.IsEmpty()) return;
  // The panel paints its own bar when unskinned or when the record has no caption rectangle.
  const bool plainBar = !(skinned && SkinCaption());
  const TspSkinData* sd = skinned ? SkinData() : nullptr;
  if (plainBar) {
    // The bar the panel draws itself: the face colour with a line toward the client area.
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(sd ? sd->Content().SkinColors.cBtnFace : clBtnFace);
    c.FillRect(bar);
    c.Pen().SetColor(sd ? sd->Content().SkinColors.cBtnShadow : clBtnShadow);
    // The line faces the client area: at the top of a ribbon bar and at the bottom otherwise.
    const int y = FRibbonStyle ? bar.Top : bar.Bottom - 1;
    c.MoveTo(bar.Left, y);
    c.LineTo(bar.Right, y);
  }
  const TspDataSkinPanelControl* record = PanelRecord();
  // The content inset is 4 pixels on each side.
  TRect r{bar.Left + 4, bar.Top, bar.Right - 4, bar.Bottom};
  const int cy = r.Top + r.Height() / 2;
  if (FCheckedMode) {
    const TRect piece = record ? SaneRect(FChecked ? record->CheckImageRect : record->UnCheckImageRect) : TRect{};
    const TBitmap* picture = Geometry().Picture();
    // The skin check image is used only when it lies inside the picture; otherwise a plain box is
    // drawn.
    if (skinned && record && !piece.IsEmpty() && PieceInPicture(picture, piece)) {
      const int top = cy - piece.Height() / 2;
      CopyPiece(c, TRect{r.Left, top, r.Left + piece.Width(), top + piece.Height()}, picture, piece);
      r.Left += piece.Width() + FSpacing;
    } else {
      // Example: cy 10 gives a box from 4 to 17, 13 pixels tall.
      const TRect box{r.Left, cy - kCheckBoxSize / 2, r.Left + kCheckBoxSize, cy - kCheckBoxSize / 2 + kCheckBoxSize};
      c.Brush().SetColor(sd ? sd->Content().SkinColors.cWindow : clWindow);
      c.FillRect(box);
      c.Brush().SetColor(sd ? sd->Content().SkinColors.cBtnShadow : clBtnShadow);
      c.FrameRect(box);
      if (FChecked) DrawCheckImage(c, box.Left + 3, box.Top + 2, sd ? sd->Content().SkinColors.cBtnText : clBtnText);
      r.Left = box.Right + FSpacing;
    }
  }
  c.Font() = CaptionFont(skinned);
  c.SetBkMode(TRANSPARENT);
  const std::string text = Caption();
  const TImageList* images = FCaptionImageList.Get();
  // The image list is used only for an index in range; otherwise the glyph is used, if any.
  const bool useImage = images && FCaptionImageIndex >= 0 && FCaptionImageIndex < images->Count();
  const int frames = std::max(1, FNumGlyphs);
  // Glyph frames sit side by side, so the frame width is the bitmap width divided by their number.
  const int gw = useImage ? images->Width() : FGlyph.Empty() ? 0 : FGlyph.Width() / frames;
  const int gh = useImage ? images->Height() : FGlyph.Height();
  // Text width is cut to the room left after the glyph and spacing.
  const int tw = std::min(c.TextWidth(text), std::max(0, r.Width() - gw - (gw ? FSpacing : 0)));
  const TAlignment align = record ? record->Alignment : FDefaultAlignment;
  // Example: width 100, glyph 16, spacing 4, text 40 give a block of 60; centred, it starts 20
  // pixels in.
  const int block = gw + (gw && tw ? FSpacing : 0) + tw;
  int x = r.Left;
  if (align == TAlignment::taCenter) x = r.Left + (r.Width() - block) / 2;
  if (align == TAlignment::taRightJustify) x = r.Right - block;
  int gx = x;
  // With the image on the left, the glyph is pinned to the left edge and the text keeps its
  // alignment but never overlaps the glyph.
  if (FImagePosition == TspImagePosition::spipLeft) {
    gx = r.Left;
    x = std::max(x, r.Left + gw + (gw ? FSpacing : 0));
  } else {
    x += gw + (gw ? FSpacing : 0);
  }
  if (useImage)
    images->Draw(c, gx, cy - gh / 2, FCaptionImageIndex, Enabled());
  else if (gw)
    DrawGlyph(c, gx, cy - gh / 2, FGlyph, frames, !Enabled() && frames > 1 ? 2 : 1);
  TRect tr{x, r.Top, std::min(r.Right, x + tw), r.Bottom};
  // Text longer than its rectangle ends in an ellipsis.
  c.DrawText(text, tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// --- roll-up and checked mode

void TspSkinPanel::ShowChildren(bool show) {
  auto alive = FLife.LocalWatch();
  if (!show) {
    // Only the children visible now are remembered, through references, so children destroyed
    // while rolled up are skipped later.
    FRolledUpChildren.clear();
    const std::vector<TControl*> children = ControlList();
    for (TControl* child : children) {
      if (!child->Visible()) continue;
      FRolledUpChildren.push_back(std::make_unique<TComponentRef<TControl>>());
      *FRolledUpChildren.back() = child;
      child->SetVisible(false);
      if (!alive) return;
    }
    return;
  }
  // The list is moved out first, so a roll-up started from a child's SetVisible begins from an
  // empty list.
  const auto list = std::move(FRolledUpChildren);
  FRolledUpChildren.clear();
  for (const auto& ref : list) {
    // A child is shown again only if it still exists and still belongs to this panel.
    if (TControl* child = ref->Get(); child && child->Parent() == this) child->SetVisible(true);
    if (!alive) return;
  }
}

void TspSkinPanel::SetRollUpState(bool value) {
  if (value == FRollUpState) return;
  // With roll-up mode off, a rolled-up panel is only marked unrolled and gets back its saved
  // limits; its height and children are left alone.
  if (!FRollUpMode) {
    // Only the state and the size limits put aside when it rolled up.
    FRollUpState = false;
    if (FSavedConstraints != TSizeConstraints{}) SetConstraints(FSavedConstraints);
    FSavedConstraints = {};
    return;
  }
  auto alive = FLife.LocalWatch();
  FInChangingRollUp = true;
  if (value) {
    // Limits are put aside so the height can fall below any minimum.
    FSavedConstraints = Constraints();
    SetConstraints({});
    FRealHeight = Height();
    // Example: a record panel 150 tall with a 120-pixel client area rolls up to 30.
    const int rolled = !HasPanelRecord() || !FUseSkinSize ? FDefaultCaptionHeight + 1
                                                          : Height() - GetSkinClientRect().Height();
    FRollUpState = true;
    ShowChildren(false);
    if (!alive) return;
    SetHeight(std::max(1, rolled));
  } else {
    FRollUpState = false;
    const int height = FRealHeight;
    FRealHeight = -1;
    // The height comes back before the saved limits, and the children are shown last.
    SetHeight(height);
    if (!alive) return;
    SetConstraints(FSavedConstraints);
    FSavedConstraints = {};
    ShowChildren(true);
  }
  if (!alive) return;
  // Clearing this ends FitSkin's free-size handling for the transition.
  FInChangingRollUp = false;
  Invalidate();
  if (OnChangeRollUpState) OnChangeRollUpState(this);
}

void TspSkinPanel::EnableChildren(bool enable) {
  auto alive = FLife.LocalWatch();
  const std::vector<TControl*> children = ControlList();
  for (TControl* child : children) {
    child->SetEnabled(enable);
    if (!alive) return;
  }
}

void TspSkinPanel::SetChecked(bool value) {
  // The state is stored and OnChecked fires on every call, even when nothing changed.
  FChecked = value;
  if (FCheckedMode) Invalidate();
  auto alive = FLife.LocalWatch();
  // Children follow the check only with AutoEnabledControls in checked mode.
  if (FAutoEnabledControls && FCheckedMode) EnableChildren(value);
  if (alive && OnChecked) OnChecked(this);
}

void TspSkinPanel::SetCheckedMode(bool value) {
  if (FCheckedMode == value) return;
  FCheckedMode = value;
  Invalidate();
}

void TspSkinPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  // A left click in the caption bar toggles the check and the roll-up, and the base handler still
  // gets the press.
  if (button == mbLeft && CaptionBarRect().Contains({x, y})) {
    if (FCheckedMode) SetChecked(!FChecked);
    if (alive && FRollUpMode) SetRollUpState(!FRollUpState);
    if (!alive) return;
  }
  TspSkinCustomControl::MouseDown(button, shift, x, y);
}

void TspSkinPanel::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_MOVE:
      TspSkinCustomControl::WndProc(m);
      // A transparent panel shows what lies beneath it, so a move repaints it and lets the
      // children refresh their backgrounds.
      if (alive && FTransparentMode) {
        Invalidate();
        CheckControlsBackground();
      }
      return;
    case WM_CHECKPARENTBG:
      // Transparent panels take the message themselves; other panels leave it to the base handler.
      if (FTransparentMode) {
        Invalidate();
        CheckControlsBackground();
        return;
      }
      break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

// --- setters

void TspSkinPanel::SetUseSkinSize(bool value) {
  if (FUseSkinSize == value) return;
  FUseSkinSize = value;
  // Skin size changes FitSkin and the client area, so the skin is reapplied in full.
  ChangeSkinData();
}

void TspSkinPanel::SetEmptyDrawing(bool value) {
  if (FEmptyDrawing == value) return;
  FEmptyDrawing = value;
  Realign();
  Invalidate();
}

void TspSkinPanel::SetRibbonStyle(bool value) {
  if (FRibbonStyle == value) return;
  FRibbonStyle = value;
  Realign();
  Invalidate();
}

void TspSkinPanel::SetImagePosition(TspImagePosition value) {
  FImagePosition = value;
  Invalidate();
}

void TspSkinPanel::SetTransparentMode(bool value) {
  if (FTransparentMode == value) return;
  FTransparentMode = value;
  Realign();
  Invalidate();
  CheckControlsBackground();
}

void TspSkinPanel::SetCaptionMode(bool value) {
  if (FCaptionMode == value) return;
  FCaptionMode = value;
  Realign();
  Invalidate();
}

void TspSkinPanel::SetDefaultCaptionHeight(int value) {
  // Negative heights become 0.
  value = std::max(0, value);
  if (FDefaultCaptionHeight == value) return;
  FDefaultCaptionHeight = value;
  Realign();
  Invalidate();
}

void TspSkinPanel::SetDefaultAlignment(TAlignment value) {
  FDefaultAlignment = value;
  Invalidate();
}

void TspSkinPanel::SetBorderStyle(TspPanelBorder value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  Invalidate();
  if (!HasPanelRecord()) Realign();
}

void TspSkinPanel::SetGlyph(const TBitmap& value) {
  FGlyph = value;
  Invalidate();
}

void TspSkinPanel::SetNumGlyphs(int value) {
  // Only one or two glyph frames are kept.
  FNumGlyphs = std::clamp(value, 1, 2);
  Invalidate();
}

void TspSkinPanel::SetSpacing(int value) {
  FSpacing = value;
  Invalidate();
}

void TspSkinPanel::SetCaptionImageList(TImageList* value) {
  FCaptionImageList = value;
  Invalidate();
}

void TspSkinPanel::SetCaptionImageIndex(int value) {
  FCaptionImageIndex = value;
  Invalidate();
}

// ---------------------------------------------------------------- TspSkinPaintPanel

TspSkinPaintPanel::TspSkinPaintPanel(TComponent* owner) : TspSkinPanel(owner) { SetForceBackground(false); }

void TspSkinPaintPanel::PaintProgramPart(TBitmap& b) {
  // The handler draws into the panel image, after the panel's own drawing, and gets the client
  // rectangle.
  if (!OnPanelPaint) return;
  TCanvas c(b);
  OnPanelPaint(c, GetSkinClientRect());
}

void TspSkinPaintPanel::CreateControlSkinImage(TBitmap& b) {
  TspSkinPanel::CreateControlSkinImage(b);
  PaintProgramPart(b);
}

void TspSkinPaintPanel::CreateControlDefaultImage(TBitmap& b) {
  TspSkinPanel::CreateControlDefaultImage(b);
  PaintProgramPart(b);
}

// ---------------------------------------------------------------- TspSkinToolBar

TspSkinToolBar::TspSkinToolBar(TComponent* owner) : TspSkinPanel(owner) {
  SetSkinDataName("resizetoolpanel");
}

// Example: client top 2, client height 30 and h 20 give 2 + 15 - 10 = 7.
int TspSkinToolBar::CentredTop(int h) const {
  const TRect r = GetSkinClientRect();
  return r.Top + r.Height() / 2 - h / 2;
}

void TspSkinToolBar::SetAdjustControls(bool value) {
  if (FAdjustControls == value) return;
  FAdjustControls = value;
  if (!value) return;
  auto alive = FLife.LocalWatch();
  const std::vector<TControl*> children = ControlList();
  for (TControl* child : children) {
    // Each child's bounds are set again as they are, so they pass through SetBounds once more with
    // adjusting on.
    child->SetBounds(child->Left(), child->Top(), child->Width(), child->Height());
    if (!alive) return;
  }
}

// ---------------------------------------------------------------- TspSkinGroupBox

TspSkinGroupBox::TspSkinGroupBox(TComponent* owner) : TspSkinPanel(owner) {
  SetSkinDataName("groupbox");
  // A group box starts in caption mode.
  SetCaptionMode(true);
}

void TspSkinGroupBox::AlignControls(TRect& rect) {
  TspSkinPanel::AlignControls(rect);
  // A rolled-up group box whose alignment area ends above its caption bar leaves the roll-up state
  // through DropRollUpState.
  if (RollUpState() && rect.Bottom < CaptionBarRect().Top) DropRollUpState();
}

}  // namespace velvora::engine
