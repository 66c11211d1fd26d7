// The calculator's answers: values with 6 decimals (fewer for long integer
// parts), the range of 15 digits, a millionth taken as 0, and the error labels
// of an empty, a malformed and a division-by-zero expression; the evaluation key;
// the converter's answers (decimals by kind, the 15-digit range) and keys; the
// calculator's screen (the answer, its swing, the greyed placeholder, the marks)
// and the converter's (rows, result box, lines against an ImageMagick golden).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hmel.h"

#include "lk1appfn.h"
#include "lk1appvar.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk9org.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "screen_region.h"
#include "org.h"

namespace {

// The key tones since the last call (the screens' refresh requests left out).
std::vector<int> Tones() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<int> v;
  for (const auto& m : look_rig::TakeSent())
    if (m.to == PROCESS_MEL && m.body.size() > kFile + 1 && m.body[0] == 0)
      v.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
  return v;
}

TEST(LookCalculator, AnswersAndErrorLabels) {
  // Nothing registered with the engine: it calls the organiser's arithmetic and reads its state itself.
  lk_ClearFunctions();
  lk_ClearVariables();
  const struct {
    const char* expression;
    const char* answer;
  } cases[] = {
      {"1/3", "0.333333"},
      {"2/3", "0.666667"},
      {"2*(3+4)", "14"},
      {"-2.5*2", "-5"},
      {"0.1+0.2", "0.3"},
      {"0.0000001", "0"},
      {"-0.0000001*3", "0"},
      {"12345678901234567", "Out of range"},
      {"999999999999999", "Out of range"},
      {"-999999999999999", "Out of range"},
      {"99999999999999", "99999999999999"},
      {"12345678901.25", "12345678901.25"},       // 11 digits: 4 decimals
      {"1234567890123.456", "1234567890123.46"},  // 13 digits: 2 decimals
      {"1/0", "Can't divide by zero"},
      {"5/(2-2)", "Can't divide by zero"},
      {"", "Answer"},
      {"1+", "Syntax error"},
      {"*2", "Syntax error"},
      {"(1+2", "Syntax error"},
      {"1..2", "Syntax error"},
      {"2(3)", "Syntax error"},
  };
  for (const auto& c : cases) {
    char a[LK_CALC_ANSWER_SIZE] = "junk";
    fCalculatorResult = 0;
    lk_CalculatorAnswer(c.expression, a);
    EXPECT_STREQ(a, c.answer) << '"' << c.expression << '"';
    const bool value = c.answer[0] == '-' || (c.answer[0] >= '0' && c.answer[0] <= '9');
    EXPECT_EQ(fCalculatorResult, value ? 1 : 0) << c.expression;
    EXPECT_STREQ(CalculatorResultString, value ? c.answer : "") << c.expression;
    EXPECT_EQ(Err, 0) << c.expression;
  }
}

TEST(LookCalculator, TheEvaluationKeysReadTheEditBuffer) {
  look_rig::Run([] {
    lk3_2WriteEditBuffer("7*6");
    look_rig::TakeSent();
    CalculatorKeyInput(KBD_KEY_SEND);
    EXPECT_STREQ(DspCalculator.ResultString, "42");
    EXPECT_EQ(Tones(), std::vector<int>{62});
    CalculatorKeyInput(KBD_KEY_DIGIT);
    EXPECT_EQ(Tones(), std::vector<int>{86});
    EXPECT_STREQ(DspCalculator.ResultString, "42");
  });
}

TEST(LookConverter, AnswersAndKeys) {
  lkapps_Register();  // the organiser application's stand-in takes the focus and the type, as at the system's start
  const struct {
    u8 type, from, to;
    const char* amount;
    const char* answer;
  } cases[] = {
      {5, 0, 1, "100", "212"},  // 100 degrees Celsius
      {5, 1, 0, "-40", "-40"},
      {1, 7, 3, "1", "1.609269"},                    // a mile in km through the table's metres: 1 / 0.0006214 x 0.001
      {0, 0, 2, "100", "75.66"},                     // US dollars to euros, 2 decimals
      {0, 0, 3, "1.5", "177.55"},                    // 177.5505 yen, rounded to 2 decimals
      {4, 4, 5, "0.5", "0"},                         // half a square metre in square kilometres
      {1, 3, 0, "999999999999999", "Out of range"},  // 10^18 mm: more than 15 digits
  };
  for (const auto& c : cases) {
    char a[LK_CALC_ANSWER_SIZE] = "junk";
    lk_ConversionAnswer(c.type, c.from, c.to, c.amount, a);
    EXPECT_STREQ(a, c.answer) << int(c.type) << " " << c.amount;
  }
  look_rig::Run([] {
    DspConversion = DspConversion_t{};
    DspConversion.ConversionType = 1;  // length: inch to ft
    DspConversion.CurSpin1 = 4, DspConversion.CurSpin2 = 5;
    look_rig::TakeSent();
    ConversionKeyInput(KBD_KEY_LEFT);  // on the amount: refused
    EXPECT_EQ(Tones(), std::vector<int>{86});
    lkapps_stub_TakeConversionFocus();
    ConversionKeyInput(KBD_KEY_DOWN);  // "From"
    EXPECT_EQ(DspConversion.CurFocus, 1);
    DspConversion.CurSpin1 = 0;
    ConversionKeyInput(KBD_KEY_LEFT);  // from the first unit to the last
    EXPECT_EQ(DspConversion.CurSpin1, 7);
    ConversionKeyInput(KBD_KEY_RIGHT);
    EXPECT_EQ(DspConversion.CurSpin1, 0);
    ConversionKeyInput(KBD_KEY_UP);
    ConversionKeyInput(KBD_KEY_UP);  // wrapping to "To"
    EXPECT_EQ(DspConversion.CurFocus, 2);
    EXPECT_EQ(lkapps_stub_TakeConversionFocus(), (std::vector<u8>{1, 0, 2}));  // each announced
    ConversionKeyInput(KBD_KEY_RIGHT);
    EXPECT_EQ(DspConversion.CurSpin2, 6);  // yard
    lk3_2WriteEditBuffer("1000");
    ConversionKeyInput(KBD_KEY_SEND);  // 1000 mm in yards: 1.0936
    EXPECT_STREQ(DspConversion.ResultString, "1.0936");
    look_rig::TakeSent();
  });
}

// Pixels of screen 0 in a rectangle that have the colour.
int Count(int x, int y, int w, int h, u16 colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += vScreenMem[0][j * 128 + i] == colour;
  return n;
}

// The answer in (5, 61, 120, 16) in black, the "Answer" placeholder greyed (0x8410); an answer
// wider than 120 pixels swings (the swing's width the excess, TIMER_DISP started); the marks of the
// point and of the operator typed over the background.
TEST(LookCalculator, TheScreenShowsTheAnswerAndSwingsALongOne) {
  look_rig::Run([] {
    LcdPattern = 1;
    GetMenuColor();
    DspCalculator = DspCalculator_t{};
    const struct {
      const char* answer;
      bool black, grey;
    } cases[] = {{"42", true, false}, {"Answer", false, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.answer);
      D_SwingWidth = 0xFFFF;
      DisplayCalculator(nullptr, c.answer);
      EXPECT_EQ(Count(5, 61, 120, 16, DSC_BLACK) > 0, c.black);
      EXPECT_EQ(Count(5, 61, 120, 16, 0x8410) > 0, c.grey);
      EXPECT_EQ(D_SwingWidth, 0xFFFF);  // no swing
    }
    const char* wide = "Can't divide by zero 1234567890";
    const u16 width = CountImagLength(reinterpret_cast<const u8*>(wide), 31, 7);
    ASSERT_GT(width, 120);
    DisplayCalculator(nullptr, wide);
    EXPECT_EQ(D_SwingWidth, width - 120);
    EXPECT_EQ(D_SwingPos.x, 5);
    EXPECT_EQ(D_SwingPos.y, 61);
    EXPECT_EQ(D_SwingPos.w, 120);
    // The marks: drawn only while a point or an operator was just typed.
    const IconTable_t& point = CalculatorTable[8];
    const IconTable_t& op = CalculatorTable[3];
    DisplayCalculator(nullptr, "42");
    EXPECT_FALSE(look_rig::ShowsPicture(point.bitmap, point.width, point.height, point.x, point.y));
    EXPECT_FALSE(look_rig::ShowsPicture(op.bitmap, op.width, op.height, op.x, op.y));
    DspCalculator.fPoint = 1, DspCalculator.fOperator = 1, DspCalculator.CurOp = 2;
    DisplayCalculator(nullptr, "42");
    EXPECT_TRUE(look_rig::ShowsPicture(point.bitmap, point.width, point.height, point.x, point.y));
    EXPECT_TRUE(look_rig::ShowsPicture(op.bitmap, op.width, op.height, op.x, op.y));
    DspCalculator = DspCalculator_t{};
    lk_StopTimer(TIMER_DISP);
    look_rig::TakeSent();
  });
}

// The converter's screen on the light skin, focus on "From", temperature with a result: the line
// under the amount (row 37), the focused row's band in OrgColor8 (rows 38-53) over the other row's
// (54-69), the result box (0, 70, 128, 22) outlined in OrgColor8 with the inner outline (1, 71, 126,
// 20) in ListOneLineColor, the line at row 111; the text rows are left out of the compare.
TEST(LookConverter, TheScreenShowsTheFocusedRowAndTheResultBox) {
  using look_rig::Rect;
  constexpr u16 kBack = 0xF79F, kFocus = 0xF360, kLine = 0x8C51;  // the light skin, OrgColor8, ListOneLineColor
  const auto outline = [](int x, int y, int w, int h, u16 c) {
    return Rect(x, y, w, 1, c) + " " + Rect(x, y + h - 1, w, 1, c) + " " + Rect(x, y, 1, h, c) + " " +
           Rect(x + w - 1, y, 1, h, c);
  };
  look_rig::Run([] {
    LcdPattern = 1;
    GetMenuColor();
    DspConversion = DspConversion_t{};
    DspConversion.ConversionType = LK_CONVERSION_TEMPERATURE, DspConversion.CurFocus = 1;
    DisplayConversion(nullptr, "212");
    look_rig::TakeSent();
  });
  const std::string draw = Rect(0, 37, 128, 1, kLine) + " " + Rect(0, 38, 128, 16, kFocus) + " " +
                           outline(0, 70, 128, 22, kFocus) + " " + outline(1, 71, 126, 20, kLine) + " " +
                           Rect(0, 111, 128, 1, kLine);
  EXPECT_TRUE(look_rig::RegionMatches("converter_line", kBack, draw, 0, 37, 128, 1));
  EXPECT_TRUE(look_rig::RegionMatches("converter_rows", kBack, draw, 0, 52, 128, 4));
  EXPECT_TRUE(look_rig::RegionMatches("converter_box_top", kBack, draw, 0, 70, 128, 4));
  EXPECT_TRUE(look_rig::RegionMatches("converter_box_bottom", kBack, draw, 0, 90, 128, 2));
  EXPECT_TRUE(look_rig::RegionMatches("converter_bottom_line", kBack, draw, 0, 111, 128, 1));
  // The result in black; the placeholder greyed.
  EXPECT_GT(Count(5, 74, 118, 16, DSC_BLACK), 0);
}

}  // namespace
