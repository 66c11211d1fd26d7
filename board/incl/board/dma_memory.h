// Host memory reachable by the board's DMA channels. On the target a channel
// holds the buffer's own 32-bit address; on the PC a buffer is host memory, so
// the firmware binds it with hw_dma_bind() and programs the 32-bit bus address
// it gets. A channel resolves the address when it starts, for the whole span
// it may touch; an address outside every binding, or a span longer than its
// binding, is refused (the channel reports a DMA error) and never reaches
// host memory.
#pragma once

#include <cstdint>

namespace board {

class DmaMemory {
 public:
  std::uint32_t bind(void* p, std::uint32_t len);
  // Host pointer for [addr, addr+len) or nullptr when not inside one binding.
  std::uint8_t* resolve(std::uint32_t addr, std::uint32_t len) const;
  static constexpr std::uint32_t kBase = 0x40000000;
  static constexpr unsigned kSlots = 16;
  static constexpr std::uint32_t kSlotSize = 0x00100000;

 private:
  struct Slot {
    std::uint8_t* p = nullptr;
    std::uint32_t len = 0;
  };
  Slot slots_[kSlots];
  unsigned next_ = 0;
};

// The one board's DMA memory (the_board().dma_memory).
DmaMemory& dma_memory();

}  // namespace board
