// The routing stage's named rules, one row each: the message posted with the
// marks the rule reads, the chains the rule starts on the scratch machine, its
// answer (consumed or passed on), whether the running screen comes back byte
// for byte or the scratch machine takes over, and what the rule leaves in the
// marks and records it writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "din0init.h"
#include "hcl.h"
#include "hfd2pro.h"
#include "mis.h"
#include "ed0if.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk2wait.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk9idle.h"
#include "lkapps.h"
#include "lkroutapp.h"
#include "look_rig.h"
#include "net.h"
#include "rtkconf.h"
#include "script_ops.h"
#include "settings.h"
#include "spvneti.h"

namespace {
// The keypad lock mode the settings store keeps (setting 39: 0 manual, 1 automatic), byte 75 of
// the phone settings block.
void SetKeyLockMode(u8 vp_Mode) {
  u8* phone = hfd2_30ReadBlockNameInRamImage(0x0F09);
  ASSERT_NE(phone, nullptr);
  phone[75] = vp_Mode;
}

using look_rig::g_stages;
using look_rig::V;
using script_ops::Op;
using Chains = std::vector<const t_mcc*>;

constexpr u8 kSupervisor = 30;
constexpr u16 kAllKeys = 0xFFFF;
const t_mcc kKeyScreen[] = {Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};

// The running screen after the routing: kept byte for byte, taken over by the
// scratch machine, or put back and run on by the rule's chain.
enum Screen { kKept, kTakenOver, kPutBackAndRun };

struct Rule {
  const char* name;
  u16 op;
  V body;
  std::function<void()> setup;  // the marks the rule reads (after the screen is up)
  u8 answer;                    // 1 consumed, 2 passed on
  Chains chains;                // started on the scratch machine, in order
  Screen screen;
  std::function<void()> check;   // what the rule wrote
  bool idle = false;             // no screen running
  std::function<V()> make = {};  // builds the body inside the run (from what the handset holds then)
};

V Body(std::size_t n, std::initializer_list<std::pair<std::size_t, u8>> bytes = {}) {
  V b(n, 0);
  for (const auto& [at, v] : bytes) b[at] = v;
  return b;
}
V Pattern(std::size_t n) {
  V b(n);
  for (std::size_t i = 0; i < n; i++) b[i] = static_cast<u8>(i * 7 + 1);
  return b;
}

// Runs each row over a running key screen (or the idle machine) in the
// operational root state with the look's own routing.
void RunRules(const std::vector<Rule>& rules) {
  for (const Rule& c : rules) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      g_stages.engine_rout = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      if (!c.idle) {
        look_rig::Arm(kKeyScreen);
        look_rig::Post(0x3FF8, {}, kSupervisor);
        ASSERT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
        lk3_2WriteEditBuffer("abc");
      }
      look_rig::TakeSent();
      if (c.setup) c.setup();
      static t_me before;
      std::memcpy(&before, &gs_look.s_me, sizeof before);
      bool same = false, texts = false;
      u8 state = 0xFF;
      Chains ran;
      g_stages.after_rout = [&] {
        same = std::memcmp(&before, &gs_look.s_me, sizeof before) == 0 &&
               (c.idle || look_rig::EditTexts(1) == std::vector<std::string>{"abc"});
        state = gs_look.s_me.v_State;
        texts = look_rig::EditTexts(1) == std::vector<std::string>{"abc"};
        ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount);
      };
      look_rig::Post(c.op, c.make ? c.make() : c.body, kSupervisor);
      EXPECT_EQ(g_stages.rout_answer, c.answer);
      EXPECT_EQ(ran, c.chains);
      switch (c.screen) {
        case kKept:
          EXPECT_TRUE(same) << "the running screen changed under the routing";
          break;
        case kTakenOver:
          EXPECT_EQ(state, MCC_ZERO_S) << "the scratch machine did not take over";
          break;
        case kPutBackAndRun:
          // The chain ran on the interrupted screen, which had its edit buffer back.
          EXPECT_TRUE(texts) << "the interrupted screen was not put back";
          break;
      }
      if (c.check) c.check();
      look_rig::TakeSent();
      look_rig::TakeTones();
      gs_look.v_flag &= ~(FL_KEYLOCK | FL_INCALL);
    });
  }
}

// Sent short messages: the mobile tracker's count and retries, the SOS
// messages' recipients.
TEST(LookRoutRules, ShortMessagesSent) {
  RunRules({
      {"tracker message sent",
       0x2709,
       {},
       [] { gv_TrackerSending = 1, gv_TrackerCounter = 2; },
       1,
       {},
       kKept,
       [] {
         EXPECT_EQ(gv_TrackerCounter, 1);
         EXPECT_EQ(gv_TrackerSending, 0);
       }},
      {"nothing of ours sent", 0x2709, {}, [] { gv_TrackerSending = 0, gv_SosSending = 0; }, 2, {}, kKept, {}},
      {"SOS sent, next recipient with a number",
       0x2709,
       {},
       [] {
         gv_SosSending = 1, gv_SosSendTimes = 1, gv_SosSendCount = 0, gv_SosRecipient = 0;
         std::memset(ga_SosRecipients, 0, sizeof ga_SosRecipients);
         std::strcpy(ga_SosRecipients[0], "111");
         std::strcpy(ga_SosRecipients[2], "333");
       },
       1,
       {mcc_sms_sos_send_msg},
       kKept,
       [] {
         EXPECT_EQ(gv_SosRecipient, 2);
         EXPECT_EQ(gv_SosSending, 1);
       }},
      {"SOS sent twice to one recipient",
       0x2709,
       {},
       [] { gv_SosSending = 1, gv_SosSendTimes = 2, gv_SosSendCount = 0, gv_SosRecipient = 0; },
       1,
       {mcc_sms_sos_send_msg},
       kKept,
       [] { EXPECT_EQ(gv_SosRecipient, 0); }},
      {"SOS failed at the last recipient",
       0x270A,
       {},
       [] {
         gv_SosSending = 1, gv_SosSendTimes = 1, gv_SosSendCount = 0, gv_SosRecipient = 4;
         std::memset(ga_SosRecipients, 0, sizeof ga_SosRecipients);
       },
       1,
       {},
       kKept,
       [] { EXPECT_EQ(gv_SosSending, 0); }},
      {"tracker message failed the tenth time",
       0x270A,
       {},
       [] { gv_TrackerSending = 1, gv_TrackerCounter = 3, gv_TrackerRetry = 9; },
       1,
       {},
       kKept,
       [] {
         EXPECT_EQ(gv_TrackerCounter, 0);
         look_rig::Wait(13002);  // the retry timer runs out (consumed by the routing)
         EXPECT_EQ(g_stages.rout_answer, 1);
       }},
  });
}

// The PC link's message-store requests: the fixed part copied from a body that
// holds it, a shorter one answered with the module's error.
TEST(LookRoutRules, PcLinkStoreRequests) {
  static const V read = Pattern(20), save_short = Pattern(100), lox = Pattern(30);
  RunRules({
      {"read a message",
       0x7560,
       read,
       [] { std::memset(DspExecCmgrReq, 0, sizeof DspExecCmgrReq); },
       1,
       {mcc_sms_exec_cmgr_req},
       kKept,
       [] { EXPECT_EQ(V(DspExecCmgrReq, DspExecCmgrReq + 20), read); }},
      {"save a message cut short",
       0x7568,
       save_short,
       [] { std::memset(DspExecCmgwReq, 0xEE, sizeof DspExecCmgwReq); },
       1,
       {mcc_sms_exec_req_err},
       kKept,
       [] { EXPECT_EQ(V(DspExecCmgwReq, DspExecCmgwReq + 276), V(276, 0xEE)); }},
      {"delete a message without a body", 0x7570, {}, {}, 1, {mcc_sms_exec_req_err}, kKept, {}},
      {"message list", 0x7558, Pattern(16), {}, 1, {mcc_sms_read_cmgr_req}, kKept, {}},
      {"phonebook entry read (16 of 30 bytes)",
       0x2A70,
       lox,
       {},
       1,
       {mcc_dir_exec_loxr_req},
       kKept,
       [] { EXPECT_EQ(V(DspExecLoxrReq, DspExecLoxrReq + 16), V(lox.begin(), lox.begin() + 16)); }},
      {"phonebook entry delete cut short", 0x2A78, Pattern(15), {}, 1, {mcc_dir_exec_req_err}, kKept, {}},
      {"phonebook text", 0x2A88, {}, {}, 1, {mcc_dir_exec_loxt_req}, kKept, {}},
      {"phonebook read", 0x2A68, {}, {}, 1, {mcc_dir_read_loxr_req}, kKept, {}},
  });
}

// A new card: the tracker's count, the call timers, and the voice mailbox
// number block 0x0F6C rewritten from its default copy 0x0F6D unless the card
// is a CPHS phase card.
TEST(LookRoutRules, ANewCardRewritesTheVoiceMailboxNumber) {
  struct Case {
    const char* name;
    u8 cphs;
    u8 default_first;  // first byte of block 0x0F6D
    bool copied;       // 0x0F6C from 0x0F6D (else all 0xFF, or untouched for CPHS)
  } cases[] = {
      {"default copy with a number", 0, 0x31, true},
      {"default copy empty (0)", 0, 0x00, false},
      {"default copy empty (0xFF)", 0, 0xFF, false},
      {"CPHS card", 1, 0x31, false},
  };
  for (const Case& k : cases) {
    RunRules({{k.name,
               0x2213,
               {},
               [&k] {
                 gv_TrackerOn = 1, gv_ImsiChanged = 1, gv_TrackerMsgNumber = 3, gv_TrackerCounter = 0;
                 gv_CphsPhaseCard = k.cphs;
                 u8* def = hfd2_30ReadBlockNameInRamImage(0x0F6D);
                 u8* mbn = hfd2_30ReadBlockNameInRamImage(0x0F6C);
                 for (int i = 0; i < 68; i++) def[i] = static_cast<u8>(0x40 + i), mbn[i] = 0x55;
                 def[0] = k.default_first;
               },
               1,
               {mcc_acc_new_sim_card_in_ind, mcc_aoc_calltimer_reset},
               kKept,
               [&k] {
                 EXPECT_EQ(gv_TrackerCounter, 3);
                 const u8* def = hfd2_30ReadBlockNameInRamImage(0x0F6D);
                 const u8* mbn = hfd2_30ReadBlockNameInRamImage(0x0F6C);
                 V want = k.cphs ? V(68, 0x55) : k.copied ? V(def, def + 68) : V(68, 0xFF);
                 EXPECT_EQ(V(mbn, mbn + 68), want);
               }}});
  }
}

// The status application: battery, start and switch-off marks, folder and
// loudspeaker.
TEST(LookRoutRules, StatusIndications) {
  RunRules({
      {"battery field, battery fine",
       0x290B,
       Body(24),
       [] { gs_look.v_flag &= ~(1u << 7); },
       1,
       {mcc_pap_bat_field_status_ind},
       kKept,
       {}},
      {"battery low with the test menu refreshing",
       0x290B,
       Body(24),
       [] { gs_look.v_flag |= (1u << 7) | FL_TEST_MENU; },
       2,
       {mcc_pap_bat_field_status_ind, mcc_ed_mat_stop_refresh},
       kKept,
       [] { gs_look.v_flag &= ~((1u << 7) | FL_TEST_MENU); }},
      {"battery field at a charger start, byte 19 = 1",
       0x290B,
       Body(24, {{19, 1}}),
       [] { gv_ChargerStart = 1; },
       1,
       {mcc_pap_bat_field_status_ind},
       kPutBackAndRun,
       [] { gv_ChargerStart = 0; }},
      {"battery field while switching off",
       0x290B,
       Body(24),
       [] { gs_look.v_flag |= FL_SWITCH_OFF; },
       1,
       {},
       kKept,
       [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
      {"the browser's data context up: its icon", 0x395B, {}, nullptr, 1, {mcc_wap_pdp_act_icon_on_ind}, kKept, {}},
      {"the browser's data context down", 0x3963, {}, nullptr, 2, {mcc_wap_pdp_act_icon_off_ind}, kKept, {}},
      {"start finished", 0x2263, {}, [] { gv_InitFinished = 0; }, 1, {}, kKept, [] { EXPECT_EQ(gv_InitFinished, 1); }},
      {"card initialisation finished",
       0x2273,
       {},
       [] { gv_SimInitFinished = 0; },
       1,
       {},
       kKept,
       [] { EXPECT_EQ(gv_SimInitFinished, 1); }},
      {"folder opened",
       0x2913,
       {},
       [] { FolderCloseId = 0, gv_idle_inout = 0; },
       1,
       {mcc_pap_device_in, mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] { EXPECT_EQ(gv_idle_inout, 1); }},
      {"folder closed",
       0x2913,
       {},
       [] { FolderCloseId = 1; },
       1,
       {mcc_pap_device_in, mcc_backlight_turnoff},
       kKept,
       [] { FolderCloseId = 1; }},
      {"folder closed during an alerting call",
       0x2913,
       {},
       [] { FolderCloseId = 1, gv_SpeechCallState = 1; },
       1,
       {mcc_pap_device_in},
       kKept,
       [] { FolderCloseId = 1, gv_SpeechCallState = 0; }},
      {"loudspeaker in a call",
       0x2913,
       {},
       [] {
         FolderCloseId = 0;
         gv_LoudSpeaker1 = 1, gv_LoudSpeaker2 = 1, gv_LoudSpeakerAfterConnect = 0;
         gs_look.v_flag |= FL_INCALL;
       },
       1,
       {mcc_pap_device_in, mcc_set_key_pressed_check_backlight_on, mcc_call_update_mo_mt_call_softkey},
       kTakenOver,
       [] {
         EXPECT_EQ(gv_LoudSpeakerAfterConnect, 1);
         gv_LoudSpeaker1 = gv_LoudSpeaker2 = 0;
       }},
  });
}

TEST(LookRoutRules, NetworkAndSupplementaryServices) {
  RunRules({
      {"registration start", 0x2C1B, {}, {}, 1, {mcc_net_registration_start_ind}, kKept, {}},
      {"registration", 0x2C0B, {}, [] { gv_NetManualSearch = 0; }, 1, {mcc_net_registration_ind}, kKept, {}},
      {"registration after a manual search",
       0x2C0B,
       {},
       [] { gv_NetManualSearch = 1, gv_idle_inout = 0; },
       2,
       {mcc_net_registration_ind},
       kKept,
       [] {
         EXPECT_EQ(gv_NetManualSearch, 0);
         EXPECT_EQ(gv_idle_inout, 1);
       }},
      {"no registration seen before",
       0x2C13,
       {},
       [] { gs_look.v_flag2 |= 1u << 7; },
       1,
       {mcc_net_check_no_reg_ind},
       kKept,
       [] { EXPECT_EQ(gs_look.v_flag2 & (1u << 7), 0u); }},
      {"no registration", 0x2C13, {}, {}, 2, {mcc_net_check_no_reg_ind, mcc_net_no_registration_ind_first}, kKept, {}},
      {"no registration over a class-0 message",
       0x2C13,
       {},
       [] { gs_look.v_flag |= FL_CLASS0_SMS; },
       2,
       {mcc_net_check_no_reg_ind, mcc_net_no_registration_ind_first},
       kTakenOver,
       [] { gs_look.v_flag &= ~FL_CLASS0_SMS; }},
      {"no registration while switching off",
       0x2C13,
       {},
       [] { gs_look.v_flag |= FL_SWITCH_OFF; },
       2,
       {},
       kKept,
       [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
      {"GPRS availability", 0x2C63, {}, {}, 1, {mcc_net_gprs_availability_ind}, kKept, {}},
      {"registration answer for a call",
       0x2B01,
       {},
       [] { gs_look.v_flag |= 1u << 11; },
       1,
       {mcc_ss_registration_rsp_ss_for_call},
       kKept,
       [] { gs_look.v_flag &= ~(1u << 11); }},
      {"interrogation answer", 0x2B21, {}, {}, 2, {}, kKept, {}},
      {"USSD send error off its screen", 0x2B32, {}, {}, 2, {}, kKept, {}},
      {"USSD session complete", 0x2B83, {}, {}, 2, {mcc_ss_mt_ussd_ip}, kKept, {}},
      {"USSD", 0x2B43, {}, {}, 2, {}, kKept, {}},
      {"USSD notice", 0x2B4B, {}, {}, 2, {mcc_ss_unstructured_notify_ind}, kKept, {}},
      {"USSD notice in the browser",
       0x2B4B,
       {},
       [] { gs_look.v_State = MMI_STATE_WAP; },
       1,
       {mcc_ss_unstructured_notify_rjt},
       kKept,
       {}},
  });
}

// The idle screen's "Searching": asked at the idle screen by a registration that starts while none
// is held and by a key let go there, not over a running screen nor while registered; the
// registration ends the search display.
TEST(LookRoutRules, TheSearchDisplayIsAskedAtTheIdleScreen) {
  const auto unregistered = [] {
    gv_RegState = 0, gv_Count_NoRegi_IND = 0, gv_AutomaticSelectStatus = 0, idle_search_disp = 0;
  };
  const auto asked = [] { EXPECT_EQ(idle_search_disp, 1); };
  const auto not_asked = [] { EXPECT_EQ(idle_search_disp, 0); };
  const V release = {0, 0, 0, 0, 0, 0};
  RunRules({
      {"registration start at idle",
       0x2C1B,
       Body(sizeof(t_spn_AppiRegistrationStartInd)),
       unregistered,
       1,
       {mcc_net_registration_start_ind},
       kKept,
       asked,
       true},
      {"registration start with the radio off",
       0x2C1B,
       Body(sizeof(t_spn_AppiRegistrationStartInd), {{offsetof(t_spn_AppiRegistrationStartInd, v_RegState), 254}}),
       unregistered,
       1,
       {mcc_net_registration_start_ind},
       kKept,
       not_asked,
       true},
      {"registration start over a screen",
       0x2C1B,
       {},
       unregistered,
       1,
       {mcc_net_registration_start_ind},
       kKept,
       not_asked},
      {"registration start while registered",
       0x2C1B,
       {},
       [] { gv_RegState = 2, idle_search_disp = 0; },
       1,
       {mcc_net_registration_start_ind},
       kKept,
       not_asked,
       true},
      {"key released at idle", 0x3763, release, unregistered, 1, {mcc_ed_key_released_ind}, kKept, asked, true},
      {"key released over a screen", 0x3763, release, unregistered, 1, {mcc_ed_key_released_ind}, kKept, not_asked},
      {"registration",
       0x2C0B,
       {},
       [] { gv_NetManualSearch = 0, idle_search_disp = 1; },
       1,
       {mcc_net_registration_ind},
       kKept,
       not_asked,
       true},
  });
  gv_RegState = 0;
}

TEST(LookRoutRules, CallProgress) {
  auto in_call = [] { gs_look.v_flag |= FL_INCALL; };
  RunRules({
      {"set-up of an outgoing call", 0x2D83, {}, {}, 2, {mcc_call_mo_setup_ind_pre_process}, kKept, {}},
      {"proceeding in a call", 0x2D7B, {}, in_call, 1, {mcc_call_mo_proceed_ind}, kKept, {}},
      {"proceeding without a call", 0x2D7B, {}, {}, 1, {}, kKept, {}},
      {"progress without a call", 0x2D6B, {}, {}, 1, {}, kKept, {}},
      {"progress in a call", 0x2D6B, {}, in_call, 2, {mcc_generate_connection_tone}, kKept, {}},
      {"alerting", 0x2D63, {}, {}, 2, {mcc_call_mo_alert_ind_check}, kKept, {}},
      {"alerting in the browser", 0x2D63, {}, [] { gs_look.v_State = MMI_STATE_WAP; }, 2, {}, kKept, {}},
      {"connected in a call",
       0x2D73,
       {},
       [] { gs_look.v_flag |= FL_INCALL, gv_CallAppId = 0; },
       2,
       {mcc_call_mo_connect_ind_precheck, mcc_call_mo_connect_ind_check, mcc_aoc_outgoing_call_start,
        mcc_outgoing_call_dtmf},
       kKept,
       {}},
      {"the browser's call connected",
       0x2D73,
       {},
       [] { gv_CallAppId = 2; },
       2,
       {mcc_call_mo_connect_ind_precheck, mcc_call_mo_connect_ind_wap},
       kKept,
       [] { gv_CallAppId = 0; }},
      {"notification", 0x2D93, {}, {}, 1, {mcc_call_notification_ind}, kKept, {}},
      {"disconnect answer in a call", 0x2D39, {}, in_call, 2, {}, kKept, {}},
      {"disconnect answer without a call", 0x2D3A, {}, {}, 1, {}, kKept, {}},
      {"disconnected in redial mode",
       0x2D3B,
       {},
       [] { gs_look.v_flag |= FL_AUTOREDIAL, gv_DataCallCheck = 1; },
       2,
       {mcc_call_exit_redialmode},
       kKept,
       [] {
         EXPECT_EQ(gv_DataCallCheck, 0);
         gs_look.v_flag &= ~FL_AUTOREDIAL;
       }},
      {"dropped while alerting",
       0x2DF3,
       {},
       [] { gs_look.v_flag |= FL_INCALL, gv_SpeechCallState = 1; },
       2,
       {},
       kTakenOver,
       [] { gv_SpeechCallState = 0; }},
      {"dropped while switching off",
       0x2DF3,
       {},
       [] { gs_look.v_flag |= FL_SWITCH_OFF; },
       1,
       {mcc_call_async_disconnect_ind_switchoff},
       kKept,
       [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
      {"data call ended",
       0x2DEB,
       {},
       [] { gv_DataCallCheck = 1; },
       1,
       {},
       kKept,
       [] { EXPECT_EQ(gv_DataCallCheck, 0); }},
      {"AT link connected", 0x3403, {}, {}, 2, {}, kKept, {}},
      {"AT link permission", 0x3463, {}, {}, 1, {mcc_at_get_permission_rsp}, kKept, {}},
      {"PDP icon on", 0x3473, {}, {}, 1, {mcc_at_pdp_act_icon_on_ind}, kKept, {}},
      {"PDP icon off", 0x347B, {}, {}, 2, {mcc_at_pdp_act_icon_off_ind}, kKept, {}},
      {"infrared object", 0x4F13, {}, [] { gv_IrmcState = 0; }, 2, {mcc_smtp_irmc_inbox_object_ind_rout}, kKept, {}},
      {"infrared object in a call", 0x4F13, {}, in_call, 1, {}, kKept, {}},
  });
}

TEST(LookRoutRules, SimToolkitSessions) {
  auto locked = [] { gs_look.v_flag |= FL_KEYLOCK; };
  auto session = [] { gs_look.v_flag |= FL_STK_SESSION_ACTIVE; };
  RunRules({
      {"set-up call with the key lock", 0x361B, {}, locked, 1, {mcc_st_setup_call_ind_keypad_locked}, kKept, {}},
      {"get input", 0x3643, {}, {}, 2, {}, kKept, {}},
      {"get inkey over a cell broadcast",
       0x3633,
       {},
       [] { gs_look.v_flag |= FL_CB_NEW; },
       2,
       {},
       kTakenOver,
       [] { gs_look.v_flag &= ~FL_CB_NEW; }},
      {"display text with the key lock",
       0x362B,
       {},
       locked,
       1,
       {mcc_st_check_display_text_ind_keypad_locked},
       kKept,
       {}},
      {"display text in the browser",
       0x362B,
       {},
       [] { gs_look.v_State = MMI_STATE_WAP; },
       1,
       {mcc_st_tr_screen_busy},
       kKept,
       {}},
      {"display text over a screen", 0x362B, {}, {}, 1, {mcc_st_check_display_text_ind}, kKept, {}},
      {"display text over a screen, bit 19",
       0x362B,
       {},
       [] { gs_look.v_flag |= 1u << 19; },
       2,
       {mcc_st_check_display_text_ind},
       kKept,
       [] { gs_look.v_flag &= ~(1u << 19); }},
      {"display text on the idle screen", 0x362B, {}, {}, 2, {}, kKept, {}, true},
      {"play tone", 0x3653, {}, {}, 2, {}, kKept, {}},
      {"menu selection answered", 0x3649, Body(16, {{12, 1}}), {}, 1, {}, kKept, {}},
      {"menu selection", 0x3649, Body(16), {}, 2, {}, kKept, {}},
      {"refresh answer", 0x3699, {}, {}, 1, {mcc_st_check_stk_for_refresh2}, kKept, {}},
      {"end of session off a request wait", 0x36A3, {}, {}, 2, {}, kKept, {}},
      {"end of session in WAIT",
       0x36A3,
       {},
       [] { gs_look.v_State = MMI_STATE_WAIT; },
       1,
       {mcc_st_end_session_ind},
       kKept,
       {}},
      {"message sent in a session",
       0x36D9,
       {},
       session,
       2,
       {mcc_st_send_sm_cnf_report_rsp},
       kKept,
       [] { gs_look.v_flag &= ~FL_STK_SESSION_ACTIVE; }},
      {"message failed without a session", 0x36DA, {}, {}, 1, {}, kKept, {}},
      {"SS failed in a session",
       0x36E2,
       {},
       session,
       2,
       {mcc_st_send_ss_err_report_rsp},
       kKept,
       [] { gs_look.v_flag &= ~FL_STK_SESSION_ACTIVE; }},
      {"launch browser", 0x6F23, {}, {}, 1, {mcc_st_check_launch_browser_ind}, kKept, {}},
  });
}

// The editor process's echoes and end, the SOS call of the AT link.
TEST(LookRoutRules, EditorEchoes) {
  RunRules({
      {"echo after a stop was sent",
       0x370B,
       Body(20),
       [] { gs_look.v_flag |= 1u << 24; },
       1,
       {},
       kKept,
       [] { gs_look.v_flag &= ~(1u << 24); }},
      {"echo while SOS messages go",
       0x370B,
       Body(20),
       [] { gv_SosSending = 1; },
       1,
       {},
       kKept,
       [] { gv_SosSending = 0; }},
      {"echo with no editor started",
       0x370B,
       Body(20),
       [] { gv_EditorStarted = 0, gv_EditorIsPrefix = 0, g_stages.state_place = 0; },
       1,
       {},
       kTakenOver,
       {}},
      {"echo of the dialling-prefix editor",
       0x370B,
       Body(20),
       [] { gv_EditorStarted = 0, gv_EditorIsPrefix = 1; },
       1,
       {},
       kKept,
       [] { gv_EditorIsPrefix = 0; }},
      {"echo of an editor the screen did not open",
       0x370B,
       Body(20),
       [] { gv_EditorStarted = 1; },
       1,
       {},
       kTakenOver,
       [] { gv_EditorStarted = 0; }},
      {"echo of the phonebook search",
       0x370B,
       Body(20),
       [] { gv_EditorStarted = 1, gv_EditorIsPbSearch = 1; },
       2,
       {mcc_ed_editor_echo_ind},
       kKept,
       [] { gv_EditorStarted = gv_EditorIsPbSearch = 0; }},
      {"editor ended",
       0x3711,
       {},
       [] { gs_look.v_flag |= 1u << 24; },
       1,
       {},
       kKept,
       [] { EXPECT_EQ(gs_look.v_flag & (1u << 24), 0u); }},
      {"SOS call of the AT link", 0x780B, {}, {}, 1, {mcc_acc_sos_at}, kKept, {}},
  });
}

// The clock's set-up answer: the packed date and time (year x 16 + month at
// offset 8; day x 2048 + hour x 64 + minute at offset 10).
TEST(LookRoutRules, TheClockAnswerGivesTheDateAndTime) {
  const u16 ym = 2004 * 16 + 7, dt = 9 * 2048 + 13 * 64 + 5;
  RunRules({{"set-up answer",
             0x2101,
             Body(12, {{8, ym & 0xFF}, {9, ym >> 8}, {10, dt & 0xFF}, {11, dt >> 8}}),
             [] { gs_lk_ClockNow = t_lk_ClockNow{}; },
             1,
             {},
             kKept,
             [] {
               EXPECT_EQ(gs_lk_ClockNow.v_Year, 2004);
               EXPECT_EQ(gs_lk_ClockNow.v_Month, 7);
               EXPECT_EQ(gs_lk_ClockNow.v_Day, 9);
               EXPECT_EQ(gs_lk_ClockNow.v_Hour, 13);
               EXPECT_EQ(gs_lk_ClockNow.v_Minute, 5);
               EXPECT_EQ(gs_lk_ClockNow.v_Weekday, 5);  // 9 July 2004 was a Friday
             }},
            {"set-up answer cut short",
             0x2101,
             Body(10),
             [] { gs_lk_ClockNow = t_lk_ClockNow{}; },
             1,
             {},
             kKept,
             [] { EXPECT_EQ(gs_lk_ClockNow.v_Valid, 0); }},
            {"date answer", MOBI_CLK_TIME_DATE_CNF, {}, {}, 1, {}, kKept, {}},
            {"minute", 0x211B, {}, [] { AnimationTimerId = 0; }, 2, {}, kKept, {}},
            {"minute under the call animation",
             0x211B,
             {},
             [] { AnimationTimerId = 17; },
             1,
             {},
             kKept,
             [] { AnimationTimerId = 0; }},
            {"minute while switching off",
             0x211B,
             {},
             [] { gs_look.v_flag |= FL_SWITCH_OFF; },
             1,
             {},
             kKept,
             [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }}});
}

// The clock's alarm event: its alarm record (the mode, the index within its group, the date and
// time), as the clock handler sends it.
V AlarmBody(u8 vp_Mode, u8 vp_Index, u16 vp_Year, u8 vp_Month, u8 vp_Day, u8 vp_Hour, u8 vp_Minute) {
  RTC_Alarm_t a{};
  a.date.year = vp_Year, a.date.month = vp_Month, a.date.day = vp_Day;
  a.time.hrs = vp_Hour, a.time.mins = vp_Minute;
  a.enable = 1, a.state = 1, a.mode = vp_Mode, a.descIndex = vp_Index;
  const auto* p = reinterpret_cast<const u8*>(&a);
  return V(p, p + sizeof a);
}

// The alarm: an alarm whose time is not the clock's is consumed silently; one
// that is passes on to the alarm screen. The kind is the clock record's mode, the alarm its index.
// The snooze alarm (3) takes its time from the record's date and time and adds one to the snooze
// count of block 0x196E; the others take the stored alarm's time on the clock's date, and
// alarm 0 starts the count again at 1. Kind 2 writes a stored alarm back
// with its first byte cleared.
TEST(LookRoutRules, AlarmsAgainstTheClock) {
  struct Case {
    const char* name;
    u8 kind, alarm;
    bool now;  // the alarm's time is the clock's
    u8 answer;
    u8 snooze;  // block 0x196E's first byte afterwards (from 4)
  } cases[] = {
      {"snooze alarm at another time", 1, 3, false, 1, 5},
      {"snooze alarm now", 1, 3, true, 2, 5},
      {"alarm 0 now, kind 2", 2, 0, true, 2, 1},
      {"alarm 1 at another time", 1, 1, false, 1, 4},
      {"alarm 2 now, kind 0 (no snooze)", 0, 2, true, 2, 4},
  };
  for (const Case& k : cases) {
    auto clock = [] {
      t_ClkDateTime now{};
      RtcGetTimeAndDate(&now);
      return now;
    };
    RunRules({{k.name,
               0x213B,
               {},
               [&k, clock] {
                 hfd2_30ReadBlockNameInRamImage(0x196E)[0] = 4;
                 const t_ClkDateTime now = clock();
                 u8 rec[LK_ALARM_RECORD] = {1, 1};
                 // The alarm's Time_t from byte 2: seconds, minutes, hours, 24-hour form.
                 rec[3] = now.v_Minute;
                 rec[4] = k.now ? now.v_Hour : static_cast<u8>((now.v_Hour + 1) % 24);
                 HEE_WriteAlarm(rec, k.alarm);
                 // Without a snooze kind the alarm's time is not taken again: the one the
                 // organiser keeps is compared (here the clock's minute, or an hour later).
                 ga_AlarmTime[0] = static_cast<u8>(now.v_Year), ga_AlarmTime[1] = now.v_Month,
                 ga_AlarmTime[2] = now.v_Date, ga_AlarmTime[3] = rec[4], ga_AlarmTime[4] = now.v_Minute;
               },
               k.answer,
               {},
               kKept,
               [&k] {
                 EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x196E)[0], k.snooze);
                 EXPECT_EQ(DspAlarmOut.Index, k.alarm);
                 // The organiser's store keeps the alarms 0 to 2; the snooze alarm (3) is none of them.
                 if (k.alarm != 3) {
                   u8 rec[LK_ALARM_RECORD];
                   HEE_ReadAlarm(rec, k.alarm);
                   EXPECT_EQ(rec[0], k.kind == 2 ? 0 : 1);
                 }
               },
               false,
               [&k, clock] {
                 const t_ClkDateTime now = clock();
                 return AlarmBody(k.kind, k.alarm, static_cast<u16>(2000 + now.v_Year), now.v_Month, now.v_Date,
                                  k.now ? now.v_Hour : static_cast<u8>((now.v_Hour + 1) % 24), now.v_Minute);
               }}});
  }
}

// While switching off the alarm is consumed; a body without the alarm number,
// or with the number of no alarm the organiser keeps (0 to 3), rings nothing.
TEST(LookRoutRules, AlarmsThatDoNotRing) {
  RunRules({{"switching off",
             0x213B,
             AlarmBody(1, 0, 2026, 12, 20, 7, 0),
             [] { gs_look.v_flag |= FL_SWITCH_OFF; },
             1,
             {},
             kKept,
             [] { gs_look.v_flag &= ~FL_SWITCH_OFF; }},
            {"cut short", 0x213B, V(20, 0), {}, 1, {}, kKept, {}},
            {"no such alarm",
             0x213B,
             AlarmBody(1, 200, 2026, 12, 20, 7, 0),
             [] { DspAlarmOut.Index = 9; },
             1,
             {},
             kKept,
             [] { EXPECT_EQ(DspAlarmOut.Index, 9); }}});
}

TEST(LookRoutRules, LightEarJackSerialLinkAndTestMenu) {
  RunRules({
      {"light with the automatic key lock, idle",
       0x0AAB,
       {},
       [] { SetKeyLockMode(1); },
       2,
       {mcc_lk_noaction_timer_keypad_lock},
       kKept,
       [] { SetKeyLockMode(0); },
       true},
      {"light with the automatic key lock over a screen",
       0x0AAB,
       {},
       [] { SetKeyLockMode(1); },
       1,
       {},
       kKept,
       [] { SetKeyLockMode(0); }},
      {"light outside the operational state",
       0x0AAB,
       {},
       [] { SetKeyLockMode(1), gs_look.v_State = MMI_STATE_WAIT; },
       1,
       {},
       kKept,
       [] { SetKeyLockMode(0); },
       true},
      {"headset out with the radio on",
       0x0BA3,
       {},
       [] { gv_FmPower_onoff = 1, gv_FmTempOff = 1; },
       2,
       {},
       kKept,
       [] {
         EXPECT_EQ(gv_FmPower_onoff, 0);
         EXPECT_EQ(gv_FmPowerOffReport, 1);
         EXPECT_EQ(gv_FmTempOff, 0);
       }},
      {"wake key",
       0x1F09,
       {},
       [] { Flip_On_Off_Flag = 1; },  // the folder detector's mark: open
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] {
         // The main light of the wake-up, then the settings' light of a key press (10 s of light and
         // 5 s of dimming, the settings' defaults), both to the cyclic process.
         const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
         ASSERT_EQ(sent.size(), 2u);
         for (const look_rig::Sent& m : sent) {
           EXPECT_EQ(m.to, PROCESS_CYC);
           EXPECT_EQ(m.op, 0x0910);
         }
         EXPECT_EQ(sent[1].body, (V{0x10, 0x27, 0, 0, 0x88, 0x13, 0, 0}));
         Flip_On_Off_Flag = 0;
       }},
      // At the start the settings light nothing before the greeting, unless the charger started the handset.
      {"wake key at the start before the greeting",
       0x1F09,
       {},
       [] { gs_look.v_State = MMI_STATE_INIT, gv_GreetingStep = 0; },
       1,
       {},
       kKept,
       [] { gv_GreetingStep = 3; }},
      {"wake key during the greeting",
       0x1F09,
       {},
       [] { gs_look.v_State = MMI_STATE_WAIT, gv_GreetingStep = 2; },
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] { gv_GreetingStep = 3; }},
      {"wake key at a charger start",
       0x1F09,
       {},
       [] { gs_look.v_State = MMI_STATE_INIT, gv_GreetingStep = 0, gv_ChargerStart = 1; },
       1,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] { gv_GreetingStep = 3, gv_ChargerStart = 0; }},
      {"wake key after the greeting at the start",
       0x1F09,
       {},
       [] { gs_look.v_State = MMI_STATE_INIT; },
       1,
       {},
       kKept,
       {}},
      {"wake key after the alarm's power-on, clock not set",
       0x1F09,
       {},
       [] { gv_OrgAutoPowerOn = 1, gv_OrgClockNotInit = 1; },
       1,
       {},
       kKept,
       [] {
         EXPECT_TRUE(look_rig::TakeSent().empty());
         gv_OrgAutoPowerOn = gv_OrgClockNotInit = 0;
       }},
      {"link device outside the infrared client", MOBI_MIS_DEVICE_CONNECTED_IND, {}, {}, 1, {}, kKept, {}},
      {"link deactivated", MOBI_MIS_DESACTIVATE_IND, {}, {}, 1, {mcc_smtp_mis_desactivate_ind}, kKept, {}},
      {"test-menu text",
       0x3D00,
       {},
       {},
       2,
       {mcc_set_key_pressed_check_backlight_on, mcc_ed_mat_action_ovr_rsp},
       kKept,
       {}},
      {"test-menu refreshed text, refresh off", 0x3D01, {}, {}, 2, {mcc_ed_mat_stop_refresh}, kKept, {}},
      {"test-menu refreshed text, refresh on",
       0x3D01,
       {},
       [] { gs_look.v_flag |= FL_TEST_MENU; },
       2,
       {mcc_set_key_pressed_check_backlight_on, mcc_ed_mat_action_ok_ind},
       kKept,
       [] { gs_look.v_flag &= ~FL_TEST_MENU; }},
      {"test-menu answer",
       0x3D0A,
       {},
       {},
       2,
       {mcc_set_key_pressed_check_backlight_on, mcc_ed_mat_action_nofresh_rsp},
       kKept,
       {}},
  });
}

// The PC synchronisation: the PC-loading mark for 326 ticks; with the browser
// idle (state 5) a running screen ends, otherwise the browser is deactivated.
TEST(LookRoutRules, PcSynchronisation) {
  RunRules({
      {"browser idle, a screen running",
       0x7803,
       {},
       [] { gv_WapBrowserState = 5, gv_PcLoading = 0; },
       1,
       {mcc_ss_unstructured_rjt},
       kTakenOver,
       [] {
         EXPECT_EQ(gv_PcLoading, 1);
         look_rig::TakeSent();
         look_rig::Wait(326);
         EXPECT_EQ(gv_PcLoading, 0);
       }},
      {"browser idle, idle screen", 0x7803, {}, [] { gv_WapBrowserState = 5; }, 1, {}, kKept, {}, true},
      {"browser busy", 0x7803, {}, [] { gv_WapBrowserState = 4; }, 1, {}, kKept, {}},
      {"browser running",
       0x7803,
       {},
       [] { gv_WapBrowserState = 0; },
       1,
       {mcc_wap_deactivate_browser_for_pc_sync, mcc_wap_state_operation},
       kKept,
       {}},
  });
}

// The queue's slots holding a message of the operation type.
int Queued(u16 vp_Op) {
  int n = 0;
  for (const t_StoredMsgInfo& m : a_StoredMsgInfoTable)
    if (m.s_mes.v_Inparam != nullptr && m.s_mes.v_OperationType == vp_Op) n++;
  return n;
}

// The cell-broadcast home-zone update, the browser controller's start answer
// and alert, and the infrared exchange's abort. The alert follows the folder
// (light off closed, on open); over a running screen it waits in the queue.
TEST(LookRoutRules, HomeZoneBrowserAndInfrared) {
  const u16 kHomeZone = 0x3323, kBrowserInit = 0x7901, kBrowserAlert = 0x3843, kIrdaAbort = 0x4F3B;
  RunRules({
      {"home-zone update",
       kHomeZone,
       {},
       [] { gv_CbIdleUpdate = 0; },
       1,
       {mcc_sms_cb_HZ_processing},
       kKept,
       [] { EXPECT_EQ(gv_CbIdleUpdate, 1); }},
      {"browser controller started", kBrowserInit, {}, nullptr, 1, {mcc_wap_wctr_init_hser_rsp}, kKept, {}},
      {"browser controller started, idle", kBrowserInit, {}, nullptr, 1, {mcc_wap_wctr_init_hser_rsp}, kKept, {}, true},
      {"infrared abort, no exchange", kIrdaAbort, V(16, 0), [] { gv_IrmcState = 0x0FFF; }, 1, {}, kKept, {}},
      {"infrared abort during an exchange",
       kIrdaAbort,
       V(16, 0),
       [] { gv_IrmcState = 0x1080; },
       2,
       {},
       kKept,
       [] { gv_IrmcState = 0; }},
      {"browser alert, folder closed, a screen running",
       kBrowserAlert,
       {},
       [] { FolderCloseId = 1; },
       1,
       {mcc_backlight_turnoff},
       kKept,
       [] {
         EXPECT_EQ(FolderCloseId, 1);
         EXPECT_EQ(Queued(0x3843), 1);
         lk5_3DeleteAllStoredMsg();
       }},
      {"browser alert, folder open, idle",
       kBrowserAlert,
       {},
       [] { FolderCloseId = 0; },
       2,
       {mcc_set_key_pressed_check_backlight_on},
       kKept,
       [] {
         EXPECT_EQ(FolderCloseId, 0);
         EXPECT_EQ(Queued(0x3843), 0);
         FolderCloseId = 1;
       },
       true},
  });
}

// The browser's alert kept while a screen runs comes back once the screen has
// ended: the controller's messages wait in the queue while a screen runs. A
// screen that takes the queue's indications at once (an alert from another
// process) gets it then, not stored again: it would come back at once and the
// dispatch never end.
TEST(LookRoutRules, TheKeptBrowserAlertComesBackOnce) {
  for (bool from_controller : {true, false}) {
    SCOPED_TRACE(from_controller);
    look_rig::Run([from_controller] {
      g_stages.engine_rout = true;
      g_stages.engine_queue = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      look_rig::Arm(kKeyScreen);
      look_rig::Post(0x3FF8, {}, kSupervisor);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
      int routed = 0;
      g_stages.after_rout = [&routed] {
        for (u8 i = 0; i < gv_lk_RoutChainCount; i++) routed += ga_lk_RoutChains[i] == mcc_backlight_turnoff;
      };
      look_rig::Post(0x3843, {}, from_controller ? u8{PROCESS_WCTR} : kSupervisor);
      if (from_controller) {
        EXPECT_EQ(Queued(0x3843), 1);
        look_rig::PostKey(KBD_KEY_OK);
        EXPECT_EQ(Queued(0x3843), 1) << "replayed over the running screen";
        EXPECT_EQ(routed, 1);
        look_rig::PostKey(KBD_KEY_OK);  // the screen ends: the alert reaches the idle machine
        EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      }
      EXPECT_EQ(routed, 2);
      EXPECT_EQ(Queued(0x3843), 0);
      look_rig::TakeSent();
      look_rig::TakeTones();
    });
  }
}

}  // namespace
