#include "platform/graphics/Font.h"

#include <cmath>
#include <cstdlib>

namespace velvora::platform {

int TFont::Size() const {
  // A positive (cell) height has no exact point size; treat it like the character height.
  return static_cast<int>(std::lround(std::abs(FHeight) * 72.0 / kScreenPixelsPerInch));
}

void TFont::SetSize(int points) {
  FHeight = -static_cast<int>(std::lround(points * double(kScreenPixelsPerInch) / 72.0));
}

}  // namespace velvora::platform
