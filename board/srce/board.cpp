#include "board/board.h"

#include <new>

#include "board/dsp.h"
#include "board/i2c_devices.h"
#include "board/lcd.h"
#include "board/memory_map.h"
#include "board/renew.h"
#include "board/sim.h"
#include "board/sysdev.h"

namespace board {

// The frame timer's output is source 14 of the interrupt controller (the
// system devices wire it when they attach).
Board::Board() {
  cpu.attach(&events);
  bus.map(map::kFrameTimerBase, map::kFrameTimerSize, &frame_timer, "frame-timer");
  bus.map(map::kLcdBase, map::kLcdSize, &lcd, "lcd");
  dsp.map_windows(bus);
  // The codec's converter reads the battery model's channels.
  dsp.adc_source = [this](unsigned channel) { return i2c.pmu.battery().adc_code(channel); };
  // The crystal sits beside the thermistor: both see the battery model's temperature.
  dsp.crystal_temperature_mdeg = [this] { return i2c.pmu.battery().temperature_mdeg(); };
}

void Board::reset() {
  cpu.reset();
  frame_timer.reset();
  dma.reset();
  cgu.reset();
  uart1.reset();
  sim.reset();
  dsp.reset();
  flash.reset();  // the content stays: it is the flash
  events.reset();
  system.reset_all();
  lcd.reset();
}

namespace detail {
std::atomic<Board*> g_board{nullptr};
Board& build_board() {
  static Board b;
  g_board.store(&b, std::memory_order_release);
  return b;
}
}  // namespace detail

namespace {
unsigned g_renewals = 0;
}  // namespace

unsigned board_renewals() { return g_renewals; }

void renew_board() {
  Board& b = the_board();
  ++g_renewals;
  // At the same address: what holds a reference to a part of the board holds the new part.
  b.~Board();
  new (&b) Board();
}

DmaMemory& dma_memory() { return the_board().dma_memory; }

}  // namespace board
