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
//
// A watch shares its state by an atomic count, which a message dispatch would pay for at every
// level it passes. A check that only spans a call inside one function takes a local watch:
//
//   auto w = FLife.LocalWatch();   // same test as a watch; lives on this stack frame only
//
// It is linked into its TLiveness (no allocation, no atomic count), which clears it when the
// lifetime ends. It is neither copied nor moved, so it cannot be stored or posted (take a
// watch for that), and it is taken and dropped on the thread that ends the owner's lifetime
// (the UI thread, where handlers run).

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

  class TLocalWatch {
   public:
// The list holds addresses of watches on the stack by design; each one unlinks itself when
// it goes, which GCC's dangling-pointer analysis cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit TLocalWatch(const TLiveness& life) {
      if (!life.Alive()) return;  // taken after the end: false
      FLife = &life;
      FNext = life.FLocal;
      if (FNext) FNext->FPrev = this;
      life.FLocal = this;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~TLocalWatch() {
      if (!FLife) return;
      if (FPrev)
        FPrev->FNext = FNext;
      else
        FLife->FLocal = FNext;
      if (FNext) FNext->FPrev = FPrev;
    }
    TLocalWatch(const TLocalWatch&) = delete;
    TLocalWatch& operator=(const TLocalWatch&) = delete;

    explicit operator bool() const { return FLife != nullptr; }
    bool Alive() const { return FLife != nullptr; }

   private:
    friend class TLiveness;
    const TLiveness* FLife = nullptr;  // null once the lifetime ended
    TLocalWatch* FPrev = nullptr;
    TLocalWatch* FNext = nullptr;
  };

  TLiveness() = default;
  ~TLiveness() {
    *FState = false;
    EndLocalWatches();
  }
  TLiveness(const TLiveness&) = delete;
  TLiveness& operator=(const TLiveness&) = delete;

  TWatch Watch() const { return TWatch(FState); }
  TLocalWatch LocalWatch() const { return TLocalWatch(*this); }
  bool Alive() const { return *FState; }
  // The owner is being taken apart: every watch is false from now on (call it first in a
  // destructor whose body can still run handlers).
  void Kill() {
    *FState = false;
    EndLocalWatches();
  }
  // Ends every watch taken so far; watches taken afterwards follow the new lifetime.
  void Renew() {
    *FState = false;
    EndLocalWatches();
    FState = std::make_shared<bool>(true);
  }

 private:
  void EndLocalWatches() {
    for (TLocalWatch* w = FLocal; w;) {
      TLocalWatch* next = w->FNext;
      w->FLife = nullptr;
      w->FPrev = w->FNext = nullptr;
      w = next;
    }
    FLocal = nullptr;
  }

  std::shared_ptr<bool> FState = std::make_shared<bool>(true);
  mutable TLocalWatch* FLocal = nullptr;  // local watches taken in this lifetime
};

using TWatch = TLiveness::TWatch;
using TLocalWatch = TLiveness::TLocalWatch;

}  // namespace velvora::platform
