// MM's coordination with GMM for a class-B handset (GSM 04.08 4.7.3.2 and
// 4.7.5.2 seen from MM): the location update handed to GMM
// (s_mm_LocUpdPending), GMM's combined procedure accepted, rejected or
// detached by the network, turned into MM's update status, service, SIM data,
// forbidden lists and PLMN selection in each state that receives it, and the
// state with GPRS service only (s_mm_IdleNoService).
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

// Attempt number from GMM's last combined procedure indication, written by mma20_04. LpGiveUp and
// mma20_02 compare it with 4; below that GMM is left to try again.
u8 v_mma_GprsAttCounter = 0;

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
// RR_ACT_REQ reasons: no subscriber, the home PLMN, the last accepted LAI's PLMN, the current PLMN.
constexpr u8 k_ActNoImsi = 0, k_ActHome = 1, k_ActLastLai = 4, k_ActCurrent = 6;

// Publishes the received message for the helpers that read p_mma_InFsmMsgPtr. An object that is
// not a message gives null, which BodyLength turns into 0, so the handlers' size checks cover that
// case as well.
void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}
u16 BodyLength() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  return m != nullptr && m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
}
// Does not test for null. Call it after BodyLength has shown that the wanted octets are there.
const u8* Body() { return reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header; }

// The states these primitives reach, by the columns of their cause tables.
enum t_Col { IU, IN, LA, PA, RF, WR, LP, ID, NS, OTHER };
// Translates the active state into the column that the cause handling switches on. States without
// a column give OTHER, which mostly runs through the common part of a cause.
t_Col Column() {
  const t_RtkState s = mma11_15ActiveState();
  if (s == s_mm_IdleUpdated) return IU;
  if (s == s_mm_IdleNotUpdated) return IN;
  if (s == s_mm_IdleLaNotAllow) return LA;
  if (s == s_mm_IdlePlmnNotAllow) return PA;
  if (s == s_mm_RandAccFailled) return RF;
  if (s == s_mm_WaitForReest) return WR;
  if (s == s_mm_LocUpdPending) return LP;
  if (s == s_mm_ImsiDetachPending) return ID;
  if (s == s_mm_IdleNoService) return NS;
  return OTHER;
}
bool Idle(t_Col c) { return c == IU || c == IN || c == LA || c == PA; }

bool BothRequested() { return v_mma_RegAllowedState == 4 || v_mma_RegAllowedState == 5; }
// Reads v_mma_CurrentService, so it has to be evaluated before a handler assigns the new service.
// Once the service is 0 or 3 the answer is false, whatever was requested.
bool BothAndGprsOnly() { return BothRequested() && v_mma_CurrentService == 1; }
bool TestSim() { return v_mma_SimConfig == 128 || v_mma_SimConfig == 129 || v_mma_SimConfig == 4; }

// The timers a row stops: T3211 and T3212 in IU, LA, PA; T3211 in IN; T3213 in RF.
void StopTimers(t_Col c) {
  if (c == IU || c == LA || c == PA) {
    mma2_06StopTimer(MMA_T3211);
    mma2_06StopTimer(MMA_T3212);
  } else if (c == IN) {
    mma2_06StopTimer(MMA_T3211);
  } else if (c == RF) {
    mma2_06StopTimer(MMA_T3213);
  }
}

void DelSim() {
  mma10_10DelSimData();
  mma10_05UpdSimIfPresent();
}
void SendAct(u8 vp_Reason) {
  mma4_03CreateRrActMsg(vp_Reason);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
}
t_RtkState Reactivate() {
  SendAct(k_ActCurrent);
  return s_mm_WaitRrActiveReg;
}
t_RtkState WithoutImsi() {
  SendAct(k_ActNoImsi);
  return s_mm_IdleNoImsi;
}
t_RtkState HomeSelection() {
  v_mma_RegistrationType = 2;
  SendAct(k_ActHome);
  return s_mm_WaitRrActiveReg;
}
// Automatic mode on a visited PLMN: the next candidate, else the home PLMN;
// otherwise the state of the row.
t_RtkState PlmnStep(t_RtkState pp_Otherwise) {
  // Callers that pass null have already dealt with manual mode and the home PLMN themselves, so
  // the null cannot come back to them as "stay in this state".
  if (v_mma_RegMode != 0 || mma0_22HomePlmn()) return pp_Otherwise;
  if (!mma0_23Eol()) return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
  return HomeSelection();
}
// Back to the last accepted registration when a manual registration failed
// (vp_ModeIOnly: only in network mode I); null when it does not apply.
t_RtkState ReturnToLast(bool vp_ModeIOnly) {
  if (v_mma_RegMode != 1 || v_mma_ManualRegistration != 1 || (vp_ModeIOnly && v_mma_Nmo != 0)) return nullptr;
  // The value 1 is used up here, so a second failure does not return to the old registration
  // again; the test above then gives null.
  v_mma_ManualRegistration = 255;
  if (v_mma_LastRegMode == 1) {
    // The first three octets of a LAI are its PLMN. The last accepted one becomes the manual
    // choice, and the activation then runs as if the user had selected it.
    std::memcpy(&s_mma_ManualPlmn, a_mma_LaiLastLuAccepted, 3);
    return mma11_04RrActiv(MMA_ACTIV_MANUAL);
  }
  // The last good registration was automatic, so the mode goes back to 0 along with the attempt
  // counter and registration type before RR is asked for that PLMN.
  v_mma_AttemptCounter = 0;
  v_mma_RegMode = 0;
  v_mma_RegistrationType = 0;
  SendAct(k_ActLastLai);
  return s_mm_WaitRrActiveReg;
}
// For a last manual registration only when the current PLMN is another one.
t_RtkState ReturnToLastIfElsewhere() {
  // The comparison matters for a last manual registration: returning to the PLMN that has just
  // failed would repeat the same failure. After an automatic one it is skipped.
  if (v_mma_LastRegMode == 1 && mma_SamePlmnOctets(*mma_LaiPlmn(a_mma_Lai), *mma_LaiPlmn(a_mma_LaiLastLuAccepted)))
    return nullptr;
  return ReturnToLast(false);
}
void ForbidPlmn() {
  if (mma0_22HomePlmn()) return;
  // The count before and after tells whether the list has grown, and the SIM file is written just
  // in that case and with a card present. The home PLMN never enters the list from here.
  const u8 before = v_mma_ForbPlmnNb;
  mma0_24UpdateForbPlmn(0);
  if (before != v_mma_ForbPlmnNb && v_mma_ChkSimPresent != 0) mma6_19SendBinaryUpdateReq(MMA_FILE_FPLMN);
}
void AnswerSaved() {
  if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(10);
}
void GmmInactive() {
  v_mma_GmmActivated = 0;
  v_mma_GmmSuspended = 0;
}
// The IMSI DETACH INDICATION when the status and the cell allow it; null otherwise.
t_RtkState ImsiDetachIndication() {
  // Without an accepted registration, or on a cell that does not use attach and detach, there is
  // nothing to signal. Null then lets the caller choose another end. The status must still be the
  // old one at this point, so call this before changing it.
  if (v_mma_UpdateStatus != MMA_UPDATED || v_mma_ChkAtt == 0) return nullptr;
  v_mma_ChkImsidet = 1;
  mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
  mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
  // T3220 bounds the wait in s_mm_WaitRrConImsiDet; its expiry aborts the RR connection there.
  mma2_05StartTimer(MMA_T3220);
  return s_mm_WaitRrConImsiDet;
}
// A new registration of MM's own after GMM's combined one: IMSI attach next.
void AttachAgain() {
  v_mma_ChkAttOrPeriodicLocUpdDone = 0;
  v_mma_LocUpdType = MMA_LU_IMSI_ATTACH;
}
t_RtkState OwnNormalUpdate() {
  // Marks that MM updates by itself although GMM would normally do it. The mark stays until
  // mma20_03 clears it on an accepted combined procedure.
  v_mma_ChkNMO1LUfirst = 1;
  mma10_11StartLocUpd(MMA_LU_NORMAL);
  mma2_05StartTimer(MMA_T3212);
  return s_mm_WaitRrConLocUpd;
}
t_RtkState LauReqAgain() {
  mma8_07SendMmGmLauReq();
  return s_mm_LocUpdPending;
}
void Snapshot(bool vp_Emit) {
  if (vp_Emit) mma3_51SendCmmAppliModeMsg();
}

// ---- MMGM_DETACH_IND with a network cause ----------------------------------------------------------

t_RtkState DetachIndNetwork(t_Col c, u8 vp_Cause) {
  switch (vp_Cause) {
    // Circuit service is lost and GPRS goes on, so GMM's marks are kept here except in RF. The
    // service becomes 1 and, outside ID, RR is activated again for it.
    case 2:
      if (c == WR) mma5_05MmCmRelIndToAll(13, 0);
      if (c == RF) GmmInactive();
      v_mma_CurrentService = 1;
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      DelSim();
      mma10_03SendNreg(2);
      if (c == ID) return nullptr;
      return Reactivate();
    case 3:
    case 6:
    case 8:
      GmmInactive();
      if (c == NS) {
        v_mma_UpdateStatus = MMA_IMSI_INVALID;
        // Tested before the service is cleared below. In the other order the test would be false
        // each time and the SIM data would stay.
        if (BothAndGprsOnly()) DelSim();
        v_mma_CurrentService = 0;
        return mma11_12Imsidetach();
      }
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      DelSim();
      if (c == ID) {
        mma10_03SendNreg(vp_Cause);
        return mma11_12Imsidetach();
      }
      if (c == WR) mma5_05MmCmRelIndToAll(5, 0);
      // A call request saved during the random access failure can no longer be served, so it is
      // answered before the timers stop and MM drops to the state without IMSI.
      if (c == RF) AnswerSaved();
      if (Idle(c) || c == RF) StopTimers(c);
      v_mma_CurrentService = 0;
      {
        const t_RtkState next = WithoutImsi();
        mma10_03SendNreg(vp_Cause);
        return next;
      }
    // GPRS is lost and circuit service remains. From IU, T3211 stops, T3212 starts, the service
    // becomes 3, the attempt counter 0, and RR is activated again with reason 6.
    case 7:
      GmmInactive();
      if (c == ID) {
        // The detach that was pending with GMM still has to reach the network, so MM sends its own
        // indication if the status and cell allow it. Otherwise the common detach entry finishes
        // it.
        const t_RtkState next = ImsiDetachIndication();
        return next != nullptr ? next : mma11_12Imsidetach();
      }
      if (c == NS) {
        if (!BothAndGprsOnly()) {
          v_mma_CurrentService = 0;
          return mma11_12Imsidetach();
        }
        v_mma_CurrentService = 3;
        v_mma_AttemptCounter = 0;
        AttachAgain();
        return Reactivate();
      }
      if (c == WR) mma5_05MmCmRelIndToAll(15, 0);
      // GMM no longer keeps the registration alive with its combined updates, so MM's own periodic
      // timer T3212 has to run from here.
      if (c == IU || c == LP) {
        if (c == IU) mma2_06StopTimer(MMA_T3211);
        mma2_05StartTimer(MMA_T3212);
      } else if (c != WR) {
        StopTimers(c);
        if (c == LA || c == PA || c == RF) v_mma_UpdateStatus = MMA_NOT_UPDATED;
      }
      v_mma_CurrentService = 3;
      v_mma_AttemptCounter = 0;
      return Reactivate();
    case 11:
      if (c == NS) {
        GmmInactive();
        v_mma_UpdateStatus = MMA_PLMN_NOT_ALLOWED;
        mma0_31SetLastPlmnNotAll();
        ForbidPlmn();
        // GPRS service alone was wanted, so nothing is left on this PLMN and the detach entry ends
        // it. With both requested, circuit service is tried below by an IMSI attach.
        if (!BothAndGprsOnly()) {
          v_mma_CurrentService = 0;
          return mma11_12Imsidetach();
        }
        v_mma_CurrentService = 3;
        DelSim();
        AttachAgain();
        // Manual mode and the home PLMN do not move to another candidate; RR is asked for the
        // current PLMN again. Only an automatic registration on a visited PLMN goes through the
        // candidate list.
        if (v_mma_RegMode != 0 || mma0_22HomePlmn()) return Reactivate();
        return PlmnStep(nullptr);
      }
      GmmInactive();
      v_mma_UpdateStatus = MMA_PLMN_NOT_ALLOWED;
      DelSim();
      if (c == ID || c == LP) {
        ForbidPlmn();
        mma10_03SendNreg(11);
        if (c == ID) return mma11_12Imsidetach();
        v_mma_CurrentService = 3;
        if (v_mma_RegMode != 0 || mma0_22HomePlmn()) return Reactivate();
        return PlmnStep(nullptr);
      }
      // Has to follow GmmInactive, which cleared this mark a few steps earlier; placed before it,
      // the 1 would be lost. The suspended mark stays 0.
      if (c == IN) v_mma_GmmActivated = 1;  // GMM stays registered for GPRS
      if (c == WR) mma5_05MmCmRelIndToAll(1, 0);
      if (c != WR) StopTimers(c);
      v_mma_CurrentService = 2;
      mma0_31SetLastPlmnNotAll();
      ForbidPlmn();
      v_mma_AttemptCounter = 0;
      if (c != IN && c != WR) AnswerSaved();
      mma10_03SendNreg(11);
      if (v_mma_RegMode != 0 || mma0_22HomePlmn()) return s_mm_IdlePlmnNotAllow;
      return PlmnStep(s_mm_IdlePlmnNotAllow);
    // The refusal concerns the location area, so its LAI joins the forbidden list. In the idle
    // columns MM then stays on the cell in s_mm_IdleLaNotAllow, without asking RR for another
    // PLMN.
    case 12:
      GmmInactive();
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      mma3_23AddForbLaiList();
      if (c == NS) {
        if (!BothAndGprsOnly()) {
          v_mma_CurrentService = 0;
          return mma11_12Imsidetach();
        }
        v_mma_CurrentService = 3;
        AttachAgain();
        DelSim();
        return Reactivate();
      }
      DelSim();
      mma10_03SendNreg(12);
      if (c == ID) return mma11_12Imsidetach();
      // While GMM was registering, no idle state of MM's own had been reached, so RR is activated
      // again for circuit service instead of resting in s_mm_IdleLaNotAllow.
      if (c == LP) {
        v_mma_CurrentService = 3;
        return Reactivate();
      }
      if (c == WR) mma5_05MmCmRelIndToAll(13, 0);
      if (c != WR) StopTimers(c);
      if (c == RF) mma0_15ResetT3213Counter();
      v_mma_CurrentService = 2;
      return s_mm_IdleLaNotAllow;
    case 13:
      GmmInactive();
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      if (c == NS) {
        if (!BothAndGprsOnly()) return mma11_12Imsidetach();
        v_mma_CurrentService = 3;
        AttachAgain();
        return Reactivate();
      }
      DelSim();
      mma10_03SendNreg(13);
      if (c == ID) return mma11_12Imsidetach();
      if (c == WR) mma5_05MmCmRelIndToAll(13, 0);
      if (c != WR && c != LP) StopTimers(c);
      if (c == RF) mma0_15ResetT3213Counter();
      v_mma_CurrentService = c == IU ? 2 : 3;
      // Manual mode keeps the user's PLMN and activates it again. Automatic mode turns to the home
      // PLMN with registration type 2.
      if (v_mma_RegMode != 0) return Reactivate();
      return HomeSelection();
    default:
      GmmInactive();
      if (c == ID) {
        const t_RtkState next = ImsiDetachIndication();
        return next != nullptr ? next : mma11_12Imsidetach();
      }
      if (c == NS) {
        if (!BothAndGprsOnly()) {
          v_mma_CurrentService = 0;
          v_mma_RegAllowedState = 0;
          return mma11_12Imsidetach();
        }
        // With both services requested, NS goes on through the common end below, so the service
        // becomes 2 and the next registration is an IMSI attach.
        AttachAgain();
      }
      if (c == WR) mma5_05MmCmRelIndToAll(15, 0);
      v_mma_RegAllowedState = 1;
      v_mma_CurrentService = 2;
      return Reactivate();
  }
}

// ---- MMGM_LAU_REJ with a network cause --------------------------------------------------------------

u32 LauRejError(t_Col c) {
  switch (c) {
    case IU:
      return 0x0D1E1108;
    case IN:
      return 0x0D151108;
    case RF:
      return 0x0D0C0E08;
    default:
      return 0x0D180A08;
  }
}

// GMM's fourth failed attempt in s_mm_LocUpdPending: back to the last
// registration where that applies, else MM's own normal update. Causes 16, 17
// and 22 (vp_Kind 0) leave the status alone; an internal failure (1) and an
// unspecified network cause (2, the status first) mark it not updated, and a
// test SIM then waits.
t_RtkState LpGiveUp(u8 vp_Kind) {
  // GMM repeats the procedure itself until the fourth attempt: with the counter at 3, MM just
  // stays in s_mm_LocUpdPending.
  if (v_mma_GprsAttCounter < 4) return nullptr;
  const auto not_updated = [] {
    v_mma_UpdateStatus = MMA_NOT_UPDATED;
    DelSim();
    mma10_07SendReg();
  };
  if (vp_Kind == 2) not_updated();
  if (const t_RtkState back = ReturnToLastIfElsewhere(); back != nullptr) return back;
  // Comes after the attempt to return for kind 1, so going back to the last registration leaves
  // the status and SIM data untouched. Kind 2 has already changed them above.
  if (vp_Kind == 1) not_updated();
  if (vp_Kind != 0 && TestSim()) return nullptr;
  return OwnNormalUpdate();
}

// Handles GMM's rejected combined update with the same columns as DetachIndNetwork. Here GMM's
// activated and suspended marks are not cleared, and null again keeps the state.
t_RtkState LauRejNetwork(t_Col c, u8 vp_Cause) {
  // The preparations of the RF and WR columns before the reference behaviour.
  const auto rf_prepare = [&] {
    mma2_06StopTimer(MMA_T3213);
    mma0_15ResetT3213Counter();
    v_mma_ChkSpecProc = 0;
  };
  switch (vp_Cause) {
    case 2:
      if (c == NS) {
        // With GPRS service alone requested, the loss of circuit service changes nothing, so
        // neither the status nor the SIM data is touched.
        if (!BothAndGprsOnly()) return nullptr;
        v_mma_UpdateStatus = MMA_IMSI_INVALID;
        DelSim();
        mma10_03SendNreg(2);
        return nullptr;
      }
      if (c == IU || c == IN) StopTimers(c);
      if (c == RF) {
        mma2_06StopTimer(MMA_T3213);
        v_mma_ChkSpecProc = 0;
      }
      if (c == WR) mma5_05MmCmRelIndToAll(5, 0);
      v_mma_CurrentService = 1;
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      DelSim();
      mma10_03SendNreg(2);
      // A detach was wanted anyway, so MM ends in s_mm_IdleNoImsi without a new RR activation.
      if (c == ID) return s_mm_IdleNoImsi;
      return Reactivate();
    case 3:
    case 6:
    case 8:
      // In NS this cause leaves MM as it is, while 3 and 6 still invalidate the identity there.
      if (c == NS && vp_Cause == 8) return nullptr;
      if (c == IU || c == IN) StopTimers(c);
      if (c == RF) {
        // All three are stopped one by one because StopTimers would stop just T3213 for the RF
        // column.
        mma2_06StopTimer(MMA_T3211);
        mma2_06StopTimer(MMA_T3212);
        mma2_06StopTimer(MMA_T3213);
        v_mma_ChkSpecProc = 0;
      }
      if (c == WR) mma5_05MmCmRelIndToAll(5, 0);
      v_mma_CurrentService = 0;
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      DelSim();
      mma10_03SendNreg(vp_Cause);
      if (c == ID) return s_mm_IdleNoImsi;
      return WithoutImsi();
    case 14:
      if (c == WR) {
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LauRejError(c));
        return nullptr;
      }
      // GPRS was the sole service here, so another PLMN is looked for. With both requested the
      // fall through to cause 7 keeps the PLMN and takes up circuit service by an IMSI attach.
      if (c == NS && !BothAndGprsOnly()) return PlmnStep(s_mm_IdlePlmnNotAllow);
      [[fallthrough]];
    case 7:
      switch (c) {
        case IU:
          mma2_06StopTimer(MMA_T3211);
          v_mma_AttemptCounter = 0;
          mma2_05StartTimer(MMA_T3212);
          break;
        case IN:
          mma2_06StopTimer(MMA_T3211);
          v_mma_AttemptCounter = 0;
          v_mma_UpdateStatus = MMA_NOT_UPDATED;
          break;
        case LA:
        case PA:
          v_mma_UpdateStatus = MMA_NOT_UPDATED;
          break;
        case RF:
          v_mma_ChkSpecProc = 0;
          mma2_06StopTimer(MMA_T3213);
          mma2_06StopTimer(MMA_T3211);
          mma2_06StopTimer(MMA_T3212);
          mma0_15ResetT3213Counter();
          v_mma_AttemptCounter = 0;
          v_mma_UpdateStatus = MMA_NOT_UPDATED;
          break;
        case WR:
          mma5_05MmCmRelIndToAll(15, 0);
          v_mma_AttemptCounter = 0;
          v_mma_UpdateStatus = MMA_NOT_UPDATED;
          break;
        case LP:
          // From now on MM has to do the periodic updating that GMM's combined procedure would
          // have covered.
          mma2_05StartTimer(MMA_T3212);
          break;
        case ID:
          return ImsiDetachIndication();
        case NS:
          if (!BothAndGprsOnly()) {
            // Nothing remains once GPRS is refused, so GMM is asked for an IMSI detach and its
            // answer is awaited in s_mm_ImsiDetachPending.
            mma8_01CreateAndSendMmGmDetachReqMsg(4, 0, 0);
            v_mma_CurrentService = 0;
            return s_mm_ImsiDetachPending;
          }
          AttachAgain();
          break;
        default:
          break;
      }
      v_mma_CurrentService = 3;
      return Reactivate();
    case 9:
      if (c == LP) return LauReqAgain();
      // Taken as cause 7, which in this column sends the IMSI DETACH INDICATION when the status
      // and the cell allow it and otherwise keeps the state.
      if (c == ID) return LauRejNetwork(c, 7);
      return nullptr;
    // The update is simply asked for again. Outside LP this needs network mode I (v_mma_Nmo 0),
    // since in the other modes GMM does not run combined procedures.
    case 10:
      switch (c) {
        case IU:
          if (v_mma_RegAllowedState == 1 || v_mma_Nmo != 0) return nullptr;
          StopTimers(c);
          return LauReqAgain();
        case IN:
          if (v_mma_Nmo != 0) return nullptr;
          StopTimers(c);
          v_mma_AttemptCounter = 0;
          return LauReqAgain();
        case RF:
          // A new combined update also needs service 4 or 5. Without both conditions T3213 keeps
          // running and the random access is tried again as before.
          if (v_mma_Nmo != 0 || (v_mma_CurrentService != 4 && v_mma_CurrentService != 5)) return nullptr;
          v_mma_UpdateStatus = MMA_NOT_UPDATED;
          mma2_06StopTimer(MMA_T3213);
          mma0_15ResetT3213Counter();
          v_mma_AttemptCounter = 0;
          return LauReqAgain();
        case WR:
          return v_mma_Nmo == 0 ? LauReqAgain() : nullptr;
        case LP:
          mma10_03SendNreg(10);
          mma8_07SendMmGmLauReq();
          // Null is enough because the state is already s_mm_LocUpdPending, the one LauReqAgain
          // would return.
          return nullptr;
        default:
          return nullptr;
      }
    case 11: {
      if (c == ID || c == NS) {
        v_mma_UpdateStatus = MMA_PLMN_NOT_ALLOWED;
        if (BothAndGprsOnly()) DelSim();
        ForbidPlmn();
        v_mma_AttemptCounter = 0;
        if (c == ID) {
          mma10_03SendNreg(11);
          return s_mm_IdlePlmnNotAllow;
        }
        if (v_mma_RegMode == 0) return PlmnStep(s_mm_IdlePlmnNotAllow);
        const t_RtkState back = ReturnToLast(true);
        return back != nullptr ? back : s_mm_IdlePlmnNotAllow;
      }
      if (c == IU || c == IN) StopTimers(c);
      if (c == RF) rf_prepare();
      if (c == WR) mma5_05MmCmRelIndToAll(1, 0);
      v_mma_UpdateStatus = MMA_PLMN_NOT_ALLOWED;
      DelSim();
      ForbidPlmn();
      if (c == IU || c == IN || c == RF || c == WR) v_mma_AttemptCounter = 0;
      if (c == RF) AnswerSaved();
      if (v_mma_RegMode == 0) {
        if (mma0_22HomePlmn()) {
          mma10_03SendNreg(11);
          return s_mm_IdlePlmnNotAllow;
        }
        // While candidates remain, the search goes on without reporting a failure. The report is
        // sent when the list is at its end, before the home PLMN is tried.
        if (!mma0_23Eol()) return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
        mma10_03SendNreg(11);
        return HomeSelection();
      }
      mma10_03SendNreg(11);
      // In LP the return to the last registration applies in any network mode; the other columns
      // need mode I.
      const t_RtkState back = ReturnToLast(c != LP);
      return back != nullptr ? back : s_mm_IdlePlmnNotAllow;
    }
    case 12:
      if (c == ID || c == NS) {
        v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
        if (BothAndGprsOnly()) DelSim();
        mma3_23AddForbLaiList();
        if (c == ID) mma10_03SendNreg(12);
        return s_mm_IdleLaNotAllow;
      }
      if (c == IU || c == IN) StopTimers(c);
      if (c == RF) rf_prepare();
      if (c == WR) mma5_05MmCmRelIndToAll(13, 0);
      // Drops the option of returning to the last registration, so a later failure does not leave
      // this PLMN on account of the refused area.
      if (c == LP) v_mma_ManualRegistration = 255;
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      DelSim();
      mma3_23AddForbLaiList();
      mma10_03SendNreg(12);
      return s_mm_IdleLaNotAllow;
    case 13: {
      if (c == ID) {
        v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
        if (BothAndGprsOnly()) DelSim();
        mma10_03SendNreg(13);
        return s_mm_IdleLaNotAllow;
      }
      if (c == NS) {
        v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
        if (BothAndGprsOnly()) DelSim();
        if (v_mma_RegAllowedState == 3 && v_mma_CurrentService == 1) {
          mma4_07CreateRrParaMsg(1);
          mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
        }
        if (v_mma_RegMode == 0) return HomeSelection();
        const t_RtkState back = ReturnToLast(true);
        // Without an earlier registration to return to, GPRS-only service asks RR for the current
        // PLMN again. The columns below rest in s_mm_IdleLaNotAllow instead.
        return back != nullptr ? back : Reactivate();
      }
      if (c == IU || c == IN) StopTimers(c);
      if (c == RF) rf_prepare();
      if (c == WR) mma5_05MmCmRelIndToAll(13, 0);
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      DelSim();
      mma10_03SendNreg(13);
      if (v_mma_RegMode == 0) return HomeSelection();
      const t_RtkState back = ReturnToLast(c != LP);
      return back != nullptr ? back : s_mm_IdleLaNotAllow;
    }
    // These causes are temporary failures. While GMM registers they count towards its four
    // attempts, in LA and PA they are just reported, and in ID and NS they are ignored.
    case 16:
    case 17:
    case 22:
      switch (c) {
        case LA:
        case PA:
          mma10_03SendNreg(vp_Cause);
          return nullptr;
        case LP:
          return LpGiveUp(0);
        case ID:
        case NS:
          return nullptr;
        default:
          din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LauRejError(c));
          return nullptr;
      }
    default:
      if (c == IU || c == IN || c == RF || c == WR) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LauRejError(c));
      if (c == LP) return LpGiveUp(2);
      return nullptr;
  }
}

}  // namespace

// ---- Handlers ----------------------------------------------------------------------------------------

t_RtkState mma20_01MmGmDetachInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // Too short a message, or none, is reported and dropped before any status, timer or service has
  // changed. The other handlers that copy a structure start in the same way.
  if (BodyLength() < sizeof(t_mmgm_DetachInd)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D200100);
    return nullptr;
  }
  t_mmgm_DetachInd ind;
  std::memcpy(&ind, Body(), sizeof ind);
  v_mma_GprsRejCause = ind.v_Cause;
  // Taken once and passed on, so the whole handling uses the state in which the message arrived.
  const t_Col c = Column();
  Snapshot(Idle(c) || c == LP || c == NS);
  if (c == RF) v_mma_ChkSpecProc = 0;
  if (c == LP) AnswerSaved();
  if (ind.v_NetDetachType == 2 || ind.v_NetDetachType == 3) {
    // The network detached the IMSI or asks for a new attach: GMM registers the area again.
    if (c != NS && (v_mma_CurrentService == 4 || v_mma_CurrentService == 5) && v_mma_Nmo == 0) {
      if (c == IN) mma2_06StopTimer(MMA_T3211);
      if (c == RF) {
        mma2_06StopTimer(MMA_T3213);
        AnswerSaved();
      }
      if (c == WR) mma5_05MmCmRelIndToAll(5, 0);
      mma4_07CreateRrParaMsg(1);
      mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
      mma10_03SendNreg(254);
      return s_mm_LocUpdPending;
    }
    // Indexed by t_Col, so the order and number of entries must follow that enumeration: PA has
    // index 3 and reports 0x0D140C08, OTHER is the last with index 9.
    static constexpr u32 k_Codes[] = {0x0D1E1008, 0x0D151008, 0x0D130E08, 0x0D140C08, 0x0D0C0D08,
                                      0x0D180908, 0x0D230A08, 0x0D220908, 0x0D210908, 0x0D200108};
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, k_Codes[c]);
    return c == ID ? s_mm_IdleUpdated : nullptr;
  }
  if (ind.v_CauseSelect != 2) {
    // GMM found the SIM invalid.
    GmmInactive();
    if (c == NS) {
      v_mma_CurrentService = 0;
      return mma11_12Imsidetach();
    }
    v_mma_UpdateStatus = MMA_IMSI_INVALID;
    DelSim();
    if (c == ID) {
      mma10_03SendNreg(1);
      return mma11_12Imsidetach();
    }
    if (c == WR) mma5_05MmCmRelIndToAll(5, 0);
    // Does nothing for WR, LP and OTHER, which have no timers of their own in StopTimers.
    StopTimers(c);
    v_mma_CurrentService = 0;
    mma10_03SendNreg(1);
    return WithoutImsi();
  }
  return DetachIndNetwork(c, ind.v_Cause);
}

t_RtkState mma20_02MmGmLauRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (BodyLength() < sizeof(t_mmgm_LauRej)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D200200);
    return nullptr;
  }
  t_mmgm_LauRej rej;
  std::memcpy(&rej, Body(), sizeof rej);
  v_mma_GprsRejCause = rej.v_Cause;
  const t_Col c = Column();
  Snapshot(Idle(c) || c == LP || c == NS || c == ID);
  // The selector 1 marks a failure found by GMM itself and 2 a cause from the network, handled in
  // LauRejNetwork. Other values change nothing beyond the stored cause.
  if (rej.v_CauseSelect == 1) {
    if (rej.v_Cause == 1) {
      // The SIM is invalid.
      v_mma_CurrentService = 0;
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      DelSim();
      mma10_03SendNreg(1);
      return s_mm_IdleNoImsi;
    }
    if (c == LA || c == PA) return nullptr;
    if (c == LP) return LpGiveUp(1);
    // In the remaining columns the state is kept even at the fourth failure. The status alone
    // becomes not updated, and the registration is reported anew.
    if (v_mma_GprsAttCounter >= 4) {
      v_mma_UpdateStatus = MMA_NOT_UPDATED;
      DelSim();
      mma10_07SendReg();
    }
    return nullptr;
  }
  if (rej.v_CauseSelect != 2) return nullptr;
  return LauRejNetwork(c, rej.v_Cause);
}

t_RtkState mma20_03MmGmLauCnfOrInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (BodyLength() < sizeof(t_mmgm_LauCnf)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D200300);
    return nullptr;
  }
  t_mmgm_LauCnf cnf;
  std::memcpy(&cnf, Body(), sizeof cnf);
  const t_Col c = Column();
  Snapshot(c != ID);
  v_mma_ChkAttOrPeriodicLocUpdDone = 1;
  v_mma_ChkNMO1LUfirst = 0;
  // Remembers the mode of this accepted registration. ReturnToLast reads it when a later manual
  // registration fails.
  v_mma_LastRegMode = v_mma_RegMode;
  // Neither 0 nor 255 is the 1 that ReturnToLast asks for, so an accepted procedure also ends a
  // pending return.
  v_mma_ManualRegistration = (c == LP || c == ID) ? 0 : 255;
  // The area and the identity as a TMSI REALLOCATION COMMAND carries them, so
  // that the same checked storing applies (an identity longer than the field is none).
  T_l3_message m{};
  // The layout is two header octets, the LAI in octets 2 to 6, the identity length in 7 and the
  // identity from 8 on. A TMSI identity of 5 octets gives a message length of 13.
  m.msg[0] = 0x05;
  m.msg[1] = MMA_TMSI_REALLOCATION_COMMAND;
  std::memcpy(m.msg + 2, cnf.s_Lai, MMA_LAI_LEN);
  u8 len = cnf.a_MobileIdentity[0];
  // The length octet comes with the message, so it is bounded before it drives the copy below. Too
  // large a value becomes 0 and the stored TMSI is then left alone.
  if (len > sizeof cnf.a_MobileIdentity - 1) len = 0;
  m.msg[7] = len;
  std::memcpy(m.msg + 8, cnf.a_MobileIdentity + 1, len);
  m.length = static_cast<u8>(8 + len);
  if (len > 0) {
    // The low three bits give the identity type and 4 is a TMSI: 0xF4 is stored. Another type
    // means that the network assigned no TMSI, so the old one must go.
    if ((cnf.a_MobileIdentity[1] & 0x07) == 4) {
      mma3_19StTmsi(&m);
    } else {
      mma2_04DelInformation(MMA_DEL_TMSI);
    }
  }
  mma4_07CreateRrParaMsg(0);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
  mma3_15StLai(&m);
  v_mma_UpdateStatus = MMA_UPDATED;
  mma10_05UpdSimIfPresent();
  // Kept from before the update so that the SIM file is rewritten only if accepting this PLMN
  // changed the number of forbidden ones.
  const u8 forbidden = v_mma_ForbPlmnNb;
  mma0_24UpdateForbPlmn(1);
  mma3_45RemoveLaiFromForbLaiList(a_mma_Lai);
  if (v_mma_PlmnSelection_CauseTmpForbidden_OnGoing != 0) {
    v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 0;
    mma0_37SClearTemporaryForbiddenPLMN();
  }
  if (forbidden != v_mma_ForbPlmnNb && v_mma_ChkSimPresent != 0) mma6_19SendBinaryUpdateReq(MMA_FILE_FPLMN);
  mma3_16StLocupdLai();
  if (!mma0_22HomePlmn() && v_mma_RegistrationType != 1) {
    // A timer already running is not started again, so repeated updates on a visited PLMN do not
    // keep pushing back the next search for the home PLMN.
    if (v_mma_ChkTmmaHplmnRunning == 0) mma2_05StartTimer(MMA_TMMA_HPLMN);
  } else {
    mma2_06StopTimer(MMA_TMMA_HPLMN);
  }
  // The detach is still pending, so the new registration is stored but neither reported nor used
  // to start a saved call.
  if (c == ID) return nullptr;
  mma10_07SendReg();
  // A call request that arrived during the procedure can start now. Both the mark and the message
  // are needed, as the message is what gets served.
  if (v_mma_ChkCmPend != 0 && p_mma_SavedEstMsgPtr != nullptr) {
    v_mma_ChkIncomingCall = 0;
    mma10_02MmCmEstReqWorking(v_mma_ServType);
    return s_mm_WaitRrConMmCon;
  }
  return s_mm_IdleUpdated;
}

t_RtkState mma20_04MmGmCombinedProcInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (BodyLength() < sizeof(t_mmgm_CombinedProcInd)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D200400);
    return nullptr;
  }
  // Stored before the column is looked at, so the count is current even where the indication
  // changes nothing else. The size check above guarantees the octet.
  v_mma_GprsAttCounter = Body()[0];
  switch (Column()) {
    case IU:
      mma2_06StopTimer(MMA_T3211);
      mma2_06StopTimer(MMA_T3212);
      return s_mm_LocUpdPending;
    case IN:
      mma2_06StopTimer(MMA_T3211);
      return s_mm_LocUpdPending;
    case RF:
      Snapshot(true);
      mma2_06StopTimer(MMA_T3213);
      v_mma_ChkSpecProc = 0;
      return s_mm_LocUpdPending;
    case WR:
      // GMM's procedure and the interrupted calls cannot go on together, so the calls are released
      // with cause 2. The state itself is kept.
      mma5_05MmCmRelIndToAll(2, 0);
      return nullptr;
    default:
      return nullptr;
  }
}

t_RtkState mma20_05MmGmDetachCnfRandAcc(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  GmmInactive();
  return Reactivate();
}

// ---- s_mm_LocUpdPending -----------------------------------------------------------------------------

// A cell change while GMM registers.
t_RtkState mma35_01RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (BodyLength() < sizeof(T_rr_act_cnf)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D230300);
    return nullptr;
  }
  // Has to come first: the new-cell flag, the network mode and the area used below are those of
  // the cell just reported.
  mma3_21CheckSysInfo(reinterpret_cast<const T_rr_act_cnf*>(Body()));
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;
  const bool forbidden = mma3_29ForbLaiList();
  switch (v_mma_Nmo) {
    case 0:
      // In mode I GMM does the combined update for the new cell itself, so MM just passes the cell
      // on and keeps waiting unless the area is forbidden.
      mma8_03SendMmGmCellInd();
      return forbidden ? s_mm_IdleLaNotAllow : nullptr;
    case 1:
      if (forbidden) {
        mma8_03SendMmGmCellInd();
        return s_mm_IdleLaNotAllow;
      }
      mma10_11StartLocUpd(MMA_LU_NORMAL);
      return s_mm_WaitRrConLocUpd;
    case 2:
      // Service 4 gives up GPRS in this mode and goes on with MM's own update as service 2. Any
      // other service leaves the circuit side instead.
      if (v_mma_CurrentService != 4) return mma27_05LeaveCircuitService();
      if (forbidden) {
        mma8_03SendMmGmCellInd();
        return s_mm_IdleLaNotAllow;
      }
      v_mma_CurrentService = 2;
      mma10_11StartLocUpd(MMA_LU_NORMAL);
      return s_mm_WaitRrConLocUpd;
    case 255:
      if (v_mma_GmmActivated == 1) mma8_04SendMmGmNoCellInd();
      if (forbidden) return s_mm_IdleLaNotAllow;
      // GMM gets no cell here, so MM updates by itself, but just when the area differs from the
      // last accepted one. In the same area the registration still holds and is reported.
      if (mma0_05LaiDiffLastAccepted()) {
        mma10_11StartLocUpd(MMA_LU_NORMAL);
        return s_mm_WaitRrConLocUpd;
      }
      mma10_07SendReg();
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D230308);
      mma10_07SendReg();
      return nullptr;
  }
}

// RR found no cell (in s_mm_LocUpdPending and s_mm_IdleNoService).
t_RtkState mma35_02RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The list of possible PLMNs is optional: a shorter message skips it and the new PLMN selection
  // still goes ahead.
  if (BodyLength() >= sizeof(T_rr_act_rej)) {
    const auto* rej = reinterpret_cast<const T_rr_act_rej*>(Body());
    mma3_35UpdatePlmnListByPossible(reinterpret_cast<const u8*>(rej->possible_plmn), sizeof rej->possible_plmn, false);
  }
  mma8_04SendMmGmNoCellInd();
  switch (v_mma_RegMode) {
    case 0:
      v_mma_RegistrationType = mma0_22HomePlmn() ? 0 : 2;
      SendAct(2);
      return s_mm_WaitRrActiveReg;
    case 1:
      v_mma_RegistrationType = 1;
      SendAct(3);
      return s_mm_WaitRrActiveReg;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, Column() == NS ? 0x0D210404u : 0x0D230404u);
      return nullptr;
  }
}

t_RtkState mma35_03RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // A message without the second octet gives 0 and is therefore treated as a connection for GPRS,
  // not as paging for a call.
  const u8 cause = BodyLength() >= 2 ? Body()[1] : 0;
  if (cause == 1) {
    // A class-B handset cannot use GPRS during a circuit-switched connection, so GMM is suspended
    // before the network's command is awaited.
    mma8_05SendMmGmSuspendReq();
    v_mma_ChkIncomingCall = 1;
  } else {
    v_mma_ChkGprsDedicatedMode = 1;
  }
  return s_mm_WaitNetCmd;
}

t_RtkState mma35_05CapiRegSimRefreshReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkStkRefreshStart = 0;
  mma3_34DecodeCapiMsg();
  // Set before GMM is asked to detach: mma33_04 tests this mark and hands the confirmation to the
  // refresh handling instead of evaluating the detach type.
  v_mma_ChkRefreshPending = 1;
  mma8_01CreateAndSendMmGmDetachReqMsg(5, 1, 4);
  return s_mm_ImsiDetachPending;
}

// ---- s_mm_IdleNoService -----------------------------------------------------------------------------

t_RtkState mma33_01RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (BodyLength() < sizeof(T_rr_act_cnf)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D210300);
    return nullptr;
  }
  mma3_21CheckSysInfo(reinterpret_cast<const T_rr_act_cnf*>(Body()));
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;
  switch (v_mma_Nmo) {
    case 0:
    case 1:
    case 255:
      // The new cell may offer the circuit service that was missing. With registration state 4,
      // service 1 and network mode 0, both services are requested again and RR is reactivated.
      // Network mode 2 does not get here and stays with GPRS.
      if (BothRequested() && v_mma_CurrentService != 3) {
        mma9_03StCapiServiceRequested();
        mma8_02SendMmGmAttachReq();
        if (v_mma_Nmo == 255) mma8_04SendMmGmNoCellInd();
        // In a forbidden area an IMSI attach would be refused, so the attach is prepared just
        // outside the forbidden list.
        if (!mma3_29ForbLaiList()) AttachAgain();
        return Reactivate();
      }
      if (v_mma_Nmo == 255)
        mma8_04SendMmGmNoCellInd();
      else
        mma8_03SendMmGmCellInd();
      return nullptr;
    case 2:
      mma8_03SendMmGmCellInd();
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D210308);
      return nullptr;
  }
}

t_RtkState mma33_03RrEstablishInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 cause = BodyLength() >= 2 ? Body()[1] : 0;
  if (cause == 1) return nullptr;  // no circuit-switched service: paging ignored
  v_mma_ChkGprsDedicatedMode = 1;
  return s_mm_WaitNetCmd;
}

t_RtkState mma33_04MmGmDetachCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (v_mma_ChkRefreshPending != 0) return mma10_35MmGmDetachCnf(pp_Obj);
  const u8 type = BodyLength() >= 1 ? Body()[0] : 0;
  switch (type) {
    case 1:
      GmmInactive();
      // Service 0 means that nothing is left to register for, so the detach ends locally.
      // Otherwise RR is activated again for the remaining service.
      if (v_mma_CurrentService == 0) return mma11_02LocalDetach();
      return Reactivate();
    case 2:
    case 6:
      mma10_03SendNreg(254);
      // Cleared so that the reactivated cell leads to a new registration instead of counting the
      // earlier one as done.
      v_mma_ChkAttOrPeriodicLocUpdDone = 0;
      return Reactivate();
    case 4:
      GmmInactive();
      return mma11_12Imsidetach();
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D210808);
      return nullptr;
  }
}

// A new registration request while GMM registers or with GPRS service only:
// the registration management decides; a call saved meanwhile is started when
// circuit-switched service alone is kept, answered when it is dropped.
t_RtkState mma35_04CapiRegRegistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  const t_RtkState next = mma9_05Capi_RegManagement();
  // The rest concerns a call saved while GMM was registering. In the other cases the state chosen
  // by the registration management stands as it is.
  if (Column() != LP || v_mma_ChkCmPend == 0 || p_mma_SavedEstMsgPtr == nullptr) return next;
  if (next == s_mm_IdleUpdated) {
    // Circuit service alone is kept, so GMM is told to detach before the saved call starts. MM
    // then waits for the call's RR connection instead of entering s_mm_IdleUpdated.
    mma8_01CreateAndSendMmGmDetachReqMsg(5, 1, 0);
    v_mma_ChkIncomingCall = 0;
    mma10_02MmCmEstReqWorking(v_mma_ServType);
    return s_mm_WaitRrConMmCon;
  }
  // Both states mean that circuit service is being dropped, so the saved request is answered with
  // cause 10 rather than left waiting.
  if (next == s_mm_IdleNoService || next == s_mm_WaitRrConImsiDet) mma10_09MmCmRelSavMess(10);
  return next;
}
