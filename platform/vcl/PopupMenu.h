#pragma once
// A context menu. Popup shows a plain popup window on the core (the skinned menus replace it):
// items are tracked with the pointer, a sub-menu opens beside its item, a click runs the
// item's command through WM_COMMAND, and a press outside closes the menu.

#include <memory>

#include "platform/vcl/Menu.h"

namespace velvora::platform {

class TPlainMenuSession;

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // Screen coordinates of the menu's top-left corner (kept inside the work area).
  virtual void Popup(int x, int y);
  void CloseMenu();
  bool IsOpen() const { return FSession != nullptr; }
  TPoint PopupPoint() const { return FPopupPoint; }
  // The control the menu was opened for.
  TComponent* PopupComponent() const { return FPopupComponent.Get(); }
  void SetPopupComponent(TComponent* component);
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool value) { FAutoPopup = value; }
  // The plain menu window's top-level handles, root first (tests and the skinned menus look).
  std::vector<HWND> PopupWindows() const;

  TNotifyEvent OnPopup, OnClose;

 protected:

 private:
  friend class TPlainMenuSession;
  void Finish(uint16_t command);

  std::unique_ptr<TPlainMenuSession> FSession;
  TPoint FPopupPoint{-1, -1};
  TComponentRef<TComponent> FPopupComponent;
  bool FAutoPopup = true;
};

// The window the plain popup menus send WM_COMMAND to (the application's window).
HWND PopupListWindow();

}  // namespace velvora::platform
