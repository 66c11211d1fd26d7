#include "str_intern.h"

namespace {

int ConvertPosIXToValue(char c) {
  for (int i = 0; i < 64; ++i) {
    if (a_str_encodeUCS2ToPosIX[i] == c) {
      return i;
    }
  }
  return -1;
}

}  // namespace

bool strD0_CnvPosixToUcs2(const char* pp_Text, u16** pp_Ucs2) {
  if (pp_Text == nullptr || pp_Ucs2 == nullptr) {
    return false;
  }
  *pp_Ucs2 = nullptr;
  u32 v_Length = 0;
  while (pp_Text[v_Length] != 0 && v_Length < 0x400) {
    ++v_Length;
  }
  const u32 v_Rest = v_Length % 8;
  if (pp_Text[v_Length] != 0 || (v_Rest != 0 && v_Rest != 3 && v_Rest != 6)) {
    return false;
  }
  const u32 v_Count = (v_Length / 8) * 3 + (v_Rest == 6 ? 2 : v_Rest == 3 ? 1 : 0);
  if (v_Count > 0xFF) {
    return false;
  }
  auto* p_Units = static_cast<u16*>(stp1_01StrGetMemory(static_cast<u16>((v_Count + 1) * 2)));
  if (p_Units == nullptr) {
    return false;
  }
  p_Units[0] = static_cast<u16>(v_Count);
  u32 v_Unit = 1;
  for (u32 i = 0; i < v_Length;) {
    const u32 v_Chars = v_Length - i >= 8 ? 8 : v_Length - i;
    const u32 v_Units = v_Chars == 8 ? 3 : v_Chars == 6 ? 2 : 1;
    const u32 v_Bits = v_Units * 16;
    u64 v_Value = 0;
    for (u32 k = 0; k < v_Chars; ++k) {
      const int v_Digit = ConvertPosIXToValue(pp_Text[i + k]);
      const u32 v_Width = (k + 1 == v_Chars && v_Bits % 6 != 0) ? v_Bits % 6 : 6;
      if (v_Digit < 0 || static_cast<u32>(v_Digit) >= (1u << v_Width)) {
        RtkReleaseMemory(p_Units);
        return false;
      }
      v_Value = (v_Value << v_Width) | static_cast<u32>(v_Digit);
    }
    for (u32 k = 0; k < v_Units; ++k) {
      p_Units[v_Unit++] = static_cast<u16>(v_Value >> (16 * (v_Units - 1 - k)));
    }
    i += v_Chars;
  }
  *pp_Ucs2 = p_Units;
  return true;
}
