// RR access in its task: MM's RR_ESTABLISH_REQ in idle mode, the access bursts counted
// against the cell's max-retransmission code (GSM 04.08 3.3.1.1.2), T3126, the IMMEDIATE
// ASSIGNMENT (REJECT) encoded with libosmogsm and matched against the bursts' request
// references (gsm_fn2gsmtime), PH_DEDICATED_REQ, the SABM carrying MM's message or the
// PAGING RESPONSE, contention resolution and RR_ESTABLISH_CNF / RR_ESTABLISH_IND. Every
// failure gives MM exactly one RR_RELEASE_IND with the reason of its row.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/rsl.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "osmo_identity.h"
#include "l23lapdm.h"
#include "power_rig.h"
#include "rrm.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rrm_task_rig.h"
#include "rtkconf.h"

namespace {

constexpr std::uint8_t kL1 = 0, kLapdm = 1, kRr = 3, kMm = 16, kGmm = 17;
using Bytes = std::vector<std::uint8_t>;
using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;

template <class T>
Bytes Raw(const T& t) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
  return Bytes(p, p + sizeof t);
}

// LOCATION UPDATING REQUEST (04.08 9.2.15): normal updating, CKSN 7, LAI 001-01 LAC 1, classmark 1, TMSI.
const Bytes kLuRequest = {0x05, 0x08, 0x70, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x33, 0x05, 0xF4, 1, 2, 3, 4};
// CM SERVICE REQUEST (9.2.9) for an emergency call.
const Bytes kEmergency = {0x05, 0x24, 0x72, 0x03, 0x33, 0x19, 0x80, 0x05, 0xF4, 1, 2, 3, 4};

Bytes EstablishReq(const Bytes& l3) {
  Bytes b(3 + l3.size());
  b[1] = 255;
  b[2] = static_cast<std::uint8_t>(l3.size());
  std::copy(l3.begin(), l3.end(), b.begin() + 3);
  return b;
}

using rr_test::RequestReference;

Bytes Ccch(const std::uint8_t* block) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 1;
  std::memcpy(ind.Data, block, 23);
  ind.Arfcn = 20;
  return Raw(ind);
}

// IMMEDIATE ASSIGNMENT of SDCCH/8 subchannel 2 on timeslot 1, ARFCN 20, TSC 5, timing advance 3.
Bytes ImmAss(const Bytes& ref) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* ia = reinterpret_cast<gsm48_imm_ass*>(buf);
  ia->l2_plen = (11 << 2) | 1;  // L2 pseudo length: the message up to the rest octets
  ia->proto_discr = GSM48_PDISC_RR;
  ia->msg_type = GSM48_MT_RR_IMM_ASS;
  ia->page_mode = 0;
  ia->chan_desc.chan_nr = RSL_CHAN_SDCCH8_ACCH | (2 << 3) | 1;
  ia->chan_desc.h0.tsc = 5;
  ia->chan_desc.h0.h = 0;
  ia->chan_desc.h0.arfcn_high = 0;
  ia->chan_desc.h0.arfcn_low = 20;
  std::memcpy(&ia->req_ref, ref.data(), 3);
  ia->timing_advance = 3;
  ia->mob_alloc_len = 0;
  return Ccch(buf);
}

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

using rr_test::ImsiLv;

constexpr std::uint16_t kCampedArfcn = 62;

class Rig : public power_rig::Rig {
 public:
  Rig() {
    settle();
    call_in(kGmm, [] {
      RrInstance()->p_ActiveState = s_rrm_Idl;
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      v_rrm_FreqBandInUse = 2;
      v_rrm_AccessAllowed = 1;
      s_rrm_Flags.emergency_call_allowed = 1;
      v_rrm_MaxRetrans = 1;  // two retransmissions
      v_rrm_TxInteger = 5;
      v_rrm_Neci = 1;
      v_rrm_Abort = 0;
      v_rrm_MsMode = 1;
      // What a fresh boot has (several cases may share one process when run by hand).
      v_rrm_T3122Running = v_rrm_T3126Running = 0;
      s_rrm_Flags.assign_rej_received = 0;
      s_rrm_Flags.imm_ass_repeated = 0;
      p_rrm_Layer3MessagePtr = nullptr;
      // RR is camped (on the only cell of its list) and layer 1 in idle mode on that
      // cell, so the idle request of a return to the camped state is one layer 1 takes.
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = kCampedArfcn;
      a_rrm_CellList[0].rx_level = 30;
      a_rrm_CellList[0].flags = 0;  // evaluated when camping: C1 30
      a_rrm_CellList[0].c1 = 30;
      rrm60_SetBsicState(&a_rrm_CellList[0], RRM_BSIC_SYNC);
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_LastCampedArfcn = kCampedArfcn;
      v_rrm_CellReselectReason = 19;  // no reselection running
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
  std::vector<std::uint8_t> release_reasons() const {
    std::vector<std::uint8_t> v;
    for (const auto& r : from_rr_to(kMm, RR_RELEASE_IND)) v.push_back(r.full.size() >= 2 ? r.full[1] : 0xEE);
    return v;
  }
  // MM's request up to the IMMEDIATE ASSIGNMENT of the third burst: Wl0.
  void access_to_wl0(const Bytes& l3) {
    to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(l3));
    burst(0x41, 2000);
    burst(0x42, 2051);
    burst(0x43, 2102);
    to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x43, 2102)));
  }
};

TEST(RrAccess, LocationUpdatingReachesEs0ThroughTheSabm) {
  Rig rig;
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  const auto ccch = rig.from_rr_to(kL1, PH_FULL_CCCH_REQ);
  ASSERT_EQ(ccch.size(), 1u);
  const auto req = Record<Ph_FullCcchReq_t>(ccch[0]);
  EXPECT_EQ(req.EstabCause, 0x00) << "location updating with NECI (04.08 table 9.9)";
  EXPECT_EQ(req.RandSize, 4);
  EXPECT_EQ(req.RachParam, (1 << 6) | (5 << 2)) << "max retrans and Tx-integer of the cell";
  EXPECT_EQ(req.SendRach, 1);

  rig.burst(0x07, 40000);
  rig.burst(0x08, 40051);
  // An assignment for another mobile is ignored; ours (the first burst's reference) is taken.
  rig.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x09, 40051)));
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  EXPECT_TRUE(rig.from_rr_to(kL1, PH_DEDICATED_REQ).empty());
  rig.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x07, 40000)));
  EXPECT_EQ(rig.state(), s_rrm_Wl0);
  const auto ded = rig.from_rr_to(kL1, PH_DEDICATED_REQ);
  ASSERT_EQ(ded.size(), 1u);
  const auto d = Record<Ph_DedicatedReq_t>(ded[0]);
  EXPECT_EQ(d.TimeSlot, 1);
  EXPECT_EQ(d.Scn, 2);
  EXPECT_EQ(d.Tsc, 5);
  EXPECT_EQ(d.TimAdv, 3);
  EXPECT_EQ(d.NbFreq, 1);
  EXPECT_EQ(d.Ma[0], 20);

  rig.dedicated_cnf(0);
  EXPECT_EQ(rig.state(), s_rrm_Wl0);
  EXPECT_EQ(rig.from_rr_to(kLapdm, DL_CONNECT_REQ).size(), 1u);
  const auto est = rig.from_rr_to(kLapdm, DL_ESTABLISH_REQ);
  ASSERT_EQ(est.size(), 1u);
  ASSERT_GE(est[0].full.size(), 2u + kLuRequest.size());
  EXPECT_EQ(est[0].full[0], 0x20) << "SDCCH, SAPI 0";
  EXPECT_EQ(est[0].full[1], kLuRequest.size());
  EXPECT_EQ(Bytes(est[0].full.begin() + 2, est[0].full.begin() + 2 + kLuRequest.size()), kLuRequest);

  // The cell asks for early classmark sending: CLASSMARK CHANGE follows the contention resolution.
  static T_cell_info cell{};
  cell.ecsc = 1;
  rig.call_in(kGmm, [] { p_rrm_CampedCellPtr = &cell; });
  rig.settle();
  rig.to_rr(kLapdm, DL_ESTABLISH_CNF, {0});
  rig.call_in(kGmm, [] { p_rrm_CampedCellPtr = nullptr; });
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  const auto cm = rig.from_rr_to(kLapdm, DL_DATA_REQ);
  ASSERT_EQ(cm.size(), 1u);
  ASSERT_GE(cm[0].full.size(), 4u);
  EXPECT_EQ(cm[0].full[3], 0x16) << "CLASSMARK CHANGE";
  const auto cnf = rig.from_rr_to(kMm, RR_ESTABLISH_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].full.at(0), 0);
  EXPECT_TRUE(rig.release_reasons().empty());
  EXPECT_EQ(p_rrm_Layer3MessagePtr, nullptr) << "MM's message is freed once the link stands";
}

TEST(RrAccess, EstablishRequestInEachCampedOrSearchState) {
  struct Case {
    const char* name;
    t_RtkState state;
    Bytes l3;
    std::uint8_t ms_mode;
    std::uint8_t abort;
    t_RtkState end;
    Bytes reasons;       // RR_RELEASE_IND reasons to MM
    std::size_t bursts;  // PH_FULL_CCCH_REQ sent
  };
  const std::vector<Case> cases = {
      {"Idl", s_rrm_Idl, kLuRequest, 1, 0, s_rrm_Wae, {}, 1},
      {"I51", s_rrm_I51, kLuRequest, 3, 0, s_rrm_Wae, {}, 1},
      {"I52", s_rrm_I52, kLuRequest, 3, 2, s_rrm_Wae, {}, 1},
      {"Psa", s_rrm_Psa, kLuRequest, 3, 0, s_rrm_Wae, {}, 1},
      {"Emi, emergency call", s_rrm_Emi, kEmergency, 1, 0, s_rrm_Wae, {}, 1},
      {"Emi, not an emergency call", s_rrm_Emi, kLuRequest, 1, 0, s_rrm_Emi, {3}, 0},
      {"Sel: no cell", s_rrm_Sel, kLuRequest, 1, 0, s_rrm_Sel, {3}, 0},
      {"Idl after MM's abort", s_rrm_Idl, kLuRequest, 1, 1, s_rrm_Idl, {}, 0},
      {"Idl in packet-only mode", s_rrm_Idl, kLuRequest, 2, 0, s_rrm_Idl, {}, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.call_in(kGmm, [&c] {
      RrInstance()->p_ActiveState = c.state;
      v_rrm_MsMode = c.ms_mode;
      v_rrm_Abort = c.abort;
    });
    rig.settle();
    rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(c.l3));
    EXPECT_TRUE(rig.state() == c.end) << c.name;
    EXPECT_EQ(rig.release_reasons(), c.reasons) << c.name;
    EXPECT_EQ(rig.from_rr_to(kL1, PH_FULL_CCCH_REQ).size(), c.bursts) << c.name;
    if (c.abort == 1) {
      EXPECT_EQ(v_rrm_Abort, 0) << c.name;
    }
    if (c.ms_mode == 2 && c.state == s_rrm_Idl) {
      EXPECT_TRUE(rig.has_report(0x0C0F0300)) << c.name;
    }
  }
}

TEST(RrAccess, PlmnRequestsDuringTheAccessAreRefused) {
  Rig rig;
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  rig.to_rr(kMm, RR_GET_HPLMN_REQ, {0x00, 0xF1, 0x10});
  rig.to_rr(kMm, RR_GET_PLMN_REQ, {1});
  EXPECT_EQ(rig.from_rr_to(kMm, RR_GET_HPLMN_REJ).size(), 1u);
  EXPECT_EQ(rig.from_rr_to(kMm, RR_GET_PLMN_REJ).size(), 1u);
  EXPECT_EQ(rig.state(), s_rrm_Wae);
}

TEST(RrAccess, T3126StartsAfterTheLastBurstOfTheMaxRetransCode) {
  // Code 2: 4 retransmissions, so 5 bursts in all (GSM 04.08 3.3.1.1.2).
  Rig rig;
  rig.call_in(kGmm, [] { v_rrm_MaxRetrans = 2; });
  rig.settle();
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v_rrm_T3126Running, 0) << "before burst " << i + 1;
    rig.burst(static_cast<std::uint8_t>(i), 1000 + 51u * i);
  }
  EXPECT_EQ(v_rrm_T3126Running, 1);
}

TEST(RrAccess, EachFailureGivesOneReleaseIndication) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> run;
    std::uint8_t reason;
    t_RtkState end;
  };
  const std::vector<Case> cases = {
      {"no answer: T3126",
       [](Rig& r) {
         r.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
         for (int i = 0; i < 3; ++i) r.burst(static_cast<std::uint8_t>(i), 3000 + 51u * i);
         r.run_for(board::from_s(5));
       },
       // The cell change after the failed access (reason 3): the cell, the only one known,
       // is read again (Cch).
       6, s_rrm_Cch},
      {"reject, then T3126",
       [](Rig& r) {
         r.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
         r.burst(0x31, 3000);
         r.to_rr(kL1, PH_CCCH_IND, ImmAssRej(RequestReference(0x31, 3000), 2));
         EXPECT_EQ(v_rrm_T3126Running, 1);
         EXPECT_EQ(v_rrm_T3122Running, 1);
         r.run_for(board::from_s(5));
       },
       5, s_rrm_Idl},
      {"layer 1 refuses the channel",
       [](Rig& r) {
         r.access_to_wl0(kLuRequest);
         r.dedicated_cnf(1);
       },
       4, s_rrm_Idl},
      {"contention resolution fails twice",
       [](Rig& r) {
         r.access_to_wl0(kLuRequest);
         r.dedicated_cnf(0);
         r.to_rr(kLapdm, MDL_ERROR_IND, {0, 16});
         EXPECT_EQ(r.state(), s_rrm_Wae) << "the whole access once more";
         EXPECT_EQ(r.from_rr_to(kL1, PH_FULL_CCCH_REQ).size(), 2u);
         EXPECT_TRUE(r.release_reasons().empty());
         r.burst(0x51, 9000);
         r.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x51, 9000)));
         r.dedicated_cnf(0);
         r.to_rr(kLapdm, MDL_ERROR_IND, {0, 16});
       },
       4, s_rrm_Cch},  // reason 3, as after T3126
      {"link released before it stood",
       [](Rig& r) {
         r.access_to_wl0(kLuRequest);
         r.dedicated_cnf(0);
         r.to_rr(kLapdm, DL_RELEASE_IND, {0});
       },
       // Reason 2 leaves the cell, and no other is known: a new selection.
       4, s_rrm_Sel},
      {"MM sends data during the access",
       [](Rig& r) {
         r.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
         r.to_rr(kMm, RR_DATA_REQ, {0, 2, 0x05, 0x01});
       },
       0, s_rrm_Idl},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.run(rig);
    EXPECT_EQ(rig.release_reasons(), Bytes{c.reason}) << c.name;
    EXPECT_TRUE(rig.state() == c.end) << c.name;
    EXPECT_EQ(p_rrm_Layer3MessagePtr, nullptr) << c.name;
  }
}

// Layer 1 fails during the access: in Wae the cell is given up (reselection reason 2; with no
// other cell known a new selection); in Wl0 a radio-link failure gives up the channel and
// returns to idle on the cell, a lost downlink signalling gives up the cell, anything else leaves
// the establishment going. MM gets one RR_RELEASE_IND (reason 4) whenever the access ends.
TEST(RrAccess, Layer1FailureDuringTheAccess) {
  struct Case {
    const char* name;
    bool on_the_channel;  // Wl0 (else Wae)
    std::uint8_t type;
    Bytes reasons;
    t_RtkState end;
    std::uint16_t to_l1_or_lapdm;  // the request that ends the access (0: none)
  };
  const std::vector<Case> cases = {
      {"Wae, downlink signalling lost", false, 17, {4}, s_rrm_Sel, PH_STOP_RACH_REQ},
      {"Wl0, radio link lost", true, 16, {4}, s_rrm_Idl, MDL_RELEASE_REQ},
      {"Wl0, downlink signalling lost", true, 17, {4}, s_rrm_Sel, 0},
      {"Wl0, another failure", true, 5, {}, s_rrm_Wl0, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (c.on_the_channel) {
      rig.access_to_wl0(kLuRequest);
      rig.dedicated_cnf(0);
      ASSERT_TRUE(rig.state() == s_rrm_Wl0) << c.name;
    } else {
      rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
      rig.burst(0x31, 3000);
      ASSERT_TRUE(rig.state() == s_rrm_Wae) << c.name;
    }
    rig.to_rr(kL1, PH_ERROR_IND, {c.type});
    EXPECT_EQ(rig.release_reasons(), c.reasons) << c.name;
    EXPECT_TRUE(rig.state() == c.end) << c.name;
    if (c.to_l1_or_lapdm == PH_STOP_RACH_REQ) {
      EXPECT_EQ(rig.from_rr_to(kL1, PH_STOP_RACH_REQ).size(), 1u) << c.name;
    }
    if (c.to_l1_or_lapdm == MDL_RELEASE_REQ) {
      EXPECT_EQ(rig.from_rr_to(kLapdm, MDL_RELEASE_REQ).size(), 1u) << c.name;
      EXPECT_EQ(rig.from_rr_to(kL1, PH_IDLE_REQ).size(), 1u) << c.name;
    }
    if (c.end == s_rrm_Sel) {
      EXPECT_EQ(rig.from_rr_to(kL1, PH_POWER_REQ).size(), 1u) << c.name;
    }
    if (c.end != s_rrm_Wl0) {
      EXPECT_EQ(p_rrm_Layer3MessagePtr, nullptr) << c.name;
    }
  }
}

TEST(RrAccess, EmergencyCallGoesAheadAfterAReject) {
  Rig rig;
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  rig.burst(0x31, 3000);
  rig.to_rr(kL1, PH_CCCH_IND, ImmAssRej(RequestReference(0x31, 3000), 30));
  rig.run_for(board::from_s(5));
  ASSERT_EQ(rig.release_reasons(), Bytes{5});
  ASSERT_EQ(v_rrm_T3122Running, 1);
  rig.clear();
  // T3122 holds back a normal request (reason 10) but not an emergency call.
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  EXPECT_EQ(rig.release_reasons(), Bytes{10});
  EXPECT_EQ(rig.state(), s_rrm_Idl);
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kEmergency));
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  const auto ccch = rig.from_rr_to(kL1, PH_FULL_CCCH_REQ);
  ASSERT_EQ(ccch.size(), 1u);
  EXPECT_EQ(Record<Ph_FullCcchReq_t>(ccch[0]).EstabCause, 0xA0);
  EXPECT_EQ(Record<Ph_FullCcchReq_t>(ccch[0]).RandSize, 5);
}

TEST(RrAccess, PagingAfterARejectIsAnsweredInTheSabm) {
  Rig rig;
  rig.call_in(kGmm, [] {
    const Bytes lv = ImsiLv("001010123456789");
    v_rrm_MsIdentity.length = lv[0];
    std::memcpy(v_rrm_MsIdentity.imsi_con, lv.data() + 1, lv[0]);
    v_rrm_TmsiValid = 0;
  });
  rig.settle();
  rig.to_rr(kMm, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
  rig.burst(0x31, 3000);
  rig.to_rr(kL1, PH_CCCH_IND, ImmAssRej(RequestReference(0x31, 3000), 0));  // no wait: T3122 not started
  // PAGING REQUEST TYPE 1 with the IMSI, SDCCH needed.
  const Bytes mi = ImsiLv("001010123456789");
  std::uint8_t p1[23];
  std::memset(p1, 0x2B, sizeof p1);
  p1[0] = static_cast<std::uint8_t>(((2 + 1 + mi.size()) << 2) | 1);
  p1[1] = GSM48_PDISC_RR;
  p1[2] = GSM48_MT_RR_PAG_REQ_1;
  p1[3] = 0x10;
  std::memcpy(p1 + 4, mi.data(), mi.size());
  EXPECT_EQ(s_rrm_Flags.assign_rej_received, 1);
  EXPECT_EQ(v_rrm_T3122Running, 0);
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  rig.to_rr(kL1, PH_CCCH_IND, Ccch(p1));
  EXPECT_EQ(rig.release_reasons(), Bytes{5}) << "MM's request gives way to the paging";
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  const auto ccch = rig.from_rr_to(kL1, PH_FULL_CCCH_REQ);
  ASSERT_EQ(ccch.size(), 2u);
  EXPECT_EQ(Record<Ph_FullCcchReq_t>(ccch[1]).EstabCause, 0x10) << "answer to paging, SDCCH (0001xxxx)";
  rig.burst(0x12, 6000);
  rig.to_rr(kL1, PH_CCCH_IND, ImmAss(RequestReference(0x12, 6000)));
  rig.dedicated_cnf(0);
  const auto est = rig.from_rr_to(kLapdm, DL_ESTABLISH_REQ);
  ASSERT_EQ(est.size(), 1u);
  ASSERT_GE(est[0].full.size(), 4u);
  EXPECT_EQ(est[0].full[2], 0x06);
  EXPECT_EQ(est[0].full[3], 0x27) << "PAGING RESPONSE in the SABM";
  rig.to_rr(kLapdm, DL_ESTABLISH_CNF, {0});
  EXPECT_EQ(rig.state(), s_rrm_Es0);
  const auto ind = rig.from_rr_to(kMm, RR_ESTABLISH_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(Bytes(ind[0].full.begin(), ind[0].full.begin() + 2), (Bytes{0, 1}));
  EXPECT_EQ(rig.release_reasons(), Bytes{5});
}

}  // namespace
