// The icon table: the rows the widgets rely on (their geometry as the widgets
// lay them out), the pictures absent in this build, and the loading of the
// current-icon registers.
#include <gtest/gtest.h>

#include "dsc0low.h"
#include "lk7icon.h"

namespace {

TEST(IconTable, RowsTheWidgetsRelyOn) {
  const struct {
    u16 id;
    s16 x, y, w, h;
  } rows[] = {
      {ICON_MENU_BACKGROUND, 0, 21, 128, 90},
      {ICON_MENU_BACKGROUND2, 0, 21, 128, 90},
      {ICON_EXIT_SOFT, 0, 144, 12, 13},
      {ICON_EXIT_SOFT_BLACK, 0, 144, 12, 13},
      {ICON_RADIO_ON, 0, 0, 14, 15},
      {ICON_REPORT, 0, 0, 102, 64},
      {ICON_SET02_POPUP, 3, 9, 122, 105},
      {ICON_SET02_POPUP_TITLE, 3, 9, 122, 21},
      {ICON_SET02_POPUP_SOFT, 3, 94, 122, 21},
      {ICON_POPUP_BACKGROUND_INFO, 5, 30, 118, 72},
      {ICON_SET02_POPUP_BACKGROUND_QUESTION, 5, 30, 118, 72},
      {ICON_SCROLL_BG_02, 124, 20, 4, 120},
      {ICON_SCROLL_BG_LONG, 124, 14, 4, 126},
      {ICON_SET02_SUBMENU_TITLE, 0, 0, 128, 21},
      {ICON_MUTE, 64, 110, 14, 15},
      {ICON_MUTE_BLACK, 64, 110, 14, 15},
      {ICON_PROGRESS_LEFT, 1, 81, 5, 5},
      {ICON_PROGRESS_RIGHT, 122, 81, 5, 5},
      {ICON_SET02_SMS_INBOX_LINE, 12, 18, 104, 2},
  };
  for (const auto& r : rows) {
    const IconTable_t& e = IconTable[r.id];
    EXPECT_EQ(e.x, r.x) << r.id;
    EXPECT_EQ(e.y, r.y) << r.id;
    EXPECT_EQ(e.width, r.w) << r.id;
    EXPECT_EQ(e.height, r.h) << r.id;
  }
  EXPECT_EQ(ICON_WHISPER, 184);
  EXPECT_EQ(ICON_MUTE, 98);
  EXPECT_EQ(ICON_HELPINFO, 99);
  EXPECT_EQ(ICON_MUTE_BLACK, 142);
  // The main and sub-menu title bars are one picture, as are the two menu backgrounds.
  EXPECT_EQ(IconTable[ICON_SET02_MAINMENU_TITLE].bitmap, IconTable[ICON_SET02_SUBMENU_TITLE].bitmap);
  EXPECT_EQ(IconTable[ICON_MENU_BACKGROUND].bitmap, IconTable[ICON_MENU_BACKGROUND2].bitmap);
}

TEST(IconTable, EveryRecordIsAStillSixteenBitPictureOrAPlaceholder) {
  for (u16 id = 0; id < NB_ICON_INDEX; ++id) {
    const IconTable_t& e = IconTable[id];
    EXPECT_EQ(e.bit_size, 3) << id;
    EXPECT_EQ(e.version, BITMAP_16BIT_COLOR) << id;
    EXPECT_EQ(e.duration, 0xFFFF) << id;
    ASSERT_NE(e.bitmap, nullptr) << id;
    const u32 pixels = static_cast<u32>(e.width) * static_cast<u32>(e.height);
    EXPECT_TRUE(e.size == 1 || e.size == pixels * 2) << id;
  }
  // Absent in this build: the set-01 popup backgrounds, the five ring volumes and the voice-mail background.
  for (u16 id : {71, 72, 73, 74, 75, 76, 77, 101, 102, 103, 104, 105, 112}) EXPECT_EQ(IconTable[id].size, 1u) << id;
}

TEST(IconTable, LoadingTheCurrentIconRegisters) {
  lk_GetIconInfo(ICON_SET02_POPUP_SOFT);
  EXPECT_EQ(Ix_pos, 3);
  EXPECT_EQ(Iy_pos, 94);
  EXPECT_EQ(Iwidth, 122);
  EXPECT_EQ(Iheight, 21);
  EXPECT_EQ(Isize, 122 * 21 * 2);
  EXPECT_EQ(Iversion, BITMAP_16BIT_COLOR);
  EXPECT_EQ(Irop, 0);
  EXPECT_EQ(IGraphic, IconTable[ICON_SET02_POPUP_SOFT].bitmap);
  // An index past the table loads nothing.
  Irop = 7;
  lk_GetIconInfo(NB_ICON_INDEX);
  EXPECT_EQ(Ix_pos, 3);
  EXPECT_EQ(Irop, 7);
  IconTimerId = ICON_MUTE;
  DisplayIcon(0);
  EXPECT_EQ(Ix_pos, 64);
  EXPECT_EQ(Irop, 0);
}

}  // namespace
