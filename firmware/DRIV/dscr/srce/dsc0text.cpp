// Fonts, text and bitmap drawing into the screen memories: font selection,
// glyph lookup with its fallbacks, glyph drawing with outline and shadow,
// strings after shaping, list-area clipping, sliding strips, measuring and
// fitting, and the dispatch of bitmap drawing by format.
#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre0comb.h"
#include "kre1draw.h"
#include "rtkconf.h"
#include "rtkgener.h"

// Text becomes pixels in stages: a string is decoded and shaped into 16-bit codes, dsc0_Walk cuts
// them into cells, dsc0_DrawGlyph finds a bitmap with its range and line height, and the drawing
// code writes clipped pixels and returns the width the pen moves by. One drawing family takes a
// colour and format flags and writes ink straight into the screen memory; the older one takes
// raster codes and sends one-bit glyphs through lcd_DrawBitmap. The current font is kept per task
// and the target is the shared working screen, so both must be set before a string is drawn.
// Measuring and fitting read the same font tables without drawing.
const u8 FontSizeTable[DSC_NB_FONT] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4,  4,  4,  5,
                                       5, 5, 6, 6, 6, 7, 7, 7, 8, 9, 10, 11, 12, 13};
// Read together with FontSizeTable: font 5 is size 2, style 1. The two tables must stay in step
// with kreFontIdTable, which maps the other way.
const u8 FontStyleTable[DSC_NB_FONT] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                        1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0};
// Indexed by font number, while kreFontHeight is indexed by size. For a valid font both must
// agree: font 24 has size 10, and both tables give 26.
const u8 aFontHeight[DSC_NB_FONT + 1] = {8,  12, 12, 12, 14, 14, 14, 16, 16, 16, 18, 18, 18, 20, 20,
                                         20, 24, 24, 24, 28, 28, 28, 32, 32, 26, 22, 30, 42, 43};
const u8 kreFontHeight[15] = {8, 12, 14, 16, 18, 20, 24, 28, 32, 32, 26, 22, 30, 42, 43};
// Font number per (size, style), four styles per size: the font of that size
// and style; a style the size lacks (and style 3) its style-0 font or, for
// sizes with styles 0-2, style 2 for style 3. Size 14 (line height 43) has no
// font of its own: the largest font, 27, serves it.
const u8 kreFontIdTable[DSC_NB_FONT_ID] = {
    0,  0,  0,  0,   // size 0
    1,  2,  3,  3,   // size 1
    4,  5,  6,  6,   // size 2
    7,  8,  9,  9,   // size 3
    10, 11, 12, 12,  // size 4
    13, 14, 15, 15,  // size 5
    16, 17, 18, 18,  // size 6
    19, 20, 21, 21,  // size 7
    22, 22, 22, 22,  // size 8
    23, 23, 23, 23,  // size 9
    24, 24, 24, 24,  // size 10
    25, 25, 25, 25,  // size 11
    26, 26, 26, 26,  // size 12
    27, 27, 27, 27,  // size 13
    27, 27, 27, 27,  // size 14
};

// lcd_DrawBitmap picks the row by position and does not compare the first field, so each row must
// stand at the index equal to its format value. A null function means that the format draws
// nothing.
const Img_Display_t bitmap_drawFuncColor[BITMAP_NB] = {
    {0, nullptr},
    {BITMAP_BW, drawbitmapColor_v1},
    {BITMAP_BW_EXT, drawbitmapColor_v2},
    {BITMAP_4G, drawbitmapColor_v3},
    {BITMAP_4G_EXT, drawbitmapColor_v4},
    {BITMAP_4G_EXT_COM, drawbitmapColor_v4},
    {BITMAP_16BIT_COLOR, drawbitmapColor_v6},
    {BITMAP_1COLOR, drawbitmapColor_v7},
    {BITMAP_1COLOR_BW, nullptr},
    {BITMAP_INVERSE, drawbitmapColor_v9},
    {BITMAP_8BIT_COLOR, drawbitmapColor_v10},
    {BITMAP_COMPRESS, drawbitmapColor_TMIHiF},
    {BITMAP_COMPRESS2, drawbitmapColor_v12},
};

namespace {

constexpr u16 SPACE = 0x20;
// Tested before a cell is drawn, so the finished width may pass it by part of the last glyph.
constexpr u16 DSC_SPECIAL_LIMIT = 256;
// Unlike the limit above, this one is tested with the next width added, so a measured total does
// not exceed 256.
constexpr u16 DSC_MEASURE_LIMIT = 256;

// Current font and mode of each task (index RTK_NB_TASK: before the kernel runs).
u8 a_dsc0_TaskFont[RTK_NB_TASK + 1] = {
    DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT,
    DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT,
    DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT,
    DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT,
    DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT, DSC_DEFAULT_FONT,
    DSC_DEFAULT_FONT};
u8 a_dsc0_TaskFontMode[RTK_NB_TASK + 1];

// The task number can be asked for only once a current task exists; until then the extra last
// element serves as the slot.
inline u8 dsc0_Slot() { return p_Rtk_PtrCurrentTask ? RtkCurrentTask() : RTK_NB_TASK; }
// Brings a font number from a caller into the range of the font tables, which are indexed without
// further checks.
inline u8 dsc0_FontOf(u8 f) { return f < DSC_NB_FONT ? f : DSC_DEFAULT_FONT; }
inline u8 dsc0_Height(u8 size) { return size < 15 ? kreFontHeight[size] : 16; }
// Rounds up to whole bytes of eight rows: a height of 20 takes (20 + 7) / 8 = 3 bands, the last
// one partly used.
inline u8 dsc0_Bands(u8 h) { return static_cast<u8>((h + 7) / 8); }

// Returns the first range of that size and style holding the code, or null. It does no fallback of
// its own; the callers build their chains from repeated calls.
const kreFontIndex_t* dsc0_FindRange(u8 size, u8 style, u16 code) {
  if (size >= DSC_NB_FONT_SIZE) return nullptr;
  if (style >= DSC_NB_FONT_STYLE - 1) style = 2;  // style 3 is read as style 2
  // The range list ends at the entry whose BitmapTable is null, and a null list counts as empty.
  // Where ranges overlap, the earlier entry wins.
  for (const kreFontIndex_t* r = kreFontTable[size][style]; r && r->BitmapTable; ++r)
    if (code >= r->CodeFirst && code <= r->CodeLast) return r;
  return nullptr;
}

// The lookup chain with the size that served it: glyphs are laid out for the
// line height of their own size, which may differ from the asked one.
const kreFontIndex_t* dsc0_Lookup(u8 size, u8 style, u16 code, u8* pp_FoundSize) {
  // The order is asked size and style, then the same size in style 0, then size 3 in style 0.
  // Keeping the size as long as possible keeps the line height.
  const kreFontIndex_t* r = dsc0_FindRange(size, style, code);
  if (!r) r = dsc0_FindRange(size, 0, code);
  if (r) {
    *pp_FoundSize = size;
    return r;
  }
  *pp_FoundSize = 3;
  return dsc0_FindRange(3, 0, code);
}

// The code must lie inside the range, since it is turned into an index without a check. An offset
// of 0xFFFF marks a code inside the range that has no glyph.
const u8* dsc0_GlyphOf(const kreFontIndex_t* r, u16 code) {
  const u16 off = r->OffsetTable[code - r->CodeFirst];
  return off == 0xFFFF ? nullptr : r->BitmapTable + off;
}

// A glyph with its range (for the bit depth) and the line height it is laid
// out for; null glyph when nothing is found.
struct st_Glyph {
  // Points at the width byte, whose low 7 bits are the width in pixels; the bitmap bands follow
  // it.
  const u8* p;
  // Set whenever p is set, so callers that have tested p may read the bit depth without another
  // test.
  const kreFontIndex_t* r;
  u8 h;
};

// The glyph drawn for a code: the substitutions and fallbacks of the drawing functions.
st_Glyph dsc0_DrawGlyph(u8 size, u8 style, u16 code) {
  // The substitution comes before the lookup, so these codes show the substitute glyph even if a
  // font has a range for them.
  if (code >= DSC_ARABIC_FIRST && code <= DSC_ARABIC_LAST) code = DSC_SUBSTITUTE_GLYPH;
  u8 v_Size = size;
  const kreFontIndex_t* r = dsc0_Lookup(size, style, code, &v_Size);
  // Codes below the space that no range holds stay without a glyph and take no room; other unknown
  // codes become the substitute glyph.
  if (!r && code >= SPACE) {
    code = DSC_SUBSTITUTE_GLYPH;
    r = dsc0_Lookup(size, style, code, &v_Size);
  }
  if (!r) return {nullptr, nullptr, 0};
  const u8* g = dsc0_GlyphOf(r, code);
  // The height comes from the size that served the glyph. If size 6 lacks the code and size 3 has
  // it, the glyph is read with 16 rows, not 24.
  if (g) return {g, r, dsc0_Height(v_Size)};
  // A hole in a range shows the space.
  const u8 a_Sizes[2] = {size, 3};
  // The space is looked for in style 0 of the asked size, then of size 3, and the height returned
  // belongs to the size that supplied it.
  for (u8 sz : a_Sizes) {
    const kreFontIndex_t* s = dsc0_FindRange(sz, 0, SPACE);
    if (s && (g = dsc0_GlyphOf(s, SPACE))) return {g, s, dsc0_Height(sz)};
  }
  return {nullptr, nullptr, 0};
}

// Null stands for a working screen number without a screen memory; callers test it before they
// write.
u16* dsc0_Target() {
  u8 s = lcd_GetWorkingScreen();
  return s < DSC_NB_SCREEN ? vScreenMem[s] : nullptr;
}

// Plain draw of a glyph: set bits in the colour; 2-bit glyphs with the light edge.
void dsc0_Plain(u16* scr, u16 sw, u16 sh, s32 x, s32 y, const u8* g, u8 h, u16 colour, bool twoBit) {
  const u8 w = g[0] & 0x7F;
  const u8* bands = g + 1;
  const u32 planes = twoBit ? 2 : 1;
  for (u32 row = 0; row < h; ++row) {
    const s32 py = y + static_cast<s32>(row);
    // Clipping is done pixel by pixel against the size passed in, so a glyph may hang over any
    // edge of the target.
    if (py < 0 || py >= sh) continue;
    // For row 13 of a glyph 10 wide the band is 1: it starts at byte 10 with one plane and at byte
    // 20 with two, and the mask is bit 5.
    const u8* band = bands + (row / 8) * w * planes;
    const u8 m = static_cast<u8>(1u << (row % 8));
    for (u32 c = 0; c < w; ++c) {
      const s32 px = x + static_cast<s32>(c);
      if (px < 0 || px >= sw) continue;
      if (!twoBit) {
        if (band[c] & m) scr[py * sw + px] = colour;
        continue;
      }
      // Both bits set give the full colour, one bit gives the light edge, and none leaves the
      // pixel as it was.
      const bool a = band[2 * c] & m, b = band[2 * c + 1] & m;
      if (a && b)
        scr[py * sw + px] = colour;
      else if (a || b)
        scr[py * sw + px] = static_cast<u16>(colour | DSC_LIGHT_EDGE);
    }
  }
}

// Draws the effect copies first and the glyph last, on the working screen. The returned width is
// the pen advance, which is why it is also returned for a glyph that lies off the screen.
u16 dsc0_DrawGlyphEffect(s16 x, s16 y, const u8* g, u8 h, u16 colour, u8 effect, bool twoBit) {
  u16* scr = dsc0_Target();
  if (!scr || !g) return 0;
  const u8 w = g[0] & 0x7F;
  // A glyph that starts above the screen or past its right or bottom edge is not drawn, but its
  // width still counts so that the rest of the string keeps its place.
  if (x >= static_cast<s16>(LCD_WIDTH) || y < 0 || y >= static_cast<s16>(LCD_HEIGHT) || w == 0 || h == 0) return w;
  // Rows past the bottom are not drawn (the clip of the height).
  const u8 hh = y + h > LCD_HEIGHT ? static_cast<u8>(LCD_HEIGHT - y) : h;
  // A copy whose own origin is negative is dropped whole rather than clipped. At x = 0 the three
  // outline copies shifted to the left are therefore left out.
  auto at = [&](s32 dx, s32 dy, u16 c) {
    if (x + dx < 0 || y + dy < 0) return;
    dsc0_Plain(scr, LCD_WIDTH, LCD_HEIGHT, x + dx, y + dy, g, hh, c, twoBit);
  };
  // The outline is the same glyph drawn eight times, one pixel off in each direction, in the ring
  // colour.
  if (effect == DSC_ROP_OUTLINE_WHITE || effect == DSC_ROP_OUTLINE_BLACK) {
    const u16 ring = effect == DSC_ROP_OUTLINE_WHITE ? DSC_WHITE : DSC_BLACK;
    static constexpr s8 a_Around[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
    for (const auto& d : a_Around) at(d[0], d[1], ring);
  } else if (effect == DSC_ROP_SHADOW) {
    // The shadow contrasts with the ink: white under black text, black under any other colour.
    at(1, 1, colour == DSC_BLACK ? DSC_WHITE : DSC_BLACK);
  } else if (effect == DSC_ROP_SHADOW_BLACK) {
    at(1, 1, DSC_BLACK);
  }
  // This must stay last: the copies above overlap the glyph's own pixels and would cover the ink
  // if they were drawn after it.
  at(0, 0, colour);
  return w;
}

// Colour and effect of the new family's format flags.
void dsc0_FlagsToStyle(u16 flags, u16* colour, u8* effect) {
  if (flags & DSC_FMT_GREY) *colour = DSC_GREY;
  if (flags & DSC_FMT_SOFTKEY) *colour = SoftColor;
  const bool inv = flags & DSC_FMT_INVERSE;
  if (inv) *colour = DSC_WHITE;
  *effect = 0;
  // Outline wins when both effect flags are set. Inverse text is white, so its ring or shadow is
  // black.
  if (flags & DSC_FMT_OUTLINE)
    *effect = inv ? DSC_ROP_OUTLINE_BLACK : DSC_ROP_OUTLINE_WHITE;
  else if (flags & DSC_FMT_SHADOW)
    *effect = inv ? DSC_ROP_SHADOW_BLACK : DSC_ROP_SHADOW;
}

// Decode and shape a UTF-8 string into the caller's buffer.
u16 dsc0_Shape(const u8* s, u16 len, u16* out, u16 cap) {
  u16 a_Decoded[DSC_MAX_DECODED + 1];
  u16 n = UTF8Decode(s, a_Decoded, len, DSC_MAX_DECODED + 1);
  kreGlyphRendering(out, cap, a_Decoded, &n);
  return n;
}

// The length is cut at the first zero code or at len, whichever comes first; a null string counts
// as empty.
u16 dsc0_ShapeU16(const u16* s, u16 len, u16* out, u16 cap) {
  u16 n = 0;
  if (s)
    while (n < len && s[n] != 0) ++n;
  kreGlyphRendering(out, cap, s, &n);
  return n;
}

// Counts bytes, not characters, up to the terminating zero, and stops at 0xFFFF so the 16-bit
// counter cannot wrap.
u16 dsc0_Utf8Len(const u8* s) {
  u16 n = 0;
  if (s)
    while (s[n] && n < 0xFFFF) ++n;
  return n;
}

// Codes of the composed cell at codes[i] (1 when none starts there); the
// text ends at n.
u16 dsc0_CellLength(const u16* codes, u16 i, u16 n) {
  // The window is padded with zeros past n and ends in a zero, so the combining code never sees
  // codes behind the end of the text.
  const u16 a_Cell[4] = {codes[i], i + 1 < n ? codes[i + 1] : u16{0}, i + 2 < n ? codes[i + 2] : u16{0}, 0};
  if (!kreIsCombineChar(a_Cell)) return 1;
  const u16 v_Used = kreGetCombinedCode(nullptr, a_Cell);
  // A zero count is turned into 1 because callers step by this value and would otherwise stay on
  // the same code forever.
  return v_Used == 0 ? 1 : v_Used;
}

// Walks shaped codes; `draw` gets (index, code, combined glyph or null) and returns the advance.
template <typename F>
u16 dsc0_Walk(const u16* codes, u16 n, u8 size, u8 style, F draw) {
  u16 total = 0;
  for (u16 i = 0; i < n;) {
    // The combined bitmap lives for one step only, so `draw` must use it at once and must not keep
    // the pointer.
    u8 a_Combined[KRE_COMBINED_MAX];
    u8 used = 1;
    const u8* comb = nullptr;
    if (dsc0_CellLength(codes, i, n) > 1) {
      // When the merge takes up just one code, no combined glyph is passed on and the code is
      // drawn by itself. With codes A, B, m, m and a cell of three at B, the index goes 0, 1, 4.
      used = kreGetCombinedFont(size, style, a_Combined, &codes[i], static_cast<u16>(n - i));
      if (used > 1) comb = a_Combined;
      // Guarantees progress when nothing could be merged.
      if (used == 0) used = 1;
    }
    total = static_cast<u16>(total + draw(codes[i], comb));
    i = static_cast<u16>(i + used);
  }
  return total;
}

// Glyph bitmap for the older family and the browser path, with list-area
// clipping; returns false when the glyph is skipped.
bool dsc0_ListClip(s16* y, u8* h, const u8* g, u32 planes, u8* work, const u8** bands) {
  const u8 w = g[0] & 0x7F;
  *bands = g + 1;
  // False means nothing of the glyph is visible; callers still return its width so that the text
  // behind it stays aligned.
  if (*y + *h <= DSC_LIST_TOP || *y > DSC_LIST_BOTTOM) return false;
  if (*y < DSC_LIST_TOP && *h <= 24) {
    // The rows above the area have to be removed from packed bits, so every column is rebuilt. Up
    // to 24 rows make three bytes, which fit into one 32-bit word.
    const u32 d = static_cast<u32>(DSC_LIST_TOP - *y);
    const u8 nh = static_cast<u8>(*h - d);
    const u32 inb = dsc0_Bands(*h), outb = dsc0_Bands(nh);
    std::memset(work, 0, outb * w * planes);
    for (u32 c = 0; c < w; ++c)
      for (u32 pl = 0; pl < planes; ++pl) {
        u32 col = 0;
        // Joins the bytes of one column and one plane with the top row in bit 0. The bytes 0xE0
        // and 0x01 give 0x01E0.
        for (u32 b = 0; b < inb; ++b) col |= static_cast<u32>(g[1 + (b * w + c) * planes + pl]) << (8 * b);
        // Shifting right drops the top rows: with d = 5, 0x01E0 becomes 0x0F, so the former rows 5
        // to 8 are now rows 0 to 3.
        col >>= d;
        for (u32 b = 0; b < outb; ++b) work[(b * w + c) * planes + pl] = static_cast<u8>(col >> (8 * b));
      }
    *bands = work;
    *h = nh;
    *y = DSC_LIST_TOP;
  } else if (*y >= DSC_LIST_TOP && *y + *h >= DSC_LIST_BOTTOM + 1) {
    *h = static_cast<u8>(DSC_LIST_BOTTOM - *y);
  }
  return true;
}

// Common end of the older family, for font glyphs and combined ones alike. The range supplies only
// the bit depth here; without a range the glyph is read as one-bit.
u16 dsc0_WriteGlyphOld(s16 x, s16 y, const u8* g, const kreFontIndex_t* r, u8 h, u8 rop, u8 transparent) {
  if (!g) return 0;
  const u8 w = g[0] & 0x7F;
  const u32 planes = r && r->bpp == 2 ? 2 : 1;
  const u8* bands = g + 1;
  u8 a_Work[KRE_COMBINED_MAX];
  // DSC_ROP_WAP is compared as a whole value first, so that its own bits are not taken for the
  // clip flag.
  if ((rop & DSC_ROP_LIST_CLIP) && rop != DSC_ROP_WAP) {
    if (!dsc0_ListClip(&y, &h, g, planes, a_Work, &bands)) return w;
    // With the flag removed, rop is a bare raster code again, as the comparisons further down and
    // the bitmap functions expect.
    rop = static_cast<u8>(rop & ~DSC_ROP_LIST_CLIP);
  }
  if (rop == DSC_ROP_WAP) {
    // This path ignores the rest of the raster code and the transparent setting: it draws the ink
    // alone, in the global text colour.
    DrawbitmapColor_WAP(x, y, w, h, bands, 0, lcd_GetWorkingScreen(), gv_LcdTextColor);
    return w;
  }
  if (planes == 2) {
    // Grey glyphs keep the fonts' light edge colour: drawn as glyphs (white
    // box first when opaque), not as grey pictures.
    u8 a_Glyph[KRE_COMBINED_MAX];
    // The glyph is put together again with a width byte in front, because after clipping the bands
    // lie in a work buffer that has none.
    const u32 n = dsc0_Bands(h) * w * planes;
    // Counts the width byte too; a glyph that would overrun the buffer is not drawn but still
    // moves the pen.
    if (n + 1 > sizeof a_Glyph) return w;
    a_Glyph[0] = w;
    std::memcpy(a_Glyph + 1, bands, n);
    // The box must be painted before the ink, since the glyph drawing leaves clear pixels
    // untouched. Its loops are held to the screen edges.
    if (!transparent) {
      u16* scr = dsc0_Target();
      for (s32 r = y < 0 ? 0 : y; scr && r < y + h && r < LCD_HEIGHT; ++r)
        for (s32 c = x < 0 ? 0 : x; c < x + w && c < LCD_WIDTH; ++c) scr[r * LCD_WIDTH + c] = DSC_WHITE;
    }
    // Outline and shadow are honoured only for transparent text; every other raster code draws the
    // plain glyph in black.
    const u8 effect = transparent && rop >= DSC_ROP_OUTLINE_WHITE && rop <= DSC_ROP_SHADOW_BLACK ? rop : 0;
    dsc0_DrawGlyphEffect(x, y, a_Glyph, h, DSC_BLACK, effect, true);
    return w;
  }
  // Opaque and transparent text differ only in the bitmap format, which selects the drawing
  // function in bitmap_drawFuncColor.
  u8 v_Format = transparent ? BITMAP_BW_EXT : BITMAP_BW;
  Bitmap_t s = {static_cast<s16>(w), static_cast<s16>(h), dsc0_Bands(h) * w * planes, BMP_SIZE_BW, v_Format, bands};
  lcd_DrawBitmap(x, y, s, rop, 0);
  return w;
}

}  // namespace

// ---- Selection and lookup -----------------------------------------------------------------
void lcd_SetFont(u8 vp_Font, u8 vp_Mode) {
  if (vp_Font != 0xFF && vp_Font < DSC_NB_FONT) a_dsc0_TaskFont[dsc0_Slot()] = vp_Font;
  if (vp_Mode != 0xFF) a_dsc0_TaskFontMode[dsc0_Slot()] = vp_Mode;
}

// The stored number is a valid font because lcd_SetFont refuses others, so callers index the size
// and style tables with it directly.
u8 lcd_GetFont() { return a_dsc0_TaskFont[dsc0_Slot()]; }

// Follows the same chain as dsc0_Lookup but does not report the size that served it. A caller that
// needs the height should ask dsc0_GlyphHeight.
const kreFontIndex_t* GetFontIdx(u8 size, u8 style, u16 code) {
  if (const kreFontIndex_t* r = dsc0_FindRange(size, style, code)) return r;
  if (const kreFontIndex_t* r = dsc0_FindRange(size, 0, code)) return r;
  return dsc0_FindRange(3, 0, code);
}

// The space stands in only when no range holds the code. A hole inside a range gives null here,
// whereas dsc0_DrawGlyph shows a space for it.
const u8* SearchFontTablebyCode(u8 size, u8 style, u16 code) {
  if (const kreFontIndex_t* r = GetFontIdx(size, style, code)) return dsc0_GlyphOf(r, code);
  if (code < SPACE) return nullptr;
  const kreFontIndex_t* r = GetFontIdx(size, style, SPACE);
  return r ? dsc0_GlyphOf(r, SPACE) : nullptr;
}

// Gives the height of the size that holds the code, or 0 if no range does. No substitute glyph is
// tried.
u8 dsc0_GlyphHeight(u8 size, u8 style, u16 code) {
  u8 v_Size = size;
  return dsc0_Lookup(size, style, code, &v_Size) ? dsc0_Height(v_Size) : 0;
}

// Each output pointer may be null, and a font number out of range is answered with the default
// font's values.
void GetFontInfo(u8 font, u8* size, u8* style, u8* height) {
  font = dsc0_FontOf(font);
  if (size) *size = FontSizeTable[font];
  if (style) *style = FontStyleTable[font];
  if (height) *height = aFontHeight[font];
}

// Returns 1 on success. On 0 the outputs are left unwritten. The bitmap pointer goes straight into
// the font table, past the width byte, so the data must not be changed or freed.
u8 GetFontBitmapJAVA(u16 code, u8 style, u8 size, const u8** bitmap, u8* width) {
  const u8* g = SearchFontTablebyCode(size, style, code);
  if (!g) return 0;
  if (bitmap) *bitmap = g + 1;
  if (width) *width = g[0] & 0x7F;
  return 1;
}

// ---- Glyph drawing ------------------------------------------------------------------------
u16 dsc0_DrawFont(s16 x, s16 y, const u8* g, u8 h, u16 colour, u8 effect, u8) {
  return dsc0_DrawGlyphEffect(x, y, g, h, colour, effect, false);
}

u16 dsc0_DrawFont4G(s16 x, s16 y, const u8* g, u8 h, u16 colour, u8 effect, u8) {
  return dsc0_DrawGlyphEffect(x, y, g, h, colour, effect, true);
}

// Flags may replace the colour that was passed in. A code without any glyph returns 0, so the pen
// stays where it is.
u16 dsc0_DrawChar(s16 x, s16 y, u16 code, u16 colour, u16 flags, u8 screen) {
  const u8 f = lcd_GetFont();
  const u8 size = FontSizeTable[f], style = FontStyleTable[f];
  const st_Glyph g = dsc0_DrawGlyph(size, style, code);
  if (!g.p) return 0;
  u8 effect = 0;
  dsc0_FlagsToStyle(flags, &colour, &effect);
  if (g.r->bpp == 2) return dsc0_DrawFont4G(x, y, g.p, g.h, colour, effect, screen);
  return dsc0_DrawFont(x, y, g.p, g.h, colour, effect, screen);
}

// The base code is looked up for its bit depth and line height alone; the pixels come from comb,
// which must have been built for the task's current font.
u16 dsc0_DrawChar2(s16 x, s16 y, u16 code, const u8* comb, u16 colour, u16 flags, u8 screen) {
  const u8 f = lcd_GetFont();
  const st_Glyph g = dsc0_DrawGlyph(FontSizeTable[f], FontStyleTable[f], code);
  if (!comb || !g.r) return 0;
  u8 effect = 0;
  dsc0_FlagsToStyle(flags, &colour, &effect);
  if (g.r->bpp == 2) return dsc0_DrawFont4G(x, y, comb, g.h, colour, effect, screen);
  return dsc0_DrawFont(x, y, comb, g.h, colour, effect, screen);
}

// Draws with the current font of the calling task, taking at most DSC_MAX_SHAPED codes, and
// returns the total advance.
u16 dsc0_DrawString(s16 x, s16 y, const u16* s, u16 colour, u16 flags, u8 screen) {
  u16 a_Shaped[DSC_MAX_SHAPED];
  const u16 n = dsc0_ShapeU16(s, DSC_MAX_SHAPED, a_Shaped, DSC_MAX_SHAPED);
  const u8 f = lcd_GetFont();
  s16 cx = x;
  return dsc0_Walk(a_Shaped, n, FontSizeTable[f], FontStyleTable[f], [&](u16 code, const u8* comb) {
    const u16 w = comb ? dsc0_DrawChar2(cx, y, code, comb, colour, flags, screen)
                       : dsc0_DrawChar(cx, y, code, colour, flags, screen);
    // The pen moves by the width just drawn, so a code that returned 0 leaves no gap.
    cx = static_cast<s16>(cx + w);
    return w;
  });
}

// The font stays selected for the task afterwards. A screen number out of range keeps the present
// working screen, and the unnamed arguments have no effect.
u16 dsc0_021FmtDisplayStringNew(const u16* s, s16 x, s16 y, s16, s16, u8 font, u8 screen, u16 flags, u16 colour, u16) {
  lcd_SetFont(font, 0xFF);
  if (screen < DSC_NB_SCREEN) lcd_SetWorkingScreen(screen);
  return dsc0_DrawString(x, y, s, colour, flags, screen);
}

u16 lcd_WriteCharNew(s16 x, s16 y, u16 code, u8 font, u8 rop, u8 transparent) {
  font = dsc0_FontOf(font);
  const st_Glyph g = dsc0_DrawGlyph(FontSizeTable[font], FontStyleTable[font], code);
  return dsc0_WriteGlyphOld(x, y, g.p, g.r, g.h, rop, transparent);
}

// As with dsc0_DrawChar2, the code serves to find depth and height, while the bitmap drawn is
// comb.
u16 lcd_WriteCharNew2(s16 x, s16 y, u16 code, const u8* comb, u8 font, u8 rop, u8 transparent) {
  font = dsc0_FontOf(font);
  const st_Glyph g = dsc0_DrawGlyph(FontSizeTable[font], FontStyleTable[font], code);
  return dsc0_WriteGlyphOld(x, y, comb, g.r, g.h, rop, transparent);
}

// Reads the task's font once and hands it to each character call, so the whole string uses one
// font.
u16 lcd_WriteTextNew(s16 x, s16 y, const u16* s, u8 rop, u8 transparent) {
  u16 a_Shaped[DSC_MAX_SHAPED];
  const u16 n = dsc0_ShapeU16(s, DSC_MAX_SHAPED, a_Shaped, DSC_MAX_SHAPED);
  const u8 f = lcd_GetFont();
  s16 cx = x;
  return dsc0_Walk(a_Shaped, n, FontSizeTable[f], FontStyleTable[f], [&](u16 code, const u8* comb) {
    const u16 w = comb ? lcd_WriteCharNew2(cx, y, code, comb, f, rop, transparent)
                       : lcd_WriteCharNew(cx, y, code, f, rop, transparent);
    cx = static_cast<s16>(cx + w);
    return w;
  });
}

u16 lcd_WriteText(s16 x, s16 y, const u8* s, u8 rop, u8 transparent) {
  // One element longer than the shaping may fill and cleared beforehand, because lcd_WriteTextNew
  // finds the end of the text by its zero code.
  u16 a_Shaped[DSC_MAX_SHAPED + 1] = {};
  dsc0_Shape(s, dsc0_Utf8Len(s), a_Shaped, DSC_MAX_SHAPED);
  return lcd_WriteTextNew(x, y, a_Shaped, rop, transparent);
}

namespace {
// Turns format flags into one raster code, so the first match wins: outline, shadow, inverse,
// ROP2, plain copy. Inverse together with outline gives the black outline, not inverted text.
u8 dsc0_OldRop(u16 flags) {
  const bool inv = flags & DSC_FMT_INVERSE;
  if (flags & DSC_FMT_OUTLINE) return inv ? DSC_ROP_OUTLINE_BLACK : DSC_ROP_OUTLINE_WHITE;
  if (flags & DSC_FMT_SHADOW) return inv ? DSC_ROP_SHADOW_BLACK : DSC_ROP_SHADOW;
  if (inv) return KRE_ROP_INVERSE;
  if (flags & DSC_FMT_ROP2) return KRE_ROP_AND;  // ink drawn, the rest left
  return KRE_ROP_COPY;
}
}  // namespace

// The vertical position comes before the horizontal one here, and the two are swapped back in the
// call. The screen number goes through dsc0_screen_table; a number out of range leaves the working
// screen unchanged.
u16 dsc0_02DisplayString1(const u8* s, s16 y, s16 x, u8 screen, u16 flags) {
  lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
  if (screen < DSC_NB_SCREEN) lcd_SetWorkingScreen(dsc0_screen_table[screen]);
  return lcd_WriteText(x, y, s, dsc0_OldRop(flags), (flags & DSC_FMT_TRANSPARENT) ? 1 : 0);
}

u16 dsc0_02DisplayString1New(const u16* s, s16 y, s16 x, u8 screen, u16 flags) {
  lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
  if (screen < DSC_NB_SCREEN) lcd_SetWorkingScreen(dsc0_screen_table[screen]);
  return lcd_WriteTextNew(x, y, s, dsc0_OldRop(flags), (flags & DSC_FMT_TRANSPARENT) ? 1 : 0);
}

u16 dsc0_021FmtDisplayString(const u8* s, s16 x, s16 y, s16, s16, u8 font, u8 screen, u16 flags) {
  // Returns before the font or the working screen is touched. The accepted numbers 0 and 1 are
  // used directly, not through dsc0_screen_table.
  if (screen > 1) return 0;
  lcd_SetFont(font, 0xFF);
  lcd_SetWorkingScreen(screen);
  return lcd_WriteText(x, y, s, dsc0_OldRop(flags), (flags & DSC_FMT_TRANSPARENT) ? 1 : 0);
}

// Draws to the screen passed in and in the passed colour, independent of the working screen and
// the task's font.
u16 WriteColorChar_WAP(s16 x, s16 y, u16 code, u8 font, u8 rop, u8 screen, u16 colour) {
  font = dsc0_FontOf(font);
  st_Glyph g = dsc0_DrawGlyph(FontSizeTable[font], FontStyleTable[font], code);
  if (!g.p) {
    const kreFontIndex_t* r = dsc0_FindRange(2, 0, SPACE);
    // Last resort when the normal fallbacks give nothing: the space of size 2, with that size's
    // height of 14.
    g = {r ? dsc0_GlyphOf(r, SPACE) : nullptr, r, dsc0_Height(2)};
  }
  if (!g.p) return 0;
  const u8 w = g.p[0] & 0x7F;
  u8 h = g.h;
  const u8* bands = g.p + 1;
  u8 a_Work[KRE_COMBINED_MAX];
  if (rop & DSC_ROP_LIST_CLIP) {
    if (!dsc0_ListClip(&y, &h, g.p, g.r->bpp == 2 ? 2 : 1, a_Work, &bands)) return w;
    rop = static_cast<u8>(rop & ~DSC_ROP_LIST_CLIP);
  }
  // The drawing function reads one byte per column, so two-bit glyphs are not drawn; their width
  // is still returned.
  if (g.r->bpp == 1) DrawbitmapColor_WAP(x, y, w, h, bands, rop, screen, colour);
  return w;
}

// Takes the height from the font's own size and reads the combined bitmap as one-bit data.
u16 WriteColorChar_WAP2(s16 x, s16 y, const u8* comb, u8 font, u8 rop, u8 screen, u16 colour) {
  if (!comb) return 0;
  font = dsc0_FontOf(font);
  DrawbitmapColor_WAP(x, y, comb[0] & 0x7F, dsc0_Height(FontSizeTable[font]), comb + 1, rop, screen, colour);
  return comb[0] & 0x7F;
}

// Uses screen 1 as a drawing surface, two text lines deep, and then copies a window of it into
// TempImage as 16-bit pixels. The font and the working screen stay changed afterwards.
u16 dsc0_DisplayStringSpecial(const u8* s, u16 start, u16 length) {
  constexpr u8 font = DSC_DEFAULT_FONT;
  const u8 h = aFontHeight[font];
  lcd_SetFont(font, 0xFF);
  lcd_SetWorkingScreen(1);
  u16 a_Shaped[DSC_MAX_SHAPED];
  const u16 n = dsc0_Shape(s, dsc0_Utf8Len(s), a_Shaped, DSC_MAX_SHAPED);
  s16 x = 0, y = 0;
  u16 total = 0;
  // Cell by cell (a composed Thai cell is one glyph) until the width reaches 256.
  dsc0_Walk(a_Shaped, n, FontSizeTable[font], FontStyleTable[font], [&](u16 code, const u8* comb) -> u16 {
    // The walk cannot be stopped early, so once the limit is reached the remaining cells are
    // passed over with no width.
    if (total >= DSC_SPECIAL_LIMIT) return 0;
    // The y test lets the text move to the second line just once; after that x keeps growing on
    // that line.
    if (y == 0 && x > static_cast<s16>(LCD_WIDTH)) {
      x = 0;
      y = h;
    }
    const u16 w = comb ? lcd_WriteCharSpecial2(x, y, code, comb, font) : lcd_WriteCharSpecial(x, y, code, font);
    x = static_cast<s16>(x + w);
    total = static_cast<u16>(total + w);
    return w;
  });
  // Export the window start..start+length of each row; columns of 128 and up
  // come from the second line.
  u32 o = 0;
  for (u16 r = 0; r < h; ++r)
    for (u32 c = start; c < static_cast<u32>(start) + length && c < 2u * LCD_WIDTH; ++c) {
      // The two lines are read as one strip of double width: with 128 columns, column 130 is taken
      // from the second line at x = 2.
      const u32 py = c < LCD_WIDTH ? r : r + h, px = c % LCD_WIDTH;
      // Skipped pixels do not advance the output index, so the data in TempImage stays packed
      // without gaps.
      if (py >= LCD_HEIGHT || o + 2 > KRE_TEMP_IMAGE_SIZE) continue;
      const u16 v = vScreenMem[1][py * LCD_WIDTH + px];
      // Low byte first, the same order in which dsc0_DrawImage reads its pixels.
      TempImage[o++] = static_cast<u8>(v);
      TempImage[o++] = static_cast<u8>(v >> 8);
    }
  return total;
}

u16 dsc0_DisplaySlidingText(const u8* s, u16 length, u8 font, u8 strip, u16 back, u16 colour) {
  if (strip >= NB_SLIDING_SCREEN) return 0;
  const u8 v_Screen = static_cast<u8>(SCREEN_LIST_TEXT_SLIDING + strip);
  u16 sw = 0, sh = 0;
  dsc0_ScreenPixels(v_Screen, &sw, &sh);
  // The strip is filled first because glyph drawing sets only ink; without it the previous text
  // would remain visible.
  dsc0_FillBox(0, 0, sw, sh, back, 0, v_Screen);
  font = dsc0_FontOf(font);
  const u8 size = FontSizeTable[font], style = FontStyleTable[font];
  u16 a_Shaped[DSC_MAX_SHAPED];
  const u16 n = dsc0_Shape(s, length, a_Shaped, DSC_MAX_SHAPED);
  s32 x = 0;
  // Cell by cell: a composed Thai cell is drawn as its combined glyph.
  dsc0_Walk(a_Shaped, n, size, style, [&](u16 code, const u8* comb) -> u16 {
    // Looked up even for a combined cell, since depth and height come from the base code. A base
    // without a glyph skips the whole cell.
    const st_Glyph g = dsc0_DrawGlyph(size, style, code);
    if (!g.p) return 0;
    const u8* p = comb ? comb : g.p;
    if (g.r->bpp == 2)
      lcd_DrawSlidingBitmap4G(static_cast<s16>(x), 0, p, g.h, strip, colour);
    else
      lcd_DrawSlidingBitmap(static_cast<s16>(x), 0, p, g.h, strip, colour);
    const u16 w = p[0] & 0x7F;
    // Advances past the strip's end too: the pixels there are clipped, but the returned width is
    // that of the whole text.
    x += w;
    return w;
  });
  return static_cast<u16>(x);
}

u16 lcd_WriteChar() { return 0; }

// Transparent drawing with the raster code that adds ink and leaves the rest, so neighbouring
// glyphs do not erase each other.
u16 lcd_WriteCharSpecial(s16 x, s16 y, u16 code, u8 font) { return lcd_WriteCharNew(x, y, code, font, KRE_ROP_AND, 1); }

u16 lcd_WriteCharSpecial2(s16 x, s16 y, u16 code, const u8* comb, u8 font) {
  return lcd_WriteCharNew2(x, y, code, comb, font, KRE_ROP_AND, 1);
}

namespace {
void dsc0_SlidingGlyph(s16 x, s16 y, const u8* g, u8 h, u8 strip, u16 colour, bool twoBit) {
  if (!g || strip >= NB_SLIDING_SCREEN) return;
  u16 sw = 0, sh = 0;
  // Clipping uses the strip's own size, not the LCD's. A negative x shows the visible part of the
  // glyph, unlike drawing on a normal screen.
  u16* p = dsc0_ScreenPixels(static_cast<u8>(SCREEN_LIST_TEXT_SLIDING + strip), &sw, &sh);
  dsc0_Plain(p, sw, sh, x, y, g, h, colour, twoBit);
}
}  // namespace

void lcd_DrawSlidingBitmap(s16 x, s16 y, const u8* g, u8 h, u8 strip, u16 colour) {
  dsc0_SlidingGlyph(x, y, g, h, strip, colour, false);
}

void lcd_DrawSlidingBitmap4G(s16 x, s16 y, const u8* g, u8 h, u8 strip, u16 colour) {
  dsc0_SlidingGlyph(x, y, g, h, strip, colour, true);
}

// Draws a single character at the top of a strip and does not clear it first;
// dsc0_DisplaySlidingText fills the strip before its text.
u16 lcd_WriteSlidingChar(s16 x, u16 code, u8 font, u8 strip, u16 colour) {
  font = dsc0_FontOf(font);
  const st_Glyph g = dsc0_DrawGlyph(FontSizeTable[font], FontStyleTable[font], code);
  if (!g.p) return 0;
  if (g.r->bpp == 2)
    lcd_DrawSlidingBitmap4G(x, 0, g.p, g.h, strip, colour);
  else
    lcd_DrawSlidingBitmap(x, 0, g.p, g.h, strip, colour);
  return g.p[0] & 0x7F;
}

u16 lcd_WriteSlidingChar2(s16 x, u16 code, const u8* comb, u8 font, u8 strip, u16 colour) {
  font = dsc0_FontOf(font);
  const st_Glyph g = dsc0_DrawGlyph(FontSizeTable[font], FontStyleTable[font], code);
  if (!comb || !g.r) return 0;
  if (g.r->bpp == 2)
    lcd_DrawSlidingBitmap4G(x, 0, comb, g.h, strip, colour);
  else
    lcd_DrawSlidingBitmap(x, 0, comb, g.h, strip, colour);
  return comb[0] & 0x7F;
}

u16 dsc0_DisplayString(u16 x, u16 y, u16 w, u16 h, u16 size, u16 style, u16 align, u16 wrap, const u16* s, u16 start,
                       u16 length) {
  t_Position_t s_Area{};
  s_Area.x = x, s_Area.y = y, s_Area.w = w, s_Area.h = h;
  t_kdxTextStyle_t s_Style{};
  s_Style.fontsize = size, s_Style.fontstyle = style, s_Style.align = align, s_Style.wrap = wrap;
  // The engine takes UTF-8: encode the UCS-2 string (at most the decode buffer's worth).
  u8 a_Utf8[3 * DSC_MAX_DECODED + 1] = {};
  u16 n = 0;
  for (u16 i = 0; s && s[i] && i < DSC_MAX_DECODED; ++i) {
    const u16 c = s[i];
    if (c < 0x80) {
      a_Utf8[n++] = static_cast<u8>(c);
    } else if (c < 0x800) {
      a_Utf8[n++] = static_cast<u8>(0xC0 | c >> 6);
      a_Utf8[n++] = static_cast<u8>(0x80 | (c & 0x3F));
    } else {
      // Example: 0x0E01 becomes 0xE0, 0xB8, 0x81. Each 16-bit code is encoded on its own.
      a_Utf8[n++] = static_cast<u8>(0xE0 | c >> 12);
      a_Utf8[n++] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
      a_Utf8[n++] = static_cast<u8>(0x80 | (c & 0x3F));
    }
  }
  // Start and length are passed on unchanged, and the text colour is fixed to black.
  return kdx_DisplayString(&s_Area, &s_Style, a_Utf8, start, length, DSC_BLACK, 0);
}

// ---- Bitmaps ------------------------------------------------------------------------------
void lcd_DrawBitmap(s16 x, s16 y, Bitmap_t b, u8 rop, u32 extra) {
  // Guards the table index and skips formats that have no drawing function; nothing is reported to
  // the caller.
  if (b.version >= BITMAP_NB || bitmap_drawFuncColor[b.version].func == nullptr) return;
  bitmap_drawFuncColor[b.version].func(x, y, b, rop, extra);
}

void dsc0_05DisplayGraphic(s16 x, s16 y, s16 w, s16 h, u32 size, u8 bit_size, u8 version, u8 rop, const u8* p,
                           u8 screen) {
  // Tested before the screen is selected, so a call without a picture leaves the working screen as
  // it was.
  if (p == nullptr) return;
  if (screen < sizeof dsc0_screen_table) lcd_SetWorkingScreen(dsc0_screen_table[screen]);
  lcd_DrawBitmap(x, y, Bitmap_t{w, h, size, bit_size, version, p}, rop, 0);
}

void dsc0_DrawImage(s16 x, s16 y, Bitmap_t b) {
  // The data must hold two bytes per pixel: a picture of 10 by 4 needs at least 80. Working in u32
  // keeps the product from overflowing for any positive s16 sizes.
  if (!b.bitmap || b.width <= 0 || b.height <= 0 || b.size < static_cast<u32>(b.width) * static_cast<u32>(b.height) * 2)
    return;
  u16* scr = dsc0_Target();
  if (!scr) return;
  for (s32 r = 0; r < b.height; ++r)
    for (s32 c = 0; c < b.width; ++c) {
      const s32 px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= LCD_WIDTH || py >= LCD_HEIGHT) continue;
      const u8* q = b.bitmap + 2 * (r * b.width + c);
      const u16 v = static_cast<u16>(q[0] | q[1] << 8);
      // Pixels of the transparent colour are skipped, so the background stays visible there.
      if (v != DSC_TRANSPARENT) scr[py * LCD_WIDTH + px] = v;
    }
}

// Draws one-bit bands like those of the font glyphs but without a width byte: p points at the
// first band and w is also the step from one band to the next.
void DrawbitmapColor_WAP(s16 x, s16 y, s16 w, s16 h, const u8* p, u8 rop, u8 screen, u16 colour) {
  if (!p || screen >= DSC_NB_SCREEN || w <= 0 || h <= 0) return;
  u16* scr = vScreenMem[screen];
  for (s32 r = 0; r < h; ++r) {
    const u8* band = p + (r / 8) * w;
    const u8 m = static_cast<u8>(1u << (r % 8));
    for (s32 c = 0; c < w; ++c) {
      const s32 px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= LCD_WIDTH || py >= LCD_HEIGHT) continue;
      const bool set = band[c] & m;
      // Inverse paints the whole box, set bits white and clear bits in the colour. With every
      // other raster code, only set bits are painted.
      if (rop == KRE_ROP_INVERSE)
        scr[py * LCD_WIDTH + px] = set ? DSC_WHITE : colour;
      else if (set)
        scr[py * LCD_WIDTH + px] = colour;
    }
  }
}

// ---- Measuring and fitting ----------------------------------------------------------------
u16 kreGetFontWidthNew(u8 size, u8 style, u16 code) {
  // These codes take no width, even if a font has a glyph for them; 10 and 13 are line feed and
  // carriage return.
  if (code == 0 || code == 10 || code == 13 || code == 129 || code == 130) return 0;
  // The same substitution as in dsc0_DrawGlyph, so that the measured width matches the glyph that
  // is drawn.
  if (code >= DSC_ARABIC_FIRST && code <= DSC_ARABIC_LAST) code = DSC_SUBSTITUTE_GLYPH;
  const kreFontIndex_t* r = GetFontIdx(size, style, code);
  const u8* g = r ? dsc0_GlyphOf(r, code) : nullptr;
  // A glyph of width zero counts as missing and goes on to the fallback width.
  if (g && (g[0] & 0x7F)) return g[0] & 0x7F;
  if (code < SPACE) return 0;
  // Unknown codes are as wide as the substitute glyph if f_font is set, otherwise as the space.
  // Sizes 9, 11, 12 and 13 use the space in either case.
  const bool v_Substitute = f_font && size != 9 && size != 11 && size != 12 && size != 13;
  g = SearchFontTablebyCode(size, 0, v_Substitute ? DSC_SUBSTITUTE_GLYPH : SPACE);
  return g ? g[0] & 0x7F : 0;
}

u16 GetImageLengthNew(u16 code, u8 font) {
  font = dsc0_FontOf(font);
  return kreGetFontWidthNew(FontSizeTable[font], FontStyleTable[font], code);
}

u16 GetImageLength(u16 code, u8 font) { return GetImageLengthNew(code, font); }

namespace {
// Adds up widths cell by cell over shaped codes. With stopPast the result is the width of the
// cells that fit; without it the limit is ignored.
u16 dsc0_Measure(const u16* codes, u16 n, u8 font, u16 limit, bool stopPast) {
  font = dsc0_FontOf(font);
  const u8 size = FontSizeTable[font], style = FontStyleTable[font];
  u16 total = 0;
  for (u16 i = 0; i < n;) {
    // A composed cell is as wide as its first code: its marks take no width.
    const u16 cell = dsc0_CellLength(codes, i, n);
    const u16 w = kreGetFontWidthNew(size, style, codes[i]);
    // Tested before adding: with a limit of 30 and widths 12, 10 and 9, the third would make 31,
    // so 22 is returned.
    if (stopPast && total + w > limit) return total;
    total = static_cast<u16>(total + w);
    i = static_cast<u16>(i + cell);
  }
  return total;
}
}  // namespace

u16 CountImagLength(const u8* s, u16 len, u8 font) {
  u16 a[DSC_MAX_SHAPED];
  // The buffer is filled while the arguments are evaluated. That is fine in any order, because
  // only its address is passed and it is read inside dsc0_Measure.
  return dsc0_Measure(a, dsc0_Shape(s, len, a, DSC_MAX_SHAPED), font, 0, false);
}

u16 CountImagLength2(const u8* s, u16 len, u8 font) {
  u16 a[DSC_MAX_SHAPED];
  return dsc0_Measure(a, dsc0_Shape(s, len, a, DSC_MAX_SHAPED), font, DSC_MEASURE_LIMIT, true);
}

u16 CountImagLengthNew(const u16* s, u16 len, u8 font) {
  u16 a[DSC_MAX_SHAPED];
  return dsc0_Measure(a, dsc0_ShapeU16(s, len, a, DSC_MAX_SHAPED), font, 0, false);
}

// The text must end in a zero, as no length is given. Returns the width that fits, not the number
// of characters.
u16 CountImagLimit(const u8* s, u16 limit, u8 font) {
  u16 a[DSC_MAX_SHAPED];
  return dsc0_Measure(a, dsc0_Shape(s, dsc0_Utf8Len(s), a, DSC_MAX_SHAPED), font, limit, true);
}

// Works on the codes as given, without shaping, and measures each one by itself instead of by
// cell. The count, if wanted, is the number of codes that fit.
u16 CountImagLimitNew(const u16* s, u16 len, u16 limit, u8 font, u16* count) {
  font = dsc0_FontOf(font);
  const u8 size = FontSizeTable[font], style = FontStyleTable[font];
  u16 total = 0, i = 0;
  for (; s && i < len && s[i]; ++i) {
    const u16 w = kreGetFontWidthNew(size, style, s[i]);
    // The sum is computed in int, so it cannot wrap before the comparison.
    if (total + w > limit) break;
    total = static_cast<u16>(total + w);
  }
  if (count) *count = i;
  return total;
}

namespace {
// Backward fitting: start index of the last lines and the width left on the first of them.
void dsc0_CountOffset(const u16* s, u16 len, u16 lineWidth, u16 areaHeight, u8 font, u16 startWidth, u16* index,
                      u16* left) {
  font = dsc0_FontOf(font);
  const u8 size = FontSizeTable[font], style = FontStyleTable[font];
  // Whole lines only: an area 40 high holds two lines of a 16-row font. An area lower than one
  // line still counts as one.
  u16 lines = static_cast<u16>(areaHeight / aFontHeight[font]);
  if (lines == 0) lines = 1;
  u16 n = 0;
  while (s && n < len && s[n]) ++n;
  // The walk starts on the bottom line, which already holds startWidth pixels; the lines above it
  // start empty.
  u16 line = 1, sum = startWidth, i = n;
  while (i > 0) {
    // The cell that ends at i: a Thai base with the marks after it is one
    // character, as wide as its base, never split between lines.
    u16 j = static_cast<u16>(i - 1);
    while (j > 0 && kreGetThaiItemProperty(s[j]) == THAI_DEAD) --j;
    const u16 w = kreGetFontWidthNew(size, style, s[j]);
    // Example: line width 30, two lines, seven characters of 10. The bottom line takes three, the
    // next three more, and the first character no longer fits, so the index is 1 and the width
    // left is 0.
    if (sum + w > lineWidth) {
      // Ends the search when the area is full. It also ends the loop for a character wider than a
      // line, which would never fit.
      if (line == lines) break;
      ++line;
      sum = 0;
      continue;  // the character that overshoots starts the next line
    }
    sum = static_cast<u16>(sum + w);
    i = j;
  }
  *index = i;
  *left = static_cast<u16>(lineWidth > sum ? lineWidth - sum : 0);
}
}  // namespace

// The result is an index into the shaped codes, not a byte position in the UTF-8 string.
u16 CountOffset(const u8* s, u16 len, u16 lw, u16 ah, u8 font, u16 sw) {
  u16 a[DSC_MAX_SHAPED + 1] = {};
  const u16 n = dsc0_Shape(s, len, a, DSC_MAX_SHAPED);
  return CountOffsetNew(a, n, lw, ah, font, sw);
}

// Runs the same fitting as CountOffset and returns the free width on the topmost line used, not
// the index.
u16 CountOffsetRight(const u8* s, u16 len, u16 lw, u16 ah, u8 font, u16 sw) {
  u16 a[DSC_MAX_SHAPED + 1] = {};
  const u16 n = dsc0_Shape(s, len, a, DSC_MAX_SHAPED);
  return CountOffsetRightNew(a, n, lw, ah, font, sw);
}

u16 CountOffsetNew(const u16* s, u16 len, u16 lw, u16 ah, u8 font, u16 sw) {
  u16 i = 0, l = 0;
  dsc0_CountOffset(s, len, lw, ah, font, sw, &i, &l);
  return i;
}

u16 CountOffsetRightNew(const u16* s, u16 len, u16 lw, u16 ah, u8 font, u16 sw) {
  u16 i = 0, l = 0;
  dsc0_CountOffset(s, len, lw, ah, font, sw, &i, &l);
  return l;
}

// Shortens the string in place. It first finds where the last visible line starts, then cuts that
// line so that the dots fit behind it.
void StringAbbreviation(u8* s, u8 font, u16 width, u16 height) {
  if (!s) return;
  font = dsc0_FontOf(font);
  const u8 size = FontSizeTable[font], style = FontStyleTable[font];
  u16 lines = static_cast<u16>(height / aFontHeight[font]);
  if (lines == 0) lines = 1;
  const u16 len = dsc0_Utf8Len(s);
  u16 pos = 0, lastLine = 0;
  // Walks the lines from the top; lastLine keeps the start of the last line begun, and pos moves
  // past what fits on it.
  for (u16 l = 0; l < lines && pos < len; ++l) {
    lastLine = pos;
    const u16 n = kreGetEnableNbChar(width, size, style, s + pos);
    if (n == 0) break;
    pos = static_cast<u16>(pos + n);
  }
  // The whole text fits, so it is left as it is.
  if (pos >= len) return;
  static const u8 a_Suffix[] = "... ";
  const u16 v_Suffix = CountImagLength(a_Suffix, 4, font);
  // If the area is no wider than the suffix, no room is left for text, and the subtraction must
  // not wrap below zero.
  const u16 v_Room = width > v_Suffix ? static_cast<u16>(width - v_Suffix) : 0;
  u16 keep = kreGetEnableNbChar(v_Room, size, style, s + lastLine);
  // The suffix replaces characters and never runs past the string's own end.
  while (keep > 0 && lastLine + keep + sizeof a_Suffix > len + 1u) {
    // After each step back the next loop passes over UTF-8 continuation bytes, so the cut falls in
    // front of a whole character.
    --keep;
    while (keep > 0 && (s[lastLine + keep] & 0xC0) == 0x80) --keep;
  }
  // Even with nothing kept, the last line is shorter than the suffix, so the string stays
  // unchanged.
  if (lastLine + keep + sizeof a_Suffix > len + 1u) return;
  u8* p = s + lastLine + keep;
  std::memcpy(p, a_Suffix, sizeof a_Suffix);  // suffix and NUL
}

u16 GetU16StrLength(const u16* s) {
  u16 n = 0;
  while (s && s[n] != 0 && n < 0xFFFF) ++n;
  return n;
}

// Counts the bytes, not the characters, of a string with the high byte first, up to a code of 0 or
// 0xFFFF. The bytes 00 41 00 42 00 00 give 4.
u16 strlen16(const u8* s) {
  u16 n = 0;
  // The limit is even and below the 16-bit maximum, so neither n + 2 nor the index of the second
  // byte can wrap.
  while (s && n < 0xFFFE) {
    const u16 c = static_cast<u16>(s[n] << 8 | s[n + 1]);
    if (c == 0 || c == 0xFFFF) break;
    n = static_cast<u16>(n + 2);
  }
  return n;
}

// Copies while leaving out carriage returns and line feeds. n limits the bytes read, not those
// written, so the result may be shorter.
void strncpySkipEnter(u8* d, const u8* s, u16 n) {
  if (!d || !s) return;
  u16 j = 0;
  for (u16 i = 0; i < n; ++i) {
    // The zero is written only when the source ends within n bytes; otherwise the caller has to
    // end the copy.
    if (s[i] == 0) {
      d[j] = 0;
      return;
    }
    // The write index never gets ahead of the read index, so source and destination may be the
    // same buffer.
    if (s[i] != '\r' && s[i] != '\n') d[j++] = s[i];
  }
}
