/*
 * Keeps TinyDeck to one running instance per user. Claim takes an exclusive flock on a lock file
 * in a private folder; the winner binds a Unix socket there, while a loser sends its file list to
 * that socket and learns from the one-byte answer whether it was taken. Messages are a header
 * followed by NUL-terminated absolute paths, checked by DecodeHandOver on both sides. Listen
 * serves the socket on a thread that posts each accepted list to the UI thread, and a liveness
 * watch stops a posted call from reaching a destroyed instance. The destructor stops that thread
 * before closing the socket.
 */
#include "programs/tinydeck/DeckInstance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velvora::tinydeck {

using namespace velvora::platform;
namespace fs = std::filesystem;

namespace {

// How long one side waits for the other's bytes: a peer that stalls is given up.
constexpr int kPeerTimeoutMs = 2000;
// One-byte answers from the running instance: kTaken once the files are posted, kRefused when the
// message could not be read or decoded.
const char kTaken = 'K', kRefused = 'R';

// Owns a descriptor and closes it unless Release hands it on, so each early return in Claim and
// HandOver closes what it opened.
class TFd {
 public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

// A folder only this user may enter: ours, a directory (not a link to one), no rights for others.
bool PrivateFolder(const std::string& folder) {
  // lstat rather than stat, so a symbolic link to a directory fails the S_ISDIR test instead of
  // being followed.
  struct stat st{};
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool PeerIsSameUser(int fd) {
  // SO_PEERCRED gives the uid of the process at the other end; both sides drop a connection from
  // another user.
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
         cred.uid == ::getuid();
}

void SetTimeouts(int fd) {
  // 2000 ms splits into 2 s and 0 µs; recv and send then fail after that long instead of blocking
  // forever.
  timeval tv{kPeerTimeoutMs / 1000, (kPeerTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path; a longer path makes Claim answer Alone.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // MSG_NOSIGNAL makes a closed peer an error rather than SIGPIPE; EINTR retries, zero or any
    // other error gives false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads to the end of the peer's sending, at most `limit` bytes and one more (so that a longer
// message shows as one); false when the peer stalled or failed.
bool ReadToEnd(int fd, size_t limit, std::string& out) {
  out.clear();
  char buf[4096];
  while (out.size() <= limit) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Caps the total at limit + 1. With limit 1 and a peer sending "KX", one recv appends both
    // bytes, the loop stops at size 2, and HandOver's compare with "K" fails.
    out.append(buf, std::min<size_t>(static_cast<size_t>(n), limit + 1 - out.size()));
  }
  return true;
}

}  // namespace

std::string EncodeHandOver(const std::vector<std::string>& files) {
  std::string message(kHandOverHeader);
  for (const std::string& file : files) {
    message += file;
    message += '\0';
  }
  return message;
}

bool DecodeHandOver(std::string_view bytes, std::vector<std::string>& files) {
  files.clear();
  if (bytes.size() > kMaxHandOverBytes || bytes.substr(0, kHandOverHeader.size()) != kHandOverHeader)
    return false;
  bytes.remove_prefix(kHandOverHeader.size());
  std::vector<std::string> read;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\0');
    // Each path needs a NUL end, a length from 1 to kMaxHandOverPath and a leading '/'; the count
    // check runs before adding, so at most kMaxHandOverFiles paths pass.
    if (end == std::string_view::npos || end == 0 || end > kMaxHandOverPath || bytes[0] != '/' ||
        read.size() == kMaxHandOverFiles)
      return false;
    const std::string_view path = bytes.substr(0, end);
    for (const char c : path)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    read.emplace_back(path);
    bytes.remove_prefix(end + 1);
  }
  // files gets the list only on success; on failure it stays as cleared above.
  files = std::move(read);
  return true;
}

std::string InstanceFolder(const std::string& spare) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder counts only when absolute and private; otherwise a per-uid folder under
  // spare, made 0700, and an empty string if that is not private either.
  if (runtime && *runtime == '/' && PrivateFolder(runtime)) return runtime;
  const std::string own = spare + "/tinydeck-" + std::to_string(::getuid());
  ::mkdir(own.c_str(), 0700);
  return PrivateFolder(own) ? own : std::string();
}

TDeckInstance::TDeckInstance(std::string folder) : FFolder(std::move(folder)) {
  if (FFolder.empty()) return;
  FSocketPath = (fs::path(FFolder) / "tinydeck.socket").string();
  FLockPath = (fs::path(FFolder) / "tinydeck.lock").string();
}

TDeckInstance::~TDeckInstance() {
  StopListening();
  FLife.Kill();
  if (FListenFd >= 0) {
    ::close(FListenFd);
    ::unlink(FSocketPath.c_str());
  }
  if (FLockFd >= 0) ::close(FLockFd);
}

TDeckInstance::TRole TDeckInstance::Claim(const std::vector<std::string>& files) {
  sockaddr_un addr;
  if (FFolder.empty() || !SocketAddress(FSocketPath, addr)) return TRole::Alone;
  // O_NOFOLLOW refuses a lock path that is a symbolic link.
  TFd lock(::open(FLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.Get() < 0) return TRole::Alone;
  // A failed non-blocking lock means another process holds it; the winner keeps it in FLockFd for
  // its whole run.
  if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    // Another TinyDeck runs. It may still be on its way to listening: ask a few times.
    std::vector<std::string> absolute;
    // Paths become absolute because the receiver has its own working directory and rejects
    // relative ones.
    for (const std::string& file : files) absolute.push_back(fs::absolute(file).lexically_normal().string());
    // Twenty tries 50 ms apart give the other run about one second to start listening.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (HandOver(absolute)) return TRole::HandedOver;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return TRole::Alone;
  }
  // Ours. An endpoint still there is a crashed run's: nobody holds its lock.
  ::unlink(FSocketPath.c_str());
  TFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.Get() < 0) return TRole::Alone;
  // A 077 umask during bind creates the socket file with no group or other rights before chmod
  // confirms 0600.
  const mode_t mask = ::umask(077);
  const bool bound = ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(mask);
  if (!bound || ::chmod(FSocketPath.c_str(), 0600) != 0 || ::listen(listener.Get(), 8) != 0) return TRole::Alone;
  FLockFd = lock.Release();
  FListenFd = listener.Release();
  return TRole::Running;
}

bool TDeckInstance::HandOver(const std::vector<std::string>& files) {
  sockaddr_un addr;
  const std::string message = EncodeHandOver(files);
  std::vector<std::string> check;
  // Decoding our own message first keeps a list the receiver would refuse from being sent.
  if (!SocketAddress(FSocketPath, addr) || !DecodeHandOver(message, check)) return false;
  TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0 || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      !PeerIsSameUser(fd.Get()))
    return false;
  SetTimeouts(fd.Get());
  std::string answer;
  // shutdown ends the message so the receiver's ReadToEnd sees end of stream; the answer must be
  // exactly one kTaken byte.
  return WriteAll(fd.Get(), message) && ::shutdown(fd.Get(), SHUT_WR) == 0 && ReadToEnd(fd.Get(), 1, answer) &&
         answer == std::string(1, kTaken);
}

void TDeckInstance::Listen(TMessagePoster& poster, std::function<void(std::vector<std::string>)> onFiles) {
  // Does nothing without a listening socket or with a thread already running; the pipe carries the
  // stop signal.
  if (FListenFd < 0 || FThread.joinable() || ::pipe2(FStopFds, O_CLOEXEC) != 0) return;
  FOnFiles = std::move(onFiles);
  FThread = std::thread([this, p = &poster, alive = FLife.Watch()] { Serve(p, alive); });
}

void TDeckInstance::StopListening() {
  if (!FThread.joinable()) return;
  const char stop = 0;
  (void)!::write(FStopFds[1], &stop, 1);
  FThread.join();
  ::close(FStopFds[0]);
  ::close(FStopFds[1]);
  FStopFds[0] = FStopFds[1] = -1;
}

void TDeckInstance::Serve(TMessagePoster* poster, TLiveness::TWatch alive) {
  for (;;) {
    pollfd fds[2] = {{FListenFd, POLLIN, 0}, {FStopFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is checked before accepting, so a pending connection is not served once stopping began.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    TFd fd(::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.Get() >= 0) TakeConnection(fd.Get(), poster, alive);
  }
}

void TDeckInstance::TakeConnection(int fd, TMessagePoster* poster, const TLiveness::TWatch& alive) {
  if (!PeerIsSameUser(fd)) return;
  SetTimeouts(fd);
  std::string message;
  std::vector<std::string> files;
  if (!ReadToEnd(fd, kMaxHandOverBytes, message) || !DecodeHandOver(message, files)) {
    WriteAll(fd, std::string_view(&kRefused, 1));
    return;
  }
  // The call runs later on the UI thread and checks alive there, so FOnFiles is skipped once the
  // destructor has killed FLife.
  poster->Post([this, alive, files = std::move(files)]() mutable {
    if (alive) FOnFiles(std::move(files));
  });
  WriteAll(fd, std::string_view(&kTaken, 1));
}

}  // namespace velvora::tinydeck
