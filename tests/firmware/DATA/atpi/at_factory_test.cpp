// The factory commands on the AT line: those that act on the handset (keys pressed for the
// user, keys traced, the radio, sleep, lights, the vibrator, test programmes, battery and
// radio-test stores) exist only in a test-tool start; in a normal start they answer as an
// unknown command (V.250 ERROR, 27.007 +CME ERROR: 3). The identification commands are not
// refused as unknown in either start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/lcd.h"
#include "din0init.h"
#include "hfd2pro.h"
#include "hbat.h"
#include "henif.h"
#include "hfm.h"
#include "hkbd.h"
#include "kidtra.h"
#include "rtkconf.h"
#include "settings.h"
#include "version.h"
#include "at_pc.h"

namespace {

using namespace at_pc;

const std::vector<std::string> k_ActOnTheHandset = {
    "AT+KEY=05",    "AT+KEYTRACE=ON", "AT+KEYCHKON", "AT+KEYCHKOFF", "AT+RADIO=1,10,11", "AT+SLEEP=1",
    "AT+SOS",       "AT+TRACE=1",     "AT+BLOCKING", "AT+BLTON",     "AT+BLTOFF",        "AT+KYDON",
    "AT+KYDOFF",    "AT+VIBON",       "AT+VIBOFF",   "AT+TSMDON",    "AT+TSMDOFF",       "AT+SIMPTST",
    "AT+BATUPDATE", "AT+BTSGFSK=0A",  "AT+KEY=?",    "AT+KEYTRACE?"};
const std::vector<std::string> k_Identification = {"AT+SWVER=?", "AT+IMEINUM=?",     "AT+TEST=?",
                                                   "AT+INFO=?",  "AT+BATGETLEVEL=?", "AT+BATGETTABLE=?"};

TEST(AtFactory, NormalStartAnswersAsAnUnknownCommand) {
  AtLine pc;
  for (const std::string& c : k_ActOnTheHandset) EXPECT_EQ(pc.answer(c), ERROR) << c;
  EXPECT_EQ(pc.answer("AT+CMEE=1"), OK);
  for (const std::string& c : k_ActOnTheHandset) EXPECT_EQ(pc.answer(c), pc.answer("AT+NOSUCH")) << c;
  EXPECT_EQ(pc.answer("AT+KEY=05"), cme(3));
  // And nothing of them happened.
  EXPECT_EQ(pc.rig.last_to(PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND), nullptr);
  EXPECT_EQ(pc.rig.last_to(PROCESS_HFM, HFM_CONTROL_REQ), nullptr);
  EXPECT_EQ(pc.rig.last_to(PROCESS_CYC, MOBI_CYC_KEY_BACKLIGHT_REQ), nullptr);
  for (const std::string& c : k_Identification) EXPECT_NE(pc.answer(c), cme(3)) << c;
}

// A test-tool start for the test's span.
struct TestStart {
  TestStart() { v_din_KernelStartMode = DIN_KERNEL_START_TEST; }
  ~TestStart() { v_din_KernelStartMode = DIN_KERNEL_START_NORMAL; }
};

TEST(AtFactory, TestToolStartReachesThem) {
  AtLine pc;
  TestStart start;
  EXPECT_EQ(pc.answer("AT+CMEE=1"), OK);
  for (const std::string& c : k_Identification) EXPECT_NE(pc.answer(c), cme(3)) << c;
  EXPECT_EQ(pc.answer("AT+INFO"), info("+INFO: HANDSET-01") + OK);
  // The IMEI record of a blank flash: 15 zero digits, as +CGSN gives them.
  EXPECT_EQ(pc.answer("AT+IMEINUM"), info("+IMEINUM: 000000000000000") + OK);
  // What each refuses, before it does anything.
  for (const char* c : {"AT+KEY=16", "AT+KEY=123", "AT+KEY=26", "AT+KEY=0", "AT+KEY=5a", "AT+KEY=30", "AT+KEYTRACE=XX",
                        "AT+SLEEP=1", "AT+SLEEP=3", "AT+SIMPTST=0", "AT+SIMPTST=4", "AT+RADIO=2", "AT+RADIO=1,1000,11",
                        "AT+RADIO=1,1000,5,2", "AT+BTSGFSK=0G"})
    EXPECT_EQ(pc.answer(c), cme(3)) << c;
  EXPECT_EQ(pc.rig.last_to(PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND), nullptr);
  EXPECT_EQ(pc.rig.last_to(PROCESS_HFM, HFM_CONTROL_REQ), nullptr) << "the radio heard nothing";
  EXPECT_EQ(pc.rig.last_to(PROCESS_ENV, PART_TEST_IN_LINE_IND), nullptr);
}

// AT+TEST: "@"-ended fields after S3 S4, then "$" and the final result: the production record's
// identification text (octet 30 of block 0x1700, its printable characters, at most nine), five
// version texts, the signal processor's firmware version, octets 8-14 of the IMEI record as
// "%.2x%.2x%.2x %.2x %.2x%.2x%.2x 0", the blocking flag (block 0x0F73). Open in every start.
TEST(AtFactory, TestLineStartsWithTheProductionIdentification) {
  AtLine pc;
  std::string versions;
  for (unsigned i = 0; i < 5; ++i) versions += std::string(a_MAT_Version[i]) + "@";
  const std::string tail = std::to_string(GetDSPFWMVersion()) + "@";
  // A blank record: no identification, zero digits, the flag clear.
  EXPECT_EQ(pc.answer("AT+TEST"), "\r\n@@" + versions + tail + "000000 00 000000 0@0@$" + OK);
  // The production line's records, written from a task as the store's callers do: the
  // identification text ends at the first octet that is not printable.
  auto save = [&](std::uint16_t block, std::size_t at, std::vector<std::uint8_t> octets) {
    pc.rig.call_in(PROCESS_STK, [block, at, octets] {
      const t_hee_BlockName* b = hee_Block(block);
      std::vector<std::uint8_t> v(hfd2_30ReadBlockNameInRamImage(block),
                                  hfd2_30ReadBlockNameInRamImage(block) + b->v_BlockLength);
      std::copy(octets.begin(), octets.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
      hfd2_31SaveBlockNameInRamImage(block, v.data());
    });
    pc.rig.settle();
  };
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> kept;
  for (const std::uint16_t block : {0x1700, 0x0100, 0x0F73}) {
    const u8* now = hfd2_30ReadBlockNameInRamImage(block);
    kept.emplace_back(block, std::vector<std::uint8_t>(now, now + hee_Block(block)->v_BlockLength));
  }
  save(0x1700, 30, {'L', 'I', 'N', 'E', '7', '-', '0', '4', '2', 0xFF});
  save(0x0100, 8, {0x35, 0x20, 0x91, 0x12, 0xAB, 0x56, 0x78});
  save(0x0F73, 0, {1});
  EXPECT_EQ(pc.answer("AT+TEST"), "\r\n@LINE7-042@" + versions + tail + "352091 12 ab5678 0@1@$" + OK);
  // A text that fills its nine characters and runs on: cut at nine.
  save(0x1700, 30, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'});
  EXPECT_EQ(pc.answer("AT+TEST").substr(0, 13), "\r\n@ABCDEFGHI@");
  // The records are the handset's own and outlast a restart: put back as they were for the tests
  // that follow in this program.
  for (const auto& [block, octets] : kept) save(block, 0, octets);
}

// AT+KEY=<code>: the key reaches the editor as the keypad gives it, pressed then its info.
TEST(AtFactory, KeyInjection) {
  AtLine pc;
  TestStart start;
  struct Case {
    const char* line;
    std::uint8_t type, value;
  };
  for (const Case& c : {Case{"AT+KEY=05", 3, 5}, Case{"AT+KEY=10", 3, 10}, Case{"AT+KEY=13", 12, 0},
                        Case{"AT+KEY=14", 11, 0}, Case{"AT+KEY=29", 15, 0}}) {
    pc.rig.clear();
    EXPECT_EQ(pc.answer(c.line), OK) << c.line;
    // The keypad's messages to the editor (the idle screen, woken by the key, may also set its
    // keyboard configuration there).
    std::vector<std::uint16_t> to_edp;
    for (std::uint16_t t : pc.rig.types_to(PROCESS_EDP))
      if (t == MOBI_HKBD_KEY_PRESSED_IND || t == MOBI_HKBD_KEY_INFO_IND) to_edp.push_back(t);
    ASSERT_EQ(to_edp, (std::vector<std::uint16_t>{MOBI_HKBD_KEY_PRESSED_IND, MOBI_HKBD_KEY_INFO_IND})) << c.line;
    const power_rig::Received* p = pc.rig.last_to(PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND);
    const power_rig::Received* i = pc.rig.last_to(PROCESS_EDP, MOBI_HKBD_KEY_INFO_IND);
    EXPECT_EQ(p->from, PROCESS_HKBD);
    EXPECT_EQ(power_rig::body(p, 2), (std::vector<std::uint8_t>{c.type, c.value})) << c.line;
    EXPECT_EQ(power_rig::body(i, 3), (std::vector<std::uint8_t>{c.type, 0, c.value})) << c.line;
  }
  // A keypad mailbox full: OK, nothing injected.
  pc.rig.clear();
  const u8 saved = v_hkb_Mailbox[1];
  v_hkb_Mailbox[1] = a_hkbd_MaxMailbox[1];
  EXPECT_EQ(pc.answer("AT+KEY=05"), OK);
  v_hkb_Mailbox[1] = saved;
  EXPECT_TRUE(pc.rig.types_to(PROCESS_EDP).empty());
}

TEST(AtFactory, KeyTraceLinesThenCharactersOnly) {
  AtLine pc;
  TestStart start;
  auto key = [&](std::uint8_t type, std::uint8_t value, std::uint8_t press) {
    g_pc.clear();
    pc.rig.send(PROCESS_HKBD, PROCESS_ATP_PS, MOBI_HKBD_KEY_PRESSED_TO_ATP_IND, {type, value, press});
    pc.rig.run_for(board::from_ms(300));
    return g_pc;
  };
  EXPECT_EQ(key(3, 5, 0), "") << "no trace asked";
  EXPECT_EQ(pc.answer("AT+KEYTRACE=ON"), OK);
  EXPECT_EQ(key(3, 5, 0), "KEYPAD> 00, 005\r\n");
  EXPECT_EQ(key(12, 0, 1), "KEYPAD> 02, 013\r\n") << "# by its type, a long press";
  EXPECT_EQ(key(1, 0, 3), "KEYPAD> 01, 015\r\n");
  EXPECT_EQ(pc.answer("AT+KEYCHKON"), OK);
  EXPECT_EQ(key(3, 5, 0), "5\r\n");
  EXPECT_EQ(key(3, 10, 0), "0\r\n");
  EXPECT_EQ(key(11, 0, 0), "*\r\n");
  EXPECT_EQ(pc.answer("AT+KEYCHKOFF"), OK);
  EXPECT_EQ(pc.answer("AT+KEYTRACE=OFF"), OK);
  EXPECT_EQ(key(3, 5, 0), "");
}

TEST(AtFactory, RadioSleepLightsAndStores) {
  AtLine pc;
  TestStart start;
  EXPECT_EQ(pc.answer("AT+RADIO=1,1000,5,1"), OK);
  const power_rig::Received* c = pc.rig.last_to(PROCESS_HFM, HFM_CONTROL_REQ);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->from, PROCESS_MMI);
  EXPECT_EQ(power_rig::body(c, 1)[0], 1);
  const power_rig::Received* s = pc.rig.last_to(PROCESS_HFM, HFM_SETTING_REQ);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(power_rig::body(s, 3)[0], hfd2_30ReadBlockNameInRamImage(0x0F9F)[6]) << "volume 5's level";
  EXPECT_EQ(power_rig::body(s, 3)[1], 1);
  EXPECT_EQ(pc.answer("AT+SLEEP=0"), OK);
  EXPECT_EQ(power_rig::body(pc.rig.last_to(PROCESS_ENV, PART_TEST_IN_LINE_IND), 1)[0], 1);
  EXPECT_EQ(pc.answer("AT+SLEEP=2"), OK);
  EXPECT_EQ(power_rig::body(pc.rig.last_to(PROCESS_ENV, PART_TEST_IN_LINE_IND), 1)[0], 8);
  EXPECT_EQ(pc.answer("AT+KYDON"), OK);
  EXPECT_EQ(power_rig::body(pc.rig.last_to(PROCESS_CYC, MOBI_CYC_KEY_BACKLIGHT_REQ), 1)[0], 1);
  // The display light on: six 0xFF and 1; the user's contrast level is the same afterwards.
  gv_MainContrastLevel = 2;
  EXPECT_EQ(pc.answer("AT+BLTON"), OK);
  const power_rig::Received* light = pc.rig.last_to(PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(power_rig::body(light, 7), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}));
  EXPECT_EQ(gv_MainContrastLevel, 2);
  EXPECT_EQ(pc.answer("AT+BLTOFF"), OK);
  EXPECT_NE(pc.rig.last_to(PROCESS_CYC, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ), nullptr);
  EXPECT_EQ(pc.answer("AT+SOS"), OK);
  EXPECT_NE(pc.rig.last_to(PROCESS_MMI, 0x780B), nullptr);
  EXPECT_EQ(pc.answer("AT+BTSGFSK=1F"), OK);
  EXPECT_EQ(pc.answer("AT+BTSGFSK?"), info("+BTSGFSK: 031") + OK);
  // The blocking flag is set and reported, and the handset goes on (the rig fails on a stop).
  EXPECT_EQ(pc.answer("AT+BLOCKING"), OK);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F73)[0], 1);
  EXPECT_EQ(pc.answer("AT"), OK);
}

// The battery commands: the battery driver's own line to the PC, then OK on its confirmation;
// BATGETTABLE (and BATGETLEVEL) in every start, BATUPDATE in a test-tool start only.
TEST(AtFactory, BatteryLinesComeFromTheBatteryDriver) {
  AtLine pc;
  const std::string table = pc.answer("AT+BATGETTABLE");
  EXPECT_EQ(table.substr(0, 8), "\r\nTABLE=") << table;
  EXPECT_EQ(table.substr(table.size() - OK.size()), OK) << table;
  const power_rig::Received* r = pc.rig.last_to(PROCESS_HBAT, MOBI_HBAT_SEND_BATTABLE_TO_PC_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->from, PROCESS_ATPCTM);
  EXPECT_EQ(pc.answer("AT+BATUPDATE"), ERROR) << "a normal start";
  EXPECT_EQ(pc.rig.last_to(PROCESS_HBAT, MOBI_HBAT_SEND_BATUPDATE_REQ), nullptr);
  TestStart start;
  EXPECT_EQ(pc.answer("AT+BATUPDATE"), "\r\nUPDATE OK\r\n" + OK);
  EXPECT_NE(pc.rig.last_to(PROCESS_HBAT, MOBI_HBAT_SEND_BATUPDATE_REQ), nullptr);
}

// AT+SIMPTST=1-3 fills the whole panel with full red, green, then blue (RGB 5-6-5).
TEST(AtFactory, ColourFillsCoverThePanel) {
  AtLine pc;
  TestStart start;
  struct Case {
    const char* line;
    std::uint16_t colour;
  };
  for (const Case& c : {Case{"AT+SIMPTST=1", 0xF800}, Case{"AT+SIMPTST=2", 0x07E0}, Case{"AT+SIMPTST=3", 0x001F}}) {
    EXPECT_EQ(pc.answer(c.line), OK) << c.line;
    const auto& gram = board::lcd().memory();
    EXPECT_EQ(static_cast<std::size_t>(std::count(gram.begin(), gram.end(), c.colour)), gram.size()) << c.line;
  }
  EXPECT_NE(pc.rig.last_to(PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ), nullptr) << "the light on for the test";
}

// BLUETH, the Bluetooth test row of the service tools: the handset has no Bluetooth part, so
// each form does nothing and answers OK, in either start; it takes no parameters (V.250: a
// parameter it does not have is an error).
TEST(AtFactory, BluetoothTestRowAnswersOk) {
  AtLine pc;
  run_steps(pc,
            {{"AT+BLUETH", OK}, {"AT+BLUETH=?", OK}, {"AT+BLUETH?", OK}, {"AT+CMEE=1", OK}, {"AT+BLUETH=1", cme(3)}});
  TestStart start;
  run_steps(pc, {{"AT+BLUETH", OK}, {"AT+BLUETH?", OK}});
}

// Thirty parameters are parsed, a thirty-first refuses the line (27.007 +CME ERROR: 3) before
// any handler runs: TRACE, which takes up to thirty, runs with thirty (trace on, OK).
TEST(AtFactory, ThirtyParametersParseThirtyOneDoNot) {
  AtLine pc;
  TestStart start;
  std::string many = "AT+TRACE=";
  for (int i = 0; i < 30; ++i) many += i ? ",1" : "1";
  const u8 v_Trace = kidTraceEnable;
  kidTraceEnable = 0;
  run_steps(pc, {{"AT+CMEE=1", OK}, {many + ",1", cme(3)}});
  EXPECT_EQ(kidTraceEnable, 0) << "the refused line ran nothing";
  run_steps(pc, {{many, OK}});
  EXPECT_EQ(kidTraceEnable, 1);
  kidTraceEnable = v_Trace;
}

}  // namespace
