/*
 * Provides the menu base: a registry of live menus, a global pool of command ids handed to items,
 * change notification through shared listener entries that can outlive the menu, and an
 * accelerator table rebuilt from the item tree. A shortcut becomes an ACCEL that carries the
 * item's command id. IsShortCut, or a translated WM_COMMAND, comes back through DispatchCommand to
 * FindItem.
 */
#include "platform/vcl/Menu.h"

#include <algorithm>
#include <set>

#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"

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
  // The cursor wraps from 0xFFFF back to 0x100, and 0x10000 tries exceed the 0xFF00 usable ids, so
  // one full loop finds any free id. insert fails for an id already in use.
  for (int tries = 0; tries < 0x10000; ++tries) {
    const uint16_t id = p.next;
    p.next = p.next == 0xFFFF ? 0x100 : static_cast<uint16_t>(p.next + 1);
    if (p.used.insert(id).second) return id;
  }
  return 0;  // every id in use: the item gets none and cannot be dispatched
}

void ReleaseMenuCommand(uint16_t command) {
  // Zero is what an exhausted pool hands out, and it is never placed in the set.
  if (command) Pool().used.erase(command);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // Only the root carries FMenu; GetParentMenu climbs to it from any item.
  FItems->FMenu = this;
  Registry().push_back(this);
}

TMenu::~TMenu() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  if (FShortCuts) DestroyAcceleratorTable(FShortCuts);
  // Frees the item tree while the other members, such as the listener list, still exist.
  FItems.reset();
}

const std::vector<TMenu*>& TMenu::AllMenus() { return Registry(); }

void TMenu::SetImages(TImageList* images) {
  FImages = images;
  Changed();
}

TMenuChangeListening TMenuChangeListening::Start(TEntries& listeners, TNotifyEvent listener) {
  // Entries whose handles have stopped are dropped here, so the list grows only with live
  // listeners.
  std::erase_if(listeners, [](const auto& e) { return !e->Listener; });
  auto entry = std::make_shared<TEntry>();
  entry->Listener = std::move(listener);
  listeners.push_back(entry);
  return TMenuChangeListening(std::move(entry));
}

void TMenuChangeListening::Tell(const TEntries& listeners, TObject* sender) {
  for (const auto& e : listeners)
    if (e->Listener) {
      TNotifyEvent l = e->Listener;  // it may stop itself while running
      l(sender);
    }
}

TMenuChangeListening TMenu::ListenChanges(TNotifyEvent listener) {
  return TMenuChangeListening::Start(FListeners, std::move(listener));
}

void TMenu::Changed() {
  // A handler may free the menu, or start and stop listening: the list is walked as a copy,
  // and the menu's own state is not touched once it may be gone.
  std::erase_if(FListeners, [](const auto& e) { return !e->Listener; });
  const auto listeners = FListeners;
  if (OnChange) {
    TNotifyEvent handler = OnChange;
    handler(this);
  }
  TMenuChangeListening::Tell(listeners, this);
}

TMenuItem* TMenu::FindItem(uint16_t command) {
  // The root item holds a pool id too, but it is not a command. Zero means no id.
  if (!command || command == FItems->Command()) return nullptr;
  return FItems->FindByCommand(command);
}

bool TMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

namespace {
ACCEL AccelOf(TShortCut shortCut, uint16_t command) {
  ACCEL a;
  // The shortcut's low byte is the virtual key, and its modifier bits become ACCEL flags.
  a.fVirt = FVIRTKEY;
  if (shortCut & scShift) a.fVirt |= FSHIFT;
  if (shortCut & scCtrl) a.fVirt |= FCONTROL;
  if (shortCut & scAlt) a.fVirt |= FALT;
  a.key = shortCut & 0xFF;
  a.cmd = command;
  return a;
}
}  // namespace

// The first item with a shortcut decides it: a disabled one leaves the key to the controls
// rather than to an item further down.
void TMenu::AddShortCut(TMenuItem& item, std::vector<ACCEL>& out, std::vector<TShortCut>& seen) {
  const TShortCut sc = item.ShortCut();
  if (!sc || std::find(seen.begin(), seen.end(), sc) != seen.end()) return;
  seen.push_back(sc);
  // This is called only for the first item with each shortcut, and before the item's state is
  // read.
  item.InitiateAction();  // an action may enable or disable the item
  // An item with command 0 still claims the key but adds no entry.
  if (item.Enabled() && item.Visible() && item.Command()) out.push_back(AccelOf(sc, item.Command()));
}

void TMenu::CollectItemShortCuts(TMenuItem& parent, std::vector<ACCEL>& out,
                                 std::vector<TShortCut>& seen) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    // A hidden or disabled item skips its whole sub-tree and claims no key, so a later item with
    // the same shortcut can still win. The walk is depth first.
    if (!item->Visible() || !item->Enabled()) continue;
    AddShortCut(*item, out, seen);
    CollectItemShortCuts(*item, out, seen);
  }
}

void TMenu::CollectShortCuts(std::vector<ACCEL>& out, std::vector<TShortCut>& seen) {
  CollectItemShortCuts(*FItems, out, seen);
}

HACCEL TMenu::ShortCutTable() {
  std::vector<ACCEL> entries;
  std::vector<TShortCut> seen;
  CollectShortCuts(entries, seen);
  // The entries are collected on every call, but the table is replaced only when they differ, so
  // the handle stays the same while nothing has changed.
  if (FShortCuts && entries == FShortCutEntries) return FShortCuts;
  if (FShortCuts) DestroyAcceleratorTable(FShortCuts);
  FShortCutEntries = std::move(entries);
  FShortCuts = CreateAcceleratorTable(FShortCutEntries);
  return FShortCuts;
}

bool TMenu::TranslateShortCut(HWND target, const MSG& msg) {
  return TranslateAccelerator(target, ShortCutTable(), msg);
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  if (!shortCut) return false;
  const ACCEL want = AccelOf(shortCut, 0);
  for (const ACCEL& a : CopyAcceleratorTable(ShortCutTable()))
    if (a.fVirt == want.fVirt && a.key == want.key) return DispatchCommand(a.cmd);
  return false;
}

}  // namespace velvora::platform
