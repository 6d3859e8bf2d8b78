#pragma once
// Skinned containers. TspSkinPanel holds child controls on a panel record ("panel"): a frame
// from the skin and its client part tiled or stretched inside (the direct background path for
// large panels), an optional caption bar that rolls the panel up to the bar (the children
// hidden, the size limits put aside) or, in checked mode, enables and disables the children
// like a check box, and a transparent mode that shows the parent behind it. Its children lay
// out inside the skin's client rectangle (GetSkinClientRect).
//  TspSkinPaintPanel  the program paints its client area (OnPanelPaint)
//  TspSkinToolBar     centres its skinned children vertically (AdjustControls)
//  TspSkinGroupBox    a panel in caption mode on the "groupbox" record
// The status bar (a panel with a size grip) is in SkinStatusBar.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/SkinControl.h"

namespace velvora::engine {

enum class TspPanelBorder { bvFrame, bvRaised, bvLowered, bvNone };
enum class TspImagePosition { spipDefault, spipLeft };

using TspPanelPaintEvent = std::function<void(platform::TCanvas& canvas, const TRect& r)>;

class TspSkinPanel : public TspSkinCustomControl {
 public:
  explicit TspSkinPanel(platform::TComponent* owner);
  ~TspSkinPanel() override;

  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  bool EmptyDrawing() const { return FEmptyDrawing; }
  void SetEmptyDrawing(bool value);
  bool RibbonStyle() const { return FRibbonStyle; }
  void SetRibbonStyle(bool value);
  TspImagePosition ImagePosition() const { return FImagePosition; }
  void SetImagePosition(TspImagePosition value);
  bool TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(bool value);
  bool CaptionMode() const { return FCaptionMode; }
  void SetCaptionMode(bool value);
  int DefaultCaptionHeight() const { return FDefaultCaptionHeight; }
  void SetDefaultCaptionHeight(int value);
  platform::TAlignment DefaultAlignment() const { return FDefaultAlignment; }
  void SetDefaultAlignment(platform::TAlignment value);
  TspPanelBorder BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TspPanelBorder value);
  const platform::TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const platform::TBitmap& value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  platform::TImageList* CaptionImageList() const { return FCaptionImageList.Get(); }
  void SetCaptionImageList(platform::TImageList* value);
  int CaptionImageIndex() const { return FCaptionImageIndex; }
  void SetCaptionImageIndex(int value);

  // Roll-up: a click on the caption bar (with RollUpMode and CaptionMode) rolls the panel up
  // to its bar and back. RealHeight is the height before rolling up, -1 while unrolled.
  bool RollUpMode() const { return FRollUpMode; }
  void SetRollUpMode(bool value) { FRollUpMode = value; }
  bool RollUpState() const { return FRollUpState; }
  void SetRollUpState(bool value);
  int RealHeight() const { return FRealHeight; }
  // Checked mode: the caption bar carries a check box; the children follow it (enabled while
  // checked) with AutoEnabledControls.
  bool CheckedMode() const { return FCheckedMode; }
  void SetCheckedMode(bool value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool AutoEnabledControls() const { return FAutoEnabledControls; }
  void SetAutoEnabledControls(bool value) { FAutoEnabledControls = value; }

  // (0, 0, Width, Height) reduced as the client area is: where the children lie.
  TRect GetSkinClientRect() const;
  // The caption bar at the current size (empty without a caption).
  TRect CaptionBarRect() const;
  // Paints the panel's picture (its skin or plain look, no children) into c at the panel's
  // origin: what a child sees behind it (GetParentImage).
  void PaintSkinBackground(platform::TCanvas& c);

  void ChangeSkinData() override;

  platform::TNotifyEvent OnChangeRollUpState;
  platform::TNotifyEvent OnChecked;

 protected:
  TspSkinFit FitSkin(int w, int h) const override;
  void Paint() override;
  void AlignControls(TRect& rect) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  // The caption, its glyph or image and, in checked mode, the check box, inside r.
  virtual void DrawCaption(platform::TCanvas& c, const TRect& r, bool skinned);
  // Caption font and colour of the current look.
  platform::TFont CaptionFont(bool skinned) const;
  // The panel record when the skin can be drawn, looked up at each call.
  const TspDataSkinPanelControl* PanelRecord() const;
  bool HasPanelRecord() const { return PanelRecord() != nullptr; }
  // Clears the rolled-up state without changing the size (the group box, when its client
  // area shows again).
  void DropRollUpState() { FRollUpState = false; }
  // The record draws the caption bar (its CaptionRect); else the panel draws a plain bar.
  bool SkinCaption() const;

 private:
  bool FillsWithClientTile() const;
  void DrawTransparentBackground(platform::TBitmap& b);
  void ShowChildren(bool show);
  void EnableChildren(bool enable);

  bool FUseSkinSize = true;
  bool FEmptyDrawing = false;
  bool FRibbonStyle = false;
  bool FInChangingRollUp = false;
  TspImagePosition FImagePosition = TspImagePosition::spipDefault;
  bool FTransparentMode = false;
  platform::TSizeConstraints FSavedConstraints;
  bool FCheckedMode = false, FChecked = false, FAutoEnabledControls = true;
  platform::TBitmap FGlyph;
  int FNumGlyphs = 1;
  int FSpacing = 2;
  int FRealHeight = -1;
  bool FRollUpState = false, FRollUpMode = false;
  bool FCaptionMode = false;
  TspPanelBorder FBorderStyle = TspPanelBorder::bvFrame;
  int FDefaultCaptionHeight = 22;
  platform::TAlignment FDefaultAlignment = platform::TAlignment::taLeftJustify;
  platform::TComponentRef<platform::TImageList> FCaptionImageList{[this] { Invalidate(); }};
  int FCaptionImageIndex = -1;
  // The children that were showing when the panel rolled up: only they show again.
  std::vector<std::unique_ptr<platform::TComponentRef<platform::TControl>>> FRolledUpChildren;
};

class TspSkinPaintPanel : public TspSkinPanel {
 public:
  explicit TspSkinPaintPanel(platform::TComponent* owner);
  // Called with the finished picture's canvas and the skin client rectangle.
  TspPanelPaintEvent OnPanelPaint;

 protected:
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;

 private:
  void PaintProgramPart(platform::TBitmap& b);
};

class TspSkinToolBar : public TspSkinPanel {
 public:
  explicit TspSkinToolBar(platform::TComponent* owner);
  // Skinned children are centred vertically in the skin client rectangle.
  bool AdjustControls() const { return FAdjustControls; }
  void SetAdjustControls(bool value);
  // The top a child of height h takes when AdjustControls is on.
  int CentredTop(int h) const;

 private:
  bool FAdjustControls = false;
};

class TspSkinGroupBox : public TspSkinPanel {
 public:
  explicit TspSkinGroupBox(platform::TComponent* owner);

 protected:
  void AlignControls(TRect& rect) override;
};

}  // namespace velvora::engine
