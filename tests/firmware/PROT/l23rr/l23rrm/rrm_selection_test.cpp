// Cell selection with layer 1 as a scripted peer: after RR_ACT_REQ RR scans, reads the BCCH of
// the carriers strongest first, passes over barred cells, cells of another PLMN and cells with
// C1 <= 0, camps on the suitable one (PH_IDLE_REQ) and answers MM (RR_ACT_CNF); a selection in
// which every carrier fails ends in RR_ACT_REJ and the periodic search; a cell of another PLMN
// serves in limited service when nothing else is found. The system information comes from the
// board's scripted cell, with barring and RXLEV_ACCESS_MIN set through libosmogsm's records.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/sysinfo.h>
}

#include <arpa/inet.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "board/net_cell.h"
#include "hen.h"
#include "hfd2blk.h"
#include "hkbd.h"
#include "l1a_prim.h"
#include "l23lint.h"
#include "l23rrm.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrm_celldb.h"
#include "rrm99ftm.h"
#include "rrml1.h"

namespace {

using rrm_task_rig::Record;

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kMm;
using rr_rig::kPhoneParam;
using Bytes = std::vector<std::uint8_t>;
using Block = board::NetCell::Block;

// Layer 1's requests since the last take, without the context requests (camping now also tells
// layer 1 its neighbours; the context tests check those).
std::vector<power_rig::Received> TakeL1(rr_rig::Rig& rig) {
  std::vector<power_rig::Received> v;
  for (auto& r : rig.take(kL1)) {
    if (r.type != PH_MULTI_CTX_REQ) v.push_back(std::move(r));
  }
  return v;
}

// RR_ACT_REQ (T_rr_act_req): IMSI 001010000000001, PLMN 001/01, no BCCH list, MS mode 1.
Bytes ActReq() {
  Bytes b(34, 0);
  const Bytes imsi = {8, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
  std::copy(imsi.begin(), imsi.end(), b.begin());
  b[10] = 0xF1;
  b[11] = 0x10;
  b[30] = 1;
  return b;
}

// P-GSM 900 only (bit 13 of the feature word): one band group per campaign.
void PGsmOnly() {
  u8* f = hee_SetupParam::s_hee_Features::ram();
  ASSERT_NE(f, nullptr);
  f[2] = static_cast<u8>((f[2] & ~0xF8) | 0x20);
}

board::NetCell::Cell CellOf(std::uint16_t arfcn, std::uint16_t mcc, std::uint16_t mnc, std::uint16_t ci) {
  board::NetCell::Cell c;
  c.air.arfcn = arfcn;
  c.air.bsic = 7;
  c.mcc = mcc;
  c.mnc = mnc;
  c.lac = 1;
  c.cell_id = ci;
  c.t3212 = 30;
  c.ba = {20, 30};
  return c;
}

// The four blocks of a cell in the order of their TC (SI1, SI2, SI3, SI4).
struct Si {
  Block si1, si2, si3, si4;
};
Si SiOf(const board::NetCell::Cell& c) {
  return {board::NetCell::si1(c), board::NetCell::si2(c), board::NetCell::si3(c), board::NetCell::si4(c)};
}
void Bar(Si& s) {
  reinterpret_cast<gsm48_system_information_type_1*>(s.si1.data())->rach_control.cell_bar = 1;
  reinterpret_cast<gsm48_system_information_type_2*>(s.si2.data())->rach_control.cell_bar = 1;
  reinterpret_cast<gsm48_system_information_type_3*>(s.si3.data())->rach_control.cell_bar = 1;
  reinterpret_cast<gsm48_system_information_type_4*>(s.si4.data())->rach_control.cell_bar = 1;
}
void RxlevAccessMin(Si& s, std::uint8_t v) {
  reinterpret_cast<gsm48_system_information_type_3*>(s.si3.data())->cell_sel_par.rxlev_acc_min = v;
  reinterpret_cast<gsm48_system_information_type_4*>(s.si4.data())->cell_sel_par.rxlev_acc_min = v;
}

// Layer 1 gives RR blocks of a carrier: the TC of each is its position in the cycle.
void Send(rr_rig::Rig& rig, std::uint16_t arfcn, const std::vector<std::pair<const Block*, std::uint8_t>>& blocks) {
  for (const auto& [b, tc] : blocks) {
    rig.to_rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(arfcn, *b, tc));
    rig.settle();
  }
}

// The next request RR sent layer 1 is a BCCH reading of this carrier.
void ExpectReads(rr_rig::Rig& rig, std::uint16_t arfcn,
                 test_support::SourceLine where = test_support::SourceLine::current()) {
  const auto reqs = TakeL1(rig);
  ASSERT_EQ(reqs.size(), 1u) << "from line " << where.line();
  EXPECT_EQ(reqs[0].type, PH_IS_BCCH_REQ) << "from line " << where.line();
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(reqs[0]).Arfcn, arfcn) << "from line " << where.line();
}

// Starts a selection: MM's RR_ACT_REQ, one power scan answered with these levels.
void Activate(rr_rig::Rig& rig, std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> levels) {
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    PGsmOnly();
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind(levels)});
  rig.to_rr(kMm, RR_ACT_REQ, ActReq());
  rig.settle();
  const auto reqs = TakeL1(rig);
  ASSERT_GE(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_PowerReq_t>(reqs[0]).KeepSynchro, 0);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].type, PH_IS_BCCH_REQ);
}

std::set<int> DecodeBaMap0(const u8 (&ncd)[16]) {
  std::array<gsm_sysinfo_freq, 1024> f{};
  u8 copy[16];
  std::memcpy(copy, ncd, 16);
  EXPECT_EQ(gsm48_decode_freq_list(f.data(), copy, 16, 0xCE, 0x01), 0);
  std::set<int> out;
  for (int i = 0; i < 1024; ++i)
    if (f[i].mask & 0x01) out.insert(i);
  return out;
}

// The camped cell as the field-test getter gives it (LAI, then the cell identity): a cell whose
// SI4 came first has its LAI (SI4 carries it, GSM 04.08 9.1.36) but not yet its identity (SI3
// only, 9.1.35). Nothing is shown until the cell's identity is known; once camped, the LAI and
// the identity of its SI3 together.
TEST(RrSelection, TheCampedCellIsShownWithTheIdentityOfItsSi3) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  const board::NetCell::Cell cell = CellOf(40, 1, 1, 0x0ABC);
  const Si si = SiOf(cell);
  Activate(rig, {{40, 40}});
  const auto shown = [&rig] {
    std::array<u8, 7> f{};
    rig.in_task([&f] { rrm99_02SetLaiAndCellId(f.data()); });
    return f;
  };
  const std::array<u8, 7> none{};
  EXPECT_EQ(shown(), none);
  Send(rig, 40, {{&si.si4, 3}});
  EXPECT_EQ(shown(), none) << "the LAI of SI4 alone";
  Send(rig, 40, {{&si.si1, 0}, {&si.si2, 1}, {&si.si3, 2}});
  ASSERT_EQ(rig.rr_state(), s_rrm_Idl);
  // 001-01, LAC 1 (04.08 10.5.1.3), cell identity 0x0ABC.
  EXPECT_EQ(shown(), (std::array<u8, 7>{0x00, 0xF1, 0x10, 0x00, 0x01, 0x0A, 0xBC}));
  rig.take_from_l1();
  rig.take(kL1);
  rig.take(kMm);
  rig.take(kPhoneParam);
}

TEST(RrSelection, PassesOverBarredOtherPlmnAndLowC1CellsAndCampsOnTheSuitableOne) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  // Strongest first: 20 barred, 30 of PLMN 002/01, 35 with C1 < 0, 40 suitable.
  Si barred = SiOf(CellOf(20, 1, 1, 1));
  Bar(barred);
  const Si other = SiOf(CellOf(30, 2, 1, 2));
  Si weak = SiOf(CellOf(35, 1, 1, 3));
  RxlevAccessMin(weak, 63);  // RXLEV_ACCESS_MIN -48 dBm: C1 = 42 - 63 < 0
  const board::NetCell::Cell good_cell = CellOf(40, 1, 1, 7);
  const Si good = SiOf(good_cell);
  Activate(rig, {{20, 50}, {30, 45}, {35, 42}, {40, 40}});

  Send(rig, 20, {{&barred.si1, 0}, {&barred.si2, 1}, {&barred.si3, 2}});
  ExpectReads(rig, 30);
  Send(rig, 30, {{&other.si3, 2}});
  ExpectReads(rig, 35);
  Send(rig, 35, {{&weak.si3, 2}});
  ExpectReads(rig, 40);
  EXPECT_TRUE(rig.take(kMm).empty());
  // The suitable cell: camped once SI1-SI4 are in.
  Send(rig, 40, {{&good.si1, 0}, {&good.si2, 1}, {&good.si3, 2}});
  EXPECT_TRUE(TakeL1(rig).empty());
  Send(rig, 40, {{&good.si4, 3}});

  const auto l1 = rig.take(kL1);
  ASSERT_EQ(l1.size(), 2u);
  ASSERT_EQ(l1[0].type, PH_IDLE_REQ);
  // Then the neighbours: the BA list's cells (20, 30) near, strongest first, with the power scan's
  // levels; the cell scanned outside the BA list (35) forgotten; the camped cell a far context.
  ASSERT_EQ(l1[1].type, PH_MULTI_CTX_REQ);
  const auto ctx = Record<Ph_MultiCtxReq_t>(l1[1]);
  EXPECT_EQ(l1[1].length, 4u + 4u * 3u);
  ASSERT_EQ(ctx.NbOfCtx, 3);
  EXPECT_EQ(ctx.CtxInfo[0].Arfcn, 20);
  EXPECT_EQ(ctx.CtxInfo[0].CtxParam, 1);  // new near cell
  EXPECT_EQ(ctx.CtxInfo[1].Arfcn, 30);
  EXPECT_EQ(ctx.CtxInfo[1].CtxParam, 1);
  EXPECT_EQ(ctx.CtxInfo[2].Arfcn, 40);
  EXPECT_EQ(ctx.CtxInfo[2].CtxParam, 2);  // new far cell
  const auto idle = Record<Ph_IdleReq_t>(l1[0]);
  EXPECT_EQ(idle.Arfcn, 40);
  EXPECT_EQ(idle.SysReq, 0);
  EXPECT_NE(idle.NoMulti51Pch, 0xFF);  // normal camping: the own paging group is read

  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_ACT_CNF);
  const auto cnf = Record<T_rr_act_cnf>(mm[0]);
  // LAI 001-01 LAC 1 (GSM 04.08 10.5.1.3) and the SI3's cell identity, ATT and T3212.
  const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(cnf.rai.lai, lai, 5), 0);
  const auto* si3 = reinterpret_cast<const gsm48_system_information_type_3*>(good.si3.data());
  u8 ci[2];
  std::memcpy(ci, &cnf.cell_identity, 2);
  EXPECT_EQ((ci[0] << 8) | ci[1], ntohs(si3->cell_identity));
  EXPECT_EQ(cnf.att, si3->control_channel_desc.att == 1);
  EXPECT_EQ(cnf.t3212, si3->control_channel_desc.t3212);
  EXPECT_EQ(cnf.new_camped_cell, 1);
  // The BA list for the SIM: the cell's SI2 neighbours and the camped carrier.
  EXPECT_EQ(DecodeBaMap0(cnf.neighbor_cell), (std::set<int>{20, 30, 40}));

  // The bars: the camped level (RXLEV 40) to the phone-parameter supervisor.
  const auto bars = rig.take(kPhoneParam);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].type, CAPI_RMI_FIELD_STRENGTH_IND);
  EXPECT_EQ(bars[0].full.at(0), 40);
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
    EXPECT_EQ(v_rrm_LastCampedArfcn, 40);
    EXPECT_EQ(lint02_05ReadLastServingCell(), 40);
  });
  rig.settle();
  (void)rig.take_from_l1();
}

// Every carrier fails (a synchronisation failure, then three lost blocks): layer 1 is reset, MM
// gets RR_ACT_REJ without PLMNs and the periodic search runs; its expiry, a key press or a
// charger plugged in scans again. Meanwhile a home-PLMN search is refused.
TEST(RrSelection, EveryCarrierFailingEndsInActRejAndThePeriodicSearch) {
  struct Case {
    const char* what;
    std::uint16_t op;  // 0: the timer's expiry
  };
  const Case cases[] = {{"timer 9", 0}, {"key press", MOBI_HKBD_KEY_PRESSED_IND}, {"charger", MOBI_ENV_PLUG_IN_IND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rr_rig::Rig rig(rr_rig::Layer1::Peer);
    Activate(rig, {{20, 50}, {30, 45}});
    Ph_SyncErrorInd_t sync{};
    sync.Arfcn = 20;
    rig.to_rr(kL1, PH_SYNC_ERROR_IND, rr_rig::bytes_of(sync));
    rig.settle();
    ExpectReads(rig, 30);
    const Si si = SiOf(CellOf(30, 1, 1, 2));
    for (int i = 0; i < 2; ++i) {
      rig.to_rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(30, si.si3, 2, 1));
      rig.settle();
    }
    EXPECT_TRUE(TakeL1(rig).empty());
    rig.to_rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(30, si.si3, 2, 1));
    rig.settle();
    const auto l1 = TakeL1(rig);
    ASSERT_EQ(l1.size(), 1u);
    EXPECT_EQ(l1[0].type, PH_INIT_REQ);
    const auto mm = rig.take(kMm);
    ASSERT_EQ(mm.size(), 1u);
    ASSERT_EQ(mm[0].type, RR_ACT_REJ);
    const auto rej = Record<T_rr_act_rej>(mm[0]);
    EXPECT_EQ(rej.possible_plmn[0].mcc[0] | rej.possible_plmn[0].mcc[1] | rej.possible_plmn[0].mnc, 0);
    const u8 previous[3] = {0x00, 0xF1, 0x10};
    EXPECT_EQ(std::memcmp(rej.previous_selected_plmn, previous, 3), 0);
    EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
    rig.call_in(kGmm, [] { EXPECT_EQ(v_rrm_TimerPowerReqRunning, 1); });
    rig.settle();

    // A home-PLMN search finds nothing to camp on.
    rig.to_rr(kMm, RR_GET_HPLMN_REQ);
    rig.settle();
    const auto hplmn = rig.take(kMm);
    ASSERT_EQ(hplmn.size(), 1u);
    EXPECT_EQ(hplmn[0].type, RR_GET_HPLMN_REJ);

    // Nothing before the first period (5 s).
    rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{20, 50}, {30, 45}})});
    rig.frames(800);
    EXPECT_TRUE(TakeL1(rig).empty());
    if (c.op == 0) {
      rig.frames(600);
    } else {
      rig.to_rr(kMm, c.op);
      rig.settle();
    }
    const auto again = TakeL1(rig);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].type, PH_POWER_REQ);
    EXPECT_EQ(Record<Ph_PowerReq_t>(again[0]).FreqBand, 1);
    // The new scan's carriers are read again, strongest first.
    EXPECT_EQ(again[1].type, PH_IS_BCCH_REQ);
    EXPECT_EQ(Record<Ph_IsBcchReq_t>(again[1]).Arfcn, 20);
    rig.call_in(kGmm, [] { EXPECT_EQ(v_rrm_TimerPowerReqRunning, 0); });
    rig.settle();
    (void)rig.take(kPhoneParam);
    (void)rig.take_from_l1();
  }
}

// Only a cell of another PLMN is found: once the carriers are exhausted it is read again and
// serves in limited service (PH_IDLE_REQ kind 0, a new scan), MM gets RR_ACT_REJ with its PLMN.
TEST(RrSelection, ACellOfAnotherPlmnServesInLimitedServiceWhenNothingElseIsFound) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  Activate(rig, {{30, 45}});
  const Si other = SiOf(CellOf(30, 2, 1, 2));
  Send(rig, 30, {{&other.si3, 2}});
  ExpectReads(rig, 30);
  Send(rig, 30, {{&other.si1, 0}, {&other.si2, 1}, {&other.si3, 2}});
  EXPECT_TRUE(TakeL1(rig).empty());
  Send(rig, 30, {{&other.si4, 3}});

  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 2u);
  ASSERT_EQ(l1[0].type, PH_IDLE_REQ);
  const auto idle = Record<Ph_IdleReq_t>(l1[0]);
  EXPECT_EQ(idle.Arfcn, 30);
  EXPECT_EQ(idle.NoMulti51Pch, 0xFF);  // limited service: no paging group read
  // No neighbour known: a scan for neighbours at once.
  EXPECT_EQ(l1[1].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_PowerReq_t>(l1[1]).KeepSynchro, 2);

  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_ACT_REJ);
  const auto rej = Record<T_rr_act_rej>(mm[0]);
  // PLMN 002/01 in GSM 04.08 coding, usable; the list ends there.
  EXPECT_EQ(rej.possible_plmn[0].mcc[0], 0x00);
  EXPECT_EQ(rej.possible_plmn[0].mcc[1], 0xF2);
  EXPECT_EQ(rej.possible_plmn[0].mnc, 0x10);
  EXPECT_EQ(rej.possible_plmn[0].CellInfo, 1);
  EXPECT_EQ(rej.possible_plmn[1].mcc[0] | rej.possible_plmn[1].mcc[1] | rej.possible_plmn[1].mnc, 0);
  const u8 lai[5] = {0x00, 0xF2, 0x10, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(rej.lai, lai, 5), 0);

  const auto bars = rig.take(kPhoneParam);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].full.at(0), 45);
  EXPECT_EQ(rig.rr_state(), s_rrm_Emi);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_LIMITED);
    EXPECT_EQ(v_rrm_TimerPowerReqRunning, 1);
  });
  rig.settle();
  (void)rig.take_from_l1();
}

// Camps on cell 40 (the only carrier) and takes what the selection sent.
void CampOn40(rr_rig::Rig& rig) {
  Activate(rig, {{40, 40}});
  const Si good = SiOf(CellOf(40, 1, 1, 7));
  Send(rig, 40, {{&good.si1, 0}, {&good.si2, 1}, {&good.si3, 2}, {&good.si4, 3}});
  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l1[0].type, PH_IDLE_REQ);
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_ACT_CNF);
  (void)rig.take(kPhoneParam);
  ASSERT_EQ(rig.rr_state(), s_rrm_Idl);
}

// A neighbour of the camped cell as idle measurements leave it in the cell list: level 45, PLMN
// not read yet, never synchronised.
void AddNeighbour50(rr_rig::Rig& rig) {
  rig.call_in(kGmm, [] {
    T_cell_info* c = rrm60_30SearchCellInList(50);
    ASSERT_NE(c, nullptr);
    rrm60_23InitCell(c);
    c->bcch_arfcn = 50;
    c->rx_level = 45;
    c->c1 = 45;
    c->flags = 0;
    (c + 1)->bcch_arfcn = RRM_NO_ARFCN;
  });
  rig.settle();
}

// A downlink signalling failure (PH_ERROR_IND 17) in idle starts a reselection: the neighbour's
// BCCH is read (PH_IS_BCCH_REQ), the cell is camped on once its system information is in, and
// MM gets RR_ACT_IND with the new location area and cell.
TEST(RrReselection, Layer1FailureInIdleMovesToTheNeighbour) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  CampOn40(rig);
  AddNeighbour50(rig);
  Ph_ErrorInd_t err{};
  err.ErrorType = 17;
  rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
  rig.settle();
  ExpectReads(rig, 50);
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_TimerCellReselectRunning, 1);
    EXPECT_EQ(lint02_05ReadLastServingCell(), RRM_NO_ARFCN);
  });
  rig.settle();

  board::NetCell::Cell n = CellOf(50, 1, 1, 9);
  n.lac = 2;
  const Si si = SiOf(n);
  Send(rig, 50, {{&si.si1, 0}, {&si.si2, 1}, {&si.si3, 2}});
  EXPECT_TRUE(TakeL1(rig).empty());
  Send(rig, 50, {{&si.si4, 3}});
  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l1[0].type, PH_IDLE_REQ);
  EXPECT_EQ(Record<Ph_IdleReq_t>(l1[0]).Arfcn, 50);
  EXPECT_EQ(Record<Ph_IdleReq_t>(l1[0]).SysReq, 0);
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_ACT_IND);
  const auto ind = Record<T_rr_act_ind>(mm[0]);
  const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x02};
  EXPECT_EQ(std::memcmp(ind.rai.lai, lai, 5), 0);
  u8 ci[2];
  std::memcpy(ci, &ind.cell_identity, 2);
  EXPECT_EQ((ci[0] << 8) | ci[1], 9);
  EXPECT_EQ(ind.new_camped_cell, 1);
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(v_rrm_TimerCellReselectRunning, 0);
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
    EXPECT_EQ(v_rrm_LastCampedArfcn, 50);
  });
  rig.settle();
  (void)rig.take(kPhoneParam);
  (void)rig.take_from_l1();
}

// No cell within the reselection's 10 s: a full selection (PH_POWER_REQ), RR_ACT_REJ, no service.
TEST(RrReselection, NoCellWithinTenSecondsFallsBackToASelection) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  CampOn40(rig);
  AddNeighbour50(rig);
  Ph_ErrorInd_t err{};
  err.ErrorType = 17;
  rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
  rig.settle();
  ExpectReads(rig, 50);
  rig.frames(2000);  // 9.2 s
  EXPECT_TRUE(TakeL1(rig).empty());
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  rig.frames(300);
  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 1u);
  EXPECT_EQ(l1[0].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_PowerReq_t>(l1[0]).KeepSynchro, 0);
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  EXPECT_EQ(mm[0].type, RR_ACT_REJ);
  const auto bars = rig.take(kPhoneParam);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].full.at(0), 0);
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
  (void)rig.take_from_l1();
}

// The layer-1 failure keeps the state where nothing is camped on or another procedure owns it.
TEST(RrReselection, Layer1FailureKeepsSelAndNull) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  Ph_ErrorInd_t err{};
  err.ErrorType = 17;
  rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
  rig.settle();
  EXPECT_EQ(rig.rr_state(), s_rrm_Null);
  Activate(rig, {{40, 40}});
  rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
  rig.settle();
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
  EXPECT_TRUE(TakeL1(rig).empty());
  EXPECT_TRUE(rig.take(kMm).empty());
  (void)rig.take_from_l1();
}

// RR_GET_PLMN_REQ while no cell is camped on: a scan, the BCCH of every carrier read, each
// PLMN once in RR_GET_PLMN_CNF; then the selection starts again. An abort without a list search
// running is refused.
TEST(RrPlmnSearch, ListOfThreePlmnsWhileNotCamped) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  Activate(rig, {{20, 50}});
  rig.to_rr(kMm, RR_GET_PLMN_ABORT_REQ);
  rig.settle();
  EXPECT_TRUE(rig.has_report(0x0C0D0800 + 1));  // Sel is state 1
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);

  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{20, 50}, {30, 45}, {40, 40}, {50, 35}})});
  rig.to_rr(kMm, RR_GET_PLMN_REQ);
  rig.settle();
  EXPECT_EQ(rig.rr_state(), s_rrm_Gap);
  const auto scan = TakeL1(rig);
  ASSERT_EQ(scan.size(), 2u);
  EXPECT_EQ(scan[0].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(scan[1]).Arfcn, 20);
  // PLMNs 001-01, 002-01, 003-02, and 002-01 again on the weakest carrier.
  const Si a = SiOf(CellOf(20, 1, 1, 1)), b = SiOf(CellOf(30, 2, 1, 2)), c = SiOf(CellOf(40, 3, 2, 3)),
           d = SiOf(CellOf(50, 2, 1, 4));
  Send(rig, 20, {{&a.si3, 2}});
  ExpectReads(rig, 30);
  Send(rig, 30, {{&b.si4, 3}});
  ExpectReads(rig, 40);
  Send(rig, 40, {{&c.si3, 2}});
  ExpectReads(rig, 50);
  Send(rig, 50, {{&d.si3, 2}});

  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  ASSERT_EQ(mm[0].type, RR_GET_PLMN_CNF);
  const auto cnf = Record<T_rr_get_plmn_cnf>(mm[0]);
  std::multiset<std::uint32_t> plmns;
  for (const auto& p : cnf.possible_plmn) {
    const std::uint32_t v = (p.mcc[0] << 16) | (p.mcc[1] << 8) | p.mnc;
    if (v != 0) plmns.insert(v);
  }
  // GSM 04.08 PLMN coding of 001-01, 002-01, 003-02.
  EXPECT_EQ(plmns, (std::multiset<std::uint32_t>{0x00F110, 0x00F210, 0x00F320}));
  // The selection starts again: layer 1 reset, no service, a scan.
  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 2u);
  EXPECT_EQ(l1[0].type, PH_INIT_REQ);
  EXPECT_EQ(l1[1].type, PH_POWER_REQ);
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
  rig.call_in(kGmm, [] {
    EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0);
    EXPECT_EQ(rrm51_11TimerRunning(T_RRM_PLMN_REQ), false);
  });
  rig.settle();
  (void)rig.take(kPhoneParam);
  (void)rig.take_from_l1();
}

// MM aborts the list search while not camped: no answer to the search, RR_ACT_REJ, a new scan.
TEST(RrPlmnSearch, AbortWhileNotCampedStartsASelection) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  Activate(rig, {{20, 50}});
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{20, 50}})});
  rig.to_rr(kMm, RR_GET_PLMN_REQ);
  rig.settle();
  ASSERT_EQ(TakeL1(rig).size(), 2u);
  rig.to_rr(kMm, RR_GET_PLMN_ABORT_REQ);
  rig.settle();
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  EXPECT_EQ(mm[0].type, RR_ACT_REJ);
  const auto l1 = TakeL1(rig);
  ASSERT_EQ(l1.size(), 1u);
  EXPECT_EQ(l1[0].type, PH_POWER_REQ);
  EXPECT_EQ(rig.rr_state(), s_rrm_Sel);
  (void)rig.take(kPhoneParam);
  (void)rig.take_from_l1();
}

// A paging for this handset heard on the new cell while changing to it is put back into RR's
// mailbox once camped there, so that the new state answers it; one for another handset is not.
TEST(RrReselection, PagingDuringTheCellChangeIsHandedOnAfterCamping) {
  struct Case {
    const char* imsi;
    bool ours;
  };
  const Case cases[] = {{"001010000000001", true}, {"001010000000002", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.imsi);
    rr_rig::Rig rig(rr_rig::Layer1::Peer);
    CampOn40(rig);
    AddNeighbour50(rig);
    Ph_ErrorInd_t err{};
    err.ErrorType = 17;
    rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
    rig.settle();
    ExpectReads(rig, 50);
    const board::NetCell::Cell n = CellOf(50, 1, 1, 9);
    const Block page = board::NetCell::paging1(n, {board::NetCell::Identity{k.imsi}});
    rig.to_rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(50, page, 4));
    rig.settle();
    auto to_itself = [&rig] {
      std::size_t count = 0;
      for (const auto& r : rig.received())
        if (r.process == rr_rig::kRr && r.from == rr_rig::kRr && r.type == PH_CCCH_IND) ++count;
      return count;
    };
    EXPECT_EQ(to_itself(), 0u);
    EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
    const Si si = SiOf(n);
    Send(rig, 50, {{&si.si1, 0}, {&si.si2, 1}, {&si.si3, 2}, {&si.si4, 3}});
    EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
    EXPECT_EQ(to_itself(), k.ours ? 1u : 0u);
    (void)TakeL1(rig);
    (void)rig.take(kMm);
    (void)rig.take(kPhoneParam);
    (void)rig.take_from_l1();
  }
}

// MM aborts during a cell change: RR_ABORT_CNF, the change goes on.
TEST(RrReselection, AbortDuringTheCellChangeIsConfirmed) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  CampOn40(rig);
  AddNeighbour50(rig);
  Ph_ErrorInd_t err{};
  err.ErrorType = 17;
  rig.to_rr(kL1, PH_ERROR_IND, rr_rig::bytes_of(err));
  rig.settle();
  ExpectReads(rig, 50);
  rig.to_rr(kMm, RR_ABORT_REQ);
  rig.settle();
  const auto mm = rig.take(kMm);
  ASSERT_EQ(mm.size(), 1u);
  EXPECT_EQ(mm[0].type, RR_ABORT_CNF);
  EXPECT_EQ(rig.rr_state(), s_rrm_Cch);
  rig.call_in(kGmm, [] { EXPECT_EQ(v_rrm_Abort, 1); });
  rig.settle();
  (void)rig.take_from_l1();
}

// The carrier being read fails on its synchronisation: three bad BSICs, or a good BSIC and then
// 6 s without its BCCH; it is black-listed and the next carrier read.
TEST(RrSelection, CarrierFailingItsBsicOrItsBcchGivesWayToTheNext) {
  struct Case {
    const char* what;
    std::uint8_t bad_bsics;  // else one good BSIC and the 6 s wait
  };
  const Case cases[] = {{"three bad BSICs", 3}, {"no BCCH within 6 s", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rr_rig::Rig rig(rr_rig::Layer1::Peer);
    Activate(rig, {{20, 50}, {30, 45}});
    Ph_BsicInd_t bsic{};
    bsic.Arfcn = 20;
    bsic.Bsic = 7;
    if (c.bad_bsics != 0) {
      bsic.Bfi = 1;
      for (std::uint8_t i = 0; i + 1 < c.bad_bsics; ++i) {
        rig.to_rr(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
        rig.settle();
      }
      EXPECT_TRUE(TakeL1(rig).empty());
      rig.to_rr(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
      rig.settle();
    } else {
      rig.to_rr(kL1, PH_BSIC_IND, rr_rig::bytes_of(bsic));
      rig.settle();
      rig.frames(1200);  // 5.5 s
      EXPECT_TRUE(TakeL1(rig).empty());
      rig.frames(200);
    }
    ExpectReads(rig, 30);
    rig.call_in(kGmm, [] { EXPECT_EQ(rrm60_FindCell(20), nullptr); });
    rig.settle();
    (void)rig.take_from_l1();
  }
}

}  // namespace

namespace {

// RR_ACT_REQ whose SIM BCCH list (bit map 0, GSM 04.08 10.5.2.22) holds these carriers (1-124).
Bytes ActReqWithBa(std::initializer_list<int> arfcns) {
  Bytes b = ActReq();
  for (int n : arfcns) b[12 + 15 - (n - 1) / 8] |= static_cast<std::uint8_t>(1 << ((n - 1) % 8));
  return b;
}

std::vector<std::uint16_t> PowerList(const Ph_PowerReq_t& r) {
  return std::vector<std::uint16_t>(r.BaArfcn, r.BaArfcn + r.NbPwrMeas);
}

// The first scan after an activation measures the stored carriers with the last serving cell;
// once the registration was accepted the stored carriers are the idle BA list kept with the last
// RR_ACT_CNF, not the SIM's list of the request.
TEST(RrSelection, FirstScanMeasuresTheStoredCarriers) {
  const struct {
    const char* name;
    bool accepted;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {"not registered: the SIM's list", false, {20, 50}},
      {"registered: the list kept with the last RR_ACT_CNF", true, {30, 40, 50}},
  };
  for (const auto& c : cases) {
    rr_rig::Rig rig(rr_rig::Layer1::Peer);
    rig.call_in(kGmm, [&c] {
      lint02_04SetLastServingCell(50);
      PGsmOnly();
      v_rrm_PowerCampaignOccur = 0;
      s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
      v_rrm_RegistrationAccepted = c.accepted ? 1 : 0;
      const u16 saved[] = {30, 40, RRM_NO_ARFCN};
      std::memcpy(s_rrm_SaveBaList.carriers, saved, sizeof saved);
    });
    rig.settle();
    rig.to_rr(kMm, RR_ACT_REQ, ActReqWithBa({20}));
    rig.settle();
    const auto reqs = TakeL1(rig);
    ASSERT_EQ(reqs.size(), 1u) << c.name;
    ASSERT_EQ(reqs[0].type, PH_POWER_REQ) << c.name;
    EXPECT_EQ(PowerList(Record<Ph_PowerReq_t>(reqs[0])), c.want) << c.name;
    (void)rig.take_from_l1();
  }
}

// After a scan of the stored carriers, a cell of another PLMN sends the selection to the stored
// list's carriers first (the last serving cell read first was of another PLMN); when they are
// used up without service everything is scanned. Every BCCH request writes the cell-list trace.
TEST(RrSelection, StoredListIsTriedBeforeAFullScan) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  rig.call_in(kGmm, [] {
    lint02_04SetLastServingCell(50);
    PGsmOnly();
    v_rrm_PowerCampaignOccur = 0;
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  });
  rig.settle();
  rig.answer({PH_POWER_REQ, PH_POWER_IND, rr_rig::power_ind({{50, 50}, {20, 30}})});
  rig.to_rr(kMm, RR_ACT_REQ, ActReqWithBa({20}));
  rig.settle();
  auto reqs = TakeL1(rig);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].type, PH_POWER_REQ);
  EXPECT_EQ(PowerList(Record<Ph_PowerReq_t>(reqs[0])), (std::vector<std::uint16_t>{20, 50}));
  EXPECT_EQ(reqs[1].type, PH_IS_BCCH_REQ);
  EXPECT_EQ(Record<Ph_IsBcchReq_t>(reqs[1]).Arfcn, 50);
  // The trace of that request: RR's state, one listed cell (evaluated), nobody camped.
  rig.call_in(kGmm, [] {
    const T_CellList_trace& t = v_rrm_CellListTrace;
    EXPECT_EQ(t.state, rrm51_26GetDebugCurrentState());
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.serving_arfcn, RRM_NO_ARFCN);
    EXPECT_EQ(t.serving_c1, static_cast<s16>(-0x8000));
    EXPECT_EQ(t.cells[0].arfcn, 50);
    EXPECT_EQ(t.cells[0].level, 50);
    EXPECT_NE(t.cells[0].rxlev_access_min & 0x80, 0);
    EXPECT_EQ(t.cells[1].arfcn, 0xFFFF);
    EXPECT_EQ(t.cells[1].bsic, 0xFF);
  });
  rig.settle();

  const Si other50 = SiOf(CellOf(50, 2, 1, 1));
  Send(rig, 50, {{&other50.si3, 2}});
  ExpectReads(rig, 20);
  const Si other20 = SiOf(CellOf(20, 2, 1, 2));
  Send(rig, 20, {{&other20.si3, 2}});
  reqs = TakeL1(rig);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].type, PH_POWER_REQ);
  EXPECT_EQ(Record<Ph_PowerReq_t>(reqs[0]).KeepSynchro, 0);
  EXPECT_EQ(Record<Ph_PowerReq_t>(reqs[0]).NbPwrMeas, 0) << "the whole band";
  EXPECT_TRUE(rig.take(kMm).empty());
  (void)rig.take_from_l1();
}

}  // namespace
