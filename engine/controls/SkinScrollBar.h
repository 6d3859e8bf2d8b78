#pragma once
// TspSkinScrollBar: arrow buttons, a track and a thumb whose length can follow a page size,
// from an "hscrollbar" or "vscrollbar" record (the normal arrows are part of the bar's
// picture; hot and pressed ones are drawn over them). Arrows step by SmallChange, once at the
// press and again from 550 ms every 50 ms while held over them; a press on the track pages by
// LargeChange until the thumb passes the pointer; the thumb drags. The largest position is Max
// without a page size and Max - PageSize + 1 with one.

#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

enum class TspScrollBarKind { sbHorizontal, sbVertical };

// The bar's parts at its current size and position. Buttons: 0 the thumb, 1 the increasing
// arrow, 2 the decreasing one.
struct TspScrollBarLayout {
  TRect Track;
  TRect Buttons[3];
  int Offset1 = 0, Offset2 = 0, BOffset = 0, ThumbLength = 0;
};

class TspSkinScrollBar : public TspSkinCustomControl {
 public:
  explicit TspSkinScrollBar(platform::TComponent* owner);
  ~TspSkinScrollBar() override;

  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Position() const { return FPosition; }
  // Clamps to Min..the largest position; when it changes, repaints and raises OnChange.
  void SetPosition(int value);
  // The same without OnChange.
  void SimplySetPosition(int value);
  int PageSize() const { return FPageSize; }
  // Taken only when the page fits the range from the current position.
  void SetPageSize(int value);
  void SetRange(int min, int max, int pageSize, int position);
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int value) { FSmallChange = value; }
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int value) { FLargeChange = value; }
  TspScrollBarKind Kind() const { return FKind; }
  void SetKind(TspScrollBarKind value);
  bool Both() const { return FBoth; }
  void SetBoth(bool value);
  const std::string& BothSkinDataName() const { return FBothSkinDataName; }
  void SetBothSkinDataName(const std::string& value) { FBothSkinDataName = value; }
  int BothMarkerWidth() const { return FBothMarkerWidth; }
  void SetBothMarkerWidth(int value);
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  // The largest position: Max, or Max - PageSize + 1 with a page size (never below Min).
  int LargestPosition() const;

  TspScrollBarLayout Layout() const;
  // -1 for none; else the index of Layout().Buttons.
  int HotButton() const { return FActiveButton; }
  bool ButtonPressed(int i) const { return i >= 0 && i < 3 && FButtons[i].Down; }
  bool Dragging() const { return FDown; }

  platform::TNotifyEvent OnChange, OnLastChange, OnUpButtonClick, OnDownButtonClick, OnPageUp,
      OnPageDown;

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
  struct TButtonState {
    bool MouseIn = false, Down = false;
  };
  bool Horizontal() const { return FKind == TspScrollBarKind::sbHorizontal; }
  bool HasBarRecord() const { return SkinUsable() && FHasBarRecord; }
  void Arrow(int button);  // 1 increases, 2 decreases
  bool PageStep(bool up);  // false when the thumb has reached the pointer
  void TimerTick();
  void StartTimer(unsigned ms);
  void StopTimer();
  void UpdateHover(int x, int y);
  void SetPositionNotify(int value, bool notify);

  std::string FNormalSkinDataName, FBothSkinDataName = "bothhscrollbar";
  int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
  int FSmallChange = 1, FLargeChange = 1;
  TspScrollBarKind FKind = TspScrollBarKind::sbHorizontal;
  bool FBoth = false;
  int FBothMarkerWidth = 0;
  bool FCanFocused = false;
  // Interaction.
  bool FDown = false;
  int OMPos = 0, OldPosition = 0, OldBOffset = 0;
  bool WaitMode = false;
  int MX = 0, MY = 0;
  bool MouseD = false;
  int TimerMode = 0;  // 1 decreasing arrow, 2 increasing arrow, 3 page up, 4 page down
  int FActiveButton = -1, CaptureButton = -1;
  TButtonState FButtons[3];
  std::unique_ptr<platform::TTimer> FTimer;  // stopped, never freed, in its own tick
  // The record's parts.
  bool FHasBarRecord = false;
  // The bar record's pictures and sizes, cut to sane coordinates, with their fallbacks.
  class TBarSkin {
   public:
    TBarSkin() = default;
    explicit TBarSkin(const TspDataSkinScrollBarControl& r);
    TRect TrackArea() const { return FTrackArea; }
    TRect UpButtonRect() const { return FUpButtonRect; }
    TRect ActiveUpButtonRect() const { return FActiveUpButtonRect; }
    TRect DownUpButtonRect() const { return FDownUpButtonRect; }
    TRect DownButtonRect() const { return FDownButtonRect; }
    TRect ActiveDownButtonRect() const { return FActiveDownButtonRect; }
    TRect DownDownButtonRect() const { return FDownDownButtonRect; }
    TRect ThumbRect() const { return FThumbRect; }
    TRect ActiveThumbRect() const { return FActiveThumbRect; }
    TRect DownThumbRect() const { return FDownThumbRect; }
    TRect GlyphRect() const { return FGlyphRect; }
    TRect ActiveGlyphRect() const { return FActiveGlyphRect; }
    TRect DownGlyphRect() const { return FDownGlyphRect; }
    int ThumbOffset1() const { return FThumbOffset1; }
    int ThumbOffset2() const { return FThumbOffset2; }
    int ThumbMinSize() const { return FThumbMinSize; }
    int ThumbMinPageSize() const { return FThumbMinPageSize; }
    bool ThumbTransparent() const { return FThumbTransparent; }
    bool ThumbStretchEffect() const { return FThumbStretchEffect; }
    bool GlyphTransparent() const { return FGlyphTransparent; }
    TColor ThumbTransparentColor() const { return FThumbTransparentColor; }
    TColor GlyphTransparentColor() const { return FGlyphTransparentColor; }

   private:
    TRect FTrackArea;
    TRect FUpButtonRect;
    TRect FActiveUpButtonRect;
    TRect FDownUpButtonRect;
    TRect FDownButtonRect;
    TRect FActiveDownButtonRect;
    TRect FDownDownButtonRect;
    TRect FThumbRect;
    TRect FActiveThumbRect;
    TRect FDownThumbRect;
    TRect FGlyphRect;
    TRect FActiveGlyphRect;
    TRect FDownGlyphRect;
    int FThumbOffset1 = 0;
    int FThumbOffset2 = 0;
    int FThumbMinSize = 0;
    int FThumbMinPageSize = 0;
    bool FThumbTransparent = false;
    bool FThumbStretchEffect = false;
    bool FGlyphTransparent = false;
    TColor FThumbTransparentColor = 0;
    TColor FGlyphTransparentColor = 0;
  } FRec;
};

}  // namespace velvora::engine
