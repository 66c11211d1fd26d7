// A register window built from named registers of 1, 2 or 4 bytes at fixed
// offsets. Accesses of any width are split into the registers they overlap, in
// the target's big-endian byte order (a 32-bit register at offset o is also
// reachable as its high half at o and its low half at o + 2). A write hands the
// register the new value together with the mask of the bits actually written,
// so registers with special write rules (write-0-to-clear, write-to-trigger)
// see exactly what the firmware touched. An access of a register's own offset
// and size goes to it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/bus.h"

namespace board {

class RegisterBlock : public Device {
 public:
  using Getter = std::function<std::uint32_t()>;
  // (value, mask): the bits of `mask` were written with the bits of `value`.
  using Setter = std::function<void(std::uint32_t value, std::uint32_t mask)>;

  // Adds a register; a null setter makes it read-only (writes ignored).
  void add(std::uint32_t offset, unsigned size, Getter get, Setter set);
  // Adds a plain storage register that reads back what was written.
  std::uint32_t* add_plain(std::uint32_t offset, unsigned size, std::uint32_t initial = 0);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  bool decodes(std::uint32_t offset, unsigned width) const override;

  // Plain helper for setters: merge written bits into a stored value.
  static std::uint32_t merge(std::uint32_t old, std::uint32_t value, std::uint32_t mask) {
    return (old & ~mask) | (value & mask);
  }

 private:
  struct Reg {
    std::uint32_t offset;
    unsigned size;
    Getter get;
    Setter set;
  };
  // The register of the access's own offset and size, if any.
  const Reg* exact(std::uint32_t offset, unsigned width) const {
    if (overlapping_ || offset >= byte_reg_.size() || byte_reg_[offset] == 0) return nullptr;
    const Reg& r = regs_[byte_reg_[offset] - 1];
    return r.offset == offset && r.size == width ? &r : nullptr;
  }
  // The registers any other access reaches: those its bytes overlap, in the
  // order they were added, or (`walk`) any of the list, each to be checked.
  struct Reach {
    bool walk = false;
    unsigned n = 0;
    std::uint16_t found[4];
    std::size_t count(std::size_t all) const { return walk ? all : n; }
    std::size_t index(std::size_t k) const { return walk ? k : found[k]; }
  };
  Reach reach(std::uint32_t offset, unsigned width) const;
  std::vector<Reg> regs_;
  std::vector<std::unique_ptr<std::uint32_t>> plain_;
  // Per byte offset, the register holding it (index + 1; 0 none): an access
  // finds its registers without a walk over the list. Registers that share a
  // byte (`overlapping_`) are served by the walk.
  std::vector<std::uint16_t> byte_reg_;
  bool overlapping_ = false;
};

}  // namespace board
