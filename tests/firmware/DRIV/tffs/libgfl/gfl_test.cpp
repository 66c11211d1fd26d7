// Generic file layer: error translation, mode and flag mapping, routing and
// current-directory rules, process slots, stream emulation and per-process errors,
// on a booted handset whose volume manager has mounted "app".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_rig.h"
#include "gfl.h"
#include "gflfs.h"
#include "tffs.h"

namespace {

// File-system error number -> the layer's (the translation table of the file layer).
TEST(GflErrorTranslation, TableRows) {
  const struct {
    u8 fs;
    s16 gfl;
  } rows[] = {{0, -1},  {1, 36},  {2, 25},  {3, -1},  {4, 15},  {5, 17},  {6, 35},  {7, -1},
              {9, 4},   {12, 28}, {13, 2},  {14, 12}, {16, 6},  {17, 11}, {18, 43}, {19, -1},
              {20, 31}, {21, 18}, {22, 16}, {23, 23}, {24, 19}, {25, 34}, {27, 13}, {28, 29},
              {29, -1}, {33, 10}, {34, 38}, {38, 22}, {41, 32}, {42, -1}, {43, 44}};
  for (const auto& r : rows) EXPECT_EQ(gfl20_99TffsErrnoTranslation(r.fs), r.gfl) << int(r.fs);
}

TEST(GflErrorTranslation, NumbersBeyondTheTableAreFailuresNotNoError) {
  for (int n : {44, 50, 200, 255}) EXPECT_EQ(gfl20_99TffsErrnoTranslation(static_cast<u8>(n)), -1) << n;
}

TEST(GflModes, PermissionBitsMapBothWays) {
  // Layer bits 3..11 are owner rwx, group rwx, others rwx: POSIX 0400 .. 0001.
  EXPECT_EQ(gfl20_100TffsGetTffsMode(GFL_S_IRUSR | GFL_S_IWUSR | GFL_S_IXOTH, false), 0x100u | 0x080u | 0x001u);
  EXPECT_EQ(gfl20_100TffsGetTffsMode(0xFF8, false), 0x1FFu);
  EXPECT_EQ(gfl20_100TffsGetTffsMode(GFL_S_ISUID | GFL_S_ISGID, false), 0u) << "mkdir drops the set-id bits";
  EXPECT_EQ(gfl20_100TffsGetTffsMode(GFL_S_ISUID | GFL_S_ISGID, true), 0xC00u);
  for (t_gfl_mode_t m : {0x008u, 0x010u, 0x800u, 0xFF8u, 0xFFEu})
    EXPECT_EQ(gfl20_101TffsGetGFLMode(gfl20_100TffsGetTffsMode(m, true)), m) << m;
}

TEST(GflModes, OpenFlags) {
  const struct {
    int gfl, fs;
  } rows[] = {{GFL_O_RDONLY, 0},
              {GFL_O_WRONLY, FFS_O_WRONLY},
              {GFL_O_RDWR, FFS_O_RDWR},
              {GFL_O_WRONLY | GFL_O_RDWR, 3},
              {GFL_O_APPEND | GFL_O_CREAT | GFL_O_WRONLY, FFS_O_APPEND | FFS_O_CREAT | FFS_O_WRONLY},
              {GFL_O_EXCL | GFL_O_TRUNC, FFS_O_EXCL | FFS_O_TRUNC}};
  for (const auto& r : rows) EXPECT_EQ(gfl20_102TffsOpenFlags(r.gfl), r.fs) << r.gfl;
}

class GflOnVolume : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }
};

TEST_F(GflOnVolume, RelativePathBeforeAnyChangeOfDirectoryStopsTheHandset) {
  rig.expect_blocking(GFL_ERR_ROUTE_RELATIVE);
  rig.call_in(file_rig::kCaller, [] { gfl01_01IsDirWithStat("sms"); });
  rig.settle();
  EXPECT_EQ(rig.blocking, GFL_ERR_ROUTE_RELATIVE);
}

TEST_F(GflOnVolume, AfterChdirToTheVolumeARelativePathIsJoined) {
  std::string cwd1, cwd2;
  int dir = -2, chdir1 = -1, chdir2 = -1;
  ASSERT_TRUE(rig.run([&] {
    chdir1 = gfl05_01Chdir("/app");
    char buf[256];
    cwd1 = gfl05_02Getcwd(buf, sizeof buf) ? buf : "";
    dir = gfl01_01IsDirWithStat("sms");  // reaches the file system as /app/sms
    chdir2 = gfl05_01Chdir("sms");
    cwd2 = gfl05_02Getcwd(buf, sizeof buf) ? buf : "";
  }));
  EXPECT_EQ(chdir1, 0);
  EXPECT_EQ(cwd1, "/app");
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(chdir2, 0);
  EXPECT_EQ(cwd2, "/app/sms");
  EXPECT_EQ(rig.blocking, 0u);
}

TEST_F(GflOnVolume, VolumeNamesCompareExactlyUpperCase) {
  rig.expect_blocking(GFL_ERR_ROUTE_NO_VOLUME);
  rig.call_in(file_rig::kCaller, [] { gfl01_01IsDirWithStat("/APP/sms"); });
  rig.settle();
  EXPECT_EQ(rig.blocking, GFL_ERR_ROUTE_NO_VOLUME);
}

TEST_F(GflOnVolume, VolumeNamesCompareExactlyOtherName) {
  rig.expect_blocking(GFL_ERR_ROUTE_NO_VOLUME);
  rig.call_in(file_rig::kCaller, [] { gfl01_01IsDirWithStat("/tmp"); });
  rig.settle();
  EXPECT_EQ(rig.blocking, GFL_ERR_ROUTE_NO_VOLUME);
}

TEST_F(GflOnVolume, TheThirtyFirstProcessFindsNoSlot) {
  // Thirty other process instances hold every slot.
  for (unsigned i = 0; i < GFL_NB_PROCESS_SLOTS; ++i)
    if (a_gfl_ProcessStruct[i].v_ProcessIdentity == 0xFFFF)
      a_gfl_ProcessStruct[i].v_ProcessIdentity = Rtk_Identity(7, static_cast<std::uint8_t>(i));
  rig.expect_blocking(GFL_ERR_ROUTE_NO_SLOT);
  rig.call_in(file_rig::kCaller, [] { gfl01_01IsDirWithStat("/app"); });
  rig.settle();
  EXPECT_EQ(rig.blocking, GFL_ERR_ROUTE_NO_SLOT);
}

TEST_F(GflOnVolume, StreamModesAndElementCounts) {
  t_gfl_size_t wrote = 0, read = 0, write_on_readonly = 0;
  s16 err_readonly = 0;
  std::string content;
  ASSERT_TRUE(rig.run([&] {
    t_gfl_FILE* f = gfl02_02Fopen("/app/test/s.bin", "w+b");  // read-write, create, truncate
    ASSERT_NE(f, nullptr);
    wrote = gfl02_04Fwrite("abcdefghijkl", 4, 3, f);
    gfl02_01Fclose(f);
    f = gfl02_02Fopen("/app/test/s.bin", "rb");  // read only
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    read = gfl02_03Fread(buf, 4, 3, f);
    content.assign(buf, 12);
    write_on_readonly = gfl02_04Fwrite("x", 1, 1, f);
    err_readonly = gfl11_01Errno();
    gfl02_01Fclose(f);
    f = gfl02_02Fopen("/app/test/s.bin", "w");  // truncates
    gfl02_01Fclose(f);
  }));
  EXPECT_EQ(wrote, 12);
  EXPECT_EQ(read, 12) << "bytes, not elements";
  EXPECT_EQ(content, "abcdefghijkl");
  EXPECT_EQ(write_on_readonly, -1);
  EXPECT_EQ(err_readonly, GFL_EBADF);
  int size = -1;
  ASSERT_TRUE(rig.run([&] {
    t_gfl_Stat st{};
    if (gfl05_06Stat("/app/test/s.bin", &st) == 0) size = st.v_gfl_st_size;
  }));
  EXPECT_EQ(size, 0);
}

TEST_F(GflOnVolume, AModeNotStartingWithRWOrAIsRefused) {
  rig.expect_blocking(GFL_ERR_FOPEN_MODE);
  rig.call_in(file_rig::kCaller, [] { gfl02_02Fopen("/app/test/x", "x"); });
  rig.settle();
  EXPECT_EQ(rig.blocking, GFL_ERR_FOPEN_MODE);
}

TEST_F(GflOnVolume, DirectoryTestsAndTheErrorNumberOfAMissingPath) {
  int root = -2, file = -2, missing = -2;
  s16 err = 0;
  ASSERT_TRUE(rig.run([&] {
    root = gfl01_01IsDirWithStat("/app");
    file = gfl01_01IsDirWithStat("/app/tfsVersionCode.tfs");
    missing = gfl01_01IsDirWithStat("/app/none");
    err = gfl11_01Errno();
  }));
  EXPECT_EQ(root, 1);
  EXPECT_EQ(file, 0);
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(err, GFL_ENOENT);
}

TEST_F(GflOnVolume, ErrorNumbersBelongToTheirProcess) {
  s16 first = 0, later = 0, other = 0;
  ASSERT_TRUE(rig.run([&] { gfl05_03Mkdir("/app/none/deeper", 0xFF8); }, file_rig::kCaller));
  // Another process fails differently meanwhile (the phone parameters supervisor's task, the
  // process put in a recording state to run the call).
  power_rig::record_process(41);
  ASSERT_TRUE(rig.run(
      [&] {
        gfl05_03Mkdir("/app/sms", 0xFF8);
        other = gfl11_01Errno();
      },
      41));
  ASSERT_TRUE(rig.run(
      [&] {
        first = gfl11_01Errno();
        gfl01_01IsDirWithStat("/app");  // a success leaves the number
        later = gfl11_01Errno();
      },
      file_rig::kCaller));
  EXPECT_EQ(other, GFL_EEXIST);
  EXPECT_EQ(first, GFL_ENOENT);
  EXPECT_EQ(later, GFL_ENOENT);
}

TEST_F(GflOnVolume, JoinedPathsAreBoundedByTheirBuffer) {
  int r = 0;
  s16 err = 0;
  ASSERT_TRUE(rig.run([&] {
    gfl05_01Chdir("/app/mms/camera/myalbum1/image");
    std::string longname(230, 'n');
    r = gfl05_03Mkdir(longname.c_str(), 0xFF8);
    err = gfl11_01Errno();
  }));
  EXPECT_EQ(r, -1);
  EXPECT_EQ(err, GFL_ENAMETOOLONG);
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
