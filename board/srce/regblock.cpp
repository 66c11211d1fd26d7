#include "board/regblock.h"

#include <algorithm>
#include <memory>

namespace board {

void RegisterBlock::add(std::uint32_t offset, unsigned size, Getter get, Setter set) {
  regs_.push_back({offset, size, std::move(get), std::move(set)});
  if (offset + size > byte_reg_.size()) byte_reg_.resize(offset + size, 0);
  const auto index = static_cast<std::uint16_t>(regs_.size());
  if (regs_.size() >= 0xFFFF) overlapping_ = true;  // beyond the index: the walk serves them all
  for (std::uint32_t a = offset; a < offset + size; ++a) {
    if (byte_reg_[a] != 0) overlapping_ = true;
    byte_reg_[a] = index;
  }
}

unsigned RegisterBlock::reached(std::uint32_t offset, unsigned width, std::uint16_t (&found)[4]) const {
  unsigned n = 0;
  for (std::uint32_t a = offset; a < offset + width && a < byte_reg_.size(); ++a) {
    const std::uint16_t r = byte_reg_[a];
    if (r == 0 || (n > 0 && found[n - 1] == r - 1)) continue;
    found[n++] = static_cast<std::uint16_t>(r - 1);
  }
  // Bytes of one register are contiguous; registers are visited in the order they were added.
  std::sort(found, found + n);
  return n;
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
  if (!overlapping_) {
    for (std::uint32_t a = offset; a < offset + width; ++a)
      if (a >= byte_reg_.size() || byte_reg_[a] == 0) return false;
    return true;
  }
  for (std::uint32_t a = offset; a < offset + width; ++a) {
    bool held = false;
    for (const Reg& r : regs_) held = held || (a >= r.offset && a < r.offset + r.size);
    if (!held) return false;
  }
  return true;
}

namespace {
constexpr std::uint32_t width_mask(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
}  // namespace

// Byte i of an access (0 = most significant) lies at offset + i. For each
// register overlapping the access, the overlapping bytes are moved between the
// access value and the register value, both big-endian.
std::uint32_t RegisterBlock::read(std::uint32_t offset, unsigned width) {
  std::uint16_t found[4];
  unsigned n = 0;
  const bool indexed = !overlapping_ && width <= 4;
  if (indexed) {
    if (offset < byte_reg_.size() && byte_reg_[offset] != 0) {
      const Reg& r = regs_[byte_reg_[offset] - 1];
      if (r.offset == offset && r.size == width) return r.get ? r.get() & width_mask(width) : 0;
    }
    n = reached(offset, width, found);
  }
  std::uint32_t result = 0;
  for (std::size_t k = 0; k < (indexed ? n : regs_.size()); ++k) {
    const Reg& r = regs_[indexed ? found[k] : k];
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
  std::uint16_t found[4];
  unsigned n = 0;
  const bool indexed = !overlapping_ && width <= 4;
  if (indexed) {
    if (offset < byte_reg_.size() && byte_reg_[offset] != 0) {
      const Reg& r = regs_[byte_reg_[offset] - 1];
      if (r.offset == offset && r.size == width) {
        if (r.set) r.set(value & width_mask(width), width_mask(width));
        return;
      }
    }
    n = reached(offset, width, found);
  }
  for (std::size_t k = 0; k < (indexed ? n : regs_.size()); ++k) {
    const Reg& r = regs_[indexed ? found[k] : k];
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
