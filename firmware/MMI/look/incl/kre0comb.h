// Combining-character test of the text shaping used by the character-set
// library when it steps over combining characters.
#pragma once

#include "basictypes.h"

// Non-zero when a combining character (Thai vowel or tone mark) or a combined
// glyph code (U+F000-U+F07F) starts at pp_Code.
u8 kreIsCombineChar(const u16* pp_Code);
