// NAND chip model: its command protocol on the 16-bit bus, the bit rule of
// programming, identity, factory marks, failures and power cuts.
#include "board/nand_flash.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using board::NandFlash;

// Offsets of the chip's data, command and address registers.
constexpr std::uint32_t kData = 0, kCmd = 4, kAddr = 8;

// Turns page and block operations into the bus cycles the chip expects. Each test builds its own,
// so counters and injected faults start afresh.
struct Chip {
  NandFlash nand;
  void cmd(std::uint8_t c) { nand.write(kCmd, c, 2); }
  void addr(std::uint8_t a) { nand.write(kAddr, a, 2); }
  std::uint16_t status() {
    cmd(0x70);
    return static_cast<std::uint16_t>(nand.read(kData, 2));
  }
  // The area command picks where reading starts: 0x00 for the main area, 0x50 for the spare. Then
  // come three address cycles: column 0, page low byte, page high byte. Words carry the first byte
  // in their upper half, and an odd n is rounded up to a whole word.
  std::vector<std::uint8_t> read(unsigned page, std::uint8_t area, unsigned n) {
    cmd(area);
    addr(0);
    addr(static_cast<std::uint8_t>(page));
    addr(static_cast<std::uint8_t>(page >> 8));
    std::vector<std::uint8_t> out;
    for (unsigned i = 0; i < n; i += 2) {
      const auto w = nand.read(kData, 2);
      out.push_back(static_cast<std::uint8_t>(w >> 8));
      out.push_back(static_cast<std::uint8_t>(w));
    }
    return out;
  }
  std::uint16_t program(unsigned page, const std::vector<std::uint8_t>& bytes, std::uint8_t area = 0x00) {
    // The area command has to precede 0x80, since it decides whether the data goes to the main or
    // the spare area.
    cmd(area);
    cmd(0x80);
    addr(0);
    addr(static_cast<std::uint8_t>(page));
    addr(static_cast<std::uint8_t>(page >> 8));
    // Only whole words are sent, so an odd last byte is dropped. A one-byte vector sends no data
    // at all, yet 0x10 below still starts a program operation.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) nand.write(kData, bytes[i] << 8 | bytes[i + 1], 2);
    cmd(0x10);
    return status();
  }
  std::uint16_t erase(unsigned block) {
    // Erase takes a row address without a column cycle. Block 3 starts at row 96, so it covers
    // page 100, used below.
    const unsigned row = block * 32;
    cmd(0x60);
    addr(static_cast<std::uint8_t>(row));
    addr(static_cast<std::uint8_t>(row >> 8));
    cmd(0xD0);
    return status();
  }
};

TEST(NandFlash, ProgramClearsBitsEraseSetsThemAndAreasStartWhereTheySay) {
  Chip c;
  EXPECT_EQ(c.read(100, 0x00, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(c.program(100, {0xF0, 0x0F, 0x12, 0x34}), 0xC0);  // ready, not failed
  EXPECT_EQ(c.read(100, 0x00, 4), (std::vector<std::uint8_t>{0xF0, 0x0F, 0x12, 0x34}));
  c.program(100, {0x3C, 0xFF});  // only clears
  // Programming ANDs with what is there: 0xF0 & 0x3C = 0x30, and 0x0F & 0xFF stays 0x0F.
  EXPECT_EQ(c.read(100, 0x00, 2), (std::vector<std::uint8_t>{0x30, 0x0F}));
  c.program(100, {0xAB, 0xCD}, 0x50);  // the spare area
  EXPECT_EQ(c.read(100, 0x50, 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
  // In the raw page the spare area follows the 512 main bytes.
  EXPECT_EQ(c.nand.page(100)[512], 0xAB);
  EXPECT_EQ(c.erase(3), 0xC0);
  EXPECT_EQ(c.read(100, 0x00, 2), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(c.nand.erase_counts()[3], 1u);
  EXPECT_EQ(c.nand.stats().programs, 3u);
  EXPECT_EQ(c.nand.stats().erases, 1u);
}

TEST(NandFlash, IdentityAndUniqueIdentifier) {
  Chip c;
  c.cmd(0x90);
  c.addr(0);
  EXPECT_EQ(c.nand.read(kData, 2), 0xECu);
  EXPECT_EQ(c.nand.read(kData, 2), 0xA5u);
  c.cmd(0xFF);
  c.cmd(0x30);
  c.cmd(0x65);
  c.cmd(0x00);
  for (int i = 0; i < 3; ++i) c.addr(0);
  std::vector<std::uint8_t> area;
  // 132 words are 264 bytes: eight 32-byte copies, then the bytes at 256 and 257 checked last.
  // Each copy is 16 bytes followed by their complements, so each pair adds up to 0xFF.
  for (int i = 0; i < 132; ++i) {
    const auto w = c.nand.read(kData, 2);
    area.push_back(static_cast<std::uint8_t>(w >> 8));
    area.push_back(static_cast<std::uint8_t>(w));
  }
  for (unsigned copy = 0; copy < 8; ++copy)
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(area[32 * copy + i] + area[32 * copy + 16 + i], 0xFF);
  EXPECT_EQ(area[256], 0x55);
  EXPECT_EQ(area[257], 0xAA);
}

TEST(NandFlash, FactoryBadBlocksAndInjectedFailures) {
  Chip c;
  c.nand.set_factory_bad(7);
  EXPECT_EQ(c.read(7 * 32, 0x50, 6)[5], 0x00);
  // Bit 0 of the status reports failure.
  EXPECT_EQ(c.erase(7) & 1, 1);  // fails, and the mark stays
  EXPECT_EQ(c.read(7 * 32, 0x50, 6)[5], 0x00);
  c.nand.fail_programs_in(8);
  EXPECT_EQ(c.program(8 * 32, {0x00, 0x00}) & 1, 1);
  const auto half = c.read(8 * 32, 0x00, 2);
  EXPECT_NE(half, (std::vector<std::uint8_t>{0x00, 0x00}));  // half the bits only
  c.nand.fail_erases_in(9);
  EXPECT_EQ(c.erase(9) & 1, 1);
  // The erase of block 7, the program in block 8 and the erase of block 9.
  EXPECT_EQ(c.nand.stats().failed, 3u);
}

TEST(NandFlash, PowerCutTakesItsEffectAndLeavesTheChipUnpowered) {
  for (auto effect : {NandFlash::CutEffect::kNone, NandFlash::CutEffect::kPartial, NandFlash::CutEffect::kComplete}) {
    Chip c;
    bool cut = false;
    c.nand.set_power_cut_handler([&] { cut = true; });
    // Operations count from 1: the program of page 0 is the first, though it carries no data, and
    // the power goes during that of page 1.
    c.nand.cut_power_at(2, effect);
    c.program(0, {0x00});
    c.program(1, {0x00, 0x00});
    EXPECT_TRUE(cut);
    EXPECT_FALSE(c.nand.powered());
    EXPECT_EQ(c.nand.read(kData, 2), 0xFFFFu);  // unpowered
    // Counts the bits cleared in the first two bytes: of the 16 asked for, none, 8 or 16 according
    // to the effect.
    const auto p = c.nand.page(1);
    const int cleared = __builtin_popcount(static_cast<unsigned>(~p[0] & 0xFF)) +
                        __builtin_popcount(static_cast<unsigned>(~p[1] & 0xFF));
    EXPECT_EQ(cleared, effect == NandFlash::CutEffect::kNone ? 0 : effect == NandFlash::CutEffect::kPartial ? 8 : 16);
    c.nand.power_on();
    EXPECT_EQ(c.program(2, {0x00, 0x00}), 0xC0);
    // The interrupted program counts too, and the count goes on across power-on: 2 + 1 = 3.
    EXPECT_EQ(c.nand.operations(), 3u);
  }
}

}  // namespace
