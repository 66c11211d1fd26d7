// AT parser: the supervisors' and drivers' answers to the commands that wait
// for them (the parser in SpvWait), and the network's unsolicited reports.
//
// A command that asks a supervisor keeps the request's operation type; only
// that request's confirmation or error ends it, and anything else that comes
// is released. An answer ends the command with its information text and
// result; the rest of the command line then runs.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "atpctm.h"
#include "dcmi.h"
#include "dsm.h"
#include "hcl.h"
#include "pppsi.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvcomi.h"
#include "spvdiri.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvseci.h"
#include "upv0fct.h"

namespace {

constexpr u16 k_Kernel = sizeof(t_MsgHeader);
u16 v_atp_WaitOp = 0;  // the request whose answer the waiting command takes (0: none)
// How long a command waits for its answer: longer than any network search of the stack, so
// that only an answer that never comes ends the command.
constexpr u32 k_SpvWaitTicks = 19500;  // 180 s

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }
bool CommandIs(const char* pp_Name) { return !std::strcmp(Cmd().a_Command, pp_Name); }

// The body of a message: the clock's (a driver), the data call manager's and the PPP server's
// behind the kernel header, the others by their operation type.
const u8* Body(const t_MsgHeader* m, u16* pp_Len) {
  const u16 v_Family = m->v_OperationType & 0xFF00;
  if (v_Family == (MOBI_CLK_TIME_DATE_REQ & 0xFF00) || v_Family == (MAPI_DCM_START_TRANSACTION_REQ & 0xFF00) ||
      v_Family == (PPP_OPEN_REQ & 0xFF00)) {
    *pp_Len = m->v_Length > k_Kernel ? static_cast<u16>(m->v_Length - k_Kernel) : 0;
    return reinterpret_cast<const u8*>(m) + k_Kernel;
  }
  *pp_Len = upv_BodyLen(m);
  return upv_Body(m);
}

bool CurrentStateIsData() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  return s == a_atp_Data;
}

u8 CmeOf(const u8* b, u16 n) { return atp5_117ReturnCMEError(n >= 2 ? atp1_116ExtractCMEError(b[0], b[1]) : 100); }

// ---- The registration ----------------------------------------------------------------------
// Keeps what a registration report says; true when the 27.007 state changed.
bool KeepRegistration(const u8* b, u16 n) {
  if (n < offsetof(t_spn_AppiRegistrationCnf, v_RoamingValue) + 1) return false;
  t_spn_AppiRegistrationCnf r;
  std::memcpy(&r, b, offsetof(t_spn_AppiRegistrationCnf, v_RoamingValue) + 1);
  const u8 v_Before = v_atp_CREGstat;
  const u8 s = r.v_RegState;
  // The cell the handset is camped on, also when only the packet domain is registered (a
  // network without circuit-switched service): +CGREG's <lac> and <ci> (27.007 10.1.20).
  if (r.v_LacIdentity != SPN_NO_LAC && r.v_LacIdentity != SPN_NONE && s < SPN_STATE_RADIO_OFF) {
    v_atp_LacIdentity = r.v_LacIdentity;
    v_atp_CellIdentity = r.v_CellIdentity;
  }
  if (s == 2 || (s >= 4 && s < SPN_STATE_RADIO_OFF)) {
    v_atp_CREGstat = r.v_RoamingValue != 0 ? 5 : 1;
    v_atp_LacIdentity = r.v_LacIdentity;
    v_atp_CellIdentity = r.v_CellIdentity;
    v_atp_VisitedMcc = r.v_MccValue;
    v_atp_VisitedMnc = r.v_MncValue;
  } else {
    v_atp_CREGstat = s == 3 ? 4 : 0;
    if (s != 3) v_atp_VisitedMcc = v_atp_VisitedMnc = 0xFFFF;
  }
  return v_atp_CREGstat != v_Before;
}

// The unsolicited "+CREG: stat[,...]" when +CREG asks for it.
void ReportRegistration() {
  if (atp_CregN() == 0) return;
  atp_SendUpTo(atp3_28CregLine(a_atp_Result, false));
}

// The state of one code in the security supervisor's list {count, spare, t_spe_PinStatus...}, read
// only as far as the message goes; 0 when the code is not listed.
u8 ListedPinState(const u8* b, u16 n, u8 vp_Id) {
  if (n < 2) return 0;
  const u8 v_Nb = b[0] < SPE_MAX_PINS ? b[0] : SPE_MAX_PINS;
  for (u8 i = 0; i < v_Nb && 2 + (i + 1) * sizeof(t_spe_PinStatus) <= n; ++i) {
    const u8* e = b + 2 + i * sizeof(t_spe_PinStatus);
    if (e[0] == vp_Id) return e[1];
  }
  return 0;
}

// ---- Answers ------------------------------------------------------------------------------------
t_RtkState PinStatusCnf(const u8* b, u16 n) {
  if (n < 2) return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  if (const u8 s = ListedPinState(b, n, SPE_CHV1)) v_atp_Pin1Status = s;
  if (const u8 s = ListedPinState(b, n, SPE_CHV2)) v_atp_Pin2Status = s;
  const bool v_Pin1Blocked = v_atp_Pin1Status == SPE_BLOCKED, v_Pin2Blocked = v_atp_Pin2Status == SPE_BLOCKED;
  if (Cmd().v_CommandType == ATP_FORM_READ) {
    const char* t = nullptr;
    if (v_Pin1Blocked)
      t = "SIM PUK";
    else if (v_Pin2Blocked && v_atp_AddCpinInfo == 17)
      t = "SIM PUK2";
    else if (v_atp_AddCpinInfo == 17 && v_atp_Pin2Status == SPE_ENABLED && v_atp_Password2Status == 1)
      t = "SIM PIN2";
    else if (v_atp_Pin1Status == SPE_ENABLED && v_atp_Password1Status == 1)
      t = "SIM PIN";
    else if (v_atp_Pin1Status == SPE_ENABLED || v_atp_Pin1Status == SPE_DISABLED)
      t = "READY";
    if (t == nullptr) return atp6_EndSpvCommand(ATP_ERROR);
    atp_ExtendedAnswer(t);
    return atp6_EndSpvCommand(ATP_OK);
  }
  // The set form: a new code unblocks, one code is the awaited PIN.
  if (a_atp_CpinNewCode[0] != 0) {
    if (!v_Pin1Blocked && !v_Pin2Blocked) return atp6_EndSpvCommand(atp5_117ReturnCMEError(3));
    atp5_206SendCPINUnblockReq();
    return nullptr;
  }
  if (v_Pin1Blocked) return atp6_EndSpvCommand(atp5_117ReturnCMEError(12));
  if (v_Pin2Blocked && v_atp_AddCpinInfo == 17) return atp6_EndSpvCommand(atp5_117ReturnCMEError(18));
  const bool v_Pin1Awaited = v_atp_Pin1Status == SPE_ENABLED && v_atp_Password1Status == 1;
  const bool v_Pin2Awaited = v_atp_Pin2Status == SPE_ENABLED && v_atp_Password2Status == 1 && v_atp_AddCpinInfo == 17;
  if (!v_Pin1Awaited && !v_Pin2Awaited) return atp6_EndSpvCommand(atp5_117ReturnCMEError(3));
  atp5_205SendCPINVerifyReq();
  return nullptr;
}

t_RtkState PinCodeAnswer(const t_MsgHeader* m, const u8* b, u16 n) {
  const bool v_Ok = (m->v_OperationType & 7) == 1;
  // Either way the entered codes are no longer needed.
  std::memset(a_atp_CpinCode, 0, sizeof a_atp_CpinCode);
  std::memset(a_atp_CpinNewCode, 0, sizeof a_atp_CpinNewCode);
  if (v_Ok) {
    const u8 id = n > 0 ? b[0] : 0;
    if (id == SPE_CHV1 || id == SPE_UNBLOCK_CHV1) v_atp_Password1Status = 0;
    if (id == SPE_CHV2 || id == SPE_UNBLOCK_CHV2) v_atp_Password2Status = 0;
    if (n > 1 && (id == SPE_CHV1 || id == SPE_UNBLOCK_CHV1)) v_atp_Pin1Status = b[1];
    return atp6_EndSpvCommand(ATP_OK);
  }
  if (n > 3 && (b[2] == SPE_CHV1 || b[2] == SPE_UNBLOCK_CHV1)) v_atp_Pin1Status = b[3];
  if (n > 3 && (b[2] == SPE_CHV2 || b[2] == SPE_UNBLOCK_CHV2)) v_atp_Pin2Status = b[3];
  return atp6_EndSpvCommand(atp5_117ReturnCMEError(16));
}

t_RtkState AvailablePlmnCnf(const u8* b, u16 n) {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  t_spn_AppiAvailablePlmnCnf c{};
  std::memcpy(&c, b, n < sizeof c ? n : sizeof c);
  const u8 v_Nb = c.v_NbPlmn < SPN_MAX_AVAILABLE_PLMN ? c.v_NbPlmn : SPN_MAX_AVAILABLE_PLMN;
  for (u8 i = 0; i < v_Nb; ++i) {
    const t_spn_AvailPlmn& p = c.a_Plmn[i];
    u8 v_Stat = p.v_Status == 1 ? 1 : 3;
    char a_Digits[7], a_Current[7], t[32];
    atp_PlmnDigits(p.v_Mcc, p.v_Mnc, a_Digits);
    // The registered network by its digits (27.007 7.3 <stat> 2), whatever word form carries them.
    if (v_atp_VisitedMcc != 0xFFFF && (v_atp_CREGstat == 1 || v_atp_CREGstat == 5)) {
      atp_PlmnDigits(v_atp_VisitedMcc, v_atp_VisitedMnc, a_Current);
      if (std::strcmp(a_Digits, a_Current) == 0) v_Stat = 2;
    }
    std::snprintf(t, sizeof t, "%s(%u,\"\",\"\",\"%s\")", i ? "," : "", v_Stat, a_Digits);
    w = atp_AddText(w, t);
  }
  // The modes and formats the set form takes (27.007).
  w = atp_AddText(w, ",,(0,1,3,4),(0,2)");
  atp_SendUpTo(atp3_215AddCRLF(w));
  return atp6_EndSpvCommand(ATP_OK);
}

t_RtkState PapStatusCnf(const u8* b, u16 n) {
  if (n < sizeof(t_spp_StatusCnf)) return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  t_spp_StatusCnf s;
  std::memcpy(&s, b, sizeof s);
  char t[16];
  if (CommandIs("CSQ")) {
    const unsigned rssi = s.v_FieldStrength == 255 ? 99 : (s.v_FieldStrength / 2 > 31 ? 31 : s.v_FieldStrength / 2);
    std::snprintf(t, sizeof t, "%u,99", rssi);
  } else if (s.v_BatLevel == 255) {
    std::snprintf(t, sizeof t, "3,0");
  } else {
    const unsigned bcl = s.v_BatLevel * 5u > 100 ? 100 : s.v_BatLevel * 5u;
    std::snprintf(t, sizeof t, "%u,%u", s.v_InCharge != 0 ? 1u : 0u, bcl);
  }
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}

t_RtkState ClockCnf(const u8* b, u16 n) {
  if (n < sizeof(t_clk_TimeDateCnf)) return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  t_clk_TimeDateCnf c;
  std::memcpy(&c, b, sizeof c);
  char t[32];
  std::snprintf(
      t, sizeof t, "\"%02u/%02u/%02u,%02u:%02u:00%c%02u\"", static_cast<unsigned>(c.s_DateTime.v_YearBitField % 100),
      static_cast<unsigned>(c.s_DateTime.v_MonthBitField), static_cast<unsigned>(c.s_DateTime.v_DayBitField),
      static_cast<unsigned>(c.s_DateTime.v_HourBitField), static_cast<unsigned>(c.s_DateTime.v_MinutesBitField),
      c.s_TimeZone.v_Sign ? '-' : '+', static_cast<unsigned>(c.s_TimeZone.v_Value));
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}

t_RtkState RegistrationErr(const u8* b, u16 n) {
  if (atp_Field(ATP_BLK_BITFIELDS2, 10, 1) == 1) {
    // +COPS=4: the manual choice failed, the automatic one follows.
    atp_SetField(ATP_BLK_BITFIELDS2, 10, 1, 0);
    const u8 r[5] = {0xFF, 0x00, 0xFF, 0x00, 0};
    v_atp_CopsMode = 0;
    atp6_AskSpv(PROCESS_SPN, APPI_NET_REGISTRATION_REQ, r, sizeof r);
    return nullptr;
  }
  v_atp_CREGstat = 3;
  return atp6_EndSpvCommand(CmeOf(b, n));
}

}  // namespace

// ---- Waiting ------------------------------------------------------------------------------------
// The supervisor whose last request from the PC has had no answer yet (0 none): one that is
// not ready keeps (saves) what it cannot serve, so another request would only pile up in its
// queue. While the command waits nothing else is asked of it; once the command's time limit
// has ended the command (`atp6_SpvTimeout`) the next request is sent again: a limit that left
// every later request refused would cut the PC off that supervisor's services for good (the
// user interface serves the organiser, the call logs and the files alike, so one request its
// stand-in leaves unanswered would shut out all of them). A late answer then either comes in
// Idle (released) or is not what the next command waits for (released), or is the same
// operation, taken as its answer: the answers of these requests (lists, records, settings,
// states) hold no resource. Only the call supervisor stays refused until it answers: a call's
// late confirmation names a call to release.
u8 v_atp_UnansweredSpv = 0;

u8 atp6_AskSpv(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  // The handset's message store answers only once its file is loaded (until then a slot it has
  // not read may hold a message): 27.005's 314, the PC asks again.
  const bool me_store = vp_Op == APPI_SMS_MESTATUS_MSG_LIST_REQ || vp_Op == APPI_SMS_MEREAD_MSG_REQ ||
                        vp_Op == APPI_SMS_MESAVE_MSG_REQ || vp_Op == APPI_SMS_MEDELETE_MSG_REQ;
  if (vp_To == PROCESS_MMI && me_store && !sms3_72InitDone()) return atp5_119ReturnCMSError(314);
  if (vp_To != 0 && vp_To == v_atp_UnansweredSpv)
    return (vp_Op >> 8) == (APPI_SMS_READ_MSG_REQ >> 8) ? atp5_119ReturnCMSError(500) : atp5_117ReturnCMEError(100);
  atp_SendAppi(vp_To, vp_Op, pp_Body, vp_Len);
  v_atp_UnansweredSpv = vp_To;
  v_atp_WaitOp = vp_Op;
  atp_StartTimer(MAPI_ATPCTM_COMPLETION_TIMER, k_SpvWaitTicks);
  v_atp_ReturnState = ATP_RETURN_SPV_WAIT;
  return ATP_OK;
}
u8 atp6_AskDriver(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, vp_To, 0, vp_Op, atp_NewMsg(k_Kernel, pp_Body, vp_Len));
  v_atp_WaitOp = vp_Op;
  atp_StartTimer(MAPI_ATPCTM_COMPLETION_TIMER, k_SpvWaitTicks);
  v_atp_ReturnState = ATP_RETURN_SPV_WAIT;
  return ATP_OK;
}

// A new parser instance: the supervisors started again with it, so no request of an earlier one
// is still awaited (one kept unanswered would refuse the PC's requests to its supervisor for good).
void atp6_Forget() {
  v_atp_WaitOp = 0;
  v_atp_UnansweredSpv = 0;
}

bool atp6_WaitsFor(u16 vp_Op) { return v_atp_WaitOp != 0 && v_atp_WaitOp == vp_Op; }
void atp6_WaitFor(u16 vp_Op, u32 vp_Ticks) {
  v_atp_WaitOp = vp_Op;
  atp_StartTimer(MAPI_ATPCTM_COMPLETION_TIMER, vp_Ticks);
}

void atp6_StopWait() {
  v_atp_WaitOp = 0;
  atp_StopTimer(MAPI_ATPCTM_COMPLETION_TIMER);
}

t_RtkState atp6_EndSpvCommand(u8 vp_Result) {
  v_atp_WaitOp = 0;
  atp_StopTimer(MAPI_ATPCTM_COMPLETION_TIMER);
  u8 r = vp_Result, v_Type = v_atp_ErrorType;
  v_atp_ReturnState = ATP_RETURN_STAY;
  if (r == ATP_OK || r == ATP_NOTHING_TO_PRINT) {
    r = atp2_ContinueLine();
    v_Type = v_atp_ErrorType;
  }
  v_atp_Result = r;
  if (v_atp_ReturnState == ATP_RETURN_STAY && r != ATP_NOTHING_TO_PRINT) atp1_102SendResult(r, v_Type);
  return atp_StateAfterLine(r);
}

// The answers in SpvWait: the waiting request's confirmation or error.
t_RtkState atp6_SpvAnswer(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u16 op = m->v_OperationType;
  if (Rtk_IdentityProcess(m->s_Transmitter) == v_atp_UnansweredSpv) v_atp_UnansweredSpv = 0;
  if (v_atp_WaitOp == 0 || (op & ~7u) != v_atp_WaitOp) {
    // Not what the command waits for: a registration report and the sessions' reports are
    // still kept; the network's release of the PC's call ends the command.
    atp11_SessionReportInWait(m);
    if (op == APPI_CALL_MO_CONNECT_IND) {
      u16 n = 0;
      const u8* b = Body(m, &n);
      atp12_MoConnectInd(b, n);
    }
    u8 v_End = ATP_NO_CARRIER;
    if (op == APPI_CALL_ASYNC_DISCONNECT_IND && [&] {
          u16 n = 0;
          const u8* b = Body(m, &n);
          return atp12_CallEnded(op, b, n, &v_End);
        }()) {
      if (CurrentStateIsData()) atp12_SetPath(ATP_PATH_COMMAND);
      // The network's release crossed a hang-up: the call is gone, the hang-up done (OK).
      if (CommandIs("H") || CommandIs("CHUP")) v_End = ATP_OK;
      return atp6_EndSpvCommand(v_End);
    }
    if (op == APPI_NET_REGISTRATION_IND || op == APPI_NET_NO_REGISTRATION_IND) {
      u16 n = 0;
      const u8* b = Body(m, &n);
      if (op == APPI_NET_NO_REGISTRATION_IND)
        v_atp_CREGstat = 3;
      else
        KeepRegistration(b, n);
    }
    return nullptr;
  }
  u16 n = 0;
  const u8* b = Body(m, &n);
  const bool v_Err = (op & 7) == 2;
  if (atp13_IsOrgAnswer(op)) return atp13_OrgAnswer(op, b, n);
  if (atp14_IsFileAnswer(op)) return atp14_FileAnswer(op, b, n);
  switch (op) {
    case 0x3AE0:  // MOBI_HBAT_SEND_AT_BATTERY_CNF: the battery driver's lines went to the PC
      return atp6_EndSpvCommand(ATP_OK);
    case APPI_SEC_PIN_STATUS_CNF:
      return PinStatusCnf(b, n);
    case APPI_SEC_PIN_VERIFY_CNF:
    case APPI_SEC_PIN_VERIFY_ERR:
    case APPI_SEC_PIN_UNBLOCK_CNF:
    case APPI_SEC_PIN_UNBLOCK_ERR:
      return PinCodeAnswer(m, b, n);
    case APPI_NET_REGISTRATION_CNF:
      KeepRegistration(b, n);
      return atp6_EndSpvCommand(ATP_OK);
    case APPI_NET_REGISTRATION_ERR:
      return RegistrationErr(b, n);
    case APPI_NET_AVAILABLE_PLMN_CNF:
      return AvailablePlmnCnf(b, n);
    case APPI_PAP_BAT_FIELD_STATUS_CNF:
      return PapStatusCnf(b, n);
    case MOBI_CLK_TIME_DATE_CNF:
      return ClockCnf(b, n);
    case APPI_NET_GPRS_SWITCH_CLASS_CNF:
      return atp11_SwitchClassAnswer(b, n);
    case APPI_NET_GPRS_SWITCH_CLASS_ERR:
      return atp11_SwitchClassError(CmeOf(b, n));
    case MAPI_DCM_START_TRANSACTION_CNF:
    case MAPI_DCM_START_TRANSACTION_ERR:
    case MAPI_DCM_STOP_TRANSACTION_CNF:
    case MAPI_DCM_STOP_TRANSACTION_ERR:
      return atp11_DcmAnswer(op, b, n);
    case PPP_CLOSE_CNF:
    case PPP_CLOSE_IND:
      return atp11_PppCloseAnswer(b, n);
    case MOBI_CLK_TIME_DATE_SETUP_CNF:
    case APPI_NET_RESTART_CNF:
      return atp6_EndSpvCommand(ATP_OK);
    case APPI_CALL_MO_SETUP_CNF:
      return atp12_SetupCnf(b, n);
    case APPI_CALL_ANSWER_CNF:
    case APPI_CALL_ANSWER_ERR:
      return atp12_AnswerCnf(v_Err, b, n);
    case APPI_CALL_MO_SETUP_ERR:
      return atp12_SetupErr(b, n);
    case DSM_CONNECT_IND:
      return atp12_DsmConnect();
    case APPI_CALL_DISCONNECT_CNF:
    case APPI_CALL_DISCONNECT_IND:
    case APPI_CALL_DISCONNECT_ERR: {
      // The PC's own call: its end is the command's result.
      u8 v_End = ATP_NO_CARRIER;
      if (op != APPI_CALL_DISCONNECT_ERR && atp12_CallEnded(op, b, n, &v_End)) {
        // A hang-up waits: the call gone is its success, whichever side asked the release
        // first (a data or fax call's link may end before the call): V.250 6.3.6, OK.
        if (CommandIs("H") || CommandIs("CHUP")) v_End = ATP_OK;
        if (v_End != ATP_OK) {
          if (CurrentStateIsData()) atp12_SetPath(ATP_PATH_COMMAND);
          return atp6_EndSpvCommand(v_End);
        }
      }
      // A call whose state allows no release stays: the hang-up fails. (A set-up that got its
      // call id before its cancellation arrived is asked again under that id.)
      if (op == APPI_CALL_DISCONNECT_ERR && n >= sizeof(t_spc_AppiCallErr) &&
          b[offsetof(t_spc_AppiCallErr, v_Cause)] == SPC_CAUSE_STATE && b[offsetof(t_spc_AppiCallErr, v_CallId)] != 0)
        atp5_138ReleaseRefused();
      // The hang-up goes on with the next call.
      v_atp_ReturnState = ATP_RETURN_STAY;
      const u8 r = atp5_137DisconnectNextCSCall();
      if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
      return atp6_EndSpvCommand(r);
    }
    case APPI_SMS_STATUS_MSG_LIST_CNF:
      return atp1_44SmsStatusMsgListCnf(b, n);
    case APPI_SMS_MESTATUS_MSG_LIST_CNF:
      return atp6_83SMS_ME_StatusCnf(b, n);
    case APPI_SMS_MEREAD_MSG_CNF:
      if (CommandIs("CMSS")) return atp12_CmssMeReadCnf(b, n);
      return atp1_49SmsMeReadCnf(b, n);
    case APPI_SMS_MEDELETE_MSG_CNF:
      return atp6_SmsMeDeleteCnf(b, n);
    case APPI_SMS_MESAVE_MSG_CNF:
      return atp12_MeSaveCnf(b, n);
    case APPI_SMS_READ_MSG_CNF:
    case APPI_SMS_READ_MSG_ERR:
    case APPI_SMS_READ_MSG_PDU_CNF:
    case APPI_SMS_READ_MSG_PDU_ERR:
      if (CommandIs("CMSS")) return atp12_CmssReadCnf(b, n, v_Err);
      return atp1_49SmsReadMsgCnf(b, n, v_Err);
    case APPI_SMS_SEND_MSG_CNF:
    case APPI_SMS_SEND_MSG_ERR:
    case APPI_SMS_SEND_MSG_PDU_CNF:
    case APPI_SMS_SEND_MSG_PDU_ERR:
    case APPI_SMS_SAVE_MSG_CNF:
    case APPI_SMS_SAVE_MSG_ERR:
    case APPI_SMS_SAVE_MSG_PDU_CNF:
    case APPI_SMS_SAVE_MSG_PDU_ERR:
      return atp12_SendSaveAnswer(op, b, n);
    case APPI_SMS_DELETE_MSG_CNF:
      return atp6_EndSpvCommand(ATP_OK);
    case APPI_SMS_STATUS_MSG_LIST_ERR:
    case APPI_SMS_DELETE_MSG_ERR:
      // While PIN1 is awaited the card's store is out of reach for that reason: 27.005's 311
      // (the supervisor, whose start waits for the card, only says it is not ready).
      if (v_atp_Pin1Status == SPE_ENABLED && v_atp_Password1Status == 1)
        return atp6_EndSpvCommand(atp5_119ReturnCMSError(311));
      return atp6_EndSpvCommand(atp5_119ReturnCMSError(n >= 2 ? atp1_117ExtractCMSError(b[0], b[1]) : 500));
    case MOBI_CLK_TIME_DATE_SETUP_ERR:
      return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
    case APPI_DIR_LIST_STATUS_CNF:
      return atp1_19DirListStatusCnf(b, n);
    case APPI_DIR_LIST_STATUS_ERR:
      return atp1_20DirListStatusErr(b, n);
    case APPI_DIR_READ_CNF:
    case APPI_DIR_READ_ERR:
      return atp1_21DirReadCnf(b, n, v_Err);
    case APPI_DIR_SAVE_CNF:
    case APPI_DIR_SAVE_ERR:
    case APPI_DIR_DELETE_CNF:
    case APPI_DIR_DELETE_ERR:
      return atp1_23DirWriteAnswer(b, n, v_Err);
    case APPI_CALL_EMERGENCY_NUMBERS_CNF:
      return atp11_EmergencyCnf(b, n);
    case MAPI_SMPB_LIST_STATUS_CNF:
      return atp11_MeStatusCnf(b, n);
    case MAPI_SMPB_READ_CNF:
    case MAPI_SMPB_READ_ERR:
      return atp11_MeReadCnf(b, n, v_Err);
    case MAPI_SMPB_SAVE_CNF:
    case MAPI_SMPB_SAVE_ERR:
    case MAPI_SMPB_DELETE_CNF:
    case MAPI_SMPB_DELETE_ERR:
      return atp11_MeWriteAnswer(b, n, v_Err);
    default:
      return atp6_EndSpvCommand(v_Err ? CmeOf(b, n) : atp5_117ReturnCMEError(100));
  }
}

// No answer came: the command ends with the unknown error of its family (a late answer is
// then released), and the PC has the line again.
// An answer that comes when no command waits for it any more (its command ended at the answer
// time limit, or the link went and came back): nothing is printed for it, but its supervisor has
// answered, so the PC's requests go to it again.
t_RtkState atp6_LateAnswer(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (v_atp_UnansweredSpv != 0 && Rtk_IdentityProcess(m->s_Transmitter) == v_atp_UnansweredSpv) v_atp_UnansweredSpv = 0;
  return nullptr;
}

t_RtkState atp6_SpvTimeout(t_RtkObject*) {
  if (v_atp_WaitOp == 0) return nullptr;
  if (atp14_AwaitsQuiet()) return atp14_QuietLine();  // the PC's chunk has ended
  // A data call whose link is not through: released, NO CARRIER when it is gone.
  if (v_atp_WaitOp == (DSM_CONNECT_IND & ~7u)) return atp12_ConnectTimedOut();
  atp11_WaitTimedOut();
  atp14_Abort();  // a transfer the PC or the module left
  // Any supervisor but the call supervisor is asked again by the PC's next request (at most one
  // request a limit can pile up there; its late answer, if any, is released or taken as the
  // next answer).
  if (v_atp_UnansweredSpv != PROCESS_SPC) v_atp_UnansweredSpv = 0;
  const bool v_Message = (v_atp_WaitOp >> 8) == (APPI_SMS_READ_MSG_REQ >> 8);
  return atp6_EndSpvCommand(v_Message ? atp5_119ReturnCMSError(500) : atp5_117ReturnCMEError(100));
}

// A registration report outside a command: kept, and reported when +CREG asks.
t_RtkState atp1_27RegisterInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  u16 n = 0;
  const u8* b = Body(m, &n);
  bool v_Changed;
  if (m->v_OperationType == APPI_NET_NO_REGISTRATION_IND) {
    v_Changed = v_atp_CREGstat != 3;
    v_atp_CREGstat = 3;
    v_atp_VisitedMcc = v_atp_VisitedMnc = 0xFFFF;
  } else {
    v_Changed = KeepRegistration(b, n);
  }
  if (v_Changed) ReportRegistration();
  return nullptr;
}

// The battery and field levels the phone parameters supervisor reports: +CIND's indicators.
t_RtkState atp6_PapStatusInd(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = Body(pp_Obj->u_ReceivedObj.p_Message, &n);
  if (n < sizeof(t_spp_StatusInd)) return nullptr;
  t_spp_StatusInd s;
  std::memcpy(&s, b, sizeof s);
  if (s.v_BatLevel != 255) v_atp_BattChg = static_cast<u8>(s.v_BatLevel / 4 > 5 ? 5 : s.v_BatLevel / 4);
  // The 27.007 <rssi> (0-31) in five steps.
  const unsigned rssi = s.v_FieldStrength == 255 ? 0 : s.v_FieldStrength / 2u;
  v_atp_FieldStrength = static_cast<u8>(rssi >= 31 ? 4 : rssi * 4 / 31);
  return nullptr;
}

// The access process passes on the security supervisor's code states at the card's start: an
// enabled PIN1 is awaited (until a verification succeeds), a disabled one is not.
t_RtkState atp6_PinStatusInd(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = Body(pp_Obj->u_ReceivedObj.p_Message, &n);
  const u8 s = ListedPinState(b, n, SPE_CHV1);
  if (s == 0) return nullptr;
  v_atp_Pin1Status = s;
  v_atp_Password1Status = s == SPE_ENABLED ? 1 : 0;
  return nullptr;
}

// A code verified or unblocked by another application (the keypad's): the router passes the
// security supervisor's confirmation on as an indication {code, its state}. PIN1 or PIN2 is
// then given, so +CPIN? no longer reports it awaited.
t_RtkState atp6_PinVerifyInd(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = Body(pp_Obj->u_ReceivedObj.p_Message, &n);
  if (n < 1) return nullptr;
  const u8 id = b[0];
  if (id == SPE_CHV1 || id == SPE_UNBLOCK_CHV1) {
    v_atp_Password1Status = 0;
    if (n > 1 && b[1] != 0) v_atp_Pin1Status = b[1];
  } else if (id == SPE_CHV2 || id == SPE_UNBLOCK_CHV2) {
    v_atp_Password2Status = 0;
    if (n > 1 && b[1] != 0) v_atp_Pin2Status = b[1];
  }
  return nullptr;
}
