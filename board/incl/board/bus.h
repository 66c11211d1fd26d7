// The register bus: routes each physical address to the device model whose
// window contains it. A device sees offsets from its window base and the access
// width (1, 2 or 4 bytes); values are in the target's numeric sense (the
// big-endian byte order matters only for byte-addressed memories such as the
// NOR flash, which implement it themselves).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board {

class Device {
 public:
  virtual ~Device() = default;
  virtual std::uint32_t read(std::uint32_t offset, unsigned width) = 0;
  virtual void write(std::uint32_t offset, std::uint32_t value, unsigned width) = 0;
  // Device reset (power-on of the board); models keep their persistent state
  // (flash image, PMU clock) themselves.
  virtual void reset() {}
  // Whether every byte of an access of `width` bytes at `offset` lies in a
  // register of the device. A model that decodes its whole window keeps this.
  virtual bool decodes(std::uint32_t offset, unsigned width) const {
    (void)offset;
    (void)width;
    return true;
  }
};

class Bus {
 public:
  void map(std::uint32_t base, std::uint32_t size, Device* dev, std::string name);
  void unmap(Device* dev);
  std::uint32_t read(std::uint32_t addr, unsigned width) {
    if (const Window* w = find(addr)) return w->dev->read(addr - w->base, width);
    note_unmapped(addr, width, false);
    return 0;
  }
  void write(std::uint32_t addr, std::uint32_t value, unsigned width) {
    if (const Window* w = find(addr))
      w->dev->write(addr - w->base, value, width);
    else
      note_unmapped(addr, width, true);
  }
  // Accesses outside every window: reads give 0, writes go nowhere, and every
  // one is counted here and in the process-wide record below (a test fails on
  // it, `handset` reports it).
  std::uint64_t unmapped_accesses() const { return unmapped_; }
  std::uint32_t last_unmapped_address() const { return last_unmapped_; }
  void clear();

  struct Window {
    std::uint32_t base;
    std::uint32_t size;
    Device* dev;
    std::string name;
  };
  // The windows mapped now, by base address, and the one holding `addr` (null
  // when none does): the routing every read and write takes.
  const std::vector<Window>& windows() const { return windows_; }
  const Window* find(std::uint32_t addr) const {
    const std::uint8_t slot = addr >= kTableBase ? table_[(addr - kTableBase) / kSlot] : coarse_[addr / kCoarseSlot];
    if (slot < kShared) {
      if (slot == kNone) return nullptr;
      const Window& w = windows_[slot - 1];
      return addr - w.base < w.size ? &w : nullptr;
    }
    return search(addr);
  }

  // The peripheral registers lie in the top 128 KiB of the address space: a
  // table of 16-byte slots there names the window of each. Below it a table
  // of 1 MiB slots does (the flash, the display controller). A slot two
  // windows share is searched by base address.
  static constexpr std::uint32_t kTableBase = 0xFFFE0000;
  static constexpr std::uint32_t kSlot = 16;
  static constexpr std::uint32_t kCoarseSlot = 0x100000;

 private:
  static constexpr std::uint8_t kNone = 0, kShared = 0xFF;
  const Window* search(std::uint32_t addr) const;
  void index();
  void note_unmapped(std::uint32_t addr, unsigned width, bool write);
  std::vector<Window> windows_;
  // Per slot of either table: kNone, the window's index + 1, or kShared.
  std::uint8_t table_[(0x100000000ull - kTableBase) / kSlot] = {};
  std::uint8_t coarse_[kTableBase / kCoarseSlot] = {};
  std::uint64_t unmapped_ = 0;
  std::uint32_t last_unmapped_ = 0;
};

// Process-wide record of accesses outside every window of any bus, by address.
struct UnmappedAccess {
  std::uint32_t address;
  unsigned width;
  bool write;
  std::uint64_t count;
};
// Distinct (address, width, direction) entries in the order first seen (the
// first 64; `total` counts them all).
struct UnmappedRecord {
  std::vector<UnmappedAccess> accesses;
  std::uint64_t total = 0;
};
const UnmappedRecord& unmapped_record();
void clear_unmapped_record();
// One line per entry: "read16 0xFFFF8F00 x3".
std::string describe(const UnmappedAccess& a);

}  // namespace board
