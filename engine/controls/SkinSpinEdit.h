#pragma once
// Numbers typed and stepped:
//  TspSkinNumEdit    the inner edit of the spin edit: only numeric characters ("0123456789-",
//                    the locale's decimal separator with Float), Up/Down and the wheel as events
//  TspSkinSpinEdit   a "spinedit" control holding a TspSkinNumEdit and an up and a down button;
//                    an integer or floating value with limits, increment and decimals
//  TspSkinUpDown     an "hupdown" / "vupdown" control: two arrow buttons and an integer position
// The buttons of both repeat while held (TspRepeatButtons): the first step comes 600 ms after
// the press (a 500 ms wait, then every 100 ms), 50 ms after the pointer comes back onto the
// held button. The rules on numbers (TspNumberRules) are shared with the numeric edit.

#include <functional>
#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinEdit.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

enum class TspValueType { vtInteger, vtFloat };

// When an edit's limits clamp its value.
enum class TspClampWhen {
  LimitsSet,     // the limits are not both 0 (spin edit)
  LimitsDiffer,  // the limits differ (numeric edit)
};

// Limits, text and checks of a number in an edit.
class TspNumberRules {
 public:
  explicit TspNumberRules(TspClampWhen when) : FWhen(when) {}

  TspValueType Type() const { return FType; }
  void SetType(TspValueType value) { FType = value; }
  int Decimal() const { return FDecimal; }
  // Kept within 0..15.
  void SetDecimal(int value);
  double Min() const { return FMin; }
  void SetMin(double value);
  double Max() const { return FMax; }
  void SetMax(double value);
  bool ClampOn() const { return FClampOn; }

  double Clamp(double v) const;
  // vtFloat: fixed-point with Decimal decimals (15 significant digits at most); vtInteger: the
  // value rounded half to even.
  std::string Text(double v) const;
  // A number the edit can hold: digits, one leading '-', for vtFloat one separator not first.
  bool IsNumText(const std::string& s, const std::string& separator) const;
  double Parse(const std::string& s, const std::string& separator) const;
  // Whether a typed number t whose clamped value is c has to be rewritten at once (typing on
  // cannot bring it into range).
  bool MustRewrite(double t, double c) const;

 private:
  void UpdateClampOn();

  TspClampWhen FWhen;
  TspValueType FType = TspValueType::vtInteger;
  int FDecimal = 2;
  double FMin = 0, FMax = 0;
  bool FClampOn = false;
};

// A pair of arrow buttons that step at a press's release and repeat while held.
class TspRepeatButtons {
 public:
  static constexpr unsigned kFirstDelay = 500, kRepeatDelay = 100, kReenterDelay = 50;
  // step(i): button i (0 up, 1 down) steps once.
  explicit TspRepeatButtons(std::function<void(int)> step);
  ~TspRepeatButtons();

  TRect& Rect(int i) { return FButtons[i].R; }
  const TRect& Rect(int i) const { return FButtons[i].R; }
  bool Hot(int i) const { return FButtons[i].MouseIn; }
  bool Down(int i) const { return FButtons[i].Down; }
  int Captured() const { return FCapture; }
  // Pointer at p (client coordinates); true when what shows changed.
  bool Move(TPoint p);
  void Press(int i);
  // Ends the hold; the button held and whether the pointer is still on it.
  std::pair<int, bool> Release(TPoint p);
  void Leave();
  int ButtonAt(TPoint p) const;
  bool Repeating() const { return FTimerMode != 0; }

 private:
  struct TButton {
    TRect R;
    bool MouseIn = false, Down = false;
  };
  void Tick();
  TButton FButtons[2];
  int FCapture = -1, FTimerMode = 0;
  bool FWait = false;
  std::function<void(int)> FStep;
  std::unique_ptr<platform::TTimer> FTimer;
};

class TspSkinNumEdit : public TspCustomEdit {
 public:
  explicit TspSkinNumEdit(platform::TComponent* owner);
  bool Float() const { return FFloat; }
  void SetFloat(bool value) { FFloat = value; }
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool value) { FEditorEnabled = value; }
  // Whether the character may be typed now (beeps are the caller's).
  bool Accepts(uint32_t ch) const;
  // The colour the text shows in (the spin edit's skin colours).
  void SetTextColor(TColor value);

  platform::TNotifyEvent OnUpClick, OnDownClick;

 protected:
  void KeyPress(uint32_t& key) override;
  void KeyDown(uint16_t& key, platform::TShiftState shift) override;
  void WndProc(platform::TMessage& m) override;
  TColor EditFontColor() override { return FTextColor; }

 private:
  bool FFloat = false, FEditorEnabled = true;
  TColor FTextColor = platform::clBlack;
};

class TspSkinSpinEdit : public TspSkinCustomControl {
 public:
  explicit TspSkinSpinEdit(platform::TComponent* owner);
  ~TspSkinSpinEdit() override;

  double Value() const { return FValue; }
  void SetValue(double value);
  // The same without OnChange.
  void SimpleSetValue(double value);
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
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  bool EditorEnabled() const { return FEdit->EditorEnabled(); }
  void SetEditorEnabled(bool value) { FEdit->SetEditorEnabled(value); }
  int MaxLength() const { return FEdit->MaxLength(); }
  void SetMaxLength(int value) { FEdit->SetMaxLength(value); }
  bool IsNumText(const std::string& text) const;

  TspSkinNumEdit* Edit() const { return FEdit; }
  const TspRepeatButtons& Buttons() const { return FButtons; }
  void SetBounds(int left, int top, int width, int height) override;

  platform::TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;
  // The inner edit's keys and focus, raised with the spin edit as sender (a key handler may
  // change or zero the key before the edit acts on it).
  platform::TKeyEvent OnEditKeyDown, OnEditKeyUp;
  platform::TKeyPressEvent OnEditKeyPress;
  platform::TNotifyEvent OnEditEnter, OnEditExit;

 protected:
  void ChangeSkinData() override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

 private:
  void EditChanged();
  void Step(int button, bool click);
  void Layout();
  void WriteText(double value);
  void UpdateColours();
  void DrawButtons(platform::TBitmap& b, bool skinned);

  TspNumberRules FRules{TspClampWhen::LimitsSet};
  double FValue = 0, FIncrement = 1;
  bool FUseSkinSize = true;
  bool FStopCheck = false;
  bool FEditFocused = false, FMouseIn = false;
  bool FPlacedButtons = false;  // the record's buttons are pieces elsewhere in its picture
  TspRepeatButtons FButtons;
  TspSkinNumEdit* FEdit = nullptr;  // owned (component owner)
};

enum class TspUDOrientation { udHorizontal, udVertical };

class TspSkinUpDown : public TspSkinCustomControl {
 public:
  explicit TspSkinUpDown(platform::TComponent* owner);
  ~TspSkinUpDown() override;

  int Position() const { return FPosition; }
  // Ignored outside Min..Max; raises OnChange.
  void SetPosition(int value);
  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int value) { FIncrement = value; }
  TspUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TspUDOrientation value);
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  const TspRepeatButtons& Buttons() const { return FButtons; }

  platform::TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;

 protected:
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  TspSkinFit FitSkin(int w, int h) const override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

 private:
  void Layout();
  void Step(int button);

  int FPosition = 0, FMin = 0, FMax = 100, FIncrement = 1;
  TspUDOrientation FOrientation = TspUDOrientation::udHorizontal;
  bool FUseSkinSize = true;
  bool FPlacedButtons = false;  // the record's buttons are pieces elsewhere in its picture
  TspRepeatButtons FButtons;
};

// The plain look of an arrow button: a face in its state with a black (grey when disabled)
// arrow pointing dir (0 up, 1 down, 2 left, 3 right).
void DrawDefaultArrowButton(platform::TCanvas& c, const TRect& r, bool hot, bool down, int dir,
                            bool enabled);

}  // namespace velvora::engine
