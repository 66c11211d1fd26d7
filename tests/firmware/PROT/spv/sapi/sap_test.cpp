// The SIM access process on the booted handset, with the SIM card handler and
// the board's card model: the card session read when the card is reported,
// the access verdicts drawn from it, and binary reads, updates and the GSM
// algorithm by file index as the exact GSM 11.11 commands the card receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "din_harness.h"
#include "dpw0sleep.h"
#include "accessi.h"
#include "board/i2c_devices.h"
#include "board/sim.h"
#include "board/sim_card.h"
#include "gsm_auth_peer.h"
#include "hsmc.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "sapi.h"
#include "sim_card_rig.h"
#include "upvi.h"
#include "tshark.h"

namespace {

using sim_rig::Bytes;
using sim_rig::hex;
using sim_rig::kClient;
using sim_rig::pin_free;
using sim_rig::str;
constexpr std::uint8_t kHsmc = PROCESS_HSMC, kSap = PROCESS_SAP;

// The profile with one DF GSM file's statement replaced.
std::string with_ef(std::string p, const std::string& ef, const std::string& statement) {
  const auto at = p.find("3f00/7f20/" + ef + " ");
  const auto start = p.rfind('\n', at) + 1;
  p.replace(start, p.find('\n', at) - start, "ef 3f00/7f20/" + ef + " " + statement);
  return p;
}

// The handset with a card, the access process as the client's server.
struct SapRig : sim_rig::CardRig {
  explicit SapRig(const std::string& profile) : CardRig(profile, PROCESS_SAP) {}
};

TEST(SimAccess, CardSessionReadsDfGsmServiceTableAdministrativeDataAndEachFilesHeader) {
  SapRig s(pin_free());
  // Each file's commands from the MF; the last two octets of each line are the status words.
  ASSERT_GE(s.apdus.size(), 3u);
  EXPECT_EQ(s.apdus[0], "a0a40000023f009f17");
  EXPECT_EQ(s.apdus[1], "a0a40000027f209f17");
  EXPECT_EQ(s.apdus[2].substr(0, 10), "a0c0000017");
  std::vector<std::string> headers;  // the commands' first five octets, then SW1 SW2
  for (const std::string& a : s.apdus) headers.push_back(a.substr(0, 10) + "/" + a.substr(a.size() - 4));
  const std::vector<std::string> expected = {
      "a0a4000002/9f17", "a0a4000002/9f17", "a0c0000017/9000",  // MF, DF GSM, its header
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000", "a0b0000005/9000",  // SST
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000", "a0b0000004/9000",  // AD
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 27 PLMN selector
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9404",                     // 35 Kc-GPRS: absent
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9404",                     // 36 LOCI-GPRS: absent
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 51 Kc
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 52 HPLMN period
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 54 BCCH
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 55 ACC
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 56 FPLMN
      "a0a4000002/9f17", "a0a4000002/9f17", "a0a4000002/9f0f", "a0c000000f/9000",  // 57 LOCI
      "a0a4000002/9f17", "a0a4000002/9404",                                        // 69: no DF 7F66
  };
  EXPECT_EQ(headers, expected);
  // The file identifiers selected for the files of the service table and AD.
  EXPECT_EQ(s.apdus[5].substr(10, 4), "6f38");
  EXPECT_EQ(s.apdus[10].substr(10, 4), "6fad");
  EXPECT_EQ(s.apdus[12],
            "a0b000000400000002"
            "9000")
      << "EF AD read whole";
  EXPECT_EQ(acc3_20GetSimConfig(), 0) << "normal operation (EF AD octet 1)";
}

TEST(SimAccess, VerdictsFollowServiceTableAccessConditionsAndStatus) {
  struct Case {
    const char* name;
    std::string profile;
    std::uint16_t file;  // index, 0x8000 added for update rights
    std::uint8_t verdict;
  };
  const std::string free = pin_free();
  const Case cases[] = {
      {"LOCI read (CHV1 disabled)", free, 57, 2},
      {"LOCI update", free, 0x8000 + 57, 2},
      {"ACC update is ADM", free, 0x8000 + 55, 1},
      {"BCCH update always", free, 0x8000 + 54, 2},
      {"PLMN selector: service 7 allocated and activated", free, 27, 2},
      {"PLMN selector without service 7",
       with_ef(free, "6f38",
               "transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=ff10c30003"),
       27, 1},
      {"Kc-GPRS: no such file", free, 35, 0},
      {"acting HPLMN: no such file", free, 69, 0},
      {"index not served", free, 99, 0},
      {"index beyond a byte", free, 0x0139, 0},
      {"invalidated LOCI",
       with_ef(free, "6f7e",
               "transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm invalidated "
               "data=ffffffff00f110fffeff01"),
       57, 1},
      {"invalidated but readable LOCI: read",
       with_ef(free, "6f7e",
               "transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm invalidated "
               "readable-invalidated data=ffffffff00f110fffeff01"),
       57, 2},
      {"invalidated but readable LOCI: no update",
       with_ef(free, "6f7e",
               "transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm invalidated "
               "readable-invalidated data=ffffffff00f110fffeff01"),
       0x8000 + 57, 1},
      {"CHV1 enabled, not verified", board::SimFiles::default_profile(), 57, 1},
      {"CHV1 enabled: file readable always", board::SimFiles::default_profile(), 0x8000 + 54, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each card on a fresh handset.
    EXPECT_EQ(din_test::in_child([&] {
                SapRig s(c.profile);
                EXPECT_EQ(upv1_13TestAllAccessFiles(c.file), c.verdict);
              }),
              din_test::kExitReturned);
  }
}

TEST(SimAccess, CardTypeComesFromAdministrativeData) {
  SapRig s(with_ef(pin_free(), "6fad",
                   "transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm data=80000002"));
  EXPECT_EQ(acc3_20GetSimConfig(), 128) << "type approval card";
}

// The card's clock stop (DF GSM's file characteristics, GSM 11.11 9.2.1): after each
// command the card is put to sleep when it allows it, at the level it takes; a card that
// forbids it keeps its clock, and the SIM driver's bit keeps the handset awake.
struct ClockStopCase {
  const char* profile;  // the card's clock-stop statement
  bool stops;
};
void PrintTo(const ClockStopCase& c, std::ostream* os) { *os << "clock-stop " << c.profile; }
class CardClockStop : public ::testing::TestWithParam<ClockStopCase> {};

TEST_P(CardClockStop, TheCardSleepsAfterEachCommandWhenItAllowsIt) {
  std::string p = pin_free();
  p.replace(p.find("clock-stop any"), 14, std::string("clock-stop ") + GetParam().profile);
  SapRig s(p);
  ASSERT_FALSE(s.apdus.empty()) << "the card session was read";
  const unsigned after_session = s.card->clock_stops();
  EXPECT_EQ(after_session != 0, GetParam().stops);
  EXPECT_EQ(s.card->clock_running(), !GetParam().stops);
  EXPECT_EQ((v_dpw_SleepBitField & DPW_SLEEP_SIM) == 0, GetParam().stops);
  // A request wakes the card; once served, the card sleeps again.
  auto got = s.request(MOBI_SAP_BINARY_READ_REQ, {57});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(s.card->clock_stops() > after_session, GetParam().stops);
  EXPECT_EQ(s.card->clock_running(), !GetParam().stops);
  EXPECT_EQ((v_dpw_SleepBitField & DPW_SLEEP_SIM) == 0, GetParam().stops);
  EXPECT_EQ(s.card->forbidden_clock_stops(), 0u) << "never stopped against the card's statement";
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardClockStop,
                         ::testing::Values(ClockStopCase{"any", true}, ClockStopCase{"low", true},
                                           ClockStopCase{"high", true}, ClockStopCase{"none", false}),
                         [](const auto& info) { return std::string(info.param.profile); });

// File index 57 (0x39): EF LOCI of DF GSM.
TEST(SimAccess, BinaryReadAndUpdateByFileIndexAsGsm1111Commands) {
  SapRig s(pin_free());
  auto got = s.request(MOBI_SAP_BINARY_READ_REQ, {57});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(got[0].from, kSap);
  EXPECT_EQ(str(got[0].full),
            "39000b"
            "ffffffff00f110fffeff01");
  ASSERT_EQ(s.apdus.size(), 5u);
  EXPECT_EQ(s.apdus[0],
            "a0a40000023f00"
            "9f17");
  EXPECT_EQ(s.apdus[1],
            "a0a40000027f20"
            "9f17");
  EXPECT_EQ(s.apdus[2],
            "a0a40000026f7e"
            "9f0f");
  EXPECT_EQ(s.apdus[3].substr(0, 10), "a0c000000f");
  EXPECT_EQ(s.apdus[4],
            "a0b000000b"
            "ffffffff00f110fffeff01"
            "9000");

  // LOCI: TMSI 12345678, LAI 001 01 LAC 0102, TMSI time ff, status 0 (GSM 11.11 10.3.17).
  got = s.request(MOBI_SAP_BINARY_UPDATE_REQ, hex("39000b"
                                                  "1234567800f1100102ff00"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_BINARY_UPDATE_CNF);
  EXPECT_EQ(str(got[0].full), "39");
  ASSERT_EQ(s.apdus.size(), 5u);
  EXPECT_EQ(s.apdus[2],
            "a0a40000026f7e"
            "9f0f");
  EXPECT_EQ(s.apdus[4],
            "a0d600000b"
            "1234567800f1100102ff00"
            "9000");
  EXPECT_EQ(str(s.card->files().ef(0x7F20, 0x6F7E)->data), "1234567800f1100102ff00");

  // An update the card refuses (EF ACC is ADM): answered with its error, the card not asked.
  got = s.request(MOBI_SAP_BINARY_UPDATE_REQ, hex("3700020003"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_BINARY_UPDATE_ERR);
  EXPECT_EQ(str(got[0].full), "37");
  EXPECT_TRUE(s.apdus.empty());
}

TEST(SimAccess, GsmAlgorithmGivesTheCardsSresAndKcWithTheRequestsTail) {
  const std::string ki = "000102030405060708090a0b0c0d0e0f", rand = "00112233445566778899aabbccddeeff";
  const std::string peer = auth_peer::OsmoAucGen("COMP128v1", ki, rand);
  const std::string sres = auth_peer::Field(peer, "SRES"), kc = auth_peer::Field(peer, "Kc");
  ASSERT_EQ(sres.size(), 8u) << "osmo-auc-gen (libosmocore-utils) answers: " << peer;
  ASSERT_EQ(kc.size(), 16u);
  SapRig s(pin_free());
  // Index 3, RAND, then GMM's reference 0x5A and CKSN 2.
  auto got = s.request(MOBI_SAP_RUN_GSM_ALGO_REQ, hex("03" + rand + "5a02"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_RUN_GSM_ALGO_CNF);
  EXPECT_EQ(str(got[0].full), "03" + sres + kc + "5a02");
  ASSERT_EQ(s.apdus.size(), 4u);
  EXPECT_EQ(s.apdus[1],
            "a0a40000027f20"
            "9f17");
  EXPECT_EQ(s.apdus[2], "a088000010" + rand + "9f0c");
  EXPECT_EQ(s.apdus[3].substr(0, 10), "a0c000000c");
  // MM's request has no tail.
  got = s.request(MOBI_SAP_RUN_GSM_ALGO_REQ, hex("03" + rand));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(str(got[0].full), "03" + sres + kc);
}

TEST(SimAccess, CardWithUnverifiedPin1AnswersErrorsWithoutCommands) {
  SapRig s(board::SimFiles::default_profile());
  struct Case {
    std::uint16_t type;
    Bytes body;
    std::uint16_t answer;
    std::string answer_body;
  };
  const Case cases[] = {
      {MOBI_SAP_BINARY_READ_REQ, {57}, MOBI_SAP_BINARY_READ_ERR, "39"},
      {MOBI_SAP_BINARY_UPDATE_REQ,
       hex("39000b"
           "1234567800f1100102ff00"),
       MOBI_SAP_BINARY_UPDATE_ERR, "39"},
      {MOBI_SAP_RUN_GSM_ALGO_REQ, hex("0300112233445566778899aabbccddeeff"), MOBI_SAP_RUN_GSM_ALGO_ERR, "03"},
  };
  for (const Case& c : cases) {
    auto got = s.request(c.type, c.body);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, c.answer);
    EXPECT_EQ(str(got[0].full), c.answer_body);
    EXPECT_TRUE(s.apdus.empty());
  }
  EXPECT_EQ(str(s.card->files().ef(0x7F20, 0x6F7E)->data), "ffffffff00f110fffeff01") << "LOCI unchanged";
}

// PIN1 presented with VERIFY CHV (GSM 11.11 9.2.9): a wrong code is refused
// with the card's status words and costs an attempt; the right one opens the
// files that need CHV1 and the service table is read again.
TEST(SimAccess, Pin1VerificationOpensTheFilesThatNeedIt) {
  SapRig s(board::SimFiles::default_profile());
  const Bytes wrong = hex("0131313131ffffffff"), right = hex("0131323334ffffffff");  // CHV1, "1111" and "1234"
  auto got = s.request(MOBI_SAP_PIN_VERIFY_REQ, wrong);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_PIN_VERIFY_ERR);
  EXPECT_EQ(str(got[0].full), "019804") << "CHV1, SW 98 04 (access condition not fulfilled)";
  ASSERT_EQ(s.apdus.size(), 1u);
  EXPECT_EQ(s.apdus[0].substr(0, 10), "a020000108");
  EXPECT_EQ(s.card->files().chv(1).left, 2u);
  EXPECT_EQ(s.request(MOBI_SAP_BINARY_READ_REQ, {57})[0].type, MOBI_SAP_BINARY_READ_ERR);

  got = s.request(MOBI_SAP_PIN_VERIFY_REQ, right);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_PIN_VERIFY_CNF);
  EXPECT_EQ(str(got[0].full), "01");
  EXPECT_EQ(s.card->files().chv(1).left, 3u);
  std::vector<std::string> fids;
  for (const std::string& a : s.apdus)
    if (a.substr(0, 10) == "a0a4000002") fids.push_back(a.substr(10, 4));
  EXPECT_EQ(fids, (std::vector<std::string>{"3f00", "7f20", "6f38", "3f00", "7f20", "6fad"}))
      << "service table and administrative data read again";
  got = s.request(MOBI_SAP_BINARY_READ_REQ, {57});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(str(got[0].full),
            "39000b"
            "ffffffff00f110fffeff01");

  // Malformed: no code, an unknown code number; answered without a command.
  for (const Bytes& bad : {hex("01"), hex("0331323334ffffffff")}) {
    got = s.request(MOBI_SAP_PIN_VERIFY_REQ, bad);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, MOBI_SAP_PIN_VERIFY_ERR);
    EXPECT_EQ(str(got[0].full).substr(2), "0000");
    EXPECT_TRUE(s.apdus.empty());
  }
}

TEST(SimAccess, MalformedRequestsAndUnknownFilesAreRefused) {
  SapRig s(pin_free());
  struct Case {
    const char* name;
    std::uint16_t type;
    Bytes body;
    std::uint16_t answer;  // 0: none (reported)
    std::string answer_body;
  };
  const Case cases[] = {
      {"file not served", MOBI_SAP_BINARY_READ_REQ, {99}, MOBI_SAP_BINARY_READ_ERR, "63"},
      {"no body", MOBI_SAP_BINARY_READ_REQ, {}, 0, ""},
      {"update longer than the message", MOBI_SAP_BINARY_UPDATE_REQ,
       hex("39000b"
           "1234"),
       MOBI_SAP_BINARY_UPDATE_ERR, "39"},
      {"update of no data", MOBI_SAP_BINARY_UPDATE_REQ, hex("390000"), MOBI_SAP_BINARY_UPDATE_ERR, "39"},
      {"algorithm without the whole RAND", MOBI_SAP_RUN_GSM_ALGO_REQ, hex("030011"), MOBI_SAP_RUN_GSM_ALGO_ERR, "03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = s.request(c.type, c.body);
    EXPECT_TRUE(s.apdus.empty());
    if (c.answer == 0) {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(s.rig.has_report(0x14000100u + (c.type & 0xFF)));
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, c.answer);
    EXPECT_EQ(str(got[0].full), c.answer_body);
  }
}

TEST(SimAccess, RequestsArrivingTogetherAreServedOneAfterTheOther) {
  SapRig s(pin_free());
  s.rig.clear();
  s.rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {57});
  s.rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {55});
  s.rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {52});
  s.rig.run_for(board::from_s(3));
  const auto got = s.rig.received_by(kClient);
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> bodies;
  for (const auto& g : got) bodies.push_back(str(g.full));
  // Each answer names its file; all three come, whatever order the mailbox gave them.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"340001"
                                              "05",
                                              "3700020002",
                                              "39000b"
                                              "ffffffff00f110fffeff01"}));
}

// A request while the session is still being read waits for it; the card's
// answers then decide (here CHV1 is enabled and not verified: LOCI refused).
TEST(SimAccess, RequestDuringTheSessionWaitsForItAndIsJudgedByTheCard) {
  power_rig::Rig rig;
  board::i2c_board().pmu.irq_line = [](bool level) { board::sim_board().pmu_line(level); };
  board::SimFiles f;
  ASSERT_TRUE(f.load_text(board::SimFiles::default_profile(), nullptr));
  auto card = std::make_shared<board::SimCard>(f);
  board::sim_board().insert(card);
  unsigned loci_reads = 0;
  card->on_apdu = [&loci_reads, interface = card->on_apdu](const Bytes& a) {
    if (a.size() >= 7 && a[1] == 0xA4 && a[5] == 0x6F && a[6] == 0x7E) ++loci_reads;
    if (interface) interface(a);
  };
  rig.send(kSap, kHsmc, TDA_INIT_REQ);
  rig.run_for(board::from_ms(20));
  EXPECT_EQ(v_sap_SessionReading, 1);
  EXPECT_EQ(upv1_13TestAllAccessFiles(57), 2) << "not refused before the card has told";
  rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {57});
  rig.run_for(board::from_s(3));
  const auto* e = rig.last_to(kClient, MOBI_SAP_BINARY_READ_ERR);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->full.at(0), 57);
  EXPECT_EQ(rig.last_to(kClient, MOBI_SAP_BINARY_READ_CNF), nullptr);
  EXPECT_EQ(loci_reads, 1u) << "only the session's header read";
  EXPECT_EQ(v_sap_SessionReading, 0);
  EXPECT_EQ(upv1_13TestAllAccessFiles(57), 1);
}

TEST(SimAccess, WithoutACardRequestsAreAnsweredWithErrors) {
  power_rig::Rig rig;
  board::i2c_board().pmu.irq_line = [](bool level) { board::sim_board().pmu_line(level); };
  rig.send(kSap, kHsmc, TDA_INIT_REQ);
  rig.run_for(board::from_s(1));
  rig.clear();
  rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {57});
  rig.run_for(board::from_ms(200));
  const auto* e = rig.last_to(kClient, MOBI_SAP_BINARY_READ_ERR);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->full.at(0), 57);
  EXPECT_EQ(upv1_13TestAllAccessFiles(57), 0);
}

// MM's start on the booted handset: the registration request makes MM read
// its files through the access process, which turns each into GSM 11.11
// commands on the card; RR is then asked to activate with the card's IMSI.
TEST(SimAccess, MmReadsItsFilesThroughTheAccessProcessOnTheBootedHandset) {
  SapRig s(pin_free());
  s.rig.clear();
  s.apdus.clear();
  const auto pcap = std::filesystem::temp_directory_path() / ("mm_sim_" + std::to_string(::getpid()) + ".pcap");
  ASSERT_TRUE(board::sim_board().capture(pcap));
  // IMSI 001 01 0000000001 of the default card as a mobile identity value.
  const Bytes imsi = hex("0910100000000010"), manual = {0, 0, 0};
  const t_guf_CapiValue values[] = {{1, nullptr, 0},  // circuit-switched registration
                                    {0, nullptr, 0},
                                    {2, nullptr, 0},
                                    {0, nullptr, 0},
                                    {0, nullptr, 0},
                                    {0, imsi.data(), static_cast<u16>(imsi.size())},
                                    {0, manual.data(), 3}};
  u8 buf[512] = {};
  const u16 len = guf3_5CapiBuildMsg(CAPI_REG_REGISTRATION_REQ, buf, sizeof buf, values, 7);
  ASSERT_GT(len, sizeof(t_MsgHeader));
  s.rig.send(PROCESS_SPN, PROCESS_MM, CAPI_REG_REGISTRATION_REQ, Bytes(buf + sizeof(t_MsgHeader), buf + len));
  s.rig.run_for(board::from_s(5));
  // The EFs selected, in MM's order: BCCH, ACC, LOCI, Kc, FPLMN, PLMN selector,
  // HPLMN search period (no acting HPLMN on this card: not asked for).
  std::vector<std::string> efs;
  for (const std::string& a : s.apdus)
    if (a.substr(0, 10) == "a0a4000002" && a.substr(10, 2) == "6f") efs.push_back(a.substr(10, 4));
  EXPECT_EQ(efs, (std::vector<std::string>{"6f74", "6f78", "6f7e", "6f20", "6f7b", "6f30", "6f31"}));
  std::vector<std::uint16_t> to_sap, from_sap;
  for (const auto& r : s.rig.received()) {
    if (r.process == kSap && r.from == PROCESS_MM) to_sap.push_back(r.type);
    if (r.process == PROCESS_MM && r.from == kSap) from_sap.push_back(r.type);
  }
  EXPECT_EQ(to_sap, std::vector<std::uint16_t>(7, MOBI_SAP_BINARY_READ_REQ));
  EXPECT_EQ(from_sap, std::vector<std::uint16_t>(7, MOBI_SAP_BINARY_READ_CNF));
  const auto* act = s.rig.last_to(PROCESS_RR, RR_ACT_REQ);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->from, PROCESS_MM);
  const auto* start = s.rig.last_to(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->full.at(0), 0) << "registration started";
  // The same commands as GSMTAP SIM records, as tshark's gsm_sim dissector reads them.
  if (tshark::present()) {
    const std::string out = tshark::read(pcap.string(),
                                         "-T fields -E separator=, -e gsm_sim.apdu.ins -e gsm_sim.file_id -e "
                                         "gsm_sim.apdu.sw -e _ws.malformed");
    std::string expected;
    for (const char* ef : {"0x6f74", "0x6f78", "0x6f7e", "0x6f20", "0x6f7b", "0x6f30", "0x6f31"}) {
      expected += "0xa4,0x3f00,0x9f17,\n0xa4,0x7f20,0x9f17,\n0xa4," + std::string(ef) + ",0x9f0f,\n";
      expected += "0xc0,,0x9000,\n0xb0,,0x9000,\n";
    }
    EXPECT_EQ(out, expected);
  }
  std::filesystem::remove(pcap);
}

}  // namespace
