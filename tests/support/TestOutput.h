#pragma once
// Where tests write: one folder in the build tree (VELVORA_TEST_OUTPUT, build/test-output), never
// a new temporary folder per test process. Generated inputs are made once and shared by every
// test process; snapshots go to TestOutputDir("snapshots").

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

namespace velvora::test {

inline std::filesystem::path TestOutputDir(const std::string& sub = {}) {
  std::filesystem::path dir(VELVORA_TEST_OUTPUT);
  if (!sub.empty()) dir /= sub;
  std::filesystem::create_directories(dir);
  return dir;
}

// The folder generated/NAME, made by make(folder) when it is missing or older than the test
// binary (the generator may have changed). It is made under a name of this process and renamed
// into place, so a concurrent test process sees it whole or not at all.
inline std::filesystem::path SharedGenerated(const std::string& name,
                                             const std::function<void(const std::filesystem::path&)>& make) {
  namespace fs = std::filesystem;
  const fs::path dir = TestOutputDir("generated") / name;
  const fs::path done = dir / ".complete";
  std::error_code ec;
  const auto exeTime = fs::last_write_time("/proc/self/exe", ec);
  if (fs::exists(done) && (ec || fs::last_write_time(done) >= exeTime)) return dir;
  const std::string pid = std::to_string(::getpid());
  const fs::path tmp = dir.string() + ".tmp-" + pid;
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  make(tmp);
  std::ofstream(tmp / ".complete") << "made by process " << pid << "\n";
  if (fs::exists(dir) && !(fs::exists(done) && fs::last_write_time(done) >= exeTime)) {
    const fs::path old = dir.string() + ".old-" + pid;
    fs::rename(dir, old, ec);  // another process may have replaced it already
    fs::remove_all(old, ec);
  }
  fs::rename(tmp, dir, ec);
  if (ec) fs::remove_all(tmp, ec);  // another process was first: its copy is the same
  return dir;
}

// Where a test's snapshot goes (prints nothing; callers print the path when useful).
inline std::string SnapshotPath(const std::string& fileName) {
  return (TestOutputDir("snapshots") / fileName).string();
}

}  // namespace velvora::test
