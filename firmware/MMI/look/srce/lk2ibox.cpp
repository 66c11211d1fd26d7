// The input box of the open editor: displayed forms of the text, the dial
// fonts, the cursor (position over the wrapped lines, toggled drawing, blink,
// vertical moves by character column), the box's redraw marks and the soft-key
// band of the input screens.
#include "lk2ibox.h"

#include <cstdio>
#include <cstring>

#include "dsc0bitmap.h"
#include "edptypes.h"
#include "kre1draw.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9input.h"
#include "lk9org.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkgener.h"

u8 gv_USSD_Check;

namespace {
t_lk_EditorCursor gs_EditorCursor;
}  // namespace
void lk2_SetEditorCursorCalls(t_lk_EditorCursor vp_Calls) { gs_EditorCursor = vp_Calls; }

namespace {

constexpr u8 LCD_W = 128;
constexpr u16 FILL_TOGGLE = 3;

// Bytes of the UTF-8 character that starts with pp_Lead (1 for a stray byte), never past vp_Left.
u16 CharBytes(u8 vp_Lead, u16 vp_Left) {
  u16 n = 1;
  if ((vp_Lead & 0xE0) == 0xC0)
    n = 2;
  else if ((vp_Lead & 0xF0) == 0xE0)
    n = 3;
  else if ((vp_Lead & 0xF8) == 0xF0)
    n = 4;
  return n > vp_Left ? vp_Left : n;
}
// Characters in the first vp_Bytes bytes of a text.
u16 CharsIn(const u8* pp_Text, u16 vp_Bytes) {
  u16 n = 0;
  for (u16 i = 0; i < vp_Bytes; i += CharBytes(pp_Text[i], static_cast<u16>(vp_Bytes - i))) ++n;
  return n;
}
// Bytes of the first vp_Chars characters of a text of vp_Bytes bytes.
u16 BytesOf(const u8* pp_Text, u16 vp_Bytes, u16 vp_Chars) {
  u16 i = 0;
  for (u16 c = 0; c < vp_Chars && i < vp_Bytes; ++c) i += CharBytes(pp_Text[i], static_cast<u16>(vp_Bytes - i));
  return i;
}
// Width of bytes [vp_From, vp_To) of a line (kreGetTextWidth reads a length of 0 as "to the end").
u16 Width(const t_kdxTextStyle_t* st, const u8* pp_Line, u16 vp_From, u16 vp_To) {
  if (pp_Line == nullptr || vp_To <= vp_From) return 0;
  return kreGetTextWidth(static_cast<u8>(st->fontsize), static_cast<u8>(st->fontstyle), pp_Line, vp_From,
                         static_cast<u16>(vp_To - vp_From));
}
// Start of the character that ends at byte vp_K of a line.
u16 CharStartBefore(const u8* pp_Line, u16 vp_K) {
  u16 i = 0, last = 0;
  while (i < vp_K) {
    last = i;
    i += CharBytes(pp_Line[i], static_cast<u16>(vp_K - i));
  }
  return last;
}
bool IsDialFont(u16 vp_Size) {
  return vp_Size == KRE_FONTSIZE_DIAL_SMALL || vp_Size == KRE_FONTSIZE_DIAL_MEDIUM ||
         vp_Size == KRE_FONTSIZE_DIAL_LARGE;
}
bool IsLetterType(u8 vp_Type) {
  return vp_Type == EDP_T9_MODE || vp_Type == EDP_T9_ABC_MODE || vp_Type == EDP_T9_ONLYABC_MODE;
}
// Replaces the object's text by a fresh pool block of vp_Size bytes (null when the pools are dry).
char* NewText(kdxText_t* sp_Obj, u16 vp_Size) {
  if (sp_Obj->textinfo.data != nullptr) RtkReleaseMemory(sp_Obj->textinfo.data);
  sp_Obj->textinfo.data = static_cast<u8*>(RtkGetFittingMemoryNoTrap(vp_Size));
  if (sp_Obj->textinfo.data != nullptr) std::memset(sp_Obj->textinfo.data, 0, vp_Size);
  return reinterpret_cast<char*>(sp_Obj->textinfo.data);
}
bool StartsWith(const char* pp_Text, u16 vp_Length, const char* pp_Prefix) {
  const std::size_t n = std::strlen(pp_Prefix);
  return vp_Length >= n && std::memcmp(pp_Text, pp_Prefix, n) == 0;
}
// The editor whose box this is (the look shows one editor at a time).
t_editor& EditorOf() { return gs_Editor; }

}  // namespace

u16 kcp_MakePasswordFormat(char* pp_Out, const char* pp_Src, u16 vp_Length) {
  const u8* s = reinterpret_cast<const u8*>(pp_Src);
  u16 o = 0;
  for (u16 i = 0; i < vp_Length && s[i] != 0; i += CharBytes(s[i], static_cast<u16>(vp_Length - i))) pp_Out[o++] = '*';
  pp_Out[o] = '\0';
  return o;
}

u16 kcp_MakeAbcPasswordFormat(char* pp_Out, const char* pp_Src, u16 vp_Length, u16 vp_Cursor) {
  const u8* s = reinterpret_cast<const u8*>(pp_Src);
  u16 o = 0;
  for (u16 i = 0; i < vp_Length && s[i] != 0;) {
    const u16 n = CharBytes(s[i], static_cast<u16>(vp_Length - i));
    if (vp_Cursor != 0 && i == vp_Cursor - 1u) {
      std::memcpy(pp_Out + o, s + i, n);
      o = static_cast<u16>(o + n);
    } else {
      pp_Out[o++] = '*';
    }
    i = static_cast<u16>(i + n);
  }
  pp_Out[o] = '\0';
  return o;
}

void kcp_ChangeDisplayDataPassword(kdxText_t* sp_Obj, const char* pp_Src, u16 vp_Length) {
  char* out = NewText(sp_Obj, static_cast<u16>(vp_Length + 2));
  if (out == nullptr) return;
  const t_editor& e = EditorOf();
  const kdxCursor_t& c = e.s_InputBox.cursor;
  const u16 n = IsLetterType(e.v_EditorMode) && c.style == KDX_CURSORSTYLE_CHAR
                    ? kcp_MakeAbcPasswordFormat(out, pp_Src, vp_Length, c.index)
                    : kcp_MakePasswordFormat(out, pp_Src, vp_Length);
  out[n] = ' ';
  out[n + 1] = '\0';
}

void kcp_ChangeDisplayData(kdxText_t* sp_Obj, const char* pp_Src, u16 vp_Length, u8 vp_Format) {
  if (pp_Src == nullptr) vp_Length = 0;
  if ((vp_Format & 0x0F) == ED_MASK_PASSWORD) {
    // A service string typed into a PUK entry is remembered, but shown masked like any code.
    const t_editor& e = EditorOf();
    if ((e.v_Editor == ED_PWD_PUK1 && StartsWith(pp_Src, vp_Length, "**05*")) ||
        (e.v_Editor == ED_PWD_PUK2 && StartsWith(pp_Src, vp_Length, "**052*")))
      gv_USSD_Check = 1;
    kcp_ChangeDisplayDataPassword(sp_Obj, pp_Src, vp_Length);
    return;
  }
  char* out = NewText(sp_Obj, static_cast<u16>(vp_Length + 2));
  if (out == nullptr) return;
  // A phone number is shown as typed: the service-string formatter of the unicode module sits
  // above the look.
  if (vp_Length != 0) std::memcpy(out, pp_Src, vp_Length);
  out[vp_Length] = ' ';
  out[vp_Length + 1] = '\0';
}

void lk_ChangeVariousDialFont(InputBox_t* b) {
  b->TextStyle.align = KDX_ALIGN_TOP;
  b->TextStyle.Weight = KDX_TEXTWEIGHT_TOP;
  const char* t = reinterpret_cast<const char*>(b->DspData.textinfo.data);
  std::size_t len = t != nullptr ? std::strlen(t) : 0;
  if (len != 0 && t[len - 1] == ' ') --len;
  if (len <= 8) {
    b->TextStyle.fontsize = KRE_FONTSIZE_DIAL_LARGE;
    b->TextPos.x = 2;
    b->TextPos.w = 124;
  } else if (len <= 18) {
    b->TextStyle.fontsize = KRE_FONTSIZE_DIAL_MEDIUM;
    b->TextPos.x = 1;
    b->TextPos.w = 126;
  } else {
    b->TextStyle.fontsize = KRE_FONTSIZE_DIAL_SMALL;
    b->TextPos.x = 4;
    b->TextPos.w = 120;
  }
}

void lk_ChangeDisplayFormat(InputBox_t* b, u8 vp_Format) {
  if (vp_Format == LK_DISPLAY_FORMAT_DIAL) lk_ChangeVariousDialFont(b);
}

void kcp_MakeInputBoxTextObj(InputBox_t* b, t_editor* e) {
  kcp_ReleaseTextObj(&b->DspData);
  const u8 fmt = e->p_EditorSpec != nullptr ? e->p_EditorSpec->v_Format : 0;
  e->v_EditedString[ED_TEXT_SIZE - 1] = '\0';
  kcp_ChangeDisplayData(&b->DspData, e->v_EditedString, static_cast<u16>(std::strlen(e->v_EditedString)), fmt);
  if ((fmt & 0xF0) != 0) lk_ChangeDisplayFormat(b, fmt & 0xF0);
  if (b->DspData.textinfo.data == nullptr) return;
  kcp_MakeTextObj(&b->TextPos, &b->TextStyle, &b->DspData);
  kcp_SetScrollbarWithText(&b->DspData, &b->Scrollbar);
  b->Scrollbar.Type = e->v_ExtInfo.ScrollType;
}

void lk_InitInputBox(InputBox_t* b, t_editor* e) {
  const t_editor_ext_info& x = e->v_ExtInfo;
  const u16 i = x.FrameStyle == 1 ? 2 : 0;
  b->Scrollbar.Type = x.ScrollType;
  b->FrameStyle = x.FrameStyle;
  b->TotalPos = x.TotalPos;
  b->ClearPos = x.ClearPos;
  b->ScrollbarPos = t_Position_t{};
  if (x.ScrollType == KDX_SCROLLBAR_BAR) {
    b->ScrollbarPos.x = static_cast<u16>(x.TotalPos.x + x.TotalPos.w - (i + 4));
    b->ScrollbarPos.y = static_cast<u16>(x.TotalPos.y + i);
    b->ScrollbarPos.w = 4;
    b->ScrollbarPos.h = static_cast<u16>(x.TotalPos.h - 2 * i);
  }
  b->TextPos = t_Position_t{};
  b->TextPos.x = static_cast<u16>(x.TotalPos.x + i);
  b->TextPos.y = static_cast<u16>(x.TotalPos.y + i);
  b->TextPos.w = static_cast<u16>(x.TotalPos.w - (b->ScrollbarPos.w + 2 * i));
  b->TextPos.h = static_cast<u16>(x.TotalPos.h - 2 * i);
  b->TextStyle = x.TextStyle;
  b->cursor.style = b->CursorType != 0xFF ? b->CursorType : x.CursorType;
  b->cursor.wordlength = b->WordLength;
  kcp_MakeInputBoxTextObj(b, e);
  kdxGetDisplayStartLine(&b->DspData, b->cursor.index);
  kcp_SetScrollbarWithText(&b->DspData, &b->Scrollbar);
  b->cursor.state = KDX_CURSORSTATE_SHOW;
  kdxGetTextCursorPos(&b->TextPos, &b->TextStyle, &b->DspData, &b->cursor);
  if (b->cursor.style == KDX_CURSORSTYLE_BAR) kcp_MakeCursorObjWithTimer(&b->cursor);
}

void InputBox_Destroy(InputBox_t* b) {
  kcp_ReleaseTextObj(&b->DspData);
  lk_StopTimer(TIMER_DISPLAY_CURSOR);
  *b = InputBox_t{};
}

void kdxGetCursorPos(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* s, u16 l, kdxCursor_t* c, u16 k,
                     t_Position_t* out) {
  const u16 width = Width(st, s, 0, l);
  u16 d = 0;
  if (s != nullptr && width < a->w) {
    const u16 h = st->align & 0xFF;
    if ((h & (KDX_ALIGN_RIGHT | KDX_ALIGN_FULLRIGHT)) != 0)
      d = static_cast<u16>(a->w - width - 1);
    else if ((h & KDX_ALIGN_CENTER) != 0)
      d = static_cast<u16>((a->w - width) / 2 > 0 ? (a->w - width) / 2 - 1 : 0);
    else {
      const u8 ed = EditorOf().v_Editor;
      d = ed >= ED_STK_NUMBER && ed <= ED_STK_ALPHANUM2 ? 1 : 0;
    }
  }
  t_Position_t r{};
  r.x = static_cast<u16>(a->x + d);
  r.y = a->y;
  r.h = kreGetFontHeight(static_cast<u8>(st->fontsize));
  if (s == nullptr || l == 0) {
    r.w = 1;
    *out = r;
    return;
  }
  if (k > l) k = l;
  switch (c->style) {
    case KDX_CURSORSTYLE_BAR:
      r.x = static_cast<u16>(r.x + Width(st, s, 0, k));
      r.w = 1;
      break;
    case KDX_CURSORSTYLE_CHAR:
    case KDX_CURSORSTYLE_REVERSE: {
      if (c->style == KDX_CURSORSTYLE_CHAR && c->index != 0 && k == 0) return;
      const u16 from = CharStartBefore(s, k);
      r.x = static_cast<u16>(r.x + Width(st, s, 0, from));
      r.w = Width(st, s, from, k);
      break;
    }
    case KDX_CURSORSTYLE_UNDERLINE: {
      r.x = static_cast<u16>(r.x + Width(st, s, 0, k));
      r.w = k < l ? Width(st, s, k, static_cast<u16>(k + CharBytes(s[k], static_cast<u16>(l - k)))) : 1;
      break;
    }
    case KDX_CURSORSTYLE_WORD:
      r.x = static_cast<u16>(r.x + Width(st, s, 0, k));
      if (out == &c->startarea) {
        const u16 n = static_cast<u16>(l - k < c->wordlength ? l - k : c->wordlength);
        r.w = Width(st, s, k, static_cast<u16>(k + n));
      }
      break;
    default:
      break;
  }
  *out = r;
}

void kdxGetTextCursorPos(const t_Position_t* a, const t_kdxTextStyle_t* st, const kdxText_t* t, kdxCursor_t* c) {
  const u16 fh = kreGetFontHeight(static_cast<u8>(st->fontsize));
  const kdxTextInfo_t& ti = t->textinfo;
  const kdxTextScrollInfo_t& sc = t->scrollinfo;
  const u16 n = sc.lines_per_page < ti.nb_lines ? sc.lines_per_page : ti.nb_lines;
  const u16 block = static_cast<u16>(n == 0 ? fh : n * fh);
  t_Position_t area = *a;
  if (block < area.h) {
    const u16 spare = static_cast<u16>(area.h - block);
    if ((st->align & KDX_ALIGN_MIDDLE) != 0)
      area.y = static_cast<u16>(area.y + spare / 2);
    else if ((st->align & KDX_ALIGN_BOTTOM) != 0)
      area.y = static_cast<u16>(area.y + spare);
  }
  if (n == 0 || ti.lines == nullptr || ti.data == nullptr) {
    kdxGetCursorPos(&area, st, nullptr, 0, c, 0, &c->area);
    return;
  }
  for (u16 li = sc.dsp_line; li < ti.nb_lines && li < sc.dsp_line + n; ++li) {
    const kdxTextLineInfo_t& L = ti.lines[li];
    const u8* line = ti.data + L.offset;
    if (c->style == KDX_CURSORSTYLE_WORD && c->wordlength != 0 && c->index >= c->wordlength) {
      const u16 ws = static_cast<u16>(c->index - c->wordlength);
      if (L.offset <= ws && ws <= L.offset + L.length)
        kdxGetCursorPos(&area, st, line, L.length, c, static_cast<u16>(ws - L.offset), &c->startarea);
    }
    if (L.offset <= c->index && c->index <= L.offset + L.length)
      kdxGetCursorPos(&area, st, line, L.length, c, static_cast<u16>(c->index - L.offset), &c->area);
    area.y = static_cast<u16>(area.y + fh);
    area.h = static_cast<u16>(area.h > fh ? area.h - fh : 0);
  }
}

void kdxDisplayCursor(const t_Position_t* a, kdxCursor_t* c, const t_kdxTextStyle_t* st) {
  (void)a;
  u16 colour = mms3_312GetCurrentTextEffectColor();
  if (LcdPattern == 0 && (colour == 2 || colour == 0xFFFF)) colour = 0;
  lk_StopTimer(TIMER_DISPLAY_CURSOR);
  t_Position_t r = c->area;
  switch (c->style) {
    case KDX_CURSORSTYLE_BAR:
    case KDX_CURSORSTYLE_UNDERLINE: {
      if (c->style == KDX_CURSORSTYLE_BAR && r.w > 1) {
        r.x = static_cast<u16>(r.x + r.w);
        r.w = 1;
      } else if (c->style == KDX_CURSORSTYLE_UNDERLINE && r.w > 1 && r.h >= 2) {
        r.y = static_cast<u16>(r.y + r.h - 2);
        r.h = 2;
      }
      if (r.x == 0) r.x = 1;
      const u16 xmax = st->fontsize == KRE_FONTSIZE_HUGE || st->fontsize == KRE_FONTSIZE_DIAL_MEDIUM ? 127 : 126;
      if (r.x > xmax) r.x = xmax;
      // The dial fonts' bar is 2 rows shorter at either end. Only the drawn rectangle is shortened:
      // the one kept is the line's, so that the next toggle takes off exactly what this one drew.
      t_Position_t d = r;
      if (c->style == KDX_CURSORSTYLE_BAR && IsDialFont(st->fontsize) && d.h > 4) {
        d.y = static_cast<u16>(d.y + 2);
        d.h = static_cast<u16>(d.h - 4);
      }
      if (c->state == KDX_CURSORSTATE_OFF) break;
      if (c->Op == KDX_CURSOROP_SHOW) {
        lk4_20DrawFillBox(d, colour, FILL_TOGGLE, 0);
        c->state = c->state == KDX_CURSORSTATE_SHOW ? KDX_CURSORSTATE_HIDE : KDX_CURSORSTATE_SHOW;
        lk_StartTimer(TIMER_DISPLAY_CURSOR, LK_CURSOR_BLINK_TICKS, 1);
      } else if (c->state == KDX_CURSORSTATE_SHOW) {
        lk4_20DrawFillBox(d, colour, FILL_TOGGLE, 0);
        c->state = KDX_CURSORSTATE_HIDE;
      }
      break;
    }
    case KDX_CURSORSTYLE_CHAR:
      if (r.x >= LCD_W) break;
      if (r.x + r.w > LCD_W) r.w = static_cast<u16>(LCD_W - r.x);
      if (c->Op == KDX_CURSOROP_SHOW) {
        lk4_20DrawFillBox(r, colour, FILL_TOGGLE, 0);
        c->state = KDX_CURSORSTATE_SHOW;
      } else {
        if (c->state == KDX_CURSORSTATE_SHOW) lk4_20DrawFillBox(r, colour, FILL_TOGGLE, 0);
        c->state = KDX_CURSORSTATE_HIDE;
      }
      break;
    case KDX_CURSORSTYLE_WORD: {
      if (c->wordlength == 0 || c->index == 0) break;
      // One line: from the word start to the cursor; several: the first line to the text's
      // right edge, the full lines between, the last line from the left edge to the cursor.
      const t_Position_t s = c->startarea;
      auto Toggle = [colour](t_Position_t q) {
        if (q.x >= LCD_W || q.w == 0) return;
        if (q.x + q.w > LCD_W) q.w = static_cast<u16>(LCD_W - q.x);
        lk4_20DrawFillBox(q, colour, FILL_TOGGLE, 0);
      };
      const bool draw = c->Op == KDX_CURSOROP_SHOW || c->state == KDX_CURSORSTATE_SHOW;
      if (draw) {
        if (s.y == r.y) {
          t_Position_t q = s;
          q.w = static_cast<u16>(r.x > s.x ? r.x - s.x : 0);
          Toggle(q);
        } else if (r.h != 0) {
          t_Position_t q = s;
          q.w = static_cast<u16>(a->x + a->w > s.x ? a->x + a->w - s.x : 0);
          Toggle(q);
          for (u16 y = static_cast<u16>(s.y + s.h); y + r.h <= r.y; y = static_cast<u16>(y + r.h)) {
            t_Position_t m = *a;
            m.y = y;
            m.h = r.h;
            Toggle(m);
          }
          t_Position_t e = r;
          e.x = a->x;
          e.w = static_cast<u16>(r.x > a->x ? r.x - a->x : 0);
          Toggle(e);
        }
      }
      c->state = c->Op == KDX_CURSOROP_SHOW ? KDX_CURSORSTATE_SHOW : KDX_CURSORSTATE_HIDE;
      break;
    }
    case KDX_CURSORSTYLE_REVERSE:
      if (r.w == 0) r.w = 1;
      lk4_20DrawFillBox(r, colour, FILL_TOGGLE, 0);
      break;
    default:
      break;
  }
  c->area = r;
}

void kcp_MakeCursorObjWithTimer(kdxCursor_t* c) {
  lk_StartTimer(TIMER_DISPLAY_CURSOR, LK_CURSOR_BLINK_TICKS, 1);
  c->state = KDX_CURSORSTATE_HIDE;
}

u8 kcp_CursorMoveAt(InputBox_t* b, u8 vp_Key, u16 vp_Cursor) {
  if (vp_Key != KBD_KEY_UP && vp_Key != KBD_KEY_DOWN) return 0;
  const kdxTextInfo_t& ti = b->DspData.textinfo;
  if (ti.data == nullptr || ti.lines == nullptr || ti.nb_lines == 0) return 0;
  b->cursor.style = KDX_CURSORSTYLE_BAR;
  const u16 total = static_cast<u16>(std::strlen(reinterpret_cast<const char*>(ti.data)));
  const u16 last = total > 0 ? static_cast<u16>(total - 1) : 0;
  const u16 n = ti.nb_lines;
  u16 L = 0, k = vp_Cursor;
  if (n > 1) {
    bool found = false;
    for (u16 i = 0; i < n && !found; ++i) {
      const kdxTextLineInfo_t& li = ti.lines[i];
      if (li.offset <= vp_Cursor && vp_Cursor < li.offset + li.length) {
        L = i;
        k = static_cast<u16>(vp_Cursor - li.offset);
        found = true;
      } else if (i > 0 && vp_Cursor < li.offset && vp_Cursor >= ti.lines[i - 1].offset + ti.lines[i - 1].length) {
        // A skipped line break belongs to the line before.
        L = static_cast<u16>(i - 1);
        k = ti.lines[L].length;
        found = true;
      }
    }
    if (!found) {
      L = static_cast<u16>(n - 1);
      k = ti.lines[L].length;
    }
  }
  const kdxTextLineInfo_t& cur = ti.lines[L];
  if (k > cur.length) k = cur.length;
  const u16 kc = CharsIn(ti.data + cur.offset, k);
  u16 target = L;
  if (vp_Key == KBD_KEY_UP) {
    if (L == 0) {
      if (k == 0) return 0;
      k = 0;
    } else {
      target = static_cast<u16>(L - 1);
    }
  } else {
    if (L + 1 >= n) {
      if (k >= cur.length) return 0;
      k = cur.length;
    } else {
      target = static_cast<u16>(L + 1);
    }
  }
  if (target != L) {
    const kdxTextLineInfo_t& t = ti.lines[target];
    const u8* tl = ti.data + t.offset;
    if (t.length < k) {
      k = t.length > 0 ? CharStartBefore(tl, t.length) : 0;
    } else {
      const u16 chars = CharsIn(tl, t.length);
      k = BytesOf(tl, t.length, kc < chars ? kc : chars);
    }
  }
  u16 pos = static_cast<u16>(ti.lines[target].offset + k);
  if (pos > last) pos = last;
  // Down on the last line with the cursor already at the end of the text (the cursor cell) is no move.
  if (target == L && pos == vp_Cursor) return 0;
  b->cursor.index = pos;
  return 1;
}

u8 kcp_CursorMove(InputBox_t* b, u8 vp_Key) {
  const u16 at = gs_EditorCursor.p_Get != nullptr ? gs_EditorCursor.p_Get() : b->cursor.index;
  if (!kcp_CursorMoveAt(b, vp_Key, at)) return 0;
  if (gs_EditorCursor.p_Set != nullptr)
    gs_EditorCursor.p_Set(b->cursor.index, CharsIn(b->DspData.textinfo.data, b->cursor.index));
  return 1;
}

void lk_edit_display_initial() {
  t_editor& e = EditorOf();
  if (e.v_Editor != ED_PBSEARCH || gv_Searchbyinitials != 1) return;
  // The prompts under the two boxes: "First" on the left while nothing is typed, "Last" on the right
  // until a second initial is typed.
  const struct {
    s32 check;
    u16 x, label;
  } prompts[] = {{4, 71, LK_LABEL_INITIAL_LAST}, {6, 7, LK_LABEL_INITIAL_FIRST}};
  for (const auto& p : prompts) {
    if (!lk_Check_Search_by_initial_On(p.check)) continue;
    t_Position_t at{};
    at.x = p.x, at.y = 93, at.w = 62, at.h = 16;
    lk_DisplayText(&at, &e.s_InputBox.TextStyle, lk_get_text(p.label));
  }
}

void InputBox_Display(InputBox_t* b) {
  t_editor& e = EditorOf();
  const u16 len = static_cast<u16>(strnlen(e.v_EditedString, ED_TEXT_SIZE));
  if (e.v_Editor == ED_PBSEARCH && len < 5)
    b->Pb_search_len = CharsIn(reinterpret_cast<const u8*>(e.v_EditedString), len);
  if (b->stObj[INPUTBOX_TEXT_OBJ]) {
    ClearScreen_bw(&b->ClearPos);
    if (lk_Check_Search_by_initial_On(1)) {
      t_Position_t line{};
      line.x = 64;
      line.y = static_cast<u16>(b->ClearPos.y > 0 ? b->ClearPos.y - 1 : 0);
      line.w = 1;
      line.h = static_cast<u16>(b->ClearPos.h + 1);
      lk4_20DrawFillBox(line, 0, 0, 0);
    }
    b->pb_search = true;
    kdxDisplayText(&b->TextPos, &b->TextStyle, &b->DspData, mms3_312GetCurrentTextEffectColor(), 0);
    b->stObj[INPUTBOX_TEXT_OBJ] = 0;
    b->cursor.state = KDX_CURSORSTATE_HIDE;
  }
  if (b->T9Mode != 4) lk_edit_display_initial();
  if (b->stObj[INPUTBOX_SCROLLBAR_OBJ]) {
    if (b->ScrollbarPos.w != 0) {
      ClearScreen(&b->ScrollbarPos);
      DisplayScrollbar(&b->ScrollbarPos, &b->Scrollbar);
    }
    b->stObj[INPUTBOX_SCROLLBAR_OBJ] = 0;
  }
  if (b->stObj[INPUTBOX_CURSOR_OBJ]) {
    if (lk_Check_Search_by_initial_On(2)) {
      // Two initials typed: the cursor stands in the second box, behind its initial, and the editor's
      // cursor goes on to the end of the text.
      t_Position_t area = b->TextPos;
      area.x = 70;
      kdxCursor_t c = b->cursor;
      if (c.area.w == 1) {
        const u8* t = reinterpret_cast<const u8*>(e.v_EditedString);
        const u16 first = CharBytes(t[0], len);
        c.area.x =
            static_cast<u16>(71 + Width(&b->TextStyle, t, first,
                                        static_cast<u16>(first + CharBytes(t[first], static_cast<u16>(len - first)))));
      } else {
        c.area.x = 72;
      }
      kdxDisplayCursor(&area, &c, &b->TextStyle);
      b->cursor.state = c.state;
      kcp_CursorMove(b, KBD_KEY_DOWN);
    } else {
      kdxDisplayCursor(&b->TextPos, &b->cursor, &b->TextStyle);
    }
    b->stObj[INPUTBOX_CURSOR_OBJ] = 0;
  }
  if (b->stObj[INPUTBOX_FRAME_OBJ]) {
    if (b->FrameStyle != 0) DspFrame(b->ClearPos, b->FrameStyle);
    b->stObj[INPUTBOX_FRAME_OBJ] = 0;
  }
}

namespace {
// The soft keys shown as "Back" (the exit ids).
bool IsExitKey(u16 id) {
  static constexpr u16 k_Exit[] = {11, 18, 26, 31, 36, 44, 55, 68, 74, 79, 85, 97, 104, 114, 129};
  for (u16 x : k_Exit)
    if (x == id) return true;
  return false;
}
constexpr u16 SK_BACK = 14, SK_OK = 23, SK_OPTIONS = 48;
void BandText(s16 x, s16 y, s16 w, s16 h, u8 font, const char* text, u16 fmt) {
  if (text == nullptr) return;
  lk4_10WriteWindow1(x, y, w, h, font, reinterpret_cast<const u8*>(text), static_cast<int>(std::strlen(text)), fmt, 0,
                     0, 0, 0);
}
const char* Sofk(u16 id) { return reinterpret_cast<const char*>(lk_get_sofk(id)); }
// The input mode's icon of the band: letters, predictive, numbers, symbols; none (a blank box) for
// the letters-only mode and the others.
constexpr u16 k_NoModeIcon = 0xFFFF;
u16 ModeIcon(u8 vp_Mode) {
  switch (vp_Mode) {
    case 0:
      return ICON_T9_ABC;
    case 2:
      return ICON_T9_QUICK;
    case 3:
      return ICON_T9_NUMBER;
    case 4:
      return ICON_T9_SYMBOL;
    default:
      return k_NoModeIcon;
  }
}
// An icon of the band at (x, y), or a blank 16 x 16 box in the band's colour.
void BandIcon(u16 vp_Icon, s16 x, s16 y, bool vp_Light, u16 vp_Ground) {
  if (vp_Icon == k_NoModeIcon) {
    FillBoxColorInvalid(x, y, 16, 16, vp_Ground);
    return;
  }
  lk_GetIconInfo(vp_Icon);
  Ix_pos = x, Iy_pos = y, Irop = vp_Light ? KRE_ROP_SET_ONLY : KRE_ROP_INK_WHITE;
  lk7_DrawCurrentIcon(0);
}
}  // namespace

void InputSoftkey_Display(t_editor* e, u32 vp_Mode) {
  const bool light = LcdPattern != 0;
  t_Position_t band{};
  const u16 ground = vp_Mode == 1 ? (light ? 0xFFFF : 0) : SoftColor;
  if (vp_Mode == 1) {
    band.x = 5, band.y = 95, band.w = 117, band.h = 13;
    FillBoxColorInvalid(5, 95, 117, 13, ground);
  } else {
    band.x = 0, band.y = 111, band.w = 128, band.h = 17;
    FillBoxColorInvalid(0, 111, 128, 17, ground);
  }
  const u16 fmt = light ? 0x81 : 0x91;
  const s16 bx = static_cast<s16>(band.x), by = static_cast<s16>(band.y);
  const s16 right = static_cast<s16>(band.x + band.w - 4);
  const u8 type = e->v_EditorMode;
  char left_count[8];
  std::snprintf(left_count, sizeof left_count, "%d", e->v_nbRemain);
  const u16 cw = kreGetTextWidth(KRE_FONTSIZE_12, 0, reinterpret_cast<const u8*>(left_count), 0, 0);
  if (IsLetterType(type) || type == EDP_T9_MAGIC4 || type == EDP_T9_MMS_NUM_MODE) {
    // Right to left: the language's short name (the editor process's) or "Back", the mode and shift
    // icons, the count.
    s16 x = right;
    {
      // The input language's short name, or "Back" in the letters-only mode.
      u8 name[16];
      lk2_LanguageShortName(name);
      const char* r = e->s_InputBox.T9Mode == 1 ? Sofk(SK_BACK) : reinterpret_cast<const char*>(name);
      const u16 rw = r != nullptr ? kreGetTextWidth(KRE_FONTSIZE_16, 0, reinterpret_cast<const u8*>(r), 0, 0) : 0;
      x = static_cast<s16>(x - rw);
      if (rw != 0) BandText(x, by, static_cast<s16>(rw + 1), 16, 7, r, fmt);
    }
    // The mode icon, then the shift icon of the letter modes (over the letters-only mode's blank box
    // by 5 pixels); without a shift icon a blank box 5 pixels left of the next position (the
    // add-word editor keeps its position: the box goes first, so the mode icon stays whole).
    const u8 mode = e->s_InputBox.T9Mode, shift = e->s_InputBox.fShift;
    const bool shown = mode <= 2 && (shift == 1 || shift == 2);
    const s16 mx = static_cast<s16>(x - 16);
    if (shown) {
      x = static_cast<s16>(mx - (mode == 1 ? 11 : 16));
    } else {
      x = e->v_Editor == ED_ADDWORD ? mx : static_cast<s16>(mx - 11);
      BandIcon(k_NoModeIcon, static_cast<s16>(x - 5), by, light, ground);
    }
    BandIcon(ModeIcon(mode), mx, by, light, ground);
    if (shown) BandIcon(shift == 1 ? ICON_T9_SHIFT : ICON_T9_CAPS, x, by, light, ground);
    if (type != EDP_T9_MAGIC4)
      BandText(static_cast<s16>(x - cw - 1), static_cast<s16>(by + 2), static_cast<s16>(cw + 1), 12, 1, left_count,
               fmt);
  } else {
    u16 id = e->s_Softkey.v_right;
    if (e->s_Softkey.v_sg == 22 ? id == 44 : IsExitKey(id)) id = SK_BACK;
    const char* r = Sofk(id);
    if (r != nullptr) BandText(bx, by, static_cast<s16>(band.w - 4), 16, 7, r, static_cast<u16>(fmt | 0x100));
    if (type == EDP_T9_DIGIT_MODE || (type == EDP_T9_PHONENUM_MODE && e->v_Editor == ED_STK_NUMBER)) {
      const u16 rw = r != nullptr ? kreGetTextWidth(KRE_FONTSIZE_16, 0, reinterpret_cast<const u8*>(r), 0, 0) : 0;
      BandText(static_cast<s16>(right - rw - 21 - cw), by + 2, static_cast<s16>(cw + 1), 12, 1, left_count, fmt);
    }
  }
  u16 l = e->s_Softkey.v_left;
  if (e->s_InputBox.T9Mode == 4 || e->v_Editor == ED_ADDWORD)
    l = SK_OK;
  else if (e->v_Editor == ED_MG4)
    l = SK_OPTIONS;
  else if (e->v_EditedString[0] != '\0' && e->s_Softkey.v_ext_left != 0)
    l = e->s_Softkey.v_ext_left;
  if (e->s_InputBox.T9State == 13) l = 34;
  BandText(static_cast<s16>(bx + 4), by, 60, 16, 7, Sofk(l), fmt);
}

namespace {
constexpr t_OperationType k_EditorEchoInd = 0x370B;  // APPI_EDP_EDITOR_ECHO_IND
constexpr t_OperationType k_ModeChangeInd = 0x379B;  // APPI_EDP_T9_MODECHANGE_IND
constexpr t_OperationType k_ResumedCnf = 0x3721;     // APPI_EDP_CHANGE_EDITOR_STATE_CNF
constexpr u8 LK_T9_SYMBOL_MODE = 4;
// The type of a mode change (octet 12 of the message: 0 mode, 1 state, 2 a move in the symbols).
u8 ModeChangeType(const t_mes* m) {
  if (m->v_Inparam == nullptr) return 0;
  const auto* h = static_cast<const t_MsgHeader*>(m->v_Inparam);
  return h->v_Length > 12 ? reinterpret_cast<const u8*>(h)[12] : 0;
}
// The organiser's field editors: date, time, timer and the FM radio's frequency.
bool IsFieldKind(u8 vp_Kind) {
  return vp_Kind == ED_DATE || vp_Kind == ED_MANUAL_TIME || vp_Kind == ED_ORGANIZER_TIMER || vp_Kind == ED_FREQ;
}
}  // namespace

namespace {
constexpr s16 LK_SCREEN_SIDE = 128, LK_BAND_TOP = 111;
// The dialler and the scratch pad: the content band cleared, then the whole input screen.
void DiallerScreen() {
  t_Position_t body{};
  body.y = 21, body.w = 128, body.h = 90;
  ClearScreen_bw(&body);
  DisplayInput(INPUT_DISPLAY_ALL);
}
// The call number entry: the whole input screen, its band holding the call application's soft keys
// ("Phonebook" while the edit buffer's first entry holds no text, else "OK"; "Exit"), drawn over the
// input band (drawn first, the input band would cover them).
constexpr u8 LK_APP_CALL = 8;
constexpr u16 SK_PHONEBOOK = 90, SK_OK_CALL = 84, SK_EXIT_CALL = 85;
void CallNumberScreen() {
  const t_EditBuffer& eb = gs_InterfaceLookSg.s_EditBuffer;
  const t_EBEntry* first = eb.a_Entry != nullptr && eb.v_NumEntries > 0 ? eb.a_Entry[0] : nullptr;
  const bool empty = first == nullptr || first->a_Buffer == nullptr || first->a_Buffer[0] == '\0';
  DisplayInput(INPUT_DISPLAY_ALL);
  SoftkeyDisplayInvalid(LK_APP_CALL, empty ? SK_PHONEBOOK : SK_OK_CALL, SK_EXIT_CALL);
  lk4_9LcdInvalidate(0, LK_BAND_TOP, LK_SCREEN_SIDE, LK_SCREEN_SIDE - LK_BAND_TOP, 0, 0);
}
// The organiser's and the FM radio's entries opened or resumed: their popups and screens (false
// for another kind).
bool OrganiserScreen(t_editor& e, bool vp_Resumed) {
  switch (e.v_Editor) {
    case ED_DATE:
      DisplayDateTimeInput(e.v_EditedString, LK_INPUT_DATE, 0);
      return true;
    case ED_MANUAL_TIME:
    case ED_ORGANIZER_TIMER:
      DisplayDateTimeInput(e.v_EditedString, LK_INPUT_TIME, 0);
      return true;
    case ED_FREQ:
      DisplayFMFreqInput(e.v_EditedString, 0, 0);
      return true;
    case ED_ADDWORD:
      DisplayPopupInput(0, 0);
      return true;
    case ED_CALCULATOR:
      lk_CalculatorEditorOpened(vp_Resumed);
      return true;
    case ED_CONVERSION:
      lk_ConversionEditorOpened(vp_Resumed);
      return true;
    default:
      return false;
  }
}
// The message destination's number: the messaging application's soft keys, then the box.
void SmsDestinationScreen() {
  lka_Magic4_Display_Softkey_in_SmsDestination();
  DisplayInput(INPUT_DISPLAY_INPUTBOX);
}
}  // namespace

void lk_PlaceEditorCursor(InputBox_t* sp_Box) {
  InputBox_t& b = *sp_Box;
  lk_StopTimer(TIMER_DISPLAY_CURSOR);
  kdxGetDisplayStartLine(&b.DspData, b.cursor.index);
  if (b.cursor.index == 255) {
    b.cursor.Op = KDX_CURSOROP_HIDE;
  } else {
    kdxGetTextCursorPos(&b.TextPos, &b.TextStyle, &b.DspData, &b.cursor);
    kcp_SetScrollbarWithText(&b.DspData, &b.Scrollbar);
    b.cursor.Op = KDX_CURSOROP_SHOW;
    b.cursor.state = KDX_CURSORSTATE_HIDE;
  }
  for (u8& o : b.stObj) o = 1;
}

bool lk_EditorCursorMove(InputBox_t* sp_Box, u8 vp_Key) {
  if (!kcp_CursorMove(sp_Box, vp_Key)) return false;
  lk_PlaceEditorCursor(sp_Box);
  return true;
}

void lk_DisplayEditor(t_mes* m) {
  t_editor& e = EditorOf();
  InputBox_t& b = e.s_InputBox;
  if (m->v_IsTimer) {
    if (m->v_TimerID != lk_TimerIdentity(TIMER_DISPLAY_CURSOR)) return;
    // The messaging engine draws its own cursor outside the symbol choice.
    if (e.v_Editor == ED_MG4 && b.T9Mode != LK_T9_SYMBOL_MODE) {
      lk_StopTimer(TIMER_DISPLAY_CURSOR);
      return;
    }
    b.stObj[INPUTBOX_CURSOR_OBJ] = 1;
    gs_SymInput.stObj[INPUTSYM_CURSOR_OBJ] = 1;
    DisplayInput(INPUT_DISPLAY_INPUTBOX);
    lk_edit_display_initial();
    return;
  }
  switch (m->v_OperationType) {
    case k_ModeChangeInd: {
      const u8 type = ModeChangeType(m);
      if (e.v_Editor != ED_MG4) return DisplayInput(type <= INPUT_DISPLAY_INPUTBOX ? type : u8{INPUT_DISPLAY_ALL});
      if (type == INPUT_DISPLAY_INPUTBOX) {
        for (u8& o : b.stObj) o = 0;
        return DisplayInput(INPUT_DISPLAY_INPUTBOX);
      }
      if (b.T9Mode != LK_T9_SYMBOL_MODE) {
        for (u8& o : b.stObj) o = 0;
        lka_Mg4CalcPackedSize(1, 0);
        lka_Mg4_Draw_ClientWindow();
      }
      return DisplayInput(INPUT_DISPLAY_ALL);
    }
    case APPI_EDP_KEY_INFO_IND:
      if (e.v_Editor == ED_MG4)
        return DisplayInput(b.T9Mode == LK_T9_SYMBOL_MODE ? INPUT_DISPLAY_ALL : INPUT_DISPLAY_SOFTKEY);
      if (e.v_Editor == ED_PBSEARCH) return;
      // The organiser's field editors refuse a key their editor did not take; the calculator and the
      // converter take it themselves.
      if (IsFieldKind(e.v_Editor)) {
        generate_key_tone(86);
        return;
      }
      if (e.v_Editor == ED_CALCULATOR) return CalculatorKeyInput(m->v_KeyInfo);
      if (e.v_Editor == ED_CONVERSION) return ConversionKeyInput(m->v_KeyInfo);
      if (lk_EditorCursorMove(&b, m->v_KeyInfo)) {
        DisplayInput(INPUT_DISPLAY_ALL);
        generate_key_tone(62);
      } else {
        generate_key_tone(86);
      }
      return;
    case k_EditorEchoInd:
      // The date, time, timer, converter and frequency screens redraw only their box on an echo.
      if (IsFieldKind(e.v_Editor) || e.v_Editor == ED_CONVERSION) {
        InputBox_Display(&b);
        return;
      }
      if (e.v_Editor == ED_ADDWORD) return DisplayPopupInput(0, 1);
      if (e.v_Editor == ED_CALCULATOR) return lk_CalculatorEditorEcho();
      if (e.v_Editor == ED_MG4) {
        // Outside the symbol choice the messaging engine draws its text and the packed size.
        if (b.T9Mode == LK_T9_SYMBOL_MODE) return DisplayInput(INPUT_DISPLAY_INPUTBOX);
        lka_Mg4CalcPackedSize(0, 0);
        lka_Mg4_Draw_ClientWindow();
        return DisplayInput(INPUT_DISPLAY_ALL);
      }
      if (e.v_Editor == ED_CALL_PHONE_NUMBER) return CallNumberScreen();
      if (e.v_Editor == ED_SMS_PHONE_NUMBER) return SmsDestinationScreen();
      if (e.v_Editor == ED_DIAL_PREP || e.v_Editor == ED_SCRATCHPAD_1) return DiallerScreen();
      return DisplayInput(INPUT_DISPLAY_ALL);
    default:
      // An editor opened or resumed: the code entries draw their box alone over the script's screen.
      if (e.v_Editor <= ED_SS_PWD) {
        InputBox_Display(&b);
        lk4_9LcdInvalidate(0, 0, LK_SCREEN_SIDE, LK_SCREEN_SIDE, 0, 0);
        return;
      }
      if (e.v_Editor == ED_CALL_PHONE_NUMBER) return CallNumberScreen();
      if (e.v_Editor == ED_SMS_PHONE_NUMBER) return SmsDestinationScreen();
      if (OrganiserScreen(e, m->v_OperationType == k_ResumedCnf)) return;
      if (e.v_Editor == ED_MG4 && b.T9Mode != LK_T9_SYMBOL_MODE) {
        // A start or a resumption: the engine's window and size around the band.
        const bool predictive_first = b.T9State == 2;
        if (predictive_first) {
          lka_Mg4_Draw_ClientWindow();
          lka_Mg4CalcPackedSize(1, 1);
        }
        DisplayInput(INPUT_DISPLAY_ALL);
        if (!predictive_first) {
          lka_Mg4_Draw_ClientWindow();
          lka_Mg4CalcPackedSize(1, 1);
        }
        return;
      }
      if (e.v_Editor == ED_DIAL_PREP || e.v_Editor == ED_SCRATCHPAD_1) return DiallerScreen();
      DisplayInput(INPUT_DISPLAY_ALL);
      return;
  }
}
