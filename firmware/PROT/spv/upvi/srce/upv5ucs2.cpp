// SIM alpha identifiers in their UCS-2 codings (GSM 11.11 annex B) to and
// from the application form, and the alphabetical weight look-up.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "upv5ucs2.h"

const t_upv_CharUcs2 ar_upv_SpecifCharUcs2[] = {
    {0x00, 0x0040}, {0x01, 0x00A3}, {0x02, 0x0024}, {0x03, 0x00A5}, {0x04, 0x00E8}, {0x05, 0x00E9}, {0x06, 0x00F9},
    {0x07, 0x00EC}, {0x08, 0x00F2}, {0x09, 0x00C7}, {0x0B, 0x00D8}, {0x0C, 0x00F8}, {0x0E, 0x00C5}, {0x0F, 0x00E5},
    {0x10, 0x0394}, {0x11, 0x005F}, {0x12, 0x03A6}, {0x13, 0x0393}, {0x14, 0x039B}, {0x15, 0x03A9}, {0x16, 0x03A0},
    {0x17, 0x03A8}, {0x18, 0x03A3}, {0x19, 0x0398}, {0x1A, 0x039E}, {0x1B, 0x0020}, {0x1C, 0x00C6}, {0x1D, 0x00E6},
    {0x1E, 0x00DF}, {0x1F, 0x00C9}, {0x24, 0x00A4}, {0x40, 0x00A1}, {0x5B, 0x00C4}, {0x5C, 0x00D6}, {0x5D, 0x00D1},
    {0x5E, 0x00DC}, {0x5F, 0x00A7}, {0x60, 0x00BF}, {0x7B, 0x00E4}, {0x7C, 0x00F6}, {0x7D, 0x00F1}, {0x7E, 0x00FC},
    {0x7F, 0x00E0}, {0xFF, 0xFFFF},
};

const t_upv_CharUcs2 a_upv_PccToUcs2Table[] = {
    {0x80, 0x0040}, {0x91, 0x005E}, {0xA2, 0x007B}, {0xB2, 0x007D}, {0x93, 0x005C}, {0x90, 0x005B},
    {0xEF, 0x007E}, {0x92, 0x005D}, {0xA3, 0x007C}, {0xF0, 0x20AC}, {0x0A, 0x000A}, {0xFF, 0xFFFF},
};

t_upv_HashUcs2 a_upv_HashTableUCS2[11];

namespace {

constexpr u8 kFree = 0xFF;

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

u16 Lookup(const t_upv_CharUcs2* pp_Table, u8 vp_Char, bool* pp_Found) {
  for (const t_upv_CharUcs2* p = pp_Table; p->v_Char != 0xFF; ++p)
    if (p->v_Char == vp_Char) {
      *pp_Found = true;
      return p->v_Ucs2;
    }
  *pp_Found = false;
  return vp_Char;
}

u16 GsmToUcs2(u8 vp_Char) {
  bool v_Found;
  return Lookup(ar_upv_SpecifCharUcs2, vp_Char, &v_Found);
}

void Put(u8* pp_Out, u16 vp_Ucs2) {
  pp_Out[0] = static_cast<u8>(vp_Ucs2 >> 8);
  pp_Out[1] = static_cast<u8>(vp_Ucs2 & 0xFF);
}

// A 0x81 or 0x82 record (count in octet 1, characters from vp_First, base
// given) to a 0x80 record.
void HalfPageToType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength, u16 vp_First, u16 vp_Base) {
  if (pp_Out == nullptr || vp_OutLength == 0) return;
  std::memset(pp_Out, kFree, vp_OutLength);
  pp_Out[0] = UPV_UCS2_80;
  if (pp_Record == nullptr || vp_RecLength <= vp_First) return;
  u16 v_Count = pp_Record[1];
  if (v_Count > vp_RecLength - vp_First) v_Count = static_cast<u16>(vp_RecLength - vp_First);
  for (u16 i = 0; i < v_Count && 1u + 2u * i + 2u <= vp_OutLength; ++i) {
    const u8 c = pp_Record[vp_First + i];
    Put(pp_Out + 1 + 2 * i, c < 0x80 ? GsmToUcs2(c) : static_cast<u16>(vp_Base + (c & 0x7F)));
  }
}

// GSM default-alphabet octets (ending at 0xFF) to UCS-2 from pp_Out; returns the characters written.
u16 GsmTextToUcs2(u8* pp_Out, u16 vp_Room, const u8* pp_In, u16 vp_InLength) {
  u16 n = 0;
  for (u16 i = 0; i < vp_InLength && pp_In[i] != kFree && 2u * (n + 1) <= vp_Room; ++i, ++n)
    Put(pp_Out + 2 * n, GsmToUcs2(pp_In[i] & 0x7F));
  return n;
}

// Characters of a 0x80 string of vp_Octets octets of UCS-2 before 0x0000 or 0xFFFF.
u16 Type80Characters(const u8* pp_Chars, u32 vp_Octets) {
  u16 n = 0;
  for (u32 at = 0; at + 2 <= vp_Octets; at += 2, ++n) {
    const u16 c = static_cast<u16>((pp_Chars[at] << 8) | pp_Chars[at + 1]);
    if (c == 0x0000 || c == 0xFFFF) break;
  }
  return n;
}

}  // namespace

void upv5_10GsmRecChrToUcs2RecChr(u8 vp_Char, u8* pp_Out) {
  if (pp_Out != nullptr) Put(pp_Out, GsmToUcs2(vp_Char));
}

void upv5_14GsmAppiChrToUcs2RecChr(u8 vp_Char, u8* pp_Out) {
  if (pp_Out == nullptr) return;
  if (vp_Char > 0x7F) {
    bool v_Found;
    const u16 u = Lookup(a_upv_PccToUcs2Table, vp_Char, &v_Found);
    if (v_Found) {
      Put(pp_Out, u);
      return;
    }
  }
  Put(pp_Out, GsmToUcs2(vp_Char));
}

void upv5_0Type81ToType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength) {
  const u16 v_Base = (pp_Record != nullptr && vp_RecLength >= 3) ? static_cast<u16>(pp_Record[2] << 7) : 0;
  HalfPageToType80(pp_Out, pp_Record, vp_OutLength, vp_RecLength, 3, v_Base);
}

void upv5_1Type82ToType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength) {
  const u16 v_Base =
      (pp_Record != nullptr && vp_RecLength >= 4) ? static_cast<u16>((pp_Record[2] << 8) | pp_Record[3]) : 0;
  HalfPageToType80(pp_Out, pp_Record, vp_OutLength, vp_RecLength, 4, v_Base);
}

u16 upv5_2AllUcs2RecStrToUcs2RecStrType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength) {
  if (pp_Out == nullptr || vp_OutLength == 0) return 0;
  if (pp_Record == nullptr || vp_RecLength == 0) {
    std::memset(pp_Out, kFree, vp_OutLength);
    pp_Out[0] = UPV_UCS2_80;
    return 0;
  }
  switch (pp_Record[0]) {
    case UPV_UCS2_80: {
      std::memset(pp_Out, kFree, vp_OutLength);
      u16 n = vp_RecLength < vp_OutLength ? vp_RecLength : vp_OutLength;
      if ((n & 1) == 0) --n;  // the coding octet and whole characters
      std::memcpy(pp_Out, pp_Record, n);
      break;
    }
    case UPV_UCS2_81:
      upv5_0Type81ToType80(pp_Out, pp_Record, vp_OutLength, vp_RecLength);
      break;
    case UPV_UCS2_82:
      upv5_1Type82ToType80(pp_Out, pp_Record, vp_OutLength, vp_RecLength);
      break;
    default:
      // Not a UCS-2 coding: the record is GSM default alphabet.
      Report(UPV_ERR_UCS2_TO_80);
      std::memset(pp_Out, kFree, vp_OutLength);
      pp_Out[0] = UPV_UCS2_80;
      GsmTextToUcs2(pp_Out + 1, static_cast<u16>(vp_OutLength - 1), pp_Record, vp_RecLength);
      break;
  }
  return upv5_5GetLengthUcs2RecStrInChar(pp_Out, vp_OutLength);
}

u16 upv5_5GetLengthUcs2RecStrInChar(const u8* pp_Record, u16 vp_Max) {
  if (pp_Record == nullptr || vp_Max == 0) return 0;
  switch (pp_Record[0]) {
    case UPV_UCS2_80:
      return Type80Characters(pp_Record + 1, vp_Max - 1u);
    case UPV_UCS2_81:
    case UPV_UCS2_82:
      return vp_Max >= 2 ? pp_Record[1] : 0;
    default: {
      Report(UPV_ERR_UCS2_LENGTH);
      u16 n = 0;
      while (n < vp_Max && pp_Record[n] != kFree) ++n;
      return n;
    }
  }
}

void upv5_3Ucs2RecStrToUcs2AppiStr(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_InLength, u8 vp_Coding) {
  if (pp_Out == nullptr || vp_OutLength == 0) return;
  std::memset(pp_Out, kFree, vp_OutLength);
  if (pp_Record == nullptr) vp_InLength = 0;
  switch (vp_Coding) {
    case UPV_UCS2_80: {
      pp_Out[0] = UPV_UCS2_80;
      if (vp_OutLength < 2) return;
      u32 n = vp_InLength & ~1u;
      if (n > vp_OutLength - 2u) n = (vp_OutLength - 2u) & ~1u;
      if (n != 0) std::memcpy(pp_Out + 2, pp_Record, n);
      pp_Out[1] = static_cast<u8>(Type80Characters(pp_Out + 2, n));
      return;
    }
    case UPV_UCS2_81:
    case UPV_UCS2_82: {
      pp_Out[0] = vp_Coding;
      const u32 n = vp_InLength < vp_OutLength - 1u ? vp_InLength : vp_OutLength - 1u;
      if (n != 0) std::memcpy(pp_Out + 1, pp_Record, n);
      return;
    }
    default: {
      // Not a UCS-2 coding: GSM default alphabet, given as UCS-2.
      Report(UPV_ERR_UCS2_TO_APPI);
      pp_Out[0] = UPV_UCS2_80;
      if (vp_OutLength < 2) return;
      const u16 n = GsmTextToUcs2(pp_Out + 2, static_cast<u16>(vp_OutLength - 2), pp_Record, vp_InLength);
      pp_Out[1] = static_cast<u8>(n);
      return;
    }
  }
}

void upv5_4AppiToUcs2WithoutTypeByte(u8* pp_Out, const u8* pp_Appi, u16 vp_OutLength, u16 vp_Max) {
  if (pp_Out == nullptr || vp_OutLength == 0) return;
  std::memset(pp_Out, kFree, vp_OutLength);
  if (pp_Appi == nullptr || vp_Max < 2) return;
  u32 n = 0;
  const u8* p_From = pp_Appi + 1;
  switch (pp_Appi[0]) {
    case UPV_UCS2_80:
      n = 2u * pp_Appi[1];
      if (n > vp_Max - 2u) n = (vp_Max - 2u) & ~1u;
      p_From = pp_Appi + 2;
      if (n > vp_OutLength) n = vp_OutLength & ~1u;
      break;
    case UPV_UCS2_81:
      n = pp_Appi[1] + 2u;
      break;
    case UPV_UCS2_82:
      n = pp_Appi[1] + 3u;
      break;
    default:
      return;
  }
  if (p_From == pp_Appi + 1 && n > vp_Max - 1u) n = vp_Max - 1u;
  if (n > vp_OutLength) n = vp_OutLength;
  if (n != 0) std::memcpy(pp_Out, p_From, n);
}

void upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(u8* pp_Out, const u8* pp_Appi, u16 vp_OutLength, u16 vp_Max) {
  if (pp_Out == nullptr || vp_OutLength == 0) return;
  std::memset(pp_Out, kFree, vp_OutLength);
  pp_Out[0] = 0;
  if (pp_Appi == nullptr || vp_Max < 2) return;
  switch (pp_Appi[0]) {
    case UPV_UCS2_80: {
      u32 n = 2u * pp_Appi[1];
      if (n > vp_Max - 2u) n = (vp_Max - 2u) & ~1u;
      if (n > vp_OutLength - 1u) n = (vp_OutLength - 1u) & ~1u;
      if (n != 0) std::memcpy(pp_Out + 1, pp_Appi + 2, n);
      pp_Out[0] = static_cast<u8>(n / 2);
      return;
    }
    case UPV_UCS2_81:
    case UPV_UCS2_82: {
      // The application form of these codings is the record itself.
      const u16 v_Chars = upv5_2AllUcs2RecStrToUcs2RecStrType80(pp_Out, pp_Appi, vp_OutLength, vp_Max);
      pp_Out[0] = static_cast<u8>(v_Chars);
      return;
    }
    default:
      Report(UPV_ERR_UCS2_WITH_LENGTH);
      return;
  }
}

void upv5_7AppiToUcs2Type80ForGUI(u8* pp_Out, const u8* pp_Appi) {
  if (pp_Out == nullptr || pp_Appi == nullptr) return;
  const u16 v_Count = pp_Appi[1];
  upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(pp_Out, pp_Appi, static_cast<u16>(2 * v_Count + 1),
                                                static_cast<u16>(2 * v_Count + 2));
}

u16 upv5_9AsciiRecStrToUcs2RecStr(const char* pp_Text, u8* pp_Out, u16 vp_Max) {
  if (pp_Out == nullptr || vp_Max == 0) return 0;
  std::memset(pp_Out, kFree, vp_Max);
  pp_Out[0] = UPV_UCS2_80;
  if (pp_Text == nullptr) return 0;
  u16 at = 1;
  for (u16 i = 0; pp_Text[i] != '\0'; ++i) {
    const u8 c = static_cast<u8>(pp_Text[i]);
    if (c > 0x7F || at + 2u > vp_Max) return static_cast<u16>(i + 1);
    pp_Out[at++] = 0x00;
    pp_Out[at++] = c;
  }
  return 0;
}

void upv5_11InitUCSHashTable() {
  a_upv_HashTableUCS2[0] = {0x000A, 0};
  for (u16 k = 1; k <= 10; ++k) {
    const u16 row = static_cast<u16>(51 * k - 1);
    a_upv_HashTableUCS2[k] = {ar_upv_AlphaUCS2Chars[row].v_Ucs2, row};
  }
}

u16 upv5_12IsUCS2CharInRange(u16 vp_Char) {
  u16 v_Class = UPV_NO_WEIGHT;
  for (const t_upv_AlphaUcs2Range& r : ar_upv_AlphaUCS2Ranges)
    if (vp_Char >= r.v_First && vp_Char <= r.v_Last) v_Class = r.v_Class;
  return v_Class;
}

u16 upv5_13GetPCCAlphabeticalWeight(u16 vp_Char) {
  const u16 v_Last = ar_upv_AlphaUCS2Chars[v_upv_NbAlphaUCS2Chars - 1].v_Ucs2;
  if (vp_Char < 0x000A || vp_Char > v_Last) return UPV_NO_WEIGHT;
  if (a_upv_HashTableUCS2[10].v_Ucs2 == 0) upv5_11InitUCSHashTable();
  // The hash row before the first one not below the character starts the search.
  u16 v_From = 0;
  for (u16 k = 1; k <= 10; ++k) {
    if (a_upv_HashTableUCS2[k].v_Ucs2 >= vp_Char) break;
    v_From = a_upv_HashTableUCS2[k].v_Index;
  }
  for (u16 i = v_From; i < v_upv_NbAlphaUCS2Chars && ar_upv_AlphaUCS2Chars[i].v_Ucs2 <= vp_Char; ++i)
    if (ar_upv_AlphaUCS2Chars[i].v_Ucs2 == vp_Char) return ar_upv_AlphaUCS2Chars[i].v_Weight;
  return UPV_NO_WEIGHT;
}
