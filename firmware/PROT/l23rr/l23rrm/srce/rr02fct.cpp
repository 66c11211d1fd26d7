// RR's shared procedures: entering idle after a selection, cell broadcast listening, the end of
// a PLMN search for MM and the restart of the search campaign; the common handlers of key
// presses and of power-scan results that depend on the state.
#include "l1a_prim.h"
#include "rr04sel.h"
#include "rr40ded.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

void rr02_20ProcessIdleMode(u8 vp_Kind) {
  v_rrm_StateIdlReqSi13 = 0;
  v_rrm_C1BelowThresholdCounter = 0;
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    c.better_c2_counter = 0;
  }
  rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
  switch (vp_Kind) {
    case 0:
    case 1: {
      rrm52_11CreIdleReq(vp_Kind);
      const bool gprsCell = p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->Si3GprsIndicatorFlag;
      rrm80_20NMOChangeIndNeeded(gprsCell && v_rrm_MsMode == 1 && vp_Kind == 1 ? 2 : 3);
      break;
    }
    case 5:  // a GPRS cell whose SI13 is still to be read
      rrm71_02CrePackIdle51Req(2);
      rrm80_20NMOChangeIndNeeded(2);
      break;
    case 6:  // packet idle on the 51-multiframe
      rrm71_02CrePackIdle51Req(1);
      rrm80_20NMOChangeIndNeeded(1);
      rrm58_44UpdateLaChangeCounter();
      break;
    case 7:  // the PBCCH: its packet system information is acquired first
      rrm71_03CrePackIdle52Req(3, 1);
      rrm40_18ResetPsiRcvFlags();
      rrm40_62InitPartialAck();
      rrm40_25SetAcqFlag(2);
      rrm80_20NMOChangeIndNeeded(1);
      break;
    default:
      rrm_Report(RR_ERR_IDLE_KIND + vp_Kind);
      break;
  }
}

void rr02_11RejectPlmnSearch(u8 vp_Kind) {
  v_rrm_Before_Gap_State = 0;
  const u8 st = v_rrm_CampedStatus;
  if (st == RRM_CAMPED_NORMAL || st == RRM_CAMPED_LIMITED || st == RRM_CAMPED_PACKET_51 || st == RRM_CAMPED_PACKET_52) {
    rrm51_10StopTimer(T_RRM_PLMN_REQ);
    if (st != RRM_CAMPED_LIMITED) rrm63_02CreMultiCtxReq(vp_Kind == 1 ? 17 : 16);
  }
  const bool deact = p_rrm_InFsmMsgPtr != nullptr && p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType == RR_DEACT_REQ;
  if (s_rrm_Flags.hplmn_search && !deact) {
    s_rrm_Flags.hplmn_search = 0;
    rrm54_26CreRrGetHplmnRej();
  } else if (s_rrm_Flags.all_plmns_search && !deact) {
    s_rrm_Flags.all_plmns_search = 0;
    if (s_rrm_PlmnList.Number >= 1) {
      rrm54_08CreRrGetPlmnCnf();
    } else {
      rrm54_09CreRrGetPlmnRej();
    }
  }
  v_rrm_MaxNearCellsCurrentPlmn = 6;
}

void rr02_16StartMeasCampaign() {
  if (!rrm51_11TimerRunning(T_RRM_POWER_REQ)) return;
  rrm51_10StopTimer(T_RRM_POWER_REQ);
  v_rrm_PowerReqIntervall = 0;
  rrm60_19DeleteCellDataBases(0);
  rr_ForgetSearchMarks();
  rrm52_18CrePowerReq(0);
}

t_RtkState rr01_02All_RR_TDA_KBD_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_Sel) {
    rrm51_41ResetAllPowerLevListSearchStatus(4);
    rr02_16StartMeasCampaign();
  } else if (s == s_rrm_Emi && !rrm54_19NoPlmnReq() &&
             !(v_rrm_TimerPowerReqRunning && !s_rrm_Flags.emi_guard_timer_running)) {
    rrm51_41ResetAllPowerLevListSearchStatus(4);
    rrm60_43ResetEmIdleDelays();
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    v_rrm_PowerReqIntervall = 0;
    rrm52_18CrePowerReq(2);
    rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
  }
  return nullptr;
}

t_RtkState rr01_08All_MPH_SYNC_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return rr02_SyncResult(false);
}

t_RtkState rr01_10All_MPH_BSIC_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return rr02_SyncResult(true);
}
