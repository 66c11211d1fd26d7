// RR camped, in its task, with layer 1 as a scripted peer and MM, GMM and the supervisors
// recorded: pagings on the serving cell (PAGING REQUEST TYPE 1 with identities encoded by
// libosmogsm) answered with the paging access or handed to GMM, by MS mode; the TMSI of
// RR_NEW_LA_PARAM_REQ being the one pagings are matched against; SYSTEM INFORMATION TYPE 3
// (libosmogsm's message layout) turning the cell barred or into another PLMN; limited service
// ending when the serving cell shows the selected PLMN; PLMN searches refused or started;
// reselection on measurements only after two evaluations. A reselection is seen as layer 1 sees
// it: the candidate's BCCH read while camped on it (PH_IDLE_REQ with system information
// requested and no paging block) or from a new scan, with the reason RR keeps for it.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "osmo_identity.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrm45nmi.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrml1.h"
#include "rtkconf.h"
#include "tshark.h"

extern u8 v_rrm_MaxNearCellsCurrentPlmn;
bool rrm_PlmnSearchCandidatesLeft();

namespace {

using rrm_task_rig::RrInstance;

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kMm;
using rr_rig::kPhoneParam;
using Bytes = std::vector<std::uint8_t>;

constexpr u16 kCamped = 62, kNeighbour = 70;
constexpr std::uint32_t kTmsi = 0x1A2B3C4D, kPtmsi = 0xC0FFEE01;
constexpr u8 kNoReason = 19;  // no reselection running

Bytes TmsiLv(std::uint32_t tmsi) {
  osmo_mobile_identity mi{};
  mi.type = GSM_MI_TYPE_TMSI;
  mi.tmsi = tmsi;
  std::uint8_t buf[16] = {};
  const int n = osmo_mobile_identity_encode_buf(buf, sizeof buf, &mi, false);
  Bytes lv(1 + static_cast<std::size_t>(n > 0 ? n : 0));
  lv[0] = static_cast<std::uint8_t>(lv.size() - 1);
  std::copy(buf, buf + lv.size() - 1, lv.begin() + 1);
  return lv;
}

Bytes Ccch(const std::uint8_t* block, u16 arfcn, u8 chan_type) {
  Ph_CcchInd_t ind{};
  ind.ChanType = chan_type;
  std::memcpy(ind.Data, block, 23);
  ind.Arfcn = arfcn;
  return rr_rig::bytes_of(ind);
}

// PAGING REQUEST TYPE 1 (04.08 9.1.22) with one identity, channel needed "any".
Bytes Paging1(const Bytes& identity_lv) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* p = reinterpret_cast<gsm48_paging1*>(buf);
  p->l2_plen = static_cast<std::uint8_t>((3 + identity_lv.size()) << 2 | 1);  // up to the rest octets
  p->proto_discr = GSM48_PDISC_RR;
  p->msg_type = GSM48_MT_RR_PAG_REQ_1;
  p->pag_mode = 0;
  p->cneed1 = 0;
  p->cneed2 = 0;
  std::memcpy(p->data, identity_lv.data(), identity_lv.size());
  return Ccch(buf, kCamped, 1);
}

// SYSTEM INFORMATION TYPE 3 (04.08 9.1.35) of a cell of MCC/MNC, LAC 1: ATT, BS_AG_BLKS_RES 1,
// CCCH_CONF 0, BS_PA_MFRMS 2, T3212 as given, cell barred or not.
Bytes Si3Block(u16 mcc, u16 mnc, u8 t3212, bool barred) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* s = reinterpret_cast<gsm48_system_information_type_3*>(buf);
  s->header.l2_plen = (18 << 2) | 1;
  s->header.rr_protocol_discriminator = GSM48_PDISC_RR;
  s->header.skip_indicator = 0;
  s->header.system_information = GSM48_MT_RR_SYSINFO_3;
  s->cell_identity = htons(0x0001);
  osmo_location_area_id lai{};
  lai.plmn.mcc = mcc;
  lai.plmn.mnc = mnc;
  lai.lac = 1;
  gsm48_generate_lai2(&s->lai, &lai);
  s->control_channel_desc.att = 1;
  s->control_channel_desc.bs_ag_blks_res = 1;
  s->control_channel_desc.ccch_conf = 0;
  s->control_channel_desc.bs_pa_mfrms = 0;
  s->control_channel_desc.t3212 = t3212;
  std::memset(&s->cell_options, 0, sizeof s->cell_options);
  std::memset(&s->cell_sel_par, 0, sizeof s->cell_sel_par);
  s->rach_control.max_trans = 1;
  s->rach_control.tx_integer = 5;
  s->rach_control.cell_bar = barred ? 1 : 0;
  s->rach_control.re = 0;
  s->rach_control.t2 = 0;
  s->rach_control.t3 = 0;
  return Bytes(buf, buf + 23);
}

// What a camped cell has when RR reached idle mode: the cell (LAI as its SI3) first in the list,
// its SI3 stored and the values read from it.
void Camp(const Bytes& si3, u8 status) {
  rrm60_23InitCell(&a_rrm_CellList[0]);
  T_cell_info& c = a_rrm_CellList[0];
  c.bcch_arfcn = kCamped;
  std::memcpy(c.lai, si3.data() + 5, 5);
  c.rx_level = 20;
  c.ms_txpwr_max_cch = 19;  // 5 dBm: no power correction in C1
  c.rxlev_access_min = 0;
  c.flags = 0;  // evaluated when camping: C1 = 20
  c.c1 = 20;
  rrm60_SetBsicState(&c, RRM_BSIC_SYNC);
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &c;
  for (auto& row : a_rrm_CampedSysinfo) std::memset(row, 0, RRM_SI_ROW_LEN);
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI3], si3.data(), RRM_SI_ROW_LEN);
  std::memcpy(v_rrm_CellIdentity, si3.data() + 3, 2);
  v_rrm_Attach = 1;
  v_rrm_BsAgBlksRes = 1;
  v_rrm_CcchConf = 0;
  v_rrm_BaPaMfrms = 0;
  v_rrm_T3212Value = si3[12];
  v_rrm_LaParamChanged = v_rrm_CcchConfChanged = v_rrm_PagingParamChanged = 0;
  v_rrm_CampedStatus = status;
  v_rrm_ConfigFreqBand = 0x02;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  s_rrm_Flags.all_plmns_search = 0;
  s_rrm_Flags.hplmn_search = 0;
  v_rrm_PageMode = 0;
  v_rrm_NonDrxFlags = 0;
  v_rrm_TimerCellReselectRunning = 0;
  v_rrm_CellReselectReason = 19;  // no reselection running
  s_rrm_Flags.decode_full_bcch = 0;
  v_rrm_LastCampedArfcn = kCamped;
  v_rrm_PowerCampaignOccur = 0;
  v_rrm_ActReqReceived = 0;
  v_rrm_LaChangeCounter = 0;
  v_rrm_CampedFieldStrength = 20;
  s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};  // 001-01
  const Bytes imsi = rr_test::ImsiLv("001010000000001");
  std::memcpy(&v_rrm_MsIdentity, imsi.data(), std::min(imsi.size(), sizeof v_rrm_MsIdentity));
  s_rrm_TmsiData = T_rrm_TmsiData{};
}

class IdleRig : public rr_rig::Rig {
 public:
  explicit IdleRig(t_RtkState state = s_rrm_Idl, u8 ms_mode = 1, const Bytes& si3 = Si3Block(1, 1, 10, false))
      : rr_rig::Rig(rr_rig::Layer1::Peer) {
    in_task([=] {
      Camp(si3, state == s_rrm_Emi ? RRM_CAMPED_LIMITED : RRM_CAMPED_NORMAL);
      v_rrm_MsMode = ms_mode;
      RrInstance()->p_ActiveState = state;
    });
  }
  // The reason of the reselection running (19: none).
  u8 reason() {
    u8 r = 0;
    in_task([&] { r = v_rrm_CellReselectReason; });
    return r;
  }
  // Layer 1's idle requests since the last take of layer 1 (other requests are dropped).
  std::vector<Ph_IdleReq_t> idle_requests() {
    std::vector<Ph_IdleReq_t> v;
    for (const auto& r : take(kL1)) {
      if (r.type != PH_IDLE_REQ) continue;
      Ph_IdleReq_t req{};
      std::memcpy(&req, r.full.data(), std::min(sizeof req, r.full.size()));
      v.push_back(req);
    }
    return v;
  }
};

// A neighbour in the cell list after the camped cell: level 40, a near cell, its PLMN read,
// synchronised or not.
void AddNeighbour(const u8 (&lai)[5], bool synchronised = true) {
  T_cell_info& n = a_rrm_CellList[1];
  rrm60_23InitCell(&n);
  n.bcch_arfcn = kNeighbour;
  std::memcpy(n.lai, lai, 5);
  n.rx_level = 40;
  n.ms_txpwr_max_cch = 19;
  n.rxlev_access_min = 0;
  n.flags = 0;  // evaluated: C1 = 40 - 0 (GSM 05.08 6.4, no power correction at 5 dBm)
  n.c1 = 40;
  rrm60_SetBsicState(&n, synchronised ? RRM_BSIC_SYNC : RRM_BSIC_NEVER);
  rrm60_SetCellState(&n, RRM_CS_NEAR);
  a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
  if (!synchronised) return;
  // Layer 1 camped on the serving cell and synchronised to the neighbour, so that camping on the
  // neighbour is a request it takes.
  if (p_l1a_MainCell == nullptr) {
    l1_rig::hold_serving_cell(kCamped);
  }
  l1_rig::hold_synchronised_cell(kNeighbour);
}
constexpr u8 kLai00101[5] = {0x00, 0xF1, 0x10, 0x00, 0x07};  // 001-01: the selected PLMN
constexpr u8 kLai00201[5] = {0x00, 0xF2, 0x10, 0x00, 0x01};  // 002-01
constexpr u8 kLai00301[5] = {0x00, 0xF3, 0x10, 0x00, 0x01};  // 003-01

// The candidate's BCCH read while layer 1 camps on it (04.08 3.2.2: reading the new cell's
// system information): its carrier, system information asked for, no paging block.
void ExpectReadingCandidate(const std::vector<Ph_IdleReq_t>& idle, u16 arfcn) {
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle[0].Arfcn, arfcn);
  EXPECT_EQ(idle[0].SysReq, 1);
  EXPECT_EQ(idle[0].NoMulti51Pch, 0xFF);
}

TEST(RrIdle, PagingByTheTmsiOfNewLaParamsAndByMsMode) {
  enum class Want { Access, PacketPaging, Nothing };
  struct Case {
    u8 ms_mode;
    std::uint32_t paged;
    Want want;
  };
  const std::vector<Case> cases = {
      {1, kTmsi, Want::Access},       {3, kTmsi, Want::Access},        {2, kTmsi, Want::Nothing},
      {1, 0x01020304, Want::Nothing}, {3, kPtmsi, Want::PacketPaging}, {2, kPtmsi, Want::PacketPaging},
      {1, kPtmsi, Want::Nothing},
  };
  for (const Case& c : cases) {
    IdleRig rig(s_rrm_Idl, c.ms_mode);
    rig.rr(kMm, RR_NEW_LA_PARAM_REQ, rr_rig::new_la_param(kTmsi));
    rig.in_task([] {
      // GMM's P-TMSI, as RR_NEW_GPRS_PARAM_REQ leaves it.
      s_rrm_TmsiData.ptmsi_flag = 1;
      const u8 p[4] = {0xC0, 0xFF, 0xEE, 0x01};
      std::memcpy(s_rrm_TmsiData.ptmsi, p, 4);
    });
    rig.rr(kL1, PH_CCCH_IND, Paging1(TmsiLv(c.paged)));
    const auto l1 = rig.types(kL1);
    const auto gmm = rig.take(kGmm);
    switch (c.want) {
      case Want::Access:
        EXPECT_EQ(l1, std::vector<std::uint16_t>{PH_FULL_CCCH_REQ}) << int(c.ms_mode);
        EXPECT_EQ(rig.rr_state(), s_rrm_Wae);
        EXPECT_TRUE(gmm.empty());
        break;
      case Want::PacketPaging:
        EXPECT_TRUE(l1.empty());
        ASSERT_EQ(gmm.size(), 1u);
        EXPECT_EQ(gmm[0].type, RR_PACKET_PAGING_IND);
        EXPECT_EQ(gmm[0].full, Bytes{4});  // paged by P-TMSI
        EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
        break;
      case Want::Nothing:
        EXPECT_TRUE(l1.empty()) << int(c.ms_mode) << " " << std::hex << c.paged;
        EXPECT_TRUE(gmm.empty());
        EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
        break;
    }
  }
}

// PAGING REQUEST TYPE 1 with one identity and its channel needed (04.08 10.5.2.8, CHANNEL 1).
Bytes Paging1Needing(const Bytes& identity_lv, u8 channel_needed) {
  Bytes b = Paging1(identity_lv);
  auto* ind = reinterpret_cast<Ph_CcchInd_t*>(b.data());
  reinterpret_cast<gsm48_paging1*>(ind->Data)->cneed1 = channel_needed & 0x03;
  return b;
}

// Answering a paging on a full-rate-only handset (no half rate, no AMR): the CHANNEL REQUEST's
// cause by the channel needed is "any channel" (100xxxxx) except for an SDCCH (0001xxxx) (GSM
// 04.08 table 9.9, 44.018 table 9.1.8.2); the PAGING RESPONSE carries the identity the paging
// used: the TMSI for a paging by TMSI, the IMSI for a paging by IMSI (04.08 3.3.1.1.4; read back
// by tshark).
TEST(RrIdle, PagingAnsweredWithTheCauseOfItsChannelNeededAndTheIdentityItUsed) {
  struct Case {
    u8 channel_needed;
    bool by_tmsi;
    u8 cause;
    u8 random_bits;
  };
  const Case cases[] = {
      {0, true, 0x80, 5}, {1, true, 0x11, 4},  {2, true, 0x80, 5},
      {3, true, 0x80, 5}, {2, false, 0x80, 5}, {1, false, 0x11, 4},
  };
  for (const Case& c : cases) {
    IdleRig rig(s_rrm_Idl, 1);
    rig.rr(kMm, RR_NEW_LA_PARAM_REQ, rr_rig::new_la_param(kTmsi));
    const Bytes id = c.by_tmsi ? TmsiLv(kTmsi) : rr_test::ImsiLv("001010000000001");
    rig.rr(kL1, PH_CCCH_IND, Paging1Needing(id, c.channel_needed));
    const std::string what = std::to_string(c.channel_needed) + (c.by_tmsi ? " by TMSI" : " by IMSI");
    EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_FULL_CCCH_REQ}) << what;
    ASSERT_EQ(rig.rr_state(), s_rrm_Wae) << what;
    Bytes response;
    rig.in_task([&] {
      EXPECT_EQ(s_rrm_Access.establish_reason, c.cause) << what;
      EXPECT_EQ(s_rrm_Access.random_size, c.random_bits) << what;
      rrm56_24CrePagingResponseMsg();
    });
    const auto lapdm = rig.take(rr_rig::kLapdm);
    ASSERT_EQ(lapdm.size(), 1u) << what;
    ASSERT_EQ(lapdm[0].type, DL_ESTABLISH_REQ) << what;
    // Channel type, length, then the message.
    const Bytes& body = lapdm[0].full;
    ASSERT_GE(body.size(), 2u + body[1]) << what;
    response.assign(body.begin() + 2, body.begin() + 2 + body[1]);
    ASSERT_GE(response.size(), 10u) << what;
    EXPECT_EQ(response[1], 0x27) << what;  // PAGING RESPONSE
    if (!tshark::present()) continue;
    const std::string t =
        tshark::read_pdus({response}, "gsm_a_dtap", "-T fields -e gsm_a.dtap.msg_rr_type -e 3gpp.tmsi -e e212.imsi");
    // tshark shows the TMSI in decimal.
    EXPECT_EQ(t, c.by_tmsi ? "0x27\t" + std::to_string(kTmsi) + "\t\n" : "0x27\t\t001010000000001\n") << what;
  }
}

TEST(RrIdle, PlmnSearchRequestsRefusedOrStarted) {
  struct Case {
    std::uint16_t request;
    u8 page_mode;
    u8 guard;
    std::uint16_t to_mm;  // 0: none
    bool scan;
  };
  const std::vector<Case> cases = {
      {RR_GET_HPLMN_REQ, 2, 0, RR_GET_HPLMN_REJ, false},
      {RR_GET_HPLMN_REQ, 0, 0, 0, true},
      {RR_GET_PLMN_REQ, 0, 1, RR_GET_PLMN_REJ, false},
      {RR_GET_PLMN_REQ, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    IdleRig rig;
    rig.in_task([&] {
      v_rrm_PageMode = c.page_mode;
      v_rrm_TimerCellReselectRunning = c.guard;
    });
    rig.rr(kMm, c.request);
    const auto mm = rig.types(kMm);
    if (c.to_mm != 0) {
      EXPECT_EQ(mm, std::vector<std::uint16_t>{c.to_mm}) << std::hex << c.request;
      EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
      EXPECT_TRUE(rig.types(kL1).empty());
    } else {
      EXPECT_TRUE(mm.empty());
      EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_POWER_REQ});
      EXPECT_EQ(rig.rr_state(), s_rrm_Gap);
      rig.in_task([&] {
        if (c.request == RR_GET_PLMN_REQ) {
          EXPECT_EQ(s_rrm_Flags.all_plmns_search, 1);
          EXPECT_NE(RtkTimerExtractValue(rrm_TimerId(T_RRM_PLMN_REQ)), 0u);  // the list search's time
        } else {
          EXPECT_EQ(s_rrm_Flags.hplmn_search, 1);
        }
      });
    }
  }
}

// A changed SI3 of the serving cell: barred (reason 5) or of another PLMN (reason 2) leaves the
// cell for the synchronised neighbour of the selected PLMN, whose BCCH layer 1 reads while
// camped on it (Cch); a changed T3212 only tells MM.
TEST(RrIdle, Si3OfTheServingCellBarredOrInAnotherPlmn) {
  struct Case {
    const char* name;
    Bytes si3;
    u8 reason;
    std::vector<std::uint16_t> to_mm;
    t_RtkState state;
  };
  const std::vector<Case> cases = {
      {"unchanged", Si3Block(1, 1, 10, false), kNoReason, {}, s_rrm_Idl},
      {"barred", Si3Block(1, 1, 10, true), 5, {}, s_rrm_Cch},
      {"PLMN lost", Si3Block(2, 1, 10, false), 2, {}, s_rrm_Cch},
      {"T3212 changed", Si3Block(1, 1, 20, false), kNoReason, {RR_ACT_IND}, s_rrm_Idl},
  };
  for (const Case& c : cases) {
    IdleRig rig;
    rig.in_task([] { AddNeighbour(kLai00101); });
    rig.rr(kL1, PH_CCCH_IND, Ccch(c.si3.data(), kCamped, 2));
    EXPECT_EQ(rig.rr_state(), c.state) << c.name;
    EXPECT_EQ(rig.reason(), c.reason) << c.name;
    EXPECT_EQ(rig.types(kMm), c.to_mm) << c.name;
    const auto idle = rig.idle_requests();
    if (c.state == s_rrm_Cch) {
      ExpectReadingCandidate(idle, kNeighbour);
    } else {
      EXPECT_TRUE(idle.empty()) << c.name;
    }
  }
}

TEST(RrIdle, LimitedServiceEndsWhenTheServingCellShowsTheSelectedPlmn) {
  IdleRig rig(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
  rig.in_task([] {
    // Layer 1 in idle mode on the camped cell, so that the new idle request is one it takes.
    l1_rig::hold_serving_cell(kCamped);
  });
  rig.rr(kL1, PH_CCCH_IND, Ccch(Si3Block(2, 1, 10, false).data(), kCamped, 2));
  EXPECT_EQ(rig.rr_state(), s_rrm_Emi);  // still another PLMN: nothing
  EXPECT_TRUE(rig.types(kMm).empty());
  rig.rr(kL1, PH_CCCH_IND, Ccch(Si3Block(1, 1, 10, false).data(), kCamped, 2));
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_ACT_IND});
  const auto l1 = rig.take(kL1);
  ASSERT_EQ(l1.size(), 1u);
  EXPECT_EQ(l1[0].type, PH_IDLE_REQ);
  Ph_IdleReq_t req{};
  std::memcpy(&req, l1[0].full.data(), std::min(sizeof req, l1[0].full.size()));
  EXPECT_NE(req.NoMulti51Pch, 0xFF);  // normal service: the paging block is read again
  rig.in_task([] { EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL); });
  EXPECT_EQ(rig.reason(), kNoReason);
  rig.take_from_l1();  // layer 1's answers to the idle request
}

// Limited service on a cell that turns barred (reason 5): a synchronised neighbour (of any
// PLMN, the cell left being outside the selected one) is read next; with no cell left at all a
// new selection starts from a full scan and MM learns that no cell is camped on.
TEST(RrIdle, LimitedServiceLeavesABarredServingCell) {
  for (const bool neighbour : {true, false}) {
    IdleRig emi(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
    if (neighbour) emi.in_task([] { AddNeighbour(kLai00301); });
    emi.rr(kL1, PH_CCCH_IND, Ccch(Si3Block(2, 1, 10, true).data(), kCamped, 2));
    if (neighbour) {
      EXPECT_EQ(emi.rr_state(), s_rrm_Cch);
      EXPECT_EQ(emi.reason(), 5);
      EXPECT_TRUE(emi.types(kMm).empty());
      ExpectReadingCandidate(emi.idle_requests(), kNeighbour);
    } else {
      EXPECT_EQ(emi.rr_state(), s_rrm_Sel);
      EXPECT_EQ(emi.reason(), kNoReason);
      EXPECT_EQ(emi.types(kMm), std::vector<std::uint16_t>{RR_ACT_REJ});
      const auto l1 = emi.take(kL1);
      ASSERT_EQ(l1.size(), 1u);
      EXPECT_EQ(l1[0].type, PH_POWER_REQ);
      emi.take(kPhoneParam);  // the bars: no service
    }
  }
}

// PH_IDLE_MEASURE_IND: the serving cell and one neighbour.
Bytes Measure(u8 serving, u8 neighbour) {
  Ph_IdleMeasInd_t m{};
  m.Serving.Arfcn = kCamped;
  m.Serving.RxLev = serving;
  m.NbMeas = 1;
  m.Meas[0].Arfcn = kNeighbour;
  m.Meas[0].RxLev = neighbour;
  return rr_rig::bytes_of(m);
}

// A neighbour of the same location area better than the serving cell (GSM 05.08 6.6.2: C2 of
// the neighbour above the serving cell's) is taken on the second evaluation, not the first: the
// reselection (reason 1) reads its BCCH while camped on it.
TEST(RrIdle, ABetterNeighbourIsTakenAfterTwoEvaluationsNotOne) {
  IdleRig rig;
  rig.in_task([] {
    u8 lai[5];
    std::memcpy(lai, a_rrm_CellList[0].lai, 5);
    T_cell_info& n = a_rrm_CellList[1];
    AddNeighbour(kLai00101);
    std::memcpy(n.lai, lai, 5);
    for (T_neighbor_cell_data* l : {&s_rrm_IdleBaCells, &s_rrm_UnfilteredIdleBaCells}) {
      std::memset(l, 0, sizeof *l);
      for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
      l->rf_nei_cell_channels[0] = kNeighbour;
      l->v_Validity = 1;
    }
  });
  rig.rr(kL1, PH_IDLE_MEASURE_IND, Measure(20, 40));
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  EXPECT_EQ(rig.reason(), kNoReason);
  EXPECT_TRUE(rig.idle_requests().empty());
  rig.in_task([] {
    // The measurement results now name the neighbour (BA index 0, level 40).
    EXPECT_EQ(s_rrm_NMR.a_Value[0] & 0x3F, 20);
    EXPECT_EQ(s_rrm_NMR.a_Value[3] >> 6, 1);
  });
  rig.rr(kL1, PH_IDLE_MEASURE_IND, Measure(20, 40));
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  EXPECT_EQ(rig.reason(), 1);
  ExpectReadingCandidate(rig.idle_requests(), kNeighbour);
  EXPECT_TRUE(rig.types(kMm).empty());
  rig.take(kPhoneParam);
}

// In limited service a measured neighbour of the selected PLMN is taken (reason 9): its BCCH is
// read while camped on it.
TEST(RrIdle, LimitedServiceMeasurementsFindTheSelectedPlmn) {
  IdleRig rig(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
  rig.in_task([] {
    AddNeighbour(kLai00101);
    s_rrm_PlmnList = T_rrm_PlmnList{};
  });
  rig.rr(kL1, PH_IDLE_MEASURE_IND, Measure(20, 40));
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  EXPECT_EQ(rig.reason(), 9);
  ExpectReadingCandidate(rig.idle_requests(), kNeighbour);
  EXPECT_TRUE(rig.types(kMm).empty());
  rig.take(kPhoneParam);
}

}  // namespace

namespace {

// RR_ACT_REQ (T_rr_act_req): IMSI 001010000000001, the PLMN, MS mode.
Bytes ActReq(u16 mcc, u16 mnc, u8 ms_mode) {
  T_rr_act_req r{};
  const Bytes imsi = rr_test::ImsiLv("001010000000001");
  std::memcpy(&r.imsi, imsi.data(), std::min(imsi.size(), sizeof r.imsi));
  osmo_plmn_id plmn{};
  plmn.mcc = mcc;
  plmn.mnc = mnc;
  osmo_plmn_to_bcd(r.sel_plmn, &plmn);
  r.ms_mode = ms_mode;
  return rr_rig::bytes_of(r);
}

// RR_ACT_REQ for the camped PLMN is confirmed at once; for another PLMN with a cell of it known
// (not synchronised) that cell's BCCH is read (reason 8) and MM waits for the camping.
TEST(RrIdle, ActRequestForTheCampedPlmnIsConfirmed) {
  IdleRig rig;
  rig.rr(kMm, RR_ACT_REQ, ActReq(1, 1, 1));
  EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_ACT_CNF});
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  EXPECT_EQ(rig.reason(), kNoReason);
  EXPECT_TRUE(rig.take(kL1).empty());
  rig.in_task([] { AddNeighbour(kLai00201, false); });
  rig.rr(kMm, RR_ACT_REQ, ActReq(2, 1, 1));
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  EXPECT_EQ(rig.reason(), 8);
  EXPECT_TRUE(rig.types(kMm).empty());
  const auto l1 = rig.take(kL1);
  std::vector<std::uint16_t> bcch;
  for (const auto& r : l1)
    if (r.type == PH_IS_BCCH_REQ) bcch.push_back(static_cast<std::uint16_t>(r.full.at(0) | r.full.at(1) << 8));
  EXPECT_EQ(bcch, std::vector<std::uint16_t>{kNeighbour});
}

// A PLMN list search in limited service ends in one RR_GET_PLMN_CNF when its time (20 s with
// GSM 900 configured) runs out; a cell of the selected PLMN seen meanwhile is taken only then.
TEST(RrIdle, LimitedServiceListSearchEndsInOneConfirmation) {
  IdleRig rig(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
  rig.rr(kMm, RR_GET_PLMN_REQ);
  EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_POWER_REQ});
  EXPECT_EQ(rig.rr_state(), s_rrm_Emi);
  rig.in_task([] {
    EXPECT_EQ(s_rrm_Flags.all_plmns_search, 1);
    EXPECT_NE(RtkTimerExtractValue(rrm_TimerId(T_RRM_PLMN_REQ)), 0u);
    // A cell of the selected PLMN seen during the search does not end it.
    AddNeighbour(kLai00101);
  });
  rig.rr(kL1, PH_IDLE_MEASURE_IND, Measure(20, 40));
  EXPECT_EQ(rig.rr_state(), s_rrm_Emi);
  EXPECT_TRUE(rig.idle_requests().empty());
  rig.frames(19u * 1000u * 1000u / 4615u);
  EXPECT_TRUE(rig.types(kMm).empty());
  // The search's time runs out: one RR_GET_PLMN_CNF, then the selected PLMN's cell is taken
  // (before the reselection's own 10 s could run out).
  rig.frames(3u * 1000u * 1000u / 4615u);
  EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_GET_PLMN_CNF});
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  EXPECT_EQ(rig.reason(), 9);
  ExpectReadingCandidate(rig.idle_requests(), kNeighbour);
  rig.in_task([] { EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0); });
  rig.take(kPhoneParam);
}

// The PLMNs of RR_GET_PLMN_CNF (in the order given, which RR randomises), as "MCC-MNC" octets.
std::vector<std::vector<u8>> PlmnsOf(const power_rig::Received& r) {
  T_rr_get_plmn_cnf cnf{};
  std::memcpy(&cnf, r.full.data(), std::min(sizeof cnf, r.full.size()));
  std::vector<std::vector<u8>> v;
  for (const auto& p : cnf.possible_plmn) {
    if (p.mcc[0] == 0 && p.mcc[1] == 0 && p.mnc == 0) break;
    v.push_back({p.mcc[0], p.mcc[1], p.mnc});
  }
  std::sort(v.begin(), v.end());
  return v;
}

// The (ARFCN, CtxParam) entries of the context requests layer 1 received.
std::vector<std::vector<std::pair<u16, u8>>> ContextRequests(const std::vector<power_rig::Received>& l1) {
  std::vector<std::vector<std::pair<u16, u8>>> out;
  for (const auto& r : l1) {
    if (r.type != PH_MULTI_CTX_REQ) continue;
    Ph_MultiCtxReq_t req{};
    std::memcpy(&req, r.full.data(), std::min(sizeof req, r.full.size()));
    EXPECT_EQ(r.length, 4u + 4u * req.NbOfCtx);
    std::vector<std::pair<u16, u8>> v;
    for (u8 i = 0; i < req.NbOfCtx && i < L1_CTX_MAX; ++i)
      v.emplace_back(req.CtxInfo[i].Arfcn, req.CtxInfo[i].CtxParam);
    out.push_back(v);
  }
  return out;
}

// A PLMN list search while camped normally: the scan runs on the camped cell (PH_POWER_REQ); the
// cells whose PLMN is known (the camped one's and the neighbour's) are the first results, and the
// scan's other carrier becomes a PLMN-search near cell (one context request), so that the current
// PLMN keeps 6 - 1 near cells. Once its SYSTEM INFORMATION 3 names its PLMN, its context goes and,
// with no other candidate left, MM gets one RR_GET_PLMN_CNF and RR is back in idle mode.
TEST(RrIdle, CampedListSearchEndsInOneConfirmation) {
  IdleRig rig;
  rig.in_task([] { AddNeighbour(kLai00301); });
  rig.rr(kMm, RR_GET_PLMN_REQ);
  EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_POWER_REQ});
  EXPECT_EQ(rig.rr_state(), s_rrm_Gap);
  rig.rr(kL1, PH_POWER_IND, rr_rig::power_ind({{kCamped, 20}, {kNeighbour, 40}, {80, 10}}));
  EXPECT_EQ(rig.rr_state(), s_rrm_Gap);
  EXPECT_TRUE(rig.take(kMm).empty());
  EXPECT_EQ(ContextRequests(rig.take(kL1)),
            (std::vector<std::vector<std::pair<u16, u8>>>{{{80, 10}}}));  // a PLMN-search near cell
  rig.in_task([] {
    EXPECT_EQ(v_rrm_MaxNearCellsCurrentPlmn, 5);
    EXPECT_TRUE(rrm_PlmnSearchCandidatesLeft());
  });
  const Bytes si3 = Si3Block(2, 1, 10, false);
  rig.rr(kL1, PH_CCCH_IND, Ccch(si3.data(), 80, 2));
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  EXPECT_EQ(mm[0].type, RR_GET_PLMN_CNF);
  EXPECT_EQ(PlmnsOf(mm[0]), (std::vector<std::vector<u8>>{{0x00, 0xF1, 0x10}, {0x00, 0xF2, 0x10}, {0x00, 0xF3, 0x10}}));
  // The candidate's context was deleted; the search's end sets the near cells back to six.
  const auto ctx = ContextRequests(rig.take(kL1));
  ASSERT_FALSE(ctx.empty());
  EXPECT_EQ(ctx[0].front(), (std::pair<u16, u8>{80, 5}));  // deleted
  rig.in_task([] {
    EXPECT_EQ(v_rrm_MaxNearCellsCurrentPlmn, 6);
    EXPECT_FALSE(rrm_PlmnSearchCandidatesLeft());
  });
  rig.in_task([] {
    EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0);
    EXPECT_EQ(RtkTimerExtractValue(rrm_TimerId(T_RRM_PLMN_REQ)), 0u);
  });
  rig.take(kL1);
  rig.take(kPhoneParam);
}

// The ends of a search while camped, each with exactly one answer to MM (none when MM aborts):
// the list search's time, MM's abort, a paging for this handset (the paging access goes first),
// a home-PLMN search that finds no cell of the home PLMN, and a list request turning a home-PLMN
// search into a list search.
TEST(RrIdle, CampedSearchEndsWithOneAnswer) {
  struct Case {
    const char* name;
    std::uint16_t request;
    std::function<void(IdleRig&)> then;
    std::vector<std::uint16_t> to_mm;
    t_RtkState state;
  };
  const std::vector<Case> cases = {
      {"list search, its time runs out",
       RR_GET_PLMN_REQ,
       [](IdleRig& r) { r.frames(21u * 1000u * 1000u / 4615u); },
       {RR_GET_PLMN_CNF},
       s_rrm_Idl},
      {"list search, MM aborts", RR_GET_PLMN_REQ, [](IdleRig& r) { r.rr(kMm, RR_GET_PLMN_ABORT_REQ); }, {}, s_rrm_Idl},
      {"list search, paged",
       RR_GET_PLMN_REQ,
       [](IdleRig& r) {
         r.rr(kMm, RR_NEW_LA_PARAM_REQ, rr_rig::new_la_param(kTmsi));
         r.rr(kL1, PH_CCCH_IND, Paging1(TmsiLv(kTmsi)));
       },
       {RR_GET_PLMN_REJ},
       s_rrm_Wae},
      {"home-PLMN search, none found",
       RR_GET_HPLMN_REQ,
       [](IdleRig& r) {
         r.rr(kL1, PH_POWER_IND, rr_rig::power_ind({{kCamped, 20}}));
       },
       {RR_GET_HPLMN_REJ},
       s_rrm_Idl},
      {"home-PLMN search, a second one",
       RR_GET_HPLMN_REQ,
       [](IdleRig& r) { r.rr(kMm, RR_GET_HPLMN_REQ); },
       {RR_GET_HPLMN_REJ},
       s_rrm_Gap},
      {"home-PLMN search turned into a list search",
       RR_GET_HPLMN_REQ,
       [](IdleRig& r) {
         r.rr(kMm, RR_GET_PLMN_REQ);
         r.in_task([] { EXPECT_EQ(s_rrm_Flags.all_plmns_search, 1); });
       },
       {RR_GET_HPLMN_REJ},
       s_rrm_Gap},
  };
  for (const Case& c : cases) {
    IdleRig rig;
    rig.rr(kMm, c.request);
    EXPECT_EQ(rig.rr_state(), s_rrm_Gap) << c.name;
    c.then(rig);
    EXPECT_EQ(rig.types(kMm), c.to_mm) << c.name;
    EXPECT_EQ(rig.rr_state(), c.state) << c.name;
    if (c.state != s_rrm_Gap) {
      rig.in_task([&c] {
        EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0) << c.name;
        EXPECT_EQ(s_rrm_Flags.hplmn_search, 0) << c.name;
      });
    }
    rig.take(kL1);
    rig.take(kGmm);
    rig.take(kPhoneParam);
  }
}

TEST(RrIdle, LimitedServiceActRequestWithoutACellOfThePlmnIsRejected) {
  IdleRig rig(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
  rig.rr(kMm, RR_ACT_REQ, ActReq(1, 1, 1));  // the PLMN already selected, no cell of it known
  EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_ACT_REJ});
  EXPECT_EQ(rig.rr_state(), s_rrm_Emi);
}

}  // namespace

namespace {

// A packet-mode layer-1 failure (PH_PACK_ERROR_IND, any cause) drops a received measurement order
// and leaves the cell in the idle states: reason 2, or 14 when an RR cell change order was running
// (its T3134 stopped); Sel keeps its state.
TEST(RrIdle, PacketLayer1FailureLeavesTheCell) {
  const struct {
    const char* name;
    t_RtkState state;
    u8 cause;
    bool cco_running;
    u8 reason;
  } cases[] = {
      {"idle, cause 2", s_rrm_Idl, 2, false, 2},
      {"idle, another cause", s_rrm_Idl, 5, false, 2},
      {"idle, cell change order running", s_rrm_Idl, 2, true, 14},
      {"limited service", s_rrm_Emi, 2, false, 2},
      {"selection", s_rrm_Sel, 2, false, kNoReason},
  };
  for (const auto& c : cases) {
    IdleRig rig(c.state);
    const bool cco = c.cco_running;
    rig.in_task([cco] {
      AddNeighbour(kLai00101);
      v_rrm_PmoValidForNcMeas = 1;
      v_rrm_PmoValidForExtMeas = 1;
      if (cco) rrm51_09StartTimer(T3134);
    });
    rig.rr(kL1, PH_PACK_ERROR_IND, {c.cause});
    EXPECT_FALSE(rig.has_report(0x0C000000 + PH_PACK_ERROR_IND)) << c.name;  // served
    if (c.reason == kNoReason) {
      EXPECT_EQ(rig.rr_state(), c.state) << c.name;
    } else {
      EXPECT_NE(rig.rr_state(), c.state) << c.name;
    }
    if (c.reason == 14) {
      // The order failed: the reselection runs to return to the old cell.
      rig.in_task([&c] { EXPECT_EQ(s_rrm_RrCellChangeOrder.returnToOldCell, 1) << c.name; });
    } else {
      EXPECT_EQ(rig.reason(), c.reason) << c.name;
    }
    rig.in_task([&c] {
      EXPECT_EQ(v_rrm_PmoValidForNcMeas, 0) << c.name;
      EXPECT_EQ(v_rrm_PmoValidForExtMeas, 0) << c.name;
      EXPECT_EQ(v_rrm_T3134Running, 0) << c.name;
      EXPECT_EQ(RtkTimerExtractValue(rrm_TimerId(T3134)), 0u) << c.name;
    });
    rig.take(kL1);
    rig.take(kMm);
    rig.take(kPhoneParam);
  }
}

}  // namespace

namespace {

// A PLMN search for MM started in limited service (camped on a cell of 002-01, MM asks for
// 001-01): a neighbour's SYSTEM INFORMATION 3 naming the selected PLMN is kept (and listed in a
// list search), but the block starts no reselection of its own: the search decides, and cell
// changes during it come from the measurements.
TEST(RrIdle, ANeighbourBlockDuringALimitedServiceSearchStartsNoReselection) {
  for (const bool list_search : {true, false}) {
    IdleRig rig(s_rrm_Emi, 1, Si3Block(2, 1, 10, false));
    rig.in_task([list_search] {
      AddNeighbour(kLai00101);
      RrInstance()->p_ActiveState = s_rrm_Gap;
      s_rrm_Flags.all_plmns_search = list_search ? 1 : 0;
      s_rrm_Flags.hplmn_search = list_search ? 0 : 1;
      std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
    });
    rig.take(kL1);
    const Bytes si3 = Si3Block(1, 1, 10, false);
    rig.rr(kL1, PH_CCCH_IND, Ccch(si3.data(), kNeighbour, 2));
    EXPECT_EQ(rig.rr_state(), s_rrm_Gap) << list_search;
    EXPECT_EQ(rig.reason(), kNoReason) << list_search;
    EXPECT_TRUE(rig.idle_requests().empty()) << list_search;
    rig.in_task([list_search] {
      EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_LIMITED) << list_search;
      if (list_search) {
        EXPECT_EQ(s_rrm_VisiblePlmnList.Number, 1) << "001-01 is listed";
      }
    });
    rig.take(kMm);
    rig.take(kPhoneParam);
  }
}

}  // namespace
