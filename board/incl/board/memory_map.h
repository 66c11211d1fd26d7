// Physical address map of the simulated board: one line per register window.
// Addresses the firmware uses by number come from the handset's hardware; the
// others are this board's choice and are named here once.
#pragma once

#include <cstdint>

namespace board::map {

// NOR flash (16-bit, big-endian), read in place by the firmware.
inline constexpr std::uint32_t kFlashBase = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 0x00800000;  // 8 MB; writable part 0x6A0000-0x7FFFFF

// I2C controller (8-bit registers) and its DMA channel (16-bit registers).
inline constexpr std::uint32_t kI2cBase = 0xFFFF8500, kI2cSize = 0x10;
inline constexpr std::uint32_t kI2cControl = 0xFFFF8503, kI2cStatus = 0xFFFF850B, kI2cData = 0xFFFF850F;
inline constexpr std::uint32_t kI2cDmaBase = 0xFFFF8250, kI2cDmaSize = 0x10;
inline constexpr std::uint32_t kI2cDmaControl = 0xFFFF8252, kI2cDmaLength = 0xFFFF8256;
inline constexpr std::uint32_t kI2cDmaAddrHigh = 0xFFFF8258, kI2cDmaAddrLow = 0xFFFF825A;
// Bus addresses handed out by hw_dma_bind() for host buffers (16 slots of 1 MB).
inline constexpr std::uint32_t kDmaWindowBase = 0x40000000, kDmaWindowSize = 0x01000000;

}  // namespace board::map
