#pragma once
// The main-menu mode of a skinned form: the items of the form's main menu drawn as objects
// (TspSkinMainMenuItem, last in the form's object list) and the mode that lasts from opening an
// item (by the pointer, Alt + its accelerator, F10) until its menu closes or the mode is left
// (Esc, F10, a press elsewhere, the form losing activation). While it lasts the pointer and the
// arrow keys move between the items as on a menu bar.
//
// The form owns the bar; the bar reaches the form through its public verbs and the few things
// of IspMainMenuBarHost, which only the form implements.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win/WinTypes.h"

namespace velvora::engine {

class TspVelvora;
class TspSkinMainMenuItem;
class TspSkinMenu;

// What the bar needs of its form beyond the form's public verbs.
class IspMainMenuBarHost {
 public:
  virtual ~IspMainMenuBarHost() = default;
  // The form's window lives (messages can still come while the form object goes).
  virtual bool WindowAlive() const = 0;
  // A skin change is under way: everything is built afresh when it is done.
  virtual bool ChangingSkin() const = 0;
  // Adds an item at the end of the object list; removes every item (every object's token
  // turns, and the pointer router forgets them).
  virtual void AddMainMenuItem(std::unique_ptr<TspSkinMainMenuItem> item) = 0;
  virtual void RemoveMainMenuItems() = 0;
  // Lays the objects out again and repaints after the items changed.
  virtual void RelayoutMainMenu() = 0;
  // The item holds the pointer while its menu is open.
  virtual void CaptureMainMenuItem(TspSkinMainMenuItem* item) = 0;
  // The form's skin menu when it has made one (null: none yet).
  virtual TspSkinMenu* OpenedSkinMenu() const = 0;
  // The menu mode's key filter, which keeps the application's keys for the mode.
  virtual void InstallMenuModeFilter() = 0;
  virtual void EndMenuMode() = 0;
};

class TspMainMenuBar {
 public:
  TspMainMenuBar(TspVelvora& form, IspMainMenuBarHost& host) : FForm(form), FHost(host) {}
  TspMainMenuBar(const TspMainMenuBar&) = delete;
  TspMainMenuBar& operator=(const TspMainMenuBar&) = delete;

  bool InMode() const { return FInMode; }
  // One item's menu giving way to the next one's: its close does not end the mode.
  bool Switching() const { return FSwitching; }
  // A menu closes but the mode stays (the pointer or a key went to an item without a menu).
  bool KeepsMode() const { return FKeepMode; }
  // The items in the object list's order; the one whose menu is open (null: none).
  std::vector<TspSkinMainMenuItem*> Items() const;
  TspSkinMainMenuItem* DownItem() const;

  // Adds the items of the form's menu to the object list (the form calls it after making its
  // other objects) and follows that menu's changes.
  void CreateItems();
  // Lines the items up in the skin's main-menu rectangle; one that does not fit is hidden.
  void Arrange();
  // Builds the items again from the form's menu now.
  void Update();

  // Called by the items; each is false when the objects are gone afterwards.
  bool Open(TspSkinMainMenuItem* item);
  bool Run(TspSkinMainMenuItem* item);
  void Switch(TspSkinMainMenuItem* to, bool byKeyboard);
  // Leaves the mode, closing its menu.
  void Exit();
  // The mode ends (its menu has closed): the items go dark.
  void Leave();
  // F10: the mode with the first item lit (or out of it); false without items.
  bool EnterByKeyboard();
  // A key while in the mode (the menu mode's filter asks first); true when taken.
  bool Key(unsigned vk, uint32_t character);
  // Alt + an item's accelerator, F10; true when taken.
  bool ShortCut(const platform::TMessage& m);

 private:
  bool Wanted() const;
  // The skin opens the items' menus above them.
  bool PopupUp() const;
  std::string Signature() const;
  void ScheduleUpdate();
  void Highlight(TspSkinMainMenuItem* item);
  bool AfterPopup();
  int IndexOf(const TspSkinMainMenuItem* item) const;
  std::vector<TspSkinMainMenuItem*> Reachable() const;
  TspSkinMainMenuItem* ItemAt(platform::TPoint screen) const;
  TspSkinMainMenuItem* ItemByAccelerator(uint32_t key) const;
  bool Pointer(platform::UINT msg, platform::TPoint screen);
  void Move(int step);
  bool Choose(TspSkinMainMenuItem* item);

  TspVelvora& FForm;
  IspMainMenuBarHost& FHost;
  platform::TComponentRef<platform::TMenu> FMenu;  // the form's menu the items show
  platform::TMenuChangeListening FListening;
  std::string FSignature;
  bool FUpdatePosted = false;
  bool FInMode = false;
  bool FSwitching = false;
  bool FKeepMode = false;
  platform::TLiveness FLife;
};

}  // namespace velvora::engine
