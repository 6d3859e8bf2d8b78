// The list box as a program written for its messages uses it: caret and anchor, when
// LBN_SELCHANGE comes, what the geometry messages answer, and the order of a sorted list.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "tests/platform/controls/ControlsTestSupport.h"

extern char** environ;

namespace velvora::platform::test {
namespace {

class ListBoxMessagesTest : public ControlFormTest {
 protected:
  TListBox* list = nullptr;
  std::vector<std::string> log;  // LBN_SELCHANGE and the list's mouse messages, in order

  void SetUp() override {
    VclTest::SetUp();
    StartForm(480, 320);
    list = Place<TListBox>(10, 10, 120, 100);  // five rows
    list->SetBorderStyle(bsNone);
    list->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    list->SetItemHeight(20);
    Watch(form, [this](TMessage& m) {
      if (m.Msg == WM_COMMAND && HIWORD(m.WParam) == LBN_SELCHANGE) log.push_back("selchange");
    });
    Watch(list, [this](TMessage& m) {
      if (m.Msg == WM_LBUTTONDOWN) log.push_back("down");
      if (m.Msg == WM_LBUTTONUP) log.push_back("up");
    });
    ShowForm();
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list->Items().Add("Item " + std::to_string(i));
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return list->Perform(msg, w, l); }
  TPoint RowPoint(int row) const {
    const TPoint o = list->ClientOrigin();
    return {o.X + 5, o.Y + row * 20 + 10};
  }
};

TEST_F(ListBoxMessagesTest, CaretAndAnchorFollowMessagesClicksAndKeys) {
  struct Step {
    const char* what;
    std::function<void()> run;
    LRESULT caret, anchor, cursel;
  };
  // Plain multiple selection first, where LB_GETCURSEL answers the caret.
  list->SetMultiSelect(true);
  list->SetExtendedSelect(false);
  const Step steps[] = {
      {"a new list", [] {}, 0, -1, 0},
      {"filled", [this] { Fill(12); }, 0, -1, 0},
      {"LB_SETSEL", [this] { Send(LB_SETSEL, TRUE, 3); }, 3, 3, 3},
      {"a click", [this] {
         const TPoint p = RowPoint(1);
         hb->Click(p.X, p.Y);
         hb->Advance(1000);
       }, 1, 1, 1},
      {"an arrow key", [this] {
         hb->KeyDown(VK_DOWN);
         hb->KeyUp(VK_DOWN);
         hb->Run();
       }, 2, 2, 2},
      {"emptied", [this] { Send(LB_RESETCONTENT); }, 0, -1, 0},
  };
  list->SetFocus();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(Send(LB_GETCARETINDEX), s.caret);
    EXPECT_EQ(Send(LB_GETANCHORINDEX), s.anchor);
    EXPECT_EQ(Send(LB_GETCURSEL), s.cursel);
  }

  // A reversed LB_SELITEMRANGE selects the range between its ends.
  Fill(12);
  EXPECT_EQ(Send(LB_SELITEMRANGE, TRUE, MAKELPARAM(10, 1)), LB_OKAY);
  EXPECT_EQ(Send(LB_GETSELCOUNT), 10);
  EXPECT_EQ(Send(LB_GETSEL, 0), 0);
  EXPECT_EQ(Send(LB_GETSEL, 10), 1);

  // Single selection: LB_SETCURSEL moves the caret, not the anchor.
  list->SetMultiSelect(false);
  Send(LB_SETANCHORINDEX, 2);
  EXPECT_EQ(Send(LB_SETCURSEL, 5), 5);
  EXPECT_EQ(Send(LB_GETCARETINDEX), 5);
  EXPECT_EQ(Send(LB_GETANCHORINDEX), 2);
}

TEST_F(ListBoxMessagesTest, SelectionByThePointerIsToldOnTheRelease) {
  struct Case {
    const char* name;
    bool multi, extended;
  };
  const Case cases[] = {{"single", false, false}, {"multiple", true, false}, {"extended", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->SetMultiSelect(c.multi);
    list->SetExtendedSelect(c.extended);
    list->Items().Clear();
    Fill(8);
    log.clear();
    const TPoint p = RowPoint(2);
    hb->MouseMove(p.X, p.Y);
    hb->MouseDown();
    hb->Run();
    hb->MouseUp();
    hb->Run();
    hb->Advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "selchange"}));
    EXPECT_EQ(Send(LB_GETSEL, 2), 1);

    // The focus taken away with the button held: the pointer goes free and the change is told.
    log.clear();
    const TPoint q = RowPoint(4);
    hb->MouseMove(q.X, q.Y);
    hb->MouseDown();
    hb->Run();
    EXPECT_EQ(GetCapture(), list->WindowHandle());
    SetFocus(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "selchange"}));
    EXPECT_NE(GetCapture(), list->WindowHandle());
    hb->MouseUp();
    hb->Run();
    hb->Advance(1000);
  }
}

TEST_F(ListBoxMessagesTest, GeometryAnswers) {
  list->SetStyle(TListBoxStyle::lbStandard);
  Fill(3);
  EXPECT_EQ(Send(LB_SETITEMHEIGHT, 0, 25), LB_OKAY);
  EXPECT_EQ(Send(LB_GETITEMHEIGHT), 25);
  EXPECT_EQ(list->ItemRect(1), (TRect{0, 25, 120, 50}));
  EXPECT_EQ(Send(LB_SETITEMDATA, 1, 77), 1);
  EXPECT_EQ(Send(LB_GETITEMDATA, 1), 77);

  // Three rows of four: points beside them give the nearest shown item, high word set.
  struct Case {
    const char* name;
    TPoint pt;
    int item;
    bool outside;
  };
  const Case shortList[] = {
      {"on the second row", {5, 30}, 1, false},
      {"above", {5, -6}, 0, true},
      {"below the last row", {5, 90}, 2, true},
      {"right of the client", {200, 30}, 1, true},
  };
  for (const Case& c : shortList) {
    SCOPED_TRACE(c.name);
    const auto r = static_cast<uintptr_t>(Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(c.pt.X, c.pt.Y)));
    EXPECT_EQ(static_cast<int>(LOWORD(r)), c.item);
    EXPECT_EQ(HIWORD(r) != 0, c.outside);
  }
  // A long list scrolled down: below the client is the last row shown, not the last item.
  Fill(20);
  Send(LB_SETTOPINDEX, 5);
  const auto below = static_cast<uintptr_t>(Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 140)));
  EXPECT_EQ(static_cast<int>(LOWORD(below)), 5 + 4 - 1);
  EXPECT_EQ(HIWORD(below), 1u);
  const auto above = static_cast<uintptr_t>(Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, -4)));
  EXPECT_EQ(static_cast<int>(LOWORD(above)), 5);
  // An item scrolled out of view still has a rectangle.
  TRect r;
  EXPECT_EQ(Send(LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.Top, -5 * 25);
  EXPECT_EQ(Send(LB_GETITEMRECT, 99, reinterpret_cast<LPARAM>(&r)), LB_ERR);
}

TEST_F(ListBoxMessagesTest, NoSelAndNoDataStyles) {
  const HWND h = list->WindowHandle();
  SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) | LBS_NOSEL);
  Fill(4);
  struct Case {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  const Case refused[] = {
      {"LB_SETCURSEL", LB_SETCURSEL, 1, 0},
      {"LB_SELECTSTRING", LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Item")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Send(c.msg, c.w, c.l), LB_ERR);
  }
  const TPoint p = RowPoint(2);
  hb->Click(p.X, p.Y);
  hb->Advance(1000);
  hb->KeyDown(VK_DOWN);
  hb->KeyUp(VK_DOWN);
  hb->Run();
  EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(LB_GETCARETINDEX), 3);  // the caret moved, nothing was selected
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

  // LBS_NODATA: a count and nothing else; the program draws each index.
  SetWindowLongPtr(h, GWL_STYLE, (GetWindowLongPtr(h, GWL_STYLE) & ~LONG_PTR(LBS_NOSEL)) | LBS_NODATA);
  std::vector<int> drawn;
  list->OnDrawItem = [&](TObject*, int index, const TRect&, TOwnerDrawState) { drawn.push_back(index); };
  EXPECT_EQ(Send(LB_SETCOUNT, 100000), LB_OKAY);
  EXPECT_EQ(Send(LB_GETCOUNT), 100000);
  EXPECT_EQ(Send(LB_GETTEXTLEN, 7), LB_ERR);
  EXPECT_EQ(Send(LB_SETCURSEL, 99999), 99999);
  list->Invalidate();
  hb->Run();
  EXPECT_EQ(drawn, (std::vector<int>{99995, 99996, 99997, 99998, 99999}));
  EXPECT_EQ(Send(LB_SETCOUNT, 3), LB_OKAY);
  EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);  // the selected item went
  SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) & ~LONG_PTR(LBS_NODATA));
  EXPECT_EQ(Send(LB_SETCOUNT, 5), LB_ERR);  // only a list without data has a count to set
}

// A locale with a real collation, compiled once per build by the C library's localedef into
// the generated folder (the machine may have none installed besides C).
std::string CollatingLocales() {
  return velvora::test::SharedGenerated("locales", [](const std::filesystem::path& dir) {
    const std::string out = (dir / "en_US.UTF-8").string();
    const char* argv[] = {"localedef", "-i", "en_US", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
  }).string();
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

TEST_F(ListBoxMessagesTest, SortedListsFollowTheUsersCollation) {
  const std::string locales = CollatingLocales();
  if (!std::filesystem::exists(std::filesystem::path(locales) / "en_US.UTF-8" / "LC_COLLATE"))
    GTEST_SKIP() << "localedef could not build en_US.UTF-8";
  struct Case {
    const char* locale;
    std::vector<std::string> order;
    int foundJ;  // LB_FINDSTRING "j" from the top
  };
  const Case cases[] = {
      {"en_US.UTF-8", {"ibis", "íris", "Ivo", "Jade", "zeta"}, 3},
      {"C", {"ibis", "Ivo", "Jade", "zeta", "íris"}, 2},  // code points: "í" after "z"
  };
  ScopedEnv path("LOCPATH", locales);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedEnv all("LC_ALL", c.locale);
    list->Items().Clear();
    list->SetSorted(true);
    for (const char* text : {"zeta", "íris", "Ivo", "Jade", "ibis"}) list->Items().Add(text);
    std::vector<std::string> order;
    for (int i = 0; i < list->Count(); ++i) order.push_back(list->Items()[i]);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(Send(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("j")), c.foundJ);
    // Sorting a filled list gives the same order.
    list->SetSorted(false);
    list->Items().Clear();
    for (const char* text : {"íris", "zeta", "ibis", "Jade", "Ivo"}) list->Items().Add(text);
    list->SetSorted(true);
    order.clear();
    for (int i = 0; i < list->Count(); ++i) order.push_back(list->Items()[i]);
    EXPECT_EQ(order, c.order);
    list->SetSorted(false);
  }
}

}  // namespace
}  // namespace velvora::platform::test
