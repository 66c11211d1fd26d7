// The placeholder pictures of the look's images and indicators: w x h pixels
// of one RGB565 colour, 16-bit, low byte first (format 6), made at compile time.
#pragma once

#include "basictypes.h"

template <int N>
struct lk9_Pixels {
  u8 b[N];
};
template <s16 W, s16 H, u16 C>
constexpr lk9_Pixels<W * H * 2> lk9_MakeSolid() {
  lk9_Pixels<W * H * 2> p{};
  for (int i = 0; i < W * H; ++i) {
    p.b[2 * i] = static_cast<u8>(C & 0xFF);
    p.b[2 * i + 1] = static_cast<u8>(C >> 8);
  }
  return p;
}
template <s16 W, s16 H, u16 C>
inline constexpr lk9_Pixels<W * H * 2> lk9_Solid = lk9_MakeSolid<W, H, C>();
