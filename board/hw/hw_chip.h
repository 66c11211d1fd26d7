// Register map of the handset's chip: every register window on its buses and
// the registers inside them that software drives by name. It is the one table
// of these numbers: the board maps its device models at these windows, and the
// firmware takes its register addresses from it by name (a name that is not in
// the table does not compile).
//
// A window is a block of registers with one device behind it. Some blocks exist
// more than once with the same registers (two timers, two UARTs): their windows
// name a layout, and the registers of a layout are given once as offsets.
#pragma once

#include <cstdint>
#include <string_view>

// A register window: `size` bytes from `base`. `layout` names the register
// layout the window shares with others of its kind, or is empty.
struct hw_chip_window {
  const char* name;
  std::uint32_t base;
  std::uint32_t size;
  const char* layout;
};

// A named register: `width` bytes (1, 2 or 4) at `offset` in the window named
// `block`, or in every window of the layout named `block`.
struct hw_chip_register {
  const char* block;
  const char* name;
  std::uint32_t offset;
  unsigned width;
};

inline constexpr hw_chip_window hw_chip_windows[] = {
    // External bus.
    {"nor-flash", 0x00000000, 0x00800000, ""},  // 8 MB NOR flash (16-bit, big-endian), read in place
    {"lcd", 0x02000000, 0x04, ""},              // display controller: index register, data register
    // Frame timer of the TDMA unit.
    {"frame-timer", 0xFFFE4000, 0x10, ""},
    // Peripheral bus.
    {"sysconf", 0xFFFF8000, 0x10, ""},   // memory controller and system configuration
    {"intc", 0xFFFF8100, 0x28, ""},      // interrupt controller
    {"i2c-dma", 0xFFFF8250, 0x10, ""},   // DMA channel of the I2C controller
    {"sim-dma", 0xFFFF8270, 0x10, ""},   // DMA channel of the SIM interface
    {"dsp-port", 0xFFFF8300, 0x10, ""},  // host port of the DSP
    {"gpio", 0xFFFF8400, 0x10, ""},      // port registers
    {"i2c", 0xFFFF8500, 0x10, ""},       // I2C controller (power-management unit, EEPROM, FM tuner)
    {"keypad", 0xFFFF8600, 0x10, ""},    // keypad controller
    {"port2", 0xFFFF8700, 0x10, ""},     // second port block
    {"rtc-control", 0xFFFF8800, 0x10, ""},
    {"timer0", 0xFFFF8900, 0x20, "timer"},
    {"sim", 0xFFFF8C00, 0x18, ""},  // SIM interface
    {"pads", 0xFFFF9000, 0x10, ""},
    {"clock", 0xFFFF9100, 0x04, ""},
    {"sleep-timer", 0xFFFF9300, 0x10, ""},  // sleep counters and the 32 kHz counter
    {"reset-power", 0xFFFF9400, 0x10, ""},  // reset and power control, watchdog
    {"power-mode", 0xFFFF9500, 0x10, ""},
    {"time-base", 0xFFFF9600, 0x10, ""},  // frame phase of the time-base unit
    {"timer1", 0xFFFF9700, 0x20, "timer"},
    // Serial units.
    {"uart0", 0xFFFFA000, 0x20, "uart"},
    {"uart1", 0xFFFFA040, 0x20, "uart"},  // trace link
    {"dma", 0xFFFFA100, 0x64, ""},        // DMA unit: six channels 16 bytes apart, system register at +0x60
    {"cgu", 0xFFFFA200, 0x02, ""},        // clock unit control word
};

inline constexpr hw_chip_register hw_chip_registers[] = {
    {"frame-timer", "ctrl", 0x00, 2},    // bit 0 run
    {"frame-timer", "status", 0x02, 2},  // bit 0 frame pending, written 1 acknowledges

    {"sysconf", "emc-cs0", 0x00, 2},  // chip-select timings of the external memory controller
    {"sysconf", "emc-cs3", 0x06, 2},
    {"sysconf", "peripheral-control", 0x0A, 2},

    // The 32-bit registers hold the 29 sources; their low halves (sources 0-15)
    // are 16-bit registers at +2.
    {"intc", "ier", 0x00, 4},  // enable
    {"intc", "ier-low", 0x02, 2},
    {"intc", "icr", 0x04, 4},  // type, bit set = FIQ
    {"intc", "icr-low", 0x06, 2},
    {"intc", "iid-irq", 0x08, 1},  // source signalled on IRQ
    {"intc", "iid-fiq", 0x09, 1},  // source signalled on FIQ
    {"intc", "level0", 0x0C, 2},   // levels: one 16-bit register per four sources
    {"intc", "level1", 0x0E, 2},
    {"intc", "level2", 0x10, 2},
    {"intc", "level3", 0x12, 2},
    {"intc", "level4", 0x14, 2},
    {"intc", "imr", 0x17, 1},  // current mask level
    {"intc", "level5", 0x18, 2},
    {"intc", "level6", 0x1A, 2},
    {"intc", "level7", 0x1C, 2},
    {"intc", "pir", 0x24, 4},  // pending
    {"intc", "pir-low", 0x26, 2},

    {"i2c-dma", "control", 0x02, 2},
    {"i2c-dma", "length", 0x06, 2},
    {"i2c-dma", "addr-high", 0x08, 2},
    {"i2c-dma", "addr-low", 0x0A, 2},

    {"sim-dma", "control", 0x02, 2},
    {"sim-dma", "count", 0x06, 2},
    {"sim-dma", "addr-high", 0x08, 2},
    {"sim-dma", "addr-low", 0x0A, 2},

    {"dsp-port", "status", 0x03, 1},  // bit 0 the DSP can take a word, bit 1 a word is waiting
    {"dsp-port", "from-dsp", 0x06, 2},
    {"dsp-port", "to-dsp", 0x0A, 2},

    {"gpio", "data", 0x02, 2},
    {"gpio", "int-enable", 0x06, 2},
    {"gpio", "out", 0x0A, 2},

    {"i2c", "control", 0x03, 1},
    {"i2c", "status", 0x0B, 1},
    {"i2c", "data", 0x0F, 1},

    {"keypad", "config", 0x03, 1},
    {"keypad", "code", 0x07, 1},
    {"keypad", "status", 0x0B, 1},  // event status; written 0 acknowledges

    {"port2", "data", 0x02, 2},
    {"port2", "int", 0x0B, 1},

    {"rtc-control", "freeze", 0x03, 1},

    {"timer", "ctrl", 0x02, 2},  // bit 0 stop, bits 3/5/7/9 channel interrupt enable
    {"timer", "stat", 0x06, 2},  // bits 3/5/7/9 channel event; written 0 clears
    {"timer", "cnt", 0x0A, 2},   // free-running counter
    {"timer", "compare0", 0x0E, 2},
    {"timer", "compare1", 0x12, 2},
    {"timer", "compare2", 0x16, 2},
    {"timer", "compare3", 0x1A, 2},
    {"timer", "event", 0x1F, 1},  // bits 1-4 events of channels 0-3 (written 0 clears, 1 keeps)

    {"sim", "control", 0x02, 2},
    {"sim", "status", 0x06, 2},  // flags cleared by writing them 0
    {"sim", "rx", 0x0B, 1},
    {"sim", "tx", 0x0F, 1},
    {"sim", "divisor", 0x13, 1},
    {"sim", "waiting", 0x17, 1},

    {"pads", "input", 0x02, 2},
    {"pads", "int", 0x05, 1},  // bit 6 edge 1, bit 7 edge 2

    {"clock", "ctrl", 0x02, 2},  // low two bits: clock setting

    {"sleep-timer", "count-b", 0x02, 2},
    {"sleep-timer", "count-a", 0x06, 2},
    {"sleep-timer", "clock-32k", 0x0A, 2},
    {"sleep-timer", "status", 0x0E, 2},

    {"reset-power", "ctrl", 0x02, 2},
    {"reset-power", "pmu-line-ack", 0x07, 1},   // acknowledges the PMU's interrupt line
    {"reset-power", "watchdog", 0x0A, 2},       // writing restarts the watchdog with that time
    {"reset-power", "watchdog-ctrl", 0x0C, 2},  // bit 0 enable

    {"power-mode", "mode", 0x02, 2},

    {"time-base", "phase", 0x02, 2},  // frame phase 0 .. 19,999

    {"uart", "uscon2", 0x02, 1},
    {"uart", "uscon1", 0x03, 1},
    {"uart", "uscon3", 0x07, 1},
    {"uart", "ubcon", 0x0B, 1},
    {"uart", "ubregh", 0x0E, 1},
    {"uart", "ubregl", 0x0F, 1},
    {"uart", "usbuf", 0x13, 1},

    {"dma", "system", 0x60, 2},  // DMA system register

    {"cgu", "control", 0x00, 2},  // bit 7 SIM block clock
};

// A name missing from the tables: called only in constant evaluation, where a
// call to it is not a constant expression, so the lookup fails to compile.
void hw_chip_name_not_in_map();

consteval const hw_chip_window& hw_chip_window_named(std::string_view name) {
  for (const hw_chip_window& w : hw_chip_windows) {
    if (name == w.name) return w;
  }
  hw_chip_name_not_in_map();
  return hw_chip_windows[0];
}

consteval std::uint32_t hw_chip_base(std::string_view window) { return hw_chip_window_named(window).base; }
consteval std::uint32_t hw_chip_size(std::string_view window) { return hw_chip_window_named(window).size; }

// Offset of a register in its window (also of a layout's register).
consteval std::uint32_t hw_chip_offset(std::string_view block, std::string_view name) {
  for (const hw_chip_register& r : hw_chip_registers) {
    if (block == r.block && name == r.name) return r.offset;
  }
  hw_chip_name_not_in_map();
  return 0;
}

// Address of a register in a window (a register of the window's own or of its layout).
consteval std::uint32_t hw_chip_address(std::string_view window, std::string_view name) {
  const hw_chip_window& w = hw_chip_window_named(window);
  std::string_view layout = w.layout;
  for (const hw_chip_register& r : hw_chip_registers) {
    if ((window == r.block || (!layout.empty() && layout == r.block)) && name == r.name) return w.base + r.offset;
  }
  hw_chip_name_not_in_map();
  return 0;
}
