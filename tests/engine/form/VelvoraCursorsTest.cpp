// Skin cursors on the headless core: a player skin with one cursor file shows that cursor over
// the object whose "cursorindex" points at it; BuildMode installs none; a cursor file that
// cannot be read refuses the skin, naming the file, and the skin in use stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/form/Velvora.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"
#include "tests/support/CursorFiles.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

// 12 x 10: a red arrow-ish wedge over transparency, so the picture is unlike any standard one.
TBitmap CursorPicture() {
  TBitmap b(12, 10, TPixelFormat::pf32bit);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) b.SetPixel(x, y, x <= y ? 0xFFD02020u : 0x00000000u);
  return b;
}

// Ember, copied to folder, listing cursorFile (when not empty) as its only cursor with numbers
// from start; PlayButton (client rectangle 45,122,73,144) uses that cursor.
std::string SkinWithCursor(const std::string& folder, int start, const std::string& cursorFile) {
  const std::filesystem::path dir = test::TestOutputDir("skin-cursors") / folder;
  std::filesystem::remove_all(dir);
  std::filesystem::copy(test::GeneratedSkinsDir() / "TinyDeck/skins/default", dir);
  TMemIniFile ini((dir / "skin.ini").string());
  ini.WriteInteger("CURSORS", "startcursorindex", start);
  ini.WriteInteger("CURSORS", "cursorscount", 1);
  ini.WriteString("CURSORS", "0", cursorFile);
  ini.WriteInteger("PlayButton", "cursorindex", 0);
  ini.UpdateFile();
  return (dir / "skin.ini").string();
}

class CursorsTest : public test::HeadlessWorld {
 protected:
  struct Player {
    TForm* form;
    TspVelvora* v;
    TspSkinData* sd;
  };
  // A borderless client-mode form like TinyDeck's player, with skin cursors on.
  Player Make(bool buildMode) {
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 275, 160);
    auto* v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    v->SetUseSkinCursors(true);
    auto* sd = new TspSkinData(form);
    sd->SetBuildMode(buildMode);
    v->SetSkinData(sd);
    return {form, v, sd};
  }
};

TEST_F(CursorsTest, ObjectShowsTheSkinCursorItsIndexPointsAt) {
  const std::string dir = (test::TestOutputDir("skin-cursors") / "one").string();
  const std::string ini = SkinWithCursor("one", 7, "wedge.cur");
  test::WriteBytes(dir + "/wedge.cur", test::DibCursor(CursorPicture(), 3, 4, true));
  Player p = Make(false);
  p.sd->LoadFromFile(ini);
  ASSERT_FALSE(p.sd->Empty());
  p.form->Show();
  SetActiveWindow(p.form->WindowHandle());
  hb->Run();

  // Cursor 0 of the skin is number 7 + 0 in the application's table.
  const HCURSOR installed = Screen().Cursors(7);
  EXPECT_NE(installed, LoadCursor(IDC_ARROW));
  hb->MouseMove(100 + 59, 100 + 133);  // over PlayButton
  hb->Advance(60);                     // the form looks at the pointer on its mouse timer
  EXPECT_EQ(p.form->Cursor(), 7);
  hb->MouseMove(100 + 60, 100 + 133);  // the next move over it asks the window for its cursor
  hb->Run();
  const int shown = hb->Cursor();
  EXPECT_EQ(shown, int(reinterpret_cast<uintptr_t>(installed)));
  const TBitmap* picture = hb->PictureCursor(shown);
  ASSERT_NE(picture, nullptr);
  const TBitmap want = CursorPicture();
  ASSERT_EQ(picture->Width(), want.Width());
  ASSERT_EQ(picture->Height(), want.Height());
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) ASSERT_EQ(picture->Pixel(x, y), want.Pixel(x, y)) << x << "," << y;

  // Off the object the form goes back to the default cursor (the skin's own cursorindex is -1).
  hb->MouseMove(100 + 5, 100 + 5);
  hb->Advance(60);
  EXPECT_EQ(p.form->Cursor(), crDefault);
}

TEST_F(CursorsTest, BuildModeInstallsNoCursors) {
  const std::string dir = (test::TestOutputDir("skin-cursors") / "build").string();
  const std::string ini = SkinWithCursor("build", 31, "wedge.cur");
  test::WriteBytes(dir + "/wedge.cur", test::DibCursor(CursorPicture(), 0, 0, false));
  Player p = Make(true);
  p.sd->LoadFromFile(ini);
  EXPECT_FALSE(p.sd->Empty());
  EXPECT_EQ(Screen().Cursors(31), LoadCursor(IDC_ARROW));  // unknown numbers give the arrow
}

TEST_F(CursorsTest, UnreadableCursorFileRefusesTheSkin) {
  const std::string goodDir = (test::TestOutputDir("skin-cursors") / "good").string();
  const std::string good = SkinWithCursor("good", 50, "wedge.cur");
  test::WriteBytes(goodDir + "/wedge.cur", test::DibCursor(CursorPicture(), 0, 0, false));
  const std::string badDir = (test::TestOutputDir("skin-cursors") / "bad").string();
  const std::string missing = SkinWithCursor("missing", 60, "nothere.cur");
  const std::string bad = SkinWithCursor("bad", 61, "broken.cur");
  test::WriteBytes(badDir + "/broken.cur", {0, 0, 2, 0, 1, 0, 32, 32});
  Player p = Make(false);
  p.sd->LoadFromFile(good);
  ASSERT_FALSE(p.sd->Empty());
  const HCURSOR before = Screen().Cursors(50);
  const struct {
    const char* what;
    std::string ini;
    std::string file;
    int number;
  } cases[] = {
      {"missing file", missing, "nothere.cur", 60},
      {"not a cursor", bad, "broken.cur", 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      p.sd->LoadFromFile(c.ini);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.file), std::string::npos) << e.Message();
    }
    // The skin in use stays, with its cursor; nothing was installed for the refused one.
    EXPECT_FALSE(p.sd->Empty());
    EXPECT_EQ(p.sd->Content().StartCursorIndex, 50);
    EXPECT_EQ(Screen().Cursors(50), before);
    EXPECT_EQ(Screen().Cursors(c.number), LoadCursor(IDC_ARROW));
  }
}

}  // namespace
