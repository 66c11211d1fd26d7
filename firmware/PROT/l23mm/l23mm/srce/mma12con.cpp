// MM connections for call control, supplementary services and short messages
// (GSM 04.08 4.5): the CM requests in every state (started, saved or refused),
// the establishment on a new RR connection (s_mm_WaitRrConMmCon), the active
// connections (s_mm_MmConActive) with CM SERVICE ACCEPT, REJECT and ABORT,
// ciphering as the acceptance, further connections on the same RR connection,
// and the re-establishment after a radio link failure (s_mm_WaitForReest).
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
// RR_ACT_REQ reason: the current PLMN.
constexpr u8 k_ActCurrent = 6;

void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}
u16 BodyLength(const t_MsgHeader* pp_Msg) {
  return pp_Msg != nullptr && pp_Msg->v_Length > k_Header ? static_cast<u16>(pp_Msg->v_Length - k_Header) : 0;
}
u8* Body(t_MsgHeader* pp_Msg) { return reinterpret_cast<u8*>(pp_Msg) + k_Header; }
u16 Op(const t_MsgHeader* pp_Msg) { return pp_Msg != nullptr ? pp_Msg->v_OperationType : 0; }

bool ClassBRequested() { return v_mma_RegAllowedState == 4 || v_mma_RegAllowedState == 5; }

void SendDataReq(u8 vp_Kind) {
  mma4_05CreateRrDataMsg(vp_Kind);
  if (p_mma_OutFsmMsgPtr != nullptr) mma7_01PmbP0(PROCESS_RR, RR_DATA_REQ);
}
void SendStatusIfPending() {
  if (mma3_26StatusToSent()) SendDataReq(MMA_BUILD_MM_STATUS);
}
void SendStatus(u8 vp_Cause) {
  v_mma_MmStatus = vp_Cause;
  SendDataReq(MMA_BUILD_MM_STATUS);
}
void SendNewLaParam() {
  mma4_07CreateRrParaMsg(0);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
}
t_RtkState Reactivate() {
  mma4_03CreateRrActMsg(k_ActCurrent);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
  return s_mm_WaitRrActiveReg;
}
t_RtkState ToWaitNetRelease() {
  mma2_05StartTimer(MMA_T3240);
  return s_mm_WaitNetRelease;
}

// The TI/PD octet of the request being handled (MMCM_* bodies start with it).
bool RequestTiPd(u8* pp_TiPd) {
  if (BodyLength(p_mma_InFsmMsgPtr) < 1) return false;
  *pp_TiPd = Body(p_mma_InFsmMsgPtr)[0];
  return true;
}
u8& Entry(u8 vp_TiPd) { return a_mma_Ctable[vp_TiPd & 0x0F][vp_TiPd >> 4]; }

bool SavedTiPd(u8* pp_TiPd) {
  if (BodyLength(p_mma_SavedEstMsgPtr) < 1) return false;
  *pp_TiPd = Body(p_mma_SavedEstMsgPtr)[0];
  return true;
}
bool Outstanding() { return v_mma_ChkEstInWork != 0 && p_mma_SavedEstMsgPtr != nullptr; }
bool SavedIsReest() { return Op(p_mma_SavedEstMsgPtr) == MMCM_REEST_REQ; }

// The kind of CM SERVICE REQUEST for a protocol discriminator (0xFF: none).
u8 KindOfPd(u8 vp_Pd) {
  switch (vp_Pd) {
    case 3:
      return MMA_BUILD_CM_SERV_CALL;
    case 9:
      return MMA_BUILD_CM_SERV_SMS;
    case 11:
      return MMA_BUILD_CM_SERV_SS;
    default:
      return 0xFF;
  }
}

// The answer to the requester of the message being handled: MMCM_REL_IND with
// exactly this cause.
void Refuse(u8 vp_Cause) {
  u8 tipd = 0;
  if (!RequestTiPd(&tipd)) return;
  mma5_11SendMmCmRelInd(tipd, vp_Cause);
}

// Every connection released, and the requester of the message being handled
// answered too when it holds none.
void ReleaseAllAndRequester(u8 vp_Cause) {
  u8 tipd = 0;
  const bool requester = RequestTiPd(&tipd) && Entry(tipd) == MMA_CT_FREE;
  mma5_05MmCmRelIndToAll(vp_Cause, 0);
  if (requester) mma5_11SendMmCmRelInd(tipd, vp_Cause);
}

// A CM SERVICE REQUEST of this kind on the RR connection that exists; the request saved.
void StartOnConnection(u8 vp_Kind) {
  mma1_07SaveEstMes();
  v_mma_ServType = vp_Kind;
  v_mma_ChkEstInWork = 1;
  v_mma_ChkCmPend = 0;
  SendDataReq(vp_Kind);
  mma2_05StartTimer(MMA_T3230);
}

// A new RR connection for the request being handled.
t_RtkState StartNew(u8 vp_Kind) {
  v_mma_ServType = vp_Kind;
  mma10_02MmCmEstReqWorking(vp_Kind);
  return s_mm_WaitRrConMmCon;
}

// The layer-3 message of an RR_DATA_IND, bounded by the primitive's length.
T_l3_message* DataInd() {
  const u16 n = BodyLength(p_mma_InFsmMsgPtr);
  if (n < 2 + 2) return nullptr;
  auto* l3 = reinterpret_cast<T_l3_message*>(Body(p_mma_InFsmMsgPtr));
  const u16 room = static_cast<u16>(n - 2);
  if (l3->length > room) l3->length = static_cast<u8>(room > 255 ? 255 : room);
  if (l3->length > sizeof l3->msg) l3->length = sizeof l3->msg;
  return l3->length >= 2 ? l3 : nullptr;
}

const T_rr_act_cnf* ActBody() {
  return BodyLength(p_mma_InFsmMsgPtr) >= sizeof(T_rr_act_cnf)
             ? reinterpret_cast<const T_rr_act_cnf*>(Body(p_mma_InFsmMsgPtr))
             : nullptr;
}

// RR_ACT_REJ after the connection: the possible PLMNs merged, the next PLMN asked for.
t_RtkState NoCellAfterConnection(u32 vp_ModeError, bool vp_ByStatus) {
  const bool found = mma6_12PlmnFound();
  if (BodyLength(p_mma_InFsmMsgPtr) >= sizeof(T_rr_act_rej)) {
    const auto* rej = reinterpret_cast<const T_rr_act_rej*>(Body(p_mma_InFsmMsgPtr));
    mma3_35UpdatePlmnListByPossible(reinterpret_cast<const u8*>(rej->possible_plmn), sizeof rej->possible_plmn, false);
  }
  mma2_06StopTimer(MMA_T3230);
  v_mma_ChkReestInWork = 0;
  mma5_05MmCmRelIndToAll(15, 0);
  if (mma11_16GprsCondition()) mma8_04SendMmGmNoCellInd();
  mma10_03SendNreg(found ? 11 : 255);
  if (vp_ByStatus && v_mma_UpdateStatus == MMA_NOT_REGISTERED) return found ? s_mm_RegOrEmCall : s_mm_WaitRrActiv;
  if (vp_ByStatus && v_mma_ChkImsidet != 0) {
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  switch (v_mma_RegMode) {
    case 0:
      return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
    case 1:
      return mma11_04RrActiv(MMA_ACTIV_MANUAL);
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_ModeError);
      return nullptr;
  }
}

}  // namespace

// ---- Confirmation, CM SERVICE REJECT and ABORT --------------------------------------------------

t_RtkState mma12_10ConfirmConnection(bool vp_WaitNetCmd) {
  mma2_06StopTimer(MMA_T3230);
  u8 tipd = 0;
  if (Outstanding() && SavedTiPd(&tipd)) {
    if (!SavedIsReest() && Entry(tipd) != MMA_CT_INTERRUPTED) {
      Entry(tipd) = vp_WaitNetCmd ? MMA_CT_ACTIVE_MO : MMA_CT_ACTIVE;
      mma5_02MmCmEstCnf();
    } else {
      mma5_03MmCmReestCnfToAll();
      v_mma_ChkEstInWork = 0;
    }
  }
  v_mma_ChkReestInWork = 0;
  SendStatusIfPending();
  return s_mm_MmConActive;
}

t_RtkState mma11_09CmServRej(const T_l3_message* pp_Msg) {
  if (!Outstanding()) return nullptr;
  mma2_06StopTimer(MMA_T3230);
  v_mma_ChkVlrError = 0;
  const u8 cause = pp_Msg->length > 2 ? pp_Msg->msg[2] : 111;
  if (cause == 4 || cause == 6) {
    // IMSI unknown in VLR / illegal ME (GSM 04.08 4.5.1.1): the registration is lost.
    v_mma_UpdateStatus = cause == 4 ? MMA_NOT_UPDATED : MMA_IMSI_INVALID;
    v_mma_ChkVlrError = cause;
    mma10_10DelSimData();
    mma10_05UpdSimIfPresent();
  }
  SendStatusIfPending();
  if (v_mma_ChkVlrError == 0 && !SavedIsReest()) {
    u8 tipd = 0;
    SavedTiPd(&tipd);
    mma5_11SendMmCmRelInd(tipd, cause == 16 ? 16 : 6);
    mma1_08RelSavedEstMes();
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 0;
    if (mma1_17GetNbConnectionsExceptSavedOne() > 0) return s_mm_MmConActive;
    return ToWaitNetRelease();
  }
  mma5_05MmCmRelIndToAll(6, 0);
  return ToWaitNetRelease();
}

t_RtkState mma11_08AbortMsg(const T_l3_message* pp_Msg) {
  mma5_05MmCmRelIndToAll(15, 0);
  mma2_06StopTimer(MMA_T3230);
  const u8 cause = pp_Msg->length > 2 ? pp_Msg->msg[2] : 111;
  if (cause == 6) {
    v_mma_UpdateStatus = MMA_IMSI_INVALID;
    mma10_10DelSimData();
    mma10_05UpdSimIfPresent();
    mma10_03SendNreg(6);
  } else if (cause != 17) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0B0800u | cause);
  }
  return ToWaitNetRelease();
}

t_RtkState mma12_11NetworkOpensConnection(T_l3_message* pp_Msg, bool vp_WaitNetCmd) {
  const u8 tipd = static_cast<u8>(pp_Msg->msg[0] ^ 0x80);  // the network's TI flag turned to ours
  Entry(tipd) = MMA_CT_ACTIVE;
  // T3240 also runs in WaitNetCmd on the link of a packet access.
  if (vp_WaitNetCmd) mma2_06StopTimer(MMA_T3211);
  mma2_06StopTimer(MMA_T3240);
  mma5_01CreateMmCmDataMsg(MMCM_EST_IND);
  v_mma_SendMmCmCsConnectionRelInd = 1;
  if (!vp_WaitNetCmd && v_mma_ChkCmPend != 0 && p_mma_SavedEstMsgPtr != nullptr) {
    // The request saved during the release is served on this connection.
    v_mma_ChkCmPend = 0;
    v_mma_ChkIncomingCall = 0;
    v_mma_ChkEstInWork = 1;
    SendDataReq(v_mma_ServType);
    mma2_05StartTimer(MMA_T3230);
  }
  return s_mm_MmConActive;
}

// After a CM SERVICE REJECT 4 or 6, RR idle again: a new registration or no IMSI.
t_RtkState mma12_12AfterVlrReject() {
  v_mma_ChkVlrError = 0;
  if (v_mma_UpdateStatus != MMA_IMSI_INVALID) {
    mma10_03SendNreg(4);
    if (v_mma_Nmo == 0 && (v_mma_CurrentService == 4 || v_mma_CurrentService == 5) && v_mma_GmmActivated == 1) {
      v_mma_CombinedImsiAttach = 1;
      mma8_02SendMmGmAttachReq();
      v_mma_GprsResumption = 1;
      mma8_06SendMmGmResumeReq();
      mma8_07SendMmGmLauReq();
      return s_mm_LocUpdPending;
    }
    mma10_11StartLocUpd(MMA_LU_NORMAL);
    return s_mm_WaitRrConLocUpd;
  }
  if (mma11_16GprsCondition()) {
    if (v_mma_Nmo == 255)
      mma8_04SendMmGmNoCellInd();
    else
      mma8_03SendMmGmCellInd();
    mma8_06SendMmGmResumeReq();
    mma8_01CreateAndSendMmGmDetachReqMsg(5, 2, 6);
  }
  v_mma_CurrentService = 0;
  return s_mm_IdleNoImsi;
}

// ---- CM requests in the idle, limited-service and registration states --------------------------

t_RtkState mma12_01MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0;
  if (!RequestTiPd(&tipd)) return nullptr;
  const t_RtkState state = mma11_15ActiveState();
  const u8 kind = KindOfPd(tipd & 0x0F);
  if (kind == 0xFF) {
    // The CM router routes only call control, SS and SMS here.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0A1705);
    return nullptr;
  }
  if (state == s_mm_IdleUpdated) return StartNew(kind);
  if (state == s_mm_IdleNotUpdated) {
    mma10_23SaveMmCmEstReq(0);
    v_mma_AttemptCounter = 0;
    if (v_mma_Nmo == 0 && (v_mma_CurrentService == 4 || v_mma_CurrentService == 5) && v_mma_GprsAttCounter < 4 &&
        v_mma_GmmActivated == 1) {
      mma2_06StopTimer(MMA_T3211);
      mma8_07SendMmGmLauReq();
      return s_mm_LocUpdPending;
    }
    mma10_11StartLocUpd(MMA_LU_NORMAL);
    return s_mm_WaitRrConLocUpd;
  }
  if (state == s_mm_LocUpdPending) {
    if (v_mma_UpdateStatus == MMA_UPDATED)
      mma10_23SaveMmCmEstReq(0);
    else
      Refuse(10);
    mma8_07SendMmGmLauReq();
    return nullptr;
  }
  u8 cause = 10;
  if (state == s_mm_WaitRrActiv) cause = 11;
  if (state == s_mm_WaitRrActiveReg || state == s_mm_UpdinfReading) cause = 2;
  if (state == s_mm_IdleNoImsi) cause = 4;
  if (state == s_mm_IdleLaNotAllow) cause = 13;
  if (state == s_mm_IdlePlmnNotAllow) cause = 1;
  Refuse(cause);
  return nullptr;
}

t_RtkState mma12_02MmCmEstEmReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_UpdinfReading) {
    Refuse(2);
    return nullptr;
  }
  if (state == s_mm_WaitRrActiv) {
    mma10_23SaveMmCmEstReq(2);
    return nullptr;
  }
  if (state == s_mm_IdleNoService) {
    if (v_mma_ChkEcCellPresent == 0) {
      Refuse(10);
      return nullptr;
    }
    mma10_23SaveMmCmEstReq(2);
    return Reactivate();
  }
  return mma10_24MmCmEstEmReq(pp_Obj);
}

t_RtkState mma12_03MmCmReestReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const t_RtkState state = mma11_15ActiveState();
  if (state == s_mm_IdleUpdated || (state == s_mm_LocUpdPending && v_mma_UpdateStatus == MMA_UPDATED)) {
    if (mma1_04ReestPossible()) return StartNew(MMA_BUILD_CM_REEST);
    ReleaseAllAndRequester(9);
    return nullptr;
  }
  if (state == s_mm_IdleNotUpdated) {
    mma10_23SaveMmCmEstReq(1);
    v_mma_AttemptCounter = 0;
    mma10_11StartLocUpd(MMA_LU_NORMAL);
    return s_mm_WaitRrConLocUpd;
  }
  if (state == s_mm_LocUpdPending || state == s_mm_IdleNoImsi || state == s_mm_IdleLaNotAllow ||
      state == s_mm_IdlePlmnNotAllow) {
    ReleaseAllAndRequester(9);
    return nullptr;
  }
  Refuse(9);
  u8 tipd = 0;
  if (RequestTiPd(&tipd)) Entry(tipd) = MMA_CT_FREE;
  return nullptr;
}

// ---- s_mm_WaitRrConMmCon ----------------------------------------------------------------------------

t_RtkState mma29_01RrEstablishCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkReestInWork = 0;
  v_mma_RrEstabCnfReceived = 1;
  if (v_mma_ChkImsidet == 0) return s_mm_WaitNetCmd;
  mma5_05MmCmRelIndToAll(5, 0);
  mma2_06StopTimer(MMA_T3230);
  if (v_mma_ChkAtt != 0) {
    SendDataReq(MMA_BUILD_IMSI_DETACH);
    mma2_05StartTimer(MMA_T3220);
    return s_mm_WaitNetRelease;
  }
  mma10_05UpdSimIfPresent();
  return mma11_12Imsidetach();
}

t_RtkState mma29_02RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3230);
  v_mma_ChkReestInWork = 0;
  const u16 n = BodyLength(p_mma_InFsmMsgPtr);
  const u8 cause = n >= 2 ? Body(p_mma_InFsmMsgPtr)[1] : 0;
  if (cause == 1) {
    v_mma_ChkIncomingCall = 1;
  } else {
    v_mma_GprsResumption = 1;
    mma8_06SendMmGmResumeReq();
    v_mma_ChkGprsDedicatedMode = 1;
  }
  return s_mm_WaitNetCmd;
}

t_RtkState mma29_03RrReleaseInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3230);
  const u16 n = BodyLength(p_mma_InFsmMsgPtr);
  const u8 sapi = n > MMA_REL_SAPI ? Body(p_mma_InFsmMsgPtr)[MMA_REL_SAPI] : 0;
  const u8 reason = n > MMA_REL_REASON ? Body(p_mma_InFsmMsgPtr)[MMA_REL_REASON] : 0;
  mma3_24CheckRrRelInd(reason);
  if (v_mma_ChkImsidet != 0) {
    mma5_05MmCmRelIndToAll(5, 0);
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  mma5_05MmCmRelIndToAll(MMA_CAUSE_FROM_MESSAGE, 0);
  if (ClassBRequested() && v_mma_CurrentService != 3 && v_mma_GmmActivated == 1) mma9_02StGprsResumption();
  if (sapi != 3) {
    if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
    return mma11_01ContinueOnUpdateStatus(1);
  }
  if (mma1_17GetNbConnectionsExceptSavedOne() == 0) return ToWaitNetRelease();
  return nullptr;
}

t_RtkState mma29_04T3230Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3230Running = 0;
  v_mma_ChkReestInWork = 0;
  if (v_mma_ChkImsidet != 0) {
    mma5_05MmCmRelIndToAll(5, 0);
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  mma5_05MmCmRelIndToAll(7, 0);
  if (mma11_16GprsCondition() && v_mma_SuspendForManualSearching == 0) mma8_06SendMmGmResumeReq();
  return mma11_01ContinueOnUpdateStatus(1);
}

t_RtkState mma29_05RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (const T_rr_act_cnf* cnf = ActBody(); cnf != nullptr) mma3_21CheckSysInfo(cnf);
  v_mma_ChkReestInWork = 0;
  return nullptr;
}

t_RtkState mma29_06RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return NoCellAfterConnection(0x0D1D0704, true);
}

// The release of the outstanding request before the network answered: the RR
// connection is aborted; any other release as in the common table.
t_RtkState mma29_07MmCmRelReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0, saved = 0;
  if (RequestTiPd(&tipd) && Outstanding() && SavedTiPd(&saved) && saved == tipd) {
    mma1_08RelSavedEstMes();
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 0;
    mma2_06StopTimer(MMA_T3230);
    mma4_08CreateRrAbortMsg(1);
    mma7_01PmbP0(PROCESS_RR, RR_ABORT_REQ);
    v_mma_WaitAbortCnf = 1;
    return ToWaitNetRelease();
  }
  mma10_15MmCmRelReq(pp_Obj);
  return nullptr;
}

// ---- s_mm_MmConActive -----------------------------------------------------------------------------

t_RtkState mma15_01RrDataInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  T_l3_message* l3 = DataInd();
  if (l3 == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F0101);
    return nullptr;
  }
  const u8 pd = l3->msg[0] & 0x0F;
  if (pd == 3 || pd == 9 || pd == 11) {
    mma2_06StopTimer(MMA_T3212);
    const u8 tipd = static_cast<u8>(l3->msg[0] ^ 0x80);
    if (Entry(tipd) == MMA_CT_ACTIVE) {
      mma5_01CreateMmCmDataMsg(MMCM_DATA_IND);
      return nullptr;
    }
    Entry(tipd) = MMA_CT_ACTIVE;
    mma5_01CreateMmCmDataMsg(MMCM_EST_IND);
    v_mma_SendMmCmCsConnectionRelInd = 1;
    return nullptr;
  }
  if (pd != 5) {
    // Unknown protocol discriminators are ignored (GSM 04.08 8.2).
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F0103);
    return nullptr;
  }
  const u8 check = mma3_06MessageCheck(l3);
  if (check == MMA_MSG_ERRONEOUS) {
    SendDataReq(MMA_BUILD_MM_STATUS);
    return nullptr;
  }
  if (check != MMA_MSG_ACCEPTED) return nullptr;
  mma2_06StopTimer(MMA_T3212);
  switch (mma3_05MessageType(l3)) {
    case MMA_AUTHENTICATION_REJECT:
      mma5_05MmCmRelIndToAll(4, 0);
      mma2_06StopTimer(MMA_T3230);
      v_mma_ChkEstInWork = 0;
      v_mma_ChkAuthFailure = 1;
      v_mma_AuthRejectSide = 1;
      SendStatusIfPending();
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F0188);
      return ToWaitNetRelease();
    case MMA_AUTHENTICATION_REQUEST:
      mma3_12StCiphKeySeq(l3->msg[2] & 0x07);
      mma6_07CreateRunGsmAlgReq();
      return nullptr;
    case MMA_IDENTITY_REQUEST:
      SendDataReq(MMA_BUILD_IDENTITY_RESPONSE);
      SendStatusIfPending();
      return nullptr;
    case MMA_TMSI_REALLOCATION_COMMAND:
      if (mma0_07MobileIdent(l3) == 1)
        mma2_04DelInformation(MMA_DEL_TMSI);
      else
        mma3_19StTmsi(l3);
      mma3_15StLai(l3);
      mma10_05UpdSimIfPresent();
      SendDataReq(MMA_BUILD_TMSI_REALLOC_COMPLETE);
      SendNewLaParam();
      SendStatusIfPending();
      return nullptr;
    case MMA_MM_STATUS:
      SendStatusIfPending();
      return nullptr;
    case MMA_CM_SERVICE_ACCEPT:
      // Without an outstanding establishment (ciphering confirmed it already) it is ignored.
      if (Outstanding()) return mma12_10ConfirmConnection(false);
      return nullptr;
    case MMA_CM_SERVICE_REJECT:
      return mma11_09CmServRej(l3);
    case MMA_ABORT:
      return mma11_08AbortMsg(l3);
    default:
      break;
  }
  SendStatus(98);  // message type not compatible with the protocol state
  return nullptr;
}

t_RtkState mma15_02MmCmDataReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0;
  if (!RequestTiPd(&tipd)) return nullptr;
  u8& e = Entry(tipd);
  if (e == MMA_CT_FREE || e == MMA_CT_INTERRUPTED) {
    // No connection for this transaction: nothing is sent on the air for it.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F0207);
    return nullptr;
  }
  e = MMA_CT_ACTIVE;
  SendDataReq(MMA_BUILD_CM_RELAY);
  return nullptr;
}

t_RtkState mma15_03MmCmRelReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0;
  if (!RequestTiPd(&tipd)) return nullptr;
  u8 saved = 0;
  if ((Outstanding() || v_mma_ChkCmPend != 0) && SavedTiPd(&saved) && saved == tipd) {
    // The outstanding request withdrawn: its answer is no longer awaited.
    mma1_08RelSavedEstMes();
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 0;
    mma2_06StopTimer(MMA_T3230);
  } else {
    const bool unused = Entry(tipd) == MMA_CT_ACTIVE_MO;
    Entry(tipd) = MMA_CT_FREE;
    if (unused && mma1_17GetNbConnectionsExceptSavedOne() == 0) {
      // Confirmed but never used and the only one: the RR connection is aborted at once.
      mma4_08CreateRrAbortMsg(1);
      mma7_01PmbP0(PROCESS_RR, RR_ABORT_REQ);
      v_mma_WaitAbortCnf = 1;
      mma2_06StopTimer(MMA_T3230);
      return ToWaitNetRelease();
    }
  }
  if (mma1_17GetNbConnectionsExceptSavedOne() > 0) return nullptr;
  return ToWaitNetRelease();
}

t_RtkState mma15_04MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0, saved = 0;
  if (!RequestTiPd(&tipd)) return nullptr;
  if (Entry(tipd) != MMA_CT_FREE || (SavedTiPd(&saved) && saved == tipd)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F0407);
    return nullptr;
  }
  const u8 kind = KindOfPd(tipd & 0x0F);
  if (kind == 0xFF) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0A1705);
    return nullptr;
  }
  if (v_mma_ChkEstInWork != 0 || v_mma_ChkCmPend != 0 || v_mma_UpdateStatus != MMA_UPDATED) {
    Refuse(10);
    return nullptr;
  }
  StartOnConnection(kind);
  return nullptr;
}

// An emergency call on the connection. Another establishment outstanding is
// released (cause 8) so that the emergency call is served at once.
t_RtkState mma15_05MmCmEstEmReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if ((v_mma_ChkEstInWork != 0 || v_mma_ChkCmPend != 0) && p_mma_SavedEstMsgPtr != nullptr) {
    u8 saved = 0;
    if (SavedTiPd(&saved)) mma5_11SendMmCmRelInd(saved, 8);
    mma1_08RelSavedEstMes();
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 0;
    mma2_06StopTimer(MMA_T3230);
  }
  if (v_mma_ChkEcCellPresent == 0) {
    Refuse(10);
    return nullptr;
  }
  StartOnConnection(MMA_BUILD_CM_SERV_EMERGENCY);
  return nullptr;
}

t_RtkState mma15_06MmCmReestReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (mma1_04ReestPossible()) {
    if (v_mma_ChkEstInWork == 0) {
      StartOnConnection(MMA_BUILD_CM_REEST);
    } else {
      Refuse(8);
    }
    return nullptr;
  }
  ReleaseAllAndRequester(9);
  if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
  return mma11_01ContinueOnUpdateStatus(1);
}

t_RtkState mma15_07RrCiphInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (Outstanding() && v_mma_ChkIncomingCall == 0 && v_mma_ChkSpecProc == 0) return mma12_10ConfirmConnection(false);
  return nullptr;
}

t_RtkState mma15_08RrSyncInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma5_07MmCmSyncIndToAll();
  return nullptr;
}

t_RtkState mma15_09T3230Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3230Running = 0;
  if (Outstanding()) mma5_04CreateMmCmRelMsg(7, MMA_REL_SAVED_REQUEST);
  if (mma1_17GetNbConnectionsExceptSavedOne() > 0) return nullptr;
  return ToWaitNetRelease();
}

t_RtkState mma15_10RrAbortInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma5_06MmCmErrIndToAll();
  mma1_08RelSavedEstMes();
  mma2_06StopTimer(MMA_T3230);
  v_mma_ChkEstInWork = 0;
  v_mma_ChkCmPend = 0;
  v_mma_ChkReestInWork = 0;
  v_mma_ChkIncomingCall = 0;
  mma5_10SendMmCmCsConnectionRelInd();
  v_mma_RrAbortIndReceived = 1;
  return s_mm_WaitForReest;
}

t_RtkState mma15_11RrReleaseInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3230);
  const u16 n = BodyLength(p_mma_InFsmMsgPtr);
  const u8 sapi = n > MMA_REL_SAPI ? Body(p_mma_InFsmMsgPtr)[MMA_REL_SAPI] : 0;
  const u8 reason = n > MMA_REL_REASON ? Body(p_mma_InFsmMsgPtr)[MMA_REL_REASON] : 0;
  mma5_05MmCmRelIndToAll(MMA_CAUSE_FROM_MESSAGE, 1);
  if (sapi == 3) {
    if (mma1_17GetNbConnectionsExceptSavedOne() == 0) return ToWaitNetRelease();
    return nullptr;
  }
  mma3_24CheckRrRelInd(reason);
  mma5_10SendMmCmCsConnectionRelInd();
  if (mma11_16GprsCondition()) mma9_02StGprsResumption();
  if (Outstanding()) {
    // Asked for again when RR is idle.
    const u16 op = Op(p_mma_SavedEstMsgPtr);
    if (op == MMCM_REEST_REQ) {
      v_mma_ServType = MMA_BUILD_CM_REEST;
    } else if (op == MMCM_EST_REQ) {
      u8 tipd = 0;
      SavedTiPd(&tipd);
      v_mma_ServType = KindOfPd(tipd & 0x0F);
    } else {
      v_mma_ServType = MMA_BUILD_CM_SERV_EMERGENCY;
    }
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 1;
  }
  return s_mm_WaitNetRelease;
}

t_RtkState mma15_12CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  v_mma_ChkEstInWork = 0;
  v_mma_ChkImsidet = 1;
  mma2_06StopTimer(MMA_T3230);
  mma5_05MmCmRelIndToAll(5, 0);
  mma10_05UpdSimIfPresent();
  if (v_mma_ChkAtt != 0 && v_mma_UpdateStatus == MMA_UPDATED) {
    SendDataReq(MMA_BUILD_IMSI_DETACH);
    mma2_05StartTimer(MMA_T3220);
  } else {
    mma4_08CreateRrAbortMsg(0);
    mma7_01PmbP0(PROCESS_RR, RR_ABORT_REQ);
    v_mma_WaitAbortCnf = 1;
  }
  return s_mm_WaitNetRelease;
}

// A change of the requested service during a call.
t_RtkState mma15_13CapiRegRegistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  mma9_03StCapiServiceRequested();
  switch (v_mma_RegAllowedState) {
    case 1:
      mma6_31CreateCapiStateIndNoChange(1);
      mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
      v_mma_ClassBReqDuringCall = 0;
      mma8_01CreateAndSendMmGmDetachReqMsg(5, 1, 5);
      break;
    case 4:
    case 5:
      mma6_31CreateCapiStateIndNoChange(1);
      mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
      v_mma_ClassBReqDuringCall = 1;
      break;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0F1608);
      break;
  }
  return nullptr;
}

// ---- s_mm_WaitForReest ------------------------------------------------------------------------------

t_RtkState mma24_01MmCmReestReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (mma1_04ReestPossible()) return StartNew(MMA_BUILD_CM_REEST);
  ReleaseAllAndRequester(9);
  return mma11_01ContinueOnUpdateStatus(1);
}

t_RtkState mma24_02MmCmRelReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  u8 tipd = 0;
  if (!RequestTiPd(&tipd)) return nullptr;
  Entry(tipd) = MMA_CT_FREE;
  if (mma1_17GetNbConnectionsExceptSavedOne() > 0) return nullptr;
  if (v_mma_RrAbortIndReceived != 0) return s_mm_WaitNetRelease;
  return mma11_01ContinueOnUpdateStatus(1);
}

// The cell after the failure: the connections wait for their entities while
// the location area is unchanged, a new or forbidden area ends them.
t_RtkState mma24_05RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const T_rr_act_cnf* cnf = ActBody();
  if (cnf == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D180500);
    return nullptr;
  }
  const u8 old_nmo = v_mma_Nmo;
  mma3_21CheckSysInfo(cnf);
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;
  if (!ClassBRequested() || v_mma_CurrentService == 3) {
    mma10_07SendReg();
    return nullptr;
  }
  const bool forbidden = mma3_29ForbLaiList();
  const bool new_lai = mma0_05LaiDiffLastAccepted();
  switch (v_mma_Nmo) {
    case 0:
    case 1:
      if (v_mma_GmmActivated == 0) {
        if (v_mma_Nmo == 0) mma5_05MmCmRelIndToAll(2, 0);
        mma9_03StCapiServiceRequested();
        mma2_06StopTimer(MMA_T3211);
        mma2_06StopTimer(MMA_T3212);
        return Reactivate();
      }
      if (forbidden) {
        mma5_05MmCmRelIndToAll(13, 0);
        mma10_03SendNreg(12);
        mma8_03SendMmGmCellInd();
        return s_mm_IdleLaNotAllow;
      }
      if (v_mma_Nmo == 0) {
        if (old_nmo != 0) mma8_02SendMmGmAttachReq();
        mma2_06StopTimer(MMA_T3211);
        mma2_06StopTimer(MMA_T3212);
        if (!new_lai) return nullptr;
        mma5_05MmCmRelIndToAll(2, 0);
        if (v_mma_CurrentService == 2) {
          mma10_11StartLocUpd(MMA_LU_NORMAL);
          return s_mm_WaitRrConLocUpd;
        }
        mma8_03SendMmGmCellInd();
        mma8_06SendMmGmResumeReq();
        mma8_07SendMmGmLauReq();
        return s_mm_LocUpdPending;
      }
      if (new_lai || old_nmo == 0) {
        mma5_05MmCmRelIndToAll(2, 0);
        mma10_11StartLocUpd(MMA_LU_NORMAL);
        return s_mm_WaitRrConLocUpd;
      }
      mma8_03SendMmGmCellInd();
      mma10_07SendReg();
      return nullptr;
    case 2:
    case 255:
      if (forbidden) {
        mma5_05MmCmRelIndToAll(v_mma_Nmo == 255 ? 3 : 2, 0);
        mma10_03SendNreg(12);
        if (v_mma_Nmo == 255)
          mma8_04SendMmGmNoCellInd();
        else
          mma8_03SendMmGmCellInd();
        return s_mm_IdleLaNotAllow;
      }
      if (new_lai || old_nmo == 0) {
        mma5_05MmCmRelIndToAll(2, 0);
        mma10_11StartLocUpd(MMA_LU_NORMAL);
        return s_mm_WaitRrConLocUpd;
      }
      if (v_mma_Nmo == 255)
        mma8_04SendMmGmNoCellInd();
      else
        mma8_03SendMmGmCellInd();
      mma10_07SendReg();
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D180508);
      mma10_07SendReg();
      return nullptr;
  }
}

t_RtkState mma24_06RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return NoCellAfterConnection(0x0D180304, false);
}

t_RtkState mma24_07RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma5_05MmCmRelIndToAll(12, 0);
  v_mma_ChkGprsDedicatedMode = 1;
  return s_mm_WaitNetCmd;
}

t_RtkState mma24_08CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  v_mma_ChkImsidet = 1;
  mma5_05MmCmRelIndToAll(5, 0);
  mma10_05UpdSimIfPresent();
  if (mma11_16GprsCondition() && v_mma_Nmo == 0) {
    mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
    return s_mm_ImsiDetachPending;
  }
  if (v_mma_ChkAtt != 0 && v_mma_UpdateStatus == MMA_UPDATED) {
    if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
    mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
    mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
    mma2_05StartTimer(MMA_T3220);
    return s_mm_WaitRrConImsiDet;
  }
  return mma11_12Imsidetach();
}

t_RtkState mma24_09MmGmDetachCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_GmmActivated = 0;
  v_mma_GmmSuspended = 0;
  mma5_05MmCmRelIndToAll(13, 0);
  return Reactivate();
}

// ---- s_mm_WaitNetCmd ------------------------------------------------------------------------------

// Ciphering started counts as the service acceptance unless a location update
// or an incoming call runs on the connection.
t_RtkState mma16_06RrCiphInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (v_mma_ChkSpecProc != 0 || v_mma_ChkIncomingCall != 0 || !Outstanding()) return nullptr;
  return mma12_10ConfirmConnection(true);
}

// ---- s_mm_LocUpdRejected: the class-B look at the new cell ---------------------------------------

t_RtkState mma14_10ClassBCellAfterReject() {
  if (!ClassBRequested() || v_mma_CurrentService == 3) return nullptr;
  switch (v_mma_Nmo) {
    case 0:
    case 1:
      if (v_mma_GmmActivated == 0) {
        mma8_02SendMmGmAttachReq();
        mma9_03StCapiServiceRequested();
        return Reactivate();
      }
      mma8_03SendMmGmCellInd();
      return nullptr;
    case 255:
      if (v_mma_GmmActivated == 1) mma8_04SendMmGmNoCellInd();
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) {
        mma9_03StCapiServiceRequested();
        mma8_02SendMmGmAttachReq();
        return Reactivate();
      }
      return nullptr;
    case 2:
      if (v_mma_CurrentService == 4) {
        // The cell carries no combined service: GPRS detached, circuit-switched kept.
        mma8_03SendMmGmCellInd();
        mma8_06SendMmGmResumeReq();
        mma8_01CreateAndSendMmGmDetachReqMsg(1, 0, 0);
        v_mma_CurrentService = 2;
        return nullptr;
      }
      if (v_mma_CurrentService == 2) {
        mma8_03SendMmGmCellInd();
        return nullptr;
      }
      if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(10);
      if (v_mma_GmmActivated == 0) mma8_02SendMmGmAttachReq();
      return Reactivate();
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0E0208);
      return nullptr;
  }
}
