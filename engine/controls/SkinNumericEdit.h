#pragma once
// TspSkinNumericEdit: the skinned single-line edit holding a number with limits, decimals and
// optional Up/Down stepping. It refuses characters that cannot make a number (with a beep),
// keeps the last valid value while the text is not one, rewrites text that typing on cannot
// bring into range, and writes the value's text when it loses the focus.

#include <string>

#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinSpinEdit.h"

namespace velvora::engine {

class TspSkinNumericEdit : public TspSkinCustomEdit {
 public:
  explicit TspSkinNumericEdit(platform::TComponent* owner);

  double Value() const { return FValue; }
  void SetValue(double value);
  double MinValue() const { return FRules.Min(); }
  void SetMinValue(double value);
  double MaxValue() const { return FRules.Max(); }
  void SetMaxValue(double value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  int Decimal() const { return FRules.Decimal(); }
  void SetDecimal(int value);
  TspValueType ValueType() const { return FRules.Type(); }
  void SetValueType(TspValueType value);
  bool SupportUpDownKeys() const { return FSupportUpDownKeys; }
  void SetSupportUpDownKeys(bool value) { FSupportUpDownKeys = value; }

 protected:
  void KeyPress(uint32_t& key) override;
  void KeyDown(uint16_t& key, platform::TShiftState shift) override;
  void Change() override;
  void WndProc(platform::TMessage& m) override;

 private:
  void WriteText();
  bool Accepts(uint32_t ch) const;

  TspNumberRules FRules{TspClampWhen::LimitsDiffer};
  double FValue = 0, FIncrement = 1;
  bool FSupportUpDownKeys = false;
  bool FWriting = false, FInChange = false;
};

}  // namespace velvora::engine
