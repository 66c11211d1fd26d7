// Mobility management's registration data: location, identities, update
// status, PLMN lists with their forbidden marks, forbidden location areas,
// ciphering key, the SIM's copies and the timer and condition flags. Owned and
// written by MM in task 7; GMM (same task) and the field-test getters read them.
#pragma once

#include "basictypes.h"

#include "l23guf.h"

inline constexpr u8 MMA_LAI_LEN = 5;
inline constexpr u8 MMA_TMSI_LEN = 4;
inline constexpr u8 MMA_IMSI_MAX = 8;
inline constexpr u8 MMA_KC_LEN = 8;
inline constexpr u8 MMA_BA_LEN = 16;
inline constexpr u8 MMA_PLMN_LIST_MAX = 104;
inline constexpr u8 MMA_FORB_PLMN_MAX = 8;
inline constexpr u8 MMA_FORB_PLMN_ON_SIM = 4;
inline constexpr u8 MMA_TMP_FORB_PLMN_MAX = 5;
inline constexpr u8 MMA_FORB_LAI_MAX = 15;
inline constexpr u8 MMA_HISTORY_ENTRIES = 20;
inline constexpr u8 MMA_HISTORY_ENTRY_LEN = 100;
inline constexpr u8 MMA_CTABLE_DIM = 16;
inline constexpr u16 MMA_LAC_UNKNOWN = 0xFFFE;
inline constexpr u8 MMA_CKSN_NONE = 7;

// Update status values.
enum {
  MMA_UPDATED = 0,
  MMA_NOT_UPDATED = 1,
  MMA_PLMN_NOT_ALLOWED = 2,
  MMA_LA_NOT_ALLOWED = 3,
  MMA_IMSI_INVALID = 4,
  MMA_NOT_REGISTERED = 5,
};
// Location-updating types (v_mma_LocUpdType).
inline constexpr u8 MMA_LU_IMSI_ATTACH = 0, MMA_LU_NORMAL = 1, MMA_LU_PERIODIC = 3, MMA_LU_NONE = 255;

// A routing area: LAI and RAC.
typedef struct st_Rai {
  u8 lai[MMA_LAI_LEN];
  u8 rac;
} t_Rai;

// One entry of MM's PLMN list: the PLMN and its flags octet.
inline constexpr u8 MMA_PLMN_PREF = 0x80;       // home PLMN or the SIM's preferred list
inline constexpr u8 MMA_PLMN_POSS = 0x40;       // suitable in the last search
inline constexpr u8 MMA_PLMN_FORB_MASK = 0x30;  // 0 allowed, 1 forbidden list, 2 temporarily forbidden
inline constexpr u8 MMA_PLMN_FORB_SHIFT = 4;
inline constexpr u8 MMA_PLMN_PRESENT = 0x08;  // found in the last search
typedef struct st_plmn_list {
  u8 mcc[2];
  u8 mnc;
  u8 flags;
} T_plmn_list;

// Registration state.
extern u8 v_mma_UpdateStatus, v_mma_UpdateStatusOnSim;
extern u8 v_mma_AttemptCounter, v_mma_LocUpdType, v_mma_LuRejCause, v_mma_RegistrationType, v_mma_RegMode,
    v_mma_LastRegMode, v_mma_LastRegReason, v_mma_ManualRegistration, v_mma_RegAllowedState, v_mma_CurrentService,
    v_mma_MmStatus, v_mma_RelReason, v_mma_T3213Counter;
// In s_mm_IdleNotUpdated: a new cell was reported before its GPRS data were read.
extern u8 v_mma_CellChangeBeforeSI13Read;
extern u8 v_mma_Nmo, v_mma_OldNmo, v_mma_SplitPgCycle, v_mma_RrClass, v_mma_ServType, v_mma_PdTi;
extern u8 v_mma_RequestedMsMode;  // the MS mode the supervisor asked for (1 to 3)
extern u8 v_mma_EnterNmo2Cell;    // mark of entering a network-mode-III cell with GPRS service

// Location.
extern u8 a_mma_Lai[MMA_LAI_LEN], a_mma_OldLai[MMA_LAI_LEN], a_mma_LaiLastLuAccepted[MMA_LAI_LEN],
    a_mma_LaiForLu[MMA_LAI_LEN], a_mma_LaiForSim[MMA_LAI_LEN], a_mma_LaiOnSim[MMA_LAI_LEN],
    a_mma_LaiOfRegStateInd[MMA_LAI_LEN], a_mma_FirstLai_4LAURej[MMA_LAI_LEN];
extern T_plmn_selected s_mma_FirstPlmn_4LAURej;
extern t_Rai s_mma_FirstRai_4LAURej, s_mma_Rai;
extern u16 v_mma_FirstCellIdentity_4LAURej, v_mma_cell_identity, v_mma_cell_identity_old;
extern u8 v_mma_FlagNewCell, v_mma_ChkAtt, v_mma_ChkEcCellPresent;
extern u8 a_mma_NeighbourCell[MMA_BA_LEN], a_mma_LastNeighbourCell[MMA_BA_LEN], a_mma_BaListForSim[MMA_BA_LEN],
    a_mma_BaListOnSim[MMA_BA_LEN];
extern u8 v_mma_LocupdTime, v_mma_LocupdTime_on_sim;

// Identities and keys.
extern u8 a_mma_Imsi[MMA_IMSI_MAX], v_mma_ImsiLen;
extern u8 a_mma_Tmsi[MMA_TMSI_LEN], v_mma_TmsiLen, a_mma_TmsiOnSim[MMA_TMSI_LEN], v_mma_TmsiLenOnSim;
extern u8 a_mma_CiphKey[MMA_KC_LEN], v_mma_CiphKeySeq, a_mma_CiphKeyOnSim[MMA_KC_LEN], v_mma_CiphKeySeqOnSim;
extern u8 a_mma_Sres[4], a_mma_AccessCtrl[2];
extern u8 v_mma_SimPhase, v_mma_SimConfig, v_mma_Reconf, v_mma_SimFilesChange;

// PLMNs.
extern T_plmn_selected s_mma_Plmn, s_mma_HomePlmn, s_mma_ManualPlmn, s_mma_LastPlmnNotAll, s_mma_VPlmnInitial,
    a_mma_PlmnForReconf;
extern T_plmn_list a_mma_PlmnList[MMA_PLMN_LIST_MAX];
extern u8 v_mma_NbOfElementsInPlmnList, v_mma_NbOfPreferedPlmn;
extern u16 a_mma_LacList[MMA_PLMN_LIST_MAX];
extern T_plmn_selected a_mma_ForbPlmn[MMA_FORB_PLMN_MAX];
extern u8 v_mma_ForbPlmnNb;
extern T_plmn_selected a_mma_TmpForbPlmn[MMA_TMP_FORB_PLMN_MAX];
extern u8 v_mma_TmpForbPlmnNb, v_mma_ChkForbPlmnExtract, v_mma_PlmnSelection_CauseTmpForbidden_OnGoing;
extern u8 a_mma_LaiNotAllowed[MMA_FORB_LAI_MAX][MMA_LAI_LEN];
extern u8 v_mma_TimerHplmn, v_mma_HPLMNOrHigherPriorityPLMN_OnGoing, v_mma_UserPlmnSearchOnGoing;

// Condition flags (0/1).
extern u8 v_mma_ChkImsidet, v_mma_ChkCmPend, v_mma_ChkEstInWork, v_mma_ChkReestInWork, v_mma_ChkSpecProc,
    v_mma_ChkIncomingCall, v_mma_ChkGprsDedicatedMode, v_mma_ChkVlrError, v_mma_ChkAuthFailure, v_mma_ChkRefreshPending,
    v_mma_ChkRegReqPend, v_mma_ChkRegSent, v_mma_WaitAbortCnf, v_mma_RrAbortIndReceived,
    v_mma_SendMmCmCsConnectionRelInd, v_mma_GmmActivated, v_mma_GmmSuspended, v_mma_ClassBReqDuringCall,
    v_mma_CombinedUpdate, v_mma_ConnectionRelease, v_mma_RrEstabCnfReceived, v_mma_SwitchOn, v_mma_PlmnModeReqPending,
    v_mma_ReestInWork;
// GMM coordination: the GPRS resumption value of the last RR release (255 none),
// a combined update with IMSI attach to ask for, an IMSI detach for power-down or reset.
extern u8 v_mma_GprsResumption, v_mma_CombinedImsiAttach, v_mma_DetachPowerDown;
// The last GMM cause received (MMGM_DETACH_IND, MMGM_LAU_REJ), 0 none.
extern u8 v_mma_GprsRejCause;
// Registration interface: requested PLMN mode (0 automatic, 1 manual with a
// PLMN, 2 manual without), the preferred list of the request being handled,
// the deregistration's marks and the conditions of the registration management.
extern u8 v_mma_RegPlmnModeRequested, v_mma_RegUpdatePlmnListLen;
extern const u8* p_mma_RegUpdatePlmnList;
// Set once MM has read its SIM files (the registration's reading): before that its copies are
// defaults, which a deregistration must not write over what the card holds.
extern u8 v_mma_SimFilesRead;
extern u8 v_mma_ChkPdnOrReset, v_mma_ChkSimPresent, v_mma_ChkNMO1LUfirst, v_mma_ChkDelaySwitchClassCnf,
    v_mma_ChkAttOrPeriodicLocUpdDone, v_mma_ChkStkRefreshStart, v_mma_ChkNoCell;
// Process frame: a refresh's re-reading is under way; a user PLMN search has
// suspended GMM; the SIM file whose read answer MM awaits (0 none); the cell
// identity of the last registration state indication; the partial refresh being
// served came from MM itself; which side last saw an authentication reject
// (0 none, 1 MM, 2 GMM).
extern u8 v_mma_RefreshInProgress, v_mma_SuspendForManualSearching, v_mma_SimReadPending, v_mma_PartialRefreshFromMm,
    v_mma_AuthRejectSide;
extern u16 v_mma_CellOfRegStateInd;
// Set by GMM when LLC has transmitted its first ATTACH REQUEST of an attach.
extern u8 v_mma_GprsServiceStarted;
// RAND of the authentication being answered.
extern u8 s_mma_tat_mm_Rand[16];
// For the test tool, written by GMM: whether its last AUTHENTICATION AND
// CIPHERING RESPONSE carried SRES, and the A&C reference number it carried.
extern u8 v_mma_tat_Gmm_Rand_Requested, v_mma_tat_gmm_SentAcRefNumber;
// Timer running flags.
extern u8 v_mma_ChkT3210Running, v_mma_ChkT3211Running, v_mma_ChkT3212Running, v_mma_ChkT3213Running,
    v_mma_ChkT3220Running, v_mma_ChkT3230Running, v_mma_ChkT3240Running, v_mma_ChkTmmaForbLaiRunning,
    v_mma_ChkTmmaHplmnRunning;

// MM connection table: 16 protocol discriminators x 16 TI values (3 = none).
extern u8 a_mma_Ctable[MMA_CTABLE_DIM][MMA_CTABLE_DIM];

// Message history: entries of a sequence number (shared with GMM's history,
// wrapping 255 -> 0) and up to 99 message octets.
extern u8 a_mma_cmm_msg_octet[MMA_HISTORY_ENTRIES][MMA_HISTORY_ENTRY_LEN];
extern u8 v_mma_cmm_msg_index;
extern u8 v_cmm_gmm_msg_history_index;
// The next shared sequence number (GMM's history takes its numbers here too).
u8 mma3_53NextHistorySequence();

// MM's data snapshot sent as a trace record (process 16, class 128): 718 octets.
// The ciphering key is never carried: its field holds zeros.
typedef struct st_tra_cmm_appli {
  u8 v_State;
  u8 v_UpdateStatus, v_UpdateStatusOnSim, v_AttemptCounter, v_LocUpdType, v_LuRejCause, v_RegistrationType, v_RegMode,
      v_CurrentService, v_MmStatus, v_RelReason, v_T3213Counter, v_Nmo, v_LocupdTime, v_TimerHplmn, v_CiphKeySeq;
  u8 a_TimerFlags[9];
  u8 a_CondFlags[16];
  u8 a_Lai[MMA_LAI_LEN], a_OldLai[MMA_LAI_LEN], a_LaiLastLuAccepted[MMA_LAI_LEN], a_LaiForLu[MMA_LAI_LEN],
      a_LaiForSim[MMA_LAI_LEN], a_LaiOnSim[MMA_LAI_LEN];
  u8 a_CellIdentity[2];
  u8 a_Tmsi[MMA_TMSI_LEN];
  u8 v_ImsiLen, a_Imsi[MMA_IMSI_MAX];
  u8 a_CiphKey[MMA_KC_LEN];  // always zeros
  u8 a_AccessCtrl[2];
  T_plmn_selected s_Plmn, s_HomePlmn, s_ManualPlmn;
  u8 v_ForbPlmnNb;
  T_plmn_selected a_ForbPlmn[MMA_FORB_PLMN_MAX];
  u8 v_TmpForbPlmnNb;
  T_plmn_selected a_TmpForbPlmn[MMA_TMP_FORB_PLMN_MAX];
  u8 a_LaiNotAllowed[MMA_FORB_LAI_MAX][MMA_LAI_LEN];
  u8 v_NbOfElementsInPlmnList, v_NbOfPreferedPlmn;
  T_plmn_list a_PlmnList[MMA_PLMN_LIST_MAX];
  u8 a_NeighbourCell[MMA_BA_LEN];
  u8 a_Spare[718 - 655];
} t_tra_cmm_appli;
static_assert(sizeof(t_tra_cmm_appli) == 718);
