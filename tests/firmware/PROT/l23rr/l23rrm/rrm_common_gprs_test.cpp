// RR's GPRS rows shared by every state, on the booted handset (RR in its task, layer 1, the MAC and
// the RLC downlink recorded): the non-DRX period after an NC2 report (GSM 04.60 5.6.1) running
// out in packet idle, T3134 of an RR cell change order by state (04.18 3.4.13.2.2), the page
// mode layer 1 reports (paging reorganisation ends cell broadcast listening until it is over),
// persistence levels and PACKET PRACH PARAMETERS forwarded by the RLC (04.60 11.2.12), the MAC's
// refusal of a control block and its readiness for a waiting PACKET CELL CHANGE FAILURE, the
// attach's non-DRX and T3142.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rrm44cb.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRlcDw = 7;

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state) {
    settle();
    call_in(rrm_task_rig::kGmmProcess, [state] {
      rrm_task_rig::CampedOnGprsCell62(state);
      v_rrm_CampedStatus = state == s_rrm_I52 ? RRM_CAMPED_PACKET_52 : RRM_CAMPED_PACKET_51;
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_MacIsReady = 0;
      v_rrm_CellChangeFailureReportPending = 0;
      v_rrm_EntireNcReportSent = 255;
      v_rrm_ExtMode = 0;
      v_rrm_ExtReportPending = 255;
      v_rrm_NonDrxFlags = 0;
      v_rrm_PageMode = 0;
      v_rrm_SpgcCcchSup = 0;  // normal paging groups on the CCCH
      v_rrm_GmmState = 1;
      v_rrm_SmscbListenAll = 0;
      v_rrm_RequestSmscb.type_number = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      rrm59_15ResetRrCcoData();
    });
    settle();
    clear();
  }
  // The paging actions of RR's PH_PACK_IDLE_51_REQs since the last clear.
  std::vector<int> idle51_paging() const {
    std::vector<int> v;
    for (const auto& r : sent_to(kL1, PH_PACK_IDLE_51_REQ)) v.push_back(Record<t_l1a_Ph_PackIdle51Req>(r).PagingAction);
    return v;
  }
  std::vector<int> rlc_drx_modes() const {
    std::vector<int> v;
    for (const auto& r : sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ))
      v.push_back(Record<t_rld_RlmDwUpdateConfigReq>(r).v_DrxMode);
    return v;
  }
};

template <class T>
Bytes BytesOf(const T& t) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
  return Bytes(p, p + sizeof t);
}

// Paging actions of PH_PACK_IDLE_51_REQ in steady packet idle without split paging: 1 in DRX, 3
// while a non-DRX period runs.
constexpr int kDrx = 1, kNonDrx = 3;

}  // namespace

// From packet idle under NC2 (GMM READY): the NC report goes to the MAC as a control block, the
// single block's access carries RR into transfer, the MAC confirms the block and ends the
// procedure; layer 1 returns to packet idle in non-DRX and, NC_NON_DRX_PERIOD later (code 2:
// 0.48 s, 04.60 11.2.23), to DRX, the RLC downlink told both times.
TEST(RrCommonGprs, AnNc2ReportFromPacketIdleEndsInDrxWhenTNonDrxRunsOut) {
  Rig rig(s_rrm_I51);
  rig.in_task([] {
    const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
    std::memcpy(a_rrm_Tlli, tlli, 4);
    v_rrm_GmmState = 4;  // READY
    v_rrm_SendNcReport = 1;
    s_rrm_NcParamStruct.NcOrder = RRM_NC2;
    s_rrm_NcParamStruct.NcNonDrxPeriod = 2;
    v_rrm_MacIsReady = 1;
  });
  t_l1a_Ph_PackNc12MeasInd meas{};
  meas.Serving = {62, 40};
  meas.NbMeasNear = 0;
  meas.IntMeas_NC = 255;
  rig.to_rr(kL1, PH_PACK_NC12_MEAS_IND, BytesOf(meas));
  const auto blocks = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
  ASSERT_EQ(blocks.size(), 1u);
  if (tshark::present()) {
    const auto b = Record<t_mac_RamSendCtrlBlockReq>(blocks[0]);
    Bytes air(b.a_CtrlBlock, b.a_CtrlBlock + 23);
    air[0] = 0x40;  // the MAC's uplink control header
    const std::string t = tshark::dissect(air, "gsm_rlcmac_ul");
    EXPECT_NE(t.find("PACKET_MEASUREMENT_REPORT"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "NC_MODE"), (std::vector<std::uint64_t>{1})) << t;  // NC2
  }
  // The single block's uplink access put RR in transfer; the MAC confirms the block, then ends.
  rig.in_task([] { RrInstance()->p_ActiveState = s_rrm_Ptr; });
  rig.clear();
  rig.to_rr(kMac, RAM_SEND_CTRL_BLOCK_CNF);
  EXPECT_EQ(rig.rlc_drx_modes(), (std::vector<int>{1}));
  EXPECT_EQ(v_rrm_T_NON_DRX_Running, 1);
  rig.to_rr(kMac, RAM_STOP_MAC_PROCEDURE_IND, {0});
  ASSERT_EQ(rig.state(), s_rrm_I51);
  EXPECT_EQ(rig.idle51_paging(), (std::vector<int>{kNonDrx}));
  // 100 ms since the confirmation: still non-DRX at 0.35 s, DRX again by 0.65 s.
  rig.clear();
  rig.run_for(board::from_ms(250));
  EXPECT_TRUE(rig.idle51_paging().empty());
  EXPECT_EQ(v_rrm_T_NON_DRX_Running, 1);
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.idle51_paging(), (std::vector<int>{kDrx}));
  EXPECT_EQ(rig.rlc_drx_modes(), (std::vector<int>{0}));
  EXPECT_EQ(v_rrm_T_NON_DRX_Running, 0);
  EXPECT_EQ(v_rrm_NonDrxFlags, 0);
  EXPECT_EQ(rig.state(), s_rrm_I51);
  EXPECT_FALSE(rig.has_report(0x0C000000 + rrm_TimerOp(T_NON_DRX)));
}

// An attach running when T_NON_DRX runs out keeps the handset in non-DRX (its own bit alone); at
// its end packet idle is ordered in DRX.
TEST(RrCommonGprs, AnAttachKeepsNonDrxPastTNonDrxAndItsEndReturnsToDrx) {
  Rig rig(s_rrm_I51);
  rig.to_rr(rrm_task_rig::kGmmProcess, RR_ATTACH_BEGIN_REQ);
  EXPECT_EQ(rig.idle51_paging(), (std::vector<int>{kNonDrx}));
  rig.in_task([] {
    v_rrm_NonDrxFlags = 0x03;  // and an NC report's period
    v_rrm_NonDrxTimerValue = 10;
    rrm51_09StartTimer(T_NON_DRX);
  });
  rig.clear();
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(v_rrm_NonDrxFlags, 1);
  EXPECT_TRUE(rig.idle51_paging().empty());
  EXPECT_TRUE(rig.rlc_drx_modes().empty());
  rig.to_rr(rrm_task_rig::kGmmProcess, RR_ATTACH_END_REQ);
  EXPECT_EQ(v_rrm_NonDrxFlags, 0);
  EXPECT_EQ(rig.idle51_paging(), (std::vector<int>{kDrx}));
}

// A reselection leaves the cell the non-DRX period after a transfer was for: T_NON_DRX stops and
// the RLC downlink is told DRX; new system information of the same cell (reason 16, here the
// MAC's end of a transfer with action 1) keeps the period running.
TEST(RrCommonGprs, AReselectionEndsTheNonDrxPeriodUnlessItIsForNewSystemInformation) {
  struct Case {
    const char* what;
    t_RtkState state;
    std::uint16_t op;
    Bytes body;
    bool ended;
  };
  const Case cases[] = {
      {"a lost packet channel in packet idle (reason 2)", s_rrm_I51, PH_PACK_ERROR_IND, {2}, true},
      {"new system information after a transfer (reason 16)", s_rrm_Ptr, RAM_STOP_MAC_PROCEDURE_IND, {1}, false},
  };
  for (const Case& k : cases) {
    Rig rig(k.state);
    rig.in_task([] {
      v_rrm_NonDrxFlags = 0x02;
      v_rrm_NonDrxTimerValue = 48;  // 0.48 s
      rrm51_09StartTimer(T_NON_DRX);
    });
    rig.clear();
    rig.to_rr(k.op == PH_PACK_ERROR_IND ? kL1 : kMac, k.op, k.body);
    EXPECT_EQ(v_rrm_T_NON_DRX_Running, k.ended ? 0 : 1) << k.what;
    EXPECT_EQ(v_rrm_NonDrxFlags, k.ended ? 0 : 2) << k.what;
    EXPECT_EQ(rig.rlc_drx_modes(), k.ended ? std::vector<int>{0} : std::vector<int>{}) << k.what;
  }
}

// An attach's own non-DRX outlives the end of the period after a transfer.
TEST(RrCommonGprs, AReselectionLeavesTheAttachsNonDrx) {
  Rig rig(s_rrm_I51);
  rig.in_task([] {
    v_rrm_NonDrxFlags = 0x03;
    v_rrm_NonDrxTimerValue = 48;
    rrm51_09StartTimer(T_NON_DRX);
  });
  rig.clear();
  rig.to_rr(kL1, PH_PACK_ERROR_IND, {2});
  EXPECT_EQ(v_rrm_T_NON_DRX_Running, 0);
  EXPECT_EQ(v_rrm_NonDrxFlags, 1);
  EXPECT_EQ(rig.rlc_drx_modes(), (std::vector<int>{1}));
}

// T3134 running out (04.18 3.4.13.2.2) by state: the transfer's MAC is asked to abort (cause 8), the
// idle and cell change states return to the old cell (reason 14), an uplink access also ends for
// the MAC (cause 16); elsewhere the expiry is reported.
TEST(RrCommonGprs, T3134ExpiryByState) {
  enum class Want { Abort8, Return, ReturnAfterMacError16, Report };
  struct Case {
    const char* name;
    t_RtkState state;
    Want want;
  };
  const Case cases[] = {
      {"transfer", s_rrm_Ptr, Want::Abort8},
      {"packet idle 51", s_rrm_I51, Want::Return},
      {"packet idle 52", s_rrm_I52, Want::Return},
      {"idle", s_rrm_Idl, Want::Return},
      {"access", s_rrm_Wae, Want::ReturnAfterMacError16},
      {"limited service", s_rrm_Emi, Want::Report},
  };
  for (const Case& c : cases) {
    Rig rig(c.state);
    rig.in_task([] {
      v_rrm_OldCellArfcn = 62;
      s_rrm_Access.establish_reason = 0x78;  // an uplink TBF's access (Wae)
      rrm51_09StartTimer(T3134);
    });
    rig.clear();
    rig.run_for(board::from_ms(5200));
    EXPECT_EQ(v_rrm_T3134Running, 0) << c.name;
    const auto aborts = rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ);
    const auto errors = rig.sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR);
    const bool reported = rig.has_report(0x0C011900 + rrm51_26GetDebugCurrentState());
    switch (c.want) {
      case Want::Abort8:
        ASSERT_EQ(aborts.size(), 1u) << c.name;
        EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 8) << c.name;
        EXPECT_EQ(rig.state(), s_rrm_Ptr) << c.name;
        break;
      case Want::ReturnAfterMacError16:
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(errors[0]).v_ErrCause, 16) << c.name;
        [[fallthrough]];
      case Want::Return:
        EXPECT_TRUE(aborts.empty()) << c.name;
        EXPECT_EQ(v_rrm_CellReselectReason, 14) << c.name;
        rig.in_task([&c] { EXPECT_EQ(s_rrm_RrCellChangeOrder.returnToOldCell, 1) << c.name; });
        break;
      case Want::Report:
        EXPECT_TRUE(reported) << c.name;
        EXPECT_EQ(rig.state(), c.state) << c.name;
        break;
    }
    EXPECT_FALSE(rig.has_report(0x0C000000 + rrm_TimerOp(T3134))) << c.name;
  }
}

// The page mode (0 normal, 1 extended, 2 paging reorganisation, 04.08 10.5.2.26): only a move into
// or out of reorganisation is kept; back from it, cell broadcast listening resumes in the state
// of the indication's kind (circuit: Idl, packet: I51).
TEST(RrCommonGprs, PageModeMovesIntoAndOutOfPagingReorganisation) {
  struct Case {
    const char* name;
    t_RtkState state;
    std::uint16_t op;
    u8 before, reported, after;
    bool listens;
  };
  const Case cases[] = {
      {"normal to reorganisation", s_rrm_Idl, PH_PAGE_MODE_IND, 0, 2, 2, false},
      {"extended to reorganisation", s_rrm_I51, PH_PACK_PAGE_MODE_IND, 1, 2, 2, false},
      {"normal to extended: not kept", s_rrm_Idl, PH_PAGE_MODE_IND, 0, 1, 0, false},
      {"reorganisation to normal, circuit in Idl", s_rrm_Idl, PH_PAGE_MODE_IND, 2, 0, 0, true},
      {"reorganisation to extended, packet in I51", s_rrm_I51, PH_PACK_PAGE_MODE_IND, 2, 1, 1, true},
      {"reorganisation to normal, circuit in I51", s_rrm_I51, PH_PAGE_MODE_IND, 2, 0, 0, false},
      {"reorganisation to normal, packet in Idl", s_rrm_Idl, PH_PACK_PAGE_MODE_IND, 2, 0, 0, false},
  };
  for (const Case& c : cases) {
    Rig rig(c.state);
    rig.in_task([&c] {
      v_rrm_CampedStatus = c.state == s_rrm_Idl ? RRM_CAMPED_NORMAL : RRM_CAMPED_PACKET_51;
      v_rrm_PageMode = c.before;
      v_rrm_SmscbListenAll = 1;  // the supervisor asked for cell broadcast
      // SI4 of the camped cell with a CBCH channel description (04.08 9.1.36, 10.5.2.5): SDCCH/8
      // subchannel 2 on timeslot 0, TSC 5, not hopping, carrier 62.
      u8* si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
      std::memset(si4, 0x2B, RRM_SI_ROW_LEN);
      const u8 head[] = {(12 << 2) | 1, 0x06, 0x1C, 0x62, 0xF2, 0x24, 0x12, 0x34, 0, 0, 0, 0, 0, 0x64, 0x50, 0xA0, 62};
      std::memcpy(si4, head, sizeof head);
      v_rrm_PowerCampaignOccur = 1;
    });
    rig.clear();
    rig.to_rr(kL1, c.op, {c.reported});
    EXPECT_EQ(v_rrm_PageMode, c.after) << c.name;
    EXPECT_EQ(rig.sent_to(kL1, PH_SMSCB_READ_REQ).size(), c.listens ? 1u : 0u) << c.name;
    if (c.before == 2 && c.after != 2) {
      EXPECT_EQ(v_rrm_PowerCampaignOccur, 0) << c.name;
    }
    EXPECT_FALSE(rig.has_report(0x0C000000 + c.op)) << c.name;
    EXPECT_EQ(rig.state(), c.state) << c.name;
  }
}

// The persistence levels of RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND: four nibbles, the first on top
// (0x1234 gives 1, 2, 3, 4); the MAC gets old and new levels in transfer; outside Ptr, Wae and Wl0
// nothing changes.
TEST(RrCommonGprs, PersistenceLevelsFromTheRlc) {
  struct Case {
    t_RtkState state;
    bool stored;
  };
  for (const Case& c : {Case{s_rrm_Ptr, true}, Case{s_rrm_Wae, true}, Case{s_rrm_I51, false}}) {
    Rig rig(c.state);
    rig.in_task([] {
      const u8 old_levels[4] = {15, 15, 15, 15};
      std::memcpy(v_rrm_PrachPersistenceLevel, old_levels, 4);
    });
    t_rld_UpdatePersistenceLevelInd ind{};
    ind.v_PersistenceLevel = 0x1234;
    rig.to_rr(kRlcDw, RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND, BytesOf(ind));
    const std::vector<int> levels(v_rrm_PrachPersistenceLevel, v_rrm_PrachPersistenceLevel + 4);
    EXPECT_EQ(levels, c.stored ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{15, 15, 15, 15}));
    EXPECT_FALSE(rig.has_report(0x0C000000 + RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND));
    EXPECT_EQ(rig.state(), c.state);
  }
}

// PACKET PRACH PARAMETERS (04.60 11.2.12) forwarded by the RLC: MESSAGE_TYPE 100100 (6), PAGE_MODE
// (2), then PRACH Control Parameters: ACC_CONTR_CLASS (16), MAX_RETRANS (4 x 2), S (4), TX_INT (4),
// PERSISTENCE_LEVEL present (4 x 4).
TEST(RrCommonGprs, ForwardedPrachParametersAreStoredAsPsi1s) {
  csn1_bits::Bits b;
  b.f(csn1_bits::kMtPrach, 6)
      .f(0, 2)
      .f(0x0400, 16)
      .f(1, 2)
      .f(2, 2)
      .f(3, 2)
      .f(0, 2)
      .f(5, 4)
      .f(9, 4)
      .s("1")
      .f(4, 4)
      .f(3, 4)
      .f(2, 4)
      .f(1, 4);
  const Bytes msg = b.octets(22);
  if (tshark::present()) {
    Bytes air(1 + msg.size(), 0x40);  // the MAC header of a downlink control block, then the message
    std::copy(msg.begin(), msg.end(), air.begin() + 1);
    const std::string t = tshark::dissect(air, "gsm_rlcmac_dl");
    EXPECT_NE(t.find("PACKET_PRACH_PARAMETERS"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "PERSISTENCE_LEVEL"), (std::vector<std::uint64_t>{4, 3, 2, 1})) << t;
  }
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    const u8 old_levels[4] = {15, 15, 15, 15};
    std::memcpy(v_rrm_PrachPersistenceLevel, old_levels, 4);
  });
  rig.to_rr(kRlcDw, RLM_DW_FORWARD_PRACH_IND, msg);
  EXPECT_EQ(std::vector<int>(v_rrm_PrachPersistenceLevel, v_rrm_PrachPersistenceLevel + 4),
            (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(std::vector<int>(v_rrm_PrachMaxRetrans, v_rrm_PrachMaxRetrans + 4), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(v_rrm_PrachTxInt, 9);
  EXPECT_EQ(v_rrm_PrachS, 5);
  EXPECT_EQ(v_rrm_AccessControlClass[0], 0x04);
  EXPECT_EQ(v_rrm_AccessControlClass[1], 0x00);
  EXPECT_NE(a_rrm_CellList[0].flags & RRM_CELL_EC_BARRED, 0) << "class 10 barred: no emergency calls";
  // In I51 (no PACCH to forward from) it is not taken.
  Rig idle(s_rrm_I51);
  idle.in_task([] { v_rrm_PrachTxInt = 0; });
  idle.to_rr(kRlcDw, RLM_DW_FORWARD_PRACH_IND, msg);
  EXPECT_EQ(v_rrm_PrachTxInt, 0);
}

// The MAC refused RR's control block: a layer-1 refusal (1) and access failures (0x20-0x23) send
// the same block again; other causes leave the MAC not ready, the NC report counted as sent, a
// waiting extended report dropped and a failure report in transit waiting again.
TEST(RrCommonGprs, ARefusedControlBlockIsSentAgainOrGivenUp) {
  struct Case {
    u8 cause;
    bool again;
  };
  for (const Case& c : {Case{1, true}, Case{0x20, true}, Case{0x23, true}, Case{18, false}, Case{0x24, false}}) {
    Rig rig(s_rrm_Ptr);
    rig.in_task([] {
      std::memset(a_rrm_CtrlBlockArray, 0x2B, sizeof a_rrm_CtrlBlockArray);
      a_rrm_CtrlBlockArray[1] = 0x11;
      v_rrm_MacIsReady = 2;
      v_rrm_EntireNcReportSent = 0;
      v_rrm_ExtReportPending = 1;
      v_rrm_CellChangeFailureReportPending = 2;
    });
    rig.to_rr(kMac, RAM_SEND_CTRL_BLOCK_REJ, {c.cause});
    const auto sent = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
    if (c.again) {
      ASSERT_EQ(sent.size(), 1u) << int(c.cause);
      EXPECT_EQ(Record<t_mac_RamSendCtrlBlockReq>(sent[0]).a_CtrlBlock[1], 0x11) << int(c.cause);
      EXPECT_EQ(v_rrm_EntireNcReportSent, 0) << int(c.cause);
      EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 2) << int(c.cause);
    } else {
      EXPECT_TRUE(sent.empty()) << int(c.cause);
      EXPECT_EQ(v_rrm_MacIsReady, 0) << int(c.cause);
      EXPECT_EQ(v_rrm_EntireNcReportSent, 255) << int(c.cause);
      EXPECT_EQ(v_rrm_ExtReportPending, 255) << int(c.cause);
      EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 1) << int(c.cause);
    }
  }
}

// A PACKET CELL CHANGE FAILURE waiting for the MAC goes when the MAC says it is ready, in packet
// idle or transfer, once RR is back on the old cell (04.60 8.4.2), read back by tshark.
TEST(RrCommonGprs, AReadyMacTakesTheWaitingCellChangeFailureOnTheOldCell) {
  struct Case {
    const char* name;
    t_RtkState state;
    u16 old_arfcn;
    bool sent;
  };
  const Case cases[] = {
      {"packet idle, back on the old cell", s_rrm_I51, 62, true},
      {"transfer, back on the old cell", s_rrm_Ptr, 62, true},
      {"not yet back", s_rrm_I51, 70, false},
      {"idle", s_rrm_Idl, 62, false},
  };
  for (const Case& c : cases) {
    Rig rig(c.state);
    rig.in_task([&c] {
      const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      v_rrm_OldCellArfcn = c.old_arfcn;
      s_rrm_PackCellChOrder.ArfcnTargetCell = 70;
      s_rrm_PackCellChOrder.BsicTargetCell = 0x23;
      rrm84_08SetCause(1);  // no response on the target cell
      rrm84_09SetParamForFailureReport();
    });
    rig.to_rr(kMac, RAM_MAC_IS_READY_IND);
    EXPECT_EQ(v_rrm_MacIsReady, c.sent ? 2 : 1) << c.name;
    const auto sent = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.name;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, c.sent ? 2 : 1) << c.name;
    if (!c.sent || !tshark::present()) continue;
    const auto b = Record<t_mac_RamSendCtrlBlockReq>(sent[0]);
    Bytes air(b.a_CtrlBlock, b.a_CtrlBlock + 23);
    air[0] = 0x40;
    const std::string t = tshark::dissect(air, "gsm_rlcmac_ul");
    EXPECT_NE(t.find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << t;
    EXPECT_NE(t.find("ARFCN: 70"), std::string::npos) << t;
    EXPECT_NE(t.find("CAUSE: No response on target cell (1)"), std::string::npos) << t;
  }
}

// T3142 running out: the MAC may start its procedures again (unless MS mode 1 or T3146 runs).
TEST(RrCommonGprs, T3142ExpiryAllowsTheMacProceduresAgain) {
  struct Case {
    u8 ms_mode;
    bool t3146;
    bool allowed;
  };
  for (const Case& c : {Case{3, false, true}, Case{1, false, false}, Case{3, true, false}}) {
    Rig rig(s_rrm_I51);
    rig.in_task([&c] {
      v_rrm_MsMode = c.ms_mode;
      v_rrm_WaitIndicationTime = 1;
      rrm51_09StartTimer(T3142);
      if (c.t3146) rrm51_09StartTimer(T3146);
    });
    rig.clear();
    rig.run_for(board::from_ms(1200));
    EXPECT_EQ(v_rrm_T3142Running, 0);
    EXPECT_EQ(rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).size(), c.allowed ? 1u : 0u)
        << int(c.ms_mode) << " " << c.t3146;
    EXPECT_FALSE(rig.has_report(0x0C000000 + rrm_TimerOp(T3142)));
  }
}
