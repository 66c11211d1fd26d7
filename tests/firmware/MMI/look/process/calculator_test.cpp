// The calculator's answers: values with 6 decimals (fewer for long integer
// parts), the range of 15 digits, a millionth taken as 0, and the error labels
// of an empty, a malformed and a division-by-zero expression; the evaluation key;
// the converter's answers (decimals by kind, the 15-digit range) and keys.
#include <gtest/gtest.h>

#include <string>

#include "lk1look.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk9org.h"
#include "look_rig.h"
#include "org.h"

namespace {

TEST(LookCalculator, AnswersAndErrorLabels) {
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
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
    CalculatorKeyInput(KBD_KEY_DIGIT);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    EXPECT_STREQ(DspCalculator.ResultString, "42");
  });
}

TEST(LookConverter, AnswersAndKeys) {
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
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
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
    ConversionKeyInput(KBD_KEY_RIGHT);
    EXPECT_EQ(DspConversion.CurSpin2, 6);  // yard
    lk3_2WriteEditBuffer("1000");
    ConversionKeyInput(KBD_KEY_SEND);  // 1000 mm in yards: 1.0936
    EXPECT_STREQ(DspConversion.ResultString, "1.0936");
    look_rig::TakeTones();
  });
}

}  // namespace
