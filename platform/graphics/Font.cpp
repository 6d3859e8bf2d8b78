#include "platform/graphics/Font.h"

#include <cmath>
#include <cstdlib>

namespace velvora::platform {

int TFont::Size() const {
  // A positive (cell) height has no exact point size; treat it like the character height.
  return static_cast<int>(std::lround(std::abs(FHeight) * 72.0 / kScreenPixelsPerInch));
}

void TFont::SetSize(int points) {
  SetHeight(-static_cast<int>(std::lround(points * double(kScreenPixelsPerInch) / 72.0)));
}

TFont& TFont::operator=(const TFont& other) {
  if (this == &other || *this == other) return *this;
  FName = other.FName;
  FHeight = other.FHeight;
  FStyle = other.FStyle;
  FColor = other.FColor;
  FOrientation = other.FOrientation;
  OnChange(this);
  return *this;
}

}  // namespace velvora::platform
