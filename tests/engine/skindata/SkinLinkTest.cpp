// The skin link: its reactions around each change of the skin data, in the order components,
// then the skinned form and the program's OnChangeSkinData; following a new skin data, and
// letting go of one that is destroyed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/skindata/SkinLink.h"
#include "platform/vcl/Application.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Linen() { return (test::GeneratedSkinsDir() / "linen/skin.ini").string(); }
std::string Graphite() { return (test::GeneratedSkinsDir() / "graphite/skin.ini").string(); }

class SkinLinkTest : public test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    form = new TForm(&Application());
    form->SetBounds(100, 80, 320, 240);
    v = new TspVelvora(form);
    sd = new TspSkinData(form);
    v->SetSkinData(sd);
    sd->LoadFromFile(Linen());
    form->Show();
    hb->Run();
  }
  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
};

// A control re-skins in its link's "after"; the program's handler runs after that, and both see
// the new skin.
TEST_F(SkinLinkTest, ComponentsAreReskinnedBeforeTheProgramsHandler) {
  std::vector<std::string> order;
  TspSkinLink control([&] { order.push_back("control drops records"); },
                      [&] { order.push_back("control re-skinned: " + sd->Content().SkinName); });
  control = sd;
  v->OnChangeSkinData = [&](TObject*) { order.push_back("program: " + sd->Content().SkinName); };
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"load", [&] { sd->LoadFromFile(Graphite()); }},
      {"edit", [&] { sd->ChangeContent([](TspSkinContent& c) { c.SkinName = "edited"; }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    order.clear();
    c.change();
    const std::string name = sd->Content().SkinName;
    EXPECT_EQ(order, (std::vector<std::string>{"control drops records", "control re-skinned: " + name,
                                               "program: " + name}));
  }
}

// Within one change, components hear before forms whatever the order they started listening in.
TEST_F(SkinLinkTest, RanksOrderTheReactionsNotTheOrderOfListening) {
  std::vector<std::string> order;
  TspSkinLink formLike(nullptr, [&] { order.push_back("form"); }, TspSkinListenerRank::slrForm);
  TspSkinLink first(nullptr, [&] { order.push_back("component 1"); });
  formLike = sd;
  first = sd;
  TspSkinLink second(nullptr, [&] { order.push_back("component 2"); });
  second = sd;
  sd->ChangeContent([](TspSkinContent&) {});
  EXPECT_EQ(order, (std::vector<std::string>{"component 1", "component 2", "form"}));
}

// The link follows the skin data it is given, and lets go of one that is destroyed: "before"
// runs then (the pictures go), and the link reads null.
TEST_F(SkinLinkTest, FollowsItsSkinDataAndLetsGoOfADestroyedOne) {
  int before = 0, after = 0;
  TspSkinLink link([&] { ++before; }, [&] { ++after; });
  auto other = std::make_unique<TspSkinData>(nullptr);
  link = sd;
  link = other.get();
  sd->ChangeContent([](TspSkinContent&) {});
  EXPECT_EQ(before + after, 0);
  other->ChangeContent([](TspSkinContent&) {});
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  other.reset();
  EXPECT_EQ(link.SkinData(), nullptr);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 1);
}

// A reaction may free the component that holds the link.
TEST_F(SkinLinkTest, AReactionMayFreeItsHolder) {
  struct Holder {
    TspSkinLink Link;
    explicit Holder(std::function<void()> after) : Link(nullptr, std::move(after)) {}
  };
  std::unique_ptr<Holder> holder;
  int survivors = 0;
  holder = std::make_unique<Holder>([&] { holder.reset(); });
  holder->Link = sd;
  TspSkinLink later(nullptr, [&] { ++survivors; });
  later = sd;
  sd->ChangeContent([](TspSkinContent&) {});
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(survivors, 1);
}

}  // namespace
