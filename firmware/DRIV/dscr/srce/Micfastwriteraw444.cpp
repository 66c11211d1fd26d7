// MF04 pixel writer: RGB444 in 16 bits, low byte first.
#include "mic_writer.h"

void fastwriteraw444(const u8* b, u8* p, u16 vp_RowLength, u16 vp_Skip) {
  mic_WriteRows<2>(b, p, vp_RowLength, vp_Skip,
                   [](u8 b0, u8 b1, u8 b2) { return static_cast<u32>(b0 >> 4 | (b1 >> 4) << 4 | (b2 >> 4) << 8); });
}
