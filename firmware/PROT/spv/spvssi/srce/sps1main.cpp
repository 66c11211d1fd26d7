// Supplementary-services supervisor (process 43): serves the applications'
// SS requests (registration, erasure, activation, deactivation, interrogation,
// password registration, USSD), has each checked by the access process, sends
// it to the connection-management router (21) as CAPI_SS_FACILITY_REQ and
// turns the network's component into the request's confirmation or error. It
// answers the network's getPassword with the passwords the request carried (or
// asks the user), keeps the CPHS call-forwarding flags (EF 6F13, block 0x0F3F)
// and offers the control-string parser to the other supervisors.
//
// The network's answers (CAPI_SS_FACILITY_CNF / _IND) are the facility
// scanner's layout of the component (l23guf.h): read within their lengths,
// nested lists item by item, feature lists bounded to five features.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "l23cmr.h"
#include "rap.h"
#include "rtkconf.h"
#include "sps_priv.h"
#include "upvsap.h"

// Serves one request at a time through a state machine. CheckRestrictions copies the request and
// has it checked, SendSsCommand sends the operation once the access process agrees, and
// FacilityCnf answers the requester, passing through a card file write when a forwarding flag
// changed. The globals below describe that single request, so the states outside idle save new
// requests for later, while clear requests, string checks and network invokes are handled in every
// state. Answers take their address and type from s_sps_CurrCtxt and errors also return
// s_sps_MmiCommandSave, so both must stay unchanged until the answer is sent.
t_sps_Ctxt s_sps_CurrCtxt{};
// Body of the request being served, in the form of a parsed string. CheckRestrictions may adjust
// it (SS code, type of number), SendSsCommand takes the number, no-reply time and USSD text from
// it, and sps4_131SendErrorMsg returns it to the requester.
t_upv_AppiSsRestriction s_sps_MmiCommandSave{};
// Allocated copy of the last USSD string sent, owned here. SendSsCommand releases the old one
// before it takes a new one, and it is null when memory was short.
t_upv_UssdString* p_sps_UssdSent = nullptr;
// Result of the last USSD indication sent to the applications, replaced and not added to by
// sps1_201SendAppi. A value other than zero makes the process busy for a clear request even when
// no operation is running.
u8 v_sps_NbAnswerWaited = 0;
// Set once the restriction check is sent, and cleared by the network's answer, a refusal, a failed
// getPassword or the clear timer. A request refused before that check does not set it.
bool v_sps_Operation = false;

extern const t_OperationDescriptor ar_sps_ReadCfuFile[], ar_sps_SaveCfuFile[], ar_sps_CheckRestrictions[],
    ar_sps_WaitNetwork[], ar_sps_AsynchronousEvents[];

namespace {

constexpr u8 k_CfuFile = 47;  // CPHS call-forwarding flags, EF 6F13
constexpr u16 k_CfuBlock = 0x0F3F;
// Each flag fills one nibble of the file, so an octet holds two of them: 0x55 means both not
// active, 0xAA both active.
constexpr u8 k_FlagActive = 0x0A, k_FlagNotActive = 0x05;
constexpr u8 k_CauseNetworkFailure = 34;  // systemFailure (GSM 09.02)
constexpr u8 k_CauseBadPassword = 168;
constexpr u8 k_Invoke = 0xA1, k_ReturnResult = 0xA2, k_ReturnError = 0xA3, k_Reject = 0xA4;
constexpr u8 k_OpGetPassword = 18, k_OpForwardCheckSs = 38;
constexpr u32 k_ClearTicks = Rtk_MsToTicks(1000);
constexpr u8 k_Task = 14;

// The flags hold nibble values as stored in the file, not booleans. v_FileLength is the length
// found by the read, capped at 255; it decides later whether the second octet is written too.
struct t_sps_CfuFlags {
  u8 v_VoiceCallsLine1, v_VoiceCallsLine2, v_FaxCalls, v_DataCalls;
  u8 v_FileLength;
};
t_sps_CfuFlags s_sps_CfuFlags{k_FlagNotActive, k_FlagNotActive, k_FlagNotActive, k_FlagNotActive, 0};
bool v_sps_ConfWaited = false, v_sps_InitFailed = false;
t_upv_RcvObject s_sps_InitReq{};
// Copy of the start-init message, header and two body octets, because the answer to it may be due
// only after the file read has come back as another message.
u8 a_sps_InitMsg[UPV_APPI_HEADER_SIZE + 2];
// Who asked for the clear. It is kept apart from the request's own address because another process
// may clear the operation, and the answer goes out later, from the timer.
u8 v_sps_ClearProcess = 0, v_sps_ClearInst = 0;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// The volatile pointer keeps the compiler from dropping the stores when the buffer is not read
// again, as happens with a local about to go out of scope.
void Wipe(void* p, std::size_t n) {
  volatile u8* q = static_cast<volatile u8*>(p);
  while (n-- != 0) *q++ = 0;
}
void WipePasswords() { Wipe(s_sps_CurrCtxt.a_Password, sizeof s_sps_CurrCtxt.a_Password); }

// Links a request's message type to its internal operation. CheckRestrictions treats a type that
// is not listed as USSD, so a new request type needs a row here.
const struct {
  u16 v_RtkOperation;
  u8 v_SsOperation;
} ar_sps_OpTypeConversion[] = {
    {APPI_SS_REGISTRATION_REQ, SPS_OP_REGISTRATION},   {APPI_SS_ERASURE_REQ, SPS_OP_ERASURE},
    {APPI_SS_ACTIVATION_REQ, SPS_OP_ACTIVATION},       {APPI_SS_DEACTIVATION_REQ, SPS_OP_DEACTIVATION},
    {APPI_SS_INTERROGATION_REQ, SPS_OP_INTERROGATION}, {APPI_SS_REGISTER_PASSWORD_REQ, SPS_OP_REGISTER_PASSWORD},
    {APPI_SS_UNSTRUCTURED_SEND_REQ, SPS_OP_USSD},
};

u8 Requester() { return s_sps_CurrCtxt.s_FsmMessage.v_ProcessName; }

// Sends to the process and instance stored with the current request, so it must run before another
// request replaces the context.
void Answer(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  sps1_201SendAppi(Requester(), s_sps_CurrCtxt.s_FsmMessage.v_ProcessInst, vp_Op, pp_Body, vp_Len);
}

// ---- Items of a scanned component ------------------------------------------------------------
// One length-prefixed item at p (n octets left): its contents and the octets it takes.
bool Item(const u8* p, u16 n, const u8** pp_Data, u16* pp_Len, u16* pp_Size) {
  if (n < 1) return false;
  u16 hdr = 1, len = p[0];
  // A first octet of 255 announces a length in the next two octets, high octet first: FF 01 2C
  // gives 300 octets of contents and a size of 303.
  if (p[0] == 255) {
    if (n < 3) return false;
    hdr = 3;
    len = static_cast<u16>((p[1] << 8) | p[2]);
  }
  // The checks above ensure that n is at least hdr, so the subtraction cannot go negative. An item
  // of length zero succeeds with null contents: it counts as absent but still takes its place in
  // the list.
  if (len > n - hdr) return false;
  *pp_Data = len != 0 ? p + hdr : nullptr;
  *pp_Len = len;
  *pp_Size = static_cast<u16>(hdr + len);
  return true;
}
// The items of a nested list (at most vp_Max; missing ones absent). Returns how many were read.
u8 Items(const u8* p, u16 n, const u8** pp_Data, u16* pp_Len, u8 vp_Max) {
  u8 k = 0;
  for (u8 i = 0; i < vp_Max; ++i) pp_Data[i] = nullptr, pp_Len[i] = 0;
  // Position matters, so absent items keep their slot: 01 05 00 02 11 01 gives {05}, null and {11
  // 01}, and returns 3. A truncated item ends the list, and its slot stays null because Item
  // writes its results only on success.
  while (k < vp_Max && n != 0) {
    u16 size = 0;
    if (!Item(p, n, &pp_Data[k], &pp_Len[k], &size)) break;
    p += size;
    n = static_cast<u16>(n - size);
    ++k;
  }
  return k;
}

// A basic service item (type, code) as the MMI code; absent: the context's, or 0.
u8 BasicServiceCode(const u8* p, u16 n) {
  // A pair that is not listed gives 255 here and does not fall back to the context. Only a missing
  // item, or one shorter than two octets, takes the service of the request.
  if (p != nullptr && n >= 2) return sps3_12BsNetToMmi(p[0], p[1]);
  return s_sps_CurrCtxt.v_BasicServiceCode < SPS_NONE ? s_sps_CurrCtxt.v_BasicServiceCode : 0;
}

// An SS-Status (Q 8, P 4, R 2, A 1): 1 active, 2 active and quiescent, 0 otherwise. A service
// that cannot be activated counts as active, one that cannot be registered as registered.
u8 SsStatus(const u8* p, u16 n) {
  // Without a status from the network the operation itself tells the outcome: deactivation and
  // erasure give 0, the others 1.
  if (p == nullptr || n == 0) {
    const u16 op = s_sps_CurrCtxt.s_FsmMessage.v_OperationType;
    return op == APPI_SS_DEACTIVATION_REQ || op == APPI_SS_ERASURE_REQ ? 0 : 1;
  }
  u8 s = p[0];
  const u8 code = s_sps_CurrCtxt.v_SsCode;
  // The string table tells which operations the service has. A bit that has no meaning for the
  // service is set here so that the test below does not fail on it.
  if (!sps3_101SsCodeInRow("*", code) && !sps3_101SsCodeInRow("#", code)) s |= 1;
  if (!sps3_101SsCodeInRow("**", code)) s |= 2;
  // P, R and A must all be set. With an SS code missing from the "**" row, 0x05 becomes 0x07 and
  // gives 1; with one that is listed there, 0x05 stays as it is and gives 0. 0x0F gives 2.
  if ((s & 0x07) != 0x07) return 0;
  return (s & 0x08) != 0 ? 2 : 1;
}

// A list of features (forwarding {bs, status, number, subaddress, options, no-reply, long
// number} or barring {bs, status}) into the confirmation; the count taken.
u8 Features(const u8* p, u16 n, u8 vp_Status, t_sps_AppiInterrogationCnf* pp_Cnf) {
  const u8* it[SPS_MAX_FEATURES];
  u16 il[SPS_MAX_FEATURES];
  const u8 count = Items(p, n, it, il, SPS_MAX_FEATURES);
  u8 taken = 0;
  for (u8 i = 0; i < count; ++i) {
    // Empty items are skipped and the output slots filled without gaps, so the returned count can
    // be lower than the number of items read.
    if (it[i] == nullptr) continue;
    const u8* f[7];
    u16 fl[7];
    // Both layouts start with basic service and status. A barring feature has just these two, so
    // the later entries stay null and it gets no number and a no-reply time of 255.
    Items(it[i], il[i], f, fl, 7);
    t_sps_FeatureStruct& out = pp_Cnf->a_Feature_Ss[taken++];
    std::memset(&out, 0, sizeof out);
    out.v_BasicServiceCode = BasicServiceCode(f[0], fl[0]);
    // A feature without its own status takes the one given for the whole answer.
    out.v_SsStatus = f[1] != nullptr ? SsStatus(f[1], fl[1]) : vp_Status;
    out.v_NoReplyCondTime = f[5] != nullptr ? f[5][0] : SPS_NONE;
    out.s_LimitedPhoneNumber.v_TonNpi = UPV_TON_UNKNOWN;
    // With at most 21 octets of address, the length octet and the address take 22 of the 23 octets
    // of bcd. A longer or empty address leaves the number empty with its type unknown.
    if (f[2] != nullptr && fl[2] >= 1 && fl[2] <= 21) {
      // The address string (type of number, BCD digits) as a BCD number with its length octet.
      u8 bcd[23];
      bcd[0] = static_cast<u8>(fl[2]);
      std::memcpy(bcd + 1, f[2], fl[2]);
      t_upv_PhoneNumber num{};
      upv3_20BcdToPhoneNum(bcd, &num, static_cast<u8>(fl[2] + 1));
      // A number that fails the check or is longer than 21 characters is left out, while the
      // feature itself still counts. The copy brings no end character; any octets after the digits
      // are zero from the memset above.
      if (upv0_62CheckPhoneNumToNetwork(num.a_PhoneNumber) == 0 && std::strlen(num.a_PhoneNumber) <= 21) {
        out.s_LimitedPhoneNumber.v_TonNpi = num.v_TonNpi;
        out.s_LimitedPhoneNumber.v_Config = num.v_Config;
        std::memcpy(out.s_LimitedPhoneNumber.a_PhoneNumber, num.a_PhoneNumber, std::strlen(num.a_PhoneNumber));
      }
    }
  }
  return taken;
}

// ---- Call-forwarding flags ---------------------------------------------------------------------
u8 ServiceInfo() {
  // A failed start outranks the file tests and reports 1. Otherwise the read test decides unless
  // it gives 2, in which case the write test does; UpdateCfuFile writes only when the result is 2.
  if (v_sps_InitFailed) return 1;
  const u8 read = upv1_13TestAllAccessFiles(k_CfuFile) & 0x0F;
  if (read != 2) return read;
  return upv1_13TestAllAccessFiles(UPV_FOR_WRITING | k_CfuFile) & 0x0F;
}

void SendServices(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op) {
  t_upv_AppiServicesCnf s{};
  s.v_ServiceBloc = 8;
  s.a_AccConditions[0] = ServiceInfo();
  sps1_201SendAppi(vp_Process, vp_Inst, vp_Op, &s, sizeof s);
}

// Changes only the first octet of the block, the one for the two voice lines. The second is taken
// over from the present block, or is 0xFF when there is none.
void SaveLines(u8 vp_Octet) {
  u8 b[2] = {vp_Octet, 0xFF};
  if (const u8* cur = hfd2_30ReadBlockNameInRamImage(k_CfuBlock)) b[1] = cur[1];
  hfd2_31SaveBlockNameInRamImage(k_CfuBlock, b);
}

// Counts changes over a whole feature list, so that several changed flags lead to a single file
// write.
void SetFlag(u8* pp_Flag, u8 vp_Value, u8* pp_Changed) {
  if (*pp_Flag != vp_Value) ++*pp_Changed;
  *pp_Flag = vp_Value;
}

// After a forwarding answer: the flags from the features, the user interface told, the file
// written when a flag changed. Returns the next state.
t_RtkState UpdateCfuFile(const t_sps_AppiInterrogationCnf& c) {
  // Only unconditional forwarding (0x21) and all forwarding (0x20) concern these flags. Answers
  // for other services end the request here.
  if (c.v_SsCode != 0x21 && c.v_SsCode != 0x20) return ar_sps_Idle;
  u8 changed = 0;
  t_sps_CfuFlags& f = s_sps_CfuFlags;
  for (u8 i = 0; i < c.v_NumberOfSSFeatures && i < SPS_MAX_FEATURES; ++i) {
    const u8 v = c.a_Feature_Ss[i].v_SsStatus != 0 ? k_FlagActive : k_FlagNotActive;
    switch (c.a_Feature_Ss[i].v_BasicServiceCode) {
      case 0:
      case 10:
        SetFlag(&f.v_FaxCalls, v, &changed);
        SetFlag(&f.v_DataCalls, v, &changed);
        SetFlag(&f.v_VoiceCallsLine1, v, &changed);
        break;
      case 100:
      case 11:
        SetFlag(&f.v_VoiceCallsLine1, v, &changed);
        break;
      case 89:
        SetFlag(&f.v_VoiceCallsLine2, v, &changed);
        break;
      case 12:
        SetFlag(&f.v_DataCalls, v, &changed);
        break;
      case 13:
        SetFlag(&f.v_FaxCalls, v, &changed);
        break;
      default:
        break;
    }
  }
  const u8 octets[2] = {static_cast<u8>(f.v_VoiceCallsLine2 << 4 | f.v_VoiceCallsLine1),
                        static_cast<u8>(f.v_DataCalls << 4 | f.v_FaxCalls)};
  const bool write = changed != 0 && ServiceInfo() == 2;
  if (write) SaveLines(octets[0]);
  t_sps_AppiFeatureSsInd ind = c;
  // The user interface is told even when no flag changed or the file cannot be written, and before
  // the write is started.
  sps1_201SendAppi(PROCESS_MMI, 0, APPI_SS_FEATURE_SS_IND, &ind, sizeof ind);
  // The second octet is written only when the file has room for it. If the update request is not
  // accepted there is no answer to wait for, so the process goes straight to idle with the flags
  // held in memory.
  if (write &&
      upv1_16SimAllowedBinaryUpdReq(PROCESS_SPS, k_CfuFile, f.v_FileLength >= 2 ? 2 : 1, octets, f.v_FileLength))
    return ar_sps_SaveCfuFile;
  return ar_sps_Idle;
}

void EndOfInit() {
  const auto* req = reinterpret_cast<const t_MsgHeader*>(a_sps_InitMsg);
  // The access process gets a confirmation only if its request asked for one, while the user
  // interface is told the service state in either case.
  if (v_sps_ConfWaited) acc3_130EndOfSpvInit(PROCESS_SPS, req);
  SendServices(PROCESS_MMI, 0, APPI_SS_SERVICES_IND);
}

// ---- Handlers ----------------------------------------------------------------------------------
t_RtkState StartInitReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  upv0_30StoreRcvMsg(o, &s_sps_InitReq);
  std::memset(a_sps_InitMsg, 0, sizeof a_sps_InitMsg);
  std::memcpy(a_sps_InitMsg, m, m->v_Length < sizeof a_sps_InitMsg ? m->v_Length : sizeof a_sps_InitMsg);
  // The copy may be cut short, so its length field is set to the octets actually kept. Otherwise a
  // reader of the copy would run past the buffer.
  reinterpret_cast<t_MsgHeader*>(a_sps_InitMsg)->v_Length =
      m->v_Length < sizeof a_sps_InitMsg ? m->v_Length : static_cast<u16>(sizeof a_sps_InitMsg);
  v_sps_ConfWaited = upv_BodyLen(m) >= 2 && upv_Body(m)[1] == SPV_START_INIT_ANSWER;
  v_sps_InitFailed = false;
  // The file is read only when it may also be written. If it is not, or the read is not started,
  // initialization ends at once.
  if ((upv1_13TestAllAccessFiles(UPV_FOR_WRITING | k_CfuFile) & 0x0F) == 2 &&
      upv1_15SimAllowedBinaryReadReq(PROCESS_SPS, k_CfuFile))
    return ar_sps_ReadCfuFile;
  EndOfInit();
  // With a new card the lines kept in memory belong to the previous one, so they are set to not
  // active. With the same card the stored block is left as it is.
  if (s_upv_SimFlags.v_NewSimCard != 0) SaveLines(0x55);
  return ar_sps_Idle;
}

t_RtkState ReadCfuFile(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  // The data length is in octets 1 and 2 and the data starts at octet 3. The length is cut to what
  // arrived: a 4-octet body announcing 2 octets gives 1, so only b[3] is read. A body under 3
  // octets gives 0.
  u16 len = n >= 3 ? static_cast<u16>((b[1] << 8) | b[2]) : 0;
  if (len > n - 3 && n >= 3) len = static_cast<u16>(n - 3);
  s_sps_CfuFlags.v_FileLength = static_cast<u8>(len > 255 ? 255 : len);
  if (len >= 1) {
    s_sps_CfuFlags.v_VoiceCallsLine1 = b[3] & 0x0F;
    s_sps_CfuFlags.v_VoiceCallsLine2 = b[3] >> 4;
    SaveLines(b[3]);
  }
  if (len >= 2) {
    s_sps_CfuFlags.v_FaxCalls = b[4] & 0x0F;
    s_sps_CfuFlags.v_DataCalls = b[4] >> 4;
  }
  EndOfInit();
  return ar_sps_Idle;
}

t_RtkState ReadCfuFileError(t_RtkObject* o) {
  SaveLines(0x55);
  const auto* req = reinterpret_cast<const t_MsgHeader*>(a_sps_InitMsg);
  const t_MsgHeader* m = Msg(o);
  const u8 cause = upv_BodyLen(m) >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m)) : 0;
  // The access process hears of the failure whether or not it asked for an answer, with the card's
  // error cause when the message is long enough to hold one.
  acc3_131IncorrectInitPhase(PROCESS_SPS, req, SPS_CAUSE_SELECT_SPV, cause);
  // Must come before SendServices, because ServiceInfo reads it to report the failed start.
  v_sps_InitFailed = true;
  SendServices(PROCESS_MMI, 0, APPI_SS_SERVICES_IND);
  return ar_sps_Idle;
}

// The requester had its answer before the write began, so a failed update only ends the wait.
t_RtkState SaveCfuFileError(t_RtkObject*) { return ar_sps_Idle; }

t_RtkState ServicesReq(t_RtkObject* o) {
  t_upv_RcvObject r{};
  upv0_30StoreRcvMsg(o, &r);
  SendServices(r.v_ProcessName, r.v_ProcessInst, APPI_SS_SERVICES_CNF);
  return nullptr;
}
t_RtkState ServicesInd(t_RtkObject*) {
  SendServices(PROCESS_MMI, 0, APPI_SS_SERVICES_IND);
  return nullptr;
}

// Keeps at most four characters and fills the rest with zeros. An empty password leaves a zero
// first octet, which FacilityInd takes as a sign to ask the user.
void CopyPassword(char* pp_Out, const char* pp_In) {
  std::memset(pp_Out, 0, SPS_PASSWORD_SIZE);
  std::memcpy(pp_Out, pp_In, strnlen(pp_In, SPS_PASSWORD_SIZE - 1));
}

// A request: the context, the kept request, the restriction check.
t_RtkState CheckRestrictions(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_sps_CurrCtxt.s_FsmMessage);
  std::memset(&s_sps_MmiCommandSave, 0, sizeof s_sps_MmiCommandSave);
  const u16 n = upv_BodyLen(m);
  // A short body leaves zeros in the fields it does not reach, and a long one is cut to the size
  // of the union.
  std::memcpy(&s_sps_MmiCommandSave.u_AppiCommands, upv_Body(m),
              n < sizeof s_sps_MmiCommandSave.u_AppiCommands ? n : sizeof s_sps_MmiCommandSave.u_AppiCommands);
  u8 op = SPS_OP_USSD;
  for (const auto& c : ar_sps_OpTypeConversion)
    if (c.v_RtkOperation == m->v_OperationType) op = c.v_SsOperation;
  s_sps_MmiCommandSave.v_OperationType = op;
  t_upv_AppiCommands& c = s_sps_MmiCommandSave.u_AppiCommands;
  t_sps_Ctxt& x = s_sps_CurrCtxt;
  x.v_OperationType = op;
  // Registration, erasure, interrogation, activation and password registration share this offset
  // for the SS code, so the erasure view serves them all. In a USSD request the octet is the USSD
  // type, and SendSsCommand leaves before using the SS code.
  x.v_SsCode = c.s_Erasure.v_SsCode;
  x.v_BasicServiceCode = SPS_NONE;
  // Clears what an earlier request left before the switch stores new passwords. Otherwise a
  // getPassword during a request without passwords could be answered with old ones.
  WipePasswords();
  switch (op) {
    case SPS_OP_REGISTRATION:
    case SPS_OP_ERASURE:
    case SPS_OP_INTERROGATION:
      x.v_BasicServiceCode = c.s_Erasure.v_BasicServiceCode;
      break;
    case SPS_OP_ACTIVATION:
    case SPS_OP_DEACTIVATION:
      CopyPassword(x.a_Password[0], c.s_Activation.a_Password);
      x.v_BasicServiceCode = c.s_Activation.v_BasicServiceCode;
      break;
    case SPS_OP_REGISTER_PASSWORD:
      CopyPassword(x.a_Password[0], c.s_RegisterPassword.a_Password);
      CopyPassword(x.a_Password[1], c.s_RegisterPassword.a_NewPassword1);
      CopyPassword(x.a_Password[2], c.s_RegisterPassword.a_NewPassword2);
      // Both places are set because the string for the check is built from the kept request, while
      // the network operation takes its code from the context.
      if (x.v_SsCode == SPS_NONE) x.v_SsCode = c.s_RegisterPassword.v_SsCode = 0x90;  // all barring services
      break;
    default:
      break;
  }
  // Only the context changes; the kept request still holds 11, so the string for the check is
  // built from what the requester sent.
  if (x.v_BasicServiceCode == 11) x.v_BasicServiceCode = 100;  // telephony: all speech transmission services
  // The restriction check: type, command, two octets, the data (168 octets).
  u8 req[4 + 168] = {};
  req[1] = c.s_Erasure.v_RestrictionCmd;
  u8 result = SPS_VALID;
  if (op == SPS_OP_USSD) {
    req[0] = 2;
    t_upv_AppiUnstructuredSendReq& u = c.s_Unstructured;
    // Forces an end in the last octet so that the scan below stops even if the requester filled
    // the whole field.
    u.s_UssdString.a_UssdString[SPS_USSD_SIZE - 1] = '\0';
    // Only the first instance of the user interface has its coding scheme derived from the
    // alphabet; other requesters keep the one they gave.
    if (Requester() == PROCESS_MMI && s_sps_CurrCtxt.s_FsmMessage.v_ProcessInst == 0)
      upv0_102ConvertAlphabetToDcs(&u.s_UssdString.v_InitialDCS, u.s_UssdString.v_Alphabet);
    if (u.s_UssdString.v_Alphabet > 2) {
      // An alphabet the requester gives that USSD does not know.
      result = SPS_ERR_NO_PREFIX;
    } else {
      u8 type = u.v_UssdType;
      // Type 1 is kept only if the text has a character other than digits, '*', '#' and '+':
      // "*100#" becomes type 0, "HELLO" stays type 1.
      if (type == 1) {
        type = 0;
        for (const char* p = u.s_UssdString.a_UssdString; *p != '\0'; ++p)
          if (!((*p >= '0' && *p <= '9') || *p == '#' || *p == '*' || *p == '+')) type = 1;
      }
      req[4] = type;
      // The type takes the first data octet and the string the 164 after it, so 165 of the 168
      // data octets are used.
      std::memcpy(req + 5, &u.s_UssdString, sizeof u.s_UssdString);
    }
  } else {
    req[0] = 1;
    // Has to come before the conversion, which builds the string from this same record.
    if (op == SPS_OP_REGISTRATION && c.s_Registration.s_PhoneNumber.v_Config == 0)
      c.s_Registration.s_PhoneNumber.v_TonNpi = UPV_TON_UNKNOWN;
    t_upv_SsString str;
    // Turning the request into its dialled string and parsing that again checks its fields in one
    // step. The parser's error code becomes the cause sent to the requester.
    result = sps3_40ConvertSsStruct(&s_sps_MmiCommandSave, &str);
    std::memcpy(req + 4, &str, sizeof str);
  }
  // Nothing has been sent to the access process yet, so the request ends here without a wait.
  // Restriction type 2 marks USSD and 1 a control string.
  if (result != SPS_VALID) {
    sps4_131SendErrorMsg(SPS_CAUSE_SELECT_SPV, result, op == SPS_OP_USSD ? 2 : 1);
    WipePasswords();
    return ar_sps_Idle;
  }
  upv_SendSpv(PROCESS_SPS, PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ, req, sizeof req);
  v_sps_Operation = true;
  return ar_sps_CheckRestrictions;
}

t_RtkState WrongSsCommand(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  // The refusal carries its cause class and cause in the first two octets. If they are missing,
  // the supervisor's own class and cause 0 are reported.
  sps4_131SendErrorMsg(n >= 1 ? b[0] : SPS_CAUSE_SELECT_SPV, n >= 2 ? b[1] : 0,
                       s_sps_CurrCtxt.v_OperationType == SPS_OP_USSD ? 2 : 1);
  WipePasswords();
  v_sps_Operation = false;
  return ar_sps_Idle;
}

// The operation to the network (CAPI_SS_FACILITY_REQ: unread octet, operation, SS code, basic
// service, forwarded-to number, subaddress, no-reply time, dcs, string).
t_RtkState SendSsCommand(t_RtkObject*) {
  t_sps_Ctxt& x = s_sps_CurrCtxt;
  const t_upv_AppiCommands& c = s_sps_MmiCommandSave.u_AppiCommands;
  if (x.v_OperationType == SPS_OP_USSD) {
    upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
    p_sps_UssdSent = static_cast<t_upv_UssdString*>(RtkGetMemory(sizeof(t_upv_UssdString)));
    // The copy is optional: if memory is short the text is still sent, from the kept request.
    if (p_sps_UssdSent != nullptr) *p_sps_UssdSent = c.s_Unstructured.s_UssdString;
    const t_upv_UssdString& u = c.s_Unstructured.s_UssdString;
    return sps2_106SendUssdToProtocol(u.v_InitialDCS, u.v_Alphabet, u.a_UssdString, false);
  }
  u8 bs[3] = {0};
  // A service that does not convert leaves bs[0] other than 2, so it is left out of the operation.
  // The context is set to 0 so that later answers report no particular service.
  if (x.v_BasicServiceCode != SPS_NONE && sps3_11ConvertBsCode(x.v_BasicServiceCode, bs) == 0) x.v_BasicServiceCode = 0;
  u8 number[24] = {};
  u8 numberLen = 0;
  u8 noReply = SPS_NONE;
  if (x.v_OperationType == SPS_OP_REGISTRATION) {
    // number[0] is the count of octets that follow it, and the parameter starts after it. With
    // fewer than two octets written there is no number, and the parameter is left out.
    const u8 w = upv3_21PhoneNumToBcd(&c.s_Registration.s_PhoneNumber, number, sizeof number);
    if (w >= 2) numberLen = number[0];
    noReply = c.s_Registration.v_NoReplyTimer;
  }
  const u8 ss = x.v_SsCode;
  // The layout goes by position, so an empty entry must hold the place of each omitted value. The
  // pointers refer to locals, which is enough because sps1_200SendCapi copies the values before it
  // returns.
  const t_guf_CapiValue v[] = {{k_Invoke, nullptr, 0},
                               {x.v_OperationType, nullptr, 0},
                               {0, ss != SPS_NONE ? &ss : nullptr, 1},
                               {0, bs[0] == 2 ? bs + 1 : nullptr, 2},
                               {0, numberLen != 0 ? number + 1 : nullptr, numberLen},
                               {},
                               {0, noReply != SPS_NONE ? &noReply : nullptr, 1},
                               {},
                               {}};
  sps1_200SendCapi(CAPI_SS_FACILITY_REQ, v, 9);
  return ar_sps_WaitNetwork;
}

// The network's answer to the operation.
t_RtkState FacilityCnf(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  T_capi_decode_table d{};
  guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_CNF, reinterpret_cast<u8*>(m), &d);
  const u8* cls = guf3_3CapiGetParameter(CMR_SSFAC_CLASS, &d);
  const u8* val = guf3_3CapiGetParameter(CMR_SSFAC_VALUE, &d);
  t_sps_Ctxt& x = s_sps_CurrCtxt;
  // Done before the answer is examined, so that every way out below leaves no password behind and
  // no operation marked as running.
  WipePasswords();
  v_sps_Operation = false;
  if (cls == nullptr || val == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_NO_CAUSE);
    sps4_131SendErrorMsg(SPS_CAUSE_SELECT_SPV, k_CauseNetworkFailure, 1);
    return ar_sps_Idle;
  }
  u16 codeLen = 0;
  const u8* code = guf3_6CapiParameterValue(CMR_SSFAC_CODE, &d, &codeLen);
  if (*cls == CMR_SSFAC_COMPONENT) {
    if (*val == k_ReturnError || *val == k_Reject) {
      // A return error: 163 and the error code; a reject: the problem's tag and code.
      const u8 select = *val == k_Reject && code != nullptr && codeLen >= 2 ? code[0] : *val;
      sps4_131SendErrorMsg(select, code != nullptr && codeLen >= 2 ? code[1] : 0, 1);
      return ar_sps_Idle;
    }
    if (*val != k_ReturnResult) {
      sps4_131SendErrorMsg(SPS_CAUSE_SELECT_SPV, k_CauseNetworkFailure, 1);
      return ar_sps_Idle;
    }
  } else if (!(*cls == 0 && *val == 0)) {
    sps4_131SendErrorMsg(*cls, *val, 1);
    return ar_sps_Idle;
  }
  t_sps_AppiInterrogationCnf cnf;
  sps4_140ResultToCnf(&d, &cnf);
  // Clearing the low three bits gives the request type of the family, and adding 1 its
  // confirmation: 0x2B20 becomes 0x2B21.
  const t_OperationType cnfOp = static_cast<t_OperationType>((x.s_FsmMessage.v_OperationType & 0xFFF8) + APPI_SS_CNF);
  if (x.v_OperationType == SPS_OP_REGISTER_PASSWORD) {
    const t_sps_AppiRegisterPasswordCnf r{x.v_SsCode};
    Answer(cnfOp, &r, sizeof r);
  } else {
    Answer(cnfOp, &cnf, sizeof cnf);
  }
  if (Requester() == PROCESS_STK) {
    // The raw facility for the toolkit: the component as the router passed it.
    t_sps_AppiAsn1NotifyInd a{};
    const u16 body = upv_BodyLen(m);
    a.v_LengthAsn1 = static_cast<u8>(body < sizeof a.a_Asn1Data ? body : sizeof a.a_Asn1Data);
    std::memcpy(a.a_Asn1Data, upv_Body(m), a.v_LengthAsn1);
    Answer(APPI_SS_ASN1_NOTIFY_IND, &a, sizeof a);
  }
  // Comes after the answer so that the requester does not wait for the card.
  return UpdateCfuFile(cnf);
}

// The network's invoke: USSD, getPassword, forwardCheckSS-Indication.
t_RtkState FacilityInd(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  T_capi_decode_table d{};
  guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_IND, reinterpret_cast<u8*>(m), &d);
  const u8* cls = guf3_3CapiGetParameter(CMR_SSFAC_CLASS, &d);
  const u8* val = guf3_3CapiGetParameter(CMR_SSFAC_VALUE, &d);
  u16 codeLen = 0;
  const u8* code = guf3_6CapiParameterValue(CMR_SSFAC_CODE, &d, &codeLen);
  // The length test protects the read of code[1], the operation code, which follows its tag. An
  // invoke that fails these tests is recorded and dropped without disturbing the request being
  // served.
  if (cls == nullptr || val == nullptr || *cls != CMR_SSFAC_COMPONENT || *val != k_Invoke || code == nullptr ||
      codeLen < 2) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_NO_CAUSE);
    return nullptr;
  }
  const u8 op = code[1];
  u16 l0 = 0, l1 = 0;
  const u8* p0 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0, &d, &l0);
  const u8* p1 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0 + 1, &d, &l1);
  if (op == 60 || op == 61) {
    sps4_102NetworkUssd(op, p0, l0, p1, l1);
    return nullptr;
  }
  if (op == k_OpGetPassword) {
    const u8 guidance = p0 != nullptr && l0 >= 1 ? p0[0] : 0;
    // This test also keeps guidance within the three password slots indexed below. The error goes
    // out while the context still describes the request; then the passwords are wiped and the
    // dialogue is cleared.
    if (guidance >= 3) {
      // badPW-TryAgain, badPW-FormatTryAgain: the operation fails.
      sps4_131SendErrorMsg(SPS_CAUSE_SELECT_SPV, k_CauseBadPassword, 1);
      WipePasswords();
      sps1_200SendCapi(CAPI_SS_CLEAR_REQ, nullptr, 0);
      v_sps_Operation = false;
      return ar_sps_Idle;
    }
    // The guidance value is the slot number: 0 the present password, 1 the new one, 2 its
    // repetition, in the order CheckRestrictions stored them.
    char* pw = s_sps_CurrCtxt.a_Password[guidance];
    if (pw[0] != '\0') {
      const t_guf_CapiValue v[] = {{k_ReturnResult, nullptr, 0},
                                   {k_OpGetPassword, nullptr, 0},
                                   {},
                                   {},
                                   {0, reinterpret_cast<const u8*>(pw), static_cast<u16>(strnlen(pw, 4))}};
      sps1_200SendCapi(CAPI_SS_FACILITY_RSP, v, 5);
      Wipe(pw, SPS_PASSWORD_SIZE);  // each kept password answers one request
    } else {
      // No password is kept for this step, so the user is asked. The reply comes back through
      // GetPasswordResponse, and the process stays in its waiting state meanwhile.
      t_sps_AppiGetPasswordInd g{static_cast<u8>(guidance | (Requester() == PROCESS_STK ? 0x80 : 0))};
      sps1_201SendAppi(PROCESS_MMI, 0, APPI_SS_GET_PASSWORD_IND, &g, sizeof g);
    }
    return nullptr;
  }
  if (op == k_OpForwardCheckSs) sps1_201SendAppi(PROCESS_MMI, 0, APPI_SS_CHECK_SS_IND, nullptr, 0);
  return nullptr;
}

t_RtkState GetPasswordResponse(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  char pw[SPS_PASSWORD_SIZE] = {};
  const u16 n = upv_BodyLen(m);
  // At most four characters are taken, so the fifth octet stays zero. The password goes straight
  // to the network and is not put in the context.
  std::memcpy(pw, upv_Body(m), n < 4 ? n : 4);
  const t_guf_CapiValue v[] = {{k_ReturnResult, nullptr, 0},
                               {k_OpGetPassword, nullptr, 0},
                               {},
                               {},
                               {0, reinterpret_cast<const u8*>(pw), static_cast<u16>(strnlen(pw, 4))}};
  sps1_200SendCapi(CAPI_SS_FACILITY_RSP, v, 5);
  Wipe(pw, sizeof pw);
  return nullptr;
}

t_RtkState FacilityCompleteInd(t_RtkObject*) {
  sps1_201SendAppi(PROCESS_MMI, 0, APPI_SS_SESSION_COMPLETE_IND, nullptr, 0);
  return nullptr;
}

// A confirmation can still arrive in idle, for example after the clear timer has already ended the
// operation. It is recorded and starts nothing.
t_RtkState UnexpectedCnfIdle(t_RtkObject* o) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_UNEXPECTED | Msg(o)->v_OperationType);
  return ar_sps_Idle;
}

bool Busy() { return v_sps_Operation || v_sps_NbAnswerWaited != 0; }

t_RtkState ReceiveClearRequest(t_RtkObject* o) {
  t_upv_RcvObject r{};
  upv0_30StoreRcvMsg(o, &r);
  v_sps_ClearProcess = r.v_ProcessName;
  v_sps_ClearInst = r.v_ProcessInst;
  // With nothing to clear the error is sent at once. Otherwise the answer waits for the timer.
  if (!Busy()) {
    sps1_201SendAppi(v_sps_ClearProcess, v_sps_ClearInst, APPI_SS_CLEAR_ERR, nullptr, 0);
    return nullptr;
  }
  sps1_200SendCapi(CAPI_SS_CLEAR_REQ, nullptr, 0);
  // A toolkit operation gets its error immediately, with cause 20 for USSD and 21 for the rest.
  // The operation stays marked as running, so the timer handler still finds something to clear.
  if (v_sps_Operation && Requester() == PROCESS_STK) {
    const bool ussd = s_sps_CurrCtxt.v_OperationType == SPS_OP_USSD;
    sps4_131SendErrorMsg(SPS_CAUSE_SELECT_STK_CLEARED, ussd ? 20 : 21, ussd ? 2 : 1);
    if (ussd) upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
  }
  const t_TimerID t = Rtk_TimerId(Rtk_Identity(0, PROCESS_SPS), SPS_CLEAR_TIMER);
  // Stopping the timer first makes a repeated clear request start a new full second. The answer
  // then goes to the latest process that asked.
  RtkStopTimer(t);
  RtkStartTimer(t, k_Task, k_ClearTicks, RTK_TIMER_ONE_SHOT, 0);
  return nullptr;
}

t_RtkState EndTimerClearReq(t_RtkObject*) {
  // The operation may have ended by itself during the second, in which case the clear is answered
  // with an error. The cleanup below runs either way.
  if (!Busy()) {
    sps1_201SendAppi(v_sps_ClearProcess, v_sps_ClearInst, APPI_SS_CLEAR_ERR, nullptr, 0);
  } else {
    v_sps_NbAnswerWaited = 0;
    sps1_201SendAppi(v_sps_ClearProcess, v_sps_ClearInst, APPI_SS_CLEAR_CNF, nullptr, 0);
  }
  WipePasswords();
  upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
  v_sps_Operation = false;
  return ar_sps_Idle;
}

t_RtkState CheckStringValidity(t_RtkObject* o) {
  // The sender goes into a local record because this handler also runs while a request is being
  // served, and that request's address must not be overwritten.
  t_upv_RcvObject r{};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &r);
  char s[UPV_SS_STRING_SIZE] = {};
  const u16 n = upv_BodyLen(m);
  // One octet is held back so that the string stays ended. The buffer has the full size because
  // the parser may put a '+' into it.
  std::memcpy(s, upv_Body(m), n < UPV_SS_STRING_SIZE - 1 ? n : UPV_SS_STRING_SIZE - 1);
  t_upv_AppiSsRestriction res;
  // The result code is not used: the requester sees the outcome from the operation type in the
  // record, 255 for a phone number and 60 for a text taken as USSD.
  sps3_1CheckGsmString(s, &res);
  sps1_201SendAppi(r.v_ProcessName, r.v_ProcessInst, APPI_SS_CHECK_GSM_STRING_CNF, &res, sizeof res);
  // The string may be a command that contains a password.
  Wipe(s, sizeof s);
  return nullptr;
}

t_RtkState DefaultCase(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_UNEXPECTED | Msg(o)->v_OperationType);
  return nullptr;
}

// SPS_ROW leaves the next state to the handler, which handlers that can end a request need, such
// as FacilityInd and EndTimerClearReq. SPS_STAY gives no next state.
#define SPS_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define SPS_STAY(op, handler) RTK_ROW(op, handler, nullptr)

// Message types kept until the process is idle again. They match the rows ar_sps_Idle serves
// itself, apart from the stray network confirmation; a request added there but not here would
// reach DefaultCase in the other states.
const t_OperationType ar_sps_IdleOpMemorized[] = {
    SPV_SS_START_INIT_CFUFLAG_REQ, APPI_SS_SERVICES_REQ,          SPV_NEW_STATUS_IND,       APPI_SS_REGISTRATION_REQ,
    APPI_SS_ERASURE_REQ,           APPI_SS_ACTIVATION_REQ,        APPI_SS_DEACTIVATION_REQ, APPI_SS_INTERROGATION_REQ,
    APPI_SS_REGISTER_PASSWORD_REQ, APPI_SS_UNSTRUCTURED_SEND_REQ, RTK_SAVE_LIST_END};

}  // namespace

// Events served in every state, since both ar_sps_Idle and ar_sps_BusyEvents continue here. The
// default row must stay last because it takes whatever is left.
extern const t_OperationDescriptor ar_sps_AsynchronousEvents[] = {
    SPS_STAY(APPI_SS_CLEAR_REQ, ReceiveClearRequest),
    SPS_ROW(SPS_CLEAR_TIMER, EndTimerClearReq),
    SPS_STAY(APPI_SS_CHECK_GSM_STRING_REQ, CheckStringValidity),
    SPS_STAY(APPI_SS_UNSTRUCTURED_RSP, sps2_1UnstructuredResponse),
    SPS_STAY(APPI_SS_UNSTRUCTURED_RJT, sps2_2UnstructuredReject),
    SPS_STAY(APPI_SS_UNSTRUCTURED_NOTIFY_RJT, sps2_2UnstructuredReject),
    SPS_STAY(APPI_SS_UNSTRUCTURED_NOTIFY_RSP, sps2_3UnstructuredNotifyResponse),
    SPS_ROW(CAPI_SS_FACILITY_IND, FacilityInd),
    SPS_STAY(CAPI_SS_FACILITY_COMPLETE_IND, FacilityCompleteInd),
    RTK_DEFAULT_ROW(DefaultCase, nullptr),
};
namespace {
// Shared tail of the states that wait for an answer: requests are saved first, then the common
// events apply.
const t_OperationDescriptor ar_sps_BusyEvents[] = {
    RTK_SAVE_ROW(ar_sps_IdleOpMemorized),
    RTK_CONTINUE_ROW(ar_sps_AsynchronousEvents),
};
}  // namespace

extern const t_OperationDescriptor ar_sps_Idle[] = {
    SPS_ROW(SPV_SS_START_INIT_CFUFLAG_REQ, StartInitReq),
    SPS_STAY(APPI_SS_SERVICES_REQ, ServicesReq),
    SPS_STAY(SPV_NEW_STATUS_IND, ServicesInd),
    SPS_ROW(APPI_SS_REGISTRATION_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_ERASURE_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_ACTIVATION_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_DEACTIVATION_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_INTERROGATION_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_REGISTER_PASSWORD_REQ, CheckRestrictions),
    SPS_ROW(APPI_SS_UNSTRUCTURED_SEND_REQ, CheckRestrictions),
    SPS_ROW(CAPI_SS_FACILITY_CNF, UnexpectedCnfIdle),
    RTK_CONTINUE_ROW(ar_sps_AsynchronousEvents),
};
// Two confirmation types lead to the same handler, so both must carry the data length and data at
// the same places.
extern const t_OperationDescriptor ar_sps_ReadCfuFile[] = {
    SPS_ROW(MOBI_SAP_BINARY_READ_CNF, ReadCfuFile),
    SPS_ROW(0x2FC9 /* MOBI_SMM_BINARY_READ_CNF */, ReadCfuFile),
    SPS_ROW(MOBI_SAP_BINARY_READ_ERR, ReadCfuFileError),
    RTK_CONTINUE_ROW(ar_sps_BusyEvents),
};
extern const t_OperationDescriptor ar_sps_SaveCfuFile[] = {
    RTK_ROW(MOBI_SAP_BINARY_UPDATE_CNF, nullptr, ar_sps_Idle),
    RTK_ROW(0x2FD1 /* MOBI_SMM_BINARY_UPDATE_CNF */, nullptr, ar_sps_Idle),
    SPS_ROW(MOBI_SAP_BINARY_UPDATE_ERR, SaveCfuFileError),
    RTK_CONTINUE_ROW(ar_sps_BusyEvents),
};
extern const t_OperationDescriptor ar_sps_CheckRestrictions[] = {
    SPS_ROW(SPV_CHECK_RESTRICTION_CNF, SendSsCommand),
    SPS_ROW(SPV_CHECK_RESTRICTION_ERR, WrongSsCommand),
    RTK_CONTINUE_ROW(ar_sps_BusyEvents),
};
// Differs from ar_sps_WaitNetwork only in who handles the confirmation. A user's password reply is
// accepted in these two states and in no other.
extern const t_OperationDescriptor ar_sps_UssdResponse[] = {
    SPS_ROW(CAPI_SS_FACILITY_CNF, sps4_3UssdResponse),
    SPS_STAY(APPI_SS_GET_PASSWORD_RSP, GetPasswordResponse),
    RTK_CONTINUE_ROW(ar_sps_BusyEvents),
};
extern const t_OperationDescriptor ar_sps_WaitNetwork[] = {
    SPS_ROW(CAPI_SS_FACILITY_CNF, FacilityCnf),
    SPS_STAY(APPI_SS_GET_PASSWORD_RSP, GetPasswordResponse),
    RTK_CONTINUE_ROW(ar_sps_BusyEvents),
};

// ---- Shared services ---------------------------------------------------------------------------
void sps1_200SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb) {
  u8 buf[sizeof(t_MsgHeader) + 300];
  const u16 len = guf3_5CapiBuildMsg(vp_Op, buf, sizeof buf, pp_Values, vp_Nb);
  if (len < sizeof(t_MsgHeader)) {  // SPS's own values: a layout that refuses them is SPS's fault
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x6B010000u | vp_Op);
    return;
  }
  // The message is built on the stack and then copied to memory of its exact length, because it
  // must outlive this call.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(len));
  if (m == nullptr) return;
  std::memcpy(m, buf, len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPS), Rtk_Identity(0, PROCESS_CMR), vp_Op, m);
}

void sps1_201SendAppi(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const u8 n = rap1_10SendAppiBody(PROCESS_SPS, vp_Process, vp_Inst, vp_Op, pp_Body, vp_Len);
  // Only these two indications expect an answer from the applications, so other messages must not
  // change the count.
  if (vp_Op == APPI_SS_UNSTRUCTURED_IND || vp_Op == APPI_SS_UNSTRUCTURED_NOTIFY_IND) v_sps_NbAnswerWaited = n;
}

void sps4_140ResultToCnf(const T_capi_decode_table* pp_Dcd, t_sps_AppiInterrogationCnf* pp_Cnf) {
  t_sps_AppiInterrogationCnf& cnf = *pp_Cnf;
  cnf = {};
  const t_sps_Ctxt& x = s_sps_CurrCtxt;
  u16 codeLen = 0;
  const u8* code = guf3_6CapiParameterValue(CMR_SSFAC_CODE, pp_Dcd, &codeLen);
  cnf.v_SsCode = x.v_SsCode;
  cnf.v_ClirOption = SPS_NONE;
  // The first feature is filled from the request in advance, so a result without features still
  // gives a usable answer. Features overwrites it when the network sends any.
  t_sps_FeatureStruct& f0 = cnf.a_Feature_Ss[0];
  f0.v_BasicServiceCode = BasicServiceCode(nullptr, 0);
  f0.v_SsStatus = SsStatus(nullptr, 0);
  f0.v_NoReplyCondTime = SPS_NONE;
  f0.s_LimitedPhoneNumber.v_TonNpi = UPV_TON_UNKNOWN;
  u8 count = 0;
  // The operation named in the result decides how its parameters are read; the request's own is
  // used when the result names none.
  const u8 op = code != nullptr && codeLen >= 2 ? code[1] : x.v_OperationType;
  u16 l3 = 0, l4 = 0, l5 = 0, l6 = 0;
  const u8* p3 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0, pp_Dcd, &l3);
  const u8* p4 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0 + 1, pp_Dcd, &l4);
  const u8* p5 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0 + 2, pp_Dcd, &l5);
  const u8* p6 = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0 + 3, pp_Dcd, &l6);
  const u8* it[6];
  u16 il[6];
  if (op == SPS_OP_INTERROGATION) {
    // ss-Status, [basic services], [forwarding features], generic service info.
    if (p3 != nullptr) f0.v_SsStatus = SsStatus(p3, l3);
    if (p6 != nullptr) {
      // The status in the generic service information replaces the plain one, and its second item
      // is the CLIR option.
      Items(p6, l6, it, il, 2);
      if (it[0] != nullptr) f0.v_SsStatus = SsStatus(it[0], il[0]);
      if (it[1] != nullptr) cnf.v_ClirOption = it[1][0];
    }
    // The status goes in by value because Features clears slot 0, where it is stored, before using
    // it as a default.
    if (p5 != nullptr) count = Features(p5, l5, f0.v_SsStatus, &cnf);
  } else if (op >= SPS_OP_REGISTRATION && op <= SPS_OP_DEACTIVATION) {
    // Forwarding info {ss-Code, features}, call barring info {ss-Code, features}, SS data
    // {ss-Code, ss-Status, ...}.
    if (p5 != nullptr) {
      // Read before the features below, so that those without a status of their own take this one.
      Items(p5, l5, it, il, 2);
      if (it[1] != nullptr) f0.v_SsStatus = SsStatus(it[1], il[1]);
    }
    // Forwarding information comes first and barring information is used when it is absent. Both
    // have the features as their second item, so one path serves them.
    const u8* info = p3 != nullptr ? p3 : p4;
    const u16 infoLen = p3 != nullptr ? l3 : l4;
    if (info != nullptr) {
      Items(info, infoLen, it, il, 2);
      if (it[1] != nullptr) count = Features(it[1], il[1], f0.v_SsStatus, &cnf);
    }
  }
  // A count of 0 becomes 1 and stands for the feature prepared above from the request.
  cnf.v_NumberOfSSFeatures = count == 0 ? 1 : count;
}

void sps4_131SendErrorMsg(u8 vp_CauseSelect, u8 vp_Cause, u8 vp_RestrictionType) {
  t_sps_SsCommandErr e{};
  e.v_CauseSelect = vp_CauseSelect;
  e.v_Cause = vp_Cause;
  e.v_RestrictionType = vp_RestrictionType;
  e.s_SsRestriction = s_sps_MmiCommandSave;
  // Passwords do not go back in an error.
  if (e.s_SsRestriction.v_OperationType == SPS_OP_REGISTER_PASSWORD) {
    // The three password fields lie one after another without padding, so one wipe of 15 octets
    // covers them. Only the copy in the error is wiped here.
    Wipe(e.s_SsRestriction.u_AppiCommands.s_RegisterPassword.a_Password, 3 * SPS_PASSWORD_SIZE);
  } else if (e.s_SsRestriction.v_OperationType == SPS_OP_ACTIVATION ||
             e.s_SsRestriction.v_OperationType == SPS_OP_DEACTIVATION) {
    Wipe(e.s_SsRestriction.u_AppiCommands.s_Activation.a_Password, SPS_PASSWORD_SIZE);
  }
  e.s_AlphaId.v_Presence = 0;
  e.s_AlphaId.v_Alphabet = 1;
  // The error type is the request's with its low three bits replaced by 2: 0x2B10 becomes 0x2B12.
  Answer(static_cast<t_OperationType>((s_sps_CurrCtxt.s_FsmMessage.v_OperationType & 0xFFF8) + APPI_SS_ERR), &e,
         sizeof e);
}

namespace {
// Gives just the network code, the third octet of the conversion, or 255 when the MMI code does
// not convert.
u8 sps4_110BasicServiceCode(u8 vp_MmiCode) {
  u8 out[3];
  return sps3_11ConvertBsCode(vp_MmiCode, out) != 0 ? out[2] : SPS_NONE;
}
}  // namespace

void sps1_0InitProcess() {
  s_sps_CurrCtxt = {};
  s_sps_MmiCommandSave = {};
  s_sps_CfuFlags = {k_FlagNotActive, k_FlagNotActive, k_FlagNotActive, k_FlagNotActive, 0};
  v_sps_ConfWaited = v_sps_InitFailed = false;
  v_sps_NbAnswerWaited = 0;
  v_sps_Operation = false;
  p_sps_UssdSent = nullptr;
  upv0_4CreateInstance(PROCESS_SPS);
  // These hooks let shared number functions reach the parser through pointers, without calling
  // this module directly. The parser functions keep no process data, so they can run in the
  // caller's task.
  p_upv_CheckGsmString = sps3_2GsmStringType;
  p_upv_CmpGsmString = sps3_50CmpGsmString;
  p_upv_GetBsNetCode = sps4_110BasicServiceCode;
}
