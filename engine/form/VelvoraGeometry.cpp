// The skinned form's geometry for any window size: corner points, client rectangle, object
// layout, window region from the mask, size limits and the hit test. Also the simplest
// painting of a client-mode form and of single objects.

#include <algorithm>

#include "engine/form/Velvora.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/skindata/SkinControlRecords.h"
#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// The same size at a place shifted by dx and dy; callers pass 0 for the axis that stays put.
TRect Moved(const TRect& r, int dx, int dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// A pixel of a strip at a point; outside the strip counts as outside the shape.
bool BlackAt(const TBitmap& strip, int x, int y) {
  // Probes that step past a strip's edge land here and count as outside the form's shape.
  if (x < 0 || y < 0 || x >= strip.Width() || y >= strip.Height()) return false;
  // Only the low 24 bits are compared, so any top byte is ignored: black means the pixel belongs
  // to the form.
  return (strip.Pixel(x, y) & 0xFFFFFFu) == 0;
}

}  // namespace

// The border style as the window has it: the form object itself may be in its destructor when
// the last messages arrive.
bool TspVelvora::HasBorder() const {
  // The style is read from the window each call, not cached; once the window's life ends every
  // border query answers false.
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CAPTION) != 0;
}

bool TspVelvora::SizeableBorder() const {
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool TspVelvora::ToolBorder() const {
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

// Tool windows get the smaller plain caption and buttons; CalcDefRects, HandleNCCalcSize and the
// size limits all build on these two numbers.
int TspVelvora::DefaultCaptionHeight() const { return ToolBorder() ? 15 : 19; }

int TspVelvora::DefaultButtonSize() const { return ToolBorder() ? 13 : 17; }

// Maps the skin's anchors to the current form size: points on the right shift by dW, points at the
// bottom by dH. Example: picture 200x150, form 500x300 gives dW 300, dH 150, so RTPoint (180,20)
// becomes (480,20) and RBPoint (180,130) becomes (480,280).
void TspVelvora::CalcSkinRects() {
  TspFormLayout& L = FLayout;
  // With no size known yet it is read from the window first, so the deltas are not taken against
  // zero.
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  // Unskinned forms only get their size; the skin rectangles keep their last values.
  if (!Skinned()) return;
  const TspSkinData& s = *FSD;
  const int pw = s.Content().Picture.Width(), ph = s.Content().Picture.Height();
  const int dW = L.FormWidth - pw, dH = L.FormHeight - ph;
  L.NewLTPoint = s.Content().LTPoint;
  L.NewRTPoint = {s.Content().RTPoint.X + dW, s.Content().RTPoint.Y};
  L.NewLBPoint = {s.Content().LBPoint.X, s.Content().LBPoint.Y + dH};
  L.NewRBPoint = {s.Content().RBPoint.X + dW, s.Content().RBPoint.Y + dH};
  // The client rectangle keeps its left and top and grows with both deltas.
  L.NewClRect = {s.Content().ClRect.Left, s.Content().ClRect.Top, s.Content().ClRect.Right + dW, s.Content().ClRect.Bottom + dH};
  L.NewCaptionRect = s.Content().CaptionRect;
  // An empty caption rectangle stays empty instead of gaining a width.
  if (!L.NewCaptionRect.IsEmpty()) L.NewCaptionRect.Right += dW;
  L.NewButtonsRect = s.Content().ButtonsRect;
  L.NewButtonsInLeft = s.Content().CapButtonsInLeft;
  if (!s.Content().ButtonsRect.IsEmpty()) {
    // A rectangle starting right at the middle belongs to the right side too: else it would
    // follow neither edge and stay behind when the window widens.
    if (s.Content().ButtonsRect.Left >= pw / 2) L.NewButtonsRect = Moved(L.NewButtonsRect, dW, 0);
    // Only a rectangle starting in the left half sets ButtonsInLeft; nothing in this method sets
    // it back.
    if (s.Content().ButtonsRect.Left < pw / 2) L.ButtonsInLeft = true;
  }
  L.NewButtonsOffset = s.Content().ButtonsOffset;
  L.NewHitTestLTPoint = s.Content().HitTestLTPoint;
  L.NewHitTestRTPoint = {s.Content().HitTestRTPoint.X + dW, s.Content().HitTestRTPoint.Y};
  L.NewHitTestLBPoint = {s.Content().HitTestLBPoint.X, s.Content().HitTestLBPoint.Y + dH};
  L.NewHitTestRBPoint = {s.Content().HitTestRBPoint.X + dW, s.Content().HitTestRBPoint.Y + dH};
  L.NewMaskRectArea = {s.Content().MaskRectArea.Left, s.Content().MaskRectArea.Top, s.Content().MaskRectArea.Right + dW,
                       s.Content().MaskRectArea.Bottom + dH};
  // CalcObjectRect reads NewRBPoint, so the icon must be placed after the corner points above are
  // set.
  L.NewIconRect = CalcObjectRect(s.Content().IconRect);
  L.NewMainMenuRect = s.Content().MainMenuRect;
  // On a resizable skin the main menu stretches with the width; if its top-left lies in the
  // bottom-left corner zone it also follows the bottom edge.
  if (IsResizableSkin()) {
    L.NewMainMenuRect.Right += dW;
    const TRect lbZone{0, s.Content().LBPoint.Y, s.Content().LBPoint.X, ph};
    if (lbZone.Contains({L.NewMainMenuRect.Left, L.NewMainMenuRect.Top}))
      L.NewMainMenuRect = Moved(L.NewMainMenuRect, 0, dH);
  }
}

// The picture's four corners, cut off by the anchor points, are the zones. A rectangle inside one
// zone moves with that corner; one spanning two zones stretches between them. Example with dX 300,
// dY 0: {185,5,195,15} inside the top-right zone becomes {485,5,495,15}.
TRect TspVelvora::CalcObjectRect(const TRect& R) const {
  if (!Skinned()) return R;
  const TspSkinData& s = *FSD;
  const int pw = s.Content().Picture.Width(), ph = s.Content().Picture.Height();
  const TRect lt{0, 0, s.Content().LTPoint.X, s.Content().LTPoint.Y};
  const TRect rt{s.Content().RTPoint.X, 0, pw, s.Content().RTPoint.Y};
  const TRect lb{0, s.Content().LBPoint.Y, s.Content().LBPoint.X, ph};
  const TRect rb{s.Content().RBPoint.X, s.Content().RBPoint.Y, pw, ph};
  // A skin without corner points has no layout: objects keep their skin coordinates.
  if (lt.IsEmpty() && rt.IsEmpty() && lb.IsEmpty() && rb.IsEmpty()) return R;
  // The deltas come from the current NewRBPoint, so CalcSkinRects must have run for the present
  // size.
  const int dX = FLayout.NewRBPoint.X - s.Content().RBPoint.X, dY = FLayout.NewRBPoint.Y - s.Content().RBPoint.Y;
  const TPoint tl{R.Left, R.Top}, br{R.Right, R.Bottom};
  auto in = [&](const TRect& z) { return z.Contains(tl) && z.Contains(br); };
  // Single zones are checked before spans; a rectangle wholly in the top-left zone never moves.
  if (in(lt)) return R;
  if (in(rt)) return Moved(R, dX, 0);
  if (in(lb)) return Moved(R, 0, dY);
  if (in(rb)) return Moved(R, dX, dY);
  // From the top-left zone to the bottom-right zone: the right and bottom edges both stretch.
  if (lt.Contains(tl) && rb.Contains(br)) return {R.Left, R.Top, R.Right + dX, R.Bottom + dY};
  if (lt.Contains(tl) && rt.Contains(br)) return {R.Left, R.Top, R.Right + dX, R.Bottom};
  if (lb.Contains(tl) && rb.Contains(br)) return {R.Left, R.Top + dY, R.Right + dX, R.Bottom + dY};
  if (lt.Contains(tl) && lb.Contains(br)) return {R.Left, R.Top, R.Right, R.Bottom + dY};
  if (rt.Contains(tl) && rb.Contains(br)) return {R.Left + dX, R.Top, R.Right + dX, R.Bottom + dY};
  // Rectangles that fit no zone or span keep their skin coordinates.
  return R;
}

namespace {
// The caption gives room to the buttons beside it: one edge of its rectangle moves.
void SetLeft(TspActiveSkinObject& o, int left) {
  // Only the one edge changes; the object's other edges stay as ArrangeObjects or the skin left
  // them.
  TRect r = o.ObjectRect();
  r.Left = left;
  o.SetObjectRect(r);
}
void SetRight(TspActiveSkinObject& o, int right) {
  TRect r = o.ObjectRect();
  r.Right = right;
  o.SetObjectRect(r);
}
}  // namespace

void TspVelvora::ArrangeObjects() {
  TspFormLayout& L = FLayout;
  // A full layered border arranges the objects on its top picture when it builds it.
  if (FSupportNCArea && FullLayeredBorder()) return;
  // A client-mode form places rolled-up objects by the roll-up strip; every other object follows
  // its corner zone.
  for (const auto& o : FObjects)
    o->SetObjectRect(!FSupportNCArea && o->RollUp() ? RollUpObjectRect(o->SkinRect())
                                                    : CalcObjectRect(o->SkinRect()));
  // Main-menu items line up in the main-menu rectangle instead.
  FMainMenuBar.Arrange();
  // Form coordinates of the size grip, empty when the skin has none; DrawSizeGrip and
  // SkinClientHitTest read it.
  L.SizeGripArea =
      Skinned() && !FSD->Content().SizeGripArea.IsEmpty() ? CalcObjectRect(FSD->Content().SizeGripArea) : TRect{};
  // Client-mode forms stop here: only the non-client frame lines its caption buttons up below.
  if (!FSupportNCArea) return;
  // With neither a buttons rectangle nor a caption rectangle the objects keep their corner-zone
  // places.
  TRect base = !L.NewButtonsRect.IsEmpty() ? L.NewButtonsRect : L.NewCaptionRect;
  if (base.IsEmpty()) return;
  // The caption buttons drawn apart from the background, in their fixed order.
  std::vector<TspActiveSkinObject*> buttons = OrderedCaptionButtons(FObjects);
  TspActiveSkinObject* sysMenu = nullptr;
  for (const auto& o : FObjects) {
    if (!o->Visible() || !o->SkinRectInAPicture()) continue;
    const std::optional<TStdCommand> c = o->WindowCommand();
    if (c == TStdCommand::cmDefault) buttons.push_back(o.get());
    // Only the first visible system-menu object counts.
    if (c == TStdCommand::cmSysMenu && !sysMenu) sysMenu = o.get();
  }
  TspActiveSkinObject* caption = nullptr;
  for (const auto& o : FObjects)
    if (o->IsCaption()) {
      caption = o.get();
      break;
    }
  const int gap = L.NewButtonsOffset;
  // Right-aligned buttons: x walks left from base.Right, each button keeps its skin size with its
  // top at base.Top. Example: base.Right 480, two 20-wide buttons, gap 2: {460..480}, {438..458},
  // and x ends at 436.
  if (!L.NewButtonsInLeft) {
    int x = base.Right;
    for (auto* b : buttons) {
      const int w = b->SkinRect().Width(), h = b->SkinRect().Height();
      b->SetObjectRect({x - w, base.Top, x, base.Top + h});
      x -= w + gap;
    }
    // Without a buttons rectangle the caption ends at the last button's left edge (438 in the
    // example above).
    if (L.NewButtonsRect.IsEmpty() && caption) SetRight(*caption, x + gap);
    if (sysMenu) {
      int sx = L.NewCaptionRect.Left;
      const int w = sysMenu->SkinRect().Width(), h = sysMenu->SkinRect().Height();
      // Centred in the caption: caption top 5, height 20, icon height 16 gives top 5 + 10 - 8 = 7.
      const int top = L.NewCaptionRect.Height() / 2 + L.NewCaptionRect.Top - h / 2;
      sysMenu->SetObjectRect({sx, top, sx + w, top + h});
      sx += w + gap;
      // The caption begins at the system-menu icon's right edge.
      if (caption) SetLeft(*caption, sx - gap);
    }
    // Runs after the caption's edges are set, since the menu button is placed from the caption's
    // left edge.
    ArrangeCaptionMenuButton();
  } else {
    // Left-aligned buttons: x walks right from base.Left by each width plus the gap.
    int x = base.Left;
    for (auto* b : buttons) {
      const int w = b->SkinRect().Width(), h = b->SkinRect().Height();
      b->SetObjectRect({x, base.Top, x + w, base.Top + h});
      x += w + gap;
    }
    // The system-menu icon follows the buttons only when the skin gives no buttons rectangle; the
    // caption then starts one gap past x.
    if (L.NewButtonsRect.IsEmpty()) {
      if (sysMenu) {
        const int w = sysMenu->SkinRect().Width(), h = sysMenu->SkinRect().Height();
        sysMenu->SetObjectRect({x, base.Top, x + w, base.Top + h});
        x += w + gap;
      }
      if (caption) SetLeft(*caption, x + gap);
    }
    ArrangeCaptionMenuButton();
  }
}

// The first caption menu button goes 5 pixels inside the first caption's left edge, at its own top
// position and FMenuButtonWidth wide (a negative width counts as 0); a visible button pushes the
// caption's left edge to 5 pixels past its right.
void TspVelvora::ArrangeCaptionMenuButton() {
  TspSkinCaptionMenuButton* button = nullptr;
  TspActiveSkinObject* caption = nullptr;
  for (const auto& o : FObjects) {
    if (!button && o->IsCaptionMenuButton()) button = static_cast<TspSkinCaptionMenuButton*>(o.get());
    if (!caption && o->IsCaption()) caption = o.get();
  }
  if (!button || !caption) return;
  button->SetVisible(FMenuButtonVisible);
  const int left = caption->ObjectRect().Left + 5, y = button->TopPosition();
  button->SetObjectRect(
      {left, y, left + std::max(FMenuButtonWidth, 0), y + button->SkinRect().Height()});
  if (button->Visible()) SetLeft(*caption, button->ObjectRect().Right + 5);
}

// Plain-frame layout: a caption 3 pixels in from the left, top and right edges, and square buttons
// laid leftwards from the right edge in the order close, maximize, minimize, roll-up, tray, with
// no gap. Example: width 300, normal window (17-pixel buttons): close {280,4,297,21}, maximize
// {263,4,280,21}.
void TspVelvora::CalcDefRects() {
  TspFormLayout& L = FLayout;
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  const int c = DefaultCaptionHeight(), s = DefaultButtonSize();
  L.NewDefCaptionRect = {3, 3, L.FormWidth - 3, c};
  int x = L.FormWidth - 3;
  for (TStdCommand want : {TStdCommand::cmClose, TStdCommand::cmMaximize, TStdCommand::cmMinimize,
                           TStdCommand::cmRollUp, TStdCommand::cmMinimizeToTray}) {
    // Only the first visible standard button with each command is placed; any others keep their
    // old rectangles.
    for (const auto& o : FObjects) {
      TspActiveSkinObject* b = o->IsStdButton() ? o.get() : nullptr;
      if (b && b->Visible() && b->WindowCommand() == want) {
        b->SetObjectRect({x - s, 4, x, 4 + s});
        x -= s;
        break;
      }
    }
  }
  // The caption ends where the last placed button begins (263 in the example, if only two are
  // shown).
  L.NewDefCaptionRect.Right = x;
  for (const auto& o : FObjects) {
    TspActiveSkinObject* b = o->IsStdButton() ? o.get() : nullptr;
    // A system-menu button sits at the left, and the caption starts at its right edge.
    if (b && b->Visible() && b->WindowCommand() == TStdCommand::cmSysMenu) {
      b->SetObjectRect({3, 4, 3 + s, 4 + s});
      L.NewDefCaptionRect.Left = b->ObjectRect().Right;
      break;
    }
  }
}

void TspVelvora::UpdateFormSkin(bool AResizable) {
  if (IsDesigning() || !Skinned() || !FWindowLife.Alive()) return;
  // ArrangeAreaControls and OnChangeClientRect run outside code; the watch lets the method stop if
  // the form went away during them.
  auto alive = FLife.Watch();
  const bool skinnable = FSD->SkinnableForm();
  // Forms the skin does not paint keep their rectangles but still get their area controls, region
  // and repaint.
  if (skinnable) CalcSkinRects();
  // Objects are rearranged only on a resizing update.
  if (skinnable && AResizable) ArrangeObjects();
  ArrangeAreaControls();
  if (!alive) return;
  SetFormRegion(AResizable);
  if (OnChangeClientRect) OnChangeClientRect(FLayout.NewClRect);
  if (!alive) return;
  // Non-client forms repaint their frame too; client-mode forms only invalidate the client area.
  if (FSupportNCArea)
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  else
    InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::ApplyRegion(std::optional<TRegion> region) {
  if (!FWindowLife.Alive()) return;
  // No region removes the window region; the region given is kept in FRgn afterwards.
  SetWindowRgn(FHandle, region ? &*region : nullptr, true);
  FRgn = std::move(region);
}

void TspVelvora::SetFormRegion(bool AResizable) {
  TspFormLayout& L = FLayout;
  if (!FWindowLife.Alive()) return;
  // No skin data, or a skin that does not paint the form: the window is left without a region.
  if (!FSD || !FSD->SkinnableForm()) {
    ApplyRegion(std::nullopt);
    return;
  }
  // A non-client form whose window has no caption style keeps whatever region it has.
  if (FSupportNCArea && !HasBorder()) return;
  if (FSupportNCArea && FullLayeredBorder()) {
    // The frame is on the border windows; rolled up (or parked) only the caption shows there,
    // and the form keeps the frame's roll-up height, at least one pixel.
    int h = L.FormHeight;
    // Example: form 300 high with a roll-up height of 24 gives a 24-pixel region; a roll-up height
    // of 0 gives 1 pixel.
    if (FRollUpState || FFrame.Parked())
      h = std::min(L.FormHeight, std::max(FSD->Content().LayerFrame.RollUpFormHeight, 1));
    ApplyRegion(TRegion(TRect{0, 0, L.FormWidth, h}));
    return;
  }
  const TRect whole{0, 0, L.FormWidth, L.FormHeight};
  if (!Skinned()) {
    // The edge strips are cleared so PtInFormMask finds nothing in them.
    L.RMTop = L.RMBottom = L.RMLeft = L.RMRight = TBitmap();
    ApplyRegion(TRegion(whole));
    return;
  }
  // The roll-up mask applies only to client-mode forms whose skin has a roll-up picture.
  const bool rolled = !FSupportNCArea && FRollUpState && !FSD->Content().RollUpPicture.Empty();
  const TBitmap& mask = rolled ? FSD->Content().RollUpMask : FSD->Content().Mask;
  // A skin without a mask gets the whole rectangle as its region.
  if (mask.Empty()) {
    ApplyRegion(TRegion(whole));
    return;
  }
  if (rolled) {
    // A strip whose middle does not stretch keeps its mask as it is.
    if (!RollUpStretches()) {
      ApplyRegion(CreateRegionFromBitmap(mask));
      return;
    }
    // The strip's mask follows the picture: fixed ends, the middle repeated to the width.
    TBitmap wide;
    CreateHSkinImage(FSD->Content().RollUpLeftPoint.X, mask.Width() - FSD->Content().RollUpRightPoint.X, wide, mask,
                     {0, 0, mask.Width(), mask.Height()}, L.FormWidth, mask.Height(), false);
    ApplyRegion(CreateRegionFromBitmap(wide));
    return;
  }
  const TspSkinGeometry g{FSD->Content().LTPoint, FSD->Content().RTPoint, FSD->Content().LBPoint, FSD->Content().RBPoint,
                          FSD->Content().MaskRectArea};
  const TspSkinGeometry ng{L.NewLTPoint, L.NewRTPoint, L.NewLBPoint, L.NewRBPoint,
                           L.NewMaskRectArea};
  // Cuts the mask into four edge strips (RMLeft, RMTop, RMRight, RMBottom) for the new size;
  // PtInFormMask reads the same strips later.
  CreateSkinMask(g, ng, L.FormWidth, L.FormHeight, L.RMLeft, L.RMTop, L.RMRight, L.RMBottom, mask);
  // A non-resizing update builds its region from the whole mask bitmap.
  if (!AResizable) {
    ApplyRegion(CreateRegionFromBitmap(mask));
    return;
  }
  // Resizing: the mask's solid middle rectangle plus the four strips, top at the origin, bottom
  // below m.Bottom, left at m.Top, right at m.Right; PtInFormMask uses the same offsets.
  const TRect& m = L.NewMaskRectArea;
  TRegion r(m);
  r = r.Union(CreateRegionFromBitmap(L.RMTop, 0, 0));
  r = r.Union(CreateRegionFromBitmap(L.RMBottom, 0, m.Bottom));
  r = r.Union(CreateRegionFromBitmap(L.RMLeft, 0, m.Top));
  r = r.Union(CreateRegionFromBitmap(L.RMRight, m.Right, m.Top));
  ApplyRegion(std::move(r));
}

void TspVelvora::FitClientToSkin() {
  if (!Skinned() || !FWindowLife.Alive()) return;
  const int pw = FSD->Content().Picture.Width(), ph = FSD->Content().Picture.Height();
  // A resizable skin only grows the client area to the picture's size, and not at all when both
  // FMinWidth and FMinHeight are set; a fixed skin gets exactly the picture's size and cannot be
  // sized. Example: client 100x100 with a 200x150 picture becomes 200x150.
  if (IsResizableSkin()) {
    if (!(FMinWidth > 0 && FMinHeight > 0))
      FForm->SetClientSize(std::max(FForm->ClientWidth(), pw), std::max(FForm->ClientHeight(), ph));
  } else {
    FForm->SetClientSize(pw, ph);
    FSizeable = false;
  }
}

// ---------------------------------------------------------------- size limits

int TspVelvora::GetMinWidth() const {
  const bool minimized = IsMinimized();
  const bool none = !HasBorder();
  // Client mode: the picture's width, or FMinWidth when that is smaller. Example: picture 200
  // wide, FMinWidth 150 gives 150; FMinWidth 300 gives 200.
  if (!FSupportNCArea) {
    if (!Skinned()) return 0;
    // Rolled up, the strip is the face: as narrow as its picture unless its middle stretches.
    if (FRollUpState && !FSD->Content().RollUpPicture.Empty())
      return RollUpStretches() ? std::min(FSD->Content().RollUpPicture.Width(), FSD->Content().Picture.Width())
                               : FSD->Content().RollUpPicture.Width();
    const int pw = FSD->Content().Picture.Width();
    return FMinWidth > 0 ? std::min(FMinWidth, pw) : pw;
  }
  if (!Skinned()) {
    // The 6 is the plain frame's 3-pixel border on each side; 130 is the fallback with no limits
    // set.
    if (FMinClientWidth > 0) return FMinClientWidth + (none ? 0 : 6);
    return FMinWidth > 0 ? FMinWidth : 130;
  }
  const int pw = FSD->Content().Picture.Width();
  // A client minimum becomes a window minimum by adding the skin's frame width. Example: picture
  // 200 wide, ClRect 180 wide, client minimum 300 gives 320.
  if (FMinClientWidth > 0 && !minimized && FSD->SkinnableForm())
    return none || FullLayeredBorder() ? FMinClientWidth : pw + FMinClientWidth - FSD->Content().ClRect.Width();
  // Then FMinWidth wins over a narrower picture; a skin with no FormMinWidth falls back to the
  // picture; the skin's minimum wins when it is at least FMinWidth or the window is minimized.
  if (pw < FMinWidth && !minimized) return FMinWidth;
  if (FSD->Content().FormMinWidth < 1) return pw;
  if (FSD->Content().FormMinWidth >= FMinWidth || minimized) return FSD->Content().FormMinWidth;
  return FMinWidth;
}

int TspVelvora::GetMinHeight() const {
  // Minimized and rolled-up forms drop the client minimum and may shrink to their frame.
  const bool small = IsMinimized() || FRollUpState;
  const bool none = !HasBorder();
  if (!FSupportNCArea) {
    if (!Skinned()) return 0;
    if (FRollUpState && !FSD->Content().RollUpPicture.Empty()) return FSD->Content().RollUpPicture.Height();
    const int ph = FSD->Content().Picture.Height();
    return FMinHeight > 0 ? std::min(FMinHeight, ph) : ph;
  }
  const int ch = DefaultCaptionHeight();
  if (!Skinned()) {
    if (FMinClientHeight < 1 || small) {
      // Caption plus 3 pixels above and below. Example: caption 19 gives 25; FMinHeight 40 on a
      // form that is neither minimized nor rolled up gives 40.
      const int h = ch + 6;
      return FMinHeight > h && !small ? FMinHeight : h;
    }
    // Client minimum plus the caption and the plain frame's 3-pixel top and bottom, as
    // HandleNCCalcSize takes them off.
    return none ? FMinClientHeight : FMinClientHeight + ch + 6;
  }
  const int ph = FSD->Content().Picture.Height();
  if (FMinClientHeight > 0 && !small && FSD->SkinnableForm())
    return none || FullLayeredBorder() ? FMinClientHeight : ph + FMinClientHeight - FSD->Content().ClRect.Height();
  if (FullLayeredBorder()) {
    // The form is all client area: the frame's height does not count.
    return ph - FSD->Content().ClRect.Height() >= FMinHeight || small ? 10 : FMinHeight;
  }
  if (FSD->Content().FormMinHeight > 0)
    return FSD->Content().FormMinHeight < FMinHeight && !small ? FMinHeight : FSD->Content().FormMinHeight;
  // The frame's height is the picture's height minus the skin's client height, e.g. 150 - 100 =
  // 50.
  const int frame = ph - FSD->Content().ClRect.Height();
  return frame >= FMinHeight || small ? frame : FMinHeight;
}

int TspVelvora::GetMaxWidth() const {
  MONITORINFO mi;
  // Limits are taken from the work area of the monitor nearest the window.
  GetMonitorInfo(MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST), mi);
  const int W = mi.rcWork.Width();
  // Client maximums count only for non-client forms that are not maximized; otherwise FMaxWidth or
  // the work area's width decides.
  if (FMaxClientWidth <= 0 || IsMaximized() || !FSupportNCArea) return FMaxWidth > 0 ? FMaxWidth : W;
  const bool none = !HasBorder();
  if (!Skinned()) return FMaxClientWidth + (none ? 0 : 6);
  if (!FSD->SkinnableForm()) return W;
  if (none || FullLayeredBorder()) return FMaxClientWidth;
  // Example: picture 200 wide, ClRect 180 wide, client maximum 600 gives 620.
  return FSD->Content().Picture.Width() + FMaxClientWidth - FSD->Content().ClRect.Width();
}

int TspVelvora::GetMaxHeight() const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST), mi);
  const int H = mi.rcWork.Height();
  if (FMaxClientHeight <= 0 || IsMaximized() || !FSupportNCArea)
    return FMaxHeight > 0 ? FMaxHeight : H;
  const bool none = !HasBorder();
  // Plain frame: the caption plus 3 pixels above and below.
  if (!Skinned()) return FMaxClientHeight + (none ? 0 : DefaultCaptionHeight() + 6);
  if (!FSD->SkinnableForm()) return H;
  if (none || FullLayeredBorder()) return FMaxClientHeight;
  return FSD->Content().Picture.Height() + FMaxClientHeight - FSD->Content().ClRect.Height();
}

TRect TspVelvora::GetAreaRect(const std::string& AIDName) const {
  TRect r;
  if (!Skinned()) return r;
  // The loop does not stop at a match: with duplicate names the last one wins; no match leaves the
  // rectangle empty.
  for (const auto& a : FSD->Content().AreaList)
    if (a.IDName == AIDName) r = a.AreaRect;
  return r;
}

void TspVelvora::HandleNCCalcSize(WPARAM, LPARAM lParam) {
  // rgrc[0] arrives as the proposed window rectangle and leaves as the client rectangle.
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
  TRect& r = p->rgrc[0];
  // The window size is recorded and the skin rectangles recomputed before the insets are taken.
  // Insets: the skin client rectangle's left and top, and the picture's margins beyond its right
  // and bottom. Example: picture 200 wide, ClRect.Right 190 takes 10 off the right.
  if (Skinned() && !FSD->Content().ClRect.IsEmpty()) {
    FLayout.FormWidth = r.Width();
    FLayout.FormHeight = r.Height();
    CalcSkinRects();
    // With a full layered border the whole window is client area.
    if (FullLayeredBorder()) return;  // the border windows carry the frame around the form
    const int pw = FSD->Content().Picture.Width(), ph = FSD->Content().Picture.Height();
    r.Left += FSD->Content().ClRect.Left;
    r.Top += FSD->Content().ClRect.Top;
    r.Right -= pw - FSD->Content().ClRect.Right;
    r.Bottom -= ph - FSD->Content().ClRect.Bottom;
  } else {
    // The plain frame: 3 pixels on each side, and the caption plus 3 at the top.
    r.Left += 3;
    r.Right -= 3;
    r.Bottom -= 3;
    r.Top += DefaultCaptionHeight() + 3;
  }
  // A window smaller than its frame gets an empty client rectangle instead of an inverted one.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
}

// ---------------------------------------------------------------- hit test

bool TspVelvora::PtInFormMask(TPoint P) const {
  const TspFormLayout& L = FLayout;
  const TRect& m = L.NewMaskRectArea;
  // Example: m {10,30,190,130} and P (195,50): to the right of m in the middle band, so RMRight is
  // asked at (5,20).
  if (m.Contains(P)) return true;
  if (P.Y < m.Top) return BlackAt(L.RMTop, P.X, P.Y);
  if (P.Y < m.Bottom) {
    if (P.X >= m.Right) return BlackAt(L.RMRight, P.X - m.Right, P.Y - m.Top);
    // Every middle-band point left of m.Right and outside m is looked up in the left strip.
    return BlackAt(L.RMLeft, P.X, P.Y - m.Top);
  }
  return BlackAt(L.RMBottom, P.X, P.Y - m.Bottom);
}

bool TspVelvora::NearBorder(TPoint P) const {
  // Without skin data b is 0, so all probes equal P and only P itself lying outside counts.
  const int b = FSD ? FSD->Content().BorderW : 0;
  // P is near the border when a step of BorderW pixels in any of the four directions leaves the
  // form's shape.
  const TPoint probes[4] = {{P.X - b, P.Y}, {P.X, P.Y - b}, {P.X + b, P.Y}, {P.X, P.Y + b}};
  const bool masked = Skinned() && !FSD->Content().Mask.Empty();
  if (!masked) {
    const TRect whole{0, 0, FLayout.FormWidth, FLayout.FormHeight};
    for (const TPoint& q : probes)
      if (!whole.Contains(q)) return true;
    return false;
  }
  // Points inside the mask's solid middle are never near the border.
  if (FLayout.NewMaskRectArea.Contains(P)) return false;
  for (const TPoint& q : probes)
    if (!PtInFormMask(q)) return true;
  return false;
}

int TspVelvora::BorderCode(TPoint P) const {
  const TspFormLayout& L = FLayout;
  // Corners come first, from the hit-test points; then the edge bands between them, bounded by the
  // client rectangle; 0 outside every band. Example: NewHitTestLTPoint (8,8) and P (3,5) gives
  // HTTOPLEFT.
  if (P.X <= L.NewHitTestLTPoint.X && P.Y <= L.NewHitTestLTPoint.Y) return HTTOPLEFT;
  if (P.X >= L.NewHitTestRTPoint.X && P.Y <= L.NewHitTestRTPoint.Y) return HTTOPRIGHT;
  if (P.X <= L.NewHitTestLBPoint.X && P.Y >= L.NewHitTestLBPoint.Y) return HTBOTTOMLEFT;
  if (P.X >= L.NewHitTestRBPoint.X && P.Y >= L.NewHitTestRBPoint.Y) return HTBOTTOMRIGHT;
  if (TRect{L.NewHitTestLTPoint.X, 0, L.NewHitTestRTPoint.X, L.NewClRect.Top}.Contains(P))
    return HTTOP;
  if (TRect{L.NewHitTestLBPoint.X, L.NewClRect.Bottom, L.NewHitTestRBPoint.X, L.FormHeight}
          .Contains(P))
    return HTBOTTOM;
  if (TRect{0, L.NewHitTestLTPoint.Y, L.NewClRect.Left, L.NewHitTestLBPoint.Y}.Contains(P))
    return HTLEFT;
  if (TRect{L.NewClRect.Right, L.NewHitTestRTPoint.Y, L.FormWidth, L.NewHitTestRBPoint.Y}.Contains(
          P))
    return HTRIGHT;
  return 0;
}

bool TspVelvora::IsCaptionDragPoint(TPoint P) const {
  const int hit = HitObject(P);
  // A hit on any object other than a caption blocks the drag.
  if (hit != -1 && !FObjects[static_cast<size_t>(hit)]->IsCaption()) return false;
  for (const auto& o : FObjects)
    if (o->IsCaption() && IsObjectInRollUpState(*o) && o->ObjectRect().Contains(P))
      return FNCDraggAble;
  return false;
}

int TspVelvora::SkinNCHitTest(TPoint P) const {
  const bool sizeable = FSizeable && SizeableBorder();
  // Rolled up or minimized there is no sizing and no client area: only caption or object.
  if (!FRollUpState && !IsMinimized()) {
    // A hot object outside the client area and caption takes the hit, so its buttons get the
    // click.
    if (FTracker.Hot() != -1 && !IsCaptionDragPoint(P) && !FLayout.NewClRect.Contains(P))
      return HTOBJECT;
    if (!IsMaximized() && sizeable) {
      // Away from the border: client, caption or object. Near it the border code answers; with no
      // code the checks below decide.
      if (!NearBorder(P)) {
        if (FLayout.NewClRect.Contains(P)) return HTCLIENT;
        return IsCaptionDragPoint(P) ? HTCAPTION : HTOBJECT;
      }
      if (const int code = BorderCode(P)) return code;
    }
    if (FLayout.NewClRect.Contains(P)) return HTCLIENT;
  }
  return IsCaptionDragPoint(P) ? HTCAPTION : HTOBJECT;
}

int TspVelvora::DefaultNCHitTest(TPoint P) {
  const bool sizeable = FSizeable && SizeableBorder();
  // The size is read from the window on every call.
  TakeWindowSize();
  if (FObjects.empty() && !Skinned()) {
    // Asked before the first paint of the plain frame: its buttons are there all the same.
    CreateDefaultObjects();
    CheckObjects();
  }
  const int w = FLayout.FormWidth, h = FLayout.FormHeight;
  if (!IsMaximized() && !FRollUpState && !IsMinimized() && sizeable) {
    if (FTracker.Hot() != -1) return HTOBJECT;
    // 3-pixel sizing edges, corners before sides. Example: width 300, P (299,1) gives HTTOPRIGHT.
    if (P.X <= 2 && P.Y <= 2) return HTTOPLEFT;
    if (P.X >= w - 2 && P.Y <= 2) return HTTOPRIGHT;
    if (P.X <= 2 && P.Y >= h - 2) return HTBOTTOMLEFT;
    if (P.X >= w - 2 && P.Y >= h - 2) return HTBOTTOMRIGHT;
    if (P.X <= 2) return HTLEFT;
    if (P.Y <= 2) return HTTOP;
    if (P.X >= w - 2) return HTRIGHT;
    if (P.Y >= h - 2) return HTBOTTOM;
  }
  // Laid out again so the caption's rectangle matches the current size and buttons.
  CalcDefRects();
  if (FLayout.NewDefCaptionRect.Contains(P)) return HTCAPTION;
  // Inside the 3-pixel borders and below the caption.
  if (TRect{3, DefaultCaptionHeight() + 3, w - 3, h - 3}.Contains(P)) return HTCLIENT;
  return HTOBJECT;
}

int TspVelvora::SkinClientHitTest(TPoint P) const {
  // In any of these states the client area does not size the window.
  if (!FSizeable || IsMaximized() || FRollUpState || FTracker.Hot() != -1 || !Skinned())
    return HTCLIENT;
  // The skin's size grip sizes from the bottom-right corner.
  if (!FLayout.SizeGripArea.IsEmpty() && FLayout.SizeGripArea.Contains(P)) return HTBOTTOMRIGHT;
  if (!NearBorder(P)) return HTCLIENT;
  const int code = BorderCode(P);
  // Near the border but outside every band stays client area.
  return code ? code : HTCLIENT;
}

// ---------------------------------------------------------------- painting

void TspVelvora::Paint(TCanvas& dc) {
  const TspFormLayout& L = FLayout;
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  // Unskinned: the client rectangle filled with the button-face colour, outlined in black.
  if (!Skinned()) {
    dc.Brush().SetColor(ColorToRGB(clBtnFace));
    dc.Pen().SetColor(0);
    TRect c;
    GetClientRect(FHandle, c);
    dc.Rectangle(c);
    return;
  }
  const TspSkinData& s = *FSD;
  TBitmap buffer;
  const TRect all{0, 0, s.Content().Picture.Width(), s.Content().Picture.Height()};
  if (FRollUpState && !s.Content().RollUpPicture.Empty()) {
    const TBitmap& r = s.Content().RollUpPicture;
    // The strip stretches only when its left point lies left of its right point; otherwise it is
    // drawn as it is.
    if (s.Content().RollUpLeftPoint.X < s.Content().RollUpRightPoint.X)
      CreateHSkinImage(s.Content().RollUpLeftPoint.X, r.Width() - s.Content().RollUpRightPoint.X, buffer, r,
                       {0, 0, r.Width(), r.Height()}, L.FormWidth, r.Height(), false);
    else
      buffer = r;
  } else if (s.Content().LTPoint.X || s.Content().LTPoint.Y || s.Content().RBPoint.X || s.Content().RBPoint.Y) {
    const TspSkinGeometry g{s.Content().LTPoint, s.Content().RTPoint, s.Content().LBPoint, s.Content().RBPoint, s.Content().ClRect};
    const TspSkinGeometry ng{L.NewLTPoint, L.NewRTPoint, L.NewLBPoint, L.NewRBPoint, L.NewClRect};
    CreateSkinImage(g, ng, buffer, s.Content().Picture, all, L.FormWidth, L.FormHeight, true, s.Content().LeftStretch,
                    s.Content().TopStretch, s.Content().RightStretch, s.Content().BottomStretch, s.Content().StretchEffect, s.Content().StretchType);
  } else {
    buffer = s.Content().Picture;
  }
  // The buffer is forced to 24 bits before objects are drawn onto it.
  buffer.SetPixelFormat(TPixelFormat::pf24bit);
  {
    TCanvas bc(buffer);
    // When the watch no longer holds after an object's Draw, Paint returns before the buffer
    // reaches dc.
    auto objects = FTracker.Watch();
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject& o = *FObjects[i];
      // Only visible objects of the current roll-up state are painted.
      if (o.RollUp() != FRollUpState || !o.Visible()) continue;
      o.Draw(bc, false);
      if (!objects) return;
    }
    // The size grip shows only in the normal state, not rolled up.
    if (!FRollUpState && WindowState() == wsNormal) DrawSizeGrip(bc);
  }
  dc.Draw(0, 0, buffer);
}

void TspVelvora::DrawSizeGrip(TCanvas& c) const {
  // The gripper of the skin's status-bar record, at the skin's size-grip place; nothing when
  // any of them is missing or the piece does not lie in its picture.
  if (!Skinned() || FLayout.SizeGripArea.IsEmpty() || FSD->Content().StatusBarName.empty()) return;
  const auto* panel = FSD->FindControl<TspDataSkinPanelControl>(FSD->Content().StatusBarName);
  if (!panel || panel->GripperRect.IsEmpty()) return;
  const TBitmap* picture = FSD->ActivePicture(panel->PictureIndex);
  const TRect& g = panel->GripperRect;
  if (!picture || g.Left < 0 || g.Top < 0 || g.Right > picture->Width() ||
      g.Bottom > picture->Height())
    return;
  const TPoint at{FLayout.SizeGripArea.Left, FLayout.SizeGripArea.Top};
  // A transparent gripper skips its key colour; otherwise the piece is copied whole.
  if (panel->GripperTransparent)
    c.TransparentBlt(at.X, at.Y, g.Width(), g.Height(), *picture, g.Left, g.Top, g.Width(),
                     g.Height(), panel->GripperTransparentColor);
  else
    c.CopyRect({at.X, at.Y, at.X + g.Width(), at.Y + g.Height()}, *picture, g);
}

// Repaints one object at once, by a route chosen by the form's mode.
void TspVelvora::DrawSkinObject(TspActiveSkinObject* AObject) {
  if (!AObject || !FWindowLife.Alive() || FStopPainting || !AObject->Visible()) return;
  // Objects of the other roll-up state are not drawn.
  if (!IsObjectInRollUpState(*AObject)) return;
  // A user object's paint handler may free the form: the handle is kept aside.
  const HWND h = FHandle;
  if (!FSupportNCArea) {
    // Client mode: drawn straight on the client DC.
    if (HDC dc = GetDC(h)) {
      AObject->Draw(*dc, true);
      ReleaseDC(h, dc);
    }
    return;
  }
  if (FullLayeredBorder()) {
    // Objects are part of the border's top picture.
    UpDateFormNC();
    return;
  }
  // Such objects need the frame behind them: the whole frame is invalidated instead.
  if (AObject->MustParentUpdate()) {
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    return;
  }
  // A non-client form whose window has no caption style draws nothing here.
  if (!HasBorder()) return;
  // The window DC reaches the non-client frame the object sits on.
  if (HDC dc = GetWindowDC(h)) {
    AObject->Draw(*dc, true);
    ReleaseDC(h, dc);
  }
}

}  // namespace velvora::engine
