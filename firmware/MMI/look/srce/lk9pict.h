// The type of the look's drawn pictures (the generated lk9art.h, drawn by
// tools/artwork/look_art.py and converted by tools/pictool at build time):
// W x H pixels of 16-bit RGB565, low byte first (format 6), magenta 0xF81F
// transparent where a raster operation asks for it. The size is part of the
// type, so a table row of another size does not compile.
#pragma once

#include "basictypes.h"

template <int W, int H>
struct lk9_Art {
  static constexpr int kWidth = W, kHeight = H;
  static constexpr u32 kSize = static_cast<u32>(W * H * 2);
  u8 b[W * H * 2];
};
