#include <gtest/gtest.h>

#include <cstdio>

#include "programs/wavemill/ConverterCli.h"
#include "tests/wavemill/ConvertSupport.h"

namespace velvora::wavemill {
namespace {
using namespace velvora::testing;
using namespace velvora::wavemill::testsupport;
namespace fs = std::filesystem;

TEST(ConverterCliArguments, WrongArgumentsAreRefused) {
  struct Case {
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {{"a.wav"}, "no output format"},
      {{"-f", "flac", "a.wav"}, "unknown format 'flac'"},
      {{"-f"}, "-f needs a value"},
      {{"-f", "ogg"}, "no files"},
      {{"-f", "ogg", "-q", "101", "a.wav"}, "quality must be"},
      {{"-f", "ogg", "-q", "5x", "a.wav"}, "quality must be"},
      {{"-f", "ogg", "-q", "-1", "a.wav"}, "quality must be"},
      {{"-f", "mp3", "-b", "100", "a.wav"}, "bit rate must be one of"},
      {{"-f", "mp3", "-q", "50", "-b", "128", "a.wav"}, "exclude each other"},
      {{"-f", "ogg", "-j", "0", "a.wav"}, "jobs must be"},
      {{"-f", "ogg", "-o", "", "a.wav"}, "output folder is empty"},
      {{"-f", "ogg", "--fast", "a.wav"}, "unknown option '--fast'"},
  };
  for (const auto& c : cases) {
    TCliOptions o;
    std::string error;
    EXPECT_FALSE(ParseCliArguments(c.Args, o, error)) << c.Error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
  }
}

TEST(ConverterCliArguments, OptionsReachTheSettings) {
  TCliOptions o;
  std::string error;
  ASSERT_TRUE(ParseCliArguments({"-f", "MP3", "-b", "192", "-o", "~/x", "-n", "%title", "-j", "3", "--", "-a.wav", "b.wav"},
                                o, error))
      << error;
  EXPECT_EQ(o.Format, TOutputFormat::ofMp3);
  EXPECT_TRUE(o.Settings.ConstBitrate);
  EXPECT_EQ(o.Settings.Bitrate, 192);
  EXPECT_EQ(o.OutputFolder, "~/x");
  EXPECT_EQ(o.Pattern, "%title");
  EXPECT_EQ(o.Jobs, 3);
  EXPECT_EQ(o.Files, (std::vector<std::string>{"-a.wav", "b.wav"}));
  TCliOptions d;
  ASSERT_TRUE(ParseCliArguments({"-f", "ogg", "a.wav"}, d, error));
  EXPECT_FALSE(d.Settings.ConstBitrate);
  EXPECT_EQ(d.Settings.Quality, 50);
  EXPECT_EQ(d.Pattern, "%artist - %album - %title");
  EXPECT_EQ(d.OutputFolder, "output");
  EXPECT_EQ(d.Jobs, 0);
}

struct TCliRun {
  int Exit = -1;
  std::string Out, Err;
};

TCliRun RunCli(const std::vector<std::string>& args, const fs::path& programFolder, const fs::path& home,
               const std::atomic<bool>* cancel = nullptr) {
  TCliRun run;
  char *out = nullptr, *err = nullptr;
  size_t outSize = 0, errSize = 0;
  TCliEnvironment env;
  env.Out = open_memstream(&out, &outSize);
  env.Err = open_memstream(&err, &errSize);
  env.ProgramFolder = programFolder.string();
  env.Home = home.string();
  env.Cores = 2;
  env.CancelRequest = cancel;
  run.Exit = RunConverterCli(args, env);
  std::fclose(env.Out);
  std::fclose(env.Err);
  run.Out.assign(out, outSize);
  run.Err.assign(err, errSize);
  std::free(out);
  std::free(err);
  return run;
}

TEST(ConverterCli, ExitStatusTellsWhetherEveryFileConverted) {
  const auto dir = ScratchDir();
  TTrackTags t;
  t.Artist = "A";
  t.Album = "B";
  t.Title = "C";
  WriteSource(dir / "good.wav", 8000, 1, 0.3, &t);
  std::ofstream(dir / "bad.wav") << "not sound";
  const std::atomic<bool> cancelled{true};
  struct Case {
    const char* Label;
    std::vector<std::string> Args;
    const std::atomic<bool>* Cancel;
    int Exit;
    std::vector<std::string> Outputs;  // in the output folder afterwards
  } cases[] = {
      {"all converted", {"-f", "wav", "-o", (dir / "o1").string(), (dir / "good.wav").string()}, nullptr, 0, {"A - B - C.wav"}},
      {"one failed, the run went on",
       {"-f", "wav", "-o", (dir / "o2").string(), (dir / "bad.wav").string(), (dir / "good.wav").string()}, nullptr, 1,
       {"A - B - C.wav"}},
      {"wrong arguments", {"-f", "wav", "-q", "500", (dir / "good.wav").string()}, nullptr, 2, {}},
      {"cancelled", {"-f", "wav", "-o", (dir / "o3").string(), (dir / "good.wav").string()}, &cancelled, 130, {}},
  };
  for (const auto& c : cases) {
    const auto run = RunCli(c.Args, dir / "prog", dir / "home", c.Cancel);
    EXPECT_EQ(run.Exit, c.Exit) << c.Label << "\n" << run.Out << run.Err;
    const std::string folder = c.Args[3];
    EXPECT_EQ(Listing(folder), c.Outputs) << c.Label;
  }
}

TEST(ConverterCli, SummaryNamesEachFailureWithItsReason) {
  const auto dir = ScratchDir();
  WriteSource(dir / "good.wav", 8000, 1, 0.3);
  std::ofstream(dir / "bad.wav") << "not sound";
  const auto run = RunCli({"-f", "wav", "-n", "%title", "-j", "1", "-o", "/" + (dir / "out").relative_path().string(),
                           (dir / "bad.wav").string(), (dir / "missing.wav").string(), (dir / "good.wav").string()},
                          dir / "prog", dir / "home");
  EXPECT_EQ(run.Exit, 1);
  // Not a terminal: plain lines, one when a file starts and one when it ends.
  const std::string expected =
      "[1/3] bad.wav -> bad.wav\n"
      "[1/3] FAILED bad.wav: cannot decode the source (not a sound file, or damaged)\n"
      "[2/3] missing.wav -> missing.wav\n"
      "[2/3] FAILED missing.wav: no such file\n"
      "[3/3] good.wav -> good.wav\n"
      "[3/3] done good.wav -> " + (dir / "out/good.wav").string() + "\n"
      "Converted 1 of 3 files to wav in " + (dir / "out").string() + ".\n"
      "Failed:\n"
      "  " + (dir / "bad.wav").string() + ": cannot decode the source (not a sound file, or damaged)\n"
      "  " + (dir / "missing.wav").string() + ": no such file\n";
  EXPECT_EQ(run.Out, expected);
}

TEST(ConverterCli, RelativeAndHomeFoldersResolve) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 0.2);
  struct Case {
    const char* Folder;
    fs::path Expected;
  } cases[] = {{"output", dir / "prog/output"}, {"~/music", dir / "home/music"}, {"~", dir / "home"}};
  for (const auto& c : cases) {
    const auto run = RunCli({"-f", "wav", "-n", "%title", "-o", c.Folder, (dir / "in.wav").string()}, dir / "prog", dir / "home");
    EXPECT_EQ(run.Exit, 0) << run.Out;
    EXPECT_TRUE(fs::exists(c.Expected / "in.wav")) << c.Folder;
  }
}

TEST(ConverterCli, UsageGoesToTheErrorStream) {
  const auto run = RunCli({"-f", "nope", "x"}, "/", "/");
  EXPECT_EQ(run.Exit, 2);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_EQ(run.Err.rfind("wavemill-cli: unknown format 'nope'", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find("usage: wavemill-cli -f ogg|mp3|wav|wma"), std::string::npos);
  EXPECT_EQ(RunCli({"-h"}, "/", "/").Exit, 0);
}

}  // namespace
}  // namespace velvora::wavemill
