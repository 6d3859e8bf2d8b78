/*
 * Each record class keeps its persisted fields twice over: as members with starting values here,
 * and as calls in its VisitKeys that hand each member to a visitor with its key. TypeWord gives
 * the word naming the record's type, and each class here returns a distinct one. Constructors are
 * inherited through using-declarations, and records that carry a font override GlobalChangeFont.
 * Memo, menu button and check list box records extend the edit, button and list box records of
 * this header, taking over their fields, keys and font change.
 */
#pragma once
// Records of control skins (entries of SKINCONTROLS). Each names the picture holding the
// control's parts; its rectangles lie in that picture, and in records derived from
// TspDataSkinCustomControl the corner points and client rectangle are relative to SkinRect.
// Names such as VScrollBarName, ListBoxName or UpDown are IDNames of other records of the skin.
// The base classes and the frame control records are in SkinRecords.h.

#include <string>

#include "engine/skindata/SkinRecords.h"
#include "platform/base/StringList.h"

namespace velvora::engine {

using platform::TAlignment;
using platform::TFontStyles;
using platform::TStringList;

// A knob or slider drawn as one of its frames.
class TspDataSkinFrameRegulator : public TspDataSkinFrameControl {
 public:
  using TspDataSkinFrameControl::TspDataSkinFrameControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "frameregulator"; }

  // Visited under "kind" through RegulatorKind with no value passed beside the key, so rkRound
  // here is the only starting value shown.
  TRegulatorKind Kind = TRegulatorKind::rkRound;
};

class TspDataSkinBevel : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "bevel"; }

  // Both colours start at 0, the value VisitKeys passes with "lightcolor" and "darkcolor".
  TColor LightColor = 0;
  TColor DarkColor = 0;
};

// Holds horizontal and vertical ruler and thumb rectangles side by side; no field chooses between
// the two pairs.
class TspDataSkinSlider : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "slider"; }

  TColor BGColor = 0;
  TRect HRulerRect;
  TRect HThumbRect;
  TRect VRulerRect;
  TRect VThumbRect;
  int32_t EdgeSize = 0;
  TColor PointsColor = 0;
};

class TspDataSkinTreeView : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "treeview"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // The four font fields go through the visitor's keyless Font call, so "Tahoma" and 13 are their
  // only starting values shown. GlobalChangeFont replaces the name and recomputes the height,
  // leaving style and colour as they are. The same holds for each font-bearing record below.
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor BGColor = 0;
  TRect ExpandImageRect;
  TRect NoExpandImageRect;
};

class TspDataSkinListView : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "listview"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Same font fields and background as the tree view, without the expand images.
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor BGColor = 0;
};

class TspDataSkinRichEdit : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "richedit"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor BGColor = 0;
};

class TspDataSkinMainMenuBar : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "mainmenubar"; }

  // Visited through Area rather than Rect, unlike every rectangle of the tab and grid records that
  // follow.
  TRect ItemsRect;
  // This and the four button strings hold IDNames of other records. They start empty, as does the
  // value VisitKeys passes with them.
  std::string MenuBarItem;
  std::string CloseButton;
  std::string MinButton;
  std::string MaxButton;
  std::string SysMenuButton;
  TColor TrackMarkColor = 0;
  TColor TrackMarkActiveColor = 0;
  bool StretchEffect = false;
  bool ItemTransparent = false;
};

class TspDataSkinTabControl : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  // The type word "tab" is shorter than the class name; the word comes from TypeWord, never from
  // the class name.
  const char* TypeWord() const override { return "tab"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  TRect TabRect;
  TRect ActiveTabRect;
  TRect FocusTabRect;
  TRect MouseInTabRect;
  // Stored under "clientrect" through Area. Renaming this field leaves the key as it is.
  TRect ClRect;
  int32_t BGPictureIndex = -1;
  // The four corner points are visited through Point, each under a key spelling out its corner.
  TPoint LTPoint;
  TPoint RTPoint;
  TPoint LBPoint;
  TPoint RBPoint;
  int32_t TabLeftOffset = 0;
  int32_t TabRightOffset = 0;
  TRect TabsBGRect;
  bool TabStretchEffect = false;
  bool LeftStretch = false;
  bool TopStretch = false;
  bool RightStretch = false;
  bool BottomStretch = false;
  bool StretchEffect = false;
  // Visited through its own StretchType call with no value beside the key; spstFull is the only
  // starting value shown.
  TspStretchType StretchType = TspStretchType::spstFull;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor FocusFontColor = 0;
  TColor MouseInFontColor = 0;
  // IDName of another record, starting empty.
  std::string UpDown;
  bool ShowFocus = false;
  int32_t FocusOffsetX = 0;
  int32_t FocusOffsetY = 0;
  TRect CloseButtonRect;
  TRect CloseButtonActiveRect;
  TRect CloseButtonDownRect;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;
  TRect TabLeftBottomActiveRect;
  TRect TabLeftBottomFocusRect;
};

class TspDataSkinGridControl : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "grid"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Carries two fonts. The cell font is changed through GlobalChangeFont's first two statements
  // and the fixed-cell font through its extra ones, so both names and heights follow a global
  // change.
  TRect FixedCellRect;
  TRect SelectCellRect;
  TRect FocusCellRect;
  int32_t FixedCellLeftOffset = 0;
  int32_t FixedCellRightOffset = 0;
  TRect FixedCellTextRect;
  int32_t CellLeftOffset = 0;
  int32_t CellRightOffset = 0;
  TRect CellTextRect;
  TColor LinesColor = 0;
  TColor BGColor = 0;
  int32_t BGPictureIndex = -1;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor SelectFontColor = 0;
  TColor FocusFontColor = 0;
  // "Tahoma" and 13 equal the values VisitKeys passes with "fixedfontname" and "fixedfontheight";
  // change them together.
  std::string FixedFontName = "Tahoma";
  int32_t FixedFontHeight = 13;
  TFontStyles FixedFontStyle = 0;
  TColor FixedFontColor = 0;
  bool CellStretchEffect = false;
  bool FixedCellStretchEffect = false;
  bool ShowFocus = false;
};

// Extends TspDataSkinControl, while the label record below extends TspDataSkinCustomControl.
// ActiveFontColor's starting value equals the 16711680 passed in VisitKeys.
class TspDataSkinStdLabelControl : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "stdlabel"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0xFF0000;  // blue
};

class TspDataSkinLabelControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "label"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Beyond its base, only these four font fields are persisted.
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
};

class TspDataSkinBitLabelControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "bitlabel"; }

  TRect SkinTextRect;
  int32_t SymbolWidth = 0;
  int32_t SymbolHeight = 0;
  // A string list, visited through Lines under "symbols" rather than as one value.
  TStringList Symbols;
};

class TspDataSkinButtonControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "button"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor DisabledFontColor = 0;
  TColor DownFontColor = 0;
  bool Morphing = false;
  // Visited through its own MorphKind call; mkDefault is the only starting value shown. The
  // check/radio record keeps the same pair.
  TMorphKind MorphKind = TMorphKind::mkDefault;
  TRect ActiveSkinRect;
  TRect DownSkinRect;
  TRect FocusedSkinRect;
  TRect DisabledSkinRect;
  TRect AnimateSkinRect;
  int32_t FrameCount = 0;
  // 25 matches the value VisitKeys passes with "animateinterval".
  int32_t AnimateInterval = 25;
  bool ShowFocus = false;
  TRect MenuMarkerFlatRect;
  TRect MenuMarkerRect;
  TRect MenuMarkerActiveRect;
  TRect MenuMarkerDownRect;
  TColor MenuMarkerTransparentColor = 0;
  // Both glow layer picture indices go through Picture with no value beside the key, so -1 here is
  // their only starting value shown.
  int32_t GlowLayerPictureIndex = -1;
  int32_t GlowLayerMaskPictureIndex = -1;
  int32_t GlowLayerOffsetLeft = 0;
  int32_t GlowLayerOffsetTop = 0;
  int32_t GlowLayerOffsetRight = 0;
  int32_t GlowLayerOffsetBottom = 0;
  int32_t GlowLayerShowOffsetX = 0;
  int32_t GlowLayerShowOffsetY = 0;
  // 255 matches the value VisitKeys passes with "glowlayeralphablendvalue".
  int32_t GlowLayerAlphaBlendValue = 255;
};

// Inherits every button field, key and GlobalChangeFont, adding TrackButtonRect. Its TypeWord
// override returns "menubutton" in place of the base's "button".
class TspDataSkinMenuButtonControl : public TspDataSkinButtonControl {
 public:
  using TspDataSkinButtonControl::TspDataSkinButtonControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "menubutton"; }

  TRect TrackButtonRect;
};

class TspDataSkinCheckRadioControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "checkradio"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  // Persisted under "unenabledfontcolor"; the other UnEnabled fields likewise use "unenabled" in
  // their keys.
  TColor UnEnabledFontColor = 0;
  TColor FrameFontColor = 0;
  bool Morphing = false;
  TMorphKind MorphKind = TMorphKind::mkDefault;
  TRect ActiveSkinRect;
  // Both areas go through Area; the image rectangles after them go through Rect.
  TRect CheckImageArea;
  TRect TextArea;
  TRect CheckImageRect;
  TRect UnCheckImageRect;
  TRect ActiveCheckImageRect;
  TRect ActiveUnCheckImageRect;
  TRect UnEnabledCheckImageRect;
  TRect UnEnabledUnCheckImageRect;
  TRect GrayedCheckImageRect;
  TRect ActiveGrayedCheckImageRect;
};

class TspDataSkinTrackBarControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "trackbar"; }

  TRect ActiveSkinRect;
  TRect TrackArea;
  TRect ButtonRect;
  TRect ActiveButtonRect;
  // A plain flag; both orientations share the same rectangles.
  bool Vertical = false;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;
};

class TspDataSkinScrollBarControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "scrollbar"; }

  // Up button, down button, thumb and glyph each keep normal, active and down rectangles.
  TRect TrackArea;
  TRect UpButtonRect;
  TRect ActiveUpButtonRect;
  TRect DownUpButtonRect;
  TRect DownButtonRect;
  TRect ActiveDownButtonRect;
  TRect DownDownButtonRect;
  TRect ThumbRect;
  TRect ActiveThumbRect;
  TRect DownThumbRect;
  // Two thumb offsets, both starting at 0, the value passed with their keys.
  int32_t ThumbOffset1 = 0;
  int32_t ThumbOffset2 = 0;
  bool ThumbTransparent = false;
  TColor ThumbTransparentColor = 0;
  bool ThumbStretchEffect = false;
  int32_t ThumbMinSize = 0;
  int32_t ThumbMinPageSize = 0;
  TRect GlyphRect;
  TRect ActiveGlyphRect;
  TRect DownGlyphRect;
  bool GlyphTransparent = false;
  TColor GlyphTransparentColor = 0;
};

class TspDataSkinGaugeControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "gauge"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // ProgressArea goes through Area and ProgressRect through Rect.
  TRect ProgressArea;
  TRect ProgressRect;
  int32_t BeginOffset = 0;
  int32_t EndOffset = 0;
  bool Vertical = false;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  bool ProgressTransparent = false;
  TColor ProgressTransparentColor = 0;
  bool ProgressStretch = false;
  // Two animation sets, each a rectangle with a frame count and timer interval, all starting at 0.
  TRect AnimationSkinRect;
  int32_t AnimationCountFrames = 0;
  int32_t AnimationTimerInterval = 0;
  TRect ProgressAnimationSkinRect;
  int32_t ProgressAnimationCountFrames = 0;
  int32_t ProgressAnimationTimerInterval = 0;
  int32_t AnimationBeginOffset = 0;
  int32_t AnimationEndOffset = 0;
};

class TspDataSkinSplitterControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "splitter"; }

  TRect GripperRect;
  bool GripperTransparent = false;
  TColor GripperTransparentColor = 0;
};

class TspDataSkinPanelControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "panel"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Visited through Picture with no value beside the key.
  int32_t BGPictureIndex = -1;
  TRect CaptionRect;
  // Visited through its own Alignment call; taCenter is the only starting value shown.
  TAlignment Alignment = TAlignment::taCenter;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TRect CheckImageRect;
  TRect UnCheckImageRect;
  TRect MarkFrameRect;
  TRect FrameRect;
  TRect FrameTextRect;
  int32_t FrameLeftOffset = 0;
  int32_t FrameRightOffset = 0;
  TRect GripperRect;
  bool GripperTransparent = false;
  TColor GripperTransparentColor = 0;
};

class TspDataSkinExPanelControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "expanel"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Horizontal and vertical roll states each keep their own skin rectangle, offsets and caption
  // area.
  TRect RollHSkinRect;
  TRect RollVSkinRect;
  int32_t RollLeftOffset = 0;
  int32_t RollRightOffset = 0;
  int32_t RollTopOffset = 0;
  int32_t RollBottomOffset = 0;
  TRect RollVCaptionRect;
  TRect RollHCaptionRect;
  // Close, roll and restore buttons each keep normal, active and down rectangles, with separate
  // horizontal and vertical roll and restore sets.
  TRect CloseButtonRect;
  TRect CloseButtonActiveRect;
  TRect CloseButtonDownRect;
  TRect HRollButtonRect;
  TRect HRollButtonActiveRect;
  TRect HRollButtonDownRect;
  TRect HRestoreButtonRect;
  TRect HRestoreButtonActiveRect;
  TRect HRestoreButtonDownRect;
  TRect VRollButtonRect;
  TRect VRollButtonActiveRect;
  TRect VRollButtonDownRect;
  TRect VRestoreButtonRect;
  TRect VRestoreButtonActiveRect;
  TRect VRestoreButtonDownRect;
  TRect CaptionRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  bool ButtonsTransparent = false;
  TColor ButtonsTransparentColor = 0;
};

class TspDataSkinScrollBoxControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "scrollbox"; }

  // The only field beyond the base.
  int32_t BGPictureIndex = -1;
};

// The memo record extends this one, so a field added here also appears in every memo record and in
// its key list.
class TspDataSkinEditControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "edit"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  TRect ActiveSkinRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor DisabledFontColor = 0;
  TColor ActiveFontColor = 0;
  TRect ButtonRect;
  TRect ActiveButtonRect;
  TRect DownButtonRect;
  TRect UnEnabledButtonRect;
};

// Takes GlobalChangeFont from the edit record, so its font follows a global change without its own
// line in the macro list.
class TspDataSkinMemoControl : public TspDataSkinEditControl {
 public:
  using TspDataSkinEditControl::TspDataSkinEditControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "memo"; }

  TColor BGColor = 0;
  TColor ActiveBGColor = 0;
};

// Not derived from the edit record: it repeats ActiveSkinRect and the font and colour fields, and
// has its own GlobalChangeFont.
class TspDataSkinSpinEditControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "spinedit"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  TRect ActiveSkinRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor DisabledFontColor = 0;
  TRect UpButtonRect;
  TRect ActiveUpButtonRect;
  TRect DownUpButtonRect;
  TRect DownButtonRect;
  TRect ActiveDownButtonRect;
  TRect DownDownButtonRect;
};

// The same six button rectangles as the spin edit, with no skin or font fields of its own.
class TspDataSkinUpDownControl : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "updown"; }

  TRect UpButtonRect;
  TRect ActiveUpButtonRect;
  TRect DownUpButtonRect;
  TRect DownButtonRect;
  TRect ActiveDownButtonRect;
  TRect DownDownButtonRect;
};

class TspDataSkinListBox : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "listbox"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  // Visited under "itemrect"; the combo box's SItemRect uses the same key.
  TRect SItemRect;
  TRect ActiveItemRect;
  TRect FocusItemRect;
  int32_t ItemLeftOffset = 0;
  int32_t ItemRightOffset = 0;
  TRect ItemTextRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor ActiveFontColor = 0;
  TColor FocusFontColor = 0;
  TRect CaptionRect;
  // "Tahoma" and 13 equal the values VisitKeys passes with "captionfontname" and
  // "captionfontheight"; GlobalChangeFont changes this name and height too.
  std::string CaptionFontName = "Tahoma";
  int32_t CaptionFontHeight = 13;
  TFontStyles CaptionFontStyle = 0;
  TColor CaptionFontColor = 0;
  TRect UpButtonRect;
  TRect ActiveUpButtonRect;
  TRect DownUpButtonRect;
  TRect DownButtonRect;
  TRect ActiveDownButtonRect;
  TRect DownDownButtonRect;
  TRect CheckButtonRect;
  TRect ActiveCheckButtonRect;
  TRect DownCheckButtonRect;
  // Starting names equal the values VisitKeys passes. BothScrollBarName is stored under
  // "bothhscrollbarname".
  std::string VScrollBarName = "vscrollbar";
  std::string HScrollBarName = "hscrollbar";
  std::string BothScrollBarName = "bothhscrollbar";
  bool ShowFocus = false;
  TRect DisabledButtonsRect;
  TRect ButtonsArea;
};

// Takes every list box field, key and font change, adding check image rectangles.
class TspDataSkinCheckListBox : public TspDataSkinListBox {
 public:
  using TspDataSkinListBox::TspDataSkinListBox;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "checklistbox"; }

  TRect CheckImageRect;
  TRect ItemCheckRect;
  TRect UnCheckImageRect;
};

class TspDataSkinComboBox : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "combobox"; }
  void GlobalChangeFont(const std::string& fontName, int heightCorrection) override;

  TRect ActiveSkinRect;
  TRect SItemRect;
  TRect ActiveItemRect;
  TRect FocusItemRect;
  int32_t ItemLeftOffset = 0;
  int32_t ItemRightOffset = 0;
  TRect ItemTextRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 13;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor FocusFontColor = 0;
  TColor ActiveFontColor = 0;
  // IDName of another record, starting empty like the value passed with "listboxname".
  std::string ListBoxName;
  TRect ButtonRect;
  TRect ActiveButtonRect;
  TRect DownButtonRect;
  TRect UnEnabledButtonRect;
  bool ItemStretchEffect = false;
  bool FocusItemStretchEffect = false;
  bool ShowFocus = false;
};

class TspDataSkinControlBar : public TspDataSkinCustomControl {
 public:
  using TspDataSkinCustomControl::TspDataSkinCustomControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "controlbar"; }

  TRect ItemRect;
  int32_t BGPictureIndex = -1;
  TRect HGripRect;
  TRect VGripRect;
  int32_t GripOffset1 = 0;
  int32_t GripOffset2 = 0;
  bool ItemStretchEffect = false;
  // Both offsets start at 3, the value VisitKeys passes with "itemoffset1" and "itemoffset2".
  int32_t ItemOffset1 = 3;
  int32_t ItemOffset2 = 3;
  bool ItemTransparent = false;
  TColor ItemTransparentColor = 0;
  bool GripTransparent = false;
  TColor GripTransparentColor = 0;
};

}  // namespace velvora::engine
