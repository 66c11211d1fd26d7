// Camping through the layer-1 task on the booted handset: RR's idle and access
// requests cross the request ring, the dispatch and the mode queue to L1S,
// whose confirmations move L1A's mode; L1S's idle results come back to RR as
// indications.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l1_cells.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;
using l1_rig::mp_body;

using l1_rig::kArfcn;
using l1_rig::kRr;
using l1_rig::Rig;
using B = std::vector<std::uint8_t>;

// L1A synchronised on the rig's cell, as after PH_IS_BCCH_REQ: mode 1, the
// serving cell with its BSIC and timing in the synchronised list, nothing to do for it.
void Synchronised(Rig& rig) {
  rig.at_interrupt([] {
    v_l1a_Mode = 1;
    t_l1a_CtxCell* c = l1_rig::hold_synchronised_serving_cell(kArfcn);
    ASSERT_NE(c, nullptr);
    l1a3_8CellInitialize(c);
    c->Near->OrderList.activity = L1A_ACT_NOTHING;
    c->Near->BSIC = 7;
    // The cell's frame numbers are L1S's count (the frame part here keeps its own count when camping).
    c->Near->Time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / L1_FN_MOD);
  });
  rig.frames(1);
}

void Camp(Rig& rig) {
  Synchronised(rig);
  Ph_IdleReq_t r{};
  r.Arfcn = kArfcn;
  r.NoMulti51Pch = 1;
  r.IdxBlocPch = 2;
  r.BsAgBlkRes = 1;
  r.CchCnfGrp = 0;
  r.BsPaMfrms = 2;
  r.SysinfoToDecode = 0x9F;
  rig.primitive(kRr, PH_IDLE_REQ, body_of(r));
  rig.frames(4);
  // L1S's frequency control asks for the temperature once at the idle entry.
  EXPECT_EQ(rig.take_temperature_requests(), 1u);
}

TEST(L1aCamp, IdleRequestCampsOnL1sConfirmation) {
  Rig rig;
  Camp(rig);
  EXPECT_EQ(v_l1a_Mode, 2);
  EXPECT_EQ(v_l1a_OldMode, 1);
  EXPECT_EQ(v_l1a_WaitMsg, 0);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_IDLE) << "the idle order crossed the mode queue";
  const auto* o = reinterpret_cast<const t_mode_idle_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->s_MsgHeader.s_FsmHeader.v_OperationType, MP_mode_idle_req);
  EXPECT_EQ(o->paging_param.bs_pa_frms, 4);
  EXPECT_EQ(o->paging_param.paging_mfrm_index, 1);
  EXPECT_EQ(o->paging_param.paging_index, 2);
  EXPECT_EQ(o->agc_arfcn.arfcn, kArfcn);
  EXPECT_EQ(o->tsc, 7);
  EXPECT_EQ(s_l1s_Dbg.NbReselection, 1) << "the first camping on a cell";
}

TEST(L1aCamp, IdleResultsReachRr) {
  Rig rig;
  Camp(rig);
  t_rx_BCCH_ind b{};
  b.exec_time.tdma_frame = 51 * 3;
  const std::uint8_t block[23] = {0x15, 0x06, 0x21, 0x00, 0x01, 0xF0, 0x2B};  // PAGING REQUEST TYPE 1
  std::memcpy(b.data, block, sizeof block);
  rig.from_l1s(MP_rx_PAGCH_ind, mp_body(b));
  rig.from_l1s(MP_rx_BCCH_ind, mp_body(b));
  t_meas_ind m{};
  m.meas.length = 2 * 1 + 5;
  m.meas.rxlev_full = -150;
  m.meas.rxlev_neighb[0] = -180;
  m.meas.freq_neighb[0] = 70;
  rig.from_l1s(MP_meas_ind, mp_body(m));
  rig.frames(2);
  auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 3u);
  ASSERT_EQ(to_rr[0].type, PH_CCCH_IND);
  const auto p = body_from<Ph_CcchInd_t>(to_rr[0]);
  EXPECT_EQ(p.ChanType, 1);
  EXPECT_EQ(p.Arfcn, kArfcn);
  EXPECT_EQ(std::memcmp(p.Data, block, 23), 0);
  ASSERT_EQ(to_rr[1].type, PH_CCCH_IND);
  const auto c = body_from<Ph_CcchInd_t>(to_rr[1]);
  EXPECT_EQ(c.ChanType, 2);
  EXPECT_EQ(c.Scn, 3);
  ASSERT_EQ(to_rr[2].type, PH_IDLE_MEASURE_IND);
  const auto i = body_from<Ph_IdleMeasInd_t>(to_rr[2]);
  EXPECT_EQ(i.Serving.Arfcn, kArfcn);
  EXPECT_EQ(i.Serving.RxLev, 35);
  ASSERT_EQ(i.NbMeas, 1);
  EXPECT_EQ(i.Meas[0].Arfcn, 70);
  EXPECT_EQ(i.Meas[0].RxLev, 20);
}

TEST(L1aCamp, PageModeChangeRestartsIdleModeWithIt) {
  Rig rig;
  Camp(rig);
  t_paging_mode_ind p{};
  p.exec_time.tdma_frame = static_cast<std::uint16_t>(s_l1s_Gl.fn_mod42432);
  p.mode = 1;  // extended paging
  rig.from_l1s(MP_paging_mode_ind, mp_body(p));
  rig.frames(4);
  auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 1u);
  EXPECT_EQ(to_rr[0].type, PH_PAGE_MODE_IND);
  EXPECT_EQ(body_from<Ph_PageModeInd_t>(to_rr[0]).PageMode, 1);
  const auto* o = reinterpret_cast<const t_mode_idle_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->paging_param.paging_mode, 1);
  EXPECT_EQ(v_l1a_WaitMsg, 0) << "L1S confirmed the new idle order";
  EXPECT_EQ(v_l1a_Mode, 2);
  EXPECT_EQ(rig.take_temperature_requests(), 1u) << "the new idle entry";
}

TEST(L1aCamp, RandomAccessEntersAccessModeAndReportsTheBurst) {
  Rig rig;
  Camp(rig);
  // The access order starts at a full GSM time of the serving cell; the frame
  // part here keeps counting its own frames when it camps, so the cell's
  // 42432-wrap count is put back to that count.
  rig.at_interrupt([] { p_l1a_MainCell->Near->Time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / L1_FN_MOD); });
  Ph_FullCcchReq_t r{};
  r.RachPw = 5;
  r.RachParam = 0x40 | (4 << 2);
  r.EstabCause = 0xE0;
  rig.primitive(kRr, PH_FULL_CCCH_REQ, body_of(r));
  rig.frames(12);
  const auto* o = reinterpret_cast<const t_mode_CCCH_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->s_MsgHeader.s_FsmHeader.v_OperationType, MP_mode_CCCH_req);
  EXPECT_EQ(o->max_retrans, 1);
  EXPECT_EQ(o->tx_integer, 4);
  EXPECT_EQ(o->access_bursts.bsic, 7);
  EXPECT_EQ(v_l1a_Mode, 3);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_ACCESS);
  EXPECT_EQ(v_l1a_CsCallPending, 1);
  t_aloha_51_ind a{};
  a.fn = 12345;
  a.random_reference = 0xE7;
  rig.from_l1s(MP_aloha_51_ind, mp_body(a));
  rig.frames(2);
  // L1S's own access bursts are reported too (each with the cause bits 111 of
  // the request's EstabCause); the one given here comes through as it is.
  unsigned given = 0;
  for (const auto& m : rig.take(kRr)) {
    if (m.type != PH_ALOHA_IND) continue;
    const auto al = body_from<Ph_AlohaInd_t>(m);
    if (al.FrameNumber == 12345u) {
      ++given;
      EXPECT_EQ(al.AlohaRef, 0xE7);
    } else {
      EXPECT_EQ(al.AlohaRef & 0xE0, 0xE0);
    }
  }
  EXPECT_EQ(given, 1u);
  rig.take_temperature_requests();
}

}  // namespace
