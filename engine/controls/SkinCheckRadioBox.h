#pragma once
// TspSkinCheckRadioBox: one class for check boxes ("checkbox") and radio buttons ("radiobox",
// Radio on). A click toggles a check box (unchecked, grayed, checked with AllowGrayed) and
// checks an unchecked radio button; a checked radio button stays as it is and says nothing.
// Checking one of a group (GroupIndex != 0) unchecks the others of its group on the same
// parent. Space released while focused clicks. The hot look cross-fades in with the skin's
// morphing (the buttons' 20 ms, five-step fade); without a record it draws a plain box.

#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

enum class TspCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TspSkinCheckRadioBox : public TspSkinCustomControl {
 public:
  explicit TspSkinCheckRadioBox(platform::TComponent* owner);
  ~TspSkinCheckRadioBox() override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  TspCheckBoxState State() const { return FState; }
  void SetState(TspCheckBoxState value);
  bool Radio() const { return FRadio; }
  void SetRadio(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value) { FGroupIndex = value; }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value) { FAllowGrayed = value; }
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool UseSkinFontColor() const { return FUseSkinFontColor; }
  void SetUseSkinFontColor(bool value);
  platform::TImageList* Images() const { return FImages.Get(); }
  void SetImages(platform::TImageList* value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);

  bool MouseIn() const { return FMouseIn; }
  double MorphKf() const { return FMorphKf; }
  // What a click does: the next state of the cycle, or nothing for a checked radio button.
  void ClickToggle();

  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;

  platform::TNotifyEvent OnClick;

 protected:
  void Paint() override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

 private:
  // The check or radio record when the skin can be drawn, looked up at each call.
  const TspDataSkinCheckRadioControl* CheckRecord() const;
  bool Morph() const;
  void DrawPicture(platform::TBitmap& b, const TspDataSkinCheckRadioControl& r, bool hot);
  void DrawCheckPicture(platform::TCanvas& c, const TspDataSkinCheckRadioControl& r, const TRect& area,
                        bool hot);
  void DrawCaption(platform::TCanvas& c, TRect r);
  void UncheckGroup();
  void RaiseClick();
  void StartMorph();
  void MorphTick();

  bool FDown = false;
  bool FUseSkinFontColor = true;
  bool FWordWrap = false;
  bool FAllowGrayed = false;
  TspCheckBoxState FState = TspCheckBoxState::cbUnchecked;
  platform::TComponentRef<platform::TImageList> FImages{[this] { Invalidate(); }};
  int FImageIndex = -1;
  bool FFlat = true;
  bool FClicksDisabled = false;
  bool FCanFocused = true;
  bool FMouseIn = false;
  int FGroupIndex = 0;
  bool FChecked = false;
  bool FRadio = false;
  double FMorphKf = 0;
  // Stopped, never freed, in its own tick.
  std::unique_ptr<platform::TTimer> FMorphTimer;
};

}  // namespace velvora::engine
