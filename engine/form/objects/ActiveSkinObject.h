#pragma once
// The live objects a skinned form builds from its skin's object records. Each knows its
// rectangle on the window, draws itself from the skin pictures in its state and reports to its
// host form, which raises the program's events. Pictures are borrowed from the skin data; the
// form owns the objects.
//
// Event handlers may rebuild the objects (a skin change) or free the form: object code that
// goes on after raising an event checks the host's object token first.

#include <optional>
#include <string>

#include "engine/form/objects/SkinObjectHost.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/VclTypes.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TCanvas;
using platform::TMenuItem;
using platform::TMouseButton;

// The hints of an object that stands for a window command (a caption button, an animation in
// its place): the command's text and the one shown while the window is in the state the command
// undoes (maximized, minimized, rolled up: "Restore").
class TspCommandHints {
 public:
  TspCommandHints() = default;
  TspCommandHints(std::string hint, std::string restoreHint)
      : FHint(std::move(hint)), FRestoreHint(std::move(restoreHint)) {}
  // The text to show for command now (restoreState: the window is in the state it undoes).
  const std::string& For(TStdCommand command, bool restoreState) const {
    const bool restorable = command == TStdCommand::cmRollUp ||
                            command == TStdCommand::cmMinimize ||
                            command == TStdCommand::cmMaximize;
    return restorable && restoreState && !FRestoreHint.empty() ? FRestoreHint : FHint;
  }

 private:
  std::string FHint, FRestoreHint;
};

class TspActiveSkinObject {
 public:
  TspActiveSkinObject(IspSkinObjectHost* host, const TspDataSkinObject* data);
  virtual ~TspActiveSkinObject() = default;
  TspActiveSkinObject(const TspActiveSkinObject&) = delete;
  TspActiveSkinObject& operator=(const TspActiveSkinObject&) = delete;

  // --- What the form asks of every object
  const std::string& IDName() const { return FIDName; }
  const std::string& Hint() const { return FHint; }
  // Where the object is on the window; the form's layout places it.
  const TRect& ObjectRect() const { return FObjectRect; }
  void SetObjectRect(const TRect& r) { FObjectRect = r; }
  // The object's normal look in the skin (its size before the layout).
  const TRect& SkinRect() const { return FSkinRect; }
  const TRect& ActiveSkinRect() const { return FActiveSkinRect; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // Hot (the pointer over it, or on for a switch, or the form active for a caption).
  bool Active() const { return FActive; }
  bool MouseIn() const { return FMouseIn; }
  // The object belongs to the rolled-up strip (drawn from the roll-up picture).
  bool RollUp() const { return FRollUp; }
  int CursorIndex() const { return FCursorIndex; }
  // The normal look is cut from the active picture (caption buttons are).
  bool SkinRectInAPicture() const { return FSkinRectInAPicture; }

  // --- Kinds the frame's layout and pointer routing tell apart; every other object says no.
  virtual bool IsCaption() const { return false; }
  // A standard caption button (a window command's button, or a custom one with cmDefault).
  virtual bool IsStdButton() const { return false; }
  virtual bool IsCaptionMenuButton() const { return false; }
  // An item of the skin-drawn main menu.
  virtual bool IsMainMenuItem() const { return false; }
  // The window command of a caption button: a standard button's, or an animation's that
  // stands for one; nullopt for every other object.
  virtual std::optional<TStdCommand> WindowCommand() const { return std::nullopt; }

  // X, Y relative to ObjectRect's top-left.
  virtual bool InObjectMask(int x, int y);
  virtual void Redraw();
  virtual void ShowLayer();
  virtual void HideLayer();
  virtual bool MustParentUpdate() { return false; }
  // Draws the object onto a picture with per-pixel alpha (the top picture of a full layered
  // border, whose canvas c is): from its alpha images, keeping the picture's alpha around it.
  // Nothing in the base.
  virtual void DrawAlpha(TCanvas&, TBitmap&) {}
  // update: the whole object must be painted (else a normal-state object that the background
  // picture already shows paints nothing).
  virtual void Draw(TCanvas& c, bool update);
  virtual void DblClick() {}
  // X, Y in ObjectRect's coordinate space.
  virtual void MouseDown(int x, int y, TMouseButton button);
  virtual void MouseUp(int x, int y, TMouseButton button);
  virtual void MouseMove(int x, int y);
  // The wheel turned over the object by delta (multiples of 120, positive away from the user):
  // true when the object took it (a value object moves its value).
  virtual bool MouseWheel(int /*delta*/) { return false; }
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual bool CanMorphing();
  // The frame went inactive: nothing on it stays hot or pressed (nothing in the base).
  virtual void DropHotAndDown() {}
  // One tick of the form's animation timer; true while the object still animates.
  virtual bool AnimationTick() { return false; }
  // The hints of a caption button in the user's language: for its command, and for its
  // restore look (nothing for other objects).
  virtual void SetCommandHints(const std::string&, const std::string&) {}
  // Opens items (a menu's items; null: none) on a press from now on, above the object with
  // popupUp; false for an object that opens no menu (it is left as it is).
  virtual bool LinkMenu(TMenuItem*, bool) { return false; }
  // The menu this object opened closed: it comes up (an animation plays back on the form's
  // animation timer). False when it had no menu open.
  virtual bool ObjectMenuClosed() { return false; }
  // A button of group `group` that is down comes up; false for every other object.
  virtual bool ComeUpInGroup(int) { return false; }

  bool EnableMorphing() const;
  void DoMorphing();
  double MorphKf() const { return FMorphKf; }
  void SetMorphKf(double value);

 protected:
  // The skin is loaded (drawing does nothing otherwise).
  bool HasSkin() const;
  bool FormActive() const;
  // Draws itself where it lives, through the form.
  void DrawSelf();
  platform::TWatch Token() const;
  // The normal picture: SkinRect of ActivePicture when it lies there, else of Picture.
  const TBitmap* NormalPicture() const;
  // Copies r of picture onto ObjectRect, stretching when the sizes differ.
  void CopyToObject(TCanvas& c, const TBitmap* picture, const TRect& r) const;
  // Blend of two ObjectRect-sized renderings at MorphKf, drawn at ObjectRect.TopLeft.
  void DrawMorph(TCanvas& c, const TBitmap& normal, const TBitmap& active) const;
  // r of picture stretched to the object's size.
  TBitmap ObjectSized(const TBitmap* picture, const TRect& r) const;
  // Raises the base mouse events; false when the objects are gone afterwards.
  bool RaiseEnter();
  bool RaiseLeave();
  // The pointer came (in) or went over an object whose look does not follow it: MouseIn (and
  // Active with lit) follow, the program hears of it.
  void HoverQuietly(bool in, bool lit);
  // The glow picture beside the object, in the layer for objects with (menuObject) or
  // without a menu.
  void ShowGlow(bool menuObject);

  // The state every kind of object draws from.
  IspSkinObjectHost* FHost;
  TspSkinData* FSD = nullptr;
  double FMorphKf = 0;
  bool FMouseIn = false;
  const TBitmap* FPicture = nullptr;
  const TBitmap* FActivePicture = nullptr;
  const TBitmap* FActiveMaskPicture = nullptr;
  std::string FIDName;
  std::string FHint;
  TRect FSkinRect, FActiveSkinRect, FInActiveSkinRect;
  bool FMorphing = false;
  TMorphKind FMorphKind = TMorphKind::mkDefault;
  TRect FObjectRect;
  bool FActive = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FSkinRectInAPicture = false;

 private:
  int FCursorIndex = -1;
  bool FRollUp = false;
  int FGlowLayerPictureIndex = -1, FGlowLayerMaskPictureIndex = -1;
  int FGlowLayerOffsetX = 0, FGlowLayerOffsetY = 0;
  int FGlowLayerAlphaBlendValue = 255;
};

// A program-drawn object: the form's OnPaintEvent paints it.
class TspUserObject : public TspActiveSkinObject {
 public:
  using TspActiveSkinObject::TspActiveSkinObject;
  void Draw(TCanvas& c, bool update) override;
};

}  // namespace velvora::engine
