// NOR flash driver on the board's flash model.
#include <gtest/gtest.h>

#include "board/board.h"
#include "dfd0nor.h"
#include "din3def.h"

#include <cstring>

namespace {

board::NorFlash& flash() { return board::the_board().flash; }

TEST(Driver, WordProgramRules) {
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7A0000, 0x1234), DFD_OK);
  EXPECT_EQ(dfd0_ReadHalf(0x7A0000), 0x1234);
  auto ops = flash().operations();
  // 0xFFFF over a programmed word fails at once, without a command cycle.
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7A0000, 0xFFFF), DFD_FAILED);
  EXPECT_EQ(flash().operations(), ops);
  // Odd addresses and addresses outside the writable range are refused.
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7A0001, 0x0000), DFD_FAILED);
  EXPECT_EQ(dfd0_0WriteWordFlash(0x690000, 0x0000), DFD_FAILED);
  EXPECT_EQ(dfd0_0WriteWordFlash(0x800000, 0x0000), DFD_FAILED);
  EXPECT_EQ(flash().operations(), ops);
  EXPECT_EQ(dfd0_30invalidRange(0x69FFFF, 2), 1);
  EXPECT_EQ(dfd0_30invalidRange(0x7FFFFE, 2), 0);
  EXPECT_EQ(dfd0_30invalidRange(0x7FFFFE, 3), 1);
  // An injected failure is reported.
  flash().inject_failure_at(1);
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7A0002, 0x0000), DFD_FAILED);
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7A0004, 0x0000), DFD_OK);
}

// Polling spends board time: a synchronous erase takes the board clock through
// the erase time (and not much more), with the device events of that time
// firing meanwhile; a word program takes its 10 us.
TEST(Driver, PollingSpendsBoardTime) {
  auto& ev = board::the_board().events;
  const board::Cycles erase = flash().timing().sector_erase, program = flash().timing().word_program;
  board::Cycles t0 = ev.now();
  bool fired_during = false;
  ev.at(t0 + erase / 2, [&] { fired_during = flash().busy(); });
  EXPECT_TRUE(dfd0_4StartAndCheckEraseBlock(0x7D0000));
  EXPECT_GE(ev.now() - t0, erase);
  EXPECT_LE(ev.now() - t0, erase + board::from_ms(1));
  EXPECT_TRUE(fired_during);
  t0 = ev.now();
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7D0000, 0x1234), DFD_OK);
  EXPECT_GE(ev.now() - t0, program);
  EXPECT_LE(ev.now() - t0, program + program / 4);
}

// A device that never finishes is given up after the polling limit (10 s of
// board time), not after an unbounded spin.
TEST(Driver, PollingOfAStuckDeviceIsBounded) {
  flash().set_timing({board::from_us(10), board::from_s(3600)});
  auto& ev = board::the_board().events;
  board::Cycles t0 = ev.now();
  EXPECT_FALSE(dfd0_4StartAndCheckEraseBlock(0x7D0000));
  EXPECT_GE(ev.now() - t0, board::from_s(10));
  EXPECT_LT(ev.now() - t0, board::from_s(3600));
}

TEST(Driver, DataProgramStopsAtTheFirstFailure) {
  const std::uint8_t d[6] = {1, 2, 3, 4, 5, 6};
  flash().inject_failure_at(2);
  EXPECT_EQ(dfd0_1WriteDataFlash(0x7B0000, d, 3), DFD_FAILED);
  EXPECT_EQ(dfd0_ReadHalf(0x7B0000), 0x0102);
  EXPECT_EQ(dfd0_ReadHalf(0x7B0004), 0xFFFF);
}

TEST(Driver, EraseAsynchronousAndSynchronous) {
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7C0000, 0x0000), DFD_OK);
  dfd0_2StartEraseSector(0x7C0000);
  EXPECT_EQ(dfd0_3CheckEraseSector(0x7C0000), DFD_ERASE_RUNNING);
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + flash().timing().sector_erase);
  EXPECT_EQ(dfd0_3CheckEraseSector(0x7C0000), DFD_ERASE_DONE);
  EXPECT_EQ(dfd0_ReadHalf(0x7C0000), 0xFFFF);
  // A failed erase is reported as such; the synchronous form issues it again.
  EXPECT_EQ(dfd0_0WriteWordFlash(0x7C0000, 0x0000), DFD_OK);
  flash().inject_failure_at(1);
  dfd0_2StartEraseSector(0x7C0000);
  ev.run_until(ev.now() + flash().timing().sector_erase);
  EXPECT_EQ(dfd0_3CheckEraseSector(0x7C0000), DFD_ERASE_FAILED);
  flash().inject_failure_at(1);
  EXPECT_TRUE(dfd0_4StartAndCheckEraseBlock(0x7C0000));
  EXPECT_EQ(dfd0_ReadHalf(0x7C0000), 0xFFFF);
}

TEST(Driver, FileSystemOperations) {
  auto ops = flash().operations();
  EXPECT_EQ(dtf0_0write_byte(0x6A0001, 0xFF, nullptr), 0);  // nothing to do
  EXPECT_EQ(flash().operations(), ops);
  EXPECT_EQ(dtf0_0write_byte(0x6A0001, 0x5A, nullptr), 0);
  EXPECT_EQ(dtf0_0write_byte(0x6A0000, 0xA5, nullptr), 0);
  EXPECT_EQ(dfd0_ReadHalf(0x6A0000), 0xA55A);
  EXPECT_EQ(dtf0_4page_erased(0x6A0000, nullptr), 0);
  EXPECT_EQ(dtf0_4page_erased(0x6A0100, nullptr), 1);
  std::uint8_t page[256];
  for (int i = 0; i < 256; ++i) page[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(dtf0_1write_page(page, 0x6A0100, nullptr), 0);
  std::uint8_t back[256];
  EXPECT_EQ(dtf0_2read_page(back, 0x6A0100, nullptr), 0);
  EXPECT_EQ(std::memcmp(page, back, 256), 0);
  std::uint16_t man = 0, dev = 0;
  dfd0_5GetFlashInfo(&man, &dev);
  EXPECT_EQ(man, board::NorFlash::kManufacturerId);
  EXPECT_EQ(dev, board::NorFlash::kDeviceId);
  EXPECT_EQ(dfd0_ReadHalf(0x6A0000), 0xA55A);  // back in read-array mode
}

TEST(Driver, TraceBlocksWithTheIntelCommandSet) {
  std::uint8_t data[64];
  for (int i = 0; i < 64; ++i) data[i] = static_cast<std::uint8_t>(0x80 + i);
  std::uint32_t len = 32;
  EXPECT_EQ(dfs1_0trace(253, &len, data, nullptr), 1);
  EXPECT_EQ(dfd0_ReadHalf(0x78B000), 0x8081);
  // A second write over a used block erases it first (the whole dump sector).
  for (int i = 0; i < 64; ++i) data[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(dfs1_0trace(253, &len, data, nullptr), 1);
  EXPECT_EQ(dfd0_ReadHalf(0x78B000), 0x0001);
  EXPECT_EQ(dfs1_0trace(250, &len, data, nullptr), 2);
  const std::uint8_t ones[2] = {0xFF, 0xFF};
  EXPECT_EQ(dfs0_2WriteBlockFlashInRam(0x78B000, ones, 1, nullptr), 3);  // would need 0 -> 1
}

}  // namespace
