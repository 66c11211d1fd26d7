// AT parser: the 27.007 packet-domain commands: the contexts 1-3 (+CGDCONT,
// their requested and minimum quality of service +CGQREQ / +CGQMIN, kept in
// block 0x111C across starts), +CGACT (through the data call manager),
// +CGDATA and the GPRS dial (CONNECT, then the PPP server opens the session),
// +CGPADDR, +CGCLASS, +CGATT, +CGREG, +GPRSCELL; the sessions' answers.
// Every check answers before anything changes: a refused command leaves the
// context table as it was.
#include <cstdio>
#include <cstring>

#include "atpctm.h"
#include "atppriv.h"
#include "dcmi.h"
#include "din0init.h"
#include "hfd2pro.h"
#include "l1a_cell.h"
#include "pppsi.h"
#include "rtkconf.h"
#include "spvneti.h"
#include "upv0fct.h"

namespace {

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }

constexpr u8 k_Contexts = 3;
constexpr u8 k_ApnMax = 63;
// Block 0x111C: three records of 68 octets {defined, type, QoS field (2 octets, most
// significant first: precedence 11-10, delay 9-7, reliability 6-4, peak 3-0), mean, APN
// (63 octets, NUL-padded)}, then the default context id.
constexpr u16 k_CtxBlock = 0x111C, k_CtxBlockSize = 208, k_RecordSize = 68, k_DefaultCidAt = 3 * k_RecordSize;
constexpr u16 k_ClassBlock = 0x0700;

// The definition mask.
constexpr u32 k_TypeGiven = 1u << 0, k_ApnGiven = 1u << 1, k_AddrGiven = 1u << 2, k_Changed = 1u << 3,
              k_DCompGiven = 1u << 4, k_HCompGiven = 1u << 5, k_Locked = 1u << 7, k_ReqShift = 16, k_MinShift = 21;
constexpr u32 k_Defined = k_TypeGiven;

// The quality-of-service fields in the order of the commands: precedence, delay,
// reliability, peak, mean; and the largest value of each (mean also takes 31).
constexpr u8 k_QosFields = 5;
constexpr u8 k_QosMax[k_QosFields] = {3, 4, 5, 9, 18};

// Session states.
constexpr u8 k_Inactive = 0, k_Activating = 1, k_Active = 5, k_PppOpening = 6, k_PppOpen = 7, k_Closing = 8,
             k_NetStopped = 9, k_Deactivating = 10;
// How a session was opened: AT+CGDATA on an active context, or a dial (ATP_GPRS_DIAL_*).
constexpr u8 k_OpenCgdata = 0;

struct t_atp_Context {
  u8 v_State;        // session state (k_*)
  u8 v_OpenCommand;  // k_Open*
  u8 v_Nsapi;        // given by the data call manager's start
  u32 v_Mask;
  u8 a_Address[4], a_NetAddress[4];
  u8 a_Req[k_QosFields], a_Min[k_QosFields];
  char a_Apn[k_ApnMax + 1];
};
t_atp_Context s_atp_PDP_Param[k_Contexts];
u8 v_atp_DefaultCid = 1;
u8 v_atp_CGREGstat = 0;
u8 v_atp_GPRS_Attach_State = 0;

// A pending operation on several contexts: activation or deactivation (CGACT), or the
// start of a session (the dial kind), waiting for the attach or the data call manager.
struct t_atp_SavedParams {
  bool v_Pending;
  u8 v_Action;  // CGACT: 1 activate, 0 deactivate; a session: its k_Open* kind
  u8 v_Count;
  u8 a_Cid[3];
};
t_atp_SavedParams p_atp_SavedParams{};
// What the attach answer continues: 0 +CGATT, 1 the activation, 2 the session's start.
constexpr u8 k_AttachForCgatt = 0, k_AttachForActivation = 1, k_AttachForData = 2;
u8 v_atp_ActionUponAttach = k_AttachForCgatt;
u8 v_atp_LastActivatedCid = 0;
u8 v_atp_AskedCid = 0;                 // the context whose start or stop the data call manager was asked
u16 v_atp_FirstError = 0;              // the first +CME number of a multi-context operation (0: none)
u8 v_atp_PDP_ClosingAction = 0;        // 4 ATH, 8 command mode after the close
constexpr u32 k_ByteCountTicks = 108;  // 1.0 s

t_atp_Context& Ctx(u8 vp_Cid) { return s_atp_PDP_Param[vp_Cid - 1]; }
bool Defined(u8 vp_Cid) { return (Ctx(vp_Cid).v_Mask & k_Defined) != 0; }

// The contexts' persistent records as the store keeps them (a zeroed image when the
// block is missing).
void ReadBlock(u8 pp_Image[k_CtxBlockSize]) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CtxBlock);
  if (p != nullptr)
    std::memcpy(pp_Image, p, k_CtxBlockSize);
  else
    std::memset(pp_Image, 0, k_CtxBlockSize);
}

u16 QosWord(const u8 pp_Q[k_QosFields]) {
  return static_cast<u16>((pp_Q[0] & 3) << 10 | (pp_Q[1] & 7) << 7 | (pp_Q[2] & 7) << 4 | (pp_Q[3] & 15));
}

// Writes the context's record into block 0x111C (saved only when it differs).
void SaveContext(u8 vp_Cid) {
  u8 b[k_CtxBlockSize];
  ReadBlock(b);
  u8 r[k_RecordSize] = {};
  const t_atp_Context& c = Ctx(vp_Cid);
  r[0] = Defined(vp_Cid) ? 1 : 0;
  r[1] = Defined(vp_Cid) ? 1 : 0;  // the type: IP, the only one defined
  const u16 q = QosWord(c.a_Req);
  r[2] = static_cast<u8>(q >> 8);
  r[3] = static_cast<u8>(q);
  r[4] = c.a_Req[4];
  std::memcpy(r + 5, c.a_Apn, std::strlen(c.a_Apn));
  u8* at = b + (vp_Cid - 1) * k_RecordSize;
  if (std::memcmp(at, r, sizeof r) == 0 && hfd2_30ReadBlockNameInRamImage(k_CtxBlock) != nullptr) return;
  std::memcpy(at, r, sizeof r);
  hfd2_31SaveBlockNameInRamImage(k_CtxBlock, b);
}

// The context's requested or minimum record back to "not given".
void ResetQos(u8 vp_Cid, bool vp_Min) {
  t_atp_Context& c = Ctx(vp_Cid);
  std::memset(vp_Min ? c.a_Min : c.a_Req, 0, k_QosFields);
  c.v_Mask &= ~(0x1Fu << (vp_Min ? k_MinShift : k_ReqShift));
}

// A context id: 1-3, or 0 with the +CME number (4 for the ids a network knows but this
// handset does not keep, 4-11; 3 otherwise).
u8 CheckCid(const char* pp_Text, u16* pp_Error) {
  u32 v = 0;
  u8 n = 0;
  for (const char* p = pp_Text; *p != 0; ++p, ++n) {
    if (*p < '0' || *p > '9' || n > 3) {
      *pp_Error = 3;
      return 0;
    }
    v = v * 10 + static_cast<u32>(*p - '0');
  }
  if (n > 0 && v >= 1 && v <= k_Contexts) return static_cast<u8>(v);
  *pp_Error = n > 0 && v >= 4 && v <= 11 ? 4 : 3;
  return 0;
}

// A dotted IPv4 address: four decimal parts of 1-3 digits, each at most 255.
bool ParseAddress(const char* pp_Text, u8 pp_Out[4]) {
  const char* p = pp_Text;
  for (u8 i = 0; i < 4; ++i) {
    u32 v = 0;
    u8 n = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++n) v = v * 10 + static_cast<u32>(*p - '0');
    if (n == 0 || n > 3 || v > 255) return false;
    pp_Out[i] = static_cast<u8>(v);
    if (i < 3 && *p++ != '.') return false;
  }
  return *p == 0;
}

char* AddAddress(char* w, const u8 pp_A[4]) {
  char t[20];
  std::snprintf(t, sizeof t, "\"%u.%u.%u.%u\"", pp_A[0], pp_A[1], pp_A[2], pp_A[3]);
  return atp_AddText(w, t);
}

// One line of a listing: the first with the information text's leading S3 S4, each
// ended by S3 S4.
char* LineStart(char* w, bool vp_First) {
  if (vp_First) return atp3_214FillExtendedCmdResult(w);
  w = atp_AddText(w, "+");
  w = atp_AddText(w, Cmd().a_Command);
  return atp_AddText(w, ": ");
}

// The class code of block 0x0700 (bits 2-0 of its word 5): 0 CC, 1 CG, 2 B, 3 C, 4 A.
u8 ClassCode() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ClassBlock);
  return p != nullptr ? static_cast<u8>(p[11] & 7) : 2;
}
// The counter type of block 0x0700 (bits 8-7 of its word 5): 1 when the call-cost application
// counts the session by its time; the PC's octets are then not counted.
bool ByteCounterOn() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ClassBlock);
  if (p == nullptr) return true;
  const u8 v_Type = static_cast<u8>((p[10] & 1) << 1 | p[11] >> 7);
  return v_Type != 1;
}
constexpr const char* k_ClassText[5] = {"CC", "CG", "B", "C", "A"};

// "+CGREG: [n,]stat[,"LAC","CI"]" framed by S3 S4; with n only for the command itself.
char* CgregLine(char* w, bool vp_WithN) {
  return atp_RegistrationLine(w, "+CGREG: ", static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS, 4, 2)), v_atp_CGREGstat,
                              vp_WithN);
}

}  // namespace

// The context table from block 0x111C (at each link connection): the defined records
// with their APN and requested quality of service; the sessions start inactive.
void atp11_LoadContexts() {
  u8 b[k_CtxBlockSize];
  ReadBlock(b);
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    t_atp_Context& c = Ctx(cid);
    c = t_atp_Context{};
    const u8* r = b + (cid - 1) * k_RecordSize;
    if (r[0] != 1) continue;
    c.v_Mask = k_TypeGiven | k_ApnGiven | k_DCompGiven | k_HCompGiven;
    // The APN up to its end, or to the first octet a quoted 27.007 text cannot carry.
    u8 v_Len = 0;
    while (v_Len < k_ApnMax && r[5 + v_Len] >= 0x20 && r[5 + v_Len] < 0x7F && r[5 + v_Len] != '"') ++v_Len;
    std::memcpy(c.a_Apn, r + 5, v_Len);
    c.a_Apn[v_Len] = 0;
    const u16 q = static_cast<u16>(r[2] << 8 | r[3]);
    const u8 v[k_QosFields] = {static_cast<u8>(q >> 10 & 3), static_cast<u8>(q >> 7 & 7), static_cast<u8>(q >> 4 & 7),
                               static_cast<u8>(q & 15), r[4]};
    bool v_Valid = v[4] <= 18 || v[4] == 31;
    for (u8 i = 0; i < 4; ++i) v_Valid = v_Valid && v[i] <= k_QosMax[i];
    // A record the store damaged keeps no quality of service rather than a wrong one.
    if (v_Valid && q != 0) {
      std::memcpy(c.a_Req, v, sizeof v);
      c.v_Mask |= 0x1Fu << k_ReqShift;
    }
  }
  const u8 d = b[k_DefaultCidAt];
  v_atp_DefaultCid = d >= 1 && d <= k_Contexts ? d : 1;
  // Nothing of a previous link's sessions goes on.
  p_atp_SavedParams = t_atp_SavedParams{};
  v_atp_ActionUponAttach = k_AttachForCgatt;
  v_atp_LastActivatedCid = 0;
  v_atp_AskedCid = 0;
  v_atp_FirstError = 0;
  v_atp_PDP_ClosingAction = 0;
}

// ---- +CGDCONT ---------------------------------------------------------------------------------------------
u8 atp5_72CGDCONTSetCmd() {
  u16 e = 3;
  const u8 cid = CheckCid(atp_Param(0), &e);
  if (cid == 0) return atp5_117ReturnCMEError(e);
  t_atp_Context& c = Ctx(cid);
  if (c.v_State != 0) return atp5_117ReturnCMEError(3);
  if ((c.v_Mask & k_Locked) != 0) return atp5_117ReturnCMEError(21);
  if (Cmd().v_NumberOfParam <= 1) {
    c.v_Mask &= ~0x3Fu;
    c.v_State = 0;
    std::memset(c.a_Address, 0, sizeof c.a_Address);
    c.a_Apn[0] = 0;
    SaveContext(cid);
    return ATP_OK;
  }
  static constexpr const char* k_Types[4] = {"X25", "IP", "OSPIH", "PPP"};
  const char* type = atp_Param(1);
  u8 t = 4;
  for (u8 i = 0; i < 4; ++i)
    if (std::strlen(type) == std::strlen(k_Types[i]) && atp5_106StringCmp(type, k_Types[i])) t = i;
  if (t == 4) return atp5_117ReturnCMEError(3);
  if (t != 1) return atp5_117ReturnCMEError(4);
  u8 a[4] = {};
  if (atp_Given(3) && !ParseAddress(atp_Param(3), a)) return atp5_117ReturnCMEError(3);
  for (u8 i = 4; i <= 5; ++i)
    if (atp_Given(i) && std::strcmp(atp_Param(i), "0") != 0) return atp5_117ReturnCMEError(3);
  const char* apn = atp_Param(2);
  if (std::strlen(apn) > k_ApnMax) return atp5_117ReturnCMEError(3);
  // Everything passed: the definition is taken.
  if (atp_Given(2) || atp_Quoted(2)) std::strcpy(c.a_Apn, apn);
  if (atp_Given(3)) std::memcpy(c.a_Address, a, sizeof a);
  c.v_Mask |= k_TypeGiven | k_ApnGiven | k_AddrGiven | k_DCompGiven | k_HCompGiven;
  c.v_Mask &= ~(k_Changed | 0x1Fu << 26);
  SaveContext(cid);
  return ATP_OK;
}
u8 atp3_67CGDCONTTestCmd() { return atp_ExtendedAnswer("(1-3),\"IP\",,,(0),(0)"); }
u8 atp3_68CGDCONTReadCmd() {
  char* w = a_atp_Result;
  bool v_First = true;
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    if (!Defined(cid)) continue;
    const t_atp_Context& c = Ctx(cid);
    w = LineStart(w, v_First);
    v_First = false;
    w = atp3_201IntegerToAscii(cid, w);
    w = atp_AddText(w, ",\"IP\",\"");
    w = atp_AddText(w, c.a_Apn);
    w = atp_AddText(w, "\",");
    // The address only when one was defined (a context loaded from the store has none).
    if ((c.v_Mask & k_AddrGiven) != 0) w = AddAddress(w, c.a_Address);
    w = atp_AddText(w, ",0,0");
    w = atp3_215AddCRLF(w);
  }
  if (!v_First) atp_SendUpTo(w);
  return ATP_OK;
}

// ---- +CGQREQ, +CGQMIN ---------------------------------------------------------------------------------------
u8 atp5_71CGQREQSetCmd() {
  const bool v_Min = std::strcmp(Cmd().a_Command, "CGQMIN") == 0;
  u16 e = 3;
  const u8 cid = CheckCid(atp_Param(0), &e);
  if (cid == 0) return atp5_117ReturnCMEError(3);
  t_atp_Context& c = Ctx(cid);
  if (c.v_State != 0) return atp5_117ReturnCMEError(3);
  if ((c.v_Mask & k_Locked) != 0) return atp5_117ReturnCMEError(21);
  if (Cmd().v_NumberOfParam <= 1) {
    ResetQos(cid, v_Min);
    if (!v_Min) SaveContext(cid);
    return ATP_OK;
  }
  u8* q = v_Min ? c.a_Min : c.a_Req;
  u8 v_New[k_QosFields];
  std::memcpy(v_New, q, sizeof v_New);
  for (u8 i = 0; i < k_QosFields; ++i) {
    if (!atp_Given(static_cast<u8>(i + 1))) continue;
    u32 v;
    if (!atp_ParamNumber(static_cast<u8>(i + 1), 0, &v) || (v > k_QosMax[i] && !(i == 4 && v == 31)))
      return atp5_117ReturnCMEError(3);
    v_New[i] = static_cast<u8>(v);
  }
  std::memcpy(q, v_New, sizeof v_New);
  c.v_Mask &= ~(0x1Fu << 26);
  c.v_Mask |= 0x1Fu << (v_Min ? k_MinShift : k_ReqShift);
  if (!v_Min) SaveContext(cid);
  return ATP_OK;
}
u8 atp3_65CGQREQTestCmd() {
  return atp_ExtendedAnswer(
      "\"IP\",(0,1,2,3),(0,1,2,3,4),(0,1,2,3,4,5),(0,1,2,3,4,5,6,7,8,9),"
      "(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,31)");
}
u8 atp3_66CGQREQReadCmd() {
  const bool v_Min = std::strcmp(Cmd().a_Command, "CGQMIN") == 0;
  char* w = a_atp_Result;
  bool v_First = true;
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    if (!Defined(cid)) continue;
    const t_atp_Context& c = Ctx(cid);
    const u8* q = v_Min ? c.a_Min : c.a_Req;
    w = LineStart(w, v_First);
    v_First = false;
    w = atp3_201IntegerToAscii(cid, w);
    for (u8 i = 0; i < k_QosFields; ++i) {
      w = atp_AddText(w, ",");
      if ((c.v_Mask >> ((v_Min ? k_MinShift : k_ReqShift) + i) & 1) != 0) w = atp3_201IntegerToAscii(q[i], w);
    }
    w = atp3_215AddCRLF(w);
  }
  if (!v_First) atp_SendUpTo(w);
  return ATP_OK;
}

namespace {
// Keeps the attach state of a class value (2: attached); the packet-domain registration
// follows the circuit one's roaming and denial. True when the attach state changed.
bool KeepAttach(const u8* pp_Body, u16 vp_Len) {
  const u8 v_Attached = vp_Len >= 1 && pp_Body[0] == 2 ? 1 : 0;
  const bool v_Changed = v_Attached != v_atp_GPRS_Attach_State;
  v_atp_GPRS_Attach_State = v_Attached;
  if (v_Attached != 0)
    v_atp_CGREGstat = v_atp_CREGstat == 5 ? 5 : 1;
  else
    v_atp_CGREGstat = v_atp_CREGstat == 4 ? 3 : 0;
  return v_Changed;
}
void ReportCgreg() {
  if (atp_Field(ATP_BLK_BITFIELDS, 4, 2) != 0) atp_SendUpTo(CgregLine(a_atp_Result, false));
}
}  // namespace

// A new parser instance: the packet domain starts detached and unregistered with it.
void atp11_ForgetAttach() {
  v_atp_CGREGstat = 0;
  v_atp_GPRS_Attach_State = 0;
}

// ---- Sessions ------------------------------------------------------------------------------------------
namespace {

t_RtkState CurrentState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  return s;
}

// The context's bearer profile as the data call manager and the PPP server take it.
void FillProfile(u8 vp_Cid, t_dcm_GprsBearerProfile* pp_P) {
  const t_atp_Context& c = Ctx(vp_Cid);
  *pp_P = t_dcm_GprsBearerProfile{};
  u16 f = 0;
  // Commands order precedence, delay, reliability, peak, mean.
  const auto Qos = [](const u8 q[k_QosFields], t_spg_Qos* o) {
    o->v_DelayClass = q[1];
    o->v_ReliabilityClass = q[2];
    o->v_PeakThroughput = q[3];
    o->v_PrecedenceClass = q[0];
    o->v_MeanThroughput = q[4];
  };
  if ((c.v_Mask >> k_ReqShift & 0x1F) != 0) {
    Qos(c.a_Req, &pp_P->s_QoS);
    f |= 1u << 0;
  }
  if ((c.v_Mask >> k_MinShift & 0x1F) != 0) {
    Qos(c.a_Min, &pp_P->s_QoSMin);
    f |= 1u << 1;
  }
  if ((c.a_Address[0] | c.a_Address[1] | c.a_Address[2] | c.a_Address[3]) != 0) {
    pp_P->s_PdPAddressInfo.v_Length = 4;
    std::memcpy(pp_P->s_PdPAddressInfo.a_AddressInfo, c.a_Address, 4);
    f |= 1u << 2;
  }
  pp_P->s_PdPType.v_PdpTypeOrg = 1;         // IETF
  pp_P->s_PdPType.v_PdpAddressType = 0x21;  // IPv4
  f |= 1u << 3;
  if ((c.v_Mask & k_ApnGiven) != 0) {
    const std::size_t n = std::strlen(c.a_Apn);
    pp_P->s_Apn.v_Length = static_cast<u8>(n);
    std::memcpy(pp_P->s_Apn.a_ApnValue, c.a_Apn, n);
    f |= 1u << 4;
  }
  pp_P->v_GprsBearerProfileMask = f;
}

// The data call manager's and the PPP server's messages carry the kernel header.
void SendKernel(u8 vp_To, u16 vp_Op, const t_MsgHeader* pp_Msg, u16 vp_Size) {
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, vp_To, 0, vp_Op,
                          atp_NewMsg(sizeof(t_MsgHeader), reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader),
                                     static_cast<u16>(vp_Size - sizeof(t_MsgHeader))));
}
// A message of one context id (the PPP server's close, the data call manager's transaction).
void SendCid(u8 vp_To, u16 vp_Op, u8 vp_Cid) {
  t_ppp_CloseReq r{};
  r.v_Cid = vp_Cid;
  SendKernel(vp_To, vp_Op, &r.s_Header, sizeof r);
}
// A waiting request of one context id.
u8 AskCid(u8 vp_To, u16 vp_Op, u8 vp_Cid) {
  const u8 b[4] = {vp_Cid, 0, 0, 0};
  return atp6_AskDriver(vp_To, vp_Op, b, sizeof b);
}

void SendToMmi(u16 vp_Op, const void* pp_Body, u16 vp_Len) { atp_SendAppi(PROCESS_MMI, vp_Op, pp_Body, vp_Len); }

// MAPI_ATP_COM_INFO_IND {cid + 15, type 2 (packet), APN}.
void SendComInfo(u8 vp_Cid) {
  u8 b[2 + k_ApnMax + 1] = {static_cast<u8>(vp_Cid + 15), 2};
  std::memcpy(b + 2, Ctx(vp_Cid).a_Apn, std::strlen(Ctx(vp_Cid).a_Apn));
  SendToMmi(MAPI_ATP_COM_INFO_IND, b, sizeof b);
}

bool SessionOpening(u8 vp_State) { return vp_State >= k_PppOpening && vp_State <= k_Closing; }
bool AnySession() {
  for (u8 cid = 1; cid <= k_Contexts; ++cid)
    if (SessionOpening(Ctx(cid).v_State) || Ctx(cid).v_State == k_NetStopped) return true;
  return false;
}

// atp5_131StartGPRSDataCom: CONNECT, the line to the PPP server, then PPP_OPEN_REQ. The PC's
// octets that come before the server's confirmation are the server's: they are not lost.
u8 StartGprsData() {
  const u8 cid = p_atp_SavedParams.a_Cid[0];
  const u8 v_Kind = p_atp_SavedParams.v_Action;
  p_atp_SavedParams = t_atp_SavedParams{};
  t_atp_Context& c = Ctx(cid);
  c.v_OpenCommand = v_Kind;
  c.v_State = k_PppOpening;
  v_atp_CallOfPc = true;
  if (v_Kind != k_OpenCgdata) atp12_SendCrResult(11);
  atp1_102SendResult(ATP_CONNECT, ATP_RSP_PLAIN);
  atp12_SetPath(ATP_PATH_PPP);
  t_ppp_OpenReq r{};
  FillProfile(cid, &r.s_GprsBearerProfile);
  r.v_RemotePacketSize = v_atp_RemotePacketSize;
  r.v_ManTransactionId = v_atp_ManTransactionId;
  r.v_OpenType = v_Kind == k_OpenCgdata ? TYPE_FTA : TYPE_IP;
  r.v_Nsapi = v_Kind == k_OpenCgdata ? c.v_Nsapi : 0;
  r.v_Cid = cid;
  SendKernel(PROCESS_PPPS, PPP_OPEN_REQ, &r.s_Header, sizeof r);
  c.v_Mask &= ~(k_Changed | 0x1Fu << 26);
  return ATP_CONNECTED;
}

// The attach comes first when the handset is not attached: the answer continues (return
// state 1).
u8 AttachFirst(u8 vp_Action) {
  v_atp_ActionUponAttach = vp_Action;
  v_atp_CGREGstat = 2;
  const u8 b[2] = {2, 1};
  return atp6_AskSpv(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ, b, sizeof b);
}

// atp5_135ActDeactPDPContexts: the next context of the saved list to the data call manager
// (return state 1), or the operation's end: OK, or the first error.
u8 ActDeactNext() {
  t_atp_SavedParams& p = p_atp_SavedParams;
  if (!p.v_Pending || p.v_Count == 0) {
    p = t_atp_SavedParams{};
    const u16 e = v_atp_FirstError;
    v_atp_FirstError = 0;
    return e != 0 ? atp5_117ReturnCMEError(e) : ATP_OK;
  }
  const u8 cid = p.a_Cid[--p.v_Count];
  v_atp_AskedCid = cid;
  if (p.v_Action == 0) {
    Ctx(cid).v_State = k_Deactivating;
    return AskCid(PROCESS_DCM, MAPI_DCM_STOP_TRANSACTION_REQ, cid);
  }
  // The context alone, for the PC's own PPP: the bearer without the handset's IP stack.
  t_dcm_MapiStartTransactionReq r{};
  r.v_ApplicationId = cid;
  r.v_TransactionProfileNb = 1;
  r.a_ProfileList[0].v_BearerType = DCM_BEARER_GPRS;
  r.a_ProfileList[0].v_StackMode = DCM_STACK_BEARER_ONLY;
  FillProfile(cid, &r.a_ProfileList[0].s_GprsBearerProfile);
  Ctx(cid).v_State = k_Activating;
  v_atp_LastActivatedCid = cid;
  return atp6_AskDriver(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ,
                        reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader), sizeof r - sizeof(t_MsgHeader));
}

// Continues after an answer: the next step, or the command's end.
t_RtkState Continue(u8 (*pp_Step)()) {
  v_atp_ReturnState = ATP_RETURN_STAY;
  const u8 r = pp_Step();
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
  return atp6_EndSpvCommand(r);
}

u8 CidOfBody(const u8* pp_Body, u16 vp_Len) {
  return vp_Len >= 1 && pp_Body[0] >= 1 && pp_Body[0] <= k_Contexts ? pp_Body[0] : 0;
}
// The context id first in a body behind the kernel header (the PPP server's, the data call
// manager's messages).
u8 CidOfKernelBody(const t_MsgHeader* pp_Msg) {
  if (pp_Msg->v_Length <= sizeof(t_MsgHeader)) return 0;
  return CidOfBody(reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader),
                   static_cast<u16>(pp_Msg->v_Length - sizeof(t_MsgHeader)));
}

// A session ended (the PPP server's refusal or close): the context back to active (opened by
// AT+CGDATA) or inactive, the network's pending end answered. True when no session remains.
bool SessionEnded(u8 vp_Cid) {
  t_atp_Context& c = Ctx(vp_Cid);
  if (c.v_State == k_NetStopped) {
    SendCid(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, vp_Cid);
    c.v_State = k_Inactive;
    std::memset(c.a_NetAddress, 0, sizeof c.a_NetAddress);
  } else if (SessionOpening(c.v_State)) {
    c.v_State = c.v_OpenCommand == k_OpenCgdata ? k_Active : k_Inactive;
    if (c.v_State == k_Inactive) std::memset(c.a_NetAddress, 0, sizeof c.a_NetAddress);
  } else {
    return false;  // not a session of this parser
  }
  if (AnySession()) return false;
  atp_StopTimer(MAPI_ATPCTM_BYTE_COUNT_TIMER);
  v_atp_CallOfPc = false;
  SendToMmi(MAPI_ATP_COM_STOP_IND, nullptr, 0);
  SendToMmi(MAPI_ATP_COM_NOINFO_IND, nullptr, 0);
  SendToMmi(MAPI_ATP_PDP_ACT_ICON_OFF_IND, nullptr, 0);
  atp12_KillProgress();
  return true;
}

// The network ended a context: an open or opening session closes first, the others answer at
// once.
void NetworkStopped(u8 vp_Cid) {
  t_atp_Context& c = Ctx(vp_Cid);
  if (SessionOpening(c.v_State)) {
    if (c.v_State == k_PppOpen) SendCid(PROCESS_PPPS, PPP_CLOSE_REQ, vp_Cid);
    c.v_State = k_NetStopped;
    return;
  }
  if (c.v_State == k_NetStopped) return;
  c.v_State = k_Inactive;
  std::memset(c.a_NetAddress, 0, sizeof c.a_NetAddress);
  SendCid(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, vp_Cid);
}

// The PPP server confirmed: the session is open (a close asked meanwhile goes on).
void OpenConfirmed(u8 vp_Cid) {
  t_atp_Context& c = Ctx(vp_Cid);
  if (c.v_State == k_PppOpening && v_atp_PDP_ClosingAction == 0) {
    c.v_State = k_PppOpen;
    const u8 v_Id = static_cast<u8>(vp_Cid + 15);
    SendToMmi(MAPI_ATP_COM_START_IND, &v_Id, 1);
    if (ByteCounterOn()) {
      SendCid(PROCESS_DCM, MAPI_DCM_READ_COUNTER_REQ, vp_Cid);
      atp_StartTimer(MAPI_ATPCTM_BYTE_COUNT_TIMER, k_ByteCountTicks);
    }
    SendToMmi(MAPI_ATP_PDP_ACT_ICON_ON_IND, nullptr, 0);
    return;
  }
  if (c.v_State == k_PppOpening || c.v_State == k_PppOpen) {
    SendCid(PROCESS_PPPS, PPP_CLOSE_REQ, vp_Cid);
    c.v_State = k_Closing;
  }
}

}  // namespace

// ---- +CGACT -------------------------------------------------------------------------------------------------
u8 atp5_73CGACTSetCmd() {
  u32 v_State;
  if (!atp_ParamNumber(0, 1, &v_State) || v_State > 1) return atp5_117ReturnCMEError(3);
  const u8 v_From = v_State == 1 ? k_Inactive : k_Active;
  t_atp_SavedParams p{true, static_cast<u8>(v_State), 0, {}};
  const auto Add = [&p](u8 cid) {
    for (u8 i = 0; i < p.v_Count; ++i)
      if (p.a_Cid[i] == cid) return;
    p.a_Cid[p.v_Count++] = cid;
  };
  if (Cmd().v_NumberOfParam <= 1) {
    for (u8 cid = 1; cid <= k_Contexts; ++cid)
      if (Defined(cid) && Ctx(cid).v_State == v_From) Add(cid);
  } else {
    for (u8 i = 1; i < Cmd().v_NumberOfParam; ++i) {
      u16 e = 3;
      const u8 cid = CheckCid(atp_Param(i), &e);
      if (cid == 0 || !Defined(cid) || (Ctx(cid).v_State != k_Inactive && Ctx(cid).v_State != k_Active))
        return atp5_117ReturnCMEError(3);
      if (Ctx(cid).v_State == v_From) Add(cid);
    }
  }
  if (p.v_Count == 0) return ATP_OK;
  if (p_atp_SavedParams.v_Pending) return ATP_ERROR;
  // The list is taken from its end: the contexts go in the order given.
  for (u8 i = 0; i < p.v_Count / 2; ++i) {
    const u8 t = p.a_Cid[i];
    p.a_Cid[i] = p.a_Cid[p.v_Count - 1 - i];
    p.a_Cid[p.v_Count - 1 - i] = t;
  }
  p_atp_SavedParams = p;
  v_atp_FirstError = 0;
  if (v_State == 1 && v_atp_GPRS_Attach_State != 1) return AttachFirst(k_AttachForActivation);
  return ActDeactNext();
}
u8 atp3_69CGACTTestCmd() { return atp_ExtendedAnswer("(0,1)"); }
u8 atp3_70CGACTReadCmd() {
  char* w = a_atp_Result;
  bool v_First = true;
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    if (!Defined(cid)) continue;
    w = LineStart(w, v_First);
    v_First = false;
    w = atp3_201IntegerToAscii(cid, w);
    const u8 s = Ctx(cid).v_State;
    w = atp_AddText(w, s >= 2 && s <= 9 ? ",1" : ",0");
    w = atp3_215AddCRLF(w);
  }
  if (!v_First) atp_SendUpTo(w);
  return ATP_OK;
}

// ---- +CGDATA and the GPRS dial -------------------------------------------------------------------------------
// AT+CGDATA[=<L2P>[,<cid>[,...]]] (27.007): the layer-2 protocol PPP (any case) or none; the first
// context given (else the last activated one, else the default) must be active.
u8 atp5_74CGDATASetCmd() {
  if (atp_Given(0) && !(std::strlen(atp_Param(0)) == 3 && atp5_106StringCmp(atp_Param(0), "PPP")))
    return atp5_117ReturnCMEError(4);
  u8 cid = v_atp_LastActivatedCid != 0 ? v_atp_LastActivatedCid : v_atp_DefaultCid;
  if (Cmd().v_NumberOfParam >= 2) {
    u16 e = 3;
    cid = CheckCid(atp_Param(1), &e);
    if (cid == 0) return atp5_117ReturnCMEError(e);
    for (u8 i = 2; i < Cmd().v_NumberOfParam; ++i)
      if (CheckCid(atp_Param(i), &e) == 0) return atp5_117ReturnCMEError(e);
  }
  if (cid < 1 || cid > k_Contexts) return ATP_ERROR;
  const u8 s = Ctx(cid).v_State;
  // One PC line carries one PPP session.
  if (s == k_Inactive || p_atp_SavedParams.v_Pending || AnySession()) return ATP_ERROR;
  if (s != k_Active) return ATP_NO_CARRIER;
  SendComInfo(cid);
  p_atp_SavedParams = t_atp_SavedParams{true, k_OpenCgdata, 1, {cid}};
  return StartGprsData();
}
u8 atp3_71CGDATATestCmd() { return atp_ExtendedAnswer("(\"PPP\")"); }

u8 atp11_GprsDial(u8 vp_Kind, const char* pp_Cid) {
  u8 cid;
  if (pp_Cid[0] != 0) {
    u16 e = 3;
    cid = CheckCid(pp_Cid, &e);
    if (cid == 0) return atp5_117ReturnCMEError(e);
  } else {
    cid = Defined(1) ? 1 : v_atp_DefaultCid;
  }
  if (cid < 1 || cid > k_Contexts) return atp5_117ReturnCMEError(3);
  const t_atp_Context& c = Ctx(cid);
  if (c.v_State == k_Closing) return ATP_NO_CARRIER;
  if (c.v_State != k_Inactive || !Defined(cid) || p_atp_SavedParams.v_Pending || AnySession())
    return atp5_117ReturnCMEError(3);
  SendComInfo(cid);
  p_atp_SavedParams = t_atp_SavedParams{true, vp_Kind, 1, {cid}};
  if (v_atp_GPRS_Attach_State != 1) return AttachFirst(k_AttachForData);
  return StartGprsData();
}

// ---- The answers ---------------------------------------------------------------------------------------------
t_RtkState atp11_DcmAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len) {
  const u8 cid = v_atp_AskedCid;
  v_atp_AskedCid = 0;
  if (cid >= 1 && cid <= k_Contexts) {
    t_atp_Context& c = Ctx(cid);
    const bool v_Error = vp_Op == MAPI_DCM_START_TRANSACTION_ERR || vp_Op == MAPI_DCM_STOP_TRANSACTION_ERR;
    if (vp_Op == MAPI_DCM_START_TRANSACTION_CNF) {
      c.v_State = k_Active;
      // What the network granted: the address and the NSAPI (the body behind the kernel header).
      constexpr u16 k_Info = offsetof(t_dcm_MapiStartTransactionCnf, u_TransactionInfo) - sizeof(t_MsgHeader);
      if (vp_Len >= k_Info + sizeof(t_dcm_PdpInfo)) {
        t_dcm_PdpInfo r;
        std::memcpy(&r, pp_Body + k_Info, sizeof r);
        if (r.s_PdPAddressInfo.v_Length == 4) std::memcpy(c.a_NetAddress, r.s_PdPAddressInfo.a_AddressInfo, 4);
        c.v_Nsapi = r.v_NSapi <= 15 ? r.v_NSapi : 0;
      }
    } else if (vp_Op == MAPI_DCM_STOP_TRANSACTION_CNF || vp_Op == MAPI_DCM_START_TRANSACTION_ERR) {
      c.v_State = k_Inactive;
      std::memset(c.a_NetAddress, 0, sizeof c.a_NetAddress);
    } else {
      c.v_State = k_Active;  // the stop failed: the context stays
    }
    if (v_Error && v_atp_FirstError == 0) {
      const bool v_Cause = vp_Len >= 3;  // {application id, cause select, cause}
      v_atp_FirstError = v_Cause ? atp1_116ExtractCMEError(pp_Body[1], pp_Body[2]) : 100;
      if (v_atp_FirstError == 0) v_atp_FirstError = 100;
    }
  }
  return Continue(ActDeactNext);
}

// The attach answer: +CGATT's result, or the activation or the session it came first for.
t_RtkState atp11_SwitchClassAnswer(const u8* pp_Body, u16 vp_Len) {
  const u8 v_Action = v_atp_ActionUponAttach;
  v_atp_ActionUponAttach = k_AttachForCgatt;
  const bool v_Changed = KeepAttach(pp_Body, vp_Len);
  if (v_Action == k_AttachForCgatt) {
    if (!v_Changed) return atp6_EndSpvCommand(ATP_ERROR);
    ReportCgreg();
    return atp6_EndSpvCommand(ATP_OK);
  }
  if (v_atp_GPRS_Attach_State != 1) {
    p_atp_SavedParams = t_atp_SavedParams{};
    if (v_Action == k_AttachForData) SendToMmi(MAPI_ATP_COM_NOINFO_IND, nullptr, 0);
    return atp6_EndSpvCommand(ATP_ERROR);
  }
  if (v_Action == k_AttachForData) return Continue(StartGprsData);
  return Continue(ActDeactNext);
}

// The network supervisor's error for the class change (a cell without GPRS, no room, no GPRS
// state in its time): the command ends with `vp_Result`, its +CME ERROR. The activation or the
// dial that waited for the attach is dropped as for an attach that did not come, so nothing is
// left pending for the next command; +CGREG's stat, "searching" while the change ran, is again
// the one of the attach state.
t_RtkState atp11_SwitchClassError(u8 vp_Result) {
  const u8 v_Action = v_atp_ActionUponAttach;
  v_atp_ActionUponAttach = k_AttachForCgatt;
  const u8 v_Class = v_atp_GPRS_Attach_State == 1 ? 2 : 0;
  KeepAttach(&v_Class, 1);
  if (v_Action != k_AttachForCgatt) {
    p_atp_SavedParams = t_atp_SavedParams{};
    if (v_Action == k_AttachForData) SendToMmi(MAPI_ATP_COM_NOINFO_IND, nullptr, 0);
  }
  return atp6_EndSpvCommand(vp_Result);
}

// ATH's wait for the PPP server's close.
t_RtkState atp11_PppCloseAnswer(const u8* pp_Body, u16 vp_Len) {
  const u8 cid = CidOfBody(pp_Body, vp_Len);
  if (cid != 0) SessionEnded(cid);
  if (AnySession()) return nullptr;
  v_atp_PDP_ClosingAction = 0;
  return atp6_EndSpvCommand(ATP_OK);
}

t_RtkState atp11_PppOpenCnf(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8 cid = CidOfKernelBody(m);
  if (cid != 0) OpenConfirmed(cid);
  return nullptr;
}

// atp1_81PPPCtxtClosed: the session's end; with none left the PC is told (NO CARRIER on the
// data line) and the line is the parser's again.
t_RtkState atp11_PppClosed(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8 cid = CidOfKernelBody(m);
  if (cid == 0 || !SessionEnded(cid)) return nullptr;
  const t_RtkState s = CurrentState();
  v_atp_PDP_ClosingAction = 0;
  if (s == a_atp_Data || s == a_atp_Blocked) {
    if (s == a_atp_Data) atp12_SetPath(ATP_PATH_COMMAND);
    atp1_102SendResult(ATP_NO_CARRIER, ATP_RSP_PLAIN);
  }
  return s == a_atp_Data ? a_atp_Idle : nullptr;
}

t_RtkState atp11_DcmAsyncStopInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8 cid = CidOfKernelBody(m);
  if (cid != 0) NetworkStopped(cid);
  return nullptr;
}

void atp11_SessionReportInWait(const t_MsgHeader* pp_Msg) {
  const u8 cid = CidOfKernelBody(pp_Msg);
  if (cid == 0) return;
  switch (pp_Msg->v_OperationType) {
    case PPP_OPEN_CNF:
      OpenConfirmed(cid);
      break;
    case PPP_OPEN_REJ:
    case PPP_CLOSE_CNF:
    case PPP_CLOSE_IND:
      SessionEnded(cid);
      break;
    case MAPI_DCM_ASYNC_STOP_TRANSACTION_IND:
      NetworkStopped(cid);
      break;
    default:
      break;
  }
}

// atp1_90ByteCountTimer: the octet counters of the first open session, each second.
t_RtkState atp11_ByteCountTimer(t_RtkObject*) {
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    if (Ctx(cid).v_State != k_PppOpen) continue;
    SendCid(PROCESS_DCM, MAPI_DCM_READ_COUNTER_REQ, cid);
    atp_StartTimer(MAPI_ATPCTM_BYTE_COUNT_TIMER, k_ByteCountTicks);
    break;
  }
  return nullptr;
}

bool atp11_SessionClosing() { return AnySession(); }

u8 atp11_OpenSession() {
  for (u8 cid = 1; cid <= k_Contexts; ++cid)
    if (Ctx(cid).v_State == k_PppOpening || Ctx(cid).v_State == k_PppOpen) return cid;
  return 0;
}

u8 atp5_133CloseAllContexts(u8 vp_Action) {
  u8 n = 0;
  const bool v_Closing = v_atp_PDP_ClosingAction != 0;
  for (u8 cid = 1; cid <= k_Contexts; ++cid) {
    t_atp_Context& c = Ctx(cid);
    if (c.v_State != k_PppOpening && c.v_State != k_PppOpen) continue;
    ++n;
    if (v_Closing) continue;
    c.v_State = k_Closing;
    SendCid(PROCESS_PPPS, PPP_CLOSE_REQ, cid);
  }
  if (n > 0) v_atp_PDP_ClosingAction = static_cast<u8>(v_atp_PDP_ClosingAction | vp_Action);
  return n;
}

u8 atp11_HangUpSession() {
  const u8 cid = atp11_OpenSession();
  if (cid == 0) return ATP_OK;
  Ctx(cid).v_State = k_Closing;
  v_atp_PDP_ClosingAction = static_cast<u8>(v_atp_PDP_ClosingAction | 4);
  return AskCid(PROCESS_PPPS, PPP_CLOSE_REQ, cid);
}

// A waiting request that was never answered: the context it concerned is as it was, the
// saved operation is dropped.
void atp11_WaitTimedOut() {
  const u8 cid = v_atp_AskedCid;
  v_atp_AskedCid = 0;
  if (cid >= 1 && cid <= k_Contexts) {
    t_atp_Context& c = Ctx(cid);
    if (c.v_State == k_Activating) c.v_State = k_Inactive;
    if (c.v_State == k_Deactivating) c.v_State = k_Active;
  }
  p_atp_SavedParams = t_atp_SavedParams{};
  v_atp_FirstError = 0;
  v_atp_ActionUponAttach = k_AttachForCgatt;
}

// ---- +GPRSCELL ---------------------------------------------------------------------------------------------
// The cell layer 1 is locked on (0: none), a factory setting: offered in the test-tool starts only.
u8 atp5_79GprsCellSetCmd() {
  if (v_din_KernelStartMode != DIN_KERNEL_START_TEST) return atp5_117ReturnCMEError(4);
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 0xFFFF) return atp5_117ReturnCMEError(3);
  v_l1a_LockedCell = static_cast<u16>(v);
  return ATP_OK;
}
u8 atp3_82GprsCellReadCmd() {
  if (v_din_KernelStartMode != DIN_KERNEL_START_TEST) return atp5_117ReturnCMEError(4);
  char t[8];
  std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(v_l1a_LockedCell));
  return atp_ExtendedAnswer(t);
}

// ---- +CGPADDR -----------------------------------------------------------------------------------------------
u8 atp3_73CGPADDRReadCmd() {
  u8 v_List[k_Contexts];
  u8 n = 0;
  if (Cmd().v_NumberOfParam == 0) {
    for (u8 cid = 1; cid <= k_Contexts; ++cid)
      if (Defined(cid)) v_List[n++] = cid;
  } else {
    for (u8 i = 0; i < Cmd().v_NumberOfParam; ++i) {
      u16 e = 3;
      const u8 cid = CheckCid(atp_Param(i), &e);
      if (cid == 0 || !Defined(cid)) return atp5_117ReturnCMEError(3);
      if (n < k_Contexts) v_List[n++] = cid;
    }
  }
  char* w = a_atp_Result;
  for (u8 i = 0; i < n; ++i) {
    const t_atp_Context& c = Ctx(v_List[i]);
    w = LineStart(w, i == 0);
    w = atp3_201IntegerToAscii(v_List[i], w);
    w = atp_AddText(w, ",");
    const bool v_Requested = (c.a_Address[0] | c.a_Address[1] | c.a_Address[2] | c.a_Address[3]) != 0;
    w = AddAddress(w, v_Requested ? c.a_Address : c.a_NetAddress);
    w = atp3_215AddCRLF(w);
  }
  if (n > 0) atp_SendUpTo(w);
  return ATP_OK;
}
u8 atp3_72CGPADDRTestCmd() { return atp_ExtendedAnswer("(1,2,3)"); }

// ---- +CGCLASS, +CGATT, +CGREG -----------------------------------------------------------------------------------
u8 atp5_76CGCLASSSetCmd() {
  const char* t = atp_Param(0);
  u8 v_Class = 5;
  for (u8 i = 0; i < 5; ++i)
    if (std::strlen(t) == std::strlen(k_ClassText[i]) && atp5_106StringCmp(t, k_ClassText[i])) v_Class = i;
  if (v_Class == 5) return atp5_117ReturnCMEError(150);
  // The class is the handset's own: only the one in force is accepted.
  return v_Class != 3 && v_Class == ClassCode() ? ATP_OK : atp5_117ReturnCMEError(4);
}
u8 atp3_76CGCLASSTestCmd() { return atp_ExtendedAnswer("(\"B\",\"CC\")"); }
u8 atp3_77CGCLASSReadCmd() {
  const u8 c = ClassCode();
  char t[8];
  std::snprintf(t, sizeof t, "\"%s\"", c < 5 ? k_ClassText[c] : "B");
  return atp_ExtendedAnswer(t);
}

u8 atp5_77CGATTSetCmd() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1 || ClassCode() == 0) return atp5_117ReturnCMEError(3);
  if (v == v_atp_GPRS_Attach_State) return ATP_OK;
  // Attaching (class 2) and detaching (0) are the network supervisor's class switch.
  v_atp_CGREGstat = 2;
  const u8 b[2] = {static_cast<u8>(v == 1 ? 2 : 0), 0};
  return atp6_AskSpv(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ, b, sizeof b);
}

t_RtkState atp11_SwitchClassInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8 v_Before = v_atp_CGREGstat;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  // The availability carries the location area and cell of the packet domain's registration
  // (high octet first): +CGREG's <lac> and <ci> also when no circuit-switched one gave them.
  if (m->v_OperationType == APPI_NET_GPRS_AVAILABILITY_IND && n >= 5) {
    const u16 v_Lac = static_cast<u16>(b[1] << 8 | b[2]);
    if (v_Lac != SPN_NO_LAC && v_Lac != SPN_NONE) {
      v_atp_LacIdentity = v_Lac;
      v_atp_CellIdentity = static_cast<u16>(b[3] << 8 | b[4]);
    }
  }
  KeepAttach(b, n);
  if (v_atp_CGREGstat != v_Before) ReportCgreg();
  return nullptr;
}
u8 atp3_78CGATTTestCmd() { return atp_ExtendedAnswer("(0,1)"); }
// The attach state reads in every class: a circuit-only handset is simply detached (an
// error here makes 27.007 clients give up their network query).
u8 atp3_79CGATTReadCmd() { return atp_ExtendedAnswer(v_atp_GPRS_Attach_State == 1 && ClassCode() != 0 ? "1" : "0"); }

u8 atp5_78SetCGREGParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 2) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS, 4, 2, v);
  return ATP_OK;
}
u8 atp3_80CGREGTestCmd() { return atp_ExtendedAnswer("(0,1,2)"); }
u8 atp3_81CGREGReadCmd() {
  atp_SendUpTo(CgregLine(a_atp_Result, true));
  return ATP_OK;
}