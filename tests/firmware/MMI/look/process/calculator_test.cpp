// The calculator's answers: values with 6 decimals (fewer for long integer
// parts), the range of 15 digits, a millionth taken as 0, and the error labels
// of an empty, a malformed and a division-by-zero expression; the evaluation key.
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

}  // namespace
