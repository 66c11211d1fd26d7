// Registers of the handset's hardware that the start-up, the interrupt layer
// and the error handler drive, under their names here; the addresses come from
// the chip's register map.
#pragma once

#include "dintypes.h"
#include "hw_chip.h"

// ---- Interrupt controller ---------------------------------------------------
// 32-bit registers hold the 29 sources; their low halves (sources 0-15) are
// the 16-bit registers at +2.
constexpr u32 DIN_INTC_IER = hw_chip_address("intc", "ier");          // enable (u32); +2 sources 0-15
constexpr u32 DIN_INTC_ICR = hw_chip_address("intc", "icr");          // type, bit set = FIQ (u32)
constexpr u32 DIN_INTC_IID_IRQ = hw_chip_address("intc", "iid-irq");  // u8 source signalled on IRQ
constexpr u32 DIN_INTC_IID_FIQ = hw_chip_address("intc", "iid-fiq");  // u8 source signalled on FIQ
constexpr u32 DIN_INTC_IMR = hw_chip_address("intc", "imr");          // u8 current mask level
constexpr u32 DIN_INTC_PIR = hw_chip_address("intc", "pir");          // pending (u32); +2 sources 0-15
constexpr u32 DIN_INTC_PIR_LOW = hw_chip_address("intc", "pir-low");  // u16 pending, sources 0-15
// Level registers: one u16 per four sources.
constexpr u32 a_din_IntcLevelReg[8] = {hw_chip_address("intc", "level0"), hw_chip_address("intc", "level1"),
                                       hw_chip_address("intc", "level2"), hw_chip_address("intc", "level3"),
                                       hw_chip_address("intc", "level4"), hw_chip_address("intc", "level5"),
                                       hw_chip_address("intc", "level6"), hw_chip_address("intc", "level7")};
constexpr u8 DIN_NB_INT_SOURCES = 29;
constexpr u8 DIN_LEVEL_MAX = 7;

// ---- Timer unit (two timers, four compare channels each; source 4) ------------
// Register offsets within either timer's window.
constexpr u32 DIN_TIMER0 = hw_chip_base("timer0");
constexpr u32 DIN_TIMER1 = hw_chip_base("timer1");
constexpr u32 DIN_TIMER_CTRL = hw_chip_offset("timer", "ctrl");  // bit 0 stop, bits 3/5/7/9 channel interrupt enable
constexpr u32 DIN_TIMER_STAT = hw_chip_offset("timer", "stat");  // bits 3/5/7/9 channel event; written 0 clears
constexpr u32 DIN_TIMER_CNT = hw_chip_offset("timer", "cnt");    // free-running counter
constexpr u32 a_din_TimerCompare[4] = {hw_chip_offset("timer", "compare0"), hw_chip_offset("timer", "compare1"),
                                       hw_chip_offset("timer", "compare2"), hw_chip_offset("timer", "compare3")};
// u8: bits 1-4 events of channels 0-3 (written 0 clears, 1 keeps)
constexpr u32 DIN_TIMER_EVENT = hw_chip_offset("timer", "event");
constexpr u8 DIN_TIMER_EVENT_CH0 = 0x02, DIN_TIMER_EVENT_CH1 = 0x04, DIN_TIMER_EVENT_CH2 = 0x08,
             DIN_TIMER_EVENT_CH3 = 0x10;
constexpr u16 DIN_TIMER_STOP = 0x0001;
constexpr u16 DIN_TIMER_CH0 = 0x0008, DIN_TIMER_CH1 = 0x0020, DIN_TIMER_CH2 = 0x0080, DIN_TIMER_CH3 = 0x0200;

// ---- Reset, power and watchdog ----------------------------------------------
constexpr u32 DIN_RESET_POWER_CTRL = hw_chip_address("reset-power", "ctrl");  // u16
constexpr u16 DIN_RPC_WATCHDOG_RESET = 0x0040;                                // the last reset came from the watchdog
constexpr u16 DIN_RPC_POWER_OFF = 0x0020;
constexpr u16 DIN_RPC_EXT_RESET = 0x0400;                                 // external reset line
constexpr u32 DIN_WATCHDOG = hw_chip_address("reset-power", "watchdog");  // u16: writing restarts it with that time
constexpr u16 DIN_WATCHDOG_KICK = 0x3FFF;
constexpr u32 DIN_WATCHDOG_CTRL = hw_chip_address("reset-power", "watchdog-ctrl");  // u16: bit 0 enable
// u8: written with DIN_PMU_LINE_ACK_VALUE once the PMU's interrupt (on-key,
// low battery) has been acknowledged in the PMU.
constexpr u32 DIN_PMU_LINE_ACK = hw_chip_address("reset-power", "pmu-line-ack");
constexpr u8 DIN_PMU_LINE_ACK_VALUE = 0xA5;
constexpr u16 DIN_WATCHDOG_SHORTEST = 0x0200;

// ---- UART0 (t_UART byte registers) ---------------------------------------------
constexpr u32 DIN_UART0 = hw_chip_base("uart0");
constexpr u32 DIN_UART1 = hw_chip_base("uart1");
// Register offsets within either UART's window.
constexpr u32 DIN_USCON2 = hw_chip_offset("uart", "uscon2"), DIN_USCON1 = hw_chip_offset("uart", "uscon1"),
              DIN_USCON3 = hw_chip_offset("uart", "uscon3"), DIN_UBCON = hw_chip_offset("uart", "ubcon");
constexpr u32 DIN_UBREGH = hw_chip_offset("uart", "ubregh"), DIN_UBREGL = hw_chip_offset("uart", "ubregl"),
              DIN_USBUF = hw_chip_offset("uart", "usbuf");
constexpr u8 DIN_USCON1_RX_READY = 0x01, DIN_USCON1_TX_READY = 0x02, DIN_USCON1_RX_ENABLE = 0x10;
constexpr u8 DIN_UBCON_BAUD_ON = 0x02;
// Polling rounds of one character time at 115,200 baud (a round is 4 cycles of 13 MHz).
constexpr u32 DIN_UART_CHAR_ROUNDS = 300;
// Handshake rate: 115,200 baud from the 13 MHz reference (reload -7).
constexpr u16 DIN_UART0_HANDSHAKE_RELOAD = 0xFFF9;

// ---- Pads, ports, clock, memory controller ------------------------------------
constexpr u32 DIN_PAD_INPUT = hw_chip_address("pads", "input");  // u16; bit 5 checked for the power-on cause
constexpr u32 DIN_PAD_INT = hw_chip_address("pads", "int");      // u8; bit 6 edge 1, bit 7 edge 2
constexpr u32 DIN_PORT_DATA = hw_chip_address("gpio", "data");   // u16 port registers
constexpr u32 DIN_PORT_INT_ENABLE = hw_chip_address("gpio", "int-enable");
constexpr u32 DIN_PORT_OUT = hw_chip_address("gpio", "out");
constexpr u16 DIN_PORT_LCD_RESET = 0x0002;                          // display reset pad (low = reset)
constexpr u16 DIN_PORT_LCD_ON = 0x0004;                             // display supply pad
constexpr u16 DIN_PORT_BACKLIGHT = 0x0040;                          // backlight outputs
constexpr u16 DIN_PORT_TAT_PAD = 0x0100;                            // pad switched for the test tool in the 'O' start
constexpr u32 DIN_CLOCK_CTRL = hw_chip_address("clock", "ctrl");    // u16, low two bits: clock setting
constexpr u32 DIN_EMC_CS0 = hw_chip_address("sysconf", "emc-cs0");  // external memory controller chip-select timings
constexpr u32 DIN_EMC_CS3 = hw_chip_address("sysconf", "emc-cs3");  // u16, chip select 3
// Keypad block (interrupt source 3): u8 interrupt flags, cleared before the source is enabled.
constexpr u32 DIN_KEYPAD_INT = hw_chip_address("keypad", "status");
// Second port block: u16 data, u8 interrupt flags.
constexpr u32 DIN_PORT2_DATA = hw_chip_address("port2", "data");
constexpr u32 DIN_PORT2_INT = hw_chip_address("port2", "int");
constexpr u32 DIN_POWER_MODE = hw_chip_address("power-mode", "mode");  // u16
constexpr u16 DIN_POWER_MODE_KEYLIGHT = 0x0004;                        // keypad backlight output

// ---- SIM interface (SIM UART block and its DMA channel; sources 11 and 27) ------
constexpr u32 DIN_SIM = hw_chip_base("sim");
constexpr u32 DIN_SIM_CONTROL = hw_chip_address("sim", "control");  // u16
constexpr u32 DIN_SIM_STATUS = hw_chip_address("sim", "status");    // u16, flags cleared by writing them 0
constexpr u32 DIN_SIM_RX = hw_chip_address("sim", "rx");            // u8
constexpr u32 DIN_SIM_TX = hw_chip_address("sim", "tx");            // u8
constexpr u32 DIN_SIM_DIVISOR = hw_chip_address("sim", "divisor");  // u8
constexpr u32 DIN_SIM_WAITING = hw_chip_address("sim", "waiting");  // u8
constexpr u32 DIN_SIM_DMA = hw_chip_base("sim-dma");
constexpr u32 DIN_SIM_DMA_CONTROL = hw_chip_address("sim-dma", "control");  // u16
constexpr u32 DIN_SIM_DMA_COUNT = hw_chip_address("sim-dma", "count");      // u16
constexpr u32 DIN_SIM_DMA_ADDR_HIGH = hw_chip_address("sim-dma", "addr-high");
constexpr u32 DIN_SIM_DMA_ADDR_LOW = hw_chip_address("sim-dma", "addr-low");
// u16: bits 0-1 held clear while a channel is started
constexpr u32 DIN_DMA_SYSTEM = hw_chip_address("dma", "system");
constexpr u32 DIN_CGU_CONTROL = hw_chip_address("cgu", "control");  // u16: bit 7 SIM block clock
constexpr u32 DIN_PERIPHERAL_CONTROL =
    hw_chip_address("sysconf", "peripheral-control");             // u16: bit 12 SIM block released
constexpr u32 DIN_TIMER_MASK = hw_chip_offset("timer", "event");  // u8 in a timer's window: bit 1 channel 0 event
constexpr u8 DIN_SIM_SOURCE = 11, DIN_SIM_DMA_SOURCE = 27;

// ---- I2C (power-management unit) -----------------------------------------------
constexpr u32 DIN_I2C_CONTROL = hw_chip_address("i2c", "control");  // u8: bit 7 reset line of the bus devices
constexpr u8 DIN_I2C_RESET_LINE = 0x80;
constexpr u8 DIN_PMU_I2C_ADDRESS = 0x12;
