// The application's message loop: message filters (added and removed in any order, before the
// program's own OnMessage), exceptions from handlers caught and reported while the loop goes
// on, and the deferred delete that waits for the window's procedure.

#include <stdexcept>

#include "platform/base/Exception.h"
#include "platform/vcl/MessageBox.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/support/TestOutput.h"

namespace velvora::platform::test {
namespace {

constexpr UINT kProbe = WM_APP + 7;

// Posts kProbe with an id and runs the loop over it.
void Probe(int id) {
  PostMessage(Application().Handle(), kProbe, static_cast<WPARAM>(id), 0);
  Application().ProcessMessages();
}

TEST_F(VclTest, FiltersRemoveExactlyThemselvesInAnyOrder) {
  std::vector<std::string> seen;
  Application().OnMessage = [&](MSG& m, bool&) {
    if (m.message == kProbe) seen.push_back("program");
  };
  auto filter = [&](const char* name, bool eat) {
    return [&seen, name, eat](MSG& m, bool& handled) {
      if (m.message != kProbe) return;
      seen.push_back(name);
      handled = eat;
    };
  };
  // Two menus: A opens, then B (whose opening closes A). A's filter goes while B's stays.
  TMessageFilter a = Application().AddMessageFilter(filter("a", false));
  TMessageFilter b = Application().AddMessageFilter(filter("b", true));
  Probe(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));  // the newest filter eats it
  seen.clear();
  a.Remove();  // out of order
  Probe(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
  seen.clear();
  b = TMessageFilter();  // dropping the handle removes it
  Probe(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"program"}));  // the program's handler is intact
  EXPECT_EQ(Application().MessageFilterCount(), 0);
  Application().OnMessage = nullptr;
}

TEST_F(VclTest, AFilterMayRemoveItselfAndAnotherWhileRunning) {
  std::vector<std::string> seen;
  TMessageFilter a, b;
  a = Application().AddMessageFilter([&](MSG& m, bool&) {
    if (m.message == kProbe) seen.push_back("a");
  });
  b = Application().AddMessageFilter([&](MSG& m, bool&) {
    if (m.message != kProbe) return;
    seen.push_back("b");
    b.Remove();  // its own function stays alive until it returns
    a.Remove();  // a is not called for this message any more
  });
  Probe(1);
  Probe(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
}

TEST_F(VclTest, TheLoopReportsAThrowingHandlerAndGoesOn) {
  std::vector<std::string> reports;
  Application().OnException = [&](TObject* sender, const std::exception& e) {
    EXPECT_EQ(sender, &Application());
    reports.push_back(e.what());
  };
  TForm* form = NewForm(10, 10, 100, 80);
  form->Show();
  int clicks = 0;
  form->OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw Exception("picture \"x.bmp\" is missing");
    if (clicks == 2) throw 42;  // not even an exception class
  };
  PostCall([] { throw std::runtime_error("from a posted call"); });
  Application().ProcessMessages();
  for (int i = 0; i < 3; ++i) {
    hb->MouseMove(50, 40);
    hb->MouseDown();
    hb->MouseUp();
    Application().ProcessMessages();  // the application's loop, not the core's bare one
  }
  EXPECT_EQ(clicks, 3);  // the third click ran: the loop went on after both throws
  EXPECT_EQ(reports, (std::vector<std::string>{"from a posted call", "picture \"x.bmp\" is missing",
                                                "An unknown error occurred"}));
  Application().OnException = nullptr;
}

TEST_F(VclTest, OnCreateThatThrowsLeavesTheFormAndReports) {
  std::vector<std::string> reports;
  Application().OnException = [&](TObject*, const std::exception& e) { reports.push_back(e.what()); };
  struct TThrowing : TForm {
    explicit TThrowing(TComponent* owner) : TForm(owner) {
      OnCreate = [](TObject*) { throw Exception("no skin"); };
    }
  };
  TThrowing* form = nullptr;
  Application().CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application().MainForm(), form);
  EXPECT_EQ(reports, (std::vector<std::string>{"no skin"}));
  Application().OnException = nullptr;
}

TEST_F(VclTest, ThePlainMessageBoxShowsTheTextAndClosesOnEnter) {
  TForm* box = CreatePlainMessageBox(
      "TinyDeck", "Cannot open file \"/home/someone/skins/broken/missing.bmp\". No such file or directory");
  box->Show();
  hb->Run();
  SavePngToFile(hb->SnapshotWindow(GetNativeWindow(box->WindowHandle())),
                velvora::test::SnapshotPath("plain-message-box.png"));
  box->Hide();
  hb->KeyDown(VK_RETURN);
  hb->KeyUp(VK_RETURN);
  EXPECT_EQ(box->ShowModal(), mrOk);
  EXPECT_GT(box->ClientWidth(), 160);
  delete box;
}

TEST_F(VclTest, ReleaseWaitsForTheFormsOwnProcedure) {
  TForm* form = NewForm(10, 10, 100, 80);
  form->Show();
  bool gone = false;
  form->OnDestroy = [&](TObject*) { gone = true; };
  // A click handler releases the form, then runs a nested loop (as a modal box would): the
  // posted delete runs inside that loop, but waits until the click's procedure returned.
  form->OnClick = [&](TObject*) {
    form->Release();
    Application().ProcessMessages();
    EXPECT_FALSE(gone);
    form->SetCaption("still here");
  };
  hb->MouseMove(50, 40);
  hb->MouseDown();
  hb->MouseUp();
  Application().ProcessMessages();
  EXPECT_TRUE(gone);
}

TEST_F(VclTest, AReleasedFormFreedBeforeTheDeleteRunsIsFreedOnce) {
  TForm* form = NewForm(10, 10, 100, 80);
  form->Show();
  int destroyed = 0;
  form->OnDestroy = [&](TObject*) { ++destroyed; };
  form->Release();
  form->Release();  // asked twice: still one delete
  delete form;      // the program frees it first
  EXPECT_EQ(destroyed, 1);
  Application().ProcessMessages();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace velvora::platform::test
