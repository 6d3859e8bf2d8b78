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
