#pragma once
// wavemill-cli: the batch converter on the command line.
//
//   wavemill-cli -f ogg|mp3|wav|wma [-q Q | -b KBPS] [-o FOLDER] [-n PATTERN] [-j JOBS]
//                [--overwrite] FILES-OR-FOLDERS...
//
// A folder stands for its sound files (by extension), found recursively, in name order.
// Exit status: 0 when every file converted, 1 when some failed (or the output folder cannot be
// made), 2 for wrong arguments, 128 + the signal's number when cancelled (130 for SIGINT,
// 143 for SIGTERM). Names are printed with control characters escaped, one line per file.

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/wavemill/Conversion.h"

namespace velvora::wavemill {

struct TCliOptions {
  TOutputFormat Format = TOutputFormat::ofOgg;
  TEncoderSettings Settings;
  std::string OutputFolder = ".";  // resolved as ResolveOutputFolder says
  bool Overwrite = false;
  std::string Pattern = kDefaultNamePattern;
  int Jobs = 0;  // 0: one per core
  std::vector<std::string> Files;
  bool Help = false;
};

enum : int { kExitConverted = 0, kExitFailed = 1, kExitUsage = 2 };

// False with `error` set when the arguments are wrong.
bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& options, std::string& error);
const char* CliUsage();
// `text` for one line of output: control characters as \n, \t, \r or \xNN, and bytes that
// are not UTF-8 as \xNN.
std::string PrintableText(const std::string& text);
// The sound files of a folder and its subfolders (hidden ones and links to folders are not
// entered), sorted by path, folder by folder in byte order of the names. False with `error`
// when the folder cannot be read.
bool SoundFilesIn(const std::string& folder, std::vector<std::string>& files, std::string& error);

struct TCliEnvironment {
  std::string CurrentFolder;  // relative output folders start here
  std::string Home;
  std::FILE* Out = stdout;
  std::FILE* Err = stderr;
  bool Terminal = false;  // draw progress bars (else plain lines)
  int Cores = 1;
  // Set to a signal's number by a signal handler (or a test) to cancel the run.
  const std::atomic<int>* CancelRequest = nullptr;
  uint64_t WaveDataLimit = 0;  // 0: the format's own
};

// Runs the converter on already-split arguments (without the program name); returns the exit status.
int RunConverterCli(const std::vector<std::string>& args, const TCliEnvironment& env);

}  // namespace velvora::wavemill
