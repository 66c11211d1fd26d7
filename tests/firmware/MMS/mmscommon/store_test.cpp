// The media file store on the booted handset's "app" volume: whole files by
// application directory and UCS-2 name, read-only protection, the phone
// book's reserve, and the sorted directory lists with their buffer layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_rig.h"
#include "mmscommon.h"
#include "rtkgener.h"
#include "tfs.h"

namespace {

// A counted UCS-2 name: its length first.
std::vector<u16> Name(const std::string& pp_Text) {
  // The braces build a one-element vector holding the length, not a vector of that many zeros.
  // Name("x") gives {1, 0x78}, with no terminator after the text.
  std::vector<u16> v{static_cast<u16>(pp_Text.size())};
  // Going through u8 keeps a byte of 0x80 or more from being sign-extended into 0xFFxx where char
  // is signed.
  for (char c : pp_Text) v.push_back(static_cast<u8>(c));
  return v;
}

// Reads a file through the file layer, past the store and its cached lists. Failures come back as
// marker strings, so a comparison with the expected content also tells a file that is gone from an
// empty one, which gives "". A zero size skips the read.
std::string ReadAll(u16 dir, const std::string& name) {
  u32 size = 0;
  if (TFFS_07GetFileSize(dir, name.c_str(), &size) != 0) return "<missing>";
  std::string s(size, '\0');
  if (size > 0 && TFFS_02ReadFile(dir, name.c_str(), s.data(), size) != 0) return "<unreadable>";
  return s;
}

// Creates a file through the store, so the store's own name checks apply. A failed assertion in
// this helper marks the test as failed but returns only from the helper; the calling lambda runs
// on. The temporary name vector lives until the end of the full expression, long enough for the
// call.
void Put(u16 dir, const std::string& name, const std::string& data) {
  ASSERT_EQ(mmscommon0_0TFSCreateFile(dir, Name(name).data(), data.data(), static_cast<u32>(data.size())), FFS_SUCCESS)
      << name;
}

// The listed names of the cache serving a directory, in list order.
std::vector<std::string> Listed(u16 dir) {
  // The names come from the cached list, not from the volume, so a test reads the directory first
  // or relies on a store call that refreshes the list. A directory its cache does not hold counts
  // 0 files and looks the same here as an empty one.
  std::vector<std::string> out;
  const u16 n = mmscommon0_42TFSGetNumOfFiles(dir);
  for (u16 i = 0; i < n; ++i) {
    // One byte more than the longest name, for the terminator that the string construction below
    // relies on.
    char name[MMS_NAME_MAX + 1];
    EXPECT_EQ(mmscommon0_35TFSGetAsciiFileName(dir, i, name), FFS_SUCCESS);
    out.emplace_back(name);
  }
  return out;
}

// The framework builds a new fixture, and with it a new rig, for each test. Store calls go inside
// rig.run, whose result is asserted so that a body that did not run cannot pass unnoticed. The
// tests check the store's global list caches directly, so TearDown frees the lists through the rig
// while it still exists.
class MediaStore : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }
  void TearDown() override {
    ASSERT_TRUE(rig.run([] { mmscommon0_63TFSFreeSetFileList(); }));
  }
};

TEST(MediaStoreDirectories, TheThirtyOneApplicationDirectories) {
  const char* const kPaths[] = {"/app/",
                                "/app/user",
                                "/app/user/sounds",
                                "/app/wap",
                                "/app/wap/images",
                                "/app/wap/sounds",
                                "/app/sms",
                                "/app/test",
                                "/app/mms",
                                "/app/mms/inbox",
                                "/app/mms/outbox",
                                "/app/mms/draft",
                                "/app/mms/myfolder",
                                "/app/mms/myfolder2",
                                "/app/mms/template",
                                "/app/mms/voice",
                                "/app/mms/mmsimage",
                                "/app/mms/temp",
                                "/app/mms/mmssound",
                                "/app/mms/camera",
                                "/app/mms/camera/image",
                                "/app/mms/camera/thumb",
                                "/app/mms/camera/myalbum1",
                                "/app/mms/camera/myalbum1/image",
                                "/app/mms/camera/myalbum1/thumb",
                                "/app/mms/camera/myalbum2",
                                "/app/mms/camera/myalbum2/image",
                                "/app/mms/camera/myalbum2/thumb",
                                "/app/mms/owtest",
                                "/app/mms/updwload",
                                "/app/Operator"};
  // A directory added to or dropped from the store's table stops the build here until the expected
  // paths follow.
  static_assert(std::size(kPaths) == TFS_NB_DIRS);
  for (unsigned i = 0; i < TFS_NB_DIRS; ++i) EXPECT_STREQ(TFS3FsDirs[i], kPaths[i]) << i;
  // The paths are all different, so these three checks pin the constants to their indexes: 2, 29
  // and 30. A reordered table would send files to the wrong directory even if it held the same
  // paths.
  EXPECT_STREQ(TFS3FsDirs[FM_DN_USER_SOUNDS], "/app/user/sounds");
  EXPECT_STREQ(TFS3FsDirs[DIR_MMS_UPDWLOAD], "/app/mms/updwload");
  EXPECT_STREQ(TFS3FsDirs[DIR_OPERATOR_SET], "/app/Operator");
}

// Case is folded first and the character code only breaks a tie. "B" follows "a" although its code
// is lower (0x42 against 0x61), while "A" precedes "a" because they fold to the same letter. A
// prefix comes before the longer name.
TEST(MediaStoreOrder, CaseFoldedThenByCode) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  for (const Case& c : {Case{"A", "a", -1}, Case{"a", "b", -1}, Case{"A", "b", -1}, Case{"B", "a", 1},
                        Case{"abc", "ABD", -1}, Case{"ab", "abc", -1}, Case{"Ab", "ab", -1}, Case{"x", "x", 0}}) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const int r = mmscommon0_47ReadDirStrCmp(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since only its sign matters to a sort.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  // Names longer than a list entry compare by their first 44 bytes.
  const std::string stem(MMS_NAME_MAX, 'n');
  // The two names differ only in the byte after the stem, which the comparison does not reach, so
  // they count as equal.
  EXPECT_EQ(mmscommon0_47ReadDirStrCmp((stem + "1").c_str(), (stem + "2").c_str()), 0);
}

// The free size must be strictly greater than 208128 less the phone book's bytes. With 8128 bytes
// in use the limit is 200000, so 200000 fails and 200001 passes. A size of -1 counts as 0 bytes in
// use. A phone book larger than the reserve brings the limit to 0 instead of wrapping: 1 free byte
// is enough, 0 is not.
TEST(MediaStoreReserve, FreeBytesMustExceedTheReserveLessThePhoneBooksFiles) {
  struct Case {
    s32 phonebook;
    u32 free;
    bool room;
  };
  for (const Case& c :
       {Case{8128, 200001, true}, Case{8128, 200000, false}, Case{0, 208128, false}, Case{0, 208129, true},
        Case{-1, 208128, false}, Case{-1, 208129, true}, Case{300000, 1, true}, Case{300000, 0, false}}) {
    SCOPED_TRACE(c.phonebook);
    EXPECT_EQ(mmscommon_FreeExceedsReserve(c.free, c.phonebook), c.room) << c.free;
  }
}

TEST_F(MediaStore, TheVolumesFreeSizeAgainstTheReserve) {
  u8 r = 0xFF;
  u32 free = 0, total = 0;
  ASSERT_TRUE(rig.run([&] {
    // The return value answers whether there is room beyond the reserve, while the size goes out
    // through the pointer. The size is therefore checked whichever status comes back.
    r = mmscommon0_8TFSGetFreeSize(&free);
    EXPECT_EQ(mmscommon0_22TFSGetTotalMemorySize(&total), FFS_SUCCESS);
  }));
  ASSERT_GT(free, 0u);
  EXPECT_LE(free, total);
  // The call also leaves the size in the store's global record, which must agree with the value
  // handed to the caller.
  EXPECT_EQ(s_MmsInfo.gv_mmsmedia_FreeSize, free);
  // A fresh volume holds no phone book: the whole reserve applies.
  EXPECT_EQ(r, free > MMS_PHONEBOOK_RESERVE ? FFS_SUCCESS : FFS_FULL);
}

// Checks the raw bytes of the list buffer as well as the accessors. The rows share one directory,
// so each has to remove its files: the next row compares its list exactly, and a leftover would
// fail it.
TEST_F(MediaStore, AListIsSortedCaseFoldedAndLaidOutAsItsBuffer) {
  constexpr u16 kDir = DIR_MMS_IMAGE;
  // Each row: the files created (name, size), and the order expected.
  struct Case {
    std::vector<std::pair<std::string, u32>> files;
    std::vector<std::string> order;
  };
  // In the last row "Zed.png" sorts after "c.jpg" because Z is compared as z; by plain code it
  // would come before "a". That row also has a file of size 0, which must still get an entry.
  const Case cases[] = {
      {{}, {}},
      {{{"one.gif", 7}}, {"one.gif"}},
      {{{"b", 3}, {"A", 1}, {"a", 2}, {"Zed.png", 10}, {"c.jpg", 0}}, {"A", "a", "b", "c.jpg", "Zed.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.size());
    ASSERT_TRUE(rig.run([&] {
      for (const auto& [name, size] : c.files) Put(kDir, name, std::string(size, 'x'));
      ASSERT_EQ(mmscommon0_32TFSReadDir(kDir, 1), FFS_SUCCESS);
      EXPECT_EQ(Listed(kDir), c.order);
      const unsigned n = c.files.size();
      if (n == 0) {
        // An empty directory gets no buffer, yet the cache still records which directory it holds.
        // A null buffer therefore does not by itself mean that nothing was read.
        EXPECT_EQ(gv_MmsDirInfo.p_DataBuffer, nullptr);
        EXPECT_EQ(gv_MmsDirInfo.v_CurAppId, kDir);
      } else {
        // 4 bytes 0, the count and the directory's size big-endian, 48 bytes a file.
        u32 dirsize = 0;
        for (const auto& f : c.files) dirsize += f.second;
        // Ten header bytes and the entries are followed by 49 bytes that stay 0. For the five
        // files of the last row that is 59 + 240 = 299 bytes, with the entries ending at offset
        // 250.
        std::vector<u8> want(59 + 48 * n, 0);
        // For the last row the count is written as 00 05, and the directory size 3 + 1 + 2 + 10 +
        // 0 = 16 as 00 00 00 10.
        want[4] = static_cast<u8>(n >> 8);
        want[5] = static_cast<u8>(n);
        want[6] = static_cast<u8>(dirsize >> 24);
        want[7] = static_cast<u8>(dirsize >> 16);
        want[8] = static_cast<u8>(dirsize >> 8);
        want[9] = static_cast<u8>(dirsize);
        for (unsigned i = 0; i < n; ++i) {
          const std::string& name = c.order[i];
          u32 size = 0;
          // The sizes are known in creation order but the entries are in sorted order, so each
          // size is looked up by name. This works because the names within a row are distinct.
          for (const auto& f : c.files) {
            if (f.first == name) size = f.second;
          }
          // Entry i starts at 10 + 48 * i: 44 bytes of name padded with zeros, then the size in 4
          // bytes. "Zed.png" is entry 4, so its name starts at offset 202 and its size at 246.
          u8* e = want.data() + 10 + 48 * i;
          std::memcpy(e, name.data(), name.size());
          e[44] = static_cast<u8>(size >> 24);
          e[45] = static_cast<u8>(size >> 16);
          e[46] = static_cast<u8>(size >> 8);
          e[47] = static_cast<u8>(size);
        }
        // The length has to match before the next check, which copies that many bytes out of the
        // store's buffer.
        ASSERT_EQ(gv_MmsDirInfo.v_FieldSize, want.size());
        EXPECT_EQ(std::vector<u8>(gv_MmsDirInfo.p_DataBuffer, gv_MmsDirInfo.p_DataBuffer + want.size()), want);
        u32 total = 0;
        EXPECT_EQ(mmscommon0_37TFSGetDirSize(kDir, &total), FFS_SUCCESS);
        EXPECT_EQ(total, dirsize);
      }
      for (const auto& f : c.files) TFFS_03RemoveFile(kDir, f.first.c_str());
      mmscommon0_31TFSInitDir(kDir);
    }));
  }
}

// The limit is exact: MMS_NAME_MAX characters are accepted and one more is refused. A name of the
// full length fills its field in the list entry and leaves no zero behind it, so reading it back
// must stop at the field's end and not run on into the size.
TEST_F(MediaStore, ANameLongerThanAListEntryIsRefusedAtCreation) {
  const std::string longest(MMS_NAME_MAX, 'p'), too_long(MMS_NAME_MAX + 1, 'p');
  ASSERT_TRUE(rig.run([&] {
    EXPECT_EQ(mmscommon0_0TFSCreateFile(DIR_MMS_IMAGE, Name(too_long).data(), "x", 1), FFS_INVALIDPATH);
    // The file layer confirms that the refused creation left no file under that name.
    EXPECT_EQ(TFFS_06GetFileStatus(DIR_MMS_IMAGE, too_long.c_str()), GFL_ENOENT);
    EXPECT_EQ(mmscommon0_0TFSCreateFile(DIR_MMS_IMAGE, Name(longest).data(), "x", 1), FFS_SUCCESS);
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 1), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_IMAGE), std::vector<std::string>{longest});
    // Its whole name comes back, 8-bit and widened.
    u16 wide[MMS_NAME_MAX + 2];
    EXPECT_EQ(mmscommon0_36TFSGetUCS2FileName(DIR_MMS_IMAGE, 0, wide), FFS_SUCCESS);
    // The widened name has the counted form, length word first, so MMS_NAME_MAX + 1 values are
    // compared. The last slot of the buffer is not looked at.
    EXPECT_EQ(std::vector<u16>(wide, wide + MMS_NAME_MAX + 1), Name(longest));
    // Starts at a value that is not a valid answer, so the 0 expected below proves that the call
    // wrote it.
    u16 index = 9;
    EXPECT_EQ(mmscommon0_44TFSGetFileIndexByAsciiName(DIR_MMS_IMAGE, longest.c_str(), &index), FFS_SUCCESS);
    EXPECT_EQ(index, 0);
    // Names that would leave the directory are refused too.
    EXPECT_EQ(mmscommon0_0TFSCreateFile(DIR_MMS_IMAGE, Name("../x").data(), "x", 1), FFS_INVALIDPATH);
    // The directory table ends at index 30, so 31 is the first number without a directory.
    EXPECT_EQ(mmscommon0_0TFSCreateFile(31, Name("x").data(), "x", 1), FFS_INVALIDPATH);
    EXPECT_EQ(gv_TFSErrorStatus, FFS_INVALIDPATH);
  }));
}

TEST_F(MediaStore, RenameReplaceAndMoveBetweenDirectories) {
  ASSERT_TRUE(rig.run([&] {
    Put(DIR_MMS_IMAGE, "old.jpg", "OLD");
    Put(DIR_MMS_IMAGE, "new.jpg", "NEW");
    // The arguments are source directory, target directory, source name, target name and the
    // replace flag. In the first calls new.jpg is the source and old.jpg the target, so success
    // leaves "NEW" under old.jpg.
    const auto old_name = Name("old.jpg"), new_name = Name("new.jpg"), moved = Name("moved.jpg");
    // An existing target stays unless replace is asked.
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_IMAGE, DIR_MMS_IMAGE, new_name.data(), old_name.data(), 0),
              FFS_FILEEXIST);
    EXPECT_EQ(ReadAll(DIR_MMS_IMAGE, "old.jpg"), "OLD");
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_IMAGE, DIR_MMS_IMAGE, new_name.data(), old_name.data(), 1),
              FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_IMAGE, "old.jpg"), "NEW");
    EXPECT_EQ(ReadAll(DIR_MMS_IMAGE, "new.jpg"), "<missing>");
    // Onto itself with replace: the file stays.
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_IMAGE, DIR_MMS_IMAGE, old_name.data(), old_name.data(), 1),
              FFS_SUCCESS);
    // A replace that simply removed the target before moving the source would lose the only copy
    // in this case.
    EXPECT_EQ(ReadAll(DIR_MMS_IMAGE, "old.jpg"), "NEW");
    // A move to the sounds directory.
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_IMAGE, DIR_MMS_SOUND, old_name.data(), moved.data(), 0), FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "moved.jpg"), "NEW");
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 1), FFS_SUCCESS);
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_SOUND, 1), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_IMAGE), std::vector<std::string>{});
    EXPECT_EQ(Listed(DIR_MMS_SOUND), std::vector<std::string>{"moved.jpg"});
    // The source is gone after the move, so asking for replace does not help: a source that does
    // not exist is reported as not found.
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_IMAGE, DIR_MMS_SOUND, old_name.data(), moved.data(), 1), FFS_NOTFOUND);
    TFFS_03RemoveFile(DIR_MMS_SOUND, "moved.jpg");
  }));
}

// First come six refused calls, then a check that neither file changed, and then the same kinds of
// operation with the mark allowed or gone. The order matters, because each later step works on the
// file the previous one left.
TEST_F(MediaStore, AReadOnlyFileRefusesModifyRenameOverItAndDelete) {
  ASSERT_TRUE(rig.run([&] {
    Put(DIR_MMS_SOUND, "ring.mid", "MThd");
    Put(DIR_MMS_SOUND, "other.mid", "XX");
    const auto ring = Name("ring.mid"), other = Name("other.mid");
    ASSERT_EQ(mmscommon0_50TFSSetFileAttr(DIR_MMS_SOUND, ring.data(), FM_READONLY), FFS_SUCCESS);
    EXPECT_TRUE(mmscommon0_52TFSReadOnlyCheck(DIR_MMS_SOUND, ring.data()));
    EXPECT_FALSE(mmscommon0_52TFSReadOnlyCheck(DIR_MMS_SOUND, other.data()));
    EXPECT_EQ(mmscommon0_2TFSModifyFile(DIR_MMS_SOUND, ring.data(), "ZZ", 2), FFS_PERMISSIONERR);
    EXPECT_EQ(mmscommon0_3TFSDeleteFile(DIR_MMS_SOUND, ring.data()), FFS_PERMISSIONERR);
    // The protection of the target decides: other.mid is writable, but replacing ring.mid would
    // destroy a read-only file.
    EXPECT_EQ(mmscommon0_4TFSRenameFile(DIR_MMS_SOUND, DIR_MMS_SOUND, other.data(), ring.data(), 1), FFS_PERMISSIONERR);
    // The last argument names the attributes the caller is willing to override. 0 allows none, and
    // FM_DRM in the next call does not cover the read-only mark.
    EXPECT_EQ(mmscommon0_60TFSDeleteFileWithAttrib(DIR_MMS_SOUND, ring.data(), 0), FFS_PERMISSIONERR);
    EXPECT_EQ(mmscommon0_60TFSDeleteFileWithAttrib(DIR_MMS_SOUND, ring.data(), FM_DRM), FFS_PERMISSIONERR);
    EXPECT_EQ(mmscommon0_61TFSRenameFileWithAttrib(DIR_MMS_SOUND, DIR_MMS_SOUND, other.data(), ring.data(), 1, 0),
              FFS_PERMISSIONERR);
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "ring.mid"), "MThd");
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "other.mid"), "XX");
    // Allowed by the caller, the protected file goes.
    EXPECT_EQ(
        mmscommon0_61TFSRenameFileWithAttrib(DIR_MMS_SOUND, DIR_MMS_SOUND, other.data(), ring.data(), 1, FM_READONLY),
        FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "ring.mid"), "XX");
    // What is now ring.mid is the former other.mid, which was not read-only, so a plain modify
    // works. The mark went with the replaced file and did not stay with the name.
    EXPECT_EQ(mmscommon0_2TFSModifyFile(DIR_MMS_SOUND, ring.data(), "YYY", 3), FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "ring.mid"), "YYY");
    ASSERT_EQ(mmscommon0_50TFSSetFileAttr(DIR_MMS_SOUND, ring.data(), FM_READONLY | FM_DRM), FFS_SUCCESS);
    // The file carries both marks, but allowing the read-only one is enough; the protected-object
    // mark does not block this deletion.
    EXPECT_EQ(mmscommon0_60TFSDeleteFileWithAttrib(DIR_MMS_SOUND, ring.data(), FM_READONLY), FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_SOUND, "ring.mid"), "<missing>");
  }));
}

TEST_F(MediaStore, CopiesWholeAndByRange) {
  ASSERT_TRUE(rig.run([&] {
    std::string data;
    // The content repeats every 26 bytes, so a wrong offset shows in the copied text. Offset 4100
    // is 157 * 26 + 18 and must start with 's'; offset 26 starts with 'a' again.
    for (int i = 0; i < 10000; ++i) data += static_cast<char>('a' + i % 26);
    Put(DIR_MMS_TEMP, "src.bin", data);
    Put(DIR_MMS_TEMP, "empty.bin", "");
    const auto src = Name("src.bin"), dst = Name("dst.bin"), part = Name("part.bin"), empty = Name("empty.bin");
    EXPECT_EQ(mmscommon0_80TFSCopyFile(DIR_MMS_TEMP, DIR_MMS_DRAFT, src.data(), dst.data()), FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_DRAFT, "dst.bin"), data);
    EXPECT_EQ(mmscommon0_80TFSCopyFile(DIR_MMS_TEMP, DIR_MMS_DRAFT, src.data(), dst.data()), FFS_FILEEXIST);
    // An empty source is reported like one that does not exist, and the copy is not made.
    EXPECT_EQ(mmscommon0_80TFSCopyFile(DIR_MMS_TEMP, DIR_MMS_DRAFT, empty.data(), part.data()), FFS_NOTFOUND);
    EXPECT_EQ(mmscommon0_80TFSCopyFile(DIR_MMS_TEMP, DIR_MMS_DRAFT, part.data(), part.data()), FFS_NOTFOUND);
    // A range: created, then a non-empty target replaced.
    EXPECT_EQ(mmscommon0_49TFSOffsetCopyFile(DIR_MMS_TEMP, src.data(), DIR_MMS_DRAFT, part.data(), 4100, 5000),
              FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_DRAFT, "part.bin"), data.substr(4100, 5000));
    // The target shrinks from 5000 bytes to 3. Reading back exactly "abc" shows that its old
    // content was replaced, not overwritten in part.
    EXPECT_EQ(mmscommon0_49TFSOffsetCopyFile(DIR_MMS_TEMP, src.data(), DIR_MMS_DRAFT, part.data(), 26, 3), FFS_SUCCESS);
    EXPECT_EQ(ReadAll(DIR_MMS_DRAFT, "part.bin"), "abc");
    // Beyond the source: refused, the target kept.
    EXPECT_EQ(mmscommon0_49TFSOffsetCopyFile(DIR_MMS_TEMP, src.data(), DIR_MMS_DRAFT, part.data(), 9999, 2),
              FFS_POSITIONERR);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass a check of the end position alone, so
    // the offset has to be caught as well. The earlier case, 9999 + 2 = 10001, is just one byte
    // past the source.
    EXPECT_EQ(mmscommon0_49TFSOffsetCopyFile(DIR_MMS_TEMP, src.data(), DIR_MMS_DRAFT, part.data(), 0xFFFFFFFF, 2),
              FFS_POSITIONERR);
    EXPECT_EQ(ReadAll(DIR_MMS_DRAFT, "part.bin"), "abc");
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_DRAFT, 1), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_DRAFT), (std::vector<std::string>{"dst.bin", "part.bin"}));  // no work file left
    for (const char* n : {"dst.bin", "part.bin"}) TFFS_03RemoveFile(DIR_MMS_DRAFT, n);
    for (const char* n : {"src.bin", "empty.bin"}) TFFS_03RemoveFile(DIR_MMS_TEMP, n);
  }));
}

TEST_F(MediaStore, TheCachesHoldOneDirectoryEachAndRefreshAsAsked) {
  ASSERT_TRUE(rig.run([&] {
    Put(DIR_MMS_IMAGE, "a.gif", "1");
    Put(FM_DN_WAP_IMAGES, "w.gif", "22");
    Put(DIR_MMS_CAMERA_IMAGE, "cam.jpg", "333");
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 1), FFS_SUCCESS);
    // The general cache holds 16: another directory reads as empty and unknown.
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(FM_DN_WAP_IMAGES), 0);
    // Starts at 7 to show that a failed query sets the size to 0 and does not leave the caller's
    // old value.
    u32 size = 7;
    EXPECT_EQ(mmscommon0_34TFSGetFileSize(FM_DN_WAP_IMAGES, 0, &size), FFS_NOTFOUND);
    EXPECT_EQ(size, 0u);
    // The list holds one file, so index 1 is the first one past its end.
    EXPECT_EQ(mmscommon0_34TFSGetFileSize(DIR_MMS_IMAGE, 1, &size), FFS_NOTFOUND);
    EXPECT_EQ(mmscommon0_34TFSGetFileSize(DIR_MMS_IMAGE, 0, &size), FFS_SUCCESS);
    EXPECT_EQ(size, 1u);
    // Refresh 0 keeps the list of the directory held; 1 reads the new file.
    Put(DIR_MMS_IMAGE, "b.gif", "4444");
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 0), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_IMAGE), std::vector<std::string>{"a.gif"});
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 2), FFS_SUCCESS);  // nothing
    EXPECT_EQ(Listed(DIR_MMS_IMAGE), std::vector<std::string>{"a.gif"});
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_IMAGE, 1), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_IMAGE), (std::vector<std::string>{"a.gif", "b.gif"}));
    // The camera images go to their own cache: the general one keeps 16.
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_CAMERA_IMAGE, 1), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_CAMERA_IMAGE), std::vector<std::string>{"cam.jpg"});
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(DIR_MMS_IMAGE), 2);
    // The two specialised readers refuse directories outside their own cache. DIR_MMS_IMAGE is
    // served by the general cache in spite of its name.
    EXPECT_EQ(mmscommon0_33TFSReadImageDir(DIR_MMS_IMAGE, 1), FFS_NOTFOUND);
    EXPECT_EQ(mmscommon0_48TFSReadSoundDir(DIR_MMS_CAMERA_IMAGE, 1), FFS_NOTFOUND);
    // Refresh 0 on the image cache keeps its list, whichever image directory it holds.
    ASSERT_EQ(mmscommon0_33TFSReadImageDir(DIR_MMS_MYALBUM1_IMAGE, 0), FFS_SUCCESS);
    // Success with refresh 0 does not mean that the requested directory was loaded. A caller that
    // needs this album's list has to ask for refresh 1, otherwise it gets a count of 0 as below.
    EXPECT_EQ(gv_MmsImageDirInfo.v_CurAppId, DIR_MMS_CAMERA_IMAGE);
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(DIR_MMS_MYALBUM1_IMAGE), 0);
    // Emptied caches list nothing.
    mmscommon0_41TFSDeleteDir(DIR_MMS_MYALBUM1_IMAGE);
    // One call given an image directory empties the image cache, which takes over the new
    // directory number, and the general cache too, which still held two files.
    EXPECT_EQ(gv_MmsImageDirInfo.v_CurAppId, DIR_MMS_MYALBUM1_IMAGE);
    EXPECT_EQ(gv_MmsImageDirInfo.p_DataBuffer, nullptr);
    EXPECT_EQ(gv_MmsDirInfo.p_DataBuffer, nullptr);
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(DIR_MMS_IMAGE), 0);
    for (const char* n : {"a.gif", "b.gif"}) TFFS_03RemoveFile(DIR_MMS_IMAGE, n);
    TFFS_03RemoveFile(FM_DN_WAP_IMAGES, "w.gif");
    TFFS_03RemoveFile(DIR_MMS_CAMERA_IMAGE, "cam.jpg");
  }));
}

TEST_F(MediaStore, DeleteAllStopsAtAProtectedFileAndTheListFollows) {
  // Static, because the hook is a lambda without captures and could not reach an ordinary local.
  // It is cleared first, since a static keeps its content if the test is repeated in the same
  // process.
  static std::vector<u16> emptied;
  emptied.clear();
  p_mms_EmptyDirHook = [](u16 dir) { emptied.push_back(dir); };
  ASSERT_TRUE(rig.run([&] {
    for (const char* n : {"1.amr", "2.amr", "3.amr"}) Put(DIR_MMS_VOICE, n, "#!AMR");
    ASSERT_EQ(mmscommon0_50TFSSetFileAttr(DIR_MMS_VOICE, Name("2.amr").data(), FM_READONLY), FFS_SUCCESS);
    // Deletion follows the list order: 1.amr goes, 2.amr refuses, and 3.amr is not tried. The list
    // afterwards shows the two remaining files without a separate read of the directory.
    EXPECT_EQ(mmscommon0_46TFSDeleteAllFilesInDirectory(DIR_MMS_VOICE), FFS_PERMISSIONERR);
    EXPECT_EQ(Listed(DIR_MMS_VOICE), (std::vector<std::string>{"2.amr", "3.amr"}));
    ASSERT_EQ(mmscommon0_50TFSSetFileAttr(DIR_MMS_VOICE, Name("2.amr").data(), FM_NORMAL), FFS_SUCCESS);
    // The hook belongs to a directory that was really emptied, so the run that stopped half-way
    // must not have called it.
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(mmscommon0_46TFSDeleteAllFilesInDirectory(DIR_MMS_VOICE), FFS_SUCCESS);
    EXPECT_EQ(Listed(DIR_MMS_VOICE), std::vector<std::string>{});
    u32 count = 9;
    // Asks the file layer, because an empty cached list alone would not prove that the files are
    // gone.
    EXPECT_EQ(TFFS_10GetNumberOfFileInDir(DIR_MMS_VOICE, &count), 0);
    EXPECT_EQ(count, 0u);
  }));
  // The hook is global and would otherwise stay in place for the tests that follow.
  p_mms_EmptyDirHook = nullptr;
  EXPECT_EQ(emptied, std::vector<u16>{DIR_MMS_VOICE});
}

TEST_F(MediaStore, AListOfManyFilesWithTheListPoolNearlyEmptyIsAnErrorNotARestart) {
  constexpr unsigned kFiles = MMS_LIST_MAX_FILES;
  std::vector<void*> taken;
  ASSERT_TRUE(rig.run([&] {
    for (unsigned i = 0; i < kFiles; ++i) {
      char name[16];
      // Zero-padded numbers make the names sort in creation order, as "f0002" before "f0010".
      std::snprintf(name, sizeof name, "f%04u", i);
      ASSERT_EQ(TFFS_01CreateFile(DIR_MMS_MYFOLDER, name, "", 0), 0) << name;
    }
    // With the pool's room, the list holds what the file layer counts (it reads
    // at most 1,024 entries, "." and ".." among them).
    u32 counted = 0;
    ASSERT_EQ(TFFS_10GetNumberOfFileInDir(DIR_MMS_MYFOLDER, &counted), 0);
    ASSERT_GE(counted, MMS_LIST_MAX_FILES - 2);
    ASSERT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_MYFOLDER, 1), FFS_SUCCESS);
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(DIR_MMS_MYFOLDER), counted);
    EXPECT_EQ(gv_MmsDirInfo.v_FieldSize, MMS_LIST_FIXED + MMS_LIST_ENTRY * counted);
    mmscommon0_31TFSInitDir(DIR_MMS_MYFOLDER);
    // Take the list pool down to less than the list needs.
    while (Rtk50_13AvailableDynPoolSize(MMS_LIST_POOL) > 16384) {
      // The flag asks for a null result when the pool cannot serve the block, which ends the loop.
      // At most 16384 bytes then remain if the loop runs to its limit, while a list of 341 files
      // already needs 59 + 48 * 341 = 16427.
      void* p = Rtk50_11GetDynMemory(MMS_LIST_POOL | RTK_DYN_NO_TRAP, 8192);
      if (p == nullptr) break;
      taken.push_back(p);
    }
    // Makes sure the pool was really drawn down, so the failure below is caused by the shortage.
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(mmscommon0_32TFSReadDir(DIR_MMS_MYFOLDER, 1), FFS_MEMORYERR);
    // After the failed read the directory lists no files, so callers do not see a partial list.
    EXPECT_EQ(mmscommon0_42TFSGetNumOfFiles(DIR_MMS_MYFOLDER), 0);
    EXPECT_EQ(gv_TFSErrorStatus, FFS_MEMORYERR);
    // The blocks go back to the pool before the clean-up and before TearDown, which still work
    // with the store.
    for (void* p : taken) RtkReleaseMemory(p);
    TFFS_105TFFSDeleteAllFileInFullDirPathWithSub(TFS3FsDirs[DIR_MMS_MYFOLDER], 0);
  }));
  // Running out of list memory must reach the caller as a status only, with no blocking error
  // counted by the rig.
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
