#include "platform/controls/Memo.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace velvora::platform {

TMemo::TMemo(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
}

void TMemo::SetLines(std::vector<std::string> lines) {
  FLines = std::move(lines);
  Invalidate();
}

void TMemo::AddLine(const std::string& line) {
  FLines.push_back(line);
  Invalidate();
}

std::string TMemo::Text() const {
  std::string s;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i) s += '\n';
    s += FLines[i];
  }
  return s;
}

void TMemo::SetAlignment(TAlignment value) {
  FAlignment = value;
  Invalidate();
}

void TMemo::SetFont(const TFont& font) {
  FFont = font;
  Invalidate();
}

void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  Invalidate();
}

void TMemo::Paint() {
  TCanvas& c = Canvas();
  const TRect all{0, 0, Width(), Height()};
  c.Brush().SetColor(Color());
  c.FillRect(all);
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(all);
  c.Font() = FFont;
  // Text cells take the brush: the control's own colour, not the frame's.
  c.Brush().SetColor(Color());
  const unsigned align = FAlignment == TAlignment::taCenter ? DT_CENTER : FAlignment == TAlignment::taRightJustify ? DT_RIGHT : DT_LEFT;
  int y = 3;
  for (const std::string& line : FLines) {
    if (y >= Height() - 2) break;
    TRect r{4, y, Width() - 4, Height() - 2};
    TRect measure = r;
    const std::string text = line.empty() ? std::string(" ") : line;
    const unsigned flags = align | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    const int h = c.DrawText(text, measure, flags | DT_CALCRECT);
    c.DrawText(text, r, flags);
    y += std::max(h, 1);
  }
}

}  // namespace velvora::platform
