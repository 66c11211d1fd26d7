// AT parser: the 27.007 phonebook commands (+CPBS, +CPBR, +CPBF, +CPBW) and the
// subscriber's own numbers (+CNUM) on the lists of the directory supervisor, the handset's
// phonebook store (process 81, "ME") and the call supervisor's emergency numbers ("EN").
//
// Every set, test and read form first asks for the selected list's status; its
// answer gives the capacity, the name width and the last used index, against
// which the PC's values are checked before any read, save or delete is asked.
// A read walks the list one used record at a time (research "next used").
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "hfd2pro.h"
#include "henif.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"
#include "spvgcalli.h"
#include "upv0fct.h"

namespace {

constexpr u16 k_StorageBlock = 0x110C;
constexpr u16 APPI_EGSTO_SYNC_IND = 0x7803;  // to the user interface: the PC changes stored data
// What the list-status answer goes on with.
enum : u8 { k_None, k_CpbsRead, k_CpbrTest, k_CpbrSet, k_CpbfTest, k_CpbfSet, k_CpbwTest, k_CpbwSet, k_Cnum, k_Dial };
u8 v_atp_BookStep = k_None;
u16 v_atp_BookList = 0;  // the list bits of the request
u16 v_atp_First = 0, v_atp_LastIndex = 0;
char a_atp_FindText[42];
u16 v_atp_NextIndex = 0;  // the record a listing reads next (0: it ends)
u16 v_atp_DialIndex = 0;  // D>: the entry asked for by its index (0: by its name, a_atp_FindText)

struct t_atp_Storage {
  char a_Name[3];
  u16 v_Bits;
};
// The two storages that are not lists of the directory supervisor.
constexpr u16 k_En = 0xFF00, k_Me = 0x2222;
constexpr u16 k_MeNameChars = SMPB_NAME_CHARS;  // the handset store's names, in characters
constexpr u16 k_MeNumberDigits = 40;            // and its numbers, in digits
u16 v_atp_MeCount = SMPB_NO_RECORD;             // the store's count at its last status
// The lists offered: dialled, emergency, fixed dialling, missed, own numbers, received, the
// handset's phonebook, the card's phonebook.
constexpr t_atp_Storage k_Storages[] = {
    {"DC", SPD_APPI_CALLS_15}, {"EN", k_En}, {"FD", SPD_APPI_FDN}, {"MC", SPD_APPI_CALLS_18}, {"ON", SPD_APPI_MSISDN},
    {"RC", SPD_APPI_CALLS_16}, {"ME", k_Me}, {"SM", SPD_APPI_ADN}};
// What a storage's status gives: records used, records, digits of a number, characters of a
// name (the directory's counts are octets, the handset's store has 300 records).
struct t_atp_ListInfo {
  u16 v_Used, v_Total;
  u16 v_NumberLength, v_NameLength;
};
// The emergency numbers as the call supervisor last gave them.
constexpr u8 k_EnCount = 6, k_EnDigits = 6;
char a_atp_En[k_EnCount][k_EnDigits + 1];

// atp5_113GetListType: the list bits of a storage name (0 when not offered).
u16 ListOf(const char* pp_Name) {
  for (const t_atp_Storage& s : k_Storages)
    if (atp5_106StringCmp(pp_Name, s.a_Name) && std::strlen(pp_Name) == 2) return s.v_Bits;
  return 0;
}
const char* StorageName() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_StorageBlock);
  for (const t_atp_Storage& s : k_Storages)
    if (p != nullptr && p[0] == s.a_Name[0] && p[1] == s.a_Name[1]) return s.a_Name;
  return "SM";
}

// The information lines a listing has printed: V.250 frames information text once, S3 S4
// before the first line and after each, so that the entries follow each other without blank
// lines (as +CGPADDR lists).
u16 v_atp_ListLines = 0;
char* ListLineStart(char* w) {
  if (v_atp_ListLines++ == 0) return atp3_214FillExtendedCmdResult(w);
  w = atp_AddText(w, "+");
  w = atp_AddText(w, s_atp_CurrentCommandInfo.a_Command);
  return atp_AddText(w, ": ");
}

// atp3_206SendListStatusReq.
u8 AskStatus(u8 vp_Step, u16 vp_Bits) {
  v_atp_ListLines = 0;
  v_atp_BookStep = vp_Step;
  v_atp_BookList = vp_Bits;
  if (vp_Bits == k_En) return atp6_AskSpv(PROCESS_SPC, APPI_CALL_EMERGENCY_NUMBERS_REQ, nullptr, 0);
  if (vp_Bits == k_Me) {
    const u8 v_List = SMPB_LIST_PHONEBOOK;
    return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_LIST_STATUS_REQ, &v_List, sizeof v_List);
  }
  const t_spd_AppiListStatusReq q{vp_Bits, 0};
  return atp6_AskSpv(PROCESS_SPD, APPI_DIR_LIST_STATUS_REQ, &q, sizeof q);
}
u8 AskSelected(u8 vp_Step) { return AskStatus(vp_Step, ListOf(StorageName())); }

// The handset store's next used record from the physical number vp_From to the listing's last,
// asked by its logical number: the first read of a listing for the record itself (research 2,
// alphabet 0), the follow-on reads as its continuation (research 3, alphabet 2, the search text
// "CF" in UCS-2 after the coding octet 0x80). None left: nothing asked (the listing ends).
u8 MeReadFrom(u16 vp_From) {
  for (u16 p = vp_From; p >= 1 && p <= v_atp_LastIndex && p <= SMPBFixedTotalIndex(); ++p) {
    const u16 v_Logical = GetLogicalIdOfSMPBATP(p);
    if (v_Logical == SMPB_NO_RECORD) continue;
    t_smb_ReadReq m{};
    m.v_ListType = SMPB_LIST_PHONEBOOK;
    m.v_RecordId = v_Logical;
    if (vp_From == v_atp_First) {
      m.v_ResearchType = SMPB_RESEARCH_RECORD;
      m.v_Alphabet = SMPB_ALPHABET_RECORD;
    } else {
      m.v_ResearchType = SMPB_RESEARCH_NEXT;
      m.v_Alphabet = SMPB_ALPHABET_NEXT;
      std::memcpy(m.a_SearchText, k_smb_NextSearchText, sizeof k_smb_NextSearchText);
    }
    return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &m, sizeof m);
  }
  return ATP_OK;
}

// The next used record from vp_From on.
u8 ReadFrom(u16 vp_From) {
  if (v_atp_BookList == k_Me) return MeReadFrom(vp_From);
  t_spd_AppiReadReq q{};
  q.v_ListTypeOnAppi = v_atp_BookList;
  q.v_RecordId = vp_From;
  q.v_ResearchType = 12;
  q.v_Alphabet = 4;
  return atp6_AskSpv(PROCESS_SPD, APPI_DIR_READ_REQ, &q, sizeof q);
}

// A whole decimal number (no sign, at most 5 digits).
bool WholeNumber(u8 vp_Index, u32* pp_Value) {
  const char* p = atp_Param(vp_Index);
  const size_t n = std::strlen(p);
  if (n == 0 || n > 5 || atp_Quoted(vp_Index)) return false;
  for (size_t i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return atp_ParamNumber(vp_Index, 0, pp_Value);
}

}  // namespace

// The two indications that tell the applications the PC changes stored data: to the user
// interface and to the environment manager.
void atp6_SyncIndications() {
  atp_SendAppi(PROCESS_MMI, APPI_EGSTO_SYNC_IND, nullptr, 0);
  atp_SendAppi(PROCESS_ENV, APPI_ENV_EGSTO_SYNC_IND, nullptr, 0);
}

// ---- UTF-8 text and the list's names --------------------------------------------------------
// The PC's text as UCS-2 characters; false when it is not UTF-8 or longer than vp_Max.
namespace {
// One character of the UTF-8 text at *pp (one to three octets, the 16-bit plane) into *pp_Char,
// *pp moved past it; false for a malformed or over-long sequence (nothing read past a NUL: a
// continuation octet is never 0).
bool Utf8Char(const u8** pp, u16* pp_Char) {
  const u8* p = *pp;
  u32 c;
  u8 extra;
  if (p[0] < 0x80)
    c = p[0], extra = 0;
  else if ((p[0] & 0xE0) == 0xC0)
    c = p[0] & 0x1Fu, extra = 1;
  else if ((p[0] & 0xF0) == 0xE0)
    c = p[0] & 0x0Fu, extra = 2;
  else
    return false;
  for (u8 i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    c = c << 6 | (p[i] & 0x3Fu);
  }
  if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800)) return false;  // over-long forms
  *pp_Char = static_cast<u16>(c);
  *pp = p + 1 + extra;
  return true;
}
}  // namespace

bool atp_Utf8Decode(const char* pp_Text, u16* pp_Out, u16 vp_Max, u16* pp_Count) {
  u16 n = 0;
  for (const u8* p = reinterpret_cast<const u8*>(pp_Text); *p != 0;) {
    u16 c;
    if (!Utf8Char(&p, &c) || n >= vp_Max) return false;
    pp_Out[n++] = c;
  }
  *pp_Count = n;
  return true;
}
char* atp_Utf8Encode(u16 c, char* w) {
  if (c < 0x80) {
    *w++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *w++ = static_cast<char>(0xC0 | c >> 6);
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *w++ = static_cast<char>(0xE0 | c >> 12);
    *w++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return w;
}

namespace {

// The record's name for the PC: text as it is, the UCS-2 form (0x80, count, characters
// most significant octet first) as UTF-8; quotes never reach the PC inside a name.
char* AddName(const t_spd_RecordAppi& r, char* w, const char* pp_End) {
  if (r.v_Alphabet == UPV_ALPHABET_UCS2) {
    const u8* a = reinterpret_cast<const u8*>(r.a_Name);
    constexpr u16 k_Size = sizeof r.a_Name;
    auto put = [&w, pp_End](u16 c) {
      if (w + 3 < pp_End) w = atp_Utf8Encode(c == '"' ? u16{'\''} : c, w);
    };
    if (a[0] == 0x80) {
      const u16 v_Count = a[1] > (k_Size - 2) / 2 ? (k_Size - 2) / 2 : a[1];
      for (u16 i = 0; i < v_Count; ++i) put(static_cast<u16>(a[2 + 2 * i] << 8 | a[3 + 2 * i]));
    } else if (a[0] == 0x81 || a[0] == 0x82) {
      // GSM 11.11 annex B: a count, a base (an octet shifted by 7, or two octets), then
      // characters: below 0x80 the default alphabet, else the base plus the low seven bits.
      const u16 v_Head = a[0] == 0x81 ? 3 : 4;
      const u16 v_Base = a[0] == 0x81 ? static_cast<u16>(a[2] << 7) : static_cast<u16>(a[2] << 8 | a[3]);
      const u16 v_Count = a[1] > k_Size - v_Head ? static_cast<u16>(k_Size - v_Head) : a[1];
      for (u16 i = 0; i < v_Count; ++i) {
        const u8 o = a[v_Head + i];
        put(o < 0x80 ? o : static_cast<u16>(v_Base + (o & 0x7F)));
      }
    }
    return w;
  }
  for (size_t i = 0; i < sizeof r.a_Name && r.a_Name[i] != 0 && w + 1 < pp_End; ++i)
    *w++ = r.a_Name[i] == '"' ? '\'' : r.a_Name[i];
  return w;
}
// The number as the list gives it (digits, * # + p w), within its field.
char* AddNumber(const t_upv_PhoneNumber& p, char* w) {
  for (size_t i = 0; i < sizeof p.a_PhoneNumber && p.a_PhoneNumber[i] != 0; ++i) {
    const char c = p.a_PhoneNumber[i];
    if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+' || c == 'p' || c == 'w') *w++ = c;
  }
  return w;
}
unsigned TypeOf(const t_upv_PhoneNumber& p) { return p.v_TonNpi == 0xFF ? 129u : (p.v_TonNpi | 0x80u); }

// The directory's status as counts (a number's allowed length holds one more than its digits).
t_atp_ListInfo InfoOf(const t_spd_AppiListStatus& s) {
  return {s.v_NbFullRecordInList, s.v_NbTotalRecordInListVisible,
          static_cast<u16>(s.v_PhoneNumberLengthAllowed > 0 ? s.v_PhoneNumberLengthAllowed - 1u : 0u), s.v_NameLength};
}
unsigned NumberLength(const t_atp_ListInfo& s) { return s.v_NumberLength; }

// ---- The answers -------------------------------------------------------------------------------
t_RtkState RangeAnswer(const char* pp_Name, const t_atp_ListInfo& s, bool vp_Write) {
  if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
  char t[48];
  const unsigned n = s.v_Total, L = NumberLength(s);
  if (n == 1)
    std::snprintf(t, sizeof t, "(1),%u,%s%u", L, vp_Write ? "(129,145)," : "", s.v_NameLength);
  else
    std::snprintf(t, sizeof t, "(1-%u),%u,%s%u", n, L, vp_Write ? "(129,145)," : "", s.v_NameLength);
  (void)pp_Name;
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}

// AT+CPBR's <first>[,<last>] (last = first when not given); false when one is no whole number.
bool CpbrRange(u32* pp_First, u32* pp_Last) {
  if (!WholeNumber(0, pp_First)) return false;
  if (!atp_Given(1)) {
    *pp_Last = *pp_First;
    return true;
  }
  return WholeNumber(1, pp_Last);
}

// atp5_24SetCPBRParameter.
u8 CpbrSet(const t_atp_ListInfo& s) {
  u32 v_First, v_Last;
  if (!CpbrRange(&v_First, &v_Last)) return ATP_ERROR;
  const u32 v_Max = s.v_Total;
  if (v_First < 1 || v_First > v_Max || v_Last < v_First) return atp5_117ReturnCMEError(21);
  // A range past the list reads to its end.
  if (v_Last > v_Max) v_Last = v_Max;
  v_atp_First = static_cast<u16>(v_First);
  v_atp_LastIndex = static_cast<u16>(v_Last);
  atp6_SyncIndications();
  return ReadFrom(v_atp_First);
}

// atp5_25SetCPBFParameter: the names that start with the text (the list in its own order).
u8 CpbfSet(const t_atp_ListInfo& s) {
  u16 a_Chars[60], n = 0;
  if (!atp_Utf8Decode(atp_Param(0), a_Chars, 60, &n)) return atp5_117ReturnCMEError(25);
  if (n > s.v_NameLength || n >= sizeof a_atp_FindText) return atp5_117ReturnCMEError(24);
  for (u16 i = 0; i < n; ++i)
    if (a_Chars[i] >= 0x80) return atp5_117ReturnCMEError(25);
  std::memset(a_atp_FindText, 0, sizeof a_atp_FindText);
  std::memcpy(a_atp_FindText, atp_Param(0), n);
  v_atp_First = 1;
  v_atp_LastIndex = s.v_Total;
  atp6_SyncIndications();
  return ReadFrom(1);
}

// atp5_26SetCPBWParameter.
u8 CpbwSet(const t_atp_ListInfo& s) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  if (c.v_NumberOfParam < 1 || c.v_NumberOfParam > 4) return ATP_ERROR;
  const u32 v_Max = s.v_Total;
  u32 v_Index = 0;
  if (atp_Given(0)) {
    if (!WholeNumber(0, &v_Index)) return atp5_117ReturnCMEError(21);
    if (v_Index == 0 || v_Index > v_Max) return atp5_117ReturnCMEError(21);
  }
  t_spd_AppiSaveReq q{};
  q.v_ListTypeOnAppi = v_atp_BookList;
  q.v_RecordIdPhysical = static_cast<u8>(v_Index);
  if (c.v_NumberOfParam == 1) {
    if (v_Index == 0) return ATP_ERROR;
    atp6_SyncIndications();
    const t_spd_AppiDeleteReq d{v_atp_BookList, static_cast<u8>(v_Index)};
    return atp6_AskSpv(PROCESS_SPD, APPI_DIR_DELETE_REQ, &d, sizeof d);
  }
  // The name: text in the default alphabet when it is all ASCII, else the UCS-2 form (the
  // parameter holds at most k_NameParam octets, so as many characters).
  constexpr u16 k_NameParam = 120;
  u16 a_Chars[k_NameParam], v_Count = 0;
  if (!atp_Utf8Decode(atp_Param(3), a_Chars, k_NameParam, &v_Count)) return atp5_117ReturnCMEError(25);
  bool v_Ascii = true;
  for (u16 i = 0; i < v_Count; ++i) v_Ascii = v_Ascii && a_Chars[i] < 0x80;
  // A UCS-2 name takes two octets a character and one for its coding.
  // Within the card's name field and the request's (text and its end, or coding, count and
  // characters).
  constexpr u16 k_Field = sizeof q.s_Record.a_Name;
  const u16 v_Width = s.v_NameLength < k_Field - 1 ? s.v_NameLength : static_cast<u16>(k_Field - 1);
  const u16 v_Room = v_Ascii ? v_Width : static_cast<u16>(v_Width > 0 ? (v_Width - 1) / 2 : 0);
  if (v_Count > v_Room) return atp5_117ReturnCMEError(24);
  if (v_Ascii) {
    std::memcpy(q.s_Record.a_Name, atp_Param(3), v_Count);
    q.s_Record.v_Alphabet = 4;
  } else {
    u8* a = reinterpret_cast<u8*>(q.s_Record.a_Name);
    a[0] = 0x80;
    a[1] = static_cast<u8>(v_Count);
    for (u16 i = 0; i < v_Count; ++i)
      a[2 + 2 * i] = static_cast<u8>(a_Chars[i] >> 8), a[3 + 2 * i] = static_cast<u8>(a_Chars[i]);
    q.s_Record.v_Alphabet = UPV_ALPHABET_UCS2;
  }
  // The type: 129 or 145; another value is refused.
  u32 v_Type = 255;
  if (atp_Given(2)) {
    if (!WholeNumber(2, &v_Type)) return ATP_ERROR;
    if (v_Type != 129 && v_Type != 145) return atp5_117ReturnCMEError(3);
  }
  // The number: a leading "+" makes it international.
  const char* p = atp_Param(1);
  if (*p == '+') {
    if (v_Type == 129) return atp5_117ReturnCMEError(3);
    v_Type = 145;
    ++p;
  }
  const size_t v_Len = std::strlen(p);
  if (v_Len > NumberLength(s) || v_Len >= sizeof q.s_Record.s_PhoneNum.a_PhoneNumber) return atp5_117ReturnCMEError(26);
  for (size_t i = 0; i < v_Len; ++i)
    if (!((p[i] >= '0' && p[i] <= '9') || p[i] == '*' || p[i] == '#' || p[i] == 'p' || p[i] == 'P' || p[i] == 'w' ||
          p[i] == 'W'))
      return atp5_117ReturnCMEError(27);
  for (size_t i = 0; i < v_Len; ++i)
    q.s_Record.s_PhoneNum.a_PhoneNumber[i] = p[i] == 'P' ? 'p' : (p[i] == 'W' ? 'w' : p[i]);
  q.s_Record.s_PhoneNum.v_TonNpi = static_cast<u8>(v_Type == 255 ? 129 : v_Type);
  q.s_Record.s_PhoneNum.v_Config = v_Type == 255 ? 0 : 0xFF;
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_SPD, APPI_DIR_SAVE_REQ, &q, sizeof q);
}

// ---- The handset store's record -----------------------------------------------------------
// The PC's UTF-8 text as UCS-2 characters in the store's form (the count octet, then the
// characters, most significant octet first), cut to vp_Max characters. The text is walked to
// its end whatever its length but only vp_Max characters are kept; a malformed sequence, a
// surrogate, a character outside the 16-bit plane or a control character gives false.
bool MeText(const char* pp_Text, u8* pp_Field, u8 vp_Max) {
  u16 c;
  u8 v_Count = 0;
  for (const u8* p = reinterpret_cast<const u8*>(pp_Text); *p != 0;) {
    if (!Utf8Char(&p, &c)) return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c < 0x20 || c == 0x7F) return false;
    if (v_Count < vp_Max) {
      pp_Field[1 + 2 * v_Count] = static_cast<u8>(c >> 8);
      pp_Field[2 + 2 * v_Count] = static_cast<u8>(c);
      ++v_Count;
    }
  }
  pp_Field[0] = v_Count;
  return true;
}
// The store's UCS-2 text as UTF-8 in double quotes (a quote inside shown as an apostrophe).
char* AddMeText(const u8* pp_Field, u8 vp_Max, char* w, const char* pp_End) {
  *w++ = '"';
  const u8 n = pp_Field[0] > vp_Max ? vp_Max : pp_Field[0];
  for (u8 i = 0; i < n && w + 4 < pp_End; ++i) {
    const u16 c = static_cast<u16>(pp_Field[1 + 2 * i] << 8 | pp_Field[2 + 2 * i]);
    w = atp_Utf8Encode(c == '"' ? u16{'\''} : (c < 0x20 ? u16{' '} : c), w);
  }
  *w++ = '"';
  return w;
}
// An e-mail address or a file name: printable ASCII without quotes, shorter than its field.
u8 MeAscii(u8 vp_Param, char* pp_Field, u8 vp_Size) {
  const char* p = atp_Param(vp_Param);
  size_t n = 0;
  for (; p[n] != 0; ++n)
    if (static_cast<u8>(p[n]) < 0x20 || static_cast<u8>(p[n]) > 0x7E || p[n] == '"') return 25;
  if (n >= vp_Size) return 24;
  std::memcpy(pp_Field, p, n);
  pp_Field[n] = 0;
  return 0;
}
char* AddMeAscii(const char* pp_Field, u8 vp_Size, char* w, const char* pp_End) {
  *w++ = '"';
  for (u8 i = 0; i < vp_Size && pp_Field[i] != 0 && w + 2 < pp_End; ++i)
    *w++ = static_cast<u8>(pp_Field[i]) < 0x20 || pp_Field[i] == '"' ? '\'' : pp_Field[i];
  *w++ = '"';
  return w;
}
// Number vp_Which (0-2) from parameters 1 + 3k (number) and 2 + 3k (type; the number's type
// then comes from parameter 2, 5 or 7): digits, * # p w, a leading '+' for an international
// number; 0 or the error number.
constexpr u8 k_NumberParam[SMPB_NUMBERS] = {1, 4, 6}, k_TypeParam[SMPB_NUMBERS] = {2, 5, 7};
constexpr u8 k_MainType[SMPB_NUMBERS] = {4, 6, 7};
u8 MeNumber(u8 vp_Which, t_smb_SmartPhoneNumber& n) {
  const char* p = atp_Param(k_NumberParam[vp_Which]);
  u32 v_Type = 255;
  if (atp_Given(k_TypeParam[vp_Which])) {
    if (!WholeNumber(k_TypeParam[vp_Which], &v_Type)) return 3;
    if (v_Type != 129 && v_Type != 145) return 3;
  }
  if (*p == '+') {
    if (v_Type == 129) return 3;
    v_Type = 145;
    ++p;
  }
  const size_t v_Len = std::strlen(p);
  if (v_Len == 0) return 0;  // no number: it stays empty
  if (v_Len > k_MeNumberDigits || v_Len >= sizeof n.s_PhoneNum.a_PhoneNumber) return 26;
  for (size_t i = 0; i < v_Len; ++i)
    if (!((p[i] >= '0' && p[i] <= '9') || p[i] == '*' || p[i] == '#' || p[i] == 'p' || p[i] == 'P' || p[i] == 'w' ||
          p[i] == 'W'))
      return 27;
  for (size_t i = 0; i < v_Len; ++i) n.s_PhoneNum.a_PhoneNumber[i] = p[i] == 'P' ? 'p' : (p[i] == 'W' ? 'w' : p[i]);
  n.s_PhoneNum.a_PhoneNumber[v_Len] = 0;
  n.s_PhoneNum.v_TonNpi = static_cast<u8>(v_Type == 145 ? 0x91 : 0x81);
  n.s_PhoneNum.v_Config = 0xFF;
  n.v_TypeMain = k_MainType[vp_Which] & 0xF;
  return 0;
}
char* AddMeNumber(const t_smb_SmartPhoneNumber& n, char* w) {
  *w++ = '"';
  if (n.s_PhoneNum.a_PhoneNumber[0] != 0 && n.s_PhoneNum.v_TonNpi == 0x91) *w++ = '+';
  w = AddNumber(n.s_PhoneNum, w);
  *w++ = '"';
  *w++ = ',';
  return atp3_201IntegerToAscii(TypeOf(n.s_PhoneNum), w);
}
// A setting (0-255) or an application identifier (0-65535); absent: none (all ones).
bool MeValue(u8 vp_Param, u32 vp_Max, u32* pp_Value) {
  *pp_Value = vp_Max;
  if (!atp_Given(vp_Param)) return true;
  return WholeNumber(vp_Param, pp_Value) && *pp_Value <= vp_Max;
}

// AT+CPBR=<first>[,<last>] on the handset store: the PC's numbers are the records' physical
// numbers, which stay as they are when other records are deleted; the range is checked against
// the store's capacity (a check against the count of records would hide the records numbered
// past it once one before them is deleted) and read to its last used record.
u8 MeCpbrSet() {
  u32 v_First, v_Last;
  if (!CpbrRange(&v_First, &v_Last)) return ATP_ERROR;
  const u32 v_Max = SMPBFixedTotalIndex();
  if (v_First < 1 || v_First > v_Max || v_Last < v_First) return atp5_117ReturnCMEError(21);
  if (v_Last > v_Max) v_Last = v_Max;
  v_atp_First = static_cast<u16>(v_First);
  v_atp_LastIndex = static_cast<u16>(v_Last);
  atp6_SyncIndications();
  return MeReadFrom(v_atp_First);
}

// AT+CPBW on the handset store: <index> alone deletes the record; else the record is built from
// the empty one: 2 number 1, 3 its type, 4 the name (20 characters kept), 5 number 2, 6 its type,
// 7 number 3, 8 its type, 9 the first name (20 characters kept), 10 the note (50 characters
// kept), 11 and 12 the e-mail addresses, 13 the caller group, 14 the melody setting, 15 its
// application, 16 the picture's application, 17 the picture setting, 18 and 19 the melody's
// and the picture's file names; 20 to 22 are taken and not kept. The texts are checked and
// bounded before anything is copied into the request.
u8 MeCpbwSet() {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  if (c.v_NumberOfParam < 1 || c.v_NumberOfParam > 22) return ATP_ERROR;
  u32 v_Index = 0;
  if (atp_Given(0)) {
    if (!WholeNumber(0, &v_Index)) return atp5_117ReturnCMEError(21);
    if (v_Index == 0 || v_Index > SMPBFixedTotalIndex()) return atp5_117ReturnCMEError(21);
  }
  if (c.v_NumberOfParam == 1) {
    if (v_Index == 0) return ATP_ERROR;
    const u16 v_Logical = GetLogicalIdOfSMPBATP(static_cast<u16>(v_Index));
    if (v_Logical == SMPB_NO_RECORD) return atp5_117ReturnCMEError(21);
    atp6_SyncIndications();
    const t_smb_DeleteReq d{SMPB_LIST_PHONEBOOK, SMPB_RESEARCH_RECORD, v_Logical};
    return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_DELETE_REQ, &d, sizeof d);
  }
  t_smb_SaveReq q{};
  q.v_ListType = SMPB_LIST_PHONEBOOK;
  q.v_ResearchType = SMPB_RESEARCH_RECORD;
  q.v_RecordId = static_cast<u16>(v_Index);
  t_smb_RecordSmartMapi& r = q.s_Record;
  smb_EmptyRecord(&r);
  for (u8 k = 0; k < SMPB_NUMBERS; ++k)
    if (const u8 e = MeNumber(k, r.a_Number[k]); e != 0) return atp5_117ReturnCMEError(e);
  if (!MeText(atp_Param(3), r.a_Name, SMPB_NAME_CHARS) || !MeText(atp_Param(8), r.a_FirstName, SMPB_NAME_CHARS) ||
      !MeText(atp_Param(9), r.a_Note, SMPB_NOTE_CHARS))
    return atp5_117ReturnCMEError(25);
  const struct {
    u8 v_Param;
    char* p_Field;
    u8 v_Size;
  } k_Ascii[] = {{10, r.a_EmailAdress, SMPB_EMAIL_SIZE},
                 {11, r.a_EmailAdress2, SMPB_EMAIL_SIZE},
                 {17, r.a_MelodySetting, SMPB_FILE_NAME_SIZE},
                 {18, r.a_GraphicSetting, SMPB_FILE_NAME_SIZE}};
  for (const auto& f : k_Ascii)
    if (const u8 e = MeAscii(f.v_Param, f.p_Field, f.v_Size); e != 0) return atp5_117ReturnCMEError(e);
  u32 v_Group, v_Melody, v_MelodyApp, v_GraphicApp, v_Graphic;
  if (!MeValue(12, 0xFF, &v_Group) || !MeValue(13, 0xFF, &v_Melody) || !MeValue(14, 0xFFFF, &v_MelodyApp) ||
      !MeValue(15, 0xFFFF, &v_GraphicApp) || !MeValue(16, 0xFF, &v_Graphic))
    return ATP_ERROR;
  r.v_CallerGroupSetting = static_cast<u8>(v_Group);
  r.v_MelodySetting = static_cast<u8>(v_Melody);
  r.v_MelodyApplicationId = static_cast<u16>(v_MelodyApp);
  r.v_GraphicApplicationId = static_cast<u16>(v_GraphicApp);
  r.v_GraphicSetting = static_cast<u8>(v_Graphic);
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_SAVE_REQ, &q, sizeof q);
}

t_RtkState NextRecord();
// One record of the handset store as a +CPBR line, the fields in the order CPBW takes them:
// <index>,<number 1>,<type>,<name>,<number 2>,<type>,<number 3>,<type>,<first name>,<note>,
// <e-mail>,<e-mail 2>,<caller group>,<melody>,<its application>,<picture's application>,
// <picture>,<melody file>,<picture file>.
t_RtkState PrintMeRecord(u16 v_Index, const t_smb_RecordSmartMapi& r) {
  if (v_Index == 0 || v_Index < v_atp_First || v_Index > v_atp_LastIndex) return atp6_EndSpvCommand(ATP_OK);
  v_atp_NextIndex = v_Index >= v_atp_LastIndex ? 0 : static_cast<u16>(v_Index + 1);
  char* w = ListLineStart(a_atp_Result);
  const char* e = a_atp_Result + sizeof a_atp_Result - 8;
  w = atp3_201IntegerToAscii(v_Index, w);
  *w++ = ',';
  w = AddMeNumber(r.a_Number[0], w);
  *w++ = ',';
  w = AddMeText(r.a_Name, SMPB_NAME_CHARS, w, e);
  for (u8 k = 1; k < SMPB_NUMBERS; ++k) {
    *w++ = ',';
    w = AddMeNumber(r.a_Number[k], w);
  }
  *w++ = ',';
  w = AddMeText(r.a_FirstName, SMPB_NAME_CHARS, w, e);
  *w++ = ',';
  w = AddMeText(r.a_Note, SMPB_NOTE_CHARS, w, e);
  *w++ = ',';
  w = AddMeAscii(r.a_EmailAdress, SMPB_EMAIL_SIZE, w, e);
  *w++ = ',';
  w = AddMeAscii(r.a_EmailAdress2, SMPB_EMAIL_SIZE, w, e);
  char t[40];
  std::snprintf(t, sizeof t, ",%u,%u,%u,%u,%u,", r.v_CallerGroupSetting, r.v_MelodySetting, r.v_MelodyApplicationId,
                r.v_GraphicApplicationId, r.v_GraphicSetting);
  w = atp_AddText(w, t);
  w = AddMeAscii(r.a_MelodySetting, SMPB_FILE_NAME_SIZE, w, e);
  *w++ = ',';
  w = AddMeAscii(r.a_GraphicSetting, SMPB_FILE_NAME_SIZE, w, e);
  w = atp3_215AddCRLF(w);
  if (!atp_ListLine(static_cast<u16>(w - a_atp_Result), NextRecord)) return nullptr;
  return NextRecord();
}

u8 CnumRead(const t_atp_ListInfo& s) {
  if (s.v_Total == 0) return ATP_OK;
  v_atp_First = 1;
  v_atp_LastIndex = s.v_Total;
  return ReadFrom(1);
}

t_RtkState After(u8 vp_Result) {
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
  return atp6_EndSpvCommand(vp_Result);
}

// The listing goes on with the next record, or ends (none asked: the handset store has no used
// record left in the range).
t_RtkState NextRecord() {
  if (v_atp_NextIndex == 0) return atp6_EndSpvCommand(ATP_OK);
  v_atp_ReturnState = ATP_RETURN_STAY;
  return After(ReadFrom(v_atp_NextIndex));
}

}  // namespace

// ---- The commands -----------------------------------------------------------------------------
u8 atp5_9SetCPBSParameter() {
  const u16 v_Bits = ListOf(atp_Param(0));
  if (v_Bits == 0) return ATP_ERROR;
  const char* n = nullptr;
  for (const t_atp_Storage& s : k_Storages)
    if (s.v_Bits == v_Bits) n = s.a_Name;
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_StorageBlock);
  if (p == nullptr || p[0] != n[0] || p[1] != n[1]) {
    const u8 b[3] = {static_cast<u8>(n[0]), static_cast<u8>(n[1]), 0};
    hfd2_31SaveBlockNameInRamImage(k_StorageBlock, b);
  }
  return ATP_OK;
}
u8 atp3_20CPBSTestCmd() { return atp_ExtendedAnswer("(\"DC\",\"EN\",\"FD\",\"MC\",\"ON\",\"RC\",\"ME\",\"SM\")"); }
u8 atp3_22CPBSReadCmd() { return AskSelected(k_CpbsRead); }
u8 atp3_22CPBRSetCmd() { return AskSelected(k_CpbrSet); }
u8 atp3_22CPBRTestCmd() { return AskSelected(k_CpbrTest); }
u8 atp3_22CPBFSetCmd() { return AskSelected(k_CpbfSet); }
u8 atp3_22CPBFTestCmd() { return AskSelected(k_CpbfTest); }
u8 atp3_22CPBWSetCmd() { return AskSelected(k_CpbwSet); }
u8 atp3_22CPBWTestCmd() { return AskSelected(k_CpbwTest); }
u8 atp5_28CNUMCommand() { return AskStatus(k_Cnum, SPD_APPI_MSISDN); }

namespace {
t_RtkState EnListing(const t_atp_ListInfo& s);
t_RtkState DialStatus(const t_atp_ListInfo& s);

// What the storage's status goes on with (the step of the command).
t_RtkState ListStatus(const t_atp_ListInfo& s) {
  v_atp_ReturnState = ATP_RETURN_STAY;
  // The emergency numbers are read, never written or searched.
  if (v_atp_BookList == k_En && (v_atp_BookStep == k_CpbfSet || v_atp_BookStep == k_CpbwSet))
    return atp6_EndSpvCommand(atp5_117ReturnCMEError(3));
  switch (v_atp_BookStep) {
    case k_CpbsRead: {
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      char t[32];
      std::snprintf(t, sizeof t, "\"%s\",%u,%u", StorageName(), s.v_Used, s.v_Total);
      atp_ExtendedAnswer(t);
      return atp6_EndSpvCommand(ATP_OK);
    }
    case k_CpbrTest:
      // The handset store: its range, number and name lengths, no group names, second texts of
      // 51 characters, no e-mail length.
      if (v_atp_BookList == k_Me) {
        atp_ExtendedAnswer("(1-300),40,20,0,51,0");
        return atp6_EndSpvCommand(ATP_OK);
      }
      return RangeAnswer("CPBR", s, false);
    case k_CpbwTest:
      return RangeAnswer("CPBW", s, true);
    case k_CpbfTest: {
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      char t[24];
      std::snprintf(t, sizeof t, "%u,%u", NumberLength(s), s.v_NameLength);
      atp_ExtendedAnswer(t);
      return atp6_EndSpvCommand(ATP_OK);
    }
    case k_CpbrSet:
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      if (v_atp_BookList == k_En) return EnListing(s);
      if (v_atp_BookList == k_Me) return After(MeCpbrSet());
      return After(CpbrSet(s));
    case k_CpbfSet:
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      return After(CpbfSet(s));
    case k_CpbwSet:
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      if (v_atp_BookList == k_Me) return After(MeCpbwSet());
      return After(CpbwSet(s));
    case k_Cnum:
      return After(CnumRead(s));
    case k_Dial:
      return DialStatus(s);
    default:
      return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  }
}

// The emergency numbers of the range: +CPBR: <index>,"<number>",129,"" (27.007), one
// transmit-buffer write.
t_RtkState EndListing() { return atp6_EndSpvCommand(ATP_OK); }
t_RtkState EnListing(const t_atp_ListInfo& s) {
  const u8 r = CpbrSet(s);
  if (r != ATP_OK) return atp6_EndSpvCommand(r);
  char* w = a_atp_Result;
  for (u16 i = v_atp_First; i <= v_atp_LastIndex && i <= k_EnCount; ++i) {
    if (a_atp_En[i - 1][0] == 0) continue;
    char t[48];
    std::snprintf(t, sizeof t, "%u,\"%s\",129,\"\"", i, a_atp_En[i - 1]);
    w = atp3_215AddCRLF(atp_AddText(ListLineStart(w), t));
  }
  if (w == a_atp_Result) return EndListing();
  if (!atp_ListLine(static_cast<u16>(w - a_atp_Result), EndListing)) return nullptr;
  return EndListing();
}
}  // namespace

// atp1_19DirListStatusCnf.
t_RtkState atp1_19DirListStatusCnf(const u8* pp_Body, u16 vp_Len) {
  t_spd_AppiListStatus s{};
  std::memcpy(&s, pp_Body, vp_Len < sizeof s ? vp_Len : sizeof s);
  return ListStatus(InfoOf(s));
}

// The call supervisor's emergency numbers (six of at most six digits): a storage of six records
// without names.
t_RtkState atp11_EmergencyCnf(const u8* pp_Body, u16 vp_Len) {
  t_spc_AppiEmergencyNumbersCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  u16 v_Used = 0;
  for (u8 i = 0; i < k_EnCount; ++i) {
    std::memset(a_atp_En[i], 0, sizeof a_atp_En[i]);
    const char* n = c.a_EmergencyNumbersList[i].a_Number;
    for (u8 k = 0; k < k_EnDigits && k < sizeof c.a_EmergencyNumbersList[i].a_Number && n[k] >= '0' && n[k] <= '9'; ++k)
      a_atp_En[i][k] = n[k];
    if (a_atp_En[i][0] != 0) ++v_Used;
  }
  // Read without a record the list's range is the six entries.
  v_atp_LastIndex = k_EnCount;
  return ListStatus({v_Used, k_EnCount, k_EnDigits, 0});
}

// The handset store's error causes as 27.007 numbers them: memory full 20, else invalid index
// 21 (a deletion of a free record too).
namespace {
u8 MeCmeError(u8 vp_Cause) { return atp5_117ReturnCMEError(vp_Cause == SMPB_ERR_FULL ? 20 : 21); }
}  // namespace

// The handset's phonebook store's status: the count of records used (of 300) kept, the
// translation between physical and logical numbers rebuilt when the count changed and for every
// +CPBS request; numbers of 40 digits, names of 20 characters.
t_RtkState atp11_MeStatusCnf(const u8* pp_Body, u16 vp_Len) {
  t_smb_ListStatusCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  if (c.v_NbRecord > SMPBFixedTotalIndex()) c.v_NbRecord = SMPBFixedTotalIndex();
  if (c.v_NbRecord != v_atp_MeCount || v_atp_BookStep == k_CpbsRead) InitialIzeSMPBIndex();
  v_atp_MeCount = c.v_NbRecord;
  return ListStatus({c.v_NbRecord, SMPBFixedTotalIndex(), k_MeNumberDigits, k_MeNameChars});
}

// The list-status refusal: a list still being read from the card is 27.007's SIM busy (the PC
// may ask again), one the card does not give (invalidated, not offered) operation not allowed.
t_RtkState atp1_20DirListStatusErr(const u8* pp_Body, u16 vp_Len) {
  if (vp_Len >= 2 && pp_Body[0] == SPD_CAUSE_SELECT) {
    if (pp_Body[1] == 'R' || pp_Body[1] == 'S') return atp6_EndSpvCommand(atp5_117ReturnCMEError(14));
    if (pp_Body[1] == 'Q') return atp6_EndSpvCommand(atp5_117ReturnCMEError(3));
  }
  return atp6_EndSpvCommand(
      atp5_117ReturnCMEError(vp_Len >= 2 ? atp1_116ExtractCMEError(pp_Body[0], pp_Body[1]) : 100));
}

// atp1_21DirReadCnf: one record printed, then the next used one is asked for; a record past
// the range, or none left, ends the listing.
namespace {
t_RtkState PrintRecord(u16 v_Index, const t_spd_RecordAppi& r);
t_RtkState DialRecord(u16 v_Index, const t_spd_RecordAppi& r);
}  // namespace
t_RtkState atp1_21DirReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (v_atp_BookStep == k_Dial && vp_Error) return atp6_EndSpvCommand(atp5_117ReturnCMEError(22));
  if (vp_Error) return atp6_EndSpvCommand(ATP_OK);
  t_spd_AppiReadCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  if (v_atp_BookStep == k_Dial) return DialRecord(c.v_RecordIdPhysical, c.s_Record);
  return PrintRecord(c.v_RecordIdPhysical, c.s_Record);
}

// The handset store's record: the whole record on a +CPBR line; for +CPBF in the directory's
// form (the name as text when it is all ASCII, else in the UCS-2 form; '+' first for an
// international number).
t_RtkState atp11_MeReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  // A record no longer there ends the listing; a refused request is the store's error.
  if (vp_Error && v_atp_BookStep == k_Dial) return atp6_EndSpvCommand(atp5_117ReturnCMEError(22));
  if (vp_Error)
    return atp6_EndSpvCommand(vp_Len >= 1 && pp_Body[0] != SMPB_ERR_NOT_FOUND ? MeCmeError(pp_Body[0]) : ATP_OK);
  t_smb_ReadCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  t_smb_RecordSmartMapi& m = c.s_Record;
  for (t_smb_SmartPhoneNumber& n : m.a_Number) n.s_PhoneNum.a_PhoneNumber[sizeof n.s_PhoneNum.a_PhoneNumber - 1] = 0;
  if (v_atp_BookStep != k_CpbfSet && v_atp_BookStep != k_Dial) return PrintMeRecord(c.v_PhysicalId, m);
  t_spd_RecordAppi r{};
  const u8 n = m.a_Name[0] > SMPB_NAME_CHARS ? SMPB_NAME_CHARS : m.a_Name[0];
  bool v_Ascii = true;
  for (u8 i = 0; i < n; ++i) v_Ascii = v_Ascii && m.a_Name[1 + 2 * i] == 0 && m.a_Name[2 + 2 * i] < 0x80;
  if (v_Ascii) {
    for (u8 i = 0; i < n; ++i) r.a_Name[i] = static_cast<char>(m.a_Name[2 + 2 * i]);
    r.v_Alphabet = 4;
  } else {
    r.a_Name[0] = static_cast<char>(0x80);
    r.a_Name[1] = static_cast<char>(n);
    std::memcpy(r.a_Name + 2, m.a_Name + 1, 2u * n);
    r.v_Alphabet = UPV_ALPHABET_UCS2;
  }
  const t_upv_PhoneNumber& p = m.a_Number[0].s_PhoneNum;
  r.s_PhoneNum.v_TonNpi = p.v_TonNpi;
  std::snprintf(r.s_PhoneNum.a_PhoneNumber, sizeof r.s_PhoneNum.a_PhoneNumber, "%s%.40s",
                p.v_TonNpi == 0x91 && p.a_PhoneNumber[0] != 0 ? "+" : "", p.a_PhoneNumber);
  if (v_atp_BookStep == k_Dial) return DialRecord(c.v_PhysicalId, r);
  return PrintRecord(c.v_PhysicalId, r);
}

// The handset store's answer to a save or delete: +CPBW: <physical number>, then OK.
t_RtkState atp11_MeWriteAnswer(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (!vp_Error) {
    u16 id = 0;
    if (vp_Len >= 2) std::memcpy(&id, pp_Body, 2);
    char t[8];
    std::snprintf(t, sizeof t, "%u", id);
    atp_ExtendedAnswer(t);
    return atp6_EndSpvCommand(ATP_OK);
  }
  return atp6_EndSpvCommand(MeCmeError(vp_Len >= 1 ? pp_Body[0] : 0));
}

namespace {
// One record of a listing printed (+CPBR, +CPBF, +CNUM), then the next used one is asked for; a
// record past the range, or none left, ends the listing.
t_RtkState PrintRecord(u16 v_Index, const t_spd_RecordAppi& r) {
  if (v_Index == 0 || v_Index < v_atp_First || v_Index > v_atp_LastIndex) return atp6_EndSpvCommand(ATP_OK);
  bool v_Print = true;
  if (v_atp_BookStep == k_CpbfSet) {
    // Names that start with the text, letters in either case.
    const size_t n = std::strlen(a_atp_FindText);
    v_Print = r.v_Alphabet != UPV_ALPHABET_UCS2 && std::strlen(r.a_Name) >= n;
    for (size_t i = 0; v_Print && i < n; ++i) {
      char a = r.a_Name[i], b = a_atp_FindText[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      v_Print = a == b;
    }
  }
  v_atp_NextIndex = v_Index >= v_atp_LastIndex ? 0 : static_cast<u16>(v_Index + 1);
  if (v_Print) {
    char* w = ListLineStart(a_atp_Result);
    const char* e = a_atp_Result + sizeof a_atp_Result - 8;
    char t[16];
    if (v_atp_BookStep == k_Cnum) {
      *w++ = '"';
      w = AddName(r, w, e);
      w = atp_AddText(w, "\",\"");
      w = AddNumber(r.s_PhoneNum, w);
      std::snprintf(t, sizeof t, "\",%u", TypeOf(r.s_PhoneNum));
      w = atp_AddText(w, t);
    } else {
      std::snprintf(t, sizeof t, "%u,\"", v_Index);
      w = atp_AddText(w, t);
      w = AddNumber(r.s_PhoneNum, w);
      std::snprintf(t, sizeof t, "\",%u,\"", TypeOf(r.s_PhoneNum));
      w = atp_AddText(w, t);
      w = AddName(r, w, e);
      *w++ = '"';
    }
    w = atp3_215AddCRLF(w);
    if (!atp_ListLine(static_cast<u16>(w - a_atp_Result), NextRecord)) return nullptr;
  }
  return NextRecord();
}
}  // namespace

// atp1_23SendOKResult for a save or delete: the card written, or its error.
t_RtkState atp1_23DirWriteAnswer(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (!vp_Error) return atp6_EndSpvCommand(ATP_OK);
  return atp6_EndSpvCommand(
      atp5_117ReturnCMEError(vp_Len >= 2 ? atp1_116ExtractCMEError(pp_Body[0], pp_Body[1]) : 100));
}

// ---- D>: the dial from a phonebook entry ------------------------------------------------------
// D>mem<n> (two parameters: the storage, the index), D><n> and D>"name" (one parameter, on the
// storage +CPBS selected): the storage's status first, then the entry (by its index, or the
// first whose name is the text, letters in either case), whose number is dialled as D dials
// it (";": a voice call, placed by the handset).
u8 atp5_29DirectDialCommand() {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  u16 v_Bits = ListOf(StorageName());
  const char* v_Entry = atp_Param(0);
  bool v_ByIndex = c.a_ParamList[0].v_ParamType != ATP_PARAM_QUOTED;
  if (c.v_NumberOfParam >= 2 && atp_Given(1)) {
    v_Bits = ListOf(atp_Param(0));
    if (v_Bits == 0) return atp5_117ReturnCMEError(22);
    v_Entry = atp_Param(1);
    v_ByIndex = true;
  }
  v_atp_DialIndex = 0;
  std::memset(a_atp_FindText, 0, sizeof a_atp_FindText);
  if (v_ByIndex) {
    u32 v = 0;
    for (const char* p = v_Entry; *p != 0; ++p) {
      if (*p < '0' || *p > '9' || v > 9999) return atp5_117ReturnCMEError(21);
      v = v * 10 + static_cast<u32>(*p - '0');
    }
    if (v == 0 || v > 0xFFFF) return atp5_117ReturnCMEError(21);
    v_atp_DialIndex = static_cast<u16>(v);
  } else {
    const std::size_t n = std::strlen(v_Entry);
    if (n == 0) return ATP_ERROR;
    if (n >= sizeof a_atp_FindText) return atp5_117ReturnCMEError(24);
    std::memcpy(a_atp_FindText, v_Entry, n);
  }
  return AskStatus(k_Dial, v_Bits);
}

namespace {
// A name of the list is the text searched: the same letters, in either case.
bool NameIs(const t_spd_RecordAppi& r) {
  if (r.v_Alphabet == UPV_ALPHABET_UCS2) return false;
  const std::size_t n = std::strlen(a_atp_FindText);
  if (strnlen(r.a_Name, sizeof r.a_Name) != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = r.a_Name[i], b = a_atp_FindText[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

t_RtkState NotFound() { return atp6_EndSpvCommand(atp5_117ReturnCMEError(22)); }

// The number dialled: the entry's (a "+" first for an international number), ";" behind it for
// a voice call. The dial's own wait (a data call's set-up) goes on in SpvWait; a voice call
// handed to the handset has had its OK and leaves the link Blocked.
t_RtkState DialNumber(const t_upv_PhoneNumber& p) {
  char a[sizeof p.a_PhoneNumber + 3] = {};
  char* w = a;
  if ((p.v_TonNpi & 0x70) == 0x10 && p.v_TonNpi != 0xFF && p.a_PhoneNumber[0] != '+') *w++ = '+';
  w = AddNumber(p, w);
  if (w == a || (w == a + 1 && a[0] == '+')) return NotFound();
  if (v_atp_DirectVoice) *w++ = ';';
  *w = 0;
  atp6_StopWait();
  v_atp_ReturnState = ATP_RETURN_STAY;
  const u8 r = atp8_DialString(a);
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return a_atp_SpvWait;
  if (v_atp_ReturnState == ATP_RETURN_BLOCKED) return atp_StateAfterLine(r);
  return atp6_EndSpvCommand(r);
}

// The storage's status: the index checked against its size, the name against its width, then
// the entry is read (the emergency numbers are at hand).
t_RtkState DialStatus(const t_atp_ListInfo& s) {
  if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
  if (v_atp_DialIndex > s.v_Total) return atp6_EndSpvCommand(atp5_117ReturnCMEError(21));
  if (v_atp_BookList == k_En) {
    if (v_atp_DialIndex == 0) return NotFound();  // the emergency numbers have no names
    t_upv_PhoneNumber p{};
    p.v_TonNpi = 0xFF;
    std::memcpy(p.a_PhoneNumber, a_atp_En[v_atp_DialIndex - 1], k_EnDigits);
    return DialNumber(p);
  }
  if (v_atp_DialIndex == 0) {
    u16 a_Chars[sizeof a_atp_FindText], n = 0;
    if (!atp_Utf8Decode(a_atp_FindText, a_Chars, sizeof a_atp_FindText, &n)) return atp6_EndSpvCommand(ATP_ERROR);
    if (n > s.v_NameLength) return atp6_EndSpvCommand(atp5_117ReturnCMEError(24));
  }
  v_atp_First = v_atp_DialIndex == 0 ? 1 : v_atp_DialIndex;
  v_atp_LastIndex = v_atp_DialIndex == 0 ? s.v_Total : v_atp_DialIndex;
  const u8 r = ReadFrom(v_atp_First);
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
  return r == ATP_OK ? NotFound() : atp6_EndSpvCommand(r);
}

// A used entry of the list (the next one from the index asked): dialled when it is the one
// searched, else the search goes on with the next until the list's end.
t_RtkState DialRecord(u16 v_Index, const t_spd_RecordAppi& r) {
  if (v_Index == 0 || v_Index < v_atp_First || v_Index > v_atp_LastIndex) return NotFound();
  if (v_atp_DialIndex != 0) return v_Index == v_atp_DialIndex ? DialNumber(r.s_PhoneNum) : NotFound();
  if (NameIs(r)) return DialNumber(r.s_PhoneNum);
  if (v_Index >= v_atp_LastIndex) return NotFound();
  v_atp_ReturnState = ATP_RETURN_STAY;
  const u8 v_Result = ReadFrom(static_cast<u16>(v_Index + 1));
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
  return v_Result == ATP_OK ? NotFound() : atp6_EndSpvCommand(v_Result);
}
}  // namespace
