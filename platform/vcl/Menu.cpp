#include "platform/vcl/Menu.h"

#include <algorithm>
#include <set>

#include "platform/vcl/ImageList.h"

namespace velvora::platform {

namespace {
std::vector<TMenu*>& Registry() {
  static std::vector<TMenu*> menus;
  return menus;
}

struct TCommandPool {
  std::set<uint16_t> used;
  uint16_t next = 0x100;
};
TCommandPool& Pool() {
  static TCommandPool pool;
  return pool;
}
}  // namespace

uint16_t AllocateMenuCommand() {
  TCommandPool& p = Pool();
  for (int tries = 0; tries < 0x10000; ++tries) {
    const uint16_t id = p.next;
    p.next = p.next == 0xFFFF ? 0x100 : static_cast<uint16_t>(p.next + 1);
    if (p.used.insert(id).second) return id;
  }
  return 0;  // every id in use: the item gets none and cannot be dispatched
}

void ReleaseMenuCommand(uint16_t command) {
  if (command) Pool().used.erase(command);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
  Registry().push_back(this);
}

TMenu::~TMenu() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  FItems.reset();
}

const std::vector<TMenu*>& TMenu::AllMenus() { return Registry(); }

void TMenu::SetImages(TImageList* images) {
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = images;
  if (images) images->FreeNotification(this);
  if (OnChange) OnChange(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FImages) FImages = nullptr;
}

TMenuItem* TMenu::FindItem(uint16_t command) {
  if (!command || command == FItems->Command()) return nullptr;
  return FItems->FindByCommand(command);
}

bool TMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* item = FItems->FindByShortCut(shortCut);
  if (!item) return false;
  item->InitiateAction();
  if (!item->Enabled()) return false;
  item->Click();
  return true;
}

}  // namespace velvora::platform
