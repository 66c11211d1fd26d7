// UTF-8 of outside texts (browser, messages, the AT link) and UCS-2 inside,
// and the shaping of decoded text into the glyph codes the fonts carry. The
// display driver's string drawing and the user-interface engine both use them.
#pragma once

#include "basictypes.h"

// Lead bytes 0xxxxxxx, 110xxxxx and 1110xxxx start characters of 1, 2 and 3
// bytes. Every routine reads only the bytes it is given and writes only within
// the capacity it is given.
//
// One character of at most vp_Left bytes by the string rule: its byte count
// (an invalid sequence gives its lead byte's value and uses 1 byte).
u16 kre_DecodeChar(const u8* pp_Text, u16 vp_Left, u16* pp_Code);
// One character of at most vp_Left bytes: the byte count used (1 to 3). A
// continuation byte where a lead is expected, a lead of 4 or more bytes, a
// missing continuation byte or a sequence cut by vp_Left give U+0020 and use 1 byte.
int UTF8DecodeOneChar(const u8* pp_In, u16* pp_Out, u16 vp_Left);
// Decodes at most vp_Length bytes (stopping at NUL) and at most 160 characters
// into pp_Out of vp_Capacity units, ends it with a 0 unit and returns the
// number of units. An invalid sequence gives its lead byte's value and uses 1
// byte. A length or capacity of 0 writes nothing.
inline constexpr u16 KRE_UTF8_MAX_CHARS = 160;
u16 UTF8Decode(const u8* pp_In, u16* pp_Out, u16 vp_Length, u16 vp_Capacity);
// In-place conversion of vp_Length bytes of UCS-2 units (high byte first) to
// UTF-8 ended by a 0 byte, in a buffer of vp_Capacity bytes; a length of 1 is
// one Latin-1 byte. Stops before a character that would not fit with the 0 byte.
void UTF8Encode(u8* pp_Text, u16 vp_Length, u16 vp_Capacity);
// The same conversion without the one-byte case; returns the UTF-8 bytes
// (without the 0 byte).
u16 ConvUCS2UTF8(u8* pp_Text, u16 vp_Length, u16 vp_Capacity);
// Number of characters in the first vp_Length bytes, at most 160.
u16 strlenutf8(const u8* pp_Text, u16 vp_Length);
// Shapes *pp_Length codes (stopping at a 0 code) into at most vp_Capacity
// glyph codes: Thai runs are rewritten into the presentation forms of the
// fonts (kre0comb.h), other codes copied; *pp_Length becomes the number written.
void kreGlyphRendering(u16* pp_Dst, u16 vp_Capacity, const u16* pp_Src, u16* pp_Length);
