// Basic types and section markers of the start-up, interrupt and error code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"

// The protected RAM section: state that survives a watchdog reset (cleared
// only by a power-on start, din2_0InitRam). Any module may place a variable
// here; the section is one contiguous region.
#define DIN_PROTECTED_RAM __attribute__((section("din_protected_ram"), used))

// RAM that start-up reads before it initialises RAM: after a watchdog reset it
// still holds what it held at the reset (error-handler flag, histories), and
// din2_0InitRam then clears it like all other data.
#define DIN_RESET_RAM __attribute__((section("din_reset_ram"), used))
