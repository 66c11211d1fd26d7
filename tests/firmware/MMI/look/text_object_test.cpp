// Text objects: the wrapped lines of a window's text with what a text longer
// than its area becomes (abbreviated, shifted, toggled, sliding), the first
// displayed line for bottom alignment and for a cursor. Widths are multiples
// of the letter width `cw` of the size-16 font (a to h and A share it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dsc0low.h"
#include "kre1text.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "rtkgener.h"
#include "task_rig.h"

namespace {

constexpr u8 SIZE = KRE_FONTSIZE_16;

u16 Cw() { return kreGetFontWidthNew(SIZE, 0, 'a'); }

struct Obj {
  kdxText_t t{};
  explicit Obj(const std::string& text) {
    t.textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(text.size() + 1)));
    std::memcpy(t.textinfo.data, text.c_str(), text.size() + 1);
  }
  ~Obj() { kcp_ReleaseTextObj(&t); }
  u16 Make(u16 wrap, u16 w, u16 lines_high, u16 align = 0) {
    t_Position_t a{};
    a.w = w;
    a.h = static_cast<u16>(lines_high * kreGetFontHeight(SIZE));
    t_kdxTextStyle_t st{};
    st.fontsize = SIZE;
    st.wrap = wrap;
    st.align = align;
    return kcp_MakeTextObj(&a, &st, &t);
  }
  std::string Text() const { return reinterpret_cast<const char*>(t.textinfo.data); }
};

TEST(TextObject, WhatALongTextBecomes) {
  task_rig::run_in_task({}, [] {
    const u16 w = static_cast<u16>(4 * Cw());
    {
      Obj o("abcdefgh");
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_ABBREV, w, 3), KDX_TEXTWRAP_ABBREV);
      EXPECT_EQ(o.Text(), "a.");  // cut three bytes before the end of the first line (4 bytes), one '.'
      EXPECT_EQ(o.t.textinfo.nb_lines, 1);
      EXPECT_EQ(o.t.textinfo.lines[0].length, 2);
    }
    {
      Obj o("abcdefgh");
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_SHIFT, w, 3), KDX_TEXTWRAP_SHIFT);
      EXPECT_EQ(o.Text(), "abcdefgh \xB7 ");
      EXPECT_EQ(o.t.scrollinfo.FlagShift, 1);
      EXPECT_EQ(o.t.textinfo.lines[0].length, 11);
    }
    {
      Obj o("abcdefgh");
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_TOGGLE, w, 3), KDX_TEXTWRAP_TOGGLE);
      EXPECT_EQ(o.t.textinfo.nb_lines, 2);
      EXPECT_EQ(o.t.scrollinfo.lines_per_page, 1);
      EXPECT_EQ(o.t.scrollinfo.FlagShift, 1);
    }
    {
      Obj o("abcdefgh");
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_SLIDING, w, 3), KDX_TEXTWRAP_SLIDING);
      EXPECT_EQ(o.Text(), "abcdefgh");  // narrower than 384 pixels: kept whole
      EXPECT_EQ(o.t.scrollinfo.MaxSlidingWidth, 8 * Cw() - w);
    }
    {
      Obj o("abcd");  // one line: nothing applied
      o.t.scrollinfo.FlagShift = 1;
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_SHIFT, w, 3), 0);
      EXPECT_EQ(o.t.scrollinfo.FlagShift, 0);
      EXPECT_EQ(o.Text(), "abcd");
    }
    {
      Obj o("");
      EXPECT_EQ(o.Make(KDX_TEXTWRAP_WRAP, w, 3), 0);
      EXPECT_EQ(o.t.textinfo.nb_lines, 0);
    }
  });
}

TEST(TextObject, DisplayedLinesFollowAlignmentAndCursor) {
  task_rig::run_in_task({}, [] {
    const u16 w = static_cast<u16>(4 * Cw());
    Obj o("abcdefghabcdefgh");  // 4 lines of 4
    o.Make(KDX_TEXTWRAP_WRAP, w, 2, KDX_ALIGN_BOTTOM);
    EXPECT_EQ(o.t.textinfo.nb_lines, 4);
    EXPECT_EQ(o.t.scrollinfo.lines_per_page, 2);
    EXPECT_EQ(o.t.scrollinfo.dsp_line, 2);
    const struct {
      u16 cursor, cur, dsp;
    } steps[] = {{0, 0, 0}, {5, 1, 0}, {8, 2, 1}, {15, 3, 2}, {200, 3, 2}, {4, 1, 1}, {3, 0, 0}};
    for (const auto& s : steps) {
      EXPECT_EQ(kdxGetDisplayStartLine(&o.t, s.cursor), s.cur) << s.cursor;
      EXPECT_EQ(o.t.scrollinfo.cur_line, s.cur) << s.cursor;
      EXPECT_EQ(o.t.scrollinfo.dsp_line, s.dsp) << s.cursor;
    }
    // One line longer than its area: its window follows the cursor.
    Obj one("abcdefgh");
    one.Make(KDX_TEXTWRAP_NONE, w, 1);
    ASSERT_EQ(one.t.textinfo.nb_lines, 1);
    EXPECT_EQ(one.t.textinfo.lines[0].length, 4);
    kdxGetDisplayStartLine(&one.t, 6);
    EXPECT_EQ(one.t.textinfo.lines[0].offset, 3);
    kdxGetDisplayStartLine(&one.t, 1);
    EXPECT_EQ(one.t.textinfo.lines[0].offset, 1);
  });
}

// In the dialled-number display (format high nibble 1) a cursor on a line
// start belongs to the line before; a number of more than 33 bytes scrolled
// down shows '.' as the first character of its first displayed line.
TEST(TextObject, DialledNumberDisplay) {
  task_rig::run_in_task({}, [] {
    static const t_editor_spec dial{0, 0, 0, 0x10, 0, 0, 0, 0}, plain{0, 0, 0, 0x0B, 0, 0, 0, 0};
    const u16 w = static_cast<u16>(4 * Cw());
    const struct {
      const t_editor_spec* spec;
      std::string text;
      u16 cursor, cur, dsp;
      char first_shown;
    } cases[] = {
        {&plain, "abcdefghabcd", 4, 1, 0, 'a'},  // on the start of line 1: line 1
        {&dial, "abcdefghabcd", 4, 0, 0, 'a'},   // the line before
        {&dial, "abcdefghabcd", 5, 1, 0, 'a'},
        {&dial, "abcdefghabcd", 0, 0, 0, 'a'},
        // 36 bytes, 9 lines of 4, two per page: cursor 35 scrolls to lines 7 and 8.
        {&dial, "abcdefghabcdefghabcdefghabcdefghabcd", 35, 8, 7, '.'},
        {&plain, "abcdefghabcdefghabcdefghabcdefghabcd", 35, 8, 7, 'e'},
        // 32 bytes: no mark.
        {&dial, "abcdefghabcdefghabcdefghabcdefgh", 31, 7, 6, 'a'},
    };
    for (const auto& c : cases) {
      gs_Editor = t_editor{};
      gs_Editor.p_EditorSpec = c.spec;
      Obj o(c.text);
      o.Make(KDX_TEXTWRAP_WRAP, w, 2);
      EXPECT_EQ(kdxGetDisplayStartLine(&o.t, c.cursor), c.cur) << c.text << " @" << c.cursor;
      EXPECT_EQ(o.t.scrollinfo.dsp_line, c.dsp) << c.text << " @" << c.cursor;
      EXPECT_EQ(o.Text()[o.t.textinfo.lines[o.t.scrollinfo.dsp_line].offset], c.first_shown) << c.text;
    }
    gs_Editor = t_editor{};
  });
}

TEST(TextObject, ScrollBarTakesTheTextsPosition) {
  task_rig::run_in_task({}, [] {
    Obj o("abcdefghabcdefgh");
    o.Make(KDX_TEXTWRAP_WRAP, static_cast<u16>(4 * Cw()), 2);
    kdxGetDisplayStartLine(&o.t, 13);
    kdxScrollbar_t bar{KDX_SCROLLBAR_BAR, 0, 0, 0, 0};
    kcp_SetScrollbarWithText(&o.t, &bar);
    EXPECT_EQ(bar.Total, 4);
    EXPECT_EQ(bar.nbDsp, 2);
    EXPECT_EQ(bar.Cur, 3);
    EXPECT_EQ(bar.FirstDsp, 2);
    kdxScrollbar_t none{KDX_SCROLLBAR_NONE, 9, 9, 9, 9};
    kcp_SetScrollbarWithText(&o.t, &none);
    EXPECT_EQ(none.Total, 9);
    EXPECT_EQ(none.FirstDsp, 9);
  });
}

// A sliding text being shifted shows its strip from the sliding position; without the shift it is drawn.
TEST(TextObject, SlidingTextShowsItsStrip) {
  task_rig::Setup setup;
  setup.after_init = [] { RtkInitSem(LK_DRAW_SEMAPHORE, 1, 1); };  // as the start configuration makes it
  task_rig::run_in_task(setup, [] {
    // Strip 1 (screen 17): each pixel its column.
    for (u16 r = 0; r < DSC_SLIDING_ROWS; ++r)
      for (u16 c = 0; c < DSC_SLIDING_WIDTH; ++c) ListValueSlidingImage[r * DSC_SLIDING_WIDTH + c] = c;
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    Obj o("abcdefghabcdefghabcdefgh");
    t_Position_t a{};
    a.x = 10, a.y = 30, a.w = static_cast<u16>(4 * Cw()), a.h = kreGetFontHeight(SIZE);
    t_kdxTextStyle_t st{};
    st.fontsize = SIZE;
    st.wrap = KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP;
    ASSERT_EQ(kcp_MakeTextObj(&a, &st, &o.t), KDX_TEXTWRAP_SLIDING);
    ASSERT_EQ(o.t.scrollinfo.FlagShift, 1);
    o.t.scrollinfo.screenID = 1;
    o.t.scrollinfo.slidingpos = -7;
    kdxDisplayText(&a, &st, &o.t, DSC_BLACK, 0);
    const u16 rows = a.h < DSC_SLIDING_ROWS ? a.h : DSC_SLIDING_ROWS;
    for (u16 r = 0; r < 128; ++r)
      for (u16 c = 0; c < 128; ++c) {
        const bool in = r >= a.y && r < a.y + rows && c >= a.x && c < a.x + a.w;
        ASSERT_EQ(vScreenMem[0][r * 128 + c], in ? c - a.x + 7 : DSC_WHITE) << r << "," << c;
      }
    // Another target copies nothing.
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    kdxDisplayText(&a, &st, &o.t, DSC_BLACK, 2);
    for (auto p : vScreenMem[0]) ASSERT_EQ(p, DSC_WHITE);
  });
}

}  // namespace
