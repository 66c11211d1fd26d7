// Security supervisor (process 38): reports the status of the card's secret
// codes, checks entered codes, presents them to the card through the SIM
// access process and tells the access process what was verified or blocked.
//
// One request is served at a time; others wait in the mailbox (save rows).
// Entered codes are outside input: lengths and characters are checked before
// anything reaches the card, and codes are never traced or written to flash.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "dintypes.h"
#include "rap.h"
#include "rtkconf.h"
#include "spvseci.h"
#include "upv0fct.h"
#include "upvsap.h"

DIN_PROTECTED_RAM u8 a_spe_Chv1ReconfValue[3][SPE_CODE_SIZE];

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_CauseSelectSpv = 16;
constexpr u8 k_CardUnknown = 255;
constexpr u8 k_NotKnownYet = 0;

// What is being served.
enum t_spe_Kind : u8 {
  KIND_NONE,
  KIND_STATUS,
  KIND_VERIFY,
  KIND_UNBLOCK,
  KIND_CHANGE,
  KIND_ENABLE,
  KIND_DISABLE,
  KIND_RECONF
};

struct t_spe_Ctxt {
  t_spe_Kind v_Kind;
  t_OperationType v_Op;  // the request's type
  t_ProcessIdentity v_From;
  u8 v_PinId;
  u8 v_CauseSelect, v_Cause;
  u8 v_NbPin;
  u8 a_Ids[SPE_MAX_PINS];
};
t_spe_Ctxt s_spe_CurrCtxt{};

u8 v_spe_SimCardConfiguration = k_CardUnknown;
u8 v_spe_Chv2Mgt = 2;  // 1 phase-1 card (no CHV2 functions), 2 CHV2 managed
bool v_spe_StartInitChv1Rcv = false;
u8 v_spe_OldChv1Disable = k_NotKnownYet;
u8 a_spe_Chv1Code[SPE_CODE_SIZE];  // the CHV1 last entered, until the card answers
bool v_spe_CopiesSetThisStart = false;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
u16 BodyLen(const t_MsgHeader* m) { return upv_BodyLen(m); }
const u8* Body(const t_MsgHeader* m) { return upv_Body(m); }

void Wipe(void* p, std::size_t n) {
  volatile u8* q = static_cast<volatile u8*>(p);
  while (n-- != 0) *q++ = 0;
}
void WipeCopies() {
  Wipe(a_spe_Chv1ReconfValue, sizeof a_spe_Chv1ReconfValue);
  v_spe_CopiesSetThisStart = false;
}

// A supervisor message straight to the access process (process 34).
void ToAcc(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len);
// An APPI message through the router.
void ToAppi(t_ProcessIdentity vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPE, Rtk_IdentityProcess(vp_To), Rtk_IdentityInstance(vp_To), vp_Op, pp_Body, vp_Len);
}
void ToAcc(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  upv_SendSpv(PROCESS_SPE, PROCESS_ACC, vp_Op, pp_Body, vp_Len);
}
void Answer(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  if (Rtk_IdentityProcess(s_spe_CurrCtxt.v_From) == PROCESS_ACC)
    ToAcc(vp_Op, pp_Body, vp_Len);
  else
    ToAppi(s_spe_CurrCtxt.v_From, vp_Op, pp_Body, vp_Len);
}

void EnquireDfGsm() { upv1_0SimFileEnquireReq(PROCESS_SPE, UPV_DF_GSM, 0, nullptr); }

// ---- Status and availability ----------------------------------------------------------------
u8 LengthMin(u8 id) { return id == SPE_UNBLOCK_CHV1 || id == SPE_UNBLOCK_CHV2 ? 8 : 4; }
u8 LengthMax(u8) { return 8; }

// The GET RESPONSE of DF GSM last received (GSM 11.11 9.2.1), zero-filled beyond its length.
u8 a_spe_DfGsm[35];
bool v_spe_DfGsmKnown = false;

void Status(u8 id, t_spe_PinStatus* s) {
  s->v_PinId = id;
  s->v_PinTries = 255;
  s->v_MinLength = LengthMin(id);
  s->v_MaxLength = LengthMax(id);
  s->v_UnbckSimAttempt = 255;
  const u8* r = a_spe_DfGsm;
  auto code = [&](u8 octet, bool chv1) -> u8 {
    const u8 v = r[octet];
    if ((v & 0x80) == 0) return SPE_NOT_INITIALISED;
    if ((v & 0x0F) == 0) return SPE_BLOCKED;
    if (chv1 && (r[13] & 0x80) != 0) return SPE_DISABLED;
    return SPE_ENABLED;
  };
  switch (id) {
    case SPE_CHV1:
      s->v_PinStatus = v_spe_DfGsmKnown ? code(18, true) : SPE_ENABLED;
      s->v_PinTries = v_spe_DfGsmKnown ? (r[18] & 0x0F) : 255;
      s->v_UnbckSimAttempt = v_spe_DfGsmKnown ? (r[19] & 0x0F) : 255;
      break;
    case SPE_CHV2:
      if (v_spe_Chv2Mgt != 2) {
        s->v_PinStatus = v_spe_Chv2Mgt;
        break;
      }
      s->v_PinStatus = v_spe_DfGsmKnown ? code(20, false) : SPE_ENABLED;
      s->v_PinTries = v_spe_DfGsmKnown ? (r[20] & 0x0F) : 255;
      s->v_UnbckSimAttempt = v_spe_DfGsmKnown ? (r[21] & 0x0F) : 255;
      break;
    case SPE_UNBLOCK_CHV1:
    case SPE_UNBLOCK_CHV2: {
      if (id == SPE_UNBLOCK_CHV2 && v_spe_Chv2Mgt != 2) {
        s->v_PinStatus = v_spe_Chv2Mgt;
        break;
      }
      const u8 own = id == SPE_UNBLOCK_CHV1 ? 19 : 21, rel = id == SPE_UNBLOCK_CHV1 ? 18 : 20;
      if (!v_spe_DfGsmKnown) {
        s->v_PinStatus = SPE_ENABLED;
        break;
      }
      s->v_PinTries = r[own] & 0x0F;
      if ((r[own] & 0x80) == 0 || (r[rel] & 0x80) == 0)
        s->v_PinStatus = SPE_NOT_INITIALISED;
      else
        s->v_PinStatus = (r[own] & 0x0F) != 0 ? SPE_ENABLED : SPE_BLOCKED;
      break;
    }
    case SPE_LOCK:
      s->v_PinStatus = (gv_RemainLockLevel & (1u << 14)) != 0 ? SPE_ENABLED : SPE_DISABLED;
      break;
    default:
      s->v_PinStatus = SPE_ENABLED;
      break;
  }
}

enum t_spe_Request : u8 { REQ_VERIFY, REQ_CHANGE, REQ_ENABLE, REQ_DISABLE, REQ_UNBLOCK };

// Whether the code service is offered: 0 not known yet, 1 not available, 2 available.
u8 spe1_114GetServiceInfo(u8 id, t_spe_Request req) {
  if (v_spe_SimCardConfiguration == k_CardUnknown) return 0;
  if (v_spe_SimCardConfiguration == ACC_CARD_NONE) return 1;
  if (req == REQ_ENABLE || req == REQ_DISABLE) {
    if (id != SPE_CHV1) return 1;
    if (!v_spe_StartInitChv1Rcv) return 0;
    if (req == REQ_DISABLE) return upv1_GetActivation(UPV_SVC_CHV1_DISABLE) == 2 ? 2 : 1;
    return 2;
  }
  if (id == SPE_CHV1 && req == REQ_CHANGE && !v_spe_StartInitChv1Rcv) return 0;
  if (id == SPE_CHV2 || id == SPE_UNBLOCK_CHV2) return v_spe_Chv2Mgt;
  return 2;
}

void Services(u8* out) {
  out[0] = 6;
  out[1] = spe1_114GetServiceInfo(SPE_CHV1, REQ_VERIFY);
  out[2] = spe1_114GetServiceInfo(SPE_CHV1, REQ_CHANGE);
  out[3] = spe1_114GetServiceInfo(SPE_CHV2, REQ_VERIFY);
  out[4] = spe1_114GetServiceInfo(SPE_CHV2, REQ_CHANGE);
  out[5] = spe1_114GetServiceInfo(SPE_CHV1, REQ_ENABLE);
  out[6] = spe1_114GetServiceInfo(SPE_CHV1, REQ_DISABLE);
}
void SendServicesInd() {
  u8 b[7];
  Services(b);
  v_spe_OldChv1Disable = b[6];
  ToAppi(Rtk_Identity(0, PROCESS_MMI), APPI_SEC_SERVICES_IND, b, sizeof b);
}

// ---- Code checks ----------------------------------------------------------------------------
// The length of an entered code within its 9-octet field (NUL-terminated or full).
u8 CodeLen(const u8* p) {
  u8 n = 0;
  while (n < SPE_CODE_SIZE && p[n] != 0) ++n;
  return n;
}
u8 spe1_103CheckPinCode(u8 id, const u8* code, t_spe_Request req) {
  if (spe1_114GetServiceInfo(id, req) != 2) return SPE_CAUSE_NOT_AVAILABLE;
  u8 n = CodeLen(code);
  if (n > 0 && code[n - 1] == 'P') --n;  // an optional end mark
  if (n < LengthMin(id) || n > LengthMax(id)) return SPE_CAUSE_LENGTH;
  for (u8 i = 0; i < n; ++i)
    if (code[i] < '0' || code[i] > '9') return SPE_CAUSE_FORMAT;
  return SPE_CAUSE_OK;
}
u8 spe1_104TestNewCodes(u8 id, const u8* a, const u8* b) {
  const u8 ca = spe1_103CheckPinCode(id, a, REQ_VERIFY), cb = spe1_103CheckPinCode(id, b, REQ_VERIFY);
  if (ca != SPE_CAUSE_OK || cb != SPE_CAUSE_OK || CodeLen(a) != CodeLen(b) || std::memcmp(a, b, CodeLen(a)) != 0)
    return SPE_CAUSE_NEW_CODES;
  return SPE_CAUSE_OK;
}
// The card's form of a code: digits in the GSM alphabet (their ASCII values), padded with 0xFF.
void CardForm(const u8* code, u8* out) {
  std::memset(out, 0xFF, 8);
  u8 n = CodeLen(code);
  if (n > 0 && code[n - 1] == 'P') --n;
  for (u8 i = 0; i < n && i < 8; ++i) out[i] = code[i];
}

// ---- Answers --------------------------------------------------------------------------------
void AnswerResult(u8 vp_CauseSelect, u8 vp_Cause) {
  t_spe_PinStatus s{};
  Status(s_spe_CurrCtxt.v_PinId, &s);
  u8 st = s.v_PinStatus, tries = s.v_PinTries, unb = s.v_UnbckSimAttempt;
  if (s_spe_CurrCtxt.v_PinId >= SPE_UNBLOCK_CHV1) {
    t_spe_PinStatus chv{};
    Status(static_cast<u8>(s_spe_CurrCtxt.v_PinId - 16), &chv);
    unb = s.v_PinTries;
    tries = chv.v_PinTries;
  }
  if (vp_Cause == SPE_CAUSE_OK) {
    const u8 b[4] = {s_spe_CurrCtxt.v_PinId, st, tries, unb};
    Answer(static_cast<t_OperationType>((s_spe_CurrCtxt.v_Op & ~7u) | 1), b, sizeof b);
  } else {
    const u8 b[6] = {vp_CauseSelect, vp_Cause, s_spe_CurrCtxt.v_PinId, st, tries, unb};
    Answer(static_cast<t_OperationType>((s_spe_CurrCtxt.v_Op & ~7u) | 2), b, sizeof b);
  }
}

void Begin(const t_RtkObject* o, t_spe_Kind k, u8 id) {
  s_spe_CurrCtxt = {};
  s_spe_CurrCtxt.v_Kind = k;
  s_spe_CurrCtxt.v_Op = Msg(o)->v_OperationType;
  s_spe_CurrCtxt.v_From = Msg(o)->s_Transmitter;
  s_spe_CurrCtxt.v_PinId = id;
  s_spe_CurrCtxt.v_CauseSelect = k_CauseSelectSpv;
}

// ---- Requests -------------------------------------------------------------------------------
t_RtkState PinStatusReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  Begin(o, KIND_STATUS, 0);
  const u8 count = n >= 1 ? (b[0] <= SPE_MAX_PINS ? b[0] : SPE_MAX_PINS) : 0;
  s_spe_CurrCtxt.v_NbPin = static_cast<u8>(n >= 1u + count ? count : (n > 0 ? n - 1 : 0));
  for (u8 i = 0; i < s_spe_CurrCtxt.v_NbPin; ++i) s_spe_CurrCtxt.a_Ids[i] = b[1 + i];
  EnquireDfGsm();
  return ar_spe_WaitSimAnswer;
}

void SendToCard(t_OperationType op, u8 p0, const u8* c1, const u8* c2) {
  u8 body[17];
  body[0] = p0;
  CardForm(c1, body + 1);
  u16 len = 9;
  if (c2 != nullptr) CardForm(c2, body + 9), len = 17;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + len)));
  if (m != nullptr) {
    std::memcpy(reinterpret_cast<u8*>(m) + k_Header, body, len);
    m->v_Length = static_cast<u16>(k_Header + len);
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPE), Rtk_Identity(0, PROCESS_SAP), op, m);
  }
  Wipe(body, sizeof body);
}

// Verify, enable and disable: {id, code[9]}.
t_RtkState OneCodeReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const t_OperationType op = m->v_OperationType;
  const t_spe_Kind k = op == APPI_SEC_PIN_VERIFY_REQ   ? KIND_VERIFY
                       : op == APPI_SEC_PIN_ENABLE_REQ ? KIND_ENABLE
                                                       : KIND_DISABLE;
  const t_spe_Request r = k == KIND_VERIFY ? REQ_VERIFY : k == KIND_ENABLE ? REQ_ENABLE : REQ_DISABLE;
  Begin(o, k, BodyLen(m) >= 1 ? b[0] : 0);
  if (BodyLen(m) < 1u + SPE_CODE_SIZE) {
    AnswerResult(k_CauseSelectSpv, SPE_CAUSE_FORMAT);
    return nullptr;
  }
  const u8 id = b[0];
  if (id == SPE_LOCK && k == KIND_VERIFY) {
    // The user interface checked the handset lock code itself; nobody else may confirm it.
    if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_MMI) {
      AnswerResult(k_CauseSelectSpv, SPE_CAUSE_NOT_AVAILABLE);
      return nullptr;
    }
    const u8 c = SPE_LOCK;
    ToAcc(SPV_SEC_PIN1_VERIFY_IND, &c, 1);
    AnswerResult(k_CauseSelectSpv, SPE_CAUSE_OK);
    return nullptr;
  }
  u8 cause = (id == SPE_CHV1 || id == SPE_CHV2) ? spe1_103CheckPinCode(id, b + 1, r) : SPE_CAUSE_NOT_AVAILABLE;
  if (cause != SPE_CAUSE_OK) {
    AnswerResult(k_CauseSelectSpv, cause);
    return nullptr;
  }
  if (id == SPE_CHV1) std::memcpy(a_spe_Chv1Code, b + 1, SPE_CODE_SIZE);
  const t_OperationType sap = k == KIND_VERIFY   ? MOBI_SAP_PIN_VERIFY_REQ
                              : k == KIND_ENABLE ? MOBI_SAP_PIN_ENABLE_REQ
                                                 : MOBI_SAP_PIN_DISABLE_REQ;
  SendToCard(sap, id, b + 1, nullptr);
  return ar_spe_WaitSimAnswer;
}

// Unblock and change: {id, code[9], new[9], new again[9]}.
t_RtkState TwoCodeReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const bool unblock = m->v_OperationType == APPI_SEC_PIN_UNBLOCK_REQ;
  Begin(o, unblock ? KIND_UNBLOCK : KIND_CHANGE, BodyLen(m) >= 1 ? b[0] : 0);
  if (BodyLen(m) < 1u + 3 * SPE_CODE_SIZE) {
    AnswerResult(k_CauseSelectSpv, SPE_CAUSE_FORMAT);
    return nullptr;
  }
  const u8 id = b[0];
  const u8 *code = b + 1, *n1 = b + 1 + SPE_CODE_SIZE, *n2 = b + 1 + 2 * SPE_CODE_SIZE;
  u8 cause;
  u8 chv;
  if (unblock) {
    chv = static_cast<u8>(id - 16);
    cause = (id == SPE_UNBLOCK_CHV1 || id == SPE_UNBLOCK_CHV2) ? spe1_103CheckPinCode(id, code, REQ_UNBLOCK)
                                                               : SPE_CAUSE_NOT_AVAILABLE;
  } else {
    chv = id;
    cause = (id == SPE_CHV1 || id == SPE_CHV2) ? spe1_103CheckPinCode(id, code, REQ_CHANGE) : SPE_CAUSE_NO_CHANGE;
  }
  if (cause == SPE_CAUSE_OK) cause = spe1_104TestNewCodes(chv, n1, n2);
  if (cause != SPE_CAUSE_OK) {
    AnswerResult(k_CauseSelectSpv, cause);
    return nullptr;
  }
  if (chv == SPE_CHV1) std::memcpy(a_spe_Chv1Code, n1, SPE_CODE_SIZE);
  SendToCard(unblock ? MOBI_SAP_PIN_UNBLOCK_REQ : MOBI_SAP_PIN_CHANGE_REQ, chv, code, n1);
  return ar_spe_WaitSimAnswer;
}

// After an error restart: the kept CHV1, when its three copies agree, is presented again.
t_RtkState ReconfigurationReq(t_RtkObject* o) {
  Begin(o, KIND_RECONF, SPE_CHV1);
  const u8* c = a_spe_Chv1ReconfValue[0];
  const bool same = std::memcmp(c, a_spe_Chv1ReconfValue[1], SPE_CODE_SIZE) == 0 &&
                    std::memcmp(c, a_spe_Chv1ReconfValue[2], SPE_CODE_SIZE) == 0;
  if (c[0] == 0 || !same) {
    WipeCopies();
    s_spe_CurrCtxt.v_Cause = SPE_CAUSE_COPIES;
    EnquireDfGsm();
    return ar_spe_StatusUpdate;
  }
  std::memcpy(a_spe_Chv1Code, c, SPE_CODE_SIZE);
  Wipe(a_spe_Chv1ReconfValue[0], SPE_CODE_SIZE);
  SendToCard(MOBI_SAP_PIN_VERIFY_REQ, SPE_CHV1, a_spe_Chv1Code, nullptr);
  return ar_spe_WaitSimAnswer;
}

t_RtkState ServicesReq(t_RtkObject* o) {
  Begin(o, KIND_NONE, 0);
  u8 b[7];
  Services(b);
  ToAppi(Msg(o)->s_Transmitter, APPI_SEC_SERVICES_CNF, b, sizeof b);
  return nullptr;
}

t_RtkState StartInitChv1(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  v_spe_StartInitChv1Rcv = true;
  u8 b[7];
  Services(b);
  if (b[6] != v_spe_OldChv1Disable) SendServicesInd();
  if (BodyLen(m) >= 2 && Body(m)[1] == SPV_START_INIT_ANSWER) {
    const u8 cnf[2] = {SPE_CHV1_INIT_ID, SPV_NO_NEXT_INIT};
    ToAcc(SPV_START_INIT_CNF, cnf, 2);
  }
  return nullptr;
}

// ---- The card's answers ---------------------------------------------------------------------
void TakeDfGsm(const t_MsgHeader* m) {
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  std::memset(a_spe_DfGsm, 0, sizeof a_spe_DfGsm);
  if (n >= 2 && b[0] == UPV_DF_GSM) {
    const u8 len = b[1] < sizeof a_spe_DfGsm ? b[1] : sizeof a_spe_DfGsm;
    const u16 have = static_cast<u16>(n - 2 < len ? n - 2 : len);
    std::memcpy(a_spe_DfGsm, b + 2, have);
    v_spe_DfGsmKnown = have > 21;
  }
}

// The status list of the codes asked, to the requester.
void AnswerStatusList() {
  u8 b[2 + SPE_MAX_PINS * sizeof(t_spe_PinStatus)] = {};
  b[0] = s_spe_CurrCtxt.v_NbPin;
  for (u8 i = 0; i < s_spe_CurrCtxt.v_NbPin; ++i)
    Status(s_spe_CurrCtxt.a_Ids[i], reinterpret_cast<t_spe_PinStatus*>(b + 2 + i * sizeof(t_spe_PinStatus)));
  Answer(Rtk_IdentityProcess(s_spe_CurrCtxt.v_From) == PROCESS_ACC ? SPV_SEC_PIN_STATUS_CNF : APPI_SEC_PIN_STATUS_CNF,
         b, sizeof b);
}

t_RtkState PinStatusCnf(t_RtkObject* o) {
  TakeDfGsm(Msg(o));
  AnswerStatusList();
  return ar_spe_Init;
}
// DF GSM could not be read: the statuses as far as they are known without it.
t_RtkState EnquireErr(t_RtkObject*) {
  v_spe_DfGsmKnown = false;
  std::memset(a_spe_DfGsm, 0, sizeof a_spe_DfGsm);
  if (s_spe_CurrCtxt.v_Kind != KIND_STATUS) return nullptr;
  AnswerStatusList();
  return ar_spe_Init;
}

t_RtkState VerificationCnf(t_RtkObject*) {
  const t_spe_Kind k = s_spe_CurrCtxt.v_Kind;
  const u8 id = s_spe_CurrCtxt.v_PinId;
  const u8 chv = id >= SPE_UNBLOCK_CHV1 ? static_cast<u8>(id - 16) : id;
  if (k == KIND_VERIFY || k == KIND_UNBLOCK || k == KIND_RECONF) {
    if (k != KIND_RECONF) ToAcc(chv == SPE_CHV1 ? SPV_SEC_PIN1_VERIFY_IND : SPV_SEC_PIN_VERIFY_IND, &chv, 1);
  }
  if (chv == SPE_CHV1 && k != KIND_DISABLE) {
    for (auto& copy : a_spe_Chv1ReconfValue) std::memcpy(copy, a_spe_Chv1Code, SPE_CODE_SIZE);
    v_spe_CopiesSetThisStart = true;
  }
  if (k == KIND_DISABLE) WipeCopies();
  Wipe(a_spe_Chv1Code, sizeof a_spe_Chv1Code);
  s_spe_CurrCtxt.v_Cause = SPE_CAUSE_OK;
  EnquireDfGsm();
  return ar_spe_StatusUpdate;
}
t_RtkState VerificationErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) >= 4) {
    s_spe_CurrCtxt.v_CauseSelect = Body(m)[1];
    s_spe_CurrCtxt.v_Cause = upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m));
  } else {
    s_spe_CurrCtxt.v_Cause = 0;
  }
  if (s_spe_CurrCtxt.v_Cause == SPE_CAUSE_OK) s_spe_CurrCtxt.v_Cause = 0;
  if (s_spe_CurrCtxt.v_Kind == KIND_RECONF) WipeCopies();  // refused: the user is asked
  Wipe(a_spe_Chv1Code, sizeof a_spe_Chv1Code);
  EnquireDfGsm();
  return ar_spe_StatusUpdate;
}

t_RtkState StatusUpdate(t_RtkObject* o) {
  TakeDfGsm(Msg(o));
  const u8 id = s_spe_CurrCtxt.v_PinId;
  t_spe_PinStatus s{};
  Status(id, &s);
  if (s.v_PinStatus == SPE_BLOCKED && s_spe_CurrCtxt.v_Kind != KIND_RECONF) {
    if (id == SPE_CHV1) {
      ToAcc(SPV_SEC_PIN1_BLOCKED_IND, &id, 1);
      Wipe(a_spe_Chv1ReconfValue[0], SPE_CODE_SIZE);
    } else if (id != SPE_LOCK) {
      ToAcc(SPV_SEC_PIN_BLOCKED_IND, &id, 1);
    }
  }
  if (s_spe_CurrCtxt.v_Kind == KIND_RECONF) {
    if (s_spe_CurrCtxt.v_Cause == SPE_CAUSE_OK) {
      ToAcc(SPV_SEC_RECONFIGURATION_CNF, nullptr, 0);
    } else {
      const u8 e[2] = {s_spe_CurrCtxt.v_CauseSelect, s_spe_CurrCtxt.v_Cause};
      ToAcc(SPV_SEC_RECONFIGURATION_ERR, e, 2);
    }
    return ar_spe_Init;
  }
  AnswerResult(s_spe_CurrCtxt.v_CauseSelect,
               s_spe_CurrCtxt.v_Cause == SPE_CAUSE_OK ? SPE_CAUSE_OK : s_spe_CurrCtxt.v_Cause);
  return ar_spe_Init;
}

// ---- Every state ----------------------------------------------------------------------------
t_RtkState SimConfig(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) < 1) return nullptr;
  v_spe_SimCardConfiguration = Body(m)[0];
  if (v_spe_SimCardConfiguration == ACC_CARD_NONE) {
    // No card (or the card is switched off): nothing kept may be presented to another one.
    WipeCopies();
    v_spe_StartInitChv1Rcv = false;
    SendServicesInd();
  }
  return nullptr;
}
t_RtkState SimPhase(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) < 1) return nullptr;
  const u8 mgt = Body(m)[0] < 2 ? 1 : 2;
  if (mgt != v_spe_Chv2Mgt) {
    v_spe_Chv2Mgt = mgt;
    SendServicesInd();
  }
  return nullptr;
}
t_RtkState NewStatus(t_RtkObject*) {
  SendServicesInd();
  return nullptr;
}
// A card with another IMSI: copies kept from before this start belong to the other card.
t_RtkState NewSimCard(t_RtkObject*) {
  if (!v_spe_CopiesSetThisStart) WipeCopies();
  return nullptr;
}
t_RtkState Unexpected(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x68600000u | Msg(o)->v_OperationType);
  return nullptr;
}

#define SPE_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

const t_OperationType a_spe_Saved[] = {APPI_SEC_PIN_STATUS_REQ, SPV_SEC_PIN_STATUS_REQ,   SPV_SEC_RECONFIGURATION_REQ,
                                       APPI_SEC_PIN_VERIFY_REQ, APPI_SEC_PIN_UNBLOCK_REQ, APPI_SEC_PIN_CHANGE_REQ,
                                       APPI_SEC_PIN_ENABLE_REQ, APPI_SEC_PIN_DISABLE_REQ, APPI_SEC_SERVICES_REQ,
                                       RTK_SAVE_LIST_END};

extern const t_OperationDescriptor ar_spe_EveryState[] = {
    SPE_ROW(APPI_ACC_SIM_CARD_IN_IND, SimConfig),
    SPE_ROW(SPV_SEC_SIM_PHASE_IND, SimPhase),
    SPE_ROW(SPV_NEW_STATUS_IND, NewStatus),
    SPE_ROW(0x226B /* SPV_NEW_SIM_CARD_IN_IND */, NewSimCard),
    SPE_ROW(SPV_SEC_START_INIT_CHV1_REQ, StartInitChv1),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

}  // namespace

extern const t_OperationDescriptor ar_spe_WaitSimAnswer[] = {
    SPE_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_CNF, PinStatusCnf),
    SPE_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_ERR, EnquireErr),
    SPE_ROW(MOBI_SAP_PIN_VERIFY_REQ | MOBI_SAP_CNF, VerificationCnf),
    SPE_ROW(MOBI_SAP_PIN_UNBLOCK_REQ | MOBI_SAP_CNF, VerificationCnf),
    SPE_ROW(MOBI_SAP_PIN_CHANGE_REQ | MOBI_SAP_CNF, VerificationCnf),
    SPE_ROW(MOBI_SAP_PIN_ENABLE_REQ | MOBI_SAP_CNF, VerificationCnf),
    SPE_ROW(MOBI_SAP_PIN_DISABLE_REQ | MOBI_SAP_CNF, VerificationCnf),
    SPE_ROW(MOBI_SAP_PIN_VERIFY_REQ | MOBI_SAP_ERR, VerificationErr),
    SPE_ROW(MOBI_SAP_PIN_UNBLOCK_REQ | MOBI_SAP_ERR, VerificationErr),
    SPE_ROW(MOBI_SAP_PIN_CHANGE_REQ | MOBI_SAP_ERR, VerificationErr),
    SPE_ROW(MOBI_SAP_PIN_ENABLE_REQ | MOBI_SAP_ERR, VerificationErr),
    SPE_ROW(MOBI_SAP_PIN_DISABLE_REQ | MOBI_SAP_ERR, VerificationErr),
    RTK_SAVE_ROW(a_spe_Saved),
    RTK_CONTINUE_ROW(ar_spe_EveryState),
};

extern const t_OperationDescriptor ar_spe_StatusUpdate[] = {
    SPE_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_CNF, StatusUpdate),
    SPE_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_ERR, StatusUpdate),
    RTK_SAVE_ROW(a_spe_Saved),
    RTK_CONTINUE_ROW(ar_spe_EveryState),
};

extern const t_OperationDescriptor ar_spe_Init[] = {
    SPE_ROW(APPI_SEC_PIN_STATUS_REQ, PinStatusReq),
    SPE_ROW(SPV_SEC_PIN_STATUS_REQ, PinStatusReq),
    SPE_ROW(SPV_SEC_RECONFIGURATION_REQ, ReconfigurationReq),
    SPE_ROW(APPI_SEC_PIN_VERIFY_REQ, OneCodeReq),
    SPE_ROW(APPI_SEC_PIN_ENABLE_REQ, OneCodeReq),
    SPE_ROW(APPI_SEC_PIN_DISABLE_REQ, OneCodeReq),
    SPE_ROW(APPI_SEC_PIN_UNBLOCK_REQ, TwoCodeReq),
    SPE_ROW(APPI_SEC_PIN_CHANGE_REQ, TwoCodeReq),
    RTK_ROW(APPI_SEC_SERVICES_REQ, ServicesReq, nullptr),
    RTK_CONTINUE_ROW(ar_spe_EveryState),
};

void spe1_100InitInstance() {
  s_spe_CurrCtxt = {};
  v_spe_SimCardConfiguration = k_CardUnknown;
  v_spe_Chv2Mgt = 2;
  v_spe_StartInitChv1Rcv = false;
  v_spe_OldChv1Disable = k_NotKnownYet;
  v_spe_CopiesSetThisStart = false;
  v_spe_DfGsmKnown = false;
  upv0_4CreateInstance(PROCESS_SPE);
}
