// The routing stage's key rules, one row each: the editor process's key
// report or key press with the marks the rule reads, the chains started on
// the scratch machine, the answer, and what becomes of the running screen
// (kept, stored as a context of the call state, or brought back by its hot key).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "din0init.h"
#include "dpcpmu.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lkapps.h"
#include "lkroutapp.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using script_ops::Mark;
using script_ops::Marked;
using script_ops::Op;
using Chains = std::vector<const t_mcc*>;

constexpr u8 kSupervisor = 30;
constexpr u16 kAllKeys = 0xFFFF, kDigits = 1u << 14;
constexpr u16 APPI_EDP_KEY_PRESSED_IND = 0x375B;  // as the editor process sends it (edp.h)
constexpr u32 kKeysIgnored = 1u << 10, kTonePlays = 1u << 9, kLowBattery = 1u << 7, kPin1Blocked = 1u << 8;
// The display driver's light states (v_din_LcdlightOn) and the folder detector's mark at start.
constexpr u8 kLit = 1, kDimmed = 2, kLightOff = 4;
const u8 kFlipAtStart = Flip_On_Off_Flag;
// After a key in an editor: the light's request taken (the settings' light goes to the cyclic
// process), the display driver's and the detector's marks as they were.
void LightBack() {
  look_rig::TakeSent();
  v_din_LcdlightOn = kLightOff;
  Flip_On_Off_Flag = kFlipAtStart;
}

// The chain a hot key starts: it marks bit 3 of v_flag2.
const t_mcc kHotChain[] = {Mark(3), Op(MCC_EXIT)};
const t_mcc kKeyScreen[] = {Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};
// A screen whose digits are its hot key.
const t_mcc kHotScreen[] = {Op(MCC_SAVE_CTX, 0, kDigits, 0, 0, kHotChain), Op(MCC_GETKEY, 0, 0, kAllKeys),
                            Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};
const t_mcc kEditScreen[] = {Op(MCC_EDIT), Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};
const t_mcc kAlarmScreen[] = {Op(MCC_DISP_ALARM_OUT), Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};

enum Screen { kKept, kStored, kHotKeyBack };

struct KeyRule {
  const char* name;
  const t_mcc* screen;  // the running screen (null: idle)
  bool press;           // APPI_EDP_KEY_PRESSED_IND, else the key report
  u8 key, digit;
  std::function<void()> setup;
  u8 answer;
  Chains chains;
  Screen after;
  std::function<void()> check;
};

void RunKeys(const std::vector<KeyRule>& rules) {
  for (const KeyRule& c : rules) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      g_stages.engine_rout = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      FolderCloseId = 1;
      if (c.screen != nullptr) {
        look_rig::Arm(c.screen);
        look_rig::Post(0x3FF8, {}, kSupervisor);  // the screen enters its wait
        ASSERT_NE(gs_look.s_me.v_State, MCC_ZERO_S);
        // An editor screen: the editor process confirms the editor (an empty text, a bar cursor).
        if (gs_look.s_me.v_State == MCC_EDIT_START_S)
          look_rig::Post(0x3719, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
      }
      look_rig::TakeSent();
      look_rig::TakeTones();
      if (c.setup) c.setup();
      g_stages.trace.clear();
      static t_me before;
      std::memcpy(&before, &gs_look.s_me, sizeof before);
      bool same = false, stored = false;
      u8 state = 0xFF;
      Chains ran;
      g_stages.after_rout = [&] {
        same = std::memcmp(&before, &gs_look.s_me, sizeof before) == 0;
        state = gs_look.s_me.v_State;
        ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount);
        for (const std::string& t : g_stages.trace) stored = stored || t == "store 2 0";
        g_stages.after_rout = nullptr;
      };
      if (c.press) {
        look_rig::Post(APPI_EDP_KEY_PRESSED_IND, {0, 0, 0, 0, c.key, 0, c.digit, 0});
      } else {
        look_rig::PostKey(c.key, 0, c.digit);
      }
      EXPECT_EQ(g_stages.rout_answer, c.answer);
      EXPECT_EQ(ran, c.chains);
      switch (c.after) {
        case kKept:
          EXPECT_TRUE(same) << "the running screen changed under the routing";
          break;
        case kStored:
          EXPECT_EQ(state, MCC_ZERO_S) << "the idle machine is not current";
          EXPECT_TRUE(stored) << "the screen was not stored";
          break;
        case kHotKeyBack:
          EXPECT_TRUE(Marked(3)) << "the hot key's chain did not run";
          EXPECT_TRUE(stored) << "the screen was not stored";
          break;
      }
      if (c.check) c.check();
      look_rig::TakeSent();
      look_rig::TakeTones();
      gs_look.v_flag &= ~(FL_KEYLOCK | FL_INCALL);
      FolderCloseId = 1;
    });
  }
}

TEST(LookRoutKeys, KeyReports) {
  const Chains key = {mcc_ed_key_info_ind};
  const Chains key_light = {mcc_ed_key_info_ind, mcc_set_key_pressed_check_backlight_on};
  RunKeys({
      {"plain digit", kKeyScreen, false, KBD_KEY_DIGIT, 5, {}, 2, key, kKept, {}},
      {"USSD check with PIN1 blocked",
       kKeyScreen,
       false,
       KBD_KEY_DIGIT,
       5,
       [] { gv_UssdCheck = 1, gs_look.v_LockFlag |= kPin1Blocked; },
       1,
       {},
       kKept,
       [] { gv_UssdCheck = 0; }},
      {"USSD check, PIN1 not blocked", kKeyScreen, false, KBD_KEY_DIGIT, 5, [] { gv_UssdCheck = 1; }, 2, key, kKept,
       [] { gv_UssdCheck = 0; }},
      {"greeting running",
       nullptr,
       false,
       KBD_KEY_DIGIT,
       5,
       [] { gv_GreetingStep = 1; },
       1,
       {},
       kKept,
       [] { gv_GreetingStep = 3; }},
      {"greeting after the automatic power-on", nullptr, false, KBD_KEY_DIGIT, 5,
       [] { gv_GreetingStep = 1, gv_OrgAutoPowerOn = 1; }, 2, key, kKept,
       [] { gv_GreetingStep = 3, gv_OrgAutoPowerOn = 0; }},
      {"automatic power-on, clock not set",
       nullptr,
       false,
       KBD_KEY_DIGIT,
       5,
       [] { gv_OrgAutoPowerOn = 1, gv_OrgClockNotInit = 1; },
       1,
       {},
       kKept,
       [] { gv_OrgAutoPowerOn = 0, gv_OrgClockNotInit = 0; }},
      {"switching off",
       kKeyScreen,
       false,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_SWITCH_OFF; },
       1,
       {},
       kKept,
       [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
      {"keys ignored", kKeyScreen, false, KBD_KEY_DIGIT, 5, [] { gs_look.v_flag |= kKeysIgnored; }, 1, {}, kKept, {}},
      {"volume key silences the SOS alert",
       kKeyScreen,
       false,
       KBD_KEY_VOLUP,
       0,
       [] { gv_SosAlertRinging = 1; },
       1,
       {},
       kKept,
       [] { EXPECT_EQ(gv_SosAlertRinging, 0); }},
      {"digit silences the SOS alert and goes on", kKeyScreen, false, KBD_KEY_DIGIT, 5, [] { gv_SosAlertRinging = 1; },
       2, key, kKept, [] { EXPECT_EQ(gv_SosAlertRinging, 0); }},
      {"end key stops the SOS messages",
       kKeyScreen,
       false,
       KBD_KEY_END,
       0,
       [] { gv_SosSending = 1; },
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] { EXPECT_EQ(gv_SosSending, 0); }},
      {"end key in a call keeps the SOS messages",
       kKeyScreen,
       false,
       KBD_KEY_END,
       0,
       [] { gv_SosSending = 1, gs_look.v_flag |= FL_INCALL; },
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] {
         EXPECT_EQ(gv_SosSending, 1);
         gv_SosSending = 0;
       }},
      {"another key while SOS messages go",
       kKeyScreen,
       false,
       KBD_KEY_DIGIT,
       4,
       [] { gv_SosSending = 1; },
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] { gv_SosSending = 0; }},
      {"folder open", kKeyScreen, false, KBD_KEY_DIGIT, 5, [] { FolderCloseId = 0; }, 2, key_light, kKept, {}},
      // A handset without a folder detector: the engine's mark never opens, the detector's stays open.
      {"no folder detector", kKeyScreen, false, KBD_KEY_DIGIT, 5, [] { Flip_On_Off_Flag = 1; }, 2, key_light, kKept,
       [] { Flip_On_Off_Flag = kFlipAtStart; }},
      {"folder closed, the detector's mark closed too", kKeyScreen, false, KBD_KEY_DIGIT, 5,
       [] { Flip_On_Off_Flag = 0; }, 2, key, kKept, [] { Flip_On_Off_Flag = kFlipAtStart; }},
      {"folder open, call alerting", kKeyScreen, false, KBD_KEY_DIGIT, 5,
       [] { FolderCloseId = 0, gv_SpeechCallState = 1; }, 2, key, kKept, [] { gv_SpeechCallState = 0; }},
      {"folder open, call alerting, end key", kKeyScreen, false, KBD_KEY_END, 0,
       [] { FolderCloseId = 0, gv_SpeechCallState = 1; }, 2, key_light, kKept, [] { gv_SpeechCallState = 0; }},
      {"hot key of the screen",
       kHotScreen,
       false,
       KBD_KEY_DIGIT,
       5,
       {},
       1,
       {mcc_ed_key_info_ind, kHotChain},
       kHotKeyBack,
       {}},
      {"not the hot key", kHotScreen, false, KBD_KEY_UP, 0, {}, 2, key, kKept, {}},
      {"key lock over a screen",
       kKeyScreen,
       false,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_KEYLOCK; },
       2,
       {mcc_lk_keylocked_Invalid_Key},
       kStored,
       {}},
      {"key lock over the idle screen",
       nullptr,
       false,
       KBD_KEY_DIGIT,
       1,
       [] { gs_look.v_flag |= FL_KEYLOCK; },
       2,
       {mcc_lk_keylocked_Invalid_Key},
       kKept,
       {}},
  });
}

TEST(LookRoutKeys, KeyPresses) {
  const Chains plain = {mcc_ed_send_user_activity_ind_to_stk, mcc_ed_key_pressed_ind};
  auto with = [&plain](std::initializer_list<const t_mcc*> more) {
    Chains c = plain;
    c.insert(c.end(), more);
    return c;
  };
  RunKeys({
      {"plain press", kKeyScreen, true, KBD_KEY_DIGIT, 5, {}, 1, plain, kKept, {}},
      {"press with the key lock",
       kKeyScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_KEYLOCK; },
       1,
       {},
       kKept,
       {}},
      {"press while switching off",
       kKeyScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_SWITCH_OFF; },
       1,
       {mcc_ed_send_user_activity_ind_to_stk},
       kKept,
       [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
      {"press in the browser",
       kKeyScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_State = MMI_STATE_WAP; },
       1,
       with({mcc_set_key_pressed_check_backlight_keytones_on}),
       kKept,
       {}},
      {"press in the browser while a tone plays",
       kKeyScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_State = MMI_STATE_WAP, gs_look.v_flag |= kTonePlays; },
       1,
       with({mcc_set_key_pressed_check_backlight_on}),
       kKept,
       {}},
      {"press in an editor, display on", kEditScreen, true, KBD_KEY_DIGIT, 5,
       [] { FolderCloseId = 0, v_din_LcdlightOn = kLit; }, 1, with({mcc_set_key_pressed_check_backlight_keytones_on}),
       kKept, LightBack},
      {"press in an editor, display dimmed, no folder detector", kEditScreen, true, KBD_KEY_DIGIT, 5,
       [] { Flip_On_Off_Flag = 1, v_din_LcdlightOn = kDimmed; }, 1,
       with({mcc_set_key_pressed_check_backlight_keytones_on}), kKept, LightBack},
      {"press in an editor, the light off", kEditScreen, true, KBD_KEY_DIGIT, 5,
       [] { FolderCloseId = 0, v_din_LcdlightOn = kLightOff; }, 1, plain, kKept, LightBack},
      {"press in an editor, behind the closed folder", kEditScreen, true, KBD_KEY_DIGIT, 5,
       [] { Flip_On_Off_Flag = 0, v_din_LcdlightOn = kLit; }, 1, plain, kKept, LightBack},
      {"press in a call's editor: DTMF",
       kEditScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_INCALL; },
       1,
       with({mcc_call_start_dtmf}),
       kKept,
       {}},
      {"press in a call's editor, battery low", kEditScreen, true, KBD_KEY_DIGIT, 5,
       [] { FolderCloseId = 0, v_din_LcdlightOn = kLit, gs_look.v_flag |= FL_INCALL | kLowBattery; }, 1,
       with({mcc_set_key_pressed_check_backlight_keytones_on, mcc_call_start_dtmf}), kKept, LightBack},
      {"press in a call's editor, keys ignored: no DTMF",
       kEditScreen,
       true,
       KBD_KEY_DIGIT,
       5,
       [] { gs_look.v_flag |= FL_INCALL | kKeysIgnored; },
       1,
       plain,
       kKept,
       {}},
      {"press over the ringing alarm", kAlarmScreen, true, KBD_KEY_DIGIT, 5, [] { gv_KeylockReturn = 3; }, 1, plain,
       kKept, [] { EXPECT_EQ(gv_KeylockReturn, 0); }},
      {"press over another screen keeps the key-lock return", kKeyScreen, true, KBD_KEY_DIGIT, 5,
       [] { gv_KeylockReturn = 3; }, 1, plain, kKept, [] { EXPECT_EQ(gv_KeylockReturn, 3); }},
  });
}

// A press restarts the no-key time-out (13,002 ticks) outside INIT and WAIT.
TEST(LookRoutKeys, APressRestartsTheNoKeyTimeout) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    FolderCloseId = 1;
    look_rig::Arm(kKeyScreen);
    look_rig::Post(0x3FF8, {}, kSupervisor);
    look_rig::Post(APPI_EDP_KEY_PRESSED_IND, {0, 0, 0, 0, KBD_KEY_DIGIT, 0, 5, 0});
    look_rig::Wait(6000);
    look_rig::Post(APPI_EDP_KEY_PRESSED_IND, {0, 0, 0, 0, KBD_KEY_DIGIT, 0, 5, 0});
    look_rig::Wait(13001);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    look_rig::Wait(1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    look_rig::TakeSent();
    FolderCloseId = 1;
  });
}

}  // namespace
