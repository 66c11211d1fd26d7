#include "str_intern.h"

u8 strA0_CnvGenericChar(const u8* pp_In, u16 vp_InLength, u16* pp_Used, u8* pp_Out, u16* pp_OutLength,
                        t_str_EncodeState* pp_State, const t_str_UsedFunctions* pp_Functions) {
  u16 v_Char = 0;
  *pp_OutLength = 0;
  *pp_Used = 0;
  u8 v_Status = pp_Functions->DecodeChar(pp_In, vp_InLength, &v_Char, pp_Used);
  if (v_Status == STR_NO_CHAR || (v_Status >= STR_ALL_REPLACED)) {
    return v_Status;
  }
  u16 v_Changed = v_Char;
  const u8 v_Change = pp_Functions->ChangeChar(v_Char, &v_Changed);
  if (v_Change > v_Status) {
    v_Status = v_Change;
  }
  if (v_Status >= STR_ALL_REPLACED) {
    return v_Status;
  }
  const u8 v_Encode = pp_Functions->EncodeChar(v_Changed, pp_Out, pp_OutLength, pp_State);
  return v_Encode > v_Status ? v_Encode : v_Status;
}
