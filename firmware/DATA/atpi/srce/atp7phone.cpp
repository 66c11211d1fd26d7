// AT parser: the 27.007 phone, security and network commands: +CPIN, +CREG,
// +COPS, +CSQ, +CBC, +CPAS, +CIND, +CMER, +CMEC and +CCLK. The answers of the
// supervisors they ask are printed by atp6answer.cpp.
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "hcl.h"
#include "hfd2blk.h"
#include "rtkconf.h"
#include "spvcomi.h"
#include "spvgcalli.h"
#include "spvneti.h"
#include "spvseci.h"

u8 v_atp_CREGstat = 0;
u16 v_atp_LacIdentity = 0, v_atp_CellIdentity = 0, v_atp_VisitedMcc = 0xFFFF, v_atp_VisitedMnc = 0xFFFF;
u8 v_atp_CopsFormat = 0, v_atp_CopsMode = 0;
u8 v_atp_BattChg = 0, v_atp_FieldStrength = 0;
u8 v_atp_Pin1Status = SPE_DISABLED, v_atp_Pin2Status = SPE_DISABLED, v_atp_Password1Status = 0,
   v_atp_Password2Status = 0, v_atp_AddCpinInfo = 0;
char a_atp_CpinCode[9], a_atp_CpinNewCode[9];

// A new parser instance: the network and the card start again with it, so no registration and no
// PIN state (nor a code the PC typed) of an earlier one holds; the supervisors' reports set them.
void atp7_Forget() {
  v_atp_CREGstat = 0;
  v_atp_LacIdentity = v_atp_CellIdentity = 0;
  v_atp_VisitedMcc = v_atp_VisitedMnc = 0xFFFF;
  v_atp_BattChg = v_atp_FieldStrength = 0;
  v_atp_Pin1Status = v_atp_Pin2Status = SPE_DISABLED;
  v_atp_Password1Status = v_atp_Password2Status = v_atp_AddCpinInfo = 0;
  std::memset(a_atp_CpinCode, 0, sizeof a_atp_CpinCode);
  std::memset(a_atp_CpinNewCode, 0, sizeof a_atp_CpinNewCode);
}

namespace {

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }

// A code into its field of the security supervisor's request (8 octets, NUL-padded).
void PutCode(u8* pp_Field, const char* pp_Code) {
  const std::size_t n = std::strlen(pp_Code);
  std::memcpy(pp_Field, pp_Code, n < SPE_CODE_SIZE - 1 ? n : SPE_CODE_SIZE - 1);
}

bool AllDigits(const char* p) {
  for (; *p != 0; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// The security supervisor's states of PIN1, PIN2 and their unblocking codes.
u8 SendPinStatusReq() {
  const u8 b[7] = {4, SPE_CHV1, SPE_CHV2, SPE_UNBLOCK_CHV1, SPE_UNBLOCK_CHV2, 0, 0};
  return atp6_AskSpv(PROCESS_SPE, APPI_SEC_PIN_STATUS_REQ, b, sizeof b);
}

// The digits of a 5- or 6-digit numeric operator as the network supervisor's PLMN words:
// MCC nibbles MCC2 MCC1 F MCC3; a 2-digit MNC MNC2 MNC1, a 3-digit one MNC2 MNC1 F MNC3.
bool NumericOperator(const char* p, u16* pp_Mcc, u16* pp_Mnc) {
  const std::size_t n = std::strlen(p);
  if ((n != 5 && n != 6) || !AllDigits(p)) return false;
  auto d = [p](std::size_t i) { return static_cast<u16>(p[i] - '0'); };
  *pp_Mcc = static_cast<u16>(d(1) << 12 | d(0) << 8 | 0xF0 | d(2));
  *pp_Mnc = n == 5 ? static_cast<u16>(d(4) << 4 | d(3)) : static_cast<u16>(d(4) << 12 | d(3) << 8 | 0xF0 | d(5));
  return true;
}

}  // namespace

// ---- +CPIN ------------------------------------------------------------------------------------
u8 atp5_200SetCPINParameter() {
  // Only digits reach the security supervisor.
  if (!AllDigits(atp_Param(0)) || !AllDigits(atp_Param(1))) return ATP_ERROR;
  if (std::strlen(atp_Param(0)) >= sizeof a_atp_CpinCode || std::strlen(atp_Param(1)) >= sizeof a_atp_CpinNewCode)
    return atp5_117ReturnCMEError(24);
  std::strcpy(a_atp_CpinCode, atp_Param(0));
  std::strcpy(a_atp_CpinNewCode, atp_Param(1));
  return SendPinStatusReq();
}
u8 atp5_202CPINReadCmd() {
  if (gv_atp_SIMCheckFlag == 1) return atp5_117ReturnCMEError(10);
  return SendPinStatusReq();
}

void atp5_205SendCPINVerifyReq() {
  u8 b[1 + SPE_CODE_SIZE] = {};
  b[0] = v_atp_Pin1Status == SPE_ENABLED && v_atp_Password1Status == 1 ? SPE_CHV1 : SPE_CHV2;
  PutCode(b + 1, a_atp_CpinCode);
  atp6_AskSpv(PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ, b, sizeof b);
}

void atp5_206SendCPINUnblockReq() {
  u8 b[1 + 3 * SPE_CODE_SIZE] = {};
  b[0] = v_atp_Pin1Status == SPE_BLOCKED ? SPE_UNBLOCK_CHV1 : SPE_UNBLOCK_CHV2;
  PutCode(b + 1, a_atp_CpinCode);
  PutCode(b + 1 + SPE_CODE_SIZE, a_atp_CpinNewCode);
  PutCode(b + 1 + 2 * SPE_CODE_SIZE, a_atp_CpinNewCode);
  atp6_AskSpv(PROCESS_SPE, APPI_SEC_PIN_UNBLOCK_REQ, b, sizeof b);
}

// ---- +CREG ------------------------------------------------------------------------------------
char* atp_RegistrationLine(char* w, const char* pp_Prefix, u8 vp_N, u8 vp_Stat, bool vp_WithN) {
  if (atp_Verbose()) w = atp3_215AddCRLF(w);
  w = atp_AddText(w, pp_Prefix);
  if (vp_WithN) {
    w = atp3_201IntegerToAscii(vp_N, w);
    w = atp_AddText(w, ",");
  }
  w = atp3_201IntegerToAscii(vp_Stat, w);
  if (vp_N == 2 && (vp_Stat == 1 || vp_Stat == 5)) {
    char t[16];
    std::snprintf(t, sizeof t, ",\"%04X\",\"%04X\"", static_cast<unsigned>(v_atp_LacIdentity),
                  static_cast<unsigned>(v_atp_CellIdentity));
    w = atp_AddText(w, t);
  }
  return atp3_215AddCRLF(w);
}
char* atp3_28CregLine(char* w, bool vp_WithN) {
  return atp_RegistrationLine(w, "+CREG: ", atp_CregN(), v_atp_CREGstat, vp_WithN);
}

u8 atp5_36SetCREGParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 2) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS, 6, 2, v);
  return ATP_OK;
}
u8 atp3_27CREGTestCmd() { return atp_ExtendedAnswer("(0-2)"); }
u8 atp3_28CREGReadCmd() {
  atp_SendUpTo(atp3_28CregLine(a_atp_Result, true));
  return ATP_OK;
}

// ---- +COPS ------------------------------------------------------------------------------------
u8 atp3_29COPSTestCmd() { return atp6_AskSpv(PROCESS_SPN, APPI_NET_AVAILABLE_PLMN_REQ, nullptr, 0); }

u8 atp3_30COPSReadCmd() {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  w = atp3_201IntegerToAscii(v_atp_CopsMode, w);
  if (v_atp_VisitedMcc != 0xFFFF) {
    w = atp_AddText(w, ",");
    w = atp3_201IntegerToAscii(v_atp_CopsFormat, w);
    w = atp_AddText(w, ",\"");
    if (v_atp_CopsFormat == 2) {
      char t[7];
      atp_PlmnDigits(v_atp_VisitedMcc, v_atp_VisitedMnc, t);
      w = atp_AddText(w, t);
    }
    w = atp_AddText(w, "\"");
  }
  atp_SendUpTo(atp3_215AddCRLF(w));
  return ATP_OK;
}

u8 atp5_37SetCOPSParameter() {
  const u8 n = Cmd().v_NumberOfParam;
  u32 mode, format;
  if (n == 0 || n > 3 || !atp_ParamNumber(0, 0, &mode) || !atp_ParamNumber(1, 0, &format)) return ATP_ERROR;
  if (atp_Given(1) && format != 0 && format != 2) return atp5_117ReturnCMEError(4);
  if (mode == 3) {
    if (atp_Given(1)) v_atp_CopsFormat = static_cast<u8>(format);
    return ATP_OK;
  }
  if (mode != 0 && mode != 1 && mode != 4) return atp5_117ReturnCMEError(4);
  struct {
    u16 v_Mcc, v_Mnc;
    u8 v_Mode;
  } r{0x00FF, 0x00FF, 0};
  if (mode == 1 || mode == 4) {
    if (!atp_Given(1) || !atp_Given(2)) return ATP_ERROR;
    // Operators are chosen by number only: this parser keeps no table of operator names.
    if (format != 2 || !NumericOperator(atp_Param(2), &r.v_Mcc, &r.v_Mnc)) return atp5_117ReturnCMEError(4);
    r.v_Mode = 1;
  }
  atp_SetField(ATP_BLK_BITFIELDS2, 10, 1, mode == 4 ? 1 : 0);
  u8 b[5];
  std::memcpy(b, &r.v_Mcc, 2);
  std::memcpy(b + 2, &r.v_Mnc, 2);
  b[4] = r.v_Mode;
  v_atp_CopsMode = static_cast<u8>(mode);
  v_atp_CREGstat = 2;  // searching
  return atp6_AskSpv(PROCESS_SPN, APPI_NET_REGISTRATION_REQ, b, sizeof b);
}

// ---- +CSQ, +CBC, +CPAS, +CIND ------------------------------------------------------------------
u8 atp5_38CBCParameter() { return atp6_AskSpv(PROCESS_SPP, APPI_PAP_BAT_FIELD_STATUS_REQ, nullptr, 0); }
u8 atp3_36CSQTestCmd() { return atp_ExtendedAnswer("(0-31,99),(99)"); }
u8 atp3_31CBCTestCmd() { return atp_ExtendedAnswer("(0-3),(0-100)"); }

u8 atp5_53CPASCommand() {
  u8 a_List[SPC_NB_CALLS] = {};
  spc2_93SetCallIdListStatus(a_List);
  u8 v_Pas = 0;
  for (const u8 s : a_List) {
    if (s == 0) continue;
    if ((s & 0x07) == 1)
      v_Pas = v_Pas < 3 ? 3 : v_Pas;  // alerting: ringing
    else
      v_Pas = 4;  // active or held: a call in progress
  }
  char t[2] = {static_cast<char>('0' + v_Pas), 0};
  return atp_ExtendedAnswer(t);
}
u8 atp3_53CPASTestCmd() { return atp_ExtendedAnswer("(0,3,4)"); }

u8 atp3_37CINDTestCmd() { return atp_ExtendedAnswer("(\"battchg\",(0-5)),(\"signal\",(0-4))"); }
u8 atp3_38CINDReadCmd() {
  char t[4] = {static_cast<char>('0' + v_atp_BattChg % 10), ',', static_cast<char>('0' + v_atp_FieldStrength % 10), 0};
  return atp_ExtendedAnswer(t);
}

// ---- +CMER, +CMEC ------------------------------------------------------------------------------
u8 atp5_44CMERSetCmd() {
  const u32 k_Max[5] = {1, 0, 0, 2, 0};
  u32 v[5];
  for (u8 i = 0; i < 5; ++i)
    if (!atp_ParamNumber(i, 0, &v[i]) || v[i] > k_Max[i]) return atp5_117ReturnCMEError(4);
  if (atp_Given(0)) atp_SetField(ATP_BLK_BITFIELDS2, 13, 3, v[0]);
  if (atp_Given(3)) atp_SetField(ATP_BLK_BITFIELDS2, 15, 2, v[3]);
  return ATP_OK;
}
u8 atp3_39CMERTestCmd() { return atp_ExtendedAnswer("(0-1),(0),(0),(0-2),(0)"); }
u8 atp3_40CMERReadCmd() {
  char t[12] = {static_cast<char>('0' + atp_Field(ATP_BLK_BITFIELDS2, 13, 3) % 10), ',', '0', ',', '0', ',',
                static_cast<char>('0' + atp_Field(ATP_BLK_BITFIELDS2, 15, 2) % 10), ',', '0', 0};
  return atp_ExtendedAnswer(t);
}

u8 atp5_45CMECSetCmd() {
  for (u8 i = 0; i < Cmd().v_NumberOfParam; ++i) {
    u32 v;
    if (!atp_ParamNumber(i, 0, &v) || v != 0) return atp5_117ReturnCMEError(4);
  }
  return ATP_OK;
}
u8 atp3_41CMECTestCmd() { return atp_ExtendedAnswer("(0),(0),(0)"); }
u8 atp3_42CMECReadCmd() { return atp_ExtendedAnswer("0,0,0"); }

// ---- +CCLK ------------------------------------------------------------------------------------
namespace {
// Two decimal digits at p.
bool Two(const char* p, u32* v) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  *v = static_cast<u32>((p[0] - '0') * 10 + (p[1] - '0'));
  return true;
}
}  // namespace

bool atp_ParseTime(const char* p, t_atp_Time* t) {
  if (std::strlen(p) != 20 || p[2] != '/' || p[5] != '/' || p[8] != ',' || p[11] != ':' || p[14] != ':' ||
      (p[17] != '+' && p[17] != '-'))
    return false;
  if (!Two(p, &t->v_Year) || !Two(p + 3, &t->v_Month) || !Two(p + 6, &t->v_Day) || !Two(p + 9, &t->v_Hour) ||
      !Two(p + 12, &t->v_Minute) || !Two(p + 15, &t->v_Second) || !Two(p + 18, &t->v_Zone))
    return false;
  t->v_Sign = p[17];
  static const u8 k_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t->v_Month < 1 || t->v_Month > 12 || t->v_Day < 1) return false;
  const u32 v_Last = t->v_Month == 2 && t->v_Year % 4 == 0 ? 29 : k_Days[t->v_Month - 1];
  return t->v_Day <= v_Last && t->v_Hour <= 23 && t->v_Minute <= 59 && t->v_Second <= 59 && t->v_Zone <= 48 &&
         (t->v_Sign == '+' || t->v_Zone <= 47);
}

void atp_PlmnDigits(u16 mcc, u16 mnc, char o[7]) {
  auto digit = [](u16 w, int shift) { return static_cast<char>('0' + ((w >> shift) & 0xF) % 10); };
  u8 i = 0;
  o[i++] = digit(mcc, 8);
  o[i++] = digit(mcc, 12);
  o[i++] = digit(mcc, 0);
  if (mnc > 0xFF) {  // three digits: MNC2 MNC1 F MNC3
    o[i++] = digit(mnc, 8);
    o[i++] = digit(mnc, 12);
    o[i++] = digit(mnc, 0);
  } else {
    o[i++] = digit(mnc, 0);
    o[i++] = digit(mnc, 4);
  }
  o[i] = 0;
}

bool atp5_118FillTimeParam(const char* p, u8* pp_Request) {
  t_atp_Time t;
  if (!atp_ParseTime(p, &t)) return false;
  u32 year = t.v_Year + 1900;
  if (year < 1999) year += 100;  // 00-98: 2000-2098, 99: 1999
  const u32 mo = t.v_Month, dd = t.v_Day, hh = t.v_Hour, mi = t.v_Minute, zz = t.v_Zone;
  t_clk_TimeDateSetupReq r{};
  r.s_DateTime.v_YearBitField = year & 0xFFF;
  r.s_DateTime.v_MonthBitField = mo & 0xF;
  r.s_DateTime.v_DayBitField = dd & 0x1F;
  r.s_DateTime.v_HourBitField = hh & 0x1F;
  r.s_DateTime.v_MinutesBitField = mi & 0x3F;
  r.s_TimeZone.v_Value = zz & 0x7F;
  r.s_TimeZone.v_Sign = t.v_Sign == '-' ? 1 : 0;
  std::memcpy(pp_Request, &r, sizeof r);
  return true;
}

u8 atp5_46CCLKCommand() {
  u8 b[sizeof(t_clk_TimeDateSetupReq)];
  if (Cmd().v_NumberOfParam != 1 || !atp5_118FillTimeParam(atp_Param(0), b)) return atp5_117ReturnCMEError(25);
  return atp6_AskDriver(PROCESS_CLK_NUMBER, MOBI_CLK_TIME_DATE_SETUP_REQ, b, sizeof b);
}
u8 atp3_43CCLKReadCmd() { return atp6_AskDriver(PROCESS_CLK_NUMBER, MOBI_CLK_TIME_DATE_REQ, nullptr, 0); }

// ---- BANDSEL ----------------------------------------------------------------------------------------
// The bands the handset searches (the feature word of the set-up parameters, block 0x0701),
// then the network supervisor restarts the registration on them.
u8 atp5_352BandSelectionCmd() {
  constexpr u32 k_Dcs1800 = 1u << 15, k_Egsm = 1u << 14, k_Gsm900 = 1u << 13, k_Gsm850 = 1u << 12, k_Pcs1900 = 1u << 11;
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || !atp_Given(0) || v > 255) return ATP_ERROR;
  static const u32 k_Bands[4] = {k_Gsm850, k_Gsm850 | k_Pcs1900, k_Dcs1800, k_Dcs1800 | k_Gsm850 | k_Pcs1900};
  u32 w = hee_SetupParam::s_hee_Features::get();
  w &= ~(k_Dcs1800 | k_Egsm | k_Gsm900 | k_Gsm850 | k_Pcs1900);
  w |= k_Bands[v < 3 ? v : 3];
  hee_SetupParam::s_hee_Features::set(w);
  return atp6_AskSpv(PROCESS_SPN, APPI_NET_RESTART_REQ, nullptr, 0);
}
