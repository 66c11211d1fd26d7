// The root machine of the user interface: which chain an unsolicited
// confirmation, error, indication or idle key opens in each root state, the
// browser suspended first in its state, a foreign call kept for after the
// suspension, the end key's one notice per press, the key-lock and failure
// variants of the key map, and the chain the idle hook picks.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "hfd2pro.h"
#include "call.h"
#include "call_rig.h"
#include "hmel.h"
#include "cal6chain.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk5msg.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "hauif.h"
#include "henif.h"
#include "lk2edit.h"
#include "lk9ind.h"
#include "lk9util.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lkpap.h"
#include "lkroutapp.h"
#include "look_rig.h"
#include "mg4_steer.h"
#include "net.h"
#include "rtkconf.h"
#include "wnet_stub.h"

namespace {
// Answering a call by opening the folder as the settings store keeps it (setting 37, the active
// folder: bits 31 to 30 of the settings block's first word).
void SetAnswerByOpening(u8 vp_On) {
  u8* settings = hfd2_30ReadBlockNameInRamImage(0x0F05);
  ASSERT_NE(settings, nullptr);
  settings[0] = static_cast<u8>((settings[0] & 0x3F) | (vp_On & 3) << 6);
}

using look_rig::g_stages;

// Chain names by address, for readable failures.
const std::map<const t_mcc*, std::string>& Names() {
  static const std::map<const t_mcc*, std::string> names = {
#define LK_CHAIN(name) {name, #name},
#include "lkchains.def"
#undef LK_CHAIN
      {mcc_ed_dial_prep, "mcc_ed_dial_prep"},
      // The key lock's reports wait at their first instruction.
      {mcc_lk_keylocked_valid_Key, "mcc_lk_keylocked_valid_Key"},
      {mcc_lk_keylocked_Invalid_Key, "mcc_lk_keylocked_Invalid_Key"},
  };
  return names;
}
std::string Name(const t_mcc* p) {
  if (p == nullptr) return "none";
  // The engine's own idle chain and the state-changing stand-ins run to their end at once.
  if (p >= mcc_lk_idle_screen && p < mcc_lk_idle_screen + LK_IDLE_CHAIN_LENGTH) return "mcc_lk_idle_screen";
  // The dialler waits on its editor, its soft keys drawn.
  if (p == mcc_ed_dial_prep + 1) return "mcc_ed_dial_prep";
  // The main menu waits on its items.
  if (p >= mcc_lk_main_menu && p < mcc_lk_main_menu + LK_MAIN_MENU_CHAIN_LENGTH) return "mcc_lk_main_menu";
#define LK_STATE_CHAIN(name, state) \
  if (p >= name && p < name + 2) return #name;
#include "lkstates.def"
#undef LK_STATE_CHAIN
  // The call chains (cal6::NAME, which the engine's slot NAME hands over to) run on to
  // their exit, or to the chain they hand over to; the
  // organiser stand-in's alarm chain waits on its alarm screen.
  static const std::pair<const t_mcc*, const char*> calls[] = {
      {lkapp_org_alarm_event_ind, "mcc_org_alarm_event_ind"},
      {cal6::mcc_call_setup_ind, "mcc_call_setup_ind"},
      {cal6::mcc_call_user_alert_ind, "mcc_call_user_alert_ind"},
      {cal6::mcc_call_back_to_call, "mcc_call_back_to_call"},
      {cal6::mcc_call_async_disconnect_ind, "mcc_call_async_disconnect_ind"},
      {cal6::mcc_call_disconnect_ind, "mcc_call_disconnect_ind"},
      {cal6::mcc_call_accept_incoming_screen, "mcc_call_accept_incoming_screen"},
      {cal6::mcc_call_mo_proceed_ind, "mcc_call_mo_proceed_ind"},
      {cal6::mcc_call_mo_connect_ind, "mcc_call_mo_connect_ind"},
  };
  for (const auto& [chain, name] : calls) {
    const t_mcc* end = chain;
    while (end->v_ctrl_code != MCC_EXIT && end->v_ctrl_code != MCC_TRANSF) ++end;
    if (p >= chain && p <= end) return name;
  }
  auto it = Names().find(p);
  return it != Names().end() ? it->second : "?";
}

// The root machine is the look's own; the chain the last dispatch started is
// where the machine stopped (each chain ends at its first instruction).
void Begin(u8 state) {
  g_stages.on_root = [] { lk1_3root_fsm(); };
  gs_look.v_State = state;
}
std::string Started(u16 op, const look_rig::V& body = {}) {
  gs_look.s_me.p_mcc = nullptr;
  look_rig::Post(op, body, 12);
  return Name(gs_look.s_me.p_mcc);
}
std::string Key(u8 key, u8 press = 0, u8 digit = 0) {
  gs_look.s_me.p_mcc = nullptr;
  look_rig::PostKey(key, press, digit);
  return Name(gs_look.s_me.p_mcc);
}

constexpr u16 MOBI_CLK_EVENT = 0x211B, MOBI_CLK_ALARM_EVENT = 0x213B, APPI_SMS_STATUS_MSG_LIST = 0x2783,
              APPI_NET_SERVICES = 0x2C6B, APPI_CALL_ANSWER = 0x2D03, APPI_CALL_MO_PROCEED = 0x2D7B,
              APPI_CALL_COST = 0x2D2B, APPI_SS_UNSTRUCTURED = 0x2B43, APPI_CALL_DISCONNECT_CNF = 0x2D39,
              APPI_CALL_MO_SETUP_CNF = 0x2D81, APPI_CALL_DISCONNECT_ERR = 0x2D3A, HACD_EAR_JACK_OFF = 0x0BA3,
              APPI_CALL_SETUP = 0x2DBB, APPI_ACC_SIM_CARD_IN = 0x220B, PC_SYNC = 0x7803, UNLISTED_IND = 0x3FF3,
              APPI_CALL_USER_ALERT = 0x2DDB, APPI_SS_ACTIVATION_ERR = 0x2B12;
constexpr u8 INIT = MMI_STATE_INIT, WAIT = MMI_STATE_WAIT, OPER = MMI_STATE_OPERATIONAL, FAIL = MMI_STATE_FAILURE,
             WAP = MMI_STATE_WAP;

TEST(LookRoot, EventTablesPerState) {
  const struct {
    u8 state;
    u16 op;
    const char* chain;
  } cases[] = {
      {INIT, MOBI_CLK_EVENT, "mcc_pap_show_bat_low"},
      {WAIT, MOBI_CLK_EVENT, "mcc_pap_show_bat_low"},
      {FAIL, MOBI_CLK_EVENT, "mcc_pap_show_bat_low"},
      {OPER, MOBI_CLK_EVENT, "mcc_set_clock_event_ind"},
      {WAP, MOBI_CLK_EVENT, "mcc_set_clock_event_ind"},
      {INIT, MOBI_CLK_ALARM_EVENT, "mcc_org_alarm_by_autopower"},
      {OPER, MOBI_CLK_ALARM_EVENT, "mcc_org_alarm_event_ind"},
      {WAP, MOBI_CLK_ALARM_EVENT, "mcc_org_alarm_event_ind"},  // after the browser's suspension
      {WAIT, MOBI_CLK_ALARM_EVENT, "none"},
      {FAIL, MOBI_CLK_ALARM_EVENT, "none"},
      {INIT, APPI_ACC_SIM_CARD_IN, "mcc_acc_sim_card_in_ind"},
      {FAIL, APPI_ACC_SIM_CARD_IN, "mcc_acc_sim_card_in_ind"},
      {WAIT, APPI_ACC_SIM_CARD_IN, "none"},
      {OPER, APPI_SMS_STATUS_MSG_LIST, "none"},           // a row without a chain ends the search
      {OPER, APPI_NET_SERVICES, "mcc_net_services_ind"},  // from the table without a screen
      {OPER, APPI_CALL_ANSWER, "mcc_call_answer_ind_at"},
      {WAP, APPI_CALL_ANSWER, "mcc_call_data_ind"},
      {OPER, APPI_CALL_MO_PROCEED, "mcc_call_mo_proceed_ind"},
      {WAP, APPI_CALL_MO_PROCEED, "none"},
      {OPER, APPI_CALL_COST, "mcc_aoc_call_cost_ind"},
      {WAP, APPI_CALL_COST, "none"},
      {OPER, APPI_SS_UNSTRUCTURED, "mcc_ss_unstructured_ind"},
      {WAP, APPI_SS_UNSTRUCTURED, "none"},
      {WAP, HACD_EAR_JACK_OFF, "mcc_fm_radio_onoff_for_wap"},
      {OPER, PC_SYNC, "mcc_lk_pc_sync"},
      {OPER, UNLISTED_IND, "none"},
      {INIT, UNLISTED_IND, "none"},
      {WAP, UNLISTED_IND, "none"},
      // Answers: the states 1 to 4 share their tables, the browser's state has its own.
      {INIT, APPI_CALL_DISCONNECT_CNF, "mcc_call_disconnect_rsp"},
      {OPER, APPI_CALL_DISCONNECT_CNF, "mcc_call_disconnect_rsp"},
      {WAP, APPI_CALL_DISCONNECT_CNF, "mcc_call_disconnect_rsp_wap"},
      {OPER, APPI_CALL_MO_SETUP_CNF, "mcc_call_mo_setup_rsp"},
      {WAP, APPI_CALL_MO_SETUP_CNF, "mcc_wap_suspend_browser"},  // no chain of its own: the suspension alone
      {FAIL, APPI_CALL_DISCONNECT_ERR, "mcc_call_disconnect_rsp"},
      {WAP, APPI_SS_ACTIVATION_ERR, "mcc_ss_activation_rsp_wap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " op 0x" << std::hex << c.op);
    look_rig::Run([&c] {
      Begin(c.state);
      EXPECT_EQ(Started(c.op), c.chain);
      // The organiser stand-in's alarm chain shows its screen, which asks for the display light.
      if (c.op == MOBI_CLK_ALARM_EVENT) look_rig::TakeSent();
    });
  }
}

TEST(LookRoot, AnErrorChainFindsTheErrorMessage) {
  look_rig::Run([] {
    Begin(OPER);
    gv_ErrParamPointer = nullptr;
    EXPECT_EQ(Started(APPI_CALL_DISCONNECT_ERR, {0x10, 0x22}), "mcc_call_disconnect_rsp");
    ASSERT_NE(gv_ErrParamPointer, nullptr);
    EXPECT_EQ(static_cast<t_MsgHeader*>(gv_ErrParamPointer)->v_OperationType, APPI_CALL_DISCONNECT_ERR);
  });
}

TEST(LookRoot, AForeignCallInTheBrowsersStateWaitsForTheSuspension) {
  look_rig::Run([] {
    Begin(WAP);
    // The browser's own (data) call: its chain over the browser.
    EXPECT_EQ(Started(APPI_CALL_SETUP), "mcc_call_setup_ind");
    // A speech call: the browser is suspended first and the indication kept for the replay.
    call_rig::PutCalls(1u << 4);
    EXPECT_EQ(Started(APPI_CALL_SETUP), "mcc_wap_suspend_browser_bsrp");
    bool kept = false;
    for (const auto& s : a_StoredMsgInfoTable)
      kept |= s.s_mes.v_Inparam != nullptr && s.s_mes.v_OperationType == APPI_CALL_SETUP;
    EXPECT_TRUE(kept);
    lk5_3DeleteAllStoredMsg();
    call_rig::Clear();
  });
}

// The suspension leaves the browser's state, so that the kept call event, replayed from the look's
// own queue, is the operational state's: it opens the call's chain once and is not kept again (a
// suspension that left the root state in the browser's kept and replayed it without end, the look
// never waiting again).
TEST(LookRoot, AForeignCallReplayedAfterTheSuspensionIsHandledOnce) {
  constexpr u16 APPI_CALL_MO_SETUP = 0x2D83;
  look_rig::Run([] {
    Begin(WAP);
    g_stages.engine_queue = true;
    int roots = 0;
    g_stages.on_root = [&roots] {
      ++roots;
      lk1_3root_fsm();
    };
    call_rig::PutCalls(1u << 4);
    gs_look.s_me.p_mcc = nullptr;
    look_rig::Post(APPI_CALL_MO_SETUP, {}, 12);
    EXPECT_EQ(gs_look.v_State, OPER);
    EXPECT_EQ(Name(gs_look.s_me.p_mcc), "mcc_call_mo_setup_ind");
    EXPECT_EQ(roots, 2);  // the indication, then its replay
    for (const auto& m : a_StoredMsgInfoTable) EXPECT_EQ(m.s_mes.v_Inparam, nullptr);
    call_rig::Clear();
  });
}

// The key tones asked for and the key-lock reports to the environment manager (1 on, 0 off); the
// melody stops and the messages to process vp_AlsoTo (when not 0) are let through, any other fails
// the test.
struct Sounds {
  std::vector<int> tones, keylock;
};
Sounds TakeSounds(u8 vp_AlsoTo = 0, u8 vp_AndTo = 0) {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  Sounds out;
  for (const auto& m : look_rig::TakeSent()) {
    if (m.to == PROCESS_MEL && !m.body.empty() && m.body[0] == MEL_CMD_STOP)
      continue;  // a report stops the melodies playing (the radio is off)
    else if (m.to == PROCESS_MEL && m.body.size() >= kFile + 2)
      out.tones.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
    else if (m.to == PROCESS_ENV && !m.body.empty())
      out.keylock.push_back(m.body[0]);
    else if (vp_AlsoTo != 0 && (m.to == vp_AlsoTo || m.to == vp_AndTo))
      continue;
    else
      ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to);
  }
  return out;
}

constexpr u32 kMissed = 1u << 16, kNewSms = 1u << 30, kSimFull = 1u << 2, kSmsFull = 1u << 3;

TEST(LookRoot, TheEndKeyClearsOneNoticePerPress) {
  look_rig::Run([] {
    Begin(OPER);
    gs_look.v_flag |= kMissed | kNewSms;
    gs_look.v_flag2 |= kSmsFull | kSimFull;
    EXPECT_EQ(Key(KBD_KEY_END), "none");
    EXPECT_EQ(gs_look.v_flag & (kMissed | kNewSms), kNewSms);  // the missed call first
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
    EXPECT_EQ(Key(KBD_KEY_END), "none");
    EXPECT_EQ(gs_look.v_flag & (kMissed | kNewSms), 0u);  // then the messages, with their notices
    EXPECT_EQ(gs_look.v_flag2 & (kSmsFull | kSimFull), 0u);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
    gv_idle_inout = 1;
    EXPECT_EQ(Key(KBD_KEY_END), "none");  // nothing left to clear
    EXPECT_EQ(gv_idle_inout, 0);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
  });
}

TEST(LookRoot, IdleKeyMap) {
  const struct {
    const char* name;
    u8 key, press, digit;
    u32 flags;
    const char* chain;
    std::vector<int> tones;
    const char* text;    // the edit buffer's first text, when the chain gets one
    bool draws = false;  // the chain draws its screen (the display's refreshes beside the tone)
  } cases[] = {
      {"digit", KBD_KEY_DIGIT, 0, 5, 0, "mcc_ed_dial_prep", {95}, "5"},
      {"digit 0", KBD_KEY_DIGIT, 0, 10, 0, "mcc_ed_dial_prep", {100}, "0"},
      {"send", KBD_KEY_SEND, 0, 0, 0, "mcc_dir_cl_before_get_buffer", {62}, nullptr},
      {"ear", KBD_KEY_EAR, 0, 0, 0, "mcc_dir_cl_before_get_buffer", {62}, nullptr},
      {"long ear", KBD_KEY_EAR, 1, 0, 0, "none", {86}, nullptr},
      {"menu key", KBD_KEY_SOFTKEY1, 0, 0, 0, "mcc_lk_main_menu", {62}, nullptr, true},
      {"phonebook", KBD_KEY_SOFTKEY2, 0, 0, 0, "mcc_dir_set_main_menu", {62}, nullptr},
      {"missed calls", KBD_KEY_SOFTKEY2, 0, 0, kMissed, "mcc_lk_dir_mcl_consult", {62}, nullptr},
      {"new messages", KBD_KEY_SOFTKEY2, 0, 0, kNewSms, "mcc_lk_sms_new_consult", {62}, nullptr},
      {"internet key", KBD_KEY_INT, 0, 0, 0, "mcc_wap_last_page", {62}, nullptr},
      {"left", KBD_KEY_LEFT, 0, 0, 0, "mcc_sms_chk_privacy_menu_send", {62}, nullptr},
      {"right", KBD_KEY_RIGHT, 0, 0, 0, "mcc_fm_main_menu", {62}, nullptr},
      {"up", KBD_KEY_UP, 0, 0, 0, "mcc_set_key_vol_up", {}, nullptr},
      {"down", KBD_KEY_DOWN, 0, 0, 0, "mcc_set_key_vol_down", {}, nullptr},
      {"long cancel", KBD_KEY_CANCEL, 1, 0, 0, "mcc_org_flag_init", {62}, nullptr},
      {"cancel", KBD_KEY_CANCEL, 0, 0, 0, "none", {}, nullptr},
      {"clear", KBD_KEY_CLEAR, 0, 0, 0, "none", {86}, nullptr},
      {"star", KBD_KEY_STAR, 0, 0, 0, "none", {86}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(OPER);
      FolderCloseId = 0;  // the folder open: the side keys set the volume
      gs_look.v_flag |= c.flags;
      EXPECT_EQ(Key(c.key, c.press, c.digit), c.chain);
      if (c.draws) {
        // The key tones, and the screen's refreshes to the display process.
        EXPECT_EQ(TakeSounds(PROCESS_HSC).tones, c.tones);
      } else if (std::string(c.chain) == "mcc_ed_dial_prep") {
        // The key tone, and the dialler's editor asked of the editor process.
        EXPECT_EQ(TakeSounds(PROCESS_EDP).tones, c.tones);
      } else {
        EXPECT_EQ(look_rig::TakeTones(), c.tones);
      }
      if (c.text != nullptr) {
        EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{c.text});
      }
      EXPECT_EQ(gs_look.v_flag & c.flags, 0u);  // the notice opened is cleared
    });
  }
}

TEST(LookRoot, WithTheKeyLockOnlyTheMenuKeyAndAShortEarKeyDoSomethingElse) {
  const struct {
    const char* name;
    u8 key, press, digit;
    const char* chain;
    std::vector<int> tones;
    bool unlocked;
  } cases[] = {
      {"menu key", KBD_KEY_SOFTKEY1, 0, 0, "mcc_lk_keylocked_valid_Key", {}, false},
      {"ear", KBD_KEY_EAR, 0, 0, "mcc_dir_cl_before_get_buffer", {62}, true},
      {"long ear", KBD_KEY_EAR, 1, 0, "none", {86}, false},
      {"digit", KBD_KEY_DIGIT, 0, 1, "mcc_lk_keylocked_Invalid_Key", {}, false},
      {"send", KBD_KEY_SEND, 0, 0, "mcc_lk_keylocked_Invalid_Key", {}, false},
      {"end", KBD_KEY_END, 0, 0, "mcc_lk_keylocked_Invalid_Key", {}, false},
      {"phonebook", KBD_KEY_SOFTKEY2, 0, 0, "mcc_lk_keylocked_Invalid_Key", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(OPER);
      gs_look.v_flag |= FL_KEYLOCK;
      gv_KeylockReturn = 0;
      EXPECT_EQ(Key(c.key, c.press, c.digit), c.chain);
      // The unlocking ear key also lights the display (the settings' key-press light, to the cyclic process);
      // the key-lock reports are drawn (the display's refreshes).
      const Sounds s = TakeSounds(PROCESS_CYC, PROCESS_HSC);
      EXPECT_EQ(s.tones, c.tones);
      EXPECT_EQ(s.keylock, c.unlocked ? std::vector<int>{0} : std::vector<int>{});
      EXPECT_EQ((gs_look.v_flag & FL_KEYLOCK) == 0, c.unlocked);
      EXPECT_EQ(gv_KeylockReturn, c.unlocked ? 4 : 0);  // the lock comes back on the idle screen
    });
  }
}

TEST(LookRoot, InTheFailureStateOnlyTheEmergencyDiallerOpens) {
  const struct {
    const char* name;
    u8 key, digit;
    const char* chain;
    std::vector<int> tones;
  } cases[] = {
      {"digit 1", KBD_KEY_DIGIT, 1, "mcc_ed_sos_dial_prep", {91}},
      {"digit 2", KBD_KEY_DIGIT, 2, "mcc_ed_sos_dial_prep", {92}},
      {"send", KBD_KEY_SEND, 0, "mcc_acc_sos_by_softkey", {62}},
      {"sos soft key", KBD_KEY_SOFTKEY1, 0, "mcc_acc_sos_by_softkey", {62}},
      {"phonebook", KBD_KEY_SOFTKEY2, 0, "none", {86}},
      {"menu", KBD_KEY_MENU, 0, "none", {86}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(FAIL);
      EXPECT_EQ(Key(c.key, 0, c.digit), c.chain);
      EXPECT_EQ(look_rig::TakeTones(), c.tones);
    });
  }
}

TEST(LookRoot, AnAlertLiftsTheKeyLockUntilTheIdleScreen) {
  look_rig::Run([] {
    Begin(OPER);
    gs_look.v_flag |= FL_KEYLOCK;
    gv_KeylockReturn = 0;
    EXPECT_EQ(Started(APPI_CALL_USER_ALERT), "mcc_call_user_alert_ind");
    EXPECT_EQ(gs_look.v_flag & FL_KEYLOCK, 0u);
    EXPECT_EQ(gv_KeylockReturn, 1);
    EXPECT_EQ(TakeSounds().keylock, std::vector<int>{0});
    // The idle screen brings the key lock back.
    gs_look.s_me.p_mcc = nullptr;
    lk1_4idle_screen();
    EXPECT_EQ(gv_KeylockReturn, 0);
    look_rig::TakeSent();  // the light for the key lock
  });
}

TEST(LookRoot, TheIdleHookPicksTheScreenOfTheState) {
  constexpr u32 kClass0 = 1u << 22, kAutoRedial = 1u << 28;
  const struct {
    const char* name;
    u8 state;
    u32 flags, lock;
    const char* chain;
  } cases[] = {
      {"start: PIN check", INIT, 0, 0, "mcc_acc_pin_status_check"},
      {"start: PIN entry", INIT, 0, 1u << 16, "mcc_acc_enter_pin1"},
      {"start: blocked PIN first", INIT, 0, (1u << 8) | (1u << 16), "mcc_acc_unblock_pin1"},
      {"start in a call", INIT, FL_INCALL, 0, "mcc_call_back_to_call"},
      {"waiting", WAIT, 0, 0, "none"},
      {"operational", OPER, 0, 0, "mcc_lk_idle_screen"},
      {"operational in a call", OPER, FL_INCALL, 0, "mcc_call_back_to_call"},
      {"automatic redial before the call", OPER, FL_INCALL | kAutoRedial, 0, "mcc_call_display_autoredial_mode"},
      {"class-0 message under the key lock", OPER, kClass0 | FL_KEYLOCK, 0, "mcc_sms_class_0_display_KeyLock"},
      {"class-0 message", OPER, kClass0, 0, "mcc_lk_sms_class_0_screen"},
      {"failure", FAIL, 0, 0, "mcc_acc_state_failure"},
      {"browser, data call", WAP, FL_AT_CALL, 0, "mcc_at_back_to_at_screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(c.state);
      gs_look.v_flag |= c.flags;
      gs_look.v_LockFlag = c.lock;
      gs_look.v_UpdateIdleScreen = true;
      gs_look.s_me.p_mcc = nullptr;
      lk1_4idle_screen();
      EXPECT_EQ(Name(gs_look.s_me.p_mcc), c.chain);
      look_rig::TakeSent();
    });
  }
}

constexpr u16 kKeyReleased = 0x3763, kEndEditorReq = 0x3710;

// The editor stops the look asked the editor process for since the last call; the display's
// refreshes and the indicator bar's drawing are let through, any other message fails the test.
int TakeEditorStops() {
  int stops = 0;
  for (const auto& m : look_rig::TakeSent()) {
    if (m.to == PROCESS_EDP && m.op == kEndEditorReq)
      ++stops;
    else if (m.to != PROCESS_HSC)
      ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to);
  }
  return stops;
}
bool Traced(const std::string& what) {
  for (const auto& t : g_stages.trace)
    if (t == what) return true;
  return false;
}

TEST(LookRoot, FolderRules) {
  const struct {
    const char* name;
    u8 state, folder;  // the folder mark: 1 closed
    u32 flags, flags2;
    const char* chain;
  } cases[] = {
      {"closed in a toolkit session", OPER, 1, FL_STK_SESSION_ACTIVE, 0, "mcc_st_session_terminated"},
      {"closed with a push waiting", OPER, 1, 0, 1u << 6, "mcc_wap_push_flag_clear"},
      {"closed over a cell-broadcast message", OPER, 1, FL_CB_IDLE, 0, "mcc_sms_cb_send_listen_req"},
      {"opened with a network scan to confirm", OPER, 0, 0, 1u << 1, "mcc_net_confirm_scan_network"},
      {"opened with nothing to do", OPER, 0, 0, 0, "none"},
      {"opened in the failure state", FAIL, 0, 0, 1u << 1, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(c.state);
      gs_look.v_flag |= c.flags;
      gs_look.v_flag2 |= c.flags2;
      FolderCloseId = c.folder;
      EXPECT_EQ(Started(kKeyReleased), c.chain);
      EXPECT_EQ(gs_look.v_flag & (FL_CB_NEW | FL_CB_IDLE), 0u);  // cell-broadcast viewing is left
      TakeEditorStops();
      FolderCloseId = 1;
    });
  }
}

// Closing the folder in a call: the calls are released unless a headset carries the call; then
// the call goes on and only the screens over it are given up (an incoming call keeps its own).
TEST(LookRoot, ClosingTheFolderInACallAsTheAudioDeviceAllows) {
  constexpr u32 kActiveCall = 1u << CALL_ACTIVE_STATE, kIncoming = 1u << CALL_MT_ALERT_STATE,
                kWaiting = 1u << CALL_WAITING_STATE;
  const struct {
    const char* name;
    u8 state;
    bool headset;
    u8 organ;
    u32 calls, speech;
    const char* chain;
    bool kept;  // the call goes on: the editors and the screen over it are given up
  } cases[] = {
      {"no headset: every call released", OPER, false, HAU_ORGAN_EARPIECE, kActiveCall, kActiveCall,
       "mcc_call_check_calls_present", false},
      {"a headset but the loudspeaker: released", OPER, true, HAU_ORGAN_LOUDSPEAKER, kActiveCall, kActiveCall,
       "mcc_call_check_calls_present", false},
      {"on the headset: the call goes on", OPER, true, HAU_ORGAN_HEADSET, kActiveCall, kActiveCall, "none", true},
      {"on the headset with no call left: released", OPER, true, HAU_ORGAN_HEADSET, 0, 0,
       "mcc_call_check_calls_present", false},
      {"on the headset, a call coming in keeps its screen", OPER, true, HAU_ORGAN_HEADSET, kIncoming, kIncoming, "none",
       false},
      {"on the headset, a waiting call keeps its screen", OPER, true, HAU_ORGAN_HEADSET, kActiveCall | kWaiting,
       kActiveCall | kWaiting, "none", false},
      {"at the start a waiting call does not", INIT, true, HAU_ORGAN_HEADSET, kActiveCall | kWaiting,
       kActiveCall | kWaiting, "none", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(c.state);
      g_stages.engine_contexts = true;
      gs_look.v_flag |= FL_INCALL;
      const u8 flags = s_env_DeviceStatus.v_Flags;
      const u8 organ = v_hau_CurrentOrgan;
      s_env_DeviceStatus.v_Flags =
          c.headset ? static_cast<u8>(flags | ENV_DEVICE_EARJACK) : static_cast<u8>(flags & ~ENV_DEVICE_EARJACK);
      v_hau_CurrentOrgan = c.organ;
      ASSERT_EQ(c.calls, c.speech);
      call_rig::PutCalls(c.speech);
      mg4_steer_SetClientActive(true);
      gv_SendDtmfInCall = 1;
      const unsigned aborts = mg4_steer_ClientAborts();
      FolderCloseId = 1;
      EXPECT_EQ(Started(kKeyReleased), c.chain);
      EXPECT_EQ(TakeEditorStops(), c.kept ? 1 : 0);
      EXPECT_EQ(mg4_steer_ClientAborts() - aborts, c.kept ? 1u : 0u);   // the message being written
      EXPECT_EQ(Traced("clear one 3 0"), c.kept);                       // the screen over the call
      EXPECT_EQ(gv_SendDtmfInCall, c.kept && c.state == OPER ? 0 : 1);  // a DTMF sending ends
      const bool released = std::string(c.chain) == "mcc_call_check_calls_present";
      EXPECT_EQ(Traced("clear 1"), released);  // the screens of no call go with the calls
      s_env_DeviceStatus.v_Flags = flags;
      v_hau_CurrentOrgan = organ;
      call_rig::Clear();
      gv_SendDtmfInCall = 0;
    });
  }
}

// Closing the folder on the idle screen's state gives up the editors, the message being written and
// the marks of the screens left.
TEST(LookRoot, ClosingTheFolderGivesUpTheEditorsAndMarks) {
  look_rig::Run([] {
    Begin(OPER);
    mg4_steer_SetClientActive(true);
    const unsigned aborts = mg4_steer_ClientAborts();
    gv_MediaExtraction = gv_DefaultTextLock = gv_CutUrlBookmark = 1;
    gs_look.v_flag |= 1u << 29;
    gs_Editor.v_Editor = ED_SS_PWD;  // a password of a supplementary service being entered
    gs_Editor.v_Started = 1;
    FolderCloseId = 1;
    EXPECT_EQ(Started(kKeyReleased), "mcc_ss_user_abort");
    EXPECT_EQ(TakeEditorStops(), 1);
    EXPECT_EQ(mg4_steer_ClientAborts() - aborts, 1u);
    EXPECT_EQ(gs_Editor.v_Started, 0);
    EXPECT_EQ(gv_MediaExtraction + gv_DefaultTextLock + gv_CutUrlBookmark, 0);
    EXPECT_EQ(gs_look.v_flag & (1u << 29), 0u);
    EXPECT_EQ(lkapps_stub_TakeRootCalls(), std::vector<std::string>{"dir_FlipOffFlagInit"});
  });
}

// In the browser's state closing the folder ends the browser's marks, switches the off-hook
// indicator off and shows the line indicator of the call screen's line (none without a line).
TEST(LookRoot, ClosingTheFolderOverTheBrowser) {
  const struct {
    u8 line, als_state, als_step;
  } cases[] = {{1, LK_IND_STATE_ON, 1}, {2, LK_IND_STATE_ON, 2}, {0, LK_IND_STATE_OFF, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.line));
    look_rig::Run([&c] {
      Begin(WAP);
      gs_look.v_flag |= FL_WAP_ACTIVATED;
      gv_DefaultTextLock = 1;
      gv_AlsLine_info = c.line;
      lk_SetIndicator(LK_IND_OFFHOOK, LK_IND_STATE_ON, 1, 0);
      lk_SetIndicator(LK_IND_ALS, LK_IND_STATE_ON, 1, 0);
      FolderCloseId = 1;
      Started(kKeyReleased);
      TakeEditorStops();
      EXPECT_EQ(gs_look.v_flag & FL_WAP_ACTIVATED, 0u);
      EXPECT_EQ(gv_DefaultTextLock, 0);
      EXPECT_EQ(ga_MainIndicator[LK_IND_OFFHOOK].State, LK_IND_STATE_OFF);
      EXPECT_EQ(ga_MainIndicator[LK_IND_ALS].State, c.als_state);
      if (c.als_state == LK_IND_STATE_ON) {
        EXPECT_EQ(ga_MainIndicator[LK_IND_ALS].CurStep, c.als_step);
      }
      gv_AlsLine_info = 0;
    });
  }
}

// Opening the folder in a call: the call display is cleared, or with the answer-by-opening setting
// on an incoming speech call is accepted (not one being released).
TEST(LookRoot, OpeningTheFolderAnswersByTheSetting) {
  constexpr u32 kIncoming = 1u << CALL_MT_ALERT_STATE;
  const struct {
    const char* name;
    u8 setting;
    u32 speech;
    u8 releasing;
    const char* chain;
  } cases[] = {
      {"setting off", 0, kIncoming, 0, "mcc_call_clear_display"},
      {"setting on, a call coming in", 1, kIncoming, 0, "mcc_call_accept_incoming_screen"},
      {"setting on, the call being released", 1, kIncoming, 1, "none"},
      {"setting on, no call coming in", 1, 0, 0, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(OPER);
      gs_look.v_flag |= FL_INCALL;
      SetAnswerByOpening(c.setting);
      gv_CallReleasing = c.releasing;
      call_rig::PutCalls(c.speech);
      FolderCloseId = 0;
      EXPECT_EQ(Started(kKeyReleased), c.chain);
      look_rig::TakeSent();
      call_rig::Clear();
      FolderCloseId = 1;
      SetAnswerByOpening(0);
    });
  }
}

// The routing stage switched the radio off as the headset was pulled: the root says so, once.
TEST(LookRoot, TheRadioSwitchedOffByUnpluggingIsReported) {
  look_rig::Run([] {
    Begin(OPER);
    gv_FmPowerOffReport = 1;
    EXPECT_EQ(Started(HACD_EAR_JACK_OFF), "mcc_fm_radio_off_popup_dsp");
    EXPECT_EQ(gv_FmPowerOffReport, 0);
    EXPECT_EQ(Started(HACD_EAR_JACK_OFF), "none");
  });
}

// The menu key opens the main menu on the first item of every level, ending an idle network
// search and the toolkit's return mark.
TEST(LookRoot, TheMenuKeyOpensTheMainMenuFromItsTop) {
  look_rig::Run([] {
    Begin(OPER);
    for (u8 l = 0; l < LK_MENU_LEVELS; ++l) {
      MenuStartId[0][l] = LK_LEVEL_DRAWN;
      MenuId[0][l] = 4;
      ScrollDspIndex[0][l] = 2;
    }
    gv_NetManualSearch = gv_StReturnMainMenu = 1;
    gv_CheckKeypadLock = 0;
    EXPECT_EQ(Key(KBD_KEY_SOFTKEY1), "mcc_lk_main_menu");
    TakeSounds(PROCESS_HSC);
    // Level 0 is drawn by now; the levels below it open afresh.
    for (u8 l = 1; l < LK_MENU_LEVELS; ++l) {
      EXPECT_EQ(MenuStartId[0][l], LK_LEVEL_FRESH) << int(l);
      EXPECT_EQ(MenuId[0][l], 0) << int(l);
      EXPECT_EQ(ScrollDspIndex[0][l], 0) << int(l);
    }
    EXPECT_EQ(gv_NetManualSearch, 0);
    EXPECT_EQ(gv_StReturnMainMenu, 0);
    EXPECT_EQ(gv_CheckKeypadLock, 1);
  });
}

// The idle hook of the start state on a handset the charger switched on: the charging screens while
// the charging display is on, nothing of the PIN procedure.
TEST(LookRoot, TheStartByTheChargerShowsTheChargingScreens) {
  const struct {
    const char* name;
    u8 cause, display, full, charging;
    const char* chain;
  } cases[] = {
      {"full charge", 66, 1, 1, 1, "mcc_lk_idle_charging_full"},
      {"charging", 66, 1, 0, 1, "mcc_lk_idle_charging"},
      {"charge suspended", 194, 1, 0, 2, "mcc_lk_idle_charging_err"},
      {"not charging", 194, 1, 0, 0, "mcc_lk_idle_charging_err"},
      {"the charging display off", 66, 0, 0, 1, "none"},
      {"a start by the power key", 0, 1, 0, 1, "mcc_acc_pin_status_check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(INIT);
      lkapps_stub_SetStartUpCause(c.cause);
      gv_DisplayPowerOffCharging = c.display;
      gv_full_charge_reached = c.full;
      gv_InCharge = c.charging;
      gs_look.v_LockFlag = 0;
      gs_look.s_me.p_mcc = nullptr;
      lk1_4idle_screen();
      EXPECT_EQ(Name(gs_look.s_me.p_mcc), c.chain);
      look_rig::TakeSent();
      gv_DisplayPowerOffCharging = gv_full_charge_reached = gv_InCharge = 0;
    });
  }
}

// The idle hook with the browser activated, and with a push message waiting.
TEST(LookRoot, TheBrowserAndThePushOnTheIdleScreen) {
  constexpr u8 kCsdOnly = 3, kGprsPreferred = 1;
  const struct {
    const char* name;
    u32 flags, flags2;
    u8 bearer, data_call_check;
    bool push_valid;
    const char* chain;
    bool push_left;  // the push mark afterwards
  } cases[] = {
      {"browser over GPRS, name toggled in a data call", FL_WAP_ACTIVATED, FL2_OPERATOR_TOGGLE, kGprsPreferred, 1, true,
       "mcc_wap_suspend_browser", false},
      {"browser over a circuit-switched call", FL_WAP_ACTIVATED, FL2_OPERATOR_TOGGLE, kCsdOnly, 1, true,
       "mcc_wap_reactivate_browser_for_look", false},
      {"browser, no data call", FL_WAP_ACTIVATED, FL2_OPERATOR_TOGGLE, kGprsPreferred, 0, true,
       "mcc_wap_reactivate_browser_for_look", false},
      {"browser, name not toggled", FL_WAP_ACTIVATED, 0, kGprsPreferred, 1, true, "mcc_wap_reactivate_browser_for_look",
       false},
      {"browser, the default bearer (GPRS only)", FL_WAP_ACTIVATED, FL2_OPERATOR_TOGGLE, 0, 1, true,
       "mcc_wap_suspend_browser", false},
      {"a valid push", 0, FL2_WAP_PUSH, 0, 0, true, "mcc_wap_view_push_msg", true},
      {"a push no longer valid", 0, FL2_WAP_PUSH, 0, 0, false, "mcc_lk_idle_screen", false},
      {"a push under the key lock", FL_KEYLOCK, FL2_WAP_PUSH, 0, 0, false, "mcc_wap_view_push_msg_KeyLock", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(OPER);
      FolderCloseId = 0;
      gs_look.v_flag |= c.flags;
      gs_look.v_flag2 |= c.flags2;
      wnet_stub_SetBearerSetting(c.bearer);
      gv_DataCallCheck = c.data_call_check;
      lkapps_stub_SetPushValid(c.push_valid);
      gs_look.v_UpdateIdleScreen = true;
      gs_look.s_me.p_mcc = nullptr;
      lk1_4idle_screen();
      EXPECT_EQ(Name(gs_look.s_me.p_mcc), c.chain);
      EXPECT_EQ((gs_look.v_flag2 & FL2_WAP_PUSH) != 0, c.push_left);
      look_rig::TakeSent();
      gv_DataCallCheck = 0;
      FolderCloseId = 1;
    });
  }
}

// After the idle screen: the mobile tracker's message when one is due and the handset is
// registered, else the organiser's date set-up when asked, else the idle marks are taken.
TEST(LookRoot, TheTrackerAndTheDateSetUpFollowTheIdleScreen) {
  const struct {
    const char* name;
    u8 counter, sending, reg, date;
    const char* chain;
    u8 date_after;
    bool update_left;
  } cases[] = {
      {"a tracker message due", 2, 0, 2, 1, "mcc_sms_track_stolen_mobile", 1, true},
      {"one being sent", 2, 1, 2, 0, "mcc_lk_idle_screen", 0, false},
      {"not registered", 2, 0, 1, 0, "mcc_lk_idle_screen", 0, false},
      {"the date set-up asked", 0, 0, 2, 1, "mcc_org_set_timedate", 2, true},
      {"the date being saved", 0, 0, 2, 2, "mcc_lk_idle_screen", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin(OPER);
      const u8 reg = gv_RegState;
      gv_TrackerCounter = c.counter;
      gv_TrackerSending = c.sending;
      gv_RegState = c.reg;
      gv_OrgDateSetupStatus = c.date;
      gs_look.v_UpdateIdleScreen = true;
      gs_look.s_me.p_mcc = nullptr;
      lk1_4idle_screen();
      EXPECT_EQ(Name(gs_look.s_me.p_mcc), c.chain);
      EXPECT_EQ(gv_OrgDateSetupStatus, c.date_after);
      EXPECT_EQ(gs_look.v_UpdateIdleScreen, c.update_left);
      EXPECT_EQ(gv_PowerKeyCheck, LK_POWER_KEY_CHECK_REST);
      look_rig::TakeSent();
      gv_TrackerCounter = gv_TrackerSending = gv_OrgDateSetupStatus = 0;
      gv_RegState = reg;
    });
  }
}

TEST(LookRoot, TheBrowsersInternetKeyMenu) {
  constexpr u16 kActivateUiMenu = 0x790B;
  look_rig::Run([] {
    Begin(WAP);
    EXPECT_EQ(Started(kActivateUiMenu), "mcc_wap_internet_key_menu");
    EXPECT_EQ(gs_look.s_me.s_MenuStack.v_MenuType, 4);
  });
}

TEST(LookRoot, TheAutomaticAnswerTimerStartsItsChain) {
  look_rig::Run([] {
    Begin(OPER);
    gs_look.p_AutoAnswerTimerSequence = mcc_call_answer_rsp;
    gs_look.s_me.p_mcc = nullptr;
    lk_StartTimer(TIMER_AUTO_ANSWER, 2, 0);
    look_rig::Wait(5);
    EXPECT_EQ(Name(gs_look.s_me.p_mcc), "mcc_call_answer_rsp");
  });
}

}  // namespace
