#pragma once
// Small arithmetic the objects share: skin ranges, rounding, fractions of a range.

#include <algorithm>
#include <cmath>

namespace velvora::engine::objectmath {

// Skin ranges may come reversed or empty: the low end wins then.
inline int ClampValue(int v, int lo, int hi) {
  if (hi < lo) return lo;
  return std::clamp(v, lo, hi);
}

// Rounding of fractions: to nearest, halves to even (the default floating-point mode).
inline int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// (value - min) / (max - min), 0 for an empty range.
inline double Fraction(int value, int minValue, int maxValue) {
  const double range = static_cast<double>(maxValue) - minValue;
  if (range == 0) return 0;
  return (static_cast<double>(value) - minValue) / range;
}

}  // namespace velvora::engine::objectmath
