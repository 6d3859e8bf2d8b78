// The edit and the memo as a program written for their messages uses them: which changes
// are told, what the messages answer, and the control characters of WM_CHAR.

#include <string>
#include <vector>

#include "platform/controls/Memo.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

class EditMessagesTest : public ControlFormTest {
 protected:
  TEdit* edit = nullptr;
  TMemo* memo = nullptr;
  std::vector<std::string> log;  // EN_UPDATE / EN_CHANGE by control

  void SetUp() override {
    VclTest::SetUp();
    StartForm(400, 240);
    edit = Place<TEdit>(10, 10, 150, 22);
    memo = Place<TMemo>(10, 50, 200, 60);  // a few rows
    // WM_COMMAND carries the sender's window in lParam and the notification code in the high word
    // of wParam; senders other than the two controls give an empty name and are ignored.
    Watch(form, [this](TMessage& m) {
      if (m.Msg != WM_COMMAND) return;
      const HWND from = LParamToHandle(m.LParam);
      const std::string who = from == edit->WindowHandle() ? "edit" : from == memo->WindowHandle() ? "memo" : "";
      if (!who.empty() && HIWORD(m.WParam) == EN_CHANGE) log.push_back(who + " change");
      if (!who.empty() && HIWORD(m.WParam) == EN_UPDATE) log.push_back(who + " update");
    });
    ShowForm();
  }
};

TEST_F(EditMessagesTest, TextSetByTheProgramIsToldByTheEditOnly) {
  bool modified = false;  // a program's "modified" flag kept from OnChange
  // Only the memo sets this flag, so the edit case expects false even though the edit notifies.
  memo->OnChange = [&](TObject*) { modified = true; };
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> log;
    bool modified;
  };
  const Case cases[] = {
      {"memo text loaded", [&] { memo->SetText("one\ntwo"); }, {}, false},
      {"memo lines assigned", [&] { memo->Lines().Assign({"a", "b"}); }, {}, false},
      {"memo line added: an edit", [&] { memo->Lines().Add("c"); }, {"memo update", "memo change"}, true},
      {"edit text set", [&] { edit->SetText("x"); }, {"edit update", "edit change"}, false},
  };
  // Log and flag are reset first, so each case is judged on its own notifications.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    modified = false;
    c.run();
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(modified, c.modified);
  }
  // Assign left "a" and "b", and Add appended "c".
  EXPECT_EQ(memo->Lines().Count(), 3);
  // The memo answers 1 to a typed character.
  EXPECT_EQ(memo->Perform(WM_CHAR, 'z', 0), 1);
}

TEST_F(EditMessagesTest, PastingLinesIntoASingleLineEditKeepsTheFirst) {
  // Each clipboard text is paired with the edit text expected after pasting it; the edit keeps
  // what comes before the first break, whether CRLF or LF.
  const struct {
    const char* clipboard;
    const char* text;
  } cases[] = {
      {"first\r\nsecond", "first"},
      {"first\nsecond\nthird", "first"},
      {"\nsecond", ""},
      {"one line", "one line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    // Cleared each time, so only the paste decides the text.
    edit->SetText("");
    SetClipboardText(c.clipboard);
    edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), c.text);
  }
  // The memo keeps every line.
  SetClipboardText("first\nsecond");
  memo->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(memo->Text(), "first\nsecond");
}

TEST_F(EditMessagesTest, APasteOfNothingLeavesTheSelection) {
  // An empty clipboard (or one whose owner refused or never answered, which reads the same)
  // replaces nothing: the selected text stays, selected.
  for (TCustomEdit* c : {static_cast<TCustomEdit*>(edit), static_cast<TCustomEdit*>(memo)}) {
    c->SetText("keep this");
    // Start 5 and length 4 select "this" in "keep this".
    c->SetSelStart(5);
    c->SetSelLength(4);
    SetClipboardText("");
    c->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(c->Text(), "keep this");
    EXPECT_EQ(c->SelText(), "this");
    // Nothing was replaced, so no undo step was recorded.
    EXPECT_FALSE(c->Perform(EM_CANUNDO, 0, 0));
  }
}

TEST_F(EditMessagesTest, MessageAnswers) {
  edit->SetText("hello");
  std::string line;
  struct Line {
    WPARAM index;
    LRESULT answer;
  };
  for (const Line& l : {Line{0, 5}, Line{3, 5}}) {  // a single-line edit has one line, any index
    line.clear();
    // The line arrives in a std::string passed through lParam, and the answer is its length, 5.
    EXPECT_EQ(edit->Perform(EM_GETLINE, l.index, reinterpret_cast<LPARAM>(&line)), l.answer);
    EXPECT_EQ(line, "hello");
  }
  struct Pos {
    WPARAM pos;
    bool answered;
  };
  // Offsets 0 to 5 have a caret place (5 is after the last character); 6 and 1000 lie past the end
  // and answer -1.
  for (const Pos& p : {Pos{0, true}, Pos{5, true}, Pos{6, false}, Pos{1000, false}}) {
    SCOPED_TRACE(p.pos);
    EXPECT_EQ(edit->Perform(EM_POSFROMCHAR, p.pos, 0) != -1, p.answered);
  }
  memo->SetText("a\nb\nc\nd\ne\nf\ng\nh");
  EXPECT_EQ(memo->Perform(EM_SCROLL, SB_LINEUP, 0), 0);  // at the top already
  // Eight lines are more than the memo shows, so one line down succeeds: low word 1 line, high
  // word TRUE.
  EXPECT_EQ(memo->Perform(EM_SCROLL, SB_LINEDOWN, 0), MAKELPARAM(1, TRUE));
  // Scrolling back up reports -1 in the low word.
  EXPECT_EQ(memo->Perform(EM_SCROLL, SB_LINEUP, 0), MAKELPARAM(-1, TRUE));
}

TEST_F(EditMessagesTest, ControlCharactersActAsTheirKeys) {
  edit->SetFocus();
  hb->Run();
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string text, clipboard;
  };
  // Codes 24, 26, 3 and 22 are Ctrl+X, Ctrl+Z, Ctrl+C and Ctrl+V; a copy then a paste over the
  // selection leaves "abc".
  const Case cases[] = {
      {"WM_CHAR 24 cuts", [&] { edit->Perform(WM_CHAR, 24, 0); }, "", "abc"},
      {"WM_CHAR 26 undoes", [&] { edit->Perform(WM_CHAR, 24, 0); edit->Perform(WM_CHAR, 26, 0); }, "abc", "abc"},
      {"WM_CHAR 3 copies, 22 pastes", [&] { edit->Perform(WM_CHAR, 3, 0); edit->Perform(WM_CHAR, 22, 0); }, "abc", "abc"},
      // A key press that types its control character after it does the work once.
      {"Ctrl+X with its character", [&] {
         hb->KeyDown(VK_CONTROL);
         hb->KeyDown('X', 24);
         hb->KeyUp('X');
         hb->KeyUp(VK_CONTROL);
         hb->Run();
       }, "", "abc"},
      {"Ctrl+X then Ctrl+Z with characters", [&] {
         hb->KeyDown(VK_CONTROL);
         hb->KeyDown('X', 24);
         hb->KeyUp('X');
         // If Z undid twice, the second undo would redo the cut and leave ""; "abc" shows it acted
         // once.
         hb->KeyDown('Z', 26);
         hb->KeyUp('Z');
         hb->KeyUp(VK_CONTROL);
         hb->Run();
       }, "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with "abc" fully selected and "-" on the clipboard, so "abc" there proves a
    // cut or copy ran.
    edit->SetText("abc");
    edit->SelectAll();
    SetClipboardText("-");
    c.run();
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(GetClipboardText(), c.clipboard);
  }
}

TEST_F(EditMessagesTest, NumbersOnlyRefusesOtherCharactersWithABeep) {
  struct Case {
    const char* name;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"property", [&] { edit->SetNumbersOnly(true); }},
      {"style set by a program", [&] {
         edit->SetNumbersOnly(false);
         const HWND h = edit->WindowHandle();
         // ES_NUMBER is put straight on the window style, without the property, and must filter
         // the same way.
         SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) | ES_NUMBER);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    edit->SetText("");
    // Taken before typing, so earlier beeps are not counted.
    const int beeps = hb->Beeps();
    // Of the five characters, 'a' and '-' are refused, leaving "123" and two beeps.
    for (uint32_t ch : {'1', 'a', '2', '-', '3'}) edit->Perform(WM_CHAR, ch, 0);
    EXPECT_EQ(edit->Text(), "123");
    EXPECT_EQ(hb->Beeps() - beeps, 2);
  }
}

}  // namespace
}  // namespace velvora::platform::test
