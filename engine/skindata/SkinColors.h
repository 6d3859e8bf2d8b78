#pragma once
// The skin's colour table (section SKINCOLORS) and its named areas (section SKINAREAS).

#include <string>

#include "engine/skindata/SkinTypes.h"
#include "platform/base/IniFile.h"

namespace velvora::engine {

class TspSkinColors {
 public:
  void SetColorsToDefault();
  void LoadFromFile(const platform::TCustomIniFile& f);
  void SaveToFile(platform::TCustomIniFile& f) const;

  TColor cBtnFace = 0, cBtnText = 0, cWindow = 0, cWindowText = 0, cHighLight = 0,
         cHighLightText = 0, cBtnHighLight = 0, cBtnShadow = 0, c3DLight = 0, c3DDkShadow = 0;
};

struct TspDataSkinArea {
  std::string IDName;
  TRect AreaRect;
  bool UseAnchors = false, AnchorLeft = false, AnchorTop = false, AnchorRight = false,
       AnchorBottom = false;
};

// name:left,top,right,bottom;a,b,c,d,e. A rectangle with an empty or unusable field reads as empty.
TspDataSkinArea ParseAreaEntry(const std::string& entry);
std::string FormatAreaEntry(const TspDataSkinArea& area);

}  // namespace velvora::engine
