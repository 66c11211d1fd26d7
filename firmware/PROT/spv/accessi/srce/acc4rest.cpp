// Access process after the start: restriction checks of calls, SS strings,
// USSD strings and short messages (fixed dialling, SIM control), the
// switch-off sequence and the toolkit's REFRESH.
#include <cstring>

#include "acc_priv.h"
#include "hfd2pro.h"
#include "henif.h"
#include "rtkconf.h"
#include "upv0fct.h"
#include "upvsap.h"

extern const t_OperationDescriptor ar_acc_CheckRestrictions[];

namespace {

constexpr u8 k_CauseSelectSpv = 16;
constexpr u8 k_RestrictionLen = 168, k_NumberSpacing = 44;
constexpr u16 k_RestrictionMsg = UPV_APPI_HEADER_SIZE + 4 + k_RestrictionLen;  // 184 octets
constexpr u16 k_RestrictionErrMsg = 428;
constexpr u8 k_SvcCallControl = 75, k_SvcSmsControl = 77;
constexpr u32 k_OffGuardTicks = 5 * 217;  // about 5 s of 4.615 ms ticks
constexpr u8 k_AccTask = 11;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// ---- Restriction checks ---------------------------------------------------------------------
// The request being checked (one at a time; later ones wait in the mailbox).
struct t_acc_Restriction {
  u8 a_Msg[k_RestrictionMsg];  // the request as received, zero-filled beyond its length
  t_ProcessIdentity v_From;
  t_RtkState v_Back;  // the state to return to
  u8 v_FdnResult;
};
t_acc_Restriction s_acc_Restr{};

u8 Type() { return s_acc_Restr.a_Msg[UPV_APPI_HEADER_SIZE]; }
u8 Cmd() { return s_acc_Restr.a_Msg[UPV_APPI_HEADER_SIZE + 1]; }
u8* Data() { return s_acc_Restr.a_Msg + UPV_APPI_HEADER_SIZE + 4; }

// Whether a number (a text of at most vp_Max octets, NUL-ended or not) holds one of the characters.
bool Holds(const u8* pp_Text, u8 vp_Max, const char* pp_Chars) {
  for (u8 i = 0; i < vp_Max && pp_Text[i] != 0; ++i)
    if (std::strchr(pp_Chars, pp_Text[i]) != nullptr) return true;
  return false;
}

void AnswerCnf() {
  u8 b[k_RestrictionMsg - UPV_APPI_HEADER_SIZE];
  std::memcpy(b, s_acc_Restr.a_Msg + UPV_APPI_HEADER_SIZE, sizeof b);
  b[1] = s_acc_Restr.v_FdnResult;  // octet 13 of the message
  acc_SendAppi(Rtk_IdentityProcess(s_acc_Restr.v_From), SPV_CHECK_RESTRICTION_CNF, b, sizeof b);
}
void AnswerErr(u8 vp_CauseSelect, u8 vp_Cause) {
  u8 b[k_RestrictionErrMsg - UPV_APPI_HEADER_SIZE] = {};
  b[0] = vp_CauseSelect, b[1] = vp_Cause, b[2] = Type();
  std::memcpy(b + 3, Data(), k_RestrictionLen);
  b[4 + k_RestrictionLen] = 4;  // an empty alpha identifier {presence 0, alphabet 4}
  acc_SendAppi(Rtk_IdentityProcess(s_acc_Restr.v_From), SPV_CHECK_RESTRICTION_ERR, b, sizeof b);
}

// SIM control of the request (GSM 11.14 9): to the toolkit when the card offers it.
bool ForwardToStk() {
  const u8 type = Type(), cmd = Cmd();
  const bool cc = upv1_GetActivation(k_SvcCallControl) == 2, smsc = upv1_GetActivation(k_SvcSmsControl) == 2;
  bool ask = false;
  if ((cmd & 1) != 0) ask = type == 3 ? smsc : cc;
  if ((cmd & 8) != 0 && type == 0 && cc) ask = true;
  if (!ask) return false;
  u8 b[k_RestrictionMsg - UPV_APPI_HEADER_SIZE];
  std::memcpy(b, s_acc_Restr.a_Msg + UPV_APPI_HEADER_SIZE, sizeof b);
  acc_SendAppi(PROCESS_STK, APPI_ACC_CTRL_BY_SIM_IND, b, sizeof b);
  return true;
}

t_RtkState Finish() {
  if (!ForwardToStk()) {
    AnswerCnf();
    return s_acc_Restr.v_Back;
  }
  return nullptr;
}

}  // namespace

t_RtkState acc4_10CheckRestrictions(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  std::memset(&s_acc_Restr, 0, sizeof s_acc_Restr);
  const u16 n = m->v_Length < k_RestrictionMsg ? m->v_Length : k_RestrictionMsg;
  std::memcpy(s_acc_Restr.a_Msg, m, n);
  s_acc_Restr.v_From = m->s_Transmitter;
  s_acc_Restr.v_Back = v_acc_Step == ACC_ST_IDLE || v_acc_Step == ACC_ST_BLOCKED ? ar_acc_Idle : ar_acc_Busy;
  const u8 type = Type();
  const u8 from = Rtk_IdentityProcess(m->s_Transmitter);
  // Numbers the network cannot dial: a wild card, and in a short message a pause or a wait.
  if (type == 3) {
    if (Holds(Data(), k_NumberSpacing, "?PW") || Holds(Data() + k_NumberSpacing, k_NumberSpacing, "?PW")) {
      AnswerErr(k_CauseSelectSpv, 8);
      return nullptr;
    }
  } else if (type <= 1 && Holds(Data(), k_NumberSpacing, "?")) {
    AnswerErr(k_CauseSelectSpv, 8);
    return nullptr;
  }
  if (type > 3) {
    AnswerErr(k_CauseSelectSpv, 1);
    return nullptr;
  }
  if (v_acc_RegistrationState != 2 && v_acc_RegistrationState != 3 && from != PROCESS_SPG) {
    AnswerErr(k_CauseSelectSpv, 9);
    return nullptr;
  }
  // Fixed dialling: every request while it is on (the toolkit's own excepted, GSM 11.14 6.4.13),
  // the GPRS context supervisor's only when block 0x0F5C asks for it.
  bool fdn = (Cmd() & 2) != 0 || upv1_11FdnRestrictedMode();
  const bool toolkit =
      (Cmd() & ACC_RESTRICTION_TOOLKIT) != 0 && (from == PROCESS_SPC || from == PROCESS_SPM || from == PROCESS_SPS);
  if (from == PROCESS_STK || toolkit) fdn = false;
  if (from == PROCESS_SPG) {
    const u8* b = acc_Block(0x0F5C);
    fdn = b != nullptr && b[0] != 0 && upv1_11FdnRestrictedMode();
  }
  if (fdn) {
    acc_SendAppi(PROCESS_SPD, SPV_DIR_CHECK_PHONE_NUMBER_REQ, s_acc_Restr.a_Msg + UPV_APPI_HEADER_SIZE,
                 k_RestrictionMsg - UPV_APPI_HEADER_SIZE);
    return ar_acc_CheckRestrictions;
  }
  t_RtkState next = Finish();
  return next == nullptr ? ar_acc_CheckRestrictions : next;
}

t_RtkState acc4_11DirCheckAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE;
  const u16 n = m->v_Length > UPV_APPI_HEADER_SIZE ? static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE) : 0;
  if (m->v_OperationType == SPV_DIR_CHECK_PHONE_NUMBER_ERR) {
    AnswerErr(n >= 1 ? b[0] : k_CauseSelectSpv, n >= 2 ? b[1] : 0);
    return s_acc_Restr.v_Back;
  }
  s_acc_Restr.v_FdnResult = n >= 2 ? b[1] : 0;
  t_RtkState next = Finish();
  return next;
}

t_RtkState acc4_12StkAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (m->v_OperationType == APPI_ACC_CTRL_BY_SIM_RJT) {
    // The toolkit's decision goes to the requester as it is: cause select and cause (not
    // allowed, modified, or the card's answer unusable), the type and data the card gave, its
    // alpha identifier.
    const u16 n = upv_BodyLen(m);
    if (n < 3) {
      AnswerErr(k_CauseSelectSpv, 7);
      return s_acc_Restr.v_Back;
    }
    u8 b[k_RestrictionErrMsg - UPV_APPI_HEADER_SIZE] = {};
    std::memcpy(b, upv_Body(m), n < sizeof b ? n : sizeof b);
    acc_SendAppi(Rtk_IdentityProcess(s_acc_Restr.v_From), SPV_CHECK_RESTRICTION_ERR, b, sizeof b);
    return s_acc_Restr.v_Back;
  }
  // The toolkit's possibly changed request.
  const u16 n = m->v_Length < k_RestrictionMsg ? m->v_Length : k_RestrictionMsg;
  if (n > UPV_APPI_HEADER_SIZE + 4)
    std::memcpy(s_acc_Restr.a_Msg + UPV_APPI_HEADER_SIZE + 4, reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE + 4,
                n - UPV_APPI_HEADER_SIZE - 4);
  AnswerCnf();
  return s_acc_Restr.v_Back;
}

namespace {
const t_OperationType a_acc_SavedWhileChecking[] = {SPV_CHECK_RESTRICTION_REQ, APPI_ACC_RESET_REQ, APPI_ACC_REFRESH_REQ,
                                                    SPV_SMS_STORED_IND,        MOBI_ENV_START_IND, RTK_SAVE_LIST_END};
}  // namespace
extern const t_OperationDescriptor ar_acc_CheckRestrictions[] = {
    RTK_ROW(SPV_DIR_CHECK_PHONE_NUMBER_CNF, acc4_11DirCheckAnswer, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(SPV_DIR_CHECK_PHONE_NUMBER_ERR, acc4_11DirCheckAnswer, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(APPI_ACC_CTRL_BY_SIM_RSP, acc4_12StkAnswer, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(APPI_ACC_CTRL_BY_SIM_RJT, acc4_12StkAnswer, RTK_NEXT_FROM_HANDLER),
    RTK_SAVE_ROW(a_acc_SavedWhileChecking),
    RTK_CONTINUE_ROW(ar_acc_Busy),
};

// ---- Switch-off -----------------------------------------------------------------------------
namespace {
t_ProcessIdentity v_acc_OffRequester = 0;

void Guard() {
  const t_TimerID t = Rtk_TimerId(Rtk_Identity(0, PROCESS_ACC), ACC_OFF_GUARD_TIMER);
  RtkStopTimer(t);
  RtkStartTimer(t, k_AccTask, k_OffGuardTicks, RTK_TIMER_ONE_SHOT, 0);
}

t_RtkState OffDone() {
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_ACC), ACC_OFF_GUARD_TIMER));
  acc_SendAppi(Rtk_IdentityProcess(v_acc_OffRequester), APPI_ACC_SWITCH_OFF_CNF, nullptr, 0);
  v_acc_Step = ACC_ST_OFF;
  acc5_100EndRefreshCommand();
  return ar_acc_Idle;
}

// Step 3: the card's files are no longer accessible; with a card the toolkit is told.
t_RtkState OffAfterNet() {
  s_upv_SimAccessRights.v_SimAccess = 1;
  s_upv_SimAccessRights.v_Chv1Status = 0;
  s_upv_SimAccessRights.v_Chv2Status = 0;
  acc4_120SvcSendingReq(3);
  if (v_acc_SimCardType == ACC_CARD_NONE) return OffDone();
  acc_SendAppi(PROCESS_STK, APPI_ACC_DEACTIVATE_CARD_IND, nullptr, 0);
  v_acc_Step = ACC_ST_OFF_STK;
  Guard();
  return nullptr;
}
t_RtkState OffAfterCalls() {
  // Nothing to detach from: the deregistration is skipped.
  if (!acc1_111NetworkOperations(ACC_MODE_OFF)) return OffAfterNet();
  v_acc_Step = ACC_ST_OFF_NET;
  Guard();
  return nullptr;
}
t_RtkState OffCard() {
  acc_Send(PROCESS_SAP, MOBI_SAP_DEACTIVATE_CARD_REQ, nullptr, 0);
  v_acc_Step = ACC_ST_OFF_CARD;
  Guard();
  return nullptr;
}
}  // namespace

t_RtkState acc4_56SwitchOff(t_RtkObject* o) {
  v_acc_OffRequester = Msg(o)->s_Transmitter;
  // The kept copies of CHV1 belong to this power-on only.
  acc_SendByte(PROCESS_SPE, APPI_ACC_SIM_CARD_IN_IND, ACC_CARD_NONE);
  if (v_acc_SimCardType == ACC_CARD_NONE) {
    // Without a card nothing is attached: the handset is off at once.
    s_upv_SimAccessRights.v_SimAccess = 1;
    return OffDone();
  }
  acc_SendByte(PROCESS_SPC, SPV_CALL_DISCONNECT_IND, 0);
  acc_SendByte(PROCESS_SPG, SPV_GCALL_DISCONNECT_IND, 0);
  v_acc_Step = ACC_ST_OFF_CALLS;
  Guard();
  return ar_acc_Busy;
}

// ---- SIM reset (the toolkit's) ------------------------------------------------------------
namespace {
t_ProcessIdentity v_acc_ResetRequester = 0;

// Step 3: a cold reset of the card: the SIM access process activates a card only from its
// deactivated state, so the card is deactivated first, then activated again (class 1).
t_RtkState ResetDeactivate() {
  acc_Send(PROCESS_SAP, MOBI_SAP_DEACTIVATE_CARD_REQ, nullptr, 0);
  v_acc_Step = ACC_ST_RESET_OFF;
  Guard();
  return nullptr;
}
t_RtkState ResetActivate() {
  const u8 type = 1;
  acc_Send(PROCESS_SAP, MOBI_SAP_ACTIVATE_CARD_REQ, &type, 1);
  v_acc_Step = ACC_ST_RESET_CARD;
  Guard();
  return nullptr;
}
// Step 2: the card's files are no longer accessible and the start-up is forgotten; limited
// service while the card starts again.
t_RtkState ResetAfterCalls() {
  s_upv_SimAccessRights.v_SimAccess = 0;
  s_upv_SimAccessRights.v_Chv1Status = 0;
  s_upv_SimAccessRights.v_Chv2Status = 0;
  acc4_120SvcSendingReq(3);
  acc1_ResetProgress();
  if (!acc1_111NetworkOperations(ACC_MODE_LIMITED)) return ResetDeactivate();
  v_acc_Step = ACC_ST_RESET_NET;
  Guard();
  return nullptr;
}
}  // namespace

// Step 1: calls and contexts released (255: the card goes).
t_RtkState acc4_70ResetReq(t_RtkObject* o) {
  v_acc_ResetRequester = Msg(o)->s_Transmitter;
  acc_SendByte(PROCESS_SPC, SPV_CALL_DISCONNECT_IND, 255);
  acc_SendByte(PROCESS_SPG, SPV_GCALL_DISCONNECT_IND, 255);
  v_acc_Step = ACC_ST_RESET_CALLS;
  Guard();
  return ar_acc_Busy;
}

bool acc4_72ResetActivated(const t_MsgHeader* pp_Answer, bool vp_Ok) {
  if (v_acc_Step != ACC_ST_RESET_CARD) return false;
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_ACC), ACC_OFF_GUARD_TIMER));
  const u8 to = Rtk_IdentityProcess(v_acc_ResetRequester);
  if (vp_Ok) {
    acc_SendAppi(to, APPI_ACC_RESET_CNF, nullptr, 0);
  } else {
    // The SIM access process's error {index, cause select, SW1, SW2}: its cause select and cause.
    const u8 select = upv_BodyLen(pp_Answer) >= 2 ? upv_Body(pp_Answer)[1] : SAP_CAUSE_CARD;
    const u8 cause =
        upv_BodyLen(pp_Answer) >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(pp_Answer)) : 0;
    const u8 e[2] = {select, cause};
    acc_SendAppi(to, APPI_ACC_RESET_ERR, e, 2);
  }
  v_acc_Step = ACC_ST_WAIT_CARD;
  return true;
}

// The answers of the switch-off's steps and its guard; a late or stray answer changes nothing.
t_RtkState acc4_57SwitchOffStep(t_RtkObject* o) {
  const bool timer = o->v_TypeOfObj == RTK_OBJ_TIMER;
  const t_OperationType op = timer ? 0 : Msg(o)->v_OperationType;
  switch (v_acc_Step) {
    case ACC_ST_OFF_CALLS:
      if (timer || op == SPV_CALL_DISCONNECT_RSP) return OffAfterCalls();
      break;
    case ACC_ST_OFF_NET:
      if (timer || op == SPV_NET_DEREGISTRATION_CNF) return OffAfterNet();
      break;
    case ACC_ST_OFF_STK:
      if (timer || op == APPI_ACC_DEACTIVATE_CARD_RSP) return OffCard();
      break;
    case ACC_ST_OFF_CARD:
      if (timer || op == (MOBI_SAP_DEACTIVATE_CARD_REQ | MOBI_SAP_CNF)) return OffDone();
      break;
    case ACC_ST_RESET_CALLS:
      if (timer || op == SPV_CALL_DISCONNECT_RSP) return ResetAfterCalls();
      break;
    case ACC_ST_RESET_NET:
      if (timer || op == SPV_NET_DEREGISTRATION_CNF) return ResetDeactivate();
      break;
    case ACC_ST_RESET_OFF:
      if (timer || op == (MOBI_SAP_DEACTIVATE_CARD_REQ | MOBI_SAP_CNF)) return ResetActivate();
      break;
    case ACC_ST_RESET_CARD:
      if (timer) {
        // No answer from the card: handled as out.
        const u8 e[2] = {SAP_CAUSE_CARD, 0};
        acc_SendAppi(Rtk_IdentityProcess(v_acc_ResetRequester), APPI_ACC_RESET_ERR, e, 2);
        acc1_2SimCardOut();
        return ar_acc_Idle;
      }
      break;
    default:
      break;
  }
  return nullptr;
}

// ---- REFRESH --------------------------------------------------------------------------------
u8 v_acc_FlagRefresh = 0;
namespace {
bool v_acc_ConfWaited = false;
t_ProcessIdentity v_acc_RefreshRequester = 0;
u8 v_acc_RefreshExtra = 0;
constexpr u8 a_acc_InitSimFiles[13] = {59, 58, 50, 55, 52, 27, 57, 54, 56, 34, 40, 36, 53};
bool InStartFiles(u8 i) {
  for (u8 f : a_acc_InitSimFiles)
    if (f == i) return true;
  return false;
}
}  // namespace

u8 acc5_2ParseRefresh(const u8* pp_Body, u16 vp_Length, u8* pp_Type, u8* pp_Files) {
  if (pp_Body == nullptr || vp_Length < 2) return 0;
  *pp_Type = pp_Body[0];
  u8 n = pp_Body[1];
  if (n > 61) n = 61;
  if (n > vp_Length - 2) n = static_cast<u8>(vp_Length - 2);
  u8 kept = 0;
  for (u8 i = 0; i < n; ++i)
    if (pp_Body[2 + i] < UPV_NB_FILES) pp_Files[kept++] = pp_Body[2 + i];
  return kept;
}

t_RtkState acc5_1RefreshReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const bool sms = m->v_OperationType == SPV_SMS_STORED_IND;
  const u16 n = m->v_Length > UPV_APPI_HEADER_SIZE ? static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE) : 0;
  const u8* b = reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE;
  if (v_acc_Step == ACC_ST_BLOCKED || v_acc_Step == ACC_ST_OFF) {
    if (!sms) {
      const u8 e[2] = {16, 65};
      acc_SendAppi(Rtk_IdentityProcess(m->s_Transmitter), APPI_ACC_REFRESH_ERR, e, 2);
    }
    return nullptr;
  }
  u8 type = 1, files[61];
  const u8 count = acc5_2ParseRefresh(b, n, &type, files);
  v_acc_RefreshRequester = m->s_Transmitter;
  v_acc_ConfWaited = !sms;
  v_acc_FlagRefresh = 1;
  v_acc_RefreshExtra = 0;
  bool whole = type == 0 || type == 2 || type == 3;
  if (type == 1)
    for (u8 i = 0; i < count; ++i)
      if (files[i] == 59 || files[i] == 58 || files[i] == 50 || files[i] == 57 || files[i] == 36) whole = true;
  if (type == 0) {
    acc5_106MarkFiles(nullptr, 0, true);
  } else {
    if (whole)
      for (u8 f : a_acc_InitSimFiles) acc1_ResetRowsOf(f, true);
    if (type != 3)
      for (u8 i = 0; i < count; ++i)
        if (!whole || !InStartFiles(files[i])) acc1_ResetRowsOf(files[i], true);
    if (whole) v_acc_RefreshExtra = 13;
  }
  if (!sms) {
    v_acc_CurrRegState = ACC_MODE_LIMITED;
    acc1_ResetStartFiles();
  }
  v_acc_Step = ACC_ST_PHASE;
  acc1_101Automa();
  return acc_Next();
}

void acc5_106MarkFiles(const u8* pp_Indexes, u8 vp_Count, bool vp_WholeStart) {
  if (vp_WholeStart) {
    for (u8 i = 8; i < UPV_NB_FILES; ++i) acc1_ResetRowsOf(i, true);
    return;
  }
  for (u8 i = 0; i < vp_Count; ++i) acc1_ResetRowsOf(pp_Indexes[i], true);
}

void acc5_100EndRefreshCommand() {
  if (v_acc_FlagRefresh == 0) return;
  v_acc_FlagRefresh = 0;
  if (!v_acc_ConfWaited) return;
  v_acc_ConfWaited = false;
  const u8 b[1] = {v_acc_RefreshExtra};
  acc_SendAppi(Rtk_IdentityProcess(v_acc_RefreshRequester), APPI_ACC_REFRESH_CNF, b, 1);
}
