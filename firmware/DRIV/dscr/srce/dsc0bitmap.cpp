// Bitmap drawers of the display driver (see dsc0bitmap.h).
#include "dsc0bitmap.h"

#include <cstring>

#include "micdec.h"

// Draws pictures of several pixel formats into the screen memory that the calling task has
// selected. The drawers clip the picture to the screen with kre_Area and then run a pixel loop
// chosen by the raster operation; an unknown operation draws nothing. Compressed pictures are
// first unpacked into Decoded_Image and then drawn as 16-bit pictures by drawbitmapColor_v6.
// Decoded_Image, mempool and the text colour are single shared objects, so one decoding draw has
// to end before the next begins.
u8 Decoded_Image[KRE_DECODED_IMAGE_SIZE];
u8 mempool[KRE_MEMPOOL_SIZE];
// Colour of the bare background in the 16-bit wallpaper operation: non-zero gives white, zero
// gives black.
u8 LcdPattern;
namespace {
// Low byte first, the order in which the drawers read it back. FontBitmapOneColor points at these
// same two bytes, so dsc0_SetOneColour changes that picture as well as the text colour of
// KRE_ROP_ONE_COLOUR.
u8 a_dsc0_OneColour[2] = {0x00, 0x00};
}
Bitmap_t FontBitmapOneColor = {1, 1, sizeof a_dsc0_OneColour, BMP_SIZE_16_COLOR, BITMAP_1COLOR, a_dsc0_OneColour};

void dsc0_SetOneColour(u16 c) {
  a_dsc0_OneColour[0] = static_cast<u8>(c);
  a_dsc0_OneColour[1] = static_cast<u8>(c >> 8);
}

namespace {

// The drawn part of a picture at (x, y) on the working screen: picture columns
// c0..c1-1 and rows r0..r1-1 (the rest lies outside the screen).
struct t_Area {
  u16* scr;
  s32 x, y, c0, c1, r0, r1;
  // Takes picture coordinates; they stay on the screen only within c0..c1-1 and r0..r1-1.
  u16& at(s32 r, s32 c) const { return scr[(y + r) * LCD_WIDTH + x + c]; }
  // Takes screen coordinates, unlike at().
  bool inside(s32 sx, s32 sy) const { return sx >= x + c0 && sx < x + c1 && sy >= y + r0 && sy < y + r1; }
};

// Clips the picture to the screen; false means nothing is left to draw or no valid screen is
// selected, and then the area may be unset. With x = -5 and w = 20 the drawn columns are 5..19;
// with x = LCD_WIDTH - 8 they are 0..7.
bool kre_Area(s16 x, s16 y, s32 w, s32 h, t_Area* a) {
  const u8 s = lcd_GetWorkingScreen();
  if (s >= DSC_NB_SCREEN || w <= 0 || h <= 0) return false;
  a->scr = vScreenMem[s];
  a->x = x;
  a->y = y;
  a->c0 = x < 0 ? -x : 0;
  a->c1 = w < LCD_WIDTH - x ? w : LCD_WIDTH - x;
  a->r0 = y < 0 ? -y : 0;
  a->r1 = h < LCD_HEIGHT - y ? h : LCD_HEIGHT - y;
  return a->c0 < a->c1 && a->r0 < a->r1;
}

// Runs f(pixel, row, column) over the drawn part; each raster operation has
// its own loop through its own f.
template <class F>
void kre_Each(const t_Area& a, F f) {
  for (s32 r = a.r0; r < a.r1; ++r) {
    // For a negative x this points left of the row, and c0 makes up for it: with x = -5 the loop
    // starts at c = 5, which is screen column 0.
    u16* row = a.scr + (a.y + r) * LCD_WIDTH + a.x;
    for (s32 c = a.c0; c < a.c1; ++c) f(row[c], r, c);
  }
}

// The drawers index the data without further checks, so vp_Needed has to cover the whole picture,
// including the parts that clipping removes.
bool kre_Usable(const Bitmap_t& b, u32 vp_Needed) {
  return b.bitmap != nullptr && b.width > 0 && b.height > 0 && b.size >= vp_Needed;
}
u32 kre_Pixels(const Bitmap_t& b) { return static_cast<u32>(b.width) * static_cast<u32>(b.height); }

// Ink bit of a one-colour band picture.
struct t_Bands {
  const u8* p;
  s32 w;
  // One byte holds eight pixels of a column, the top one in bit 0. In a picture 16 wide, row 10
  // and column 3 give byte 1 * 16 + 3 = 19, bit 2.
  bool operator()(s32 r, s32 c) const { return (p[(r >> 3) * w + c] >> (r & 7)) & 1; }
};

// Sets the ink pixels only and leaves the rest of the screen as it is. The data length is not
// tested here; the caller must have done so with kre_Usable.
void kre_Ink(s16 x, s16 y, const Bitmap_t& b, u16 colour) {
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  const t_Bands ink{b.bitmap, b.width};
  kre_Each(a, [&](u16& q, s32 r, s32 c) {
    if (ink(r, c)) q = colour;
  });
}

// Copies screen 3's rows r0..r1-1 over the whole width, the key colour white.
void kre_IdleRows(u16* scr, s32 r0, s32 r1) {
  const u16* s3 = vScreenMem[3];
  for (s32 r = r0; r < r1; ++r)
    for (s32 c = 0; c < LCD_WIDTH; ++c) {
      const u16 v = s3[r * LCD_WIDTH + c];
      scr[r * LCD_WIDTH + c] = v == KRE_COLOUR_KEY ? DSC_WHITE : v;
    }
}

// Wallpaper composition: the body of the screen (rows 14 to 110) rebuilt from
// the idle text layer with the picture set in where the layer has no text.
constexpr s32 KRE_BODY_TOP = 14, KRE_BODY_END = 111;
void kre_Wallpaper(const t_Area& a, const t_Bands& ink) {
  // A picture in screen rows 20..59 gives top = 20 and end = 60, so rows 14..19 and 60..110 come
  // from the idle layer alone and the loop below fills the rows between.
  const s32 top = a.y + a.r0, end = a.y + a.r1;
  if (top > KRE_BODY_TOP) kre_IdleRows(a.scr, KRE_BODY_TOP, top < KRE_BODY_END ? top : KRE_BODY_END);
  if (end < KRE_BODY_END) kre_IdleRows(a.scr, end > KRE_BODY_TOP ? end : KRE_BODY_TOP, KRE_BODY_END);
  const u16* s3 = vScreenMem[3];
  for (s32 r = a.r0; r < a.r1; ++r) {
    const s32 sy = a.y + r;
    // The full screen width is rebuilt, not just the picture's columns, so that nothing of an
    // earlier drawing remains beside the picture.
    for (s32 sx = 0; sx < LCD_WIDTH; ++sx) {
      const u16 v = s3[sy * LCD_WIDTH + sx];
      u16& q = a.scr[sy * LCD_WIDTH + sx];
      if (v != KRE_COLOUR_KEY)
        q = v;
      else if (sx >= a.x + a.c0 && sx < a.x + a.c1)
        q = ink(r, sx - a.x) ? DSC_BLACK : DSC_WHITE;
      else
        q = DSC_WHITE;
    }
  }
}

// 2-bit grey pictures; vp_KeepWhite leaves the white level untouched.
void kre_Grey(s16 x, s16 y, const Bitmap_t& b, u8 rop, bool vp_KeepWhite) {
  if (!kre_Usable(b, dsc0_BandBytes(b.width, b.height, 2))) return;
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  static constexpr u16 a_Level[4] = {DSC_WHITE, KRE_GREY_LIGHT, KRE_GREY_DARK, DSC_BLACK};
  const u8* p = b.bitmap;
  const s32 w = b.width;
  auto level = [p, w](s32 r, s32 c) {
    // Each column of a band takes two bytes, the first with the high bit of the level and the
    // second with the low bit. In a picture 10 wide, row 9 and column 3 use bytes 26 and 27, bit
    // 1.
    const u8* e = p + (r >> 3) * w * 2 + 2 * c;
    return ((e[0] >> (r & 7)) & 1) << 1 | ((e[1] >> (r & 7)) & 1);
  };
  auto run = [&](auto op) {
    kre_Each(a, [&](u16& q, s32 r, s32 c) {
      const s32 l = level(r, c);
      // The test is on the level in the picture, not on the resulting colour: with KRE_ROP_INVERSE
      // and vp_KeepWhite, level 0 is still the one left out.
      if (!vp_KeepWhite || l != 0) op(q, l);
    });
  };
  switch (rop) {
    case KRE_ROP_COPY:
      run([](u16& q, s32 l) { q = a_Level[l]; });
      break;
    case KRE_ROP_AND:
      run([](u16& q, s32 l) { q &= a_Level[l]; });
      break;
    case KRE_ROP_OR:
      run([](u16& q, s32 l) { q |= a_Level[l]; });
      break;
    case KRE_ROP_XOR:
      run([](u16& q, s32 l) { q ^= a_Level[l]; });
      break;
    case KRE_ROP_INVERSE:
      // Mirrors the scale: level 0 becomes black and level 1 becomes dark grey.
      run([](u16& q, s32 l) { q = a_Level[3 - l]; });
      break;
    default:
      break;
  }
}

}  // namespace

void drawbitmapColor_v1(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (!kre_Usable(b, dsc0_BandBytes(b.width, b.height, 1))) return;
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  const t_Bands ink{b.bitmap, b.width};
  switch (rop) {
    case KRE_ROP_COPY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) { q = ink(r, c) ? DSC_BLACK : DSC_WHITE; });
      break;
    // In the AND, OR and XOR cases ink acts as all zero bits and the rest as all one bits. AND
    // therefore changes just the ink, while OR and XOR change just the pixels without ink.
    case KRE_ROP_AND:
    case KRE_ROP_SET_ONLY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (ink(r, c)) q = DSC_BLACK;
      });
      break;
    case KRE_ROP_OR:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (!ink(r, c)) q = DSC_WHITE;
      });
      break;
    case KRE_ROP_XOR:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (!ink(r, c)) q = static_cast<u16>(~q);
      });
      break;
    case KRE_ROP_INVERSE:
      kre_Each(a, [&](u16& q, s32 r, s32 c) { q = ink(r, c) ? DSC_WHITE : DSC_BLACK; });
      break;
    case KRE_ROP_INK_WHITE:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (ink(r, c)) q = DSC_WHITE;
      });
      break;
    case KRE_ROP_WALLPAPER:
      kre_Wallpaper(a, ink);
      break;
    default:
      break;
  }
}

void drawbitmapColor_v2(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (!kre_Usable(b, dsc0_BandBytes(b.width, b.height, 1))) return;
  // The eight neighbours of the outline, in drawing order.
  static constexpr s8 a_Around[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
  auto outline = [&](u16 ring, u16 letter) {
    for (const auto& d : a_Around) {
      // At the left edge the copies shifted left are left out, and at the top edge those shifted
      // up. At (0, 0) three of the eight remain: below, below right and right.
      if ((d[0] < 0 && x == 0) || (d[1] < 0 && y == 0)) continue;
      kre_Ink(static_cast<s16>(x + d[0]), static_cast<s16>(y + d[1]), b, ring);
    }
    // The letter goes last because the ring copies also cover parts of its own pixels.
    kre_Ink(x, y, b, letter);
  };
  auto shadow = [&](u16 shade, u16 letter) {
    // The shade lies one pixel right and down and must come before the letter, which would
    // otherwise be partly covered.
    kre_Ink(static_cast<s16>(x + 1), static_cast<s16>(y + 1), b, shade);
    kre_Ink(x, y, b, letter);
  };
  switch (rop) {
    case KRE_ROP_COPY:
    case KRE_ROP_AND:
      kre_Ink(x, y, b, DSC_BLACK);
      break;
    case KRE_ROP_INVERSE:
      kre_Ink(x, y, b, DSC_WHITE);
      break;
    case DSC_ROP_OUTLINE_WHITE:
      outline(DSC_WHITE, DSC_BLACK);
      break;
    case DSC_ROP_OUTLINE_BLACK:
      outline(DSC_BLACK, DSC_WHITE);
      break;
    case DSC_ROP_SHADOW:
      shadow(DSC_WHITE, DSC_BLACK);
      break;
    case DSC_ROP_SHADOW_BLACK:
      shadow(DSC_BLACK, DSC_WHITE);
      break;
    default:
      break;
  }
}

void drawbitmapColor_v3(s16 x, s16 y, Bitmap_t b, u8 rop, u32) { kre_Grey(x, y, b, rop, false); }

void drawbitmapColor_v4(s16 x, s16 y, Bitmap_t b, u8 rop, u32) { kre_Grey(x, y, b, rop, true); }

void drawbitmapColor_v6(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (!kre_Usable(b, kre_Pixels(b) * 2)) return;
  t_Area a;
  const bool v_Visible = kre_Area(x, y, b.width, b.height, &a);
  // The wallpaper operation goes on even with the picture wholly outside, because it rebuilds the
  // entire screen from the idle layer.
  if (!v_Visible && rop != KRE_ROP_WALLPAPER) return;
  const u8* p = b.bitmap;
  const s32 w = b.width;
  // Puts the pixel together from single bytes, low byte first, so neither the address alignment
  // nor the processor's byte order matters.
  auto px = [p, w](s32 r, s32 c) {
    const u8* q = p + 2 * (r * w + c);
    return static_cast<u16>(q[0] | q[1] << 8);
  };
  auto native = [p, w](s32 r, s32 c) {
    u16 v;
    // Reads the pixel in the processor's own byte order; memcpy is used because the picture data
    // may start at an odd address.
    std::memcpy(&v, p + 2 * (r * w + c), sizeof v);
    return v;
  };
  // Taken from the picture's own corner, even when clipping hides that corner.
  const u16 first = px(0, 0);
  // The picture except the pixels equal to one colour.
  auto skip = [&](u16 key) {
    kre_Each(a, [&](u16& q, s32 r, s32 c) {
      const u16 v = px(r, c);
      if (v != key) q = v;
    });
  };
  const u16* s3 = vScreenMem[3];
  const u16* s0 = vScreenMem[0];
  // Screen 3 lies on top: its pixels win, and the picture shows only where that layer holds the
  // key colour. The read argument selects the byte order of the picture.
  auto idle = [&](auto read) {
    kre_Each(a, [&](u16& q, s32 r, s32 c) {
      const u16 v = s3[(a.y + r) * LCD_WIDTH + a.x + c];
      q = v == KRE_COLOUR_KEY ? read(r, c) : v;
    });
  };
  switch (rop) {
    case KRE_ROP_COPY:
    case KRE_ROP_COPY2:
      skip(KRE_COLOUR_TRANSPARENT);
      break;
    case KRE_ROP_FIRST_KEY:
      skip(first);
      break;
    case KRE_ROP_SET_ONLY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        const u16 v = px(r, c);
        if (v != DSC_WHITE && v != KRE_COLOUR_TRANSPARENT) q = v;
      });
      break;
    case KRE_ROP_INK_WHITE:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (px(r, c) == DSC_BLACK) q = DSC_WHITE;
      });
      break;
    case KRE_ROP_SCREEN0_BLACK:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        // Uses screen 0 as a mask: where it is black the result is white, elsewhere the picture is
        // copied.
        q = s0[(a.y + r) * LCD_WIDTH + a.x + c] == DSC_BLACK ? DSC_WHITE : px(r, c);
      });
      break;
    case KRE_ROP_BLACK_ONLY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (px(r, c) == DSC_BLACK) q = DSC_BLACK;
      });
      break;
    case KRE_ROP_ONE_COLOUR: {
      const u16 v_Text = static_cast<u16>(a_dsc0_OneColour[0] | a_dsc0_OneColour[1] << 8);
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        const u16 v = px(r, c);
        q = v == DSC_WHITE ? v_Text : v;
      });
      break;
    }
    case KRE_ROP_NATIVE:
      kre_Each(a, [&](u16& q, s32 r, s32 c) { q = native(r, c); });
      break;
    case KRE_ROP_FILL_FIRST:
      kre_Each(a, [&](u16& q, s32, s32) { q = first; });
      break;
    case KRE_ROP_IDLE_LAYER:
      idle(px);
      break;
    case KRE_ROP_IDLE_LAYER_NATIVE:
      idle(native);
      break;
    case KRE_ROP_WALLPAPER: {
      // The screen is looked up again because kre_Area may have failed before it filled in the
      // area.
      const u8 s = lcd_GetWorkingScreen();
      if (s >= DSC_NB_SCREEN) return;
      u16* scr = vScreenMem[s];
      const u16 v_None = LcdPattern ? DSC_WHITE : DSC_BLACK;
      for (s32 sy = 0; sy < LCD_HEIGHT; ++sy)
        for (s32 sx = 0; sx < LCD_WIDTH; ++sx) {
          const u16 v = s3[sy * LCD_WIDTH + sx];
          // v_Visible has to be tested first, since the area's fields may be unset without it. The
          // result also keeps px from reading outside the picture.
          const bool in = v_Visible && a.inside(sx, sy);
          scr[sy * LCD_WIDTH + sx] = v != KRE_COLOUR_KEY ? v : in ? px(sy - a.y, sx - a.x) : v_None;
        }
      break;
    }
    case KRE_ROP_SKIP_RED:
      skip(DSC_RED);
      break;
    case KRE_ROP_SKIP_BLACK:
      skip(DSC_BLACK);
      break;
    case KRE_ROP_WHITEN:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (px(r, c) != DSC_WHITE) q = DSC_WHITE;
      });
      break;
    default:
      break;
  }
}

void drawbitmapColor_v7(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  // One pixel is enough for a fill of any width and height, so two bytes of data are required
  // rather than the full picture size.
  if (!kre_Usable(b, sizeof(u16))) return;
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  const u16 v = static_cast<u16>(b.bitmap[0] | b.bitmap[1] << 8);
  switch (rop) {
    case KRE_ROP_COPY:
    case KRE_ROP_FILL_FIRST:
      kre_Each(a, [v](u16& q, s32, s32) { q = v; });
      break;
    case KRE_ROP_AND:
      kre_Each(a, [v](u16& q, s32, s32) { q &= v; });
      break;
    case KRE_ROP_OR:
      kre_Each(a, [v](u16& q, s32, s32) { q |= v; });
      break;
    default:
      break;
  }
}

void drawbitmapColor_v9(s16 x, s16 y, Bitmap_t b, u8, u32) {
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  // Inverts every bit, 0x1234 becoming 0xEDCB, so a second call at the same place restores the
  // screen. Only the width and height of the picture are used, which is why its data is not
  // checked.
  kre_Each(a, [](u16& q, s32, s32) { q = static_cast<u16>(0xFFFF - q); });
}

void drawbitmapColor_v10(s16 x, s16 y, Bitmap_t b, u8 rop, u32) {
  if (!kre_Usable(b, kre_Pixels(b))) return;
  t_Area a;
  if (!kre_Area(x, y, b.width, b.height, &a)) return;
  const u8* p = b.bitmap;
  const s32 w = b.width;
  auto byte = [p, w](s32 r, s32 c) { return p[r * w + c]; };
  const u16 first = kre_Colour332(p[0]);
  switch (rop) {
    case KRE_ROP_COPY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) { q = kre_Colour332(byte(r, c)); });
      break;
    case KRE_ROP_FIRST_KEY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        const u16 v = kre_Colour332(byte(r, c));
        // The comparison is made after conversion to 16 bits, so the key is a colour and not a
        // byte value.
        if (v != first) q = v;
      });
      break;
    case KRE_ROP_SET_ONLY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        // The byte 0xFF marks a pixel that is left alone; the test is on the raw byte, before
        // conversion.
        if (byte(r, c) != 0xFF) q = kre_Colour332(byte(r, c));
      });
      break;
    case KRE_ROP_INK_WHITE:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (byte(r, c) == 0) q = DSC_WHITE;
      });
      break;
    case KRE_ROP_BLACK_ONLY:
      kre_Each(a, [&](u16& q, s32 r, s32 c) {
        if (byte(r, c) == 0) q = DSC_BLACK;
      });
      break;
    case KRE_ROP_ONE_COLOUR: {
      const u16 v_Text = static_cast<u16>(a_dsc0_OneColour[0] | a_dsc0_OneColour[1] << 8);
      kre_Each(a, [&](u16& q, s32 r, s32 c) { q = byte(r, c) == 0xFF ? v_Text : kre_Colour332(byte(r, c)); });
      break;
    }
    case KRE_ROP_FILL_FIRST:
      kre_Each(a, [&](u16& q, s32, s32) { q = first; });
      break;
    default:
      break;
  }
}

// Draws the decoded pixels of a format-11 or -12 picture as a 16-bit picture
// with the same header fields and raster operation.
namespace {
void kre_DrawDecoded(s16 x, s16 y, const Bitmap_t& b, u8 rop, u32 extra) {
  Bitmap_t s_Image = b;
  // The size must describe the decoded pixels, because drawbitmapColor_v6 checks it against the
  // dimensions; the compressed size would usually be too small.
  s_Image.size = kre_Pixels(b) * 2;
  s_Image.version = BITMAP_16BIT_COLOR;
  s_Image.bitmap = Decoded_Image;
  drawbitmapColor_v6(x, y, s_Image, rop, extra);
}
bool kre_FitsDecoded(const Bitmap_t& b) {
  // The dimensions are at most 32767, so the doubled product still fits in 32 bits and the
  // comparison cannot wrap.
  return b.bitmap != nullptr && b.width > 0 && b.height > 0 && kre_Pixels(b) * 2 <= KRE_DECODED_IMAGE_SIZE;
}
}  // namespace

u8 RLEDecoder(u8* out, const u8* in, u32 size, s16 w, s16 h) {
  if (w <= 0 || h <= 0) return 0;
  const u32 v_Bytes = static_cast<u32>(w) * static_cast<u32>(h) * 2;
  if (v_Bytes > KRE_DECODED_IMAGE_SIZE) return 0;
  // Only a complete picture counts as success. A failed decode may already have overwritten part
  // of the output.
  return kreRleDecode(out, v_Bytes, in, size) == v_Bytes ? 1 : 0;
}

void drawbitmapColor_TMIHiF(s16 x, s16 y, Bitmap_t b, u8 rop, u32 extra) {
  if (!kre_FitsDecoded(b)) return;
  if (RLEDecoder(Decoded_Image, b.bitmap, b.size, b.width, b.height)) kre_DrawDecoded(x, y, b, rop, extra);
}

// Expands pixel data in which a two-byte marker, taken from header bytes 4 and 5, introduces a
// run: marker, 16-bit count, pixel. With marker M, the data A, M, 3, B takes 8 bytes and yields A
// B B B, also 8 bytes. Returns the bytes written, or 0 for a bad header or a cut run. Output goes
// two bytes at a time, so cap must be even.
u32 kreRleDecode(u8* out, u32 cap, const u8* in, u32 size) {
  if (out == nullptr || in == nullptr || size < KRE_RLE_HEADER) return 0;
  const u32 v_Length = static_cast<u32>(in[0] | in[1] << 8);
  if (v_Length > size - KRE_RLE_HEADER) return 0;  // run data beyond the picture
  const u8* p = in + KRE_RLE_HEADER;
  const u8 m0 = in[4], m1 = in[5];
  u32 n = 0;
  for (u32 i = 0; i + 1 < v_Length && n < cap;) {
    // A pixel that equals the marker cannot stand alone in the data; it has to be coded as a run.
    if (p[i] != m0 || p[i + 1] != m1) {
      out[n] = p[i];
      out[n + 1] = p[i + 1];
      n += 2;
      i += 2;
      continue;
    }
    if (i + 6 > v_Length) return 0;  // a run cut short
    const u32 v_Count = static_cast<u32>(p[i + 2] | p[i + 3] << 8);
    // A run longer than the space left is cut at cap and does not count as an error.
    for (u32 k = 0; k < v_Count && n < cap; ++k) {
      out[n] = p[i + 4];
      out[n + 1] = p[i + 5];
      n += 2;
    }
    i += 6;
  }
  return n;
}

// MF04 picture: decoded into Decoded_Image as a frame of the picture's width
// and height; a picture the decoder refuses draws nothing.
void drawbitmapColor_v12(s16 x, s16 y, Bitmap_t b, u8 rop, u32 extra) {
  if (!kre_FitsDecoded(b)) return;
  const t_MicSource s_Src = {b.bitmap, b.size, 0, 0};
  // The row length equals the picture's width, so the decoded rows follow each other without gaps,
  // as drawbitmapColor_v6 reads them.
  const t_MicTarget s_Dst = {Decoded_Image, kre_Pixels(b) * 2, static_cast<u16>(b.width), static_cast<u16>(b.height)};
  // A picture whose work image does not fit in mempool is refused here as well.
  if (MicFastDecode(&s_Src, &s_Dst, mempool, sizeof mempool, MIC_FORMAT_565) != MIC_OK) return;
  kre_DrawDecoded(x, y, b, rop, extra);
}
