#pragma once
// What a skin object needs of the form it lives on: the skin, the form's state, drawing and
// timers, glows and menus, window commands, and the events it raises. The skinned form
// implements it; an object reaches nothing else of the form.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skindata/SkinTypes.h"
#include "platform/base/Geometry.h"
#include "platform/base/Liveness.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/VclTypes.h"

namespace velvora::platform {
class TImageList;
class TMenuItem;
class TPopupMenu;
}  // namespace velvora::platform

namespace velvora::engine {

class TspSkinData;
class TspActiveSkinObject;

// One glow picture beside an object (the layer windows implement it).
class IspGlowLayer {
 public:
  virtual ~IspGlowLayer() = default;
  // picture and mask belong to the skin; alpha 0..255; x, y screen position.
  virtual void ShowGlow(int x, int y, const platform::TBitmap& picture,
                        const platform::TBitmap* mask, int alpha) = 0;
  virtual void HideGlow() = 0;
};

// What the caption menu button shows and opens, as the form's properties say now.
class TspMenuButtonContent {
 public:
  TspMenuButtonContent(std::string caption, platform::TImageList* images, int imageIndex,
                       int margin, int spacing, int width, platform::TPopupMenu* popupMenu)
      : FCaption(std::move(caption)), FImages(images), FImageIndex(imageIndex), FMargin(margin),
        FSpacing(spacing), FWidth(width), FPopupMenu(popupMenu) {}
  const std::string& Caption() const { return FCaption; }
  // The image beside the caption (none: text only).
  platform::TImageList* Images() const { return FImages; }
  int ImageIndex() const { return FImageIndex; }
  // From the text area's left; -1: centred.
  int Margin() const { return FMargin; }
  // Between image and caption.
  int Spacing() const { return FSpacing; }
  int Width() const { return FWidth; }
  platform::TPopupMenu* PopupMenu() const { return FPopupMenu; }

 private:
  std::string FCaption;
  platform::TImageList* FImages;
  int FImageIndex, FMargin, FSpacing, FWidth;
  platform::TPopupMenu* FPopupMenu;
};

class IspSkinObjectHost {
 public:
  // --- The skin and the form's state
  virtual TspSkinData* SkinData() const = 0;
  virtual bool FormActive() const = 0;
  virtual bool IsMaximized() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool RollUpState() const = 0;
  // The form is the application's main form (it minimizes for good, without a restore look).
  virtual bool IsMainForm() const = 0;
  // Non-client mode (else the whole window is the skin picture, client mode).
  virtual bool SupportNCArea() const = 0;
  // A full layered border draws the frame's objects from their alpha images: no morphing.
  virtual bool FullLayeredBorder() const = 0;
  virtual const std::string& FormCaption() const = 0;
  // The form's icon, and whether the system-menu button shows it instead of its picture.
  virtual const platform::TBitmap& FormIcon() const = 0;
  virtual bool ShowsFormIcon() const = 0;
  virtual TspMenuButtonContent MenuButtonContent() const = 0;

  // --- Drawing and timers
  // The object drawn where it lives, now.
  virtual void DrawSkinObject(TspActiveSkinObject* object) = 0;
  virtual void StartMorphTimer() = 0;
  virtual void StartAnimationTimer() = 0;
  // The screen rectangle of a rectangle in object coordinates.
  virtual TRect ObjectScreenRect(const TRect& r) const = 0;
  // The glow layer for objects with (menuObject) or without a menu; null: no glow.
  virtual IspGlowLayer* GlowFor(bool menuObject) const = 0;

  // --- The other objects: a watch that turns false when they are freed (a skin change, the
  // form's end), and the list (a button of a group releases the others).
  virtual platform::TWatch ObjectsToken() const = 0;
  virtual const std::vector<std::unique_ptr<TspActiveSkinObject>>& ObjectList() const = 0;

  // --- What the user did. Each may run program code: the caller checks ObjectsToken after.
  // Opens items as a menu for object under screenRect; false when the objects are gone after.
  virtual bool PopupObjectMenu(TspActiveSkinObject* object, platform::TMenuItem* items,
                               const TRect& screenRect, bool popupUp) = 0;
  // The system menu's items for the current state (null when the form has it disabled).
  virtual platform::TMenuItem* SystemMenuItems() = 0;
  // A caption button's window command; false when the objects are gone afterwards.
  virtual bool ExecuteCommand(TStdCommand command) = 0;
  // A press and a release on the caption (a client-mode form may start or end a drag).
  virtual void CaptionPressed(platform::TMouseButton button) = 0;
  virtual void CaptionReleased(platform::TMouseButton button) = 0;
  // The program's events.
  virtual void DoMouseDown(const TspActiveSkinObject& o, int x, int y, platform::TMouseButton b) = 0;
  virtual void DoMouseUp(const TspActiveSkinObject& o, int x, int y, platform::TMouseButton b) = 0;
  virtual void DoMouseMove(const TspActiveSkinObject& o, int x, int y) = 0;
  virtual void DoMouseEnter(const TspActiveSkinObject& o) = 0;
  virtual void DoMouseLeave(const TspActiveSkinObject& o) = 0;
  virtual void DoPaint(const TspActiveSkinObject& o, platform::TCanvas& c) = 0;
  virtual void DoSwitch(const TspActiveSkinObject& o, TSwitchState s) = 0;
  virtual void DoTrackBar(const TspActiveSkinObject& o, int value) = 0;
  virtual void DoRegulator(const TspActiveSkinObject& o, int value) = 0;

 protected:
  ~IspSkinObjectHost() = default;
};

}  // namespace velvora::engine
