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

// System devices (board/sysdev.h).
inline constexpr std::uint32_t kSysConfBase = 0xFFFF8000;  // 0x10: memory controller, system config (plain)
inline constexpr std::uint32_t kIntcBase = 0xFFFF8100;     // 0x28: interrupt controller (IMR at +0x17 = 0xFFFF8117)
inline constexpr std::uint32_t kGpioBase = 0xFFFF8400;     // 0x10: port registers 0xFFFF8402/8406/840A (plain)
inline constexpr std::uint32_t kKeypadBase = 0xFFFF8600;   // 0x10: keypad controller (board/keypad.h)
inline constexpr std::uint32_t kRtcCtrlBase = 0xFFFF8800;  // 0x10: clock freeze 0xFFFF8803 bit 0 (plain)
inline constexpr std::uint32_t kTimer0Base = 0xFFFF8900;   // 0x20: timer 0
inline constexpr std::uint32_t kPort2Base = 0xFFFF8700;    // 0x10: second port block (plain)
inline constexpr std::uint32_t kUart0Base = 0xFFFFA000;    // 0x20: UART0 (t_UART layout, beside UART1)
inline constexpr std::uint32_t kPadBase =
    0xFFFF9000;  // 0x10: pad input (+2), pad interrupt (+5), 0xFFFF9006, 0xFFFF900B
inline constexpr std::uint32_t kClockBase = 0xFFFF9100;  // 0x04: clock control (+2, low two bits: clock setting)
inline constexpr std::uint32_t kResetPowerBase =
    0xFFFF9400;  // 0x10: reset and power control (+2), watchdog (+0x0A = 0xFFFF940A)
inline constexpr std::uint32_t kPowerModeBase = 0xFFFF9500;  // 0x10: power mode 0xFFFF9502 (plain)
inline constexpr std::uint32_t kTimer1Base = 0xFFFF9700;     // 0x20: timer 1
inline constexpr std::uint32_t kSleepTimerBase =
    0xFFFF9300;  // 0x10: sleep counters, 32 kHz counter (board/sleep_timer.h)

// Serial units of the trace link (the board's choice of addresses).
inline constexpr std::uint32_t kUart1Base = 0xFFFFA040;  // UART1 registers, 0x20 bytes (t_UART layout)
inline constexpr std::uint32_t kDmaBase =
    0xFFFFA100;  // DMA unit: six channels 16 bytes apart + system register at +0x60
inline constexpr std::uint32_t kCguBase = 0xFFFFA200;  // clock unit control word cguc (16 bits)

// I2C controller (8-bit registers) and its DMA channel (16-bit registers).
inline constexpr std::uint32_t kI2cBase = 0xFFFF8500, kI2cSize = 0x10;
inline constexpr std::uint32_t kI2cControl = 0xFFFF8503, kI2cStatus = 0xFFFF850B, kI2cData = 0xFFFF850F;
inline constexpr std::uint32_t kI2cDmaBase = 0xFFFF8250, kI2cDmaSize = 0x10;
inline constexpr std::uint32_t kI2cDmaControl = 0xFFFF8252, kI2cDmaLength = 0xFFFF8256;
inline constexpr std::uint32_t kI2cDmaAddrHigh = 0xFFFF8258, kI2cDmaAddrLow = 0xFFFF825A;
// SIM interface (board/sim.h): SIM block and its DMA channel (the board's choice).
inline constexpr std::uint32_t kSimBase = 0xFFFF8C00, kSimSize = 0x18;  // free of the keypad block at 0xFFFF8600
inline constexpr std::uint32_t kSimDmaBase = 0xFFFF8270, kSimDmaSize = 0x10;
// DSP host port (board/dsp.h): status +3, word from the DSP +6, word to the DSP +0xA.
inline constexpr std::uint32_t kDspPortBase = 0xFFFF8300, kDspPortSize = 0x10;
// Time-base unit: frame phase at 0xFFFF9602 (board/dsp.h).
inline constexpr std::uint32_t kTimeBaseBase = 0xFFFF9600, kTimeBaseSize = 0x10;
// Bus addresses handed out by hw_dma_bind() for host buffers (16 slots of 1 MB).
inline constexpr std::uint32_t kDmaWindowBase = 0x40000000, kDmaWindowSize = 0x01000000;

}  // namespace board::map

namespace board::map {

// TDMA frame timer (board/frame_timer.h).
inline constexpr std::uint32_t kFrameTimerBase = 0xFFFE4000;
inline constexpr std::uint32_t kFrameTimerSize = 0x10;

}  // namespace board::map
