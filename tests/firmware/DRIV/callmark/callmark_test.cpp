// The calls' marks the drivers read: clear at start, each mark as it is set. (The call table
// writes them: CallTable.TheDriversMarksFollowTheTable.)
#include <gtest/gtest.h>

#include "call.h"
#include "callmark.h"

namespace {

TEST(CallMark, NoCallAndNoSpeechCallAtStart) {
  EXPECT_FALSE(cmk_InCall());
  for (u8 s = 0; s < 32; ++s) EXPECT_FALSE(cmk_IsSpeechCallInState(s)) << int(s);
}

TEST(CallMark, TheInCallMarkIsWhatWasLastSet) {
  cmk_SetInCall(true);
  EXPECT_TRUE(cmk_InCall());
  cmk_SetInCall(false);
  EXPECT_FALSE(cmk_InCall());
}

TEST(CallMark, EachSpeechCallStateOfTheSetAndNoOther) {
  cmk_SetSpeechCallStates(1u << CALL_MT_ALERT_STATE | 1u << CALL_WAITING_STATE);
  EXPECT_TRUE(cmk_IsSpeechCallInState(CALL_MT_ALERT_STATE));
  EXPECT_TRUE(cmk_IsSpeechCallInState(CALL_WAITING_STATE));
  EXPECT_FALSE(cmk_IsSpeechCallInState(CALL_MO_SETUP_STATE));
  EXPECT_FALSE(cmk_IsSpeechCallInState(CALL_ACTIVE_STATE));
  // A state past the set's 32 bits is no state of a call.
  cmk_SetSpeechCallStates(0xFFFFFFFFu);
  EXPECT_TRUE(cmk_IsSpeechCallInState(31));
  EXPECT_FALSE(cmk_IsSpeechCallInState(32));
  EXPECT_FALSE(cmk_IsSpeechCallInState(255));
  cmk_SetSpeechCallStates(0);
  EXPECT_FALSE(cmk_IsSpeechCallInState(31));
}

}  // namespace
