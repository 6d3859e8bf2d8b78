// Forms and the application: modal loops and results, close handling, position, the form list
// the skin-change broadcast walks, key preview and shortcuts.

#include "platform/base/Exception.h"
#include "platform/base/FormDirectory.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, ShowModalRunsUntilAModalResultAndDisablesOtherForms) {
  TForm* main = NewForm(50, 50, 300, 200, bsSizeable);
  Application().SetMainForm(main);
  main->Show();
  TForm* other = NewForm(400, 50, 100, 100, bsSingle);
  other->Show();
  hb->Run();

  TForm* dialog = NewForm(100, 100, 200, 120, bsDialog);
  auto* ok = new TColorBox(dialog);
  ok->SetBounds(10, 10, 60, 25);
  ok->SetParent(dialog);
  bool othersDisabled = false;
  int queries = 0;
  ok->OnClick = [&](TObject*) {
    othersDisabled = !IsWindowEnabled(main->WindowHandle()) && !IsWindowEnabled(other->WindowHandle());
    dialog->SetModalResult(mrOk);
  };
  // The first close is refused, the second accepted.
  dialog->OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };

  // The script runs inside the modal loop: two clicks on the button.
  const TPoint o = dialog->ClientOrigin();
  hb->Click(o.X + 20, o.Y + 20);
  hb->QueueAdvance(600);
  hb->Click(o.X + 20, o.Y + 20);
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(othersDisabled);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(IsWindowVisible(dialog->WindowHandle()));
  EXPECT_TRUE(IsWindowEnabled(main->WindowHandle()));
  EXPECT_TRUE(IsWindowEnabled(other->WindowHandle()));
  EXPECT_FALSE(dialog->Modal());

  // Closing by the window system gives mrCancel; a loop that runs out of script too.
  hb->RequestClose(GetNativeWindow(dialog->WindowHandle()));
  dialog->OnCloseQuery = nullptr;
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(IsWindowEnabled(main->WindowHandle()));

  // A visible form cannot be made modal.
  EXPECT_THROW(main->ShowModal(), Exception);
}

TEST_F(VclTest, ClosingTheMainFormEndsTheRunAndOtherFormsHide) {
  TForm* main = NewForm(50, 50, 300, 200, bsSizeable);
  TForm* second = NewForm(400, 50, 100, 100, bsSingle);
  Application().SetMainForm(main);
  second->Show();
  std::vector<std::string> events;
  second->OnClose = [&](TObject*, TCloseAction& a) {
    events.push_back("second close");
    EXPECT_EQ(a, caHide);
  };
  main->OnShow = [&](TObject*) { events.push_back("main show"); };
  main->OnClose = [&](TObject*, TCloseAction&) { events.push_back("main close"); };
  hb->RequestClose(GetNativeWindow(second->WindowHandle()));
  hb->QueueAdvance(5);
  hb->RequestClose(GetNativeWindow(main->WindowHandle()));
  Application().Run();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(second->Visible());
  const std::vector<std::string> expected = {"main show", "second close", "main close"};
  EXPECT_EQ(events, expected);
}

// Another program destroys our windows: a secondary form just loses its window, the main
// form's loss ends the run (no program left running with nothing on the screen).
TEST_F(VclTest, MainWindowDestroyedByAnotherProgramEndsTheRun) {
  TForm* main = NewForm(50, 50, 300, 200, bsSizeable);
  TForm* second = NewForm(400, 50, 100, 100, bsSingle);
  Application().SetMainForm(main);
  second->Show();
  const TNativeId secondId = GetNativeWindow(second->WindowHandle());
  hb->DestroyByOtherClient(secondId);
  hb->Run();
  EXPECT_FALSE(Application().Terminated());
  EXPECT_FALSE(second->HandleAllocated());
  EXPECT_FALSE(hb->HasWindow(secondId));

  main->Show();
  const TNativeId mainId = GetNativeWindow(main->WindowHandle());
  ASSERT_NE(mainId, 0u);
  hb->QueueAdvance(5);
  hb->DestroyByOtherClient(mainId);
  Application().Run();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(main->HandleAllocated());
}

// Dialogs belong to the main form for the window system (a window manager keeps them above it
// and out of task bars): modal forms, dialog frames and forms without their own minimize.
// Ordinary secondary forms and the main form itself belong to nobody.
TEST_F(VclTest, DialogsBelongToTheMainForm) {
  TForm* main = NewForm(50, 50, 300, 200, bsSizeable);
  Application().SetMainForm(main);
  main->Show();
  const TNativeId mainId = GetNativeWindow(main->WindowHandle());
  struct TCase {
    const char* what;
    TFormBorderStyle style;
    TBorderIcons icons;
    bool dialog;
  };
  const TCase cases[] = {
      {"ordinary window", bsSizeable, biSystemMenu | biMinimize | biMaximize, false},
      {"dialog frame", bsDialog, biSystemMenu | biMinimize, true},
      {"about box: no minimize", bsSingle, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TForm* f = NewForm(400, 50, 100, 100, c.style);
    f->SetBorderIcons(c.icons);
    f->Show();
    EXPECT_EQ(hb->TransientFor(GetNativeWindow(f->WindowHandle())), c.dialog ? mainId : 0u);
  }
  EXPECT_EQ(hb->TransientFor(mainId), 0u);
}

TEST_F(VclTest, PositionCentresOnFirstShow) {
  hb->SetMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 760}, true}});
  struct Case {
    TPosition position;
    TPoint topLeft;
  };
  const Case cases[] = {
      {poDesigned, {30, 40}},
      {poScreenCenter, {400, 325}},    // (1000 - 200) / 2, (800 - 150) / 2
      {poDesktopCenter, {400, 305}},   // work area height 760
      {poMainFormCenter, {650, 610}},  // over the main form, kept inside the work area
  };
  TForm* main = NewForm(600, 600, 300, 240, bsNone);
  Application().SetMainForm(main);
  main->Show();
  for (const Case& c : cases) {
    TForm* f = NewForm(30, 40, 200, 150, bsNone);
    f->SetPosition(c.position);
    f->Show();
    EXPECT_EQ((TPoint{f->Left(), f->Top()}), c.topLeft) << c.position;
    f->SetBounds(5, 5, 200, 150);
    f->Hide();
    f->Show();  // only the first show places the form
    EXPECT_EQ((TPoint{f->Left(), f->Top()}), (TPoint{5, 5}));
  }
}

TEST_F(VclTest, FormDirectoryListsTheFormsFrontToBack) {
  TForm* a = NewForm(10, 10, 100, 100);
  TForm* b = NewForm(50, 50, 100, 100);
  a->Show();
  b->Show();
  Application().Handle();  // the application's own window is not a form
  auto forms = FormDirectory().OpenForms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].form, b);
  EXPECT_EQ(forms[1].form, a);
  EXPECT_EQ(forms[0].className, "TForm");
  a->BringToFront();
  EXPECT_EQ(FormDirectory().OpenForms()[0].form, a);
  EXPECT_EQ(Screen().Forms().front(), a);
  constexpr UINT kSkinChange = WM_USER + 202;  // the engine's skin-change broadcast
  // The broadcast reaches the form's window procedure, where the engine hooks it.
  int seen = 0;
  SetWindowSubclass(
      a->WindowHandle(),
      [&](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == kSkinChange) ++seen;
        return DefSubclassProc(h, m, w, l);
      },
      7);
  for (const OpenForm& f : FormDirectory().OpenForms())
    FormDirectory().SendMessage(f.handle, kSkinChange, 0, 1000);
  EXPECT_EQ(seen, 1);
}

TEST_F(VclTest, KeysGoThroughShortcutsAndKeyPreview) {
  TForm* form = NewForm(10, 10, 200, 100, bsSizeable);
  auto* edit = new TColorBox(form);
  edit->SetParent(form);
  edit->SetTabStop(true);
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption("&File");
  auto* save = new TMenuItem(form);
  save->SetCaption("&Save");
  save->SetShortCut(TextToShortCut("Ctrl+S"));
  int saves = 0;
  save->OnClick = [&](TObject*) { ++saves; };
  file->Add(save);
  menu->Items().Add(file);
  form->SetMenu(menu);
  std::vector<std::string> keys;
  form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    keys.push_back("form " + std::to_string(key));
    if (key == 'X') key = 0;
  };
  edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    keys.push_back("edit " + std::to_string(key));
  };
  form->Show();
  edit->SetFocus();
  hb->Run();
  hb->KeyDown(VK_CONTROL);
  hb->KeyDown('S');
  hb->KeyUp('S');
  hb->KeyUp(VK_CONTROL);
  hb->KeyDown('A', 'a');
  hb->Run();
  EXPECT_EQ(saves, 1);
  const std::vector<std::string> noPreview = {"edit 17", "edit 65"};
  EXPECT_EQ(keys, noPreview);

  keys.clear();
  form->SetKeyPreview(true);
  hb->KeyDown('X', 'x');
  hb->KeyDown('B', 'b');
  hb->Run();
  const std::vector<std::string> preview = {"form 88", "form 66", "edit 66"};
  EXPECT_EQ(keys, preview);
}

}  // namespace
}  // namespace velvora::platform::test
