#include "engine/form/VelvoraMainMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLinks.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinData.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// The rectangle when it lies inside the picture; otherwise the empty rectangle.
TRect InPicture(const TRect& r, const TBitmap* picture) {
  if (r.IsEmpty() || !picture || r.Left < 0 || r.Top < 0 || r.Right > picture->Width() ||
      r.Bottom > picture->Height())
    return {};
  return r;
}

TCanvas& MeasureCanvas() {
  static TBitmap scratch(1, 1, TPixelFormat::pf32bit);
  static TCanvas c(scratch);
  return c;
}

uint32_t Upper(uint32_t c) {
  return c < 0x80 ? static_cast<uint32_t>(std::toupper(static_cast<int>(c))) : c;
}

// The character a key types for accelerators: the one it came with, else a letter or digit
// key's own (other virtual keys, F4 = 0x73 say, are no characters).
uint32_t KeyCharacter(unsigned vk, uint32_t character) {
  if (character) return character;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- the item

TspSkinMainMenuItem::TspSkinMainMenuItem(TspVelvora* parent, TspDataSkinMainMenuItem* d,
                                         TMenuItem* item)
    : TspActiveSkinObject(parent, d) {
  FMenuItem = item;
  if (item) {
    IDName = item->Name();
    Enabled = item->Enabled();
    if (!item->Hint().empty()) Hint = item->Hint();
  }
  OldEnabled = Enabled;
  Visible = true;
  if (!d) return;
  // Every state of an item is cut from its active picture; a rectangle outside it is none.
  SkinRect = InPicture(d->SkinRect, ActivePicture);
  ActiveSkinRect = InPicture(d->ActiveSkinRect, ActivePicture);
  DownRect = InPicture(d->DownRect, ActivePicture);
  if (DownRect.IsEmpty()) DownRect = !ActiveSkinRect.IsEmpty() ? ActiveSkinRect : SkinRect;
  if (ActiveSkinRect.IsEmpty()) Morphing = false;
  // The text area lies in the item's picture (a skin may give any numbers).
  TextRct = d->TextRct;
  TextRct = {std::clamp(TextRct.Left, 0, SkinRect.Width()), std::clamp(TextRct.Top, 0, SkinRect.Height()),
             std::clamp(TextRct.Right, 0, SkinRect.Width()), std::clamp(TextRct.Bottom, 0, SkinRect.Height())};
  if (TextRct.IsEmpty()) TextRct = {0, 0, SkinRect.Width(), SkinRect.Height()};
  LO = std::max(0, d->ItemLO);
  RO = std::max(0, d->ItemRO);
  FontName = d->FontName;
  FontHeight = d->FontHeight;
  FontStyle = d->FontStyle;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  DownFontColor = d->DownFontColor;
  UnEnabledFontColor = d->UnEnabledFontColor;
  ObjectRect = {};
}

bool TspSkinMainMenuItem::HasSubItems() const {
  const TMenuItem* m = FMenuItem.Get();
  if (!m) return false;
  for (int i = 0; i < m->Count(); ++i)
    if (m->Items(i)->Visible()) return true;
  return false;
}

uint32_t TspSkinMainMenuItem::Accelerator() const {
  const TMenuItem* m = FMenuItem.Get();
  return m ? Upper(GetHotkey(m->Caption())) : 0;
}

int TspSkinMainMenuItem::ItemWidth() const {
  if (SkinRect.IsEmpty()) return 0;
  TCanvas& c = MeasureCanvas();
  c.Font().SetName(FontName);
  c.Font().SetHeight(FontHeight);
  c.Font().SetStyle(FontStyle);
  const std::string text = FMenuItem ? StripHotkey(FMenuItem->Caption()) : std::string();
  return std::max(1, SkinRect.Width() - TextRct.Width() + c.TextWidth(text) + 2);
}

TColor TspSkinMainMenuItem::TextColour() const {
  if (FDown) return DownFontColor;
  if (Active) return ActiveFontColor;
  return FMenuItem && FMenuItem->Enabled() ? FontColor : UnEnabledFontColor;
}

TBitmap TspSkinMainMenuItem::Render(const TRect& source, TColor colour) const {
  const int w = ObjectRect.Width(), h = ObjectRect.Height();
  TBitmap b(w, h, TPixelFormat::pf24bit);
  TCanvas bc(b);
  if (ActivePicture && !source.IsEmpty()) {
    // The fixed ends of the picture at the item's ends, the middle repeated between them.
    TBitmap strip;
    CreateHSkinImage(std::min(LO, source.Width()), std::min(RO, source.Width()), strip,
                     *ActivePicture, source, w, h, false);
    if (!strip.Empty()) bc.StretchDraw({0, 0, w, h}, strip);
  }
  if (!FMenuItem) return b;
  TRect tr{TextRct.Left, TextRct.Top, TextRct.Right + (w - SkinRect.Width()), TextRct.Bottom};
  if (tr.IsEmpty()) tr = {0, 0, w, h};
  bc.Font().SetName(FontName);
  bc.Font().SetHeight(FontHeight);
  bc.Font().SetStyle(FontStyle);
  bc.Font().SetColor(colour);
  bc.SetBkMode(TRANSPARENT);
  bc.DrawText(FMenuItem->Caption(), tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  return b;
}

void TspSkinMainMenuItem::Draw(TCanvas& c, bool) {
  if (!HasSkin() || ObjectRect.IsEmpty() || SkinRect.IsEmpty()) return;
  if (!FDown && EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    const TColor normal = FMenuItem && FMenuItem->Enabled() ? FontColor : UnEnabledFontColor;
    DrawMorph(c, Render(SkinRect, normal), Render(ActiveSkinRect, ActiveFontColor));
    return;
  }
  const TRect& source = FDown                                    ? DownRect
                        : Active && !ActiveSkinRect.IsEmpty() ? ActiveSkinRect
                                                               : SkinRect;
  c.Draw(ObjectRect.Left, ObjectRect.Top, Render(source, TextColour()));
}

bool TspSkinMainMenuItem::CanMorphing() {
  if (FDown) return false;
  return TspActiveSkinObject::CanMorphing();
}

void TspSkinMainMenuItem::SetDown(bool value) {
  FDown = value;
  if (value) {
    Active = true;
    if (EnableMorphing()) FMorphKf = 1;
  } else {
    Active = FMouseIn;
    if (EnableMorphing()) FMorphKf = Active ? 1 : 0;
  }
  DrawSelf();
}

void TspSkinMainMenuItem::MouseDown(int x, int y, TMouseButton button) {
  if (!Enabled) return;
  auto t = Token();
  if (button == mbLeft && !FDown) {
    if (HasSubItems()) {
      if (!Parent->OpenMainMenuItem(this)) return;
    } else if (!Parent->RunMainMenuItem(this)) {
      return;
    }
  }
  if (!t) return;
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinMainMenuItem::MouseEnter() {
  FMouseIn = true;
  TspSkinMainMenuItem* down = Parent->DownMainMenuItem();
  if (down && down != this) {
    // Along the bar while a menu is open: this item's menu takes the other's place.
    Parent->SwitchMainMenuItem(this, false);
    return;
  }
  auto t = Token();
  for (const auto& o : Parent->ObjectList()) {
    auto* other = dynamic_cast<TspSkinMainMenuItem*>(o.get());
    if (other && other != this && other->Active && !other->FDown) {
      other->MouseLeave();
      if (!t) return;
    }
  }
  Active = true;
  Redraw();
  RaiseEnter();
}

void TspSkinMainMenuItem::MouseLeave() {
  FMouseIn = false;
  // A pressed item stays pressed while its menu is open; only its hover ends.
  if (!FDown) Active = false;
  if (FDown && EnableMorphing()) FMorphKf = 0;
  Redraw();
  RaiseLeave();
}

// ---------------------------------------------------------------- the form's side

namespace {
TspSkinMainMenuItem* AsItem(const std::unique_ptr<TspActiveSkinObject>& o) {
  return dynamic_cast<TspSkinMainMenuItem*>(o.get());
}
}  // namespace

std::vector<TspSkinMainMenuItem*> TspVelvora::MainMenuItems() const {
  std::vector<TspSkinMainMenuItem*> items;
  for (const auto& o : FObjects)
    if (auto* m = AsItem(o)) items.push_back(m);
  return items;
}

TspSkinMainMenuItem* TspVelvora::DownMainMenuItem() const {
  for (const auto& o : FObjects)
    if (auto* m = AsItem(o); m && m->Down()) return m;
  return nullptr;
}

std::string TspVelvora::MainMenuSignature() const {
  // What the items show: which top-level items, their captions and whether they work.
  std::string s;
  TMainMenu* menu = FForm->Menu();
  if (!menu) return s;
  for (TMenuItem* item : menu->MergedItems()) {
    if (!item->Visible()) continue;
    s += std::to_string(reinterpret_cast<uintptr_t>(item));
    s += item->Enabled() ? '+' : '-';
    s += item->Caption();
    s += '\n';
  }
  return s;
}

bool TspVelvora::MainMenuItemsWanted() const {
  if (!Skinned()) return false;
  if (FSupportNCArea && !FSD->SkinnableForm()) return false;
  return true;
}

void TspVelvora::CreateMainMenuItems() {
  TMainMenu* menu = FForm->Menu();
  if (FMainMenu.Get() != menu || !FMainMenuListening.Listening()) {
    FMainMenu = menu;
    FMainMenuListening = {};
    if (menu) {
      auto alive = FLife.Watch();
      FMainMenuListening = menu->ListenChanges([this, alive](TObject*) {
        if (alive) ScheduleMainMenuUpdate();
      });
    }
  }
  FMainMenuSignature = MainMenuSignature();
  if (!menu || !MainMenuItemsWanted()) return;
  const int index = FSD->GetIndex("MAINMENUITEM");
  auto* record = index >= 0 ? dynamic_cast<TspDataSkinMainMenuItem*>(
                                  FSD->ObjectList[static_cast<size_t>(index)].get())
                            : nullptr;
  if (!record) return;
  for (TMenuItem* item : menu->MergedItems())
    if (item->Visible())
      FObjects.push_back(std::make_unique<TspSkinMainMenuItem>(this, record, item));
}

void TspVelvora::ArrangeMainMenuItems() {
  const TspFormLayout& L = FLayout;
  // The form's menu may have been replaced: the items follow on the core's next turn.
  if (FForm->Menu() != FMainMenu.Get()) ScheduleMainMenuUpdate();
  int x = L.NewMainMenuRect.Left;
  for (const auto& o : FObjects) {
    auto* m = AsItem(o);
    if (!m) continue;
    const int w = m->ItemWidth();
    m->ObjectRect = {x, L.NewMainMenuRect.Top, x + w, L.NewMainMenuRect.Top + m->SkinRect.Height()};
    m->TempObjectRect = m->ObjectRect;
    x += w;
    const bool fits =
        !L.NewMainMenuRect.IsEmpty() && m->ObjectRect.Right <= L.NewMainMenuRect.Right;
    if (!fits && m->Visible) {
      // Out of room: hidden and dead to the pointer until it fits again.
      m->OldEnabled = m->Enabled;
      m->Enabled = false;
      m->Visible = false;
    } else if (fits && !m->Visible) {
      m->Visible = true;
      m->Enabled = m->OldEnabled;
    }
  }
}

void TspVelvora::ScheduleMainMenuUpdate() {
  if (FMainMenuUpdatePosted) return;
  FMainMenuUpdatePosted = true;
  auto alive = FLife.Watch();
  PostCall([this, alive] {
    if (!alive) return;
    FMainMenuUpdatePosted = false;
    if (FForm->Menu() != FMainMenu.Get() || MainMenuSignature() != FMainMenuSignature)
      UpdateMainMenuItems();
  });
}

void TspVelvora::UpdateMainMenuItems() {
  if (!FWindowLife.Alive()) return;
  // A skin in the middle of its change builds everything afresh when it is done.
  if (FStopPainting || (FSD && FSD->ChangeSkinDataProcess)) return;
  auto alive = FLife.Watch();
  if (FInMainMenu || DownMainMenuItem()) {
    ExitMainMenu();
    if (!alive) return;
  }
  const auto first = std::find_if(FObjects.begin(), FObjects.end(),
                                  [](const auto& o) { return AsItem(o) != nullptr; });
  const int from = static_cast<int>(first - FObjects.begin());
  // Whatever an item was doing stops with it: every object's token turns.
  FObjectsLife.Renew();
  FTracker.ResetFrom(from);
  FObjects.erase(std::remove_if(FObjects.begin(), FObjects.end(),
                                [](const auto& o) { return AsItem(o) != nullptr; }),
                 FObjects.end());
  CreateMainMenuItems();
  if (!Skinned()) return;
  TakeWindowSize();
  CalcSkinRects();
  ArrangeObjects();
  if (FSupportNCArea)
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  else
    InvalidateRect(FHandle, nullptr, false);
}

void TspVelvora::HighlightMainMenuItem(TspSkinMainMenuItem* item) {
  auto objects = FObjectsLife.Watch();
  for (TspSkinMainMenuItem* m : MainMenuItems()) {
    if (m == item || !m->Active) continue;
    m->Active = false;
    DrawSkinObject(m);
    if (!objects) return;
  }
  if (!item) return;
  item->Active = true;
  DrawSkinObject(item);
}

bool TspVelvora::OpenMainMenuItem(TspSkinMainMenuItem* item) {
  auto alive = FLife.Watch();
  auto objects = FObjectsLife.Watch();
  const bool first = !FInMainMenu;
  FInMainMenu = true;
  HighlightMainMenuItem(nullptr);
  if (!objects) return false;
  item->SetDown(true);
  if (!objects) return false;
  FTracker.CaptureFor(ObjectIndex(item));
  if (!PopupObjectMenu(item, item->MenuItem(), ObjectScreenRect(item->ObjectRect),
                       FSD && FSD->MainMenuPopupUp))
    return false;
  if (!AfterMainMenuPopup()) return false;
  if (first && FInMainMenu && OnMainMenuEnter) {
    OnMainMenuEnter(this);
    if (!alive) return false;
  }
  return objects.Alive();
}

bool TspVelvora::AfterMainMenuPopup() {
  auto objects = FObjectsLife.Watch();
  TspSkinMenu* menu = FLinks ? FLinks->Menu.Get() : nullptr;
  if (menu && menu->Visible()) {
    // The open menu holds the pointer: moves and presses over the items come back here.
    auto alive = FLife.Watch();
    menu->OnPointerOutside = [this, alive](UINT msg, TPoint screen) {
      return alive && MainMenuPointer(msg, screen);
    };
  } else if (FInMenu) {
    SkinMenuClose();  // nothing to show
  }
  return objects.Alive();
}

bool TspVelvora::RunMainMenuItem(TspSkinMainMenuItem* item) {
  auto alive = FLife.Watch();
  auto objects = FObjectsLife.Watch();
  TMenuItem* mi = item->MenuItem();
  const uint16_t command = mi ? mi->Command() : 0;
  TMenu* menu = mi ? mi->GetParentMenu() : nullptr;
  if (item->Down()) item->SetDown(false);
  if (!objects) return false;
  ExitMainMenu();
  if (!alive) return false;
  // The handler may free the menu, the item or the form.
  const auto& menus = TMenu::AllMenus();
  if (menu && command && std::find(menus.begin(), menus.end(), menu) != menus.end())
    menu->DispatchCommand(command);
  return alive && objects.Alive();
}

void TspVelvora::SwitchMainMenuItem(TspSkinMainMenuItem* to, bool byKeyboard) {
  TspSkinMainMenuItem* from = DownMainMenuItem();
  if (to == from || !to) return;
  auto alive = FLife.Watch();
  auto objects = FObjectsLife.Watch();
  TspSkinMenu* menu = FLinks ? FLinks->Menu.Get() : nullptr;
  if (!to->HasSubItems()) {
    // Nothing to open there: the menu closes, the mode stays with that item lit.
    FMainMenuKeepMode = true;
    if (menu && menu->Visible())
      menu->Hide();
    else if (FInMenu)
      SkinMenuClose();
    if (!alive) return;
    FMainMenuKeepMode = false;
    if (!objects || !FInMainMenu) return;
    InstallMenuModeFilter();
    if (from && from->Down()) from->SetDown(false);
    if (!objects) return;
    HighlightMainMenuItem(to);
    return;
  }
  // The open menu gives way to the next one without leaving the menu mode.
  FMainMenuSwitching = true;
  if (from) from->SetDown(false);
  if (!objects) {
    if (alive) FMainMenuSwitching = false;
    return;
  }
  HighlightMainMenuItem(nullptr);
  if (objects) to->SetDown(true);
  if (!objects) {
    if (alive) FMainMenuSwitching = false;
    return;
  }
  FTracker.CaptureFor(ObjectIndex(to));
  const bool ok = PopupObjectMenu(to, to->MenuItem(), ObjectScreenRect(to->ObjectRect),
                                  FSD && FSD->MainMenuPopupUp);
  if (!alive) return;
  FMainMenuSwitching = false;
  if (!ok) return;
  (void)byKeyboard;  // the new menu lights its first item either way
  AfterMainMenuPopup();
}

void TspVelvora::ExitMainMenu() {
  TspSkinMenu* menu = FLinks ? FLinks->Menu.Get() : nullptr;
  if (menu && menu->Visible()) {
    menu->Hide();  // its close ends the mode
    return;
  }
  if (FInMenu) {
    SkinMenuClose();
    return;
  }
  if (!FInMainMenu) return;
  EndMenuMode();
  LeaveMainMenuMode();
}

void TspVelvora::LeaveMainMenuMode() {
  if (!FInMainMenu) return;
  FInMainMenu = false;
  auto alive = FLife.Watch();
  auto objects = FObjectsLife.Watch();
  for (TspSkinMainMenuItem* m : MainMenuItems()) {
    if (!m->Active || m->Down() || ObjectIndex(m) == FTracker.Hot()) continue;
    m->Active = false;
    DrawSkinObject(m);
    if (!objects) break;
  }
  if (alive && OnMainMenuExit) OnMainMenuExit(this);
}

int TspVelvora::ObjectIndex(const TspActiveSkinObject* o) const {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i].get() == o) return static_cast<int>(i);
  return -1;
}

bool TspVelvora::EnterMainMenuByKeyboard() {
  std::vector<TspSkinMainMenuItem*> items;
  for (TspSkinMainMenuItem* m : MainMenuItems())
    if (m->Visible && m->Enabled && IsObjectInRollUpState(*m)) items.push_back(m);
  if (items.empty()) return false;
  if (FInMainMenu) {
    ExitMainMenu();
    return true;
  }
  auto alive = FLife.Watch();
  FInMainMenu = true;
  InstallMenuModeFilter();
  HighlightMainMenuItem(items.front());
  if (!alive) return true;
  if (OnMainMenuEnter) OnMainMenuEnter(this);
  return true;
}

TspSkinMainMenuItem* TspVelvora::MainMenuItemAt(TPoint screen) const {
  if (!FWindowLife.Alive() || WindowFromPoint(screen) != FHandle) return nullptr;
  TPoint p = screen;
  if (FSupportNCArea)
    ScreenToWindowPoint(p);
  else
    ScreenToClient(FHandle, p);
  for (TspSkinMainMenuItem* m : MainMenuItems())
    if (m->Visible && m->Enabled && IsObjectInRollUpState(*m) && m->ObjectRect.Contains(p))
      return m;
  return nullptr;
}

bool TspVelvora::MainMenuPointer(UINT msg, TPoint screen) {
  if (!FInMainMenu) return false;
  TspSkinMainMenuItem* hit = MainMenuItemAt(screen);
  if (!hit) return false;
  TspSkinMainMenuItem* down = DownMainMenuItem();
  switch (msg) {
    case WM_MOUSEMOVE:
      if (hit != down) SwitchMainMenuItem(hit, false);
      return true;
    case WM_LBUTTONDOWN:
      // A second press on the open item closes its menu; on another item opens that one.
      if (hit == down)
        ExitMainMenu();
      else
        SwitchMainMenuItem(hit, false);
      return true;
    case WM_LBUTTONUP: return true;  // the release of the press that opened the menu
    default: return false;
  }
}

void TspVelvora::MoveMainMenu(int step) {
  std::vector<TspSkinMainMenuItem*> items;
  for (TspSkinMainMenuItem* m : MainMenuItems())
    if (m->Visible && m->Enabled && IsObjectInRollUpState(*m)) items.push_back(m);
  if (items.empty()) return;
  TspSkinMainMenuItem* current = DownMainMenuItem();
  if (!current)
    for (TspSkinMainMenuItem* m : items)
      if (m->Active) current = m;
  const auto it = std::find(items.begin(), items.end(), current);
  const int n = static_cast<int>(items.size());
  const int at = it == items.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - items.begin());
  TspSkinMainMenuItem* next = items[static_cast<size_t>(((at + step) % n + n) % n)];
  if (DownMainMenuItem())
    SwitchMainMenuItem(next, true);
  else
    HighlightMainMenuItem(next);
}

TspSkinMainMenuItem* TspVelvora::MainMenuItemByAccelerator(uint32_t key) const {
  key = key < 0x80 ? static_cast<uint32_t>(std::toupper(static_cast<int>(key))) : key;
  if (!key) return nullptr;
  for (TspSkinMainMenuItem* m : MainMenuItems())
    if (m->Visible && m->Enabled && IsObjectInRollUpState(*m) && m->Accelerator() == key) return m;
  return nullptr;
}

bool TspVelvora::ChooseMainMenuItem(TspSkinMainMenuItem* item) {
  if (item->HasSubItems()) {
    if (DownMainMenuItem()) {
      SwitchMainMenuItem(item, true);
      return true;
    }
    return OpenMainMenuItem(item);
  }
  return RunMainMenuItem(item);
}

bool TspVelvora::MainMenuKey(unsigned vk, uint32_t character) {
  if (!FInMainMenu) return false;
  TspSkinMenu* menu = FLinks ? FLinks->Menu.Get() : nullptr;
  if (menu && menu->Visible()) {
    switch (vk) {
      case VK_LEFT:
        if (menu->PopupCount() > 1) return false;  // back to the parent menu
        MoveMainMenu(-1);
        return true;
      case VK_RIGHT: {
        // Into a sub-menu when the selected item has one; else on along the bar.
        TspSkinPopupWindow* w = menu->PopupWindow(menu->PopupCount() - 1);
        if (w->ActiveItem >= 0 && w->ActiveItem < w->ItemCount()) {
          TMenuItem* mi = w->Item(w->ActiveItem)->MenuItem;
          if (mi && mi->Count() > 0 && mi->Enabled()) return false;
        }
        MoveMainMenu(1);
        return true;
      }
      case VK_F10:
        ExitMainMenu();
        return true;
      default: return false;
    }
  }
  // Items lit, no menu open.
  TspSkinMainMenuItem* lit = nullptr;
  for (TspSkinMainMenuItem* m : MainMenuItems())
    if (m->Active) lit = m;
  switch (vk) {
    case VK_LEFT: MoveMainMenu(-1); return true;
    case VK_RIGHT: MoveMainMenu(1); return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
      if (lit) ChooseMainMenuItem(lit);
      return true;
    case VK_ESCAPE:
    case VK_F10: ExitMainMenu(); return true;
    case VK_MENU:
    case VK_SHIFT:
    case VK_CONTROL: return true;
    default: break;
  }
  if (TspSkinMainMenuItem* m = MainMenuItemByAccelerator(KeyCharacter(vk, character)))
    ChooseMainMenuItem(m);
  return true;  // the menu mode keeps every other key from the form
}

bool TspVelvora::MainMenuShortCut(const TMessage& m) {
  if ((m.Msg != WM_SYSKEYDOWN && m.Msg != WM_KEYDOWN) || MainMenuItems().empty()) return false;
  const auto key = static_cast<unsigned>(m.WParam);
  if (key == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000))
    return EnterMainMenuByKeyboard();
  if (!(GetKeyState(VK_MENU) & 0x8000) || key == VK_F4) return false;
  TspSkinMainMenuItem* item = MainMenuItemByAccelerator(KeyCharacter(key, 0));
  if (!item) return false;
  ChooseMainMenuItem(item);
  return true;
}

}  // namespace velvora::engine
