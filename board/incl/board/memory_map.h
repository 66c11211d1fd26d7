// Physical address map of the simulated board: one line per register window.
// Addresses the firmware uses by number come from the handset's hardware; the
// others are this board's choice and are named here once.
#pragma once

#include <cstdint>

namespace board::map {

// NOR flash (16-bit, big-endian), read in place by the firmware. Sectors
// (board::NorFlash::sectors()): 64 KB below 0x780000; 0x780000 96 KB (DSP image
// and trace blocks); 0x798000 32 KB (history); 0x7A0000-0x7EFFFF five 64 KB
// (parameter store); 0x7F0000 and 0x7F8000 32 KB each (crash-log scratch, crash log).
inline constexpr std::uint32_t kFlashBase = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 0x00800000;  // 8 MB; writable part 0x6A0000-0x7FFFFF

}  // namespace board::map

namespace board::map {

// TDMA frame timer (board/frame_timer.h).
inline constexpr std::uint32_t kFrameTimerBase = 0xFFFE4000;
inline constexpr std::uint32_t kFrameTimerSize = 0x10;

}  // namespace board::map
