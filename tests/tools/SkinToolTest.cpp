/*
 * Tests the skin command-line tool end to end by calling RunSkinTool in-process with argument
 * vectors, then checking its exit code and the text it wrote to the captured output and error
 * streams. Each test gets a fresh folder, and SetUp writes the sample skin into it. Most tests
 * then edit the sample's definition text with find-and-replace to build the case they need. As the
 * cases show, the exit codes mean: 0 for success, 1 for unreadable, missing or rejected input, and
 * 2 for a usage error. Lint findings go to standard output, and failure messages go to standard
 * error.
 */
#include "tools/skin/SkinTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "engine/skindata/SkinData.h"
#include "platform/base/Stream.h"
#include "platform/base/StringList.h"
#include "platform/base/TextCodec.h"
#include "platform/graphics/Bitmap.h"
#include "tools/skin/SampleSkin.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
namespace fs = std::filesystem;

namespace {
// The exit code and everything the tool wrote, kept as strings so a failing expectation can print
// them.
struct ToolRun {
  int code;
  std::string out, err;
};
// Each call gets its own fresh streams, so one run's output never leaks into the next run's
// checks.
ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = tools::RunSkinTool(args, out, err);
  return {code, out.str(), err.str()};
}

// Fixture giving every test its own folder, holding the sample skin in a "sample" subfolder; the
// test folder itself takes outputs such as packed files and unpack targets.
class SkinTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and the test name keeps the tests of one
    // process apart.
    dir_ = velvora::test::TestOutputDir() /
           ("velvora-tool-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes anything left by an earlier run with the same id and name, so the sample is written
    // into an empty folder.
    fs::remove_all(dir_);
    ini_ = tools::WriteSampleSkin((dir_ / "sample").string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Turns a name into a path below the test folder, as a string, which is the form the tool's
  // arguments take.
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
  std::string ini_;
};
}  // namespace

// Packing the unpacked definition must give a byte-identical file, so unpack must keep everything
// that pack reads, and pack must be deterministic.
TEST_F(SkinTool, PackUnpackPackGivesTheSameStream) {
  ASSERT_EQ(Tool({"pack", ini_, P("one.skn")}).code, 0);
  const ToolRun unpack = Tool({"unpack", P("one.skn"), P("out")});
  ASSERT_EQ(unpack.code, 0) << unpack.err;
  EXPECT_TRUE(fs::exists(P("out/photo.jpg")));
  ASSERT_EQ(Tool({"pack", P("out/skin.ini"), P("two.skn")}).code, 0);
  EXPECT_EQ(platform::ReadFileBytes(P("one.skn")), platform::ReadFileBytes(P("two.skn")));
}

TEST_F(SkinTool, UnpackKeepsPicturesInsideTheFolder) {
  // A skin whose picture names point elsewhere is unpacked under plain names.
  platform::TStringList lines;
  lines.LoadFromFile(ini_);
  std::string text = lines.Text();
  // 13 is the length of "0=buttons.bmp", so only that entry is rewritten; 19 is the length of
  // "picture=picture.bmp" on the next line.
  text.replace(text.find("0=buttons.bmp"), 13, "0=../../buttons.bmp");
  text.replace(text.find("picture=picture.bmp"), 19, "picture=/tmp/picture.bmp");
  lines.SetText(text);
  fs::create_directories(P("deep/a/b"));
  // Gives deep/a/b the sample's files, so the definition saved there finds its other pictures
  // under their usual names.
  fs::copy(P("sample"), P("deep/a/b"));
  // Seen from deep/a/b, the name "../../buttons.bmp" resolves to this copy in deep, so pack can
  // find it.
  fs::copy_file(P("sample/buttons.bmp"), P("deep/buttons.bmp"));
  fs::copy_file(P("sample/picture.bmp"), P("deep/a/b/x.bmp"));
  // 16 is the length of "/tmp/picture.bmp"; the main picture becomes x.bmp, which was copied
  // beside the definition.
  text.replace(text.find("/tmp/picture.bmp"), 16, "x.bmp");
  lines.SetText(text);
  lines.SaveToFile(P("deep/a/b/skin.ini"));
  ASSERT_EQ(Tool({"pack", P("deep/a/b/skin.ini"), P("odd.skn")}).code, 0);
  ASSERT_EQ(Tool({"unpack", P("odd.skn"), P("out")}).code, 0);
  // The picture lands inside the target folder under its plain name, and no copy appears in the
  // test folder above it.
  EXPECT_TRUE(fs::exists(P("out/buttons.bmp")));
  EXPECT_FALSE(fs::exists(P("buttons.bmp")));
  // The unpacked definition names the plain files and loads as a skin.
  EXPECT_EQ(Tool({"lint", P("out/skin.ini")}).code, 0);
}

// The plain definition and the packed file must report the same facts, so info accepts either kind
// of input.
TEST_F(SkinTool, InfoListsEverything) {
  ASSERT_EQ(Tool({"pack", ini_, P("s.skn")}).code, 0);
  for (const std::string& file : {ini_, P("s.skn")}) {
    const ToolRun info = Tool({"info", file});
    ASSERT_EQ(info.code, 0) << info.err;
    for (const char* needle : {"name: Velvora Sample", "mask: mask.bmp 160x120 1-bit",
                               "inactivepicture: inactive.bmp 160x120 8-bit", "2: photo.jpg 48x32",
                               "objects: 2", "PowerSwitch (switch)", "Display (userobject)",
                               "controls: 2", "meter (framegauge)", "areas: 2", "grip"})
      EXPECT_NE(info.out.find(needle), std::string::npos) << file << " lacks " << needle << "\n" << info.out;
  }
}

// First checks that the unchanged sample lints clean, then breaks it in four places and expects
// one finding for each break.
TEST_F(SkinTool, LintFindsProblemsAndErrorsAreOneLine) {
  EXPECT_EQ(Tool({"lint", ini_}).code, 0);
  platform::TStringList lines;
  lines.LoadFromFile(ini_);
  std::string text = lines.Text();
  // The search text picks the count that precedes PowerSwitch out of several "count=" lines; its
  // first 7 characters, "count=2", become "count=3" to make room for a third entry.
  text.replace(text.find("count=2\r\n0=PowerSwitch"), 7, "count=3");
  // The new third entry repeats the name Display and uses an unknown type word, so this one line
  // causes two findings.
  text.replace(text.find("1=Display:userobject"), 20, "1=Display:userobject\r\n2=Display:gizmo");
  // 22 is the length of "skinrect=10,108,26,116"; the new rectangle reaches past the sample's 160
  // x 120 main picture.
  text.replace(text.find("skinrect=10,108,26,116"), 22, "skinrect=150,110,170,130");
  text.replace(text.find("glowlayerpictureindex=1"), 23, "glowlayerpictureindex=9");
  lines.SetText(text);
  lines.SaveToFile(P("sample/bad.ini"));
  const ToolRun lint = Tool({"lint", P("sample/bad.ini")});
  EXPECT_EQ(lint.code, 1);
  for (const char* needle : {"unknown type word 'gizmo'", "the name Display is used twice",
                             "PowerSwitch: skinrect lies outside the main picture",
                             "glowlayerpictureindex 9 is not a picture"})
    EXPECT_NE(lint.out.find(needle), std::string::npos) << needle << "\n" << lint.out;

  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // A one-line text file, which is neither a definition nor a packed skin.
  platform::TStringList garbage{"not a skin"};
  garbage.SaveToFile(P("garbage.skn"));
  // Usage errors (no arguments, a missing output, an unknown subcommand) give 2. Input that is
  // missing or not a skin gives 1, including pack given a file that is not a definition.
  const Case cases[] = {{{}, 2},
                        {{"pack", ini_}, 2},
                        {{"explode", ini_}, 2},
                        {{"info", P("missing.skn")}, 1},
                        {{"info", P("garbage.skn")}, 1},
                        {{"unpack", P("garbage.skn"), P("x")}, 1},
                        {{"pack", P("garbage.skn"), P("x.skn")}, 1}};
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // A failure is reported as exactly one line on standard error, counted by its newline
    // characters.
    if (c.code == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// The catalogue skin holds a record of every type; info must list them all from both the
// definition and the packed file, and lint must check pictures for any record type.
TEST_F(SkinTool, CatalogueSkinShowsEveryRecordAndLintChecksTheirPictures) {
  const std::string ini = tools::WriteCatalogueSkin(P("catalogue"));
  ASSERT_EQ(Tool({"pack", ini, P("c.skn")}).code, 0);
  for (const std::string& file : {ini, P("c.skn")}) {
    const ToolRun info = Tool({"info", file});
    ASSERT_EQ(info.code, 0) << info.err;
    for (const char* needle : {"objects: 18", "controls: 33", "ostdbutton (stdbutton)", "omainmenubaritem (mainmenubaritem)",
                               "cchecklistbox (checklistbox)", "cmemo (memo)", "cframeregulator (frameregulator)"})
      EXPECT_NE(info.out.find(needle), std::string::npos) << file << " lacks " << needle << "\n" << info.out;
  }
  const ToolRun clean = Tool({"lint", ini});
  EXPECT_EQ(clean.code, 0) << clean.out;

  // Rectangles and picture indices of any record type are checked.
  platform::TStringList lines;
  lines.LoadFromFile(ini);
  std::string text = lines.Text();
  const size_t slider = text.find("[cslider]");
  // The key is searched only after the slider's section header, so another section's hthumbrect is
  // left alone; the replacement runs up to the line's '\r', so the whole old value goes whatever
  // its length.
  const size_t thumb = text.find("hthumbrect=", slider);
  text.replace(thumb, text.find('\r', thumb) - thumb, "hthumbrect=10,10,300,20");
  // Done the same way for the index inside the obutton section.
  const size_t mask = text.find("alphamaskpictureindex=", text.find("[obutton]"));
  text.replace(mask, text.find('\r', mask) - mask, "alphamaskpictureindex=9");
  lines.SetText(text);
  lines.SaveToFile(P("catalogue/bad.ini"));
  const ToolRun lint = Tool({"lint", P("catalogue/bad.ini")});
  EXPECT_EQ(lint.code, 1);
  for (const char* needle : {"cslider: hthumbrect lies outside picture", "obutton: alphamaskpictureindex 9 is not a picture"})
    EXPECT_NE(lint.out.find(needle), std::string::npos) << needle << "\n" << lint.out;
}

namespace {
// The sample's definition with a non-ASCII skin name and main picture name, as bytes.
std::string DefinitionWithName(const std::string& ini, const std::string& name, const std::string& picture) {
  platform::TStringList lines;
  lines.LoadFromFile(ini);
  std::string text = lines.Text();
  // 23 is the length of "skinname=Velvora Sample", which is the sample's own skin name.
  text.replace(text.find("skinname=Velvora Sample"), 23, "skinname=" + name);
  text.replace(text.find("picture=picture.bmp"), 19, "picture=" + picture);
  return text;
}
void WriteBytes(const std::string& file, const std::string& bytes) {
  // Writes the raw bytes instead of going through a string list, so each case chooses its own
  // encoding and line ends.
  platform::WriteFileAtomic(file, bytes.data(), bytes.size());
}
}  // namespace

// A definition in UTF-8 without a byte-order mark is UTF-8; bytes that are not valid UTF-8 are
// Windows-1252 as older tools wrote them. Unpack writes UTF-8 with LF line ends.
TEST_F(SkinTool, DefinitionsInUtf8OrWindows1252) {
  const std::string name = "Mitternacht\xC3\xBC" "ber \xE2\x82\xAC";   // "Mitternachtüber €"
  const std::string picture = "b\xC3\xBChne.bmp";                       // "bühne.bmp"
  // The picture must exist under its non-ASCII name for info to report its size.
  fs::copy_file(P("sample/picture.bmp"), P("sample/" + picture));
  const std::string utf8 = DefinitionWithName(ini_, name, picture);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8 without a mark", utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"Windows-1252", platform::Utf8ToCp1252(utf8)},
  };
  for (const auto& c : cases) {
    WriteBytes(P("sample/named.ini"), c.bytes);
    const ToolRun info = Tool({"info", P("sample/named.ini")});
    ASSERT_EQ(info.code, 0) << c.what << ": " << info.err;
    // In every case the name must come out as UTF-8, followed directly by a newline.
    EXPECT_NE(info.out.find("name: " + name + "\n"), std::string::npos) << c.what << "\n" << info.out;
    EXPECT_NE(info.out.find("picture: " + picture + " 160x120"), std::string::npos) << c.what << "\n" << info.out;
  }
  WriteBytes(P("sample/named.ini"), utf8);
  ASSERT_EQ(Tool({"pack", P("sample/named.ini"), P("named.skn")}).code, 0);
  ASSERT_EQ(Tool({"unpack", P("named.skn"), P("out")}).code, 0);
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(P("out/skin.ini"));
  const std::string written(bytes.begin(), bytes.end());
  // The sample's definition has CRLF line ends, as the "\r\n" searches show, but the unpacked file
  // must have none.
  EXPECT_EQ(written.find('\r'), std::string::npos);
  EXPECT_NE(written.find("skinname=" + name + "\n"), std::string::npos) << written;
  EXPECT_NE(written.find("picture=" + picture + "\n"), std::string::npos) << written;
  // The picture is written under its decoded UTF-8 name.
  EXPECT_TRUE(fs::exists(P("out/" + picture)));
}

namespace {
// Replaces every occurrence of `from` in a definition text.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // matched again and the loop ends.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
// Reads a definition through the engine's reader, so that files with different line ends or
// encodings still compare equal by their lines.
platform::TStringList DefinitionLines(const std::string& file) {
  platform::TStringList lines;
  engine::ReadDefinitionLines(file, lines);
  return lines;
}
}  // namespace

// A skin folder with its About box's companion definition (skin.in1, about_* pictures) and UTF-8
// names packs whole: unpacking gives the same definitions and pictures, and packing those again
// the same file. A skin that lint rejects is packed only with --force.
TEST_F(SkinTool, PackCarriesTheCompanionAndUtf8NamesAndRefusesLintErrors) {
  const std::string uber = "\xC3\xBC" "ber.bmp";  // "über.bmp"
  std::string about = DefinitionWithName(ini_, "\xC3\x9C" "ber uns", uber);
  // Matching "=" plus the name changes only values; picture.bmp is not in the list because the
  // main picture becomes the renamed file.
  for (const char* picture : {"inactive.bmp", "mask.bmp", "rollup.bmp", "buttons.bmp", "photo.jpg"})
    about = ReplaceAll(about, std::string("=") + picture, std::string("=about_") + picture);
  // Gives every sample file except the definition an about_ copy, so each picture the companion
  // names exists.
  for (const auto& entry : fs::directory_iterator(P("sample")))
    if (entry.path().filename() != "skin.ini")
      fs::copy_file(entry.path(), P("sample/about_" + entry.path().filename().string()));
  fs::copy_file(P("sample/picture.bmp"), P("sample/" + uber));
  // The companion is not named in the pack command; pack finds skin.in1 beside skin.ini by itself.
  WriteBytes(P("sample/skin.in1"), about);

  const ToolRun pack = Tool({"pack", ini_, P("whole.skn")});
  ASSERT_EQ(pack.code, 0) << pack.out << pack.err;
  // Pack's report names the companion and its pictures.
  for (const char* needle : {"skin.in1:", "about_buttons.bmp", "\xC3\xBC" "ber.bmp", "and skin.in1 into"})
    EXPECT_NE(pack.out.find(needle), std::string::npos) << needle << "\n" << pack.out;
  const ToolRun unpack = Tool({"unpack", P("whole.skn"), P("out")});
  ASSERT_EQ(unpack.code, 0) << unpack.err;
  // Compared line by line because unpack changes the line ends.
  for (const char* definition : {"skin.ini", "skin.in1"})
    EXPECT_EQ(DefinitionLines(P(std::string("out/") + definition)), DefinitionLines(P(std::string("sample/") + definition)))
        << definition;
  EXPECT_TRUE(fs::exists(P("out/" + uber)));
  EXPECT_TRUE(fs::exists(P("out/about_photo.jpg")));
  ASSERT_EQ(Tool({"pack", P("out/skin.ini"), P("again.skn")}).code, 0);
  EXPECT_EQ(platform::ReadFileBytes(P("whole.skn")), platform::ReadFileBytes(P("again.skn")));
  // The skin alone still reads as before: the companion follows it in the file.
  const ToolRun info = Tool({"info", P("whole.skn")});
  EXPECT_NE(info.out.find("name: Velvora Sample\n"), std::string::npos) << info.out << info.err;

  // Only the companion is broken, so lint runs on it as well during pack.
  WriteBytes(P("sample/skin.in1"), ReplaceAll(about, "Display:userobject", "Display:gizmo"));
  const ToolRun refused = Tool({"pack", ini_, P("bad.skn")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("unknown type word 'gizmo'"), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  // A refused pack leaves no output file behind.
  EXPECT_FALSE(fs::exists(P("bad.skn")));
  EXPECT_EQ(Tool({"pack", ini_, P("bad.skn"), "--force"}).code, 0);
}

// Every subcommand has --help (and makes nothing); unpack and sample write into an existing
// folder that holds files only with --force.
TEST_F(SkinTool, HelpForEveryCommandAndForceForFullFolders) {
  // Works from inside the test folder, so a subcommand that took "--help" as a path would create
  // it there; that is checked below.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  for (const char* command : {"pack", "unpack", "info", "lint", "sample", "preview"}) {
    const ToolRun help = Tool({command, "--help"});
    EXPECT_EQ(help.code, 0) << command;
    // rfind at position 0 returning 0 means the output begins with the usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: velvora-skin ") + command, 0), 0u) << help.out;
  }
  EXPECT_EQ(Tool({"--help"}).code, 0);
  EXPECT_FALSE(fs::exists(dir_ / "--help"));
  fs::current_path(cwd);
  // lint has no --force option, so passing it is a usage error.
  EXPECT_EQ(Tool({"lint", ini_, "--force"}).code, 2);

  // The sample folder already holds files, so writing into it needs --force. A folder that does
  // not exist yet and an existing empty folder are both accepted without it.
  ASSERT_EQ(Tool({"pack", ini_, P("s.skn")}).code, 0);
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"sample", P("sample")}, 1},
      {{"unpack", P("s.skn"), P("sample")}, 1},
      {{"sample", P("sample"), "--force"}, 0},
      {{"unpack", P("s.skn"), P("sample"), "--force"}, 0},
      {{"unpack", P("s.skn"), P("fresh")}, 0},
      {{"sample", P("empty")}, 0},
  };
  // Made before the loop, so the last case sees an existing folder with nothing in it.
  fs::create_directories(P("empty"));
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args.back() << ": " << r.err;
    if (c.code == 1) {
      // A refusal tells the user about --force.
      EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    }
  }
}

// Pictures may be PNG (with alpha) or JPEG under any name; a picture larger than the stated
// limit is reported by lint with its size.
TEST_F(SkinTool, PngPicturesAndTheSizeLimit) {
  // A 32-bit bitmap of the same size as the photo.jpg it replaces.
  platform::TBitmap alpha(48, 32, platform::TPixelFormat::pf32bit);
  platform::SavePngToFile(alpha, P("sample/glass.png"));
  platform::TBitmap picture;
  picture.LoadFromFile(P("sample/picture.bmp"));
  // The main picture is saved as PNG with the same pixels, so its reported size stays 160 x 120.
  platform::SavePngToFile(picture, P("sample/picture.png"));
  std::string text = DefinitionWithName(ini_, "Glass", "picture.png");
  // 11 is the length of "2=photo.jpg".
  text.replace(text.find("2=photo.jpg"), 11, "2=glass.png");
  WriteBytes(P("sample/png.ini"), text);
  const ToolRun lint = Tool({"lint", P("sample/png.ini")});
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  const ToolRun info = Tool({"info", P("sample/png.ini")});
  EXPECT_NE(info.out.find("2: glass.png 48x32 32-bit"), std::string::npos) << info.out << info.err;
  EXPECT_EQ(Tool({"pack", P("sample/png.ini"), P("png.skn")}).code, 0);

  // One pixel wider than the 4096 limit.
  platform::TBitmap huge(4097, 8);
  // Overwrites glass.png, so the unchanged definition now names an oversized picture.
  platform::SavePngToFile(huge, P("sample/glass.png"));
  const ToolRun big = Tool({"lint", P("sample/png.ini")});
  EXPECT_EQ(big.code, 1);
  EXPECT_NE(big.out.find("glass.png"), std::string::npos) << big.out;
  EXPECT_NE(big.out.find("4097 x 8; a skin picture may be at most 4096 x 4096"), std::string::npos) << big.out;
}
