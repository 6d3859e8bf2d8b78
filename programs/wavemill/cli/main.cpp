// wavemill-cli: converts sound files in batches (see programs/wavemill/ConverterCli.h).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "programs/wavemill/ConverterCli.h"

namespace {
// Holds the first signal caught, or 0 while none has come; its address goes to the converter as
// the cancel request.
std::atomic<int> gCancel{0};
void OnSignal(int signal) {
  int none = 0;
  gCancel.compare_exchange_strong(none, signal);  // the first signal decides the exit status
}
}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With SIGPIPE ignored, a write to a closed pipe fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  velvora::wavemill::TCliEnvironment env;
  env.CurrentFolder = velvora::wavemill::CurrentFolder();
  env.Home = velvora::wavemill::HomeFolder();
  env.Terminal = isatty(STDOUT_FILENO) == 1;
  // hardware_concurrency() may return 0 when the count is unknown, so at least one core is passed
  // on.
  env.Cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  env.CancelRequest = &gCancel;
  return velvora::wavemill::RunConverterCli(std::vector<std::string>(argv + 1, argv + argc), env);
}
