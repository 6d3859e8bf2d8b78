// Start-up of a windowed program on a private X server (an Xvfb of its own, as the x11 tests
// start one): the time from starting the program until its first top-level window is mapped,
// against a bare Xlib program (startup_bare_window) mapping a window of the same size, in the
// same run. Each start is a fresh process with an empty configuration folder; the program is
// ended (SIGTERM) after each map, outside the time.
//
//   bench_startup [benchmark flags] [--program=PATH] [--arg=ARG]...
//
// PATH is TinyDeck by default; other programs (mediashelf) are measured by naming them.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "tests/support/ChildProcess.h"

#include <X11/Xlib.h>  // last: its macros clash with names above


namespace {

struct Setup {
  std::string program = VELVORA_BENCH_TINYDECK;
  std::vector<std::string> args;
  std::string display;  // ":N" of the private server
  std::filesystem::path config;  // XDG_CONFIG_HOME of the started programs
  Display* dpy = nullptr;        // our own connection: watches maps on the root
  int width = 0, height = 0;     // the program's first window, for the reference
};
Setup gSetup;

pid_t gXvfb = 0;

using velvora::test::StopChild;

// Starts args with output silenced, DISPLAY on the private server and the configuration folder
// set; the child ends with us.
pid_t Spawn(const std::vector<std::string>& args) {
  return velvora::test::SpawnQuiet(
      args, -1, {{"DISPLAY", gSetup.display}, {"XDG_CONFIG_HOME", gSetup.config.string()}, {"VELVORA_PLATFORM", "x11"}});
}

// Waits until a window that is not override-redirect is mapped on the root, or the child ends
// or ten seconds pass. True with its size on a map.
bool WaitForMap(pid_t child, int& width, int& height) {
  Display* d = gSetup.dpy;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify || e.xmap.override_redirect) continue;
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, e.xmap.window, &a)) continue;
      width = a.width;
      height = a.height;
      return true;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 20);
  }
  return false;
}

// One start: the time from spawning args until the first map; the process is ended after.
bool TimeFirstMap(const std::vector<std::string>& args, double& seconds, int& width, int& height) {
  XSync(gSetup.dpy, True);  // nothing left over from the last start
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = Spawn(args);
  const bool mapped = pid > 0 && WaitForMap(pid, width, height);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  StopChild(pid);
  return mapped;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    double seconds = 0;
    int w = 0, h = 0;
    if (!TimeFirstMap(args, seconds, w, h)) {
      state.SkipWithError(("no window mapped by " + args[0]).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_ProgramFirstMap(benchmark::State& state) {
  std::vector<std::string> args{gSetup.program};
  args.insert(args.end(), gSetup.args.begin(), gSetup.args.end());
  Measure(state, args);
}

void BM_BareXlibFirstMap(benchmark::State& state) {
  Measure(state, {VELVORA_BENCH_BARE_WINDOW, std::to_string(gSetup.width), std::to_string(gSetup.height)});
}

BENCHMARK(BM_ProgramFirstMap)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXlibFirstMap)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Our own flags out of the way of the library's.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--program=", 10) == 0)
      gSetup.program = argv[i] + 10;
    else if (i > 0 && std::strncmp(argv[i], "--arg=", 6) == 0)
      gSetup.args.emplace_back(argv[i] + 6);
    else
      rest.push_back(argv[i]);
  }
  int restCount = int(rest.size());
  rest.push_back(nullptr);

  gSetup.display = velvora::test::StartXvfb(gXvfb, "1280x800x24", {"-nolisten", "tcp", "-noreset"});
  if (gSetup.display.empty() || !(gSetup.dpy = XOpenDisplay(gSetup.display.c_str()))) {
    std::printf("bench_startup: no private X server (is Xvfb installed?), skipped\n");
    StopChild(gXvfb);
    return 0;
  }
  XSelectInput(gSetup.dpy, DefaultRootWindow(gSetup.dpy), SubstructureNotifyMask);
  char folder[] = "/tmp/velvora-bench-startup-XXXXXX";
  if (mkdtemp(folder)) gSetup.config = folder;

  // A first start learns the window's size for the reference (and warms the file caches for
  // both sides alike).
  double seconds = 0;
  std::vector<std::string> args{gSetup.program};
  args.insert(args.end(), gSetup.args.begin(), gSetup.args.end());
  int code = 0;
  if (!TimeFirstMap(args, seconds, gSetup.width, gSetup.height)) {
    std::printf("bench_startup: %s mapped no window\n", gSetup.program.c_str());
    code = 1;
  } else {
    std::printf("bench_startup: %s maps a %dx%d window (first start %.1f ms)\n", gSetup.program.c_str(),
                gSetup.width, gSetup.height, seconds * 1000);
    code = velvora::bench::RunWithRatios(restCount, rest.data(), {{"BM_ProgramFirstMap/iterations:10/manual_time",
                                                                   "BM_BareXlibFirstMap/iterations:10/manual_time"}});
  }
  XCloseDisplay(gSetup.dpy);
  StopChild(gXvfb);
  std::error_code ec;
  if (!gSetup.config.empty()) std::filesystem::remove_all(gSetup.config, ec);
  return code;
}
