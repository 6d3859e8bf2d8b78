#pragma once
// Component model: an owner frees the components it owns; a component that refers to another
// asks to be told when that one goes away (FreeNotification) and drops its pointer in
// Notification. Events are callables that receive the sender first.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velvora::platform {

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
  void Unlink(TComponent* other);

  TComponent* FOwner = nullptr;
  std::string FName;
  uint32_t FComponentState = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

}  // namespace velvora::platform
