// The PC tool's media file requests reaching the look (process 51) from the AT customisation
// process: the routing takes each one and the messaging application's file services answer it
// to process 53 with the request's operation type + 1, whatever screen is up. The records are
// those the AT parser reads (fields in order without gaps, numbers in host order). The
// folders' files live on the file volume, which this rig has not: the files themselves are
// the peer test's (tests/support/at/pcsuite_peer.py, over the running handset).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atpi.h"
#include "lk0state.h"
#include "lk1look.h"
#include "look_rig.h"
#include "rtkconf.h"

namespace {

using look_rig::g_stages;
using look_rig::V;

constexpr u8 kAtpctm = PROCESS_ATPCTM;

// A request body: the rest of the application-interface header, then the record.
V Request(const V& record) {
  V b(4, 0);
  b.insert(b.end(), record.begin(), record.end());
  return b;
}
V Path(const std::string& p, std::size_t field, std::initializer_list<u8> more = {}) {
  V b(field, 0);
  std::memcpy(b.data(), p.data(), p.size());
  b.insert(b.end(), more);
  return b;
}
u16 U16(const V& b, std::size_t at) { return static_cast<u16>(b.at(at) | b.at(at + 1) << 8); }
u32 U32(const V& b, std::size_t at) { return U16(b, at) | static_cast<u32>(U16(b, at + 2)) << 16; }
std::string Text(const V& b, std::size_t at, std::size_t size) {
  std::string s;
  for (std::size_t i = at; i < at + size && b.at(i) != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

// Posts the request from process 53 and returns the one answer's record (after the header).
V Ask(u16 op, const V& record = {}) {
  look_rig::Post(op, Request(record), kAtpctm);
  const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
  EXPECT_EQ(sent.size(), 1u) << "one answer to 0x" << std::hex << op;
  if (sent.size() != 1) return {};
  EXPECT_EQ(sent[0].to, kAtpctm);
  EXPECT_EQ(sent[0].op, op + 1);
  return sent[0].body.size() >= 4 ? V(sent[0].body.begin() + 4, sent[0].body.end()) : V{};
}

void InOperationalLook(std::function<void()> scenario) {
  look_rig::Run([&] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    look_rig::TakeSent();
    scenario();
    EXPECT_EQ(g_stages.rout_answer, 1) << "the request is consumed by the routing";
  });
}

TEST(LookPcFiles, FileSystemInformationAndTheCurrentDirectory) {
  InOperationalLook([] {
    const V fsif = Ask(APPI_IMGMEL_READ_FSIF_REQ);
    ASSERT_EQ(fsif.size(), 2u + 4 + 4 + 2 + 2 + 10 + 6 + 2 + 2 + 10 + 2);
    EXPECT_EQ(U16(fsif, 0), 1) << "start index";
    EXPECT_EQ(U32(fsif, 2), 4096000u) << "total size";
    EXPECT_EQ(U32(fsif, 6), 512u) << "octets a packet";
    EXPECT_EQ(U16(fsif, fsif.size() - 2), ATP_FS_OK);
    // No current directory at the start; a folder of the tree is kept, a path outside it is not.
    EXPECT_EQ(Text(Ask(APPI_IMGMEL_READ_FSCD_REQ), 0, ATP_FS_PATH_SIZE), "");
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSCD_REQ, Path("Downloaded images", ATP_FS_PATH_SIZE)), 0), ATP_FS_OK);
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSCD_REQ, Path("Pictures", ATP_FS_PATH_SIZE)), 0), 20);
    const V cd = Ask(APPI_IMGMEL_READ_FSCD_REQ);
    EXPECT_EQ(Text(cd, 0, ATP_FS_PATH_SIZE), "Downloaded images");
    EXPECT_EQ(U16(cd, ATP_FS_PATH_SIZE), ATP_FS_OK);
  });
}

TEST(LookPcFiles, TheTreeOfTwoMediaFolders) {
  InOperationalLook([] {
    struct Case {
      const char* path;
      std::vector<std::string> dirs;
    };
    for (const Case& c : {Case{"", {"Downloaded images", "Sounds"}}, Case{"Sounds", {"My sounds"}},
                          Case{"Sounds/My sounds", {}}, Case{"Elsewhere", {}}}) {
      const V a = Ask(APPI_IMGMEL_EXEC_FSDI_REQ, Path(c.path, ATP_FS_PATH_SIZE));
      ASSERT_EQ(a.size(), ATP_FS_BATCH * ATP_FS_FSDI_ENTRY + 1u + 2) << c.path;
      ASSERT_EQ(a[ATP_FS_BATCH * ATP_FS_FSDI_ENTRY], c.dirs.size()) << c.path;
      for (std::size_t i = 0; i < c.dirs.size(); ++i)
        EXPECT_EQ(Text(a, i * ATP_FS_FSDI_ENTRY, ATP_FS_DIR_NAME_SIZE), c.dirs[i]) << c.path;
      EXPECT_EQ(U16(a, a.size() - 2), ATP_FS_OK);
    }
    // A folder's information: the types it takes.
    const V ci = Ask(APPI_IMGMEL_EXEC_FSCI_REQ, Path("Sounds/My sounds", ATP_FS_FSCI_PATH_SIZE));
    const std::size_t types = 1 + ATP_FS_DIR_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE + 2 + 4 + 2;
    EXPECT_EQ(Text(ci, 1, ATP_FS_DIR_NAME_SIZE), "Sounds/My sounds");
    EXPECT_EQ(Text(ci, types, ATP_FS_TYPES_SIZE), "302;303;306");
    EXPECT_EQ(U16(ci, ci.size() - 2), ATP_FS_OK);
  });
}

// What names no folder is answered before the file volume is asked: a listing of an unknown
// path is empty and the last one, a file request without a folder as the current directory 20.
TEST(LookPcFiles, RequestsOutsideTheFoldersAreAnsweredAtOnce) {
  InOperationalLook([] {
    for (u8 first : {1, 0}) {
      const V dl = Ask(APPI_IMGMEL_EXEC_FSDL_REQ, Path("Elsewhere", ATP_FS_PATH_SIZE, {first}));
      ASSERT_EQ(dl.size(), 2u + ATP_FS_BATCH * ATP_FS_FSDL_ENTRY + 2);
      EXPECT_EQ(dl[0], 0) << "files";
      EXPECT_EQ(dl[1], 1) << "last";
      EXPECT_EQ(U16(dl, dl.size() - 2), ATP_FS_OK);
    }
    V file(2 + ATP_FS_NAME_SIZE, 0);
    std::memcpy(file.data() + 2, "a.jpg", 5);
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSFE_REQ, file), 0), 20);
    V lock = file;
    lock.resize(lock.size() + 2 + ATP_FS_PASSWORD_SIZE, 0);
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSSL_REQ, lock), 0), 20);
    const V fr = Ask(APPI_IMGMEL_EXEC_FSFR_REQ, file);
    ASSERT_GE(fr.size(), 2u);
    EXPECT_EQ(U32(fr, 2 + ATP_FS_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE + 2), 0u) << "no size";
    EXPECT_EQ(U16(fr, fr.size() - 2), 20);
    // The announcement of 1,000 octets: id, name, type, comment, size, no contents, CRC, status, maximum.
    V fw = file;
    fw.resize(fw.size() + 2 + ATP_FS_COMMENT_SIZE, 0);
    for (u8 v : {0xE8, 0x03, 0, 0}) fw.push_back(v);
    fw.resize(fw.size() + sizeof(void*) + 4 + 2, 0);
    for (u8 v : {0xE8, 0x03, 0, 0}) fw.push_back(v);
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSFW_REQ, fw), 0), 20);
    // A request too short for its record is answered all the same.
    EXPECT_EQ(U16(Ask(APPI_IMGMEL_EXEC_FSFW_REQ, {1, 2}), 0), 21);
    EXPECT_EQ(look_rig::HeldBlocks(), 0) << "no read buffer held";
  });
}

}  // namespace
