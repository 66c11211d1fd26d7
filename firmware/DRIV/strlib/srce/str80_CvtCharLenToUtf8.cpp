#include "str_intern.h"

u16 str80_CvtCharLenToUtf8(u16 vp_Char) {
  if (vp_Char < 0x80) {
    return 1;
  }
  return vp_Char < 0x800 ? 2 : 3;
}
