// The native memo: the edit's model over lines, word wrap and the scroll state.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/controls/Memo.h"
#include "platform/graphics/TextEngine.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

class MemoTest : public ControlFormTest {
 protected:
  TMemo* memo = nullptr;
  std::vector<int> notes;  // EN_* codes the form saw from the memo
  int defaultButton = 0;   // Enter reached the form

  void SetUp() override {
    VclTest::SetUp();
    StartForm(400, 300);
    memo = Place<TMemo>(10, 10, 200, 100);
    TWndMethod formProc = form->WindowProc;
    form->WindowProc = [this, formProc](TMessage& m) {
      if (m.Msg == WM_COMMAND && LParamToHandle(m.LParam) == memo->WindowHandle())
        notes.push_back(HIWORD(m.WParam));
      if (m.Msg == CM_DIALOGKEY && m.WParam == VK_RETURN) {
        ++defaultButton;
        m.Result = 1;
        return;
      }
      formProc(m);
    };
    ShowForm();
    memo->SetFocus();
    hb->Run();
  }
  void Press(unsigned vk, std::vector<unsigned> mods = {}, uint32_t ch = 0) {
    for (unsigned m : mods) hb->KeyDown(m);
    hb->KeyDown(vk, ch);
    hb->KeyUp(vk);
    for (unsigned m : mods) hb->KeyUp(m);
    hb->Run();
  }
  int RowHeight() { return text::Metrics(memo->Font()).Height; }
  SCROLLINFO Scroll(int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(memo->WindowHandle(), bar, si);
    return si;
  }
};

// Lines as the class library's memo has them: no empty last line after a final break.
TEST_F(MemoTest, LinesEditTheText) {
  struct Case {
    const char* name;
    std::string start;
    std::function<void(TMemoStrings&)> op;
    std::string expect;
    int count;
  };
  const std::vector<Case> cases = {
      {"empty has no lines", "", [](TMemoStrings&) {}, "", 0},
      {"a final break makes no line", "a\n", [](TMemoStrings&) {}, "a\n", 1},
      {"add to empty", "", [](TMemoStrings& l) { l.Add("x"); }, "x", 1},
      {"add after a line", "a", [](TMemoStrings& l) { l.Add("x"); }, "a\nx", 2},
      {"add after a final break", "a\n", [](TMemoStrings& l) { l.Add("x"); }, "a\nx", 2},
      {"insert first", "a\nb", [](TMemoStrings& l) { l.Insert(0, "x"); }, "x\na\nb", 3},
      {"insert at the end adds", "a", [](TMemoStrings& l) { l.Insert(1, "x"); }, "a\nx", 2},
      {"delete the middle", "a\nb\nc", [](TMemoStrings& l) { l.Delete(1); }, "a\nc", 2},
      {"delete the last", "a\nb", [](TMemoStrings& l) { l.Delete(1); }, "a", 1},
      {"put", "a\nb", [](TMemoStrings& l) { l.Put(0, "long"); }, "long\nb", 2},
      {"clear", "a\nb", [](TMemoStrings& l) { l.Clear(); }, "", 0},
      {"assign", "z", [](TMemoStrings& l) { l.Assign({"1", "", "3"}); }, "1\n\n3", 3},
      {"CR LF and CR become line breaks", "a\r\nb\rc", [](TMemoStrings&) {}, "a\nb\nc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetText(c.start);
    c.op(memo->Lines());
    EXPECT_EQ(memo->Text(), c.expect);
    EXPECT_EQ(memo->Lines().Count(), c.count);
  }
  memo->SetText("a");
  EXPECT_THROW(memo->Lines().Strings(1), Exception);
  EXPECT_THROW(memo->Lines().Delete(-1), Exception);
}

// Keys over lines: Enter breaks the line, up and down keep the column, Ctrl+Home/End, and
// a memo that does not want returns leaves Enter to the form.
TEST_F(MemoTest, KeysWorkOverLines) {
  memo->SetWordWrap(false);
  memo->Font().SetName("Liberation Mono");  // columns line up
  memo->SetText("first line\nsecond\nthird line here");
  memo->SetSelStart(3);
  Press(VK_DOWN);
  EXPECT_EQ(memo->SelStart(), 11 + 3);  // "sec|ond"
  Press(VK_DOWN);
  EXPECT_EQ(memo->SelStart(), 18 + 3);  // "thi|rd"
  Press(VK_END);
  Press(VK_UP);
  EXPECT_EQ(memo->SelStart(), 17);  // the end of the shorter "second"
  Press(VK_END, {VK_CONTROL});
  EXPECT_EQ(static_cast<size_t>(memo->SelStart()), memo->Text().size());
  Press(VK_HOME, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(static_cast<size_t>(memo->SelLength()), memo->Text().size());
  // Enter types a line break; a selected line break is deleted like a character.
  memo->SetSelStart(5);
  Press(VK_RETURN, {}, '\r');
  EXPECT_EQ(memo->Lines()[0], "first");
  EXPECT_EQ(memo->Lines()[1], " line");
  EXPECT_EQ(defaultButton, 0);
  Press(VK_BACK);
  EXPECT_EQ(memo->Lines()[0], "first line");
  // Tab types only with WantTabs.
  Press(VK_TAB, {}, '\t');
  EXPECT_EQ(memo->Lines()[0], "first line");
  memo->SetWantTabs(true);
  memo->SetSelStart(0);
  Press(VK_TAB, {}, '\t');
  EXPECT_EQ(memo->Lines()[0], "\tfirst line");
  memo->SetWantReturns(false);
  Press(VK_RETURN, {}, '\r');
  EXPECT_EQ(defaultButton, 1);
  EXPECT_EQ(memo->Lines().Count(), 3);
  // Ctrl+Right stops at the line break, then goes past it.
  memo->SetSelStart(static_cast<int>(memo->LineEnd(0)) - 4);
  Press(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(static_cast<size_t>(memo->SelStart()), memo->LineEnd(0));
  Press(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(static_cast<size_t>(memo->SelStart()), memo->LineStart(1));
}

// Word wrap breaks long lines into rows at the width; the messages count rows.
TEST_F(MemoTest, WordWrapMakesRows) {
  memo->SetText("one two three four five six seven eight nine ten eleven twelve");
  EXPECT_EQ(memo->Lines().Count(), 1);
  const int rows = memo->RowCount();
  EXPECT_GT(rows, 1);
  EXPECT_EQ(SendMessage(memo->WindowHandle(), EM_GETLINECOUNT, 0, 0), rows);
  EXPECT_EQ(memo->HorzScroll(), 0);
  // Rows start at words.
  for (int r = 1; r < rows; ++r) {
    const auto start = static_cast<size_t>(SendMessage(memo->WindowHandle(), EM_LINEINDEX, static_cast<WPARAM>(r), 0));
    EXPECT_EQ(memo->Text()[start - 1], ' ') << r;
  }
  // No row is wider than the formatting rectangle (trailing spaces aside), in plain text and
  // in text with marks, which wraps through Pango.
  for (const std::string& text : {std::string("The quick brown fox jumps over the lazy dog; AVAVAV WAWAWA ") +
                                     "fififi llll mmmm WWWW iiii, over and over again until it wraps",
                                 std::string("Cafe\xCC\x81 cre\xCC\x80" "me bru\xCC\x82" "le\xCC\x81" "e ") +
                                     "with many more words so that it wraps a few times"}) {
    memo->SetText(text);
    ASSERT_GT(memo->RowCount(), 1);
    for (int r = 0; r < memo->RowCount(); ++r) {
      const auto start = static_cast<size_t>(SendMessage(memo->WindowHandle(), EM_LINEINDEX, static_cast<WPARAM>(r), 0));
      const auto length = static_cast<size_t>(SendMessage(memo->WindowHandle(), EM_LINELENGTH, start, 0));
      std::string row = memo->Text().substr(start, length);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      EXPECT_LE(text::Width(memo->Font(), {row, {}, {}}), memo->TextRect().Width()) << row;
    }
  }
  memo->SetText("one two three four five six seven eight nine ten eleven twelve");
  // Down moves one row; typing in the first row re-wraps.
  memo->SetSelStart(0);
  Press(VK_DOWN);
  EXPECT_EQ(SendMessage(memo->WindowHandle(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  memo->SetSelStart(0);
  for (int i = 0; i < 20; ++i) Press('W', {}, 'w');
  EXPECT_GE(memo->RowCount(), rows);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->RowCount(), 1);
}

// The vertical scroll state lives in the standard bar, also when ScrollBars hides it; the bars,
// the wheel and EM_LINESCROLL scroll, and the caret keeps itself in view.
TEST_F(MemoTest, ScrollStateThroughTheStandardBars) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  memo->SetLines(lines);
  const int page = memo->RowsPerPage();
  SCROLLINFO si = Scroll(SB_VERT);
  EXPECT_EQ(si.nMax, 39);
  EXPECT_EQ(si.nPage, static_cast<UINT>(page));
  EXPECT_EQ(si.nPos, 0);
  EXPECT_FALSE(StandardScrollBarShown(memo->WindowHandle(), SB_VERT));  // ssNone
  memo->SetSelStart(static_cast<int>(memo->Text().size()));
  SendMessage(memo->WindowHandle(), EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(Scroll(SB_VERT).nPos, 40 - page);
  EXPECT_EQ(SendMessage(memo->WindowHandle(), EM_GETFIRSTVISIBLELINE, 0, 0), 40 - page);

  memo->SetScrollBars(TScrollStyle::ssVertical);
  EXPECT_TRUE(StandardScrollBarShown(memo->WindowHandle(), SB_VERT));
  struct Case {
    const char* name;
    std::function<void()> act;
    int top;
    bool notifies;
  };
  const std::vector<Case> cases = {
      {"bar to the top", [&] { SendMessage(memo->WindowHandle(), WM_VSCROLL, SB_TOP, 0); }, 0, true},
      {"line down", [&] { SendMessage(memo->WindowHandle(), WM_VSCROLL, SB_LINEDOWN, 0); }, 1, true},
      {"thumb", [&] { SendMessage(memo->WindowHandle(), WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 20), 0); }, 20, true},
      {"wheel towards the user", [&] {
         const TPoint p = memo->ClientToScreen({20, 20});
         hb->MouseMove(p.X, p.Y);
         hb->Wheel(-120);
         hb->Run();
       }, 23, true},
      {"EM_LINESCROLL", [&] { SendMessage(memo->WindowHandle(), EM_LINESCROLL, 0, -3); }, 20, false},
      {"caret key scrolls it into view", [&] { memo->SetSelStart(0); Press(VK_DOWN); }, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notes.clear();
    c.act();
    EXPECT_EQ(memo->TopRow(), c.top);
    EXPECT_EQ(Scroll(SB_VERT).nPos, c.top);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), EN_VSCROLL) > 0, c.notifies);
  }
  // Without word wrap the horizontal state covers the widest line.
  memo->SetWordWrap(false);
  memo->Lines().Add(std::string(100, 'm'));
  const SCROLLINFO h = Scroll(SB_HORZ);
  EXPECT_GT(h.nMax, memo->TextRect().Width());
  EXPECT_FALSE(StandardScrollBarShown(memo->WindowHandle(), SB_HORZ));
}

// A big text handed over (Lines.SetText with a string) is kept as that very string when it
// needs no change, and otherwise cleaned as WM_SETTEXT cleans; its lines are indexed either way.
// A host that filters WM_SETTEXT sees the text and decides, as for any other text.
TEST_F(MemoTest, HandedOverTextIsKeptOrCleaned) {
  const HWND h = memo->WindowHandle();
  std::string body;
  for (int i = 0; body.size() < 6000; ++i) body += "line " + std::to_string(i) + " d\xC3\xA9j\xC3\xA0 vu\n";
  struct Case {
    const char* name;
    std::string text;
    bool kept;  // the memo holds the string it was handed
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"plain text is the same string", body + "end", true, body + "end"},
      {"malformed UTF-8 becomes U+FFFD", body + "\xFF", false, body + "\xEF\xBF\xBD"},
      {"CR LF becomes a line break", body + "a\r\nb", false, body + "a\nb"},
      {"a NUL ends the text, as in the message", body + std::string("x\0y", 3), false, body + "x"},
      {"a short text is copied", "one\ntwo", false, "one\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    const char* buffer = text.data();
    memo->Lines().SetText(std::move(text));
    const std::string& t = memo->Text();
    EXPECT_EQ(t, c.expect);
    EXPECT_EQ(t.data() == buffer, c.kept);
    const auto lastLine = static_cast<LRESULT>(std::count(t.begin(), t.end(), '\n'));
    EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), lastLine + 1);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0), static_cast<LRESULT>(t.rfind('\n') + 1));
    EXPECT_EQ(memo->Lines()[1], t.substr(t.find('\n') + 1, t.find('\n', t.find('\n') + 1) - t.find('\n') - 1));
    memo->SetSelStart(static_cast<int>(t.size()));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(memo->TopRow(), std::max(0, memo->RowCount() - memo->RowsPerPage()));
  }
  // The handed-over text shows: its last page, with the bars at the end.
  memo->SetScrollBars(TScrollStyle::ssBoth);
  memo->SetWordWrap(false);
  memo->Lines().SetText(body + "the last line");
  memo->SetSelStart(static_cast<int>(memo->Text().size()));
  SendMessage(memo->WindowHandle(), EM_SCROLLCARET, 0, 0);  // a new window since the bars changed
  hb->Run();
  SaveScreen(hb, "memo-handed-over-end");
  const SCROLLINFO v = Scroll(SB_VERT);
  EXPECT_EQ(v.nPos + static_cast<int>(v.nPage), v.nMax + 1);
  EXPECT_EQ(memo->Lines()[memo->Lines().Count() - 1], "the last line");

  memo->SetText("before");
  const TWndMethod proc = memo->WindowProc;
  const std::string replacement = "replaced";
  bool swallow = true;
  memo->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_SETTEXT) {
      if (swallow) return;
      m.LParam = reinterpret_cast<LPARAM>(replacement.c_str());
    }
    proc(m);
  };
  memo->Lines().SetText(body);
  EXPECT_EQ(memo->Text(), "before");
  swallow = false;
  memo->Lines().SetText(body);
  EXPECT_EQ(memo->Text(), "replaced");
  memo->WindowProc = proc;
}

// Without word wrap the horizontal range covers the longest line, kept track of through edits
// (lines that grow, lines pasted in, lines before it added) without searching every line again.
TEST_F(MemoTest, HorizontalRangeFollowsTheLongestLineThroughEdits) {
  memo->SetWordWrap(false);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  const auto m = [](int count) { return std::string(static_cast<size_t>(count), 'm'); };
  // nMax is the widest line plus the caret's room, less one.
  const auto range = [&](int count) { return text::Width(memo->Font(), {m(count), {}, {}}) + 1; };
  memo->SetText(m(1) + "\n" + m(30) + "\n" + m(1));
  EXPECT_EQ(Scroll(SB_HORZ).nMax, range(30));
  struct Case {
    const char* name;
    size_t from, to;  // the selection replaced
    std::string text;
    int widest;
  };
  const std::vector<Case> cases = {
      // m\n(30)\nm
      {"the last line grows past the longest", 35, 35, m(39), 40},
      // m\n(30)\n(40)
      {"lines added before it keep it", 0, 0, "a\nb\n", 40},
      // a\nb\nm\n(30)\n(40)
      {"a longer line pasted in the middle", 6, 6, m(50) + "\n", 50},
      // a\nb\nm\n(50)\n(30)\n(40)
      {"two lines joined into the longest", 56, 57, "", 80},
      // a\nb\nm\n(80)\n(40)
      {"typing in a short line changes nothing", 0, 0, "x", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->Perform(EM_SETSEL, c.from, static_cast<LPARAM>(c.to));
    memo->Perform(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.text.c_str()));
    EXPECT_EQ(Scroll(SB_HORZ).nMax, range(c.widest));
  }
  // A new layout searches every line: the same answer.
  memo->SetBounds(10, 10, 210, 100);
  EXPECT_EQ(Scroll(SB_HORZ).nMax, range(80));
}

// RecreateWnd keeps text, selection, undo and the modified flag.
TEST_F(MemoTest, RecreateWndKeepsState) {
  memo->SetText("alpha\nbeta");
  memo->SetSelStart(10);
  Press('X', {}, 'x');
  memo->SetSelStart(2);
  memo->SetSelLength(5);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->Text(), "alpha\nbetax");
  EXPECT_EQ(memo->SelStart(), 2);
  EXPECT_EQ(memo->SelLength(), 5);
  EXPECT_TRUE(memo->Modified());
  memo->Undo();
  EXPECT_EQ(memo->Text(), "alpha\nbeta");
}

// The plain look: lines, a selection over a line break, the caret and both scroll bars.
TEST_F(MemoTest, PlainLookSnapshot) {
  memo->SetScrollBars(TScrollStyle::ssBoth);
  memo->SetWordWrap(false);
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) lines.push_back("Line " + std::to_string(i) + " of the memo, long enough to scroll sideways");
  memo->SetLines(lines);
  memo->SetSelStart(8);
  memo->SetSelLength(50);
  auto* wrapped = new TMemo(form);
  wrapped->SetParent(form);
  wrapped->SetBounds(10, 130, 200, 80);
  wrapped->SetText("A wrapped memo: the words flow onto the next row when the line is longer than the box.");
  wrapped->SetEnabled(false);
  hb->Run();
  const TBitmap shot = SaveScreen(hb, "memo-plain");
  EXPECT_TRUE(StandardScrollBarShown(memo->WindowHandle(), SB_VERT));
  EXPECT_TRUE(StandardScrollBarShown(memo->WindowHandle(), SB_HORZ));
  // The selection's second row starts at the left edge in the highlight colour.
  int highlight = 0;
  for (int x = 0; x < 20; ++x)
    highlight += PixelAt(shot, memo, memo->TextRect().Left + x, memo->TextRect().Top + RowHeight() + 2) == Rgb(clHighlight);
  EXPECT_GT(highlight, 5);
}

}  // namespace
}  // namespace velvora::platform::test
