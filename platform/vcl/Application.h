#pragma once
// The application: creates the forms in order, runs the message loop, knows the main form,
// minimizes and restores all forms, and shows hints. It owns a hidden window (Handle) that
// takes the commands of popup menus and that the tray icon may hook.
//
// Every message the loop takes goes first through the message filters (newest first; menu
// modes, popup menus and drag loops add one and drop its handle when they end, in any order),
// then through OnMessage, which belongs to the program alone, then to its window. An exception
// thrown by anything the loop runs (a handler, a timer, a posted call) is caught by the loop,
// reported through HandleException, and the loop goes on.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Form.h"

namespace velvora::platform {

class THintWindow;

using TMessageEvent = std::function<void(MSG& message, bool& handled)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TExceptionEvent = std::function<void(TObject* sender, const std::exception& error)>;

class TApplication;

// The handle of one message filter: dropping it (destruction, Remove, or assigning another)
// removes exactly that filter, whatever was added or removed since. Move-only.
class TMessageFilter {
 public:
  TMessageFilter() = default;
  ~TMessageFilter() { Remove(); }
  TMessageFilter(TMessageFilter&& other) noexcept : FEntry(std::move(other.FEntry)) {}
  TMessageFilter& operator=(TMessageFilter&& other) noexcept {
    if (this != &other) {
      Remove();
      FEntry = std::move(other.FEntry);
    }
    return *this;
  }
  TMessageFilter(const TMessageFilter&) = delete;
  TMessageFilter& operator=(const TMessageFilter&) = delete;

  void Remove();
  bool Installed() const { return FEntry != nullptr; }

  struct TEntry {
    TMessageEvent Filter;
    TApplication* App = nullptr;  // null once removed
  };

 private:
  friend class TApplication;
  explicit TMessageFilter(std::shared_ptr<TEntry> entry) : FEntry(std::move(entry)) {}
  std::shared_ptr<TEntry> FEntry;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  // An exception from the form's OnCreate is reported (HandleException) and the form stays:
  // a program whose first skin fails to load starts with its plain frame and says why.
  template <class T, class... Args>
  T* CreateForm(T*& reference, Args&&... args) {
    auto* form = new T(this, std::forward<Args>(args)...);
    reference = form;
    if (!FMainForm) FMainForm = form;
    try {
      form->AfterConstruction();
    } catch (...) {
      HandleException(std::current_exception());
    }
    return form;
  }
  TForm* MainForm() const { return FMainForm.Get(); }
  void SetMainForm(TForm* form) { FMainForm = form; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool value) { FShowMainForm = value; }

  // Shows the main form and runs the loop until Terminate (or, under a scripted backend,
  // until the script runs out).
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Runs every pending message through the hooks, without waiting.
  void ProcessMessages();
  // One message (or, when none is pending, the idle work and a wait for one).
  void HandleMessage();
  // A nested loop with the application's hooks until done() is true; false when it ended
  // because of a quit (left pending for the outer loop) or a script that ran out.
  bool RunNested(const std::function<bool()>& done);
  // Filters, OnMessage, translation and dispatch of one message; an exception thrown on the
  // way is reported and does not leave.
  void ProcessMessage(MSG& message);

  // Adds a filter that sees every message before OnMessage (newest filter first; the first
  // that sets handled stops the message). Keep the handle as long as the filter applies.
  [[nodiscard]] TMessageFilter AddMessageFilter(TMessageEvent filter);
  int MessageFilterCount() const { return static_cast<int>(FFilters.size()); }

  // Reports an exception caught by the loop: OnException when set, else ShowException.
  void HandleException(std::exception_ptr error);
  // The default report: the message on stderr and in a plain modal message box (none under
  // a scripted backend, which has nobody to close it).
  void ShowException(const std::exception& error);

  void Minimize();
  void Restore();
  bool Minimized() const { return FMinimized; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title);
  TBitmap& Icon() { return FIcon; }
  // Names the program for the window system (class name "TinyDeck", as its .desktop file's
  // StartupWMClass) and gives it its icon at several sizes; Icon() becomes the largest.
  void SetIdentity(const std::string& className, const std::vector<TBitmap>& icons);

  // The application's hidden window (created on first use).
  HWND Handle();

  // --- Hints
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  int HintPause() const { return FHintPause; }
  void SetHintPause(int ms) { FHintPause = ms; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int ms) { FHintHidePause = ms; }
  // The pause when the pointer moves on from a control whose hint shows.
  int HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(int ms) { FHintShortPause = ms; }
  // Makes the hint window (replace to show another kind, e.g. a skinned one).
  std::function<std::unique_ptr<THintWindow>()> HintWindowFactory;
  void ActivateHint(TPoint screen);
  void CancelHint();
  THintWindow* HintWindow() const { return FHintWindow.get(); }
  TControl* HintControl() const { return FHintControl.Get(); }

  // Frees every form and component the application owns (last created first).
  void DestroyForms();
  void MainFormDestroyed() { FMainForm = nullptr; }

  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TNotifyEvent OnMinimize, OnRestore, OnHint;

 private:
  friend void HintMouseEntered(TControl*);
  friend void HintMouseLeft(TControl*);
  friend class TMessageFilter;
  void RemoveFilter(const std::shared_ptr<TMessageFilter::TEntry>& entry);
  void DispatchOne(MSG& message);
  void Idle();
  void HintTimerFired();
  void StopHintTimer();

  TComponentRef<TForm> FMainForm;
  bool FShowMainForm = true;
  bool FTerminated = false;
  bool FMinimized = false;
  std::vector<HWND> FHiddenByMinimize;
  std::string FTitle;
  TBitmap FIcon;
  HWND FHandle = nullptr;

  bool FShowHint = true;
  int FHintPause = 500;
  int FHintHidePause = 2500;
  int FHintShortPause = 50;
  TComponentRef<TControl> FHintControl{[this] { CancelHint(); }};
  UINT_PTR FHintTimer = 0;
  bool FHintShowing = false;
  std::unique_ptr<THintWindow> FHintWindow;
  std::vector<std::shared_ptr<TMessageFilter::TEntry>> FFilters;
  bool FShowingException = false;
};

// The process's application object.
TApplication& Application();

// The pointer entered or left a control (hint tracking).
void HintMouseEntered(TControl* control);
void HintMouseLeft(TControl* control);

}  // namespace velvora::platform
