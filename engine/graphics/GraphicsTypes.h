#pragma once
// Enumerations of the skin graphics that skin records store: they live with the graphics so
// that the skin data can sit above it.

namespace velvora::engine {

enum class TspStretchType { spstFull, spstHorz, spstVert };
enum class TMorphKind { mkDefault, mkGradient, mkLeftGradient, mkRightGradient, mkLeftSlide, mkRightSlide, mkPush };
enum class TspInActiveEffect { ieBrightness, ieDarkness, ieGrayScale, ieNoise, ieSplitBlur, ieInvert };

}  // namespace velvora::engine
