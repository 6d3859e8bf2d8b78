#pragma once
// Skin records: plain data read from, and written to, a skin definition. A record's section
// is its IDName. Every record lists its keys once in VisitKeys (the parent's keys first, then
// its own); LoadFromFile reads them in that order and SaveToFile erases the section and writes
// them in the same order.
//
// Values are kept as the skin gives them: picture indices may name no picture, counts may be
// zero or negative and rectangles may lie outside their picture. Users of a record check them.

#include <functional>
#include <string>

#include "engine/skindata/SkinRecordKeys.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/base/IniFile.h"

namespace velvora::engine {

using platform::TCustomIniFile;

class TspSkinData;

// Called with each picture index a record names (rect empty) and with each non-empty rectangle
// of the record's own picture (index of that picture).
using TspPictureRectFn = std::function<void(const char* key, const TRect& rect, int32_t pictureIndex)>;

// --- form skin objects ---

class TspDataSkinObject {
 public:
  explicit TspDataSkinObject(std::string idName) : IDName(std::move(idName)) {}
  virtual ~TspDataSkinObject() = default;
  TspDataSkinObject(const TspDataSkinObject&) = delete;
  TspDataSkinObject& operator=(const TspDataSkinObject&) = delete;

  virtual void LoadFromFile(const TCustomIniFile& f);
  virtual void SaveToFile(TCustomIniFile& f) const;
  virtual void InitAlphaImages(TspSkinData&) {}
  // Records with a font take the new name and correct their height; others ignore it.
  virtual void GlobalChangeFont(const std::string& /*fontName*/, int /*heightCorrection*/) {}
  // The word of the SKINOBJECTS entry; empty for classes that have none.
  virtual const char* TypeWord() const { return ""; }
  virtual void VisitKeys(TspRecordKeyVisitor& v);
  // Picture indices, and rectangles of the active picture. SkinRect is not among them: it lies
  // in the form picture unless SkinRectInAPicture is set.
  void ForEachPictureRect(const TspPictureRectFn& fn) const;

  std::string IDName;
  std::string Hint;
  bool RollUp = false;
  int32_t ActivePictureIndex = -1;
  int32_t ActiveMaskPictureIndex = -1;
  bool SkinRectInAPicture = false;
  int32_t CursorIndex = -1;
  TRect SkinRect;
  TRect ActiveSkinRect;
  TRect InActiveSkinRect;
  bool Morphing = false;
  TMorphKind MorphKind = TMorphKind::mkDefault;
  int32_t GlowLayerPictureIndex = -1;
  int32_t GlowLayerMaskPictureIndex = -1;
  int32_t GlowLayerOffsetX = 0;
  int32_t GlowLayerOffsetY = 0;
  int32_t GlowLayerAlphaBlendValue = 255;
};

// An area without a picture, reported to the program; it has only three keys.
class TspDataUserObject : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  void VisitKeys(TspRecordKeyVisitor& v) override;
  const char* TypeWord() const override { return "userobject"; }
};

// A two-state switch: the base keys only.
class TspDataSkinSwitch : public TspDataSkinObject {
 public:
  using TspDataSkinObject::TspDataSkinObject;
  const char* TypeWord() const override { return "switch"; }
};

// --- control skins ---

class TspDataSkinControl {
 public:
  explicit TspDataSkinControl(std::string idName) : IDName(std::move(idName)) {}
  virtual ~TspDataSkinControl() = default;
  TspDataSkinControl(const TspDataSkinControl&) = delete;
  TspDataSkinControl& operator=(const TspDataSkinControl&) = delete;

  virtual void LoadFromFile(const TCustomIniFile& f);
  virtual void SaveToFile(TCustomIniFile& f) const;
  virtual const char* TypeWord() const { return ""; }
  virtual void GlobalChangeFont(const std::string& /*fontName*/, int /*heightCorrection*/) {}
  virtual void VisitKeys(TspRecordKeyVisitor& v);
  // Picture indices, and rectangles of the control's picture (PictureIndex).
  void ForEachPictureRect(const TspPictureRectFn& fn) const;

  std::string IDName;
  int32_t PictureIndex = -1;
  int32_t MaskPictureIndex = -1;
  int32_t CursorIndex = -1;
  TRect SkinRect;
};

// Adds the nine-part geometry: corner points and client rectangle relative to SkinRect.
class TspDataSkinCustomControl : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void VisitKeys(TspRecordKeyVisitor& v) override;

  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
  bool StretchEffect = false;
  TspStretchType StretchType = TspStretchType::spstFull;
};

// A control drawn as one of several frames laid side by side or stacked. FramesCount is at
// least 1 once read.
class TspDataSkinFrameControl : public TspDataSkinControl {
 public:
  using TspDataSkinControl::TspDataSkinControl;
  void LoadFromFile(const TCustomIniFile& f) override;
  void VisitKeys(TspRecordKeyVisitor& v) override;

  int32_t FramesCount = 1;
  TFramesPlacement FramesPlacement = TFramesPlacement::fpHorizontal;
};

class TspDataSkinFrameGauge : public TspDataSkinFrameControl {
 public:
  using TspDataSkinFrameControl::TspDataSkinFrameControl;
  const char* TypeWord() const override { return "framegauge"; }
};
class TspDataSkinAnimateControl : public TspDataSkinFrameControl {
 public:
  using TspDataSkinFrameControl::TspDataSkinFrameControl;
  const char* TypeWord() const override { return "animate"; }
};
class TspDataSkinSwitchControl : public TspDataSkinFrameControl {
 public:
  using TspDataSkinFrameControl::TspDataSkinFrameControl;
  const char* TypeWord() const override { return "switch"; }
};

}  // namespace velvora::engine
