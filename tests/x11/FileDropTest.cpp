// Files dragged from another program and dropped on TinyDeck under a real server: a stand-in
// drag source on a connection and thread of its own plays the source's part of XDND.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/player.h"
#include "skins/generator/Skins.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/TestOutput.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velvora::platform::test {
namespace {

namespace fs = std::filesystem;

// Drags `types` to the root point of `target`, drops when the target accepts (else leaves), and
// hands the list over as text/uri-list when asked. Result: 1 the target finished the drop as
// taken, 0 it refused (at the status or at the finish), -1 nothing came back in time.
class TTestDragSource {
 public:
  TTestDragSource(Window target, TPoint at, std::vector<std::string> types, std::string uriList)
      : FThread([=, this] { Run(target, at, types, uriList); }) {}
  ~TTestDragSource() { FThread.join(); }
  bool Done() const { return FResult != kRunning; }
  int Result() const { return FResult; }

 private:
  static constexpr int kRunning = -2;
  void Run(Window target, TPoint at, const std::vector<std::string>& types, const std::string& uriList) {
    Display* d = XOpenDisplay(XServer().display.c_str());
    if (!d) {
      FResult = -1;
      return;
    }
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Window src = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = atom("XdndSelection"), copy = atom("XdndActionCopy");
    XSetSelectionOwner(d, selection, src, CurrentTime);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = target;
      ev.xclient.message_type = atom(type);
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = static_cast<long>(src);
      ev.xclient.data.l[1] = l1;
      ev.xclient.data.l[2] = l2;
      ev.xclient.data.l[3] = l3;
      ev.xclient.data.l[4] = l4;
      XSendEvent(d, target, False, NoEventMask, &ev);
      XFlush(d);
    };
    long offered[3] = {0, 0, 0};
    for (size_t i = 0; i < types.size() && i < 3; ++i) offered[i] = static_cast<long>(atom(types[i].c_str()));
    send("XdndEnter", 5L << 24, offered[0], offered[1], offered[2]);
    send("XdndPosition", 0, (long{at.X} << 16) | at.Y, CurrentTime, static_cast<long>(copy));
    int result = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result == -1 && std::chrono::steady_clock::now() < deadline) {
      if (!XPending(d)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndStatus")) {
        if (ev.xclient.data.l[1] & 1) {
          send("XdndDrop", 0, CurrentTime, 0, 0);
        } else {
          send("XdndLeave", 0, 0, 0, 0);
          result = 0;
        }
      } else if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndFinished")) {
        result = (ev.xclient.data.l[1] & 1) ? 1 : 0;
      } else if (ev.type == SelectionRequest) {
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        const bool list = r.target == atom("text/uri-list");
        if (list)
          XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
        AnswerSelectionRequest(d, ev, list ? r.property : 0);
      }
    }
    XDestroyWindow(d, src);
    XCloseDisplay(d);
    FResult = result;
  }
  std::atomic<int> FResult{kRunning};
  std::thread FThread;
};

TEST(X11FileDrop, FilesDraggedFromAnotherProgramLoadAPlayList) {
  VELVORA_REQUIRE_X();
  const fs::path dir = velvora::test::TestOutputDir("x11-file-drop");
  fs::remove_all(dir);
  fs::create_directories(dir / "Sound Files");
  skins::GeneratePlayerSkin(dir.string(), 0);
  const fs::path one = dir / "Sound Files" / "one é.wav", two = dir / "Sound Files" / "two.wav";
  for (const fs::path& f : {one, two})
    velvora::testing::WriteWave(f, 8000, 1, 8000 * 3, [](int64_t i, int) { return i % 2 ? 3000 : -3000; });

  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  tinydeck::TForm1* form = nullptr;
  Application().CreateForm(form, (dir / "TinyDeck").string());
  form->Show();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  const Window target = static_cast<Window>(xb->XWindowOf(id));
  const TPoint at = form->ClientToScreen({60, 50});

  // Offering only text: the target says no and nothing loads.
  {
    TTestDragSource source(target, at, {"text/plain", "UTF8_STRING"}, "");
    ASSERT_TRUE(PumpUntil([&] { return source.Done(); }));
    EXPECT_EQ(source.Result(), 0);
    EXPECT_FALSE(form->HasFile());
  }
  // A file manager's list: a comment, two files (one name escaped), a web address passed over.
  const std::string list = "# dragged\r\nfile://" + (dir / "Sound%20Files/one%20%C3%A9.wav").string() +
                           "\r\nhttp://example.org/x.mp3\r\nfile://localhost" + (dir / "Sound%20Files/two.wav").string() + "\r\n";
  TTestDragSource source(target, at, {"text/uri-list"}, list);
  ASSERT_TRUE(PumpUntil([&] { return source.Done() && form->HasFile(); }));
  EXPECT_EQ(source.Result(), 1);
  EXPECT_EQ(form->PlayList(), (std::vector<std::string>{one.string(), two.string()}));
  EXPECT_TRUE(form->Timer1()->Enabled());

  Application().DestroyForms();
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
