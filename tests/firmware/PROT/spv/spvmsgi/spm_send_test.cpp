// The SMS supervisor's sending and its store and parameter requests on the booted handset:
// the test plays the connection-management router and the applications.
#include <gtest/gtest.h>

#include "hfd2pro.h"
#include "spm_rig.h"
#include "upvsap.h"

namespace {

using namespace spm_test;

t_upv_ShortPhoneNumber number(std::uint8_t ton_npi, const char* text) {
  t_upv_ShortPhoneNumber n = {};
  n.v_TonNpi = ton_npi;
  std::snprintf(n.a_PhoneNumber, sizeof n.a_PhoneNumber, "%s", text);
  return n;
}

// A text SUBMIT to 1234, "hello" in the default alphabet, no validity period.
t_spm_AppiSendMsgReq text_request(const char* centre, bool srr = false) {
  t_spm_AppiSendMsgReq r;
  std::memset(&r, 0, sizeof r);
  r.v_MessageStatus = SPM_STATUS_TO_BE_SENT;
  r.s_ServCentAdd = number(0x91, centre);
  t_spm_SubmitMessageTPDU& s = r.u_MsgTPDU;
  s.v_BitFieldByte1.v_Octet = srr ? SPM_B1_SRR : 0;
  s.s_DestAdd = number(0x81, "1234");
  s.s_PID = {SPM_NONE, SPM_NONE};
  s.s_DCS = {SPM_ALPHABET_7_BIT, SPM_NO_CLASS};
  std::memset(&s.u_VP, 0xFF, sizeof s.u_VP);
  std::snprintf(reinterpret_cast<char*>(s.a_UserData), sizeof s.a_UserData, "hello");
  return r;
}

// A SUBMIT PDU behind the centre +123456 (GSM 03.40 9.2.2.2): TP-MR 0, to 1234, "1".
Bytes pdu_request(std::uint8_t bearer, bool centre = true) {
  Bytes req(2 + SPM_PDU_SIZE, 0xFF);
  req[0] = 0, req[1] = bearer;
  const Bytes with = {0x0F, 0x04, 0x91, 0x21, 0x43, 0x65, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x01, 0x31};
  const Bytes without = {0x0B, 0x00, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x01, 0x31};
  const Bytes& p = centre ? with : without;
  std::copy(p.begin(), p.end(), req.begin() + 2);
  return req;
}

// EF SMSP record 1 (alpha "SMSC", centre +12345678901), record 2 free.
std::string smsp_profile(const std::string& base) {
  return with_data(
      base, "6f42",
      "534d5343ffffffffffffffffe1" + std::string(24, 'f') + "07912143658709f1ffffffff0000a7" + std::string(80, 'f'));
}

TEST(SpmSend, TextIsSentAgainTwiceAfter434TicksEachThenAnsweredOnce) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> causes;  // of the router's confirmations, 0 success
    bool confirmed;
  };
  for (const Case& c :
       std::vector<Case>{{"two failures then success", {41, 42, 0}, true}, {"three failures", {41, 42, 47}, false}}) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    const auto req = text_request("+123456");
    s.ui(APPI_SMS_SEND_MSG_REQ, &req, sizeof req);
    ASSERT_EQ(s.transmits(), 1u);
    for (std::size_t i = 0; i < c.causes.size(); ++i) {
      s.transmit_cnf(c.causes[i] == 0 ? 0 : CMR_CLASS_RP, c.causes[i]);
      if (i + 1 == c.causes.size()) break;
      s.rig().run_ticks(430);
      EXPECT_EQ(s.transmits(), i + 1);  // still waiting
      s.rig().run_ticks(8);
      EXPECT_EQ(s.transmits(), i + 2);  // sent again after 434 ticks
    }
    s.rig().run_for(board::from_s(10));
    EXPECT_EQ(s.transmits(), 3u);
    const auto cnf = s.to(MMI, APPI_SMS_SEND_MSG_CNF), err = s.to(MMI, APPI_SMS_SEND_MSG_ERR);
    EXPECT_EQ(cnf.size() + err.size(), 1u);
    if (c.confirmed) {
      ASSERT_EQ(cnf.size(), 1u);
      EXPECT_EQ(body_of<t_spm_AppiSendMsgCnf>(cnf[0]).v_MessageStatus, SPM_STATUS_SENT);
    } else {
      ASSERT_EQ(err.size(), 1u);
      const auto e = body_of<t_spm_AppiSendMsgErr>(err[0]);
      EXPECT_EQ(e.v_CauseSelect, CMR_CLASS_RP);
      EXPECT_EQ(e.v_Cause, 47);  // the last confirmation's cause
    }
  }
}

// A send the toolkit's REFRESH or the user's switch-off interrupts still gets exactly one
// answer: the REFRESH's start-inits of the SMS files (EF SMS 13, EF SMSS 24) or of the whole
// start wait until the send has ended and are then served (the access process confirms the
// REFRESH); with the switch-off the router ends the transfer (the MM connection released: local
// cause 41), also while the 434-tick retransmission wait runs, and the answer is the error.
TEST(SpmSend, ASendInterruptedByARefreshOrTheSwitchOffIsAnsweredOnce) {
  struct Case {
    const char* what;
    std::uint16_t op;  // to the access process
    Bytes body;        // behind the APPI header
    std::uint8_t from;
    bool failed_first;                   // the first transmission failed: the retransmission wait runs
    std::uint8_t select, cause;          // the router's answer after the interruption
    std::uint16_t answer, confirmation;  // the send's answer; the interrupter's confirmation
  };
  const std::vector<Case> cases = {
      {"REFRESH of EF SMS and EF SMSS",
       APPI_ACC_REFRESH_REQ,
       {1, 2, 13, 24},
       PROCESS_STK,
       false,
       0,
       0,
       APPI_SMS_SEND_MSG_CNF,
       APPI_ACC_REFRESH_CNF},
      {"REFRESH of the whole start",
       APPI_ACC_REFRESH_REQ,
       {0, 0},
       PROCESS_STK,
       false,
       0,
       0,
       APPI_SMS_SEND_MSG_CNF,
       APPI_ACC_REFRESH_CNF},
      {"REFRESH in the retransmission wait",
       APPI_ACC_REFRESH_REQ,
       {1, 1, 13},
       PROCESS_STK,
       true,
       0,
       0,
       APPI_SMS_SEND_MSG_CNF,
       APPI_ACC_REFRESH_CNF},
      {"switch-off",
       APPI_ACC_SWITCH_OFF_REQ,
       {},
       MMI,
       false,
       CMR_CLASS_LOCAL,
       CMR_LOCAL_MM_RELEASE,
       APPI_SMS_SEND_MSG_ERR,
       APPI_ACC_SWITCH_OFF_CNF},
      {"switch-off in the retransmission wait",
       APPI_ACC_SWITCH_OFF_REQ,
       {},
       MMI,
       true,
       CMR_CLASS_LOCAL,
       CMR_LOCAL_MM_RELEASE,
       APPI_SMS_SEND_MSG_ERR,
       APPI_ACC_SWITCH_OFF_CNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    const auto req = text_request("+123456");
    s.ui(APPI_SMS_SEND_MSG_REQ, &req, sizeof req);
    ASSERT_EQ(s.transmits(), 1u);
    if (c.failed_first) s.transmit_cnf(CMR_CLASS_RP, 41);  // temporary failure: the wait starts
    s.b.appi_send(c.from, ACC, c.op, c.body);
    // The router answers once the interruption has reached the supervisor (a start-init of the
    // REFRESH: SMSS, SMS, SMSP, SMSR or VMWI) or has ended (the handset switched off), then every
    // transmission.
    const bool refresh = c.op == APPI_ACC_REFRESH_REQ;
    const auto interrupted = [&] {
      if (!refresh) return !s.to(c.from, c.confirmation).empty();
      for (std::uint16_t op : {0x5EB8, 0x5EC0, 0x5EC8, 0x5ED0, 0x5ED8})
        if (!s.to(SPM, op).empty()) return true;
      return false;
    };
    std::size_t answered = c.failed_first ? 1 : 0;
    for (int i = 0; i < 80; ++i) {
      s.rig().run_for(board::from_ms(500));
      if (!interrupted()) continue;
      if (s.transmits() > answered) {
        answered = s.transmits();
        s.transmit_cnf(c.select, c.cause);
      }
    }
    ASSERT_TRUE(interrupted());
    const auto cnf = s.to(MMI, APPI_SMS_SEND_MSG_CNF), err = s.to(MMI, APPI_SMS_SEND_MSG_ERR);
    ASSERT_EQ(cnf.size() + err.size(), 1u);
    EXPECT_EQ((cnf.empty() ? err : cnf)[0].type, c.answer);
    if (!err.empty()) {
      const auto e = body_of<t_spm_AppiSendMsgErr>(err[0]);
      EXPECT_EQ(e.v_CauseSelect, c.select);
      EXPECT_EQ(e.v_Cause, c.cause);
    }
    // The REFRESH confirmed once its start-inits (EF SMS's among them) have ended.
    EXPECT_EQ(s.to(c.from, c.confirmation).size(), 1u);
    if (refresh) {
      EXPECT_EQ(s.to(SPM, 0x5EB8).size(), 1u);
    }
  }
}

TEST(SpmSend, APduIsNeverSentAgain) {
  SpmRig s(pin_off());
  const Bytes req = pdu_request(CMR_SMS_BEARER_CS);
  s.ui(APPI_SMS_SEND_MSG_PDU_REQ, req.data(), req.size());
  ASSERT_EQ(s.transmits(), 1u);
  s.transmit_cnf(CMR_CLASS_RP, 41);
  s.rig().run_for(board::from_s(10));
  EXPECT_EQ(s.transmits(), 1u);
  const auto err = s.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 2), (Bytes{CMR_CLASS_RP, 41}));
}

TEST(SpmSend, GprsAskedWithoutPacketServiceGoesOnCircuitSwitchedBearer) {
  // Not registered: the restriction check refuses (cause 9), the answer names the bearer used.
  SpmRig s(pin_off(), 0);
  const Bytes req = pdu_request(CMR_SMS_BEARER_GPRS);
  s.ui(APPI_SMS_SEND_MSG_PDU_REQ, req.data(), req.size());
  const auto err = s.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 3), (Bytes{SPM_CAUSE_SELECT_SPV, 9, CMR_SMS_BEARER_CS}));
  EXPECT_EQ(s.transmits(), 0u);
}

// The data call manager's word (registered with the supervisor) that the packet service is
// attached sends a message asked on GPRS on GPRS: the refusal names that bearer.
TEST(SpmSend, GprsAskedWithPacketServiceAttachedGoesOnGprs) {
  SpmRig s(pin_off(), 0);
  spm9_SetGprsAvailable([] { return true; });
  const Bytes req = pdu_request(CMR_SMS_BEARER_GPRS);
  s.ui(APPI_SMS_SEND_MSG_PDU_REQ, req.data(), req.size());
  const auto err = s.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
  spm9_SetGprsAvailable(nullptr);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 3), (Bytes{SPM_CAUSE_SELECT_SPV, 9, CMR_SMS_BEARER_GPRS}));
  EXPECT_EQ(s.transmits(), 0u);
}

TEST(SpmSend, TheDefaultCentreComesFromEfSmspAndCause93WithoutOne) {
  struct Case {
    const char* what;
    std::string profile;
    bool sent;
  };
  for (const Case& c : std::vector<Case>{{"parameters with a centre", smsp_profile(pin_off()), true},
                                         {"none", with_data(pin_off(), "6f42", std::string(80, 'f')), false}}) {
    SCOPED_TRACE(c.what);
    SpmRig s(c.profile);
    const auto req = text_request("");
    s.ui(APPI_SMS_SEND_MSG_REQ, &req, sizeof req);
    const Bytes pdu = pdu_request(CMR_SMS_BEARER_CS, false);
    s.ui(APPI_SMS_SEND_MSG_PDU_REQ, pdu.data(), pdu.size());
    if (c.sent) {
      EXPECT_EQ(s.transmits(), 1u);  // the PDU waits for the text's end
      s.transmit_cnf(0);
      s.rig().run_for(board::from_s(1));
      EXPECT_EQ(s.transmits(), 2u);
      s.transmit_cnf(0);
      const auto cnf = s.to(MMI, APPI_SMS_SEND_MSG_CNF);
      ASSERT_EQ(cnf.size(), 1u);
      EXPECT_STREQ(body_of<t_spm_AppiSendMsgCnf>(cnf[0]).s_ServCentAdd.a_PhoneNumber, "+12345678901");
      const auto pcnf = s.to(MMI, APPI_SMS_SEND_MSG_PDU_CNF);
      ASSERT_EQ(pcnf.size(), 1u);
      // The PDU got the centre's field: 7 octets, international, 12345678901 (GSM 04.11 8.2.5.1).
      EXPECT_EQ(appi(pcnf[0], 10), unhex("00 12 07 91 21 43 65 87 09 f1"));
    } else {
      EXPECT_EQ(s.transmits(), 0u);
      const auto err = s.to(MMI, APPI_SMS_SEND_MSG_ERR);
      ASSERT_EQ(err.size(), 1u);
      EXPECT_EQ(appi(err[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NO_CENTRE}));
      const auto perr = s.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
      ASSERT_EQ(perr.size(), 1u);
      EXPECT_EQ(appi(perr[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NO_CENTRE}));
    }
  }
}

TEST(SpmSend, AStatusReportNeedsEfSmsr) {
  SpmRig s(pin_off());
  a_spm_InitStatus[SPM_FILE_SMSR] = 3;  // its initialisation failed
  const auto with_srr = text_request("+123456", true);
  s.ui(APPI_SMS_SEND_MSG_REQ, &with_srr, sizeof with_srr);
  const auto err = s.to(MMI, APPI_SMS_SEND_MSG_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_SERVED}));
  EXPECT_EQ(s.transmits(), 0u);
  const auto without = text_request("+123456");
  s.ui(APPI_SMS_SEND_MSG_REQ, &without, sizeof without);

  EXPECT_EQ(s.transmits(), 1u);
}

TEST(SpmSend, TheMessageReferenceIsWrittenToEfSmssBeforeTheSendAndWraps) {
  SpmRig s(pin_off());
  v_spm_MsgRef = 255;  // the last TP-MR used
  const Bytes req = pdu_request(CMR_SMS_BEARER_CS);
  s.ui(APPI_SMS_SEND_MSG_PDU_REQ, req.data(), req.size());
  EXPECT_EQ(s.binary_updates(), (std::vector<std::string>{"00ff"}));
  ASSERT_EQ(s.transmits(), 1u);
  s.transmit_cnf(0);
  const auto cnf = s.to(MMI, APPI_SMS_SEND_MSG_PDU_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  // Bearer, length, centre (5), first octet, TP-MR 0.
  EXPECT_EQ(appi(cnf[0], 9), unhex("00 0f 04 91 21 43 65 01 00"));
}

TEST(SpmStore, SavingNeedsAFreeRecordOrAPositionInTheFile) {
  std::string data;
  for (int i = 0; i < 10; ++i)
    data += sms_record(0x01, "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06");
  SpmRig s(with_data(pin_off(), "6f3c", data));
  for (const auto& [pos, cause] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 91}, {11, 6}}) {
    // Position, then status 1, the centre's field and a DELIVER "1".
    const Bytes req = {pos,  0x01, 0x04, 0x91, 0x21, 0x43, 0x65, 0x04, 0x04, 0x81, 0x21, 0x43,
                       0x00, 0x00, 0x21, 0x30, 0x11, 0x51, 0x23, 0x04, 0x48, 0x01, 0x31};
    Bytes full(1 + SPM_PDU_SIZE, 0xFF);
    std::copy(req.begin(), req.end(), full.begin());
    s.rig().clear();
    s.ui(APPI_SMS_SAVE_MSG_PDU_REQ, full.data(), full.size());
    const auto err = s.to(MMI, APPI_SMS_SAVE_MSG_PDU_ERR);
    ASSERT_EQ(err.size(), 1u) << int(pos);
    EXPECT_EQ(appi(err[0], 3), (Bytes{SPM_CAUSE_SELECT_SPV, cause, pos}));
  }
  EXPECT_TRUE(s.sms_updates().empty());
}

}  // namespace

namespace {

using namespace spm_test;

const std::string k_Received = "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06";
// Part seq of three (8-bit data, concatenation reference 0x2A).
std::string part(int seq) {
  char h[8];
  std::snprintf(h, sizeof h, "%02x", seq);
  return "0491214365 44 0b91214365870 9f1 0004 21301151230448 08 0500032a03" + std::string(h) + " 4142";
}

TEST(SpmStore, TheAtSideMarksWhatItReadsTheUserInterfaceDoesNot) {
  for (std::uint8_t from : {PROCESS_MMI, PROCESS_ATPCTM}) {
    SCOPED_TRACE(int(from));
    SpmRig s(with_data(pin_off(), "6f3c", sms_record(0x03, k_Received) + sms_record(0, "")));
    const t_spm_AppiReadMsgReq req = {0, 0, 0, 0, 0, 1};
    s.ui(APPI_SMS_READ_MSG_REQ, &req, sizeof req, from);
    const auto cnf = s.to(from, APPI_SMS_READ_MSG_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    const auto c = body_of<t_spm_AppiReadMsgCnf>(cnf[0]);
    EXPECT_EQ(c.v_PosInSim, 1);
    EXPECT_STREQ(c.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, "+12345678901");
    const auto updates = s.sms_updates();
    if (from == PROCESS_ATPCTM) {
      ASSERT_EQ(updates.size(), 1u);
      EXPECT_EQ(updates[0].substr(4, 2), "01");   // record 1
      EXPECT_EQ(updates[0].substr(10, 2), "01");  // now read (GSM 11.11 10.5.3)
      // The reader is told what it found: a message to be read (27.005's "REC UNREAD").
      EXPECT_EQ(c.v_MessageStatus, SPM_STATUS_TO_BE_READ);
      EXPECT_EQ(a_spm_RecordImage[0].v_Status, SPM_STATUS_READ);
    } else {
      EXPECT_TRUE(updates.empty());
      EXPECT_EQ(c.v_MessageStatus, SPM_STATUS_TO_BE_READ);
      EXPECT_EQ(a_spm_RecordImage[0].v_Status, SPM_STATUS_TO_BE_READ);
    }
  }
}

TEST(SpmStore, AnAtDeletionOfOneSegmentDeletesTheWholeMessage) {
  struct Case {
    std::uint8_t from;
    std::vector<std::string> records;  // deleted, in order
  };
  for (const Case& c : std::vector<Case>{{PROCESS_ATPCTM, {"02", "01", "03"}}, {PROCESS_MMI, {"02"}}}) {
    SCOPED_TRACE(int(c.from));
    SpmRig s(with_data(pin_off(), "6f3c",
                       sms_record(0x03, part(1)) + sms_record(0x03, part(2)) + sms_record(0x03, part(3)) +
                           sms_record(0x03, k_Received)));
    const std::uint8_t pos = 2;
    s.ui(APPI_SMS_DELETE_MSG_REQ, &pos, 1, c.from);
    std::vector<std::string> deleted;
    for (const std::string& a : s.b.card->apdus)
      if (a.rfind("a0dc", 0) == 0 && a.substr(10, 2) == "00") deleted.push_back(a.substr(4, 2));
    EXPECT_EQ(deleted, c.records);
    const auto cnf = s.to(c.from, APPI_SMS_DELETE_MSG_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(appi(cnf[0], 1), Bytes{2});
    EXPECT_EQ(a_spm_RecordImage[3].v_Status, SPM_STATUS_TO_BE_READ);  // another message stays
    EXPECT_EQ(v_spm_NbFreeSmsRecords, c.records.size());
  }
}

TEST(SpmStore, ParameterRecordsWrapAndNeedAFreeRecordToSaveAtPositionZero) {
  // Both EF SMSP records used (alpha "A" / "B", centre +123456); record 2 with the destination 1234.
  const std::string rec = "ffffffffffffffffffffff fd ffffffffffffffffffffffff 0491214365ffffffffffffff 00 00 ff";
  const std::string rec2 = "ffffffffffffffffffffff fc 04812143ffffffffffffffff 0491214365ffffffffffffff 00 00 ff";
  std::string r1 = "41" + rec, r2 = "42" + rec2;
  for (std::string* r : {&r1, &r2}) r->erase(std::remove(r->begin(), r->end(), ' '), r->end());
  SpmRig s(with_data(pin_off(), "6f42", r1 + r2));
  ASSERT_EQ(v_spm_NbFreeSmspRecords, 0);
  t_spm_AppiSaveParamReqReadParamCnf save;
  std::memset(&save, 0, sizeof save);
  save.s_Smsp = a_spm_RecordSmspImage[0].v_Smsp;
  s.ui(APPI_SMS_SAVE_PARAM_REQ, &save, sizeof save);
  const auto err = s.to(MMI, APPI_SMS_SAVE_PARAM_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NO_FREE_RECORD}));
  const t_spm_AppiSmsParamAlphaIdReq next = {2, 0};
  s.ui(APPI_SMS_READ_NEXT_PARAM_REQ, &next, sizeof next);
  const auto cnf = s.to(MMI, APPI_SMS_READ_PARAM_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const auto c = body_of<t_spm_AppiSaveParamReqReadParamCnf>(cnf[0]);
  EXPECT_EQ(c.v_PosInSim, 1);
  EXPECT_STREQ(c.s_Smsp.a_AlphaId, "A");
  EXPECT_STREQ(c.s_Smsp.s_ServCentAdd.a_PhoneNumber, "+123456");
  // The search by destination address: record 2; an address no record has: 77.
  for (const auto& [digits, pos] : std::vector<std::pair<const char*, std::uint8_t>>{{"1234", 2}, {"999", 0}}) {
    s.rig().clear();
    t_spm_AppiSearchRecordSmspReq q = {};
    q.s_Address = number(0x81, digits);
    s.ui(APPI_SMS_SEARCH_RECORD_SMSP_REQ, &q, sizeof q);
    if (pos != 0) {
      const auto found = s.to(MMI, APPI_SMS_SEARCH_RECORD_SMSP_CNF);
      ASSERT_EQ(found.size(), 1u);
      const auto f = body_of<t_spm_AppiSearchRecordSmspCnf>(found[0]);
      EXPECT_EQ(f.v_PosInSim, pos);
      EXPECT_STREQ(f.s_Smsp.a_AlphaId, "B");
    } else {
      const auto none = s.to(MMI, APPI_SMS_SEARCH_RECORD_SMSP_ERR);
      ASSERT_EQ(none.size(), 1u);
      EXPECT_EQ(appi(none[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_FOUND}));
    }
  }
  // The profile of a record (counted from 0) from the image; beyond the file: 77.
  for (const auto& [index, found] : std::vector<std::pair<std::uint8_t, bool>>{{0, true}, {2, false}}) {
    s.rig().clear();
    s.ui(APPI_SMS_READ_PARAM_PROFILE_INFO_REQ, &index, 1);
    const auto cnf = s.to(MMI, APPI_SMS_READ_PARAM_PROFILE_INFO_CNF);
    const auto err = s.to(MMI, APPI_SMS_READ_PARAM_PROFILE_INFO_ERR);
    EXPECT_EQ(cnf.size(), found ? 1u : 0u);
    EXPECT_EQ(err.size(), found ? 0u : 1u);
    if (found && !cnf.empty()) {
      EXPECT_STREQ(body_of<t_spm_Smsp>(cnf[0]).a_AlphaId, "A");
    }
    if (!found && !err.empty()) {
      EXPECT_EQ(appi(err[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_FOUND}));
    }
  }
}

TEST(SpmStore, SettingANewMessageReadWritesItsStatusFirst) {
  SpmRig s(with_data(pin_off(), "6f3c", sms_record(0x03, k_Received) + sms_record(0x01, k_Received)));
  for (const auto& [pos, ok] : std::vector<std::pair<std::uint8_t, bool>>{{1, true}, {2, false}}) {
    s.rig().clear();
    t_spm_AppiSetNewMsgToStatusReadReq req;
    std::memset(&req, 0, sizeof req);
    req.v_PosInSim = pos;
    s.ui(APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, &req, sizeof req);
    if (ok) {
      ASSERT_EQ(s.to(MMI, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF).size(), 1u);
      EXPECT_EQ(a_spm_RecordImage[0].v_Status, SPM_STATUS_READ);
    } else {  // already read: 6
      const auto err = s.to(MMI, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR);
      ASSERT_EQ(err.size(), 1u);
      EXPECT_EQ(appi(err[0], 3), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_INVALID, pos}));
    }
  }
  // One write: record 1, status 1.
  std::vector<std::string> w = s.sms_updates();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].substr(4, 2) + w[0].substr(10, 2), "0101");
}

TEST(SpmStore, TheMemoryAvailableRequestUntilTheNetworkConfirmsIt) {
  // EF SMSS exceeded at start (GSM 11.11 10.5.7); each deletion while it is so asks the network
  // (GSM 04.11 RP-SMMA); only a successful confirmation writes "not exceeded".
  struct Case {
    const char* what;
    std::uint8_t select, cause;  // of CAPI_SMS_MEMORY_AVAIL_CNF
    std::size_t requests_after_second_delete;
    const char* smss;  // the last EF SMSS write, "" none
  };
  const std::vector<Case> cases = {
      {"confirmed: no second request", 0, 0, 1, "00ff"},
      {"refused (RP-ERROR 41 temporary failure): asked again", 69, 41, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(with_data(pin_off(), "6f3c", sms_record(0x01, k_Received) + sms_record(0x01, k_Received)), 2, [] {
      const t_smm_ConversionTable* row = upv1_SmmRow(UPV_EF_SMSS);
      ASSERT_NE(row, nullptr);
      u8* b = hfd2_30ReadBlockNameInRamImage(row->v_FirstBlockName);
      ASSERT_NE(b, nullptr);
      b[0] = 0x00, b[1] = 0xFE;
    });
    auto requests = [&s] {
      std::size_t n = 0;
      for (const auto& r : s.rig().received_by(CMR))
        if (r.type == CAPI_SMS_MEMORY_AVAIL_REQ) ++n;
      return n;
    };
    std::uint8_t pos = 1;
    s.ui(APPI_SMS_DELETE_MSG_REQ, &pos, 1);
    EXPECT_EQ(requests(), 1u);
    s.rig().send(CMR, SPM, CAPI_SMS_MEMORY_AVAIL_CNF, {CMR_SMS_BEARER_CS, c.select, c.cause});
    s.rig().run_for(board::from_s(1));
    pos = 2;
    s.ui(APPI_SMS_DELETE_MSG_REQ, &pos, 1);
    EXPECT_EQ(requests(), c.requests_after_second_delete);
    const auto w = s.binary_updates();
    EXPECT_EQ(w.empty() ? std::string() : w.back(), c.smss);
  }
}

}  // namespace
