/*
 * Tests the wavemill converter: output-name patterns and value cleaning, output folder resolution,
 * encoder argument lists, same-file detection, and whole conversions through ConvertOne,
 * TConversion and TConverter. Support helpers write WAV sources into scratch folders. Shell
 * scripts placed on a fake PATH stand in for the external encoders, so exit codes, hangs and
 * missing programs can be staged. Every conversion check looks at both the result's status and
 * reason and at what is left in the output folder. The shared rule is that a failed or cancelled
 * entry leaves no partial file and keeps any output that was already there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "programs/wavemill/Conversion.h"
#include "tests/wavemill/ConvertSupport.h"

namespace velvora::wavemill {
namespace {
using namespace velvora::testing;
using namespace velvora::wavemill::testsupport;
namespace fs = std::filesystem;

// Each case pairs a pattern and tags (artist, album, title and, when given, year) with the
// expected name, which ends in the format's extension.
TEST(ConvertNaming, PatternsExpandAsTheConverterDoes) {
  struct Case {
    const char* Pattern;
    TTrackTags Tags;
    TOutputFormat Format;
    std::string Expected;
  } cases[] = {
      {kDefaultNamePattern, Tags("A", "B", "C"), TOutputFormat::ofOgg, "A - B - C.ogg"},
      // Placeholders are found in any case; "%%" is a '%'.
      {"%ARTIST_%Title", Tags("A", "B", "C"), TOutputFormat::ofMp3, "A_C.mp3"},
      {"%year %album", Tags("A", "B", "C", "1999"), TOutputFormat::ofWav, "1999 B.wav"},
      {"100%% %title", Tags("A", "B", "C"), TOutputFormat::ofOgg, "100% C.ogg"},
      {"%artists", Tags("A", "B", "C"), TOutputFormat::ofOgg, "As.ogg"},
      // Text a placeholder inserts is not searched again.
      {"%artist-%album", Tags("%album", "x", "t"), TOutputFormat::ofOgg, "%album-x.ogg"},
      // Separators around missing values go; brackets around a missing value go with it.
      {kDefaultNamePattern, Tags("", "", "01"), TOutputFormat::ofOgg, "01.ogg"},
      {kDefaultNamePattern, Tags("A", "", "C"), TOutputFormat::ofOgg, "A - C.ogg"},
      {kDefaultNamePattern, Tags("A", "B", ""), TOutputFormat::ofOgg, "A - B.ogg"},
      {"%artist (%year) - %title", Tags("A", "B", "C"), TOutputFormat::ofOgg, "A - C.ogg"},
      {"%artist (%year) - %title", Tags("A", "B", "C", "1999"), TOutputFormat::ofOgg, "A (1999) - C.ogg"},
      {"(%year) %title", Tags("A", "B", "C"), TOutputFormat::ofOgg, "C.ogg"},
      {"%title [%year]", Tags("A", "B", "C"), TOutputFormat::ofOgg, "C.ogg"},
      {"%artist - %year (%album)", Tags("A", "B", "C"), TOutputFormat::ofOgg, "A (B).ogg"},
      {"Best of %artist", Tags("A", "B", "C"), TOutputFormat::ofOgg, "Best of A.ogg"},
      // Folders from the pattern; empty levels and doubled or leading separators are dropped.
      {"%year/%artist/%title", Tags("", "", "C"), TOutputFormat::ofOgg, "C.ogg"},
      {"%year/%artist/%title", Tags("A", "", "C", "1999"), TOutputFormat::ofOgg, "1999/A/C.ogg"},
      {"/%artist//%title/", Tags("A", "", "C"), TOutputFormat::ofOgg, "A/C.ogg"},
      {"./%title", Tags("A", "", "C"), TOutputFormat::ofOgg, "C.ogg"},
      // Nothing left: the source's file name.
      {"%artist", Tags("", "", "song"), TOutputFormat::ofOgg, "01 Intro.ogg"},
      {"(%year)", Tags("", "", "song"), TOutputFormat::ofOgg, "01 Intro.ogg"},
  };
  // The source path is given, so a pattern that expands to nothing falls back to "01 Intro", the
  // source's name without its extension. In "%artist (%year) - %title" with no year, the bracket
  // goes and one separator goes with it, giving "A - C".
  for (const auto& c : cases)
    EXPECT_EQ(ExpandNamePattern(c.Pattern, c.Tags, c.Format, "/music/01 Intro.flac"), c.Expected) << c.Pattern;
  // With no source path and no values, the name becomes "untitled" plus the extension.
  EXPECT_EQ(ExpandNamePattern("%album", Tags("", "", ""), TOutputFormat::ofOgg), "untitled.ogg");
}

// What a tag value may put into a name.
TEST(ConvertNaming, ValuesAreCleanedBeforeTheyEnterAName) {
  struct Case {
    std::string Value;
    std::string Expected;
  } cases[] = {
      {"..", "_"},
      {".", "_"},
      {" . . ", "_"},
      {"   ", ""},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"/", "_"},
      {"AC/DC", "AC_DC"},
      {".hidden", "hidden"},
      {" spaced out. ", "spaced out"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"a\nb\tc\x1b[31m\x7f", "a_b_c_[31m_"},
      {"c1 \xC2\x85 control", "c1 _ control"},
      {"bad \xFF utf", "bad \xEF\xBF\xBD utf"},
      {"Ünïcödé ✓", "Ünïcödé ✓"},
  };
  // Leading dots and surrounding spaces are trimmed, and a value made only of dots and spaces
  // becomes "_". Slashes, NUL, control characters (C1 as well) and DEL each become "_". An invalid
  // byte becomes the replacement character, while valid non-ASCII text is kept.
  for (const auto& c : cases) EXPECT_EQ(CleanNameValue(c.Value), c.Expected) << c.Value;
}

TEST(ConvertNaming, PatternsAreChecked) {
  struct Case {
    const char* Pattern;
    const char* Error;  // nullptr: accepted
  } cases[] = {
      {kDefaultNamePattern, nullptr}, {"%TITLE", nullptr}, {"100%", nullptr}, {"%%foo", nullptr},
      {"% %title", nullptr},          {"", "the name pattern is empty"},
      {"%foo - %title", "unknown placeholder '%foo'"},   {"%title/%Genre", "unknown placeholder '%Genre'"},
  };
  // A lone '%' that starts no letters is accepted; an unknown placeholder is rejected, and the
  // error quotes it as written.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CheckNamePattern(c.Pattern, error), c.Error == nullptr) << c.Pattern;
    if (c.Error) {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
  }
}

TEST(ConvertNaming, NumberedNamesKeepTheExtensionAndFit) {
  EXPECT_EQ(NumberedName("A - B.ogg", 2), "A - B (2).ogg");
  // The number goes before the last extension only; the dot in the folder name "A.b" is not taken
  // as one.
  EXPECT_EQ(NumberedName("1999/A.b/C.wav", 12), "1999/A.b/C (12).wav");
  // 251 + 4 = 255 bytes; adding " (3)" would make 259, so the stem is cut to 247 characters and
  // the result is exactly 255 bytes.
  const std::string longName = std::string(251, 'x') + ".ogg";
  const std::string numbered = NumberedName(longName, 3);
  EXPECT_EQ(numbered.size(), 255u);
  EXPECT_EQ(numbered.substr(numbered.size() - 9), "x (3).ogg");
}

TEST(ConvertNaming, LongNamesAreCutToAFileNameAtACharacterBoundary) {
  std::string title;
  // Each é takes two bytes, so an odd stem length would mean a character was split.
  for (int i = 0; i < 200; ++i) title += "é";  // 400 bytes
  const std::string name = ExpandNamePattern("%title", Tags("", "", title), TOutputFormat::ofOgg);
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.substr(name.size() - 4), ".ogg");
  EXPECT_EQ((name.size() - 4) % 2, 0u) << "a character was split";
}

TEST(ConvertNaming, ExtensionStripping) {
  // Everything from the first '.' goes; the converter's own example gives "01".
  EXPECT_EQ(StripExtension("01. Intro.flac"), "01");
  EXPECT_EQ(StripExtension("song.mp3"), "song");
  EXPECT_EQ(StripExtension("noext"), "noext");
  // The first '.' is at position 0, so nothing is left.
  EXPECT_EQ(StripExtension(".hidden"), "");
}

TEST(ConvertNaming, UntaggedSourcesTakeTheirFileNameAsTitle) {
  const auto dir = ScratchDir();
  // A 0.2-second mono source at 8000 Hz with no tags.
  WriteSource(dir / "01. Intro.wav", 8000, 1, 0.2);
  const TTrackTags t = ReadSourceTags((dir / "01. Intro.wav").string());
  // "01. Intro.wav" has no title tag, and cutting from its first '.' leaves "01".
  EXPECT_EQ(t.Title, "01");
  EXPECT_EQ(ExpandNamePattern("%title", t, TOutputFormat::ofOgg), "01.ogg");
}

TEST(ConvertFolders, OutputFoldersResolveForLinux) {
  struct Case {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"/srv/music", "/srv/music"},
      {"/srv/music/", "/srv/music"},
      {"~/converted", "/home/u/converted"},
      {"~", "/home/u"},
      {".", "/work/here"},
      {"output", "/work/here/output"},
      {"a/../b", "/work/here/b"},
      {"../up", "/work/up"},
      // A drive letter means nothing here: the text is a folder below the base.
      {"C:\\music", "/work/here/C:\\music"},
      {"~user/x", "/work/here/~user/x"},
  };
  // The base is /work/here and the home is /home/u. A trailing slash is dropped and ".." is folded
  // away without touching the disk. Only a bare "~" or "~/" is expanded.
  for (const auto& c : cases) EXPECT_EQ(ResolveOutputFolder(c.Text, "/work/here", "/home/u"), c.Expected) << c.Text;
}

TEST(ConvertEncoders, ArgumentVectorsFollowTheSettings) {
  // q builds a quality-based setting; b builds a constant-bitrate setting.
  auto q = [](int quality) {
    TEncoderSettings s;
    s.Quality = quality;
    return s;
  };
  auto b = [](int kbps) {
    TEncoderSettings s;
    s.ConstBitrate = true;
    s.Bitrate = kbps;
    return s;
  };
  using V = std::vector<std::string>;
  struct Case {
    TOutputFormat Format;
    TEncoderSettings Settings;
    const char* Name;
    V Expected;
  } cases[] = {
      {TOutputFormat::ofOgg, b(32), "o.ogg", V{"oggenc", "-o", "o.ogg", "--bitrate", "64", "-"}},  // at least 64
      {TOutputFormat::ofOgg, b(192), "o.ogg", V{"oggenc", "-o", "o.ogg", "--bitrate", "192", "-"}},
      {TOutputFormat::ofOgg, q(50), "o.ogg", V{"oggenc", "-o", "o.ogg", "--quality", "5", "-"}},
      {TOutputFormat::ofOgg, q(33), "o.ogg", V{"oggenc", "-o", "o.ogg", "--quality", "3.3", "-"}},
      {TOutputFormat::ofMp3, b(128), "o.mp3", V{"lame", "-f", "-b", "128", "-", "o.mp3"}},
      {TOutputFormat::ofMp3, q(50), "o.mp3", V{"lame", "-f", "-V", "4.5", "-", "o.mp3"}},
      {TOutputFormat::ofMp3, q(100), "o.mp3", V{"lame", "-f", "-V", "0", "-", "o.mp3"}},
      {TOutputFormat::ofMp3, q(33), "o.mp3", V{"lame", "-f", "-V", "6.03", "-", "o.mp3"}},
      // A name that looks like an option is passed as a path.
      {TOutputFormat::ofMp3, q(50), "-V0.mp3", V{"lame", "-f", "-V", "4.5", "-", "./-V0.mp3"}},
      {TOutputFormat::ofOgg, q(50), "-x.ogg", V{"oggenc", "-o", "./-x.ogg", "--quality", "5", "-"}},
      // Shell characters are only characters of one argument.
      {TOutputFormat::ofOgg, q(50), "a;b $(c).ogg", V{"oggenc", "-o", "a;b $(c).ogg", "--quality", "5", "-"}},
      {TOutputFormat::ofWav, q(50), "o.wav", V{}},
  };
  // oggenc gets quality/10, so 33 gives 3.3, and a bitrate below 64 is raised to 64. lame's -V is
  // (100 - quality) × 0.09, so 50 gives 4.5, 33 gives 6.03 and 100 gives 0. A name starting with
  // '-' gets "./" in front. WAV needs no encoder and gives an empty list.
  for (const auto& c : cases) EXPECT_EQ(EncoderArguments(c.Format, c.Settings, c.Name), c.Expected) << c.Name;
}

TEST(ConvertEncoders, WmaBitRateFromQualityOrList) {
  struct Case {
    bool Const;
    int Bitrate, Quality, Expected;
  } cases[] = {{false, 128, 0, 32}, {false, 128, 100, 320}, {false, 128, 50, 96}, {true, 192, 0, 192}};
  for (const auto& c : cases) {
    TEncoderSettings s;
    s.ConstBitrate = c.Const;
    s.Bitrate = c.Bitrate;
    s.Quality = c.Quality;
    EXPECT_EQ(WmaBitrate(s), c.Expected) << c.Quality;
  }
}

TEST(ConvertFiles, SameFileByPathOrByDeviceAndInode) {
  const auto dir = ScratchDir();
  WriteSource(dir / "a.wav", 8000, 1, 0.1);
  WriteSource(dir / "A.wav", 8000, 1, 0.1);
  fs::create_hard_link(dir / "a.wav", dir / "link.wav");
  fs::create_directories(dir / "sub");
  // The paths differ as text, but ".." resolves to the same file, and the hard link shares the
  // inode.
  EXPECT_TRUE(SameFile((dir / "a.wav").string(), (dir / "sub/../a.wav").string()));
  EXPECT_TRUE(SameFile((dir / "a.wav").string(), (dir / "link.wav").string()));
  // Case matters on Linux: these are two files.
  EXPECT_FALSE(SameFile((dir / "a.wav").string(), (dir / "A.wav").string()));
  EXPECT_FALSE(SameFile((dir / "a.wav").string(), (dir / "new.wav").string()));

  // Converting a file onto itself is refused and leaves it as it was.
  const auto before = FileBytes(dir / "a.wav");
  // "link.wav" is a hard link to the source, so writing it would overwrite the input; the
  // conversion is refused before anything is written.
  const auto r = ConvertOne(dir / "a.wav", dir, "link.wav", TOutputFormat::ofWav);
  EXPECT_EQ(r.Status, TConvertStatus::csFailed);
  EXPECT_EQ(r.Reason, "Can't convert same file.");
  EXPECT_EQ(FileBytes(dir / "a.wav"), before);
}

TEST(ConvertWave, HeaderOfA48kStereoSource) {
  const auto dir = ScratchDir();
  // Three seconds: 576000 bytes of samples, more than two of the writer's 256 KiB buffers.
  WriteSource(dir / "in.wav", 48000, 2, 3.0);
  const auto r = ConvertOne(dir / "in.wav", dir / "out", "x.wav", TOutputFormat::ofWav);
  ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
  const auto b = FileBytes(dir / "out/x.wav");
  ASSERT_GE(b.size(), 44u);
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
  };
  EXPECT_EQ(le(4, 4), b.size() - 8);           // RIFF size: the whole file
  EXPECT_EQ(le(22, 2), 2u);                    // channels
  EXPECT_EQ(le(24, 4), 48000u);                // rate
  // 48000 Hz × 2 channels × 2 bytes is 192000, and the block align is 2 × 2 = 4.
  EXPECT_EQ(le(28, 4), 192000u);               // byte rate
  EXPECT_EQ(le(32, 2), 4u);                    // block align
  EXPECT_EQ(le(34, 2), 16u);                   // bits
  EXPECT_EQ(le(40, 4), 48000u * 4 * 3);        // data: three seconds
  // The source's samples, unchanged.
  const auto in = FileBytes(dir / "in.wav");
  // Compares from byte 44 on, so both files must have a 44-byte header.
  EXPECT_TRUE(std::equal(in.begin() + 44, in.end(), b.begin() + 44));
}

TEST(ConvertWave, StopsBeforeItsSizesWouldWrap) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 1.0);  // 16000 bytes of data
  fs::create_directories(dir / "out");
  // Builds the conversion directly, instead of through ConvertOne, so that the data limit can be
  // set before Run.
  TConversion c({(dir / "in.wav").string(), (dir / "out").string(), "x.wav", TOutputFormat::ofWav}, {});
  c.SetWaveDataLimit(12000);  // stands for the 4 GiB of 32-bit RIFF sizes
  const auto r = c.Run();
  EXPECT_EQ(r.Status, TConvertStatus::csFailed);
  EXPECT_NE(r.Reason.find("4 GiB"), std::string::npos) << r.Reason;
  EXPECT_TRUE(Listing(dir / "out").empty()) << "no partial output";
}

// A write the file system refuses (here: past the process's file size limit) fails the entry
// with the system's reason, and the partial output goes.
TEST(ConvertWave, AFailedWriteIsReportedAndLeavesNothing) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 44100, 2, 5.0);  // 882000 bytes of samples
  fs::create_directories(dir / "out");
  // The soft file size limit is lowered to 400000 bytes, below the 882000 bytes the output needs.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 400000;
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the test
  // process; the limit and the handler are restored straight after the conversion.
  sigaction(SIGXFSZ, &ignore, &previous);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto r = ConvertOne(dir / "in.wav", dir / "out", "x.wav", TOutputFormat::ofWav);
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(r.Status, TConvertStatus::csFailed);
  EXPECT_EQ(r.Reason, "cannot write the output: " + std::string(std::strerror(EFBIG)));
  EXPECT_TRUE(Listing(dir / "out").empty()) << "no partial output";
}

// Failures are reported with their reason; an existing output stays until a new one is complete.
TEST(ConvertFailures, ReportedWithTheirReason) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 0.5);
  // Has a .wav name but is not a decodable sound file.
  std::ofstream(dir / "text.wav") << "not a sound file at all";
  TFakePath fake(dir / "bin");
  // The fake lame reads all its input and then exits with status 3.
  fake.Program("lame", "cat >/dev/null; exit 3");
  fake.Program("oggenc", "exit 0");  // takes nothing, writes nothing
  fs::create_directories(dir / "out");
  // An earlier output with the same name as the failing mp3 case must survive that failure.
  std::ofstream(dir / "out/kept.mp3") << "old";
  struct Case {
    fs::path Input;
    TOutputFormat Format;
    const char* Name;
    const char* Reason;
  } cases[] = {
      {dir / "missing.wav", TOutputFormat::ofWav, "m.wav", "no such file"},
      {dir / "text.wav", TOutputFormat::ofWav, "t.wav", "cannot decode"},
      {dir / "in.wav", TOutputFormat::ofMp3, "kept.mp3", "exit status 3"},
      {dir / "in.wav", TOutputFormat::ofOgg, "o.ogg", "oggenc"},
  };
  for (const auto& c : cases) {
    const auto r = ConvertOne(c.Input, dir / "out", c.Name, c.Format);
    EXPECT_EQ(r.Status, TConvertStatus::csFailed) << c.Name;
    EXPECT_NE(r.Reason.find(c.Reason), std::string::npos) << c.Name << ": " << r.Reason;
  }
  // Only the old file is left, and it still holds "old".
  EXPECT_EQ(Listing(dir / "out"), std::vector<std::string>{"kept.mp3"});
  std::ifstream kept(dir / "out/kept.mp3");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

TEST(ConvertFailures, MissingEncoderIsNamed) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 0.2);
  TFakePath only(dir / "empty-bin", true);
  for (auto [format, program] : {std::pair{TOutputFormat::ofOgg, "oggenc"}, std::pair{TOutputFormat::ofMp3, "lame"}}) {
    const auto r = ConvertOne(dir / "in.wav", dir / "out", "x", format);
    EXPECT_EQ(r.Status, TConvertStatus::csFailed);
    // The reason names the encoder the format needs.
    EXPECT_EQ(r.Reason, std::string("the encoder '") + program + "' is not on the PATH");
  }
  EXPECT_TRUE(Listing(dir / "out").empty());
}

// Cancel ends an entry even when its encoder hangs, and takes its partial output away.
TEST(ConvertCancel, HungEncoderIsStoppedAndPartialOutputRemoved) {
  struct Case {
    const char* Name;
    const char* Script;  // the fake oggenc; it touches "started" once it hangs
  } cases[] = {
      {"never reads", ": > \"$2\"; touch ../started; exec sleep 600"},
      {"reads all, never exits", "cat > \"$2\"; touch ../started; exec sleep 600"},
  };
  for (const auto& c : cases) {
    const auto dir = ScratchDir();
    WriteSource(dir / "in.wav", 44100, 2, 3.0);
    TFakePath fake(dir / "bin");
    // "$2" is the output name that follows "-o"; the first script only empties it, and the second
    // copies its input into it before hanging.
    fake.Program("oggenc", c.Script);
    fs::create_directories(dir / "out");
    std::ofstream(dir / "out/x.ogg") << "old";
    TConversion conv({(dir / "in.wav").string(), (dir / "out").string(), "x.ogg", TOutputFormat::ofOgg}, {});
    auto run = std::async(std::launch::async, [&] { return conv.Run(); });
    // Wait for the encoder to be in its hang (an event, not a time).
    for (int i = 0; i < 3000 && !fs::exists(dir / "started"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(dir / "started")) << c.Name;
    // Called from this thread while Run is blocked on the encoder in another thread.
    conv.Cancel();
    // A guard against a hang, far above the promise of two seconds.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.Name;
    const auto r = run.get();
    EXPECT_EQ(r.Status, TConvertStatus::csCancelled) << c.Name;
    // The earlier x.ogg is all that is left, still holding "old".
    EXPECT_EQ(Listing(dir / "out"), std::vector<std::string>{"x.ogg"}) << c.Name;
    std::ifstream kept(dir / "out/x.ogg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old") << c.Name;
  }
}

TEST(ConvertCancel, WaveWriterStopsAtTheNextBlock) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 44100, 2, 2.0);
  TConversion conv({(dir / "in.wav").string(), (dir / "out").string(), "x.wav", TOutputFormat::ofWav}, {});
  int blocks = 0;
  conv.SetProgress([&](int64_t done, int64_t) {
    // The first report, with done at 0, is skipped, so Cancel is called on the third block that is
    // actually written.
    if (done > 0 && ++blocks == 3) conv.Cancel();
  });
  const auto r = conv.Run();
  EXPECT_EQ(r.Status, TConvertStatus::csCancelled);
  // No progress is reported after the cancel, so the writer checks for it before each block.
  EXPECT_EQ(blocks, 3);
  EXPECT_TRUE(Listing(dir / "out").empty());
}

TEST(ConvertProgress, ReportedPerBlockUpToTheLength) {
  const auto dir = ScratchDir();
  // 8000 Hz × 2 channels × 2 bytes × 1 s = 32000; three full blocks reach 30720, and the last one
  // adds 1280.
  WriteSource(dir / "in.wav", 8000, 2, 1.0);  // 32000 bytes: 4 blocks of 10240
  TConversion conv({(dir / "in.wav").string(), (dir / "out").string(), "x.wav", TOutputFormat::ofWav}, {});
  std::vector<std::pair<int64_t, int64_t>> seen;
  conv.SetProgress([&](int64_t done, int64_t total) { seen.emplace_back(done, total); });
  ASSERT_EQ(conv.Run().Status, TConvertStatus::csConverted);
  // Progress starts at 0 and ends at the exact total.
  const std::vector<std::pair<int64_t, int64_t>> expected = {
      {0, 32000}, {10240, 32000}, {20480, 32000}, {30720, 32000}, {32000, 32000}};
  EXPECT_EQ(seen, expected);
}

// Several jobs give the same files as one job; the later of two entries with one output name is
// numbered.
TEST(ConvertRun, ParallelJobsGiveTheSequentialOutputs) {
  VELVORA_REQUIRE_TOOL("lame");
  const auto dir = ScratchDir();
  std::vector<fs::path> inputs;
  for (int i = 0; i < 4; ++i) {
    TTrackTags t = FullTags();
    t.Title = "Song " + std::to_string(i);
    inputs.push_back(dir / ("in" + std::to_string(i) + ".wav"));
    // Sample rates alternate between 22050 and 33075 Hz, and lengths grow by 0.1 s per input, so
    // the outputs differ from each other.
    WriteSource(inputs.back(), 22050 + 11025 * (i % 2), 2, 0.4 + 0.1 * i, &t);
  }
  for (auto format : {TOutputFormat::ofWav, TOutputFormat::ofMp3}) {
    std::vector<std::vector<uint8_t>> outputs[2];
    for (int run = 0; run < 2; ++run) {
      const fs::path out = dir / ("out" + std::to_string(run));
      TConverter converter({});
      for (const auto& in : inputs)
        converter.Add({in.string(), out.string(), ExpandNamePattern("%title", ReadSourceTags(in.string()), format), format});
      // A fifth entry with the same output name as entry 0; it must become "Song 0 (2)" with a
      // note, whatever the number of jobs.
      converter.Add({inputs[0].string(), out.string(), "Song 0." + std::string(FormatExtension(format)), format});
      // The first run uses one job and the second uses three; their outputs are compared byte for
      // byte in entry order.
      const auto report = converter.Run(run == 0 ? 1 : 3);
      ASSERT_EQ(report.Results.size(), 5u);
      EXPECT_EQ(report.Count(TConvertStatus::csConverted), 5);
      EXPECT_EQ(fs::path(report.Results[4].Output).filename(), "Song 0 (2)." + std::string(FormatExtension(format)));
      EXPECT_EQ(report.Results[4].Note, "'Song 0." + std::string(FormatExtension(format)) + "' is the output of an earlier file");
      for (const auto& r : report.Results)
        if (r.Status == TConvertStatus::csConverted) outputs[run].push_back(FileBytes(r.Output));
      // Removed, so the next format's run starts with an empty folder.
      fs::remove_all(out);
    }
    EXPECT_EQ(outputs[0], outputs[1]) << FormatExtension(format);
  }
}

// A cancel during the first of three entries ends the run: the other two are left untouched.
TEST(ConvertRun, CancelDuringTheFirstEntryEndsTheRun) {
  const auto dir = ScratchDir();
  WriteSource(dir / "in.wav", 8000, 1, 2.0);
  TConverter converter({});
  for (int i = 0; i < 3; ++i)
    converter.Add({(dir / "in.wav").string(), (dir / "out").string(), std::to_string(i) + ".wav", TOutputFormat::ofWav});
  std::vector<size_t> started;
  converter.SetListener([&](TConverter::TEvent e, size_t index, int64_t done, int64_t, const TConvertResult*) {
    if (e == TConverter::TEvent::evStarted) started.push_back(index);
    // Cancels on the first real progress of entry 0.
    if (e == TConverter::TEvent::evProgress && done > 0) converter.Cancel();
  });
  const auto report = converter.Run(1);
  EXPECT_TRUE(report.Cancelled);
  // All three entries report cancelled, including the two that never started.
  EXPECT_EQ(report.Count(TConvertStatus::csCancelled), 3);
  EXPECT_EQ(started, std::vector<size_t>{0});
  EXPECT_TRUE(Listing(dir / "out").empty());
}

}  // namespace
}  // namespace velvora::wavemill
