// RR access on the CCCH: MM's connection request in the camped states, the random access
// (state Wae: access bursts counted against the cell's max-retransmission code, T3126, the
// IMMEDIATE ASSIGNMENT, EXTENDED and REJECT matched against the last three bursts) and the
// link establishment on the assigned channel (state Wl0: PH_DEDICATED_REQ, the SABM with
// MM's message, the PAGING RESPONSE or, for an uplink-TBF access given a dedicated channel,
// the RR INITIALISATION REQUEST; contention resolution, RR_ESTABLISH_CNF or RR_ESTABLISH_IND).
// Every failure of an access for MM gives MM exactly one RR_RELEASE_IND; an access
// answering a paging gives none; a failed uplink-TBF access tells the MAC (procedure error).
#include <cstring>

#include "l1a_prim.h"
#include "l23lapdm.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rr22wae.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rrmpriv.h"

const u8 a_rrm_ConvMaxRetrans[4] = {1, 2, 4, 7};
u8 v_rrm_AccessAnswersPaging = 0;
t_RtkState p_rrm_AccessReturnState = nullptr;

namespace {
bool IsEmergency(u8 vp_Cause) { return vp_Cause == 0xA0; }

// Access allowed in the cell for this request (T3122 holds back non-emergency accesses only).
bool AccessAllowed(bool vp_Emergency) {
  return vp_Emergency ? s_rrm_Flags.emergency_call_allowed != 0 : v_rrm_AccessAllowed != 0;
}

// An access for an uplink TBF (one-phase 0x78 or single-block 0x70): the MAC's, not MM's.
bool UplinkTbfAccess() { return rrm42_12AccessIsForUlTbf(); }

void StopAccessTimers() {
  if (v_rrm_T3126Running) rrm51_10StopTimer(T3126);
  if (UplinkTbfAccess() && v_rrm_T3146Running) rrm51_10StopTimer(T3146);
}

// MAC procedure error causes of a failed uplink-TBF access.
constexpr u8 kMacCauseRrGaveUp = 16, kMacCauseLinkFailure = 21, kMacCauseNoAnswer = 33;
}  // namespace

bool rrm_AccessAnswersPaging() { return v_rrm_AccessAnswersPaging != 0; }

void rrm_DropLayer3Message() {
  if (p_rrm_Layer3MessagePtr != nullptr) {
    RtkReleaseMemory(p_rrm_Layer3MessagePtr);
    p_rrm_Layer3MessagePtr = nullptr;
  }
}

t_RtkState rrm_AccessBackToCamped() {
  const t_RtkState back = p_rrm_AccessReturnState != nullptr ? p_rrm_AccessReturnState : s_rrm_Idl;
  if (UplinkTbfAccess() || back == s_rrm_I51) {
    // GPRS idle on the 51-multiframe of the camped cell (the CCCH the access was made on) with
    // cell broadcast; after a packet access also the extended measurements and the PSI1/SI13
    // supervision again.
    rrm71_02CrePackIdle51Req(1);
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
    if (UplinkTbfAccess()) {
      rr44_05StartExtMeas(1);
      rrm51_09StartTimer(T_PSI_1_13);
    }
    rr02_10SmscbToListen();
    v_rrm_AccessAnswersPaging = 0;
    return s_rrm_I51;
  }
  rrm52_11CreIdleReq(back == s_rrm_Emi ? 0 : 1);
  v_rrm_CampedStatus = back == s_rrm_Emi ? RRM_CAMPED_LIMITED : RRM_CAMPED_NORMAL;
  v_rrm_AccessAnswersPaging = 0;
  return back;
}

t_RtkState rrm_AccessReselect(u8 vp_Reason) {
  // The access is over: the cell change takes over with the reason.
  v_rrm_AccessAnswersPaging = 0;
  return rr02_03InitCellRes(vp_Reason);
}

void rrm_AccessFailed(u8 vp_Reason, u8 vp_MacCause) {
  if (UplinkTbfAccess()) {
    // The MAC asked for the access: it hears why it failed; MM is not told.
    rrm70_04CreStartMacProcedureErr(vp_MacCause);
    return;
  }
  if (!v_rrm_AccessAnswersPaging) {
    rrm_DropLayer3Message();
    rrm54_10CreRrRelInd(0, vp_Reason);
  }
}

t_RtkState rrm_StartAccess(t_RtkState vp_From) {
  p_rrm_AccessReturnState = vp_From;
  rrm52_09CreFullCcchReq();
  return s_rrm_Wae;
}

t_RtkState rrm_StartPagingAccess(t_RtkState vp_From) {
  rrm60_34SetEstPaging();  // the cause by the paging's channel needed
  v_rrm_AccessAnswersPaging = 1;
  rrm_DropLayer3Message();
  return rrm_StartAccess(vp_From);
}

// ---- Connection requests in the camped states -------------------------------------------------------------

namespace {
t_RtkState EstablishInCampedState(t_RtkObject* pp_Obj, t_RtkState vp_Here) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_Abort == 1) {
    v_rrm_Abort = 0;
    return nullptr;
  }
  if (v_rrm_MsMode == 2) {
    rrm_Report(0x0C0F0300);
    return nullptr;
  }
  const bool emergency = rrm54_15EmergencyCall();
  if (!AccessAllowed(emergency)) {
    if (!emergency) s_rrm_Flags.ms_class_not_allowed = 1;
    rrm54_10CreRrRelInd(0, 10);
    return nullptr;
  }
  v_rrm_AccessAnswersPaging = 0;
  rrm56_36SaveLayer3Message();
  rrm56_56SaveEstablishReasonFromMM();
  return rrm_StartAccess(vp_Here);
}
}  // namespace

t_RtkState rr15_03Idl_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) { return EstablishInCampedState(pp_Obj, s_rrm_Idl); }

t_RtkState rr31_13I51_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  if (v_rrm_Abort == 2) v_rrm_Abort = 0;
  return EstablishInCampedState(pp_Obj, s_rrm_I51);
}

t_RtkState rr10_04Emi_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm54_15EmergencyCall()) {
    rrm54_10CreRrRelInd(0, 3);
    return nullptr;
  }
  if (!s_rrm_Flags.emergency_call_allowed) {
    rrm54_10CreRrRelInd(0, 10);
    return nullptr;
  }
  rrm51_10StopTimer(T_RRM_POWER_REQ);
  v_rrm_AccessAnswersPaging = 0;
  rrm56_36SaveLayer3Message();
  rrm56_56SaveEstablishReasonFromMM();
  return rrm_StartAccess(s_rrm_Emi);
}

// ---- Wae ----------------------------------------------------------------------------------------------------

t_RtkState rr22_01Wae_MPH_ALOHA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm52_29StoreRandomAccessData();
  if (s_rrm_Access.ra_retrans_counter < 255) ++s_rrm_Access.ra_retrans_counter;
  // After 1 + max retrans bursts (GSM 04.08 3.3.1.1.2) the answer is awaited for T3126.
  if (s_rrm_Access.ra_retrans_counter == a_rrm_ConvMaxRetrans[v_rrm_MaxRetrans & 0x03] + 1) {
    if (s_rrm_Access.establish_reason == 0x70 || s_rrm_Access.establish_reason == 0x78)
      rrm51_09StartTimer(T3146);
    else
      rrm51_09StartTimer(T3126);
  }
  return nullptr;
}

t_RtkState rr22_02Wae_T3126_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3126Running = 0;
  const bool rejected = s_rrm_Flags.assign_rej_received != 0;
  rrm_AccessFailed(rejected ? 5 : 6);
  if (s_rrm_Flags.T3122_has_expired) {
    // Access became allowed again during the access: MM learns it now.
    s_rrm_Flags.T3122_has_expired = 0;
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
  }
  if (rejected) return rrm_AccessBackToCamped();
  return rrm_AccessReselect(3);
}

t_RtkState rr22_13Wae_T3146_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3146Running = 0;
  // The packet access got no assignment in time (GSM 04.18 3.5.2.1): the MAC hears it, a
  // first uplink part waiting for its second is dropped.
  v_rrm_FirstPartUlTbfIaIsValid = 0;
  rrm51_10StopTimer(T_WAIT_2ND_UL_TBF_IA);
  rrm70_04CreStartMacProcedureErr(kMacCauseNoAnswer);
  if (v_rrm_T3134Running) {
    // The RR cell change order that led here has failed.
    rrm51_10StopTimer(T_WAIT_2ND_DL_TBF_IA);
    rrm51_10StopTimer(T3134);
    v_rrm_AccessAnswersPaging = 0;
    return rr02_03InitCellRes(14);
  }
  if (s_rrm_Flags.assign_rej_received) {
    // Rejected: packet idle on the cell; the MAC may try again unless the wait (T3142) runs.
    if (v_rrm_FirstPartDlTbfIaIsValid) {
      if (!v_rrm_T3142Running) rrm70_01CreMacProcedureAllowedReq(0);
      s_rrm_Access.establish_reason = RRM_EST_WAIT_2ND_DL_PART;
      return nullptr;  // the second part of the downlink assignment is still awaited
    }
    rrm71_02CrePackIdle51Req(1);
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
    if (!v_rrm_T3142Running) rrm70_01CreMacProcedureAllowedReq(0);
    rr02_10SmscbToListen();
    return s_rrm_I51;
  }
  // No answer at all: another cell is looked for.
  rrm51_10StopTimer(T_WAIT_2ND_DL_TBF_IA);
  if (v_rrm_T3142Running) rrm51_10StopTimer(T3142);
  v_rrm_FirstPartDlTbfIaIsValid = 0;
  return rrm_AccessReselect(3);
}

namespace {
// An IMMEDIATE ASSIGNMENT of a TBF during the access. An uplink TBF (not a first part) answering
// one of this packet access's bursts goes to the MAC with the assignment: T3146 and T3142 stop,
// extended measurements stop, and RR waits in Ptr until layer 1 is in packet transfer. Other TBF
// assignments are not taken here.
t_RtkState WaeTbfAssignment(const u8* pp_Block) {
  if (v_rrm_MsMode == 1) return nullptr;
  T_tbf_data_from_ia ia;
  rrm42_14InitTbfRelatedDataToDefault(&ia);
  rrm42_08DecodeTbfRelatedDataFromIa(pp_Block, &ia);
  if (!ia.messageIsForUlAndNot2ndPart || ia.messageIsFirstPart || !rrm42_12AccessIsForUlTbf()) return nullptr;
  if (!rrm56_RequestReferenceMatches(pp_Block + 7)) return nullptr;  // another handset's access
  rrm51_10StopTimer(T3146);
  rrm51_10StopTimer(T3142);
  rrm70_10StartMacProcRspAndStopExtMeas(0);
  v_rrm_PmaxOrCellDesc = 0;
  v_rrm_L1aNotYetInPtr = 1;
  return s_rrm_Ptr;
}
}  // namespace

t_RtkState rr22_03Wae_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm52_03BadFrameCcchInd()) return nullptr;
  if (rrm56_73IsMsgBcch()) {
    // SYSTEM INFORMATION 13 of the camped cell restarts the PSI1/SI13 supervision (T_PSI_1_13 and
    // its decoding request timer): an access that lasts (an uplink TBF asked for beside a running
    // downlink one) must not lose the cell for want of them.
    const Ph_CcchInd_t* ind = reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr));
    if (rrm56_29MessageType() == RRM_MT_SI13 && p_rrm_CampedCellPtr != nullptr &&
        ind->Arfcn == p_rrm_CampedCellPtr->bcch_arfcn) {
      rrm51_09StartTimer(T_PSI_1_13);
      rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      v_rrm_PSI_1_13_RECEIPT = 1;
    }
    return nullptr;
  }
  if (!rrm52_05CcchMsgCorrect()) return nullptr;  // a bad CCCH block is ignored
  const u8 type = rrm56_29MessageType();
  switch (type) {
    case RRM_MT_IMM_ASSIGNMENT:
    case RRM_MT_IMM_ASSIGNMENT_EXTENDED: {
      const u8* d = reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr))->Data;
      if (type == RRM_MT_IMM_ASSIGNMENT && (d[3] & 0x10)) return WaeTbfAssignment(d);
      const u8 r = rrm56_28ImmediateAssignForUs();
      if (r == RRM_IA_NOT_OURS) return nullptr;
      if (r == RRM_IA_OURS_INCOMPLETE) {
        rrm_Report(0x0C160300);  // assignment without its frequencies: ignored
        return nullptr;
      }
      StopAccessTimers();
      if (UplinkTbfAccess()) {
        // A dedicated channel for the packet access (GSM 04.18 3.5.2.1): the wait after a
        // reject is over too, and the link is established with the RR INITIALISATION REQUEST.
        if (v_rrm_T3142Running) rrm51_10StopTimer(T3142);
      } else if (v_rrm_T3122Running) {
        rrm51_10StopTimer(T3122);
        v_rrm_AccessAllowed = 1;
        s_rrm_Flags.emergency_call_allowed = 1;
        s_rrm_Flags.T3122_has_expired = 1;
      }
      if (!rrm52_08CreDedicatedReq(0)) {
        rrm_AccessFailed(4);
        return rrm_AccessBackToCamped();
      }
      return s_rrm_Wl0;
    }
    case RRM_MT_IMM_ASSIGNMENT_REJECT: {
      if (rrm56_28ImmediateAssignForUs() != RRM_IA_REJECT_OURS) return nullptr;
      rrm52_20CreStopRachReq();
      if (UplinkTbfAccess()) {
        // GSM 04.18 3.5.2.1: the answer is awaited no more than T3146, and no new packet
        // access is made on the cell before T3142 (the wait indication) has run out.
        if (!v_rrm_T3146Running) rrm51_09StartTimer(T3146);
        if (v_rrm_WaitIndicationTime != 0) rrm51_09StartTimer(T3142);
        return nullptr;
      }
      if (!v_rrm_T3126Running) rrm51_09StartTimer(T3126);
      if (v_rrm_WaitIndicationTime != 0) {
        rrm51_09StartTimer(T3122);
        v_rrm_AccessAllowed = 0;
        s_rrm_Flags.T3122_has_expired = 0;
        // 04.08 3.3.1.1.3.2: emergency calls are held back only after a reject of an emergency access.
        if (IsEmergency(s_rrm_Access.establish_reason)) s_rrm_Flags.emergency_call_allowed = 0;
      }
      return nullptr;
    }
    case RRM_MT_PAGING_REQUEST_1:
    case RRM_MT_PAGING_REQUEST_2:
    case RRM_MT_PAGING_REQUEST_3: {
      // Taken only after a reject, T3122 not running: the pending request gives way to the paging.
      if (!s_rrm_Flags.assign_rej_received || v_rrm_T3122Running || v_rrm_MsMode == 2) return nullptr;
      if (!rrm56_30OurPaging() || v_rrm_PagingForPacket) return nullptr;
      rrm_AccessFailed(5);
      StopAccessTimers();
      const t_RtkState back = p_rrm_AccessReturnState != nullptr ? p_rrm_AccessReturnState : s_rrm_Idl;
      rrm_StartPagingAccess(back);
      return nullptr;  // Wae again, with the new access
    }
    default:
      return nullptr;
  }
}

t_RtkState rr22_05Wae_RR_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_AccessAnswersPaging) {
    v_rrm_Abort = 1;
    rrm54_29CreRrAbortCnf();
    return nullptr;
  }
  rrm52_20CreStopRachReq();
  rrm_DropLayer3Message();
  rrm54_29CreRrAbortCnf();
  StopAccessTimers();
  return rrm_AccessBackToCamped();
}

t_RtkState rr22_ErrorInd(u8 vp_Type) {
  if (rr_ActiveState() == s_rrm_Wae) {
    // The cell is lost during the random access: MM told (unless answering a paging), a new cell.
    rrm52_20CreStopRachReq();
    rrm_AccessFailed(4, kMacCauseLinkFailure);
    StopAccessTimers();
    v_rrm_AccessAnswersPaging = 0;
    return rr02_03InitCellRes(2);
  }
  // Wl0: the channel is being established. The radio link failing gives up the channel and
  // returns to idle on the cell; a lost downlink signalling gives up the cell; other failures
  // change nothing (the establishment goes on, MM is not told).
  if (vp_Type != L1_ERROR_RADIO_LINK && vp_Type != L1_ERROR_DSC) return nullptr;
  rrm_AccessFailed(4, kMacCauseLinkFailure);
  if (vp_Type == L1_ERROR_DSC) {
    v_rrm_AccessAnswersPaging = 0;
    return rr02_03InitCellRes(2);
  }
  rrm53_06CreMdlReleaseReq(0);
  return rrm_AccessBackToCamped();
}

t_RtkState rr22_11Wae_RR_DATA_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm52_20CreStopRachReq();
  rrm_AccessFailed(0);
  StopAccessTimers();
  return rrm_AccessBackToCamped();
}

void rrm22_22StopAccess() {
  rrm51_10StopTimer(T3146);
  rrm51_10StopTimer(T3126);
}

namespace {
// An access for an uplink TBF (0x70, 0x78) or a wait for the second part of a downlink
// assignment (0x7F): the MAC's, not MM's.
bool PacketAccess() { return (s_rrm_Access.establish_reason & 0xF0) == 0x70; }

u8 ActReqMode() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) <= offsetof(T_rr_act_req, ms_mode)) return v_rrm_MsMode;
  return rrm_Body(const_cast<T_FsmMsg*>(in))[offsetof(T_rr_act_req, ms_mode)];
}

void ActCnf() {
  rrm54_03CreRrActCnf();
  rrm51_04PutMessageBuffer();
}

// A cell of the cell list in the selected PLMN, of normal priority and with a good C1.
bool SelectedPlmnCellKnown() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && rrm64_04CrNormalPriorityCell(&c) && !rrm60_C1Bad(&c)) return true;
  }
  return false;
}

// The access is given up for MM's new activation: the MAC hears why (cause 16) for a packet
// access; MM's request is released (reason 3) for a circuit access, unless it answers a paging.
// Any stored first part of a TBF assignment goes with it.
void GiveUpAccess() {
  rrm22_22StopAccess();
  if (PacketAccess()) {
    rrm70_04CreStartMacProcedureErr(16);
    v_rrm_FirstPartDlTbfIaIsValid = v_rrm_FirstPartUlTbfIaIsValid = 0;
    rrm51_10StopTimer(T_WAIT_2ND_DL_TBF_IA);
    rrm51_10StopTimer(T_WAIT_2ND_UL_TBF_IA);
  } else {
    rrm_AccessFailed(3);
  }
  v_rrm_AccessAnswersPaging = 0;
}

// A circuit access ended by a change to packet-only mode: RR camps for GPRS on the cell.
t_RtkState CampForGprs(u8 vp_OldMode) {
  if (rrm_CampedCellHasPbcch()) {
    if (vp_OldMode == 1) {
      // The cell's packet system information was never read: a fresh acquisition.
      rrm40_18ResetPsiRcvFlags();
      rrm40_62InitPartialAck();
      rrm40_25SetAcqFlag(2);
      rrm71_03CrePackIdle52Req(3, 1);
      return s_rrm_Psa;
    }
    rrm71_03CrePackIdle52Req(2, 0);
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
    ActCnf();
    return s_rrm_I52;
  }
  if (!rrm80_05GprsSupportedIncell(p_rrm_CampedCellPtr)) {
    rrm52_11CreIdleReq(1);
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    ActCnf();
    return s_rrm_Idl;
  }
  if (v_rrm_NMO == 255) {
    // The network mode is still to be read from SI13.
    rrm71_02CrePackIdle51Req(2);
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    ActCnf();
    return s_rrm_Idl;
  }
  rrm71_02CrePackIdle51Req(1);
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
  if (vp_OldMode == 1) rrm70_01CreMacProcedureAllowedReq(0);
  ActCnf();
  return s_rrm_I51;
}
}  // namespace

t_RtkState rr22_06Wae_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMode();
  const bool packet = PacketAccess();
  if (rrm54_18NewPlmn() != 0) {
    v_rrm_MsMode = mode;
    rrm80_20NMOChangeIndNeeded(3);
    GiveUpAccess();
    if (!SelectedPlmnCellKnown() && !rrm54_19NoPlmnReq()) {
      rr02_01StartCellSelection();
      return s_rrm_Sel;
    }
    return rr02_03InitCellRes(8);
  }
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  if (camped == nullptr || !rrm60_31SelectedPlmn(camped->lai)) {
    // The camped cell is outside the PLMN MM selected: limited service on it.
    v_rrm_MsMode = mode;
    GiveUpAccess();
    rrm52_11CreIdleReq(0);
    s_rrm_Flags.emi_guard_timer_running = 1;
    rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
    rrm54_05CreRrActRej(1);
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    v_rrm_CampedStatus = RRM_CAMPED_LIMITED;
    return s_rrm_Emi;
  }
  const u8 old = v_rrm_MsMode;
  if (mode == old) {
    ActCnf();
    return nullptr;
  }
  v_rrm_MsMode = mode;
  v_rrm_ModeChangeInActReq = 1;
  if (mode == 1) {
    // Circuit service only: the GPRS values of the cell are unknown from now on.
    v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = 255;
    if (!packet) {
      ActCnf();
      return nullptr;
    }
    GiveUpAccess();
    if (v_rrm_T3134Running) {
      // The RR cell change order that led here has failed.
      rrm51_10StopTimer(T3134);
      return rr02_03InitCellRes(14);
    }
    if (v_rrm_CellReselectReason == 1 || v_rrm_CellReselectReason == 11) {
      // The pending reselection is carried out at once: its target becomes the camped cell.
      rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
      return rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
    }
    rrm52_11CreIdleReq(1);
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    ActCnf();
    rr02_10SmscbToListen();
    return s_rrm_Idl;
  }
  if (mode == 2 && !packet) {
    // Packet service only: the circuit access ends (bursts still going are stopped).
    if (!v_rrm_T3126Running) rrm52_20CreStopRachReq();
    GiveUpAccess();
    return CampForGprs(old);
  }
  ActCnf();
  return nullptr;
}

// ---- Wl0 ----------------------------------------------------------------------------------------------------

t_RtkState rr23_01Wl0_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm52_22DedicatedOk()) {
    // Layer 1 could not take the channel: back to the camped state (GPRS idle for a packet access).
    rrm_AccessFailed(4, kMacCauseRrGaveUp);
    return rrm_AccessBackToCamped();
  }
  rrm52_07CreConnectReq(RRM_DEST_LAPDM_SAPI0);
  v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
  // The SABM's information field: the PAGING RESPONSE, the RR INITIALISATION REQUEST for an
  // uplink-TBF access (GSM 04.18 9.1.28, with the MAC's channel request), or MM's message.
  if (v_rrm_AccessAnswersPaging)
    rrm56_24CrePagingResponseMsg();
  else if (UplinkTbfAccess())
    rrm53_18CreDlEstabInitialisationReq();
  else
    rrm53_01CreDlEstablishReq(0);
  return nullptr;
}

t_RtkState rr23_02Wl0_DL_ESTABLISH_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // Early classmark sending (GSM 04.08 3.3.1.4) of a multiband handset where the cell asks for it.
  if ((v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) && p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->ecsc)
    rrm56_52CreClassmarkChangeMessage();
  if (v_rrm_AccessAnswersPaging) {
    rrm54_07CreRrEstInd(0, 1);
  } else if (UplinkTbfAccess()) {
    rrm54_07CreRrEstInd(0, 2);  // the link of a packet access: MM waits for the network
  } else {
    rrm54_06CreRrEstCnf(0);
    if (!s_rrm_Flags.imm_ass_repeated) rrm_DropLayer3Message();
  }
  v_rrm_AccessAnswersPaging = 0;
  rrm52_07CreConnectReq(RRM_DEST_LAPDM_SAPI3);
  return s_rrm_Es0;
}

t_RtkState rr23_05Wl0_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  constexpr u8 kContentionError = 16;
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) < 2) return nullptr;
  if (rrm_Body(p_rrm_InFsmMsgPtr)[1] != kContentionError) return nullptr;  // other errors are ignored here
  if (!s_rrm_Flags.imm_ass_repeated) {
    // The whole access once more: idle on the cell, new bursts (the kept message stays transformed).
    const t_RtkState back = p_rrm_AccessReturnState;
    rrm52_11CreIdleReq(1);
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    rrm52_09CreFullCcchReq();
    s_rrm_Flags.imm_ass_repeated = 1;
    p_rrm_AccessReturnState = back;
    return s_rrm_Wae;
  }
  rrm53_03CreDlReleaseReq(1, 0);
  rrm_AccessFailed(4);
  s_rrm_Flags.imm_ass_repeated = 0;
  return rrm_AccessReselect(3);
}

t_RtkState rr23_06Wl0_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // The link could not be set up (LAPDm's T200 x N200 ran out, or the network released it).
  rrm_AccessFailed(4, kMacCauseLinkFailure);
  s_rrm_Flags.imm_ass_repeated = 0;
  return rrm_AccessReselect(2);
}

// ---- Requests in the other camped and search states; PLMN requests during the access ------------------------

t_RtkState rr32_08I52_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  if (v_rrm_Abort == 2) v_rrm_Abort = 0;
  return EstablishInCampedState(pp_Obj, s_rrm_I52);
}

t_RtkState rr29_06Psa_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  if (v_rrm_Abort == 2) v_rrm_Abort = 0;
  return EstablishInCampedState(pp_Obj, s_rrm_Psa);
}

t_RtkState rr04_07Sel_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // No cell to access from: MM is told at once, unless it has aborted the request already.
  if (v_rrm_Abort == 1) {
    v_rrm_Abort = 0;
    return nullptr;
  }
  rrm54_10CreRrRelInd(0, 3);
  return nullptr;
}

// A list search asked for during a packet transfer waits for the MAC to abort it (cause 2: the
// search follows in packet idle, rr30gprs.cpp). Any other request, or one during an access, is
// refused.
t_RtkState rr22_08Wae_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm51_10StopTimer(T_RRM_PLMN_REQ);
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  const bool list = in != nullptr && rrm_BodyLength(in) >= 1 && rrm_Body(const_cast<T_FsmMsg*>(in))[0] != 0;
  const t_RtkState state = rr_ActiveState();
  // (An abort already on its way for another cause decides alone: the search is refused.)
  if (list && state == s_rrm_Ptr && rrm70_05CreAbortMacProcedureReq(2) == 1) {
    s_rrm_Flags.all_plmns_search = 1;
    return nullptr;
  }
  rrm54_09CreRrGetPlmnRej();
  return nullptr;
}

t_RtkState rr22_09Wae_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm54_26CreRrGetHplmnRej();
  return nullptr;
}
