// Rectangle library of the engine's drawing: point and rectangle tests,
// bounding boxes and the split of a union into disjoint bands. All four edges
// of a rectangle are inclusive: it holds (x, y) when left <= x <= right and
// top <= y <= bottom.
#pragma once

typedef struct st_rect {
  int left, top, right, bottom;
} rect_t;
typedef struct st_PT {
  int x, y;
} PT;

void _PT(PT* sp_Out, int vp_X, int vp_Y);
// 1 when the point lies in the rectangle.
int _PtInRect(const rect_t* sp_Rc, PT sp_Pt);
// 1 when R2 lies wholly inside R1 (its four corners).
int _RcInRc(const rect_t* sp_R1, const rect_t* sp_R2);
// 1 when the rectangles have no pixel in common.
int _RcOutRc(const rect_t* sp_R1, const rect_t* sp_R2);
// 1 when the two can be replaced by their bounding box without covering more:
// same columns and overlapping or stacked without a gap, or same rows and
// overlapping or side by side without a gap.
int _IsEnableMerge(rect_t sp_R1, rect_t sp_R2);
// The bounding box of r1 and r2 (out may be r1 or r2).
void MergeRect(rect_t* sp_Out, const rect_t* sp_R1, const rect_t* sp_R2);
// At most three disjoint rectangles covering the union of the two, and their number.
void RectMake(rect_t* sp_List, int* pp_Nb, rect_t sp_Rc1, rect_t sp_Rc2);
// Kept for the callers of the subtraction, which is not used: writes nothing.
void SubstractRect(rect_t* sp_Out, const rect_t* sp_Dest, const rect_t* sp_Src);
