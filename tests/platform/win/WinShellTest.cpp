// Accelerators, program activation, hover, the clipboard and tray icons on the headless
// backend (its fake tray can come and go, and clicks its icons through the ordinary input path).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "tests/platform/win/WinTestSupport.h"
#include "tests/support/TestOutput.h"

namespace velvora::platform::test {
namespace {

// Dispatches until the script is used up, giving every message to the table first.
std::vector<uint16_t> RunWithAccelerators(HWND target, HACCEL table) {
  // Only WM_COMMAND with a high word of 1 is recorded, so commands coming from accelerators count
  // and commands from menus or controls do not.
  std::vector<uint16_t> commands;
  // The subclass captures the local list by reference, so it is removed before returning at the
  // end; that also keeps repeated calls from stacking subclasses, and each call starts with an
  // empty list.
  SetWindowSubclass(
      target,
      [&](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (msg == WM_COMMAND && HIWORD(w) == 1) commands.push_back(static_cast<uint16_t>(LOWORD(w)));
        return DefSubclassProc(h, msg, w, l);
      },
      0xACC);
  MSG m;
  while (GetMessage(m)) {
    // A matched key message is consumed: it is neither translated nor dispatched. An unmatched one
    // goes on to TranslateMessage, and the character message that produces comes back through this
    // loop. Character entries without FVIRTKEY, such as 'q', are matched at that point.
    if (TranslateAccelerator(target, table, m)) continue;
    TranslateMessage(m);
    DispatchMessage(m);
  }
  RemoveWindowSubclass(target, 0xACC);
  return commands;
}

TEST_F(WinTest, AcceleratorsMatchKeysWithExactlyTheirModifiers) {
  HWND w = TopLevel(10, 10, 200, 100);
  SetActiveWindow(w);
  // Six entries, counted again at the copy below. The last has the same key and modifiers as the
  // first, so Ctrl+S must yield 101 and never 199.
  HACCEL table = CreateAcceleratorTable({
      {FVIRTKEY | FCONTROL, 'S', 101},
      {FVIRTKEY | FCONTROL | FSHIFT, 'S', 102},
      {FVIRTKEY, VK_F1 + 8, 103},  // F9
      {0, 'q', 104},               // a typed character
      {FVIRTKEY | FALT, 'X', 105},
      {FVIRTKEY | FCONTROL, 'S', 199},  // shadowed: the first entry wins
  });
  // Modifiers are pressed in the listed order before the key and released after it. character is
  // what the key types, and commands is what the table must produce.
  struct Case {
    const char* name;
    std::vector<unsigned> modifiers;
    unsigned key;
    uint32_t character;
    std::vector<uint16_t> commands;
  };
  // Matching needs exactly the entry's modifiers. Ctrl+F9 fails against the plain F9 entry, 'S'
  // alone matches no Ctrl entry, and Shift+Q types 'Q', which the character entry for 'q' does not
  // match.
  const Case cases[] = {
      {"Ctrl+S", {VK_CONTROL}, 'S', 0x13, {101}},
      {"Shift+Ctrl+S", {VK_SHIFT, VK_CONTROL}, 'S', 0x13, {102}},
      {"S alone", {}, 'S', 's', {}},
      {"F9", {}, VK_F1 + 8, 0, {103}},
      {"Ctrl+F9 has a modifier too many", {VK_CONTROL}, VK_F1 + 8, 0, {}},
      {"the character q", {}, 'Q', 'q', {104}},
      {"Shift+Q types Q", {VK_SHIFT}, 'Q', 'Q', {}},
      {"Alt+X", {VK_MENU}, 'X', 'x', {105}},
  };
  // Each case queues its keys and then runs the loop until the queue is drained, so no input leaks
  // into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned m : c.modifiers) hb->KeyDown(m);
    hb->KeyDown(c.key, c.character);
    hb->KeyUp(c.key);
    for (unsigned m : c.modifiers) hb->KeyUp(m);
    EXPECT_EQ(RunWithAccelerators(w, table), c.commands);
  }

  // A disabled window gets no command (the key goes on as usual); a destroyed table matches
  // nothing.
  EnableWindow(w, false);
  hb->KeyDown(VK_F1 + 8);
  EXPECT_TRUE(RunWithAccelerators(w, table).empty());
  EnableWindow(w, true);
  // Copying returns every entry, the shadowed duplicate included.
  EXPECT_EQ(CopyAcceleratorTable(table).size(), 6u);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // The handle is no longer valid, so a second destroy fails. Later lookups through it match
  // nothing and copy nothing.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  hb->KeyDown(VK_F1 + 8);
  EXPECT_TRUE(RunWithAccelerators(w, table).empty());
  EXPECT_TRUE(CopyAcceleratorTable(table).empty());
}

TEST_F(WinTest, ActivateAppGoesToEveryTopLevelWhenTheProgramGainsOrLosesActivation) {
  HWND a = TopLevel(10, 10, 100, 100);
  HWND b = TopLevel(200, 10, 100, 100);
  // Never shown, yet it is still in the expected target set, so WM_ACTIVATEAPP reaches hidden
  // top-level windows too.
  HWND hidden = TopLevel(0, 0, 10, 10, WS_POPUP);  // an application window, never shown
  log.Watch(a, "a");
  log.Watch(b, "b");
  log.Watch(hidden, "hidden");
  // Starting inactive means the first SetFocus has to activate the program, not just move the
  // focus inside it.
  hb->FocusToOtherProgram();  // start with the program inactive
  hb->Run();
  // Clearing here keeps messages from creation and setup out of the checked sequences.
  log.Clear();
  const std::set<UINT> watched = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                  WM_KILLFOCUS};

  // Every top-level window (front to back) hears it, at the place in the sequence that counts.
  auto sequence = [&] {
    std::vector<std::string> names = log.Names(watched);
    for (std::string& n : names)
      if (n.ends_with(":ACTIVATEAPP")) n = "*:ACTIVATEAPP";
    return names;
  };
  auto appTargets = [&] {
    std::set<std::string> targets;
    for (const TLogEntry& e : log.Of(WM_ACTIVATEAPP)) targets.insert(e.window);
    return targets;
  };
  const std::set<std::string> everyone = {"a", "b", "hidden"};

  SetFocus(a);  // from no active window: the program becomes active first
  // There are three ACTIVATEAPP messages, one for each of a, b and hidden, all before a's own
  // activation messages.
  EXPECT_EQ(sequence(), (std::vector<std::string>{"*:ACTIVATEAPP", "*:ACTIVATEAPP", "*:ACTIVATEAPP",
                                                  "a:NCACTIVATE", "a:ACTIVATE", "a:SETFOCUS"}));
  EXPECT_EQ(appTargets(), everyone);
  for (const TLogEntry& e : log.Of(WM_ACTIVATEAPP)) EXPECT_EQ(e.wParam, WPARAM{TRUE});

  log.Clear();
  SetActiveWindow(b);  // inside the program: no ACTIVATEAPP
  EXPECT_TRUE(log.Of(WM_ACTIVATEAPP).empty());

  log.Clear();
  hb->FocusToOtherProgram();
  hb->Run();
  // On the way out the order is reversed: b is deactivated first, then every top-level hears the
  // program lose activation, and the focus goes last.
  EXPECT_EQ(sequence(), (std::vector<std::string>{"b:NCACTIVATE", "b:ACTIVATE", "*:ACTIVATEAPP",
                                                  "*:ACTIVATEAPP", "*:ACTIVATEAPP", "b:KILLFOCUS"}));
  EXPECT_EQ(appTargets(), everyone);
  for (const TLogEntry& e : log.Of(WM_ACTIVATEAPP)) EXPECT_EQ(e.wParam, WPARAM{FALSE});
  EXPECT_EQ(GetActiveWindow(), nullptr);

  // A click brings the program back.
  log.Clear();
  // (50, 50) lies inside a, which spans 10..110, so a becomes active, and the three windows hear
  // ACTIVATEAPP again.
  hb->Click(50, 50);
  hb->Run();
  EXPECT_EQ(log.Of(WM_ACTIVATEAPP).size(), 3u);
  EXPECT_EQ(GetActiveWindow(), a);

  // The last usable window going away leaves the program inactive.
  DestroyWindow(b);
  log.Clear();
  // With b gone, destroying a leaves only hidden, which is the only window logged as hearing the
  // program go inactive.
  DestroyWindow(a);
  EXPECT_EQ(log.Names({WM_ACTIVATEAPP}), (std::vector<std::string>{"hidden:ACTIVATEAPP"}));
}

TEST_F(WinTest, HoverComesOnceAfterThePointerRestsForTheHoverTime) {
  HWND w = TopLevel(10, 10, 200, 100, WS_POPUP | WS_VISIBLE);
  log.Watch(w, "w");
  // The pointer is already over the window when tracking starts, so no enter step is needed.
  hb->MouseMove(50, 50);
  hb->Run();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_HOVER | TME_LEAVE;
  tme.hwndTrack = w;
  tme.dwHoverTime = 100;
  ASSERT_TRUE(TrackMouseEvent(tme));
  hb->Advance(60);
  // A 1-pixel move stays inside the hover box and does not restart the count: 60 + 30 = 90 ms so
  // far.
  hb->MouseMove(51, 51);  // within the hover box: the time goes on
  hb->Advance(30);
  // A 10-pixel move leaves the box and restarts the count. After 90 ms nothing has come, and after
  // 20 more (110 > 100) the hover fires. Its point is in client coordinates: (60, 50) minus the
  // window origin (10, 10) gives (50, 40).
  hb->MouseMove(60, 50);  // out of it: starts again
  hb->Advance(90);
  EXPECT_TRUE(log.Of(WM_MOUSEHOVER).empty());
  hb->Advance(20);
  ASSERT_EQ(log.Of(WM_MOUSEHOVER).size(), 1u);
  EXPECT_EQ(PointFromLParam(log.Of(WM_MOUSEHOVER)[0].lParam), (TPoint{50, 40}));
  // Hover is one-shot: resting longer brings no second message.
  hb->Advance(500);
  EXPECT_EQ(log.Of(WM_MOUSEHOVER).size(), 1u);

  TRACKMOUSEEVENT query;
  query.dwFlags = TME_QUERY;
  TrackMouseEvent(query);
  // The query reports what is still tracked. Hover has dropped out of it, and leave remains.
  EXPECT_EQ(query.dwFlags, DWORD{TME_LEAVE});  // hover is done, leave tracking goes on
  hb->MouseMove(500, 500);
  hb->Run();
  EXPECT_EQ(log.Of(WM_MOUSELEAVE).size(), 1u);

  // Leaving before the time is up: no hover.
  log.Clear();
  hb->MouseMove(50, 50);
  hb->Run();
  // The same request is reused. Leaving after 50 ms, before the 100 ms are up, ends tracking with
  // a leave and no hover.
  TrackMouseEvent(tme);
  hb->Advance(50);
  hb->MouseMove(500, 500);
  hb->Advance(500);
  EXPECT_TRUE(log.Of(WM_MOUSEHOVER).empty());
  EXPECT_EQ(log.Of(WM_MOUSELEAVE).size(), 1u);
}

TEST_F(WinTest, ClipboardTextRoundTrip) {
  EXPECT_EQ(GetClipboardText(), "");
  EXPECT_FALSE(hb->Clipboard().has_value());
  // Non-ASCII characters and a newline must survive both the core's read-back and the backend's
  // own copy unchanged.
  const std::string text = "Grüße ✓\nsecond line";
  EXPECT_TRUE(SetClipboardText(text));
  EXPECT_EQ(GetClipboardText(), text);
  EXPECT_EQ(hb->Clipboard(), text);
  EXPECT_TRUE(SetClipboardText(""));
  EXPECT_EQ(GetClipboardText(), "");
}

// --- Tray icons

constexpr UINT kTrayCallback = WM_APP + 7;

// A square 32-bit bitmap with every pixel set to argb. The default side of 16 matches the 16 x 16
// loops and sample points used later.
TBitmap SolidIcon(uint32_t argb, int side = 16) {
  TBitmap b(side, side, TPixelFormat::pf32bit);
  b.Fill(argb);
  return b;
}

class TrayTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    owner = TopLevel(0, 0, 10, 10, WS_POPUP);  // hidden, like the application window
    SetWindowSubclass(
        owner,
        [this](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
          // wParam carries the icon id and lParam the mouse message. Pointer moves are left out so
          // the expected lists hold only button messages.
          if (msg == kTrayCallback && l != WM_MOUSEMOVE)
            callbacks.push_back(MessageName(static_cast<UINT>(l)) + "#" + std::to_string(w));
          // Registering the same name returns the same id each time, so comparing on every message
          // is enough to recognise the broadcast.
          if (msg == RegisterWindowMessage("TaskbarCreated")) {
            ++taskbarCreated;
            if (onTaskbarCreated) onTaskbarCreated();
          }
          return DefSubclassProc(h, msg, w, l);
        },
        1);
  }
  // All three flags are set here; modify calls narrow uFlags so that only the chosen part changes.
  NOTIFYICONDATA Data(UINT id, const TBitmap* icon, const std::string& tip) {
    NOTIFYICONDATA d;
    d.hWnd = owner;
    d.uID = id;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kTrayCallback;
    d.hIcon = icon;
    d.szTip = tip;
    return d;
  }
  // Maps the core's window for the icon to the backend's id, which is 0 when there is none.
  TNativeId IconNative(UINT id) { return GetNativeWindow(GetTrayIconWindow(owner, id)); }

  HWND owner = nullptr;
  std::vector<std::string> callbacks;
  int taskbarCreated = 0;
  std::function<void()> onTaskbarCreated;
};

TEST_F(TrayTest, WithoutATrayNothingIsAdded) {
  // The headless backend starts without a tray, so add, modify and delete all fail and no icon
  // window exists.
  EXPECT_FALSE(TrayAvailable());
  const TBitmap icon = SolidIcon(0xFFFF0000u);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, Data(1, &icon, "tip")));
  EXPECT_EQ(GetTrayIconWindow(owner, 1), nullptr);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, Data(1, &icon, "tip")));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, Data(1, nullptr, "")));
}

TEST_F(TrayTest, ClicksOnTheIconComeAsTheCallbackMessage) {
  HWND form = TopLevel(100, 100, 200, 100);
  // The form is made active first, so the final check can show that clicking the icon leaves
  // activation with the form.
  SetActiveWindow(form);
  hb->SetTrayPresent(true);
  hb->Run();
  ASSERT_TRUE(TrayAvailable());
  const TBitmap icon = SolidIcon(0xFF20C040u);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(7, &icon, "Velvora player")));
  hb->Run();
  const TNativeId native = IconNative(7);
  ASSERT_NE(native, 0u);
  EXPECT_EQ(hb->TrayIcons(), std::vector<TNativeId>{native});
  EXPECT_EQ(hb->Title(native), "Velvora player");

  struct Case {
    const char* name;
    TMouseButton button;
    bool twice;
    std::vector<std::string> callbacks;
  };
  const Case cases[] = {
      {"left click", TMouseButton::Left, false, {"LBUTTONDOWN#7", "LBUTTONUP#7"}},
      {"left double click", TMouseButton::Left, true,
       {"LBUTTONDOWN#7", "LBUTTONUP#7", "LBUTTONDBLCLK#7", "LBUTTONUP#7"}},
      {"right click", TMouseButton::Right, false, {"RBUTTONDOWN#7", "RBUTTONUP#7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callbacks.clear();
    // Waiting 2000 ms keeps a click from pairing with the previous case into a double click.
    hb->Advance(2000);  // no double click with the case before
    if (c.twice)
      hb->DoubleClickTrayIcon(native, c.button);
    else
      hb->ClickTrayIcon(native, c.button);
    hb->Run();
    EXPECT_EQ(callbacks, c.callbacks);
  }
  EXPECT_EQ(GetActiveWindow(), form);  // the icon never takes activation
}

TEST_F(TrayTest, ModifyAnimatesTheIconAndDeleteRemovesIt) {
  hb->SetTrayPresent(true);
  hb->Run();
  const TBitmap red = SolidIcon(0xFFE02020u), blue = SolidIcon(0xFF2020E0u);
  // The left half (x 0..7) is opaque green and the right half stays fully transparent, so one
  // frame mixes both.
  TBitmap clear = SolidIcon(0x00000000u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) clear.SetPixel(x, y, 0xFF10F010u);
  const TBitmap& halfClear = clear;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(1, &red, "one")));
  hb->Run();
  const TNativeId native = IconNative(1);
  EXPECT_EQ(hb->SnapshotWindow(native).Pixel(8, 8), 0xFFE02020u);

  for (const TBitmap* frame : {&blue, &red, &halfClear}) {
    NOTIFYICONDATA d = Data(1, frame, "");
    d.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, d));
    hb->Run();
    const TBitmap shot = hb->SnapshotWindow(native);
    // (3, 3) falls in the left half and (12, 12) in the right, so both opaque and transparent
    // pixels must reach the snapshot unchanged.
    EXPECT_EQ(shot.Pixel(3, 3), frame->Pixel(3, 3));
    EXPECT_EQ(shot.Pixel(12, 12), frame->Pixel(12, 12));
  }
  // A click on a transparent part still reaches the icon.
  hb->Advance(2000);
  const TRect b = hb->Bounds(native);
  // This point is in the transparent right half of the current frame.
  hb->Click(b.Right - 2, b.Bottom - 2);
  hb->Run();
  EXPECT_EQ(callbacks, (std::vector<std::string>{"LBUTTONDOWN#1", "LBUTTONUP#1"}));

  NOTIFYICONDATA tip = Data(1, nullptr, "renamed");
  // Only NIF_TIP is set, so the null icon is ignored and the picture stays.
  tip.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, tip));
  EXPECT_EQ(hb->Title(native), "renamed");

  // A second icon sits beside the first; the first going away moves it along.
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(2, &blue, "two")));
  hb->Run();
  const TNativeId second = IconNative(2);
  EXPECT_EQ(hb->TrayIcons(), (std::vector<TNativeId>{native, second}));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, Data(1, nullptr, "")));
  // The id is already gone, so a second delete fails.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, Data(1, nullptr, "")));
  // The window disappears at once. The tray moves the second icon along only after Run, which is
  // when the position is checked.
  EXPECT_FALSE(hb->HasWindow(native));
  hb->Run();
  EXPECT_EQ(hb->TrayIcons(), std::vector<TNativeId>{second});
  // The second icon takes over the left edge the first icon had.
  EXPECT_EQ(hb->Bounds(second).Left, b.Left);
  TRect core;
  GetWindowRect(GetTrayIconWindow(owner, 2), core);
  EXPECT_EQ(core, hb->Bounds(second));  // the core knows where the tray put it

  const auto dir = velvora::test::TestOutputDir() / "velvora-win";
  std::filesystem::create_directories(dir);
  SavePngToFile(hb->SnapshotScreen(), (dir / "tray.png").string());
  std::cout << "[ snapshot ] " << (dir / "tray.png").string() << "\n";

  // Icons go with their window.
  DestroyWindow(owner);
  // Destroying the owner removes all of its icons.
  EXPECT_FALSE(hb->HasWindow(second));
  EXPECT_TRUE(hb->TrayIcons().empty());
}

TEST_F(TrayTest, TaskbarCreatedLetsTheIconComeBackWhenATrayAppears) {
  HWND other = TopLevel(100, 100, 200, 100);
  int otherHeard = 0;
  SetWindowSubclass(
      other,
      [&](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        // This registers a lower-case spelling, yet it is counted as the same message the fixture
        // registers, so names match regardless of case.
        if (msg == RegisterWindowMessage("taskbarcreated")) ++otherHeard;  // any case
        return DefSubclassProc(h, msg, w, l);
      },
      2);
  const TBitmap icon = SolidIcon(0xFFFFA000u);
  bool added = false;
  // The icon is re-added from inside the broadcast handler, which is how the test brings it back
  // each time a tray appears.
  onTaskbarCreated = [&] { added = Shell_NotifyIcon(NIM_ADD, Data(3, &icon, "back")); };
  // With no tray yet the add fails; the quoted comment names what a program does in that case.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, Data(3, &icon, "early")));  // minimize normally instead

  hb->SetTrayPresent(true);
  hb->Run();
  // A tray appearing sends one broadcast, and every top-level window hears it.
  EXPECT_EQ(taskbarCreated, 1);
  EXPECT_EQ(otherHeard, 1);
  ASSERT_TRUE(added);
  const TNativeId native = IconNative(3);
  hb->Run();
  EXPECT_EQ(hb->TrayIcons(), std::vector<TNativeId>{native});

  // The tray goes away: the icon shows nowhere and takes no clicks at its old place.
  const TRect place = hb->Bounds(native);
  // The icon stays known to the core but shows nowhere, so neither a click at its old place nor
  // WindowFromPoint finds it.
  hb->SetTrayPresent(false);
  EXPECT_FALSE(TrayAvailable());
  callbacks.clear();
  hb->Advance(2000);
  hb->Click(place.Left + 4, place.Top + 4);
  hb->Run();
  EXPECT_TRUE(callbacks.empty());
  EXPECT_EQ(WindowFromPoint({place.Left + 4, place.Top + 4}), nullptr);

  // It comes back: adding the known icon again updates it, no second one.
  added = false;
  // When the tray reappears, the handler adds id 3 again. Because the id is known, the existing
  // icon is updated and keeps its native id, and the tip becomes "back".
  hb->SetTrayPresent(true);
  hb->Run();
  EXPECT_EQ(taskbarCreated, 2);
  EXPECT_TRUE(added);
  EXPECT_EQ(IconNative(3), native);
  EXPECT_EQ(hb->TrayIcons(), std::vector<TNativeId>{native});
  EXPECT_EQ(hb->Title(native), "back");
}

}  // namespace
}  // namespace velvora::platform::test
