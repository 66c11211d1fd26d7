// GMM's data (declared in gmm_var.h).
#include "gmm_var.h"

// Holds the storage that GMM's senders and handlers share, all of it zero at program start. Zero
// is not a neutral value for every variable, so the ones with another idle value must be set
// before the procedures rely on them.
t_Ptmsi s_gmm_Ptmsi, s_gmm_PtmsiUnsignificant;
t_PtmsiSignature s_gmm_PtmsiSignature, s_gmm_PtmsiSignatureUnsignificant;
t_Tmsi s_gmm_Tmsi, s_gmm_TmsiUnsignificant;
u8 v_gmm_TmsiLen;
u32 v_gmm_Tlli;
t_gmm_Rai s_gmm_Rai, s_gmm_StoredRai;
u16 v_gmm_CellIdentity, v_gmm_StoredCellIdentity;
u8 v_gmm_Nmo, v_gmm_StoredNmo, v_gmm_NewCampedCell;
u32 v_gmm_StoredFsmState;
u8 v_gmm_RAChange, v_gmm_CellChange, v_gmm_LaiForbidden, v_gmm_LowerLayerFailure;
// v_gmm_AttachType is set from what was really sent: 0 GPRS only, 1 and 2 for the combined kinds.
// v_gmm_RegState is the last state reported to CAPI.
u8 v_gmm_GprsUpdateStatus, v_gmm_ReqService, v_gmm_AttachType, v_gmm_ATChange, v_gmm_RegState;
u8 v_gmm_Periodic, v_gmm_RAUWithIMSIAttach, v_gmm_Resumption, v_gmm_SimAlreadyRead;
t_PlmnElmt a_gmm_ForbiddenPlmnList[GMM_NB_FORBIDDEN_PLMN];
u8 a_gmm_CiphKeyGprs[8], a_gmm_CiphKeyGprsUnsignificant[8];
u8 v_gmm_CiphKeySeqGprs, v_gmm_CipherAlgo;
t_Rand s_gmm_Rand;
u8 a_gmm_SresGprs[4];
u8 v_gmm_AcNumber, v_gmm_ImeisvReq, v_gmm_IdentityType;
u32 v_gmm_LastRandom;
u8 v_gmm_GprsAttachAttemptCounter, v_gmm_GprsRAUpdateAttemptCounter, v_gmm_GprsDetachAttemptCounter,
    v_gmm_T3310ExpiredCounter, v_gmm_T3330ExpiredCounter;
u8 v_gmm_DetachType, v_gmm_CauseSelect, v_gmm_Cause, v_gmm_Initiator, v_gmm_SentGmmOpe;
// v_gmm_DelayedGmmOpe is idle at GMM_NONE (255), not at 0: any other value holds back the LLC
// resume.
u8 v_gmm_DelayedGmmOpe, v_gmm_DelayedDetachType, v_gmm_DelayedCauseSelect, v_gmm_DelayedCause, v_gmm_DelayedInitiator;
// v_gmm_GmmState is the last state sent to RR, kept to drop repeats.
u8 v_gmm_LastDetachRequest, v_gmm_ForceToStandby, v_gmm_GmmState, v_gmm_CellNotification;
u8 v_gmm_LlcSuspended, v_gmm_RrAttachBeginSent, v_gmm_SmSeqProcessing;
u32 v_gmm_SuspendReference;
u8 v_gmm_PDPActReqStoredTi;
u8 v_gmm_NetImsiDetachHeld;
u8 a_gmm_NpduNumberList[18];
u8 v_gmm_MmLauPendingReq, v_gmm_SmEstPendingReq, v_gmm_LauRepost;
t_LociGprs s_gmm_SapGloci;
t_KcGprs s_gmm_SapGkc;
// Bit mask of SIM files asked for: 0x01 LOCI-GPRS, 0x02 Kc-GPRS.
u8 v_gmm_SapReq;
u8 a_gmm_MSNeCapability[64], v_gmm_lengthMSNeCapability;
u8 a_gmm_MSRaCapability[15], v_gmm_lengthMSRaCapability;
u8 a_gmm_MSDRXparameter[64], v_gmm_lengthMSDRXparameter, v_gmm_MSDRXparameterChange;
u8 v_gmm_T3302Running, v_gmm_T3310Running, v_gmm_T3311Running, v_gmm_T3312Running, v_gmm_T3314Running,
    v_gmm_T3321Running, v_gmm_T3330Running, v_gmm_TExtinctionRunning;
u8 v_gmm_TContinuationRunning;
u32 v_gmm_TContinuationTicks;
u8 v_gmm_T3302Timeout, v_gmm_T3312Timeout, v_gmm_T3314Timeout, v_gmm_T3314Change, v_gmm_T3312WhileNoCellInd;
u32 v_gmm_TExtinctionTimeout, v_gmm_StoredT3302Timeout, v_gmm_StoredT3312Timeout, v_gmm_T3302RemainingTime;
