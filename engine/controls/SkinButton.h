#pragma once
// Skinned push buttons. TspButtonControl holds what the windowed TspSkinButton and the
// windowless TspSkinSpeedButton (SkinSpeedButton.h) share: the states (normal, hot, pressed,
// focused, disabled) and the picture chosen from them, the cross-fade between the normal and
// the hot picture (five 20 ms steps), the skin's frame animation, the repeat while held (the
// first click 500 ms after the press, then every RepeatInterval), groups (GroupIndex,
// AllowAllUp), CheckedMode, and glyph, image and caption inside the skin's client rectangle.
// TspSkinButton adds the focus, the keyboard, default and cancel buttons, accelerators and the
// glow frame around a hot button.

#include <functional>
#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/LayerManager.h"
#include "engine/menus/SkinHint.h"  // completes what the images menu refers to
#include "engine/menus/SkinImagesMenu.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

// Called before a button draws its glyph and caption; clearing drawDefault leaves them out.
using TspButtonPaintEvent = std::function<void(platform::TObject* sender, platform::TCanvas& canvas,
                                               const TRect& r, bool down, bool mouseIn,
                                               bool& drawDefault)>;

// The look a button record gives, with its fallbacks (an empty hot picture is the normal one,
// ...): read from the record when the button looks it up, changed only by the verbs below.
class TspButtonSkin {
 public:
  TspButtonSkin() = default;
  explicit TspButtonSkin(const TspDataSkinButtonControl& r);
  const std::string& FontName() const { return FFontName; }
  int FontHeight() const { return FFontHeight; }
  platform::TFontStyles FontStyle() const { return FFontStyle; }
  TColor FontColor() const { return FFontColor; }
  TColor ActiveFontColor() const { return FActiveFontColor; }
  TColor DownFontColor() const { return FDownFontColor; }
  TColor DisabledFontColor() const { return FDisabledFontColor; }
  TRect ActiveSkinRect() const { return FActiveSkinRect; }
  TRect DownSkinRect() const { return FDownSkinRect; }
  TRect DisabledSkinRect() const { return FDisabledSkinRect; }
  TRect FocusedSkinRect() const { return FFocusedSkinRect; }
  bool Morphing() const { return FMorphing; }
  TMorphKind MorphKind() const { return FMorphKind; }
  TRect AnimateSkinRect() const { return FAnimateSkinRect; }
  int FrameCount() const { return FFrameCount; }
  int AnimateInterval() const { return FAnimateInterval; }
  bool ShowFocus() const { return FShowFocus; }
  TRect MenuMarkerFlatRect() const { return FMenuMarkerFlatRect; }
  TRect MenuMarkerRect() const { return FMenuMarkerRect; }
  TRect MenuMarkerActiveRect() const { return FMenuMarkerActiveRect; }
  TRect MenuMarkerDownRect() const { return FMenuMarkerDownRect; }
  TColor MenuMarkerTransparentColor() const { return FMenuMarkerTransparentColor; }
  int GlowLayerPictureIndex() const { return FGlowLayerPictureIndex; }
  int GlowLayerMaskPictureIndex() const { return FGlowLayerMaskPictureIndex; }
  int GlowLayerOffsetLeft() const { return FGlowLayerOffsetLeft; }
  int GlowLayerOffsetRight() const { return FGlowLayerOffsetRight; }
  int GlowLayerOffsetTop() const { return FGlowLayerOffsetTop; }
  int GlowLayerOffsetBottom() const { return FGlowLayerOffsetBottom; }
  int GlowLayerShowOffsetX() const { return FGlowLayerShowOffsetX; }
  int GlowLayerShowOffsetY() const { return FGlowLayerShowOffsetY; }
  int GlowLayerAlphaBlendValue() const { return FGlowLayerAlphaBlendValue; }

 private:
  std::string FFontName = "Tahoma";
  int FFontHeight = 13;
  platform::TFontStyles FFontStyle = 0;
  TColor FFontColor = 0;
  TColor FActiveFontColor = 0;
  TColor FDownFontColor = 0;
  TColor FDisabledFontColor = 0;
  TRect FActiveSkinRect;
  TRect FDownSkinRect;
  TRect FDisabledSkinRect;
  TRect FFocusedSkinRect;
  bool FMorphing = false;
  TMorphKind FMorphKind = TMorphKind::mkDefault;
  TRect FAnimateSkinRect;
  int FFrameCount = 0;
  int FAnimateInterval = 25;
  bool FShowFocus = false;
  TRect FMenuMarkerFlatRect;
  TRect FMenuMarkerRect;
  TRect FMenuMarkerActiveRect;
  TRect FMenuMarkerDownRect;
  TColor FMenuMarkerTransparentColor = 0;
  int FGlowLayerPictureIndex = -1;
  int FGlowLayerMaskPictureIndex = -1;
  int FGlowLayerOffsetLeft = 0;
  int FGlowLayerOffsetRight = 0;
  int FGlowLayerOffsetTop = 0;
  int FGlowLayerOffsetBottom = 0;
  int FGlowLayerShowOffsetX = 0;
  int FGlowLayerShowOffsetY = 0;
  int FGlowLayerAlphaBlendValue = 255;
};
// Frame n (1-based) of count frames of strip: side by side when the strip is wider than one
// picture of width pictureWidth, else stacked. Empty for a count of 0 or less.
TRect AnimationFrameRect(const TRect& strip, int count, int n, int pictureWidth);

template <class B>
class TspButtonControl : public B {
 public:
  explicit TspButtonControl(platform::TComponent* owner);
  ~TspButtonControl() override;

  bool Down() const { return FDown; }
  void SetDown(bool value);
  int GroupIndex() const { return FGroupIndex; }
  virtual void SetGroupIndex(int value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value) { FAllowAllUp = value; }
  bool CheckedMode() const { return FCheckedMode; }
  virtual void SetCheckedMode(bool value);
  bool RepeatMode() const { return FRepeatMode; }
  void SetRepeatMode(bool value) { FRepeatMode = value; }
  int RepeatInterval() const { return FRepeatInterval; }
  void SetRepeatInterval(int value) { FRepeatInterval = std::max(1, value); }
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  bool UseSkinFontColor() const { return FUseSkinFontColor; }
  void SetUseSkinFontColor(bool value);
  const platform::TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const platform::TBitmap& value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  TspButtonLayout Layout() const { return FLayout; }
  void SetLayout(TspButtonLayout value);
  platform::TImageList* ImageList() const { return FImageList.Get(); }
  void SetImageList(platform::TImageList* value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  // An images menu whose chosen item the button shows: its picture instead of the glyph or
  // image (UseImagesMenuImage), with its caption (UseImagesMenuCaption).
  TspSkinImagesMenu* SkinImagesMenu() const { return FSkinImagesMenu.Get(); }
  void SetSkinImagesMenu(TspSkinImagesMenu* value);
  bool UseImagesMenuImage() const { return FUseImagesMenuImage; }
  void SetUseImagesMenuImage(bool value);
  bool UseImagesMenuCaption() const { return FUseImagesMenuCaption; }
  void SetUseImagesMenuCaption(bool value);
  // Also takes the action's picture from its list's images when the button has no glyph.
  void ActionChange(platform::TAction* action) override;

  // Read-only looks of the state machine, for whoever draws or tests the button.
  bool MouseIn() const { return FMouseIn; }
  double MorphKf() const { return FMorphKf; }
  int CurrentFrame() const { return FCurrentFrame; }
  // Frame of the glyph strip for a state: 3 pressed and hot, 4 hot, 2 disabled, else 1
  // (within NumGlyphs).
  int GetGlyphNum(bool down, bool mouseIn) const;

  // Clears hot and pressed, stops the fade and the animation, repaints.
  void RefreshButton();
  // The click: OnClick (or the linked action).
  virtual void ButtonClick();

  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;

  TspButtonPaintEvent OnPaint;

 protected:
  void GetSkinData() override;
  TspSkinFit FitSkin(int w, int h) const override;
  bool UsesSkinMask() const override { return B::UsesSkinMask() && FUseSkinSize; }
  void Paint() override;
  void CreateControlSkinImage(platform::TBitmap&) override {}
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

  // The picture of state piece r into b (active: hot colours; down: pressed colours).
  virtual void CreateButtonImage(platform::TBitmap& b, const TRect& r, bool active, bool down);
  // Focused and able to take the focus (never for windowless buttons).
  virtual bool FocusedLook() const { return false; }
  virtual bool ShowsHotWhenUnfocused() const { return false; }
  virtual void MouseEntered() {}
  virtual void MouseLeft() {}
  // The picture the state machine chooses, drawn into b at the control's size.
  virtual void DrawStatePicture(platform::TBitmap& b);
  // The images menu's choice or items changed, or the open menu closed: a repaint.
  virtual void ImagesMenuChanged() { this->Invalidate(); }
  // What the button shows besides its picture: caption, layout, marker.
  virtual TspButtonContent ButtonContent() const;
  // Glyph, image and caption of the button inside r on c, in the current font.
  void DrawButtonContent(platform::TCanvas& c, const TRect& r, bool active, bool down);
  bool Morph() const;
  bool HasRecord() const { return this->SkinUsable() && FHasButtonRecord; }

  void StartMorph();
  void StopMorph();
  void MorphTick();
  void StartAnimation(bool forward);
  void StopAnimation();
  void AnimationTick();
  void StartRepeat();
  void StopRepeat();
  void RepeatTick();
  void SetDownSilently(bool value) { FDown = value; }
  void SetMouseInFlag(bool value) { FMouseIn = value; }
  void SetMorphKf(double value) { FMorphKf = value; }
  bool MouseIsDown() const { return FMouseDown; }
  bool AnimationRunning() const { return FAnimateTimer->Enabled(); }
  const TspButtonSkin& ButtonSkin() const { return FSkin; }
  // The pictures of the idle and the hot state: the record's, or the frame a running
  // animation shows instead (of the hot one forwards, of the idle one backwards).
  TRect NormalSkinRect() const;
  TRect ActiveSkinRect() const;

 private:
  // The frame a running animation shows now, empty when none runs or effects are off.
  TRect AnimationFrame() const;
  void ApplyGroup();
  void Enter();
  void Leave();

  TspButtonSkin FSkin;
  bool FHasButtonRecord = false;
  bool FDown = false, FMouseIn = false, FMouseDown = false;
  bool FCheckedMode = false, FStopMouseUp = false;
  bool FAllowAllUp = false, FAllowAllUpCheck = false;
  bool FRepeatMode = false, FRepeatWaiting = false;
  int FRepeatInterval = 100;
  bool FUseSkinSize = true, FUseSkinFontColor = true;
  int FGroupIndex = 0;
  double FMorphKf = 0;
  int FCurrentFrame = 0;
  bool FAnimateInc = true;
  platform::TBitmap FGlyph;
  int FNumGlyphs = 1;
  int FMargin = -1, FSpacing = 1;
  TspButtonLayout FLayout = TspButtonLayout::blGlyphLeft;
  platform::TComponentRef<platform::TImageList> FImageList{[this] { this->Invalidate(); }};
  int FImageIndex = -1;
  platform::TMenuChangeListening FImagesMenuListening;
  platform::TComponentRef<TspSkinImagesMenu> FSkinImagesMenu{[this] {
    FImagesMenuListening.Stop();
    this->Invalidate();
  }};
  bool FUseImagesMenuImage = false, FUseImagesMenuCaption = false;
  // Stopped, never freed, in their own ticks.
  std::unique_ptr<platform::TTimer> FMorphTimer, FAnimateTimer, FRepeatTimer;
};

extern template class TspButtonControl<TspSkinCustomControl>;
extern template class TspButtonControl<TspGraphicSkinCustomControl>;

class TspSkinButton : public TspButtonControl<TspSkinCustomControl> {
 public:
  explicit TspSkinButton(platform::TComponent* owner);
  ~TspSkinButton() override;

  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  platform::TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(platform::TModalResult value) { FModalResult = value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool SpaceSupport() const { return FSpaceSupport; }
  void SetSpaceSupport(bool value) { FSpaceSupport = value; }
  bool AlwaysShowLayeredFrame() const { return FAlwaysShowGlowFrame; }
  void SetAlwaysShowLayeredFrame(bool value) { FAlwaysShowGlowFrame = value; }
  // The button that Enter clicks: the default one, or the focused button.
  bool Active() const { return FActive; }
  void SetGroupIndex(int value) override;
  void SetCheckedMode(bool value) override;

  void ButtonClick() override;
  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;
  // The glow frame around the hot button, from the skin's glow pictures.
  void ShowLayer();
  void HideLayer();
  TspLayerManager* LayerManager() const { return FLayerManager.get(); }

 protected:
  void CreateWnd() override;
  void WndProc(platform::TMessage& m) override;
  void CreateButtonImage(platform::TBitmap& b, const TRect& r, bool active, bool down) override;
  bool FocusedLook() const override;
  bool ShowsHotWhenUnfocused() const override;
  void MouseEntered() override;
  void MouseLeft() override;

 private:
  bool CanTakeFocus() const;
  bool HandleKey(platform::TMessage& m);
  bool FCanFocused = true;
  bool FDefault = false, FCancel = false, FActive = false;
  platform::TModalResult FModalResult = 0;
  bool FTransparent = false;
  bool FSpaceSupport = true;
  bool FAlwaysShowGlowFrame = false;
  bool FClicksDisabled = false;
  std::unique_ptr<TspLayerManager> FLayerManager;
};

}  // namespace velvora::engine
