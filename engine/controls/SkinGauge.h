#pragma once
// TspSkinGauge: a read-only progress bar from a "gauge" record: the bar's picture, a progress
// piece stretched or tiled over the part that Value fills (its ends kept), an optional text
// (a caption and the percentage) and an animated progress picture that runs, pauses and runs
// again. Without a record: a plain frame and a green bar.

#include <functional>
#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinCtrls.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

using TspGaugePaintEvent = std::function<void(platform::TCanvas& canvas, const TRect& progressArea,
                                              const TRect& progressRect)>;

class TspSkinGauge : public TspSkinCustomControl {
 public:
  explicit TspSkinGauge(platform::TComponent* owner);
  ~TspSkinGauge() override;

  int MinValue() const { return FRange.Min(); }
  void SetMinValue(int value);
  int MaxValue() const { return FRange.Max(); }
  void SetMaxValue(int value);
  int Value() const { return FRange.Value(); }
  void SetValue(int value);  // clamps, repaints; no event
  bool Vertical() const { return FVertical; }
  void SetVertical(bool value);
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  const std::string& ProgressText() const { return FProgressText; }
  void SetProgressText(const std::string& value);
  bool ShowProgressText() const { return FShowProgressText; }
  void SetShowProgressText(bool value);
  bool ShowPercent() const { return FShowPercent; }
  void SetShowPercent(bool value);
  bool TextAlphaBlend() const { return FTextAlphaBlend; }
  void SetTextAlphaBlend(bool value);
  int TextAlphaBlendValue() const { return FTextAlphaBlendValue; }
  void SetTextAlphaBlendValue(int value);
  int ProgressAnimationPause() const { return FProgressAnimationPause; }
  void SetProgressAnimationPause(int value) { if (value >= 0) FProgressAnimationPause = value; }

  // The percentage the text shows: 0 for an empty range.
  int Percent() const;
  // The caption the gauge shows ("" for none).
  std::string GaugeText() const;
  // The part of r that Value fills: from the left, or from the bottom when vertical.
  TRect CalcProgressRect(const TRect& r) const;
  // The progress area at the current size (the record's, or the plain look's).
  TRect ProgressArea() const;

  void StartProgressAnimation();
  void StopProgressAnimation();
  bool ProgressAnimating() const;
  int AnimationFrame() const { return FAnimationFrame; }

  void ChangeSkinData() override;
  void BeforeChangeSkinData() override;

  // Replaces the drawing of the progress and of the text.
  TspGaugePaintEvent OnGaugePaint;

 protected:
  void GetSkinData() override;
  TspSkinFit FitSkin(int w, int h) const override;
  void Paint() override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;

 private:
  void DrawProgress(platform::TBitmap& b, const TRect& area);
  void DrawGaugeText(platform::TCanvas& c, int w, int h);
  void FrameTick();
  void PauseTick();

  TspRangeValue FRange{0, 100, 50};
  bool FVertical = false;
  bool FUseSkinSize = true;
  std::string FProgressText;
  bool FShowProgressText = false, FShowPercent = false;
  bool FTextAlphaBlend = false;
  int FTextAlphaBlendValue = 200;
  int FProgressAnimationPause = 1000;
  int FAnimationFrame = 0;
  bool FAnimationWanted = false;  // restart after a skin change
  // The record's progress look, copied when it is looked up.
  bool FHasGaugeRecord = false;
  TRect FProgressRect, FProgressArea;
  int FBeginOffset = 0, FEndOffset = 0;
  std::string FFontName = "Tahoma";
  int FFontHeight = 13;
  platform::TFontStyles FFontStyle = 0;
  TColor FFontColor = 0;
  bool FProgressTransparent = false;
  TColor FProgressTransparentColor = 0;
  bool FProgressStretch = false;
  TRect FAnimationRect;
  int FAnimationCount = 0, FAnimationInterval = 0;
  // Stopped, never freed, in their own ticks.
  std::unique_ptr<platform::TTimer> FPauseTimer, FFrameTimer;
};

}  // namespace velvora::engine
