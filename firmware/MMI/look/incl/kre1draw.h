// Drawing services of the user-interface engine used by the display driver:
// the pixel drawers of the bitmap formats, the box fill, the copy of a
// rectangle of the working screen to the panel, the refresh request to the
// screen process, UTF-8 decoding and glyph shaping, combined glyphs, and the
// engine variables the text drawing reads.
//
// Raster operations of the one-colour formats (1, 2, 9): 0 set pixels black and
// clear pixels white (format 2: clear pixels left), 2 set pixels black only,
// 4 set pixels white and clear pixels black (format 2: clear pixels left),
// 7 set pixels black only; 17 to 20 the outline and shadow effects of the
// glyph drawing (transparent formats only). Format 6 skips magenta pixels
// (0xF81F) under raster operation 21 and copies every pixel otherwise.
#pragma once

#include "basictypes.h"
#include "dsc0low.h"
#include "kre_text.h"
#include "rtkgener.h"

inline constexpr u8 KRE_ROP_COPY = 0, KRE_ROP_OR = 2, KRE_ROP_INVERSE = 4, KRE_ROP_SET_ONLY = 7,
                    KRE_ROP_SKIP_MAGENTA = 21;

void drawbitmapColor_v1(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v2(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v3(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v4(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v6(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v7(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v9(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v10(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_TMIHiF(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v12(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);

// Run-length pictures (format 11): a header of the run data's byte length and
// the pixel count (each two bytes, low first) and a marker unit, then the run
// data: 2-byte units, each one pixel, except the marker, which is followed by
// a count (low byte first) and the pixel repeated count times. Decodes into at
// most vp_Capacity bytes (output stops there); returns the bytes written, 0
// when the run data lies beyond the picture's size or a run is cut short. The
// drawer draws only a picture that decodes to exactly width x height pixels.
inline constexpr u32 KRE_RLE_HEADER = 6;
u32 kreRleDecode(u8* pp_Out, u32 vp_Capacity, const u8* pp_In, u32 vp_Size);

// dsc0_FillBox, lcd_InvalidateGraphicSub: kre_text.h.
// Asks the screen process for a refresh (MOBI_LCD_INVALID_REQ, transmitter 51).
void lk4_9LcdInvalidate(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u8 vp_Back, u8 vp_MainSub);

// Decodes at most vp_Length bytes of UTF-8 (stopping at NUL) into at most
// vp_Capacity codes; a 4-byte sequence or a malformed byte gives '?'. Returns
// the number of codes written.
u16 UTF8Decode(const u8* pp_Utf8, u16* pp_Dst, u16 vp_Length, u16 vp_Capacity);
// Shapes *pp_Length codes (stopping at a 0 code) into at most vp_Capacity
// glyph codes: Thai runs are rewritten into the presentation forms of the
// fonts (kre0comb.h), other codes copied; *pp_Length becomes the number written.
void kreGlyphRendering(u16* pp_Dst, u16 vp_Capacity, const u16* pp_Src, u16* pp_Length);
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

// The text records, kdx_DisplayString and the variables the text drawing reads: kre_text.h.
