#include "str_intern.h"

namespace {

bool str_IsSingleByteSet(u8 vp_Set) {
  return vp_Set == STR_SET_1 || vp_Set == STR_SET_2 || vp_Set == STR_SET_3 || vp_Set == STR_SET_ISO88591 ||
         vp_Set == STR_SET_11;
}

}  // namespace

u16 str82_CvtCharLen(const u8* pp_Char, u16 vp_Available, u8 vp_InSet, u8 vp_InEncoding, u8 vp_OutSet,
                     u8 vp_OutEncoding, u16* pp_InLength) {
  u16 v_In = 0;
  if (pp_Char != nullptr && vp_Available > 0) {
    if (vp_InEncoding == STR_ENC_NONE) {
      if (str_IsSingleByteSet(vp_InSet)) {
        v_In = 1;
      } else if (vp_InSet == STR_SET_UTF8) {
        v_In = str61_EncCharLenFromUtf8(pp_Char[0]);
      }
    } else if (vp_InEncoding == STR_ENC_MSB) {
      v_In = str60_EncCharLenFromMsb(pp_Char, vp_Available);
    }
  }
  if (v_In > vp_Available) {
    v_In = 0;
  }
  if (pp_InLength != nullptr) {
    *pp_InLength = v_In;
  }
  if (v_In == 0 || vp_OutEncoding != STR_ENC_NONE) {
    return 0;
  }
  if (str_IsSingleByteSet(vp_OutSet)) {
    return 1;
  }
  return vp_OutSet == STR_SET_UCS2 ? 2 : 0;
}
