// Bitmap drawers of the display driver: each draws a picture of one format
// into the calling task's working screen (clipped to the panel), and the
// run-length decoder of format 11.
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

// Bytes a band-organised bitmap of this size needs (planes: 1 or 2 per column).
inline u32 dsc0_BandBytes(s16 w, s16 h, u32 planes) {
  return static_cast<u32>((h + 7) / 8) * static_cast<u32>(w) * planes;
}
