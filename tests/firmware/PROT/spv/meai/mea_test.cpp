// Volume and application-directory manager on a booted handset: the start on a
// blank flash, the path table, content types, directory sizes, the memory
// status and the switch-off exchange with its guard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "file_rig.h"
#include "gfl.h"
#include "meai.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "tfs.h"

namespace {

constexpr std::uint8_t kRequester = 80;  // the organiser store (a placeholder)

std::vector<std::uint8_t> u16_body(std::uint16_t v) {
  std::vector<std::uint8_t> b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}

template <class T>
T at(const power_rig::Received* r, std::size_t off) {
  T v{};
  std::memcpy(&v, r->body.data() + off, sizeof v);
  return v;
}

class Mea : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }

  std::string path_of(std::uint16_t id, bool* error) {
    rig.clear();
    rig.send(kRequester, file_rig::kMea, MAPI_MEA_GET_APPLICATION_PATH_REQ, u16_body(id));
    rig.settle();
    *error = false;
    if (const auto* e = rig.last_to(kRequester, MAPI_MEA_GET_APPLICATION_PATH_ERR)) {
      *error = true;
      return std::to_string(e->body[0]) + "," + std::to_string(e->body[1]);
    }
    const auto* c = rig.last_to(kRequester, MAPI_MEA_GET_APPLICATION_PATH_CNF);
    if (!c) return "<no answer>";
    return at<const char*>(c, 0);
  }
};

TEST_F(Mea, ABlankFlashIsFormattedAndGetsEveryApplicationDirectory) {
  std::vector<int> dirs;
  bool version = false;
  ASSERT_TRUE(rig.run([&] {
    dirs.push_back(gfl01_01IsDirWithStat(MEA_PHONEBOOK_ROOT));
    for (const auto& row : a_mea_ApplicationContentTypeDefinition)
      if (row.p_DirPath) dirs.push_back(gfl01_01IsDirWithStat(row.p_DirPath));
    for (unsigned i = 1; i < TFS_NB_DIRS; ++i) dirs.push_back(gfl01_01IsDirWithStat(TFS3FsDirs[i]));
    version = tfs_VersionFileValid();
  }));
  EXPECT_EQ(dirs.size(), 1u + 25u + 30u);
  for (std::size_t i = 0; i < dirs.size(); ++i) EXPECT_EQ(dirs[i], 1) << i;
  EXPECT_TRUE(version);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST_F(Mea, ApplicationPaths) {
  bool err = false;
  EXPECT_EQ(path_of(0x1001, &err), "/app/md");
  EXPECT_FALSE(err);
  EXPECT_EQ(path_of(0x0901, &err), "/app/phonebookRecords/sb");
  EXPECT_EQ(path_of(0x1901, &err), "/app/phonebookRecords/sb9");
  EXPECT_EQ(path_of(0x0C1A, &err), "/app/test");
  for (std::uint16_t bad : {0x1A02, 0x0000, 0x0001, 0xFFFF}) {
    EXPECT_EQ(path_of(bad, &err), "0,1") << bad;
    EXPECT_TRUE(err);
  }
}

TEST_F(Mea, ContentTypeList) {
  rig.send(kRequester, file_rig::kMea, MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ);
  rig.settle();
  const auto* c = rig.last_to(kRequester, MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF);
  ASSERT_NE(c, nullptr);
  // Ten vCard rows (12 characters + 3 each), the vCalendar row (16 + 3), the MIDI row (10 + 3).
  EXPECT_EQ(at<std::uint32_t>(c, 0), 10u * 15u + 19u + 13u);
  const std::vector<std::uint8_t> head(c->body.begin() + 4, c->body.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x09, 0x01, 't', 'e', 'x', 't', '/', 'x'}));
}

TEST_F(Mea, ContentTypeOfATypeOrAFileName) {
  auto u = [](const char* s) {
    std::vector<u16> v;
    while (*s) v.push_back(static_cast<unsigned char>(*s++));
    v.push_back(0);
    return v;
  };
  const auto vcf = u("card.vcf");
  const auto mid = u("Tune.MID");
  std::vector<u16> wide = u("x.v?f");
  wide[3] = 0x0163;
  struct Out {
    bool found;
    u16 id;
    std::string type;
  };
  std::vector<Out> out;
  u32 len_ok = 40, len_small = 5;
  char mime[40] = {};
  ASSERT_TRUE(rig.run([&] {
    auto take = [&](t_mea_ContentType* c) {
      out.push_back(c ? Out{true, c->v_ApplicationId, c->p_ContentType ? c->p_ContentType : ""} : Out{false, 0, ""});
    };
    take(mea1_0CheckContentType("text/x-vCard;charset=UTF-8", nullptr));
    take(mea1_0CheckContentType(nullptr, vcf.data()));
    take(mea1_0CheckContentType("AUDIO/MIDI", nullptr));
    take(mea1_0CheckContentType(nullptr, mid.data()));
    take(mea1_0CheckContentType(nullptr, wide.data()));
    take(mea1_0CheckContentType("image/png", nullptr));
    mea1_2GetMimeType(0x0A01, mime, &len_ok);
    char tiny[5];
    mea1_2GetMimeType(0x0A01, tiny, &len_small);
  }));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_TRUE(out[0].found);
  EXPECT_EQ(out[0].id, 0x0901);
  EXPECT_EQ(out[1].id, 0x0901) << "a lower-case extension finds the first vCard row";
  EXPECT_EQ(out[1].type, "text/x-vCard");
  EXPECT_EQ(out[2].id, 0x1001);
  EXPECT_EQ(out[3].id, 0x1001);
  EXPECT_FALSE(out[4].found) << "an extension with a character above 0xFF";
  EXPECT_FALSE(out[5].found);
  EXPECT_STREQ(mime, "text/x-vCalendar");
  EXPECT_EQ(len_ok, 17u);
  EXPECT_EQ(len_small, 0u);
  EXPECT_EQ(mea_strncasecmp("Text", "tEXT/plain", 4), 0);
  EXPECT_EQ(mea_strncasecmp("abc", "abd", 3), -1);
}

TEST_F(Mea, DirectorySizeCountsOwnFilesOrTheWholeTree) {
  ASSERT_TRUE(rig.run([] {
    for (auto [path, n] : {std::pair{"/app/wap/a", 10}, {"/app/wap/images/b", 20}, {"/app/wap/sounds/c", 30}}) {
      t_gfl_FILE* f = gfl02_02Fopen(path, "wb");
      std::string data(static_cast<std::size_t>(n), 'x');
      gfl02_04Fwrite(data.data(), 1, n, f);
      gfl02_01Fclose(f);
    }
  }));
  static const char kWap[] = "/app/wap";
  auto ask = [&](std::uint8_t mode) {
    std::vector<std::uint8_t> body(16, 0);
    const char* p = kWap;
    std::memcpy(body.data(), &p, sizeof p);
    body[8] = mode;
    rig.clear();
    rig.send(kRequester, file_rig::kMea, MAPI_MEA_GET_DIRECTORY_SIZE_REQ, body);
    rig.settle();
    const auto* c = rig.last_to(kRequester, MAPI_MEA_GET_DIRECTORY_SIZE_CNF);
    return c ? std::pair{at<std::uint32_t>(c, 0), at<std::uint32_t>(c, 4)} : std::pair{0u, 0u};
  };
  EXPECT_EQ(ask(1), (std::pair{10u, 10u}));
  EXPECT_EQ(ask(0), (std::pair{10u, 60u}));
}

TEST_F(Mea, QuickGlobalMemoryStatus) {
  rig.send(kRequester, file_rig::kMea, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, {0, 0});
  rig.settle();
  const auto* c = rig.last_to(kRequester, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->body[0], 0);    // no application entries
  EXPECT_EQ(c->body[1], 255);  // volume id
  EXPECT_EQ(at<std::uint32_t>(c, 4), 14u * 65536u);
  EXPECT_EQ(at<std::uint32_t>(c, 8), 0u);  // no per-application sum in the quick status
}

TEST(MeaCodes, TheGuardTimerHasACodeOfItsOwn) {
  EXPECT_NE(MEA_GUARD_TIMER, MAPI_MEA_GET_DIRECTORY_SIZE_REQ);
  for (t_OperationType op : {0x4700, 0x4708, 0x4710, 0x4718, 0x4720, 0x4728, 0x4730, 0x4731, 0x4738, 0x4748})
    EXPECT_NE(MEA_GUARD_TIMER, op);
}

constexpr std::uint8_t kApps[] = {51, 56, 81, 80, 79};

TEST_F(Mea, SwitchOffWithASilentApplicationEndsAtTheGuard) {
  plh_stub_SetSilent(PROCESS_IRMC, true);  // the infrared synchronisation does not answer
  rig.clear();
  rig.send(file_rig::kCaller, file_rig::kMea, MAPI_MEA_SHUT_DOWN_REQ);
  rig.settle();
  for (std::uint8_t p : kApps) EXPECT_NE(rig.last_to(p, MAPI_MEA_SHUT_DOWN_APPLI_REQ), nullptr) << int(p);
  // The PIM stores (80, 81) answer by themselves; the user interface and the WAP controller here.
  for (std::uint8_t p : {51, 56}) rig.send(p, file_rig::kMea, MAPI_MEA_SHUT_DOWN_APPLI_CNF);
  rig.run_ticks(600);
  EXPECT_EQ(rig.last_to(file_rig::kCaller, MAPI_MEA_SHUT_DOWN_CNF), nullptr);
  rig.run_ticks(100);
  EXPECT_NE(rig.last_to(file_rig::kCaller, MAPI_MEA_SHUT_DOWN_CNF), nullptr);
  EXPECT_TRUE(rig.has_report(MEA_ERR_GUARD));
}

TEST_F(Mea, SwitchOffEndsAtTheLastAnswer) {
  rig.clear();
  rig.send(file_rig::kCaller, file_rig::kMea, MAPI_MEA_SHUT_DOWN_REQ);
  rig.settle();
  for (std::uint8_t p : {51, 56}) rig.send(p, file_rig::kMea, MAPI_MEA_SHUT_DOWN_APPLI_CNF);
  rig.settle();
  // Processes 79, 80 and 81 answered by themselves.
  std::size_t pim_answers = 0;
  for (const auto& r : rig.received())
    if (r.type == MAPI_MEA_SHUT_DOWN_APPLI_CNF && (r.from == 79 || r.from == 80 || r.from == 81)) ++pim_answers;
  EXPECT_EQ(pim_answers, 3u);
  EXPECT_NE(rig.last_to(file_rig::kCaller, MAPI_MEA_SHUT_DOWN_CNF), nullptr);
  EXPECT_FALSE(rig.has_report(MEA_ERR_GUARD));
  // The volume is closed.
  int after = 0;
  ASSERT_TRUE(rig.run([&] { after = gfl01_01IsDirWithStat("/app/sms"); }));
  EXPECT_EQ(after, -1);
}

}  // namespace

namespace {

// A volume whose format cannot be read (no block header survives) is formatted
// after the check; the start goes on with an empty volume.
TEST(MeaStart, AnUnreadableVolumeIsFormatted) {
  std::memset(board::the_board().flash.data() + 0x6A0000, 0x00, 14 * 65536);
  file_rig::Rig rig;
  ASSERT_TRUE(rig.volume_ready());
  bool version = false;
  int sms = -2;
  ASSERT_TRUE(rig.run([&] {
    version = tfs_VersionFileValid();
    sms = gfl01_01IsDirWithStat("/app/sms");
  }));
  EXPECT_TRUE(version);
  EXPECT_EQ(sms, 1);
  EXPECT_FALSE(rig.has_report(MEA_ERR_NOT_MOUNTED));
  EXPECT_GE(board::the_board().flash.stats().erase_ops, 14u) << "every block was erased";
}

}  // namespace
