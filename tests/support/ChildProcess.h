#pragma once
// Outside programs the x11 tests and the start-up benchmark run (Xvfb, picom, window managers,
// the program under measurement): started from PATH with their output silenced and ended with
// their parent if it dies, stopped politely and then firmly.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velvora::test {

// Starts args[0] from PATH with stdin, stdout and stderr on /dev/null and every other
// descriptor but keepFd closed; env is set in the child first. The child gets SIGTERM when
// we die. Returns its pid (a child that cannot start ends with 127).
inline pid_t SpawnQuiet(const std::vector<std::string>& args, int keepFd = -1,
                        const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// SIGTERM, up to two seconds to end, then SIGKILL; pid becomes 0.
inline void StopChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

// An Xvfb of our own on the first free display number (-displayfd: the server writes it when
// it is ready), screen 0 as given ("WxHxDEPTH"), plus the extra arguments. Returns ":N", or ""
// (and pid 0) when none started within fifteen seconds.
inline std::string StartXvfb(pid_t& pid, const std::string& screen, const std::vector<std::string>& extra = {}) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen};
  args.insert(args.end(), extra.begin(), extra.end());
  pid = SpawnQuiet(args, fds[1]);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) StopChild(pid);
  return number.empty() ? std::string() : ":" + number;
}

}  // namespace velvora::test
