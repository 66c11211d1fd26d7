// Codes recognised in dialling editors, on the handset booted with the card
// model: identifier codes, PIN change and PUK unblock strings (GSM 02.30)
// with the security supervisor's answers, phonebook shortcuts, and the test
// codes of the manual test tool's table (a table of the test's own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "../spvdiri/spd_rig.h"
#include "accessi.h"
#include "edp.h"
#include "edp_rig.h"
#include "hkbd.h"
#include "mat_table.h"
#include "spvdiri.h"

namespace {

using edp_rig::appi;
using edp_rig::body_of;
using edp_rig::Bytes;
using edp_rig::echo_text;
using edp_rig::from_edp;
using edp_rig::init_req;
using edp_rig::Received;
constexpr std::uint8_t EDP = PROCESS_EDP, MMI = PROCESS_MMI, HKBD = PROCESS_HKBD, SPE = PROCESS_SPE;

// The handset with a card whose PIN1 is verified, the idle dialler (or another editor) open.
struct Dialler : acc_test::Boot {
  Dialler() : Boot(acc_test::pin_on()) {
    ui(APPI_SEC_PIN_VERIFY_REQ, acc_test::verify(SPE_CHV1, "1234"));
    rig().run_for(board::from_s(20));
    EXPECT_TRUE(ended());
    gv_Pin1Status = 0;
    mat_table::clear_commands();
  }
  // With a card of the profile, whose PIN check is off.
  explicit Dialler(const std::string& profile) : Boot(profile) {
    EXPECT_TRUE(ended());
    mat_table::clear_commands();
  }
  ~Dialler() { mat_table::clear_commands(); }
  void open(u8 type, u16 max = 40, const std::string& text = "") {
    rig().send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, init_req(type, max, text));
    rig().run_for(board::from_ms(50));
    rig().clear();
  }
  // Every editor ends.
  void end() {
    rig().send(MMI, EDP, APPI_EDP_END_EDITOR_REQ, appi({EDP_END_ALL}));
    rig().run_for(board::from_ms(50));
  }
  // One key info as the key handler sends it.
  void key(char c) {
    u8 k = KBD_DIGIT, d = 0;
    if (c == '*') k = KBD_STAR;
    if (c == '#') k = KBD_HASH;
    if (c >= '1' && c <= '9') d = static_cast<u8>(c - '0');
    if (c == '0') d = 10;
    rig().send(HKBD, EDP, MOBI_HKBD_KEY_INFO_IND, {k, EDP_SHORT_PRESS, d});
    rig().run_for(board::from_ms(20));
  }
  void type(const std::string& s) {
    for (char c : s) key(c);
  }
  // What the look received from the editor process: "echo 'text'", "act N", "dbg err N",
  // "dbg row I 'params'".
  std::vector<std::string> look() {
    std::vector<std::string> out;
    for (const Received& r : from_edp(rig(), MMI)) {
      const Bytes b = body_of(r, 40);
      if (r.type == APPI_EDP_EDITOR_ECHO_IND) {
        out.push_back("echo '" + echo_text(r) + "'");
      } else if (r.type == APPI_EDP_ACTIVATION_INT_IND) {
        out.push_back("act " + std::to_string(b[0]));
      } else if (r.type == APPI_EDP_DBG_STR_ERR) {
        out.push_back("dbg err " + std::to_string(b[0]));
      } else if (r.type == APPI_EDP_ACTIVATION_DBG_STR_IND) {
        std::string p;
        for (std::size_t i = 2; i < b.size() && b[i] != 0; ++i) p += static_cast<char>(b[i]);
        out.push_back("dbg row " + std::to_string(b[0] | b[1] << 8) + " '" + p + "'");
      }
    }
    return out;
  }
  std::vector<Received> to_spe() { return from_edp(rig(), SPE); }
};
using Look = std::vector<std::string>;

TEST(EditorCodes, EveryIdentifierCodeIsRecognisedAtItsLastCharacter) {
  struct Row {
    const char* code;
    int action;
  };
  const std::vector<Row> rows = {
      {"*#06#", EDP_DISPLAY_IMEI},
      {"*#5050#", EDP_DISPLAY_SW},
      {"*#7373#", EDP_DISPLAY_HW},
      {"*#8095#", EDP_DISPLAY_SW_DEV},
      {"*#3914*6152#", EDP_INTERNAL_MENU},
      {"*#2581*0319#", EDP_GPRS_TOOL},
      {"*#3914*780#", EDP_LCD_CONTRAST},
      {"*#3914*6047180#", 89},
      {"*#3914*15890#", EDP_FM_RADIO_SEEKTH},
      {"*#6917#", EDP_LOOPBACK_TEST},
      {"*#3914*862#", EDP_ERROR_STACK},
      {"*#9608#", EDP_CALL_END_HIST},
      {"*#41573#", EDP_WAP_USER_AGENT},
  };
  EXPECT_EQ(rows[0].action, 95);
  EXPECT_EQ(rows[4].action, 94);
  Dialler d;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    d.open(EDP_DIAL_PREP_EDIT);
    const std::string code = r.code;
    d.type(code.substr(0, code.size() - 1));
    for (const auto& m : d.look()) EXPECT_EQ(m.rfind("act", 0), std::string::npos) << "before the last character";
    d.rig().clear();
    d.key(code.back());
    EXPECT_EQ(d.look(), (Look{"echo '" + code + "'", "act " + std::to_string(r.action)}));
    d.end();
  }
}

TEST(EditorCodes, TheScratchPadKnowsTheIdentifierCodesNotThePinStrings) {
  Dialler d;
  d.open(EDP_SCRATCH_PAD_EDIT);
  d.type("*#06#");
  EXPECT_EQ(d.look().back(), "act 95");
  d.end();
  d.open(EDP_SCRATCH_PAD_EDIT);
  d.type("**04*1234*4321*4321#");
  EXPECT_EQ(d.look().back(), "echo '**04*1234*4321*4321#'");
  for (const auto& m : d.look()) EXPECT_EQ(m.rfind("act", 0), std::string::npos);
  EXPECT_TRUE(d.to_spe().empty());
}

TEST(EditorCodes, PinStringsGoToTheSecuritySupervisor) {
  struct Case {
    const char* what;
    std::string text;
    int action;
    u8 error;            // gv_GsmStringError
    bool sent;           // the request reaches the security supervisor
    u8 pin1_status = 0;  // as the access application knows it
  };
  const std::vector<Case> cases = {
      {"PIN1 change, new codes equal", "**04*1234*4321*4321#", EDP_CHANGE_PIN_1, 0, true},
      {"PIN1 change, new codes differ: still sent", "**04*1234*4321*4322#", EDP_CHANGE_PIN_1, 3, true},
      {"PIN1 change, old code too short", "**04*123*4321*4321#", EDP_CHANGE_PIN_1, 1, true},
      {"PIN2 change", "**042*5678*1111*1111#", EDP_CHANGE_PIN_2, 0, true},
      {"PUK1 too short", "**05*1234567*1111*1111#", EDP_UNBLOCK_PUK_1, 2, true},
      {"PUK1 unblock", "**05*12345678*1111*1111#", EDP_UNBLOCK_PUK_1, 0, true},
      {"PUK1 not sent while PIN1's status is 3", "**05*12345678*1111*1111#", EDP_UNBLOCK_PUK_1, 0, false, 3},
      {"PUK2 unblock", "**052*12345678*1111*1111#", EDP_UNBLOCK_PUK_2, 0, true},
  };
  Dialler d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gv_Pin1Status = c.pin1_status;
    d.open(EDP_DIAL_PREP_EDIT);
    d.type(c.text.substr(0, c.text.size() - 1));
    EXPECT_TRUE(d.to_spe().empty()) << "incomplete";
    d.rig().clear();
    d.key('#');
    EXPECT_EQ(d.look(), (Look{"echo '" + c.text + "'", "act " + std::to_string(c.action)}));
    EXPECT_EQ(gv_GsmStringError, c.error);
    EXPECT_EQ(d.to_spe().size(), c.sent ? 1u : 0u);
    gv_Pin1Status = 0;
    // The supervisor's answer, then the next case in a new editor.
    d.rig().run_for(board::from_s(3));
    d.end();
  }
}

TEST(EditorCodes, ThePinChangeStringChangesTheCardsCode) {
  Dialler d;
  d.open(EDP_DIAL_PREP_EDIT);
  d.type("**04*1234*4321*4321#");
  d.rig().run_for(board::from_s(3));
  const auto spe = d.to_spe();
  ASSERT_EQ(spe.size(), 1u);
  EXPECT_EQ(spe[0].type, APPI_SEC_PIN_CHANGE_REQ);
  EXPECT_EQ(body_of(spe[0], 28), acc_test::two_codes(SPE_CHV1, "1234", "4321", "4321"));
  // The supervisor's confirmation reaches the look through the editor process.
  EXPECT_EQ(d.to(MMI, APPI_SEC_PIN_CHANGE_CNF).size(), 1u);
  EXPECT_EQ(d.card->card->files().chv(1).code.substr(0, 4), "4321");
}

TEST(EditorCodes, DifferingNewCodesAreRefusedByTheSecuritySupervisor) {
  Dialler d;
  d.open(EDP_DIAL_PREP_EDIT);
  d.type("**04*1234*4321*4322#");
  d.rig().run_for(board::from_s(3));
  const auto err = d.to(MMI, APPI_SEC_PIN_CHANGE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].from, EDP);
  EXPECT_EQ(body_of(err[0], 2), (Bytes{16, SPE_CAUSE_NEW_CODES}));
  EXPECT_EQ(d.card->card->files().chv(1).code.substr(0, 4), "1234");
}

// A PIN change typed in the dialler, with every process's own traces on, the editor process's
// system traces and the security supervisor's at reception (whole bodies): the traces name the
// procedure, never the codes, as text or as octets; the request that carried them to the security
// supervisor is there.
TEST(EditorCodes, TracesHoldNoCodeOfAPinString) {
  Dialler d;
  std::vector<std::uint8_t> line;
  const edp_rig::TraceCapture capture = edp_rig::trace_everything(line);
  a_tra0_TCTList[PROCESS_EDP].v_Flags |= 0x0A;  // levels 2 at reception and at sending
  a_tra0_TCTList[PROCESS_SPE].v_Flags |= 0x02;  // and the security supervisor's at reception
  d.open(EDP_DIAL_PREP_EDIT);
  // Slowly, so that the trace link carries every line.
  for (char c : std::string("**04*2580*7913*7913#")) {
    d.key(c);
    d.rig().run_for(board::from_ms(300));
  }
  d.rig().run_for(board::from_s(3));
  ASSERT_EQ(d.to_spe().size(), 1u);
  const std::vector<std::string> lines = edp_rig::trace_lines(line);
  bool procedure = false;
  std::size_t carried = 0;  // APPI_SEC_PIN_CHANGE_REQ as the supervisor receives it
  for (const auto& l : lines) {
    if (l.find("EDP - password string") != std::string::npos) procedure = true;
    if (l.find(" rx ") != std::string::npos && l.find("EDP/0 \xE2\x86\x92 SPE/0  0x2620") != std::string::npos)
      ++carried;
    for (const char* code : {"2580", "7913", "32 35 38 30", "37 39 31 33"})
      EXPECT_EQ(l.find(code), std::string::npos) << code << ": " << l;
  }
  EXPECT_TRUE(procedure) << "the editor process traced the procedure";
  EXPECT_EQ(carried, 1u) << "the request that carried the codes";
}

TEST(EditorCodes, PhonebookShortcutUpToTheCardsRecords) {
  Dialler d;
  const u8 records = a_spd_ListConfig[0].v_RealSize;
  ASSERT_GE(records, 3) << "the card model's abbreviated-dialling file";
  struct Case {
    std::string text;
    bool shortcut;
  };
  const std::vector<Case> cases = {
      {"3#", true},
      {"03#", true},
      {std::to_string(records) + "#", true},
      {std::to_string(records + 1) + "#", false},
      {"0#", false},
      {"25*#", false},
      {"#", false},
      {"12345#", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    d.open(EDP_DIAL_PREP_EDIT);
    d.type(c.text);
    const Look got = d.look();
    ASSERT_FALSE(got.empty());
    if (c.shortcut)
      EXPECT_EQ(got.back(), "act 78");
    else
      EXPECT_EQ(got.back(), "echo '" + c.text + "'");
    d.end();
  }
}

// While fixed dialling is in force (GSM 11.11 11.5.1: the ADN file invalidated) the shortcut
// names a record of the fixed-dialling list, which is shorter here than the ADN file.
TEST(EditorCodes, PhonebookShortcutWithFixedDiallingNamesAFixedDiallingRecord) {
  using spd_test::free_records;
  using spd_test::record;
  using spd_test::text;
  const std::string adn = record(text("Ann"), 0x81, "0612345678") + free_records(9, 28);
  const std::string fdn = record(text("Office"), 0x81, "123") + free_records(4, 28);
  struct Case {
    std::string text;
    bool shortcut;
  };
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed dialling on" : "fixed dialling off");
    Dialler d(spd_test::profile(adn, fdn, std::string(52, 'f'), fixed ? "invalidated" : ""));
    ASSERT_EQ(a_spd_ListConfig[1].v_RealSize, 5) << "the card's fixed-dialling records";
    const std::vector<Case> cases = {
        {"1#", true}, {"5#", true}, {"6#", !fixed}, {"10#", !fixed}, {"11#", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      d.open(EDP_DIAL_PREP_EDIT);
      d.type(c.text);
      const Look got = d.look();
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), c.shortcut ? "act 78" : "echo '" + c.text + "'");
      d.end();
    }
  }
}

TEST(EditorCodes, TestCodesByTheManualTestToolsTable) {
  Dialler d;
  // Rows: a code with a 2-digit and a 1-digit parameter open to level 2, one for level 3 only,
  // the debug screen's code, and rows 44 (never from the idle editor) and 185 (ordinary cards only).
  mat_table::set_commands({{0, "*#1234", 2, 2, 1, 0},
                           {1, "*#77", 3, 0, 0, 0},
                           {2, "*#5173*6", 2, 0, 0, 0},
                           {44, "*#44", 0, 0, 0, 0},
                           {185, "*#185", 0, 0, 0, 0}});
  struct Case {
    const char* what;
    std::string text;
    Look tail;  // the last messages to the look
    u8 debug_screen = 0;
  };
  const std::vector<Case> cases = {
      {"parameters of the right length", "*#1234567#", {"echo '*#1234567#'", "dbg row 0 '567'"}},
      {"one digit too many", "*#12345678#", {"echo '*#12345678#'", "dbg err 0"}},
      {"access level too low", "*#77#", {"echo '*#77#'", "dbg err 1"}},
      {"the debug screen's code", "*#5173*6#", {"echo '*#5173*6#'", "dbg row 2 ''"}, 1},
      {"row 44 never from here", "*#44#", {"echo '*#44#'"}},
      {"not ended by '#'", "*#1234567", {"echo '*#1234567'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.open(EDP_DIAL_PREP_EDIT);
    d.type(c.text);
    const Look got = d.look();
    ASSERT_GE(got.size(), c.tail.size());
    EXPECT_EQ(Look(got.end() - static_cast<long>(c.tail.size()), got.end()), c.tail);
    if (c.tail.size() == 2) {
      EXPECT_EQ(gv_tat_debug_screen, c.debug_screen);
    }
    d.end();
  }
}

// Row 185 of the manual test tool's table is open only while the card recorded by the access
// process is an ordinary one: not a test card (253, 251, 249), not "no card" (252), not "present,
// not yet known" (255).
TEST(EditorCodes, Row185OnlyWithAnOrdinaryCard) {
  Dialler d;
  mat_table::set_commands({{185, "*#185", 0, 0, 0, 0}});
  const u8 kept = v_acc_SimCardType;
  const struct {
    u8 card;
    bool taken;
  } cases[] = {{0, true},
               {128, true},
               {4, true},
               {ACC_CARD_NONE, false},
               {ACC_CARD_PRESENT, false},
               {ACC_CARD_TEST_A, false},
               {ACC_CARD_TEST_B, false},
               {ACC_CARD_TEST_C, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.card));
    v_acc_SimCardType = c.card;
    d.open(EDP_DIAL_PREP_EDIT);
    d.type("*#185#");
    const Look got = d.look();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), c.taken ? "dbg row 185 ''" : "echo '*#185#'");
    d.end();
  }
  v_acc_SimCardType = kept;
}

TEST(EditorCodes, APukEditorTakesAnUnblockString) {
  Dialler d;
  d.rig().send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, init_req(EDP_PASSWORD_EDIT, 8, "", 0, 17 /* PUK1 */));
  d.rig().run_for(board::from_ms(50));
  d.rig().clear();
  d.type("**05*12345678*1111*1111");
  EXPECT_TRUE(d.to_spe().empty());
  d.key('#');
  EXPECT_EQ(d.look().back(), "act 11");
  EXPECT_EQ(d.to_spe().size(), 1u);
}

}  // namespace
