// Register dispatch: the bus's slot table routes every address of the chip map
// to the window the map puts it in (and none other), windows sharing a slot are
// both reached, and a register block splits an access of any width into the
// registers its bytes overlap, in big-endian byte order, each register once and
// in the order the registers were added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/regblock.h"
#include "hw_chip.h"

namespace {

using namespace board;

// The window of the chip map holding `addr`, or null.
const hw_chip_window* map_window_at(std::uint32_t addr) {
  for (const hw_chip_window& w : hw_chip_windows) {
    if (addr - w.base < w.size) return &w;
  }
  return nullptr;
}

void expect_routed(const Bus& bus, std::uint32_t addr) {
  const hw_chip_window* want = map_window_at(addr);
  const Bus::Window* got = bus.find(addr);
  if (want == nullptr) {
    EXPECT_EQ(got, nullptr) << std::hex << addr << " reaches " << got->name;
  } else {
    ASSERT_NE(got, nullptr) << std::hex << addr << " reaches nothing, the map has " << want->name;
    EXPECT_EQ(got->name, want->name) << std::hex << addr;
  }
}

TEST(ChipMap, TheBusRoutesEveryAddressOfTheMapToItsWindow) {
  const Bus& bus = the_board().bus;
  ASSERT_FALSE(bus.windows().empty());
  for (const hw_chip_window& w : hw_chip_windows) {
    // Every byte of the window and 64 bytes on each side (the flash, 8 MiB, at
    // its ends and every 4 KiB page boundary).
    const std::uint64_t end = std::uint64_t{w.base} + w.size;
    const std::uint64_t from = w.base >= 64 ? w.base - 64 : 0;
    const std::uint64_t to = std::min<std::uint64_t>(end + 64, 0x100000000ull);
    for (std::uint64_t a = from; a < to; ++a) {
      if (w.size > 0x10000 && a - w.base >= 64 && end - a > 64 && (a & 0xFFF) != 0 && (a & 0xFFF) != 0xFFF) continue;
      expect_routed(bus, static_cast<std::uint32_t>(a));
    }
  }
  // The whole peripheral range the slot table covers.
  for (std::uint64_t a = Bus::kTableBase; a < 0x100000000ull; ++a) expect_routed(bus, static_cast<std::uint32_t>(a));
}

struct Named : Device {
  explicit Named(std::uint32_t v) : value(v) {}
  std::uint32_t value;
  std::uint32_t read(std::uint32_t, unsigned) override { return value; }
  void write(std::uint32_t, std::uint32_t, unsigned) override {}
};

TEST(Bus, WindowsSharingATableSlotOrOutsideTheTableAreEachReached) {
  Bus bus;
  Named a(1), b(2), c(3), d(4);
  bus.map(Bus::kTableBase + 0x200, 2, &a, "a");  // a and b share one slot
  bus.map(Bus::kTableBase + 0x204, 4, &b, "b");
  bus.map(0x02000000, 4, &c, "c");     // below the table
  bus.map(0xFFFFFFF0, 0x10, &d, "d");  // the last slot
  struct Case {
    std::uint32_t addr;
    std::uint32_t value;  // 0: no window
  };
  const Case cases[] = {{Bus::kTableBase + 0x1FF, 0},
                        {Bus::kTableBase + 0x200, 1},
                        {Bus::kTableBase + 0x201, 1},
                        {Bus::kTableBase + 0x202, 0},
                        {Bus::kTableBase + 0x204, 2},
                        {Bus::kTableBase + 0x207, 2},
                        {Bus::kTableBase + 0x208, 0},
                        {0x01FFFFFF, 0},
                        {0x02000000, 3},
                        {0x02000003, 3},
                        {0x02000004, 0},
                        {0xFFFFFFEF, 0},
                        {0xFFFFFFF0, 4},
                        {0xFFFFFFFF, 4}};
  for (const Case& k : cases) EXPECT_EQ(bus.read(k.addr, 1), k.value) << std::hex << k.addr;
  bus.unmap(&a);
  EXPECT_EQ(bus.find(Bus::kTableBase + 0x200), nullptr);
  EXPECT_EQ(bus.read(Bus::kTableBase + 0x204, 1), 2u);
  clear_unmapped_record();  // the misses above were made on purpose
}

// A block of a 4-byte, two 2-byte and a 1-byte register with a gap, each
// reading as its own byte pattern and recording what it is written.
struct Block {
  RegisterBlock regs;
  std::vector<std::string> log;
  Block() {
    add(0x00, 4, 0x11223344);
    add(0x04, 2, 0x5566);
    add(0x06, 2, 0x7788);
    add(0x09, 1, 0x99);  // 0x08 is a gap
  }
  void add(std::uint32_t offset, unsigned size, std::uint32_t value) {
    regs.add(
        offset, size,
        [this, offset, value] {
          log.push_back("get " + std::to_string(offset));
          return value;
        },
        [this, offset](std::uint32_t v, std::uint32_t m) {
          char b[48];
          std::snprintf(b, sizeof b, "set %u %08X/%08X", static_cast<unsigned>(offset), v, m);
          log.push_back(b);
        });
  }
};

TEST(RegisterBlock, AReadJoinsTheBytesOfTheRegistersItOverlapsBigEndian) {
  struct Case {
    std::uint32_t offset;
    unsigned width;
    std::uint32_t value;
    std::vector<std::string> gets;
  };
  const Case cases[] = {
      {0x00, 4, 0x11223344, {"get 0"}},
      {0x00, 2, 0x1122, {"get 0"}},
      {0x02, 2, 0x3344, {"get 0"}},
      {0x03, 1, 0x44, {"get 0"}},
      {0x02, 4, 0x33445566, {"get 0", "get 4"}},
      {0x04, 4, 0x55667788, {"get 4", "get 6"}},
      {0x05, 2, 0x6677, {"get 4", "get 6"}},
      {0x06, 4, 0x77880099, {"get 6", "get 9"}},
      {0x08, 1, 0x00, {}},
      {0x08, 2, 0x0099, {"get 9"}},
      {0x0A, 2, 0x0000, {}},
  };
  for (const Case& k : cases) {
    Block b;
    EXPECT_EQ(b.regs.read(k.offset, k.width), k.value) << k.offset << "/" << k.width;
    EXPECT_EQ(b.log, k.gets) << k.offset << "/" << k.width;
  }
}

TEST(RegisterBlock, AWriteHandsEachRegisterItsBytesAndTheirMask) {
  struct Case {
    std::uint32_t offset;
    unsigned width;
    std::uint32_t value;
    std::vector<std::string> sets;
  };
  const Case cases[] = {
      {0x00, 4, 0xA1B2C3D4, {"set 0 A1B2C3D4/FFFFFFFF"}},
      {0x02, 2, 0xC3D4, {"set 0 0000C3D4/0000FFFF"}},
      {0x00, 2, 0xA1B2, {"set 0 A1B20000/FFFF0000"}},
      {0x01, 1, 0xB2, {"set 0 00B20000/00FF0000"}},
      {0x04, 2, 0xFFFFA1B2, {"set 4 0000A1B2/0000FFFF"}},  // bits above the width go nowhere
      {0x02, 4, 0xA1B2C3D4, {"set 0 0000A1B2/0000FFFF", "set 4 0000C3D4/0000FFFF"}},
      {0x05, 2, 0xA1B2, {"set 4 000000A1/000000FF", "set 6 0000B200/0000FF00"}},
      {0x08, 2, 0xA1B2, {"set 9 000000B2/000000FF"}},
      {0x0A, 1, 0xA1, {}},
  };
  for (const Case& k : cases) {
    Block b;
    b.regs.write(k.offset, k.value, k.width);
    EXPECT_EQ(b.log, k.sets) << k.offset << "/" << k.width;
  }
}

TEST(RegisterBlock, DecodesExactlyTheBytesOfItsRegisters) {
  Block b;
  EXPECT_TRUE(b.regs.decodes(0x00, 4));
  EXPECT_TRUE(b.regs.decodes(0x02, 4));
  EXPECT_TRUE(b.regs.decodes(0x09, 1));
  EXPECT_FALSE(b.regs.decodes(0x08, 1));
  EXPECT_FALSE(b.regs.decodes(0x07, 2));
  EXPECT_FALSE(b.regs.decodes(0x09, 2));
}

}  // namespace
