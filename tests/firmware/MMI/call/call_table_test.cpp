// The call application's table and its small functions: the call-present code, the in-call
// strings of GSM 02.30, the dial-string preparation, the presented-number check, the DTMF codes
// and the bearer-capability classes (3GPP TS 24.008 10.5.4.5), each over a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cal0if.h"
#include "call.h"
#include "call_rig.h"
#include "callmark.h"
#include "look_rig.h"

namespace {

// Speech calls in the given states, one record each from id 1, without a supervisor (the pure
// functions read only the states).
void Speech(std::initializer_list<u8> states) {
  cal0_0init();
  u8 id = 1;
  for (u8 s : states) {
    ga_CallTrack[id].v_CallInfo = CALL_INFO_SPEECH;
    ga_CallTrack[id].v_State = s;
    ++id;
  }
}

TEST(CallTable, TheCallPresentCodeOfEveryCombination) {
  constexpr u8 A = CALL_ACTIVE_STATE, H = CALL_ONHOLD_STATE, MA = CALL_MPTYACTIVE_STATE, MH = CALL_MPTYONHOLD_STATE,
               W = CALL_WAITING_STATE;
  const struct {
    std::initializer_list<u8> calls;
    u8 code;
  } cases[] = {
      {{A}, 0},
      {{H}, 1},
      {{A, H}, 2},
      {{A, W}, 3},
      {{H, W}, 4},
      {{A, H, W}, 5},
      {{MA, MA}, 6},
      {{MH, MH}, 7},
      {{MA, MA, H}, 8},
      {{A, MH, MH}, 9},
      {{MA, MA, W}, 10},
      {{MH, MH, W}, 11},
      {{MA, MA, H, W}, 12},
      {{A, MH, MH, W}, 13},
      {{}, 15},
      // A waiting call alone is no call present; a held call beside a held multiparty call is no
      // listed combination and falls through to the multiparty's code.
      {{W}, 15},
      {{H, MH, MH}, 7},
      {{H, MH, MH, W}, 11},
  };
  look_rig::Run([&cases] {
    for (const auto& c : cases) {
      Speech(c.calls);
      EXPECT_EQ(cal4_12SetCallPresentCondition(), c.code) << int(c.code);
      EXPECT_EQ(gv_CallPresentCondition, c.code);
    }
    // Only speech calls count: a data call active is none.
    Speech({A});
    ga_CallTrack[1].v_CallInfo = CALL_INFO_DATA;
    EXPECT_EQ(cal4_12SetCallPresentCondition(), 15);
    // The waiting call alone.
    Speech({CALL_MT_WAITING_STATE});
    EXPECT_TRUE(cal4_10CheckWaitCallOnlyExist());
    Speech({W, A});
    EXPECT_FALSE(cal4_10CheckWaitCallOnlyExist());
  });
}

TEST(CallTable, TheInCallStringsOfGsm0230) {
  const struct {
    const char* text;
    u8 code;
  } cases[] = {
      {"", 1},   {"0", 2},  {"1", 3}, {"11", 4}, {"17", 4}, {"10", 0},  {"18", 0},   {"2", 5},  {"22", 6},
      {"27", 6}, {"20", 0}, {"3", 7}, {"4", 8},  {"5", 0},  {"123", 0}, {"*31#", 0}, {"1A", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(cal4_13ParseInCallSS(c.text), c.code) << c.text;
  EXPECT_EQ(cal4_13ParseInCallSS(nullptr), 1);
  // "1X" / "2X" name a call: found only in the state asked, which becomes the operated call.
  look_rig::Run([] {
    Speech({CALL_ACTIVE_STATE, CALL_ONHOLD_STATE});
    gv_OperCallId = 0;
    EXPECT_TRUE(cal4_6IsCallXFound("12", CALL_ONHOLD_STATE));
    EXPECT_EQ(gv_OperCallId, 2);
    EXPECT_FALSE(cal4_6IsCallXFound("12", CALL_ACTIVE_STATE));
    EXPECT_FALSE(cal4_6IsCallXFound("10", CALL_IDLE_STATE));
    EXPECT_FALSE(cal4_6IsCallXFound("18", CALL_IDLE_STATE));
  });
}

TEST(CallTable, TheDialStringPreparedInRecordZero) {
  const std::string d40(40, '5'), d41(41, '5');
  const struct {
    std::string text;
    u8 valid;
    std::string number;  // record 0's number when valid
    const char* dtmf;
    u8 clir;
  } cases[] = {
      {"0123", 1, "0123", "", 0},
      {d40, 1, d40, "", 0},
      {d41, 0, "", "", 0},  // 40 digits at most
      {"+" + d40, 1, "+" + d40, "", 0},
      {"+" + d41, 0, "", "", 0},  // 41 characters with the '+'
      {"*31#+4912345", 1, "+4912345", "", CAL_CLIR_SUPPRESS},
      {"#31#0123", 1, "0123", "", CAL_CLIR_INVOKE},
      {"#31#", 0, "", "", CAL_CLIR_INVOKE},  // the prefix alone leaves no number
      {"", 0, "", "", 0},
      {"0123P45/6", 1, "0123", "456", 0},
      {"P123", 0, "", "123", 0},
      {"1P" + std::string(42, '9'), 1, "1", "999999999999999999999999999999999999999999", 0},
      {"1P" + std::string(43, '9'), 0, "", "", 0},  // more than 42 behind the pause
      {"**21*0123#", 1, "**21*0123#", "", 0},       // a service string is the services' to judge
  };
  look_rig::Run([&cases] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      cal0_0init();
      EXPECT_EQ(cal4_8MoCheckSetup(c.text.c_str()), c.valid);
      const t_CallTrackElement& r = ga_CallTrack[0];
      EXPECT_EQ(r.v_ClirSelect, c.clir);
      EXPECT_EQ(r.v_Retry, 0);
      if (c.valid == 1) {
        EXPECT_EQ(std::string(r.a_PhoneNumber), c.number);
        EXPECT_STREQ(r.a_DTMFBuffer, c.dtmf);
      }
      EXPECT_LT(strnlen(r.a_OriginePhoneNumber, sizeof r.a_OriginePhoneNumber), sizeof r.a_OriginePhoneNumber);
    }
    EXPECT_EQ(cal4_8MoCheckSetup(nullptr), 0);
    // A string far longer than any dial string is refused and cut nowhere past the record.
    const std::string huge(500, '1');
    EXPECT_EQ(cal4_8MoCheckSetup(huge.c_str()), 0);
  });
}

TEST(CallTable, APresentedNumberIsNormalisedAndChecked) {
  const struct {
    const char* in;
    bool valid;
    const char* out;
  } cases[] = {
      {"0123", true, "0123"}, {"000441234", true, "+441234"}, {"+441234", true, "+441234"}, {"+", false, "+"},
      {"", false, ""},        {"12+3", false, "12+3"},        {"12a", false, "12a"},        {"000", false, "+"},
      {"++1", false, "++1"},
  };
  for (const auto& c : cases) {
    char n[CAL_TEXT_SIZE] = {};
    std::strcpy(n, c.in);
    EXPECT_EQ(cal4_31CheckValidPhoneNumber(n), c.valid) << c.in;
    EXPECT_STREQ(n, c.out);
  }
  // A field without its end is refused, not read past.
  char full[CAL_TEXT_SIZE];
  std::memset(full, '1', sizeof full);
  EXPECT_FALSE(cal4_31CheckValidPhoneNumber(full));
}

TEST(CallTable, TheDtmfCodeOfEachCharacter) {
  look_rig::Run([] {
    cal0_0init();
    gv_OperCallId = 1;
    std::strcpy(ga_CallTrack[1].a_DTMFBuffer, "1905*#Pp-x");
    std::strcpy(ga_CallTrack[1].a_DTMFBuffer_RealValue, "ssssssss7s");
    const u8 codes[] = {1, 9, 10, 5, 11, 12, 13, 13, 7, 9, 14};
    for (u8 i = 0; i < sizeof codes; ++i) EXPECT_EQ(cal4_25GetDtmfString(i), codes[i]) << int(i);
    // A '-' whose real digit is no digit gives the index back.
    ga_CallTrack[1].a_DTMFBuffer_RealValue[8] = '*';
    EXPECT_EQ(cal4_25GetDtmfString(8), 8);
    EXPECT_EQ(cal4_25GetDtmfString(200), 14);  // past the field: the end
  });
}

TEST(CallTable, TheBearerCapabilityClasses) {
  // Octet 3: coding standard 0x10 and transfer mode 0x08, information transfer capability 0x07.
  const struct {
    u8 length;
    u8 octet3;
    bool speech;
  } bcs[] = {{0, 0xFF, true},  {1, 0xA0, true},  {1, 0xA6, true},  {1, 0xA1, false},
             {1, 0xA3, false}, {1, 0xB0, false}, {1, 0xA8, false}, {7, 0xA2, false}};
  for (const auto& b : bcs) {
    t_upv_Bc bc = {};
    bc.v_Length = b.length;
    bc.a_Contents[0] = b.octet3;
    EXPECT_EQ(cal4_16CheckBC(&bc), b.speech) << std::hex << int(b.octet3);
  }
  const struct {
    u8 len1, oct1, len2, oct2, parse;
  } lists[] = {{0, 0, 0, 0, 0},       {1, 0xA0, 0, 0, 1}, {1, 0xA0, 1, 0xA6, 1},
               {1, 0xA0, 1, 0xA1, 3}, {1, 0xA1, 0, 0, 3}, {0, 0, 1, 0xA0, 3}};
  for (const auto& l : lists) {
    t_upv_BcList list = {};
    list.s_BcList1.v_Length = l.len1, list.s_BcList1.a_Contents[0] = l.oct1;
    list.s_BcList2.v_Length = l.len2, list.s_BcList2.a_Contents[0] = l.oct2;
    EXPECT_EQ(cal4_17SetBCList(&list), l.parse);
  }
}

TEST(CallTable, TheDisconnectionToneOfTheCause) {
  const struct {
    u8 select, cause, tone;
  } cases[] = {{67, 1, 2}, {67, 44, 2}, {67, 3, 0}, {67, 87, 0}, {67, 17, 1}, {67, 16, 3}, {16, 17, 3}, {67, 255, 3}};
  for (const auto& c : cases) {
    cal4_18SetCauseTone(c.select, c.cause);
    EXPECT_EQ(gv_DisconnectTone, c.tone) << int(c.select) << "/" << int(c.cause);
  }
  EXPECT_TRUE(cal4_27CheckRetryNeed(65, 43));
  EXPECT_FALSE(cal4_27CheckRetryNeed(67, 43));
}

TEST(CallTable, TheMultipartyMembersAndTheirCursor) {
  look_rig::Run([] {
    Speech({CALL_ACTIVE_STATE, CALL_MPTYACTIVE_STATE, CALL_IDLE_STATE, CALL_MPTYACTIVE_STATE});
    EXPECT_EQ(cal5_4NumCallsInMpty(), 2);
    EXPECT_EQ(cal5_1SetFirstCallInMpty(), 2);
    EXPECT_EQ(cal5_2NextCallInMpty(), 4);
    EXPECT_EQ(cal5_2NextCallInMpty(), 2);  // round past 7 and 0
    EXPECT_EQ(cal5_3PrevCallInMpty(), 4);
    EXPECT_TRUE(cal5_7GetMptyInfo());
    EXPECT_EQ(ga_tempIndexMpty[0], 2);
    EXPECT_EQ(ga_tempIndexMpty[1], 4);
    // A sixth member is refused and reported, not written over the first.
    Speech({8, 8, 8, 8, 8, 9});
    EXPECT_FALSE(cal5_7GetMptyInfo());
    const u8 want[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(ga_tempIndexMpty, want, sizeof want), 0);
  });
}

TEST(CallTable, TheDriversMarksFollowTheTable) {
  look_rig::Run([] {
    call_rig::Clear();
    EXPECT_FALSE(cmk_InCall());
    call_rig::Offer(1, "5551234");
    call_rig::Alert(1);
    EXPECT_TRUE(cmk_InCall());
    EXPECT_TRUE(CheckInCallState());
    EXPECT_TRUE(cmk_IsSpeechCallInState(CALL_MT_ALERT_STATE));
    EXPECT_FALSE(cmk_IsSpeechCallInState(CALL_WAITING_STATE));
    call_rig::Release(1);
    EXPECT_FALSE(cmk_InCall());
    EXPECT_FALSE(cmk_IsSpeechCallInState(CALL_MT_ALERT_STATE));
    // A data call is no voice call.
    call_rig::Offer(2, "5551234", 0, true);
    EXPECT_FALSE(cmk_InCall());
    EXPECT_EQ(ga_CallTrack[2].v_CallInfo, CALL_INFO_DATA);
  });
}

}  // namespace
