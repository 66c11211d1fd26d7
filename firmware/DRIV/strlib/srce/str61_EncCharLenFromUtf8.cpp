#include "str_intern.h"

u16 str61_EncCharLenFromUtf8(u8 vp_Lead) {
  if (vp_Lead < 0x80) {
    return 1;
  }
  if (vp_Lead < 0xC0) {
    return 0;
  }
  if (vp_Lead < 0xE0) {
    return 2;
  }
  if (vp_Lead < 0xF0) {
    return 3;
  }
  return vp_Lead < 0xF8 ? 4 : 0;
}
