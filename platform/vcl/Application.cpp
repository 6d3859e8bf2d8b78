/*
 * Runs the program's message loop and the services around it: a hidden window that routes
 * popup-menu commands, message filters, exception reports, minimizing and restoring the forms, and
 * hint timing. Run, HandleMessage, ProcessMessages and RunNested hand every message except WM_QUIT
 * to ProcessMessage. ProcessMessage runs the filters newest first, then OnMessage, then
 * translation and dispatch, reports any exception through HandleException, and frees device
 * contexts. When the queue is empty, Idle runs before the blocking wait. Hint state (control,
 * timer, showing flag, window) is shared by HintMouseEntered, the timer callbacks, ActivateHint
 * and CancelHint.
 */
#include "platform/vcl/Application.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Exception.h"
#include "platform/vcl/Action.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

const char* const kAppClass = "TApplication";

LRESULT AppWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Only a WM_COMMAND with no control handle (a menu or accelerator) goes to the menus, and it
  // ends here with 0 even when no popup menu claims the id.
  if (msg == WM_COMMAND && !l) {
    // Commands of popup menus, matched by id.
    const uint16_t command = static_cast<uint16_t>(LOWORD(w));
    // Walks a copy of AllMenus because dispatching a command may create or free menus; the first
    // popup menu that accepts the id stops the search.
    for (TMenu* menu : std::vector<TMenu*>(TMenu::AllMenus()))
      if (dynamic_cast<TPopupMenu*>(menu) && menu->DispatchCommand(command)) return 0;
    return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

// The short part of a hint ("short|long").
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

}  // namespace

TApplication& Application() {
  // Reachable for the whole run; programs free their forms with DestroyForms.
  static TApplication* app = new TApplication();
  return *app;
}

TApplication::TApplication() : TComponent(nullptr) {
  // Called lazily by ActivateHint, and again after SetShowHint(false) or DestroyForms drop the
  // window.
  HintWindowFactory = [] { return std::make_unique<THintWindow>(nullptr); };
}

TApplication::~TApplication() {
  CancelHint();
  DestroyForms();
  // Handles that outlive the application see App as null, so their Remove does not call back into
  // it.
  for (auto& entry : FFilters) entry->App = nullptr;
}

// --- Message filters

void TMessageFilter::Remove() {
  if (!FEntry) return;
  // The entry is moved out first, so Installed is false before RemoveFilter runs; a second Remove
  // returns at once.
  std::shared_ptr<TEntry> entry = std::move(FEntry);
  FEntry = nullptr;
  if (entry->App) entry->App->RemoveFilter(entry);
}

TMessageFilter TApplication::AddMessageFilter(TMessageEvent filter) {
  auto entry = std::make_shared<TMessageFilter::TEntry>();
  entry->Filter = std::move(filter);
  entry->App = this;
  // Appended last, so DispatchOne's reverse walk offers messages to the newest filter first.
  FFilters.push_back(entry);
  return TMessageFilter(std::move(entry));
}

void TApplication::RemoveFilter(const std::shared_ptr<TMessageFilter::TEntry>& entry) {
  // Cleared before erasing, so a copy of the list that DispatchOne is walking skips this entry;
  // erase matches by pointer and removes only this one.
  entry->App = nullptr;
  FFilters.erase(std::remove(FFilters.begin(), FFilters.end(), entry), FFilters.end());
}

// --- Exceptions

void TApplication::HandleException(std::exception_ptr error) {
  try {
    // Rethrown to recover the type: a std::exception is reported as it is, and anything else is
    // reported as an Exception with a fixed text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (OnException) {
      // A copy, so the handler may reassign or clear OnException while it runs.
      TExceptionEvent handler = OnException;
      handler(this, e);
    } else {
      ShowException(e);
    }
  } catch (...) {
    const Exception unknown("An unknown error occurred");
    if (OnException) {
      TExceptionEvent handler = OnException;
      handler(this, unknown);
    } else {
      ShowException(unknown);
    }
  }
}

void TApplication::ShowException(const std::exception& error) {
  const std::string text = error.what();
  // Every report reaches stderr, prefixed with the title or "error", even when a box is already
  // open.
  std::fprintf(stderr, "%s: %s\n", FTitle.empty() ? "error" : FTitle.c_str(), text.c_str());
  std::fflush(stderr);
  if (FShowingException) return;  // one box at a time; the rest go to stderr only
  FShowingException = true;
  // The box runs its own loop, where a nested failure only reaches stderr; a failure of the box
  // itself is swallowed and the flag is still reset.
  try {
    ShowPlainMessageBox(FTitle.empty() ? "Error" : FTitle, text);
  } catch (...) {
    // Nothing more can be shown; stderr has it.
  }
  FShowingException = false;
}

void TApplication::Initialize() {
  WindowBackend();
  Handle();
}

HWND TApplication::Handle() {
  // Creates the window again if it was destroyed, and registers the class only once.
  if (FHandle && IsWindow(FHandle)) return FHandle;
  WNDCLASS wc;
  if (!GetClassInfo(kAppClass, wc)) {
    wc = WNDCLASS{};
    wc.lpszClassName = kAppClass;
    wc.lpfnWndProc = AppWindowProc;
    RegisterClass(wc);
  }
  // A zero-sized tool popup that is never shown here; it exists to receive messages.
  FHandle = CreateWindowEx(WS_EX_TOOLWINDOW, kAppClass, FTitle, WS_POPUP, 0, 0, 0, 0, nullptr);
  return FHandle;
}

void TApplication::SetIdentity(const std::string& className, const std::vector<TBitmap>& icons) {
  TProgramIdentity identity;
  identity.className = className;
  identity.icons = icons;
  for (const TBitmap& icon : icons)
    if (icon.Width() * icon.Height() > FIcon.Width() * FIcon.Height()) FIcon = icon;
  WindowBackend().SetProgramIdentity(identity);
}

void TApplication::SetTitle(const std::string& title) {
  FTitle = title;
  // With no window yet, Handle takes FTitle when it creates one.
  if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, title);
}

void TApplication::ProcessMessage(MSG& msg) {
  try {
    DispatchOne(msg);
  } catch (...) {
    HandleException(std::current_exception());
  }
  // Runs even after an exception.
  FreeDeviceContexts();
}

void TApplication::DispatchOne(MSG& msg) {
  bool handled = false;
  // Newest filter first, over a copy: filters may add or remove filters while they run.
  if (!FFilters.empty()) {
    const std::vector<std::shared_ptr<TMessageFilter::TEntry>> filters = FFilters;
    // Stops at the first filter that sets handled; entries removed during this pass have App null
    // and are skipped.
    for (auto it = filters.rbegin(); it != filters.rend() && !handled; ++it)
      if ((*it)->App && (*it)->Filter) (*it)->Filter(msg, handled);
  }
  if (!handled && OnMessage) OnMessage(msg, handled);
  if (!handled) {
    // Presses and key downs hide any hint before the message is dispatched.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
        msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
        msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
      CancelHint();
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

void TApplication::Idle() {
  try {
    bool done = true;
    // TAction::UpdateAll runs after OnIdle even when OnIdle leaves done unchanged; either one's
    // exception is reported and does not leave.
    if (OnIdle) OnIdle(this, done);
    TAction::UpdateAll();
  } catch (...) {
    HandleException(std::current_exception());
  }
  FreeDeviceContexts();
}

void TApplication::HandleMessage() {
  MSG msg{};
  // A pending message is taken first; idle work and the blocking wait happen only when the queue
  // is empty.
  if (PeekMessage(msg, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      return;
    }
    ProcessMessage(msg);
    return;
  }
  Idle();
  msg = MSG{};
  // GetMessage also returns false when a scripted backend runs out; only WM_QUIT marks the
  // application terminated.
  if (!GetMessage(msg)) {
    if (msg.message == WM_QUIT) FTerminated = true;
    return;
  }
  ProcessMessage(msg);
}

void TApplication::ProcessMessages() {
  MSG msg{};
  // Stops at WM_QUIT and leaves any later messages queued.
  while (PeekMessage(msg, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      return;
    }
    ProcessMessage(msg);
    msg = MSG{};
  }
}

bool TApplication::RunNested(const std::function<bool()>& done) {
  while (!done()) {
    MSG msg{};
    if (PeekMessage(msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so the outer loop sees the quit too.
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
        return false;
      }
      ProcessMessage(msg);
      continue;
    }
    Idle();
    // Checked again because idle work may satisfy the condition, and the loop would otherwise
    // block in GetMessage.
    if (done()) break;
    msg = MSG{};
    if (!GetMessage(msg)) {
      if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ProcessMessage(msg);
  }
  return true;
}

void TApplication::Run() {
  if (FMainForm && FShowMainForm) {
    // Minimize only minimizes a main form whose handle is allocated, so Show comes before it.
    if (FMainForm->WindowState() == wsMinimized) {
      FMainForm->Show();
      Minimize();
    } else {
      FMainForm->Show();
    }
  }
  // Terminate sets FTerminated and posts WM_QUIT, which also wakes a blocking GetMessage.
  while (!FTerminated) {
    MSG msg{};
    if (PeekMessage(msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        FTerminated = true;
        break;
      }
      ProcessMessage(msg);
      continue;
    }
    Idle();
    msg = MSG{};
    if (!GetMessage(msg)) {
      if (msg.message == WM_QUIT) FTerminated = true;
      break;  // quit, or a script that ran out
    }
    ProcessMessage(msg);
  }
}

void TApplication::Terminate() {
  // A second call posts no second quit.
  if (FTerminated) return;
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::Minimize() {
  if (FMinimized) return;
  FMinimized = true;
  FHiddenByMinimize.clear();
  for (TForm* form : Screen().Forms()) {
    // Records only forms that were showing, so Restore shows exactly these again.
    if (form == FMainForm || !form->Showing()) continue;
    FHiddenByMinimize.push_back(form->WindowHandle());
    ShowWindow(form->WindowHandle(), SW_HIDE);
  }
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->WindowHandle(), SW_MINIMIZE);
  // Tells the hidden window about the state change, so its hooks can follow.
  SendMessage(Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (!FMinimized) return;
  FMinimized = false;
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->WindowHandle(), SW_RESTORE);
  for (HWND h : FHiddenByMinimize)
    if (IsWindow(h)) ShowWindow(h, SW_SHOWNOACTIVATE);
  FHiddenByMinimize.clear();
  SendMessage(Handle(), WM_SIZE, SIZE_RESTORED, 0);
  if (OnRestore) OnRestore(this);
}

void TApplication::DestroyForms() {
  CancelHint();
  // Dropped before the components are freed, since the hint window may refer to one of them.
  FHintWindow.reset();
  DestroyComponents();
  FMainForm = nullptr;
  // Reset so that Run can start again with new forms.
  FTerminated = false;
  FMinimized = false;
  FHiddenByMinimize.clear();
}

// --- Hints

void TApplication::SetShowHint(bool value) {
  FShowHint = value;
  if (value) return;
  CancelHint();
  FHintWindow.reset();  // the next hint window comes from HintWindowFactory
}

void TApplication::StopHintTimer() {
  if (FHintTimer) KillTimer(nullptr, FHintTimer);
  FHintTimer = 0;
}

void TApplication::HintTimerFired() {
  // One timer serves both pauses: after FHintPause it shows the hint, and after FHintHidePause it
  // hides the hint, told apart by FHintShowing.
  StopHintTimer();
  if (FHintShowing) {
    CancelHint();
    return;
  }
  TPoint p;
  GetCursorPos(p);
  ActivateHint(p);
}

void TApplication::ActivateHint(TPoint screen) {
  if (!FHintControl) return;
  const std::string text = ShortHint(FHintControl->Hint());
  // Only the part before '|' is shown; an empty short part shows nothing and leaves the timer
  // stopped.
  if (text.empty()) return;
  if (OnHint) OnHint(this);
  if (!FHintWindow && HintWindowFactory) FHintWindow = HintWindowFactory();
  if (!FHintWindow) return;
  TRect r = FHintWindow->CalcHintRect(300, text);
  // Placed 20 px below the pointer and clamped to the work area: at x=1900, width 200, right edge
  // 1920 gives x=1720; at y=1000, height 30, bottom 1040, 1020+30 overflows, so y=1000-30-4=966
  // (above the pointer).
  int x = screen.X, y = screen.Y + 20;
  MONITORINFO mi;
  if (GetMonitorInfo(MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), mi)) {
    x = std::max(mi.rcWork.Left, std::min(x, mi.rcWork.Right - r.Width()));
    if (y + r.Height() > mi.rcWork.Bottom) y = screen.Y - r.Height() - 4;
    y = std::max(mi.rcWork.Top, y);
  }
  FHintWindow->ActivateHint({x, y, x + r.Width(), y + r.Height()}, text);
  FHintShowing = true;
  StopHintTimer();
  // A hide pause of 0 or less leaves the hint up until something cancels it.
  if (FHintHidePause > 0)
    FHintTimer = SetTimer(nullptr, 0, static_cast<UINT>(FHintHidePause),
                          [this](HWND, UINT, UINT_PTR, DWORD) { HintTimerFired(); });
}

void TApplication::CancelHint() {
  StopHintTimer();
  if (FHintWindow) FHintWindow->ReleaseHint();
  FHintShowing = false;
  // Clearing the control makes a late timer call show nothing.
  FHintControl = nullptr;
}

void HintMouseEntered(TControl* control) {
  TApplication& app = Application();
  // When this control gives no hint, only another control's hint is cancelled; one already pending
  // for this control is kept.
  if (!app.FShowHint || !control->EffectiveShowHint() || control->Hint().empty()) {
    if (app.FHintControl && app.FHintControl != control) app.CancelHint();
    return;
  }
  const bool wasShowing = app.FHintShowing;
  app.CancelHint();
  app.FHintControl = control;
  // Moving on from a shown hint uses the short pause; max(1, pause) turns a pause of 0 into 1 ms.
  const int pause = wasShowing ? app.FHintShortPause : app.FHintPause;
  app.FHintTimer = SetTimer(nullptr, 0, static_cast<UINT>(std::max(1, pause)),
                            [](HWND, UINT, UINT_PTR, DWORD) { Application().HintTimerFired(); });
}

void HintMouseLeft(TControl* control) {
  TApplication& app = Application();
  // Leaving any other control leaves the current hint alone.
  if (app.FHintControl == control) app.CancelHint();
}

}  // namespace velvora::platform
