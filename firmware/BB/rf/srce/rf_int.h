// RF driver internals shared by its sources.
#pragma once

#include "basictypes.h"

// Queues one serial-control record of vp_Count transceiver frames (32 bits, high
// half first) in the serial-control buffer.
void rf_QueueFrames(const u32* pp_Frames, u8 vp_Count);
// Transceiver frames.
u32 rf_R05(u32 vp_Tail);
u32 rf_R21(u16 vp_Arfcn);
inline constexpr u32 RF_R20_FIXED = 0x0C60B020u;  // gain word 0x2C0
inline constexpr u32 RF_R22_FIXED = 0x0C640022u;  // frequency-control word 0x1000
// Whether a band code is one of the layer's (1, 2, 4, 8, 16).
constexpr bool rf_ValidBand(u8 vp_Band) {
  return vp_Band == 1 || vp_Band == 2 || vp_Band == 4 || vp_Band == 8 || vp_Band == 16;
}
