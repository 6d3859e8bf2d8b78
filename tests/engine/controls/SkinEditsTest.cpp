// The skinned edits on the headless core, driven by keys and the mouse: the edit's read-only
// filter, Enter to the form's default button, the context menu's commands and states (and its
// deferred end), the skinned frame as the non-client area; the password edit's secrecy
// (clipboard, PRIMARY, pixels) and keys; the spin edit's limits and repeat on the virtual
// clock, the up-down, the numeric edit; the memo's skinned bars following typing, wheel and keys.

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinMemo.h"
#include "engine/controls/SkinNumericEdit.h"
#include "engine/controls/SkinPasswordEdit.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinSpinEdit.h"
#include "engine/menus/SkinMenus.h"
#include "platform/backends/KeyCodes.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

class SkinEditsTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(360, 260, "edits");
  }
  template <class T>
  T* Add(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  void Type(const std::string& s) {
    for (char ch : s) {
      const unsigned vk = ch >= 'a' && ch <= 'z' ? unsigned(ch - 'a' + 'A') : unsigned(ch);
      hb->KeyDown(vk, static_cast<unsigned char>(ch));
      hb->KeyUp(vk);
    }
    hb->Run();
  }
  void Key(unsigned vk, bool ctrl = false, bool shift = false) {
    if (ctrl) hb->KeyDown(VK_CONTROL);
    if (shift) hb->KeyDown(VK_SHIFT);
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    if (shift) hb->KeyUp(VK_SHIFT);
    if (ctrl) hb->KeyUp(VK_CONTROL);
    hb->Run();
  }
  void Focus(TWinControl* c) {
    c->SetFocus();
    hb->Run();
  }
  void Press(TControl* c, TPoint p) {
    MoveTo(c, p);
    hb->MouseDown();
    hb->Run();
  }
  void Release() {
    hb->MouseUp();
    hb->Run();
  }
};

// ---------------------------------------------------------------- edit

TEST_F(SkinEditsTest, ReadOnlyEditKeepsOnlyCtrlC) {
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  e->SetText("secret words");
  e->SetReadOnly(true);
  Show();
  Focus(e);
  e->SelectAll();
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"typing", [&] { Type("x"); }},
      {"Delete", [&] { Key(VK_DELETE); }},
      {"Ctrl+X", [&] { Key('X', true); }},
      {"Ctrl+V", [&] { Key('V', true); }},
      {"Ctrl+Z", [&] { Key('Z', true); }},
      {"WM_CLEAR", [&] { SendMessage(e->WindowHandle(), WM_CLEAR, 0, 0); }},
      {"middle click", [&] {
         MoveTo(e, {10, 5});
         hb->MouseDown(TMouseButton::Middle);
         hb->MouseUp(TMouseButton::Middle);
         hb->Run();
       }},
  };
  SetClipboardText("pasted");
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(e->Text(), "secret words") << c.what;
  }
  e->SelectAll();
  Key('C', true);
  EXPECT_EQ(hb->Clipboard().value_or(""), "secret words");
}

TEST_F(SkinEditsTest, EnterAndEscGoToTheFormsButtons) {
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  auto* ok = Add<TspSkinButton>(10, 60, 80, 24);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  e->SetText("abc");
  Show();
  Focus(e);
  hb->KeyDown(VK_RETURN, 13);
  hb->KeyUp(VK_RETURN);
  hb->Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e->Text(), "abc");  // no line break came in
}

TEST_F(SkinEditsTest, ContextMenuStatesAndCommandsActOnTheEdit) {
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  e->SetText("hello world");
  Show();
  Focus(e);
  using C = TspEditCommand;
  struct TState {
    const char* what;
    std::function<void()> set;
    bool undo, cut, copy, paste, del, all;
  };
  const TState states[] = {
      {"nothing selected, clipboard empty", [&] { e->SetSelStart(0); }, false, false, false, false, false, true},
      {"a selection", [&] { e->SetSelStart(0), e->SetSelLength(5); }, false, true, true, false, true, true},
      {"all selected", [&] { e->SelectAll(); }, false, true, true, false, true, false},
      {"clipboard text", [&] { SetClipboardText("x"), e->SetSelStart(2); }, false, false, false, true, false, true},
      {"read-only", [&] { e->SetReadOnly(true), e->SetSelStart(0), e->SetSelLength(3); }, false, false, true, false, false, true},
  };
  for (const TState& s : states) {
    s.set();
    EXPECT_EQ(e->CommandEnabled(C::ecUndo), s.undo) << s.what;
    EXPECT_EQ(e->CommandEnabled(C::ecCut), s.cut) << s.what;
    EXPECT_EQ(e->CommandEnabled(C::ecCopy), s.copy) << s.what;
    EXPECT_EQ(e->CommandEnabled(C::ecPaste), s.paste) << s.what;
    EXPECT_EQ(e->CommandEnabled(C::ecDelete), s.del) << s.what;
    EXPECT_EQ(e->CommandEnabled(C::ecSelectAll), s.all) << s.what;
  }
  e->SetReadOnly(false);
  // Cut through the menu: a right click opens it with the states above, a click on Cut runs
  // the native edit's cut, and the menu goes once the core is back in its loop.
  e->SetSelStart(0), e->SetSelLength(6);
  const TPoint at = e->ClientToScreen({20, 8});
  SendMessage(e->WindowHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->WindowHandle()), MAKELPARAM(at.X, at.Y));
  hb->Run();
  TspSkinPopupMenu* menu = e->ContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items().Count(), 8);
  const char* captions[] = {"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"};
  const bool enabled[] = {false, true, true, true, true, true, true, true};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(menu->Items().Items(i)->Caption(), captions[i]);
    if (captions[i][0] != '-') {
      EXPECT_EQ(menu->Items().Items(i)->Enabled(), enabled[i]) << captions[i];
    }
  }
  TspSkinMenu& m = *menu->ActiveSkinMenu();
  ASSERT_TRUE(m.Visible());
  TspSkinPopupWindow& w = *m.PopupWindow(0);
  TRect b;
  GetWindowRect(w.WindowHandle(), b);
  const TRect r = w.Item(2)->ObjectRect();
  hb->Click(b.Left + (r.Left + r.Right) / 2, b.Top + (r.Top + r.Bottom) / 2);
  hb->Run();
  EXPECT_EQ(e->Text(), "world");
  EXPECT_EQ(hb->Clipboard().value_or(""), "hello ");
  EXPECT_EQ(e->ContextMenu(), nullptr);  // freed after WM_AFTERDISPATCH, never in the handler
}

TEST_F(SkinEditsTest, SkinnedFrameIsTheNonClientArea) {
  auto* sd = LoadSkin("linen");
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  auto* b = Add<TspSkinEdit>(10, 50, 150, 20);
  b->SetSkinDataName("buttonedit");
  b->SetButtonMode(true);
  int clicks = 0;
  b->OnButtonClick = [&](TObject*) { ++clicks; };
  e->SetSkinData(sd);
  b->SetSkinData(sd);
  e->SetText("Linen edit");
  Show();
  ASSERT_TRUE(e->HasSkinRecord());
  // The record's client rectangle is the text area: the native edit sees only that.
  const TRect er = e->EditRect();
  EXPECT_EQ(e->Height(), 22);
  EXPECT_EQ(e->ClientRect().Width(), er.Width());
  EXPECT_EQ(e->ClientRect().Height(), er.Height());
  // The picture-capture answers.
  TBitmap shot(e->Width(), e->Height());
  TCanvas c(shot);
  EXPECT_EQ(SendMessage(e->WindowHandle(), WM_NCPAINTCOPY, reinterpret_cast<WPARAM>(&c), 0), kNcPaintCopyAnswer);
  EXPECT_EQ(SendMessage(e->WindowHandle(), WM_NCPAINTCOPYEX, reinterpret_cast<WPARAM>(&c), kNcPaintCopyExParam),
            kNcPaintCopyExParam);
  // The built-in button: pressed, released over it, clicked once.
  const TRect br = b->ButtonRect();
  ASSERT_FALSE(br.IsEmpty());
  TRect wr;
  GetWindowRect(b->WindowHandle(), wr);
  hb->MouseMove(wr.Left + (br.Left + br.Right) / 2, wr.Top + (br.Top + br.Bottom) / 2);
  hb->Run();
  EXPECT_TRUE(b->ButtonHot());
  hb->MouseDown();
  hb->Run();
  EXPECT_TRUE(b->ButtonDown());
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(clicks, 1);
  Shot("linen");
}

TEST_F(SkinEditsTest, ContextMenuFromTheKeyboardAndAgain) {
  auto* e = Add<TspSkinEdit>(40, 40, 150, 20);
  e->SetText("abc");
  Show();
  Focus(e);
  // From the keyboard (no point): at the edit's centre. A second one replaces the first,
  // which goes once the core is back in its loop, not while it is being replaced.
  SendMessage(e->WindowHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
  TspSkinPopupMenu* first = e->ContextMenu();
  ASSERT_NE(first, nullptr);
  TComponentRef<TspSkinPopupMenu> firstAlive;
  firstAlive = first;
  TRect b;
  GetWindowRect(first->ActiveSkinMenu()->PopupWindow(0)->WindowHandle(), b);
  const TPoint centre = e->ClientToScreen({e->Width() / 2, e->Height() / 2});
  EXPECT_EQ(b.Left, centre.X);
  EXPECT_EQ(b.Top, centre.Y);
  SendMessage(e->WindowHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
  EXPECT_NE(e->ContextMenu(), first);
  EXPECT_TRUE(firstAlive);
  hb->Run();
  EXPECT_FALSE(firstAlive);
  ASSERT_NE(e->ContextMenu(), nullptr);
  // Esc closes the menu; the edit going frees the one it holds.
  Key(VK_ESCAPE);
  TComponentRef<TspSkinPopupMenu> second;
  second = e->ContextMenu();
  delete e;
  EXPECT_FALSE(second);
}

TEST_F(SkinEditsTest, ImageButtonsAtTheEndsOfTheText) {
  auto* images = new TImageList(form);
  images->SetSize(12, 12);
  for (int i = 0; i < 2; ++i) images->Add(TBitmap(12, 12));
  auto* e = Add<TspSkinEdit>(10, 10, 160, 20);
  int left = 0, right = 0;
  e->OnLeftButtonClick = [&](TObject*) { ++left; };
  e->OnRightButtonClick = [&](TObject*) { ++right; };
  Show();
  e->SetImages(images);
  const struct {
    int leftIndex, rightIndex;
    bool leftPlaced, rightPlaced;
  } cases[] = {{0, 1, true, true}, {-1, 1, false, true}, {0, 2, true, false}, {5, -1, false, false}};
  for (const auto& c : cases) {
    e->SetLeftImageIndex(c.leftIndex);
    e->SetRightImageIndex(c.rightIndex);
    EXPECT_EQ(!e->LeftButtonRect().IsEmpty(), c.leftPlaced) << c.leftIndex;
    EXPECT_EQ(!e->RightButtonRect().IsEmpty(), c.rightPlaced) << c.rightIndex;
    TRect text;
    SendMessage(e->WindowHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const TRect client = e->ClientRect();
    EXPECT_EQ(text.Left, client.Left + (c.leftPlaced ? 14 : 0));
    EXPECT_EQ(text.Right, client.Right - (c.rightPlaced ? 14 : 0));
  }
  e->SetLeftImageIndex(0);
  e->SetRightImageIndex(1);
  for (TRect r : {e->LeftButtonRect(), e->RightButtonRect()}) {
    MoveTo(e, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    hb->MouseDown();
    hb->MouseUp();
    hb->Run();
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

TEST_F(SkinEditsTest, EditsAndMemoFollowTheirSkinThroughTheLink) {
  auto* sd = LoadSkin("linen");
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  auto* m = Add<TspSkinMemo>(10, 40, 150, 80);
  auto* s = Add<TspSkinSpinEdit>(10, 130, 120, 20);
  e->SetSkinData(sd);
  m->SetSkinData(sd);
  s->SetSkinData(sd);
  Show();
  ASSERT_TRUE(e->HasSkinRecord());
  ASSERT_TRUE(m->HasSkinRecord());
  const TColor linenText = e->Font().Color();
  const TColor linenFrame = ScreenPixel(e, {1, 10});
  // A new skin in the same skin data: looked up again and drawn from it.
  sd->LoadFromFile(SkinFile("graphite"));
  hb->Run();
  EXPECT_TRUE(e->HasSkinRecord());
  EXPECT_NE(e->Font().Color(), linenText);
  EXPECT_NE(ScreenPixel(e, {1, 10}), linenFrame);
  EXPECT_EQ(m->Font().Color(), e->Font().Color());
  // The skin data gone: the plain looks, nothing read of it.
  delete sd;
  hb->Run();
  EXPECT_FALSE(e->HasSkinRecord());
  EXPECT_FALSE(m->HasSkinRecord());
  EXPECT_FALSE(s->HasSkinRecord());
  EXPECT_EQ(e->Height(), e->CalcEditHeight());
  EXPECT_EQ(ScreenPixel(m, {75, 40}), ColorToRGB(clWindow));
  EXPECT_EQ(ScreenPixel(e, {75, 10}), ColorToRGB(clWindow));
  EXPECT_EQ(ScreenPixel(s, {1, 1}), ColorToRGB(clWindow));
  Shot("no-skin");
}

// Without a record the edit takes DefaultWidth and DefaultHeight (the height only with
// UseSkinFont); a font the program gives brings its own height where the skin does not fix it.
TEST_F(SkinEditsTest, DefaultSizeAndTheHeightOfANewFont) {
  auto* sd = LoadSkin("linen");
  auto* e = Add<TspSkinEdit>(10, 10, 150, 20);
  e->SetDefaultWidth(90);
  e->SetDefaultHeight(30);
  EXPECT_EQ(e->Width(), 90);
  EXPECT_EQ(e->Height(), 30);
  // With the record: its height, whatever the defaults say.
  e->SetSkinData(sd);
  const int skinHeight = sd->FindControl<TspDataSkinEditControl>("edit")->SkinRect.Height();
  EXPECT_EQ(e->Height(), skinHeight);
  e->SetWidth(150);
  TFont big = e->Font();
  big.SetHeight(24);
  e->Font() = big;  // the skin's font rules: no new height
  EXPECT_EQ(e->Height(), skinHeight);
  e->SetUseSkinFont(false);
  const int small = e->Height();
  e->Font() = big;
  EXPECT_EQ(e->Height(), e->CalcEditHeight());
  EXPECT_GT(e->Height(), small);
  // Skin gone: the defaults again; without UseSkinFont the font's height instead of DefaultHeight.
  delete sd;
  EXPECT_EQ(e->Width(), 90);
  EXPECT_EQ(e->Height(), e->CalcEditHeight());
  e->SetUseSkinFont(true);
  EXPECT_EQ(e->Height(), 30);
  Show();
  Shot("default-size");
}

TEST_F(SkinEditsTest, TypingPresentsOnlyTheTextArea) {
  auto* sd = LoadSkin("graphite");
  auto* e = Add<TspSkinEdit>(10, 10, 200, 20);
  e->SetSkinData(sd);
  Show();
  Focus(e);
  hb->Run();
  FlushWindows();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  hb->TakePresented(id);
  Type("a");
  FlushWindows();
  const TRegion presented = hb->TakePresented(id);
  const TPoint o = e->ClientToScreen({0, 0});
  TRect fw;
  GetWindowRect(form->WindowHandle(), fw);
  const TRect text{o.X - fw.Left, o.Y - fw.Top, o.X - fw.Left + e->ClientRect().Width(),
                   o.Y - fw.Top + e->ClientRect().Height()};
  EXPECT_FALSE(presented.IsEmpty());
  EXPECT_TRUE(presented.Subtract(TRegion(text)).IsEmpty()) << "the frame was presented again";
}

// ---------------------------------------------------------------- password edit

TEST_F(SkinEditsTest, PasswordEditNeverGivesItsTextAway) {
  auto* p = Add<TspSkinPasswordEdit>(10, 10, 121, 21);
  auto* sd = LoadSkin("linen");
  p->SetSkinData(sd);
  Show();
  Focus(p);
  Type("hunter two");
  EXPECT_EQ(p->Text(), "hunter two");
  SetClipboardText("before");
  const struct {
    const char* what;
    std::function<void()> act;
  } leaks[] = {
      {"Ctrl+C", [&] { p->SelectAll(), Key('C', true); }},
      {"Ctrl+X", [&] { p->SelectAll(), Key('X', true); }},
      {"Ctrl+Insert", [&] { p->SelectAll(), Key(VK_INSERT, true); }},
      {"Shift+Delete", [&] { p->SelectAll(), Key(VK_DELETE, false, true); }},
      {"WM_COPY", [&] { SendMessage(p->WindowHandle(), WM_COPY, 0, 0); }},
      {"WM_CUT", [&] { SendMessage(p->WindowHandle(), WM_CUT, 0, 0); }},
      {"mouse selection", [&] {
         Press(p, {5, 10});
         MoveTo(p, {110, 10});
         Release();
       }},
  };
  for (const auto& l : leaks) {
    l.act();
    EXPECT_EQ(hb->Clipboard().value_or(""), "before") << l.what;
    EXPECT_FALSE(hb->Primary().has_value()) << l.what;
    EXPECT_EQ(p->Text(), "hunter two") << l.what;
  }
  EXPECT_EQ(GetWindowText(p->WindowHandle()), "");  // the window's text is not the secret
  // The pixels: the same number of characters of another text look the same.
  auto* other = Add<TspSkinEdit>(10, 100, 100, 20);
  Focus(other);
  FlushWindows();
  const TBitmap a = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
  p->SetText("xxxxxxxxxx");
  hb->Run();
  FlushWindows();
  const TBitmap b = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
  ASSERT_EQ(a.Width(), b.Width());
  bool same = true;
  for (int y = 0; y < a.Height() && same; ++y)
    for (int x = 0; x < a.Width() && same; ++x) same = a.Pixel(x, y) == b.Pixel(x, y);
  EXPECT_TRUE(same) << "the text shows through its shapes";
  Shot("password");
}

TEST_F(SkinEditsTest, PasswordEditKeysCellsAndLimits) {
  auto* p = Add<TspSkinPasswordEdit>(10, 10, 121, 21);
  Show();
  Focus(p);
  // 121 x 21 without a skin: editing height 17, cells of 11.
  EXPECT_EQ(p->EditingRect().Height(), 17);
  EXPECT_EQ(p->CellWidth(), 11);
  Type("ab cd");
  Key(VK_HOME);
  Key(VK_RIGHT, true);
  EXPECT_EQ(p->CaretIndex(), 3);  // the start of the second word
  Key(VK_END);
  Key(VK_BACK);
  EXPECT_EQ(p->Text(), "ab c");
  Key(VK_LEFT, false, true);
  EXPECT_EQ(p->SelLength(), 1);
  // More characters than fit scroll the first visible one.
  Type("0123456789abc");
  EXPECT_GT(p->FirstVisible(), 1);
  p->SetText("");
  p->SetMaxLength(4);
  Type("12345");
  EXPECT_EQ(p->Text(), "1234");
  // A double click takes the word under the pointer.
  p->SetMaxLength(0);
  p->SetText("ab cd");
  const int x = p->CaretX(4);
  MoveTo(p, {x, 10});
  hb->MouseDown();
  hb->MouseUp();
  hb->MouseDown();
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(p->SelStart(), 3);
  EXPECT_EQ(p->SelLength(), 2);
  // Pasting in is allowed (one line).
  p->SetText("");
  p->SetMaxLength(0);
  SetClipboardText("pa\nss");
  Key('V', true);
  EXPECT_EQ(p->Text(), "pass");
}

// ---------------------------------------------------------------- spin edit, up-down, numeric

TEST_F(SkinEditsTest, SpinEditLimitsWhileTyping) {
  auto* s = Add<TspSkinSpinEdit>(10, 10, 120, 20);
  s->SetMinValue(10);
  s->SetMaxValue(100);
  Show();
  const struct {
    const char* typed;
    const char* shown;
    double value;
  } cases[] = {{"5", "5", 10}, {"50", "50", 50}, {"500", "100", 100}, {"-3", "10", 10}, {"abc", "", 10}};
  for (const auto& c : cases) {
    Focus(s->Edit());
    s->Edit()->SelectAll();
    Key(VK_DELETE);
    s->SetValue(10);
    s->Edit()->SelectAll();
    Key(VK_DELETE);
    Type(c.typed);
    EXPECT_EQ(s->Edit()->Text(), c.shown) << c.typed;
    EXPECT_EQ(s->Value(), c.value) << c.typed;
  }
  // Leaving the edit shows the value.
  Focus(s->Edit());
  s->Edit()->SelectAll();
  Type("5");
  Focus(Add<TspSkinEdit>(10, 100, 100, 20));
  EXPECT_EQ(s->Edit()->Text(), "10");
  // Both limits 0: any value.
  s->SetMinValue(0);
  s->SetMaxValue(0);
  s->SetValue(-12345);
  EXPECT_EQ(s->Value(), -12345);
  // Float to integer rounds the increment.
  s->SetValueType(TspValueType::vtFloat);
  s->SetIncrement(0.4);
  s->SetValueType(TspValueType::vtInteger);
  EXPECT_EQ(s->Increment(), 1);
}

// The inner edit's keys and focus reach the spin edit's OnEdit* events, with the spin edit
// as sender; a key handler's change reaches the edit.
TEST_F(SkinEditsTest, SpinEditRelaysItsEditsKeysAndFocus) {
  auto* s = Add<TspSkinSpinEdit>(10, 10, 120, 20);
  auto* other = Add<TspSkinEdit>(10, 60, 120, 20);
  s->SetMaxValue(1000);
  std::string seen;
  TObject* sender = nullptr;
  auto note = [&](TObject* from, const std::string& what) {
    sender = from;
    seen += what + " ";
  };
  s->OnEditEnter = [&](TObject* from) { note(from, "enter"); };
  s->OnEditExit = [&](TObject* from) { note(from, "exit"); };
  s->OnEditKeyDown = [&](TObject* from, uint16_t& key, TShiftState) {
    if (key == '7') note(from, "down7");
  };
  s->OnEditKeyUp = [&](TObject* from, uint16_t& key, TShiftState) {
    if (key == '7') note(from, "up7");
  };
  s->OnEditKeyPress = [&](TObject* from, uint32_t& key) {
    note(from, std::string("press") + static_cast<char>(key));
    if (key == '8') key = '9';  // the edit takes the handler's key
  };
  Show();
  Focus(s->Edit());
  s->Edit()->SelectAll();
  Type("78");
  Focus(other);
  EXPECT_EQ(seen, "enter down7 press7 up7 press8 exit ");
  EXPECT_EQ(sender, s);
  EXPECT_EQ(s->Value(), 79);
}

TEST_F(SkinEditsTest, SpinEditRepeatsOnTheVirtualClock) {
  auto* s = Add<TspSkinSpinEdit>(10, 10, 120, 20);
  Show();
  const TRect up = s->Buttons().Rect(0);
  const TPoint on{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2};
  struct TCase {
    const char* what;
    unsigned hold;
    bool leave;
    double expect;
  };
  // The first step comes after the 500 ms wait and one 100 ms repeat (600 ms), then every
  // 100 ms; the release over the button steps once more, one off it does not.
  const TCase cases[] = {{"short click", 100, false, 1}, {"held 1 s", 1000, false, 6}, {"held, released off", 1000, true, 5}};
  for (const TCase& c : cases) {
    s->SetValue(0);
    Press(s, on);
    hb->Advance(c.hold);
    if (c.leave) MoveTo(s, {2, 2});
    Release();
    EXPECT_EQ(s->Value(), c.expect) << c.what;
  }
  // The inner edit's Up and Down keys and the wheel step too.
  s->SetValue(0);
  Focus(s->Edit());
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_DOWN);
  EXPECT_EQ(s->Value(), 1);
  MoveTo(s->Edit(), {5, 5});
  hb->Wheel(120);
  hb->Run();
  EXPECT_EQ(s->Value(), 2);
}

TEST_F(SkinEditsTest, UpDownStepsOnEveryRelease) {
  auto* u = Add<TspSkinUpDown>(10, 10, 40, 20);
  int ups = 0;
  u->OnUpButtonClick = [&](TObject*) { ++ups; };
  Show();
  const TRect up = u->Buttons().Rect(0), down = u->Buttons().Rect(1);
  EXPECT_LT(down.Left, up.Left);  // horizontal: down at the left
  Press(u, {(up.Left + up.Right) / 2, 10});
  MoveTo(u, {-20, 10});
  Release();
  EXPECT_EQ(u->Position(), 1);  // wherever the pointer is
  EXPECT_EQ(ups, 1);
  u->SetPosition(500);  // outside the range: ignored
  EXPECT_EQ(u->Position(), 1);
  u->SetMax(0);
  EXPECT_EQ(u->Position(), 0);
}

TEST_F(SkinEditsTest, NumericEditRefusesWhatIsNoNumber) {
  auto* n = Add<TspSkinNumericEdit>(10, 10, 120, 20);
  n->SetMinValue(1);
  n->SetMaxValue(10);
  Show();
  Focus(n);
  const int beeps = hb->Beeps();
  const struct {
    const char* typed;
    const char* shown;
    double value;
  } cases[] = {{"50", "10", 10}, {"7", "7", 7}, {"x", "", 7}};
  for (const auto& c : cases) {
    n->SelectAll();
    Key(VK_DELETE);
    Type(c.typed);
    EXPECT_EQ(n->Text(), c.shown) << c.typed;
    EXPECT_EQ(n->Value(), c.value) << c.typed;
  }
  EXPECT_GT(hb->Beeps(), beeps);
  Focus(Add<TspSkinEdit>(10, 100, 100, 20));
  EXPECT_EQ(n->Text(), "7");  // leaving writes the last valid value
  n->SetMinValue(0);
  n->SetMaxValue(0);
  n->SetValue(123456);
  EXPECT_EQ(n->Value(), 123456);
}

// ---------------------------------------------------------------- memo

TEST_F(SkinEditsTest, MemoSkinnedBarsFollowTypingWheelAndKeys) {
  auto* sd = LoadSkin("linen");
  auto* m = Add<TspSkinMemo>(10, 10, 200, 120);
  auto* v = Add<TspSkinScrollBar>(212, 10, 16, 120);
  v->SetKind(TspScrollBarKind::sbVertical);
  v->SetSkinDataName("vscrollbar");
  v->SetSkinData(sd);
  m->SetSkinData(sd);
  m->SetVScrollBar(v);
  Show();
  EXPECT_FALSE(v->Enabled());  // nothing to scroll
  Focus(m);
  for (int i = 0; i < 30; ++i) {
    hb->KeyDown(VK_RETURN, 13);
    hb->KeyUp(VK_RETURN);
  }
  hb->Run();
  EXPECT_TRUE(v->Enabled());
  EXPECT_EQ(v->Position(), m->TopRow()) << "typing";
  EXPECT_GT(v->Position(), 0);
  const struct {
    const char* what;
    std::function<void()> act;
  } moves[] = {
      {"Ctrl+Home", [&] { Key(VK_HOME, true); }},
      {"wheel", [&] {
         MoveTo(m, {50, 50});
         hb->Wheel(-120);
         hb->Run();
       }},
      {"Page Down", [&] { Key(VK_NEXT); }},
  };
  for (const auto& mv : moves) {
    mv.act();
    EXPECT_EQ(v->Position(), m->TopRow()) << mv.what;
  }
  // The bar drives the memo.
  v->SetPosition(3);
  hb->Run();
  EXPECT_EQ(m->TopRow(), 3);
  EXPECT_FALSE(StandardScrollBarShown(m->WindowHandle(), SB_VERT));
  Shot("memo");
}

}  // namespace
