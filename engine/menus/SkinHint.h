#pragma once
// The skinned hint: TspSkinHint replaces the application's hint window by TspSkinHintWindow,
// drawn from the skin's HINTWINDOW record or in the plain tooltip look, optionally translucent
// and faded in. It also shows hints for things that are not controls (skin objects of a form,
// cells of a menu): at once at a point (ActivateHint, ActivateHintEx), or delayed by the
// application's hint pause and hidden after its hide pause (ActivateHint2, ActivateHintEx2,
// ActivateHint3). HideHint ends either kind.
//
//   hint->ActivateHint2("Volume@drag to change");   // pointer went over an object
//   hint->HideHint();                               // pointer left it
//
// The line separator ("@" by default) becomes a line break; '&' shows as itself. A hint that
// shows while its skin changes (or goes) stays, measured again for the new look.

#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinLink.h"
#include "platform/graphics/Font.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

class TspSkinData;
class TspSkinHint;

class TspSkinHintWindow : public platform::THintWindow {
 public:
  static constexpr unsigned kFadeInterval = 4;  // ms between fade-in steps

  explicit TspSkinHintWindow(platform::TComponent* owner);
  ~TspSkinHintWindow() override;

  // The size the hint takes (the skin's margins included); maxWidth is not used: lines break at
  // the separator only.
  TRect CalcHintRect(int maxWidth, const std::string& hint) override;
  // Shows the hint with its top-left at rect's top-left (moved into the work area), sized for
  // the text; rect's size does not count.
  void ActivateHint(const TRect& rect, const std::string& hint) override;
  // The same with a bold title and an image of images (no image for an index outside it).
  void ActivateHintEx(const TRect& rect, const std::string& title,
                      platform::TImageList* images, int imageIndex, const std::string& hint);
  // Below anchor (screen), left-aligned with it; above it when top.
  void ActivateHintFromRect(const TRect& anchor, const std::string& hint, bool top);
  void ReleaseHint() override;
  // A shown hint takes its skin's look again: measured anew, its top-left corner kept (inside
  // the work area), repainted. Its skin link calls it once a change of the skin is in place.
  void Reskin();

  // The component whose settings this window uses: the one that made it, else the first
  // active TspSkinHint among the main form's components (none: application hints show
  // nothing).
  TspSkinHint* Serving() const;
  void SetServing(TspSkinHint* hint) { FspHint = hint; }
  // The skin in use for the hint shown (nullptr: plain look).
  TspSkinData* SkinInUse() const { return FSD.SkinData(); }
  const std::string& Text() const { return FText; }  // separators already replaced
  const TRect& NewClRect() const { return FNewClRect; }
  bool Fading() const { return FFading; }
  uint8_t Opacity() const { return FOpacity; }
  // The picture of the window at its size (what Paint puts on the screen).
  TBitmap RenderBuffer();

 protected:
  std::string WindowClassName() const override { return "TspSkinHintWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;
  void Paint() override;

 private:
  void Show(const TRect& rect, const std::string& title, platform::TImageList* images,
            int imageIndex, const std::string& hint, bool extended);
  void ChooseSkinAndFont();
  void ChooseFont();
  platform::TSize Measure(bool extended);
  // Sizes, shapes and shows the window at (x, y); false when it went meanwhile.
  bool Place(int x, int y, platform::TSize size);
  // Measured anew for the skin in use, where it shows.
  void Relayout();
  void SetSkin(TspSkinData* sd);
  void StopFade();
  void FadeStep();
  const TBitmap* SkinPicture() const;

  platform::TComponentRef<TspSkinHint> FspHint;
  // The skin of the hint shown. Records and pictures are looked up when drawing; what was
  // measured from them is measured again when the skin changes or goes.
  TspSkinLink FSD{{}, [this] { Reskin(); }, TspSkinListenerRank::slrComponent, [this] {
                    ChooseFont();
                    Relayout();
                  }};
  std::string FText, FTitle;
  platform::TComponentRef<platform::TImageList> FImages;
  int FImageIndex = -1;
  bool AExtendedStyle = false;
  platform::TFont FHintFont;
  TColor FTextColor = 0;
  TspSkinGeometry FNewGeometry;
  TRect FNewClRect;
  bool FOldAlphaBlend = false;
  bool FFading = false;
  uint8_t FOpacity = 255;
  uint8_t FTargetOpacity = 255;
  int FTitleHeight = 0;
};

class TspSkinHint : public platform::TComponent {
 public:
  // Application: the component takes over the application's hints (its hint window becomes the
  // skinned one until the last such component goes). OwnCallsOnly: a hint of one's own (the tray
  // icon's balloon) that leaves the application's hints as they are.
  enum class TScope { Application, OwnCallsOnly };
  explicit TspSkinHint(platform::TComponent* owner, TScope scope = TScope::Application);
  ~TspSkinHint() override;

  // --- Immediate: shown at the screen point p, no timer.
  void ActivateHint(TPoint p, const std::string& hint);
  void ActivateHintEx(TPoint p, const std::string& title, platform::TImageList* images,
                      int imageIndex, const std::string& hint);
  // --- Delayed: after the application's hint pause, below the pointer (ActivateHint3: at
  // fromRect, above it when top); hidden after the application's hint hide pause. A new call
  // replaces a pending or shown one.
  void ActivateHint2(const std::string& hint);
  void ActivateHintEx2(const std::string& title, const std::string& hint,
                       platform::TImageList* images, int imageIndex);
  void ActivateHint3(const TRect& fromRect, const std::string& hint, bool top);
  // Wide-string forms: strings are UTF-8 throughout, so these are the same calls.
  void ActivateTntHint(TPoint p, const std::string& hint) { ActivateHint(p, hint); }
  void ActivateTntHint2(const std::string& hint) { ActivateHint2(hint); }
  void HideHint();
  bool IsVisible() const;
  // How far below the pointer's hot spot a hint goes.
  int GetCursorHeightMargin() const;

  // --- Properties
  bool Active() const { return FActive; }
  void SetActive(bool value);
  TspSkinData* SkinData() const { return FSD.SkinData(); }
  void SetSkinData(TspSkinData* value);
  platform::TFont& DefaultFont() { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& font) { FDefaultFont = font; }
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value) { FUseSkinFont = value; }
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value) { FAlphaBlend = value; }
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t value) { FAlphaBlendValue = value; }
  bool AlphaBlendAnimation() const { return FAlphaBlendAnimation; }
  void SetAlphaBlendAnimation(bool value) { FAlphaBlendAnimation = value; }
  bool AlphaBlendSupport() const { return FAlphaBlendSupport; }
  void SetAlphaBlendSupport(bool value);
  const std::string& LineSeparator() const { return FLineSeparator; }
  void SetLineSeparator(const std::string& value) { FLineSeparator = value; }
  // Title and image of the next application hint (a skinned control sets them).
  const std::string& HintTitle() const { return FHintTitle; }
  void SetHintTitle(const std::string& value) { FHintTitle = value; }
  int HintImageIndex() const { return FHintImageIndex; }
  void SetHintImageIndex(int value) { FHintImageIndex = value; }
  platform::TImageList* HintImageList() const { return FHintImageList.Get(); }
  void SetHintImageList(platform::TImageList* value) { FHintImageList = value; }

  // The program's handler of application hints, after the component's own.
  std::function<void(std::string& hint, bool& canShow, platform::TControl* control)> OnShowHint;

  // The window of the component's own calls.
  TspSkinHintWindow* HintWindow() const { return HW.get(); }
  // The text with every separator replaced by a line break.
  std::string PrepareText(const std::string& hint) const;

 protected:

 private:
  enum class TDelayed { Idle, Waiting, Shown };
  enum class TAnchor { Pointer, Rect };
  void StartDelayed(unsigned pauseMs);
  void HintTimerFired();
  // The hints this component serves that show now take the changed skin's look (one shown in
  // the plain look, whose window follows no skin, may now have a picture).
  void ReskinShown();

  bool FActive = true;
  std::string FHintTitle;
  int FHintImageIndex = 0;
  platform::TComponentRef<platform::TImageList> FHintImageList;
  TScope FScope = TScope::Application;
  TspSkinLink FSD{{}, [this] { ReskinShown(); }};
  std::unique_ptr<TspSkinHintWindow> HW;
  bool FAlphaBlendSupport = true;
  platform::TFont FDefaultFont;
  bool FUseSkinFont = true;
  platform::TComponentRef<platform::TTimer> HintTimer;  // owned (component owner)
  std::string HintText;
  std::string FLineSeparator = "@";
  bool FAlphaBlend = false;
  uint8_t FAlphaBlendValue = 200;
  bool FAlphaBlendAnimation = false;
  TRect FromRect;
  bool Top = false;
  TDelayed FDelayed = TDelayed::Idle;
  TAnchor FAnchor = TAnchor::Pointer;
  bool FDelayedExtended = false;
  std::string FDelayedTitle;
  platform::TComponentRef<platform::TImageList> FDelayedImages;
  int FDelayedImageIndex = -1;
};

}  // namespace velvora::engine
