// Call control and the circuit-switched data settings on the AT line (the PC
// on UART0, simulated time), against the handset's call and supplementary
// services code: expected answers from V.250 and 3GPP TS 27.007, bearer
// fields as GSM 04.08 names them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "at_pc.h"
#include "atpctm.h"
#include "atpi.h"

namespace {

using namespace at_pc;

unsigned field(std::uint32_t w, int high, int width) { return (w >> (high + 1 - width)) & ((1u << width) - 1); }

TEST(AtCall, DialChecks) {
  AtLine pc;
  run_steps(pc, {// Nothing to dial: the dial characters.
                 {"ATD", info("1 2 3 4 5 6 7 8 9 0 * # + A B C D P T W , ") + OK},
                 // A supplementary-service string is not dialled.
                 {"ATD**21*123#", ERROR},
                 {"AT+CMEE=1", OK},
                 // The GPRS dial string with a called address.
                 {"ATD*99*123#", cme(4)}});
}

TEST(AtCall, VoiceAndEmergencyCallsGoToTheUserInterface) {
  AtLine pc;
  for (const char* dial : {"ATD112;", "ATD0123456789;"}) {
    pc.rig.clear();
    EXPECT_EQ(pc.answer(dial), OK) << dial;
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED) << "the user interface has the line";
    const power_rig::Received* r = pc.rig.last_to(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND);
    ASSERT_NE(r, nullptr) << dial;
    ASSERT_GE(r->full.size(), 4u + 43u);
    const std::string number(dial + 3, std::strlen(dial) - 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r->full[4])), number);
    // The link was announced released: the user interface (its placeholder) acknowledged it.
    EXPECT_NE(pc.rig.last_to(PROCESS_ATP_PS, MAPI_ATP_DISCONNECT_RSP), nullptr);
    // The connection is asked for again and accepted: command lines once more.
    pc.rig.run_for(board::from_ms(5500));
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
    EXPECT_EQ(pc.answer("AT"), OK);
  }
  // An emergency number without the semicolon is a voice call too.
  pc.rig.clear();
  EXPECT_EQ(pc.answer("ATD112"), OK);
  EXPECT_NE(pc.rig.last_to(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND), nullptr);
}

TEST(AtCall, AnswerHangUpAndOnline) {
  AtLine pc;
  run_steps(pc, {{"ATA", ERROR} /* no call offered */,
                 {"ATH1", ERROR},
                 {"ATH", OK},
                 {"ATH0", OK},
                 {"AT+CHUP", OK},
                 {"AT+CHUP=?", OK},
                 {"ATO", "\r\nNO CARRIER\r\n"},
                 {"ATO1", ERROR}});
}

TEST(AtCall, BearerService) {
  AtLine pc;
  run_steps(pc, {{"AT+CBST=?", info("+CBST: (0,7,71),(0),(1)") + OK},
                 {"AT+CBST?", info("+CBST: 0,0,1") + OK},
                 {"AT+CBST=7,0,1", OK}});
  std::uint32_t w = block_word(0x1101);
  EXPECT_EQ(field(w, 22, 4), 5u) << "9600 bit/s";
  EXPECT_EQ(field(w, 16, 3), 2u) << "3.1 kHz audio";
  EXPECT_EQ(field(w, 13, 2), 1u) << "non-transparent";
  EXPECT_EQ(field(w, 18, 1), 1u) << "asynchronous";
  run_steps(pc, {{"AT+CBST?", info("+CBST: 7,0,1") + OK},
                 {"AT+CBST=71", OK},
                 {"AT+CBST?", info("+CBST: 71,0,1") + OK},
                 {"AT+CMEE=1", OK},
                 // Non-transparent needs 9600 bit/s: 2400 is refused, nothing stored.
                 {"AT+CBST=4,0,1", cme(4)},
                 {"AT+CBST=68", cme(4)},
                 {"AT+CBST=7,0,0", cme(4)},
                 {"AT+CBST=7,1,1", cme(3)},
                 {"AT+CBST=7,0,4", cme(3)},
                 {"AT+CBST=9", cme(3)},
                 {"AT+CBST?", info("+CBST: 71,0,1") + OK}});
  EXPECT_EQ(field(block_word(0x1101), 16, 3), 1u) << "unrestricted digital (V.110)";
}

TEST(AtCall, RadioLinkProtocol) {
  AtLine pc;
  run_steps(pc, {{"AT+CRLP=?", info("+CRLP: (0-61),(0-61),(44-255),(1-255),(0)") + OK},
                 {"AT+CRLP?", info("+CRLP: 61,61,48,6,0") + OK},
                 {"AT+CRLP=62", ERROR},
                 // Every value is checked before any is stored.
                 {"AT+CRLP=30,70", ERROR},
                 {"AT+CRLP=30,40,43", ERROR},
                 {"AT+CRLP=30,40,50,0", ERROR},
                 {"AT+CRLP=30,40,50,6,1", ERROR},
                 {"AT+CRLP?", info("+CRLP: 61,61,48,6,0") + OK}});
  power_rig::record_process(PROCESS_DSM);
  pc.rig.clear();
  EXPECT_EQ(pc.answer("AT+CRLP=30,,50"), OK);
  EXPECT_EQ(pc.answer("AT+CRLP?"), info("+CRLP: 30,61,50,6,0") + OK);
  // The data service manager gets the values given, 0xFF for the others.
  const power_rig::Received* r = pc.rig.last_to(PROCESS_DSM, 0x1D28);
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->full.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(r->full.begin() + 4, r->full.begin() + 8),
            (std::vector<std::uint8_t>{30, 0xFF, 50, 0xFF}));
}

TEST(AtCall, CallSettings) {
  AtLine pc;
  run_steps(pc, {{"AT+CMOD=?", info("+CMOD: (0)") + OK},
                 {"AT+CMOD=0", OK},
                 {"AT+CMOD=1", ERROR},
                 {"AT+CMOD?", info("+CMOD: 0") + OK},
                 {"AT+CSTA=?", info("+CSTA: (129,145)") + OK},
                 {"AT+CSTA?", info("+CSTA: 129") + OK},
                 {"AT+CSTA=145", OK},
                 {"AT+CSTA?", info("+CSTA: 145") + OK},
                 {"AT+CSTA=128", ERROR},
                 {"AT+CR=?", info("+CR: (0,1)") + OK},
                 {"AT+CR=1", OK},
                 {"AT+CR?", info("+CR: 1") + OK},
                 {"AT+CRC=?", info("+CRC: (0,1)") + OK},
                 {"AT+CRC=1", OK},
                 {"AT+CRC?", info("+CRC: 1") + OK},
                 {"AT+CRC=2", ERROR},
                 {"AT+CEER", info("+CEER: \"Cause Select:0 Cause:0\"") + OK}});
  const std::uint32_t w = block_word(0x1101);
  EXPECT_EQ(field(w, 31, 1), 1u);
  EXPECT_EQ(field(w, 30, 8), 145u);
  EXPECT_EQ(field(w, 11, 1), 1u);
}

}  // namespace
