// The call supervisor's indications: an incoming call, its alerting, the progress of an outgoing
// call, its connection, the releases, the notifications and the transfer information.
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "lk2err.h"
#include "lk3ebuf.h"

u8 gv_ShowCallerInfo = 1;

const t_NotifyList gt_NotifyList[] = {
    {0x01, "Diverted call"},
    {0x02, "Incoming is forwarded"},
    {0x04, "Outgoing is forwarded"},
    {0x05, "Call is waiting"},
    {0x06, "Holding"},
    {0x07, "Retrieved"},
    {0x08, "In multiparty"},
    {0x09, "CLIR suppress rejected"},
    {0x10, "Audio On"},
    {0x11, "Audio Off"},
    {0x12, "Inband information"},
    {0x20, "All calls forwarded"},
    {0x21, "Forwarding on"},
    {0x28, "Conditional forwarding"},
    {0x29, "Call forward on MS busy"},
    {0x2A, "Call forward on No reply"},
    {0x2B, "Forwarding on MS unreachable"},
    {0x30, "Call suspended by network"},
    {0x31, "Call resumed by network"},
    {0x32, "Bearer cap. Changed"},
    {0x40, "Peak tariff information"},
    {0x41, "Offpeak tariff information"},
    {0x90, "All calls barred"},
    {0x91, "Outgoing calls barred"},
    {0x92, "All Outgoing calls barred"},
    {0x93, "Outgoing Int. calls barred"},
    {0x94, "Bar Outgoing Int. Exc. Home"},
    {0x99, "Barring of incoming calls"},
    {0x9A, "All incoming calls barred"},
    {0x9B, "Incoming bar when roaming"},
    {0x00, ""},
};

namespace {
// Presentation indicator of a calling or connected number (3GPP TS 24.008 10.5.4.9 octet 3a,
// bits 7-6 as the supervisor passes them): restricted, not available.
constexpr u8 kPresentationMask = 0x60, kRestricted = 0x20, kNotAvailable = 0x40;
bool ShowCallerInfo() { return gv_ShowCallerInfo != 0; }

bool Withheld(u8 vp_Indicator) {
  if (vp_Indicator == 255) return false;  // not given
  const u8 p = vp_Indicator & kPresentationMask;
  return p == kRestricted || p == kNotAvailable;
}

// The record an indication names, or 0 after reporting it (an id outside 1..7).
u8 NamedId(u8 vp_Id, u32 vp_Code) {
  if (vp_Id != 0 && cal4_1IsValidCallId(vp_Id)) return vp_Id;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
  return 0;
}
bool IsSpeechIn(u8 vp_Id, std::initializer_list<u8> vp_States) {
  const t_CallTrackElement& c = ga_CallTrack[vp_Id];
  if (c.v_CallInfo != CALL_INFO_SPEECH) return false;
  for (u8 s : vp_States)
    if (c.v_State == s) return true;
  return false;
}
bool OtherSpeechIn(u8 vp_Id, std::initializer_list<u8> vp_States) {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (id != vp_Id && IsSpeechIn(id, vp_States)) return true;
  return false;
}
void ShowNumber(u8 vp_Id) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(ga_CallTrack[vp_Id].a_PhoneNumber);
}
// The end-of-call texts of a data or fax call.
void DataEndTexts(u8 vp_Id, const char* pp_Text) {
  cal_CopyText(gs_DiscResultDisp.a_DiscResStr, sizeof gs_DiscResultDisp.a_DiscResStr, pp_Text);
  cal_CopyText(gs_DiscResultDisp.a_PhoneNumOrCalltime, cal_NameOrNumber(vp_Id));
  gs_DiscResultDisp.v_DiscDisp = true;
}
}  // namespace

const char* cal_NameOrNumber(u8 vp_Id) {
  const t_CallTrackElement& c = ga_CallTrack[vp_Id];
  return c.a_CallerName[0] != '\0' ? c.a_CallerName : c.a_PhoneNumber;
}

void cal3_0SetupInd(const t_MsgHeader* pp_Msg) {
  const auto ind = cal_Record<t_spc_AppiSetupInd>(pp_Msg);
  const u8 id = NamedId(ind.v_CallId, CAL_ERR(3, 0, 0));
  if (id == 0) return;
  if (ga_CallTrack[id].v_State != CALL_IDLE_STATE) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82030002u);
    return;
  }
  cal4_0InitCallInfo(id);
  t_CallTrackElement& c = ga_CallTrack[id];
  const bool other =
      OtherSpeechIn(id, {CALL_ACTIVE_STATE, CALL_ONHOLD_STATE, CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE});
  c.v_LineId = ind.v_LineId == 2 ? 2 : 1;
  c.s_BCStore.v_BCParse = cal4_17SetBCList(&ind.s_BcList);
  c.s_BCStore.v_RepeatIndicator = ind.s_BcList.v_RepeatIndicator;
  if (c.s_BCStore.v_BCParse == 1) {
    c.s_BCStore.v_Bc = ind.s_BcList.s_BcList1;
    if (c.s_BCStore.v_Bc.v_Length > UPV_BC_SIZE) c.s_BCStore.v_Bc.v_Length = UPV_BC_SIZE;
  }
  c.v_CallInfo = cal_CallInfoOf(c.s_BCStore.v_BCParse, ind.s_BcList.s_BcList1);
  // The caller's number: shown unless withheld (restricted or not available: the caller's
  // privacy), absent, a lone '+', or the user asked to see no caller information.
  char number[CAL_TEXT_SIZE];
  cal_CopyField(number, ind.s_CallingNumber.s_PhoneNumber.a_PhoneNumber);
  bool shown = !Withheld(ind.s_CallingNumber.v_PresentationIndicator) && number[0] != '\0';
  if (shown) {
    cal4_31CheckValidPhoneNumber(number);  // a "000" prefix becomes '+'
    shown = number[0] != '\0' && std::strcmp(number, "+") != 0;
  }
  if (!ShowCallerInfo()) shown = false;
  cal_CopyText(c.a_PhoneNumber, shown ? number : CAL_UNKNOWN);
  auto_answer = 0;
  c.v_State = other ? CALL_MT_WAITING_STATE : CALL_MT_SETUP_STATE;
  gv_OperCallId = id;
  cal_PublishMarks();
  cal4_20StoreRxMsgInfo(APPI_CALL_SETUP_IND, id);
}

void cal3_1UserAlertInd(const t_MsgHeader* pp_Msg) {
  const auto a = cal_Record<t_spc_AppiUserAlertInd>(pp_Msg);
  const u8 id = NamedId(a.v_CallId, CAL_ERR(3, 1, 0));
  if (id == 0) return;
  t_CallTrackElement& c = ga_CallTrack[id];
  if (c.v_State == CALL_MT_SETUP_STATE) {
    cal4_5SetCallEntryState(id, CALL_MT_ALERT_STATE);
  } else if (c.v_State == CALL_MT_WAITING_STATE) {
    const bool other =
        OtherSpeechIn(id, {CALL_MO_SETUP_STATE, CALL_MT_SETUP_STATE, CALL_MT_ALERT_STATE, CALL_ACTIVE_STATE,
                           CALL_ONHOLD_STATE, CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE});
    cal4_5SetCallEntryState(id, other ? CALL_WAITING_STATE : CALL_MT_ALERT_STATE);
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82030101u);
    return;
  }
  ShowNumber(id);
  cal4_20StoreRxMsgInfo(APPI_CALL_USER_ALERT_IND, id);
}

void cal3_2MoAlertInd(const t_MsgHeader* pp_Msg) {
  const auto a = cal_Record<t_spc_AppiUserAlertInd>(pp_Msg);
  const u8 id = NamedId(a.v_CallId, CAL_ERR(3, 2, 0));
  if (id == 0) return;
  if (ga_CallTrack[id].v_State != CALL_MO_SETUP_STATE) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82030202u);
    return;
  }
  ga_CallTrack[id].v_MoAlertIndRx = true;
  gv_CallProgress_Or_AlertIndReceived = 1;
  cal4_20StoreRxMsgInfo(APPI_CALL_MO_ALERT_IND, id);
}

void cal3_3MoProceedInd(const t_MsgHeader* pp_Msg) {
  const auto p = cal_Record<t_spc_AppiMoProceedInd>(pp_Msg);
  const u8 id = NamedId(p.v_CallId, CAL_ERR(3, 3, 0));
  if (id == 0) return;
  if (ga_CallTrack[id].v_State != CALL_MO_SETUP_STATE) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82030302u);
    return;
  }
  cal4_20StoreRxMsgInfo(APPI_CALL_MO_PROCEED_IND, id);
}

void cal3_4MoConnectInd(const t_MsgHeader* pp_Msg) {
  const auto ind = cal_Record<t_spc_AppiMoConnectInd>(pp_Msg);
  const u8 id = NamedId(ind.v_CallId, CAL_ERR(3, 4, 0));
  if (id == 0) return;
  t_CallTrackElement& c = ga_CallTrack[id];
  cal4_5SetCallEntryState(id, CALL_ACTIVE_STATE);
  char number[CAL_TEXT_SIZE];
  cal_CopyField(number, ind.s_ConnectedNumber.s_PhoneNumber.a_PhoneNumber);
  gv_ConnectedNumberRx = 0;
  if (Withheld(ind.s_ConnectedNumber.v_PresentationIndicator)) {
    cal_CopyText(c.a_PhoneNumber, CAL_UNKNOWN);
    c.a_CallerName[0] = '\0';
  } else if (number[0] != '\0') {
    cal_CopyText(c.a_PhoneNumber, number);
    gv_ConnectedNumberRx = 1;
  }
  ShowNumber(id);
  cal4_20StoreRxMsgInfo(APPI_CALL_MO_CONNECT_IND, id);
}

void cal3_5AsyncDisconnectInd(const t_MsgHeader* pp_Msg) {
  const auto d = cal_Record<t_spc_AppiAsyncDisconnectInd>(pp_Msg);
  const u8 id = NamedId(d.v_CallId, CAL_ERR(3, 5, 0));
  if (id == 0) return;
  t_CallTrackElement& c = ga_CallTrack[id];
  cal4_20StoreRxMsgInfo(APPI_CALL_ASYNC_DISCONNECT_IND, id);
  if (c.v_State == CALL_IDLE_STATE) {
    cal4_0InitCallInfo(id);
    return;
  }
  gv_AlsLine_info = cal_ActiveLine() != 0 ? c.v_LineId : 0;
  const bool speech = c.v_CallInfo == CALL_INFO_SPEECH;
  // An outgoing speech call still in set-up that the network released for a temporary failure
  // is kept for one repeat.
  if (speech && c.v_State == CALL_MO_SETUP_STATE && cal4_27CheckRetryNeed(d.v_CauseSelect, d.v_Cause) &&
      c.v_Retry == 0) {
    c.v_Retry = 1;
    return;
  }
  c.v_Retry = 0;
  if (speech) {
    gv_MaxCurrentCallAttemt = d.v_MaxNumberOfCallRepeatAttempts;
    gv_CurrentCallAttemptWaitingTime = d.v_RepeatCallAttemptWaitingTime;
    cal4_18SetCauseTone(d.v_CauseSelect, d.v_Cause);
  }
  const bool ringing = c.v_State == CALL_MT_ALERT_STATE || c.v_State == CALL_WAITING_STATE;
  const char* text =
      ringing ? "Call missed"
      : d.v_CauseSelect == SPC_SELECT_CC && d.v_Cause == 50
          ? "Check operator service"
          : reinterpret_cast<const char*>(lk2_13ErrorText(APPI_CALL_ASYNC_DISCONNECT_IND, d.v_CauseSelect, d.v_Cause));
  if (speech) {
    cal_WriteText(text);
    if (c.v_State == CALL_MO_SETUP_STATE || ringing) cal_WriteSecond(cal_NameOrNumber(id));
    if (gv_AutoRedialInProgress == 1 && c.v_State == CALL_MO_SETUP_STATE) {
      const char* prefix =
          c.v_ClirSelect == CAL_CLIR_SUPPRESS ? "*31#" : (c.v_ClirSelect == CAL_CLIR_INVOKE ? "#31#" : "");
      std::strcpy(ga_PhonenumForRedial, prefix);
      std::strncat(ga_PhonenumForRedial, c.a_PhoneNumber, CAL_TEXT_SIZE - 1);
    }
  } else {
    DataEndTexts(id, c.v_State == CALL_MT_ALERT_STATE ? "Call missed" : text);
  }
  cal_RecordMissedCall(id);
  cal4_0InitCallInfo(id);
  cal4_22WriteCallHist(d.v_CauseSelect, d.v_Cause);
}

void cal3_6NotificationInd(const t_MsgHeader* pp_Msg) {
  const auto n = cal_Record<t_spc_AppiNotification>(pp_Msg);
  const u8 id = NamedId(n.v_CallId, CAL_ERR(3, 6, 0));
  if (id == 0) return;
  t_CallTrackElement& c = ga_CallTrack[id];
  cal4_20StoreRxMsgInfo(APPI_CALL_NOTIFICATION_IND, id);
  if (c.v_State == CALL_IDLE_STATE) {
    gv_NotificationUserDisplay = 0;
    return;
  }
  if (c.v_CallInfo == CALL_INFO_DATA || c.v_CallInfo == CALL_INFO_FAX) return;
  const u8 nid = n.v_NotificationId;
  if (nid == 0x10 || nid == 0x12) {
    c.v_AudioPathStatus = c.v_AudioPathStatus == 3 ? 4 : 1;
    gv_NotificationUserDisplay = 0;
    return;
  }
  if (nid == 0x11) {
    c.v_AudioPathStatus = 2;
    gv_NotificationUserDisplay = 0;
    return;
  }
  gv_NotificationUserDisplay = 0;
  if (nid >= 0x90 && nid <= 0x94) return;  // outgoing barring: never shown
  for (const t_NotifyList& l : gt_NotifyList) {
    if (l.p_NotifyText[0] == '\0') break;
    if (l.v_NotifyId != nid) continue;
    cal_CopyText(ga_NotificationString, l.p_NotifyText);
    gv_NotificationUserDisplay = 1;
    return;
  }
}

void cal3_7EctInd(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiEctInd>(pp_Msg);
  const u8 id = NamedId(e.v_CallId, CAL_ERR(3, 7, 0));
  if (id == 0) return;
  char number[CAL_TEXT_SIZE];
  cal_CopyField(number, e.s_PartyNumber.s_PhoneNumber.a_PhoneNumber);
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(Withheld(e.s_PartyNumber.v_PresentationIndicator) ? CAL_UNKNOWN : number);
  cal4_20StoreRxMsgInfo(APPI_CALL_ECT_IND, id);
}

void cal3_8DisconnectInd(const t_MsgHeader* pp_Msg) {
  const auto d = cal_Record<t_spc_AppiCallCnf>(pp_Msg);
  const u8 id = NamedId(d.v_CallId, CAL_ERR(3, 8, 0));
  if (id == 0) return;
  cal4_20StoreRxMsgInfo(APPI_CALL_DISCONNECT_IND, id);
  t_CallTrackElement& c = ga_CallTrack[id];
  if (c.v_CallInfo == CALL_INFO_SPEECH) {
    const u8 s = c.v_State;
    const bool ringing = s == CALL_MT_ALERT_STATE || s == CALL_WAITING_STATE;
    cal_WriteText(ringing ? "Call missed" : "Call ended");
    if (s == CALL_MO_SETUP_STATE || ringing) cal_WriteSecond(cal_NameOrNumber(id));
  } else if (c.v_State != CALL_IDLE_STATE) {
    DataEndTexts(id, "Call ended");
  }
  cal_RecordMissedCall(id);
  cal4_0InitCallInfo(id);
}
