/*
 * Implements a menu item as a node of a tree it owns. Sub-items are raw pointers freed by their
 * parent, and each item holds a command id from the pool for its lifetime. Every visible change
 * climbs to the root's menu through Changed. ClearFlagAmongSiblings keeps radio and default flags
 * unique among siblings, ActionChange pushes a linked action's state into the item, and
 * RethinkLines hides redundant separators.
 */
#include "platform/vcl/MenuItem.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Action.h"
#include "platform/vcl/Menu.h"

namespace velvora::platform {

namespace {
std::string Folded(const std::string& caption) {
  std::string s = StripHotkey(caption);
  // tolower on an unsigned char folds ASCII case byte by byte; Find compares these folded forms.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(AllocateMenuCommand()) {}

TMenuItem::~TMenuItem() {
  FInDestroy = true;
  if (FAction) FAction->RemoveClient(this);
  while (!FItems.empty()) {
    TMenuItem* child = FItems.back();
    FItems.pop_back();
    // Cleared first, so the child's destructor does not call back into this item.
    child->FParent = nullptr;
    delete child;
  }
  if (FParent) FParent->Remove(this);
  // Released last, after the item has left its parent's list.
  ReleaseMenuCommand(FCommand);
}

void TMenuItem::Changed() {
  // An item in a tree without a menu root notifies nobody.
  if (TMenu* menu = GetParentMenu()) menu->Changed();
}

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
  FShortCut = shortCut;
  Changed();
}

void TMenuItem::ClearFlagAmongSiblings(bool radio) {
  if (!FParent) return;
  for (TMenuItem* s : FParent->FItems) {
    if (s == this) continue;
    if (radio) {
      // Only radio siblings in the same GroupIndex lose their check. The fields are set directly,
      // so the caller's single Changed covers them.
      if (s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
    } else {
      s->FDefault = false;
    }
  }
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  if (checked && FRadioItem) ClearFlagAmongSiblings(true);
  Changed();
}

void TMenuItem::SetRadioItem(bool value) {
  if (value == FRadioItem) return;
  FRadioItem = value;
  if (FChecked && value) ClearFlagAmongSiblings(true);
  Changed();
}

void TMenuItem::SetGroupIndex(uint8_t value) {
  if (value == FGroupIndex) return;
  FGroupIndex = value;
  // A checked radio item moved into a group unchecks that group's other radio items.
  if (FChecked && FRadioItem) ClearFlagAmongSiblings(true);
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  Changed();
}

void TMenuItem::SetDefault(bool value) {
  if (value == FDefault) return;
  FDefault = value;
  if (value) ClearFlagAmongSiblings(false);
  Changed();
}

void TMenuItem::SetImageIndex(int index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  Changed();
}

TBitmap& TMenuItem::Bitmap() {
  // Created on first access, so HasBitmap stays false until a non-empty picture is assigned.
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return *FBitmap;
}

void TMenuItem::SetBitmap(const TBitmap& bitmap) {
  Bitmap() = bitmap;
  Changed();
}

void TMenuItem::SetAction(TAction* action) {
  if (action == FAction) return;
  if (FAction) FAction->RemoveClient(this);
  FAction = action;
  if (action) {
    // The callback captures this; the destructor's RemoveClient detaches it when the item goes.
    action->AddClient(this, [this](TAction* a) { ActionChange(a); });
    ActionChange(action);
  }
}

void TMenuItem::ActionChange(TAction* action) {
  FCaption = action->Caption();
  FEnabled = action->Enabled();
  // Set directly, so a Checked coming from the action does not clear radio siblings.
  FChecked = action->Checked();
  FVisible = action->Visible();
  FHint = action->Hint();
  FImageIndex = action->ImageIndex();
  // If the action's shortcut is zero, the item keeps its own.
  if (action->ShortCut()) FShortCut = action->ShortCut();
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  // Walking up from this prevents a cycle: inserting an ancestor, such as the root under its
  // grandchild, is ignored.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == item) return;  // an item cannot hold its own ancestor
  if (item->FParent) item->FParent->Remove(item);
  // Out-of-range indexes are clamped: Insert(99, x) into 3 items appends at 3.
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  if (item->FChecked && item->FRadioItem) item->ClearFlagAmongSiblings(true);
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
  if (!FInDestroy) Changed();
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  TMenuItem* item = FItems[static_cast<size_t>(index)];
  // Remove clears FParent, so the destructor does not try to remove the item again.
  Remove(item);
  delete item;
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
  const std::string wanted = Folded(caption);
  for (TMenuItem* item : FItems)
    if (Folded(item->FCaption) == wanted) return item;
  return nullptr;
}

TMenuItem* TMenuItem::FindByCommand(uint16_t command) {
  if (FCommand == command) return this;
  for (TMenuItem* item : FItems)
    if (TMenuItem* found = item->FindByCommand(command)) return found;
  return nullptr;
}

TMenuItem* TMenuItem::FindByShortCut(TShortCut shortCut) {
  if (!shortCut) return nullptr;
  for (TMenuItem* item : FItems) {
    // A hidden or disabled item hides its sub-tree as well; this item itself is not tested.
    if (!item->FVisible || !item->FEnabled) continue;
    if (item->FShortCut == shortCut) return item;
    if (TMenuItem* found = item->FindByShortCut(shortCut)) return found;
  }
  return nullptr;
}

bool TMenuItem::RethinkLines() {
  bool changed = false;
  // Shown items in order; a separator shows when something shows on both sides of it and
  // the previous shown item is not a separator.
  TMenuItem* pendingLine = nullptr;
  bool contentBefore = false;
  for (TMenuItem* item : FItems) {
    // Uses FVisible rather than Visible(), so lines hidden earlier are reconsidered.
    if (!item->FVisible) continue;
    if (item->IsLine()) {
      // Trace for A, -, -, B, -: the first line after A waits, the second is hidden because one
      // already waits, B shows the waiting line, and the last is hidden as trailing. A leading
      // line has no content before it and is hidden.
      const bool hide = !contentBefore || pendingLine != nullptr;
      if (hide) {
        changed |= !item->FLineHidden;
        item->FLineHidden = true;
      } else {
        pendingLine = item;
      }
      continue;
    }
    if (pendingLine) {
      changed |= pendingLine->FLineHidden;
      pendingLine->FLineHidden = false;
      pendingLine = nullptr;
    }
    contentBefore = true;
    // Only shown items that have sub-items are recursed into, and each level announces its own
    // change.
    if (item->Count() > 0) changed |= item->RethinkLines();
  }
  if (pendingLine) {  // trailing
    changed |= !pendingLine->FLineHidden;
    pendingLine->FLineHidden = true;
  }
  if (changed) Changed();
  return changed;
}

void TMenuItem::InitiateAction() {
  if (FAction) FAction->Update();
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // Here a radio item only ever checks itself, while other items toggle.
  if (FAutoCheck) SetChecked(FRadioItem ? true : !FChecked);
  if (OnClick) {
    TNotifyEvent handler = OnClick;  // the handler may free the item
    handler(this);
  } else if (FAction && !IsDesigning())
    FAction->Execute();
}

}  // namespace velvora::platform
