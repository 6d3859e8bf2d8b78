// Menu shortcuts typed on the keyboard go through the window core's accelerators: WM_COMMAND
// reaches the form (or the popup menus' window), where a hook sees it, and the item runs.

#include <gtest/gtest.h>

#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

class AcceleratorTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form = NewForm(10, 10, 200, 100, bsSizeable);
    edit = new TColorBox(form);
    edit->SetParent(form);
    edit->SetTabStop(true);
    edit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { editKeys.push_back(key); };
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    open = new TMenuItem(form);
    open->SetCaption("&Open");
    open->SetShortCut(TextToShortCut("Ctrl+O"));
    open->OnClick = [this](TObject*) { ++opens; };
    file->Add(open);
    menu->Items().Add(file);
    form->SetMenu(menu);
    form->Show();
    edit->SetFocus();
    hb->Run();
  }
  void Type(std::initializer_list<unsigned> modifiers, unsigned key) {
    for (unsigned m : modifiers) hb->KeyDown(m);
    hb->KeyDown(key);
    hb->KeyUp(key);
    for (unsigned m : modifiers) hb->KeyUp(m);
    hb->Run();
  }
  // Accelerator commands (HIWORD 1) a window receives; swallow: the hook keeps them.
  std::vector<uint16_t>& HookCommands(HWND h, bool swallow = false) {
    SetWindowSubclass(
        h,
        [this, swallow](HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (msg == WM_COMMAND && HIWORD(w) == 1) {
            commands.push_back(static_cast<uint16_t>(LOWORD(w)));
            if (swallow) return 0;
          }
          return DefSubclassProc(hwnd, msg, w, l);
        },
        0x5C);
    return commands;
  }

  TForm* form = nullptr;
  TColorBox* edit = nullptr;
  TMenuItem* open = nullptr;
  int opens = 0;
  std::vector<uint16_t> editKeys;
  std::vector<uint16_t> commands;
};

TEST_F(AcceleratorTest, MainMenuShortCutComesAsACommandToTheForm) {
  HookCommands(form->Handle());
  Type({VK_CONTROL}, 'O');
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(commands, std::vector<uint16_t>{open->Command()});
  EXPECT_EQ(editKeys, std::vector<uint16_t>{VK_CONTROL});  // 'O' never reached the control

  // The same key without Ctrl, or with Shift too, is the control's.
  editKeys.clear();
  Type({}, 'O');
  Type({VK_SHIFT, VK_CONTROL}, 'O');
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(editKeys, (std::vector<uint16_t>{'O', VK_SHIFT, VK_CONTROL, 'O'}));

  // A disabled item leaves the key to the control; enabled again, it fires.
  editKeys.clear();
  open->SetEnabled(false);
  Type({VK_CONTROL}, 'O');
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(editKeys, (std::vector<uint16_t>{VK_CONTROL, 'O'}));
  open->SetEnabled(true);
  open->SetShortCut(TextToShortCut("Ctrl+K"));  // a changed shortcut takes effect at once
  Type({VK_CONTROL}, 'O');
  Type({VK_CONTROL}, 'K');
  EXPECT_EQ(opens, 2);
}

TEST_F(AcceleratorTest, AHookOnTheFormSeesAndCanKeepTheCommand) {
  HookCommands(form->Handle(), /*swallow=*/true);
  Type({VK_CONTROL}, 'O');
  EXPECT_EQ(commands, std::vector<uint16_t>{open->Command()});
  EXPECT_EQ(opens, 0);  // one path: what the hook keeps does not run by another way
}

TEST_F(AcceleratorTest, PopupMenuShortCutGoesToThePopupMenusWindow) {
  auto* popup = new TPopupMenu(form);
  auto* paste = new TMenuItem(form);
  paste->SetCaption("&Paste");
  paste->SetShortCut(TextToShortCut("Ctrl+P"));
  int pastes = 0;
  paste->OnClick = [&](TObject*) { ++pastes; };
  popup->Items().Add(paste);
  edit->SetPopupMenu(popup);
  HookCommands(PopupListWindow());
  Type({VK_CONTROL}, 'P');
  EXPECT_EQ(pastes, 1);
  EXPECT_EQ(commands, std::vector<uint16_t>{paste->Command()});
  // Programmatic lookup takes the same table.
  EXPECT_TRUE(popup->IsShortCut(TextToShortCut("Ctrl+P")));
  EXPECT_FALSE(popup->IsShortCut(TextToShortCut("Ctrl+Q")));
  EXPECT_EQ(pastes, 2);
}

}  // namespace
}  // namespace velvora::platform::test
