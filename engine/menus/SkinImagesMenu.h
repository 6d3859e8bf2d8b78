#pragma once
// TspSkinImagesMenu: a popup menu of pictures in a grid (a palette of colours, of brushes, of
// emoticons). Its items are the pictures of an image list, ColumnsCount to a row; an item may
// instead be a button or a header that takes a whole row. The window opens below a rectangle
// (above it, or moved left, where the work area ends), holds the pointer while open, lights
// the cell under the pointer or chosen with the arrow keys and shows that item's hint; a click
// or Enter chooses it, a press outside or Esc closes without a choice.
//
//   auto* m = new TspSkinImagesMenu(form);
//   m->SetImages(swatches);            // 16 x 16 pictures
//   m->SetColumnsCount(4);
//   for (int i = 0; i < 12; ++i) m->AddItem().SetImageIndex(i);
//   m->OnItemClick = [](TObject*) { ... m->GetSelectedItem() ... };
//   m->PopupFromRect(buttonScreenRect);
//
// The choice is reported after the window has gone: the item's OnClick, then OnItemClick, then
// OnChange when ItemIndex changed. OnMenuClose comes first, once per opening. Looks come from
// the skin data's POPUPWINDOW record (the frame), its "menuitem" object (the lit cell) and
// "menuheader" control (header rows); without them a plain look with system colours.

#include <memory>
#include <string>
#include <vector>

#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinLink.h"
#include "platform/base/Component.h"
#include "platform/graphics/Font.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menu.h"

namespace velvora::engine {

class TspSkinHint;
class TspSkinImagesMenu;

// One cell of the menu (or a button or header row). Changes show at once in an open menu: a
// new picture, colour or caption repaints it, a cell turned into a row (or back) lays the
// window out again.
class TspImagesMenuItem {
 public:
  explicit TspImagesMenuItem(TspSkinImagesMenu* menu) : FMenu(menu) {}

  int ImageIndex() const { return FImageIndex; }
  // A row's picture or caption takes room: changing one lays the window out again.
  void SetImageIndex(int value) { Change(FImageIndex, value, FButton); }
  // Shown by buttons and headers.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { Change(FCaption, value, FButton || FHeader); }
  // A whole row with its caption.
  bool Button() const { return FButton; }
  void SetButton(bool value) { Change(FButton, value, true); }
  // A whole row, never chosen.
  bool Header() const { return FHeader; }
  void SetHeader(bool value) { Change(FHeader, value, true); }
  // Shown when the cell lights next.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  // A cell filled with this colour under its picture (clNone: none).
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { Change(FColor, value, false); }
  // In the popup window, set when it opens.
  const TRect& ItemRect() const { return FItemRect; }

  platform::TNotifyEvent OnClick;

 private:
  friend class TspSkinImagesMenuPopupWindow;
  // Sets field; an open menu shows the change (laid out again when the item's shape changed).
  template <typename T>
  void Change(T& field, const T& value, bool shape) {
    if (field == value) return;
    field = value;
    Changed(shape);
  }
  void Changed(bool shape);

  TspSkinImagesMenu* FMenu;
  int FImageIndex = -1;
  std::string FCaption;
  bool FButton = false;
  bool FHeader = false;
  std::string FHint;
  TColor FColor = platform::clNone;
  TRect FItemRect;
};

class TspSkinImagesMenuPopupWindow : public platform::TCustomControl {
 public:
  static constexpr platform::UINT_PTR kFadeTimer = 1;
  static constexpr unsigned kFadeInterval = 5;

  explicit TspSkinImagesMenuPopupWindow(TspSkinImagesMenu* menu);
  ~TspSkinImagesMenuPopupWindow() override;

  // Lays the cells out and shows the window at the bottom-left of the screen rectangle r.
  void Open(const TRect& r);
  void HideWindow();
  // The window picture at its size (what WM_PAINT puts on the screen).
  TBitmap RenderBuffer();
  // The lit cell (-1: none); the cell at a client point.
  int HotItem() const { return FHot; }
  void SetHot(int index);
  int ItemAt(TPoint client) const;
  // An item changed: lays the cells out again (the window keeps its top-left corner) or
  // repaints.
  void ItemsChanged(bool layout);
  uint8_t Opacity() const { return FOpacity; }
  bool Fading() const { return FFading; }

 protected:
  std::string WindowClassName() const override { return "TspSkinImagesMenuPopupWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;
  void Paint() override;

 private:
  void Layout(int& w, int& h);
  void DrawFrame(TBitmap& b);
  void DrawCell(TCanvas& c, const TspImagesMenuItem& item, int index);
  // The font a button row's caption is drawn in: the skin's menu item font where it is used.
  void ApplyButtonFont(platform::TFont& font, bool hot) const;
  bool DrawSkinCell(TCanvas& c, const TRect& r);
  bool DrawHeader(TCanvas& c, const TspImagesMenuItem& item);
  TRect ItemsOrigin() const;

  TspSkinImagesMenu* FMenu;
  const TspDataSkinPopupWindow* FPW = nullptr;  // null: plain frame
  const TBitmap* FWindowPicture = nullptr;
  int FHot = -1;
  bool FFading = false;
  uint8_t FOpacity = 255;
};

class TspSkinImagesMenu : public platform::TComponent {
 public:
  explicit TspSkinImagesMenu(platform::TComponent* owner);
  ~TspSkinImagesMenu() override;

  // Opens below the point, or at the bottom-left of the screen rectangle r.
  void Popup(int x, int y);
  void PopupFromRect(const TRect& r);
  // Closes without a choice.
  void Hide();
  bool Visible() const { return FPopupWindow != nullptr; }
  TspSkinImagesMenuPopupWindow* PopupWindow() const { return FPopupWindow.get(); }

  // --- Items
  TspImagesMenuItem& AddItem();
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TspImagesMenuItem& Item(int i) { return *FItems.at(static_cast<size_t>(i)); }
  const TspImagesMenuItem& Item(int i) const { return *FItems.at(static_cast<size_t>(i)); }
  void DeleteItem(int i);
  void ClearItems();
  // The item at ItemIndex, or null.
  TspImagesMenuItem* GetSelectedItem();
  // A header cannot be chosen.
  bool Selectable(int i) const { return i >= 0 && i < ItemCount() && !Item(i).Header(); }

  // --- Properties
  int ItemIndex() const { return FItemIndex; }
  // Out of range becomes -1. Raises nothing: OnChange reports choices of the user.
  void SetItemIndex(int value);
  int ColumnsCount() const { return FColumnsCount; }
  void SetColumnsCount(int value) { FColumnsCount = std::max(1, value); }
  platform::TImageList* Images() const { return FImages.Get(); }
  void SetImages(platform::TImageList* images) { FImages = images; }
  TspSkinData* SkinData() const { return FSkinData.SkinData(); }
  void SetSkinData(TspSkinData* value);
  TspSkinHint* SkinHint() const { return FSkinHint.Get(); }
  void SetSkinHint(TspSkinHint* value) { FSkinHint = value; }
  platform::TFont& DefaultFont() { return FDefaultFont; }
  // Options read when the menu opens (ShowHints when a cell lights).
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value) { FUseSkinFont = value; }
  bool ShowHints() const { return FShowHints; }
  void SetShowHints(bool value) { FShowHints = value; }
  // The chosen item is framed when the menu opens again (and lit first).
  bool ShowSelectedItem() const { return FShowSelectedItem; }
  void SetShowSelectedItem(bool value) { FShowSelectedItem = value; }
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value) { FAlphaBlend = value; }
  bool AlphaBlendAnimation() const { return FAlphaBlendAnimation; }
  void SetAlphaBlendAnimation(bool value) { FAlphaBlendAnimation = value; }
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t value) { FAlphaBlendValue = value; }

  platform::TNotifyEvent OnItemClick, OnChange, OnMenuPopup, OnMenuClose;
  // Parts of the system that show the menu's choice (a button drawing the chosen picture)
  // listen beside the program's events, each with its own handle: told when the choice or
  // an item changed and when the open menu closed.
  [[nodiscard]] platform::TMenuChangeListening ListenChanges(platform::TNotifyEvent listener);

  // --- Used by the window
  void Choose(int index);
  void KeyDown(unsigned vk);
  void PointerMessage(platform::UINT msg, TPoint screen);
  TRect WorkArea() const { return FWorkArea; }

 private:
  friend class TspSkinImagesMenuPopupWindow;
  friend class TspImagesMenuItem;
  void Open(const TRect& r);
  // An item's look (or, with layout, its shape) changed.
  void ItemChanged(bool layout);
  // Closes; OnMenuClose once. False when the menu is gone afterwards.
  bool Close();
  void ShowHint(int index);
  // The next selectable cell from `from` in a direction (dx, dy): -1 when there is none.
  int Neighbour(int from, int dx, int dy) const;

  std::vector<std::unique_ptr<TspImagesMenuItem>> FItems;
  int FItemIndex = -1;
  int FColumnsCount = 1;
  platform::TComponentRef<platform::TImageList> FImages;
  // The open window borrows the skin's pictures and records: it closes before they change or go.
  TspSkinLink FSkinData{[this] { Hide(); }};
  platform::TComponentRef<TspSkinHint> FSkinHint;
  platform::TFont FDefaultFont;
  std::unique_ptr<TspSkinImagesMenuPopupWindow> FPopupWindow;
  platform::TMessageFilter FKeyFilter;
  TRect FWorkArea;
  bool FArmed = false;  // a press inside since opening: its release may choose
  bool FUseSkinFont = true;
  bool FShowHints = true;
  bool FShowSelectedItem = true;
  bool FAlphaBlend = false;
  bool FAlphaBlendAnimation = false;
  uint8_t FAlphaBlendValue = 200;
  platform::TMenuChangeListening::TEntries FListeners;
  platform::TLiveness FLife;
};

}  // namespace velvora::engine
