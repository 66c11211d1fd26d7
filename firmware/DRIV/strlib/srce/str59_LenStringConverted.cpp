#include "str_intern.h"

u16 str59_LenStringConverted(const u8* pp_In, u16 vp_InLength, u8 vp_InSet, u8 vp_InEncoding, u8 vp_OutSet,
                             u8 vp_OutEncoding, u16 vp_OutMax) {
  u8 v_OutSet = vp_OutSet;
  u16 v_Max = vp_OutMax;
  if (v_OutSet == STR_SET_UCS2_WITH_LEN) {
    if (v_Max < 2) {
      return 0;
    }
    v_OutSet = STR_SET_UCS2;
    v_Max = static_cast<u16>(v_Max - 2);
  }
  u32 v_Total = 0;
  u16 v_Pos = 0;
  while (pp_In != nullptr && v_Pos < vp_InLength) {
    u16 v_InLength = 0;
    const u16 v_Out = str82_CvtCharLen(pp_In + v_Pos, static_cast<u16>(vp_InLength - v_Pos), vp_InSet, vp_InEncoding,
                                       v_OutSet, vp_OutEncoding, &v_InLength);
    if (v_Out == 0 || v_InLength == 0) {
      return 0;
    }
    if (v_Total + v_Out > v_Max) {
      break;
    }
    v_Total += v_Out;
    v_Pos = static_cast<u16>(v_Pos + v_InLength);
  }
  if (vp_OutSet == STR_SET_UCS2_WITH_LEN && v_Total != 0) {
    v_Total += 2;
  }
  return static_cast<u16>(v_Total);
}
