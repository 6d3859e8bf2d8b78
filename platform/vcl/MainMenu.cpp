/*
 * Builds a main menu's bar from its own top-level items plus, when one is merged, the items of
 * another main menu. Command lookup and shortcut collection both run through that combined list.
 * Merging only records the other menu and announces a change; nothing is moved between the trees.
 */
#include "platform/vcl/MainMenu.h"

#include <algorithm>

namespace velvora::platform {

TMainMenu::TMainMenu(TComponent* owner)
    : TMenu(owner), FMerged([this] { Changed(); }) {}

TMainMenu::~TMainMenu() = default;

void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == this) return;
  FMerged = menu;
  Changed();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  // Only the menu that is currently merged is unmerged; any other pointer is ignored.
  if (menu && menu == FMerged) Merge(nullptr);
}

std::vector<TMenuItem*> TMainMenu::MergedItems() {
  std::vector<TMenuItem*> items;
  const TMenuItem& own = Items();
  if (!FMerged) {
    for (int i = 0; i < own.Count(); ++i) items.push_back(own.Items(i));
    return items;
  }
  const TMenuItem& other = FMerged->Items();
  // An own item drops out when the merged menu has any item with its GroupIndex. For example, own
  // groups 0, 1, 2 and merged groups 1, 5 give 0, merged 1, 2, 5; stable_sort keeps each menu's
  // order within a group.
  auto replaced = [&](uint8_t group) {
    for (int i = 0; i < other.Count(); ++i)
      if (other.Items(i)->GroupIndex() == group) return true;
    return false;
  };
  for (int i = 0; i < own.Count(); ++i)
    if (!replaced(own.Items(i)->GroupIndex())) items.push_back(own.Items(i));
  for (int i = 0; i < other.Count(); ++i) items.push_back(other.Items(i));
  std::stable_sort(items.begin(), items.end(), [](const TMenuItem* a, const TMenuItem* b) {
    return a->GroupIndex() < b->GroupIndex();
  });
  return items;
}

TMenuItem* TMainMenu::FindItem(uint16_t command) {
  if (!command) return nullptr;
  for (TMenuItem* top : MergedItems())
    if (TMenuItem* found = top->FindByCommand(command)) return found;
  return nullptr;
}

bool TMainMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

void TMainMenu::CollectShortCuts(std::vector<ACCEL>& out, std::vector<TShortCut>& seen) {
  for (TMenuItem* top : MergedItems()) {
    // A hidden or disabled top item takes its whole sub-menu out of the shortcut search.
    if (!top->Visible() || !top->Enabled()) continue;
    AddShortCut(*top, out, seen);
    CollectItemShortCuts(*top, out, seen);
  }
}

}  // namespace velvora::platform
