#pragma once
// Skinned popup menus. TspSkinMenu owns the chain of open popup windows of one form (root
// first); each TspSkinPopupWindow shows the visible sub-items of one TMenuItem as
// TspSkinMenuItem objects, drawn from the skin's POPUPWINDOW record and its "menuitem" object,
// or in a plain look with system colours when the skin has neither. TspSkinPopupMenu is the
// component programs place on forms.
//
//   auto* menu = new TspSkinPopupMenu(form);
//   menu->SetSkinData(skin);            // without a skinned form to take it from
//   menu->Items().Add(item);
//   menu->Popup(x, y);                  // or PopupFromRect(buttonRect, true) to open above
//
// While a menu is open the root window holds the pointer capture (a press outside closes the
// whole menu) and an application message filter feeds keys to the deepest window. A change of
// the skin data (or its end) closes the open menu first: windows and items borrow its pictures
// and records only while open. A chosen
// item runs after every window is gone: WM_MENUCLOSED (1228) goes to the opener and the form
// first, then the item's command, then WM_AFTERDISPATCH (1229) to the opener.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinLink.h"
#include "platform/graphics/Font.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

using platform::HWND;
using platform::UINT;
using platform::UINT_PTR;

class TspSkinData;
class TspDataSkinMenuItem;
class TspDataSkinPopupWindow;
class TspSkinMenu;
class TspSkinPopupWindow;

// One shown entry of a popup window.
class TspSkinMenuItem {
 public:
  TspSkinMenuItem(TspSkinPopupWindow* parent, const TspDataSkinMenuItem* data,
                  platform::TMenuItem* menuItem);

  // The item's picture at its ObjectRect size, drawn into the window buffer at ObjectRect.
  void Draw(TCanvas& c);
  void MouseDown();
  void MouseEnter(bool kb);
  void MouseLeave();

  bool IsSeparator() const;
  // Enabled and not a separator: the keyboard and the pointer may select it.
  bool Selectable() const;
  int Height() const;

  TspSkinPopupWindow* Parent() const { return FParent; }
  // The skin's item record, null for the plain look.
  const TspDataSkinMenuItem* Record() const { return FData; }
  // Null once the program freed it.
  platform::TMenuItem* MenuItem() const { return FMenuItem.Get(); }
  // Where the window shows it (client coordinates).
  const TRect& ObjectRect() const { return FObjectRect; }
  // Under the pointer or the keyboard selection.
  bool Active() const { return FActive; }
  // Its sub-menu is open.
  bool Down() const { return FDown; }
  // Inside the window's visible rows (the popup window scrolls them).
  bool Visible() const { return FVisible; }
  // Selected by the keyboard (or on opening) and not yet entered by the pointer: the first
  // move onto it opens its sub-menu.
  bool WaitCommand() const { return FWaitCommand; }
  // Animation frame: 1..FrameCount show frames of the record's AnimateSkinRect; 0 is the
  // normal picture, FrameCount + 1 the active one.
  int CurrentFrame() const { return FCurrentFrame; }
  bool CanAnimate() const;

 private:
  friend class TspSkinPopupWindow;
  friend class TspSkinMenu;
  void DrawSkinned(TBitmap& b, bool resize);
  // A header item ("-word-", disabled) from the skin's header record; false without one.
  bool DrawHeader(TBitmap& b);
  void DefaultDraw(TBitmap& b);
  void DrawContent(TCanvas& c, const TRect& textRect, int glyphWidth, const TRect& imageRect,
                   TColor textColor, bool plain);
  bool CanMorph() const;
  void StartEffect();

  TspSkinPopupWindow* FParent;
  const TspDataSkinMenuItem* FData;  // null: plain look
  const TBitmap* FPicture;           // the record's picture, null when its index is bad
  platform::TComponentRef<platform::TMenuItem> FMenuItem;
  TRect FObjectRect;
  bool FActive = false;
  bool FDown = false;
  bool FWaitCommand = false;
  int FCurrentFrame = 0;
  // Copies of the record's rectangles (emptied when the picture is missing): the shared skin
  // record is never changed.
  TRect FSkinRect, FActiveSkinRect;
  bool FVisible = true;
  double FMorphKf = 0;
};

class TspSkinPopupWindow : public platform::TCustomControl {
 public:
  static constexpr UINT_PTR kScrollTimer = 1, kMorphTimer = 2, kFadeTimer = 3;
  static constexpr unsigned kFadeInterval = 5;
  static constexpr int kMarker = 10;  // height of a scroll marker

  TspSkinPopupWindow(TspSkinMenu* menu, const TspDataSkinPopupWindow* pw);
  ~TspSkinPopupWindow() override;

  // Opens the visible sub-items of item from startIndex at the screen rectangle r (beside it
  // for a sub-menu). False when there is nothing to show. Show2 merges two items' sub-items by
  // GroupIndex.
  bool Show(const TRect& r, platform::TMenuItem* item, bool popupUp, bool popupByItem,
            int startIndex);
  bool Show2(const TRect& r, platform::TMenuItem* item, platform::TMenuItem* item2, bool popupUp,
             bool popupByItem, int startIndex);
  void HideWindow();
  // The window picture at its size (what WM_PAINT puts on the screen).
  TBitmap RenderBuffer();
  // A key for this window (virtual-key code, and the character it types when known).
  void PopupKeyDown(unsigned charCode, uint32_t character = 0);
  // Pointer at a client point.
  void TrackPoint(TPoint p);
  void ReleaseAt(TPoint p);
  void StopScroll();

  int ItemCount() const { return static_cast<int>(ItemList.size()); }
  TspSkinMenuItem* Item(int i) const { return ItemList.at(static_cast<size_t>(i)).get(); }
  int IndexOfItem(const TspSkinMenuItem* item) const;
  TRect ScreenRectOf(const TspSkinMenuItem* item);
  void RedrawItem(TspSkinMenuItem* item);

  // The keyboard or pointer selection, -1 for none.
  int ActiveItem() const { return FActiveItem; }
  // The rows shown when the window scrolls: from VisibleStartIndex, VisibleCount of them.
  int VisibleStartIndex() const { return FVisibleStartIndex; }
  int VisibleCount() const { return FVisibleCount; }
  // Too many items for the window: scroll markers above and below the rows.
  bool Scrolling() const { return FScroll; }
  // 0, or the marker the pointer rests on (1 up, 2 down) while the rows scroll.
  int ScrollCode() const { return FScrollCode; }
  // Where the items go (client coordinates).
  const TRect& ItemsRect() const { return FItemsRect; }
  TspSkinMenu* Menu() const { return FMenu; }
  // The skin's frame and item records in use; null for the plain look.
  const TspDataSkinPopupWindow* FrameRecord() const { return FPW; }
  const TspDataSkinMenuItem* ItemRecord() const { return FItemRecord; }
  const platform::TFont& ItemFont() const { return FItemFont; }
  bool AlphaBlend() const { return FAlphaBlend; }
  bool Fading() const { return FFading; }
  uint8_t Opacity() const { return FOpacity; }

 protected:
  std::string WindowClassName() const override { return "TspSkinPopupWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;
  void Paint() override;

 private:
  friend class TspSkinMenuItem;
  bool Open(const TRect& r, bool popupUp, bool popupByItem);
  void CreateItems(const std::vector<platform::TMenuItem*>& items, int startIndex);
  void SizeWindow(int& w, int& h);
  void ArrangeItems();
  int LastStartIndex() const;
  bool CanScrollUp() const { return FScroll && FVisibleStartIndex > 0; }
  bool CanScrollDown() const;
  TRect UpMarker() const;
  TRect DownMarker() const;
  void CalcPopupPosition(const TRect& r, bool popupUp, bool popupByItem, int w, int h);
  void DrawFrame(TBitmap& b);
  void DrawMarker(TCanvas& c, const TRect& r, bool up, const TBitmap& frame);
  void SetActive(int index, bool kb);
  void EnsureVisible(int index, bool wrapped);
  void ScrollStep();
  void MorphStep();
  void FadeStep();

  std::vector<std::unique_ptr<TspSkinMenuItem>> ItemList;
  TspSkinMenu* FMenu;
  TspSkinData* FSD;
  const TspDataSkinPopupWindow* FPW;  // null: plain frame
  const TspDataSkinMenuItem* FItemRecord = nullptr;
  const TBitmap* FWindowPicture = nullptr;
  const TBitmap* FMaskPicture = nullptr;
  platform::TImageList* FImages = nullptr;
  platform::TFont FItemFont;
  int FActiveItem = -1;
  int FVisibleStartIndex = 0;
  int FVisibleCount = 0;
  bool FScroll = false;
  bool FScrollByCount = false;  // scrolls because of the menu's item limit, not the screen
  int FScrollCode = 0;
  TRect FItemsRect;
  int FShowX = 0, FShowY = 0;
  int FGlyphWidth = 16;
  bool FAlphaBlend = false;
  uint8_t FAlphaBlendValue = 200;
  bool FAlphaBlendAnimation = false;
  TspSkinGeometry FGeometry, FNewGeometry;
  TBitmap FPaintBuffer;  // the frame without items, under transparent items
  TRect FWorkArea;
  bool FFading = false;
  uint8_t FOpacity = 255;
};

// What the skinned form component offers popup menus: its skin menu, the skin menus use, and
// its menu mode. A TspSkinPopupMenu looks for a component implementing it on its form.
class IspSkinMenuHost {
 public:
  virtual TspSkinMenu* HostSkinMenu() = 0;
  virtual TspSkinData* HostMenusSkinData() = 0;
  virtual void SkinMenuOpen() = 0;
  virtual void SkinMenuClose() = 0;

 protected:
  ~IspSkinMenuHost() = default;
};

class TspSkinMenu : public platform::TComponent {
 public:
  static constexpr unsigned kSubMenuDelay = 500;

  TspSkinMenu(platform::TComponent* owner, platform::TForm* form);
  ~TspSkinMenu() override;

  // Opens item's sub-items from startIndex at the screen rectangle r (below it, or above it
  // with popupUp); popupCtrl is told when the menu closes. A point is the empty rectangle there.
  void Popup(platform::TControl* popupCtrl, TspSkinData* skinData, bool popupUp,
             platform::TMenuItem* item, const TRect& r, int startIndex = 0);
  // The same with item2's sub-items merged in (items of item whose GroupIndex item2 also has
  // are left out; the rest sorted by GroupIndex).
  void Popup2(platform::TControl* popupCtrl, TspSkinData* skinData, bool popupUp,
              platform::TMenuItem* item, platform::TMenuItem* item2, const TRect& r,
              int startIndex = 0);
  // Closes every window.
  void Hide();
  void CloseFrom(int index);
  bool Visible() const { return FVisible; }
  // The open windows, root first.
  int PopupCount() const { return static_cast<int>(FPopupList.size()); }
  TspSkinPopupWindow* PopupWindow(int i) const {
    return FPopupList.at(static_cast<size_t>(i)).get();
  }
  // Keys for the deepest window (the form's menu mode feeds them when it has its own hook).
  void PopupKeyDown(unsigned charCode, uint32_t character = 0);
  // Hover (click false) or click on an item of window.
  void ProcessMenuItem(TspSkinPopupWindow* window, TspSkinMenuItem* item, bool kb, bool click);
  void CancelWait();
  // Pointer input the root window captured, in screen coordinates.
  void PointerMessage(UINT msg, TPoint screen);

  // --- Settings (the form component passes its own on)
  platform::TFont& DefaultMenuItemFont() { return FDefaultMenuItemFont; }
  int DefaultMenuItemHeight() const { return FDefaultMenuItemHeight; }
  void SetDefaultMenuItemHeight(int h) { FDefaultMenuItemHeight = std::max(1, h); }
  // Options read when a window opens.
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool v) { FUseSkinFont = v; }
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool v) { FUseSkinSize = v; }
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool v) { FAlphaBlend = v; }
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t v) { FAlphaBlendValue = v; }
  bool AlphaBlendAnimation() const { return FAlphaBlendAnimation; }
  void SetAlphaBlendAnimation(bool v) { FAlphaBlendAnimation = v; }
  // More items than this (when positive) scroll inside the window.
  int MaxMenuItemsInWindow() const { return FMaxMenuItemsInWindow; }
  void SetMaxMenuItemsInWindow(int n) { FMaxMenuItemsInWindow = n; }
  // Install the application message hook for keys while open (off when the form's menu mode
  // feeds PopupKeyDown itself); read when the menu opens.
  bool HookKeyboard() const { return FHookKeyboard; }
  void SetHookKeyboard(bool v) { FHookKeyboard = v; }

  platform::TControl* PopupCtrl() const { return FPopupCtrl.Get(); }
  platform::TForm* Form() const { return FForm.Get(); }
  TspSkinData* SkinData() const { return FSkinData.SkinData(); }
  const TRect& WorkArea() const { return FWorkArea; }
  bool First() const { return FFirst; }
  // Fired once when the menu closes, then cleared.
  platform::TNotifyEvent OnMenuClose;
  // Pointer input the open menu captured outside all of its windows (screen coordinates):
  // true when the opener took it (a menu bar moving to its next item), and the menu then
  // does nothing more with it. Cleared when the menu closes.
  std::function<bool(UINT msg, TPoint screen)> OnPointerOutside;

 private:
  friend class TspSkinPopupWindow;
  friend class TspSkinMenuItem;
  void Open(platform::TControl* popupCtrl, TspSkinData* skinData, bool popupUp,
            platform::TMenuItem* item, platform::TMenuItem* item2, const TRect& r, int startIndex);
  bool OpenWindow(const TRect& r, platform::TMenuItem* item, platform::TMenuItem* item2,
                  bool popupUp, bool popupByItem, int startIndex);
  void SetPopupCtrl(platform::TControl* c);
  void SetDCtrl(platform::TControl* c);
  void SetSkinData(TspSkinData* sd);
  void WaitTimerFired();
  void InstallHook();
  void CaptureChanged(HWND newCapture);
  static void Tell(platform::TControl* c, UINT msg);

  platform::TComponentRef<platform::TForm> FForm;
  platform::TComponentRef<platform::TControl> FPopupCtrl;
  platform::TComponentRef<platform::TControl> FDCtrl;
  TspSkinLink FSkinData;  // an open menu closes before the pictures it borrows change or go
  std::vector<std::unique_ptr<TspSkinPopupWindow>> FPopupList;
  platform::TTimer* WaitTimer;  // owned
  TspSkinMenuItem* WItem = nullptr;
  TspSkinPopupWindow* WWindow = nullptr;
  TRect FWorkArea;
  bool FVisible = false;
  bool FFirst = false;
  bool FClosing = false;
  bool FArmed = false;  // the pointer moved or was pressed inside since the menu opened
  TPoint FOpenPointer;
  platform::TMessageFilter FKeyFilter;
  platform::TFont FDefaultMenuItemFont;
  int FDefaultMenuItemHeight = 20;
  bool FUseSkinFont = true;
  bool FUseSkinSize = true;
  bool FAlphaBlend = false;
  uint8_t FAlphaBlendValue = 200;
  bool FAlphaBlendAnimation = false;
  int FMaxMenuItemsInWindow = 0;
  bool FHookKeyboard = true;
  platform::TLiveness FLife;
};

class TspSkinPopupMenu : public platform::TPopupMenu {
 public:
  explicit TspSkinPopupMenu(platform::TComponent* owner);
  ~TspSkinPopupMenu() override;

  void Popup(int x, int y) override;
  void PopupFromRect(const TRect& r, bool popupUp);
  // The same, naming the control to tell when the menu closes.
  void Popup2(platform::TControl* ctrl, int x, int y);
  void PopupFromRect2(platform::TControl* ctrl, const TRect& r, bool popupUp);

  TspSkinData* SkinData() const { return FSD.Get(); }
  void SetSkinData(TspSkinData* sd);
  // The skinned form component to use (else found on the form).
  platform::TComponent* SkinComponent() const { return FSkinComponent.Get(); }
  void SetSkinComponent(platform::TComponent* c);
  platform::TForm* ComponentForm() const { return FComponentForm.Get(); }
  void SetComponentForm(platform::TForm* form);
  // The skin menu showing this menu (the form component's, or the menu's own without one).
  TspSkinMenu* ActiveSkinMenu() const { return FActiveMenu.Get(); }
  // This menu's own skin menu, used when no skinned form component is found; its settings
  // (translucency, sizes) can be set here.
  TspSkinMenu& OwnSkinMenu();

  platform::TNotifyEvent OnMenuClose;

 private:
  void Open(platform::TControl* ctrl, const TRect& r, bool popupUp);
  IspSkinMenuHost* FindHost() const;

  platform::TComponentRef<TspSkinData> FSD;
  platform::TComponentRef<platform::TComponent> FSkinComponent;
  platform::TComponentRef<platform::TForm> FComponentForm;
  platform::TComponentRef<TspSkinMenu> FOwnMenu;  // owned (component owner)
  platform::TComponentRef<TspSkinMenu> FActiveMenu;
};

}  // namespace velvora::engine
