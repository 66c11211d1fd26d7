// The check tool on images written by the file system: listing, a blank
// volume, the handset's whole flash image, and a tree made inconsistent by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ffs/volume.h"

namespace {

// The exit code is -1 when no pipe could be opened or the tool did not exit normally.
struct ToolRun {
  int code;
  std::string out;
};

// The shell splits args, so a path in it must need no quoting. Only standard output is captured;
// standard error stays the test's own.
ToolRun ffsck(const std::string& args) {
  const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/tools/ffsck/ffsck " + args;
  FILE* p = popen(cmd.c_str(), "r");
  ToolRun r{-1, {}};
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose gives a wait status, not an exit code; -1 matches none of the codes 0 to 3 the tests
  // expect.
  int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The caller removes the file; the process id keeps parallel runs apart.
std::string save(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  // The unnamed stream dies at the end of this statement, which flushes and closes the file before
  // the tool opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path.string();
}

// A failed ASSERT returns from this function but not from the calling test, which goes on with a
// half-filled volume.
void populate(norfs::Volume& v) {
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  ASSERT_EQ(v.mkdir(1, "/sms", 0777), 0);
  int fd = v.open(1, "/sms/inbox.dat", norfs::kOWrOnly | norfs::kOCreat, 0644);
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> data(1234, 0x42);
  ASSERT_EQ(v.write(fd, data.data(), 1234), 1234);
  v.close(fd);
}

TEST(Ffsck, ListsAConsistentVolume) {
  norfs::RamFlash flash;
  norfs::Volume v(flash);
  populate(v);
  const auto path = save(flash.image(), "vol");
  ToolRun r = ffsck("--list " + path);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("/sms/\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/sms/inbox.dat 1234\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("consistent"), std::string::npos) << r.out;
  std::filesystem::remove(path);
}

TEST(Ffsck, ReadsTheVolumeOutOfTheWholeFlashImage) {
  norfs::RamFlash flash;
  norfs::Volume v(flash);
  populate(v);
  std::vector<std::uint8_t> whole(0x800000, 0xFF);
  // From 0x6A0000 to the end there are 0x160000 bytes; a larger volume image would be copied past
  // the vector.
  std::copy(flash.image().begin(), flash.image().end(), whole.begin() + 0x6A0000);
  const auto path = save(whole, "flash");
  ToolRun r = ffsck("--list " + path);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("/sms/inbox.dat 1234"), std::string::npos) << r.out;
  std::filesystem::remove(path);
}

TEST(Ffsck, BlankVolumeHasNoFileSystem) {
  norfs::RamFlash flash;
  const auto path = save(flash.image(), "blank");
  EXPECT_EQ(ffsck(path).code, 2);
  std::filesystem::remove(path);
  const auto odd = save(std::vector<std::uint8_t>(1000), "odd");
  EXPECT_EQ(ffsck(odd).code, 3);
  std::filesystem::remove(odd);
}

// A delete record of the directory appended by hand leaves its file without a parent.
TEST(Ffsck, ReportsAFileWhoseDirectoryIsGone) {
  norfs::RamFlash flash;
  norfs::Volume v(flash);
  populate(v);
  norfs::Stat st;
  ASSERT_EQ(v.stat(1, "/sms", &st), 0);
  auto& img = flash.image();
  // The log's end in the first block: the first all-0xFF header after the records.
  std::uint32_t pos = 256;
  // The payload length depends on the type in byte 36: one byte at 38 for type 1, two big-endian
  // bytes at 26 for type 2, otherwise none.
  while (img[pos] != 0xFF) {
    std::uint32_t type = img[pos + 36];
    std::uint32_t payload = type == 1 ? img[pos + 38] : type == 2 ? (img[pos + 26] << 8 | img[pos + 27]) : 0;
    // Records start on 4-byte boundaries: a 3-byte payload gives 47 bytes, rounded up to 48.
    pos += (44 + payload + 3) & ~3u;
  }
  std::uint8_t rec[44] = {};
  // Record fields are big-endian: 1000 is stored as 00 00 03 E8.
  auto put32 = [&](int at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<std::uint8_t>(x >> (24 - 8 * i));
  };
  put32(0, norfs::layout::kRecordMagic);
  put32(4, 1000);  // sequence after everything else
  put32(8, 1000);
  put32(12, st.ino);
  rec[36] = norfs::layout::kTypeDelete;
  // The checksum covers the whole header with its own field still 0, so it must be computed last.
  put32(40, norfs::crc32(rec, 44));
  std::copy(rec, rec + 44, img.begin() + pos);
  const auto path = save(img, "orphan");
  ToolRun r = ffsck(path);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("parent"), std::string::npos) << r.out;
  std::filesystem::remove(path);
}

}  // namespace

namespace {

// A power cut in the middle of a write leaves a note, no error.
TEST(Ffsck, AVolumeCutInAWriteIsConsistent) {
  norfs::RamFlash flash;
  {
    norfs::Volume v(flash);
    populate(v);
    int fd = v.open(1, "/sms/cut.dat", norfs::kOWrOnly | norfs::kOCreat, 0644);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> data(3000, 0x33);
    // Armed after the open, so the new file's entry is already on the flash and is listed with
    // size 0.
    flash.cut_at(5);
    v.write(fd, data.data(), 3000);
  }
  // Without this check a write that finished before the cut would go unnoticed.
  ASSERT_FALSE(flash.powered());
  const auto path = save(flash.image(), "cut");
  ToolRun r = ffsck("--list " + path);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("note: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/sms/inbox.dat 1234"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/sms/cut.dat 0"), std::string::npos) << "the cut write is not applied\n" << r.out;
  std::filesystem::remove(path);
}

}  // namespace
