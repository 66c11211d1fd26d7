// Routing-area updating (3GPP TS 24.008 4.7.5): starting an update (normal, combined,
// combined with IMSI attach, periodic), the type of a retried one, GMM in
// s_gmm_RoutingAreaUpdatingInitiated (accept, N-PDU numbers with SM, reject causes,
// T3330, lower-layer failures, cell changes, detaches asked meanwhile) and the
// network's frames of the registered states (their detaches and the accepts of an
// IMSI detach).
#include <cstring>

#include "gmm_hdl.h"
#include "gmm_mm.h"
#include "l23sm.h"
#include "l23smr.h"
#include "rtkconf.h"

namespace {

// Message bodies start right after the header; this is the offset at which they are written and
// read.
constexpr u16 kHeader = sizeof(t_MsgHeader);

// The timeout octet follows the GPRS Timer coding: unit in the top three bits, value in the low
// five. So 0x40 (unit 2, value 0) counts as zero, while 0xE0 has value 0 but unit 7, which means
// deactivated.
bool ReadyZero() { return (v_gmm_T3314Timeout & 0x1F) == 0 && (v_gmm_T3314Timeout >> 5) != 7; }
bool ReadyDeactivated() { return (v_gmm_T3314Timeout >> 5) == 7; }

// What the accept of a combined update left for the rest of the handler.
u8 a_gmm_ReceivedNpduList[18];
// Set by CombinedRejectedRest and cleared by each accept that is taken. AcceptEnd reads it to
// decide whether v_gmm_T3302RemainingTime is loaded along with T3302.
u8 v_gmm_LauRejectedInModeI;

// pp_List must offer at least sizeof(t_mmsm_SeqInd) readable octets, because the whole structure
// is copied whatever length its first octet gives.
void SendSeqInd(const u8* pp_List) {
  t_MsgHeader* m = gmm43_00NewMsg(static_cast<u16>(kHeader + sizeof(t_mmsm_SeqInd)));
  std::memcpy(reinterpret_cast<u8*>(m) + kHeader, pp_List, sizeof(t_mmsm_SeqInd));
  gmm43_01PmbP0(PROCESS_SMR, MMSM_SEQ_IND, m);
}

// A network IMSI detach that arrived during the update is answered once the update is over.
void AnswerHeldImsiDetach() {
  // The held request is a flag, not a queue: two IMSI detaches received during one update get one
  // accept.
  if (v_gmm_NetImsiDetachHeld == 0) return;
  v_gmm_NetImsiDetachHeld = 0;
  gmm34_11SendLlmUnitDataDetachAccept();
}

// The delayed detach after an accepted update: DETACH REQUEST of the delayed type.
t_RtkState StartDelayedDetach(bool vp_AfterSeqRsp) {
  // The delayed type has to be back in v_gmm_DetachType before the request is built from it and
  // before the next state is chosen. The call also clears the delayed operation, so
  // gmm49_01DetachDelayed is false from here on.
  gmm49_02CopyDelayedBack();
  v_gmm_GprsDetachAttemptCounter = 0;
  gmm34_05SendLlmUnitDataDetachReq(v_gmm_DetachType);
  if (vp_AfterSeqRsp) {
    gmm35_05SendAttachEndReq();
    if (v_gmm_DetachType != 2) v_gmm_Initiator = 1;
  }
  // Type 2 ends only the IMSI attachment, so GMM stays registered; the other types lead to
  // deregistration.
  return v_gmm_DetachType == 2 ? s_gmm_RegImsiDetachInitiated : s_gmm_DeregInitiated;
}

// Step 8 of the accept (and the end after SM's N-PDU numbers).
t_RtkState AcceptEnd(bool vp_AfterSeqRsp) {
  // Read once at the top, since StartDelayedDetach clears the condition.
  const bool delayed = gmm49_01DetachDelayed();
  // After SM's answer, gmm20_RauiMmsmSeqRsp has already done these steps, so they are skipped to
  // avoid a second indication, SIM write and LLC resume.
  if (!vp_AfterSeqRsp) {
    if (!delayed) gmm31_02SendCapiRegStateInd(4, 0, 0);
    v_gmm_GprsUpdateStatus = GMM_GU1;
    if (v_mma_ChkStkRefreshStart == 0) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
    gmm34_07SendLlmResumeReq();
  }
  AnswerHeldImsiDetach();
  if (delayed) return StartDelayedDetach(vp_AfterSeqRsp);
  // A cause is still set here when a combined update was accepted for GPRS only. Cause 2 is left
  // out: it goes on to gmm47_26AcceptedNormal and no retry timer is started.
  if (v_gmm_Cause != 0 && v_gmm_Cause != 2) {
    ++v_gmm_GprsRAUpdateAttemptCounter;
    // Four such accepts in a row each start T3311; the fifth takes the counter from 4 to 5, resets
    // it to 0 and starts the longer cycle with T3302.
    if (v_gmm_GprsRAUpdateAttemptCounter >= 5) {
      v_gmm_GprsRAUpdateAttemptCounter = 0;
      gmm41_01StartTimer(GMM_T3302);
      if (!vp_AfterSeqRsp && v_gmm_LauRejectedInModeI != 0)
        v_gmm_T3302RemainingTime = gmm41_07T3302InTick(v_gmm_T3302Timeout);
    } else {
      gmm41_01StartTimer(GMM_T3311);
    }
    return gmm47_25AcceptedWithoutMm();
  }
  return gmm47_26AcceptedNormal();
}

// Steps 7 and 8: SM's N-PDU numbers first when the network sent some.
t_RtkState AcceptSequence() {
  // Octet 0 is the list's length. When it is not zero the accept stops here and a null state is
  // returned, so GMM stays in the update until gmm20_RauiMmsmSeqRsp completes it.
  if (a_gmm_ReceivedNpduList[0] != 0) {
    v_gmm_SmSeqProcessing = 1;
    SendSeqInd(a_gmm_ReceivedNpduList);
    return nullptr;
  }
  return AcceptEnd(false);
}

// The rest of a combined update accepted for GPRS only, after the pause.
t_RtkState CombinedRejectedRest() {
  if (v_gmm_Nmo == 0) {
    v_gmm_LauRejectedInModeI = 1;
    // MM gets the rejection only if it has no location update request of its own pending.
    if (v_gmm_MmLauPendingReq == 0) gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
  }
  return AcceptSequence();
}

// One more failed update: at the fifth T3302 with GU2, else T3311; then RegAttemptingToUpdate.
t_RtkState UpdateAttemptFailed(u8 vp_CapiSelect, u8 vp_CapiCause, u8 vp_RelCause, bool vp_RrStateBelow5) {
  // The counter is shared with AcceptEnd, so partly accepted combined updates and failed ones add
  // up towards the same limit of five.
  ++v_gmm_GprsRAUpdateAttemptCounter;
  if (v_gmm_GprsRAUpdateAttemptCounter >= 5) {
    gmm35_01SendRrGprsStateReq(1);
    v_gmm_GprsRAUpdateAttemptCounter = 0;
    gmm45_02ResetLocData(GMM_GU2, 1, 0);
    gmm31_02SendCapiRegStateInd(6, vp_CapiSelect, vp_CapiCause);
    gmm37_01SendMmSmRelInd(vp_RelCause);
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm41_01StartTimer(GMM_T3302);
  } else {
    // Set by the reject path only; T3330 expiry and lower-layer failure leave RR's state alone
    // below the fifth attempt.
    if (vp_RrStateBelow5) gmm35_01SendRrGprsStateReq(gmm49_12ReadyOrStandby());
    // Below the limit, the location data survives if the current routing area is the one in the
    // SIM's location record; in another area the status falls to GU2 at once.
    if (!gmm49_09RaiIsLoci()) gmm45_02ResetLocData(GMM_GU2, 1, 0);
    gmm31_02SendCapiRegStateInd(5, vp_CapiSelect, vp_CapiCause);
    gmm41_01StartTimer(GMM_T3311);
    AnswerHeldImsiDetach();
  }
  gmm33_03SendMmCmRegStateInd(0);
  gmm35_05SendAttachEndReq();
  return s_gmm_RegAttemptingToUpdate;
}

// The reject causes that end the registration, after the pause (24.008 4.7.5.1.4).
t_RtkState RejectRest() {
  const u8 c = v_gmm_Cause;
  gmm47_15RejectTold(c);
  // The registration is ending, so a held IMSI detach no longer needs its accept.
  v_gmm_NetImsiDetachHeld = 0;
  // Causes 9 and 10 lead to a new attach instead of a lasting refusal. Only 9 resets the location
  // data. If the user's detach is waiting, it replaces the new attach: its parameters are restored
  // before gmm47_03AnalyseDereg chooses the state.
  if (c == 9 || c == 10) {
    if (c == 9) gmm45_02ResetLocData(GMM_GU2, 1, 1);
    if (!gmm49_01DetachDelayed()) {
      v_gmm_DetachType = 3;  // a new attach follows
      gmm35_05SendAttachEndReq();
      gmm37_01SendMmSmRelInd(c == 9 ? 2 : 7);
      return gmm47_03AnalyseDereg();
    }
    gmm49_02CopyDelayedBack();
    v_gmm_GprsDetachAttemptCounter = 0;
    gmm35_05SendAttachEndReq();
    gmm37_01SendMmSmRelInd(7);
    return gmm47_03AnalyseDereg();
  }
  return gmm47_16RejectDeregister(c);
}

// The rule on MM and the requested service when the network asks for a re-attach.
void ReattachModeIRule(const t_gmm_Decoded* d, bool vp_ImsiAttachException) {
  // Reads the cause from the decoded frame, not from v_gmm_Cause, because StoreNetworkDetach
  // stores 0 for a type 3 detach.
  const bool cause = d->v_CausePresent != 0;
  if (v_gmm_Nmo == 0 && v_gmm_AttachType != 0 && cause) {
    gmm32_04SendMmGmDetachInd(3, 2, d->v_Cause);
    if (d->v_Cause == 2) v_gmm_ReqService = 0;
  }
  const bool keep = (cause && (d->v_Cause == 2 || (d->v_Cause != 7 && d->v_Cause != 14))) ||
                    (vp_ImsiAttachException && v_gmm_RAUWithIMSIAttach != 0);
  // A requested service of 2 stays 2 when the cause is, say, 10, but drops to 1 when no cause came
  // or the cause is 7 or 14. In the update state a pending IMSI attach also keeps it. A service of
  // 0 is never raised.
  if (!keep && v_gmm_ReqService != 0) v_gmm_ReqService = 1;
}

// The cause is kept for type 1 only and is 0 otherwise, including when the element is absent. The
// callers' later test for cause 2 relies on this, so this must run before it.
void StoreNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  v_gmm_LastDetachRequest = vp_Ciphered;
  v_gmm_CauseSelect = 2;
  v_gmm_DetachType = d->v_DetachType;
  v_gmm_Cause = (d->v_CausePresent != 0 && d->v_DetachType == 1) ? d->v_Cause : 0;
}

// Type 1 without cause 2 in a registered state: detached, nothing to re-attach.
t_RtkState DetachedByNetwork() {
  v_gmm_Initiator = 2;
  gmm31_02SendCapiRegStateInd(6, 2, 50);
  return nullptr;
}

// The timers a registered state stops when the network detaches it.
void StopReadyAndPeriodic() {
  gmm41_03StopTimer(GMM_T3314);
  gmm41_03StopTimer(GMM_T3312);
}
// These wrappers give each state's timer set the same signature, so DetachedToNull and
// ReattachRequired can take it as a parameter.
void StopT3321() { gmm41_03StopTimer(GMM_T3321); }
void StopAttemptAndReady() { gmm49_07StopAttemptTimers(true); }

// Type 1 without cause 2 in a registered state other than the update: the state's timers
// stopped, accepted, SM released; GMM in its null state.
t_RtkState DetachedToNull(void (*pp_StopTimers)()) {
  // The result is not needed: the helper is called for the initiator and the indication, and the
  // state comes from the return below.
  DetachedByNetwork();
  pp_StopTimers();
  gmm34_11SendLlmUnitDataDetachAccept();
  gmm37_01SendMmSmRelInd(7);
  return s_gmm_Null;
}

// Type 3 (re-attach required) in a registered state other than the update.
t_RtkState ReattachRequired(const t_gmm_Decoded* d, void (*pp_StopTimers)()) {
  v_gmm_Initiator = 2;
  // The old state's timers are stopped before gmm47_03AnalyseDereg picks the next one, so none of
  // them expires in a state that did not start it.
  pp_StopTimers();
  gmm34_11SendLlmUnitDataDetachAccept();
  gmm37_01SendMmSmRelInd(3);
  ReattachModeIRule(d, false);
  return gmm47_03AnalyseDereg();
}

// Type 1 with cause 2: accepted; the circuit part is over, MM told.
void CircuitPartDetached() {
  gmm34_11SendLlmUnitDataDetachAccept();
  gmm32_04SendMmGmDetachInd(1, 2, 2);
  // With the service at 0, gmm46_11RetriedType can only give 0 or 3, so later updates leave the
  // circuit domain out.
  v_gmm_ReqService = v_gmm_AttachType = 0;
}

// Unlike the other registered states, this one has a procedure running: type 2 is deferred, type 1
// with cause 2 lets the update go on, and the remaining cases end it.
t_RtkState RauiNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  StoreNetworkDetach(d, vp_Ciphered);
  switch (d->v_DetachType) {
    case 2:
      // IMSI detach during the update: answered when the update is over.
      v_gmm_LastDetachRequest = 0;
      v_gmm_NetImsiDetachHeld = 1;
      return nullptr;
    case 1:
      if (v_gmm_Cause != 2) {
        DetachedByNetwork();
        gmm49_04StopT3330();
        gmm34_11SendLlmUnitDataDetachAccept();
        gmm35_05SendAttachEndReq();
        gmm37_01SendMmSmRelInd(7);
        return s_gmm_Null;
      }
      CircuitPartDetached();
      // The update continues for GPRS alone. T3330 keeps running, but its expiries and the failed
      // attempts are counted afresh.
      v_gmm_GprsRAUpdateAttemptCounter = v_gmm_T3330ExpiredCounter = 0;
      return nullptr;
    case 3:
      v_gmm_Initiator = 2;
      gmm41_03StopTimer(GMM_T3330);
      gmm34_11SendLlmUnitDataDetachAccept();
      gmm37_01SendMmSmRelInd(3);
      // A detach the user asked for during the update takes priority over the re-attach the
      // network wants; the re-attach rule is applied only when none is waiting.
      if (!gmm49_01DetachDelayed()) {
        ReattachModeIRule(d, true);
        return gmm47_03AnalyseDereg();
      }
      gmm49_02CopyDelayedBack();
      v_gmm_T3330ExpiredCounter = 0;
      gmm35_05SendAttachEndReq();
      gmm37_01SendMmSmRelInd(7);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      gmm34_17SendLlmFlushBufferReq();
      return gmm47_03AnalyseDereg();
    default:
      return nullptr;
  }
}

t_RtkState RnmlNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  StoreNetworkDetach(d, vp_Ciphered);
  switch (d->v_DetachType) {
    case 2: {
      const bool combined = v_gmm_Nmo == 0 && v_gmm_AttachType != 0;
      if (combined) {
        v_gmm_Initiator = 2;
        gmm34_06SendLlmSuspendReq();
      }
      gmm34_11SendLlmUnitDataDetachAccept();
      v_gmm_ForceToStandby = d->v_ForceToStandby;
      if (!combined) return nullptr;  // the READY handling was done on reception
      gmm32_04SendMmGmDetachInd(2, 2, 0);
      StopReadyAndPeriodic();
      // Type 2 here is an update type: it registers the IMSI again after the network detached it.
      // The attempt counter starts from 0.
      return gmm46_06ReattemptRAUReset(2);
    }
    case 3:
      return ReattachRequired(d, StopReadyAndPeriodic);
    case 1:
      if (v_gmm_Cause != 2) return DetachedToNull(StopReadyAndPeriodic);
      CircuitPartDetached();
      v_gmm_ForceToStandby = d->v_ForceToStandby;
      return nullptr;
    default:
      return nullptr;
  }
}

// Back to normal service after the network ended the circuit part (type 1, cause 2) or an
// IMSI detach ended.
t_RtkState BackToNormalService(u8 vp_ForceToStandby) {
  v_gmm_ForceToStandby = vp_ForceToStandby;
  gmm44_38ReadyAfterRegistration();
  return s_gmm_RegNormalService;
}

// For type 2 both sides are detaching the IMSI at once. The request is accepted but not stored, so
// the mobile's own detach type and T3321 stay as they are and its DETACH ACCEPT is still awaited.
t_RtkState RimdNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  switch (d->v_DetachType) {
    case 2:
      gmm34_11SendLlmUnitDataDetachAccept();
      return nullptr;
    case 3:
      StoreNetworkDetach(d, vp_Ciphered);
      v_gmm_Cause = 0;
      return ReattachRequired(d, StopT3321);
    case 1:
      StoreNetworkDetach(d, vp_Ciphered);
      if (v_gmm_Cause != 2) return DetachedToNull(StopT3321);
      CircuitPartDetached();
      // The circuit part is already gone, so the mobile's own IMSI detach has nothing left to wait
      // for.
      StopT3321();
      gmm49_08InvalidateTmsi();
      return BackToNormalService(d->v_ForceToStandby);
    default:
      return nullptr;
  }
}

// In this state an IMSI detach leads to a new combined update without looking at the network mode,
// unlike in RnmlNetworkDetach.
t_RtkState RupmNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  StoreNetworkDetach(d, vp_Ciphered);
  switch (d->v_DetachType) {
    case 2:
      v_gmm_Initiator = 2;
      gmm34_06SendLlmSuspendReq();
      gmm34_11SendLlmUnitDataDetachAccept();
      gmm49_07StopAttemptTimers(true);
      gmm32_04SendMmGmDetachInd(2, 2, 0);
      return gmm46_06ReattemptRAUReset(2);
    case 3:
      return ReattachRequired(d, StopAttemptAndReady);
    case 1:
      if (v_gmm_Cause != 2) return DetachedToNull(StopAttemptAndReady);
      CircuitPartDetached();
      // The repost flag is cleared and the timers stopped one by one, not through
      // gmm49_07StopAttemptTimers, which would repost MM's pending location update although the
      // circuit part has just ended.
      v_gmm_LauRepost = 0;
      gmm41_03StopTimer(GMM_T3302);
      gmm41_03StopTimer(GMM_T3311);
      gmm41_03StopTimer(GMM_T3314);
      return BackToNormalService(d->v_ForceToStandby);
    default:
      return nullptr;
  }
}

}  // namespace

// ---- Starting an update ---------------------------------------------------------------------------

t_RtkState gmm46_03ReattemptRAU(u8 vp_Type) {
  // Update types are 0 normal, 1 combined, 2 combined with IMSI attach and 3 periodic. The attempt
  // counter is not touched here; callers wanting a fresh series use gmm46_06ReattemptRAUReset.
  gmm34_02SendLlmUnitDataUpdateReq(vp_Type);
  return s_gmm_RoutingAreaUpdatingInitiated;
}

t_RtkState gmm46_06ReattemptRAUReset(u8 vp_Type) {
  v_gmm_GprsRAUpdateAttemptCounter = 0;
  return gmm46_03ReattemptRAU(vp_Type);
}

// The counter is left as it is: failures are counted in UpdateAttemptFailed and AcceptEnd when
// they happen, so counting here as well would reach five too early.
t_RtkState gmm46_10ReattemptRAUIncrement(u8 vp_Type) { return gmm46_03ReattemptRAU(vp_Type); }

t_RtkState gmm46_04UpdateMmGmCellInd(const t_mmgm_CellInd* pp_Ind, u8 vp_CombinedNeed) {
  v_gmm_GprsRAUpdateAttemptCounter = 0;
  gmm44_20TakeRai(pp_Ind);
  // Without a requested service the update is a normal one even if vp_CombinedNeed is set; with
  // one, the need chooses between type 2 and type 1.
  return gmm46_03ReattemptRAU(v_gmm_ReqService == 0 ? 0 : vp_CombinedNeed != 0 ? 2 : 1);
}

u8 gmm46_11RetriedType(u8 vp_Remaining) {
  if (vp_Remaining == 2 && v_gmm_T3302RemainingTime != 0) return 0;
  if (v_gmm_Nmo == 0 && v_gmm_ReqService != 0) {
    if (vp_Remaining == 1 && v_gmm_T3302RemainingTime != 0) return 0;
    if (v_gmm_StoredNmo != 0 || v_gmm_ATChange != 0 || v_gmm_RAUWithIMSIAttach != 0) return 2;
    return v_gmm_Periodic != 0 ? 3 : 1;
  }
  return v_gmm_Periodic != 0 ? 3 : 0;
}

// True until gmm49_02CopyDelayedBack runs, so test it before copying.
bool gmm49_01DetachDelayed() { return v_gmm_DelayedGmmOpe == GMM_DETACH_REQUEST; }

void gmm49_02CopyDelayedBack() {
  v_gmm_DetachType = v_gmm_DelayedDetachType;
  v_gmm_CauseSelect = v_gmm_DelayedCauseSelect;
  v_gmm_Cause = v_gmm_DelayedCause;
  v_gmm_Initiator = v_gmm_DelayedInitiator;
  v_gmm_DelayedGmmOpe = GMM_NONE;
}

// Ends the update and detaches without sending a DETACH REQUEST, for the cases where the update
// failed or was overtaken.
t_RtkState gmm49_03EndDelayedDetach() {
  gmm49_04StopT3330();
  gmm35_05SendAttachEndReq();
  gmm37_01SendMmSmRelInd(7);
  gmm31_02SendCapiRegStateInd(6, 65, 50);
  gmm34_17SendLlmFlushBufferReq();
  // Has to precede the assignment to v_gmm_Initiator, which it would otherwise overwrite with the
  // delayed value.
  gmm49_02CopyDelayedBack();
  v_gmm_Initiator = 1;  // a local detach
  v_gmm_NetImsiDetachHeld = 0;
  return gmm47_03AnalyseDereg();
}

// For the end of a procedure only: the expiry handler must not use it between retries, since the
// expiry count would never reach five.
void gmm49_04StopT3330() {
  gmm41_03StopTimer(GMM_T3330);
  v_gmm_T3330ExpiredCounter = 0;
}

void gmm49_05Repost() {
  if (v_gmm_LauRepost == 0) return;
  // Cleared before the call, so one pending request is reposted once.
  v_gmm_LauRepost = 0;
  gmm38_03GmGmMmRePostLauPendingReq();
}

// The condition for telling MM that its part of an update failed: mode I, a combined attachment,
// and no location update request already waiting.
bool gmm49_06MmWaitsInModeI() { return v_gmm_Nmo == 0 && v_gmm_AttachType != 0 && v_gmm_MmLauPendingReq == 0; }

// Also reposts a pending location update, so this is more than a timer stop. vp_T3314 tells
// whether the READY timer goes too.
void gmm49_07StopAttemptTimers(bool vp_T3314) {
  gmm41_03StopTimer(GMM_T3302);
  gmm41_03StopTimer(GMM_T3311);
  if (vp_T3314) gmm41_03StopTimer(GMM_T3314);
  gmm49_05Repost();
}

void gmm49_08InvalidateTmsi() {
  v_gmm_TmsiLen = 0;
  s_gmm_Tmsi = s_gmm_TmsiUnsignificant;
}

bool gmm49_09RaiIsLoci() {
  u8 rai[6];
  // The SIM record holds the area as six octets in a row, five of LAI and then the routing area
  // code, so the separate fields are joined before comparing.
  std::memcpy(rai, s_gmm_Rai.a_Lai, 5);
  rai[5] = s_gmm_Rai.v_Rac;
  return std::memcmp(rai, s_gmm_SapGloci.a_Rai, 6) == 0;
}

// 3 stands for standby and 4 for ready. A forced standby is ignored when the READY timer is
// deactivated: force 1 with 0xE0 gives 4. A zero timer gives 3 even without force, as with 0x40.
u8 gmm49_12ReadyOrStandby() { return ((v_gmm_ForceToStandby != 0 && !ReadyDeactivated()) || ReadyZero()) ? 3 : 4; }

// ---- The network's answers to the update ------------------------------------------------------------

t_RtkState gmm49_10RauAccept(const t_gmm_Decoded* d) {
  const bool sameRa = std::memcmp(d->a_Rai, s_gmm_Rai.a_Lai, 5) == 0 && d->a_Rai[5] == s_gmm_Rai.v_Rac;
  // An accept for another routing area is dropped with T3330 still running, so the expiry will
  // repeat the request.
  if (!sameRa) return nullptr;
  // The result must fit what was asked: 0 without a cause is not enough for a combined attachment,
  // and 1 makes no sense without one. Periodic updates skip this check.
  if (v_gmm_Periodic == 0 && ((d->v_UpdateResult == 0 && d->v_CausePresent == 0 && v_gmm_AttachType != 0) ||
                              (d->v_UpdateResult == 1 && v_gmm_AttachType == 0)))
    return nullptr;
  // SM's activation request held by gmm20_RauiMmsmUnitdataReq gets its timer restarted, so that SM
  // sends it again.
  if (smr2_18IsSetPdpActReqRau()) smr2_15RestartT3380(v_gmm_PDPActReqStoredTi);
  gmm49_04StopT3330();
  // A signature belongs to the P-TMSI it came with: if the accept brings none, the old one is
  // discarded.
  if (d->v_PtmsiSignaturePresent != 0)
    std::memcpy(s_gmm_PtmsiSignature.a_Value, d->a_PtmsiSignature, 3);
  else if (gmm44_36PtmsiValid())
    s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
  v_gmm_CellNotification = 1;
  // Zeroed first, so the length octet reads 0 when the accept has no list and AcceptSequence does
  // not involve SM.
  std::memset(a_gmm_ReceivedNpduList, 0, sizeof a_gmm_ReceivedNpduList);
  if (d->v_NpduListPresent != 0) {
    // The buffer holds a length octet and 17 more, so a received length of 20 is cut to 17.
    const u8 len = d->a_NpduNumberList[0] > 17 ? 17 : d->a_NpduNumberList[0];
    a_gmm_ReceivedNpduList[0] = len;
    std::memcpy(a_gmm_ReceivedNpduList + 1, d->a_NpduNumberList + 1, len);
  }
  const bool npdu = a_gmm_ReceivedNpduList[0] != 0;
  const bool newPtmsi = d->v_PtmsiPresent != 0 && d->v_PtmsiLen == 5;
  if (!newPtmsi) {
    // With the old P-TMSI kept, the TLLI becomes local by setting its top two bits: 0x92345678
    // becomes 0xD2345678.
    if ((v_gmm_Tlli >> 30) != 3) {
      v_gmm_Tlli |= 0xC0000000u;
      gmm44_32SetTlli(v_gmm_Tlli, gmm44_36PtmsiValid() ? 1 : 0);
    }
    // With an N-PDU list the complete message waits for SM's own numbers and is sent from
    // gmm20_RauiMmsmSeqRsp.
    if (!npdu) {
      // A new mobile identity has to be acknowledged with a complete. Otherwise a changed READY
      // timer calls for an LLC trigger; that comparison needs the old timeout, so it comes before
      // the new one is stored.
      if (d->v_MsIdentityPresent != 0)
        gmm34_09SendLlmUnitDataUpdateCmpl(a_gmm_NpduNumberList);
      else if (d->v_ReadyTimerPresent != 0 && d->v_ReadyTimer != v_gmm_T3314Timeout && d->v_ForceToStandby == 0)
        gmm34_03SendLlmTriggerReq(2);
    }
  } else {
    std::memcpy(s_gmm_Ptmsi.a_Value, d->a_Ptmsi, 5);
    // The TLLI derived from the new P-TMSI is given out before the complete message is sent.
    gmm44_32SetTlli(gmm44_30LocalTlli(&s_gmm_Ptmsi), 1);
    if (!npdu) gmm34_09SendLlmUnitDataUpdateCmpl(a_gmm_NpduNumberList);
  }
  v_gmm_ForceToStandby = d->v_ForceToStandby;
  v_gmm_T3312Timeout = d->v_PeriodicRaTimer;
  if (d->v_ReadyTimerPresent != 0) v_gmm_T3314Timeout = d->v_ReadyTimer;
  // Reads the force-to-standby flag and READY timeout just taken from the accept, so it must
  // follow both assignments.
  gmm35_01SendRrGprsStateReq(gmm49_12ReadyOrStandby());
  v_gmm_LauRejectedInModeI = 0;
  if (d->v_CausePresent == 0 && v_gmm_AttachType != 0) {
    v_gmm_ReqService = 2;
    v_gmm_AttachType = 2;
    // Cut to the five octets copied into s_gmm_Tmsi: a length of 8 is stored as 5.
    v_gmm_TmsiLen = d->v_MsIdentityLen > 5 ? 5 : d->v_MsIdentityLen;
    s_gmm_Tmsi = s_gmm_TmsiUnsignificant;
    if (d->v_MsIdentityPresent != 0) std::memcpy(s_gmm_Tmsi.a_Value, d->a_MsIdentity, v_gmm_TmsiLen);
    v_gmm_CauseSelect = v_gmm_Cause = 0;
    // Zero lets gmm46_11RetriedType choose combined types again.
    v_gmm_T3302RemainingTime = 0;
    if (v_gmm_Nmo == 0 && v_gmm_MmLauPendingReq == 0) gmm32_03SendMmGmLauInd();
    return AcceptSequence();
  }
  gmm49_08InvalidateTmsi();
  if (v_gmm_AttachType != 0) {
    v_gmm_ReqService = 2;
    v_gmm_AttachType = 0;
    v_gmm_CauseSelect = 2;
    v_gmm_Cause = d->v_Cause;
    // The continuation takes no argument, so the cause it needs is saved in v_gmm_Cause
    // beforehand. The state stays the same during the pause.
    return gmm40_01Continue(gmm40_03LongPauseTicks(), CombinedRejectedRest, s_gmm_RoutingAreaUpdatingInitiated);
  }
  v_gmm_CauseSelect = v_gmm_Cause = 0;
  return AcceptSequence();
}

t_RtkState gmm49_11RauReject(const t_gmm_Decoded* d) {
  v_gmm_ForceToStandby = d->v_ForceToStandby;
  // Stopped before the pause below, so T3330 cannot expire while RejectRest is waiting to run.
  gmm49_04StopT3330();
  v_gmm_CauseSelect = 2;
  v_gmm_Cause = d->v_Cause;
  switch (v_gmm_Cause) {
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      v_gmm_Initiator = 2;
      gmm35_01SendRrGprsStateReq(1);
      return gmm40_01Continue(gmm40_02ShortPauseTicks(), RejectRest, s_gmm_RoutingAreaUpdatingInitiated);
    default:
      break;
  }
  // The remaining causes, for instance 17, count as a failed attempt. MM is told first, as it may
  // be waiting for the combined result.
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
  if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
  return UpdateAttemptFailed(66, v_gmm_Cause, 1, true);
}

// A null return leaves the state unchanged, so a frame that does not belong to the current state
// has no effect.
t_RtkState gmm48_01RegisteredFrame(t_RtkState s, const t_gmm_Decoded* d, u8 vp_Ciphered) {
  switch (d->v_MsgType) {
    case GMM_RAU_ACCEPT:
      return s == s_gmm_RoutingAreaUpdatingInitiated ? gmm49_10RauAccept(d) : nullptr;
    case GMM_RAU_REJECT:
      return s == s_gmm_RoutingAreaUpdatingInitiated ? gmm49_11RauReject(d) : nullptr;
    case GMM_DETACH_ACCEPT:
      if (s != s_gmm_RegImsiDetachInitiated) return nullptr;
      gmm41_03StopTimer(GMM_T3321);
      gmm32_01AnswerMmGmDetachCnf(2);
      gmm49_08InvalidateTmsi();
      return BackToNormalService(d->v_ForceToStandby);
    case GMM_DETACH_REQUEST:
      if (s == s_gmm_RoutingAreaUpdatingInitiated) return RauiNetworkDetach(d, vp_Ciphered);
      if (s == s_gmm_RegNormalService) return RnmlNetworkDetach(d, vp_Ciphered);
      if (s == s_gmm_RegImsiDetachInitiated) return RimdNetworkDetach(d, vp_Ciphered);
      if (s == s_gmm_RegAttemptingToUpdateMm) return RupmNetworkDetach(d, vp_Ciphered);
      return nullptr;
    default:
      return nullptr;
  }
}

// ---- s_gmm_RoutingAreaUpdatingInitiated ---------------------------------------------------------------

t_RtkState gmm20_RauiMmsmSeqRsp(t_RtkObject* pp_Obj) {
  // The accept stops T3330 before asking SM. If it is running, a request is outstanding again and
  // these numbers answer an earlier accept.
  if (v_gmm_T3330Running != 0) return nullptr;
  const auto* rsp = gmm_BodyAs<t_mmsm_SeqRsp>(pp_Obj);
  if (rsp == nullptr) return nullptr;
  v_gmm_SmSeqProcessing = 0;
  std::memcpy(a_gmm_NpduNumberList, rsp->a_NpduNumberList, sizeof a_gmm_NpduNumberList);
  // Limited before the list goes into the complete message, as for the network's list.
  if (a_gmm_NpduNumberList[0] > 17) a_gmm_NpduNumberList[0] = 17;
  gmm34_09SendLlmUnitDataUpdateCmpl(a_gmm_NpduNumberList);
  if (!gmm49_01DetachDelayed()) gmm31_02SendCapiRegStateInd(4, 0, 0);
  v_gmm_GprsUpdateStatus = GMM_GU1;
  if (v_mma_ChkStkRefreshStart == 0) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
  gmm34_07SendLlmResumeReq();
  // True, because the steps above replace the first part of AcceptEnd.
  return AcceptEnd(true);
}

t_RtkState gmm20_RauiT3330Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3330);
  v_gmm_CauseSelect = 1;
  v_gmm_Cause = 2;
  ++v_gmm_T3330ExpiredCounter;
  // Expiries 1 to 4 repeat the request and stay in this state; the fifth counts as one failed
  // attempt in v_gmm_GprsRAUpdateAttemptCounter, a separate counter.
  if (v_gmm_T3330ExpiredCounter < 5) {
    gmm31_02SendCapiRegStateInd(5, 65, 54);
    // With 2, a retry becomes a plain normal update while T3302 time remains.
    gmm34_02SendLlmUnitDataUpdateReq(gmm46_11RetriedType(2));
    v_gmm_CauseSelect = 1;
    v_gmm_Cause = 2;
    gmm33_03SendMmCmRegStateInd(0);
    return nullptr;
  }
  v_gmm_T3330ExpiredCounter = 0;
  if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(1, 2);
  return UpdateAttemptFailed(65, 54, 1, false);
}

t_RtkState gmm20_RauiLlmStatusInd(t_RtkObject* pp_Obj) {
  const auto* ind = gmm_BodyAs<t_llm_StatusInd>(pp_Obj);
  if (ind == nullptr || ind->v_LLMStatus > 1) return nullptr;
  gmm34_17SendLlmFlushBufferReq();
  gmm49_04StopT3330();
  v_gmm_CauseSelect = 1;
  v_gmm_Cause = 3;
  v_gmm_LowerLayerFailure = 1;
  if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
  // Status 1 does not count as an attempt: GMM waits in s_gmm_RegUpdateNeeded. Status 0 goes
  // through the attempt counter, and higher values were ignored above.
  if (ind->v_LLMStatus == 1) {
    gmm31_02SendCapiRegStateInd(5, 65, 51);
    gmm33_03SendMmCmRegStateInd(0);
    gmm35_05SendAttachEndReq();
    return s_gmm_RegUpdateNeeded;
  }
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(1, 3);
  return UpdateAttemptFailed(65, 51, 9, false);
}

t_RtkState gmm20_RauiLlmSuspendCnf(t_RtkObject* pp_Obj) {
  const auto* cnf = gmm_BodyAs<t_llm_SuspendCnf>(pp_Obj);
  if (cnf == nullptr) return nullptr;
  // A confirm with a reference below v_gmm_SuspendReference answers an older suspend and is
  // ignored.
  if (cnf->v_Reference >= v_gmm_SuspendReference) gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm20_RauiMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const auto* req = gmm_BodyAs<t_mmsm_UnitDataReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  u8* frame = req->p_SmPduPtr;
  if (frame == nullptr) return nullptr;
  const u8* ref = frame + 9;
  // SM's data is confirmed but not passed to LLC during the update. The call needs ref, which
  // points into the frame, so it comes before the release.
  gmm37_06SmDataCnf(ref);
  // An activation request SM sent during the update is held: SM restarts its T3380 once
  // the update is accepted.
  if (!smr2_18IsSetPdpActReqRau() && ref[1] == SM_PD && ref[2] == SM_ACT_PDP_CONTEXT_REQUEST) {
    // The reference's transaction octet is the table index; the router looks up received TIs.
    const u8 entity = smr2_02GetEntityNumberFromTi(static_cast<u8>((ref[0] ^ 8) & 0x0F));
    if (entity != SMR_FREE) {
      smr2_17SetPdpActReqRau(1);
      smr2_16StoreSmEntity(entity);
      v_gmm_PDPActReqStoredTi = ref[0];
    }
  }
  RtkReleaseMemory(frame);
  // The primitive still carries the pointer after the frame is released; clearing it prevents a
  // second release or a stale read.
  reinterpret_cast<t_mmsm_UnitDataReq*>(reinterpret_cast<u8*>(m) + kHeader)->p_SmPduPtr = nullptr;
  return nullptr;
}

t_RtkState gmm20_RauiMmgmLauReq(t_RtkObject* pp_Obj) {
  gmm38_01GmGmMmLauPendingReq(pp_Obj);
  return nullptr;
}

namespace {
t_RtkState RauiPaging(t_RtkObject* pp_Obj) {
  const auto* ind = gmm_BodyAs<T_rr_packet_paging_ind>(pp_Obj);
  if (ind == nullptr) return nullptr;
  // Paging with any other identity type makes GMM drop its location data, release SM and start
  // over from the deregistered states.
  if (ind->identity_type != 1) return nullptr;  // with the P-TMSI: ignored
  // Comes first because a waiting detach makes the re-attach pointless.
  if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
  v_gmm_Initiator = 3;
  v_gmm_CauseSelect = v_gmm_Cause = 0;
  gmm49_04StopT3330();
  gmm45_03ResetLocDataWithoutRai();
  gmm35_05SendAttachEndReq();
  gmm37_01SendMmSmRelInd(3);
  v_gmm_NetImsiDetachHeld = 0;
  return gmm47_03AnalyseDereg();
}
}  // namespace

// Both paging channels have the same effect during an update, so the two entry points share one
// body.
t_RtkState gmm20_RauiRrPacketPagingInd(t_RtkObject* pp_Obj) { return RauiPaging(pp_Obj); }
t_RtkState gmm20_RauiRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RauiPaging(pp_Obj); }
