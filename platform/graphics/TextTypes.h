#pragma once
// Font styles and text alignment shared by the canvas, the class library and skin records.

#include <cstdint>

namespace velvora::platform {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // a set of TFontStyle bits

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

}  // namespace velvora::platform
