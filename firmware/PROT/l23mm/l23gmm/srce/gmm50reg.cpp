// GMM once GPRS attached (3GPP TS 24.008 4.1.3.2, 4.7.5): normal service, the IMSI
// detach, the attempting-to-update states, no cell, limited service, update needed, the
// suspension around circuit connections with its resumption, and MM's requests in the
// routing-area updating state.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "gmm_hdl.h"
#include "gmm_mm.h"
#include "l23lint.h"
#include "rtkconf.h"

namespace {

// Length of a message that is nothing but its header, such as the one that tells MM that T3312 ran
// out without a cell.
constexpr u16 kHeader = sizeof(t_MsgHeader);

const t_mmgm_CellInd* CellInd(t_RtkObject* pp_Obj) { return gmm_BodyAs<t_mmgm_CellInd>(pp_Obj); }
// The mode message goes out before the body is looked at, so it is sent even when the indication
// has no body and the handler then does nothing. gmm14_RupmMmgmCellInd calls the plain CellInd and
// sends none.
const t_mmgm_CellInd* TracedCellInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return CellInd(pp_Obj);
}

// The cell identity arrives high octet first: 0x12 followed by 0x34 gives 0x1234. The suspended
// state compares this value with v_gmm_CellIdentity, where the forbidden-cell paths leave 0xFFFF.
u16 CellOf(const t_mmgm_CellInd* pp_Ind) {
  return static_cast<u16>(pp_Ind->v_CellIdentity[0] << 8 | pp_Ind->v_CellIdentity[1]);
}

// A forbidden cell ends the service: limited service without a TLLI.
t_RtkState ForbiddenToLimited(const t_mmgm_CellInd* pp_Ind, bool vp_LauRej) {
  // No registration timer is stopped by a line of this function, so a caller whose state runs
  // timers stops them first. The returned state is the limited one, and a caller may still choose
  // another.
  v_gmm_NewCampedCell = 0;
  v_gmm_LaiForbidden = 1;
  v_gmm_CellIdentity = 0xFFFF;
  gmm44_21RaiInvalid();
  gmm47_19ForbiddenCause(pp_Ind);
  gmm31_02SendCapiRegStateInd(7, 65, 53);
  // Only the routing-area updating state passes true here, because a location update of MM may
  // hang on the update being broken off. The other callers pass false. The cause is read after
  // gmm47_19ForbiddenCause has run for this cell.
  if (vp_LauRej && gmm49_06MmWaitsInModeI()) gmm32_02SendMmGmLauRej(2, v_gmm_Cause);
  gmm44_24ActRspOf(pp_Ind);
  gmm37_01SendMmSmRelInd(1);
  gmm44_33UnassignTlli();
  gmm35_01SendRrGprsStateReq(1);
  gmm34_17SendLlmFlushBufferReq();
  return s_gmm_RegLimitedService;
}

// Every detach handler comes through here first. A null return means there is nothing to act on
// and the handler must leave its state alone. Since only types 1 to 6 get through, the default
// label in a handler's switch stands for just the types its comment names.
const t_mmgm_DetachReq* DetachReq(t_RtkObject* pp_Obj) {
  const auto* req = gmm_BodyAs<t_mmgm_DetachReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (req->v_MsDetachType < 1 || req->v_MsDetachType > 6) {
    // The rejected type is added to the error code: type 0 reports 0xD32F0100, type 7 reports
    // 0xD32F0107. Nothing is stored for such a request.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD32F0100u + req->v_MsDetachType);
    return nullptr;
  }
  gmm47_21StoreDetach(req);
  // A new request starts with a full set of attempts, which gmm13_RimdT3321Expiry counts against
  // its limit of five.
  v_gmm_GprsDetachAttemptCounter = 0;
  return req;
}

// Detach type 5 (local, with MM's cause).
t_RtkState LocalDetach() {
  // v_gmm_Cause picks both values: cause 1 releases with 1 and reports 35, any other cause
  // releases with 7 and reports 50. Callers have been through DetachReq and have stopped the
  // timers of their state.
  gmm37_01SendMmSmRelInd(v_gmm_Cause == 1 ? 1 : 7);
  gmm31_02SendCapiRegStateInd(6, 65, v_gmm_Cause == 1 ? 35 : 50);
  return gmm47_03AnalyseDereg();
}

// Ends the registration at once, without going through s_gmm_DeregInitiated, for states in which
// no detach exchange with the network is begun. Where the detach type is told apart, callers give
// 7 for types 1 and 3 and 8 for the switch-off, type 4.
t_RtkState Deregister(u8 vp_RelCause) {
  gmm37_01SendMmSmRelInd(vp_RelCause);
  gmm31_02SendCapiRegStateInd(6, 65, 50);
  return gmm47_03AnalyseDereg();
}

// With v_gmm_ReqService at 0, CombinedNeed is false whatever the other flags say, so later cell
// indications no longer ask for a combined update.
void ClearRegistration() { v_gmm_ReqService = v_gmm_AttachType = v_gmm_GprsRAUpdateAttemptCounter = 0; }

// MM's suspension in a registered state: the state stored for the resumption, LLC
// suspended; GMM stays until LLC confirms.
t_RtkState Suspend(t_RtkState vp_State) {
  // The state is kept as a number, which StoredState turns back into a state at the resumption.
  // The routing-area updating state does not use this function, as it moves to s_gmm_RegSuspended
  // by itself.
  v_gmm_StoredFsmState = gmm03_19StateNumber(vp_State);
  gmm34_06SendLlmSuspendReq();
  return nullptr;
}

void StopT3312AndT3314() {
  gmm41_03StopTimer(GMM_T3314);
  gmm41_03StopTimer(GMM_T3312);
}

void StopFiveTimers() {
  // T3330 is not in the list. A state in which it may run stops it separately with
  // gmm49_04StopT3330.
  for (u16 t : {GMM_T3302, GMM_T3311, GMM_T3312, GMM_T3314, GMM_T3321}) gmm41_03StopTimer(t);
}

// Six octets are the whole routing area identification: three for the country and network codes,
// two for the location area code, one for the routing area code. A difference in the last octet
// alone therefore counts as another area.
bool SameRaiAsLoci(const u8* pp_Rai) { return std::memcmp(pp_Rai, s_gmm_SapGloci.a_Rai, 6) == 0; }

// A combined need from the cell's mode and the flags a state considers.
bool CombinedNeed(const t_mmgm_CellInd* pp_Ind, bool vp_PreviousNotModeI) {
  // The cell must be in mode 0, MM's service must be wanted, and one reason must hold. With mode
  // 0, v_gmm_ReqService 2 and only v_gmm_RAUWithIMSIAttach set the result is true; in mode 1 the
  // same flags give false. Callers turn true into update type 1 and false into type 0.
  return pp_Ind->v_Nmo == 0 && v_gmm_ReqService != 0 &&
         (vp_PreviousNotModeI || v_gmm_ATChange != 0 || v_gmm_RAUWithIMSIAttach != 0);
}

// Same cell data, no new update: the cell-update trigger while READY and CAPI told.
void StayRegistered() {
  if (v_gmm_T3314Running != 0) gmm34_03SendLlmTriggerReq(0);
  gmm31_02SendCapiRegStateInd(4, 0, 0);
  gmm44_23ActRspOwn();
}

// The state a suspension or a failed cell change stored, among the registered ones.
t_RtkState StoredState() {
  // A number that matches none of these states gives null, and the resumption then starts an
  // update instead of returning to a state. The updating state is in the list, but the resumption
  // never goes straight back to it.
  for (t_RtkState s : {s_gmm_RegNormalService, s_gmm_RegImsiDetachInitiated, s_gmm_RegAttemptingToUpdateMm,
                       s_gmm_RegNoCellAvailable, s_gmm_RegLimitedService, s_gmm_RegAttemptingToUpdate,
                       s_gmm_RegUpdateNeeded, s_gmm_RoutingAreaUpdatingInitiated})
    if (gmm03_19StateNumber(s) == v_gmm_StoredFsmState) return s;
  return nullptr;
}

// Cell data taken in the suspended state without losing the state stored at suspension.
void TakeCellKeepingStoredState(const t_mmgm_CellInd* pp_Ind) {
  const u32 stored = v_gmm_StoredFsmState;
  gmm46_01UpdateLocalisationData(pp_Ind);
  v_gmm_StoredFsmState = stored;
}

}  // namespace

// ---- s_gmm_RegNormalService ------------------------------------------------------------------------------

t_RtkState gmm12_RnmlT3312Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3312);
  // Type 3 is the periodic update. The same type is used when T3312 ran out while there was no
  // cell or during a suspension.
  return gmm46_06ReattemptRAUReset(3);
}

t_RtkState gmm12_RnmlMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  // The forbidden test comes before the cell's data is taken over, so a cell that gives no service
  // does not pass through gmm46_01UpdateLocalisationData.
  if (gmm44_19TestForbiddenCell(ind)) {
    StopT3312AndT3314();
    return ForbiddenToLimited(ind, false);
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  // The area comparison and the old mode are taken before gmm46_01UpdateLocalisationData stores
  // the indication's data. Taken later, they could compare the new cell with itself and miss a
  // change.
  const bool same = gmm44_22SameRai(ind);
  const u8 previousNmo = v_gmm_Nmo;
  gmm46_01UpdateLocalisationData(ind);
  // A move from mode 1 to mode 0 with MM's service wanted needs a combined update even in the same
  // routing area, so type 1 is passed on. From mode 0 to mode 0 in the same area, with
  // v_gmm_ATChange at 0, the registration simply stays.
  const bool need = ind->v_Nmo == 0 && v_gmm_ReqService != 0 && (previousNmo != 0 || v_gmm_ATChange != 0);
  if (!same || need) {
    StopT3312AndT3314();
    return gmm46_04UpdateMmGmCellInd(ind, need ? 1 : 0);
  }
  StayRegistered();
  return nullptr;
}

t_RtkState gmm12_RnmlMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

namespace {
void AnswerLauInNormalService() {
  // No new update is started for MM here. An attach type of 2 lets the location update be
  // confirmed at once; with any other type it is refused with the cause kept from before.
  if (v_gmm_AttachType == 2)
    gmm32_05SendMmGmLauCnf();
  else
    gmm32_02SendMmGmLauRej(v_gmm_CauseSelect, v_gmm_Cause);
}
}  // namespace

t_RtkState gmm12_RnmlMmgmLauReq(t_RtkObject*) {
  AnswerLauInNormalService();
  return nullptr;
}

t_RtkState gmm12_RnmlGmgmMmLauPendingReq(t_RtkObject*) {
  // The count covers parked requests and is guarded so that it cannot go below zero. The answer is
  // then the same as for a fresh request.
  if (v_gmm_MmLauPendingReq != 0) --v_gmm_MmLauPendingReq;
  AnswerLauInNormalService();
  return nullptr;
}

t_RtkState gmm12_RnmlMmgmDetachReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      StopT3312AndT3314();
      gmm34_05SendLlmUnitDataDetachReq(req->v_MsDetachType);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return s_gmm_DeregInitiated;
    case 2:
      v_gmm_ReqService = 0;
      // An attach type of 0 means there is no IMSI attach to undo, so MM gets its answer and the
      // timers run on. Otherwise the type is cleared first. With mode 0 the detach is sent and MM
      // is answered when it ends; with mode 2 MM is answered now and an update of type 0 follows.
      if (v_gmm_AttachType == 0) {
        gmm32_01AnswerMmGmDetachCnf(2);
        return nullptr;
      }
      v_gmm_AttachType = 0;
      v_gmm_GprsRAUpdateAttemptCounter = 0;
      StopT3312AndT3314();
      if (v_gmm_Nmo != 2) {
        gmm34_05SendLlmUnitDataDetachReq(2);
        return s_gmm_RegImsiDetachInitiated;
      }
      // Mode III: no IMSI detach goes through GMM; MM is answered at once.
      gmm32_01AnswerMmGmDetachCnf(2);
      return gmm46_03ReattemptRAU(0);
    case 4:
      StopT3312AndT3314();
      // A switch-off does not wait for the network: the state returned is s_gmm_Null, not
      // s_gmm_DeregInitiated.
      gmm47_08SwitchOffDetach(0, 1);
      return s_gmm_Null;
    case 5:
      StopT3312AndT3314();
      return LocalDetach();
    default:  // 6
      ClearRegistration();
      gmm49_08InvalidateTmsi();
      gmm32_01AnswerMmGmDetachCnf(6);
      return nullptr;
  }
}

t_RtkState gmm12_RnmlMmgmSuspendReq(t_RtkObject*) { return Suspend(s_gmm_RegNormalService); }

t_RtkState gmm12_RnmlLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- s_gmm_RegImsiDetachInitiated ---------------------------------------------------------------------------

namespace {
// Shared by the last T3321 expiry and LLC's status indication. MM gets the same confirmation
// either way, so an unanswered detach ends like an answered one and normal service resumes.
t_RtkState ImsiDetachOver() {
  gmm41_03StopTimer(GMM_T3321);
  gmm32_01AnswerMmGmDetachCnf(2);
  gmm44_38ReadyAfterRegistration();
  return s_gmm_RegNormalService;
}
}  // namespace

t_RtkState gmm13_RimdT3321Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3321);
  ++v_gmm_GprsDetachAttemptCounter;
  // The first message was sent with the counter at 0. Expiries one to four raise it to 1 to 4 and
  // send again, which makes five messages; the fifth expiry ends the detach.
  if (v_gmm_GprsDetachAttemptCounter < 5) {
    gmm34_05SendLlmUnitDataDetachReq(2);
    return nullptr;
  }
  v_gmm_GprsDetachAttemptCounter = 0;
  return ImsiDetachOver();
}

t_RtkState gmm13_RimdLlmStatusInd(t_RtkObject*) { return ImsiDetachOver(); }
t_RtkState gmm13_RimdLlmSuspendCnf(t_RtkObject*) { return nullptr; }

t_RtkState gmm13_RimdMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    gmm41_03StopTimer(GMM_T3321);
    const t_RtkState next = ForbiddenToLimited(ind, false);
    // T3321 is stopped by now and the state is being left, so no later event of this state would
    // answer MM's detach. The answer has to be given here.
    gmm32_01AnswerMmGmDetachCnf(2);
    return next;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  if (!same) {
    gmm41_03StopTimer(GMM_T3321);
    gmm32_01AnswerMmGmDetachCnf(2);
    return gmm46_04UpdateMmGmCellInd(ind, 0);
  }
  // In the same routing area the IMSI detach goes on with T3321 untouched. The trigger is sent
  // without asking whether T3314 runs, unlike in StayRegistered.
  gmm34_03SendLlmTriggerReq(0);
  gmm31_02SendCapiRegStateInd(4, 0, 0);
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm13_RimdMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm12_RnmlMmgmNoCellInd(pp_Obj); }

t_RtkState gmm13_RimdMmgmDetachReq(t_RtkObject* pp_Obj) {
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      gmm41_03StopTimer(GMM_T3321);
      gmm34_05SendLlmUnitDataDetachReq(req->v_MsDetachType);
      if (req->v_MsDetachType == 3) gmm31_02SendCapiRegStateInd(6, 65, 50);
      return s_gmm_DeregInitiated;
    case 2:
      return nullptr;  // the IMSI detach under way answers it
    case 4:
      gmm41_03StopTimer(GMM_T3321);
      gmm47_08SwitchOffDetach(0, 1);
      return s_gmm_Null;
    case 5:
      gmm41_03StopTimer(GMM_T3321);
      return LocalDetach();
    default:  // 6
      gmm32_01AnswerMmGmDetachCnf(6);
      return nullptr;
  }
}

t_RtkState gmm13_RimdMmgmSuspendReq(t_RtkObject*) { return Suspend(s_gmm_RegImsiDetachInitiated); }

namespace {
// Paging with the IMSI: the network lost the registration; the state's timers stopped and
// a new attach. Anything else is ignored here.
t_RtkState PagedWithImsi(t_RtkObject* pp_Obj, void (*pp_StopTimers)()) {
  const auto* ind = gmm_BodyAs<T_rr_packet_paging_ind>(pp_Obj);
  if (ind == nullptr || ind->identity_type != 1) return nullptr;
  v_gmm_Initiator = 3;
  v_gmm_CauseSelect = v_gmm_Cause = 0;
  // Each state hands in its own stop function, because different timers run in each: T3321 during
  // the IMSI detach, T3302 and T3311 while an update is retried. None of them may outlive the
  // registration that is dropped here.
  pp_StopTimers();
  gmm45_03ResetLocDataWithoutRai();
  gmm37_01SendMmSmRelInd(3);
  return gmm47_03AnalyseDereg();
}

void StopT3321() { gmm41_03StopTimer(GMM_T3321); }
t_RtkState RimdPaging(t_RtkObject* pp_Obj) { return PagedWithImsi(pp_Obj, StopT3321); }
}  // namespace

t_RtkState gmm13_RimdRrPacketPagingInd(t_RtkObject* pp_Obj) { return RimdPaging(pp_Obj); }
t_RtkState gmm13_RimdRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RimdPaging(pp_Obj); }

t_RtkState gmm13_RimdMmgmLauReq(t_RtkObject* pp_Obj) { return gmm03_DlimMmgmLauReq(pp_Obj); }

// A location update parked during the update that ended in this IMSI detach: refused as a
// new one would be, so that MM is never left waiting.
t_RtkState gmm13_RimdGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm03_DlimGmgmMmLauPendingReq(pp_Obj); }

// ---- s_gmm_RegAttemptingToUpdateMm -------------------------------------------------------------------------

t_RtkState gmm14_RupmT3311Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3311);
  gmm49_05Repost();
  gmm41_03StopTimer(GMM_T3314);
  // Time left on T3302 means the combined attempt has to wait, so only an update of type 0 is
  // made. With nothing left the full type 2 is tried. The resumption makes the same distinction.
  return gmm46_03ReattemptRAU(v_gmm_T3302RemainingTime != 0 ? 0 : 2);
}

t_RtkState gmm14_RupmT3302Expiry(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm41_11Expired(GMM_T3302);
  // With no time left, a later T3311 expiry chooses type 2 again.
  v_gmm_T3302RemainingTime = 0;
  v_gmm_LauRepost = 0;
  gmm41_03StopTimer(GMM_T3314);
  return gmm46_03ReattemptRAU(2);
}

t_RtkState gmm14_RupmMmgmLauReq(t_RtkObject*) {
  gmm49_07StopAttemptTimers(true);
  return gmm46_10ReattemptRAUIncrement(2);
}

t_RtkState gmm14_RupmMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = CellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    gmm49_07StopAttemptTimers(true);
    gmm41_03StopTimer(GMM_T3312);
    return ForbiddenToLimited(ind, false);
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  // The retry timers are left running on this path, so the next attempt comes when it was due.
  // Another area, or a mode other than 0, stops them and updates at once.
  if (same && ind->v_Nmo == 0) {
    StayRegistered();
    return nullptr;
  }
  gmm49_07StopAttemptTimers(true);
  return gmm46_04UpdateMmGmCellInd(ind, 1);
}

t_RtkState gmm14_RupmMmgmNoCellInd(t_RtkObject*) {
  gmm49_05Repost();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm14_RupmMmgmDetachReq(t_RtkObject* pp_Obj) {
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      gmm49_07StopAttemptTimers(true);
      gmm34_05SendLlmUnitDataDetachReq(req->v_MsDetachType);
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return s_gmm_DeregInitiated;
    case 2:
    case 6:
      // This state exists to retry MM's part of the registration. Once MM gives that up there is
      // nothing left to retry, and the phone returns to normal service for GPRS alone.
      ClearRegistration();
      gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
      gmm49_07StopAttemptTimers(false);
      // Normal service relies on T3312 for its periodic update.
      if (v_gmm_GmmState != 4) gmm41_01StartTimer(GMM_T3312);
      return s_gmm_RegNormalService;
    case 4:
      gmm49_07StopAttemptTimers(true);
      gmm47_08SwitchOffDetach(0, 1);
      return s_gmm_Null;
    default:  // 5
      gmm49_07StopAttemptTimers(true);
      return LocalDetach();
  }
}

t_RtkState gmm14_RupmMmgmSuspendReq(t_RtkObject*) {
  // A repost noted before the suspension is dropped. A location update that MM asks for during the
  // connection sets the flag again.
  v_gmm_LauRepost = 0;
  return Suspend(s_gmm_RegAttemptingToUpdateMm);
}

t_RtkState gmm14_RupmLlmStatusInd(t_RtkObject*) { return nullptr; }

// A parked location update while an update is being retried: answered with the last
// cause; reposted once T3311 has run out so that the next update serves MM.
t_RtkState gmm14_RupmGmgmMmLauPendingReq(t_RtkObject*) {
  if (v_gmm_T3311Running != 0) v_gmm_LauRepost = 1;
  gmm47_23ParkedLauAnswered(v_gmm_CauseSelect, v_gmm_Cause);
  return nullptr;
}

// ---- s_gmm_RegNoCellAvailable ---------------------------------------------------------------------------------

t_RtkState gmm15_RnocT3312Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3312);
  v_gmm_GprsRAUpdateAttemptCounter = 0;
  if (v_gmm_Nmo == 0 && v_gmm_AttachType != 0)
    gmm43_01PmbP0(PROCESS_MM, MMGM_T3312_WHILE_NO_CELL_IND, gmm43_00NewMsg(kHeader));
  // The periodic update cannot be sent without a cell, so the expiry is only remembered. The next
  // cell indication or the resumption can then make up for it with an update of type 3.
  v_gmm_T3312WhileNoCellInd = 1;
  return nullptr;
}

t_RtkState gmm15_RnocT3321Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3321);
  // The IMSI detach was under way when the cell was lost. It cannot be repeated without a cell, so
  // the first expiry already gives MM its confirmation.
  gmm32_01AnswerMmGmDetachCnf(2);
  return nullptr;
}

t_RtkState gmm15_RnocT3302Expiry(t_RtkObject*) {
  gmm41_11Expired(GMM_T3302);
  v_gmm_T3302RemainingTime = 0;
  return nullptr;
}

t_RtkState gmm15_RnocT3311Expiry(t_RtkObject*) {
  // Nothing can be retried without a cell. When none of the five timers runs any more, the next
  // cell indication starts an update instead of going back to an attempting state.
  gmm41_11Expired(GMM_T3311);
  return nullptr;
}

t_RtkState gmm15_RnocMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_T3312WhileNoCellInd = 0;
    StopFiveTimers();
    return ForbiddenToLimited(ind, false);
  }
  gmm46_01UpdateLocalisationData(ind);
  const bool changed = !SameRaiAsLoci(ind->s_Rai);
  if (changed) v_gmm_RAChange = 1;
  const bool need = CombinedNeed(ind, false);
  const bool t3302 = v_gmm_T3302Running != 0, t3311 = v_gmm_T3311Running != 0, t3314 = v_gmm_T3314Running != 0,
             t3312 = v_gmm_T3312Running != 0, t3321 = v_gmm_T3321Running != 0;
  // The interrupted state is taken up again only if one of its timers still runs and nothing else
  // calls for an update. The running timer tells which state it was: T3321 is looked at first,
  // then T3302 and T3311, and what remains is normal service.
  if ((t3302 || t3311 || t3314 || t3312 || t3321) && !changed && v_gmm_Resumption != 0 && !need) {
    gmm44_20TakeRai(ind);
    gmm31_02SendCapiRegStateInd(4, 0, 0);
    gmm44_23ActRspOwn();
    if (t3321) return s_gmm_RegImsiDetachInitiated;
    // Attach type 1 with requested service 2 means MM's part is still missing, which gives
    // s_gmm_RegAttemptingToUpdateMm. If both are equal, the GPRS update itself is being retried.
    if (t3302 || t3311)
      return v_gmm_AttachType != v_gmm_ReqService ? s_gmm_RegAttemptingToUpdateMm : s_gmm_RegAttemptingToUpdate;
    if (t3314 && !lint04_02IsSimMode(LINT_SIM_TEST)) gmm34_03SendLlmTriggerReq(0);
    return s_gmm_RegNormalService;
  }
  // Same area and no combined need, but T3312 ran out meanwhile: the missed periodic update is
  // made now.
  if (!changed && !need && v_gmm_Resumption == 1 && v_gmm_T3312WhileNoCellInd != 0) {
    v_gmm_T3312WhileNoCellInd = 0;
    gmm44_20TakeRai(ind);
    StopFiveTimers();
    const t_RtkState next = gmm46_06ReattemptRAUReset(3);
    gmm44_23ActRspOwn();
    return next;
  }
  // The update started below takes the place of a missed periodic one, so the note is cleared.
  v_gmm_T3312WhileNoCellInd = 0;
  StopFiveTimers();
  const t_RtkState next = gmm46_04UpdateMmGmCellInd(ind, need ? 1 : 0);
  gmm44_23ActRspOwn();
  return next;
}

t_RtkState gmm15_RnocMmgmNoCellInd(t_RtkObject*) {
  v_gmm_NewCampedCell = 0;
  return nullptr;
}

t_RtkState gmm15_RnocMmgmDetachReq(t_RtkObject* pp_Obj) {
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      StopFiveTimers();
      v_gmm_T3312WhileNoCellInd = 0;
      return Deregister(7);
    case 2:
    case 6:
      v_gmm_ReqService = 0;
      if (v_gmm_AttachType != 0) {
        v_gmm_AttachType = 0;
        v_gmm_GprsRAUpdateAttemptCounter = 0;
        // With the timers stopped and v_gmm_ReqService at 0, the next cell indication cannot
        // return to the old state. It starts an update of type 0, or one of type 3 if a missed
        // periodic update is due.
        StopFiveTimers();
        gmm49_08InvalidateTmsi();
      }
      gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
      return nullptr;
    case 4:
      StopFiveTimers();
      v_gmm_T3312WhileNoCellInd = 0;
      return Deregister(8);
    default:  // 5
      StopFiveTimers();
      return LocalDetach();
  }
}

t_RtkState gmm15_RnocMmgmSuspendReq(t_RtkObject*) { return Suspend(s_gmm_RegNoCellAvailable); }

t_RtkState gmm15_RnocMmgmLauReq(t_RtkObject* pp_Obj) { return gmm04_DnocMmgmLauReq(pp_Obj); }
t_RtkState gmm15_RnocGmgmMmLauPendingReq(t_RtkObject*) {
  gmm47_23ParkedLauAnswered(1, 0);
  return nullptr;
}
t_RtkState gmm15_RnocLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- s_gmm_RegLimitedService -------------------------------------------------------------------------------------

t_RtkState gmm16_RlimMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  // Service is limited already, so the releases and the TLLI removal of ForbiddenToLimited are not
  // repeated. The cell indication still gets its answer.
  if (gmm44_19TestForbiddenCell(ind)) {
    v_gmm_NewCampedCell = 0;
    gmm44_24ActRspOf(ind);
    return nullptr;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  if (gmm44_13TestFailedCellInd(ind)) {
    gmm44_24ActRspOf(ind);
    return gmm44_06RetrieveStoredCellIdentity();
  }
  gmm46_01UpdateLocalisationData(ind);
  // Any usable cell leads to an update, even in the routing area known before, because the area is
  // not compared in this state.
  return gmm46_04UpdateMmGmCellInd(ind, CombinedNeed(ind, false) ? 1 : 0);
}

t_RtkState gmm16_RlimMmgmNoCellInd(t_RtkObject*) {
  gmm47_20NoCell();
  // The ban belonged to the cell just lost. Left set, it would make a resumption without a cell
  // choose limited service instead of the no-cell state.
  v_gmm_LaiForbidden = 0;
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm16_RlimMmgmDetachReq(t_RtkObject* pp_Obj) {
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      return Deregister(7);
    case 2:
    case 6:
      ClearRegistration();
      gmm32_01AnswerMmGmDetachCnf(req->v_MsDetachType);
      gmm49_08InvalidateTmsi();
      return nullptr;
    case 4:
      return Deregister(8);
    default:  // 5
      return LocalDetach();
  }
}

t_RtkState gmm16_RlimMmgmSuspendReq(t_RtkObject*) { return Suspend(s_gmm_RegLimitedService); }

t_RtkState gmm16_RlimMmgmLauReq(t_RtkObject* pp_Obj) { return gmm03_DlimMmgmLauReq(pp_Obj); }
t_RtkState gmm16_RlimGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm03_DlimGmgmMmLauPendingReq(pp_Obj); }
t_RtkState gmm16_RlimLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- s_gmm_RegAttemptingToUpdate ------------------------------------------------------------------------------------

t_RtkState gmm17_RatuT3311Expiry(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm41_11Expired(GMM_T3311);
  return gmm46_03ReattemptRAU(gmm46_11RetriedType(1));
}

t_RtkState gmm17_RatuT3302Expiry(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm41_11Expired(GMM_T3302);
  v_gmm_T3302RemainingTime = 0;
  v_gmm_LauRepost = 0;
  return gmm46_03ReattemptRAU(gmm46_11RetriedType(0));
}

t_RtkState gmm17_RatuMmgmForceToUpdateInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  // Only a wait on T3302 can be cut short; while T3311 runs without it the indication is ignored.
  if (v_gmm_T3302Running == 0) return nullptr;
  gmm41_03StopTimer(GMM_T3302);
  // Both values are cleared because the resumption can copy the stored timeout back into the
  // remaining time and would then put off the combined update again.
  v_gmm_StoredT3302Timeout = v_gmm_T3302RemainingTime = 0;
  return gmm46_03ReattemptRAU(gmm46_11RetriedType(0));
}

t_RtkState gmm17_RatuMmgmLauReq(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm49_07StopAttemptTimers(false);
  // MM is asking, so the update is combined in either case; the flag only decides whether it
  // includes the IMSI attach.
  return gmm46_03ReattemptRAU(v_gmm_RAUWithIMSIAttach != 0 ? 2 : 1);
}

t_RtkState gmm17_RatuMmsmEstReq(t_RtkObject* pp_Obj) {
  // A session request does not wait for the retry timers. Outside mode 0, or without MM's service,
  // the type stays 0. In mode 0 with all three flags at 0 it is 1, and one flag set, such as
  // v_gmm_StoredNmo at 1, makes it 2.
  gmm49_07StopAttemptTimers(false);
  u8 type = 0;
  if (v_gmm_Nmo == 0 && v_gmm_ReqService != 0)
    type = (v_gmm_StoredNmo != 0 || v_gmm_ATChange != 0 || v_gmm_RAUWithIMSIAttach != 0) ? 2 : 1;
  const t_RtkState next = gmm46_10ReattemptRAUIncrement(type);
  gmm38_02GmGmSmEstPendingReq(pp_Obj);
  return next;
}

t_RtkState gmm17_RatuMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    gmm49_07StopAttemptTimers(false);
    gmm41_03StopTimer(GMM_T3312);
    return ForbiddenToLimited(ind, false);
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  const bool same = gmm44_22SameRai(ind);
  gmm46_01UpdateLocalisationData(ind);
  // The wait for the next retry goes on only if nothing justifies an earlier attempt. Network
  // causes 48 to 63 are the ones for which TS 24.008 allows a retry on entering a new cell, so a
  // newly camped cell ends the wait for them.
  if (same && (ind->v_NewCampedCell == 0 || !gmm47_17NetCause48To63()) && v_gmm_ATChange == 0) {
    if (v_gmm_CauseSelect == 2)
      gmm31_02SendCapiRegStateInd(5, 66, v_gmm_Cause);
    else
      gmm31_02SendCapiRegStateInd(5, 65, v_gmm_Cause == 2 ? 54 : 51);
    gmm44_23ActRspOwn();
    return nullptr;
  }
  gmm49_07StopAttemptTimers(false);
  return gmm46_04UpdateMmGmCellInd(ind, CombinedNeed(ind, false) ? 1 : 0);
}

t_RtkState gmm17_RatuMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm49_05Repost();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm17_RatuMmgmDetachReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  const u8 type = req->v_MsDetachType;
  // Type 6 is left out because it keeps the state, and the pending retry must go on.
  if (type <= 5) gmm49_07StopAttemptTimers(false);
  // The network can be sent a detach only if it knows the phone in this area: the update status
  // must be GMM_GU1 and the area the stored one. Otherwise types 1, 3 and 4 end the registration
  // locally.
  const bool known = v_gmm_GprsUpdateStatus == GMM_GU1 && gmm49_09RaiIsLoci();
  switch (type) {
    case 1:
    case 3:
      if (known) {
        gmm34_05SendLlmUnitDataDetachReq(type);
        gmm31_02SendCapiRegStateInd(6, 65, 50);
        return s_gmm_DeregInitiated;
      }
      return Deregister(7);
    case 2:
      v_gmm_ReqService = 0;
      gmm32_01AnswerMmGmDetachCnf(2);
      if (v_gmm_AttachType != 0) {
        // The retry timers were stopped above, so the update for GPRS alone is tried now rather
        // than at the next expiry.
        v_gmm_AttachType = 0;
        v_gmm_GprsRAUpdateAttemptCounter = 0;
        return gmm46_03ReattemptRAU(0);
      }
      return nullptr;
    case 4:
      if (known) {
        gmm47_08SwitchOffDetach(0, 1);
        return s_gmm_Null;
      }
      return Deregister(8);
    case 5:
      return LocalDetach();
    default:  // 6
      ClearRegistration();
      gmm32_01AnswerMmGmDetachCnf(6);
      gmm49_08InvalidateTmsi();
      return nullptr;
  }
}

t_RtkState gmm17_RatuMmgmSuspendReq(t_RtkObject*) {
  v_gmm_LauRepost = 0;
  return Suspend(s_gmm_RegAttemptingToUpdate);
}

namespace {
// PagedWithImsi takes a function without arguments, so the flag is fixed here.
void StopT3302AndT3311() { gmm49_07StopAttemptTimers(false); }
t_RtkState RatuPaging(t_RtkObject* pp_Obj) { return PagedWithImsi(pp_Obj, StopT3302AndT3311); }
}  // namespace

t_RtkState gmm17_RatuRrPacketPagingInd(t_RtkObject* pp_Obj) { return RatuPaging(pp_Obj); }
t_RtkState gmm17_RatuRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RatuPaging(pp_Obj); }
t_RtkState gmm17_RatuGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm14_RupmGmgmMmLauPendingReq(pp_Obj); }
t_RtkState gmm17_RatuLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- s_gmm_RegUpdateNeeded
// -------------------------------------------------------------------------------------------

t_RtkState gmm18_RundMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) return ForbiddenToLimited(ind, false);
  if (gmm47_24CellIgnored(ind)) return nullptr;
  gmm46_01UpdateLocalisationData(ind);
  return gmm46_04UpdateMmGmCellInd(ind, CombinedNeed(ind, false) ? 1 : 0);
}

t_RtkState gmm18_RundMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm47_20NoCell();
  v_gmm_LowerLayerFailure = 0;
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  return nullptr;
}

t_RtkState gmm18_RundMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm16_RlimMmgmDetachReq(pp_Obj); }

t_RtkState gmm18_RundMmgmSuspendReq(t_RtkObject*) { return Suspend(s_gmm_RegUpdateNeeded); }

t_RtkState gmm18_RundMmgmLauReq(t_RtkObject* pp_Obj) { return gmm07_DandMmgmLauReq(pp_Obj); }
t_RtkState gmm18_RundGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm07_DandGmgmMmLauPendingReq(pp_Obj); }
t_RtkState gmm18_RundLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- s_gmm_RegSuspended ---------------------------------------------------------------------------------------------

t_RtkState gmm19_RsusMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    // During the circuit connection only the ban is recorded and the state is kept. The CAPI
    // report, the release of SM and the removal of the TLLI follow at the resumption, in its
    // branch without a cell, if the ban still stands.
    v_gmm_NewCampedCell = ind->v_NewCampedCell;
    StopFiveTimers();
    gmm49_04StopT3330();
    v_gmm_LaiForbidden = 1;
    v_gmm_CellIdentity = 0xFFFF;
    gmm44_21RaiInvalid();
    gmm44_24ActRspOf(ind);
    return nullptr;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  // The cell changed while the circuit connection held GMM: the resumption sends the
  // cell update. Compared before the indication's cell is taken over.
  if (CellOf(ind) != v_gmm_CellIdentity) v_gmm_CellChange = 1;
  const u8 previousNmo = v_gmm_Nmo;
  // After a periodic expiry without a cell, the area is compared directly with the stored location
  // data, as the no-cell state does.
  const bool raDiffers = v_gmm_T3312WhileNoCellInd != 0 ? !SameRaiAsLoci(ind->s_Rai) : !gmm44_22SameRai(ind);
  TakeCellKeepingStoredState(ind);
  // v_gmm_RAChange stands here for any of three reasons to update at the resumption, not just a
  // new area. One is going from mode 0 to mode 1 while MM's service is wanted. Clearing the
  // attempt counter gives that update its full number of tries.
  if (raDiffers || (ind->v_NewCampedCell != 0 && gmm47_17NetCause48To63()) ||
      (v_gmm_ReqService != 0 && ind->v_Nmo == 1 && previousNmo == 0)) {
    v_gmm_GprsRAUpdateAttemptCounter = 0;
    v_gmm_RAChange = 1;
  }
  gmm44_20TakeRai(ind);
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm19_RsusMmgmNoCellInd(t_RtkObject*) {
  gmm47_20NoCell();
  v_gmm_LowerLayerFailure = v_gmm_LaiForbidden = 0;
  return nullptr;
}

t_RtkState gmm19_RsusMmgmResumeReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const auto* req = gmm_BodyAs<t_mmgm_ResumeReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  // A location update MM asked for during the connection is served by the state resumed.
  gmm49_05Repost();
  // The registration is ended as a local detach with cause 1. Type and cause are set by hand,
  // since no detach request has passed through DetachReq.
  if (req->v_ProcPending == 1) {
    v_gmm_CauseSelect = 1;
    v_gmm_DetachType = 5;
    v_gmm_Cause = 1;
    return gmm47_04AnalyseDeregBeforeFirstTx(1);
  }
  v_gmm_Resumption = req->v_Resumption;
  if (!gmm47_18HasCell()) {
    // Changes noted during the connection mean nothing without a cell; the next cell indication
    // makes its own comparison.
    v_gmm_RAChange = v_gmm_CellChange = 0;
    gmm34_07SendLlmResumeReq();
    gmm44_23ActRspOwn();
    // These are the steps put off when a forbidden cell was met during the suspension.
    if (v_gmm_LaiForbidden != 0) {
      gmm31_02SendCapiRegStateInd(7, 65, 53);
      gmm37_01SendMmSmRelInd(1);
      gmm44_33UnassignTlli();
      gmm35_01SendRrGprsStateReq(1);
      gmm34_17SendLlmFlushBufferReq();
      return s_gmm_RegLimitedService;
    }
    gmm31_02SendCapiRegStateInd(7, 65, 51);
    return s_gmm_RegNoCellAvailable;
  }
  const t_RtkState stored = StoredState();
  // The service is as wanted if MM's part matches, if the mode offers no combined procedure, or if
  // T3302 is still holding back the combined attempt. Attach type 1 with requested service 2 in
  // mode 0 and T3302 stopped gives false, so an update follows.
  const bool sameService = v_gmm_AttachType == v_gmm_ReqService || v_gmm_Nmo != 0 || v_gmm_T3302Running != 0;
  // A direct return needs every condition at once. An update interrupted by the connection is not
  // resumed but started afresh, and s_gmm_RegUpdateNeeded is returned to only while
  // v_gmm_LowerLayerFailure is set.
  if (stored != nullptr && v_gmm_Resumption == 1 && v_gmm_ATChange == 0 && sameService && v_gmm_RAChange == 0 &&
      v_gmm_T3312WhileNoCellInd == 0 && !(stored == s_gmm_RegUpdateNeeded && v_gmm_LowerLayerFailure == 0) &&
      stored != s_gmm_RoutingAreaUpdatingInitiated) {
    // A new cell in the same area needs no update, only the cell update, which is triggered while
    // T3314 still runs. The flag is cleared so that it is not triggered twice.
    if (v_gmm_CellChange == 1 && v_gmm_GprsUpdateStatus == GMM_GU1) {
      v_gmm_CellChange = 0;
      if (v_gmm_T3314Running != 0) gmm34_03SendLlmTriggerReq(0);
      gmm34_07SendLlmResumeReq();
      gmm44_23ActRspOwn();
      gmm31_02SendCapiRegStateInd(4, 0, 0);
      return stored;
    }
    gmm34_07SendLlmResumeReq();
    gmm44_23ActRspOwn();
    return stored;
  }
  gmm41_03StopTimer(GMM_T3302);
  // A remaining time of 0 stays 0, which leads to a combined update below.
  if (v_gmm_T3302RemainingTime != 0 && v_gmm_StoredT3302Timeout != 0)
    v_gmm_T3302RemainingTime = v_gmm_StoredT3302Timeout;
  for (u16 t : {GMM_T3311, GMM_T3312, GMM_T3314, GMM_T3321}) gmm41_03StopTimer(t);
  gmm49_04StopT3330();
  // A missed periodic update is enough only if the area is unchanged; otherwise a normal or
  // combined update replaces it.
  if (v_gmm_T3312WhileNoCellInd != 0 && v_gmm_RAChange == 0) {
    v_gmm_T3312WhileNoCellInd = 0;
    return gmm46_06ReattemptRAUReset(3);
  }
  if (v_gmm_Nmo == 0 && v_gmm_ReqService != 0) {
    if (v_gmm_T3302RemainingTime != 0) {
      // GPRS is updated at once with type 0 while MM's part keeps waiting for T3302. The timer is
      // started after the attempt because it was stopped above.
      const t_RtkState next = gmm46_03ReattemptRAU(0);
      gmm41_01StartTimer(GMM_T3302);  // for the time it had left
      return next;
    }
    if (v_gmm_StoredNmo != 0 || v_gmm_ATChange != 0 || v_gmm_RAUWithIMSIAttach != 0) return gmm46_03ReattemptRAU(2);
    return gmm46_06ReattemptRAUReset(1);
  }
  return gmm46_06ReattemptRAUReset(0);
}

t_RtkState gmm19_RsusMmgmDetachReq(t_RtkObject* pp_Obj) {
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  gmm49_05Repost();  // a location update parked meanwhile is answered by the state that follows
  return Deregister(7);
}

t_RtkState gmm19_RsusMmgmSuspendReq(t_RtkObject*) {
  // GMM is suspended already. The request is only answered, and the state stored by the first
  // suspension must not be overwritten.
  gmm44_23ActRspOwn();
  return nullptr;
}

// A location update MM asks for during the circuit connection is reposted at the
// resumption, where the state resumed answers it: MM is never left waiting.
t_RtkState gmm19_RsusGmgmMmLauPendingReq(t_RtkObject*) {
  if (v_gmm_MmLauPendingReq != 0) --v_gmm_MmLauPendingReq;
  v_gmm_LauRepost = 1;
  return nullptr;
}

t_RtkState gmm19_RsusLlmSuspendCnf(t_RtkObject*) { return nullptr; }
t_RtkState gmm19_RsusLlmStatusInd(t_RtkObject*) { return nullptr; }

// ---- MM's requests in s_gmm_RoutingAreaUpdatingInitiated
// -------------------------------------------------------------

t_RtkState gmm20_RauiMmgmDetachReq(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  const t_mmgm_DetachReq* req = DetachReq(pp_Obj);
  if (req == nullptr) return nullptr;
  switch (req->v_MsDetachType) {
    case 1:
    case 3:
      // A detach cannot be sent in the middle of the update, so it is held back and the state
      // stays. The handlers that break off the update ask gmm49_01DetachDelayed and carry it out.
      gmm47_22DelayDetach();
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      return nullptr;
    case 2:
      v_gmm_ReqService = 0;
      if (v_gmm_AttachType != 0) {
        v_gmm_AttachType = 0;
        gmm47_22DelayDetach();
      } else {
        gmm32_01AnswerMmGmDetachCnf(2);
      }
      return nullptr;
    case 4:
      // A switch-off cannot wait for the update to end, so the update is given up.
      gmm49_04StopT3330();
      gmm47_08SwitchOffDetach(1, 1);
      return s_gmm_Null;
    case 5:
      gmm41_03StopTimer(GMM_T3330);
      gmm35_05SendAttachEndReq();
      return LocalDetach();
    default:  // 6
      ClearRegistration();
      gmm32_01AnswerMmGmDetachCnf(6);
      return nullptr;
  }
}

t_RtkState gmm20_RauiMmgmCellInd(t_RtkObject* pp_Obj) {
  const t_mmgm_CellInd* ind = TracedCellInd(pp_Obj);
  if (ind == nullptr) return nullptr;
  if (gmm44_19TestForbiddenCell(ind)) {
    gmm49_04StopT3330();
    const bool delayed = gmm49_01DetachDelayed();
    // The returned state is not used, because a detach held back leads to deregistration rather
    // than limited service. True is passed so that a location update waiting on this update is
    // refused.
    ForbiddenToLimited(ind, true);
    gmm35_05SendAttachEndReq();
    v_gmm_NetImsiDetachHeld = 0;
    if (delayed) {
      gmm49_02CopyDelayedBack();
      gmm31_02SendCapiRegStateInd(6, 65, 50);
      gmm34_17SendLlmFlushBufferReq();
      return gmm47_03AnalyseDereg();
    }
    return s_gmm_RegLimitedService;
  }
  if (gmm47_24CellIgnored(ind)) return nullptr;
  // Asked before the indication's data is taken over, as the way back leads to the stored cell.
  if (gmm44_13TestFailedCellInd(ind)) {
    gmm49_04StopT3330();
    return gmm47_14BackToStoredCell(ind);
  }
  const bool same = gmm44_22SameRai(ind);
  const u8 previousNmo = v_gmm_Nmo;
  gmm46_01UpdateLocalisationData(ind);
  if (!same) {
    v_gmm_RAChange = 1;
    if (v_gmm_Periodic != 0 && v_gmm_T3330Running == 0) gmm34_17SendLlmFlushBufferReq();
  }
  // As in normal service, entering mode 0 from another mode is itself a reason for a combined
  // update, so the update under way is replaced even in the same area.
  const bool need = CombinedNeed(ind, previousNmo != 0);
  if (!same || need) {
    gmm34_17SendLlmFlushBufferReq();
    gmm49_04StopT3330();
    // A detach held back takes precedence: a new update would only register a phone that is about
    // to leave.
    if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
    const t_RtkState next = gmm46_04UpdateMmGmCellInd(ind, need ? 1 : 0);
    gmm45_02ResetLocData(GMM_GU2, 1, 0);
    gmm44_24ActRspOf(ind);
    return next;
  }
  gmm34_03SendLlmTriggerReq(0);
  if (v_gmm_RegState == 4 && !gmm49_01DetachDelayed()) gmm31_02SendCapiRegStateInd(4, 0, 0);
  gmm44_23ActRspOwn();
  return nullptr;
}

t_RtkState gmm20_RauiMmgmNoCellInd(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  gmm49_04StopT3330();
  gmm47_20NoCell();
  gmm31_02SendCapiRegStateInd(7, 65, 51);
  // Fewer than five attempts choose the short retry: a count of 4 starts T3311, a count of 5
  // starts T3302. If the timer still runs when a cell returns, the no-cell state can tell from it
  // that an update was being retried.
  gmm41_01StartTimer(v_gmm_GprsRAUpdateAttemptCounter < 5 ? GMM_T3311 : GMM_T3302);
  gmm35_05SendAttachEndReq();
  v_gmm_NetImsiDetachHeld = 0;
  if (gmm49_01DetachDelayed()) {
    // One of the two was started just above. The registration ends here, so neither may run on.
    gmm41_03StopTimer(GMM_T3311);
    gmm41_03StopTimer(GMM_T3302);
    gmm49_02CopyDelayedBack();
    gmm37_01SendMmSmRelInd(7);
    gmm31_02SendCapiRegStateInd(6, 65, 50);
    gmm34_17SendLlmFlushBufferReq();
    return gmm47_03AnalyseDereg();
  }
  return s_gmm_RegNoCellAvailable;
}

t_RtkState gmm20_RauiMmgmSuspendReq(t_RtkObject*) {
  gmm03_19SendGmmAppliModeMsg();
  // Unlike Suspend, this moves to s_gmm_RegSuspended without waiting for LLC's confirmation. The
  // stored number keeps the resumption from returning directly, so the interrupted update is
  // started again.
  v_gmm_StoredFsmState = gmm03_19StateNumber(s_gmm_RoutingAreaUpdatingInitiated);
  // A detach held back is completed instead of being carried through the circuit connection.
  if (gmm49_01DetachDelayed()) return gmm49_03EndDelayedDetach();
  gmm34_06SendLlmSuspendReq();
  gmm35_05SendAttachEndReq();
  return s_gmm_RegSuspended;
}
