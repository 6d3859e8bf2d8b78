// One TinyDeck per user: the hand-over message, and the endpoint between two starts (both sides
// in this process, each with its own TDeckInstance on one folder).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "programs/tinydeck/DeckInstance.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::platform;
using namespace velvora::tinydeck;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

TEST(TinyDeckHandOver, FilesRoundTripAndAnythingUnsoundIsRefusedWhole) {
  for (const std::vector<std::string>& files : std::vector<std::vector<std::string>>{
           {}, {"/home/u/Music/a.ogg"}, {"/tmp/b c.wav", "/m/Ünïcödé – title.mp3"}}) {
    std::vector<std::string> read{"stale"};
    EXPECT_TRUE(DecodeHandOver(EncodeHandOver(files), read));
    EXPECT_EQ(read, files);
  }
  const std::string head(kHandOverHeader);
  const std::string longPath = "/" + std::string(kMaxHandOverPath, 'a');
  std::string tooMany = head;
  for (size_t i = 0; i <= kMaxHandOverFiles; ++i) tooMany += "/f\0"s;
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"another header", "TinyDeck files 2\n/a.wav\0"s},
      {"no header", "/a.wav\0"s},
      {"relative path", head + "a.wav\0"s},
      {"empty path", head + "/a.wav\0\0"s},
      {"no NUL at the end", head + "/a.wav\0/b.wav"s},
      {"escape sequence", head + "/a\033[2J.wav\0"s},
      {"new line", head + "/a\n.wav\0"s},
      {"delete", head + "/a\x7f.wav\0"s},
      {"path too long", head + longPath + "\0"s},
      {"too many files", tooMany},
      {"too many bytes", head + std::string(kMaxHandOverBytes, '/')},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> read{"stale"};
    EXPECT_FALSE(DecodeHandOver(c.bytes, read));
    EXPECT_TRUE(read.empty());
  }
}

// A folder of its own per test, private as the runtime folder is.
std::string Folder(const std::string& name) {
  const fs::path dir = velvora::test::TestOutputDir("instance-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  return dir.string();
}

// The first start listens; what a later one hands over is posted to the UI thread.
struct TRunning {
  explicit TRunning(const std::string& folder) : instance(folder) {}
  TDeckInstance instance;
  TQueuedPoster poster;
  std::vector<std::vector<std::string>> received;
  void Listen() {
    instance.Listen(poster, [this](std::vector<std::string> files) { received.push_back(std::move(files)); });
  }
};

TEST(TinyDeckInstance, ASecondStartHandsItsFilesOverAsAbsolutePathsAndTheEndpointGoesWithTheFirst) {
  const std::string folder = Folder("handover");
  {
    TRunning first(folder);
    ASSERT_EQ(first.instance.Claim({}), TDeckInstance::TRole::Running);
    first.Listen();
    struct stat st{};
    ASSERT_EQ(::stat(first.instance.SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TDeckInstance second(folder);
    EXPECT_EQ(second.Claim({"/m/one.wav", "rel/two.ogg"}), TDeckInstance::TRole::HandedOver);
    TDeckInstance third(folder);
    EXPECT_EQ(third.Claim({}), TDeckInstance::TRole::HandedOver);
    // Handed over means posted: the calls are waiting for the UI thread.
    EXPECT_TRUE(first.received.empty());
    EXPECT_EQ(first.poster.RunPending(), 2);
    ASSERT_EQ(first.received.size(), 2u);
    EXPECT_EQ(first.received[0], (std::vector<std::string>{"/m/one.wav", (fs::current_path() / "rel/two.ogg").string()}));
    EXPECT_TRUE(first.received[1].empty());
  }
  EXPECT_FALSE(fs::exists(fs::path(folder) / "tinydeck.socket"));
  TDeckInstance next(folder);
  EXPECT_EQ(next.Claim({}), TDeckInstance::TRole::Running);
}

// Sends raw bytes to the endpoint as another process could, and reads the answer.
std::string Exchange(const std::string& socketPath, const std::string& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // The endpoint may stop reading at its limit: what it does not take is dropped.
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char c;
    while (::recv(fd, &c, 1, 0) == 1) answer += c;
  }
  ::close(fd);
  return answer;
}

TEST(TinyDeckInstance, HostileMessagesAreRefusedAndTheEndpointServesOn) {
  const std::string folder = Folder("hostile");
  TRunning first(folder);
  ASSERT_EQ(first.instance.Claim({}), TDeckInstance::TRole::Running);
  first.Listen();
  const std::string head(kHandOverHeader);
  EXPECT_EQ(Exchange(first.instance.SocketPath(), "GET / HTTP/1.0\r\n\r\n"), "R");
  EXPECT_EQ(Exchange(first.instance.SocketPath(), head + "/a\033]0;x\a.wav\0"s), "R");
  EXPECT_EQ(Exchange(first.instance.SocketPath(), head + std::string(2 * kMaxHandOverBytes, '/')), "R");
  EXPECT_EQ(first.poster.RunPending(), 0);
  EXPECT_EQ(Exchange(first.instance.SocketPath(), head + "/m/ok.wav\0"s), "K");
  EXPECT_EQ(first.poster.RunPending(), 1);
  EXPECT_EQ(first.received, (std::vector<std::vector<std::string>>{{"/m/ok.wav"}}));
}

TEST(TinyDeckInstance, AnEndpointLeftByACrashedRunIsTakenOver) {
  const std::string folder = Folder("stale");
  // What a killed run leaves: the socket file, bound but nobody listening, and the lock file.
  const std::string socketPath = (fs::path(folder) / "tinydeck.socket").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  std::ofstream(fs::path(folder) / "tinydeck.lock") << "";
  ASSERT_TRUE(fs::exists(socketPath));

  TRunning first(folder);
  ASSERT_EQ(first.instance.Claim({}), TDeckInstance::TRole::Running);
  first.Listen();
  TDeckInstance second(folder);
  EXPECT_EQ(second.Claim({"/m/a.wav"}), TDeckInstance::TRole::HandedOver);
  EXPECT_EQ(first.poster.RunPending(), 1);
}

TEST(TinyDeckInstance, OnlyAPrivateFolderHoldsTheEndpoint) {
  const std::string runtime = Folder("runtime"), spare = Folder("spare");
  const std::string ownSpare = spare + "/tinydeck-" + std::to_string(::getuid());
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(InstanceFolder(spare), runtime);
  // Open to others: the spare folder's own private one, made for it.
  ::chmod(runtime.c_str(), 0755);
  EXPECT_EQ(InstanceFolder(spare), ownSpare);
  EXPECT_EQ(fs::status(ownSpare).permissions() & fs::perms::all, fs::perms::owner_all);
  // A spare one that others may enter (or a link planted there) is not used either.
  ::chmod(ownSpare.c_str(), 0777);
  EXPECT_EQ(InstanceFolder(spare), "");
  fs::remove(ownSpare);
  fs::create_directory_symlink(runtime, ownSpare);
  EXPECT_EQ(InstanceFolder(spare), "");
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
