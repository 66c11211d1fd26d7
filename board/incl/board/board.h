// The simulated board: the clock with its event queue and the register bus.
// Device models register their windows on the bus and their timed behaviour on
// the event queue; the CPU context (fibers, interrupt lines) sits beside them.
#pragma once

#include "board/bus.h"
#include "board/clock.h"
#include "board/memory_map.h"
#include "board/cpu.h"
#include "board/frame_timer.h"
#include "board/nor_flash.h"

namespace board {

struct Board {
  Board();
  EventQueue events;
  Bus bus;
  Cpu cpu;
  FrameTimer frame_timer{events};
  NorFlash flash{events, &bus, map::kFlashBase};  // mapped at kFlashBase
  // Power-on of the whole board (a fresh handset boot in the same process).
  void reset();
};

// The one board of this process (a reset of the handset is a fresh process).
Board& the_board();

}  // namespace board
