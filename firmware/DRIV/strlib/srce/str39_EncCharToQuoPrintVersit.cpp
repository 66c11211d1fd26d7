#include "str_intern.h"

u8 str39_EncCharToQuoPrintVersit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State) {
  const u8 a_Bytes[1] = {static_cast<u8>(vp_Char)};
  const u16 v_Count = 1;
  return str_EncodeBytes(a_Bytes, v_Count, true, true, pp_Out, pp_OutLength, pp_State);
}
