#include "str_intern.h"

u16 str09_EncStringLenFromGsmExtToAscii(const u8* pp_In, u16 vp_Length) { return pp_In == nullptr ? 0 : vp_Length; }
