#include "platform/audio/EncoderProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/audio/WaveHeader.h"

extern char** environ;

namespace velvora::platform {

TEncoderProcess::~TEncoderProcess() { Stop(); }

bool TEncoderProcess::Start(const std::vector<std::string>& argv, const std::string& workDir, int rate,
                            int channels, int64_t dataBytes) {
  Stop();
  FSpawnError = 0;
  if (argv.empty() || argv[0].empty() || rate <= 0 || channels <= 0) {
    FSpawnError = EINVAL;
    return false;
  }
  // The encoder's standard input is one end of a stream socket rather than a pipe. An encoder
  // takes its input a few KiB at a time; a pipe kept full wakes the writer for every page the
  // encoder frees (some 8000 wake-ups for a three-minute track, a quarter of the decoding's
  // cost again), while a socket wakes it only when a good part of its buffer has drained. To
  // the encoder both are an unseekable stream that ends when we close our end.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    FSpawnError = errno;
    return false;
  }
  shutdown(fds[0], SHUT_WR);
  shutdown(fds[1], SHUT_RD);
  // Room for some six seconds of CD sound, so the decoder runs ahead of the encoder instead of
  // taking turns with it (the system may give less).
  const int buffer = 1 << 20;
  setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The encoder gets the default signal handling and its own process group: a terminal's
  // Ctrl-C reaches us, and we end the encoders ourselves (removing their partial output).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    FSpawnError = rc;
    close(fds[1]);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(FPidLock);
    FPid = pid;
  }
  FInput = fds[1];
  FExitCode = -1;
  const auto header = MakeWaveHeader(rate, channels, 16, dataBytes);
  if (!Write(header.data(), header.size())) {
    Stop();
    return false;
  }
  return true;
}

bool TEncoderProcess::Write(const void* data, size_t bytes) {
  if (FInput < 0) return false;
  // A gone reader must not kill us with SIGPIPE: MSG_NOSIGNAL turns it into EPIPE.
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = send(FInput, p, bytes, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(FInput);
      FInput = -1;
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

void TEncoderProcess::Reap(pid_t pid) {
  {
    std::lock_guard<std::mutex> lock(FPidLock);
    FPid = -1;
  }
  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  FExitCode = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

bool TEncoderProcess::IsActive() {
  pid_t pid;
  {
    std::lock_guard<std::mutex> lock(FPidLock);
    pid = FPid;
  }
  if (pid <= 0) return false;
  // Look without reaping, so that Kill never signals a pid the system may have given away.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
    Reap(pid);
    if (FInput >= 0) close(FInput);
    FInput = -1;
    return false;
  }
  return FInput >= 0;
}

int TEncoderProcess::Stop() {
  if (FInput >= 0) close(FInput);
  FInput = -1;
  pid_t pid;
  {
    std::lock_guard<std::mutex> lock(FPidLock);
    pid = FPid;
  }
  if (pid > 0) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    Reap(pid);
  }
  return FExitCode;
}

void TEncoderProcess::Kill() {
  std::lock_guard<std::mutex> lock(FPidLock);
  if (FPid > 0) kill(FPid, SIGKILL);
}

int TEncoderProcess::Abort() {
  Kill();
  return Stop();
}

}  // namespace velvora::platform
