// The input popups: the date and time entry (title and soft keys by what is
// entered, the box moved 12 pixels up into the bevelled frame, today's date or
// the time under it with its hint), the FM frequency entry (15 pixels up, its
// frame and the unit) and the add-word popup; the FM radio's option list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk7draw.h"
#include "lk9input.h"
#include "lk9util.h"
#include "lk8list.h"
#include "lkapps.h"
#include "look_rig.h"

namespace {

constexpr u16 kLight = 0xAD55, kShadow = 0x9CD3;

void Open(u8 kind, const char* text) {
  gs_Editor = t_editor{};
  gs_Editor.v_Editor = kind;
  lk2_PutEditorParam(&gs_Editor);
  gs_Editor.v_EditorMode = gs_Editor.p_EditorSpec->v_EditorType;
  std::strcpy(gs_Editor.v_EditedString, text);
  lk_InitInputBox(&gs_Editor.s_InputBox, &gs_Editor);
}
u16 Px(int x, int y) { return vScreenMem[0][y * 128 + x]; }
// The glyphs of a font (7 the values' 16 rows, 1 the hints' 12) in black on the row's own background, from line top
// vp_Top.
std::string Glyphs(int top, u8 font = 7) {
  std::string s;
  for (const auto& g : look_rig::FindGlyphsInColours(
           font, u"()0123456789/:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", {top}, DSC_BLACK, Px(16, top)))
    s += static_cast<char>(g.code);
  return s;
}
std::string Label(u16 id) {
  std::string s = reinterpret_cast<const char*>(lk_get_text(id));
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
// The bevelled frame: light top and left, shadowed bottom and right.
void ExpectFrame(int x0, int y0, int x1, int y1) {
  EXPECT_EQ(Px((x0 + x1) / 2, y0), kLight);
  EXPECT_EQ(Px(x0, (y0 + y1) / 2), kLight);
  EXPECT_EQ(Px((x0 + x1) / 2, y1), kShadow);
  EXPECT_EQ(Px(x1, (y0 + y1) / 2), kShadow);
}

TEST(LookInputPopup, TheDateAndTimeEntryShowsItsHintUnderTheRaisedBox) {
  struct Case {
    const char* what;
    u8 title, type, time_format, date_format;
    u16 hint;  // label shown in brackets, 0: the time's own hint (label 986, no brackets)
  };
  const Case cases[] = {
      {"a date, day first", 1, LK_INPUT_DATE, 0, 0, 872},
      {"a date, year first", 1, LK_INPUT_DATE, 0, 1, 873},
      {"a time", 3, LK_INPUT_TIME, 0, 0, 0},
      {"the time of title 6, 12-hour", 6, LK_INPUT_TIME, 1, 0, 871},
      {"the time of title 6, 24-hour", 6, LK_INPUT_TIME, 0, 0, 870},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      Open(c.type == LK_INPUT_DATE ? ED_DATE : ED_MANUAL_TIME, "1200");
      const u16 y = gs_Editor.s_InputBox.TotalPos.y;
      DateTimeInputTitle = c.title;
      TimeFormat = c.time_format, DateFormat = c.date_format;
      DisplayDateTimeInput(nullptr, c.type, 0);
      EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y - 12);
      ExpectFrame(15, 33, 113, 61);
      EXPECT_EQ(Glyphs(81, 1), c.hint != 0 ? "(" + Label(c.hint) + ")" : Label(986));
      // Under the box: today's date in the stored form, or the time.
      char now[LK_DATE_STRING_SIZE];
      if (c.type == LK_INPUT_DATE)
        lk_GetDateString(now, nullptr, 2, D_TYPE_YMD_SLASH);
      else
        lk_GetTimeString(now, nullptr, 2, 0);
      EXPECT_EQ(Glyphs(65), now);
      // A redraw of the box only does not move it again.
      DisplayDateTimeInput(nullptr, c.type, 1);
      EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y - 12);
      InputBox_Destroy(&gs_Editor.s_InputBox);
      TimeFormat = DateFormat = 0;
      DateTimeInputTitle = 0;
      look_rig::TakeSent();
    });
  }
}

TEST(LookInputPopup, TheFrequencyAndAddWordPopupsRaiseTheirBoxes) {
  look_rig::Run([] {
    LcdPattern = 1;
    GetMenuColor();
    Open(ED_FREQ, "98.5");
    const u16 y = gs_Editor.s_InputBox.TotalPos.y;
    DisplayFMFreqInput(nullptr, 0, 0);
    EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y - 15);
    ExpectFrame(15, 44, 113, 77);
    EXPECT_EQ(Glyphs(81), Label(3211));  // the unit
    InputBox_Destroy(&gs_Editor.s_InputBox);
    Open(ED_ADDWORD, "word");
    const u16 ya = gs_Editor.s_InputBox.TotalPos.y;
    DisplayPopupInput(0, 0);
    EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, ya - 12);
    InputBox_Destroy(&gs_Editor.s_InputBox);
    look_rig::TakeSent();
  });
}

TEST(LookFmOptions, TheOptionListFollowsTheFocusedChannelAndTheOutputPath) {
  struct Case {
    const char* what;
    u16 channel;  // of the focused slot, 0 unused
    u8 path, volume;
    std::vector<u16> labels;
    const char* level;
  };
  const Case cases[] = {
      {"a stored channel, the headset", 9850, 1, 7, {3187, 3189, 3191, 3192, 3186, 3183}, "7"},
      {"an empty slot, the loudspeaker", 0, 0, 10, {3187, 3190, 3191, 3192, 3185, 3183}, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      gv_FmUpperFocus = 2;
      ga_fm_channel[2] = c.channel;
      gv_FmOutputPath = c.path, gv_FmVolumeLevel = c.volume;
      FmRadioDisplayOptionMenu();
      ASSERT_EQ(DspList.NumberOfList, 6);
      for (u16 i = 0; i < 6; ++i)
        EXPECT_STREQ(DspList.pList[i].pText, reinterpret_cast<const char*>(lk_get_text(c.labels[i]))) << i;
      ASSERT_NE(DspList.pList[5].pValue, nullptr);
      EXPECT_STREQ(DspList.pList[5].pValue, c.level);
      List_Destroy(&DspList);
      ga_fm_channel[2] = 0;
      gv_FmUpperFocus = gv_FmOutputPath = 0;
      look_rig::TakeSent();
    });
  }
}

}  // namespace
