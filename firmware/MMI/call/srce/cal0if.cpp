// The call application's start, its five hooks and its answer table: the screen chains name a
// case, the hooks perform it on the call table.
#include <cstring>

#include "basictypes.h"
#include "cal0if.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "lk1appdata.h"
#include "lk3ebuf.h"

namespace {
// The two message types cal0_2rp accepts; they match the two columns of ga_cal_cnf_err_tab,
// confirmation first and error second.
constexpr u8 kAnswerCnf = 1, kAnswerErr = 2;

// Goes back to the first entry before reading, so the result does not depend on where an earlier
// writer left the position. May return null, which the caller turns into an empty string.
const char* EditLine() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  return lk3_3ReadEditBuffer();
}

// Starts an outgoing call in one of three ways. New and repeated set-ups both send gv_Data and
// gv_Isdn, so the script must have set these through the task hook beforehand.
void SetupRequest(u16 vp_Kind) {
  switch (vp_Kind) {
    case CAL_SETUP_NEW:
      cal1_28SetMoLine();
      cal1_0MoSetupReq(gv_Data, gv_Isdn);
      return;
    case CAL_SETUP_REPEAT: {
      const u8 id = cal4_2GetCallId(CALL_MO_SETUP_STATE);
      if (id != CALL_ID_UNASSIGNED) {
        // Record 0 is the dial in progress, so a repeat moves the failed call back there. With id
        // 3, record 3 is copied to record 0 and then reset; the copy has to come first or the
        // number would be lost. A call already in record 0 stays as it is.
        ga_CallTrack[CALL_ID_UNASSIGNED] = ga_CallTrack[id];
        cal4_0InitCallInfo(id);
      }
      cal1_0MoSetupReq(gv_Data, gv_Isdn);
      return;
    }
    case CAL_SETUP_MODIFIED:
      // Without a kept error message there is nothing to modify, and no request goes out.
      if (gs_AppiMoSetupErr == nullptr) return;
      cal1_24MoSetupReqModified(gs_AppiMoSetupErr);
      RtkReleaseMemory(const_cast<t_MsgHeader*>(gs_AppiMoSetupErr));
      // Cleared right after the release, so that neither a second modified set-up nor cal0_0init
      // releases the same message again.
      gs_AppiMoSetupErr = nullptr;
      return;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82000100u);
      return;
  }
}
}  // namespace

// Starts the edit buffer anew, so the text becomes its first entry and older entries are gone.
// Null is written as an empty text.
void cal_WriteText(const char* pp_Text) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(pp_Text != nullptr ? pp_Text : "");
}
// Adds the entry after the current one without resetting the buffer, so cal_WriteText has to run
// first.
void cal_WriteSecond(const char* pp_Text) {
  lk3_1SetEditBufferPosition(LK3_NEXT);
  lk3_2WriteEditBuffer(pp_Text != nullptr ? pp_Text : "");
}

// Puts the call table and the module's marks back to their start values. It can run again later: a
// set-up error message still held from before is released, not just forgotten.
void cal0_0init() {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id) {
    // The whole record is cleared first, then cal4_0InitCallInfo gives it its own start values;
    // the other way round these would be wiped.
    ga_CallTrack[id] = t_CallTrackElement{};
    cal4_0InitCallInfo(id);
  }
  gv_OperCallId = gv_CurrentCallId = 0;
  gs_LastMsg = t_LastMsg{};
  gv_IndexMpty = 0;
  std::memset(ga_tempIndexMpty, 0, sizeof ga_tempIndexMpty);
  // While this start value stands, TASK_CAL_SET_MENU_TYPE leaves the menu type alone.
  gv_CallPresentCondition = 15;
  gv_MptyOp = gv_MptyOpCnf = SPC_MPTY_BUILD;
  gv_DisconnectTone = 4;
  gv_StkModified = 3;
  gv_Organ = 9;
  gv_NotificationDisplay = gv_NotificationUserDisplay = gv_CallLedState = gv_NewMptyBuilt = gv_DtmfSet =
      gv_CurrentCallAttempt = 1;
  gv_CallHistIndex = -1;
  gv_CallHistMax = 0;
  std::memset(ga_CallHist, 0, sizeof ga_CallHist);
  if (gs_AppiMoSetupErr != nullptr) RtkReleaseMemory(const_cast<t_MsgHeader*>(gs_AppiMoSetupErr));
  gs_AppiMoSetupErr = nullptr;
  gv_CheckEmergNum = 0;
  gv_CallProgress_Or_AlertIndReceived = 0;
  gv_MaxCurrentCallAttemt = gv_CurrentCallAttemptWaitingTime = gv_call_setup_appx = 0;
  gv_IsMissedCall = auto_answer = gv_Data = gv_Isdn = 0;
  gv_AutoRedialInProgress = gv_SendDtmfInCall = gv_SendDtmfDisp = gv_AlsLine_info = 0;
  gv_CallStopRingtone = 1;
  gv_Mute = 0;
  gv_waitstate_flag = gv_call_on_rec = gv_CallShiftFlag = gv_IgnoreLongPress_Aftershort = 0;
  // Only the first character is cleared, which is enough for texts read up to their terminator.
  ga_MissedCallNumber[0] = ga_MissedCallName[0] = ga_PhonenumForRedial[0] = ga_NotificationString[0] = '\0';
  std::memset(ga_EmergencyNumber, 0, sizeof ga_EmergencyNumber);
  std::memset(ga_RedialBlackList, 0, sizeof ga_RedialBlackList);
  gs_DiscResultDisp = t_DiscResultDisp{};
  // The screen marks are reset before cal_PublishMarks, so that what is published is the complete
  // start state.
  cal_InitScreenState();
  cal_PublishMarks();
}

// Sends the request named by attribute 2, with attribute 3 as its parameter. True means the case
// is known, even if SetupRequest found no message to send; false means nothing was done.
bool cal0_1bs(const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case BSRP_CAL_MO_SETUP:
      SetupRequest(a3);
      return true;
    case BSRP_CAL_ANSWER:
      cal1_5AnswerReq();
      return true;
    case BSRP_CAL_DISCONNECT:
      cal1_8DisconnectReq();
      return true;
    case BSRP_CAL_HOLD:
      cal1_11HoldReq();
      return true;
    case BSRP_CAL_RETRIEVE:
      cal1_14RetrieveReq();
      return true;
    case BSRP_CAL_SWAP:
      cal1_17SwapReq();
      return true;
    case BSRP_CAL_CHECK_EMERGENCY: {
      const char* n = EditLine();
      cal1_20CheckEmergencyReq(n != nullptr ? n : "");
      return true;
    }
    case BSRP_CAL_MPTY:
      // Kept in gv_MptyOp as well as sent, so the operation is still known once this hook has
      // returned.
      gv_MptyOp = static_cast<u8>(a3);
      cal2_0BuildMptyReq(gv_MptyOp);
      return true;
    case BSRP_CAL_ECT:
      cal1_25EctReq();
      return true;
    case BS_CAL_SETUP:
      // This case and the three below it have no branch in cal0_2rp, unlike the nine BSRP cases
      // above.
      cal1_2MtSetupRsp();
      return true;
    case BS_CAL_SETUP_RJT:
      cal1_3MtSetupRjt();
      return true;
    case BS_CAL_SEND_DTMF_DIGIT:
      cal1_22DtmfReq(static_cast<u8>(a3));
      return true;
    case BS_CAL_SEND_DTMF_CONNECTED:
      cal1_23ConnectedDtmfReq();
      return true;
    default:
      return false;
  }
}

// Hands the answer to the confirmation or error handler of the request that was made. It returns
// false on every path, so the result does not tell whether a handler ran.
bool cal0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  const bool cnf = v_msgtyp == kAnswerCnf;
  // Any other message type leaves before the switch, so no call changes and no marks are
  // published.
  if (!cnf && v_msgtyp != kAnswerErr) return false;
  switch (pp_Mcc->v_attrib2) {
    case BSRP_CAL_MO_SETUP:
      cnf ? cal1_1MoSetupCnf(m) : cal1_4MoSetupErr(m);
      break;
    case BSRP_CAL_ANSWER:
      cnf ? cal1_6AnswerCnf() : cal1_7AnswerErr(m);
      break;
    case BSRP_CAL_DISCONNECT:
      cnf ? cal1_9DisconnectCnf(m) : cal1_10DisconnectErr(m);
      break;
    case BSRP_CAL_HOLD:
      cnf ? cal1_12HoldCnf(m) : cal1_13HoldErr(m);
      break;
    case BSRP_CAL_RETRIEVE:
      cnf ? cal1_15RetrieveCnf(m) : cal1_16RetrieveErr(m);
      break;
    case BSRP_CAL_SWAP:
      cnf ? cal1_18SwapCnf(m) : cal1_19SwapErr(m);
      break;
    case BSRP_CAL_CHECK_EMERGENCY:
      // An error reaches the same handler as a null message, since this request has no error code
      // of its own in the answer table.
      cal1_21CheckEmergencyCnf(cnf ? m : nullptr);
      break;
    case BSRP_CAL_MPTY:
      cnf ? cal2_1BuildMptyCnf(m) : cal2_2MptyErr(m);
      break;
    case BSRP_CAL_ECT:
      cnf ? cal1_26EctCnf(m) : cal1_27EctErr(m);
      break;
    default:
      break;
  }
  cal_PublishMarks();
  return false;
}

namespace {
u8 CallIdOf(const t_MsgHeader* pp_Msg) {
  // Every call indication but the notification-free ones names its call first, except the
  // proceeding (after its bearer list) and the connection (first too).
  if (pp_Msg == nullptr || upv_BodyLen(pp_Msg) == 0) return 0;
  if (pp_Msg->v_OperationType == APPI_CALL_MO_PROCEED_IND) return cal_Record<t_spc_AppiMoProceedInd>(pp_Msg).v_CallId;
  if (pp_Msg->v_OperationType == APPI_CALL_ASYNC_DISCONNECT_IND)
    return cal_Record<t_spc_AppiAsyncDisconnectInd>(pp_Msg).v_CallId;
  if (pp_Msg->v_OperationType == APPI_CALL_DISCONNECT_IND) return cal_Record<t_spc_AppiCallCnf>(pp_Msg).v_CallId;
  // Reading the first byte relies on the length check above, which has already sent an empty body
  // back as call 0.
  return upv_Body(pp_Msg)[0];
}
}  // namespace

// Works in two passes: the first switch stores the call the message names, the second runs the
// handler. Thus handlers and later tasks such as TASK_CAL_CLEAR find gv_CurrentCallId already set.
// An answer elsewhere or a change of organ names no call and leaves it unchanged.
void cal0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  switch (pp_Mcc->v_attrib2) {
    case IP_CAL_SETUP:
    case IP_CAL_USER_ALERT:
    case IP_CAL_MO_ALERT:
    case IP_CAL_MO_PROCEED:
    case IP_CAL_MO_CONNECT:
    case IP_CAL_ASYNC_DISCONNECT:
    case IP_CAL_NOTIFICATION:
    case IP_CAL_ECT:
    case IP_CAL_DISCONNECT:
    case IP_CAL_MO_STK:
    case IP_CAL_BC_REJECT:
      gv_CurrentCallId = CallIdOf(m);
      break;
    default:
      break;
  }
  switch (pp_Mcc->v_attrib2) {
    case IP_CAL_SETUP:
      cal3_0SetupInd(m);
      break;
    case IP_CAL_USER_ALERT:
      cal3_1UserAlertInd(m);
      break;
    case IP_CAL_MO_ALERT:
      cal3_2MoAlertInd(m);
      break;
    case IP_CAL_MO_PROCEED:
      cal3_3MoProceedInd(m);
      break;
    case IP_CAL_MO_CONNECT:
      cal3_4MoConnectInd(m);
      break;
    case IP_CAL_ASYNC_DISCONNECT:
      cal3_5AsyncDisconnectInd(m);
      break;
    case IP_CAL_NOTIFICATION:
      cal3_6NotificationInd(m);
      break;
    case IP_CAL_ECT:
      cal3_7EctInd(m);
      break;
    case IP_CAL_DISCONNECT:
      cal3_8DisconnectInd(m);
      break;
    case IP_CAL_BC_REJECT:
      // Resets the operated call, not the one just stored in gv_CurrentCallId. The test for 0
      // spares record 0, the dial in progress.
      if (gv_OperCallId != 0 && cal4_1IsValidCallId(gv_OperCallId)) cal4_0InitCallInfo(gv_OperCallId);
      break;
    case IP_CAL_CHANGE_ORGAN_IND:
      if (m != nullptr && upv_BodyLen(m) != 0) gv_Organ = upv_Body(m)[0];
      break;
    case IP_CAL_MO_STK:
      // A call set up by the SIM toolkit goes through the same handler as the confirmation of a
      // set-up requested here.
      cal1_1MoSetupCnf(m);
      break;
    case IP_CAL_ANSWER:  // answered by another application
      cal1_6AnswerCnf();
      break;
    default:
      break;
  }
  cal_PublishMarks();
}

// The answers of the call requests (cases 0 to 8).
const t_ce ga_cal_cnf_err_tab[LK_CAL_REQUESTS] = {
    {APPI_CALL_MO_SETUP_CNF, APPI_CALL_MO_SETUP_ERR},
    {APPI_CALL_ANSWER_CNF, APPI_CALL_ANSWER_ERR},
    {APPI_CALL_DISCONNECT_CNF, APPI_CALL_DISCONNECT_ERR},
    {APPI_CALL_HOLD_CNF, APPI_CALL_HOLD_ERR},
    {APPI_CALL_RETRIEVE_CNF, APPI_CALL_RETRIEVE_ERR},
    {APPI_CALL_SWAP_CNF, APPI_CALL_SWAP_ERR},
    {APPI_CALL_CHECK_EMERGENCY_CNF, 0},
    {APPI_CALL_MPTY_CNF, APPI_CALL_MPTY_ERR},
    {APPI_CALL_ECT_CNF, APPI_CALL_ECT_ERR},
};
