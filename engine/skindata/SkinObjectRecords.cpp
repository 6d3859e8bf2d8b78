/*
 * Defines how the records of a form's skin objects build their alpha images, fix up values after
 * reading, take a new font, and list their ini keys. InitAlphaImages builds images from the skin
 * data's active pictures and mask pictures, and only for the layered-border setting in its
 * content, so it needs a skin data whose pictures are in place. Each VisitKeys calls its base
 * class first, then names its own keys. The same key list is walked by a reader and by a writer,
 * so one method sets both the read and the written form. The LoadFromFile overrides run the base
 * reading first, then overwrite or fill in fields.
 */
#include "engine/skindata/SkinObjectRecords.h"

#include "engine/skindata/SkinData.h"

namespace velvora::engine {

namespace {
// Returns "Restore" only for an exact, case-sensitive pair of command and hint. For example,
// cmMaximize with "Maximize" gives "Restore", while cmMaximize with "maximize", or cmClose with
// any hint, gives an empty string, which leaves the caller's RestoreHint empty.
std::string RestoreHintFor(TStdCommand command, const std::string& hint) {
  // A roll-up button accepts both spellings, "RollUp" and "Roll Up". Every other pair yields no
  // restore hint.
  const bool restores = (command == TStdCommand::cmMaximize && hint == "Maximize") ||
                        (command == TStdCommand::cmMinimize && hint == "Minimize") ||
                        (command == TStdCommand::cmRollUp && (hint == "RollUp" || hint == "Roll Up"));
  return restores ? "Restore" : "";
}
}  // namespace

// --- alpha images ---

bool TspDataSkinButton::UsesFullBorderAlpha(const TspSkinData& sd) {
  // Both conditions must hold: the layer frame names a picture (index not -1) and it is marked
  // FullBorder. A layer picture without FullBorder builds no button images.
  return sd.Content().LayerFrame.PictureIndex != -1 && sd.Content().LayerFrame.FullBorder;
}

// The rectangle is cut from the picture at ActivePictureIndex. When that lookup returns null, the
// result is null and the mask lookup is still passed along but never used.
TspAlphaImagePtr TspDataSkinButton::MakeImage(const TspSkinData& sd, int32_t mask, const TRect& r) const {
  const TBitmap* picture = sd.ActivePicture(ActivePictureIndex);
  return picture ? MakeAlphaImage(*picture, r, sd.ActivePicture(mask)) : nullptr;
}

// There is no separate down mask, so the down image reuses the active mask with DownRect. The
// other three states use their own mask with their own rectangle.
void TspDataSkinButton::BuildStateImages(const TspSkinData& sd) {
  FAlphaNormalImage = MakeImage(sd, AlphaMaskPictureIndex, SkinRect);
  FAlphaActiveImage = MakeImage(sd, AlphaMaskActivePictureIndex, ActiveSkinRect);
  FAlphaDownImage = MakeImage(sd, AlphaMaskActivePictureIndex, DownRect);
  FAlphaInActiveImage = MakeImage(sd, AlphaMaskInActivePictureIndex, InActiveSkinRect);
}

// Resetting in the other branch matters after a skin change: images built for a previous
// full-border skin would otherwise outlive it and still be returned by the getters.
void TspDataSkinButton::InitAlphaImages(TspSkinData& sd) {
  if (UsesFullBorderAlpha(sd)) {
    BuildStateImages(sd);
  } else {
    FAlphaNormalImage.reset();
    FAlphaActiveImage.reset();
    FAlphaDownImage.reset();
    FAlphaInActiveImage.reset();
  }
}

// The base call handles the four state images. The restore images follow the same test, so in a
// skin without a full border they are set to null too rather than kept from an earlier skin.
void TspDataSkinStdButton::InitAlphaImages(TspSkinData& sd) {
  TspDataSkinButton::InitAlphaImages(sd);
  const bool build = UsesFullBorderAlpha(sd);
  auto image = [&](int32_t mask, const TRect& r) { return build ? MakeImage(sd, mask, r) : nullptr; };
  FAlphaRestoreNormalImage = image(AlphaMaskPictureIndex, RestoreRect);
  // The restore images pair their masks the same way as the base states, with the pressed restore
  // image reusing the active mask.
  FAlphaRestoreActiveImage = image(AlphaMaskActivePictureIndex, RestoreActiveRect);
  FAlphaRestoreDownImage = image(AlphaMaskActivePictureIndex, RestoreDownRect);
  FAlphaInActiveRestoreImage = image(AlphaMaskInActivePictureIndex, RestoreInActiveRect);
}

// Skips the full-border test, so caption menu buttons get alpha images in every skin whose active
// picture exists.
void TspDataSkinCaptionMenuButton::InitAlphaImages(TspSkinData& sd) { BuildStateImages(sd); }

// The mask pairing differs from the base button: normal uses the inactive mask and pressed uses
// the normal mask. No inactive image is kept in any skin.
void TspDataSkinCaptionTab::InitAlphaImages(TspSkinData& sd) {
  FAlphaNormalImage = MakeImage(sd, AlphaMaskInActivePictureIndex, SkinRect);
  FAlphaActiveImage = MakeImage(sd, AlphaMaskActivePictureIndex, ActiveSkinRect);
  FAlphaDownImage = MakeImage(sd, AlphaMaskPictureIndex, DownRect);
  FAlphaInActiveImage.reset();
}

// --- reading rules ---

void TspDataSkinStdButton::LoadFromFile(const TCustomIniFile& f) {
  // The fix-up runs after the base reading, so it sees whatever that reading left in Command, Hint
  // and RestoreHint. An explicit restorehint in the skin is kept as is.
  TspDataSkinButton::LoadFromFile(f);
  if (RestoreHint.empty()) RestoreHint = RestoreHintFor(Command, Hint);
}

void TspDataSkinBitLabel::LoadFromFile(const TCustomIniFile& f) {
  TspDataSkinObject::LoadFromFile(f);
  // Set after the base reading, so any morphing the skin asks for is overwritten.
  Morphing = false;
}

void TspDataSkinAnimate::LoadFromFile(const TCustomIniFile& f) {
  TspDataSkinObject::LoadFromFile(f);
  Morphing = false;
  // Same rule as the standard button. For example, a record with command cmMinimize, hint
  // "Minimize" and no restorehint ends with RestoreHint "Restore".
  if (RestoreHint.empty()) RestoreHint = RestoreHintFor(Command, Hint);
}

// --- fonts ---

#define VELVORA_CHANGE_FONT(Class)                                                   \
  void Class::GlobalChangeFont(const std::string& fontName, int heightCorrection) { \
    FontName = fontName;                                                             \
    FontHeight = CorrectFontHeight(FontHeight, heightCorrection);                    \
  }
// Each listed class replaces its font name and shifts FontHeight by the correction through
// CorrectFontHeight; for example 13 with -2 becomes 11. Style and colors stay.
// TspDataSkinMainMenuBarItem gets this but its base TspDataSkinMainMenuItem does not.
VELVORA_CHANGE_FONT(TspDataSkinCaptionMenuButton)
VELVORA_CHANGE_FONT(TspDataSkinCaptionTab)
VELVORA_CHANGE_FONT(TspDataSkinCaption)
VELVORA_CHANGE_FONT(TspDataSkinMenuItem)
VELVORA_CHANGE_FONT(TspDataSkinMainMenuBarItem)
VELVORA_CHANGE_FONT(TspDataSkinLabel)
#undef VELVORA_CHANGE_FONT

// --- keys ---

void TspDataSkinButton::VisitKeys(TspRecordKeyVisitor& v) {
  // The base keys come first, then the button's own. Key names here are the exact ini key names
  // for both reading and writing.
  TspDataSkinObject::VisitKeys(v);
  v.Rect("downrect", DownRect);
  v.Rect("disableskinrsect", DisableSkinRect);
  // The default of -1 matches the field initializer, so a record without this key reads back as it
  // was constructed.
  v.Int("groupindex", GroupIndex, -1);
  // The three mask indices go through Picture rather than Int. They are the mask numbers that
  // MakeImage passes to ActivePicture.
  v.Picture("alphamaskpictureindex", AlphaMaskPictureIndex);
  v.Picture("alphamaskactivepictureindex", AlphaMaskActivePictureIndex);
  v.Picture("alphamaskinactivepictureindex", AlphaMaskInActivePictureIndex);
}

void TspDataSkinStdButton::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinButton::VisitKeys(v);
  // The command is stored as a word from the command table, not as a number.
  v.Command("command", Command);
  v.Area("restorerect", RestoreRect);
  v.Rect("restoreactiverect", RestoreActiveRect);
  v.Rect("restoredownrect", RestoreDownRect);
  v.Rect("restoreinactiverect", RestoreInActiveRect);
  // The empty default is what lets LoadFromFile replace a missing hint with "Restore".
  v.Str("restorehint", RestoreHint, "");
}

void TspDataSkinCaptionMenuButton::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinButton::VisitKeys(v);
  // Adds the four font keys: fontname, fontheight, fontstyle and fontcolor, with the defaults
  // "Tahoma", 13, the read style and 0.
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("downfontcolor", DownFontColor, 0);
  v.Color("inactivefontcolor", InActiveFontColor, 0);
  // The defaults of 10 match the field initializers, so a missing offset leaves the constructed
  // value.
  v.Int("leftoffset", LeftOffset, 10);
  v.Int("rightoffset", RightOffset, 10);
  v.Int("topposition", TopPosition, 0);
  v.Area("clientrect", ClRect);
}

// Same keys as the caption menu button except inactivefontcolor, which this record does not have.
void TspDataSkinCaptionTab::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinButton::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("downfontcolor", DownFontColor, 0);
  v.Int("leftoffset", LeftOffset, 10);
  v.Int("rightoffset", RightOffset, 10);
  v.Int("topposition", TopPosition, 0);
  v.Area("clientrect", ClRect);
}

// Many defaults here (animateinterval 25, glowsize 3, the offsets 0) repeat the field
// initializers, so an absent key and a fresh record agree.
void TspDataSkinCaption::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Bool("defaultcaption", DefaultCaption);
  v.Area("textrect", TextRct);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Alignment("alignment", Alignment);
  v.Bool("shadow", Shadow);
  v.Color("shadowcolor", ShadowColor, 0);
  v.Bool("light", Light);
  v.Color("lightcolor", LightColor, 0);
  v.Color("activelightcolor", ActiveLightColor, 0);
  v.Color("activeshadowcolor", ActiveShadowColor, 0);
  v.Rect("framerect", FrameRect);
  v.Rect("activeframerect", ActiveFrameRect);
  v.Area("frametextrect", FrameTextRect);
  v.Int("frameleftoffset", FrameLeftOffset, 0);
  v.Int("framerightoffset", FrameRightOffset, 0);
  v.Bool("stretcheffect", StretchEffect);
  v.Rect("animateskinrect", AnimateSkinRect);
  v.Int("framecount", FrameCount, 0);
  v.Int("animateinterval", AnimateInterval, 25);
  v.Bool("inactiveanimation", InActiveAnimation);
  v.Bool("fullframe", FullFrame);
  v.Bool("vistagloweffect", VistaGlowEffect);
  v.Bool("vistaglowinactiveeffect", VistaGlowInActiveEffect);
  v.Bool("gloweffect", GlowEffect);
  v.Bool("glowinactiveeffect", GlowInActiveEffect);
  v.Int("glowsize", GlowSize, 3);
  v.Color("glowcolor", GlowColor, 0);
  v.Color("glowactivecolor", GlowActiveColor, 0);
  v.Int("glowoffset", GlowOffset, 0);
  v.Bool("reflectioneffect", ReflectionEffect);
  v.Color("reflactioncolor", ReflectionColor, 0);
  v.Color("reflactionactivecolor", ReflectionActiveColor, 0);
  v.Int("reflectionoffset", ReflectionOffset, 0);
  v.Rect("dividerrect", DividerRect);
  v.Rect("inactivedividerrect", InActiveDividerRect);
  v.Bool("dividertransparent", DividerTransparent);
  v.Color("dividertransparentcolor", DividerTransparentColor, 0);
  // This is the caption's only picture key. It is not used by any InitAlphaImages in this file.
  v.Picture("quickbuttonalphamaskpictureindex", QuickButtonAlphaMaskPictureIndex);
}

// Uses the same font keys as the other records, so a menu item's font comes from the same four key
// names.
void TspDataSkinMenuItem::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Int("itemleftoffset", ItemLO, 0);
  v.Int("itemrightoffset", ItemRO, 0);
  v.Rect("dividerrect", DividerRect);
  v.Int("dividerleftoffset", DividerLO, 0);
  v.Int("dividerrightoffset", DividerRO, 0);
  v.Area("textrect", TextRct);
  v.Area("imagerect", ImageRct);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("unenabledfontcolor", UnEnabledFontColor, 0);
  v.Bool("stretcheffect", StretchEffect);
  v.Bool("inactivestretcheffect", InActiveStretchEffect);
  v.Bool("dividerstretcheffect", DividerStretchEffect);
  v.Rect("animateskinrect", AnimateSkinRect);
  v.Int("framecount", FrameCount, 0);
  v.Int("animateinterval", AnimateInterval, 25);
  v.Bool("inactiveanimation", InActiveAnimation);
  v.Bool("useimagecolor", UseImageColor);
  v.Color("imagecolor", ImageColor, 0);
  v.Color("activeimagecolor", ActiveImageColor, 0);
  v.Bool("inactivetransparent", InActiveTransparent);
  v.Rect("checkimagerect", CheckImageRect);
  v.Rect("activecheckimagerect", ActiveCheckImageRect);
  v.Rect("radioimagerect", RadioImageRect);
  v.Rect("activeradioimagerect", ActiveRadioImageRect);
  v.Rect("arrowimagerect", ArrowImageRect);
  v.Rect("activearrowimagerect", ActiveArrowImageRect);
}

// The keys are inherited unchanged by TspDataSkinMainMenuBarItem, which only adds a TypeWord and a
// font change.
void TspDataSkinMainMenuItem::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Int("itemleftoffset", ItemLO, 0);
  v.Int("itemrightoffset", ItemRO, 0);
  v.Rect("downrect", DownRect);
  v.Area("textrect", TextRct);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Color("downfontcolor", DownFontColor, 0);
  v.Color("unenabledfontcolor", UnEnabledFontColor, 0);
  v.Bool("stretcheffect", StretchEffect);
  v.Rect("animateskinrect", AnimateSkinRect);
  v.Int("framecount", FrameCount, 0);
  v.Int("animateinterval", AnimateInterval, 25);
  v.Bool("inactiveanimation", InActiveAnimation);
}

// The begin and end points are read as points and the two button rects as rects.
void TspDataSkinTrackBar::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Rect("buttonrect", ButtonRect);
  v.Rect("activebuttonrect", ActiveButtonRect);
  v.Point("beginpoint", BeginPoint);
  v.Point("endpoint", EndPoint);
  v.Int("minvalue", MinValue, 0);
  v.Int("maxvalue", MaxValue, 0);
  v.Bool("mousedownchangevalue", MouseDownChangeValue);
  v.Bool("buttontransparent", ButtonTransparent);
  v.Color("buttontransparentcolor", ButtonTransparentColor, 0);
}

void TspDataSkinGauge::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Int("minvalue", MinValue, 0);
  v.Int("maxvalue", MaxValue, 0);
  // Kind is stored as a word from the gauge table.
  v.GaugeKind("kind", Kind);
}

void TspDataSkinFrameGaugeObject::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Int("minvalue", MinValue, 0);
  v.Int("maxvalue", MaxValue, 0);
  v.Int("countframes", CountFrames, 0);
  // Placement is stored as a word from the placement table.
  v.FramesPlacement("framesplacement", FramesPlacement);
}

void TspDataSkinFrameRegulatorObject::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Int("minvalue", MinValue, 0);
  v.Int("maxvalue", MaxValue, 0);
  v.Int("countframes", CountFrames, 0);
  v.FramesPlacement("framesplacement", FramesPlacement);
  // Adds a regulator kind word to the same keys as the frame gauge.
  v.RegulatorKind("kind", Kind);
}

void TspDataSkinLabel::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Font(FontName, FontHeight, FontStyle, FontColor);
  v.Color("activefontcolor", ActiveFontColor, 0);
  v.Alignment("alignment", Alignment);
  // The label's text lives in the skin record itself under textvalue.
  v.Str("textvalue", TextValue, "");
}

void TspDataSkinBitLabel::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  v.Str("textvalue", TextValue, "");
  v.Int("symbolwidth", SymbolWidth, 0);
  v.Int("symbolheight", SymbolHeight, 0);
  // Symbols is a list of lines read and written through Lines.
  v.Lines("symbols", Symbols);
  v.Bool("transparent", Transparent);
  // 16711935 is the decimal form of 0xFF00FF, the field initializer, so absent and constructed
  // values agree.
  v.Color("transparentcolor", TransparentColor, 16711935);
}

void TspDataSkinAnimate::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinObject::VisitKeys(v);
  // The frame count defaults to 1, unlike the frame gauge's 0, matching the field initializer.
  v.Int("countframes", CountFrames, 1);
  v.Bool("cycle", Cycle);
  v.Bool("buttonstyle", ButtonStyle);
  v.Int("timerinterval", TimerInterval, 50);
  v.Command("command", Command);
  v.Rect("downskinrect", DownSkinRect);
  v.Area("restorerect", RestoreRect);
  v.Rect("restoreactiverect", RestoreActiveRect);
  v.Rect("restoredownrect", RestoreDownRect);
  v.Rect("restoreinactiverect", RestoreInActiveRect);
  // The empty default lets LoadFromFile fill in "Restore" for maximize, minimize and roll-up
  // commands.
  v.Str("restorehint", RestoreHint, "");
}

}  // namespace velvora::engine
