#pragma once
// Regions: sets of pixels made of rectangles, as values. Rectangles come out in y-x bands (rows
// of rectangles of equal top and bottom, left to right, bands top to bottom), coalesced, so two
// regions covering the same pixels give the same list and compare equal.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Geometry.h"

namespace velvora::platform {

// Results of CombineRgn, OffsetRgn and GetRgnBox.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Modes of CombineRgn.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

class TRegion {
 public:
  TRegion();                            // empty
  explicit TRegion(const TRect& rect);  // an empty rectangle gives an empty region
  // Union of the rectangles; empty ones are skipped, overlaps are fine.
  explicit TRegion(std::span<const TRect> rects);
  ~TRegion();
  TRegion(const TRegion& other);
  TRegion(TRegion&& other) noexcept;
  TRegion& operator=(const TRegion& other);
  TRegion& operator=(TRegion&& other) noexcept;

  bool IsEmpty() const;
  int Kind() const;           // NULLREGION, SIMPLEREGION or COMPLEXREGION
  TRect BoundingBox() const;  // (0, 0, 0, 0) when empty
  std::vector<TRect> Rects() const;

  bool Contains(int x, int y) const;
  bool Contains(TPoint p) const { return Contains(p.X, p.Y); }
  bool Intersects(const TRect& rect) const;    // some pixel of rect is in the region
  bool ContainsRect(const TRect& rect) const;  // every pixel of rect is

  // Moves the region; coordinates that would leave the 32-bit range are clamped to it.
  void Offset(int32_t dx, int32_t dy);

  TRegion Union(const TRegion& other) const;
  TRegion Intersect(const TRegion& other) const;
  TRegion Subtract(const TRegion& other) const;
  TRegion Xor(const TRegion& other) const;

  friend bool operator==(const TRegion& a, const TRegion& b);

 private:
  // Holds a pixman_region32_t (two words of box and a pointer); checked in Region.cpp.
  alignas(void*) std::byte FStorage[4 * sizeof(int32_t) + sizeof(void*)];
};

// The engine's region vocabulary on top of TRegion.
TRegion CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
TRegion CreateRectRgnIndirect(const TRect& rect);
// Region from a list of rectangles (the engine builds these from mask pictures).
TRegion ExtCreateRegion(std::span<const TRect> rects);
// dest := src1 op src2 (RGN_COPY: src1). dest may be src1 or src2. Returns the kind of the
// result, or RGN_ERROR (dest unchanged) for an unknown mode.
int CombineRgn(TRegion& dest, const TRegion& src1, const TRegion& src2, int mode);
int OffsetRgn(TRegion& region, int32_t dx, int32_t dy);
bool PtInRegion(const TRegion& region, int32_t x, int32_t y);
bool RectInRegion(const TRegion& region, const TRect& rect);
bool EqualRgn(const TRegion& a, const TRegion& b);
int GetRgnBox(const TRegion& region, TRect& box);

}  // namespace velvora::platform
