/*
 * Gives the control records their key lists and their font changes. Each VisitKeys first calls its
 * base class's VisitKeys, so a visitor meets inherited keys before the record's own. It then hands
 * the visitor each persisted field by reference with its key, in a fixed order. In every Color,
 * Int and Str call here, the value passed last equals the field's starting value in the header. No
 * method here touches a file; everything goes through the visitor passed in. GlobalChangeFont
 * bodies come from one macro, one line per class.
 */
#include "engine/skindata/SkinControlRecords.h"

namespace velvora::engine {

// --- fonts ---

#define VELVORA_CHANGE_FONT(Class, ...)                                              \
  void Class::GlobalChangeFont(const std::string& fontName, int heightCorrection) { \
    FontName = fontName;                                                             \
    FontHeight = CorrectFontHeight(FontHeight, heightCorrection);                    \
    __VA_ARGS__                                                                      \
  }
// One line for each class that declares the override in the header. A declared override with no
// line here has no definition, and the program fails to link. The grid and list box also carry a
// second font, so their extra statements give it the same name and height change. A font field
// added to any record needs such a statement, or it keeps its old font. The memo, menu button and
// check list box records have no line: they reuse their base's version.
VELVORA_CHANGE_FONT(TspDataSkinTreeView)
VELVORA_CHANGE_FONT(TspDataSkinListView)
VELVORA_CHANGE_FONT(TspDataSkinRichEdit)
VELVORA_CHANGE_FONT(TspDataSkinTabControl)
VELVORA_CHANGE_FONT(TspDataSkinGridControl, FixedFontName = fontName;
                    FixedFontHeight = CorrectFontHeight(FixedFontHeight, heightCorrection);)
VELVORA_CHANGE_FONT(TspDataSkinComboBox)
VELVORA_CHANGE_FONT(TspDataSkinListBox, CaptionFontName = fontName;
                    CaptionFontHeight = CorrectFontHeight(CaptionFontHeight, heightCorrection);)
VELVORA_CHANGE_FONT(TspDataSkinSpinEditControl)
VELVORA_CHANGE_FONT(TspDataSkinEditControl)
VELVORA_CHANGE_FONT(TspDataSkinStdLabelControl)
VELVORA_CHANGE_FONT(TspDataSkinLabelControl)
VELVORA_CHANGE_FONT(TspDataSkinGaugeControl)
VELVORA_CHANGE_FONT(TspDataSkinButtonControl)
VELVORA_CHANGE_FONT(TspDataSkinCheckRadioControl)
VELVORA_CHANGE_FONT(TspDataSkinPanelControl)
VELVORA_CHANGE_FONT(TspDataSkinExPanelControl)
#undef VELVORA_CHANGE_FONT

// --- keys ---

void TspDataSkinFrameRegulator::VisitKeys(TspRecordKeyVisitor& v) {
  // Calls TspDataSkinFrameControl's VisitKeys rather than TspDataSkinControl's, so the frame keys
  // come before "kind". The kind goes through its own RegulatorKind call with no value passed
  // beside the key.
  TspDataSkinFrameControl::VisitKeys(v);
  v.RegulatorKind("kind", Kind);
}

// Only the two colours are added to the base keys, each passed with 0.
void TspDataSkinBevel::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Color("lightcolor", LightColor, 0);
  v.Color("darkcolor", DarkColor, 0);
}

// All four ruler and thumb rectangles are visited, whatever the orientation. The background and
// points colours bracket them, with the edge size last.
void TspDataSkinSlider::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Color("bgcolor", BGColor, 0);
  v.Rect("hrulerrect", HRulerRect);
  v.Rect("hthumbrect", HThumbRect);
  v.Rect("vrulerrect", VRulerRect);
  v.Rect("vthumbrect", VThumbRect);
  v.Int("edgesize", EdgeSize, 0);
  v.Color("pointscolor", PointsColor, 0);
}

// The Font call takes the four font fields with no key string. Key naming for them is left to the
// visitor, and every font-bearing record below uses the same call shape.
void TspDataSkinTreeView::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("bgcolor", BGColor, 0);
  v.Rect("expandimagerect", ExpandImageRect);
  v.Rect("noexpandimagerect", NoExpandImageRect);
}

// Same font-and-background shape as the tree view, without the expand images.
void TspDataSkinListView::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("bgcolor", BGColor, 0);
}

// Identical key list to the list view; only the type word differs.
void TspDataSkinRichEdit::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("bgcolor", BGColor, 0);
}

// ItemsRect goes through Area, not Rect. The four button names and the bar item name are plain
// strings naming other records, each passed with an empty string.
void TspDataSkinMainMenuBar::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Area("itemsrect", ItemsRect);
  v.Str("menubaritem", MenuBarItem, "");
  v.Str("closebutton", CloseButton, "");
  v.Str("minbutton", MinButton, "");
  v.Str("maxbutton", MaxButton, "");
  v.Str("sysmenubutton", SysMenuButton, "");
  v.Color("trackmarkcolor", TrackMarkColor, 0);
  v.Color("trackmarkactivecolor", TrackMarkActiveColor, 0);
  v.Bool("stretcheffect", StretchEffect);
  v.Bool("itemtransparent", ItemTransparent);
}

// The longest list here. The client rectangle is stored under "clientrect" through Area into
// ClRect, so a key need not match its field's name. The four corner points use Point. The stretch
// type has its own call, and the background picture index goes through Picture with no value
// beside the key.
void TspDataSkinTabControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Rect("tabrect", TabRect);
  v.Rect("activetabrect", ActiveTabRect);
  v.Rect("focustabrect", FocusTabRect);
  v.Rect("mouseintabrect", MouseInTabRect);
  v.Area("clientrect", ClRect);
  v.Picture("bgpictureindex", BGPictureIndex);
  v.Point("lefttoppoint", LTPoint);
  v.Point("righttoppoint", RTPoint);
  v.Point("leftbottompoint", LBPoint);
  v.Point("rightbottompoint", RBPoint);
  v.Int("tableftoffset", TabLeftOffset, 0);
  v.Int("tabrightoffset", TabRightOffset, 0);
  v.Rect("tabsbgrect", TabsBGRect);
  v.Bool("tabstretcheffect", TabStretchEffect);
  v.Bool("leftstretch", LeftStretch);
  v.Bool("topstretch", TopStretch);
  v.Bool("rightstretch", RightStretch);
  v.Bool("bottomstretch", BottomStretch);
  v.Bool("stretcheffect", StretchEffect);
  v.StretchType("stretchtype", StretchType);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("focusfontcolor", FocusFontColor, 0);
  v.Color("mouseinfontcolor", MouseInFontColor, 0);
  v.Str("updown", UpDown, "");
  v.Bool("showfocus", ShowFocus);
  v.Int("focusoffsetx", FocusOffsetX, 0);
  v.Int("focusoffsety", FocusOffsetY, 0);
  v.Rect("closebuttonrect", CloseButtonRect);
  v.Rect("closebuttonactiverect", CloseButtonActiveRect);
  v.Rect("closebuttondownrect", CloseButtonDownRect);
  v.Bool("buttontransparent", ButtonTransparent);
  v.Color("buttontransparentcolor", ButtonTransparentColor, 0);
  v.Rect("tableftbottomactiverect", TabLeftBottomActiveRect);
  v.Rect("tableftbottomfocusrect", TabLeftBottomFocusRect);
}

// Two fonts. The cell font uses the keyless Font call, while the fixed-cell font is spelt out key
// by key ("fixedfontname", "fixedfontheight", "fixedfontstyle", "fixedfontcolor"). Its name and
// height are passed with "Tahoma" and 13, matching the header.
void TspDataSkinGridControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Rect("fixedcellrect", FixedCellRect);
  v.Rect("selectcellrect", SelectCellRect);
  v.Rect("focuscellrect", FocusCellRect);
  v.Int("fixedcellleftoffset", FixedCellLeftOffset, 0);
  v.Int("fixedcellrightoffset", FixedCellRightOffset, 0);
  v.Area("fixedcelltextrect", FixedCellTextRect);
  v.Int("cellleftoffset", CellLeftOffset, 0);
  v.Int("cellrightoffset", CellRightOffset, 0);
  v.Area("celltextrect", CellTextRect);
  v.Color("linescolor", LinesColor, 0);
  v.Color("bgcolor", BGColor, 0);
  v.Picture("bgpictureindex", BGPictureIndex);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("selectfontcolor", SelectFontColor, 0);
  v.Color("focusfontcolor", FocusFontColor, 0);
  v.Str("fixedfontname", FixedFontName, "Tahoma");
  v.Int("fixedfontheight", FixedFontHeight, 13);
  v.FontStyle("fixedfontstyle", FixedFontStyle);
  v.Color("fixedfontcolor", FixedFontColor, 0);
  v.Bool("cellstretcheffect", CellStretchEffect);
  v.Bool("fixedcellstretcheffect", FixedCellStretchEffect);
  v.Bool("showfocus", ShowFocus);
}

// The 16711680 passed with "activefontcolor" is the decimal form of the field's starting value
// 0xFF0000.
void TspDataSkinStdLabelControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 16711680);
}

// Extends TspDataSkinCustomControl, unlike the standard label above, and adds only the font.
void TspDataSkinLabelControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
}

// The symbol table is a string list and goes through Lines. SkinTextRect goes through Area, while
// the symbol size is two separate integers.
void TspDataSkinBitLabelControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Area("skintextrect", SkinTextRect);
  v.Int("symbolwidth", SymbolWidth, 0);
  v.Int("symbolheight", SymbolHeight, 0);
  v.Lines("symbols", Symbols);
}

// Besides the font and state colours, this visits five state rectangles, the animation frame count
// and interval (25 passed), the menu-marker rectangles and the glow layer. In the glow layer, both
// picture indices use Picture, and the six offsets and the blend value (255 passed) use Int.
void TspDataSkinButtonControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("disabledfontcolor", DisabledFontColor, 0);
  v.Color("downfontcolor", DownFontColor, 0);
  v.Bool("morphing", Morphing);
  v.MorphKind("morphkind", MorphKind);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Rect("downskinrect", DownSkinRect);
  v.Rect("focusedskinrect", FocusedSkinRect);
  v.Rect("disabledskinrect", DisabledSkinRect);
  v.Rect("animateskinrect", AnimateSkinRect);
  v.Int("framecount", FrameCount, 0);
  v.Int("animateinterval", AnimateInterval, 25);
  v.Bool("showfocus", ShowFocus);
  v.Rect("menumarkerflatrect", MenuMarkerFlatRect);
  v.Rect("menumarkerrect", MenuMarkerRect);
  v.Rect("menumarkeractiverect", MenuMarkerActiveRect);
  v.Rect("menumarkerdownrect", MenuMarkerDownRect);
  v.Color("menumarkertransparentcolor", MenuMarkerTransparentColor, 0);
  v.Picture("glowlayerpictureindex", GlowLayerPictureIndex);
  v.Picture("glowlayermaskpictureindex", GlowLayerMaskPictureIndex);
  v.Int("glowlayeroffsetleft", GlowLayerOffsetLeft, 0);
  v.Int("glowlayeroffsettop", GlowLayerOffsetTop, 0);
  v.Int("glowlayeroffsetright", GlowLayerOffsetRight, 0);
  v.Int("glowlayeroffsetbottom", GlowLayerOffsetBottom, 0);
  v.Int("glowlayershowoffsetx", GlowLayerShowOffsetX, 0);
  v.Int("glowlayershowoffsety", GlowLayerShowOffsetY, 0);
  v.Int("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

// Reuses every button key through the base call, then adds only the track button rectangle.
void TspDataSkinMenuButtonControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinButtonControl::VisitKeys(v);
  v.Rect("trackbuttonrect", TrackButtonRect);
}

// Keys use "unenabled" where the fields use UnEnabled, as in "unenabledfontcolor". CheckImageArea
// and TextArea go through Area, and the eight image rectangles through Rect.
void TspDataSkinCheckRadioControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("unenabledfontcolor", UnEnabledFontColor, 0);
  v.Color("framefontcolor", FrameFontColor, 0);
  v.Bool("morphing", Morphing);
  v.MorphKind("morphkind", MorphKind);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Area("checkimagearea", CheckImageArea);
  v.Area("textarea", TextArea);
  v.Rect("checkimagerect", CheckImageRect);
  v.Rect("uncheckimagerect", UnCheckImageRect);
  v.Rect("activecheckimagerect", ActiveCheckImageRect);
  v.Rect("activeuncheckimagerect", ActiveUnCheckImageRect);
  v.Rect("unenabledcheckimagerect", UnEnabledCheckImageRect);
  v.Rect("unenableduncheckimagerect", UnEnabledUnCheckImageRect);
  v.Rect("grayedcheckimagerect", GrayedCheckImageRect);
  v.Rect("activegrayedcheckimagerect", ActiveGrayedCheckImageRect);
}

// TrackArea goes through Area. The button has normal and active rectangles only, with no down
// state.
void TspDataSkinTrackBarControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Area("trackarea", TrackArea);
  v.Rect("buttonrect", ButtonRect);
  v.Rect("activebuttonrect", ActiveButtonRect);
  v.Bool("vertical", Vertical);
  v.Bool("buttontransparent", ButtonTransparent);
  v.Color("buttontransparentcolor", ButtonTransparentColor, 0);
}

// Up button, down button, thumb and glyph each have normal, active and down rectangles. Their keys
// put "down" before the part, as in "downupbuttonrect". Thumb and glyph each carry a transparency
// flag with its colour.
void TspDataSkinScrollBarControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Area("trackarea", TrackArea);
  v.Rect("upbuttonrect", UpButtonRect);
  v.Rect("activeupbuttonrect", ActiveUpButtonRect);
  v.Rect("downupbuttonrect", DownUpButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("activedownbuttonrect", ActiveDownButtonRect);
  v.Rect("downdownbuttonrect", DownDownButtonRect);
  v.Rect("thumbrect", ThumbRect);
  v.Rect("activethumbrect", ActiveThumbRect);
  v.Rect("downthumbrect", DownThumbRect);
  v.Int("thumboffset1", ThumbOffset1, 0);
  v.Int("thumboffset2", ThumbOffset2, 0);
  v.Bool("thumbtransparent", ThumbTransparent);
  v.Color("thumbtransparentcolor", ThumbTransparentColor, 0);
  v.Bool("thumbstretcheffect", ThumbStretchEffect);
  v.Int("thumbminsize", ThumbMinSize, 0);
  v.Int("thumbminpagesize", ThumbMinPageSize, 0);
  v.Rect("glyphrect", GlyphRect);
  v.Rect("activeglyphrect", ActiveGlyphRect);
  v.Rect("downglyphrect", DownGlyphRect);
  v.Bool("glyphtransparent", GlyphTransparent);
  v.Color("glyphtransparentcolor", GlyphTransparentColor, 0);
}

// The font is visited in the middle of the progress keys, not at the start. The gauge animation
// and the progress animation each have a rectangle, frame count and timer interval, followed by
// the two animation offsets.
void TspDataSkinGaugeControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Area("progressarea", ProgressArea);
  v.Rect("progressrect", ProgressRect);
  v.Int("beginoffset", BeginOffset, 0);
  v.Int("endoffset", EndOffset, 0);
  v.Bool("vertical", Vertical);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Bool("progresstransparent", ProgressTransparent);
  v.Color("progresstransparentcolor", ProgressTransparentColor, 0);
  v.Bool("progressstretch", ProgressStretch);
  v.Rect("animationskinrect", AnimationSkinRect);
  v.Int("animationcountframes", AnimationCountFrames, 0);
  v.Int("animationtimerinterval", AnimationTimerInterval, 0);
  v.Rect("progressanimationskinrect", ProgressAnimationSkinRect);
  v.Int("progressanimationcountframes", ProgressAnimationCountFrames, 0);
  v.Int("progressanimationtimerinterval", ProgressAnimationTimerInterval, 0);
  v.Int("animationbeginoffset", AnimationBeginOffset, 0);
  v.Int("animationendoffset", AnimationEndOffset, 0);
}

// Only the gripper rectangle and its transparency pair are added.
void TspDataSkinSplitterControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("gripperrect", GripperRect);
  v.Bool("grippertransparent", GripperTransparent);
  v.Color("grippertransparentcolor", GripperTransparentColor, 0);
}

// The caption uses Area and the alignment uses its own Alignment call. The frame part has Rect for
// the frame and Area for its text. The gripper keys repeat the splitter's.
void TspDataSkinPanelControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Picture("bgpictureindex", BGPictureIndex);
  v.Area("captionrect", CaptionRect);
  v.Alignment("alignment", Alignment);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Rect("checkimagerect", CheckImageRect);
  v.Rect("uncheckimagerect", UnCheckImageRect);
  v.Rect("markframerect", MarkFrameRect);
  v.Rect("framerect", FrameRect);
  v.Area("frametextrect", FrameTextRect);
  v.Int("frameleftoffset", FrameLeftOffset, 0);
  v.Int("framerightoffset", FrameRightOffset, 0);
  v.Rect("gripperrect", GripperRect);
  v.Bool("grippertransparent", GripperTransparent);
  v.Color("grippertransparentcolor", GripperTransparentColor, 0);
}

// Horizontal and vertical roll states each have their own skin rectangle and caption Area. The
// close button, the roll buttons and the restore buttons each have normal, active and down
// rectangles. All of them share one transparency flag and colour.
void TspDataSkinExPanelControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("rollhskinrect", RollHSkinRect);
  v.Rect("rollvskinrect", RollVSkinRect);
  v.Int("rollleftoffset", RollLeftOffset, 0);
  v.Int("rollrightoffset", RollRightOffset, 0);
  v.Int("rolltopoffset", RollTopOffset, 0);
  v.Int("rollbottomoffset", RollBottomOffset, 0);
  v.Area("rollvcaptionrect", RollVCaptionRect);
  v.Area("rollhcaptionrect", RollHCaptionRect);
  v.Rect("closebuttonrect", CloseButtonRect);
  v.Rect("closebuttonactiverect", CloseButtonActiveRect);
  v.Rect("closebuttondownrect", CloseButtonDownRect);
  v.Rect("hrollbuttonrect", HRollButtonRect);
  v.Rect("hrollbuttonactiverect", HRollButtonActiveRect);
  v.Rect("hrollbuttondownrect", HRollButtonDownRect);
  v.Rect("hrestorebuttonrect", HRestoreButtonRect);
  v.Rect("hrestorebuttonactiverect", HRestoreButtonActiveRect);
  v.Rect("hrestorebuttondownrect", HRestoreButtonDownRect);
  v.Rect("vrollbuttonrect", VRollButtonRect);
  v.Rect("vrollbuttonactiverect", VRollButtonActiveRect);
  v.Rect("vrollbuttondownrect", VRollButtonDownRect);
  v.Rect("vrestorebuttonrect", VRestoreButtonRect);
  v.Rect("vrestorebuttonactiverect", VRestoreButtonActiveRect);
  v.Rect("vrestorebuttondownrect", VRestoreButtonDownRect);
  v.Area("captionrect", CaptionRect);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Bool("buttonstransparent", ButtonsTransparent);
  v.Color("buttonstransparentcolor", ButtonsTransparentColor, 0);
}

// Only the background picture index, through Picture.
void TspDataSkinScrollBoxControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Picture("bgpictureindex", BGPictureIndex);
}

// Visits "disabledfontcolor" before "activefontcolor"; the spin edit below visits them the other
// way round.
void TspDataSkinEditControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("disabledfontcolor", DisabledFontColor, 0);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Rect("buttonrect", ButtonRect);
  v.Rect("activebuttonrect", ActiveButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("unenabledbuttonrect", UnEnabledButtonRect);
}

// Runs the whole edit list first, so a memo record holds every edit key before its two background
// colours.
void TspDataSkinMemoControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinEditControl::VisitKeys(v);
  v.Color("bgcolor", BGColor, 0);
  v.Color("activebgcolor", ActiveBGColor, 0);
}

// Not built on the edit record's list: it repeats the active skin rectangle, font and colours
// itself. Its button part is the six up/down rectangles of the up-down record.
void TspDataSkinSpinEditControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("disabledfontcolor", DisabledFontColor, 0);
  v.Rect("upbuttonrect", UpButtonRect);
  v.Rect("activeupbuttonrect", ActiveUpButtonRect);
  v.Rect("downupbuttonrect", DownUpButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("activedownbuttonrect", ActiveDownButtonRect);
  v.Rect("downdownbuttonrect", DownDownButtonRect);
}

// The same six up and down button keys as the spin edit and the scroll bar, with nothing else
// beyond the base.
void TspDataSkinUpDownControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("upbuttonrect", UpButtonRect);
  v.Rect("activeupbuttonrect", ActiveUpButtonRect);
  v.Rect("downupbuttonrect", DownUpButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("activedownbuttonrect", ActiveDownButtonRect);
  v.Rect("downdownbuttonrect", DownDownButtonRect);
}

// Two fonts. The item font uses the keyless Font call, while the caption font uses explicit keys
// with "Tahoma" and 13 passed. The three scroll bar names are passed with the same strings the
// header starts them at. The key "bothhscrollbarname" feeds BothScrollBarName.
void TspDataSkinListBox::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("itemrect", SItemRect);
  v.Rect("activeitemrect", ActiveItemRect);
  v.Rect("focusitemrect", FocusItemRect);
  v.Int("itemleftoffset", ItemLeftOffset, 0);
  v.Int("itemrightoffset", ItemRightOffset, 0);
  v.Area("itemtextrect", ItemTextRect);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("focusfontcolor", FocusFontColor, 0);
  v.Area("captionrect", CaptionRect);
  v.Str("captionfontname", CaptionFontName, "Tahoma");
  v.Int("captionfontheight", CaptionFontHeight, 13);
  v.FontStyle("captionfontstyle", CaptionFontStyle);
  v.Color("captionfontcolor", CaptionFontColor, 0);
  v.Rect("upbuttonrect", UpButtonRect);
  v.Rect("activeupbuttonrect", ActiveUpButtonRect);
  v.Rect("downupbuttonrect", DownUpButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("activedownbuttonrect", ActiveDownButtonRect);
  v.Rect("downdownbuttonrect", DownDownButtonRect);
  v.Rect("checkbuttonrect", CheckButtonRect);
  v.Rect("activecheckbuttonrect", ActiveCheckButtonRect);
  v.Rect("downcheckbuttonrect", DownCheckButtonRect);
  v.Str("vscrollbarname", VScrollBarName, "vscrollbar");
  v.Str("hscrollbarname", HScrollBarName, "hscrollbar");
  v.Str("bothhscrollbarname", BothScrollBarName, "bothhscrollbar");
  v.Bool("showfocus", ShowFocus);
  v.Rect("disabledbuttonsrect", DisabledButtonsRect);
  v.Area("buttonsarea", ButtonsArea);
}

// All list box keys come first, then the check images, with ItemCheckRect through Area.
void TspDataSkinCheckListBox::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinListBox::VisitKeys(v);
  v.Rect("checkimagerect", CheckImageRect);
  v.Area("itemcheckrect", ItemCheckRect);
  v.Rect("uncheckimagerect", UnCheckImageRect);
}

// The list box name is passed with an empty string. Item, button and focus keys parallel the list
// box's, but there are no caption font or scroll bar names.
void TspDataSkinComboBox::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Rect("itemrect", SItemRect);
  v.Rect("activeitemrect", ActiveItemRect);
  v.Rect("focusitemrect", FocusItemRect);
  v.Int("itemleftoffset", ItemLeftOffset, 0);
  v.Int("itemrightoffset", ItemRightOffset, 0);
  v.Area("itemtextrect", ItemTextRect);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("focusfontcolor", FocusFontColor, 0);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Str("listboxname", ListBoxName, "");
  v.Rect("buttonrect", ButtonRect);
  v.Rect("activebuttonrect", ActiveButtonRect);
  v.Rect("downbuttonrect", DownButtonRect);
  v.Rect("unenabledbuttonrect", UnEnabledButtonRect);
  v.Bool("itemstretcheffect", ItemStretchEffect);
  v.Bool("focusitemstretcheffect", FocusItemStretchEffect);
  v.Bool("showfocus", ShowFocus);
}

// Both item offsets are passed with 3, the header's starting value. Items and grips each carry a
// transparency flag with its colour.
void TspDataSkinControlBar::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinCustomControl::VisitKeys(v);
  v.Rect("itemrect", ItemRect);
  v.Picture("bgpictureindex", BGPictureIndex);
  v.Rect("hgriprect", HGripRect);
  v.Rect("vgriprect", VGripRect);
  v.Int("gripoffset1", GripOffset1, 0);
  v.Int("gripoffset2", GripOffset2, 0);
  v.Bool("itemstretcheffect", ItemStretchEffect);
  v.Int("itemoffset1", ItemOffset1, 3);
  v.Int("itemoffset2", ItemOffset2, 3);
  v.Bool("itemtransparent", ItemTransparent);
  v.Color("itemtransparentcolor", ItemTransparentColor, 0);
  v.Bool("griptransparent", GripTransparent);
  v.Color("griptransparentcolor", GripTransparentColor, 0);
}

}  // namespace velvora::engine
