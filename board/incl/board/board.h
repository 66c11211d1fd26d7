// The simulated board: the clock with its event queue and the register bus.
// Device models register their windows on the bus and their timed behaviour on
// the event queue; the CPU context (fibers, interrupt lines) sits beside them.
#pragma once

#include "board/bus.h"
#include "board/clock.h"
#include "board/memory_map.h"
#include "board/cpu.h"
#include "board/nor_flash.h"
#include "board/uart.h"
#include "board/frame_timer.h"

namespace board {

struct Board {
  Board();
  EventQueue events;
  Bus bus;
  Cpu cpu;
  // Serial units: the DMA unit, the clock unit and UART1 (trace link), 26 MHz reference;
  // DMA channel 3 receives, 2 transmits; interrupt sources 5 status, 6 transmit,
  // 7 receive, 22 transmit DMA, 23 receive DMA.
  DmaUnit dma{bus, map::kDmaBase};
  Cgu cgu{bus, map::kCguBase};
  Uart uart1{bus, events, dma, UartConfig{"uart1", map::kUart1Base, 26'000'000, 3, 2, 5, 6, 7, 22, 23}};
  FrameTimer frame_timer{events};
  NorFlash flash{events, &bus, map::kFlashBase};  // mapped at kFlashBase
  // Power-on of the whole board (a fresh handset boot in the same process).
  void reset();
};

// The one board of this process (a reset of the handset is a fresh process).
Board& the_board();

}  // namespace board
