#pragma once
// Component model: an owner frees the components it owns; a component that refers to another
// holds a TComponentRef<T>, which becomes null by itself when that one is destroyed (and can
// run a callback then). FreeNotification/Notification remain for components that keep lists
// of others. Events are callables that receive the sender first.

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace velvora::platform {

class TComponent;

// What every TComponentRef shares: the link into the target's list of references.
class TComponentRefBase {
 public:
  TComponentRefBase(const TComponentRefBase&) = delete;
  TComponentRefBase& operator=(const TComponentRefBase&) = delete;

 protected:
  TComponentRefBase() = default;
  explicit TComponentRefBase(std::function<void()> onGone) : FOnGone(std::move(onGone)) {}
  ~TComponentRefBase() { Link(nullptr); }
  // Points at target (null: at nothing). A target already being destroyed counts as null.
  void Link(TComponent* target);
  TComponent* FTarget = nullptr;

 private:
  friend class TComponent;
  std::function<void()> FOnGone;
};

// A reference from one component (or any object) to a component: null once the target is
// destroyed, with onGone run after it became null (the holder is still alive then). Holders
// keep it as a member; it unregisters itself when the holder goes.
//
//   TComponentRef<TspSkinData> FSkinData{[this] { Hide(); }};
//   FSkinData = sd;          // registers with sd
//   if (FSkinData) FSkinData->...;
template <class T>
class TComponentRef final : public TComponentRefBase {
 public:
  TComponentRef() = default;
  explicit TComponentRef(std::function<void()> onGone) : TComponentRefBase(std::move(onGone)) {}

  TComponentRef& operator=(T* target) {
    Set(target);
    return *this;
  }
  void Set(T* target) {
    Link(target);
    FPtr = FTarget ? target : nullptr;
  }
  T* Get() const { return FTarget ? FPtr : nullptr; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  T* FPtr = nullptr;
};

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,
  csDesigning = 1u << 1,
  csDestroying = 1u << 2,
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::vector<TComponent*>& Components() const { return FComponents; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }

  uint32_t ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState & csLoading; }
  bool IsDesigning() const { return FComponentState & csDesigning; }
  bool IsDestroying() const { return FComponentState & csDestroying; }
  // Loading and designing are set by whoever streams or designs the component (and its owned
  // components); Loaded() runs when loading ends.
  void SetDesigning(bool value);
  void BeginLoading();
  void EndLoading();

  // Ask to be told (through Notification with opRemove) when `other` is destroyed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // Frees the owned components now; a derived destructor calls it when its components
  // refer to parts of it that are about to go.
  void DestroyComponents();

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded() {}

 private:
  friend class TComponentRefBase;
  void Unlink(TComponent* other);

  TComponent* FOwner = nullptr;
  std::string FName;
  uint32_t FComponentState = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::vector<TComponentRefBase*> FRefsToMe;
};

}  // namespace velvora::platform
