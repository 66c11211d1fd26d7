// Parameter store core: virgin flash, save and restart, compaction, defaults.
#include <gtest/gtest.h>

#include "store_rig.h"

namespace {

using namespace rig;

TEST(Store, VirginFlashIsFormattedWithDefaults) {
  boot();
  for (int n = 0; n < 4; ++n) EXPECT_NE(a_DefineSector[n].v_AddressBeginSector, HFD_NONE);
  EXPECT_NE(a_EraseSector[0], HFD_NONE);
  // Telling defaults.
  const std::uint8_t* mcc = hfd2_30ReadBlockNameInRamImage(0x0F3C);
  ASSERT_NE(mcc, nullptr);
  EXPECT_EQ(mcc[0], 0xFF);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F4D)[0], 0x11);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0A0B)[0], 0x7F);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1608)[0], 63);
  // Call-list default in flash: header {0xDD, 1, 2648, "1234"} then erased bytes.
  std::uint32_t cl = hfd2_15ConversionSection(12);
  EXPECT_EQ(dfd0_ReadWord(cl), 0xDD010A58u);
  EXPECT_EQ(dfd0_ReadWord(cl + 4), HEE_SIGNATURE);
  EXPECT_EQ(hfd3_6FlashChecksum(cl, 2648), 0xDD);
  // A second start finds every section valid and writes nothing.
  auto ops = flash().operations();
  boot();
  EXPECT_EQ(flash().operations(), ops);
  for (std::uint8_t s = 1; s < 29; ++s) {
    if (s != 8) {
      EXPECT_EQ(hee0_43ReadStatus(s), HEE_STATUS_VALID) << int(s);
    }
  }
}

TEST(Store, SaveReadBackAndRestart) {
  boot();
  const std::uint8_t cost[4] = {1, 2, 3, 4};
  save(0x0F0D, cost);                           // a u32 counter
  const char ext[13] = "ABCDEFGHIJKL";
  save(0x0F2B, ext);                            // 13-byte record: neighbours untouched
  const std::uint8_t whole_before = hfd2_30ReadBlockNameInRamImage(0x0F2C)[0];
  const std::uint8_t alarm[24] = {9, 9, 9};
  save(0x1905, alarm);
  flush();
  EXPECT_FALSE(hfd1_42AnyDirty());
  std::memset(a_hee_RamSection[15], 0, hee_SectionSize(15));  // forget RAM
  boot();
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F0D), cost, 4), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F2B), ext, 13), 0);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F2C)[0], whole_before);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1905)[0], 9);
}

TEST(Store, TenSavesGiveOneCopy) {
  boot();
  std::uint32_t free_before = hfd3_FreeSize(2);
  for (std::uint8_t i = 0; i < 10; ++i) {
    std::uint8_t v[4] = {0, 0, 0, i};
    save(0x1503, v);
  }
  flush();
  EXPECT_EQ(free_before - hfd3_FreeSize(2), hee_SectionSize(21) + 4u);
}

TEST(Store, CompactionKeepsNewestOfEveryBlock) {
  boot();
  std::uint8_t imei[24] = {};
  for (int i = 0; i < 24; ++i) imei[i] = static_cast<std::uint8_t>(i);
  imei[0] = 0;
  // The whole IMEI section saved once, then section 5's block over and over
  // until the sector has been compacted.
  std::uint8_t pa = 0;
  save(0x0100, imei);
  flush();
  std::uint32_t begin = a_DefineSector[1].v_AddressBeginSector;
  int saves = 0;
  while (a_DefineSector[1].v_AddressBeginSector == begin && saves < 1000) {
    pa = static_cast<std::uint8_t>(pa + 1);
    save(0x0501, &pa);
    flush();
    ++saves;
  }
  ASSERT_NE(a_DefineSector[1].v_AddressBeginSector, begin);
  // One base copy per section afterwards.
  std::uint32_t used = 4;
  for (int i = 0; a_SectionInSector[1][i] != 0xFF; ++i) used += hee_SectionSize(a_SectionInSector[1][i]) + 4u;
  EXPECT_EQ(hfd3_FreeSize(1), 0x10000u - used);
  boot();
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0501)[0], pa);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0100) + 8, imei + 8, 16), 0);
  EXPECT_EQ(dfd0_ReadHalf(a_DefineSector[1].v_AddressBeginSector), 0x0001);
}

}  // namespace
