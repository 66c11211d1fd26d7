// GPRS attach and detach: GMM in its null state, the deregistered states,
// DeregInitiated and RegAttachInitiated, with the attach attempt counters, the
// reject causes and every detach (asked by MM, by the network, local, at
// switch-off). The ending functions of a deregistration serve the registered
// states too.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "gmm_hdl.h"
#include "l23lint.h"
#include "gmm_mm.h"
#include "rtkconf.h"

namespace {

// Both the offset of a message body behind its header and part of the minimum length that the
// functions taking a raw t_MsgHeader check before they read the body.
constexpr u16 kHeader = sizeof(t_MsgHeader);

void StopAll() { gmm47_09StopAllTimers(); }

// Leaves the cause and v_gmm_NewCampedCell alone, so a caller sets those itself. The value 0xFFFF
// is what gmm47_18HasCell reads as having no cell.
void Forbid() {
  v_gmm_LaiForbidden = 1;
  v_gmm_CellIdentity = 0xFFFF;
  gmm44_21RaiInvalid();
}

// A forbidden cell: no cell, the RAI invalid, the cause set and CAPI told of limited service.
void ForbiddenLimited(const t_mmgm_CellInd* pp_Ind) {
  Forbid();
  gmm47_19ForbiddenCause(pp_Ind);
  gmm31_02SendCapiRegStateInd(7, 65, 53);
}

// Used for detach types 2 and 6, which drop a service without ending the GPRS registration
// procedure. With v_gmm_ReqService at 0 the next gmm47_05Attach sends type 1.
void ClearService() {
  v_gmm_ReqService = v_gmm_AttachType = 0;
  v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
}

// T3302 and T3311 stopped in DeregAttemptingToAttach, with the location-update repost.
void StopAttemptTimers() { gmm49_07StopAttemptTimers(false); }

// Timer and counter go together: a later attach then gets its full five T3310 expiries in
// gmm11_RiniT3310Expiry before it counts as a failed attempt.
void StopT3310() {
  gmm41_03StopTimer(GMM_T3310);
  v_gmm_T3310ExpiredCounter = 0;
}

// One more failed attach attempt: at the fifth T3302 (with GU2 and the identities
// deleted), else T3311; the state becomes DeregAttemptingToAttach.
t_RtkState AttemptFailed(u8 vp_CapiSelect, u8 vp_CapiCause, bool vp_UnassignBelow5) {
  // The counter is raised before the test: a value of 3 becomes 4 and starts T3311, while 4
  // becomes 5 and starts T3302. At five it returns to 0, so the attach after T3302 begins a new
  // round of five. The T3310 expiry counter is not touched here; callers clear it first.
  ++v_gmm_GprsAttachAttemptCounter;
  if (v_gmm_GprsAttachAttemptCounter >= 5) {
    gmm35_01SendRrGprsStateReq(1);
    v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
    gmm45_02ResetLocData(GMM_GU2, 1, 1);
    gmm31_02SendCapiRegStateInd(6, vp_CapiSelect, vp_CapiCause);
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm34_17SendLlmFlushBufferReq();
    gmm41_01StartTimer(GMM_T3302);
  } else {
    // Below five the TLLI normally survives, so the next request goes out under the same one. Only
    // gmm47_11AttachReject may ask for its removal; the T3310 and LLC failures pass false.
    if (vp_UnassignBelow5) gmm44_33UnassignTlli();
    gmm31_02SendCapiRegStateInd(5, vp_CapiSelect, vp_CapiCause);
    gmm41_01StartTimer(GMM_T3311);
  }
  gmm35_05SendAttachEndReq();
  return s_gmm_DeregAttemptingToAttach;
}

const t_mmgm_CellInd* CellInd(t_RtkObject* pp_Obj) { return gmm_BodyAs<t_mmgm_CellInd>(pp_Obj); }

// The cell indication after the application mode was sent to the application.
const t_mmgm_CellInd* AppliModeCellInd(t_RtkObject* pp_Obj) {
  // The message goes out before the body is checked, so a cell indication without a usable body
  // still causes it and then yields a null pointer, on which callers must return.
  gmm03_19SendGmmAppliModeMsg();
  return CellInd(pp_Obj);
}

}  // namespace

// ---- Shared steps -----------------------------------------------------------------------------------

bool gmm47_17NetCause48To63() { return v_gmm_CauseSelect == 2 && v_gmm_Cause >= 48 && v_gmm_Cause <= 63; }
bool gmm47_18HasCell() { return v_gmm_CellIdentity != 0xFFFF; }

// Gives 11 only when the PLMN is on the forbidden list and the cell has v_Nmo 0. A forbidden PLMN
// with v_Nmo 1 gives 12, as does any other forbidden cell. The RAI is read from the indication, so
// the stored one may already be invalid.
void gmm47_19ForbiddenCause(const t_mmgm_CellInd* pp_Ind) {
  v_gmm_CauseSelect = 2;
  v_gmm_Cause = (gmm44_18TestPlmnForbidden(pp_Ind->s_Rai) && pp_Ind->v_Nmo == 0) ? 11 : 12;
}

// v_gmm_LaiForbidden is not changed here. The limited-service and suspended states clear it
// themselves when the cell is lost.
void gmm47_20NoCell() {
  v_gmm_CellIdentity = 0xFFFF;
  gmm44_21RaiInvalid();
  v_gmm_NewCampedCell = 0;
}

// Must run before gmm47_03AnalyseDereg, which reads only these stored values: initiator 1 selects
// its branch that confirms the detach to MM. The stored cause also replaces any earlier network
// cause, and later location-update rejections report it.
void gmm47_21StoreDetach(const t_mmgm_DetachReq* pp_Req) {
  v_gmm_Initiator = 1;
  gmm47_02ResetGU3IfNecessary(pp_Req->v_MsDetachType, pp_Req->v_Cause);
  v_gmm_CauseSelect = pp_Req->v_CauseSelect;
  v_gmm_DetachType = pp_Req->v_MsDetachType;
  v_gmm_Cause = pp_Req->v_Cause;
}

// Takes its copy from the current detach values, so it has to run after gmm47_21StoreDetach and
// before anything that sets a new cause. In gmm09_DiniMmgmCellInd it therefore precedes
// ForbiddenLimited, which overwrites v_gmm_CauseSelect and v_gmm_Cause.
void gmm47_22DelayDetach() {
  v_gmm_DelayedGmmOpe = GMM_DETACH_REQUEST;
  v_gmm_DelayedDetachType = v_gmm_DetachType;
  v_gmm_DelayedCauseSelect = v_gmm_CauseSelect;
  v_gmm_DelayedCause = v_gmm_Cause;
  v_gmm_DelayedInitiator = v_gmm_Initiator;
}

// The count stops at zero instead of wrapping, but the rejection is sent even if the count was
// already zero.
void gmm47_23ParkedLauAnswered(u8 vp_CauseSelect, u8 vp_Cause) {
  if (v_gmm_MmLauPendingReq != 0) --v_gmm_MmLauPendingReq;
  gmm32_02SendMmGmLauRej(vp_CauseSelect, vp_Cause);
}

// A true result means RR has been answered and the caller has nothing left to do. Callers test for
// a forbidden cell first, so that case is never swallowed here.
bool gmm47_24CellIgnored(const t_mmgm_CellInd* pp_Ind) {
  if (!gmm44_12TestIgnoreCellInd(pp_Ind)) return false;
  v_gmm_NewCampedCell = pp_Ind->v_NewCampedCell;
  gmm44_24ActRspOf(pp_Ind);
  return true;
}

// GMM_TEXTINCTION is not in this list: the code that ends or breaks off a switch-off detach
// handles that timer itself. The expiry and attempt counters keep their values.
void gmm47_09StopAllTimers() {
  for (u16 t : {GMM_T3302, GMM_T3310, GMM_T3311, GMM_T3312, GMM_T3314, GMM_T3321, GMM_T3330}) gmm41_03StopTimer(t);
}

// Stores what MM asks for without starting an attach; the values take effect at the next one. A
// message too short for its body is reported and changes nothing.
void gmm46_07UpdateMmGmAttachReq(const t_MsgHeader* pp_Msg) {
  if (pp_Msg->v_Length < kHeader + sizeof(t_mmgm_AttachReq)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3231130u);
    return;
  }
  const auto* b = reinterpret_cast<const t_mmgm_AttachReq*>(reinterpret_cast<const u8*>(pp_Msg) + kHeader);
  u8 type = b->v_AttachType;
  // Type 3 is stored as 2. With no T3302 time left it is flagged as a change even if 2 was already
  // requested, which the comparison further down would not notice.
  if (type == 3) {
    type = 2;
    if (v_gmm_T3302RemainingTime == 0) v_gmm_ATChange = 1;
  }
  // Has to come before the assignment, since it compares with the previous request. With v_gmm_Nmo
  // at 1 a different type is stored but not flagged, so it does not by itself force a new attach
  // at the next cell indication.
  if (type != v_gmm_ReqService && v_gmm_Nmo != 1) v_gmm_ATChange = 1;
  v_gmm_ReqService = type;
  // A value of 255 means no new T3314 value was given: the timeout in use stays.
  if (b->v_T3314 != 255) {
    v_gmm_T3314Timeout = b->v_T3314;
    v_gmm_T3314Change = 1;
  }
  v_gmm_GprsRAUpdateAttemptCounter = 0;
  // A detach parked by gmm47_22DelayDetach is dropped, because the new attach request overrides
  // it.
  v_gmm_DelayedGmmOpe = GMM_NONE;
}

// Also gives the attach its five attempts back. The counter is cleared even when the message was
// too short to be used. RegAttachInitiated and the registered states call
// gmm46_07UpdateMmGmAttachReq directly and keep their count.
void gmm46_02UpdateMmGmAttachReqAttCnt(const t_MsgHeader* pp_Msg) {
  gmm46_07UpdateMmGmAttachReq(pp_Msg);
  v_gmm_GprsAttachAttemptCounter = 0;
}

// The request type is the service plus one, capped at 3: service 0 sends 1, service 1 sends 2,
// service 2 and above send 3. The caller must return the resulting state, since nothing here
// changes it.
t_RtkState gmm47_05Attach() {
  gmm34_01SendLlmUnitDataAttachReq(static_cast<u8>(v_gmm_ReqService > 2 ? 3 : v_gmm_ReqService + 1));
  return s_gmm_RegAttachInitiated;
}

// For a cell where earlier attempts no longer count. The indication's RAI is taken before
// gmm44_23ActRspOwn, which answers RR from GMM's own stored data, and the attach request follows
// that answer.
t_RtkState gmm47_06AttachAfresh(const t_mmgm_CellInd* pp_Ind) {
  gmm44_33UnassignTlli();
  v_gmm_T3310ExpiredCounter = v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
  gmm44_20TakeRai(pp_Ind);
  gmm44_23ActRspOwn();
  return gmm47_05Attach();
}

// Looks only at detach types 4 and 5. Clearing v_gmm_SimAlreadyRead makes the next attach request
// in s_gmm_Null read the SIM files again; type 5 with cause 1 leaves that flag set but marks the
// LAI forbidden.
void gmm47_02ResetGU3IfNecessary(u8 vp_Type, u8 vp_Cause) {
  if (vp_Type == 5 && vp_Cause == 1) {
    v_gmm_LaiForbidden = 1;
    gmm45_02ResetLocData(GMM_GU3, 1, 1);
  } else if (vp_Type == 5 && vp_Cause == 4) {
    gmm45_02ResetLocData(GMM_GU3, 0, 1);
    v_gmm_SimAlreadyRead = 0;
  } else if (vp_Type == 4) {
    v_gmm_SimAlreadyRead = 0;
  }
}

// Ends a deregistration and names the next state, working only from the stored initiator, cause
// select, cause and detach type, which callers must set first. Initiator 1 is MM, 2 the network
// and 3 a paging. Depending on these, the result may be a new attach instead of a deregistered
// state.
t_RtkState gmm47_03AnalyseDereg() {
  gmm33_03SendMmCmRegStateInd(0);
  v_gmm_Periodic = 0;
  switch (v_gmm_Initiator) {
    case 1: {
      gmm44_33UnassignTlli();
      gmm35_01SendRrGprsStateReq(1);
      gmm32_01AnswerMmGmDetachCnf(v_gmm_DetachType);
      // Cleared after the confirmation has used it. A caller that needs the detach type afterwards
      // must test it before calling, and gmm01_NullMmgmNoCellInd no longer finds a type 4 detach
      // to finish.
      v_gmm_DetachType = 0;
      return (v_gmm_CauseSelect == 1 && v_gmm_Cause == 1) ? s_gmm_DeregNoImsi : s_gmm_Null;
    }
    case 2:
      if (v_gmm_CauseSelect == 1 && v_gmm_Cause == 1) {
        gmm44_33UnassignTlli();
        gmm32_04SendMmGmDetachInd(1, 1, 1);
        return s_gmm_DeregNoImsi;
      }
      // The listed causes also delete the location data and move to GU3; other causes leave them
      // alone. Either way the user and MM are told and GMM ends in s_gmm_Null.
      if (v_gmm_DetachType == 1) {
        switch (v_gmm_Cause) {
          case 3:
          case 6:
          case 7:
          case 8:
          case 11:
          case 12:
          case 13:
          case 14:
            v_gmm_LaiForbidden = 1;
            v_gmm_CellIdentity = 0xFFFF;
            gmm45_02ResetLocData(GMM_GU3, 1, 1);
            break;
          default:
            break;
        }
        gmm31_02SendCapiRegStateInd(6, 66, v_gmm_Cause);
        gmm44_33UnassignTlli();
        gmm35_01SendRrGprsStateReq(1);
        gmm32_04SendMmGmDetachInd(1, 2, v_gmm_Cause);
        return s_gmm_Null;
      }
      // Types other than 1 and 3 choose the state from the cause alone: 3, 6, 7 and 8 lead to
      // DeregNoImsi, 11 to DeregNoCellAvailable, 12 and 13 to DeregLimitedService. Cause 14 first
      // stores the PLMN as forbidden, then shares the steps of 12 and 13.
      if (v_gmm_DetachType != 3) {
        gmm44_33UnassignTlli();
        switch (v_gmm_Cause) {
          case 3:
          case 6:
          case 7:
          case 8:
            return s_gmm_DeregNoImsi;
          case 11:
            return s_gmm_DeregNoCellAvailable;
          case 14: {
            const u8 plmn[3] = {s_gmm_Rai.a_Lai[0], s_gmm_Rai.a_Lai[1], s_gmm_Rai.a_Lai[2]};
            gmm44_17StorePlmnForbidden(plmn);
          }
            [[fallthrough]];
          case 12:
          case 13:
            v_gmm_LaiForbidden = 1;
            v_gmm_CellIdentity = 0xFFFF;
            gmm44_21RaiInvalid();
            return s_gmm_DeregLimitedService;
          default:
            // The cause is added to the error code so that the report shows it: a cause of 5 gives
            // 0xD32F0305.
            din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0300u + v_gmm_Cause);
            return s_gmm_Null;
        }
      }
      [[fallthrough]];  // re-attach required: as a paging with IMSI
    case 3:
      v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
      gmm44_33UnassignTlli();
      return gmm47_05Attach();
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0200u + v_gmm_Initiator);
      return s_gmm_Null;
  }
}

// Ends an attach locally, sending no detach request to the network. Kind 1 leads to DeregNoImsi,
// kinds 2 and 3 to s_gmm_Null. MM's detach is not confirmed here; gmm11_RiniMmgmDetachReq does
// that after the call.
t_RtkState gmm47_04AnalyseDeregBeforeFirstTx(u8 vp_Kind) {
  // The ATTACH REQUEST given to LLC (and flushed now) runs T3310 from its hand-over: the
  // abandoned attach stops it.
  StopT3310();
  v_gmm_Periodic = 0;
  v_gmm_Tlli = 0;
  gmm34_17SendLlmFlushBufferReq();
  gmm33_03SendMmCmRegStateInd(0);
  gmm34_04SendLlmAssignReq();
  const u8 none[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  gmm35_03SendRrNewGprsParamReq(0, 0, 0, none);
  // The attach end goes to RR only if an attach begin was sent, so that RR does not get an end
  // without a begin.
  const bool begun = v_gmm_RrAttachBeginSent != 0;
  switch (vp_Kind) {
    case 1:
      gmm37_01SendMmSmRelInd(1);
      gmm31_02SendCapiRegStateInd(6, 65, 35);
      if (begun) gmm35_05SendAttachEndReq();
      gmm35_01SendRrGprsStateReq(1);
      return s_gmm_DeregNoImsi;
    case 2:
    case 3:
      gmm37_01SendMmSmRelInd(8);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      if (begun) gmm35_05SendAttachEndReq();
      gmm35_01SendRrGprsStateReq(1);
      return s_gmm_Null;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD32F0400u + vp_Kind);
      return s_gmm_Null;
  }
}

// Serves the deregistered states that need no step of their own before a detach. vp_State is the
// caller's state, returned for types 2 and 6, which leave GMM where it is. DeregAttemptingToAttach
// has its own handler, because it must stop the attempt timers first.
t_RtkState gmm47_01DealMmGmDetachReq(const t_MsgHeader* pp_Msg, t_RtkState vp_State) {
  if (pp_Msg->v_Length < kHeader + sizeof(t_mmgm_DetachReq)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3231148u);
    return nullptr;
  }
  const auto* req = reinterpret_cast<const t_mmgm_DetachReq*>(reinterpret_cast<const u8*>(pp_Msg) + kHeader);
  gmm47_21StoreDetach(req);
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      gmm37_01SendMmSmRelInd(7);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return gmm47_03AnalyseDereg();
    case 2:
    case 6:
      ClearService();
      gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
      return vp_State;
    case 4:
      gmm37_01SendMmSmRelInd(8);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return gmm47_03AnalyseDereg();
    case 5:
      // Only cause 1 is told apart here, for SM as well as for the user. With cause select 1 the
      // same cause makes gmm47_03AnalyseDereg return DeregNoImsi; otherwise the detach ends in
      // s_gmm_Null.
      gmm37_01SendMmSmRelInd(req->v_Cause == 1 ? 1 : 7);
      gmm31_02SendCapiRegStateInd(6, 65, req->v_Cause == 1 ? 35 : 50);
      return gmm47_03AnalyseDereg();
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0100u + req->v_MsDetachType);
      return vp_State;
  }
}

// Only starts the switch-off. The callers go to s_gmm_Null at once, and the confirmation to MM and
// the cleanup wait for GMM_TEXTINCTION, whose expiry runs gmm47_07ExtinctionExpiry. A timer
// already running keeps its timeout and is not started again.
void gmm47_08SwitchOffDetach(u8 vp_AttachEnd, u8 vp_CapiInd) {
  gmm34_05SendLlmUnitDataDetachReq(8);
  gmm37_01SendMmSmRelInd(8);
  if (vp_CapiInd != 0) gmm31_02SendCapiRegStateInd(6, 65, 50);
  if (vp_AttachEnd != 0) gmm35_05SendAttachEndReq();
  if (v_gmm_TExtinctionRunning == 0) {
    v_gmm_TExtinctionTimeout = 3000;
    gmm41_01StartTimer(GMM_TEXTINCTION);
  }
}

// Completes a detach for which GMM already went to s_gmm_Null. The state that gmm47_03AnalyseDereg
// names is dropped, so only its side effects count, among them the detach confirmation to MM for
// initiator 1.
void gmm47_07ExtinctionExpiry() {
  v_gmm_TExtinctionRunning = 0;
  (void)gmm47_03AnalyseDereg();  // GMM stays in its null state
  gmm34_17SendLlmFlushBufferReq();
  StopAll();
}

t_RtkState gmm47_14BackToStoredCell(const t_mmgm_CellInd* pp_Ind) {
  gmm44_24ActRspOf(pp_Ind);
  const t_RtkState next = gmm44_06RetrieveStoredCellIdentity();
  // If the stored cell leads back into an attach or a routing area update, that procedure is still
  // open towards RR and the attach end must not be sent. Any other result ends it.
  if (next != s_gmm_RegAttachInitiated && next != s_gmm_RoutingAreaUpdatingInitiated) gmm35_05SendAttachEndReq();
  return next;
}

// ---- s_gmm_Null ------------------------------------------------------------------------------------------

t_RtkState gmm01_NullMmgmAttachReq(t_RtkObject* pp_Obj) {
  v_gmm_T3302RemainingTime = 0;
  // The new attach overtakes the switch-off: the TLLI, the RR state, LLC's buffers and the timers
  // are cleaned up now, since GMM_TEXTINCTION will no longer expire to do it.
  if (v_gmm_TExtinctionRunning != 0) {  // a switch-off detach still pending
    gmm41_03StopTimer(GMM_TEXTINCTION);
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm34_17SendLlmFlushBufferReq();
    StopAll();
  }
  // With the SIM data already in memory only counters, causes and pending operations are reset.
  // Otherwise the whole context is initialised. The attach request is evaluated after either
  // reset, so that its parameters are not lost to it.
  if (v_gmm_SimAlreadyRead != 0) {
    v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = v_gmm_GprsDetachAttemptCounter = 0;
    v_gmm_T3310ExpiredCounter = v_gmm_T3330ExpiredCounter = 0;
    v_gmm_DetachType = v_gmm_CauseSelect = v_gmm_Cause = v_gmm_Initiator = v_gmm_SapReq = 0;
    v_gmm_DelayedGmmOpe = v_gmm_SentGmmOpe = GMM_NONE;
    v_gmm_RegState = 7;
  } else {
    gmm45_01ContextInit();
  }
  v_mma_GprsServiceStarted = 0;
  gmm46_02UpdateMmGmAttachReqAttCnt(pp_Obj->u_ReceivedObj.p_Message);
  // With SIM data present GMM goes straight to waiting for a cell. Otherwise the flag is set when
  // the reads are requested, not when they are answered, and DeregSimReading waits for the
  // answers.
  if (v_gmm_SimAlreadyRead != 0) return s_gmm_DeregNoCellAvailable;
  v_gmm_SimAlreadyRead = 1;
  gmm36_01SendMobiSapBinaryReadReq(GMM_FILE_LOCI_GPRS);
  gmm36_01SendMobiSapBinaryReadReq(GMM_FILE_KC_GPRS);
  gmm35_01SendRrGprsStateReq(1);
  return s_gmm_DeregSimReading;
}

t_RtkState gmm01_NullMmgmDetachReq(t_RtkObject* pp_Obj) {
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  // Nothing is registered in this state, so the detach is confirmed at once. It is still stored,
  // which for type 4 makes the next attach read the SIM again.
  gmm47_21StoreDetach(req);
  gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
  return nullptr;
}

t_RtkState gmm01_NullMmgmLauReq(t_RtkObject*) {
  if (v_gmm_CauseSelect == 2)
    gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
  else
    gmm32_02SendMmGmLauRej(1, 0);
  return nullptr;
}

t_RtkState gmm01_NullMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = CellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  // The cell is noted and RR answered, but RAI and cell identity are not taken over: no attach can
  // start from here. DeregNoImsi uses the same handler.
  v_gmm_NewCampedCell = ind->v_NewCampedCell;
  gmm44_24ActRspOf(ind);
  return nullptr;
}

t_RtkState gmm01_NullMmgmNoCellInd(t_RtkObject*) {
  v_gmm_NewCampedCell = 0;
  // A switch-off detach whose DETACH REQUEST can no longer go: it ends now.
  if (v_gmm_DetachType == 4 && v_gmm_TExtinctionRunning == 0 && v_gmm_Initiator != 0) {
    // Initiator 1 sends gmm47_03AnalyseDereg into the branch that confirms to MM and clears the
    // detach type. A second loss of the cell therefore does not end the same detach twice.
    v_gmm_Initiator = 1;
    gmm47_07ExtinctionExpiry();
  }
  return nullptr;
}

t_RtkState gmm01_NullMmgmSuspendReq(t_RtkObject*) { return nullptr; }
t_RtkState gmm01_NullMmgmResumeReq(t_RtkObject*) { return nullptr; }
t_RtkState gmm01_NullLlmSuspendCnf(t_RtkObject*) { return nullptr; }
t_RtkState gmm01_NullLlmStatusInd(t_RtkObject*) { return nullptr; }

t_RtkState gmm01_NullGmgmMmLauPendingReq(t_RtkObject*) {
  gmm47_23ParkedLauAnswered(v_gmm_CauseSelect, v_gmm_Cause);
  return nullptr;
}

t_RtkState gmm01_NullTExtinctionExpiry(t_RtkObject*) {
  gmm41_11Expired(GMM_TEXTINCTION);
  gmm47_07ExtinctionExpiry();
  return nullptr;
}

// ---- s_gmm_DeregSimReading ----------------------------------------------------------------------------------

t_RtkState gmm02_DsimMmgmAttachReq(t_RtkObject* pp_Obj) {
  // The request is only stored, and GMM attaches with it when the state allows. The other
  // deregistered states reuse this handler, apart from s_gmm_Null, which starts the service.
  gmm46_02UpdateMmGmAttachReqAttCnt(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm02_DsimMmgmDetachReq(t_RtkObject* pp_Obj) {
  return gmm47_01DealMmGmDetachReq(pp_Obj->u_ReceivedObj.p_Message, s_gmm_DeregSimReading);
}

namespace {
t_RtkState SimRead(t_RtkObject* pp_Obj, u8 vp_Error) {
  gmm36_06TakeBinaryRead(pp_Obj->u_ReceivedObj.p_Message, vp_Error);
  // GMM leaves the state when the two lowest bits of v_gmm_SapReq are both clear: with 2 left
  // after one answer it stays, with 0 it goes on to wait for a cell. A failed read takes the same
  // path, so an error does not hold GMM here.
  return (v_gmm_SapReq & 0x03) == 0 ? s_gmm_DeregNoCellAvailable : nullptr;
}
}  // namespace

t_RtkState gmm02_DsimMobiSmmBinaryReadCnf(t_RtkObject* pp_Obj) { return SimRead(pp_Obj, 0); }
t_RtkState gmm02_DsimMobiSapBinaryReadErr(t_RtkObject* pp_Obj) { return SimRead(pp_Obj, 1); }

// ---- s_gmm_DeregLimitedService ------------------------------------------------------------------------------

t_RtkState gmm03_DlimMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }
t_RtkState gmm03_DlimMmgmDetachReq(t_RtkObject* pp_Obj) {
  return gmm47_01DealMmGmDetachReq(pp_Obj->u_ReceivedObj.p_Message, s_gmm_DeregLimitedService);
}

t_RtkState gmm03_DlimMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = AppliModeCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = ind->v_NewCampedCell;
    Forbid();
    v_gmm_CauseSelect = 2;
    // Cause 12 stands unless the PLMN is forbidden. Then v_Nmo 0 gives 11 without a word to MM,
    // while another v_Nmo gives 14 and a location-update rejection. gmm47_19ForbiddenCause
    // differs: it gives 12 in that last case.
    v_gmm_Cause = 12;
    if (gmm44_18TestPlmnForbidden(ind->s_Rai)) {
      v_gmm_Cause = 14;
      if (ind->v_Nmo != 0)
        gmm32_02SendMmGmLauRej(2, 14);
      else
        v_gmm_Cause = 11;
    }
    gmm44_24ActRspOf(ind);
    return nullptr;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  gmm46_01UpdateLocalisationData(ind);
  // While this is 0, a detach from MM during the attach is finished locally by
  // gmm11_RiniMmgmDetachReq, without a detach request to the network.
  v_mma_GprsServiceStarted = 0;
  return gmm47_06AttachAfresh(ind);
}

t_RtkState gmm03_DlimMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm47_20NoCell();
  // GMM stays in this state without a cell, but the area no longer counts as forbidden. A later
  // resumption or cell indication judges the area anew.
  v_gmm_LaiForbidden = 0;
  if (v_gmm_CauseSelect == 2 && v_gmm_Cause == 13)
    gmm31_02SendCapiRegStateInd(6, 66, 13);
  else
    gmm31_02SendCapiRegStateInd(7, 65, 53);
  return nullptr;
}

t_RtkState gmm03_DlimMmgmLauReq(t_RtkObject*) {
  gmm32_02SendMmGmLauRej(v_gmm_CauseSelect, v_gmm_Cause);
  return nullptr;
}
t_RtkState gmm03_DlimGmgmMmLauPendingReq(t_RtkObject*) {
  gmm47_23ParkedLauAnswered(v_gmm_CauseSelect, v_gmm_Cause);
  return nullptr;
}
t_RtkState gmm03_DlimMmgmSuspendReq(t_RtkObject*) { return nullptr; }

// ---- s_gmm_DeregNoCellAvailable ------------------------------------------------------------------------------

t_RtkState gmm04_DnocMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }
t_RtkState gmm04_DnocMmgmDetachReq(t_RtkObject* pp_Obj) {
  return gmm47_01DealMmGmDetachReq(pp_Obj->u_ReceivedObj.p_Message, s_gmm_DeregNoCellAvailable);
}

t_RtkState gmm04_DnocMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = AppliModeCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = ind->v_NewCampedCell;
    v_gmm_LaiForbidden = 1;
    gmm47_19ForbiddenCause(ind);
    gmm31_02SendCapiRegStateInd(7, 65, 53);
    gmm44_24ActRspOf(ind);
    return s_gmm_DeregLimitedService;
  }
  gmm46_01UpdateLocalisationData(ind);
  // The six bytes are the five of the LAI and the RAC. If the cell lies in the routing area read
  // from the SIM, the TLLI and the counters are kept: after three failed attempts the next failure
  // is the fourth. Any other area starts again from zero.
  if (std::memcmp(ind->s_Rai, s_gmm_SapGloci.a_Rai, 6) != 0) {
    gmm44_33UnassignTlli();
    v_gmm_T3310ExpiredCounter = v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
  }
  gmm44_20TakeRai(ind);
  gmm44_23ActRspOwn();
  return gmm47_05Attach();
}

t_RtkState gmm04_DnocMmgmNoCellInd(t_RtkObject*) {
  v_gmm_NewCampedCell = 0;
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm04_DnocMmgmLauReq(t_RtkObject*) {
  gmm32_02SendMmGmLauRej(1, 0);
  return nullptr;
}
t_RtkState gmm04_DnocGmgmMmLauPendingReq(t_RtkObject*) {
  if (v_gmm_CauseSelect == 2)
    gmm47_23ParkedLauAnswered(2, v_gmm_Cause);
  else
    gmm47_23ParkedLauAnswered(1, 0);
  return nullptr;
}
t_RtkState gmm04_DnocMmgmSuspendReq(t_RtkObject*) { return nullptr; }

// ---- s_gmm_DeregNoImsi ----------------------------------------------------------------------------------------

t_RtkState gmm05_DnimMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }

// Of the handlers for this state, only this one leads out of it, and only for type 4. The stored
// type 4 also clears v_gmm_SimAlreadyRead, so the next attach reads the SIM again.
t_RtkState gmm05_DnimMmgmDetachReq(t_RtkObject* pp_Obj) {
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  gmm47_21StoreDetach(req);
  gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
  return req->v_MsDetachType == 4 ? s_gmm_Null : nullptr;
}

t_RtkState gmm05_DnimMmgmCellInd(t_RtkObject* pp_Obj) { return gmm01_NullMmgmCellInd(pp_Obj); }
t_RtkState gmm05_DnimMmgmNoCellInd(t_RtkObject*) {
  v_gmm_NewCampedCell = 0;
  return nullptr;
}
t_RtkState gmm05_DnimMmgmLauReq(t_RtkObject* pp_Obj) { return gmm03_DlimMmgmLauReq(pp_Obj); }
t_RtkState gmm05_DnimGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm03_DlimGmgmMmLauPendingReq(pp_Obj); }
t_RtkState gmm05_DnimMmgmSuspendReq(t_RtkObject*) { return nullptr; }
t_RtkState gmm05_DnimMmgmResumeReq(t_RtkObject*) { return nullptr; }

// ---- s_gmm_DeregAttemptingToAttach ------------------------------------------------------------------------------

t_RtkState gmm06_DataT3311Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3311);
  // The location update noted by gmm06_DataGmgmMmLauPendingReq is reposted before the attach goes
  // out. The T3302 expiry below drops that note instead.
  gmm49_05Repost();
  return gmm47_05Attach();
}

t_RtkState gmm06_DataT3302Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3302);
  v_gmm_T3302RemainingTime = 0;
  v_gmm_LauRepost = 0;
  return gmm47_05Attach();
}

t_RtkState gmm06_DataMmgmLauReq(t_RtkObject*) {
  // MM's request ends the wait early. The attempt counter is kept, so with three failures behind
  // it, one more failure makes four and not one.
  StopAttemptTimers();
  return gmm47_05Attach();
}

t_RtkState gmm06_DataMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm38_02GmGmSmEstPendingReq(pp_Obj);
  StopAttemptTimers();
  return gmm47_05Attach();
}

t_RtkState gmm06_DataMmgmForceToUpdateInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  // Only the long T3302 wait is cut short. While T3311 runs GMM attaches soon anyway, and the
  // indication changes nothing.
  if (v_gmm_T3302Running == 0) return nullptr;
  gmm41_03StopTimer(GMM_T3302);
  v_gmm_StoredT3302Timeout = v_gmm_T3302RemainingTime = 0;
  v_gmm_LauRepost = 0;
  return gmm47_05Attach();
}

t_RtkState gmm06_DataMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = CellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = 0;
    // The timers must be stopped before the state is left, or their expiry would reach
    // DeregLimitedService, where no attach may be tried on this cell.
    StopAttemptTimers();
    ForbiddenLimited(ind);
    gmm44_24ActRspOf(ind);
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm34_17SendLlmFlushBufferReq();
    return s_gmm_DeregLimitedService;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  // The areas are compared before gmm46_01UpdateLocalisationData takes in the indication's data,
  // because the stored area is the one to compare with.
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  if (!same) v_gmm_RAChange = 1;
  // Same area and same attach type: the running timer decides when to try again. The exception is
  // a newly camped cell after a network cause from 48 to 63: cause 50 attaches at once there,
  // cause 17 goes on waiting.
  if (same && v_gmm_ATChange == 0 && (ind->v_NewCampedCell == 0 || !gmm47_17NetCause48To63())) {
    if (v_gmm_CauseSelect == 2)
      gmm31_02SendCapiRegStateInd(5, 66, v_gmm_Cause);
    else
      gmm31_02SendCapiRegStateInd(5, 65, v_gmm_Cause == 2 ? 54 : 51);
    gmm44_23ActRspOwn();
    return nullptr;
  }
  StopAttemptTimers();
  return gmm47_06AttachAfresh(ind);
}

t_RtkState gmm06_DataMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  StopAttemptTimers();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm06_DataMmgmDetachReq(t_RtkObject* pp_Obj) {
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  gmm47_21StoreDetach(req);
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      StopAttemptTimers();
      gmm37_01SendMmSmRelInd(7);
      return gmm47_03AnalyseDereg();
    case 2:
      // Only the non-GPRS part is dropped. If v_gmm_AttachType was set, a new attach goes out at
      // once with type 1, since the service is now 0. If not, the detach is confirmed and the
      // running timers go on.
      v_gmm_ReqService = 0;
      if (v_gmm_AttachType != 0) {
        v_gmm_AttachType = 0;
        gmm44_33UnassignTlli();
        v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = v_gmm_T3310ExpiredCounter = 0;
        gmm32_01AnswerMmGmDetachCnf(2);
        StopAttemptTimers();
        return gmm47_05Attach();
      }
      gmm32_01AnswerMmGmDetachCnf(2);
      return nullptr;
    case 4:
      StopAttemptTimers();
      gmm37_01SendMmSmRelInd(8);
      return gmm47_03AnalyseDereg();
    case 5:
      StopAttemptTimers();
      gmm37_01SendMmSmRelInd(req->v_Cause == 1 ? 1 : 7);
      return gmm47_03AnalyseDereg();
    case 6:
      ClearService();
      gmm32_01AnswerMmGmDetachCnf(6);
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0100u + req->v_MsDetachType);
      return nullptr;
  }
}

t_RtkState gmm06_DataMmgmSuspendReq(t_RtkObject*) {
  v_gmm_LauRepost = 0;
  return nullptr;
}

t_RtkState gmm06_DataMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }

t_RtkState gmm06_DataGmgmMmLauPendingReq(t_RtkObject*) {
  if (v_gmm_T3311Running != 0) v_gmm_LauRepost = 1;
  u8 cause = v_gmm_Cause;
  // MM is given 111 in place of network causes 2 and 9, as in gmm47_11AttachReject. Only the local
  // copy changes; v_gmm_Cause keeps the value the network sent.
  if (v_gmm_Nmo == 0 && v_gmm_AttachType != 0 && v_gmm_CauseSelect == 2 && (cause == 2 || cause == 9)) cause = 111;
  gmm47_23ParkedLauAnswered(v_gmm_CauseSelect, cause);
  return nullptr;
}

t_RtkState gmm06_DataGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregAttemptingToAttach, 1);
  return nullptr;
}

// ---- s_gmm_DeregAttachNeeded -------------------------------------------------------------------------------------

t_RtkState gmm07_DandMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }
t_RtkState gmm07_DandMmgmDetachReq(t_RtkObject* pp_Obj) {
  return gmm47_01DealMmGmDetachReq(pp_Obj->u_ReceivedObj.p_Message, s_gmm_DeregAttachNeeded);
}

t_RtkState gmm07_DandMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = AppliModeCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = ind->v_NewCampedCell;
    ForbiddenLimited(ind);
    gmm44_24ActRspOf(ind);
    return s_gmm_DeregLimitedService;
  }
  // No timer leads out of this state: gmm11_RiniLlmStatusInd enters it after an LLC failure, and a
  // cell indication that is neither forbidden nor ignored starts the attach again.
  if (gmm47_24CellIgnored(ind)) return nullptr;
  gmm46_01UpdateLocalisationData(ind);
  return gmm47_06AttachAfresh(ind);
}

t_RtkState gmm07_DandMmgmNoCellInd(t_RtkObject*) {
  gmm47_20NoCell();
  v_gmm_LowerLayerFailure = 0;
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm07_DandMmgmLauReq(t_RtkObject*) {
  // Select 1 with cause 3 is what gmm11_RiniLlmStatusInd stores when it moves GMM to this state.
  // It is given as constants here, so a cause stored since then does not alter the answer.
  gmm32_02SendMmGmLauRej(1, 3);
  return nullptr;
}
t_RtkState gmm07_DandGmgmMmLauPendingReq(t_RtkObject*) {
  gmm47_23ParkedLauAnswered(1, 3);
  return nullptr;
}
t_RtkState gmm07_DandMmgmSuspendReq(t_RtkObject*) { return nullptr; }

// ---- s_gmm_DeregSuspended ------------------------------------------------------------------------------------------

t_RtkState gmm08_DsusMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm02_DsimMmgmAttachReq(pp_Obj); }
t_RtkState gmm08_DsusMmgmDetachReq(t_RtkObject* pp_Obj) {
  return gmm47_01DealMmGmDetachReq(pp_Obj->u_ReceivedObj.p_Message, s_gmm_DeregSuspended);
}

t_RtkState gmm08_DsusMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = AppliModeCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = ind->v_NewCampedCell;
    gmm41_03StopTimer(GMM_T3302);
    gmm41_03StopTimer(GMM_T3311);
    StopT3310();
    Forbid();
    gmm47_19ForbiddenCause(ind);
    gmm44_24ActRspOf(ind);
    return nullptr;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  // The cell changed while the circuit connection held GMM: the resumption acts on it.
  v_gmm_CellChange = 1;
  // No attach starts during the suspension; the change is only recorded. v_gmm_RAChange later
  // keeps gmm08_DsusMmgmResumeReq from returning to the T3302 wait. In the same area, without such
  // a cause on a new cell, the counters and the stored RAI stay.
  if (!same || (ind->v_NewCampedCell != 0 && gmm47_17NetCause48To63())) {
    v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
    v_gmm_RAChange = 1;
    gmm44_20TakeRai(ind);
  }
  u8 rai[6];
  std::memcpy(rai, s_gmm_Rai.a_Lai, 5);
  // The RAI sent to RR is put together from the five LAI bytes and the RAC as sixth byte, from
  // GMM's stored area and not from the indication.
  rai[5] = s_gmm_Rai.v_Rac;
  gmm35_02SendRrActRsp(rai, v_gmm_CellIdentity);
  return nullptr;
}

t_RtkState gmm08_DsusMmgmNoCellInd(t_RtkObject*) {
  gmm47_20NoCell();
  v_gmm_LowerLayerFailure = v_gmm_LaiForbidden = 0;
  return nullptr;
}

t_RtkState gmm08_DsusMmgmSuspendReq(t_RtkObject*) {
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm08_DsusMmgmResumeReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const auto* req = gmm_BodyAs<t_mmgm_ResumeReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const u8 pending = req->v_ProcPending;
  // A detach or switch-off that came during the suspension is ended locally only while the GPRS
  // service has not started. Otherwise a value of 2 or 3 falls through to the ordinary resumption;
  // a value of 1 ends the attach in either case.
  if ((pending == 2 || pending == 3) && v_mma_GprsServiceStarted == 0) {
    v_gmm_CauseSelect = 0;
    v_gmm_DetachType = 4;
    v_gmm_Cause = 0;
    return gmm47_04AnalyseDeregBeforeFirstTx(pending);
  }
  if (pending == 1) {
    v_gmm_CauseSelect = 1;
    v_gmm_DetachType = 5;
    v_gmm_Cause = 1;
    return gmm47_04AnalyseDeregBeforeFirstTx(1);
  }
  // LLC is resumed before the attach below hands it a new request.
  gmm34_07SendLlmResumeReq();
  gmm44_23ActRspOwn();
  if (gmm47_18HasCell()) {
    // T3302 went on running during the suspension. In an unchanged area it still governs the next
    // attempt, so neither the counters nor the timer are touched.
    if (v_gmm_T3302Running != 0 && v_gmm_RAChange == 0) return s_gmm_DeregAttemptingToAttach;
    gmm41_03StopTimer(GMM_T3302);
    gmm41_03StopTimer(GMM_T3311);
    gmm41_03StopTimer(GMM_T3310);
    t_RtkState before = nullptr;
    Rtk05_8GetPrecedentProcessState(PROCESS_GMM, &before);
    // The TLLI is kept only if an attach was interrupted, ciphering was in use and the area is the
    // same. If one of the three is missing, the attach continues without the old TLLI.
    if (!(before == s_gmm_RegAttachInitiated && v_gmm_CipherAlgo != 0 && v_gmm_RAChange == 0)) gmm44_33UnassignTlli();
    v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = v_gmm_T3310ExpiredCounter = 0;
    return gmm47_05Attach();
  }
  // Without a cell the forbidden flag decides what to wait for: a permitted cell in
  // DeregLimitedService, or any cell in DeregNoCellAvailable.
  if (v_gmm_LaiForbidden != 0) {
    gmm31_02SendCapiRegStateInd(7, 65, 53);
    return s_gmm_DeregLimitedService;
  }
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return s_gmm_DeregNoCellAvailable;
}

// A location update MM asked for during the circuit connection is refused as in
// DeregAttemptingToAttach, so that MM is never left waiting.
t_RtkState gmm08_DsusGmgmMmLauPendingReq(t_RtkObject*) {
  gmm47_23ParkedLauAnswered(v_gmm_CauseSelect, v_gmm_Cause);
  return nullptr;
}
t_RtkState gmm08_DsusLlmSuspendCnf(t_RtkObject*) { return nullptr; }

// ---- s_gmm_DeregInitiated
// --------------------------------------------------------------------------------------------

t_RtkState gmm47_13DetachAccept() {
  gmm41_03StopTimer(GMM_T3321);
  gmm37_01SendMmSmRelInd(7);
  // MM's confirmation is not sent here. It follows when this timer expires in s_gmm_Null, after a
  // much shorter time than the 3000 of a switch-off. The restart also covers a timer that is
  // already running.
  v_gmm_TExtinctionTimeout = 100;
  gmm41_04ReStartTimer(GMM_TEXTINCTION);
  gmm35_05SendAttachEndReq();
  return s_gmm_Null;
}

t_RtkState gmm09_DiniT3321Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3321);
  // Starting from 0, the first four expiries repeat the detach request as long as there is a cell,
  // and the fifth ends the detach locally. Only type 3 is repeated as 3; the other types go out as
  // 1.
  ++v_gmm_GprsDetachAttemptCounter;
  if (v_gmm_GprsDetachAttemptCounter < 5 && gmm47_18HasCell()) {
    gmm34_05SendLlmUnitDataDetachReq(v_gmm_DetachType == 3 ? 3 : 1);
    return nullptr;
  }
  // Read before gmm47_03AnalyseDereg, which sets the detach type to 0 for a detach by MM. The LLC
  // failure handler below makes its test before that call for the same reason.
  const bool switchOff = v_gmm_DetachType == 4;
  gmm37_01SendMmSmRelInd(7);
  const t_RtkState next = gmm47_03AnalyseDereg();
  if (!switchOff) gmm35_05SendAttachEndReq();
  return next;
}

t_RtkState gmm09_DiniLlmStatusInd(t_RtkObject*) {
  gmm41_03StopTimer(GMM_T3321);
  gmm37_01SendMmSmRelInd(7);
  if (v_gmm_DetachType != 4) gmm35_05SendAttachEndReq();
  const t_RtkState next = gmm47_03AnalyseDereg();
  gmm34_17SendLlmFlushBufferReq();
  return next;
}

t_RtkState gmm09_DiniMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = AppliModeCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = 0;
    gmm41_03StopTimer(GMM_T3321);
    gmm47_22DelayDetach();
    ForbiddenLimited(ind);
    gmm37_01SendMmSmRelInd(7);
    gmm44_24ActRspOf(ind);
    if (v_gmm_DetachType != 4) gmm35_05SendAttachEndReq();
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm34_17SendLlmFlushBufferReq();
    return s_gmm_RegLimitedService;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  // In another area the network must first learn where the handset is: the detach is parked and a
  // routing area update started, with type 1 if a service is requested and 0 if not. T3321 is
  // stopped, so the parked detach is not repeated meanwhile.
  if (!same) {
    gmm34_17SendLlmFlushBufferReq();
    gmm41_03StopTimer(GMM_T3321);
    gmm47_22DelayDetach();
    v_gmm_GprsRAUpdateAttemptCounter = 0;
    gmm44_20TakeRai(ind);
    gmm34_02SendLlmUnitDataUpdateReq(v_gmm_ReqService != 0 ? 1 : 0);
    gmm44_23ActRspOwn();
    return s_gmm_RoutingAreaUpdatingInitiated;
  }
  // In the same area the detach goes on and T3321 keeps running; LLC is only triggered to transmit
  // in the new cell.
  gmm34_03SendLlmTriggerReq(0);
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm09_DiniMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm47_20NoCell();
  gmm41_03StopTimer(GMM_T3321);
  gmm37_01SendMmSmRelInd(v_gmm_Cause == 1 ? 1 : 7);
  if (v_gmm_DetachType != 4) gmm35_05SendAttachEndReq();
  return gmm47_03AnalyseDereg();
}

t_RtkState gmm09_DiniMmgmDetachReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  gmm47_21StoreDetach(req);
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
    case 5:
      return nullptr;  // the running detach goes on with the new values
    case 2:
    case 6:
      ClearService();
      gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
      return nullptr;
    case 4:
      // A switch-off replaces the running detach. T3321 must stop, or it would expire in
      // s_gmm_Null; from here GMM_TEXTINCTION limits the wait. The user gets no further
      // indication.
      gmm41_03StopTimer(GMM_T3321);
      gmm47_08SwitchOffDetach(1, 0);
      return s_gmm_Null;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0100u + req->v_MsDetachType);
      return nullptr;
  }
}

t_RtkState gmm09_DiniMmgmSuspendReq(t_RtkObject*) {
  // The state number and the detach values are saved so that the detach can be taken up after the
  // suspension. The handler itself does not change the state.
  v_gmm_StoredFsmState = gmm03_19StateNumber(s_gmm_DeregInitiated);
  gmm34_06SendLlmSuspendReq();
  gmm47_22DelayDetach();
  return nullptr;
}

t_RtkState gmm09_DiniMmgmLauReq(t_RtkObject* pp_Obj) { return gmm03_DlimMmgmLauReq(pp_Obj); }
t_RtkState gmm09_DiniGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm03_DlimGmgmMmLauPendingReq(pp_Obj); }
t_RtkState gmm09_DiniMmgmResumeReq(t_RtkObject*) { return nullptr; }
t_RtkState gmm09_DiniRrPacketPagingInd(t_RtkObject*) { return nullptr; }
t_RtkState gmm09_DiniRrPccchPacketPagingInd(t_RtkObject*) { return nullptr; }
t_RtkState gmm09_DiniT3302Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3302);
  v_gmm_T3302RemainingTime = 0;
  return nullptr;
}
t_RtkState gmm09_DiniT3311Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3311);
  return nullptr;
}

// ---- s_gmm_RegAttachInitiated
// -------------------------------------------------------------------------------------------

t_RtkState gmm11_RiniT3310Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3310);
  v_gmm_CauseSelect = 1;
  v_gmm_Cause = 2;
  ++v_gmm_T3310ExpiredCounter;
  // Expiries one to four send the request again, and the fifth counts as one failed attempt. With
  // five attempts before T3302 a silent network thus sees up to 25 requests in a round. The
  // counter is cleared before AttemptFailed, which does not do it.
  if (v_gmm_T3310ExpiredCounter < 5) {
    gmm31_02SendCapiRegStateInd(5, 65, 54);
    return gmm47_05Attach();  // the same TLLI: a retransmission
  }
  v_gmm_T3310ExpiredCounter = 0;
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(1, 2);
  return AttemptFailed(65, 54, false);
}

t_RtkState gmm47_10AttachAccept(const t_gmm_Decoded* d) {
  const bool sameRa = std::memcmp(d->a_Rai, s_gmm_Rai.a_Lai, 5) == 0 && d->a_Rai[5] == s_gmm_Rai.v_Rac;
  // An accept that does not fit is ignored before anything is stored: another routing area, result
  // 1 without a cause although v_gmm_AttachType was set, or result 3 although it was not. T3310 is
  // still running then, so its expiry repeats the request.
  if (!sameRa || (d->v_AttachResult == 1 && d->v_CausePresent == 0 && v_gmm_AttachType != 0) ||
      (d->v_AttachResult == 3 && v_gmm_AttachType == 0))
    return nullptr;
  StopT3310();
  gmm33_02SendMmCmRadioPriorityInd(d->v_RadioPrioritySms);
  // A signature from the network replaces the stored one. A new P-TMSI without a signature makes
  // the old one invalid, as it belonged to the previous P-TMSI. With neither, the old signature
  // stays.
  if (d->v_PtmsiSignaturePresent != 0)
    std::memcpy(s_gmm_PtmsiSignature.a_Value, d->a_PtmsiSignature, 3);
  else if (d->v_PtmsiPresent != 0)
    s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
  v_gmm_CellNotification = 1;
  const bool newPtmsi = d->v_PtmsiPresent != 0 && d->v_PtmsiLen == 5;
  if (!newPtmsi) {
    // Setting the two top bits makes the TLLI a local one: 0x12345678 becomes 0xD2345678. A new
    // P-TMSI takes the other branch, where the local TLLI is derived from it and the attach
    // complete is sent in each case.
    v_gmm_Tlli |= 0xC0000000u;
    gmm44_32SetTlli(v_gmm_Tlli, gmm44_36PtmsiValid() ? 1 : 0);
    if (d->v_AttachResult == 3 && d->v_MsIdentityPresent != 0)
      gmm34_08SendLlmUnitDataAttachCmpl();
    else if (d->v_ReadyTimerPresent != 0 && d->v_ReadyTimer != v_gmm_T3314Timeout && d->v_ForceToStandby == 0)
      gmm34_03SendLlmTriggerReq(2);
  } else {
    std::memcpy(s_gmm_Ptmsi.a_Value, d->a_Ptmsi, 5);
    gmm44_32SetTlli(gmm44_30LocalTlli(&s_gmm_Ptmsi), 1);
    gmm34_08SendLlmUnitDataAttachCmpl();
  }
  v_gmm_ForceToStandby = d->v_ForceToStandby;
  v_gmm_T3312Timeout = d->v_PeriodicRaTimer;
  // Must follow the trigger decision above, which compares the new ready timer with the old one.
  // It must also precede gmm49_12ReadyOrStandby, so that the RR state is chosen with the new
  // values in place.
  if (d->v_ReadyTimerPresent != 0) v_gmm_T3314Timeout = d->v_ReadyTimer;
  gmm35_01SendRrGprsStateReq(gmm49_12ReadyOrStandby());
  // Result 1 accepts GPRS only. If more was asked for, the network's cause is kept and decides the
  // next state below; if not, the cause is cleared. MM is told here only when no location update
  // is parked, since a parked one gets its own answer.
  if (d->v_AttachResult == 1) {
    gmm49_08InvalidateTmsi();
    if (v_gmm_AttachType != 0) {
      v_gmm_ReqService = 2;
      v_gmm_AttachType = 0;
      v_gmm_CauseSelect = 2;
      v_gmm_Cause = d->v_Cause;
      if (v_gmm_Nmo == 0 && v_gmm_MmLauPendingReq == 0) gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
    } else {
      v_gmm_CauseSelect = v_gmm_Cause = 0;
    }
  } else {
    v_gmm_ReqService = 2;
    v_gmm_AttachType = 2;
    // At most five bytes are copied: a length of 8 is cut to 5. The TMSI is first set to its
    // insignificant value, so a shorter identity leaves no bytes of the old one behind.
    v_gmm_TmsiLen = d->v_MsIdentityLen > 5 ? 5 : d->v_MsIdentityLen;
    s_gmm_Tmsi = s_gmm_TmsiUnsignificant;
    std::memcpy(s_gmm_Tmsi.a_Value, d->a_MsIdentity, v_gmm_TmsiLen);
    v_gmm_CauseSelect = v_gmm_Cause = 0;
    if (v_gmm_Nmo == 0 && v_gmm_MmLauPendingReq == 0) gmm32_03SendMmGmLauInd();
  }
  gmm31_02SendCapiRegStateInd(4, 0, 0);
  v_gmm_GprsUpdateStatus = GMM_GU1;
  if (v_mma_ChkStkRefreshStart == 0) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
  // Cause 0 is a full success and cause 2 also ends in normal service. Any other, such as 17,
  // counts as a failed update attempt and starts T3311 to try again for the MM part.
  if (v_gmm_Cause != 0 && v_gmm_Cause != 2) {
    ++v_gmm_GprsRAUpdateAttemptCounter;
    gmm41_01StartTimer(GMM_T3311);
    return gmm47_25AcceptedWithoutMm();
  }
  return gmm47_26AcceptedNormal();
}

t_RtkState gmm47_25AcceptedWithoutMm() {
  if (v_gmm_GmmState == 4) gmm41_01StartTimer(GMM_T3314);
  gmm35_05SendAttachEndReq();
  return s_gmm_RegAttemptingToUpdateMm;
}

t_RtkState gmm47_26AcceptedNormal() {
  // In GMM state 4 the ready timer runs first; otherwise the periodic update timer starts at once.
  gmm41_01StartTimer(v_gmm_GmmState == 4 ? GMM_T3314 : GMM_T3312);
  // After cause 2 the non-GPRS service is no longer requested, so a later attach goes out with
  // type 1.
  if (v_gmm_Cause == 2) v_gmm_ReqService = 0;
  gmm35_05SendAttachEndReq();
  return s_gmm_RegNormalService;
}

void gmm47_15RejectTold(u8 vp_Cause) {
  // With a location update parked MM gets no rejection here, as the parked request is answered on
  // its own.
  if (v_gmm_MmLauPendingReq == 0) gmm32_02SendMmGmLauRej(2, vp_Cause);
  v_gmm_LaiForbidden = 1;
  gmm31_02SendCapiRegStateInd(6, 66, vp_Cause);
}

// Expects v_gmm_Initiator to be 2 and the cause still stored, as gmm47_03AnalyseDereg takes the
// next state from them. SM is told 4 for causes 11 and 14, 5 for 12 and 13, and 1 for the rest.
t_RtkState gmm47_16RejectDeregister(u8 vp_Cause) {
  v_gmm_CellIdentity = 0xFFFF;
  gmm45_02ResetLocData(GMM_GU3, 1, 1);
  gmm35_05SendAttachEndReq();
  gmm37_01SendMmSmRelInd((vp_Cause == 11 || vp_Cause == 14) ? 4 : (vp_Cause == 12 || vp_Cause == 13) ? 5 : 1);
  return gmm47_03AnalyseDereg();
}

namespace {
// The attach reject causes that end the registration, after the pause.
t_RtkState AttachRejectRest() {
  // The continuation has no parameters and runs after the pause, when the decoded message can no
  // longer be relied on. The cause therefore comes from v_gmm_Cause, which gmm47_11AttachReject
  // stored before the pause.
  const u8 c = v_gmm_Cause;
  gmm47_15RejectTold(c);
  return gmm47_16RejectDeregister(c);
}
}  // namespace

t_RtkState gmm47_11AttachReject(const t_gmm_Decoded* d) {
  StopT3310();
  v_gmm_CauseSelect = 2;
  v_gmm_Cause = d->v_Cause;
  switch (v_gmm_Cause) {
    case 3:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
      v_gmm_Initiator = 2;
      gmm35_01SendRrGprsStateReq(1);
      // The rest after a pause of about 0.12 s, GMM's other messages saved meanwhile.
      return gmm40_01Continue(gmm40_02ShortPauseTicks(), AttachRejectRest, s_gmm_RegAttachInitiated);
    default:
      break;
  }
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(2, (v_gmm_Cause == 2 || v_gmm_Cause == 9) ? 111 : v_gmm_Cause);
  // The TLLI is dropped below the fifth attempt too, except in SIM test mode. At the fifth
  // AttemptFailed removes it in any case.
  return AttemptFailed(66, v_gmm_Cause, !lint04_02IsSimMode(LINT_SIM_TEST));
}

t_RtkState gmm47_12AttachNetworkDetach(const t_gmm_Decoded* d, u8 vp_Ciphered) {
  v_gmm_LastDetachRequest = vp_Ciphered;
  v_gmm_CauseSelect = 2;
  v_gmm_DetachType = d->v_DetachType;
  // A cause counts only with detach type 1; if the network sent none, 0 is used, which ends the
  // attach like any cause other than 2. Types other than 1 are ignored and the attach goes on.
  v_gmm_Cause = (d->v_CausePresent != 0 && d->v_DetachType == 1) ? d->v_Cause : 0;
  if (d->v_DetachType != 1) {
    v_gmm_LastDetachRequest = 0;
    return nullptr;
  }
  if (v_gmm_Cause != 2) {
    v_gmm_Initiator = 2;
    gmm31_02SendCapiRegStateInd(6, 2, 50);
    StopT3310();
    gmm34_11SendLlmUnitDataDetachAccept();
    gmm35_05SendAttachEndReq();
    gmm37_01SendMmSmRelInd(7);
    return s_gmm_Null;
  }
  // Cause 2 removes only the non-GPRS part: MM is told and the attach continues with T3310 still
  // running. As the service is now 0, a repeated request goes out with type 1 and gets a full set
  // of expiries.
  gmm34_11SendLlmUnitDataDetachAccept();
  gmm32_04SendMmGmDetachInd(1, 2, 2);
  ClearService();
  v_gmm_T3310ExpiredCounter = 0;
  return nullptr;
}

t_RtkState gmm11_RiniMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = CellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = 0;
    StopT3310();
    ForbiddenLimited(ind);
    if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
    gmm44_24ActRspOf(ind);
    gmm35_05SendAttachEndReq();
    gmm44_33UnassignTlli();
    gmm35_01SendRrGprsStateReq(1);
    gmm34_17SendLlmFlushBufferReq();
    return s_gmm_DeregLimitedService;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  if (gmm44_13TestFailedCellInd(ind)) {
    StopT3310();
    return gmm47_14BackToStoredCell(ind);
  }
  const bool same = gmm44_22SameRai(ind);
  // Read before gmm46_01UpdateLocalisationData replaces it. A change from 1 to 0 with a service
  // requested calls for a combined attach, so the running one is abandoned and a new one sent even
  // within the same area.
  const u8 previousNmo = v_gmm_Nmo;
  gmm46_01UpdateLocalisationData(ind);
  if (!same) v_gmm_RAChange = 1;
  const bool combinedNeeded = ind->v_Nmo == 0 && v_gmm_ReqService != 0 && (previousNmo != 0 || v_gmm_ATChange != 0);
  if (!same || combinedNeeded) {
    gmm41_03StopTimer(GMM_T3310);
    gmm34_17SendLlmFlushBufferReq();
    // Here the ATTACH REQUEST goes out before the answer to RR.
    gmm44_33UnassignTlli();
    v_gmm_T3310ExpiredCounter = v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
    gmm44_20TakeRai(ind);
    const t_RtkState next = gmm47_05Attach();
    gmm44_23ActRspOwn();
    return next;
  }
  // Nothing relevant changed: the running attach and T3310 go on, and LLC is only triggered to
  // transmit in the new cell.
  gmm34_03SendLlmTriggerReq(0);
  if (v_gmm_RegState == 4) gmm31_02SendCapiRegStateInd(4, 0, 0);
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm11_RiniMmgmNoCellInd(t_RtkObject*) {
  // Without a cell a repeated request could not be sent, so T3310 must not expire. GMM stays in
  // this state although RR is told that the attach has ended.
  StopT3310();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  gmm34_17SendLlmFlushBufferReq();
  gmm35_05SendAttachEndReq();
  return nullptr;
}

t_RtkState gmm11_RiniMmgmDetachReq(t_RtkObject* pp_Obj) {
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  gmm47_21StoreDetach(req);
  // Gives the detach its own five T3321 expiries, whatever an earlier detach had used up.
  v_gmm_GprsDetachAttemptCounter = 0;
  const u8 type = req->v_MsDetachType;
  // Types 2 and 6 are left out because they do not end the attach, and values outside 1 to 6 go on
  // to the error report in the switch.
  if (v_mma_GprsServiceStarted == 0 && type != 2 && type != 6 && type >= 1 && type <= 6) {
    // No ATTACH REQUEST has left the handset: nothing to tell the network.
    const t_RtkState next = gmm47_04AnalyseDeregBeforeFirstTx(2);
    gmm32_01AnswerMmGmDetachCnf(type);
    return next;
  }
  switch (type) {
    case 1:
    case 3:
      StopT3310();
      gmm34_05SendLlmUnitDataDetachReq(type);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return s_gmm_DeregInitiated;
    case 2:
      v_gmm_ReqService = 0;
      // The running combined attach is replaced by one of type 1, with all its counters back at
      // zero. If only GPRS was being attached, the request stays as it is and MM just gets its
      // confirmation.
      if (v_gmm_AttachType != 0) {
        v_gmm_AttachType = 0;
        v_gmm_GprsAttachAttemptCounter = v_gmm_GprsRAUpdateAttemptCounter = 0;
        gmm41_03StopTimer(GMM_T3310);
        gmm44_33UnassignTlli();
        v_gmm_T3310ExpiredCounter = 0;
        gmm34_01SendLlmUnitDataAttachReq(1);
      }
      gmm32_01AnswerMmGmDetachCnf(2);
      return nullptr;
    case 4:
      gmm41_03StopTimer(GMM_T3310);
      gmm47_08SwitchOffDetach(1, 1);
      return s_gmm_Null;
    case 5:
      gmm41_03StopTimer(GMM_T3310);
      gmm35_05SendAttachEndReq();
      gmm37_01SendMmSmRelInd(req->v_Cause == 1 ? 1 : 7);
      gmm31_02SendCapiRegStateInd(6, 65, req->v_Cause == 1 ? 35 : 50);
      return gmm47_03AnalyseDereg();
    case 6:
      ClearService();
      gmm32_01AnswerMmGmDetachCnf(6);
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0100u + type);
      return nullptr;
  }
}

t_RtkState gmm11_RiniMmgmSuspendReq(t_RtkObject*) {
  v_gmm_StoredFsmState = gmm03_19StateNumber(s_gmm_RegAttachInitiated);
  gmm34_06SendLlmSuspendReq();
  gmm35_05SendAttachEndReq();
  return nullptr;
}

t_RtkState gmm11_RiniLlmStatusInd(t_RtkObject* pp_Obj) {
  const auto* ind = gmm_BodyAs<t_llm_StatusInd>(pp_Obj);
  // Only 0 and 1 are handled, others ignored. Status 1 goes to DeregAttachNeeded without counting
  // an attempt, and a new cell indication is needed to go on. Status 0 counts as a failed attempt,
  // with T3311 or T3302 leading to the next one.
  if (ind == nullptr || ind->v_LLMStatus > 1) return nullptr;
  gmm34_17SendLlmFlushBufferReq();
  StopT3310();
  v_gmm_CauseSelect = 1;
  v_gmm_Cause = 3;
  v_gmm_LowerLayerFailure = 1;
  if (ind->v_LLMStatus == 1) {
    gmm31_02SendCapiRegStateInd(5, 65, 51);
    gmm35_05SendAttachEndReq();
    return s_gmm_DeregAttachNeeded;
  }
  if (gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(1, 3);
  return AttemptFailed(65, 51, false);
}

namespace {
t_RtkState RiniPaging(t_RtkObject* pp_Obj) {
  const auto* ind = gmm_BodyAs<T_rr_packet_paging_ind>(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (ind->identity_type == 4) return nullptr;
  if (ind->identity_type != 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD30B0B00u + ind->identity_type);
    return nullptr;
  }
  // Initiator 3 makes gmm47_03AnalyseDereg clear the counters, drop the TLLI and attach again at
  // once. The location data are deleted first, so the new attach does not use the old identities.
  v_gmm_Initiator = 3;
  v_gmm_CauseSelect = v_gmm_Cause = 0;
  StopT3310();
  gmm45_03ResetLocDataWithoutRai();
  gmm35_05SendAttachEndReq();
  gmm37_01SendMmSmRelInd(3);
  return gmm47_03AnalyseDereg();
}
}  // namespace

t_RtkState gmm11_RiniRrPacketPagingInd(t_RtkObject* pp_Obj) { return RiniPaging(pp_Obj); }
t_RtkState gmm11_RiniRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RiniPaging(pp_Obj); }

t_RtkState gmm11_RiniMmgmLauReq(t_RtkObject* pp_Obj) {
  // The location update is parked, not refused: the outcome of the attach decides how MM is
  // answered.
  gmm38_01GmGmMmLauPendingReq(pp_Obj);
  return nullptr;
}

t_RtkState gmm11_RiniMmgmAttachReq(t_RtkObject* pp_Obj) {
  // Keeps the attach attempt counter, since an attempt is under way. A change flagged here can
  // make the next cell indication replace the running attach. The registered states below share
  // this handler.
  gmm46_07UpdateMmGmAttachReq(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

// ---- MM's attach request in the registered states: its parameters taken (the attach counter kept) ----

t_RtkState gmm12_RnmlMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm13_RimdMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm15_RnocMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm16_RlimMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm17_RatuMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm18_RundMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm19_RsusMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
t_RtkState gmm20_RauiMmgmAttachReq(t_RtkObject* pp_Obj) { return gmm11_RiniMmgmAttachReq(pp_Obj); }
