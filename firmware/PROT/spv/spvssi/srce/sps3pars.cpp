// The control strings of GSM 02.30 / 3GPP TS 22.030: a dialled string is a
// supplementary-service command ("**21*number#", "*#43#" ...), a phone number
// (with a CLIR prefix "*31#" / "#31#"), a CPHS language reset ("*#0044#"), a
// code of the card ("**04*old*new*new#") or else USSD. Requests turn back into
// their strings, and a dialled string can be checked against a stored one
// (fixed dialling).
//
// Dialled strings are outside input (keys, AT lines, the toolkit): every read
// stays within UPV_SS_STRING_SIZE characters and every parse ends in a record
// and a code. The functions keep no process data: they run in the caller's task.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "sps_priv.h"
#include "upv0fct.h"
#include "upvsap.h"

namespace {

constexpr std::size_t k_Max = UPV_SS_STRING_SIZE - 1;  // characters of a string

// ---- Tables ------------------------------------------------------------------------------------
struct t_sps_SsCodeConversion {
  const char* a_SsMmiCode;
  u8 v_SsNetCode;
};
const t_sps_SsCodeConversion ar_sps_SsCodeConversion[] = {
    {"30", 0x11}, {"31", 0x12},  {"76", 0x13},  {"77", 0x14},  {"21", 0x21},  {"67", 0x29},  {"62", 0x2B},
    {"61", 0x2A}, {"002", 0x20}, {"004", 0x28}, {"43", 0x41},  {"33", 0x92},  {"331", 0x93}, {"332", 0x94},
    {"35", 0x9A}, {"351", 0x9B}, {"330", 0x90}, {"333", 0x91}, {"353", 0x99},
};

// Field numbers.
enum : u8 {
  F_END = 0,
  F_SS_CODE = 1,
  F_BASIC_SERVICE,
  F_PASSWORD,
  F_NEW_PASSWORD,
  F_NEW_PASSWORD2,
  F_NUMBER,
  F_NO_REPLY,
  F_CCBS
};
struct t_sps_FieldLength {
  u8 v_MinLength, v_MaxLength, v_ErrorCode;
};
const t_sps_FieldLength ar_sps_FieldLength[9] = {
    {0, 0, 0},
    {2, 3, SPS_ERR_SS_CODE},
    {2, 2, SPS_ERR_BASIC_SERVICE},
    {4, 4, SPS_ERR_PASSWORD},
    {4, 4, SPS_ERR_NEW_PASSWORD},
    {4, 4, SPS_ERR_NEW_PASSWORD2},
    {2, 40, SPS_ERR_NUMBER},
    {1, 2, SPS_ERR_NO_REPLY},
    {1, 1, SPS_ERR_CCBS},
};

struct t_sps_Desc {
  u8 v_Field;
  char v_Letter;  // 'm' mandatory, 'o' optional, 'f' forbidden
};
struct t_sps_SsCodeStruct {
  u8 v_SsCode;
  t_sps_Desc a_Desc[3];  // ended by field 0
};
constexpr t_sps_Desc M6 = {F_NUMBER, 'm'}, O2 = {F_BASIC_SERVICE, 'o'}, F7 = {F_NO_REPLY, 'f'}, O7 = {F_NO_REPLY, 'o'},
                     F6 = {F_NUMBER, 'f'}, O3 = {F_PASSWORD, 'o'}, O4 = {F_NEW_PASSWORD, 'o'},
                     O5 = {F_NEW_PASSWORD2, 'o'}, F3 = {F_PASSWORD, 'f'};

struct t_sps_GsmStringFormat {
  const char* a_SsOperation;
  u8 v_SsOperation;
  t_sps_Desc s_Field1;
  u8 a_SsAppiCoding[4];                   // fields preset to their absent values, 0-ended
  t_sps_SsCodeStruct a_SsCodeStruct[20];  // ended by SS code 0 (0xFF is "no SS code")
};
#define SPS_ACT_DEACT_CODES                                                                                       \
  {0x21, {F6, O2, F7}}, {0x29, {F6, O2, F7}}, {0x2A, {F6, O2, F7}}, {0x2B, {F6, O2, F7}}, {0x20, {F6, O2, F7}},   \
      {0x28, {F6, O2, F7}}, {0x41, {O2}}, {0x92, {O3, O2}}, {0x93, {O3, O2}}, {0x94, {O3, O2}}, {0x9A, {O3, O2}}, \
      {0x9B, {O3, O2}}, {0x90, {O3, O2}}, {0x91, {O3, O2}}, {0x99, {O3, O2}}, {                                   \
    0, {}                                                                                                         \
  }
const t_sps_GsmStringFormat ar_sps_GsmStringFormat[] = {
    {"**03*",
     SPS_OP_REGISTER_PASSWORD,
     {F_SS_CODE, 'o'},
     {F_PASSWORD, F_NEW_PASSWORD, F_NEW_PASSWORD2, 0},
     {{0x92, {O3, O4, O5}},
      {0x93, {O3, O4, O5}},
      {0x94, {O3, O4, O5}},
      {0x9A, {O3, O4, O5}},
      {0x9B, {O3, O4, O5}},
      {0x90, {O3, O4, O5}},
      {0x91, {O3, O4, O5}},
      {0x99, {O3, O4, O5}},
      {0xFF, {O3, O4, O5}},
      {0, {}}}},
    {"**",
     SPS_OP_REGISTRATION,
     {F_SS_CODE, 'm'},
     {F_NUMBER, F_BASIC_SERVICE, F_NO_REPLY, 0},
     {{0x21, {M6, O2, F7}},
      {0x29, {M6, O2, F7}},
      {0x2B, {M6, O2, F7}},
      {0x2A, {M6, O2, O7}},
      {0x20, {M6, O2, O7}},
      {0x28, {M6, O2, O7}},
      {0, {}}}},
    {"##",
     SPS_OP_ERASURE,
     {F_SS_CODE, 'm'},
     {F_BASIC_SERVICE, 0},
     {{0x21, {F6, O2, F7}},
      {0x29, {F6, O2, F7}},
      {0x2A, {F6, O2, F7}},
      {0x2B, {F6, O2, F7}},
      {0x20, {F6, O2, F7}},
      {0x28, {F6, O2, F7}},
      {0, {}}}},
    {"*#",
     SPS_OP_INTERROGATION,
     {F_SS_CODE, 'm'},
     {F_BASIC_SERVICE, 0},
     {{0x21, {F6, O2, F7}},
      {0x29, {F6, O2, F7}},
      {0x2A, {F6, O2, F7}},
      {0x2B, {F6, O2, F7}},
      {0x41, {O2}},
      {0x92, {F3, O2}},
      {0x93, {F3, O2}},
      {0x94, {F3, O2}},
      {0x9A, {F3, O2}},
      {0x9B, {F3, O2}},
      {0x11, {}},
      {0x12, {}},
      {0x13, {}},
      {0x14, {}},
      {0, {}}}},
    {"#", SPS_OP_DEACTIVATION, {F_SS_CODE, 'm'}, {F_PASSWORD, F_BASIC_SERVICE, 0}, {SPS_ACT_DEACT_CODES}},
    {"*", SPS_OP_ACTIVATION, {F_SS_CODE, 'm'}, {F_PASSWORD, F_BASIC_SERVICE, 0}, {SPS_ACT_DEACT_CODES}},
};
#undef SPS_ACT_DEACT_CODES

// Basic services {network code, MMI code}: teleservices and bearer services (GSM 09.02).
struct t_sps_BsPair {
  u8 v_Net, v_Mmi;
};
const t_sps_BsPair ar_sps_TeleBasicServiceCode[] = {
    {0x00, 10},  {0x10, 100}, {0x11, 11}, {0xD1, 89}, {0xD0, 89}, {0x12, 101}, {0x70, 12},  {0x60, 13}, {0x61, 102},
    {0x62, 103}, {0x63, 104}, {0x40, 14}, {0x50, 15}, {0x20, 16}, {0x21, 105}, {0x22, 106}, {0x80, 19}, {0x70, 18},
};
const t_sps_BsPair ar_sps_BearerBasicServiceCode[] = {
    {0x00, 20},  {0x60, 21},  {0x68, 22},  {0x58, 24},  {0x50, 25},  {0x28, 26},  {0x20, 27},  {0x78, 29},
    {0x10, 200}, {0x18, 201}, {0x20, 202}, {0x28, 203}, {0x30, 204}, {0x38, 205}, {0x40, 206}, {0x48, 207},
};

// CPHS language reset codes: automatic, then international dialling codes.
const char* const ar_sps_CphsLangResetFormat[] = {
    "0000", "0043", "0355", "0376", "0374", "0994", "0032", "0880", "0359", "0973", "0673", "0237", "0041",
    "0086", "0225", "0357", "0420", "0049", "0045", "0020", "0034", "0372", "0251", "0033", "0358", "0679",
    "0995", "0233", "0350", "0030", "0036", "0852", "0385", "0039", "0062", "0091", "0098", "0353", "0354",
    "0962", "0855", "0965", "0856", "0961", "0266", "0370", "0352", "0371", "0356", "0001", "0261", "0389",
    "0853", "0230", "0265", "0060", "0258", "0047", "0264", "0687", "0031", "0064", "0968", "0351", "0675",
    "0063", "0092", "0048", "0974", "0262", "0007", "0027", "0046", "0966", "0248", "0421", "0386", "0221",
    "0094", "0249", "0963", "0066", "0090", "0886", "0255", "0380", "0044", "0998", "0685", "0381", "0263",
};

// Codes of the card (TS 22.030 6.6): prefix, operation, code id, length of the old code.
struct t_sps_CodeString {
  const char* a_Prefix;
  u8 v_Op, v_PinId, v_MinOld, v_MaxOld;
};
const t_sps_CodeString ar_sps_CodeStrings[] = {
    {"**042*", SPS_OP_CODE_CHANGE, 2, 4, 8},
    {"**04*", SPS_OP_CODE_CHANGE, 1, 4, 8},
    {"**052*", SPS_OP_CODE_UNBLOCK, 2, 8, 8},
    {"**05*", SPS_OP_CODE_UNBLOCK, 1, 8, 8},
};

bool AllDigits(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Copies at most n characters and the end into a field of `size` octets.
void CopyField(char* pp_Out, std::size_t vp_Size, const char* pp_In, std::size_t vp_N) {
  if (vp_N >= vp_Size) vp_N = vp_Size - 1;
  std::memcpy(pp_Out, pp_In, vp_N);
  std::memset(pp_Out + vp_N, 0, vp_Size - vp_N);
}

// ---- The parse of one text ---------------------------------------------------------------------
struct t_sps_Parse {
  const char* p_Text;
  std::size_t v_Len;
  std::size_t v_Pos;
  const t_sps_GsmStringFormat* p_Row;
  u8 v_SsCodeIndex;
  t_upv_AppiSsRestriction* p_Out;
};

// The next element: up to the next '*', or else up to the character before the end (the
// closing '#', not examined).
void NextElement(t_sps_Parse& s, const char** pp_Elem, std::size_t* pp_Len) {
  *pp_Elem = s.p_Text + s.v_Pos;
  if (s.v_Pos >= s.v_Len) {
    *pp_Len = 0;
    return;
  }
  const void* star = std::memchr(s.p_Text + s.v_Pos, '*', s.v_Len - s.v_Pos);
  if (star != nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(star) - s.p_Text);
    *pp_Len = at - s.v_Pos;
    s.v_Pos = at + 1;
    return;
  }
  *pp_Len = s.v_Len - 1 - s.v_Pos;
  s.v_Pos = s.v_Len;
}

u8 SsCodeOf(const char* e, std::size_t n) {
  for (const auto& c : ar_sps_SsCodeConversion)
    if (std::strlen(c.a_SsMmiCode) == n && std::memcmp(c.a_SsMmiCode, e, n) == 0) return c.v_SsNetCode;
  return 0;
}

u8 IndexInRow(const t_sps_GsmStringFormat* r, u8 vp_SsCode) {
  for (u8 i = 0; i < 20 && r->a_SsCodeStruct[i].v_SsCode != 0; ++i)
    if (r->a_SsCodeStruct[i].v_SsCode == vp_SsCode) return i;
  return SPS_NONE;
}

// Writes one field of the record (sps3_6UpdAppiCmd).
void Put(t_sps_Parse& s, u8 vp_Field, u8 vp_Value, const char* pp_Text, std::size_t vp_N) {
  t_upv_AppiCommands& c = s.p_Out->u_AppiCommands;
  switch (s.p_Row->v_SsOperation) {
    case SPS_OP_REGISTRATION:
      if (vp_Field == F_SS_CODE) c.s_Registration.v_SsCode = vp_Value;
      if (vp_Field == F_BASIC_SERVICE) c.s_Registration.v_BasicServiceCode = vp_Value;
      if (vp_Field == F_NO_REPLY) c.s_Registration.v_NoReplyTimer = vp_Value;
      if (vp_Field == F_NUMBER)
        CopyField(c.s_Registration.s_PhoneNumber.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE, pp_Text, vp_N);
      break;
    case SPS_OP_ERASURE:
    case SPS_OP_INTERROGATION:
      if (vp_Field == F_SS_CODE) c.s_Erasure.v_SsCode = vp_Value;
      if (vp_Field == F_BASIC_SERVICE) c.s_Erasure.v_BasicServiceCode = vp_Value;
      break;
    case SPS_OP_ACTIVATION:
    case SPS_OP_DEACTIVATION:
      if (vp_Field == F_SS_CODE) c.s_Activation.v_SsCode = vp_Value;
      if (vp_Field == F_BASIC_SERVICE) c.s_Activation.v_BasicServiceCode = vp_Value;
      if (vp_Field == F_PASSWORD) CopyField(c.s_Activation.a_Password, SPS_PASSWORD_SIZE, pp_Text, vp_N);
      break;
    case SPS_OP_REGISTER_PASSWORD:
      if (vp_Field == F_SS_CODE) c.s_RegisterPassword.v_SsCode = vp_Value;
      if (vp_Field == F_PASSWORD) CopyField(c.s_RegisterPassword.a_Password, SPS_PASSWORD_SIZE, pp_Text, vp_N);
      if (vp_Field == F_NEW_PASSWORD) CopyField(c.s_RegisterPassword.a_NewPassword1, SPS_PASSWORD_SIZE, pp_Text, vp_N);
      if (vp_Field == F_NEW_PASSWORD2) CopyField(c.s_RegisterPassword.a_NewPassword2, SPS_PASSWORD_SIZE, pp_Text, vp_N);
      break;
    default:
      break;
  }
}

// The converters: each returns SPS_VALID or its error (an empty element sets the absent value).
u8 Convert(t_sps_Parse& s, u8 vp_Field, const char* e, std::size_t n) {
  switch (vp_Field) {
    case F_SS_CODE: {
      const u8 code = n == 0 ? 0xFF : SsCodeOf(e, n);
      const u8 idx = code == 0 ? SPS_NONE : IndexInRow(s.p_Row, code);
      if (idx == SPS_NONE) return SPS_ERR_SS_CODE;
      s.v_SsCodeIndex = idx;
      Put(s, vp_Field, code, nullptr, 0);
      return SPS_VALID;
    }
    case F_BASIC_SERVICE: {
      if (n == 0) {
        Put(s, vp_Field, SPS_NONE, nullptr, 0);
        return SPS_VALID;
      }
      if (!AllDigits(e, n)) return SPS_ERR_DIGIT;
      u8 v = 0;
      for (std::size_t i = 0; i < n; ++i) v = static_cast<u8>(v * 10 + (e[i] - '0'));
      u8 out[3];
      if (n > 3 || sps3_11ConvertBsCode(v, out) == 0) return SPS_ERR_BASIC_SERVICE;
      Put(s, vp_Field, v, nullptr, 0);
      return SPS_VALID;
    }
    case F_PASSWORD:
    case F_NEW_PASSWORD:
    case F_NEW_PASSWORD2:
      if (!AllDigits(e, n)) return SPS_ERR_DIGIT;
      Put(s, vp_Field, 0, e, n);
      return SPS_VALID;
    case F_NUMBER: {
      t_upv_PhoneNumber num{};
      CopyField(num.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE, e, n);
      upv3_10StdTonNpi(&num);
      if (n != 0 && num.v_TonNpi == UPV_TON_UNKNOWN) return SPS_ERR_NUMBER;
      const char* pause = static_cast<const char*>(std::memchr(e, 'P', n));
      const std::size_t digits = pause != nullptr ? static_cast<std::size_t>(pause - e) : n;
      const bool plus = std::memchr(e, '+', n) != nullptr;
      if (digits > (plus ? 39u : 38u)) return SPS_ERR_NUMBER;
      Put(s, vp_Field, 0, e, n);
      if (s.p_Row->v_SsOperation == SPS_OP_REGISTRATION) {
        s.p_Out->u_AppiCommands.s_Registration.s_PhoneNumber.v_TonNpi = n == 0 ? UPV_TON_UNKNOWN : num.v_TonNpi;
        s.p_Out->u_AppiCommands.s_Registration.s_PhoneNumber.v_Config = 0;
      }
      return SPS_VALID;
    }
    case F_NO_REPLY:
    case F_CCBS: {
      if (n == 0) {
        Put(s, vp_Field, SPS_NONE, nullptr, 0);
        return SPS_VALID;
      }
      if (!AllDigits(e, n)) return SPS_ERR_DIGIT;
      u8 v = 0;
      for (std::size_t i = 0; i < n; ++i) v = static_cast<u8>(v * 10 + (e[i] - '0'));
      if (vp_Field == F_NO_REPLY && (v < 5 || v > 30)) return SPS_ERR_NO_REPLY;
      if (vp_Field == F_CCBS && (v < 1 || v > 5)) return SPS_ERR_CCBS;
      Put(s, vp_Field, v, nullptr, 0);
      return SPS_VALID;
    }
    default:
      return SPS_ERR_NO_PREFIX;
  }
}

// One descriptor against the next element.
u8 Descriptor(t_sps_Parse& s, t_sps_Desc d) {
  const char* e = nullptr;
  std::size_t n = 0;
  NextElement(s, &e, &n);
  const t_sps_FieldLength& fl = ar_sps_FieldLength[d.v_Field];
  char number[UPV_PHONE_NUMBER_SIZE];
  if (d.v_Letter == 'm' && n == 0) {
    // A mandatory field left empty: only a number may follow as the next element, and then
    // it is a number that begins with '*' ("**21**86#").
    const char* e2 = nullptr;
    std::size_t n2 = 0;
    NextElement(s, &e2, &n2);
    if (d.v_Field != F_NUMBER || n2 == 0) return static_cast<u8>(fl.v_ErrorCode + 1);
    if (n2 + 1 >= sizeof number) return fl.v_ErrorCode;
    number[0] = '*';
    std::memcpy(number + 1, e2, n2);
    e = number;
    n = n2 + 1;
  }
  if (d.v_Letter == 'f') return n != 0 ? static_cast<u8>(fl.v_ErrorCode + 2) : SPS_VALID;
  if ((d.v_Letter == 'm' || n != 0) && (n < fl.v_MinLength || n > fl.v_MaxLength)) return fl.v_ErrorCode;
  return Convert(s, d.v_Field, e, n);
}

// A CPHS language reset "*#CCCC#" (on a CPHS card only).
bool LanguageReset(const char* t, std::size_t n, t_upv_AppiSsRestriction* pp_Out) {
  if (v_upv_PhaseCPHS == 0 || n != 7 || t[0] != '*' || t[1] != '#' || t[6] != '#') return false;
  for (const char* code : ar_sps_CphsLangResetFormat) {
    if (std::memcmp(code, t + 2, 4) != 0) continue;
    pp_Out->v_OperationType = SPS_OP_LANGUAGE_RESET;
    const u16 v = static_cast<u16>((t[2] - '0') * 1000 + (t[3] - '0') * 100 + (t[4] - '0') * 10 + (t[5] - '0'));
    pp_Out->u_AppiCommands.s_LangReset.v_Automatic = v == 0 ? 1 : 0;
    pp_Out->u_AppiCommands.s_LangReset.v_IntDialCode = v;
    return true;
  }
  return false;
}

// A code of the card: prefix, old code, new code, new code again, '#'.
bool CardCode(const char* t, std::size_t n, t_upv_AppiSsRestriction* pp_Out, u8* pp_Result) {
  for (const auto& c : ar_sps_CodeStrings) {
    const std::size_t p = std::strlen(c.a_Prefix);
    if (n < p || std::memcmp(t, c.a_Prefix, p) != 0) continue;
    if (t[n - 1] != '#') return false;
    const char* e[3] = {};
    std::size_t l[3] = {};
    std::size_t pos = p, k = 0;
    for (; k < 3 && pos < n; ++k) {
      const void* star = std::memchr(t + pos, '*', n - 1 - pos);
      const std::size_t end = star != nullptr ? static_cast<std::size_t>(static_cast<const char*>(star) - t) : n - 1;
      e[k] = t + pos;
      l[k] = end - pos;
      pos = end + 1;
    }
    t_upv_AppiCodeReq& r = pp_Out->u_AppiCommands.s_Code;
    pp_Out->v_OperationType = c.v_Op;
    r.v_PinId = c.v_PinId;
    *pp_Result = SPS_VALID;
    if (k != 3 || pos != n) {
      *pp_Result = SPS_ERR_LEFT_OVER;
    } else if (!AllDigits(e[0], l[0]) || !AllDigits(e[1], l[1]) || !AllDigits(e[2], l[2])) {
      *pp_Result = SPS_ERR_DIGIT;
    } else if (l[0] < c.v_MinOld || l[0] > c.v_MaxOld) {
      *pp_Result = SPS_ERR_PASSWORD;
    } else if (l[1] < 4 || l[1] > 8) {
      *pp_Result = SPS_ERR_NEW_PASSWORD;
    } else if (l[2] != l[1] || std::memcmp(e[1], e[2], l[1]) != 0) {
      *pp_Result = SPS_ERR_NEW_PASSWORD2;
    } else {
      CopyField(r.a_Code, SPS_CODE_SIZE, e[0], l[0]);
      CopyField(r.a_NewCode1, SPS_CODE_SIZE, e[1], l[1]);
      CopyField(r.a_NewCode2, SPS_CODE_SIZE, e[2], l[2]);
    }
    return true;
  }
  return false;
}

// The short strings of TS 22.030 6.5.3.2: in idle, one or two characters are USSD, but for two
// digits beginning with '1' (or a national two-digit number the number rules accept), which are
// calls.
bool ShortString(const char* t, std::size_t n, bool* pp_Call) {
  if (n == 0 || n > 2) return false;
  *pp_Call = n == 2 && AllDigits(t, 2) && (t[0] == '1' || upv0_61CheckPhoneNumFormat(t) == 0);
  return true;
}

u8 ReturnSsError(const char* t, std::size_t n, t_upv_AppiSsRestriction* pp_Out, u8 vp_Code) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  pp_Out->v_OperationType = SPS_OP_USSD;
  t_upv_AppiUnstructuredSendReq& u = pp_Out->u_AppiCommands.s_Unstructured;
  u.v_UssdType = 0;
  u.s_UssdString.v_Alphabet = 0;
  CopyField(u.s_UssdString.a_UssdString, SPS_USSD_SIZE, t, n);
  return vp_Code;
}

// The number of a phone-number record: the text after the CLIR prefix.
u8 PhoneNumber(const char* t, std::size_t n, t_upv_AppiSsRestriction* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  pp_Out->v_OperationType = SPS_OP_PHONE_NUMBER;
  t_upv_AppiPhoneNumberReq& r = pp_Out->u_AppiCommands.s_PhoneNumber;
  std::size_t skip = 0;
  if (n >= 4 && std::memcmp(t, "*31#", 4) == 0) r.v_ClirSelect = 0xA1, skip = 4;
  if (n >= 4 && std::memcmp(t, "#31#", 4) == 0) r.v_ClirSelect = 0xA2, skip = 4;
  const std::size_t max = std::memchr(t, '+', n) != nullptr ? 41 : 40;
  std::size_t len = n - skip;
  if (len > max) len = max;
  CopyField(r.s_PhoneNumber.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE, t + skip, len);
  upv3_10StdTonNpi(&r.s_PhoneNumber);
  return SPS_PHONE_NUMBER;
}

// The basic check of a text without its leading '+' (sps3_0CheckBasicCodeValidity).
u8 BasicCheck(const char* t, std::size_t n, t_upv_AppiSsRestriction* pp_Out, bool vp_Plus) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  char z[UPV_SS_STRING_SIZE];
  CopyField(z, sizeof z, t, n);
  if (LanguageReset(t, n, pp_Out)) return SPS_VALID;
  u8 code = SPS_VALID;
  if (CardCode(t, n, pp_Out, &code)) return code == SPS_VALID ? code : ReturnSsError(t, n, pp_Out, code);
  bool call = false;
  if (!vp_Plus && ShortString(t, n, &call))
    return call ? PhoneNumber(t, n, pp_Out) : ReturnSsError(t, n, pp_Out, SPS_ERR_NO_PREFIX);
  if (upv0_61CheckPhoneNumFormat(z) == 0 || (vp_Plus && n == 2)) return PhoneNumber(t, n, pp_Out);
  const t_sps_GsmStringFormat* row = nullptr;
  if (n == 5 && std::memcmp(t, "**03#", 5) == 0) {
    row = &ar_sps_GsmStringFormat[0];
  } else {
    for (const auto& r : ar_sps_GsmStringFormat) {
      const std::size_t p = std::strlen(r.a_SsOperation);
      if (n >= p && std::memcmp(t, r.a_SsOperation, p) == 0) {
        row = &r;
        break;
      }
    }
  }
  if (row == nullptr) return ReturnSsError(t, n, pp_Out, SPS_ERR_NO_PREFIX);
  t_sps_Parse s{t, n, std::strlen(row->a_SsOperation), row, SPS_NONE, pp_Out};
  if (s.v_Pos > n) s.v_Pos = n;
  pp_Out->v_OperationType = row->v_SsOperation;
  for (u8 f : row->a_SsAppiCoding)
    if (f != 0) Convert(s, f, "", 0);
  code = Descriptor(s, row->s_Field1);
  if (code == SPS_VALID) {
    for (const t_sps_Desc& d : row->a_SsCodeStruct[s.v_SsCodeIndex].a_Desc) {
      if (d.v_Field == F_END) break;
      code = Descriptor(s, d);
      if (code != SPS_VALID) break;
    }
  }
  if (code == SPS_VALID && s.v_Pos + 1 < n) code = SPS_ERR_LEFT_OVER;
  if (code != SPS_VALID) return ReturnSsError(t, n, pp_Out, code);
  if (row->v_SsOperation == SPS_OP_INTERROGATION) pp_Out->u_AppiCommands.s_Interrogation.v_InfoStorage = SPS_NONE;
  return SPS_VALID;
}

// Appends a text to the output of at most k_Max characters.
void Append(char* pp_Out, const char* pp_Text) {
  const std::size_t have = strnlen(pp_Out, k_Max), add = std::strlen(pp_Text);
  const std::size_t n = have + add > k_Max ? k_Max - have : add;
  std::memcpy(pp_Out + have, pp_Text, n);
  pp_Out[have + n] = '\0';
}

}  // namespace

u8 sps3_11ConvertBsCode(u8 vp_MmiCode, u8* pp_Out) {
  pp_Out[0] = 0;
  if (vp_MmiCode > 100) return 0;  // the groups above 100 (and none, 255) are not sent
  for (const auto& p : ar_sps_BearerBasicServiceCode)
    if (p.v_Mmi == vp_MmiCode) {
      pp_Out[0] = 2, pp_Out[1] = 1, pp_Out[2] = p.v_Net;
      return vp_MmiCode;
    }
  for (const auto& p : ar_sps_TeleBasicServiceCode)
    if (p.v_Mmi == vp_MmiCode) {
      pp_Out[0] = 2, pp_Out[1] = 0, pp_Out[2] = p.v_Net;
      return vp_MmiCode;
    }
  return 0;
}

u8 sps3_12BsNetToMmi(u8 vp_Type, u8 vp_NetCode) {
  if (vp_Type == 1) {
    for (const auto& p : ar_sps_BearerBasicServiceCode)
      if (p.v_Net == vp_NetCode) return p.v_Mmi;
  } else {
    for (const auto& p : ar_sps_TeleBasicServiceCode)
      if (p.v_Net == vp_NetCode) return p.v_Mmi;
  }
  return SPS_NONE;
}

bool sps3_101SsCodeInRow(const char* pp_Prefix, u8 vp_SsCode) {
  for (const auto& r : ar_sps_GsmStringFormat)
    if (std::strcmp(r.a_SsOperation, pp_Prefix) == 0) return IndexInRow(&r, vp_SsCode) != SPS_NONE;
  return false;
}

const char* sps3_30SsCodeToMmi(u8 vp_SsCode) {
  for (const auto& c : ar_sps_SsCodeConversion)
    if (c.v_SsNetCode == vp_SsCode) return c.a_SsMmiCode;
  return nullptr;
}

u8 sps3_1CheckGsmString(char* pp_Text, t_upv_AppiSsRestriction* pp_Result) {
  std::memset(pp_Result, 0, sizeof *pp_Result);
  if (pp_Text == nullptr) return ReturnSsError("", 0, pp_Result, SPS_ERR_NO_PREFIX);
  const std::size_t whole = strnlen(pp_Text, k_Max);
  const bool plus = whole != 0 && pp_Text[0] == '+';
  const char* t = pp_Text + (plus ? 1 : 0);
  const std::size_t n = whole - (plus ? 1 : 0);
  u8 result = BasicCheck(t, n, pp_Result, plus);
  // "*21*number#" and "*03*...": an activation string that carries more is read as the
  // registration with one more '*'.
  if (result != SPS_VALID && n >= 2 && t[0] == '*' && t[1] != '*' && t[1] != '#' && n + 1 <= k_Max) {
    char more[UPV_SS_STRING_SIZE + 1];
    more[0] = '*';
    std::memcpy(more + 1, t, n);
    t_upv_AppiSsRestriction scratch;
    if (BasicCheck(more, n + 1, &scratch, plus) == SPS_VALID) {
      *pp_Result = scratch;
      result = SPS_VALID;
    }
  }
  if (plus) {
    switch (pp_Result->v_OperationType) {
      case SPS_OP_REGISTRATION: {
        t_upv_PhoneNumber& num = pp_Result->u_AppiCommands.s_Registration.s_PhoneNumber;
        upv3_12AddInterCharacter(num.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
        upv3_10StdTonNpi(&num);
        // The caller's text without the leading '+', and '+' after the first '*' found from
        // the third character on ("+**21*123#" is "**21*+123#").
        std::memmove(pp_Text, pp_Text + 1, whole);  // the end moves too
        const char* star = std::strchr(pp_Text + 2, '*');
        if (star != nullptr && whole < k_Max) {
          char* at = pp_Text + (star - pp_Text) + 1;
          std::memmove(at + 1, at, std::strlen(at) + 1);
          *at = '+';
        }
        break;
      }
      case SPS_OP_USSD:
        CopyField(pp_Result->u_AppiCommands.s_Unstructured.s_UssdString.a_UssdString, SPS_USSD_SIZE, pp_Text, whole);
        break;
      case SPS_OP_PHONE_NUMBER: {
        t_upv_PhoneNumber& num = pp_Result->u_AppiCommands.s_PhoneNumber.s_PhoneNumber;
        upv3_12AddInterCharacter(num.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
        upv3_10StdTonNpi(&num);
        if (n >= 4 && (std::memcmp(t, "*31#", 4) == 0 || std::memcmp(t, "#31#", 4) == 0)) {
          // "+*31#49..." is dialled as "*31#+49...".
          std::memmove(pp_Text, pp_Text + 1, 4);
          pp_Text[4] = '+';
        }
        break;
      }
      default:
        result = ReturnSsError(pp_Text, whole, pp_Result, SPS_ERR_NO_PREFIX);
        break;
    }
  }
  return result;
}

u8 sps3_40ConvertSsStruct(const t_upv_AppiSsRestriction* pp_Request, t_upv_SsString* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  char s[UPV_SS_STRING_SIZE] = {};
  const t_upv_AppiCommands& c = pp_Request->u_AppiCommands;
  const u8 op = pp_Request->v_OperationType;
  u8 tonNpi = UPV_TON_UNKNOWN;
  if (op == SPS_OP_USSD) {
    CopyField(s, sizeof s, c.s_Unstructured.s_UssdString.a_UssdString,
              strnlen(c.s_Unstructured.s_UssdString.a_UssdString, SPS_USSD_SIZE));
  } else if (op == SPS_OP_PHONE_NUMBER) {
    if (c.s_PhoneNumber.v_ClirSelect == 0xA1) Append(s, "*31#");
    if (c.s_PhoneNumber.v_ClirSelect == 0xA2) Append(s, "#31#");
    char num[UPV_PHONE_NUMBER_SIZE + 1] = {};
    std::memcpy(num, c.s_PhoneNumber.s_PhoneNumber.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
    Append(s, num);
    tonNpi = c.s_PhoneNumber.s_PhoneNumber.v_TonNpi;
  } else if (op == SPS_OP_LANGUAGE_RESET) {
    const u16 v = c.s_LangReset.v_Automatic != 0 ? 0 : c.s_LangReset.v_IntDialCode % 10000;
    std::snprintf(s, sizeof s, "*#%04u#", static_cast<unsigned>(v));
  } else if (op == SPS_OP_CODE_CHANGE || op == SPS_OP_CODE_UNBLOCK) {
    Append(s, op == SPS_OP_CODE_CHANGE ? "**04" : "**05");
    if (c.s_Code.v_PinId == 2) Append(s, "2");
    for (const char* f : {c.s_Code.a_Code, c.s_Code.a_NewCode1, c.s_Code.a_NewCode2}) {
      char v[SPS_CODE_SIZE + 1] = {};
      std::memcpy(v, f, SPS_CODE_SIZE);
      Append(s, "*");
      Append(s, v);
    }
    Append(s, "#");
  } else {
    const t_sps_GsmStringFormat* row = nullptr;
    for (const auto& r : ar_sps_GsmStringFormat)
      if (r.v_SsOperation == op) row = &r;
    if (row == nullptr) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_UNKNOWN_OPERATION);
      return SPS_ERR_SS_CODE;
    }
    const u8 ssCode = c.s_Erasure.v_SsCode;  // the SS code is the second octet of every command
    const u8 idx = IndexInRow(row, ssCode);
    if (idx == SPS_NONE) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_SS_CODE_NOT_LISTED);
      return SPS_ERR_SS_CODE;
    }
    Append(s, row->a_SsOperation);
    auto field = [&](u8 f) {
      char v[UPV_PHONE_NUMBER_SIZE + 1] = {};
      u8 num = SPS_NONE;
      switch (f) {
        case F_SS_CODE:
          if (const char* m = sps3_30SsCodeToMmi(ssCode)) std::snprintf(v, sizeof v, "%s", m);
          break;
        case F_BASIC_SERVICE:
          num = op == SPS_OP_REGISTRATION                                ? c.s_Registration.v_BasicServiceCode
                : (op == SPS_OP_ACTIVATION || op == SPS_OP_DEACTIVATION) ? c.s_Activation.v_BasicServiceCode
                                                                         : c.s_Erasure.v_BasicServiceCode;
          break;
        case F_NO_REPLY:
          num = c.s_Registration.v_NoReplyTimer;
          break;
        case F_NUMBER:
          std::memcpy(v, c.s_Registration.s_PhoneNumber.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
          break;
        case F_PASSWORD:
          std::memcpy(v, op == SPS_OP_REGISTER_PASSWORD ? c.s_RegisterPassword.a_Password : c.s_Activation.a_Password,
                      SPS_PASSWORD_SIZE);
          v[SPS_PASSWORD_SIZE - 1] = '\0';
          break;
        case F_NEW_PASSWORD:
          std::memcpy(v, c.s_RegisterPassword.a_NewPassword1, SPS_PASSWORD_SIZE);
          v[SPS_PASSWORD_SIZE - 1] = '\0';
          break;
        case F_NEW_PASSWORD2:
          std::memcpy(v, c.s_RegisterPassword.a_NewPassword2, SPS_PASSWORD_SIZE);
          v[SPS_PASSWORD_SIZE - 1] = '\0';
          break;
        default:
          break;
      }
      if (num != SPS_NONE) std::snprintf(v, sizeof v, "%d", num);
      Append(s, v);
      Append(s, "*");
    };
    field(F_SS_CODE);
    for (const t_sps_Desc& d : row->a_SsCodeStruct[idx].a_Desc) {
      if (d.v_Field == F_END) break;
      if (d.v_Letter == 'f')
        Append(s, "*");
      else
        field(d.v_Field);
    }
    std::size_t n = std::strlen(s);
    while (n > std::strlen(row->a_SsOperation) && s[n - 1] == '*') s[--n] = '\0';
    Append(s, "#");
    if (op == SPS_OP_REGISTRATION) tonNpi = c.s_Registration.s_PhoneNumber.v_TonNpi;
  }
  pp_Out->v_Config = UPV_TON_UNKNOWN;
  const std::size_t cut = std::strchr(s, '+') != nullptr && tonNpi < UPV_TON_UNKNOWN ? 161 : 160;
  CopyField(pp_Out->a_SsString, UPV_SS_STRING_SIZE, s, strnlen(s, cut));
  u8 t = tonNpi, config = 0;
  sps3_2GsmStringType(&t, &config, pp_Out->a_SsString);
  pp_Out->v_TonNpi = t;
  char again[UPV_SS_STRING_SIZE];
  std::memcpy(again, pp_Out->a_SsString, UPV_SS_STRING_SIZE);
  t_upv_AppiSsRestriction scratch;
  return sps3_1CheckGsmString(again, &scratch);
}

void sps3_2GsmStringType(u8* pp_TonNpi, u8* pp_Config, const char* pp_Text) {
  if (pp_TonNpi == nullptr || pp_Text == nullptr) return;
  char t[UPV_SS_STRING_SIZE];
  CopyField(t, sizeof t, pp_Text, strnlen(pp_Text, k_Max));
  t_upv_AppiSsRestriction r;
  u8 result = sps3_1CheckGsmString(t, &r);
  if (pp_Text[0] == '+' && r.v_OperationType == SPS_OP_USSD) {
    char rest[UPV_SS_STRING_SIZE];
    CopyField(rest, sizeof rest, pp_Text + 1, strnlen(pp_Text + 1, k_Max));
    t_upv_AppiSsRestriction r2;
    if (sps3_1CheckGsmString(rest, &r2) == SPS_VALID) r = r2, result = SPS_VALID;
  }
  (void)result;
  if (r.v_OperationType != SPS_OP_PHONE_NUMBER) {
    *pp_TonNpi = UPV_TON_UNKNOWN;
    if (pp_Config != nullptr) *pp_Config = UPV_TON_UNKNOWN;
    return;
  }
  const u8 parsed = r.u_AppiCommands.s_PhoneNumber.s_PhoneNumber.v_TonNpi;
  if (!(*pp_TonNpi < UPV_TON_UNKNOWN && parsed < UPV_TON_UNKNOWN)) *pp_TonNpi = parsed;
}

u8 sps3_50CmpGsmString(const t_upv_SsString* pp_Stored, const t_upv_PhoneNumber* pp_Dialled, u8 vp_Digits) {
  if (pp_Stored == nullptr || pp_Dialled == nullptr) return 0;
  char st[UPV_SS_STRING_SIZE], di[UPV_SS_STRING_SIZE];
  CopyField(st, sizeof st, pp_Stored->a_SsString, strnlen(pp_Stored->a_SsString, k_Max));
  CopyField(di, sizeof di, pp_Dialled->a_PhoneNumber, strnlen(pp_Dialled->a_PhoneNumber, UPV_PHONE_NUMBER_SIZE));
  const std::size_t ns = std::strlen(st), nd = std::strlen(di);
  // Wildcards: a '?' takes the other text's character at its position.
  for (std::size_t i = 0; i < ns && i < nd; ++i) {
    if (st[i] == '?' && di[i] == '?') break;
    if (st[i] == '?') st[i] = di[i];
    if (di[i] == '?') di[i] = st[i];
  }
  t_upv_AppiSsRestriction rs, rd;
  char cs[UPV_SS_STRING_SIZE], cd[UPV_SS_STRING_SIZE];
  std::memcpy(cs, st, sizeof cs);
  std::memcpy(cd, di, sizeof cd);
  sps3_1CheckGsmString(cs, &rs);
  sps3_1CheckGsmString(cd, &rd);
  const bool numbers = rs.v_OperationType == SPS_OP_PHONE_NUMBER && rd.v_OperationType == SPS_OP_PHONE_NUMBER;
  if (vp_Digits == UPV_EXACT_MATCH || (numbers && vp_Digits == UPV_EXACT_MATCH)) {
    // The stored entry must begin the dialled string: a shorter dialled string is no match.
    return ns <= nd && std::memcmp(st, di, ns) == 0 ? 1 : 0;
  }
  if (numbers)
    return upv3_30CmpPhoneNumber(&rs.u_AppiCommands.s_PhoneNumber.s_PhoneNumber,
                                 &rd.u_AppiCommands.s_PhoneNumber.s_PhoneNumber, vp_Digits) != 0
               ? 1
               : 0;
  if (rs.v_OperationType != rd.v_OperationType) return 0;
  return std::strcmp(st, di) == 0 ? 1 : 0;
}
