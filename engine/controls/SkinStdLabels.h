#pragma once
// Labels in the skin's label font ("stdlabel", a TspDataSkinStdLabelControl: font and colour,
// and the link label's active colour), drawn over their parent:
//  TspSkinStdLabel        the platform label (alignment, layout, word wrap, accelerators, auto
//                         size) with an end or path ellipsis
//  TspSkinTextLabel       several lines from Lines, aligned, laid out top, centred or bottom
//  TspSkinLinkLabel       lights up under the pointer (optionally with a glow) and opens its
//                         link with the desktop's opener when clicked
//  TspSkinVistaGlowLabel  a caption with a soft glow behind it, 10 pixels of room around
// A disabled label draws its text embossed in the skin's (or the system's) highlight and shadow.

#include <string>
#include <type_traits>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinLabel.h"
#include "platform/base/StringList.h"
#include "platform/controls/Label.h"

namespace velvora::engine {

// What the "stdlabel" labels share: the skin link, the record looked up when drawing, the
// fonts. B: the platform label or TGraphicControl.
template <class B>
class TspStdLabelSkin : public B, public IspSkinControl {
 public:
  explicit TspStdLabelSkin(platform::TComponent* owner);

  TspSkinData* SkinData() const override { return FSD.SkinData(); }
  void SetSkinData(TspSkinData* value);
  const std::string& SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const std::string& value);
  const platform::TFont& DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& value);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  bool UseSkinColor() const { return FUseSkinColor; }
  void SetUseSkinColor(bool value);

  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;

 protected:
  // The record (none between a skin data's "before" and the re-skin).
  const TspDataSkinStdLabelControl* Record() const;
  // The font the text is drawn in: the skin's, the default or the label's own, as the
  // options say.
  platform::TFont TextFont();
  // The embossed pair of a disabled label: the highlight (drawn one pixel lower right) and
  // the shadow.
  TColor DisabledLight() const;
  TColor DisabledShadow() const;
  // Draws text into rect with flags in the current font, embossed when disabled.
  void DrawLabelText(platform::TCanvas& c, const std::string& text, TRect& rect, unsigned flags);
  // After a re-skin: re-size where the label sizes itself (the platform label's AutoSize),
  // repaint.
  virtual void Reskinned() {
    auto alive = this->FLife.LocalWatch();
    if constexpr (std::is_base_of_v<platform::TCustomLabel, B>) this->AdjustBounds();
    if (alive) this->Invalidate();
  }

  TspSkinLink FSD;

 private:
  std::string FSkinDataName = "stdlabel";
  platform::TFont FDefaultFont;
  bool FUseSkinFont = true, FUseSkinColor = true;
  bool FRecordDropped = false;
};

extern template class TspStdLabelSkin<platform::TCustomLabel>;
extern template class TspStdLabelSkin<platform::TGraphicControl>;

class TspSkinStdLabel : public TspStdLabelSkin<platform::TCustomLabel> {
 public:
  explicit TspSkinStdLabel(platform::TComponent* owner);
  TspEllipsType EllipsType() const { return FEllipsType; }
  void SetEllipsType(TspEllipsType value);

 protected:
  void DoDrawText(TRect& rect, unsigned flags) override;

 private:
  TspEllipsType FEllipsType = TspEllipsType::spetNone;
};

class TspSkinTextLabel : public TspStdLabelSkin<platform::TGraphicControl> {
 public:
  explicit TspSkinTextLabel(platform::TComponent* owner);
  ~TspSkinTextLabel() override;

  // The text, one line each; changing it repaints and re-sizes.
  const platform::TStringList& Lines() const { return FLines; }
  platform::TStringList& Lines() { return FLines; }
  void SetLines(const platform::TStringList& value) { FLines = value; }
  platform::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(platform::TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  platform::TTextLayout Layout() const { return FLayout; }
  void SetLayout(platform::TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  // Where the text block starts at the current size (Layout applied).
  int TextTop();
  void AdjustBounds();

 protected:
  void Paint() override;
  void Reskinned() override;

 private:
  unsigned Flags() const;
  platform::TStringList FLines;
  platform::TAlignment FAlignment = platform::TAlignment::taLeftJustify;
  bool FAutoSize = true;
  platform::TTextLayout FLayout = platform::TTextLayout::tlTop;
  bool FWordWrap = false;
  bool FAdjusting = false;
};

class TspSkinLinkLabel : public TspStdLabelSkin<platform::TCustomLabel> {
 public:
  explicit TspSkinLinkLabel(platform::TComponent* owner);

  // What a click opens (an address or a file); nothing when empty.
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& value) { FURL = value; }
  bool GlowEffect() const { return FGlowEffect; }
  void SetGlowEffect(bool value);
  int GlowSize() const { return FGlowSize; }
  void SetGlowSize(int value);
  bool UseUnderLine() const { return FUseUnderLine; }
  void SetUseUnderLine(bool value);
  TColor DefaultActiveFontColor() const { return FDefaultActiveFontColor; }
  void SetDefaultActiveFontColor(TColor value);
  bool Hot() const { return FHot; }

  // OnClick, then the link opened. A target the opener refuses, or an opener that does not
  // start, is reported (Application().HandleException), never passed on.
  void Click() override;

 protected:
  void DoDrawText(TRect& rect, unsigned flags) override;
  void WndProc(platform::TMessage& m) override;

 private:
  bool FGlowEffect = false;
  int FGlowSize = 7;
  bool FUseUnderLine = true;
  TColor FDefaultActiveFontColor = platform::clBlue;
  std::string FURL;
  bool FHot = false;
};

class TspSkinVistaGlowLabel : public TspGraphicSkinControl {
 public:
  static constexpr int kGlowMargin = 10;
  explicit TspSkinVistaGlowLabel(platform::TComponent* owner);

  TColor GlowColor() const { return FGlowColor; }
  void SetGlowColor(TColor value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  platform::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(platform::TAlignment value);
  platform::TTextLayout Layout() const { return FLayout; }
  void SetLayout(platform::TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  platform::TWinControl* FocusControl() const { return FFocusControl.Get(); }
  void SetFocusControl(platform::TWinControl* value) { FFocusControl = value; }

  // The text's place: the client area less the glow margin on every side.
  TRect TextRect() const;
  void AdjustSize();

 protected:
  void Paint() override;
  void WndProc(platform::TMessage& m) override;

 private:
  std::string ShownText() const;
  TColor FGlowColor = platform::clWhite;
  bool FDoubleBuffered = false;
  bool FAutoSize = true;
  bool FShowAccelChar = true;
  platform::TAlignment FAlignment = platform::TAlignment::taLeftJustify;
  platform::TTextLayout FLayout = platform::TTextLayout::tlTop;
  bool FWordWrap = false;
  bool FAdjusting = false;
  platform::TComponentRef<platform::TWinControl> FFocusControl;
};

}  // namespace velvora::engine
