// The simulated board: the clock with its event queue and the register bus.
// Device models register their windows on the bus and their timed behaviour on
// the event queue; the CPU context (fibers, interrupt lines) sits beside them.
#pragma once

#include "board/bus.h"
#include "board/clock.h"
#include "board/memory_map.h"
#include "board/cpu.h"
#include "board/nor_flash.h"

namespace board {

struct Board {
  EventQueue events;
  Bus bus;
  Cpu cpu;
  NorFlash flash{events, &bus, map::kFlashBase};  // mapped at kFlashBase
};

// The one board of this process (a reset of the handset is a fresh process).
Board& the_board();

}  // namespace board
