// RR in dedicated mode in its task (tests/support/rr/rr_rig, layer 1 a scripted peer, LAPDm and
// MM recorded): MM's messages relayed, the network's RR messages answered by GSM 04.08 3.4 and
// 8 (ciphering, channel mode modify, classmark enquiry, status, incorrect messages), the
// measurement report, SAPI 3, the release by CHANNEL RELEASE (T3110) and by MM, the link
// failure with its single indication to MM and the call re-establishment, and the channel
// changes: assignment, synchronised and non-synchronised handover (PHYSICAL INFORMATION,
// T3124) and the RR cell change order, each returning to the old channel on failure. The
// network's messages are built from the 04.08 message layouts; the uplink messages are checked
// against them and by tshark's gsm_a_dtap dissector.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"
#include "hfd2blk.h"
#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrm.h"
#include "rrm45nmi.h"
#include "rrm56msg.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rtkconf.h"
#include "tshark.h"

namespace {

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kLapdm;
using rr_rig::kMm;
using rr_rig::kPhoneParam;
using Bytes = std::vector<std::uint8_t>;
using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;
using Log = std::vector<std::string>;

constexpr std::uint16_t kCampedArfcn = 62;

std::string Hex(std::uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

std::string OpName(std::uint8_t to, std::uint16_t op) {
  struct N {
    std::uint8_t to;
    std::uint16_t op;
    const char* name;
  };
  static const N names[] = {
      {kLapdm, DL_DATA_REQ, "DL_DATA_REQ"},
      {kLapdm, DL_UNIT_DATA_REQ, "DL_UNIT_DATA_REQ"},
      {kLapdm, DL_SUSPEND_REQ, "DL_SUSPEND_REQ"},
      {kLapdm, DL_RESUME_REQ, "DL_RESUME_REQ"},
      {kLapdm, DL_RECONNECT_REQ, "DL_RECONNECT_REQ"},
      {kLapdm, DL_RELEASE_REQ, "DL_RELEASE_REQ"},
      {kLapdm, DL_ESTABLISH_REQ, "DL_ESTABLISH_REQ"},
      {kL1, PH_DEDICATED_REQ, "PH_DEDICATED_REQ"},
      {kL1, PH_CIPHERING_REQ, "PH_CIPHERING_REQ"},
      {kL1, PH_MOD_CHANNEL_REQ, "PH_MOD_CHANNEL_REQ"},
      {kL1, PH_MOD_ALLOC_REQ, "PH_MOD_ALLOC_REQ"},
      {kL1, PH_IDLE_REQ, "PH_IDLE_REQ"},
      {kL1, PH_MOD_SYSINFO_REQ, "PH_MOD_SYSINFO_REQ"},
      {kL1, PH_IS_BCCH_REQ, "PH_IS_BCCH_REQ"},
      {kL1, PH_FULL_CCCH_REQ, "PH_FULL_CCCH_REQ"},
      {kL1, PH_REESTAB_REQ, "PH_REESTAB_REQ"},
      {kL1, PH_HO_END_REQ, "PH_HO_END_REQ"},
      {kL1, PH_TEST_MODE_REQ, "PH_TEST_MODE_REQ"},
      {kMm, RR_DATA_IND, "RR_DATA_IND"},
      {kMm, RR_CIPH_IND, "RR_CIPH_IND"},
      {kMm, RR_SYNC_IND, "RR_SYNC_IND"},
      {kMm, RR_RELEASE_IND, "RR_RELEASE_IND"},
      {kMm, RR_ABORT_IND, "RR_ABORT_IND"},
      {kMm, RR_ABORT_CNF, "RR_ABORT_CNF"},
      {kMm, RR_ESTABLISH_IND, "RR_ESTABLISH_IND"},
      {kMm, RR_ACT_IND, "RR_ACT_IND"},
      {kMm, RR_ACT_CNF, "RR_ACT_CNF"},
      {kL1, PH_POWER_REQ, "PH_POWER_REQ"},
      {kPhoneParam, CAPI_RMI_FIELD_STRENGTH_IND, "BARS"},
      {kPhoneParam, CAPI_RMI_NET_MEASURE_INF_CNF, "NET_MEASURE_INF_CNF"},
      {kPhoneParam, CAPI_RMI_CIPHER_IND, "CIPHER_IND"},
  };
  for (const N& n : names)
    if (n.to == to && n.op == op) return n.name;
  return std::to_string(to) + ":0x" + Hex(op);
}

// One line per message RR sent: the primitive, then what identifies it: the RR message type
// and cause of a LAPDm request carrying one, the SAPI and mode of a release, MM's sapi and
// reason / cause / kind, the ciphering indication's value.
std::string Line(std::uint8_t to, const power_rig::Received& r) {
  std::string s = OpName(to, r.type);
  const Bytes& b = r.full;
  if (to == kLapdm) {
    if (r.type == DL_RELEASE_REQ && b.size() >= 2)
      return s + " sapi " + std::to_string(b[0]) + (b[1] ? " local" : " normal");
    if (r.type == DL_ESTABLISH_REQ && b.size() >= 1) return s + " sapi " + std::to_string(b[0] & 0x0F);
    if (b.size() >= 4 && b[1] >= 2) {
      if (b[2] == 0x06) {
        s += " " + Hex(b[3]);
        if ((b[3] == 0x28 || b[3] == 0x2F || b[3] == 0x12 || b[3] == 0x29 || b[3] == 0x2C) && b.size() >= 5)
          s += "/" + std::to_string(b[4]);
      } else {
        s += " pd " + Hex(b[2] & 0x0F);
      }
      if (r.type == DL_DATA_REQ && (b[0] & 0x07) == 3) s += " sapi 3";
    }
    return s;
  }
  if (to == kMm && !b.empty()) {
    if (r.type == RR_RELEASE_IND || r.type == RR_ESTABLISH_IND)
      return s + " " + std::to_string(b[0]) + "/" + std::to_string(b.size() > 1 ? b[1] : 255);
    if (r.type == RR_ABORT_IND || r.type == RR_SYNC_IND) return s + " " + std::to_string(b[0]);
  }
  if (to == kPhoneParam && !b.empty()) return s + " " + std::to_string(b[0]);
  return s;
}

// The downlink message as LAPDm hands it over: sapi, length, message.
Bytes Dl(const Bytes& msg, std::uint8_t sapi = 0) {
  Bytes b = {sapi, static_cast<std::uint8_t>(msg.size())};
  b.insert(b.end(), msg.begin(), msg.end());
  return b;
}

// ---- Network messages (GSM 04.08 chapter 9; PD 6 = radio resources) ---------------------------
// CIPHERING MODE COMMAND 9.1.9: cipher mode setting (SC, algorithm - 1) and cipher response (CR).
Bytes CipherCmd(std::uint8_t algo_minus_1, bool start, bool imeisv) {
  return {0x06, 0x35, static_cast<std::uint8_t>((imeisv ? 0x10 : 0) | (algo_minus_1 << 1) | (start ? 1 : 0))};
}
// Channel Description (2) 10.5.2.5(a): TCH/F + ACCHs on timeslot 2, TSC 5, ARFCN 20, no hopping.
const Bytes kTchF2 = {0x0A, 0xA0, 20};
// TCH/H + ACCHs subchannel 0 on timeslot 2.
const Bytes kTchH2 = {0x12, 0xA0, 20};
// SDCCH/8 subchannel 2 on timeslot 1 (the channel of the access).
const Bytes kSdcch = {0x51, 0xA0, 20};
// ASSIGNMENT COMMAND 9.1.2: description of the first channel, power command, channel mode (IEI 0x63).
Bytes AssignmentCmd(const Bytes& chan, std::uint8_t mode) {
  Bytes m = {0x06, 0x2E};
  m.insert(m.end(), chan.begin(), chan.end());
  m.push_back(0x05);
  m.push_back(0x63);
  m.push_back(mode);
  return m;
}
// HANDOVER COMMAND 9.1.15: cell description (NCC 1, BCC 2, ARFCN 30), channel description 2,
// handover reference 0x2A, power command and access type; synchronisation indication (0xD-).
constexpr std::uint16_t kTargetArfcn = 30;
Bytes HandoverCmd(bool synchronised) {
  Bytes m = {0x06, 0x2B, (1 << 5) | (2 << 2), kTargetArfcn};
  m.insert(m.end(), kTchF2.begin(), kTchF2.end());
  m.push_back(0x2A);
  m.push_back(0x03);
  m.push_back(synchronised ? 0xD1 : 0xD0);
  return m;
}
// The command with a timing advance element (IEI 0x7D) appended.
Bytes TimingAdvance(Bytes m, std::uint8_t ta) {
  m.push_back(0x7D);
  m.push_back(ta);
  return m;
}
// RR CELL CHANGE ORDER 9.1.21a: cell description of the target, NC mode 0.
Bytes CellChangeOrder() { return {0x06, 0x08, (1 << 5) | (2 << 2), kTargetArfcn, 0x00}; }
// LOCATION UPDATING ACCEPT (MM, 9.2.13): LAI 001-01 LAC 1.
const Bytes kLuAccept = {0x05, 0x02, 0x00, 0xF1, 0x10, 0x00, 0x01};

class Rig : public rr_rig::Rig {
 public:
  // Layer 1 (not started) holds the serving cell `l1_cell`, so a return to idle mode on it is
  // a request it takes.
  explicit Rig(std::uint16_t l1_cell = kCampedArfcn) : rr_rig::Rig(rr_rig::Layer1::Peer) {
    call_in(kGmm, [l1_cell] {
      l1_rig::hold_serving_cell(l1_cell);
      T_assign_data& a = s_rrm_Assign;
      std::memset(&a, 0, sizeof a);
      a.chan_desc.channel_type = 4;  // SDCCH/8
      a.chan_desc.subchannel = 2;
      a.chan_desc.timeslot_no = 1;
      a.chan_desc.tsc = 5;
      a.chan_desc.chan_sel = 20;
      a.ciph_mode = 2;
      s_rrm_AssignBackup = a;
      v_rrm_LastChannelTypeConnected = v_rrm_LastEstabChannelType = 4;
      v_rrm_LastChannelModeConnected = 0;
      v_rrm_SendStateVariable = 1;
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      v_rrm_FreqBandInUse = 2;
      v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
      v_rrm_Abort = 0;
      v_rrm_MsMode = 1;
      v_rrm_StatusToBeSend = 0;
      v_rrm_RegistrationAccepted = 0;
      s_rrm_Flags.ciph_cmd_received = 0;
      p_rrm_RrDataPtr = nullptr;
      p_rrm_KeptEstabMessagePtr = nullptr;
      v_dsp_hando_inprogress = 0;
      rrm59_15ResetRrCcoData();
      // Camped on carrier 62 of PLMN 001-01 (synchronised, level 40, the cell camped on before
      // the connection); the handover target 30 is a known neighbour.
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = kCampedArfcn;
      a_rrm_CellList[0].lai[0] = 0x00;
      a_rrm_CellList[0].lai[1] = 0xF1;
      a_rrm_CellList[0].lai[2] = 0x10;
      a_rrm_CellList[0].rx_level = 40;
      rrm60_SetBsicState(&a_rrm_CellList[0], RRM_BSIC_SYNC);
      v_rrm_LastCampedArfcn = l1_cell;
      s_rrm_Flags.decode_full_bcch = 0;
      s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
      rrm60_23InitCell(&a_rrm_CellList[1]);
      a_rrm_CellList[1].bcch_arfcn = kTargetArfcn;
      a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      RrInstance()->p_ActiveState = s_rrm_Es0;
    });
    settle();
  }
  t_RtkState state() const { return rr_state(); }
  void in(std::uint8_t from, std::uint16_t op, const Bytes& body = {}) {
    to_rr(from, op, body);
    settle();
  }
  void dl(const Bytes& msg, std::uint8_t sapi = 0) { in(kLapdm, DL_DATA_IND, Dl(msg, sapi)); }
  void dedicated_cnf(std::uint8_t crt) {
    Ph_DedicatedCnf_t c{};
    c.Crt = crt;
    in(kL1, PH_DEDICATED_CNF, rr_rig::bytes_of(c));
  }
  // Everything RR sent since the last call, by receiver (layer 1, LAPDm, MM, GMM, supervisors).
  Log out() {
    Log log;
    take_from_l1();
    for (std::uint8_t p : {kL1, kLapdm, kMm, kGmm, kPhoneParam, rr_rig::kNetwork}) {
      last_[p] = take(p);
      for (const auto& r : last_[p]) log.push_back(Line(p, r));
    }
    return log;
  }
  // The messages of the last out() to one receiver.
  const std::vector<power_rig::Received>& last(std::uint8_t p) { return last_[p]; }

 private:
  std::vector<power_rig::Received> last_[256];
};

// ---- Relaying ------------------------------------------------------------------------------------

TEST(RrDedicated, MmMessagesAreRelayedBothWays) {
  Rig rig;
  // Uplink: N(SD) alternates on SAPI 0 (04.08 3.1.4.2: the first message after the SABM had 0).
  const Bytes tmsi_realloc_complete = {0x05, 0x1B};
  rig.in(kMm, RR_DATA_REQ, Dl(tmsi_realloc_complete));
  rig.in(kMm, RR_DATA_REQ, Dl(tmsi_realloc_complete));
  EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ pd 05", "DL_DATA_REQ pd 05"}));
  const auto& sent = rig.last(kLapdm);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].full.at(3), 0x5B) << "N(SD) 1";
  EXPECT_EQ(sent[1].full.at(3), 0x1B) << "N(SD) 0";
  EXPECT_EQ(rig.state(), s_rrm_Es0);

  // Downlink: LOCATION UPDATING ACCEPT reaches MM whole and marks the registration.
  rig.dl(kLuAccept);
  EXPECT_EQ(rig.out(), (Log{"RR_DATA_IND"}));
  const auto& to_mm = rig.last(kMm);
  ASSERT_EQ(to_mm.size(), 1u);
  EXPECT_EQ(Bytes(to_mm[0].full.begin() + 2, to_mm[0].full.begin() + 2 + kLuAccept.size()), kLuAccept);
  EXPECT_EQ(v_rrm_RegistrationAccepted, 1);
  EXPECT_EQ(s_rrm_SaveBaList.camped_arfcn, kCampedArfcn);

  // A further MM connection on the same RR connection: its message goes out as data.
  Bytes est = {0, 1, 4, 0x05, 0x24, 0x71, 0x02};
  rig.in(kMm, RR_ESTABLISH_REQ, est);
  EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ pd 05"}));
  EXPECT_EQ(rig.state(), s_rrm_Es0);
}

// ---- The network's RR messages in Es0 ----------------------------------------------------------------

TEST(RrDedicated, RrMessagesAreAnsweredByType) {
  struct Case {
    const char* name;
    Bytes msg;
    Log out;
    std::uint8_t cause = 0xFF;  // v_rrm_RrCause after the check, 0xFF not checked
  };
  const std::vector<Case> cases = {
      {"CIPHERING MODE COMMAND, A5/1",
       CipherCmd(0, true, false),
       {"PH_CIPHERING_REQ", "DL_DATA_REQ 32", "RR_CIPH_IND", "CIPHER_IND 1"}},
      {"CIPHERING MODE COMMAND, no ciphering",
       CipherCmd(0, false, false),
       {"PH_CIPHERING_REQ", "DL_DATA_REQ 32", "RR_CIPH_IND", "CIPHER_IND 2"}},
      {"CIPHERING MODE COMMAND, A5/2: refused without an answer", CipherCmd(1, true, false), {}, 254},
      {"CIPHERING MODE COMMAND, reserved algorithm 8", CipherCmd(7, true, false), {}, 254},
      {"CLASSMARK ENQUIRY", {0x06, 0x13}, {"DL_DATA_REQ 16"}},
      // An unknown element with a comprehension-required IEI (04.08 8.5.5): RR STATUS 96;
      // a type-1 element of IEI 0x8- is skipped.
      {"CLASSMARK ENQUIRY with IEI 0x0A", {0x06, 0x13, 0x0A, 0x01, 0x00}, {"DL_DATA_REQ 12/96"}, 96},
      {"CLASSMARK ENQUIRY with IEI 0x8A", {0x06, 0x13, 0x8A}, {"DL_DATA_REQ 16"}},
      {"CHANNEL MODE MODIFY to speech version 1",
       {0x06, 0x10, 0x51, 0xA0, 20, 0x01},
       {"PH_MOD_CHANNEL_REQ", "DL_DATA_REQ 17", "RR_SYNC_IND 2"}},
      {"RR STATUS", {0x06, 0x12, 0x00}, {}},
      // AMR (0x41) without its multirate configuration: acknowledged with the mode in use.
      {"CHANNEL MODE MODIFY to AMR without configuration", {0x06, 0x10, 0x51, 0xA0, 20, 0x41}, {"DL_DATA_REQ 17"}, 9},
      {"PARTIAL RELEASE", {0x06, 0x0A, 0x51, 0xA0, 20}, {"DL_DATA_REQ 12/97"}},
      {"ADDITIONAL ASSIGNMENT", {0x06, 0x3B, 0x51, 0xA0, 20}, {"DL_DATA_REQ 12/97"}},
      {"unknown message type", {0x06, 0x7F}, {"DL_DATA_REQ 12/97"}},
      {"ASSIGNMENT COMMAND to TCH/H without half rate", AssignmentCmd(kTchH2, 0x01), {"DL_DATA_REQ 2F/9"}, 9},
      {"IMMEDIATE ASSIGNMENT on the DCCH", {0x06, 0x3F, 0x00}, {"DL_DATA_REQ 12/97"}},
      {"ASSIGNMENT COMMAND cut short", {0x06, 0x2E, 0x0A}, {"DL_DATA_REQ 12/96"}, 96},
      // Timing advance 64 is outside 0-63 (10.5.2.40): a conditional element error, cause 100.
      {"HANDOVER COMMAND with timing advance 0x40",
       TimingAdvance(HandoverCmd(false), 0x40),
       {"DL_DATA_REQ 28/100"},
       100},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.dl(c.msg);
    EXPECT_EQ(rig.out(), c.out) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Es0) << c.name;
    if (c.cause != 0xFF) {
      EXPECT_EQ(v_rrm_RrCause, c.cause) << c.name;
    }
  }
}

TEST(RrDedicated, CipheringStartsA51WithMmsKeyAndAnswersWithTheImeisv) {
  Rig rig;
  const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  rig.call_in(kGmm, [&kc] { std::memcpy(a_rrm_EncryptKeySimStored, kc, 8); });
  rig.settle();
  rig.dl(CipherCmd(0, true, true));
  EXPECT_EQ(rig.out(), (Log{"PH_CIPHERING_REQ", "DL_DATA_REQ 32", "RR_CIPH_IND", "CIPHER_IND 1"}));
  const auto req = Record<Ph_CipheringReq_t>(rig.last(kL1).at(0));
  EXPECT_EQ(req.CiphMode, 1);
  EXPECT_EQ(req.CiphAlgo, 0) << "A5/1";
  EXPECT_EQ(Bytes(req.CiphKey, req.CiphKey + 8), Bytes(kc, kc + 8));
  const Bytes& complete = rig.last(kLapdm).at(0).full;
  ASSERT_GE(complete.size(), 15u);
  EXPECT_EQ(complete[1], 13) << "PD, type, mobile identity IE of 11 octets";
  EXPECT_EQ(complete[4], 0x17) << "mobile identity IEI (04.08 9.1.10)";
  EXPECT_EQ(complete[5], 9);
  EXPECT_EQ(complete[6] & 0x07, 3) << "type of identity: IMEISV";
  if (tshark::present()) {
    const std::string text = tshark::dissect(Bytes(complete.begin() + 2, complete.begin() + 15), "gsm_a_dtap");
    EXPECT_NE(text.find("Ciphering Mode Complete"), std::string::npos) << text;
    EXPECT_NE(text.find("IMEISV"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  }
}

TEST(RrDedicated, MeasurementReportEachSacchPeriod) {
  Rig rig;
  Ph_DediMeasInd_t m{};
  m.RxLevFull = 255;  // not measured
  m.RxLevSub = 255;
  m.RxQualFull = 255;
  m.RxQualSub = 255;
  rig.in(kL1, PH_DEDI_MEASURE_IND, rr_rig::bytes_of(m));
  m.RxLevFull = 30;
  m.RxLevSub = 28;
  m.RxQualFull = 1;
  m.RxQualSub = 2;
  rig.in(kL1, PH_DEDI_MEASURE_IND, rr_rig::bytes_of(m));
  // The report each period; after the measured one the field-strength bars follow the serving level.
  const Log log = rig.out();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "DL_UNIT_DATA_REQ 15");
  EXPECT_EQ(log[1], "DL_UNIT_DATA_REQ 15");
  EXPECT_EQ(log[2].rfind("BARS", 0), 0u) << log[2];
  const Bytes& invalid = rig.last(kLapdm).at(0).full;
  ASSERT_GE(invalid.size(), 8u);
  EXPECT_EQ(invalid[5], 0x40) << "MEAS-VALID: not valid (04.08 10.5.2.20)";
  EXPECT_EQ(invalid[6], 0xFF);
  const Bytes& valid = rig.last(kLapdm).at(1).full;
  ASSERT_GE(valid.size(), 8u);
  EXPECT_EQ(valid[4] & 0x3F, 30) << "RXLEV-FULL-SERVING-CELL";
  EXPECT_EQ(valid[5] & 0x3F, 28) << "RXLEV-SUB-SERVING-CELL";
  EXPECT_EQ(valid[6] & 0xFE, (1 << 4) | (2 << 1)) << "RXQUAL-FULL, RXQUAL-SUB";
  EXPECT_EQ((valid[6] & 1) << 2 | valid[7] >> 6, 7) << "NO-NCELL-M: no neighbour information without a BA list";
  EXPECT_EQ(v_rrm_CampedCellRx, 30);
  if (tshark::present()) {
    const auto texts = tshark::dissect_each(
        {Bytes(invalid.begin() + 2, invalid.begin() + 20), Bytes(valid.begin() + 2, valid.begin() + 20)}, "gsm_a_dtap");
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& t : texts) {
      EXPECT_NE(t.find("Measurement Report"), std::string::npos) << t;
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    }
  }
}

// The neighbours of a measurement report (04.08 10.5.2.20): RXLEV-NCELL of each, in order.
std::vector<int> ReportedLevels(const Bytes& dl) {
  const std::uint8_t* v = dl.data() + 4;
  const auto bits = [v](int pos, int n) {
    int x = 0;
    for (int i = 0; i < n; ++i, ++pos) x = (x << 1) | ((v[pos / 8] >> (7 - pos % 8)) & 1);
    return x;
  };
  std::vector<int> out;
  const int count = bits(23, 3);
  for (int k = 0; k < count && k < 6; ++k) out.push_back(bits(26 + 17 * k, 6));
  return out;
}

// Multiband reporting (GSM 05.08 8.4.3): with the serving cell among the measured carriers, a
// multiband handset reports MULTIBAND_REPORTING cells of the other band (the SI5ter value) when
// there are that many, the weakest cells of the serving band giving way; with 0, or a single-band
// handset, the six strongest. A cell outside the near or serving contexts is not reported.
TEST(RrDedicated, MeasurementReportFollowsMultibandReporting) {
  const struct {
    const char* name;
    std::uint8_t mbr;
    bool multiband;
    std::vector<int> want;  // RXLEV-NCELL of the reported cells
  } cases[] = {
      {"MBR 0: the six strongest", 0, true, {45, 40, 38, 36, 34, 20}},
      {"MBR 2: a second DCS cell replaces the weakest 900 cell", 2, true, {45, 40, 38, 36, 20, 18}},
      {"MBR 3: only two DCS cells exist", 3, true, {45, 40, 38, 36, 20, 18}},
      {"MBR 2 on a single-band handset: the six strongest", 2, false, {45, 40, 38, 36, 34, 20}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.call_in(kGmm, [&c] {
      v_rrm_ConfigFreqBand = c.multiband ? (RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800) : 0x02;
      v_rrm_FreqBandInUse = 2;
      v_rrm_PlmnsPermitted = 0xFF;
      const u16 arfcns[] = {20, 30, 40, 50, 600, 610, 70, kCampedArfcn};
      T_neighbor_cell_data& ba = s_rrm_UnfilteredDedicatedBaCells;
      std::memset(&ba, 0, sizeof ba);
      u8 i = 0;
      for (u16 a : arfcns) ba.rf_nei_cell_channels[i++] = a;
      ba.rf_nei_cell_channels[i] = RRM_NO_ARFCN;
      s_rrm_DedicatedBaCells = ba;
      s_rrm_DedicatedBaCells.v_Validity = 1;
      s_rrm_DedicatedBaCells.v_StateSI = 1;
      s_rrm_DedicatedBaCells.v_StateSITer = 1;
      // The stored SI5ter: L2 pseudo length, PD, type, then the neighbour cell description 2
      // whose octet 2 carries MULTIBAND_REPORTING in bits 7-6.
      u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
      std::memset(ter, 0, RRM_SI_ROW_LEN);
      ter[0] = 0x49;
      ter[1] = 0x06;
      ter[2] = RRM_MT_SI5TER;
      ter[3] = static_cast<u8>(c.mbr << 5);
      // The serving cell (BSIC NCC 1) and the neighbours, all with decoded BSICs; 70 has no context.
      rrm60_SetCellState(&a_rrm_CellList[0], RRM_CS_SERVING);
      a_rrm_CellList[0].bsic = 0x08;
      u8 k = 1;
      for (u16 a : arfcns) {
        if (a == kCampedArfcn) continue;
        T_cell_info& n = a_rrm_CellList[k++];
        rrm60_23InitCell(&n);
        n.bcch_arfcn = a;
        n.bsic = 0x0A;
        rrm60_SetCellState(&n, a == 70 ? RRM_CS_FAR : RRM_CS_NEAR);
      }
      a_rrm_CellList[k].bcch_arfcn = RRM_NO_ARFCN;
    });
    rig.settle();
    Ph_DediMeasInd_t m{};
    m.Arfcn = kCampedArfcn;
    m.RxLevFull = 30;
    m.RxLevSub = 30;
    m.RxQualFull = 0;
    m.RxQualSub = 0;
    const std::pair<u16, u8> near[] = {{20, 40}, {30, 38}, {40, 36}, {50, 34}, {600, 20}, {610, 18}};
    m.NbMeasNear = 6;
    for (int i = 0; i < 6; ++i) m.MeasNear[i] = {near[i].first, near[i].second};
    m.NbMeasFar = 2;
    m.MeasFar[0] = {70, 50};            // stronger, but watched by no context
    m.MeasFar[1] = {kCampedArfcn, 45};  // the serving cell's own carrier
    rig.in(kL1, PH_DEDI_MEASURE_IND, rr_rig::bytes_of(m));
    // The report, and (the dedicated BA list being valid) layer 1's neighbour contexts updated from
    // it (PH_MULTI_CTX_REQ, 0x2B).
    const Log log = rig.out();
    EXPECT_NE(std::find(log.begin(), log.end(), "DL_UNIT_DATA_REQ 15"), log.end()) << c.name;
    EXPECT_NE(std::find(log.begin(), log.end(), "0:0x2B"), log.end()) << c.name;
    const Bytes& dl = rig.last(kLapdm).at(0).full;
    ASSERT_GE(dl.size(), 20u) << c.name;
    EXPECT_EQ(ReportedLevels(dl), c.want) << c.name;
    if (tshark::present()) {
      const auto texts = tshark::dissect_each({Bytes(dl.begin() + 2, dl.begin() + 20)}, "gsm_a_dtap");
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].find("Malformed"), std::string::npos) << texts[0];
    }
  }
}

// PH_IDLE_REQ asks layer 1 for SI2bis when the camped cell's SI2 says its list goes on there
// (EXT-IND) on a handset of more than one band, and for SI2ter when the cell's SI3 announces it and
// the handset supports it; not for the kinds that read no system information (2, 4, 8).
TEST(RrDedicated, IdleRequestAsksForSi2bisAndSi2ter) {
  struct Case {
    const char* name;
    u8 bands;
    bool ext_ind, ter_ind;
    u8 kind;
    u8 want;  // SysinfoToDecode
  };
  const Case cases[] = {
      {"multiband, both announced", RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800, true, true, 1, 0x07},
      {"multiband, none announced", RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800, false, false, 1, 0x01},
      {"single band: neither", 0x02, true, true, 1, 0x01},
      {"kind 4 reads no system information", RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800, true, true, 4, 0x01},
  };
  for (const Case& c : cases) {
    Rig rig(40);  // layer 1 holds the cell, so the idle request is one it takes
    rig.out();
    rig.call_in(kGmm, [&c] {
      v_rrm_ConfigFreqBand = c.bands;
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = 40;
      a_rrm_CellList[0].si2terind = c.ter_ind ? 1 : 0;
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
      a_rrm_CampedSysinfo[RRM_ROW_SI2][0] = 0x59;
      a_rrm_CampedSysinfo[RRM_ROW_SI2][3] = c.ext_ind ? 0x20 : 0x00;
      rrm52_11CreIdleReq(c.kind);
    });
    rig.settle();
    EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ"})) << c.name;
    EXPECT_EQ(Record<Ph_IdleReq_t>(rig.last(kL1).at(0)).SysinfoToDecode, c.want) << c.name;
  }
}

// ---- Release --------------------------------------------------------------------------------------------

TEST(RrDedicated, ChannelReleaseEndsInIdleWithOneReleaseIndication) {
  struct Case {
    const char* name;
    Bytes msg;
    bool t3110_expires;
  };
  const std::vector<Case> cases = {
      {"CHANNEL RELEASE, the network's DISC", {0x06, 0x0D, 0x00}, false},
      {"CHANNEL RELEASE without its cause (incorrect), released all the same", {0x06, 0x0D}, false},
      {"CHANNEL RELEASE, no DISC: T3110 expiry", {0x06, 0x0D, 0x00}, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.dl(c.msg);
    EXPECT_EQ(rig.out(), (Log{"DL_RELEASE_REQ sapi 0 normal"})) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Nro) << c.name;
    EXPECT_EQ(v_rrm_T3110Running, 1) << c.name;
    if (c.t3110_expires) {
      rig.run_for(board::from_ms(700));  // T3110: 670 ms on an SDCCH
      EXPECT_EQ(rig.out(), (Log{"DL_RELEASE_REQ sapi 0 local"})) << c.name;
      rig.in(kLapdm, DL_RELEASE_CNF, {0});
    } else {
      rig.in(kLapdm, DL_RELEASE_IND, {0});
    }
    // The cell change after a connection (reason 4) camps at once on the cell left, whose data
    // are known: MM is told the cell.
    EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_RELEASE_IND 0/0", "RR_ACT_IND", "CIPHER_IND 2"})) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Idl) << c.name;
    EXPECT_EQ(v_rrm_T3110Running, 0) << c.name;
    EXPECT_EQ(v_rrm_CellReselectReason, 19) << c.name << ": no reselection left running";
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL) << c.name;
  }
}

TEST(RrDedicated, ChannelReleaseWithSapi3GivesOneReleaseIndication) {
  Rig rig;
  rig.in(kMm, RR_DATA_REQ, Dl({0x09, 0x01, 0x02, 0x00, 0x00}, 3));
  rig.in(kLapdm, DL_ESTABLISH_CNF, {3});
  rig.out();
  rig.dl({0x06, 0x0D, 0x00});
  EXPECT_EQ(rig.out(), (Log{"DL_RELEASE_REQ sapi 3 local", "DL_RELEASE_REQ sapi 0 normal"}));
  EXPECT_EQ(rig.state(), s_rrm_Nrt);
  rig.in(kLapdm, DL_RELEASE_CNF, {3});
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(rig.state(), s_rrm_Nro);
  rig.in(kLapdm, DL_RELEASE_IND, {0});
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_RELEASE_IND 0/0", "RR_ACT_IND", "CIPHER_IND 2"}));
  EXPECT_EQ(rig.state(), s_rrm_Idl);
}

TEST(RrDedicated, AbortInTheLinkLostStateEndsTheReEstablishment) {
  Rig rig;
  rig.in(kLapdm, DL_RELEASE_IND, {0});
  rig.in(kMm, RR_ESTABLISH_REQ, {0, 0, 3, 0x05, 0x28, 0x71});
  rig.out();
  rig.in(kMm, RR_ABORT_REQ, {0, 0});
  // The cell change after the connection (reason 4): the re-establishment's BCCH request left no
  // cell known as synchronised (layer 1 gave up its contexts), so the cell's BCCH is requested
  // again and RR waits in Cch.
  EXPECT_EQ(rig.out(), (Log{"PH_IS_BCCH_REQ", "RR_RELEASE_IND 0/4", "RR_ABORT_CNF"}));
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(rig.last(kL1).at(0)).Arfcn, kCampedArfcn);
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(v_rrm_CellReselectReason, 4);
  EXPECT_EQ(v_rrm_ReestabOngoing, 0);
  EXPECT_EQ(p_rrm_KeptEstabMessagePtr, nullptr);
  rig.run_for(board::from_s(9));  // neither re-establishment timer is left running
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(rig.state(), s_rrm_Cch);
}

TEST(RrDedicated, ReleaseByMm) {
  // With a message: the message goes out, the connection stays.
  {
    Rig rig;
    rig.in(kMm, RR_ABORT_REQ, Dl({0x05, 0x01}));  // IMSI DETACH INDICATION's place: any MM message
    EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ pd 05"}));
    EXPECT_EQ(rig.state(), s_rrm_Es0);
  }
  // Without: the link is released normally and MM's release is confirmed, not indicated.
  {
    Rig rig;
    rig.in(kMm, RR_ABORT_REQ, {0, 0});
    EXPECT_EQ(rig.out(), (Log{"DL_RELEASE_REQ sapi 0 normal"}));
    EXPECT_EQ(rig.state(), s_rrm_Nro);
    rig.in(kLapdm, DL_RELEASE_CNF, {0});
    EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_ABORT_CNF", "RR_ACT_IND", "CIPHER_IND 2"}));
    EXPECT_EQ(rig.state(), s_rrm_Idl);
  }
}

// ---- Link failure and re-establishment --------------------------------------------------------------------

TEST(RrDedicated, LinkFailureGivesMmOneIndication) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> fail;
    Log at_failure;
    Log on_confirmation;  // empty: no confirmation awaited
  };
  const std::vector<Case> cases = {
      {"DL_RELEASE_IND on SAPI 0",
       [](Rig& r) { r.in(kLapdm, DL_RELEASE_IND, {0}); },
       {"RR_ABORT_IND 1", "CIPHER_IND 2"},
       {}},
      {"MDL_ERROR_IND T200 expired N200+1 times",
       [](Rig& r) {
         r.in(kLapdm, MDL_ERROR_IND, {0, 1});
       },
       {"DL_RELEASE_REQ sapi 0 local"},
       {"PH_IDLE_REQ", "RR_ABORT_IND 0", "CIPHER_IND 2"}},
      {"failed PH_MOD_ALLOC_CNF (starting time passed)",
       [](Rig& r) {
         Ph_Cnf_t c{};
         c.Crt = L1_CRT_START_TIME_PASSED;
         r.in(kL1, PH_MOD_ALLOC_CNF, rr_rig::bytes_of(c));
       },
       {"DL_RELEASE_REQ sapi 0 local"},
       {"PH_IDLE_REQ", "RR_ABORT_IND 0", "CIPHER_IND 2"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.fail(rig);
    EXPECT_EQ(rig.out(), c.at_failure) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Lro) << c.name;
    if (!c.on_confirmation.empty()) {
      rig.in(kLapdm, DL_RELEASE_CNF, {0});
      EXPECT_EQ(rig.out(), c.on_confirmation) << c.name;
    }
    // MM does not ask for a re-establishment: after 2 s the cell-change procedures take over.
    rig.run_for(board::from_ms(2100));
    EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_ACT_IND"})) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Idl) << c.name;
    EXPECT_EQ(v_rrm_CellReselectReason, 19) << c.name;
  }
  // An MDL error that needs no release (a sequence error, cause 8) leaves the link.
  Rig rig;
  rig.in(kLapdm, MDL_ERROR_IND, {0, 8});
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(rig.state(), s_rrm_Es0);
}

TEST(RrDedicated, LinkFailureWithSapi3GivesOneIndicationAfterBothConfirmations) {
  Rig rig;
  rig.in(kMm, RR_DATA_REQ, Dl({0x09, 0x01, 0x02, 0x00, 0x00}, 3));
  rig.in(kLapdm, DL_ESTABLISH_CNF, {3});
  rig.out();
  ASSERT_EQ(rig.state(), s_rrm_Es3);
  rig.in(kLapdm, MDL_ERROR_IND, {0, 1});
  EXPECT_EQ(rig.out(), (Log{"DL_RELEASE_REQ sapi 3 local", "DL_RELEASE_REQ sapi 0 local"}));
  EXPECT_EQ(rig.state(), s_rrm_Lrt);
  rig.in(kLapdm, DL_RELEASE_CNF, {3});
  EXPECT_EQ(rig.out(), Log{}) << "nothing to MM on the first confirmation";
  EXPECT_EQ(rig.state(), s_rrm_Lro);
  rig.in(kLapdm, DL_RELEASE_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_ABORT_IND 0", "CIPHER_IND 2"}));
  rig.run_for(board::from_ms(2100));
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_ACT_IND"}));
  EXPECT_EQ(rig.state(), s_rrm_Idl);
}

TEST(RrDedicated, ChangedSystemInformation6OnTheSacchUpdatesLayer1) {
  Rig rig;
  // SYSTEM INFORMATION TYPE 6 (04.08 9.1.40): cell identity, LAI 001-01-1, cell options (PWRC,
  // DTX 2, radio link timeout 3), NCC permitted 0x0F.
  const Bytes si6 = {0x06, 0x1E, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x62, 0x0F};
  rig.call_in(kGmm, [] { v_rrm_PlmnsPermitted = 0xFF; });
  rig.settle();
  rig.in(kLapdm, DL_UNIT_DATA_IND, Dl(si6));
  EXPECT_EQ(rig.out(), (Log{"PH_MOD_SYSINFO_REQ"}));
  EXPECT_EQ(v_rrm_PlmnsPermitted, 0x0F);
  rig.in(kLapdm, DL_UNIT_DATA_IND, Dl(si6));
  EXPECT_EQ(rig.out(), Log{}) << "unchanged";
  EXPECT_EQ(rig.state(), s_rrm_Es0);
}

TEST(RrDedicated, ReEstablishmentThatFindsNoCellEndsWithReason3) {
  Rig rig(10);
  rig.call_in(kGmm, [] {
    // Seven cells around with a permitted NCC, none synchronised yet.
    v_rrm_PlmnsPermitted = 0xFF;
    for (u8 i = 0; i < 7; ++i) {
      rrm60_23InitCell(&a_rrm_CellList[i]);
      a_rrm_CellList[i].bcch_arfcn = static_cast<u16>(10 + i);
      a_rrm_CellList[i].rx_level = static_cast<u8>(40 - i);
    }
    a_rrm_CellList[7].bcch_arfcn = RRM_NO_ARFCN;
    p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  });
  rig.settle();
  rig.in(kLapdm, DL_RELEASE_IND, {0});
  EXPECT_EQ(rig.out(), (Log{"RR_ABORT_IND 1", "CIPHER_IND 2"}));
  // A SAPI 3 request is refused at once (reason 4).
  rig.in(kMm, RR_ESTABLISH_REQ, {3, 0, 2, 0x09, 0x01});
  EXPECT_EQ(rig.out(), (Log{"RR_RELEASE_IND 3/4"}));
  // MM asks for the call re-establishment: the strongest candidate is tried first.
  rig.in(kMm, RR_ESTABLISH_REQ, {0, 0, 3, 0x05, 0x28, 0x71});
  EXPECT_EQ(rig.out(), (Log{"PH_IS_BCCH_REQ"}));
  EXPECT_EQ(v_rrm_ReestabOngoing, 1);
  std::vector<u16> tried = {Record<Ph_IsBcchReq_t>(rig.last(kL1).at(0)).Arfcn};
  // Each candidate whose BCCH is lost block after block is given up for the next; after six the
  // re-establishment ends.
  for (int candidate = 0; candidate < 6; ++candidate) {
    for (int block = 0; block < 4; ++block) {
      Ph_CcchInd_t ind{};
      ind.ChanType = 2;
      ind.Arfcn = tried.back();
      ind.Bfi = 1;
      std::memset(ind.Data, 0x2B, sizeof ind.Data);
      rig.in(kL1, PH_CCCH_IND, rr_rig::bytes_of(ind));
    }
    const Log log = rig.out();
    if (candidate < 5) {
      EXPECT_EQ(log, (Log{"PH_IS_BCCH_REQ"})) << "candidate " << candidate + 1;
      tried.push_back(Record<Ph_IsBcchReq_t>(rig.last(kL1).at(0)).Arfcn);
    } else {
      // The cell change after the connection (reason 4) reads the BCCH of the strongest cell,
      // none being synchronised.
      EXPECT_EQ(log, (Log{"PH_IS_BCCH_REQ", "RR_RELEASE_IND 0/3"}));
      EXPECT_EQ(Record<Ph_IsBcchReq_t>(rig.last(kL1).at(0)).Arfcn, 10);
    }
  }
  EXPECT_EQ(tried, (std::vector<u16>{10, 11, 12, 13, 14, 15})) << "the six strongest, strongest first";
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(v_rrm_CellReselectReason, 4);
  EXPECT_EQ(v_rrm_ReestabOngoing, 0);
  EXPECT_EQ(p_rrm_KeptEstabMessagePtr, nullptr);
}

// SYSTEM INFORMATION TYPE 3 (04.08 9.1.35) with the cell identity (as it lies in memory), the LAI
// and the cell barred or not; the other fields 0.
Bytes Si3(std::uint16_t vp_CellIdentity, const std::uint8_t (&lai)[5], bool barred) {
  Bytes si3(23, 0x2B);
  auto* s3 = reinterpret_cast<gsm48_system_information_type_3*>(si3.data());
  s3->header.l2_plen = (18 << 2) | 1;
  s3->header.rr_protocol_discriminator = GSM48_PDISC_RR;
  s3->header.skip_indicator = 0;
  s3->header.system_information = GSM48_MT_RR_SYSINFO_3;
  s3->cell_identity = vp_CellIdentity;
  std::memcpy(&s3->lai, lai, 5);
  s3->control_channel_desc = {};
  s3->cell_options = {};
  s3->cell_sel_par = {};
  s3->rach_control = {};
  s3->rach_control.cell_bar = barred ? 1 : 0;
  return si3;
}

// A BCCH block of carrier 10 as layer 1 reports it.
Bytes Bcch(const Bytes& block) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 2;
  ind.Arfcn = 10;
  std::memcpy(ind.Data, block.data(), std::min<std::size_t>(block.size(), sizeof ind.Data));
  return rr_rig::bytes_of(ind);
}

TEST(RrDedicated, ReEstablishmentOnACellWithCompleteSystemInformationAccessesAgain) {
  Rig rig(10);
  rig.call_in(kGmm, [] {
    v_rrm_PlmnsPermitted = 0xFF;
    v_rrm_AccessAllowed = 1;
    s_rrm_Flags.emergency_call_allowed = 1;
    s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
    rrm60_23InitCell(&a_rrm_CellList[0]);
    a_rrm_CellList[0].bcch_arfcn = 10;
    a_rrm_CellList[0].rx_level = 40;
    a_rrm_CellList[0].c1 = 30;
    a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
    p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  });
  rig.settle();
  rig.in(kLapdm, DL_RELEASE_IND, {0});
  rig.out();
  // CM RE-ESTABLISHMENT REQUEST (04.08 9.2.4): CKSN 1, classmark 2, TMSI.
  const Bytes reest = {0x05, 0x28, 0x01, 0x03, 0x33, 0x19, 0x80, 0x05, 0xF4, 1, 2, 3, 4};
  Bytes req = {0, 0, static_cast<std::uint8_t>(reest.size())};
  req.insert(req.end(), reest.begin(), reest.end());
  rig.in(kMm, RR_ESTABLISH_REQ, req);
  EXPECT_EQ(rig.out(), (Log{"PH_IS_BCCH_REQ"}));

  // SYSTEM INFORMATION 2, 3 and 4 of PLMN 001-01 (04.08 9.1.32-9.1.36), RACH control all clear.
  Bytes si2(23, 0x2B);
  si2[0] = (22 << 2) | 1, si2[1] = GSM48_PDISC_RR, si2[2] = GSM48_MT_RR_SYSINFO_2;
  std::fill(si2.begin() + 3, si2.begin() + 19, 0);
  si2[19] = 0xFF, si2[20] = si2[21] = si2[22] = 0;
  const std::uint8_t lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
  Bytes si3 = Si3(0x0100, lai, false);
  auto* s3 = reinterpret_cast<gsm48_system_information_type_3*>(si3.data());
  s3->control_channel_desc.bs_pa_mfrms = 2;
  s3->cell_options.radio_link_timeout = 3;
  s3->cell_sel_par.neci = 1;
  Bytes si4(23, 0x2B);
  si4[0] = (12 << 2) | 1, si4[1] = GSM48_PDISC_RR, si4[2] = GSM48_MT_RR_SYSINFO_4;
  std::copy(lai, lai + 5, si4.begin() + 3);
  si4[8] = 0x00, si4[9] = 0x00;                    // cell selection parameters
  si4[10] = 0x00, si4[11] = 0x00, si4[12] = 0x00;  // RACH control: re-establishment allowed
  rig.in(kL1, PH_CCCH_IND, Bcch(si2));
  rig.in(kL1, PH_CCCH_IND, Bcch(si3));
  EXPECT_EQ(rig.out(), Log{}) << "SI4 still missing";
  EXPECT_EQ(rig.state(), s_rrm_Lro);
  rig.in(kL1, PH_CCCH_IND, Bcch(si4));
  // Layer 1 camps on the cell and the kept request, given to RR again, starts the access there.
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "PH_FULL_CCCH_REQ"}));
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  EXPECT_EQ(v_rrm_ReestabOngoing, 1) << "until the new connection stands";
  EXPECT_EQ(v_rrm_TimmerReestabRunning, 0);
  ASSERT_NE(p_rrm_Layer3MessagePtr, nullptr);
  const u8* kept = rrm_Body(p_rrm_Layer3MessagePtr);
  EXPECT_EQ(kept[4] & 0x3F, 0x28) << "MM's CM RE-ESTABLISHMENT REQUEST goes into the SABM";
}

TEST(RrDedicated, ReEstablishmentTimerEndsWithReason3) {
  Rig rig;
  rig.in(kLapdm, DL_RELEASE_IND, {0});
  rig.in(kMm, RR_ESTABLISH_REQ, {0, 0, 3, 0x05, 0x28, 0x71});
  rig.out();
  rig.run_for(board::from_s(11));  // T_RRM_CELL_REEST: 10 s
  // The cell change after the connection reads the BCCH of the cell again (no cell is known as
  // synchronised since the re-establishment's BCCH request).
  EXPECT_EQ(rig.out(), (Log{"PH_IS_BCCH_REQ", "RR_RELEASE_IND 0/3"}));
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(rig.last(kL1).at(0)).Arfcn, kCampedArfcn);
  EXPECT_EQ(rig.state(), s_rrm_Cch);
}

// ---- SAPI 3 -------------------------------------------------------------------------------------------------

TEST(RrDedicated, Sapi3IsEstablishedForMmsDataAndReleased) {
  Rig rig;
  const Bytes cp_data = {0x09, 0x01, 0x02, 0x00, 0x00};  // SMS CP-DATA (04.11)
  rig.in(kMm, RR_DATA_REQ, Dl(cp_data, 3));
  EXPECT_EQ(rig.out(), (Log{"DL_ESTABLISH_REQ sapi 3"}));
  EXPECT_EQ(rig.state(), s_rrm_Wl3);
  rig.in(kLapdm, DL_ESTABLISH_CNF, {3});
  EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ pd 09 sapi 3"}));
  EXPECT_EQ(rig.state(), s_rrm_Es3);
  // SAPI 0 still carries RR: a CELL CHANGE ORDER is not for this state.
  rig.dl(CellChangeOrder());
  EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ 12/98"}));
  EXPECT_TRUE(rig.has_report(0x0C4A0000 + DL_DATA_IND));
  rig.in(kLapdm, DL_RELEASE_IND, {3});
  EXPECT_EQ(rig.out(), (Log{"RR_RELEASE_IND 3/1"}));
  EXPECT_EQ(rig.state(), s_rrm_Es0);
}

// ---- Assignment -----------------------------------------------------------------------------------------------

// The rest of an assignment to a traffic channel on timeslot 2 after the link's suspension:
// layer 1's request (returned), its confirmation, the link resumed on the FACCH of `facch`
// (3 full rate, 4 half rate), Es0 with the channel type `type`.
Ph_DedicatedReq_t AssignmentTaken(Rig& rig, std::uint8_t facch, std::uint8_t type) {
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"PH_DEDICATED_REQ"}));
  const auto req = Record<Ph_DedicatedReq_t>(rig.last(kL1).at(0));
  EXPECT_EQ(req.TimeSlot, 2);
  rig.dedicated_cnf(0);
  EXPECT_EQ(rig.out(), (Log{"DL_RESUME_REQ 29/0"}));
  EXPECT_EQ(rig.last(kLapdm).at(0).full.at(0) >> 4, facch) << "the FACCH the link resumes on";
  rig.in(kLapdm, DL_RESUME_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"RR_SYNC_IND 0"}));
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, type);
  return req;
}

TEST(RrDedicated, AssignmentToTchF) {
  Rig rig;
  rig.dl(AssignmentCmd(kTchF2, 0x01));
  EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ"}));
  EXPECT_EQ(rig.state(), s_rrm_Ass);
  // Another ASSIGNMENT COMMAND meanwhile is not compatible with the state.
  rig.dl(AssignmentCmd(kTchF2, 0x01));
  EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ 12/98"}));
  const auto req = AssignmentTaken(rig, 3, 1);
  EXPECT_EQ(req.Tsc, 5);
  EXPECT_EQ(req.NbFreq, 1);
  EXPECT_EQ(req.Ma[0], 20);
  EXPECT_EQ(req.MapConf, 0x01 | 0x04) << "traffic channel, speech version 1";
  EXPECT_EQ(s_rrm_Assign.channel_mode, 0x01);
}

// A TCH/H is taken only by a handset whose set-up block switches half rate on (bit 25 of its
// first feature word); AMR alone (bit 20 of the second) does not allow speech version 1 on a
// half-rate channel. Refused: ASSIGNMENT FAILURE with cause 9, channel mode unacceptable
// (GSM 04.08 9.1.4, 10.5.2.31). Taken: layer 1 gets the half-rate channel (MapConf bit 1) and the
// link resumes on the half-rate FACCH (channel type 4).
TEST(RrDedicated, AssignmentToTchHFollowsTheHalfRateSetting) {
  struct Case {
    const char* name;
    bool half_rate, amr;
    bool taken;
  };
  const Case cases[] = {{"neither", false, false, false},
                        {"half rate", true, false, true},
                        {"half rate and AMR", true, true, true},
                        {"AMR alone", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.in_task([&c] {
      u8* f = hee_SetupParam::whole::ram();
      ASSERT_NE(f, nullptr);
      f[12] = static_cast<u8>(c.half_rate ? f[12] | 0x02 : f[12] & ~0x02);  // bit 25 of the word at 12
      f[17] = static_cast<u8>(c.amr ? f[17] | 0x10 : f[17] & ~0x10);        // bit 20 of the word at 16
    });
    rig.dl(AssignmentCmd(kTchH2, 0x01));
    if (!c.taken) {
      EXPECT_EQ(rig.out(), (Log{"DL_DATA_REQ 2F/9"}));
      EXPECT_EQ(rig.state(), s_rrm_Es0);
      continue;
    }
    EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ"}));
    EXPECT_EQ(rig.state(), s_rrm_Ass);
    const auto req = AssignmentTaken(rig, 4, 2);
    EXPECT_EQ(req.MapConf, 0x01 | 0x02 | 0x04) << "traffic channel, half rate, speech version 1";
  }
}

TEST(RrDedicated, FailedAssignmentReturnsToTheOldChannel) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> fail;
    Log at_failure;
    Log reconnect;
  };
  const std::vector<Case> cases = {
      // 04.08 3.4.3.3: the mobile goes back and sends ASSIGNMENT FAILURE, cause 8 when it cannot take the channel.
      {"layer 1 refuses the channel (result 1)", [](Rig& r) { r.dedicated_cnf(1); }, {"DL_RECONNECT_REQ 2F/8"}, {}},
      {"the link fails on the new channel",
       [](Rig& r) {
         r.dedicated_cnf(0);
         r.out();
         r.in(kLapdm, MDL_ERROR_IND, {0, 1});
       },
       {"PH_REESTAB_REQ"},
       {"DL_RECONNECT_REQ 2F/111"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.dl(AssignmentCmd(kTchF2, 0x01));
    rig.in(kLapdm, DL_SUSPEND_CNF, {0});
    rig.out();
    c.fail(rig);
    EXPECT_EQ(rig.out(), c.at_failure) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Asf) << c.name;
    if (!c.reconnect.empty()) {
      Ph_Cnf_t ok{};
      rig.in(kL1, PH_REESTAB_CNF, rr_rig::bytes_of(ok));
      EXPECT_EQ(rig.out(), c.reconnect) << c.name;
    }
    EXPECT_EQ(rig.last(kLapdm).at(0).full.at(0) >> 4, 2) << c.name << ": the old link is an SDCCH";
    rig.in(kLapdm, DL_RECONNECT_CNF, {0});
    EXPECT_EQ(rig.out(), Log{}) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Es0) << c.name;
    EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, 4) << c.name << ": the old channel again";
  }
}

// ---- Handover --------------------------------------------------------------------------------------------------

TEST(RrDedicated, NonSynchronisedHandoverWithPhysicalInformation) {
  Rig rig;
  rig.dl(HandoverCmd(false));
  EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ"}));
  EXPECT_EQ(rig.state(), s_rrm_Asy);
  EXPECT_EQ(v_dsp_hando_inprogress, 1);
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"PH_DEDICATED_REQ"}));
  const auto req = Record<Ph_DedicatedReq_t>(rig.last(kL1).at(0));
  EXPECT_EQ(req.Arfcn, kTargetArfcn);
  EXPECT_EQ(req.HandoRef, 0x2A);
  EXPECT_EQ(req.ActMode & 0x03, 0) << "non-synchronised";
  rig.dedicated_cnf(0);
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(v_rrm_T3124Running, 1);
  // PHYSICAL INFORMATION (04.08 9.1.28) with timing advance 7 ends the access bursts.
  rig.in(kLapdm, DL_UNIT_DATA_IND, Dl({0x06, 0x2D, 0x07}));
  EXPECT_EQ(rig.out(), (Log{"PH_HO_END_REQ", "DL_RESUME_REQ 2C/0"}));
  EXPECT_EQ(Record<Ph_HoEndReq_t>(rig.last(kL1).at(0)).TimAdv, 7);
  EXPECT_EQ(v_rrm_T3124Running, 0);
  EXPECT_EQ(rig.state(), s_rrm_Aht);
  rig.in(kLapdm, DL_RESUME_CNF, {0});
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, kTargetArfcn) << "the target is the serving cell now";
  rig.out();
}

TEST(RrDedicated, HandoverWithoutPhysicalInformationFailsWithCause111) {
  Rig rig;
  rig.dl(HandoverCmd(false));
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  rig.dedicated_cnf(0);
  rig.out();
  rig.run_for(board::from_ms(700));  // T3124: 675 ms on an SDCCH
  EXPECT_EQ(rig.out(), (Log{"PH_REESTAB_REQ"}));
  EXPECT_EQ(rig.state(), s_rrm_Hof);
  Ph_Cnf_t ok{};
  rig.in(kL1, PH_REESTAB_CNF, rr_rig::bytes_of(ok));
  EXPECT_EQ(rig.out(), (Log{"DL_RECONNECT_REQ 28/111"}));
  rig.in(kLapdm, DL_RECONNECT_CNF, {0});
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, 4);
  EXPECT_EQ(rig.out(), Log{});
}

TEST(RrDedicated, SynchronisedHandover) {
  Rig rig;
  rig.dl(HandoverCmd(true));
  EXPECT_EQ(rig.state(), s_rrm_Syn);
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  rig.dedicated_cnf(0);
  EXPECT_EQ(rig.out(), (Log{"PH_DEDICATED_REQ", "DL_SUSPEND_REQ", "DL_RESUME_REQ 2C/0"}));
  EXPECT_EQ(Record<Ph_DedicatedReq_t>(rig.last(kL1).at(0)).ActMode & 0x03, 1) << "synchronised";
  rig.in(kLapdm, DL_RESUME_CNF, {0});
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  rig.out();
}

TEST(RrDedicated, IncorrectHandoverCommandIsAnsweredOutsideTheListedNetworks) {
  // A channel description of a TCH/H the handset does not support.
  Bytes bad = HandoverCmd(false);
  std::copy(kTchH2.begin(), kTchH2.end(), bad.begin() + 4);
  struct Case {
    const char* name;
    std::uint8_t mcc_octet0, mcc_octet1, mnc;
    Log out;
  };
  const std::vector<Case> cases = {
      {"PLMN 001-01", 0x00, 0xF1, 0x10, {"DL_DATA_REQ 28/9"}},
      {"PLMN 255-01: no answer", 0x52, 0xF5, 0x10, {}},
      {"PLMN 515-05: no answer", 0x15, 0xF5, 0x50, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.call_in(kGmm, [&c] {
      a_rrm_CellList[0].lai[0] = c.mcc_octet0;
      a_rrm_CellList[0].lai[1] = c.mcc_octet1;
      a_rrm_CellList[0].lai[2] = c.mnc;
    });
    rig.settle();
    rig.dl(bad);
    EXPECT_EQ(rig.out(), c.out) << c.name;
    EXPECT_EQ(rig.state(), s_rrm_Es0) << c.name;
  }
}

// ---- RR cell change order -------------------------------------------------------------------------------------

// Layer 1 synchronised to a cell (a neighbour it watches), so that camping on it is a request it takes.
void Layer1Synchronised(Rig& rig, std::uint16_t arfcn) {
  rig.call_in(kGmm, [arfcn] { l1_rig::hold_synchronised_cell(arfcn); });
  rig.settle();
}

TEST(RrDedicated, CellChangeOrderToASynchronisedCell) {
  Rig rig;
  Layer1Synchronised(rig, kTargetArfcn);
  rig.call_in(kGmm, [] { rrm60_SetBsicState(&a_rrm_CellList[1], RRM_BSIC_SYNC); });
  rig.settle();
  rig.dl(CellChangeOrder());
  EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ"}));
  EXPECT_EQ(rig.state(), s_rrm_Syn);
  EXPECT_EQ(v_rrm_T3134Running, 1);
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  // The cell change to the order's target (reason 13): layer 1 camps on it to read its system
  // information.
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "RR_RELEASE_IND 0/2"}));
  const auto idle = Record<Ph_IdleReq_t>(rig.last(kL1).at(0));
  EXPECT_EQ(idle.Arfcn, kTargetArfcn);
  EXPECT_EQ(idle.SysReq, 1);
  EXPECT_EQ(v_rrm_CellReselectReason, 13);
  EXPECT_EQ(rig.state(), s_rrm_Cch);
}

// GSM 04.18 3.4.13.2.2: when the order's target cannot be taken before T3134 runs out, or fails
// while being read, the mobile returns to the old cell. Reading the target in Cch (reason 13), the
// expiry of T3134 (5 s), or the target's SI3 showing it barred, starts the return (reason 14): the
// order marked as returning, T3134 no longer running, layer 1 on the old cell (62) to read it.
TEST(RrDedicated, CellChangeOrderWhoseTargetFailsInTheCellChangeReturnsToTheOldCell) {
  enum class Failure { T3134Expiry, TargetBarred };
  for (Failure f : {Failure::T3134Expiry, Failure::TargetBarred}) {
    const char* what = f == Failure::T3134Expiry ? "T3134 expiry" : "target barred";
    Rig rig;
    Layer1Synchronised(rig, kTargetArfcn);
    rig.call_in(kGmm, [] { rrm60_SetBsicState(&a_rrm_CellList[1], RRM_BSIC_SYNC); });
    rig.settle();
    rig.dl(CellChangeOrder());
    rig.in(kLapdm, DL_SUSPEND_CNF, {0});
    EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ", "DL_SUSPEND_REQ", "RR_RELEASE_IND 0/2"})) << what;
    ASSERT_EQ(rig.state(), s_rrm_Cch) << what;
    ASSERT_EQ(v_rrm_CellReselectReason, 13) << what;
    if (f == Failure::T3134Expiry) {
      rig.run_for(board::from_ms(5500));
    } else {
      const std::uint8_t lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x02};
      const Bytes si3 = Si3(0x0200, lai, true);
      Ph_CcchInd_t ind{};
      ind.ChanType = 2;
      ind.Arfcn = kTargetArfcn;
      std::memcpy(ind.Data, si3.data(), sizeof ind.Data);
      rig.in(kL1, PH_CCCH_IND, rr_rig::bytes_of(ind));
    }
    const Log out = rig.out();
    ASSERT_FALSE(out.empty()) << what;
    ASSERT_FALSE(rig.last(kL1).empty()) << what;
    const auto& l1 = rig.last(kL1)[0];
    const u16 arfcn = l1.type == PH_IDLE_REQ ? Record<Ph_IdleReq_t>(l1).Arfcn : Record<Ph_IsBcchReq_t>(l1).Arfcn;
    EXPECT_EQ(arfcn, kCampedArfcn) << what << ": the old cell read again";
    EXPECT_EQ(v_rrm_CellReselectReason, 14) << what;
    EXPECT_EQ(v_rrm_T3134Running, 0) << what;
    rig.in_task([what] {
      EXPECT_EQ(RtkTimerExtractValue(rrm_TimerId(T3134)), 0u) << what;
      EXPECT_EQ(s_rrm_RrCellChangeOrder.returnToOldCell, 1) << what;
    });
    EXPECT_FALSE(rig.has_report(0x0C000000 + rrm_TimerOp(T3134))) << what;
    EXPECT_EQ(rig.state(), s_rrm_Cch) << what;
  }
}

TEST(RrDedicated, CellChangeOrderTargetSynchronisedWhileWaitingStartsTheCellChange) {
  Rig rig;
  Layer1Synchronised(rig, kTargetArfcn);
  rig.dl(CellChangeOrder());
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ", "RR_RELEASE_IND 0/2"}));
  EXPECT_EQ(rig.state(), s_rrm_Syn);
  Ph_BsicInd_t bsic{};
  bsic.Arfcn = 40;  // another cell: nothing
  bsic.Bsic = (1 << 3) | 2;
  rig.in(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
  bsic.Arfcn = kTargetArfcn;  // the target, with a bad frame: still waiting
  bsic.Bfi = 1;
  rig.in(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(rig.state(), s_rrm_Syn);
  bsic.Bfi = 0;  // the target synchronised (NCC 1, BCC 2 as ordered)
  rig.in(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
  EXPECT_EQ(rig.out(), (Log{"PH_IDLE_REQ"}));
  EXPECT_EQ(Record<Ph_IdleReq_t>(rig.last(kL1).at(0)).Arfcn, kTargetArfcn);
  EXPECT_EQ(v_rrm_CellReselectReason, 13);
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(v_rrm_T3134Running, 1) << "the order's time still runs";
}

TEST(RrDedicated, CellChangeOrderWhoseTargetNeverShowsReturnsOnT3134) {
  Rig rig;
  rig.dl(CellChangeOrder());
  rig.in(kLapdm, DL_SUSPEND_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"DL_SUSPEND_REQ", "RR_RELEASE_IND 0/2"}));
  EXPECT_EQ(rig.state(), s_rrm_Syn);
  rig.run_for(board::from_s(6));  // T3134: 5 s
  EXPECT_EQ(rig.out(), (Log{"DL_RECONNECT_REQ 28/0"}));
  EXPECT_EQ(rig.state(), s_rrm_Hof);
  rig.in(kLapdm, DL_RECONNECT_CNF, {0});
  EXPECT_EQ(rig.out(), (Log{"RR_ESTABLISH_IND 0/2"})) << "MM has its connection back";
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  EXPECT_EQ(s_rrm_RrCellChangeOrder.active, 0);
}

// ---- Layer-1 failures, network measurement information and activation in the dedicated states ---------------

TEST(RrDedicated, Layer1FailureInEachDedicatedState) {
  struct Case {
    const char* name;
    t_RtkState state;
    bool on_new_channel;
    Log out;
    t_RtkState next;
  };
  const Log local0 = {"DL_RELEASE_REQ sapi 0 local"};
  const Log local30 = {"DL_RELEASE_REQ sapi 3 local", "DL_RELEASE_REQ sapi 0 local"};
  const std::vector<Case> cases = {
      {"Es0", s_rrm_Es0, false, local0, s_rrm_Lro},
      {"Es3", s_rrm_Es3, false, local30, s_rrm_Lrt},
      {"Wl3", s_rrm_Wl3, false, local30, s_rrm_Lrt},
      {"Nro", s_rrm_Nro, false, local0, s_rrm_Nro},
      {"Nrt", s_rrm_Nrt, false, local30, s_rrm_Nrt},
      {"Ass, new channel taken", s_rrm_Ass, true, {"DL_SUSPEND_REQ"}, s_rrm_Asf},
      {"Ass, still on the old channel", s_rrm_Ass, false, local0, s_rrm_Lro},
      {"Asf", s_rrm_Asf, false, local0, s_rrm_Lro},
      {"Syn, new channel taken", s_rrm_Syn, true, {"DL_SUSPEND_REQ"}, s_rrm_Hof},
      {"Syn, still on the old channel", s_rrm_Syn, false, local0, s_rrm_Lro},
      {"Asy, new channel taken", s_rrm_Asy, true, {"PH_REESTAB_REQ"}, s_rrm_Hof},
      {"Asy, still on the old channel", s_rrm_Asy, false, local0, s_rrm_Lro},
      {"Aht", s_rrm_Aht, true, {"DL_SUSPEND_REQ"}, s_rrm_Hof},
      {"Hof", s_rrm_Hof, false, local0, s_rrm_Lro},
      {"Lro", s_rrm_Lro, false, {}, s_rrm_Lro},
      {"Lrt", s_rrm_Lrt, false, {}, s_rrm_Lrt},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.call_in(kGmm, [&c] {
      RrInstance()->p_ActiveState = c.state;
      v_rrm_L1OnNewChannel = c.on_new_channel ? 1 : 0;
    });
    rig.settle();
    rig.in(kL1, PH_ERROR_IND, {16});  // the radio-link counter ran out
    EXPECT_EQ(rig.out(), c.out) << c.name;
    EXPECT_EQ(rig.state(), c.next) << c.name;
  }
}

TEST(RrDedicated, NetworkMeasurementInformationCarriesTheDedicatedOrIdleBaList) {
  struct Case {
    const char* name;
    t_RtkState state;
    bool dedicated_valid, idle_valid;
    Bytes list;  // the BCCH channel list element: length, 10-bit ARFCNs (GSM 11.14 12.29)
  };
  const std::vector<Case> cases = {
      {"Es0, dedicated list", s_rrm_Es0, true, true, {2, 0x07, 0x80}},       // ARFCN 30
      {"Ass, only the idle list", s_rrm_Ass, false, true, {2, 0x05, 0x00}},  // ARFCN 20
      {"Nro, dedicated list", s_rrm_Nro, true, false, {2, 0x07, 0x80}},
      {"Lro, no valid list", s_rrm_Lro, false, false, {0}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.call_in(kGmm, [&c] {
      RrInstance()->p_ActiveState = c.state;
      for (auto* l : {&s_rrm_DedicatedBaCells, &s_rrm_IdleBaCells}) {
        for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
      }
      s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = 30;
      s_rrm_DedicatedBaCells.v_Validity = c.dedicated_valid ? 1 : 0;
      s_rrm_IdleBaCells.rf_nei_cell_channels[0] = 20;
      s_rrm_IdleBaCells.v_Validity = c.idle_valid ? 1 : 0;
    });
    rig.settle();
    rig.in(kPhoneParam, CAPI_RMI_NET_MEASURE_INF_REQ);
    const Log log = rig.out();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].rfind("NET_MEASURE_INF_CNF", 0), 0u) << c.name;
    const Bytes& b = rig.last(kPhoneParam).at(0).full;
    ASSERT_GE(b.size(), 17 + c.list.size()) << c.name;
    EXPECT_EQ(b[0], 16) << c.name << ": the measurement results' length";
    EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 17 + static_cast<long>(c.list.size())), c.list) << c.name;
    EXPECT_EQ(rig.state(), c.state) << c.name;
  }
}

// Each dedicated measurement indication also renews the network measurement results from the
// dedicated BA list (GSM 04.08 10.5.2.20 layout): serving levels and qualities as measured; an
// indication without any measurement keeps the results.
TEST(RrDedicated, DedicatedMeasurementsRenewTheNetworkMeasurementResults) {
  Rig rig;
  rig.call_in(kGmm, [] {
    for (auto* l : {&s_rrm_DedicatedBaCells, &s_rrm_UnfilteredDedicatedBaCells}) {
      for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
      l->rf_nei_cell_channels[0] = 30;
      l->v_Validity = 1;
    }
    std::memset(&s_rrm_NMR, 0, sizeof s_rrm_NMR);
    s_rrm_NMR.v_Length = 16;
  });
  rig.settle();
  Ph_DediMeasInd_t m{};
  m.RxLevFull = 30;
  m.RxLevSub = 28;
  m.RxQualFull = 1;
  m.RxQualSub = 2;
  rig.in(kL1, PH_DEDI_MEASURE_IND, rr_rig::bytes_of(m));
  const Log log = rig.out();
  EXPECT_NE(std::find(log.begin(), log.end(), "DL_UNIT_DATA_REQ 15"), log.end()) << "the MEASUREMENT REPORT";
  EXPECT_EQ(s_rrm_NMR.a_Value[0] & 0x3F, 30) << "RXLEV-FULL-SERVING-CELL";
  EXPECT_EQ(s_rrm_NMR.a_Value[1], 28) << "MEAS-VALID 0, RXLEV-SUB-SERVING-CELL";
  EXPECT_EQ(s_rrm_NMR.a_Value[2] & 0xFE, (1 << 4) | (2 << 1)) << "RXQUAL-FULL, RXQUAL-SUB";
  const t_Measures before = s_rrm_NMR;
  m.RxLevFull = m.RxLevSub = m.RxQualFull = m.RxQualSub = 255;
  rig.in(kL1, PH_DEDI_MEASURE_IND, rr_rig::bytes_of(m));
  rig.out();
  EXPECT_EQ(std::memcmp(&before, &s_rrm_NMR, sizeof before), 0);
}

// After a connection whose channel brought no BA list of its own (no SYSTEM INFORMATION 5), the
// idle BA list the cell broadcast stands again: the measurement answer carries it.
TEST(RrDedicated, TheIdleBaListStandsAgainAfterAConnectionWithoutADedicatedList) {
  Rig rig;
  rig.call_in(kGmm, [] {
    for (auto* l : {&s_rrm_DedicatedBaCells, &s_rrm_IdleBaCells}) {
      for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
    }
    s_rrm_DedicatedBaCells.v_Validity = 0;
    s_rrm_IdleBaCells.rf_nei_cell_channels[0] = 20;
    s_rrm_IdleBaCells.v_Validity = 1;
  });
  rig.settle();
  rig.in(kMm, RR_ABORT_REQ, {0, 0});
  rig.in(kLapdm, DL_RELEASE_CNF, {0});
  rig.out();
  ASSERT_EQ(rig.state(), s_rrm_Idl);
  rig.in(kPhoneParam, CAPI_RMI_NET_MEASURE_INF_REQ);
  ASSERT_EQ(rig.out().size(), 1u);
  const Bytes& b = rig.last(kPhoneParam).at(0).full;
  ASSERT_GE(b.size(), 20u);
  EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 20), (Bytes{2, 0x05, 0x00})) << "ARFCN 20";
}

// RR_ACT_REQ (T_rr_act_req): the PLMN (BCD as on the air) and the MS mode.
Bytes ActReq(std::uint8_t mcc0, std::uint8_t mcc1, std::uint8_t mnc, std::uint8_t ms_mode) {
  T_rr_act_req r{};
  r.sel_plmn[0] = mcc0;
  r.sel_plmn[1] = mcc1;
  r.sel_plmn[2] = mnc;
  r.ms_mode = ms_mode;
  return rr_rig::bytes_of(r);
}

TEST(RrDedicated, ActivationWhileTheLinkIsLost) {
  struct Case {
    const char* name;
    bool reestablishing;
    std::uint8_t ms_mode_before;
    Bytes req;
    Log out;
    t_RtkState next;
    Log after_2s;  // the link-lost state's end
    t_RtkState then;
  };
  const std::vector<Case> cases = {
      {"same PLMN: confirmed",
       false,
       1,
       ActReq(0x00, 0xF1, 0x10, 1),
       {"RR_ACT_CNF"},
       s_rrm_Lro,
       {"PH_IDLE_REQ", "RR_ACT_IND"},
       s_rrm_Idl},
      {"same PLMN, into MS mode 1: no confirmation",
       false,
       3,
       ActReq(0x00, 0xF1, 0x10, 1),
       {},
       s_rrm_Lro,
       {"PH_IDLE_REQ", "RR_ACT_IND"},
       s_rrm_Idl},
      // The re-establishment asked for the BCCH (no cell known as synchronised any more): the
      // cell change requests it again (Cch).
      {"same PLMN during a re-establishment: given up first, once",
       true,
       1,
       ActReq(0x00, 0xF1, 0x10, 1),
       {"RR_RELEASE_IND 0/3", "RR_ACT_CNF"},
       s_rrm_Lro,
       {"PH_IS_BCCH_REQ"},
       s_rrm_Cch},
      {"new PLMN, no cell of it known: a new selection (no bars)",
       false,
       1,
       ActReq(0x00, 0xF2, 0x10, 1),
       {"PH_POWER_REQ", "BARS 0"},
       s_rrm_Sel,
       {},
       s_rrm_Sel},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.in(kLapdm, DL_RELEASE_IND, {0});
    EXPECT_EQ(rig.out(), (Log{"RR_ABORT_IND 1", "CIPHER_IND 2"})) << c.name;
    if (c.reestablishing) {
      rig.in(kMm, RR_ESTABLISH_REQ, {0, 0, 3, 0x05, 0x28, 0x71});
      rig.out();
    }
    rig.call_in(kGmm, [&c] { v_rrm_MsMode = c.ms_mode_before; });
    rig.settle();
    rig.in(kMm, RR_ACT_REQ, c.req);
    EXPECT_EQ(rig.out(), c.out) << c.name;
    EXPECT_EQ(rig.state(), c.next) << c.name;
    EXPECT_EQ(v_rrm_MsMode, 1) << c.name;
    EXPECT_EQ(p_rrm_KeptEstabMessagePtr, nullptr) << c.name;
    rig.run_for(board::from_ms(2100));
    EXPECT_EQ(rig.out(), c.after_2s) << c.name;
    EXPECT_EQ(rig.state(), c.then) << c.name;
    if (c.then != s_rrm_Cch) {
      rig.run_for(board::from_s(9));  // no re-establishment timer left behind
      EXPECT_EQ(rig.out(), Log{}) << c.name;
    }
  }
}

// ---- The uplink messages of the dedicated states, as tshark reads them ------------------------------------------

TEST(RrDedicated, UplinkMessagesDecodeWithTshark) {
  if (!tshark::present()) return;
  std::vector<Bytes> pdus;
  auto collect = [&pdus](Rig& rig) {
    rig.out();
    for (const auto& r : rig.last(kLapdm))
      if (r.full.size() >= 4 && r.full[2] == 0x06)
        pdus.emplace_back(r.full.begin() + 2, r.full.begin() + 2 + r.full[1]);
  };
  {
    Rig rig;
    rig.dl(CipherCmd(0, true, false));
    rig.dl({0x06, 0x13});
    rig.dl({0x06, 0x10, 0x51, 0xA0, 20, 0x01});
    rig.dl({0x06, 0x7F});
    rig.dl(AssignmentCmd(kTchH2, 0x01));
    collect(rig);
  }
  {
    Rig rig;
    rig.dl(HandoverCmd(false));
    rig.in(kLapdm, DL_SUSPEND_CNF, {0});
    rig.dedicated_cnf(0);
    rig.in(kLapdm, DL_UNIT_DATA_IND, Dl({0x06, 0x2D, 0x07}));
    rig.in(kLapdm, DL_RESUME_CNF, {0});
    collect(rig);
  }
  const std::vector<std::string> expected = {
      "Ciphering Mode Complete", "Classmark Change", "Channel Mode Modify Acknowledge", "RR Status",
      "Assignment Failure",      "Handover Complete"};
  const auto texts = tshark::dissect_each(pdus, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("Malformed"), std::string::npos) << texts[i];
  }
}

}  // namespace

namespace {
// The network's messages of these tests are well-formed GSM 04.08 messages as tshark reads them.
TEST(RrDedicated, DownlinkFixturesDecodeWithTshark) {
  if (!tshark::present()) return;
  const std::vector<std::pair<Bytes, std::string>> fixtures = {
      {CipherCmd(0, true, true), "Ciphering Mode Command"},
      {AssignmentCmd(kTchF2, 0x01), "Assignment Command"},
      {HandoverCmd(false), "Handover Command"},
      {HandoverCmd(true), "Handover Command"},
      {CellChangeOrder(), "RR-cell Change Order"},
      {{0x06, 0x10, 0x51, 0xA0, 20, 0x01}, "Channel Mode Modify"},
      {{0x06, 0x0D, 0x00}, "Channel Release"},
      {{0x06, 0x2D, 0x07}, "Physical Information"},
      {kLuAccept, "Location Updating Accept"},
  };
  std::vector<Bytes> pdus;
  for (const auto& f : fixtures) pdus.push_back(f.first);
  const auto texts = tshark::dissect_each(pdus, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), fixtures.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find(fixtures[i].second), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("Malformed"), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("Expert Info (Error"), std::string::npos) << texts[i];
  }
}
}  // namespace
