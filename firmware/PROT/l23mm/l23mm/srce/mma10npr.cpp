// MM's handlers shared by many states (the common table's rows and the
// routines the state handlers call): registration state indications with
// their suppression, connection starts and saved CM requests, location-update
// start, SIM updates and deletions, PLMN mode and PLMN search requests of the
// network supervisor, SIM errors, refresh refusals and the return to the last
// PLMN.
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

// v_mma_SuspendForManualSearching records that mma10_20AccCapiRegAvailPlmnReq has suspended GMM
// for a user's search. RR's answer handlers read it to decide whether GMM must be resumed along
// with the reply, and EndUserSearch clears it.
u8 v_mma_RefreshInProgress = 0, v_mma_SuspendForManualSearching = 0, v_mma_SimReadPending = 0,
   v_mma_PartialRefreshFromMm = 0, v_mma_AuthRejectSide = 0;
// Cell of the latest mma10_07SendReg call, kept with a_mma_LaiOfRegStateInd. A difference in
// either lifts the suppression of a repeated registered indication.
u16 v_mma_CellOfRegStateInd = 0;
u8 v_mma_GprsServiceStarted = 0;
t_RtkState p_mma_StateBeforePartialRead = nullptr;
// Holds at most one refresh request, with the reference taken by RtkLinkMemory. The reference is
// released when another message replaces it, or handed on when mma11_17RepostKeptRefresh sends the
// message.
t_MsgHeader* p_mma_KeptRefreshMsgPtr = nullptr;

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);

// The length counts the header, so a message no longer than its header yields 0 rather than a
// wrapped u16. Callers compare the result before they read Body.
u16 BodyLength(const t_MsgHeader* pp_Msg) { return pp_Msg->v_Length > k_Header ? pp_Msg->v_Length - k_Header : 0; }
const u8* Body(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + k_Header; }

// Publishes the event's message for the shared helpers. A timer event leaves the pointer null, so
// a handler that can be entered by a timer must test it before reading a body.
void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}

void SendEmpty(u8 vp_Process, u16 vp_Type) {
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(vp_Process, vp_Type);
}

void SendRrAct(u8 vp_Reason) {
  mma4_03CreateRrActMsg(vp_Reason);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
}

// The RR_ACT_REQ reasons (Part of the RR_* family built by mma4_03CreateRrActMsg).
constexpr u8 k_ActHome = 1, k_ActList = 2, k_ActManual = 3, k_ActLastLai = 4;

// The flag is cleared with the answer, so one request gets one confirmation, and the paths that
// end a search can call this without knowing whether a user is waiting. Kind 0 goes with RR's
// confirmation, 2 with its rejection.
void AnswerUserSearch(u8 vp_Kind) {
  if (v_mma_UserPlmnSearchOnGoing == 0) return;
  v_mma_UserPlmnSearchOnGoing = 0;
  mma6_02CreateCapiAvailPlmnCnf(vp_Kind);
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_AVAIL_PLMN_CNF);
}

// Ends a user search that suspended GMM: GMM resumed, the supervisor answered.
void EndUserSearch(u8 vp_Kind) {
  v_mma_SuspendForManualSearching = 0;
  v_mma_GprsResumption = 1;
  mma8_06SendMmGmResumeReq();
  AnswerUserSearch(vp_Kind);
}

// A refused search is tried again after MMA_HPLMN_RETRY_TICKS instead of the timer's ordinary
// period, which is why the ticks are passed explicitly.
void RestartHplmnAfterReject() {
  mma2_06StopTimer(MMA_TMMA_HPLMN);
  mma2_10StartTimerTicks(MMA_TMMA_HPLMN, MMA_HPLMN_RETRY_TICKS, 0);
}

bool InState(t_RtkState pp_State) { return mma11_15ActiveState() == pp_State; }

// The update status kept aside while RR searches PLMNs (0, 1, 3 to 6, 7, 8) and put back.
void ParkUpdateStatus() {
  // The three statuses move to 6, 7 and 8, and any other status stays as it is. MMA_NOT_UPDATED,
  // for example, becomes 7 and UnparkUpdateStatus turns 7 back. mma10_07SendReg accepts 6 and 7 as
  // equals of the unparked values, so a report during the search still works.
  if (v_mma_UpdateStatus == MMA_UPDATED)
    v_mma_UpdateStatus = 6;
  else if (v_mma_UpdateStatus == MMA_NOT_UPDATED)
    v_mma_UpdateStatus = 7;
  else if (v_mma_UpdateStatus == MMA_LA_NOT_ALLOWED)
    v_mma_UpdateStatus = 8;
}
void UnparkUpdateStatus() {
  if (v_mma_UpdateStatus == 6)
    v_mma_UpdateStatus = MMA_UPDATED;
  else if (v_mma_UpdateStatus == 7)
    v_mma_UpdateStatus = MMA_NOT_UPDATED;
  else if (v_mma_UpdateStatus == 8)
    v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
}

}  // namespace

// Tells whether GMM has to be suspended and resumed around MM's own RR connections. Both parts are
// needed: service 2, 4 or 5, and GMM activated with exactly 1.
bool mma11_16GprsCondition() {
  const u8 s = v_mma_CurrentService;
  return (s == 2 || s == 4 || s == 5) && v_mma_GmmActivated == 1;
}

// ---- Registration state indications ----------------------------------------------------------

void mma10_07SendReg() {
  // A move to another cell or location area makes the earlier indication stale, so the memory is
  // reset before the suppression test below can use it.
  if (v_mma_cell_identity != v_mma_CellOfRegStateInd ||
      std::memcmp(a_mma_Lai, a_mma_LaiOfRegStateInd, MMA_LAI_LEN) != 0)
    v_mma_ChkRegSent = 0;
  // One call sends at most one message. A pending registration request is served first; if a mode
  // request is pending as well, it stays pending for a later call. Only an unsolicited indication
  // can be suppressed: with the status at MMA_UPDATED, a second call on the same cell sends
  // nothing, because the first left v_mma_ChkRegSent at 1.
  if (v_mma_ChkRegReqPend != 0) {
    mma6_05CreateCapiStateIndReg(1);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
    v_mma_ChkRegReqPend = 0;
  } else if (v_mma_PlmnModeReqPending != 0) {
    mma6_05CreateCapiStateIndReg(1);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_SET_PLMN_MODE_CNF);
    v_mma_PlmnModeReqPending = 0;
  } else if (!(v_mma_ChkRegSent == 1 && v_mma_UpdateStatus == MMA_UPDATED)) {
    mma6_05CreateCapiStateIndReg(1);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
  }
  // The place is remembered even when the indication was suppressed, so the next comparison is
  // with the latest call and not with the latest message.
  v_mma_CellOfRegStateInd = v_mma_cell_identity;
  std::memcpy(a_mma_LaiOfRegStateInd, a_mma_Lai, MMA_LAI_LEN);
  if (v_mma_UpdateStatus == MMA_UPDATED || v_mma_UpdateStatus == 6)
    v_mma_ChkRegSent = 1;
  else if (v_mma_UpdateStatus == MMA_NOT_UPDATED || v_mma_UpdateStatus == 7)
    v_mma_ChkRegSent = 2;
}

void mma10_03SendNreg(u8 vp_Cause) {
  // A waiting PLMN mode request must get its confirmation, so this branch bypasses the suppression
  // and carries the cause in that confirmation.
  if (v_mma_PlmnModeReqPending != 0) {
    mma6_03CreateCapiStateIndNreg(vp_Cause);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_SET_PLMN_MODE_CNF);
    v_mma_PlmnModeReqPending = 0;
  } else {
    // A not-registered report with a cause is not repeated for causes that do
    // not change what the user is told.
    const bool always = vp_Cause == 1 || vp_Cause == 2 || vp_Cause == 3 || vp_Cause == 6 || vp_Cause == 254;
    // v_mma_ChkRegSent is 3 after cause 254 or 255 and 4 after any other. Cause 255 is dropped
    // only when the memory is 3; causes such as 11, 12 or 13 only when it is 4. So 11 followed by
    // 12 reports the 11 alone, while 255 followed by 11 reports both.
    const bool suppressed = (v_mma_ChkRegSent == 4 || vp_Cause == 255) &&
                            (v_mma_ChkRegSent == 3 || (vp_Cause != 254 && vp_Cause != 255)) && !always;
    if (!suppressed) {
      mma6_03CreateCapiStateIndNreg(vp_Cause);
      mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
    }
  }
  v_mma_ChkRegSent = (vp_Cause == 254 || vp_Cause == 255) ? 3 : 4;
}

// ---- CM connections ----------------------------------------------------------------------

void mma10_02MmCmEstReqWorking(u8 vp_Kind) {
  // A pending request was already stored by mma10_23SaveMmCmEstReq, and the message now in hand
  // may be something else, such as the RR_ACT_IND that ended the previous connection. Only a fresh
  // request is saved here.
  if (v_mma_ChkCmPend != 0) {
    v_mma_ChkCmPend = 0;
  } else {
    mma1_07SaveEstMes();
  }
  if (vp_Kind != MMA_BUILD_CM_SERV_EMERGENCY) mma2_06StopTimer(MMA_T3211);
  if (vp_Kind == MMA_BUILD_CM_REEST) v_mma_ChkReestInWork = 1;
  const u8 s = v_mma_CurrentService;
  // This test is wider than mma11_16GprsCondition, since service 1 also suspends GMM here.
  // Replacing it with the helper would change that case.
  if ((s == 1 || s == 2 || s == 4 || s == 5) && v_mma_GmmActivated == 1) mma8_05SendMmGmSuspendReq();
  mma2_05StartTimer(MMA_T3230);
  mma4_09CreateRrEstMsg(vp_Kind);
  mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
  v_mma_ChkEstInWork = 1;
}

// The release is built before the saved message is given up, because MMA_REL_SAVED_REQUEST refers
// to it. With nothing saved, no release is made, but both flags are still cleared.
void mma10_09MmCmRelSavMess(u8 vp_Cause) {
  v_mma_ChkCmPend = 0;
  v_mma_ChkEstInWork = 0;
  if (p_mma_SavedEstMsgPtr != nullptr) mma5_04CreateMmCmRelMsg(vp_Cause, MMA_REL_SAVED_REQUEST);
  mma1_08RelSavedEstMes();
}

// Stores a request that cannot be served yet. Kind 0 is an ordinary request, 1 a re-establishment,
// 2 an emergency call. The resulting v_mma_ServType is what mma10_02MmCmEstReqWorking later
// receives, once RR is back on a cell.
void mma10_23SaveMmCmEstReq(u8 vp_Kind) {
  v_mma_ChkCmPend = 1;
  switch (vp_Kind) {
    case 0:
      // An ordinary request gets its service from the sender's protocol: 3 gives a call, 9 SMS and
      // 11 a supplementary service. For example, origin 9 stores MMA_BUILD_CM_SERV_SMS.
      switch (mma1_12CmMessageOrigin()) {
        case 3:
          v_mma_ServType = MMA_BUILD_CM_SERV_CALL;
          break;
        case 9:
          v_mma_ServType = MMA_BUILD_CM_SERV_SMS;
          break;
        case 11:
          v_mma_ServType = MMA_BUILD_CM_SERV_SS;
          break;
        default:
          din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0A1705);
          return;
      }
      break;
    case 1:
      v_mma_ServType = MMA_BUILD_CM_REEST;
      break;
    case 2:
      v_mma_ServType = MMA_BUILD_CM_SERV_EMERGENCY;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0A1705);
      return;
  }
  mma1_07SaveEstMes();
}

t_RtkState mma10_24MmCmEstEmReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // Without a cell that takes emergency calls, the request is answered at once with release cause
  // 10 and no new state is returned.
  if (v_mma_ChkEcCellPresent == 0) {
    mma5_04CreateMmCmRelMsg(10, 0);
    return nullptr;
  }
  // A PLMN search was under way in this state, so the update status is put aside before the
  // emergency call takes over RR.
  if (InState(s_mm_WaitRrActiveReg)) ParkUpdateStatus();
  v_mma_ServType = MMA_BUILD_CM_SERV_EMERGENCY;
  mma10_02MmCmEstReqWorking(MMA_BUILD_CM_SERV_EMERGENCY);
  return s_mm_WaitRrConMmCon;
}

t_RtkState mma10_15MmCmRelReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (p_mma_InFsmMsgPtr == nullptr || BodyLength(p_mma_InFsmMsgPtr) < 1) return nullptr;
  // The test is evaluated before the connection table entry is freed, and the saved request is
  // dropped after it. mma1_15ReleasePendingRequest is reached only when a request is pending or in
  // work and its message is still held.
  const bool pending = (v_mma_ChkCmPend != 0 || v_mma_ChkEstInWork != 0) && p_mma_SavedEstMsgPtr != nullptr &&
                       mma1_15ReleasePendingRequest();
  mma1_02CtableUpdate(MMA_CT_FREE);
  if (pending) {
    v_mma_ChkCmPend = 0;
    v_mma_ChkEstInWork = 0;
    mma1_08RelSavedEstMes();
  }
  return nullptr;
}

// ---- Location update start and SIM data ---------------------------------------------------

void mma10_11StartLocUpd(u8 vp_Type) {
  // A retry still scheduled by T3211 must not fire during the attempt that starts now. T3210 then
  // guards the attempt, and its expiry leads to mma28_04T3210Expired while RR is still connecting.
  mma2_06StopTimer(MMA_T3211);
  if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
  mma0_19PrepareLocUpd(vp_Type);
  mma2_05StartTimer(MMA_T3210);
  if (v_mma_GmmActivated == 1 && v_mma_OldNmo == 0 && v_mma_CurrentService != 3) {
    v_mma_CombinedImsiAttach = 1;
    mma8_02SendMmGmAttachReq();
  }
  mma4_09CreateRrEstMsg(MMA_BUILD_LU_REQUEST);
  mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
}

// Each file is written only when the SIM's copy differs, so callers can run this at the end of any
// procedure and a repeated call asks for no needless write. The BA list must be copied before the
// BCCH comparison, which would otherwise judge the old list.
void mma10_05UpdSimIfPresent() {
  if (v_mma_ChkSimPresent == 0) return;
  if (!mma6_14LociOnSim()) mma6_19SendBinaryUpdateReq(MMA_FILE_LOCI);
  if (!mma6_16KcOnSim()) mma6_19SendBinaryUpdateReq(MMA_FILE_KC);
  if (v_mma_ChkPdnOrReset != 0 && v_mma_UpdateStatus == MMA_UPDATED)
    std::memcpy(a_mma_BaListForSim, a_mma_NeighbourCell, MMA_BA_LEN);
  if (!mma6_15BcchOnSim()) mma6_19SendBinaryUpdateReq(MMA_FILE_BCCH);
}

// The stored identity, area and key go first and RR is told afterwards. This does not touch the
// SIM: callers follow it with mma10_05UpdSimIfPresent so that the deletion reaches the card.
void mma10_10DelSimData() {
  mma2_04DelInformation(MMA_DEL_TMSI);
  mma2_04DelInformation(MMA_DEL_LAI);
  mma2_04DelInformation(MMA_DEL_KC);
  mma2_04DelInformation(MMA_DEL_CKSN);
  mma4_07CreateRrParaMsg(1);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
}

// ---- Common-table handlers ------------------------------------------------------------------

t_RtkState mma10_33ForbLaiTimerExpired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkTmmaForbLaiRunning = 0;
  mma3_28EraseForbLaiListAndRestartTimer();
  return nullptr;
}

t_RtkState mma10_12RrGetPlmnAbortReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  SendEmpty(PROCESS_RR, RR_GET_PLMN_ABORT_REQ);
  v_mma_GprsResumption = 1;
  mma8_06SendMmGmResumeReq();
  return nullptr;
}

t_RtkState mma10_16CapiRegUpdSelPlmnReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_WaitRrConImsiDet || state == s_mm_RegOrEmCall) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A1000u + mma11_14StateErrorIndex(state));
    return nullptr;
  }
  // The list length is in entries of three bytes, the size of a coded PLMN: 4 entries make 12
  // bytes.
  mma3_36MakePlmnListByPrefered(p_mma_RegUpdatePlmnList, static_cast<u16>(v_mma_RegUpdatePlmnListLen * 3));
  return nullptr;
}

t_RtkState mma10_17RejCapiSetPlmnModeReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma6_01CreateCapiSetPlmnMode();
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_SET_PLMN_MODE_CNF);
  return nullptr;
}

t_RtkState mma10_18AccCapiSetPlmnModeReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  mma2_06StopTimer(MMA_T3210);
  const t_RtkState state = mma11_15ActiveState();
  // The running update is given up by deactivating RR. In s_mm_LocUpdPending, GMM is also told
  // that there is no cell.
  if (state == s_mm_WaitRrConLocUpd || state == s_mm_WaitNetCmd || state == s_mm_WaitNetRelease) {
    SendEmpty(PROCESS_RR, RR_DEACT_REQ);
  } else if (state == s_mm_LocUpdPending) {
    SendEmpty(PROCESS_RR, RR_DEACT_REQ);
    mma8_04SendMmGmNoCellInd();
  }
  const u8 mode = v_mma_RegPlmnModeRequested;
  if (mode > 2) {
    mma6_01CreateCapiSetPlmnMode();
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_SET_PLMN_MODE_CNF);
    return nullptr;
  }
  v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  // Clearing the memory keeps the outcome of the new mode from being suppressed. The confirmation
  // is not sent here: v_mma_PlmnModeReqPending lets mma10_07SendReg or mma10_03SendNreg send it
  // once the outcome is known.
  v_mma_ChkRegSent = 0;
  v_mma_PlmnModeReqPending = 1;
  if (state == s_mm_IdleUpdated || state == s_mm_IdleNotUpdated) {
    mma2_06StopTimer(MMA_T3211);
  } else if (state == s_mm_RandAccFailled) {
    v_mma_ChkSpecProc = 0;
    mma2_06StopTimer(MMA_T3213);
  } else if (state == s_mm_IdlePlmnNotAllow) {
    UnparkUpdateStatus();
  }
  // Modes 1 and 2 are manual, with 2 aiming at the home PLMN. The user's choice overrides earlier
  // area bans, so the current area leaves the forbidden list and RR's list is reset.
  // v_mma_ManualRegistration at 1 lets a failure lead back to the last accepted registration.
  if (mode != 0) {
    v_mma_RegMode = 1;
    v_mma_ManualRegistration = 1;
    if (state == s_mm_IdleLaNotAllow) mma3_45RemoveLaiFromForbLaiList(a_mma_Lai);
    SendEmpty(PROCESS_RR, RR_RESET_FORB_LAI_REQ);
    mma2_06StopTimer(MMA_TMMA_HPLMN);
    return mma11_04RrActiv(mode == 2 ? MMA_ACTIV_MANUAL_HOME : MMA_ACTIV_MANUAL);
  }
  // 255 ends any manual attempt, as the failure paths test for 1. Automatic mode begins with the
  // home PLMN.
  v_mma_ManualRegistration = 255;
  SendRrAct(k_ActHome);
  v_mma_RegistrationType = 2;
  v_mma_RegMode = 0;
  return s_mm_WaitRrActiveReg;
}

t_RtkState mma10_19RejCapiRegAvailPlmnReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma6_02CreateCapiAvailPlmnCnf(2);
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_AVAIL_PLMN_CNF);
  return nullptr;
}

t_RtkState mma10_20AccCapiRegAvailPlmnReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // v_mma_HPLMNOrHigherPriorityPLMN_OnGoing is 27 while a background search is out at RR, 1 while
  // its result is acted on, and 0 otherwise. At 1 the user is refused; at 27 only the wish is
  // noted, as a second RR_GET_PLMN_REQ is not needed.
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 1) return mma10_19RejCapiRegAvailPlmnReq(pp_Obj);
  v_mma_UserPlmnSearchOnGoing = 1;
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 27) return nullptr;  // the running search answers the user too
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_RandAccFailled) v_mma_ChkSpecProc = 0;
  if (state == s_mm_WaitRrActiveReg) ParkUpdateStatus();
  v_mma_SuspendForManualSearching = 1;
  mma8_05SendMmGmSuspendReq();
  mma4_10CreateRrGetPlmnMsg();
  mma7_01PmbP0(PROCESS_RR, RR_GET_PLMN_REQ);
  return nullptr;
}

t_RtkState mma10_21DoNothing(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (InState(s_mm_UpdinfReading)) v_mma_ChkStkRefreshStart = 0;
  return nullptr;
}

t_RtkState mma10_22MobiSapBinaryUpdErr(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (p_mma_InFsmMsgPtr == nullptr) return nullptr;
  // The first body byte names the file. An empty body yields 0, so a truncated answer still goes
  // through the switch without reading past the message.
  const u8 id = BodyLength(p_mma_InFsmMsgPtr) >= 1 ? Body(p_mma_InFsmMsgPtr)[0] : 0;
  switch (id) {
    case MMA_FILE_KC:
    case MMA_FILE_BCCH:
    case MMA_FILE_FPLMN:
    case MMA_FILE_LOCI:
    case MOBI_SAP_GSM_ALGO_INDEX:
      mma7_03PrmP0(PROCESS_SPN, CAPI_REG_SIM_ERROR_IND);
      break;
    default:
      // The SIM access process's answer names a request MM never made: outside
      // input, reported and dropped.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A1600u + id);
      break;
  }
  return nullptr;
}

t_RtkState mma10_26RrAbortCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_WaitAbortCnf = 0;
  return nullptr;
}

t_RtkState mma10_27CapiRejectSimRefreshReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr) return nullptr;
  const t_RtkState state = mma11_15ActiveState();
  // Must be read before the transmitter is overwritten below, since afterwards the message would
  // look like MM's own in every case.
  const bool fromMm = Rtk_IdentityProcess(m->s_Transmitter) == PROCESS_MM;
  if (state == s_mm_WaitRrConImsiDet || state == s_mm_MmConActive) {
    // Kept, marked as MM's own, and put back when RR is active again.
    if (fromMm) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A1B00);
    // The comparison with m keeps a message that is already stored from being released just before
    // it is stored again. The link taken next is the reference that the kept pointer owns.
    if (p_mma_KeptRefreshMsgPtr != nullptr && p_mma_KeptRefreshMsgPtr != m) RtkReleaseMemory(p_mma_KeptRefreshMsgPtr);
    RtkLinkMemory(m);
    m->s_Transmitter = Rtk_Identity(0, PROCESS_MM);
    p_mma_KeptRefreshMsgPtr = m;
    if (fromMm) return nullptr;
  }
  // Only a foreign requester gets an answer. A reposted refresh carries MM as its transmitter, so
  // the supervisor is not told a second time.
  if (!fromMm) {
    mma6_06CreateCapiRegStartInd(1);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
  }
  return nullptr;
}

t_RtkState mma10_25CapiRejectRegistrationReq(t_RtkObject* pp_Obj) { return mma10_27CapiRejectSimRefreshReq(pp_Obj); }

t_RtkState mma10_28CapiRejectRegistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma10_03SendNreg(254);
  return nullptr;
}

void mma11_17RepostKeptRefresh() {
  t_MsgHeader* m = p_mma_KeptRefreshMsgPtr;
  if (m == nullptr) return;
  // The slot is emptied before sending, because the message now belongs to the receiver. MM may
  // keep the same message again if it meets it in a state that cannot take it.
  p_mma_KeptRefreshMsgPtr = nullptr;
  m->s_Transmitter = Rtk_Identity(0, PROCESS_MM);
  m->s_Receiver = Rtk_Identity(0, PROCESS_MM);
  Rtk05_10SendFilledMsgToProcess(m);
}

t_RtkState mma10_31GoBackLastPlmn(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3210);
  v_mma_AttemptCounter = 0;
  mma2_06StopTimer(MMA_T3240);
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_WaitRrConLocUpd || state == s_mm_WaitNetCmd || state == s_mm_WaitNetRelease ||
      state == s_mm_LocUpdRejected) {
    SendEmpty(PROCESS_RR, RR_DEACT_REQ);
    if (mma11_16GprsCondition()) {
      v_mma_GprsResumption = 1;
      mma8_06SendMmGmResumeReq();
    }
  } else if (state == s_mm_LocUpdPending) {
    SendEmpty(PROCESS_RR, RR_DEACT_REQ);
    mma8_04SendMmGmNoCellInd();
  }
  // The return follows the mode of the last accepted update: automatic needs only the registration
  // type, manual needs the PLMN itself. The first three bytes of a LAI are the PLMN, so the area
  // code is left out.
  if (v_mma_LastRegMode == 0) {
    v_mma_RegistrationType = 2;
    v_mma_RegMode = 0;
  } else {
    std::memcpy(&s_mma_ManualPlmn, a_mma_LaiLastLuAccepted, 3);
  }
  SendRrAct(k_ActLastLai);
  return s_mm_WaitRrActiveReg;
}

// ---- PLMN selection and searches (mma11) -----------------------------------------------------

t_RtkState mma11_04RrActiv(u8 vp_Mode) {
  // A new selection starts with a fresh count, so failures on the previous PLMN do not use up
  // attempts on the next. The mode then fixes registration mode, type and RR reason together; type
  // 1 also keeps the home search timer off in HplmnTimerAfterUpdate.
  v_mma_AttemptCounter = 0;
  switch (vp_Mode) {
    case MMA_ACTIV_AUTOMATIC:
      v_mma_RegMode = 0;
      v_mma_RegistrationType = 0;
      SendRrAct(k_ActList);
      break;
    case MMA_ACTIV_MANUAL:
      v_mma_RegMode = 1;
      v_mma_RegistrationType = 1;
      SendRrAct(k_ActManual);
      break;
    case MMA_ACTIV_MANUAL_HOME:
      v_mma_RegMode = 1;
      v_mma_RegistrationType = 1;
      SendRrAct(k_ActHome);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0B0404);
      break;
  }
  return s_mm_WaitRrActiveReg;
}

t_RtkState mma11_05TimerToReturnHplmnExpired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_IdleNoImsi) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0B0500u + mma11_14StateErrorIndex(state));
    return nullptr;
  }
  v_mma_ChkTmmaHplmnRunning = 0;
  // At home, or in manual mode, there is nothing better to look for, and the timer is left
  // stopped. Otherwise it is restarted even when a user search prevents a background one.
  if (mma0_22HomePlmn() || v_mma_RegMode != 0) return nullptr;
  if (v_mma_UserPlmnSearchOnGoing == 0) {
    mma4_10CreateRrGetPlmnMsg();
    mma7_01PmbP0(PROCESS_RR, RR_GET_PLMN_REQ);
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 27;
  }
  mma2_05StartTimer(MMA_TMMA_HPLMN);
  return nullptr;
}

t_RtkState mma11_06RrGetPlmnCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (p_mma_InFsmMsgPtr != nullptr)
    mma3_35UpdatePlmnListByPossible(Body(p_mma_InFsmMsgPtr), BodyLength(p_mma_InFsmMsgPtr), true);
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 27) {
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 1;
    // A user who joined a running background search did not suspend GMM, so only the reply is due.
    // If the flag is set, GMM has to be resumed too.
    if (v_mma_SuspendForManualSearching != 0) {
      EndUserSearch(0);
    } else {
      AnswerUserSearch(0);
    }
  }
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 1) {
    T_plmn_selected better{};
    // The PLMN found serves only as a yes or no, as RR selects again from the list. When one
    // exists, the marker stays at 1 during the activation; otherwise it returns to 0 and MM stays
    // where it is.
    if (mma0_38FindHigherPriorityPlmn(&s_mma_Plmn, &better) != 0) {
      s_mma_VPlmnInitial = s_mma_Plmn;
      SendRrAct(k_ActList);
      return s_mm_WaitRrActiveReg;
    }
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
    return nullptr;
  }
  EndUserSearch(0);
  return nullptr;
}

t_RtkState mma11_07RrgetPlmnRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 27) {
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 1;
    if (v_mma_SuspendForManualSearching != 0) {
      EndUserSearch(2);
    } else {
      AnswerUserSearch(2);
    }
  }
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 1) {
    RestartHplmnAfterReject();
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
    return nullptr;
  }
  EndUserSearch(2);
  return nullptr;
}

t_RtkState mma11_10RrgetHPlmnRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_IdleNoImsi) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0B0A00u + mma11_14StateErrorIndex(state));
    return nullptr;
  }
  RestartHplmnAfterReject();
  return nullptr;
}

t_RtkState mma11_11OtherwiseEvent(t_RtkObject* pp_Obj) {
  // The code packs the state and the event into one number: state index 3 with event 0x0012 gives
  // 0x0D830012. The object is read directly, without Take, so p_mma_InFsmMsgPtr is left unchanged.
  u16 low = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    low = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message != nullptr) {
    low = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  }
  const u32 index = mma11_14StateErrorIndex(mma11_15ActiveState());
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D800000u + (index << 16) + low);
  return nullptr;
}
