// RR's packet access from GPRS idle (I51) when the network answers it with a dedicated channel or
// not at all (GSM 04.18 3.5.2.1): the one-phase access bursts (cause 0x78), the IMMEDIATE
// ASSIGNMENT of an SDCCH (encoded with libosmogsm), the link established on it with the RR
// INITIALISATION REQUEST (04.18 9.1.28) in the SABM and MM told with RR_ESTABLISH_IND kind 2; every
// failure on the way ends the access within its timers, tells the MAC (a procedure error), never
// MM, and leaves the channel for GPRS idle or a cell change. A circuit paging in GPRS idle is
// answered with the PAGING RESPONSE in the SABM.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/rsl.h>
}

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "l1_cells.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "l23mac.h"
#include "osmo_identity.h"
#include "power_rig.h"
#include "rrm.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

constexpr std::uint8_t kL1 = 0, kLapdm = 1, kMac = 2, kRr = 3, kMm = 16, kGmm = 17;
using Bytes = std::vector<std::uint8_t>;
using rr_test::RequestReference;
using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;

template <class T>
Bytes Raw(const T& t) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
  return Bytes(p, p + sizeof t);
}

constexpr std::uint16_t kCampedArfcn = 20;
constexpr u8 kTlli[4] = {0xC0, 0x12, 0x34, 0x56};

Bytes Ccch(const std::uint8_t* block) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 1;
  std::memcpy(ind.Data, block, 23);
  ind.Arfcn = kCampedArfcn;
  return Raw(ind);
}

// IMMEDIATE ASSIGNMENT (04.08 9.1.18) of SDCCH/8 sub-channel 2 on timeslot 1, ARFCN 20, TSC 5:
// a dedicated channel (the dedicated-or-TBF bits 0).
Bytes ImmAss(const Bytes& ref) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* ia = reinterpret_cast<gsm48_imm_ass*>(buf);
  ia->l2_plen = (11 << 2) | 1;
  ia->proto_discr = GSM48_PDISC_RR;
  ia->msg_type = GSM48_MT_RR_IMM_ASS;
  ia->page_mode = 0;
  ia->chan_desc.chan_nr = RSL_CHAN_SDCCH8_ACCH | (2 << 3) | 1;
  ia->chan_desc.h0.tsc = 5;
  ia->chan_desc.h0.h = 0;
  ia->chan_desc.h0.arfcn_high = 0;
  ia->chan_desc.h0.arfcn_low = kCampedArfcn;
  std::memcpy(&ia->req_ref, ref.data(), 3);
  ia->timing_advance = 3;
  ia->mob_alloc_len = 0;
  return Ccch(buf);
}

// IMMEDIATE ASSIGNMENT REJECT (9.1.20) of the reference in all four places, wait indication `wait` s.
Bytes ImmAssRej(const Bytes& ref, std::uint8_t wait) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* r = reinterpret_cast<gsm48_imm_ass_rej*>(buf);
  r->l2_plen = (19 << 2) | 1;
  r->proto_discr = GSM48_PDISC_RR;
  r->msg_type = GSM48_MT_RR_IMM_ASS_REJ;
  r->page_mode = 0;
  gsm48_req_ref* refs[4] = {&r->req_ref1, &r->req_ref2, &r->req_ref3, &r->req_ref4};
  for (gsm48_req_ref* x : refs) std::memcpy(x, ref.data(), 3);
  r->wait_ind1 = r->wait_ind2 = r->wait_ind3 = r->wait_ind4 = wait;
  return Ccch(buf);
}

// The MAC's request for an uplink TBF: a one-phase access (type 1), radio priority 2, RLC
// unacknowledged, an SNDCP PDU, 1000 octets, peak throughput class 3.
Bytes MacStart() {
  t_mac_RamStartMacProcedureInd r{};
  r.v_MacProcedureType = 1;
  r.v_RadioPrio = 2;
  r.v_RlcMode = 1;
  r.v_LlPduType = 0;
  r.v_NbOctetCount = 1000;
  r.v_PeakThroughput = 3;
  return Raw(r);
}

class Rig : public power_rig::Rig {
 public:
  Rig() {
    settle();
    call_in(kGmm, [] {
      // Camped in GPRS idle on the 51-multiframe of the only cell of the list, both services.
      RrInstance()->p_ActiveState = s_rrm_I51;
      v_rrm_ConfigFreqBand = 0x02;
      v_rrm_FreqBandInUse = 2;
      v_rrm_AccessAllowed = 1;
      s_rrm_Flags.emergency_call_allowed = 1;
      v_rrm_MaxRetrans = 1;  // two retransmissions: T3146 from the third burst on
      v_rrm_TxInteger = 5;
      v_rrm_Abort = 0;
      v_rrm_MsMode = 3;
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      v_rrm_AcqInProgress = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      s_rrm_Flags.assign_rej_received = 0;
      s_rrm_Flags.imm_ass_repeated = 0;
      v_rrm_T3122Running = v_rrm_T3126Running = v_rrm_T3142Running = v_rrm_T3146Running = 0;
      v_rrm_T3134Running = v_rrm_T3174Running = 0;
      v_rrm_FirstPartDlTbfIaIsValid = v_rrm_FirstPartUlTbfIaIsValid = 0;
      p_rrm_Layer3MessagePtr = nullptr;
      v_rrm_PriorityAccessThr = 6;
      v_rrm_OwnMsAccessControlClass[0] = 0;
      v_rrm_OwnMsAccessControlClass[1] = 0x01;
      v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
      v_rrm_EncryptKeySeq = 3;
      std::memcpy(a_rrm_Tlli, kTlli, 4);
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = kCampedArfcn;
      a_rrm_CellList[0].rx_level = 30;
      a_rrm_CellList[0].flags = 0;
      a_rrm_CellList[0].c1 = 30;
      rrm60_SetBsicState(&a_rrm_CellList[0], RRM_BSIC_SYNC);
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_LastCampedArfcn = kCampedArfcn;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      l1_rig::hold_serving_cell(kCampedArfcn);
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  void to_rr(std::uint8_t from, std::uint16_t op, const Bytes& body = {}) {
    send(from, kRr, op, body);
    settle();
  }
  void burst(std::uint8_t ra, std::uint32_t fn) {
    Ph_AlohaInd_t a{};
    a.FrameNumber = fn;
    a.AlohaRef = ra;
    to_rr(kL1, PH_ALOHA_IND, Raw(a));
  }
  void dedicated_cnf(std::uint8_t crt) {
    Ph_DedicatedCnf_t c{};
    c.Crt = crt;
    to_rr(kL1, PH_DEDICATED_CNF, Raw(c));
  }
  std::vector<power_rig::Received> from_rr_to(std::uint8_t process, std::uint16_t op) const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.from == kRr && r.process == process && r.type == op) v.push_back(r);
    return v;
  }
  // The causes of the MAC procedure errors RR sent.
  std::vector<std::uint8_t> mac_errors() const {
    std::vector<std::uint8_t> v;
    for (const auto& r : from_rr_to(kMac, RAM_START_MAC_PROCEDURE_ERR))
      v.push_back(Record<t_mac_RamStartMacProcedureErr>(r).v_ErrCause);
    return v;
  }
  // The MAC's one-phase access, three bursts (the last at frame 2102).
  void packet_access() {
    to_rr(kMac, RAM_START_MAC_PROCEDURE_IND, MacStart());
    burst(0x79, 2000);
    burst(0x7A, 2051);
    burst(0x7B, 2102);
  }
  // The access answered with an SDCCH: Wl0.
  void packet_access_to_wl0() {
    packet_access();
    to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x7B, 2102)));
  }
};

TEST(RrWl0UplinkTbf, DedicatedChannelCarriesTheInitialisationRequestAndMmIsToldKindTwo) {
  Rig rig;
  rig.to_rr(kMac, RAM_START_MAC_PROCEDURE_IND, MacStart());
  ASSERT_TRUE(rig.state() == s_rrm_Wae);
  const auto ccch = rig.from_rr_to(kL1, PH_FULL_CCCH_REQ);
  ASSERT_EQ(ccch.size(), 1u);
  EXPECT_EQ(Record<Ph_FullCcchReq_t>(ccch[0]).EstabCause, 0x78) << "one-phase packet access (04.18 table 9.9)";
  rig.burst(0x79, 2000);
  rig.burst(0x7A, 2051);
  EXPECT_EQ(v_rrm_T3146Running, 0);
  rig.burst(0x7B, 2102);
  EXPECT_EQ(v_rrm_T3146Running, 1) << "1 + 2 bursts sent: the answer is awaited for T3146";
  EXPECT_EQ(v_rrm_T3126Running, 0);

  rig.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x7B, 2102)));
  ASSERT_TRUE(rig.state() == s_rrm_Wl0);
  EXPECT_EQ(v_rrm_T3146Running, 0) << "the access is answered";
  ASSERT_EQ(rig.from_rr_to(kL1, PH_DEDICATED_REQ).size(), 1u);
  EXPECT_EQ(Record<Ph_DedicatedReq_t>(rig.from_rr_to(kL1, PH_DEDICATED_REQ)[0]).TimeSlot, 1);

  rig.dedicated_cnf(0);
  EXPECT_TRUE(rig.state() == s_rrm_Wl0);
  EXPECT_EQ(rig.from_rr_to(kLapdm, DL_CONNECT_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_DEDICATED_CONFIRMED);
  const auto est = rig.from_rr_to(kLapdm, DL_ESTABLISH_REQ);
  ASSERT_EQ(est.size(), 1u);
  ASSERT_GE(est[0].full.size(), 20u);
  EXPECT_EQ(est[0].full[0], 0x20) << "SDCCH, SAPI 0";
  EXPECT_EQ(est[0].full[1], 18) << "the message's length (04.18 9.1.28: 18 octets)";
  const std::uint8_t* m = est[0].full.data() + 2;
  EXPECT_EQ(m[0], 0x06) << "RR management";
  EXPECT_EQ(m[1], 0x3C) << "RR INITIALISATION REQUEST";
  EXPECT_EQ(m[2] & 0x0F, 3) << "the ciphering key sequence number";
  EXPECT_EQ(m[3], 3) << "mobile station classmark 2, LV";
  EXPECT_EQ(Bytes(m + 7, m + 11), Bytes(kTlli, kTlli + 4)) << "the TLLI";
  // Channel request description (04.18 10.5.2.8a): mobile originated, radio priority 2, RLC
  // unacknowledged, SNDCP PDU; the RLC octet count 1000.
  EXPECT_EQ(m[11], 0x80 | 2 << 2 | 1 << 1);
  EXPECT_EQ((m[14] << 8) | m[15], 1000);
  EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());

  rig.to_rr(kLapdm, DL_ESTABLISH_CNF, {0});
  EXPECT_TRUE(rig.state() == s_rrm_Es0);
  const auto ind = rig.from_rr_to(kMm, RR_ESTABLISH_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(Bytes(ind[0].full.begin(), ind[0].full.begin() + 2), (Bytes{0, 2})) << "SAPI 0, uplink-TBF access";
  EXPECT_TRUE(rig.from_rr_to(kMm, RR_ESTABLISH_CNF).empty());
  EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());
  EXPECT_TRUE(rig.mac_errors().empty());
}

// Each way the link fails to stand: the MAC hears it (16 RR gave up, 21 the link or layer 1
// failed), MM never; RR leaves the channel for GPRS idle on the cell or a cell change.
TEST(RrWl0UplinkTbf, EachFailureTellsTheMacAndLeavesTheChannel) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> run;
    std::uint8_t mac_cause;
    t_RtkState end;
  };
  const std::vector<Case> cases = {
      {"layer 1 refuses the channel", [](Rig& r) { r.dedicated_cnf(1); }, 16, s_rrm_I51},
      {"contention resolution fails twice",
       [](Rig& r) {
         r.dedicated_cnf(0);
         r.to_rr(kLapdm, MDL_ERROR_IND, {0, 16});
         EXPECT_TRUE(r.state() == s_rrm_Wae) << "the whole access once more";
         EXPECT_EQ(r.from_rr_to(kL1, PH_FULL_CCCH_REQ).size(), 2u);
         EXPECT_TRUE(r.mac_errors().empty());
         r.burst(0x7C, 9000);
         r.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x7C, 9000)));
         r.dedicated_cnf(0);
         EXPECT_EQ(r.from_rr_to(kLapdm, DL_ESTABLISH_REQ).size(), 2u);
         r.to_rr(kLapdm, MDL_ERROR_IND, {0, 16});
         EXPECT_EQ(r.from_rr_to(kLapdm, DL_RELEASE_REQ).size(), 1u) << "SAPI 0 released locally";
       },
       16, s_rrm_Cch},  // reselection reason 3: the only cell read again
      // LAPDm's T200 x N200 ran out on the SABM (or the network released the link).
      {"link released before it stood",
       [](Rig& r) {
         r.dedicated_cnf(0);
         r.to_rr(kLapdm, DL_RELEASE_IND, {0});
       },
       21, s_rrm_Sel},  // reselection reason 2 with no other cell: a new selection
      {"radio link lost on the channel",
       [](Rig& r) {
         r.dedicated_cnf(0);
         r.to_rr(kL1, PH_ERROR_IND, {16});
         EXPECT_EQ(r.from_rr_to(kLapdm, MDL_RELEASE_REQ).size(), 1u);
       },
       21, s_rrm_I51},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.packet_access_to_wl0();
    ASSERT_TRUE(rig.state() == s_rrm_Wl0) << c.name;
    c.run(rig);
    EXPECT_EQ(rig.mac_errors(), Bytes{c.mac_cause}) << c.name;
    EXPECT_TRUE(rig.state() == c.end) << c.name;
    EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty()) << c.name;
    EXPECT_TRUE(rig.from_rr_to(kMm, RR_ESTABLISH_IND).empty()) << c.name;
    if (c.end == s_rrm_I51) {
      // GPRS idle on the 51-multiframe again (PH_PACK_IDLE_51_REQ) and its supervision.
      EXPECT_EQ(rig.from_rr_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u) << c.name;
      EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51) << c.name;
    }
  }
}

// The network does not answer the packet access at all (a cell without a packet control unit):
// T3146 ends it (MAC error 33) and another cell is looked for (reason 3, the only cell read
// again); after a reject, T3146 ends it in GPRS idle on the cell, and the MAC may try again
// only when the wait indication (T3142) has run out.
TEST(RrWaeUplinkTbf, T3146EndsAnUnansweredOrRejectedAccess) {
  {
    Rig rig;
    rig.packet_access();
    ASSERT_TRUE(rig.state() == s_rrm_Wae);
    ASSERT_EQ(v_rrm_T3146Running, 1);
    rig.run_for(board::from_ms(3800));
    EXPECT_TRUE(rig.state() == s_rrm_Wae) << "T3146 is 4 s";
    EXPECT_TRUE(rig.mac_errors().empty());
    rig.run_for(board::from_ms(600));
    EXPECT_EQ(rig.mac_errors(), Bytes{33});
    EXPECT_TRUE(rig.state() == s_rrm_Cch);
    EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());
  }
  {
    Rig rig;
    rig.packet_access();
    rig.to_rr(kL1, PH_CCCH_IND, ImmAssRej(RequestReference(0x7A, 2051), 6));
    EXPECT_TRUE(rig.state() == s_rrm_Wae);
    EXPECT_EQ(v_rrm_T3146Running, 1);
    EXPECT_EQ(v_rrm_T3142Running, 1) << "the wait indication of the reject";
    EXPECT_EQ(v_rrm_T3126Running, 0);
    EXPECT_EQ(v_rrm_T3122Running, 0) << "circuit accesses are not held back";
    EXPECT_EQ(rig.from_rr_to(kL1, PH_STOP_RACH_REQ).size(), 1u);
    rig.run_for(board::from_ms(4400));
    EXPECT_EQ(rig.mac_errors(), Bytes{33});
    EXPECT_TRUE(rig.state() == s_rrm_I51);
    EXPECT_EQ(rig.from_rr_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u);
    EXPECT_TRUE(rig.from_rr_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).empty()) << "T3142 still runs";
    rig.run_for(board::from_ms(2000));
    EXPECT_EQ(v_rrm_T3142Running, 0);
    EXPECT_EQ(rig.from_rr_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).size(), 1u);
    EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());
  }
}

// The handset's IMSI, and a PAGING REQUEST TYPE 1 for it with an SDCCH needed (04.08 9.1.22).
void PagedByImsi(Rig& rig) {
  rig.call_in(kGmm, [] {
    const Bytes lv = rr_test::ImsiLv("001010123456789");
    v_rrm_MsIdentity.length = lv[0];
    std::memcpy(v_rrm_MsIdentity.imsi_con, lv.data() + 1, lv[0]);
    v_rrm_TmsiValid = 0;
  });
  rig.settle();
  const Bytes mi = rr_test::ImsiLv("001010123456789");
  std::uint8_t p1[23];
  std::memset(p1, 0x2B, sizeof p1);
  p1[0] = static_cast<std::uint8_t>(((2 + 1 + mi.size()) << 2) | 1);
  p1[1] = GSM48_PDISC_RR;
  p1[2] = GSM48_MT_RR_PAG_REQ_1;
  p1[3] = 0x10;
  std::memcpy(p1 + 4, mi.data(), mi.size());
  rig.to_rr(kL1, PH_CCCH_IND, Ccch(p1));
}

// A circuit paging in GPRS idle: the access answers it, and the SABM carries the PAGING RESPONSE
// (04.08 9.1.25); MM is told with RR_ESTABLISH_IND kind 1.
TEST(RrI51Paging, CircuitPagingIsAnsweredInTheSabm) {
  Rig rig;
  PagedByImsi(rig);
  ASSERT_TRUE(rig.state() == s_rrm_Wae);
  rig.burst(0x12, 6000);
  rig.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x12, 6000)));
  ASSERT_TRUE(rig.state() == s_rrm_Wl0);
  rig.dedicated_cnf(0);
  const auto est = rig.from_rr_to(kLapdm, DL_ESTABLISH_REQ);
  ASSERT_EQ(est.size(), 1u);
  ASSERT_GE(est[0].full.size(), 4u);
  EXPECT_EQ(est[0].full[2], 0x06);
  EXPECT_EQ(est[0].full[3], 0x27) << "PAGING RESPONSE in the SABM";
  rig.to_rr(kLapdm, DL_ESTABLISH_CNF, {0});
  EXPECT_TRUE(rig.state() == s_rrm_Es0);
  const auto ind = rig.from_rr_to(kMm, RR_ESTABLISH_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(Bytes(ind[0].full.begin(), ind[0].full.begin() + 2), (Bytes{0, 1}));
  EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());
}

// The paging's access rejected: at T3126 RR is back in GPRS idle on the cell (layer 1 on the
// 51-multiframe in packet idle), and MM hears nothing (the access answered a paging).
TEST(RrI51Paging, RejectedPagingAccessReturnsToPacketIdle) {
  Rig rig;
  PagedByImsi(rig);
  ASSERT_TRUE(rig.state() == s_rrm_Wae);
  rig.burst(0x12, 6000);
  rig.to_rr(kL1, PH_CCCH_IND, ImmAssRej(RequestReference(0x12, 6000), 0));
  EXPECT_EQ(v_rrm_T3126Running, 1);
  rig.run_for(board::from_s(5));
  EXPECT_TRUE(rig.state() == s_rrm_I51);
  EXPECT_EQ(rig.from_rr_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u);
  EXPECT_TRUE(rig.from_rr_to(kL1, PH_IDLE_REQ).empty());
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51);
  EXPECT_TRUE(rig.from_rr_to(kMm, RR_RELEASE_IND).empty());
}

}  // namespace

// SYSTEM INFORMATION 13 of the camped cell (04.18 9.1.43a, message type 0x00) read while an uplink
// access waits restarts the PSI1/SI13 supervision: T_PSI_1_13 (60 s) and its decoding request timer
// (30 s). Without it an access beside a long downlink TBF lost the cell after 60 s (reselection
// for the SI13 missed) although layer 1 read every SI13. An SI13 of another cell leaves them.
TEST(RrWaeSi13, TheCampedCellsSi13RestartsThePsi13Supervision) {
  Rig rig;
  rig.to_rr(kMac, RAM_START_MAC_PROCEDURE_IND, MacStart());
  ASSERT_TRUE(rig.state() == s_rrm_Wae);
  struct Case {
    std::uint16_t arfcn;
    bool restarts;
  };
  for (const Case c : {Case{20, true}, Case{30, false}}) {
    SCOPED_TRACE(c.arfcn);
    rig.call_in(kGmm, [] {
      rrm51_10StopTimer(T_PSI_1_13);
      rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
    });
    rig.settle();
    // L2 pseudo length 0, RR, SI13, the rest octets as the built-in network's cell sends them.
    std::uint8_t si13[23] = {0x01, 0x06, 0x00, 0x80, 0x16, 0xB8, 0x78, 0x0F, 0x80, 0x00, 0x03};
    std::memset(si13 + 11, 0x2B, sizeof si13 - 11);
    Ph_CcchInd_t ind{};
    ind.ChanType = 2;  // the BCCH
    std::memcpy(ind.Data, si13, sizeof si13);
    ind.Arfcn = c.arfcn;
    rig.to_rr(kL1, PH_CCCH_IND, Raw(ind));
    EXPECT_TRUE(rig.state() == s_rrm_Wae);
    // A running timer has ticks left (60 s and 30 s at most).
    EXPECT_EQ(rrm51_RemainingTicks(T_PSI_1_13) > 0, c.restarts);
    EXPECT_EQ(rrm51_RemainingTicks(T_RRM_PSI_1_13_TO_BE_DECODED) > 0, c.restarts);
    EXPECT_LE(rrm51_RemainingTicks(T_PSI_1_13), Rtk_MsToTicks(60000) + 1);
  }
}

// The same in packet transfer: every SI13 of the camped cell restarts the supervision, also one
// whose BCCH_CHANGE_MARK is unchanged.
TEST(RrWaeSi13, InPacketTransferEverySi13RestartsThePsi13Supervision) {
  Rig rig;
  rig.call_in(kGmm, [] {
    RrInstance()->p_ActiveState = s_rrm_Ptr;
    s_rrm_SelectedPlmn.mcc[0] = 0x00;  // MCC 001, MNC 01 selected
    s_rrm_SelectedPlmn.mcc[1] = 0x01;
    s_rrm_SelectedPlmn.mnc = 0x01;
  });
  rig.settle();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    rig.call_in(kGmm, [] {
      rrm51_10StopTimer(T_PSI_1_13);
      rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
    });
    rig.settle();
    ASSERT_EQ(rrm51_RemainingTicks(T_PSI_1_13), 0u);
    std::uint8_t si13[23] = {0x01, 0x06, 0x00, 0x80, 0x16, 0xB8, 0x78, 0x0F, 0x80, 0x00, 0x03};
    std::memset(si13 + 11, 0x2B, sizeof si13 - 11);
    Ph_CcchInd_t ind{};
    ind.ChanType = 2;
    std::memcpy(ind.Data, si13, sizeof si13);
    ind.Arfcn = kCampedArfcn;
    rig.to_rr(kL1, PH_CCCH_IND, Raw(ind));
    EXPECT_GT(rrm51_RemainingTicks(T_PSI_1_13), 0u);
    EXPECT_GT(rrm51_RemainingTicks(T_RRM_PSI_1_13_TO_BE_DECODED), 0u);
  }
}
