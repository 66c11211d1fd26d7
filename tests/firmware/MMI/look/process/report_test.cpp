// The report and confirmation instructions: the melodies of the report types,
// the report's time-out and the replay after it, the interruptions a report
// holds back, the key-lock report's unlock by star and the SOS message by
// three presses of the clear key, the confirmation's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "dpcpmu.h"
#include "henif.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk0state.h"
#include "lk1root.h"
#include "lk3ebuf.h"
#include "lk6ctx.h"
#include "lk9idle.h"
#include "lk8wid.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lkirda.h"
#include "look_rig.h"
#include "script_ops.h"
#include "net.h"
#include "rtkconf.h"
#include "settings.h"
#include "sms.h"
#include "spvmsgi.h"
#include "wctr.h"
#include "wpi.h"

namespace {

using look_rig::g_stages;
using look_rig::V;
using namespace script_ops;

// Being neither 2140 nor 3195, this label sets off none of the label-specific behaviour tested
// below, so the report type alone decides what a case expects.
constexpr u16 kLabelError = 686;  // an error text

// Arms the chain and posts an indication to set it going. The tests read the machine's state
// straight after this returns, when the chain has come to rest in its first waiting instruction.
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
}
// The trace keeps growing until it is cleared, so a test that asks about one particular message
// clears it after Start and before posting that message.
bool Rooted() { return std::find(g_stages.trace.begin(), g_stages.trace.end(), "root") != g_stages.trace.end(); }

// The melody requests since the last call: started ids, and "stop <type>" for the stops.
std::vector<std::string> Melodies() {
  // The captured body starts after the message header, so the header's size is taken off the
  // field's offset in the whole structure to get an index into the body.
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<std::string> v;
  // Taking the messages empties the list, including those for other processes that the loop skips.
  // Read the light requests and the melodies from separate stretches of a test, since the first
  // reader discards what the second would look for.
  for (const auto& s : look_rig::TakeSent()) {
    if (s.to != PROCESS_MEL) continue;
    // A zero first octet marks a start request, whose file id is put together low octet first: 134
    // arrives as 0x86, 0x00. Otherwise the request is a stop and its third octet is the melody
    // type.
    if (s.body[0] == 0)
      v.push_back(std::to_string(s.body[kFile] | s.body[kFile + 1] << 8));
    else
      v.push_back("stop " + std::to_string(s.body[2]));
  }
  return v;
}
using Mel = std::vector<std::string>;

TEST(LookReport, TheReportTypesMelodies) {
  struct Case {
    const char* what;
    u8 type;
    u16 label;
    // The requests in the order they must be sent; an empty list demands that the report sends the
    // melody process nothing at all.
    Mel melodies;
  };
  // (The stop of type 3 reaches the melody process only while a polyphonic melody plays.)
  const Case cases[] = {
      {"a warning stops the melodies and plays 134", REPORTTYPE_WARNING, kLabelError, {"stop 1", "134"}},
      {"an information plays 133", REPORTTYPE_INFO, kLabelError, {"stop 1", "133"}},
      {"\"Retrieved\" stops none and plays none", REPORTTYPE_INFO, 2140, {}},
      {"low battery plays 135", REPORTTYPE_LOW_BATTERY, kLabelError, {"stop 1", "135"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Static because the machine keeps a pointer into the chain while it waits, and the lambda can
    // use it without a capture. The entries are assigned anew in each round, since a static
    // initialiser would run just once and keep the first case's values.
    static t_mcc chain[3];
    chain[0] = Op(MCC_REPORT, c.type, 2, 0, c.label);
    // The mark sits right behind the report, so it is set only once the machine has left the
    // report and gone on along the chain.
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([&c] {
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
      EXPECT_EQ(ReportType, c.type);
      EXPECT_EQ(Melodies(), c.melodies);
    });
  }
}

TEST(LookReport, AReportLastsItsSecondsThenTheStoredMessagesComeBack) {
  static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_WARNING, 2, 0, kLabelError), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain);
    // This report leaves out the last argument and gets 4 here; a report that passes 4 as that
    // argument gets 0, as the next test checks.
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    // 2 s on the screen's time-out: ((2000 x 1000) / 4615) / 2 + 1 = 217 ticks.
    look_rig::Wait(210);
    // 210 ticks are seven short of the 217, so a time-out that fires early is caught here.
    EXPECT_FALSE(Marked(1));
    // 210 + 7 = 217, the exact tick count: the integer divisions give 433, then 216, and the added
    // one makes 217. A change to the rounding shows up as a failure of one of the two mark checks.
    look_rig::Wait(7);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(ReportType, REPORTTYPE_NONE);
    look_rig::TakeSent();
  });
}

TEST(LookReport, AnIncomingCallWaitsForTheReportOnlyWhenItHoldsEvents) {
  for (u16 a5 : {u16{4}, u16{0}}) {
    SCOPED_TRACE(a5);
    static t_mcc chain[3];
    // The last argument is the one under test: with 4 the report holds events back, with 0 it
    // gives way to them.
    chain[0] = Op(MCC_REPORT, REPORTTYPE_INFO, 2, 0, kLabelError, nullptr, a5);
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([a5] {
      g_stages.engine_queue = true;
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, a5 == 4 ? 0 : 4);
      // Start posts an event of its own, so its trace is dropped and Rooted() then speaks of the
      // call alert alone.
      g_stages.trace.clear();
      look_rig::Post(APPI_CALL_USER_ALERT_IND, {}, 12);
      if (a5 == 4) {
        // Held: the report stays; the call alert reaches the root machine after it.
        EXPECT_FALSE(Rooted());
        EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
        // No time has been waited yet, so the full 217 ticks of a two-second report are needed
        // before the chain goes on and the held alert is replayed.
        look_rig::Wait(217);
        EXPECT_TRUE(Marked(1));
        EXPECT_TRUE(Rooted());
      } else {
        // The report is dropped and the call screen takes over.
        EXPECT_TRUE(Rooted());
        // Giving way must also forget the report's type, as its regular end does; the idle state
        // alone would not show that.
        EXPECT_EQ(ReportType, REPORTTYPE_NONE);
        EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      }
      look_rig::TakeSent();
    });
  }
}

TEST(LookReport, AMultiPageResultSoundsOnItsFirstPageOnly) {
  static const t_mcc chain[] = {Op(MCC_TPRESENT, REPORTTYPE_SS_STATUS, 0), Op(MCC_TPRESENT, REPORTTYPE_SS_STATUS, 0),
                                Op(MCC_GETKEY)};
  look_rig::Run([] {
    lk3_2WriteEditBuffer("page");
    // The flag is good for one sound: the first page plays 133 and must use it up, since nothing
    // sets it again before the second page.
    gv_MultiPageSoundOn = 1;
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
    EXPECT_EQ(gs_look.s_me.v_KeyFilter, 771);
    EXPECT_EQ(Melodies(), (Mel{"133"}));
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    // Both pages wait in the same state, so this shows that the first key did not end the chain;
    // the tone 62 below, instead of the refusal tone 86, shows that the key was accepted.
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);  // the second page
    EXPECT_EQ(Melodies(), (Mel{"62"}));              // the key's tone only
  });
}

// The star key unlocks: the unlocking chain ran to its end, the key-lock flag is gone and the
// environment manager heard of it (MOBI_ENV_KEYLOCK_IND 0); another digit shows the invalid-key
// report again (waiting in it), the lock kept.
TEST(LookReport, StarUnlocksATypeThirteenKeyLockReport) {
  struct Case {
    const char* what;
    // The key code and the digit go to PostKey separately: both rows use the digit key, and 11 is
    // the digit value of the star.
    u8 key, digit;
    bool unlocked;
  };
  const Case cases[] = {
      {"star unlocks", KBD_KEY_DIGIT, 11, true},
      {"another digit shows the invalid-key report", KBD_KEY_DIGIT, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE1, 2, 0, kLabelError), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      // The lock is held in two places, this mark and the flag in v_flag. Both are set before the
      // report starts, and unlocking has to clear both.
      gv_act_manual_keylock = true;
      gs_look.v_flag |= FL_KEYLOCK;
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
      // Drops what the report sent while coming up, so that the loop below sees just the messages
      // the key press caused.
      look_rig::TakeSent();
      look_rig::PostKey(c.key, 0, c.digit);
      // Gathers the first octet of the key-lock notices. An empty body goes in as -1, so it cannot
      // pass for the 0 that tells of the unlocking.
      std::vector<int> keylock;
      for (const auto& m : look_rig::TakeSent())
        if (m.to == PROCESS_ENV && m.op == 0x0A29) keylock.push_back(m.body.empty() ? -1 : m.body[0]);
      EXPECT_EQ((gs_look.v_flag & FL_KEYLOCK) == 0, c.unlocked);
      if (c.unlocked) {
        // Comparing the whole list demands exactly one notice; a second one would fail as well as
        // a missing one.
        EXPECT_EQ(keylock, std::vector<int>{0});
        EXPECT_FALSE(gv_act_manual_keylock);
        EXPECT_EQ(ReportType, REPORTTYPE_NONE);
      } else {
        EXPECT_TRUE(keylock.empty());
        // The pointer is at the head of the invalid-key chain, so the machine waits in that
        // chain's own report and no longer in the one this test started.
        EXPECT_EQ(gs_look.s_me.p_mcc, mcc_lk_keylocked_Invalid_Key);
        EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
        EXPECT_EQ(ReportType, REPORTTYPE_KEYLOCK_TYPE1);
      }
      // The locked case leaves the flag set, and it would otherwise carry over to later runs;
      // after an unlock this changes nothing.
      gs_look.v_flag &= ~FL_KEYLOCK;
    });
  }
}

TEST(LookReport, ThreeClearKeysSendTheSosMessageOnlyWhenRegistered) {
  for (u8 reg : {u8{2}, u8{1}}) {
    SCOPED_TRACE(int(reg));
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE2, 10, 0, kLabelError), Op(MCC_GETKEY)};
    look_rig::Run([reg] {
      gv_SmsSosActivate = true;
      // Zero means that no SOS message is being run yet; the light test below sets it to 1 to
      // stand for a running one.
      gv_SmsSosExecute = 0;
      gv_RegState = reg;
      Start(chain);
      look_rig::PostKey(KBD_KEY_CLEAR);
      look_rig::PostKey(KBD_KEY_CLEAR);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
      // Registered (2), the two presses are counted; otherwise the counter stays at 0, so no
      // number of presses can reach the third.
      EXPECT_EQ(gv_SosKeyTimes, reg == 2 ? 2 : 0);
      look_rig::PostKey(KBD_KEY_CLEAR);
      if (reg == 2) {
        // The third press leaves the report for the SOS chain and puts the counter back to 0, so a
        // later series starts counting afresh.
        EXPECT_EQ(gs_look.s_me.p_mcc, mcc_sms_sos_execute_check);
        EXPECT_EQ(gv_SosKeyTimes, 0);
      } else {
        EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
      }
      gv_SmsSosActivate = false;
      look_rig::TakeSent();
    });
  }
}

TEST(LookReport, AReportOfMoreTextsShowsTheLabelAloneWithoutThem) {
  struct Case {
    const char* what;
    // Written to the edit buffer in this order before the report starts; with an empty list
    // nothing is written, and the report falls back to the single-label state.
    std::vector<std::string> texts;
    u8 state;
  };
  const Case cases[] = {
      {"the label over two texts", {"first", "second"}, MCC_REPORT_M},
      {"the label over the second text", {"", "second"}, MCC_REPORT_M},
      {"the label alone", {}, MCC_REPORT_S},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_REPORT_MORE, REPORTTYPE_SAVE, 2, 0, kLabelError), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      for (const std::string& t : c.texts) lk3_2WriteEditBuffer(t.c_str());
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, c.state);
      EXPECT_EQ(ReportType, REPORTTYPE_SAVE);
      // A save report sends the start of 133 alone, without the stop request that comes before it
      // for an information report.
      EXPECT_EQ(Melodies(), (Mel{"133"}));
      // The refused key sounds 86 and leaves the report up; the end key after it sounds 62 and
      // ends the report at once, without any wait for its two seconds.
      look_rig::PostKey(KBD_KEY_OK);  // no ending key
      EXPECT_EQ(Melodies(), (Mel{"86"}));
      look_rig::PostKey(KBD_KEY_END);
      EXPECT_EQ(Melodies(), (Mel{"62"}));
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(ReportType, REPORTTYPE_NONE);
    });
  }
}

TEST(LookConfirm, TheKeyThatPassesTheMaskGoesOnAndOthersAreRefused) {
  // The last argument is the mask of accepted keys: bit 8 lets the first soft key through, while
  // the send key is outside it.
  static const t_mcc chain[] = {Op(MCC_CONFIRM, 5, 24, 44, kLabelError, nullptr, 1u << 8), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    // Called for its side effect: it discards the melodies of the confirmation's start, so the
    // next check sees the key's tone alone.
    Melodies();
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(Melodies(), (Mel{"86"}));
    EXPECT_FALSE(Marked(1));
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_EQ(Melodies(), (Mel{"62"}));
    EXPECT_TRUE(Marked(1));
  });
}

// The display light's request to the cyclic process: active then dim time (ms, low octet first).
V MainLight(u32 active, u32 dim) {
  V v;
  // Gives eight octets, four for each time. For example 60000 is 0xEA60 and goes out as 60 EA 00
  // 00, and 5000 is 0x1388 and goes out as 88 13 00 00.
  for (u32 f : {active, dim})
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<u8>(f >> (8 * k)));
  return v;
}
// Returns the bodies in sending order and, like Melodies(), uses up the messages of all other
// kinds along the way.
std::vector<V> LightRequests() {
  std::vector<V> v;
  for (const auto& m : look_rig::TakeSent())
    if (m.to == PROCESS_CYC && m.op == MOBI_CYC_ACTIVE_MAINLIGHT_REQ) v.push_back(m.body);
  return v;
}

TEST(LookReport, AReportOverACallWithANotificationLightsTheDisplayForTheSettingsTimes) {
  constexpr u32 kCallNotification = 1u << 6;
  struct Case {
    const char* what;
    u32 flags;
    u16 browser;
    u8 low_battery;
    bool sos;
    // The whole list is compared, so a row with one entry allows exactly one request and the empty
    // row allows none.
    std::vector<V> light;
  };
  // Light setting 2 (60 s), dimming setting 1 (5 s).
  const Case cases[] = {
      {"in a call with a notification", FL_INCALL | kCallNotification, 0, 0, false, {MainLight(60000, 5000)}},
      {"the browser up", FL_INCALL | kCallNotification, 2, 0, false, {MainLight(60000, 60000)}},
      {"the battery low without a charger", FL_INCALL | kCallNotification, 0, 1, false, {MainLight(0, 60000)}},
      {"an SOS message run", FL_INCALL | kCallNotification, 0, 0, true, {MainLight(0, 0xFFFFFC18)}},
      {"in a call without a notification", FL_INCALL, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_REPORT_MORE, REPORTTYPE_SAVE, 2, 0, kLabelError), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      const u8 light = gv_backlight, dim = gv_dim;  // the settings' light times, put back at the end
      gv_backlight = 2, gv_dim = 1;
      v_din_LcdState = 1, v_din_LcdlightOn = 1;  // the light is on: only the call's rule asks for it
      FolderCloseId = 0;                         // the folder open (the reports read 1 as closed)
      gs_look.v_flag |= c.flags;
      mbl_wap_state.v_state = c.browser;  // the browser's state as its application would leave it
      v_hen_LowBat_LcdControl = c.low_battery;
      gv_SmsSosActivate = c.sos;
      // An SOS run needs the function activated and the execution mark set; both follow the case's
      // one switch.
      gv_SmsSosExecute = c.sos ? 1 : 0;
      Start(chain);
      // No text was written to the edit buffer, so the instruction for more texts comes up in the
      // single-label state.
      EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
      EXPECT_EQ(LightRequests(), c.light);
      // Takes the call and the notification out again, so that the next case does not begin in a
      // call.
      gs_look.v_flag &= ~c.flags;
      FolderCloseId = 1;
      mbl_wap_state = {0, 0};
      v_hen_LowBat_LcdControl = 0;
      gv_SmsSosActivate = false;
      gv_SmsSosExecute = 0;
      gv_backlight = light, gv_dim = dim;
    });
  }
}

// "Earphone not detected" (label 3195) stops the FM radio's marks; a low-battery report lights the
// display while the battery's low mark is set.
TEST(LookReport, TheEarphoneAndLowBatteryReportsActOnTheRadioAndTheLight) {
  struct Case {
    const char* what;
    u8 type;
    u16 label;
    u8 low_battery;
    // True when the report must clear both of the radio's marks, which are set to 1 before it
    // starts.
    bool radio_off;
    size_t lights;
  };
  const Case cases[] = {
      {"no earphone", REPORTTYPE_WARNING, 3195, 0, true, 0},
      {"another warning", REPORTTYPE_WARNING, kLabelError, 0, false, 0},
      {"low battery, marked", REPORTTYPE_LOW_BATTERY, kLabelError, 1, false, 1},
      {"low battery, not marked", REPORTTYPE_LOW_BATTERY, kLabelError, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static t_mcc chain[3];
    chain[0] = Op(MCC_REPORT, c.type, 2, 0, c.label);
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([&c] {
      v_din_LcdState = 1, v_din_LcdlightOn = 1;  // the light is on: only the low battery asks for it
      FolderCloseId = 0;                         // the folder open (the light reads 1 as closed)
      gv_FmTempOff = gv_FmRadioStatus = 1;
      gv_LowBattery = c.low_battery;
      Start(chain);
      EXPECT_EQ(gv_FmTempOff == 0 && gv_FmRadioStatus == 0, c.radio_off);
      EXPECT_EQ(LightRequests().size(), c.lights);
      gv_FmTempOff = gv_FmRadioStatus = 0;
      gv_LowBattery = 0;
      FolderCloseId = 1;
    });
  }
}

TEST(LookReport, TheBatteryFieldLeavesTheReportWhileTheLowBatteryIsReported) {
  for (bool reported : {true, false}) {
    SCOPED_TRACE(reported);
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_LOW_BATTERY, 2, 0, kLabelError), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([reported] {
      // The chain is the same in both rounds; this flag alone decides whether the battery field's
      // message leaves the report up or resets it and goes to the root machine.
      if (reported) gs_look.v_flag |= FL_LOW_BATTERY_REPORTED;
      Start(chain);
      g_stages.trace.clear();
      look_rig::Post(APPI_PAP_BAT_FIELD_STATUS_IND, {}, 41);
      EXPECT_EQ(gs_look.s_me.v_State, reported ? MCC_REPORT_S : MCC_ZERO_S);
      EXPECT_EQ(Rooted(), !reported);
      gs_look.v_flag &= ~FL_LOW_BATTERY_REPORTED;
      look_rig::TakeSent();
    });
  }
}

TEST(LookReport, TheReportsTimeOutWakesAFolderClosedDisplayFromItsSleep) {
  for (u8 folder : {u8{1}, u8{0}}) {
    SCOPED_TRACE(int(folder));
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_INFO, 2, 0, kLabelError), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([folder] {
      Start(chain);
      // The folder and the sleep state are set once the report is already up, so a change of the
      // sleep state comes from the time-out and not from the report's start.
      FolderCloseId = folder;  // 1: closed
      gv_SleepState = 1;
      look_rig::Wait(217);
      EXPECT_TRUE(Marked(1));
      // With the folder closed the time-out takes the sleep state from 1 to 0; with it open the 1
      // has to stay.
      EXPECT_EQ(gv_SleepState, folder == 1 ? 0 : 1);
      FolderCloseId = 1;
      gv_SleepState = 0;
      look_rig::TakeSent();
    });
  }
}

TEST(LookConfirm, TheInfraredConfirmationAndTheBrowsersMelodyDecideWhatAnInterruptionKeeps) {
  enum Irda : u8 { kNone, kInConfirm };
  struct Case {
    const char* what;
    u16 op;
    u8 irda;
    // Either melody mark makes a call or an alarm drop the confirmation, but only together with
    // browser state 2; a mark with state 0, or state 2 without a mark, keeps it.
    u8 melody, pre_melody;
    u16 browser;
    // True when the confirmation is on the screen again after the interruption, false when the
    // interruption has dropped it for good.
    bool confirmation_stored;
  };
  // (A confirmation stored by the reset comes back at once: the machine is idle and no call is up.)
  const Case cases[] = {
      {"an infrared object during the exchange's question", MAPI_IRMC_INBOX_OBJECT_IND, kInConfirm, 0, 0, 0, false},
      {"an infrared object otherwise", MAPI_IRMC_INBOX_OBJECT_IND, kNone, 0, 0, 0, true},
      {"a call's end during the exchange's question", APPI_CALL_ASYNC_DISCONNECT_IND, kInConfirm, 0, 0, 0, true},
      {"a call over the browser's melody", APPI_CALL_USER_ALERT_IND, kNone, 1, 0, 2, false},
      {"an alarm over the browser's pre-listening", MOBI_CLK_ALARM_EVENT_IND, kNone, 0, 1, 2, false},
      {"a call with the browser's melody but the browser not up", APPI_CALL_USER_ALERT_IND, kNone, 1, 0, 0, true},
      {"a call without a browser melody", APPI_CALL_USER_ALERT_IND, kNone, 0, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_CONFIRM, 5, 24, 25, kLabelError, nullptr, 1u << 8), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      g_stages.engine_contexts = true;
      lkapps_stub_SetIrda(0, 0, c.irda == kInConfirm ? 1 : 0);
      gv_IsNowPlayingMelody = c.melody, gv_IsNowPlayingPreMelody = c.pre_melody;
      mbl_wap_state.v_state = c.browser;  // the browser's state as its application would leave it
      Start(chain);
      // The later comparison of the state means something only if the confirmation was up to begin
      // with, so a failure leaves the lambda here.
      ASSERT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
      g_stages.trace.clear();
      look_rig::Post(c.op, {}, 12);
      // The interruption reaches the root machine in all the cases; what differs is whether the
      // confirmation returns afterwards, which the state check decides.
      EXPECT_TRUE(Rooted());
      EXPECT_EQ(gs_look.s_me.v_State == MCC_CONFIRM_S, c.confirmation_stored);
      lkapps_stub_SetIrda(0, 0, 0);
      gv_IsNowPlayingMelody = gv_IsNowPlayingPreMelody = 0;
      mbl_wap_state = {0, 0};
      look_rig::TakeSent();
    });
  }
}

}  // namespace
