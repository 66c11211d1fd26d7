// Shared loop of the MF04 pixel writers: palette conversion row by row from
// the bottom-up BMP pixel array, upwards in the frame, a colour converted only
// when the index changes.
#pragma once

#include "micdec.h"

template <u32 PixelBytes, typename Convert>
void mic_WriteRows(const u8* b, u8* p_Start, u16 vp_RowLength, u16 vp_Skip, Convert convert) {
  const u16 w = static_cast<u16>(b[18] | b[19] << 8), h = static_cast<u16>(b[22] | b[23] << 8);
  const u32 v_Row = mic_RowBytes(w);
  const u8* p_Index = b + MIC_BMP_OFFSET + static_cast<u32>(vp_Skip) * v_Row;
  u8* d = p_Start;
  for (u32 r = vp_Skip; r < h; ++r) {
    int v_Last = -1;
    u32 v_Pixel = 0;
    for (u32 x = 0; x < w; ++x) {
      const u8 i = p_Index[x];
      if (i != v_Last) {
        const u8* e = b + MIC_BMP_HEADER_SIZE + 4u * i;
        v_Pixel = convert(e[0], e[1], e[2]);
        v_Last = i;
      }
      for (u32 k = 0; k < PixelBytes; ++k) d[x * PixelBytes + k] = static_cast<u8>(v_Pixel >> (8 * k));
    }
    p_Index += v_Row;
    if (r + 1 < h) d -= static_cast<u32>(vp_RowLength) * PixelBytes;
  }
}
