#include "str_intern.h"

u8 str38_EncCharToUtf8Versit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State) {
  u8 a_Bytes[3];
  const u16 v_Count = str_Utf8Bytes(vp_Char, a_Bytes);
  return str_EncodeBytes(a_Bytes, v_Count, false, true, pp_Out, pp_OutLength, pp_State);
}
