// The input popups: the date and time entry (title and soft keys by what is
// entered, the box moved 12 pixels up into the bevelled frame, today's date or
// the time under it with its hint), the FM frequency entry (15 pixels up, its
// frame and the unit) and the add-word popup; the FM radio's option list; the
// editor's redraw showing these popups, the calculator and the converter, and the
// date and time entries following the minute.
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
#include "script_ops.h"
#include "org.h"
#include "lkapps_stub.h"
#include "lk9org.h"
#include "lk3ebuf.h"
#include "edptypes.h"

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

// ---- The editor's redraw for these entries, the calculator and the converter ----------------------
// Opened, each kind shows its own screen (the date and time popups with the box 12 pixels up in their
// bevelled frame, the frequency popup 15 pixels up, the add-word popup, the calculator with "Answer", the
// converter with the type's first pair of units and the focus on the amount); on an echo the calculator
// takes the editor process's marks and the add-word popup keeps its place; resumed, the calculator shows
// the kept answer and the converter keeps a focused unit without the amount's cursor.
constexpr u16 kInitCnf = 0x3719, kResumedCnf = 0x3721, kEchoInd = 0x370B;
constexpr u16 kTextAnswer = 815;

void Redraw(u16 op) {
  t_mes m{};
  m.v_OperationType = op;
  lk_DisplayEditor(&m);
}
int Count(int x, int y, int w, int h, u16 colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += Px(i, j) == colour;
  return n;
}
std::string Answer() { return reinterpret_cast<const char*>(lk_get_text(kTextAnswer)); }
TEST(LookEditorScreens, EachEntryOpensItsOwnScreen) {
  struct Case {
    const char* what;
    u8 kind;
    int lift;                // rows the box moved up into its popup
    int fx0, fy0, fx1, fy1;  // the popup's frame, fx0 0 for none
  };
  const Case cases[] = {
      {"a date", ED_DATE, 12, 15, 33, 113, 61},
      {"a time", ED_MANUAL_TIME, 12, 15, 33, 113, 61},
      {"the organiser's timer", ED_ORGANIZER_TIMER, 12, 15, 33, 113, 61},
      {"an FM frequency", ED_FREQ, 15, 15, 44, 113, 77},
      {"a word for the dictionary", ED_ADDWORD, 12, 0, 0, 0, 0},
      {"a name: the plain input screen", 21, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      Open(c.kind, "12");
      const int y = gs_Editor.s_InputBox.TotalPos.y;
      Redraw(kInitCnf);
      EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y - c.lift);
      if (c.fx0 != 0) {
        ExpectFrame(c.fx0, c.fy0, c.fx1, c.fy1);
      }
      if (c.kind == ED_ADDWORD) {
        // An echo redraws the popup's box where it is.
        Redraw(kEchoInd);
        EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y - c.lift);
      }
      InputBox_Destroy(&gs_Editor.s_InputBox);
      look_rig::TakeSent();
    });
  }
}

u8 g_CalcState[3];
u8 CalcState(u8 vp_Kind) { return vp_Kind < 3 ? g_CalcState[vp_Kind] : vp_Kind; }

TEST(LookEditorScreens, TheCalculatorTakesItsMarksAndKeepsItsAnswer) {
  look_rig::Run([] {
    LcdPattern = 1;
    GetMenuColor();
    lk2_SetEditorCalculatorCall(CalcState);
    DspCalculator.CurOp = 3, DspCalculator.fOperator = 1, DspCalculator.fPoint = 1;
    std::strcpy(DspCalculator.ResultString, "7");
    Open(ED_CALCULATOR, "");
    for (int i = 21 * 128; i < 111 * 128; ++i) vScreenMem[0][i] = 0x1234;
    Redraw(kInitCnf);
    // Opened: no marks, "Answer", the content band drawn afresh (the calculator's picture over it).
    EXPECT_EQ(DspCalculator.CurOp, 0);
    EXPECT_EQ(DspCalculator.fOperator, 0);
    EXPECT_EQ(DspCalculator.fPoint, 0);
    EXPECT_EQ(DspCalculator.ResultString, Answer());
    int marked = 0;
    for (int i = 21 * 128; i < 111 * 128; ++i) marked += vScreenMem[0][i] == 0x1234;
    EXPECT_EQ(marked, 0);
    EXPECT_GT(Count(5, 61, 120, 16, 0x8410), 0);  // the greyed placeholder
    // An echo after "1+2.": the editor process's marks (operator 1 is "-"), the answer back to "Answer".
    g_CalcState[0] = 1, g_CalcState[1] = 1, g_CalcState[2] = 1;
    std::strcpy(DspCalculator.ResultString, "3");
    Redraw(kEchoInd);
    EXPECT_EQ(DspCalculator.fOperator, 1);
    EXPECT_EQ(DspCalculator.CurOp, 1);
    EXPECT_EQ(DspCalculator.fPoint, 1);
    EXPECT_EQ(DspCalculator.ResultString, Answer());
    // Resumed: the kept answer when there is one, else "Answer".
    const struct {
      u8 kept;
      std::string shown;
    } resumes[] = {{1, "42"}, {0, Answer()}};
    for (const auto& r : resumes) {
      fCalculatorResult = r.kept;
      std::strcpy(CalculatorResultString, "42");
      Redraw(kResumedCnf);
      EXPECT_EQ(DspCalculator.ResultString, r.shown);
    }
    fCalculatorResult = 0;
    CalculatorResultString[0] = '\0';
    lk2_SetEditorCalculatorCall(nullptr);
    InputBox_Destroy(&gs_Editor.s_InputBox);
    DspCalculator = DspCalculator_t{};
    lk_StopTimer(TIMER_DISP);
    look_rig::TakeSent();
  });
}

TEST(LookEditorScreens, TheConverterStartsOnTheTypesFirstUnits) {
  struct Case {
    u8 type, from, to, units;
  };
  // Currency keeps the pair it had (here 3 and 7).
  const Case cases[] = {{0, 3, 7, 13}, {1, 4, 5, 8}, {2, 0, 1, 7}, {3, 0, 4, 7}, {4, 0, 1, 8}, {5, 1, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      DspConversion = DspConversion_t{};
      DspConversion.ConversionType = c.type;
      DspConversion.CurSpin1 = 3, DspConversion.CurSpin2 = 7, DspConversion.CurFocus = 2;
      std::strcpy(DspConversion.ResultString, "9");
      gv_lkapps_ConversionType = 255;
      lkapps_stub_TakeConversionFocus();
      Open(ED_CONVERSION, "1");
      Redraw(kInitCnf);
      EXPECT_EQ(DspConversion.CurFocus, 0);
      EXPECT_EQ(lkapps_stub_TakeConversionFocus(), std::vector<u8>{0});
      EXPECT_EQ(DspConversion.CurSpin1, c.from);
      EXPECT_EQ(DspConversion.CurSpin2, c.to);
      EXPECT_EQ(DspConversion.SpinNum, c.units);
      EXPECT_EQ(gv_lkapps_ConversionType, c.type);
      EXPECT_EQ(DspConversion.ResultString, Answer());
      EXPECT_EQ(Px(64, 37), ListOneLineColor);  // the converter's line under the amount
      InputBox_Destroy(&gs_Editor.s_InputBox);
      look_rig::TakeSent();
    });
  }
}

TEST(LookEditorScreens, TheConverterResumedOnAUnitHidesTheAmountsCursor) {
  const struct { u8 focus, op; } cases[] = {{1, KDX_CURSOROP_HIDE}, {0, KDX_CURSOROP_SHOW}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.focus));
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      DspConversion = DspConversion_t{};
      DspConversion.ConversionType = 2, DspConversion.CurSpin1 = 5, DspConversion.CurSpin2 = 6;
      DspConversion.CurFocus = c.focus;
      gv_lkapps_ConversionType = 255;
      lkapps_stub_TakeConversionFocus();
      Open(ED_CONVERSION, "1");
      gs_Editor.s_InputBox.cursor.Op = KDX_CURSOROP_SHOW;
      Redraw(kResumedCnf);
      EXPECT_EQ(gs_Editor.s_InputBox.cursor.Op, c.op);
      // The units and the focus stay; the type is told again.
      EXPECT_EQ(DspConversion.CurSpin1, 5);
      EXPECT_EQ(DspConversion.CurSpin2, 6);
      EXPECT_EQ(DspConversion.CurFocus, c.focus);
      EXPECT_TRUE(lkapps_stub_TakeConversionFocus().empty());
      EXPECT_EQ(gv_lkapps_ConversionType, 2);
      InputBox_Destroy(&gs_Editor.s_InputBox);
      look_rig::TakeSent();
    });
  }
}

// Opened from a script, the date and time entries show their popup; at each minute they write the
// new date or time under their box, which stays where it is; another entry's screen is left alone.
TEST(LookEditorScreens, TheDateAndTimeEntriesFollowTheMinute) {
  using script_ops::Mark;
  using script_ops::Op;
  constexpr u16 kMinuteInd = 0x211B, kMark = 0x1234;
  struct Case {
    const char* what;
    u8 kind;
    int lift;
    bool redrawn;
  };
  const Case cases[] = {{"a date", ED_DATE, 12, true}, {"a time", ED_MANUAL_TIME, 12, true}, {"a name", 21, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 1;
      GetMenuColor();
      const t_mcc chain[] = {Op(MCC_EDIT, 1, c.kind, 0, 0), Mark(1), Op(MCC_GETKEY)};
      lk3_0InitEditBuffer();
      look_rig::Arm(chain);
      look_rig::Post(script_ops::kSomeInd);
      look_rig::V cnf = {0, 0, 0, 0, 4, 1, 0, 4, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, '1', '2', '0', '0', 0};
      look_rig::Post(kInitCnf, cnf);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
      const int y = gs_Editor.s_InputBox.TotalPos.y;
      if (c.lift != 0) {
        ExpectFrame(15, 33, 113, 61);
      }
      for (int j = 65; j < 81; ++j)
        for (int i = 16; i < 112; ++i) vScreenMem[0][j * 128 + i] = kMark;
      look_rig::Post(kMinuteInd, {}, 12);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
      EXPECT_EQ(Count(16, 65, 96, 16, kMark) == 0, c.redrawn);
      EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.y, y);
      look_rig::TakeSent();
    });
  }
}

}  // namespace
