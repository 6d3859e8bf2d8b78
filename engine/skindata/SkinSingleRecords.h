#pragma once
// The three records with fixed sections, held by the skin data itself: the frame of skinned
// popup menus, the hint window, and the semi-transparent layered border around a form.

#include <string>

#include "engine/skindata/SkinAlphaImage.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/base/IniFile.h"

namespace velvora::engine {

using platform::TCustomIniFile;
using platform::TFontStyles;

class TspSkinData;

class TspDataSkinPopupWindow {
 public:
  void LoadFromFile(const TCustomIniFile& f);
  void SaveToFile(TCustomIniFile& f) const;

  int32_t WindowPictureIndex = -1;
  int32_t MaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  int32_t CursorIndex = -1;
  TRect ItemsRect;
  TColor ScrollMarkerColor = 0;
  TColor ScrollMarkerActiveColor = 0;
  bool LeftStretch = false, RightStretch = false, TopStretch = false, BottomStretch = false;
  bool StretchEffect = false;
  TspStretchType StretchType = TspStretchType::spstFull;
};

class TspDataSkinHintWindow {
 public:
  void LoadFromFile(const TCustomIniFile& f);
  void SaveToFile(TCustomIniFile& f) const;

  int32_t WindowPictureIndex = -1;
  int32_t MaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  std::string FontName = "Tahoma";
  int32_t FontHeight = 12;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  bool LeftStretch = false, RightStretch = false, TopStretch = false, BottomStretch = false;
  bool StretchEffect = false;
  TspStretchType StretchType = TspStretchType::spstFull;
};

class TspDataSkinLayerFrame {
 public:
  void LoadFromFile(const TCustomIniFile& f);
  void SaveToFile(TCustomIniFile& f) const;
  // Builds the border pictures with alpha from each picture and its mask; a pair whose
  // indices do not both name pictures gives none.
  void InitAlphaImages(TspSkinData& sd);
  const TspAlphaImage* SourceBitmap() const { return FSourceBitmap.get(); }
  const TspAlphaImage* SourceInActiveBitmap() const { return FSourceInActiveBitMap.get(); }

  int32_t PictureIndex = -1;
  int32_t MaskPictureIndex = -1;
  int32_t InActivePictureIndex = -1;
  int32_t InActiveMaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  int32_t AlphaBlendValue = 255;
  int32_t InActiveAlphaBlendValue = 255;
  TRect BorderRect;
  TRect HitTestRect;
  bool HitTestEnable = false;
  bool FullBorder = false;
  int32_t HitTestSize = 0;
  TRect CaptionRect;
  TPoint HitTestLTPoint, HitTestRTPoint, HitTestLBPoint, HitTestRBPoint;
  TRect ButtonsRect;
  TRect SysMenuButtonRect;
  bool FullStretch = false;
  int32_t RollUpFormHeight = 0;
  int32_t ButtonsTopOffset = 0;
  int32_t SysButtonTopOffset = 0;
  int32_t BlurMaskPictureIndex = -1;
  TRect IntersectBlurMaskRect;
  TRect ExcludeBlurMaskRect;
  int32_t LeftOffset = 0, TopOffset = 0, WidthOffset = 0, HeightOffset = 0;

 private:
  TspAlphaImagePtr FSourceBitmap;
  TspAlphaImagePtr FSourceInActiveBitMap;
};

}  // namespace velvora::engine
