#pragma once
// TspSkinTrackBar: a thumb on a track from a "htrackbar" (or vertical "trackbar") record, the
// part up to the thumb optionally drawn from the record's active picture. The thumb is
// dragged, jumps to a click (JumpWhenClick), and steps by 1 with the arrow keys and the wheel
// when the bar takes the focus (CanFocused).

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinCtrls.h"

namespace velvora::engine {

// Where the thumb lies on a track: its travel (Offset1..Offset2), its offset in it and its
// rectangle.
struct TspThumbPlace {
  int Offset1 = 0, Offset2 = 0, BOffset = 0;
  TRect Thumb;
};

class TspSkinTrackBar : public TspSkinCustomControl {
 public:
  explicit TspSkinTrackBar(platform::TComponent* owner);

  int MinValue() const { return FRange.Min(); }
  void SetMinValue(int value);
  int MaxValue() const { return FRange.Max(); }
  void SetMaxValue(int value);
  int Value() const { return FRange.Value(); }
  // Clamps; when the value changes, repaints and raises OnChange.
  void SetValue(int value);
  bool Vertical() const { return FVertical; }
  void SetVertical(bool value);
  bool MouseSupport() const { return FMouseSupport; }
  void SetMouseSupport(bool value) { FMouseSupport = value; }
  bool JumpWhenClick() const { return FJumpWhenClick; }
  void SetJumpWhenClick(bool value) { FJumpWhenClick = value; }
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  bool Dragging() const { return FDown; }

  // The thumb's place for the current value on the current track.
  TspThumbPlace ThumbPlace() const;
  // The value at an offset along the track.
  int ValueOfOffset(int offset) const;

  platform::TNotifyEvent OnChange, OnLastChange, OnStartDragButton;

 protected:
  void GetSkinData() override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, platform::TShiftState shift) override;

 private:
  TRect TrackRect() const;
  void Step(int delta);
  bool HasTrackRecord() const { return SkinUsable() && FHasTrackRecord; }

  bool FCanFocused = false;
  TspRangeValue FRange{0, 100, 50};
  bool FVertical = false;
  bool FMouseSupport = true;
  bool FJumpWhenClick = false;
  bool FDown = false;
  int OMPos = 0, OldBOffset = 0;
  bool FHasTrackRecord = false;
  TRect ActiveSkinRect, TrackArea, ButtonRect, ActiveButtonRect;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;
};

}  // namespace velvora::engine
