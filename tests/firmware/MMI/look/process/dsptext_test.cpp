// Display texts: the areas of text and scroll bar in a layout's box, the
// layouts the light skin swaps, the variable colours, drawing into screen
// memory, scrolling by a line, and the four sliding strips shared by texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "lk1look.h"
#include "lk2utim.h"
#include "lk7draw.h"
#include "lk9dtext.h"
#include "look_rig.h"

namespace {

u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
Rect Of(const t_Position_t& p) { return Rect{p.x, p.y, p.w, p.h}; }
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
const char* kLong =
    "The quick brown fox jumps over the lazy dog while the cell broadcast of the area tells of rain in the "
    "afternoon and a clear evening, with wind from the west at twenty kilometres an hour.";

TEST(LookDspText, AreasOfTextAndScrollBarInTheLayoutsBox) {
  const struct {
    u8 index;
    Rect scrollbar, text;
  } cases[] = {
      {DT_EXTINFO_CLASS0, {122, 40, 4, 69}, {4, 40, 118, 69}},  // framed: 2-pixel inset
      {DT_EXTINFO_NORMAL, {124, 21, 4, 90}, {2, 21, 122, 90}},  // no frame, a scroll bar
      {DT_EXTINFO_ALERT, {0, 0, 0, 0}, {7, 93, 116, 14}},       // neither
      {DT_EXTINFO_USSD, {122, 22, 4, 86}, {4, 22, 118, 86}},    // scroll type 2 made 1
  };
  look_rig::Run([&] {
    for (const auto& c : cases) {
      t_DspText dt{};
      const t_Position_t& a = ga_DspTextExtInfoTable[c.index].TotalPos;
      lk_TextDisplay(a.x, a.y, a.w, a.h, 0, &dt, c.index, "Hello", 0);
      EXPECT_EQ(Of(dt.ScrollbarPos), c.scrollbar) << int(c.index);
      EXPECT_EQ(Of(dt.TextPos), c.text) << int(c.index);
      if (c.index == DT_EXTINFO_USSD) {
        EXPECT_EQ(dt.DspTextExtInfo.ScrollType, 1);
      }
      lk_DspText_TextDestroy(&dt);
    }
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
    look_rig::TakeSent();
  });
}

TEST(LookDspText, TheLightSkinTakesTheNextRowAndColoursAreResolved) {
  look_rig::Run([] {
    const struct {
      u8 pattern, index;
      u16 txt, bg;
    } cases[] = {
        {0, DT_EXTINFO_CLASS0, 0xFFFF, 0x0000},
        {1, DT_EXTINFO_CLASS0, 0x0000, 0xFFFF},  // the row of CLASS0_2
        {1, DT_EXTINFO_CLASS0_2, 0x0000, 0xFFFF},
        {1, DT_EXTINFO_CBMSG, 0x0000, 0xFFFF},  // CBMSG_WHITE
        {0, DT_EXTINFO_ALERT, 0x0000, 0x2965},  // PB_RECORD_VIEW_BG by the skin
        {1, DT_EXTINFO_ALERT, 0x0000, 0xFFFF},
        {0, DT_EXTINFO_PB_TEXT2, 0x0000, 0xFE09},
        {0, DT_EXTINFO_PBNAME_SEARCH, 0xFFFF, ListActiveColor},
        {0, DT_EXTINFO_ORG_MEMO, 0x8410, MainBackgroundColor},
    };
    for (const auto& c : cases) {
      LcdPattern = c.pattern;
      t_DspTextExtInfo e{};
      lk_GetDspTextExtInfo(&e, c.index);
      EXPECT_EQ(e.TXT_Color, c.txt) << int(c.pattern) << " " << int(c.index);
      EXPECT_EQ(e.BG_Color, c.bg) << int(c.pattern) << " " << int(c.index);
    }
    LcdPattern = 0;
    EXPECT_TRUE(IsPatternDspTextExtInfo(37));
    EXPECT_FALSE(IsPatternDspTextExtInfo(38));
    EXPECT_FALSE(IsPatternDspTextExtInfo(DT_EXTINFO_MAX));
    EXPECT_EQ(lk_GetGlobalColor(0x1234), OrgColor12);
    EXPECT_EQ(lk_GetGlobalColor(VAR_COLOR_SOFTKEY), SoftColor);
  });
}

TEST(LookDspText, AFramedTextIsDrawnInItsColoursWithItsScrollBar) {
  look_rig::Run([] {
    ScrollBarMainColor = 0x1111;
    ScrollBackMainColor = 0x2222;
    t_DspText dt{};
    lk_TextDisplay(0, 21, 128, 90, 0, &dt, DT_EXTINFO_CBMSG, "Rain", 1);
    EXPECT_EQ(Pixel(0, 60), 0x8410) << "the frame";
    EXPECT_EQ(Pixel(110, 100), 0x2965) << "background inside";
    int ink = 0;
    for (int y = 23; y < 23 + 86; ++y)
      for (int x = 4; x < 4 + 118; ++x) ink += Pixel(x, y) == 0xFFFF;
    EXPECT_GT(ink, 20) << "the text in white";
    EXPECT_EQ(Pixel(123, 60), 0x1111) << "one line: the thumb fills the bar";
    look_rig::TakeSent();
    lk_DspText_TextDestroy(&dt);

    // A long text: the thumb covers a page's share from the top; one line down it moves.
    t_DspText lt{};
    lk_TextDisplay(0, 21, 128, 90, 0, &lt, DT_EXTINFO_CBMSG, kLong, 0);
    ASSERT_GT(lt.Scrollbar.Total, lt.Scrollbar.nbDsp);
    EXPECT_EQ(Pixel(123, 23), 0x1111);
    EXPECT_EQ(Pixel(123, 23 + 85), 0x2222);
    lk_DspText_TextDestroy(&lt);
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookDspText, MoveTextScrollsOneLineWithinTheText) {
  look_rig::Run([] {
    t_DspText dt{};
    lk_TextDisplay(0, 21, 128, 90, 0, &dt, DT_EXTINFO_NORMAL, kLong, 0);
    const u16 lines = dt.Text.textinfo.nb_lines, page = dt.Text.scrollinfo.lines_per_page;
    ASSERT_GT(lines, page);
    EXPECT_EQ(lk_MoveText(&dt, LK_KEY_UP), 0) << "at the first line";
    for (u16 i = 1; i + page <= lines; ++i) {
      EXPECT_EQ(lk_MoveText(&dt, LK_KEY_DOWN), LK_KEY_DOWN);
      EXPECT_EQ(dt.Scrollbar.FirstDsp, i);
      EXPECT_EQ(dt.Scrollbar.Cur, i);
    }
    EXPECT_EQ(lk_MoveText(&dt, LK_KEY_DOWN), 0) << "the last page shown";
    EXPECT_EQ(lk_MoveText(&dt, LK_KEY_UP), LK_KEY_UP);
    EXPECT_EQ(lk_MoveText(&dt, 7), 0) << "another key";
    lk_DspText_TextDestroy(&dt);
    look_rig::TakeSent();
  });
}

TEST(LookDspText, SlidingTextsShareFourStripsAndTheirTimers) {
  look_rig::Run([] {
    t_DspText dt[5] = {};
    for (int i = 0; i < 5; ++i) lk_TextDisplay(5, 20 * i, 100, 16, 0, &dt[i], DT_EXTINFO_ONE_LINE_SLIDE, kLong, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dt[i].Text.scrollinfo.screenID, i);
      EXPECT_NE(dt[i].TxtTimerID, 0u) << i;
      EXPECT_EQ(fScreenID[i], 1);
    }
    EXPECT_EQ(dt[4].TxtTimerID, 0u) << "no strip left: no timer";
    lk_DspText_TextDestroy(&dt[2]);
    EXPECT_EQ(fScreenID[2], 0);
    t_DspText again{};
    lk_TextDisplay(5, 100, 100, 16, 0, &again, DT_EXTINFO_ONE_LINE_SLIDE, kLong, 0);
    EXPECT_EQ(again.Text.scrollinfo.screenID, 2);
    lk_DspText_TextDestroy(&again);
    for (int i = 0; i < 5; ++i) lk_DspText_TextDestroy(&dt[i]);
    for (u32 t : lk2_TimerList) EXPECT_EQ(t, 0u);
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
    look_rig::TakeSent();
  });
}

}  // namespace
