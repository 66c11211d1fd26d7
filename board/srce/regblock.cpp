/*
 * Maps accesses at byte offsets onto registers that supply a getter and a setter, splitting or
 * joining bytes when an access does not match one register. Registration fills a byte map holding,
 * for each offset, the 1-based position of its register, with 0 for a gap. Partial reads and
 * writes ask reach() for the registers touched and visit them in the order they were added. Once
 * two registers share a byte the map is abandoned and the whole list is walked instead.
 */
#include "board/regblock.h"

#include <memory>
#include <utility>

namespace board {

namespace {
// Width 4 is a separate case because shifting a 32-bit value by 32 is undefined; width 2 gives
// 0xFFFF.
constexpr std::uint32_t width_mask(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
}  // namespace

void RegisterBlock::add(std::uint32_t offset, unsigned size, Getter get, Setter set) {
  regs_.push_back({offset, size, std::move(get), std::move(set)});
  if (offset + size > byte_reg_.size()) byte_reg_.resize(offset + size, 0);
  // Taken after the push, so the first register gets 1 and 0 stays free to mean a gap.
  const auto index = static_cast<std::uint16_t>(regs_.size());
  if (regs_.size() >= 0xFFFF) overlapping_ = true;  // beyond the index: the walk serves them all
  for (std::uint32_t a = offset; a < offset + size; ++a) {
    if (byte_reg_[a] != 0) overlapping_ = true;
    byte_reg_[a] = index;
  }
}

RegisterBlock::Reach RegisterBlock::reach(std::uint32_t offset, unsigned width) const {
  Reach r;
  if (overlapping_ || width > 4) {
    r.walk = true;
    return r;
  }
  for (std::uint32_t a = offset; a < offset + width && a < byte_reg_.size(); ++a) {
    const std::uint16_t i = byte_reg_[a];
    // Comparing with the last hit is enough to drop repeats, since no registers overlap here. With
    // two 2-byte registers at 0 and 2, a 4-byte access sees 1, 1, 2, 2 and finds positions 0 and
    // 1.
    if (i == 0 || (r.n > 0 && r.found[r.n - 1] == i - 1)) continue;
    r.found[r.n++] = static_cast<std::uint16_t>(i - 1);
  }
  // Bytes of one register are contiguous; registers are visited in the order
  // they were added (an insertion sort of at most four).
  for (unsigned k = 1; k < r.n; ++k)
    for (unsigned j = k; j > 0 && r.found[j - 1] > r.found[j]; --j) std::swap(r.found[j - 1], r.found[j]);
  return r;
}

std::uint32_t* RegisterBlock::add_plain(std::uint32_t offset, unsigned size, std::uint32_t initial) {
  // Allocated separately so the address held by the lambdas and the caller survives growth of
  // plain_; the block owns the value.
  plain_.push_back(std::make_unique<std::uint32_t>(initial));
  std::uint32_t* p = plain_.back().get();
  const std::uint32_t mask = width_mask(size);
  add(
      offset, size, [p] { return *p; }, [p, mask](std::uint32_t v, std::uint32_t m) { *p = merge(*p, v, m) & mask; });
  return p;
}

// True when no byte of the access falls in a gap; read() itself fills gaps with zeros.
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

// Byte i of an access (0 = most significant) lies at offset + i. For each
// register overlapping the access, the overlapping bytes are moved between the
// access value and the register value, both big-endian.
std::uint32_t RegisterBlock::read(std::uint32_t offset, unsigned width) {
  if (const Reg* r = exact(offset, width)) return r->get ? r->get() & width_mask(width) : 0;
  const Reach reached = reach(offset, width);
  std::uint32_t result = 0;
  for (std::size_t k = 0; k < reached.count(regs_.size()); ++k) {
    const Reg& r = regs_[reached.index(k)];
    if (offset >= r.offset + r.size || r.offset >= offset + width) continue;
    // The getter runs once per touched register, even if a single byte of it is wanted.
    std::uint32_t v = r.get ? r.get() : 0;
    for (unsigned i = 0; i < width; ++i) {
      std::uint32_t a = offset + i;
      if (a < r.offset || a >= r.offset + r.size) continue;
      // A 1-byte read at 4 from a 2-byte register at 4 holding 0x1234 has rshift 8 and ashift 0,
      // giving 0x12.
      unsigned rshift = 8 * (r.size - 1 - (a - r.offset));
      unsigned ashift = 8 * (width - 1 - i);
      result |= ((v >> rshift) & 0xFF) << ashift;
    }
  }
  return result;
}

void RegisterBlock::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  if (const Reg* r = exact(offset, width)) {
    if (r->set) r->set(value & width_mask(width), width_mask(width));
    return;
  }
  const Reach reached = reach(offset, width);
  for (std::size_t k = 0; k < reached.count(regs_.size()); ++k) {
    const Reg& r = regs_[reached.index(k)];
    if (offset >= r.offset + r.size || r.offset >= offset + width) continue;
    std::uint32_t v = 0;
    std::uint32_t m = 0;
    for (unsigned i = 0; i < width; ++i) {
      std::uint32_t a = offset + i;
      if (a < r.offset || a >= r.offset + r.size) continue;
      unsigned rshift = 8 * (r.size - 1 - (a - r.offset));
      unsigned ashift = 8 * (width - 1 - i);
      v |= ((value >> ashift) & 0xFF) << rshift;
      // The mask tells the setter which bytes were written: 0xAB written to the first byte of a
      // 2-byte register arrives as v 0xAB00, m 0xFF00.
      m |= 0xFFu << rshift;
    }
    if (r.set) r.set(v, m);
  }
}

}  // namespace board
