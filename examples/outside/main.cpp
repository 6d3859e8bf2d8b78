// outside: a skinned form with a button, an edit and a menu, built against an installed Velvora.
// On a display it runs until closed; under the headless backend (VELVORA_PLATFORM=headless) it
// clicks its button, types into its edit, opens its menu, writes a snapshot and says whether
// each step did what it should.
//
// outside [SKINS_DIR [SNAPSHOT.png]]

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinEdit.h"
#include "engine/form/Velvora.h"
#include "engine/menus/SkinMenus.h"
#include "engine/skindata/SkinData.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;
using namespace velvora::engine;

namespace {

// A form on the Linen skin whose frame, button, edit and popup menu all share one skin data, with
// accessors for the scripted run.
class TOutsideForm : public TForm {
 public:
  TOutsideForm(TComponent* owner, const std::filesystem::path& skins) : TForm(owner) {
    SetCaption("Outside");
    SetBounds(100, 100, 360, 200);
    FSkin = new TspSkinData(this);
    FSkin->LoadFromFile((skins / "linen/skin.ini").string());
    auto* frame = new TspVelvora(this);
    frame->SetSkinData(FSkin);

    FEdit = new TspSkinEdit(this);
    FEdit->SetParent(this);
    FEdit->SetBounds(16, 16, 200, 22);
    FEdit->SetSkinData(FSkin);

    FButton = new TspSkinButton(this);
    FButton->SetParent(this);
    FButton->SetBounds(16, 52, 100, 26);
    FButton->SetCaption("&Greet");
    FButton->SetSkinData(FSkin);
    // The script reads the edit's text to see that the click arrived.
    FButton->OnClick = [this](TObject*) { FEdit->SetText("Hello from outside"); };

    FMenu = new TspSkinPopupMenu(this);
    FMenu->SetSkinData(FSkin);
    auto* clear = new TMenuItem(this);
    clear->SetCaption("&Clear");
    clear->OnClick = [this](TObject*) { FEdit->SetText(""); };
    FMenu->Items().Add(clear);
    auto* close = new TMenuItem(this);
    close->SetCaption("&Close");
    close->OnClick = [this](TObject*) { Close(); };
    FMenu->Items().Add(close);
    SetPopupMenu(FMenu);
  }

  // False when loading left the skin data empty.
  bool Skinned() const { return !FSkin->Empty(); }
  TspSkinButton* Button() const { return FButton; }
  TspSkinEdit* Edit() const { return FEdit; }
  TspSkinPopupMenu* Menu() const { return FMenu; }

 private:
  TspSkinData* FSkin = nullptr;
  TspSkinButton* FButton = nullptr;
  TspSkinEdit* FEdit = nullptr;
  TspSkinPopupMenu* FMenu = nullptr;
};

// Centre of the control's window in screen coordinates: a window from 16,16 to 216,38 gives
// 116,27.
TPoint CentreOnScreen(TWinControl* c) {
  TRect r;
  GetWindowRect(c->WindowHandle(), r);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

int RunScripted(THeadlessBackend& hb, TOutsideForm* form, const std::string& snapshot) {
  int faults = 0;
  auto expect = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) ++faults;
  };
  form->Show();
  hb.Run();
  expect(form->Skinned(), "skin loaded");

  const TPoint button = CentreOnScreen(form->Button());
  hb.Click(button.X, button.Y);
  hb.QueueAdvance(600);
  hb.Run();
  expect(form->Edit()->Text() == "Hello from outside", "button");

  const TPoint edit = CentreOnScreen(form->Edit());
  hb.Click(edit.X, edit.Y);
  // End moves the caret past the greeting, so the typed 1 is appended.
  hb.KeyDown(VK_END);
  hb.KeyUp(VK_END);
  hb.KeyDown('1', '1');
  hb.KeyUp('1');
  hb.QueueAdvance(600);
  hb.Run();
  expect(form->Edit()->Text() == "Hello from outside1", "edit");

  // Opens the menu 40 pixels below the edit's centre; the snapshot is taken while it is open, so
  // it shows the skinned menu.
  form->Menu()->Popup(edit.X, edit.Y + 40);
  hb.QueueAdvance(300);
  hb.Run();
  if (!snapshot.empty()) SavePngToFile(hb.SnapshotScreen(), snapshot);
  TspSkinMenu* shown = form->Menu()->ActiveSkinMenu();
  expect(shown && shown->Visible(), "menu");
  // Escape is sent to dismiss the open menu.
  hb.KeyDown(VK_ESCAPE);
  hb.KeyUp(VK_ESCAPE);
  hb.Run();
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments: a skins folder, defaulting to OUTSIDE_SKINS_DIR, and a snapshot path; without a
  // path no snapshot is written.
  const std::filesystem::path skins = argc > 1 ? argv[1] : OUTSIDE_SKINS_DIR;
  const std::string snapshot = argc > 2 ? argv[2] : "";
  Application().Initialize();
  auto* form = new TOutsideForm(&Application(), skins);
  Application().SetMainForm(form);
  int code = 0;
  // Under the headless backend the script runs and its result is the exit code; under any other
  // backend the message loop runs until the form closes.
  if (auto* hb = dynamic_cast<THeadlessBackend*>(&WindowBackend())) {
    code = RunScripted(*hb, form, snapshot);
  } else {
    Application().Run();
  }
  Application().DestroyForms();
  return code;
}
