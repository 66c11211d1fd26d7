// The call table and its small queries: the records, the states, the call-present code, the
// in-call string classes of GSM 02.30, the dial-string preparation, the bearer classification,
// the DTMF codes and the call history.
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "cal_priv.h"
#include "call.h"
#include "callmark.h"
#include "lk3ebuf.h"
#include "lk9image.h"
#include "lk9util.h"

t_CallTrackElement ga_CallTrack[CALL_NB_RECORDS];
u8 gv_OperCallId = 0, gv_CurrentCallId = 0;
t_LastMsg gs_LastMsg;
u8 gv_IndexMpty = 0;
u8 ga_tempIndexMpty[CAL_MPTY_MEMBERS];
u8 gv_MptyOp = SPC_MPTY_BUILD, gv_MptyOpCnf = SPC_MPTY_BUILD, gv_NewMptyBuilt = 1;
u8 gv_DisconnectTone = 4;
u8 gv_CallPresentCondition = 15;
t_CallHistLog ga_CallHist[3];
int gv_CallHistIndex = -1, gv_CallHistMax = 0;
u8 gv_CallProgress_Or_AlertIndReceived = 0;
u8 gv_CallShiftFlag = 0;

namespace {
bool Speech(const t_CallTrackElement& r) { return r.v_CallInfo == CALL_INFO_SPEECH; }
bool SpeechIn(u8 vp_State) { return cal4_28IsSpeechCallInState(vp_State); }
}  // namespace

// The drivers' marks follow the table: the states of the speech calls, and whether one exists.
void cal_PublishMarks() {
  u32 states = 0;
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (Speech(r) && r.v_State != CALL_IDLE_STATE && r.v_State < 32) states |= 1u << r.v_State;
  cmk_SetSpeechCallStates(states);
  cmk_SetInCall(states != 0);
}

void cal_CopyText(char* pp_To, std::size_t vp_Size, const char* pp_From) {
  if (vp_Size == 0) return;
  const std::size_t n = pp_From == nullptr ? 0 : strnlen(pp_From, vp_Size - 1);
  if (n != 0) std::memcpy(pp_To, pp_From, n);
  pp_To[n] = '\0';
}

bool cal4_1IsValidCallId(u8 vp_Id) { return vp_Id < CALL_NB_RECORDS; }

void cal4_0InitCallInfo(u8 vp_Id) {
  if (!cal4_1IsValidCallId(vp_Id)) return;
  t_CallTrackElement& r = ga_CallTrack[vp_Id];
  const u8 line = r.v_LineId;
  char real[CAL_DTMF_SIZE];
  std::memcpy(real, r.a_DTMFBuffer_RealValue, sizeof real);
  r = t_CallTrackElement{};
  r.v_AudioPathStatus = 2;
  r.v_LineId = line;
  std::memcpy(r.a_DTMFBuffer_RealValue, real, sizeof real);
  cal_PublishMarks();
}

u8 cal4_2GetCallId(u8 vp_State) {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == vp_State) return id;
  return 0;
}

bool cal4_3IsCallInState(u8 vp_State) {
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (r.v_State == vp_State) return true;
  return false;
}

bool cal4_28IsSpeechCallInState(u8 vp_State) {
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (Speech(r) && r.v_State == vp_State) return true;
  return false;
}

bool cal4_4AreAnyCallsPresent() { return cal4_29NbCallsPresent() != 0; }

u8 cal4_29NbCallsPresent() {
  u8 n = 0;
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (Speech(r) && r.v_State != CALL_IDLE_STATE) ++n;
  return n;
}

bool CheckInCallState() { return cal4_4AreAnyCallsPresent(); }

void cal4_5SetCallEntryState(u8 vp_Id, u8 vp_State) {
  if (!cal4_1IsValidCallId(vp_Id)) return;
  ga_CallTrack[vp_Id].v_State = vp_State;
  cal_PublishMarks();
}

bool cal4_6IsCallXFound(const char* pp_String, u8 vp_State) {
  if (pp_String == nullptr || pp_String[0] == '\0') return false;
  // X as a decimal number from the second character (digits only, bounded).
  unsigned x = 0;
  std::size_t i = 1;
  for (; i < 4 && pp_String[i] >= '0' && pp_String[i] <= '9'; ++i)
    x = x * 10 + static_cast<unsigned>(pp_String[i] - '0');
  if (i == 1 || x == 0 || x >= CALL_NB_RECORDS) return false;
  if (ga_CallTrack[x].v_State != vp_State) return false;
  gv_OperCallId = static_cast<u8>(x);
  return true;
}

bool cal4_7IsCurrentCallEmerg() {
  return cal4_1IsValidCallId(gv_OperCallId) && ga_CallTrack[gv_OperCallId].v_EmergStatus;
}

namespace {
u8 v_LastDialCheck = 0;
u8 CheckSetup(const char* pp_DialString);
}  // namespace
u8 cal_LastDialCheck() { return v_LastDialCheck; }
u8 cal4_8MoCheckSetup(const char* pp_DialString) { return v_LastDialCheck = CheckSetup(pp_DialString); }

namespace {
u8 CheckSetup(const char* pp_DialString) {
  t_CallTrackElement& r = ga_CallTrack[CALL_ID_UNASSIGNED];
  r.v_Retry = 0;
  r.v_call_setup_appx = CALL_TYPE_NONE;
  r.a_DTMFBuffer[0] = '\0';
  if (pp_DialString == nullptr) return 0;
  // The longest string that can hold a number: the CLIR prefix, 41 characters, the pause and
  // 42 DTMF characters.
  constexpr std::size_t kLongest = 4 + 41 + 1 + 42;
  const std::size_t len = strnlen(pp_DialString, kLongest + 1);
  cal_CopyText(r.a_OriginePhoneNumber, sizeof r.a_OriginePhoneNumber, pp_DialString);
  cal_CopyText(r.a_PhoneNumber, sizeof r.a_PhoneNumber, pp_DialString);
  if (len > kLongest) return 0;
  const char* p = pp_DialString;
  std::size_t n = len;
  if (n >= 4 && (std::strncmp(p, "*31#", 4) == 0 || std::strncmp(p, "#31#", 4) == 0)) {
    r.v_ClirSelect = p[0] == '*' ? CAL_CLIR_SUPPRESS : CAL_CLIR_INVOKE;
    p += 4;
    n -= 4;
  }
  const char* pause = static_cast<const char*>(std::memchr(p, 'P', n));
  std::size_t number = n;
  if (pause != nullptr) {
    number = static_cast<std::size_t>(pause - p);
    const std::size_t behind = n - number - 1;
    if (behind >= CAL_DTMF_SIZE) return 0;  // at most 42 characters behind the pause
    std::size_t w = 0;
    for (std::size_t i = 0; i < behind; ++i)
      if (pause[1 + i] != '/') r.a_DTMFBuffer[w++] = pause[1 + i];
    r.a_DTMFBuffer[w] = '\0';
  }
  if (number == 0) return 0;
  const std::size_t most = p[0] == '+' ? 41 : 40;
  if (number > most) return 0;
  std::memcpy(r.a_PhoneNumber, p, number);
  r.a_PhoneNumber[number] = '\0';
  return 1;
}
}  // namespace

bool cal4_10CheckWaitCallOnlyExist() {
  bool waiting = false;
  for (const t_CallTrackElement& r : ga_CallTrack) {
    if (!Speech(r)) continue;
    if (r.v_State == CALL_MT_WAITING_STATE || r.v_State == CALL_WAITING_STATE)
      waiting = true;
    else if (r.v_State != CALL_IDLE_STATE)
      return false;
  }
  return waiting;
}

void cal4_11SetWaitCallToIncoming() {
  const u8 w = cal4_2GetCallId(CALL_MT_WAITING_STATE);
  if (ga_CallTrack[w].v_State == CALL_MT_WAITING_STATE) {
    cal4_5SetCallEntryState(w, CALL_MT_SETUP_STATE);
    return;
  }
  const u8 a = cal4_2GetCallId(CALL_WAITING_STATE);
  if (ga_CallTrack[a].v_State != CALL_WAITING_STATE) return;
  cal4_5SetCallEntryState(a, CALL_MT_ALERT_STATE);
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(ga_CallTrack[a].a_PhoneNumber);
}

u8 cal4_12SetCallPresentCondition() {
  const bool a = SpeechIn(CALL_ACTIVE_STATE), h = SpeechIn(CALL_ONHOLD_STATE), ma = SpeechIn(CALL_MPTYACTIVE_STATE),
             mh = SpeechIn(CALL_MPTYONHOLD_STATE), w = SpeechIn(CALL_WAITING_STATE);
  u8 code = 15;
  if (a) {
    if (h)
      code = w ? 5 : 2;
    else if (mh)
      code = w ? 13 : 9;
    else
      code = w ? 3 : 0;
  } else if (ma) {
    code = h ? (w ? 12 : 8) : (w ? 10 : 6);
  } else if (mh) {
    code = w ? 11 : 7;
  } else if (h) {
    code = w ? 4 : 1;
  }
  gv_CallPresentCondition = code;
  return code;
}

u8 cal4_13ParseInCallSS(const char* pp_String) {
  if (pp_String == nullptr || pp_String[0] == '\0') return 1;
  const char c = pp_String[0];
  if (pp_String[1] == '\0') {
    switch (c) {
      case '0':
        return 2;
      case '1':
        return 3;
      case '2':
        return 5;
      case '3':
        return 7;
      case '4':
        return 8;
      default:
        return 0;
    }
  }
  if (pp_String[2] == '\0' && (c == '1' || c == '2') && pp_String[1] > '0' && pp_String[1] < '8')
    return c == '1' ? 4 : 6;
  return 0;
}

bool cal4_14DTMFDigitsStored() {
  return cal4_1IsValidCallId(gv_OperCallId) && ga_CallTrack[gv_OperCallId].a_DTMFBuffer[0] != '\0';
}

bool cal4_15CheckAudioPathStatus(u8 vp_Status) {
  return cal4_1IsValidCallId(gv_OperCallId) && ga_CallTrack[gv_OperCallId].v_AudioPathStatus == vp_Status;
}

// Octet 3 of a bearer capability (3GPP TS 24.008 10.5.4.5): coding standard (0x10) and transfer
// mode (0x08) clear, information transfer capability speech (0) or auxiliary speech (6).
bool cal4_16CheckBC(const t_upv_Bc* pp_Bc) {
  if (pp_Bc == nullptr || pp_Bc->v_Length == 0) return true;
  const u8 o3 = pp_Bc->a_Contents[0];
  const u8 itc = o3 & 0x07;
  return (o3 & 0x18) == 0 && (itc == 0 || itc == 6);
}

u8 cal4_17SetBCList(const t_upv_BcList* pp_List) {
  if (pp_List == nullptr) return 0;
  const bool first = pp_List->s_BcList1.v_Length != 0, second = pp_List->s_BcList2.v_Length != 0;
  if (!first && !second) return 0;
  if (first && cal4_16CheckBC(&pp_List->s_BcList1) && (!second || cal4_16CheckBC(&pp_List->s_BcList2))) return 1;
  return 3;
}

u8 cal_CallInfoOf(u8 vp_BcParse, const t_upv_Bc& sp_First) {
  if (vp_BcParse == 0 || vp_BcParse == 1) return CALL_INFO_SPEECH;
  const u8 itc = sp_First.v_Length != 0 ? (sp_First.a_Contents[0] & 0x07) : 0;
  if (itc == 1 || itc == 2) return CALL_INFO_DATA;
  if (itc == 3) return CALL_INFO_FAX;
  return CALL_INFO_NONE;
}

void cal4_18SetCauseTone(u8 vp_CauseSelect, u8 vp_Cause) {
  u8 tone = 3;
  if (vp_CauseSelect == SPC_SELECT_CC) {
    switch (vp_Cause) {
      case 1:
      case 28:
      case 42:
      case 44:
      case 47:
        tone = 2;
        break;
      case 3:
      case 18:
      case 19:
      case 22:
      case 27:
      case 29:
      case 38:
      case 41:
      case 50:
      case 68:
      case 87:
        tone = 0;
        break;
      case 17:
        tone = 1;
        break;
      default:
        break;
    }
  }
  gv_DisconnectTone = tone;
}

u8 cal4_19SetLEDState() {
  if (cal4_3IsCallInState(CALL_WAITING_STATE) || cal4_3IsCallInState(CALL_MT_ALERT_STATE)) return 2;
  for (u8 s : {CALL_MO_SETUP_STATE, CALL_ACTIVE_STATE, CALL_ONHOLD_STATE, CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE})
    if (cal4_3IsCallInState(s)) return 0;
  return 1;
}

void cal4_20StoreRxMsgInfo(u16 vp_Operation, u8 vp_Id) {
  gs_LastMsg.v_MsgType = vp_Operation;
  gs_LastMsg.v_CallIdLastMsg = vp_Id;
  if (!cal4_1IsValidCallId(vp_Id)) return;
  const t_CallTrackElement& r = ga_CallTrack[vp_Id];
  gs_LastMsg.v_InitiatedBy = r.v_InitiatedBy;
  gs_LastMsg.v_CallState = r.v_State;
  gs_LastMsg.v_CallInfo = r.v_CallInfo;
  gs_LastMsg.v_call_setup_appx = r.v_call_setup_appx;
}

u8 cal4_21CallEndFlagCallsCount() {
  u8 n = 0;
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (r.v_EndAllCalls) ++n;
  return n;
}

void cal4_22WriteCallHist(u8 vp_CauseSelect, u8 vp_Cause) {
  gv_CallHistIndex = gv_CallHistIndex >= 2 ? 0 : gv_CallHistIndex + 1;
  if (gv_CallHistIndex == gv_CallHistMax) gv_CallHistMax = gv_CallHistIndex + 1;
  t_CallHistLog& e = ga_CallHist[gv_CallHistIndex];
  e.v_CauseSelect = vp_CauseSelect;
  e.v_Cause = vp_Cause;
  Time_t t = {};
  RtcGetTime(&t);
  e.time = {t.seconds, t.mins, t.hrs, t.hrs_12_24, t.hrs_AM_PM};
}

u8 cal4_24GetLineId() {
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (r.v_State == CALL_MT_ALERT_STATE) return r.v_LineId;
  return 0;
}

u8 cal4_25GetDtmfString(u8 vp_Index) {
  if (!cal4_1IsValidCallId(gv_OperCallId) || vp_Index >= CAL_DTMF_SIZE) return 14;
  const t_CallTrackElement& r = ga_CallTrack[gv_OperCallId];
  char c = r.a_DTMFBuffer[vp_Index];
  if (c == '\0') return 14;  // DTMF_DIGIT_NULL
  if (c == '-') {
    c = r.a_DTMFBuffer_RealValue[vp_Index];
    if (c >= '1' && c <= '9') return static_cast<u8>(c - '0');
    if (c == '0') return 10;
    return vp_Index;
  }
  if (c >= '1' && c <= '9') return static_cast<u8>(c - '0');
  switch (c) {
    case '0':
      return 10;
    case '*':
      return 11;
    case '#':
      return 12;
    case 'P':
    case 'p':
      return 13;  // DTMF_DIGIT_PAUSE
    default:
      return vp_Index;
  }
}

u8 cal4_26AlertIndReceived() { return gv_CallProgress_Or_AlertIndReceived; }

bool cal4_27CheckRetryNeed(u8 vp_CauseSelect, u8 vp_Cause) { return vp_CauseSelect == 65 && vp_Cause == 43; }

void cal4_30CliShowMode(u8 vp_Mode) { gv_CallShiftFlag = vp_Mode; }

bool cal4_31CheckValidPhoneNumber(char* pp_Number) {
  if (pp_Number == nullptr) return false;
  std::size_t n = strnlen(pp_Number, CAL_TEXT_SIZE);
  if (n >= CAL_TEXT_SIZE) return false;  // no end within the record
  if (n >= 3 && std::strncmp(pp_Number, "000", 3) == 0) {
    pp_Number[0] = '+';
    std::memmove(pp_Number + 1, pp_Number + 3, n - 3 + 1);
    n -= 2;
  }
  if (n == 0) return false;
  std::size_t i = pp_Number[0] == '+' ? 1 : 0;
  if (i == n) return false;  // a lone '+'
  for (; i < n; ++i)
    if (pp_Number[i] < '0' || pp_Number[i] > '9') return false;
  return true;
}

bool cal4_41IsMTCallInState() {
  return SpeechIn(CALL_MT_SETUP_STATE) || SpeechIn(CALL_MT_WAITING_STATE) || SpeechIn(CALL_MT_ALERT_STATE);
}

u8 cal4_42CheckEmergencyCall() { return gv_CheckEmergNum; }

bool cal4_43IsCallInStateLcdOn() {
  return cal4_3IsCallInState(CALL_WAITING_STATE) || cal4_3IsCallInState(CALL_MO_SETUP_STATE) ||
         cal4_3IsCallInState(CALL_MT_ALERT_STATE);
}

u8 cal4_44IsSOSMessageAutoAnswer() { return auto_answer; }

bool GetFindCallAppID(u8 vp_AppId) {
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (r.v_call_setup_appx == vp_AppId) return true;
  return false;
}

u8 GetCurrentCallAppID() {
  return cal4_1IsValidCallId(gv_CurrentCallId) ? ga_CallTrack[gv_CurrentCallId].v_call_setup_appx : 0;
}
