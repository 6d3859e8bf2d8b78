// controls: every skinned control so far on one skinned form. F2 (or the right-click menu)
// switches the form and its controls together between Linen, Graphite, a player skin (it has no
// control records: the controls draw their plain looks, on a plain form) and none. Under the headless backend it plays
// a short script, writes a snapshot per skin and exits.
//
// controls [SKINS_DIR]: the skins folder defaults to the one the build draws.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "examples/ExampleMain.h"
#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinGauge.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinSlider.h"
#include "engine/controls/SkinSpeedButton.h"
#include "engine/controls/SkinTrackBar.h"
// Edits.
#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinMemo.h"
#include "engine/controls/SkinNumericEdit.h"
#include "engine/controls/SkinPasswordEdit.h"
#include "engine/controls/SkinSpinEdit.h"
// Containers, check and radio boxes, labels.
#include "engine/controls/SkinCheckRadioBox.h"
#include "engine/controls/SkinLabel.h"
#include "engine/controls/SkinPanel.h"
#include "engine/controls/SkinStatusBar.h"
#include "engine/controls/SkinStdLabels.h"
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

constexpr unsigned kSwitchKey = VK_F1 + 1;  // F2

// One entry of the skin menu and of F2's cycle: its name labels the menu item and the snapshot
// file, and a null data means no skin at all.
struct TSkinChoice {
  const char* name;
  TspSkinData* data;
  // The form's: a player skin frames a player's window, not a form of controls, which stays
  // plain like the controls on it.
  bool frames = true;
};

class TControlsForm : public TForm {
 public:
  TControlsForm(TComponent* owner, const std::filesystem::path& skins) : TForm(owner) {
    SetBorderStyle(bsSizeable);
    SetCaption("Velvora skinned controls");
    SetBounds(120, 50, 760, 650);
    // Each skin data is owned by the form and loaded once here, so switching skins only hands out
    // pointers.
    auto load = [&](const std::filesystem::path& file) {
      auto* sd = new TspSkinData(this);
      sd->LoadFromFile(file.string());
      return sd;
    };
    // The order sets the menu order, F2's cycle and the snapshot names; the scripted run expects
    // control records from the first two entries only.
    choices = {{"linen", load(skins / "linen/skin.ini")},
               {"graphite", load(skins / "graphite/skin.ini")},
               {"player", load(skins / "TinyDeck/skins/default/skin.ini"), false},
               {"none", nullptr}};
    // Created before the controls because AddContainersAndLabels hands it the status bar.
    skin = new TspVelvora(this);

    ok = Add<TspSkinButton>(16, 16, 100, 26, "&OK");
    ok->SetDefault(true);
    repeat = Add<TspSkinButton>(128, 16, 100, 26, "&Repeat");
    repeat->SetRepeatMode(true);
    // Steps the gauge by 2 each time the held button repeats, wrapping within 0..100, so 100
    // becomes 1; gauge is assigned further down and is read only when the button is clicked.
    repeat->OnClick = [this](TObject*) { gauge->SetValue((gauge->Value() + 2) % 101); };
    for (int i = 0; i < 3; ++i) {
      auto* tool = Add<TspSkinSpeedButton>(240 + i * 64, 16, 60, 26, std::string("Tool ") + char('1' + i));
      tool->SetGroupIndex(1);
      tool->SetFlat(i == 2);
      if (i == 0) tool->SetDown(true);
    }
    auto* menuButton = Add<TspSkinMenuSpeedButton>(440, 16, 90, 26, "Menu");
    menuButton->SetTrackButtonMode(true);
    // The menu button's popup is not recorded by Add, so UseSkin gives it skin data itself, along
    // with the form's menu.
    popup = new TspSkinPopupMenu(this);
    for (const char* caption : {"First", "Second", "Third"}) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      popup->Items().Add(item);
    }
    menuButton->SetSkinPopupMenu(popup);

    track = Add<TspSkinTrackBar>(16, 60, 250, 22, "");
    track->SetValue(60);
    // Moving the track moves the slider too, so the two show the same value.
    track->OnChange = [this](TObject*) { slider->SetValue(track->Value()); };
    hbar = Add<TspSkinScrollBar>(16, 96, 250, 16, "");
    hbar->SetRange(0, 100, 20, 30);
    vbar = Add<TspSkinScrollBar>(500, 60, 16, 200, "");
    vbar->SetKind(TspScrollBarKind::sbVertical);
    vbar->SetSkinDataName("vscrollbar");
    vbar->SetRange(0, 50, 0, 10);
    gauge = Add<TspSkinGauge>(16, 128, 250, 20, "");
    gauge->SetValue(45);
    gauge->SetShowPercent(true);
    slider = Add<TspSkinSlider>(16, 160, 250, 40, "");
    slider->SetValue(60);

    // Edits: an edit with its built-in button, a spin edit and an up-down, a numeric and a
    // password edit, a memo with a skinned bar.
    buttonEdit = Add<TspSkinEdit>(280, 60, 200, 22, "");
    buttonEdit->SetSkinDataName("buttonedit");
    buttonEdit->SetButtonMode(true);
    buttonEdit->SetText("An edit with a button");
    spin = Add<TspSkinSpinEdit>(280, 92, 120, 22, "");
    spin->SetMinValue(10);
    spin->SetMaxValue(100);
    spin->SetValue(42);
    upDown = Add<TspSkinUpDown>(410, 92, 40, 22, "");
    // The up-down writes its position into the spin edit beside it.
    upDown->OnChange = [this](TObject*) { spin->SetValue(upDown->Position()); };
    numeric = Add<TspSkinNumericEdit>(280, 124, 120, 22, "");
    numeric->SetValueType(TspValueType::vtFloat);
    numeric->SetValue(3.25);
    password = Add<TspSkinPasswordEdit>(280, 156, 200, 22, "");
    password->SetText("not shown");
    memo = Add<TspSkinMemo>(280, 188, 184, 120, "");
    memoBar = Add<TspSkinScrollBar>(466, 188, 16, 120, "");
    memoBar->SetKind(TspScrollBarKind::sbVertical);
    memoBar->SetSkinDataName("vscrollbar");
    for (int i = 1; i <= 30; ++i) memo->Lines().Add("Line " + std::to_string(i) + " of the skinned memo");
    // The memo scrolls through this separate bar; the scripted run checks that the two stay in
    // step.
    memo->SetVScrollBar(memoBar);
    AddContainersAndLabels();

    menu = new TspSkinPopupMenu(this);
    for (const TSkinChoice& c : choices) {
      auto* item = new TMenuItem(this);
      item->SetCaption(std::string("Skin: ") + c.name);
      // The index is taken before the item is added, so item i switches to choices[i].
      const size_t index = menu->Items().Count();
      item->OnClick = [this, index](TObject*) { UseSkin(index); };
      menu->Items().Add(item);
    }
    SetPopupMenu(menu);
    // Key preview lets the form see F2 before the focused control does; setting key to 0 consumes
    // it, and (current + 1) % 4 takes none back to linen.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key != kSwitchKey) return;
      UseSkin((current + 1) % choices.size());
      key = 0;
    };
    // Starting on linen also gives every recorded control and both menus their first skin data.
    UseSkin(0);
  }

  void UseSkin(size_t index) {
    current = index;
    TspSkinData* data = choices[index].data;
    // The form with its controls: a form of one skin around controls of another shows the
    // controls' text on the wrong background.
    skin->SetSkinData(choices[index].frames ? data : nullptr);
    // A choice that does not frame still reaches the controls and menus, so under the player skin
    // the form is plain while the controls get the player's data.
    for (IspSkinControl* c : controls) SetSkin(c, data);
    popup->SetSkinData(data);
    menu->SetSkinData(data);
    Invalidate();
  }

  std::vector<TSkinChoice> choices;
  size_t current = 0;
  TspVelvora* skin = nullptr;
  TspSkinPopupMenu* menu = nullptr;
  TspSkinPopupMenu* popup = nullptr;
  TspSkinButton* ok = nullptr;
  TspSkinButton* repeat = nullptr;
  TspSkinTrackBar* track = nullptr;
  TspSkinScrollBar* hbar = nullptr;
  TspSkinScrollBar* vbar = nullptr;
  TspSkinGauge* gauge = nullptr;
  TspSkinSlider* slider = nullptr;
  // Edits.
  TspSkinEdit* buttonEdit = nullptr;
  TspSkinSpinEdit* spin = nullptr;
  TspSkinUpDown* upDown = nullptr;
  TspSkinNumericEdit* numeric = nullptr;
  TspSkinPasswordEdit* password = nullptr;
  TspSkinMemo* memo = nullptr;
  TspSkinScrollBar* memoBar = nullptr;
  // Containers, check and radio boxes, labels.
  TspSkinPanel* rolled = nullptr;
  TspSkinPanel* checkedPanel = nullptr;
  TspSkinStatusBar* statusBar = nullptr;
  // The group box's three radio buttons in order; the script clicks the third and then the first.
  std::vector<TspSkinCheckRadioBox*> radios;
  TspSkinCheckRadioBox* grayed = nullptr;
  TspSkinLinkLabel* link = nullptr;

 private:
  // A rolled-up panel, a checked panel with children, a radio group and check boxes, the
  // labels, and a status bar with a grip and panels.
  void AddContainersAndLabels() {
    // Gets its label first and is rolled up last, so it starts folded with 120 as its unrolled
    // height, which the script checks.
    rolled = Add<TspSkinPanel>(16, 326, 220, 120, "Roll me up");
    rolled->SetCaptionMode(true);
    rolled->SetRollUpMode(true);
    AddIn<TspSkinLabel>(rolled, 10, 40, 180, 22, "Inside the rolled panel");
    rolled->SetRollUpState(true);
    checkedPanel = Add<TspSkinPanel>(16, 460, 220, 120, "Checked panel");
    checkedPanel->SetCaptionMode(true);
    checkedPanel->SetCheckedMode(true);
    checkedPanel->SetChecked(true);
    AddIn<TspSkinCheckRadioBox>(checkedPanel, 10, 34, 180, 22, "Follows the panel")->SetChecked(true);
    AddIn<TspSkinButton>(checkedPanel, 10, 70, 100, 26, "Button");
    auto* group = Add<TspSkinGroupBox>(250, 326, 220, 154, "Radio group");
    for (int i = 0; i < 3; ++i) {
      auto* r = AddIn<TspSkinCheckRadioBox>(group, 12, 28 + 28 * i, 180, 24, std::string("Choice ") + char('A' + i));
      r->SetRadio(true);
      r->SetSkinDataName("radiobox");
      r->SetGroupIndex(1);
      radios.push_back(r);
    }
    radios[0]->SetChecked(true);
    grayed = Add<TspSkinCheckRadioBox>(540, 326, 200, 24, "Three states");
    grayed->SetAllowGrayed(true);
    grayed->SetState(TspCheckBoxState::cbGrayed);
    Add<TspSkinCheckRadioBox>(540, 354, 200, 24, "Disabled")->SetEnabled(false);
    auto* shadow = Add<TspSkinLabel>(540, 386, 200, 26, "Label with a shadow");
    shadow->SetShadowEffect(true);
    shadow->SetShadowOffset(2);
    Add<TspSkinStdLabel>(540, 418, 200, 17, "Standard label");
    link = Add<TspSkinLinkLabel>(540, 438, 200, 17, "A link to the project's folder");
    link->SetURL(std::filesystem::current_path().string());
    // Made directly rather than through Add, so it never enters controls and UseSkin never changes
    // its skin data.
    auto* glow = new TspSkinVistaGlowLabel(this);
    glow->SetParent(this);
    glow->SetBounds(540, 460, 0, 0);
    glow->SetCaption("Glowing label");
    auto* text = Add<TspSkinTextLabel>(250, 490, 200, 40, "");
    text->Lines().Add("A text label");
    text->Lines().Add("of two lines");
    statusBar = Add<TspSkinStatusBar>(0, 0, 200, 21, "");
    statusBar->SetSizeGrip(true);
    // Needs skin, which the constructor creates before this runs.
    skin->SetStatusBar(statusBar);
    AddIn<TspSkinStatusPanel>(statusBar, 0, 0, 220, 21, "Status panel")->SetAlign(alLeft);
    auto* path = AddIn<TspSkinStatusPanel>(statusBar, 220, 0, 300, 21, "/usr/share/velvora/skins/linen/skin.ini");
    path->SetAlign(alLeft);
    path->SetEllipsType(TspEllipsType::spetPathEllips);
  }
  // Add parents the control to the form; here it is moved into the real parent and its bounds are
  // set again, so they count from that parent's corner.
  template <class T>
  T* AddIn(TWinControl* parent, int x, int y, int w, int h, const std::string& caption) {
    T* c = Add<T>(x, y, w, h, caption);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }

  // Each control is recorded twice, in step: as an IspSkinControl in controls, and as a setter
  // that keeps its own type for SetSkinData. An empty caption leaves the control's own caption.
  template <class T>
  T* Add(int x, int y, int w, int h, const std::string& caption) {
    auto* c = new T(this);
    c->SetParent(this);
    c->SetBounds(x, y, w, h);
    if (!caption.empty()) c->SetCaption(caption);
    controls.push_back(c);
    setters.push_back([c](TspSkinData* sd) { c->SetSkinData(sd); });
    return c;
  }
  // Finds c by pointer and applies its setter; the two vectors stay parallel because only Add
  // appends to them.
  void SetSkin(IspSkinControl* c, TspSkinData* sd) {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i] == c) setters[i](sd);
  }
  std::vector<IspSkinControl*> controls;
  std::vector<std::function<void(TspSkinData*)>> setters;
};

int RunScripted(THeadlessBackend& hb, TControlsForm* form) {
  // One monitor of 1000 by 760 with a 1000 by 720 work area, large enough for the 760 by 650 form
  // placed at 120, 50.
  hb.SetMonitors({{{0, 0, 1000, 760}, {0, 0, 1000, 720}, true}});
  form->Show();
  hb.Run();
  const std::filesystem::path out = std::filesystem::temp_directory_path();
  int faults = 0;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("controls: %s failed\n", what);
      ++faults;
    }
  };
  // Each pass runs the same checks under one skin, so each pass must leave the radio group and the
  // rolled panel as it found them.
  for (size_t i = 0; i < form->choices.size(); ++i) {
    form->UseSkin(i);
    // Hover the OK button and hold the repeat button for a moment.
    const TPoint hot = form->ok->ClientToScreen({50, 12});
    hb.MouseMove(hot.X, hot.Y);
    hb.QueueAdvance(300);
    hb.Run();
    const TPoint rep = form->repeat->ClientToScreen({50, 12});
    const int before = form->gauge->Value();
    hb.MouseMove(rep.X, rep.Y);
    hb.MouseDown();
    hb.QueueAdvance(800);
    hb.Run();
    hb.MouseUp();
    hb.Run();
    // Each repeat adds 2, so a rise of more than 2 means the button repeated while it was held,
    // not just clicked once.
    expect(form->gauge->Value() > before + 2, "repeat");
    // Edits: type into the memo and scroll it by its skinned bar.
    form->memo->SetFocus();
    // Three page-downs should move the memo's top row, and the bar set by SetVScrollBar must
    // follow it.
    for (int k = 0; k < 3; ++k) {
      hb.KeyDown(VK_NEXT);
      hb.KeyUp(VK_NEXT);
    }
    hb.Run();
    expect(form->memoBar->Position() == form->memo->TopRow() && form->memo->TopRow() > 0, "the memo's bar");
    // Back to hovering OK, so every snapshot shows the same hot button.
    hb.MouseMove(hot.X, hot.Y);
    hb.QueueAdvance(300);
    hb.Run();
    const std::string file =
        (out / (std::string("controls-") + form->choices[i].name + ".png")).string();
    SavePngToFile(hb.SnapshotScreen(), file);
    std::printf("snapshot: %s\n", file.c_str());
    // Only linen and graphite, the first two choices, have a record for the button; the player
    // skin and none do not.
    expect(form->ok->HasSkinRecord() == (i < 2), "the skin's record");
    // Containers, check and radio boxes: a radio click moves the group's choice; the rolled
    // panel's caption unrolls and rolls it again.
    auto click = [&](TControl* c, TPoint p) {
      const TPoint s = c->ClientToScreen(p);
      hb.MouseMove(s.X, s.Y);
      hb.MouseDown();
      hb.MouseUp();
      hb.QueueAdvance(600);
      hb.Run();
    };
    click(form->radios[2], {8, 12});
    expect(form->radios[2]->Checked() && !form->radios[0]->Checked(), "the radio group");
    // Restores the first radio, so the next skin's pass starts as this one did.
    click(form->radios[0], {8, 12});
    // The click lands 4 pixels into the caption bar, wherever the current skin puts that bar.
    click(form->rolled, {40, form->rolled->CaptionBarRect().Top + 4});
    expect(!form->rolled->RollUpState() && form->rolled->Height() == 120, "unrolling");
    click(form->rolled, {40, form->rolled->CaptionBarRect().Top + 4});
    // Rolled up, the panel must be shorter than 40 pixels.
    expect(form->rolled->RollUpState() && form->rolled->Height() < 40, "rolling up");
  }
  std::printf("controls: %d fault(s)\n", faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return velvora::examples::RunExample<TControlsForm>("controls", argc, argv, RunScripted);
}
