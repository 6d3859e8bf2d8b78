#pragma once
// Menus: a tree of items under a root item, command dispatch (WM_COMMAND's id finds the item
// and runs it), shortcut lookup and the image list items draw from.

#include <vector>

#include "platform/vcl/MenuItem.h"

namespace velvora::platform {

class TImageList;

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  TMenuItem& Items() { return *FItems; }
  const TMenuItem& Items() const { return *FItems; }
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* images);
  // Separators are cleaned up (RethinkLines) before the menu is shown.
  bool AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(bool value) { FAutoLineReduction = value; }

  // Runs the item with this command id; false when the menu has none.
  virtual bool DispatchCommand(uint16_t command);
  virtual TMenuItem* FindItem(uint16_t command);
  // Runs the item with this shortcut (visible and enabled); false when there is none.
  virtual bool IsShortCut(TShortCut shortCut);

  // Every menu alive, in creation order (commands from popup windows are matched here).
  static const std::vector<TMenu*>& AllMenus();

  // Something about the items changed.
  TNotifyEvent OnChange;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TMenuItem;
  std::unique_ptr<TMenuItem> FItems;
  TImageList* FImages = nullptr;
  bool FAutoLineReduction = true;
};

// The command id pool: ids from 0x100 up, so that IDOK and IDCANCEL never name an item.
uint16_t AllocateMenuCommand();
void ReleaseMenuCommand(uint16_t command);

}  // namespace velvora::platform
