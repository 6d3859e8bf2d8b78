/*
 * Builds a live skin object from its skin record and draws it in its current state. The
 * constructor copies the record and looks up picture indices in the host's skin data. It also
 * empties any rectangle that does not lie in its picture, so drawing code can treat every
 * non-empty rectangle as usable. Draw chooses the inactive, morphing, active or normal look.
 * Pointer events set FMouseIn and FActive, call Redraw, raise the host's events and then check the
 * object token, because handlers may rebuild the objects.
 */
#include "engine/form/objects/ActiveSkinObject.h"

#include <algorithm>

#include "engine/graphics/SkinPieces.h"
#include "engine/skindata/SkinData.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspActiveSkinObject

TspActiveSkinObject::TspActiveSkinObject(IspSkinObjectHost* host, const TspDataSkinObject* d)
    : FHost(host), FSD(host->SkinData()) {
  if (d) {
    FIDName = d->IDName;
    FHint = d->Hint;
    FSkinRectInAPicture = d->SkinRectInAPicture;
    FSkinRect = d->SkinRect;
    FActiveSkinRect = d->ActiveSkinRect;
    FInActiveSkinRect = d->InActiveSkinRect;
    FMorphing = d->Morphing;
    FMorphKind = d->MorphKind;
    FCursorIndex = d->CursorIndex;
    FRollUp = d->RollUp;
    FGlowLayerPictureIndex = d->GlowLayerPictureIndex;
    FGlowLayerMaskPictureIndex = d->GlowLayerMaskPictureIndex;
    FGlowLayerOffsetX = d->GlowLayerOffsetX;
    FGlowLayerOffsetY = d->GlowLayerOffsetY;
    // The skin may hold any number, so it is clamped to the blend range: 300 becomes 255 and -5
    // becomes 0.
    FGlowLayerAlphaBlendValue = std::clamp(d->GlowLayerAlphaBlendValue, 0, 255);
    if (FSD) {
      // A bad index gives a null picture; with no active picture the active rectangle is cleared,
      // so the object never gets a hot look.
      FActivePicture = FSD->ActivePicture(d->ActivePictureIndex);
      // The record stays as the skin gave it; only this object has no active state.
      if (!FActivePicture) FActiveSkinRect = {};
      FActiveMaskPicture = FSD->ActivePicture(d->ActiveMaskPictureIndex);
    }
  }
  // Roll-up strip objects cut their looks from the roll-up picture and the others from the main
  // picture; both are borrowed from the skin data.
  if (FSD) FPicture = FRollUp ? &FSD->Content().RollUpPicture : &FSD->Content().Picture;
  // A rectangle that does not lie inside the picture it is cut from is no look of this object
  // (skins from other people may hold any numbers): without its own rectangle the object
  // draws nothing, without an active one it keeps its normal look.
  if (d && FSD) {
    // The normal rectangle is checked against whichever picture it is actually cut from.
    FSkinRect = PieceOrEmpty(FSkinRect, FSkinRectInAPicture ? FActivePicture : FPicture);
    FActiveSkinRect = PieceOrEmpty(FActiveSkinRect, FActivePicture);
    FInActiveSkinRect = PieceOrEmpty(FInActiveSkinRect, FActivePicture);
  }
  // Until the form's layout places it, the object sits where its normal look is in the skin
  // picture.
  FObjectRect = FSkinRect;
}

bool TspActiveSkinObject::HasSkin() const { return FSD && !FSD->Empty(); }
bool TspActiveSkinObject::FormActive() const { return FHost->FormActive(); }
void TspActiveSkinObject::DrawSelf() { FHost->DrawSkinObject(this); }
platform::TWatch TspActiveSkinObject::Token() const { return FHost->ObjectsToken(); }

const TBitmap* TspActiveSkinObject::NormalPicture() const {
  return FSkinRectInAPicture ? FActivePicture : FPicture;
}

bool TspActiveSkinObject::InObjectMask(int x, int y) {
  // With no skin or no mask, every point is inside, so the whole rectangle is hit-testable.
  if (!HasSkin() || !FActiveMaskPicture) return true;
  // Outside the mask counts as white: never read past its edges.
  if (x < 0 || y < 0 || x >= FActiveMaskPicture->Width() || y >= FActiveMaskPicture->Height())
    return false;
  // Only pixels whose colour bits are zero count as inside; the top byte is masked off and
  // ignored.
  return (FActiveMaskPicture->Pixel(x, y) & 0xFFFFFFu) == 0;
}

void TspActiveSkinObject::CopyToObject(TCanvas& c, const TBitmap* picture, const TRect& r) const {
  CopyPiece(c, FObjectRect, picture, r);
}

TBitmap TspActiveSkinObject::ObjectSized(const TBitmap* picture, const TRect& r) const {
  return SizedPiece(picture, r, FObjectRect.Width(), FObjectRect.Height());
}

void TspActiveSkinObject::DrawMorph(TCanvas& c, const TBitmap& normal, const TBitmap& active) const {
  engine::DrawMorph(c, FObjectRect.Left, FObjectRect.Top, normal, active, FMorphKf, FMorphKind);
}

void TspActiveSkinObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  // The inactive look wins over every other state, but only for an enabled object on an inactive
  // form with an inactive rectangle.
  if (FEnabled && !FormActive() && !FInActiveSkinRect.IsEmpty() && FActivePicture) {
    CopyToObject(c, FActivePicture, FInActiveSkinRect);
    return;
  }
  // Blending happens only strictly between the ends; at 0 or 1 the whole normal or active look
  // below is drawn.
  if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    DrawMorph(c, ObjectSized(NormalPicture(), FSkinRect), ObjectSized(FActivePicture, FActiveSkinRect));
    return;
  }
  if (!FActive || FActiveSkinRect.IsEmpty()) {
    // The background picture already shows the normal look, unless that look is cut from the
    // active picture, so it is redrawn only on a full update.
    if (!update && !FSkinRectInAPicture) return;
    CopyToObject(c, NormalPicture(), FSkinRect);
  } else {
    CopyToObject(c, FActivePicture, FActiveSkinRect);
  }
}

bool TspActiveSkinObject::EnableMorphing() const {
  // A full layered border draws its objects from their alpha images, whole states only.
  return FMorphing && FSD && !FActiveSkinRect.IsEmpty() && FSD->EnableSkinEffects() &&
         !FHost->FullLayeredBorder();
}

bool TspActiveSkinObject::CanMorphing() {
  // True while FMorphKf has not yet reached the end that FActive points to: 1 when hot, 0 when
  // not.
  return (FActive && FMorphKf < 1) || (!FActive && FMorphKf > 0);
}

void TspActiveSkinObject::SetMorphKf(double value) {
  // Steps of 0.2 must land on the ends exactly.
  if (value < 1e-9) value = 0;
  if (value > 1 - 1e-9) value = 1;
  FMorphKf = value;
}

void TspActiveSkinObject::DoMorphing() {
  // From 0, an object that turns hot reaches 1 in five ticks (0.2, 0.4, … 1.0); SetMorphKf snaps
  // the accumulated drift onto the ends.
  SetMorphKf(FMorphKf + (FActive ? 0.2 : -0.2));
  DrawSelf();
}

void TspActiveSkinObject::Redraw() {
  // Morphing objects animate on the host's timer, which calls DoMorphing; the others redraw at
  // once.
  if (EnableMorphing())
    FHost->StartMorphTimer();
  else
    DrawSelf();
}

void TspActiveSkinObject::ShowGlow(bool menuObject) {
  // A glow needs a loaded skin, a glow picture index, the skin's glow switch and layered windows;
  // without any one of them nothing is shown.
  if (!HasSkin() || FGlowLayerPictureIndex == -1 || !FSD->ShowCaptionButtonGlowFrames()) return;
  if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
  IspGlowLayer* glow = FHost->GlowFor(menuObject);
  const TBitmap* picture = FSD->ActivePicture(FGlowLayerPictureIndex);
  if (!glow || !picture) return;
  // The glow is placed at the object's screen position, moved up and left by the skin's offsets.
  const TRect r = FHost->ObjectScreenRect(FObjectRect);
  glow->ShowGlow(r.Left - FGlowLayerOffsetX, r.Top - FGlowLayerOffsetY, *picture,
                 FSD->ActivePicture(FGlowLayerMaskPictureIndex), FGlowLayerAlphaBlendValue);
}

void TspActiveSkinObject::ShowLayer() { ShowGlow(false); }

void TspActiveSkinObject::HideLayer() {
  if (IspGlowLayer* glow = FHost->GlowFor(false)) glow->HideGlow();
}

bool TspActiveSkinObject::RaiseEnter() {
  // The token is taken before the event; when Alive() turns false the handler freed or rebuilt the
  // objects, and callers must not touch this object again.
  auto t = Token();
  FHost->DoMouseEnter(*this);
  return t.Alive();
}

bool TspActiveSkinObject::RaiseLeave() {
  auto t = Token();
  FHost->DoMouseLeave(*this);
  return t.Alive();
}

void TspActiveSkinObject::MouseDown(int x, int y, TMouseButton button) {
  FHost->DoMouseDown(*this, x, y, button);
}

void TspActiveSkinObject::MouseUp(int x, int y, TMouseButton button) {
  // A release is reported only while the pointer is still over the object.
  if (FMouseIn) FHost->DoMouseUp(*this, x, y, button);
}

void TspActiveSkinObject::MouseMove(int x, int y) { FHost->DoMouseMove(*this, x, y); }

void TspActiveSkinObject::MouseEnter() {
  FMouseIn = true;
  FActive = true;
  // Only objects with a hot look need repainting on enter or leave.
  if (!FActiveSkinRect.IsEmpty()) Redraw();
  // The glow is shown only when the object survived the enter event.
  if (RaiseEnter()) ShowLayer();
}

void TspActiveSkinObject::HoverQuietly(bool in, bool lit) {
  FMouseIn = in;
  // Without lit, FActive and so the look stay unchanged; only MouseIn and the program's event
  // follow the pointer.
  if (lit) FActive = in;
  if (in)
    RaiseEnter();
  else
    RaiseLeave();
}

void TspActiveSkinObject::MouseLeave() {
  FMouseIn = false;
  FActive = false;
  if (!FActiveSkinRect.IsEmpty()) Redraw();
  if (RaiseLeave()) HideLayer();
}

// ---------------------------------------------------------------- TspUserObject

void TspUserObject::Draw(TCanvas& c, bool) { FHost->DoPaint(*this, c); }

}  // namespace velvora::engine
