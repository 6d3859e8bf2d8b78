#pragma once
// A top-level window with its controls: border style and icons, position on first show,
// window state, stay-on-top, modal showing with a modal result, key preview, a main menu whose
// commands and shortcuts it dispatches, and the form events. The window's procedure is the
// form's WindowProc; the engine hooks it with SetWindowSubclass on Handle().

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

class TMainMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderIcons = uint8_t;
inline constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
// A key message (WM_KEYDOWN / WM_SYSKEYDOWN) before any control sees it.
using TShortCutEvent = std::function<void(TMessage& message, bool& handled)>;

class TForm : public TCustomControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Runs OnCreate once; TApplication::CreateForm calls it after construction.
  void AfterConstruction();

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position) { FPosition = position; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool value) { FKeyPreview = value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }
  bool Modal() const { return FModal; }
  TMainMenu* Menu() const { return FMenu.Get(); }
  void SetMenu(TMainMenu* menu);
  TBitmap& Icon() { return FIcon; }
  // The windowed control that has (or gets, when the form is activated) the focus.
  TWinControl* ActiveControl() const { return FActiveControl.Get(); }
  void SetActiveControl(TWinControl* control);
  bool Active() const { return FActive; }

  void SetClientWidth(int width);
  void SetClientHeight(int height);
  void SetClientSize(int width, int height);

  void SetVisible(bool visible) override;
  bool Showing() const override;
  void SetFocus() override;
  void BringToFront();

  // Asks OnCloseQuery, then OnClose decides: hide (the default), free, minimize or nothing.
  // Closing the main form ends the application; closing a modal form sets mrCancel.
  void Close();
  bool CloseQuery();
  // Shows the form and runs a nested loop with every other form disabled until ModalResult
  // is set (and OnCloseQuery agrees). Returns the modal result; mrCancel when the loop ended
  // otherwise (the application quit, or a scripted backend ran out of input).
  TModalResult ShowModal();
  // Frees the form once the messages already queued have run and no procedure of its window
  // is running (the core's deferred delete).
  void Release();

  // The shortcut path of a key: OnShortCut, then the main menu.
  bool IsShortCut(uint16_t key, TShiftState shift);
  // A control of the form got the focus.
  void FocusChanged(TWinControl* control);

  TNotifyEvent OnCreate, OnShow, OnHide, OnDestroy, OnActivate, OnDeactivate, OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

 protected:
  // A form whose window needs its own class name (the engine's layer windows).
  TForm(TComponent* owner, std::string windowClass);
  std::string WindowClassName() const override { return FWindowClass; }
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  friend class TWinControl;

 private:
  void ApplyStyle();
  void ApplyPosition();
  void Activated(bool active);

  std::string FWindowClass = "TForm";
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TFormStyle FFormStyle = fsNormal;
  bool FKeyPreview = false;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FShownOnce = false;
  bool FCreated = false;
  bool FActive = false;
  bool FReleasePending = false;
  TComponentRef<TMainMenu> FMenu;
  TComponentRef<TWinControl> FActiveControl;
  TBitmap FIcon;
};

}  // namespace velvora::platform
