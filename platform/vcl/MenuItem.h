#pragma once
// One entry of a menu: caption ("-" is a separator, "&" marks the accelerator), shortcut,
// check and radio state, default flag, image, enabled and visible state, sub-items and a command
// id that WM_COMMAND carries back to it. A parent item frees its sub-items; an item that is
// also owned by a component is taken out of its parent when the owner frees it.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/ShortCut.h"

namespace velvora::platform {

class TMenu;
class TAction;

using TMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas& canvas, const TRect& rect, bool selected)>;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool IsLine() const { return FCaption == "-"; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group under the same parent.
  void SetChecked(bool checked);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool value);
  uint8_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint8_t value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool value) { FAutoCheck = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // As shown: false also for a separator hidden by RethinkLines.
  bool Visible() const { return FVisible && !FLineHidden; }
  void SetVisible(bool visible);
  // Only one default item per parent: setting one clears the others.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  // The item's own picture (created on first use); HasBitmap tells whether it has one.
  TBitmap& Bitmap();
  bool HasBitmap() const { return FBitmap && !FBitmap->Empty(); }
  void SetBitmap(const TBitmap& bitmap);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) { FHint = hint; }
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t tag) { FTag = tag; }
  uint16_t Command() const { return FCommand; }
  TAction* Action() const { return FAction.Get(); }
  void SetAction(TAction* action);

  // --- Tree
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  int IndexOf(const TMenuItem* item) const;
  // The menu whose tree holds this item.
  TMenu* GetParentMenu() const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* item);
  // Frees the item at index / every sub-item.
  void Delete(int index);
  void Clear();
  // Sub-item by caption, ignoring accelerator marks and case.
  TMenuItem* Find(const std::string& caption) const;
  // This item or one below with the command id.
  TMenuItem* FindByCommand(uint16_t command);
  // This item or one below with the shortcut, visible and enabled on its whole path.
  TMenuItem* FindByShortCut(TShortCut shortCut);

  // Hides the separators that would show first, last or next to another one among the
  // visible sub-items (and again in every sub-menu); shows the ones that are needed again.
  // True when something changed.
  bool RethinkLines();

  // Runs the command: toggles an auto-check item, then OnClick or the linked action.
  virtual void Click();
  // Lets the linked action update the item.
  void InitiateAction();
  virtual void ActionChange(TAction* action);

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;

 protected:

 private:
  friend class TMenu;
  void Changed();
  void ClearFlagAmongSiblings(bool radio);

  std::string FCaption;
  TShortCut FShortCut = 0;
  bool FChecked = false;
  bool FRadioItem = false;
  uint8_t FGroupIndex = 0;
  bool FAutoCheck = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FLineHidden = false;
  bool FDefault = false;
  int FImageIndex = -1;
  std::unique_ptr<TBitmap> FBitmap;
  std::string FHint;
  intptr_t FTag = 0;
  uint16_t FCommand = 0;
  TComponentRef<TAction> FAction;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> FItems;
  bool FInDestroy = false;
};

}  // namespace velvora::platform
