#include "board/board.h"

#include "board/i2c_devices.h"
#include "board/memory_map.h"

namespace board {

namespace {
// Interim interrupt wiring, until the interrupt controller model exists: the
// frame timer's output drives the CPU's IRQ input directly. The controller will
// take this line as its source 14 and drive the CPU inputs itself.
void wire_interim_interrupts(Board& b) {
  b.frame_timer.irq_out = [&b](bool level) { b.cpu.set_irq(level); };
}
}  // namespace

Board::Board() {
  cpu.attach(&events);
  bus.map(map::kFrameTimerBase, map::kFrameTimerSize, &frame_timer, "frame timer");
  wire_interim_interrupts(*this);
}

void Board::reset() {
  cpu.reset();
  frame_timer.reset();
  flash.reset();  // the content stays: it is the flash
  events.reset();
}

Board& the_board() {
  static Board b;
  // Device models that live as long as the board attach themselves once.
  static bool attached = false;
  if (!attached) {
    attached = true;
    i2c_board();
  }
  return b;
}

}  // namespace board
