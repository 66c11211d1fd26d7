// The call module's requests to the call supervisor (process 45) and the handling of their
// confirmations and errors: the outgoing set-up, the answer, the release, hold and retrieve,
// swap, explicit call transfer, the emergency-number check and DTMF.
#include <cstring>

#include "basictypes.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "lk2err.h"
#include "lk3ebuf.h"
#include "lk9util.h"
#include "rap.h"
#include "rtkconf.h"

// Sends call requests to the supervisor and turns its answers into record states, stored results
// and screen texts. An outgoing call is prepared in record 0, the unassigned one, and moves to the
// supervisor's id when cal1_1MoSetupCnf arrives; requests for a single existing call take their
// record from gv_OperCallId, which must be set first. Answer, hold, retrieve and swap change no
// state when they are sent: the record moves only in the matching confirmation handler. Errors
// that name a call unknown to the supervisor can clear its record.
u8 gv_StkModified = 3, gv_Organ = 9, gv_NotificationDisplay = 1, gv_NotificationUserDisplay = 1, gv_CallLedState = 1,
   gv_CurrentCallAttempt = 1, gv_MaxCurrentCallAttemt = 0, gv_CurrentCallAttemptWaitingTime = 0, gv_call_setup_appx = 0;
u8 gv_IsMissedCall = 0, auto_answer = 0, gv_Data = 0, gv_Isdn = 0;
char ga_MissedCallNumber[CAL_TEXT_SIZE], ga_MissedCallName[CAL_TEXT_SIZE];
char ga_PhonenumForRedial[CAL_TEXT_SIZE + 4];
char ga_NotificationString[CAL_NOTIFICATION_SIZE];
t_DiscResultDisp gs_DiscResultDisp;
// The kept set-up error carries its own memory link, so whoever replaces this pointer has to
// release the old message first, as cal1_4MoSetupErr does.
const t_MsgHeader* gs_AppiMoSetupErr = nullptr;
char ga_RedialBlackList[CAL_REDIAL_BLACK_LIST][CAL_TEXT_SIZE];
char ga_EmergencyNumber[CAL_EMERGENCY_NUMBER_SIZE];
u8 gv_CheckEmergNum = 0;
u8 gv_SendDtmfInCall = 0, gv_SendDtmfDisp = 0;
u8 gv_CallStopRingtone = 1, gv_DtmfSet = 1, gv_AutoRedialInProgress = 0;
u16 gv_Mute = 0;
u8 gv_waitstate_flag = 0, gv_call_on_rec = 0;
// The line marker of the caller texts: 0 shows none, 1 the first line's glyph and other values the
// second line's.
u8 gv_AlsLine_info = 0;
u8 gv_IgnoreLongPress_Aftershort = 0;

// Operations 0-11 start the tone of a digit, 12-23 stop it (3GPP TS 24.008 5.5.7).
const t_DtmfList gt_DtmfList[] = {
    {0, 1, '0'},  {1, 1, '1'},  {2, 1, '2'},  {3, 1, '3'},   {4, 1, '4'},  {5, 1, '5'},  {6, 1, '6'},
    {7, 1, '7'},  {8, 1, '8'},  {9, 1, '9'},  {10, 1, '*'},  {11, 1, '#'}, {12, 0, '0'}, {13, 0, '1'},
    {14, 0, '2'}, {15, 0, '3'}, {16, 0, '4'}, {17, 0, '5'},  {18, 0, '6'}, {19, 0, '7'}, {20, 0, '8'},
    {21, 0, '9'}, {22, 0, '*'}, {23, 0, '#'}, {24, 0, '\0'},
};

namespace {
// The first value goes with new calls and emergency checks, the second with the request
// cal1_24MoSetupReqModified builds from data the SIM changed.
constexpr u8 kRestrictionCheck = 3, kRestrictionModified = 4;
constexpr u8 kCallTypeUser = 0, kCallTypeSpeechRsp = 1;
constexpr u8 kDisconnectIncoming = 17, kDisconnectNormal = 16;
constexpr u8 kCauseRejected =
    26;  // the cause of a refused offer (3GPP TS 24.008 10.5.4.11: non-selected user clearing)
constexpr u8 kCauseSimModified = 12, kRestrictionTypeModified = 0;
// Settings: the caller-identity mode (block 0x0F06 bits 28-27), the CLIR subscription (block
// 0x0F07 bit 1), the active line (block 0x0F05 bits 12-10) and the stored country code.
constexpr u16 kBlockPhone = 0x0F05, kBlockCallerId = 0x0F06, kBlockCallerIdSub = 0x0F07, kBlockMcc = 0x0F3C;

// The shift brings bits 28-27 down to the lowest two, so the mode is 0 to 3: a word of 0x08000000
// gives 1.
u8 CallerIdMode() { return static_cast<u8>((lk_SettingsFirstWord(kBlockCallerId) >> 27) & 3); }
u8 ClirSubscription() { return static_cast<u8>((lk_SettingsFirstWord(kBlockCallerIdSub) >> 1) & 1); }
// The stored country code as a number: digit 1 in bits 11-8, digit 2 in bits 15-12, digit 3 in
// bits 3-0 of the big-endian word (3GPP TS 24.008 10.5.1.3).
unsigned StoredMcc() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(kBlockMcc);
  // Without the block the result is 0, which matches no country code, so the test for 234 simply
  // fails.
  if (p == nullptr) return 0;
  const unsigned w = (unsigned{p[0]} << 8) | p[1];
  // The digits are stored swapped within the first byte: the bytes 0x32 0xF4 give w = 0x32F4,
  // hence 2 * 100 + 3 * 10 + 4 = 234.
  return ((w >> 8) & 0xF) * 100 + ((w >> 12) & 0xF) * 10 + (w & 0xF);
}

// The CLIR choice of a new call from the settings.
u8 ClirFromSettings(const char* pp_Number) {
  const u8 mode = CallerIdMode();
  // 1470 is the British prefix that shows the caller's number for one call, and 234 is a British
  // country code. This test has to stand before the one for mode 1, which would otherwise hide the
  // number. Only the first four characters are compared, so the rest of the number may follow.
  if (ClirSubscription() == 1 && mode == 1 && std::strncmp(pp_Number, "1470", 4) == 0 && StoredMcc() == 234)
    return CAL_CLIR_SUPPRESS;
  if (mode == 0) return CAL_CLIR_SUPPRESS;
  if (mode == 1) return CAL_CLIR_INVOKE;
  // Modes 2 and 3 both end here and leave the choice to the network's default.
  return CAL_CLIR_DEFAULT;
}

// Id 0 is refused on its own because that record belongs to a call the supervisor has not numbered
// yet, so no request can name it.
bool OperCallIdSet() { return gv_OperCallId != 0 && cal4_1IsValidCallId(gv_OperCallId); }

// The record named by a confirmation or error: its id when it is a supervisor's (1..7); else
// the error is reported and 0 returned.
u8 NamedId(u8 vp_Id, u32 vp_Code) {
  if (vp_Id != 0 && cal4_1IsValidCallId(vp_Id)) return vp_Id;
  // The second number of each CAL_ERR code passed in is the number of the reporting handler, such
  // as 9 for cal1_9DisconnectCnf, which shows where a bad id came in. Callers drop the message on
  // 0.
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
  return 0;
}

void WriteErrorText(u16 vp_Op, u8 vp_CauseSelect, u8 vp_Cause) {
  cal_WriteText(reinterpret_cast<const char*>(lk2_13ErrorText(vp_Op, vp_CauseSelect, vp_Cause)));
}
// An answer, hold or retrieve error naming a call the supervisor no longer knows clears it.
void ClearOnUnknownId(const t_spc_AppiCallErr& e) {
  // The cause counts only when the supervisor itself gave it, so the same number from another
  // source clears nothing.
  if (e.v_CauseSelect == SPC_SELECT_SPV && e.v_Cause == SPC_CAUSE_UNKNOWN_ID && e.v_CallId != 0 &&
      cal4_1IsValidCallId(e.v_CallId))
    cal4_0InitCallInfo(e.v_CallId);
}
}  // namespace

void cal_SendToSpc(u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPC, 0, vp_Op, pp_Body, vp_Len);
}

// The result is 0 to 7, with 0 for no line chosen; callers that turn it into a line index by
// subtracting 1 must treat 0 apart.
u8 cal_ActiveLine() { return static_cast<u8>((lk_SettingsFirstWord(kBlockPhone) >> 10) & 7); }

void cal1_28SetMoLine() {
  const u8 line = cal_ActiveLine();
  // Maps 0 to 0, 2 to 2 and the rest to 1. It has to run before cal1_0MoSetupReq, which reads
  // v_LineId for the request, and the confirmation later copies it to the call's own record.
  ga_CallTrack[CALL_ID_UNASSIGNED].v_LineId = line == 0 ? 0 : (line == 2 ? 2 : 1);
}

// The caller must have filled record 0 with the number, line, retry kind, CLIR choice and DTMF
// digits. The record stays in use after sending, since the confirmation or error handler still
// reads it.
void cal1_0MoSetupReq(u8 vp_DataCall, u8 vp_Isdn) {
  t_CallTrackElement& r0 = ga_CallTrack[CALL_ID_UNASSIGNED];
  cal4_5SetCallEntryState(CALL_ID_UNASSIGNED, CALL_MO_SETUP_STATE);
  t_spc_AppiMoSetupReq r = {};
  if (gv_AutoRedialInProgress == 1) {
    // Retry kinds 1 and 2 send one less than the counter: with the counter at 3 they send 2, other
    // kinds send 3, and the counter then goes to 4. Outside automatic redial the field stays 0 and
    // the counter is untouched.
    r.v_RepeatCallAttemptNumber =
        static_cast<u8>(r0.v_Retry == 1 || r0.v_Retry == 2 ? gv_CurrentCallAttempt - 1 : gv_CurrentCallAttempt);
    ++gv_CurrentCallAttempt;
  }
  r.v_RestrictionCmd = kRestrictionCheck;
  r.v_CallType = kCallTypeUser;
  // A choice made for this one call wins; the settings decide only when the record holds 0.
  r.v_ClirSelect = r0.v_ClirSelect != 0 ? r0.v_ClirSelect : ClirFromSettings(r0.a_PhoneNumber);
  cal_CopyText(r.a_DtmfBuffer, sizeof r.a_DtmfBuffer, r0.a_DTMFBuffer);
  // A leading plus only selects the number type here; the number is still copied from its first
  // character, plus included.
  r.s_CalledNumber.v_TonNpi = r0.a_PhoneNumber[0] == '+' ? UPV_TON_INTERNATIONAL : UPV_TON_NATIONAL_UNKNOWN;
  r.s_CalledNumber.v_Config = 0;
  cal_CopyText(r.s_CalledNumber.a_PhoneNumber, sizeof r.s_CalledNumber.a_PhoneNumber, r0.a_PhoneNumber);
  r.s_BcList.v_RepeatIndicator = 0;
  if (vp_DataCall == 1) {
    // A 9600 bit/s non-transparent data call (3GPP TS 24.008 10.5.4.5): octet 3 unrestricted
    // (or 3.1 kHz audio when not ISDN), octets 4 to 7.
    static const u8 kData[7] = {0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};
    r.s_BcList.s_BcList1.v_Length = sizeof kData;
    std::memcpy(r.s_BcList.s_BcList1.a_Contents, kData, sizeof kData);
    // Only the request's copy is changed, because kData is shared by later data calls.
    if (vp_Isdn != 1) r.s_BcList.s_BcList1.a_Contents[0] = 0xA2;
  } else {
    r.s_BcList.s_BcList1.v_Length = 0;
    r.s_BcList.s_BcList1.a_Contents[0] = r0.v_LineId == 2 ? 6 : 0;
  }
  r.v_CugIndex = 0xFFFF;
  r.v_CugSuppressIndication = 0;
  const u8 line = cal_ActiveLine();
  r.v_ALSLineId = line == 0 ? 255 : static_cast<u8>(line - 1);
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(r0.a_PhoneNumber);
  cal_SendToSpc(APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
}

// Builds the second request from the data returned in the error, not from record 0, so the SIM's
// changes to number, bearer and digits take effect. It does not release the message it is given.
void cal1_24MoSetupReqModified(const t_MsgHeader* pp_Err) {
  const auto e = cal_Record<t_spc_AppiMoSetupErr>(pp_Err);
  t_spc_AppiMoSetupReq r = {};
  r.v_RepeatCallAttemptNumber = 0;
  r.v_RestrictionCmd = kRestrictionModified;
  r.v_CallType = e.v_CallType;
  r.v_ClirSelect = e.u_RestrictionData.v_ClirSelect;
  std::memcpy(r.a_DtmfBuffer, e.u_RestrictionData.a_DtmfBuffer, sizeof r.a_DtmfBuffer);
  // The raw copy may fill the whole array without a terminator, so the last byte is forced to
  // zero; the called number gets the same treatment below.
  r.a_DtmfBuffer[sizeof r.a_DtmfBuffer - 1] = '\0';
  r.s_CalledNumber = e.u_RestrictionData.s_CalledNumber;
  r.s_CalledNumber.a_PhoneNumber[sizeof r.s_CalledNumber.a_PhoneNumber - 1] = '\0';
  r.s_BcList = e.u_RestrictionData.s_BcList;
  r.v_CugIndex = 0xFFFF;
  const u8 line = cal_ActiveLine();
  r.v_ALSLineId = line == 0 ? 255 : static_cast<u8>(line - 1);
  cal4_5SetCallEntryState(CALL_ID_UNASSIGNED, CALL_MO_SETUP_STATE);
  cal_SendToSpc(APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
}

void cal1_2MtSetupRsp() {
  if (!OperCallIdSet()) return;
  const t_CallTrackElement& c = ga_CallTrack[gv_OperCallId];
  t_spc_AppiSetupRsp r = {};
  r.v_CallId = gv_OperCallId;
  r.v_CallType = kCallTypeSpeechRsp;
  r.s_BcList.v_RepeatIndicator = c.s_BCStore.v_RepeatIndicator;
  // Only a parse result of 1 lets the stored bearer into the answer; otherwise it stays zeroed
  // from the initialisation.
  if (c.s_BCStore.v_BCParse == 1) r.s_BcList.s_BcList1 = c.s_BCStore.v_Bc;
  // The line the call came in on, as the settings name the active line (0: none chosen).
  const u8 line = cal_ActiveLine();
  r.v_ALSLineId = line == 0 ? 0 : static_cast<u8>(line - 1);
  cal_SendToSpc(APPI_CALL_SETUP_RSP, &r, sizeof r);
}

void cal1_3MtSetupRjt() {
  if (!OperCallIdSet()) return;
  // The body is filled by position, so these values must follow the order of the structure's
  // fields.
  const t_spc_AppiSetupRjt r = {SPC_SELECT_NONE, kCauseRejected, gv_OperCallId, kCallTypeSpeechRsp};
  cal_SendToSpc(APPI_CALL_SETUP_RJT, &r, sizeof r);
  // A speech call's record is cleared at once, without waiting for a reply, and only after the
  // request has taken its id. Records of other call kinds stay.
  if (ga_CallTrack[gv_OperCallId].v_CallInfo == CALL_INFO_SPEECH) cal4_0InitCallInfo(gv_OperCallId);
}

void cal1_5AnswerReq() {
  if (!OperCallIdSet()) return;
  const t_spc_AppiAnswerReq r = {gv_OperCallId};
  cal_SendToSpc(APPI_CALL_ANSWER_REQ, &r, sizeof r);
}

void cal1_11HoldReq() {
  // Only a single active call passes; a multiparty member has a state of its own and is not sent
  // from here.
  if (!OperCallIdSet() || ga_CallTrack[gv_OperCallId].v_State != CALL_ACTIVE_STATE) return;
  const t_spc_AppiHoldReq r = {gv_OperCallId};
  cal_SendToSpc(APPI_CALL_HOLD_REQ, &r, sizeof r);
}

void cal1_14RetrieveReq() {
  if (!OperCallIdSet() || ga_CallTrack[gv_OperCallId].v_State != CALL_ONHOLD_STATE) return;
  const t_spc_AppiCallIdReq r = {gv_OperCallId};
  cal_SendToSpc(APPI_CALL_RETRIEVE_REQ, &r, sizeof r);
}

void cal1_8DisconnectReq() {
  if (!cal4_1IsValidCallId(gv_OperCallId)) return;
  t_spc_AppiDisconnectReq r = {};
  r.v_CallId = gv_OperCallId;
  const u8 s = ga_CallTrack[gv_OperCallId].v_State;
  // These four states are incoming calls not yet answered, which get type 17; a call being set up,
  // active or held gets 16.
  const bool incoming =
      s == CALL_MT_SETUP_STATE || s == CALL_MT_WAITING_STATE || s == CALL_MT_ALERT_STATE || s == CALL_WAITING_STATE;
  r.v_DisconnectType = incoming ? kDisconnectIncoming : kDisconnectNormal;
  cal_SendToSpc(APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
}

// The request names no call because the exchange concerns the active and held sides as a whole;
// cal1_18SwapCnf then changes the records.
void cal1_17SwapReq() { cal_SendToSpc(APPI_CALL_SWAP_REQ, nullptr, 0); }
void cal1_25EctReq() { cal_SendToSpc(APPI_CALL_ECT_REQ, nullptr, 0); }

// The answer comes later in gv_CheckEmergNum, so a caller has to wait for cal1_21CheckEmergencyCnf
// before reading it.
void cal1_20CheckEmergencyReq(const char* pp_Number) {
  t_spc_AppiCheckEmergencyReq r = {};
  r.s_CalledNumber.v_TonNpi = 0;
  cal_CopyText(r.s_CalledNumber.a_PhoneNumber, sizeof r.s_CalledNumber.a_PhoneNumber, pp_Number);
  r.v_RestrictionCmd = kRestrictionCheck;
  cal_SendToSpc(APPI_CALL_CHECK_EMERGENCY_REQ, &r, sizeof r);
}

void cal1_22DtmfReq(u8 vp_Op) {
  for (const t_DtmfList& d : gt_DtmfList) {
    // The entry with the zero digit ends the list, so operation 24 or above sends nothing.
    // Operation 5 starts the tone of digit 5 and 17 stops it.
    if (d.a_Digit == '\0') break;
    if (d.v_DtmfOp != vp_Op) continue;
    const t_spc_AppiDtmfReq r = {d.v_TransmitType, d.a_Digit};
    cal_SendToSpc(APPI_CALL_DTMF_REQ, &r, sizeof r);
    return;
  }
}

void cal1_23ConnectedDtmfReq() {
  if (!cal4_14DTMFDigitsStored()) return;
  t_spc_AppiDtmfSendReq r = {};
  // The stored digits go out as one string, unlike cal1_22DtmfReq, which starts or stops one tone
  // at a time.
  cal_CopyText(r.a_DtmfBuffer, sizeof r.a_DtmfBuffer, ga_CallTrack[gv_OperCallId].a_DTMFBuffer);
  cal_SendToSpc(APPI_CALL_DTMF_SEND_REQ, &r, sizeof r);
}

// ---- Confirmations and errors ---------------------------------------------------------------

void cal1_1MoSetupCnf(const t_MsgHeader* pp_Msg) {
  const auto cnf = cal_Record<t_spc_AppiMoSetupCnf>(pp_Msg);
  const u8 id = NamedId(cnf.v_CallId, CAL_ERR(1, 1, 0));
  if (id == 0) return;
  const t_CallTrackElement r0 = ga_CallTrack[CALL_ID_UNASSIGNED];
  t_CallTrackElement& c = ga_CallTrack[id];
  // Resets the whole record first, so nothing of an earlier call with the same id shows through in
  // fields not set below.
  c = t_CallTrackElement{};
  c.v_AudioPathStatus = 2;
  // The SIM's change is tested first because record 0 may be in set-up then too. Set-up without
  // that mark means the user's own request, and any other state means another application started
  // the call.
  c.v_InitiatedBy = r0.v_InitiatedBy == CALL_BY_SIM_MODIFIED ? CALL_BY_SIM_MODIFIED
                    : r0.v_State == CALL_MO_SETUP_STATE      ? CALL_BY_USER
                                                             : CALL_BY_OTHER_APP;
  cal_CopyField(c.a_PhoneNumber, cnf.s_CalledNumber.a_PhoneNumber);
  // Either sign is enough. The comparison takes the full number, so 999 counts but 9991 depends on
  // the supervisor's status.
  c.v_EmergStatus = cnf.v_EmergencyStatus == 1 || std::strcmp(c.a_PhoneNumber, "999") == 0;
  if (c.v_EmergStatus)
    cal_CopyText(c.a_CallerName, "Emergency call");
  else if (r0.v_Retry != 0)
    cal_CopyText(c.a_CallerName, r0.a_CallerName);
  cal_CopyText(c.a_OriginePhoneNumber, r0.a_OriginePhoneNumber);
  c.v_LineId = r0.v_LineId;
  c.v_Retry = r0.v_Retry;
  c.v_ClirSelect = r0.v_ClirSelect;
  c.s_BCStore.v_BCParse = cal4_17SetBCList(&cnf.s_BcList);
  c.s_BCStore.v_RepeatIndicator = cnf.s_BcList.v_RepeatIndicator;
  c.s_BCStore.v_Bc = cnf.s_BcList.s_BcList1;
  // The length comes from the message, so it is limited to the array's size before cal_CallInfoOf
  // works on the bearer.
  if (c.s_BCStore.v_Bc.v_Length > UPV_BC_SIZE) c.s_BCStore.v_Bc.v_Length = UPV_BC_SIZE;
  c.v_CallInfo = cal_CallInfoOf(c.s_BCStore.v_BCParse, c.s_BCStore.v_Bc);
  if (c.v_CallInfo == CALL_INFO_SPEECH) {
    c.v_call_setup_appx = CALL_TYPE_NONE;
  } else {
    // The value serves one non-speech call and is then reset, so that the next one does not
    // inherit it; a speech call leaves it as it is.
    c.v_call_setup_appx = gv_call_setup_appx;
    gv_call_setup_appx = CALL_TYPE_NONE;
  }
  // Record 0 holds digits the user entered for this call; for other origins the confirmation
  // brings the digits instead.
  if (c.v_InitiatedBy == CALL_BY_USER)
    cal_CopyText(c.a_DTMFBuffer, r0.a_DTMFBuffer);
  else
    cal_CopyText(c.a_DTMFBuffer, cnf.a_DtmfBuffer);
  c.v_State = CALL_MO_SETUP_STATE;
  // Record 0 is freed only after its fields have been copied, and is then ready for the next
  // outgoing call.
  cal4_0InitCallInfo(CALL_ID_UNASSIGNED);
  gv_OperCallId = id;
  gv_CurrentCallId = id;
  cal_PublishMarks();
}

void cal1_4MoSetupErr(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiMoSetupErr>(pp_Msg);
  t_CallTrackElement& r0 = ga_CallTrack[CALL_ID_UNASSIGNED];
  // A call changed by the SIM arrives as an error but is no failure to show: this branch writes no
  // text and returns.
  if (e.v_Cause == kCauseSimModified && e.v_CauseSelect == SPC_SELECT_SIM &&
      e.v_RestrictionType == kRestrictionTypeModified) {
    r0.v_InitiatedBy = CALL_BY_SIM_MODIFIED;
    if (cal4_17SetBCList(&e.u_RestrictionData.s_BcList) <= 1) {
      // Kept for the changed request: a link so that the message outlives its handler.
      if (gs_AppiMoSetupErr != nullptr) RtkReleaseMemory(const_cast<t_MsgHeader*>(gs_AppiMoSetupErr));
      // The pointer is emptied after the release, so it cannot point to freed memory when pp_Msg
      // is null.
      gs_AppiMoSetupErr = nullptr;
      if (pp_Msg != nullptr) {
        RtkLinkMemory(const_cast<t_MsgHeader*>(pp_Msg));
        gs_AppiMoSetupErr = pp_Msg;
      }
      // Outcome codes: 1 means the changed request is kept for sending, 2 that its bearer list did
      // not pass and record 0 was cleared, 3 an ordinary refusal.
      gv_StkModified = 1;
    } else {
      cal4_0InitCallInfo(CALL_ID_UNASSIGNED);
      gv_StkModified = 2;
    }
    return;
  }
  // During a retry the record is kept, since the next attempt still needs its number and name.
  if (r0.v_Retry == 0) cal4_0InitCallInfo(CALL_ID_UNASSIGNED);
  WriteErrorText(APPI_CALL_MO_SETUP_ERR, e.v_CauseSelect, e.v_Cause);
  // A text the SIM's call control gave for the refusal replaces it (trailing blanks removed).
  char alpha[242];
  cal_CopyText(alpha, sizeof alpha, reinterpret_cast<const char*>(e.s_AlphaId.a_Text));
  if (alpha[0] != '\0') {
    // Cuts from the end, so "Barred  " becomes "Barred"; the check on n stops the loop at the
    // start of a text made only of blanks.
    std::size_t n = std::strlen(alpha);
    while (n > 0 && alpha[n - 1] == ' ') alpha[--n] = '\0';
    cal_WriteText(alpha);
  }
  gv_StkModified = 3;
}

void cal1_6AnswerCnf() {
  // The operated call when it is the one answered, else the first incoming call.
  if (OperCallIdSet()) {
    // The confirmation brings no call id here, so the state has to show whether the operated call
    // was the one ringing; if not, the search below decides.
    const u8 s = ga_CallTrack[gv_OperCallId].v_State;
    if (s == CALL_MT_ALERT_STATE || s == CALL_MT_WAITING_STATE || s == CALL_WAITING_STATE) {
      cal4_5SetCallEntryState(gv_OperCallId, CALL_ACTIVE_STATE);
      return;
    }
  }
  for (u8 id = 1; id < CALL_NB_RECORDS; ++id) {
    const u8 s = ga_CallTrack[id].v_State;
    if (s == CALL_MT_ALERT_STATE || s == CALL_MT_WAITING_STATE || s == CALL_WAITING_STATE) {
      cal4_5SetCallEntryState(id, CALL_ACTIVE_STATE);
      // The lowest ringing id is taken and becomes the operated call, so that a following hold,
      // release or DTMF request reaches it.
      gv_OperCallId = id;
      return;
    }
  }
}

void cal1_7AnswerErr(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiCallErr>(pp_Msg);
  WriteErrorText(APPI_CALL_ANSWER_ERR, e.v_CauseSelect, e.v_Cause);
  ClearOnUnknownId(e);
}

namespace {
// The call that ended and its texts: "Call ended" or, for a call in set-up or ringing, the
// state's text with the name or number on the second line.
void EndTexts(u8 vp_Id, const char* pp_Text) {
  const u8 s = ga_CallTrack[vp_Id].v_State;
  const bool ringing = s == CALL_MT_ALERT_STATE || s == CALL_WAITING_STATE;
  if (s == CALL_MO_SETUP_STATE || ringing) {
    cal_WriteText(ringing ? "Call missed" : pp_Text);
    cal_WriteSecond(cal_NameOrNumber(vp_Id));
  } else {
    cal_WriteText(pp_Text);
  }
}
}  // namespace

void cal_RecordMissedCall(u8 vp_Id) {
  const t_CallTrackElement& c = ga_CallTrack[vp_Id];
  const bool ringing = c.v_State == CALL_MT_ALERT_STATE || c.v_State == CALL_WAITING_STATE;
  if (!ringing) {
    // An empty number marks that no call was missed; the missed-call flag and the name keep their
    // values.
    ga_MissedCallNumber[0] = '\0';
    return;
  }
  // Set before the unknown-number test, so a caller without a number still counts as missed, only
  // with empty texts.
  gv_IsMissedCall = 1;
  if (std::strcmp(c.a_PhoneNumber, CAL_UNKNOWN) == 0) {
    ga_MissedCallNumber[0] = ga_MissedCallName[0] = '\0';
    return;
  }
  cal_CopyText(ga_MissedCallNumber, c.a_PhoneNumber);
  cal_CopyText(ga_MissedCallName, c.a_CallerName);
}

void cal1_9DisconnectCnf(const t_MsgHeader* pp_Msg) {
  const auto cnf = cal_Record<t_spc_AppiCallDisconnectCnf>(pp_Msg);
  const u8 id = NamedId(cnf.v_CallId, CAL_ERR(1, 9, 0));
  if (id == 0) return;
  cal4_20StoreRxMsgInfo(APPI_CALL_DISCONNECT_CNF, id);
  const t_CallTrackElement& c = ga_CallTrack[id];
  gv_AlsLine_info = cal_ActiveLine() != 0 ? c.v_LineId : 0;
  cal4_18SetCauseTone(SPC_SELECT_CC, kDisconnectNormal);
  if ((c.v_State == CALL_MPTYACTIVE_STATE || c.v_State == CALL_MPTYONHOLD_STATE) && c.v_EndAllCalls)
    cal_WriteText("Call ended");
  else
    EndTexts(id, "Call ended");
  // Like EndTexts, this judges by the state in the record, so the record must not be cleared
  // before both have run.
  cal_RecordMissedCall(id);
  gv_CurrentCallId = id;
}

void cal1_10DisconnectErr(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiCallErr>(pp_Msg);
  const u8 id = NamedId(e.v_CallId, CAL_ERR(1, 10, 0));
  if (id == 0) return;
  t_CallTrackElement& c = ga_CallTrack[id];
  // The release failed, so the wish to end the whole multiparty is dropped and cannot affect a
  // later confirmation.
  c.v_EndAllCalls = false;
  const char* text =
      reinterpret_cast<const char*>(lk2_13ErrorText(APPI_CALL_DISCONNECT_ERR, e.v_CauseSelect, e.v_Cause));
  cal_CopyText(gs_DiscResultDisp.a_DiscResStr, sizeof gs_DiscResultDisp.a_DiscResStr, text);
  cal_CopyText(gs_DiscResultDisp.a_PhoneNumOrCalltime, cal_NameOrNumber(id));
  cal4_22WriteCallHist(e.v_CauseSelect, e.v_Cause);
  cal_WriteText(text);
  const u8 s = c.v_State;
  if (s == CALL_MO_SETUP_STATE || s == CALL_MT_ALERT_STATE || s == CALL_WAITING_STATE)
    cal_WriteSecond(cal_NameOrNumber(id));
  // Comes last because it may clear the record whose state, name and number are used above.
  ClearOnUnknownId(e);
}

void cal1_12HoldCnf(const t_MsgHeader* pp_Msg) {
  const auto cnf = cal_Record<t_spc_AppiCallCnf>(pp_Msg);
  const u8 id = NamedId(cnf.v_CallId, CAL_ERR(1, 12, 0));
  if (id != 0) cal4_5SetCallEntryState(id, CALL_ONHOLD_STATE);
}

void cal1_13HoldErr(const t_MsgHeader* pp_Msg) {
  cal_WriteText("Hold refused");
  ClearOnUnknownId(cal_Record<t_spc_AppiCallErr>(pp_Msg));
}

void cal1_15RetrieveCnf(const t_MsgHeader* pp_Msg) {
  const auto cnf = cal_Record<t_spc_AppiCallCnf>(pp_Msg);
  const u8 id = NamedId(cnf.v_CallId, CAL_ERR(1, 15, 0));
  if (id != 0) cal4_5SetCallEntryState(id, CALL_ACTIVE_STATE);
}

void cal1_16RetrieveErr(const t_MsgHeader* pp_Msg) {
  cal_WriteText("Retrieve refused");
  ClearOnUnknownId(cal_Record<t_spc_AppiCallErr>(pp_Msg));
}

void cal1_18SwapCnf(const t_MsgHeader*) {
  // Active and held calls change places; a multiparty call moves as a whole.
  for (u8 id = 1; id < CALL_NB_RECORDS; ++id) {
    t_CallTrackElement& c = ga_CallTrack[id];
    // One switch per record in a single pass moves each call once; separate passes for the two
    // directions would turn the first calls back. Calls in set-up or ringing are left alone.
    switch (c.v_State) {
      case CALL_ACTIVE_STATE:
        c.v_State = CALL_ONHOLD_STATE;
        break;
      case CALL_ONHOLD_STATE:
        c.v_State = CALL_ACTIVE_STATE;
        break;
      case CALL_MPTYACTIVE_STATE:
        c.v_State = CALL_MPTYONHOLD_STATE;
        break;
      case CALL_MPTYONHOLD_STATE:
        c.v_State = CALL_MPTYACTIVE_STATE;
        break;
      default:
        break;
    }
  }
  // The states were written directly, so the marks are published once, after the whole exchange,
  // and not from a half-swapped set.
  cal_PublishMarks();
}

void cal1_19SwapErr(const t_MsgHeader*) { cal_WriteText("Swap refused"); }

void cal1_21CheckEmergencyCnf(const t_MsgHeader* pp_Msg) {
  // A null or too short message sets the flag to 0, so an earlier positive answer does not survive
  // it.
  const bool whole = pp_Msg != nullptr && upv_BodyLen(pp_Msg) >= sizeof(t_spc_AppiCheckEmergencyCnf);
  gv_CheckEmergNum = whole && cal_Record<t_spc_AppiCheckEmergencyCnf>(pp_Msg).v_EmergencyStatus == 1 ? 1 : 0;
}

void cal1_26EctCnf(const t_MsgHeader*) {}

void cal1_27EctErr(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiCallErr>(pp_Msg);
  // A failed transfer only shows its text; both calls keep their records and states.
  WriteErrorText(APPI_CALL_ECT_ERR, e.v_CauseSelect, e.v_Cause);
}
