#pragma once
// The caption: the form's title on the skin's caption band, with its light, shadow, glow or
// reflection, and the band's own animation.

#include <string>

#include "engine/form/objects/ActiveSkinObject.h"
#include "engine/graphics/TextEffects.h"

namespace velvora::engine {

class TspSkinCaptionObject : public TspActiveSkinObject {
 public:
  TspSkinCaptionObject(IspSkinObjectHost* host, TspDataSkinCaption* data);
  bool IsCaption() const override { return true; }
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override { HoverQuietly(true, false); }
  void MouseLeave() override { HoverQuietly(false, false); }
  void SetTextValue(const std::string& value);
  void SimpleSetTextValue(const std::string& value) { FTextValue = value; }
  // The text (with its light, shadow, glow or reflection) over the frame picture's caption
  // band at ObjectRect; the background is the picture's own.
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  bool EnableAnimation() const;
  // One tick of the animation timer; true while the animation goes on.
  bool AnimationTick() override;
  // The form's active state changed: the animation starts over (from frame 1 when active,
  // from the last frame when inactive with InActiveAnimation, else at rest).
  void RestartAnimation(bool active);
  // The form's active state, pushed to the caption's look; a change (changed) restarts the
  // animation where the caption has one.
  void SetFormActive(bool active, bool changed);
  int CurrentFrame() const { return FCurrentFrame; }

 private:
  // The caption's text, its light and shadow copies and effects into b (ObjectRect's size).
  void PaintText(TBitmap& b, TCanvas& bc);
  // The text's colour and effects in the current state.
  TspTextLook TextLook() const;

  std::string FTextValue, FFontName;
  platform::TFontStyles FFontStyle = 0;
  int FFontHeight = 13;
  TColor FFontColor = 0, FActiveFontColor = 0, FShadowColor = 0, FActiveShadowColor = 0;
  bool FShadow = false;
  platform::TAlignment FAlignment = platform::TAlignment::taCenter;
  TRect FTextRct;
  bool FDefaultCaption = false;
  TColor FLightColor = 0, FActiveLightColor = 0;
  bool FLight = false;
  bool FStretchEffect = false;
  int FIncTime = 25;
  TRect FAnimateSkinRect;
  int FFrameCount = 0, FAnimateInterval = 25, FCurrentFrame = 0;
  bool FInActiveAnimation = false;
  // Text effects: a reflection below the text, else a soft system glow, else a drawn glow of
  // GlowSize in the state's colour (each while active, or inactive when asked for).
  bool FVistaGlowEffect = false, FVistaGlowInActiveEffect = false;
  bool FGlowEffect = false, FGlowInActiveEffect = false;
  int FGlowSize = 3, FGlowOffset = 0;
  TColor FGlowColor = 0, FGlowActiveColor = 0;
  bool FReflectionEffect = false;
  TColor FReflectionColor = 0, FReflectionActiveColor = 0;
  int FReflectionOffset = 0;
};

}  // namespace velvora::engine
