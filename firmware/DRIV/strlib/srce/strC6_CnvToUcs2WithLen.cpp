#include "str_intern.h"

u8 strC6_CnvToUcs2WithLen(const u8* pp_In, u16 vp_InLength, u8 vp_InSet, u8 vp_InEncoding, u16 vp_OutMax, u8* pp_Out) {
  if (pp_Out == nullptr || vp_OutMax < 2) {
    return STR_NO_INPUT;
  }
  u8 v_Encoding = vp_InEncoding;
  t_str_ChangeChar p_Change;
  switch (vp_InSet) {
    case STR_SET_UCS2:
      p_Change = strA2_CnvCharUcs2ToUcs2;
      break;
    case STR_SET_UTF8:
      p_Change = strA2_CnvCharUcs2ToUcs2;
      v_Encoding = static_cast<u8>(v_Encoding | STR_ENC_UTF8);
      break;
    case STR_SET_ISO88591:
      p_Change = strA9_CnvCharIso88591ToUcs2;
      break;
    default:
      str07_AddLenToUcs2WithLen(pp_Out, 0);
      return STR_IN_SET_NOT_SUPPORTED;
  }
  const t_str_DecodeChar p_Decode = str_DecoderFor(v_Encoding, vp_InSet == STR_SET_UCS2);
  if (p_Decode == nullptr) {
    str07_AddLenToUcs2WithLen(pp_Out, 0);
    return STR_IN_ENCODING_NOT_SUPPORTED;
  }
  const t_str_UsedFunctions s_Functions = {p_Decode, p_Change, str31_EncCharToNone2};
  u16 v_Length = 0;
  const u8 v_Status =
      strC0_CnvGenericString(pp_In, vp_InLength, pp_Out + 2, &v_Length, static_cast<u16>(vp_OutMax - 2), &s_Functions);
  str07_AddLenToUcs2WithLen(pp_Out, v_Length);
  return v_Status;
}
