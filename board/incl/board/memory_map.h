// Physical address map of the simulated board: one line per register window.
// Addresses the firmware uses by number come from the handset's hardware; the
// others are this board's choice and are named here once.
#pragma once

#include <cstdint>

namespace board::map {

// NOR flash (16-bit, big-endian), read in place by the firmware.
inline constexpr std::uint32_t kFlashBase = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 0x00800000;  // 8 MB; writable part 0x6A0000-0x7FFFFF

// Serial units of the trace link (the board's choice of addresses).
inline constexpr std::uint32_t kUart1Base = 0xFFFFA040;  // UART1 registers, 0x20 bytes (t_UART layout)
inline constexpr std::uint32_t kDmaBase = 0xFFFFA100;    // DMA unit: six channels 16 bytes apart + system register at +0x60
inline constexpr std::uint32_t kCguBase = 0xFFFFA200;    // clock unit control word cguc (16 bits)

}  // namespace board::map

namespace board::map {

// TDMA frame timer (board/frame_timer.h).
inline constexpr std::uint32_t kFrameTimerBase = 0xFFFE4000;
inline constexpr std::uint32_t kFrameTimerSize = 0x10;

}  // namespace board::map
