#pragma once
// The skin-drawn main menu of a skinned form: one TspSkinMainMenuItem per visible top-level
// item of the form's main menu, all built from the skin's one "MAINMENUITEM" record and laid
// out left to right in the skin's main-menu rectangle (an item that does not fit is hidden).
// A press on an item with sub-items opens them as a skinned menu below it (above it when the
// skin says so) and puts the form in main-menu mode; while that mode lasts the pointer and the
// arrow keys move between the items as on a menu bar. An item without sub-items runs its
// command. The items follow the menu: they are built again when it changes.
//
// The form owns the items like its other objects (they come last in its object list); the menu
// items they show are held by reference and may be freed by the program at any time.

#include <string>

#include "engine/form/objects/ActiveSkinObject.h"
#include "platform/base/Component.h"

namespace velvora::engine {

class TspVelvora;

class TspSkinMainMenuItem : public TspActiveSkinObject {
 public:
  // data: the "MAINMENUITEM" record; item: the top-level menu item shown.
  TspSkinMainMenuItem(TspVelvora* parent, const TspDataSkinMainMenuItem* data, TMenuItem* item);

  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanMorphing() override;

  // Pressed (its sub-menu is open); draws.
  void SetDown(bool value);
  bool IsMainMenuItem() const override { return true; }
  bool ObjectMenuClosed() override {
    if (!FDown) return false;
    SetDown(false);
    return true;
  }
  bool Down() const { return FDown; }
  // The item opens a sub-menu (it has visible sub-items).
  bool HasSubItems() const;
  // The caption's accelerator, upper-cased (0: none).
  uint32_t Accelerator() const;
  // Width at the current caption: the record's picture less its text area plus the text.
  int ItemWidth() const;
  TMenuItem* MenuItem() const { return FMenuItem.Get(); }
  // Lit by the keyboard in main-menu mode, as under the pointer (the caller draws).
  void SetLit(bool value) { FActive = value; }

  // Whether the item has room in the bar: one without is hidden and dead to the pointer until
  // it fits again, then enabled as it was.
  void SetFits(bool fits);

 private:
  // From the record: the caption's font and colours, its text area, the pressed look and the
  // fixed ends of the picture.
  bool OldEnabled = true;
  std::string FontName;
  int FontHeight = 13;
  platform::TFontStyles FontStyle = 0;
  TColor UnEnabledFontColor = 0, FontColor = 0, ActiveFontColor = 0, DownFontColor = 0;
  TRect TextRct, DownRect;
  int LO = 0, RO = 0;

  // The item's picture from source with the caption in colour, at the object's size.
  TBitmap Render(const TRect& source, TColor colour) const;
  TColor TextColour() const;

  TspVelvora* FForm;
  bool FDown = false;
  platform::TComponentRef<TMenuItem> FMenuItem;
};

// The main-menu item o is (o says so), else null.
inline TspSkinMainMenuItem* AsMainMenuItem(TspActiveSkinObject* o) {
  return o && o->IsMainMenuItem() ? static_cast<TspSkinMainMenuItem*>(o) : nullptr;
}

}  // namespace velvora::engine
