// The SMS supervisor's reception on the booted handset: where a received message goes (the SIM,
// the handset's store, the WAP bearer, the user interface's settings), the answer to the network
// and the message-waiting indications. The RP messages are built after GSM 03.40 / 04.11; the
// over-the-air settings messages carry the user data of Kannel's sendota output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "appl_trace.h"
#include "gfl.h"
#include "hfd2pro.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lksmsme.h"
#include "sms.h"
#include "spvmsgi.h"
#include "spm_rig.h"
#include "tshark.h"
#include "wap1eep.h"

namespace {

using namespace spm_test;

// The push acceptance as the browser's settings hold it (blocks 0x1311 and 0x1312 of the
// parameter store's RAM image), with their rule registered as the WAP task's start does.
void SetPushAcceptance(std::uint8_t vp_Mode, const char* pp_Centre) {
  spm9_SetWapPushFilter(wap1_60CheckSpamPushMessage);
  u8* mode = hfd2_30ReadBlockNameInRamImage(WAP_BLOCK_PUSH);
  u8* centre = hfd2_30ReadBlockNameInRamImage(WAP_BLOCK_PUSH_CENTRE);
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(centre, nullptr);
  *mode = vp_Mode;
  std::memset(centre, 0, WAP_PUSH_CENTRE_SIZE);
  std::memcpy(centre, pp_Centre, strnlen(pp_Centre, WAP_PUSH_CENTRE_SIZE - 1));
}

const std::string k_Hello = "05 e8 32 9b fd 06";  // "hello", GSM 7-bit

// Percent-decoding of Kannel's sendota output.
Bytes percent(const std::string& s) {
  Bytes b;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      b.push_back(static_cast<std::uint8_t>(s[i] == '+' ? ' ' : s[i]));
    }
  }
  return b;
}
// The first message of Kannel's browser-settings push (port 49999) and of its OMA
// provisioning push (port 2948, reference 8).
const char* k_OtaUdh = "%0B%05%04%C3O%C0%02%00%03%07%02%01";
const char* k_OtaData =
    "%01%06%2C%1F*application%2Fx-wap-prov.browser-settings%00%81%EA%01%01j%00E%C6%06%01%87%12E%01%87%13%11%0310.0.0."
    "1%00%01%87%14a%01";
const char* k_ProvUdh = "%0B%05%04%0B%84%0B%84%00%03%08%02%01";
const char* k_ProvData =
    "%01%06%2F%1F-%B6%91%81%92284B0D8A1A99C37EB9A4CAF36D2662B5D606A51E%00%03%0Bj%00%C5F%01%C6U%01%87%11%06%03GPRS1%00"
    "%01";

// An 8-bit class-1 DELIVER with a header (TP-UDHI) from its UDH and data octets.
Bytes push(const Bytes& udh, const Bytes& data) {
  Bytes ud = udh;
  ud.insert(ud.end(), data.begin(), data.end());
  return deliver(0x44, 0x00, 0xF5, hex({static_cast<std::uint8_t>(ud.size())}) + hex(ud));
}
Bytes with_ref(Bytes udh, std::uint8_t ref) {
  udh[9] = ref;
  return udh;
}

struct Outcome {
  std::vector<Bytes> answers;  // to the network
  std::size_t indications, sim_writes, waiting;
};
Outcome outcome(SpmRig& s) {
  return {s.rp_answers(), s.to(MMI, APPI_SMS_RECEIVE_MSG_IND).size(), s.sms_updates().size(),
          s.to(MMI, APPI_SMS_WAITING_IND).size()};
}
const Bytes k_Ack = {0, 0};

TEST(SpmReceive, ClassPidAndWaitingGroupDecideWhereTheMessageGoes) {
  struct Case {
    const char* what;
    std::uint8_t pid, dcs;
    std::size_t indications, sim_writes, waiting;
  };
  const std::vector<Case> cases = {
      {"class 0: shown, not stored", 0x00, 0xF0, 1, 0, 0},
      {"short message type 0: acknowledged only", 0x40, 0x00, 0, 0, 0},
      {"discard group, voice set: indicated, not stored", 0x00, 0xC8, 1, 0, 1},
      {"store group, voice set: on the card", 0x00, 0xD8, 1, 1, 1},
      {"class 1: the handset's store", 0x00, 0xF1, 1, 0, 0},
      {"no class: on the card", 0x00, 0x00, 1, 1, 0},
      {"SIM data download without the service: an ordinary class-2 message", 0x7F, 0xF6, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    s.deliver(deliver(0x04, c.pid, c.dcs, c.dcs == 0xF6 ? "01 41" : k_Hello));
    const Outcome o = outcome(s);
    EXPECT_EQ(o.answers, std::vector<Bytes>{k_Ack});
    EXPECT_EQ(o.indications, c.indications);
    EXPECT_EQ(o.sim_writes, c.sim_writes);
    EXPECT_EQ(o.waiting, c.waiting);
    if (c.sim_writes == 1) {
      EXPECT_EQ(s.sms_updates()[0].substr(4, 6), "0104b0");  // record 1, 176 octets
      EXPECT_EQ(s.sms_updates()[0].substr(10, 2), "03");     // to be read
      const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(body_of<t_spm_AppiReceiveMsgInd>(ind[0]).v_PosInSim, 1);
      EXPECT_EQ(a_spm_RecordImage[0].v_Status, SPM_STATUS_TO_BE_READ);
    }
    if (c.dcs == 0xD8) {
      EXPECT_EQ(a_spm_NbToBeReadByType[1], 1);  // voice
    }
  }
}

TEST(SpmReceive, AClassTwoMessageOnAFullCardGoesToTheHandsetStoreAndIsAcknowledged) {
  std::string data;
  for (int i = 0; i < 10; ++i)
    data += sms_record(0x01, "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06");
  SpmRig s(with_data(pin_off(), "6f3c", data));
  s.deliver(deliver(0x04, 0x00, 0xF2, k_Hello));
  const Outcome o = outcome(s);
  EXPECT_EQ(o.answers, std::vector<Bytes>{k_Ack});
  ASSERT_EQ(o.indications, 1u);
  EXPECT_EQ(body_of<t_spm_AppiReceiveMsgInd>(s.to(MMI, APPI_SMS_RECEIVE_MSG_IND)[0]).v_ExtendedMsg, SPM_EXT_HANDSET);
  EXPECT_EQ(o.sim_writes, 0u);
  EXPECT_TRUE(s.binary_updates().empty());  // EF SMSS still says there is room
}

// The three records of the test card's EF SMS, each a read message.
std::string FullCard() {
  std::string full;
  for (int i = 0; i < 3; ++i)
    full += sms_record(0x01, "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06");
  return full;
}

TEST(SpmReceive, WithTheCardFullTheHandsetStoreTakesWhatWouldGoOnTheCard) {
  struct Case {
    const char* what;
    Bytes rp;
    std::size_t reports;  // APPI_SMS_RECEIVE_STATUS_REPORT_IND
  };
  const std::vector<Case> cases = {
      {"no class", deliver(0x04, 0x00, 0x00, k_Hello), 0},
      {"class 1", deliver(0x04, 0x00, 0xF1, k_Hello), 0},
      {"class 2", deliver(0x04, 0x00, 0xF2, k_Hello), 0},
      {"class 3", deliver(0x04, 0x00, 0xF3, k_Hello), 0},
      {"a status report", unhex("04 91 21 43 65 06 2a 04 81 21 43 21 30 11 51 23 04 48 21 30 11 51 23 14 48 00"), 1},
  };
  const std::string full = FullCard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(with_data(pin_off(), "6f3c", full));
    s.deliver(c.rp);
    const Outcome o = outcome(s);
    // RP-ACK (GSM 04.11 7.3.3): kept in the handset, so no memory-capacity cause and EF SMSS
    // (GSM 11.11 10.5.7) left saying there is room.
    EXPECT_EQ(o.answers, std::vector<Bytes>{k_Ack});
    EXPECT_EQ(o.sim_writes, 0u);
    EXPECT_TRUE(s.binary_updates().empty());
    const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(ind.size(), 1u);  // indicated once
    const auto m = body_of<t_spm_AppiReceiveMsgInd>(ind[0]);
    EXPECT_EQ(m.v_ExtendedMsg, SPM_EXT_HANDSET);
    EXPECT_EQ(m.v_PosInSim, 0);
    const auto sr = s.to(MMI, APPI_SMS_RECEIVE_STATUS_REPORT_IND);
    ASSERT_EQ(sr.size(), c.reports);
    if (c.reports == 1) {
      EXPECT_EQ(body_of<t_spm_AppiReceiveStatusReportInd>(sr[0]).v_SRPosInSim, 0);
    }
    // The handset's store keeps it (a report too): its record reads back as the network sent it,
    // behind its status (3 a message to be read, 27 a report to be read; GSM 11.11 10.5.3).
    ASSERT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 1u);
    u8 rec[SPM_PDU_SIZE];
    ASSERT_TRUE(sms_me_ReadSlot(0, rec));
    Bytes want = c.rp;
    want.insert(want.begin(), c.reports == 1 ? SPM_STATUS_SR_TO_BE_READ : SPM_STATUS_TO_BE_READ);
    EXPECT_EQ(hex(Bytes(rec, rec + want.size())), hex(want));
  }
}

// A class-2 message (GSM 03.38: SIM-specific) kept on the card is read back after its UPDATE
// RECORD (GSM 11.11 9.2.5 / 9.2.4: READ RECORD of the same record, absolute mode) and its image
// is the card's record; then RP-ACK and the indication with the record. A message of no class
// is written only.
TEST(SpmReceive, AClassTwoMessageOnTheCardIsReadBackBeforeItIsAcknowledged) {
  struct Case {
    const char* what;
    std::uint8_t dcs;
    std::vector<std::string> record_commands;  // EF SMS record 1: UPDATE (a0dc) and READ (a0b2) RECORD
  };
  const std::vector<Case> cases = {
      {"class 2", 0xF2, {"a0dc0104b0", "a0b20104b0"}},
      {"no class", 0x00, {"a0dc0104b0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    s.deliver(deliver(0x04, 0x00, c.dcs, k_Hello));
    std::vector<std::string> commands;
    for (const std::string& a : s.b.card->apdus)
      if ((a.rfind("a0dc", 0) == 0 || a.rfind("a0b2", 0) == 0) && a.size() >= 10 && a.substr(8, 2) == "b0")
        commands.push_back(a.substr(0, 10));
    EXPECT_EQ(commands, c.record_commands);
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(body_of<t_spm_AppiReceiveMsgInd>(ind[0]).v_PosInSim, 1);
    const t_spm_RecordImage& im = a_spm_RecordImage[0];
    EXPECT_EQ(im.v_Status, SPM_STATUS_TO_BE_READ);
    EXPECT_EQ(im.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_DCS.v_Class, c.dcs == 0xF2 ? 2 : SPM_NO_CLASS);
    EXPECT_EQ(a_spm_NbToBeReadByType[0], 1);  // one text message to be read
  }
}

// The supervisor hands each message it keeps on the card to the messaging application's record
// registered with it: the record's image, its number and the card's storage (0). With none
// registered the message is kept and announced all the same.
TEST(SpmReceive, AMessageKeptOnTheCardIsHandedToTheRegisteredMessagingApplication) {
  static std::vector<std::pair<std::uint8_t, std::uint8_t>> inserted;
  static const t_spm_MessagingApp scratch = {nullptr,
                                             [](const void* pp_Image, u8 vp_Position, u8 vp_Storage) {
                                               if (pp_Image != nullptr) inserted.push_back({vp_Position, vp_Storage});
                                             },
                                             nullptr, nullptr};
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "registered" : "none registered");
    inserted.clear();
    SpmRig s(pin_off());
    spm9_SetMessagingApp(registered ? &scratch : nullptr);
    s.deliver(deliver(0x04, 0x00, 0x00, k_Hello));
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(ind.size(), 1u);
    ASSERT_EQ(body_of<t_spm_AppiReceiveMsgInd>(ind[0]).v_PosInSim, 1);
    if (registered)
      EXPECT_EQ(inserted, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 0}}));
    else
      EXPECT_TRUE(inserted.empty());
    spm9_SetMessagingApp(nullptr);
  }
}

// The operators' SIM data downloads (settings; none by default) on the card's IMSI 001 01: a
// class-2 message the first operator's service sends (replace type 1, TP-DCS 0xF6, its number
// first) is kept on the card as any, and the access process is told to read files 11, 12 and 17
// again (the refresh form: file change, count, indexes); the second operator's (">pers",
// alphanumeric TP-OA of GSM 03.40 9.1.2.5) is acknowledged without a word to the user and its
// record emptied again once stored (file 46 to read again). Another network's card, or no
// setting, leaves them ordinary messages, whose storing names the files of an ordinary message.
TEST(SpmReceive, OperatorDataDownloadsTellTheAccessProcessWhichFilesChanged) {
  const std::string k_Centre = "04 91 21 43 65", k_Scts = "21 30 11 51 23 04 48";
  const std::string first = k_Centre + "04 0d 91 94 21 43 65 87 09 f1 41 f6" + k_Scts + "01 41";
  const std::string second = k_Centre + "04 09 d0 3e 78 59 3e 07 00 f2" + k_Scts + k_Hello;
  struct Case {
    const char* what;
    std::string rp;
    t_spm_OperatorDownload setting;
    Bytes stored_ind;                     // SPV_SMS_STORED_IND's body (empty: none)
    std::vector<std::string> record_one;  // the UPDATE RECORDs of EF SMS record 1: their status octets
    std::size_t indications;
  };
  const std::vector<Case> cases = {
      {"the first operator's download", first, {"+4912345678", 0x00F1, 0x10}, {1, 3, 11, 12, 17}, {"03"}, 1},
      {"the second operator's download", second, {"", 0x00F1, 0x10}, {1, 1, 46}, {"03", "00"}, 0},
      // Ordinary messages: 139 (no file), the call meter and its maximum (38, 37).
      {"the first operator's message on another network's card",
       first,
       {"+4912345678", 0x05F5, 0x20},
       {1, 3, 139, 38, 37},
       {"03"},
       1},
      {"the second operator's message without the setting", second, {"", 0, 0}, {1, 3, 139, 38, 37}, {"03"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    const std::size_t k = c.rp == first ? 0 : 1;
    a_spm_OperatorDownloads[k] = c.setting;
    s.deliver(unhex(c.rp));
    s.rig().run_for(board::from_s(10));  // the access process's reading of the files ends
    a_spm_OperatorDownloads[k] = {};
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    const auto ind = s.to(ACC, SPV_SMS_STORED_IND);
    if (c.stored_ind.empty()) {
      EXPECT_TRUE(ind.empty());
    } else {
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(appi(ind[0], c.stored_ind.size()), c.stored_ind);
    }
    std::vector<std::string> statuses;
    for (const std::string& a : s.sms_updates())
      if (a.substr(4, 2) == "01") statuses.push_back(a.substr(10, 2));
    EXPECT_EQ(statuses, c.record_one);
    EXPECT_EQ(s.to(MMI, APPI_SMS_RECEIVE_MSG_IND).size(), c.indications);
    EXPECT_EQ(a_spm_RecordImage[0].v_Status, c.indications == 1 ? SPM_STATUS_TO_BE_READ : SPM_STATUS_FREE);
  }
}

// A handset whose file volume never mounted cannot load its message store (its file can be
// neither read nor written): what the supervisor would store is refused with RP-ERROR 111
// (protocol error, GSM 04.11 8.2.5.4), not indicated and written nowhere, so the network keeps
// it and delivers it again. With the volume mounted the same message is acknowledged and kept
// in the handset's store (or on the card).
TEST(SpmReceive, WhileTheHandsetStoreCannotLoadAMessageToKeepIsRefused) {
  struct Case {
    const char* what;
    std::uint8_t dcs;
    bool card_full;
    std::size_t handset_kept, sim_writes;  // with the volume mounted
  };
  const std::vector<Case> cases = {
      {"class 1, room on the card", 0xF1, false, 1, 0},
      {"class 2, the card full", 0xF2, true, 1, 0},
      {"no class, the card full", 0x00, true, 1, 0},
      {"no class, room on the card", 0x00, false, 0, 1},
  };
  const std::string full = FullCard();
  for (const Case& c : cases) {
    for (bool volume : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (volume ? ", volume mounted" : ", no volume"));
      SpmRig s(c.card_full ? with_data(pin_off(), "6f3c", full) : pin_off(), 2, {}, "", volume);
      EXPECT_EQ(sms3_72InitDone(), volume);
      s.deliver(deliver(0x04, 0x00, c.dcs, k_Hello));
      const Outcome o = outcome(s);
      if (!volume) {
        EXPECT_EQ(o.answers, (std::vector<Bytes>{{SPM_CAUSE_SELECT_SMS, 111}}));
        EXPECT_EQ(o.indications, 0u);
        EXPECT_EQ(o.sim_writes, 0u);
        EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 0u);
        continue;
      }
      EXPECT_EQ(o.answers, std::vector<Bytes>{k_Ack});
      EXPECT_EQ(o.indications, 1u);
      EXPECT_EQ(o.sim_writes, c.sim_writes);
      EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), c.handset_kept);
      if (c.handset_kept == 1) {
        EXPECT_EQ(ga_sms_MeStatus[0], SPM_STATUS_TO_BE_READ);
      }
    }
  }
}

// The file volume filled up by another file (written until the volume has no room left), so
// that a whole-file rewrite of the store's file fails; `room` removes that file again.
void fill_volume(SpmRig& s, bool room) {
  bool done = false;
  s.rig().call_in(sim_rig::kClient, [room, &done] {
    if (room) {
      gfl05_04Remove("/app/filler");
    } else if (t_gfl_FILE* f = gfl02_02Fopen("/app/filler", "wb")) {
      static u8 chunk[4096];
      std::memset(chunk, 0x55, sizeof chunk);
      while (gfl02_04Fwrite(chunk, 1, sizeof chunk, f) == static_cast<t_gfl_size_t>(sizeof chunk)) {
      }
      gfl02_01Fclose(f);
    }
    done = true;
  });
  for (int i = 0; i < 300 && !done; ++i) s.rig().run_for(board::from_s(1));
  ASSERT_TRUE(done);
}

// A message (or a status report) handed to the handset's store is acknowledged only once the
// store has written it to its file: a write the full volume refuses keeps it nowhere, so the
// network hears RP-ERROR 111 (GSM 04.11 8.2.5.4) and delivers it again; the AT side then learns
// of no "ME" index. The next delivery, the volume with room again, is kept and acknowledged.
TEST(SpmReceive, AMessageTheHandsetStoreCannotWriteIsRefusedAndKeptWhenSentAgain) {
  const Bytes message = deliver(0x04, 0x00, 0xF1, k_Hello);  // class 1: the handset's store
  // A status report (GSM 03.40 9.2.2.3) on a full card: the handset's store keeps it too.
  const Bytes report = unhex("04 91 21 43 65 06 2a 04 81 21 43 21 30 11 51 23 04 48 21 30 11 51 23 14 48 00");
  struct Case {
    const char* what;
    Bytes rp;
    bool write_fails;
    Bytes answer;
    std::size_t kept, me_indications;  // slots used, APPI_SMS_RECEIVE_MSG_ME_PDU_IND to the AT side
  };
  const Bytes k_Refused = {SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR};
  const std::vector<Case> cases = {
      {"a message, the file written", message, false, k_Ack, 1, 1},
      {"a message, the file write refused (the volume full)", message, true, k_Refused, 0, 0},
      {"a report, the file written", report, false, k_Ack, 1, 0},
      {"a report, the file write refused (the volume full)", report, true, k_Refused, 0, 0},
  };
  const std::string full = FullCard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool is_report = c.rp == report;
    SpmRig s(is_report ? with_data(pin_off(), "6f3c", full) : pin_off());
    ASSERT_TRUE(sms3_72InitDone());  // loaded from its file
    if (c.write_fails) {
      fill_volume(s, false);
      s.rig().clear();
    }
    s.deliver(c.rp);
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{c.answer});
    EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), c.kept);
    EXPECT_EQ(s.to(PROCESS_ATPCTM, APPI_SMS_RECEIVE_MSG_ME_PDU_IND).size(), c.me_indications);
    EXPECT_EQ(s.sms_updates().size(), 0u);    // never on the card
    EXPECT_TRUE(s.binary_updates().empty());  // EF SMSS: no memory-capacity flag
    if (!c.write_fails) continue;
    // The volume has room again; the network sends it again.
    fill_volume(s, true);
    s.rig().clear();
    s.deliver(c.rp);
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 1u);
    const auto me = s.to(PROCESS_ATPCTM, APPI_SMS_RECEIVE_MSG_ME_PDU_IND);
    ASSERT_EQ(me.size(), is_report ? 0u : 1u);
    if (!is_report) {
      EXPECT_EQ(body_of<t_spm_AppiReceiveMsgPduInd>(me[0]).v_PosInSim, 1);
    }
  }
}

// Where a message goes when the handset's store is full too (its RAM image, sms.h): class 1
// (and no class) prefers the handset and falls back on the card; with both full the network
// hears RP-ERROR 22 (memory capacity exceeded, GSM 04.11 8.2.5.4, as tshark names it) and
// EF SMSS's memory flag (GSM 11.11 10.5.7, octet 2) becomes 0xFE. The indication names where
// the message went (v_ExtendedMsg: 0 card, 1 handset, 2 class 2 with no room, 3 no room).
TEST(SpmReceive, WithTheHandsetStoreFullTooTheCardOrNothingTakesTheMessage) {
  struct Case {
    const char* what;
    std::uint8_t dcs;
    bool card_full, handset_full;
    Bytes answer;
    std::size_t sim_writes;
    std::uint8_t extended;
  };
  const Bytes k_Exceeded = {SPM_CAUSE_SELECT_SMS, SPM_RP_MEMORY_EXCEEDED};
  const std::vector<Case> cases = {
      {"class 1, room in the handset: kept there", 0xF1, false, false, k_Ack, 0, SPM_EXT_HANDSET},
      {"class 1, handset full: on the card", 0xF1, false, true, k_Ack, 1, SPM_EXT_SIM},
      {"no class, handset full: on the card", 0x00, false, true, k_Ack, 1, SPM_EXT_SIM},
      {"class 2, card full, room in the handset: kept there", 0xF2, true, false, k_Ack, 0, SPM_EXT_HANDSET},
      {"class 2, both full", 0xF2, true, true, k_Exceeded, 0, SPM_EXT_CLASS2_SIM_FULL},
      {"class 1, both full", 0xF1, true, true, k_Exceeded, 0, SPM_EXT_NO_ROOM},
  };
  const std::string full = FullCard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string records = full;
    if (!c.card_full) records += sms_record(0x00, "");
    SpmRig s(with_data(pin_off(), "6f3c", records));
    if (c.handset_full) std::memset(ga_sms_MeStatus, SPM_STATUS_READ, sizeof ga_sms_MeStatus);
    s.deliver(deliver(0x04, 0x00, c.dcs, k_Hello));
    const Outcome o = outcome(s);
    EXPECT_EQ(o.answers, std::vector<Bytes>{c.answer});
    EXPECT_EQ(o.sim_writes, c.sim_writes);
    const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(body_of<t_spm_AppiReceiveMsgInd>(ind[0]).v_ExtendedMsg, c.extended);
    const auto smss = s.binary_updates();
    if (c.answer == k_Exceeded) {
      ASSERT_EQ(smss.size(), 1u);
      EXPECT_EQ(smss[0].substr(2, 2), "fe");
      if (tshark::present()) {
        // The RP-ERROR (MS to network, GSM 04.11 7.3.4) the router builds from the cause.
        const std::string f =
            tshark::read_pdus({{0x04, 0x01, 0x01, o.answers[0][1]}}, "gsm_a_rp", "-T fields -e gsm_a.rp.cause");
        EXPECT_EQ(f.substr(0, 2), "22");
        EXPECT_NE(tshark::dissect({0x04, 0x01, 0x01, o.answers[0][1]}, "gsm_a_rp").find("Memory capacity exceeded"),
                  std::string::npos);
      }
    } else {
      EXPECT_TRUE(smss.empty());
    }
  }
}

TEST(SpmReceive, ASegmentBeyondTwelveIsKeptAsAMessageOfItsOwn) {
  SpmRig s(pin_off());
  // 8-bit data with a concatenation element: reference 0x2A, 14 parts, part 13.
  s.deliver(deliver(0x44, 0x00, 0x04, "08 05 00 03 2a 0e 0d 41 42"));
  const Outcome o = outcome(s);
  EXPECT_EQ(o.answers, std::vector<Bytes>{k_Ack});
  EXPECT_EQ(o.sim_writes, 1u);
  EXPECT_EQ(a_spm_RecordImage[0].v_Status, SPM_STATUS_TO_BE_READ);
  EXPECT_EQ(a_spm_RecordImage[0].v_WhichInfo & SPM_INFO_CONCAT, 0);
}

TEST(SpmReceive, WapPushAndOverTheAirSettingsFollowThePushAcceptanceMode) {
  struct Case {
    const char* what;
    Bytes rp;
    std::uint8_t mode;
    const char* accepted;
    std::size_t wap, ota;
  };
  const Bytes ota = push(percent(k_OtaUdh), percent(k_OtaData));
  const Bytes prov = push(percent(k_ProvUdh), percent(k_ProvData));
  // The same push with an X-Wap-Application-Id header (0xAF, GSM/WAP WSP 8.4.2.54): no settings.
  Bytes app_id = percent(k_ProvData);
  app_id.insert(app_id.begin() + 3, {0xAF, 0x84});
  app_id[2] = static_cast<std::uint8_t>(app_id[2] + 2);
  const std::vector<Case> cases = {
      {"settings, every push accepted", ota, WAP_PUSH_MESSAGE_ALL, "", 0, 1},
      {"settings, pushes refused", ota, WAP_PUSH_MESSAGE_NEVER, "", 0, 0},
      {"settings from the accepted centre", ota, WAP_PUSH_MESSAGE_OPTIONAL, "+123456", 0, 1},
      {"settings from a foreign centre", ota, WAP_PUSH_MESSAGE_OPTIONAL, "+99999", 0, 0},
      {"provisioning push on 2948", prov, WAP_PUSH_MESSAGE_ALL, "", 1, 1},
      {"push on 2948 refused", prov, WAP_PUSH_MESSAGE_NEVER, "", 0, 0},
      {"push with an application id", push(percent(k_ProvUdh), app_id), WAP_PUSH_MESSAGE_ALL, "", 1, 0},
      {"push in text", deliver(0x04, 0x00, 0x00, "04 af d7 95 08"), WAP_PUSH_MESSAGE_ALL, "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    SetPushAcceptance(c.mode, c.accepted);
    s.deliver(c.rp);
    SetPushAcceptance(WAP_PUSH_MESSAGE_ALL, "");
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    EXPECT_EQ(s.to(PROCESS_WNET, APPI_SMS_RECEIVE_MSG_WAP_IND).size(), c.wap);
    const auto o = s.to(MMI, APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND);
    EXPECT_EQ(o.size(), c.ota);
    EXPECT_TRUE(s.sms_updates().empty());  // never in EF SMS
    EXPECT_TRUE(s.to(MMI, APPI_SMS_RECEIVE_MSG_IND).empty());
    if (!o.empty() && c.rp == ota) {
      // The user data as received: the header first.
      const auto b = appi(o[0], 13);
      EXPECT_EQ(Bytes(b.begin() + 1, b.end()), percent(k_OtaUdh));
    }
  }
}

// The supervisor's application traces of a reception: every received message under "INCOMING SMS"
// (its length octet, then the RP message as it came), a WAP push by port that passes the push
// filter under "SPM RECEIVE WAP PUSH" and, when it is a settings message's segment, "SPM RECEIVE
// MMS OTA" too.
TEST(SpmReceive, AReceptionIsTracedAndAPushByPortNamedInTheTrace) {
  struct Case {
    const char* what;
    Bytes rp;
    std::uint8_t mode;
    std::vector<std::string> titles;
  };
  const Bytes prov = push(percent(k_ProvUdh), percent(k_ProvData));
  // With an X-Wap-Application-Id header (0xAF, WAP WSP 8.4.2.54): a push, no settings.
  Bytes app_id = percent(k_ProvData);
  app_id.insert(app_id.begin() + 3, {0xAF, 0x84});
  app_id[2] = static_cast<std::uint8_t>(app_id[2] + 2);
  const std::vector<Case> cases = {
      {"an ordinary message", deliver(0x04, 0x00, 0x00, k_Hello), WAP_PUSH_MESSAGE_ALL, {"INCOMING SMS"}},
      {"a provisioning push on 2948",
       prov,
       WAP_PUSH_MESSAGE_ALL,
       {"INCOMING SMS", "SPM RECEIVE WAP PUSH", "SPM RECEIVE MMS OTA"}},
      {"a push on 2948 not for settings",
       push(percent(k_ProvUdh), app_id),
       WAP_PUSH_MESSAGE_ALL,
       {"INCOMING SMS", "SPM RECEIVE WAP PUSH"}},
      {"a push refused", prov, WAP_PUSH_MESSAGE_NEVER, {"INCOMING SMS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    SetPushAcceptance(c.mode, "");
    const appl_trace::Traces traces(PROCESS_SPM);
    s.deliver(c.rp);
    SetPushAcceptance(WAP_PUSH_MESSAGE_ALL, "");
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
    const auto got = traces.records();
    // A record of a title alone is all text up to its NUL (the reader shows it as the record's
    // data); a dump's title is the text part in front of its data.
    std::vector<std::string> titles;
    for (const auto& r : got) {
      const auto& t = r.text.empty() ? r.data : r.text;
      titles.emplace_back(t.begin(), std::find(t.begin(), t.end(), 0));
    }
    EXPECT_EQ(titles, c.titles);
    ASSERT_FALSE(got.empty());
    Bytes want = {static_cast<std::uint8_t>(c.rp.size())};
    want.insert(want.end(), c.rp.begin(), c.rp.end());
    EXPECT_EQ(hex(got[0].data), hex(want));
    for (std::size_t i = 1; i < got.size(); ++i) {
      EXPECT_TRUE(got[i].text.empty());
      EXPECT_EQ(got[i].data.size(), c.titles[i].size() + 1);  // the title and its NUL, nothing more
    }
  }
}

TEST(SpmReceive, AFourthTrackedSettingsMessageIsNotRecognised) {
  SpmRig s(pin_off());
  for (std::uint8_t ref = 1; ref <= 4; ++ref) s.deliver(push(with_ref(percent(k_ProvUdh), ref), percent(k_ProvData)));
  EXPECT_EQ(s.to(PROCESS_WNET, APPI_SMS_RECEIVE_MSG_WAP_IND).size(), 4u);
  EXPECT_EQ(s.to(MMI, APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND).size(), 3u);
  // The second part of the first message is still followed.
  Bytes second = with_ref(percent(k_ProvUdh), 1);
  second[11] = 2;
  s.deliver(push(second, unhex("0e 06 03")));
  EXPECT_EQ(s.to(MMI, APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND).size(), 4u);
}

TEST(SpmReceive, AVoiceMailIndicationOnLineTwoWritesEfVmwiOnce) {
  // EF VMWI (CPHS 4.2 B.4.2): voice line 1 and 2 cleared, fax and data cleared.
  SpmRig s(with_data(pin_off(), "6f11", "5555"));
  // A CPHS voice-mail indication: originator 0xD0 with four semi-octets, 0x91 set on line 2.
  const Bytes rp = unhex("04 91 21 43 65 04 04 d0 91 00 00 00 21 30 11 51 23 04 48 01 20");
  s.deliver(rp);
  EXPECT_EQ(s.binary_updates(), (std::vector<std::string>{"a555"}));
  EXPECT_EQ(v_spm_VoiceWaitingIndicator, 0xA5);
  s.deliver(rp);
  EXPECT_EQ(s.binary_updates().size(), 1u);  // no change, no write
  EXPECT_EQ(s.to(MMI, APPI_SMS_WAITING_IND).size(), 2u);
}

TEST(SpmReceive, AStatusReportIsMatchedToItsMessageAndStored) {
  // Record 1: a sent SUBMIT to 1234 with TP-MR 0x2A.
  SpmRig s(with_data(
      pin_off(), "6f3c",
      sms_record(0x05, "0491214365 11 2a 04812143 0000 a7 05e8329bfd06") + sms_record(0, "") + sms_record(0, "")));
  // A STATUS-REPORT for TP-MR 0x2A (GSM 03.40 9.2.2.3): delivered (TP-ST 0).
  s.deliver(unhex("04 91 21 43 65 06 2a 04 81 21 43 21 30 11 51 23 04 48 21 30 11 51 23 14 48 00"));
  EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{k_Ack});
  ASSERT_EQ(s.sms_updates().size(), 1u);
  EXPECT_EQ(s.sms_updates()[0].substr(4, 2), "02");
  const auto sr = s.to(MMI, APPI_SMS_RECEIVE_STATUS_REPORT_IND);
  ASSERT_EQ(sr.size(), 1u);
  const auto r = body_of<t_spm_AppiReceiveStatusReportInd>(sr[0]);
  EXPECT_EQ(r.v_PosInSim, 1);
  EXPECT_EQ(r.v_SRPosInSim, 2);
  EXPECT_EQ(r.s_SRTPDU.v_MsgRef, 0x2A);
  EXPECT_EQ(a_spm_RecordImage[1].v_Status, SPM_STATUS_SR_TO_BE_READ);
}

// The card's UPDATE RECORDs as tshark's gsm_sim reads the SIM log: the file the last SELECT
// named and the record number, "6f47/1".
std::vector<std::string> RecordUpdates(const std::string& pcap) {
  std::vector<std::string> out;
  const auto rows = tshark::fields(pcap, "gsm_sim", "-e gsm_sim.apdu.ins -e gsm_sim.file_id -e gsm_sim.record_nr");
  std::string file;
  for (const std::string& row : rows) {
    const std::size_t a = row.find('\t'), b = row.find('\t', a + 1);
    const std::string ins = row.substr(0, a), fid = row.substr(a + 1, b - a - 1), rec = row.substr(b + 1);
    if (ins == "0xa4" && !fid.empty()) file = fid.rfind("0x", 0) == 0 ? fid.substr(2) : fid;
    if (ins == "0xdc") out.push_back(file + "/" + rec);
  }
  return out;
}

TEST(SpmReceive, AStoredStatusReportIsLinkedInEfSmsrToItsMessage) {
  // Record 1: a sent SUBMIT asking for a status report (TP-SRR), TP-MR 0x2A; the card's EF SMSR
  // records hold no link (GSM 11.11 10.5.5).
  SpmRig s(with_data(pin_off(), "6f3c",
                     sms_record(0x05, "0491214365 31 2a 04812143 0000 a7 05e8329bfd06") + sms_record(0, "") +
                         sms_record(0, "") + sms_record(0, "")),
           2, {}, "spm_smsr.pcap");
  // Delivered (TP-ST 0), then a second report for the same message: temporarily failed (0x20).
  const std::string tpdu = "06 2a 04 81 21 43 21 30 11 51 23 04 48 21 30 11 51 23 14 48 ";
  s.deliver(unhex("04 91 21 43 65 " + tpdu + "00"));
  s.deliver(unhex("04 91 21 43 65 " + tpdu + "20"));
  EXPECT_EQ(s.rp_answers(), (std::vector<Bytes>{k_Ack, k_Ack}));
  // EF SMSR record 1 both times: the link to EF SMS record 1, the STATUS-REPORT TPDU, 0xFF.
  std::vector<std::string> smsr;
  for (const std::string& a : s.b.card->apdus)
    if (a.rfind("a0dc", 0) == 0 && a.substr(8, 2) == "1e") smsr.push_back(a.substr(0, 10 + 60));
  auto record = [&](const char* st) {
    std::string r = "a0dc01041e01" + hex(unhex(tpdu)) + st;
    r.resize(70, 'f');
    return r;
  };
  EXPECT_EQ(smsr, (std::vector<std::string>{record("00"), record("20")}));
  // After the first report the sent message's record says "status report requested, received and
  // stored in EF SMSR" (GSM 11.11 10.5.3: 0x1D), the rest of the record as it was; once only.
  std::vector<std::string> sent;
  for (const std::string& a : s.b.card->apdus)
    if (a.rfind("a0dc0104b0", 0) == 0) sent.push_back(a.substr(10, 2 * 176));
  std::string status_stored = "1d" + hex(unhex("0491214365 31 2a 04812143 0000 a7 05e8329bfd06"));
  status_stored.resize(2 * 176, 'f');
  EXPECT_EQ(sent, std::vector<std::string>{status_stored});
  if (tshark::present()) {
    const auto w = RecordUpdates("spm_smsr.pcap");
    const std::vector<std::string> tail(w.end() - std::min<std::size_t>(w.size(), 5), w.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"6f3c/2", "6f47/1", "6f3c/1", "6f3c/3", "6f47/1"}));
  }
  EXPECT_EQ(a_spm_StatusReportImage[0], 1);
  EXPECT_EQ(a_spm_StatusReportImage[1], 0xFF);  // the card's unlinked record stays as read
  EXPECT_NE(a_spm_RecordImage[0].v_WhichInfo & SPM_INFO_SR, 0);
  const auto ind = s.to(MMI, APPI_SMS_RECEIVE_STATUS_REPORT_IND);
  ASSERT_EQ(ind.size(), 2u);
  EXPECT_EQ(body_of<t_spm_AppiReceiveStatusReportInd>(ind[1]).v_SRPosInSim, 3);
  // Deleting the message leaves no link naming it: EF SMSR record 1 is emptied on the card too
  // (GSM 11.11 10.5.5: record identifier 0), after EF SMS record 1; one confirmation.
  const std::uint8_t pos = 1;
  const std::size_t before = s.b.card->apdus.size();
  s.ui(APPI_SMS_DELETE_MSG_REQ, &pos, 1);
  EXPECT_EQ(a_spm_StatusReportImage[0], 0);
  std::vector<std::string> writes;
  for (std::size_t i = before; i < s.b.card->apdus.size(); ++i) {
    const std::string& a = s.b.card->apdus[i];
    if (a.rfind("a0dc", 0) == 0) writes.push_back(a.substr(0, 10 + 2 * std::stoul(a.substr(8, 2), nullptr, 16)));
  }
  std::string deleted = "a0dc0104b000", emptied = "a0dc01041e00";
  deleted.resize(10 + 2 * 176, 'f');
  emptied.resize(10 + 2 * 30, 'f');
  EXPECT_EQ(writes, (std::vector<std::string>{deleted, emptied}));
  EXPECT_EQ(s.to(MMI, APPI_SMS_DELETE_MSG_CNF).size(), 1u);
}

}  // namespace

// The message view's text of a message the handset's store keeps (the card full): GSM 7-bit with
// its escape table (3GPP TS 23.038 6.2.1.1: 1B 28 '{', 1B 65 the euro sign, 1B 29 '}'), a
// character without an ASCII form, UCS-2 (6.2.3), 8-bit data; and its centre time stamp
// (21 30 11 51 23 04 48: 2012-03-11 15:32:40) as "dd/mm/yy hh:mm:ss".
TEST(SpmReceive, TheMessageViewShowsTheStoredTextInEachAlphabetAndTheTimeStamp) {
  struct Case {
    const char* what;
    std::uint8_t dcs;
    std::string ud;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"7-bit", 0x00, k_Hello, "hello"},
      {"7-bit escapes", 0x00, "06 1bd4a6bc4901", "{\xE2\x82\xAC}"},
      {"7-bit without ASCII form", 0x00, "02 a420", "?A"},
      {"UCS-2", 0x08, "04 03a9 0061",
       "\xCE\xA9"
       "a"},
      {"8-bit data", 0x04, "03 41 00 42", "A?B"},
  };
  const std::string full = FullCard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(with_data(pin_off(), "6f3c", full));
    s.deliver(deliver(0x04, 0x00, c.dcs, c.ud));
    ASSERT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 1u);
    char text[64], time[24];
    ASSERT_TRUE(sms3_MessageText(SMS_LOC_ME, 0, text, sizeof text, time, sizeof time));
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(std::string(time), "11/03/12 15:32:40");
    // A text room too small for the last character whole ends before it.
    char small[4];
    ASSERT_TRUE(sms3_MessageText(SMS_LOC_ME, 0, small, sizeof small, time, sizeof time));
    EXPECT_EQ(std::string(small), c.text.substr(0, std::string(small).size()));
    EXPECT_LE(std::string(small).size(), 3u);
  }
}

// The inbox over the card and the handset's store: the unread messages first, each group newest first; a
// message marked read keeps its status in the file and takes the open envelope (icon 116; 115 the
// closed one) when the boxes are built again.
TEST(SpmReceive, TheInboxPutsUnreadMessagesFirstNewestFirstAndAReadOneStaysRead) {
  const std::string full = FullCard();
  SpmRig s(with_data(pin_off(), "6f3c", full));
  // From 1111 on 2012-03-10 ("old"), 3333 on 2012-03-12 ("new"), 2222 on 2012-03-11 ("mid").
  auto from = [](const char* number, const char* day, const char* ud) {
    return unhex(std::string("04 91 21 43 65 04 04 81") + number + "00 00 21 30" + day + "51 23 04 48" + ud);
  };
  s.deliver(from("1111", "01", "03 6f3619"));
  s.deliver(from("3333", "21", "03 eef21d"));
  s.deliver(from("2222", "11", "03 ed3419"));
  ASSERT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 3u);
  auto order = [] {
    std::vector<std::pair<std::string, u16>> v;
    for (const LkAppsMessage& m : lkapps_stub_MessageList(0)) v.emplace_back(m.number, m.icon);
    return v;
  };
  sms3_BuildBoxLists();
  using Row = std::pair<std::string, u16>;
  // The card's three read messages (2012-03-11) after them.
  const Row card{"+12345678901", 116};
  EXPECT_EQ(order(), (std::vector<Row>{{"3333", 115}, {"2222", 115}, {"1111", 115}, card, card, card}));
  // "new" (slot 1) read: status 1 in the file (GSM 11.11 10.5.3), then the unread before it.
  ASSERT_TRUE(sms3_32ChangeStatusMe(1));
  EXPECT_FALSE(sms3_32ChangeStatusMe(1));  // nothing left to mark
  u8 rec[SPM_PDU_SIZE];
  ASSERT_TRUE(sms_me_ReadSlot(1, rec));
  EXPECT_EQ(rec[0], SPM_STATUS_READ);
  sms1_3MeInit();
  sms3_BuildBoxLists();
  EXPECT_EQ(order(), (std::vector<Row>{{"2222", 115}, {"1111", 115}, {"3333", 116}, card, card, card}));
  EXPECT_EQ(sms2_40GetTotalNumMsgInbox(), 6u);
}
