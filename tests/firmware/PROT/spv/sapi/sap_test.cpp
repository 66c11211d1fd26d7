// The SIM access process on the booted handset with the SIM card handler and
// the board's card model: the activation, the walk to each file, the toolkit
// transport, sleep and presence on the simulated clock, and the card's faults.
// Transcripts are the GSMTAP SIM records of the card, decoded by tshark.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "accessi.h"
#include "board/sim.h"
#include "board/sim_card.h"
#include "din_harness.h"
#include "henif.h"
#include "hsmc.h"
#include "rtkconf.h"
#include "sapi.h"
#include "sim_card_rig.h"
#include "tshark.h"
#include "upvsap.h"

namespace {

using sim_rig::Bytes;
using sim_rig::kClient;
using sim_rig::pin_free;
constexpr std::uint8_t kSap = PROCESS_SAP;
constexpr double kTickMs = 120.0 / 13.0;

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

std::string capture_path() { return (din_test::fresh_dir("sap") / "sim.pcap").string(); }

// The instruction and file of each command as tshark's gsm_sim dissector reads them.
std::vector<std::string> decoded(const std::string& pcap) {
  return tshark::fields(pcap, "gsm_sim", "-E separator=, -e gsm_sim.apdu.ins -e gsm_sim.file_id");
}
void expect_well_formed(const std::string& pcap) {
  EXPECT_GT(tshark::count(pcap, "gsm_sim"), 0u);
  const std::string bad = "_ws.malformed || _ws.expert.severity == error";
  EXPECT_EQ(tshark::count(pcap, bad), 0u) << tshark::verbose(pcap, bad);
}

std::vector<std::uint16_t> types(const std::vector<power_rig::Received>& r) {
  std::vector<std::uint16_t> t;
  for (const auto& m : r) t.push_back(m.type);
  return t;
}
std::size_t count_type(const std::vector<power_rig::Received>& r, std::uint16_t type) {
  return static_cast<std::size_t>(std::count_if(r.begin(), r.end(), [&](const auto& m) { return m.type == type; }));
}

// The activation selects DF GSM and reads nothing of its own: the start files are the access
// process's to read (here the rig plays it, after the activation: the phase first).
TEST(SimAccess, ActivationAtTheSecondVoltageSelectsDfGsmAndReadsNothingOfItsOwn) {
  const std::string pcap = capture_path();
  const unsigned before = board::sim_board().activations();  // the board counts those of earlier cases
  sim_rig::CardRig s(pin_free(), kSap, pcap, false);
  EXPECT_FALSE(board::sim_board().three_volts()) << "a card taking 1.8 V stays at 1.8 V";
  EXPECT_EQ(board::sim_board().activations() - before, 1u);
  EXPECT_NE(s.rig.last_to(PROCESS_ACC, MOBI_SAP_SIM_CARD_IN_IND), nullptr);
  // The activation's commands are there: MF, DF GSM, its header; and nothing else.
  ASSERT_EQ(s.apdus.size(), 3u);
  EXPECT_EQ(s.apdus[0].substr(0, 14), "a0a40000023f00");
  EXPECT_EQ(s.apdus[1].substr(0, 14), "a0a40000027f20");
  EXPECT_EQ(s.apdus[2].substr(0, 4), "a0c0");
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_LOCI), 0) << "a file the start has not enquired is not known";
  s.read_start_files();
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_LOCI), 66) << "CHV1 disabled counts as verified";
  EXPECT_EQ(v_upv_SimPhase, 3);
  if (!tshark::present()) return;
  expect_well_formed(pcap);
  const std::vector<std::string> got = decoded(pcap);
  ASSERT_GE(got.size(), 12u);
  // MF, DF GSM and its header; then the phase file, the service table and the
  // administrative data, each selected in DF GSM, its header and its contents.
  const std::vector<std::string> want = {"0xa4,0x3f00", "0xa4,0x7f20", "0xc0,", "0xa4,0x6fae", "0xc0,", "0xb0,",
                                         "0xa4,0x6f38", "0xc0,",       "0xb0,", "0xa4,0x6fad", "0xc0,", "0xb0,"};
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 12), want);
}

TEST(SimAccess, ACardTakingOnly3VoltsIsResetAgainAtTheFirstVoltage) {
  const unsigned before = board::sim_board().activations();
  sim_rig::CardRig s(replace_all(pin_free(), "supply 3v,1.8v", "supply 3v"), kSap);
  EXPECT_TRUE(board::sim_board().three_volts());
  EXPECT_GE(board::sim_board().activations() - before, 2u) << "1.8 V first (the card handler's own attempts), then 3 V";
  EXPECT_NE(s.rig.last_to(PROCESS_ACC, MOBI_SAP_SIM_CARD_IN_IND), nullptr);
}

TEST(SimAccess, PathsGoDownFromTheMfOrStayInTheCurrentDirectory) {
  const std::string pcap = capture_path();
  sim_rig::CardRig s(pin_free(board::SimFiles::supervisor_profile()), kSap, pcap);
  const std::size_t before = s.apdus.size();
  const auto answers = s.request({{MOBI_SAP_BINARY_READ_REQ, {UPV_EF_ACTING_HPLMN}},
                                  {MOBI_SAP_RECORD_READ_REQ, {UPV_EF_ADN, 1}},
                                  {MOBI_SAP_RECORD_READ_REQ, {UPV_EF_ADN, 2}},
                                  {MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI}}});
  ASSERT_EQ(types(answers), (std::vector<std::uint16_t>{0x14C9, 0x14B1, 0x14B1, 0x14C9}));
  EXPECT_EQ(power_rig::body(&answers[0], 6), (Bytes{UPV_EF_ACTING_HPLMN, 0, 3, 0x00, 0xF1, 0x10}));
  EXPECT_EQ(power_rig::body(&answers[2], 3), (Bytes{UPV_EF_ADN, 2, 28}));
  EXPECT_EQ(power_rig::body(&answers[3], 4), (Bytes{UPV_EF_IMSI, 0, 9, 0x08}));
  if (!tshark::present()) return;
  expect_well_formed(pcap);
  const std::vector<std::string> all = decoded(pcap);
  ASSERT_GE(all.size(), before);
  const std::vector<std::string> got(all.begin() + static_cast<long>(all.size() - s.apdus.size()), all.end());
  const std::vector<std::string> want = {
      "0xa4,0x3f00", "0xa4,0x7f66", "0xa4,0x5f30", "0xa4,0x4f34", "0xc0,", "0xb0,",  // 7F66/5F30/4F34
      "0xa4,0x3f00", "0xa4,0x7f10", "0xa4,0x6f3a", "0xc0,",       "0xb2,",           // ADN record 1
      "0xb2,",                                                                       // record 2: selected
      "0xa4,0x3f00", "0xa4,0x7f20", "0xa4,0x6f07", "0xc0,",       "0xb0,",           // IMSI
  };
  EXPECT_EQ(got, want);
}

TEST(SimAccess, ACardWithDcs1800InPlaceOfDfGsmIsAccepted) {
  const std::string pcap = capture_path();
  sim_rig::CardRig s(replace_all(pin_free(), "3f00/7f20/", "3f00/7f21/"), kSap, pcap);
  ASSERT_NE(s.rig.last_to(PROCESS_ACC, MOBI_SAP_SIM_CARD_IN_IND), nullptr);
  EXPECT_NE(v_sap_Flags & SAP_F_DIR_DCS, 0u);
  EXPECT_EQ(s.apdus[1].substr(0, 14) + s.apdus[1].substr(s.apdus[1].size() - 4), "a0a40000027f209404");
  s.request(MOBI_SAP_PIN_VERIFY_REQ, {1, '1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF});  // forgets the position
  const auto answers = s.request(MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  ASSERT_EQ(types(answers), (std::vector<std::uint16_t>{0x14C9}));
  EXPECT_EQ(power_rig::body(&answers[0], 3), (Bytes{UPV_EF_IMSI, 0, 9}));
  if (!tshark::present()) return;
  expect_well_formed(pcap);
  const std::vector<std::string> all = decoded(pcap);
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 5, all.end()),
            (std::vector<std::string>{"0xa4,0x3f00", "0xa4,0x7f21", "0xa4,0x6f07", "0xc0,", "0xb0,"}));
}

TEST(SimAccess, A91xxAnswerToAnEnvelopeIsFetchedBeforeTheCardSleeps) {
  const std::string pcap = capture_path();
  sim_rig::CardRig s(pin_free(), kSap, pcap);
  // MORE TIME (GSM 11.14 6.4.4): command details, device identities SIM -> ME; 11 octets.
  const Bytes cmd = {0xD0, 0x09, 0x81, 0x03, 0x01, 0x02, 0x00, 0x82, 0x02, 0x81, 0x82};
  s.card->files().queue_proactive(cmd);
  s.rig.clear();
  // MENU SELECTION (GSM 11.14 8.5): keypad -> SIM, item 2.
  s.rig.send(kClient, kSap, MOBI_SAP_ENVELOPE_REQ, {9, 0xD3, 0x07, 0x82, 0x02, 0x01, 0x81, 0x90, 0x01, 0x02});
  s.rig.run_for(board::from_s(1));
  const auto client = s.rig.received_by(kClient);
  ASSERT_EQ(types(client), (std::vector<std::uint16_t>{0x1479}));
  EXPECT_EQ(client[0].full[1], 0x91);
  const power_rig::Received* ind = s.rig.last_to(PROCESS_STK, MOBI_SAP_SIM_TOOLKIT_IND);
  ASSERT_NE(ind, nullptr);
  ASSERT_GE(ind->full.size(), 13u);
  EXPECT_EQ(Bytes(ind->full.begin(), ind->full.begin() + 13),
            (Bytes{0, 11, 0xD0, 0x09, 0x81, 0x03, 0x01, 0x02, 0x00, 0x82, 0x02, 0x81, 0x82}));
  // FETCH with P3 0x0B (the 91 0B's length) went to the card before the sleep request.
  std::vector<std::string> to_card;
  for (const auto& m : s.rig.received_by(PROCESS_HSMC)) {
    if (m.type == TDA_SET_CARD_SLEEP_MODE_REQ) to_card.push_back("sleep");
    if (m.type == TDA_REQ_DATA_FROM_CARD_REQ && m.full.size() >= 5 && m.full[1] == 0x12)
      to_card.push_back("fetch " + std::to_string(m.full[4]));
  }
  ASSERT_GE(to_card.size(), 2u);
  EXPECT_EQ(to_card[0], "fetch 11");
  EXPECT_EQ(to_card[1], "sleep");
  if (!tshark::present()) return;
  expect_well_formed(pcap);
}

// A file-information request with a pattern: the header, then SEEK type 2 from the first
// record (GSM 11.11 9.2.6), whose record number ends the confirmation. A pattern not found
// (94 04) fails the request but leaves the file present in the file table.
TEST(SimAccess, FileEnquireWithAPatternSeeksTheRecord) {
  sim_rig::CardRig s(pin_free(), kSap);
  const auto found = s.request(MOBI_SAP_FILE_ENQUIRE_REQ, {UPV_EF_ADN, 2, 0xFF, 0xFF});
  ASSERT_EQ(types(found), (std::vector<std::uint16_t>{0x14A1}));
  ASSERT_GE(found[0].full.size(), 37u);
  EXPECT_EQ(found[0].full[0], UPV_EF_ADN);
  EXPECT_EQ(found[0].full[1], 15) << "the header's length";
  EXPECT_EQ(found[0].full[2 + 14], 28) << "the record length in the header";
  EXPECT_EQ(found[0].full[36], 1) << "the first record matches";
  ASSERT_GE(s.apdus.size(), 2u);
  EXPECT_EQ(s.apdus[s.apdus.size() - 2].substr(0, 14), "a0a2001002ffff");
  const auto missing = s.request(MOBI_SAP_FILE_ENQUIRE_REQ, {UPV_EF_ADN, 1, 0x41});
  ASSERT_EQ(types(missing), (std::vector<std::uint16_t>{0x14A2}));
  EXPECT_EQ(power_rig::body(&missing[0], 4), (Bytes{UPV_EF_ADN, SAP_CAUSE_CARD, 0x94, 0x04}));
  EXPECT_EQ(upv1_GetActivation(UPV_EF_ADN), 2);
}

// GSM 11.14 / 11.11: an envelope's normal ending, the card busy (93 00), and an error with
// response data (9E xx, fetched with GET RESPONSE and passed on as the acknowledgement).
TEST(SimAccess, EnvelopeAnswersNormalBusyAndErrorWithData) {
  sim_rig::CardRig s(pin_free(), kSap);
  const Bytes menu = {9, 0xD3, 0x07, 0x82, 0x02, 0x01, 0x81, 0x90, 0x01, 0x02};
  struct Case {
    const char* what;
    std::optional<board::SimResponse> card;
    std::uint16_t type;
    Bytes head;  // the answer's first octets
  } cases[] = {
      {"90 00", std::nullopt, 0x1479, {0, 0x90, 0, 0}},
      {"93 00", board::SimResponse{{}, 0x93, 0x00}, 0x147A, {UPV_NO_FILE, SAP_CAUSE_CARD, 0x93, 0x00}},
      {"9E 02", board::SimResponse{{0xAB, 0xCD}, 0x9E, 0x02}, 0x1479, {0, 0x9E, 0, 2, 0xAB, 0xCD}},
  };
  for (const Case& c : cases) {
    s.card->files().envelope_answer = c.card;
    const auto a = s.request(MOBI_SAP_ENVELOPE_REQ, menu);
    ASSERT_EQ(a.size(), 1u) << c.what;
    EXPECT_EQ(a[0].type, c.type) << c.what;
    EXPECT_EQ(power_rig::body(&a[0], c.head.size()), c.head) << c.what;
  }
}

TEST(SimAccess, SleepTwoTicksAfterTheLastAnswerAndPresenceStatusEvery3142Ticks) {
  sim_rig::CardRig s(pin_free(), kSap);
  s.rig.clear();
  s.rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_AD});
  // Polled every millisecond: when the answer is out, the sleep timer runs (a one-shot timer of
  // the kernel guarantees its count of whole ticks: 2 or 3 tick boundaries are left), and the
  // sleep request follows when it runs out.
  const board::Cycles step = board::from_ms(1);
  const t_TimerID sleep_timer = Rtk_TimerId(Rtk_Identity(0, kSap), SAP_TIMER_SLEEP);
  u32 left = 0;
  board::Cycles answered = 0, slept = 0;
  for (int i = 0; i < 2000 && slept == 0; ++i) {
    s.rig.run_for(step);
    const board::Cycles now = board::the_board().events.now();
    if (answered == 0 && !s.rig.received_by(kClient).empty()) {
      answered = now;
      left = RtkTimerExtractValue(sleep_timer);
    }
    if (answered != 0 && s.rig.last_to(PROCESS_HSMC, TDA_SET_CARD_SLEEP_MODE_REQ) != nullptr) slept = now;
  }
  ASSERT_NE(slept, 0u);
  EXPECT_GE(left, SAP_SLEEP_TICKS);
  EXPECT_LE(left, SAP_SLEEP_TICKS + 1);
  const double idle_ms = static_cast<double>(slept - answered) / static_cast<double>(board::from_ms(1));
  EXPECT_LE(idle_ms, left * kTickMs + 1.0);
  // Presence detection: one STATUS every 3,142 ticks (about 29 s), the card asleep between.
  s.apdus.clear();
  s.apdu_times.clear();
  s.rig.send(PROCESS_ENV, kSap, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, {1});
  s.rig.run_for(board::from_s(95));
  std::vector<board::Cycles> status;
  for (std::size_t i = 0; i < s.apdus.size(); ++i)
    if (s.apdus[i].substr(0, 4) == "a0f2") status.push_back(s.apdu_times[i]);
  ASSERT_EQ(status.size(), 3u);
  for (std::size_t i = 1; i < status.size(); ++i)
    EXPECT_NEAR(static_cast<double>(status[i] - status[i - 1]) / static_cast<double>(board::from_ms(1)), 3142 * kTickMs,
                1.0);
  EXPECT_EQ(s.rig.last_to(PROCESS_ACC, MOBI_SAP_SIM_CARD_OUT_IND), nullptr) << "the same card answers";
  // Polling stopped with period 0 leaves presence detection running.
  s.apdus.clear();
  s.rig.send(kClient, kSap, MOBI_SAP_PROACTIVE_POLLING_REQ, power_rig::u32s({0}));
  s.rig.run_for(board::from_s(30));
  EXPECT_EQ(std::count_if(s.apdus.begin(), s.apdus.end(), [](const std::string& a) { return a.rfind("a0f2", 0) == 0; }),
            1);
}

TEST(SimAccess, AStatusNamingAnotherDirectoryEndsTheSession) {
  sim_rig::CardRig s(pin_free(), kSap);
  s.rig.clear();
  s.rig.send(PROCESS_ENV, kSap, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, {1});
  s.rig.settle();
  // The next command's answer: DF TELECOM's status (another card in the slot).
  // The next command's answer: DF TELECOM's status (another card in the slot), as long
  // as DF GSM's (GSM 11.11 9.2.1: file identifier in octets 5-6).
  Bytes answer = {0xF2, 0,  0,    0x20, 0x00, 0x7F, 0x10, 0x02, 0,    0,    0,    0,
                  0,    10, 0x31, 0,    0,    4,    0,    0x83, 0x8A, 0x83, 0x8A, 0};
  answer.insert(answer.end(), {0x90, 0x00});
  ASSERT_EQ(answer.size(), 1u + 0x17 + 2);
  s.card->faults.answer = answer;
  s.rig.run_for(board::from_s(31));
  EXPECT_NE(s.rig.last_to(PROCESS_ACC, MOBI_SAP_SIM_CARD_OUT_IND), nullptr);
  EXPECT_NE(s.rig.last_to(PROCESS_HSMC, TDA_DISCONNECT_CARD_REQ), nullptr);
  // No card session: a request gets its error at once.
  const auto a = s.request(MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  ASSERT_EQ(types(a), (std::vector<std::uint16_t>{0x14CA}));
  EXPECT_EQ(a[0].full[1], SAP_CAUSE_FAILURE);
}

// Three requests at once (the first at the card, two queued), then a fault:
// each request gets one answer, and the handset never restarts (the rig fails
// on any blocking error).
TEST(SimAccess, EveryDriverErrorAndCardFaultAnswersEachRequestOnce) {
  struct Case {
    const char* what;
    int error_type;  // a TDA_ERROR_IND from the card handler, or -1
    void (*fault)(sim_rig::CardRig&);
  } cases[] = {
      {"type 0", 0, nullptr},
      {"type 1", 1, nullptr},
      {"type 2", 2, nullptr},
      {"type 3", 3, nullptr},
      {"type 4", 4, nullptr},
      {"type 5", 5, nullptr},
      {"type 6", 6, nullptr},
      {"type 7", 7, nullptr},
      {"type 8", 8, nullptr},
      {"type 9", 9, nullptr},
      {"type 10", 10, nullptr},
      {"type 11", 11, nullptr},
      {"type 12", 12, nullptr},
      {"type 13", 13, nullptr},
      {"type 14", 14, nullptr},
      {"type 99", 99, nullptr},
      {"removal mid-command", -1, [](sim_rig::CardRig& s) { s.card->faults.extract_during_command = true; }},
      {"removal mid-queue", -1, [](sim_rig::CardRig&) { board::sim_board().remove(); }},
      {"late answer", -1, [](sim_rig::CardRig& s) { s.card->faults.late_answer_etu = 40000; }},
      {"94 04 to the first SELECT", -1,
       [](sim_rig::CardRig& s) {
         s.card->faults.answer = Bytes{0x94, 0x04};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_rig::CardRig s(pin_free(), kSap);
    s.rig.clear();
    if (c.fault) c.fault(s);
    s.rig.send(kClient, kSap, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_LOCI});
    s.rig.send(kClient, kSap, MOBI_SAP_RECORD_READ_REQ, {UPV_EF_ADN, 1});
    s.rig.send(kClient, kSap, MOBI_SAP_FILE_ENQUIRE_REQ, {UPV_EF_FPLMN, 0});
    if (c.error_type >= 0) s.rig.send(PROCESS_HSMC, kSap, TDA_ERROR_IND, {static_cast<std::uint8_t>(c.error_type), 0});
    s.rig.run_for(board::from_s(30));  // the card handler's own retries included
    const auto a = s.rig.received_by(kClient);
    EXPECT_EQ(count_type(a, 0x14C9) + count_type(a, 0x14CA), 1u);
    EXPECT_EQ(count_type(a, 0x14B1) + count_type(a, 0x14B2), 1u);
    EXPECT_EQ(count_type(a, 0x14A1) + count_type(a, 0x14A2), 1u);
    EXPECT_EQ(a.size(), 3u);
    if (std::string(c.what) == "94 04 to the first SELECT") {
      ASSERT_EQ(count_type(a, 0x14CA), 1u);
      const auto err = std::find_if(a.begin(), a.end(), [](const auto& m) { return m.type == 0x14CA; });
      EXPECT_EQ(power_rig::body(&*err, 4), (Bytes{UPV_EF_LOCI, SAP_CAUSE_CARD, 0x94, 0x04}));
      EXPECT_EQ(count_type(a, 0x14B1), 1u) << "the others are served";
    } else if (c.error_type != 3 && c.error_type != 4) {
      EXPECT_EQ(count_type(a, 0x14CA), 1u) << "the running request fails";
    }
  }
}

TEST(SimAccess, MalformedRequestsAreRefusedWithoutACommand) {
  sim_rig::CardRig s(pin_free(), kSap);
  struct Case {
    const char* what;
    std::uint16_t type;
    Bytes body;
    Bytes err;  // index, cause select, SW1, SW2
  } cases[] = {
      {"a code with a letter",
       MOBI_SAP_PIN_VERIFY_REQ,
       {1, '1', '2', 'x', '4', 0xFF, 0xFF, 0xFF, 0xFF},
       {1, 0x49, 3, 0}},
      {"a code of three digits",
       MOBI_SAP_PIN_VERIFY_REQ,
       {1, '1', '2', '3', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {1, 0x49, 3, 0}},
      {"an index without a file", MOBI_SAP_BINARY_READ_REQ, {75}, {75, 0x49, 2, 0}},
      {"an update longer than its message",
       MOBI_SAP_BINARY_UPDATE_REQ,
       {UPV_EF_LOCI, 0, 20, 1, 2},
       {UPV_EF_LOCI, 0x49, 1, 0}},
      {"record 0", MOBI_SAP_RECORD_READ_REQ, {UPV_EF_ADN, 0}, {UPV_EF_ADN, 0x49, 1, 0}},
  };
  for (const Case& c : cases) {
    const auto a = s.request(c.type, c.body);
    ASSERT_EQ(a.size(), 1u) << c.what;
    EXPECT_EQ(a[0].type, c.type | 2) << c.what;
    EXPECT_EQ(power_rig::body(&a[0], 4), c.err) << c.what;
    EXPECT_TRUE(s.apdus.empty()) << c.what;
  }
  // Activation with a reset value other than 0 or 1, while no card is active.
  board::sim_board().remove();
  s.rig.settle_long();
  const auto a = s.request(MOBI_SAP_ACTIVATE_CARD_REQ, {2});
  ASSERT_EQ(types(a), (std::vector<std::uint16_t>{0x141A}));
  EXPECT_EQ(a[0].full[1], 0x49);
}

}  // namespace

extern "C" u8 __start_din_protected_ram[], __stop_din_protected_ram[];

namespace {

// The P3 octets of the TERMINAL PROFILE commands (GSM 11.14 6.6: A0 10 00 00 length) the card got.
std::vector<unsigned> profile_lengths(const sim_rig::CardRig& s) {
  std::vector<unsigned> out;
  for (const std::string& a : s.apdus)
    if (a.rfind("a0100000", 0) == 0) out.push_back(static_cast<unsigned>(std::stoul(a.substr(8, 2), nullptr, 16)));
  return out;
}

// An error restart while the card has a terminal profile download: the mark is in the RAM the
// restart keeps, and the restarted handset's download sends the profile's first 6 octets; its
// confirmation clears the mark, so the next download is whole again.
TEST(SimAccess, AnErrorRestartDuringTheTerminalProfileDownloadShortensTheNextOne) {
  const auto* mark = reinterpret_cast<const u8*>(&v_sap_TerminalProfileInProgress);
  EXPECT_TRUE(mark >= __start_din_protected_ram && mark < __stop_din_protected_ram)
      << "the download's mark survives an error restart";
  const auto* speed = reinterpret_cast<const u8*>(&v_sap_EnhcdSpeedPb);
  EXPECT_TRUE(speed >= __start_din_protected_ram && speed < __stop_din_protected_ram);
  Bytes tp = {16};
  for (int i = 0; i < 16; ++i) tp.push_back(static_cast<std::uint8_t>(0xFF));
  {
    // The first life: the card takes the command's header and the handset stops before any
    // answer (the restart).
    sim_rig::CardRig s(pin_free(), kSap);
    s.card->faults.silent_after_header = 1;
    s.rig.send(kClient, kSap, MOBI_SAP_TERMINAL_PROFILE_REQ, tp);
    s.rig.run_for(board::from_ms(40));
    EXPECT_EQ(v_sap_TerminalProfileInProgress, 1);
  }
  // The restarted life (the protected RAM as the last life left it).
  sim_rig::CardRig s(pin_free(), kSap);
  const auto a = s.request(MOBI_SAP_TERMINAL_PROFILE_REQ, tp);
  EXPECT_EQ(count_type(a, MOBI_SAP_TERMINAL_PROFILE_REQ | MOBI_SAP_CNF), 1u);
  EXPECT_EQ(profile_lengths(s), std::vector<unsigned>{6});
  EXPECT_EQ(v_sap_TerminalProfileInProgress, 0);
  const auto b = s.request(MOBI_SAP_TERMINAL_PROFILE_REQ, tp);
  EXPECT_EQ(count_type(b, MOBI_SAP_TERMINAL_PROFILE_REQ | MOBI_SAP_CNF), 1u);
  EXPECT_EQ(profile_lengths(s), std::vector<unsigned>{16});
}

}  // namespace
