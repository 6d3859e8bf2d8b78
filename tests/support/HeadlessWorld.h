#pragma once
// The one headless world for tests above the window core: a fresh headless backend installed
// before each test, and afterwards the application's forms freed, the program's hooks cleared
// and the core reset, so no test sees another's windows, handlers or clock.
//
//   class MyTest : public velvora::test::HeadlessWorld { ... };   // hb is the backend
//   void SetUp() override { HeadlessWorld::SetUp(); ... }        // or Install(config) first

#include <gtest/gtest.h>

#include <memory>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"

namespace velvora::test {

class HeadlessWorld : public ::testing::Test {
 protected:
  void SetUp() override { Install({}); }
  void TearDown() override { Leave(); }

  // Leaves the current world (if any) and installs a fresh backend with config.
  void Install(platform::THeadlessConfig config) {
    Leave();
    auto backend = std::make_unique<platform::THeadlessBackend>(std::move(config));
    hb = backend.get();
    platform::InstallWindowBackend(std::move(backend));
  }
  void Leave() {
    if (!hb) return;
    platform::TApplication& app = platform::Application();
    app.SetMainForm(nullptr);
    app.DestroyForms();
    app.OnMessage = nullptr;
    app.OnException = nullptr;
    platform::ResetWindowCore();
    hb = nullptr;
  }

  platform::THeadlessBackend* hb = nullptr;
};

}  // namespace velvora::test
