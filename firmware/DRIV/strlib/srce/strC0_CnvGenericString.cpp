#include "str_intern.h"

u8 strC0_CnvGenericString(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax,
                          const t_str_UsedFunctions* pp_Functions) {
  u16 v_OutLength = 0;
  if (pp_OutLength != nullptr) {
    *pp_OutLength = 0;
  }
  if (pp_In == nullptr || pp_Out == nullptr || vp_InLength == 0 || pp_Functions == nullptr) {
    return STR_NO_INPUT;
  }
  if (vp_OutMax == 0) {
    return STR_OUTPUT_TOO_SMALL;
  }
  t_str_EncodeState s_State{};
  u8 v_Status = STR_OK;
  bool v_AllReplaced = true;
  bool v_AnyChar = false;
  u16 v_Pos = 0;
  while (v_Pos < vp_InLength) {
    if (v_OutLength >= vp_OutMax) {
      // Output exactly full while input remains.
      v_Status = STR_OUTPUT_TOO_SMALL;
      break;
    }
    u8 a_Encoded[STR_MAX_ENCODED_CHAR];
    u16 v_Encoded = 0;
    u16 v_Used = 0;
    const t_str_EncodeState s_Saved = s_State;
    const u8 v_Char = strA0_CnvGenericChar(pp_In + v_Pos, static_cast<u16>(vp_InLength - v_Pos), &v_Used, a_Encoded,
                                           &v_Encoded, &s_State, pp_Functions);
    if (v_Char == STR_NO_CHAR) {
      v_Pos = static_cast<u16>(v_Pos + (v_Used == 0 ? 1 : v_Used));
      continue;
    }
    if (v_Char >= STR_ALL_REPLACED) {
      v_Status = v_Char;
      break;
    }
    if (static_cast<u32>(v_OutLength) + v_Encoded > vp_OutMax) {
      s_State = s_Saved;
      v_Status = STR_OUTPUT_TOO_SMALL;
      break;
    }
    for (u16 i = 0; i < v_Encoded; ++i) {
      pp_Out[v_OutLength++] = a_Encoded[i];
    }
    v_AnyChar = true;
    if (v_Char != STR_REPLACED) {
      v_AllReplaced = false;
    }
    if (v_Char > v_Status) {
      v_Status = v_Char;
    }
    v_Pos = static_cast<u16>(v_Pos + (v_Used == 0 ? 1 : v_Used));
  }
  if (v_Status == STR_REPLACED && v_AnyChar && v_AllReplaced) {
    v_Status = STR_ALL_REPLACED;
  }
  if (pp_OutLength != nullptr) {
    *pp_OutLength = v_OutLength;
  }
  return v_Status;
}
