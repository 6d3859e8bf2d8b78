#include "engine/form/VelvoraLinks.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Menu.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
constexpr UINT kParentNotify = 0x0210;
}  // namespace

// ---------------------------------------------------------------- glow

void TspGlowLayerLink::ShowGlow(int x, int y, const TBitmap& picture, const TBitmap* mask,
                                int alpha) {
  if (!FManager || picture.Width() <= 0 || picture.Height() <= 0) return;
  if (mask && mask->Width() == picture.Width() && mask->Height() == picture.Height()) {
    FManager->Show(x, y, picture, *mask, alpha);
    return;
  }
  // No usable mask: the whole picture at the glow's alpha.
  TBitmap white(picture.Width(), picture.Height(), TPixelFormat::pf32bit);
  for (int row = 0; row < white.Height(); ++row) {
    uint32_t* p = white.ScanLine(row);
    std::fill(p, p + white.Width(), 0xFFFFFFFFu);
  }
  FManager->Show(x, y, picture, white, alpha);
}

void TspGlowLayerLink::HideGlow() {
  if (FManager && FManager->IsVisible()) FManager->Hide();
}

// ---------------------------------------------------------------- object hints

TspSkinHint* TspObjectHintLink::Find() const {
  auto search = [](TComponent* c) -> TspSkinHint* {
    if (!c) return nullptr;
    for (TComponent* k : c->Components())
      if (auto* h = dynamic_cast<TspSkinHint*>(k); h && h->Active()) return h;
    return nullptr;
  };
  if (TspSkinHint* h = search(FForm)) return h;
  return search(Application().MainForm());
}

void TspObjectHintLink::ShowObjectHint(const std::string& text, TPoint) {
  // Below the pointer after the hint pause, like a control's hint.
  if (TspSkinHint* h = Find()) h->ActivateHint2(text);
}

void TspObjectHintLink::HideObjectHint() {
  if (TspSkinHint* h = Find()) h->HideHint();
}

// ---------------------------------------------------------------- the form's side

void TspVelvora::CreateLinks() {
  FLinks = std::make_unique<TspVelvoraLinks>();
  FLinks->Glow = std::make_unique<TspGlowLayerLink>(new TspLayerManager(this));
  FLinks->MenuGlow = std::make_unique<TspGlowLayerLink>(new TspLayerManager(this));
  FLinks->Hint = std::make_unique<TspObjectHintLink>(FForm);
  FGlowLayer = FLinks->Glow.get();
  FMenuGlowLayer = FLinks->MenuGlow.get();
  FSkinHint = FLinks->Hint.get();
  FMenuPopup = [this](TMenuItem* items, const TRect& screenRect, bool popupUp) {
    // Stays open: the menu sends WM_MENUCLOSED to the form when it closes.
    if (TspSkinMenu* menu = HostSkinMenu())
      menu->Popup(FForm, HostMenusSkinData(), popupUp, items, screenRect);
  };
}

void TspVelvora::DestroyLinks() {
  if (!FLinks) return;
  // The open menu, if any, closes with its component, without telling a form that is going.
  EndMenuMode();
  if (FGlowLayer == FLinks->Glow.get()) FGlowLayer = nullptr;
  if (FMenuGlowLayer == FLinks->MenuGlow.get()) FMenuGlowLayer = nullptr;
  if (FSkinHint == FLinks->Hint.get()) FSkinHint = nullptr;
  FMenuPopup = nullptr;
  FLinks.reset();  // the managers and the menu are components of ours and go with us
}

TspSkinMenu* TspVelvora::HostSkinMenu() {
  if (!FLinks) return nullptr;  // on the way out
  if (!FLinks->Menu) {
    FLinks->Menu = new TspSkinMenu(this, FForm);
    // The menu mode feeds the keys itself.
    FLinks->Menu->SetHookKeyboard(false);
  }
  return FLinks->Menu;
}

void TspVelvora::SkinMenuOpen() {
  InstallMenuModeFilter();
  if (FInMenu) return;
  FInMenu = true;
  if (OnSkinMenuOpen) OnSkinMenuOpen(this);
}

void TspVelvora::InstallMenuModeFilter() {
  if (!FLinks || FLinks->MenuMode.Installed()) return;
  // Removed when the menu mode ends (or the component goes), in whatever order other
  // filters come and go; closing the menu below ends it: return at once after that.
  FLinks->MenuMode = Application().AddMessageFilter([this](MSG& msg, bool& handled) {
    if (!FLinks) return;
    TspSkinMenu* menu = FLinks->Menu;
    const bool open = menu && menu->Visible();
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Main-menu mode moves along the items first; every key then stays in the mode.
        if (FMainMenuBar.InMode() &&
            FMainMenuBar.Key(static_cast<unsigned>(msg.wParam), msg.character)) {
          handled = true;
          return;
        }
        if (open) {
          handled = true;
          menu->PopupKeyDown(static_cast<unsigned>(msg.wParam), msg.character);
          return;
        }
        break;
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_KEYUP:
      case WM_SYSKEYUP:
        if (open || FMainMenuBar.InMode()) {
          handled = true;
          return;
        }
        break;
      case WM_MOUSEWHEEL:
        if (FInMenu) {
          handled = true;
          return;
        }
        break;
      default: break;
    }
  });
}

void TspVelvora::EndMenuMode() {
  if (FLinks) FLinks->MenuMode.Remove();
}

bool TspVelvora::CheckMenuMode(UINT msg) {
  switch (msg) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
    case WM_MOUSEACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case kParentNotify: break;
    default: return true;
  }
  auto alive = FLife.Watch();
  if (FShowObjectHint && FSkinHint) FSkinHint->HideObjectHint();
  if (!alive) return false;
  TspSkinMenu* menu = FLinks ? FLinks->Menu.Get() : nullptr;
  if (menu && menu->Visible())
    menu->Hide();
  else if (FInMenu)
    SkinMenuClose();
  else if (FMainMenuBar.InMode())
    FMainMenuBar.Exit();
  return alive.Alive();
}

void TspVelvora::PopupSkinMenu(TMenu* AMenu, TPoint P) { PopupSkinMenu1(AMenu, {P.X, P.Y, P.X, P.Y}, false); }

void TspVelvora::PopupSkinMenu1(TMenu* AMenu, const TRect& R, bool PopupUp) {
  TspSkinMenu* menu = AMenu ? HostSkinMenu() : nullptr;
  if (!menu) return;
  auto alive = FLife.Watch();
  if (menu->Visible()) {
    menu->Hide();
    if (!alive) return;
  }
  SkinMenuOpen();
  if (!alive) return;
  menu->Popup(FForm, HostMenusSkinData(), PopupUp, &AMenu->Items(), R);
  if (alive && !menu->Visible() && FInMenu) SkinMenuClose();  // nothing to show
}

}  // namespace velvora::engine
