// Rectangle library: inclusive edges, containment, disjointness (corner,
// side by side, plus sign), the merge test and the split of a union.
#include <gtest/gtest.h>

#include <vector>

#include "kre1rect.h"

namespace {

rect_t R(int l, int t, int r, int b) { return rect_t{l, t, r, b}; }

TEST(Rect, PointsAndContainment) {
  const rect_t a = R(2, 3, 10, 8);
  const struct {
    int x, y, in;
  } pts[] = {{2, 3, 1}, {10, 8, 1}, {11, 8, 0}, {10, 9, 0}, {1, 5, 0}, {6, 2, 0}, {6, 5, 1}};
  for (const auto& p : pts) {
    PT pt;
    _PT(&pt, p.x, p.y);
    EXPECT_EQ(_PtInRect(&a, pt), p.in) << p.x << "," << p.y;
  }
  const rect_t inner = R(2, 3, 10, 4), out = R(2, 3, 11, 4);
  EXPECT_EQ(_RcInRc(&a, &inner), 1);
  EXPECT_EQ(_RcInRc(&a, &a), 1);
  EXPECT_EQ(_RcInRc(&a, &out), 0);
  EXPECT_EQ(_RcInRc(&inner, &a), 0);
}

TEST(Rect, Disjointness) {
  const struct {
    const char* what;
    rect_t a, b;
    int out;
  } cases[] = {
      {"touch at a corner pixel", R(0, 0, 5, 5), R(5, 5, 9, 9), 0},
      {"side by side, no common column", R(0, 0, 4, 9), R(5, 0, 9, 9), 1},
      {"stacked, no common row", R(0, 0, 9, 4), R(0, 5, 9, 9), 1},
      {"plus sign", R(4, 0, 5, 9), R(0, 4, 9, 5), 0},
      {"plus sign, other order", R(0, 4, 9, 5), R(4, 0, 5, 9), 0},
      {"one inside the other", R(0, 0, 9, 9), R(3, 3, 4, 4), 0},
      {"far apart", R(0, 0, 1, 1), R(50, 50, 60, 60), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_RcOutRc(&c.a, &c.b), c.out) << c.what;
    EXPECT_EQ(_RcOutRc(&c.b, &c.a), c.out) << c.what << " (swapped)";
  }
}

TEST(Rect, MergeTestAndBoundingBox) {
  const struct {
    rect_t a, b;
    int merge;
  } cases[] = {
      {R(0, 0, 9, 4), R(0, 5, 9, 8), 1},                                     // stacked, touching
      {R(0, 0, 9, 4), R(0, 6, 9, 8), 0},                                     // a one-row gap
      {R(0, 0, 4, 9), R(5, 0, 8, 9), 1},                                     // side by side, touching
      {R(0, 0, 4, 9), R(6, 0, 8, 9), 0}, {R(0, 0, 9, 6), R(0, 3, 9, 8), 1},  // same columns, overlapping
      {R(0, 0, 9, 4), R(1, 5, 9, 8), 0},                                     // columns differ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_IsEnableMerge(c.a, c.b), c.merge);
    EXPECT_EQ(_IsEnableMerge(c.b, c.a), c.merge);
  }
  rect_t a = R(3, 1, 5, 9), b = R(0, 4, 9, 6);
  MergeRect(&a, &a, &b);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.top, 1);
  EXPECT_EQ(a.right, 9);
  EXPECT_EQ(a.bottom, 9);
}

TEST(Rect, UnionSplit) {
  auto make = [](rect_t a, rect_t b) {
    rect_t l[3] = {};
    int n = -1;
    RectMake(l, &n, a, b);
    std::vector<std::vector<int>> v;
    for (int i = 0; i < n; ++i) v.push_back({l[i].left, l[i].top, l[i].right, l[i].bottom});
    return v;
  };
  using V = std::vector<std::vector<int>>;
  // Containment: the containing one.
  EXPECT_EQ(make(R(3, 3, 4, 4), R(0, 0, 9, 9)), (V{{0, 0, 9, 9}}));
  // Disjoint: both, the smaller top first.
  EXPECT_EQ(make(R(0, 20, 5, 25), R(0, 0, 5, 5)), (V{{0, 0, 5, 5}, {0, 20, 5, 25}}));
  // Overlapping, offset: the part above, the common rows, the part below.
  EXPECT_EQ(make(R(0, 0, 5, 5), R(3, 3, 9, 9)), (V{{0, 0, 5, 2}, {0, 3, 9, 5}, {3, 6, 9, 9}}));
  // Same columns: the bands merge into one.
  EXPECT_EQ(make(R(0, 0, 9, 5), R(0, 3, 9, 9)), (V{{0, 0, 9, 9}}));
  // Same rows, overlapping columns: one band.
  EXPECT_EQ(make(R(0, 0, 5, 5), R(3, 0, 9, 5)), (V{{0, 0, 9, 5}}));
}

}  // namespace
