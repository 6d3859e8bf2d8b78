#pragma once
// A form's menu bar. Another main menu can be merged in: its top-level items take the place of
// this menu's items of the same GroupIndex and are sorted in by GroupIndex. The menu's own
// items are not moved; MergedItems gives the bar as it shows.

#include <vector>

#include "platform/vcl/Menu.h"

namespace velvora::platform {

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;

  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  TMainMenu* MergedMenu() const { return FMerged.Get(); }
  // The top-level items of the bar, merged menu included, by GroupIndex.
  std::vector<TMenuItem*> MergedItems();

  bool DispatchCommand(uint16_t command) override;
  TMenuItem* FindItem(uint16_t command) override;
 protected:
  void CollectShortCuts(std::vector<ACCEL>& out, std::vector<TShortCut>& seen) override;

 private:
  TComponentRef<TMainMenu> FMerged;  // a merged menu that goes unmerges itself (OnChange)
};

}  // namespace velvora::platform
