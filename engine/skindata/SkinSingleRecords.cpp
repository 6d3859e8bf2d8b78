/*
 * Reads and writes the three skin records that each live in one fixed section, POPUPWINDOW,
 * HINTWINDOW and LAYERFRAME, key by key rather than through a key visitor. Each LoadFromFile and
 * its SaveToFile list the same keys in the same order, so a key added to one must be added to the
 * other by hand. SaveToFile erases the section first, so the saved section holds only the listed
 * keys. The layer frame also builds alpha images from its pictures, looked up through TspSkinData.
 */
#include "engine/skindata/SkinSingleRecords.h"

#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinIniValues.h"

namespace velvora::engine {

namespace {
// The section names are fixed, so a skin holds at most one record of each kind, and saving one
// rewrites its whole section.
const char kPopup[] = "POPUPWINDOW";
const char kHint[] = "HINTWINDOW";
const char kLayer[] = "LAYERFRAME";

// Pointers to the four corner fields, so that one call fills them in place; each pointer must
// refer to a live TPoint.
struct Corners {
  TPoint *lt, *rt, *lb, *rb;
};
// Reads the four corner keys shared by all three sections in left-top, right-top, left-bottom,
// right-bottom order, the same order WriteCorners uses.
void ReadCorners(const TCustomIniFile& f, const char* s, Corners c) {
  *c.lt = ReadPoint(f, s, "lefttoppoint");
  *c.rt = ReadPoint(f, s, "righttoppoint");
  *c.lb = ReadPoint(f, s, "leftbottompoint");
  *c.rb = ReadPoint(f, s, "rightbottompoint");
}
// Writer counterpart of ReadCorners; it takes the points by const reference because saving only
// reads them.
void WriteCorners(TCustomIniFile& f, const char* s, const TPoint& lt, const TPoint& rt,
                  const TPoint& lb, const TPoint& rb) {
  WritePoint(f, s, "lefttoppoint", lt);
  WritePoint(f, s, "righttoppoint", rt);
  WritePoint(f, s, "leftbottompoint", lb);
  WritePoint(f, s, "rightbottompoint", rb);
}
}  // namespace

void TspDataSkinPopupWindow::LoadFromFile(const TCustomIniFile& f) {
  // A missing picture index defaults to -1; nothing here checks that an index names a real
  // picture.
  WindowPictureIndex = f.ReadInteger(kPopup, "windowpictureindex", -1);
  MaskPictureIndex = f.ReadInteger(kPopup, "maskpictureindex", -1);
  ReadCorners(f, kPopup, {&LTPoint, &RTPoint, &LBPoint, &RBPoint});
  CursorIndex = f.ReadInteger(kPopup, "cursorindex", -1);
  ItemsRect = ReadRect(f, kPopup, "itemsrect");
  // Colors are stored as plain integers and cast to TColor; a missing key gives 0.
  ScrollMarkerColor = static_cast<TColor>(f.ReadInteger(kPopup, "scrollmarkercolor", 0));
  ScrollMarkerActiveColor = static_cast<TColor>(f.ReadInteger(kPopup, "scrollmarkeractivecolor", 0));
  LeftStretch = ReadBoolean(f, kPopup, "leftstretch");
  RightStretch = ReadBoolean(f, kPopup, "rightstretch");
  TopStretch = ReadBoolean(f, kPopup, "topstretch");
  BottomStretch = ReadBoolean(f, kPopup, "bottomstretch");
  StretchEffect = ReadBoolean(f, kPopup, "stretcheffect");
  StretchType = ReadStretchType(f, kPopup, "stretchtype");
}

void TspDataSkinPopupWindow::SaveToFile(TCustomIniFile& f) const {
  // Erasing first removes any key not in the list below, so after saving the section holds only
  // these values.
  f.EraseSection(kPopup);
  f.WriteInteger(kPopup, "windowpictureindex", WindowPictureIndex);
  f.WriteInteger(kPopup, "maskpictureindex", MaskPictureIndex);
  WriteCorners(f, kPopup, LTPoint, RTPoint, LBPoint, RBPoint);
  f.WriteInteger(kPopup, "cursorindex", CursorIndex);
  WriteRect(f, kPopup, "itemsrect", ItemsRect);
  // Writes the color as its integer value, the same form LoadFromFile casts back.
  f.WriteInteger(kPopup, "scrollmarkercolor", static_cast<int32_t>(ScrollMarkerColor));
  f.WriteInteger(kPopup, "scrollmarkeractivecolor", static_cast<int32_t>(ScrollMarkerActiveColor));
  WriteBoolean(f, kPopup, "leftstretch", LeftStretch);
  WriteBoolean(f, kPopup, "rightstretch", RightStretch);
  WriteBoolean(f, kPopup, "topstretch", TopStretch);
  WriteBoolean(f, kPopup, "bottomstretch", BottomStretch);
  WriteBoolean(f, kPopup, "stretcheffect", StretchEffect);
  WriteStretchType(f, kPopup, "stretchtype", StretchType);
}

void TspDataSkinHintWindow::LoadFromFile(const TCustomIniFile& f) {
  WindowPictureIndex = f.ReadInteger(kHint, "windowpictureindex", -1);
  MaskPictureIndex = f.ReadInteger(kHint, "maskpictureindex", -1);
  ReadCorners(f, kHint, {&LTPoint, &RTPoint, &LBPoint, &RBPoint});
  ClRect = ReadRect(f, kHint, "clientrect");
  // A missing font name or height defaults to Tahoma and 13. The height is kept as written, with
  // no correction applied here.
  FontName = f.ReadString(kHint, "fontname", "Tahoma");
  FontHeight = f.ReadInteger(kHint, "fontheight", 13);
  FontStyle = ReadFontStyles(f, kHint, "fontstyle");
  FontColor = static_cast<TColor>(f.ReadInteger(kHint, "fontcolor", 0));
  LeftStretch = ReadBoolean(f, kHint, "leftstretch");
  RightStretch = ReadBoolean(f, kHint, "rightstretch");
  TopStretch = ReadBoolean(f, kHint, "topstretch");
  BottomStretch = ReadBoolean(f, kHint, "bottomstretch");
  StretchEffect = ReadBoolean(f, kHint, "stretcheffect");
  StretchType = ReadStretchType(f, kHint, "stretchtype");
}

void TspDataSkinHintWindow::SaveToFile(TCustomIniFile& f) const {
  // Same erase-then-write order as the popup window, so the hint section likewise ends up with
  // only these keys.
  f.EraseSection(kHint);
  f.WriteInteger(kHint, "windowpictureindex", WindowPictureIndex);
  f.WriteInteger(kHint, "maskpictureindex", MaskPictureIndex);
  WriteCorners(f, kHint, LTPoint, RTPoint, LBPoint, RBPoint);
  WriteRect(f, kHint, "clientrect", ClRect);
  f.WriteString(kHint, "fontname", FontName);
  f.WriteInteger(kHint, "fontheight", FontHeight);
  WriteFontStyles(f, kHint, "fontstyle", FontStyle);
  f.WriteInteger(kHint, "fontcolor", static_cast<int32_t>(FontColor));
  WriteBoolean(f, kHint, "leftstretch", LeftStretch);
  WriteBoolean(f, kHint, "rightstretch", RightStretch);
  WriteBoolean(f, kHint, "topstretch", TopStretch);
  WriteBoolean(f, kHint, "bottomstretch", BottomStretch);
  WriteBoolean(f, kHint, "stretcheffect", StretchEffect);
  WriteStretchType(f, kHint, "stretchtype", StretchType);
}

void TspDataSkinLayerFrame::LoadFromFile(const TCustomIniFile& f) {
  const char* s = kLayer;
  PictureIndex = f.ReadInteger(s, "pictureindex", -1);
  MaskPictureIndex = f.ReadInteger(s, "maskpictureindex", -1);
  InActivePictureIndex = f.ReadInteger(s, "inactivepictureindex", -1);
  InActiveMaskPictureIndex = f.ReadInteger(s, "inactivemaskpictureindex", -1);
  ReadCorners(f, s, {&LTPoint, &RTPoint, &LBPoint, &RBPoint});
  ClRect = ReadRect(f, s, "clientrect");
  // A missing value for either alpha key defaults to 255. Values outside 0..255 are kept as read,
  // since no clamping happens here.
  AlphaBlendValue = f.ReadInteger(s, "alphablendvalue", 255);
  InActiveAlphaBlendValue = f.ReadInteger(s, "inactivealphablendvalue", 255);
  BorderRect = ReadRect(f, s, "borderrect");
  HitTestRect = ReadRect(f, s, "hittestrect");
  HitTestEnable = ReadBoolean(f, s, "hittestenable");
  FullBorder = ReadBoolean(f, s, "fullborder");
  // HitTestSize, and the heights and offsets below, default to 0 when missing.
  HitTestSize = f.ReadInteger(s, "hittestsize", 0);
  CaptionRect = ReadRect(f, s, "captionrect");
  HitTestLTPoint = ReadPoint(f, s, "hittestlefttoppoint");
  HitTestRTPoint = ReadPoint(f, s, "hittestrighttoppoint");
  HitTestLBPoint = ReadPoint(f, s, "hittestleftbottompoint");
  HitTestRBPoint = ReadPoint(f, s, "hittestrightbottompoint");
  ButtonsRect = ReadRect(f, s, "buttonsrect");
  SysMenuButtonRect = ReadRect(f, s, "sysmenubuttonrect");
  FullStretch = ReadBoolean(f, s, "fullstretch");
  RollUpFormHeight = f.ReadInteger(s, "rollupformheight", 0);
  ButtonsTopOffset = f.ReadInteger(s, "buttonstopoffset", 0);
  SysButtonTopOffset = f.ReadInteger(s, "sysbuttontopoffset", 0);
  BlurMaskPictureIndex = f.ReadInteger(s, "blurmaskpictureindex", -1);
  IntersectBlurMaskRect = ReadRect(f, s, "intersectblurmaskrect");
  ExcludeBlurMaskRect = ReadRect(f, s, "excludeblurmaskrect");
  LeftOffset = f.ReadInteger(s, "leftoffset", 0);
  TopOffset = f.ReadInteger(s, "topoffset", 0);
  WidthOffset = f.ReadInteger(s, "widthoffset", 0);
  HeightOffset = f.ReadInteger(s, "heightoffset", 0);
}

void TspDataSkinLayerFrame::SaveToFile(TCustomIniFile& f) const {
  const char* s = kLayer;
  // Erases LAYERFRAME before writing, so any key not listed below is dropped from the section.
  f.EraseSection(s);
  f.WriteInteger(s, "pictureindex", PictureIndex);
  f.WriteInteger(s, "maskpictureindex", MaskPictureIndex);
  f.WriteInteger(s, "inactivepictureindex", InActivePictureIndex);
  f.WriteInteger(s, "inactivemaskpictureindex", InActiveMaskPictureIndex);
  WriteCorners(f, s, LTPoint, RTPoint, LBPoint, RBPoint);
  WriteRect(f, s, "clientrect", ClRect);
  f.WriteInteger(s, "alphablendvalue", AlphaBlendValue);
  f.WriteInteger(s, "inactivealphablendvalue", InActiveAlphaBlendValue);
  WriteRect(f, s, "borderrect", BorderRect);
  WriteRect(f, s, "hittestrect", HitTestRect);
  WriteBoolean(f, s, "hittestenable", HitTestEnable);
  WriteBoolean(f, s, "fullborder", FullBorder);
  f.WriteInteger(s, "hittestsize", HitTestSize);
  WriteRect(f, s, "captionrect", CaptionRect);
  WritePoint(f, s, "hittestlefttoppoint", HitTestLTPoint);
  WritePoint(f, s, "hittestrighttoppoint", HitTestRTPoint);
  WritePoint(f, s, "hittestleftbottompoint", HitTestLBPoint);
  WritePoint(f, s, "hittestrightbottompoint", HitTestRBPoint);
  WriteRect(f, s, "buttonsrect", ButtonsRect);
  WriteRect(f, s, "sysmenubuttonrect", SysMenuButtonRect);
  WriteBoolean(f, s, "fullstretch", FullStretch);
  f.WriteInteger(s, "rollupformheight", RollUpFormHeight);
  f.WriteInteger(s, "buttonstopoffset", ButtonsTopOffset);
  f.WriteInteger(s, "sysbuttontopoffset", SysButtonTopOffset);
  f.WriteInteger(s, "blurmaskpictureindex", BlurMaskPictureIndex);
  WriteRect(f, s, "intersectblurmaskrect", IntersectBlurMaskRect);
  WriteRect(f, s, "excludeblurmaskrect", ExcludeBlurMaskRect);
  f.WriteInteger(s, "leftoffset", LeftOffset);
  f.WriteInteger(s, "topoffset", TopOffset);
  f.WriteInteger(s, "widthoffset", WidthOffset);
  f.WriteInteger(s, "heightoffset", HeightOffset);
}

// Builds one alpha image for the active state and one for the inactive state, each from a whole
// picture combined with its mask. The indices are looked up in the pictures that sd holds.
void TspDataSkinLayerFrame::InitAlphaImages(TspSkinData& sd) {
  auto build = [&](int32_t pictureIndex, int32_t maskIndex) -> TspAlphaImagePtr {
    // Both lookups go through ActivePicture; a null from either one means no image for this state.
    const TBitmap* picture = sd.ActivePicture(pictureIndex);
    const TBitmap* mask = sd.ActivePicture(maskIndex);
    // With no picture or no mask, the state gets a null image rather than an unmasked one.
    if (!picture || !mask) return nullptr;
    // The image covers the whole picture from its origin: a 200 by 40 picture gives the rectangle
    // 0,0,200,40.
    auto image = MakeAlphaImage(*picture, TRect{0, 0, picture->Width(), picture->Height()}, mask);
    // MakeAlphaImage may return null, so CheckingAlphaBlend runs only on an image that was
    // actually built.
    if (image) image->CheckingAlphaBlend();
    return image;
  };
  // Each call replaces both stored images, assigning null when a picture or its mask is missing.
  FSourceBitmap = build(PictureIndex, MaskPictureIndex);
  FSourceInActiveBitMap = build(InActivePictureIndex, InActiveMaskPictureIndex);
}

}  // namespace velvora::engine
