// The text windows of the display driver level: the format window (wrapped,
// aligned lines that flow down the window) and the fixed label rows.
#include <cstring>

#include "din3def.h"
#include "dsc0low.h"
#include "kre0comb.h"
#include "kre1draw.h"
#include "lk4disp.h"

// Splits UTF-8 text into lines by pixel width and draws them in one of two ways. The format window
// lives in these shared variables and f_font: each drawn line moves the window down, so a later
// write goes on below it unless the window is set anew. The label rows have fixed places and one
// font, and are blanked before they are drawn. The drawing functions take LkDrawGuard and call
// each other while holding it, so the guard has to nest.
s16 fx_pos, fy_pos, f_width, f_height;

namespace {

constexpr u16 kComposedMax = 350;
constexpr u8 kLabelFont = 7;
constexpr u16 kLabelRowY[11] = {0, 0, 16, 32, 48, 64, 80, 96, 112, 128, 144};
constexpr int kRowWidth = 128;

bool IsSpace(u16 c) { return c == ' ' || c == 0x0A; }

// A line of the text: start, character count, pixel width, first-line offset.
struct Line {
  u16 start, count, width;
  int offset;
};

// Measures a zero-terminated copy, since s points into a longer text. Units past LK_LINE_MAX are
// not measured, so the line cutter has to check the count as well as the width.
u16 LineWidth(const u16* s, u16 n, u8 font) {
  u16 a[LK_LINE_MAX + 1] = {};
  const u16 k = n < LK_LINE_MAX ? n : LK_LINE_MAX;
  std::memcpy(a, s, k * sizeof(u16));
  return CountImagLengthNew(a, k, font);
}

}  // namespace

void lk4_11FmtWriteLCD(const u16* s, int n, int img, u16 fmt, u8, u8 lcd, u8 back, u16 colour, int start) {
  const LkDrawGuard lock;
  if (!s) return;
  // The margin is taken off both sides: a line of 80 in a window of 120 starts 20 in and gets a
  // width of 80.
  const int off = (fmt & LK_FMT_CENTRE) ? (f_width - img) / 2 : 0;
  u16 a_Line[LK_LINE_MAX + 1] = {};
  for (int i = 0; i < n && i < LK_LINE_MAX; ++i) a_Line[i] = s[i];
  dsc0_021FmtDisplayStringNew(a_Line, static_cast<s16>(fx_pos + off + start), fy_pos,
                              static_cast<s16>(f_width - 2 * off), f_height, f_font, lcd, fmt, colour, back);
}

void lk4_10WriteWindow(const u8* text, int len, u16 fmt, u8 invalid, u8 back, u16 colour, u8 lcd) {
  const LkDrawGuard lock;
  if (!text || len <= 0) return;
  // A font outside the table gets height 0, which avoids the division below and allows a single
  // line.
  const u16 fh = f_font < DSC_NB_FONT ? aFontHeight[f_font] : 0;
  int avail = fh ? f_height / fh : 1;
  if (avail < 1) avail = 1;
  u16 a_Decoded[KRE_UTF8_MAX_CHARS + 1];
  const u16 n = UTF8Decode(text, a_Decoded, static_cast<u16>(len > 0xFFFF ? 0xFFFF : len), KRE_UTF8_MAX_CHARS + 1);
  u16 a_Text[kComposedMax + 2] = {};
  // Goes in as the decoded count and comes back as the composed one, which every later step uses.
  u16 m = n;
  kreGlyphRendering(a_Text, kComposedMax, a_Decoded, &m);
  a_Text[m] = 0;
  u16 first = 0;
  int offset0 = 0;
  if (fmt & LK_FMT_SHOW_END) {
    first = CountOffsetNew(a_Text, m, static_cast<u16>(f_width), static_cast<u16>(f_height), f_font, 0);
    if (first > m) first = m;
  } else if (fmt & LK_FMT_RIGHT) {
    // The remainder below divides by f_width, so a width of zero must stop here.
    if (f_width <= 0) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_RIGHT_ALIGN_WIDTH);
      return;
    }
    // The driver gives the width left on the line the text's end is on: the
    // first line starts that far in, so that the text ends at the right edge.
    const u16 r = CountOffsetRightNew(a_Text, m, static_cast<u16>(f_width), static_cast<u16>(f_height), f_font, 0);
    offset0 = r % f_width;
  }
  // Lines of f_width pixels, at most the available ones.
  Line lines[kComposedMax + 2];
  int nb = 0;
  u16 start = first, k = 0;
  bool space = false;
  auto close = [&](u16 count, u16 next) {
    const int off = nb == 0 ? offset0 : 0;
    // The offset applies to the first line alone. An empty line still takes an entry, and so
    // counts against the available lines, though it is not drawn.
    lines[nb++] = Line{start, count, count ? LineWidth(a_Text + start, count, f_font) : u16{0}, off};
    start = next;
    k = 0;
    space = false;
  };
  // After the increment, k counts the units from start up to and including i. A line feed does not
  // end a line by itself; it is only a place where word wrap may cut.
  for (u16 i = first; i < m && nb < avail && nb <= kComposedMax;) {
    ++k;
    if (IsSpace(a_Text[i])) space = true;
    const u16 w = LineWidth(a_Text + start, k, f_font);
    if (w < f_width || k > LK_LINE_MAX) {
      if (k > LK_LINE_MAX)
        close(LK_LINE_MAX, i);  // a drawn line holds at most 96 units
      else
        ++i;
      continue;
    }
    // For "AB CD" overflowing at D, the cut goes back to index 2: the line is "AB" and the scan
    // resumes at C. As next passes at least the space at the cut, the loop moves on.
    if ((fmt & LK_FMT_WORDWRAP) && space) {
      // Back to the last space or line feed; the spaces at the cut belong to no line.
      u16 cut = static_cast<u16>(start + k - 1);
      while (cut > start && !IsSpace(a_Text[cut])) --cut;
      u16 end = cut;
      while (end > start && IsSpace(a_Text[end - 1])) --end;
      u16 next = cut;
      while (next < m && IsSpace(a_Text[next])) ++next;
      close(static_cast<u16>(end - start), next);
      i = next;
    } else if (w == f_width) {
      if (i + 1 < m && KreIsThaiCombine2Char(a_Text[i], a_Text[i + 1])) {
        ++i;  // the next character joins this one: the cell stays whole
        continue;
      }
      close(k, static_cast<u16>(i + 1));
      i = start;
    } else {
      // The last character, or the combined cell it ends, starts the next line.
      u8 last = 0;
      // With k = 5 and a last cell of 2 units, the line keeps 3 and the next one starts at i - 1.
      // A lone character wider than the window takes a line to itself.
      kreNbLastThaiCombinedChar(a_Text + start, k, &last);
      u16 back_n = last > 1 ? last : 1;
      if (back_n >= k) back_n = static_cast<u16>(k - 1);  // a line keeps at least one character
      if (back_n == 0) {
        close(k, static_cast<u16>(i + 1));
      } else {
        close(static_cast<u16>(k - back_n), static_cast<u16>(i + 1 - back_n));
      }
      i = start;
    }
  }
  if (k > 0 && nb < avail) close(k, start);
  for (int l = 0; l < nb; ++l) {
    if (lines[l].count == 0) continue;
    lk4_11FmtWriteLCD(a_Text + lines[l].start, lines[l].count, lines[l].width, fmt, invalid, lcd, back, colour,
                      lines[l].offset);
    if (invalid) lk4_9LcdInvalidate(fx_pos, fy_pos, f_width, f_height, 0, 0);
    if (!(fmt & LK_FMT_SINGLE_LINE)) {
      // The next line and any later write read the position from here, so it moves only after the
      // line is drawn and invalidated.
      fy_pos = static_cast<s16>(fy_pos + fh + (f_font == 23 ? 6 : 0));
      f_height = static_cast<s16>(f_height - fh);
    }
  }
}

void lk4_10WriteWindow1(s16 x, s16 y, s16 w, s16 h, u8 font, const u8* text, int len, u16 fmt, u8 invalid, u8 back,
                        u16 colour, u8 lcd) {
  const LkDrawGuard lock;
  fx_pos = x, fy_pos = y, f_width = w, f_height = h, f_font = font;
  lk4_10WriteWindow(text, len, fmt, invalid, back, colour, lcd);
}

void lk4_2WriteLCD(u8 y, const u16* s, int n, int img, u16 fmt, u8, u8 lcd, int start) {
  const LkDrawGuard lock;
  if (!s) return;
  u16 a_Line[LK_LINE_MAX + 1] = {};
  for (int i = 0; i < n && i < LK_LINE_MAX; ++i) a_Line[i] = s[i];
  const int x = ((fmt & LK_FMT_CENTRE) && img < kRowWidth ? (kRowWidth - img) / 2 : 0) + start;
  dsc0_02DisplayString1New(a_Line, y, static_cast<s16>(x), lcd, fmt);
}

void lk4_7WriteWindow(u8 window, const u8* text, int len, u16 fmt, u8 invalid, u8 lcd) {
  const LkDrawGuard lock;
  // The blank line: spaces covering a row.
  const u16 sw = GetImageLengthNew(' ', kLabelFont);
  if (sw == 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_SPACE_WIDTH);
    return;
  }
  u16 a_Blank[LK_LINE_MAX + 1] = {};
  // Rounded up so that the spaces reach the right edge: a space of 5 gives 26 spaces, 130 pixels.
  const u16 nb_spaces =
      static_cast<u16>((kRowWidth + sw - 1) / sw < LK_LINE_MAX ? (kRowWidth + sw - 1) / sw : LK_LINE_MAX);
  for (u16 i = 0; i < nb_spaces; ++i) a_Blank[i] = ' ';
  if (!text || len <= 0) return;
  // The high digit is the first row and the low one the number of rows: 0x23 covers rows 2 to 4.
  // The value 0x99 stands apart and covers rows 2 to 9.
  u16 first = window >> 4, rows = window & 0x0F;
  if (window == 0x99) first = 2, rows = 8;
  u16 a_Text[KRE_UTF8_MAX_CHARS + 1];
  const u16 n = UTF8Decode(text, a_Text, static_cast<u16>(len > 0xFFFF ? 0xFFFF : len), KRE_UTF8_MAX_CHARS + 1);
  struct Row {
    u16 start = 0, count = 0, width = 0;
  } lines[16];
  u16 nb = 0, start = 0, width = 0, last_space = 0xFFFF;
  for (u16 i = 0; i < n && nb < rows;) {
    const u16 cw = GetImageLengthNew(a_Text[i], kLabelFont);
    if (a_Text[i] == ' ') last_space = i;
    if (width + cw < kRowWidth) {
      width = static_cast<u16>(width + cw);
      ++i;
      continue;
    }
    // 0xFFFF means that no space has been met in this row.
    if ((fmt & LK_FMT_WORDWRAP) && last_space != 0xFFFF && last_space >= start) {
      u16 end = last_space;
      while (end > start && a_Text[end - 1] == ' ') --end;
      u16 next = last_space;
      while (next < n && a_Text[next] == ' ') ++next;
      lines[nb++] = Row{start, static_cast<u16>(end - start), 0};
      start = i = next;
    } else if (width + cw == kRowWidth) {
      lines[nb++] = Row{start, static_cast<u16>(i + 1 - start), 0};
      start = i = static_cast<u16>(i + 1);
    } else if (i > start) {
      // The character at i is not consumed: it is measured again as the first of the next row.
      lines[nb++] = Row{start, static_cast<u16>(i - start), 0};
      start = i;
    } else {  // one character wider than the row: it takes the row alone
      lines[nb++] = Row{start, 1, 0};
      start = i = static_cast<u16>(i + 1);
    }
    width = 0;
    last_space = 0xFFFF;
  }
  if (start < n && nb < rows) lines[nb++] = Row{start, static_cast<u16>(n - start), 0};
  for (u16 l = 0; l < nb; ++l) {
    // Rows past 10 have no place in kLabelRowY and are dropped.
    if (lines[l].count == 0 || first + l > 10) continue;
    const u16 y = kLabelRowY[first + l];
    u16 w = 0;
    for (u16 i = 0; i < lines[l].count; ++i)
      w = static_cast<u16>(w + GetImageLengthNew(a_Text[lines[l].start + i], kLabelFont));
    // The old row is erased first. Passing the full row width keeps the blanks at the left edge
    // even when the text is centred.
    lk4_2WriteLCD(static_cast<u8>(y), a_Blank, nb_spaces, kRowWidth, fmt, invalid, lcd, 0);
    lk4_2WriteLCD(static_cast<u8>(y), a_Text + lines[l].start, lines[l].count, w, fmt, invalid, lcd, 0);
    if (invalid) lk4_9LcdInvalidate(0, static_cast<s16>(y), kRowWidth, 16, 0, 0);
  }
}
