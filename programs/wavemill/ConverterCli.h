#pragma once
// wavemill-cli: the batch converter on the command line.
//
//   wavemill-cli -f ogg|mp3|wav|wma [-q Q | -b KBPS] [-o FOLDER] [-n PATTERN] [-j JOBS] FILES...
//
// Exit status: 0 when every file converted, 1 when some failed, 2 for wrong arguments, 130 when
// cancelled (SIGINT, SIGTERM).

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/wavemill/Conversion.h"

namespace velvora::wavemill {

struct TCliOptions {
  TOutputFormat Format = TOutputFormat::ofOgg;
  TEncoderSettings Settings;
  std::string OutputFolder = "output";  // resolved as ResolveOutputFolder says
  std::string Pattern = kDefaultNamePattern;
  int Jobs = 0;  // 0: one per core
  std::vector<std::string> Files;
  bool Help = false;
};

enum : int { kExitConverted = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 130 };

// False with `error` set when the arguments are wrong.
bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& options, std::string& error);
const char* CliUsage();

struct TCliEnvironment {
  std::string ProgramFolder;
  std::string Home;
  std::FILE* Out = stdout;
  std::FILE* Err = stderr;
  bool Terminal = false;  // draw progress bars (else plain lines)
  int Cores = 1;
  // Set by a signal handler (or a test) to cancel the run.
  const std::atomic<bool>* CancelRequest = nullptr;
  uint64_t WaveDataLimit = 0;  // 0: the format's own
};

// Runs the converter on already-split arguments (without the program name); returns the exit status.
int RunConverterCli(const std::vector<std::string>& args, const TCliEnvironment& env);

}  // namespace velvora::wavemill
