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
  std::uint32_t read(std::uint32_t addr, unsigned width);
  void write(std::uint32_t addr, std::uint32_t value, unsigned width);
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
  const Window* find(std::uint32_t addr) const;

 private:
  void note_unmapped(std::uint32_t addr, unsigned width, bool write);
  std::vector<Window> windows_;
  mutable std::size_t last_ = 0;  // index of the window found last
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
