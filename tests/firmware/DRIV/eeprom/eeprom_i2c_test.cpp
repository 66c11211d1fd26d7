// The EEPROM driver on the I2C bus of the board: chunked reads, page writes
// with the write-cycle wait, the requests the bus handler receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hee.h"
#include "hi2c.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t kCaller = 60;  // a placeholder's task makes the calls

std::vector<std::uint16_t> requests_of_35(const Rig& rig) {
  std::vector<std::uint16_t> out;
  for (const auto& r : rig.received_by(68))
    if (r.from == HEE_I2C_PROCESS) out.push_back(r.type);
  return out;
}

TEST(EepromI2c, WriteOf40BytesAt0x75IsTwoPageTransfersAndReadsBack) {
  Rig rig;
  std::vector<std::uint8_t> data(40);
  for (unsigned i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::vector<std::uint8_t> back(40, 0);
  bool wrote = false, read = false;
  rig.call_in(kCaller, [&] {
    wrote = hee0_02EepromWrite(0x0075, data.data(), 40);
    read = hee0_01EepromRead(0x0075, back.data(), 40);
  });
  rig.settle_long();
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(read);
  EXPECT_EQ(back, data);
  auto& mem = rig.i2c().eeprom.memory();
  EXPECT_TRUE(std::equal(data.begin(), data.end(), mem.begin() + 0x75));
  // Two page writes, then the read's address and its one chunk.
  EXPECT_EQ(requests_of_35(rig),
            (std::vector<std::uint16_t>{I2C_WRITE_REQ, I2C_WRITE_REQ, I2C_WRITE_REQ, I2C_READ_REQ}));
  EXPECT_TRUE(rig.reports.empty());
}

TEST(EepromI2c, ReadOf2500BytesIsThreeAddressAndReadPairs) {
  Rig rig;
  auto& mem = rig.i2c().eeprom.memory();
  for (unsigned i = 0; i < mem.size(); ++i) mem[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::vector<std::uint8_t> got(2500, 0);
  bool ok = false;
  rig.call_in(kCaller, [&] { ok = hee0_01EepromRead(0x0100, got.data(), 2500); });
  rig.settle_long();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), mem.begin() + 0x100));
  EXPECT_EQ(requests_of_35(rig), (std::vector<std::uint16_t>{I2C_WRITE_REQ, I2C_READ_REQ, I2C_WRITE_REQ, I2C_READ_REQ,
                                                             I2C_WRITE_REQ, I2C_READ_REQ}));
  EXPECT_TRUE(rig.reports.empty());
}

}  // namespace
