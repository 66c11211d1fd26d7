#include "str_intern.h"

// Escaped (3 bytes): control characters but TAB, DEL, bytes from 0x80 on
// (RFC 2045, so that 'é' is written =E9) and '='.
u16 str81_CvtCharLenToQuoPrint(u8 vp_Byte) {
  const bool v_Escape = (vp_Byte < 0x20 && vp_Byte != '\t') || vp_Byte >= 0x7F || vp_Byte == '=';
  return v_Escape ? 3 : 1;
}
