// Bitmap drawers of the display driver (see dsc0bitmap.h).
#include "dsc0bitmap.h"

#include <cstring>

#include "kre1draw.h"
#include "micdec.h"

namespace {

// The calling task's working screen, or null when it names no screen memory.
u16* kre_Target() {
  u8 s = lcd_GetWorkingScreen();
  return s < DSC_NB_SCREEN ? vScreenMem[s] : nullptr;
}

inline void kre_Put(u16* pp_Screen, s32 x, s32 y, u16 v) {
  if (x >= 0 && y >= 0 && x < LCD_WIDTH && y < LCD_HEIGHT) pp_Screen[y * LCD_WIDTH + x] = v;
}

bool kre_Usable(const Bitmap_t& b, u32 vp_Needed) {
  return b.bitmap != nullptr && b.width > 0 && b.height > 0 && b.size >= vp_Needed;
}

// One-colour band bitmap; `back` < 0 leaves clear pixels.
void kre_DrawBands(s16 x, s16 y, const Bitmap_t& b, u16 fore, s32 back) {
  u16* p = kre_Target();
  if (!p || !kre_Usable(b, dsc0_BandBytes(b.width, b.height, 1))) return;
  for (s32 r = 0; r < b.height; ++r) {
    const u8* band = b.bitmap + (r / 8) * b.width;
    const u8 mask = static_cast<u8>(1u << (r % 8));
    for (s32 c = 0; c < b.width; ++c) {
      if (band[c] & mask)
        kre_Put(p, x + c, y + r, fore);
      else if (back >= 0)
        kre_Put(p, x + c, y + r, static_cast<u16>(back));
    }
  }
}

// Effects of the glyph drawing, for glyph bitmaps given band by band.
bool kre_Effect(s16 x, s16 y, const Bitmap_t& b, u8 vp_Rop, bool vp_TwoBit) {
  if (vp_Rop < DSC_ROP_OUTLINE_WHITE || vp_Rop > DSC_ROP_SHADOW_BLACK) return false;
  // dsc0_DrawFont reads a width byte in front of the bands.
  u8 a_Glyph[KRE_COMBINED_MAX];
  const u32 n = dsc0_BandBytes(b.width, b.height, vp_TwoBit ? 2 : 1);
  if (b.width > 255 || n + 1 > sizeof a_Glyph || !kre_Usable(b, n)) return true;
  a_Glyph[0] = static_cast<u8>(b.width);
  std::memcpy(a_Glyph + 1, b.bitmap, n);
  const u8 h = static_cast<u8>(b.height);
  if (vp_TwoBit)
    dsc0_DrawFont4G(x, y, a_Glyph, h, DSC_BLACK, vp_Rop, lcd_GetWorkingScreen());
  else
    dsc0_DrawFont(x, y, a_Glyph, h, DSC_BLACK, vp_Rop, lcd_GetWorkingScreen());
  return true;
}

void kre_Draw2Bit(s16 x, s16 y, const Bitmap_t& b, s32 back) {
  u16* p = kre_Target();
  if (!p || !kre_Usable(b, dsc0_BandBytes(b.width, b.height, 2))) return;
  for (s32 r = 0; r < b.height; ++r) {
    const u8* band = b.bitmap + (r / 8) * b.width * 2;
    const u8 mask = static_cast<u8>(1u << (r % 8));
    for (s32 c = 0; c < b.width; ++c) {
      const bool a = band[2 * c] & mask, e = band[2 * c + 1] & mask;
      if (a && e)
        kre_Put(p, x + c, y + r, DSC_BLACK);
      else if (a || e)
        kre_Put(p, x + c, y + r, DSC_BLACK | DSC_LIGHT_EDGE);
      else if (back >= 0)
        kre_Put(p, x + c, y + r, static_cast<u16>(back));
    }
  }
}

// 16-bit pixels stored low byte first.
void kre_Draw16(s16 x, s16 y, s16 w, s16 h, const u8* pp_Pixels, bool vp_SkipMagenta) {
  u16* p = kre_Target();
  if (!p) return;
  for (s32 r = 0; r < h; ++r) {
    for (s32 c = 0; c < w; ++c) {
      const u8* q = pp_Pixels + 2 * (r * w + c);
      const u16 v = static_cast<u16>(q[0] | q[1] << 8);
      if (vp_SkipMagenta && v == DSC_TRANSPARENT) continue;
      kre_Put(p, x + c, y + r, v);
    }
  }
}

}  // namespace

void drawbitmapColor_v1(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  switch (rop) {
    case KRE_ROP_COPY:
      kre_DrawBands(x, y, b, DSC_BLACK, DSC_WHITE);
      break;
    case KRE_ROP_OR:
    case KRE_ROP_SET_ONLY:
      kre_DrawBands(x, y, b, DSC_BLACK, -1);
      break;
    case KRE_ROP_INVERSE:
      kre_DrawBands(x, y, b, DSC_WHITE, DSC_BLACK);
      break;
    default:
      break;  // the effects need a transparent format
  }
}

void drawbitmapColor_v2(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (kre_Effect(x, y, b, rop, false)) return;
  kre_DrawBands(x, y, b, rop == KRE_ROP_INVERSE ? DSC_WHITE : DSC_BLACK, -1);
}

void drawbitmapColor_v3(s16 x, s16 y, Bitmap_t b, u8, u32) { kre_Draw2Bit(x, y, b, DSC_WHITE); }

void drawbitmapColor_v4(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (kre_Effect(x, y, b, rop, true)) return;
  kre_Draw2Bit(x, y, b, -1);
}

void drawbitmapColor_v6(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (!kre_Usable(b, static_cast<u32>(b.width) * static_cast<u32>(b.height) * 2)) return;
  kre_Draw16(x, y, b.width, b.height, b.bitmap, rop == KRE_ROP_SKIP_MAGENTA);
}

void drawbitmapColor_v7(s16 x, s16 y, Bitmap_t b, u8, u32) {
  u16* p = kre_Target();
  if (!p || !kre_Usable(b, sizeof(u16))) return;
  u16 v;
  std::memcpy(&v, b.bitmap, sizeof v);
  for (s32 r = 0; r < b.height; ++r)
    for (s32 c = 0; c < b.width; ++c) kre_Put(p, x + c, y + r, v);
}

void drawbitmapColor_v9(s16 x, s16 y, Bitmap_t b, u8, u32) { kre_DrawBands(x, y, b, DSC_WHITE, DSC_BLACK); }

// 8-bit colour: RGB 3-3-2 per pixel.
void drawbitmapColor_v10(s16 x, s16 y, Bitmap_t b, u8, u32) {
  u16* p = kre_Target();
  if (!p || !kre_Usable(b, static_cast<u32>(b.width) * static_cast<u32>(b.height))) return;
  for (s32 r = 0; r < b.height; ++r)
    for (s32 c = 0; c < b.width; ++c) {
      const u8 v = b.bitmap[r * b.width + c];
      const u16 red = static_cast<u16>((v >> 5) * 31 / 7), green = static_cast<u16>(((v >> 2) & 7) * 63 / 7),
                blue = static_cast<u16>((v & 3) * 31 / 3);
      kre_Put(p, x + c, y + r, static_cast<u16>(red << 11 | green << 5 | blue));
    }
}

// Run-length picture: decoded into 16-bit pixels on the caller's stack and
// drawn as a 16-bit bitmap with the same header fields and raster operation.
void drawbitmapColor_TMIHiF(s16 x, s16 y, Bitmap_t b, u8 rop, u32 extra) {
  if (b.bitmap == nullptr || b.width <= 0 || b.height <= 0) return;
  const u32 v_Pixels = static_cast<u32>(b.width) * static_cast<u32>(b.height);
  if (v_Pixels > u32{LCD_WIDTH} * LCD_HEIGHT) return;
  u8 a_Decoded[LCD_WIDTH * LCD_HEIGHT * 2];
  if (kreRleDecode(a_Decoded, v_Pixels * 2, b.bitmap, b.size) != v_Pixels * 2) return;
  Bitmap_t s_Image = b;
  s_Image.size = v_Pixels * 2;
  s_Image.version = BITMAP_16BIT_COLOR;
  s_Image.bitmap = a_Decoded;
  drawbitmapColor_v6(x, y, s_Image, rop, extra);
}

u32 kreRleDecode(u8* out, u32 cap, const u8* in, u32 size) {
  if (out == nullptr || in == nullptr || size < KRE_RLE_HEADER) return 0;
  const u32 v_Length = static_cast<u32>(in[0] | in[1] << 8);
  if (v_Length > size - KRE_RLE_HEADER) return 0;  // run data beyond the picture
  const u8* p = in + KRE_RLE_HEADER;
  const u8 m0 = in[4], m1 = in[5];
  u32 n = 0;
  for (u32 i = 0; i + 1 < v_Length && n < cap;) {
    if (p[i] != m0 || p[i + 1] != m1) {
      out[n] = p[i];
      out[n + 1] = p[i + 1];
      n += 2;
      i += 2;
      continue;
    }
    if (i + 6 > v_Length) return 0;  // a run cut short
    const u32 v_Count = static_cast<u32>(p[i + 2] | p[i + 3] << 8);
    for (u32 k = 0; k < v_Count && n < cap; ++k) {
      out[n] = p[i + 4];
      out[n + 1] = p[i + 5];
      n += 2;
    }
    i += 6;
  }
  return n;
}

// MF04 picture: decoded into RGB565 and drawn as a 16-bit bitmap. A picture
// that does not decode draws nothing.
void drawbitmapColor_v12(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (b.bitmap == nullptr) return;
  u16 w = 0, h = 0;
  if (fastmicgetinfo(b.bitmap, b.size, &w, &h) != MIC_OK || w == 0 || h == 0 || w > LCD_WIDTH || h > LCD_HEIGHT) return;
  static_assert(MIC_BMP_OFFSET + LCD_WIDTH * LCD_HEIGHT <= 20000);
  u8 a_Work[MIC_BMP_OFFSET + LCD_WIDTH * LCD_HEIGHT];
  u8 a_Frame[LCD_WIDTH * LCD_HEIGHT * 2];
  const t_MicSource s_Src = {b.bitmap, b.size, 0, 0};
  const t_MicTarget s_Dst = {a_Frame, sizeof a_Frame, w, h};
  if (MicFastDecode(&s_Src, &s_Dst, a_Work, sizeof a_Work, MIC_FORMAT_565) != MIC_OK) return;
  kre_Draw16(x, y, static_cast<s16>(w), static_cast<s16>(h), a_Frame, rop == KRE_ROP_SKIP_MAGENTA);
}
