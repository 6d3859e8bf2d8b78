/*
 * Tests the command-line front end of the converter at three levels. ParseCliArguments is checked
 * alone for refusals and for how options land in TCliOptions. RunConverterCli is run in-process
 * through RunCli, which captures both output streams in memory and fixes the current folder, home,
 * core count and cancel request. Those runs check exit statuses, progress lines, where outputs
 * land, how names are numbered and escaped, and what happens to hostile tags. The last test starts
 * the built program as a real process with a fake encoder on the PATH and stops it with SIGTERM.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "programs/wavemill/ConverterCli.h"
#include "tests/wavemill/ConvertSupport.h"

namespace velvora::wavemill {
namespace {
using namespace velvora::testing;
using namespace velvora::wavemill::testsupport;
namespace fs = std::filesystem;

// Each case must be refused, and the error must contain its fragment. Only a substring is
// compared, so the wording around the fragment may change freely.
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
      {{"-f", "ogg", "-n", "%foo - %title", "a.wav"}, "unknown placeholder '%foo'"},
      {{"-f", "ogg", "-n", "", "a.wav"}, "the name pattern is empty"},
  };
  for (const auto& c : cases) {
    TCliOptions o;
    std::string error;
    // Streaming the expected fragment names the case when a wrongly accepted argument list slips
    // through.
    EXPECT_FALSE(ParseCliArguments(c.Args, o, error)) << c.Error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
  }
}

// "MP3" in capitals still parses to ofMp3, so format names are matched regardless of case. The
// "--" ends the options, so "-a.wav" after it is taken as a file. Giving -b turns ConstBitrate on.
TEST(ConverterCliArguments, OptionsReachTheSettings) {
  TCliOptions o;
  std::string error;
  ASSERT_TRUE(ParseCliArguments({"-f", "MP3", "-b", "192", "-o", "~/x", "-n", "%title", "-j", "3", "--overwrite", "--",
                                 "-a.wav", "b.wav"},
                                o, error))
      << error;
  EXPECT_EQ(o.Format, TOutputFormat::ofMp3);
  EXPECT_TRUE(o.Settings.ConstBitrate);
  EXPECT_EQ(o.Settings.Bitrate, 192);
  EXPECT_EQ(o.OutputFolder, "~/x");
  EXPECT_EQ(o.Pattern, "%title");
  EXPECT_EQ(o.Jobs, 3);
  EXPECT_TRUE(o.Overwrite);
  EXPECT_EQ(o.Files, (std::vector<std::string>{"-a.wav", "b.wav"}));
  // A minimal argument list shows the defaults: quality 50, the artist-album-title pattern, folder
  // ".", Jobs 0 and no overwriting.
  TCliOptions d;
  ASSERT_TRUE(ParseCliArguments({"-f", "ogg", "a.wav"}, d, error));
  EXPECT_FALSE(d.Settings.ConstBitrate);
  EXPECT_EQ(d.Settings.Quality, 50);
  EXPECT_EQ(d.Pattern, "%artist - %album - %title");
  EXPECT_EQ(d.OutputFolder, ".");
  EXPECT_EQ(d.Jobs, 0);
  EXPECT_FALSE(d.Overwrite);
}

// Holds the exit status and both captured streams; Exit stays -1 only if RunConverterCli is never
// reached.
struct TCliRun {
  int Exit = -1;
  std::string Out, Err;
};

// Both streams are open_memstream buffers, so nothing reaches the terminal. Cores is fixed at 2 so
// runs do not depend on the machine. A non-null cancel pointer is handed to the run as its cancel
// request.
TCliRun RunCli(const std::vector<std::string>& args, const fs::path& currentFolder, const fs::path& home,
               const std::atomic<int>* cancel = nullptr) {
  TCliRun run;
  char *out = nullptr, *err = nullptr;
  size_t outSize = 0, errSize = 0;
  TCliEnvironment env;
  env.Out = open_memstream(&out, &outSize);
  env.Err = open_memstream(&err, &errSize);
  env.CurrentFolder = currentFolder.string();
  env.Home = home.string();
  env.Cores = 2;
  env.CancelRequest = cancel;
  run.Exit = RunConverterCli(args, env);
  // The memstream's buffer pointer and size are only final after fclose, so the streams are closed
  // before out/err are read. The buffers are allocated by open_memstream and must be freed after
  // the copy.
  std::fclose(env.Out);
  std::fclose(env.Err);
  run.Out.assign(out, outSize);
  run.Err.assign(err, errSize);
  std::free(out);
  std::free(err);
  return run;
}

// Exit codes: 0 when every file converted, 1 when any failed while the run went on, 2 for wrong
// arguments. A signal number in the cancel request gives 128 plus that number, so 130 for SIGINT
// and 143 for SIGTERM.
TEST(ConverterCli, ExitStatusTellsWhetherEveryFileConverted) {
  const auto dir = ScratchDir();
  const TTrackTags t = Tags("A", "B", "C");
  WriteSource(dir / "good.wav", 8000, 1, 0.3, &t);
  std::ofstream(dir / "bad.wav") << "not sound";
  // These atomics already hold the signal before the run starts, so the run sees a cancel request
  // from its very first check.
  const std::atomic<int> interrupted{SIGINT}, terminated{SIGTERM};
  struct Case {
    const char* Label;
    std::vector<std::string> Args;
    const std::atomic<int>* Cancel;
    int Exit;
    std::vector<std::string> Outputs;  // in the output folder afterwards
  } cases[] = {
      {"all converted", {"-f", "wav", "-o", (dir / "o1").string(), (dir / "good.wav").string()}, nullptr, 0, {"A - B - C.wav"}},
      {"one failed, the run went on",
       {"-f", "wav", "-o", (dir / "o2").string(), (dir / "bad.wav").string(), (dir / "good.wav").string()}, nullptr, 1,
       {"A - B - C.wav"}},
      {"wrong arguments", {"-f", "wav", "-o", (dir / "o5").string(), "-q", "500", (dir / "good.wav").string()}, nullptr, 2, {}},
      {"interrupted", {"-f", "wav", "-o", (dir / "o3").string(), (dir / "good.wav").string()}, &interrupted, 130, {}},
      {"terminated", {"-f", "wav", "-o", (dir / "o4").string(), (dir / "good.wav").string()}, &terminated, 143, {}},
  };
  for (const auto& c : cases) {
    const auto run = RunCli(c.Args, dir / "prog", dir / "home", c.Cancel);
    EXPECT_EQ(run.Exit, c.Exit) << c.Label << "\n" << run.Out << run.Err;
    // Every case's arguments begin "-f", "wav", "-o", folder, so index 3 is always the output
    // folder. Listing swallows errors, so a folder that was never created lists as empty, as in
    // the wrong-arguments case.
    const std::string folder = c.Args[3];
    EXPECT_EQ(Listing(folder), c.Outputs) << c.Label;
  }
}

TEST(ConverterCli, SummaryNamesEachFailureWithItsReason) {
  const auto dir = ScratchDir();
  WriteSource(dir / "good.wav", 8000, 1, 0.3);
  std::ofstream(dir / "bad.wav") << "not sound";
  // "-j 1" keeps the lines in input order. Prefixing "/" to the relative part rebuilds the same
  // absolute output path on POSIX. The good source has no tags, so %title falls back to its file
  // name, "good".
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

// With no -o, outputs go to the current folder. A relative -o is resolved against the current
// folder and "~" against home. "../up" ends up beside cwd, not inside it.
TEST(ConverterCli, OutputFoldersFollowTheCurrentDirectory) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 0.2);
  struct Case {
    std::vector<std::string> Folder;  // the -o option, or nothing
    fs::path Expected;
  } cases[] = {
      {{}, dir / "cwd"},
      {{"-o", "rel/x"}, dir / "cwd/rel/x"},
      {{"-o", "../up"}, dir / "up"},
      {{"-o", "~/music"}, dir / "home/music"},
      {{"-o", "~"}, dir / "home"},
      {{"-o", (dir / "abs").string()}, dir / "abs"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-f", "wav", "-n", "%title"};
    args.insert(args.end(), c.Folder.begin(), c.Folder.end());
    args.push_back((dir / "in.wav").string());
    // dir/cwd is never created beforehand, so the run must create the output folder itself.
    const auto run = RunCli(args, dir / "cwd", dir / "home");
    EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
    EXPECT_TRUE(fs::exists(c.Expected / "in.wav")) << c.Expected;
    // The summary prints the normalised folder, so "cwd/../up" appears as ".../up"; a single file
    // is written as "file", not "files".
    EXPECT_NE(run.Out.find("file to wav in " + c.Expected.lexically_normal().string() + ".\n"), std::string::npos) << run.Out;
  }
}

// Every file below `root`, relative to it (links are listed, not followed).
std::vector<std::string> Tree(const fs::path& root) {
  // is_directory follows links, so a link to a folder counts as a directory. The is_symlink check
  // keeps such a link listed. The iterator does not descend into linked folders.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory() || e.is_symlink()) files.push_back(e.path().lexically_relative(root).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Tags and patterns that try to put an output elsewhere: every output lands below the output
// folder (the whole scratch tree is listed afterwards), or the file fails with the reason.
TEST(ConverterCli, HostileNamesStayInTheOutputFolder) {
  // out/link points at a sibling folder outside out, to check that a name resolving through a link
  // is refused.
  const auto dir = ScratchDir();
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "out/link");
  struct Case {
    const char *Artist, *Album, *Year, *Title;
    const char* Pattern;
    const char* Output;  // below out/, or nullptr when the file fails
    const char* Reason;
  } cases[] = {
      {"..", "..", "", "t1", "%artist/%album/%title", "_/_/t1.wav", nullptr},
      {"", "", "", "t2", "%year/%artist/%title", "t2.wav", nullptr},
      {"/", "", "", "/etc/passwd", "%artist/%title", "_/_etc_passwd.wav", nullptr},
      {"", "", "", "../../up", "%title", "_.._up.wav", nullptr},
      {"A", "", "", "x\ny", kDefaultNamePattern, "A - x_y.wav", nullptr},
      {"...", "...", "", "...", "%artist/%album/%title", "_/_/_.wav", nullptr},
      {".hidden", "", "", "t7", "%artist/%title", "hidden/t7.wav", nullptr},
      {"", "", "", "", "%year/%artist", "s7.wav", nullptr},
      {"A", "", "", "t9", "../%title", nullptr, "leads outside the output folder"},
      {"A", "", "", "t10", "%title/../../t10", nullptr, "leads outside the output folder"},
      {"link", "", "", "t11", "%artist/%title", nullptr, "leads outside the output folder"},
  };
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const TTrackTags t = Tags(c.Artist, c.Album, c.Title, c.Year);
    const fs::path src = dir / "src" / ("s" + std::to_string(i) + ".wav");
    // Tags are written only when a title or artist is set. The all-empty case therefore has no id3
    // chunk, and its name falls back to the source file's name, s7.
    WriteSource(src, 8000, 1, 0.1, c.Title[0] || c.Artist[0] ? &t : nullptr);
    expected.push_back("src/" + src.filename().string());
    // Both the current folder and home are the scratch folder, so "~" or a relative path could
    // only ever reach into the scratch tree that is listed at the end.
    const auto run = RunCli({"-f", "wav", "-n", c.Pattern, "-o", (dir / "out").string(), src.string()}, dir, dir);
    if (c.Output) {
      EXPECT_EQ(run.Exit, 0) << c.Pattern << "\n" << run.Out;
      expected.push_back(std::string("out/") + c.Output);
    } else {
      EXPECT_EQ(run.Exit, 1) << c.Pattern << "\n" << run.Out;
      EXPECT_NE(run.Out.find(c.Reason), std::string::npos) << run.Out;
    }
  }
  // The link itself stays in out, next to the outputs.
  expected.push_back("out/link");
  std::sort(expected.begin(), expected.end());
  // The whole scratch tree must equal the sources plus the expected outputs. Any file written into
  // elsewhere, src or the scratch root makes this comparison fail.
  EXPECT_EQ(Tree(dir), expected);
}

// Outputs are never replaced unnoticed: the same name twice in one run, or a name from an earlier
// run, is numbered; --overwrite replaces the earlier run's files.
TEST(ConverterCli, OutputsAreNumberedUnlessOverwriting) {
  // Both sources carry the same tags, so both map to "A - B - C.wav". The lengths of 0.1 s and 0.3
  // s give different file sizes, which show which source ended under which name.
  const auto dir = ScratchDir();
  const TTrackTags t = Tags("A", "B", "C");
  WriteSource(dir / "short.wav", 8000, 1, 0.1, &t);
  WriteSource(dir / "long.wav", 8000, 1, 0.3, &t);
  const auto out = dir / "out";
  auto run = [&](std::vector<std::string> extra, const char* first, const char* second) {
    std::vector<std::string> args = {"-f", "wav", "-j", "2", "-o", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((dir / first).string());
    args.push_back((dir / second).string());
    return RunCli(args, dir, dir);
  };
  // Within one run the second file in the list gets "(2)", even though both may run at once with
  // -j 2.
  const auto first = run({}, "short.wav", "long.wav");
  EXPECT_EQ(first.Exit, 0) << first.Out;
  EXPECT_NE(first.Out.find("done long.wav -> " + (out / "A - B - C (2).wav").string() +
                           " (numbered: 'A - B - C.wav' is the output of an earlier file)\n"),
            std::string::npos)
      << first.Out;
  const auto shortSize = fs::file_size(out / "A - B - C.wav"), longSize = fs::file_size(out / "A - B - C (2).wav");
  EXPECT_LT(shortSize, longSize);

  // A second run finds both earlier names taken, so it takes (3) and (4) and reports that the name
  // exists.
  const auto second = run({}, "short.wav", "long.wav");
  EXPECT_EQ(second.Exit, 0) << second.Out;
  EXPECT_NE(second.Out.find("done short.wav -> " + (out / "A - B - C (3).wav").string() + " (numbered: 'A - B - C.wav' exists)\n"),
            std::string::npos)
      << second.Out;
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"A - B - C (2).wav", "A - B - C (3).wav", "A - B - C (4).wav",
                                                    "A - B - C.wav"}));
  EXPECT_EQ(fs::file_size(out / "A - B - C.wav"), shortSize) << "the first run's file is kept";

  // Replacing: the first name now holds the long source, the second the short one.
  const auto third = run({"--overwrite"}, "long.wav", "short.wav");
  EXPECT_EQ(third.Exit, 0) << third.Out;
  EXPECT_EQ(Listing(out).size(), 4u);
  EXPECT_EQ(fs::file_size(out / "A - B - C.wav"), longSize);
  EXPECT_EQ(fs::file_size(out / "A - B - C (2).wav"), shortSize);
}

// A folder stands for its sound files, found recursively, in name order; a folder without any fails.
TEST(ConverterCli, FoldersConvertTheirSoundFilesInNameOrder) {
  // Among the sources, Z.WAV shows that upper-case extensions count. The hidden folder and hidden
  // file are skipped, and sub/d.wav is found recursively. The .txt and .jpg files are ignored.
  const auto dir = ScratchDir();
  for (const char* f : {"in/b.wav", "in/a.wav", "in/Z.WAV", "in/sub/d.wav", "in/.hidden/e.wav", "in/.f.wav"}) {
    fs::create_directories((dir / f).parent_path());
    WriteSource(dir / f, 8000, 1, 0.1);
  }
  std::ofstream(dir / "in/notes.txt") << "not sound";
  std::ofstream(dir / "in/cover.jpg") << "not sound";
  // A folder whose only subfolder is empty has no sound files, so it fails.
  fs::create_directories(dir / "empty/deeper");
  const auto run = RunCli({"-f", "wav", "-n", "%title", "-j", "1", "-o", (dir / "out").string(), (dir / "in").string(),
                           (dir / "empty").string()},
                          dir, dir);
  EXPECT_EQ(run.Exit, 1) << run.Out;
  std::vector<std::string> started;
  std::istringstream lines(run.Out);
  // Start lines contain " -> " but not "done"; this keeps only the first line of each file.
  for (std::string line; std::getline(lines, line);)
    if (line.find(" -> ") != std::string::npos && line.find("done") == std::string::npos) started.push_back(line);
  // Z.WAV sorts before a.wav, as upper-case letters do in byte order. Its output takes a
  // lower-case ".wav". The file from the subfolder follows those from the top folder.
  EXPECT_EQ(started, (std::vector<std::string>{"[1/4] Z.WAV -> Z.wav", "[2/4] a.wav -> a.wav", "[3/4] b.wav -> b.wav",
                                               "[4/4] d.wav -> d.wav"}));
  // The empty folder adds no entry to the count of 4, yet it is listed among the failures and
  // makes the exit status 1.
  EXPECT_NE(run.Out.find("Converted 4 of 4 files"), std::string::npos);
  EXPECT_NE(run.Out.find("  " + (dir / "empty").string() + ": no sound files in the folder\n"), std::string::npos) << run.Out;
}

// An output folder that cannot be made ends the run with one message, before any file.
TEST(ConverterCli, AnOutputFolderThatCannotBeMadeFailsOnce) {
  const auto dir = ScratchDir();
  WriteSource(dir / "a.wav", 8000, 1, 0.1);
  WriteSource(dir / "b.wav", 8000, 1, 0.1);
  std::ofstream(dir / "file") << "a file, not a folder";
  // "file/out" lies below a regular file, so creating it fails with ENOTDIR.
  const auto run = RunCli({"-f", "wav", "-o", (dir / "file/out").string(), (dir / "a.wav").string(), (dir / "b.wav").string()},
                          dir, dir);
  EXPECT_EQ(run.Exit, 1);
  // The status is 1, not 2: the arguments were valid. Nothing at all reaches the output stream,
  // not even a start line.
  EXPECT_EQ(run.Out, "");
  // The expected text uses the platform's own message for ENOTDIR, so the comparison holds
  // whatever the locale's wording.
  EXPECT_EQ(run.Err, "wavemill-cli: cannot create the output folder " + (dir / "file/out").string() + ": " +
                         std::make_error_code(std::errc::not_a_directory).message() + "\n");
}

TEST(ConverterCli, ControlCharactersArePrintedEscaped) {
  struct Case {
    std::string Text, Printed;
  } cases[] = {
      {"plain ✓ name", "plain ✓ name"},
      {"two\nlines\r\tand\x1b[2J", "two\\nlines\\r\\tand\\x1B[2J"},
      {"del\x7f c1\xC2\x9B end", "del\\x7F c1\\xC2\\x9B end"},
      {"bad \xFF\xC3 utf \xED\xA0\x80", "bad \\xFF\\xC3 utf \\xED\\xA0\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.Text), c.Printed) << c.Printed;

  // A file whose name and title hold a newline still takes one line per event.
  const auto dir = ScratchDir();
  TTrackTags t;
  // ESC and BEL in the title become "_" in the output name. The newline in the source name is only
  // escaped when printed.
  t.Title = "x\x1b]0;owned\x07y";
  WriteSource(dir / "new\nline.wav", 8000, 1, 0.1, &t);
  const auto run = RunCli({"-f", "wav", "-n", "%title", "-o", (dir / "out").string(), (dir / "new\nline.wav").string()}, dir, dir);
  EXPECT_EQ(run.Exit, 0) << run.Out;
  const std::string expected = "[1/1] new\\nline.wav -> x_]0;owned_y.wav\n"
                               "[1/1] done new\\nline.wav -> " + (dir / "out/x_]0;owned_y.wav").string() + "\n"
                               "Converted 1 of 1 file to wav in " + (dir / "out").string() + ".\n";
  EXPECT_EQ(run.Out, expected);
}

TEST(ConverterCli, UsageGoesToTheErrorStream) {
  // Parsing fails before the folders are used, so "/" for both is harmless. The rfind at position
  // 0 checks that the error is the first text on the error stream.
  const auto run = RunCli({"-f", "nope", "x"}, "/", "/");
  EXPECT_EQ(run.Exit, 2);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_EQ(run.Err.rfind("wavemill-cli: unknown format 'nope'", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find("usage: wavemill-cli -f ogg|mp3|wav|wma"), std::string::npos);
  // -h prints the usage and exits with 0.
  EXPECT_EQ(RunCli({"-h"}, "/", "/").Exit, 0);
}

// The program itself: started in a folder with no -o, it writes there; SIGTERM ends it like
// Ctrl-C (the hung encoder is stopped, nothing partial stays) with the status 128 + 15.
TEST(ConverterCliProcess, TerminatedRunExitsWith143) {
  const auto dir = ScratchDir();
  // Three seconds of 44.1 kHz stereo; the fake encoder hangs anyway, so the length only has to be
  // nonzero.
  WriteSource(dir / "in.wav", 44100, 2, 3.0);
  fs::create_directories(dir / "cwd");
  TFakePath fake(dir / "bin");
  // exec replaces the shell with sleep, so stopping the encoder's process stops the hang itself.
  // TFakePath has changed PATH through setenv, so the spawned program inherits the fake folder via
  // environ.
  fake.Program("oggenc", "touch '" + (dir / "started").string() + "'; exec sleep 600");
  const std::string program = VELVORA_WAVEMILL_CLI;
  const std::string input = (dir / "in.wav").string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-f"), const_cast<char*>("ogg"),
                             const_cast<char*>(input.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts in cwd, and with no -o that is where outputs would go. addchdir_np is a
  // non-standard extension.
  posix_spawn_file_actions_addchdir_np(&actions, (dir / "cwd").c_str());
  // Standard output goes to out.txt and standard error is duplicated onto it, so both land in one
  // file for the messages below.
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Wait for the encoder to be in its hang (an event, not a time).
  for (int i = 0; i < 3000 && !fs::exists(dir / "started"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The result is recorded but only asserted after waitpid, so the child is always signalled and
  // reaped, even if the marker never appeared.
  const bool started = fs::exists(dir / "started");
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(started);
  const auto out = FileBytes(dir / "out.txt");
  ASSERT_TRUE(WIFEXITED(status)) << std::string(out.begin(), out.end());
  // 143 is 128 + 15, the SIGTERM number.
  EXPECT_EQ(WEXITSTATUS(status), 143) << std::string(out.begin(), out.end());
  EXPECT_NE(std::string(out.begin(), out.end()).find("cancelled in.wav"), std::string::npos);
  // The cancelled run must have removed its partial output, so the current folder stays empty.
  EXPECT_TRUE(Listing(dir / "cwd").empty()) << "no partial output in the current directory";
}

}  // namespace
}  // namespace velvora::wavemill
