// The call screens' conditions and tasks on the call table: the in-call option menu per call-present
// code as the menu widget shows it, the read-and-clear conditions, the dial-string check, the
// caller's name from the speed-dial keys, the redial timer, the scrolling of caller lines wider than
// their place and the DTMF tones of the keys as the call supervisor receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cal0if.h"
#include "call.h"
#include "call_rig.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "hfd2pro.h"
#include "lk1appdata.h"
#include "lk1look.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "look_rig.h"
#include "spvgcallif.h"

namespace call_screens {
namespace {

constexpr u16 kSomeInd = 0x2B43;  // a supplementary-service indication: another flow's event
// Builds one menu instruction with every operand that is not given set to zero. The link comes
// before the fifth operand, so an instruction that needs a5 must also pass a link, if only
// nullptr.
constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr, u16 a5 = 0) {
  return t_mcc{op, a1, a2, a3, a4, link, a5};
}
// Flag instruction whose last given operand has only bit n set: Mark(5) carries 0x0020. The cast
// to u16 leaves zero for n of 16 or more, so n must stay within 0 to 15.
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }

// Evaluates a single condition by handing cal0_4if a hand-made instruction, with no menu chain
// around it. vp_A3 is the value the condition is tested against, so the same case can be asked
// both ways, as the dial-string test does with 1 and 0.
bool If(u16 vp_Case, u16 vp_A3 = 0) {
  const t_mcc m = {MCC_IF, SG_CALL, vp_Case, vp_A3, 0, nullptr, 0};
  return cal0_4if(nullptr, &m);
}
// Runs one call task directly, in the same way as If. Nothing is returned; the tests read the
// effect from the globals, the call table, the edit texts or the sent messages.
void Task(u16 vp_Case, u16 vp_A3 = 0, u16 vp_A4 = 0) {
  const t_mcc m = {MCC_TASK, SG_CALL, vp_Case, vp_A3, vp_A4, nullptr, 0};
  cal0_5task(&m);
}
// Speech calls in the given states, one record each from id 1.
void Speech(std::initializer_list<u8> states) {
  cal0_0init();
  u8 id = 1;
  for (u8 s : states) {
    ga_CallTrack[id].v_CallInfo = CALL_INFO_SPEECH;
    ga_CallTrack[id].v_State = s;
    // The last digit of the number is the record's id, so a label such as 5550002 tells which
    // record it was taken from. TheLabelOfEachState relies on this.
    std::snprintf(ga_CallTrack[id].a_PhoneNumber, CAL_TEXT_SIZE, "555000%d", id);
    ++id;
  }
}

// The text of the line of glyphs (font 7) in rows y0..y1 of screen 0: the band's commonest colour is
// its paper, the next its ink; the top that reads the most glyphs is the line's.
std::string ReadLine(int y0, int y1, int x0 = 0, int x1 = 128) {
  // Counting colours instead of naming them lets the same reader work on normal and highlighted
  // rows, whatever palette is drawn. y1 is included in the band, x1 is not.
  std::map<u16, int> count;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x < x1; ++x) ++count[vScreenMem[0][y * 128 + x]];
  std::vector<std::pair<int, u16>> by;
  for (const auto& [c, n] : count) by.push_back({n, c});
  // Sorted by falling count, so by[0] is the paper and by[1] the ink. This holds only while the
  // text covers fewer pixels than its background, so the band should enclose little besides the
  // line.
  std::sort(by.rbegin(), by.rend());
  // A band of one colour has no ink and reads as an empty line; the check also keeps by[1] in
  // range.
  if (by.size() < 2) return "";
  std::string best;
  // The caller need not know the exact top of the glyphs: each row of the band is tried as the
  // top. Only a strictly longer reading replaces the best one, so the uppermost wins on a tie.
  for (int top = y0; top <= y1; ++top) {
    std::string s;
    // The alphabet has no space, so blanks between words vanish from the result and an expected
    // text must be stripped of them before comparing. It is pure ASCII, which makes the narrowing
    // to char lossless.
    for (const auto& g : look_rig::FindGlyphsInColours(
             7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789>", {top}, by[1].second, by[0].second))
      if (g.x >= x0 && g.x < x1) s += static_cast<char>(g.code);
    if (s.size() > best.size()) best = s;
  }
  return best;
}

// ---- The in-call option menu -------------------------------------------------------------------

// The menu level the option menu is shown on: the list the task builds, one item instruction.
const t_mcc kLeaf[] = {Mark(5), Op(MCC_RETMENU, 1)};
// Returns the instructions by value and the engine is handed only a pointer to them, so the caller
// has to keep the vector alive for as long as the level is shown.
std::vector<t_mcc> OptionLevel(u16 first_label, u16 items) {
  return {Op(MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_PRESENT),
          Op(MCC_TASK, SG_CALL, TASK_CAL_OPTION_DYNMENU, first_label, items),
          Op(MCC_DYNMENU_INDICATOR),
          Op(MCC_DYNMENU, SG_SET, 1100, 0, 1),
          Op(MCC_NAVIGSD, SG_SET, 0, 0, 0, kLeaf),
          Mark(2),
          Op(MCC_GETKEY)};
}

TEST(CallOptionMenu, TheItemsOfEachCodeAsTheMenuShowsThem) {
  const char* const kTitle = "Toolkit";
  const struct {
    const char* what;
    std::initializer_list<u8> calls;
    // Operands for the option task: the first label and the number of items without the title. The
    // toolkit's title comes on top of that, so 8 items with a title give 9 entries in shown.
    u16 first, items;
    u16 mute;
    // Null stands for no toolkit title. The last case does set one and still expects two entries,
    // which shows that the title is not added for every combination of calls.
    const char* title;
    std::vector<std::string> shown;
  } cases[] = {
      {"an active call: eight items and the toolkit's title",
       {CALL_ACTIVE_STATE},
       CAL_LABEL_MENU_ACTIVE,
       8,
       0,
       kTitle,
       {"Hold", "Whisper mode on", "Mute", "New call", "Phonebook", "Message", "Mute keys", "Send DTMF", "Toolkit"}},
      {"muted: the mute item reads Unmute",
       {CALL_ACTIVE_STATE},
       CAL_LABEL_MENU_ACTIVE,
       8,
       1,
       nullptr,
       {"Hold", "Whisper mode on", "Unmute", "New call", "Phonebook", "Message", "Mute keys", "Send DTMF"}},
      {"an active, a held and a waiting call: exactly two, no title",
       {CALL_ACTIVE_STATE, CALL_ONHOLD_STATE, CALL_WAITING_STATE},
       CAL_LABEL_MENU_ACTIVE_HELD_WAIT,
       2,
       0,
       kTitle,
       {"End active", "End held"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Speech(c.calls);
      // Mute state and title are set after Speech, because Speech runs cal0_0init and the values
      // must be in place when the option task builds its list.
      gv_Mute = c.mute;
      gs_cal_Neighbours.p_StkMenuTitle = c.title;
      GetMenuColor();
      // Kept in a named local because Arm gets a bare pointer to its first instruction; a
      // temporary would be gone before the posted event is handled.
      const std::vector<t_mcc> chain = OptionLevel(c.first, c.items);
      look_rig::Arm(chain.data());
      look_rig::Post(kSomeInd);
      look_rig::TakeSent();
      ASSERT_EQ(gs_look.s_me.v_State, MCC_NAVIGSD_S);
      ASSERT_NE(gp_CalOptionMenu, nullptr);
      // Asserted rather than expected, since the loop below indexes MenuString by the size of
      // shown.
      ASSERT_EQ(MaxItemMenu, c.shown.size());
      for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(std::string(MenuString[i]), c.shown[i]) << i;
      // The first page as drawn: each row's glyphs read back are its item's label.
      for (int r = 0; r < 5 && r < static_cast<int>(c.shown.size()); ++r) {
        // Rows are 18 pixels high from y = 20, so row 1 is read from 39 to 55. Blanks are dropped
        // to match ReadLine and five letters are compared: "End active" becomes "Endac" and "End
        // held" becomes "Endhe", which is enough to tell them apart.
        std::string want;
        for (char ch : c.shown[r])
          if (ch != ' ') want += ch;
        EXPECT_EQ(ReadLine(20 + 18 * r + 1, 20 + 18 * r + 17, 16, 104).substr(0, 5), want.substr(0, 5)) << r;
      }
      // Both are globals that outlive the case, so they are put back for the tests that follow.
      gs_cal_Neighbours.p_StkMenuTitle = nullptr;
      gv_Mute = 0;
    });
  }
}

TEST(CallOptionMenu, TheChosenItemNamesItsFunction) {
  look_rig::Run([] {
    // One active and one held call. The code asserted below decides which function an item index
    // stands for, so it has to be set before any item is picked.
    Speech({CALL_ACTIVE_STATE, CALL_ONHOLD_STATE});  // code 2
    Task(TASK_CAL_SET_CALL_PRESENT);
    ASSERT_EQ(gv_CallPresentCondition, 2);
    const struct {
      u8 selected, function;
    } picks[] = {{0, CAL_SWAP_MENU}, {1, CAL_JOIN_MENU}, {8, CAL_TRANSFER_MENU}, {10, CAL_SIMAT_MENU}, {11, 0}};
    // Each pick stores the index, lets the task turn it into a function and then asks the
    // condition for that function. Index 11 is expected to yield 0, meaning no function.
    for (const auto& p : picks) {
      gv_SelectedMenu = p.selected;
      Task(TASK_CAL_DYNMENU_FUNCTION);
      EXPECT_TRUE(If(IF_CAL_MENU_FUNCTION, p.function)) << int{p.selected};
    }
  });
}

// ---- Conditions ---------------------------------------------------------------------------------

TEST(CallConditions, TheReadAndClearConditionsAnswerOnce) {
  // Stands in for the phonebook's own flag, which the call screens reach only through a pointer.
  // It is shared by all cases and is back at 0 after each, because the condition that reads it
  // also clears it.
  u8 not_init = 0;
  const struct {
    const char* what;
    u16 condition, a3;
    // The setter receives the address of the local flag because only the phonebook case needs it;
    // the others write a global and ignore the argument.
    void (*set)(u8*);
  } cases[] = {
      {"a release asked for a ringing call", IF_CAL_DISC_REQ_WAIT, 1, [](u8*) { gv_DisconnectReqWaitCall = 1; }},
      {"a missed call", IF_CAL_MISSED, 0, [](u8*) { gv_IsMissedCall = 1; }},
      {"a DTMF string sent", IF_CAL_DTMF_SENT, 1, [](u8*) { gv_SendDtmfInCall = 1; }},
      {"the phonebook not initialised", IF_CAL_PHONEBOOK_INIT, 0, [](u8* f) { *f = 1; }},
      {"the phonebook opened from the menu's new call", IF_CAL_PHONEBOOK_FROM_MENU_NEW_CALL, 0,
       [](u8*) { gv_call_phonebook_route = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c, &not_init] {
      cal0_0init();
      gs_cal_Neighbours.p_PhoneBook_Not_Init = &not_init;
      // The three checks form one sequence: false before the event, true once after it, false
      // again. A condition that only reads would pass the first two and fail the third.
      EXPECT_FALSE(If(c.condition, c.a3)) << "not set";
      c.set(&not_init);
      EXPECT_TRUE(If(c.condition, c.a3)) << "set";
      EXPECT_FALSE(If(c.condition, c.a3)) << "cleared by the first test";
      // The pointer refers to a local of this test and must not survive it.
      gs_cal_Neighbours.p_PhoneBook_Not_Init = nullptr;
    });
  }
}

TEST(CallConditions, TheDialStringIsANumberToCall) {
  // Strings on either side of the two limits: 40 digits for the number and 42 for the DTMF part
  // behind the pause. A leading '+' is not counted as a digit, so "+" with 40 digits is still
  // accepted at 41 characters.
  const std::string d40(40, '7'), d41(41, '7'), dtmf42(42, '1'), dtmf43(43, '1');
  const struct {
    std::string dial;
    bool number, dtmf;
  } cases[] = {
      {d40, true, false},                // 40 digits
      {d41, false, false},               // 41 are not
      {"+" + d40, true, false},          // 41 characters with a leading '+'
      {"+" + d41, false, false},         // but not 42
      {"0123P45", true, true},           // the digits behind the pause are DTMF
      {"0123P" + dtmf42, true, true},    // 42 of them
      {"0123P" + dtmf43, false, false},  // not 43
      {"P45", false, false},             // no number before the pause
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dial);
    look_rig::Run([&c] {
      cal0_0init();
      lk3_0InitEditBuffer();
      lk3_2WriteEditBuffer(c.dial.c_str());
      EXPECT_EQ(If(IF_CAL_MO_SETUP_VALID, 1), c.number);
      // With 0 as operand the condition answers the opposite question, so exactly one of the two
      // calls is true for each string.
      EXPECT_EQ(If(IF_CAL_MO_SETUP_VALID, 0), !c.number);
      // No call exists yet. The operated id is pointed at the CALL_ID_UNASSIGNED record, the same
      // one in which the emergency test below finds its dialled number.
      gv_OperCallId = CALL_ID_UNASSIGNED;
      // Stored DTMF is asked about only for an accepted string; for a refused one the table makes
      // no promise.
      if (c.number) {
        EXPECT_EQ(If(IF_CAL_DTMF_STORED), c.dtmf);
      }
    });
  }
}

TEST(CallConditions, AnEmergencyCallAskedByTheAtLinkWithNothingTypedDials112) {
  look_rig::Run([] {
    cal0_0init();
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer("");
    EXPECT_FALSE(If(IF_CAL_MO_SETUP_VALID, 1));
    // The flag turns the very same empty edit buffer from refused into accepted. Edit text and
    // record are compared only after the second evaluation, so the test does not fix whether the
    // task or the condition writes the 112.
    Task(TASK_CAL_SET_AT_SOS_CALL, 1);
    EXPECT_TRUE(If(IF_CAL_MO_SETUP_VALID, 1));
    EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{"112"});
    EXPECT_STREQ(ga_CallTrack[CALL_ID_UNASSIGNED].a_PhoneNumber, "112");
  });
}

// ---- The caller's name from the speed-dial keys ----------------------------------------------------

void SpeedDial(u8 key, const char* name, const char* number) {
  // Keys 2 to 9 map to consecutive blocks: key 2 is 0x0904, key 3 is 0x0905 and key 9 is 0x090B.
  // The returned pointer is written through directly, so the entry changes in place.
  u8* b = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(0x0904 + key - 2));
  ASSERT_NE(b, nullptr);
  // Zeroing the 93 bytes supplies the terminators, because the copies below leave them out. The
  // name has to stay below 51 bytes and the number, which starts at offset 51, below 42.
  std::memset(b, 0, 93);
  std::memcpy(b, name, std::strlen(name));
  std::memcpy(b + 51, number, std::strlen(number));
}

TEST(CallNames, ASpeedDialNumberNamesTheCallOnItsLastTenDigits) {
  const struct {
    const char* what;
    const char* caller;
    const char* name;  // expected, "" none
  } cases[] = {
      {"international form of the stored national number", "+441234567890", "Anna"},
      {"the same number", "01234567890", "Anna"},
      {"another number ending alike in nine digits", "+441234567891", ""},
      {"five digits match only the same five", "12345", "Short"},
      {"five digits that end a stored number do not", "67890", ""},
  };
  // The stored 01234567890 and the caller +441234567890 both end in 1234567890, so they match;
  // +441234567891 ends in 1234567891 and does not. Numbers shorter than ten digits are compared
  // whole, which is why 67890 finds nothing although a stored number ends in it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Speech({CALL_MT_ALERT_STATE});
      // Every key is freed first, so that only the two entries written below can supply a name.
      for (u8 k = 2; k <= 9; ++k) {
        u8* b = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(0x0904 + k - 2));
        std::memset(b, 0xFF, 93);  // free
      }
      SpeedDial(3, "Anna", "01234567890");
      SpeedDial(7, "Short", "12345");
      std::strcpy(ga_CallTrack[1].a_PhoneNumber, c.caller);
      // The first task copies the number of the operated call to gv_PhoneNumber, and the second
      // looks that number up and writes the name into the record. The id must therefore be set
      // before both, and the tasks must run in this order.
      gv_OperCallId = 1;
      Task(TASK_CAL_SET_NUM_FOR_SEARCH_PHONEBOOK);
      EXPECT_STREQ(gv_PhoneNumber, c.caller);
      Task(TASK_CAL_SET_NAME_FROM_PHONEBOOK);
      EXPECT_STREQ(ga_CallTrack[1].a_CallerName, c.name);
    });
  }
}

// ---- The redial timer ----------------------------------------------------------------------------

TEST(CallRedial, TheWaitingTimeInKernelTicksOfTwoFrames) {
  // seconds x 1,000,000 / 4,615 (one TDMA frame in microseconds) / 2, and one tick more.
  const struct { u32 seconds, ticks; } cases[] = {{1, 109}, {7, 759}, {30, 3251}, {255, 27628}};
  // Each division drops its remainder: for 1 second 1,000,000 / 4,615 gives 216, half of that is
  // 108, and the extra tick makes 109. At 255 seconds the product is 255,000,000, which still fits
  // 32 bits.
  for (const auto& c : cases) EXPECT_EQ(cal_RedialTicks(c.seconds), c.ticks) << c.seconds;
  look_rig::Run([] {
    look_rig::g_stages.engine_rout = true;
    cal0_0init();
    gv_CurrentCallAttemptWaitingTime = 1;
    gs_look.v_flag |= FL_INCALL;
    // The chain stores 7 in gv_check_3rdcall merely as a visible trace that the timer expired. The
    // array is used through a pointer, so it has to live until the waiting is over.
    const t_mcc seq[] = {Op(MCC_TASK, SG_CALL, TASK_CAL_SET_CHECK_3RDCALL, 7), Op(MCC_EXIT)};
    gs_look.p_CallRetryTimerSequence = seq;
    Task(TASK_CAL_START_REDIAL_TIMER);
    // One second is 109 ticks, so 108 must leave the trace untouched and one more must set it.
    // Splitting the wait catches a timer that is early as well as one that is late.
    look_rig::Wait(108);
    EXPECT_EQ(gv_check_3rdcall, 0);
    look_rig::Wait(1);
    EXPECT_EQ(gv_check_3rdcall, 7) << "the timer's chain ran at tick 109";
    look_rig::TakeSent();
  });
}

// ---- Scrolling of the caller lines ------------------------------------------------------------------

std::string Row(int y) { return ReadLine(y, y + 15); }

TEST(CallScroll, ALineWiderThanItsPlaceMovesOneCharacterEvery55Ticks) {
  look_rig::Run([] {
    look_rig::g_stages.engine_rout = true;
    Speech({CALL_MO_SETUP_STATE});
    // No letter repeats, so the first three glyphs on the screen give the exact scroll offset.
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    ASSERT_EQ(name.size(), 40u);
    std::strcpy(ga_CallTrack[1].a_CallerName, name.c_str());
    std::strcpy(ga_CallTrack[1].a_PhoneNumber, "5551234");
    gs_look.v_flag |= FL_INCALL;
    // The timer's chain runs the shift task again, the same one the test calls by hand for the
    // first step, so every expiry moves the line and starts the next period.
    const t_mcc seq[] = {Op(MCC_TASK, SG_CALL, TASK_CAL_SHIFT_TEXT, 1), Op(MCC_EXIT)};
    gs_look.p_CallShiftTimerSequence = seq;
    // The order matters: the state selects the call whose lines are meant, the backup takes their
    // texts, the display draws them, and only then is shifting marked as started.
    Task(TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_MO_SETUP_STATE);
    Task(TASK_CAL_BACKUP_BUFFER);
    Task(TASK_CALL_DISPLAY_CLI);
    Task(TASK_CAL_SET_TEXT_SHIFT_STARTED, 1);
    const std::string before = Row(76);
    ASSERT_EQ(before.substr(0, 3), "ABC") << before;
    EXPECT_EQ(Row(94), "5551234") << "the number fits: not moved";
    Task(TASK_CAL_SHIFT_TEXT, 1);  // the first step, which starts the timer
    EXPECT_EQ(Row(76).substr(0, 3), "BCD");
    look_rig::Wait(54);
    EXPECT_EQ(Row(76).substr(0, 3), "BCD") << "not before 55 ticks";
    look_rig::Wait(1);
    EXPECT_EQ(Row(76).substr(0, 3), "CDE") << "one character after 55 ticks";
    EXPECT_EQ(Row(94), "5551234");
    // The call ends: task 47 stops the timer, the line stays where it was.
    Task(TASK_CAL_STOP_TEXT_SHIFT);
    // 200 ticks would hold three more periods of 55, so a timer still running would have moved the
    // line on from CDE to FGH.
    look_rig::Wait(200);
    EXPECT_EQ(Row(76).substr(0, 3), "CDE");
    look_rig::TakeSent();
  });
}

TEST(CallScroll, ALineThatFitsIsNotMovedAndItsTimerStops) {
  look_rig::Run([] {
    look_rig::g_stages.engine_rout = true;
    Speech({CALL_MT_ALERT_STATE});
    std::strcpy(ga_CallTrack[1].a_CallerName, "Anna");
    gs_look.v_flag |= FL_INCALL;
    // Here the chain leaves a 9 in gv_check_3rdcall instead of shifting, so that even one expiry
    // would be noticed. The wait below covers more than three periods.
    const t_mcc seq[] = {Op(MCC_TASK, SG_CALL, TASK_CAL_SET_CHECK_3RDCALL, 9), Op(MCC_EXIT)};
    gs_look.p_CallShiftTimerSequence = seq;
    Task(TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_MT_ALERT_STATE);
    Task(TASK_CAL_BACKUP_BUFFER);
    Task(TASK_CAL_SET_TEXT_SHIFT_STARTED, 1);
    EXPECT_STREQ(ga_Call_ShiftName, "Anna") << "no gap behind a line that fits";
    Task(TASK_CAL_SHIFT_TEXT, 1);
    EXPECT_STREQ(ga_Call_ShiftName, "Anna");
    look_rig::Wait(200);
    EXPECT_EQ(gv_check_3rdcall, 0) << "the timer was stopped";
    look_rig::TakeSent();
  });
}

TEST(CallScroll, AThaiNameMovesAndIsCutByWholeCells) {
  look_rig::Run([] {
    // Consonants with their vowel and tone marks above and below (each mark joins the cell of the
    // consonant before it).
    const std::string cell1 = "\xE0\xB8\x81\xE0\xB8\xB5\xE0\xB9\x88";  // KO KAI + SARA II + MAI EK
    const std::string cell2 = "\xE0\xB8\x99\xE0\xB8\xB8";              // NO NU + SARA U
    const std::string cell3 = "\xE0\xB8\xA1";                          // MO MA
    // The cells take 9, 6 and 3 bytes, so moving or cutting by bytes or by single code points
    // would tear a mark from its consonant and fail the comparisons.
    const std::string name = cell1 + cell2 + cell3 + cell1 + cell2;
    char text[CAL_SHIFT_SIZE];
    std::strcpy(text, name.c_str());
    // Rotates in place: the first cell goes to the end and the total length stays the same, so the
    // buffer needs no extra room.
    cal_RotateText(text);
    EXPECT_EQ(std::string(text), cell2 + cell3 + cell1 + cell2 + cell1) << "the first cell moved whole";
    cal_RotateText(text);
    EXPECT_EQ(std::string(text), cell3 + cell1 + cell2 + cell1 + cell2);
    // Cut to the width of its first two cells: the third cell's consonant is not kept without
    // (or with part of) its marks.
    const u16 two = cal_TextWidth((cell1 + cell2).c_str(), 7);
    ASSERT_GT(two, 0);
    // Every width from exactly two cells up to one pixel short of the third must give the same two
    // cells. The call after the loop takes one pixel less than two cells, and the whole second
    // cell goes.
    for (u16 w = two; w < two + cal_TextWidth(cell3.c_str(), 7); ++w) {
      char cut[CAL_SHIFT_SIZE];
      cal0_utilCallerNamelongCut(cut, sizeof cut, name.c_str(), w);
      EXPECT_EQ(std::string(cut), cell1 + cell2) << w;
    }
    char cut[CAL_SHIFT_SIZE];
    cal0_utilCallerNamelongCut(cut, sizeof cut, name.c_str(), static_cast<u16>(two - 1));
    EXPECT_EQ(std::string(cut), cell1);
  });
}

TEST(CallLabels, TheLabelOfEachState) {
  const struct {
    const char* what;
    std::initializer_list<u8> calls;
    // The state asked for, not that of a particular record: a multiparty call is asked for as
    // plain active or on hold, and a multiparty of one shows its number like a single call.
    u8 state;
    const char* label;
    // The id expected in gv_OperCallId after the label is built; 0 means that it is not checked,
    // as for the multiparty of two, which has no single number.
    u8 oper;
  } cases[] = {
      {"the active call alone", {CALL_ACTIVE_STATE}, CALL_ACTIVE_STATE, "5550001", 1},
      {"beside a held call: its id", {CALL_ONHOLD_STATE, CALL_ACTIVE_STATE}, CALL_ACTIVE_STATE, "2> 5550002", 2},
      {"the held call", {CALL_ONHOLD_STATE, CALL_ACTIVE_STATE}, CALL_ONHOLD_STATE, "5550001", 1},
      {"an active multiparty", {CALL_MPTYACTIVE_STATE, CALL_MPTYACTIVE_STATE}, CALL_ACTIVE_STATE, "Multiparty", 0},
      {"a multiparty of one", {CALL_MPTYONHOLD_STATE}, CALL_ONHOLD_STATE, "5550001", 1},
      {"a ringing call", {CALL_ACTIVE_STATE, CALL_MT_ALERT_STATE}, CALL_MT_ALERT_STATE, "5550002", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Speech(c.calls);
      Task(TASK_CAL_SET_CALL_DISPLAY, c.state);
      EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{c.label});
      if (c.oper != 0) {
        EXPECT_EQ(gv_OperCallId, c.oper);
      }
    });
  }
}

TEST(CallLabels, TheLineMarkerFollowsTheTextAndALongLabelIsCutAtACharacter) {
  look_rig::Run([] {
    char out[CAL_SUB_SIZE];
    gv_AlsLine_info = 1;
    cal0_8utilDspwithAlsLineInfo(out, sizeof out, "Anna");
    EXPECT_STREQ(out, "Anna\xEE\xA5\xB0");
    gv_AlsLine_info = 2;
    cal0_8utilDspwithAlsLineInfo(out, sizeof out, "Anna");
    EXPECT_STREQ(out, "Anna\xEE\xA5\xB1");
    cal0_8utilDspwithAlsLineInfo(out, sizeof out, "");
    EXPECT_STREQ(out, "") << "no marker without a text";
    // Back to no line, so that the width measured below belongs to the letters alone and later
    // tests see no marker.
    gv_AlsLine_info = 0;
    // A name of wide letters: the long-cut label keeps whole characters up to 128 pixels.
    Speech({CALL_ACTIVE_STATE});
    std::strcpy(ga_CallTrack[1].a_CallerName, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    Task(TASK_CAL_SET_CALL_DISPLAY_LONG_CUT, CALL_ACTIVE_STATE);
    const std::string cut = look_rig::EditTexts(1)[0];
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut, std::string(cut.size(), 'W'));
    // The two bounds together fix the cut: what is kept fits 128 pixels, and one more letter would
    // not. A cut that is merely short enough would fail the second.
    EXPECT_LE(cal_TextWidth(cut.c_str(), 7), 128);
    EXPECT_GT(cal_TextWidth((cut + "W").c_str(), 7), 128);
  });
}

// ---- DTMF of the keys --------------------------------------------------------------------------

TEST(CallDtmf, EachKeyStartsAndStopsItsTone) {
  // A key's position in this string is its code: '*' is 10 and '#' is 11. The code plus 12 stops
  // the tone, so '#' starts with 11 and stops with 23.
  const char kKeys[] = "0123456789*#";
  look_rig::Run([&kKeys] {
    Speech({CALL_ACTIVE_STATE});
    // Empties the queue, so that the first key finds only its own two requests.
    look_rig::TakeCallRequests();
    for (u8 k = 0; k < 12; ++k) {
      SCOPED_TRACE(kKeys[k]);
      const t_mcc start = {MCC_BS, SG_CALL, BS_CAL_SEND_DTMF_DIGIT, k, 0, nullptr, 0};
      const t_mcc stop = {MCC_BS, SG_CALL, BS_CAL_SEND_DTMF_DIGIT, static_cast<u16>(k + 12), 0, nullptr, 0};
      cal0_1bs(&start);
      cal0_1bs(&stop);
      const std::vector<look_rig::Sent> s = look_rig::TakeCallRequests();
      ASSERT_EQ(s.size(), 2u);
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s[i].op, APPI_CALL_DTMF_REQ);
        ASSERT_GE(s[i].body.size(), 2u);
        // The request's body after the APPI header: the transmit type (1 start, 0 stop), the digit.
        const u8* b = s[i].body.data() + s[i].body.size() - sizeof(t_spc_AppiDtmfReq);
        EXPECT_EQ(b[0], i == 0 ? 1 : 0);
        EXPECT_EQ(static_cast<char>(b[1]), kKeys[k]);
      }
    }
  });
}

TEST(CallDtmf, TheStoredStringIsShownAndWalkedAfterThePause) {
  look_rig::Run([] {
    Speech({CALL_ACTIVE_STATE});
    std::strcpy(ga_CallTrack[1].a_DTMFBuffer, "12#");
    gv_OperCallId = 1;
    // The start task puts the pause in front of the stored digits, so the sequence begins with a
    // wait even though the user's string held none.
    Task(TASK_CAL_SEND_DTMF_START, 1);
    EXPECT_STREQ(ga_CallTrack[1].a_DTMFBuffer, "P12#");
    EXPECT_STREQ(ga_CallTrack[1].a_DTMFBuffer_RealValue, "P12#");
    // The codes in order: the pause, then the digits (1, 2, 12 for '#'), then the end.
    Task(TASK_CAL_SET_SEND_DTMF, 1);
    Task(TASK_CAL_CHECK_DTMF_STRING, 0);
    std::vector<int> codes;
    // Checking yields the code of the current character and shifting moves on to the next, so both
    // are needed in each pass. "P12#" takes four passes and the end a fifth. The code of '#' is 12
    // here, not the 11 used for the key.
    for (int i = 0; i < 5; ++i) {
      Task(TASK_CAL_CHECK_DTMF_STRING, 1);
      codes.push_back(gv_CallDtmfCode);
      Task(TASK_CAL_SHIFT_DTMF);
    }
    EXPECT_EQ(codes, (std::vector<int>{13, 1, 2, 12, 14}));
    // The sending condition leaves the flag as it is, while the sent condition clears it. Asking
    // in another order would change the answers.
    EXPECT_TRUE(If(IF_CAL_DTMF_SENDING, 1));
    EXPECT_TRUE(If(IF_CAL_DTMF_SENT, 1));
    EXPECT_FALSE(If(IF_CAL_DTMF_SENDING, 1)) << "the sent test cleared it";
    look_rig::TakeSent();
  });
}

// ---- Loudspeaker and voice clarity ----------------------------------------------------------------

TEST(CallAudio, TheLoudspeakerAndVoiceClarityRequestsToTheAudioPathManager) {
  look_rig::Run([] {
    cal0_0init();
    // Discards whatever initialising has sent, so that the two requests below are the only ones
    // counted.
    look_rig::TakeSent();
    Task(TASK_CAL_SET_LDSPK, 14);
    Task(TASK_CAL_SET_VOICECLARITY, 1);
    std::vector<look_rig::Sent> s = look_rig::TakeSent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].to, 13);
    EXPECT_EQ(s[0].op, 0x0D10);  // MOBI_HAU_CHANGE_ORGAN_REQ
    ASSERT_GE(s[0].body.size(), 2u);
    // The path number given to the task, 14, travels unchanged as the last byte of the body, so it
    // is read from the end and the length of what precedes it does not matter.
    EXPECT_EQ(s[0].body[s[0].body.size() - 1], 14) << "the loudspeaker";
    EXPECT_EQ(s[1].to, 13);
    EXPECT_EQ(s[1].op, 0x0D50);  // MOBI_HAU_CHANGE_SONOCLEAR_REQ
    // The loudspeaker conditions: on after the connection (1), or as the audio path manager has it (2).
    Task(TASK_CAL_SET_LDSPK_AFTER_CONNECT, 1);
    EXPECT_TRUE(If(IF_CAL_LDSPK_ON));
    EXPECT_FALSE(If(IF_CAL_LDSPK_OFF));
    EXPECT_TRUE(If(IF_CALL_TEXT_SHIFT_DISP_FLAG)) << "evaluated as the loudspeaker-on condition";
    Task(TASK_CAL_SET_LDSPK_AFTER_CONNECT, 0);
    EXPECT_FALSE(If(IF_CAL_LDSPK_ON));
    EXPECT_TRUE(If(IF_CAL_LDSPK_OFF));
  });
}

}  // namespace
}  // namespace call_screens
