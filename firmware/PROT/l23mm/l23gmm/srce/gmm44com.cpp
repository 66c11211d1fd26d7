// What GMM's states share: the TLLI and its users, the GPRS state given to RR
// with the READY timer, LLC's transmission confirmations, the GPRS data held on
// the SIM, the cell indications from MM, the GPRS forbidden-PLMN list, and the
// network's common procedures (authentication and ciphering, identification,
// P-TMSI reallocation) with the common reception of LLC frames.
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "gmm_hdl.h"
#include "l23guf.h"
#include "l23lint.h"
#include "l23smr.h"
#include "gmm_mm.h"
#include "rtkconf.h"

namespace {

// Message bodies start directly behind the header, and v_Length counts the header too. Every
// length check below therefore adds or subtracts this size.
constexpr u16 kHeader = sizeof(t_MsgHeader);

const u8* BodyOf(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + kHeader; }
// A message no longer than its header gives 0. Without that test the subtraction would be cut to a
// huge u16 and the length checks of the callers would pass on an empty body.
u16 BodyLen(const t_MsgHeader* pp_Msg) { return pp_Msg->v_Length > kHeader ? pp_Msg->v_Length - kHeader : 0; }

// The first octet of a P-TMSI holds the identity type, so the number is read from the four octets
// behind it, highest first. F4 12 34 56 78 gives 0x12345678.
u32 PtmsiValue(const t_Ptmsi* pp_Ptmsi) {
  const u8* v = pp_Ptmsi->a_Value + 1;
  return static_cast<u32>(v[0]) << 24 | static_cast<u32>(v[1]) << 16 | static_cast<u32>(v[2]) << 8 | v[3];
}

// The READY timer octet holds 0 in a unit other than "deactivated".
bool ReadyZero() { return (v_gmm_T3314Timeout & 0x1F) == 0 && (v_gmm_T3314Timeout >> 5) != 7; }
// The top three bits of the octet are the unit and the low five the count. 0xE0 has unit 7 and is
// deactivated; 0x20 has unit 1 and count 0, which ReadyZero reports.
bool ReadyDeactivated() { return (v_gmm_T3314Timeout >> 5) == 7; }

// The top two bits tell the kinds apart: 11 is local and 10 is foreign. A random TLLI begins with
// 01 and an unassigned one is 0, so both this test and the next are false for them.
bool IsLocal(u32 vp_Tlli) { return (vp_Tlli >> 30) == 3; }
bool IsForeign(u32 vp_Tlli) { return (vp_Tlli >> 30) == 2; }

void CurrentRai(u8* pp_Out) {
  std::memcpy(pp_Out, s_gmm_Rai.a_Lai, 5);
  pp_Out[5] = s_gmm_Rai.v_Rac;
}

// No P-TMSI to show: none valid, GU3, or GU2 with an unusable LOCI-GPRS area.
bool NeedsRandomTlli() {
  // The area tested is the one of the SIM record, not s_gmm_Rai, because the P-TMSI belongs to the
  // area it was stored with.
  const u8* loci = s_gmm_SapGloci.a_Rai;
  return !gmm44_36PtmsiValid() || v_gmm_GprsUpdateStatus == GMM_GU3 ||
         (v_gmm_GprsUpdateStatus == GMM_GU2 && (gmm44_16TestLacRacUnsignificant(loci) || !gmm44_15TestValidPLMN(loci)));
}

// The top five bits are fixed to 01111 and 27 bits are random, giving 0x78000000 to 0x7FFFFFFF.
// Flag 0 makes gmm44_32 send RR four FF octets in place of a P-TMSI.
void RandomTlli() { gmm44_32SetTlli(0x78000000u | (gmm44_11Random() & 0x07FFFFFFu), 0); }
void ForeignTlli() { gmm44_32SetTlli(gmm44_31ForeignTlli(&s_gmm_Ptmsi), 1); }

// Indexed by the state number that gmm46_01 saves in v_gmm_StoredFsmState and gmm44_06 reads back.
// The order must follow the numbering of gmm03_18; a state put in the wrong place would be resumed
// as another one. Number 0 names no state.
const t_RtkState k_StateByNumber[GMM_NB_STATES + 1] = {
    nullptr,
    s_gmm_Null,
    s_gmm_DeregSimReading,
    s_gmm_DeregLimitedService,
    s_gmm_DeregNoCellAvailable,
    s_gmm_DeregNoImsi,
    s_gmm_DeregAttemptingToAttach,
    s_gmm_DeregAttachNeeded,
    s_gmm_DeregSuspended,
    s_gmm_DeregInitiated,
    s_gmm_RegAttachInitiated,
    s_gmm_RegNormalService,
    s_gmm_RegImsiDetachInitiated,
    s_gmm_RegAttemptingToUpdateMm,
    s_gmm_RegNoCellAvailable,
    s_gmm_RegLimitedService,
    s_gmm_RegAttemptingToUpdate,
    s_gmm_RegUpdateNeeded,
    s_gmm_RegSuspended,
    s_gmm_RoutingAreaUpdatingInitiated,
};

t_RtkState Current() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_GMM, 0, &s);
  return s;
}

}  // namespace

// ---- Random number and TLLI ------------------------------------------------------------------------

u32 gmm44_11Random() {
  for (;;) {
    u32 v = 0;
    for (int half = 0; half < 2; ++half) {
      // Linear congruential step over the free-running tick count, scaled to 0..65534.
      v_gmm_LastRandom = v_gmm_LastRandom * 1103515245u + 12345u + v_Rtk_TickCounter;
      // The largest draw is 65535 * 65535 / 65536 = 65534, and the product still fits 32 bits. The
      // first draw becomes the low half of the result, the second the high half.
      const u32 draw = ((v_gmm_LastRandom >> 16) & 0xFFFF) * 65535u / 65536u;
      v = half == 0 ? draw : v | draw << 16;
    }
    // Only the low 30 bits are judged, since the top two are replaced when a TLLI is built. A draw
    // of 0x40000000 is thus refused as if it were 0, and the loop draws again from the advanced
    // seed.
    const u32 low = v & 0x3FFFFFFFu;
    if (low != 0 && low != 0x3FFFFFFFu) return v;
  }
}

// The top two bits of the P-TMSI are lost to the kind of TLLI. P-TMSI 0x12345678 gives the local
// TLLI 0xD2345678 and the foreign TLLI 0x92345678.
u32 gmm44_30LocalTlli(const t_Ptmsi* pp_Ptmsi) { return 0xC0000000u | (PtmsiValue(pp_Ptmsi) & 0x3FFFFFFFu); }
u32 gmm44_31ForeignTlli(const t_Ptmsi* pp_Ptmsi) { return 0x80000000u | (PtmsiValue(pp_Ptmsi) & 0x3FFFFFFFu); }

// TLLI changes in this file go through here, so that GMM, LLC management and RR keep the same
// value. The variable is set first because the assign request gets no TLLI as an argument. With
// the flag set, RR also receives the P-TMSI without its type octet, so s_gmm_Ptmsi must already
// hold the new identity.
void gmm44_32SetTlli(u32 vp_Tlli, u8 vp_PtmsiFlag) {
  v_gmm_Tlli = vp_Tlli;
  gmm34_04SendLlmAssignReq();
  const u8 ptmsi[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  gmm35_03SendRrNewGprsParamReq(vp_Tlli != 0 ? 1 : 0, vp_Tlli, vp_PtmsiFlag,
                                vp_PtmsiFlag != 0 ? s_gmm_Ptmsi.a_Value + 1 : ptmsi);
}

// A TLLI of 0 means none is assigned: RR gets 0 as its first argument, and gmm44_34 picks a new
// one at the next attach even in the middle of the retries.
void gmm44_33UnassignTlli() { gmm44_32SetTlli(0, 0); }

// Valid means no more than different from the reserved pattern. The comparison takes in the type
// octet as well as the four value octets.
bool gmm44_36PtmsiValid() { return std::memcmp(&s_gmm_Ptmsi, &s_gmm_PtmsiUnsignificant, sizeof(t_Ptmsi)) != 0; }
bool gmm44_37SignatureValid() {
  return std::memcmp(&s_gmm_PtmsiSignature, &s_gmm_PtmsiSignatureUnsignificant, sizeof(t_PtmsiSignature)) != 0;
}

// Only the all-zero and all-FF codes are refused; the digits themselves are not checked. 00 F1 10
// passes although its first octet is zero.
bool gmm44_15TestValidPLMN(const u8* pp_Plmn) {
  const bool zero = pp_Plmn[0] == 0 && pp_Plmn[1] == 0 && pp_Plmn[2] == 0;
  const bool none = pp_Plmn[0] == 0xFF && pp_Plmn[1] == 0xFF && pp_Plmn[2] == 0xFF;
  return !zero && !none;
}

// Despite the name only the location area code in octets 3 and 4 decides; the routing area code in
// octet 5 is not looked at. The codes 0000, FFFE and FFFF count as unusable.
bool gmm44_16TestLacRacUnsignificant(const u8* pp_Rai) {
  const u16 lac = static_cast<u16>(pp_Rai[3] << 8 | pp_Rai[4]);
  return lac == 0xFFFE || lac == 0x0000 || (pp_Rai[3] == 0xFF && pp_Rai[4] == 0xFF);
}

void gmm44_34ChooseTlliForAttach() {
  // Retries keep the TLLI of the first attempt, so that answers addressed to it still reach the
  // handset. A new choice is made only when both counters are 0 or when no TLLI is assigned.
  if (!((v_gmm_GprsAttachAttemptCounter == 0 && v_gmm_T3310ExpiredCounter == 0) || v_gmm_Tlli == 0)) return;
  if (NeedsRandomTlli()) {
    // The random choice comes first because a foreign TLLI is computed from the P-TMSI and needs a
    // usable one. Otherwise a local TLLI such as 0xD2345678 is turned into 0x92345678, while a
    // foreign or random one already in use stays.
    RandomTlli();
  } else if (v_gmm_Tlli == 0 || IsLocal(v_gmm_Tlli)) {
    ForeignTlli();
  }
}

void gmm44_35ChooseTlliForRau() {
  // As for the attach, a repeated request keeps its TLLI. Here there is no exception for a TLLI of
  // 0: once either counter has moved, nothing is chosen.
  if (v_gmm_GprsRAUpdateAttemptCounter != 0 || v_gmm_T3330ExpiredCounter != 0) return;
  if (NeedsRandomTlli()) {
    RandomTlli();
    return;
  }
  u8 rai[6];
  CurrentRai(rai);
  const bool same = std::memcmp(rai, s_gmm_SapGloci.a_Rai, 6) == 0;
  if ((!same && (v_gmm_Tlli == 0 || IsLocal(v_gmm_Tlli))) || (same && (v_gmm_Tlli == 0 || IsForeign(v_gmm_Tlli))))
    ForeignTlli();
}

u8 gmm44_25HomePlmn(u8* pp_Plmn) {
  u8 lv[1 + GMM_MM_IMSI_MAX] = {};
  // The IMSI length is cut to the size of the local buffer before the copy; a longer stored length
  // would otherwise write past lv. guf5_5 expects the length octet in front of the digits.
  const u8 len = v_mma_ImsiLen > GMM_MM_IMSI_MAX ? GMM_MM_IMSI_MAX : v_mma_ImsiLen;
  lv[0] = len;
  std::memcpy(lv + 1, a_mma_Imsi, len);
  T_plmn_selected h;
  guf5_5StHomePlmn(lv, &h);
  pp_Plmn[0] = h.mcc[0];
  pp_Plmn[1] = h.mcc[1];
  pp_Plmn[2] = h.mnc;
  return 3;
}

// ---- READY timer and standby ----------------------------------------------------------------------

namespace {
// In READY the periodic update timer must not run, so T3312 stops before T3314 starts. Towards RR,
// 4 stands for READY and 3 for standby, as gmm44_38 pairs them with the two timers.
void ToReady() {
  gmm41_03StopTimer(GMM_T3312);
  gmm41_01StartTimer(GMM_T3314);
  gmm35_01SendRrGprsStateReq(4);
}
}  // namespace

void gmm41_05ReStartT3314IfRunning() {
  // The region holds the tests of the running flags together with the timer changes that follow
  // from them. With neither timer running nothing happens, so a transmission outside both READY
  // and standby does not start READY.
  RtkEnterRegion();
  if (v_gmm_T3314Running != 0) {
    gmm41_04ReStartTimer(GMM_T3314);
  } else if (v_gmm_T3312Running != 0 && !ReadyZero()) {
    ToReady();
  }
  RtkLeaveRegion();
}

// SM's data confirmation of one of its frames: the frame's reference octets are the
// transaction octet, the protocol discriminator (10, which SM reads as its success
// result) and the message type.
void gmm37_06SmDataCnf(const u8* pp_Ref) { smr2_12DataCnf(pp_Ref[0], pp_Ref[1], pp_Ref[2]); }

// The supervision timer a GMM request runs under (T3310 ATTACH REQUEST, T3321 DETACH REQUEST
// other than at switch-off, T3330 ROUTING AREA UPDATE REQUEST), 0 when none is due now: none
// while T3302 or T3311 runs or without a cell.
u16 RequestTimerOf(u8 vp_MsgType) {
  // Cell identity 0xFFFF means no cell; gmm44_42 sets it after a reject. Every request timer is
  // then withheld.
  const bool cell = v_gmm_CellIdentity != 0xFFFF;
  switch (vp_MsgType) {
    case GMM_ATTACH_REQUEST:
      return v_gmm_T3302Running == 0 && v_gmm_T3311Running == 0 && cell ? GMM_T3310 : 0;
    case GMM_DETACH_REQUEST:
      // Detach type 4 is the switch-off, which runs under the extinction timer instead. The last
      // operation sent must also be the detach request, so a late report about an older detach
      // does not start T3321.
      return v_gmm_DetachType != 4 && v_gmm_SentGmmOpe == GMM_DETACH_REQUEST && cell ? GMM_T3321 : 0;
    case GMM_RAU_REQUEST:
      return v_gmm_T3302Running == 0 && v_gmm_T3311Running == 0 && cell && v_gmm_DetachType != 4 ? GMM_T3330 : 0;
    default:
      return 0;
  }
}

void gmm41_06StartGMMrequestTimer(u8 vp_Ti, u8 vp_Pd, u8 vp_MsgType, u8 vp_Flushed) {
  if (vp_Pd == SM_PD) {
    // SM frames are confirmed even when LLC flushed them, since SM waits for the confirmation.
    // READY is prolonged only by a frame that was not flushed.
    const u8 ref[3] = {vp_Ti, vp_Pd, vp_MsgType};
    gmm37_06SmDataCnf(ref);
    if (vp_Flushed == 0) gmm41_05ReStartT3314IfRunning();
    return;
  }
  if (vp_Pd != GMM_PD) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3290600u + vp_Pd);
    return;
  }
  RtkEnterRegion();
  // The wish to prolong READY is only noted here and carried out after the region is left, because
  // gmm41_05 enters the region itself.
  bool ready = false;
  const u16 timer = RequestTimerOf(vp_MsgType);
  switch (vp_MsgType) {
    case GMM_ATTACH_REQUEST:
      if (timer != 0) {
        // The supervision timer starts for a flushed request too, so that its expiry can drive the
        // next attempt. The mark that GPRS service has started needs a request that was not
        // flushed.
        gmm41_04ReStartTimer(timer);
        if (vp_Flushed == 0) v_mma_GprsServiceStarted = 1;
      }
      break;
    case GMM_DETACH_REQUEST:
      // At switch-off neither a cell nor a free T3302 or T3311 is required: the extinction timer
      // is set to 300 and started in any case, so the end of the switch-off does not hang on an
      // answer.
      if (v_gmm_DetachType == 4) {
        v_gmm_TExtinctionTimeout = 300;
        gmm41_04ReStartTimer(GMM_TEXTINCTION);
      } else if (timer != 0) {
        gmm41_04ReStartTimer(timer);
      }
      break;
    case GMM_DETACH_ACCEPT:
      if (v_gmm_DetachType == 1 && v_gmm_Cause != 2 && v_gmm_Initiator == 2) {
        v_gmm_TExtinctionTimeout = 300;
        gmm41_04ReStartTimer(GMM_TEXTINCTION);
      }
      // An accepted detach prolongs READY only while no routing area update is being supervised by
      // T3330, and only if the network did not force standby.
      ready = v_gmm_ForceToStandby == 0 && vp_Flushed == 0 && v_gmm_T3330Running == 0;
      break;
    case GMM_RAU_REQUEST:
      if (timer != 0) gmm41_04ReStartTimer(timer);
      break;
    default:
      ready = v_gmm_ForceToStandby == 0 && vp_Flushed == 0;
      break;
  }
  RtkLeaveRegion();
  if (ready) gmm41_05ReStartT3314IfRunning();
}

// The request's timer as the request goes to LLC management (24.008 4.7.3.1.1, 4.7.4.1.1,
// 4.7.5.1.1: the timer starts when the request is sent). LLC's report of the transmission
// (above) starts it again, so that it counts from the transmission; when the report never
// comes (the uplink does not get through and the layers below say nothing), the expiry still
// does, and the procedure goes on with its retransmissions, attempts and answers.
void gmm41_12StartRequestTimerAtHandOver(u8 vp_MsgType) {
  RtkEnterRegion();
  const u16 timer = RequestTimerOf(vp_MsgType);
  // A result of 0 covers both an unsupervised message and a request blocked at the moment. At
  // switch-off it is 0 as well, so the extinction timer waits for LLC's report in gmm41_06.
  if (timer != 0) gmm41_04ReStartTimer(timer);
  RtkLeaveRegion();
}

// Mode 0 only records the network's wish, mode 1 also moves between READY and standby with T3314,
// and mode 2 handles T3312 in addition. The record is made in every mode because gmm41_06 and
// gmm44_38 use it later.
void gmm44_39ReadyOnDownlink(u8 vp_ForceToStandby, u8 vp_Mode) {
  v_gmm_ForceToStandby = vp_ForceToStandby;
  if (vp_Mode == 0) return;
  if (vp_ForceToStandby == 0) {
    // A READY timer of zero length forbids entering READY, and one that is deactivated forbids
    // leaving it below. If the state already fits the request, no timer is touched.
    if (v_gmm_GmmState != 4 && !ReadyZero()) {
      gmm35_01SendRrGprsStateReq(4);
      if (vp_Mode == 2) gmm41_03StopTimer(GMM_T3312);
      gmm41_01StartTimer(GMM_T3314);
    }
  } else if (v_gmm_GmmState == 4 && !ReadyDeactivated()) {
    gmm35_01SendRrGprsStateReq(3);
    gmm41_03StopTimer(GMM_T3314);
    if (vp_Mode == 2) gmm41_01StartTimer(GMM_T3312);
  }
}

void gmm44_38ReadyAfterRegistration() {
  // With standby forced and the octet 0xE0 the result is READY, because a deactivated timer means
  // READY without end. With the octet 0x20 it is standby even if nothing was forced, since the
  // READY period is zero.
  const bool standby = (v_gmm_ForceToStandby != 0 && !ReadyDeactivated()) || ReadyZero();
  gmm35_01SendRrGprsStateReq(standby ? 3 : 4);
  gmm41_01StartTimer(standby ? GMM_T3312 : GMM_T3314);
}

// ---- GPRS forbidden PLMNs ---------------------------------------------------------------------------

void gmm44_17StorePlmnForbidden(const u8* pp_Plmn) {
  u8 home[3];
  // The home PLMN never enters the list through this function, so a reject received there cannot
  // bar the subscriber's own network.
  gmm44_25HomePlmn(home);
  if (std::memcmp(home, pp_Plmn, 3) == 0) return;
  // One entry per PLMN: storing a PLMN already listed changes nothing.
  if (gmm44_18TestPlmnForbidden(pp_Plmn)) return;
  for (t_PlmnElmt& e : a_gmm_ForbiddenPlmnList) {
    if (e.v_Present == 0) {
      e.v_Present = 1;
      std::memcpy(e.a_Plmn, pp_Plmn, 3);
      return;
    }
  }
  // In a full list the entry at index 0 is the oldest, as new ones are added behind it. It is
  // dropped, the others move down by one, and the new PLMN takes the last place.
  for (u8 i = 0; i + 1 < GMM_NB_FORBIDDEN_PLMN; ++i) a_gmm_ForbiddenPlmnList[i] = a_gmm_ForbiddenPlmnList[i + 1];
  t_PlmnElmt& last = a_gmm_ForbiddenPlmnList[GMM_NB_FORBIDDEN_PLMN - 1];
  last.v_Present = 1;
  std::memcpy(last.a_Plmn, pp_Plmn, 3);
}

bool gmm44_18TestPlmnForbidden(const u8* pp_Plmn) {
  for (const t_PlmnElmt& e : a_gmm_ForbiddenPlmnList)
    if (e.v_Present != 0 && std::memcmp(e.a_Plmn, pp_Plmn, 3) == 0) return true;
  return false;
}

// ---- Cell indications ---------------------------------------------------------------------------------

bool gmm44_19TestForbiddenCell(const t_mmgm_CellInd* pp_Ind) {
  // The indicated area is checked twice: its first three octets against the PLMN list, then the
  // longer LAI against the location areas barred by MM.
  bool forbidden = gmm44_18TestPlmnForbidden(pp_Ind->s_Rai);
  for (u8 i = 0; i < GMM_MM_FORB_LAI_MAX && !forbidden; ++i)
    forbidden = std::memcmp(a_mma_LaiNotAllowed[i], pp_Ind->s_Rai, GMM_MM_LAI_LEN) == 0;
  // Manual registration lifts the ban only when the value is exactly 1 and the cell indicates
  // v_Nmo 0; with another v_Nmo a forbidden cell stays forbidden.
  return forbidden && (v_mma_ManualRegistration != 1 || pp_Ind->v_Nmo != 0);
}

bool gmm44_22SameRai(const t_mmgm_CellInd* pp_Ind) {
  return std::memcmp(pp_Ind->s_Rai, s_gmm_Rai.a_Lai, 5) == 0 && pp_Ind->s_Rai[5] == s_gmm_Rai.v_Rac;
}

namespace {
u16 CellOf(const t_mmgm_CellInd* pp_Ind) {
  return static_cast<u16>(pp_Ind->v_CellIdentity[0] << 8 | pp_Ind->v_CellIdentity[1]);
}
}  // namespace

bool gmm44_12TestIgnoreCellInd(const t_mmgm_CellInd* pp_Ind) {
  const u8 stored = v_gmm_NewCampedCell, fresh = pp_Ind->v_NewCampedCell;
  // The broadcast T3212 is compared with v_gmm_T3302Timeout because gmm46_01 stores it there. One
  // differing value, or a pending v_gmm_ATChange, means the indication has to be handled.
  if (CellOf(pp_Ind) != v_gmm_CellIdentity || !gmm44_22SameRai(pp_Ind) || pp_Ind->v_T3212 != v_gmm_T3302Timeout ||
      pp_Ind->v_Nmo != v_gmm_Nmo || v_gmm_ATChange != 0)
    return false;
  if (stored == 5 && fresh == 0) return false;
  // With unchanged cell data, a fresh value of 1 is ignored only after a stored 2. Other fresh
  // values are ignored, except 0 after a stored 5, which the line above lets through.
  return (stored == 2 && fresh == 1) || fresh != 1;
}

bool gmm44_13TestFailedCellInd(const t_mmgm_CellInd* pp_Ind) {
  // For this same pair, with unchanged cell data, gmm44_12 answers true as well. A caller that
  // asks both must therefore mind which answer it acts on first.
  return v_gmm_NewCampedCell == 2 && pp_Ind->v_NewCampedCell == 0;
}

void gmm46_01UpdateLocalisationData(const t_mmgm_CellInd* pp_Ind) {
  v_gmm_LowerLayerFailure = v_gmm_LaiForbidden = 0;
  // The old cell is saved before its values are overwritten, so that gmm44_06 can go back to it.
  // The new area is not taken here: gmm44_20 must follow this function, because taken earlier it
  // would be saved as the old one.
  s_gmm_StoredRai = s_gmm_Rai;
  v_gmm_StoredCellIdentity = v_gmm_CellIdentity;
  v_gmm_StoredNmo = v_gmm_Nmo;
  v_gmm_CellIdentity = CellOf(pp_Ind);
  v_gmm_Nmo = pp_Ind->v_Nmo;
  v_gmm_T3302Timeout = pp_Ind->v_T3212;
  v_gmm_NewCampedCell = pp_Ind->v_NewCampedCell;
  u8 bits = 0;
  lint01_01MsNeCapa(a_gmm_MSNeCapability, &v_gmm_lengthMSNeCapability, &bits);
  lint01_02MsRaCapa(a_gmm_MSRaCapability, &v_gmm_lengthMSRaCapability, &bits);
  // The parameter is read into a local buffer so that it can be compared with the previous one. A
  // difference in length or content raises the change flag, which is not lowered here.
  u8 drx[sizeof a_gmm_MSDRXparameter] = {};
  u8 drxLen = 0;
  lint01_03MsDRXParameter(drx, &drxLen, &bits);
  if (drxLen > sizeof drx) drxLen = sizeof drx;
  if (drxLen != v_gmm_lengthMSDRXparameter || std::memcmp(drx, a_gmm_MSDRXparameter, drxLen) != 0) {
    v_gmm_MSDRXparameterChange = 1;
    std::memcpy(a_gmm_MSDRXparameter, drx, drxLen);
    v_gmm_lengthMSDRXparameter = drxLen;
  }
  // The state is saved as a number, to be turned back into a handler through k_StateByNumber.
  v_gmm_StoredFsmState = gmm03_18GetGMMCurrentStateByInt();
}

void gmm44_20TakeRai(const t_mmgm_CellInd* pp_Ind) {
  std::memcpy(s_gmm_Rai.a_Lai, pp_Ind->s_Rai, 5);
  s_gmm_Rai.v_Rac = pp_Ind->s_Rai[5];
}

// The PLMN stays and only the area codes become FFFE and FF. This is a form that gmm44_16
// recognises as unusable.
void gmm44_21RaiInvalid() {
  s_gmm_Rai.a_Lai[3] = 0xFF;
  s_gmm_Rai.a_Lai[4] = 0xFE;
  s_gmm_Rai.v_Rac = 0xFF;
}

void gmm44_23ActRspOwn() {
  u8 rai[6];
  CurrentRai(rai);
  gmm35_02SendRrActRsp(rai, v_gmm_CellIdentity);
}

// Answers for the indicated cell without storing it, whereas gmm44_23 answers for the cell GMM
// holds.
void gmm44_24ActRspOf(const t_mmgm_CellInd* pp_Ind) { gmm35_02SendRrActRsp(pp_Ind->s_Rai, CellOf(pp_Ind)); }

t_RtkState gmm44_06RetrieveStoredCellIdentity() {
  v_gmm_NewCampedCell = 0;
  s_gmm_Rai = s_gmm_StoredRai;
  v_gmm_CellIdentity = v_gmm_StoredCellIdentity;
  v_gmm_Nmo = v_gmm_StoredNmo;
  const u32 stored = v_gmm_StoredFsmState;
  // The saved state serves once. 0xFFFFFFFF lies beyond the table, so a second call without a new
  // gmm46_01 finds no handler, reports an error and stays in the current state.
  v_gmm_StoredFsmState = 0xFFFFFFFF;
  const t_RtkState s = stored <= GMM_NB_STATES ? k_StateByNumber[stored] : nullptr;
  // Resumes a timer with the ticks that were saved instead of its full period. The kernel is
  // called directly, so the running flag must be set by hand or the tests on it would miss the
  // timer. The last argument is the tick count capped at 28: 10 ticks give 10, 1000 give 28.
  auto restart = [](u16 vp_Timer, u32 vp_Ticks) {
    *gmm41_10RunningFlag(vp_Timer) = 1;
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_GMM), vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_GMM),
                  vp_Ticks, RTK_TIMER_ONE_SHOT, vp_Ticks < 28 ? vp_Ticks : 28);
  };
  const u32 t3302 = v_gmm_StoredT3302Timeout, t3312 = v_gmm_StoredT3312Timeout;
  // With T3302 time left the state simply goes on waiting; with none left the attach is tried at
  // once, and its result decides the state.
  if (s == s_gmm_DeregAttemptingToAttach) {
    if (t3302 != 0) {
      restart(GMM_T3302, t3302);
      return s;
    }
    return gmm47_05Attach();
  }
  if (s == s_gmm_DeregInitiated) {
    // The request of the interrupted procedure is sent again, as the answer to the first one may
    // have been lost with the cell change. The attach and update states below are resumed in the
    // same way.
    gmm34_05SendLlmUnitDataDetachReq(v_gmm_DetachType == 3 ? 3 : 1);
    return s;
  }
  if (s == s_gmm_RegAttachInitiated) return gmm47_05Attach();
  if (s == s_gmm_RegNormalService) {
    if (t3312 != 0)
      restart(GMM_T3312, t3312);
    else
      gmm41_01StartTimer(GMM_T3314);
    return s;
  }
  if (s == s_gmm_RegImsiDetachInitiated) {
    gmm34_05SendLlmUnitDataDetachReq(2);
    return s;
  }
  if (s == s_gmm_RegAttemptingToUpdateMm || s == s_gmm_RegAttemptingToUpdate) {
    if (t3302 != 0) {
      restart(GMM_T3302, t3302);
      return s;
    }
    gmm34_02SendLlmUnitDataUpdateReq(s == s_gmm_RegAttemptingToUpdateMm || v_gmm_ReqService != 0 ? 1 : 0);
    // The update has just been requested, so the procedure's own state is returned and not the
    // saved one.
    return s_gmm_RoutingAreaUpdatingInitiated;
  }
  if (s == s_gmm_RegNoCellAvailable) {
    // At most one timer is resumed, T3302 before T3312. If neither has time left while GMM is
    // still in READY, RR gets state 2 and T3312 starts with its normal period.
    if (t3302 != 0) {
      restart(GMM_T3302, t3302);
    } else if (t3312 != 0) {
      restart(GMM_T3312, t3312);
    } else if (v_gmm_GmmState == 4) {
      gmm35_01SendRrGprsStateReq(2);
      gmm41_01StartTimer(GMM_T3312);
    }
    return s;
  }
  if (s == s_gmm_RoutingAreaUpdatingInitiated) {
    gmm34_02SendLlmUnitDataUpdateReq(v_gmm_ReqService != 0 ? 1 : 0);
    return s;
  }
  // These states wait for an outside event, so they are resumed without a timer or a message.
  if (s == s_gmm_DeregLimitedService || s == s_gmm_DeregNoCellAvailable || s == s_gmm_DeregAttachNeeded ||
      s == s_gmm_RegLimitedService || s == s_gmm_RegUpdateNeeded)
    return s;
  // The low octet separates the two cases: 00 for a known state that cannot be resumed here, FF
  // for a number without a state.
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, s != nullptr ? 0xD32C0600u : 0xD32C06FFu);
  return Current();
}

// ---- GPRS data on the SIM ---------------------------------------------------------------------------

namespace {
void LociDefaults() {
  s_gmm_Ptmsi = s_gmm_PtmsiUnsignificant;
  s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
  u8 home[3];
  gmm44_25HomePlmn(home);
  std::memcpy(s_gmm_Rai.a_Lai, home, 3);
  s_gmm_Rai.a_Lai[3] = 0xFF;
  s_gmm_Rai.a_Lai[4] = 0xFE;
  s_gmm_Rai.v_Rac = 0xFF;
  v_gmm_GprsUpdateStatus = GMM_GU2;
  std::memset(s_gmm_SapGloci.a_Ptmsi, 0xFF, 4);
  std::memset(s_gmm_SapGloci.a_PtmsiSignature, 0xFF, 3);
  // The SIM image copies the area from s_gmm_Rai, so it has to come after the home PLMN and the
  // invalid codes were put there.
  CurrentRai(s_gmm_SapGloci.a_Rai);
  s_gmm_SapGloci.v_UpdateStatus = GMM_GU2;
}
// Key sequence number 7 tells the network that no key is available, so the FF key is not referred
// to. Working copy and SIM image are set alike.
void KcDefaults() {
  std::memset(a_gmm_CiphKeyGprs, 0xFF, 8);
  v_gmm_CiphKeySeqGprs = 7;
  std::memset(s_gmm_SapGkc.a_Kc, 0xFF, 8);
  s_gmm_SapGkc.v_Cksn = 7;
}
bool Refreshing() { return v_mma_ChkStkRefreshStart != 0; }
}  // namespace

void gmm36_06TakeBinaryRead(const t_MsgHeader* pp_Msg, u8 vp_Error) {
  const u8* b = BodyOf(pp_Msg);
  const u16 n = BodyLen(pp_Msg);
  if (n < 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3240600u);
    return;
  }
  const u8 index = b[0];
  if (index != GMM_FILE_LOCI_GPRS && index != GMM_FILE_KC_GPRS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3240200u + index);
    return;
  }
  // The request's pending bit, 0x01 for LOCI-GPRS and 0x02 for the key, falls before the data is
  // checked. A failed read thus counts as answered and the defaults take its place.
  v_gmm_SapReq &= static_cast<u8>(~(index == GMM_FILE_LOCI_GPRS ? 0x01 : 0x02));
  // The body is an index, a two-octet length with the high octet first, then the data. With 12
  // octets received, a length of 9 is accepted and one of 10 is a read error.
  const u16 len = n >= 3 ? static_cast<u16>(b[1] << 8 | b[2]) : 0;
  const u8* data = b + 3;
  // A record shorter than the file, or longer than what came, is taken as a read error.
  const bool ok = vp_Error == 0 && n >= 3 && len <= n - 3;
  if (index == GMM_FILE_LOCI_GPRS) {
    if (!ok || len < sizeof(t_LociGprs)) {
      LociDefaults();
      return;
    }
    std::memcpy(&s_gmm_SapGloci, data, sizeof(t_LociGprs));
    // The SIM holds only the four value octets. F4 is the type octet of a P-TMSI in the mobile
    // identity element and is added so that the value can be compared with and sent as one.
    s_gmm_Ptmsi.a_Value[0] = 0xF4;
    std::memcpy(s_gmm_Ptmsi.a_Value + 1, s_gmm_SapGloci.a_Ptmsi, 4);
    std::memcpy(s_gmm_PtmsiSignature.a_Value, s_gmm_SapGloci.a_PtmsiSignature, 3);
    std::memcpy(s_gmm_Rai.a_Lai, s_gmm_SapGloci.a_Rai, 5);
    s_gmm_Rai.v_Rac = s_gmm_SapGloci.a_Rai[5];
    // A status beyond GU3 is read as GU2, not updated, so that an odd octet on the SIM leads to a
    // new update and not to an undefined state.
    v_gmm_GprsUpdateStatus = s_gmm_SapGloci.v_UpdateStatus <= GMM_GU3 ? s_gmm_SapGloci.v_UpdateStatus : GMM_GU2;
  } else {
    if (!ok || len < sizeof(t_KcGprs)) {
      KcDefaults();
      return;
    }
    std::memcpy(a_gmm_CiphKeyGprs, data, 8);
    // Only three bits are a sequence number. The masked value also goes into the image, so both
    // copies agree.
    v_gmm_CiphKeySeqGprs = data[8] & 0x07;
    std::memcpy(s_gmm_SapGkc.a_Kc, data, 8);
    s_gmm_SapGkc.v_Cksn = v_gmm_CiphKeySeqGprs;
  }
}

void gmm36_02DealMobiSapBinaryUpdateCnf(const t_MsgHeader* pp_Msg) {
  // An empty body is taken as index 0 instead of being read. Any index other than the two GPRS
  // files ends in the blocking error.
  const u8 index = BodyLen(pp_Msg) >= 1 ? BodyOf(pp_Msg)[0] : 0;
  if (index == GMM_FILE_LOCI_GPRS)
    v_gmm_SapReq &= 0xFE;
  else if (index == GMM_FILE_KC_GPRS)
    v_gmm_SapReq &= 0xFD;
  else
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3240300u + index);
}

void gmm36_03DealMobiSapBinaryUpdateErr(t_MsgHeader* pp_Msg) {
  // A failed write clears the pending bit exactly like a successful one; only then is the error
  // passed on to the registration side.
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Msg);
  gmm31_01SendCapiRegSimErrorInd(pp_Msg);
}

void gmm45_02ResetLocData(u8 vp_Status, u8 vp_Write, u8 vp_Delete) {
  if (vp_Delete != 0) {
    s_gmm_Ptmsi = s_gmm_PtmsiUnsignificant;
    s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
    std::memset(s_gmm_SapGloci.a_Ptmsi, 0xFF, 4);
    std::memset(s_gmm_SapGloci.a_PtmsiSignature, 0xFF, 3);
    // The image keeps the PLMN of the current area and loses the area codes. s_gmm_Rai itself is
    // left alone, as the handset may still be camped there.
    CurrentRai(s_gmm_SapGloci.a_Rai);
    s_gmm_SapGloci.a_Rai[3] = 0xFF;
    s_gmm_SapGloci.a_Rai[4] = 0xFE;
    s_gmm_SapGloci.a_Rai[5] = 0xFF;
    s_gmm_SapGloci.v_UpdateStatus = vp_Status;
    std::memset(a_gmm_CiphKeyGprs, 0xFF, 8);
    v_gmm_CiphKeySeqGprs = 7;
  }
  v_gmm_GprsUpdateStatus = vp_Status;
  // During a refresh of the SIM only the values in memory change. The key file is written only if
  // the key was deleted too.
  if (vp_Write != 0 && !Refreshing()) {
    gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
    if (vp_Delete != 0) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_KC_GPRS);
  }
}

void gmm45_03ResetLocDataWithoutRai() {
  gmm45_02ResetLocData(GMM_GU2, 0, 1);
  if (!Refreshing()) {
    gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
    gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_KC_GPRS);
  }
}

// ---- Authentication and ciphering, identification, P-TMSI reallocation ---------------------------------

void gmm44_40AuthCiphReq(const t_gmm_Decoded* pp_Dec) {
  // GEA/3 is the only algorithm offered: air value 3 is LLC's algorithm 1.
  v_gmm_CipherAlgo = pp_Dec->v_CipherAlgo == 3 ? 1 : 0;
  v_gmm_ImeisvReq = pp_Dec->v_ImeisvReq;
  v_gmm_AcNumber = pp_Dec->v_AcRefNumber;
  // The number must be stored before the SIM is asked: gmm44_41 compares the SIM's answer with it
  // and with the reference number, and drops an answer that differs.
  if (pp_Dec->v_CksnPresent != 0) v_gmm_CiphKeySeqGprs = pp_Dec->v_Cksn & 0x07;
  // With a RAND the response has to wait for the SIM and is sent by gmm44_41. Without one nothing
  // is to be computed, so the response leaves at once and LLC then gets the cipher setting.
  if (pp_Dec->v_RandPresent != 0) {
    std::memcpy(s_gmm_Rand.a_Value, pp_Dec->a_Rand, 16);
    gmm36_05SendMobiSapRunGsmAlgoReq(v_gmm_AcNumber);
    return;
  }
  gmm34_15SendLlmUnitDataAuthCiphResp(0, v_gmm_AcNumber);
  gmm34_04SendLlmAssignReq();
}

void gmm44_41RunGsmAlgoCnf(const t_MsgHeader* pp_Msg) {
  const u8* b = BodyOf(pp_Msg);
  // 15 octets are 1 of index, 4 of SRES, 8 of Kc and 2 of reference and sequence number. A shorter
  // answer is not read at all.
  if (BodyLen(pp_Msg) < 15) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3240700u);
    return;
  }
  // Index, SRES (4), Kc (8), then the reference and CKSN of the request.
  if (b[13] != v_gmm_AcNumber || (b[14] & 0x07) != v_gmm_CiphKeySeqGprs) return;  // an older request's answer
  // SRES and key are stored only after the match, so a late answer cannot replace the key of a
  // newer request. LLC gets the new key after the response has been handed over.
  std::memcpy(a_gmm_SresGprs, b + 1, 4);
  std::memcpy(a_gmm_CiphKeyGprs, b + 5, 8);
  if (!Refreshing()) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_KC_GPRS);
  gmm34_15SendLlmUnitDataAuthCiphResp(1, v_gmm_AcNumber);
  if (v_gmm_CipherAlgo != 0) gmm34_04SendLlmAssignReq();
}

void gmm44_43IdentityReq(const t_gmm_Decoded* pp_Dec) {
  v_gmm_IdentityType = pp_Dec->v_IdentityType;
  gmm34_16SendLlmUnitDataIdentityResp();
}

void gmm44_44PtmsiRealloc(const t_gmm_Decoded* pp_Dec) {
  // A command for another routing area is dropped without a complete message and without changing
  // the identity.
  if (std::memcmp(pp_Dec->a_Rai, s_gmm_Rai.a_Lai, 5) != 0 || pp_Dec->a_Rai[5] != s_gmm_Rai.v_Rac) return;
  v_gmm_ForceToStandby = pp_Dec->v_ForceToStandby;
  if (pp_Dec->v_PtmsiSignaturePresent != 0)
    std::memcpy(s_gmm_PtmsiSignature.a_Value, pp_Dec->a_PtmsiSignature, 3);
  else
    s_gmm_PtmsiSignature = s_gmm_PtmsiSignatureUnsignificant;
  // Length 5 is the type octet and four value octets. Only a changed P-TMSI leads to a new local
  // TLLI; a repeated command is completed again but leaves the TLLI as it is.
  if (pp_Dec->v_PtmsiLen == 5 && std::memcmp(pp_Dec->a_Ptmsi, s_gmm_Ptmsi.a_Value, 5) != 0) {
    std::memcpy(s_gmm_Ptmsi.a_Value, pp_Dec->a_Ptmsi, 5);
    gmm44_32SetTlli(gmm44_30LocalTlli(&s_gmm_Ptmsi), 1);
  }
  gmm34_13SendLlmUnitDataPtmsiReallocationCmpl();
  v_gmm_GprsUpdateStatus = GMM_GU1;
  if (!Refreshing()) gmm36_04SendMobiSapBinaryUpdateReq(GMM_FILE_LOCI_GPRS);
}

namespace {
// Error code of a state's reception failures (0 for the states that do not decode).
u32 ReceptionError(t_RtkState vp_State) {
  // The low octet of each base is left 0 for the caller's detail: a reject in this state is
  // reported as 0xD3090E00 + 0x88 = 0xD3090E88.
  if (vp_State == s_gmm_DeregInitiated) return 0xD3090E00u;
  if (vp_State == s_gmm_RegAttachInitiated) return 0xD30B0C00u;
  if (vp_State == s_gmm_RegNormalService) return 0xD30C0D00u;
  if (vp_State == s_gmm_RegImsiDetachInitiated) return 0xD30D0D00u;
  if (vp_State == s_gmm_RegAttemptingToUpdateMm) return 0xD30E0C00u;
  if (vp_State == s_gmm_RoutingAreaUpdatingInitiated) return 0xD3140F00u;
  return 0;
}
}  // namespace

t_RtkState gmm44_42AuthCiphReject(t_RtkState vp_State) {
  // First the running procedure's timers are stopped and its counters cleared, chosen by state. A
  // timer left running would later expire in a deregistered state.
  if (vp_State == s_gmm_DeregInitiated || vp_State == s_gmm_RegImsiDetachInitiated) {
    gmm41_03StopTimer(GMM_T3321);
    v_gmm_GprsDetachAttemptCounter = 0;
  } else if (vp_State == s_gmm_RegAttachInitiated) {
    gmm41_03StopTimer(GMM_T3310);
    v_gmm_T3310ExpiredCounter = 0;
  } else if (vp_State == s_gmm_RegNormalService) {
    gmm41_03StopTimer(GMM_T3314);
    gmm41_03StopTimer(GMM_T3312);
  } else if (vp_State == s_gmm_RegAttemptingToUpdateMm) {
    gmm41_03StopTimer(GMM_T3302);
    gmm41_03StopTimer(GMM_T3311);
    gmm41_03StopTimer(GMM_T3314);
    if (v_gmm_LauRepost != 0) gmm38_03GmGmMmRePostLauPendingReq();
  } else if (vp_State == s_gmm_RoutingAreaUpdatingInitiated) {
    gmm41_03StopTimer(GMM_T3330);
    v_gmm_T3330ExpiredCounter = 0;
  }
  v_gmm_Initiator = 2;
  v_gmm_CauseSelect = 1;
  v_gmm_Cause = 1;
  gmm35_01SendRrGprsStateReq(1);
  v_gmm_LaiForbidden = 1;
  // Without a cell identity RequestTimerOf gives no timer, so no request is supervised until a
  // cell is taken again.
  v_gmm_CellIdentity = 0xFFFF;
  // GU3 with the deletion removes P-TMSI, signature and key, in memory and, unless a refresh runs,
  // on the SIM. NeedsRandomTlli is true from then on.
  gmm45_02ResetLocData(GMM_GU3, 1, 1);
  gmm31_02SendCapiRegStateInd(6, 65, 52);
  gmm37_01SendMmSmRelInd(1);
  if (vp_State == s_gmm_DeregInitiated || vp_State == s_gmm_RegAttachInitiated ||
      vp_State == s_gmm_RoutingAreaUpdatingInitiated)
    gmm35_05SendAttachEndReq();
  // A side already recorded is kept; GMM enters its 2 only if the field is still 0.
  if (v_mma_AuthRejectSide == 0) v_mma_AuthRejectSide = 2;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ReceptionError(vp_State) + 0x88u);
  // During an attach or an update the deregistration follows a pause of about 0.12 s.
  if (vp_State == s_gmm_RegAttachInitiated || vp_State == s_gmm_RoutingAreaUpdatingInitiated)
    return gmm40_01Continue(gmm40_02ShortPauseTicks(), gmm47_03AnalyseDereg, vp_State);
  return gmm47_03AnalyseDereg();
}

// ---- Common reception of LLC frames ------------------------------------------------------------------

void gmm44_49ReleaseFrame(t_RtkObject* pp_Obj) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  // A message too short for the indication has no frame pointer to read, so there is nothing to
  // release.
  if (m->v_Length < kHeader + sizeof(t_llm_UnitDataInd)) return;
  auto* ind = reinterpret_cast<t_llm_UnitDataInd*>(reinterpret_cast<u8*>(m) + kHeader);
  if (ind->p_FramePtr != nullptr) RtkReleaseMemory(ind->p_FramePtr);
  // Clearing the pointer makes a second call for the same message harmless; it would otherwise
  // release the block twice.
  ind->p_FramePtr = nullptr;
}

namespace {

// How each decoding state treats the network's downlink READY indication.
u8 ReadyMode(t_RtkState vp_State) {
  if (vp_State == s_gmm_RegNormalService) return 2;
  if (vp_State == s_gmm_RegAttemptingToUpdateMm) return 1;
  return 0;
}

// The network repeats an accept when it did not receive the complete message, so the complete
// message is sent again. The state does not change, hence the nullptr at the end.
t_RtkState RepeatComplete(t_RtkState vp_State, const t_gmm_Decoded* d) {
  const bool normal = vp_State == s_gmm_RegNormalService;
  bool complete = false;
  if (d->v_MsgType == GMM_ATTACH_ACCEPT) {
    // In normal service a combined attach, result 3, is completed also when it brings an MS
    // identity. In the other state only a new P-TMSI calls for a completion.
    complete = normal ? ((d->v_AttachResult == 3 && d->v_MsIdentityPresent != 0) || d->v_PtmsiPresent != 0)
                      : d->v_PtmsiPresent != 0;
    if (complete) gmm34_08SendLlmUnitDataAttachCmpl();
  } else {
    complete = d->v_NpduListPresent != 0 || d->v_PtmsiPresent != 0 || (normal && d->v_MsIdentityPresent != 0);
    if (complete) gmm34_09SendLlmUnitDataUpdateCmpl(a_gmm_NpduNumberList);
    if (normal) {
      gmm41_03StopTimer(GMM_T3330);
      v_gmm_T3330ExpiredCounter = 0;
    }
  }
  // If nothing has to be completed but the accept carried a READY timer value, a trigger request
  // goes to LLC management in place of the complete message.
  if (!complete && d->v_ReadyTimerPresent != 0) gmm34_03SendLlmTriggerReq(2);
  return nullptr;
}

// The reaction depends on message and state. nullptr means that the state stays; messages that
// make no sense in a state are mostly dropped silently, so that a late or repeated one cannot
// disturb the running procedure.
t_RtkState GmmMessage(t_RtkState s, const t_gmm_Decoded* d, u8 vp_Ciphered) {
  const bool rnml = s == s_gmm_RegNormalService, rupm = s == s_gmm_RegAttemptingToUpdateMm;
  switch (d->v_MsgType) {
    case GMM_AUTH_CIPH_REQUEST:
      gmm44_39ReadyOnDownlink(d->v_ForceToStandby, ReadyMode(s));
      gmm44_40AuthCiphReq(d);
      return nullptr;
    case GMM_AUTH_CIPH_REJECT:
      return gmm44_42AuthCiphReject(s);
    case GMM_IDENTITY_REQUEST:
      gmm44_39ReadyOnDownlink(d->v_ForceToStandby, ReadyMode(s));
      gmm44_43IdentityReq(d);
      return nullptr;
    case GMM_STATUS:
    case GMM_INFORMATION:
      return nullptr;
    case GMM_PTMSI_REALLOC_COMMAND:
      if (rnml || rupm) {
        const bool sameRa = std::memcmp(d->a_Rai, s_gmm_Rai.a_Lai, 5) == 0 && d->a_Rai[5] == s_gmm_Rai.v_Rac;
        gmm44_44PtmsiRealloc(d);
        // gmm44_44 ignores a command for another area, so its standby wish must not take effect
        // here either.
        if (sameRa) gmm44_39ReadyOnDownlink(d->v_ForceToStandby, ReadyMode(s));
      }
      return nullptr;
    case GMM_ATTACH_ACCEPT:
      if (s == s_gmm_RegAttachInitiated) return gmm47_10AttachAccept(d);
      if (rnml || rupm) return RepeatComplete(s, d);
      return nullptr;
    case GMM_ATTACH_REJECT:
      if (s == s_gmm_RegAttachInitiated) return gmm47_11AttachReject(d);
      return nullptr;
    case GMM_DETACH_REQUEST:
      // Both sides are detaching at once: the network's request is accepted, but the handset's own
      // detach goes on and still waits for its end.
      if (s == s_gmm_DeregInitiated) {
        v_gmm_LastDetachRequest = vp_Ciphered;
        gmm34_11SendLlmUnitDataDetachAccept();
        return nullptr;
      }
      if (s == s_gmm_RegAttachInitiated) return gmm47_12AttachNetworkDetach(d, vp_Ciphered);
      if (rnml) gmm44_39ReadyOnDownlink(d->v_ForceToStandby, 2);
      if (rupm) gmm44_39ReadyOnDownlink(d->v_ForceToStandby, 1);
      return gmm48_01RegisteredFrame(s, d, vp_Ciphered);
    case GMM_DETACH_ACCEPT:
      if (s == s_gmm_DeregInitiated) return gmm47_13DetachAccept();
      // A detach accept during an attach answers nothing that was asked, so it is returned with
      // cause 97, as are unknown message types.
      if (s == s_gmm_RegAttachInitiated) {
        gmm34_10SendLlmUnitDataStatusInd(97);
        return nullptr;
      }
      if (s == s_gmm_RegImsiDetachInitiated) return gmm48_01RegisteredFrame(s, d, vp_Ciphered);
      return nullptr;
    case GMM_RAU_ACCEPT:
      if (rnml || rupm) return RepeatComplete(s, d);
      if (s == s_gmm_RoutingAreaUpdatingInitiated) return gmm48_01RegisteredFrame(s, d, vp_Ciphered);
      return nullptr;
    case GMM_RAU_REJECT:
      if (s == s_gmm_RoutingAreaUpdatingInitiated) return gmm48_01RegisteredFrame(s, d, vp_Ciphered);
      return nullptr;
    default:
      gmm34_10SendLlmUnitDataStatusInd(97);
      return nullptr;
  }
}

}  // namespace

t_RtkState gmm44_45ReceiveFrame(t_RtkObject* pp_Obj, t_RtkState vp_State) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < kHeader + sizeof(t_llm_UnitDataInd)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3226300u);
    return nullptr;
  }
  auto* ind = reinterpret_cast<t_llm_UnitDataInd*>(reinterpret_cast<u8*>(m) + kHeader);
  u8* frame = ind->p_FramePtr;
  if (frame == nullptr) return nullptr;
  // The indication holds 0 for a ciphered frame; from here on the flag is turned round and 1 means
  // ciphered.
  const u8 ciphered = ind->v_Ciphering == 0 ? 1 : 0;
  t_gmm_Decoded d;
  const u8 result = gmm34_99DecodeLlmUnitDataInd(frame + ind->v_PDUOffset, ind->v_L3PDULgth, &d);
  const bool ratu = vp_State == s_gmm_RegAttemptingToUpdate;
  // SM frames are dropped while an attach or a detach runs. In other states the block goes to SM,
  // and clearing the pointer first keeps a later gmm44_49 from releasing what SM now owns.
  if (result == GMM_DEC_SM) {
    if (vp_State == s_gmm_DeregInitiated || vp_State == s_gmm_RegAttachInitiated) {
      gmm44_49ReleaseFrame(pp_Obj);
    } else {
      ind->p_FramePtr = nullptr;  // given away to SM
      gmm37_03SendMmSmUnitDataInd(frame, ind->v_L3PDULgth, ind->v_PDUOffset);
    }
    return nullptr;
  }
  // This state lets SM frames through above but ignores GMM messages, whether they decoded well or
  // not.
  if (ratu) {
    gmm44_49ReleaseFrame(pp_Obj);
    return nullptr;
  }
  if (result == GMM_DEC_TEST) {
    if (vp_State == s_gmm_RegNormalService)
      gmm39_01SendMacRagTestModeReq(frame, ind->v_L3PDULgth, ind->v_PDUOffset);
    else
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ReceptionError(vp_State) + result);
    gmm44_49ReleaseFrame(pp_Obj);
    return nullptr;
  }
  if (result != GMM_DEC_OK) {
    static const u8 kCause[] = {0, 0, 96, 101, 97, 99};
    // The decoder's result selects the cause, for example result 3 gives 101. A result beyond the
    // table gives 96, so the table is never read past its end.
    u8 cause = result < sizeof kCause ? kCause[result] : 96;
    // A ciphering algorithm the handset does not offer is an invalid mandatory element:
    // the cipher state is kept, never switched to clear text.
    const u8* l3 = frame + ind->v_PDUOffset;
    // Octet 1 is the message type and the low three bits of octet 2 the algorithm; the length test
    // protects both reads. Algorithm 0 or 3 keeps the decoder's cause, any other value such as 1
    // gives 96.
    if (ind->v_L3PDULgth >= 3 && l3[1] == GMM_AUTH_CIPH_REQUEST && (l3[2] & 0x07) != 0 && (l3[2] & 0x07) != 3)
      cause = 96;
    gmm34_10SendLlmUnitDataStatusInd(cause);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ReceptionError(vp_State) + result);
    gmm44_49ReleaseFrame(pp_Obj);
    return nullptr;
  }
  // The handlers get the decoded message and not the frame, so the block is given back once here,
  // whatever state they return.
  gmm44_49ReleaseFrame(pp_Obj);
  return GmmMessage(vp_State, &d, ciphered);
}

// ---- Answers of every state to the CM router and SM -------------------------------------------------

u8 gmm44_46AttachedFlag(t_RtkState s) {
  // 1 means registered and able to exchange messages, 2 registered but without usable service, 0
  // not registered. An attach still under way counts as 0.
  if (s == s_gmm_RegNormalService || s == s_gmm_RegImsiDetachInitiated || s == s_gmm_RegAttemptingToUpdateMm ||
      s == s_gmm_RegAttemptingToUpdate || s == s_gmm_RoutingAreaUpdatingInitiated)
    return 1;
  if (s == s_gmm_RegNoCellAvailable || s == s_gmm_RegLimitedService || s == s_gmm_RegUpdateNeeded ||
      s == s_gmm_RegSuspended)
    return 2;
  return 0;
}

void gmm44_47AnswerEstReq(t_RtkObject* pp_Obj, t_RtkState s, u8 vp_Parked) {
  // Takes back the count that gmm38_02 added when the request was parked. The test for 0 keeps the
  // counter from wrapping.
  if (vp_Parked != 0 && v_gmm_SmEstPendingReq != 0) --v_gmm_SmEstPendingReq;
  if (s == s_gmm_RegNormalService || s == s_gmm_RegAttemptingToUpdateMm ||
      (vp_Parked == 0 && s == s_gmm_RegImsiDetachInitiated)) {
    gmm37_04AnswerMmSmEstCnf();
    return;
  }
  // Only a fresh request is parked. One that comes back while such a procedure runs is refused
  // with the default cause 1, so it cannot circle in the queue.
  if (vp_Parked == 0 && (s == s_gmm_RegAttachInitiated || s == s_gmm_RoutingAreaUpdatingInitiated)) {
    gmm38_02GmGmSmEstPendingReq(pp_Obj);
    return;
  }
  u8 cause = 1;
  if (s == s_gmm_Null) {
    // With v_gmm_CauseSelect 1 the cause is 7, or 8 when the detach type is 4; with another
    // selection it is 1.
    cause = (v_gmm_CauseSelect == 1 && v_gmm_DetachType != 4) ? 7 : (v_gmm_CauseSelect == 1 ? 8 : 1);
  } else if (s == s_gmm_DeregNoImsi) {
    cause = 1;
  } else if (s == s_gmm_RegLimitedService) {
    cause = 5;
  } else if (s == s_gmm_DeregLimitedService) {
    // The same state gives two causes: 5 to a request that had been waiting, 13 to one that has
    // just arrived.
    cause = vp_Parked != 0 ? 5 : 13;
  } else if (s == s_gmm_DeregSuspended || s == s_gmm_RegSuspended ||
             (vp_Parked != 0 && (s == s_gmm_DeregAttemptingToAttach || s == s_gmm_RegAttemptingToUpdate))) {
    cause = 6;
  } else if (s == s_gmm_DeregInitiated || s == s_gmm_RegImsiDetachInitiated) {
    // A parked request meeting an IMSI detach under way is refused: every request is answered.
    cause = 7;
  } else if (s == s_gmm_DeregNoCellAvailable || s == s_gmm_DeregAttachNeeded || s == s_gmm_RegNoCellAvailable ||
             s == s_gmm_RegUpdateNeeded) {
    cause = 9;
  }
  gmm37_02AnswerMmSmEstRej(cause);
}

void gmm44_48AnswerUnitDataReq(t_RtkObject* pp_Obj, t_RtkState s) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < kHeader + sizeof(t_mmsm_UnitDataReq)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3250100u);
    return;
  }
  auto* req = reinterpret_cast<t_mmsm_UnitDataReq*>(reinterpret_cast<u8*>(m) + kHeader);
  u8* frame = req->p_SmPduPtr;
  // From here the frame has one owner: it is either handed on to gmm34_12 or released at the end
  // of this function.
  if (frame == nullptr) return;
  if (s == s_gmm_RegNormalService || s == s_gmm_RegImsiDetachInitiated || s == s_gmm_RegAttemptingToUpdateMm) {
    gmm34_12SendLlmUnitDataSM(frame, req->v_SmPduLength);
    return;
  }
  // SM gets its confirmation although nothing was sent, so that it does not wait for one. The
  // three reference octets are read out of the frame at offsets 9 to 11, which is why the release
  // must come afterwards.
  gmm37_06SmDataCnf(frame + 9);
  RtkReleaseMemory(frame);
}
