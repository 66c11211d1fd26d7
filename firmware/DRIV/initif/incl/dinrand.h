// Random numbers.
//
// `rand`/`srand` (the standard library interface) are the radio layer's
// generator for the users that rely on it (l23rrm.h). Numbers that must not
// be guessable from outside (the IP stack's sequence numbers and ports, message
// tokens) come from a separate source, seeded at start-up from what the board
// offers that differs from start to start (the PMU clock, the free-running
// timers, the power-on cause, the crash count) and stirred with the timer at
// every draw.
#pragma once

#include <cstddef>
#include "basictypes.h"

// Seeds the separate source (start-up, before the kernel runs; polled I2C).
void din7_0SeedEntropy();
// Mixes a value into the separate source (callers with fresh event timing).
void din7_2StirEntropy(u64 vp_Value);
// A 32-bit number of the separate source.
u32 din7_1EntropyRandom32();
// Fills a buffer from the separate source.
void din7_3EntropyBytes(u8* pp_Buffer, std::size_t vp_Length);
