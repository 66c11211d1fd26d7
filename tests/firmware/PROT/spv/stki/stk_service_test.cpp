// Toolkit services carried out by the supervisors: SEND SHORT MESSAGE through the SMS
// supervisor (with the SIM's MO short-message control on the way), the packing of its
// message (GSM 03.38 6.1.2.1.1) and the terminal response's results for the supervisors'
// errors (GSM 11.14 12.12), hand-encoded from the standards.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "hfd2pro.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "mma_data.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "stk_hex.h"
#include "stki.h"
#include "upvsap.h"

// The call supervisor's call-id status list (its module's own record).
extern u8 a_spc_CallIdListStatus[7];

namespace {

using namespace acc_test;
using stk_test::hex;
using stk_test::nospace;
// Command types (GSM 11.14 13.4).
constexpr u8 STK_CMD_SETUP_CALL = 0x10, STK_CMD_SEND_SS = 0x11, STK_CMD_SEND_USSD = 0x12, STK_CMD_SEND_SMS = 0x13,
             STK_CMD_DISPLAY_TEXT = 0x21;

// An SMS-SUBMIT to 1234 (GSM 03.40 9.2.2.2): first octet 01, TP-MR 0, PID 0, the given coding
// scheme and user data (UDL = its octet count).
Bytes submit(std::uint8_t dcs, const Bytes& ud, std::uint8_t first = 0x01) {
  Bytes t = {first, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, dcs, static_cast<std::uint8_t>(ud.size())};
  t.insert(t.end(), ud.begin(), ud.end());
  return t;
}
// 160 'A' packed: every 8 characters give C1 60 30 18 0C 06 83.
Bytes packed_as(std::size_t n) {
  Bytes b;
  const Bytes eight = hex("C1 60 30 18 0C 06 83");
  for (std::size_t i = 0; i < n / 8; ++i) b.insert(b.end(), eight.begin(), eight.end());
  return b;
}

TEST(StkService, PackingOfTheMessage) {
  const Bytes a160(160, 0x41), a8(8, 0x41);
  struct Case {
    const char* what;
    Bytes tpdu;
    Bytes expected;  // empty: refused
  } cases[] = {
      // 160 8-bit characters become 140 octets of the default alphabet (coding 04 -> 00).
      {"160 8-bit characters", submit(0x04, a160),
       [&] {
         Bytes e = {0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 160};
         const Bytes p = packed_as(160);
         e.insert(e.end(), p.begin(), p.end());
         return e;
       }()},
      // Message class 1 in the 0xF0 group: F5 (8-bit) becomes F1.
      {"8-bit of the F0 group", submit(0xF5, a8),
       [&] {
         Bytes e = {0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0xF1, 8};
         const Bytes p = packed_as(8);
         e.insert(e.end(), p.begin(), p.end());
         return e;
       }()},
      {"already the default alphabet", submit(0x00, hex("C1 60 30 18 0C 06 83")),
       submit(0x00, hex("C1 60 30 18 0C 06 83"))},
      {"UCS-2", submit(0x08, hex("00 41")), submit(0x08, hex("00 41"))},
      // A user-data header (TP-UDHI): sent as given.
      {"with a header", submit(0x04, a8, 0x41), submit(0x04, a8, 0x41)},
      {"user data longer than the TPDU",
       [&] {
         Bytes t = submit(0x04, a8);
         t[8] = 9;
         return t;
       }(),
       {}},
      {"more than 160 characters", submit(0x04, Bytes(161, 0x41)), {}},
  };
  for (const auto& c : cases) {
    u8 out[200] = {};
    const u16 n = stk22_47PackSubmit(c.tpdu.data(), static_cast<u16>(c.tpdu.size()), out, sizeof out);
    EXPECT_EQ(Bytes(out, out + n), c.expected) << c.what;
  }
}

TEST(StkService, ResultsForTheSupervisorsErrors) {
  struct Case {
    u8 type, select, cause, result, add;
  } cases[] = {
      {STK_CMD_SEND_SMS, 71, 11, 0x39, 1},       // the SIM's control: not allowed
      {STK_CMD_SEND_SMS, 71, 9, 0x39, 0},        // its answer unusable
      {STK_CMD_SEND_SMS, 71, 13, 0x39, 0},       // no error message: as an unusable answer
      {STK_CMD_SEND_SMS, 69, 0xD0, 0x35, 0x50},  // RP-ERROR cause without bit 8
      {STK_CMD_SETUP_CALL, 67, 17, 0x21, 0x91},  // the network's cause with bit 8
      {STK_CMD_SETUP_CALL, 67, 29, 0x21, 0},
      {STK_CMD_SEND_SS, 163, 0x0D, 0x34, 0x0D},  // SS return error: its code
      {STK_CMD_SEND_USSD, 163, 0x22, 0x37, 0x22},
      {STK_CMD_SEND_SMS, 16, 9, 0x21, 0},
      {STK_CMD_SEND_SMS, 16, 33, 0x20, 2},
      {STK_CMD_DISPLAY_TEXT, 18, 16, 0x10, 0},  // the user ended the session
      {STK_CMD_DISPLAY_TEXT, 18, 17, 0x11, 0},  // backward move
      {STK_CMD_DISPLAY_TEXT, 18, 21, 0x14, 0},  // user busy
      {STK_CMD_DISPLAY_TEXT, 18, 34, 0x22, 0},  // the user refused
      {STK_CMD_DISPLAY_TEXT, 18, 2, 0x20, 2},
      {STK_CMD_DISPLAY_TEXT, 18, 99, 0x30, 0},
  };
  for (const auto& c : cases) {
    u8 r = 0xFF, a = 0xFF;
    stk20_9FillResultAndAdditional(c.type, c.select, c.cause, &r, &a);
    EXPECT_EQ(r, c.result) << int(c.select) << "/" << int(c.cause);
    EXPECT_EQ(a, c.add) << int(c.select) << "/" << int(c.cause);
  }
}

// ---- SEND SHORT MESSAGE on the booted handset ---------------------------------------------------
// The supervisors' card with MO short-message control by the SIM (service 37) and the answers
// to its envelopes.
// `sst`: the card's service table (the default: without call control).
std::string controlling_card(const std::vector<std::string>& answers, const std::string& sst) {
  std::string p = with_data(pin_off(), "6f38", sst);
  for (const auto& a : answers) p += "envelope-answer " + nospace(a) + "\n";
  return p;
}

struct Toolkit : Boot {
  // `script`: the card's toolkit lines ("toolkit profile|response|envelope hex"), `pcap`: a SIM capture.
  Toolkit(const std::vector<std::string>& answers, std::uint8_t registration, const std::string& script = "",
          const std::string& pcap = "", const std::string& sst = "ff3fff0c3f0003f0300f0000f0")
      : Boot(controlling_card(answers, sst) + script, 0, pcap) {
    EXPECT_TRUE(ended());
    power_rig::record_process(PROCESS_CMR);
    v_acc_RegistrationState = registration;  // between the steps of simulated time
    rig().clear();
  }
  board::SimFiles& sim() { return card->card->files(); }
  // A proactive command the card offers on its next 90 00 (another process's read).
  void command(const Bytes& cmd) {
    sim().queue_proactive(cmd);
    rig().send(PROCESS_SPP, PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
    rig().run_for(board::from_s(3));
  }
  void ui(std::uint16_t type, Bytes body) {
    appi_send(MMI, PROCESS_STK, type, std::move(body));
    rig().run_for(board::from_s(3));
  }
};

// SEND SHORT MESSAGE (qualifier 1: packing) with the given alpha identifier object, the
// centre +4917 and 160 8-bit 'A' to 1234.
Bytes send_sms(const std::string& alpha) {
  const Bytes tpdu = submit(0x04, Bytes(160, 0x41));
  Bytes objects = hex("81 03 01 13 01 82 02 81 83" + alpha + "86 03 91 94 71");
  objects.push_back(0x8B);
  objects.push_back(0x81);
  objects.push_back(static_cast<std::uint8_t>(tpdu.size()));
  objects.insert(objects.end(), tpdu.begin(), tpdu.end());
  Bytes cmd = {0xD0, 0x81, static_cast<std::uint8_t>(objects.size())};
  cmd.insert(cmd.end(), objects.begin(), objects.end());
  return cmd;
}

TEST(StkService, SendShortMessageWithAnEmptyAlphaIdentifierTellsTheUserNothing) {
  Toolkit s({"9000"}, 2);
  s.command(send_sms("85 00"));
  EXPECT_TRUE(s.to(MMI, APPI_STK_NOTIFICATION_IND).empty());
  // The SIM's MO short-message control saw the centre and 1234.
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(Bytes(s.sim().envelopes()[0].begin(), s.sim().envelopes()[0].begin() + 17),
            hex("D5 17 02 02 82 81 06 03 91 94 71 06 03 81 21 43 13"));
  const auto tx = s.to(PROCESS_CMR, CAPI_SMS_TRANSMIT_REQ);
  ASSERT_EQ(tx.size(), 1u);
  // Bearer, RP length, the centre's field, the packed SUBMIT (TP-MR as the SMS supervisor sets it).
  Bytes rp = {0x03, 0x91, 0x94, 0x71, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 160};
  const Bytes p = packed_as(160);
  rp.insert(rp.end(), p.begin(), p.end());
  ASSERT_GE(tx[0].full.size(), 2 + rp.size());
  Bytes got(tx[0].full.begin() + 2, tx[0].full.begin() + 2 + static_cast<long>(rp.size()));
  got[5] = 0;  // TP-MR
  EXPECT_EQ(tx[0].full[1], rp.size());
  EXPECT_EQ(got, rp);
  EXPECT_TRUE(s.sim().terminal_responses().empty());
  s.rig().send(PROCESS_CMR, PROCESS_SPM, CAPI_SMS_TRANSMIT_CNF, {CMR_SMS_BEARER_CS, 0, 0});
  s.rig().run_for(board::from_s(3));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 13 01 02 02 82 81 03 01 00"));
}

TEST(StkService, SendShortMessageThatFailsIsReportedToTheUserThenAnswered) {
  // Not registered: the access process refuses (16, 9).
  Toolkit s({}, 0);
  s.command(send_sms("85 04 53 65 6E 64"));  // "Send"
  const auto n = s.to(MMI, APPI_STK_NOTIFICATION_IND);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(spv_at(n[0], 1), STK_CMD_SEND_SMS);
  s.ui(APPI_STK_NOTIFICATION_RSP, {1, 0});
  const auto err = s.to(MMI, APPI_STK_SEND_SM_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(spv_at(err[0], 0), 9);
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_SMS_TRANSMIT_REQ).empty());
  s.ui(APPI_STK_REPORT_RSP, {2});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  // Network currently unable (the handset is not registered), no further information.
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 13 01 02 02 82 81 03 02 21 00"));
}

}  // namespace

namespace {

// Default polling: the configuration's interval (block 0x0F54, units of 10 s) goes to the SIM
// access process at the toolkit's start when the card offers the proactive SIM (GSM 11.11
// 10.3.7 service 29): 3 units are 30 s, 3 x 10,000,000 / 9230 + 1 = 3251 ticks of 120/13 ms.
TEST(StkService, DefaultPollingAtTheStart) {
  struct Case {
    const char* what;
    u8 interval;
    std::string sst;
    std::size_t requests;
  } cases[] = {
      {"proactive SIM", 3, "ff3fff0c3f0003f3300c0000f0", 1},
      {"no proactive SIM", 3, "ff3fff0c3f0003f0300c0000f0", 0},
      {"no interval", 0, "ff3fff0c3f0003f3300c0000f0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u8 v = c.interval;
    Boot b(with_data(pin_off(), "6f38", c.sst), 0, "", [v] { hfd2_31SaveBlockNameInRamImage(0x0F54, &v); });
    EXPECT_TRUE(b.ended());
    const auto poll = b.to(SAP, MOBI_SAP_PROACTIVE_POLLING_REQ);
    ASSERT_EQ(poll.size(), c.requests);
    if (c.requests == 0) continue;
    std::uint32_t ticks = 0;
    std::memcpy(&ticks, poll[0].full.data(), 4);
    EXPECT_EQ(ticks, 3251u);
  }
  const u8 off = 0;
  hfd2_31SaveBlockNameInRamImage(0x0F54, &off);
}

// TIMER MANAGEMENT (GSM 11.14 6.4.21) with a profile that offers it (octet 8 bits 0-1, the
// expiration envelope octet 1 bit 5): timer 1 started for 00:01:30 (swapped-nibble BCD
// 00 10 03), read, then its expiration envelope.
TEST(StkService, TimerStartedReadAndExpired) {
  Toolkit s({}, 0);
  a_upv_TerminalProfile[7] |= 0x03;  // between the steps of simulated time
  a_upv_TerminalProfile[0] |= 0x20;
  s.command(hex("D0 11 81 03 01 27 00 82 02 81 82 A4 01 01 A5 03 00 10 03"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 27 00 02 02 82 81 03 01 00 24 01 01"));
  s.command(hex("D0 0C 81 03 02 27 02 82 02 81 82 A4 01 01"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 2u);
  const Bytes& r = s.sim().terminal_responses()[1];
  ASSERT_EQ(r.size(), 20u);
  EXPECT_EQ(Bytes(r.begin(), r.begin() + 17), hex("01 03 02 27 02 02 02 82 81 03 01 00 24 01 01 25 03"));
  // A few seconds have gone: 00:01:2x left.
  EXPECT_EQ(r[17], 0x00);
  EXPECT_EQ(r[18], 0x10);
  EXPECT_EQ(r[19] & 0x0F, 2);
  EXPECT_TRUE(s.sim().envelopes().empty());
  // A timer of another identity, and one not running.
  s.command(hex("D0 0C 81 03 03 27 02 82 02 81 82 A4 01 09"));
  s.command(hex("D0 0C 81 03 04 27 01 82 02 81 82 A4 01 02"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 4u);
  EXPECT_EQ(s.sim().terminal_responses()[2], hex("01 03 03 27 02 02 02 82 81 03 01 32"));
  EXPECT_EQ(s.sim().terminal_responses()[3], hex("01 03 04 27 01 02 02 82 81 03 01 24"));
  s.rig().run_for(board::from_s(90));
  // 9751 ticks of 120/13 ms: 90.0 s elapsed (9750 would read 00:01:29).
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(s.sim().envelopes()[0], hex("D7 0C 02 02 82 81 24 01 01 25 03 00 10 03"));
  std::memcpy(a_upv_TerminalProfile, a_stk_DefaultProfile, STK_PROFILE_SIZE);
}

}  // namespace

namespace {

// SMS-PP data download (GSM 11.14 7.1): an SMS-DELIVER with TP-PID 0x7F (SIM data download)
// and TP-DCS 0xF6 (class 2, 8-bit) from the centre +12 goes to the card in envelope D1; the
// card's answer comes back in the RP-ACK or RP-ERROR as an SMS-DELIVER-REPORT (GSM 03.40
// 9.2.2.1a, TP-FCS 0xD4 toolkit busy, 0xD5 data download error).
TEST(StkService, SmsPpDataDownload) {
  const Bytes tpdu = hex("04 02 81 21 7F F6 52 11 71 12 00 00 00 02 01 02");
  Bytes rp = hex("02 91 21");
  rp.insert(rp.end(), tpdu.begin(), tpdu.end());
  // EF SST with data download via SMS-PP (service 26) allocated and activated.
  const std::string with = "ff3fff0c3f000ff0300c0000f0", without = "ff3fff0c3f0003f0300c0000f0";
  struct Case {
    const char* what;
    std::string sst;
    std::string answer;  // the card's answer to the envelope
    bool envelope;
    Bytes rsp;  // CAPI_SMS_RECEIVE_RSP: cause select, cause, user-data length and octets
  } cases[] = {
      {"acknowledged without data", with, "9000", true, hex("00 00 00")},
      {"acknowledged with data", with, "AB CD 9F 02", true, hex("00 00 07 00 07 7F F6 02 AB CD")},
      {"the card's error with data", with, "AB CD 9E 02", true, hex("45 6F 08 00 D5 07 7F F6 02 AB CD")},
      {"toolkit busy", with, "9300", true, hex("45 6F 05 00 D4 03 7F F6")},
      // Without the service it is an ordinary class-2 message: stored on the card.
      {"the card offers no data download", without, "9000", false, {}},
  };
  for (const auto& c : cases) {
    std::string p = with_data(pin_off(), "6f38", c.sst);
    p += "envelope-answer " + nospace(c.answer) + "\n";
    Boot b(p);
    ASSERT_TRUE(b.ended()) << c.what;
    power_rig::record_process(PROCESS_CMR);
    b.rig().clear();
    Bytes ind = {CMR_SMS_BEARER_CS, static_cast<std::uint8_t>(rp.size())};
    ind.insert(ind.end(), rp.begin(), rp.end());
    b.rig().send(PROCESS_CMR, PROCESS_SPM, CAPI_SMS_RECEIVE_IND, ind);
    b.rig().run_for(board::from_s(3));
    const auto& env = b.card->card->files().envelopes();
    ASSERT_EQ(env.size(), c.envelope ? 1u : 0u) << c.what;
    if (!c.envelope) continue;
    // D1: device identities network -> SIM, the centre's address, the TPDU.
    Bytes d1 = hex("D1 1A 02 02 83 81 06 02 91 21 0B 10");
    d1.insert(d1.end(), tpdu.begin(), tpdu.end());
    EXPECT_EQ(env[0], d1) << c.what;
    const auto rsp = b.to(PROCESS_CMR, CAPI_SMS_RECEIVE_RSP);
    ASSERT_EQ(rsp.size(), 1u) << c.what;
    ASSERT_GE(rsp[0].full.size(), c.rsp.size()) << c.what;
    EXPECT_EQ(Bytes(rsp[0].full.begin(), rsp[0].full.begin() + static_cast<long>(c.rsp.size())), c.rsp) << c.what;
    EXPECT_TRUE(b.to(MMI, APPI_SMS_RECEIVE_MSG_IND).empty()) << c.what;
  }
}

}  // namespace

namespace {

// SET UP EVENT LIST with call connected (1), location status (3) and idle screen available
// (5, offered with octet 5 bit 6 of the profile), then each event's envelope (GSM 11.14 11.2,
// 11.4, 11.6).
TEST(StkService, EventsOfTheEventList) {
  Toolkit s({}, 0);
  a_upv_TerminalProfile[4] |= 0x40;  // between the steps of simulated time
  s.command(hex("D0 0E 81 03 01 05 00 82 02 81 82 99 03 01 03 05"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 05 00 02 02 82 81 03 01 00"));
  const std::size_t before = s.sim().envelopes().size();
  // The idle screen: display -> SIM, once.
  s.ui(APPI_STK_IDLE_SCREEN_AVAILABLE_IND, {});
  s.ui(APPI_STK_IDLE_SCREEN_AVAILABLE_IND, {});
  // An outgoing call (transaction identifier 0) connected: the network's CONNECT, TI flag 1.
  s.appi_send(PROCESS_SPC, PROCESS_STK, APPI_CALL_CONNECT_NOTIFICATION_IND, {0});
  s.rig().run_for(board::from_s(2));
  // Normal service in 262/01, LAC 1, cell 2: status 0 and the location information.
  const u16 li[4] = {0x62F2, 0x0010, 0x0001, 0x0002};
  Bytes body(reinterpret_cast<const std::uint8_t*>(li), reinterpret_cast<const std::uint8_t*>(li) + 8);
  body.push_back(2);
  body.push_back(1);
  s.appi_send(PROCESS_SPN, PROCESS_STK, 0x2C53, body);  // APPI_NET_LOCAL_INFO_IND
  s.rig().run_for(board::from_s(2));
  std::vector<Bytes> got(s.sim().envelopes().begin() + static_cast<long>(before), s.sim().envelopes().end());
  const std::vector<Bytes> want = {hex("D6 07 19 01 05 02 02 02 81"), hex("D6 0A 19 01 01 02 02 83 81 1C 01 80"),
                                   hex("D6 13 19 01 03 02 02 82 81 1B 01 00 13 07 62 F2 10 00 01 00 02")};
  EXPECT_EQ(got, want);
  std::memcpy(a_upv_TerminalProfile, a_stk_DefaultProfile, STK_PROFILE_SIZE);
}

}  // namespace

namespace {

// SEND DTMF (GSM 11.14 6.4.24) of 1, 2 and a pause (BCD 21 FC: low nibble first, C a pause, F
// the filler) with the calls of the call supervisor's status list: 2 active, 4 held.
TEST(StkService, SendDtmfNeedsAnActiveCall) {
  struct Case {
    const char* what;
    u8 status;
    std::string dtmf;                                    // the DTMF string object
    bool notified;                                       // the user is told, the digits go to the call supervisor
    std::string result;                                  // the terminal response's result object
    std::uint16_t end = APPI_CALL_DTMF_SEND_FINISH_IND;  // what the call supervisor answers
    Bytes end_body = {0, 0, 0};
  } cases[] = {
      {"only a held call", 4, "AC 02 21 FC", false, "03 02 20 07"},
      {"no call", 0, "AC 02 21 FC", false, "03 02 20 07"},
      {"an empty string", 0, "AC 00", false, "03 01 00"},
      {"an active call", 2, "AC 02 21 FC", true, "03 01 00"},
      // The call put on hold while the digits go: no longer in a speech call.
      {"held while sending", 2, "AC 02 21 FC", true, "03 02 20 07", APPI_CALL_HOLD_IND, {1}},
      // The call supervisor's failure of cause 65/7 is the same; another failure is 0x20/0.
      {"failed: no speech call", 2, "AC 02 21 FC", true, "03 02 20 07", APPI_CALL_DTMF_SEND_FINISH_IND, {0, 65, 7}},
      {"failed otherwise", 2, "AC 02 21 FC", true, "03 02 20 00", APPI_CALL_DTMF_SEND_FINISH_IND, {0, 65, 3}},
  };
  for (const auto& c : cases) {
    Toolkit s({}, 0);
    a_spc_CallIdListStatus[0] = c.status;  // between the steps of simulated time
    const Bytes obj = hex(c.dtmf);
    Bytes cmd = {0xD0, static_cast<std::uint8_t>(9 + obj.size())};
    const Bytes head = hex("81 03 01 14 00 82 02 81 83");
    cmd.insert(cmd.end(), head.begin(), head.end());
    cmd.insert(cmd.end(), obj.begin(), obj.end());
    s.command(cmd);
    EXPECT_EQ(s.to(MMI, APPI_STK_NOTIFICATION_IND).size(), c.notified ? 1u : 0u) << c.what;
    if (c.notified) {
      s.ui(APPI_STK_NOTIFICATION_RSP, {1, 0});
      const auto req = s.to(PROCESS_SPC, APPI_CALL_DTMF_SEND_REQ);
      ASSERT_EQ(req.size(), 1u) << c.what;
      EXPECT_STREQ(reinterpret_cast<const char*>(req[0].full.data() + 4), "12P") << c.what;
      s.appi_send(PROCESS_SPC, PROCESS_STK, c.end, c.end_body);
      s.rig().run_for(board::from_s(2));
    }
    a_spc_CallIdListStatus[0] = 0;
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 14 00 02 02 82 81" + c.result)) << c.what;
  }
}

}  // namespace

namespace {

// A CAPI message from call control to the call supervisor in its family's layout.
void from_cc(Toolkit& s, std::uint16_t op, std::vector<t_guf_CapiValue> v) {
  std::uint8_t buf[400] = {};
  const std::uint16_t len = guf3_5CapiBuildMsg(op, buf, sizeof buf, v.data(), static_cast<std::uint8_t>(v.size()));
  ASSERT_GT(len, sizeof(t_MsgHeader));
  s.rig().send(PROCESS_CMR, PROCESS_SPC, op, Bytes(buf + sizeof(t_MsgHeader), buf + len));
  s.rig().run_for(board::from_s(1));
}

// SET UP CALL (GSM 11.14 6.4.13) "Call" to 1234567 (BCD 21 43 65 F7): confirmed by the user, set
// up by the call supervisor, answered when connected; refused by the user; refused on the way.
TEST(StkService, SetUpCall) {
  struct Case {
    const char* what;
    std::uint8_t registration;
    bool accepted;       // the user's answer
    bool connected;      // call control sets the call up
    std::string result;  // the terminal response's result object
  } cases[] = {
      {"connected", 2, true, true, "03 01 00"},
      {"the user refuses", 2, false, false, "03 01 22"},
      // Not registered: the access process refuses (16, 9): network currently unable.
      {"no network", 0, true, false, "03 02 21 00"},
  };
  for (const auto& c : cases) {
    Toolkit s({}, c.registration);
    s.command(hex("D0 16 81 03 01 10 00 82 02 81 83 85 04 43 61 6C 6C 86 05 81 21 43 65 F7"));
    const auto ind = s.to(MMI, APPI_STK_SETUP_CALL_IND);
    ASSERT_EQ(ind.size(), 1u) << c.what;
    EXPECT_EQ(spv_at(ind[0], 1), 0x10) << c.what;
    EXPECT_EQ(spv_at(ind[0], 2), 1) << c.what;  // the user confirms
    if (!c.accepted) {
      s.ui(APPI_STK_COMMAND_RJT, {1, 18, 34});
    } else {
      s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
      const auto setup = s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ);
      ASSERT_EQ(setup.size(), c.registration == 2 ? 1u : 0u) << c.what;
      if (c.connected) {
        EXPECT_TRUE(s.sim().terminal_responses().empty()) << c.what;
        from_cc(s, CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
        from_cc(s, CAPI_CALL_CONNECT_ACTIVE_IND, {{0, nullptr, 0}, {}, {}});
      }
    }
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 00 02 02 82 81" + c.result)) << c.what;
  }
}

// A data SET UP CALL (GSM 11.14 6.4.13) "Data" to 1234567: capability configuration parameters
// (12.4) holding the bearer capability of a 9.6 kbit/s non-transparent call of unrestricted
// digital information (GSM 04.08 10.5.4.5: A2 B8 81 21 15 63 A0) and a second alpha identifier
// "Dialling" for the set-up phase. The user interface gets both alpha identifiers and the
// bearer; the call supervisor sets the call up with that bearer capability, not a speech one.
TEST(StkService, DataSetUpCallKeepsItsBearerAndSecondAlphaIdentifier) {
  Toolkit s({}, 2);
  s.command(
      hex("D0 2A 81 03 01 10 00 82 02 81 83 85 04 44 61 74 61 86 05 81 21 43 65 F7 87 08 07 A2 B8 81 21 15 63 A0"
          " 85 08 44 69 61 6C 6C 69 6E 67"));
  const auto ind = s.to(MMI, APPI_STK_SETUP_CALL_IND);
  ASSERT_EQ(ind.size(), 1u);
  t_stk_AppiSetupCallInd d{};
  const Bytes body = appi(ind[0], sizeof d);
  std::memcpy(&d, body.data(), std::min(body.size(), sizeof d));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.s_AlphaId1.a_AlphaId), d.s_AlphaId1.v_Length), "Data");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.s_AlphaId2.a_AlphaId), d.s_AlphaId2.v_Length), "Dialling");
  EXPECT_EQ(Bytes(d.s_BcList.s_BcList1.a_Contents, d.s_BcList.s_BcList1.a_Contents + d.s_BcList.s_BcList1.v_Length),
            hex("A2 B8 81 21 15 63 A0"));
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  const auto setup = s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ);
  ASSERT_EQ(setup.size(), 1u);
  const Bytes bc = hex("07 A2 B8 81 21 15 63 A0");
  EXPECT_NE(std::search(setup[0].full.begin(), setup[0].full.end(), bc.begin(), bc.end()), setup[0].full.end());
}

// The user ends a SET UP CALL whose call the call supervisor is setting up (APPI_STK_COMMAND_RJT
// with the user's cause 99, not one of those that leave the call): the toolkit's call is released
// (the call supervisor sends DISCONNECT, GSM 04.08 9.3.7) and the response gives the user's
// cause (0x30 for cause 99).
TEST(StkService, SetUpCallEndedByTheUserReleasesTheCall) {
  Toolkit s({}, 2);
  s.command(hex("D0 16 81 03 01 10 00 82 02 81 83 85 04 43 61 6C 6C 86 05 81 21 43 65 F7"));
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  ASSERT_EQ(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).size(), 1u);
  from_cc(s, CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_CALL_DISCONNECT_REQ).empty());
  s.ui(APPI_STK_COMMAND_RJT, {1, 18, 99});
  EXPECT_EQ(s.to(PROCESS_CMR, CAPI_CALL_DISCONNECT_REQ).size(), 1u);
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 00 02 02 82 81 03 01 30"));
}

}  // namespace

namespace {

// Fixed dialling on (EF ADN invalidated, GSM 11.11 11.5.1): the toolkit's SEND SHORT MESSAGE is
// not checked against it (GSM 11.14 6.4.10), an application's message is.
TEST(StkService, FixedDiallingDoesNotApplyToTheToolkitsOwnMessage) {
  std::string p = pin_off();
  const std::string adn = "6f3a linear 28 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm";
  const std::size_t at = p.find(adn);
  ASSERT_NE(at, std::string::npos);
  p.insert(at + adn.size(), " invalidated");
  Boot b(p);
  ASSERT_TRUE(b.ended());
  power_rig::record_process(PROCESS_CMR);
  v_acc_RegistrationState = 2;  // between the steps of simulated time
  b.rig().clear();
  b.card->card->files().queue_proactive(send_sms("85 00"));
  b.rig().send(PROCESS_SPP, PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  b.rig().run_for(board::from_s(3));
  EXPECT_TRUE(b.to(PROCESS_SPD, SPV_DIR_CHECK_PHONE_NUMBER_REQ).empty());
  EXPECT_EQ(b.to(PROCESS_CMR, CAPI_SMS_TRANSMIT_REQ).size(), 1u);
  b.rig().send(PROCESS_CMR, PROCESS_SPM, CAPI_SMS_TRANSMIT_CNF, {CMR_SMS_BEARER_CS, 0, 0});
  b.rig().run_for(board::from_s(3));
  // The user's message to 1234 behind the centre +123456: the directory checks it.
  Bytes req(2 + SPM_PDU_SIZE, 0xFF);
  req[0] = 0, req[1] = CMR_SMS_BEARER_CS;
  const Bytes pdu = hex("0F 04 91 21 43 65 01 00 04 81 21 43 00 00 01 31");
  std::copy(pdu.begin(), pdu.end(), req.begin() + 2);
  b.appi_send(MMI, PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, req);
  b.rig().run_for(board::from_s(3));
  EXPECT_EQ(b.to(PROCESS_SPD, SPV_DIR_CHECK_PHONE_NUMBER_REQ).size(), 1u);
}

}  // namespace

namespace {

// A toolkit session across the supervisors with a card that runs its script: SET UP EVENT LIST
// (call connected) after the terminal profile, SET UP MENU after its response, SET UP CALL after
// the menu selection, DISPLAY TEXT after the call-connected event; each command answered once,
// every APDU of the capture decoded by tshark (gsm_sim, etsi_cat) without malformed items.
TEST(StkService, MenuSelectionToACallThenAText) {
  const std::string pcap = ::testing::TempDir() + std::to_string(::getpid()) + "_stk_menu_call.pcap";
  const std::string script =
      "toolkit profile D00C810301050082028182990101\n"
      "toolkit response D01681030225008202818285044D656E758F050143616C6C\n"
      "toolkit envelope D016810303100082028183850443616C6C860581214365F7\n"
      "toolkit envelope D0118103042180820281028D060448656C6C6F\n";
  // The card offers menu selection (service 27, GSM 11.11 10.3.7).
  Toolkit s({}, 0, script, pcap, "ff3fff0c3f0033f0300f0000f0");
  v_acc_RegistrationState = 2;  // between the steps of simulated time
  // The event list answered during the start; the menu waits for the user.
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  s.ui(APPI_STK_SETUP_MENU_RSP, {2, 0, 0});
  s.ui(APPI_STK_MENU_SELECTION_REQ, {1, 0});
  ASSERT_EQ(s.to(MMI, APPI_STK_SETUP_CALL_IND).size(), 1u);
  s.ui(APPI_STK_SETUP_CALL_RSP, {3, 0});
  ASSERT_EQ(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).size(), 1u);
  from_cc(s, CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  from_cc(s, CAPI_CALL_CONNECT_ACTIVE_IND, {{0, nullptr, 0}, {}, {}});
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.to(MMI, APPI_STK_DISPLAY_TEXT_IND).size(), 1u);
  s.ui(APPI_STK_DISPLAY_TEXT_RSP, {4, 0});
  const std::vector<Bytes> responses = {
      hex("01 03 01 05 00 02 02 82 81 03 01 00"), hex("01 03 02 25 00 02 02 82 81 03 01 00"),
      hex("01 03 03 10 00 02 02 82 81 03 01 00"), hex("01 03 04 21 80 02 02 82 81 03 01 00")};
  EXPECT_EQ(s.sim().terminal_responses(), responses);
  const std::vector<Bytes> envelopes = {hex("D3 07 02 02 01 81 10 01 01"), hex("D6 0A 19 01 01 02 02 83 81 1C 01 80")};
  EXPECT_EQ(s.sim().envelopes(), envelopes);
  EXPECT_TRUE(s.sim().toolkit_mismatches().empty());
  EXPECT_EQ(s.sim().script_pending(), 0u);
  if (!tshark::present()) return;
  const std::string bad = "_ws.malformed || _ws.expert.severity == error";
  EXPECT_EQ(tshark::count(pcap, bad), 0u) << tshark::verbose(pcap, bad);
  EXPECT_GE(tshark::count(pcap, "etsi_cat.comp_tlv.result == 0x00"), 4u) << tshark::verbose(pcap, "etsi_cat");
}

}  // namespace

namespace {

// A CAPI SS message from the SS entity to the SS supervisor, in the facility scanner's layout;
// returns its body.
Bytes to_sps(Toolkit& s, std::uint16_t op, std::vector<t_guf_CapiValue> v) {
  std::uint8_t buf[400] = {};
  const std::uint16_t len = guf3_5CapiBuildMsg(op, buf, sizeof buf, v.data(), static_cast<std::uint8_t>(v.size()));
  EXPECT_GT(len, sizeof(t_MsgHeader));
  const Bytes body(buf + sizeof(t_MsgHeader), buf + len);
  s.rig().send(PROCESS_SS, PROCESS_SPS, op, body);
  s.rig().run_for(board::from_s(2));
  return body;
}

// SEND SS (GSM 11.14 6.4.11) "CFU?" with the string *#21# (BCD A B 2 1 B: interrogation of call
// forwarding unconditional, GSM 02.30) through the SS supervisor to connection management
// (GSM 09.02 interrogateSS, operation 14, SS code 0x21): the network's return result gives the
// response 00 with the SS answer; its return error (callBarred, 13) gives 0x34 with the code.
TEST(StkService, SendSsThroughTheSsSupervisor) {
  const Bytes code14 = {0x02, 14}, error13 = {0x02, 0x0D};
  const Bytes feature = {0x05, 0x02, 0x00, 0x11, 0x01, 0x07};  // {basic service telephony, status P R A}
  struct Case {
    const char* what;
    std::vector<t_guf_CapiValue> answer;
    bool ok;
  } cases[] = {
      {"return result",
       {{1, nullptr, 0},
        {0xA2, nullptr, 0},
        {0, code14.data(), 2},
        {0, nullptr, 0},
        {0, nullptr, 0},
        {0, feature.data(), static_cast<u16>(feature.size())}},
       true},
      {"return error", {{1, nullptr, 0}, {0xA3, nullptr, 0}, {0, error13.data(), 2}}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Toolkit s({}, 2);
    s.command(hex("D0 14 81 03 01 11 00 82 02 81 83 85 03 43 46 55 89 04 81 BA 12 FB"));
    const auto n = s.to(MMI, APPI_STK_NOTIFICATION_IND);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(spv_at(n[0], 1), STK_CMD_SEND_SS);
    EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ).empty());
    s.ui(APPI_STK_NOTIFICATION_RSP, {1, 0});
    const auto req = s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
    ASSERT_EQ(req.size(), 1u);
    ASSERT_GE(req[0].full.size(), 5u);
    EXPECT_EQ(Bytes(req[0].full.begin(), req[0].full.begin() + 5), (Bytes{161, 14, 1, 0x21, 0}));
    const Bytes body = to_sps(s, CAPI_SS_FACILITY_CNF, c.answer);
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    EXPECT_EQ(s.to(MMI, c.ok ? APPI_STK_SEND_SS_CNF : APPI_STK_SEND_SS_ERR).size(), 1u);
    s.ui(APPI_STK_REPORT_RSP, {static_cast<std::uint8_t>(c.ok ? 3 : 2)});
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    Bytes want = hex("01 03 01 11 00 02 02 82 81 03");
    if (c.ok) {
      // The result object: 00, then the SS answer as connection management passed it.
      want.push_back(static_cast<std::uint8_t>(1 + body.size()));
      want.push_back(0x00);
      want.insert(want.end(), body.begin(), body.end());
    } else {
      want.insert(want.end(), {0x02, 0x34, 0x0D});
    }
    EXPECT_EQ(s.sim().terminal_responses()[0], want);
  }
}

// A SIM timer (TIMER MANAGEMENT, GSM 11.14 6.4.21, with a profile that offers it) that runs out
// while SEND SS waits for the network: its expiration envelope (GSM 11.14 7.4) is refused with
// 93 00 (toolkit busy) and waits; the SS answer that comes meanwhile is not lost, SEND SS gets its
// one terminal response, and then the timer's envelope reaches the card.
TEST(StkService, ATimerThatRunsOutDuringSendSsLosesNoAnswer) {
  Toolkit s({}, 2);
  a_upv_TerminalProfile[7] |= 0x03;  // between the steps of simulated time
  a_upv_TerminalProfile[0] |= 0x20;
  // Timer 1 for 00:00:15 (swapped-nibble BCD 00 00 51).
  s.command(hex("D0 11 81 03 01 27 00 82 02 81 82 A4 01 01 A5 03 00 00 51"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 27 00 02 02 82 81 03 01 00 24 01 01"));
  s.command(hex("D0 14 81 03 02 11 00 82 02 81 83 85 03 43 46 55 89 04 81 BA 12 FB"));
  ASSERT_EQ(s.to(MMI, APPI_STK_NOTIFICATION_IND).size(), 1u);
  s.sim().envelope_answer = board::SimResponse{{}, 0x93, 0x00};
  s.ui(APPI_STK_NOTIFICATION_RSP, {2, 0});
  ASSERT_EQ(s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ).size(), 1u);
  EXPECT_TRUE(s.sim().envelopes().empty());
  s.rig().run_for(board::from_s(10));
  ASSERT_EQ(s.sim().envelopes().size(), 1u);  // the expiration, refused
  EXPECT_EQ(Bytes(s.sim().envelopes()[0].begin(), s.sim().envelopes()[0].begin() + 9),
            hex("D7 0C 02 02 82 81 24 01 01"));
  const Bytes code14 = {0x02, 14}, feature = {0x05, 0x02, 0x00, 0x11, 0x01, 0x07};
  const Bytes body = to_sps(s, CAPI_SS_FACILITY_CNF,
                            {{1, nullptr, 0},
                             {0xA2, nullptr, 0},
                             {0, code14.data(), 2},
                             {0, nullptr, 0},
                             {0, nullptr, 0},
                             {0, feature.data(), static_cast<u16>(feature.size())}});
  ASSERT_EQ(s.to(MMI, APPI_STK_SEND_SS_CNF).size(), 1u);
  s.ui(APPI_STK_REPORT_RSP, {3});
  ASSERT_EQ(s.sim().terminal_responses().size(), 2u);
  Bytes want = hex("01 03 02 11 00 02 02 82 81 03");
  want.push_back(static_cast<std::uint8_t>(1 + body.size()));
  want.push_back(0x00);
  want.insert(want.end(), body.begin(), body.end());
  EXPECT_EQ(s.sim().terminal_responses()[1], want);
  ASSERT_EQ(s.sim().envelopes().size(), 2u);
  EXPECT_EQ(Bytes(s.sim().envelopes()[1].begin(), s.sim().envelopes()[1].begin() + 9),
            hex("D7 0C 02 02 82 81 24 01 01"));
  std::memcpy(a_upv_TerminalProfile, a_stk_DefaultProfile, STK_PROFILE_SIZE);
}

// SET UP CALL to 0123456789 that the SIM's call control (service 28, GSM 11.14 9.1) turns into
// the SS string *#21# with the alpha identifier "CF": the call supervisor refuses the call as
// modified, the toolkit shows the card's text and sends the interrogation (GSM 09.02
// interrogateSS, 14, SS code 0x21) to the SS supervisor; the response (GSM 11.14 6.4.13) says
// "performed, modified by call control" (05), gives the card's answer as the call control
// requested action (0x27) and then the SS request's own result with its answer.
TEST(StkService, SetUpCallThatCallControlTurnsIntoAnSsString) {
  const std::string answer = "02 0A 89 04 81 BA 12 FB 85 02 43 46";
  Toolkit s({answer + " 9F 0C"}, 2, "", "", "ff3fff0c3f00c3f0300f0000f0");
  s.command(hex("D0 11 81 03 01 10 00 82 02 81 83 86 06 81 10 32 54 76 98"));
  ASSERT_EQ(s.to(MMI, APPI_STK_SETUP_CALL_IND).size(), 1u);
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  // The envelope asks about the number; no call goes to the network.
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(Bytes(s.sim().envelopes()[0].begin(), s.sim().envelopes()[0].begin() + 14),
            hex("D4 15 02 02 82 81 06 06 81 10 32 54 76 98"));
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).empty());
  const auto shown = s.to(MMI, APPI_STK_CONTROL_BY_SIM_IND);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(spv_at(shown[0], 0), STK_CMD_SEND_SS);
  const auto req = s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
  ASSERT_EQ(req.size(), 1u);
  ASSERT_GE(req[0].full.size(), 5u);
  EXPECT_EQ(Bytes(req[0].full.begin(), req[0].full.begin() + 5), (Bytes{161, 14, 1, 0x21, 0}));
  const Bytes code14 = {0x02, 14}, feature = {0x05, 0x02, 0x00, 0x11, 0x01, 0x07};
  const Bytes body = to_sps(s, CAPI_SS_FACILITY_CNF,
                            {{1, nullptr, 0},
                             {0xA2, nullptr, 0},
                             {0, code14.data(), 2},
                             {0, nullptr, 0},
                             {0, nullptr, 0},
                             {0, feature.data(), static_cast<u16>(feature.size())}});
  ASSERT_EQ(s.to(MMI, APPI_STK_SEND_SS_CNF).size(), 1u);
  s.ui(APPI_STK_REPORT_RSP, {3});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  Bytes want = hex("01 03 01 10 00 02 02 82 81 03 01 05 27 0C" + answer + "03");
  want.push_back(static_cast<std::uint8_t>(1 + body.size()));
  want.push_back(0x00);
  want.insert(want.end(), body.begin(), body.end());
  EXPECT_EQ(s.sim().terminal_responses()[0], want);
  if (!tshark::present()) return;
  const std::string out = tshark::read_pdus({want}, "etsi_cat", "-T fields -e _ws.malformed");
  EXPECT_EQ(out, "\n") << out;
}

// SET UP CALL to 0123456789 whose number the SIM's call control changes (GSM 11.14 9.1: result
// 02 "allowed, with modifications", address 81 21 43 65 F7: 1234567, ISDN numbering plan): the
// toolkit tells the user of the new call and sets it up without asking the card again
// (restriction command 4); the network gets the SETUP to 1234567 (GSM 04.08 10.5.4.7: 81 21 43
// 65 F7) and the response says "performed, modified by call control" (GSM 11.14 12.12: 05).
TEST(StkService, SetUpCallWhoseNumberCallControlChanges) {
  Toolkit s({"02 07 86 05 81 21 43 65 F7 9F 09"}, 2, "", "", "ff3fff0c3f00c3f0300f0000f0");
  s.command(hex("D0 11 81 03 01 10 00 82 02 81 83 86 06 81 10 32 54 76 98"));
  ASSERT_EQ(s.to(MMI, APPI_STK_SETUP_CALL_IND).size(), 1u);
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(Bytes(s.sim().envelopes()[0].begin(), s.sim().envelopes()[0].begin() + 14),
            hex("D4 15 02 02 82 81 06 06 81 10 32 54 76 98"));
  // The new call for the user, who is not asked again (confirmation 0).
  const auto ind = s.to(MMI, APPI_STK_SETUP_CALL_IND);
  ASSERT_EQ(ind.size(), 2u);
  EXPECT_EQ(spv_at(ind[1], 1), STK_CMD_SETUP_CALL);
  EXPECT_EQ(spv_at(ind[1], 2), 0);
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).empty());
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  ASSERT_EQ(s.sim().envelopes().size(), 1u);  // the card is not asked again
  const auto setup = s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ);
  ASSERT_EQ(setup.size(), 1u);
  const Bytes bcd = hex("81 21 43 65 F7"), old = hex("81 10 32 54 76 98");
  EXPECT_NE(std::search(setup[0].full.begin(), setup[0].full.end(), bcd.begin(), bcd.end()), setup[0].full.end());
  EXPECT_EQ(std::search(setup[0].full.begin(), setup[0].full.end(), old.begin(), old.end()), setup[0].full.end());
  EXPECT_TRUE(s.sim().terminal_responses().empty());
  from_cc(s, CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  from_cc(s, CAPI_CALL_CONNECT_ACTIVE_IND, {{0, nullptr, 0}, {}, {}});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 00 02 02 82 81 03 01 05"));
}

// The same call turned by call control into the USSD string *100# (coding scheme 0x0F, packed AA 18
// 0C 36 02): processUnstructuredSS-Request (GSM 09.02, 59) with that coding goes out, and the
// network's "OK" (packed CF 25) comes back as the text string after the change's objects.
TEST(StkService, SetUpCallThatCallControlTurnsIntoAUssdString) {
  const std::string answer = "02 08 8A 06 0F AA 18 0C 36 02";
  Toolkit s({answer + " 9F 0A"}, 2, "", "", "ff3fff0c3f00c3f0300f0000f0");
  s.command(hex("D0 11 81 03 01 10 00 82 02 81 83 86 06 81 10 32 54 76 98"));
  s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).empty());
  EXPECT_TRUE(s.to(MMI, APPI_STK_CONTROL_BY_SIM_IND).empty());  // the card gave no alpha identifier
  const auto req = s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
  ASSERT_EQ(req.size(), 1u);
  const Bytes want = hex("A1 3B 00 00 00 00 00 01 0F 05 AA 18 0C 36 02");
  ASSERT_GE(req[0].full.size(), want.size());
  EXPECT_EQ(Bytes(req[0].full.begin(), req[0].full.begin() + static_cast<long>(want.size())), want);
  const Bytes code59 = {0x02, 59}, dcs = {0x0F}, ok = {0xCF, 0x25};
  to_sps(s, CAPI_SS_FACILITY_CNF,
         {{1, nullptr, 0}, {0xA2, nullptr, 0}, {0, code59.data(), 2}, {0, dcs.data(), 1}, {0, ok.data(), 2}});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0],
            hex("01 03 01 10 00 02 02 82 81 03 01 05 27 0A" + answer + "03 01 00 0D 03 04 4F 4B"));
}

// SEND USSD (GSM 11.14 6.4.12) "*100#" packed in the default alphabet (DCS 0x0F, AA 18 0C 36 02):
// processUnstructuredSS-Request (GSM 09.02 operation 59) with the same coding; the network's
// answer "OK" (packed CF 25) comes back as a text string; its return error (0x22) as 0x37.
TEST(StkService, SendUssdThroughTheSsSupervisor) {
  const Bytes code59 = {0x02, 59}, dcs = {0x0F}, ok = {0xCF, 0x25}, error = {0x02, 0x22};
  struct Case {
    const char* what;
    std::vector<t_guf_CapiValue> answer;
    Bytes response;
  } cases[] = {
      {"answered",
       {{1, nullptr, 0}, {0xA2, nullptr, 0}, {0, code59.data(), 2}, {0, dcs.data(), 1}, {0, ok.data(), 2}},
       hex("01 03 01 12 00 02 02 82 81 03 01 00 0D 03 04 4F 4B")},
      {"return error",
       {{1, nullptr, 0}, {0xA3, nullptr, 0}, {0, error.data(), 2}},
       hex("01 03 01 12 00 02 02 82 81 03 02 37 22")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Toolkit s({}, 2);
    s.command(hex("D0 17 81 03 01 12 00 82 02 81 83 85 04 55 53 53 44 8A 06 0F AA 18 0C 36 02"));
    ASSERT_EQ(s.to(MMI, APPI_STK_NOTIFICATION_IND).size(), 1u);
    s.ui(APPI_STK_NOTIFICATION_RSP, {1, 0});
    const auto req = s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
    ASSERT_EQ(req.size(), 1u);
    const Bytes want = hex("A1 3B 00 00 00 00 00 01 0F 05 AA 18 0C 36 02");
    ASSERT_GE(req[0].full.size(), want.size());
    EXPECT_EQ(Bytes(req[0].full.begin(), req[0].full.begin() + static_cast<long>(want.size())), want);
    to_sps(s, CAPI_SS_FACILITY_CNF, c.answer);
    if (c.response[11] != 0x00) {
      EXPECT_EQ(s.to(MMI, APPI_STK_SEND_SS_ERR).size(), 1u);
      s.ui(APPI_STK_REPORT_RSP, {2});
    }
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], c.response);
  }
}

// SEND USSD whose string's coding scheme is a cell broadcast one (GSM 11.14 12.17, GSM 03.38 5):
// 0x0F is the default alphabet packed. "*\xA30#" (GSM 03.38 6.2.1: 2A, 01 the pound sign, 30, 23)
// packs into AA 00 6C 04, an octet 0x00 inside; the network gets the whole string.
TEST(StkService, SendUssdOfAPackedStringWithAZeroOctet) {
  Toolkit s({}, 2);
  s.command(hex("D0 16 81 03 01 12 00 82 02 81 83 85 04 55 53 53 44 8A 05 0F AA 00 6C 04"));
  ASSERT_EQ(s.to(MMI, APPI_STK_NOTIFICATION_IND).size(), 1u);
  s.ui(APPI_STK_NOTIFICATION_RSP, {1, 0});
  const auto req = s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
  ASSERT_EQ(req.size(), 1u);
  const Bytes want = hex("A1 3B 00 00 00 00 00 01 0F 04 AA 00 6C 04");
  ASSERT_GE(req[0].full.size(), want.size());
  EXPECT_EQ(Bytes(req[0].full.begin(), req[0].full.begin() + static_cast<long>(want.size())), want);
}

}  // namespace

namespace {

// SET UP CALL (GSM 11.14 6.4.13) with other calls, the test playing the call supervisor (its
// call-id status list: 2 active, 4 held): qualifier 2 puts the active call on hold first and
// takes it back when the network releases the toolkit's call (busy, 17: no redial, reason 64);
// qualifier 4 releases the others and sets the call up once the user interface says they are
// gone; a hold the network refuses ends the command (reason 2, 0x21).
// The call supervisor's answer to the toolkit (the test plays it).
void spc(Toolkit& s, std::uint16_t op, Bytes body) {
  s.appi_send(PROCESS_SPC, PROCESS_STK, op, std::move(body));
  s.rig().run_for(board::from_ms(200));
}
// A record of the call supervisor with an empty call-id status list between its fields.
Bytes with_status(Bytes before, const Bytes& after) {
  Bytes b = std::move(before);
  b.insert(b.end(), 7, 0);
  b.insert(b.end(), after.begin(), after.end());
  return b;
}
// SET UP CALL "Call" to 1234567 with the given command details' qualifier.
const std::string k_CallHead = "81 03 01 10 ", k_CallTail = " 82 02 81 83 85 04 43 61 6C 6C 86 05 81 21 43 65 F7";

TEST(StkService, SetUpCallWithOtherCalls) {
  const std::string head = "D0 16 " + k_CallHead, tail = k_CallTail;
  {
    SCOPED_TRACE("qualifier 2: hold, set up, released by the network, retrieved");
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_SPC);
    a_spc_CallIdListStatus[0] = 2;  // between the steps of simulated time
    s.command(hex(head + "02" + tail));
    s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
    const auto hold = s.to(PROCESS_SPC, APPI_CALL_HOLD_REQ);
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(spv_at(hold[0], 0), 1);
    EXPECT_TRUE(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).empty());
    spc(s, APPI_CALL_HOLD_CNF, with_status({}, {1}));
    ASSERT_EQ(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).size(), 1u);
    spc(s, APPI_CALL_MO_SETUP_CNF, {2});
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    spc(s, APPI_CALL_ASYNC_DISCONNECT_IND, with_status({67, 17}, {2, 0, 0}));
    const auto back = s.to(PROCESS_SPC, APPI_CALL_RETRIEVE_REQ);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(spv_at(back[0], 0), 1);
    const auto end = s.to(MMI, APPI_STK_END_CALL_IND);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(spv_at(end[0], 2), 64);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 02 02 02 82 81 03 02 21 91"));
    a_spc_CallIdListStatus[0] = 0;
  }
  {
    SCOPED_TRACE("qualifier 4: both others released, then the call");
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_SPC);
    a_spc_CallIdListStatus[0] = 2;
    a_spc_CallIdListStatus[1] = 4;
    s.command(hex(head + "04" + tail));
    s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
    const auto rel = s.to(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ);
    ASSERT_EQ(rel.size(), 2u);
    EXPECT_EQ(spv_at(rel[0], 0), 1);
    EXPECT_EQ(spv_at(rel[1], 0), 2);
    EXPECT_EQ(spv_at(rel[0], 1), 16);
    spc(s, APPI_CALL_DISCONNECT_CNF, with_status({}, {1, 0, 0}));
    spc(s, APPI_CALL_DISCONNECT_CNF, with_status({}, {2, 0, 0}));
    a_spc_CallIdListStatus[0] = a_spc_CallIdListStatus[1] = 0;
    EXPECT_TRUE(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).empty());
    s.ui(APPI_STK_ALL_DISCONNECTED_REQ, {});
    ASSERT_EQ(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).size(), 1u);
    spc(s, APPI_CALL_MO_SETUP_CNF, {3});
    spc(s, APPI_CALL_MO_CONNECT_IND, with_status({3}, {}));
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 04 02 02 82 81 03 01 00"));
  }
  {
    SCOPED_TRACE("qualifier 2: the hold is refused");
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_SPC);
    a_spc_CallIdListStatus[0] = 2;
    s.command(hex(head + "02" + tail));
    s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
    spc(s, APPI_CALL_HOLD_ERR, with_status({67, 29}, {1}));
    a_spc_CallIdListStatus[0] = 0;
    EXPECT_TRUE(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).empty());
    const auto end = s.to(MMI, APPI_STK_END_CALL_IND);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(spv_at(end[0], 2), 2);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 02 02 02 82 81 03 02 21 00"));
  }
}

// SET UP CALL redials (GSM 11.14 6.4.13, qualifiers 1, 3, 5) after the network's release with
// its repeat attempts and waiting time (GSM 02.07 annex A): qualifier 1 without a duration
// redials after 5 s (restriction command 8, attempt 1) and the second attempt connects;
// qualifier 5 with a duration of 50 tenths cannot wait 60 s: no redial (reason 61).
TEST(StkService, SetUpCallRedials) {
  const std::string head = k_CallHead, tail = k_CallTail;
  auto release = [](std::uint8_t id, std::uint8_t attempts, std::uint8_t wait) {
    return with_status({67, 17}, {id, attempts, wait});
  };
  auto setup = [](const power_rig::Received& r) {
    t_spc_AppiMoSetupReq q{};
    std::memcpy(&q, r.full.data() + 4, std::min(sizeof q, r.full.size() - 4));
    return q;
  };
  {
    SCOPED_TRACE("qualifier 1: redialled after 5 s");
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_SPC);
    s.command(hex("D0 16 " + head + "01" + tail));
    s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
    ASSERT_EQ(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).size(), 1u);
    EXPECT_EQ(setup(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ)[0]).v_RestrictionCmd, 1);
    spc(s, APPI_CALL_MO_SETUP_CNF, {1});
    spc(s, APPI_CALL_ASYNC_DISCONNECT_IND, release(1, 1, 5));
    s.rig().run_for(board::from_ms(4500));
    EXPECT_EQ(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).size(), 1u);
    s.rig().run_for(board::from_ms(1000));
    const auto reqs = s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(setup(reqs[1]).v_RestrictionCmd, 8);
    EXPECT_EQ(setup(reqs[1]).v_RepeatCallAttemptNumber, 1);
    EXPECT_STREQ(setup(reqs[1]).s_CalledNumber.a_PhoneNumber, setup(reqs[0]).s_CalledNumber.a_PhoneNumber);
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    spc(s, APPI_CALL_MO_SETUP_CNF, {2});
    spc(s, APPI_CALL_MO_CONNECT_IND, with_status({2}, {}));
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 01 02 02 82 81 03 01 00"));
  }
  {
    SCOPED_TRACE("qualifier 5, 60 s to wait, 5 s of duration: no redial");
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_SPC);
    s.command(hex("D0 1A " + head + "05" + tail + " 84 02 02 32"));
    s.ui(APPI_STK_SETUP_CALL_RSP, {1, 0});
    spc(s, APPI_CALL_MO_SETUP_CNF, {1});
    spc(s, APPI_CALL_ASYNC_DISCONNECT_IND, release(1, 3, 60));
    const auto end = s.to(MMI, APPI_STK_END_CALL_IND);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(spv_at(end[0], 2), 61);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 10 05 02 02 82 81 03 02 21 91"));
    s.rig().run_for(board::from_s(70));
    EXPECT_EQ(s.to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ).size(), 1u);
  }
}

}  // namespace

namespace {

// SEND SS refused before anything is shown or sent (GSM 11.14 6.4.11, 12.12): a string that is
// a phone number, not an SS command (1234), and an icon that is not self-explanatory (qualifier
// 1) without a text: 0x32.
TEST(StkService, SendSsThatCannotBeCarriedOut) {
  const char* cases[] = {
      "D0 0E 81 03 01 11 00 82 02 81 83 89 03 81 21 43",
      "D0 15 81 03 01 11 00 82 02 81 83 85 00 89 04 81 BA 12 FB 9E 02 01 01",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Toolkit s({}, 2);
    s.command(hex(c));
    EXPECT_TRUE(s.to(MMI, APPI_STK_NOTIFICATION_IND).empty());
    EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_SS_FACILITY_REQ).empty());
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex("01 03 01 11 00 02 02 82 81 03 01 32"));
  }
}

}  // namespace

namespace {

// REFRESH (GSM 11.14 6.4.7) of the card's files (types 0, 1, 2): while the access process reads
// them again, mobility management's refresh flag keeps it from writing its own files (LOCI, Kc);
// the access process's answer, a confirmation or a refusal, ends it. SIM initialization alone (3)
// leaves it.
TEST(StkService, RefreshOfTheCardsFilesHoldsMobilityManagementsWritesUntilItEnds) {
  const std::string files = " 92 07 01 3F 00 7F 10 6F 3C";  // EF SMS
  struct Case {
    const char* what;
    std::string refresh;
    std::uint8_t flag;
    std::uint16_t answer;  // the access process's
    Bytes body;
    std::string result;
  } cases[] = {
      {"SIM initialization and full file change",
       "D0 09 81 03 01 01 00 82 02 81 82",
       1,
       APPI_ACC_REFRESH_CNF,
       {0},
       "01 00"},
      {"file change", "D0 12 81 03 01 01 01 82 02 81 82" + files, 1, APPI_ACC_REFRESH_CNF, {0}, "01 00"},
      // Refused by the access process (16, 65): terminal currently unable (GSM 11.14 12.12).
      {"SIM initialization and file change, refused",
       "D0 12 81 03 01 01 02 82 02 81 82" + files,
       1,
       APPI_ACC_REFRESH_ERR,
       {16, 65},
       "02 20 00"},
      {"SIM initialization", "D0 09 81 03 01 01 03 82 02 81 82", 0, APPI_ACC_REFRESH_CNF, {0}, "01 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Toolkit s({}, 2);
    power_rig::record_process(PROCESS_ACC);
    v_mma_ChkStkRefreshStart = 0;  // between the steps of simulated time
    s.command(hex(c.refresh));
    ASSERT_EQ(s.to(PROCESS_ACC, APPI_ACC_REFRESH_REQ).size(), 1u);
    EXPECT_EQ(v_mma_ChkStkRefreshStart, c.flag);
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    s.appi_send(PROCESS_ACC, PROCESS_STK, c.answer, c.body);
    s.rig().run_for(board::from_s(3));
    EXPECT_EQ(v_mma_ChkStkRefreshStart, 0);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0],
              hex("01 03 01 01 0" + std::to_string(hex(c.refresh)[6]) + " 02 02 82 81 03 " + c.result));
  }
}

}  // namespace
