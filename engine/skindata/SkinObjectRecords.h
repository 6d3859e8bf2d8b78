/*
 * Declares the form skin-object records as plain public fields. Their initializers mostly repeat
 * the defaults their VisitKeys passes, so a record missing a key holds its constructed value. Each
 * record has a fixed TypeWord, and its keys are read and written through the one VisitKeys. Button
 * records also own alpha images that InitAlphaImages rebuilds from a skin data and that getters
 * lend out as raw pointers. A getter's pointer should not be kept across the next InitAlphaImages,
 * which replaces or resets the image. Two classes, the main menu bar button and the main menu bar
 * item, only rename their base record; the bar item also takes a font change.
 */
#pragma once
// Records of the skin objects placed on a form (entries of SKINOBJECTS): caption buttons, the
// caption, push buttons, labels, track bars, gauges, animations and menu items. The base record
// and the user object and switch records are in SkinRecords.h.

#include <string>

#include "engine/skindata/SkinAlphaImage.h"
#include "engine/skindata/SkinRecords.h"
#include "platform/base/StringList.h"

namespace velvora::engine {

using platform::TAlignment;
using platform::TFontStyles;
using platform::TStringList;

// The base record of every button kind here. It holds four state images; subclasses choose when
// they are built and which mask goes with which state.
class TspDataSkinButton : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "button"; }
  // Built only in skins with a full layered border; freed otherwise.
  void InitAlphaImages(TspSkinData& sd) override;
  // Each getter returns null when its image was not built, for example when there is no full
  // layered border or no active picture.
  const TspAlphaImage* AlphaNormalImage() const { return FAlphaNormalImage.get(); }
  const TspAlphaImage* AlphaActiveImage() const { return FAlphaActiveImage.get(); }
  const TspAlphaImage* AlphaDownImage() const { return FAlphaDownImage.get(); }
  const TspAlphaImage* AlphaInActiveImage() const { return FAlphaInActiveImage.get(); }

  TRect DownRect;
  TRect DisableSkinRect;
  // -1 both as initializer and as key default.
  int32_t GroupIndex = -1;
  // Mask picture numbers that MakeImage hands to ActivePicture. They stay -1 until the skin sets
  // them.
  int32_t AlphaMaskPictureIndex = -1;
  int32_t AlphaMaskActivePictureIndex = -1;
  int32_t AlphaMaskInActivePictureIndex = -1;

 protected:
  // Static because it depends only on the skin data's layer frame, not on the record.
  static bool UsesFullBorderAlpha(const TspSkinData& sd);
  // Rectangle r of the active picture with alpha from picture `mask`.
  TspAlphaImagePtr MakeImage(const TspSkinData& sd, int32_t mask, const TRect& r) const;
  // Builds all four state images without testing the full-border rule; the callers decide whether
  // to call it.
  void BuildStateImages(const TspSkinData& sd);

  // Protected so the caption tab and the standard button can assign or reset them directly.
  TspAlphaImagePtr FAlphaNormalImage, FAlphaActiveImage, FAlphaDownImage, FAlphaInActiveImage;
};

// Adds a command and a second set of rectangles, a hint and images for the restore state.
class TspDataSkinStdButton : public TspDataSkinButton {
 public:
  using TspDataSkinButton::TspDataSkinButton;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "stdbutton"; }
  // An empty restore hint of a maximize, minimize or roll-up button becomes "Restore".
  void LoadFromFile(const TCustomIniFile& f) override;
  void InitAlphaImages(TspSkinData& sd) override;
  const TspAlphaImage* AlphaRestoreNormalImage() const { return FAlphaRestoreNormalImage.get(); }
  const TspAlphaImage* AlphaRestoreActiveImage() const { return FAlphaRestoreActiveImage.get(); }
  const TspAlphaImage* AlphaRestoreDownImage() const { return FAlphaRestoreDownImage.get(); }
  const TspAlphaImage* AlphaInActiveRestoreImage() const { return FAlphaInActiveRestoreImage.get(); }

  // Matches the default of the command key.
  TStdCommand Command = TStdCommand::cmDefault;
  TRect RestoreRect;
  TRect RestoreActiveRect;
  TRect RestoreDownRect;
  TRect RestoreInActiveRect;
  // Read from restorehint; LoadFromFile may set it to "Restore".
  std::string RestoreHint;

 private:
  // Built only under the same full-border rule as the base images, null otherwise.
  TspAlphaImagePtr FAlphaRestoreNormalImage, FAlphaRestoreActiveImage, FAlphaRestoreDownImage,
      FAlphaInActiveRestoreImage;
};

// Only TypeWord differs; keys, loading and images come from the standard button.
class TspDataSkinMainMenuBarButton : public TspDataSkinStdButton {
 public:
  using TspDataSkinStdButton::TspDataSkinStdButton;
  const char* TypeWord() const override { return "mainmenubarbutton"; }
};

// Adds font, colors, offsets and a client area to the base button keys. Its images are built in
// every skin.
class TspDataSkinCaptionMenuButton : public TspDataSkinButton {
 public:
  using TspDataSkinButton::TspDataSkinButton;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "captionmenubutton"; }
  // Built in every skin.
  void InitAlphaImages(TspSkinData& sd) override;
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // "Tahoma" and 13 are also the defaults used by the shared font keys.
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor DownFontColor = 0;
  TColor InActiveFontColor = 0;
  int32_t LeftOffset = 10;
  int32_t RightOffset = 10;
  int32_t TopPosition = 0;
  // Read from clientrect through Area.
  TRect ClRect;
};

// Like the caption menu button but without InActiveFontColor. It pairs masks differently in
// InitAlphaImages.
class TspDataSkinCaptionTab : public TspDataSkinButton {
 public:
  using TspDataSkinButton::TspDataSkinButton;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "captiontab"; }
  // Built in every skin; normal uses the inactive mask, pressed the normal one, no inactive image.
  void InitAlphaImages(TspSkinData& sd) override;
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor DownFontColor = 0;
  int32_t LeftOffset = 10;
  int32_t RightOffset = 10;
  int32_t TopPosition = 0;
  TRect ClRect;
};

// The caption record has no alpha images; its effects are plain fields read by VisitKeys.
class TspDataSkinCaption : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "caption"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Read as the defaultcaption flag.
  bool DefaultCaption = false;
  TRect TextRct;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TAlignment Alignment = TAlignment::taCenter;
  bool Shadow = false;
  TColor ShadowColor = 0;
  bool Light = false;
  TColor LightColor = 0;
  TColor ActiveLightColor = 0;
  TColor ActiveShadowColor = 0;
  TRect FrameRect;
  TRect ActiveFrameRect;
  TRect FrameTextRect;
  int32_t FrameLeftOffset = 0;
  int32_t FrameRightOffset = 0;
  bool StretchEffect = false;
  TRect AnimateSkinRect;
  int32_t FrameCount = 0;
  int32_t AnimateInterval = 25;
  bool InActiveAnimation = false;
  bool FullFrame = false;
  bool VistaGlowEffect = false;
  bool VistaGlowInActiveEffect = false;
  bool GlowEffect = false;
  bool GlowInActiveEffect = false;
  // Glow size 3 is also the key default.
  int32_t GlowSize = 3;
  TColor GlowColor = 0;
  TColor GlowActiveColor = 0;
  int32_t GlowOffset = 0;
  bool ReflectionEffect = false;
  TColor ReflectionColor = 0;
  TColor ReflectionActiveColor = 0;
  int32_t ReflectionOffset = 0;
  TRect DividerRect;
  TRect InActiveDividerRect;
  bool DividerTransparent = false;
  TColor DividerTransparentColor = 0;
  // The one picture number this record keeps; -1 until set.
  int32_t QuickButtonAlphaMaskPictureIndex = -1;
};

// Offsets are named ItemLO/ItemRO here but read from itemleftoffset and itemrightoffset.
class TspDataSkinMenuItem : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "menuitem"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  int32_t ItemLO = 0;
  int32_t ItemRO = 0;
  TRect DividerRect;
  int32_t DividerLO = 0;
  int32_t DividerRO = 0;
  TRect TextRct;
  TRect ImageRct;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor UnEnabledFontColor = 0;
  bool StretchEffect = false;
  bool InActiveStretchEffect = false;
  bool DividerStretchEffect = false;
  TRect AnimateSkinRect;
  int32_t FrameCount = 0;
  // The 25 interval matches the key default.
  int32_t AnimateInterval = 25;
  bool InActiveAnimation = false;
  bool UseImageColor = false;
  TColor ImageColor = 0;
  TColor ActiveImageColor = 0;
  bool InActiveTransparent = false;
  TRect CheckImageRect;
  TRect ActiveCheckImageRect;
  TRect RadioImageRect;
  TRect ActiveRadioImageRect;
  TRect ArrowImageRect;
  TRect ActiveArrowImageRect;
};

// Has no GlobalChangeFont override, unlike its subclass TspDataSkinMainMenuBarItem.
class TspDataSkinMainMenuItem : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "mainmenuitem"; }

  int32_t ItemLO = 0;
  int32_t ItemRO = 0;
  TRect DownRect;
  TRect TextRct;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor DownFontColor = 0;
  TColor UnEnabledFontColor = 0;
  bool StretchEffect = false;
  TRect AnimateSkinRect;
  int32_t FrameCount = 0;
  int32_t AnimateInterval = 25;
  bool InActiveAnimation = false;
};

// Adds only TypeWord and the font change to the main menu item record.
class TspDataSkinMainMenuBarItem : public TspDataSkinMainMenuItem {
 public:
  using TspDataSkinMainMenuItem::TspDataSkinMainMenuItem;
  const char* TypeWord() const override { return "mainmenubaritem"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;
};

// Positions come from beginpoint and endpoint; the range from minvalue and maxvalue, both
// defaulting to 0.
class TspDataSkinTrackBar : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "trackbar"; }

  TRect ButtonRect;
  TRect ActiveButtonRect;
  TPoint BeginPoint;
  TPoint EndPoint;
  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  bool MouseDownChangeValue = false;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;
};

class TspDataSkinGauge : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "gauge"; }

  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  // The default matches the first word of the gauge table.
  TGaugeKind Kind = TGaugeKind::gkHorizontal;
};

class TspDataSkinFrameGaugeObject : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "framegauge"; }

  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  int32_t CountFrames = 0;
  // The default matches the first word of the placement table.
  TFramesPlacement FramesPlacement = TFramesPlacement::fpHorizontal;
};

class TspDataSkinFrameRegulatorObject : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "frameregulator"; }

  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  int32_t CountFrames = 0;
  TFramesPlacement FramesPlacement = TFramesPlacement::fpHorizontal;
  // The default matches the first word of the regulator table.
  TRegulatorKind Kind = TRegulatorKind::rkRound;
};

// The text is held in the record as TextValue.
class TspDataSkinLabel : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "label"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TAlignment Alignment = TAlignment::taCenter;
  std::string TextValue;
};

// Its symbols are held as lines of text.
class TspDataSkinBitLabel : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "bitlabel"; }
  // Never morphs, whatever the skin says.
  void LoadFromFile(const TCustomIniFile& f) override;

  std::string TextValue;
  int32_t SymbolWidth = 0;
  int32_t SymbolHeight = 0;
  TStringList Symbols;
  bool Transparent = false;
  // Equals the key default 16711935.
  TColor TransparentColor = 0xFF00FF;
};

class TspDataSkinAnimate : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "animate"; }
  // The restore hint follows the rule of the caption buttons.
  // Never morphs, whatever the skin says.
  void LoadFromFile(const TCustomIniFile& f) override;

  // Defaults to 1, as does the key.
  int32_t CountFrames = 1;
  bool Cycle = false;
  bool ButtonStyle = false;
  int32_t TimerInterval = 50;
  TStdCommand Command = TStdCommand::cmDefault;
  TRect DownSkinRect;
  TRect RestoreRect;
  TRect RestoreActiveRect;
  TRect RestoreDownRect;
  TRect RestoreInActiveRect;
  // Filled by LoadFromFile when left empty and the command matches.
  std::string RestoreHint;
};

}  // namespace velvora::engine
