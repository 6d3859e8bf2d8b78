/*
 * Gives each test an empty folder of its own under the test output directory, removed again on
 * destruction, and a form directory that installs itself in place of the current one while it
 * lives, logging every message sent and restoring the previous directory when destroyed.
 */
#include "TestSupport.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace velvora::test {

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id plus a per-process counter keeps folders of parallel runs and of repeated
  // constructions apart.
  path_ = velvora::test::TestOutputDir() /
          ("velvora-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           (info ? info->name() : "test"));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

FormListener::FormListener(std::vector<platform::OpenForm> forms)
    : forms_(std::move(forms)), previous_(platform::SetFormDirectory(this)) {}

FormListener::~FormListener() { platform::SetFormDirectory(previous_); }

platform::LRESULT FormListener::SendMessage(uintptr_t handle, uint32_t msg, platform::WPARAM wparam,
                                            platform::LPARAM lparam) {
  EXPECT_EQ(lparam, 1000);
  log.push_back(std::to_string(handle) + ":" + std::to_string(msg));
  senders.push_back(wparam);
  return 0;
}

}  // namespace velvora::test
