#include "str_intern.h"

u8 str30_EncCharToNone1(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State) {
  (void)pp_State;
  pp_Out[0] = static_cast<u8>(vp_Char);
  *pp_OutLength = 1;
  return STR_OK;
}
