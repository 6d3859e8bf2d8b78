/*
 * Checks the banded rectangle lists that region operations produce, and the region kind each
 * returns: combining, building from rectangle lists, point and rectangle hit tests, offsets and
 * copying. Each test compares the whole rectangle list, so the order of the rectangles is part of
 * what is checked. Rectangles come in top-to-bottom bands, left to right within a band.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "platform/graphics/Region.h"

namespace velvora::platform {

// gtest finds this overload by argument-dependent lookup, so failed comparisons print a rectangle
// as its four edges.
void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

namespace {

using Rects = std::vector<TRect>;

TEST(Region, CombineGivesBandedRectanglesAndKind) {
  const TRegion a = CreateRectRgn(0, 0, 10, 10);
  const TRegion b = CreateRectRgn(5, 5, 15, 15);
  const TRegion far = CreateRectRgn(20, 20, 30, 30);
  struct Case {
    const char* name;
    const TRegion& src1;
    const TRegion& src2;
    int mode;
    int kind;
    Rects rects;
  };
  const Case cases[] = {
      {"or", a, b, RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"and", a, b, RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
      {"diff", a, b, RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {"xor",
       a,
       b,
       RGN_XOR,
       COMPLEXREGION,
       {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {"copy", a, far, RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
      {"and of disjoint", a, far, RGN_AND, NULLREGION, {}},
      {"diff of itself", a, a, RGN_DIFF, NULLREGION, {}},
      {"or of touching", a, CreateRectRgn(10, 0, 20, 10), RGN_OR, SIMPLEREGION, {{0, 0, 20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // dest starts with unrelated content, so each case shows that CombineRgn replaces it rather
    // than adding to it.
    TRegion dest = CreateRectRgn(100, 100, 101, 101);
    EXPECT_EQ(CombineRgn(dest, c.src1, c.src2, c.mode), c.kind);
    EXPECT_EQ(dest.Rects(), c.rects);
    EXPECT_EQ(dest.IsEmpty(), c.rects.empty());
  }

  TRegion dest = a;
  // Modes 0 and 6 are out of range: the call returns RGN_ERROR and dest stays equal to a.
  EXPECT_EQ(CombineRgn(dest, a, b, 0), RGN_ERROR);
  EXPECT_EQ(CombineRgn(dest, a, b, 6), RGN_ERROR);
  EXPECT_EQ(dest, a);

  // Destination doubling as either source.
  TRegion acc = a;
  // Here acc is both destination and first source. (a OR b) DIFF b leaves a without its overlap
  // with b.
  CombineRgn(acc, acc, b, RGN_OR);
  CombineRgn(acc, acc, b, RGN_DIFF);
  EXPECT_EQ(acc.Rects(), (Rects{{0, 0, 10, 5}, {0, 5, 5, 10}}));
  // a DIFF (a DIFF b) leaves only the overlap, 5..10 on both axes.
  CombineRgn(acc, a, acc, RGN_DIFF);
  EXPECT_EQ(acc.Rects(), (Rects{{5, 5, 10, 10}}));
}

TEST(Region, FromRectangleListsAsMaskRunsGive) {
  // Two rows of runs from a mask, an empty rectangle and an overlapping one.
  const Rects runs = {{0, 0, 2, 1}, {3, 0, 5, 1}, {0, 1, 2, 2},
                      {3, 1, 5, 2}, {7, 0, 7, 5}, {1, 0, 2, 2}};
  // The zero-width rectangle adds nothing, and {1,0,2,2} lies inside existing runs. The two rows
  // merge vertically into two columns.
  const TRegion r = ExtCreateRegion(runs);
  EXPECT_EQ(r.Rects(), (Rects{{0, 0, 2, 2}, {3, 0, 5, 2}}));
  EXPECT_EQ(r.BoundingBox(), Rect(0, 0, 5, 2));
  EXPECT_EQ(r, TRegion(Rect(0, 0, 5, 2)).Subtract(TRegion(Rect(2, 0, 3, 2))));
  EXPECT_TRUE(ExtCreateRegion(Rects{}).IsEmpty());
  // A rectangle whose right edge is left of its left edge yields an empty region.
  EXPECT_TRUE(ExtCreateRegion(Rects{{5, 5, 4, 9}}).IsEmpty());
  EXPECT_TRUE(TRegion(Rect(3, 3, 3, 3)).IsEmpty());
}

TEST(Region, PointAndRectangleTests) {
  const TRegion r = ExtCreateRegion(Rects{{0, 0, 10, 10}, {20, 0, 30, 10}});
  struct PointCase {
    int x, y;
    bool in;
  };
  for (const PointCase& p : {PointCase{0, 0, true},
                             {9, 9, true},
                             {10, 5, false},
                             {5, 10, false},
                             {-1, 0, false},
                             {15, 5, false},
                             {20, 0, true}}) {
    // Right and bottom edges are exclusive, so (10,5) and (5,10) fall outside.
    EXPECT_EQ(PtInRegion(r, p.x, p.y), p.in) << p.x << "," << p.y;
    EXPECT_EQ(r.Contains(Point(p.x, p.y)), p.in);
  }
  // RectInRegion is true on any overlap; ContainsRect needs the whole rectangle covered.
  EXPECT_TRUE(RectInRegion(r, Rect(8, 8, 22, 9)));
  EXPECT_FALSE(RectInRegion(r, Rect(10, 0, 20, 10)));
  EXPECT_FALSE(RectInRegion(r, Rect(5, 5, 5, 5)));
  EXPECT_TRUE(r.ContainsRect(Rect(1, 1, 9, 9)));
  EXPECT_FALSE(r.ContainsRect(Rect(8, 8, 22, 9)));
  TRect box;
  EXPECT_EQ(GetRgnBox(r, box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 30, 10));
  EXPECT_EQ(GetRgnBox(TRegion(), box), NULLREGION);
  EXPECT_EQ(box, TRect{});
}

TEST(Region, OffsetMovesAndClampsAtTheIntegerRange) {
  TRegion r = ExtCreateRegion(Rects{{0, 0, 10, 10}, {20, 0, 30, 10}});
  EXPECT_EQ(OffsetRgn(r, 3, -2), COMPLEXREGION);
  EXPECT_EQ(r.Rects(), (Rects{{3, -2, 13, 8}, {23, -2, 33, 8}}));

  TRegion edge = CreateRectRgn(-10, 0, 10, 5);
  // The left edge becomes INT32_MAX-15. The right edge, 10 + INT32_MAX-5, would overflow, so it is
  // clamped to INT32_MAX.
  edge.Offset(INT32_MAX - 5, 0);
  EXPECT_EQ(edge.Rects(), (Rects{{INT32_MAX - 15, 0, INT32_MAX, 5}}));
  TRegion gone = CreateRectRgn(-10, 0, -5, 5);
  // Both edges clamp to INT32_MIN, so the width becomes zero and the region empty.
  EXPECT_EQ(OffsetRgn(gone, INT32_MIN, 0), NULLREGION);
}

TEST(Region, ValueSemantics) {
  TRegion a = CreateRectRgn(0, 0, 4, 4);
  TRegion copy = a;
  copy.Offset(1, 1);
  EXPECT_EQ(a.Rects(), (Rects{{0, 0, 4, 4}}));
  EXPECT_FALSE(EqualRgn(a, copy));
  TRegion moved = std::move(copy);
  EXPECT_EQ(moved.Rects(), (Rects{{1, 1, 5, 5}}));
  EXPECT_TRUE(copy.IsEmpty());  // NOLINT: moved-from regions are empty and usable
  copy = a.Union(moved);
  EXPECT_EQ(copy.Kind(), COMPLEXREGION);
  const TRegion& alias = copy;
  // Self-assignment through an alias keeps the two rectangles.
  copy = alias;
  EXPECT_EQ(copy.Kind(), COMPLEXREGION);
}

}  // namespace
}  // namespace velvora::platform
