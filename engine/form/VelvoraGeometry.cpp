// The skinned form's geometry for any window size: corner points, client rectangle, object
// layout, window region from the mask, size limits and the hit test. Also the simplest
// painting of a client-mode form and of single objects.

#include <algorithm>

#include "engine/form/Velvora.h"
#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinControlRecords.h"
#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

TRect Moved(const TRect& r, int dx, int dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// A pixel of a strip at a point; outside the strip counts as outside the shape.
bool BlackAt(const TBitmap& strip, int x, int y) {
  if (x < 0 || y < 0 || x >= strip.Width() || y >= strip.Height()) return false;
  return (strip.Pixel(x, y) & 0xFFFFFFu) == 0;
}

}  // namespace

// The border style as the window has it: the form object itself may be in its destructor when
// the last messages arrive.
bool TspVelvora::HasBorder() const {
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CAPTION) != 0;
}

bool TspVelvora::SizeableBorder() const {
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool TspVelvora::ToolBorder() const {
  return FWindowLife.Alive() && (GetWindowLongPtr(FHandle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

int TspVelvora::DefaultCaptionHeight() const { return ToolBorder() ? 15 : 19; }

int TspVelvora::DefaultButtonSize() const { return ToolBorder() ? 13 : 17; }

void TspVelvora::CalcSkinRects() {
  TspFormLayout& L = FLayout;
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  if (!Skinned()) return;
  const TspSkinData& s = *FSD;
  const int pw = s.FPicture.Width(), ph = s.FPicture.Height();
  const int dW = L.FormWidth - pw, dH = L.FormHeight - ph;
  L.NewLTPoint = s.LTPoint;
  L.NewRTPoint = {s.RTPoint.X + dW, s.RTPoint.Y};
  L.NewLBPoint = {s.LBPoint.X, s.LBPoint.Y + dH};
  L.NewRBPoint = {s.RBPoint.X + dW, s.RBPoint.Y + dH};
  L.NewClRect = {s.ClRect.Left, s.ClRect.Top, s.ClRect.Right + dW, s.ClRect.Bottom + dH};
  L.NewCaptionRect = s.CaptionRect;
  if (!L.NewCaptionRect.IsEmpty()) L.NewCaptionRect.Right += dW;
  L.NewButtonsRect = s.ButtonsRect;
  L.NewButtonsInLeft = s.CapButtonsInLeft;
  if (!s.ButtonsRect.IsEmpty()) {
    // A rectangle starting right at the middle belongs to the right side too: else it would
    // follow neither edge and stay behind when the window widens.
    if (s.ButtonsRect.Left >= pw / 2) L.NewButtonsRect = Moved(L.NewButtonsRect, dW, 0);
    if (s.ButtonsRect.Left < pw / 2) L.ButtonsInLeft = true;
  }
  L.NewButtonsOffset = s.ButtonsOffset;
  L.NewHitTestLTPoint = s.HitTestLTPoint;
  L.NewHitTestRTPoint = {s.HitTestRTPoint.X + dW, s.HitTestRTPoint.Y};
  L.NewHitTestLBPoint = {s.HitTestLBPoint.X, s.HitTestLBPoint.Y + dH};
  L.NewHitTestRBPoint = {s.HitTestRBPoint.X + dW, s.HitTestRBPoint.Y + dH};
  L.NewMaskRectArea = {s.MaskRectArea.Left, s.MaskRectArea.Top, s.MaskRectArea.Right + dW,
                       s.MaskRectArea.Bottom + dH};
  L.NewIconRect = CalcObjectRect(s.IconRect);
  L.NewMainMenuRect = s.MainMenuRect;
  if (IsResizableSkin()) {
    L.NewMainMenuRect.Right += dW;
    const TRect lbZone{0, s.LBPoint.Y, s.LBPoint.X, ph};
    if (lbZone.Contains({L.NewMainMenuRect.Left, L.NewMainMenuRect.Top}))
      L.NewMainMenuRect = Moved(L.NewMainMenuRect, 0, dH);
  }
}

TRect TspVelvora::CalcObjectRect(const TRect& R) const {
  if (!Skinned()) return R;
  const TspSkinData& s = *FSD;
  const int pw = s.FPicture.Width(), ph = s.FPicture.Height();
  const TRect lt{0, 0, s.LTPoint.X, s.LTPoint.Y};
  const TRect rt{s.RTPoint.X, 0, pw, s.RTPoint.Y};
  const TRect lb{0, s.LBPoint.Y, s.LBPoint.X, ph};
  const TRect rb{s.RBPoint.X, s.RBPoint.Y, pw, ph};
  if (lt.IsEmpty() && rt.IsEmpty() && lb.IsEmpty() && rb.IsEmpty()) return R;
  const int dX = FLayout.NewRBPoint.X - s.RBPoint.X, dY = FLayout.NewRBPoint.Y - s.RBPoint.Y;
  const TPoint tl{R.Left, R.Top}, br{R.Right, R.Bottom};
  auto in = [&](const TRect& z) { return z.Contains(tl) && z.Contains(br); };
  if (in(lt)) return R;
  if (in(rt)) return Moved(R, dX, 0);
  if (in(lb)) return Moved(R, 0, dY);
  if (in(rb)) return Moved(R, dX, dY);
  if (lt.Contains(tl) && rb.Contains(br)) return {R.Left, R.Top, R.Right + dX, R.Bottom + dY};
  if (lt.Contains(tl) && rt.Contains(br)) return {R.Left, R.Top, R.Right + dX, R.Bottom};
  if (lb.Contains(tl) && rb.Contains(br)) return {R.Left, R.Top + dY, R.Right + dX, R.Bottom + dY};
  if (lt.Contains(tl) && lb.Contains(br)) return {R.Left, R.Top, R.Right, R.Bottom + dY};
  if (rt.Contains(tl) && rb.Contains(br)) return {R.Left + dX, R.Top, R.Right + dX, R.Bottom + dY};
  return R;
}

void TspVelvora::ArrangeObjects() {
  TspFormLayout& L = FLayout;
  // A full layered border arranges the objects on its top picture when it builds it.
  if (FSupportNCArea && FullLayeredBorder()) return;
  for (const auto& o : FObjects)
    o->ObjectRect = !FSupportNCArea && o->RollUp ? RollUpObjectRect(o->SkinRect)
                                                 : CalcObjectRect(o->SkinRect);
  // Main-menu items line up in the main-menu rectangle instead.
  FMainMenuBar.Arrange();
  L.SizeGripArea =
      Skinned() && !FSD->SizeGripArea.IsEmpty() ? CalcObjectRect(FSD->SizeGripArea) : TRect{};
  if (!FSupportNCArea) return;
  TRect base = !L.NewButtonsRect.IsEmpty() ? L.NewButtonsRect : L.NewCaptionRect;
  if (base.IsEmpty()) return;
  // The caption buttons drawn apart from the background, in their fixed order.
  std::vector<TspActiveSkinObject*> buttons = OrderedCaptionButtons(FObjects);
  TspActiveSkinObject* sysMenu = nullptr;
  for (const auto& o : FObjects) {
    if (!o->Visible || !o->SkinRectInAPicture) continue;
    const std::optional<TStdCommand> c = ObjectCommand(o.get());
    if (c == TStdCommand::cmDefault) buttons.push_back(o.get());
    if (c == TStdCommand::cmSysMenu && !sysMenu) sysMenu = o.get();
  }
  TspActiveSkinObject* caption = nullptr;
  for (const auto& o : FObjects)
    if (dynamic_cast<TspSkinCaptionObject*>(o.get())) {
      caption = o.get();
      break;
    }
  const int gap = L.NewButtonsOffset;
  if (!L.NewButtonsInLeft) {
    int x = base.Right;
    for (auto* b : buttons) {
      const int w = b->SkinRect.Width(), h = b->SkinRect.Height();
      b->ObjectRect = {x - w, base.Top, x, base.Top + h};
      x -= w + gap;
    }
    if (L.NewButtonsRect.IsEmpty() && caption) caption->ObjectRect.Right = x + gap;
    if (sysMenu) {
      int sx = L.NewCaptionRect.Left;
      const int w = sysMenu->SkinRect.Width(), h = sysMenu->SkinRect.Height();
      const int top = L.NewCaptionRect.Height() / 2 + L.NewCaptionRect.Top - h / 2;
      sysMenu->ObjectRect = {sx, top, sx + w, top + h};
      sx += w + gap;
      if (caption) caption->ObjectRect.Left = sx - gap;
    }
    ArrangeCaptionMenuButton();
  } else {
    int x = base.Left;
    for (auto* b : buttons) {
      const int w = b->SkinRect.Width(), h = b->SkinRect.Height();
      b->ObjectRect = {x, base.Top, x + w, base.Top + h};
      x += w + gap;
    }
    if (L.NewButtonsRect.IsEmpty()) {
      if (sysMenu) {
        const int w = sysMenu->SkinRect.Width(), h = sysMenu->SkinRect.Height();
        sysMenu->ObjectRect = {x, base.Top, x + w, base.Top + h};
        x += w + gap;
      }
      if (caption) caption->ObjectRect.Left = x + gap;
    }
    ArrangeCaptionMenuButton();
  }
}

void TspVelvora::ArrangeCaptionMenuButton() {
  TspSkinCaptionMenuButton* button = nullptr;
  TspActiveSkinObject* caption = nullptr;
  for (const auto& o : FObjects) {
    if (!button) button = dynamic_cast<TspSkinCaptionMenuButton*>(o.get());
    if (!caption && dynamic_cast<TspSkinCaptionObject*>(o.get())) caption = o.get();
  }
  if (!button || !caption) return;
  button->Visible = MenuButtonVisible;
  const int left = caption->ObjectRect.Left + 5, y = button->TopPosition;
  button->ObjectRect = {left, y, left + std::max(MenuButtonWidth, 0), y + button->SkinRect.Height()};
  if (button->Visible) caption->ObjectRect.Left = button->ObjectRect.Right + 5;
}

void TspVelvora::CalcDefRects() {
  TspFormLayout& L = FLayout;
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  const int c = DefaultCaptionHeight(), s = DefaultButtonSize();
  L.NewDefCaptionRect = {3, 3, L.FormWidth - 3, c};
  int x = L.FormWidth - 3;
  for (TStdCommand want : {TStdCommand::cmClose, TStdCommand::cmMaximize, TStdCommand::cmMinimize,
                           TStdCommand::cmRollUp, TStdCommand::cmMinimizeToTray}) {
    for (const auto& o : FObjects) {
      auto* b = dynamic_cast<TspSkinStdButtonObject*>(o.get());
      if (b && b->Visible && b->Command == want) {
        b->ObjectRect = {x - s, 4, x, 4 + s};
        x -= s;
        break;
      }
    }
  }
  L.NewDefCaptionRect.Right = x;
  for (const auto& o : FObjects) {
    auto* b = dynamic_cast<TspSkinStdButtonObject*>(o.get());
    if (b && b->Visible && b->Command == TStdCommand::cmSysMenu) {
      b->ObjectRect = {3, 4, 3 + s, 4 + s};
      L.NewDefCaptionRect.Left = b->ObjectRect.Right;
      break;
    }
  }
}

void TspVelvora::UpdateFormSkin(bool AResizable) {
  if (IsDesigning() || !Skinned() || !FWindowLife.Alive()) return;
  auto alive = FLife.Watch();
  const bool skinnable = FSD->SkinnableForm();
  if (skinnable) CalcSkinRects();
  if (skinnable && AResizable) ArrangeObjects();
  ArrangeAreaControls();
  if (!alive) return;
  SetFormRegion(AResizable);
  if (OnChangeClientRect) OnChangeClientRect(FLayout.NewClRect);
  if (!alive) return;
  if (FSupportNCArea)
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  else
    InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::ApplyRegion(std::optional<TRegion> region) {
  if (!FWindowLife.Alive()) return;
  SetWindowRgn(FHandle, region ? &*region : nullptr, true);
  FRgn = std::move(region);
}

void TspVelvora::SetFormRegion(bool AResizable) {
  TspFormLayout& L = FLayout;
  if (!FWindowLife.Alive()) return;
  if (!FSD || !FSD->SkinnableForm()) {
    ApplyRegion(std::nullopt);
    return;
  }
  if (FSupportNCArea && !HasBorder()) return;
  if (FSupportNCArea && FullLayeredBorder()) {
    // The frame is on the border windows; rolled up (or parked) only the caption shows there,
    // and the form keeps the frame's roll-up height, at least one pixel.
    int h = L.FormHeight;
    if (FRollUpState || FFrame.Parked())
      h = std::min(L.FormHeight, std::max(FSD->LayerFrame.RollUpFormHeight, 1));
    ApplyRegion(TRegion(TRect{0, 0, L.FormWidth, h}));
    return;
  }
  const TRect whole{0, 0, L.FormWidth, L.FormHeight};
  if (!Skinned()) {
    L.RMTop = L.RMBottom = L.RMLeft = L.RMRight = TBitmap();
    ApplyRegion(TRegion(whole));
    return;
  }
  const bool rolled = !FSupportNCArea && FRollUpState && !FSD->FRollUpPicture.Empty();
  const TBitmap& mask = rolled ? FSD->FRollUpMask : FSD->FMask;
  if (mask.Empty()) {
    ApplyRegion(TRegion(whole));
    return;
  }
  if (rolled) {
    if (!RollUpStretches()) {
      ApplyRegion(CreateRegionFromBitmap(mask));
      return;
    }
    // The strip's mask follows the picture: fixed ends, the middle repeated to the width.
    TBitmap wide;
    CreateHSkinImage(FSD->RollUpLeftPoint.X, mask.Width() - FSD->RollUpRightPoint.X, wide, mask,
                     {0, 0, mask.Width(), mask.Height()}, L.FormWidth, mask.Height(), false);
    ApplyRegion(CreateRegionFromBitmap(wide));
    return;
  }
  const TspSkinGeometry g{FSD->LTPoint, FSD->RTPoint, FSD->LBPoint, FSD->RBPoint,
                          FSD->MaskRectArea};
  const TspSkinGeometry ng{L.NewLTPoint, L.NewRTPoint, L.NewLBPoint, L.NewRBPoint,
                           L.NewMaskRectArea};
  CreateSkinMask(g, ng, L.FormWidth, L.FormHeight, L.RMLeft, L.RMTop, L.RMRight, L.RMBottom, mask);
  if (!AResizable) {
    ApplyRegion(CreateRegionFromBitmap(mask));
    return;
  }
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
  const int pw = FSD->FPicture.Width(), ph = FSD->FPicture.Height();
  if (IsResizableSkin()) {
    if (!(MinWidth > 0 && MinHeight > 0))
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
  if (!FSupportNCArea) {
    if (!Skinned()) return 0;
    // Rolled up, the strip is the face: as narrow as its picture unless its middle stretches.
    if (FRollUpState && !FSD->FRollUpPicture.Empty())
      return RollUpStretches() ? std::min(FSD->FRollUpPicture.Width(), FSD->FPicture.Width())
                               : FSD->FRollUpPicture.Width();
    const int pw = FSD->FPicture.Width();
    return MinWidth > 0 ? std::min(MinWidth, pw) : pw;
  }
  if (!Skinned()) {
    if (MinClientWidth > 0) return MinClientWidth + (none ? 0 : 6);
    return MinWidth > 0 ? MinWidth : 130;
  }
  const int pw = FSD->FPicture.Width();
  if (MinClientWidth > 0 && !minimized && FSD->SkinnableForm())
    return none || FullLayeredBorder() ? MinClientWidth : pw + MinClientWidth - FSD->ClRect.Width();
  if (pw < MinWidth && !minimized) return MinWidth;
  if (FSD->FormMinWidth < 1) return pw;
  if (FSD->FormMinWidth >= MinWidth || minimized) return FSD->FormMinWidth;
  return MinWidth;
}

int TspVelvora::GetMinHeight() const {
  const bool small = IsMinimized() || FRollUpState;
  const bool none = !HasBorder();
  if (!FSupportNCArea) {
    if (!Skinned()) return 0;
    if (FRollUpState && !FSD->FRollUpPicture.Empty()) return FSD->FRollUpPicture.Height();
    const int ph = FSD->FPicture.Height();
    return MinHeight > 0 ? std::min(MinHeight, ph) : ph;
  }
  const int ch = DefaultCaptionHeight();
  if (!Skinned()) {
    if (MinClientHeight < 1 || small) {
      const int h = ch + 6;
      return MinHeight > h && !small ? MinHeight : h;
    }
    return none ? MinClientHeight : MinClientHeight + ch + 6;
  }
  const int ph = FSD->FPicture.Height();
  if (MinClientHeight > 0 && !small && FSD->SkinnableForm())
    return none || FullLayeredBorder() ? MinClientHeight : ph + MinClientHeight - FSD->ClRect.Height();
  if (FullLayeredBorder()) {
    // The form is all client area: the frame's height does not count.
    return ph - FSD->ClRect.Height() >= MinHeight || small ? 10 : MinHeight;
  }
  if (FSD->FormMinHeight > 0)
    return FSD->FormMinHeight < MinHeight && !small ? MinHeight : FSD->FormMinHeight;
  const int frame = ph - FSD->ClRect.Height();
  return frame >= MinHeight || small ? frame : MinHeight;
}

int TspVelvora::GetMaxWidth() const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST), mi);
  const int W = mi.rcWork.Width();
  if (MaxClientWidth <= 0 || IsMaximized() || !FSupportNCArea) return MaxWidth > 0 ? MaxWidth : W;
  const bool none = !HasBorder();
  if (!Skinned()) return MaxClientWidth + (none ? 0 : 6);
  if (!FSD->SkinnableForm()) return W;
  if (none || FullLayeredBorder()) return MaxClientWidth;
  return FSD->FPicture.Width() + MaxClientWidth - FSD->ClRect.Width();
}

int TspVelvora::GetMaxHeight() const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST), mi);
  const int H = mi.rcWork.Height();
  if (MaxClientHeight <= 0 || IsMaximized() || !FSupportNCArea)
    return MaxHeight > 0 ? MaxHeight : H;
  const bool none = !HasBorder();
  if (!Skinned()) return MaxClientHeight + (none ? 0 : DefaultCaptionHeight() + 6);
  if (!FSD->SkinnableForm()) return H;
  if (none || FullLayeredBorder()) return MaxClientHeight;
  return FSD->FPicture.Height() + MaxClientHeight - FSD->ClRect.Height();
}

TRect TspVelvora::GetAreaRect(const std::string& AIDName) const {
  TRect r;
  if (!Skinned()) return r;
  for (const auto& a : FSD->AreaList)
    if (a.IDName == AIDName) r = a.AreaRect;
  return r;
}

void TspVelvora::HandleNCCalcSize(WPARAM, LPARAM lParam) {
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
  TRect& r = p->rgrc[0];
  if (Skinned() && !FSD->ClRect.IsEmpty()) {
    FLayout.FormWidth = r.Width();
    FLayout.FormHeight = r.Height();
    CalcSkinRects();
    if (FullLayeredBorder()) return;  // the border windows carry the frame around the form
    const int pw = FSD->FPicture.Width(), ph = FSD->FPicture.Height();
    r.Left += FSD->ClRect.Left;
    r.Top += FSD->ClRect.Top;
    r.Right -= pw - FSD->ClRect.Right;
    r.Bottom -= ph - FSD->ClRect.Bottom;
  } else {
    r.Left += 3;
    r.Right -= 3;
    r.Bottom -= 3;
    r.Top += DefaultCaptionHeight() + 3;
  }
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
}

// ---------------------------------------------------------------- hit test

bool TspVelvora::PtInFormMask(TPoint P) const {
  const TspFormLayout& L = FLayout;
  const TRect& m = L.NewMaskRectArea;
  if (m.Contains(P)) return true;
  if (P.Y < m.Top) return BlackAt(L.RMTop, P.X, P.Y);
  if (P.Y < m.Bottom) {
    if (P.X >= m.Right) return BlackAt(L.RMRight, P.X - m.Right, P.Y - m.Top);
    return BlackAt(L.RMLeft, P.X, P.Y - m.Top);
  }
  return BlackAt(L.RMBottom, P.X, P.Y - m.Bottom);
}

bool TspVelvora::NearBorder(TPoint P) const {
  const int b = FSD ? FSD->BorderW : 0;
  const TPoint probes[4] = {{P.X - b, P.Y}, {P.X, P.Y - b}, {P.X + b, P.Y}, {P.X, P.Y + b}};
  const bool masked = Skinned() && !FSD->FMask.Empty();
  if (!masked) {
    const TRect whole{0, 0, FLayout.FormWidth, FLayout.FormHeight};
    for (const TPoint& q : probes)
      if (!whole.Contains(q)) return true;
    return false;
  }
  if (FLayout.NewMaskRectArea.Contains(P)) return false;
  for (const TPoint& q : probes)
    if (!PtInFormMask(q)) return true;
  return false;
}

int TspVelvora::BorderCode(TPoint P) const {
  const TspFormLayout& L = FLayout;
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
  if (hit != -1 && !dynamic_cast<TspSkinCaptionObject*>(FObjects[static_cast<size_t>(hit)].get()))
    return false;
  for (const auto& o : FObjects)
    if (dynamic_cast<TspSkinCaptionObject*>(o.get()) && IsObjectInRollUpState(*o) &&
        o->ObjectRect.Contains(P))
      return NCDraggAble;
  return false;
}

int TspVelvora::SkinNCHitTest(TPoint P) const {
  const bool sizeable = FSizeable && SizeableBorder();
  if (!FRollUpState && !IsMinimized()) {
    if (FTracker.Hot() != -1 && !IsCaptionDragPoint(P) && !FLayout.NewClRect.Contains(P))
      return HTOBJECT;
    if (!IsMaximized() && sizeable) {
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
  TakeWindowSize();
  if (FObjects.empty() && !Skinned()) {
    // Asked before the first paint of the plain frame: its buttons are there all the same.
    CreateDefaultObjects();
    CheckObjects();
  }
  const int w = FLayout.FormWidth, h = FLayout.FormHeight;
  if (!IsMaximized() && !FRollUpState && !IsMinimized() && sizeable) {
    if (FTracker.Hot() != -1) return HTOBJECT;
    if (P.X <= 2 && P.Y <= 2) return HTTOPLEFT;
    if (P.X >= w - 2 && P.Y <= 2) return HTTOPRIGHT;
    if (P.X <= 2 && P.Y >= h - 2) return HTBOTTOMLEFT;
    if (P.X >= w - 2 && P.Y >= h - 2) return HTBOTTOMRIGHT;
    if (P.X <= 2) return HTLEFT;
    if (P.Y <= 2) return HTTOP;
    if (P.X >= w - 2) return HTRIGHT;
    if (P.Y >= h - 2) return HTBOTTOM;
  }
  CalcDefRects();
  if (FLayout.NewDefCaptionRect.Contains(P)) return HTCAPTION;
  if (TRect{3, DefaultCaptionHeight() + 3, w - 3, h - 3}.Contains(P)) return HTCLIENT;
  return HTOBJECT;
}

int TspVelvora::SkinClientHitTest(TPoint P) const {
  if (!FSizeable || IsMaximized() || FRollUpState || FTracker.Hot() != -1 || !Skinned())
    return HTCLIENT;
  if (!FLayout.SizeGripArea.IsEmpty() && FLayout.SizeGripArea.Contains(P)) return HTBOTTOMRIGHT;
  if (!NearBorder(P)) return HTCLIENT;
  const int code = BorderCode(P);
  return code ? code : HTCLIENT;
}

// ---------------------------------------------------------------- painting

void TspVelvora::Paint(TCanvas& dc) {
  const TspFormLayout& L = FLayout;
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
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
  const TRect all{0, 0, s.FPicture.Width(), s.FPicture.Height()};
  if (FRollUpState && !s.FRollUpPicture.Empty()) {
    const TBitmap& r = s.FRollUpPicture;
    if (s.RollUpLeftPoint.X < s.RollUpRightPoint.X)
      CreateHSkinImage(s.RollUpLeftPoint.X, r.Width() - s.RollUpRightPoint.X, buffer, r,
                       {0, 0, r.Width(), r.Height()}, L.FormWidth, r.Height(), false);
    else
      buffer = r;
  } else if (s.LTPoint.X || s.LTPoint.Y || s.RBPoint.X || s.RBPoint.Y) {
    const TspSkinGeometry g{s.LTPoint, s.RTPoint, s.LBPoint, s.RBPoint, s.ClRect};
    const TspSkinGeometry ng{L.NewLTPoint, L.NewRTPoint, L.NewLBPoint, L.NewRBPoint, L.NewClRect};
    CreateSkinImage(g, ng, buffer, s.FPicture, all, L.FormWidth, L.FormHeight, true, s.LeftStretch,
                    s.TopStretch, s.RightStretch, s.BottomStretch, s.StretchEffect, s.StretchType);
  } else {
    buffer = s.FPicture;
  }
  buffer.SetPixelFormat(TPixelFormat::pf24bit);
  {
    TCanvas bc(buffer);
    auto objects = FObjectsLife.Watch();
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject& o = *FObjects[i];
      if (o.RollUp != FRollUpState || !o.Visible) continue;
      o.Draw(bc, false);
      if (!objects) return;
    }
    if (!FRollUpState && WindowState() == wsNormal) DrawSizeGrip(bc);
  }
  dc.Draw(0, 0, buffer);
}

void TspVelvora::DrawSizeGrip(TCanvas& c) const {
  // The gripper of the skin's status-bar record, at the skin's size-grip place; nothing when
  // any of them is missing or the piece does not lie in its picture.
  if (!Skinned() || FLayout.SizeGripArea.IsEmpty() || FSD->StatusBarName.empty()) return;
  const int index = FSD->GetControlIndex(FSD->StatusBarName);
  if (index < 0) return;
  const auto* panel =
      dynamic_cast<const TspDataSkinPanelControl*>(FSD->CtrlList[static_cast<size_t>(index)].get());
  if (!panel || panel->GripperRect.IsEmpty()) return;
  const TBitmap* picture = FSD->ActivePicture(panel->PictureIndex);
  const TRect& g = panel->GripperRect;
  if (!picture || g.Left < 0 || g.Top < 0 || g.Right > picture->Width() ||
      g.Bottom > picture->Height())
    return;
  const TPoint at{FLayout.SizeGripArea.Left, FLayout.SizeGripArea.Top};
  if (panel->GripperTransparent)
    c.TransparentBlt(at.X, at.Y, g.Width(), g.Height(), *picture, g.Left, g.Top, g.Width(),
                     g.Height(), panel->GripperTransparentColor);
  else
    c.CopyRect({at.X, at.Y, at.X + g.Width(), at.Y + g.Height()}, *picture, g);
}

void TspVelvora::DrawSkinObject(TspActiveSkinObject* AObject) {
  if (!AObject || !FWindowLife.Alive() || FStopPainting || !AObject->Visible) return;
  if (!IsObjectInRollUpState(*AObject)) return;
  // A user object's paint handler may free the form: the handle is kept aside.
  const HWND h = FHandle;
  if (!FSupportNCArea) {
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
  if (AObject->MustParentUpdate()) {
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    return;
  }
  if (!HasBorder()) return;
  if (HDC dc = GetWindowDC(h)) {
    AObject->Draw(*dc, true);
    ReleaseDC(h, dc);
  }
}

}  // namespace velvora::engine
