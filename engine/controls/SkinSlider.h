#pragma once
// TspSkinCustomSlider (published as TspSkinSlider): a ruler with tick points and a thumb that
// snaps to Increment, from a "slider" record (ruler and thumb pictures, the thumb's two states
// side by side); without one, from the program's pictures (a thumb image list, or a ruler and
// a thumb of NumThumbStates states side by side, each per orientation) or drawn plainly. The thumb drags; a press on the ruler jumps toward the
// pointer by one increment every 400 ms while held; Home, End and the arrows jump from the
// keyboard.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinCtrls.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

enum class TspSliderOrientation { soHorizontal, soVertical };
using TspSliderOptions = uint8_t;
inline constexpr TspSliderOptions soShowFocus = 1, soShowPoints = 2, soSmooth = 4,
                                  soRulerOpaque = 8, soThumbOpaque = 16;
enum class TspJumpMode { jmNone, jmHome, jmEnd, jmNext, jmPrior };
// The program's own pictures of a slider.
enum class TspSliderImage { siHThumb, siHRuler, siVThumb, siVRuler };

// Draws the tick points instead of the slider (canvas, the points' rectangle).
using TspDrawPointsEvent = std::function<void(platform::TCanvas& canvas, const TRect& r)>;

class TspSkinCustomSlider : public TspSkinControl {
 public:
  explicit TspSkinCustomSlider(platform::TComponent* owner);
  ~TspSkinCustomSlider() override;

  int MinValue() const { return FRange.Min(); }
  void SetMinValue(int value);
  int MaxValue() const { return FRange.Max(); }
  void SetMaxValue(int value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int value);
  int Value() const { return FRange.Value(); }
  void SetValue(int value);
  TspSliderOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TspSliderOrientation value);
  TspSliderOptions Options() const { return FOptions; }
  void SetOptions(TspSliderOptions value);
  bool UseSkinThumb() const { return FUseSkinThumb; }
  void SetUseSkinThumb(bool value);
  int EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(int value);
  int NumThumbStates() const { return FNumThumbStates; }
  void SetNumThumbStates(int value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // What lies behind the slider instead of its background colour.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // Used where the skin gives no picture: an empty one is none. A ruler keeps EdgeSize pixels
  // at both ends and stretches its middle.
  const platform::TBitmap& Image(TspSliderImage which) const { return FImages[size_t(which)]; }
  void SetImage(TspSliderImage which, const platform::TBitmap& value);
  // The thumb from an image list (before the thumb picture): ThumbImageIndex normally,
  // ThumbActiveImageIndex while sliding or focused.
  platform::TImageList* ThumbImageList() const { return FThumbImageList.Get(); }
  void SetThumbImageList(platform::TImageList* value);
  int ThumbImageIndex() const { return FThumbImageIndex; }
  void SetThumbImageIndex(int value);
  int ThumbActiveImageIndex() const { return FThumbActiveImageIndex; }
  void SetThumbActiveImageIndex(int value);

  // The thumb's travel in pixels (0 or less: the thumb cannot move).
  int RulerLength() const;
  platform::TSize ThumbSize() const;
  // The thumb's offset along the slider for a value, and the value at an offset.
  int OffsetOfValue(int value) const;
  int ValueOfOffset(int offset) const;
  TRect ThumbRect() const;
  TRect RulerRect() const;
  TRect PointsRect() const;
  // The value a jump leads to (clamped to the range).
  int JumpValue(TspJumpMode mode) const;
  bool Sliding() const { return FSliding; }

  platform::TNotifyEvent OnChange, OnChanged;
  TspDrawPointsEvent OnDrawPoints;

 protected:
  // Whether the user may change the value now (true here).
  virtual bool CanModify() const { return true; }
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, platform::TShiftState shift) override;

 private:
  bool Horizontal() const { return FOrientation == TspSliderOrientation::soHorizontal; }
  const TspDataSkinSlider* Record() const;
  void DrawSlider(platform::TCanvas& c, const TspDataSkinSlider* r);
  void DrawPoints(platform::TCanvas& c, TColor color);
  void DrawThumb(platform::TCanvas& c, const TspDataSkinSlider* r, const platform::TBitmap* pic);
  // The thumb image list when it holds a picture.
  const platform::TImageList* UsableThumbImages() const;
  const platform::TBitmap& UserImage(bool thumb) const;
  // Both ends at once (checked by the caller); Increment shrinks to a smaller range.
  void SetRange(int min, int max);
  void Jump(TspJumpMode mode);
  void JumpTick();
  void Changed();

  platform::TComponentRef<platform::TImageList> FThumbImageList{[this] { Invalidate(); }};
  int FThumbImageIndex = 0, FThumbActiveImageIndex = 1;
  platform::TBitmap FImages[4];
  bool FTransparent = false;
  bool FUseSkinThumb = true;
  int FEdgeSize = 2;
  int FNumThumbStates = 2;
  TspSliderOrientation FOrientation = TspSliderOrientation::soHorizontal;
  TspSliderOptions FOptions = soShowFocus | soShowPoints | soSmooth;
  TspRangeValue FRange{0, 100, 0};
  int FIncrement = 10;
  int FHit = 0;
  bool FSliding = false, FTracking = false;
  TPoint FMousePos;
  TspJumpMode FStartJump = TspJumpMode::jmNone;
  bool FReadOnly = false;
  std::unique_ptr<platform::TTimer> FTimer;  // stopped, never freed, in its own tick
};

class TspSkinSlider : public TspSkinCustomSlider {
 public:
  using TspSkinCustomSlider::TspSkinCustomSlider;
};

}  // namespace velvora::engine
