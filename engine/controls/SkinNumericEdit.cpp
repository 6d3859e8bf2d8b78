/*
 * Converts between the number and the edit's text. Text is always written from FValue through
 * FRules.Text in WriteText, which raises FWriting so the Change it causes is not parsed back.
 * Typed text is parsed in Change only when FRules accepts it as a number; the parsed value is
 * clamped into FValue, and the text is rewritten only when FRules asks for it. On focus loss the
 * text is rewritten, and for floats the shown decimals become the value. Each step after a call
 * that may destroy the control first checks a FLife watch.
 */
#include "engine/controls/SkinNumericEdit.h"

#include <algorithm>

#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

TspSkinNumericEdit::TspSkinNumericEdit(TComponent* owner) : TspSkinCustomEdit(owner) {
  WriteText();
  SetBounds(0, 0, 120, 20);
}

void TspSkinNumericEdit::WriteText() {
  FWriting = true;
  auto alive = FLife.LocalWatch();
  SetText(FRules.Text(FValue));
  // FWriting is cleared only while the control still exists; after destruction the member is no
  // longer touched.
  if (alive) FWriting = false;
}

void TspSkinNumericEdit::SetValue(double value) {
  FValue = FRules.Clamp(value);
  WriteText();
}

void TspSkinNumericEdit::SetMinValue(double value) {
  FRules.SetMin(value);
}

void TspSkinNumericEdit::SetMaxValue(double value) {
  FRules.SetMax(value);
}

void TspSkinNumericEdit::SetDecimal(int value) {
  FRules.SetDecimal(value);
  WriteText();
}

void TspSkinNumericEdit::SetValueType(TspValueType value) {
  FRules.SetType(value);
  WriteText();
}

bool TspSkinNumericEdit::Accepts(uint32_t ch) const {
  // Control characters such as Backspace pass, except Enter (13).
  if (ch < 32) return ch != 13;
  const std::string sep = LocaleDecimalSeparator();
  // The separator counts only for floats with a one-byte separator, never at the start, and only
  // once in the text.
  if (FRules.Type() == TspValueType::vtFloat && sep.size() == 1 && static_cast<unsigned char>(sep[0]) == ch)
    return SelStart() > 0 && Text().find(sep) == std::string::npos;
  // A minus goes only at the start, over a selection the key replaces or into text that has no
  // minus yet.
  if (ch == '-') return SelStart() == 0 && (SelLength() > 0 || Text().find('-') == std::string::npos);
  return ch >= '0' && ch <= '9';
}

void TspSkinNumericEdit::KeyPress(uint32_t& key) {
  // Keys already zeroed, and any key while read-only, go straight to the base handler.
  if (key != 0 && !ReadOnly() && !Accepts(key)) {
    key = 0;
    MessageBeep(0);
    return;
  }
  TspSkinCustomEdit::KeyPress(key);
}

void TspSkinNumericEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (FSupportUpDownKeys && !ReadOnly() && (key == VK_UP || key == VK_DOWN)) {
    // Stepping goes through SetValue, so the result is clamped and the text rewritten; the key is
    // then zeroed so the base handler does not see it.
    SetValue(FValue + (key == VK_UP ? FIncrement : -FIncrement));
    key = 0;
    return;
  }
  TspSkinCustomEdit::KeyDown(key, shift);
}

void TspSkinNumericEdit::Change() {
  // Skips text written by WriteText and the rewrite made inside this block.
  if (!FWriting && !FInChange) {
    const std::string sep = LocaleDecimalSeparator();
    const std::string text = Text();
    if (FRules.IsNumText(text, sep)) {
      FInChange = true;
      auto alive = FLife.LocalWatch();
      const double t = FRules.Parse(text, sep), c = FRules.Clamp(t);
      FValue = c;
      if (FRules.MustRewrite(t, c)) {
        WriteText();
        // If the control is gone, return at once without touching FInChange.
        if (!alive) return;
        SetSelStart(static_cast<int>(Text().size()));
      }
      FInChange = false;
    }
  }
  // The base handler runs for every change, including WriteText's and text that is not a number.
  TspSkinCustomEdit::Change();
}

void TspSkinNumericEdit::WndProc(TMessage& m) {
  if (m.Msg == WM_KILLFOCUS) {
    auto alive = FLife.LocalWatch();
    TspSkinCustomEdit::WndProc(m);
    if (!alive) return;
    const double before = FValue;
    WriteText();
    // Integer types stop here; for floats the rewritten text is parsed back.
    if (!alive || FRules.Type() != TspValueType::vtFloat) return;
    // The decimals shown are the value.
    const double shown = FRules.Parse(Text(), LocaleDecimalSeparator());
    // If the value held more than the shown text, the value becomes the shown number and OnChange
    // fires.
    if (shown != before) {
      FValue = shown;
      if (OnChange) OnChange(this);
    }
    return;
  }
  TspSkinCustomEdit::WndProc(m);
}

}  // namespace velvora::engine
