// The idle dialler's chain: the number editor opens on the digit typed at idle, the key that ends
// the entry decides, and a number to call goes to the call supervisor in the call application's
// set-up request with its type of number (3GPP TS 24.008 10.5.4.7: 0x91 international after '+',
// 0x81 otherwise).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "ed0if.h"
#include "edptypes.h"
#include "cal6chain.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lkapps.h"
#include "cal0if.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"
#include "spvgcallif.h"

namespace {

using look_rig::V;

constexpr u16 INIT_EDITOR_REQ = 0x3718, INIT_EDITOR_CNF = 0x3719, EDITOR_ECHO_IND = 0x370B, END_EDITOR_REQ = 0x3710;

// The operations the look sent the editor process since the last look (the key tones left aside).
std::vector<u16> ToEditor() {
  std::vector<u16> out;
  for (const look_rig::Sent& m : look_rig::TakeSent())
    if (m.to == PROCESS_EDP) out.push_back(m.op);
  return out;
}

// The dialler as the idle screen opens it: the typed digit in the edit buffer, the editor asked
// for and confirmed, then the editor's echo of the whole text.
void OpenDialler(const std::string& text) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(text.substr(0, 1).c_str());
  look_rig::Arm(mcc_ed_dial_prep);
  look_rig::Post(script_ops::kSomeInd);
  const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, PROCESS_EDP);
  EXPECT_EQ(sent[0].op, INIT_EDITOR_REQ);
  ASSERT_GE(sent[0].body.size(), 5u);
  EXPECT_EQ(sent[0].body[4], EDP_DIAL_PREP_EDIT);
  look_rig::Post(INIT_EDITOR_CNF, look_rig::EditorInitCnf(text.substr(0, 1)));
  look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho(text));
  look_rig::TakeSent();
}

TEST(LookIdleDial, TheKeyThatEndsTheEntryDialsTheNumberOrLeaves) {
  const std::string digits40(40, '7'), digits41(41, '7'), digits42(42, '7');
  struct Case {
    const char* what;
    std::string text;
    u8 key;
    std::vector<std::pair<int, std::string>> dials;  // type of number and digits asked of the call application
    const t_mcc* chain;                              // the chain that took over instead (null: none)
  };
  const Case cases[] = {
      {"send dials the typed number", "0123456789", KBD_KEY_SEND, {{0x81, "0123456789"}}, nullptr},
      {"a leading '+' makes it international", "+4915112345", KBD_KEY_SEND, {{0x91, "+4915112345"}}, nullptr},
      {"the ear key dials too", "0123", KBD_KEY_EAR, {{0x81, "0123"}}, nullptr},
      {"the right soft key leaves", "0123", KBD_KEY_SOFTKEY2, {}, nullptr},
      {"the end key leaves", "0123", KBD_KEY_END, {}, nullptr},
      {"cancel leaves", "0123", KBD_KEY_CANCEL, {}, nullptr},
      // The phonebook's chains wait for their read after its preparation (their second instruction).
      {"a single '5' is speed dial 5", "5", KBD_KEY_SEND, {}, lkapp_dir_check_speed_dial + 1},
      {"a single '1' calls the voice mailbox", "1", KBD_KEY_SEND, {}, lkapp_dir_check_vms_dial + 1},
      {"a service string is no number to call", "**21*0123#", KBD_KEY_SEND, {}, nullptr},
      {"40 digits are a number to call", digits40, KBD_KEY_SEND, {{0x81, digits40}}, nullptr},
      {"40 after a '+' too", "+" + digits40, KBD_KEY_SEND, {{0x91, "+" + digits40}}, nullptr},
      {"41 after a '+' are not", "+" + digits41, KBD_KEY_SEND, {}, cal6::mcc_call_mo_setup_invalid},
      {"a 'P' dials the number before it", "0123P45", KBD_KEY_SEND, {{0x81, "0123"}}, nullptr},
      // The report of a dial string that is no number (the call application's label) waits on its time.
      {"41 digits are not: \"Check number\"", digits41, KBD_KEY_SEND, {}, cal6::mcc_call_mo_setup_invalid},
      {"nor 42", digits42, KBD_KEY_SEND, {}, cal6::mcc_call_mo_setup_invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      look_rig::TakeDials();
      OpenDialler(c.text);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
      look_rig::PostKey(c.key);
      const std::vector<std::pair<int, std::string>> dials = look_rig::TakeDials();
      EXPECT_EQ(ToEditor(), std::vector<u16>{END_EDITOR_REQ}) << "the editor is stopped";
      EXPECT_EQ(dials, c.dials);
      if (c.chain != nullptr) {
        EXPECT_EQ(gs_look.s_me.p_mcc, c.chain);
      }
      EXPECT_EQ(gs_Editor.v_Started, 0) << "the editor is stopped";
    });
  }
}

// Empty: the dialler's text cleared before send calls nothing (no last-number redial here).
TEST(LookIdleDial, SendOnAClearedNumberDialsNothing) {
  look_rig::Run([] {
    look_rig::TakeDials();
    OpenDialler("0");
    look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho(""));
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_TRUE(look_rig::TakeDials().empty());
    EXPECT_EQ(ToEditor(), std::vector<u16>{END_EDITOR_REQ});
  });
}

TEST(LookIdleDial, TheCalledNumberOfADiallerText) {
  struct Case {
    const char* text;
    bool ok;
    u8 ton_npi;
    const char* digits;
  };
  const Case cases[] = {
      {"0123", true, 0x81, "0123"}, {"+33123", true, 0x91, "33123"}, {"", false, 0, ""},
      {"+", false, 0, ""},          {"12P34", false, 0, ""},         {"12#", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    u8 ton = 0;
    char out[42] = {};
    EXPECT_EQ(ed0_12CalledNumber(c.text, &ton, out, sizeof out), c.ok);
    if (c.ok) {
      EXPECT_EQ(ton, c.ton_npi);
      EXPECT_STREQ(out, c.digits);
    }
  }
  // A smaller output takes fewer digits: one that does not fit with its zero is refused.
  u8 ton = 0;
  char small[4] = {};
  EXPECT_TRUE(ed0_12CalledNumber("123", &ton, small, sizeof small));
  EXPECT_FALSE(ed0_12CalledNumber("1234", &ton, small, sizeof small));
}

}  // namespace

namespace {

// SEND on a number: the call application's set-up waits for the supervisor's answer through the
// editor's end; its confirmation shows the outgoing call's screen.
TEST(LookIdleDial, TheSetUpOfADialledNumberWaitsForItsAnswer) {
  look_rig::Run([] {
    look_rig::g_stages.engine_rout = true;
    look_rig::g_stages.engine_queue = true;
    look_rig::g_stages.engine_contexts = true;
    look_rig::g_stages.engine_parsers = true;
    look_rig::g_stages.on_root = [] { lk1_3root_fsm(); };
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    OpenDialler("1234567");
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(look_rig::TakeDials(), (std::vector<std::pair<int, std::string>>{{0x81, "1234567"}}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    look_rig::Post(END_EDITOR_REQ + 1, {0, 0, 0, 0, 0});
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    look_rig::Post(0x3763, {0, 0, 0, 0, KBD_KEY_SEND, 0, 0, 0});  // the key's release
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    std::vector<u8> cnf(4 + sizeof(t_spc_AppiMoSetupCnf), 0);
    cnf[4] = 1;  // the call id
    look_rig::Post(APPI_CALL_MO_SETUP_CNF, cnf, PROCESS_SPC);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MO_SETUP_STATE);
    look_rig::PostKey(KBD_KEY_SEND);  // the SEND key's report after the answer: the screen stays
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    // The alerting goes to the call table (the call's screen comes back through the engine's
    // return to the call, which this rig does not run).
    look_rig::Post(APPI_CALL_MO_ALERT_IND, {0, 0, 0, 0, 1}, PROCESS_SPC);
    EXPECT_TRUE(ga_CallTrack[1].v_MoAlertIndRx);
    look_rig::TakeSent();
  });
}

}  // namespace
