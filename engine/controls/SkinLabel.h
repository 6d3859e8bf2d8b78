#pragma once
// TspSkinLabel: a caption on a "label" record's picture, in the record's font, aligned, cut
// with an end or path ellipsis, with an optional soft shadow or a reflection under it (the
// skinned text effects of TextEffects.h). With AutoSize it widens to its text.
// TspSkinStatusPanel: such a label on "statuspanel" with a glyph or an image before its caption,
// for status bars.

#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/graphics/TextEffects.h"

namespace velvora::engine {

enum class TspEllipsType { spetNone, spetEndEllips, spetPathEllips };
// The DrawText flag of an ellipsis kind (0 for none).
unsigned EllipsisFlags(TspEllipsType type);

class TspSkinLabel : public TspSkinCustomControl {
 public:
  explicit TspSkinLabel(platform::TComponent* owner);

  bool ShadowEffect() const { return FShadowEffect; }
  void SetShadowEffect(bool value);
  int ShadowOffset() const { return FShadowOffset; }
  void SetShadowOffset(int value);
  int ShadowSize() const { return FShadowSize; }
  void SetShadowSize(int value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor value);
  bool ReflectionEffect() const { return FReflectionEffect; }
  void SetReflectionEffect(bool value);
  int ReflectionOffset() const { return FReflectionOffset; }
  void SetReflectionOffset(int value);
  TspEllipsType EllipsType() const { return FEllipsType; }
  void SetEllipsType(TspEllipsType value);
  platform::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(platform::TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool value);
  bool UseSkinFontColor() const { return FUseSkinFontColor; }
  void SetUseSkinFontColor(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  // The text area at the current size: the record's client rectangle, or the client area
  // inset by 2 without one.
  TRect TextArea() const;
  // The font and colour the caption is drawn in now.
  platform::TFont CaptionFont() const;
  // Sizes the label to its text (AutoSize on): its height stays.
  void AdjustSize();

  void ChangeSkinData() override;

 protected:
  void GetSkinData() override;
  TspSkinFit FitSkin(int w, int h) const override;
  void WndProc(platform::TMessage& m) override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  // Draws the caption (and, in the status panel, its picture) into b inside r.
  virtual void DrawContent(platform::TBitmap& b, TRect r);
  // Room the caption does not take (pictures before it); added by AdjustSize.
  virtual int ExtraWidth() const { return 0; }
  void DrawCaption(platform::TBitmap& b, const TRect& r);
  bool HasLabelRecord() const { return FHasLabelRecord && SkinUsable(); }

 private:
  bool FShadowEffect = false;
  int FShadowOffset = 0, FShadowSize = 3;
  TColor FShadowColor = 0;
  bool FReflectionEffect = false;
  int FReflectionOffset = -5;
  TspEllipsType FEllipsType = TspEllipsType::spetNone;
  bool FUseSkinSize = true;
  platform::TAlignment FAlignment = platform::TAlignment::taLeftJustify;
  bool FAutoSize = false;
  bool FUseSkinFontColor = true;
  bool FTransparent = false;
  bool FAdjusting = false;
  bool FHasLabelRecord = false;
  std::string FFontName = "Tahoma";
  int FFontHeight = 13;
  platform::TFontStyles FFontStyle = 0;
  TColor FFontColor = 0;
};

class TspSkinStatusPanel : public TspSkinLabel {
 public:
  explicit TspSkinStatusPanel(platform::TComponent* owner);

  platform::TImageList* ImageList() const { return FImageList.Get(); }
  void SetImageList(platform::TImageList* value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  const platform::TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const platform::TBitmap& value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);

 protected:
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void DrawContent(platform::TBitmap& b, TRect r) override;
  int ExtraWidth() const override;

 private:
  // The picture's width before the caption (0 for none).
  int PictureWidth() const;
  platform::TComponentRef<platform::TImageList> FImageList{[this] { Invalidate(); }};
  int FImageIndex = -1;
  platform::TBitmap FGlyph;
  int FNumGlyphs = 1;
};

}  // namespace velvora::engine
