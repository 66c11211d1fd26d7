// MF04 pixel writer: RGB565, two bytes low byte first.
#include "mic_writer.h"

void fastwriteraw565(const u8* b, u8* p, u16 vp_RowLength, u16 vp_Skip) {
  mic_WriteRows<2>(b, p, vp_RowLength, vp_Skip,
                   [](u8 b0, u8 b1, u8 b2) { return static_cast<u32>(b0 >> 3 | (b1 >> 2) << 5 | (b2 >> 3) << 11); });
}
