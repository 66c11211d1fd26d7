// Bitmap drawers of the display driver: each draws a picture of one format
// (the header's version) into the calling task's working screen under a raster
// operation, and the decoders of the run-length and compressed formats.
//
// Every drawer clips the picture to the screen (also at negative positions)
// and reads the picture data only within the header's size: a picture whose
// size is too small for its width and height draws nothing.
//
//  1 one-colour bands, opaque: rop 0 copy, 1 and 7 ink black (no ink left),
//    2 no ink white, 3 no ink inverted, 4 inverse copy, 8 ink white,
//    25 the idle wallpaper composition against screen 3.
//  2 one-colour bands, ink only: rop 0 and 1 black, 4 white, 17 to 20 the
//    outline and shadow effects.
//  3 2-bit grey bands, opaque: rop 0 copy, 1 AND, 2 OR, 3 XOR, 4 mirrored level.
//  4, 5 as 3, with the white level transparent.
//  6 16-bit pixels (low byte first): see drawbitmapColor_v6.
//  7 one colour filling the box: rop 0 and 23 fill, 1 AND, 2 OR.
//  9 inverts the box.
// 10 8-bit RRRGGGBB pixels (0xFF white): rop 0, 6, 7, 8, 16, 21, 23.
// 11 run-length coded 16-bit pixels, 12 MF04 pictures: decoded, then as 6.
// Versions 0, 8 and 13 or more draw nothing; so does any other rop.
#pragma once

#include "basictypes.h"
#include "dsc0low.h"

// Raster operations the driver's own drawing uses.
inline constexpr u8 KRE_ROP_COPY = 0, KRE_ROP_AND = 1, KRE_ROP_OR = 2, KRE_ROP_XOR = 3, KRE_ROP_INVERSE = 4,
                    KRE_ROP_FIRST_KEY = 6, KRE_ROP_SET_ONLY = 7, KRE_ROP_INK_WHITE = 8, KRE_ROP_SCREEN0_BLACK = 9,
                    KRE_ROP_BLACK_ONLY = 16, KRE_ROP_ONE_COLOUR = 21, KRE_ROP_NATIVE = 22, KRE_ROP_FILL_FIRST = 23,
                    KRE_ROP_IDLE_LAYER = 24, KRE_ROP_WALLPAPER = 25, KRE_ROP_IDLE_LAYER_NATIVE = 26,
                    KRE_ROP_SKIP_RED = 35, KRE_ROP_SKIP_BLACK = 36, KRE_ROP_WHITEN = 37, KRE_ROP_COPY2 = 39;
// Colours with a fixed meaning: the transparent magenta of 16-bit pictures and
// the key colour of the idle screen's text layer (screen 3) where it has no text.
inline constexpr u16 KRE_COLOUR_TRANSPARENT = 0xF81F, KRE_COLOUR_KEY = 0x07E0;
// Grey levels of the 2-bit formats, by (plane A, plane B).
inline constexpr u16 KRE_GREY_LIGHT = 0xC618, KRE_GREY_DARK = 0x8410;

void drawbitmapColor_v1(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v2(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v3(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v4(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
// 16-bit pixels. rop 0 and 39: magenta (0xF81F) transparent; 6: the first
// pixel's colour transparent; 7: white and magenta transparent; 8: only black
// pixels, drawn white; 9: white where screen 0 is black, else the picture;
// 16: only black pixels; 21: white drawn in the one-colour text colour;
// 22: opaque, pixels in the processor's byte order; 23: the box filled with the
// first pixel; 24: the picture where screen 3 has the key colour, else screen
// 3; 25: the whole screen rebuilt from screen 3 with the picture as 24 (where
// screen 3 has the key colour outside the picture: white on the light skin,
// black on the dark one); 26: as 24 in the processor's byte order; 35: red
// transparent; 36: black transparent; 37: non-white pixels make the screen white.
void drawbitmapColor_v6(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v7(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v9(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v10(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_TMIHiF(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void drawbitmapColor_v12(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);

// Colour of one RRRGGGBB byte of format 10.
inline u16 kre_Colour332(u8 c) {
  return c == 0xFF ? u16{0xFFFF} : static_cast<u16>((c & 0xE0) << 8 | (c & 0x1C) << 6 | (c & 0x03) << 3);
}

// Output of the decoders of formats 11 and 12 (one screen of 16-bit pixels) and
// the work area of the format-12 decoder; reused by every drawing.
inline constexpr u32 KRE_DECODED_IMAGE_SIZE = 32768, KRE_MEMPOOL_SIZE = 40000;
extern u8 Decoded_Image[KRE_DECODED_IMAGE_SIZE];
extern u8 mempool[KRE_MEMPOOL_SIZE];
// The skin setting (0 dark skin, non-zero light skin) and the colour of
// one-colour text (the first pixel of FontBitmapOneColor's data, low byte first).
extern u8 LcdPattern;
extern Bitmap_t FontBitmapOneColor;
void dsc0_SetOneColour(u16 vp_Colour);

// Run-length pictures (format 11): a header of the run data's byte length and
// the pixel count (each two bytes, low first) and a marker unit, then the run
// data: 2-byte units, each one pixel, except the marker, which is followed by
// a count (low byte first) and the pixel repeated count times. Decodes into at
// most vp_Capacity bytes (output stops there); returns the bytes written, 0
// when the run data lies beyond the picture's size or a run is cut short. The
// drawer draws only a picture that decodes to exactly width x height pixels.
inline constexpr u32 KRE_RLE_HEADER = 6;
u32 kreRleDecode(u8* pp_Out, u32 vp_Capacity, const u8* pp_In, u32 vp_Size);
// Decodes a run-length picture of vp_Size bytes into Decoded_Image (at most
// its 32,768 bytes); 1 when it gave width x height pixels, else 0.
u8 RLEDecoder(u8* pp_Decoded, const u8* pp_Input, u32 vp_Size, s16 vp_Width, s16 vp_Height);

// Bytes a band-organised bitmap of this size needs (planes: 1 or 2 per column).
inline u32 dsc0_BandBytes(s16 w, s16 h, u32 planes) {
  return static_cast<u32>((h + 7) / 8) * static_cast<u32>(w) * planes;
}
