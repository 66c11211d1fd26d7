#include "str_intern.h"

u8 strC3_CnvFromGsmToAscii(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax) {
  static const t_str_UsedFunctions s_Functions = {str10_DecCharFromNone1, strA8_CnvCharGsmToAscii,
                                                  str30_EncCharToNone1};
  return strC0_CnvGenericString(pp_In, vp_InLength, pp_Out, pp_OutLength, vp_OutMax, &s_Functions);
}
