// The engine's own UTF-8 step: one character of at most vp_Left bytes by the
// string rule (an invalid sequence gives its lead byte's value and uses 1 byte).
#pragma once

#include "basictypes.h"

u16 kre_DecodeChar(const u8* pp_Text, u16 vp_Left, u16* pp_Code);
