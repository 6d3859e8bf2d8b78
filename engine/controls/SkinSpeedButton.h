#pragma once
// Windowless tool buttons: TspSkinSpeedButton (the button states of SkinButton.h without the
// focus, a flat mode that shows only glyph and caption while idle, a colour marker) and
// TspSkinMenuSpeedButton, which opens a skinned popup menu or an images menu, from the whole
// button or only from its track (arrow) part; in that track mode the part pressed (the button
// or the open menu's track) shows pressed and the other hot.

#include <string>

#include "engine/controls/SkinButton.h"
#include "engine/menus/SkinMenus.h"

namespace velvora::engine {

class TspSkinSpeedButton : public TspButtonControl<TspGraphicSkinCustomControl> {
 public:
  explicit TspSkinSpeedButton(platform::TComponent* owner);

  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool value);
  int WidthWithCaption() const { return FWidthWithCaption; }
  void SetWidthWithCaption(int value) { FWidthWithCaption = value; }
  int WidthWithoutCaption() const { return FWidthWithoutCaption; }
  void SetWidthWithoutCaption(int value) { FWidthWithoutCaption = value; }
  bool DrawColorMarker() const { return FDrawColorMarker; }
  void SetDrawColorMarker(bool value);
  TColor ColorMarkerValue() const { return FColorMarkerValue; }
  void SetColorMarkerValue(TColor value);

 protected:
  void Paint() override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  TspButtonContent ButtonContent() const override;
  void WndProc(platform::TMessage& m) override;
  // Flat and neither hot nor down in a group: only glyph and caption, over the parent.
  virtual bool FlatIdle() const;
  // Glyph and caption straight on the canvas, in the flat look's font and colour.
  void PaintFlatContent(const TRect& r);
  // The unskinned look with the face given, glyph and caption on it.
  void DrawDefaultLook(platform::TBitmap& b, TspDefaultFace face);

 private:
  bool FFlat = false;
  bool FShowCaption = true;
  int FWidthWithCaption = 0, FWidthWithoutCaption = 0;
  bool FDrawColorMarker = false;
  TColor FColorMarkerValue = 0;
};

enum class TspTrackPosition { sptpRight, sptpBottom };

class TspSkinMenuSpeedButton : public TspSkinSpeedButton {
 public:
  explicit TspSkinMenuSpeedButton(platform::TComponent* owner);

  // The popup menu the button opens; without one, its SkinImagesMenu.
  TspSkinPopupMenu* SkinPopupMenu() const { return FSkinPopupMenu.Get(); }
  void SetSkinPopupMenu(TspSkinPopupMenu* value) { FSkinPopupMenu = value; }
  bool TrackButtonMode() const { return FTrackButtonMode; }
  void SetTrackButtonMode(bool value);
  TspTrackPosition TrackPosition() const { return FTrackPosition; }
  void SetTrackPosition(TspTrackPosition value);
  bool NewStyle() const { return FNewStyle; }
  void SetNewStyle(bool value);
  bool MenuTracked() const { return FMenuTracked; }
  // The track (arrow) part in the control's coordinates.
  TRect TrackButtonRect() const;

  platform::TNotifyEvent OnShowTrackMenu, OnHideTrackMenu;

 protected:
  void GetSkinData() override;
  void Paint() override;
  void DrawStatePicture(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void ImagesMenuChanged() override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

 private:
  bool HasMenu() const { return FSkinPopupMenu.Get() || SkinImagesMenu(); }
  // In track mode with a part pressed (the track while the menu is open, the rest of the
  // button while it is held): the two parts show different states.
  bool SplitsParts() const;
  void OpenMenu();
  void MenuClosed();
  void DrawArrow(platform::TCanvas& c, const TRect& r);
  platform::TComponentRef<TspSkinPopupMenu> FSkinPopupMenu;
  bool FTrackButtonMode = false;
  TspTrackPosition FTrackPosition = TspTrackPosition::sptpRight;
  bool FNewStyle = false;
  bool FMenuTracked = false;
  TRect FSkinTrackRect;  // from a menu-button record, in the record's picture
  bool FHasTrackRecord = false;
};

}  // namespace velvora::engine
