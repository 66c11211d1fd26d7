// AT parser: the 27.005 short-message settings: +CSMS, +CMGF, +CSCA, +CSMP,
// +CSDH, +CSAS, +CRES and +CNMI. They live in the parser's blocks (0x1101-
// 0x1103, the service centre 0x1118, the text-mode parameters 0x1119 and the
// two saved profiles 0x111A/0x111B); nothing here asks a supervisor.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spmcodec.h"
#include "spvmsgi.h"
#include "upv0fct.h"
#include "upv3bcd.h"

namespace {

constexpr u16 k_ScBlock = 0x1118, k_CsmpBlock = 0x1119, k_Profile0 = 0x111A, k_Profile1 = 0x111B;
constexpr u16 k_CnmiBlock = 0x1103;
constexpr u8 k_ScSize = 12, k_CsmpSize = 28, k_FoAt = 24, k_PidAt = 25, k_DcsAt = 26;

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }

u8 Cms(u16 vp_Error) { return atp5_119ReturnCMSError(vp_Error); }

// A number of at most three decimal digits (27.005's <fo>, <vp>, <pid>, <dcs>); false otherwise.
bool Small(u8 i, u32* pp_Value) {
  const char* p = atp_Param(i);
  if (std::strlen(p) > 3 || !atp_ParamNumber(i, 0, pp_Value)) return false;
  return true;
}

// atp5_120DecodeAbsoluteTime: the time into the record's text fields (the zone range of
// +CCLK); false when it is not a time.
bool DecodeAbsoluteTime(const char* p, t_spm_AsoluteTime* pp_Out) {
  t_atp_Time t;
  if (!atp_ParseTime(p, &t)) return false;
  std::memset(pp_Out, 0, sizeof *pp_Out);
  for (const auto& [field, at] : {std::pair<char*, int>{pp_Out->a_Year, 0},
                                  {pp_Out->a_Month, 3},
                                  {pp_Out->a_Day, 6},
                                  {pp_Out->a_Hour, 9},
                                  {pp_Out->a_Minute, 12},
                                  {pp_Out->a_Second, 15},
                                  {pp_Out->a_TimeZone, 18}}) {
    field[0] = p[at];
    field[1] = p[at + 1];
  }
  pp_Out->a_DiffSign[0] = t.v_Sign;
  return true;
}

bool IsSubmit(u8 vp_Fo) { return (vp_Fo & 0x03) == 1; }
u8 Vpf(u8 vp_Fo) { return static_cast<u8>((vp_Fo >> 3) & 0x03); }

// The digits of a 27.005 address: "+" allowed first, at most 22 characters (checked whole).
bool Address(const char* p) {
  if (*p == '+') ++p;
  for (const char* q = p; *q != 0; ++q)
    if (*q < '0' || *q > '9') return false;
  return upv0_64CheckPhoneNumSize(p, 22);
}

}  // namespace

// ---- +CSMS, +CMGF, +CSDH ----------------------------------------------------------------------------
u8 atp5_51CSMSSetCmd() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1) return ATP_ERROR;
  if (v == 1) return Cms(303);
  atp_SetField(ATP_BLK_BITFIELDS, 2, 1, 0);
  return atp_ExtendedAnswer("1,1,1");
}
u8 atp3_49CSMSTestCmd() { return atp_ExtendedAnswer("(0)"); }
u8 atp3_50CSMSReadCmd() {
  char t[12];
  std::snprintf(t, sizeof t, "%u,1,1,1", static_cast<unsigned>(atp_Field(ATP_BLK_BITFIELDS, 2, 1)));
  return atp_ExtendedAnswer(t);
}

u8 atp5_54CMGFSetCmd() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v)) return ATP_ERROR;
  if (v > 1) return atp5_117ReturnCMEError(4);
  atp_SetField(ATP_BLK_BITFIELDS2, 9, 1, v);
  return ATP_OK;
}
u8 atp3_54CMGFTestCmd() { return atp_ExtendedAnswer("(0,1)"); }
u8 atp3_55CMGFReadCmd() { return atp_ExtendedAnswer(atp_Field(ATP_BLK_BITFIELDS2, 9, 1) ? "1" : "0"); }

u8 atp5_58SetCSDHParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS2, 8, 1, v);
  return ATP_OK;
}
u8 atp3_58CSDHTestCmd() { return atp_ExtendedAnswer("(0,1)"); }
u8 atp3_59CSDHReadCmd() { return atp_ExtendedAnswer(atp_Field(ATP_BLK_BITFIELDS2, 8, 1) ? "1" : "0"); }

// ---- +CSCA ------------------------------------------------------------------------------------------
u8 atp5_55CSCASetCmd() {
  const char* sca = atp_Param(0);
  if (!Address(sca)) return ATP_ERROR;
  if (*sca == 0 && !atp_Quoted(0)) return ATP_ERROR;
  t_upv_PhoneNumber s_Number{};
  s_Number.v_TonNpi = 0xFF;
  if (atp_Given(1)) {
    u32 v;
    if (!atp_ParamNumber(1, 0, &v) || (v != 129 && v != 145)) return ATP_ERROR;
    s_Number.v_TonNpi = static_cast<u8>(v);
    s_Number.v_Config = 0xFF;
  }
  std::strncpy(s_Number.a_PhoneNumber, sca, sizeof s_Number.a_PhoneNumber - 1);
  u8 b[k_ScSize];
  std::memset(b, 0xFF, sizeof b);
  upv3_21PhoneNumToBcd(&s_Number, b, sizeof b);
  hfd2_31SaveBlockNameInRamImage(k_ScBlock, b);
  return ATP_OK;
}
// The card's first message parameters record, asked when a card comes (atp1_40ResetEepromValue):
// its service centre becomes the one +CSCA shows and the sends without their own centre take. A
// record without a centre, an alphanumeric or empty one, or a short answer leaves block 0x1118.
t_RtkState atp1_95SmsReadParamCnf(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  t_spm_AppiSaveParamReqReadParamCnf c;
  if (upv_BodyLen(m) < sizeof c) return nullptr;
  std::memcpy(&c, upv_Body(m), sizeof c);
  const t_upv_ShortPhoneNumber& sc = c.s_Smsp.s_ServCentAdd;
  if ((c.s_Smsp.s_ParamIndicators & 2) != 0 || sc.v_Config == 0xFF) return nullptr;
  t_upv_PhoneNumber s_Number{};
  s_Number.v_TonNpi = sc.v_TonNpi;
  s_Number.v_Config = 0xFF;
  const size_t v_Max = std::min(sizeof sc.a_PhoneNumber, sizeof s_Number.a_PhoneNumber - 1);
  for (size_t i = 0; i < v_Max && sc.a_PhoneNumber[i] != 0; ++i) s_Number.a_PhoneNumber[i] = sc.a_PhoneNumber[i];
  if (!Address(s_Number.a_PhoneNumber) || s_Number.a_PhoneNumber[0] == 0) return nullptr;
  u8 b[k_ScSize];
  std::memset(b, 0xFF, sizeof b);
  upv3_21PhoneNumToBcd(&s_Number, b, sizeof b);
  hfd2_31SaveBlockNameInRamImage(k_ScBlock, b);
  return nullptr;
}
u8 atp3_56CSCAReadCmd() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ScBlock);
  t_upv_PhoneNumber s_Number{};
  if (p != nullptr) upv3_20BcdToPhoneNum(p, &s_Number, k_ScSize);
  s_Number.a_PhoneNumber[sizeof s_Number.a_PhoneNumber - 1] = 0;
  const unsigned v_Type = s_Number.v_TonNpi == 0xFF ? 129 : s_Number.v_TonNpi;
  char t[sizeof s_Number.a_PhoneNumber + 16];
  const bool v_Plus = v_Type == 145 && s_Number.a_PhoneNumber[0] != '+' && s_Number.a_PhoneNumber[0] != 0;
  std::snprintf(t, sizeof t, "\"%s%s\",%u", v_Plus ? "+" : "", s_Number.a_PhoneNumber, v_Type);
  return atp_ExtendedAnswer(t);
}

// ---- +CSMP ------------------------------------------------------------------------------------------
u8 atp5_57CSMPSetCmd() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CsmpBlock);
  if (p == nullptr) return ATP_ERROR;
  u8 r[k_CsmpSize];
  std::memcpy(r, p, sizeof r);  // stored only when every parameter passes
  u32 fo = r[k_FoAt], vp, pid, dcs;
  if (atp_Given(0)) {
    if (!Small(0, &fo) || fo > 255 || Vpf(static_cast<u8>(fo)) < 2) return Cms(303);
    const u8 old = r[k_FoAt];
    if (((fo & 0x03) != (old & 0x03) || Vpf(static_cast<u8>(fo)) != Vpf(old)) && !atp_Given(1)) return ATP_ERROR;
  }
  if (atp_Given(1)) {
    t_spm_TimeInfo s_Time;
    std::memset(&s_Time, 0, sizeof s_Time);
    if (IsSubmit(static_cast<u8>(fo)) && Vpf(static_cast<u8>(fo)) == 3) {
      if (!atp_Quoted(1) || !DecodeAbsoluteTime(atp_Param(1), &s_Time.s_AbsTime)) return Cms(303);
    } else {
      if (atp_Quoted(1) || !Small(1, &vp) || vp > 255) return Cms(303);
      spm2_19DecodeRelativeTime(static_cast<u8>(vp), &s_Time.s_RelTime);
    }
    static_assert(sizeof(t_spm_TimeInfo) <= k_FoAt, "the validity record fits before the first octet");
    std::memcpy(r, &s_Time, sizeof s_Time);
  }
  if (atp_Given(2)) {
    if (!Small(2, &pid) || pid > 255) return Cms(303);
    r[k_PidAt] = static_cast<u8>(pid);
  }
  if (atp_Given(3)) {
    if (!Small(3, &dcs) || dcs > 255) return Cms(303);
    r[k_DcsAt] = static_cast<u8>(dcs);
  }
  r[k_FoAt] = static_cast<u8>(fo);
  hfd2_31SaveBlockNameInRamImage(k_CsmpBlock, r);
  return ATP_OK;
}

u8 atp3_57CSMPReadCmd() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CsmpBlock);
  if (p == nullptr) return ATP_ERROR;
  t_spm_TimeInfo s_Time;
  std::memcpy(&s_Time, p, sizeof s_Time);
  const u8 fo = p[k_FoAt];
  char vp[32];
  if (IsSubmit(fo) && Vpf(fo) == 3) {
    const t_spm_AsoluteTime& a = s_Time.s_AbsTime;
    std::snprintf(vp, sizeof vp, "\"%.2s/%.2s/%.2s,%.2s:%.2s:%.2s%.1s%.2s\"", a.a_Year, a.a_Month, a.a_Day, a.a_Hour,
                  a.a_Minute, a.a_Second, a.a_DiffSign, a.a_TimeZone);
  } else {
    std::snprintf(vp, sizeof vp, "%u", spm2_44EncodeRelativeTime(&s_Time.s_RelTime));
  }
  char t[64];
  std::snprintf(t, sizeof t, "%u,%s,%u,%u", fo, vp, p[k_PidAt], p[k_DcsAt]);
  return atp_ExtendedAnswer(t);
}

// ---- +CSAS, +CRES -----------------------------------------------------------------------------------
u8 atp5_59SettingsSetCmd() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 255) return ATP_ERROR;
  if (v > 1) return Cms(303);
  const u16 v_Profile = v == 1 ? k_Profile1 : k_Profile0;
  u8 b[k_ScSize + k_CsmpSize];
  if (!std::strcmp(Cmd().a_Command, "CSAS")) {
    const u8* sc = hfd2_30ReadBlockNameInRamImage(k_ScBlock);
    const u8* sm = hfd2_30ReadBlockNameInRamImage(k_CsmpBlock);
    if (sc == nullptr || sm == nullptr) return ATP_ERROR;
    std::memcpy(b, sc, k_ScSize);
    std::memcpy(b + k_ScSize, sm, k_CsmpSize);
    hfd2_31SaveBlockNameInRamImage(v_Profile, b);
    return ATP_OK;
  }
  const u8* pr = hfd2_30ReadBlockNameInRamImage(v_Profile);
  if (pr == nullptr) return ATP_ERROR;
  std::memcpy(b, pr, sizeof b);
  hfd2_31SaveBlockNameInRamImage(k_ScBlock, b);
  hfd2_31SaveBlockNameInRamImage(k_CsmpBlock, b + k_ScSize);
  return ATP_OK;
}
u8 atp3_60SettingsTestCmd() { return atp_ExtendedAnswer("(0,1)"); }

// ---- +CNMI ------------------------------------------------------------------------------------------
u8 atp5_61CNMISetCmd() {
  u32 v[5];
  for (u8 i = 0; i < 5; ++i)
    if (!atp_ParamNumber(i, 0, &v[i])) return ATP_ERROR;
  // In the order 27.005 gives them: out of range ERROR, not offered +CMS ERROR: 303.
  for (u8 i = 0; i < 4; ++i) {
    if (v[i] > 3) return ATP_ERROR;
    if (v[i] == 3 || (i == 2 && v[i] == 1)) return Cms(303);
  }
  if (v[4] > 1) return ATP_ERROR;
  // Unsolicited reports are never buffered here, so bfr has nothing to flush or clear.
  const u8 b0 = static_cast<u8>(v[0] << 6 | v[1] << 4 | v[2] << 2 | v[3]), b1 = static_cast<u8>(v[4] << 7);
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  if (p == nullptr) return ATP_ERROR;
  u8 b[4];
  std::memcpy(b, p, sizeof b);
  b[0] = b0;
  b[1] = static_cast<u8>((b[1] & 0x7F) | b1);
  hfd2_31SaveBlockNameInRamImage(k_CnmiBlock, b);
  return ATP_OK;
}
u8 atp3_63CNMITestCmd() { return atp_ExtendedAnswer("(0,1,2),(0,1,2),(0,2),(0,1,2),(0,1)"); }
u8 atp3_64CNMIReadCmd() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  const u8 b0 = p != nullptr ? p[0] : 0, b1 = p != nullptr ? p[1] : 0;
  char t[16];
  std::snprintf(t, sizeof t, "%u,%u,%u,%u,%u", b0 >> 6, (b0 >> 4) & 3, (b0 >> 2) & 3, b0 & 3, b1 >> 7);
  return atp_ExtendedAnswer(t);
}

// ---- +CPMS, +CMGD (the card's store, served by the SMS supervisor) -----------------------------------
// The three memories of 27.005 3.2.2, each the card's ("SM") or the handset's message store in
// the user interface ("ME"): mem1 where messages are read, listed and deleted, mem2 where they are
// written and sent from, mem3 where received messages go (the SMS supervisor is told; a class 2
// message is the card's whatever mem3 says, and a store without room passes it to the other).
// A memory not given takes the one named before it. The counts come from two list-status
// requests per store named: for the card the messages stored, then the records of the file;
// for the handset's store the total (status 31), then the messages stored (status 15).
namespace {
constexpr u8 k_AllBoxes = 15, k_AllStatuses = 0x1F, k_StoredStatuses = 15;
constexpr u8 k_Memories = 3;
bool a_atp_CpmsMe[k_Memories] = {false, false, false};  // true: the handset's store
u8 v_atp_SmUsed = 0, v_atp_SmTotal = 0, v_atp_MeUsed = 0, v_atp_MeTotal = 0;
// The count asked: the card's used then total, the handset's total then used.
enum : u8 { k_SmUsed, k_SmTotal, k_MeTotal, k_MeUsed };
u8 v_atp_CpmsStep = k_SmUsed;

const char* MemName(u8 i) { return a_atp_CpmsMe[i] ? "ME" : "SM"; }
bool Named(bool vp_Me) {
  for (const bool m : a_atp_CpmsMe)
    if (m == vp_Me) return true;
  return false;
}
u8 AskSm(u8 vp_Statuses) {
  const u8 b[2] = {k_AllBoxes, vp_Statuses};
  return atp6_AskSpv(PROCESS_SPM, APPI_SMS_STATUS_MSG_LIST_REQ, b, sizeof b);
}
// The counts of the stores named, the card's first.
u8 AskCounts() {
  if (Named(false)) {
    v_atp_CpmsStep = k_SmUsed;
    return AskSm(k_StoredStatuses);
  }
  v_atp_CpmsStep = k_MeTotal;
  return atp6_82SMS_ME_StatusReq(k_AllStatuses);
}
}  // namespace

// A new parser instance: the message storage is a setting kept in RAM only, the card's again.
void atp9_Forget() {
  for (bool& m : a_atp_CpmsMe) m = false;
  spm1_SetReceivedStore(false);
  v_atp_SmUsed = v_atp_SmTotal = v_atp_MeUsed = v_atp_MeTotal = 0;
  v_atp_CpmsStep = k_SmUsed;
}

u8 atp5_52CPMSSetCmd() {
  bool a_Me[k_Memories];
  bool v_Before = a_atp_CpmsMe[0];
  for (u8 i = 0; i < k_Memories; ++i) {
    if (i < s_atp_CurrentCommandInfo.v_NumberOfParam && atp_Given(i)) {
      if (atp5_106StringCmp(atp_Param(i), "SM"))
        a_Me[i] = false;
      else if (atp5_106StringCmp(atp_Param(i), "ME"))
        a_Me[i] = true;
      else
        return Cms(303);
    } else {
      a_Me[i] = v_Before;
    }
    v_Before = a_Me[i];
  }
  for (u8 i = 0; i < k_Memories; ++i) a_atp_CpmsMe[i] = a_Me[i];
  spm1_SetReceivedStore(a_atp_CpmsMe[2]);
  return AskCounts();
}
u8 atp3_52CPMSReadCmd() { return AskCounts(); }
u8 atp3_51CPMSTestCmd() { return atp_ExtendedAnswer("(\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")"); }
bool atp_SmsMeStore() { return a_atp_CpmsMe[0]; }
bool atp_SmsMeWriteStore() { return a_atp_CpmsMe[1]; }

// atp6_82SMS_ME_StatusReq: the handset's message store counts the messages of one status.
u8 atp6_82SMS_ME_StatusReq(u8 vp_Status) {
  t_spm_AppiMeStatusReq q;
  std::memset(&q, 0, sizeof q);
  q.s_Req = {k_AllBoxes, vp_Status};
  return atp6_AskSpv(PROCESS_MMI, APPI_SMS_MESTATUS_MSG_LIST_REQ, &q, sizeof q);
}

namespace {
// atp6_84SMS_CPMS_ReadCmd: the line of both forms (each memory's used and total; the read form
// with its name first), then OK.
t_RtkState CpmsAnswer() {
  char t[80];
  char* w = t;
  for (u8 i = 0; i < k_Memories; ++i) {
    const bool m = a_atp_CpmsMe[i];
    const unsigned used = m ? v_atp_MeUsed : v_atp_SmUsed, total = m ? v_atp_MeTotal : v_atp_SmTotal;
    const int n = s_atp_CurrentCommandInfo.v_CommandType == ATP_FORM_READ
                      ? std::snprintf(w, static_cast<size_t>(t + sizeof t - w), "%s\"%s\",%u,%u", i ? "," : "",
                                      MemName(i), used, total)
                      : std::snprintf(w, static_cast<size_t>(t + sizeof t - w), "%s%u,%u", i ? "," : "", used, total);
    if (n > 0 && w + n < t + sizeof t) w += n;
  }
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}
}  // namespace

t_RtkState atp1_44SmsStatusMsgListCnf(const u8* pp_Body, u16 vp_Len) {
  if (vp_Len < sizeof(t_spm_AppiStatusMsgListCnf)) return atp6_EndSpvCommand(Cms(500));
  t_spm_AppiStatusMsgListCnf c;
  std::memcpy(&c, pp_Body, sizeof c);
  if (v_atp_CpmsStep == k_SmUsed) {
    v_atp_SmUsed = c.v_NbMsgInList;
    v_atp_CpmsStep = k_SmTotal;
    AskSm(k_AllStatuses);
    return nullptr;
  }
  if (v_atp_CpmsStep != k_SmTotal) return atp6_EndSpvCommand(ATP_ERROR);
  v_atp_SmTotal = c.v_NbMsgInList;
  if (Named(true)) {
    v_atp_CpmsStep = k_MeTotal;
    atp6_82SMS_ME_StatusReq(k_AllStatuses);
    return nullptr;
  }
  return CpmsAnswer();
}

// atp6_83SMS_ME_StatusCnf: the total, then the messages stored; an answer for another status
// than the one asked (or too short) gives ERROR.
t_RtkState atp6_83SMS_ME_StatusCnf(const u8* pp_Body, u16 vp_Len) {
  t_spm_AppiStatusMsgListCnf c;
  if (vp_Len < sizeof c || (v_atp_CpmsStep != k_MeTotal && v_atp_CpmsStep != k_MeUsed))
    return atp6_EndSpvCommand(ATP_ERROR);
  std::memcpy(&c, pp_Body, sizeof c);
  const u8 v_Asked = v_atp_CpmsStep == k_MeUsed ? k_StoredStatuses : k_AllStatuses;
  if (c.v_ListStatus != v_Asked) return atp6_EndSpvCommand(ATP_ERROR);
  if (v_atp_CpmsStep == k_MeTotal) {
    v_atp_MeTotal = c.v_NbMsgInList;
    v_atp_CpmsStep = k_MeUsed;
    atp6_82SMS_ME_StatusReq(k_StoredStatuses);
    return nullptr;
  }
  v_atp_MeUsed = c.v_NbMsgInList;
  return CpmsAnswer();
}

u8 atp5_50CMGDSetCmd() {
  u32 v;
  const u32 v_Last = a_atp_CpmsMe[0] ? SMS_ME_RECORDS : 255;
  if (!atp_ParamNumber(0, 0, &v) || v < 1 || v > v_Last) return Cms(321);
  // A delete flag (27.005) other than 0 is not offered: one message at a time.
  u32 v_Flag;
  if (!atp_ParamNumber(1, 0, &v_Flag) || v_Flag != 0) return Cms(303);
  if (a_atp_CpmsMe[0]) {
    t_spm_AppiMeDeleteReq q;
    std::memset(&q, 0, sizeof q);
    q.v_MsgId = static_cast<u8>(v);
    return atp6_AskSpv(PROCESS_MMI, APPI_SMS_MEDELETE_MSG_REQ, &q, sizeof q);
  }
  const u8 b[1] = {static_cast<u8>(v)};
  return atp6_AskSpv(PROCESS_SPM, APPI_SMS_DELETE_MSG_REQ, b, sizeof b);
}
// The handset store's deletion: a message was there, or 27.005's invalid memory index.
t_RtkState atp6_SmsMeDeleteCnf(const u8* pp_Body, u16 vp_Len) {
  if (vp_Len < sizeof(t_spm_AppiMeDeleteCnf) || pp_Body[1] == 0) return atp6_EndSpvCommand(Cms(321));
  return atp6_EndSpvCommand(ATP_OK);
}

// ---- +CMGR, +CMGL in PDU mode -------------------------------------------------------------------------
// Each record is read by its position; the supervisor answers from its image (a message still
// to be read is marked read). The listing goes through the positions until the file ends.
namespace {
constexpr u8 k_NoFilter = 0xFF;
u8 v_atp_ListMask = k_NoFilter;  // the +CMGL status mask, k_NoFilter for +CMGR
u8 v_atp_ReadPos = 0;

// A read in the mode of +CMGF: the decoded record in text mode, the card's record in PDU mode.
u8 ReadAt(u8 vp_Pos) {
  v_atp_ReadPos = vp_Pos;
  // The status mask of the listing (a read: all): the supervisor marks a message read only
  // when the mask takes unread ones.
  const u8 v_Mask = v_atp_ListMask == k_NoFilter ? k_AllStatuses : v_atp_ListMask;
  if (a_atp_CpmsMe[0]) {
    t_spm_AppiMeReadReq q;
    std::memset(&q, 0, sizeof q);
    q.v_MsgId = vp_Pos;
    q.v_ListId = k_AllBoxes;
    q.v_ListStatus = v_Mask;
    return atp6_AskSpv(PROCESS_MMI, APPI_SMS_MEREAD_MSG_REQ, &q, sizeof q);
  }
  const t_spm_AppiReadMsgReq r{0, k_AllBoxes, v_Mask, 0, 0xFF, vp_Pos};
  return atp6_AskSpv(PROCESS_SPM, atp_SmsTextMode() ? APPI_SMS_READ_MSG_REQ : APPI_SMS_READ_MSG_PDU_REQ, &r, sizeof r);
}

// A listing goes on with the next position until the file ends; a read ends at once.
t_RtkState NextMessage() {
  if (v_atp_ListMask == k_NoFilter || v_atp_ReadPos == (a_atp_CpmsMe[0] ? SMS_ME_RECORDS : 255))
    return atp6_EndSpvCommand(ATP_OK);
  ReadAt(static_cast<u8>(v_atp_ReadPos + 1));
  return nullptr;
}

// atp1_138GetMsgStatus: the record's status as 27.005's <stat>; 255 for a free record.
u8 ListStatus(u8 vp_Store) {
  switch (vp_Store) {
    case 1:
    case 25:
      return 1;
    case 3:
    case 27:
      return 0;
    case 5:
      return 3;
    case 7:
      return 2;
    default:
      return 255;
  }
}
}  // namespace

u8 atp5_60CMGRSetCmd() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v < 1 || v > (a_atp_CpmsMe[0] ? SMS_ME_RECORDS : 255)) return Cms(321);
  v_atp_ListMask = k_NoFilter;
  return ReadAt(static_cast<u8>(v));
}

u8 atp5_62CMGLSetCmd() {
  u32 v = 0;
  static const char* const k_Stat[5] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT", "ALL"};
  if (atp_SmsTextMode() && atp_Quoted(0)) {
    // Text mode: a status text of 27.005 (a number is taken as well).
    v = 5;
    for (u8 i = 0; i < 5; ++i)
      if (atp5_106StringCmp(atp_Param(0), k_Stat[i])) v = i;
    if (v > 4) return ATP_ERROR;
  } else if (atp_Quoted(0) || !atp_ParamNumber(0, 0, &v) || v > 4) {
    return ATP_ERROR;
  }
  static const u8 k_Masks[5] = {1, 2, 4, 8, 31};
  v_atp_ListMask = k_Masks[v];
  return ReadAt(1);
}
u8 atp3_46CMGLTestCmd() {
  return atp_ExtendedAnswer(atp_SmsTextMode() ? "(\"REC UNREAD\",\"REC READ\",\"STO UNSENT\",\"STO SENT\",\"ALL\")"
                                              : "(0,1,2,3,4)");
}

namespace {
// One decoded message as +CMGR / +CMGL give it in text mode.
t_RtkState ShowText(const t_spm_Sms& pp_Msg) {
  const bool v_List = v_atp_ListMask != k_NoFilter;
  const u8 v_Stat = ListStatus(pp_Msg.v_Status);
  if (v_Stat == 255) return v_List ? NextMessage() : atp6_EndSpvCommand(Cms(321));
  if (v_List && (v_atp_ListMask & (1u << v_Stat)) == 0) return NextMessage();
  static const char* const k_Stat[4] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  char t[24];
  if (v_List) {
    std::snprintf(t, sizeof t, "%u,", v_atp_ReadPos);
    w = atp_AddText(w, t);
  }
  std::snprintf(t, sizeof t, "\"%s\",", k_Stat[v_Stat]);
  w = atp_AddText(w, t);
  w = atp_SmsTextRecord(pp_Msg, v_List ? ATP_SMS_TEXT_LIST : ATP_SMS_TEXT_READ, w, a_atp_Result + ATP_RESULT_SIZE - 4);
  if (!atp_ListLine(static_cast<u16>(atp3_215AddCRLF(w) - a_atp_Result), NextMessage)) return nullptr;
  return NextMessage();
}

// One record (status, the centre's field, the TPDU; vp_Size octets) as +CMGR / +CMGL give it in
// PDU mode.
t_RtkState ShowPdu(const u8* rec, u16 vp_Size) {
  const bool v_List = v_atp_ListMask != k_NoFilter;
  const u8 v_Stat = ListStatus(rec[0]);
  const u8 v_Sca = rec[1];  // the service-centre part: its length octet and v_Sca octets
  const u8 v_Tpdu = spm2_108GetLengthOfTpduSms(rec, vp_Size);
  const bool v_Readable = v_Stat != 255 && v_Sca <= 11 && v_Tpdu != 255 && 2u + v_Sca + v_Tpdu <= vp_Size;
  if (!v_List && !v_Readable) return atp6_EndSpvCommand(Cms(321));
  if (v_Readable && (!v_List || (v_atp_ListMask & (1u << v_Stat)) != 0)) {
    char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
    char t[24];
    if (v_List)
      std::snprintf(t, sizeof t, "%u,%u,,%u", v_atp_ReadPos, v_Stat, v_Tpdu);
    else
      std::snprintf(t, sizeof t, "%u,,%u", v_Stat, v_Tpdu);
    w = atp_AddText(w, t);
    w = atp3_215AddCRLF(w);
    w = atp_HexOctets(w, rec + 1, static_cast<u16>(1u + v_Sca + v_Tpdu));
    if (!atp_ListLine(static_cast<u16>(atp3_215AddCRLF(w) - a_atp_Result), NextMessage)) return nullptr;
  }
  return NextMessage();
}
}  // namespace

t_RtkState atp1_49SmsReadMsgCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  const bool v_List = v_atp_ListMask != k_NoFilter;
  if (vp_Error) {
    // A free record (no message, cause 90) is passed over; the end of the file ends a listing;
    // a read of a position without a message is 27.005's invalid memory index.
    if (v_List && vp_Len >= 2 && pp_Body[0] == SPM_CAUSE_SELECT_SPV && pp_Body[1] == SPM_CAUSE_NO_MESSAGE)
      return NextMessage();
    if (v_List) return atp6_EndSpvCommand(ATP_OK);
    return atp6_EndSpvCommand(Cms(vp_Len >= 2 ? atp1_117ExtractCMSError(pp_Body[0], pp_Body[1]) : 321));
  }
  if (atp_SmsTextMode()) {
    // The decoded record: "+CMGR: <stat>,..." / "+CMGL: <index>,<stat>,..." and the text.
    t_spm_AppiReadMsgCnf c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
    t_spm_Sms m;
    std::memset(&m, 0, sizeof m);
    m.v_Status = c.v_MessageStatus;
    m.s_ServCentAdd = c.s_ServCentAdd;
    m.u_SmsTPDU.u_MsgTPDU = c.u_MsgTPDU;
    return ShowText(m);
  }
  t_spm_AppiReadMsgPduCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  return ShowPdu(c.a_StatusAndMessagePdu, SPM_RECORD_SIZE);
}

// The handset store's read: the record (status 0: no message there) shown in the mode of
// +CMGF; in text mode decoded by the message codec first (a record it cannot read counts as
// no message).
t_RtkState atp1_49SmsMeReadCnf(const u8* pp_Body, u16 vp_Len) {
  t_spm_AppiMeReadCnf c;
  std::memset(&c, 0, sizeof c);
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  if (vp_Len < sizeof c) c.a_StatusAndMessagePdu[0] = SPM_STATUS_FREE;
  if (!atp_SmsTextMode()) return ShowPdu(c.a_StatusAndMessagePdu, SPM_PDU_SIZE);
  t_spm_Sms m;
  std::memset(&m, 0, sizeof m);
  if (c.a_StatusAndMessagePdu[0] != SPM_STATUS_FREE &&
      spm2_2DecodeStatusLed(c.a_StatusAndMessagePdu, SPM_PDU_SIZE, &m) != SPM_OK)
    m.v_Status = SPM_STATUS_FREE;
  return ShowText(m);
}
