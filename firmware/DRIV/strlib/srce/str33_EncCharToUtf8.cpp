#include "str_intern.h"

u8 str33_EncCharToUtf8(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State) {
  (void)pp_State;
  *pp_OutLength = str_Utf8Bytes(vp_Char, pp_Out);
  return STR_OK;
}
