#pragma once
// Push buttons of the skin: a button (optionally in a group, or opening a menu), the standard
// caption button that runs a window command, and the caption menu button with the form's text.

#include <string>

#include "engine/form/objects/ActiveSkinObject.h"

namespace velvora::engine {

class TspSkinButtonObject : public TspActiveSkinObject {
 public:
  TspSkinButtonObject(IspSkinObjectHost* host, TspDataSkinButton* data);
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanMorphing() override;
  virtual void SetDown(bool value);
  bool Down() const { return FDown; }
  int GroupIndex() const { return FGroupIndex; }
  // The menu the button opens on a press (none: a plain button), above it with popupUp.
  TMenuItem* MenuItem() const { return FMenuItem; }
  void SetMenu(TMenuItem* item, bool popupUp) {
    FMenuItem = item;
    FPopupUp = popupUp;
  }
  bool LinkMenu(TMenuItem* items, bool popupUp) override {
    SetMenu(items, popupUp);
    return true;
  }
  bool ObjectMenuClosed() override;
  bool ComeUpInGroup(int group) override;

 protected:
  void ButtonDraw(TCanvas& c, bool update);
  void ReleaseGroup();
  // Opens MenuItem's menu under the button; false when the objects are gone afterwards.
  bool OpenMenu();
  bool OpensMenu() const;

  bool FDown = false;
  TMenuItem* FMenuItem = nullptr;
  bool FPopupUp = false;
  const TspAlphaImage* FAlphaNormalImage = nullptr;
  const TspAlphaImage* FAlphaActiveImage = nullptr;
  const TspAlphaImage* FAlphaDownImage = nullptr;
  const TspAlphaImage* FAlphaInActiveImage = nullptr;
  TRect FDownRect, FDisableSkinRect;
  int FGroupIndex = -1;
};

class TspSkinStdButtonObject : public TspSkinButtonObject {
 public:
  TspSkinStdButtonObject(IspSkinObjectHost* host, TspDataSkinStdButton* data);
  // A default caption button of the plain frame (no skin): its name and command.
  TspSkinStdButtonObject(IspSkinObjectHost* host, const std::string& name, TStdCommand command);
  bool IsStdButton() const override { return true; }
  std::optional<TStdCommand> WindowCommand() const override { return FCommand; }
  TStdCommand Command() const { return FCommand; }
  bool InObjectMask(int x, int y) override;
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  void DblClick() override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanMorphing() override;
  void DropHotAndDown() override;
  void SetCommandHints(const std::string& hint, const std::string& restoreHint) override;
  void DefaultDraw(TCanvas& c);

 private:
  bool IconCase() const;
  bool RestoreState() const;
  // False when the objects are gone afterwards.
  bool ExecuteCommand();

  bool FSkinSupport = false;
  const TspAlphaImage* FAlphaRestoreNormalImage = nullptr;
  const TspAlphaImage* FAlphaRestoreActiveImage = nullptr;
  const TspAlphaImage* FAlphaRestoreDownImage = nullptr;
  const TspAlphaImage* FAlphaInActiveRestoreImage = nullptr;
  TStdCommand FCommand = TStdCommand::cmDefault;
  TRect FRestoreRect, FRestoreActiveRect, FRestoreDownRect, FRestoreInActiveRect;
  TspCommandHints FCommandHints;
};

class TspSkinCaptionMenuButton : public TspSkinButtonObject {
 public:
  TspSkinCaptionMenuButton(IspSkinObjectHost* host, TspDataSkinCaptionMenuButton* data);
  bool IsCaptionMenuButton() const override { return true; }
  bool MustParentUpdate() override { return true; }
  // The mask stretched to the button's width (see CreateMaskBuffer).
  bool InObjectMask(int x, int y) override;
  // Always from the alpha images: the state's picture stretched to the width between its fixed
  // ends, the form's MenuButtonCaption centred in ClRect, blended at ObjectRect.
  void Draw(TCanvas& c, bool update) override;
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  // Opens the form's MenuButtonPopupMenu on a click.
  void MouseEnter() override;
  // The row of the caption the button sits in, from the frame's top.
  int TopPosition() const { return FTopPosition; }

 private:
  // The mask, MenuButtonWidth wide: its LeftOffset and RightOffset columns kept, the middle
  // stretched.
  void CreateMaskBuffer();

  std::string FFontName;
  int FFontHeight = 13;
  platform::TFontStyles FFontStyle = 0;
  TColor FFontColor = 0, FActiveFontColor = 0, FDownFontColor = 0, FInActiveFontColor = 0;
  int FLeftOffset = 0, FRightOffset = 0, FTopPosition = 0;
  TRect FClRect;
  TBitmap FActiveMaskBuffer;
};

}  // namespace velvora::engine
