#pragma once
// Objects drawn as one frame of a strip of frames: the frame gauge shows a value, the frame
// regulator is a knob or slider the pointer turns.

#include "engine/form/objects/ActiveSkinObject.h"

namespace velvora::engine {

// A value within the record's MinValue..MaxValue, shown as the frame standing for it.
class TspSkinFrameObject : public TspActiveSkinObject {
 public:
  // data: a record with the strip (CountFrames, FramesPlacement) and the range.
  template <class R>
  TspSkinFrameObject(IspSkinObjectHost* host, R* data)
      : TspSkinFrameObject(host, data, data ? data->CountFrames : 1,
                           data ? data->FramesPlacement : TFramesPlacement::fpHorizontal) {
    if (!data) return;
    FMinValue = data->MinValue;
    FMaxValue = data->MaxValue;
  }
  // Draws the frame of the value.
  void Draw(TCanvas& c, bool update) override;
  void SetFrame(int value);
  int Frame() const { return FFrame; }
  int CountFrames() const { return FCountFrames; }
  TFramesPlacement FramesPlacement() const { return FFramesPlacement; }
  int Value() const { return FValue; }

 protected:
  // The frame showing value within min..max.
  int FrameOfValue(int value, int minValue, int maxValue) const;
  // value becomes the value when it is another one within the range (true).
  bool TakeValue(int value);

  int FFrame = 1;
  int FFrameW = 0, FFrameH = 0, FCountFrames = 0;
  TFramesPlacement FFramesPlacement = TFramesPlacement::fpHorizontal;
  int FValue = 0, FMinValue = 0, FMaxValue = 0;

 private:
  TspSkinFrameObject(IspSkinObjectHost* host, TspDataSkinObject* data, int countFrames,
                     TFramesPlacement placement);
};

class TspSkinFrameGaugeObject : public TspSkinFrameObject {
 public:
  TspSkinFrameGaugeObject(IspSkinObjectHost* host, TspDataSkinFrameGaugeObject* data)
      : TspSkinFrameObject(host, data) {}
  void MouseEnter() override { HoverQuietly(true, true); }
  void MouseLeave() override { HoverQuietly(false, true); }
  void SetValue(int value);
  void SimplySetValue(int value) { TakeValue(value); }
};

class TspSkinFrameRegulatorObject : public TspSkinFrameObject {
 public:
  TspSkinFrameRegulatorObject(IspSkinObjectHost* host, TspDataSkinFrameRegulatorObject* data);
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseMove(int x, int y) override;
  // One frame's step a notch.
  bool MouseWheel(int delta) override;
  void SetValue(int value);
  void SimplySetValue(int value);
  TRegulatorKind Kind() const { return FKind; }
  // Angle in degrees of a point relative to the knob; none at the exact centre.
  int CalcAngle(int x, int y, bool& defined) const;

 private:
  // False when the objects are gone afterwards.
  bool Step();

  int FPixInc = 1, FValInc = 1;
  bool FDown = false;
  int FStartV = 0, FCurV = 0, FTempValue = 0, FOldCurV = 0;
  TRegulatorKind FKind = TRegulatorKind::rkRound;
};

}  // namespace velvora::engine
