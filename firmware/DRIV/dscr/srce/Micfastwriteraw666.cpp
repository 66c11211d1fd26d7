// MF04 pixel writer: RGB666 in 32 bits, lowest byte first; the blue value is
// also repeated in bits 14-19.
#include "mic_writer.h"

void fastwriteraw666(const u8* b, u8* p, u16 vp_RowLength, u16 vp_Skip) {
  mic_WriteRows<4>(b, p, vp_RowLength, vp_Skip, [](u8 b0, u8 b1, u8 b2) {
    return static_cast<u32>(b0 >> 2) | static_cast<u32>(b0 >> 2) << 14 | static_cast<u32>(b1 >> 2) << 20 |
           static_cast<u32>(b2 >> 2) << 26;
  });
}
