// Drawing services of the display driver behind the engine's text: the refresh
// request to the screen process, combined glyphs and the fitting of a string
// to a width. The text records and the variables the text drawing reads are in
// kre_text.h, the UTF-8 decoding and glyph shaping in kre0utf8.h (the
// character library), which this header includes.
#pragma once

#include "basictypes.h"
#include "kre0comb.h"
#include "kre0utf8.h"
#include "kre_text.h"

// Asks the screen process for a refresh (MOBI_LCD_INVALID_REQ, transmitter 51).
void lk4_9LcdInvalidate(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u8 vp_Back, u8 vp_MainSub);
// While held, the refresh requests (lk4_9LcdInvalidate) are dropped: what is
// drawn stays in screen memory (the engine holds them while the display sleeps).
void lk4_HoldRefresh(bool vp_Hold);
bool lk4_RefreshHeld();

// Builds the glyph of the composed Thai cell at pp_Codes (vp_Left codes
// available) into pp_Out (KRE_COMBINED_MAX bytes): the first code's width,
// each glyph OR-ed in against its right edge (columns of a wider glyph left of
// the base are dropped: the fonts draw marks in a cell that ends where the base ends). Returns the codes used: 1 when
// no composed cell starts there (nothing built), 0 for no codes.
inline constexpr u16 KRE_COMBINED_MAX = 1024;
u8 kreGetCombinedFont(u8 vp_Size, u8 vp_Style, u8* pp_Out, const u16* pp_Codes, u16 vp_Left);
// Number of bytes of a UTF-8 string whose glyphs fit in the width (a Thai mark
// after a character takes no width, so a cell is never split).
u16 kreGetEnableNbChar(u16 vp_Width, u8 vp_Size, u8 vp_Style, const u8* pp_Utf8);
