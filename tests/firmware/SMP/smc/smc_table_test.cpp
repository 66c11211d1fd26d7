// The table-line store: 302 lines shared by the phonebook, the organiser and IRMC, the lowest
// free line taken first, the 303rd creation refused, freed lines reused.
#include "smc_fixture.h"

namespace {

class SmcTable : public SmcTest {
 protected:
  static t_smc_TableLine Line(u16 luid, u16 file = 1) {
    t_smc_TableLine l;
    std::memset(&l, 0, sizeof l);
    l.v_FileNumber = file, l.v_FileSize = 40, l.v_LUID = luid;
    return l;
  }
};

TEST_F(SmcTable, ClearedStoreHasEveryLineFree) {
  EXPECT_EQ(smc0_6GetNBFR(), 302);
  EXPECT_EQ(v_smc_FFI, 0);
  for (const t_smc_TableLine& l : a_smc_SPCT) {
    EXPECT_EQ(l.v_FileNumber, 0xFFFF);
    EXPECT_EQ(l.v_FileSize, 0xFFFF);
    EXPECT_EQ(l.v_LUID, 0xFFFF);
  }
  t_smc_TableLine* p = nullptr;
  EXPECT_EQ(smc0_3ReadSPCTbyIndex(0, &p), SMC_LINE_EMPTY);
  EXPECT_EQ(smc0_2ReadSPCTbyLUID(0xFFFF, &p, nullptr), SMC_LUID_NOT_FOUND);
}

// Phonebook, organiser and IRMC lines together fill the 302 lines; the 303rd is refused.
TEST_F(SmcTable, ThreeHundredAndSecondLineIsTheLast) {
  for (u16 i = 0; i < 302; ++i) {
    const u16 file = i % 3 == 2 ? SMC_SYNC_FILE : i;  // every third line an IRMC file
    const t_smc_TableLine l = Line(static_cast<u16>(1000 + i), file);
    u16 n = SMC_NO_LINE;
    ASSERT_EQ(smc0_1CreateSPCT(&l, &n), SMC_DONE) << i;
    EXPECT_EQ(n, i);
  }
  EXPECT_EQ(smc0_6GetNBFR(), 0);
  EXPECT_EQ(v_smc_FFI, SMC_NO_LINE);
  const t_smc_TableLine extra = Line(5000);
  u16 n = 7;
  EXPECT_EQ(smc0_1CreateSPCT(&extra, &n), SMC_FULL);
  EXPECT_EQ(n, 7);
  t_smc_TableLine* p = nullptr;
  EXPECT_EQ(smc0_2ReadSPCTbyLUID(5000, &p, &n), SMC_LUID_NOT_FOUND);
  // A freed middle line is the next one used.
  ASSERT_EQ(smc0_5DeleteSPCT(150), SMC_DONE);
  EXPECT_EQ(smc0_6GetNBFR(), 1);
  EXPECT_EQ(v_smc_FFI, 150);
  ASSERT_EQ(smc0_1CreateSPCT(&extra, &n), SMC_DONE);
  EXPECT_EQ(n, 150);
  ASSERT_EQ(smc0_2ReadSPCTbyLUID(5000, &p, &n), SMC_DONE);
  EXPECT_EQ(n, 150);
  EXPECT_EQ(p, &a_smc_SPCT[150]);
}

TEST_F(SmcTable, DeletedLineBelowTheLowestFreeIsUsedNext) {
  for (u16 i = 0; i < 10; ++i) {
    const t_smc_TableLine l = Line(i);
    ASSERT_EQ(smc0_1CreateSPCT(&l, nullptr), SMC_DONE);
  }
  EXPECT_EQ(v_smc_FFI, 10);
  ASSERT_EQ(smc0_5DeleteSPCT(5), SMC_DONE);
  EXPECT_EQ(v_smc_FFI, 5);
  EXPECT_EQ(smc0_6GetNBFR(), 293);
  const t_smc_TableLine l = Line(77);
  u16 n = 0;
  ASSERT_EQ(smc0_1CreateSPCT(&l, &n), SMC_DONE);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(v_smc_FFI, 10);  // the next free line above it
  // A deleted line is empty for reads, updates and deletions.
  ASSERT_EQ(smc0_5DeleteSPCT(7), SMC_DONE);
  t_smc_TableLine* p = nullptr;
  EXPECT_EQ(smc0_3ReadSPCTbyIndex(7, &p), SMC_LINE_EMPTY);
  EXPECT_EQ(smc0_4UpdateSPCT(7, &l), SMC_LINE_EMPTY);
  EXPECT_EQ(smc0_5DeleteSPCT(7), SMC_LINE_EMPTY);
  EXPECT_EQ(smc0_6GetNBFR(), 293);
}

TEST_F(SmcTable, LineNumbersFrom302AreRefused) {
  const t_smc_TableLine l = Line(1);
  t_smc_TableLine* p = nullptr;
  for (u16 n : {u16{302}, u16{303}, u16{0xFFFF}}) {
    EXPECT_EQ(smc0_3ReadSPCTbyIndex(n, &p), SMC_BAD_LINE);
    EXPECT_EQ(smc0_4UpdateSPCT(n, &l), SMC_BAD_LINE);
    EXPECT_EQ(smc0_5DeleteSPCT(n), SMC_BAD_LINE);
  }
}

TEST_F(SmcTable, ReadByLuidGivesTheLowestLineAndUpdateReplacesTheLine) {
  for (u16 luid : {u16{4}, u16{9}, u16{4}}) {
    const t_smc_TableLine l = Line(luid);
    ASSERT_EQ(smc0_1CreateSPCT(&l, nullptr), SMC_DONE);
  }
  t_smc_TableLine* p = nullptr;
  u16 n = 0;
  ASSERT_EQ(smc0_2ReadSPCTbyLUID(4, &p, &n), SMC_DONE);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(smc0_5DeleteSPCT(0), SMC_DONE);
  ASSERT_EQ(smc0_2ReadSPCTbyLUID(4, &p, &n), SMC_DONE);
  EXPECT_EQ(n, 2);
  t_smc_TableLine u = Line(4);
  u.v_FileSize = 366;
  u.v_Email1Checksum = 0x12345678;
  ASSERT_EQ(smc0_4UpdateSPCT(2, &u), SMC_DONE);
  EXPECT_EQ(std::memcmp(&a_smc_SPCT[2], &u, sizeof u), 0);
}

// A line that reads as free is not stored: the next creation would take it again.
TEST_F(SmcTable, LineThatReadsAsFreeIsNotStored) {
  t_smc_TableLine l = Line(3);
  l.v_FileNumber = 0xFFFF, l.v_FileSize = 0xFFFF;
  EXPECT_EQ(smc0_1CreateSPCT(&l, nullptr), SMC_LINE_EMPTY);
  EXPECT_EQ(smc0_6GetNBFR(), 302);
  const t_smc_TableLine good = Line(3);
  ASSERT_EQ(smc0_1CreateSPCT(&good, nullptr), SMC_DONE);
  EXPECT_EQ(smc0_4UpdateSPCT(0, &l), SMC_LINE_EMPTY);
  EXPECT_EQ(a_smc_SPCT[0].v_LUID, 3);
}

}  // namespace

namespace {

// The phonebook store's access: failures answer 2 after a non-blocking report; a LUID other than
// the own card's whose line is not in the index is one of them.
TEST_F(SmcTest, StoreAccessReportsFailures) {
  t_smc_TableLine l;
  std::memset(&l, 0, sizeof l);
  l.v_FileNumber = 0, l.v_FileSize = 20, l.v_LUID = 0;  // the own card, not indexed
  u16 own = 0, entry = 0;
  ASSERT_EQ(smb2_9AddRecordSMC(&l, &own), SMB_SMC_DONE);
  l.v_FileNumber = 8, l.v_LUID = 8;
  ASSERT_EQ(smb2_9AddRecordSMC(&l, &entry), SMB_SMC_DONE);
  t_smc_TableLine* p = nullptr;
  u16 n = 0;
  EXPECT_EQ(smb2_8ReadRecordSMCByLUID(0, &p, &n), SMB_SMC_DONE);
  EXPECT_EQ(n, own);
  EXPECT_EQ(smb2_8ReadRecordSMCByLUID(8, &p, &n), SMB_SMC_FAILED);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0xC5020801}));
  ASSERT_TRUE(smb2_1AddSMPBITIndex(entry));
  EXPECT_EQ(smb2_8ReadRecordSMCByLUID(8, &p, &n), SMB_SMC_DONE);
  EXPECT_EQ(n, entry);
  EXPECT_EQ(smb2_8ReadRecordSMCByLUID(9, &p, &n), SMB_SMC_FAILED);
  EXPECT_EQ(smb2_22ReadRecordSMCByIndex(200, &p), SMB_SMC_FAILED);
  EXPECT_EQ(smb2_23ModifySPCTLine(302, &l), SMB_SMC_FAILED);
  EXPECT_EQ(smb2_10DelRecordSMC(entry), SMB_SMC_DONE);
  EXPECT_EQ(smb2_10DelRecordSMC(entry), SMB_SMC_FAILED);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0xC5020800, 0xC5021600, 0xC5021700, 0xC5020A00}));
  for (u16 i = 1; i < SMC_NB_LINES; ++i) ASSERT_EQ(smb2_9AddRecordSMC(&l, nullptr), SMB_SMC_DONE);
  EXPECT_EQ(smb2_9AddRecordSMC(&l, nullptr), SMB_SMC_FULL);
}

}  // namespace
