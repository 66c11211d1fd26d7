// Editor process (55) on the booted handset: keys from the board's key matrix
// through the key handler (31) and the editor process to the user interface
// (51), the editor slots and their requests, and the service procedures
// against the security (38) and supplementary-services (43) supervisors on the
// card model. The editors are the real types: numeric editors take digits only,
// the phone-number editor takes STAR and HASH too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "board/keypad.h"
#include "board/sysdev.h"
#include "edp.h"
#include "hkbd.h"
#include "edp_rig.h"
#include "hmel.h"
#include "key_rig.h"
#include "look_editor.h"
#include "spvssi.h"

namespace {

using namespace edp_rig;

// ---- Key routing ---------------------------------------------------------------------------------
TEST(EditorProcess, KeyRoutingFromTheKeyHandlerToTheLook) {
  struct Case {
    const char* what;
    int editor;  // type of the editor opened first, -1 none
    std::string text;
    std::vector<std::string> before;  // keys tapped before the ones looked at
    std::vector<std::string> keys;    // "long:X" held
    std::vector<std::string> look;    // what the look receives for `keys`
  };
  const std::vector<Case> cases = {
      {"star without an editor: a digit 11, not for an editor", -1, "", {}, {"*"}, {"375B 3 11", "3753 3 0 11 1"}},
      {"hash taken by the editor: still a digit 12", EDP_PHONE_NUMBER_EDIT, "", {}, {"#"}, {"375B 3 12", "370B '#'"}},
      {"long CLEAR in an empty editor: a long CANCEL the editor did not process",
       EDP_NUMERIC_EDIT,
       "",
       {},
       {"long:CLEAR"},
       {"375B 2 0", "3753 1 1 0 0", "3753 1 1 0 0"}},
      {"CLEAR in the dialler at position 0: unchanged, not processed",
       EDP_DIAL_PREP_EDIT,
       "12",
       {"LEFT", "LEFT"},
       {"CLEAR"},
       {"375B 2 0", "3753 2 0 0 0"}},
      {"CLEAR in the dialler after the digits: one character less",
       EDP_DIAL_PREP_EDIT,
       "12",
       {},
       {"CLEAR"},
       {"375B 2 0", "370B '1'"}},
      {"a key no editor takes", EDP_NUMERIC_EDIT, "", {}, {"UP"}, {"375B 4 0", "3753 4 0 0 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyEditor rig;
    if (c.editor >= 0) rig.open(static_cast<u8>(c.editor), c.text);
    for (const auto& k : c.before) rig.tap(k.c_str());
    rig.clear();
    for (const auto& k : c.keys) {
      if (k.rfind("long:", 0) == 0)
        rig.hold(k.substr(5).c_str());
      else
        rig.tap(k.c_str());
    }
    EXPECT_EQ(to_look(rig), c.look);
  }
}

// The look's phone-book search by initials: with two initials typed LEFT would take the cursor
// back into the first box, and while the search by initials is on a long STAR would change the
// input mode; both are refused with the rejection tone (86) and reach neither the editor nor the
// look. Other keys, fewer initials, a longer text or the search by initials off pass.
TEST(EditorProcess, TheSearchByInitialsRefusesTheKeysThatWouldLeaveItsBoxes) {
  constexpr std::size_t kCommand = offsetof(t_hm_StartMelodyReq, v_Command) - sizeof(t_MsgHeader),
                        kTone = offsetof(t_hm_StartMelodyReq, v_MelodyId) - sizeof(t_MsgHeader);
  struct Case {
    const char* what;
    bool on;
    u16 typed, length;
    const char* key;  // "long:X" held
    bool refused;
  };
  const std::vector<Case> cases = {
      {"two initials: LEFT", true, 2, 2, "LEFT", true},
      {"two initials: RIGHT", true, 2, 2, "RIGHT", false},
      {"two initials: a digit", true, 2, 2, "5", false},
      {"two initials: long STAR", true, 2, 2, "long:*", true},
      {"one initial: LEFT", true, 1, 1, "LEFT", false},
      {"one initial: long STAR", true, 1, 1, "long:*", true},
      {"nothing typed: long STAR", true, 0, 0, "long:*", true},
      {"nothing typed: STAR", true, 0, 0, "*", false},
      {"a name of five bytes: LEFT", true, 2, 5, "LEFT", false},
      {"search by initials off: LEFT", false, 2, 2, "LEFT", false},
      {"search by initials off: long STAR", false, 0, 0, "long:*", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyEditor rig;
    const u8 search = look_editor::PhoneBookSearch();
    ASSERT_NE(search, look_editor::kNone);
    look_editor::Set(search);
    look_editor::SetInitials(c.on, c.typed, c.length);
    rig.clear();
    rig.keys({c.key});
    look_editor::SetInitials(false, 0, 0);
    look_editor::Set(look_editor::kNone);
    // The key infos of the press looked at (a held key's short info comes first and passes), and
    // the melody process's start requests (v_MelodyId the key tone).
    const u8 press = std::string(c.key).rfind("long:", 0) == 0 ? EDP_LONG_PRESS : EDP_SHORT_PRESS;
    int infos = 0, rejections = 0;
    for (const Received& r : from_edp(rig, MMI))
      if (r.type == APPI_EDP_KEY_INFO_IND && body_of(r, 2).at(1) == press) ++infos;
    for (const Received& r : rig.received())
      if (r.process == PROCESS_MEL && r.type == MOBI_MEL_MELODY_REQ && r.full.size() > kTone &&
          r.full[kCommand] == MEL_CMD_START && r.full[kTone] == 86)
        ++rejections;
    if (c.refused) {
      EXPECT_EQ(infos, 0) << "nothing of the key reaches the look";
      EXPECT_EQ(rejections, 1);
    } else {
      // What the look then does with it (its own tones too) is the look's.
      EXPECT_EQ(infos, 1) << "the key reaches the look";
    }
  }
}

TEST(EditorProcess, ReleasesReachTheLookOnlyForKeysConfiguredWithRelease) {
  KeyEditor rig;
  // The look's configuration (mode 1 for UP) goes through the editor process to the key handler.
  rig.send(MMI, EDP, APPI_EDP_CHANGE_KBD_CONFIG_REQ, {HKBD_MODE_WITH_RELEASE, 1, KBD_UP});
  rig.settle();
  EXPECT_EQ(rig.types_to(HKBD), (std::vector<std::uint16_t>{MOBI_HKBD_CONFIG_REQ}));
  rig.clear();
  rig.tap("UP");
  rig.tap("DOWN");
  EXPECT_EQ(to_look(rig),
            (std::vector<std::string>{"375B 4 0", "3753 4 0 0 1", "3763 4 0", "375B 5 0", "3753 5 0 0 1"}));
}

TEST(EditorProcess, AnUnknownMessageReachesTheLookUnchanged) {
  KeyEditor rig;
  const Bytes body{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  rig.send(SPE, EDP, 0x2611 /* a confirmation of the security supervisor */, body);
  rig.settle();
  const auto got = from_edp(rig, MMI);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 0x2611);
  EXPECT_EQ(Bytes(got[0].full.begin(), got[0].full.begin() + 12), body);
}

// ---- Slots ---------------------------------------------------------------------------------------
std::vector<std::uint16_t> answers(power_rig::Rig& rig) {
  std::vector<std::uint16_t> t;
  for (const Received& r : from_edp(rig, MMI))
    if (r.type != MOBI_HKBD_CONFIG_REQ) t.push_back(r.type);
  return t;
}

TEST(EditorProcess, FourSlotsAFifthInitIsRefusedEndAllFreesThem) {
  KeyEditor rig;
  for (int i = 0; i < 5; ++i) rig.open(EDP_NUMERIC_EDIT);
  const auto got = from_edp(rig, MMI);
  ASSERT_EQ(got.size(), 5u);
  for (u8 i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].type, APPI_EDP_INIT_EDITOR_CNF);
    EXPECT_EQ(body_of(got[i], 6)[5], i);  // the slot
  }
  EXPECT_EQ(got[4].type, APPI_EDP_INIT_EDITOR_ERR);
  rig.clear();
  rig.send(MMI, EDP, APPI_EDP_END_EDITOR_REQ, appi({EDP_END_ALL}));
  rig.settle();
  EXPECT_EQ(answers(rig), (std::vector<std::uint16_t>{APPI_EDP_END_EDITOR_CNF}));
  rig.clear();
  rig.tap("1");
  EXPECT_EQ(to_look(rig), (std::vector<std::string>{"375B 3 1", "3753 3 0 1 1"}));
  // The slots are free again.
  rig.clear();
  rig.open(EDP_NUMERIC_EDIT);
  EXPECT_EQ(answers(rig), (std::vector<std::uint16_t>{APPI_EDP_INIT_EDITOR_CNF}));
}

TEST(EditorProcess, SuspensionMakesThePreviousEditorCurrentAgain) {
  KeyEditor rig;
  rig.open(EDP_NUMERIC_EDIT, "0");  // slot 0
  rig.open(EDP_NUMERIC_EDIT, "1");  // slot 1, current
  rig.clear();
  rig.send(MMI, EDP, APPI_EDP_CHANGE_EDITOR_STATE_REQ, appi({0, EDP_EDITOR_ACTIF}));
  rig.settle();
  auto got = from_edp(rig, MMI);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, APPI_EDP_CHANGE_EDITOR_STATE_CNF);
  EXPECT_EQ(body_of(got[0], 7), (Bytes{EDP_EDITOR_ACTIF, 1, 1, 0, 1, EDP_NORMAL, 0}));
  rig.clear();
  // Suspending slot 0 (no confirmation): slot 1 takes the keys again.
  rig.send(MMI, EDP, APPI_EDP_CHANGE_EDITOR_STATE_REQ, appi({0, EDP_EDITOR_SUSPENDED}));
  rig.settle();
  EXPECT_TRUE(from_edp(rig, MMI).empty());
  rig.tap("5");
  got = from_edp(rig, MMI);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].type, APPI_EDP_EDITOR_ECHO_IND);
  EXPECT_EQ(body_of(got[1], 6)[5], 1);  // slot 1
  EXPECT_EQ(echo_text(got[1]), "15");
}

TEST(EditorProcess, EndingAnotherSlotKeepsTheCurrentEditorEndingTheCurrentOneGoesToTheHighest) {
  KeyEditor rig;
  rig.open(EDP_NUMERIC_EDIT, "0");
  rig.open(EDP_NUMERIC_EDIT, "1");
  rig.open(EDP_NUMERIC_EDIT, "2");  // current
  rig.send(MMI, EDP, APPI_EDP_END_EDITOR_REQ, appi({1}));
  rig.settle();
  rig.clear();
  rig.tap("5");
  EXPECT_EQ(to_look(rig), (std::vector<std::string>{"375B 3 5", "370B '25'"}));
  rig.send(MMI, EDP, APPI_EDP_END_EDITOR_REQ, appi({EDP_END_CURRENT}));
  rig.settle();
  rig.clear();
  rig.tap("6");
  EXPECT_EQ(to_look(rig), (std::vector<std::string>{"375B 3 6", "370B '06'"}));
}

TEST(EditorProcess, NoTimeOutConfirmationForANumericEditor) {
  KeyEditor rig;
  rig.open(EDP_NUMERIC_EDIT);
  rig.clear();
  rig.send(MMI, EDP, APPI_EDP_STOP_ALPHANUM_TIMEOUT_REQ, appi({0}));
  rig.settle();
  EXPECT_TRUE(from_edp(rig, MMI).empty());
}

TEST(EditorProcess, RequestsNamingNoUsedSlotAreReportedNotFatal) {
  struct Case {
    const char* what;
    std::uint16_t req;
    u8 slot;
    std::uint32_t report;
    std::vector<std::uint16_t> answer;
  };
  const std::vector<Case> cases = {
      {"priority, slot 7", APPI_EDP_CHANGE_EDITOR_PRIORITY_REQ, 7, EDP_ERR_PRIORITY_SLOT | 7, {}},
      {"priority, free slot 3", APPI_EDP_CHANGE_EDITOR_PRIORITY_REQ, 3, EDP_ERR_PRIORITY_SLOT | 3, {}},
      {"reset, slot 200", APPI_EDP_RESET_EDITOR_REQ, 200, EDP_ERR_RESET_SLOT | 200, {}},
      {"reset, free slot 2", APPI_EDP_RESET_EDITOR_REQ, 2, EDP_ERR_RESET_SLOT | 2, {}},
      {"end, slot 9", APPI_EDP_END_EDITOR_REQ, 9, EDP_ERR_END_SLOT | 9, {}},
      {"state change, free slot 1",
       APPI_EDP_CHANGE_EDITOR_STATE_REQ,
       1,
       EDP_ERR_STATE_SLOT | 1,
       {APPI_EDP_CHANGE_EDITOR_STATE_ERR}},
  };
  KeyEditor rig;
  rig.open(EDP_NUMERIC_EDIT, "42");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.clear();
    rig.reports.clear();
    rig.send(MMI, EDP, c.req, appi({c.slot, EDP_EDITOR_ACTIF}));
    rig.settle();
    EXPECT_EQ(answers(rig), c.answer);
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_EQ(rig.reports[0].code, c.report);
    EXPECT_EQ(rig.reports[0].type, 2);  // non-blocking
  }
  // The editor still takes keys: the handset did not restart.
  rig.clear();
  rig.tap("7");
  EXPECT_EQ(to_look(rig), (std::vector<std::string>{"375B 3 7", "370B '427'"}));
}

TEST(EditorProcess, TheAccessLevelComesOnlyFromTheManualTestTool) {
  KeyEditor rig;
  rig.send(MMI, EDP, TATMAN_ACCESS_LEVEL_IND, appi({5}));
  rig.settle();
  ASSERT_EQ(rig.reports.size(), 1u);
  EXPECT_EQ(rig.reports[0].code, EDP_ERR_ACCESS_LEVEL | MMI);
  rig.reports.clear();
  rig.send(PROCESS_MAT, EDP, TATMAN_ACCESS_LEVEL_IND, appi({5}));
  rig.settle();
  EXPECT_TRUE(rig.reports.empty());
}

// ---- Service procedures on the card model ------------------------------------------------------------
struct Services : acc_test::Boot {
  Services() : Boot(acc_test::pin_on()) {
    ui(APPI_SEC_PIN_VERIFY_REQ, acc_test::verify(SPE_CHV1, "1234"));
    rig().run_for(board::from_s(20));
    EXPECT_TRUE(ended());
    rig().clear();
  }
  // A password editor holding `code`, then the procedure on it, then the editor ends.
  void step(u8 action, const std::string& code = "") {
    rig().send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, init_req(EDP_PASSWORD_EDIT, 8, code));
    rig().run_for(board::from_ms(50));
    rig().send(MMI, EDP, APPI_EDP_ACTIVATION_EXT_IND, appi({action}));
    rig().run_for(board::from_s(3));
    rig().send(MMI, EDP, APPI_EDP_END_EDITOR_REQ, appi({EDP_END_CURRENT}));
    rig().run_for(board::from_ms(50));
  }
  // The three codes of a change entry, each in its editor.
  void enter(const std::string& old_code, const std::string& new1, const std::string& new2) {
    step(EDP_SAVE_OLD, old_code);
    step(EDP_SAVE_NEW1, new1);
    step(EDP_SAVE_NEW2, new2);
  }
  std::vector<Received> from_edp_to(std::uint8_t to) { return from_edp(rig(), to); }
  bool card_asked() {
    for (const auto& r : rig().received())
      if (r.process == SAP && r.from == SPE && r.type >= 0x1428 && r.type <= 0x1448) return true;
    return false;
  }
};

TEST(EditorServices, PinChangeWithNewCodesDifferingInLengthIsRefusedWithoutTheCard) {
  Services s;
  s.enter("1234", "1234", "12345");
  EXPECT_TRUE(gv_PinMismatch);
  EXPECT_EQ(s.to(MMI, APPI_EDP_ACTIVATION_EXT_CNF).size(), 1u);
  s.step(EDP_CHANGE_PIN_1);
  const auto req = s.from_edp_to(SPE);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].type, APPI_SEC_PIN_CHANGE_REQ);
  EXPECT_EQ(body_of(req[0], 28), acc_test::two_codes(SPE_CHV1, "1234", "1234", "12345"));
  // The security supervisor's error reaches the user interface through the editor process.
  const auto err = s.to(MMI, APPI_SEC_PIN_CHANGE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].from, EDP);
  EXPECT_EQ(body_of(err[0], 2), (Bytes{16, SPE_CAUSE_NEW_CODES}));
  EXPECT_FALSE(s.card_asked());
}

TEST(EditorServices, PinChangeWithEqualNewCodesChangesTheCardsCode) {
  Services s;
  s.enter("1234", "4321", "4321");
  EXPECT_FALSE(gv_PinMismatch);
  s.step(EDP_CHANGE_PIN_1);
  EXPECT_EQ(s.to(MMI, APPI_SEC_PIN_CHANGE_CNF).size(), 1u);
  EXPECT_TRUE(s.card_asked());
  EXPECT_EQ(s.card->card->files().chv(1).code.substr(0, 4), "4321");
}

TEST(EditorServices, ASecondOldCodeReplacesTheFirst) {
  Services s;
  s.step(EDP_SAVE_OLD, "1111");
  s.enter("1234", "4321", "4321");
  s.step(EDP_CHANGE_PIN_1);
  const auto req = s.from_edp_to(SPE);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(body_of(req[0], 28), acc_test::two_codes(SPE_CHV1, "1234", "4321", "4321"));
}

TEST(EditorServices, AfterAbortNothingIsSent) {
  Services s;
  s.enter("1234", "4321", "4321");
  s.step(EDP_ABORT_PIN);
  s.step(EDP_CHANGE_PIN_1);
  EXPECT_TRUE(s.from_edp_to(SPE).empty());
}

TEST(EditorServices, BarringRequestsCarryTheTablesCodes) {
  struct Case {
    u8 action;
    std::uint16_t req;
    Bytes body;  // restriction, SS code (GSM 09.02), basic service, password
  };
  const std::vector<Case> cases = {
      {EDP_CANCEL_BAR_ALL, APPI_SS_DEACTIVATION_REQ, {3, 0x90, 255, '0', '0', '0', '0', 0}},
      {EDP_CANCEL_BAR_ALL_LINE2, APPI_SS_DEACTIVATION_REQ, {3, 0x90, 89, '0', '0', '0', '0', 0}},
      {EDP_CANCEL_BAOC_ALL, APPI_SS_DEACTIVATION_REQ, {3, 0x91, 255, '0', '0', '0', '0', 0}},
      {EDP_BAOC_VOICE, APPI_SS_ACTIVATION_REQ, {3, 0x92, 11, '0', '0', '0', '0', 0}},
      {EDP_BAOC_ALL + 5 * 6 + 3 /* incoming barring, fax */,
       APPI_SS_ACTIVATION_REQ,
       {3, 0x9A, 13, '0', '0', '0', '0', 0}},
  };
  Services s;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    s.rig().clear();
    // A password longer than 4 characters is cut to its field.
    s.step(c.action, "000012");
    const auto req = s.from_edp_to(SPS);
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].type, c.req);
    EXPECT_EQ(body_of(req[0], 8), c.body);
    // The supervisor's answer (an error: no network here) reaches the user interface through the editor process.
    EXPECT_EQ(s.to(MMI, static_cast<std::uint16_t>(c.req + 2)).size(), 1u);
    EXPECT_EQ(s.to(EDP, static_cast<std::uint16_t>(c.req + 2)).size(), 1u);
  }
}

// The traces of a whole PIN change entry (every process's own traces on, the editor process's
// system traces and the security supervisor's at reception, whole bodies) name the steps and the
// lengths, never the codes, as text or as octets; the request that carried them to the security
// supervisor is there.
TEST(EditorServices, TracesHoldNoTypedCode) {
  Services s;
  std::vector<std::uint8_t> line;
  const edp_rig::TraceCapture capture = edp_rig::trace_everything(line);
  a_tra0_TCTList[PROCESS_EDP].v_Flags |= 0x0A;  // levels 2 at reception and at sending
  a_tra0_TCTList[PROCESS_SPE].v_Flags |= 0x02;  // and the security supervisor's at reception
  s.enter("2580", "7913", "7913");
  s.step(EDP_CHANGE_PIN_1);
  s.rig().run_for(board::from_s(1));
  const std::vector<std::string> lines = edp_rig::trace_lines(line);
  std::size_t edp = 0, carried = 0;  // carried: APPI_SEC_PIN_CHANGE_REQ as the supervisor receives it
  for (const auto& l : lines) {
    if (l.find("EDP - ") != std::string::npos) ++edp;
    if (l.find(" rx ") != std::string::npos && l.find("EDP/0 \xE2\x86\x92 SPE/0  0x2620") != std::string::npos)
      ++carried;
    // Addresses the traces print (a chain's "0x1ecc2580") are no typed digits: they go first.
    const std::string text = std::regex_replace(l, std::regex("0x[0-9a-fA-F]+"), "0x");
    for (const char* code : {"2580", "7913", "32 35 38 30", "37 39 31 33"})
      EXPECT_EQ(text.find(code), std::string::npos) << code << ": " << l;
  }
  EXPECT_GE(edp, 8u) << "the editor process traced its steps";
  EXPECT_EQ(carried, 1u) << "the request that carried the codes";
}

}  // namespace
