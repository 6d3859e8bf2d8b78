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
// sizes the control to it and repaints. A skin data destroyed is "before" and then a re-skin
// without it: the control takes its default look (and size) at once. Components hear "after"
// before skinned forms, so a form's OnChangeSkinData finds its controls re-skinned, whichever
// skin data they use.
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

// What a record's geometry gives for a size asked: the size the record allows and the
// nine-part points and client rectangle moved to it.
struct TspSkinFit {
  int Width = 0, Height = 0;
  TspSkinGeometry Layout;
};

// The nine-part geometry of a custom-control record, read when the control looks the record
// up: sane coordinates, the resize mode its points give, and its pictures (borrowed from the
// skin data until its next change). A default one stands for no record and sizes nothing.
class TspControlSkinGeometry {
 public:
  TspControlSkinGeometry() = default;
  // mask: the record's mask picture, or null where the control cuts no region.
  TspControlSkinGeometry(const TspDataSkinCustomControl& r, const platform::TBitmap* picture,
                         const platform::TBitmap* mask);

  bool HasRecord() const { return FHasRecord; }
  TPoint LTPoint() const { return FLTPt; }
  TPoint RTPoint() const { return FRTPt; }
  TPoint LBPoint() const { return FLBPt; }
  TPoint RBPoint() const { return FRBPt; }
  TRect SkinRect() const { return FSkinRect; }
  TRect ClRect() const { return FClRect; }
  const platform::TBitmap* Picture() const { return FPicture; }
  const platform::TBitmap* MaskPicture() const { return FMaskPicture; }
  // -1 no picture rectangle (or one outside its picture), 0 fixed size, 1 nine parts, 2 three
  // parts across, 3 down.
  int ResizeMode() const { return FResizeMode; }
  bool StretchEffect() const { return FStretchEffect; }
  bool LeftStretch() const { return FLeftStretch; }
  bool TopStretch() const { return FTopStretch; }
  bool RightStretch() const { return FRightStretch; }
  bool BottomStretch() const { return FBottomStretch; }
  TspStretchType StretchType() const { return FStretchType; }
  // The points and client rectangle as the record has them.
  TspSkinGeometry Source() const { return {FLTPt, FRTPt, FLBPt, FRBPt, FClRect}; }
  // The size the record allows for w x h and the geometry moved to it (w x h as asked and the
  // record's own geometry for mode -1 or without a record).
  TspSkinFit FitTo(int w, int h) const;

 private:
  bool FHasRecord = false;
  TPoint FLTPt, FRTPt, FLBPt, FRBPt;
  TRect FSkinRect, FClRect;
  const platform::TBitmap* FPicture = nullptr;
  const platform::TBitmap* FMaskPicture = nullptr;
  int FResizeMode = 0;
  bool FStretchEffect = false, FLeftStretch = false, FTopStretch = false, FRightStretch = false,
       FBottomStretch = false;
  TspStretchType FStretchType = TspStretchType::spstFull;
};

// The resize mode of a record's picture rectangle and corner points.
int GetResizeMode(const TRect& skinRect, TPoint rtPt, TPoint lbPt, TPoint rbPt);
// The picture of piece r of picture for a w x h control into b, laid out by g's mode with the
// points and client rectangle of moved (g.FitTo(w, h).Layout).
void CreateSkinControlImage(const TspControlSkinGeometry& g, const TspSkinGeometry& moved,
                            platform::TBitmap& b, const platform::TBitmap* picture, const TRect& r,
                            int w, int h, bool drawNinePart = true);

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
  // The control found a record of its kind under SkinDataName (as of the last look-up).
  bool HasSkinRecord() const { return FHasRecord; }

  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;
  // With AlphaBlend: repaints over the new background and tells the children.
  virtual void CheckParentBackground();
  // WM_CHECKPARENTBG to every windowed child, performed on every windowless one.
  void CheckControlsBackground();

 protected:
  // Looks the record up again and reads what the control draws from it.
  virtual void GetSkinData();
  // The record named SkinDataName when it is an R; none between a skin data's "before" and
  // the control's re-skin.
  template <class R>
  const R* FindRecord() const {
    const TspSkinData* sd = FSD.SkinData();
    return !sd || sd->Empty() || FRecordDropped ? nullptr : sd->FindControl<R>(FSkinDataName);
  }
  // The record the control is skinned by: a record of its kind under SkinDataName.
  virtual const TspDataSkinControl* LookUpRecord() const { return FindRecord<TspDataSkinControl>(); }
  // A record was found and its pictures can be drawn (else the default look shows).
  virtual bool SkinUsable() const { return FHasRecord; }
  virtual void CreateControlDefaultImage(platform::TBitmap&) {}
  virtual void CreateControlSkinImage(platform::TBitmap&) {}
  void Paint() override;
  void WndProc(platform::TMessage& m) override;
  // Puts b on the control's canvas, blended toward what lies behind it with AlphaBlend.
  void DrawControlPicture(const platform::TBitmap& b);
  void ApplySkinCursor(int cursorIndex);
  // The record's cursor, -1 for none (as of the last look-up).
  int SkinCursorIndex() const { return FCursorIndex; }
  bool FromWMPaint() const { return FFromWMPaint; }
  // A setter's whole work when its change only shows: field takes value, and a change repaints.
  template <class T>
  void ChangeAndRepaint(T& field, const T& value) {
    if (field == value) return;
    field = value;
    this->Invalidate();
  }
  // From "before" until the control re-skins, it has no record (and reads none of the skin).
  void TakeRecordAgain() { FRecordDropped = false; }
  // A left press on the unfocused windowed control (canFocused): it takes the focus first,
  // clicksDisabled set meanwhile. False when the press is to be dropped: the control went, or
  // the focus did not come.
  bool FocusForPress(bool canFocused, bool& clicksDisabled);

  TspSkinLink FSD;

 private:
  bool FHasRecord = false;
  int FCursorIndex = -1;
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

  // The record's geometry (as of the last look-up) and the same moved to the current size.
  const TspControlSkinGeometry& Geometry() const { return FGeo; }
  TspSkinGeometry SkinLayout() const { return FitSkin(this->Width(), this->Height()).Layout; }
  int GetRealClientLeft() const { return SkinLayout().ClRect.Left; }
  int GetRealClientTop() const { return SkinLayout().ClRect.Top; }
  int GetRealClientWidth() const { return SkinLayout().ClRect.Width(); }
  int GetRealClientHeight() const { return SkinLayout().ClRect.Height(); }

 protected:
  void GetSkinData() override;
  const TspDataSkinControl* LookUpRecord() const override {
    return this->template FindRecord<TspDataSkinCustomControl>();
  }
  // The size the control takes for w x h asked and its geometry there.
  virtual TspSkinFit FitSkin(int w, int h) const { return FGeo.FitTo(w, h); }
  // The control cuts its window region from the record's mask.
  virtual bool UsesSkinMask() const { return Base::kWindowed; }
  virtual void DefaultFontChange() {}
  virtual void SetControlRegion() {}
  // The picture of piece r of the record's picture at the control's size.
  void CreateSkinControlImage(platform::TBitmap& b, const platform::TBitmap* picture, const TRect& r);
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  virtual bool DrawsNinePartImage() const { return true; }
  // A missing picture or a picture rectangle outside it is no skin: the default look.
  bool SkinUsable() const override;

 private:
  TspControlSkinGeometry FGeo;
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
  // The direct path builds the frame strips itself; every other picture is drawn whole.
  bool DrawsNinePartImage() const override { return !FInDirectPaint; }

 private:
  void PaintDirect();
  bool FForceBackground = false;
  bool FInDirectPaint = false;
  bool FDrawbackground = true;
  bool FHasRgn = false;
};

class TspGraphicSkinCustomControl : public TspSkinCustomControlBase<TspGraphicSkinControl> {
 public:
  using TspSkinCustomControlBase::TspSkinCustomControlBase;
};

}  // namespace velvora::engine
