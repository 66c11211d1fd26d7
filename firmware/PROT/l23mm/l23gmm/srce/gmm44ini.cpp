// GMM's birth (task 7's start-up, before its loop) and the context
// initialisation of the first attach after birth or after a SIM change.
#include <cstring>

#include "gmm_proc.h"
#include "rtkconf.h"

namespace {
void Invalid(t_Ptmsi* pp_Id) {
  pp_Id->a_Value[0] = 0xF4;
  std::memset(pp_Id->a_Value + 1, 0xFF, 4);
}
}  // namespace

void gmm44_08InitGmmBirth() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_GMM, &id);
  std::memset(a_gmm_CiphKeyGprsUnsignificant, 0xFF, sizeof a_gmm_CiphKeyGprsUnsignificant);
  Invalid(&s_gmm_PtmsiUnsignificant);
  Invalid(&s_gmm_TmsiUnsignificant);
  std::memset(s_gmm_PtmsiSignatureUnsignificant.a_Value, 0xFF, 3);
  v_gmm_T3314Timeout = 22;  // 2 s units, 22: 44 s
  v_gmm_GmmState = GMM_NONE;
  v_gmm_LastRandom = 0xBABEB1B0;
  for (t_PlmnElmt& e : a_gmm_ForbiddenPlmnList) {
    e.v_Present = 0;
    std::memset(e.a_Plmn, 0xFF, 3);
  }
  v_gmm_GprsUpdateStatus = 1;  // GU2
  v_gmm_SimAlreadyRead = 0;
  v_gmm_Resumption = 1;
}

void gmm45_01ContextInit() {
  v_gmm_T3302Running = v_gmm_T3310Running = v_gmm_T3311Running = v_gmm_T3312Running = v_gmm_T3314Running =
      v_gmm_T3321Running = v_gmm_T3330Running = v_gmm_TExtinctionRunning = 0;
  v_gmm_T3302Timeout = 0;
  v_gmm_T3312Timeout = 0x49;  // 6 min units, 9: 54 min
  v_gmm_T3314Change = 0;
  v_gmm_LlcSuspended = v_gmm_RrAttachBeginSent = v_gmm_LaiForbidden = v_gmm_SmSeqProcessing = 0;
  v_gmm_ForceToStandby = v_gmm_LowerLayerFailure = v_gmm_LauRepost = v_gmm_ATChange = 0;
  v_gmm_CellNotification = 1;
  v_gmm_T3312WhileNoCellInd = v_gmm_Periodic = v_gmm_RAUWithIMSIAttach = 0;
  v_gmm_NetImsiDetachHeld = v_gmm_TContinuationRunning = 0;
  v_gmm_StoredFsmState = 0xFFFFFFFF;
  v_gmm_NewCampedCell = 0;
  v_gmm_CellIdentity = 0xFFFF;
  v_gmm_Tlli = 0;
  // Invalid RAI: LAC 0xFFFE, RAC 0xFF; the PLMN octets stay.
  s_gmm_Rai.a_Lai[3] = 0xFF;
  s_gmm_Rai.a_Lai[4] = 0xFE;
  s_gmm_Rai.v_Rac = 0xFF;
  v_gmm_RAChange = v_gmm_CellChange = 0;
  s_gmm_Ptmsi = s_gmm_PtmsiUnsignificant;
  s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
  s_gmm_Tmsi = s_gmm_TmsiUnsignificant;
  v_gmm_TmsiLen = 0;
  v_gmm_lengthMSNeCapability = v_gmm_lengthMSRaCapability = v_gmm_lengthMSDRXparameter = 0;
  std::memset(a_gmm_MSNeCapability, 0xFF, sizeof a_gmm_MSNeCapability);
  std::memset(a_gmm_MSRaCapability, 0xFF, sizeof a_gmm_MSRaCapability);
  std::memset(a_gmm_MSDRXparameter, 0xFF, sizeof a_gmm_MSDRXparameter);
  std::memset(a_gmm_NpduNumberList, 0, sizeof a_gmm_NpduNumberList);
  v_gmm_CiphKeySeqGprs = 7;
  std::memset(a_gmm_CiphKeyGprs, 0xFF, sizeof a_gmm_CiphKeyGprs);
  v_gmm_CipherAlgo = 0;
  v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = v_gmm_GprsDetachAttemptCounter = 0;
  v_gmm_T3310ExpiredCounter = v_gmm_T3330ExpiredCounter = 0;
  v_gmm_MmLauPendingReq = v_gmm_SmEstPendingReq = 0;
  v_gmm_SuspendReference = 0;
  v_gmm_DetachType = v_gmm_CauseSelect = v_gmm_Cause = v_gmm_Initiator = 0;
  v_gmm_SapReq = 0;
  v_gmm_DelayedGmmOpe = v_gmm_SentGmmOpe = GMM_NONE;
  v_gmm_RegState = 7;
}
