// The ringing-alarm screen: its melody 11 ticks after it comes up (only at the
// alarm's minute), the picture's blink every 76 ticks, Confirm ending it
// without a snooze, another key with a 5-minute snooze, a minute without a key
// with a 4-minute one (each only when a snooze is allowed), and a call that
// keeps the screen for after it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "hcl.h"
#include "hfd2pro.h"
#include "dinhw.h"
#include "hmel.h"
#include "hw.h"
#include "lk0state.h"
#include "lk1root.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2alarm.h"
#include "lk2key.h"
#include "lk9org.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "script_ops.h"
#include "spmstore.h"

extern u8 gv_OrgAutoPowerOn;  // the organiser's automatic power-on mark (its stand-in)

namespace {

using look_rig::g_stages;
using namespace script_ops;
using Tones = std::vector<int>;
using Snoozes = std::vector<u8>;

constexpr u16 kCallUserAlertInd = 0x2DDB, kClockMinuteInd = 0x211B, kKeyReleasedInd = 0x3763;
const t_mcc kAlarm[] = {Op(MCC_DISP_ALARM_OUT), Mark(1), Op(MCC_GETKEY)};

// The melodies the look asked the melody process to start since the last call, and their levels.
std::vector<int> g_levels;
std::vector<int> Started() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  constexpr std::size_t kLevel = offsetof(t_hm_StartMelodyReq, v_VolumeLevel) - sizeof(t_MsgHeader);
  std::vector<int> v;
  g_levels.clear();
  for (const auto& s : look_rig::TakeSent()) {
    if (s.to != PROCESS_MEL || s.body[0] != 0) continue;
    v.push_back(s.body[kFile] | s.body[kFile + 1] << 8);
    g_levels.push_back(s.body[kLevel]);
  }
  return v;
}

// The morning call at 07:30 rings; the clock's last minute is 07:30.
void Ring(DspAlarmOut_t a = {0, 0, 0, 0}) {
  lkapps_stub_SetAlarmTime(0, 7, 30);
  lkapps_stub_SetAlarmTime(1, 7, 30);
  s_RTC_Time.hrs = 7, s_RTC_Time.mins = 30;
  // The melody volume 3 in bits 17 to 19 of the sound settings' first word (high byte first).
  if (u8* p = hfd2_30ReadBlockNameInRamImage(0x0F01)) p[1] = static_cast<u8>((p[1] & ~0x0E) | (3 << 1));
  DspAlarmOut = a;
  look_rig::Arm(kAlarm);
  look_rig::Post(kSomeInd);
  ASSERT_EQ(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
}

TEST(LookAlarm, MelodyAfterElevenTicksAndTheBlinkEverySeventySix) {
  look_rig::Run([] {
    smsVibOff = 0;
    Ring();
    EXPECT_EQ(smsVibOff, 1);  // no message vibration over the alarm
    EXPECT_TRUE(lk_IsAlarmOrTimeoutState());
    look_rig::TakeSent();
    look_rig::Wait(10);
    EXPECT_EQ(Started(), std::vector<int>{});
    look_rig::Wait(1);
    EXPECT_EQ(Started(), std::vector<int>{LK_ALARM_MELODY});
    EXPECT_EQ(g_levels, std::vector<int>{3});  // the melody volume of the sound settings
    EXPECT_EQ(DspAlarmOut.IconNum, 0);
    look_rig::Wait(65);  // 76 ticks from the start
    EXPECT_EQ(DspAlarmOut.IconNum, 1);
    look_rig::Wait(76);
    EXPECT_EQ(DspAlarmOut.IconNum, 0);
    // The clock's minute is consumed; the alarm goes on.
    look_rig::Post(kClockMinuteInd, {}, 33);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
    // Confirm ends it without a snooze, with the accepting tone.
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(lk_IsAlarmOrTimeoutState());
    EXPECT_EQ(lkapps_stub_TakeSnoozes(), Snoozes{});
    EXPECT_EQ(look_rig::TakeTones(), Tones{62});
    look_rig::Wait(200);  // its timers are stopped: nothing comes back
    EXPECT_EQ(DspAlarmOut.IconNum, 0);
    look_rig::TakeSent();
  });
}

TEST(LookAlarm, NoMelodyWhenTheClockIsPastTheAlarmsMinute) {
  look_rig::Run([] {
    Ring();
    s_RTC_Time.mins = 31;  // restored after a call, a minute later
    look_rig::TakeSent();
    look_rig::Wait(11);
    EXPECT_EQ(Started(), std::vector<int>{});
    // The other alarms ring through the organiser.
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    Ring({0, 1, 0, 0});
    look_rig::TakeSent();
    look_rig::Wait(11);
    EXPECT_EQ(Started(), std::vector<int>{});
    EXPECT_EQ(lkapps_stub_TakeOrgMelodies(), std::vector<u8>{LK_ALARM_MELODY});
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    look_rig::TakeSent();
    look_rig::TakeTones();
  });
}

TEST(LookAlarm, SnoozesByKeyAndByAMinuteWithoutOne) {
  struct Case {
    const char* what;
    DspAlarmOut_t alarm;
    u8 snooze_count;
    bool allowed;
  };
  const Case cases[] = {
      {"the morning call", {0, 0, 0, 0}, 0, true},
      {"the morning call passed", {0, 0, 0, 1}, 0, false},
      {"the first alarm", {0, 1, 0, 0}, 0, false},
      {"the current time, 4 snoozes taken", {1, 0, 0, 0}, 4, true},
      {"the current time, 5 snoozes taken", {1, 0, 0, 0}, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_AlarmSnoozeCount = c.snooze_count;
      Ring(c.alarm);
      // A long press does nothing; a short one of any key but Confirm snoozes 5 minutes.
      look_rig::PostKey(KBD_KEY_UP, 1);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
      look_rig::PostKey(KBD_KEY_UP);
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(lkapps_stub_TakeSnoozes(), c.allowed ? Snoozes{5} : Snoozes{});
      gs_look.v_flag2 &= ~(1u << 1);
      // A minute without a key: 60,000 ms, ((60000 x 1000) / 4615) / 2 + 1 = 6501 ticks, snoozes 4 minutes.
      Ring(c.alarm);
      look_rig::Wait(6500);
      EXPECT_FALSE(Marked(1));
      look_rig::Wait(1);
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(lkapps_stub_TakeSnoozes(), c.allowed ? Snoozes{4} : Snoozes{});
      look_rig::TakeSent();
      look_rig::TakeTones();
      gv_AlarmSnoozeCount = 0;
    });
  }
}

TEST(LookAlarm, ACallKeepsTheAlarmForAfterIt) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    g_stages.engine_queue = true;
    Ring();
    // The call's alert comes up as a call (the root machine's chain).
    g_stages.on_root = [] { gs_look.v_flag |= FL_INCALL; };
    look_rig::Post(kCallUserAlertInd, {}, 44);
    g_stages.on_root = nullptr;
    EXPECT_NE(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
    EXPECT_NE(lk6_IsStateStored(1, MCC_DISP_ALARM_OUT_S), 0);
    // The call over, the alarm screen is back.
    gs_look.v_flag &= ~FL_INCALL;
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
    EXPECT_EQ(lk6_IsStateStored(1, MCC_DISP_ALARM_OUT_S), 0);
    // Stored again, then a new ringing alarm gives the stored one up.
    g_stages.on_root = [] { gs_look.v_flag |= FL_INCALL; };
    look_rig::Post(kCallUserAlertInd, {}, 44);
    g_stages.on_root = nullptr;
    gs_look.v_flag &= ~FL_INCALL;
    ASSERT_NE(lk6_IsStateStored(1, MCC_DISP_ALARM_OUT_S), 0);
    Ring({0, 1, 0, 0});  // a new ringing alarm gives the stored one up
    EXPECT_EQ(lk6_IsStateStored(1, MCC_DISP_ALARM_OUT_S), 0);
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    look_rig::TakeSent();
    look_rig::TakeTones();
    lkapps_stub_TakeOrgMelodies();
  });
}

// A short message for the handset's store that arrives while the alarm rings waits for the
// alarm's end (the screen keeps it): then the store's chain takes it, so the SMS supervisor hears
// where it is kept and its report to the PC is not held behind the alarm.
TEST(LookAlarm, AMessageForTheHandsetStoreIsTakenWhenTheAlarmEnds) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    g_stages.engine_queue = true;
    g_stages.engine_contexts = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    int store_chains = 0;
    g_stages.after_rout = [&store_chains] {
      for (u8 i = 0; i < gv_lk_RoutChainCount; ++i) store_chains += ga_lk_RoutChains[i] == mcc_sms_receive_msg_ind;
    };
    Ring();
    t_spm_AppiReceiveMsgInd d{};
    d.v_ExtendedMsg = SPM_EXT_HANDSET;
    d.v_MessageStatus = 3;
    look_rig::V body(4, 0);
    const auto* p = reinterpret_cast<const u8*>(&d);
    body.insert(body.end(), p, p + sizeof d);
    look_rig::Post(0x2723, body, PROCESS_SPM);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_ALARM_OUT_S);
    EXPECT_EQ(store_chains, 0) << "the alarm screen keeps the message";
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    look_rig::Wait(5);
    EXPECT_EQ(store_chains, 1) << "the store's chain ran once the alarm ended";
    g_stages.after_rout = nullptr;
    look_rig::TakeSent();
  });
}

// Started by the organiser's alarm the handset keeps its display off: the keypad is started for the
// alarm, and its ending turns the morning call's keypad interrupt (source 8) off with the ending's
// debug mark (4 a key, 2 the minute without one, 8 the folder closing) and asks for the switch-off
// with the display off. Started by the person, the ending wakes a folder-closed display from its sleep.
TEST(LookAlarm, AnAlarmThatStartedTheHandsetEndsWithTheDisplayOff) {
  constexpr u32 kSources = DIN_INTC_IER + 2;
  constexpr u16 kKeypad = 1u << 3;
  enum End { kKey, kMinute, kFolder };
  struct Case {
    const char* what;
    u8 auto_power_on;
    DspAlarmOut_t alarm;
    End end;
    u8 debug;
    bool keypad_off, power_off;
  };
  const Case cases[] = {
      {"organiser start, a key", 1, {0, 0, 0, 0}, kKey, 4, true, true},
      {"organiser start, a minute without a key", 1, {0, 0, 0, 0}, kMinute, 2, true, true},
      {"organiser start, the folder closed", 1, {0, 0, 0, 0}, kFolder, 8, true, true},
      {"organiser start, the current-time alarm", 1, {1, 0, 0, 0}, kKey, 0, false, true},
      {"the person's start, a key", 0, {0, 0, 0, 0}, kKey, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_OrgAutoPowerOn = c.auto_power_on;
      v_KBS_debug = 0, gv_DisplayPowerOffCharging = 0;
      hw_write16(kSources, 0);
      Ring(c.alarm);
      // The keypad driver started for the alarm (its interrupt on) only under the organiser's start.
      EXPECT_EQ((hw_read16(kSources) & kKeypad) != 0, c.auto_power_on == 1);
      hw_write16(kSources, 0xFFFF);
      // The folder closed with the display asleep.
      FolderCloseId = 1;
      gv_SleepState = 1;
      if (c.end == kKey) look_rig::PostKey(KBD_KEY_UP);
      if (c.end == kMinute) look_rig::Wait(6501);
      if (c.end == kFolder) look_rig::Post(kKeyReleasedInd);
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(v_KBS_debug, c.debug);
      EXPECT_EQ((hw_read16(kSources) & kKeypad) == 0, c.keypad_off);
      EXPECT_EQ(gv_DisplayPowerOffCharging, c.power_off ? 1 : 0);
      // Woken from the folder-closed sleep only when the person started the handset.
      EXPECT_EQ(gv_SleepState, c.auto_power_on ? 1 : 0);
      FolderCloseId = 1;
      gv_SleepState = 0;
      gv_OrgAutoPowerOn = 0;
      v_KBS_debug = 0, gv_DisplayPowerOffCharging = 0;
      lkapps_stub_TakeSnoozes();
      look_rig::TakeSent();
      look_rig::TakeTones();
    });
  }
}

}  // namespace
