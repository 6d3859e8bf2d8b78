#pragma once
// The application: creates the forms in order, runs the message loop with its hooks
// (OnMessage sees every message before it is dispatched; the skinned menus swap it to take
// over the keyboard), knows the main form, minimizes and restores all forms, and shows hints.
// It owns a hidden window (Handle) that takes the commands of popup menus and that the tray
// icon may hook.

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

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T, class... Args>
  T* CreateForm(T*& reference, Args&&... args) {
    auto* form = new T(this, std::forward<Args>(args)...);
    reference = form;
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
    return form;
  }
  TForm* MainForm() const { return FMainForm; }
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
  // Hooks, translation and dispatch of one message.
  void ProcessMessage(MSG& message);

  void Minimize();
  void Restore();
  bool Minimized() const { return FMinimized; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title);
  TBitmap& Icon() { return FIcon; }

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
  TControl* HintControl() const { return FHintControl; }

  // Frees every form and component the application owns (last created first).
  void DestroyForms();
  void MainFormDestroyed() { FMainForm = nullptr; }

  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TNotifyEvent OnMinimize, OnRestore, OnHint;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend void HintMouseEntered(TControl*);
  friend void HintMouseLeft(TControl*);
  void Idle();
  void HintTimerFired();
  void StopHintTimer();

  TForm* FMainForm = nullptr;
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
  TControl* FHintControl = nullptr;
  UINT_PTR FHintTimer = 0;
  bool FHintShowing = false;
  std::unique_ptr<THintWindow> FHintWindow;
};

// The process's application object.
TApplication& Application();

// The pointer entered or left a control (hint tracking).
void HintMouseEntered(TControl* control);
void HintMouseLeft(TControl* control);

}  // namespace velvora::platform
