#include "str_intern.h"

u8 strC7_CnvFromUcs2WithLen(const u8* pp_In, u8 vp_OutSet, u8 vp_OutEncoding, u16 vp_OutMax, u8* pp_Out,
                            u16* pp_OutLength) {
  if (pp_OutLength != nullptr) {
    *pp_OutLength = 0;
  }
  if (pp_In == nullptr) {
    return STR_NO_INPUT;
  }
  u8 v_Encoding = vp_OutEncoding;
  t_str_ChangeChar p_Change;
  switch (vp_OutSet) {
    case STR_SET_UCS2:
      p_Change = strA2_CnvCharUcs2ToUcs2;
      break;
    case STR_SET_UTF8:
      p_Change = strA2_CnvCharUcs2ToUcs2;
      v_Encoding = static_cast<u8>(v_Encoding | STR_ENC_UTF8);
      break;
    case STR_SET_ISO88591:
      p_Change = strA3_CnvCharUcs2ToIso88591;
      break;
    default:
      return STR_OUT_SET_NOT_SUPPORTED;
  }
  const t_str_EncodeChar p_Encode = str_EncoderFor(v_Encoding, vp_OutSet == STR_SET_UCS2);
  if (p_Encode == nullptr) {
    return STR_OUT_ENCODING_NOT_SUPPORTED;
  }
  const t_str_UsedFunctions s_Functions = {str11_DecCharFromNone2, p_Change, p_Encode};
  return strC0_CnvGenericString(pp_In + 2, str06_ExtractLenFromUcs2WithLen(pp_In), pp_Out, pp_OutLength, vp_OutMax,
                                &s_Functions);
}
