// The file side of the parameter resets on a booted handset with its volume:
// the phonebook record files deleted (directories kept), their total size, the
// version file removed so that the volume is formatted at the next start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "din0init.h"
#include "file_rig.h"
#include "hfd12fac.h"
#include "gfl.h"
#include "hfd1fmm.h"
#include "hfd2rst.h"
#include "hfdfac.h"
#include "tfs.h"

namespace {

bool exists(const char* path) {
  t_gfl_Stat st{};
  return gfl05_06Stat(path, &st) == 0;
}

int make_file(const char* path, std::size_t size) {
  t_gfl_FILE* f = gfl02_02Fopen(path, "wb");
  if (f == nullptr) return -1;
  std::string data(size, 'p');
  if (size > 0 && gfl02_04Fwrite(data.data(), 1, static_cast<t_gfl_size_t>(size), f) != static_cast<t_gfl_size_t>(size))
    return -2;
  return gfl02_01Fclose(f);
}

class ResetFiles : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override {
    ASSERT_TRUE(rig.volume_ready());
    int made = -9;
    ASSERT_TRUE(rig.run([&made] {
      made = 0;
      made |= make_file("/app/phonebookRecords/sb/0001.vcf", 10);     // 256 bytes counted
      made |= make_file("/app/phonebookRecords/sb3/0002.vcf", 256);   // 256
      made |= make_file("/app/phonebookRecords/sb3/0006.vcf", 1);     // 256
      made |= make_file("/app/phonebookRecords/sb3/0007.vcf", 0);     // 0
      made |= make_file("/app/phonebookRecords/sb3/0008.vcf", 512);   // 512
      made |= make_file("/app/phonebookRecords/sb9/0003.vcf", 257);   // 512
      made |= gfl05_03Mkdir("/app/phonebookRecords/sb9/keep", 0777);  // a directory is not deleted
      made |= make_file("/app/sms/note.txt", 5);                      // not a phonebook file
    }));
    ASSERT_EQ(made, 0);
  }
};

TEST_F(ResetFiles, TotalSizeRoundsEveryFileUpTo256Bytes) {
  s32 total = 0;
  ASSERT_TRUE(rig.run([&total] { total = hfd2_900GetTotalSize_SmpbOnTffsAppVol(); }));
  EXPECT_EQ(total, 256 + 256 + 256 + 0 + 512 + 512);
}

TEST_F(ResetFiles, DeletionRemovesThePhonebookFilesOnly) {
  bool gone = false, kept = false, other = false, dirs = false;
  s32 total = -9;
  u8 mode_after = 9;
  ASSERT_TRUE(rig.run([&] {
    hfd2_800Delete_SmpbOnTffsAppVol();
    mode_after = TAT_Mode;
    gone = !exists("/app/phonebookRecords/sb/0001.vcf") && !exists("/app/phonebookRecords/sb3/0002.vcf") &&
           !exists("/app/phonebookRecords/sb3/0006.vcf") && !exists("/app/phonebookRecords/sb3/0007.vcf") &&
           !exists("/app/phonebookRecords/sb3/0008.vcf") && !exists("/app/phonebookRecords/sb9/0003.vcf");
    kept = exists("/app/phonebookRecords/sb9/keep");
    other = exists("/app/sms/note.txt");
    dirs = exists("/app/phonebookRecords/sb") && exists("/app/phonebookRecords/sb3");
    total = hfd2_900GetTotalSize_SmpbOnTffsAppVol();
  }));
  EXPECT_TRUE(gone);
  EXPECT_TRUE(kept) << "directories are not deleted";
  EXPECT_TRUE(other) << "files outside the phonebook directories stay";
  EXPECT_TRUE(dirs);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(mode_after, 0) << "the file system's flash requests go to FMM again";
}

struct PrepCase {
  const char* name;
  std::uint8_t type;
  bool version_removed;
  bool phonebook_deleted;
  std::uint32_t restart;
};
class ResetPreparation : public ::testing::TestWithParam<PrepCase> {};

// The preparation in the caller's task: the version file goes for the full,
// mass, customer and service resets, the phonebook files for the first three;
// the reset then ends with its restart.
TEST_P(ResetPreparation, FilesThenRestart) {
  const PrepCase& c = GetParam();
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  bool version = false, phonebook = false;
  ASSERT_TRUE(rig.run([&] {
    make_file("/app/phonebookRecords/sb2/0004.vcf", 30);
    hfd2_730MCE2pSectionResetInFlash(c.type);
    version = exists("/app/tfsVersionCode.tfs");
    phonebook = exists("/app/phonebookRecords/sb2/0004.vcf");
  }));
  EXPECT_EQ(version, !c.version_removed);
  EXPECT_EQ(phonebook, !c.phonebook_deleted);
  rig.expect_blocking(c.restart);
  rig.run_ticks(120);
  EXPECT_EQ(rig.blocking, c.restart);
}

INSTANTIATE_TEST_SUITE_P(Types, ResetPreparation,
                         ::testing::Values(PrepCase{"Full", 1, true, true, 0x410249A9},
                                           PrepCase{"Customer", 2, true, true, 0x410249AE},
                                           PrepCase{"Service", 9, true, false, 0x410249B4},
                                           PrepCase{"Mass", 12, true, true, 0x410249A9},
                                           PrepCase{"Connection", 8, false, false, 0x410249B3}),
                         [](const ::testing::TestParamInfo<PrepCase>& i) { return std::string(i.param.name); });

struct FactoryCase {
  const char* name;
  std::uint16_t id;
  bool phonebook_deleted;
};
class FactoryResetFiles : public ::testing::TestWithParam<FactoryCase> {};

// In a test-tool start, the factory resets that rewrite the settings also
// delete the short-message file, and (but the service reset) the phonebook
// record files; they are answered and do not restart the handset.
TEST_P(FactoryResetFiles, DeletedWithTheSections) {
  const FactoryCase& c = GetParam();
  s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  int made = -9;
  ASSERT_TRUE(
      rig.run([&made] { made = make_file("/app/phonebookRecords/sb5/0005.vcf", 40) | make_file("/app/sms.dat", 64); }));
  ASSERT_EQ(made, 0);
  constexpr std::uint8_t kSpe = 38;
  std::vector<std::uint8_t> req(sizeof(t_fmm_ImeiProgramReq) - sizeof(t_MsgHeader) - HFD_FAC_MAX_PAYLOAD, 0);
  std::memcpy(req.data(), &c.id, 2);
  rig.send(kSpe, file_rig::kFmm, MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, req);
  rig.settle_long();
  const power_rig::Received* cnf = rig.last_to(kSpe, MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(power_rig::u16_at(cnf, 0), c.id);
  EXPECT_EQ(power_rig::u16_at(cnf, 2), 0);
  bool sms = true, phonebook = true;
  ASSERT_TRUE(rig.run([&] {
    sms = exists("/app/sms.dat");
    phonebook = exists("/app/phonebookRecords/sb5/0005.vcf");
  }));
  EXPECT_FALSE(sms);
  EXPECT_EQ(phonebook, !c.phonebook_deleted);
}

// The reset status counts files from FMM's own task: messages in the
// short-message file and files in application directory 20 (camera images)
// and 15 (voice) show; directory 18's count and size are read too.
TEST(FactoryReadFiles, ResetStatusAndDirectorySizeSeeTheFiles) {
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  int made = -9;
  ASSERT_TRUE(rig.run([&made] {
    made = make_file("/app/sms.dat", 64) | make_file("/app/mms/camera/image/a.jpg", 300) |
           make_file("/app/mms/voice/v.amr", 20) | make_file("/app/mms/mmssound/s1.mid", 100) |
           make_file("/app/mms/mmssound/s2.mid", 28);
  }));
  ASSERT_EQ(made, 0);
  constexpr std::uint8_t kSpe = 38;
  std::vector<std::uint8_t> req(8, 0);
  req[0] = 100;
  req[4] = 1;  // p0 1: reset status
  rig.send(kSpe, file_rig::kFmm, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_REQ, req);
  rig.settle();
  req[4] = 2;  // p0 2, p1 1: directory 18
  req[5] = 1;
  rig.send(kSpe, file_rig::kFmm, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_REQ, req);
  rig.settle();
  auto answers = rig.received_by(kSpe);
  ASSERT_EQ(answers.size(), 2u);
  for (const auto& a : answers) ASSERT_EQ(a.type, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_CNF);
  EXPECT_EQ(power_rig::u32_at(&answers[0], 8), 0x80000000u | 0x20000000u | 0x04000000u);
  EXPECT_EQ(power_rig::u16_at(&answers[1], 8), 2);
  ASSERT_EQ(answers[1].full.size(), 16u);
  std::uint32_t size = 0;
  std::memcpy(&size, answers[1].full.data() + 12, 4);
  EXPECT_EQ(size, 128u);
}

// Reset identifier 7 sets bit 3 of power-management register 57 and is not
// answered; outside the test-tool starts the register is left alone.
TEST(FactoryReset, PowerManagementBitOnlyInTheTestToolStarts) {
  for (bool tat : {false, true}) {
    if (tat) s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
    file_rig::Rig rig(false);
    rig.pmu().set_reg(57, 0x41);
    constexpr std::uint8_t kSpe = 38;
    std::vector<std::uint8_t> req(8, 0);
    req[0] = 7;
    rig.send(kSpe, file_rig::kFmm, MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, req);
    rig.settle();
    EXPECT_TRUE(rig.received_by(kSpe).empty()) << "no answer";
    EXPECT_EQ(rig.pmu().reg(57), tat ? 0x49 : 0x41) << (tat ? "test-tool start" : "normal start");
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, FactoryResetFiles,
                         ::testing::Values(FactoryCase{"Full4", 4, true}, FactoryCase{"CustomFull3", 3, true},
                                           FactoryCase{"CustomWap15", 15, true}, FactoryCase{"Service9", 9, false}),
                         [](const ::testing::TestParamInfo<FactoryCase>& i) { return std::string(i.param.name); });

}  // namespace

// The parameter store reaches the files through the record its factory services register.
TEST_F(ResetFiles, TheStoreDeletesThroughTheRegisteredFactoryServicesOnly) {
  bool before = false, after_none = false, after_registered = true;
  ASSERT_TRUE(rig.run([&] {
    before = exists("/app/phonebookRecords/sb3/0002.vcf");
    hfd12_0SetFactoryServices(nullptr);  // none: a reset prepares no file
    hfd12_FactoryServices()->pfnDeleteSmpbFiles();
    after_none = exists("/app/phonebookRecords/sb3/0002.vcf");
    hfd12_0InstallFactoryServices();
    hfd12_FactoryServices()->pfnDeleteSmpbFiles();
    after_registered = exists("/app/phonebookRecords/sb3/0002.vcf");
  }));
  ASSERT_TRUE(before);
  EXPECT_TRUE(after_none);
  EXPECT_FALSE(after_registered);
}
