#pragma once
// Menus: a tree of items under a root item, command dispatch (WM_COMMAND's id finds the item
// and runs it), shortcut lookup and the image list items draw from.

#include <memory>
#include <vector>

#include "platform/vcl/MenuItem.h"

namespace velvora::platform {

class TImageList;

// A listener to a menu's changes (ListenChanges); dropping the handle, or Stop, ends it.
// The menu may go first: the handle then simply hears nothing more. Other menus (the skinned
// images menu) keep their listeners the same way, through Start and Tell.
class TMenuChangeListening {
 public:
  TMenuChangeListening() = default;
  TMenuChangeListening(TMenuChangeListening&&) noexcept = default;
  TMenuChangeListening& operator=(TMenuChangeListening&& other) noexcept {
    Stop();
    FEntry = std::move(other.FEntry);
    return *this;
  }
  ~TMenuChangeListening() { Stop(); }
  void Stop() {
    if (FEntry) FEntry->Listener = nullptr;
    FEntry.reset();
  }
  bool Listening() const { return FEntry != nullptr; }

  struct TEntry {
    TNotifyEvent Listener;  // empty once stopped
  };
  using TEntries = std::vector<std::shared_ptr<TEntry>>;

  // Adds listener to a menu's listeners (dropping the stopped ones).
  [[nodiscard]] static TMenuChangeListening Start(TEntries& listeners, TNotifyEvent listener);
  // Tells every listener of a copy taken before the sender may have gone, in the order they
  // started; one stopped meanwhile hears nothing.
  static void Tell(const TEntries& listeners, TObject* sender);

 private:
  explicit TMenuChangeListening(std::shared_ptr<TEntry> entry) : FEntry(std::move(entry)) {}
  std::shared_ptr<TEntry> FEntry;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  TMenuItem& Items() { return *FItems; }
  const TMenuItem& Items() const { return *FItems; }
  TImageList* Images() const { return FImages.Get(); }
  void SetImages(TImageList* images);
  // Separators are cleaned up (RethinkLines) before the menu is shown.
  bool AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(bool value) { FAutoLineReduction = value; }

  // Runs the item with this command id; false when the menu has none.
  virtual bool DispatchCommand(uint16_t command);
  virtual TMenuItem* FindItem(uint16_t command);
  // Runs the item with this shortcut (visible and enabled); false when there is none.
  bool IsShortCut(TShortCut shortCut);
  // Keyboard shortcuts go through the window core's accelerators: the table holds the items a
  // key can reach now (visible and enabled, the first item with a shortcut wins), and a match
  // sends WM_COMMAND (HIWORD 1) to target, whose command dispatch runs the item. The table is
  // built again when the items changed.
  HACCEL ShortCutTable();
  bool TranslateShortCut(HWND target, const MSG& msg);

  // Every menu alive, in creation order (commands from popup windows are matched here).
  static const std::vector<TMenu*>& AllMenus();

  // Something about the items changed (an item's caption, state, visibility, the tree, the
  // image list, a merged menu). OnChange belongs to the program; parts of the system that show
  // the menu listen beside it, each with its own handle.
  TNotifyEvent OnChange;
  [[nodiscard]] TMenuChangeListening ListenChanges(TNotifyEvent listener);
  // Tells OnChange and every listener (in the order they started listening).
  void Changed();

 protected:
  // The items a shortcut may reach, in search order.
  virtual void CollectShortCuts(std::vector<ACCEL>& out, std::vector<TShortCut>& seen);
  static void CollectItemShortCuts(TMenuItem& parent, std::vector<ACCEL>& out,
                                   std::vector<TShortCut>& seen);
  static void AddShortCut(TMenuItem& item, std::vector<ACCEL>& out, std::vector<TShortCut>& seen);

 private:
  friend class TMenuItem;
  std::unique_ptr<TMenuItem> FItems;
  TComponentRef<TImageList> FImages;
  bool FAutoLineReduction = true;
  HACCEL FShortCuts = nullptr;
  std::vector<ACCEL> FShortCutEntries;
  TMenuChangeListening::TEntries FListeners;
};

// The command id pool: ids from 0x100 up, so that IDOK and IDCANCEL never name an item.
uint16_t AllocateMenuCommand();
void ReleaseMenuCommand(uint16_t command);

}  // namespace velvora::platform
