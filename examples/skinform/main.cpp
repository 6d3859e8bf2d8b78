// skinform: a form framed by one of our window skins. The skin draws the caption, its buttons
// and the borders; the form can be dragged, sized, maximized, rolled up, minimized and given
// its system menu. F2 (or the right-click menu) switches between Linen and Graphite.
// Under the headless backend it plays a short script, writes snapshots and exits.
//
// skinform [SKINS_DIR]: the skins folder defaults to the one the build draws.

#include <cstdio>
#include <filesystem>
#include <string>

#include "examples/ExampleMain.h"
#include "engine/form/Velvora.h"
#include "engine/menus/SkinMenus.h"
#include "engine/skindata/SkinData.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;
using velvora::engine::TspSkinData;
using velvora::engine::TspSkinPopupMenu;
using velvora::engine::TspVelvora;

namespace {

constexpr unsigned kSwitchKey = VK_F1 + 1;  // F2

class TSkinForm : public TForm {
 public:
  TSkinForm(TComponent* owner, const std::filesystem::path& skins) : TForm(owner) {
    SetBorderStyle(bsSizeable);
    SetCaption("Velvora skinned form");
    SetBounds(160, 120, 440, 300);

    linen = LoadSkin(skins / "linen/skin.ini");
    graphite = LoadSkin(skins / "graphite/skin.ini");
    skin = new TspVelvora(this);
    skin->SetMagnetic(true);
    skin->SetSkinData(linen);

    // A push button and a check box, drawn plainly in the client area.
    button = new TPaintBox(this);
    button->SetBounds(20, 70, 120, 30);
    button->SetParent(this);
    button->OnPaint = [this](TObject*) { PaintButton(); };
    button->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
      pressed = true;
      button->Invalidate();
    };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
      pressed = false;
      button->Invalidate();
    };
    button->OnClick = [this](TObject*) {
      ++clicks;
      Invalidate();
    };
    check = new TPaintBox(this);
    check->SetBounds(20, 116, 200, 20);
    check->SetParent(this);
    check->OnPaint = [this](TObject*) { PaintCheck(); };
    check->OnClick = [this](TObject*) {
      checked = !checked;
      check->Invalidate();
    };

    menu = new TspSkinPopupMenu(this);
    auto add = [this](const std::string& caption, TNotifyEvent click) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      item->OnClick = std::move(click);
      menu->Items().Add(item);
    };
    add("&Linen skin", [this](TObject*) { UseSkin(linen); });
    add("&Graphite skin", [this](TObject*) { UseSkin(graphite); });
    add("-", nullptr);
    add("&Close", [this](TObject*) { Close(); });
    SetPopupMenu(menu);

    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key == kSwitchKey) {
        UseSkin(skin->SkinData() == linen ? graphite : linen);
        key = 0;
      }
    };
    OnPaint = [this](TObject*) { PaintBody(); };
  }

  // A skin that does not load leaves its skin data empty: the form keeps its plain frame with
  // it, and the error goes to stderr.
  TspSkinData* LoadSkin(const std::filesystem::path& file) {
    auto* data = new TspSkinData(this);
    try {
      data->LoadFromFile(file.string());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skinform: %s: %s\n", file.string().c_str(), e.what());
    }
    if (data->Empty()) broken = true;
    return data;
  }

  void UseSkin(TspSkinData* data) {
    if (skin->SkinData() == data) return;
    skin->SetSkinData(data);
    Invalidate();
    check->Invalidate();
  }

  TspSkinData* linen = nullptr;
  TspSkinData* graphite = nullptr;
  TspVelvora* skin = nullptr;
  TspSkinPopupMenu* menu = nullptr;
  TPaintBox* button = nullptr;
  TPaintBox* check = nullptr;
  int clicks = 0;
  bool checked = true;
  bool pressed = false;
  bool broken = false;  // a skin did not load

 private:
  void PaintBody() {
    TCanvas& c = Canvas();
    c.SetBkMode(TRANSPARENT);
    // Dark text on Linen's light client, light text on Graphite's dark one.
    c.Font().SetColor(skin->SkinData() == graphite ? 0xE0E0E0 : 0x303030);
    c.Font().SetHeight(-13);
    c.Font().SetStyle(fsBold);
    c.TextOut(20, 16, skin->SkinData() == graphite ? "Graphite" : "Linen");
    c.Font().SetStyle(0);
    c.Font().SetHeight(-11);
    c.TextOut(20, 40, "Drag the caption, size from a border, try the buttons.");
    c.TextOut(20, 150, "F2 or right click: switch the skin.");
    c.TextOut(20, 170, "Clicks: " + std::to_string(clicks));
  }

  void PaintButton() {
    TCanvas& c = button->Canvas();
    c.Brush().SetColor(pressed ? 0xB0B0B0 : 0xE0E0E0);
    c.Pen().SetColor(0x707070);
    c.Rectangle(0, 0, button->Width(), button->Height());
    c.SetBkMode(TRANSPARENT);
    c.Font().SetColor(0x202020);
    c.Font().SetHeight(-11);
    TRect r = button->ClientRect();
    c.DrawText("Press me", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  void PaintCheck() {
    TCanvas& c = check->Canvas();
    c.Brush().SetColor(0xFFFFFF);
    c.Pen().SetColor(0x707070);
    c.Rectangle(0, 3, 14, 17);
    if (checked) {
      c.Pen().SetColor(0x202020);
      c.MoveTo(3, 10);
      c.LineTo(6, 13);
      c.LineTo(11, 6);
    }
    c.SetBkMode(TRANSPARENT);
    c.Font().SetColor(skin->SkinData() == graphite ? 0xE0E0E0 : 0x202020);
    c.Font().SetHeight(-11);
    c.TextOut(20, 3, "A check box");
  }
};

TRect WindowRect(TForm* f) {
  TRect r;
  GetWindowRect(f->WindowHandle(), r);
  return r;
}

// A caption point to drag by: the first one the hit test calls caption.
TPoint CaptionPoint(TForm* f) {
  const TRect w = WindowRect(f);
  for (int y = 4; y < 40; y += 2)
    for (int x = 40; x < w.Width() / 2; x += 4)
      if (SendMessage(f->WindowHandle(), WM_NCHITTEST, 0, PointToLParam({w.Left + x, w.Top + y})) ==
          HTCAPTION)
        return {w.Left + x, w.Top + y};
  return {w.Left + w.Width() / 2, w.Top + 8};
}

TPoint ButtonPoint(TSkinForm* f, const char* name) {
  const int i = f->skin->GetIndex(name);
  const TRect w = WindowRect(f);
  if (i < 0) return {w.Left, w.Top};
  const TRect r = f->skin->Object(i)->ObjectRect();
  return {w.Left + (r.Left + r.Right) / 2, w.Top + (r.Top + r.Bottom) / 2};
}

// The headless run: drag, maximize and restore, roll up, the system menu, the inactive look
// and the other skin, with a snapshot of each look.
int RunScripted(THeadlessBackend& hb, TSkinForm* form) {
  hb.SetMonitors({{{0, 0, 900, 640}, {0, 0, 900, 600}, true}});
  form->Show();
  hb.Run();
  const std::filesystem::path out = std::filesystem::temp_directory_path();
  auto snap = [&](const char* name) {
    hb.QueueAdvance(300);  // fades and glows run to their end
    hb.Run();
    const std::string file = (out / (std::string("skinform-") + name + ".png")).string();
    SavePngToFile(hb.SnapshotScreen(), file);
    std::printf("snapshot: %s\n", file.c_str());
  };
  auto click = [&](TPoint p) {
    hb.MouseMove(p.X, p.Y);
    hb.QueueAdvance(100);
    hb.Click(p.X, p.Y);
    hb.QueueAdvance(600);  // no double click with the next one
    hb.Run();
  };
  int faults = 0;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("skinform: %s failed\n", what);
      ++faults;
    }
  };
  snap("active");
  if (form->broken) {
    // What a skin drives cannot be tried; the form is there, in its plain frame if need be.
    const bool shown = form->Visible() && WindowRect(form).Width() > 0;
    std::printf("skinform: a skin did not load; the form is %s\n", shown ? "shown" : "missing");
    return shown ? 0 : 1;
  }

  const TRect before = WindowRect(form);
  const TPoint grip = CaptionPoint(form);
  hb.MouseMove(grip.X, grip.Y);
  hb.MouseDown();
  hb.MouseMove(grip.X + 60, grip.Y + 40);
  hb.MouseUp();
  hb.QueueAdvance(600);
  hb.Run();
  expect(WindowRect(form).Left == before.Left + 60, "drag");

  click(ButtonPoint(form, "maxbutton"));
  expect(form->skin->WindowState() == wsMaximized, "maximize");
  click(ButtonPoint(form, "maxbutton"));
  expect(form->skin->WindowState() == wsNormal, "restore");

  click(ButtonPoint(form, "rollupbutton"));
  expect(form->skin->RollUpState(), "roll up");
  snap("rolled-up");
  click(ButtonPoint(form, "rollupbutton"));
  expect(!form->skin->RollUpState(), "roll down");

  click(ButtonPoint(form, "sysmenubutton"));
  expect(form->skin->HostSkinMenu() && form->skin->HostSkinMenu()->Visible(), "system menu");
  snap("menu");
  hb.KeyDown(VK_ESCAPE);
  hb.KeyUp(VK_ESCAPE);
  hb.Run();

  hb.FocusToOtherProgram();
  hb.Run();
  snap("inactive");

  click(CaptionPoint(form));  // active again
  hb.KeyDown(kSwitchKey);
  hb.KeyUp(kSwitchKey);
  hb.Run();
  expect(form->skin->SkinData() == form->graphite, "switch to Graphite");
  snap("graphite");

  std::printf("skinform: form at %d,%d size %dx%d, %d fault(s)\n", form->Left(), form->Top(),
              form->Width(), form->Height(), faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return velvora::examples::RunExample<TSkinForm>("skinform", argc, argv, RunScripted);
}
