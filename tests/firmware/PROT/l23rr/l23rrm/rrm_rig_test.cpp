// RR as process 3 with its peers recorded (tests/support/rr/rr_rig): activation by MM, the power
// campaign per band group with layer 1 as a scripted peer and with the real layer 1, the
// scan results in the power-level list, deactivation, GPRS camping, and lost PBCCH blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "board/air.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "hfd2blk.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l23lint.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

using rrm_task_rig::Record;

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kMm;
using rr_rig::kPhoneParam;
using Bytes = std::vector<std::uint8_t>;

// RR_ACT_REQ (T_rr_act_req): IMSI 001010000000001, PLMN 001/01, no BCCH list, MS mode 1.
Bytes ActReq(u8 reconf) {
  Bytes b(34, 0);
  const Bytes imsi = {8, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
  std::copy(imsi.begin(), imsi.end(), b.begin());
  b[10] = 0xF1;
  b[11] = 0x10;
  b[30] = 1;
  b[33] = reconf;
  return b;
}

// RR_ACT_REQ as above for a class B mobile: circuit and packet (MS mode 3).
Bytes ActReqClassB() {
  Bytes b = ActReq(0);
  b[30] = 3;
  return b;
}

// The handset's bands as RR reads them at activation: bits 11-15 of the feature word
// (1900, 850, P-GSM 900, E-GSM 900, DCS 1800), the word's second octet from the top.
void SetBands(bool p_gsm, bool dcs, bool gsm850) {
  u8* f = hee_SetupParam::s_hee_Features::ram();
  ASSERT_NE(f, nullptr);
  f[2] = static_cast<u8>((f[2] & ~0xF8) | (p_gsm ? 0x20 : 0) | (dcs ? 0x80 : 0) | (gsm850 ? 0x10 : 0));
}

TEST(RrRig, PowerCampaignPerBandGroupWithALayer1Peer) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    SetBands(true, true, true);  // several bands: P-GSM 900, DCS 1800, GSM 850
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{10, 40}, {600, 20}})});
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{130, 33}})});
  rig.to_rr(kMm, RR_ACT_REQ, ActReq(0));
  rig.settle();

  // One request per band group: 900 and 1800 first, then 850; each answered by the peer. Then
  // the selection reads the strongest carrier's BCCH.
  const auto reqs = rig.take(kL1);
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[2].type, PH_IS_BCCH_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(reqs[2]).Arfcn, 10);
  const u8 groups[] = {1 | 4, 16};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(reqs[i].type, PH_POWER_REQ);
    const auto b = Record<Ph_PowerReq_t>(reqs[i]);
    EXPECT_EQ(b.KeepSynchro, 0) << i;
    EXPECT_EQ(b.FreqBand, groups[i]) << i;
    EXPECT_EQ(b.NbPwrMeas, 0) << i;
  }
  const auto inds = rig.take_from_l1();
  ASSERT_EQ(inds.size(), 2u);
  EXPECT_EQ(inds[1].type, PH_POWER_IND);
  // The levels are in the list, the carrier being read marked searched (status 2 in bits 7-6),
  // the others not yet searched; the campaign is over.
  rig.call_in(kGmm, [] {
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM900[10], 0x80 | 40);
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM1800[600 - 512], 20);
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM850[130 - 128], 33);
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM900[11], 0);
    EXPECT_EQ(v_rrm_PowerCampaignOccur, 0);
    EXPECT_EQ(s_rrm_Flags.power_ind_received, 1);
  });
  rig.settle();
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);

  // Deactivation: layer 1 re-initialised, no service shown to the user; back to Null.
  rig.to_rr(kMm, RR_DEACT_REQ);
  rig.settle();
  const auto init = rig.take(kL1);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].type, PH_INIT_REQ);
  const auto bar = rig.take(kPhoneParam);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0].type, CAPI_RMI_FIELD_STRENGTH_IND);
  EXPECT_EQ(bar[0].full.at(0), 0);
  EXPECT_EQ(rig.rr_state(), s_rrm_Null);
}

// L1S's part of a power campaign: every power order L1A puts in the neighbour queue is answered
// with the level (half dBm) the radio environment gives each carrier; L1A's indications to RR
// are collected until the campaign is over.
std::vector<power_rig::Received> AnswerPowerOrders(rr_rig::Rig& rig, s16 (*level)(std::uint16_t)) {
  std::vector<power_rig::Received> inds;
  int last_id = -1;
  bool ordered = false;
  for (unsigned i = 0; i < 2000; ++i) {
    rig.frames(1);
    for (auto& m : rig.take_from_l1()) inds.push_back(m);
    if (p_l1a_PowCamp == nullptr && ordered) break;
    const auto* r = reinterpret_cast<const t_power_req*>(a_l1s_BufNcell);
    if (r->s_MsgHeader.s_FsmHeader.v_OperationType != MP_power_req || r->s_MsgHeader.v_message_id == last_id) continue;
    last_id = r->s_MsgHeader.v_message_id;
    ordered = true;
    t_power_cnf cnf{};
    cnf.s_MsgHeader.v_queue_id = L1_QUEUE_NCELL;
    cnf.s_MsgHeader.v_message_id = r->s_MsgHeader.v_message_id;
    cnf.exec_time.tdma_frame = r->exec_time.tdma_frame;
    for (int k = 0; k < r->NbFreq; ++k) cnf.rxlev[k] = level(r->agc_arfcn[k].arfcn);
    Bytes b(sizeof cnf - sizeof(t_MsgHeader));
    std::memcpy(b.data(), reinterpret_cast<const std::uint8_t*>(&cnf) + sizeof(t_MsgHeader), b.size());
    rig.from_l1s(MP_power_cnf, b);
  }
  rig.frames(2);
  for (auto& m : rig.take_from_l1()) inds.push_back(m);
  return inds;
}

// The level (half dBm) the radio environment gives a carrier: its cell's, -110 dBm without one.
s16 AirLevel(std::uint16_t arfcn) {
  const board::AirCell* c = board::air_board().cell(arfcn);
  return static_cast<s16>(c != nullptr ? 2 * c->level_dbm : -220);
}

// The environment's cell as the scripted network has it: PLMN 001-01, LAC 1, CI 1, BSIC 7,
// combined CCCH, at -70 dBm.
board::NetCell::Cell EnvironmentCell() {
  board::NetCell::Cell cell;
  cell.air.arfcn = rr_rig::kCellArfcn;
  cell.air.bsic = 7;
  cell.air.level_dbm = -70;
  cell.air.combination = 5;
  cell.mcc = 1;
  cell.mnc = 1;
  cell.lac = 1;
  cell.cell_id = 1;
  return cell;
}

// A selection from scratch on the real layer 1 (no last serving cell, P-GSM 900 only, an empty
// level list) for RR_ACT_REQ `req`, its power campaign answered with the environment's levels.
// What RR asked of layer 1 before the campaign's orders is returned.
std::vector<power_rig::Received> StartSelection(rr_rig::Rig& rig, const Bytes& req) {
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    SetBands(true, false, false);
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.to_rr(kMm, RR_ACT_REQ, req);
  rig.settle();
  std::vector<power_rig::Received> l1 = rig.take(kL1);
  (void)AnswerPowerOrders(rig, AirLevel);
  rig.settle();
  return l1;
}

using GprsKind = board::NetCell::Cell::Gprs::Kind;

// The environment's cell as a GPRS cell of the scripted network of the given kind: routing area
// 0x5A, network mode II, the packet data channel on TS 2.
board::NetCell::Cell GprsEnvironmentCell(GprsKind kind) {
  board::NetCell::Cell cell = EnvironmentCell();
  cell.gprs.kind = kind;
  cell.gprs.rac = 0x5A;
  cell.gprs.nmo = 2;
  cell.gprs.pdch_tn = 2;
  return cell;
}

// The GPRS cell (SI13 on the BCCH norm) on the air with one neighbour in its BA list: ARFCN 20,
// BSIC 12, cell identity 20, at `level_dbm`, of GPRS kind `neighbour`, with 62 in its own BA list.
void AddGprsCellWithNeighbour20(std::int16_t level_dbm, GprsKind neighbour) {
  auto* net = new board::NetCell(board::air_board());  // lives as long as the air it feeds
  board::NetCell::Cell cell = GprsEnvironmentCell(GprsKind::kSi13);
  cell.ba = {20};
  ASSERT_TRUE(net->add(cell));
  board::NetCell::Cell n = cell;
  n.air.arfcn = 20;
  n.air.bsic = 12;
  n.air.level_dbm = level_dbm;
  n.cell_id = 20;
  n.ba = {rr_rig::kCellArfcn};
  n.gprs.kind = neighbour;
  ASSERT_TRUE(net->add(n));
}

// Takes what RR sent its peers since the last take: layer 1's and MM's messages are kept in `l1`
// and `mm` where given; the rest is dropped.
void TakePeers(rr_rig::Rig& rig, std::vector<power_rig::Received>* l1 = nullptr,
               std::vector<power_rig::Received>* mm = nullptr) {
  for (auto& r : rig.take(kL1))
    if (l1 != nullptr) l1->push_back(r);
  for (auto& r : rig.take(kMm))
    if (mm != nullptr) mm->push_back(r);
  (void)rig.take(kGmm);
  (void)rig.take(kPhoneParam);
  (void)rig.take(rr_rig::kCellBroadcast);
  (void)rig.take(rr_rig::kNetwork);
}

TEST(RrRig, FastScanOverTheSimBcchListAndTheLastServingCell) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(62);
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
    SetBands(true, true, false);  // several bands: P-GSM 900 and DCS 1800
    v_rrm_PowerCampaignOccur = 0;
  });
  rig.settle();
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{10, 30}, {20, 31}, {62, 32}})});
  // The SIM's BCCH list in bit map 0 (GSM 04.08 10.5.2.22): ARFCN 10 (octet 14, bit 1) and 20 (octet 13, bit 3).
  Bytes req = ActReq(0);
  req[12 + 14] = 0x02;
  req[12 + 13] = 0x08;
  rig.to_rr(kMm, RR_ACT_REQ, req);
  rig.settle();
  const auto reqs = rig.take(kL1);
  ASSERT_EQ(reqs.size(), 2u);
  const auto b = Record<Ph_PowerReq_t>(reqs[0]);
  EXPECT_EQ(b.FreqBand, 1 | 4);
  // The strongest stored carrier is read first.
  EXPECT_EQ(reqs[1].type, PH_IS_BCCH_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(reqs[1]).Arfcn, 62);
  ASSERT_EQ(b.NbPwrMeas, 3);
  EXPECT_EQ(b.BaArfcn[0], 10);
  EXPECT_EQ(b.BaArfcn[1], 20);
  EXPECT_EQ(b.BaArfcn[2], 62);
  // A fast scan asks for no further band group.
  EXPECT_EQ(rig.take_from_l1().size(), 1u);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_FastPwr, 0);
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM900[62] & 0x3F, 32);
  });
  rig.settle();
}

TEST(RrRig, PowerCampaignOnTheRealLayer1FillsTheLevelList) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    SetBands(true, false, false);  // P-GSM 900 only
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.to_rr(kMm, RR_ACT_REQ, ActReq(0));
  rig.settle();
  const auto reqs = rig.take(kL1);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_PowerReq_t>(reqs[0]).FreqBand, 1);
  // L1A runs the campaign; the environment has its cell at -70 dBm, nothing else above -110 dBm.
  const auto inds = AnswerPowerOrders(rig, AirLevel);
  ASSERT_EQ(inds.size(), 1u);
  EXPECT_EQ(inds[0].type, PH_POWER_IND);
  rig.settle();
  // The environment's cell at -70 dBm is RXLEV 40 (GSM 05.08); a carrier without a cell is weak.
  rig.call_in(kGmm, [] {
    EXPECT_EQ(rrm51_35GetRxLevFromLevelList(rr_rig::kCellArfcn), 40);
    EXPECT_LT(rrm51_35GetRxLevFromLevelList(20), 10);
    EXPECT_EQ(v_rrm_PowerCampaignOccur, 0);
  });
  rig.settle();
  // The selection goes on with the strongest carrier's BCCH.
  const auto next = rig.take(kL1);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0].type, PH_IS_BCCH_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(next[0]).Arfcn, rr_rig::kCellArfcn);
  (void)rig.take_from_l1();
}

TEST(RrRig, LastServingCellFirstOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(rr_rig::kCellArfcn);
    SetBands(true, false, false);
    v_rrm_PowerCampaignOccur = 0;
  });
  rig.settle();
  rig.to_rr(kMm, RR_ACT_REQ, ActReq(1));
  rig.settle();
  const auto reqs = rig.take(kL1);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].type, PH_IS_BCCH_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(reqs[0]).Arfcn, rr_rig::kCellArfcn);
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_LastReqArfcn, rr_rig::kCellArfcn);
    EXPECT_EQ(v_rrm_IsBcchSent, 1);
    EXPECT_EQ(s_rrm_Flags.reconf, 1);
  });
  rig.settle();
  // What layer 1 reports while reading the cell is for cell selection to handle.
  (void)rig.take_from_l1();
  (void)rig.take(kL1);
}

// The selection end to end on the real layer 1: the scripted network's cell (SI1-SI4 of
// PLMN 001-01, LAC 1, CI 1, ATT, T3212 10) is found by the campaign, its BCCH read and RR camps
// on it: RR_ACT_CNF with the cell's values, layer 1 in idle mode on it.
TEST(RrRig, SelectionCampsOnTheEnvironmentsCellOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  board::NetCell net(board::air_board());
  board::NetCell::Cell cell = EnvironmentCell();
  cell.t3212 = 10;
  ASSERT_TRUE(net.add(cell));
  (void)StartSelection(rig, ActReq(0));
  // A few 51-multiframe cycles of BCCH reading.
  std::vector<std::uint16_t> requests;
  for (int i = 0; i < 40 && rig.rr_state() != s_rrm_Idl; ++i) {
    rig.frames(51 * 8);
    for (const auto& r : rig.take(kL1)) requests.push_back(r.type);
  }
  for (const auto& r : rig.take(kL1)) requests.push_back(r.type);
  (void)rig.take(kPhoneParam);
  (void)rig.take(rr_rig::kCellBroadcast);
  (void)rig.take_from_l1();
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), PH_IS_BCCH_REQ);
  EXPECT_NE(std::find(requests.begin(), requests.end(), PH_IDLE_REQ), requests.end());
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_ACT_CNF);
  const auto cnf = Record<T_rr_act_cnf>(mm[0]);
  const std::uint8_t lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};  // 001-01, LAC 1 (GSM 04.08 10.5.1.3)
  EXPECT_EQ(std::memcmp(cnf.rai.lai, lai, 5), 0);
  const auto* ci = reinterpret_cast<const std::uint8_t*>(&cnf.cell_identity);
  EXPECT_EQ(ci[0], 0x00);
  EXPECT_EQ(ci[1], 0x01);
  EXPECT_EQ(cnf.t3212, 10);
  EXPECT_TRUE(cnf.att);
}

}  // namespace

namespace {

// The environment's cell as a GPRS cell of the scripted network, camped on through a selection
// on the real layer 1 by a mobile using GPRS (MS mode 3); frames run until RR is in `until` (or
// 40 x 8 multiframes). The requests RR gave layer 1 and its messages to MM are kept.
struct GprsCamping {
  std::vector<std::uint16_t> l1;
  std::vector<power_rig::Received> mm;
  std::vector<t_RtkState> states;
};
GprsCamping CampOnGprsCell(rr_rig::Rig& rig, GprsKind kind, t_RtkState until) {
  const board::NetCell::Cell cell = GprsEnvironmentCell(kind);
  auto* net = new board::NetCell(board::air_board());  // lives as long as the air it feeds
  EXPECT_TRUE(net->add(cell));
  GprsCamping out;
  for (const auto& r : StartSelection(rig, ActReqClassB())) out.l1.push_back(r.type);
  for (int i = 0; i < 40 && rig.rr_state() != until; ++i) {
    rig.frames(51 * 8);
    for (const auto& r : rig.take(kL1)) out.l1.push_back(r.type);
    for (auto& m : rig.take(kMm)) out.mm.push_back(m);
    if (out.states.empty() || out.states.back() != rig.rr_state()) out.states.push_back(rig.rr_state());
  }
  for (const auto& r : rig.take(kL1)) out.l1.push_back(r.type);
  TakePeers(rig, nullptr, &out.mm);
  (void)rig.take_from_l1();
  return out;
}

}  // namespace

// A cell whose SI3 announces GPRS with SI13 on the BCCH norm: RR camps in circuit idle, has
// layer 1 read SI13 (PH_PACK_IDLE_51_REQ kind 2), and from the SI13 without PBCCH enters packet
// idle on the 51-multiframe (kind 1), telling MM the routing area and network mode.
TEST(RrRig, Si13CellCampsInPacketIdleOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  const GprsCamping c = CampOnGprsCell(rig, board::NetCell::Cell::Gprs::Kind::kSi13, s_rrm_I51);
  ASSERT_EQ(rig.rr_state(), s_rrm_I51);
  EXPECT_EQ(std::count(c.l1.begin(), c.l1.end(), PH_PACK_IDLE_51_REQ), 2);
  EXPECT_EQ(std::count(c.l1.begin(), c.l1.end(), PH_PACK_IDLE_52_REQ), 0);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51);
  ASSERT_FALSE(c.mm.empty());
  const auto last = Record<T_rr_act_cnf>(c.mm.back());
  EXPECT_EQ(c.mm.back().type, RR_ACT_IND);
  EXPECT_EQ(last.rai.rac, 0x5A);
  EXPECT_EQ(last.network_mode, 1);  // NMO II
}

// A PBCCH cell: SI13 points at the PBCCH on TS 2; RR acquires PSI1, PSI2, PSI3 and the PSI3 bis
// instance PSI3 announces (Psa), then camps in packet idle on the PCCCH (I52).
TEST(RrRig, PbcchCellCampsInPacketIdleAfterThePsiAcquisitionOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  const GprsCamping c = CampOnGprsCell(rig, board::NetCell::Cell::Gprs::Kind::kPbcch, s_rrm_I52);
  ASSERT_EQ(rig.rr_state(), s_rrm_I52);
  EXPECT_NE(std::find(c.states.begin(), c.states.end(), s_rrm_Psa), c.states.end());
  EXPECT_GE(std::count(c.l1.begin(), c.l1.end(), PH_PACK_IDLE_52_REQ), 2);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_52);
  ASSERT_FALSE(c.mm.empty());
  EXPECT_EQ(c.mm.back().type, RR_ACT_IND);
  const auto last = Record<T_rr_act_cnf>(c.mm.back());
  EXPECT_EQ(last.rai.rac, 0x5A);
  EXPECT_EQ(last.network_mode, 1);
}

namespace {

// Camped on the scripted network's cell 62 with two neighbours on the air (20: BSIC 12, 30:
// BSIC 33; SI2's BA list 20, 30): the real layer 1 synchronises with the near cells and their
// BSICs come back as PH_BSIC_IND, which RR keeps in its cell list (BSIC state synchronised).
TEST(RrRig, NearCellsComeBackAsBsicIndicationsOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  auto* net = new board::NetCell(board::air_board());  // lives as long as the air it feeds
  board::NetCell::Cell cell = EnvironmentCell();
  cell.ba = {20, 30};
  ASSERT_TRUE(net->add(cell));
  const std::pair<std::uint16_t, std::uint8_t> neighbours[] = {{20, 12}, {30, 33}};
  for (const auto& [arfcn, bsic] : neighbours) {
    board::NetCell::Cell n = cell;
    n.air.arfcn = arfcn;
    n.air.bsic = bsic;
    n.air.level_dbm = arfcn == 20 ? -75 : -80;
    n.cell_id = arfcn;
    n.ba = {rr_rig::kCellArfcn};
    ASSERT_TRUE(net->add(n));
  }
  (void)StartSelection(rig, ActReq(0));
  std::vector<Ph_BsicInd_t> bsics;
  for (int i = 0; i < 80 && (bsics.size() < 2 || rig.rr_state() != s_rrm_Idl); ++i) {
    rig.frames(51 * 8);
    for (const auto& m : rig.take_from_l1()) {
      if (m.type == PH_BSIC_IND) bsics.push_back(Record<Ph_BsicInd_t>(m));
    }
  }
  (void)rig.take(kL1);
  (void)rig.take(kMm);
  (void)rig.take(kPhoneParam);
  (void)rig.take(rr_rig::kCellBroadcast);
  (void)rig.take_from_l1();
  ASSERT_EQ(rig.rr_state(), s_rrm_Idl);
  for (const auto& [arfcn, bsic] : neighbours) {
    const bool seen = std::any_of(bsics.begin(), bsics.end(), [a = arfcn, b = bsic](const Ph_BsicInd_t& i) {
      return i.Arfcn == a && i.Bfi == 0 && i.Bsic == b;
    });
    EXPECT_TRUE(seen) << "PH_BSIC_IND of " << arfcn;
    u8 stored = 0xFF;
    rig.call_in(kGmm, [&stored, a = arfcn] {
      const T_cell_info* c = rrm60_FindCell(a);
      if (c != nullptr) stored = c->bsic;
    });
    rig.settle();
    EXPECT_EQ(stored, bsic) << "cell " << arfcn << ": BSIC " << int(bsic) << ", synchronised";
  }
}

}  // namespace

namespace {

// A PBCCH cell whose blocks are all lost while RR acquires its packet system information (Psa):
// the real layer 1 reports each PBCCH block as lost, and RR gives the cell up at the ninth (a
// cell of level 10 or more with near cells: the fourth), leaving Psa for a new search.
TEST(RrRig, LostPbcchBlocksGiveUpTheCellBeingAcquiredOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  auto* net = new board::NetCell(board::air_board());  // lives as long as the air it feeds
  board::NetCell::Cell cell = EnvironmentCell();
  cell.gprs.kind = board::NetCell::Cell::Gprs::Kind::kPbcch;
  cell.gprs.rac = 0x5A;
  cell.gprs.pdch_tn = 2;
  ASSERT_TRUE(net->add(cell));
  (void)StartSelection(rig, ActReqClassB());
  for (int i = 0; i < 51 * 8 * 40 / 13 && rig.rr_state() != s_rrm_Psa; ++i) {
    rig.frames(13);
    TakePeers(rig);
    (void)rig.take_from_l1();
  }
  ASSERT_EQ(rig.rr_state(), s_rrm_Psa);
  // From now on nothing of the cell is heard.
  const std::uint32_t now = static_cast<std::uint32_t>(board::dsp_board().frame());
  ASSERT_TRUE(net->lose(rr_rig::kCellArfcn, board::NetCell::Loss::kAll, now + 1, now + 51 * 400));
  unsigned lost = 0, good = 0;
  for (int i = 0; i < 52 * 200 / 13 && rig.rr_state() == s_rrm_Psa; ++i) {
    rig.frames(13);
    TakePeers(rig);
    for (const auto& m : rig.take_from_l1()) {
      if (m.type != PH_PACK_PBCCH_IND) continue;
      if (Record<t_l1a_Ph_PackPbcchInd>(m).Bfi != 0) {
        ++lost;
      } else {
        ++good;
      }
    }
  }
  rig.frames(51);
  TakePeers(rig);
  (void)rig.take_from_l1();
  EXPECT_NE(rig.rr_state(), s_rrm_Psa);
  EXPECT_LE(good, 1u);  // a block already on its way
  EXPECT_GE(lost, 9u);
  EXPECT_LE(lost, 10u);
}

}  // namespace

namespace {

// A GPRS cell (SI13 on the BCCH norm) with two neighbours on the air (20: BSIC 12, 30: BSIC 33;
// SI2's BA list 20, 30): RR camps in circuit idle, the real layer 1 measures the BA list and
// synchronises with the near cells, and then RR takes the cell's SI13 and enters packet idle on
// the 51-multiframe. Layer 1 carries its BA-list measurements over from circuit idle to packet
// idle and goes on measuring every carrier there (the rig fails on any blocking error).
TEST(RrRig, PacketIdleAfterCircuitIdleWithSynchronisedNeighboursMeasuresOnOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  auto* net = new board::NetCell(board::air_board());  // lives as long as the air it feeds
  board::NetCell::Cell cell = GprsEnvironmentCell(GprsKind::kSi13);
  cell.ba = {20, 30};
  ASSERT_TRUE(net->add(cell));
  const std::pair<std::uint16_t, std::uint8_t> neighbours[] = {{20, 12}, {30, 33}};
  for (const auto& [arfcn, bsic] : neighbours) {
    board::NetCell::Cell n = cell;
    n.air.arfcn = arfcn;
    n.air.bsic = bsic;
    n.air.level_dbm = arfcn == 20 ? -75 : -80;
    n.cell_id = arfcn;
    n.ba = {rr_rig::kCellArfcn};
    n.gprs.kind = GprsKind::kNone;
    ASSERT_TRUE(net->add(n));
  }
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    SetBands(true, false, false);
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.to_rr(kMm, RR_ACT_REQ, ActReqClassB());
  rig.settle();
  (void)rig.take(kL1);
  (void)AnswerPowerOrders(rig, [](std::uint16_t arfcn) -> s16 {
    const board::AirCell* c = board::air_board().cell(arfcn);
    return static_cast<s16>(c != nullptr ? 2 * c->level_dbm : -220);
  });
  rig.settle();
  std::vector<std::uint16_t> synchronised;
  std::vector<t_l1a_Ph_PackMeasInd> reports;  // in packet idle
  for (int i = 0; i < 51 * 8 * 60 / 17 && reports.size() < 12; ++i) {
    rig.frames(17);
    TakePeers(rig);
    for (const auto& m : rig.take_from_l1()) {
      if (m.type == PH_BSIC_IND && Record<Ph_BsicInd_t>(m).Bfi == 0 && reports.empty())
        synchronised.push_back(Record<Ph_BsicInd_t>(m).Arfcn);
      if (m.type == PH_PACK_MEAS_IND && rig.rr_state() == s_rrm_I51) reports.push_back(Record<t_l1a_Ph_PackMeasInd>(m));
    }
  }
  TakePeers(rig);
  (void)rig.take_from_l1();
  ASSERT_EQ(rig.rr_state(), s_rrm_I51);
  EXPECT_FALSE(synchronised.empty()) << "a neighbour synchronised before packet idle";
  ASSERT_GE(reports.size(), 12u) << "packet idle measures on";
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  // After a dozen periods the report holds both neighbours at their levels on the air (RXLEV = dBm + 110,
  // GSM 05.08 8.1.4), within the model's measurement spread.
  const t_l1a_Ph_PackMeasInd& last = reports.back();
  // In every report, from the first one on, each carrier is either not measured yet (255) or at its
  // level on the air: a carrier that joined the list in packet idle starts without a level.
  for (std::size_t r = 0; r < reports.size(); ++r) {
    for (u8 k = 0; k < reports[r].NbMeas && k < L1_BA_MAX; ++k) {
      const Measure_t& m = reports[r].Meas[k];
      const board::AirCell* c = board::air_board().cell(m.Arfcn);
      ASSERT_NE(c, nullptr) << "ARFCN " << m.Arfcn;
      if (m.RxLev != 255) {
        EXPECT_NEAR(m.RxLev, c->level_dbm + 110, 3) << "report " << r << ", ARFCN " << m.Arfcn;
      }
    }
  }
  for (const auto& [arfcn, rxlev] : {std::pair<int, int>{20, 35}, {30, 30}}) {
    bool found = false;
    for (u8 k = 0; k < last.NbMeas && k < L1_BA_MAX; ++k) {
      if (last.Meas[k].Arfcn != arfcn) continue;
      found = true;
      EXPECT_NEAR(last.Meas[k].RxLev, rxlev, 3) << "ARFCN " << arfcn;
    }
    EXPECT_TRUE(found) << "ARFCN " << arfcn << " in the packet-idle report";
  }
}

}  // namespace

namespace {

// A GPRS cell (SI13 on the BCCH norm) with one GPRS neighbour (ARFCN 20, BSIC 12) in SI2's BA list:
// RR enters packet idle on the 51-multiframe and asks layer 1 to watch the neighbour. The real
// layer 1 synchronises with it there (frequency burst, then synchronisation burst: PH_BSIC_IND
// with the neighbour's BSIC) and reads its BCCH (PH_CCCH_IND from ARFCN 20), all while it runs the
// packet idle mode, and later confirms the BSIC again on the neighbour's synchronisation bursts;
// RR keeps the BSIC in its cell list.
TEST(RrRig, NeighbourSynchronisedAndReadInPacketIdleOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  ASSERT_NO_FATAL_FAILURE(AddGprsCellWithNeighbour20(-80, GprsKind::kSi13));
  (void)StartSelection(rig, ActReqClassB());
  std::vector<Ph_BsicInd_t> bsics;  // while layer 1 runs packet idle on the 51-multiframe
  std::vector<Ph_CcchInd_t> blocks;
  for (int i = 0; i < 51 * 8 * 30 / 17 && (bsics.empty() || blocks.empty()); ++i) {
    rig.frames(17);
    TakePeers(rig);
    const bool packet_idle = s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51;
    for (const auto& m : rig.take_from_l1()) {
      if (!packet_idle) continue;
      if (m.type == PH_BSIC_IND && Record<Ph_BsicInd_t>(m).Arfcn == 20) bsics.push_back(Record<Ph_BsicInd_t>(m));
      if (m.type == PH_CCCH_IND && Record<Ph_CcchInd_t>(m).Arfcn == 20) blocks.push_back(Record<Ph_CcchInd_t>(m));
    }
  }
  // Then its BSIC is confirmed again from time to time on its synchronisation burst.
  for (int i = 0; i < 51 * 8 * 10 / 17; ++i) {
    rig.frames(17);
    TakePeers(rig);
    for (const auto& m : rig.take_from_l1())
      if (m.type == PH_BSIC_IND && Record<Ph_BsicInd_t>(m).Arfcn == 20) bsics.push_back(Record<Ph_BsicInd_t>(m));
  }
  TakePeers(rig);
  (void)rig.take_from_l1();
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_GE(bsics.size(), 3u) << "re-confirmed";
  for (std::size_t k = 0; k < bsics.size(); ++k) {
    EXPECT_EQ(bsics[k].Bfi, 0) << "confirmation " << k;
    EXPECT_EQ(bsics[k].Bsic, 12) << "confirmation " << k;
  }
  ASSERT_FALSE(bsics.empty()) << "the neighbour synchronised in packet idle";
  EXPECT_EQ(bsics[0].Bfi, 0);
  EXPECT_EQ(bsics[0].Bsic, 12);
  ASSERT_FALSE(blocks.empty()) << "the neighbour's BCCH read in packet idle";
  EXPECT_EQ(blocks[0].Bfi, 0);
  EXPECT_EQ(blocks[0].ChanType, 2) << "a BCCH block";
  EXPECT_EQ(blocks[0].Data[1], 0x06) << "radio resource management, skip indicator 0 (GSM 04.08 10.2, 10.3.1)";
  u8 stored = 0xFF;
  rig.call_in(kGmm, [&stored] {
    const T_cell_info* c = rrm60_FindCell(20);
    if (c != nullptr) stored = c->bsic;
  });
  rig.settle();
  (void)rig.take_from_l1();
  EXPECT_EQ(stored, 12);
}

}  // namespace

namespace {

// Camped in packet idle on the 51-multiframe on cell 62 (-70 dBm) with a weak GPRS neighbour
// (ARFCN 20, BSIC 12, -95 dBm, cell identity 20) in its BA list; the neighbour then comes up to
// -50 dBm. On the real layer 1 the neighbour is synchronised and its BCCH read while the handset
// stays in packet idle, its level reaches RR in the packet measurement reports, and RR, finding it
// better for long enough (GSM 05.08 6.6.2, 10.1.2), has layer 1 read the target's system
// information while still camped (PH_PACK_READ_NEAR_BCCH_REQ) and, once read, camps on it from
// the reselection target's store: back in packet idle on the 51-multiframe there, with layer 1 on
// the new carrier and MM told the new cell.
TEST(RrRig, GprsNeighbourReadInPacketIdleIsReselectedOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  ASSERT_NO_FATAL_FAILURE(AddGprsCellWithNeighbour20(-95, GprsKind::kSi13));
  (void)StartSelection(rig, ActReqClassB());
  bool target_read = false;  // the target's BCCH asked for while camped on 62
  auto camped_on = [](std::uint16_t arfcn) {
    return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->bcch_arfcn == arfcn;
  };
  bool raised = false, synchronised = false, read = false;
  std::vector<power_rig::Received> mm;
  for (int i = 0; i < 51 * 8 * 60 / 17 && !(camped_on(20) && rig.rr_state() == s_rrm_I51); ++i) {
    rig.frames(17);
    std::vector<power_rig::Received> l1;
    TakePeers(rig, &l1, &mm);
    for (const auto& r : l1)
      if (r.type == PH_PACK_READ_NEAR_BCCH_REQ && camped_on(rr_rig::kCellArfcn)) target_read = true;
    // Layer 1 in packet idle on the 51-multiframe of cell 62.
    const bool packet_idle_on_62 = s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51 && s_l1s_Gl.c0_arfcn == rr_rig::kCellArfcn;
    for (const auto& m : rig.take_from_l1()) {
      if (!packet_idle_on_62) continue;
      if (m.type == PH_BSIC_IND && Record<Ph_BsicInd_t>(m).Arfcn == 20 && Record<Ph_BsicInd_t>(m).Bfi == 0)
        synchronised = Record<Ph_BsicInd_t>(m).Bsic == 12;
      if (m.type == PH_CCCH_IND && Record<Ph_CcchInd_t>(m).Arfcn == 20 && Record<Ph_CcchInd_t>(m).Bfi == 0) read = true;
    }
    if (!raised && rig.rr_state() == s_rrm_I51) {
      raised = true;
      ASSERT_TRUE(board::air_board().set_level(20, -50));
    }
  }
  TakePeers(rig, nullptr, &mm);
  (void)rig.take_from_l1();
  EXPECT_TRUE(synchronised) << "the neighbour synchronised in packet idle";
  EXPECT_TRUE(read) << "the neighbour's BCCH read in packet idle";
  EXPECT_TRUE(target_read) << "the target's system information read while camped";
  ASSERT_TRUE(camped_on(20));
  ASSERT_EQ(rig.rr_state(), s_rrm_I51);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_EQ(s_l1s_Gl.c0_arfcn, 20) << "layer 1 on the new cell";
  bool told = false;
  for (const auto& m : mm) {
    if (m.type != RR_ACT_IND && m.type != RR_ACT_CNF) continue;
    const auto ind = Record<T_rr_act_cnf>(m);
    const auto* ci = reinterpret_cast<const std::uint8_t*>(&ind.cell_identity);
    if (ci[0] == 0x00 && ci[1] == 20) told = true;  // cell identity 20 (GSM 04.08 10.5.1.1)
  }
  EXPECT_TRUE(told) << "MM told the new cell";
}

}  // namespace

namespace {

// Camped on cell 62 (GPRS, -70 dBm) with neighbour 20 (BSIC 12, the same location area, -80 dBm)
// synchronised in circuit idle, then in packet idle on the 51-multiframe after MM's change to
// circuit and packet mode. The neighbour rises to -50 dBm: the criteria pick it (C2 better for
// 5 s, GSM 05.08 6.6.2) and RR has layer 1 read its BCCH while staying camped
// (PH_PACK_READ_NEAR_BCCH_REQ). MM's change to circuit mode only meanwhile cannot wait for that
// reading: the pending target is camped on at once (GSM idle on it with its system information
// asked for), its BCCH read on the real layer 1, and MM gets RR_ACT_CNF for it.
TEST(RrRig, CircuitOnlyDuringAReselectionFromPacketIdleCampsOnThePendingTargetOnTheRealLayer1) {
  rr_rig::Rig rig(rr_rig::Layer1::Real);
  ASSERT_NO_FATAL_FAILURE(AddGprsCellWithNeighbour20(-80, GprsKind::kNone));
  std::vector<power_rig::Received> mm;
  std::vector<power_rig::Received> l1;
  bool synchronised = false;
  auto drain = [&] {
    TakePeers(rig, &l1, &mm);
    for (const auto& m : rig.take_from_l1()) {
      if (m.type == PH_BSIC_IND && Record<Ph_BsicInd_t>(m).Bfi == 0 && Record<Ph_BsicInd_t>(m).Arfcn == 20)
        synchronised = true;
    }
  };
  // Circuit mode only first: circuit idle, where layer 1 synchronises with the neighbour.
  (void)StartSelection(rig, ActReq(0));
  for (int i = 0; i < 80 && !(synchronised && rig.rr_state() == s_rrm_Idl); ++i) {
    rig.frames(51 * 8);
    drain();
  }
  ASSERT_EQ(rig.rr_state(), s_rrm_Idl);
  ASSERT_TRUE(synchronised) << "neighbour 20 synchronised in circuit idle";
  // Circuit and packet: SI13 read, packet idle on the 51-multiframe.
  rig.to_rr(kMm, RR_ACT_REQ, ActReqClassB());
  for (int i = 0; i < 40 && rig.rr_state() != s_rrm_I51; ++i) {
    rig.frames(51 * 8);
    drain();
  }
  ASSERT_EQ(rig.rr_state(), s_rrm_I51);
  // The neighbour's location area is the camped one (its SI3 has not been read from here).
  rig.call_in(kGmm, [] {
    T_cell_info* c = rrm60_FindCell(20);
    ASSERT_NE(c, nullptr);
    std::memcpy(c->lai, p_rrm_CampedCellPtr->lai, 5);
  });
  rig.settle();
  ASSERT_TRUE(board::air_board().set_level(20, -50));
  l1.clear();
  mm.clear();
  bool reading = false;
  for (int i = 0; i < 51 * 8 * 60 / 17 && !reading; ++i) {
    rig.frames(17);
    drain();
    reading = std::any_of(l1.begin(), l1.end(),
                          [](const power_rig::Received& r) { return r.type == PH_PACK_READ_NEAR_BCCH_REQ; });
  }
  ASSERT_TRUE(reading) << "the neighbour's BCCH read from packet idle";
  ASSERT_EQ(rig.rr_state(), s_rrm_I51);
  EXPECT_EQ(v_rrm_CellReselectReason, 1);
  EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 1);
  ASSERT_NE(p_rrm_TargetCellPtr, nullptr);
  EXPECT_EQ(p_rrm_TargetCellPtr->bcch_arfcn, 20);

  // Circuit mode only while the target is read.
  l1.clear();
  mm.clear();
  rig.to_rr(kMm, RR_ACT_REQ, ActReq(0));
  rig.settle();
  drain();
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  ASSERT_FALSE(l1.empty());
  EXPECT_EQ(l1[0].type, PH_IDLE_REQ);
  const auto toward = Record<Ph_IdleReq_t>(l1[0]);
  EXPECT_EQ(toward.Arfcn, 20);
  EXPECT_EQ(toward.SysReq, 1);
  EXPECT_EQ(toward.NoMulti51Pch, 0xFF);  // the new cell's system information first, no paging
  for (int i = 0; i < 40 && rig.rr_state() != s_rrm_Idl; ++i) {
    rig.frames(51 * 8);
    drain();
  }
  drain();
  ASSERT_EQ(rig.rr_state(), s_rrm_Idl);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 20);
  EXPECT_EQ(v_rrm_MsMode, 1);
  const auto cnf =
      std::find_if(mm.begin(), mm.end(), [](const power_rig::Received& r) { return r.type == RR_ACT_CNF; });
  ASSERT_NE(cnf, mm.end());
  const auto act = Record<T_rr_act_cnf>(*cnf);
  const auto* ci = reinterpret_cast<const std::uint8_t*>(&act.cell_identity);
  EXPECT_EQ(ci[0], 0x00);
  EXPECT_EQ(ci[1], 20);  // the neighbour's SI3: CI 20
}

}  // namespace
