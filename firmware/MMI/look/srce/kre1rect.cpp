// Rectangle library (see kre1rect.h).
#include "kre1rect.h"

// Geometry on rectangles whose right and bottom edges belong to them, so left == right is one
// column wide. The point test carries the containment and overlap tests, and these decide how
// RectMake turns two rectangles into one to three that cover the same pixels without overlapping.
// No state is kept between calls. Corners are expected in order, left <= right and top <= bottom.
void _PT(PT* out, int x, int y) {
  if (!out) return;
  out->x = x;
  out->y = y;
}

int _PtInRect(const rect_t* rc, PT pt) {
  return rc && pt.x >= rc->left && pt.x <= rc->right && pt.y >= rc->top && pt.y <= rc->bottom ? 1 : 0;
}

namespace {
// 1 when a corner of b lies in a.
int kre_CornerIn(const rect_t* a, const rect_t* b) {
  return _PtInRect(a, PT{b->left, b->top}) || _PtInRect(a, PT{b->right, b->top}) ||
         _PtInRect(a, PT{b->left, b->bottom}) || _PtInRect(a, PT{b->right, b->bottom});
}
}  // namespace

// Order matters: 1 means r2 lies wholly in r1, shared edges included.
int _RcInRc(const rect_t* r1, const rect_t* r2) {
  if (!r1 || !r2) return 0;
  return _PtInRect(r1, PT{r2->left, r2->top}) && _PtInRect(r1, PT{r2->right, r2->top}) &&
                 _PtInRect(r1, PT{r2->left, r2->bottom}) && _PtInRect(r1, PT{r2->right, r2->bottom})
             ? 1
             : 0;
}

// Returns 1 when no pixel is shared; a null rectangle counts as apart.
int _RcOutRc(const rect_t* r1, const rect_t* r2) {
  if (!r1 || !r2) return 1;
  // Both directions are needed: a large rectangle around a small one has no corner inside it.
  if (kre_CornerIn(r1, r2) || kre_CornerIn(r2, r1)) return 0;
  // Crossing like a plus sign: the upper one's columns at the lower one's rows.
  const rect_t* up = r1->top < r2->top ? r1 : r2;
  const rect_t* low = up == r1 ? r2 : r1;
  // Columns 4-6, rows 0-10 against columns 0-10, rows 4-6: no corner is inside the other, but
  // (4,4) is in both.
  const PT a_Cross[4] = {
      {up->left, low->top}, {up->right, low->top}, {up->left, low->bottom}, {up->right, low->bottom}};
  for (const PT& p : a_Cross)
    if (_PtInRect(up, p) && _PtInRect(low, p)) return 0;
  return 1;
}

int _IsEnableMerge(rect_t r1, rect_t r2) {
  if (r1.left == r2.left && r1.right == r2.right) {
    if (!_RcOutRc(&r1, &r2)) return 1;
    const rect_t& up = r1.top <= r2.top ? r1 : r2;
    const rect_t& low = &up == &r1 ? r2 : r1;
    // Touching is enough: rows 0-4 and 5-9 join, rows 0-4 and 6-9 do not.
    return low.top == up.bottom + 1 ? 1 : 0;
  }
  if (r1.top == r2.top && r1.bottom == r2.bottom) {
    if (!_RcOutRc(&r1, &r2)) return 1;
    const rect_t& lft = r1.left <= r2.left ? r1 : r2;
    const rect_t& rgt = &lft == &r1 ? r2 : r1;
    return rgt.left == lft.right + 1 ? 1 : 0;
  }
  return 0;
}

void MergeRect(rect_t* out, const rect_t* r1, const rect_t* r2) {
  if (!out || !r1 || !r2) return;
  // Built in a local first, since RectMake passes the same rectangle as out and r1.
  const rect_t m = {r1->left < r2->left ? r1->left : r2->left, r1->top < r2->top ? r1->top : r2->top,
                    r1->right > r2->right ? r1->right : r2->right, r1->bottom > r2->bottom ? r1->bottom : r2->bottom};
  *out = m;
}

// The list needs room for three entries.
void RectMake(rect_t* list, int* nb, rect_t a, rect_t b) {
  if (!list || !nb) return;
  if (_RcInRc(&a, &b) || _RcInRc(&b, &a)) {
    list[0] = _RcInRc(&a, &b) ? a : b;
    *nb = 1;
    return;
  }
  const rect_t& up = a.top <= b.top ? a : b;
  const rect_t& low = &up == &a ? b : a;
  if (_RcOutRc(&a, &b)) {
    list[0] = up;
    list[1] = low;
    *nb = 2;
    return;
  }
  // Bands: the upper one above the lower one's top, the rows of both, the
  // longer one below the shorter one's bottom.
  rect_t band[3];
  int n = 0;
  if (up.top < low.top) band[n++] = rect_t{up.left, up.top, up.right, low.top - 1};
  const int v_Bottom = up.bottom < low.bottom ? up.bottom : low.bottom;
  // The two overlap here, so their joint column span has no gap. For (0,0)-(9,9) and (5,5)-(14,14)
  // the bands are (0,0)-(9,4), (0,5)-(14,9) and (5,10)-(14,14).
  band[n++] =
      rect_t{up.left < low.left ? up.left : low.left, low.top, up.right > low.right ? up.right : low.right, v_Bottom};
  if (up.bottom != low.bottom) {
    const rect_t& longer = up.bottom > low.bottom ? up : low;
    band[n++] = rect_t{longer.left, v_Bottom + 1, longer.right, longer.bottom};
  }
  // Neighbouring bands that can be merged become their bounding box.
  int out = 0;
  for (int k = 0; k < n; ++k) {
    if (out > 0 && _IsEnableMerge(list[out - 1], band[k]))
      MergeRect(&list[out - 1], &list[out - 1], &band[k]);
    else
      list[out++] = band[k];
  }
  *nb = out;
}

void SubstractRect(rect_t*, const rect_t*, const rect_t*) {}
