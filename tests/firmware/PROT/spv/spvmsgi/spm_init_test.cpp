// The SMS supervisor's SIM file initialisation on the booted handset with the card model: the
// access process (real) sends its start-inits, the SIM access process reads the card, and the
// test reads what the supervisor told the user interface (51, a placeholder) and which records
// the card was asked for (the APDUs decoded by tshark's gsm_sim dissector).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "l23cmr.h"
#include "rtkhooks.h"
#include "spvmsgi.h"
#include "upvsap.h"

namespace {

using namespace acc_test;

constexpr u8 SPM = PROCESS_SPM;

std::string Hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (u8 v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}
// An EF SMS record of 176 octets: status, then the body, 0xFF behind it.
std::string SmsRecord(u8 status, const std::string& body_hex) {
  std::string r = Hex({status}) + body_hex;
  r.resize(352, 'f');
  return r;
}
const std::string k_Free = SmsRecord(0x00, "");
// SMS-DELIVER from +12345678901 (GSM 03.40 9.2.2.1), "hello", behind centre +123456.
const std::string k_Deliver = "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06";
// SMS-SUBMIT to 1234, TP-MR 0x2A, relative VP, "hello".
const std::string k_Submit = "0491214365 11 2a 04812143 0000 a7 05e8329bfd06";

std::string Strip(std::string s) {
  std::string o;
  for (char c : s)
    if (c != ' ') o += c;
  return o;
}

// The records of EF SMS the card was asked for, in order (tshark's reading of the capture:
// the file each SELECT names, the record number of each READ RECORD).
std::vector<unsigned> SmsRecordsRead(const std::string& pcap) {
  std::vector<unsigned> out;
  if (!tshark::present()) return out;
  const auto rows = tshark::fields(pcap, "gsm_sim", "-e gsm_sim.apdu.ins -e gsm_sim.file_id -e gsm_sim.record_nr");
  std::string file;
  for (const std::string& row : rows) {
    const std::size_t a = row.find('\t'), b = row.find('\t', a + 1);
    const std::string ins = row.substr(0, a), fid = row.substr(a + 1, b - a - 1), rec = row.substr(b + 1);
    if (ins == "0xa4" && !fid.empty()) file = fid;
    if (ins == "0xb2" && (file == "0x6f3c" || file == "6f3c")) out.push_back(static_cast<unsigned>(std::stoul(rec)));
  }
  return out;
}

t_spm_AppiStatusMsgListInd StatusList(Boot& b) {
  t_spm_AppiStatusMsgListInd s = {};
  const auto ind = b.to(MMI, APPI_SMS_STATUS_MSG_LIST_IND);
  EXPECT_FALSE(ind.empty());
  if (!ind.empty()) {
    const Bytes body = appi(ind.back(), sizeof s);
    std::memcpy(&s, body.data(), body.size() < sizeof s ? body.size() : sizeof s);
  }
  return s;
}

// Answers of the SMS supervisor to the access process, seen at the kernel's send trace point.
std::vector<Bytes>& ToAcc() {
  static std::vector<Bytes> v;
  return v;
}
t_RtkTracePoint2& Prev() {
  static t_RtkTracePoint2 p = nullptr;
  return p;
}
// The order of what the supervisor sent: start-init answers (their id) and reception answers (0).
std::vector<u8>& Order() {
  static std::vector<u8> v;
  return v;
}
unsigned& Transmits() {
  static unsigned n = 0;
  return n;
}
void WatchSpm(t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Transmitter) == SPM && m->v_OperationType == CAPI_SMS_TRANSMIT_REQ) ++Transmits();
  if (Rtk_IdentityProcess(m->s_Transmitter) == SPM && m->v_OperationType == CAPI_SMS_RECEIVE_RSP) Order().push_back(0);
  if (Rtk_IdentityProcess(m->s_Transmitter) == SPM && m->v_OperationType == SPV_START_INIT_CNF)
    Order().push_back(reinterpret_cast<const u8*>(m)[UPV_APPI_HEADER_SIZE]);
  if (Rtk_IdentityProcess(m->s_Transmitter) == SPM && Rtk_IdentityProcess(m->s_Receiver) == PROCESS_ACC &&
      (m->v_OperationType == SPV_START_INIT_CNF || m->v_OperationType == SPV_START_INIT_ERR)) {
    const u8* p = reinterpret_cast<const u8*>(m);
    Bytes b(p + UPV_APPI_HEADER_SIZE, p + m->v_Length);
    b.insert(b.begin(), static_cast<u8>(m->v_OperationType & 0xFF));
    ToAcc().push_back(b);
  }
  if (Prev()) Prev()(m);
}
void Watch() {
  ToAcc().clear();
  Order().clear();
  Transmits() = 0;
  Prev() = p_RtkProcessTracePoint2;
  p_RtkProcessTracePoint2 = WatchSpm;
}

TEST(SpmInit, SmsRecordsAreReadIntoImagesAndCounted) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::vector<u8> statuses;         // of the images, record 1 first
    t_spm_AppiStatusMsgListInd list;  // free, records, messages, to be read, read, to be sent, sent
  };
  const std::string read_no_centre = SmsRecord(0x01, "ff");
  // A used record the codec cannot read (a service-centre length of 13) stays used.
  const std::string unreadable = SmsRecord(0x03, "0d91" + std::string(24, '1'));
  std::vector<Case> cases = {
      {"received, read, sent, to be sent, unreadable, free",
       {SmsRecord(0x03, Strip(k_Deliver)), read_no_centre, SmsRecord(0x05, Strip(k_Submit)),
        SmsRecord(0x07, Strip(k_Submit)), unreadable, k_Free},
       {3, 1, 5, 7, 3, 0},
       {1, 6, 5, 2, 1, 1, 1, 0}},
      {"all free", std::vector<std::string>(4, k_Free), {0, 0, 0, 0}, {4, 4, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string data;
    for (const std::string& r : c.records) data += r;
    Boot b(with_data(pin_off(), "6f3c", data), 0, "spm_init.pcap");
    EXPECT_TRUE(b.ended());
    const t_spm_AppiStatusMsgListInd s = StatusList(b);
    EXPECT_EQ(s.v_NbFreeRecords, c.list.v_NbFreeRecords);
    EXPECT_EQ(s.v_NbRecords, c.list.v_NbRecords);
    EXPECT_EQ(s.v_NbCompleteMsg, c.list.v_NbCompleteMsg);
    EXPECT_EQ(s.v_NbToBeReadRecords, c.list.v_NbToBeReadRecords);
    EXPECT_EQ(s.v_NbReadRecords, c.list.v_NbReadRecords);
    EXPECT_EQ(s.v_NbToBeSentRecords, c.list.v_NbToBeSentRecords);
    EXPECT_EQ(s.v_NbSentRecords, c.list.v_NbSentRecords);
    for (std::size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(a_spm_RecordImage[i].v_Status, c.statuses[i]) << i;
    // Every record once, in order: the card's file enquiry names a first match, not a count.
    std::vector<unsigned> all;
    for (unsigned r = 1; r <= c.records.size(); ++r) all.push_back(r);
    if (tshark::present()) {
      EXPECT_EQ(SmsRecordsRead("spm_init.pcap"), all);
    }
  }
  // The decoded images of the first case's readable records.
  Boot b(
      with_data(pin_off(), "6f3c", SmsRecord(0x03, Strip(k_Deliver)) + unreadable + SmsRecord(0x05, Strip(k_Submit))));
  const t_spm_DeliverMessageTPDU& d = a_spm_RecordImage[0].u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
  EXPECT_STREQ(a_spm_RecordImage[0].s_ServCentAdd.a_PhoneNumber, "+123456");
  EXPECT_STREQ(d.s_OriAdd.a_PhoneNumber, "+12345678901");
  EXPECT_EQ(a_spm_RecordImage[1].v_WhichInfo & SPM_INFO_UNREADABLE, SPM_INFO_UNREADABLE);
  EXPECT_EQ(a_spm_RecordImage[2].u_Info.s_SentInfo.v_MsgRef, 0x2A);
  EXPECT_EQ(a_spm_RecordImage[2].v_WhichInfo & SPM_INFO_SENT, SPM_INFO_SENT);
}

TEST(SpmInit, SixtyRecordsAreManagedAsFiftyEachRead) {
  std::string data;
  for (int i = 0; i < 60; ++i) data += k_Free;
  Boot b(with_data(pin_off(), "6f3c", data), 0, "spm_sixty.pcap");
  EXPECT_TRUE(b.ended());
  const t_spm_AppiStatusMsgListInd s = StatusList(b);
  EXPECT_EQ(s.v_NbRecords, 50);
  EXPECT_EQ(s.v_NbFreeRecords, 50);
  std::vector<unsigned> fifty;
  for (unsigned r = 1; r <= 50; ++r) fifty.push_back(r);
  if (tshark::present()) {
    EXPECT_EQ(SmsRecordsRead("spm_sixty.pcap"), fifty);
  }
}

TEST(SpmInit, EveryStartInitIsAnsweredAndTheParametersAndVoiceMailAreIndicated) {
  // EF SMSP record 1: alpha "SMSC", the centre +12345678901, PID, DCS and a 24-hour VP.
  const std::string smsp1 = "534d5343ffffffffffffffff e1" + std::string(24, 'f') + "0791214365870 9f1ffffffff 00 00 a7";
  std::string profile = with_data(pin_off(), "6f42", Strip(smsp1) + std::string(80, 'f'));
  Boot b(profile, 0, "", Watch);
  p_RtkProcessTracePoint2 = Prev();
  EXPECT_TRUE(b.ended());
  // SMSS 24, SMS 23, SMSR 26, SMSP 25, VMWI 27: each confirmed (CNF 0x01: id, no next id).
  std::vector<Bytes> want;
  for (u8 id : {24, 23, 26, 25, 27}) want.push_back({0x01, id, 0xFF});
  EXPECT_EQ(ToAcc(), want);
  // The services indication sent while record 1 was read carries its parameters.
  bool found = false;
  for (const auto& r : b.to(MMI, APPI_SMS_SERVICES_IND)) {
    t_spm_AppiServicesInd s = {};
    const Bytes body = appi(r, sizeof s);
    std::memcpy(&s, body.data(), body.size());
    if (std::strcmp(s.s_Smsp.s_ServCentAdd.a_PhoneNumber, "+12345678901") == 0) {
      found = true;
      EXPECT_STREQ(s.s_Smsp.a_AlphaId, "SMSC");
      EXPECT_EQ(s.s_Smsp.s_ParamIndicators, 0xE1);
    }
    EXPECT_EQ(s.v_ServiceBloc, 1);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(v_spm_SmspAlphaIdLength, 12);
  EXPECT_EQ(a_spm_RecordSmspImage[1].v_ParamIndicators, 0xFF);  // record 2 free
  EXPECT_EQ(v_spm_NbFreeSmspRecords, 1);
  // EF VMWI 0xAA (CPHS: voice line 1 and line 2 set) on a card offering the alternate line (its
  // CSP's teleservices group 0x06 has bit 8 set, which the phone-parameters supervisor reads):
  // one voice indication, the icon of both lines (3).
  const auto waiting = b.to(MMI, APPI_SMS_WAITING_IND);
  ASSERT_EQ(waiting.size(), 1u);
  const Bytes w = appi(waiting[0], sizeof(t_spm_AppiWaitingInd));
  EXPECT_EQ(w[offsetof(t_spm_AppiWaitingInd, v_TypeMsgWaiting)], 0);
  EXPECT_EQ(s_upv_SimFlags.v_Als, 1);
  EXPECT_EQ(w[offsetof(t_spm_AppiWaitingInd, v_IconStatus)], 3);
  // EF SMSS 00ff: last TP-MR 0, memory not exceeded.
  EXPECT_EQ(v_spm_MsgRef, 0);
}

TEST(SpmInit, AFileTheCardRefusesEndsItsStartInitWithAnError) {
  // EF SMSP readable by the administrator only: its start-init is refused with the access
  // result; the others are confirmed and the start ends.
  std::string p = pin_off();
  const std::size_t at = p.find("6f42 linear 40 read=chv1");
  ASSERT_NE(at, std::string::npos);
  p.replace(at, 24, "6f42 linear 40 read=adm ");
  Boot b(p, 0, "", Watch);
  p_RtkProcessTracePoint2 = Prev();
  EXPECT_TRUE(b.ended());
  std::vector<Bytes> errs;
  for (const Bytes& a : ToAcc())
    if (a[0] == 0x02) errs.push_back(a);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0][1], SPM_CAUSE_SELECT_SPV);
  EXPECT_NE(errs[0][2] & 0x0F, 2);  // an access result that does not allow reading
  EXPECT_EQ(errs[0][3], 25);
  EXPECT_EQ(a_spm_InitStatus[SPM_FILE_SMSP], 3);
  EXPECT_EQ(a_spm_InitStatus[SPM_FILE_SMS], 2);
}

TEST(SpmInit, ASecondSmsStartInitWhileReadingGivesOneErrorAndRestartsFromRecordOne) {
  std::string data = SmsRecord(0x03, Strip(k_Deliver));
  for (int i = 0; i < 9; ++i) data += k_Free;
  sim_rig::CardRig card(with_data(pin_off(), "6f3c", data), SAP, "spm_restart.pcap", false);
  power_rig::Rig& rig = card.rig;
  Watch();
  rig.send(ENV, PROCESS_ACC, MOBI_ENV_START_IND, {0});
  // Until the second EF SMS record is asked for.
  for (int i = 0; i < 20000; ++i) {
    rig.run_for(board::from_ms(1));
    std::size_t reads = 0;
    for (const std::string& a : card.apdus)
      if (a.rfind("a0b2", 0) == 0 && a.size() >= 10 && a.substr(8, 2) == "b0") ++reads;  // 176-octet records
    if (reads >= 2) break;
  }
  // The access process asks again (an init id 23 request that wants its answer).
  rig.send(PROCESS_ACC, SPM, 0x5EB8, {0, 0, 0, 0, 23, 0xFF});
  rig.run_for(board::from_s(15));
  p_RtkProcessTracePoint2 = Prev();
  std::size_t errors = 0, sms_cnf = 0;
  for (const Bytes& a : ToAcc()) {
    if (a[0] == 0x02) {
      ++errors;
      EXPECT_EQ(a, (Bytes{0x02, SPM_CAUSE_SELECT_SPV, SPM_CAUSE_RESTART, 23, 0xFF}));
    }
    if (a[0] == 0x01 && a[1] == 23) ++sms_cnf;
  }
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(sms_cnf, 1u);  // the restarted reading's end
  if (tshark::present()) {
    const std::vector<unsigned> reads = SmsRecordsRead("spm_restart.pcap");
    // 1, 2 (answered in the aborted state), then 1 to 10.
    ASSERT_GE(reads.size(), 12u);
    EXPECT_EQ(std::vector<unsigned>(reads.begin(), reads.begin() + 3), (std::vector<unsigned>{1, 2, 1}));
    EXPECT_EQ(reads.back(), 10u);
  }
  EXPECT_EQ(a_spm_RecordImage[0].v_Status, 3);
  EXPECT_EQ(v_spm_NbFreeSmsRecords, 9);
}

TEST(SpmInit, AnAbortedSendIsAnsweredOnceAndNeverRetransmitted) {
  Boot b(pin_off(), 0, "", Watch);
  ASSERT_TRUE(b.ended());
  v_acc_RegistrationState = 2;             // registered: the restriction check lets the message through
  power_rig::record_process(PROCESS_CMR);  // a router that never answers
  // A SUBMIT behind the centre +123456, sent as the user interface would.
  Bytes req(2 + SPM_PDU_SIZE, 0xFF);
  req[0] = 0, req[1] = CMR_SMS_BEARER_CS;
  const Bytes pdu = {0x0F, 0x04, 0x91, 0x21, 0x43, 0x65, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x01, 0x31};
  std::copy(pdu.begin(), pdu.end(), req.begin() + 2);
  // The abort once the send waits for the router (after the access process's restriction check).
  b.appi_send(MMI, SPM, APPI_SMS_SEND_MSG_PDU_REQ, req);
  b.rig().run_for(board::from_ms(50));
  b.appi_send(MMI, SPM, APPI_SMS_ABORT_REQ, {});
  b.rig().run_for(board::from_s(12));  // well past the 4 s retransmission timer
  const auto errs = b.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(appi(errs[0], 2), (Bytes{SPM_CAUSE_SELECT_SPV, SPM_CAUSE_ABORTED})) << Hex(errs[0].full);
  EXPECT_TRUE(b.to(MMI, APPI_SMS_SEND_MSG_PDU_CNF).empty());
  p_RtkProcessTracePoint2 = Prev();
  EXPECT_EQ(Transmits(), 1u);  // the timer was stopped: no retransmission
}

TEST(SpmInit, AMessageArrivingBeforeEfSmsAndEfSmsrAreSettledWaits) {
  sim_rig::CardRig card(pin_off(), SAP, "", false);
  power_rig::Rig& rig = card.rig;
  power_rig::record_process(PROCESS_CMR);  // the test plays the router
  // The parameter store and the file volume (the handset's message store loads from it) as the
  // environment manager starts them.
  rig.send(ENV, PROCESS_FMM, MOBI_FMM_INIT_START_MODE_IND, {0});
  rig.run_for(board::from_ms(100));
  mount_volume(rig);
  Watch();
  // Bearer, then the RP message behind its length: centre +123456, a DELIVER "hello".
  const Bytes rp = {0x04, 0x91, 0x21, 0x43, 0x65, 0x04, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x21,
                    0x30, 0x11, 0x51, 0x23, 0x04, 0x48, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06};
  Bytes ind = {CMR_SMS_BEARER_CS, static_cast<u8>(rp.size())};
  ind.insert(ind.end(), rp.begin(), rp.end());
  rig.send(PROCESS_CMR, SPM, CAPI_SMS_RECEIVE_IND, ind);
  rig.run_for(board::from_ms(100));
  rig.send(ENV, PROCESS_ACC, MOBI_ENV_START_IND, {0});
  rig.run_for(board::from_s(20));
  p_RtkProcessTracePoint2 = Prev();
  // The answer to the network comes after both EF SMS (23) and EF SMSR (26) are read.
  const std::vector<u8>& o = Order();
  const auto at = [&o](u8 v) { return std::find(o.begin(), o.end(), v) - o.begin(); };
  ASSERT_LT(at(0), static_cast<long>(o.size()));
  EXPECT_GT(at(0), at(23));
  EXPECT_GT(at(0), at(26));
  const auto rsp = rig.received_by(PROCESS_CMR);
  std::size_t acks = 0;
  for (const auto& r : rsp)
    if (r.type == CAPI_SMS_RECEIVE_RSP) ++acks;
  EXPECT_EQ(acks, 1u);
  // The message reached the AT customisation process as received (status 3).
  std::size_t pdus = 0;
  for (const auto& r : rig.received_by(PROCESS_ATPCTM))
    if (r.type == APPI_SMS_RECEIVE_MSG_PDU_IND) {
      ++pdus;
      EXPECT_EQ(spv_at(r, offsetof(t_spm_AppiReceiveMsgPduInd, v_MessageStatus)), SPM_STATUS_TO_BE_READ);
    }
  EXPECT_EQ(pdus, 1u);
  // A message that does not decode (its TP-UDL beyond its octets): RP-ERROR 111 (protocol
  // error), a report, no indication.
  Bytes bad = ind;
  bad[bad.size() - 6] = 0x40;  // TP-UDL 64 with 5 octets behind it
  rig.clear();
  rig.send(PROCESS_CMR, SPM, CAPI_SMS_RECEIVE_IND, bad);
  rig.run_for(board::from_s(1));
  EXPECT_TRUE(rig.has_report(0x63030300u | SPM_ERR_TRUNCATED));
  std::vector<Bytes> answers;
  for (const auto& r : rig.received_by(PROCESS_CMR))
    if (r.type == CAPI_SMS_RECEIVE_RSP) answers.push_back(Bytes(r.full.begin(), r.full.begin() + 2));
  EXPECT_EQ(answers, (std::vector<Bytes>{{SPM_CAUSE_SELECT_SMS, 111}}));
  for (const auto& r : rig.received_by(PROCESS_ATPCTM)) EXPECT_NE(r.type, APPI_SMS_RECEIVE_MSG_PDU_IND);
}

}  // namespace
