// NAND chip driver, page ECC, bad-block map and device manager on the chip model.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fdm.h"
#include "nand_rig.h"

namespace {

using nand_rig::Rig;

std::array<u8, 512> data(unsigned seed) {
  std::array<u8, 512> d{};
  for (unsigned i = 0; i < d.size(); ++i) d[i] = static_cast<u8>(i * 13 + seed * 101 + (i >> 5));
  return d;
}

// The Hamming code over 512 bytes: an erased page (all 0xFF) has the code
// 0xFFFFFF (stored inverted); every single-bit error is corrected in place,
// every double one detected.
TEST(PageEcc, SingleBitCorrectedDoubleDetected) {
  std::array<u8, 512> ff;
  ff.fill(0xFF);
  u8 ecc[3];
  FM_EccCompute(ff.data(), ecc);
  EXPECT_EQ(ecc[0], 0xFF);
  EXPECT_EQ(ecc[1], 0xFF);
  EXPECT_EQ(ecc[2], 0xFF);
  const auto good = data(1);
  FM_EccCompute(good.data(), ecc);
  const struct {
    unsigned byte, bit;
  } singles[] = {{0, 0}, {0, 7}, {1, 3}, {255, 4}, {256, 0}, {300, 6}, {510, 1}, {511, 7}};
  for (const auto& s : singles) {
    auto d = good;
    d[s.byte] ^= static_cast<u8>(1u << s.bit);
    EXPECT_EQ(FM_EccCorrect(d.data(), ecc), 1) << s.byte << "." << s.bit;
    EXPECT_EQ(d, good) << s.byte << "." << s.bit;
  }
  const struct {
    unsigned b1, t1, b2, t2;
  } doubles[] = {{0, 0, 0, 1}, {0, 0, 511, 7}, {10, 3, 200, 3}, {256, 5, 257, 5}, {100, 0, 100, 7}};
  for (const auto& d2 : doubles) {
    auto d = good;
    d[d2.b1] ^= static_cast<u8>(1u << d2.t1);
    d[d2.b2] ^= static_cast<u8>(1u << d2.t2);
    EXPECT_EQ(FM_EccCorrect(d.data(), ecc), -1) << d2.b1 << "." << d2.t1 << "+" << d2.b2 << "." << d2.t2;
  }
  // One bit of the stored code itself: the data are good.
  for (unsigned k = 0; k < 24; ++k) {
    auto d = good;
    u8 bad[3] = {ecc[0], ecc[1], ecc[2]};
    bad[k / 8] ^= static_cast<u8>(1u << (k % 8));
    EXPECT_EQ(FM_EccCorrect(d.data(), bad), 2) << k;
    EXPECT_EQ(d, good);
  }
}

class FdmTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FDM_Open(0), FDM_SUCCESS); }
  Rig rig;
};

TEST_F(FdmTest, BitErrorsOnTheChipAreCorrectedOrReported) {
  const auto d = data(2);
  ASSERT_EQ(FDM_Write_Data(0, 10, 3, d.data()), FDM_SUCCESS);
  // The ECC sits in spare bytes 6-8.
  u8 ecc[3];
  FM_EccCompute(d.data(), ecc);
  const auto raw = rig.chip.page(10 * 32 + 3);
  EXPECT_EQ(raw[512 + 6], ecc[0]);
  EXPECT_EQ(raw[512 + 8], ecc[2]);
  rig.chip.flip_bit(10 * 32 + 3, 77, 2);
  std::array<u8, 512> got{};
  EXPECT_EQ(FDM_Read_Data(0, 10, 3, got.data()), FDM_SUCCESS);
  EXPECT_EQ(got, d);
  rig.chip.flip_bit(10 * 32 + 3, 400, 5);  // a second error in the same page
  EXPECT_EQ(FDM_Read_Data(0, 10, 3, got.data()), FDM_READ_ERROR);
  EXPECT_EQ(FM_OEMRead(10 * 32 + 3, 0, got.data(), 512), FM_ECC_UNCORRECTABLE);
  FM_OEMECCDisable();  // raw: as stored
  EXPECT_EQ(FM_OEMRead(10 * 32 + 3, 0, got.data(), 512), FM_OK);
  EXPECT_NE(got, d);
  FM_OEMECCEnable();
}

TEST_F(FdmTest, ProgramFailureReplacesTheBlockAndKeepsItsPages) {
  const auto a = data(3), b = data(4), c = data(5);
  ASSERT_EQ(FDM_Write_Data(0, 20, 0, a.data()), FDM_SUCCESS);
  ASSERT_EQ(FDM_Write_Data(0, 20, 1, b.data()), FDM_SUCCESS);
  rig.chip.fail_programs_in(20);
  ASSERT_EQ(FDM_Write_Data(0, 20, 2, c.data()), FDM_SUCCESS);
  const u32 rep = GBBM_GetPhyBlkNum(20);
  EXPECT_GE(rep, 2010u);  // after the two map blocks 2008 and 2009
  EXPECT_LT(rep, 2048u);
  std::array<u8, 512> got{};
  for (const auto& [page, want] : {std::pair{0u, a}, std::pair{1u, b}, std::pair{2u, c}}) {
    ASSERT_EQ(FDM_Read_Data(0, 20, page, got.data()), FDM_SUCCESS);
    EXPECT_EQ(got, want) << page;
  }
  // The map is in flash: a power-on finds it again.
  rig.power_on();
  ASSERT_EQ(FDM_Open(0), FDM_SUCCESS);
  EXPECT_EQ(GBBM_GetPhyBlkNum(20), rep);
  ASSERT_EQ(FDM_Read_Data(0, 20, 1, got.data()), FDM_SUCCESS);
  EXPECT_EQ(got, b);
  EXPECT_EQ(GBBM_CurrentMap()->Trans, GBBM_TRANS_WRITE);
}

TEST_F(FdmTest, EraseFailureAndFactoryBadBlocksAreReplaced) {
  rig.chip.fail_erases_in(30);
  EXPECT_EQ(FDM_Erase(0, 30), FDM_SUCCESS);
  EXPECT_NE(GBBM_GetPhyBlkNum(30), 30u);
  EXPECT_EQ(GBBM_CurrentMap()->Trans, GBBM_TRANS_ERASE);
  rig.chip.set_factory_bad(31);
  EXPECT_EQ(FDM_Erase(0, 31), FDM_SUCCESS);
  EXPECT_NE(GBBM_GetPhyBlkNum(31), 31u);
  EXPECT_NE(GBBM_GetPhyBlkNum(31), GBBM_GetPhyBlkNum(30));
  EXPECT_EQ(FDM_isBadBlock(0, 31), 0);
  EXPECT_EQ(GBBM_NumRemaps(), 2u);
}

// A factory bad block in the reserved area is neither a map block nor a replacement.
TEST(FdmBadReserved, MapBlocksAndReplacementsSkipBadBlocks) {
  Rig rig;
  rig.chip.set_factory_bad(2008);
  rig.chip.set_factory_bad(2011);
  ASSERT_EQ(FDM_Open(0), FDM_SUCCESS);
  rig.chip.fail_erases_in(1);
  rig.chip.fail_erases_in(2);
  ASSERT_EQ(FDM_Erase(0, 1), FDM_SUCCESS);
  ASSERT_EQ(FDM_Erase(0, 2), FDM_SUCCESS);
  EXPECT_EQ(GBBM_GetPhyBlkNum(1), 2012u);  // map blocks 2009, 2010; 2011 bad
  EXPECT_EQ(GBBM_GetPhyBlkNum(2), 2013u);
}

// 37 replacements; the 38th cannot be made and the write fails.
TEST_F(FdmTest, ReplacementsRunOut) {
  const auto d = data(6);
  for (u32 b = 0; b < GBBM_MAX_REMAPS; ++b) {
    rig.chip.fail_programs_in(100 + b);
    ASSERT_EQ(FDM_Write_Data(0, 100 + b, 0, d.data()), FDM_SUCCESS) << b;
  }
  EXPECT_EQ(GBBM_NumRemaps(), 37u);
  rig.chip.fail_programs_in(200);
  EXPECT_EQ(FDM_Write_Data(0, 200, 0, d.data()), FDM_WRITE_ERROR);
  EXPECT_EQ(FM_Write(200 * 32, 0, d.data(), 512), FM_PROGRAM_FAILED);
  rig.chip.fail_erases_in(201);
  EXPECT_EQ(FDM_Erase(0, 201), FDM_ERASE_ERROR);
}

// Map pages read from the chip are checked: one without its completion mark,
// or with entries outside the drive or the reserved area, does not steer reads.
TEST(FdmMapPages, IncompleteOrOutOfRangeEntriesAreNotFollowed) {
  Rig rig;
  auto map_page = [](u16 count, std::initializer_list<std::pair<u16, u16>> entries, bool complete) {
    std::array<u8, 528> p;
    p.fill(0xFF);
    p[0] = 0xAF;
    p[1] = 0x00;
    p[2] = static_cast<u8>(count >> 8);
    p[3] = static_cast<u8>(count);
    unsigned i = 0;
    for (auto [log, rep] : entries) {
      p[4 + 4 * i] = static_cast<u8>(log >> 8);
      p[5 + 4 * i] = static_cast<u8>(log);
      p[6 + 4 * i] = static_cast<u8>(rep >> 8);
      p[7 + 4 * i] = static_cast<u8>(rep);
      ++i;
    }
    FM_EccCompute(p.data(), p.data() + 512 + 6);
    if (complete) p[512 + 3] = 0xFE;
    return p;
  };
  // Page 0: complete, count 1: block 5 -> 2020. Page 1: count 9 but incomplete.
  // Page 2: count 3, complete: block 6 -> 2021, block 3000 -> 2022, block 7 -> 100, block 8 -> 2008 (a map block).
  rig.chip.poke_page(2008 * 32 + 0, map_page(1, {{5, 2020}}, true).data());
  rig.chip.poke_page(2008 * 32 + 1, map_page(9, {{5, 2030}}, false).data());
  rig.chip.poke_page(2009 * 32 + 0, map_page(3, {{6, 2021}, {3000, 2022}, {7, 100}, {8, 2008}}, true).data());
  ASSERT_EQ(FDM_Open(0), FDM_SUCCESS);
  EXPECT_EQ(GBBM_GetPhyBlkNum(5), 5u);  // the newest complete page (count 3) does not name it
  EXPECT_EQ(GBBM_GetPhyBlkNum(6), 2021u);
  EXPECT_EQ(GBBM_GetPhyBlkNum(7), 7u);
  EXPECT_EQ(GBBM_GetPhyBlkNum(8), 8u);
  EXPECT_EQ(GBBM_NumRemaps(), 1u);
  // A corrupt page (ECC broken in two bits) is not a map either.
  auto bad = map_page(50, {{9, 2040}}, true);
  bad[100] ^= 3;
  rig.chip.poke_page(2009 * 32 + 1, bad.data());
  rig.power_on();
  ASSERT_EQ(FDM_Open(0), FDM_SUCCESS);
  EXPECT_EQ(GBBM_GetPhyBlkNum(9), 9u);
  EXPECT_EQ(GBBM_GetPhyBlkNum(6), 2021u);
}

TEST_F(FdmTest, IdentityAndRanges) {
  u8 maker = 0, device = 0, uid[16];
  EXPECT_EQ(FM_ReadXID(&maker, &device, uid), FM_OK);
  EXPECT_EQ(maker, 0xEC);
  EXPECT_EQ(device, 0xA5);
  for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(uid[i], static_cast<u8>(0x3C + 17 * i)) << i;
  EXPECT_EQ(FDM_Read_ID(0, &maker, &device), FDM_SUCCESS);
  FM_STAT st{};
  ASSERT_EQ(FDM_Stat(0, &st), FDM_SUCCESS);
  EXPECT_EQ(st.BlockSize, 16384u);
  EXPECT_EQ(st.NumBlock, 2008);
  EXPECT_EQ(st.NumPagesInBlock, 32);
  EXPECT_EQ(FM_GetNumOfAvailableBlks(), 2008u);
  std::array<u8, 528> buf{};
  EXPECT_EQ(FDM_Read_Data(0, 2008, 0, buf.data()), FDM_RANGE_ERROR);
  EXPECT_EQ(FDM_Read_Data(0, 0, 32, buf.data()), FDM_RANGE_ERROR);
  EXPECT_EQ(FDM_Write_Data(1, 0, 0, buf.data()), FDM_RANGE_ERROR);
  rig.chip.corrupt_unique_id();
  EXPECT_EQ(FM_ReadXID(&maker, &device, uid), FM_BAD_ID);
  for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(uid[i], 0xFF);
  // Spare-only writes and partial reads.
  u8 spare[16];
  std::memset(spare, 0xFF, sizeof spare);
  spare[3] = 0x3F;
  ASSERT_EQ(FDM_Write_Spare(0, 40, 0, spare), FDM_SUCCESS);
  u8 back[16];
  ASSERT_EQ(FDM_Read_Spare(0, 40, 0, back), FDM_SUCCESS);
  EXPECT_EQ(back[3], 0x3F);
  const auto d = data(7);
  ASSERT_EQ(FDM_Write_Data(0, 41, 0, d.data()), FDM_SUCCESS);
  u8 part[7];
  ASSERT_EQ(FDM_Read_Data_Partial(0, 41, 0, part, 7), FDM_SUCCESS);
  EXPECT_EQ(std::memcmp(part, d.data(), 7), 0);
  ASSERT_EQ(FM_Read(41 * 32, 3, part, 5), FM_OK);  // an odd column
  EXPECT_EQ(std::memcmp(part, d.data() + 3, 5), 0);
}

}  // namespace
