// File API by application directory, whole-file functions, garbage collection
// and the version file, on a booted handset with its volume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "dpcpmu.h"
#include "ffs/volume.h"
#include "file_rig.h"
#include "gfl.h"
#include "nffs.h"
#include "tfs.h"

namespace {

// The TFFS calls take these ids in place of a directory path. Id 7 is /app/test and id 9 is
// /app/mms/inbox; tests that mix ids with full paths, such as EmptyingDirectories, depend on that
// pairing.
constexpr u16 kSms = 6, kTest = 7, kInbox = 9;

// Builds a counted string: the first element is the number of characters and no terminator
// follows, so ucs2({'.', '.'}) gives {2, '.', '.'}.
std::vector<u16> ucs2(std::initializer_list<u16> chars) {
  // The braces make a vector of one element holding the count; parentheses would make that many
  // zeros instead.
  std::vector<u16> v{static_cast<u16>(chars.size())};
  v.insert(v.end(), chars);
  return v;
}

// Each test gets its own rig, and a volume that does not come up fails in SetUp before the test
// body. File calls run inside rig.run, and their results come out through captured locals that are
// checked afterwards.
class TfsOnVolume : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }

  // Asks for the size first to fit the buffer. A file whose size cannot be had gives "<missing>",
  // while an empty file or a failed read gives an empty string, so absence can be told from lost
  // content.
  std::string read(u16 id, const char* name) {
    std::string out;
    EXPECT_TRUE(rig.run([&] {
      u32 size = 0;
      if (TFFS_07GetFileSize(id, name, &size) != 0) {
        out = "<missing>";
        return;
      }
      std::vector<char> buf(size);
      if (TFFS_02ReadFile(id, name, buf.data(), size) == 0) out.assign(buf.begin(), buf.end());
    }));
    return out;
  }
};

TEST_F(TfsOnVolume, CreateReadAndCreatingAnExistingFileChangesNothing) {
  // Results start at -9, a value no check expects, so a call that was never reached fails its
  // check.
  int first = -9, again = -9;
  ASSERT_TRUE(rig.run([&] {
    first = TFFS_01CreateFile(kSms, "note.txt", "hello", 5);
    again = TFFS_01CreateFile(kSms, "note.txt", "other!", 6);
  }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(again, GFL_EEXIST);
  EXPECT_EQ(read(kSms, "note.txt"), "hello");
}

TEST_F(TfsOnVolume, ModifyReplacesWholeAndAMissingFileIsNotCreated) {
  int created = -9, modified = -9, missing = -9;
  ASSERT_TRUE(rig.run([&] {
    created = TFFS_01CreateFile(kTest, "m.dat", "0123456789", 10);
    // The new content is shorter on purpose: ten bytes become three, and overwriting in place
    // without truncation would read back as "abc3456789".
    modified = TFFS_04ModifyFile(kTest, "m.dat", "abc", 3);
    missing = TFFS_04ModifyFile(kTest, "absent.dat", "abc", 3);
  }));
  EXPECT_EQ(created, 0);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(missing, GFL_ENOENT);
  EXPECT_EQ(read(kTest, "m.dat"), "abc");
  EXPECT_EQ(read(kTest, "absent.dat"), "<missing>");
  EXPECT_EQ(read(kTest, "m.dat~"), "<missing>") << "the new content's temporary name is gone";
}

TEST_F(TfsOnVolume, NamesFromOutsideCannotLeaveTheirDirectory) {
  std::vector<int> results;
  // The low byte of 0x012F is 0x2F, the slash. A check of the 16-bit characters alone would find
  // nothing wrong, so the refusal has to hold for the narrowed name.
  const auto slash_ucs2 = ucs2({'a', 0x012F, 'b'});  // narrows to "a/b"
  const auto dots_ucs2 = ucs2({'.', '.'});
  ASSERT_TRUE(rig.run([&] {
    for (const char* bad : {"..", ".", "", "../escape", "a/b", "/app/sms.dat"})
      results.push_back(TFFS_01CreateFile(kSms, bad, "x", 1));
    results.push_back(TFFS_01CreateFileUCS2(kSms, slash_ucs2.data(), "x", 1));
    results.push_back(TFFS_01CreateFileUCS2(kSms, dots_ucs2.data(), "x", 1));
    results.push_back(TFFS_03RemoveFile(kSms, ".."));
    results.push_back(TFFS_05RenameFile(kSms, kSms, "x", "../x"));
    results.push_back(TFFS_01CreateFile(99, "x", "x", 1));  // no such directory id
  }));
  // The printed index identifies the case: 0 to 5 are the names of the loop, 6 and 7 the UCS2
  // names, 8 the removal, 9 the rename target and 10 the unknown directory id.
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], GFL_EINVAL) << i;
  // Nothing appeared above the directory.
  int escape = 0, sms_b = 0;
  // gfl01_01IsDirWithStat gives 1 for a directory, 0 for a plain file and -1 when the path does
  // not exist, so -1 rules out both a stray file and a stray directory.
  ASSERT_TRUE(rig.run([&] {
    escape = gfl01_01IsDirWithStat("/app/escape");
    sms_b = gfl01_01IsDirWithStat("/app/sms/a");
  }));
  EXPECT_EQ(escape, -1);
  EXPECT_EQ(sms_b, -1);
}

TEST_F(TfsOnVolume, LongNamesAreRefusedNotCut) {
  int r = 0;
  ASSERT_TRUE(rig.run([&] {
    std::string name(250, 'z');
    r = TFFS_01CreateFile(kSms, name.c_str(), "x", 1);
  }));
  EXPECT_EQ(r, GFL_ENAMETOOLONG);
}

TEST_F(TfsOnVolume, Ucs2NamesAreNarrowed) {
  // 0x00E9 has a zero high byte, so narrowing keeps it as the single byte E9.
  const auto name = ucs2({'p', 'i', 'c', 0x00E9, '.', 'b', 'm', 'p'});
  int r = -9;
  std::string path;
  ASSERT_TRUE(rig.run([&] {
    r = TFFS_01CreateFileUCS2(kInbox, name.data(), "img", 3);
    char p[256];
    if (TFFSFullFilePathUCS2(kInbox, name.data(), p) == 0) path = p;
  }));
  EXPECT_EQ(r, 0);
  // The dot also ends the hex escape in the literal; a hex digit directly after \xE9 would be read
  // as part of it.
  EXPECT_EQ(path, "/app/mms/inbox/pic\xE9.bmp");
  EXPECT_EQ(read(kInbox, "pic\xE9.bmp"), "img");
}

TEST_F(TfsOnVolume, CountAndSizeOfADirectory) {
  // The count starts at 9 so that the expected 0 proves the call wrote its result for an empty
  // directory.
  u32 empty_count = 9, count = 0, size = 0;
  int empty_result = -9;
  ASSERT_TRUE(rig.run([&] {
    empty_result = TFFS_10GetNumberOfFileInDir(kInbox, &empty_count);
    TFFS_01CreateFile(kInbox, "a", "1234", 4);
    TFFS_01CreateFile(kInbox, "1", "master", 6);  // the messaging engine's own files are not counted in size
    TFFS_01CreateFile(kInbox, "1.bak", "backup", 6);
    TFFS_10GetNumberOfFileInDir(kInbox, &count);
    TFFS_11GetSizeOfFileInDir(kInbox, &size);
  }));
  EXPECT_EQ(empty_result, 0);
  EXPECT_EQ(empty_count, 0u);
  // The two calls filter differently: the count takes all three names, while the size adds up "a"
  // alone, 4 of the 16 bytes written.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(size, 4u);
}

TEST_F(TfsOnVolume, AFullVolumeReportsTheFailureAndKeepsTheOldContent) {
  int modify_full = -9, create_full = -9;
  int made = 0;
  std::vector<char> big(60000, 'B');
  ASSERT_TRUE(rig.run([&] {
    TFFS_01CreateFile(kTest, "keep.dat", "original", 8);
    // The break comes before the increment, so made counts only files that were created. Ending
    // below 40 shows that the volume refused one, not that the loop ran out.
    for (; made < 40; ++made) {
      const std::string name = "fill" + std::to_string(made);
      if (TFFS_01CreateFile(kTest, name.c_str(), big.data(), static_cast<u32>(big.size())) != 0) break;
    }
    create_full = TFFS_01CreateFile(kTest, "one-more", big.data(), static_cast<u32>(big.size()));
    // Giving up the 8 old bytes could not make room for 60,000, so the replacement has to fail,
    // and it must do so without having touched the old content.
    modify_full = TFFS_04ModifyFile(kTest, "keep.dat", big.data(), static_cast<u32>(big.size()));
  }));
  EXPECT_GT(made, 5);
  EXPECT_LT(made, 40);
  EXPECT_EQ(create_full, GFL_ENOSPC);
  EXPECT_EQ(modify_full, GFL_ENOSPC);
  EXPECT_EQ(read(kTest, "keep.dat"), "original");
  EXPECT_EQ(read(kTest, "one-more"), "<missing>") << "no partial file under the name";
}

TEST_F(TfsOnVolume, WholeFileFunctionsOfTheFileTable) {
  char buf[16] = {};
  int deleted = -9, deleted_again = -9;
  ASSERT_TRUE(rig.run([&] {
    tfsWriteOneFile(TFS_SMS_FILE, "messages", 8);
    tfsWriteOneFile(TFS_SMS_FILE, "newer!!!", 8);
    tfsReadOneFile(TFS_SMS_FILE, buf, 8);
    deleted = tfsDeleteOneFile(TFS_SMS_FILE);
    deleted_again = tfsDeleteOneFile(TFS_SMS_FILE);
  }));
  // The buffer receives 8 bytes without a terminator, hence the explicit length.
  EXPECT_EQ(std::string(buf, 8), "newer!!!");
  // Success is 1 here, unlike the 0 of the TFFS functions; a missing file still gives the file
  // layer's error number.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(deleted_again, GFL_ENOENT);
}

TEST_F(TfsOnVolume, ErrorVocabularies) {
  EXPECT_STREQ(TFFSErrorString(-1), "An error occured");
  EXPECT_STREQ(TFFSErrorString(0), "No error");
  EXPECT_STREQ(TFFSErrorString(29), "No space left on device ( device full )");
  EXPECT_STREQ(TFFSErrorString(32), "Attempt to delete or rename a non-empty directory");
  // The conversion cannot be reversed: 0 and 51 both become 0, and -1 and 25 both become 21.
  const struct { int in, out; } rows[] = {{11, 14}, {16, 15}, {29, 7}, {0, 0}, {51, 0}, {-1, 21}, {25, 21}};
  for (const auto& r : rows) EXPECT_EQ(TFFSErrorConvert2TFS(r.in), r.out) << r.in;
  // The low three bits of 0xFF8 are clear, so adding 6 only fills them in: 0xFFE.
  EXPECT_EQ(TFFSAttributeConvertTFS2TFFSMode(0x1001), 0xFF8u + 6);
  EXPECT_EQ(TFFSModeConvertTFFS2TFSAttribute(GFL_S_ISUID | GFL_S_ISGID), 0x1001u);
}

// ---- garbage collection ----

bool g_idle = false;
// Answers the collector's idle query through p_gc_IsIdle. The flag is a global that outlives a
// test, so each collection test sets it before its request.
bool test_idle() { return g_idle; }

class GcOnVolume : public TfsOnVolume {
 protected:
  // Leaves dead records behind: the same large file rewritten several times.
  void make_garbage() {
    // One creation and six rewrites put 350,000 bytes through the volume, of which only the last
    // 50,000 are live.
    std::vector<char> data(50000, 'g');
    ASSERT_TRUE(rig.run([&] {
      TFFS_01CreateFile(kTest, "g.dat", data.data(), static_cast<u32>(data.size()));
      for (int i = 0; i < 6; ++i) TFFS_04ModifyFile(kTest, "g.dat", data.data(), static_cast<u32>(data.size()));
    }));
  }
  // A running total for the board's flash, meaningful only as a difference from an earlier
  // reading.
  std::uint64_t erases() { return board::the_board().flash.stats().erase_ops; }
  // Sends the request and then lets 20 timer periods pass, because the collection advances by
  // steps on its timer and not within the request.
  void request() {
    rig.send(file_rig::kCaller, 82, GC_DO_RECYCLE_REQ);
    rig.run_ticks(GC_TIMER_TICKS * 20);
  }
};

TEST_F(GcOnVolume, NothingIsCleanedWhileAMenuIsOpenOrTheLightIsOn) {
  p_gc_IsIdle = test_idle;
  g_idle = false;
  make_garbage();
  // Read after the garbage is made, so that erases caused by the writing itself are not counted.
  const auto before = erases();
  request();
  EXPECT_EQ(erases(), before);
}

TEST_F(GcOnVolume, WhileIdleTheVolumeIsCleanedInSteps) {
  p_gc_IsIdle = test_idle;
  g_idle = true;
  make_garbage();
  int need_before = -1, need_after = -1;
  // Confirms that there is enough garbage to call for cleaning; without that the checks after the
  // request would prove little.
  ASSERT_TRUE(rig.run([&] { need_before = gfl06_09NeedRecycle("app"); }));
  const auto before = erases();
  request();
  ASSERT_TRUE(rig.run([&] { need_after = gfl06_09NeedRecycle("app"); }));
  EXPECT_EQ(need_before, 1);
  EXPECT_GT(erases(), before + 1) << "several steps, one timer period apart";
  EXPECT_EQ(need_after, 0);
  std::string content = read(kTest, "g.dat");
  EXPECT_EQ(content, std::string(50000, 'g'));
}

// ---- the version file ----

// A volume image as an earlier life of the handset left it.
void prepare_flash(bool with_version) {
  // The image is built on a separate volume in RAM, so none of the handset's own start-up code has
  // run on it.
  norfs::RamFlash img;
  norfs::Volume v(img);
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  auto put = [&](const char* path, const char* data) {
    int fd = v.open(1, path, norfs::kOWrOnly | norfs::kOCreat, 0644);
    // A failed assertion here leaves only the lambda; prepare_flash and its caller carry on.
    ASSERT_GE(fd, 0);
    v.write(fd, reinterpret_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(std::strlen(data)));
    v.close(fd);
  };
  // The handset mounts this volume at /app, so the file appears there as /app/old.dat.
  put("/old.dat", "kept?");
  if (with_version) put("/tfsVersionCode.tfs", TFS_VERSION_SIGNATURE);
  // Must happen before the rig is constructed, as the tests below do, since the start decides from
  // this content whether to keep or format the volume.
  std::memcpy(board::the_board().flash.data() + 0x6A0000, img.image().data(), img.image().size());
}

TEST(TfsVersionFile, AVolumeWithItsVersionFileKeepsItsFiles) {
  prepare_flash(true);
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  int old = -2;
  ASSERT_TRUE(rig.run([&] { old = gfl01_01IsDirWithStat("/app/old.dat"); }));
  EXPECT_EQ(old, 0);
}

TEST(TfsVersionFile, RemovingTheVersionFileFormatsTheVolumeAtTheNextStart) {
  prepare_flash(false);
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  int old = -2;
  bool version = false;
  ASSERT_TRUE(rig.run([&] {
    old = gfl01_01IsDirWithStat("/app/old.dat");
    // Formatting has to leave a valid version file behind, otherwise the next start would format
    // the volume again.
    version = tfs_VersionFileValid();
  }));
  EXPECT_EQ(old, -1);
  EXPECT_TRUE(version);
}

}  // namespace

namespace {

TEST_F(TfsOnVolume, EmptyingDirectories) {
  int delall_result = -9, recursive = -9, missing = 0;
  u32 left = 99;
  int sub_left = 0, deep = 0;
  ASSERT_TRUE(rig.run([&] {
    TFFS_01CreateFile(kTest, "a", "1", 1);
    TFFS_01CreateFile(kTest, "b", "2", 1);
    gfl05_03Mkdir("/app/test/sub", 0xFF8);
    gfl05_03Mkdir("/app/test/sub/deeper", 0xFF8);
    // Opening for writing and closing is enough to create an empty file, two levels down, which
    // only the recursive call should reach.
    t_gfl_FILE* f = gfl02_02Fopen("/app/test/sub/deeper/c", "w");
    gfl02_01Fclose(f);
    delall_result = delall("/app/test");  // files only: the directory stays
    TFFS_10GetNumberOfFileInDir(kTest, &left);
    sub_left = gfl01_01IsDirWithStat("/app/test/sub");
    recursive = TFFS_105TFFSDeleteAllFileInFullDirPathWithSub("/app/test", 1);
    deep = gfl01_01IsDirWithStat("/app/test/sub");
    missing = TFFS_105TFFSDeleteAllFileInFullDirPathWithSub("/app/none", 1);
  }));
  EXPECT_EQ(delall_result, 0);
  EXPECT_EQ(left, 1u) << "only the sub-directory is left";
  EXPECT_EQ(sub_left, 1);
  EXPECT_EQ(recursive, 0);
  EXPECT_EQ(deep, -1) << "emptied recursively and removed";
  EXPECT_EQ(missing, -1);
}

// The two NAND operations bridged onto the generic file layer.
TEST_F(TfsOnVolume, NandAttributeAndCountOperationsUseTheFileLayer) {
  int attr_ok = -9, attr_missing = -9, attr_long = -9, count_result = -9;
  u32 count = 0;
  t_gfl_Stat st{};
  std::vector<std::string> names;
  ASSERT_TRUE(rig.run([&] {
    TFFS_01CreateFile(kTest, "a", "1", 1);
    TFFS_01CreateFile(kTest, "b", "22", 2);
    attr_ok = ffsChangeFileAttr("/app/test/a", FM_READONLY);
    gfl05_06Stat("/app/test/a", &st);
    attr_missing = ffsChangeFileAttr("/app/test/none", FM_NORMAL);
    attr_long = ffsChangeFileAttr(("/app/test/" + std::string(300, 'x')).c_str(), FM_NORMAL);
    t_gfl_DIR* d = gfl04_02Opendir("/app/test");
    while (t_gfl_dirent* e = gfl04_03Readdir(d)) names.push_back(e->v_gfl_d_name);
    gfl04_01Closedir(d);
    // Opened afresh because the listing loop has read the first handle to its end.
    d = gfl04_02Opendir("/app/test");
    count_result = ffsGetNumOfFiles(d, &count, kTest);
    gfl04_01Closedir(d);
  }));
  EXPECT_EQ(attr_ok, FFS_SUCCESS);
  EXPECT_EQ(st.s_gfl_st_mode & 0777, 4u);  // FM_READONLY: mode 4
  EXPECT_EQ(attr_missing, FFS_ERROR);
  EXPECT_EQ(attr_long, FFS_INVALIDPATH);  // the file layer's GFL_ENAMETOOLONG
  EXPECT_EQ(count_result, FFS_SUCCESS);
  // Every entry the directory lists whose status can be taken: ".", "..", a and b.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b"}));
  // Unlike TFFS_10GetNumberOfFileInDir, which gives 0 for an empty directory, this count includes
  // "." and "..".
  EXPECT_EQ(count, 4u);
}

}  // namespace

// The collection's idle test asks the engine's idle-menu query: with none registered no menu is
// idle; a registered one is asked, and the display light still has to be off.
TEST(GcIdle, WithNoQueryRegisteredNoMenuIsIdle) {
  p_gc_IdleMenu = nullptr;
  // With the light off, the missing query is the only thing left that can make the answer false.
  v_din_LcdState = 0;
  EXPECT_FALSE(gc_IsIdle());
}

TEST(GcIdle, TheRegisteredQueryIsAskedAndTheLightMustBeOff) {
  // Static so that the lambda can use it without a capture; only a lambda without captures
  // converts to a plain function pointer.
  static int s_Asked = 0;
  p_gc_IdleMenu = [] {
    ++s_Asked;
    return true;
  };
  v_din_LcdState = 0;
  EXPECT_TRUE(gc_IsIdle());
  EXPECT_EQ(s_Asked, 1);
  // The query still answers true, so the light alone turns the result to false.
  v_din_LcdState = 1;
  EXPECT_FALSE(gc_IsIdle());
  // Both are globals, put back so that later tests start with no query registered and the light
  // off.
  p_gc_IdleMenu = nullptr;
  v_din_LcdState = 0;
}
