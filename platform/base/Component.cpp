/*
 * Ownership, component references and free notification are implemented here. A component's
 * destructor runs in a fixed order. It first marks the component destroying, then nulls every
 * reference to it and runs their callbacks. Next it notifies its free-notification partners and
 * frees its owned components, last inserted first. Finally it leaves its owner. FreeNotification
 * puts each component into the other's list, so whichever dies first tells the other.
 */
#include "platform/base/Component.h"

#include <algorithm>

namespace velvora::platform {

namespace {
void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
bool Has(const std::vector<TComponent*>& list, TComponent* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

void TComponentRefBase::Link(TComponent* target) {
  if (target == FTarget) return;
  if (FTarget) {
    auto& refs = FTarget->FRefsToMe;
    refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
  }
  // Linking to a target that is being destroyed gives null. This keeps a callback from registering
  // again after the destructor has emptied the list.
  FTarget = target && !target->IsDestroying() ? target : nullptr;
  if (FTarget) FTarget->FRefsToMe.push_back(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // References first: the holders see null in their callbacks and in Notification below.
  while (!FRefsToMe.empty()) {
    TComponentRefBase* ref = FRefsToMe.back();
    FRefsToMe.pop_back();
    ref->FTarget = nullptr;
    if (ref->FOnGone) {
      std::function<void()> onGone = ref->FOnGone;  // the callback may free the holder
      onGone();
    }
  }
  // Tell everyone who asked; they may unregister themselves while being told.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The destroyed component is taken out of the partner's list before the partner is notified,
    // so the two never notify each other back.
    Erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // Last inserted first.
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    // The child is removed before it is deleted. Its destructor then finds FOwner null and does
    // not remove itself a second time. The owner also gets its opRemove notification here.
    RemoveComponent(child);
    delete child;
  }
}

void TComponent::SetDesigning(bool value) {
  if (value)
    FComponentState |= csDesigning;
  else
    FComponentState &= ~csDesigning;
  for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::BeginLoading() {
  FComponentState |= csLoading;
  for (TComponent* c : FComponents) c->BeginLoading();
}

void TComponent::EndLoading() {
  // Children end loading first, so an owner's Loaded runs after all of its children's.
  for (TComponent* c : FComponents) c->EndLoading();
  FComponentState &= ~csLoading;
  Loaded();
}

void TComponent::FreeNotification(TComponent* other) {
  // Null and self are ignored, and the Has checks keep both lists free of duplicates.
  if (!other || other == this) return;
  if (!Has(other->FFreeNotifies, this)) other->FFreeNotifies.push_back(this);
  if (!Has(FFreeNotifies, other)) FFreeNotifies.push_back(other);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  Erase(other->FFreeNotifies, this);
  Erase(FFreeNotifies, other);
}

void TComponent::InsertComponent(TComponent* component) {
  // Inserting a component moves it away from its previous owner.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->FOwner != this) return;
  // Notification runs while the component is still in the owner's list.
  Notification(component, TOperation::opRemove);
  Erase(FComponents, component);
  component->FOwner = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // By default, a removal only drops the component from the free-notification list.
  if (operation == TOperation::opRemove) Unlink(component);
}

void TComponent::Unlink(TComponent* other) { Erase(FFreeNotifies, other); }

}  // namespace velvora::platform
