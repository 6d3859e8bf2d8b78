/*
 * Backs TRegion with a pixman_region32_t built in place inside the object's byte storage. Each
 * operation reaches that storage through R or M and calls pixman, turning a failed allocation into
 * EOutOfResources. Every constructor first runs the default one, so the storage always holds an
 * initialised region that the destructor finalises. The set operations return new regions, and the
 * free functions at the end wrap the methods and report the kind of the result.
 */
#include "platform/graphics/Region.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/base/Exception.h"

namespace velvora::platform {

// Placement new into FStorage relies on the header's byte count and alignment fitting pixman's
// struct.
static_assert(sizeof(pixman_region32_t) <= sizeof(TRegion) &&
                  alignof(pixman_region32_t) <= alignof(TRegion),
              "TRegion storage must hold a pixman_region32_t");

namespace {

// launder is needed because the pixman struct was created by placement new inside FStorage.
pixman_region32_t* R(TRegion& r) { return std::launder(reinterpret_cast<pixman_region32_t*>(&r)); }
const pixman_region32_t* R(const TRegion& r) {
  return std::launder(reinterpret_cast<const pixman_region32_t*>(&r));
}
// pixman's read-only queries take non-const pointers.
pixman_region32_t* M(const TRegion& r) { return const_cast<pixman_region32_t*>(R(r)); }

// pixman reports a failed allocation as false, which becomes EOutOfResources here.
void Check(pixman_bool_t ok) {
  if (!ok) throw EOutOfResources("Out of memory for a region");
}

pixman_box32_t Box(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Saturates to the int32 range, so INT32_MAX + 10 becomes INT32_MAX.
int32_t Clamp(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The storage is the first and only member, so the object's address is the region's.
TRegion::TRegion() { pixman_region32_init(new (FStorage) pixman_region32_t); }

namespace {

// Replaces an empty region with the union of non-empty boxes.
void InitBoxes(pixman_region32_t* region, const pixman_box32_t* boxes, size_t count) {
  // With no boxes, the region stays the empty one the constructor made.
  if (count == 0) return;
  if (count > size_t(std::numeric_limits<int>::max()))
    throw EOutOfResources("Too many rectangles for a region");
  // pixman_region32_init_rects initialises from scratch, so the existing empty region is finalised
  // first.
  pixman_region32_fini(region);
  if (!pixman_region32_init_rects(region, boxes, int(count))) {
    pixman_region32_init(region);  // the destructor still runs on it
    throw EOutOfResources("Out of memory for a region");
  }
}

}  // namespace

TRegion::TRegion(const TRect& rect) : TRegion() {
  if (rect.IsEmpty()) return;
  const pixman_box32_t box = Box(rect);
  InitBoxes(R(*this), &box, 1);
}

// Empty rectangles are dropped before pixman sees them; if every one is empty, the region stays
// empty.
TRegion::TRegion(std::span<const TRect> rects) : TRegion() {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const TRect& r : rects)
    if (!r.IsEmpty()) boxes.push_back(Box(r));
  InitBoxes(R(*this), boxes.data(), boxes.size());
}

TRegion::~TRegion() { pixman_region32_fini(R(*this)); }

// The delegated constructor has finished, so if Check throws, the destructor still finalises the
// storage.
TRegion::TRegion(const TRegion& other) : TRegion() {
  Check(pixman_region32_copy(R(*this), M(other)));
}

// The moved-from object is left holding the empty region this one was initialised with.
TRegion::TRegion(TRegion&& other) noexcept : TRegion() {
  // pixman regions hold no pointer into themselves, so their bytes can be swapped.
  std::swap(*R(*this), *R(other));
}

TRegion& TRegion::operator=(const TRegion& other) {
  if (this != &other) Check(pixman_region32_copy(R(*this), M(other)));
  return *this;
}

// other takes this object's old region and frees it when destroyed.
TRegion& TRegion::operator=(TRegion&& other) noexcept {
  std::swap(*R(*this), *R(other));
  return *this;
}

bool TRegion::IsEmpty() const { return !pixman_region32_not_empty(M(*this)); }

int TRegion::Kind() const {
  const int n = pixman_region32_n_rects(M(*this));
  // Counts pixman's rectangles: 0 is NULLREGION, 1 is SIMPLEREGION, and 2 or more is
  // COMPLEXREGION.
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect TRegion::BoundingBox() const {
  if (IsEmpty()) return {};
  const pixman_box32_t* e = pixman_region32_extents(M(*this));
  return {e->x1, e->y1, e->x2, e->y2};
}

std::vector<TRect> TRegion::Rects() const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(M(*this), &n);
  std::vector<TRect> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; ++i) out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return out;
}

bool TRegion::Contains(int x, int y) const {
  return pixman_region32_contains_point(M(*this), x, y, nullptr);
}

bool TRegion::Intersects(const TRect& rect) const {
  if (rect.IsEmpty()) return false;
  pixman_box32_t box = Box(rect);
  // PIXMAN_REGION_PART counts here, but not in ContainsRect, which needs PIXMAN_REGION_IN.
  return pixman_region32_contains_rectangle(M(*this), &box) != PIXMAN_REGION_OUT;
}

bool TRegion::ContainsRect(const TRect& rect) const {
  if (rect.IsEmpty()) return false;
  pixman_box32_t box = Box(rect);
  return pixman_region32_contains_rectangle(M(*this), &box) == PIXMAN_REGION_IN;
}

void TRegion::Offset(int32_t dx, int32_t dy) {
  if (IsEmpty() || (dx == 0 && dy == 0)) return;
  const pixman_box32_t* e = pixman_region32_extents(R(*this));
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // The extents bound every rectangle, so if they stay in range after the move, pixman's translate
  // is exact.
  if (int64_t(e->x1) + dx >= lo && int64_t(e->x2) + dx <= hi && int64_t(e->y1) + dy >= lo &&
      int64_t(e->y2) + dy <= hi) {
    pixman_region32_translate(R(*this), dx, dy);
    return;
  }
  // pixman would wrap around; clamp each rectangle instead (those squeezed flat disappear).
  std::vector<TRect> rects = Rects();
  // Example: Left INT32_MAX - 3 and Right INT32_MAX with dx 10 both clamp to INT32_MAX, so the
  // rectangle becomes empty and TRegion(rects) drops it.
  for (TRect& r : rects)
    r = {Clamp(int64_t(r.Left) + dx), Clamp(int64_t(r.Top) + dy), Clamp(int64_t(r.Right) + dx),
         Clamp(int64_t(r.Bottom) + dy)};
  *this = TRegion(rects);
}

TRegion TRegion::Union(const TRegion& other) const {
  TRegion out;
  // The result goes into a fresh region, so neither operand changes and CombineRgn can assign it
  // back to either.
  Check(pixman_region32_union(R(out), M(*this), M(other)));
  return out;
}

TRegion TRegion::Intersect(const TRegion& other) const {
  TRegion out;
  Check(pixman_region32_intersect(R(out), M(*this), M(other)));
  return out;
}

TRegion TRegion::Subtract(const TRegion& other) const {
  TRegion out;
  Check(pixman_region32_subtract(R(out), M(*this), M(other)));
  return out;
}

TRegion TRegion::Xor(const TRegion& other) const {
  // Computed as (this minus other) united with (other minus this).
  return Subtract(other).Union(other.Subtract(*this));
}

bool operator==(const TRegion& a, const TRegion& b) { return pixman_region32_equal(M(a), M(b)); }

TRegion CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRegion(Rect(left, top, right, bottom));
}

TRegion CreateRectRgnIndirect(const TRect& rect) { return TRegion(rect); }

TRegion ExtCreateRegion(std::span<const TRect> rects) { return TRegion(rects); }

// Each case builds its result before assigning it to dest, which is what lets dest be one of the
// sources; a self RGN_COPY hits the self-assignment guard.
int CombineRgn(TRegion& dest, const TRegion& src1, const TRegion& src2, int mode) {
  switch (mode) {
    case RGN_AND:
      dest = src1.Intersect(src2);
      break;
    case RGN_OR:
      dest = src1.Union(src2);
      break;
    case RGN_XOR:
      dest = src1.Xor(src2);
      break;
    case RGN_DIFF:
      dest = src1.Subtract(src2);
      break;
    case RGN_COPY:
      dest = src1;
      break;
    default:
      return RGN_ERROR;
  }
  return dest.Kind();
}

int OffsetRgn(TRegion& region, int32_t dx, int32_t dy) {
  region.Offset(dx, dy);
  return region.Kind();
}

bool PtInRegion(const TRegion& region, int32_t x, int32_t y) { return region.Contains(x, y); }

bool RectInRegion(const TRegion& region, const TRect& rect) { return region.Intersects(rect); }

bool EqualRgn(const TRegion& a, const TRegion& b) { return a == b; }

int GetRgnBox(const TRegion& region, TRect& box) {
  box = region.BoundingBox();
  return region.Kind();
}

}  // namespace velvora::platform
