#include "str_intern.h"

// 1 when a character is drawn with the large font (Thai, CJK punctuation, CJK ideographs).
u8 str08_Ucs2StringNeedZoom(const u16* pp_Ucs2, u16 vp_ByteLength) {
  if (pp_Ucs2 == nullptr || vp_ByteLength < 2) {
    return 2;
  }
  for (u16 i = 0; i < vp_ByteLength / 2; ++i) {
    const u16 c = pp_Ucs2[i];
    if ((c >= 0x0E00 && c <= 0x0E70) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FAF)) {
      return 1;
    }
  }
  return 0;
}
