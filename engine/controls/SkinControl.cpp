/*
 * Implements the skinned-control bases declared in SkinControl.h. It covers the nine-part geometry
 * read from a custom-control record, its fit to a requested size, the picture built from it, and
 * the shared paint, re-skin, sizing, focus and message handling. A control looks its record up
 * again at each Paint, SetBounds and ChangeSkinData, so FGeo and the pictures it borrows reflect
 * the skin data as of that call. Paint builds a bitmap of the whole control from the skin or the
 * default look and hands it to DrawControlPicture, which may blend it with the parent's image. The
 * windowed custom control also cuts a window region from the mask and can paint its frame strips
 * directly.
 */
#include "engine/controls/SkinControl.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/controls/SkinPanel.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// Checks run in order, so a nonzero RBPoint wins. For example, RB (40,20) gives 1, while RB (0,20)
// with RT (30,0) gives 2, because the RB test needs both coordinates nonzero.
int GetResizeMode(const TRect& skinRect, TPoint rtPt, TPoint lbPt, TPoint rbPt) {
  if (skinRect.Width() <= 0 || skinRect.Height() <= 0) return -1;
  if (rbPt.X != 0 && rbPt.Y != 0) return 1;
  if (rtPt.X != 0 || rtPt.Y != 0) return 2;
  if (lbPt.X != 0 || lbPt.Y != 0) return 3;
  return 0;
}

TspControlSkinGeometry::TspControlSkinGeometry(const TspDataSkinCustomControl& r,
                                               const TBitmap* picture, const TBitmap* mask)
    : FHasRecord(true),
      FLTPt(SanePoint(r.LTPoint)),
      FRTPt(SanePoint(r.RTPoint)),
      FLBPt(SanePoint(r.LBPoint)),
      FRBPt(SanePoint(r.RBPoint)),
      FSkinRect(SaneRect(r.SkinRect)),
      FClRect(SaneRect(r.ClRect)),
      FPicture(picture),
      FMaskPicture(mask),
      FStretchEffect(r.StretchEffect),
      FLeftStretch(r.LeftStretch),
      FTopStretch(r.TopStretch),
      FRightStretch(r.RightStretch),
      FBottomStretch(r.BottomStretch),
      FStretchType(r.StretchType) {
  // The mode is taken first and then overridden, so a record whose rectangle falls outside its
  // picture behaves like one with no rectangle.
  FResizeMode = GetResizeMode(FSkinRect, FRTPt, FLBPt, FRBPt);
  // A rectangle that is not in its picture sizes nothing.
  if (!PieceInPicture(FPicture, FSkinRect)) FResizeMode = -1;
}

// xo and yo are how far the asked size exceeds the skin rectangle. With a 100x30 rectangle asked
// to 160x40, xo=60 and yo=10: mode 1 moves RT right 60, LB down 10 and RB both ways, and grows
// ClRect. Mode 2 keeps the height at 30 and mode 3 keeps the width at 100.
TspSkinFit TspControlSkinGeometry::FitTo(int w, int h) const {
  TspSkinFit f{w, h, Source()};
  const int xo = w - FSkinRect.Width(), yo = h - FSkinRect.Height();
  TspSkinGeometry& m = f.Layout;
  // A default geometry (no record) takes the default branch: the asked size with the record's own
  // points.
  switch (FHasRecord ? FResizeMode : -1) {
    case 0:
      f.Width = FSkinRect.Width(), f.Height = FSkinRect.Height();
      break;
    case 1:
      m.RTPoint = {FRTPt.X + xo, FRTPt.Y};
      m.LBPoint = {FLBPt.X, FLBPt.Y + yo};
      m.RBPoint = {FRBPt.X + xo, FRBPt.Y + yo};
      m.ClRect = {FClRect.Left, FClRect.Top, FClRect.Right + xo, FClRect.Bottom + yo};
      break;
    case 2:
      f.Height = FSkinRect.Height();
      m.RTPoint = {FRTPt.X + xo, FRTPt.Y};
      m.ClRect = {FClRect.Left, FClRect.Top, FClRect.Right + xo, FClRect.Bottom};
      break;
    case 3:
      f.Width = FSkinRect.Width();
      m.LBPoint = {FLBPt.X, FLBPt.Y + yo};
      m.ClRect = {FClRect.Left, FClRect.Top, FClRect.Right, FClRect.Bottom + yo};
      break;
    default:
      break;
  }
  return f;
}

void CreateSkinControlImage(const TspControlSkinGeometry& g, const TspSkinGeometry& moved, TBitmap& b,
                            const TBitmap* picture, const TRect& r, int w, int h, bool drawNinePart) {
  // On either failure b is left untouched, so the caller draws whatever the bitmap already held.
  if (!picture || !PieceInPicture(picture, r)) return;  // a bad piece: the picture stays plain
  switch (g.ResizeMode()) {
    case 0:
      b = SizedPiece(picture, r, r.Width(), r.Height());
      break;
    case 1:
      // With drawNinePart false, mode 1 writes nothing to b; PaintDirect relies on this to keep
      // the strip it built.
      if (drawNinePart)
        CreateSkinImage(g.Source(), moved, b, *picture, r, w, h, true, g.LeftStretch(),
                        g.TopStretch(), g.RightStretch(), g.BottomStretch(), g.StretchEffect(),
                        g.StretchType());
      break;
    case 2:
      // The fixed ends are LTPoint.X pixels on the left and the part right of RTPoint.X.
      CreateHSkinImage(g.LTPoint().X, r.Width() - g.RTPoint().X, b, *picture, r, w, h, g.StretchEffect());
      break;
    case 3:
      CreateVSkinImage(g.LTPoint().Y, r.Height() - g.LBPoint().Y, b, *picture, r, w, h, g.StretchEffect());
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- TspSkinControlBase

template <class B>
TspSkinControlBase<B>::TspSkinControlBase(TComponent* owner)
    : B(owner),
      FSD([this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); }, TspSkinListenerRank::slrComponent,
          // The skin data gone: no "after" follows, so the control re-skins into its plain look
          // (and plain size) at once instead of keeping the old skin on screen.
          [this] {
            BeforeChangeSkinData();
            ChangeSkinData();
          }) {}

template <class B>
void TspSkinControlBase<B>::SetSkinData(TspSkinData* value) {
  // Assigning the link comes first so that ChangeSkinData below reads the new skin data.
  FSD = value;
  // A non-empty skin re-skins at once only outside design time, and a null one always does; a
  // non-empty skin at design time, or an empty one, waits for the link's change notification.
  if (value && !value->Empty() && !this->IsDesigning()) ChangeSkinData();
  else if (!value)
    ChangeSkinData();
}

template <class B>
void TspSkinControlBase<B>::SetDrawDefault(bool value) { this->ChangeAndRepaint(FDrawDefault, value); }

template <class B>
void TspSkinControlBase<B>::SetAlphaBlend(bool value) { this->ChangeAndRepaint(FAlphaBlend, value); }

template <class B>
void TspSkinControlBase<B>::SetAlphaBlendValue(int value) {
  // Out-of-range values are clamped rather than rejected, so 300 becomes 255 and -5 becomes 0.
  value = std::clamp(value, 0, 255);
  if (FAlphaBlendValue == value) return;
  FAlphaBlendValue = value;
  this->Invalidate();
}

template <class B>
void TspSkinControlBase<B>::GetSkinData() {
  // LookUpRecord is virtual, so a derived class decides which record kind counts as found.
  const TspDataSkinControl* r = LookUpRecord();
  FHasRecord = r != nullptr;
  FCursorIndex = r ? r->CursorIndex : -1;
}

template <class B>
void TspSkinControlBase<B>::BeforeChangeSkinData() {
  FHasRecord = false;
  // Until ChangeSkinData clears this flag, FindRecord returns null, so a paint in between shows
  // the default look.
  FRecordDropped = true;
}

template <class B>
void TspSkinControlBase<B>::ApplySkinCursor(int cursorIndex) {
  if (!FUseSkinCursor) return;
  TspSkinData* sd = FSD.SkinData();
  // Skin cursor indices are relative to the skin data's first cursor: StartCursorIndex 100 and
  // index 2 give cursor 102.
  this->SetCursor(cursorIndex == -1 || !sd ? crDefault
                                           : TCursor(sd->Content().StartCursorIndex + cursorIndex));
}

template <class B>
void TspSkinControlBase<B>::ChangeSkinData() {
  // The flag is cleared before GetSkinData, otherwise the look-up would still find no record.
  FRecordDropped = false;
  GetSkinData();
  ApplySkinCursor(FCursorIndex);
  this->Invalidate();
}

template <class B>
void TspSkinControlBase<B>::CheckParentBackground() {
  if (!FAlphaBlend) return;
  this->Invalidate();
  CheckControlsBackground();
}

template <class B>
void TspSkinControlBase<B>::CheckControlsBackground() {
  if constexpr (kWindowed) {
    // The loop runs over a local copy of the child list.
    const std::vector<TControl*> children = this->ControlList();
    for (TControl* c : children) {
      // Windowed children with a handle get the message sent; windowless children, or windowed
      // ones without a handle, get it performed directly.
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
        SendMessage(w->WindowHandle(), WM_CHECKPARENTBG, 0, 0);
      else
        c->Perform(WM_CHECKPARENTBG, 0, 0);
    }
  }
}

template <class B>
void TspSkinControlBase<B>::DrawControlPicture(const TBitmap& b) {
  TCanvas& c = this->Canvas();
  if (!FAlphaBlend) {
    c.Draw(0, 0, b);
    return;
  }
  // The background is the parent's image under this control, sized to b.
  TBitmap background(b.Width(), b.Height());
  {
    TCanvas bc(background);
    GetParentImage(this, bc);
  }
  // AlphaBlendValue 255 gives a factor of 0 and 0 gives 1; the default 200 gives about 0.216.
  DrawMorph(c, 0, 0, b, background, 1.0 - FAlphaBlendValue / 255.0, TMorphKind::mkDefault);
}

template <class B>
void TspSkinControlBase<B>::Paint() {
  if (this->Width() <= 0 || this->Height() <= 0) return;
  // The look-up runs on every paint so the picture matches the current skin data.
  GetSkinData();
  TBitmap b(this->Width(), this->Height());
  if (SkinUsable())
    CreateControlSkinImage(b);
  else if (FDrawDefault)
    CreateControlDefaultImage(b);
  DrawControlPicture(b);
}

template <class B>
bool TspSkinControlBase<B>::FocusForPress(bool canFocused, bool& clicksDisabled) {
  if constexpr (kWindowed) {
    // No focusing is needed here, so the press proceeds.
    if (!canFocused || this->Focused() || this->IsDesigning() || !this->CanFocus()) return true;
    auto alive = this->FLife.LocalWatch();
    // Clicks stay disabled while SetFocus runs, since focus handlers may run during the call.
    clicksDisabled = true;
    this->SetFocus();
    // If the control was destroyed during SetFocus, clicksDisabled is not touched again, because
    // it may belong to the destroyed control.
    if (!alive) return false;
    clicksDisabled = false;
    return this->Focused();
  }
  return true;
}

template <class B>
void TspSkinControlBase<B>::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // The paint covers every pixel: nothing to erase.
      m.Result = 1;
      return;
    case WM_PAINT: {
      // The old value is restored afterwards so that nested paints keep the outer state; it is
      // skipped if the control died during handling.
      const bool was = FFromWMPaint;
      FFromWMPaint = true;
      auto alive = this->FLife.LocalWatch();
      B::WndProc(m);
      if (alive) FFromWMPaint = was;
      return;
    }
    case WM_MOVE: {
      auto alive = this->FLife.LocalWatch();
      B::WndProc(m);
      // A blended control shows what lies behind it, which changes when it moves.
      if (alive && FAlphaBlend) this->Invalidate();
      return;
    }
    case WM_CHECKPARENTBG:
      // A windowed control passes the check on to its children; a windowless one has none and only
      // repaints when blended.
      if constexpr (kWindowed)
        CheckParentBackground();
      else if (FAlphaBlend)
        this->Invalidate();
      return;
    default:
      break;
  }
  B::WndProc(m);
}

// The header declares these instantiations extern, so these two are the only ones built.
template class TspSkinControlBase<TCustomControl>;
template class TspSkinControlBase<TGraphicControl>;

// ---------------------------------------------------------------- TspSkinCustomControlBase

template <class B>
TspSkinCustomControlBase<B>::TspSkinCustomControlBase(TComponent* owner) : Base(owner) {
  // These font settings are the default until SetDefaultFont replaces them.
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
  FDefaultFont.SetStyle(0);
}

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultFont(const TFont& font) {
  FDefaultFont = font;
  DefaultFontChange();
  // The repaint happens only without a skin record.
  if (!this->HasSkinRecord()) this->Invalidate();
}

template <class B>
void TspSkinCustomControlBase<B>::SetUseSkinFont(bool value) { this->ChangeAndRepaint(FUseSkinFont, value); }

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultWidth(int value) {
  FDefaultWidth = value;
  // The value is always stored; it is applied now only without a record and when positive, and
  // again by ChangeSkinData when the skin has no record.
  if (!this->HasSkinRecord() && value > 0) this->SetWidth(value);
}

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultHeight(int value) {
  FDefaultHeight = value;
  if (!this->HasSkinRecord() && value > 0) this->SetHeight(value);
}

template <class B>
void TspSkinCustomControlBase<B>::GetSkinData() {
  Base::GetSkinData();
  // Without a custom-control record, FGeo is reset to a default geometry, which has mode 0 and no
  // record, so FitTo returns the asked size.
  const auto* r = this->HasSkinRecord() ? this->template FindRecord<TspDataSkinCustomControl>() : nullptr;
  if (!r) {
    FGeo = {};
    return;
  }
  const TspSkinData& sd = *this->FSD.SkinData();
  // The mask is fetched only when UsesSkinMask is true, which by default holds for windowed
  // controls.
  FGeo = TspControlSkinGeometry(*r, sd.ActivePicture(r->PictureIndex),
                                UsesSkinMask() ? sd.ActivePicture(r->MaskPictureIndex) : nullptr);
}

template <class B>
bool TspSkinCustomControlBase<B>::SkinUsable() const {
  return this->HasSkinRecord() && FGeo.ResizeMode() != -1;
}

template <class B>
void TspSkinCustomControlBase<B>::SetBounds(int left, int top, int width, int height) {
  // The look-up runs first so that the fit uses the current record's geometry.
  GetSkinData();
  // Sizes are fitted only when they change and a record exists. For a mode-2 record 22 pixels
  // high, a request for 120x40 becomes 120x22.
  const bool changed = (width != this->Width() || height != this->Height()) && this->HasSkinRecord();
  if (changed) {
    const TspSkinFit fit = FitSkin(width, height);
    width = fit.Width, height = fit.Height;
  }
  // On a tool bar that centres its controls: the middle of its skin client rectangle.
  if (const auto* bar = dynamic_cast<const TspSkinToolBar*>(this->Parent()); bar && bar->AdjustControls())
    top = bar->CentredTop(height);
  // B::SetBounds can run handlers that free the control, so nothing further runs if it went.
  auto alive = this->FLife.LocalWatch();
  B::SetBounds(left, top, width, height);
  if (!alive) return;
  if (changed) {
    SetControlRegion();
    this->Invalidate();
  }
  // A stretch-effect skin changes the background under the children, so they are told to recheck
  // it.
  if (this->HasSkinRecord() && FGeo.StretchEffect()) this->CheckControlsBackground();
}

template <class B>
void TspSkinCustomControlBase<B>::ChangeSkinData() {
  // The drop flag set in the "before" step must be cleared before GetSkinData, or no record is
  // found.
  this->TakeRecordAgain();
  GetSkinData();
  this->ApplySkinCursor(this->SkinCursorIndex());
  auto alive = this->FLife.LocalWatch();
  if (!this->HasSkinRecord()) {
    if (FDefaultWidth > 0) this->SetWidth(FDefaultWidth);
    // SetWidth may have freed the control, so the height waits on the watch.
    if (alive && FDefaultHeight > 0) this->SetHeight(FDefaultHeight);
  } else {
    const TspSkinFit fit = FitSkin(this->Width(), this->Height());
    if (fit.Width != this->Width() || fit.Height != this->Height()) {
      // SetBounds itself recomputes the region and repaints when the size changes, hence the early
      // return.
      this->SetBounds(this->Left(), this->Top(), fit.Width, fit.Height);
      return;
    }
  }
  if (!alive) return;
  // Without a record, SetControlRegion removes any region left from the old skin.
  SetControlRegion();
  this->Invalidate();
}

template <class B>
void TspSkinCustomControlBase<B>::CreateSkinControlImage(TBitmap& b, const TBitmap* picture,
                                                          const TRect& r) {
  // The layout is the geometry fitted to the control's current size.
  engine::CreateSkinControlImage(FGeo, SkinLayout(), b, picture, r, this->Width(), this->Height(),
                                 DrawsNinePartImage());
}

template <class B>
void TspSkinCustomControlBase<B>::CreateControlSkinImage(TBitmap& b) {
  CreateSkinControlImage(b, FGeo.Picture(), FGeo.SkinRect());
}

template <class B>
void TspSkinCustomControlBase<B>::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetColor(clBtnFace);
  c.FillRect(this->ClientRect());
}

template class TspSkinCustomControlBase<TspSkinControl>;
template class TspSkinCustomControlBase<TspGraphicSkinControl>;

// ---------------------------------------------------------------- TspSkinCustomControl

TspSkinCustomControl::TspSkinCustomControl(TComponent* owner) : TspSkinCustomControlBase(owner) {}

TspSkinCustomControl::~TspSkinCustomControl() = default;

void TspSkinCustomControl::GetSkinData() { TspSkinCustomControlBase::GetSkinData(); }

void TspSkinCustomControl::SetControlRegion() {
  // A window region needs both a parent and a window handle.
  if (!Parent() || !HandleAllocated()) return;
  const TspControlSkinGeometry& g = Geometry();
  const TBitmap* mask = g.MaskPicture();
  const TRect sr = g.SkinRect();
  // The mask is laid out like the picture: its piece at the record's rectangle, or the whole
  // mask when that is the rectangle's size. A rectangle outside the mask gives no region.
  const bool sameSize = mask && mask->Width() == sr.Width() && mask->Height() == sr.Height();
  if (!mask || !HasSkinRecord() || (!sameSize && !PieceInPicture(mask, sr))) {
    // An existing region is removed only if this control set one.
    if (FHasRgn) {
      SetWindowRgn(WindowHandle(), nullptr, true);
      FHasRgn = false;
    }
    return;
  }
  const TBitmap piece = sameSize ? *mask : SizedPiece(mask, sr, sr.Width(), sr.Height());
  std::optional<TRegion> rgn;
  // Mode 0 takes the region straight from the mask piece; nine- and three-part modes fit it to the
  // current size. Mode -1 builds none, so the region is removed below.
  if (g.ResizeMode() == 0)
    rgn = CreateRegionFromBitmap(piece);
  else if (g.ResizeMode() > 0)
    rgn = CreateSkinRegion(g.Source(), g.FitTo(Width(), Height()).Layout, Width(), Height(), piece);
  SetWindowRgn(WindowHandle(), rgn ? &*rgn : nullptr, true);
  FHasRgn = rgn.has_value();
}

void TspSkinCustomControl::Paint() {
  GetSkinData();
  // The direct path is taken only for a usable nine-part skin with ForceBackground, no blending
  // and a non-empty size; anything else goes through the base paint.
  if (SkinUsable() && FForceBackground && Geometry().ResizeMode() == 1 && !AlphaBlend() && Width() > 0 &&
      Height() > 0) {
    PaintDirect();
    return;
  }
  TspSkinCustomControlBase::Paint();
}

void TspSkinCustomControl::PaintDirect() {
  const int w = Width(), h = Height();
  const TspControlSkinGeometry& g = Geometry();
  const TspSkinGeometry moved = SkinLayout();
  const TRect sr = g.SkinRect(), cl = g.ClRect();
  TBitmap left, top, right, bottom;
  // The four frame strips are built from the fitted layout; the client area is drawn separately
  // below.
  CreateSkinBorderImages(g.Source(), moved, left, top, right, bottom, *g.Picture(), sr, w, h,
                         g.LeftStretch(), g.TopStretch(), g.RightStretch(), g.BottomStretch());
  // An override of CreateControlSkinImage receives the top strip here. The base one, with
  // DrawsNinePartImage false in mode 1, leaves the strip as built.
  FInDirectPaint = true;
  CreateControlSkinImage(top);
  FInDirectPaint = false;
  TCanvas& c = Canvas();
  if (FDrawbackground) {
    // The client rectangle is relative to the skin rectangle, so it is shifted into picture
    // coordinates. For example, sr.Left 10 and cl.Left 5 give x 15, and the result is clipped to
    // the picture.
    const TRect client = ClipPiece(
        TRect{cl.Left + sr.Left, cl.Top + sr.Top, cl.Right + sr.Left, cl.Bottom + sr.Top}, g.Picture());
    const TBitmap tile = SizedPiece(g.Picture(), client, client.Width(), client.Height());
    TileClientArea(c, moved.ClRect, tile, g.StretchEffect(), g.StretchType());
  }
  c.Draw(0, 0, top);
  // The side strips start below the top strip; the right strip is aligned to the right edge and
  // the bottom strip to the lower edge.
  c.Draw(0, top.Height(), left);
  c.Draw(w - right.Width(), top.Height(), right);
  c.Draw(0, h - bottom.Height(), bottom);
}

}  // namespace velvora::engine
