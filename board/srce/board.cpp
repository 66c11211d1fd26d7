#include "board/board.h"

#include "board/dsp.h"
#include "board/i2c_devices.h"
#include "board/memory_map.h"
#include "board/sim.h"
#include "board/sysdev.h"

namespace board {

// The frame timer's output is source 14 of the interrupt controller (the
// system devices wire it when they attach).
Board::Board() {
  cpu.attach(&events);
  bus.map(map::kFrameTimerBase, map::kFrameTimerSize, &frame_timer, "frame timer");
}

void Board::reset() {
  cpu.reset();
  frame_timer.reset();
  dma.reset();
  cgu.reset();
  uart1.reset();
  sim_board().reset();
  dsp_board().reset();
  flash.reset();  // the content stays: it is the flash
  events.reset();
  sys().reset_all();
}

Board& the_board() {
  static Board b;
  // Device models that live as long as the board attach themselves once.
  static bool attached = false;
  if (!attached) {
    attached = true;
    i2c_board();
    sys();
    sim_board();
    dsp_board();
  }
  return b;
}

}  // namespace board
