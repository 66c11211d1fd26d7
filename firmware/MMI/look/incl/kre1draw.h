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

// Fills a rectangle of a screen memory (0..4) or a sliding strip (16..19),
// clipped to it; raster operation 1 inverts the pixels instead.
void dsc0_FillBox(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u16 vp_Colour, u16 vp_Rop, u8 vp_Screen);
// Copies the rectangle (right and bottom exclusive, clipped to the panel) of
// the calling task's working screen to the panel.
void lcd_InvalidateGraphicSub(s16 vp_Left, s16 vp_Top, s16 vp_Right, s16 vp_Bottom);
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
// Position and text style of the engine's display records (each declared with a
// message header in front of its fields, as the screen process's request carries them).
typedef struct st_Position {
  t_MsgHeader s_Header;
  u16 x, y, w, h;
} t_Position_t;
typedef struct st_kdxTextStyle {
  t_MsgHeader s_Header;
  u16 fontsize, fontstyle, fontmode, align, wrap, Weight;
} t_kdxTextStyle_t;
inline constexpr u16 KDX_ALIGN_LEFT = 0, KDX_ALIGN_CENTRE = 1, KDX_ALIGN_RIGHT = 2;
// Draws `length` bytes of a UTF-8 string from byte `start` in the area with the
// style (font size and style, alignment; wrapped onto the area's lines when
// `wrap` is set), into the calling task's working screen; returns the lines used.
u16 kdx_DisplayString(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Utf8, u16 vp_Start,
                      u16 vp_Length);
// Number of bytes of a UTF-8 string whose glyphs fit in the width (a Thai mark
// after a character takes no width, so a cell is never split).
u16 kreGetEnableNbChar(u16 vp_Width, u8 vp_Size, u8 vp_Style, const u8* pp_Utf8);

extern u16 SoftColor;
extern u16 gv_LcdTextColor;
extern u8 f_font;
inline constexpr u32 KRE_TEMP_IMAGE_SIZE = 32769;
extern u8 TempImage[KRE_TEMP_IMAGE_SIZE];
