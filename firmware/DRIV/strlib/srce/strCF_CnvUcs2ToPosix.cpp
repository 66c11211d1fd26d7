#include "str_intern.h"

const char a_str_encodeUCS2ToPosIX[65] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// File-name-safe text of a UCS-2 string: three units (48 bits) give eight
// characters of six bits, most significant first; a last group of two units
// gives six characters, of one unit three.
bool strCF_CnvUcs2ToPosix(const u16* pp_Ucs2, char** pp_Text) {
  if (pp_Ucs2 == nullptr || pp_Text == nullptr) {
    return false;
  }
  const u16 v_Count = pp_Ucs2[0] & 0xFF;
  const u16 v_Chars = static_cast<u16>((v_Count / 3) * 8 + (v_Count % 3 == 2 ? 6 : v_Count % 3 == 1 ? 3 : 0));
  auto* p_Text = static_cast<char*>(stp1_01StrGetMemory(static_cast<u16>(v_Chars + 1 < 2 ? 2 : v_Chars + 1)));
  *pp_Text = p_Text;
  if (p_Text == nullptr) {
    return false;
  }
  const u16* p_Units = pp_Ucs2 + 1;
  u16 n = 0;
  for (u16 i = 0; i < v_Count; i += 3) {
    const u16 v_Group = static_cast<u16>(v_Count - i >= 3 ? 3 : v_Count - i);
    u64 v_Bits = 0;
    for (u16 k = 0; k < v_Group; ++k) {
      v_Bits = (v_Bits << 16) | p_Units[i + k];
    }
    const u16 v_Total = static_cast<u16>(v_Group * 16);
    const u16 v_Full = static_cast<u16>(v_Total / 6);
    const u16 v_Rest = static_cast<u16>(v_Total % 6);
    for (u16 k = 0; k < v_Full; ++k) {
      p_Text[n++] = a_str_encodeUCS2ToPosIX[(v_Bits >> (v_Total - 6 * (k + 1))) & 0x3F];
    }
    if (v_Rest != 0) {
      p_Text[n++] = a_str_encodeUCS2ToPosIX[v_Bits & ((1u << v_Rest) - 1)];
    }
  }
  p_Text[n] = 0;
  return true;
}
