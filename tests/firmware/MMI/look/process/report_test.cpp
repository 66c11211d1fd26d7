// The report and confirmation instructions: the melodies of the report types,
// the report's time-out and the replay after it, the interruptions a report
// holds back, the key-lock report's unlock by star and the SOS message by
// three presses of the clear key, the confirmation's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "hmel.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk3ebuf.h"
#include "lk8wid.h"
#include "lkapps.h"
#include "look_rig.h"
#include "script_ops.h"
#include "net.h"
#include "rtkconf.h"
#include "sms.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

constexpr u16 kLabelError = 686;  // an error text

void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
}
bool Rooted() { return std::find(g_stages.trace.begin(), g_stages.trace.end(), "root") != g_stages.trace.end(); }

// The melody requests since the last call: started ids, and "stop <type>" for the stops.
std::vector<std::string> Melodies() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<std::string> v;
  for (const auto& s : look_rig::TakeSent()) {
    if (s.to != PROCESS_MEL) continue;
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
    static t_mcc chain[3];
    chain[0] = Op(MCC_REPORT, c.type, 2, 0, c.label);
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
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    // 2 s on the screen's time-out: ((2000 x 1000) / 4615) / 2 + 1 = 217 ticks.
    look_rig::Wait(210);
    EXPECT_FALSE(Marked(1));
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
    chain[0] = Op(MCC_REPORT, REPORTTYPE_INFO, 2, 0, kLabelError, nullptr, a5);
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([a5] {
      g_stages.engine_queue = true;
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, a5 == 4 ? 0 : 4);
      g_stages.trace.clear();
      look_rig::Post(APPI_CALL_USER_ALERT_IND, {}, 12);
      if (a5 == 4) {
        // Held: the report stays; the call alert reaches the root machine after it.
        EXPECT_FALSE(Rooted());
        EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
        look_rig::Wait(217);
        EXPECT_TRUE(Marked(1));
        EXPECT_TRUE(Rooted());
      } else {
        // The report is dropped and the call screen takes over.
        EXPECT_TRUE(Rooted());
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
    gv_MultiPageSoundOn = 1;
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
    EXPECT_EQ(gs_look.s_me.v_KeyFilter, 771);
    EXPECT_EQ(Melodies(), (Mel{"133"}));
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);  // the second page
    EXPECT_EQ(Melodies(), (Mel{"62"}));              // the key's tone only
  });
}

TEST(LookReport, StarUnlocksATypeThirteenKeyLockReport) {
  struct Case {
    const char* what;
    u8 key, digit;
    const t_mcc* chain;
  };
  const Case cases[] = {
      {"star unlocks", KBD_KEY_DIGIT, 11, mcc_lk_Popup_keypad_Unlocked},
      {"another digit shows the invalid-key report", KBD_KEY_DIGIT, 5, mcc_lk_keylocked_Invalid_Key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE1, 2, 0, kLabelError), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      gv_act_manual_keylock = true;
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
      look_rig::PostKey(c.key, 0, c.digit);
      EXPECT_EQ(gs_look.s_me.p_mcc, c.chain);
      if (c.digit == 11) {
        EXPECT_FALSE(gv_act_manual_keylock);
        EXPECT_EQ(ReportType, REPORTTYPE_NONE);
      }
      look_rig::TakeSent();
    });
  }
}

TEST(LookReport, ThreeClearKeysSendTheSosMessageOnlyWhenRegistered) {
  for (u8 reg : {u8{2}, u8{1}}) {
    SCOPED_TRACE(int(reg));
    static const t_mcc chain[] = {Op(MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE2, 10, 0, kLabelError), Op(MCC_GETKEY)};
    look_rig::Run([reg] {
      gv_SmsSosActivate = true;
      gv_SmsSosExecute = 0;
      gv_RegState = reg;
      Start(chain);
      look_rig::PostKey(KBD_KEY_CLEAR);
      look_rig::PostKey(KBD_KEY_CLEAR);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_REPORT_S);
      EXPECT_EQ(gv_SosKeyTimes, reg == 2 ? 2 : 0);
      look_rig::PostKey(KBD_KEY_CLEAR);
      if (reg == 2) {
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
      EXPECT_EQ(Melodies(), (Mel{"133"}));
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
  static const t_mcc chain[] = {Op(MCC_CONFIRM, 5, 24, 44, kLabelError, nullptr, 1u << 8), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    Melodies();
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(Melodies(), (Mel{"86"}));
    EXPECT_FALSE(Marked(1));
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_EQ(Melodies(), (Mel{"62"}));
    EXPECT_TRUE(Marked(1));
  });
}

}  // namespace
