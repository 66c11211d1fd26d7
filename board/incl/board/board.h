// The simulated board, one object: the clock with its event queue, the
// register bus, the processor and every device model, built in dependency
// order (a part is built after the parts it is wired to) and mapped on the bus
// from the window tables of the memory map. Device models register their
// timed behaviour on the event queue.
#pragma once

#include <atomic>

#include "board/bus.h"
#include "board/clock.h"
#include "board/memory_map.h"
#include "board/cpu.h"
#include "board/nor_flash.h"
#include "board/uart.h"
#include "board/frame_timer.h"
#include "board/dma_memory.h"
#include "board/audio_out.h"
#include "board/dsp.h"
#include "board/i2c_devices.h"
#include "board/lcd.h"
#include "board/sim.h"
#include "board/sysdev.h"

namespace board {

struct Board {
  Board();
  EventQueue events;
  Bus bus;
  Cpu cpu;
  // Host buffers reachable by the DMA channels (hw_dma_bind).
  DmaMemory dma_memory;
  // Serial units: the DMA unit, the clock unit and UART1 (trace link), 26 MHz reference;
  // DMA channel 3 receives, 2 transmits; interrupt sources 5 status, 6 transmit,
  // 7 receive, 22 transmit DMA, 23 receive DMA.
  DmaUnit dma{bus, map::kDmaBase, dma_memory};
  Cgu cgu{bus, map::kCguBase};
  Uart uart1{bus, events, dma, UartConfig{"uart1", map::kUart1Base, 26'000'000, 3, 2, 5, 6, 7, 22, 23}};
  FrameTimer frame_timer{events};
  NorFlash flash{events, &bus, map::kFlashBase};  // mapped at kFlashBase
  // The I2C bus with its devices, then the system devices, which wire the
  // interrupt outputs of everything above to the interrupt controller.
  I2cBoard i2c{events, bus, dma_memory};
  // The SIM interface (the PMU's card registers and interrupt line pass through it).
  SimInterface sim{events, bus, i2c.pmu};
  // What the handset plays on its earpiece, loudspeaker and headset.
  AudioOutputs audio{i2c.amplifier};
  // The DSP (host port, time base, tone generator).
  Dsp dsp;
  // The LCD controller and its panel.
  LcdController lcd{events};
  SystemDevices system{*this};
  // Power-on of the whole board (a fresh handset boot in the same process).
  void reset();
};

// The one board of this process (a reset of the handset is a fresh process),
// built at its first use. Register accesses reach it on every call: once
// built it is one load away, without the guard of a function-local static.
namespace detail {
extern std::atomic<Board*> g_board;
Board& build_board();
}  // namespace detail
inline Board& the_board() {
  Board* b = detail::g_board.load(std::memory_order_acquire);
  return b != nullptr ? *b : detail::build_board();
}

}  // namespace board
