// Text wrapping and text objects of the engine, and what the display driver's string drawer
// asks of its editors (see kre1text.h).
#include "kre1text.h"

#include <cstring>

#include "dsc0low.h"
#include "kre0utf8.h"
#include "kre1draw.h"
#include "kre_text.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "rtkgener.h"

u16 kreGetFontWidth(u8 size, u8 style, const u8* ch, u16* bytes) {
  if (!ch || ch[0] == 0) {
    if (bytes) *bytes = 0;
    return 0;
  }
  u16 code = 0;
  const u16 used = kre_DecodeChar(ch, ch[1] == 0 ? 1 : ch[2] == 0 ? 2 : 3, &code);
  if (bytes) *bytes = used;
  return kreGetFontWidthNew(size, style, code == KRE_ABBREV_MARK ? KRE_MIDDLE_DOT : code);
}

u16 kreGetWordLength(u8 size, u8 style, const u8* s, u16* width) {
  u16 n = 0, w = 0;
  if (s && s[0] == ' ') {
    n = 1;
    w = kreGetFontWidthNew(size, style, ' ');
  } else if (s) {
    while (s[n] != 0 && s[n] != ' ' && !kre_IsBreak(s[n]) && s[n] != KRE_ABBREV_MARK && s[n] != KRE_BREAK_MARK &&
           n < 0xFFFF)
      ++n;
    w = n ? kreGetTextWidth(size, style, s, 0, n) : 0;
  }
  if (width) *width = w;
  return n;
}

u16 kcp_libTextWrap(u16 w, u8 size, u8 style, const u8* s, kdxTextLineInfo_t* lines, u16 max, u16 weight) {
  if (!s || !lines || max == 0 || s[0] == 0) return 0;
  const u16 len = kre_Len(s);
  if (weight == KDX_TEXTWEIGHT_BOTTOM) {
    // From the end: lines close where the sum of widths passes the width; the
    // first line takes what remains. Offsets and lengths count characters.
    u16 a_Units[KRE_UTF8_MAX_CHARS + 1];
    const u16 n = UTF8Decode(s, a_Units, len, KRE_UTF8_MAX_CHARS + 1);
    kdxTextLineInfo_t a_Rev[KRE_UTF8_MAX_CHARS];
    u16 v_Rev = 0, end = n;
    u32 sum = 0;
    for (u16 k = n; k-- > 0;) {
      const u16 cw = kreGetFontWidthNew(size, style, a_Units[k]);
      if (sum + cw > w && end > k + 1) {
        a_Rev[v_Rev++] = kdxTextLineInfo_t{static_cast<u16>(k + 1), static_cast<u16>(end - k - 1)};
        end = static_cast<u16>(k + 1);
        sum = 0;
      }
      sum += cw;
    }
    if (end > 0) a_Rev[v_Rev++] = kdxTextLineInfo_t{0, end};
    u16 out = 0;
    while (v_Rev > 0 && out < max) lines[out++] = a_Rev[--v_Rev];
    return out;
  }
  u16 pos = 0, out = 0;
  while (pos < len && out < max) {
    u16 take = kreGetEnableNbChar(w, size, style, s + pos);
    if (take == 0) {
      u16 code = 0;
      take = kre_DecodeChar(s + pos, static_cast<u16>(len - pos), &code);  // at least one character
    }
    if (take > len - pos) take = static_cast<u16>(len - pos);
    lines[out++] = kdxTextLineInfo_t{pos, take};
    pos = static_cast<u16>(pos + take);
    if (pos < len && kre_IsBreak(s[pos]) && !kre_IsBreak(s[pos - 1])) ++pos;
  }
  return out;
}

u16 kcp_libTextWordWrap(u16 w, u8 size, u8 style, const u8* s, kdxTextLineInfo_t* lines, u16 max) {
  if (!s || !lines || max == 0 || s[0] == 0) return 0;
  const u16 len = kre_Len(s);
  u16 out = 0, pos = 0, start = 0, length = 0;
  u32 lw = 0;
  auto close = [&] {
    if (out < max) lines[out++] = kdxTextLineInfo_t{start, length};
    start = pos;
    length = 0;
    lw = 0;
  };
  while (pos < len && out < max) {
    u16 ww = 0;
    const u16 wl = kreGetWordLength(size, style, s + pos, &ww);
    if (wl == 0) {
      // A line break, or a mark: taken into the line (a break closes it).
      ++length;
      ++pos;
      if (kre_IsBreak(s[pos - 1])) close();
      continue;
    }
    if (ww > w) {
      // Wider than the whole line: the line so far is closed and the word cut.
      if (length > 0) close();
      u16 take = kreGetEnableNbChar(w, size, style, s + pos);
      if (take == 0) {
        u16 code = 0;
        take = kre_DecodeChar(s + pos, static_cast<u16>(len - pos), &code);
      }
      if (take > wl) take = wl;
      start = pos;
      length = take;
      pos = static_cast<u16>(pos + take);
      close();
      continue;
    }
    if (lw + ww <= w) {
      length = static_cast<u16>(length + wl);
      lw += ww;
      pos = static_cast<u16>(pos + wl);
      if (pos < len && kre_IsBreak(s[pos])) {
        ++length;
        ++pos;
        close();
      }
      continue;
    }
    // The word goes to the next line; a space there is skipped unless it is the last character.
    close();
    if (s[pos] == ' ' && pos + 1 < len) {
      ++pos;
      start = pos;
    }
  }
  if (length > 0 && out < max) lines[out++] = kdxTextLineInfo_t{start, length};
  return out;
}

u16 kcp_Wrap(u16 w, const t_kdxTextStyle_t* st, const u8* s, kdxTextLineInfo_t* lines, u16 max) {
  if (!st || !s || !lines || max == 0 || s[0] == 0) return 0;
  const u8 size = static_cast<u8>(st->fontsize), style = static_cast<u8>(st->fontstyle);
  switch (st->wrap & 0xFF) {
    case KDX_TEXTWRAP_WRAP:
      return kcp_libTextWrap(w, size, style, s, lines, max, st->Weight);
    case KDX_TEXTWRAP_WORDWRAP:
      return kcp_libTextWordWrap(w, size, style, s, lines, max);
    default:
      break;
  }
  const u16 len = kre_Len(s);
  if (st->Weight == KDX_TEXTWEIGHT_BOTTOM) {
    // The line starts at the first character from which the rest fits.
    u16 from = 0;
    while (from < len && kreGetTextWidth(size, style, s, from, 0) > w) {
      u16 code = 0;
      from = static_cast<u16>(from + kre_DecodeChar(s + from, static_cast<u16>(len - from), &code));
    }
    lines[0] = kdxTextLineInfo_t{from, static_cast<u16>(len - from)};
    return 1;
  }
  u16 take = kreGetEnableNbChar(w, size, style, s);
  const u16 high = st->wrap & 0xFF00;
  if (high == KDX_TEXTWRAP_ABBREV || high == KDX_TEXTWRAP_SHIFT || high == KDX_TEXTWRAP_SLIDING) ++take;
  lines[0] = kdxTextLineInfo_t{0, take > len ? len : take};
  return 1;
}

namespace {

kdxTextLineInfo_t a_kre_Lines[KRE_MAX_LINES];  // the wrapping's work table (the engine's task)

// Replaces the object's text by a new pool block of n bytes and a NUL.
u8* kre_NewText(kdxText_t* t, const u8* src, u16 n, u16 room) {
  auto* p = static_cast<u8*>(RtkGetMemory(static_cast<u16>(n + room + 1)));
  if (!p) return nullptr;
  std::memcpy(p, src, n);
  std::memset(p + n, 0, room + 1u);
  RtkReleaseMemory(t->textinfo.data);
  t->textinfo.data = p;
  return p;
}

void kre_OneLine(kdxText_t* t, u16 length) {
  t->textinfo.nb_lines = 1;
  t->textinfo.lines[0] = kdxTextLineInfo_t{0, length};
}

}  // namespace

u16 kcp_MakeTextObj(const t_Position_t* a, const t_kdxTextStyle_t* st, kdxText_t* t) {
  if (!t) return 0;
  kdxTextScrollInfo_t& sc = t->scrollinfo;
  const u8* s = t->textinfo.data;
  if (!a || !st || !s || s[0] == 0 || a->w == 0 || a->h == 0) {
    t->textinfo.nb_lines = 0;
    sc.dsp_line = 0;
    return 0;
  }
  const u16 n = kcp_Wrap(a->w, st, s, a_kre_Lines, KRE_MAX_LINES);
  if (t->textinfo.lines) RtkReleaseMemory(t->textinfo.lines);
  // At least one line's room: the abbreviations below write one.
  t->textinfo.lines =
      static_cast<kdxTextLineInfo_t*>(RtkGetMemory(static_cast<u16>(sizeof(kdxTextLineInfo_t) * (n ? n : 1))));
  if (!t->textinfo.lines) {
    t->textinfo.nb_lines = 0;
    return 0;
  }
  std::memcpy(t->textinfo.lines, a_kre_Lines, sizeof(kdxTextLineInfo_t) * n);
  t->textinfo.nb_lines = n;
  const u16 h = kreGetFontHeight(static_cast<u8>(st->fontsize));
  sc.lines_per_page = (st->wrap & 0xFF) == KDX_TEXTWRAP_NONE ? 1 : h ? static_cast<u16>(a->h / h) : 1;
  u16 result = 0;
  const u16 high = st->wrap & 0xFF00;
  if (n > 1) {
    const u16 len = kre_Len(s);
    if (high == KDX_TEXTWRAP_ABBREV) {
      // Cut three bytes before the end of the first line, ended by one '.'.
      const u16 keep = a_kre_Lines[0].length > 3 ? static_cast<u16>(a_kre_Lines[0].length - 3) : 0;
      u8* p = kre_NewText(t, s, keep, 1);
      if (p) {
        p[keep] = '.';
        kre_OneLine(t, static_cast<u16>(keep + 1));
        result = KDX_TEXTWRAP_ABBREV;
      }
    } else if (high == KDX_TEXTWRAP_SHIFT) {
      // The text and " - " with a middle dot (0xB7) for the dash, shifted along its line.
      u8* p = kre_NewText(t, s, len, 3);
      if (p) {
        std::memcpy(p + len, " \xB7 ", 3);
        kre_OneLine(t, static_cast<u16>(len + 3));
        sc.FlagShift = 1;
        result = KDX_TEXTWRAP_SHIFT;
      }
    } else if (high == KDX_TEXTWRAP_TOGGLE) {
      sc.lines_per_page = 1;
      sc.FlagShift = 1;
      result = KDX_TEXTWRAP_TOGGLE;
    } else if (high == KDX_TEXTWRAP_SLIDING) {
      const u8 size = static_cast<u8>(st->fontsize), style = static_cast<u8>(st->fontstyle);
      u16 width = kreGetTextWidth(size, style, s, 0, 0);
      if (width > DSC_LIST_TEXT_SLIDING_WIDTH) {
        // Cut to what fits in 256 pixels, "..." over its last three bytes.
        const u16 keep = kreGetEnableNbChar(DSC_SLIDING_WIDTH, size, style, s);
        u8* p = kre_NewText(t, s, keep, 0);
        if (p) {
          for (u16 k = keep > 3 ? static_cast<u16>(keep - 3) : 0; k < keep; ++k) p[k] = '.';
          width = kreGetTextWidth(size, style, p, 0, 0);
        }
      }
      kre_OneLine(t, kre_Len(t->textinfo.data));
      sc.FlagShift = 1;
      sc.MaxSlidingWidth = static_cast<s16>(width > a->w ? width - a->w : a->w - width);
      result = KDX_TEXTWRAP_SLIDING;
    }
  } else {
    sc.FlagShift = 0;
    if (high == KDX_TEXTWRAP_SLIDING) sc.slidingpos = sc.MaxSlidingWidth = 0;
  }
  const u16 lines = t->textinfo.nb_lines;
  sc.dsp_line = (st->align & KDX_ALIGN_VERTICAL) == KDX_ALIGN_BOTTOM && lines > sc.lines_per_page
                    ? static_cast<u16>(lines - sc.lines_per_page)
                    : 0;
  return result;
}

void kcp_ReleaseTextObj(kdxText_t* t) {
  if (!t) return;
  if (t->textinfo.data) RtkReleaseMemory(t->textinfo.data);
  if (t->textinfo.lines) RtkReleaseMemory(t->textinfo.lines);
  std::memset(t, 0, sizeof *t);
}

u16 kdxGetDisplayStartLine(kdxText_t* t, u16 c) {
  if (!t || !t->textinfo.lines || t->textinfo.nb_lines == 0) return 0;
  kdxTextScrollInfo_t& sc = t->scrollinfo;
  kdxTextLineInfo_t* lines = t->textinfo.lines;
  const u16 n = t->textinfo.nb_lines;
  if (n == 1) {
    // One line's window moves so that the cursor stays inside it.
    const u16 len = t->textinfo.data ? kre_Len(t->textinfo.data) : 0;
    kdxTextLineInfo_t& l = lines[0];
    if (l.length > 0 && l.length < len) {
      if (c < l.offset)
        l.offset = c;
      else if (c >= l.offset + l.length)
        l.offset = static_cast<u16>(c - l.length + 1);
      if (l.offset + l.length > len) l.offset = static_cast<u16>(len - l.length);
    }
    sc.cur_line = sc.dsp_line = 0;
    return 0;
  }
  // The line whose start is the last one not beyond the cursor; a cursor on a
  // line start belongs to that line, in the dialled number to the one before.
  const bool dial = lk2_EditorDisplayFormat() == ED_FORMAT_DIAL;
  u16 cur = 0;
  for (u16 k = 0; k < n; ++k)
    if (lines[k].offset < c || (lines[k].offset == c && (!dial || k == 0))) cur = k;
  sc.cur_line = cur;
  const u16 page = sc.lines_per_page ? sc.lines_per_page : 1;
  if (cur < sc.dsp_line) sc.dsp_line = cur;
  if (cur >= sc.dsp_line + page) sc.dsp_line = static_cast<u16>(cur - page + 1);
  // A long number scrolled down marks that it goes on above.
  u8* data = t->textinfo.data;
  if (dial && data && sc.dsp_line != 0 && sc.dsp_line < n && kre_Len(data) > 33) {
    const u16 first = lines[sc.dsp_line].offset;
    if (first < kre_Len(data)) data[first] = '.';
  }
  return cur;
}

u16 kdxDisplayStr(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* s, u16 start, u16 length, u16 colour,
                  u8 target) {
  if (!a || !st) return 0;
  const u16 h = kreGetFontHeight(static_cast<u8>(st->fontsize));
  if (h > a->h) return 0;
  t_Position_t line = *a;
  if ((st->align & KDX_ALIGN_VERTICAL) == KDX_ALIGN_MIDDLE) line.y = static_cast<u16>(line.y + (a->h - h) / 2);
  if ((st->align & KDX_ALIGN_VERTICAL) == KDX_ALIGN_BOTTOM) line.y = static_cast<u16>(line.y + a->h - h);
  line.h = h;
  kdx_DisplayString(&line, st, s, start, length, colour, target);
  return 0;
}

void kdxDisplayText(const t_Position_t* a, const t_kdxTextStyle_t* st, const kdxText_t* t, u16 colour, u8 target) {
  if (!a || !st || !t || !t->textinfo.lines || !t->textinfo.data) return;
  const u16 h = kreGetFontHeight(static_cast<u8>(st->fontsize));
  const kdxTextScrollInfo_t& sc = t->scrollinfo;
  const u16 n = t->textinfo.nb_lines;
  const u16 shown = sc.lines_per_page < n ? sc.lines_per_page : n;
  const u32 block = u32{shown} * h;
  t_Position_t line = *a;
  if (block < a->h) {
    if ((st->align & KDX_ALIGN_VERTICAL) == KDX_ALIGN_MIDDLE) line.y = static_cast<u16>(line.y + (a->h - block) / 2);
    if ((st->align & KDX_ALIGN_VERTICAL) == KDX_ALIGN_BOTTOM) line.y = static_cast<u16>(line.y + a->h - block);
  }
  if ((st->wrap & 0xFF00) == KDX_TEXTWRAP_SLIDING && sc.FlagShift && target == 0) {
    // The window onto the sliding strip, inside the screen and the strip's rows.
    const u16 from = static_cast<u16>(sc.slidingpos < 0 ? -sc.slidingpos : sc.slidingpos);
    u16 w = a->w, rows = h < DSC_SLIDING_ROWS ? h : DSC_SLIDING_ROWS;
    if (line.x >= LCD_WIDTH || line.y >= LCD_HEIGHT) return;
    if (line.x + w > LCD_WIDTH) w = static_cast<u16>(LCD_WIDTH - line.x);
    if (line.y + rows > LCD_HEIGHT) rows = static_cast<u16>(LCD_HEIGHT - line.y);
    lk4_CopyScreen(0, line.x, line.y, w, rows, static_cast<u8>(SCREEN_LIST_TEXT_SLIDING + (sc.screenID & 3)), from, 0,
                   w, rows);
    return;
  }
  u16 left = a->h;
  for (u16 k = sc.dsp_line; k < n && k < sc.dsp_line + shown && left >= h; ++k) {
    line.h = h;
    gv_TextCharOffset = t->textinfo.lines[k].offset;
    if (t->textinfo.lines[k].length > 0)
      kdx_DisplayString(&line, st, t->textinfo.data, t->textinfo.lines[k].offset, t->textinfo.lines[k].length, colour,
                        target);
    line.y = static_cast<u16>(line.y + h);
    left = static_cast<u16>(left - h);
  }
}

void kcp_SetScrollbarWithText(const kdxText_t* t, kdxScrollbar_t* bar) {
  if (!t || !bar || bar->Type == KDX_SCROLLBAR_NONE) return;
  bar->Total = t->textinfo.nb_lines;
  bar->nbDsp = t->scrollinfo.lines_per_page;
  bar->Cur = t->scrollinfo.cur_line;
  bar->FirstDsp = t->scrollinfo.dsp_line;
}

namespace {
// The toolkit editors draw their text one pixel in from the left.
bool kre_EditorInset() {
  const u8 ed = gs_Editor.p_EditorSpec ? gs_Editor.v_Editor : 0xFF;
  return ed == ED_STK_NUMBER || ed == ED_STK_PASSWORD || ed == ED_STK_ALPHANUM || ed == ED_STK_ALPHANUM2;
}
// The second initial typed in the phone-book search by initials starts the second box: the
// search's mark is used up by the glyph that takes it.
bool kre_TakeSecondInitial() {
  if (!gv_InitialSecondBox || !lk_Check_Search_by_initial_On(2)) return false;
  gv_InitialSecondBox = 0;
  return true;
}
constexpr t_kre_TextHooks k_kre_TextHooks = {kre_EditorInset, kre_TakeSecondInitial};
}  // namespace

void kre_RegisterTextHooks() { kre_SetTextHooks(&k_kre_TextHooks); }
