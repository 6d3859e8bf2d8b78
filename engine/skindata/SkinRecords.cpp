#include "engine/skindata/SkinRecords.h"

#include "engine/skindata/SkinIniValues.h"

namespace velvora::engine {

void TspDataSkinObject::LoadFromFile(const TCustomIniFile& f) {
  const std::string& s = IDName;
  Hint = f.ReadString(s, "hint", "");
  RollUp = ReadBoolean(f, s, "rollup");
  ActivePictureIndex = f.ReadInteger(s, "activepictureindex", -1);
  ActiveMaskPictureIndex = f.ReadInteger(s, "activemaskpictureindex", -1);
  SkinRectInAPicture = ReadBoolean(f, s, "skinrectinapicture");
  CursorIndex = f.ReadInteger(s, "cursorindex", -1);
  SkinRect = ReadRect(f, s, "skinrect");
  ActiveSkinRect = ReadRect(f, s, "activeskinrect");
  InActiveSkinRect = ReadRect(f, s, "inactiveskinrect");
  Morphing = ReadBoolean(f, s, "morphing");
  MorphKind = ReadMorphKind(f, s, "morphkind");
  GlowLayerPictureIndex = f.ReadInteger(s, "glowlayerpictureindex", -1);
  GlowLayerMaskPictureIndex = f.ReadInteger(s, "glowlayermaskpictureindex", -1);
  GlowLayerOffsetX = f.ReadInteger(s, "glowlayeroffsetx", 0);
  GlowLayerOffsetY = f.ReadInteger(s, "glowlayeroffsety", 0);
  GlowLayerAlphaBlendValue = f.ReadInteger(s, "glowlayeralphablendvalue", 255);
}

void TspDataSkinObject::SaveToFile(TCustomIniFile& f) const {
  const std::string& s = IDName;
  f.EraseSection(s);
  f.WriteString(s, "hint", Hint);
  WriteBoolean(f, s, "rollup", RollUp);
  f.WriteInteger(s, "activepictureindex", ActivePictureIndex);
  f.WriteInteger(s, "activemaskpictureindex", ActiveMaskPictureIndex);
  WriteBoolean(f, s, "skinrectinapicture", SkinRectInAPicture);
  f.WriteInteger(s, "cursorindex", CursorIndex);
  WriteRect(f, s, "skinrect", SkinRect);
  WriteRect(f, s, "activeskinrect", ActiveSkinRect);
  WriteRect(f, s, "inactiveskinrect", InActiveSkinRect);
  WriteBoolean(f, s, "morphing", Morphing);
  WriteMorphKind(f, s, "morphkind", MorphKind);
  f.WriteInteger(s, "glowlayerpictureindex", GlowLayerPictureIndex);
  f.WriteInteger(s, "glowlayermaskpictureindex", GlowLayerMaskPictureIndex);
  f.WriteInteger(s, "glowlayeroffsetx", GlowLayerOffsetX);
  f.WriteInteger(s, "glowlayeroffsety", GlowLayerOffsetY);
  f.WriteInteger(s, "glowlayeralphablendvalue", GlowLayerAlphaBlendValue);
}

void TspDataUserObject::LoadFromFile(const TCustomIniFile& f) {
  RollUp = ReadBoolean(f, IDName, "rollup");
  SkinRect = ReadRect(f, IDName, "skinrect");
  CursorIndex = f.ReadInteger(IDName, "cursorindex", -1);
}

void TspDataUserObject::SaveToFile(TCustomIniFile& f) const {
  f.EraseSection(IDName);
  WriteBoolean(f, IDName, "rollup", RollUp);
  WriteRect(f, IDName, "skinrect", SkinRect);
  f.WriteInteger(IDName, "cursorindex", CursorIndex);
}

void TspDataSkinControl::LoadFromFile(const TCustomIniFile& f) {
  PictureIndex = f.ReadInteger(IDName, "pictureindex", -1);
  MaskPictureIndex = f.ReadInteger(IDName, "maskpictureindex", -1);
  CursorIndex = f.ReadInteger(IDName, "cursorindex", -1);
  SkinRect = ReadRect(f, IDName, "skinrect");
}

void TspDataSkinControl::SaveToFile(TCustomIniFile& f) const {
  f.EraseSection(IDName);
  f.WriteInteger(IDName, "pictureindex", PictureIndex);
  f.WriteInteger(IDName, "maskpictureindex", MaskPictureIndex);
  f.WriteInteger(IDName, "cursorindex", CursorIndex);
  WriteRect(f, IDName, "skinrect", SkinRect);
}

void TspDataSkinCustomControl::LoadFromFile(const TCustomIniFile& f) {
  TspDataSkinControl::LoadFromFile(f);
  const std::string& s = IDName;
  LTPoint = ReadPoint(f, s, "lefttoppoint");
  RTPoint = ReadPoint(f, s, "righttoppoint");
  LBPoint = ReadPoint(f, s, "leftbottompoint");
  RBPoint = ReadPoint(f, s, "rightbottompoint");
  ClRect = ReadRect(f, s, "clientrect");
  LeftStretch = ReadBoolean(f, s, "leftstretch");
  TopStretch = ReadBoolean(f, s, "topstretch");
  RightStretch = ReadBoolean(f, s, "rightstretch");
  BottomStretch = ReadBoolean(f, s, "bottomstretch");
  StretchEffect = ReadBoolean(f, s, "stretcheffect");
  StretchType = ReadStretchType(f, s, "stretchtype");
}

void TspDataSkinCustomControl::SaveToFile(TCustomIniFile& f) const {
  TspDataSkinControl::SaveToFile(f);
  const std::string& s = IDName;
  WritePoint(f, s, "lefttoppoint", LTPoint);
  WritePoint(f, s, "righttoppoint", RTPoint);
  WritePoint(f, s, "leftbottompoint", LBPoint);
  WritePoint(f, s, "rightbottompoint", RBPoint);
  WriteRect(f, s, "clientrect", ClRect);
  WriteBoolean(f, s, "leftstretch", LeftStretch);
  WriteBoolean(f, s, "topstretch", TopStretch);
  WriteBoolean(f, s, "rightstretch", RightStretch);
  WriteBoolean(f, s, "bottomstretch", BottomStretch);
  WriteBoolean(f, s, "stretcheffect", StretchEffect);
  WriteStretchType(f, s, "stretchtype", StretchType);
}

void TspDataSkinFrameControl::LoadFromFile(const TCustomIniFile& f) {
  TspDataSkinControl::LoadFromFile(f);
  FramesCount = f.ReadInteger(IDName, "framescount", 1);
  FramesPlacement = ReadFramesPlacement(f, IDName, "framesplacement");
}

void TspDataSkinFrameControl::SaveToFile(TCustomIniFile& f) const {
  TspDataSkinControl::SaveToFile(f);
  f.WriteInteger(IDName, "framescount", FramesCount);
  WriteFramesPlacement(f, IDName, "framesplacement", FramesPlacement);
}

TFramesPlacement ReadFramesPlacement(const TCustomIniFile& f, std::string_view section,
                                     std::string_view key) {
  return f.ReadString(section, key, "fphorizontal") == "fphorizontal" ? TFramesPlacement::fpHorizontal
                                                                      : TFramesPlacement::fpVertical;
}

void WriteFramesPlacement(TCustomIniFile& f, std::string_view section, std::string_view key,
                          TFramesPlacement v) {
  f.WriteString(section, key, v == TFramesPlacement::fpHorizontal ? "fphorizontal" : "fpvertical");
}

}  // namespace velvora::engine
