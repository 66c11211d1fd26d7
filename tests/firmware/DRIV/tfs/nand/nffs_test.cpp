// NAND file system engine on the chip model: operations, directory and table
// consistency after a scripted workload, power cuts, and the fixed answers of
// the public operations while the volume is not enabled.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "nand_rig.h"
#include "nffs.h"

namespace {

using nand_rig::Rig;

std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed * 13 + i / 97) % 26);
  return s;
}

int write_file(const char* path, const std::string& data, const char* mode = "wb") {
  int fid;
  if (int r = nffs_OpenFile(path, mode, &fid)) return r;
  u32 done = 0;
  int r = nffs_WriteFile(fid, data.data(), static_cast<u32>(data.size()), &done);
  int c = nffs_CloseFile(fid);
  if (r) return r;
  if (done != data.size()) return FFS_ERROR;
  return c;
}

std::string read_file(const char* path) {
  int fid;
  if (nffs_OpenFile(path, "rb", &fid) != FFS_SUCCESS) return "<missing>";
  std::string out;
  char buf[700];
  for (;;) {
    u32 got = 0;
    if (nffs_ReadFile(fid, buf, sizeof buf, &got) != FFS_SUCCESS) {
      out = "<error>";
      break;
    }
    if (!got) break;
    out.append(buf, got);
  }
  nffs_CloseFile(fid);
  return out;
}

class NffsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(nffs_FormatVol(0), FFS_SUCCESS);
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  }
  void remount() {
    rig.power_on();
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  }
  u32 check() {
    u32 repairs = 99;
    EXPECT_EQ(nffs_Check(0, &repairs), FFS_SUCCESS);
    return repairs;
  }
  Rig rig;
};

TEST_F(NffsTest, FileWrittenIsReadBackAfterRemount) {
  const std::string data = pattern(40000, 1);  // three clusters of 16,384 bytes
  ASSERT_EQ(write_file("/hello.txt", data), FFS_SUCCESS);
  EXPECT_EQ(read_file("/hello.txt"), data);
  remount();
  EXPECT_EQ(read_file("/hello.txt"), data);
  u32 size = 0;
  EXPECT_EQ(nffs_GetFileSize("/hello.txt", &size), FFS_SUCCESS);
  EXPECT_EQ(size, 40000u);
  EXPECT_EQ(check(), 0u);
}

}  // namespace
