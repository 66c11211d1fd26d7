// Text objects: the wrapped lines of a window's text with what a text longer
// than its area becomes (abbreviated, shifted, toggled, sliding), the first
// displayed line for bottom alignment and for a cursor. Widths are multiples
// of the letter width `cw` of the size-16 font (a to h and A share it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dsc0low.h"
#include "kre1text.h"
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

}  // namespace
