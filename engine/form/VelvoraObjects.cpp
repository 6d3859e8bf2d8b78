/*
 * Implements the skinned objects drawn on a form's frame. TspActiveSkinObject reads a skin record
 * and drops rectangles that do not lie inside their pictures. It draws a normal, active or
 * inactive look and fades between the first two on the form's morph timer. Subclasses add their
 * own states and input: buttons with groups, menus and window commands, the caption's menu button,
 * switches, track bars, gauges, frame strips, animated buttons, bitmap and text labels, and the
 * caption with its animation, glow and reflection. Pointer events end in the parent's Do* hooks,
 * which reach program code, so methods take a Token first and stop once it has turned.
 */
#include "engine/form/VelvoraObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/form/Velvora.h"
#include "engine/graphics/PieceCopy.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Skin ranges may come reversed or empty: the low end wins then.
int ClampValue(int v, int lo, int hi) {
  // std::clamp requires lo <= hi, so a reversed range is handled first: ClampValue(5, 10, 0) gives
  // 10.
  if (hi < lo) return lo;
  return std::clamp(v, lo, hi);
}

// Rounding of fractions: to nearest, halves to even (the default floating-point mode).
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// (value - min) / (max - min), 0 for an empty range.
double Fraction(int value, int minValue, int maxValue) {
  // The range is taken in double, so a span as wide as the whole int range cannot overflow.
  // Fraction(25, 0, 100) is 0.25, and Fraction(150, 0, 100) is 1.5, since the value is not
  // clamped.
  const double range = static_cast<double>(maxValue) - minValue;
  if (range == 0) return 0;
  return (static_cast<double>(value) - minValue) / range;
}

// The size of r placed at the origin, for drawing into a bitmap of the object's size.
TRect Sized(const TRect& r) { return {0, 0, r.Width(), r.Height()}; }

// The rectangle when it is empty or lies inside the picture; otherwise the empty rectangle.
TRect InsideOrEmpty(const TRect& r, const TBitmap* picture) {
  // An empty rectangle stays as it is. A non-empty one needs a picture and must lie within its
  // edges, Right and Bottom being allowed to equal the width and height.
  if (r.IsEmpty()) return r;
  if (!picture || r.Left < 0 || r.Top < 0 || r.Right > picture->Width() || r.Bottom > picture->Height())
    return {};
  return r;
}

// Code points of UTF-8 text (the system's one decoder; malformed bytes read as U+FFFD).
std::vector<uint32_t> CodePoints(const std::string& s) { return platform::Utf8CodePoints(s); }

}  // namespace

// ---------------------------------------------------------------- TspActiveSkinObject

TspActiveSkinObject::TspActiveSkinObject(TspVelvora* parent, TspDataSkinObject* d)
    : Parent(parent), SD(parent->SkinData()) {
  // Record values are copied as given, apart from the glow's blend value, which is clamped to
  // 0..255.
  if (d) {
    IDName = d->IDName;
    Hint = d->Hint;
    SkinRectInAPicture = d->SkinRectInAPicture;
    SkinRect = d->SkinRect;
    ActiveSkinRect = d->ActiveSkinRect;
    InActiveSkinRect = d->InActiveSkinRect;
    Morphing = d->Morphing;
    MorphKind = d->MorphKind;
    CursorIndex = d->CursorIndex;
    RollUp = d->RollUp;
    GlowLayerPictureIndex = d->GlowLayerPictureIndex;
    GlowLayerMaskPictureIndex = d->GlowLayerMaskPictureIndex;
    GlowLayerOffsetX = d->GlowLayerOffsetX;
    GlowLayerOffsetY = d->GlowLayerOffsetY;
    GlowLayerAlphaBlendValue = std::clamp(d->GlowLayerAlphaBlendValue, 0, 255);
    if (SD) {
      // Pictures are looked up by index in the skin data; the code treats a null result as no
      // active picture.
      ActivePicture = SD->ActivePicture(d->ActivePictureIndex);
      // The record stays as the skin gave it; only this object has no active state.
      if (!ActivePicture) ActiveSkinRect = {};
      ActiveMaskPicture = SD->ActivePicture(d->ActiveMaskPictureIndex);
    }
  }
  // Objects marked RollUp cut their normal look from the rolled-up picture, others from the form's
  // picture; without skin data Picture is not set here.
  if (SD) Picture = RollUp ? &SD->Content().RollUpPicture : &SD->Content().Picture;
  // A rectangle that does not lie inside the picture it is cut from is no look of this object
  // (skins from other people may hold any numbers): without its own rectangle the object
  // draws nothing, without an active one it keeps its normal look.
  if (d && SD) {
    // The normal rectangle is checked against the picture it is cut from, as SkinRectInAPicture
    // decides; the active and inactive ones always come from the active picture.
    SkinRect = InsideOrEmpty(SkinRect, SkinRectInAPicture ? ActivePicture : Picture);
    ActiveSkinRect = InsideOrEmpty(ActiveSkinRect, ActivePicture);
    InActiveSkinRect = InsideOrEmpty(InActiveSkinRect, ActivePicture);
  }
  // The object's place starts as its skin rectangle, which is empty if that rectangle was dropped.
  ObjectRect = SkinRect;
}

bool TspActiveSkinObject::HasSkin() const { return SD && !SD->Empty(); }
bool TspActiveSkinObject::FormActive() const { return Parent->FormActive(); }
void TspActiveSkinObject::DrawSelf() { Parent->DrawSkinObject(this); }
// The token comes from the form and is shared by all objects; a copy taken before a call that can
// reach program code tells afterwards whether the objects still exist.
TspAliveToken TspActiveSkinObject::Token() const { return Parent->ObjectsToken(); }

// The picture the normal look is cut from, by the same choice the constructor checked against.
const TBitmap* TspActiveSkinObject::NormalPicture() const {
  return SkinRectInAPicture ? ActivePicture : Picture;
}

// Without a mask the whole object is hit. A mask pixel counts as inside only when its colour part
// is black.
bool TspActiveSkinObject::InObjectMask(int x, int y) {
  if (!HasSkin() || !ActiveMaskPicture) return true;
  // Outside the mask counts as white: never read past its edges.
  if (x < 0 || y < 0 || x >= ActiveMaskPicture->Width() || y >= ActiveMaskPicture->Height())
    return false;
  return (ActiveMaskPicture->Pixel(x, y) & 0xFFFFFFu) == 0;
}

// Nothing is copied when the picture is missing or either rectangle is empty.
void TspActiveSkinObject::CopyToObject(TCanvas& c, const TBitmap* picture, const TRect& r) const {
  if (!picture || r.IsEmpty() || ObjectRect.IsEmpty()) return;
  c.CopyRect(ObjectRect, *picture, r);
}

// A bitmap of the object's size holding r, used for fades; a negative size gives an empty bitmap,
// and a missing picture or rectangle leaves it as created.
TBitmap TspActiveSkinObject::ObjectSized(const TBitmap* picture, const TRect& r) const {
  TBitmap b(std::max(ObjectRect.Width(), 0), std::max(ObjectRect.Height(), 0));
  if (picture && !r.IsEmpty() && !b.Empty()) {
    TCanvas c(b);
    c.CopyRect(Sized(ObjectRect), *picture, r);
  }
  return b;
}

// The normal bitmap is morphed towards the active one by the current fraction, in the record's
// morph kind, and drawn at the object's top-left; callers build both at the object's size.
void TspActiveSkinObject::DrawMorph(TCanvas& c, const TBitmap& normal, const TBitmap& active) const {
  TspEffectBmp a(normal), b(active);
  a.MorphByKind(b, FMorphKf, MorphKind);
  a.Draw(c, ObjectRect.Left, ObjectRect.Top);
}

// The inactive look comes first, and only for an enabled object on an inactive form. A fade in
// progress comes next. Otherwise the active look shows when the object is active and has one, else
// the normal look.
void TspActiveSkinObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  if (Enabled && !FormActive() && !InActiveSkinRect.IsEmpty() && ActivePicture) {
    CopyToObject(c, ActivePicture, InActiveSkinRect);
    return;
  }
  if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    DrawMorph(c, ObjectSized(NormalPicture(), SkinRect), ObjectSized(ActivePicture, ActiveSkinRect));
    return;
  }
  if (!Active || ActiveSkinRect.IsEmpty()) {
    // Outside a full update, a normal look cut from the form's own picture is not copied again;
    // one cut from the active picture always is.
    if (!update && !SkinRectInAPicture) return;
    CopyToObject(c, NormalPicture(), SkinRect);
  } else {
    CopyToObject(c, ActivePicture, ActiveSkinRect);
  }
}

// A fade needs the record's Morphing flag, skin data, an active look to fade to, and the skin's
// effects switched on.
bool TspActiveSkinObject::EnableMorphing() const {
  // A full layered border draws its objects from their alpha images, whole states only.
  return Morphing && SD && !ActiveSkinRect.IsEmpty() && SD->EnableSkinEffects() &&
         !Parent->FullLayeredBorder();
}

bool TspActiveSkinObject::CanMorphing() {
  return (Active && FMorphKf < 1) || (!Active && FMorphKf > 0);
}

void TspActiveSkinObject::SetMorphKf(double value) {
  // Steps of 0.2 must land on the ends exactly.
  if (value < 1e-9) value = 0;
  if (value > 1 - 1e-9) value = 1;
  FMorphKf = value;
}

// Each step moves the fraction 0.2 towards the present state, so a full fade takes five steps; the
// object draws after every step.
void TspActiveSkinObject::DoMorphing() {
  SetMorphKf(FMorphKf + (Active ? 0.2 : -0.2));
  DrawSelf();
}

// A fading object leaves its drawing to the form's morph timer; others draw at once.
void TspActiveSkinObject::Redraw() {
  if (EnableMorphing())
    Parent->StartMorphTimer();
  else
    DrawSelf();
}

// The glow shows only when the object has a glow picture index, the skin allows caption-button
// glow frames, the system offers layered windows and the form supplies the non-menu glow layer. It
// is placed at the object's screen rectangle, moved left and up by the record's offsets.
void TspActiveSkinObject::ShowLayer() {
  if (!HasSkin() || GlowLayerPictureIndex == -1 || !SD->ShowCaptionButtonGlowFrames()) return;
  if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
  IspGlowLayer* glow = Parent->GlowFor(false);
  const TBitmap* picture = SD->ActivePicture(GlowLayerPictureIndex);
  if (!glow || !picture) return;
  const TRect r = Parent->ObjectScreenRect(ObjectRect);
  glow->ShowGlow(r.Left - GlowLayerOffsetX, r.Top - GlowLayerOffsetY, *picture,
                 SD->ActivePicture(GlowLayerMaskPictureIndex), GlowLayerAlphaBlendValue);
}

// Hides the same non-menu layer ShowLayer uses; with no layer nothing happens.
void TspActiveSkinObject::HideLayer() {
  if (IspGlowLayer* glow = Parent->GlowFor(false)) glow->HideGlow();
}

// True when the objects outlived the program's enter handler; callers skip anything after it on
// false.
bool TspActiveSkinObject::RaiseEnter() {
  auto t = Token();
  Parent->DoMouseEnter(*this);
  return t.Alive();
}

bool TspActiveSkinObject::RaiseLeave() {
  auto t = Token();
  Parent->DoMouseLeave(*this);
  return t.Alive();
}

void TspActiveSkinObject::MouseDown(int x, int y, TMouseButton button) {
  Parent->DoMouseDown(*this, x, y, button);
}

// A release is reported only while the pointer is over the object.
void TspActiveSkinObject::MouseUp(int x, int y, TMouseButton button) {
  if (FMouseIn) Parent->DoMouseUp(*this, x, y, button);
}

void TspActiveSkinObject::MouseMove(int x, int y) { Parent->DoMouseMove(*this, x, y); }

// The active look is redrawn only if the object has one, and the glow goes up only if the enter
// handler left the objects alive.
void TspActiveSkinObject::MouseEnter() {
  FMouseIn = true;
  Active = true;
  if (!ActiveSkinRect.IsEmpty()) Redraw();
  if (RaiseEnter()) ShowLayer();
}

void TspActiveSkinObject::MouseLeave() {
  FMouseIn = false;
  Active = false;
  if (!ActiveSkinRect.IsEmpty()) Redraw();
  if (RaiseLeave()) HideLayer();
}

// ---------------------------------------------------------------- TspUserObject

void TspUserObject::Draw(TCanvas& c, bool) { Parent->DoPaint(*this, c); }

// ---------------------------------------------------------------- TspSkinButtonObject

TspSkinButtonObject::TspSkinButtonObject(TspVelvora* parent, TspDataSkinButton* d)
    : TspActiveSkinObject(parent, d) {
  // Without a record the button keeps the base object's looks and none of its own.
  if (!d) return;
  GroupIndex = d->GroupIndex;
  DownRect = d->DownRect;
  DisableSkinRect = d->DisableSkinRect;
  AlphaMaskPictureIndex = d->AlphaMaskPictureIndex;
  AlphaMaskActivePictureIndex = d->AlphaMaskActivePictureIndex;
  AlphaMaskInActivePictureIndex = d->AlphaMaskInActivePictureIndex;
  FAlphaNormalImage = d->AlphaNormalImage();
  FAlphaActiveImage = d->AlphaActiveImage();
  FAlphaDownImage = d->AlphaDownImage();
  FAlphaInActiveImage = d->AlphaInActiveImage();
  // Without an active picture there is nothing to show for down or disabled either.
  if (!ActivePicture) DownRect = DisableSkinRect = {};
}

// A button opens a menu exactly when MenuItem is set, whether or not that menu has items.
bool TspSkinButtonObject::OpensMenu() const { return MenuItem != nullptr; }

// The disabled look comes first. Then the pressed look, which a group button keeps with the
// pointer away and other buttons show only while the pointer is over them. Otherwise the base
// object's looks apply.
void TspSkinButtonObject::ButtonDraw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  if (!Enabled && !DisableSkinRect.IsEmpty())
    CopyToObject(c, ActivePicture, DisableSkinRect);
  else if (FDown && !DownRect.IsEmpty() && (GroupIndex != -1 || FMouseIn))
    CopyToObject(c, ActivePicture, DownRect);
  else
    TspActiveSkinObject::Draw(c, update);
}

void TspSkinButtonObject::Draw(TCanvas& c, bool update) { ButtonDraw(c, update); }

// -1 means no group. Only the first other pressed button of the same group is raised, so one press
// releases one sibling; buttons sharing this button's IDName are skipped.
void TspSkinButtonObject::ReleaseGroup() {
  if (GroupIndex == -1) return;
  for (const auto& o : Parent->ObjectList()) {
    auto* b = dynamic_cast<TspSkinButtonObject*>(o.get());
    if (b && b != this && b->IDName != IDName && b->GroupIndex == GroupIndex && b->FDown) {
      b->SetDown(false);
      return;
    }
  }
}

// A menu button without a pressed look shows being down as lit, at the full fraction, and on
// release draws and fades back. Without a pressed look that is all, apart from raising a group
// sibling on a press. With one, a press draws it and raises the sibling, while a release puts out
// group and menu buttons and redraws.
void TspSkinButtonObject::SetDown(bool value) {
  FDown = value;
  const bool menu = OpensMenu();
  const bool morph = EnableMorphing();
  if (menu && FDown && DownRect.IsEmpty()) {
    FMouseIn = Active = true;
    if (morph) FMorphKf = 1;
    DrawSelf();
  }
  if (menu && !FDown && DownRect.IsEmpty()) {
    DrawSelf();
    if (morph) Redraw();
  }
  if (DownRect.IsEmpty()) {
    if (FDown) ReleaseGroup();
    return;
  }
  if (FDown) {
    if (morph) FMorphKf = 1;
    DrawSelf();
    ReleaseGroup();
  } else {
    if (GroupIndex != -1 || menu) Active = false;
    if (morph) DrawSelf();
    Redraw();
  }
}

// A button with no menu, or an empty one, reports success so the caller goes on. Both glows are
// hidden and this button's own glow is shown again if the pointer is over it; a false answer from
// PopupObjectMenu stops the caller.
bool TspSkinButtonObject::OpenMenu() {
  if (!MenuItem || MenuItem->Count() == 0) return true;
  if (Parent->GlowLayer) Parent->GlowLayer->HideGlow();
  if (Parent->MenuGlowLayer) Parent->MenuGlowLayer->HideGlow();
  if (FMouseIn) ShowLayer();
  return Parent->PopupObjectMenu(this, MenuItem, Parent->ObjectScreenRect(ObjectRect), FPopupUp);
}

// A left press on a button that is up presses it and opens its menu before the press is reported;
// when opening answers false, the press is not reported.
void TspSkinButtonObject::MouseDown(int x, int y, TMouseButton button) {
  if (!Enabled) return;
  if (button == mbLeft && !FDown) {
    SetDown(true);
    if (!OpenMenu()) return;
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

// Only a plain button, with no menu and no group, comes up on release; a group button stays down
// until ReleaseGroup raises it.
void TspSkinButtonObject::MouseUp(int x, int y, TMouseButton button) {
  if (!Enabled) return;
  if (button == mbLeft && !OpensMenu() && FDown && GroupIndex == -1) SetDown(false);
  TspActiveSkinObject::MouseUp(x, y, button);
}

// A menu button's glow goes up before the enter event, a plain button's only after the event has
// left the objects alive. A group button shown pressed is not redrawn here; another button shown
// pressed is.
void TspSkinButtonObject::MouseEnter() {
  FMouseIn = Active = true;
  if (DownRect.IsEmpty() || !FDown) {
    if (!ActiveSkinRect.IsEmpty()) Redraw();
    if (OpensMenu()) ShowLayer();
  } else if (GroupIndex == -1) {
    DrawSelf();
  }
  if (!RaiseEnter()) return;
  if (!OpensMenu()) ShowLayer();
}

// A pressed menu button without a pressed look only loses its lit flag. Otherwise the lit state
// ends unless the button is shown pressed and belongs to a menu or a group. A plain pressed button
// is set to the full fraction, so its fade back starts from lit.
void TspSkinButtonObject::MouseLeave() {
  FMouseIn = false;
  const bool menu = OpensMenu();
  if (menu && FDown && DownRect.IsEmpty()) {
    Active = false;
  } else if (!FDown || DownRect.IsEmpty() || (!menu && GroupIndex == -1)) {
    Active = false;
    if (EnableMorphing() && FDown) FMorphKf = 1;
    if (!ActiveSkinRect.IsEmpty() || (!DownRect.IsEmpty() && GroupIndex == -1)) Redraw();
    if (menu) HideLayer();
  }
  if (!RaiseLeave()) return;
  if (!menu) HideLayer();
}

// A pressed menu button holds its look while it stays pressed.
bool TspSkinButtonObject::CanMorphing() {
  if (OpensMenu() && FDown) return false;
  return TspActiveSkinObject::CanMorphing();
}

// Buttons that open a menu use the menu glow layer under the same conditions as the base; others
// use the base's layer.
void TspSkinButtonObject::ShowLayer() {
  if (!OpensMenu()) {
    TspActiveSkinObject::ShowLayer();
    return;
  }
  if (!HasSkin() || GlowLayerPictureIndex == -1 || !SD->ShowCaptionButtonGlowFrames()) return;
  IspGlowLayer* glow = Parent->GlowFor(true);
  const TBitmap* picture = SD->ActivePicture(GlowLayerPictureIndex);
  if (!glow || !picture || !WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
  const TRect r = Parent->ObjectScreenRect(ObjectRect);
  glow->ShowGlow(r.Left - GlowLayerOffsetX, r.Top - GlowLayerOffsetY, *picture,
                 SD->ActivePicture(GlowLayerMaskPictureIndex), GlowLayerAlphaBlendValue);
}

// The layer hidden follows the same choice as ShowLayer.
void TspSkinButtonObject::HideLayer() {
  if (IspGlowLayer* glow = Parent->GlowFor(OpensMenu())) glow->HideGlow();
}

// ---------------------------------------------------------------- TspSkinStdButtonObject

TspSkinStdButtonObject::TspSkinStdButtonObject(TspVelvora* parent, TspDataSkinStdButton* d)
    : TspSkinButtonObject(parent, d) {
  // Without a record the button gets 1 x 1 rectangles, and since FSkinSupport is set only when
  // there is a record, Draw paints it through DefaultDraw.
  if (!d) {
    SkinRect = ActiveSkinRect = InActiveSkinRect = DownRect = {0, 0, 1, 1};
    ObjectRect = SkinRect;
    return;
  }
  FSkinSupport = true;
  Command = d->Command;
  RestoreRect = d->RestoreRect;
  RestoreActiveRect = d->RestoreActiveRect;
  RestoreDownRect = d->RestoreDownRect;
  RestoreInActiveRect = d->RestoreInActiveRect;
  RestoreHint = d->RestoreHint;
  // The normal hint is kept apart so MouseEnter can switch between it and RestoreHint.
  FTempHint = Hint;
  FAlphaRestoreNormalImage = d->AlphaRestoreNormalImage();
  FAlphaRestoreActiveImage = d->AlphaRestoreActiveImage();
  FAlphaRestoreDownImage = d->AlphaRestoreDownImage();
  FAlphaInActiveRestoreImage = d->AlphaInActiveRestoreImage();
}

// A system-menu button cut from the active picture shows the form's icon instead of a skin look
// while the form shows its icon.
bool TspSkinStdButtonObject::IconCase() const {
  return Command == TStdCommand::cmSysMenu && Parent->ShowIcon && SkinRectInAPicture;
}

// The second look applies to the maximise button of a maximised form, the roll-up button of a
// rolled-up form, and the minimise button of a minimised form unless that form is the
// application's main form.
bool TspSkinStdButtonObject::RestoreState() const {
  switch (Command) {
    case TStdCommand::cmMaximize: return Parent->IsMaximized();
    case TStdCommand::cmMinimize:
      return Parent->IsMinimized() && Application().MainForm() != Parent->Form();
    case TStdCommand::cmRollUp: return Parent->RollUpState();
    default: return false;
  }
}

// Where the icon is shown, every point of the object is hit.
bool TspSkinStdButtonObject::InObjectMask(int x, int y) {
  return IconCase() || TspActiveSkinObject::InObjectMask(x, y);
}

// Without skin support the button paints its own simple look. In the icon case the icon is drawn
// and the fraction zeroed, so no fade starts from it.
void TspSkinStdButtonObject::Draw(TCanvas& c, bool update) {
  if (!FSkinSupport) {
    DefaultDraw(c);
    return;
  }
  if (!HasSkin()) return;
  if (IconCase()) {
    c.Draw(ObjectRect.Left, ObjectRect.Top, Parent->Form()->Icon());
    FMorphKf = 0;
    return;
  }
  const bool restore = RestoreState();
  // A disabled button, or one on an inactive form that has an inactive look and is not in its
  // second state, draws through ButtonDraw.
  if (!Enabled || (!FormActive() && !InActiveSkinRect.IsEmpty() && !restore)) {
    ButtonDraw(c, update);
    return;
  }
  // In the second state the restore rectangles replace the normal ones, preferred in this order:
  // inactive, pressed under the pointer, fading, lit, normal.
  if (restore && !RestoreRect.IsEmpty() && ActivePicture) {
    if (!FormActive() && !RestoreInActiveRect.IsEmpty())
      CopyToObject(c, ActivePicture, RestoreInActiveRect);
    else if (FDown && FMouseIn && !RestoreDownRect.IsEmpty())
      CopyToObject(c, ActivePicture, RestoreDownRect);
    else if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1 && !RestoreActiveRect.IsEmpty())
      DrawMorph(c, ObjectSized(ActivePicture, RestoreRect),
                ObjectSized(ActivePicture, RestoreActiveRect));
    else if (Active && !RestoreActiveRect.IsEmpty())
      CopyToObject(c, ActivePicture, RestoreActiveRect);
    else
      CopyToObject(c, ActivePicture, RestoreRect);
    return;
  }
  // A pressed system-menu button keeps its pressed look with the pointer away, since its menu
  // opened on the press.
  if (Command == TStdCommand::cmSysMenu && FDown && !DownRect.IsEmpty())
    CopyToObject(c, ActivePicture, DownRect);
  else
    ButtonDraw(c, update);
}

// The alpha image follows the same states as Draw. In the second state a restore image is used
// when the record has one, else that state's normal image. Nothing is drawn when the chosen image
// is missing or empty.
void TspSkinStdButtonObject::DrawAlpha(TCanvas& c, TBitmap&) {
  if (!FSkinSupport || !HasSkin() || ObjectRect.IsEmpty()) return;
  if (IconCase()) {
    c.Draw(ObjectRect.Left, ObjectRect.Top, Parent->Form()->Icon());
    return;
  }
  const bool restore = RestoreState();
  auto pick = [restore](const TspAlphaImage* restoreImage, const TspAlphaImage* image) {
    return restore && restoreImage ? restoreImage : image;
  };
  const TspAlphaImage* image = nullptr;
  if (FormActive() || InActiveSkinRect.IsEmpty()) {
    const bool down = FDown && !DownRect.IsEmpty() &&
                      (FMouseIn || Command == TStdCommand::cmSysMenu || GroupIndex != -1);
    if (down)
      image = pick(FAlphaRestoreDownImage, FAlphaDownImage);
    else if (Active && !ActiveSkinRect.IsEmpty())
      image = pick(FAlphaRestoreActiveImage, FAlphaActiveImage);
    else
      image = pick(FAlphaRestoreNormalImage, FAlphaNormalImage);
  } else {
    image = pick(FAlphaInActiveRestoreImage, FAlphaInActiveImage);
  }
  if (!image || image->Empty()) return;
  c.AlphaBlend(ObjectRect.Left, ObjectRect.Top, image->Width(), image->Height(), image->Picture(),
               0, 0, image->Width(), image->Height(), {255, true});
}

// The look without a skin: background and frame by state, then the command's glyph in the button
// text colour, or the shadow colour when disabled. The glyph's top-left sits 5 pixels left of and
// 4 above the centre.
void TspSkinStdButtonObject::DefaultDraw(TCanvas& c) {
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  TCanvas bc(b);
  if (FDown && FMouseIn) {
    bc.Brush().SetColor(14990498);
    bc.FillRect({0, 0, w, h});
    bc.Brush().SetColor(12020539);
    bc.FrameRect({0, 0, w, h});
  } else if (Active) {
    bc.Brush().SetColor(15979713);
    bc.FillRect({0, 0, w, h});
    bc.Brush().SetColor(12020539);
    bc.FrameRect({0, 0, w, h});
  } else {
    bc.Brush().SetColor(ColorToRGB(clBtnFace));
    bc.FillRect({0, 0, w, h});
  }
  const TColor color = ColorToRGB(Enabled ? clBtnText : clBtnShadow);
  const int x = w / 2 - 5, y = h / 2 - 4;
  switch (Command) {
    case TStdCommand::cmClose: DrawCloseImage(bc, x, y, color); break;
    case TStdCommand::cmMaximize:
      Parent->IsMaximized() ? DrawRestoreImage(bc, x, y, color) : DrawMaximizeImage(bc, x, y, color);
      break;
    case TStdCommand::cmMinimize:
      Parent->IsMinimized() ? DrawRestoreImage(bc, x, y, color) : DrawMinimizeImage(bc, x, y, color);
      break;
    case TStdCommand::cmSysMenu: DrawSysMenuImage(bc, x, y, color); break;
    case TStdCommand::cmRollUp:
      Parent->RollUpState() ? DrawRollDownImage(bc, x, y, color) : DrawRollUpImage(bc, x, y, color);
      break;
    case TStdCommand::cmMinimizeToTray: DrawMTImage(bc, x, y, color); break;
    case TStdCommand::cmDefault: break;
  }
  c.Draw(ObjectRect.Left, ObjectRect.Top, b);
}

bool TspSkinStdButtonObject::CanMorphing() {
  return !IconCase() && TspSkinButtonObject::CanMorphing();
}

// Neither the icon nor an inactive look on an inactive form shows a glow.
void TspSkinStdButtonObject::ShowLayer() {
  if (IconCase()) return;
  if (FSkinSupport && !FormActive() && !InActiveSkinRect.IsEmpty()) return;
  TspSkinButtonObject::ShowLayer();
}

void TspSkinStdButtonObject::HideLayer() {
  if (!IconCase()) TspSkinButtonObject::HideLayer();
}

// For commands with a second state, the hint becomes RestoreHint while in that state, if the skin
// gives one; other commands get back the normal hint.
void TspSkinStdButtonObject::MouseEnter() {
  if (Command != TStdCommand::cmDefault) {
    const bool restorable = Command == TStdCommand::cmRollUp ||
                            Command == TStdCommand::cmMinimize ||
                            Command == TStdCommand::cmMaximize;
    Hint = restorable && RestoreState() && !RestoreHint.empty() ? RestoreHint : FTempHint;
  }
  if (!IconCase()) TspSkinButtonObject::MouseEnter();
}

void TspSkinStdButtonObject::MouseLeave() {
  if (!IconCase()) TspSkinButtonObject::MouseLeave();
}

// Only a left press on an enabled button that is up counts. The system menu's items are fetched
// again at each press.
void TspSkinStdButtonObject::MouseDown(int x, int y, TMouseButton button) {
  if (!Enabled || button != mbLeft || FDown) return;
  // The system menu opens on the press, like a menu button: the button stays down while it
  // is open and comes up when it closes.
  const bool sysMenu = Command == TStdCommand::cmSysMenu && !Parent->DisableSystemMenu;
  if (sysMenu) MenuItem = &Parent->GetSystemMenuItems()->Items();
  if (!IconCase()) SetDown(true);
  if (sysMenu && !OpenMenu()) return;
  TspActiveSkinObject::MouseDown(x, y, button);
}

bool TspSkinStdButtonObject::ExecuteCommand() {
  // The system menu opened on the press already.
  if (Command == TStdCommand::cmSysMenu) return true;
  return Parent->ExecuteCommand(Command);
}

void TspSkinStdButtonObject::MouseUp(int x, int y, TMouseButton button) {
  // Active holds only while the pointer is still over the button: a release elsewhere runs
  // nothing.
  const bool run = Active && button == mbLeft;
  // Close is the one command run after the button has come up and the release has been reported,
  // and only while the objects survive. Other commands run first, and a false answer skips the
  // button's own release.
  auto t = Token();
  if (Command != TStdCommand::cmClose) {
    if (run && !ExecuteCommand()) return;
    if (!IconCase()) TspSkinButtonObject::MouseUp(x, y, button);
  } else {
    TspSkinButtonObject::MouseUp(x, y, button);
    if (t && run) ExecuteCommand();
  }
}

// A double click on the system-menu button closes the form.
void TspSkinStdButtonObject::DblClick() {
  if (Command == TStdCommand::cmSysMenu) Parent->ExecuteCommand(TStdCommand::cmClose);
}

// ---------------------------------------------------------------- TspSkinCaptionMenuButton

TspSkinCaptionMenuButton::TspSkinCaptionMenuButton(TspVelvora* parent,
                                                   TspDataSkinCaptionMenuButton* d)
    : TspSkinButtonObject(parent, d) {
  // The caption menu button never fades and starts hidden.
  Morphing = false;
  Visible = false;
  if (!d) return;
  FontName = d->FontName;
  FontHeight = d->FontHeight;
  FontStyle = d->FontStyle;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  DownFontColor = d->DownFontColor;
  InActiveFontColor = d->InActiveFontColor;
  LeftOffset = d->LeftOffset;
  RightOffset = d->RightOffset;
  TopPosition = d->TopPosition;
  ClRect = d->ClRect;
}

// All its drawing goes through DrawAlpha, which ignores the picture argument.
void TspSkinCaptionMenuButton::Draw(TCanvas& c, bool) {
  TBitmap none;
  DrawAlpha(c, none);
}

// The hit mask is built once for the form's menu-button width and kept until that width changes.
// The buffer is filled white, which InObjectMask reads as outside. The mask's fixed ends go to the
// buffer's ends and its middle fills the rest. A 30-wide mask with LeftOffset 10 and RightOffset
// 25 gives ends of 10 and 20.
void TspSkinCaptionMenuButton::CreateMaskBuffer() {
  const int w = Parent->MenuButtonWidth;
  if (!ActiveMaskPicture || w <= 0 || FActiveMaskBuffer.Width() == w) return;
  const TBitmap& m = *ActiveMaskPicture;
  const int h = m.Height(), mw = m.Width();
  const int lo = std::clamp(LeftOffset, 0, mw), ro = std::clamp(RightOffset, 0, mw - lo);
  FActiveMaskBuffer = TBitmap(w, h, TPixelFormat::pf32bit);
  FActiveMaskBuffer.Fill(0xFFFFFFFFu);
  using piece::Copy;
  Copy(FActiveMaskBuffer, {0, 0, lo, h}, m, {0, 0, lo, h});
  Copy(FActiveMaskBuffer, {w - ro, 0, w, h}, m, {mw - ro, 0, mw, h});
  Copy(FActiveMaskBuffer, {lo, 0, w - ro, h}, m, {lo, 0, mw - ro, h});
}

// Same test as the base, but against the buffer fitted to the width.
bool TspSkinCaptionMenuButton::InObjectMask(int x, int y) {
  if (!HasSkin() || !ActiveMaskPicture) return true;
  CreateMaskBuffer();
  const TBitmap& m = FActiveMaskBuffer;
  if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height()) return false;
  return (m.Pixel(x, y) & 0xFFFFFFu) == 0;
}

// The state picks both the alpha image and the caption colour: pressed, then lit, then normal on
// an active form, then inactive. The image is fitted to the object's width with its ends kept, at
// the skin rectangle's height.
void TspSkinCaptionMenuButton::DrawAlpha(TCanvas& c, TBitmap&) {
  const int w = ObjectRect.Width(), h = SkinRect.Height();
  if (!HasSkin() || w <= 0 || h <= 0) return;
  CreateMaskBuffer();
  const TspAlphaImage* image;
  TColor colour;
  if (FDown) {
    image = FAlphaDownImage;
    colour = DownFontColor;
  } else if (Active) {
    image = FAlphaActiveImage;
    colour = ActiveFontColor;
  } else if (FormActive()) {
    image = FAlphaNormalImage;
    colour = FontColor;
  } else {
    image = FAlphaInActiveImage;
    colour = InActiveFontColor;
  }
  if (!image || image->Empty()) return;
  const TBitmap& s = image->Picture();
  const int sw = s.Width(), sh = s.Height();
  // The ends are clamped as for the mask buffer, so a narrow image is never read past its width.
  const int lo = std::clamp(LeftOffset, 0, sw), ro = std::clamp(RightOffset, 0, sw - lo);
  TBitmap b(w, h, TPixelFormat::pf32bit);
  b.Fill(0);
  using piece::Copy;
  Copy(b, {0, 0, lo, sh}, s, {0, 0, lo, sh});
  Copy(b, {w - ro, 0, w, sh}, s, {sw - ro, 0, sw, sh});
  Copy(b, {lo, 0, w - ro, sh}, s, {lo, 0, sw - ro, sh});
  // Image and caption side by side in the text area: centred as a pair, or from the margin.
  const std::string& text = Parent->MenuButtonCaption;
  TImageList* images = Parent->MenuButtonImageList();
  const int index = Parent->MenuButtonImageIndex;
  const bool withImage = images && index >= 0 && index < images->Count();
  if (!text.empty() || withImage) {
    TCanvas bc(b);
    bc.Font().SetName(FontName);
    bc.Font().SetHeight(FontHeight);
    bc.Font().SetStyle(FontStyle);
    bc.Font().SetColor(colour);
    bc.SetBkMode(TRANSPARENT);
    // The text area grows on the right by the object's extra width. With a negative margin, image
    // and caption are centred as a pair: a 100-wide area, a 16-wide image, a 4-pixel gap and
    // 50-pixel text start them 15 from the left.
    TRect r = ClRect.IsEmpty() ? TRect{0, 0, SkinRect.Width(), h} : ClRect;
    r.Right += w - SkinRect.Width();
    const int iw = withImage ? images->Width() : 0;
    // The gap is used only when both an image and a caption are shown.
    const int gap = withImage && !text.empty() ? Parent->MenuButtonSpacing : 0;
    // The caption is fitted into the width the image and gap leave.
    const std::string shown = CorrectTextByWidth(bc, text, std::max(r.Width() - iw - gap, 0));
    const int tw = shown.empty() ? 0 : bc.TextWidth(shown), th = bc.TextHeight(shown);
    const int margin = Parent->MenuButtonMargin;
    const int x = margin < 0 ? r.Left + (r.Width() - (iw + gap + tw)) / 2 : r.Left + margin;
    if (withImage) images->Draw(bc, x, r.Top + (r.Height() - images->Height()) / 2, index);
    if (!shown.empty()) bc.TextOut(x + iw + gap, r.Top + (r.Height() - th) / 2, shown);
  }
  c.AlphaBlend(ObjectRect.Left, ObjectRect.Top, w, h, b, 0, 0, w, h, {255, true});
}

// The popup menu is read from the form at each entry, so a menu the program assigns later is
// picked up; with none, the button opens nothing.
void TspSkinCaptionMenuButton::MouseEnter() {
  TPopupMenu* menu = Parent->MenuButtonPopupMenu();
  MenuItem = menu ? &menu->Items() : nullptr;
  TspSkinButtonObject::MouseEnter();
}

// ---------------------------------------------------------------- TspSkinSwitchObject

void TspSkinSwitchObject::SetState(TSwitchState value) {
  // Switching on lights the object, it fades or draws, and then the program is told.
  FState = value;
  Active = value == TSwitchState::swsOn;
  Redraw();
  Parent->DoSwitch(*this, FState);
}

// A silent change: no drawing and no event, and the fraction jumps to the end so no fade follows.
void TspSkinSwitchObject::SimpleSetState(TSwitchState value) {
  FState = value;
  Active = value == TSwitchState::swsOn;
  FMorphKf = Active ? 1 : 0;
}

// A left press flips the state; if the switch event ends the objects, the press is not reported.
void TspSkinSwitchObject::MouseDown(int x, int y, TMouseButton button) {
  if (button == mbLeft) {
    auto t = Token();
    SetState(FState == TSwitchState::swsOn ? TSwitchState::swsOff : TSwitchState::swsOn);
    if (!t) return;
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

// A switch's look follows its state, not the pointer, so hovering only raises events.
void TspSkinSwitchObject::MouseEnter() {
  FMouseIn = true;
  RaiseEnter();
}

void TspSkinSwitchObject::MouseLeave() {
  FMouseIn = false;
  RaiseLeave();
}

// ---------------------------------------------------------------- TspSkinTrackBarObject

TspSkinTrackBarObject::TspSkinTrackBarObject(TspVelvora* parent, TspDataSkinTrackBar* d)
    : TspActiveSkinObject(parent, d) {
  if (d) {
    ButtonRect = d->ButtonRect;
    ActiveButtonRect = d->ActiveButtonRect;
    BeginPoint = d->BeginPoint;
    EndPoint = d->EndPoint;
    MinValue = d->MinValue;
    MaxValue = d->MaxValue;
    MouseDownChangeValue = d->MouseDownChangeValue;
    ButtonTransparent = d->ButtonTransparent;
    ButtonTransparentColor = d->ButtonTransparentColor;
  }
  // The longer axis of the path decides its direction, ties going vertical: from (10, 50) to (110,
  // 50) is horizontal.
  TrackKind = std::abs(BeginPoint.Y - EndPoint.Y) >= std::abs(EndPoint.X - BeginPoint.X)
                  ? TTrackKind::tkVertical
                  : TTrackKind::tkHorizontal;
  // The button starts at the minimum's position.
  FValue = MinValue;
  FButtonPos = FOldButtonPos = CalcButtonPos(FValue);
}

// Horizontal positions run from BeginPoint.X at the minimum to EndPoint.X at the maximum, and
// vertical ones from BeginPoint.Y to EndPoint.Y. With Y from 100 to 0 and values 0..10, value 5
// gives Y 50.
TPoint TspSkinTrackBarObject::CalcButtonPos(int value) const {
  const double f = Fraction(value, MinValue, MaxValue);
  if (TrackKind == TTrackKind::tkHorizontal)
    return {BeginPoint.X + Round(f * (EndPoint.X - BeginPoint.X)), BeginPoint.Y};
  return {BeginPoint.X, EndPoint.Y + Round((BeginPoint.Y - EndPoint.Y) * (1 - f))};
}

// The inverse of CalcButtonPos, rounded and clamped into range; a path of zero length reads as the
// minimum. X 60 on a path from 10 to 110 with values 0..10 gives 5.
int TspSkinTrackBarObject::CalcValue(TPoint pos) const {
  double f;
  if (TrackKind == TTrackKind::tkHorizontal) {
    const int d = EndPoint.X - BeginPoint.X;
    f = d == 0 ? 0 : static_cast<double>(pos.X - BeginPoint.X) / d;
  } else {
    const int d = BeginPoint.Y - EndPoint.Y;
    f = d == 0 ? 0 : 1 - static_cast<double>(pos.Y - EndPoint.Y) / d;
  }
  const double range = static_cast<double>(MaxValue) - MinValue;
  return ClampValue(MinValue + Round(range * f), MinValue, MaxValue);
}

// A repeated value does nothing, not even the event. Other values are clamped before the button
// moves, and the program hears the clamped value.
void TspSkinTrackBarObject::SetValue(int value) {
  if (value == FValue) return;
  FValue = ClampValue(value, MinValue, MaxValue);
  FOldButtonPos = FButtonPos;
  FButtonPos = CalcButtonPos(FValue);
  auto t = Token();
  DrawSelf();
  if (t) Parent->DoTrackBar(*this, FValue);
}

// Moves the button without drawing, but still reports.
void TspSkinTrackBarObject::SimplySetValue(int value) {
  FValue = ClampValue(value, MinValue, MaxValue);
  FOldButtonPos = FButtonPos;
  FButtonPos = CalcButtonPos(FValue);
  Parent->DoTrackBar(*this, FValue);
}

// The value follows the button's new position; false means the objects ended during the draw or
// the event.
bool TspSkinTrackBarObject::MoveButton(TPoint pos) {
  if (pos == FButtonPos) return true;
  FOldButtonPos = FButtonPos;
  FButtonPos = pos;
  FValue = CalcValue(pos);
  auto t = Token();
  DrawSelf();
  if (!t) return false;
  Parent->DoTrackBar(*this, FValue);
  return t.Alive();
}

// The track is split at the button. Horizontally the active picture fills to its left and the
// normal one to its right; vertically the normal picture lies above it and the active one below.
// Without an active look the normal picture fills the whole track.
void TspSkinTrackBarObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  const int w = SkinRect.Width(), h = SkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    const TPoint pos = FButtonPos;
    if (ActiveSkinRect.IsEmpty() || !ActivePicture) {
      if (Picture) bc.CopyRect({0, 0, w, h}, *Picture, SkinRect);
    } else if (TrackKind == TTrackKind::tkHorizontal) {
      const int px = std::clamp(pos.X, 0, w);
      bc.CopyRect({0, 0, px, h}, *ActivePicture,
                  {ActiveSkinRect.Left, ActiveSkinRect.Top, ActiveSkinRect.Left + px,
                   ActiveSkinRect.Top + h});
      if (Picture)
        bc.CopyRect({px, 0, w, h}, *Picture,
                    {SkinRect.Left + px, SkinRect.Top, SkinRect.Right, SkinRect.Bottom});
    } else {
      const int py = std::clamp(pos.Y, 0, h);
      if (Picture)
        bc.CopyRect({0, 0, w, py}, *Picture,
                    {SkinRect.Left, SkinRect.Top, SkinRect.Right, SkinRect.Top + py});
      bc.CopyRect({0, py, w, h}, *ActivePicture,
                  {ActiveSkinRect.Left, ActiveSkinRect.Top + py, ActiveSkinRect.Left + w,
                   ActiveSkinRect.Bottom});
    }
    // While dragging, the button shows its active look if the skin has one; either look is centred
    // on the position.
    const TRect br = MoveActive && !ActiveButtonRect.IsEmpty() ? ActiveButtonRect : ButtonRect;
    if (ActivePicture && !br.IsEmpty()) {
      const int bx = pos.X - br.Width() / 2, by = pos.Y - br.Height() / 2;
      if (ButtonTransparent)
        bc.TransparentBlt(bx, by, br.Width(), br.Height(), *ActivePicture, br.Left, br.Top,
                          br.Width(), br.Height(), ButtonTransparentColor);
      else
        bc.BitBlt(bx, by, br.Width(), br.Height(), *ActivePicture, br.Left, br.Top);
    }
  }
  c.Draw(ObjectRect.Left, ObjectRect.Top, b);
}

void TspSkinTrackBarObject::MouseDown(int x, int y, TMouseButton button) {
  // Pointer coordinates come in the same frame as ObjectRect and are made local to the object, the
  // frame the path points are given in.
  const TPoint local{x - ObjectRect.Left, y - ObjectRect.Top};
  if (button == mbLeft) {
    const TRect knob{FButtonPos.X - ButtonRect.Width() / 2, FButtonPos.Y - ButtonRect.Height() / 2,
                     0, 0};
    const TRect knobRect{knob.Left, knob.Top, knob.Left + ButtonRect.Width(),
                         knob.Top + ButtonRect.Height()};
    // A press on the button starts a drag from that point. Elsewhere, when the record allows, the
    // button jumps to the pointer, clamped to the path.
    if (knobRect.Contains(local)) {
      MoveActive = true;
      FOldMPoint = local;
      if (!ActiveButtonRect.IsEmpty()) DrawSelf();
    } else if (MouseDownChangeValue) {
      TPoint p;
      if (TrackKind == TTrackKind::tkHorizontal)
        p = {ClampValue(local.X, std::min(BeginPoint.X, EndPoint.X), std::max(BeginPoint.X, EndPoint.X)),
             BeginPoint.Y};
      else
        p = {BeginPoint.X,
             ClampValue(local.Y, std::min(BeginPoint.Y, EndPoint.Y), std::max(BeginPoint.Y, EndPoint.Y))};
      if (!MoveButton(p)) return;
    }
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinTrackBarObject::MouseMove(int x, int y) {
  const TPoint local{x - ObjectRect.Left, y - ObjectRect.Top};
  // The drag moves the button by the pointer's move since the last event, so the grab offset is
  // kept: with the button at X 40, the last pointer at 42 and the pointer now at 47, the button
  // goes to 45.
  if (MoveActive) {
    // A drag past an end leaves the button at that end.
    TPoint p;
    if (TrackKind == TTrackKind::tkHorizontal)
      p = {ClampValue(local.X + FButtonPos.X - FOldMPoint.X, std::min(BeginPoint.X, EndPoint.X),
                      std::max(BeginPoint.X, EndPoint.X)),
           BeginPoint.Y};
    else
      p = {BeginPoint.X,
           ClampValue(local.Y + FButtonPos.Y - FOldMPoint.Y, std::min(BeginPoint.Y, EndPoint.Y),
                      std::max(BeginPoint.Y, EndPoint.Y))};
    FOldMPoint = local;
    if (!MoveButton(p)) return;
  }
  TspActiveSkinObject::MouseMove(x, y);
}

void TspSkinTrackBarObject::MouseUp(int x, int y, TMouseButton button) {
  // Ending a drag redraws only if the button has an active look to drop.
  if (button == mbLeft && MoveActive) {
    MoveActive = false;
    if (!ActiveButtonRect.IsEmpty()) DrawSelf();
  }
  TspActiveSkinObject::MouseUp(x, y, button);
}

// ---------------------------------------------------------------- TspSkinGaugeObject

TspSkinGaugeObject::TspSkinGaugeObject(TspVelvora* parent, TspDataSkinGauge* d)
    : TspActiveSkinObject(parent, d) {
  if (d) {
    MinValue = d->MinValue;
    MaxValue = d->MaxValue;
    Kind = d->Kind;
  }
  FValue = MinValue;
  FProgressPos = FOldProgressPos = CalcProgressPos();
}

TPoint TspSkinGaugeObject::CalcProgressPos() const {
  const double f = Fraction(FValue, MinValue, MaxValue);
  if (Kind == TGaugeKind::gkHorizontal) return {Round(f * SkinRect.Width()), 0};
  return {0, Round(SkinRect.Height() * (1 - f))};
}

// A repeated value does nothing. Others are clamped and their position kept for the next draw,
// without drawing now.
void TspSkinGaugeObject::SimplySetValue(int value) {
  if (value == FValue) return;
  FValue = ClampValue(value, MinValue, MaxValue);
  FOldProgressPos = FProgressPos;
  FProgressPos = CalcProgressPos();
}

void TspSkinGaugeObject::SetValue(int value) {
  SimplySetValue(value);
  DrawSelf();
}

void TspSkinGaugeObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  // At the minimum the gauge is drawn only in a full update.
  if (FValue == MinValue && !update) return;
  const int w = SkinRect.Width(), h = SkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    if (Picture) bc.CopyRect({0, 0, w, h}, *Picture, SkinRect);
    if (ActivePicture && !ActiveSkinRect.IsEmpty()) {
      if (Kind == TGaugeKind::gkHorizontal) {
        const int px = std::clamp(FProgressPos.X, 0, w);
        bc.CopyRect({0, 0, px, h}, *ActivePicture,
                    {ActiveSkinRect.Left, ActiveSkinRect.Top, ActiveSkinRect.Left + px,
                     ActiveSkinRect.Top + h});
      } else {
        const int py = std::clamp(FProgressPos.Y, 0, h);
        bc.CopyRect({0, py, w, h}, *ActivePicture,
                    {ActiveSkinRect.Left, ActiveSkinRect.Top + py, ActiveSkinRect.Left + w,
                     ActiveSkinRect.Top + h});
      }
    }
  }
  c.Draw(ObjectRect.Left, ObjectRect.Top, b);
}

void TspSkinGaugeObject::MouseEnter() {
  FMouseIn = Active = true;
  RaiseEnter();
}

void TspSkinGaugeObject::MouseLeave() {
  FMouseIn = Active = false;
  RaiseLeave();
}

// ---------------------------------------------------------------- frame objects

TspSkinFrameObject::TspSkinFrameObject(TspVelvora* parent, TspDataSkinObject* d, int countFrames,
                                       TFramesPlacement placement)
    : TspActiveSkinObject(parent, d), CountFrames(countFrames), FramesPlacement(placement) {
  // A strip of 0 frames draws as one frame: the count never divides by zero.
  const int n = std::max(CountFrames, 1);
  // Each frame is an equal part of the active rectangle along the placement: 5 frames across 200
  // pixels are 40 wide each, and any remainder is left unused.
  if (FramesPlacement == TFramesPlacement::fpHorizontal) {
    FrameW = ActiveSkinRect.Width() / n;
    FrameH = ActiveSkinRect.Height();
  } else {
    FrameW = ActiveSkinRect.Width();
    FrameH = ActiveSkinRect.Height() / n;
  }
}

// Frames are numbered from 1, and the range is cut into CountFrames - 1 integer steps. 0..100 in 5
// frames gives a step of 25, so 60 shows frame 60 / 25 + 1 = 3. A range smaller than the number of
// steps gives step 0 and frame 1; values past the ends clamp.
int TspSkinFrameObject::FrameOfValue(int value, int minValue, int maxValue) const {
  if (CountFrames < 2) return 1;
  const int step = (maxValue - minValue) / (CountFrames - 1);
  if (step == 0) return 1;
  return std::clamp(std::abs(value - minValue) / step + 1, 1, CountFrames);
}

void TspSkinFrameObject::Draw(TCanvas& c, bool) {
  if (!HasSkin() || !ActivePicture || FrameW <= 0 || FrameH <= 0) return;
  // A frame number out of range draws the nearer end frame; frame f lies f - 1 cells from the
  // active rectangle's start.
  const int f = std::clamp(FFrame, 1, std::max(CountFrames, 1));
  TRect r;
  if (FramesPlacement == TFramesPlacement::fpHorizontal)
    r = {ActiveSkinRect.Left + FrameW * (f - 1), ActiveSkinRect.Top, ActiveSkinRect.Left + FrameW * f,
         ActiveSkinRect.Top + FrameH};
  else
    r = {ActiveSkinRect.Left, ActiveSkinRect.Top + FrameH * (f - 1), ActiveSkinRect.Left + FrameW,
         ActiveSkinRect.Top + FrameH * f};
  CopyToObject(c, ActivePicture, r);
}

// Frame numbers out of range are ignored.
void TspSkinFrameObject::SetFrame(int value) {
  if (value < 1 || value > CountFrames) return;
  FFrame = value;
  DrawSelf();
}

TspSkinFrameGaugeObject::TspSkinFrameGaugeObject(TspVelvora* parent,
                                                 TspDataSkinFrameGaugeObject* d)
    : TspSkinFrameObject(parent, d, d ? d->CountFrames : 1,
                         d ? d->FramesPlacement : TFramesPlacement::fpHorizontal) {
  if (d) {
    MinValue = d->MinValue;
    MaxValue = d->MaxValue;
  }
}

// The frame follows the value at each draw.
void TspSkinFrameGaugeObject::Draw(TCanvas& c, bool update) {
  FFrame = FrameOfValue(FValue, MinValue, MaxValue);
  TspSkinFrameObject::Draw(c, update);
}

void TspSkinFrameGaugeObject::SimplySetValue(int value) {
  // Out-of-range values are ignored, not clamped.
  if (value != FValue && value >= MinValue && value <= MaxValue) FValue = value;
}

void TspSkinFrameGaugeObject::SetValue(int value) {
  if (value == FValue || value < MinValue || value > MaxValue) return;
  FValue = value;
  DrawSelf();
}

void TspSkinFrameGaugeObject::MouseEnter() {
  FMouseIn = Active = true;
  RaiseEnter();
}

void TspSkinFrameGaugeObject::MouseLeave() {
  FMouseIn = Active = false;
  RaiseLeave();
}

TspSkinFrameRegulatorObject::TspSkinFrameRegulatorObject(TspVelvora* parent,
                                                         TspDataSkinFrameRegulatorObject* d)
    : TspSkinFrameObject(parent, d, d ? d->CountFrames : 1,
                         d ? d->FramesPlacement : TFramesPlacement::fpHorizontal) {
  if (d) {
    MinValue = d->MinValue;
    MaxValue = d->MaxValue;
    Kind = d->Kind;
  }
  // The regulator starts at 0, or at the nearer end when 0 lies outside its range.
  FValue = ClampValue(0, MinValue, MaxValue);
}

void TspSkinFrameRegulatorObject::Draw(TCanvas& c, bool update) {
  FFrame = FrameOfValue(FValue, MinValue, MaxValue);
  TspSkinFrameObject::Draw(c, update);
}

// Unlike the frame gauge's silent setter, this one still reports.
void TspSkinFrameRegulatorObject::SimplySetValue(int value) {
  if (value == FValue || value < MinValue || value > MaxValue) return;
  FValue = value;
  Parent->DoRegulator(*this, FValue);
}

void TspSkinFrameRegulatorObject::SetValue(int value) {
  if (value == FValue || value < MinValue || value > MaxValue) return;
  FValue = value;
  auto t = Token();
  DrawSelf();
  if (t) Parent->DoRegulator(*this, FValue);
}

// The pointer is clamped into the object and its angle is taken around the centre, turned to run
// clockwise on screen from straight below: below gives 0, left 90, above 180 and right 270. The
// centre itself has no angle, which defined reports.
int TspSkinFrameRegulatorObject::CalcAngle(int x, int y, bool& defined) const {
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  x = std::clamp(x, 0, std::max(w, 0));
  y = std::clamp(y, 0, std::max(h, 0));
  const int cx = w / 2, cy = h / 2;
  const double dx = cx - x, dy = cy - y;
  const double d = std::sqrt(dx * dx + dy * dy);
  defined = d > 0;
  if (!defined) return 0;
  int base = 0;
  if (x <= cx && y < cy) base = 90;
  if (x < cx && y >= cy) base = 180;
  if (x >= cx && y > cy) base = 270;
  if (x > cx && y <= cy) base = 0;
  // Rounding can put the ratio a hair above 1, outside arcsin's domain.
  const double m = std::min(1.0, (base == 0 || base == 180 ? std::abs(dy) : std::abs(dx)) / d);
  // The angle is truncated to whole degrees.
  const int a = static_cast<int>(base + std::asin(m) * 180 / std::numbers::pi);
  int r = 270 - a;
  if (r < 0) r += 360;
  return r;
}

// A press starts tracking from the current value. The round kind remembers the angle; the others
// remember the coordinate, vertical ones negated so that moving up counts as increasing.
void TspSkinFrameRegulatorObject::MouseDown(int x, int y, TMouseButton button) {
  const int lx = x - ObjectRect.Left, ly = y - ObjectRect.Top;
  FDown = true;
  TempValue = FValue;
  bool defined = true;
  switch (Kind) {
    case TRegulatorKind::rkRound: StartV = OldCurV = CalcAngle(lx, ly, defined); break;
    case TRegulatorKind::rkHorizontal: StartV = lx; break;
    case TRegulatorKind::rkVertical: StartV = -ly; break;
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinFrameRegulatorObject::MouseUp(int x, int y, TMouseButton button) {
  FDown = false;
  TspActiveSkinObject::MouseUp(x, y, button);
}

// Enough travel for one step changes the value by one step. For the round kind a step is 360 /
// frames degrees and range / frames in value. For the others it is the frame's width or height
// over frames - 1 pixels: 5 frames 40 wide with range 0..100 give 10 pixels per step of 25.
bool TspSkinFrameRegulatorObject::Step() {
  auto t = Token();
  const int range = MaxValue - MinValue;
  if (Kind == TRegulatorKind::rkRound) {
    const int n = std::max(CountFrames, 1);
    FPixInc = std::max(1, 360 / n);
    FValInc = std::max(1, range / n);
    int dist;
    bool up;
    // A jump of more than 300 degrees between two moves means the pointer crossed the seam below
    // the centre. It counts as one step, upwards when the angle wrapped from high to low, e.g. 359
    // to 1.
    if (std::abs(CurV - OldCurV) <= 300) {
      dist = std::abs(CurV - StartV);
      up = CurV >= StartV;
    } else {  // across the 0/360 seam
      StartV = CurV;
      up = CurV < OldCurV;
      dist = FPixInc;
    }
    if (dist >= FPixInc) {
      StartV = CurV;
      // TempValue collects the steps and is clamped, so turning past an end keeps the value there.
      TempValue = ClampValue(TempValue + (up ? FValInc : -FValInc), MinValue, MaxValue);
      SetValue(TempValue);
    }
  } else {
    const int n1 = std::max(CountFrames - 1, 1);
    const int size = Kind == TRegulatorKind::rkHorizontal ? FrameW : FrameH;
    FPixInc = size / n1;
    if (FPixInc <= 0) FPixInc = 1;
    FValInc = std::max(1, range / n1);
    if (std::abs(CurV - StartV) >= FPixInc) {
      TempValue = ClampValue(TempValue + (CurV >= StartV ? FValInc : -FValInc), MinValue, MaxValue);
      StartV = CurV;
      SetValue(TempValue);
    }
  }
  // False when the regulator event ended the objects.
  return t.Alive();
}

void TspSkinFrameRegulatorObject::MouseMove(int x, int y) {
  if (FDown) {
    const int lx = x - ObjectRect.Left, ly = y - ObjectRect.Top;
    bool defined = true;
    switch (Kind) {
      case TRegulatorKind::rkRound: CurV = CalcAngle(lx, ly, defined); break;
      case TRegulatorKind::rkHorizontal: CurV = lx; break;
      case TRegulatorKind::rkVertical: CurV = -ly; break;
    }
    // At the knob's exact centre the angle means nothing: the value stays.
    if (defined) {
      // OldCurV moves on only after a step that left the objects alive.
      if (!Step()) return;
      OldCurV = CurV;
    }
  }
  TspActiveSkinObject::MouseMove(x, y);
}

// ---------------------------------------------------------------- TspSkinAnimateObject

TspSkinAnimateObject::TspSkinAnimateObject(TspVelvora* parent, TspDataSkinAnimate* d)
    : TspActiveSkinObject(parent, d) {
  if (!d) return;
  // A record with no frames still gets one, and the frame interval is at least 25, the amount
  // ChangeFrame counts per call.
  CountFrames = std::max(d->CountFrames, 1);
  Cycle = d->Cycle;
  ButtonStyle = d->ButtonStyle;
  Command = d->Command;
  DownSkinRect = d->DownSkinRect;
  RestoreRect = d->RestoreRect;
  RestoreActiveRect = d->RestoreActiveRect;
  RestoreInActiveRect = d->RestoreInActiveRect;
  RestoreDownRect = d->RestoreDownRect;
  RestoreHint = d->RestoreHint;
  TimerInterval = std::max(d->TimerInterval, 25);
  FTempHint = Hint;
}

// Unlike the standard button's, this test also counts a minimised main form.
bool TspSkinAnimateObject::RestoreState() const {
  switch (Command) {
    case TStdCommand::cmMaximize: return Parent->IsMaximized();
    case TStdCommand::cmMinimize: return Parent->IsMinimized();
    case TStdCommand::cmRollUp: return Parent->RollUpState();
    default: return false;
  }
}

// Frames sit side by side from the active rectangle's top-left, or the restore-active one in the
// second state, each the size of the normal cell: with cells 20 wide from X 100, frame 3 spans
// 140..160. Menu tracking shows the pressed look or the last frame; then come the inactive look,
// pressed under the pointer, and the current frame.
void TspSkinAnimateObject::Draw(TCanvas& c, bool) {
  if (!HasSkin() || !ActivePicture) return;
  const bool restore = RestoreState() && !RestoreRect.IsEmpty();
  const TRect cell = restore ? RestoreRect : SkinRect;
  const TPoint origin = restore ? TPoint{RestoreActiveRect.Left, RestoreActiveRect.Top}
                                : TPoint{ActiveSkinRect.Left, ActiveSkinRect.Top};
  const TRect down = restore ? RestoreDownRect : DownSkinRect;
  const TRect inactive = restore ? RestoreInActiveRect : InActiveSkinRect;
  auto frame = [&](int f) {
    const int w = cell.Width(), h = cell.Height();
    return TRect{origin.X + w * (f - 1), origin.Y, origin.X + w * f, origin.Y + h};
  };
  if (FMenuTracking) {
    if (!down.IsEmpty()) {
      CopyToObject(c, ActivePicture, down);
    } else {
      FFrame = CountFrames;
      CopyToObject(c, ActivePicture, frame(CountFrames));
    }
  } else if (!FormActive() && !inactive.IsEmpty()) {
    CopyToObject(c, ActivePicture, inactive);
  } else if (FDown && FMouseIn && !down.IsEmpty()) {
    CopyToObject(c, ActivePicture, down);
  } else if (!ActiveSkinRect.IsEmpty() || restore) {
    CopyToObject(c, ActivePicture, frame(std::clamp(FFrame, 1, CountFrames)));
  }
}

// Going forward past the last frame wraps to 1, and going back below 1 wraps to the last.
void TspSkinAnimateObject::SetFrame(int value) {
  if (Increment) {
    if (value > CountFrames) value = 1;
  } else if (value <= 0) {
    value = CountFrames;
  }
  FFrame = std::clamp(value, 1, CountFrames);
  DrawSelf();
}

// After its menu closes, the button plays back from the last frame.
bool TspSkinAnimateObject::MenuClosed() {
  if (!MenuItem || !FMenuTracking) return false;
  FMenuTracking = false;
  Active = true;
  Increment = false;
  FFrame = CountFrames;
  return true;
}

// Start plays forward from frame 1 on the form's animation timer; Stop rests on frame 1.
void TspSkinAnimateObject::Start() {
  FInc = 25;
  FFrame = 1;
  Active = true;
  Increment = true;
  Parent->StartAnimationTimer();
}

void TspSkinAnimateObject::Stop() {
  SetFrame(1);
  Active = false;
  FInc = 25;
}

// FInc counts 25 per call, so with TimerInterval 100 the frame changes on every fourth call. A
// non-cycling forward run stops at the last frame and a backward run at frame 1; a cycling run
// wraps. True when the frame changed.
bool TspSkinAnimateObject::ChangeFrame() {
  if (FInc < TimerInterval) {
    FInc += 25;
    return false;
  }
  if (Increment) {
    SetFrame(FFrame + 1);
    if (!Cycle && FFrame == CountFrames) Active = false;
  } else {
    SetFrame(FFrame - 1);
    if (FFrame == 1) Active = false;
  }
  FInc = 25;
  return true;
}

// A pressed button with a pressed look redraws at once; otherwise the animation timer takes over.
void TspSkinAnimateObject::StartOrDraw() {
  if (FDown && !DownSkinRect.IsEmpty())
    DrawSelf();
  else
    Parent->StartAnimationTimer();
}

// For button-style objects not tracking a menu, entering plays forward and leaving plays back; the
// hint switches as on the standard button.
void TspSkinAnimateObject::MouseEnter() {
  if (Command != TStdCommand::cmDefault) {
    const bool restorable = Command == TStdCommand::cmRollUp ||
                            Command == TStdCommand::cmMinimize ||
                            Command == TStdCommand::cmMaximize;
    Hint = restorable && RestoreState() && !RestoreHint.empty() ? RestoreHint : FTempHint;
  }
  FMouseIn = true;
  if (!FMenuTracking && ButtonStyle) {
    Active = true;
    Increment = true;
    StartOrDraw();
  }
  if (RaiseEnter()) ShowLayer();
}

void TspSkinAnimateObject::MouseLeave() {
  // A second leave without an entry in between is ignored.
  if (!FMouseIn) return;
  FMouseIn = false;
  if (!FMenuTracking && ButtonStyle) {
    Active = true;
    Increment = false;
    StartOrDraw();
  }
  if (RaiseLeave()) HideLayer();
}

// The default and system-menu commands pop up MenuItem at the object, which is drawn as tracking
// first; a missing or empty menu counts as done. Other commands go to the form.
bool TspSkinAnimateObject::ExecuteCommand() {
  if (Command == TStdCommand::cmDefault || Command == TStdCommand::cmSysMenu) {
    if (!MenuItem || MenuItem->Count() == 0) return true;
    auto t = Token();
    FMenuTracking = true;
    DrawSelf();
    if (!Parent->PopupObjectMenu(this, MenuItem, Parent->ObjectScreenRect(ObjectRect), FPopupUp))
      return false;
    return t.Alive();
  }
  return Parent->ExecuteCommand(Command);
}

// The press is reported first. A pressed look then shows, and the system menu opens on the press,
// while other commands run on release.
void TspSkinAnimateObject::MouseDown(int x, int y, TMouseButton button) {
  auto t = Token();
  TspActiveSkinObject::MouseDown(x, y, button);
  if (!t) return;
  if (button == mbLeft && !DownSkinRect.IsEmpty()) {
    FFrame = CountFrames;
    FDown = true;
    DrawSelf();
  }
  if (Command == TStdCommand::cmSysMenu && FMouseIn && ButtonStyle && button == mbLeft)
    ExecuteCommand();
}

void TspSkinAnimateObject::MouseUp(int x, int y, TMouseButton button) {
  auto t = Token();
  TspActiveSkinObject::MouseUp(x, y, button);
  // While a menu is being tracked, a release does nothing more.
  if (!t || FMenuTracking) return;
  if (button == mbLeft && !DownSkinRect.IsEmpty()) {
    FDown = false;
    DrawSelf();
    Parent->StartAnimationTimer();
  }
  if (Command != TStdCommand::cmSysMenu && FMouseIn && ButtonStyle && button == mbLeft)
    ExecuteCommand();
}

void TspSkinAnimateObject::DblClick() {
  if (Command == TStdCommand::cmSysMenu) Parent->ExecuteCommand(TStdCommand::cmClose);
}

// Objects with a menu use the menu glow layer, as buttons that open menus do.
void TspSkinAnimateObject::ShowLayer() {
  if (MenuItem) {
    if (!HasSkin() || GlowLayerPictureIndex == -1 || !SD->ShowCaptionButtonGlowFrames()) return;
    IspGlowLayer* glow = Parent->GlowFor(true);
    const TBitmap* picture = SD->ActivePicture(GlowLayerPictureIndex);
    if (!glow || !picture || !WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
    const TRect r = Parent->ObjectScreenRect(ObjectRect);
    glow->ShowGlow(r.Left - GlowLayerOffsetX, r.Top - GlowLayerOffsetY, *picture,
                   SD->ActivePicture(GlowLayerMaskPictureIndex), GlowLayerAlphaBlendValue);
    return;
  }
  TspActiveSkinObject::ShowLayer();
}

void TspSkinAnimateObject::HideLayer() {
  if (IspGlowLayer* glow = Parent->GlowFor(MenuItem != nullptr)) glow->HideGlow();
}

// ---------------------------------------------------------------- TspSkinBitLabelObject

TspSkinBitLabelObject::TspSkinBitLabelObject(TspVelvora* parent, TspDataSkinBitLabel* d)
    : TspActiveSkinObject(parent, d) {
  // Symbols points into the record, which therefore has to outlive the label.
  if (!d) return;
  FTextValue = d->TextValue;
  SymbolWidth = d->SymbolWidth;
  SymbolHeight = d->SymbolHeight;
  Symbols = &d->Symbols;
  Transparent = d->Transparent;
  TransparentColor = d->TransparentColor;
}

void TspSkinBitLabelObject::SetTextValue(const std::string& value, bool update) {
  FTextValue = value;
  if (update) DrawSelf();
}

// Each code point is looked up in the rows of Symbols, and its row and column give its cell in the
// active picture, counted from the active rectangle's top-left. With row 0 "0123456789" and
// 8-pixel symbols, '7' comes from 56 pixels in. An unknown character leaves its cell as
// background, and the last cell is cut at the label's edge.
void TspSkinBitLabelObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  const int w = SkinRect.Width(), h = SkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    if (Picture) bc.CopyRect({0, 0, w, h}, *Picture, SkinRect);
    if (ActivePicture && Symbols && SymbolWidth > 0 && SymbolHeight > 0) {
      std::vector<std::vector<uint32_t>> lines;
      for (int i = 0; i < Symbols->Count(); ++i) lines.push_back(CodePoints((*Symbols)[i]));
      // Symbol sizes come from the skin: positions are worked out in 64 bits, and a symbol
      // outside the picture is not drawn.
      int64_t x = 0;
      for (uint32_t ch : CodePoints(FTextValue)) {
        if (x >= w) break;
        for (size_t row = 0; row < lines.size(); ++row) {
          const auto it = std::find(lines[row].begin(), lines[row].end(), ch);
          if (it == lines[row].end()) continue;
          const int64_t sx = ActiveSkinRect.Left + int64_t(SymbolWidth) * (it - lines[row].begin());
          const int64_t sy = ActiveSkinRect.Top + int64_t(SymbolHeight) * int64_t(row);
          if (sx < ActivePicture->Width() && sy < ActivePicture->Height())
            bc.BitBlt(int(x), 0, int(std::min<int64_t>(SymbolWidth, w - x)), SymbolHeight, *ActivePicture, int(sx),
                      int(sy));
          break;
        }
        x += SymbolWidth;
      }
    }
  }
  // A transparent label lays its bitmap over the form's main picture, with the transparent colour
  // left out.
  if (Transparent && Picture) {
    TBitmap bg(w, h);
    TCanvas gc(bg);
    gc.CopyRect({0, 0, w, h}, SD->Content().Picture, SkinRect);
    gc.TransparentBlt(0, 0, w, h, b, 0, 0, w, h, TransparentColor);
    c.Draw(ObjectRect.Left, ObjectRect.Top, bg);
  } else {
    c.Draw(ObjectRect.Left, ObjectRect.Top, b);
  }
}

// ---------------------------------------------------------------- TspSkinLabelObject

TspSkinLabelObject::TspSkinLabelObject(TspVelvora* parent, TspDataSkinLabel* d)
    : TspActiveSkinObject(parent, d) {
  if (!d) return;
  FTextValue = d->TextValue;
  FontName = d->FontName;
  FontStyle = d->FontStyle;
  FontHeight = d->FontHeight;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  Alignment = d->Alignment;
}

void TspSkinLabelObject::SetTextValue(const std::string& value, bool update) {
  FTextValue = value;
  if (update) DrawSelf();
}

// The state's picture fills the bitmap, and the text is aligned across it and centred vertically:
// 100 wide with text 40 wide, centring puts it at x 30.
void TspSkinLabelObject::Render(TBitmap& b, bool active) {
  TCanvas bc(b);
  const TRect all{0, 0, b.Width(), b.Height()};
  if (active && !ActiveSkinRect.IsEmpty() && ActivePicture)
    bc.CopyRect(all, *ActivePicture, ActiveSkinRect);
  else if (Picture)
    bc.CopyRect(all, *Picture, SkinRect);
  bc.Font().SetName(FontName);
  bc.Font().SetHeight(FontHeight);
  bc.Font().SetStyle(FontStyle);
  bc.Font().SetColor(active ? ActiveFontColor : FontColor);
  bc.SetBkMode(TRANSPARENT);
  const int tw = bc.TextWidth(FTextValue), th = bc.TextHeight(FTextValue);
  int x = 0;
  switch (Alignment) {
    case TAlignment::taLeftJustify: x = 0; break;
    case TAlignment::taRightJustify: x = all.Right - tw; break;
    case TAlignment::taCenter: x = all.Width() / 2 - tw / 2; break;
  }
  bc.TextOut(x, all.Height() / 2 - th / 2, FTextValue);
}

void TspSkinLabelObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  if (Active && ActiveSkinRect.IsEmpty() && FontColor == ActiveFontColor) return;
  TBitmap b(w, h);
  // During a fade both states are rendered at full size and blended.
  if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    TBitmap a(w, h);
    Render(b, false);
    Render(a, true);
    DrawMorph(c, b, a);
    return;
  }
  Render(b, Active);
  c.Draw(ObjectRect.Left, ObjectRect.Top, b);
}

void TspSkinLabelObject::MouseEnter() {
  FMouseIn = Active = true;
  // The label redraws only when hovering changes its look.
  if (!ActiveSkinRect.IsEmpty() || FontColor != ActiveFontColor) Redraw();
  RaiseEnter();
}

void TspSkinLabelObject::MouseLeave() {
  FMouseIn = Active = false;
  if (!ActiveSkinRect.IsEmpty() || FontColor != ActiveFontColor) Redraw();
  RaiseLeave();
}

// ---------------------------------------------------------------- TspSkinCaptionObject

TspSkinCaptionObject::TspSkinCaptionObject(TspVelvora* parent, TspDataSkinCaption* d)
    : TspActiveSkinObject(parent, d) {
  if (!d) return;
  FontName = d->FontName;
  FontStyle = d->FontStyle;
  FontHeight = d->FontHeight;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  ShadowColor = d->ShadowColor;
  ActiveShadowColor = d->ActiveShadowColor;
  Shadow = d->Shadow;
  Alignment = d->Alignment;
  TextRct = d->TextRct;
  DefaultCaption = d->DefaultCaption;
  LightColor = d->LightColor;
  ActiveLightColor = d->ActiveLightColor;
  Light = d->Light;
  StretchEffect = d->StretchEffect;
  AnimateSkinRect = d->AnimateSkinRect;
  // Frame counts are kept non-negative, intervals at least 25, and the glow radius within 0..64.
  FrameCount = std::max(d->FrameCount, 0);
  AnimateInterval = std::max(d->AnimateInterval, 25);
  InActiveAnimation = d->InActiveAnimation;
  VistaGlowEffect = d->VistaGlowEffect;
  VistaGlowInActiveEffect = d->VistaGlowInActiveEffect;
  GlowEffect = d->GlowEffect;
  GlowInActiveEffect = d->GlowInActiveEffect;
  GlowSize = std::clamp(d->GlowSize, 0, 64);
  GlowColor = d->GlowColor;
  GlowActiveColor = d->GlowActiveColor;
  GlowOffset = d->GlowOffset;
  ReflectionEffect = d->ReflectionEffect;
  ReflectionColor = d->ReflectionColor;
  ReflectionActiveColor = d->ReflectionActiveColor;
  ReflectionOffset = d->ReflectionOffset;
}

// Becoming active runs the frames up from 1. Becoming inactive runs them down from the last when
// the record animates the inactive caption; otherwise no frame shows.
void TspSkinCaptionObject::RestartAnimation(bool active) {
  if (!EnableAnimation()) return;
  CurrentFrame = active ? 1 : InActiveAnimation ? FrameCount : 0;
  FIncTime = 25;
  Parent->StartAnimationTimer();
}

bool TspSkinCaptionObject::EnableAnimation() const {
  return HasSkin() && SD->EnableSkinEffects() && !AnimateSkinRect.IsEmpty() && FrameCount > 0;
}

// Returns true while frames remain, including ticks that only count the interval, so the timer
// keeps running; the interval is counted 25 per tick, as for the animated buttons.
bool TspSkinCaptionObject::AnimationTick() {
  if (!EnableAnimation()) return false;
  const bool active = FormActive();
  const bool pending = active ? CurrentFrame < FrameCount : CurrentFrame > 0;
  if (!pending) return false;
  if (FIncTime < AnimateInterval) {
    FIncTime += 25;
    return true;
  }
  CurrentFrame += active ? 1 : -1;
  FIncTime = 25;
  DrawSelf();
  return true;
}

void TspSkinCaptionObject::SetTextValue(const std::string& value) {
  FTextValue = value;
  DrawSelf();
}

// The caption follows the form's active state at each draw.
void TspSkinCaptionObject::Draw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  Active = FormActive();
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  const bool clientMode = !Parent->SupportNCArea();
  TBitmap b(w, h);
  const TRect all{0, 0, w, h};
  // The fixed ends come from the skin's corner points: with SkinRect.Left 0 and LTPoint.X 30, the
  // left 30 columns keep their size.
  const int lo = std::max(SD->Content().LTPoint.X - SkinRect.Left, 0);
  const int ro = std::max(SkinRect.Right - SD->Content().RTPoint.X, 0);
  // The animation's frame: cells stacked when the strip is taller than the caption, else side
  // by side; frame k of n is the k-th of n equal parts.
  const bool animating = EnableAnimation() && (Active || InActiveAnimation) && !clientMode;
  if (!animating) CurrentFrame = 0;
  const TBitmap* framePicture = ActivePicture ? ActivePicture : Picture;
  TRect frame;
  // With a 300 x 20 strip, a 20-high caption and 3 frames, the cells lie side by side and are 100
  // wide, frame 2 spanning 100..200.
  if (animating && CurrentFrame >= 1 && CurrentFrame <= FrameCount && framePicture) {
    const TRect& a = AnimateSkinRect;
    if (a.Height() > SkinRect.Height()) {
      const int fh = a.Height() / FrameCount;
      frame = {a.Left, a.Top + (CurrentFrame - 1) * fh, a.Right, a.Top + CurrentFrame * fh};
    } else {
      const int fw = a.Width() / FrameCount;
      frame = {a.Left + (CurrentFrame - 1) * fw, a.Top, a.Left + CurrentFrame * fw, a.Bottom};
    }
  }
  // An animation frame beats the active look; either one replaces the normal background.
  const bool useFrame = !frame.IsEmpty();
  const bool useActive = !useFrame && Active && !ActiveSkinRect.IsEmpty() && ActivePicture;
  if (useFrame)
    CreateHSkinImage(lo, ro, b, *framePicture, frame, w, h, StretchEffect);
  else if (useActive)
    CreateHSkinImage(lo, ro, b, *ActivePicture, ActiveSkinRect, w, h, StretchEffect);
  TCanvas bc(b);
  if (!useActive && !useFrame) {
    if ((clientMode || update) && Picture)
      bc.CopyRect(all, *Picture, SkinRect);
    else  // the background already shows the caption: only the text goes on
      bc.CopyRect(all, c, ObjectRect);
  }
  PaintText(b, bc);
  c.Draw(ObjectRect.Left, ObjectRect.Top, b);
}

// The form's caption is shown, unless the object draws in the client area without DefaultCaption,
// when its own text is used. The text area grows with the object's extra width, the text is fitted
// to it, and an odd text height moves it up a pixel. Light goes up-left and shadow down-right,
// before the text itself.
void TspSkinCaptionObject::PaintText(TBitmap& b, TCanvas& bc) {
  const bool clientMode = !Parent->SupportNCArea();
  const int w = b.Width();
  const TRect all{0, 0, w, b.Height()};
  std::string text = DefaultCaption || !clientMode ? Parent->Form()->Caption() : FTextValue;
  TRect tr = TextRct.IsEmpty() ? all : TextRct;
  tr.Right += w - SkinRect.Width();
  bc.Font().SetName(FontName);
  bc.Font().SetHeight(FontHeight);
  bc.Font().SetStyle(FontStyle);
  bc.SetBkMode(TRANSPARENT);
  text = CorrectTextByWidth(bc, text, tr.Width());
  const int tw = bc.TextWidth(text);
  int x = tr.Left;
  if (Alignment == TAlignment::taRightJustify) x = tr.Right - tw;
  if (Alignment == TAlignment::taCenter) x = tr.Left + tr.Width() / 2 - tw / 2;
  const int th = bc.TextHeight(text);
  int y = tr.Top + tr.Height() / 2 - th / 2;
  if (th % 2) --y;
  if (Light) {
    bc.Font().SetColor(Active ? ActiveLightColor : LightColor);
    bc.TextOut(x - 1, y - 1, text);
  }
  if (Shadow) {
    bc.Font().SetColor(Active ? ActiveShadowColor : ShadowColor);
    bc.TextOut(x + 1, y + 1, text);
  }
  DrawCaptionText(b, bc, text, x, y);
}

// Works on the 32-bit frame picture passed in rather than on the canvas, so the text lands in the
// picture the frame is built from.
void TspSkinCaptionObject::DrawAlpha(TCanvas&, TBitmap& picture) {
  if (!HasSkin()) return;
  Active = FormActive();
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  // The frame's own pixels under the text, alpha and all: the text goes over them and they
  // go back.
  TBitmap b(w, h, TPixelFormat::pf32bit);
  b.Fill(0);
  const piece::Box at{ObjectRect.Left, ObjectRect.Top, ObjectRect.Right, ObjectRect.Bottom};
  piece::Copy(b, {0, 0, w, h}, picture, at);
  {
    TCanvas bc(b);
    PaintText(b, bc);
  }
  piece::Copy(picture, at, b, {0, 0, w, h});
}

namespace {

// The text in white on black at (x, y), as a mask as large as b.
TspBitmap TextMask(const TBitmap& b, const TCanvas& bc, const std::string& text, int x, int y) {
  // Opaque black with white text in the same font, so one colour byte of each pixel reads as the
  // text's coverage.
  TspBitmap mask;
  mask.SetSize(b.Width(), b.Height());
  mask.Clear(0xFF000000u);
  TCanvas& mc = mask.GetCanvas();
  mc.Font() = bc.Font();
  mc.Font().SetColor(0xFFFFFF);
  mc.SetBkMode(TRANSPARENT);
  mc.TextOut(x, y, text);
  return mask;
}

// colour blended into b's pixel at (x, y) by alpha 0..255.
void BlendPixel(TBitmap& b, int x, int y, TColor colour, int alpha) {
  // TColor keeps red in its low byte while the pixel keeps it in bits 16..23, so the channels are
  // swapped when read. Each channel is mixed with rounding: from 0 to 255 at alpha 128 gives 128.
  // The pixel ends opaque.
  if (alpha <= 0) return;
  alpha = std::min(alpha, 255);
  const uint32_t c = static_cast<uint32_t>(ColorToRGB(colour));
  const int cr = c & 0xFF, cg = (c >> 8) & 0xFF, cb = (c >> 16) & 0xFF;
  const uint32_t p = b.Pixel(x, y);
  auto mix = [alpha](int from, int to) { return (from * (255 - alpha) + to * alpha + 127) / 255; };
  const int r = mix((p >> 16) & 0xFF, cr), g = mix((p >> 8) & 0xFF, cg), bl = mix(p & 0xFF, cb);
  b.SetPixel(x, y, 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(bl));
}

}  // namespace

// Reflection takes precedence over glow; the text itself is drawn last, in the state's colour.
void TspSkinCaptionObject::DrawCaptionText(TBitmap& b, TCanvas& bc, const std::string& text, int x,
                                           int y) {
  const TColor textColour = Active ? ActiveFontColor : FontColor;
  const int w = b.Width(), h = b.Height();
  if (ReflectionEffect && !text.empty()) {
    // The text mirrored below itself, fading out downwards.
    const int th = std::max(1, bc.TextHeight(text));
    const TspBitmap mask = TextMask(b, bc, text, x, y);
    const TColor colour = Active ? ReflectionActiveColor : ReflectionColor;
    // Row i of the reflection copies text row th - 1 - i, so the text's bottom row comes first,
    // and its strength falls from 128 towards 0: with 10-pixel text, row 0 is at 128 and row 9 at
    // 12 of 255.
    const int top = y + th + ReflectionOffset;
    for (int i = 0; i < th; ++i) {
      const int from = y + th - 1 - i, to = top + i;
      if (from < 0 || from >= h || to < 0 || to >= h) continue;
      const int fade = 128 * (th - i) / th;
      for (int px = 0; px < w; ++px)
        BlendPixel(b, px, to, colour, int((mask.Pixel(px, from) >> 16) & 0xFF) * fade / 255);
    }
  } else if (!text.empty() && ((VistaGlowEffect && (Active || VistaGlowInActiveEffect)) ||
                               (GlowEffect && (Active || GlowInActiveEffect)))) {
    // A soft halo: the text blurred by the glow's radius, twice as strong, in the glow colour.
    const bool vista = VistaGlowEffect && (Active || VistaGlowInActiveEffect);
    // The vista glow is white, at least 6 wide and not offset. Coverage is doubled, so a blurred
    // value of 128 or more covers fully.
    const int size = vista ? std::max(GlowSize, 6) : GlowSize;
    const TColor colour = vista ? TColor(0xFFFFFF) : Active ? GlowActiveColor : GlowColor;
    const int offset = vista ? 0 : GlowOffset;
    TspBitmap mask = TextMask(b, bc, text, x + offset, y + offset);
    BlurBitmap(mask, size);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        BlendPixel(b, px, py, colour, 2 * int((mask.Pixel(px, py) >> 16) & 0xFF));
  }
  bc.Font().SetColor(textColour);
  bc.TextOut(x, y, text);
}

// Without a skinned non-client area, a left press on the caption starts dragging the form, unless
// it is maximised or dragging is off.
void TspSkinCaptionObject::MouseDown(int x, int y, TMouseButton button) {
  if (!Parent->SupportNCArea() && button == mbLeft && !Parent->IsMaximized() &&
      Parent->NCDraggAble)
    Parent->BeginClientDrag();
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinCaptionObject::MouseUp(int x, int y, TMouseButton button) {
  // Any left release ends a client drag.
  if (button == mbLeft) Parent->EndClientDrag();
  TspActiveSkinObject::MouseUp(x, y, button);
}

void TspSkinCaptionObject::MouseEnter() {
  FMouseIn = true;
  RaiseEnter();
}

void TspSkinCaptionObject::MouseLeave() {
  FMouseIn = false;
  RaiseLeave();
}

// The window command of a standard or animated button; any other object has none.
std::optional<TStdCommand> ObjectCommand(const TspActiveSkinObject* o) {
  if (const auto* b = dynamic_cast<const TspSkinStdButtonObject*>(o)) return b->Command;
  if (const auto* a = dynamic_cast<const TspSkinAnimateObject*>(o)) return a->Command;
  return std::nullopt;
}

// One button per command, in a fixed order with close first: for each command, the first visible
// object cut from the active picture that has it. Commands with no such object are left out, and
// system-menu and default buttons never appear.
std::vector<TspActiveSkinObject*> OrderedCaptionButtons(
    const std::vector<std::unique_ptr<TspActiveSkinObject>>& objects) {
  std::vector<TspActiveSkinObject*> out;
  for (TStdCommand want : {TStdCommand::cmClose, TStdCommand::cmMaximize, TStdCommand::cmMinimize,
                           TStdCommand::cmRollUp, TStdCommand::cmMinimizeToTray})
    for (const auto& o : objects)
      if (o->Visible && o->SkinRectInAPicture && ObjectCommand(o.get()) == want) {
        out.push_back(o.get());
        break;
      }
  return out;
}

}  // namespace velvora::engine
