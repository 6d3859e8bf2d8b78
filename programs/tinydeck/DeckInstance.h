#pragma once
// One TinyDeck per user. The first start claims a private endpoint (a unix socket in the user's
// runtime folder) and listens on it; a later start hands its files to that one, which loads
// them and comes to the front, and ends. An endpoint left by a run that crashed is taken over:
// who holds the lock file beside it is the running one, and a lock is let go with its process.
//
// The message is read as hostile: it comes from another process, even if only the same user
// can connect (the socket is 0600 in a 0700 folder and each side checks its peer's user).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/MessagePoster.h"
#include "platform/base/Liveness.h"

namespace velvora::tinydeck {

// A hand-over: kHandOverHeader, then each file's absolute path followed by a NUL. Longer
// messages, more files or longer paths are refused whole.
inline constexpr std::string_view kHandOverHeader = "TinyDeck files 1\n";
inline constexpr size_t kMaxHandOverBytes = 256 * 1024;
inline constexpr size_t kMaxHandOverFiles = 1000;
inline constexpr size_t kMaxHandOverPath = 4096;

std::string EncodeHandOver(const std::vector<std::string>& files);
// The files of a message; false (and no files) when it is not a whole, sound one: another
// header, a path that is empty, relative, too long or holds a control character, a path
// without its NUL, or too much.
bool DecodeHandOver(std::string_view bytes, std::vector<std::string>& files);

// Where the endpoint lives: $XDG_RUNTIME_DIR, else SPARE/tinydeck-UID (made when missing). A
// folder that is not the user's own or that others may enter is not used: empty then.
std::string InstanceFolder(const std::string& spare = "/tmp");

class TDeckInstance {
 public:
  enum class TRole {
    Running,     // the endpoint is ours: Listen for later starts
    HandedOver,  // the running TinyDeck took the files: this start ends
    Alone,       // no endpoint (no usable folder, or the running one did not answer): run alone
  };

  explicit TDeckInstance(std::string folder);
  // Stops listening and gives the endpoint up.
  ~TDeckInstance();
  TDeckInstance(const TDeckInstance&) = delete;
  TDeckInstance& operator=(const TDeckInstance&) = delete;

  // Becomes the running TinyDeck, or hands `files` (made absolute here) to the one running.
  TRole Claim(const std::vector<std::string>& files);
  // Running: every hand-over received from now on calls onFiles on the UI thread, through
  // poster (called from the listening thread). Nothing is called once this object is gone.
  void Listen(platform::TMessagePoster& poster, std::function<void(std::vector<std::string>)> onFiles);
  void StopListening();

  const std::string& SocketPath() const { return FSocketPath; }

 private:
  void Serve(platform::TMessagePoster* poster, platform::TLiveness::TWatch alive);
  void TakeConnection(int fd, platform::TMessagePoster* poster, const platform::TLiveness::TWatch& alive);
  bool HandOver(const std::vector<std::string>& files);

  std::string FFolder, FSocketPath, FLockPath;
  int FLockFd = -1, FListenFd = -1, FStopFds[2] = {-1, -1};
  std::function<void(std::vector<std::string>)> FOnFiles;
  std::thread FThread;
  platform::TLiveness FLife;
};

}  // namespace velvora::tinydeck
