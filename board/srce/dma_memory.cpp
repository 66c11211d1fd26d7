#include "board/dma_memory.h"

namespace board {

std::uint32_t DmaMemory::bind(void* p, std::uint32_t len) {
  if (len > kSlotSize) len = kSlotSize;
  unsigned i = next_;
  next_ = (next_ + 1) % kSlots;
  slots_[i] = {static_cast<std::uint8_t*>(p), len};
  return kBase + i * kSlotSize;
}

std::uint8_t* DmaMemory::resolve(std::uint32_t addr, std::uint32_t len) const {
  if (addr < kBase || addr >= kBase + kSlots * kSlotSize) return nullptr;
  unsigned i = (addr - kBase) / kSlotSize;
  std::uint32_t off = (addr - kBase) % kSlotSize;
  const Slot& s = slots_[i];
  if (!s.p || off > s.len || len > s.len - off) return nullptr;
  return s.p + off;
}

}  // namespace board
