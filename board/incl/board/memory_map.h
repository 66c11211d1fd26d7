// Physical address map of the simulated board under the device models' names.
// The numbers are the chip's register map (hw_chip.h), which the firmware
// reads too; only what this board chooses for itself on the PC is set here.
#pragma once

#include <cstdint>

#include "hw_chip.h"

namespace board::map {

// NOR flash (16-bit, big-endian), read in place by the firmware. Sectors
// (board::NorFlash::sectors()): 64 KB below 0x780000; 0x780000 96 KB (DSP image
// and trace blocks); 0x798000 32 KB (history); 0x7A0000-0x7EFFFF five 64 KB
// (parameter store); 0x7F0000 and 0x7F8000 32 KB each (crash-log scratch, crash log).
inline constexpr std::uint32_t kFlashBase = hw_chip_base("nor-flash");
inline constexpr std::uint32_t kFlashSize = hw_chip_size("nor-flash");  // 8 MB; writable part 0x6A0000-0x7FFFFF

// System devices (board/sysdev.h).
inline constexpr std::uint32_t kSysConfBase = hw_chip_base("sysconf");      // memory controller, system config (plain)
inline constexpr std::uint32_t kIntcBase = hw_chip_base("intc");            // interrupt controller
inline constexpr std::uint32_t kGpioBase = hw_chip_base("gpio");            // port registers (plain)
inline constexpr std::uint32_t kKeypadBase = hw_chip_base("keypad");        // keypad controller (board/keypad.h)
inline constexpr std::uint32_t kRtcCtrlBase = hw_chip_base("rtc-control");  // clock freeze at +3 bit 0 (plain)
inline constexpr std::uint32_t kTimer0Base = hw_chip_base("timer0");
inline constexpr std::uint32_t kPort2Base = hw_chip_base("port2");  // second port block (plain)
inline constexpr std::uint32_t kUart0Base = hw_chip_base("uart0");  // UART0 (t_UART layout, beside UART1)
inline constexpr std::uint32_t kPadBase = hw_chip_base("pads");     // pad input (+2), pad interrupt (+5), +6, +0xB
inline constexpr std::uint32_t kClockBase = hw_chip_base("clock");  // clock control (+2, low two bits: clock setting)
inline constexpr std::uint32_t kResetPowerBase = hw_chip_base("reset-power");  // reset and power control, watchdog
inline constexpr std::uint32_t kPowerModeBase = hw_chip_base("power-mode");    // power mode at +2 (plain)
inline constexpr std::uint32_t kTimer1Base = hw_chip_base("timer1");
inline constexpr std::uint32_t kSleepTimerBase = hw_chip_base("sleep-timer");  // board/sleep_timer.h

// Serial units of the trace link.
inline constexpr std::uint32_t kUart1Base = hw_chip_base("uart1");  // UART1 registers (t_UART layout)
inline constexpr std::uint32_t kDmaBase = hw_chip_base("dma");      // six channels 16 bytes apart + system register
inline constexpr std::uint32_t kCguBase = hw_chip_base("cgu");      // clock unit control word cguc (16 bits)

// I2C controller (8-bit registers) and its DMA channel (16-bit registers).
inline constexpr std::uint32_t kI2cBase = hw_chip_base("i2c"), kI2cSize = hw_chip_size("i2c");
inline constexpr std::uint32_t kI2cControl = hw_chip_address("i2c", "control"),
                               kI2cStatus = hw_chip_address("i2c", "status"), kI2cData = hw_chip_address("i2c", "data");
inline constexpr std::uint32_t kI2cDmaBase = hw_chip_base("i2c-dma"), kI2cDmaSize = hw_chip_size("i2c-dma");
inline constexpr std::uint32_t kI2cDmaControl = hw_chip_address("i2c-dma", "control"),
                               kI2cDmaLength = hw_chip_address("i2c-dma", "length");
inline constexpr std::uint32_t kI2cDmaAddrHigh = hw_chip_address("i2c-dma", "addr-high"),
                               kI2cDmaAddrLow = hw_chip_address("i2c-dma", "addr-low");
// SIM interface (board/sim.h): SIM block and its DMA channel.
inline constexpr std::uint32_t kSimBase = hw_chip_base("sim"), kSimSize = hw_chip_size("sim");
inline constexpr std::uint32_t kSimDmaBase = hw_chip_base("sim-dma"), kSimDmaSize = hw_chip_size("sim-dma");
// DSP host port (board/dsp.h): status +3, word from the DSP +6, word to the DSP +0xA.
inline constexpr std::uint32_t kDspPortBase = hw_chip_base("dsp-port"), kDspPortSize = hw_chip_size("dsp-port");
// Time-base unit: frame phase at +2 (board/dsp.h).
inline constexpr std::uint32_t kTimeBaseBase = hw_chip_base("time-base"), kTimeBaseSize = hw_chip_size("time-base");
// TDMA frame timer (board/frame_timer.h).
inline constexpr std::uint32_t kFrameTimerBase = hw_chip_base("frame-timer");
inline constexpr std::uint32_t kFrameTimerSize = hw_chip_size("frame-timer");
// LCD controller on the external bus (board/lcd.h): index register, data register at +2.
inline constexpr std::uint32_t kLcdBase = hw_chip_base("lcd"), kLcdSize = hw_chip_size("lcd");

}  // namespace board::map
