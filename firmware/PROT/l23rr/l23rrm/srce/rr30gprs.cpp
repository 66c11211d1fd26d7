// RR's GPRS states: the acquisition of packet system information after camping on a PBCCH
// cell (Psa), packet idle without PBCCH (I51) and with PBCCH (I52), packet transfer (Ptr) and
// GPRS test mode. In Ptr RR ends a transfer by asking the MAC to abort with a cause and acts
// on that cause when the MAC confirms; a guard timer makes the wait end even when no
// confirmation comes.
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "l23mac.h"
#include "rr04sel.h"
#include "rr30gprs.h"
#include "rrm40nbr.h"
#include "rrm44cb.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

u8 v_rrm_Action = 0;
u8 v_rrm_CellChAfterMacAbort = 0;

inline constexpr u32 RRM_ERR_STOP_ACTION = 0x0C1E0200, RRM_ERR_ABORT_CAUSE = 0x0C1E0500,
                     RRM_ERR_ABORT_GUARD = 0x0C1E2300, RRM_ERR_STOP_NO_TARGET = 0x0C1E2401,
                     RRM_ERR_STOP_TARGET_NOT_SYNC = 0x0C1E2402;

namespace {
bool CampedHasPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

// RAM_START_MAC_PROCEDURE_IND in hand: the MAC counts as ready unless a block is in transit, and
// its procedure is kept.
void TakeMacProcedure() {
  if (v_rrm_MacIsReady != 2) v_rrm_MacIsReady = 1;
  rrm80_06StoreMacProcedureMsg();
}

// Back to packet idle on the camped cell (the 51-multiframe with cell broadcast, or the PCCCH).
t_RtkState ToPacketIdle(u8 vp_I52Mode, u8 vp_StartPsi1) {
  if (CampedHasPbcch()) {
    rrm71_03CrePackIdle52Req(vp_I52Mode, vp_StartPsi1);
    return s_rrm_I52;
  }
  rrm71_02CrePackIdle51Req(1);
  rr02_10SmscbToListen();
  return s_rrm_I51;
}

// What RR does once the MAC has aborted the procedure for the cause RR gave.
t_RtkState ActOnAbort() {
  rrm51_10StopTimer(T_RRM_MAC_ABORT_GUARD);
  const u8 cause = v_rrm_MacProcedure_AbortCause;
  v_rrm_MacProcedure_AbortCause = 0;
  rr44_05StartExtMeas(1);
  switch (cause) {
    case 1:
    case 2:
      // A list search asked for during the transfer: from packet idle, as in Idl.
      if (s_rrm_Flags.all_plmns_search) {
        ToPacketIdle(2, 0);
        return rr15_20StartPlmnListSearch();
      }
      return rrm42_07AccessNetworkAfterMacAbort();
    case 3:
    case 4:
      v_rrm_CellChAfterMacAbort = 1;
      return rr41_04ContinueCRAfterMacAbortCnf();
    case 5:
      return rrm84_11FindOldState();
    case 8:
      v_rrm_CellChAfterMacAbort = 2;
      return rr02_03InitCellRes(14);
    case 9:
      v_rrm_CellChAfterMacAbort = 1;
      rrm51_10StopTimer(T_PSI_1_13);
      rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      rrm40_18ResetPsiRcvFlags();
      rrm40_25SetAcqFlag(0);
      return rr02_03InitCellRes(16);
    case 11:
      v_rrm_CellChAfterMacAbort = 1;
      rrm40_18ResetPsiRcvFlags();
      rrm40_25SetAcqFlag(2);
      return rr02_03InitCellRes(16);
    case 12:
      // The reselection target has a PBCCH: its packet system information is acquired there.
      rrm40_CampOnTargetStore();
      rrm80_20NMOChangeIndNeeded(1);
      rrm71_03CrePackIdle52Req(3, 1);
      return s_rrm_Psa;
    case 13:
      // The reselection target read during the transfer is camped on as after a cell change.
      rrm40_CampOnTargetStore();
      rrm81_19StopCellReselection();
      rrm80_20NMOChangeIndNeeded(1);
      if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
      return rrm09_07EnterNextState();
    case 14:
      if (!v_rrm_T3134Running) {
        // A reselection back to this cell (circuit mode only on a PBCCH cell) has reached it: GSM
        // idle on the camped cell ends it, or its supervision would expire in Idl.
        if (v_rrm_CellReselectReason == 18) rrm81_19StopCellReselection();
        rrm52_11CreIdleReq(1);
        rrm54_03CreRrActCnf();
        rrm51_04PutMessageBuffer();
        rr02_10SmscbToListen();
        return s_rrm_Idl;
      }
      rrm51_10StopTimer(T3134);
      rr02_10SmscbToListen();
      return rr02_03InitCellRes(14);
    case 15:
      // The end of a deactivation asked for in transfer.
      rrm60_22Init();
      rrm52_12CreInitReq();
      rrm80_20NMOChangeIndNeeded(3);
      rrm55_03sendFieldBarInfoToMMI(1);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Null;
    case 18:
      rrm71_02CrePackIdle51Req(1);
      rrm70_01CreMacProcedureAllowedReq(0);
      return s_rrm_I51;
    default:
      rrm_Report(RRM_ERR_ABORT_CAUSE | cause);
      return nullptr;
  }
}
}  // namespace

// ---- Psa ---------------------------------------------------------------------------------------------------

t_RtkState rr29_02Psa_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackPbcchInd)) return nullptr;
  if (!rrm52_39BadFramePbcchInd()) return rrm40_04PsaHandlePSI();
  // Lost PBCCH blocks: at the limit the cell is given up (back to the cell just left: reason 6).
  if (!rrm60_27MaxValueReached(18)) return nullptr;
  rrm60_40UpdateCellList(4);
  if (v_rrm_CellReselectReason == 1 && rrm_CampedCellArfcn() == v_rrm_LastCampedArfcn) v_rrm_CellReselectReason = 6;
  rrm40_25SetAcqFlag(0);
  if (v_rrm_T3176Running) {
    rrm51_10StopTimer(T3176);
    return rr02_03InitCellRes(6);
  }
  p_rrm_SearchedCellPtr = p_rrm_CampedCellPtr;
  return rr02_02ContinueCellRes();
}

t_RtkState rr29_08Psa_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  TakeMacProcedure();
  rrm70_04CreStartMacProcedureErr(16);
  return nullptr;
}

// ---- I51 and I52 ---------------------------------------------------------------------------------------------

t_RtkState rr31_06I51_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  TakeMacProcedure();
  if (v_rrm_MsMode == 1 || s_rrm_Flags.rr_act_rsp_awaited) {
    rrm70_04CreStartMacProcedureErr(16);
    return nullptr;
  }
  const u8 type = v_rrm_MacProcedure_Type;
  if (type == 3 || type == 4) {
    // An assignment is already in hand.
    rrm70_10StartMacProcRspAndStopExtMeas(2);
    v_rrm_L1aNotYetInPtr = 1;
    return s_rrm_Ptr;
  }
  u8 cause = 0;
  if (!rrm42_03AccessForTbfAllowed(1, v_rrm_MacProcedure_RadioPrio, &cause)) {
    if (cause == 0) s_rrm_Flags.ms_class_not_allowed = 1;
    rrm70_04CreStartMacProcedureErr(cause);
    return nullptr;
  }
  // Single-block access for a type-0 procedure, one-phase access otherwise (GSM 04.18 9.1.8).
  return rrm42_04AccessCcchForTbf(type == 0 ? 0x70 : 0x78);
}

t_RtkState rr32_02I52_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackPbcchInd)) return nullptr;
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  if (ind->Bfi) return nullptr;
  return rrm40_03I52HandlePSI();
}

t_RtkState rr32_03I52_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  TakeMacProcedure();
  if (v_rrm_AcqInProgress != 0) {
    // The MAC is told when the acquisition ends.
    v_rrm_SendMacProcedureAllowed = 1;
    rrm70_04CreStartMacProcedureErr(16);
    return nullptr;
  }
  if (s_rrm_Flags.rr_act_rsp_awaited) {
    rrm70_04CreStartMacProcedureErr(16);
    return nullptr;
  }
  const u8 type = v_rrm_MacProcedure_Type;
  u8 cause = 0;
  if (type == 3 || type == 4 || rrm42_03AccessForTbfAllowed(0, v_rrm_MacProcedure_RadioPrio, &cause)) {
    rrm70_10StartMacProcRspAndStopExtMeas(5);
    v_rrm_L1aNotYetInPtr = 1;
    return s_rrm_Ptr;
  }
  rrm70_04CreStartMacProcedureErr(cause);
  return nullptr;
}

// ---- Ptr -----------------------------------------------------------------------------------------------------

t_RtkState rr30_02Ptr_RAM_STOP_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_Action = rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 1 ? rrm_Body(p_rrm_InFsmMsgPtr)[0] : 255;
  rrm70_06CreStopMacProcedureRsp();
  if (v_rrm_MacProcedure_AbortCause != 0) return nullptr;  // RR's own abort decides
  v_rrm_PsiOnPbcch = 0;
  switch (v_rrm_Action) {
    case 0: {
      rr44_05StartExtMeas(1);
      // During a partial PSI acquisition layer 1 is told which instances are still missing.
      const bool partial = CampedHasPbcch() && v_rrm_AcqInProgress == 1;
      if (partial) rrm40_93UpdateLrHrBitmapWithPartialAcqInfo();
      const t_RtkState next = ToPacketIdle(partial ? 4 : 2, partial ? 1 : 0);
      // A better cell found during the transfer (reasons 1, 11) waited for layer 1: its BCCH is read
      // now, from packet idle.
      const u8 r = v_rrm_CellReselectReason;
      if (r == RRM_REASON_C2_BETTER || r == RRM_REASON_GPRS_BETTER) {
        rrm81_ReadAwaitedTargetAgain(RRM_ERR_STOP_NO_TARGET, RRM_ERR_STOP_TARGET_NOT_SYNC);
      }
      return next;
    }
    case 1:
      rr44_05StartExtMeas(1);
      rrm40_18ResetPsiRcvFlags();
      rrm40_25SetAcqFlag(CampedHasPbcch() ? 2 : 3);
      return rr02_03InitCellRes(16);
    case 2:
      rr44_05StartExtMeas(1);
      v_rrm_SendMacProcedureAllowed = 1;
      if (CampedHasPbcch()) {
        s_rrm_SysInfoBit.Psi2BitMap = s_rrm_SysInfoBit.Psi2NumRcv = 0;
        v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & ~RRM_PSI2_RCV);
        v_rrm_PartialAcq = static_cast<u8>(v_rrm_PartialAcq | RRM_PSI2_RCV);
        rrm40_25SetAcqFlag(1);
        rrm40_93UpdateLrHrBitmapWithPartialAcqInfo();
        rrm71_03CrePackIdle52Req(4, 1);
        return s_rrm_I52;
      }
      rrm71_02CrePackIdle51Req(1);
      v_rrm_PSI_1_13_RECEIPT = 0;
      rr02_10SmscbToListen();
      return s_rrm_I51;
    case 3:
      rr44_05StartExtMeas(1);
      v_rrm_CellChAfterMacAbort = 2;
      return rr02_03InitCellRes(10);
    case 5:
    case 8:
      rr44_05StartExtMeas(1);
      if (v_rrm_T3134Running) {
        rrm51_10StopTimer(T3134);
        v_rrm_CellChAfterMacAbort = 2;
        return rr02_03InitCellRes(14);
      }
      return nullptr;
    case 6:
      v_rrm_CellChAfterMacAbort = 2;
      return rr02_03InitCellRes(3);
    default:
      rrm_Report(RRM_ERR_STOP_ACTION | v_rrm_Action);
      return nullptr;
  }
}

t_RtkState rr30_05Ptr_RAM_ABORT_MAC_PROCEDURE_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_MacProcedure_AbortCause == 0) return nullptr;  // a late answer after the guard: nothing pending
  return ActOnAbort();
}

t_RtkState rr30_23Ptr_T_RRM_MAC_ABORT_GUARD(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_MacAbortGuardRunning = 0;
  if (v_rrm_MacProcedure_AbortCause == 0) return nullptr;
  // The MAC never confirmed: RR goes on as on the confirmation of its pending cause.
  rrm_Report(RRM_ERR_ABORT_GUARD | v_rrm_MacProcedure_AbortCause);
  return ActOnAbort();
}

t_RtkState rr01_36All_T_RRM_MAC_ABORT_GUARD(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // Outside the transfer states nothing waits for the MAC any more.
  v_rrm_MacAbortGuardRunning = 0;
  v_rrm_MacProcedure_AbortCause = 0;
  return nullptr;
}

t_RtkState rr30_16Ptr_RR_DEACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm51_10StopTimer(T_PSI_1_13);
  rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
  if (!s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  if (rrm70_05CreAbortMacProcedureReq(15) == 0) {
    // An abort is already on its way: its confirmation (or the guard, already running) ends the
    // deactivation, never later.
    v_rrm_MacProcedure_AbortCause = 15;
  }
  return nullptr;
}

t_RtkState rr30_18Ptr_RAM_L1_CHANGE_STATE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 state = rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 1 ? rrm_Body(p_rrm_InFsmMsgPtr)[0] : 0;
  rrm51_10StopTimer(T_WAIT_2ND_DL_TBF_IA);
  rrm51_10StopTimer(T_WAIT_2ND_UL_TBF_IA);
  if (state == 3) return s_rrm_PtrTestMode;
  if (state == 2) {
    v_rrm_L1aNotYetInPtr = 0;
    rrm40_90ActOnL1StateChange();
    rr44_06StopExtMeas(1);
  }
  return nullptr;
}

t_RtkState rr30_22Ptr_RR_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_Abort = 1;
  rrm54_29CreRrAbortCnf();
  const u16 n = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  // The request's length octet (after its SAPI octet) is not 0: MM also gets the cell.
  if (n >= 2 && rrm_Body(p_rrm_InFsmMsgPtr)[1] != 0) {
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
  }
  return nullptr;
}

t_RtkState rr30_35RestartTimer(t_RtkObject* pp_Obj) {
  const t_OperationType op = rr_TakeObject(pp_Obj);
  // Test mode: an expiry takes no effect, the timer runs again with its usual duration.
  if (op >= 0x0306 && (op - 0x0306) % 8 == 0) {
    const u16 index = static_cast<u16>((op - 0x0306) / 8);
    if (index < RRM_NB_TIMERS) rrm51_09StartTimer(static_cast<t_rrm_timer_event>(index));
  }
  return nullptr;
}
