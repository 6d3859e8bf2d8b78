#include "engine/controls/SkinControl.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

int GetResizeMode(const TRect& skinRect, TPoint rtPt, TPoint lbPt, TPoint rbPt) {
  if (skinRect.Width() <= 0 || skinRect.Height() <= 0) return -1;
  if (rbPt.X != 0 && rbPt.Y != 0) return 1;
  if (rtPt.X != 0 || rtPt.Y != 0) return 2;
  if (lbPt.X != 0 || lbPt.Y != 0) return 3;
  return 0;
}

TspControlSkinGeometry ReadControlGeometry(const TspSkinData& sd, const TspDataSkinControl& rec,
                                           bool withMask) {
  TspControlSkinGeometry g;
  const auto* r = dynamic_cast<const TspDataSkinCustomControl*>(&rec);
  if (!r) return g;
  g.LTPt = SanePoint(r->LTPoint), g.RTPt = SanePoint(r->RTPoint);
  g.LBPt = SanePoint(r->LBPoint), g.RBPt = SanePoint(r->RBPoint);
  g.SkinRect = SaneRect(r->SkinRect);
  g.ClRect = SaneRect(r->ClRect);
  g.StretchEffect = r->StretchEffect;
  g.LeftStretch = r->LeftStretch, g.TopStretch = r->TopStretch;
  g.RightStretch = r->RightStretch, g.BottomStretch = r->BottomStretch;
  g.StretchType = r->StretchType;
  g.Picture = sd.ActivePicture(r->PictureIndex);
  if (withMask) g.MaskPicture = sd.ActivePicture(r->MaskPictureIndex);
  g.ResizeMode = GetResizeMode(g.SkinRect, g.RTPt, g.LBPt, g.RBPt);
  // A rectangle that is not in its picture sizes nothing.
  if (!PieceInPicture(g.Picture, g.SkinRect)) g.ResizeMode = -1;
  g.NewLTPoint = g.LTPt, g.NewRTPoint = g.RTPt, g.NewLBPoint = g.LBPt, g.NewRBPoint = g.RBPt;
  g.NewClRect = g.ClRect;
  return g;
}

void CalcSkinSize(TspControlSkinGeometry& g, bool hasRecord, int& w, int& h) {
  const int xo = w - g.SkinRect.Width(), yo = h - g.SkinRect.Height();
  if (g.ResizeMode > 0) {
    g.NewLTPoint = g.LTPt;
    switch (g.ResizeMode) {
      case 1:
        g.NewRTPoint = {g.RTPt.X + xo, g.RTPt.Y};
        g.NewLBPoint = {g.LBPt.X, g.LBPt.Y + yo};
        g.NewRBPoint = {g.RBPt.X + xo, g.RBPt.Y + yo};
        g.NewClRect = {g.ClRect.Left, g.ClRect.Top, g.ClRect.Right + xo, g.ClRect.Bottom + yo};
        break;
      case 2:
        h = g.SkinRect.Height();
        g.NewRTPoint = {g.RTPt.X + xo, g.RTPt.Y};
        g.NewClRect = {g.ClRect.Left, g.ClRect.Top, g.ClRect.Right + xo, g.ClRect.Bottom};
        break;
      default:
        w = g.SkinRect.Width();
        g.NewLBPoint = {g.LBPt.X, g.LBPt.Y + yo};
        g.NewClRect = {g.ClRect.Left, g.ClRect.Top, g.ClRect.Right, g.ClRect.Bottom + yo};
        break;
    }
  } else if (g.ResizeMode == 0 && hasRecord) {
    w = g.SkinRect.Width();
    h = g.SkinRect.Height();
    g.NewClRect = g.ClRect;
  }
}

void CreateSkinControlImage(const TspControlSkinGeometry& g, TBitmap& b, const TBitmap* picture,
                            const TRect& r, int w, int h, bool drawNinePart) {
  if (!picture || !PieceInPicture(picture, r)) return;  // a bad piece: the picture stays plain
  switch (g.ResizeMode) {
    case 0:
      b = SizedPiece(picture, r, r.Width(), r.Height());
      break;
    case 1:
      if (drawNinePart)
        CreateSkinImage(g.Source(), g.Moved(), b, *picture, r, w, h, true, g.LeftStretch,
                        g.TopStretch, g.RightStretch, g.BottomStretch, g.StretchEffect,
                        g.StretchType);
      break;
    case 2:
      CreateHSkinImage(g.LTPt.X, r.Width() - g.RTPt.X, b, *picture, r, w, h, g.StretchEffect);
      break;
    case 3:
      CreateVSkinImage(g.LTPt.Y, r.Height() - g.LBPt.Y, b, *picture, r, w, h, g.StretchEffect);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- TspSkinControlBase

template <class B>
TspSkinControlBase<B>::TspSkinControlBase(TComponent* owner)
    : B(owner),
      FSD([this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); }) {}

template <class B>
void TspSkinControlBase<B>::SetSkinData(TspSkinData* value) {
  FSD = value;
  if (value && !value->Empty() && !this->IsDesigning()) ChangeSkinData();
  else if (!value) {
    FIndex = -1;
    ChangeSkinData();
  }
}

template <class B>
void TspSkinControlBase<B>::SetDrawDefault(bool value) {
  if (FDrawDefault == value) return;
  FDrawDefault = value;
  this->Invalidate();
}

template <class B>
void TspSkinControlBase<B>::SetAlphaBlend(bool value) {
  if (FAlphaBlend == value) return;
  FAlphaBlend = value;
  this->Invalidate();
}

template <class B>
void TspSkinControlBase<B>::SetAlphaBlendValue(int value) {
  value = std::clamp(value, 0, 255);
  if (FAlphaBlendValue == value) return;
  FAlphaBlendValue = value;
  this->Invalidate();
}

template <class B>
void TspSkinControlBase<B>::GetSkinData() {
  TspSkinData* sd = FSD.SkinData();
  FIndex = !sd || sd->Empty() || FRecordDropped ? -1 : sd->GetControlIndex(FSkinDataName);
}

template <class B>
void TspSkinControlBase<B>::BeforeChangeSkinData() {
  FIndex = -1;
  FRecordDropped = true;
}

template <class B>
void TspSkinControlBase<B>::ApplySkinCursor(int cursorIndex) {
  if (!FUseSkinCursor) return;
  TspSkinData* sd = FSD.SkinData();
  this->SetCursor(cursorIndex == -1 || !sd ? crDefault
                                           : TCursor(sd->Content().StartCursorIndex + cursorIndex));
}

template <class B>
void TspSkinControlBase<B>::ChangeSkinData() {
  FRecordDropped = false;
  GetSkinData();
  TspSkinData* sd = FSD.SkinData();
  CursorIndex = FIndex == -1 ? -1 : sd->Content().CtrlList[size_t(FIndex)]->CursorIndex;
  ApplySkinCursor(CursorIndex);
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
    const std::vector<TControl*> children = this->ControlList();
    for (TControl* c : children) {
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
  TBitmap background(b.Width(), b.Height());
  {
    TCanvas bc(background);
    GetParentImage(this, bc);
  }
  DrawMorph(c, 0, 0, b, background, 1.0 - FAlphaBlendValue / 255.0, TMorphKind::mkDefault);
}

template <class B>
void TspSkinControlBase<B>::Paint() {
  if (this->Width() <= 0 || this->Height() <= 0) return;
  GetSkinData();
  TBitmap b(this->Width(), this->Height());
  if (SkinUsable())
    CreateControlSkinImage(b);
  else if (FDrawDefault)
    CreateControlDefaultImage(b);
  DrawControlPicture(b);
}

template <class B>
void TspSkinControlBase<B>::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // The paint covers every pixel: nothing to erase.
      m.Result = 1;
      return;
    case WM_PAINT: {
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
      if (alive && FAlphaBlend) this->Invalidate();
      return;
    }
    case WM_CHECKPARENTBG:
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

template class TspSkinControlBase<TCustomControl>;
template class TspSkinControlBase<TGraphicControl>;

// ---------------------------------------------------------------- TspSkinCustomControlBase

template <class B>
TspSkinCustomControlBase<B>::TspSkinCustomControlBase(TComponent* owner) : Base(owner) {
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
  FDefaultFont.SetStyle(0);
}

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultFont(const TFont& font) {
  FDefaultFont = font;
  DefaultFontChange();
  if (this->FIndex == -1) this->Invalidate();
}

template <class B>
void TspSkinCustomControlBase<B>::SetUseSkinFont(bool value) {
  if (FUseSkinFont == value) return;
  FUseSkinFont = value;
  this->Invalidate();
}

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultWidth(int value) {
  FDefaultWidth = value;
  if (this->FIndex == -1 && value > 0) this->SetWidth(value);
}

template <class B>
void TspSkinCustomControlBase<B>::SetDefaultHeight(int value) {
  FDefaultHeight = value;
  if (this->FIndex == -1 && value > 0) this->SetHeight(value);
}

template <class B>
void TspSkinCustomControlBase<B>::GetSkinData() {
  Base::GetSkinData();
  if (this->FIndex == -1) {
    FGeo.Picture = FGeo.MaskPicture = nullptr;
    return;
  }
  const TspSkinData& sd = *this->FSD.SkinData();
  FGeo = ReadControlGeometry(sd, *sd.Content().CtrlList[size_t(this->FIndex)], Base::kWindowed);
  this->CursorIndex = sd.Content().CtrlList[size_t(this->FIndex)]->CursorIndex;
  // The moved points and client rectangle always describe the current size.
  int w = this->Width(), h = this->Height();
  CalcSize(w, h);
}

template <class B>
bool TspSkinCustomControlBase<B>::SkinUsable() const {
  return this->FIndex != -1 && FGeo.ResizeMode != -1;
}

template <class B>
void TspSkinCustomControlBase<B>::CalcSize(int& w, int& h) {
  CalcSkinSize(FGeo, this->FIndex != -1, w, h);
}

template <class B>
void TspSkinCustomControlBase<B>::SetBounds(int left, int top, int width, int height) {
  GetSkinData();
  const bool changed = (width != this->Width() || height != this->Height()) && this->FIndex != -1;
  if (changed) {
    CalcSize(width, height);
    if (FGeo.ResizeMode == 0) FGeo.NewClRect = FGeo.ClRect;
  }
  auto alive = this->FLife.LocalWatch();
  B::SetBounds(left, top, width, height);
  if (!alive) return;
  if (changed) {
    SetControlRegion();
    this->Invalidate();
  }
  if (this->FIndex != -1 && FGeo.StretchEffect) this->CheckControlsBackground();
}

template <class B>
void TspSkinCustomControlBase<B>::ChangeSkinData() {
  this->TakeRecordAgain();
  GetSkinData();
  this->ApplySkinCursor(this->FIndex == -1 ? -1 : this->CursorIndex);
  auto alive = this->FLife.LocalWatch();
  if (this->FIndex == -1) {
    if (FDefaultWidth > 0) this->SetWidth(FDefaultWidth);
    if (alive && FDefaultHeight > 0) this->SetHeight(FDefaultHeight);
  } else {
    int w = this->Width(), h = this->Height();
    CalcSize(w, h);
    if (w != this->Width() || h != this->Height()) {
      this->SetBounds(this->Left(), this->Top(), w, h);
      return;
    }
  }
  if (!alive) return;
  SetControlRegion();
  this->Invalidate();
}

template <class B>
void TspSkinCustomControlBase<B>::CreateSkinControlImage(TBitmap& b, const TBitmap* picture,
                                                          const TRect& r) {
  engine::CreateSkinControlImage(FGeo, b, picture, r, this->Width(), this->Height(),
                                 DrawsNinePartImage());
}

template <class B>
void TspSkinCustomControlBase<B>::CreateControlSkinImage(TBitmap& b) {
  CreateSkinControlImage(b, FGeo.Picture, FGeo.SkinRect);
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
  if (!Parent() || !HandleAllocated()) return;
  const TBitmap* mask = FGeo.MaskPicture;
  // The mask is laid out like the picture: its piece at the record's rectangle, or the whole
  // mask when that is the rectangle's size. A rectangle outside the mask gives no region.
  const bool sameSize = mask && mask->Width() == FGeo.SkinRect.Width() && mask->Height() == FGeo.SkinRect.Height();
  if (!mask || FIndex == -1 || (!sameSize && !PieceInPicture(mask, FGeo.SkinRect))) {
    if (FHasRgn) {
      SetWindowRgn(WindowHandle(), nullptr, true);
      FHasRgn = false;
    }
    return;
  }
  const TBitmap piece = sameSize ? *mask : SizedPiece(mask, FGeo.SkinRect, FGeo.SkinRect.Width(), FGeo.SkinRect.Height());
  int w = Width(), h = Height();
  TspControlSkinGeometry g = FGeo;
  CalcSkinSize(g, true, w, h);
  std::optional<TRegion> rgn;
  if (g.ResizeMode == 0)
    rgn = CreateRegionFromBitmap(piece);
  else if (g.ResizeMode > 0)
    rgn = CreateSkinRegion(g.Source(), g.Moved(), Width(), Height(), piece);
  SetWindowRgn(WindowHandle(), rgn ? &*rgn : nullptr, true);
  FHasRgn = rgn.has_value();
}

void TspSkinCustomControl::Paint() {
  GetSkinData();
  if (SkinUsable() && FForceBackground && FGeo.ResizeMode == 1 && !AlphaBlend() && Width() > 0 &&
      Height() > 0) {
    PaintDirect();
    return;
  }
  TspSkinCustomControlBase::Paint();
}

void TspSkinCustomControl::PaintDirect() {
  int w = Width(), h = Height();
  CalcSize(w, h);
  w = Width(), h = Height();
  const TspControlSkinGeometry& g = FGeo;
  TBitmap left, top, right, bottom;
  CreateSkinBorderImages(g.Source(), g.Moved(), left, top, right, bottom, *g.Picture, g.SkinRect,
                         w, h, g.LeftStretch, g.TopStretch, g.RightStretch, g.BottomStretch);
  CreateControlSkinImage(top);
  TCanvas& c = Canvas();
  if (FDrawbackground) {
    const TRect client = ClipPiece(
        TRect{g.ClRect.Left + g.SkinRect.Left, g.ClRect.Top + g.SkinRect.Top,
              g.ClRect.Right + g.SkinRect.Left, g.ClRect.Bottom + g.SkinRect.Top},
        g.Picture);
    const TBitmap tile = SizedPiece(g.Picture, client, client.Width(), client.Height());
    TileClientArea(c, g.NewClRect, tile, g.StretchEffect, g.StretchType);
  }
  c.Draw(0, 0, top);
  c.Draw(0, top.Height(), left);
  c.Draw(w - right.Width(), top.Height(), right);
  c.Draw(0, h - bottom.Height(), bottom);
}

}  // namespace velvora::engine
