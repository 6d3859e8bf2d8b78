/*
 * A windowless label whose setters store a value and then resize (AdjustBounds) and/or repaint,
 * depending on whether the change affects the text's size. DrawTextFlags turns the alignment,
 * wrap, accelerator and ellipsis settings into DrawText flags. DoDrawText is the single path for
 * both drawing and measuring (DT_CALCRECT), and TextRect, AdjustBounds and Paint all go through
 * it. WndProc resizes on text and font changes and moves focus to FocusControl for a matching
 * accelerator key.
 */
#include "platform/controls/Label.h"

#include "platform/base/SysColors.h"
#include "platform/vcl/ShortCut.h"
#include "platform/vcl/WinControl.h"

namespace velvora::platform {

// Default size is 65 by 17, opaque until Transparent is set.
TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  FWidth = 65;
  FHeight = 17;
  FControlStyle |= csOpaque;
}

TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

// The csOpaque flag always tracks the opposite of Transparent.
void TCustomLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  if (value)
    FControlStyle &= ~csOpaque;
  else
    FControlStyle |= csOpaque;
  Invalidate();
}

void TCustomLabel::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  Invalidate();
}

// Showing or hiding the accelerator changes how "&" draws, and with it the text's width.
void TCustomLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  AdjustBounds();
  Invalidate();
}

// Only read by CM_DIALOGCHAR, so nothing is repainted or resized.
void TCustomLabel::SetFocusControl(TWinControl* control) {
  FFocusControl = control;
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition value) {
  if (value == FEllipsisPosition) return;
  FEllipsisPosition = value;
  Invalidate();
}

// Left alignment adds no flag; since EllipsisPosition holds one value, at most one ellipsis flag
// is set.
unsigned TCustomLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  switch (FAlignment) {
    case TAlignment::taCenter: flags |= DT_CENTER; break;
    case TAlignment::taRightJustify: flags |= DT_RIGHT; break;
    default: break;
  }
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  if (FEllipsisPosition == TEllipsisPosition::epEndEllipsis) flags |= DT_END_ELLIPSIS;
  if (FEllipsisPosition == TEllipsisPosition::epPathEllipsis) flags |= DT_PATH_ELLIPSIS;
  return flags;
}

void TCustomLabel::DoDrawText(TRect& rect, unsigned flags) {
  const std::string caption = GetLabelText();
  // An empty caption still measures one line high.
  const bool blank = caption.empty() || (FShowAccelChar && caption.size() == 1 && caption[0] == '&');
  // A lone "&" with ShowAccelChar draws nothing visible, so it is measured like the empty caption,
  // as a single space.
  const std::string_view text = (flags & DT_CALCRECT) && blank ? std::string_view(" ") : std::string_view(caption);
  TCanvas& c = Canvas();
  c.Font() = Font();
  c.SetBkMode(TRANSPARENT);
  if (flags & DT_CALCRECT) {
    // Ellipsis flags are dropped while measuring so the rectangle grows to the full text instead
    // of being shortened to fit.
    c.DrawText(text, rect, flags & ~static_cast<unsigned>(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS));
    return;
  }
  if (!Enabled()) {
    // The disabled look draws the text first in highlight one pixel down and right, then in shadow
    // at the true position.
    TRect shifted{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
    c.Font().SetColor(clBtnHighlight);
    c.DrawText(text, shifted, flags);
    c.Font().SetColor(clBtnShadow);
  }
  c.DrawText(text, rect, flags);
}

TRect TCustomLabel::TextRect() {
  TRect rect = ClientRect();
  // With a top layout, text starts at the client top. Otherwise the text is measured and the spare
  // height shifts it down. Example: client 40 high and text 16 gives room 24, so centre starts at
  // 12 and bottom at 24; text taller than the client gives negative room and moves up.
  if (FLayout != TTextLayout::tlTop) {
    TRect measured = rect;
    DoDrawText(measured, DrawTextFlags() | DT_CALCRECT);
    const int room = rect.Height() - measured.Height();
    rect.Top += FLayout == TTextLayout::tlBottom ? room : room / 2;
  }
  return rect;
}

void TCustomLabel::Paint() {
  TCanvas& c = Canvas();
  if (!FTransparent) {
    // The parent's colour is used only while ParentColor is on and a parent exists.
    c.Brush().SetColor(ColorToRGB(FParentColor && Parent() ? Parent()->Color() : Color()));
    c.FillRect(ClientRect());
  }
  TRect rect = TextRect();
  DoDrawText(rect, DrawTextFlags());
}

void TCustomLabel::AdjustBounds() {
  // FAdjusting stops a resize from starting again while SetBounds runs; during loading the size is
  // left as set.
  if (!FAutoSize || FAdjusting || IsLoading()) return;
  FAdjusting = true;
  // Wrapped text is measured within the current width; otherwise the rectangle is made 0x3FFF wide
  // so the line is not wrapped.
  TRect rect{0, 0, FWordWrap ? FWidth : 0x3FFF, 0};
  DoDrawText(rect, (DrawTextFlags() & ~static_cast<unsigned>(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
  int left = FLeft;
  // Alignment flags were dropped for measuring; a right-justified label moves left by the width it
  // gains. Example: left 10, width 65, text 40 gives left 35.
  if (FAlignment == TAlignment::taRightJustify) left += FWidth - rect.Width();
  SetBounds(left, FTop, rect.Width(), rect.Height());
  FAdjusting = false;
}

void TCustomLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      break;
    // An explicit colour change turns ParentColor off and then goes on to the base class.
    case CM_COLORCHANGED: FParentColor = false; break;
    case CM_DIALOGCHAR: {
      const uint32_t hot = GetHotkey(GetLabelText());
      // ASCII capitals are lowered by 32 before the comparison, so 'A' is compared as 'a'.
      const uint32_t typed = m.WParam >= 'A' && m.WParam <= 'Z' ? static_cast<uint32_t>(m.WParam) + 32
                                                                 : static_cast<uint32_t>(m.WParam);
      if (FFocusControl && Enabled() && FShowAccelChar && hot != 0 && hot == typed &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        // Result 1 marks the key as taken, and the base class never sees it.
        m.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  TGraphicControl::WndProc(m);
}

}  // namespace velvora::platform
