// The serial link, service class and protocol switch commands on the AT line
// (the PC on UART0, simulated time): answers as V.250, 27.007 and T.31 give
// them; flow control reaches the serial medium manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "at_pc.h"
#include "atpctm.h"
#include "atpi.h"

namespace {

using namespace at_pc;

// The last flow-control status the parser gave the serial medium manager (item 3).
std::uint32_t flow_status(AtLine& pc) {
  // Only the latest matching message counts, so a caller that needs a fresh status clears the
  // record first. The recorded bytes start after the message header, hence the copy to an offset
  // of that size.
  const power_rig::Received* r = pc.rig.last_to(PROCESS_MIS, MOBI_MIS_STATUS_REQ);
  EXPECT_NE(r, nullptr);
  // EXPECT_NE does not stop the test, so a missing or short message returns 0, which matches
  // neither 16 nor 14 and fails the caller's check too.
  if (r == nullptr || r->full.size() < sizeof(t_mis_Status) - sizeof(t_MsgHeader)) return 0;
  t_mis_Status s;
  std::memcpy(reinterpret_cast<u8*>(&s) + sizeof(t_MsgHeader), r->full.data(), sizeof s - sizeof(t_MsgHeader));
  EXPECT_EQ(s.v_StatusSelect, 3);
  return s.v_StatusValue;
}

TEST(AtSerial, RateFramingAndFlowControl) {
  AtLine pc;
  // Read before any command, so that the accepted AT+IPR=9600 and AT+ICF=3,3 can be shown to leave
  // this word unchanged.
  const std::uint32_t before = block_word(0x110D);
  run_steps(pc, {{"AT+IPR=115200", ERROR},
                 {"AT+IPR=9600", OK},
                 {"AT+IPR?", info("+IPR: 0") + OK},
                 {"AT+IPR=?", info("+IPR: (2400,4800,9600,19200),(2400,4800,9600,19200)") + OK},
                 {"AT+ICF=3,3", OK},
                 {"AT+ICF=2", ERROR},
                 {"AT+ICF?", info("+ICF: 3,3") + OK},
                 {"AT+ICF=?", info("+ICF: (3),(3)") + OK}});
  EXPECT_EQ(block_word(0x110D), before) << "the rate and framing are the link's own";
  pc.rig.clear();
  run_steps(pc, {{"AT&K3", ERROR}, {"AT&K4", OK}});
  EXPECT_EQ(flow_status(pc), 16u) << "hardware flow control on";
  run_steps(pc, {{"AT+IFC?", info("+IFC: 1,1") + OK}, {"AT&K0", OK}});
  EXPECT_EQ(flow_status(pc), 14u) << "off";
  run_steps(pc, {{"AT+IFC?", info("+IFC: 0,0") + OK},
                 {"AT+IFC=1,0", OK},
                 {"AT+IFC?", info("+IFC: 1,0") + OK},
                 {"AT+IFC=2", ERROR},
                 {"AT+IFC=0,2", ERROR},
                 {"AT+IFC=?", info("+IFC: (0,1),(0,1)") + OK}});
  // The 14 from AT&K0 stays the last status until AT+IFC=1,0 sends 16. The refused AT+IFC=2 and
  // AT+IFC=0,2 that follow must not replace it.
  EXPECT_EQ(flow_status(pc), 16u);
}

TEST(AtSerial, ServiceClassAndFaxAnswers) {
  AtLine pc;
  // +FCLASS and #CLS work on one setting: 1 set through the first is read through the second, and
  // 0 the other way round.
  run_steps(pc, {{"AT+FCLASS=?", info("+FCLASS: (0,1)") + OK},
                 {"AT+FCLASS?", info("+FCLASS: 0") + OK},
                 {"AT+FCLASS=1", OK},
                 {"AT#CLS?", info("#CLS: 1") + OK},
                 {"AT#CLS=0", OK},
                 {"AT+FCLASS?", info("+FCLASS: 0") + OK},
                 {"AT+FCLASS=2", ERROR},
                 {"AT+FRH=?", info("+FRH: 3") + OK},
                 {"AT+FTH?", info("+FTH: 3") + OK},
                 {"AT+FRM=?", info("+FRM: (24,48,72,96)") + OK},
                 {"AT+FTM?", info("+FTM: 96") + OK}});
}

TEST(AtSerial, ProtocolSwitch) {
  AtLine pc;
  // The order matters: AT+CMEE=1 turns the plain ERROR of the refused switches into a numbered
  // one.
  run_steps(pc, {{"AT+CPROT=?", info("+CPROT: (0)") + OK},
                 {"AT+CMEE=1", OK},
                 {"AT+CPROT=0,1,7", "\r\n+CME ERROR: 4\r\n"},
                 {"AT+CPROT=1", "\r\n+CME ERROR: 4\r\n"}});
  pc.rig.clear();
  // An empty second parameter is accepted, where 0,1,7 was refused.
  EXPECT_EQ(pc.answer("AT+CPROT=0,,8"), "") << "the user interface answers the PC itself";
  // The user interface (its placeholder) was asked and took the link.
  const power_rig::Received* r = pc.rig.last_to(PROCESS_ATP_PS, MAPI_ATP_PROT_SWITCH_RSP);
  // ASSERT ends the test here on null, before r is dereferenced below.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->from, PROCESS_MMI);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_OBEX);
}

}  // namespace
