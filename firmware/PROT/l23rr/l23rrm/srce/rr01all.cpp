// RR's handlers shared by every state (the rows of s_rrm_Common) and deactivation.
#include "rrhdl.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rtkconf.h"

t_OperationType rr_TakeObject(const t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    p_rrm_InFsmMsgPtr = reinterpret_cast<T_FsmMsg*>(pp_Obj->u_ReceivedObj.p_Message);
    rrm52_CheckIndication(p_rrm_InFsmMsgPtr);  // layer-1 indications are checked before any handler reads them
    return p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType;
  }
  p_rrm_InFsmMsgPtr = nullptr;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) return static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID);
  return RTK_OP_EVENTS;
}

t_RtkState rr_ActiveState() {
  t_RtkState s = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_RR, &s);
  return s;
}

t_RtkState rr01_01SemDoNothing(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return nullptr;
}

t_RtkState rr01_12All_OTHERWISE_EVENT(t_RtkObject* pp_Obj) {
  const t_OperationType op = rr_TakeObject(pp_Obj);
  rrm_Report(0x0C800000u + (static_cast<u32>(rrm51_26GetDebugCurrentState()) << 16) + op);
  return nullptr;
}

t_RtkState rr01_11All_T_RRM_DECODE_FULL_BCCH(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  s_rrm_Flags.decode_full_bcch = 1;
  return nullptr;
}

t_RtkState rr01_15All_T3122_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  s_rrm_Flags.T3122_has_expired = 1;
  v_rrm_T3122Running = 0;
  return nullptr;
}

t_RtkState rr01_16All_T3142_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3142Running = 0;
  // The wait after a packet access reject is over: the MAC may start its procedures again (unless
  // an access runs, T3146).
  if (v_rrm_MsMode != 1 && v_rrm_T3146Running == 0) rrm70_01CreMacProcedureAllowedReq(0);
  return nullptr;
}

t_RtkState rr01_06All_CAPI_BAT_INFO_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm55_02HandleBatteryInfoInd();
  if (rr_ActiveState() == s_rrm_Sel) rr02_16StartMeasCampaign();
  return nullptr;
}

t_RtkState rr01_04All_RR_DEACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  // The state's own clean-up.
  if (s == s_rrm_Sel) {
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
    rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
  } else if (s == s_rrm_Emi || s == s_rrm_Idl || s == s_rrm_Null) {
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else if (s == s_rrm_Cch) {
    rrm51_10StopTimer(T_RRM_CELL_RES);
    rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else if (s == s_rrm_Gap) {
    rr02_11RejectPlmnSearch(0);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else if (s == s_rrm_Wae) {
    rrm52_20CreStopRachReq();
    if (!rrm_AccessAnswersPaging()) {
      // The establishment request of the access (and one put aside) is not used any more.
      rrm51_02DeallocStoredMessage();
      rrm54_14DallocEstMsg();
    }
    rrm51_10StopTimer(T3126);
    rrm51_10StopTimer(T3146);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else if (s == s_rrm_Es3 || s == s_rrm_Nrt || s == s_rrm_Lrt || s == s_rrm_Wl3) {
    if (s == s_rrm_Wl3) rrm51_02DeallocStoredMessage();
    rrm53_06CreMdlReleaseReq(1);
    rrm53_06CreMdlReleaseReq(0);
  } else if (s == s_rrm_Lro) {
    rrm54_14DallocEstMsg();
    rrm53_06CreMdlReleaseReq(0);
  } else if (s == s_rrm_Wl0) {
    if (!rrm_AccessAnswersPaging()) rrm51_02DeallocStoredMessage();
    rrm53_06CreMdlReleaseReq(0);
  } else if (s == s_rrm_Ass) {
    if (p_rrm_PdchAssignMsgPtr != nullptr) {
      RtkReleaseMemory(p_rrm_PdchAssignMsgPtr);
      p_rrm_PdchAssignMsgPtr = nullptr;
    }
    rrm53_06CreMdlReleaseReq(0);
  } else if (s == s_rrm_I51 || s == s_rrm_I52) {
    rrm51_10StopTimer(T_PSI_1_13);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else if (s == s_rrm_Psa) {
    rrm51_10StopTimer(T_RRM_CELL_RES);
    rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
    rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
    rrm51_10StopTimer(T_PSI_1_13);
    if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
  } else {
    rrm53_06CreMdlReleaseReq(0);
  }
  // The common part; no confirmation goes to MM.
  if (v_rrm_TimerPowerReqRunning) rrm51_10StopTimer(T_RRM_POWER_REQ);
  if (v_rrm_T3174Running) rrm51_10StopTimer(T3174);
  if (v_rrm_T3176Running) rrm51_10StopTimer(T3176);
  if (!s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  rrm60_22Init();
  rrm52_12CreInitReq();
  rrm80_20NMOChangeIndNeeded(3);
  rrm55_03sendFieldBarInfoToMMI(1);
  return nullptr;
}

t_RtkState rr01_17All_RR_GPRS_STATE_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // GMM's state code (sent only when it changes): RR only keeps it.
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 1) v_rrm_GmmState = rrm_Body(p_rrm_InFsmMsgPtr)[0];
  return nullptr;
}
