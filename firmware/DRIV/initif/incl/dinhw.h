// Registers of the handset's hardware that the start-up, the interrupt layer
// and the error handler drive.
#pragma once

#include "dintypes.h"

// ---- Interrupt controller ---------------------------------------------------
// 32-bit registers hold the 29 sources; their low halves (sources 0-15) are
// the 16-bit registers at +2.
constexpr u32 DIN_INTC_IER = 0xFFFF8100;            // enable (u32); 0xFFFF8102 sources 0-15
constexpr u32 DIN_INTC_ICR = 0xFFFF8104;            // type, bit set = FIQ (u32)
constexpr u32 DIN_INTC_IID_IRQ = 0xFFFF8108;        // u8 source signalled on IRQ
constexpr u32 DIN_INTC_IID_FIQ = 0xFFFF8109;        // u8 source signalled on FIQ
constexpr u32 DIN_INTC_IMR = 0xFFFF8117;            // u8 current mask level
constexpr u32 DIN_INTC_PIR = 0xFFFF8124;            // pending (u32); 0xFFFF8126 sources 0-15
constexpr u32 DIN_INTC_PIR_LOW = DIN_INTC_PIR + 2;  // u16 pending, sources 0-15
// Level registers: one u16 per four sources.
constexpr u32 a_din_IntcLevelReg[8] = {0xFFFF810C, 0xFFFF810E, 0xFFFF8110, 0xFFFF8112,
                                       0xFFFF8114, 0xFFFF8118, 0xFFFF811A, 0xFFFF811C};
constexpr u8 DIN_NB_INT_SOURCES = 29;
constexpr u8 DIN_LEVEL_MAX = 7;

// ---- Timer unit (two timers, four compare channels each; source 4) ------------
constexpr u32 DIN_TIMER0 = 0xFFFF8900;
constexpr u32 DIN_TIMER1 = 0xFFFF9700;
constexpr u32 DIN_TIMER_CTRL = 0x02;  // bit 0 stop, bits 3/5/7/9 channel interrupt enable
constexpr u32 DIN_TIMER_STAT = 0x06;  // bits 3/5/7/9 channel event; written 0 clears
constexpr u32 DIN_TIMER_CNT = 0x0A;   // free-running counter
constexpr u32 a_din_TimerCompare[4] = {0x0E, 0x12, 0x16, 0x1A};
constexpr u32 DIN_TIMER_EVENT = 0x1F;  // u8: bits 1-4 events of channels 0-3 (written 0 clears, 1 keeps)
constexpr u8 DIN_TIMER_EVENT_CH0 = 0x02, DIN_TIMER_EVENT_CH1 = 0x04, DIN_TIMER_EVENT_CH2 = 0x08,
             DIN_TIMER_EVENT_CH3 = 0x10;
constexpr u16 DIN_TIMER_STOP = 0x0001;
constexpr u16 DIN_TIMER_CH0 = 0x0008, DIN_TIMER_CH1 = 0x0020, DIN_TIMER_CH2 = 0x0080, DIN_TIMER_CH3 = 0x0200;

// ---- Reset, power and watchdog ----------------------------------------------
constexpr u32 DIN_RESET_POWER_CTRL = 0xFFFF9402;  // u16
constexpr u16 DIN_RPC_WATCHDOG_RESET = 0x0040;    // the last reset came from the watchdog
constexpr u16 DIN_RPC_POWER_OFF = 0x0020;
constexpr u16 DIN_RPC_EXT_RESET = 0x0400;  // external reset line
constexpr u32 DIN_WATCHDOG = 0xFFFF940A;   // u16: writing restarts it with that time
constexpr u16 DIN_WATCHDOG_KICK = 0x3FFF;
constexpr u32 DIN_WATCHDOG_CTRL = 0xFFFF940C;  // u16: bit 0 enable
// u8: written with DIN_PMU_LINE_ACK_VALUE once the PMU's interrupt (on-key,
// low battery) has been acknowledged in the PMU.
constexpr u32 DIN_PMU_LINE_ACK = 0xFFFF9407;
constexpr u8 DIN_PMU_LINE_ACK_VALUE = 0xA5;
constexpr u16 DIN_WATCHDOG_SHORTEST = 0x0200;

// ---- UART0 (t_UART byte registers) ---------------------------------------------
constexpr u32 DIN_UART0 = 0xFFFFA000;
constexpr u32 DIN_UART1 = 0xFFFFA040;
constexpr u32 DIN_USCON2 = 0x02, DIN_USCON1 = 0x03, DIN_USCON3 = 0x07, DIN_UBCON = 0x0B;
constexpr u32 DIN_UBREGH = 0x0E, DIN_UBREGL = 0x0F, DIN_USBUF = 0x13;
constexpr u8 DIN_USCON1_RX_READY = 0x01, DIN_USCON1_TX_READY = 0x02, DIN_USCON1_RX_ENABLE = 0x10;
constexpr u8 DIN_UBCON_BAUD_ON = 0x02;
// Polling rounds of one character time at 115,200 baud (a round is 4 cycles of 13 MHz).
constexpr u32 DIN_UART_CHAR_ROUNDS = 300;
// Handshake rate: 115,200 baud from the 13 MHz reference (reload -7).
constexpr u16 DIN_UART0_HANDSHAKE_RELOAD = 0xFFF9;

// ---- Pads, ports, clock, memory controller ------------------------------------
constexpr u32 DIN_PAD_INPUT = 0xFFFF9002;  // u16; bit 5 checked for the power-on cause
constexpr u32 DIN_PAD_INT = 0xFFFF9005;    // u8; bit 6 edge 1, bit 7 edge 2
constexpr u32 DIN_PORT_DATA = 0xFFFF8402;  // u16 port registers
constexpr u32 DIN_PORT_INT_ENABLE = 0xFFFF8406;
constexpr u32 DIN_PORT_OUT = 0xFFFF840A;
constexpr u16 DIN_PORT_LCD_RESET = 0x0002;  // display reset pad (low = reset)
constexpr u16 DIN_PORT_LCD_ON = 0x0004;     // display supply pad
constexpr u16 DIN_PORT_BACKLIGHT = 0x0040;  // backlight outputs
constexpr u16 DIN_PORT_TAT_PAD = 0x0100;    // pad switched for the test tool in the 'O' start
constexpr u32 DIN_CLOCK_CTRL = 0xFFFF9102;  // u16, low two bits: clock setting
constexpr u32 DIN_EMC_CS0 = 0xFFFF8000;     // external memory controller chip-select timings
constexpr u32 DIN_EMC_CS3 = 0xFFFF8006;     // u16, chip select 3
// Keypad block (interrupt source 3): u8 interrupt flags, cleared before the source is enabled.
constexpr u32 DIN_KEYPAD_INT = 0xFFFF860B;
// Second port block: u16 data, u8 interrupt flags.
constexpr u32 DIN_PORT2_DATA = 0xFFFF8702;
constexpr u32 DIN_PORT2_INT = 0xFFFF870B;
constexpr u32 DIN_POWER_MODE = 0xFFFF9502;       // u16
constexpr u16 DIN_POWER_MODE_KEYLIGHT = 0x0004;  // keypad backlight output

// ---- SIM interface (SIM UART block and its DMA channel; sources 11 and 27) ------
constexpr u32 DIN_SIM = 0xFFFF8C00;
constexpr u32 DIN_SIM_CONTROL = DIN_SIM + 0x02;  // u16
constexpr u32 DIN_SIM_STATUS = DIN_SIM + 0x06;   // u16, flags cleared by writing them 0
constexpr u32 DIN_SIM_RX = DIN_SIM + 0x0B;       // u8
constexpr u32 DIN_SIM_TX = DIN_SIM + 0x0F;       // u8
constexpr u32 DIN_SIM_DIVISOR = DIN_SIM + 0x13;  // u8
constexpr u32 DIN_SIM_WAITING = DIN_SIM + 0x17;  // u8
constexpr u32 DIN_SIM_DMA = 0xFFFF8270;
constexpr u32 DIN_SIM_DMA_CONTROL = DIN_SIM_DMA + 0x02;  // u16
constexpr u32 DIN_SIM_DMA_COUNT = DIN_SIM_DMA + 0x06;    // u16
constexpr u32 DIN_SIM_DMA_ADDR_HIGH = DIN_SIM_DMA + 0x08;
constexpr u32 DIN_SIM_DMA_ADDR_LOW = DIN_SIM_DMA + 0x0A;
constexpr u32 DIN_DMA_SYSTEM = 0xFFFFA160;          // u16: bits 0-1 held clear while a channel is started
constexpr u32 DIN_CGU_CONTROL = 0xFFFFA200;         // u16: bit 7 SIM block clock
constexpr u32 DIN_PERIPHERAL_CONTROL = 0xFFFF800A;  // u16: bit 12 SIM block released
constexpr u32 DIN_TIMER_MASK = 0x1F;                // u8 in a timer's window: bit 1 channel 0 event
constexpr u8 DIN_SIM_SOURCE = 11, DIN_SIM_DMA_SOURCE = 27;

// ---- I2C (power-management unit) -----------------------------------------------
constexpr u32 DIN_I2C_CONTROL = 0xFFFF8503;  // u8: bit 7 reset line of the bus devices
constexpr u8 DIN_I2C_RESET_LINE = 0x80;
constexpr u8 DIN_PMU_I2C_ADDRESS = 0x12;
