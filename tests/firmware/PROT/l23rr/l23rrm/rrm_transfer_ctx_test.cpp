// The time left on a running RR timer; T3178 (GSM 04.60 5.6.3: EXT_REPORTING_PERIOD 60 s x 2^code)
// started again on a new shorter period and kept when the new one is longer; and the measurement
// contexts in packet transfer (near cells of the transfer for neighbours known to the GPRS
// reselection or under NC2, the others far) refreshed from a new BA list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rrm.h"
#include "rrm63ctx.h"
#include "rrm83meas.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

using csn1_bits::Bits;
using rrm_task_rig::RrInstance;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kRr = 3, kRlcDw = 7, kGmm = 17;

// Each test or case builds its own rig, because the RR variables it works on are globals that
// would otherwise carry over. The constructor lets the tasks settle first, then writes the known
// starting values inside the task, and clears the recorded messages last, so that the counts hold
// only what the test itself causes.
class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state = s_rrm_I52) {
    settle();
    in_task([state] {
      RrInstance()->p_ActiveState = state;
      v_rrm_ExtMode = 0;
      v_rrm_ExtReportPending = 255;
      v_rrm_PmoValidForExtMeas = 0;
      v_rrm_PmoExtReportingPeriod = 0xFF;
      v_rrm_Psi5ExtReportingPeriod = 0xFF;
      // The whole message is reset before one extended frequency, 20, is put in. The order and the
      // period stay zero until a test fills them in and calls rrm83_03SetExtParamFromPsi5.
      s_rrm_Psi5Msg = t_rrm_Psi5Msg{};
      s_rrm_Psi5Msg.s_Ext.ExtMeasFlag = 1;
      s_rrm_Psi5Msg.s_Ext.NumExtFreq = 1;
      s_rrm_Psi5Msg.s_Ext.ExtFreqList[0] = 20;
    });
    clear();
  }
  // The count runs from the last clear(), so a second look after more time includes the requests
  // seen at the first.
  std::size_t ext_requests() const { return sent_to(kL1, PH_PACK_EXT_MEAS_REQ).size(); }
};

TEST(RrTimers, RemainingTicksOfARunningTimer) {
  Rig rig;
  rig.in_task([] { rrm51_09StartTimer(T3174); });  // 15 s
  rig.run_for(board::from_s(5));
  // Both start at the opposite of what is expected, so the test fails if the task code below does
  // not write them.
  u32 left = 0, stopped = 1;
  rig.in_task([&] {
    left = rrm51_RemainingTicks(T3174);
    rrm51_10StopTimer(T3174);
    stopped = rrm51_RemainingTicks(T3174);
  });
  // About 10 s of 9.23 ms ticks (two TDMA frames), within the timer's 1 s precision.
  EXPECT_GE(left, rrm51_ToTicks(9, RRM_UNIT_S));
  // 15 s less the 5 s already run leaves 10 s as the upper limit.
  EXPECT_LE(left, rrm51_ToTicks(10, RRM_UNIT_S));
  EXPECT_EQ(stopped, 0u);
}

// PSI5 (re)sets extended mode 1 with a new period while T3178 runs on an earlier one.
TEST(RrT3178, ANewShorterPeriodStartsAgainALongerOneDoesNot) {
  struct Case {
    const char* what;
    u8 first_code;
    unsigned elapsed_s;
    u8 new_code;
    // With 480 s running and 100 s gone, 380 s are left; 60 s is shorter, so the report comes at
    // 100 + 60 = 160. With 240 s running and 200 s gone, only 40 s are left; 60 s is longer, so
    // the timer is kept and expires at 240. What counts is the time left, not the full earlier
    // period.
    unsigned expiry_s;  // the first report request, seconds from the start
  };
  const Case cases[] = {
      {"480 s running, 100 s gone, then 60 s", 3, 100, 0, 160},
      {"60 s running, 10 s gone, then 480 s", 0, 10, 3, 60},
      {"120 s running, 30 s gone, the same 120 s", 1, 30, 1, 120},
      {"240 s running, 200 s gone, then 60 s (40 s left)", 2, 200, 0, 240},
  };
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&k] {
      v_rrm_ExtMode = 1;
      // The period code goes in before the timer is started, since the start call itself is given
      // only the timer.
      v_rrm_Psi5ExtReportingPeriod = k.first_code;
      rrm51_09StartTimer(T3178);
    });
    rig.run_for(board::from_s(k.elapsed_s));
    rig.in_task([&k] {
      s_rrm_Psi5Msg.s_Ext.ExtMeasOrder = 1;
      s_rrm_Psi5Msg.s_Ext.ExtRepPeriod = k.new_code;
      rrm83_03SetExtParamFromPsi5();
    });
    // Stops 1.5 s before the expected expiry: for the first case (160 - 100) * 1000 - 1500 = 58500
    // ms. The arithmetic is unsigned, so expiry_s must lie at least 2 s after elapsed_s or the
    // wait wraps to a huge value.
    rig.run_for(board::from_ms((k.expiry_s - k.elapsed_s) * 1000 - 1500));
    EXPECT_EQ(rig.ext_requests(), 0u) << k.what;
    // Ends 1.5 s after the expected expiry. The window of 3 s is far below the shortest period of
    // 60 s, so a second request cannot fall due in it.
    rig.run_for(board::from_ms(3000));
    EXPECT_EQ(rig.ext_requests(), 1u) << k.what;
    EXPECT_EQ(v_rrm_T3178Running, 1) << k.what << ": the next period runs";
  }
}

// A packet measurement order (GSM 04.60 11.2.9b) addressed by TLLI with only its extended part:
// order 1, no report type, the period, one frequency.
Bits PmoExt(u8 period) {
  Bits b;
  // The TLLI here must equal the one the test writes to a_rrm_Tlli, since the order is addressed
  // by it.
  b.f(csn1_bits::kMtPmo, 6).f(0, 2).s("10").f(0xC001D00D, 32).f(0, 3).f(0, 3).s("0");
  // The period takes three bits, so codes 0 to 7 fit; the ten-bit 20 is the frequency.
  b.s("1").f(1, 2).s("0").s("1").f(period, 3).f(20, 10).f(0, 5).f(5, 3).s("0");
  b.s("0");
  return b;
}

TEST(RrT3178, AMeasurementOrdersShorterPeriodStartsAgain) {
  struct Case {
    const char* what;
    u8 pmo_code;
    unsigned expiry_s;
  };
  // Both cases have 380 s left when the order arrives. Code 0 gives 60 s and expiry at 160; code 7
  // gives 60 * 128 = 7680 s, so the running timer is kept until 480.
  const Case cases[] = {
      {"480 s running, 100 s gone, the order gives 60 s", 0, 160},
      {"480 s running, 100 s gone, the order gives 7680 s", 7, 480},
  };
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([] {
      // The same value as in PmoExt, most significant octet first.
      const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      s_rrm_PmoInstanceBits = t_GprsPmoBits{};
      v_rrm_ExtMode = 1;
      v_rrm_Psi5ExtReportingPeriod = 3;
      rrm51_09StartTimer(T3178);
    });
    rig.run_for(board::from_s(100));
    const Bytes pmo = PmoExt(k.pmo_code).octets(44);
    rig.send(kRlcDw, kRr, RLM_DW_MEASUREMENT_ORDER_IND, pmo);
    rig.settle();
    EXPECT_EQ(v_rrm_PmoValidForExtMeas, 1) << k.what;
    EXPECT_EQ(v_rrm_PmoExtReportingPeriod, k.pmo_code) << k.what;
    // The 100 is the time already run above and must change together with it.
    rig.run_for(board::from_ms((k.expiry_s - 100) * 1000 - 1500));
    EXPECT_EQ(rig.ext_requests(), 0u) << k.what;
    rig.run_for(board::from_ms(3000));
    EXPECT_EQ(rig.ext_requests(), 1u) << k.what;
  }
}

TEST(RrT3178, InTransferTheNewPeriodDoesNotStart) {
  Rig rig(s_rrm_Ptr);
  // A message handled in transfer, so that RR's process is seen in its state.
  rig.send(kGmm, kRr, RR_GPRS_STATE_REQ, {1});
  rig.settle();
  rig.in_task([] {
    s_rrm_Psi5Msg.s_Ext.ExtMeasOrder = 1;
    s_rrm_Psi5Msg.s_Ext.ExtRepPeriod = 0;
    rrm83_03SetExtParamFromPsi5();
  });
  EXPECT_EQ(v_rrm_ExtMode, 1);
  // The mode is taken over, but the timer waits: no extended reporting period runs during
  // transfer.
  EXPECT_EQ(v_rrm_T3178Running, 0);
}

// ---- Measurement contexts in packet transfer ----------------------------------------------------------------

struct Cell {
  u16 arfcn;
  u8 level;
  u8 state;
  bool gprs_params;
};

// The camped cell 10 (serving) first, then the given cells, camped status 5.
void SetCells(const std::vector<Cell>& cells) {
  for (T_cell_info& c : a_rrm_CellList) c = T_cell_info{};
  a_rrm_CellList[0].bcch_arfcn = 10;
  a_rrm_CellList[0].rx_level = 40;
  rrm_SetCellState(&a_rrm_CellList[0], RRM_STATE_SERVING);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    T_cell_info& c = a_rrm_CellList[i + 1];
    c.bcch_arfcn = cells[i].arfcn;
    c.rx_level = cells[i].level;
    c.GprsReselParamRecvFlag = cells[i].gprs_params ? 1 : 0;
    rrm_SetCellState(&c, cells[i].state);
  }
  // The terminator follows the last neighbour: with three cells given it sits at index 4. Of()
  // stops there, so the list needs room for the serving cell, the neighbours and this entry.
  a_rrm_CellList[cells.size() + 1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  v_rrm_ConfigFreqBand = 0x3B;
  v_rrm_IsBcchSent = 0;
  s_rrm_Flags.hplmn_search = s_rrm_Flags.all_plmns_search = 0;
  std::memset(&s_rrm_SysInfoBit, 0, sizeof s_rrm_SysInfoBit);  // no PSI3 to take parameters from
  v_rrm_PmoRecd = 0;
  v_rrm_PccoRecd = 0;
}

T_neighbor_cell_data Ba(const std::vector<u16>& arfcns) {
  T_neighbor_cell_data ba{};
  // Every entry is filled, because the zeros left by the initialisation would read as ARFCN 0, a
  // valid channel number.
  for (auto& a : ba.rf_nei_cell_channels) a = RRM_NO_ARFCN;
  for (std::size_t i = 0; i < arfcns.size(); ++i) ba.rf_nei_cell_channels[i] = arfcns[i];
  return ba;
}

// Gives a pointer into the global list, or null once the terminator is reached, which is how a
// removed cell shows.
T_cell_info* Of(u16 arfcn) {
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (c.bcch_arfcn == arfcn) return &c;
  }
  return nullptr;
}

using Req = std::vector<std::pair<u16, u8>>;

Req OnlyRequest(const Rig& rig) {
  const auto sent = rig.sent_to(kL1, PH_MULTI_CTX_REQ);
  EXPECT_EQ(sent.size(), 1u);
  // EXPECT_EQ does not end the function, so the empty case must return before sent[0] is used.
  if (sent.empty()) return {};
  Ph_MultiCtxReq_t req;
  std::memset(&req, 0, sizeof req);
  // The message carries only the contexts in use and can be shorter than the structure; the copy
  // is limited to what was sent and the rest stays zero.
  std::memcpy(&req, sent[0].full.data(), std::min(sizeof req, sent[0].full.size()));
  EXPECT_EQ(sent[0].length, 4u + 4u * req.NbOfCtx);
  Req v;
  // The count comes from the message under test, so it is also limited to the size of the context
  // table.
  for (u8 i = 0; i < req.NbOfCtx && i < L1_CTX_MAX; ++i) v.emplace_back(req.CtxInfo[i].Arfcn, req.CtxInfo[i].CtxParam);
  return v;
}

TEST(RrTransferContexts, ANewBaListTurnsIdleNearCellsIntoTransferNearCellsOrFar) {
  struct Case {
    const char* what;
    u8 nc;
    Req req;
  };
  // The order of the entries is compared too. Cell 24 is not in the new list and is deleted; 22,
  // at level 1, is too weak in both cases; 21 has no reselection parameters, so only NC2 makes it
  // a transfer near cell, after the stronger 20. Cell 23 is far already and needs no entry.
  const Case cases[] = {
      {"NC1: only cells with GPRS reselection parameters",
       RRM_NC1,
       {{24, RRM_CTX_DELETED},
        {21, RRM_CTX_NEAR_TO_FAR},
        {22, RRM_CTX_NEAR_TO_FAR},
        {20, RRM_CTX_IDLE_TO_PACKET},
        {30, RRM_CTX_NEW_FAR}}},
      {"NC2: every cell strong enough",
       RRM_NC2,
       {{24, RRM_CTX_DELETED},
        {22, RRM_CTX_NEAR_TO_FAR},
        {20, RRM_CTX_IDLE_TO_PACKET},
        {21, RRM_CTX_IDLE_TO_PACKET},
        {30, RRM_CTX_NEW_FAR}}},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr);
    rig.in_task([&k] {
      SetCells({{20, 30, RRM_STATE_NEAR, true},
                {21, 25, RRM_STATE_NEAR, false},
                {22, 1, RRM_STATE_NEAR, true},
                {23, 40, RRM_STATE_FAR, true},
                {24, 35, RRM_STATE_NEAR_PACKET, true}});
      s_rrm_NcParamStruct.NcOrder = k.nc;
      const T_neighbor_cell_data ba = Ba({20, 21, 22, 23, 30});
      rrm63_04UpdCtxSynchWithBA(&ba);
    });
    EXPECT_EQ(OnlyRequest(rig), k.req) << k.what;
    EXPECT_EQ(Of(24), nullptr) << k.what << ": a cell outside the new list leaves the cell list";
    EXPECT_EQ(rrm_CellState(Of(20)), RRM_STATE_NEAR_PACKET) << k.what;
    EXPECT_EQ(rrm_CellState(Of(22)), RRM_STATE_FAR) << k.what;
    EXPECT_EQ(rrm_CellState(Of(23)), RRM_STATE_FAR) << k.what;
    EXPECT_EQ(rrm_CellState(Of(21)), k.nc == RRM_NC2 ? RRM_STATE_NEAR_PACKET : RRM_STATE_FAR) << k.what;
  }
}

TEST(RrTransferContexts, WithoutContextsTheyAreBuiltStrongestFirst) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    // Cell 21 is the strongest at 45 but has no reselection parameters, so under NC0 it comes
    // last, as far; the other two follow by level, 30 before 20.
    SetCells({{20, 30, RRM_STATE_NONE, true}, {21, 45, RRM_STATE_NONE, false}, {22, 20, RRM_STATE_NONE, true}});
    s_rrm_NcParamStruct.NcOrder = RRM_NC0;
    const T_neighbor_cell_data ba = Ba({20, 21, 22});
    rrm63_04UpdCtxSynchWithBA(&ba);
  });
  EXPECT_EQ(OnlyRequest(rig),
            (Req{{20, RRM_CTX_NEW_NEAR_PACKET}, {22, RRM_CTX_NEW_NEAR_PACKET}, {21, RRM_CTX_NEW_FAR}}));
  EXPECT_EQ(rrm_CellState(Of(20)), RRM_STATE_NEAR_PACKET);
  EXPECT_EQ(rrm_CellState(Of(22)), RRM_STATE_NEAR_PACKET);
  EXPECT_EQ(rrm_CellState(Of(21)), RRM_STATE_FAR);
}

TEST(RrTransferContexts, OutsideTransferTheListIsOnlyFollowed) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    SetCells({{20, 30, RRM_STATE_NEAR, true}, {24, 35, RRM_STATE_NEAR, true}});
    // Must come after SetCells, which sets the camped status to RRM_CAMPED_PACKET_52.
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
    const T_neighbor_cell_data ba = Ba({20, 30});
    rrm63_04UpdCtxSynchWithBA(&ba);
  });
  // Cell 20 stays an idle near cell and gets no entry, although it has the parameters that would
  // move it in transfer.
  EXPECT_EQ(OnlyRequest(rig), (Req{{24, RRM_CTX_DELETED}, {30, RRM_CTX_NEW_FAR}}));
  EXPECT_EQ(rrm_CellState(Of(20)), RRM_STATE_NEAR);
}

}  // namespace
