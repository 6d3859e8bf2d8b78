/*
 * Builds and runs the skinned main-menu bar of a form: one item object per visible top-level entry
 * of the form's menu, laid out along the form's menu area. CreateItems subscribes to changes in
 * the menu, and ScheduleUpdate merges them into one posted Update, which rebuilds the items only
 * when the menu object or its Signature changed. A menu mode (FInMode) starts from the pointer
 * (Open), from F10 or from Alt plus an accelerator (ShortCut). It lasts while popups are switched
 * between items, and Exit and Leave end it. Most steps that call drawing, popups or handlers check
 * life and object tokens afterwards, since those calls may free the bar, the items or the form.
 */
#include "engine/form/MainMenuBar.h"

#include <algorithm>
#include <cctype>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraMainMenu.h"
#include "engine/menus/SkinMenus.h"
#include "engine/skindata/SkinData.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

TspSkinMainMenuItem* AsItem(const std::unique_ptr<TspActiveSkinObject>& o) {
  return AsMainMenuItem(o.get());
}

// The character a key types for accelerators: the one it came with, else a letter or digit
// key's own (other virtual keys, F4 = 0x73 say, are no characters).
uint32_t KeyCharacter(unsigned vk, uint32_t character) {
  if (character) return character;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  return 0;
}

}  // namespace

// The items come in object-list order, which Arrange also lays out from left to right.
std::vector<TspSkinMainMenuItem*> TspMainMenuBar::Items() const {
  std::vector<TspSkinMainMenuItem*> items;
  for (const auto& o : FForm.ObjectList())
    if (auto* m = AsItem(o)) items.push_back(m);
  return items;
}

TspSkinMainMenuItem* TspMainMenuBar::DownItem() const {
  for (const auto& o : FForm.ObjectList())
    if (auto* m = AsItem(o); m && m->Down()) return m;
  return nullptr;
}

// The index is in the whole object list, not among the items alone, so it can be compared with the
// form's ActiveObject.
int TspMainMenuBar::IndexOf(const TspSkinMainMenuItem* item) const {
  const auto& list = FForm.ObjectList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == item) return static_cast<int>(i);
  return -1;
}

std::string TspMainMenuBar::Signature() const {
  // What the items show: which top-level items, their captions and whether they work.
  std::string s;
  TMainMenu* menu = FForm.Form()->Menu();
  if (!menu) return s;
  for (TMenuItem* item : menu->MergedItems()) {
    if (!item->Visible()) continue;
    // The entry's address tells a replaced entry apart from one with the same caption.
    s += std::to_string(reinterpret_cast<uintptr_t>(item));
    s += item->Enabled() ? '+' : '-';
    s += item->Caption();
    s += '\n';
  }
  return s;
}

bool TspMainMenuBar::PopupUp() const {
  return FForm.SkinData() && FForm.SkinData()->Content().MainMenuPopupUp;
}

bool TspMainMenuBar::Wanted() const {
  if (!FForm.Skinned()) return false;
  // With non-client support on, the skin must also be able to skin the form.
  if (FForm.SupportNCArea() && !FForm.SkinData()->SkinnableForm()) return false;
  return true;
}

void TspMainMenuBar::CreateItems() {
  TMainMenu* menu = FForm.Form()->Menu();
  // A new subscription is made only when the menu object changed or the old one ended; each notice
  // just schedules an update, and the watch makes a late notice do nothing once the bar is gone.
  if (FMenu.Get() != menu || !FListening.Listening()) {
    FMenu = menu;
    FListening = {};
    if (menu) {
      auto alive = FLife.Watch();
      FListening = menu->ListenChanges([this, alive](TObject*) {
        if (alive) ScheduleUpdate();
      });
    }
  }
  // Stored even when no items are built, so ScheduleUpdate compares against the state just seen.
  FSignature = Signature();
  if (!menu || !Wanted()) return;
  TspSkinData* sd = FForm.SkinData();
  const auto* record = sd->FindObject<TspDataSkinMainMenuItem>("MAINMENUITEM");
  // Without a MAINMENUITEM record no items are created.
  if (!record) return;
  for (TMenuItem* item : menu->MergedItems())
    if (item->Visible())
      FHost.AddMainMenuItem(std::make_unique<TspSkinMainMenuItem>(&FForm, record, item));
}

void TspMainMenuBar::Arrange() {
  // The form's menu may have been replaced: the items follow on the core's next turn.
  if (FForm.Form()->Menu() != FMenu.Get()) ScheduleUpdate();
  const TRect& area = FForm.Layout().NewMainMenuRect;
  int x = area.Left;
  // Each item starts where the last ended, is ItemWidth wide and as tall as its skin picture.
  // Items 40, 50 and 30 wide in a 100-wide area give 0..40 and 40..90, which fit, and 90..120,
  // which does not; in an empty area no item fits.
  for (TspSkinMainMenuItem* m : Items()) {
    const int w = m->ItemWidth();
    m->SetObjectRect({x, area.Top, x + w, area.Top + m->SkinRect().Height()});
    x += w;
    m->SetFits(!area.IsEmpty() && m->ObjectRect().Right <= area.Right);
  }
}

void TspMainMenuBar::ScheduleUpdate() {
  // Any number of notices before the posted call runs give one update.
  if (FUpdatePosted) return;
  FUpdatePosted = true;
  auto alive = FLife.Watch();
  PostCall([this, alive] {
    if (!alive) return;
    // Cleared before the check, so changes made during Update schedule another one.
    FUpdatePosted = false;
    if (FForm.Form()->Menu() != FMenu.Get() || Signature() != FSignature) Update();
  });
}

void TspMainMenuBar::Update() {
  if (!FHost.WindowAlive()) return;
  // A skin in the middle of its change builds everything afresh when it is done.
  if (FHost.ChangingSkin()) return;
  auto alive = FLife.Watch();
  // An open menu or a running mode is ended before its items are destroyed; Exit can run the exit
  // handler, which may free the bar.
  if (FInMode || DownItem()) {
    Exit();
    if (!alive) return;
  }
  // Items are removed and rebuilt, and laid out again only on a skinned form.
  FHost.RemoveMainMenuItems();
  CreateItems();
  if (FForm.Skinned()) FHost.RelayoutMainMenu();
}

void TspMainMenuBar::Highlight(TspSkinMainMenuItem* item) {
  // Drawing can change the object list; once the token dies the loop stops before it touches freed
  // items.
  auto objects = FForm.ObjectsToken();
  for (TspSkinMainMenuItem* m : Items()) {
    if (m == item || !m->Active()) continue;
    m->SetLit(false);
    FForm.DrawSkinObject(m);
    if (!objects) return;
  }
  if (!item) return;
  item->SetLit(true);
  FForm.DrawSkinObject(item);
}

bool TspMainMenuBar::Open(TspSkinMainMenuItem* item) {
  auto alive = FLife.Watch();
  auto objects = FForm.ObjectsToken();
  // OnMainMenuEnter fires only when this opening starts the mode, not when the mode was already
  // on.
  const bool first = !FInMode;
  FInMode = true;
  Highlight(nullptr);
  if (!objects) return false;
  item->SetDown(true);
  if (!objects) return false;
  FHost.CaptureMainMenuItem(item);
  if (!FForm.PopupObjectMenu(item, item->MenuItem(), FForm.ObjectScreenRect(item->ObjectRect()),
                             PopupUp()))
    return false;
  if (!AfterPopup()) return false;
  // FInMode is checked again because the popup may already have ended the mode.
  if (first && FInMode && FForm.OnMainMenuEnter) {
    FForm.OnMainMenuEnter(&FForm);
    if (!alive) return false;
  }
  return objects.Alive();
}

bool TspMainMenuBar::AfterPopup() {
  auto objects = FForm.ObjectsToken();
  TspSkinMenu* menu = FHost.OpenedSkinMenu();
  if (menu && menu->Visible()) {
    // The open menu holds the pointer: moves and presses over the items come back here.
    auto alive = FLife.Watch();
    menu->OnPointerOutside = [this, alive](UINT msg, TPoint screen) {
      return alive && Pointer(msg, screen);
    };
  } else if (FForm.InMenu()) {
    FForm.SkinMenuClose();  // nothing to show
  }
  return objects.Alive();
}

bool TspMainMenuBar::Run(TspSkinMainMenuItem* item) {
  auto alive = FLife.Watch();
  auto objects = FForm.ObjectsToken();
  TMenuItem* mi = item->MenuItem();
  // Command and parent menu are read before Exit, since closing may free the item.
  const uint16_t command = mi ? mi->Command() : 0;
  TMenu* menu = mi ? mi->GetParentMenu() : nullptr;
  if (item->Down()) item->SetDown(false);
  if (!objects) return false;
  Exit();
  if (!alive) return false;
  // The handler may free the menu, the item or the form.
  const auto& menus = TMenu::AllMenus();
  // Runs only when the command is nonzero and its menu is still among all live menus.
  if (menu && command && std::find(menus.begin(), menus.end(), menu) != menus.end())
    menu->DispatchCommand(command);
  return alive && objects.Alive();
}

void TspMainMenuBar::Switch(TspSkinMainMenuItem* to, bool byKeyboard) {
  TspSkinMainMenuItem* from = DownItem();
  if (to == from || !to) return;
  auto alive = FLife.Watch();
  auto objects = FForm.ObjectsToken();
  TspSkinMenu* menu = FHost.OpenedSkinMenu();
  if (!to->HasSubItems()) {
    // Nothing to open there: the menu closes, the mode stays with that item lit.
    FKeepMode = true;
    if (menu && menu->Visible())
      menu->Hide();
    else if (FForm.InMenu())
      FForm.SkinMenuClose();
    if (!alive) return;
    FKeepMode = false;
    if (!objects || !FInMode) return;
    FHost.InstallMenuModeFilter();
    if (from && from->Down()) from->SetDown(false);
    if (!objects) return;
    Highlight(to);
    return;
  }
  // The open menu gives way to the next one without leaving the menu mode.
  FSwitching = true;
  // FSwitching is held from the old item's release until the new popup returns; each early return
  // resets it unless the bar itself is gone.
  if (from) from->SetDown(false);
  if (!objects) {
    if (alive) FSwitching = false;
    return;
  }
  Highlight(nullptr);
  if (objects) to->SetDown(true);
  if (!objects) {
    if (alive) FSwitching = false;
    return;
  }
  FHost.CaptureMainMenuItem(to);
  const bool ok =
      FForm.PopupObjectMenu(to, to->MenuItem(), FForm.ObjectScreenRect(to->ObjectRect()), PopupUp());
  if (!alive) return;
  FSwitching = false;
  if (!ok) return;
  (void)byKeyboard;  // the new menu lights its first item either way
  AfterPopup();
}

void TspMainMenuBar::Exit() {
  // Exit takes the first route that applies: hiding the visible popup, closing the form's menu
  // state, or, with items only lit, ending the mode here.
  TspSkinMenu* menu = FHost.OpenedSkinMenu();
  if (menu && menu->Visible()) {
    menu->Hide();  // its close ends the mode
    return;
  }
  if (FForm.InMenu()) {
    FForm.SkinMenuClose();
    return;
  }
  if (!FInMode) return;
  FHost.EndMenuMode();
  Leave();
}

void TspMainMenuBar::Leave() {
  // Leave runs once per mode; later calls do nothing.
  if (!FInMode) return;
  FInMode = false;
  auto alive = FLife.Watch();
  auto objects = FForm.ObjectsToken();
  for (TspSkinMainMenuItem* m : Items()) {
    // Items stay lit when they are down or are the form's active object.
    if (!m->Active() || m->Down() || IndexOf(m) == FForm.ActiveObject()) continue;
    m->SetLit(false);
    FForm.DrawSkinObject(m);
    if (!objects) break;
  }
  if (alive && FForm.OnMainMenuExit) FForm.OnMainMenuExit(&FForm);
}

std::vector<TspSkinMainMenuItem*> TspMainMenuBar::Reachable() const {
  std::vector<TspSkinMainMenuItem*> items;
  for (TspSkinMainMenuItem* m : Items())
    if (m->Visible() && m->Enabled() && FForm.IsObjectInRollUpState(*m)) items.push_back(m);
  return items;
}

bool TspMainMenuBar::EnterByKeyboard() {
  const std::vector<TspSkinMainMenuItem*> items = Reachable();
  if (items.empty()) return false;
  // A second F10 while in the mode leaves it.
  if (FInMode) {
    Exit();
    return true;
  }
  auto alive = FLife.Watch();
  FInMode = true;
  FHost.InstallMenuModeFilter();
  // The first reachable item is lit; no menu opens.
  Highlight(items.front());
  if (!alive) return true;
  if (FForm.OnMainMenuEnter) FForm.OnMainMenuEnter(&FForm);
  return true;
}

TspSkinMainMenuItem* TspMainMenuBar::ItemAt(TPoint screen) const {
  // Only points where this form's own window is topmost count.
  if (!FHost.WindowAlive() || WindowFromPoint(screen) != FForm.Handle()) return nullptr;
  TPoint p = screen;
  // Item rectangles are in window coordinates when the form draws its non-client area, else in
  // client coordinates.
  if (FForm.SupportNCArea())
    FForm.ScreenToWindowPoint(p);
  else
    ScreenToClient(FForm.Handle(), p);
  for (TspSkinMainMenuItem* m : Reachable())
    if (m->ObjectRect().Contains(p)) return m;
  return nullptr;
}

bool TspMainMenuBar::Pointer(UINT msg, TPoint screen) {
  if (!FInMode) return false;
  TspSkinMainMenuItem* hit = ItemAt(screen);
  if (!hit) return false;
  TspSkinMainMenuItem* down = DownItem();
  switch (msg) {
    case WM_MOUSEMOVE:
      // Moving onto another item carries the open popup over to it.
      if (hit != down) Switch(hit, false);
      return true;
    case WM_LBUTTONDOWN:
      // A second press on the open item closes its menu; on another item opens that one.
      if (hit == down)
        Exit();
      else
        Switch(hit, false);
      return true;
    case WM_LBUTTONUP:
      return true;  // the release of the press that opened the menu
    default:
      return false;
  }
}

void TspMainMenuBar::Move(int step) {
  const std::vector<TspSkinMainMenuItem*> items = Reachable();
  if (items.empty()) return;
  TspSkinMainMenuItem* current = DownItem();
  if (!current)
    for (TspSkinMainMenuItem* m : items)
      if (m->Active()) current = m;
  const auto it = std::find(items.begin(), items.end(), current);
  const int n = static_cast<int>(items.size());
  // The move wraps around the reachable items, starting from the open item or else the last lit
  // one. With no current item, +1 starts at the first item and -1 at the last: with 3 items, ((0 -
  // 1) % 3 + 3) % 3 = 2.
  const int at = it == items.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - items.begin());
  TspSkinMainMenuItem* next = items[static_cast<size_t>(((at + step) % n + n) % n)];
  // With a popup open the popup moves along; otherwise only the highlight moves.
  if (DownItem())
    Switch(next, true);
  else
    Highlight(next);
}

TspSkinMainMenuItem* TspMainMenuBar::ItemByAccelerator(uint32_t key) const {
  // ASCII keys are compared in upper case; a zero key matches nothing.
  key = key < 0x80 ? static_cast<uint32_t>(std::toupper(static_cast<int>(key))) : key;
  if (!key) return nullptr;
  for (TspSkinMainMenuItem* m : Reachable())
    if (m->Accelerator() == key) return m;
  return nullptr;
}

bool TspMainMenuBar::Choose(TspSkinMainMenuItem* item) {
  if (item->HasSubItems()) {
    if (DownItem()) {
      Switch(item, true);
      return true;
    }
    return Open(item);
  }
  return Run(item);
}

bool TspMainMenuBar::Key(unsigned vk, uint32_t character) {
  if (!FInMode) return false;
  TspSkinMenu* menu = FHost.OpenedSkinMenu();
  if (menu && menu->Visible()) {
    switch (vk) {
      case VK_LEFT:
        if (menu->PopupCount() > 1) return false;  // back to the parent menu
        Move(-1);
        return true;
      case VK_RIGHT: {
        // Into a sub-menu when the selected item has one; else on along the bar.
        TspSkinPopupWindow* w = menu->PopupWindow(menu->PopupCount() - 1);
        // An out-of-range active index goes straight on to the next bar item.
        if (w->ActiveItem() >= 0 && w->ActiveItem() < w->ItemCount()) {
          TMenuItem* mi = w->Item(w->ActiveItem())->MenuItem();
          // An enabled entry with children is left to the popup, which opens its sub-menu.
          if (mi && mi->Count() > 0 && mi->Enabled()) return false;
        }
        Move(1);
        return true;
      }
      case VK_F10:
        Exit();
        return true;
      default:
        return false;
    }
  }
  // Items lit, no menu open.
  TspSkinMainMenuItem* lit = nullptr;
  // The last lit item in list order is the one that Enter and the arrows act on.
  for (TspSkinMainMenuItem* m : Items())
    if (m->Active()) lit = m;
  switch (vk) {
    case VK_LEFT:
      Move(-1);
      return true;
    case VK_RIGHT:
      Move(1);
      return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
      if (lit) Choose(lit);
      return true;
    case VK_ESCAPE:
    case VK_F10:
      Exit();
      return true;
    // Modifier keys alone are swallowed without an accelerator lookup.
    case VK_MENU:
    case VK_SHIFT:
    case VK_CONTROL:
      return true;
    default:
      break;
  }
  if (TspSkinMainMenuItem* m = ItemByAccelerator(KeyCharacter(vk, character))) Choose(m);
  return true;  // the menu mode keeps every other key from the form
}

bool TspMainMenuBar::ShortCut(const TMessage& m) {
  // Only key-down messages count, and only when the bar has items.
  if ((m.Msg != WM_SYSKEYDOWN && m.Msg != WM_KEYDOWN) || Items().empty()) return false;
  const auto key = static_cast<unsigned>(m.WParam);
  // F10 alone, without Shift or Alt, toggles the keyboard mode; bit 0x8000 of GetKeyState means
  // the key is held.
  if (key == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000))
    return EnterByKeyboard();
  // Otherwise Alt must be held, and Alt+F4 is never taken here.
  if (!(GetKeyState(VK_MENU) & 0x8000) || key == VK_F4) return false;
  TspSkinMainMenuItem* item = ItemByAccelerator(KeyCharacter(key, 0));
  if (!item) return false;
  Choose(item);
  return true;
}

}  // namespace velvora::engine
