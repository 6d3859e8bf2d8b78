// The native edit driven by keys, mouse and messages on the headless core.

#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/controls/Edit.h"
#include "platform/graphics/TextEngine.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

constexpr unsigned VK_A = 'A', VK_C = 'C', VK_V = 'V', VK_X = 'X', VK_Z = 'Z';

// One key press: modifiers held around it, the character it types (0: none).
struct TKey {
  unsigned vk;
  std::vector<unsigned> mods = {};
  uint32_t ch = 0;
};

class EditTest : public ControlFormTest {
 protected:
  TEdit* edit = nullptr;
  TEdit* other = nullptr;
  std::vector<std::string> log;  // notifications the form saw
  int changes = 0;

  void SetUp() override {
    VclTest::SetUp();
    StartForm(400, 200);
    edit = Place<TEdit>(10, 10, 150, 22);
    edit->OnChange = [this](TObject*) { ++changes; };
    other = Place<TEdit>(10, 50, 150, 22);
    Watch(form, [this](TMessage& m) {
      if (m.Msg != WM_COMMAND || LParamToHandle(m.LParam) != edit->WindowHandle()) return;
      switch (HIWORD(m.WParam)) {
        case EN_CHANGE: log.push_back("change"); break;
        case EN_UPDATE: log.push_back("update"); break;
        case EN_SETFOCUS: log.push_back("setfocus"); break;
        case EN_KILLFOCUS: log.push_back("killfocus"); break;
        case EN_MAXTEXT: log.push_back("maxtext"); break;
        case EN_HSCROLL: log.push_back("hscroll"); break;
        case EN_VSCROLL: log.push_back("vscroll"); break;
        default: break;
      }
    });
    ShowForm();
    edit->SetFocus();
    hb->Run();
  }
  void Press(const TKey& k) {
    for (unsigned m : k.mods) hb->KeyDown(m);
    hb->KeyDown(k.vk, k.ch);
    hb->KeyUp(k.vk);
    for (unsigned m : k.mods) hb->KeyUp(m);
    hb->Run();
  }
  void Type(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
      const uint32_t c = DecodeUtf8(text, i);
      Press({c < 0x80 ? static_cast<unsigned>(std::toupper(static_cast<int>(c))) : 0xE5u, {}, c});
    }
  }
  TPoint At(TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
  void ClickAt(TControl* c, int x, int y, TMouseButton b = TMouseButton::Left) {
    const TPoint p = At(c, x, y);
    hb->Click(p.X, p.Y, b);
    hb->Run();
  }
  // The client x where the caret stands before byte offset pos.
  int XOfPos(size_t pos) {
    return static_cast<int>(GET_X_LPARAM(edit->Perform(EM_POSFROMCHAR, pos, 0)));
  }
};

// Keys on a single-line edit: caret moves by graphemes and words, selection by Shift, deletes,
// the clipboard keys and undo. Positions are byte offsets.
TEST_F(EditTest, KeysEditAndMoveTheCaret) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<TKey> keys;
    std::string expectText;
    int selStart, selLength;
  };
  const std::vector<Case> cases = {
      {"typing", "", {{'A', {}, 'a'}, {'B', {}, 'b'}, {'C', {}, 'c'}}, "abc", 3, 0},
      {"home then shift+end selects the line", "hello world", {{VK_HOME}, {VK_END, {VK_SHIFT}}}, "hello world", 0, 11},
      {"ctrl+left stops at word starts", "hello world", {{VK_END}, {VK_LEFT, {VK_CONTROL}}}, "hello world", 6, 0},
      {"twice to the start", "hello world", {{VK_END}, {VK_LEFT, {VK_CONTROL}}, {VK_LEFT, {VK_CONTROL}}}, "hello world", 0, 0},
      {"ctrl+right passes the word and the space", "hello world", {{VK_HOME}, {VK_RIGHT, {VK_CONTROL}}}, "hello world", 6, 0},
      {"ctrl+backspace deletes the word before", "hello world", {{VK_END}, {VK_BACK, {VK_CONTROL}}}, "hello ", 6, 0},
      {"ctrl+delete deletes the word after", "hello world", {{VK_HOME}, {VK_DELETE, {VK_CONTROL}}}, "world", 0, 0},
      {"two-byte letter is one step", "h\xC3\xA9llo", {{VK_HOME}, {VK_RIGHT}, {VK_RIGHT}}, "h\xC3\xA9llo", 3, 0},
      // e + combining acute accent: one grapheme of three bytes.
      {"a combining mark moves with its base", "e\xCC\x81x", {{VK_HOME}, {VK_RIGHT}}, "e\xCC\x81x", 3, 0},
      {"backspace removes the whole grapheme", "e\xCC\x81x", {{VK_END}, {VK_BACK}, {VK_BACK}}, "", 0, 0},
      // A flag is two regional indicators (8 bytes), one grapheme.
      {"a flag is one step", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" "a", {{VK_HOME}, {VK_RIGHT, {VK_SHIFT}}}, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" "a", 0, 8},
      {"shift+left extends from the caret", "abc", {{VK_END}, {VK_LEFT, {VK_SHIFT}}, {VK_LEFT, {VK_SHIFT}}}, "abc", 1, 2},
      {"left collapses a selection to its start", "abc", {{VK_END}, {VK_LEFT, {VK_SHIFT}}, {VK_LEFT}}, "abc", 2, 0},
      {"ctrl+a then typing replaces all", "abc", {{VK_A, {VK_CONTROL}}, {'Z', {}, 'z'}}, "z", 1, 0},
      {"typing is one undo step", "", {{'A', {}, 'a'}, {'B', {}, 'b'}, {VK_Z, {VK_CONTROL}}}, "", 0, 0},
      {"undo of undo brings it back selected", "", {{'A', {}, 'a'}, {'B', {}, 'b'}, {VK_Z, {VK_CONTROL}}, {VK_Z, {VK_CONTROL}}}, "ab", 0, 2},
      {"cut and paste", "abc", {{VK_HOME}, {VK_RIGHT, {VK_SHIFT}}, {VK_X, {VK_CONTROL}}, {VK_END}, {VK_V, {VK_CONTROL}}}, "bca", 3, 0},
      {"shift+delete cuts, shift+insert pastes", "abc", {{VK_END}, {VK_LEFT, {VK_SHIFT}}, {VK_DELETE, {VK_SHIFT}}, {VK_HOME}, {0x2D, {VK_SHIFT}}}, "cab", 1, 0},
      {"control characters are not typed", "ab", {{VK_END}, {'B', {VK_CONTROL}, 0x02}, {0x1B, {VK_CONTROL}, 0x1B}}, "ab", 2, 0},
      {"up and down move as left and right", "ab", {{VK_HOME}, {VK_DOWN}, {VK_DOWN}, {VK_UP}}, "ab", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit->SetText(c.text);
    edit->SetSelStart(0);
    for (const TKey& k : c.keys) Press(k);
    EXPECT_EQ(edit->Text(), c.expectText);
    // Whoever asks the window gets the edit's own text, not a stale copy.
    EXPECT_EQ(GetWindowText(edit->Handle()), c.expectText);
    EXPECT_EQ(edit->SelStart(), c.selStart);
    EXPECT_EQ(edit->SelLength(), c.selLength);
  }
}

// What the text takes in: checked UTF-8, no control characters, MaxLength, read-only, case.
TEST_F(EditTest, TextIsCheckedOnTheWayIn) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string clipboard;
    std::vector<TKey> keys;
    std::string expect;
  };
  auto reset = [this] {
    edit->SetMaxLength(0);
    edit->SetReadOnly(false);
    edit->SetCharCase(TEditCharCase::ecNormal);
  };
  const std::vector<Case> cases = {
      {"invalid UTF-8 pasted becomes U+FFFD", [] {}, "a\xFF" "b\xC3", {{VK_V, {VK_CONTROL}}}, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"a paste keeps its first line, tabs dropped", [] {}, "a\tb\r\nc\x7F", {{VK_V, {VK_CONTROL}}}, "ab"},
      {"C1 controls are dropped", [] {}, "a\xC2\x85" "b", {{VK_V, {VK_CONTROL}}}, "ab"},
      {"MaxLength stops typing", [this] { edit->SetMaxLength(3); }, "", {{'A', {}, 'a'}, {'B', {}, 'b'}, {'C', {}, 'c'}, {'D', {}, 'd'}}, "abc"},
      // "ab" + an accented e: the cut does not split the grapheme (4 bytes allowed, e + mark is 3).
      {"MaxLength cuts a paste between graphemes", [this] { edit->SetMaxLength(4); }, "abe\xCC\x81", {{VK_V, {VK_CONTROL}}}, "ab"},
      {"read-only refuses typing, paste and cut", [this] { edit->SetReadOnly(true); }, "zz", {{'A', {}, 'a'}, {VK_V, {VK_CONTROL}}, {VK_A, {VK_CONTROL}}, {VK_X, {VK_CONTROL}}, {VK_BACK}}, "start"},
      {"upper case", [this] { edit->SetCharCase(TEditCharCase::ecUpperCase); }, "\xC3\xA9t\xC3\xA9", {{VK_A, {VK_CONTROL}}, {VK_V, {VK_CONTROL}}, {'X', {}, 'x'}}, "\xC3\x89T\xC3\x89X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    edit->SetText(c.name == std::string("read-only refuses typing, paste and cut") ? "start" : "");
    c.setup();
    SetClipboardText(c.clipboard);
    for (const TKey& k : c.keys) Press(k);
    EXPECT_EQ(edit->Text(), c.expect);
  }
  reset();
  // Set text is checked the same way.
  edit->SetText("x\xE0\x80y\nz");
  EXPECT_EQ(edit->Text(), "x\xEF\xBF\xBD\xEF\xBF\xBDyz");
}

// Cut, copy, paste, clear and undo go through their messages whether they come from keys or
// from the members, so a host that swallows them stops the edit (the skinned read-only filter).
TEST_F(EditTest, ClipboardVerbsPassThroughTheirMessages) {
  std::vector<UINT> seen;
  bool swallow = false;
  TWndMethod previous = edit->WindowProc;
  edit->WindowProc = [&](TMessage& m) {
    if (m.Msg >= WM_CUT && m.Msg <= WM_UNDO) {
      seen.push_back(m.Msg);
      if (swallow) return;
    }
    previous(m);
  };
  edit->SetText("abc");
  edit->SelectAll();
  Press({VK_C, {VK_CONTROL}});
  Press({VK_X, {VK_CONTROL}});
  Press({VK_V, {VK_CONTROL}});
  Press({VK_Z, {VK_CONTROL}});
  edit->SetText("abc");
  edit->SelectAll();
  Press({VK_DELETE});
  edit->CopyToClipboard();
  edit->CutToClipboard();
  edit->PasteFromClipboard();
  edit->Undo();
  edit->ClearSelection();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_COPY, WM_CUT, WM_PASTE, WM_UNDO, WM_CLEAR, WM_COPY, WM_CUT,
                                     WM_PASTE, WM_UNDO, WM_CLEAR}));
  swallow = true;
  edit->SetText("keep");
  edit->SelectAll();
  Press({VK_X, {VK_CONTROL}});
  Press({VK_DELETE});
  Press({VK_V, {VK_CONTROL}});
  edit->CutToClipboard();
  EXPECT_EQ(edit->Text(), "keep");
  edit->WindowProc = previous;
}

TEST_F(EditTest, PasswordIsMaskedAndNeverLeaves) {
  edit->SetPasswordChar('*');
  EXPECT_TRUE(GetWindowLongPtr(edit->WindowHandle(), GWL_STYLE) & ES_PASSWORD);
  Type("secret");
  SetClipboardText("before");
  hb->SetPrimaryText("before");
  edit->SelectAll();
  Press({VK_C, {VK_CONTROL}});
  Press({VK_X, {VK_CONTROL}});
  edit->CopyToClipboard();
  EXPECT_EQ(GetClipboardText(), "before");
  EXPECT_EQ(hb->Primary(), std::optional<std::string>("before"));
  EXPECT_EQ(edit->Text(), "secret");
  // Masked: one star per grapheme, so the caret after "secret" stands six stars in.
  const int star = text::Width(edit->Font(), {"*", {}, {}});
  edit->SetSelStart(6);
  EXPECT_EQ(XOfPos(6) - XOfPos(0), 6 * star);
}

// Mouse: a press places the caret, a drag selects, a double click takes a word, a third click
// the line, Shift+click extends; a finished selection is offered as PRIMARY.
TEST_F(EditTest, MouseSelects) {
  edit->SetText("alpha beta gamma");
  const int y = 10;
  auto xOf = [&](size_t pos) { return XOfPos(pos); };
  ClickAt(edit, xOf(6) + 1, y);
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(edit->SelLength(), 0);
  hb->Advance(1000);
  // Drag from "beta" to inside "gamma".
  TPoint a = At(edit, xOf(6) + 1, y), b = At(edit, xOf(13) + 1, y);
  hb->MouseMove(a.X, a.Y);
  hb->MouseDown();
  hb->MouseMove(b.X, b.Y);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(edit->SelLength(), 7);
  EXPECT_EQ(hb->Primary(), std::optional<std::string>("beta ga"));
  hb->Advance(1000);
  // Double click on "beta": the word with its space.
  ClickAt(edit, xOf(7), y);
  ClickAt(edit, xOf(7), y);
  EXPECT_EQ(edit->SelText(), "beta ");
  // A third click soon after: the whole line.
  ClickAt(edit, xOf(7), y);
  EXPECT_EQ(edit->SelLength(), 16);
  hb->Advance(1000);
  ClickAt(edit, xOf(0) + 1, y);
  hb->Advance(1000);
  hb->KeyDown(VK_SHIFT);
  ClickAt(edit, xOf(5) + 1, y);
  hb->KeyUp(VK_SHIFT);
  hb->Run();
  EXPECT_EQ(edit->SelText(), "alpha");
}

TEST_F(EditTest, MiddleClickPastesThePrimarySelection) {
  edit->SetText("ab");
  hb->SetPrimaryText("XY\n");  // from another program
  hb->Advance(1000);
  ClickAt(edit, XOfPos(1) + 1, 10, TMouseButton::Middle);
  EXPECT_EQ(edit->Text(), "aXYb");
  ClickAt(edit, XOfPos(1) + 1, 10, TMouseButton::Middle);  // a quick second click pastes too
  EXPECT_EQ(edit->Text(), "aXYXYb");
  edit->Undo();
  EXPECT_EQ(edit->Text(), "aXYb");
  edit->SetReadOnly(true);
  ClickAt(edit, XOfPos(1) + 1, 10, TMouseButton::Middle);
  EXPECT_EQ(edit->Text(), "aXYb");
}

// The parent hears what happens, in order; OnChange comes back from EN_CHANGE.
TEST_F(EditTest, NotificationsReachTheParent) {
  log.clear();
  Type("a");
  EXPECT_EQ(log, (std::vector<std::string>{"update", "change"}));
  EXPECT_EQ(changes, 1);
  log.clear();
  other->SetFocus();
  hb->Run();
  edit->SetFocus();
  hb->Run();
  EXPECT_EQ(log, (std::vector<std::string>{"killfocus", "setfocus"}));
  log.clear();
  EXPECT_EQ(edit->SelLength(), 1);  // AutoSelect: the focus from the keyboard selects all
  edit->SetSelStart(1);
  edit->SetMaxLength(2);
  Type("bc");
  EXPECT_EQ(edit->Text(), "ab");
  EXPECT_EQ(log, (std::vector<std::string>{"update", "change", "maxtext"}));
  log.clear();
  edit->SetMaxLength(0);
  edit->SetText("new");
  EXPECT_EQ(log, (std::vector<std::string>{"update", "change"}));
  EXPECT_FALSE(edit->Modified());
  Type("x");
  EXPECT_TRUE(edit->Modified());
}

// The EM_* messages answer as documented (positions in bytes).
TEST_F(EditTest, EditMessages) {
  const HWND h = edit->WindowHandle();
  edit->SetText("one two");
  SendMessage(h, EM_SETSEL, 4, 7);
  uint32_t s = 0, e = 0;
  SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(s, 4u);
  EXPECT_EQ(e, 7u);
  EXPECT_EQ(edit->SelText(), "two");
  SendMessage(h, EM_SETSEL, 0, -1);
  EXPECT_EQ(edit->SelLength(), 7);
  SendMessage(h, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(edit->SelLength(), 0);
  // A position inside a character snaps back to its start.
  edit->SetText("\xC3\xA9t\xC3\xA9");
  SendMessage(h, EM_SETSEL, 1, 4);
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 3);
  SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(edit->Text(), "x\xC3\xA9");
  EXPECT_TRUE(SendMessage(h, EM_CANUNDO, 0, 0));
  SendMessage(h, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(h, EM_CANUNDO, 0, 0));
  SendMessage(h, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(edit->MaxLength(), 5);
  EXPECT_EQ(SendMessage(h, EM_GETLIMITTEXT, 0, 0), 5);
  SendMessage(h, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & ES_READONLY);
  SendMessage(h, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & ES_READONLY);
  // Formatting rectangle and margins (single-line too).
  SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
  TRect r;
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.Left, 5);
  EXPECT_EQ(r.Right, edit->ClientWidth() - 7);
  EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELPARAM(5, 7));
  const TRect set{3, 2, 60, 18};
  SendMessage(h, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&set));
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, set);
  SendMessage(h, EM_SETRECTNP, 0, 0);  // back to the default
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.Left, 5);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_FALSE(SendMessage(h, EM_LINESCROLL, 0, 1));  // single-line edits do not scroll lines
  std::string line;
  EXPECT_EQ(SendMessage(h, EM_GETLINE, 0, reinterpret_cast<LPARAM>(&line)), 3);
  EXPECT_EQ(line, "x\xC3\xA9");
  char buffer[3];
  EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 3);
}

// Styles follow the properties, and a frame comes only with WS_EX_CLIENTEDGE.
TEST_F(EditTest, StyleBitsFollowTheProperties) {
  struct Case {
    const char* name;
    std::function<void()> change;
    DWORD styleSet, styleClear, exSet, exClear;
  };
  const std::vector<Case> cases = {
      {"default", [] {}, ES_AUTOHSCROLL | WS_TABSTOP, ES_MULTILINE | ES_PASSWORD | ES_CENTER | ES_RIGHT, WS_EX_CLIENTEDGE, 0},
      {"centred", [this] { edit->SetAlignment(TAlignment::taCenter); }, ES_CENTER, ES_RIGHT, 0, 0},
      {"right", [this] { edit->SetAlignment(TAlignment::taRightJustify); }, ES_RIGHT, ES_CENTER, 0, 0},
      {"password", [this] { edit->SetPasswordChar('*'); }, ES_PASSWORD, 0, 0, 0},
      {"no frame", [this] { edit->SetBorderStyle(bsNone); }, 0, 0, 0, WS_EX_CLIENTEDGE},
      {"keeps the selection", [this] { edit->SetHideSelection(false); }, ES_NOHIDESEL, 0, 0, 0},
      {"upper case", [this] { edit->SetCharCase(TEditCharCase::ecUpperCase); }, ES_UPPERCASE, ES_LOWERCASE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const auto style = static_cast<DWORD>(GetWindowLongPtr(edit->WindowHandle(), GWL_STYLE));
    const auto ex = static_cast<DWORD>(GetWindowLongPtr(edit->WindowHandle(), GWL_EXSTYLE));
    EXPECT_EQ(style & c.styleSet, c.styleSet);
    EXPECT_EQ(style & c.styleClear, 0u);
    EXPECT_EQ(ex & c.exSet, c.exSet);
    EXPECT_EQ(ex & c.exClear, 0u);
  }
  TRect client;
  GetClientRect(edit->WindowHandle(), client);
  EXPECT_EQ(client.Width(), edit->Width());  // no frame: the client is the whole window
}

TEST_F(EditTest, FontChangesReachTheWindowAsSetFont) {
  int setFonts = 0;
  SetWindowSubclass(edit->WindowHandle(), [&](HWND hw, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (msg == WM_SETFONT) {
      ++setFonts;
      EXPECT_EQ(reinterpret_cast<const TFont*>(w)->Size(), 14);
    }
    return DefSubclassProc(hw, msg, w, l);
  }, 1);
  edit->Font().SetSize(14);
  EXPECT_EQ(setFonts, 1);
  EXPECT_EQ(reinterpret_cast<const TFont*>(SendMessage(edit->WindowHandle(), WM_GETFONT, 0, 0)), &edit->Font());
}

// Before painting the edit asks its parent for colours: WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC
// when read-only or disabled; the answer paints.
TEST_F(EditTest, PaintingUsesTheParentsColours) {
  std::vector<UINT> asked;
  TWndMethod formProc = form->WindowProc;
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_CTLCOLOREDIT || m.Msg == WM_CTLCOLORSTATIC) {
      if (LParamToHandle(m.LParam) == edit->WindowHandle()) {
        asked.push_back(m.Msg);
        SetTextColor(reinterpret_cast<HDC>(m.WParam), clWhite);
        m.Result = reinterpret_cast<LRESULT>(CreateSolidBrush(m.Msg == WM_CTLCOLOREDIT ? 0x0000FF : 0x00FF00));
        return;
      }
    }
    formProc(m);
  };
  edit->SetText("text");
  hb->Run();
  TBitmap shot = SaveScreen(hb, "edit-parent-colours");
  EXPECT_EQ(PixelAt(shot, edit, edit->ClientWidth() - 3, 3), 0xFF0000u);  // red (0x00BBGGRR in)
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), WM_CTLCOLOREDIT);
  edit->SetReadOnly(true);
  hb->Run();
  shot = hb->SnapshotScreen();
  EXPECT_EQ(asked.back(), WM_CTLCOLORSTATIC);
  EXPECT_EQ(PixelAt(shot, edit, edit->ClientWidth() - 3, 3), 0x00FF00u);
  form->WindowProc = formProc;
}

// RecreateWnd keeps the text, selection, undo and the modified flag.
TEST_F(EditTest, RecreateWndKeepsState) {
  edit->SetText("hello");
  edit->SetSelStart(5);
  Type(" you");
  edit->SetSelStart(1);
  edit->SetSelLength(3);
  const HWND before = edit->WindowHandle();
  edit->SetAlignment(TAlignment::taRightJustify);  // a new window
  EXPECT_NE(edit->WindowHandle(), before);
  EXPECT_EQ(edit->Text(), "hello you");
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_TRUE(edit->Modified());
  EXPECT_TRUE(edit->CanUndo());
  EXPECT_TRUE(edit->Focused());
  edit->Undo();
  EXPECT_EQ(edit->Text(), "hello");
}

// A long text scrolls sideways to keep the caret in view; AutoSelect selects on Tab focus.
TEST_F(EditTest, ScrollsToTheCaretAndAutoSelects) {
  edit->SetText(std::string(80, 'w'));
  Press({VK_END});
  EXPECT_GT(edit->HorzScroll(), 0);
  const TPoint caret = edit->CaretPoint();
  EXPECT_GE(caret.X, edit->TextRect().Left);
  EXPECT_LT(caret.X, edit->TextRect().Right);
  HWND owner;
  TRect rect;
  bool shown;
  ASSERT_TRUE(GetCaretState(owner, rect, shown));
  EXPECT_EQ(owner, edit->WindowHandle());
  EXPECT_EQ(rect.Left, caret.X);
  Press({VK_HOME});
  EXPECT_EQ(edit->HorzScroll(), 0);
  other->SetFocus();
  hb->Run();
  Press({VK_TAB});  // back to the edit from the keyboard
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->SelLength(), 80);
}

// A 50 MB paste into an edit without a limit completes, and afterwards the edit still works
// at the end of that text (the long row is measured in pieces, only near the caret).
TEST_F(EditTest, HugePasteCompletes) {
  std::string big(50u << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = ' ';
  SetClipboardText(big);
  Press({VK_V, {VK_CONTROL}});
  EXPECT_EQ(edit->Text().size(), big.size());
  EXPECT_EQ(static_cast<size_t>(edit->SelStart()), big.size());
  Type("!");
  EXPECT_EQ(edit->Text().back(), '!');
  Press({VK_LEFT, {VK_CONTROL}});  // before the "!"
  EXPECT_EQ(static_cast<size_t>(edit->SelStart()), big.size());
  Press({VK_A, {VK_CONTROL}});
  Press({VK_DELETE});
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(EditTest, DecimalSeparatorComesFromTheLocale) {
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleDecimalSeparator(), ".");
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);  // not installed: the default
  EXPECT_EQ(LocaleDecimalSeparator(), ".");
  if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

// The selection shows only while focused, unless HideSelection is off.
TEST_F(EditTest, HideSelectionHidesItWithoutTheFocus) {
  edit->SetText("Selected text");
  edit->SetSelStart(0);
  edit->SetSelLength(8);
  auto highlighted = [&] {
    const TBitmap shot = hb->SnapshotScreen();
    int n = 0;
    for (int x = XOfPos(0); x < XOfPos(8); ++x) n += PixelAt(shot, edit, x, 3) == Rgb(clHighlight);
    return n;
  };
  hb->Run();
  EXPECT_GT(highlighted(), 10);
  other->SetFocus();
  hb->Run();
  EXPECT_EQ(highlighted(), 0);
  edit->SetHideSelection(false);
  hb->Run();
  EXPECT_GT(highlighted(), 10);
}

// The plain look: text, selection, caret, password and disabled, with a frame.
TEST_F(EditTest, PlainLookSnapshots) {
  edit->SetText("Selected text");
  edit->SetSelStart(0);
  edit->SetSelLength(8);
  other->SetPasswordChar('*');
  other->SetText("hunter2");
  auto* disabled = new TEdit(form);
  disabled->SetParent(form);
  disabled->SetBounds(10, 90, 150, 22);
  disabled->SetText("Disabled");
  disabled->SetEnabled(false);
  auto* bidi = new TEdit(form);
  bidi->SetParent(form);
  bidi->SetBounds(10, 130, 200, 22);
  bidi->SetText("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBD\xA0\xE5\xA5\xBD");
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "edit-plain");
  // Selected text on the highlight colour, the rest on the window colour.
  EXPECT_EQ(PixelAt(shot, edit, XOfPos(0) + 1, 2), Rgb(clHighlight));
  EXPECT_EQ(PixelAt(shot, edit, edit->ClientWidth() - 3, 2), Rgb(clWindow));
  // The disabled edit keeps the window colour and writes in grey.
  EXPECT_EQ(PixelAt(shot, disabled, disabled->ClientWidth() - 3, 2), Rgb(clWindow));
}

}  // namespace
}  // namespace velvora::platform::test
