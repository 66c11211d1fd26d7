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
enum : u8 { k_None, k_CpbsRead, k_CpbrTest, k_CpbrSet, k_CpbfTest, k_CpbfSet, k_CpbwTest, k_CpbwSet, k_Cnum };
u8 v_atp_BookStep = k_None;
u16 v_atp_BookList = 0;  // the list bits of the request
u16 v_atp_First = 0, v_atp_LastIndex = 0;
char a_atp_FindText[42];
u16 v_atp_NextIndex = 0;  // the record a listing reads next (0: it ends)

struct t_atp_Storage {
  char a_Name[3];
  u16 v_Bits;
};
// The two storages that are not lists of the directory supervisor.
constexpr u16 k_En = 0xFF00, k_Me = 0x2222;
constexpr u16 k_MeNameChars = 20;  // the handset store's names, in characters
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

// atp3_206SendListStatusReq.
u8 AskStatus(u8 vp_Step, u16 vp_Bits) {
  v_atp_BookStep = vp_Step;
  v_atp_BookList = vp_Bits;
  if (vp_Bits == k_En) return atp6_AskSpv(PROCESS_SPC, APPI_CALL_EMERGENCY_NUMBERS_REQ, nullptr, 0);
  if (vp_Bits == k_Me) return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_LIST_STATUS_REQ, nullptr, 0);
  const t_spd_AppiListStatusReq q{vp_Bits, 0};
  return atp6_AskSpv(PROCESS_SPD, APPI_DIR_LIST_STATUS_REQ, &q, sizeof q);
}
u8 AskSelected(u8 vp_Step) { return AskStatus(vp_Step, ListOf(StorageName())); }

// The next used record from vp_From on.
u8 ReadFrom(u16 vp_From) {
  if (v_atp_BookList == k_Me) {
    t_smb_ReadReq m{};
    m.v_RecordId = vp_From;
    m.v_ResearchType = 1;
    m.v_Alphabet = 4;
    return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &m, sizeof m);
  }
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
bool atp_Utf8Decode(const char* pp_Text, u16* pp_Out, u16 vp_Max, u16* pp_Count) {
  u16 n = 0;
  for (const u8* p = reinterpret_cast<const u8*>(pp_Text); *p != 0;) {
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
    if (n >= vp_Max) return false;
    pp_Out[n++] = static_cast<u16>(c);
    p += 1 + extra;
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

// atp5_24SetCPBRParameter.
u8 CpbrSet(const t_atp_ListInfo& s) {
  u32 v_First, v_Last;
  if (!WholeNumber(0, &v_First)) return ATP_ERROR;
  if (atp_Given(1)) {
    if (!WholeNumber(1, &v_Last)) return ATP_ERROR;
  } else {
    v_Last = v_First;
  }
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
    if (v_atp_BookList == k_Me) {
      const u16 id = static_cast<u16>(v_Index);
      return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_DELETE_REQ, &id, sizeof id);
    }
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
  const u16 v_Room = v_atp_BookList == k_Me ? k_MeNameChars
                     : v_Ascii              ? v_Width
                                            : static_cast<u16>(v_Width > 0 ? (v_Width - 1) / 2 : 0);
  // The handset's store keeps the first characters of a longer name; a card's list refuses it.
  if (v_Count > v_Room) {
    if (v_atp_BookList != k_Me) return atp5_117ReturnCMEError(24);
    v_Count = v_Room;
  }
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
  if (v_atp_BookList == k_Me) {
    // The handset's store: the number as text, '+' first when international.
    t_smb_Record m{};
    m.v_RecordId = static_cast<u16>(v_Index);
    m.v_Alphabet = q.s_Record.v_Alphabet;
    std::memcpy(m.a_Name, q.s_Record.a_Name, sizeof m.a_Name - 1);
    std::snprintf(m.a_Number, sizeof m.a_Number, "%s%.41s", v_Type == 145 ? "+" : "",
                  q.s_Record.s_PhoneNum.a_PhoneNumber);
    return atp6_AskSpv(PROCESS_SMPB, MAPI_SMPB_SAVE_REQ, &m, sizeof m);
  }
  return atp6_AskSpv(PROCESS_SPD, APPI_DIR_SAVE_REQ, &q, sizeof q);
}

u8 CnumRead(const t_atp_ListInfo& s) {
  if (s.v_Total == 0) return ATP_OK;
  v_atp_First = 1;
  v_atp_LastIndex = s.v_Total;
  return ReadFrom(1);
}

// The listing goes on with the next record, or ends.
t_RtkState NextRecord() {
  if (v_atp_NextIndex == 0) return atp6_EndSpvCommand(ATP_OK);
  ReadFrom(v_atp_NextIndex);
  return nullptr;
}

t_RtkState After(u8 vp_Result) {
  if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return nullptr;
  return atp6_EndSpvCommand(vp_Result);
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
      return After(CpbrSet(s));
    case k_CpbfSet:
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      return After(CpbfSet(s));
    case k_CpbwSet:
      if (s.v_Total == 0) return atp6_EndSpvCommand(atp5_117ReturnCMEError(23));
      return After(CpbwSet(s));
    case k_Cnum:
      return After(CnumRead(s));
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
    std::snprintf(t, sizeof t, "+CPBR: %u,\"%s\",129,\"\"", i, a_atp_En[i - 1]);
    w = atp3_215AddCRLF(atp_AddText(atp3_215AddCRLF(w), t));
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

// The handset's phonebook store: its count of records used (of 300), numbers of 42 digits,
// names of 20 characters.
t_RtkState atp11_MeStatusCnf(const u8* pp_Body, u16 vp_Len) {
  u16 v_Used = 0;
  if (vp_Len >= 2) std::memcpy(&v_Used, pp_Body, 2);
  return ListStatus({v_Used, SMPB_FIXED_TOTAL_INDEX, sizeof(t_smb_Record::a_Number) - 1, k_MeNameChars});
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
}  // namespace
t_RtkState atp1_21DirReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (vp_Error) return atp6_EndSpvCommand(ATP_OK);
  t_spd_AppiReadCnf c{};
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  return PrintRecord(c.v_RecordIdPhysical, c.s_Record);
}

// The handset's store's record in the directory's form (a number '+' first is international).
t_RtkState atp11_MeReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (vp_Error) return atp6_EndSpvCommand(ATP_OK);
  t_smb_Record m{};
  std::memcpy(&m, pp_Body, vp_Len < sizeof m ? vp_Len : sizeof m);
  m.a_Name[sizeof m.a_Name - 1] = 0, m.a_Number[sizeof m.a_Number - 1] = 0;
  t_spd_RecordAppi r{};
  r.v_Alphabet = m.v_Alphabet;
  std::memcpy(r.a_Name, m.a_Name, sizeof r.a_Name < sizeof m.a_Name ? sizeof r.a_Name : sizeof m.a_Name);
  r.s_PhoneNum.v_TonNpi = m.a_Number[0] == '+' ? 0x91 : 0xFF;
  std::snprintf(r.s_PhoneNum.a_PhoneNumber, sizeof r.s_PhoneNum.a_PhoneNumber, "%.41s", m.a_Number);
  return PrintRecord(m.v_RecordId, r);
}

// The handset's store's answer to a save or delete.
t_RtkState atp11_MeWriteAnswer(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (!vp_Error) return atp6_EndSpvCommand(ATP_OK);
  const u8 c = vp_Len >= 1 ? pp_Body[0] : 0;
  // 27.007: memory full 20, else invalid index 21 (a deletion of a free record too).
  return atp6_EndSpvCommand(atp5_117ReturnCMEError(c == SMPB_ERR_FULL ? 20 : 21));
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
    char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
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
