// Two of our forms with an edit each on a real X server: text typed through XTest, selected
// with Shift+arrows and the mouse, copied and pasted between them through CLIPBOARD and
// PRIMARY (middle click), and to and from another X client.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/backends/x11/X11Backend.h"
#include "platform/controls/Edit.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velvora::platform::test {
namespace {

class X11EditSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer().available) GTEST_SKIP() << "no X server: " << XServer().why;
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    for (int i = 0; i < 2; ++i) {
      forms[i] = new TForm(&Application());
      forms[i]->SetBorderStyle(bsNone);
      forms[i]->SetBounds(60 + 260 * i, 80, 240, 60);
      edits[i] = new TEdit(forms[i]);
      edits[i]->SetParent(forms[i]);
      edits[i]->SetBounds(10, 10, 220, 24);
      forms[i]->Show();
      const TNativeId id = GetNativeWindow(forms[i]->WindowHandle());
      ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
    }
    PumpFor(100);
  }
  void TearDown() override {
    Application().DestroyForms();
    ResetWindowCore();
  }
  // Gives form i the keyboard (as a window manager would) and its edit the focus.
  void FocusEdit(int i) {
    const TNativeId id = GetNativeWindow(forms[i]->WindowHandle());
    XSetInputFocus(*x, static_cast<Window>(xb->XWindowOf(id)), RevertToPointerRoot, CurrentTime);
    XSync(*x, False);
    PumpFor(50);
    edits[i]->SetFocus();
    PumpFor(20);
  }
  void Key(KeySym sym, std::initializer_list<KeySym> mods = {}) {
    for (KeySym m : mods) XTestFakeKeyEvent(*x, XKeysymToKeycode(*x, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(*x, sym);
    XTestFakeKeyEvent(*x, code, True, CurrentTime);
    XTestFakeKeyEvent(*x, code, False, CurrentTime);
    for (KeySym m : mods) XTestFakeKeyEvent(*x, XKeysymToKeycode(*x, m), False, CurrentTime);
    XSync(*x, False);
    PumpFor(30);
  }
  void TypeAscii(const std::string& text) {
    for (char c : text) Key(static_cast<KeySym>(c));
  }
  void MiddleClick(int i, int clientX) {
    const TPoint p = edits[i]->ClientToScreen({clientX, 12});
    XTestFakeMotionEvent(*x, 0, p.X, p.Y, CurrentTime);
    XTestFakeButtonEvent(*x, 2, True, CurrentTime);
    XTestFakeButtonEvent(*x, 2, False, CurrentTime);
    XSync(*x, False);
    PumpFor(60);
  }
  std::string OtherClientReads(const std::string& selection) {
    return ReadSelectionAsOtherClient(selection, [](const std::function<bool()>& done) { PumpUntil(done); });
  }

  TXConnection x;
  TX11Backend* xb = nullptr;
  TForm* forms[2] = {};
  TEdit* edits[2] = {};
};

TEST_F(X11EditSelection, TypeSelectCopyAndPasteAcrossWindowsAndClients) {
  FocusEdit(0);
  TypeAscii("hello world");
  ASSERT_TRUE(PumpUntil([&] { return edits[0]->Text() == "hello world"; })) << edits[0]->Text();

  // Shift+Ctrl+Left selects "world": offered as PRIMARY, which another client reads.
  Key(XK_Left, {XK_Shift_L, XK_Control_L});
  EXPECT_EQ(edits[0]->SelText(), "world");
  EXPECT_EQ(OtherClientReads("PRIMARY"), "world");
  // Ctrl+C puts it on CLIPBOARD for everyone.
  Key(XK_c, {XK_Control_L});
  EXPECT_EQ(OtherClientReads("CLIPBOARD"), "world");

  // Into the other window: Ctrl+V pastes CLIPBOARD, a middle click PRIMARY at the pointer.
  FocusEdit(1);
  Key(XK_v, {XK_Control_L});
  ASSERT_TRUE(PumpUntil([&] { return edits[1]->Text() == "world"; })) << edits[1]->Text();
  MiddleClick(1, 2);  // before the pasted word
  ASSERT_TRUE(PumpUntil([&] { return edits[1]->Text() == "worldworld"; })) << edits[1]->Text();

  // From another client: its PRIMARY by middle click, its CLIPBOARD by Ctrl+V.
  {
    TOutsideClipboardOwner primary("fr\xC3\xBC" "h ", "PRIMARY");
    MiddleClick(1, 2);
    EXPECT_TRUE(PumpUntil([&] { return edits[1]->Text() == "fr\xC3\xBCh worldworld"; })) << edits[1]->Text();
  }
  {
    TOutsideClipboardOwner clipboard("!\x01", "CLIPBOARD");  // the control character is dropped
    Key(XK_End, {XK_Control_L});
    Key(XK_v, {XK_Control_L});
    EXPECT_TRUE(PumpUntil([&] { return edits[1]->Text() == "fr\xC3\xBCh worldworld!"; })) << edits[1]->Text();
  }
}

// Measures, from another thread, how long a call posted to the core takes to run while the
// test goes on: the longest round trip seen between Start and Stop.
class TRoundTripProbe {
 public:
  void Start() {
    FThread = std::thread([this] {
      while (!FStop) {
        auto answered = std::make_shared<TAnswer>();
        const auto sent = std::chrono::steady_clock::now();
        PostCall([answered] {
          std::lock_guard<std::mutex> guard(answered->lock);
          answered->done = true;
          answered->cv.notify_one();
        });
        std::unique_lock<std::mutex> lock(answered->lock);
        while (!answered->done && !FStop) answered->cv.wait_for(lock, std::chrono::milliseconds(10));
        // A call still waiting when the test stopped pumping counts only up to that moment.
        const auto end = answered->done ? std::chrono::steady_clock::now() : FStoppedAt.load();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(end - sent);
        FLongestMs = std::max<int64_t>(FLongestMs, took.count());
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  // The longest round trip, in milliseconds.
  int64_t Stop() {
    FStoppedAt = std::chrono::steady_clock::now();
    FStop = true;
    FThread.join();
    return FLongestMs;
  }

 private:
  struct TAnswer {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
  };
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<std::chrono::steady_clock::time_point> FStoppedAt{};
  std::atomic<int64_t> FLongestMs{0};
};

TEST_F(X11EditSelection, PastesFromASilentOwnerWaitWithoutHoldingTheWindow) {
  // Ten quick Ctrl+V (and a middle click) while the clipboard's owner never answers: the
  // window keeps answering, the owner is asked once, nothing is inserted, and once another
  // program owns the clipboard its text pastes as usual (no earlier paste lands late).
  FocusEdit(0);
  edits[0]->SetText("keep this");
  edits[0]->SetSelStart(5);
  edits[0]->SetSelLength(4);
  std::optional<TOutsideClipboardOwner> silent(std::in_place, "unheard", "CLIPBOARD", TOwnerManners{0, true, 0, true});
  std::optional<TOutsideClipboardOwner> silentPrimary(std::in_place, "unheard", "PRIMARY", TOwnerManners{0, true, 0, true});
  TRoundTripProbe probe;
  probe.Start();
  for (int i = 0; i < 10; ++i) Key(XK_v, {XK_Control_L});
  MiddleClick(0, 2);
  PumpFor(1500);  // every read has ended by now
  const int64_t longest = probe.Stop();
  EXPECT_LT(longest, 100) << "the window did not answer for " << longest << " ms while a paste waited";
  EXPECT_EQ(silent->Requests(), 1) << "each paste asked the silent owner again";
  EXPECT_EQ(edits[0]->Text(), "keep this");
  EXPECT_EQ(edits[0]->SelText(), "this");

  silent.reset();
  silentPrimary.reset();
  TOutsideClipboardOwner speaking("that");
  Key(XK_v, {XK_Control_L});
  EXPECT_TRUE(PumpUntil([&] { return edits[0]->Text() == "keep that"; })) << edits[0]->Text();
  PumpFor(200);
  EXPECT_EQ(edits[0]->Text(), "keep that");
}

TEST_F(X11EditSelection, APasteForAWindowThatWentIsDropped) {
  // The edit goes while its paste waits for a slow owner; the text that comes later reaches
  // no one, and the other edit's paste gets the same owner's text.
  FocusEdit(1);
  TOutsideClipboardOwner slow("late", "CLIPBOARD", TOwnerManners{1, true, 40, false});
  Key(XK_v, {XK_Control_L});
  delete forms[1];
  forms[1] = nullptr;
  edits[1] = nullptr;
  FocusEdit(0);
  Key(XK_v, {XK_Control_L});
  EXPECT_TRUE(PumpUntil([&] { return edits[0]->Text() == "late"; })) << edits[0]->Text();
}

TEST_F(X11EditSelection, APasteThatBringsNothingLeavesTheSelection) {
  // Ctrl+V over a selected word while the clipboard's owner sends too much, refuses, or
  // never answers: the word stays, selected; a chunked text that fits replaces it.
  const struct {
    const char* name;
    std::string text;
    TOwnerManners manners;
    const char* after;
  } cases[] = {
      {"50 MiB in chunks: over the limit", std::string(50 << 20, 'x'), {256 << 10, true, 0, false}, nullptr},
      {"an owner that never answers", "unheard", {0, true, 0, true}, nullptr},
      {"an empty text", "", {}, nullptr},
      {"300 KiB in chunks", std::string(300 << 10, 'y'), {64 << 10, true, 0, false}, "keep "},
  };
  FocusEdit(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edits[0]->SetText("keep this");
    edits[0]->SetSelStart(5);
    edits[0]->SetSelLength(4);
    TOutsideClipboardOwner owner(c.text, "CLIPBOARD", c.manners);
    Key(XK_v, {XK_Control_L});
    if (c.after) {
      EXPECT_TRUE(PumpUntil([&] { return edits[0]->Text().size() == 5 + c.text.size(); }));
      EXPECT_TRUE(edits[0]->Text() == c.after + c.text);
    } else {
      PumpFor(50);
      EXPECT_EQ(edits[0]->Text(), "keep this");
      EXPECT_EQ(edits[0]->SelText(), "this");
    }
  }
}

}  // namespace
}  // namespace velvora::platform::test
