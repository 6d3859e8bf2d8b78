/*
 * Loads, saves and walks the pictures of the base object and control records by running each
 * record's VisitKeys with one of three visitors: an ini reader, an ini writer or PictureRects.
 * VisitKeys is virtual and each override calls its parent's first, so the one base LoadFromFile or
 * SaveToFile covers every subclass's keys.
 */
#include "engine/skindata/SkinRecords.h"

#include <algorithm>

namespace velvora::engine {

namespace {
// Hands the picture keys of a record to `fn`, rectangles with the record's own picture.
class PictureRects : public TspPictureKeyVisitor {
 public:
  // Holds fn by reference, so it is valid only during the ForEachPictureRect call that creates it.
  // The picture argument is the record's own picture index, taken before the walk starts.
  PictureRects(const TspPictureRectFn& fn, int32_t picture) : fn_(fn), picture_(picture) {}
  void Picture(const char* key, int32_t& v) override { fn_(key, TRect{}, v); }
  // Empty rectangles are skipped, so a rectangle key left unset in the skin is never reported.
  void Rect(const char* key, TRect& v) override {
    if (!v.IsEmpty()) fn_(key, v, picture_);
  }

 private:
  const TspPictureRectFn& fn_;
  int32_t picture_;
};
}  // namespace

// The writers and the picture walk take the record as const; the visitors they pass only read
// the fields, so the one key list serves them too.

void TspDataSkinObject::LoadFromFile(const TCustomIniFile& f) {
  TspIniKeyReader r(f, IDName);
  VisitKeys(r);
}

void TspDataSkinObject::SaveToFile(TCustomIniFile& f) const {
  // Erasing first drops any key in the section that the record does not list, so the section ends
  // up holding exactly the visited keys.
  f.EraseSection(IDName);
  TspIniKeyWriter w(f, IDName);
  const_cast<TspDataSkinObject*>(this)->VisitKeys(w);
}

void TspDataSkinObject::ForEachPictureRect(const TspPictureRectFn& fn) const {
  // Passes ActivePictureIndex, so activeskinrect and inactiveskinrect are both reported against
  // the active picture.
  PictureRects v(fn, ActivePictureIndex);
  const_cast<TspDataSkinObject*>(this)->VisitKeys(v);
}

void TspDataSkinObject::VisitKeys(TspRecordKeyVisitor& v) {
  v.Str("hint", Hint, "");
  v.Bool("rollup", RollUp);
  v.Picture("activepictureindex", ActivePictureIndex);
  v.Picture("activemaskpictureindex", ActiveMaskPictureIndex);
  v.Bool("skinrectinapicture", SkinRectInAPicture);
  // Goes through Int, not Picture, so the picture walk never reports the cursor index.
  v.Int("cursorindex", CursorIndex, -1);
  v.Area("skinrect", SkinRect);
  v.Rect("activeskinrect", ActiveSkinRect);
  v.Rect("inactiveskinrect", InActiveSkinRect);
  v.Bool("morphing", Morphing);
  v.MorphKind("morphkind", MorphKind);
  v.Picture("glowlayerpictureindex", GlowLayerPictureIndex);
  v.Picture("glowlayermaskpictureindex", GlowLayerMaskPictureIndex);
  v.Int("glowlayeroffsetx", GlowLayerOffsetX, 0);
  v.Int("glowlayeroffsety", GlowLayerOffsetY, 0);
  v.Int("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

// Does not call the base, so a user object reads and writes only these three keys and leaves Hint,
// the picture indices and the morph and glow fields at their defaults.
void TspDataUserObject::VisitKeys(TspRecordKeyVisitor& v) {
  v.Bool("rollup", RollUp);
  v.Area("skinrect", SkinRect);
  v.Int("cursorindex", CursorIndex, -1);
}

void TspDataSkinControl::LoadFromFile(const TCustomIniFile& f) {
  TspIniKeyReader r(f, IDName);
  VisitKeys(r);
}

void TspDataSkinControl::SaveToFile(TCustomIniFile& f) const {
  f.EraseSection(IDName);
  TspIniKeyWriter w(f, IDName);
  const_cast<TspDataSkinControl*>(this)->VisitKeys(w);
}

void TspDataSkinControl::ForEachPictureRect(const TspPictureRectFn& fn) const {
  // Here the own picture is PictureIndex, and skinrect is a Rect, so the control's SkinRect is
  // reported with it, unlike the object record's SkinRect.
  PictureRects v(fn, PictureIndex);
  const_cast<TspDataSkinControl*>(this)->VisitKeys(v);
}

void TspDataSkinControl::VisitKeys(TspRecordKeyVisitor& v) {
  v.Picture("pictureindex", PictureIndex);
  v.Picture("maskpictureindex", MaskPictureIndex);
  v.Int("cursorindex", CursorIndex, -1);
  v.Rect("skinrect", SkinRect);
}

void TspDataSkinCustomControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Point("lefttoppoint", LTPoint);
  v.Point("righttoppoint", RTPoint);
  v.Point("leftbottompoint", LBPoint);
  v.Point("rightbottompoint", RBPoint);
  // clientrect is an Area, so the picture walk skips it along with the four corner points.
  v.Area("clientrect", ClRect);
  v.Bool("leftstretch", LeftStretch);
  v.Bool("topstretch", TopStretch);
  v.Bool("rightstretch", RightStretch);
  v.Bool("bottomstretch", BottomStretch);
  v.Bool("stretcheffect", StretchEffect);
  v.StretchType("stretchtype", StretchType);
}

void TspDataSkinFrameControl::LoadFromFile(const TCustomIniFile& f) {
  TspDataSkinControl::LoadFromFile(f);
  // Clamps after reading: a framescount of 0 or -3 becomes 1, while 5 stays 5. SaveToFile does not
  // clamp, so the in-memory value is written as it stands.
  FramesCount = std::max(FramesCount, 1);
}

void TspDataSkinFrameControl::VisitKeys(TspRecordKeyVisitor& v) {
  TspDataSkinControl::VisitKeys(v);
  v.Int("framescount", FramesCount, 1);
  v.FramesPlacement("framesplacement", FramesPlacement);
}

}  // namespace velvora::engine
