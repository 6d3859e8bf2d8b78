#pragma once
// An outside command-line encoder fed through its standard input (a stream, not seekable): a
// WAVE header, then the samples. Started from an argument vector (no shell), stopped by closing
// its input and waiting.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velvora::platform {

class TEncoderProcess {
 public:
  TEncoderProcess() = default;
  ~TEncoderProcess();
  TEncoderProcess(const TEncoderProcess&) = delete;
  TEncoderProcess& operator=(const TEncoderProcess&) = delete;

  // argv[0] is looked up along PATH; the process runs in `workDir` (empty: ours) with its output
  // streams on /dev/null. `dataBytes` < 0 when the length is not known.
  bool Start(const std::vector<std::string>& argv, const std::string& workDir, int rate, int channels,
             int64_t dataBytes);
  // Why the last Start failed: the errno of the spawn (ENOENT: not found on PATH), or 0 when the
  // process started and went away before it took the header.
  int SpawnError() const { return FSpawnError; }
  // False once the encoder has gone away (it quit or closed its input).
  bool Write(const void* data, size_t bytes);
  bool IsActive();
  // Closes the input and waits for the exit; the exit code, or -1 when it did not exit normally.
  int Stop();
  // Ends the process at once (SIGKILL); safe from any thread while another one writes or waits,
  // whose calls then fail or return. The process is reaped by Stop, Abort or IsActive.
  void Kill();
  // Kill, then Stop.
  int Abort();

 private:
  // Marks the process as gone (so Kill no longer signals its pid) and reaps it.
  void Reap(pid_t pid);

  std::mutex FPidLock;  // guards FPid against reuse between reaping and Kill
  pid_t FPid = -1;
  int FInput = -1;
  int FExitCode = -1;
  int FSpawnError = 0;
};

}  // namespace velvora::platform
