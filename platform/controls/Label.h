#pragma once
// The windowless text label: its caption drawn in its font, left, centred or right aligned,
// at the top, middle or bottom, on one line or word-wrapped, with an optional end or path
// ellipsis. With AutoSize on (the default) it takes the size of its text whenever the caption,
// font, word wrap or accelerator setting changes; a right-aligned label keeps its right edge.
// With ShowAccelChar, "&x" underlines x and the key focuses FocusControl (CM_DIALOGCHAR).
// Transparent leaves the background to the parent; otherwise the label fills it with Color, or
// with its parent's colour while ParentColor is on (the default; setting Color turns it off).
// A disabled label draws its text embossed (highlight offset by one pixel, then shadow).
// Subclasses change the text drawing by overriding DoDrawText, which also measures
// (DT_CALCRECT) for AutoSize and Layout.

#include <string>

#include "platform/graphics/TextTypes.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis };

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* owner);
  ~TCustomLabel() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return FFocusControl.Get(); }
  void SetFocusControl(TWinControl* control);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition value);

  // The DrawText flags the label paints with (alignment, wrapping, prefix, ellipsis).
  unsigned DrawTextFlags() const;
  // The rectangle its text takes when drawn into the client area (Layout applied).
  TRect TextRect();

 protected:
  // Draws (or with DT_CALCRECT measures into rect) the label's text. The canvas is Canvas().
  virtual void DoDrawText(TRect& rect, unsigned flags);
  // The text drawn: the caption.
  virtual std::string GetLabelText() const { return Caption(); }
  void Paint() override;
  void WndProc(TMessage& message) override;
  // Re-sizes to the text when AutoSize is on and the label is not loading.
  virtual void AdjustBounds();

 private:
  bool FAutoSize = true;
  bool FTransparent = false;
  bool FParentColor = true;
  bool FShowAccelChar = true;
  TComponentRef<TWinControl> FFocusControl;
  TTextLayout FLayout = TTextLayout::tlTop;
  bool FWordWrap = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TEllipsisPosition FEllipsisPosition = TEllipsisPosition::epNone;
  bool FAdjusting = false;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

}  // namespace velvora::platform
