// Editing engines of the editor process on the booted handset: keys from the
// board's key matrix into editors of each type, the texts echoed to the look.
// Multi-tap texts are GSM default-alphabet codes (GSM 03.38).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edp.h"
#include "edp_rig.h"
#include "edplook.h"

namespace {

using namespace edp_rig;

// What the look received from the editor process beside the key reports: "echo 'text'",
// "refused K D" (impact 0), "not editor K D" (impact 1), "act N" (an activation).
std::vector<std::string> answers_to_look(power_rig::Rig& rig) {
  // Only three kinds of message are put into words; other reports, such as the key report that
  // comes with each tap, are dropped. A result therefore holds what became of a key, in the order
  // of reception.
  std::vector<std::string> out;
  for (const Received& r : from_edp(rig, MMI)) {
    // Four octets cover a key info: key, press type, digit value, impact. A STAR that a numeric
    // editor does not take arrives as 3 0 11 1 and reads "not editor 3 11"; the press type, b[1],
    // is left out of the text. An activation needs b[0] alone.
    const Bytes b = body_of(r, 4);
    if (r.type == APPI_EDP_EDITOR_ECHO_IND)
      out.push_back("echo '" + echo_text(r) + "'");
    else if (r.type == APPI_EDP_KEY_INFO_IND)
      out.push_back(std::string(b[3] == EDP_NOT_PROCESSED ? "refused " : "not editor ") + std::to_string(b[0]) + " " +
                    std::to_string(b[2]));
    else if (r.type == APPI_EDP_ACTIVATION_INT_IND)
      out.push_back("act " + std::to_string(b[0]));
  }
  return out;
}
// The placeholder for an empty list keeps a.back() off an empty vector, and makes a failed
// comparison say plainly that no answer came.
std::string last_answer(power_rig::Rig& rig) {
  const auto a = answers_to_look(rig);
  return a.empty() ? "(nothing)" : a.back();
}
// The start value 0xEEEE stands for "no echo at all". It must differ from 0xFFFF, which is a real
// answer: the cursor of a multi-tap character still pending.
u16 last_echo_cursor(power_rig::Rig& rig) {
  u16 c = 0xEEEE;
  for (const Received& r : from_edp(rig, MMI))
    if (r.type == APPI_EDP_EDITOR_ECHO_IND) {
      const Bytes b = body_of(r, 2);
      // The cursor comes low octet first, so 4 0 is position 4 and 255 255 is 0xFFFF. The loop
      // runs on to the end, so the latest echo wins.
      c = static_cast<u16>(b[0] | b[1] << 8);
    }
  return c;
}

TEST(EditorEngines, KeySequencesGiveTheTextOrARefusal) {
  struct Case {
    const char* what;
    // The meaning of the mask depends on the type: with letters 0 to 3 choose how capitals are
    // given, with the time editor 1 is the 12-hour clock, and with the date editor 2 refuses 1989.
    u8 type, mask;
    u16 max;
    std::string text;  // initial text
    std::vector<std::string> keys;
    // Earlier answers are not compared. With a maximum of 3 and the keys 1, 2, 3, 4, the first
    // three give echoes and only the fourth key's "refused 3 4" is looked at.
    std::string last;  // the last answer to the look
    // Aggregate initialisation fills the fields in order, so a case that needs `before` has to
    // write this -1 out as well.
    int cursor = -1;   // the last echo's cursor, when looked at
    // Runs on the booted handset just before the editor opens, for settings that the init request
    // has no field for.
    std::function<void()> before = nullptr;
  };
  // Key codes in the refusals: 3 a digit (value 10 for the key 0), 2 CLEAR, 6 LEFT.
  const std::vector<Case> cases = {
      {"numeric, max 1: a second digit replaces the first", EDP_NUMERIC_EDIT, 0, 1, "", {"5", "7"}, "echo '7'"},
      {"numeric takes no STAR", EDP_NUMERIC_EDIT, 0, 5, "", {"*"}, "not editor 3 11"},
      {"phone number: holding 0 gives '+'", EDP_PHONE_NUMBER_EDIT, 0, 20, "", {"long:0"}, "echo '+'"},
      {"phone number: '+' only once", EDP_PHONE_NUMBER_EDIT, 0, 20, "", {"long:0", "1", "long:0"}, "echo '+10'"},
      {"phone number: a leading '+' is beside the maximum",
       EDP_PHONE_NUMBER_EDIT,
       0,
       3,
       "",
       {"long:0", "1", "2", "3"},
       "echo '+123'"},
      {"phone number full", EDP_PHONE_NUMBER_EDIT, 0, 3, "", {"1", "2", "3", "4"}, "refused 3 4"},
      {"phone number: holding STAR gives the pause", EDP_PHONE_NUMBER_EDIT, 0, 20, "1", {"long:*"}, "echo '1P'"},
      {"wildcard: no move through it", EDP_PHONE_NUMBER_EDIT, 0, 20, "12?4", {"LEFT"}, "refused 6 0"},
      {"wildcard: no clearing one by one", EDP_PHONE_NUMBER_EDIT, 0, 20, "12?4", {"CLEAR"}, "refused 2 0"},
      {"wildcard: a digit replaces it, the cursor goes to the end",
       EDP_PHONE_NUMBER_EDIT,
       0,
       20,
       "12?4",
       {"5", "6"},
       "echo '12546'"},
      {"restricted phone number: the given digits stay",
       EDP_PHONE_NUMBER_RESTRICTED_EDIT,
       0,
       20,
       "12",
       {"CLEAR"},
       "refused 2 0"},
      {"letters, mask 0: 2 2, a second, 2 gives Ba",
       EDP_ALPHANUMERIC_EDIT,
       0,
       20,
       "",
       {"2", "2", "wait", "2"},
       "echo 'Ba'"},
      {"letters, mask 0: capital again after a space",
       EDP_ALPHANUMERIC_EDIT,
       0,
       20,
       "",
       {"2", "wait", "1", "wait", "2"},
       "echo 'A A'"},
      {"letters, mask 1: lower after a first capital",
       EDP_ALPHANUMERIC_EDIT,
       1,
       20,
       "",
       {"2", "wait", "2", "wait", "1", "wait", "2"},
       "echo 'Aa a'"},
      {"letters, mask 1: capital after a full stop",
       EDP_ALPHANUMERIC_EDIT,
       1,
       20,
       "",
       {"2", "wait", "0", "wait", "1", "wait", "2"},
       "echo 'A. A'"},
      {"letters, mask 2: all capitals", EDP_ALPHANUMERIC_EDIT, 2, 20, "", {"2", "2", "wait", "2"}, "echo 'BA'"},
      {"letters, mask 3: all lower case", EDP_ALPHANUMERIC_EDIT, 3, 20, "", {"2", "2", "wait", "2"}, "echo 'ba'"},
      {"letters: the key 2's fifth lower character is a grave (0x7F)",
       EDP_ALPHANUMERIC_EDIT,
       3,
       20,
       "",
       {"2", "2", "2", "2", "2"},
       "echo '\x7f'"},
      {"letters: key 1, the 14th press gives the yen sign (0x03)", EDP_ALPHANUMERIC_EDIT, 0, 20, "",
       std::vector<std::string>(14, "1"), "echo '\x03'"},
      {"letters: key 1, the 15th press starts again with the space", EDP_ALPHANUMERIC_EDIT, 0, 20, "",
       std::vector<std::string>(15, "1"), "echo ' '"},
      {"access-point name: key 0 gives '.', '0', '-'", EDP_APN_EDIT, 3, 20, "", {"0", "0", "0"}, "echo '-'"},
      {"date: 29/02/2001 refused at the last digit",
       EDP_DATE_EDIT,
       0,
       10,
       "",
       {"2", "9", "0", "2", "2", "0", "0", "1"},
       "refused 3 1"},
      {"date: 29/02/2004 accepted",
       EDP_DATE_EDIT,
       0,
       10,
       "",
       {"2", "9", "0", "2", "2", "0", "0", "4"},
       "echo '29/02/2004'",
       0},
      {"date: 29/02/2000 accepted (divisible by 400)",
       EDP_DATE_EDIT,
       0,
       10,
       "",
       {"2", "9", "0", "2", "2", "0", "0", "0"},
       "echo '29/02/2000'"},
      {"date: 31/04 refused at the month's second digit",
       EDP_DATE_EDIT,
       0,
       10,
       "",
       {"3", "1", "0", "4"},
       "refused 3 4"},
      {"date: 2035 accepted", EDP_DATE_EDIT, 0, 10, "", {"0", "1", "0", "1", "2", "0", "3", "5"}, "echo '01/01/2035'"},
      {"date: 2098 the last year",
       EDP_DATE_EDIT,
       0,
       10,
       "",
       {"0", "1", "0", "1", "2", "0", "9", "8"},
       "echo '01/01/2098'"},
      {"date: 2099 refused", EDP_DATE_EDIT, 0, 10, "", {"0", "1", "0", "1", "2", "0", "9", "9"}, "refused 3 9"},
      {"date, mask 2: 1989 refused", EDP_DATE_EDIT, 2, 10, "", {"0", "1", "0", "1", "1", "9", "8"}, "refused 3 8"},
      {"date: a given text is laid into the fields",
       EDP_DATE_EDIT,
       0,
       10,
       "1/2/2003",
       {"RIGHT"},
       "echo '01/02/2003'",
       1},
      {"12-hour time: 13 refused", EDP_TIME_EDIT, 1, 5, "", {"1", "3"}, "refused 3 3"},
      {"12-hour time: 10 accepted, the cursor over the colon", EDP_TIME_EDIT, 1, 5, "", {"1", "0"}, "echo '10:  '", 3},
      {"12-hour time: 00 refused", EDP_TIME_EDIT, 1, 5, "", {"0", "0"}, "refused 3 10"},
      {"24-hour time: 24 refused", EDP_TIME_EDIT, 0, 5, "", {"2", "4"}, "refused 3 4"},
      {"time stepping: 00:00 one minute back is 23:59", EDP_TIME_AUTO_INC_DEC_EDIT, 0, 5, "", {"LEFT"}, "echo '23:59'"},
      {"time stepping: 23:59 one minute on is 00:00",
       EDP_TIME_AUTO_INC_DEC_EDIT,
       0,
       5,
       "23:59",
       {"RIGHT"},
       "echo '00:00'"},
      {"time stepping takes no digit", EDP_TIME_AUTO_INC_DEC_EDIT, 0, 5, "", {"5"}, "not editor 3 5"},
      {"calculator: 1, HASH, HASH is 1-", EDP_CALCULATOR, 0, 50, "", {"1", "#", "#"}, "echo '1-'"},
      {"calculator: six more HASH come back to 1+",
       EDP_CALCULATOR,
       0,
       50,
       "",
       {"1", "#", "#", "#", "#", "#", "#", "#", "#"},
       "echo '1+'"},
      {"calculator: the operator cycle", EDP_CALCULATOR, 0, 50, "", {"1", "#", "#", "#", "#", "#", "#"}, "echo '1('"},
      {"calculator: STAR is the decimal point, once per number",
       EDP_CALCULATOR,
       0,
       50,
       "",
       {"1", "*", "2", "*", "#", "3", "*"},
       "echo '1.2+3.'"},
      {"conversion, temperature: HASH on 12 gives -12",
       EDP_CONVERSION,
       0,
       15,
       "",
       {"1", "2", "#"},
       "echo '-12'",
       -1,
       [] {
         // The quantity converted and the focus are set through functions of the editor process,
         // not by the request. HASH acts as a sign change here: 12 becomes -12, and a second HASH
         // brings 12 back.
         edp1_SetCurConversionType(EDP_TEMPERATURE);
         edp1_SetCurConversionFocus(EDP_CONVERSION_FOCUS_EDITOR);
       }},
      {"conversion, temperature: HASH again gives 12",
       EDP_CONVERSION,
       0,
       15,
       "",
       {"1", "2", "#", "#"},
       "echo '12'",
       -1,
       [] {
         edp1_SetCurConversionType(EDP_TEMPERATURE);
         edp1_SetCurConversionFocus(EDP_CONVERSION_FOCUS_EDITOR);
       }},
      {"conversion: focus on a unit, LEFT is the organiser's",
       EDP_CONVERSION,
       0,
       15,
       "",
       {"LEFT"},
       "refused 6 0",
       -1,
       [] { edp1_SetCurConversionFocus(EDP_CONVERSION_FOCUS_SPIN1); }},
      {"FM frequency: 108.1 refused at its last digit", EDP_FREQ_EDIT, 0, 6, "", {"1", "0", "8", "1"}, "refused 3 1"},
      {"FM frequency: 108.0 accepted", EDP_FREQ_EDIT, 0, 6, "", {"1", "0", "8", "0"}, "echo '108.0'"},
      {"FM frequency: 087.4 refused at position 4", EDP_FREQ_EDIT, 0, 6, "", {"0", "8", "7", "4"}, "refused 3 4"},
      {"FM frequency: 087.5 accepted", EDP_FREQ_EDIT, 0, 6, "", {"0", "8", "7", "5"}, "echo '087.5'"},
      {"FM frequency: 086 refused", EDP_FREQ_EDIT, 0, 6, "", {"0", "8", "6"}, "refused 3 6"},
      {"IP address: 1, 9, 2 gives 192.0.0.0, the cursor over the first '.'",
       EDP_IP_ADDRESS_EDIT,
       0,
       15,
       "0.0.0.0",
       {"1", "9", "2"},
       "echo '192.0.0.0'",
       4},
      {"IP address: a long press is refused", EDP_IP_ADDRESS_EDIT, 0, 15, "0.0.0.0", {"long:1"}, "echo '1.0.0.0'"},
      {"price per unit: HASH is the point, once", EDP_PUCT_EDIT, 0, 8, "", {"1", "#", "5", "#"}, "echo '1.5'"},
      {"password without a minimum: HASH is refused",
       EDP_PASSWORD_EDIT,
       0,
       8,
       "",
       {"1", "2", "3", "4", "#"},
       "refused 3 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case boots its own handset, so slots, text and a pending multi-tap character of one
    // case cannot reach the next.
    KeyEditor rig;
    if (c.before) c.before();
    // The argument order differs from the order of the fields in Case: open() takes the text
    // before the maximum and the mask.
    rig.open(c.type, c.text, c.max, c.mask);
    // Drops the confirmation of the init and anything else sent while opening, so that the answers
    // below belong to the keys alone. A case whose keys brought no answer would show "(nothing)".
    rig.clear();
    rig.keys(c.keys);
    EXPECT_EQ(last_answer(rig), c.last);
    if (c.cursor >= 0) {
      EXPECT_EQ(last_echo_cursor(rig), c.cursor);
    }
  }
  // The case with the focus on a unit sets a value that is not part of any editor's request.
  // Putting the focus back on the editor keeps it from later tests in the same process.
  edp1_SetCurConversionFocus(EDP_CONVERSION_FOCUS_EDITOR);
}

TEST(EditorEngines, AMultiTapCharacterIsPendingUntilTheTimeOut) {
  KeyEditor rig;
  rig.open(EDP_ALPHANUMERIC_EDIT, "", 20, 0);
  rig.clear();
  rig.tap("2");
  ASSERT_EQ(last_answer(rig), "echo 'A'");
  EXPECT_EQ(last_echo_cursor(rig), 0xFFFF);  // pending
  rig.clear();
  // The tap itself took 10 ticks pressed and 10 released, so this ends 100 ticks after the press.
  // With the next 20 ticks the test places the time-out between 100 and 120 ticks; the "wait" of
  // keys() runs 130 and so lies beyond it.
  rig.run_ticks(80);  // 20 ticks have passed since the key: not yet
  EXPECT_TRUE(answers_to_look(rig).empty());
  rig.run_ticks(20);
  ASSERT_EQ(last_answer(rig), "echo 'A'");
  // The text of the second echo is the same 'A'; only the cursor tells a taken character from a
  // pending one, going from 0xFFFF to 1.
  EXPECT_EQ(last_echo_cursor(rig), 1);  // taken, the cursor behind it
}

TEST(EditorEngines, ThePasswordEditorHashActivatesOnlyFromTheMinimumLength) {
  KeyEditor rig;
  // The request is built by hand because open() cannot give a minimum length: init_req fills that
  // field with 0xFFFF, with which the editor refuses HASH at four digits too.
  Bytes req = init_req(EDP_PASSWORD_EDIT, 8, "");
  // The first 4 skips the APPI header that init_req has put in front; the second number is the
  // octet's place in the body. The minimum is 16 bits wide, low octet first.
  req[4 + 4] = 4;  // minimum length 4
  req[4 + 5] = 0;
  rig.send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, req);
  rig.settle();
  rig.clear();
  rig.keys({"1", "2", "3", "#"});
  EXPECT_EQ(last_answer(rig), "refused 3 12");
  rig.clear();
  // The refused HASH has changed nothing: the text is still 123, so one more digit reaches the
  // minimum of 4 and the next HASH activates.
  rig.keys({"4", "#"});
  // The whole list is compared, which also shows that HASH adds no echo and no character of its
  // own.
  EXPECT_EQ(answers_to_look(rig), (std::vector<std::string>{"echo '1234'", "act 81"}));
  // The typed code is also left in this global string, without the HASH.
  EXPECT_STREQ(input_pwd, "1234");
}

TEST(EditorEngines, CalculatorStateForTheLook) {
  KeyEditor rig;
  rig.open(EDP_CALCULATOR, "", 50);
  // The first HASH puts '+' behind the 1 and the second turns it into '-', so the text is "1-" and
  // ends in an operator. No clear() is needed, as the state is read by function calls and not from
  // messages.
  rig.keys({"1", "#", "#"});
  EXPECT_EQ(edp1_GetCurCalculatorState(EDP_CALCULATOR_FOPERATOR), 1);
  EXPECT_EQ(edp1_GetCurCalculatorState(EDP_CALCULATOR_CUROPERATOR), 1);  // '-'
  // The digit ends the operator state, so FOPERATOR falls back to 0; STAR then puts the decimal
  // point into the second number, which sets FPOINT.
  rig.keys({"2", "*"});
  EXPECT_EQ(edp1_GetCurCalculatorState(EDP_CALCULATOR_FPOINT), 1);
  EXPECT_EQ(edp1_GetCurCalculatorState(EDP_CALCULATOR_FOPERATOR), 0);
  // Asked with 7, the function gives the argument itself back.
  EXPECT_EQ(edp1_GetCurCalculatorState(7), 7);
}

}  // namespace

namespace {

// The look's case keys (UP for upper, DOWN for lower here) switch the last letter, pending or
// already taken; a character of the keys 1 and 0 has no case, and at the start there is no letter:
// the key goes back to the look.
TEST(EditorEngines, TheCaseKeysSwitchTheLastLetter) {
  edp_rig::KeyEditor rig;
  // Mask 3 types lower-case letters only, so a capital in the results can come only from the case
  // key.
  Bytes req = init_req(EDP_ALPHANUMERIC_EDIT, 20, "", 3);
  // init_req leaves octets 8 and 9 of the body at 0; here they name the two case keys. As before,
  // 4 is added for the APPI header.
  req[4 + 8] = KBD_DOWN;  // lower-case key
  req[4 + 9] = KBD_UP;    // upper-case key
  rig.send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, req);
  rig.settle();
  rig.clear();
  // No wait stands before UP, so the second letter is still pending when its case changes. The
  // first, already taken, stays as it was: "aA".
  rig.keys({"2", "wait", "2", "UP"});  // the pending second letter
  EXPECT_EQ(last_answer(rig), "echo 'aA'");
  rig.clear();
  rig.keys({"wait", "DOWN"});  // the letter already taken
  EXPECT_EQ(last_answer(rig), "echo 'aa'");
  rig.clear();
  rig.keys({"wait", "0", "wait", "UP"});  // '.' has no case
  EXPECT_EQ(last_answer(rig), "refused 4 0");
  rig.clear();
  // The text is now "aa." with the cursor behind it, so three LEFT bring the cursor to 0, where no
  // character stands before it. The LEFT keys may answer too; the last answer is that of UP.
  rig.keys({"wait", "LEFT", "LEFT", "LEFT", "UP"});  // at the start
  EXPECT_EQ(last_answer(rig), "refused 4 0");
}

}  // namespace

namespace {

// Keys with any digit value and press type, from the key handler, into an editor of every
// engine's type: nothing stops the handset, and no echoed text grows beyond the buffer's
// 3 x max + 8 characters.
TEST(EditorEngines, AnyKeyInAnyEditorStaysInsideTheText) {
  // The seed is fixed, so every run sends the same keys and a failure can be repeated. The
  // generator's state carries on from one editor type to the next, and any added or removed call
  // of next() changes everything after it.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    // The multiplication wraps at 32 bits, which is well defined for unsigned numbers.
    return (seed >> 16) % n;
  };
  // KBD_DIGIT stands three times among nine entries, so about one key in three is a digit and
  // texts get the chance to grow.
  const u8 keys[] = {KBD_DIGIT, KBD_DIGIT, KBD_DIGIT, KBD_STAR, KBD_HASH, KBD_LEFT, KBD_RIGHT, KBD_CLEAR, KBD_CANCEL};
  for (u8 type = 0; type < EDP_NOT_EDIT; ++type) {
    if (type >= EDP_T9_MODE_START && type <= EDP_T9_MODE_END) continue;
    SCOPED_TRACE(int(type));
    edp_rig::KeyEditor rig;
    // The maximum lies between 1 and 12. Short ones matter most, as the text is then full after a
    // few keys.
    const u16 max = static_cast<u16>(1 + next(12));
    rig.open(type, "", max, static_cast<u8>(next(8)));
    std::size_t longest = 0;
    for (int i = 0; i < 300; ++i) {
      const u8 key = keys[next(sizeof keys)];
      // One digit in four takes any value from 0 to 255; the others lie between 1 and 10, the
      // values of real digit keys, where 10 is the key 0. Other keys carry 0.
      const u8 digit = key == KBD_DIGIT ? static_cast<u8>(next(4) == 0 ? next(256) : 1 + next(10)) : 0;
      // Sent in the key handler's name and past the key matrix, which could not produce such digit
      // values. This message has no APPI header, so the key is the first octet.
      rig.send(HKBD, EDP, MOBI_HKBD_KEY_INFO_IND, {key, static_cast<u8>(next(3)), digit});
      // A pause of 120 ticks lets the multi-tap time-out pass, while 2 ticks leave a character
      // pending when the next key arrives. Both paths are thus mixed within one text.
      rig.run_ticks(static_cast<std::uint32_t>(next(4) == 0 ? 120 : 2));
    }
    std::size_t echoes = 0;
    for (const Received& r : from_edp(rig, MMI))
      if (r.type == APPI_EDP_EDITOR_ECHO_IND) {
        ++echoes;
        longest = std::max(longest, echo_text(r).size());
      }
    // Without this check an editor that ignored every key would pass, since its longest text would
    // be 0.
    EXPECT_GT(echoes, 0u) << "the editor took keys";
    // With a maximum of 1 the bound is 11 characters, with 12 it is 44. echo_text stops at the
    // first zero octet, so the length counts the characters before it.
    EXPECT_LE(longest, 3u * max + 8u);
    EXPECT_EQ(rig.blocking, 0u);
  }
}

}  // namespace

namespace {

// What the editing engines ask of the look: with nothing registered the date editor lays its
// fields out day first (the look's format before it runs); a registered record's year-first
// format is asked and lays the year first.
TEST(EditorEngines, WithNothingRegisteredTheDateIsDayFirst) {
  edp_rig::KeyEditor rig;
  // Done after the start-up, so that nothing registered by then counts, and before the editor
  // opens, so that the whole entry runs without a record.
  edp_SetLookQueries(nullptr);
  rig.open(EDP_DATE_EDIT, "", 10, 0);
  rig.clear();
  rig.keys({"0", "1", "0", "1", "2", "0", "3", "5"});
  EXPECT_EQ(last_answer(rig), "echo '01/01/2035'");
}

TEST(EditorEngines, TheRegisteredDateFormatIsAsked) {
  // A static variable can be used in the lambda below without a capture, and a lambda with no
  // capture converts to a plain function pointer.
  static int s_Asked = 0;
  // The record is registered by its address, so it is static and outlives the test body; only the
  // date format is filled in.
  static t_edp_LookQueries s_YearFirst{};
  s_YearFirst.p_DateFormat = []() -> u8 {
    ++s_Asked;
    return 1;
  };
  edp_rig::KeyEditor rig;
  edp_SetLookQueries(&s_YearFirst);
  rig.open(EDP_DATE_EDIT, "", 10, 0);
  rig.clear();
  // The digits follow the layout: 2035 goes into the first field, then 01 and 01. The same date
  // was typed as 01 01 2035 in the test above.
  rig.keys({"2", "0", "3", "5", "0", "1", "0", "1"});
  EXPECT_GT(s_Asked, 0);
  EXPECT_EQ(last_answer(rig), "echo '2035/01/01'");
  // Takes the record away again, so that a later date test does not get the year first. The checks
  // above are EXPECTs, which do not leave the test, so this line is reached even when one fails.
  edp_SetLookQueries(nullptr);
}

}  // namespace
