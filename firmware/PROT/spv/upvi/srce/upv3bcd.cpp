// Supervisor library: dialling numbers in text and BCD form (GSM 04.08
// 10.5.4.7, GSM 11.11 10.5.1), number comparison, sub-addresses, bearer
// capabilities and PLMN words.
#include "basictypes.h"
#include <cstring>

#include "hfd2pro.h"
#include "upv0fct.h"
#include "upv3bcd.h"

const char a_upv_BcdToAscii[] = "0123456789*#P?";
void (*p_upv_CheckGsmString)(u8* pp_TonNpi, u8* pp_Config, const char* pp_Text) = nullptr;
u8 (*p_upv_GetBsNetCode)(u8 vp_BsCode) = nullptr;
u8 (*p_upv_CmpGsmString)(const t_upv_SsString*, const t_upv_PhoneNumber*, u8) = nullptr;

namespace {

constexpr u8 kBcdSkip = 14;
constexpr u8 kBcdFiller = 15;
constexpr u8 kTypeGiven = 1;  // v_Config of a number whose type came with it

bool IsInternational(u8 vp_TonNpi) { return vp_TonNpi != UPV_TON_UNKNOWN && (vp_TonNpi & 0x70) == 0x10; }

void CheckHook(u8* pp_TonNpi, u8* pp_Config, const char* pp_Text) {
  if (p_upv_CheckGsmString != nullptr) p_upv_CheckGsmString(pp_TonNpi, pp_Config, pp_Text);
}

// BCD number (length octet, type octet, digits) of at most vp_Max octets into
// a text of vp_Size octets; a '+' in front for an international type.
u8 FromBcd(const u8* pp_Bcd, u8 vp_Max, u8* pp_TonNpi, u8* pp_Config, char* pp_Text, u8 vp_Size) {
  pp_Text[0] = '\0';
  const u8 v_Length = (pp_Bcd != nullptr && vp_Max >= 2) ? pp_Bcd[0] : 0;
  if (v_Length < 1 || v_Length > 254 || v_Length > vp_Max - 1) {
    *pp_TonNpi = UPV_TON_UNKNOWN;
    *pp_Config = UPV_TON_UNKNOWN;
    return 0;
  }
  *pp_TonNpi = static_cast<u8>(pp_Bcd[1] | 0x80);
  *pp_Config = kTypeGiven;
  u8 n = 0;
  if (IsInternational(*pp_TonNpi)) pp_Text[n++] = '+';
  if (v_Length >= 2)
    n = static_cast<u8>(
        n + upv3_2BcdToStr(pp_Bcd + 2, static_cast<u8>(v_Length - 1), pp_Text + n, static_cast<u8>(vp_Size - n)));
  pp_Text[n] = '\0';
  if (v_Length >= 2) CheckHook(pp_TonNpi, pp_Config, pp_Text);
  return static_cast<u8>(std::strlen(pp_Text));
}

// A text with its type to a BCD number in vp_Max octets (filled with 0xFF first).
u8 ToBcd(u8 vp_TonNpi, const char* pp_Text, u8* pp_Out, u8 vp_Max) {
  if (pp_Out == nullptr || vp_Max == 0) return 0;
  std::memset(pp_Out, 0xFF, vp_Max);
  if (pp_Text[0] == '\0' || vp_Max < 2) return 0;
  pp_Out[1] = vp_TonNpi;
  const u8 v_Packed = upv3_3StrToBcd(pp_Text, pp_Out + 2, static_cast<u8>(vp_Max - 2));
  pp_Out[0] = static_cast<u8>(v_Packed + 1);
  return static_cast<u8>(v_Packed + 2);
}

// The type of a number of the longer forms when it is derived from the text.
u8 DerivedType(const char* pp_Text) {
  if (upv0_61CheckPhoneNumFormat(pp_Text) != 0) return UPV_TON_UNKNOWN;
  return pp_Text[0] == '+' ? UPV_TON_INTERNATIONAL : UPV_TON_NATIONAL_UNKNOWN;
}

// A bounded copy of a fixed text field, always ended by zero.
void CopyText(char* pp_Out, const char* pp_In, std::size_t vp_Size) {
  std::size_t n = 0;
  while (n + 1 < vp_Size && pp_In[n] != '\0') {
    pp_Out[n] = pp_In[n];
    ++n;
  }
  pp_Out[n] = '\0';
}

// Copies a number form (type, configuration and its text field of N octets).
template <class T, std::size_t N>
void CopyForm(const T* pp_In, T* pp_Out, char (T::*pp_Text)[N]) {
  if (pp_In == nullptr || pp_Out == nullptr) return;
  pp_Out->v_TonNpi = pp_In->v_TonNpi;
  pp_Out->v_Config = pp_In->v_Config;
  CopyText(pp_Out->*pp_Text, pp_In->*pp_Text, N);
}

// A longer form (number with DTMF, supplementary-service string) to BCD: its
// type derived from the text when v_Config is 0, then the hook.
template <class T, std::size_t N>
u8 LongFormToBcd(const T* pp_In, char (T::*pp_Text)[N], u8* pp_Out, u8 vp_Max) {
  if (pp_In == nullptr) return ToBcd(0, "", pp_Out, vp_Max);
  T s_Form;
  CopyForm(pp_In, &s_Form, pp_Text);
  if (s_Form.v_Config == 0) s_Form.v_TonNpi = DerivedType(s_Form.*pp_Text);
  CheckHook(&s_Form.v_TonNpi, &s_Form.v_Config, s_Form.*pp_Text);
  return ToBcd(s_Form.v_TonNpi, s_Form.*pp_Text, pp_Out, vp_Max);
}

}  // namespace

// ---- BCD digits --------------------------------------------------------------------------------

u8 upv3_1AsciiToBcdArray(char vp_Char) {
  if (vp_Char >= '0' && vp_Char <= '9') return static_cast<u8>(vp_Char - '0');
  switch (vp_Char) {
    case '*':
      return 10;
    case '#':
      return 11;
    case 'P':
    case 'W':
      return 12;
    case '?':
      return 13;
    default:
      return 255;
  }
}

u8 upv3_3StrToBcd(const char* pp_Text, u8* pp_Out, u8 vp_Max) {
  if (pp_Out == nullptr) return 0;
  std::memset(pp_Out, 0xFF, vp_Max);
  if (pp_Text == nullptr) return 0;
  u16 v_Digits = 0;
  for (const char* p = pp_Text; *p != '\0' && v_Digits < u16{vp_Max} * 2; ++p) {
    const u8 d = upv3_1AsciiToBcdArray(*p);
    if (d == 255) continue;
    u8& o = pp_Out[v_Digits / 2];
    o = (v_Digits % 2) == 0 ? static_cast<u8>(0xF0 | d) : static_cast<u8>((o & 0x0F) | (d << 4));
    ++v_Digits;
  }
  return static_cast<u8>((v_Digits + 1) / 2);
}

u8 upv3_4BcdToStrWithDtmf(const u8* pp_Bcd, u8 vp_Octets, char* pp_Out, u8 vp_Max, u8) {
  if (pp_Out == nullptr || vp_Max == 0) return 0;
  u8 n = 0;
  bool v_Skip = false;
  for (u16 i = 0; pp_Bcd != nullptr && i < u16{vp_Octets} * 2 && n + 1 < vp_Max; ++i) {
    const u8 v = (i % 2) == 0 ? (pp_Bcd[i / 2] & 0x0F) : (pp_Bcd[i / 2] >> 4);
    if (v_Skip) {
      v_Skip = false;
      continue;
    }
    if (v == kBcdFiller) break;
    if (v == kBcdSkip) {
      v_Skip = true;
      continue;
    }
    pp_Out[n++] = a_upv_BcdToAscii[v];
  }
  pp_Out[n] = '\0';
  return n;
}

u8 upv3_2BcdToStr(const u8* pp_Bcd, u8 vp_Octets, char* pp_Out, u8 vp_Max) {
  return upv3_4BcdToStrWithDtmf(pp_Bcd, vp_Octets, pp_Out, vp_Max, 0);
}

// ---- Numbers -----------------------------------------------------------------------------------

void upv3_10StdTonNpi(t_upv_PhoneNumber* pp_Number) {
  if (pp_Number == nullptr) return;
  if (pp_Number->a_PhoneNumber[0] == '+') {
    pp_Number->v_TonNpi = UPV_TON_INTERNATIONAL;
    return;
  }
  pp_Number->v_TonNpi = UPV_TON_NATIONAL_UNKNOWN;
  if (std::strchr(pp_Number->a_PhoneNumber, '+') == nullptr &&
      upv0_61CheckPhoneNumFormat(pp_Number->a_PhoneNumber) != 0) {
    pp_Number->v_TonNpi = UPV_TON_UNKNOWN;
    pp_Number->v_Config = UPV_TON_UNKNOWN;
  }
}

void upv3_12AddInterCharacter(char* pp_Text, u8 vp_Size) {
  if (pp_Text == nullptr || pp_Text[0] == '+') return;
  const std::size_t n = strnlen(pp_Text, vp_Size);
  if (n + 2 > vp_Size) return;  // no room for the '+'
  std::memmove(pp_Text + 1, pp_Text, n + 1);
  pp_Text[0] = '+';
}

void upv3_13RemoveInterCharacter(char* pp_Text) {
  if (pp_Text == nullptr) return;
  char* p = std::strchr(pp_Text, '+');
  if (p != nullptr) std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

void upv3_11GsmStringType(t_upv_PhoneNumber* pp_Number) {
  if (pp_Number == nullptr) return;
  if (pp_Number->v_TonNpi != UPV_TON_UNKNOWN) {
    const u8 v_Type = (pp_Number->v_TonNpi >> 4) & 0x07;
    if (v_Type == 1) upv3_12AddInterCharacter(pp_Number->a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
    if (v_Type == 0) upv3_13RemoveInterCharacter(pp_Number->a_PhoneNumber);
  }
  upv3_10StdTonNpi(pp_Number);
}

u8 upv3_20BcdToPhoneNum(const u8* pp_Bcd, t_upv_PhoneNumber* pp_Number, u8 vp_Max) {
  if (pp_Number == nullptr) return 0;
  return FromBcd(pp_Bcd, vp_Max, &pp_Number->v_TonNpi, &pp_Number->v_Config, pp_Number->a_PhoneNumber,
                 UPV_PHONE_NUMBER_SIZE);
}

u8 upv3_25BcdToPhoneNumAndDtmf(const u8* pp_Bcd, t_upv_PhoneNumberAndDtmf* pp_Number, u8 vp_Max) {
  if (pp_Number == nullptr) return 0;
  return FromBcd(pp_Bcd, vp_Max, &pp_Number->v_TonNpi, &pp_Number->v_Config, pp_Number->a_PhoneNumAndDtmf,
                 UPV_DTMF_SIZE);
}

u8 upv3_28BcdToSsString(const u8* pp_Bcd, t_upv_SsString* pp_String, u8 vp_Max) {
  if (pp_String == nullptr) return 0;
  return FromBcd(pp_Bcd, vp_Max, &pp_String->v_TonNpi, &pp_String->v_Config, pp_String->a_SsString, UPV_SS_STRING_SIZE);
}

u8 upv3_21PhoneNumToBcd(const t_upv_PhoneNumber* pp_Number, u8* pp_Out, u8 vp_Max) {
  if (pp_Number == nullptr) return ToBcd(0, "", pp_Out, vp_Max);
  t_upv_PhoneNumber s_Number;
  upv3_40CopyPhoneNumber(pp_Number, &s_Number);
  if (s_Number.a_PhoneNumber[0] == '\0') return ToBcd(0, "", pp_Out, vp_Max);
  if (s_Number.v_Config == 0) upv3_10StdTonNpi(&s_Number);
  if (s_Number.a_PhoneNumber[0] == '+' && std::strlen(s_Number.a_PhoneNumber) < 3)
    upv3_10StdTonNpi(&s_Number);
  else
    CheckHook(&s_Number.v_TonNpi, &s_Number.v_Config, s_Number.a_PhoneNumber);
  return ToBcd(s_Number.v_TonNpi, s_Number.a_PhoneNumber, pp_Out, vp_Max);
}

u8 upv3_22PhoneNumberAndDtmfToBcd(const t_upv_PhoneNumberAndDtmf* pp_Number, u8* pp_Out, u8 vp_Max) {
  return LongFormToBcd(pp_Number, &t_upv_PhoneNumberAndDtmf::a_PhoneNumAndDtmf, pp_Out, vp_Max);
}

u8 upv3_24SsStringToBcd(const t_upv_SsString* pp_String, u8* pp_Out, u8 vp_Max) {
  return LongFormToBcd(pp_String, &t_upv_SsString::a_SsString, pp_Out, vp_Max);
}

void upv3_40CopyPhoneNumber(const t_upv_PhoneNumber* pp_In, t_upv_PhoneNumber* pp_Out) {
  CopyForm(pp_In, pp_Out, &t_upv_PhoneNumber::a_PhoneNumber);
}
void upv3_44CopyPhoneNumAndDtmf(const t_upv_PhoneNumberAndDtmf* pp_In, t_upv_PhoneNumberAndDtmf* pp_Out) {
  CopyForm(pp_In, pp_Out, &t_upv_PhoneNumberAndDtmf::a_PhoneNumAndDtmf);
}
void upv3_45CopySsString(const t_upv_SsString* pp_In, t_upv_SsString* pp_Out) {
  CopyForm(pp_In, pp_Out, &t_upv_SsString::a_SsString);
}

void upv3_70ResetPhoneNumber(t_upv_PhoneNumber* pp_Number) {
  if (pp_Number == nullptr) return;
  pp_Number->v_TonNpi = UPV_TON_UNKNOWN;
  pp_Number->v_Config = UPV_TON_UNKNOWN;
  std::memset(pp_Number->a_PhoneNumber, 0, UPV_PHONE_NUMBER_SIZE);
}

void upv3_23RemoveDtmf(const t_upv_PhoneNumberAndDtmf* pp_In, t_upv_PhoneNumber* pp_Out) {
  if (pp_In == nullptr || pp_Out == nullptr) return;
  pp_Out->v_TonNpi = pp_In->v_TonNpi;
  pp_Out->v_Config = pp_In->v_Config;
  CopyText(pp_Out->a_PhoneNumber, pp_In->a_PhoneNumAndDtmf, UPV_PHONE_NUMBER_SIZE);
  char* p = std::strchr(pp_Out->a_PhoneNumber, 'P');
  if (p != nullptr) *p = '\0';
}

namespace {

// The allowed length difference of a trailing match for the serving country.
u8 FloatingDigits() {
  if (v_upv_NbFloatingDigits != 255) return v_upv_NbFloatingDigits;
  if (p_upv_CurrentMcc == nullptr) return 9;  // no country known yet: not kept
  switch (p_upv_CurrentMcc() & 0x0FFF) {
    case 0x216:
    case 0x274:
    case 0x424:
    case 0x250:
    case 0x219:
    case 0x259:
    case 0x247:
    case 0x617:
    case 0x422:
      v_upv_NbFloatingDigits = 8;
      break;
    case 0x262:
    case 0x310:
      v_upv_NbFloatingDigits = 11;
      break;
    default:
      v_upv_NbFloatingDigits = 9;
      break;
  }
  return v_upv_NbFloatingDigits;
}

bool SameDigit(char a, char b) { return a == b || a == '?' || b == '?'; }

// The number without its DTMF part and without a leading '+'.
void Digits(const t_upv_PhoneNumber* pp_Number, char* pp_Out) {
  CopyText(pp_Out, pp_Number->a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
  char* p = std::strchr(pp_Out, 'P');
  if (p != nullptr) *p = '\0';
}

}  // namespace

u8 upv3_30CmpPhoneNumber(const t_upv_PhoneNumber* pp_Number1, const t_upv_PhoneNumber* pp_Number2, u8 vp_Flag) {
  if (pp_Number1 == nullptr || pp_Number2 == nullptr) return 0;
  char a[UPV_PHONE_NUMBER_SIZE], b[UPV_PHONE_NUMBER_SIZE];
  Digits(pp_Number1, a);
  Digits(pp_Number2, b);
  if (a[0] == '\0' || b[0] == '\0') return 0;
  if (vp_Flag == UPV_EXACT_MATCH) {
    const std::size_t n = std::strlen(a);
    for (std::size_t i = 0; i < n; ++i)
      if (!SameDigit(a[i], b[i])) return 0;  // b's ending zero matches only a '?'
    return static_cast<u8>(n);
  }
  const char* p1 = a[0] == '+' ? a + 1 : a;
  const char* p2 = b[0] == '+' ? b + 1 : b;
  const int l1 = static_cast<int>(std::strlen(p1)), l2 = static_cast<int>(std::strlen(p2));
  if (l1 == 0 || l2 == 0) return 0;
  if ((l1 < 6 || l2 < 6) && l1 != l2) return 0;
  const int v_Floating = FloatingDigits();
  if ((l1 > l2 ? l1 - l2 : l2 - l1) > v_Floating) return 0;
  const int v_Shorter = l1 < l2 ? l1 : l2;
  int v_Run = 0;
  while (v_Run < v_Shorter && SameDigit(p1[l1 - 1 - v_Run], p2[l2 - 1 - v_Run])) ++v_Run;
  if (v_Run == v_Shorter) return static_cast<u8>(v_Run);
  int v_Needed = 6;
  if (l1 - v_Floating > v_Needed) v_Needed = l1 - v_Floating;
  if (l2 - v_Floating > v_Needed) v_Needed = l2 - v_Floating;
  return v_Run >= v_Needed ? static_cast<u8>(v_Run) : 0;
}

// ---- Sub-addresses -----------------------------------------------------------------------------

namespace {
constexpr u8 kSubAddressNsap = 0x80;
constexpr u8 kSubAddressUser = 0x88;
constexpr u8 kSubAddressAfi = 0x50;
bool ConformingSubAddress(u8 vp_Type, u8 vp_Afi) {
  return (vp_Type == kSubAddressNsap || vp_Type == kSubAddressUser) && vp_Afi == kSubAddressAfi;
}
}  // namespace

void upv3_71ResetSubAddress(t_upv_SubAddress* pp_SubAddress) {
  if (pp_SubAddress == nullptr) return;
  pp_SubAddress->v_Type = 255;
  pp_SubAddress->v_AFI = 255;
  std::memset(pp_SubAddress->a_Data, 0, UPV_SUBADDRESS_SIZE);
}

void upv3_26SubAdrToStr(const u8* pp_Coded, u8 vp_Max, t_upv_SubAddress* pp_Out) {
  if (pp_Out == nullptr) return;
  upv3_71ResetSubAddress(pp_Out);
  if (pp_Coded == nullptr || vp_Max < 3) return;
  const u8 v_Length = pp_Coded[0];
  if (v_Length < 2 || v_Length > 21 || v_Length > vp_Max - 1) return;
  if (!ConformingSubAddress(pp_Coded[1], pp_Coded[2])) return;
  pp_Out->v_Type = pp_Coded[1];
  pp_Out->v_AFI = pp_Coded[2];
  const u8 n = static_cast<u8>(v_Length - 2);
  for (u8 i = 0; i < n; ++i) pp_Out->a_Data[i] = static_cast<char>((pp_Coded[3 + i] & 0x7F) + 0x20);
  pp_Out->a_Data[n] = '\0';
}

u8 upv3_27StrToSubAdr(const t_upv_SubAddress* pp_SubAddress, u8* pp_Out, u8 vp_Max) {
  if (pp_SubAddress == nullptr || pp_Out == nullptr) return 0;
  if (!ConformingSubAddress(pp_SubAddress->v_Type, pp_SubAddress->v_AFI)) return 0;
  const std::size_t n = strnlen(pp_SubAddress->a_Data, UPV_SUBADDRESS_SIZE - 1);
  if (n == 0 || n + 3 > vp_Max) return 0;
  pp_Out[0] = static_cast<u8>(n + 2);
  pp_Out[1] = pp_SubAddress->v_Type;
  pp_Out[2] = pp_SubAddress->v_AFI;
  for (std::size_t i = 0; i < n; ++i) pp_Out[3 + i] = static_cast<u8>(pp_SubAddress->a_Data[i] - 0x20);
  return static_cast<u8>(n + 3);
}

u8 upv3_32CmpSubAddress(const t_upv_SubAddress* pp_A, const t_upv_SubAddress* pp_B) {
  if (pp_A == nullptr || pp_B == nullptr) return 255;
  if (pp_A->v_Type != pp_B->v_Type || pp_A->v_AFI != pp_B->v_AFI) return 255;
  return std::strncmp(pp_A->a_Data, pp_B->a_Data, UPV_SUBADDRESS_SIZE) == 0 ? 0 : 255;
}

void upv3_41CopySubAddress(const t_upv_SubAddress* pp_In, t_upv_SubAddress* pp_Out) {
  if (pp_In == nullptr || pp_Out == nullptr) return;
  pp_Out->v_Type = pp_In->v_Type;
  pp_Out->v_AFI = pp_In->v_AFI;
  CopyText(pp_Out->a_Data, pp_In->a_Data, UPV_SUBADDRESS_SIZE);
}

// ---- Bearer capabilities -----------------------------------------------------------------------

void upv3_72ResetBearer(t_upv_Bc* pp_Bc) {
  if (pp_Bc == nullptr) return;
  pp_Bc->v_Length = 0;
  std::memset(pp_Bc->a_Contents, 0, UPV_BC_SIZE);
}

void upv3_42BearerCapability(const t_upv_Bc* pp_In, t_upv_Bc* pp_Out) {
  if (pp_Out == nullptr) return;
  if (pp_In == pp_Out) return;
  upv3_72ResetBearer(pp_Out);
  if (pp_In == nullptr) return;
  const u8 n = pp_In->v_Length < UPV_BC_SIZE ? pp_In->v_Length : UPV_BC_SIZE;
  pp_Out->v_Length = n;
  std::memcpy(pp_Out->a_Contents, pp_In->a_Contents, n);
}

void upv3_43CopyBcList(const t_upv_BcList* pp_In, t_upv_BcList* pp_Out) {
  if (pp_In == nullptr || pp_Out == nullptr) return;
  pp_Out->v_RepeatIndicator = pp_In->v_RepeatIndicator;
  upv3_42BearerCapability(&pp_In->s_BcList1, &pp_Out->s_BcList1);
  upv3_42BearerCapability(&pp_In->s_BcList2, &pp_Out->s_BcList2);
}

u8 upv3_60GetTransInfoElement(const t_upv_Bc* pp_Bc) {
  if (pp_Bc == nullptr || pp_Bc->v_Length == 0) return 0;
  return pp_Bc->a_Contents[0] & 0x07;
}

u8 upv3_62GetBcListType(const t_upv_BcList* pp_List) {
  if (pp_List == nullptr) return 255;
  const u8 t = static_cast<u8>(upv3_60GetTransInfoElement(&pp_List->s_BcList1) |
                               upv3_60GetTransInfoElement(&pp_List->s_BcList2));
  if (pp_List->v_RepeatIndicator == 0) return t;
  if (t == 1 || t == 2) return 129;  // alternate speech and data
  if (t == 3) return 131;            // alternate speech and fax
  return 255;
}

u8 upv3_63GetUserRate(const t_upv_Bc* pp_Bc) {
  if (pp_Bc == nullptr) return 255;
  const u8 n = pp_Bc->v_Length < UPV_BC_SIZE ? pp_Bc->v_Length : UPV_BC_SIZE;
  u8 v_Ends = 0;
  for (u8 i = 0; i < n; ++i) {
    if ((pp_Bc->a_Contents[i] & 0x80) == 0) continue;
    if (++v_Ends < 3) continue;
    // Octet 6 follows the third octet that ends its group; the user rate is in octet 6a.
    if (i + 2 >= n) return 255;
    const u8 v_Rate = pp_Bc->a_Contents[i + 2] & 0x07;
    return v_Rate == 0 ? 255 : v_Rate;
  }
  return 255;
}

void upv3_61SetBearerCapability(u8 vp_TransferCapability, t_upv_Bc* pp_Bc) {
  if (pp_Bc == nullptr) return;
  static const u8 a_Audio[7] = {0xA2, 0x88, 0x81, 0x21, 0x55, 0x63, 0xA6};
  static const u8 a_Fax[7] = {0xA3, 0xB8, 0x81, 0x20, 0x15, 0x63, 0x80};
  std::memset(pp_Bc->a_Contents, 0xFF, UPV_BC_SIZE);
  pp_Bc->a_Contents[0] = static_cast<u8>(vp_TransferCapability | 0xA0);
  switch (vp_TransferCapability) {
    case 2:
      pp_Bc->v_Length = sizeof a_Audio;
      std::memcpy(pp_Bc->a_Contents, a_Audio, sizeof a_Audio);
      break;
    case 3:
      pp_Bc->v_Length = sizeof a_Fax;
      std::memcpy(pp_Bc->a_Contents, a_Fax, sizeof a_Fax);
      break;
    case 6:
      pp_Bc->v_Length = 1;
      break;
    default:
      pp_Bc->v_Length = 0;
      break;
  }
}

// ---- PLMN words --------------------------------------------------------------------------------

void upv3_50GetPlmnElements(u8 vp_Length, const u8* pp_Plmn, u16* pp_Mcc, u16* pp_Mnc) {
  u16 v_Mcc = 0xFFFF, v_Mnc = 0xFFFF;
  if (vp_Length == 3 && pp_Plmn != nullptr && pp_Plmn[0] != 0xFF) {
    v_Mcc = static_cast<u16>((pp_Plmn[0] << 8) | pp_Plmn[1] | 0xF0);
    const u8 v_Mnc3 = pp_Plmn[1] >> 4;
    v_Mnc = v_Mnc3 == 0x0F ? pp_Plmn[2] : static_cast<u16>((pp_Plmn[2] << 8) | 0xF0 | v_Mnc3);
  }
  if (pp_Mcc != nullptr) *pp_Mcc = v_Mcc;
  if (pp_Mnc != nullptr) *pp_Mnc = v_Mnc;
}

void upv3_51SavePlmnElements(u16 vp_Mcc, u16 vp_Mnc, u8* pp_Length, u8* pp_Plmn) {
  if (pp_Length == nullptr || pp_Plmn == nullptr) return;
  if (vp_Mcc == 0xFFFF) {
    *pp_Length = 0;
    return;
  }
  *pp_Length = 3;
  pp_Plmn[0] = static_cast<u8>(vp_Mcc >> 8);
  if (vp_Mnc != 0xFFFF && vp_Mnc > 0xFF) {
    pp_Plmn[1] = static_cast<u8>(((vp_Mnc & 0x0F) << 4) | (vp_Mcc & 0x0F));
    pp_Plmn[2] = static_cast<u8>(vp_Mnc >> 8);
  } else {
    pp_Plmn[1] = static_cast<u8>(0xF0 | (vp_Mcc & 0x0F));
    pp_Plmn[2] = static_cast<u8>(vp_Mnc & 0xFF);
  }
}

bool upv3_52IsHomePlmn(u16 vp_Mcc, u16 vp_Mnc) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(UPV_IMSI_BLOCK);
  if (p == nullptr) return false;
  // EF IMSI's octets after its length: digit 1 in the high nibble of octet 0
  // (beside the parity), then two digits per octet, low nibble first.
  u8 d[7];
  d[1] = p[0] >> 4;
  for (u8 i = 2; i <= 6; ++i) d[i] = (i % 2) == 0 ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4);
  const u8 mcc1 = (vp_Mcc >> 8) & 0x0F, mcc2 = (vp_Mcc >> 12) & 0x0F, mcc3 = vp_Mcc & 0x0F;
  if (mcc1 != d[1] || mcc2 != d[2] || mcc3 != d[3]) return false;
  if (vp_Mnc == 0xFFFF) return false;
  if (vp_Mnc > 0xFF) {
    const u8 mnc1 = (vp_Mnc >> 8) & 0x0F, mnc2 = (vp_Mnc >> 12) & 0x0F, mnc3 = vp_Mnc & 0x0F;
    return mnc1 == d[4] && mnc2 == d[5] && mnc3 == d[6];
  }
  const u8 mnc1 = vp_Mnc & 0x0F, mnc2 = (vp_Mnc >> 4) & 0x0F;
  const u16 v_Country = static_cast<u16>(d[1] * 100 + d[2] * 10 + d[3]);
  if (v_Country >= 310 && v_Country <= 316 && d[6] != 0) return false;
  return mnc1 == d[4] && mnc2 == d[5];
}
