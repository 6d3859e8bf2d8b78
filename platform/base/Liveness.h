#pragma once
// Liveness of an object across calls that can run handlers.
//
// Sending a message, firing an event, a nested message loop, a modal form or a popup menu can
// run program code, and that code may free the object that made the call. An object that makes
// such calls owns one TLiveness and takes a watch before the call:
//
//   auto w = FLife.Watch();
//   DoSomethingThatRunsHandlers();
//   if (!w) return;            // this object is gone: touch nothing of it
//
// A watch is a small value (copy it into posted calls and timer callbacks); it turns false when
// the TLiveness is destroyed or Kill() is called, and never turns true again. Renew() ends every
// watch taken so far and starts a new lifetime (for parts rebuilt in place, like the objects a
// skinned form recreates on a skin change).

#include <memory>
#include <utility>

namespace velvora::platform {

class TLiveness {
 public:
  class TWatch {
   public:
    TWatch() = default;  // a watch of nothing: always false
    explicit operator bool() const { return FState && *FState; }
    bool Alive() const { return static_cast<bool>(*this); }

   private:
    friend class TLiveness;
    explicit TWatch(std::shared_ptr<const bool> alive) : FState(std::move(alive)) {}
    std::shared_ptr<const bool> FState;
  };

  TLiveness() = default;
  ~TLiveness() { *FState = false; }
  TLiveness(const TLiveness&) = delete;
  TLiveness& operator=(const TLiveness&) = delete;

  TWatch Watch() const { return TWatch(FState); }
  bool Alive() const { return *FState; }
  // The owner is being taken apart: every watch is false from now on (call it first in a
  // destructor whose body can still run handlers).
  void Kill() { *FState = false; }
  // Ends every watch taken so far; watches taken afterwards follow the new lifetime.
  void Renew() {
    *FState = false;
    FState = std::make_shared<bool>(true);
  }

 private:
  std::shared_ptr<bool> FState = std::make_shared<bool>(true);
};

using TWatch = TLiveness::TWatch;

}  // namespace velvora::platform
