// Drawing lines of text: vertical and horizontal alignment, the line ending at
// a glyph wider than what remains, the target, the dial colours. The expected
// screen is the glyphs drawn one by one at the places the alignment rules give
// (x advancing by each glyph's width `cw`, the letters a to h sharing it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1text.h"
#include "lk2edit.h"

namespace {

constexpr u8 SIZE = KRE_FONTSIZE_16;
u16 Cw() { return kreGetFontWidthNew(SIZE, 0, 'a'); }

std::vector<u16> Snapshot() { return std::vector<u16>(vScreenMem[0], vScreenMem[0] + 128 * 128); }
void Clear() {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
}
// The expected screen: the letters drawn one by one from (x, y).
std::vector<u16> Expected(const char* text, int x, int y, u16 colour = DSC_BLACK) {
  Clear();
  lcd_SetFont(kreFontIdTable[SIZE * 4], 0xFF);
  lcd_SetWorkingScreen(0);
  for (const char* p = text; *p; ++p)
    x += dsc0_DrawChar(static_cast<s16>(x), static_cast<s16>(y), static_cast<u8>(*p), colour, 0, 0);
  auto v = Snapshot();
  Clear();
  return v;
}

t_kdxTextStyle_t Style(u16 align) {
  t_kdxTextStyle_t st{};
  st.fontsize = SIZE;
  st.align = align;
  return st;
}

t_Position_t Area(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t a{};
  a.x = x, a.y = y, a.w = w, a.h = h;
  return a;
}

TEST(TextDraw, AlignmentAndClipping) {
  const u16 cw = Cw(), fh = kreGetFontHeight(SIZE);
  const auto s = reinterpret_cast<const u8*>("abcd");
  const struct {
    const char* what;
    t_Position_t area;
    u16 align;
    u16 start, length;
    const char* drawn;
    int x, y;
  } cases[] = {
      {"left, top", Area(3, 20, 100, static_cast<u16>(fh + 10)), 0, 0, 0, "abcd", 3, 20},
      {"middle", Area(3, 20, 100, static_cast<u16>(fh + 10)), KDX_ALIGN_MIDDLE, 0, 0, "abcd", 3, 25},
      {"bottom", Area(3, 20, 100, static_cast<u16>(fh + 10)), KDX_ALIGN_BOTTOM, 0, 0, "abcd", 3, 30},
      {"centred", Area(0, 0, static_cast<u16>(10 * cw), fh), KDX_ALIGN_CENTER, 0, 0, "abcd", 3 * cw, 0},
      {"right", Area(0, 0, static_cast<u16>(10 * cw), fh), KDX_ALIGN_RIGHT, 0, 0, "abcd", 6 * cw, 0},
      {"a part", Area(0, 0, 100, fh), 0, 1, 2, "bc", 0, 0},
      {"a glyph wider than what remains ends the line", Area(0, 0, static_cast<u16>(2 * cw + 1), fh), 0, 0, 0, "ab", 0,
       0},
  };
  for (const auto& c : cases) {
    const auto want = Expected(c.drawn, c.x, c.y);
    const auto st = Style(c.align);
    kdxDisplayStr(&c.area, &st, s, c.start, c.length, DSC_BLACK, 0);
    EXPECT_TRUE(Snapshot() == want) << c.what;
  }
  // Nothing: an area lower than the font, another target, a start past the end.
  const auto blank = Expected("", 0, 0);
  const auto st = Style(0);
  const t_Position_t low = Area(0, 0, 100, static_cast<u16>(fh - 1)), ok = Area(0, 0, 100, fh);
  kdxDisplayStr(&low, &st, s, 0, 0, DSC_BLACK, 0);
  kdxDisplayStr(&ok, &st, s, 0, 0, DSC_BLACK, 1);
  kdxDisplayStr(&ok, &st, s, 9, 0, DSC_BLACK, 0);
  EXPECT_TRUE(Snapshot() == blank);
}

TEST(TextDraw, DialColours) {
  for (u16 k = 0; k < KRE_NB_DIAL_COLOUR; ++k) gv_DialFontColor[k] = static_cast<u16>(0x100 + k);
  gv_TextCharOffset = 0;
  LcdPattern = 0;
  gv_MonoFontColor = 0;
  EXPECT_EQ(kre_DialColour(3), DSC_WHITE);  // dark skin
  LcdPattern = 1;
  EXPECT_EQ(kre_DialColour(3), DSC_BLACK);
  gv_MonoFontColor = 1;  // the cycle: entry (index mod 13) - 1, the last entry at multiples of 13
  const struct {
    u16 offset, index, entry;
  } cycle[] = {{0, 1, 0}, {0, 12, 11}, {0, 13, 22}, {0, 14, 0}, {10, 3, 22}, {10, 4, 0}};
  for (const auto& c : cycle) {
    gv_TextCharOffset = c.offset;
    EXPECT_EQ(kre_DialColour(c.index), 0x100 + c.entry) << c.offset << "+" << c.index;
  }
  for (u8 setting = 2; setting <= 10; ++setting) {
    gv_MonoFontColor = setting;
    EXPECT_EQ(kre_DialColour(0), 0x100 + setting + 12);
  }
  gv_MonoFontColor = 0;
  LcdPattern = 0;
}

// One glyph in each mode: the driver's glyph with the raster operation the
// mode names (reverse 16, outline 32, both 48), bold-italic twice one pixel
// apart, underline at the font's last row and strike-through at half its
// height across the glyph, white for a reversed glyph.
TEST(TextDraw, GlyphModes) {
  const u16 cw = Cw(), fh = kreGetFontHeight(SIZE);
  const struct {
    const char* what;
    u8 style;
    u16 mode;
    u16 flags;         // of the driver's glyph
    int copies;        // drawn at x, x + 1, ...
    int line_rows[2];  // rows of the lines (-1: none)
    u16 line_colour;
  } cases[] = {
      {"plain", 0, 0, 0, 1, {-1, -1}, DSC_BLACK},
      {"reverse", 0, KRE_FONTMODE_REVERSE, 0x10, 1, {-1, -1}, DSC_BLACK},
      {"outline", 0, KRE_FONTMODE_OUTLINE, 0x20, 1, {-1, -1}, DSC_BLACK},
      {"reverse outline", 0, KRE_FONTMODE_REVERSE | KRE_FONTMODE_OUTLINE, 0x30, 1, {-1, -1}, DSC_BLACK},
      {"bold italic", KRE_FONTSTYLE_BOLDITALIC, 0, 0, 2, {-1, -1}, DSC_BLACK},
      {"underline", 0, KRE_FONTMODE_UNDERLINE, 0, 1, {fh - 1, -1}, DSC_BLACK},
      {"strike-through", 0, KRE_FONTMODE_STRIKETHROUGH, 0, 1, {fh / 2, -1}, DSC_BLACK},
      {"both lines reversed",
       0,
       KRE_FONTMODE_UNDERLINE | KRE_FONTMODE_STRIKETHROUGH | KRE_FONTMODE_REVERSE,
       0x10,
       1,
       {fh - 1, fh / 2},
       DSC_WHITE},
  };
  const int x0 = 20, y0 = 40;
  for (const auto& c : cases) {
    // Expected: the driver's glyph (the font of the size and style) and the lines.
    for (auto& p : vScreenMem[0]) p = 0x1234;
    lcd_SetFont(kreFontIdTable[SIZE * 4 + c.style], 0xFF);
    lcd_SetWorkingScreen(0);
    u16 gw = 0;
    for (int k = 0; k < c.copies; ++k) gw = dsc0_DrawChar(static_cast<s16>(x0 + k), y0, 'b', DSC_BLACK, c.flags, 0);
    for (int row : c.line_rows)
      if (row >= 0)
        for (int x = x0; x < x0 + gw; ++x) vScreenMem[0][(y0 + row) * 128 + x] = c.line_colour;
    const auto want = Snapshot();
    for (auto& p : vScreenMem[0]) p = 0x1234;
    const t_Position_t a = Area(x0, y0, 100, fh);
    EXPECT_EQ(DisplayCh(&a, SIZE, c.style, c.mode, 'b', DSC_BLACK, 0), gw) << c.what;
    EXPECT_TRUE(Snapshot() == want) << c.what;
    // Another target draws nothing.
    for (auto& p : vScreenMem[0]) p = 0x1234;
    DisplayCh(&a, SIZE, c.style, c.mode, 'b', DSC_BLACK, 3);
    for (auto p : vScreenMem[0]) ASSERT_EQ(p, 0x1234) << c.what;
  }
  EXPECT_GT(cw, 0);
}

// The line starts one pixel in for size 14 centred vertically and in the
// toolkit editors; the phone-book search by initials draws the second typed
// initial at the second box (x 71) once.
TEST(TextDraw, StartOffsetsAndTheSecondInitial) {
  // The display driver's string drawer asks the engine's editors through what the engine's
  // start registers.
  kre_RegisterTextHooks();
  static const t_editor_spec spec{};
  const auto s = reinterpret_cast<const u8*>("ab");
  const u8 s14 = KRE_FONTSIZE_14;
  auto expect_at = [](u8 size, const char* text, std::initializer_list<int> xs, int y) {
    Clear();
    lcd_SetFont(kreFontIdTable[size * 4], 0xFF);
    lcd_SetWorkingScreen(0);
    auto x = xs.begin();
    for (const char* p = text; *p && x != xs.end(); ++p, ++x)
      dsc0_DrawChar(static_cast<s16>(*x), static_cast<s16>(y), static_cast<u8>(*p), DSC_BLACK, 0, 0);
    auto v = Snapshot();
    Clear();
    return v;
  };
  const u16 w14 = kreGetFontWidthNew(s14, 0, 'a'), w16 = Cw();
  const u16 h14 = kreGetFontHeight(s14), h16 = kreGetFontHeight(SIZE);
  struct Case {
    const char* what;
    u8 size;
    u16 align;
    u8 editor;       // 0xFF: no editor
    u16 search_len;  // initials typed (phone-book search)
    std::vector<int> xs;
  };
  const Case cases[] = {
      {"size 14 left", s14, 0, 0xFF, 0, {10, 10 + w14}},
      {"size 14 middle", s14, KDX_ALIGN_MIDDLE, 0xFF, 0, {11, 11 + w14}},
      {"size 16 middle", SIZE, KDX_ALIGN_MIDDLE, 0xFF, 0, {10, 10 + w16}},
      {"toolkit number editor", SIZE, 0, ED_STK_NUMBER, 0, {11, 11 + w16}},
      {"toolkit text editor 2", SIZE, 0, ED_STK_ALPHANUM2, 0, {11, 11 + w16}},
      {"another editor", SIZE, 0, ED_PBSEARCH, 0, {10, 10 + w16}},
      {"two initials typed", SIZE, 0, ED_PBSEARCH, 2, {10, 71}},
      {"one initial typed", SIZE, 0, ED_PBSEARCH, 1, {10, 10 + w16}},
  };
  for (const auto& c : cases) {
    gs_Editor = t_editor{};
    if (c.editor != 0xFF) {
      gs_Editor.p_EditorSpec = &spec;
      gs_Editor.v_Editor = c.editor;
      gs_Editor.v_InputLength = 2;
      gs_Editor.s_InputBox.Pb_search_len = c.search_len;
    }
    gv_Searchbyinitials = 1;
    gv_InitialSecondBox = 1;
    const u16 h = c.size == s14 ? h14 : h16;
    const auto want = expect_at(c.size, "ab", {c.xs[0], c.xs[1]}, 20);
    t_kdxTextStyle_t st{};
    st.fontsize = c.size;
    st.align = c.align;
    const t_Position_t a = Area(10, 20, 100, h);
    kdx_DisplayString(&a, &st, s, 0, 0, DSC_BLACK, 0);
    EXPECT_TRUE(Snapshot() == want) << c.what;
    EXPECT_EQ(gv_InitialSecondBox, c.search_len == 2 ? 0 : 1) << c.what;
  }
  // The mark is spent: the next drawing of the same text keeps its place.
  gv_InitialSecondBox = 0;
  const auto want = expect_at(SIZE, "ab", {10, 10 + w16}, 20);
  t_kdxTextStyle_t st{};
  st.fontsize = SIZE;
  const t_Position_t a = Area(10, 20, 100, h16);
  kdx_DisplayString(&a, &st, s, 0, 0, DSC_BLACK, 0);
  EXPECT_TRUE(Snapshot() == want);
  gs_Editor = t_editor{};
  gv_Searchbyinitials = 0;
  kre_SetTextHooks(nullptr);
}

// The search-by-initials checks of the phone-book search editor.
TEST(TextDraw, SearchByInitialsChecks) {
  static const t_editor_spec spec{};
  gs_Editor = t_editor{};
  gs_Editor.p_EditorSpec = &spec;
  gs_Editor.v_Editor = ED_PBSEARCH;
  gv_Searchbyinitials = 1;
  // For typed counts 0..3: whether checks 0..6 apply.
  const char* want[4] = {"0101101", "0101110", "0111000", "1001000"};
  for (u16 n = 0; n < 4; ++n) {
    gs_Editor.s_InputBox.Pb_search_len = n;
    gs_Editor.v_InputLength = n;
    for (s32 check = 0; check < 7; ++check)
      EXPECT_EQ(lk_Check_Search_by_initial_On(check), want[n][check] - '0') << n << " typed, check " << check;
    EXPECT_EQ(lk_Check_Search_by_initial_On(7), 0);
  }
  gs_Editor.v_InputLength = 5;  // a text of 5 bytes: only check 3
  gs_Editor.s_InputBox.Pb_search_len = 2;
  EXPECT_EQ(lk_Check_Search_by_initial_On(2), 0);
  EXPECT_EQ(lk_Check_Search_by_initial_On(3), 1);
  gv_CurT9Mode = LK_T9MODE_SYMBOLS;  // symbols: none
  EXPECT_EQ(lk_Check_Search_by_initial_On(3), 0);
  gv_CurT9Mode = 0;
  gs_Editor.v_Editor = ED_STK_NUMBER;  // another editor: none
  EXPECT_EQ(lk_Check_Search_by_initial_On(3), 0);
  gs_Editor = t_editor{};
  gv_Searchbyinitials = 0;
}

// The dial sizes draw through the colour-font writer in the dial colour of
// the setting, whatever colour the caller gives.
TEST(TextDraw, DialSizesDrawInTheDialColour) {
  for (u16 k = 0; k < KRE_NB_DIAL_COLOUR; ++k) gv_DialFontColor[k] = static_cast<u16>(0x0800 + k);
  gv_MonoFontColor = 4;  // entry 16
  gv_TextCharOffset = 0;
  Clear();
  t_kdxTextStyle_t st{};
  st.fontsize = KRE_FONTSIZE_DIAL_SMALL;
  const t_Position_t a = Area(0, 0, 128, kreGetFontHeight(KRE_FONTSIZE_DIAL_SMALL));
  const u16 w = kdx_DisplayString(&a, &st, reinterpret_cast<const u8*>("18"), 0, 0, DSC_BLACK, 0);
  EXPECT_GT(w, 0);
  int ink = 0;
  for (u16 p : vScreenMem[0]) {
    if (p == DSC_WHITE) continue;
    ++ink;
    EXPECT_EQ(p, 0x0800 + 16);
    if (p != 0x0800 + 16) break;
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(gv_LcdTextColor, 0x0800 + 16);
  gv_MonoFontColor = 0;
  Clear();
}

}  // namespace
