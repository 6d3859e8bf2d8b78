/*
 * Gives each test its own emptied folder under one folder per process, writes and reads fixture
 * files byte for byte, and runs outside programs with their output captured. Root() builds the
 * shared ScratchRoot on first use, and its destructor at process exit removes every test's folder
 * at once. HaveTool lets a test skip before it calls RunTool, which spawns the program with a pipe
 * for both output streams and waits for it to exit.
 */
#pragma once
// Helpers for the sound tests: scratch folders, fixtures written by the test, and outside tools
// started from an argument vector with their output captured.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/WaveHeader.h"
#include "tests/support/TestOutput.h"

// Passed to posix_spawnp so the child gets the test's own environment, PATH included.
extern char** environ;

namespace velvora::testing {

// One folder per test process, removed when the process ends.
struct ScratchRoot {
  // The process id keeps test processes running side by side from sharing or removing each other's
  // folder.
  std::filesystem::path Path =
      velvora::test::TestOutputDir() / ("velvora-audio-tests-" + std::to_string(getpid()));
  ~ScratchRoot() {
    // The error_code overload keeps a failed removal from throwing out of a destructor that runs
    // during static destruction.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};
inline ScratchRoot& Root() {
  static ScratchRoot root;
  return root;
}

inline std::filesystem::path ScratchDir() {
  // current_test_info is null when no test is running, so this must be called from a test body or
  // SetUp.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = Root().Path / (std::string(info->test_suite_name()) + "." + info->name());
  // Emptying first means a second call within the same test wipes whatever the first call's folder
  // held.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct ToolResult {
  // Stays -1 when the pipe or spawn fails or the child ends by a signal.
  int Exit = -1;
  std::string Output;  // standard output and error together
};

inline bool HaveTool(const std::string& name) {
  // A name with a slash is checked as a path, as posix_spawnp would use it, without a PATH search.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Walks the colon-separated entries; for "/a::/b" it tries "/a" and "/b" and skips the empty
  // middle entry rather than reading it as the current folder.
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

inline ToolResult RunTool(const std::vector<std::string>& argv) {
  ToolResult result;
  int fds[2];
  // O_CLOEXEC closes the raw pipe ends in the child on exec; only the dup2 copies on 1 and 2 stay
  // open there.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // The child reads an empty stdin, so a tool that waits for input ends instead of hanging.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // No shell runs, so each argv element reaches the program as one argument, whatever characters
  // it holds.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed first, or read() would never see end of file while the
  // parent itself holds a writer.
  close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.Output.append(buf, static_cast<size_t>(n));
    int status = 0;
    // Reaped only after the pipe is drained, so a child with a full pipe is never left blocked
    // while the parent waits for it.
    waitpid(pid, &status, 0);
    result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return result;
}

#define VELVORA_REQUIRE_TOOL(name) \
  if (!::velvora::testing::HaveTool(name)) GTEST_SKIP() << name << " is not installed"

// A 16-bit PCM WAVE file whose samples come from `sample(frame, channel)`.
template <class F>
void WriteWave(const std::filesystem::path& file, int rate, int channels, int64_t frames, F sample) {
  std::ofstream out(file, std::ios::binary);
  // The header states the data size in bytes: 8000 frames of 2 channels at 2 bytes each make
  // 32000.
  const auto header = platform::MakeWaveHeader(rate, channels, 16, frames * channels * 2);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  std::vector<int16_t> block;
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) block.push_back(static_cast<int16_t>(sample(f, c)));
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
}

inline int Sine(int64_t frame, int rate, double hz, int amplitude) {
  // Rounded amplitude·sin(2π·hz·frame/rate); at rate 8000 and 1000 Hz, frame 2 is a quarter period
  // and gives the full amplitude.
  return static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(frame) / rate)));
}

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from parsing as a function declaration; a missing file yields
  // an empty vector.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void PutBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ffprobe's value of one format tag (case of the key as ffprobe prints it), empty when absent.
inline std::string ProbeTag(const std::filesystem::path& file, const std::string& key) {
  // Standard error is merged into the output, so an ffprobe error message comes back in place of
  // the value.
  const auto r = RunTool({"ffprobe", "-v", "error", "-show_entries", "format_tags=" + key, "-of",
                          "default=noprint_wrappers=1:nokey=1", file.string()});
  std::string out = r.Output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace velvora::testing
