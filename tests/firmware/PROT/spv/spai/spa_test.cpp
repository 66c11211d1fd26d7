// File storage access process on a booted handset: the directory of an
// application fetched once, the validation causes, create, read limits,
// positions, sub-directory "dt", generated names, names that would leave
// their directory, and the free size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_rig.h"
#include "gfl.h"
#include "meai.h"
#include "spai.h"
#include "strlib.h"

namespace {

constexpr std::uint8_t kSpa = 70, kFrom = 80;  // the organiser store (a placeholder) asks
constexpr u16 kOrganiser = 0x0A01;             // "/app/so"

template <class T>
std::vector<std::uint8_t> body_of(const T& m) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&m) + sizeof(t_MsgHeader);
  return std::vector<std::uint8_t>(p, p + sizeof(T) - sizeof(t_MsgHeader));
}

void name(t_spa_Filename& f, const std::string& s) {
  std::memset(f, 0, sizeof f);
  f[0] = static_cast<u16>(s.size());
  for (std::size_t i = 0; i < s.size() && i < SPA_NAME_MAX; ++i) f[1 + i] = static_cast<unsigned char>(s[i]);
}

// Each case starts on a blank flash, as the program's first: the volume is formatted anew and
// holds none of an earlier case's files.
struct BlankFlash {
  BlankFlash() { board::the_board().flash.erase_all(); }
};

class Spa : public ::testing::Test {
 protected:
  BlankFlash blank;
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }

  template <class T>
  void ask(t_OperationType op, const T& m) {
    rig.clear();
    rig.send(kFrom, kSpa, op, body_of(m));
    rig.settle();
  }
  // The cause of the last error answer to a request, or -1 when it was confirmed.
  int cause(t_OperationType op) {
    if (const auto* e = rig.last_to(kFrom, SPA_ERR(op))) {
      // Create/modify/read errors carry the data blocks first.
      std::size_t at = op == MAPI_SPA_CREATE_REQ || op == MAPI_SPA_MODIFY_REQ ? 4 * sizeof(t_spa_DataBlock) + 1
                       : op == MAPI_SPA_READ_REQ                              ? sizeof(t_spa_DataBlock)
                                                                              : 0;
      if (at + 1 < e->full.size()) return e->full[at + 1];
      return -2;  // beyond the recorded bytes
    }
    return rig.last_to(kFrom, SPA_CNF(op)) ? -1 : -3;
  }
  std::size_t path_requests() {
    std::size_t n = 0;
    for (const auto& r : rig.received())
      if (r.type == MAPI_MEA_GET_APPLICATION_PATH_REQ) ++n;
    return n;
  }
  void create(const std::string& n, const std::string& data, u8 sub = 0) {
    t_spa_MapiCreateReq c{};
    name(c.a_Filename, n);
    c.v_ApplicationID = kOrganiser;
    c.v_SubDirectory = sub;
    c.v_NumberOfDataBlock = 1;
    c.a_DataBlock[0] = {reinterpret_cast<u8*>(const_cast<char*>(data.data())), static_cast<u32>(data.size())};
    ask(MAPI_SPA_CREATE_REQ, c);
  }
  u16 list() {
    t_spa_MapiStatusListReq l{};
    l.v_ApplicationID = kOrganiser;
    ask(MAPI_SPA_GET_STATUS_LIST_REQ, l);
    const auto* c = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_GET_STATUS_LIST_REQ));
    if (!c) return 0xFFFF;
    u16 n;
    std::memcpy(&n, c->body.data(), 2);
    return n;
  }
};

TEST_F(Spa, OnePathRequestPerApplicationAndTheCountFollowsCreates) {
  EXPECT_EQ(list(), 0);
  EXPECT_EQ(path_requests(), 1u);
  create("one.vcs", "BEGIN:VCALENDAR");
  EXPECT_EQ(cause(MAPI_SPA_CREATE_REQ), -1);
  EXPECT_EQ(path_requests(), 0u) << "the held application's path is not asked again";
  EXPECT_EQ(list(), 1);
  EXPECT_EQ(path_requests(), 0u);
}

TEST_F(Spa, ValidationCauses) {
  t_spa_MapiDeleteReq d{};
  d.v_ApplicationID = kOrganiser;
  name(d.a_Filename, std::string(17, 'x'));
  d.a_Filename[0] = 17;
  ask(MAPI_SPA_DELETE_REQ, d);
  EXPECT_EQ(cause(MAPI_SPA_DELETE_REQ), SPA_CAUSE_NAME_TOO_LONG);
  name(d.a_Filename, "");
  ask(MAPI_SPA_DELETE_REQ, d);
  EXPECT_EQ(cause(MAPI_SPA_DELETE_REQ), SPA_CAUSE_NO_NAME);
  name(d.a_Filename, "a");
  d.v_SubDirectory = 2;
  ask(MAPI_SPA_DELETE_REQ, d);
  EXPECT_EQ(cause(MAPI_SPA_DELETE_REQ), SPA_CAUSE_BAD_SUBDIRECTORY);
  // An application the volume manager does not know (its error carries cause 1).
  d.v_SubDirectory = 0;
  d.v_ApplicationID = 0x0001;
  ask(MAPI_SPA_DELETE_REQ, d);
  EXPECT_EQ(cause(MAPI_SPA_DELETE_REQ), SPA_CAUSE_OTHER);
}

TEST_F(Spa, CreatingAnExistingFileIsRefusedAndLeavesIt) {
  create("same", "first");
  create("same", "second!");
  EXPECT_EQ(cause(MAPI_SPA_CREATE_REQ), SPA_CAUSE_EXISTS);
  t_spa_MapiGetFileSizeReq s{};
  name(s.a_Filename, "same");
  s.v_ApplicationID = kOrganiser;
  ask(MAPI_SPA_GET_FILE_SIZE_REQ, s);
  const auto* c = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_GET_FILE_SIZE_REQ));
  ASSERT_NE(c, nullptr);
  u32 size;
  std::memcpy(&size, c->body.data(), 4);
  EXPECT_EQ(size, 5u);
}

TEST_F(Spa, ReadLimitsAndPositions) {
  create("big", std::string(7169, 'b'));
  create("small", "12345");
  t_spa_MapiReadReq r{};
  r.v_ApplicationID = kOrganiser;
  name(r.a_Filename, "big");
  ask(MAPI_SPA_READ_REQ, r);
  EXPECT_EQ(cause(MAPI_SPA_READ_REQ), SPA_CAUSE_TOO_LARGE);
  EXPECT_TRUE(rig.has_report(SPA_ERR_TOO_LARGE_BY_NAME));
  // With a buffer of its own the requester gets the buffer's length read.
  static u8 buf[100];
  r.s_DataBlock = {buf, sizeof buf};
  ask(MAPI_SPA_READ_REQ, r);
  EXPECT_EQ(cause(MAPI_SPA_READ_REQ), -1);
  EXPECT_EQ(buf[0], 'b');
  EXPECT_EQ(buf[99], 'b');
  // Position 3 of a directory of two files.
  t_spa_MapiReadReq p{};
  p.v_ApplicationID = kOrganiser;
  p.v_Index = 3;
  ask(MAPI_SPA_READ_REQ, p);
  EXPECT_EQ(cause(MAPI_SPA_READ_REQ), SPA_CAUSE_NO_FILE);
  // Position 2 without a buffer: a new block of the file's size.
  p.v_Index = 2;
  ask(MAPI_SPA_READ_REQ, p);
  const auto* c = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_READ_REQ));
  ASSERT_NE(c, nullptr);
  t_spa_DataBlock got;
  ASSERT_GE(c->full.size(), sizeof(t_spa_DataBlock));
  std::memcpy(&got, c->full.data(), sizeof got);
  ASSERT_NE(got.p_Data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got.p_Data), got.v_DataLength), "12345");
  // A position above the count is refused at once while the count is known.
  EXPECT_EQ(list(), 2);
  p.v_Index = 5;
  ask(MAPI_SPA_READ_REQ, p);
  EXPECT_EQ(cause(MAPI_SPA_READ_REQ), SPA_CAUSE_NO_FILE);
}

TEST_F(Spa, SubDirectoryOneIsDt) {
  ASSERT_TRUE(rig.run([] { gfl05_03Mkdir("/app/so/dt", 0xFF8); }));
  create("in-dt", "x", 1);
  EXPECT_EQ(cause(MAPI_SPA_CREATE_REQ), -1);
  int files = -1;
  ASSERT_TRUE(rig.run([&] {
    files = 0;
    t_gfl_DIR* d = gfl04_02Opendir("/app/so/dt");
    while (t_gfl_dirent* e = d ? gfl04_03Readdir(d) : nullptr)
      if (e->v_gfl_d_name[0] != '.') ++files;
    if (d) gfl04_01Closedir(d);
  }));
  EXPECT_EQ(files, 1);
}

TEST_F(Spa, AFileWithoutAPortableNameGetsAGeneratedOne) {
  ASSERT_TRUE(rig.run([] {
    t_gfl_FILE* f = gfl02_02Fopen("/app/so/plain name!", "w");
    gfl02_04Fwrite("z", 1, 1, f);
    gfl02_01Fclose(f);
  }));
  t_spa_MapiGetFilenameReq g{};
  g.v_ApplicationID = kOrganiser;
  g.v_IndexOfFile = 1;
  ask(MAPI_SPA_GET_FILENAME_REQ, g);
  const auto* c = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_GET_FILENAME_REQ));
  ASSERT_NE(c, nullptr);
  u16 f[6];
  std::memcpy(f, c->body.data(), sizeof f);
  EXPECT_EQ(f[0], 6);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(f + 1), 5), u"001-0");
  // The file now carries the portable form of that name.
  int old = 0;
  ASSERT_TRUE(rig.run([&] { old = gfl01_01IsDirWithStat("/app/so/plain name!"); }));
  EXPECT_EQ(old, -1);
}

TEST_F(Spa, RawNamesCannotLeaveTheirDirectory) {
  t_spa_MapiGetFileSizeReq s{};
  s.v_ApplicationID = 0x1001;  // "/app/md": 8-bit names used as they are
  s.a_Filename[0] = 4;
  s.p_Filename = "../so";
  ask(MAPI_SPA_GET_FILE_SIZE_REQ, s);
  EXPECT_EQ(cause(MAPI_SPA_GET_FILE_SIZE_REQ), SPA_CAUSE_OTHER);
  s.p_Filename = "a/b";
  ask(MAPI_SPA_GET_FILE_SIZE_REQ, s);
  EXPECT_EQ(cause(MAPI_SPA_GET_FILE_SIZE_REQ), SPA_CAUSE_OTHER);
}

TEST_F(Spa, FreeSize) {
  rig.clear();
  rig.send(kFrom, kSpa, MAPI_SPA_GET_FREE_SIZE_REQ);
  rig.settle();
  const auto* c = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_GET_FREE_SIZE_REQ));
  ASSERT_NE(c, nullptr);
  u32 v[3];
  std::memcpy(v, c->body.data(), sizeof v);
  EXPECT_GT(v[0], 12u * 65536u);
  EXPECT_EQ(v[0], v[1]);
  EXPECT_EQ(v[2], 14u * 65536u);
}

}  // namespace

namespace {

// A request that arrives while the path of another application is being asked
// waits and is served afterwards, in order.
TEST_F(Spa, RequestsArrivingMeanwhileAreHeldAndServedInOrder) {
  rig.clear();
  t_spa_MapiStatusListReq l{};
  l.v_ApplicationID = kOrganiser;
  t_spa_MapiCreateReq c{};
  name(c.a_Filename, "held");
  c.v_ApplicationID = kOrganiser;
  rig.send(kFrom, kSpa, MAPI_SPA_GET_STATUS_LIST_REQ, body_of(l));
  rig.send(kFrom, kSpa, MAPI_SPA_CREATE_REQ, body_of(c));
  rig.send(kFrom, kSpa, MAPI_SPA_GET_STATUS_LIST_REQ, body_of(l));
  rig.settle();
  std::vector<std::uint16_t> answers;
  for (const auto& r : rig.received_by(kFrom)) answers.push_back(r.type);
  EXPECT_EQ(answers, (std::vector<std::uint16_t>{SPA_CNF(MAPI_SPA_GET_STATUS_LIST_REQ), SPA_CNF(MAPI_SPA_CREATE_REQ),
                                                 SPA_CNF(MAPI_SPA_GET_STATUS_LIST_REQ)}));
  EXPECT_EQ(path_requests(), 1u);
  const auto* last = rig.last_to(kFrom, SPA_CNF(MAPI_SPA_GET_STATUS_LIST_REQ));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->body[0], 1);
}

}  // namespace
