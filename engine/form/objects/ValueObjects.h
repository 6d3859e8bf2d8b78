#pragma once
// Objects that show a value or a state: the switch, the track bar and the gauge.

#include "engine/form/objects/ActiveSkinObject.h"

namespace velvora::engine {

enum class TTrackKind { tkHorizontal, tkVertical };

class TspSkinSwitchObject : public TspActiveSkinObject {
 public:
  using TspActiveSkinObject::TspActiveSkinObject;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseEnter() override { HoverQuietly(true, false); }
  void MouseLeave() override { HoverQuietly(false, false); }
  // SetState reports the change; SimpleSetState does not draw and does not report.
  void SetState(TSwitchState value);
  void SimpleSetState(TSwitchState value);
  TSwitchState State() const { return FState; }

 private:
  TSwitchState FState = TSwitchState::swsOff;
};

class TspSkinTrackBarObject : public TspActiveSkinObject {
 public:
  TspSkinTrackBarObject(IspSkinObjectHost* host, TspDataSkinTrackBar* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseMove(int x, int y) override;
  // A twentieth of the range a notch.
  bool MouseWheel(int delta) override;
  // Both report the change; SetValue with the current value does nothing.
  void SetValue(int value);
  void SimplySetValue(int value);
  int Value() const { return FValue; }
  // The button's centre in the object, and whether the pointer drags it.
  TPoint ButtonPos() const { return FButtonPos; }
  bool MoveActive() const { return FMoveActive; }

 private:
  TPoint CalcButtonPos(int value) const;
  int CalcValue(TPoint pos) const;
  // False when the objects are gone afterwards.
  bool MoveButton(TPoint pos);

  TPoint FButtonPos, FOldButtonPos;
  int FValue = 0;
  bool FMoveActive = false;
  TPoint FOldMPoint;
  TTrackKind FTrackKind = TTrackKind::tkHorizontal;
  TRect FButtonRect, FActiveButtonRect;
  TPoint FBeginPoint, FEndPoint;
  int FMinValue = 0, FMaxValue = 0;
  bool FMouseDownChangeValue = false;
  bool FButtonTransparent = false;
  TColor FButtonTransparentColor = 0;
};

class TspSkinGaugeObject : public TspActiveSkinObject {
 public:
  TspSkinGaugeObject(IspSkinObjectHost* host, TspDataSkinGauge* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseEnter() override { HoverQuietly(true, true); }
  void MouseLeave() override { HoverQuietly(false, true); }
  void SetValue(int value);
  void SimplySetValue(int value);
  int Value() const { return FValue; }

 private:
  TPoint CalcProgressPos() const;

  TPoint FProgressPos, FOldProgressPos;
  int FValue = 0, FMinValue = 0, FMaxValue = 0;
  TGaugeKind FKind = TGaugeKind::gkHorizontal;
};

}  // namespace velvora::engine
