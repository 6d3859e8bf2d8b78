/*
 * Draws a caption on a "label" record's picture, or on the parent's image when transparent.
 * GetSkinData copies the record's font. CaptionFont combines it with the default font and with the
 * enabled state. DrawCaption hands the text, alignment, shadow or reflection and ellipsis flags to
 * DrawTextInRect. DrawContent and ExtraWidth are virtual: the status panel overrides them to draw
 * a glyph or an image-list picture before the caption and to reserve its width. AdjustSize
 * measures the caption with that same font and runs after text changes and skin changes.
 */
#include "engine/controls/SkinLabel.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// Any kind without its own flag gives 0.
unsigned EllipsisFlags(TspEllipsType type) {
  switch (type) {
    case TspEllipsType::spetEndEllips: return DT_END_ELLIPSIS;
    case TspEllipsType::spetPathEllips: return DT_PATH_ELLIPSIS;
    case TspEllipsType::spetNone: break;
  }
  return 0;
}

TspSkinLabel::TspSkinLabel(TComponent* owner) : TspSkinCustomControl(owner) {
  SetSkinDataName("label");
  FWidth = 75;
  FHeight = 21;
}

void TspSkinLabel::GetSkinData() {
  TspSkinCustomControl::GetSkinData();
  const auto* r = HasSkinRecord() ? FindRecord<TspDataSkinLabelControl>() : nullptr;
  FHasLabelRecord = r != nullptr;
  // A record of another kind (a status panel on a panel record) keeps the label's font.
  if (!r) return;
  FFontName = r->FontName, FFontHeight = r->FontHeight, FFontStyle = r->FontStyle;
  FFontColor = r->FontColor;
}

void TspSkinLabel::ChangeSkinData() {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::ChangeSkinData();
  // A new skin may bring a different font, so the width is measured again.
  if (alive) AdjustSize();
}

TspSkinFit TspSkinLabel::FitSkin(int w, int h) const {
  // In free size or with AutoSize, the requested size is kept and the layout is fitted to it.
  if (!FUseSkinSize || FAutoSize) return {w, h, Geometry().FitTo(w, h).Layout};
  return TspSkinCustomControl::FitSkin(w, h);
}

TRect TspSkinLabel::TextArea() const {
  if (SkinUsable()) return SkinLayout().ClRect;
  // Without a skin the text is inset 2 pixels on each side.
  return {2, 0, Width() - 2, Height()};
}

TFont TspSkinLabel::CaptionFont() const {
  TFont f = DefaultFont();
  if (HasLabelRecord() && UseSkinFont()) {
    f.SetName(FFontName);
    f.SetHeight(FFontHeight);
    f.SetStyle(FFontStyle);
  }
  // With a usable skin and UseSkinFontColor on, FFontColor is used even when no label record was
  // found, so the last copied colour or the default of 0 applies.
  if (SkinUsable() && FUseSkinFontColor) f.SetColor(FFontColor);
  // A disabled label always uses the shadow colour, overriding any skin colour.
  if (!Enabled()) f.SetColor(SkinUsable() ? SkinData()->Content().SkinColors.cBtnShadow : clBtnShadow);
  return f;
}

void TspSkinLabel::AdjustSize() {
  // FAdjusting stops re-entry while SetBounds runs.
  if (!FAutoSize || FAdjusting || IsLoading()) return;
  FAdjusting = true;
  auto alive = FLife.LocalWatch();
  TBitmap probe(1, 1);
  TCanvas c(probe);
  c.Font() = CaptionFont();
  // An empty caption is measured as one space.
  const std::string text = Caption().empty() ? " " : Caption();
  // Text width plus picture room plus the frame. Example without a skin: text 50 wide, control 75,
  // text area 71, so the width is 50 + 0 + 4 = 54.
  const int w = c.TextWidth(text) + ExtraWidth() + (Width() - TextArea().Width());
  int left = Left();
  // Right-justified labels keep their right edge and grow to the left.
  if (FAlignment == TAlignment::taRightJustify) left += Width() - w;
  SetBounds(left, Top(), std::max(1, w), Height());
  // The flag is left alone if the label was destroyed during SetBounds.
  if (alive) FAdjusting = false;
}

void TspSkinLabel::DrawCaption(TBitmap& b, const TRect& r) {
  TCanvas c(b);
  c.Font() = CaptionFont();
  TspTextLook look;
  look.Color = c.Font().Color();
  if (FShadowEffect) {
    // A soft shadow: the skin's face darkened by 70 % with a skin, else the shadow colour.
    const TspSkinData* sd = SkinData();
    // The darkened face colour needs a usable skin, UseSkinFontColor and skin data. Otherwise
    // ShadowColor is used.
    look.Glow = SkinUsable() && FUseSkinFontColor && sd ? DarkerColor(sd->Content().SkinColors.cBtnFace, 70)
                                                        : FShadowColor;
    look.GlowSize = std::max(0, FShadowSize);
    look.GlowOffset = FShadowOffset;
  }
  if (FReflectionEffect) {
    // The reflection uses the caption's own colour.
    look.Reflection = look.Color;
    look.ReflectionOffset = FReflectionOffset;
  }
  DrawTextInRect(b, c, Caption(), r, FAlignment, look, EllipsisFlags(FEllipsType));
}

void TspSkinLabel::DrawContent(TBitmap& b, TRect r) { DrawCaption(b, r); }

void TspSkinLabel::CreateControlSkinImage(TBitmap& b) {
  // A transparent label takes the parent's image in place of the skin picture.
  if (FTransparent) {
    b.SetSize(Width(), Height());
    TCanvas c(b);
    GetParentImage(this, c);
  } else {
    TspSkinCustomControl::CreateControlSkinImage(b);
    b.SetSize(Width(), Height());
  }
  DrawContent(b, TextArea());
}

void TspSkinLabel::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  if (FTransparent) {
    GetParentImage(this, c);
  } else {
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect{0, 0, Width(), Height()});
  }
  DrawContent(b, TextArea());
}

void TspSkinLabel::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      TspSkinCustomControl::WndProc(m);
      // Stops if the label was destroyed while the base class handled the text change.
      if (!alive) return;
      AdjustSize();
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      // The caption colour depends on the enabled state.
      Invalidate();
      break;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

void TspSkinLabel::SetShadowEffect(bool value) {
  FShadowEffect = value;
  Invalidate();
}
void TspSkinLabel::SetShadowOffset(int value) {
  FShadowOffset = value;
  Invalidate();
}
void TspSkinLabel::SetShadowSize(int value) {
  // Pinned to 0..64.
  FShadowSize = std::clamp(value, 0, 64);
  Invalidate();
}
void TspSkinLabel::SetShadowColor(TColor value) {
  FShadowColor = value;
  Invalidate();
}
void TspSkinLabel::SetReflectionEffect(bool value) {
  FReflectionEffect = value;
  Invalidate();
}
void TspSkinLabel::SetReflectionOffset(int value) {
  FReflectionOffset = value;
  Invalidate();
}
void TspSkinLabel::SetEllipsType(TspEllipsType value) {
  FEllipsType = value;
  Invalidate();
}
void TspSkinLabel::SetAlignment(TAlignment value) {
  FAlignment = value;
  Invalidate();
}
void TspSkinLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}
void TspSkinLabel::SetUseSkinSize(bool value) {
  // Skips the skin refresh when nothing changes.
  if (FUseSkinSize == value) return;
  FUseSkinSize = value;
  ChangeSkinData();
}
void TspSkinLabel::SetUseSkinFontColor(bool value) {
  FUseSkinFontColor = value;
  Invalidate();
}
void TspSkinLabel::SetTransparent(bool value) {
  FTransparent = value;
  Invalidate();
}

// ---------------------------------------------------------------- TspSkinStatusPanel

TspSkinStatusPanel::TspSkinStatusPanel(TComponent* owner) : TspSkinLabel(owner) {
  SetSkinDataName("statuspanel");
  FWidth = 120;
}

int TspSkinStatusPanel::PictureWidth() const {
  const TImageList* images = FImageList.Get();
  // The image list is used only when there is no glyph and the index is in range.
  if (FGlyph.Empty() && images && FImageIndex >= 0 && FImageIndex < images->Count()) return images->Width();
  // The glyph holds NumGlyphs side-by-side frames: a 64-wide glyph with 4 frames gives 16.
  if (!FGlyph.Empty()) return FGlyph.Width() / std::max(1, FNumGlyphs);
  return 0;
}

int TspSkinStatusPanel::ExtraWidth() const {
  const int w = PictureWidth();
  // 3 pixels of gap are reserved after the picture.
  return w ? w + 3 : 0;
}

void TspSkinStatusPanel::DrawContent(TBitmap& b, TRect r) {
  const int pw = PictureWidth();
  if (pw) {
    TCanvas c(b);
    const int cy = r.Top + r.Height() / 2;
    const TImageList* images = FImageList.Get();
    if (FGlyph.Empty())
      images->Draw(c, r.Left, cy - images->Height() / 2, FImageIndex, Enabled());
    else
      DrawGlyph(c, r.Left, cy - FGlyph.Height() / 2, FGlyph, std::max(1, FNumGlyphs),
                !Enabled() && FNumGlyphs > 1 ? 2 : 1);
    // The caption starts 2 pixels after the picture.
    r.Left += pw + 2;
  }
  DrawCaption(b, r);
}

void TspSkinStatusPanel::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect{0, 0, Width(), Height()});
  c.Pen().SetColor(clBtnShadow);
  // A separator line on the left edge, inset 3 pixels from top and bottom, matching the 3-pixel
  // content inset.
  c.MoveTo(0, 3);
  c.LineTo(0, Height() - 3);
  DrawContent(b, TRect{3, 3, Width() - 3, Height() - 3});
}

void TspSkinStatusPanel::SetImageList(TImageList* value) {
  FImageList = value;
  Invalidate();
}
void TspSkinStatusPanel::SetImageIndex(int value) {
  FImageIndex = value;
  Invalidate();
}
void TspSkinStatusPanel::SetGlyph(const TBitmap& value) {
  FGlyph = value;
  Invalidate();
}
void TspSkinStatusPanel::SetNumGlyphs(int value) {
  // At least 1, so PictureWidth never divides by zero.
  FNumGlyphs = std::max(1, value);
  Invalidate();
}

}  // namespace velvora::engine
