// Combining-character test of the text shaping used by the character-set
// library when it steps over combining characters.
#pragma once

#include <cstdint>

// Non-zero when a combining character (Thai vowel or tone mark) or a combined
// glyph code (U+F000-U+F07F) starts at pp_Code.
std::uint8_t kreIsCombineChar(const std::uint16_t* pp_Code);
