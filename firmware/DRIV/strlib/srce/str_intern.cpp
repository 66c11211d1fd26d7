// Shared helpers of the string library.
#include "str_intern.h"

namespace {

constexpr u16 STR_QP_MAX_LINE = 76;

// RFC 2045: control characters other than TAB, DEL, every byte from 0x80 on
// and the equals sign are written as escapes.
bool str_QpNeedsEscape(u8 c) { return str81_CvtCharLenToQuoPrint(c) == 3; }

}  // namespace

u16 str_Utf8Bytes(u16 vp_Char, u8* pp_Out) {
  if (vp_Char < 0x80) {
    pp_Out[0] = static_cast<u8>(vp_Char);
    return 1;
  }
  if (vp_Char < 0x800) {
    pp_Out[0] = static_cast<u8>(0xC0 | (vp_Char >> 6));
    pp_Out[1] = static_cast<u8>(0x80 | (vp_Char & 0x3F));
    return 2;
  }
  pp_Out[0] = static_cast<u8>(0xE0 | (vp_Char >> 12));
  pp_Out[1] = static_cast<u8>(0x80 | ((vp_Char >> 6) & 0x3F));
  pp_Out[2] = static_cast<u8>(0x80 | (vp_Char & 0x3F));
  return 3;
}

int str_HexValue(u8 c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

u8 str_EncodeBytes(const u8* pp_Bytes, u16 vp_Count, bool vp_QuoPrint, bool vp_Versit, u8* pp_Out, u16* pp_OutLength,
                   t_str_EncodeState* pp_State) {
  static const char a_Hex[] = "0123456789ABCDEF";
  u8 a_Char[STR_MAX_ENCODED_CHAR];
  u16 n = 0;
  for (u16 i = 0; i < vp_Count; ++i) {
    const u8 c = pp_Bytes[i];
    if (vp_QuoPrint && str_QpNeedsEscape(c)) {
      a_Char[n++] = '=';
      a_Char[n++] = static_cast<u8>(a_Hex[c >> 4]);
      a_Char[n++] = static_cast<u8>(a_Hex[c & 0x0F]);
    } else {
      if (vp_Versit && (c == ';' || c == '\\')) {
        a_Char[n++] = '\\';
      }
      a_Char[n++] = c;
    }
  }
  u16 v_Out = 0;
  if (vp_QuoPrint && pp_State != nullptr) {
    // Soft break before a character that would bring the line to 76.
    if (pp_State->v_LineLength + n >= STR_QP_MAX_LINE) {
      pp_Out[v_Out++] = '=';
      pp_Out[v_Out++] = '\r';
      pp_Out[v_Out++] = '\n';
      pp_State->v_LineLength = 0;
    }
    pp_State->v_LineLength = static_cast<u16>(pp_State->v_LineLength + n);
  }
  for (u16 i = 0; i < n; ++i) {
    pp_Out[v_Out++] = a_Char[i];
  }
  *pp_OutLength = v_Out;
  return STR_OK;
}

u8 str_DecodeAfterBackslash(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used, t_str_DecodeChar pp_Inner) {
  if (vp_InLength >= 2 && pp_In[0] == '\\') {
    const u8 v_Status = pp_Inner(pp_In + 1, static_cast<u16>(vp_InLength - 1), pp_Char, pp_Used);
    *pp_Used = static_cast<u16>(*pp_Used + 1);
    return v_Status;
  }
  return pp_Inner(pp_In, vp_InLength, pp_Char, pp_Used);
}
