// MM's decision when RR has camped after an activation (s_mm_WaitRrActiveReg):
// keep the location area, start a location update (normal, periodic or IMSI
// attach), hand it to GMM in network mode I, or wait in an idle state; and
// RR's "no PLMN" answers there, in s_mm_WaitRrActiv and s_mm_RegOrEmCall.
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

// v_mma_WaitActInd is set when a confirmation arrives without a known network mode, and lets the
// next RR_ACT_IND complete the decision. v_mma_CellChangeBeforeSI13Read plays the same part in the
// not-updated idle state: mma21_02RrActIndOrGetHplmnCnf sets it on flag 5 and consumes it on flag
// 0.
u8 v_mma_WaitActInd = 0, v_mma_SwitchOnPending = 0, v_mma_CellChangeBeforeSI13Read = 0;

namespace {

// Offset of a message body behind its header. The length checks add it to the body size, so
// v_Length is compared as header plus body.
constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_ActList = 2, k_ActCurrent = 6;

// Handlers call this first, directly or through TakeSysInfo, because the helpers read the message
// through p_mma_InFsmMsgPtr. A timer expiry carries no message and sets the pointer to null, which
// keeps Continue from replaying an older RR_ACT_IND.
void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}

// The RR_ACT_CNF / RR_ACT_IND / RR_GET_HPLMN_CNF body, when whole.
const T_rr_act_cnf* ActBody() {
  // The result points into the received message and is not a copy, so it must not outlive that
  // message. Null means either no message or one shorter than header plus body.
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < k_Header + sizeof(T_rr_act_cnf)) return nullptr;
  return reinterpret_cast<const T_rr_act_cnf*>(reinterpret_cast<const u8*>(m) + k_Header);
}

// The message taken and its cell data stored; false, with vp_Defense reported, when the body is short.
bool TakeSysInfo(t_RtkObject* pp_Obj, u32 vp_Defense) {
  // Once this returned true, p_mma_InFsmMsgPtr is not null, which is why callers read
  // v_OperationType from it without a further test.
  Take(pp_Obj);
  const T_rr_act_cnf* cnf = ActBody();
  if (cnf == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Defense);
    return false;
  }
  mma3_21CheckSysInfo(cnf);
  return true;
}

// Values 4 and 5 of the allowed state stand for class B with both services. Callers also look at
// v_mma_CurrentService, since the service in use can be lower than the one requested.
bool ClassBRequested() { return v_mma_RegAllowedState == 4 || v_mma_RegAllowedState == 5; }
bool GmmLocUpdPossible() {
  return (v_mma_CurrentService == 4 || v_mma_CurrentService == 5) && v_mma_Nmo == 0 && v_mma_GmmActivated == 1;
}
// The SIM's administrative mode marks a test SIM (GSM 11.11 EF AD: 128, 129, 4).
bool TestSim() { return v_mma_SimConfig == 128 || v_mma_SimConfig == 129 || v_mma_SimConfig == 4; }

// No RR connection is asked for here: GMM makes the update and MM waits in s_mm_LocUpdPending.
// LocUpd below is the counterpart in which MM itself waits for the RR connection.
t_RtkState GmmLocUpd() {
  mma8_07SendMmGmLauReq();
  return s_mm_LocUpdPending;
}
t_RtkState LocUpd(u8 vp_Type) {
  mma10_11StartLocUpd(vp_Type);
  return s_mm_WaitRrConLocUpd;
}
t_RtkState GmmOrNormalLocUpd() { return GmmLocUpdPossible() ? GmmLocUpd() : LocUpd(MMA_LU_NORMAL); }

// The message built by mma4_03CreateRrActMsg is not passed on as an argument, so the send has to
// follow its creation directly. The answer arrives in s_mm_WaitRrActiveReg, where
// mma27_01RrActCnfOrGetHplmnCnf runs the whole decision again; callers therefore return this state
// at once.
t_RtkState Reactivate() {
  mma4_03CreateRrActMsg(k_ActCurrent);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
  return s_mm_WaitRrActiveReg;
}

// A manual registration with a mode request still pending overrides the forbidden list, so the
// user's choice gets an attempt. Without either of the two the list decides.
bool ForbiddenLai() {
  if (v_mma_ManualRegistration == 1 && v_mma_PlmnModeReqPending != 0) return false;
  return mma3_29ForbLaiList();
}

// Status 0 after camping: keep the LAI, or IMSI attach / periodic update / GMM update.
t_RtkState Updated(bool vp_HplmnTimer) {
  // With an unchanged location area the order of the tests is the rule: a GMM update first, then
  // IMSI attach, then periodic update, and idle when none is due. A changed area skips all this
  // and needs an update through GMM or MM.
  if (!mma0_05LaiDiffLastAccepted()) {
    // The home PLMN needs no timed search for itself, so the timer stops there. Elsewhere it
    // starts unless already running; restarting it at every camping would keep pushing the search
    // back.
    if (vp_HplmnTimer) {
      if (mma0_22HomePlmn()) {
        mma2_06StopTimer(MMA_TMMA_HPLMN);
      } else if (v_mma_ChkTmmaHplmnRunning == 0) {
        mma2_05StartTimer(MMA_TMMA_HPLMN);
      }
    }
    // Set once the attach or periodic update has been made. The T3212 expiry handlers clear it,
    // which is what makes the three tests below fire again.
    const bool done = v_mma_ChkAttOrPeriodicLocUpdDone != 0;
    if (GmmLocUpdPossible() && !done) return GmmLocUpd();
    // A periodic update that is due wins over the IMSI attach, hence the test of the type.
    // Example: ChkAtt 1, done 0 and type periodic skips this line and is served by the next one.
    if (v_mma_ChkAtt != 0 && !done && v_mma_LocUpdType != MMA_LU_PERIODIC) return LocUpd(MMA_LU_IMSI_ATTACH);
    if (!done && v_mma_LocUpdType == MMA_LU_PERIODIC) return LocUpd(2);
    mma10_07SendReg();
    // T3212 stays off for the combined services in mode I. Example: mode 0 with service 4 starts
    // nothing, mode 0 with service 2 starts it, and mode 1 starts it for either service.
    if (v_mma_ChkT3212Running == 0 && (v_mma_Nmo != 0 || v_mma_CurrentService == 2 || v_mma_CurrentService == 3))
      mma2_05StartTimer(MMA_T3212);
    v_mma_RegistrationType = 0;
    mma8_06SendMmGmResumeReq();
    mma8_03SendMmGmCellInd();
    return s_mm_IdleUpdated;
  }
  return GmmOrNormalLocUpd();
}

// Steps 6 to 9 of the decision: service, forbidden LAI, update status.
t_RtkState DecideByStatus() {
  // Service 1 has no circuit-switched registration, so neither the forbidden list nor the update
  // status matters. A waiting emergency call is the exception and goes on to an RR connection at
  // once.
  if (v_mma_CurrentService == 1) {
    if (v_mma_ChkCmPend != 0 && v_mma_ServType == MMA_BUILD_CM_SERV_EMERGENCY) {
      mma10_02MmCmEstReqWorking(MMA_BUILD_CM_SERV_EMERGENCY);
      return s_mm_WaitRrConMmCon;
    }
    if (v_mma_GmmActivated == 0) mma8_02SendMmGmAttachReq();
    mma8_03SendMmGmCellInd();
    mma8_06SendMmGmResumeReq();
    return s_mm_IdleNoService;
  }
  // Tested before the update status, so even a mobile marked as updated goes to the forbidden-area
  // state. RR gets no new location area parameters in that case.
  if (ForbiddenLai()) {
    mma10_03SendNreg(12);
    return s_mm_IdleLaNotAllow;
  }
  // Tells RR whether the location area differs from the last accepted one: 1 for changed, 0 for
  // unchanged. Here too the message must be built right before it is sent.
  mma4_07CreateRrParaMsg(mma0_05LaiDiffLastAccepted() ? 1 : 0);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
  // Registration type 1 comes from manual PLMN selection. Updated gets false here, which leaves
  // the home PLMN search timer as it is.
  if (v_mma_RegistrationType == 1) {
    if (v_mma_UpdateStatus == MMA_UPDATED) return Updated(false);
    // The PLMN counts as forbidden when it is on the list, the status says so and no mode request
    // is pending. A pending request drops the refusal and lets an update be tried.
    const bool forbiddenPlmn =
        mma3_44CheckForbPlmnList() && v_mma_UpdateStatus == MMA_PLMN_NOT_ALLOWED && v_mma_PlmnModeReqPending == 0;
    if (GmmLocUpdPossible()) {
      // When GMM could make the update, a forbidden PLMN is answered with a cell indication to GMM
      // and no report 11; the report is sent on the path without GMM further down.
      if (forbiddenPlmn) {
        mma8_03SendMmGmCellInd();
        return s_mm_IdlePlmnNotAllow;
      }
      return GmmLocUpd();
    }
    if (forbiddenPlmn) {
      mma10_03SendNreg(11);
      return s_mm_IdlePlmnNotAllow;
    }
    // The old status no longer holds once MM starts its own update, so it is lowered before the
    // attempt. The GMM path above leaves the status untouched.
    v_mma_UpdateStatus = MMA_NOT_UPDATED;
    return LocUpd(MMA_LU_NORMAL);
  }
  switch (v_mma_UpdateStatus) {
    case MMA_UPDATED:
      // This report goes out before Updated runs, so it is also sent when Updated then starts a
      // location update. A test SIM gets no such early report.
      if (mma0_22HomePlmn() && !TestSim()) mma10_07SendReg();
      return Updated(true);
    case MMA_PLMN_NOT_ALLOWED:
      // The status was earned on an earlier PLMN. If the present one may be used, an update is
      // tried; otherwise GMM gets its cell, refusal 11 is reported and MM idles.
      if (mma0_32NewPlmnAllowed()) {
        if (GmmLocUpdPossible()) return GmmLocUpd();
        v_mma_UpdateStatus = MMA_NOT_UPDATED;
        return LocUpd(MMA_LU_NORMAL);
      }
      mma8_06SendMmGmResumeReq();
      mma8_03SendMmGmCellInd();
      mma10_03SendNreg(11);
      return s_mm_IdlePlmnNotAllow;
    // A forbidden location area has already returned above, so the refusal belongs to another
    // area, or a manual registration overrides the list. An update may be tried.
    case MMA_LA_NOT_ALLOWED:
      if (GmmLocUpdPossible()) return GmmLocUpd();
      v_mma_UpdateStatus = MMA_NOT_UPDATED;
      return LocUpd(MMA_LU_NORMAL);
    case MMA_IMSI_INVALID:
      mma10_03SendNreg(3);
      // With GMM active on services 2, 4 or 5 the invalid IMSI must reach GMM as a detach, and MM
      // goes to the no-service state. Otherwise no detach is sent and MM goes to s_mm_IdleNoImsi.
      // The service drops to 0 on both paths.
      if ((v_mma_CurrentService == 2 || v_mma_CurrentService == 4 || v_mma_CurrentService == 5) &&
          v_mma_GmmActivated == 1) {
        v_mma_CurrentService = 0;
        mma8_06SendMmGmResumeReq();
        mma8_03SendMmGmCellInd();
        mma8_01CreateAndSendMmGmDetachReqMsg(5, 2, 3);
        return s_mm_IdleNoService;
      }
      v_mma_CurrentService = 0;
      return s_mm_IdleNoImsi;
    default:
      return GmmOrNormalLocUpd();
  }
}

// Declared ahead because DecideClassBModeIII calls both before their definitions. The unnamed
// namespace reopened further down is the same one within this translation unit, so the
// declarations match.
void StopT3211AndT3212();
void LeaveGprs();

// Mode III at camping: a combined service cannot stay (GSM 04.08 4.7.1, network mode III).
t_RtkState DecideClassBModeIII() {
  // The result is a next state, or null when DecideClassB should carry on with DecideByStatus.
  // Service 4 gives up GPRS, service 2 goes on unchanged, and the remaining values become service
  // 1.
  if (v_mma_CurrentService == 4) {
    if (ForbiddenLai()) {
      mma8_06SendMmGmResumeReq();
      LeaveGprs();
      return s_mm_IdleLaNotAllow;
    }
    if (mma0_05LaiDiffLastAccepted() || v_mma_OldNmo == 0) return LocUpd(MMA_LU_NORMAL);
    // Without an active GMM there is nothing to detach, so lowering the service and activating RR
    // again is enough. With GMM active, LeaveGprs sends the detach.
    if (v_mma_GmmActivated == 0) {
      v_mma_CurrentService = 2;
      return Reactivate();
    }
    LeaveGprs();
    return s_mm_IdleNoService;
  }
  if (v_mma_CurrentService == 2) return nullptr;  // step 6 goes on
  // From here on the mobile keeps packet service alone. T3211 and T3212 drive circuit-switched
  // location updates and have to stop with them.
  v_mma_CurrentService = 1;
  StopT3211AndT3212();
  // A detach over the air makes sense only while the network holds a registration: same area,
  // status updated, attach in use and an attach or periodic update made. If one of these fails, RR
  // is simply activated again.
  if (!mma0_05LaiDiffLastAccepted() && v_mma_UpdateStatus == MMA_UPDATED && v_mma_ChkAtt != 0 &&
      v_mma_ChkAttOrPeriodicLocUpdDone != 0) {
    mma8_05SendMmGmSuspendReq();
    mma8_03SendMmGmCellInd();
    // Marks the detach as wanted, so that mma11_01ContinueOnUpdateStatus and the idle handlers see
    // it as pending. T3220 limits the wait for the detach.
    v_mma_ChkImsidet = 1;
    mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
    mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
    mma2_05StartTimer(MMA_T3220);
    return s_mm_WaitRrConImsiDet;
  }
  if (v_mma_GmmActivated == 0) mma8_02SendMmGmAttachReq();
  return Reactivate();
}

// Step 5: class B with both services, by the cell's network operation mode.
t_RtkState DecideClassB() {
  // An IMSI detach asked for meanwhile is made first (mode I waits for GMM's detach).
  if (v_mma_ChkImsidet != 0 && (v_mma_Nmo == 1 || v_mma_Nmo == 2 || v_mma_Nmo == 255)) {
    return mma11_12Imsidetach();
  }
  // The modes are coded 0 for I, 1 for II, 2 for III and 255 for a cell without GPRS. A break
  // leads to DecideByStatus; a return ends the decision here.
  switch (v_mma_Nmo) {
    case 0:
      mma2_06StopTimer(MMA_T3212);
      if (v_mma_ChkImsidet != 0) return s_mm_ImsiDetachPending;
      if (v_mma_GmmActivated == 1) {
        mma8_03SendMmGmCellInd();
        mma8_06SendMmGmResumeReq();
      } else {
        mma9_03StCapiServiceRequested();
        mma8_02SendMmGmAttachReq();
        mma8_03SendMmGmCellInd();
        // Clearing the mark makes the next decision perform a location update. Left at 1, Updated
        // would take an unchanged area as settled and go straight to idle.
        v_mma_ChkAttOrPeriodicLocUpdDone = 0;
        // A nonzero RR class needs a new activation before the attach can proceed. The update
        // status is then examined when that activation is confirmed, not now.
        if (v_mma_RrClass != 0) return Reactivate();
      }
      break;
    case 1:
      if (v_mma_GmmActivated == 0) {
        mma9_03StCapiServiceRequested();
        mma8_02SendMmGmAttachReq();
        if (v_mma_RrClass != 0) return Reactivate();
      }
      break;
    case 255:
      if (v_mma_GmmActivated == 0) {
        mma8_02SendMmGmAttachReq();
      } else {
        mma8_06SendMmGmResumeReq();
      }
      mma8_04SendMmGmNoCellInd();
      // Limited to flags 1 and 2, a newly entered cell. Without this test the confirmation of the
      // new activation could lead back here and ask for yet another one in the same cell.
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) {
        mma9_03StCapiServiceRequested();
        return Reactivate();
      }
      break;
    case 2:
      // Null is not an error here: it means that service 2 continues with the common steps below.
      if (const t_RtkState next = DecideClassBModeIII(); next != nullptr) return next;
      break;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D1B0108);
      break;
  }
  return DecideByStatus();
}

}  // namespace

t_RtkState mma27_01RrActCnfOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  // A short message returns before the flags below are touched, so a wait for RR_ACT_IND that is
  // already under way survives it.
  if (!TakeSysInfo(pp_Obj, 0x0D1B0100)) return nullptr;
  // Cleared before the test below, which may set it again. An indication that completes the
  // decision thus ends the wait, while one still lacking the mode renews it.
  v_mma_WaitActInd = 0;
  v_mma_SwitchOnPending = 0;
  // Flags 3 and 5 mean that the network mode is not known yet. Class B and service 1 depend on it,
  // so they wait; for the others the decision goes on with what is known.
  if ((ClassBRequested() || v_mma_CurrentService == 1) && (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5)) {
    v_mma_WaitActInd = 1;  // the RR_ACT_IND with the cell's mode completes it
    return nullptr;
  }
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 1) v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  if (p_mma_InFsmMsgPtr->v_OperationType == RR_GET_HPLMN_CNF) v_mma_ChkRegSent = 0;
  // Services 1 and 3 are single services and need no choice by network mode, so they go straight
  // to the status steps even when class B was requested.
  if (ClassBRequested() && v_mma_CurrentService != 1 && v_mma_CurrentService != 3) return DecideClassB();
  return DecideByStatus();
}

t_RtkState mma27_03RrActInd(t_RtkObject* pp_Obj) {
  // Outside a wait the indication changes neither state nor cell data. The message is still taken,
  // so that p_mma_InFsmMsgPtr does not keep pointing to the previous one.
  if (v_mma_WaitActInd == 0) {
    Take(pp_Obj);
    return nullptr;
  }
  return mma27_01RrActCnfOrGetHplmnCnf(pp_Obj);
}

namespace {

// Same rule as ActBody, for the rejection: a pointer into the message, or null when the body is
// not complete.
const T_rr_act_rej* RejBody() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < k_Header + sizeof(T_rr_act_rej)) return nullptr;
  return reinterpret_cast<const T_rr_act_rej*>(reinterpret_cast<const u8*>(m) + k_Header);
}

// What every RR_ACT_REJ handler does first: the possible PLMNs merged, GMM
// told there is no cell, the supervisor told when the cell data changed.
bool RejCommon(const T_rr_act_rej* pp_Rej) {
  const bool found = mma6_12PlmnFound();
  mma3_35UpdatePlmnListByPossible(reinterpret_cast<const u8*>(pp_Rej->possible_plmn), sizeof pp_Rej->possible_plmn,
                                  false);
  if (mma11_16GprsCondition()) mma8_04SendMmGmNoCellInd();
  // The cell info has to be stored before v_Changed is read. The report is 11 when PLMNs were
  // found around and 255 when there was nothing.
  mma6_34StoreCellInfo();
  if (s_mma_CurrentCampedCell.v_Changed != 0) mma10_03SendNreg(found ? 11 : 255);
  return found;
}

void ParkUpdateStatus() {
  // Codes 6, 7 and 8 keep the old status while MM sits in the PLMN-not-allowed state. Example: an
  // updated mobile is parked as 6; mma20_01RrActIndOrCnfOrGetHplmnCnf turns that back into
  // updated, and in an unchanged area no new update is forced by the rejection. Other statuses
  // stay as they are.
  if (v_mma_UpdateStatus == MMA_UPDATED)
    v_mma_UpdateStatus = 6;
  else if (v_mma_UpdateStatus == MMA_NOT_UPDATED)
    v_mma_UpdateStatus = 7;
  else if (v_mma_UpdateStatus == MMA_LA_NOT_ALLOWED)
    v_mma_UpdateStatus = 8;
}

}  // namespace

t_RtkState mma27_02RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const T_rr_act_rej* rej = RejBody();
  if (rej == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D1B0200);
    return nullptr;
  }
  const T_plmn_selected previous = {{rej->previous_selected_plmn[0], rej->previous_selected_plmn[1]},
                                    rej->previous_selected_plmn[2]};
  const T_plmn_selected none{};
  // A rejection can arrive late, for a PLMN that has been replaced since. It is dropped unless its
  // PLMN is the selected one or its three octets are all zero, meaning none was named.
  if (!mma_SamePlmnOctets(previous, none) && !mma_SamePlmnOctets(previous, s_mma_Plmn)) return nullptr;
  // With no PLMN around there is nothing to choose. MM stays in this state, the home PLMN search
  // is called off and 255 is reported.
  if (!RejCommon(rej)) {
    v_mma_ChkEcCellPresent = 0;
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
    mma2_06StopTimer(MMA_TMMA_HPLMN);
    mma10_03SendNreg(255);
    return nullptr;
  }
  switch (v_mma_RegMode) {
    case 0:
      // In automatic mode the search walks on: until mma0_23Eol reports the end, a rejection leads
      // to another activation request and the state stays. After the end, refusal 11 is reported
      // and MM idles.
      if (!mma0_23Eol()) {
        mma4_03CreateRrActMsg(k_ActList);
        mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
        return nullptr;
      }
      mma10_03SendNreg(11);
      break;
    case 1:
      mma10_03SendNreg(11);
      v_mma_RegistrationType = 1;
      // A pending mode request is answered by a message that MM sends to itself, so the return to
      // the last PLMN is handled as an event of its own after this transition.
      if (v_mma_PlmnModeReqPending != 0) {
        mma4_01CreateEmptyMsgBuf();
        mma7_01PmbP0(PROCESS_MM, CAPI_REG_GO_BACK_LAST_PLMN_REQ);
      }
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D1B0204);
      return nullptr;
  }
  // Reached when the search has ended or the mode is manual. An unknown registration mode has
  // returned above and leaves the status unparked.
  ParkUpdateStatus();
  v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  return s_mm_IdlePlmnNotAllow;
}

t_RtkState mma26_01RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const T_rr_act_rej* rej = RejBody();
  if (rej == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D1A0100);
    return nullptr;
  }
  // The home PLMN search stops before the result is known, so it ends both when PLMNs were found
  // and when none were.
  mma2_06StopTimer(MMA_TMMA_HPLMN);
  const bool found = mma6_12PlmnFound();
  if (!found) {
    mma10_03SendNreg(255);
    return nullptr;
  }
  mma3_35UpdatePlmnListByPossible(reinterpret_cast<const u8*>(rej->possible_plmn), sizeof rej->possible_plmn, false);
  mma6_34StoreCellInfo();
  // A waiting emergency call needs just a cell that accepts emergency calls. If there is one, the
  // call goes on to an RR connection without registration; if not, the saved request is released
  // and the reset below follows.
  if (v_mma_ChkCmPend != 0 && v_mma_ServType == MMA_BUILD_CM_SERV_EMERGENCY) {
    if (v_mma_ChkEcCellPresent != 0) {
      if (s_mma_CurrentCampedCell.v_Changed != 0) mma10_03SendNreg(0);
      mma10_02MmCmEstReqWorking(MMA_BUILD_CM_SERV_EMERGENCY);
      return s_mm_WaitRrConMmCon;
    }
    mma10_09MmCmRelSavMess(TestSim() ? 3 : 15);
  }
  // Saved across mma2_03ResetAllCond and put back, so that the knowledge of an emergency cell
  // outlives the reset. The status is likewise set after the reset.
  const u8 ec = v_mma_ChkEcCellPresent;
  mma2_03ResetAllCond();
  v_mma_ChkEcCellPresent = ec;
  v_mma_UpdateStatus = MMA_NOT_REGISTERED;
  if (s_mma_CurrentCampedCell.v_Changed != 0) mma10_03SendNreg(0);
  return s_mm_RegOrEmCall;
}

t_RtkState mma25_01RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // A lighter handler than the others: a short body is ignored without a report, the possible
  // PLMNs are not merged and the state stays.
  if (RejBody() == nullptr) return nullptr;
  const bool found = mma6_12PlmnFound();
  mma6_34StoreCellInfo();
  if (s_mma_CurrentCampedCell.v_Changed != 0) mma10_03SendNreg(found ? 0 : 255);
  return nullptr;
}

t_RtkState mma25_02RrActIndOrCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // Just the cell data is taken over here. No decision follows and the state stays.
  if (const T_rr_act_cnf* cnf = ActBody(); cnf != nullptr) mma3_21CheckSysInfo(cnf);
  return nullptr;
}

// ---- Cell changes and timers in the registered idle states (mma30, mma21) -----------------------

namespace {

// Flags 3 and 5 are left out although they also concern a cell change: the mode of that cell is
// still unknown, and they are dealt with separately.
bool NewCell() { return v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2 || v_mma_FlagNewCell == 4; }

// The common start of a cell change: the cell data taken; false when the
// change waits for the cell's network mode.
bool TakeCell(t_RtkObject* pp_Obj) {
  if (!TakeSysInfo(pp_Obj, 0x0D1E0400)) return false;
  // The cell data has been stored even though false is returned. The indication that brings the
  // mode later restarts the handler from its beginning.
  if ((v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) && (ClassBRequested() || v_mma_CurrentService == 1))
    return false;
  if (p_mma_InFsmMsgPtr->v_OperationType == RR_GET_HPLMN_CNF) v_mma_ChkRegSent = 0;
  return true;
}

}  // namespace

namespace {

bool GmmActive() { return v_mma_GmmActivated == 1; }
void StopT3211AndT3212() {
  mma2_06StopTimer(MMA_T3211);
  mma2_06StopTimer(MMA_T3212);
}
// The cell's network mode in the terms of the decisions: 0 I, 1 II, 2 III, 255 no GPRS.
bool PreviousCellInModeI() { return v_mma_OldNmo == 0; }
t_RtkState LaNotAllowed(bool vp_CellInd) {
  mma10_03SendNreg(12);
  if (vp_CellInd) mma8_03SendMmGmCellInd();
  return s_mm_IdleLaNotAllow;
}
// GMM to be attached with RR in another class: the service derived again, RR re-activated.
t_RtkState DeriveAndReactivate() {
  mma9_03StCapiServiceRequested();
  return Reactivate();
}
// Mode III with service 4: GPRS is detached (the cell first), circuit-switched service stays.
void LeaveGprs() {
  // GMM learns of the cell before it is told to detach. Service 2 set at the end makes
  // GmmLocUpdPossible false, so later location updates are made by MM itself.
  mma8_03SendMmGmCellInd();
  mma8_01CreateAndSendMmGmDetachReqMsg(1, 0, 0);
  v_mma_CurrentService = 2;
}
// The GMM location update with its attach first when the previous cell was not in mode I.
t_RtkState AttachAndGmmLocUpd() {
  if (!PreviousCellInModeI()) mma8_02SendMmGmAttachReq();
  return GmmLocUpd();
}

// s_mm_IdleUpdated, class B with both services, by the cell's mode.
t_RtkState IdleUpdatedClassB() {
  // Both answers are taken once, before the branches below send messages or change the service.
  const bool forbidden = ForbiddenLai();
  const bool changed = mma0_05LaiDiffLastAccepted();
  switch (v_mma_Nmo) {
    case 0:
      // Nothing is decided about the location area yet. RR is activated again and the decision is
      // made in s_mm_WaitRrActiveReg, so the update timers must not fire meanwhile.
      if (!GmmActive()) {
        mma9_03StCapiServiceRequested();
        StopT3211AndT3212();
        return Reactivate();
      }
      if (!PreviousCellInModeI()) mma8_02SendMmGmAttachReq();
      if (forbidden) return LaNotAllowed(true);
      StopT3211AndT3212();
      if (changed) {
        if (v_mma_CurrentService == 2) return LocUpd(MMA_LU_NORMAL);
        mma8_03SendMmGmCellInd();
        mma8_06SendMmGmResumeReq();
        return GmmLocUpd();
      }
      mma8_03SendMmGmCellInd();
      mma10_07SendReg();
      return nullptr;
    case 1:
      if (!GmmActive()) return DeriveAndReactivate();
      if (forbidden) return LaNotAllowed(true);
      if (changed || PreviousCellInModeI()) return LocUpd(MMA_LU_NORMAL);
      mma8_03SendMmGmCellInd();
      mma10_07SendReg();
      return nullptr;
    case 2:
      if (v_mma_CurrentService == 4) {
        if (forbidden) {
          LeaveGprs();
          return s_mm_IdleLaNotAllow;
        }
        if (changed || PreviousCellInModeI()) return LocUpd(MMA_LU_NORMAL);
        LeaveGprs();
        return nullptr;
      }
      if (v_mma_CurrentService == 2) {
        if (forbidden) return LaNotAllowed(true);
        if (changed || PreviousCellInModeI()) return LocUpd(MMA_LU_NORMAL);
        mma8_03SendMmGmCellInd();
        mma10_07SendReg();
        return nullptr;
      }
      // Remaining services, such as 5, keep the packet side in mode III, so it is the
      // circuit-switched registration that ends.
      return mma27_05LeaveCircuitService();
    case 255:
      if (GmmActive()) mma8_04SendMmGmNoCellInd();
      if (forbidden) {
        mma10_03SendNreg(12);
        return s_mm_IdleLaNotAllow;
      }
      // The forbidden area was handled above, so a new activation is not spent on it. The area
      // change is looked at after this, because the activation brings its own decision.
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) return DeriveAndReactivate();
      if (changed) return LocUpd(MMA_LU_NORMAL);
      mma10_07SendReg();
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D1E0408);
      mma10_07SendReg();
      return nullptr;
  }
}

// s_mm_IdleNotUpdated: the GMM location update of a new cell in mode I (fewer than four GPRS
// attempts), else the normal one.
t_RtkState NotUpdatedUpdate() {
  StopT3211AndT3212();
  // The limit keeps repeated GMM failures from blocking registration: with the counter at 3 GMM
  // still gets a try, at 4 MM updates by itself.
  if (GmmLocUpdPossible() && v_mma_GprsAttCounter < 4) return AttachAndGmmLocUpd();
  return LocUpd(MMA_LU_NORMAL);
}

t_RtkState IdleNotUpdatedClassB() {
  const bool forbidden = ForbiddenLai();
  const bool fresh = NewCell();
  // Three cases result from the flag. Value 0 is a known cell that is not new, 1, 2 and 4 are new
  // and known, while 3 and 5 are neither, and GMM gets no cell indication for them.
  const bool known = v_mma_FlagNewCell != 3 && v_mma_FlagNewCell != 5;
  switch (v_mma_Nmo) {
    case 0:
      if (forbidden) return LaNotAllowed(true);
      // A new cell is worth an update at once, since the last attempt failed elsewhere. In an old
      // cell the retry is left to T3211, and just GMM's view of the cell is refreshed.
      if (fresh) return NotUpdatedUpdate();
      if (!GmmActive()) return DeriveAndReactivate();
      if (!known) return nullptr;
      if (!PreviousCellInModeI()) mma8_02SendMmGmAttachReq();
      mma8_03SendMmGmCellInd();
      return nullptr;
    case 1:
      if (forbidden) return LaNotAllowed(true);
      if (fresh) {
        // Failed attempts in the previous cell must not count against the new one, so the counter
        // starts again from zero.
        v_mma_AttemptCounter = 0;
        return LocUpd(MMA_LU_NORMAL);
      }
      if (!GmmActive()) return DeriveAndReactivate();
      if (!known) return nullptr;
      if (PreviousCellInModeI()) return LocUpd(MMA_LU_NORMAL);
      mma8_03SendMmGmCellInd();
      return nullptr;
    case 2:
      if (v_mma_CurrentService == 4) {
        if (forbidden) {
          // LeaveGprs is not used in this branch because it sends the cell indication
          // unconditionally; here that depends on the mode being known.
          if (known) mma8_03SendMmGmCellInd();
          mma8_01CreateAndSendMmGmDetachReqMsg(1, 0, 0);
          v_mma_CurrentService = 2;
          return s_mm_IdleLaNotAllow;
        }
        if (fresh) return LocUpd(MMA_LU_NORMAL);
        LeaveGprs();
        return nullptr;
      }
      if (v_mma_CurrentService == 2) {
        if (forbidden) return LaNotAllowed(known);
        if (fresh) {
          v_mma_AttemptCounter = 0;
          return LocUpd(MMA_LU_NORMAL);
        }
        if (known) mma8_03SendMmGmCellInd();
        return nullptr;
      }
      // Service 5 and the rest keep packet service alone. The circuit-switched retries end with
      // it, hence the counter and both timers are reset before RR is activated again.
      v_mma_CurrentService = 1;
      v_mma_AttemptCounter = 0;
      StopT3211AndT3212();
      return Reactivate();
    case 255:
      if (forbidden) {
        mma10_03SendNreg(12);
        if (GmmActive()) mma8_04SendMmGmNoCellInd();
        return s_mm_IdleLaNotAllow;
      }
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) return DeriveAndReactivate();
      if (fresh) {
        v_mma_AttemptCounter = 0;
        return LocUpd(MMA_LU_NORMAL);
      }
      if (GmmActive() && known) mma8_04SendMmGmNoCellInd();
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D150208);
      return nullptr;
  }
}

}  // namespace

t_RtkState mma27_05LeaveCircuitService() {
  // The service is lowered first, so the later steps already see packet service alone. If the
  // network still holds the registration, an IMSI detach goes over the air; if not, a local notice
  // of type 6 to GMM is enough.
  v_mma_CurrentService = 1;
  StopT3211AndT3212();
  if (!mma0_05LaiDiffLastAccepted() && v_mma_UpdateStatus == MMA_UPDATED && v_mma_ChkAtt != 0) {
    // GMM is suspended before the RR connection is asked for, because the detach signalling uses
    // the circuit-switched side.
    mma8_05SendMmGmSuspendReq();
    v_mma_ChkImsidet = 1;
    mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
    mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
    mma2_05StartTimer(MMA_T3220);
    return s_mm_WaitRrConImsiDet;
  }
  mma8_01CreateAndSendMmGmDetachReqMsg(6, 0, 0);
  return s_mm_IdleNoService;
}

t_RtkState mma30_04RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  if (!TakeCell(pp_Obj)) return nullptr;
  // A detach asked for earlier comes before any update in the new cell. T3211 and T3212 stop so
  // that neither starts an update during the detach.
  if (v_mma_ChkImsidet != 0) {
    StopT3211AndT3212();
    return mma11_12Imsidetach();
  }
  if (ClassBRequested() && v_mma_CurrentService != 3) return IdleUpdatedClassB();
  // Without class B the cell indication goes to GMM before the list is checked, so it is sent for
  // a forbidden area as well.
  mma8_03SendMmGmCellInd();
  if (ForbiddenLai()) {
    mma10_03SendNreg(12);
    return s_mm_IdleLaNotAllow;
  }
  if (mma0_05LaiDiffLastAccepted()) return LocUpd(MMA_LU_NORMAL);
  mma10_07SendReg();
  return nullptr;
}

t_RtkState mma21_02RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  if (!TakeSysInfo(pp_Obj, 0x0D150200)) return nullptr;
  // A new cell reported before its GPRS data: its update waits for the same cell's indication.
  if (v_mma_FlagNewCell == 0 && v_mma_CellChangeBeforeSI13Read != 0) {
    v_mma_CellChangeBeforeSI13Read = 0;
    return NotUpdatedUpdate();
  }
  // First half of a two-step cell change: flag 5 sets the mark and the state stays. When the next
  // indication carries flag 0, the same cell, the test above clears the mark and starts the update
  // that a plain flag 0 would not have caused.
  if (v_mma_FlagNewCell == 5) {
    v_mma_CellChangeBeforeSI13Read = 1;
    return nullptr;
  }
  if (p_mma_InFsmMsgPtr->v_OperationType == RR_GET_HPLMN_CNF) v_mma_ChkRegSent = 0;
  if (ClassBRequested() && v_mma_CurrentService != 3) return IdleNotUpdatedClassB();
  if (ForbiddenLai()) {
    // The retry must not run out in a forbidden area, where it would start an update the network
    // has already refused.
    mma2_06StopTimer(MMA_T3211);
    mma10_03SendNreg(12);
    return s_mm_IdleLaNotAllow;
  }
  if (NewCell()) {
    v_mma_AttemptCounter = 0;
    return LocUpd(MMA_LU_NORMAL);
  }
  return nullptr;
}

t_RtkState mma30_05T3212Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // Cleared by hand because the expiry itself ended the timer. If the mark stayed set,
  // StartT3212IfIdle would take the timer as running and not start it again.
  v_mma_ChkT3212Running = 0;
  // A period of 0 means the cell uses no periodic updating, so the expiry has no consequence.
  if (v_mma_LocupdTime == 0) return nullptr;
  v_mma_ChkAttOrPeriodicLocUpdDone = 0;
  const t_RtkState next = LocUpd(MMA_LU_PERIODIC);
  v_mma_AttemptCounter = 0;
  return next;
}

t_RtkState mma30_06T3211Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3211Running = 0;
  // The GMM way is open just from the not-updated state. In other states the retry is made by MM
  // even in mode I.
  if (mma11_15ActiveState() == s_mm_IdleNotUpdated && GmmLocUpdPossible()) return GmmLocUpd();
  return LocUpd(2);
}

t_RtkState mma27_04T3212Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3212Running = 0;
  // During an activation there is no cell to update in, so the expiry is remembered. Updated finds
  // the cleared mark and the periodic type at the next camping and makes the update then. In other
  // states the expiry is merely noted.
  if (mma11_15ActiveState() == s_mm_WaitRrActiveReg) {
    v_mma_ChkAttOrPeriodicLocUpdDone = 0;
    v_mma_LocUpdType = MMA_LU_PERIODIC;  // made at the next camping
  }
  return nullptr;
}

// ---- After a procedure: the idle state by the update status (mma11) -----------------------------

t_RtkState mma11_02LocalDetach() {
  mma2_06StopTimer(MMA_T3212);
  // Read before mma2_03ResetAllCond, which resets the conditions. The confirmation further down
  // must depend on whether a detach was asked for when this began.
  const bool wanted = v_mma_ChkImsidet != 0;
  // With no power-down or reset pending, RR is activated again for limited service and MM waits
  // for a cell. Otherwise RR is deactivated and MM returns to its initial state.
  if (v_mma_ChkPdnOrReset == 0) {
    mma4_03CreateRrActMsg(0);
    mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
    v_mma_UpdateStatus = MMA_NOT_REGISTERED;
    mma2_03ResetAllCond();
    if (wanted) {
      mma4_01CreateEmptyMsgBuf();
      mma7_01PmbP0(PROCESS_SPN, CAPI_REG_DEREGISTRATION_CNF);
    }
    // Set after the reset, so that the reset cannot undo it.
    v_mma_ChkRegSent = 3;
    return s_mm_WaitRrActiv;
  }
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(PROCESS_RR, RR_DEACT_REQ);
  v_mma_UpdateStatus = MMA_NOT_REGISTERED;
  mma2_03ResetAllCond();
  // Each send needs a message of its own, hence the second buffer. On this path the confirmation
  // goes out whether or not a detach was requested.
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_DEREGISTRATION_CNF);
  return s_mm_Initial;
}

namespace {

// The SIM brought up to date, then the detach: through GMM when it is active
// (IMSI detach, type 4), else locally.
t_RtkState UpdSimAndDetach() {
  // The SIM is written first, because mma11_02LocalDetach sets the status to not registered and
  // resets the conditions.
  mma10_05UpdSimIfPresent();
  if (v_mma_GmmActivated != 0) {
    mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
    return s_mm_ImsiDetachPending;
  }
  return mma11_02LocalDetach();
}

// T3211 marked running but run out: the location update again, type kept.
bool T3211Expired() {
  // Catches an expiry that fell into the procedure just ended. Example: running mark 1 with 0
  // remaining gives true and clears the mark, so it is served once; with time remaining the timer
  // goes on by itself.
  if (v_mma_ChkT3211Running == 0 || mma2_07TimerRemaining(MMA_T3211) != 0) return false;
  v_mma_ChkT3211Running = 0;
  return true;
}

void StartT3212IfIdle() {
  if (v_mma_ChkT3212Running == 0 && (v_mma_Nmo != 0 || v_mma_CurrentService == 2 || v_mma_CurrentService == 3))
    mma2_05StartTimer(MMA_T3212);
}

// An RR_ACT_IND that ended the procedure is handled at once by the idle state's cell handler.
t_RtkState Continue(t_RtkState pp_State, t_RtkState (*pp_Handler)(t_RtkObject*)) {
  t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || m->v_OperationType != RR_ACT_IND || pp_Handler == nullptr) return pp_State;
  // The same message is wrapped in a new object so that the normal cell handler can be used. The
  // cell change that ended the procedure would otherwise be lost.
  t_RtkObject o{};
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  o.u_ReceivedObj.p_Message = m;
  const t_RtkState next = pp_Handler(&o);
  // Null from a handler means no change, which here has to become the idle state about to be
  // entered, not the state of the ended procedure.
  return next != nullptr ? next : pp_State;
}

}  // namespace

t_RtkState mma11_01ContinueOnUpdateStatus(u8 vp_Report) {
  v_mma_ChkIncomingCall = 0;
  u8 status = v_mma_UpdateStatus;
  // Codes 0 to 8 are in use. A value above is reported and handled as not updated, but
  // v_mma_UpdateStatus keeps it.
  if (status > 8) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D0B0101);
    status = MMA_NOT_UPDATED;
  }
  switch (status) {
    case MMA_UPDATED:
      // A wanted detach goes first in the cases from updated to invalid IMSI. For an updated
      // mobile a waiting CM request is released before it, since no call can start any more.
      if (v_mma_ChkImsidet != 0) {
        if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(5);
        // If the cell does not use IMSI attach and detach, the network expects no detach message,
        // so the SIM is saved and the detach goes through GMM or stays local.
        if (v_mma_ChkAtt == 0) return UpdSimAndDetach();
        if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
        mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
        mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
        mma2_05StartTimer(MMA_T3220);
        return s_mm_WaitRrConImsiDet;
      }
      if (T3211Expired()) return LocUpd(2);
      StartT3212IfIdle();
      if (vp_Report == 1) mma10_07SendReg();
      v_mma_RegistrationType = 0;
      // A class B request made during a call could not be carried out then. In a cell without GPRS
      // and with a nonzero RR class it is made up for by a new activation.
      if (ClassBRequested() && v_mma_CurrentService != 1 && v_mma_CurrentService != 3 && v_mma_Nmo == 255 &&
          v_mma_RrClass != 0 && v_mma_ClassBReqDuringCall != 0)
        return Reactivate();
      return Continue(s_mm_IdleUpdated, mma30_04RrActIndOrGetHplmnCnf);
    case MMA_NOT_UPDATED:
      if (v_mma_ChkImsidet != 0) {
        if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(5);
        return UpdSimAndDetach();
      }
      // A call cannot be set up without a valid registration, so the waiting request is given back
      // before a retry or the idle state.
      if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(8);
      if (T3211Expired()) return LocUpd(2);
      StartT3212IfIdle();
      if (vp_Report == 1) mma10_07SendReg();
      return Continue(s_mm_IdleNotUpdated, mma21_02RrActIndOrGetHplmnCnf);
    case MMA_PLMN_NOT_ALLOWED:
    case 6:
    case 7:
    case 8:
      if (v_mma_ChkImsidet != 0) return UpdSimAndDetach();
      return s_mm_IdlePlmnNotAllow;
    case MMA_LA_NOT_ALLOWED:
      if (v_mma_ChkImsidet != 0) return UpdSimAndDetach();
      return s_mm_IdleLaNotAllow;
    case MMA_IMSI_INVALID:
      if (v_mma_ChkImsidet != 0) return UpdSimAndDetach();
      if (v_mma_CurrentService == 1) return s_mm_IdleNoService;
      // Three ways to tell the others that the IMSI is invalid: RR is activated afresh if GMM is
      // not active, GMM is detached from a combined service, or an authentication failure is
      // passed on once and its mark cleared. The service ends at 0 in each case.
      if (v_mma_GmmActivated == 0) {
        mma4_03CreateRrActMsg(0);
        mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
      } else if (v_mma_CurrentService == 4 || v_mma_CurrentService == 5) {
        mma8_01CreateAndSendMmGmDetachReqMsg(5, 2, 3);
      } else if (v_mma_CurrentService == 0 && v_mma_ChkAuthFailure != 0) {
        mma8_06SendMmGmResumeReq();
        v_mma_ChkAuthFailure = 0;
        mma8_01CreateAndSendMmGmDetachReqMsg(5, 1, 1);
      }
      v_mma_CurrentService = 0;
      return s_mm_IdleNoImsi;
    default:  // 5: not registered
      return s_mm_RegOrEmCall;
  }
}

// ---- RR_ACT_REJ, paging and cell data in the other idle states ---------------------------------

namespace {

// Parked statuses of a PLMN not allowed go back (6, 7, 8 -> updated, not updated, LA not allowed).
void UnparkUpdateStatus() {
  // Reverse of ParkUpdateStatus. Codes outside 6 to 8 pass unchanged, so a second call does no
  // harm.
  if (v_mma_UpdateStatus == 6) {
    v_mma_UpdateStatus = MMA_UPDATED;
  } else if (v_mma_UpdateStatus == 7) {
    v_mma_UpdateStatus = MMA_NOT_UPDATED;
  } else if (v_mma_UpdateStatus == 8) {
    v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
  }
}

// RR found no cell of the PLMN: RR is asked for the manual PLMN (manual mode, registration type
// 1) or the next PLMN (automatic mode, type 2; 0 on the home PLMN where the state keeps it).
t_RtkState ActivateForAnotherPlmn(bool vp_HomeKeepsType, u32 vp_BadMode) {
  switch (v_mma_RegMode) {
    case 0:
      // The type is 0 when the caller asks for it and the home PLMN is selected, else 2. Example:
      // mma30_07RrActRej on the home PLMN gives 0, while mma21_04RrActRej in the same place gives
      // 2.
      v_mma_RegistrationType = vp_HomeKeepsType && mma0_22HomePlmn() ? 0 : 2;
      mma4_03CreateRrActMsg(k_ActList);
      break;
    case 1:
      v_mma_RegistrationType = 1;
      mma4_03CreateRrActMsg(3);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_BadMode);
      return nullptr;
  }
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
  return s_mm_WaitRrActiveReg;
}

// RR_ACT_REJ in a registered idle state: T3211 stops and RR looks for another PLMN.
t_RtkState RegisteredIdleRej(u32 vp_Short, bool vp_HomeKeepsType, u32 vp_BadMode) {
  const T_rr_act_rej* rej = RejBody();
  if (rej == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Short);
    return nullptr;
  }
  // The result is not needed: whether or not PLMNs were found, the registered states go on to
  // another activation. T3211 stops because no cell is left for its retry.
  RejCommon(rej);
  mma2_06StopTimer(MMA_T3211);
  return ActivateForAnotherPlmn(vp_HomeKeepsType, vp_BadMode);
}

}  // namespace

t_RtkState mma30_07RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return RegisteredIdleRej(0x0D1E0500, true, 0x0D1E0504);
}

t_RtkState mma21_04RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return RegisteredIdleRej(0x0D150300, false, 0x0D150304);
}

t_RtkState mma19_02RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return RegisteredIdleRej(0x0D130200, false, 0x0D130204);
}

t_RtkState mma20_05RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const T_rr_act_rej* rej = RejBody();
  if (rej == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D140200);
    return nullptr;
  }
  // The status is unparked when MM leaves this state for a new search. When it stays, codes 6 to 8
  // remain until a cell is found.
  if (!RejCommon(rej)) {
    // Nothing around: the next PLMN (automatic) or the manual one again.
    UnparkUpdateStatus();
    return ActivateForAnotherPlmn(false, 0x0D140204);
  }
  switch (v_mma_RegMode) {
    case 0:
      // In automatic mode the search continues while entries are left. At the end of the list, as
      // in manual mode, refusal 11 is reported and the state stays.
      if (!mma0_23Eol()) {
        UnparkUpdateStatus();
        return ActivateForAnotherPlmn(false, 0x0D140204);
      }
      mma10_03SendNreg(11);
      return nullptr;
    case 1:
      mma10_03SendNreg(11);
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D140204);
      return nullptr;
  }
}

t_RtkState mma18_07RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // A short body skips the common steps without a report, but v_mma_ChkRegSent is cleared either
  // way.
  if (const T_rr_act_rej* rej = RejBody(); rej != nullptr) RejCommon(rej);
  v_mma_ChkRegSent = 0;
  return nullptr;
}

// A paging (establishment cause 1) or another network establishment in an idle state: GMM is
// suspended for a paging, T3211 stops in the registered states; in a forbidden LA every
// establishment counts as paging.
t_RtkState mma30_08RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  // The cause is the second body byte, so header plus 2 bytes must be present. A shorter message
  // gives 0, which counts as a non-paging establishment except in a forbidden area.
  const u8 cause = m != nullptr && m->v_Length >= k_Header + 2 ? reinterpret_cast<const u8*>(m)[k_Header + 1] : 0;
  const t_RtkState state = mma11_15ActiveState();
  if (cause == 1 || state == s_mm_IdleLaNotAllow) {
    if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
    if (state == s_mm_IdleUpdated || state == s_mm_IdleNotUpdated) mma2_06StopTimer(MMA_T3211);
    v_mma_ChkIncomingCall = 1;
  } else {
    v_mma_ChkGprsDedicatedMode = 1;
    // The link of a packet access (kind 2) carries nothing of MM's: the network has T3240 to
    // use or release it (GSM 04.08 11.2.1), or MM aborts the RR connection.
    if (cause == 2) mma2_05StartTimer(MMA_T3240);
  }
  return s_mm_WaitNetCmd;
}

t_RtkState mma18_06RrActIndOrCnf(t_RtkObject* pp_Obj) {
  if (!TakeSysInfo(pp_Obj, 0x0D120600)) return nullptr;
  // GMM is told of a cell once its mode is known; with flag 3 or 5 the data is stored and nothing
  // is sent.
  if (v_mma_FlagNewCell != 3 && v_mma_FlagNewCell != 5 && v_mma_GmmActivated == 1) mma8_03SendMmGmCellInd();
  return nullptr;
}

namespace {

// s_mm_IdleLaNotAllow, class B with both services: GMM attached first in modes I and II.
t_RtkState LaNotAllowClassB(bool vp_NewAllowed) {
  const u8 nmo = v_mma_Nmo;
  // With a nonzero RR class the activation comes first and the rest is decided after it. With
  // class 0 the attach request goes out at once and the branches below continue.
  if ((nmo == 0 || nmo == 1) && !GmmActive()) {
    mma9_03StCapiServiceRequested();
    if (v_mma_RrClass != 0) return Reactivate();
    mma8_02SendMmGmAttachReq();
  }
  switch (nmo) {
    case 0:
      // An old cell, or a new one in a forbidden area, gives no reason to leave this state.
      if (!vp_NewAllowed) return nullptr;
      if (v_mma_CurrentService == 2) return LocUpd(MMA_LU_NORMAL);
      return AttachAndGmmLocUpd();
    case 1:
      if (!vp_NewAllowed) return nullptr;
      v_mma_UpdateStatus = MMA_NOT_UPDATED;
      return LocUpd(MMA_LU_NORMAL);
    case 2:
      switch (v_mma_CurrentService) {
        case 4:
          // A permitted area gets its location update while service 4 is still in place. If the
          // area stays forbidden, GPRS is given up and MM remains here with service 2.
          if (vp_NewAllowed) return LocUpd(MMA_LU_NORMAL);
          LeaveGprs();
          return nullptr;
        case 2:
          if (vp_NewAllowed) return LocUpd(MMA_LU_NORMAL);
          mma8_03SendMmGmCellInd();
          return nullptr;
        case 5:
          v_mma_CurrentService = 1;
          mma8_01CreateAndSendMmGmDetachReqMsg(6, 0, 0);
          return s_mm_IdleNoService;
        default:
          mma8_03SendMmGmCellInd();
          return s_mm_IdleNoService;
      }
    case 255:
      if (GmmActive()) mma8_04SendMmGmNoCellInd();
      if (!vp_NewAllowed) return nullptr;
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) return DeriveAndReactivate();
      return LocUpd(MMA_LU_NORMAL);
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D130108);
      return nullptr;
  }
}

}  // namespace

t_RtkState mma19_01RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  if (!TakeSysInfo(pp_Obj, 0x0D130100)) return nullptr;
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;  // the mode is not known yet
  if (p_mma_InFsmMsgPtr->v_OperationType == RR_GET_HPLMN_CNF) v_mma_ChkRegSent = 0;
  // Both are needed to leave the forbidden state: a cell just entered and an area off the list.
  // The same cell reported again does not trigger an update.
  const bool new_allowed = NewCell() && !ForbiddenLai();
  if (ClassBRequested() && v_mma_CurrentService != 3) return LaNotAllowClassB(new_allowed);
  if (!new_allowed) return nullptr;
  if (v_mma_CurrentService == 1) {
    mma8_03SendMmGmCellInd();
    return s_mm_IdleNoService;
  }
  return LocUpd(MMA_LU_NORMAL);
}

namespace {

// s_mm_IdlePlmnNotAllow: the location area told to RR, then the update status decides.
t_RtkState PlmnNotAllowStatusStep() {
  mma4_07CreateRrParaMsg(mma0_05LaiDiffLastAccepted() ? 1 : 0);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
  switch (v_mma_UpdateStatus) {
    case MMA_UPDATED:
      return Updated(true);
    case MMA_PLMN_NOT_ALLOWED: {
      const bool allowed = mma0_32NewPlmnAllowed();
      // In manual mode an allowed PLMN is not enough: it must be the one the user chose. In
      // automatic mode any allowed PLMN starts the update.
      const bool manualPlmn = v_mma_RegMode == 1 && mma_SamePlmnOctets(s_mma_Plmn, s_mma_ManualPlmn);
      if (allowed && (v_mma_RegMode == 0 || manualPlmn)) {
        if (GmmLocUpdPossible()) return GmmLocUpd();
        v_mma_UpdateStatus = MMA_NOT_UPDATED;
        return LocUpd(MMA_LU_NORMAL);
      }
      mma8_03SendMmGmCellInd();
      mma10_03SendNreg(11);
      // A manual registration under way on a PLMN still not allowed gives way to the last one.
      if (v_mma_RegMode == 1 && v_mma_ManualRegistration == 1) return mma11_BackToLastAccepted();
      return nullptr;
    }
    case MMA_LA_NOT_ALLOWED:
      // A repeated report of the old cell does not count as permission. Unless the cell is new and
      // its area allowed, MM moves on to the forbidden-area state.
      if (NewCell() && !ForbiddenLai()) return GmmOrNormalLocUpd();
      mma10_03SendNreg(12);
      return s_mm_IdleLaNotAllow;
    case MMA_IMSI_INVALID:
      mma10_03SendNreg(3);
      if (GmmActive() && (v_mma_CurrentService == 2 || v_mma_CurrentService == 4 || v_mma_CurrentService == 5)) {
        v_mma_CurrentService = 0;
        mma8_01CreateAndSendMmGmDetachReqMsg(5, 2, 6);
        mma8_03SendMmGmCellInd();
        return s_mm_IdleNoService;
      }
      v_mma_CurrentService = 0;
      return s_mm_IdleNoImsi;
    default:
      return GmmOrNormalLocUpd();
  }
}

t_RtkState PlmnNotAllowClassB() {
  const bool forbidden = ForbiddenLai();
  switch (v_mma_Nmo) {
    case 0:
    case 1:
      mma8_03SendMmGmCellInd();
      if (v_mma_Nmo == 0 && GmmActive()) mma8_06SendMmGmResumeReq();
      // The forbidden area is checked before GMM's attach, so no activation is started for a cell
      // that could not be used anyway.
      if (forbidden) return LaNotAllowed(true);
      if (!GmmActive()) return DeriveAndReactivate();
      return PlmnNotAllowStatusStep();
    case 2:
      if (v_mma_CurrentService == 4) {
        // Service 4 keeps GPRS until the location update has been started; a forbidden area
        // detaches it at once and the state stays.
        if (!forbidden) return LocUpd(MMA_LU_NORMAL);
        LeaveGprs();
        return nullptr;
      }
      if (v_mma_CurrentService == 2) return PlmnNotAllowStatusStep();
      v_mma_CurrentService = 1;
      mma8_01CreateAndSendMmGmDetachReqMsg(6, 0, 0);
      return s_mm_IdleNoService;
    case 255:
      if (GmmActive()) mma8_04SendMmGmNoCellInd();
      if (forbidden) {
        mma10_03SendNreg(12);
        return s_mm_IdleLaNotAllow;
      }
      if (v_mma_RrClass != 0 && (v_mma_FlagNewCell == 1 || v_mma_FlagNewCell == 2)) return DeriveAndReactivate();
      return PlmnNotAllowStatusStep();
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D140108);
      return PlmnNotAllowStatusStep();
  }
}

}  // namespace

t_RtkState mma20_01RrActIndOrCnfOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  if (!TakeSysInfo(pp_Obj, 0x0D140100)) return nullptr;
  // Done before the mode is tested, so a wait for the cell's mode already leaves with the true
  // status and not with a parked code.
  UnparkUpdateStatus();
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;  // the mode is not known yet
  if (p_mma_InFsmMsgPtr->v_OperationType == RR_GET_HPLMN_CNF) v_mma_ChkRegSent = 0;
  const bool allowedAgain = mma0_32NewPlmnAllowed();
  // The class B branches apply when the PLMN may be used again. If it may not, service 1 stays
  // where it is and the other services go to PlmnNotAllowStatusStep, which still handles the
  // restored status.
  if (ClassBRequested() && v_mma_CurrentService != 3 && allowedAgain) return PlmnNotAllowClassB();
  if (v_mma_CurrentService == 1) {
    if (!allowedAgain) return nullptr;
    mma8_03SendMmGmCellInd();
    return s_mm_IdleNoService;
  }
  return PlmnNotAllowStatusStep();
}
