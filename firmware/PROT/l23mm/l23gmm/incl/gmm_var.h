// GMM's data (process 17): identities, registration, security, counters,
// procedure state and timers. Written in task 7 only, except the timer flags and
// the GPRS state that LLC management's direct calls touch (under a kernel region).
#pragma once

#include "basictypes.h"

typedef struct {
  u8 a_Lai[5];  // MCC/MNC 3 octets, LAC 2
  u8 v_Rac;
  u8 a_Spare[2];
} t_gmm_Rai;
typedef struct {
  u8 a_Value[5];  // mobile-identity form: 0xF4 then four octets
} t_Ptmsi, t_Tmsi;
typedef struct {
  u8 a_Value[3];
} t_PtmsiSignature;
typedef struct {
  u8 a_Value[16];
} t_Rand;
typedef struct {
  u8 v_Present;
  u8 a_Plmn[3];
} t_PlmnElmt;
// LOCI-GPRS (3GPP TS 31.102 / 51.011 EF LOCIGPRS, 14 octets).
typedef struct {
  u8 a_Ptmsi[4];
  u8 a_PtmsiSignature[3];
  u8 a_Rai[6];
  u8 v_UpdateStatus;
} t_LociGprs;
// Kc-GPRS (EF KcGPRS, 9 octets).
typedef struct {
  u8 a_Kc[8];
  u8 v_Cksn;
} t_KcGprs;

inline constexpr u8 GMM_NB_FORBIDDEN_PLMN = 8;
inline constexpr u8 GMM_NONE = 255;

// Identities and location
extern t_Ptmsi s_gmm_Ptmsi, s_gmm_PtmsiUnsignificant;
extern t_PtmsiSignature s_gmm_PtmsiSignature, s_gmm_PtmsiSignatureUnsignificant;
extern t_Tmsi s_gmm_Tmsi, s_gmm_TmsiUnsignificant;
extern u8 v_gmm_TmsiLen;
extern u32 v_gmm_Tlli;
extern t_gmm_Rai s_gmm_Rai, s_gmm_StoredRai;
extern u16 v_gmm_CellIdentity, v_gmm_StoredCellIdentity;
extern u8 v_gmm_Nmo, v_gmm_StoredNmo, v_gmm_NewCampedCell;
extern u32 v_gmm_StoredFsmState;
extern u8 v_gmm_RAChange, v_gmm_CellChange, v_gmm_LaiForbidden, v_gmm_LowerLayerFailure;
// Registration
extern u8 v_gmm_GprsUpdateStatus, v_gmm_ReqService, v_gmm_AttachType, v_gmm_ATChange, v_gmm_RegState;
extern u8 v_gmm_Periodic, v_gmm_RAUWithIMSIAttach, v_gmm_Resumption, v_gmm_SimAlreadyRead;
extern t_PlmnElmt a_gmm_ForbiddenPlmnList[GMM_NB_FORBIDDEN_PLMN];
// Security
extern u8 a_gmm_CiphKeyGprs[8], a_gmm_CiphKeyGprsUnsignificant[8];
extern u8 v_gmm_CiphKeySeqGprs, v_gmm_CipherAlgo;
extern t_Rand s_gmm_Rand;
extern u8 a_gmm_SresGprs[4];
extern u8 v_gmm_AcNumber, v_gmm_ImeisvReq, v_gmm_IdentityType;
extern u32 v_gmm_LastRandom;
// Counters
extern u8 v_gmm_GprsAttachAttemptCounter, v_gmm_GprsRAUpdateAttemptCounter, v_gmm_GprsDetachAttemptCounter,
    v_gmm_T3310ExpiredCounter, v_gmm_T3330ExpiredCounter;
// Procedure state
extern u8 v_gmm_DetachType, v_gmm_CauseSelect, v_gmm_Cause, v_gmm_Initiator, v_gmm_SentGmmOpe;
extern u8 v_gmm_DelayedGmmOpe, v_gmm_DelayedDetachType, v_gmm_DelayedCauseSelect, v_gmm_DelayedCause,
    v_gmm_DelayedInitiator;
extern u8 v_gmm_LastDetachRequest, v_gmm_ForceToStandby, v_gmm_GmmState, v_gmm_CellNotification;
extern u8 v_gmm_LlcSuspended, v_gmm_RrAttachBeginSent, v_gmm_SmSeqProcessing;
extern u32 v_gmm_SuspendReference;
extern u8 v_gmm_PDPActReqStoredTi;
// A network IMSI detach received during a routing-area update, answered at its end.
extern u8 v_gmm_NetImsiDetachHeld;
extern u8 a_gmm_NpduNumberList[18];
extern u8 v_gmm_MmLauPendingReq, v_gmm_SmEstPendingReq, v_gmm_LauRepost;
extern t_LociGprs s_gmm_SapGloci;
extern t_KcGprs s_gmm_SapGkc;
extern u8 v_gmm_SapReq;
extern u8 a_gmm_MSNeCapability[64], v_gmm_lengthMSNeCapability;
extern u8 a_gmm_MSRaCapability[15], v_gmm_lengthMSRaCapability;
extern u8 a_gmm_MSDRXparameter[64], v_gmm_lengthMSDRXparameter, v_gmm_MSDRXparameterChange;
// Timers
extern u8 v_gmm_T3302Running, v_gmm_T3310Running, v_gmm_T3311Running, v_gmm_T3312Running, v_gmm_T3314Running,
    v_gmm_T3321Running, v_gmm_T3330Running, v_gmm_TExtinctionRunning;
extern u8 v_gmm_T3302Timeout, v_gmm_T3312Timeout, v_gmm_T3314Timeout, v_gmm_T3314Change, v_gmm_T3312WhileNoCellInd;
extern u8 v_gmm_TContinuationRunning;
extern u32 v_gmm_TContinuationTicks;
extern u32 v_gmm_TExtinctionTimeout, v_gmm_StoredT3302Timeout, v_gmm_StoredT3312Timeout, v_gmm_T3302RemainingTime;
