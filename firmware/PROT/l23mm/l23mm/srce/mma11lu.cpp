// MM location updating and the network release: the states of a location
// update's RR connection (s_mm_WaitRrConLocUpd, s_mm_WaitNetCmd,
// s_mm_LocUpdRejected, s_mm_WaitNetRelease, s_mm_RandAccFailled), the network
// procedures on MM's connection (authentication with the SIM's GSM algorithm,
// identification, TMSI reallocation, LOCATION UPDATING ACCEPT and REJECT with
// their causes), the attempt counter with T3211 and T3213, and the failure of
// an update. GSM 04.08 4.4 and 4.3.
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
// RR_ACT_REQ reasons: the home PLMN, the first allowed PLMN of the list.
constexpr u8 k_ActHome = 1, k_ActList = 2;

void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}
// A null message counts as length 0, so a length test before Body also covers events that carry no
// message. Body itself makes no check.
u16 BodyLength() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  return m != nullptr && m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
}
u8* Body() { return reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + k_Header; }

// The layer-3 message of an RR_DATA_IND, its length bounded by the primitive's
// own length; null when not even a message type is there.
T_l3_message* DataInd() {
  // Two bytes precede the message, and protocol discriminator and type need two more. A length
  // field larger than the primitive is cut down: with a body of 12 bytes and a field of 40, room
  // is 10 and the length becomes 10. It is then capped to the array. The correction is written
  // into the message, so later readers see the bounded length.
  const u16 n = BodyLength();
  if (n < 2 + 2) return nullptr;
  auto* l3 = reinterpret_cast<T_l3_message*>(Body());
  const u16 room = static_cast<u16>(n - 2);
  if (l3->length > room) l3->length = static_cast<u8>(room > 255 ? 255 : room);
  if (l3->length > sizeof l3->msg) l3->length = sizeof l3->msg;
  return l3->length >= 2 ? l3 : nullptr;
}

// The RR_ACT_IND / RR_ACT_CNF body, when whole.
const T_rr_act_cnf* ActBody() {
  return BodyLength() >= sizeof(T_rr_act_cnf) ? reinterpret_cast<const T_rr_act_cnf*>(Body()) : nullptr;
}

// A release too short to hold a reason reads as 0, which the handlers treat like a release with
// reason 0.
u8 ReleaseReason() { return BodyLength() > MMA_REL_REASON ? Body()[MMA_REL_REASON] : 0; }

// These configurations choose release cause 10 instead of 15 for a pending request when RR
// releases the connection early or finds no cell.
bool TestSim() { return v_mma_SimConfig == 128 || v_mma_SimConfig == 129 || v_mma_SimConfig == 4; }
bool ClassBRequested() { return v_mma_RegAllowedState == 4 || v_mma_RegAllowedState == 5; }

// The builder can leave no output message, in which case nothing is posted.
void SendDataReq(u8 vp_Kind) {
  mma4_05CreateRrDataMsg(vp_Kind);
  if (p_mma_OutFsmMsgPtr != nullptr) mma7_01PmbP0(PROCESS_RR, RR_DATA_REQ);
}
void SendStatus(u8 vp_Cause) {
  v_mma_MmStatus = vp_Cause;
  SendDataReq(MMA_BUILD_MM_STATUS);
}
void SendStatusIfPending() {
  if (mma3_26StatusToSent()) SendDataReq(MMA_BUILD_MM_STATUS);
}
void SendNewLaParam() {
  mma4_07CreateRrParaMsg(0);
  mma7_01PmbP0(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
}
// The abort is only requested here. v_mma_WaitAbortCnf stays set until RR's confirmation, release
// or abort indication is handled, and the state change waits for that too.
void Abort() {
  mma4_08CreateRrAbortMsg(0);
  mma7_01PmbP0(PROCESS_RR, RR_ABORT_REQ);
  v_mma_WaitAbortCnf = 1;
}

// The HPLMN search timer after an update: running on a visited PLMN (unless
// the registration was manual), stopped at home.
void HplmnTimerAfterUpdate() {
  // A timer already running is left alone. Restarting it with every update would let frequent
  // updates postpone the home search again and again.
  if (!mma0_22HomePlmn() && v_mma_RegistrationType != 1) {
    if (v_mma_ChkTmmaHplmnRunning == 0) mma2_05StartTimer(MMA_TMMA_HPLMN);
  } else {
    mma2_06StopTimer(MMA_TMMA_HPLMN);
  }
}

void ResumeGmmIfClassB() {
  if (ClassBRequested() && v_mma_CurrentService != 3 && v_mma_GmmActivated == 1) mma8_06SendMmGmResumeReq();
}

// RR_ACT_REQ for the home PLMN, registration type 2 (a search for it).
t_RtkState ActivateHome() {
  v_mma_RegistrationType = 2;
  mma4_03CreateRrActMsg(k_ActHome);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
  return s_mm_WaitRrActiveReg;
}

// After a failure in manual mode with a manual registration under way: back
// to the last accepted registration.
t_RtkState BackToLastAccepted() {
  // Callers come here only with the value 1, so 255 makes this a single return per manual
  // registration. If the last accepted mode was manual, its PLMN is taken from the first three
  // bytes of the stored LAI; otherwise automatic selection starts.
  v_mma_ManualRegistration = 255;
  if (v_mma_LastRegMode == 1) {
    std::memcpy(&s_mma_ManualPlmn, a_mma_LaiLastLuAccepted, 3);
    return mma11_04RrActiv(MMA_ACTIV_MANUAL);
  }
  v_mma_AttemptCounter = 0;
  v_mma_RegMode = 0;
  v_mma_RegistrationType = 0;
  return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
}

// ---- Network procedures on MM's connection ------------------------------------------------------

// LOCATION UPDATING ACCEPT (GSM 04.08 4.4.4.6).
t_RtkState LuAccept(T_l3_message* pp_Msg) {
  mma2_06StopTimer(MMA_T3210);
  mma0_09SetAttCountT3211(1);
  v_mma_ChkAttOrPeriodicLocUpdDone = 1;
  // The mode that led to this accept is what a later failed manual registration returns to, so it
  // is recorded only on success.
  v_mma_LastRegMode = v_mma_RegMode;
  v_mma_ChkReturnLast = 0;
  v_mma_ManualRegistration = 0;
  std::memcpy(a_mma_LastNeighbourCell, a_mma_NeighbourCell, MMA_BA_LEN);
  switch (mma0_07MobileIdent(pp_Msg)) {
    case 1:  // IMSI: the TMSI is deleted
      mma2_04DelInformation(MMA_DEL_TMSI);
      SendNewLaParam();
      break;
    case 4:  // a new TMSI: stored and acknowledged
      mma3_19StTmsi(pp_Msg);
      SendDataReq(MMA_BUILD_TMSI_REALLOC_COMPLETE);
      SendNewLaParam();
      break;
    default:  // no identity: the TMSI is kept
      break;
  }
  SendStatusIfPending();
  // The new area and MMA_UPDATED must be in place before mma10_05UpdSimIfPresent: it compares the
  // stored data with the SIM, and copies the BA list only in the updated state.
  mma3_15StLai(pp_Msg);
  v_mma_UpdateStatus = MMA_UPDATED;
  mma10_05UpdSimIfPresent();
  // The count is taken before the list is updated, so the SIM's file is rewritten only when an
  // entry went away: 3 becoming 2 causes a write, 3 staying 3 does not.
  const u8 forbidden = v_mma_ForbPlmnNb;
  mma0_24UpdateForbPlmn(1);
  mma3_45RemoveLaiFromForbLaiList(a_mma_Lai);
  if (v_mma_PlmnSelection_CauseTmpForbidden_OnGoing != 0) {
    v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 0;
    mma0_37SClearTemporaryForbiddenPLMN();
  }
  if (forbidden != v_mma_ForbPlmnNb && v_mma_ChkSimPresent != 0) mma6_19SendBinaryUpdateReq(MMA_FILE_FPLMN);
  mma3_16StLocupdLai();
  // The network is expected to release the connection now. If it does not, T3240 expires and MM
  // has RR abort it.
  mma2_05StartTimer(MMA_T3240);
  HplmnTimerAfterUpdate();
  return s_mm_WaitNetRelease;
}

// LOCATION UPDATING REJECT: the cause takes effect at the release.
t_RtkState LuReject(const T_l3_message* pp_Msg) {
  mma2_06StopTimer(MMA_T3210);
  // A reject without a cause octet is stored as 111. That is outside the causes RejectAtRelease
  // acts on, so it counts as an ordinary failed attempt.
  mma0_10StLuRejCause(pp_Msg->length > 2 ? pp_Msg->msg[2] : 111);
  v_mma_RegistrationType = 0;
  mma2_05StartTimer(MMA_T3240);
  SendStatusIfPending();
  return s_mm_LocUpdRejected;
}

// Only notes the rejection; the SIM is declared invalid in mma17_02RrReleaseOrAbortInd when the
// connection ends. While waiting for a command, the running procedure is closed first: an update
// loses T3210, otherwise the CM connections are released with cause 4. In s_mm_WaitNetRelease
// there is no state to change, hence the nullptr.
t_RtkState AuthReject(bool vp_WaitNetCmd) {
  if (vp_WaitNetCmd) {
    if (v_mma_ChkSpecProc != 0) {
      mma2_06StopTimer(MMA_T3210);
    } else {
      mma5_05MmCmRelIndToAll(4, 0);
      v_mma_ChkEstInWork = 0;
    }
    mma2_05StartTimer(MMA_T3240);
    mma2_06StopTimer(MMA_T3230);
  }
  v_mma_ChkAuthFailure = 1;
  v_mma_AuthRejectSide = 1;
  SendStatusIfPending();
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_WaitNetCmd ? 0x0D100288u : 0x0D110188u);
  return vp_WaitNetCmd ? s_mm_WaitNetRelease : nullptr;
}

// Nothing is sent to the network yet. The SIM computes the answer, and
// mma10_14MobiSapRunGsmAlgoCnf sends it when the result arrives. The mask keeps the three bits of
// the key sequence number, so an octet of 0x35 gives 5.
void AuthRequest(const T_l3_message* pp_Msg) {
  // Key sequence number in the low half of octet 3 (GSM 04.08 9.2.2), then RAND.
  mma3_12StCiphKeySeq(pp_Msg->msg[2] & 0x07);
  mma6_07CreateRunGsmAlgReq();
}

// The identity and area are stored and the SIM writes requested before the completion is sent, so
// MM acknowledges only what it has already taken over. Identity type 1, the IMSI, means that the
// TMSI is dropped.
void TmsiRealloc(T_l3_message* pp_Msg, bool vp_StatusAfter) {
  if (mma0_07MobileIdent(pp_Msg) == 1)
    mma2_04DelInformation(MMA_DEL_TMSI);
  else
    mma3_19StTmsi(pp_Msg);
  mma3_15StLai(pp_Msg);
  mma10_05UpdSimIfPresent();
  SendDataReq(MMA_BUILD_TMSI_REALLOC_COMPLETE);
  SendNewLaParam();
  if (vp_StatusAfter) SendStatusIfPending();
}

// The checked message of an RR_DATA_IND in s_mm_WaitNetCmd (vp_WaitNetCmd) or
// s_mm_WaitNetRelease.
t_RtkState NetworkProcedure(bool vp_WaitNetCmd) {
  T_l3_message* l3 = DataInd();
  if (l3 == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_WaitNetCmd ? 0x0D100201u : 0x0D110101u);
    return nullptr;
  }
  const u8 pd = l3->msg[0] & 0x0F;
  // The low four bits select the protocol: 3, 9 and 11 belong to call control, SMS and
  // supplementary services, and their message opens a connection from the network's side. They
  // leave before the MM message check, which is meant for discriminator 5.
  if (pd == 3 || pd == 9 || pd == 11) return mma12_11NetworkOpensConnection(l3, vp_WaitNetCmd);
  if (pd != 5) {
    // Unknown protocol discriminators are ignored (GSM 04.08 8.2).
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_WaitNetCmd ? 0x0D100203u : 0x0D110103u);
    return nullptr;
  }
  const u8 check = mma3_06MessageCheck(l3);
  // An erroneous message is answered without setting a cause here, unlike SendStatus, which stores
  // its own. Any other result short of acceptance drops the message silently.
  if (check == MMA_MSG_ERRONEOUS) {
    SendDataReq(MMA_BUILD_MM_STATUS);
    return nullptr;
  }
  if (check != MMA_MSG_ACCEPTED) return nullptr;
  // An accepted MM message shows contact with the network, so the periodic update timer is stopped
  // for the life of the connection.
  mma2_06StopTimer(MMA_T3212);
  switch (mma3_05MessageType(l3)) {
    case MMA_LOCATION_UPDATING_ACCEPT:
      // Update and CM service answers are valid only in s_mm_WaitNetCmd. In s_mm_WaitNetRelease
      // the break leads to the status with cause 98 at the end, and the message has no other
      // effect.
      if (!vp_WaitNetCmd) break;
      return LuAccept(l3);
    case MMA_LOCATION_UPDATING_REJECT:
      if (!vp_WaitNetCmd) break;
      return LuReject(l3);
    case MMA_AUTHENTICATION_REJECT:
      return AuthReject(vp_WaitNetCmd);
    case MMA_AUTHENTICATION_REQUEST:
      AuthRequest(l3);
      return nullptr;
    case MMA_IDENTITY_REQUEST:
      SendDataReq(MMA_BUILD_IDENTITY_RESPONSE);
      if (vp_WaitNetCmd) SendStatusIfPending();
      return nullptr;
    case MMA_TMSI_REALLOCATION_COMMAND:
      TmsiRealloc(l3, true);
      return nullptr;
    case MMA_MM_STATUS:
      SendStatusIfPending();
      return nullptr;
    case MMA_CM_SERVICE_ACCEPT:
      if (!vp_WaitNetCmd) break;
      mma2_06StopTimer(MMA_T3230);
      if (v_mma_UpdateStatus == MMA_UPDATED) v_mma_ChkT3211Running = 0;
      // An accept confirms a connection only if an establishment is in work and its request is
      // still held. Otherwise it merely stops T3230.
      if (v_mma_ChkEstInWork != 0 && p_mma_SavedEstMsgPtr != nullptr) return mma12_10ConfirmConnection(true);
      return nullptr;
    case MMA_CM_SERVICE_REJECT:
      if (!vp_WaitNetCmd) break;
      return mma11_09CmServRej(l3);
    case MMA_ABORT:
      return mma11_08AbortMsg(l3);
    default:
      break;
  }
  SendStatus(98);  // message type not compatible with the protocol state
  return nullptr;
}

// ---- Effects of LOCATION UPDATING REJECT ------------------------------------------------------

// At the release: the cause's effect on the update status and lists.
void RejectAtRelease() {
  u8 cause = v_mma_LuRejCause;
  // The home PLMN must not enter the forbidden PLMN list, so 11 is turned into 12 there. The
  // stored cause is changed as well, because mma14_02RrActInd reads it later and has to choose the
  // matching idle state.
  if (cause == 11 && mma0_22HomePlmn()) cause = v_mma_LuRejCause = 12;
  switch (cause) {
    case 2:
    case 3:
    case 6:
      v_mma_UpdateStatus = MMA_IMSI_INVALID;
      break;
    case 11:
      v_mma_UpdateStatus = MMA_PLMN_NOT_ALLOWED;
      mma0_31SetLastPlmnNotAll();
      mma0_24UpdateForbPlmn(0);
      v_mma_AttemptCounter = 0;
      if (v_mma_ChkSimPresent != 0) mma6_19SendBinaryUpdateReq(MMA_FILE_FPLMN);
      break;
    // Causes 12 and 13 give the same status, but only 12 puts the area on the forbidden list. With
    // 13, MM may therefore look at the area again later.
    case 12:
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      v_mma_AttemptCounter = 0;
      mma3_23AddForbLaiList();
      break;
    case 13:
      v_mma_UpdateStatus = MMA_LA_NOT_ALLOWED;
      v_mma_AttemptCounter = 0;
      break;
    // Any other cause leaves status, identity and key untouched, and the retry logic takes over
    // when RR reports a cell.
    default:
      return;
  }
  // The status has just changed, so a waiting request can no longer be served and is refused with
  // cause 10. The stored data is deleted next, and only then brought to the SIM.
  if (v_mma_UpdateStatus != MMA_UPDATED && v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(10);
  mma10_10DelSimData();
  mma10_05UpdSimIfPresent();
}

// The list must agree with the causes handled in RejectAtRelease and in the switch of
// mma14_02RrActInd. A cause missing here would leave GMM suspended on those paths.
bool RejectCauseKnown(u8 vp_Cause) {
  return vp_Cause == 2 || vp_Cause == 3 || vp_Cause == 6 || vp_Cause == 11 || vp_Cause == 12 || vp_Cause == 13;
}

}  // namespace

t_RtkState mma11_BackToLastAccepted() { return BackToLastAccepted(); }

// Set when four failures send MM back to the last manual PLMN, and cleared by an accept. If
// another manual registration fails before that, MM stays in s_mm_IdleNotUpdated instead of
// returning once more.
u8 v_mma_ChkReturnLast = 0;

// ---- Failure of a location update -------------------------------------------------------------

t_RtkState mma11_03LocUpdNotSucceeded() {
  mma2_06StopTimer(MMA_T3210);
  mma0_09SetAttCountT3211(0);
  v_mma_ChkSpecProc = 0;
  // In the area of the last accepted update, fewer than four failures keep the status and the
  // stored data, and T3211 brings the next try. For example, a count of 2 in the same area
  // retries, while 4, or a changed area, goes on to the deletion below.
  if (!mma0_05LaiDiffLastAccepted() && v_mma_AttemptCounter < 4) {
    mma2_05StartTimer(MMA_T3211);
    if (v_mma_ChkImsidet == 0) {
      // mma10_07SendReg would answer a waiting mode request, which is too early while tries
      // remain. The same guard stands at the end of the method.
      if (v_mma_PlmnModeReqPending == 0) mma10_07SendReg();
      return v_mma_UpdateStatus == MMA_UPDATED ? s_mm_IdleUpdated : s_mm_IdleNotUpdated;
    }
    // A deregistration was noted during the update. With the network's attach flag set, the detach
    // needs an RR connection of its own, limited by T3220; otherwise MM detaches locally.
    if (v_mma_ChkAtt != 0) {
      if (mma11_16GprsCondition()) mma8_05SendMmGmSuspendReq();
      mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
      mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
      mma2_05StartTimer(MMA_T3220);
      return s_mm_WaitRrConImsiDet;
    }
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  v_mma_UpdateStatus = MMA_NOT_UPDATED;
  mma10_10DelSimData();
  mma10_05UpdSimIfPresent();
  if (v_mma_ChkImsidet != 0) return mma11_12Imsidetach();
  if (v_mma_AttemptCounter >= 4) {
    const bool normal_sim = v_mma_SimConfig == 0 || v_mma_SimConfig == 1;
    // After four failures in automatic mode, the PLMN is barred for a while and another one is
    // tried. Only the first PLMN of such a series is recorded, so later failures in the same
    // series do not overwrite where it began. At the end of the list, RR searches it again with
    // registration type 2.
    if (v_mma_RegMode == 0 && normal_sim) {
      mma10_07SendReg();
      mma0_36SetCurrentPLMNasTemporaryForbidden();
      if (v_mma_PlmnSelection_CauseTmpForbidden_OnGoing == 0) {
        s_mma_FirstPlmn_4LAURej = s_mma_Plmn;
        std::memcpy(a_mma_FirstLai_4LAURej, a_mma_Lai, MMA_LAI_LEN);
        s_mma_FirstRai_4LAURej = s_mma_Rai;
        v_mma_FirstCellIdentity_4LAURej = v_mma_cell_identity;
        v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 1;
      }
      if (!mma0_23Eol()) return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
      v_mma_RegistrationType = 2;
      mma4_03CreateRrActMsg(k_ActList);
      mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
      return s_mm_WaitRrActiveReg;
    }
    if (v_mma_Nmo != 0 || v_mma_CurrentService == 2 || v_mma_CurrentService == 3) mma2_05StartTimer(MMA_T3212);
    HplmnTimerAfterUpdate();
    mma10_07SendReg();
    // A manual registration that used up its tries goes back to the last accepted one. The value
    // 255 is set first, so a failure of the return itself does not enter this branch again.
    if (v_mma_RegMode != 0 && v_mma_ManualRegistration == 1) {
      v_mma_ManualRegistration = 255;
      if (v_mma_LastRegMode == 1) {
        if (v_mma_ChkReturnLast == 0) {
          std::memcpy(&s_mma_ManualPlmn, a_mma_LaiLastLuAccepted, 3);
          v_mma_ChkReturnLast = 1;
          return mma11_04RrActiv(MMA_ACTIV_MANUAL);
        }
        v_mma_ChkReturnLast = 0;
        return s_mm_IdleNotUpdated;
      }
      v_mma_AttemptCounter = 0;
      v_mma_RegMode = 0;
      v_mma_RegistrationType = 0;
      return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
    }
    return s_mm_IdleNotUpdated;
  }
  // Reached when the area differs from the last accepted one and tries remain: the old data is
  // gone already, but T3211 still schedules a retry.
  mma2_05StartTimer(MMA_T3211);
  if (v_mma_PlmnModeReqPending == 0) mma10_07SendReg();
  return s_mm_IdleNotUpdated;
}

// ---- s_mm_WaitRrConLocUpd -------------------------------------------------------------------------

t_RtkState mma28_01RrEstablishCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return s_mm_WaitNetCmd;
}

t_RtkState mma28_02RrReleaseInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_06StopTimer(MMA_T3210);
  // The saved request cannot outlive the failed connection, so it is refused before the outcome is
  // decided.
  if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(TestSim() ? 10 : 15);
  const u8 reason = ReleaseReason();
  mma3_24CheckRrRelInd(reason);
  if (v_mma_ChkImsidet != 0) {
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  ResumeGmmIfClassB();
  // v_mma_ChkSpecProc stays set here, because the update is only waiting for its next random
  // access. Other reasons end the series and reset the T3213 count.
  if (reason == 6) {
    // Random access without answer (GSM 04.08 4.4.4.9 c): T3213 (its start counts).
    mma2_05StartTimer(MMA_T3213);
    return s_mm_RandAccFailled;
  }
  mma0_15ResetT3213Counter();
  // These two reasons go straight to not updated. They do not pass through
  // mma11_03LocUpdNotSucceeded, so no attempt is counted and T3211 is not started.
  if (reason == 5 || reason == 10) {
    v_mma_UpdateStatus = MMA_NOT_UPDATED;
    v_mma_ChkSpecProc = 0;
    mma10_10DelSimData();
    mma10_05UpdSimIfPresent();
    HplmnTimerAfterUpdate();
    mma10_07SendReg();
    return s_mm_IdleNotUpdated;
  }
  return mma11_03LocUpdNotSucceeded();
}

t_RtkState mma28_03RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (const T_rr_act_cnf* cnf = ActBody(); cnf != nullptr) mma3_21CheckSysInfo(cnf);
  return nullptr;
}

t_RtkState mma28_04T3210Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The expired timer's flag is cleared by hand, and the report memory is reset so that the result
  // of the failure reaches the user.
  v_mma_ChkT3210Running = 0;
  v_mma_ChkRegSent = 0;
  if (v_mma_ChkImsidet != 0) {
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  ResumeGmmIfClassB();
  return mma11_03LocUpdNotSucceeded();
}

t_RtkState mma28_05MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The request waits for the end of the update. mma14_02RrActInd or mma17_03RrActInd then serves
  // or refuses it, depending on the update status and the area.
  mma10_23SaveMmCmEstReq(0);
  return nullptr;
}

t_RtkState mma28_06MmCmEstEmReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (v_mma_ChkEcCellPresent == 0) {
    mma5_04CreateMmCmRelMsg(10, 0);
    return nullptr;
  }
  mma10_23SaveMmCmEstReq(2);
  return nullptr;
}

t_RtkState mma28_07MmCmReestReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // A connection cannot be re-established during an update. The release is built before the table
  // entry is freed, as freeing comes last for a refused request.
  mma5_04CreateMmCmRelMsg(9, 0);
  mma1_02CtableUpdate(MMA_CT_FREE);
  return nullptr;
}

// A deregistration while a procedure runs: noted, carried out when it ends.
t_RtkState mma28_08CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  v_mma_ChkImsidet = 1;
  mma10_05UpdSimIfPresent();
  return nullptr;
}

// ---- s_mm_WaitNetCmd ----------------------------------------------------------------------------

t_RtkState mma16_02RrDataInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return NetworkProcedure(true);
}

t_RtkState mma16_03RrReleaseOrAbort(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u16 op = p_mma_InFsmMsgPtr != nullptr ? p_mma_InFsmMsgPtr->v_OperationType : 0;
  // Whatever is not a release, including a confirmation of MM's own abort, is treated as an abort
  // from here on.
  if (op != RR_RELEASE_IND) v_mma_RrAbortIndReceived = 1;
  v_mma_WaitAbortCnf = 0;
  mma2_06StopTimer(MMA_T3240);
  if (v_mma_ChkGprsDedicatedMode != 0) {
    v_mma_ChkGprsDedicatedMode = 0;
    return mma11_01ContinueOnUpdateStatus(0);
  }
  mma2_06StopTimer(MMA_T3230);
  if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
  // With no update running, the connection carried CM traffic, so its users are told. An abort
  // gives cause 17; a release gives 14 for reason 0, 10 for reason 10 and 15 for the rest.
  if (v_mma_ChkSpecProc == 0) {
    const u8 reason = op == RR_RELEASE_IND ? ReleaseReason() : 0;
    const u8 cause = op != RR_RELEASE_IND ? 17 : reason == 0 ? 14 : reason == 10 ? 10 : 15;
    mma5_05MmCmRelIndToAll(cause, 0);
    if (v_mma_SendMmCmCsConnectionRelInd != 0 && (op != RR_RELEASE_IND || reason == 0))
      mma5_10SendMmCmCsConnectionRelInd();
    return mma11_01ContinueOnUpdateStatus(1);
  }
  if (v_mma_CurrentService == 2 && v_mma_GmmActivated == 1) mma8_01CreateAndSendMmGmDetachReqMsg(1, 0, 0);
  mma3_24CheckRrRelInd(op == RR_RELEASE_IND ? ReleaseReason() : 0);
  // Losing the connection during an update counts as a failed attempt and goes through the same
  // retry rules as a failure to connect.
  return mma11_03LocUpdNotSucceeded();
}

// T3210 or T3240 run out on the connection: RR aborts it, the end follows RR's answer.
t_RtkState mma16_04ConnectionTimerExpired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The expiry is a timer object: its identity's low half names the timer.
  const u16 op = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER ? static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                 : p_mma_InFsmMsgPtr != nullptr       ? p_mma_InFsmMsgPtr->v_OperationType
                                                      : 0;
  // Both timers share this handler, so the identity decides which running flag is cleared. No
  // state is returned: MM stays until RR answers the abort.
  if (op == MMA_T3210) v_mma_ChkT3210Running = 0;
  if (op == MMA_T3240) v_mma_ChkT3240Running = 0;
  Abort();
  return nullptr;
}

t_RtkState mma16_05CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  v_mma_ChkImsidet = 1;
  // A running update is allowed to finish, and the noted detach is carried out afterwards. Without
  // one, the CM connections are released at once with cause 5.
  if (v_mma_ChkSpecProc != 0) {
    mma10_05UpdSimIfPresent();
    return nullptr;
  }
  mma5_05MmCmRelIndToAll(5, 0);
  mma2_06StopTimer(MMA_T3210);
  mma2_06StopTimer(MMA_T3230);
  mma10_05UpdSimIfPresent();
  // The existing connection carries the detach message, so no new one is set up. T3220 limits the
  // wait for the network's release. If no detach is required, MM detaches locally and GMM is
  // resumed first.
  if (v_mma_ChkAtt != 0 && v_mma_UpdateStatus == MMA_UPDATED) {
    SendDataReq(MMA_BUILD_IMSI_DETACH);
    mma2_05StartTimer(MMA_T3220);
    return s_mm_WaitNetRelease;
  }
  if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
  return mma11_12Imsidetach();
}

t_RtkState mma10_14MobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u16 n = BodyLength();
  // The result needs one leading byte, the four bytes of SRES and the whole Kc. A shorter one is
  // dropped before anything is stored, so no response is built from missing bytes.
  if (n < 1 + 4 + MMA_KC_LEN) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A0E00);
    return nullptr;
  }
  mma3_11StRunGsmAlgCnf(Body(), n);
  // The new key is saved and the response sent, then RR gets the new parameters, since the network
  // can start ciphering with that key next.
  if (!mma6_16KcOnSim()) mma6_19SendBinaryUpdateReq(MMA_FILE_KC);
  SendDataReq(MMA_BUILD_AUTH_RESPONSE);
  SendNewLaParam();
  SendStatusIfPending();
  return nullptr;
}

// ---- s_mm_LocUpdRejected ------------------------------------------------------------------------

t_RtkState mma14_01RrReleaseIndOrAbortInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u16 op = p_mma_InFsmMsgPtr != nullptr ? p_mma_InFsmMsgPtr->v_OperationType : 0;
  // Only a release carries the resumption value, in the third body byte; 255 stands for a release
  // without it. An abort leaves the earlier value.
  if (op == RR_RELEASE_IND) v_mma_GprsResumption = BodyLength() > 2 ? Body()[2] : 255;
  v_mma_WaitAbortCnf = 0;
  mma2_06StopTimer(MMA_T3240);
  v_mma_ChkSpecProc = 0;
  // Status and lists change here, but the next state is chosen later, when RR reports a cell to
  // mma14_02RrActInd or finds none.
  RejectAtRelease();
  return nullptr;
}

t_RtkState mma14_02RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const T_rr_act_cnf* cnf = ActBody();
  if (cnf == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0E0200);
    return nullptr;
  }
  mma3_21CheckSysInfo(cnf);
  const u8 cause = v_mma_LuRejCause;
  // For the causes handled in the switch, GMM first learns whether there is a cell for it, then is
  // resumed. The remaining causes decide on the resumption further down, as a waiting request may
  // still need RR.
  if (mma11_16GprsCondition() && RejectCauseKnown(cause)) {
    if (v_mma_Nmo == 255)
      mma8_04SendMmGmNoCellInd();
    else
      mma8_03SendMmGmCellInd();
    mma8_06SendMmGmResumeReq();
  }
  switch (cause) {
    case 2:
    case 3:
    case 6:
      if (v_mma_ChkImsidet != 0) return mma11_12Imsidetach();
      mma10_03SendNreg(cause);
      // With GMM active, a detach request carries the cause to it. Otherwise RR is activated with
      // reason 0. MM's service is cleared only after that choice.
      if (v_mma_GmmActivated == 1) {
        mma8_01CreateAndSendMmGmDetachReqMsg(5, 2, cause);
      } else {
        mma4_03CreateRrActMsg(0);
        mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
      }
      v_mma_CurrentService = 0;
      return s_mm_IdleNoImsi;
    case 11:
      if (v_mma_ChkImsidet != 0) return mma11_12Imsidetach();
      mma10_03SendNreg(cause);
      // In automatic mode the next PLMN of the list is tried, and the home PLMN when the list is
      // exhausted. In manual mode only a registration still under way leads back to the last
      // accepted one; otherwise MM waits without service.
      if (v_mma_RegMode == 0) {
        if (mma0_22HomePlmn()) return s_mm_IdlePlmnNotAllow;
        if (!mma0_23Eol()) return mma11_04RrActiv(MMA_ACTIV_AUTOMATIC);
        return ActivateHome();
      }
      if (v_mma_ManualRegistration == 1) return BackToLastAccepted();
      return s_mm_IdlePlmnNotAllow;
    case 12:
      if (v_mma_ManualRegistration == 1) v_mma_ManualRegistration = 255;
      if (v_mma_ChkImsidet != 0) return mma11_12Imsidetach();
      mma10_03SendNreg(cause);
      return s_mm_IdleLaNotAllow;
    case 13:
      if (v_mma_ChkImsidet != 0) return mma11_12Imsidetach();
      mma10_03SendNreg(cause);
      // Cause 13 forbids roaming in this area, so automatic mode looks for the home PLMN instead
      // of the next list entry.
      if (v_mma_RegMode == 0) return ActivateHome();
      if (v_mma_ManualRegistration == 1) return BackToLastAccepted();
      return s_mm_IdleLaNotAllow;
    default:
      break;
  }
  // Any other cause: a failed attempt, after a class-B handset has looked at the new cell.
  if (const t_RtkState next = mma14_10ClassBCellAfterReject(); next != nullptr) return next;
  // GMM stays suspended only when the saved request is about to be served below: a request is
  // pending, the status is updated or it is an emergency call, and the area is the last accepted
  // one. The two conditions must be changed together, or GMM would be resumed just before being
  // suspended again.
  if (v_mma_ChkCmPend == 0 || (v_mma_UpdateStatus != MMA_UPDATED && v_mma_ServType != MMA_BUILD_CM_SERV_EMERGENCY) ||
      mma0_05LaiDiffLastAccepted()) {
    if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
  }
  if (v_mma_ChkCmPend != 0) {
    if (v_mma_UpdateStatus != MMA_UPDATED && v_mma_ServType != MMA_BUILD_CM_SERV_EMERGENCY) {
      mma10_09MmCmRelSavMess(10);
    } else if (!mma0_05LaiDiffLastAccepted()) {
      v_mma_ChkSpecProc = 0;
      mma10_02MmCmEstReqWorking(v_mma_ServType);
      return s_mm_WaitRrConMmCon;
    }
  }
  return mma11_03LocUpdNotSucceeded();
}

t_RtkState mma14_04CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  mma10_05UpdSimIfPresent();
  v_mma_ChkImsidet = 1;
  return nullptr;
}

// RR found no cell after the connection: the procedure ends without the network.
t_RtkState mma14_05RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (mma11_16GprsCondition()) {
    mma8_04SendMmGmNoCellInd();
    mma8_06SendMmGmResumeReq();
  }
  // A noted deregistration is carried out directly only if no update was running. Otherwise the
  // update is closed and mma11_01ContinueOnUpdateStatus picks the next state.
  if (v_mma_ChkImsidet == 0 || v_mma_ChkSpecProc != 0) {
    v_mma_ChkSpecProc = 0;
    if (v_mma_ChkImsidet == 0 && v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(10);
    return mma11_01ContinueOnUpdateStatus(0);
  }
  mma10_05UpdSimIfPresent();
  return mma11_12Imsidetach();
}

t_RtkState mma14_06MmCmReestReq(t_RtkObject* pp_Obj) { return mma28_07MmCmReestReq(pp_Obj); }

// ---- s_mm_WaitNetRelease ------------------------------------------------------------------------

t_RtkState mma17_01RrDataInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  return NetworkProcedure(false);
}

t_RtkState mma17_02RrReleaseOrAbortInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u16 op = p_mma_InFsmMsgPtr != nullptr ? p_mma_InFsmMsgPtr->v_OperationType : 0;
  if (op == RR_ABORT_IND) v_mma_RrAbortIndReceived = 1;
  // The rejection noted by AuthReject takes effect now. Data is deleted and the SIM brought in
  // line before the report with cause 1, which is not subject to suppression.
  if (v_mma_ChkAuthFailure != 0) {
    // AUTHENTICATION REJECT (GSM 04.08 4.3.2.5): the SIM is invalid until switched off.
    v_mma_ChkAuthFailure = 0;
    v_mma_UpdateStatus = MMA_IMSI_INVALID;
    mma10_10DelSimData();
    mma10_05UpdSimIfPresent();
    mma10_03SendNreg(1);
    // The test uses v_mma_CurrentService, so it has to come before the service is cleared. With
    // GPRS, the flag is set again.
    if (mma11_16GprsCondition()) {
      v_mma_ChkAuthFailure = 1;
      v_mma_CurrentService = 0;
    }
  }
  mma2_06StopTimer(MMA_T3240);
  mma2_06StopTimer(MMA_T3220);
  v_mma_WaitAbortCnf = 0;
  if (v_mma_SendMmCmCsConnectionRelInd != 0 && (op != RR_RELEASE_IND || ReleaseReason() == 0))
    mma5_10SendMmCmCsConnectionRelInd();
  return nullptr;
}

// The end of the connection: RR idle again on a cell.
t_RtkState mma17_03RrActInd(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The kept refresh is reposted before the body is checked, so a malformed indication does not
  // hold it back any longer.
  mma11_17RepostKeptRefresh();
  v_mma_ChkIncomingCall = 0;
  mma0_15ResetT3213Counter();
  const T_rr_act_cnf* cnf = ActBody();
  if (cnf == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D110300);
    return nullptr;
  }
  mma3_21CheckSysInfo(cnf);
  // With these two values the indication does not end the procedure: no flag is cleared, and MM
  // remains in its state for a later one.
  if (v_mma_FlagNewCell == 3 || v_mma_FlagNewCell == 5) return nullptr;
  if (v_mma_ChkImsidet != 0) {
    if (mma11_16GprsCondition()) {
      if (v_mma_Nmo == 255)
        mma8_04SendMmGmNoCellInd();
      else
        mma8_03SendMmGmCellInd();
      mma8_06SendMmGmResumeReq();
    }
    if (v_mma_ChkSpecProc != 0) {
      v_mma_ChkSpecProc = 0;
      return mma11_01ContinueOnUpdateStatus(0);
    }
    mma10_05UpdSimIfPresent();
    if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(10);
    return mma11_12Imsidetach();
  }
  v_mma_ChkSpecProc = 0;
  if (v_mma_ChkCmPend != 0) {
    // A request is served only if the update status allows it, or it is an emergency call, and the
    // area is the one last accepted. Otherwise GMM is resumed and the request refused with cause
    // 10.
    if ((v_mma_UpdateStatus != MMA_UPDATED && v_mma_ServType != MMA_BUILD_CM_SERV_EMERGENCY) ||
        mma0_05LaiDiffLastAccepted()) {
      if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
      mma10_09MmCmRelSavMess(10);
      return mma11_01ContinueOnUpdateStatus(1);
    }
    v_mma_ChkIncomingCall = 0;
    // GMM is not resumed on this path, as the new connection would need it suspended. The saved
    // request is reused, since v_mma_ChkCmPend is still set when this is called.
    mma10_02MmCmEstReqWorking(v_mma_ServType);
    v_mma_ChkReestInWork = 0;
    return s_mm_WaitRrConMmCon;
  }
  if (v_mma_ChkVlrError != 0) return mma12_12AfterVlrReject();
  if (mma11_16GprsCondition()) mma8_06SendMmGmResumeReq();
  return mma11_01ContinueOnUpdateStatus(1);
}

t_RtkState mma17_04RrAbortCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (v_mma_SendMmCmCsConnectionRelInd != 0) mma5_10SendMmCmCsConnectionRelInd();
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D110E00);
  v_mma_WaitAbortCnf = 0;
  if (v_mma_ChkImsidet != 0 && v_mma_RrEstabCnfReceived == 0) {
    // T3220 ran out before RR confirmed the IMSI detach's connection.
    mma2_06StopTimer(MMA_T3240);
    if (mma11_16GprsCondition()) {
      mma8_03SendMmGmCellInd();
      mma8_06SendMmGmResumeReq();
    }
    mma10_05UpdSimIfPresent();
    return mma11_12Imsidetach();
  }
  // The remaining clean-up is the same as for a release. The state then waits for RR_ACT_IND or a
  // rejection.
  mma17_02RrReleaseOrAbortInd(pp_Obj);
  return nullptr;
}

t_RtkState mma17_05T3220Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3220Running = 0;
  mma2_06StopTimer(MMA_T3240);
  // The detach got no release in time, so RR is told to abort. Its confirmation completes the
  // detach in mma17_04RrAbortCnf if the connection was not even established.
  Abort();
  return s_mm_WaitNetRelease;
}

t_RtkState mma17_06RrActRej(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma11_17RepostKeptRefresh();
  if (mma11_16GprsCondition()) {
    mma8_04SendMmGmNoCellInd();
    mma8_06SendMmGmResumeReq();
  }
  if (v_mma_ChkImsidet == 0) {
    v_mma_ChkSpecProc = 0;
    if (v_mma_ChkCmPend != 0) mma10_09MmCmRelSavMess(TestSim() ? 10 : 15);
    return mma11_01ContinueOnUpdateStatus(0);
  }
  if (v_mma_ChkSpecProc != 0) {
    v_mma_ChkSpecProc = 0;
    return mma11_01ContinueOnUpdateStatus(0);
  }
  mma10_05UpdSimIfPresent();
  return mma11_12Imsidetach();
}

t_RtkState mma17_07MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // Without a valid registration, the request would be refused after the release anyway, so it is
  // refused now. An accepted one is saved and served by mma17_03RrActInd.
  if (v_mma_UpdateStatus != MMA_UPDATED) {
    mma5_04CreateMmCmRelMsg(10, 0);
    return nullptr;
  }
  mma10_23SaveMmCmEstReq(0);
  return nullptr;
}

// ---- s_mm_RandAccFailled ------------------------------------------------------------------------

t_RtkState mma12_02T3213Expired(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_ChkT3213Running = 0;
  if (v_mma_ChkImsidet != 0) {
    mma10_05UpdSimIfPresent();
    mma2_06StopTimer(MMA_T3212);
    return mma11_12Imsidetach();
  }
  // The allowed number of random access tries is used up. An invalid SIM is reported with cause 3;
  // any other status counts as one failed update attempt.
  if (mma0_28LastT3213()) {
    v_mma_ChkSpecProc = 0;
    if (v_mma_UpdateStatus == MMA_IMSI_INVALID) {
      mma10_03SendNreg(3);
      return mma11_01ContinueOnUpdateStatus(0);
    }
    const t_RtkState next = mma11_03LocUpdNotSucceeded();
    return next;
  }
  // A changed area makes the old reason for updating irrelevant: a normal update is due whatever
  // type was running.
  if (mma0_05LaiDiffLastAccepted()) {
    mma10_11StartLocUpd(MMA_LU_NORMAL);
    return s_mm_WaitRrConLocUpd;
  }
  const bool done = v_mma_ChkAttOrPeriodicLocUpdDone != 0;
  // In the same area, the update is repeated only if it is still needed. A periodic one, for
  // example, restarts while v_mma_ChkAttOrPeriodicLocUpdDone is 0, and a normal one while the
  // status is not updated. Otherwise the procedure ends and the current registration is reported.
  if ((v_mma_LocUpdType == MMA_LU_PERIODIC && !done) ||
      (v_mma_LocUpdType == MMA_LU_NORMAL && v_mma_UpdateStatus == MMA_NOT_UPDATED) ||
      (v_mma_LocUpdType == MMA_LU_IMSI_ATTACH && v_mma_ChkAtt != 0 && !done && v_mma_UpdateStatus == MMA_UPDATED)) {
    mma10_11StartLocUpd(2);
    return s_mm_WaitRrConLocUpd;
  }
  v_mma_ChkSpecProc = 0;
  if (v_mma_UpdateStatus == MMA_IMSI_INVALID) mma10_03SendNreg(3);
  mma10_07SendReg();
  return mma11_01ContinueOnUpdateStatus(0);
}

t_RtkState mma12_03MmCmEstReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  // The handler serves both establishment and re-establishment; the operation type chooses the
  // kind that is saved.
  const bool reest = p_mma_InFsmMsgPtr != nullptr && p_mma_InFsmMsgPtr->v_OperationType == MMCM_REEST_REQ;
  v_mma_ChkSpecProc = 0;
  v_mma_AttemptCounter = 0;
  mma2_06StopTimer(MMA_T3213);
  // The request is stored before the update starts, so the update's end finds it pending. The
  // user's wish replaces the wait for T3213, and with the counter at 0 the update has its full
  // number of tries.
  mma10_23SaveMmCmEstReq(reest ? 1 : 0);
  mma10_11StartLocUpd(2);
  return s_mm_WaitRrConLocUpd;
}

t_RtkState mma12_04CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma3_34DecodeCapiMsg();
  v_mma_ChkSpecProc = 0;
  v_mma_ChkImsidet = 1;
  // Both the retry and the periodic timer are stopped, as neither may start an update after the
  // detach. No RR connection exists in this state, so MM detaches locally.
  mma2_06StopTimer(MMA_T3213);
  mma10_05UpdSimIfPresent();
  mma2_06StopTimer(MMA_T3212);
  return mma11_12Imsidetach();
}
