#pragma once
// The bases of every skinned control. Each holds its skin data through one TspSkinLink, finds
// its own record by name (SkinDataName) whenever it paints, sizes or re-skins, paints through a
// picture of its whole size (blended with what lies behind it when AlphaBlend is on), and
// paints a plain default look when the skin has no record for it.
//
//  TspSkinControl            windowed (TCustomControl)
//   TspSkinCustomControl     + the record's nine-part geometry, sizing to the skin, a window
//                              region from the skin's mask, the direct background path
//  TspGraphicSkinControl     windowless (TGraphicControl)
//   TspGraphicSkinCustomControl + the geometry and sizing
//
// A skin change reaches a control through its link: "before" drops the record (a paint until
// "after" shows the default look and reads nothing of the old skin), "after" looks it up again,
// sizes the control to it and repaints. Components hear "after" before skinned forms, so a
// form's OnChangeSkinData finds its controls re-skinned, whichever skin data they use.
//
// Controls built on a native control of platform/controls (edits, lists, labels) cannot take
// these bases; they implement IspSkinControl so the engine reaches every skinned control alike.

#include <string>
#include <type_traits>

#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinLink.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Region.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ImageList.h"

namespace velvora::engine {

class IspSkinControl {
 public:
  // Forgets the record before the skin data's content changes.
  virtual void BeforeChangeSkinData() = 0;
  // Looks the record up again, sizes to it and repaints.
  virtual void ChangeSkinData() = 0;
  virtual TspSkinData* SkinData() const = 0;

 protected:
  ~IspSkinControl() = default;
};

// The geometry of a control's custom-control record, copied when the record is looked up
// (Picture and MaskPicture are borrowed from the skin data until its next change), and the same
// geometry moved to the control's current size.
struct TspControlSkinGeometry {
  TPoint LTPt, RTPt, LBPt, RBPt;
  TRect SkinRect, ClRect;
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  TRect NewClRect;
  const platform::TBitmap* Picture = nullptr;
  const platform::TBitmap* MaskPicture = nullptr;
  // -1 no picture rectangle, 0 fixed size, 1 nine parts, 2 three parts across, 3 down.
  int ResizeMode = 0;
  bool StretchEffect = false, LeftStretch = false, TopStretch = false, RightStretch = false,
       BottomStretch = false;
  TspStretchType StretchType = TspStretchType::spstFull;

  TspSkinGeometry Source() const { return {LTPt, RTPt, LBPt, RBPt, ClRect}; }
  TspSkinGeometry Moved() const { return {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewClRect}; }
};

// The resize mode of a record's picture rectangle and corner points.
int GetResizeMode(const TRect& skinRect, TPoint rtPt, TPoint lbPt, TPoint rbPt);
// Reads the geometry of record r (pictures from sd); a record of another kind gives mode 0
// and no pictures.
TspControlSkinGeometry ReadControlGeometry(const TspSkinData& sd, const TspDataSkinControl& r,
                                           bool withMask);
// Moves g's points and client rectangle to a requested w x h and returns the size the record
// allows (unchanged for mode -1 or without a record).
void CalcSkinSize(TspControlSkinGeometry& g, bool hasRecord, int& w, int& h);
// The picture of piece r of picture for a w x h control into b, laid out by g's mode.
void CreateSkinControlImage(const TspControlSkinGeometry& g, platform::TBitmap& b,
                            const platform::TBitmap* picture, const TRect& r, int w, int h,
                            bool drawNinePart = true);

template <class B>
class TspSkinControlBase : public B, public IspSkinControl {
  static_assert(std::is_base_of_v<platform::TControl, B>);

 public:
  static constexpr bool kWindowed = std::is_base_of_v<platform::TWinControl, B>;

  explicit TspSkinControlBase(platform::TComponent* owner);

  TspSkinData* SkinData() const override { return FSD.SkinData(); }
  // Re-skins at once when the skin data holds a skin.
  virtual void SetSkinData(TspSkinData* value);
  const std::string& SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const std::string& value) { FSkinDataName = value; }
  const std::string& AreaName() const { return FAreaName; }
  void SetAreaName(const std::string& value) { FAreaName = value; }
  bool DrawDefault() const { return FDrawDefault; }
  void SetDrawDefault(bool value);
  bool AlphaBlend() const { return FAlphaBlend; }
  virtual void SetAlphaBlend(bool value);
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  virtual void SetAlphaBlendValue(int value);
  bool UseSkinCursor() const { return FUseSkinCursor; }
  void SetUseSkinCursor(bool value) { FUseSkinCursor = value; }
  const std::string& HintTitle() const { return FHintTitle; }
  void SetHintTitle(const std::string& value) { FHintTitle = value; }
  int HintImageIndex() const { return FHintImageIndex; }
  void SetHintImageIndex(int value) { FHintImageIndex = value; }
  platform::TImageList* HintImageList() const { return FHintImageList.Get(); }
  void SetHintImageList(platform::TImageList* value) { FHintImageList = value; }
  // The record's place in the skin's control list, -1 without one (as of the last look-up).
  int SkinIndex() const { return FIndex; }

  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;
  // With AlphaBlend: repaints over the new background and tells the children.
  virtual void CheckParentBackground();
  // WM_CHECKPARENTBG to every windowed child, performed on every windowless one.
  void CheckControlsBackground();

 protected:
  // Finds the record: FIndex.
  virtual void GetSkinData();
  // A record was found and its pictures can be drawn (else the default look shows).
  virtual bool SkinUsable() const { return FIndex != -1; }
  virtual void CreateControlDefaultImage(platform::TBitmap&) {}
  virtual void CreateControlSkinImage(platform::TBitmap&) {}
  void Paint() override;
  void WndProc(platform::TMessage& m) override;
  // Puts b on the control's canvas, blended toward what lies behind it with AlphaBlend.
  void DrawControlPicture(const platform::TBitmap& b);
  void ApplySkinCursor(int cursorIndex);
  bool FromWMPaint() const { return FFromWMPaint; }
  // From "before" until the control re-skins, it has no record (and reads none of the skin).
  void TakeRecordAgain() { FRecordDropped = false; }

  TspSkinLink FSD;
  int FIndex = -1;
  int CursorIndex = -1;

 private:
  std::string FSkinDataName, FAreaName;
  bool FDrawDefault = true;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 200;
  bool FUseSkinCursor = false;
  std::string FHintTitle;
  int FHintImageIndex = 0;
  platform::TComponentRef<platform::TImageList> FHintImageList;
  bool FFromWMPaint = false;
  bool FRecordDropped = false;
};

// B: TspSkinControl or TspGraphicSkinControl.
template <class B>
class TspSkinCustomControlBase : public B {
  using Base = B;

 public:
  explicit TspSkinCustomControlBase(platform::TComponent* owner);

  const platform::TFont& DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& font);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  int DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int value);
  int DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int value);

  void SetBounds(int left, int top, int width, int height) override;
  void ChangeSkinData() override;

  const TspControlSkinGeometry& Geometry() const { return FGeo; }
  int GetRealClientLeft() const { return FGeo.NewClRect.Left; }
  int GetRealClientTop() const { return FGeo.NewClRect.Top; }
  int GetRealClientWidth() const { return FGeo.NewClRect.Width(); }
  int GetRealClientHeight() const { return FGeo.NewClRect.Height(); }

 protected:
  void GetSkinData() override;
  virtual void CalcSize(int& w, int& h);
  virtual void DefaultFontChange() {}
  virtual void SetControlRegion() {}
  // The picture of piece r of the record's picture at the control's size.
  void CreateSkinControlImage(platform::TBitmap& b, const platform::TBitmap* picture, const TRect& r);
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  virtual bool DrawsNinePartImage() const { return true; }
  // A missing picture or a picture rectangle outside it is no skin: the default look.
  bool SkinUsable() const override;

  TspControlSkinGeometry FGeo;

 private:
  platform::TFont FDefaultFont;
  bool FUseSkinFont = true;
  int FDefaultWidth = 0, FDefaultHeight = 0;
};

extern template class TspSkinControlBase<platform::TCustomControl>;
extern template class TspSkinControlBase<platform::TGraphicControl>;

class TspSkinControl : public TspSkinControlBase<platform::TCustomControl> {
 public:
  using TspSkinControlBase::TspSkinControlBase;
};

class TspGraphicSkinControl : public TspSkinControlBase<platform::TGraphicControl> {
 public:
  using TspSkinControlBase::TspSkinControlBase;
};

extern template class TspSkinCustomControlBase<TspSkinControl>;
extern template class TspSkinCustomControlBase<TspGraphicSkinControl>;

class TspSkinCustomControl : public TspSkinCustomControlBase<TspSkinControl> {
 public:
  explicit TspSkinCustomControl(platform::TComponent* owner);
  ~TspSkinCustomControl() override;
  // The direct background path for skins that stretch both ways (panels, list boxes).
  bool ForceBackground() const { return FForceBackground; }
  void SetForceBackground(bool value) { FForceBackground = value; }
  bool DrawBackground() const { return FDrawbackground; }
  void SetDrawBackground(bool value) { FDrawbackground = value; }
  // True while the control's window carries a region from the skin's mask.
  bool HasSkinRegion() const { return FHasRgn; }

 protected:
  void GetSkinData() override;
  void SetControlRegion() override;
  void Paint() override;
  bool DrawsNinePartImage() const override { return !FForceBackground; }

 private:
  void PaintDirect();
  bool FForceBackground = false;
  bool FDrawbackground = true;
  bool FHasRgn = false;
};

class TspGraphicSkinCustomControl : public TspSkinCustomControlBase<TspGraphicSkinControl> {
 public:
  using TspSkinCustomControlBase::TspSkinCustomControlBase;
};

}  // namespace velvora::engine
