// The MMGM_* requests and indications MM sends to GMM (process 17).
#include <cstring>

#include "l23gmm.h"
#include "l23lint.h"
#include "l23mm.h"
#include "mma_priv.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);

// The last cell indication sent, to tell a repetition.
t_mmgm_CellInd s_mma_OldCellInd;
bool v_mma_OldCellIndSent = false;

void SendToGmm(u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  p_mma_OutFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Length)));
  if (p_mma_OutFsmMsgPtr == nullptr) return;  // refused by the kernel, which has reported it
  if (vp_Length > 0) std::memcpy(reinterpret_cast<u8*>(p_mma_OutFsmMsgPtr) + k_Header, pp_Body, vp_Length);
  p_mma_OutFsmMsgPtr->v_Length = static_cast<u16>(k_Header + vp_Length);
  mma7_01PmbP0(PROCESS_GMM, vp_Type);
}

t_mmgm_CellInd CellInd() {
  t_mmgm_CellInd ind;
  std::memcpy(ind.s_Rai, s_mma_Rai.lai, MMA_LAI_LEN);
  ind.s_Rai[5] = s_mma_Rai.rac;
  ind.v_CellIdentity[0] = static_cast<u8>(v_mma_cell_identity >> 8);
  ind.v_CellIdentity[1] = static_cast<u8>(v_mma_cell_identity);
  ind.v_T3212 = (!mma_SimMode2() && v_mma_AttemptCounter >= 4) ? 1 : v_mma_LocupdTime;
  ind.v_NewCampedCell = v_mma_FlagNewCell;
  ind.v_Nmo = v_mma_Nmo;
  ind.v_SplitPgCycle = v_mma_SplitPgCycle;
  return ind;
}

}  // namespace

void mma8_01CreateAndSendMmGmDetachReqMsg(u8 vp_DetachType, u8 vp_CauseSelect, u8 vp_Cause) {
  if (v_mma_GmmActivated == 0) return;
  const t_mmgm_DetachReq req = {vp_DetachType, vp_CauseSelect, vp_Cause};
  SendToGmm(MMGM_DETACH_REQ, &req, sizeof req);
}

void mma8_02SendMmGmAttachReq() {
  t_mmgm_AttachReq req = {0, 255};
  if (v_mma_CurrentService != 1) {
    const bool attached = v_mma_UpdateStatus == MMA_UPDATED &&
                          (v_mma_LocUpdType == MMA_LU_IMSI_ATTACH || v_mma_LocUpdType == MMA_LU_PERIODIC);
    req.v_AttachType = attached ? 1 : 2;
    if (v_mma_CombinedImsiAttach != 0) {
      req.v_AttachType = 3;
      v_mma_CombinedImsiAttach = 0;
    }
  }
  v_mma_GmmActivated = 1;
  v_mma_GprsResumption = 255;
  SendToGmm(MMGM_ATTACH_REQ, &req, sizeof req);
}

bool mma8_08SameCellInd() {
  if (!v_mma_OldCellIndSent) return false;
  const t_mmgm_CellInd now = CellInd();
  return std::memcmp(&now, &s_mma_OldCellInd, sizeof now) == 0;
}

void mma8_03SendMmGmCellInd() {
  if (v_mma_GmmActivated == 0) return;
  if (v_mma_Nmo >= 255) {  // network mode not known
    mma8_04SendMmGmNoCellInd();
    return;
  }
  s_mma_OldCellInd = CellInd();
  v_mma_OldCellIndSent = true;
  SendToGmm(MMGM_CELL_IND, &s_mma_OldCellInd, sizeof s_mma_OldCellInd);
  if (mma_SimMode2() && v_mma_FlagNewCell == 1) v_mma_FlagNewCell = 0;
}

void mma8_04SendMmGmNoCellInd() {
  if (v_mma_GmmActivated == 0 || v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return;
  SendToGmm(MMGM_NO_CELL_IND, nullptr, 0);
}

void mma8_05SendMmGmSuspendReq() {
  if (v_mma_GmmActivated == 0 || v_mma_GmmSuspended != 0) return;
  v_mma_GmmSuspended = 1;
  SendToGmm(MMGM_SUSPEND_REQ, nullptr, 0);
}

void mma8_06SendMmGmResumeReq() {
  if (v_mma_GmmActivated == 0 || v_mma_GmmSuspended == 0) return;
  v_mma_GmmSuspended = 0;
  t_mmgm_ResumeReq req = {0, 0};
  if (v_mma_RrAbortIndReceived != 0) {
    v_mma_RrAbortIndReceived = 0;
    req.v_Resumption = 0;
  } else {
    req.v_Resumption = v_mma_GprsResumption == 255 ? 1 : v_mma_GprsResumption;
  }
  v_mma_GprsResumption = 255;
  if (v_mma_ChkAuthFailure != 0) {
    req.v_ProcPending = 1;
  } else if (v_mma_ChkImsidet != 0) {
    if (v_mma_DetachPowerDown != 0) {
      req.v_ProcPending = 2;
      if (!lint02_06ReadRauAtSwitchOff()) req.v_Resumption = 1;
    } else {
      req.v_ProcPending = 3;
    }
  }
  SendToGmm(MMGM_RESUME_REQ, &req, sizeof req);
}

void mma8_07SendMmGmLauReq() {
  if (v_mma_GmmActivated == 0) return;
  SendToGmm(MMGM_LAU_REQ, nullptr, 0);
}

void mma8_09SendMmGmForceToUpdateInd() {
  if (v_mma_GmmActivated == 0) return;
  SendToGmm(MMGM_FORCE_TO_UPDATE_IND, nullptr, 0);
}

void mma9_02StGprsResumption() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || m->v_OperationType != MMA_RR_RELEASE_IND || m->v_Length <= k_Header + MMA_REL_GPRS_RESUMPTION)
    return;
  v_mma_GprsResumption = reinterpret_cast<const u8*>(m)[k_Header + MMA_REL_GPRS_RESUMPTION];
}
