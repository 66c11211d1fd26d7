// MM's registration data, its initial values and resets, the timers and the
// state number of the active state.
#include <cstring>

#include "din3def.h"
#include "l23guf.h"
#include "l23mm.h"
#include "mma_priv.h"
#include "rtkconf.h"

// ---- Data ----------------------------------------------------------------------------------
u8 v_mma_UpdateStatus = MMA_NOT_REGISTERED, v_mma_UpdateStatusOnSim = MMA_NOT_REGISTERED;
// 255 and 254 serve here as start values outside the working range. Most of these values are set
// again by mma3_04InternalInit, so a changed start value has to be changed there too.
// v_mma_T3213Counter starts at 1, not 0, because mma2_05StartTimer compares it with 3 to allow two
// real starts.
u8 v_mma_AttemptCounter = 0, v_mma_LocUpdType = MMA_LU_NONE, v_mma_LuRejCause = 255, v_mma_RegistrationType = 0,
   v_mma_RegMode = 0, v_mma_LastRegMode = 0, v_mma_LastRegReason = 0, v_mma_ManualRegistration = 255,
   v_mma_RegAllowedState = 0, v_mma_CurrentService = 6, v_mma_MmStatus = 255, v_mma_RelReason = 255,
   v_mma_T3213Counter = 1;
u8 v_mma_Nmo = 254, v_mma_OldNmo = 255, v_mma_SplitPgCycle = 255, v_mma_RrClass = 255, v_mma_ServType = 0,
   v_mma_PdTi = 0;
u8 v_mma_RequestedMsMode = 1;
u8 v_mma_EnterNmo2Cell = 0;

// Each LAI keeps MCC and MNC in octets 0 to 2 and the LAC in octets 3 and 4, high octet first. All
// are zero until mma3_04InternalInit runs, which leaves a_mma_LaiOnSim and a_mma_FirstLai_4LAURej
// alone.
u8 a_mma_Lai[MMA_LAI_LEN], a_mma_OldLai[MMA_LAI_LEN], a_mma_LaiLastLuAccepted[MMA_LAI_LEN], a_mma_LaiForLu[MMA_LAI_LEN],
    a_mma_LaiForSim[MMA_LAI_LEN], a_mma_LaiOnSim[MMA_LAI_LEN], a_mma_LaiOfRegStateInd[MMA_LAI_LEN],
    a_mma_FirstLai_4LAURej[MMA_LAI_LEN];
T_plmn_selected s_mma_FirstPlmn_4LAURej;
t_Rai s_mma_FirstRai_4LAURej, s_mma_Rai;
u16 v_mma_FirstCellIdentity_4LAURej = 0, v_mma_cell_identity = 0, v_mma_cell_identity_old = 0;
u8 v_mma_FlagNewCell = 0, v_mma_ChkAtt = 0, v_mma_ChkEcCellPresent = 0;
u8 a_mma_NeighbourCell[MMA_BA_LEN], a_mma_LastNeighbourCell[MMA_BA_LEN], a_mma_BaListForSim[MMA_BA_LEN],
    a_mma_BaListOnSim[MMA_BA_LEN];
// Zero means no periodic updating: mma2_05StartTimer then does not start T3212.
u8 v_mma_LocupdTime = 0, v_mma_LocupdTime_on_sim = 0;

u8 a_mma_Imsi[MMA_IMSI_MAX], v_mma_ImsiLen = 0;
// A TMSI of all ones stands for no TMSI. Deleting it rewrites the octets only, so v_mma_TmsiLen
// cannot be used to tell whether one is held.
u8 a_mma_Tmsi[MMA_TMSI_LEN] = {0xFF, 0xFF, 0xFF, 0xFF}, v_mma_TmsiLen = MMA_TMSI_LEN,
   a_mma_TmsiOnSim[MMA_TMSI_LEN] = {0xFF, 0xFF, 0xFF, 0xFF}, v_mma_TmsiLenOnSim = MMA_TMSI_LEN;
// The key and its sequence number are deleted separately. MMA_CKSN_NONE marks that no key is
// usable, and mma3_39EvalCiphKeySequenceNb refuses that value when the network sends it.
u8 a_mma_CiphKey[MMA_KC_LEN], v_mma_CiphKeySeq = MMA_CKSN_NONE, a_mma_CiphKeyOnSim[MMA_KC_LEN],
                              v_mma_CiphKeySeqOnSim = MMA_CKSN_NONE;
u8 a_mma_Sres[4], a_mma_AccessCtrl[2];
u8 v_mma_SimPhase = 0, v_mma_SimConfig = 0, v_mma_Reconf = 0, v_mma_SimFilesChange = 0;

T_plmn_selected s_mma_Plmn, s_mma_HomePlmn = {{0xFF, 0xFF}, 0xFF}, s_mma_ManualPlmn, s_mma_LastPlmnNotAll,
                            s_mma_VPlmnInitial, a_mma_PlmnForReconf;
T_plmn_list a_mma_PlmnList[MMA_PLMN_LIST_MAX];
u8 v_mma_NbOfElementsInPlmnList = 0, v_mma_NbOfPreferedPlmn = 0;
u16 a_mma_LacList[MMA_PLMN_LIST_MAX];
T_plmn_selected a_mma_ForbPlmn[MMA_FORB_PLMN_MAX];
u8 v_mma_ForbPlmnNb = 0;
T_plmn_selected a_mma_TmpForbPlmn[MMA_TMP_FORB_PLMN_MAX];
u8 v_mma_TmpForbPlmnNb = 0, v_mma_ChkForbPlmnExtract = 0, v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 0;
u8 a_mma_LaiNotAllowed[MMA_FORB_LAI_MAX][MMA_LAI_LEN];
u8 v_mma_TimerHplmn = 0, v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0, v_mma_UserPlmnSearchOnGoing = 0;

// These have no initialiser and so start at 0 as static data. Apart from v_mma_SwitchOn, they are
// all reached through mma_CondFlags, which is how the full reset clears them and the snapshot
// reads them.
u8 v_mma_ChkImsidet, v_mma_ChkCmPend, v_mma_ChkEstInWork, v_mma_ChkReestInWork, v_mma_ChkSpecProc,
    v_mma_ChkIncomingCall, v_mma_ChkGprsDedicatedMode, v_mma_ChkVlrError, v_mma_ChkAuthFailure, v_mma_ChkRefreshPending,
    v_mma_ChkRegReqPend, v_mma_ChkRegSent, v_mma_WaitAbortCnf, v_mma_RrAbortIndReceived,
    v_mma_SendMmCmCsConnectionRelInd, v_mma_GmmActivated, v_mma_GmmSuspended, v_mma_ClassBReqDuringCall,
    v_mma_CombinedUpdate, v_mma_ConnectionRelease, v_mma_RrEstabCnfReceived, v_mma_SwitchOn, v_mma_PlmnModeReqPending,
    v_mma_ReestInWork;
u8 v_mma_GprsResumption = 255, v_mma_CombinedImsiAttach = 0, v_mma_DetachPowerDown = 0, v_mma_GprsRejCause = 0;
// One flag per kernel timer, set by mma2_10StartTimerTicks and cleared by mma2_06StopTimer. T3213
// is the exception: its flag can be 1 with no timer started, once its counter has reached 3.
u8 v_mma_ChkT3210Running, v_mma_ChkT3211Running, v_mma_ChkT3212Running, v_mma_ChkT3213Running, v_mma_ChkT3220Running,
    v_mma_ChkT3230Running, v_mma_ChkT3240Running, v_mma_ChkTmmaForbLaiRunning, v_mma_ChkTmmaHplmnRunning;

u8 a_mma_Ctable[MMA_CTABLE_DIM][MMA_CTABLE_DIM];

// Ring of the latest messages, written by mma3_48MmMessageDump. Octet 0 of an entry is the
// sequence number and the rest is the start of the message, cut to fit and padded with zeros.
u8 a_mma_cmm_msg_octet[MMA_HISTORY_ENTRIES][MMA_HISTORY_ENTRY_LEN];
u8 v_mma_cmm_msg_index = 0;
// Runs freely from 255 back to 0, independently of the ring index, so that the order of entries
// can still be seen after the ring has wrapped.
u8 v_cmm_gmm_msg_history_index = 0;
u8 v_mma_tat_Gmm_Rand_Requested = 0, v_mma_tat_gmm_SentAcRefNumber = 0;

// Until MM has taken system information no location area is known.
u8 v_mcc1vigit = 0xFF, v_mcc2vigit = 0xFF, v_mncvigit = 0xFF;

// ---- Initialisation and resets ------------------------------------------------------------

void mma3_04InternalInit() {
  // Full reset of the working data. The IMSI, the home PLMN and the copies of what is on the SIM
  // are not touched here, so they keep whatever they held before the call.
  v_mma_AttemptCounter = 0;
  v_mma_LocUpdType = MMA_LU_NONE;
  v_mma_LuRejCause = 255;
  v_mma_RelReason = 255;
  v_mma_MmStatus = 255;
  v_mma_UpdateStatus = MMA_NOT_REGISTERED;
  v_mma_CiphKeySeq = MMA_CKSN_NONE;
  std::memset(a_mma_CiphKey, 0, sizeof a_mma_CiphKey);
  v_mma_T3213Counter = 1;
  v_mma_LocupdTime = 0;
  v_mma_TimerHplmn = 0;
  v_mma_ManualRegistration = 255;
  v_mma_CurrentService = 6;
  v_mma_Nmo = 254;
  v_mma_OldNmo = 255;
  v_mma_SplitPgCycle = 255;
  v_mma_RrClass = 255;
  std::memset(a_mma_Ctable, MMA_CT_NONE, sizeof a_mma_Ctable);
  std::memset(a_mma_Tmsi, 0xFF, sizeof a_mma_Tmsi);
  static const u8 k_InitialLai[MMA_LAI_LEN] = {0x00, 0x00, 0x00, 0x00, 0xFE};
  std::memcpy(a_mma_Lai, k_InitialLai, MMA_LAI_LEN);
  // All working copies start out equal to a_mma_Lai, so this has to follow the copy into a_mma_Lai
  // above.
  for (u8* lai : {a_mma_LaiForLu, a_mma_LaiForSim, a_mma_LaiLastLuAccepted, a_mma_OldLai, a_mma_LaiOfRegStateInd})
    std::memcpy(lai, a_mma_Lai, MMA_LAI_LEN);
  std::memcpy(s_mma_Rai.lai, a_mma_Lai, MMA_LAI_LEN);
  s_mma_Rai.rac = 0;
  s_mma_Plmn = T_plmn_selected{};
  s_mma_LastPlmnNotAll = T_plmn_selected{};
  for (T_plmn_selected& p : a_mma_ForbPlmn) p = T_plmn_selected{};
  v_mma_ForbPlmnNb = 0;
  v_mma_NbOfElementsInPlmnList = 0;
  v_mma_NbOfPreferedPlmn = 0;
  std::memset(a_mma_PlmnList, 0, sizeof a_mma_PlmnList);
  std::memset(a_mma_Sres, 0, sizeof a_mma_Sres);
  std::memset(a_mma_AccessCtrl, 0, sizeof a_mma_AccessCtrl);
  // Flags before the forbidden-LAI timer: its start sets its own flag.
  for (u8* f : mma_TimerFlags()) *f = 0;
  // Also covers v_mma_ChkAtt, v_mma_ChkEcCellPresent and v_mma_EnterNmo2Cell, which are declared
  // apart from the other condition flags.
  for (u8* f : mma_CondFlags()) *f = 0;
  v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  v_mma_UserPlmnSearchOnGoing = 0;
  v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 0;
  // If this ran before the loop over mma_TimerFlags, the forbidden-LAI timer would run with its
  // flag at 0, and mma2_06StopTimer would then return without stopping it.
  mma3_28EraseForbLaiListAndRestartTimer();
  mma0_37SClearTemporaryForbiddenPLMN();
  v_mma_SwitchOn = 1;
}

// Narrower than mma3_04InternalInit: it drops the TMSI, the IMSI length and the flags listed, but
// leaves timers, LAIs and the ciphering key as they are. Flags such as v_mma_ChkRegSent,
// v_mma_RrEstabCnfReceived and v_mma_PlmnModeReqPending also survive, so the list is not
// interchangeable with mma_CondFlags.
void mma2_03ResetAllCond() {
  std::memset(a_mma_Tmsi, 0xFF, sizeof a_mma_Tmsi);
  // Only the length is cleared; the old digits stay in a_mma_Imsi, so the length must be checked
  // before they are used.
  v_mma_ImsiLen = 0;
  for (u8* f : {&v_mma_ChkAtt,
                &v_mma_ChkAuthFailure,
                &v_mma_ChkCmPend,
                &v_mma_ChkEstInWork,
                &v_mma_ChkReestInWork,
                &v_mma_ChkImsidet,
                &v_mma_ChkIncomingCall,
                &v_mma_ChkGprsDedicatedMode,
                &v_mma_ChkRegReqPend,
                &v_mma_ChkSpecProc,
                &v_mma_ChkVlrError,
                &v_mma_GmmActivated,
                &v_mma_GmmSuspended,
                &v_mma_ClassBReqDuringCall,
                &v_mma_CombinedUpdate,
                &v_mma_ConnectionRelease,
                &v_mma_WaitAbortCnf,
                &v_mma_RrAbortIndReceived,
                &v_mma_HPLMNOrHigherPriorityPLMN_OnGoing,
                &v_mma_ChkRefreshPending})
    *f = 0;
  guf5_19SetActingHplmn(nullptr);
}

// Deletes one item per call and only in RAM; nothing is written to the SIM here. An unknown value
// is ignored silently.
void mma2_04DelInformation(u8 vp_What) {
  switch (vp_What) {
    case MMA_DEL_TMSI:
      std::memset(a_mma_Tmsi, 0xFF, sizeof a_mma_Tmsi);
      break;
    case MMA_DEL_LAI:
      // The PLMN of the last accepted update is kept and only the LAC is made unknown. With 62 F2
      // 10 12 34 as the last accepted LAI, 62 F2 10 stays and 12 34 is replaced. a_mma_Lai and
      // a_mma_LaiLastLuAccepted themselves do not change.
      std::memcpy(a_mma_LaiForSim, a_mma_LaiLastLuAccepted, 3);
      a_mma_LaiForSim[3] = MMA_LAC_UNKNOWN >> 8;
      a_mma_LaiForSim[4] = MMA_LAC_UNKNOWN & 0xFF;
      std::memcpy(a_mma_LaiForLu, a_mma_LaiForSim, MMA_LAI_LEN);
      break;
    case MMA_DEL_KC:
      // The sequence number is left as it is, so a caller that wants the key to count as absent
      // must also pass MMA_DEL_CKSN.
      std::memset(a_mma_CiphKey, 0xFF, sizeof a_mma_CiphKey);
      break;
    case MMA_DEL_CKSN:
      v_mma_CiphKeySeq = MMA_CKSN_NONE;
      break;
    default:
      break;
  }
}

// The order is also the order of a_TimerFlags in the snapshot record. The copy in
// mma3_49Get_CMM_APPLI_DATA has no bound of its own, so that array must have room for every entry
// added here.
std::span<u8* const> mma_TimerFlags() {
  static u8* const k_Flags[] = {&v_mma_ChkT3210Running, &v_mma_ChkT3211Running,       &v_mma_ChkT3212Running,
                                &v_mma_ChkT3213Running, &v_mma_ChkT3220Running,       &v_mma_ChkT3230Running,
                                &v_mma_ChkT3240Running, &v_mma_ChkTmmaForbLaiRunning, &v_mma_ChkTmmaHplmnRunning};
  return k_Flags;
}

// The order fixes the place of each flag in a_CondFlags of the snapshot, so inserting in the
// middle shifts the ones behind it. Entries beyond the size of that array are left out of the
// record, but are still cleared by the full reset.
std::span<u8* const> mma_CondFlags() {
  static u8* const k_Flags[] = {&v_mma_ChkImsidet,         &v_mma_ChkAtt,
                                &v_mma_ChkCmPend,          &v_mma_ChkEstInWork,
                                &v_mma_ChkReestInWork,     &v_mma_ChkSpecProc,
                                &v_mma_ChkIncomingCall,    &v_mma_ChkGprsDedicatedMode,
                                &v_mma_ChkVlrError,        &v_mma_ChkAuthFailure,
                                &v_mma_ChkRefreshPending,  &v_mma_ChkRegReqPend,
                                &v_mma_ChkRegSent,         &v_mma_WaitAbortCnf,
                                &v_mma_RrAbortIndReceived, &v_mma_GmmActivated,
                                &v_mma_GmmSuspended,       &v_mma_ClassBReqDuringCall,
                                &v_mma_CombinedUpdate,     &v_mma_ConnectionRelease,
                                &v_mma_RrEstabCnfReceived, &v_mma_PlmnModeReqPending,
                                &v_mma_ReestInWork,        &v_mma_SendMmCmCsConnectionRelInd,
                                &v_mma_ChkEcCellPresent,   &v_mma_EnterNmo2Cell};
  return k_Flags;
}

// ---- Timers --------------------------------------------------------------------------------

namespace {

// Ties a timer number to its default duration, its precision and its running flag. p_Flag is used
// without a null check, so every row needs one.
struct t_mma_TimerDef {
  u16 v_Op;
  u32 v_Ticks;  // 0: from the period (T3212, HPLMN)
  u32 v_Precision;
  u8* p_Flag;
};

// A new timer needs a row here, otherwise starting or stopping it ends in the defence call. The
// table is static, so the returned pointer stays valid.
const t_mma_TimerDef* FindTimer(u16 vp_Op) {
  static const t_mma_TimerDef k_Timers[] = {
      {MMA_T3210, 2195, 28, &v_mma_ChkT3210Running},
      {MMA_T3211, 1654, 28, &v_mma_ChkT3211Running},
      {MMA_T3212, 0, 759, &v_mma_ChkT3212Running},
      {MMA_T3213, 462, 28, &v_mma_ChkT3213Running},
      {MMA_T3220, 570, 28, &v_mma_ChkT3220Running},
      {MMA_T3230, 1654, 28, &v_mma_ChkT3230Running},
      {MMA_T3240, 1112, 28, &v_mma_ChkT3240Running},
      {MMA_TMMA_FORB_LAI, MMA_FORB_LAI_TICKS, 759, &v_mma_ChkTmmaForbLaiRunning},
      {MMA_TMMA_HPLMN, 0, 759, &v_mma_ChkTmmaHplmnRunning},
  };
  for (const t_mma_TimerDef& t : k_Timers)
    if (t.v_Op == vp_Op) return &t;
  return nullptr;
}

}  // namespace

// Start, stop and remaining time all build the identifier here, so that they address the same
// kernel timer.
t_TimerID mma2_08TimerId(u16 vp_Timer) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), vp_Timer); }

// The period counts units of 6 minutes: 10 gives one hour plus the margin. A period of 0 would
// give the bare margin, which is why mma2_05StartTimer tests for 0 first.
u32 mma2_09PeriodTicks(u8 vp_Period) { return vp_Period * MMA_TICKS_PER_6MIN + MMA_PERIOD_MARGIN; }

// Starts a timer with a duration chosen by the caller, bypassing the period and T3213 counter
// rules of mma2_05StartTimer. The timer is one-shot, and none of the timer functions here clears
// its flag on expiry.
void mma2_10StartTimerTicks(u16 vp_Timer, u32 vp_Ticks, u32 vp_Precision) {
  const t_mma_TimerDef* t = FindTimer(vp_Timer);
  if (t == nullptr) {
    // The timer number is merged into the low bits of the error code. The return keeps the null
    // pointer from being used if the defence call comes back.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D020500u | vp_Timer);
    return;
  }
  RtkStartTimer(mma2_08TimerId(vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_MM), vp_Ticks, RTK_TIMER_ONE_SHOT,
                vp_Precision);
  *t->p_Flag = 1;
}

void mma2_05StartTimer(u16 vp_Timer) {
  const t_mma_TimerDef* t = FindTimer(vp_Timer);
  if (t == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D020500u | vp_Timer);
    return;
  }
  u32 ticks = t->v_Ticks;
  if (vp_Timer == MMA_T3212) {
    // Returns without touching a T3212 that is already running or its flag.
    if (v_mma_LocupdTime == 0) return;
    ticks = mma2_09PeriodTicks(v_mma_LocupdTime);
  } else if (vp_Timer == MMA_TMMA_HPLMN) {
    if (v_mma_TimerHplmn == 0) return;
    ticks = mma2_09PeriodTicks(v_mma_TimerHplmn);
  } else if (vp_Timer == MMA_T3213) {
    // Started while its counter is 1 or 2, which it then advances; at 3 only the flag.
    if (v_mma_T3213Counter >= 3) {
      v_mma_ChkT3213Running = 1;
      return;
    }
    // The counter goes 1, 2, 3 over two real starts, and the third call takes the branch above. It
    // is not brought back here; mma3_04InternalInit sets it to 1.
    ++v_mma_T3213Counter;
  }
  mma2_10StartTimerTicks(vp_Timer, ticks, t->v_Precision);
}

void mma2_06StopTimer(u16 vp_Timer) {
  const t_mma_TimerDef* t = FindTimer(vp_Timer);
  if (t == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D020600u | vp_Timer);
    return;
  }
  // The flag decides, not the kernel: a timer whose flag is 0 is never stopped, even if it was
  // started by other means.
  if (*t->p_Flag == 0) return;
  RtkStopTimer(mma2_08TimerId(vp_Timer));
  *t->p_Flag = 0;
}

// There is no table lookup here, so an unknown number does not raise the defence error. The kernel
// value 131 is turned into 0, so callers see it as no time left.
u32 mma2_07TimerRemaining(u16 vp_Timer) {
  const u32 v = RtkTimerExtractValue(mma2_08TimerId(vp_Timer));
  return v == 131 ? 0 : v;
}

// ---- State number --------------------------------------------------------------------------

u8 mma3_50GetMMCurrentStateByInt() {
  // Stays null if the kernel reports no state, so the variable is never compared uninitialised.
  t_RtkState state = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_MM, &state);
  static const struct {
    const t_OperationDescriptor* p_Table;
    u8 v_Number;
  } k_States[] = {
      {s_mm_RandAccFailled, MMA_ST_RAND_ACC_FAILLED},
      {s_mm_WaitRrConImsiDet, MMA_ST_WAIT_RR_CON_IMSI_DET},
      {s_mm_LocUpdRejected, MMA_ST_LOC_UPD_REJECTED},
      {s_mm_MmConActive, MMA_ST_MM_CON_ACTIVE},
      {s_mm_WaitNetCmd, MMA_ST_WAIT_NET_CMD},
      {s_mm_WaitNetRelease, MMA_ST_WAIT_NET_RELEASE},
      {s_mm_IdleNoImsi, MMA_ST_IDLE_NO_IMSI},
      {s_mm_IdleLaNotAllow, MMA_ST_IDLE_LA_NOT_ALLOW},
      {s_mm_IdlePlmnNotAllow, MMA_ST_IDLE_PLMN_NOT_ALLOW},
      {s_mm_IdleNotUpdated, MMA_ST_IDLE_NOT_UPDATED},
      {s_mm_Initial, MMA_ST_INITIAL},
      {s_mm_WaitForReest, MMA_ST_WAIT_FOR_REEST},
      {s_mm_RegOrEmCall, MMA_ST_REG_OR_EM_CALL},
      {s_mm_WaitRrActiv, MMA_ST_WAIT_RR_ACTIV},
      {s_mm_WaitRrActiveReg, MMA_ST_WAIT_RR_ACTIVE_REG},
      {s_mm_WaitRrConLocUpd, MMA_ST_WAIT_RR_CON_LOC_UPD},
      {s_mm_WaitRrConMmCon, MMA_ST_WAIT_RR_CON_MM_CON},
      {s_mm_IdleUpdated, MMA_ST_IDLE_UPDATED},
      {s_mm_UpdinfReading, MMA_ST_UPDINF_READING},
      {s_mm_LocUpdPending, MMA_ST_LOC_UPD_PENDING},
      {s_mm_ImsiDetachPending, MMA_ST_IMSI_DETACH_PENDING},
      {s_mm_IdleNoService, MMA_ST_IDLE_NO_SERVICE},
  };
  // A state is recognised by the address of its operation table, not by its content. A state added
  // to MM without a row above is reported as MMA_ST_OTHER. The MM_CON_ACTIVE row matters beyond
  // tracing: mma3_06MessageCheck uses its number to refuse location updating answers during a
  // connection.
  for (const auto& s : k_States)
    if (s.p_Table == state) return s.v_Number;
  return MMA_ST_OTHER;
}
