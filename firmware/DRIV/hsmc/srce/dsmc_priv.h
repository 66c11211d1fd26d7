// Private declarations of the SIM interface driver.
#pragma once

#include "din3def.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "dsmc.h"
#include "heci.h"
#include "hsmc.h"
#include "hw.h"
#include "rtkgener.h"

// Error codes of the driver (module 0x21).
inline constexpr u32 DSMC_ERR_NO_STATUS = 0x21000000;
inline constexpr u32 DSMC_ERR_DMA_FAULT = 0x21000100;
inline constexpr u32 DSMC_ERR_DMA_UNEXPECTED = 0x21000101;

// The transmit word is the receive word plus DSMC_DMA_TX_DIR: 0x0200 | 0x0400 = 0x0600. A change
// to the receive word must be carried over to the transmit word.
inline constexpr u16 DSMC_DMA_RECEIVE = 0x0200, DSMC_DMA_TRANSMIT = 0x0600, DSMC_DMA_STOP = 0x0000;
inline constexpr u16 DSMC_DMA_RX_DONE = 0x0001, DSMC_DMA_FAULT = 0x0004, DSMC_DMA_TX_DONE = 0x0008,
                     DSMC_DMA_TX_DIR = 0x0400;
inline constexpr u16 DSMC_CGU_SIM = 0x0080;
inline constexpr u16 DSMC_PERIPHERAL_SIM = 0x1000;
// The mask follows the source number DIN_SIM_SOURCE, so renumbering the source moves this bit with
// it.
inline constexpr u16 DSMC_SIM_SOURCE_BIT = 1u << DIN_SIM_SOURCE;
inline constexpr u32 DSMC_TIMER_SOURCE_BIT = 1u << 4;
// Equals the divisor hsmc0_17Divisor gives for the default rate; the two values have to stay the
// same.
inline constexpr u8 DSMC_DEFAULT_DIVISOR = 186;
inline constexpr u8 DSMC_DEFAULT_WAITING_TIME = 30;
inline constexpr u16 DSMC_BAUD_BASE = 20;
inline constexpr u16 DSMC_STEPS_END = 2, DSMC_STEPS_SLEEP = 25, DSMC_STEPS_WAKE = 75;

void dsmc0_3Acknowledge();
void dsmc1_21SimClockOn(bool vp_On);
