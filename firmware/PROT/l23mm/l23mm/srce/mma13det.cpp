// MM IMSI detach and deregistration (GSM 04.08 4.3.4): the detach entry, the
// state s_mm_WaitRrConImsiDet (T3220 bounds the IMSI DETACH INDICATION) and
// the handling of CAPI_REG_DEREGISTRATION_REQ by each state, so that every
// request gets exactly one CAPI_REG_DEREGISTRATION_CNF.
#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}

// Decodes the request (the requested registration, power-down or reset, SIM
// present) and marks the IMSI detach as wanted.
void Decode() {
  mma3_34DecodeCapiMsg();
  v_mma_ChkImsidet = 1;
}

// The IMSI DETACH INDICATION in a new RR connection, bounded by T3220.
t_RtkState SendImsiDetach() {
  if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
  mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
  mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
  v_mma_ChkImsidet = 1;
  mma2_05StartTimer(MMA_T3220);
  return s_mm_WaitRrConImsiDet;
}

}  // namespace

t_RtkState mma11_12Imsidetach() {
  mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
  if (v_mma_GmmActivated != 0) {
    if (v_mma_GmmSuspended != 0) mma8_06SendMmGmResumeReq();
    return s_mm_ImsiDetachPending;
  }
  return mma11_02LocalDetach();
}

// ---- s_mm_WaitRrConImsiDet ----------------------------------------------------------------------

t_RtkState mma13_01RrEstablishCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_RrEstabCnfReceived = 1;
  return s_mm_WaitNetRelease;
}

t_RtkState mma13_02RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return s_mm_WaitNetRelease;
}

t_RtkState mma13_03RrReleaseInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3220);
  mma10_05UpdSimIfPresent();
  if (v_mma_ChkImsidet == 0 && v_mma_CurrentService == 1) {
    // The detach served a change to GPRS only.
    if (v_mma_GmmActivated != 0)
      mma8_06SendMmGmResumeReq();
    else
      mma8_02SendMmGmAttachReq();
    mma4_03CreateRrActMsg(6);
    mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
    return s_mm_WaitRrActiveReg;
  }
  if (v_mma_GmmActivated != 0) mma8_06SendMmGmResumeReq();
  return mma11_12Imsidetach();
}

t_RtkState mma13_04RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3220);
  mma10_05UpdSimIfPresent();
  if (v_mma_GmmActivated != 0) {
    mma8_04SendMmGmNoCellInd();
    mma8_06SendMmGmResumeReq();
  }
  return mma11_12Imsidetach();
}

t_RtkState mma13_05T3220Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3220Running = 0;
  mma4_08CreateRrAbortMsg(0);
  mma7_01PmbP0(PROCESS_RR, RR_ABORT_REQ);
  v_mma_WaitAbortCnf = 1;
  return s_mm_WaitNetRelease;
}

t_RtkState mma13_06CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  mma10_05UpdSimIfPresent();
  return nullptr;
}

// A CM request cannot be served while the IMSI is being detached.
t_RtkState mma13_07MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma5_04CreateMmCmRelMsg(10, 0);
  return nullptr;
}

t_RtkState mma13_08MmCmReestReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma5_04CreateMmCmRelMsg(9, 0);
  mma1_02CtableUpdate(MMA_CT_FREE);
  return nullptr;
}

// ---- Deregistration requests in the other states ----------------------------------------------

// s_mm_UpdinfReading, s_mm_WaitRrActiveReg, the idle states without service or
// registration: the SIM brought up to date, then the detach entry.
t_RtkState mma13_10DeregUpdSimAndDetach(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  mma10_05UpdSimIfPresent();
  return mma11_12Imsidetach();
}

t_RtkState mma13_11DeregIdleNotUpdated(t_RtkObject* pp_Obj) {
  mma2_06StopTimer(MMA_T3211);
  mma2_06StopTimer(MMA_T3212);
  return mma13_10DeregUpdSimAndDetach(pp_Obj);
}

t_RtkState mma13_12DeregWaitRrActiv(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  if (v_mma_ChkCmPend != 0 && v_mma_ServType == MMA_BUILD_CM_SERV_EMERGENCY) mma10_09MmCmRelSavMess(3);
  // Without a registration since the start MM never read the card: its copies are defaults,
  // and writing them would erase the card's location and key.
  if (v_mma_SimFilesRead != 0) mma10_05UpdSimIfPresent();
  return mma11_12Imsidetach();
}

// s_mm_RegOrEmCall: not registered, so nothing to tell the network. The
// request is answered in every case (a deregistration without power-down
// ends MM's registration locally).
t_RtkState mma13_13DeregRegOrEmCall(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  if (v_mma_SimFilesRead != 0) mma10_05UpdSimIfPresent();  // as in s_mm_WaitRrActiv
  if (v_mma_ChkPdnOrReset == 0) return mma11_02LocalDetach();
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(PROCESS_RR, RR_DEACT_REQ);
  v_mma_UpdateStatus = MMA_NOT_REGISTERED;
  mma2_03ResetAllCond();
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_DEREGISTRATION_CNF);
  return s_mm_Initial;
}

t_RtkState mma13_14DeregIdleUpdated(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  mma2_06StopTimer(MMA_T3211);
  mma2_06StopTimer(MMA_T3212);
  mma10_05UpdSimIfPresent();
  if (v_mma_Nmo != 0 || v_mma_GmmActivated == 0) {
    if (v_mma_ChkAtt != 0) return SendImsiDetach();
    return mma11_12Imsidetach();
  }
  // Network operation mode I: GMM detaches both (combined detach).
  v_mma_CurrentService = v_mma_ChkPdnOrReset != 0 ? 6 : 0;
  mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
  return s_mm_ImsiDetachPending;
}

t_RtkState mma13_15DeregLocUpdPending(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
  return s_mm_ImsiDetachPending;
}

t_RtkState mma13_16DeregNoted(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  Decode();
  return nullptr;
}
