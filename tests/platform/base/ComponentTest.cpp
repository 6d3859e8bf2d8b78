#include "platform/base/Component.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velvora::platform;

namespace {
class Tracked : public TComponent {
 public:
  Tracked(TComponent* owner, std::vector<std::string>* log, std::string name)
      : TComponent(owner), log_(log) {
    SetName(std::move(name));
  }
  ~Tracked() override { log_->push_back("~" + Name()); }
  TComponent* ref = nullptr;
  void Refer(TComponent* other) {
    ref = other;
    FreeNotification(other);
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == ref) {
      ref = nullptr;
      log_->push_back(Name() + " lost " + c->Name());
    }
  }

 private:
  std::vector<std::string>* log_;
};
}  // namespace

TEST(Component, OwnerFreesOwnedAndReferrersAreTold) {
  std::vector<std::string> log;
  auto* form = new Tracked(nullptr, &log, "form");
  auto* a = new Tracked(form, &log, "a");
  auto* b = new Tracked(form, &log, "b");
  auto* outside = new Tracked(nullptr, &log, "outside");
  outside->Refer(a);
  b->Refer(a);
  EXPECT_EQ(form->ComponentCount(), 2);

  delete a;  // both referrers drop their pointer
  EXPECT_EQ(outside->ref, nullptr);
  EXPECT_EQ(b->ref, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);

  outside->Refer(b);
  delete form;  // frees b, which tells outside
  EXPECT_EQ(outside->ref, nullptr);
  delete outside;
  EXPECT_EQ(log, (std::vector<std::string>{"~a", "b lost a", "outside lost a", "~form", "~b",
                                            "outside lost b", "~outside"}));
}

TEST(Component, StateFlagsReachOwnedComponents) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  owner.BeginLoading();
  EXPECT_TRUE(child->IsDesigning());
  EXPECT_TRUE(child->IsLoading());
  owner.EndLoading();
  EXPECT_FALSE(child->IsLoading());
}

// --- TComponentRef: one reference per field, independent of any other reference.

namespace {
class Holder : public TComponent {
 public:
  explicit Holder(TComponent* owner) : TComponent(owner) {}
  TComponentRef<TComponent> first;
  TComponentRef<TComponent> second{[this] { ++secondGone; }};
  int secondGone = 0;
};
}  // namespace

TEST(ComponentRef, NullsItselfWhenTheTargetGoesAndRunsItsCallback) {
  auto* target = new TComponent(nullptr);
  auto* other = new TComponent(nullptr);
  Holder holder(nullptr);
  holder.first = target;
  holder.second = target;  // two fields on one target: each is told
  EXPECT_EQ(holder.first.Get(), target);
  holder.first = other;  // re-pointing one field leaves the other registered
  delete target;
  EXPECT_EQ(holder.first.Get(), other);
  EXPECT_EQ(holder.second.Get(), nullptr);
  EXPECT_EQ(holder.secondGone, 1);
  delete other;
  EXPECT_EQ(holder.first.Get(), nullptr);
  EXPECT_EQ(holder.secondGone, 1);
}

TEST(ComponentRef, AHolderThatGoesFirstUnregisters) {
  auto* target = new TComponent(nullptr);
  {
    Holder holder(nullptr);
    holder.second = target;
  }
  delete target;  // would write into the freed holder if it had stayed registered (ASan)
  SUCCEED();
}

TEST(ComponentRef, TheCallbackMayFreeTheHolder) {
  auto* target = new TComponent(nullptr);
  auto* holder = new Holder(nullptr);
  TComponentRef<TComponent> watcher{[&] { delete holder; }};
  holder->first = target;
  watcher = target;
  holder->second = target;
  delete target;  // whichever callback runs first, no reference of the freed holder is touched
  SUCCEED();
}

#include "platform/base/Liveness.h"

TEST(Liveness, WatchesEndWithTheOwnerKillOrRenew) {
  TWatch copied;
  {
    TLiveness life;
    TWatch w = life.Watch();
    copied = w;
    EXPECT_TRUE(w);
    life.Renew();  // a rebuilt part: old watches end, new ones follow
    EXPECT_FALSE(w);
    TWatch fresh = life.Watch();
    EXPECT_TRUE(fresh);
    life.Kill();
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(life.Watch());  // taken after the end
  }
  EXPECT_FALSE(copied);
  EXPECT_FALSE(TWatch());
  TWatch outlives;
  {
    TLiveness life;
    outlives = life.Watch();
    EXPECT_TRUE(outlives);
  }
  EXPECT_FALSE(outlives);
}

// Local watches link themselves into their TLiveness: whatever order they end in, each one
// turns false with its lifetime and none is touched after it is gone (ASan would see it).
TEST(Liveness, LocalWatchesEndWithTheOwnerKillOrRenew) {
  {
    TLiveness life;
    auto outer = life.LocalWatch();
    {
      auto inner = life.LocalWatch();
      EXPECT_TRUE(inner);
      EXPECT_TRUE(outer);
    }
    life.Renew();  // ends those taken before
    EXPECT_FALSE(outer);
    auto fresh = life.LocalWatch();
    EXPECT_TRUE(fresh);
    life.Kill();
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(life.LocalWatch());  // taken after the end
  }
  // Three watches (held on the heap so that they can end out of order): the oldest, the
  // middle or the newest goes first, then the next one; the list keeps the rest, and the
  // owner going ends the last one.
  for (int order = 0; order < 3; ++order) {
    auto life = std::make_unique<TLiveness>();
    std::unique_ptr<TLocalWatch> w[3];
    for (auto& x : w) x = std::make_unique<TLocalWatch>(*life);
    w[order].reset();
    for (int i = 0; i < 3; ++i) {
      if (w[i]) {
        EXPECT_TRUE(*w[i]) << "order " << order << ", watch " << i;
      }
    }
    w[(order + 1) % 3].reset();
    const int left = (order + 2) % 3;
    life.reset();  // the owner goes while one watch is still out
    EXPECT_FALSE(*w[left]) << "order " << order;
  }
  // A local watch across a call that frees its owner.
  auto* owner = new TLiveness;
  auto w = owner->LocalWatch();
  auto freeIt = [&] { delete owner; };
  freeIt();
  EXPECT_FALSE(w);
}
