// AT parser: the 27.007 packet-domain commands: the contexts 1-3 (+CGDCONT,
// their requested and minimum quality of service +CGQREQ / +CGQMIN, kept in
// block 0x111C across starts), +CGACT, +CGPADDR, +CGCLASS, +CGATT, +CGREG.
// Every check answers before anything changes: a refused command leaves the
// context table as it was.
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "hfd2pro.h"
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

struct t_atp_Context {
  u8 v_State;  // session state: 0 inactive, 1 activation requested, 5 active, 6-8 data, 10 deactivating
  u32 v_Mask;
  u8 a_Address[4], a_NetAddress[4];
  u8 a_Req[k_QosFields], a_Min[k_QosFields];
  char a_Apn[k_ApnMax + 1];
};
t_atp_Context s_atp_PDP_Param[k_Contexts];
u8 v_atp_DefaultCid = 1;
u8 v_atp_CGREGstat = 0;
u8 v_atp_GPRS_Attach_State = 0;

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

// ---- +CGACT -------------------------------------------------------------------------------------------------
u8 atp5_73CGACTSetCmd() {
  u32 v_State;
  if (!atp_ParamNumber(0, 1, &v_State) || v_State > 1) return atp5_117ReturnCMEError(3);
  const u8 v_From = v_State == 1 ? 0 : 5;
  u8 v_Todo = 0;
  if (Cmd().v_NumberOfParam <= 1) {
    for (u8 cid = 1; cid <= k_Contexts; ++cid)
      if (Defined(cid) && Ctx(cid).v_State == v_From) ++v_Todo;
  } else {
    for (u8 i = 1; i < Cmd().v_NumberOfParam; ++i) {
      u16 e = 3;
      const u8 cid = CheckCid(atp_Param(i), &e);
      if (cid == 0 || !Defined(cid) || (Ctx(cid).v_State != 0 && Ctx(cid).v_State != 5))
        return atp5_117ReturnCMEError(3);
      if (Ctx(cid).v_State == v_From) ++v_Todo;
    }
  }
  if (v_Todo == 0) return ATP_OK;
  // The sessions themselves are set up by the data call manager, which this parser does
  // not drive yet.
  return atp5_117ReturnCMEError(4);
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

u8 atp11_SwitchClassCnf(const u8* pp_Body, u16 vp_Len) {
  if (!KeepAttach(pp_Body, vp_Len)) return ATP_ERROR;
  ReportCgreg();
  return ATP_OK;
}

t_RtkState atp11_SwitchClassInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8 v_Before = v_atp_CGREGstat;
  KeepAttach(upv_Body(m), upv_BodyLen(m));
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