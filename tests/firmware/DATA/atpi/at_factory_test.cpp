// The factory commands on the AT line: those that act on the handset (keys pressed for the
// user, keys traced, the radio, sleep, lights, the vibrator, test programmes, battery and
// radio-test stores) exist only in a test-tool start; in a normal start they answer as an
// unknown command (V.250 ERROR, 27.007 +CME ERROR: 3). The identification commands are not
// refused as unknown in either start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "din0init.h"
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
  for (const std::string& c : k_Identification) EXPECT_NE(pc.answer(c), cme(3)) << c;
}

TEST(AtFactory, TestToolStartReachesThem) {
  AtLine pc;
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  EXPECT_EQ(pc.answer("AT+CMEE=1"), OK);
  // Known there, though not carried out yet: 27.007's operation not supported.
  for (const std::string& c : k_ActOnTheHandset) EXPECT_EQ(pc.answer(c), cme(4)) << c;
  for (const std::string& c : k_Identification) EXPECT_NE(pc.answer(c), cme(3)) << c;
  v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
}

}  // namespace
