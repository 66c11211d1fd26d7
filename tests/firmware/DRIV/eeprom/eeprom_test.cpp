// Serial EEPROM: how reads and writes are cut into transfers, the IMEI check
// digit and the status translation.
#include <gtest/gtest.h>

#include <vector>

#include "hee.h"

namespace {

std::vector<std::pair<unsigned, unsigned>> read_plan(std::uint16_t at, std::uint16_t len) {
  t_hee_Chunk c[64];
  std::size_t n = hee0_ReadChunks(at, len, c, 64);
  std::vector<std::pair<unsigned, unsigned>> v;
  for (std::size_t i = 0; i < n; ++i) v.emplace_back(c[i].v_Address, c[i].v_Length);
  return v;
}
std::vector<std::pair<unsigned, unsigned>> write_plan(std::uint16_t at, std::uint16_t len) {
  t_hee_Chunk c[256];
  std::size_t n = hee0_WriteChunks(at, len, c, 256);
  std::vector<std::pair<unsigned, unsigned>> v;
  for (std::size_t i = 0; i < n; ++i) v.emplace_back(c[i].v_Address, c[i].v_Length);
  return v;
}
using Plan = std::vector<std::pair<unsigned, unsigned>>;

TEST(Eeprom, ReadOf2500BytesIsThreeTransfers) {
  EXPECT_EQ(read_plan(0x0100, 2500), (Plan{{0x0100, 1024}, {0x0500, 1024}, {0x0900, 452}}));
  EXPECT_EQ(read_plan(0, 1024), (Plan{{0, 1024}}));
  EXPECT_TRUE(read_plan(0, 0).empty());
}

TEST(Eeprom, WriteIsCutAtPageBoundaries) {
  EXPECT_EQ(write_plan(0x0075, 40), (Plan{{0x0075, 11}, {0x0080, 29}}));
  EXPECT_EQ(write_plan(0x0040, 64), (Plan{{0x0040, 32}, {0x0060, 32}}));
  EXPECT_EQ(write_plan(0x001F, 1), (Plan{{0x001F, 1}}));
  EXPECT_EQ(write_plan(0x001F, 34), (Plan{{0x001F, 1}, {0x0020, 32}, {0x0040, 1}}));
}

// Check digits: the example of 3GPP TS 23.003 Annex B, a published IMEI, and
// all zeros.
TEST(Eeprom, ImeiCheckDigitByLuhn) {
  struct Case {
    std::uint8_t bcd[7];
    std::uint8_t digit;
  };
  const Case cases[] = {
      {{0x49, 0x01, 0x54, 0x20, 0x32, 0x37, 0x51}, 8},  // 49015420323751 -> 8
      {{0x35, 0x69, 0x38, 0x03, 0x56, 0x43, 0x80}, 9},  // 35693803564380 -> 9
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0},
  };
  for (const Case& c : cases) {
    std::uint8_t d = 0xFF;
    hee2_18ComputeCheckDigit(c.bcd, &d);
    EXPECT_EQ(d, c.digit);
  }
}

TEST(Eeprom, StatusTranslationSpreadsTwoBitFields) {
  std::uint32_t first = 0, second = 0;
  // field 0 = 3, field 7 = 1, field 8 = 2, field 15 = 3
  hee0_15StatusTranslation(0xC0024003u, &first, &second);
  EXPECT_EQ(second, 0x10000003u);
  EXPECT_EQ(first, 0x30000002u);
}

TEST(Eeprom, ChecksumOfARecord) {
  std::uint8_t rec[8] = {0, 1, 0, 8, '1', '2', '3', '4'};
  rec[0] = hee0_09ComputesChecksumInRam(rec + 1, 7);
  EXPECT_EQ(rec[0], static_cast<std::uint8_t>(1 + 8 + '1' + '2' + '3' + '4'));
  EXPECT_TRUE(hee0_08VerifyChecksumInRam(rec, 8));
  EXPECT_TRUE(hee0_06VerifySignature(rec));
  rec[3] ^= 1;
  EXPECT_FALSE(hee0_08VerifyChecksumInRam(rec, 8));
}

}  // namespace

#include "hfd2pro.h"

namespace {

// The address map's default gives each EEPROM section its start address.
TEST(Eeprom, ConversionSectionFromTheAddressMap) {
  hfd2_8SetDefaultRAMValues(0);
  EXPECT_EQ(hee0_00ConversionSection(1), 0x0000);
  EXPECT_EQ(hee0_00ConversionSection(2), 0x0060);
  EXPECT_EQ(hee0_00ConversionSection(16), 0x5AC0);
  EXPECT_EQ(hee0_00ConversionSection(28), 0xBFA0);
  EXPECT_EQ(hee0_00ConversionSection(0), 0xFFFF);
  EXPECT_EQ(hee0_00ConversionSection(30), 0xFFFF);
}

}  // namespace
