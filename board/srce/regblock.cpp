#include "board/regblock.h"

#include <memory>

namespace board {

void RegisterBlock::add(std::uint32_t offset, unsigned size, Getter get, Setter set) {
  regs_.push_back({offset, size, std::move(get), std::move(set)});
}

std::uint32_t* RegisterBlock::add_plain(std::uint32_t offset, unsigned size, std::uint32_t initial) {
  plain_.push_back(std::make_unique<std::uint32_t>(initial));
  std::uint32_t* p = plain_.back().get();
  std::uint32_t width_mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
  add(
      offset, size, [p] { return *p; },
      [p, width_mask](std::uint32_t v, std::uint32_t m) { *p = merge(*p, v, m) & width_mask; });
  return p;
}

bool RegisterBlock::decodes(std::uint32_t offset, unsigned width) const {
  for (std::uint32_t a = offset; a < offset + width; ++a) {
    bool held = false;
    for (const Reg& r : regs_) held = held || (a >= r.offset && a < r.offset + r.size);
    if (!held) return false;
  }
  return true;
}

// Byte i of an access (0 = most significant) lies at offset + i. For each
// register overlapping the access, the overlapping bytes are moved between the
// access value and the register value, both big-endian.
std::uint32_t RegisterBlock::read(std::uint32_t offset, unsigned width) {
  std::uint32_t result = 0;
  for (const Reg& r : regs_) {
    if (offset >= r.offset + r.size || r.offset >= offset + width) continue;
    std::uint32_t v = r.get ? r.get() : 0;
    for (unsigned i = 0; i < width; ++i) {
      std::uint32_t a = offset + i;
      if (a < r.offset || a >= r.offset + r.size) continue;
      unsigned rshift = 8 * (r.size - 1 - (a - r.offset));
      unsigned ashift = 8 * (width - 1 - i);
      result |= ((v >> rshift) & 0xFF) << ashift;
    }
  }
  return result;
}

void RegisterBlock::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  for (const Reg& r : regs_) {
    if (offset >= r.offset + r.size || r.offset >= offset + width) continue;
    std::uint32_t v = 0;
    std::uint32_t m = 0;
    for (unsigned i = 0; i < width; ++i) {
      std::uint32_t a = offset + i;
      if (a < r.offset || a >= r.offset + r.size) continue;
      unsigned rshift = 8 * (r.size - 1 - (a - r.offset));
      unsigned ashift = 8 * (width - 1 - i);
      v |= ((value >> ashift) & 0xFF) << rshift;
      m |= 0xFFu << rshift;
    }
    if (r.set) r.set(v, m);
  }
}

}  // namespace board
