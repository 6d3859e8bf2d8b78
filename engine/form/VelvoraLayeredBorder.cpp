/*
 * Draws a skin's layered frame around a form as up to four borderless layered popup windows (top,
 * bottom, left, right) that follow the form. TspVelvora decides whether the frame applies.
 * TspFormLayerBorder subclasses the form's window, and on its show, size, move and activation
 * messages it rebuilds the pictures from the skin bitmap, pushes them with UpdateLayeredWindow and
 * stacks the windows right behind the form. Each TspFormLayerWindow passes hit tests, sizing
 * presses and, for a full border, caption mouse input back to its border, which acts on the form.
 * Liveness watches guard the calls that can end the border, its tracker or its windows, and
 * windows are freed by deferred deletion because one may still be inside its own procedure.
 */
#include "engine/form/VelvoraLayeredBorder.h"

#include <algorithm>
#include <cmath>

#include "engine/form/objects/SkinObjects.h"
#include "engine/graphics/PieceCopy.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// Identifies this border's subclass on the form's window, so the destructor removes only this one.
constexpr UINT_PTR kBorderSubclassId = 0x5E7B;
// Slots of FImages and FWindows; Show builds window i as TspFormLayerBorderType(i), so each index
// also gives that window's type.
constexpr size_t kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;
}  // namespace

// ---------------------------------------------------------------- the form's side

bool TspVelvora::UseLayeredBorder() const {
  // Every gate has to pass: a skinned, living form whose skin wants layered borders and skins the
  // form, a frame record with a picture, layered windows available and not disabled, and a border
  // when the form handles its own non-client area; an MDI child never gets one.
  if (!Skinned() || !FWindowLife.Alive() || !FSD->ShowLayeredBorders() || !FSD->SkinnableForm()) return false;
  if (FSD->Content().LayerFrame.PictureIndex == -1 || !FSD->Content().LayerFrame.SourceBitmap()) return false;
  if (FAlwaysDisableLayeredFrames || !WindowCapabilityAvailable(TWindowCapability::LayeredWindows))
    return false;
  if (FSupportNCArea && !HasBorder()) return false;
  return !FFormIsMDIChild;
}

bool TspVelvora::FullLayeredBorder() const {
  // Read from the skin, not the border: the form's geometry asks while a skin change is under
  // way, before the border has taken the new frame.
  return FSupportNCArea && UseLayeredBorder() && FSD->Content().LayerFrame.FullBorder;
}

// Frame thickness on each side, as distances from ClRect to BorderRect, for full layered borders
// only; BorderRect {0,0,200,150} and ClRect {8,30,192,142} give {8,30,8,8}. Negative distances
// clamp to 0, and an empty BorderRect gives all zeros.
TRect TspVelvora::FullBorderMargins() const {
  if (!FullLayeredBorder()) return {};
  const TspDataSkinLayerFrame& d = FSD->Content().LayerFrame;
  if (d.BorderRect.IsEmpty()) return {};
  return {std::max(d.ClRect.Left - d.BorderRect.Left, 0), std::max(d.ClRect.Top - d.BorderRect.Top, 0),
          std::max(d.BorderRect.Right - d.ClRect.Right, 0),
          std::max(d.BorderRect.Bottom - d.ClRect.Bottom, 0)};
}

// ---------------------------------------------------------------- windows

TspFormLayerWindow::TspFormLayerWindow(TspFormLayerBorder* border, TspFormLayerBorderType type,
                                       bool clickThrough, bool stayOnTop)
    : TCustomControl(border), FBorderType(type), FLayerBorder(border),
      FClickThrough(clickThrough), FStayOnTop(stayOnTop) {
  // Starts hidden; Place shows the window with SWP_SHOWWINDOW once it has a picture.
  FVisible = false;
}

void TspFormLayerWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // A plain popup with no caption or frame, so the layered picture is all that shows.
  p.Style = WS_POPUP;
  // Never activated, never in the window manager's hands: the form decides where it is.
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED;
  // Click-through windows let every mouse message fall to whatever lies beneath them.
  if (FClickThrough) p.ExStyle |= WS_EX_TRANSPARENT;
  if (FStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  // No owner window: Place keeps each one next to the form by z-order.
  p.WndParent = nullptr;
  p.WindowKind = TNativeWindowKind::Decoration;  // the shadow is the form's, it casts none
}

// Cuts the window loose from a border that is freeing it: with FLayerBorder null, WndProc forwards
// nothing to the border. The pointer timer stops and the window is hidden here, while the window
// itself lives on until its deferred delete.
void TspFormLayerWindow::Detach() {
  FLayerBorder = nullptr;
  if (!HandleAllocated()) return;
  KillTimer(WindowHandle(), kPointerTimer);
  ShowWindow(WindowHandle(), SW_HIDE);
}

void TspFormLayerWindow::WndProc(TMessage& m) {
  if (!FLayerBorder) {
    // Let go by its border: waiting to be freed, the pointer passes through.
    if (m.Msg == WM_NCHITTEST)
      m.Result = HTTRANSPARENT;
    else
      TCustomControl::WndProc(m);
    return;
  }
  // Only the top window of a full border carries the caption and its objects, so only that window
  // routes mouse input to the border.
  const bool top = FBorderType == TspFormLayerBorderType::spflTop;
  switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      if (top && FLayerBorder->FullBorder()) {
        // Each move re-arms a 500 ms timer. Its WM_TIMER runs CheckPointer, which ends object
        // tracking once the pointer is neither over this window nor captured by it.
        if (m.Msg == WM_MOUSEMOVE && HandleAllocated())
          SetTimer(WindowHandle(), kPointerTimer, 500);
        // LParam holds client coordinates as signed 16-bit halves; the cast through int16_t keeps
        // points left of or above the window negative.
        const TPoint local{static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam))),
                           static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(m.LParam)))};
        if (FLayerBorder->TopWindowMouse(m.Msg, m.WParam, local)) return;  // may free us
      }
      break;
    case WM_MOUSELEAVE:
      if (top && FLayerBorder->FullBorder()) FLayerBorder->CheckPointer();
      break;
    case WM_TIMER:
      if (m.WParam == kPointerTimer) {
        FLayerBorder->CheckPointer();
        return;
      }
      break;
    default: break;
  }
  // Mouse messages that TopWindowMouse did not take reach this switch and go to
  // TCustomControl::WndProc through its default case.
  switch (m.Msg) {
    // A click never activates a border window; TopWindowMouse and BeginSizing activate the form
    // instead.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: m.Result = 1; return;  // the layered picture is the content
    case WM_NCHITTEST: {
      if (FClickThrough) {
        m.Result = HTTRANSPARENT;
        return;
      }
      // The border picks the code: HTTRANSPARENT passes the pointer to the window beneath,
      // HTCLIENT keeps it for the caption objects, and the sizing codes make the press arrive as
      // WM_NCLBUTTONDOWN.
      m.Result = FLayerBorder->HitTestCode(FBorderType, PointFromLParam(m.LParam));
      return;
    }
    case WM_NCLBUTTONDOWN:
      // Only the sizing codes HTLEFT through HTBOTTOMRIGHT start a resize; other non-client
      // presses get default handling.
      if (const auto hit = static_cast<int>(m.WParam); hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        FLayerBorder->BeginSizing(FBorderType, PointFromLParam(m.LParam));  // may free us
        return;
      }
      break;
    default: TCustomControl::WndProc(m);
  }
}

// ---------------------------------------------------------------- border

TspFormLayerBorder::TspFormLayerBorder(TspVelvora* AForm, TspObjectTracker& tracker)
    : TComponent(nullptr),
      VEL(AForm),
      FTracker(tracker),
      FFormHandle(AForm->Handle()),
      FForm(AForm->Form()) {
  // The subclass lambda holds a watch on FLife, and the destructor kills FLife before it removes
  // the subclass, so a message that arrives during teardown goes straight to the default
  // procedure.
  auto alive = FLife.Watch();
  SetWindowSubclass(
      FFormHandle,
      [this, alive](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (!alive) return DefSubclassProc(h, m, w, l);
        return FormMessage(h, m, w, l);
      },
      kBorderSubclassId);
}

TspFormLayerBorder::~TspFormLayerBorder() {
  // Killed first, so any message delivered while the subclass is removed or the windows are freed
  // skips FormMessage.
  FLife.Kill();
  RemoveWindowSubclass(FFormHandle, kBorderSubclassId);
  FreeWindows();
}

LRESULT TspFormLayerBorder::FormMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // On WM_DESTROY the windows go before the form's own handling runs, while its handle is still
  // valid.
  if (msg == WM_DESTROY) Hide();
  auto alive = FLife.Watch();
  // The form handles the message first, so the border sees the result (new bounds, new
  // visibility). That handling may also end the border or destroy the window, which is checked
  // next.
  const LRESULT r = DefSubclassProc(h, msg, wParam, lParam);
  if (!alive || !IsWindow(h)) return r;
  // Read after default processing, so it reflects the form's new visibility and minimized state.
  const bool want = WantedWithForm();
  // Skin changes come from the form (its skin link's reactions), not these messages.
  switch (msg) {
    case WM_SHOWWINDOW:
      if (!wParam) Hide();
      break;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) Hide();
      break;
    case WM_WINDOWPOSCHANGED: {
      if (!want) {
        Hide();
        break;
      }
      // The frame is taken from the skin lazily, on the first position change that wants it.
      if (!FData) InitFrame(VEL->SkinData(), FForm);
      if (!FVisible) {
        ShowWithForm();
        break;
      }
      TRect b;
      if (!FormBounds(b)) break;
      const TRect o = OuterRect(b.Left, b.Top, b.Width(), b.Height());
      // A size change rebuilds and pushes every picture; a move that keeps the outer size only
      // repositions the windows.
      if (o.Width() != FWidth || o.Height() != FHeight)
        SetBoundsWithForm();
      else
        MoveWithForm();
      break;
    }
    case WM_SETTEXT:
      if (FVisible && FullBorder()) UpdateBorder();  // the caption shows the new text
      break;
    case WM_NCACTIVATE:
      if (IsWindowVisible(h)) {
        SetActive(wParam != 0, true);
        // SetActive can run TrackBorderObject, which may end the border, so the watch is checked
        // before VEL is touched again.
        if (!alive) return r;
        if (VEL->ClientInActiveEffect()) {
          if (wParam)
            VEL->HideClientInActiveEffect();
          else
            VEL->ShowClientInActiveEffect();
        }
      } else {
        // An activation change on a hidden form removes the frame.
        Hide();
      }
      break;
    default: break;
  }
  return r;
}

bool TspFormLayerBorder::WantedWithForm() const {
  // The form must also be visible and not minimized, on top of its own layered-border conditions.
  return VEL->UseLayeredBorder() && IsWindowVisible(FFormHandle) && !IsIconic(FFormHandle);
}

void TspFormLayerBorder::Refresh() {
  // Rebuilds from scratch: Hide frees the windows and pictures, InitFrame reads the skin again,
  // and the frame comes back only if it is wanted.
  Hide();
  InitFrame(VEL->SkinData(), FForm);
  if (WantedWithForm()) ShowWithForm();
}

void TspFormLayerBorder::InitFrame(TspSkinData* ASkinData, TForm* AForm) {
  FForm = AForm;
  FSD = ASkinData;
  FData = nullptr;
  // FData stays null, so every drawing method returns early, unless the skin is non-empty and its
  // frame record names a picture.
  if (FSD && !FSD->Empty() && FSD->Content().LayerFrame.PictureIndex != -1) FData = &FSD->Content().LayerFrame;
  if (!FData) return;
  const TspDataSkinLayerFrame& d = *FData;
  // Resets the alpha values to the skin's own, dropping any scaling that CheckFormAlpha applied.
  FCurrentAlphaBlendValue = d.AlphaBlendValue;
  FCurrentInActiveAlphaBlendValue = d.InActiveAlphaBlendValue;
  LeftSize = TopSize = RightSize = BottomSize = 0;
  HitLeftSize = HitTopSize = HitRightSize = HitBottomSize = 0;
  HitTopLeftX = HitTopLeftY = HitTopRightX = HitTopRightY = 0;
  HitBottomLeftX = HitBottomLeftY = HitBottomRightX = HitBottomRightY = 0;
  const TRect* R = nullptr;
  // With a BorderRect, both the frame sizes and the hit sizes come from it. With only a
  // HitTestRect, the frame sizes stay 0 and just the hit areas are set. BorderRect {0,0,200,150}
  // with ClRect {8,30,192,142} gives Left, Right and Bottom 8 and Top 30.
  if (!d.BorderRect.IsEmpty()) {
    R = &d.BorderRect;
    LeftSize = d.ClRect.Left - R->Left;
    TopSize = d.ClRect.Top - R->Top;
    RightSize = R->Right - d.ClRect.Right;
    BottomSize = R->Bottom - d.ClRect.Bottom;
  } else if (!d.HitTestRect.IsEmpty()) {
    R = &d.HitTestRect;
  }
  if (R) {
    HitLeftSize = d.ClRect.Left - R->Left;
    HitTopSize = d.ClRect.Top - R->Top;
    HitRightSize = R->Right - d.ClRect.Right;
    HitBottomSize = R->Bottom - d.ClRect.Bottom;
    // Corner hit sizes are each corner point's distances from the rect's matching edges.
    // HitTestLTPoint (12,12) on a rect at (0,0) gives a 12 by 12 top-left corner; HitTestRBPoint
    // (188,138) on a rect ending at (200,150) gives 12 by 12 bottom-right.
    HitTopLeftX = d.HitTestLTPoint.X - R->Left;
    HitTopLeftY = d.HitTestLTPoint.Y - R->Top;
    HitTopRightX = R->Right - d.HitTestRTPoint.X;
    HitTopRightY = d.HitTestRTPoint.Y - R->Top;
    HitBottomLeftX = d.HitTestLBPoint.X - R->Left;
    HitBottomLeftY = R->Bottom - d.HitTestLBPoint.Y;
    HitBottomRightX = R->Right - d.HitTestRBPoint.X;
    HitBottomRightY = R->Bottom - d.HitTestRBPoint.Y;
  }
}

const TspBitmap* TspFormLayerBorder::Source() const {
  if (!FData) return nullptr;
  // The inactive picture is used only while inactive, and only if the skin has one.
  if (FActive || !FData->SourceInActiveBitmap()) return FData->SourceBitmap();
  return FData->SourceInActiveBitmap();
}

// Maps the form's rect to the frame's rect by adding the picture's margins around ClRect and the
// skin's offsets. Form (100,100) 400x300, picture 200x150, ClRect {8,30,192,142}, zero offsets: x
// = 100-8 = 92, y = 100-30 = 70, w = 400+200-184 = 416, h = 300+150-112 = 338. Without a picture
// the form's rect comes back unchanged.
TRect TspFormLayerBorder::OuterRect(int L, int T, int W, int H) const {
  const TspBitmap* s = FData ? FData->SourceBitmap() : nullptr;
  if (!s) return {L, T, L + W, T + H};
  const TspDataSkinLayerFrame& d = *FData;
  // Rolled up (or parked) a full border shows its caption bar alone, with the frame's roll-up
  // height of form between top and bottom.
  const bool small = VEL->RollUpState() || VEL->Parked();
  // When small, RollUpFormHeight replaces the form's height if it is positive or the border is
  // full, clamped at 0.
  const int hh = small && (d.RollUpFormHeight > 0 || d.FullBorder) ? std::max(d.RollUpFormHeight, 0)
                                                                   : H + d.HeightOffset;
  const int x = L + d.LeftOffset - d.ClRect.Left, y = T + d.TopOffset - d.ClRect.Top;
  const int w = W + d.WidthOffset + s->Width() - d.ClRect.Width();
  const int h = hh + s->Height() - d.ClRect.Height();
  return {x, y, x + std::max(w, 0), y + std::max(h, 0)};
}

// Screen rect of the form's window; false once that window is gone.
bool TspFormLayerBorder::FormBounds(TRect& r) const {
  return IsWindow(FFormHandle) && GetWindowRect(FFormHandle, r);
}

void TspFormLayerBorder::BuildBorderImages(int AW, int AH) {
  // The old pictures go first, so an early return leaves none and Place then hides every window.
  for (auto& i : FImages) i.reset();
  const TspBitmap* src = Source();
  if (!src || src->Empty() || AW <= 0 || AH <= 0) return;
  const TBitmap& S = src->Picture();
  const int sw = S.Width(), sh = S.Height();
  const TspDataSkinLayerFrame& d = *FData;
  // Skin points are kept inside the picture: a bad record draws less, never outside.
  auto cx = [&](int v) { return std::clamp(v, 0, sw); };
  auto cy = [&](int v) { return std::clamp(v, 0, sh); };
  // A transparent 32-bit canvas with per-pixel alpha; negative sizes become 0.
  auto make = [](int w, int h) {
    auto b = std::make_unique<TspBitmap>();
    b->Picture() = TBitmap(std::max(w, 0), std::max(h, 0), TPixelFormat::pf32bit);
    b->Picture().Fill(0);
    b->SetAlphaBlend(true);
    return b;
  };
  using piece::Box;
  // A zero RBPoint marks a single-piece frame. The whole picture goes unscaled into the top slot
  // and the other slots stay empty, so Show creates only the top window.
  if (d.RBPoint.X == 0 && d.RBPoint.Y == 0) {
    auto top = std::make_unique<TspBitmap>(*src);
    top->SetAlphaBlend(true);
    FImages[kTop] = std::move(top);
    return;
  }
  // Corner split points; each right-hand x is kept at or past its left-hand one, so the middle
  // span never goes negative.
  const int ltx = cx(d.LTPoint.X), rtx = std::max(cx(d.RTPoint.X), ltx);
  const int lbx = cx(d.LBPoint.X), rbx = std::max(cx(d.RBPoint.X), lbx);
  // The top strip reaches the deeper of the two top corner points, and is never taller than AH.
  const int th = std::min(cy(std::max(d.LTPoint.Y, d.RTPoint.Y)), AH);
  auto top = make(AW, th);
  // Left corner at natural size, right corner pinned to the right edge, then the middle fills the
  // span between them; with AW 416, sw 200 and RTPoint.X 180, the right corner lands at 396..416.
  piece::Copy(top->Picture(), {0, 0, ltx, th}, S, {0, 0, ltx, th});
  piece::Copy(top->Picture(), {AW - (sw - rtx), 0, AW, th}, S, {rtx, 0, sw, th});
  piece::Copy(top->Picture(), {ltx, 0, AW - (sw - rtx), th}, S, {ltx, 0, rtx, th});
  if (d.FullBorder) {
    // A full border's caption objects are laid out for the widened strip, AW - sw wider than the
    // picture, and painted into it.
    ArrangeBorderObjects(AW - sw);
    DrawBorderObjects(*top);
  }

  // Picture rows from the higher of the two bottom points down: sh 150 with LBPoint.Y 140 gives
  // 10. With AH 35 and th 30, bh is 5 and rows 145..150 are copied.
  const int fullBh = sh - cy(std::min(d.LBPoint.Y, d.RBPoint.Y));
  // A frame shorter than both ends shows the lowest rows of the bottom end.
  const int bh = std::max(0, std::min(fullBh, AH - th));
  auto bottom = make(AW, bh);
  piece::Copy(bottom->Picture(), {0, 0, lbx, bh}, S, {0, sh - bh, lbx, sh});
  piece::Copy(bottom->Picture(), {AW - (sw - rbx), 0, AW, bh}, S, {rbx, sh - bh, sw, sh});
  piece::Copy(bottom->Picture(), {lbx, 0, AW - (sw - rbx), bh}, S, {lbx, sh - bh, rbx, sh});

  // The height left between the top and bottom strips goes to the side strips.
  const int h = AH - th - bh;
  auto side = [&](int x0, int x1) {
    const int w = std::max(0, x1 - x0);
    if (h <= 0 || w == 0) return make(0, 0);
    auto b = make(w, h);
    // The source column runs from the top strip's bottom to the bottom strip's top in the picture;
    // if those meet or overlap, the strip stays transparent.
    const int colTop = th, colBottom = std::max(th, sh - fullBh), colH = colBottom - colTop;
    if (colH <= 0) return b;
    // FullStretch copies that column over the whole height; otherwise piece::Tile fills the height
    // from it.
    if (d.FullStretch)
      piece::Copy(b->Picture(), {0, 0, w, h}, S, {x0, colTop, x1, colBottom});
    else
      piece::Tile(b->Picture(), false, 0, h, 0, w, S, colTop, colH, x0, x1);
    return b;
  };
  // The side strips are the picture's columns outside ClRect: the left one is 0..ClRect.Left, the
  // right one ClRect.Right..sw.
  FImages[kLeft] = side(0, cx(d.ClRect.Left));
  FImages[kRight] = side(cx(d.ClRect.Right), sw);
  FImages[kTop] = std::move(top);
  FImages[kBottom] = std::move(bottom);
}

void TspFormLayerBorder::FreeWindows() {
  // A window may be in its own procedure (a press on it ran the handler that hides the
  // border): each goes by the core's deferred delete.
  for (auto& w : FWindows) {
    if (!w) continue;
    TspFormLayerWindow* p = w;
    // The slot is cleared before Detach and deletion, so nothing that reaches FWindows during
    // teardown finds the window.
    w = nullptr;
    // Taken out of the border's components, which leaves DeleteLater as the window's only owner.
    RemoveComponent(p);
    p->Detach();
    const HWND h = p->HandleAllocated() ? p->WindowHandle() : nullptr;
    DeleteLater(std::unique_ptr<TspFormLayerWindow>(p), h);
  }
}

void TspFormLayerBorder::Push(TspFormLayerWindow* w, const TspBitmap* image) {
  // Missing or empty pictures push nothing; HandleNeeded creates the window's handle on first use.
  if (!w || !image || image->Empty()) return;
  w->HandleNeeded();
  if (!w->HandleAllocated()) return;
  // Constant alpha follows the activation state and is clamped to a byte; per-pixel alpha comes
  // from the picture through AC_SRC_ALPHA.
  const int a = FActive ? FCurrentAlphaBlendValue : FCurrentInActiveAlphaBlendValue;
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = static_cast<uint8_t>(std::clamp(a, 0, 255));
  blend.AlphaFormat = AC_SRC_ALPHA;
  const TSize size{image->Width(), image->Height()};
  const TPoint src{0, 0};
  // A null destination point leaves the window where it is, because Place does the positioning.
  UpdateLayeredWindow(w->WindowHandle(), nullptr, &size, &image->Picture(), &src, blend,
                      ULW_ALPHA);
}

// Moves (and with show, shows) every window to its place in the frame, right behind the form.
void TspFormLayerBorder::Place(int X, int Y, int AWidth, int AHeight, bool show) {
  auto at = [&](size_t i, int x, int y) {
    TspFormLayerWindow* w = FWindows[i];
    const TspBitmap* img = FImages[i].get();
    if (!w || !w->HandleAllocated()) return;
    const bool has = img && !img->Empty();
    // SWP_NOSIZE keeps the size UpdateLayeredWindow set, and inserting after FFormHandle puts each
    // window directly below the form in z-order. A window without a picture is hidden even when
    // show is false.
    UINT flags = SWP_NOSIZE | SWP_NOACTIVATE;
    if (has && show) flags |= SWP_SHOWWINDOW;
    if (!has) flags |= SWP_HIDEWINDOW;
    SetWindowPos(w->WindowHandle(), FFormHandle, x, y, 0, 0, flags);
  };
  // The bottom and right windows are anchored from the far edges by their picture sizes; the sides
  // start below the top strip.
  const int th = FImages[kTop] ? FImages[kTop]->Height() : 0;
  const int bh = FImages[kBottom] ? FImages[kBottom]->Height() : 0;
  const int rw = FImages[kRight] ? FImages[kRight]->Width() : 0;
  at(kTop, X, Y);
  at(kBottom, X, Y + AHeight - bh);
  at(kLeft, X, Y + th);
  at(kRight, X + AWidth - rw, Y + th);
}

void TspFormLayerBorder::Show(int X, int Y, int AWidth, int AHeight) {
  if (!FData || !FData->SourceBitmap()) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FVisible = true;
  // A full border draws the caption in the form's state: a form shown behind the active one
  // (or activated later) starts inactive.
  if (FullBorder()) FActive = IsWindow(FFormHandle) && GetActiveWindow() == FFormHandle;
  BuildBorderImages(AWidth, AHeight);
  // The previous windows go after the pictures are built. Each Show makes new windows, because
  // click-through and stay-on-top are window styles set at creation.
  FreeWindows();
  // Without a border rect or hit-test rect there is nothing to size by, so every window lets the
  // pointer through.
  const bool clickThrough = FData->BorderRect.IsEmpty() && FData->HitTestRect.IsEmpty();
  const bool onTop = FForm && FForm->FormStyle() == fsStayOnTop;
  const bool single = FData->RBPoint.X == 0 && FData->RBPoint.Y == 0;
  for (size_t i = 0; i < 4; ++i) {
    if (single && i != kTop) continue;
    FWindows[i] = new TspFormLayerWindow(this, TspFormLayerBorderType(i), clickThrough, onTop);
    // The initial size is the picture's, at least 1x1, so a window without a picture still gets a
    // valid size before Place hides it.
    FWindows[i]->SetBounds(X, Y, std::max(1, FImages[i] ? FImages[i]->Width() : 1),
                           std::max(1, FImages[i] ? FImages[i]->Height() : 1));
    Push(FWindows[i], FImages[i].get());
  }
  Place(X, Y, AWidth, AHeight, true);
}

void TspFormLayerBorder::SetBounds(int X, int Y, int AWidth, int AHeight) {
  if (!FData || !FVisible) return;
  FWidth = AWidth;
  FHeight = AHeight;
  BuildBorderImages(AWidth, AHeight);
  for (size_t i = 0; i < 4; ++i) Push(FWindows[i], FImages[i].get());
  Place(X, Y, AWidth, AHeight, true);
}

// The position arguments are ignored: the pictures are repainted in place, for instance after the
// caption text changes.
void TspFormLayerBorder::Update(int, int, int AWidth, int AHeight) {
  if (!FData || !FVisible) return;
  FWidth = AWidth;
  FHeight = AHeight;
  BuildBorderImages(AWidth, AHeight);
  for (size_t i = 0; i < 4; ++i) Push(FWindows[i], FImages[i].get());
}

void TspFormLayerBorder::ShowWithForm() {
  TRect b;
  if (!FData || !FormBounds(b)) return;
  const TRect o = OuterRect(b.Left, b.Top, b.Width(), b.Height());
  Show(o.Left, o.Top, o.Width(), o.Height());
}

void TspFormLayerBorder::SetBoundsWithForm() {
  TRect b;
  if (!FData || !FVisible || !FormBounds(b)) return;
  const TRect o = OuterRect(b.Left, b.Top, b.Width(), b.Height());
  SetBounds(o.Left, o.Top, o.Width(), o.Height());
}

// Takes the size the form is about to have instead of its current one; SetBoundsWithForm3 takes
// the whole rect the same way.
void TspFormLayerBorder::SetBoundsWithForm2(int AW, int AH) {
  TRect b;
  if (!FData || !FVisible || !FormBounds(b)) return;
  const TRect o = OuterRect(b.Left, b.Top, AW, AH);
  SetBounds(o.Left, o.Top, o.Width(), o.Height());
}

void TspFormLayerBorder::SetBoundsWithForm3(int ALeft, int ATop, int AW, int AH) {
  if (!FData || !FVisible) return;
  const TRect o = OuterRect(ALeft, ATop, AW, AH);
  SetBounds(o.Left, o.Top, o.Width(), o.Height());
}

void TspFormLayerBorder::UpdateBorder() {
  TRect b;
  if (!FData || !FVisible || !FormBounds(b)) return;
  const TRect o = OuterRect(b.Left, b.Top, b.Width(), b.Height());
  Update(o.Left, o.Top, o.Width(), o.Height());
}

void TspFormLayerBorder::MoveWithForm() {
  TRect b;
  if (!FormBounds(b)) return;
  MoveWithForm2(b.Left, b.Top);
}

void TspFormLayerBorder::MoveWithForm2(int ALeft, int ATop) {
  TRect b;
  if (!FData || !FData->SourceBitmap() || !FVisible || !FormBounds(b)) return;
  const TRect o = OuterRect(ALeft, ATop, b.Width(), b.Height());
  // Reuses the stored frame size without rebuilding; show is false, so hidden windows stay hidden.
  Place(o.Left, o.Top, FWidth, FHeight, false);
}

// Moving puts every window after the form again, which restores their z-order.
void TspFormLayerBorder::Restack() { MoveWithForm(); }

void TspFormLayerBorder::SetAlphaBlend() {
  if (!FData || !FData->SourceBitmap()) return;
  for (size_t i = 0; i < 4; ++i) Push(FWindows[i], FImages[i].get());
}

void TspFormLayerBorder::SetAlphaBlend2() {
  // Only for a visible frame; the move that follows also puts the windows back behind the form.
  if (!FData || !FData->SourceBitmap() || !FVisible) return;
  SetAlphaBlend();
  MoveWithForm();
}

void TspFormLayerBorder::Hide() {
  // The pictures are dropped as well, so the next Show or size change always rebuilds them.
  FVisible = false;
  FreeWindows();
  for (auto& i : FImages) i.reset();
}

void TspFormLayerBorder::CheckFormAlpha(int AFormAlpha, bool AUpdate) {
  if (!FData) return;
  // Halves go to the even neighbour (the default rounding mode).
  FCurrentAlphaBlendValue =
      static_cast<int>(std::nearbyint(FData->AlphaBlendValue * AFormAlpha / 255.0));
  FCurrentInActiveAlphaBlendValue =
      static_cast<int>(std::nearbyint(FData->InActiveAlphaBlendValue * AFormAlpha / 255.0));
  if (AUpdate) SetAlphaBlend();
}

void TspFormLayerBorder::SetActive(bool AValue, bool AUpdate) {
  // An unchanged state does nothing, and a hidden or frameless border only records the new state.
  if (FActive == AValue) return;
  FActive = AValue;
  if (!FVisible || !FData) return;
  if (!AValue && FullBorder()) {
    // Nothing on an inactive frame is hot or pressed.
    for (const auto& o : VEL->ObjectList()) o->DropHotAndDown();
    // Clears the tracker's capture and hot object. The tracking call can end the border, hence the
    // watch and the visibility check.
    FTracker.DropCapture();
    auto alive = FLife.Watch();
    VEL->TrackBorderObject(-1, -1);
    if (!alive || !FVisible) return;
  }
  // The pictures change: a full border's caption and buttons, or a separate inactive picture.
  if (FullBorder() || FData->SourceInActiveBitmap()) SetBoundsWithForm();
  if (AUpdate) SetAlphaBlend2();
}

LRESULT TspFormLayerBorder::HitTestCode(TspFormLayerBorderType type, TPoint P) {
  using H = TspFormLayerBorderHit;
  TPoint o;
  // The caption logic needs the top window's origin, because object points are relative to it.
  const bool full = FullBorder() && FVisible && TopWindowOrigin(o);
  if (full) {
    // The objects come first: the caption's buttons, then the caption.
    auto alive = FLife.Watch();
    // On the top window the point is tracked relative to its origin; over any other window a hot
    // object is dropped so it does not stay lit.
    if (type == TspFormLayerBorderType::spflTop)
      VEL->TrackBorderObject(P.X - o.X, P.Y - o.Y);
    else if (FTracker.Hot() != -1)
      VEL->TrackBorderObject(-1, -1);
    if (!alive) return HTTRANSPARENT;
    // A hot object on the top window claims the point as client area, so its presses reach
    // TopWindowMouse ahead of any sizing edge.
    if (type == TspFormLayerBorderType::spflTop && FTracker.Hot() != -1) return HTCLIENT;
  }
  switch (BorderHitTest(type, P)) {
    case H::spflhLeft: return HTLEFT;
    case H::spflhTop: return HTTOP;
    case H::spflhRight: return HTRIGHT;
    case H::spflhBottom: return HTBOTTOM;
    case H::spflhTopLeft: return HTTOPLEFT;
    case H::spflhTopRight: return HTTOPRIGHT;
    case H::spflhBottomLeft: return HTBOTTOMLEFT;
    case H::spflhBottomRight: return HTBOTTOMRIGHT;
    case H::spflCaption:
    case H::spflObject: return HTCLIENT;
    case H::spflhNone: break;
  }
  // The rest of a full border's visible top frame is its caption bar.
  if (full && type == TspFormLayerBorderType::spflTop && InTopFrame({P.X - o.X, P.Y - o.Y}))
    return HTCLIENT;
  // Anything else passes the pointer through to the window beneath.
  return HTTRANSPARENT;
}

bool TspFormLayerBorder::TopWindowOrigin(TPoint& origin) const {
  TspFormLayerWindow* w = FWindows[kTop];
  TRect r;
  if (!w || !w->HandleAllocated() || !GetWindowRect(w->WindowHandle(), r)) return false;
  origin = {r.Left, r.Top};
  return true;
}

// The point is relative to the top window. The bar is BorderRect widened by the strip's growth
// over the picture and reaching down to the strip's bottom: for a 416-wide strip from a 200-wide
// picture, BorderRect {0,0,200,150} becomes {0,0,416,th}.
bool TspFormLayerBorder::InTopFrame(TPoint p) const {
  const TspBitmap* top = FImages[kTop].get();
  const TspBitmap* src = FData ? FData->SourceBitmap() : nullptr;
  if (!top || !src) return false;
  const TRect& b = FData->BorderRect;
  if (b.IsEmpty()) return false;
  const int d = top->Width() - src->Width();
  return TRect{b.Left, b.Top, b.Right + d, top->Height()}.Contains(p);
}

void TspFormLayerBorder::CheckPointer() {
  TspFormLayerWindow* w = FWindows[kTop];
  if (!w || !w->HandleAllocated()) return;
  const HWND h = w->WindowHandle();
  TPoint p;
  GetCursorPos(p);
  // A button held on an object keeps it: the release still belongs to it.
  if (WindowFromPoint(p) == h || GetCapture() == h) return;
  // The pointer is gone, so polling stops and the hot object is cleared.
  KillTimer(h, TspFormLayerWindow::kPointerTimer);
  VEL->TrackBorderObject(-1, -1);
}

// Returns true when the message was taken, and WndProc then skips default handling. After any step
// that ends the tracker's watch, nothing more of the border or window is touched.
bool TspFormLayerBorder::TopWindowMouse(UINT msg, WPARAM, TPoint local) {
  TspFormLayerWindow* w = FWindows[kTop];
  if (!FullBorder() || !FVisible || !w || !w->HandleAllocated()) return false;
  const HWND top = w->WindowHandle(), form = FFormHandle;
  TPoint screen = local;
  ClientToScreen(top, screen);
  // Ends with the objects, the form's window or the form (the border goes with the form).
  auto live = FTracker.Watch();
  auto gone = [&] { return !live; };
  // Right-button messages map to mbRight, everything else to mbLeft.
  const TMouseButton button =
      msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK ? mbRight : mbLeft;
  switch (msg) {
    case WM_MOUSEMOVE:
      // TrackBorderObject updates the hot object before the tracker sees the move.
      VEL->TrackBorderObject(local.X, local.Y);
      if (gone()) return true;
      FTracker.Move(local.X, local.Y);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      if (TspSkinMenu* menu = VEL->HostSkinMenu(); menu && menu->Visible()) {
        menu->Hide();
        if (gone()) return true;
      }
      // What the form's focused control has open (a drop-down, a pressed state) closes.
      if (TWinControl* c = VEL->Form()->ActiveControl()) {
        c->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(w)));
        if (gone()) return true;
      }
      // A press on the frame activates the form (the border windows never take activation).
      if (GetActiveWindow() != form) {
        SetActiveWindow(form);
        if (gone()) return true;
      }
      // The press point is tracked again after the menu, cancel and activation steps, so HotObject
      // below reflects it.
      VEL->TrackBorderObject(local.X, local.Y);
      if (gone()) return true;
      TspActiveSkinObject* o = FTracker.HotObject();
      // No hot object counts as the caption bar.
      const bool caption = !o || o->IsCaption();
      const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
      // A left double click on the caption goes to the form's caption handler, and no object sees
      // it.
      if (dbl && caption && button == mbLeft) {
        VEL->CaptionDblClick();
        return true;
      }
      // When Press reports true and the tracker survives, a double click is passed on as well.
      if (FTracker.Press(button, local.X, local.Y, top)) {
        if (gone()) return true;
        if (dbl) {
          FTracker.DblClick();
          return true;
        }
      }
      if (caption && button == mbLeft) {
        // The release ends the move loop, not a press of the caption object.
        FTracker.DropCapture();
        VEL->BeginCaptionDrag(screen);
      }
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // The window's capture ends before the tracker sees the release.
      if (GetCapture() == top) ReleaseCapture();
      if (gone()) return true;
      TspActiveSkinObject* captured = FTracker.CapturedObject();
      TspActiveSkinObject* under = FTracker.HotObject();
      // Read before Release, which may clear the captured object: both the press and the release
      // have to be on the caption.
      const bool onCaption =
          (!captured || captured->IsCaption()) && (!under || under->IsCaption());
      FTracker.Release(button, local.X, local.Y);
      if (gone()) return true;
      // The caption bar's own menu: the system menu at the pointer.
      if (button == mbRight && onCaption && !VEL->DisableSystemMenu() && VEL->Form() &&
          (VEL->Form()->BorderIcons() & biSystemMenu))
        VEL->ShowSystemMenu(screen);
      return true;
    }
    default: return false;
  }
}

// d is the strip's extra width over the picture, which shifts everything anchored to the right.
// Buttons are laid right to left from the caption's or ButtonsRect's right end, with gap between
// them. x 300, two 20-wide buttons, gap 2: 280..300, then 258..278; x ends at 256 and the
// caption's right edge at 254.
void TspFormLayerBorder::ArrangeBorderObjects(int d) {
  const TspDataSkinLayerFrame& f = *FData;
  const auto& list = VEL->ObjectList();
  const int gap = FSD ? FSD->Content().ButtonsOffset : 0;
  TRect C = f.CaptionRect;
  C.Right += d;
  // Objects the frame has no place for are not on it.
  for (const auto& o : list) o->SetObjectRect({});
  int x, y;
  if (f.ButtonsRect.IsEmpty()) {
    x = C.Right;
    y = f.ButtonsTopOffset != 0 ? f.ButtonsTopOffset : C.Top;
  } else {
    x = f.ButtonsRect.Right + d;
    y = f.ButtonsRect.Top;
  }
  for (TspActiveSkinObject* o : OrderedCaptionButtons(list)) {
    const int w = o->SkinRect().Width(), h = o->SkinRect().Height();
    o->SetObjectRect({x - w, y, x, y + h});
    x -= w + gap;
  }
  TspActiveSkinObject* caption = nullptr;
  for (const auto& o : list)
    if (o->IsCaption()) {
      caption = o.get();
      break;
    }
  const int captionRight = (f.ButtonsRect.IsEmpty() ? x : f.ButtonsRect.Left + d) - gap;
  // The caption runs from C.Left to just before the buttons, and is never narrower than zero.
  if (caption) caption->SetObjectRect({C.Left, C.Top, std::max(C.Left, captionRight), C.Bottom});
  // The caption gives room to the buttons at its left.
  auto captionFrom = [caption](int left) {
    TRect r = caption->ObjectRect();
    r.Left = std::min(left, r.Right);
    caption->SetObjectRect(r);
  };
  for (const auto& o : list) {
    TspActiveSkinObject* b = o.get();
    // Only the first visible system-menu button is placed.
    if (!b->IsStdButton() || b->WindowCommand() != TStdCommand::cmSysMenu || !b->Visible()) continue;
    const TBitmap& icon = VEL->Form()->Icon();
    // With the icon shown, the button takes the icon's size.
    const bool iconSize = VEL->ShowIcon() && !icon.Empty();
    const int w = iconSize ? icon.Width() : b->SkinRect().Width();
    const int h = iconSize ? icon.Height() : b->SkinRect().Height();
    if (f.SysMenuButtonRect.IsEmpty()) {
      // Centered vertically in the caption, unless the icon is hidden and the skin gives its own
      // top.
      const int top = VEL->ShowIcon() || f.SysButtonTopOffset == 0 ? C.Top + C.Height() / 2 - h / 2
                                                                 : f.SysButtonTopOffset;
      b->SetObjectRect({C.Left, top, C.Left + w, top + h});
      // The caption moves right past the button; with a SysMenuButtonRect the button sits in that
      // rect and the caption keeps its place.
      if (caption) captionFrom(C.Left + w + gap);
    } else {
      const TRect& r = f.SysMenuButtonRect;
      const int top = r.Top + r.Height() / 2 - h / 2;
      b->SetObjectRect({r.Left, top, r.Left + w, top + h});
    }
    break;
  }
  // Caption menu buttons need the caption, because their place is taken from its left edge.
  if (!caption) return;
  for (const auto& o : list) {
    if (!o->IsCaptionMenuButton()) continue;
    auto* m = static_cast<TspSkinCaptionMenuButton*>(o.get());
    m->SetVisible(VEL->MenuButtonVisible());
    const int left = caption->ObjectRect().Left + 5, top = f.BorderRect.Top + m->TopPosition();
    m->SetObjectRect(
        {left, top, left + std::max(VEL->MenuButtonWidth(), 0), top + m->SkinRect().Height()});
    // Only a visible menu button pushes the caption right, and only the first one found is placed.
    if (m->Visible()) captionFrom(m->ObjectRect().Right + 5);
    break;
  }
}

// Objects with an empty rect were not placed by ArrangeBorderObjects and are skipped, as are those
// IsObjectInRollUpState rejects.
void TspFormLayerBorder::DrawBorderObjects(TspBitmap& top) {
  TCanvas c(top.Picture());
  for (const auto& o : VEL->ObjectList())
    if (o->Visible() && VEL->IsObjectInRollUpState(*o) && !o->ObjectRect().IsEmpty())
      o->DrawAlpha(c, top.Picture());
}

void TspFormLayerBorder::BeginSizing(TspFormLayerBorderType type, TPoint P) {
  // Recomputes the hit code at the press point; only the sizing codes go on.
  const LRESULT hit = HitTestCode(type, P);
  const HWND form = FFormHandle;
  if (hit < HTLEFT || hit > HTBOTTOMRIGHT || !IsWindow(form)) return;
  auto live = FTracker.Watch();
  if (TspSkinMenu* menu = VEL->HostSkinMenu(); menu && menu->Visible()) {
    menu->Hide();
    if (!live) return;
  }
  if (GetActiveWindow() != form) {
    SetActiveWindow(form);
    if (!live) return;
  }
  // SC_SIZE plus a WMSZ edge asks the form's window to size from that edge. The HT sizing codes
  // run in the same order as WMSZ_LEFT..WMSZ_BOTTOMRIGHT, so HTTOPLEFT maps to WMSZ_TOPLEFT.
  SendMessage(form, WM_SYSCOMMAND, SC_SIZE + static_cast<UINT>(hit - HTLEFT + WMSZ_LEFT),
              PointToLParam(P));
}

TspFormLayerBorderHit TspFormLayerBorder::BorderHitTest(TspFormLayerBorderType type,
                                                        TPoint P) const {
  using H = TspFormLayerBorderHit;
  TRect f;
  if (!FData || !FormBounds(f)) return H::spflhNone;
  // No sizing areas while the form can't be sized, is rolled up, is maximized or is minimized.
  if (!VEL->Sizeable() || VEL->RollUpState() || IsZoomed(FFormHandle) || IsIconic(FFormHandle))
    return H::spflhNone;
  const int L = f.Left, T = f.Top, W = f.Width(), Ht = f.Height();
  // hs is the height of the top band and the width of the left band under the top-left corner.
  const int hs = FData->HitTestSize;
  switch (type) {
    // The side windows size from any point at or inside the hit margin; points farther out fall
    // through.
    case TspFormLayerBorderType::spflLeft: return P.X >= L - HitLeftSize ? H::spflhLeft : H::spflhNone;
    case TspFormLayerBorderType::spflRight:
      return P.X <= L + W + HitRightSize ? H::spflhRight : H::spflhNone;
    case TspFormLayerBorderType::spflTop: {
      TRect wr;
      TspFormLayerWindow* w = FWindows[kTop];
      if (!w || !w->HandleAllocated() || !GetWindowRect(w->WindowHandle(), wr)) return H::spflhNone;
      // The caption area in screen coordinates, widened like the strip and starting hs below the
      // border's top, so the top band above it stays sizeable.
      TRect C = FData->CaptionRect;
      C.Right += W - FData->ClRect.Width();
      C.Top = FData->BorderRect.Top + hs;
      C = {C.Left + wr.Left, C.Top + wr.Top, C.Right + wr.Left, C.Bottom + wr.Top};
      // The corner rects reach in from the outer hit edge by the corner sizes: L 100, T 100,
      // HitLeftSize 8, HitTopSize 30, HitTopLeftX 12 and HitTopLeftY 12 give TL {92,70,104,82}.
      const TRect TL{L - HitLeftSize, T - HitTopSize, L + HitTopLeftX - HitLeftSize,
                     T + HitTopLeftY - HitTopSize};
      const TRect TR{L + W + HitRightSize - HitTopRightX, T - HitTopSize, L + W + HitRightSize,
                     T + HitTopRightY - HitTopSize};
      const TRect band{TL.Right, TL.Top, TR.Left, TL.Top + hs};
      // The side bands run from below the corners to the top window's bottom; the left one is hs
      // wide, the right one as wide as its corner.
      const TRect lb{TL.Left, TL.Bottom, TL.Left + hs, wr.Bottom};
      const TRect rb{TR.Left, TR.Bottom, TR.Right, wr.Bottom};
      const bool inC = C.Contains(P);
      // The corners and side bands give way to the caption; the top band does not.
      if (TL.Contains(P) && !inC) return H::spflhTopLeft;
      if (band.Contains(P)) return H::spflhTop;
      if (TR.Contains(P) && !inC) return H::spflhTopRight;
      if (lb.Contains(P) && !inC) return H::spflhLeft;
      if (rb.Contains(P) && !inC) return H::spflhRight;
      return H::spflhNone;
    }
    case TspFormLayerBorderType::spflBottom: {
      TRect wr;
      TspFormLayerWindow* w = FWindows[kBottom];
      if (!w || !w->HandleAllocated() || !GetWindowRect(w->WindowHandle(), wr)) return H::spflhNone;
      // B is the bottom of the hit area, HitBottomSize below the form.
      const int B = T + Ht + HitBottomSize;
      const TRect BL{L - HitLeftSize, B - HitBottomLeftY, L + HitBottomLeftX - HitLeftSize, B};
      const TRect BR{L + W + HitRightSize - HitBottomRightX, B - HitBottomRightY,
                     L + W + HitRightSize, B};
      const TRect band{BL.Right, BL.Top, BR.Left, B};
      // The side pieces cover from the bottom window's top down to the corners, outside the form's
      // edges.
      const TRect lp{BL.Left, wr.Top, L, BL.Top};
      const TRect rp{L + W, wr.Top, L + W + HitRightSize, BR.Top};
      if (BL.Contains(P)) return H::spflhBottomLeft;
      if (band.Contains(P)) return H::spflhBottom;
      if (BR.Contains(P)) return H::spflhBottomRight;
      if (lp.Contains(P)) return H::spflhLeft;
      if (rp.Contains(P)) return H::spflhRight;
      return H::spflhNone;
    }
  }
  return H::spflhNone;
}

}  // namespace velvora::engine
