// The open-file dialog on the headless core: masks, folder listing, and choosing or
// cancelling by keyboard and mouse; the read-only memo's picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/controls/Memo.h"
#include "platform/controls/OpenDialog.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/support/TestOutput.h"

using namespace velvora::platform;
namespace fs = std::filesystem;

namespace {

// Each row is a name, a mask and the expected result. A mask may hold several patterns split by
// ";" with spaces around them, and a pattern left empty after ";" matches nothing. "?" takes
// exactly one character, so "abc.txt" fails "a?.txt". An empty mask matches nothing, while "*"
// also matches a name with no dot.
TEST(OpenDialogMask, MatchesAnyPatternIgnoringCase) {
  const struct { const char* name; const char* mask; bool match; } cases[] = {
      {"skin.ini", "*.ini", true},      {"SKIN.INI", "*.ini", true},   {"skin.in1", "*.ini", false},
      {"a.skn", "*.ini; *.skn", true},  {"a.skn", "*.ini;", false},    {"ab.txt", "a?.txt", true},
      {"abc.txt", "a?.txt", false},     {"x", "", false},              {"noext", "*", true}};
  // Streaming the name and mask into the failure message shows which row failed, because one loop
  // runs every case.
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

class OpenDialogTest : public ::testing::Test {
 protected:
  // The backend's ownership moves to InstallWindowBackend, so hb is only a borrowed pointer for
  // driving input.
  void SetUp() override {
    auto backend = std::make_unique<THeadlessBackend>();
    hb = backend.get();
    InstallWindowBackend(std::move(backend));
    // The folder name carries the process id so parallel test processes do not share files, and
    // remove_all clears anything an earlier run left behind.
    dir = velvora::test::TestOutputDir() / ("velvora-opendialog-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Folders a and b sit under dir. b holds one file that matches "*.ini" and one that does not,
    // and z.ini is the only matching file at the top.
    for (const char* f : {"b/skin.ini", "b/skin.in1", "a/readme.txt", "z.ini", "y.txt"}) {
      fs::create_directories((dir / f).parent_path());
      // The temporary stream closes at the end of the statement, so each file exists with one byte
      // before the dialog lists it.
      std::ofstream(dir / f) << "x";
    }
    od = new TOpenDialog(&Application());
    od->InitialDir = dir.string();
    od->Filter = {{"*.ini", "*.ini"}};
  }
  void TearDown() override {
    Application().DestroyForms();  // frees the dialog component too
    ResetWindowCore();
    fs::remove_all(dir);
  }
  // Each key goes in as a down/up pair. The tests call this before Execute, and the dialog acts on
  // the keys once it is running.
  void Keys(std::initializer_list<unsigned> keys) {
    for (unsigned k : keys) {
      hb->KeyDown(k);
      hb->KeyUp(k);
    }
  }
  THeadlessBackend* hb = nullptr;
  fs::path dir;
  TOpenDialog* od = nullptr;
};

TEST_F(OpenDialogTest, ListsParentFoldersThenMatchingFiles) {
  // The expected order is "..", then the folders in name order, then the matching files. Folders
  // are listed whatever the mask, y.txt is filtered out, and the files inside b are not listed.
  const auto rows = ListFolder(dir.string(), "*.ini");
  std::vector<std::string> names;
  // A "/" prefix marks folder rows, so a single vector compares both the name and the kind of each
  // row.
  for (const auto& r : rows) names.push_back((r.Folder ? "/" : "") + r.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"/..", "/a", "/b", "z.ini"}));
}

TEST_F(OpenDialogTest, KeyboardOpensFoldersAndTakesAFile) {
  // .., a, b, z.ini: into b (.., skin.ini), take skin.ini.
  Keys({VK_DOWN, VK_DOWN, VK_RETURN, VK_END, VK_RETURN});
  ASSERT_TRUE(od->Execute());
  // Trace: two Downs move from ".." to b, Return opens b, End reaches skin.ini as the last row
  // because skin.in1 is filtered out, and Return takes it. FileName is the full path.
  EXPECT_EQ(od->FileName, (dir / "b" / "skin.ini").string());
}

TEST_F(OpenDialogTest, BackspaceGoesUpAndEscapeCancels) {
  // Down selects a and Return opens it. Back returns to dir, and Escape makes Execute return false
  // with FileName left empty.
  Keys({VK_DOWN, VK_RETURN, VK_BACK, VK_ESCAPE});
  EXPECT_FALSE(od->Execute());
  EXPECT_EQ(od->Folder(), dir.string());
  EXPECT_TRUE(od->FileName.empty());
}

// The dialog is a form owned by the dialog component; the script is made once it shows.
TEST_F(OpenDialogTest, MouseDoubleClickTakesAFileAndCancelButtonCancels) {
  // Both rounds share one dialog, so FileName is cleared first and the cancel round's empty check
  // cannot see the file chosen in the first round.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    od->FileName.clear();
    PostCall([&] {
      // The script runs after the dialog has shown, so the newest component of od is the dialog's
      // form.
      auto* form = dynamic_cast<TForm*>(od->Components().back());
      ASSERT_NE(form, nullptr);
      if (cancel) {
        // The point is given in the form's client coordinates and converted to screen coordinates,
        // which hb->Click takes.
        const TPoint p = form->ClientToScreen({278 + 20, 300 - 32 + 10});
        hb->Click(p.X, p.Y);
      } else {
        // Rows of 18 pixels from the list's top at 28: .., a, b, z.ini.
        const TPoint p = form->ClientToScreen({8 + 30, 28 + 1 + 18 * 3 + 9});
        hb->Click(p.X, p.Y);
        // Two clicks at the same point, with no time advanced between them, make the double click
        // that takes the file.
        hb->Click(p.X, p.Y);
      }
    });
    const bool ok = od->Execute();
    EXPECT_EQ(ok, !cancel);
    EXPECT_EQ(od->FileName, cancel ? std::string() : (dir / "z.ini").string());
  }
}

TEST_F(OpenDialogTest, MemoDrawsItsLinesCentred) {
  // The form is owned by Application, so TearDown's DestroyForms frees it together with the memo.
  TForm* form = new TForm(&Application());
  form->SetBorderStyle(bsNone);
  form->SetBounds(10, 10, 200, 60);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(0, 0, 200, 60);
  memo->SetAlignment(TAlignment::taCenter);
  memo->SetReadOnly(true);
  memo->SetLines({"TinyDeck Demo", "x"});
  form->Show();
  // Running the backend lets the pending paint happen before the snapshot is taken.
  hb->Run();
  const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
  // The saved picture is only for looking at; no check reads the file.
  SavePngToFile(shot, (velvora::test::TestOutputDir() / "velvora-memo.png").string());
  // Ink of the first line lies around the middle, none at the left edge.
  auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = 3; y < 20; ++y)
      for (int x = x0; x < x1; ++x) n += (shot.Pixel(x, y) & 0xFFFFFF) != (shot.Pixel(100, 55) & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(ink(60, 140), 0);
  EXPECT_EQ(ink(2, 30), 0);
  // The lines are joined with "\n" and no newline follows the last one.
  EXPECT_EQ(memo->Text(), "TinyDeck Demo\nx");
}

}  // namespace
