// What the codec's parts share: the GSM 03.38 default alphabet and the limits.
#pragma once

#include "basictypes.h"

// The text of one message: 12 parts of at most 160 characters.
constexpr u16 k_EmsMaxTextChars = 12 * 160;

// The character of a default-alphabet code (escape: the extension table's).
u16 EmsGsmToUnicode(u8 code, bool escape);
// The septets a character takes (1, 2 with the escape), 0 when it has no code.
u8 EmsGsmSeptets(u16 ch);
// The code of a character (after the escape when *escape is set on return).
u8 EmsGsmCode(u16 ch, bool* escape);
