// The public NAND operations while the volume is not enabled (their fixed
// answers, and nothing reaches the chip), and the NAND volume start with its
// version file once a board enables the volume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "error_probe.h"
#include "nand_rig.h"
#include "nffs.h"
#include "tfs.h"

namespace {

using nand_rig::Rig;

TEST(NffsDisabled, PublicOperationsAnswerTheirFixedCodes) {
  Rig rig;
  ASSERT_FALSE(gv_nffs_Enabled);
  VOL_INFO info{};
  TFS_FILE_INFO fi{};
  u32 size = 0;
  int handle = 0;
  char buf[64];
  const struct {
    const char* name;
    int got;
    int want;
  } cases[] = {
      {"ffsFormatVol", ffsFormatVol(0), 3},
      {"ffsMountVol", ffsMountVol(0), 3},
      {"ffsUmountVol", ffsUmountVol(0), 0},
      {"ffsSetDrv", ffsSetDrv(0), 3},
      {"ffsGetDrv", ffsGetDrv(), 21},
      {"ffsSyncVol", ffsSyncVol(0), 0},
      {"ffsCheck", ffsCheck(0), 3},
      {"ffsGetVolInfo", ffsGetVolInfo(0, &info), 3},
      {"ffsGetFileSize", ffsGetFileSize("/app/sms.dat", &size), 3},
      {"ffsCreateDir", ffsCreateDir("/app", 0), 3},
      {"ffsOpenDir", ffsOpenDir("/app", &handle), 3},
      {"ffsReadDir", ffsReadDir(0, buf, &fi), 3},
      {"ffsRewindDir", ffsRewindDir(0), 3},
      {"ffsCloseDir", ffsCloseDir(0), 3},
      {"ffsRemoveDir", ffsRemoveDir("/app"), 3},
      {"ffsChangeDir", ffsChangeDir("/app"), 3},
      {"ffsPwd", ffsPwd(buf, sizeof buf), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  ffsSeekFile(0, 0, 100);
  // Nothing reached the chip.
  EXPECT_EQ(rig.chip.operations(), 0u);
  EXPECT_EQ(rig.chip.stats().reads, 0u);
}

TEST(NffsDisabled, SeekHasNoEffect) {
  Rig rig;
  ASSERT_EQ(nffs_FormatVol(0), FFS_SUCCESS);
  ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  int fid;
  ASSERT_EQ(nffs_OpenFile("/f", "w+b", &fid), FFS_SUCCESS);
  u32 done, size, pos;
  ASSERT_EQ(nffs_WriteFile(fid, "0123456789", 10, &done), FFS_SUCCESS);
  ASSERT_EQ(nffs_SeekFile(fid, 0, 4, &size, &pos), FFS_SUCCESS);
  ffsSeekFile(fid, 0, 8);
  char c = 0;
  ASSERT_EQ(nffs_ReadFile(fid, &c, 1, &done), FFS_SUCCESS);
  EXPECT_EQ(c, '4');
  nffs_CloseFile(fid);
}

// The volume enabled, as a board with NAND does before its start.
class NandStart : public ::testing::Test {
 protected:
  void SetUp() override { gv_nffs_Enabled = true; }
  void TearDown() override { gv_nffs_Enabled = false; }
  void restart() {
    rig.power_on();
    a_tfs_CreateDirFailIndex[0] = -1;
    a_tfs_CreateDirFailCode[0] = 0;
    EXPECT_FALSE(FileSystemInit());
  }
  bool all_dirs() {
    for (const char* d : TFS3FsDirs)
      if (ffsChangeDir(d) != FFS_SUCCESS) return false;
    return ffsChangeDir("/") == FFS_SUCCESS;
  }
  std::string version() {
    int fid;
    if (nffs_OpenFile("/app/tfsVersionCode.tfs", "rb", &fid) != FFS_SUCCESS) return "<missing>";
    char b[32];
    u32 got = 0;
    nffs_ReadFile(fid, b, sizeof b, &got);
    nffs_CloseFile(fid);
    return std::string(b, got);
  }
  void put(const char* path, const std::string& data) {
    int fid;
    ASSERT_EQ(nffs_OpenFile(path, "wb", &fid), FFS_SUCCESS);
    u32 done;
    ASSERT_EQ(nffs_WriteFile(fid, data.data(), static_cast<u32>(data.size()), &done), FFS_SUCCESS);
    ASSERT_EQ(nffs_CloseFile(fid), FFS_SUCCESS);
  }
  Rig rig;
};

TEST_F(NandStart, BlankChipIsFormattedAndGivenItsDirectoriesAndVersionFile) {
  restart();
  EXPECT_TRUE(gv_tfs_Mounted);
  EXPECT_EQ(a_tfs_CreateDirFailIndex[0], -1);
  EXPECT_TRUE(all_dirs());
  EXPECT_EQ(version(), "TFS3.0_R318_0001");
  EXPECT_EQ(ffsGetDrv(), 0);
}

TEST_F(NandStart, ValidVersionFileKeepsTheVolume) {
  restart();
  put("/app/sms/keep.dat", "kept");
  restart();
  u32 size = 0;
  EXPECT_EQ(ffsGetFileSize("/app/sms/keep.dat", &size), FFS_SUCCESS);
  EXPECT_EQ(size, 4u);
}

// A reset that removes the version file, or a file with another signature:
// this volume, and only it, is formatted and set up again.
TEST_F(NandStart, MissingOrWrongVersionFileFormatsThisVolume) {
  for (const bool remove : {true, false}) {
    restart();
    put("/app/sms/gone.dat", "old");
    if (remove)
      ASSERT_EQ(nffs_RemoveFile("/app/tfsVersionCode.tfs"), FFS_SUCCESS);
    else
      put("/app/tfsVersionCode.tfs", "TFS3.0_R318_0002");
    restart();
    u32 size = 0;
    EXPECT_EQ(ffsGetFileSize("/app/sms/gone.dat", &size), FFS_NOTFOUND) << remove;
    EXPECT_EQ(version(), "TFS3.0_R318_0001");
    EXPECT_TRUE(all_dirs());
  }
}

TEST_F(NandStart, ChipNotAcceptedIsABlockingError) {
  rig.chip.corrupt_unique_id();  // the identity check still passes: maker and device
  restart();
  EXPECT_TRUE(gv_tfs_Mounted);
  // Another chip (maker 0xEC, device 0x75): the device cannot be opened.
  rig.chip.set_identity(0xEC, 0x75);
  rig.power_on();
  ErrorProbe probe;
  EXPECT_FALSE(FileSystemInit());
  EXPECT_TRUE(probe.Blocking(0x41414100 | FFS_MEDIAERR));
  EXPECT_FALSE(gv_tfs_Mounted);
}

}  // namespace
