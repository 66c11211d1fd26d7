// The packet-domain commands on the AT line (the PC on UART0, simulated time):
// the contexts, their quality of service, activation, addresses, class, attach
// and registration answers as 27.007 writes them; the contexts kept across
// starts in their settings block.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "at_pc.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spvneti.h"

namespace {

using namespace at_pc;

constexpr std::uint16_t k_CtxBlock = 0x111C;

// The answers of the GPRS commands to invalid parameters (+CMEE=1 numbers of 27.007:
// 3 operation not allowed, 4 operation not supported, 150 invalid mobile class).
TEST(AtGprs, RefusedDefinitionsAndQualities) {
  AtLine pc;
  run_steps(pc, {{"AT+CMEE=1", OK},
                 {"AT+CGDCONT=1,\"PPP\",\"apn\"", cme(4)},
                 {"AT+CGDCONT=1,\"ppp\"", cme(4)},
                 {"AT+CGDCONT=1,\"X25\"", cme(4)},
                 {"AT+CGDCONT=1,\"IPX\"", cme(3)},
                 {"AT+CGDCONT=4,\"IP\"", cme(4)},
                 {"AT+CGDCONT=11,\"IP\"", cme(4)},
                 {"AT+CGDCONT=12,\"IP\"", cme(3)},
                 {"AT+CGDCONT=0,\"IP\"", cme(3)},
                 {"AT+CGDCONT=1,\"IP\",\"a\",\"10.0.0.256\"", cme(3)},
                 {"AT+CGDCONT=1,\"IP\",\"a\",\"10.0.0\"", cme(3)},
                 {"AT+CGDCONT=1,\"IP\",\"a\",\"10.0.0.1.2\"", cme(3)},
                 {"AT+CGDCONT=1,\"IP\",\"a\",,1", cme(3)},
                 {"AT+CGDCONT?", OK},
                 {"AT+CGQREQ=1,4", cme(3)},
                 {"AT+CGQREQ=1,,5", cme(3)},
                 {"AT+CGQREQ=1,,,6", cme(3)},
                 {"AT+CGQREQ=1,,,,10", cme(3)},
                 {"AT+CGQMIN=1,,,,,19", cme(3)},
                 {"AT+CGQREQ=4", cme(3)},
                 {"AT+CGCLASS=\"Z\"", cme(150)},
                 {"AT+CGCLASS=\"C\"", cme(4)},
                 {"AT+CGACT=2", cme(3)},
                 {"AT+CGACT=1,2", cme(3)},
                 {"AT+CGPADDR=1", cme(3)},
                 {"AT+CGREG=3", cme(3)}});
  // Nothing refused reached the store.
  const u8* b = hfd2_30ReadBlockNameInRamImage(k_CtxBlock);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i * 68], 0) << "context " << i + 1 << " stays undefined";
}

TEST(AtGprs, ContextDefinitionsAndListings) {
  AtLine pc;
  run_steps(pc, {{"AT+CGDCONT=?", info("+CGDCONT: (1-3),\"IP\",,,(0),(0)") + OK},
                 {"AT+CGDCONT=1,\"IP\",\"internet\"", OK},
                 {"AT+CGDCONT=3,\"ip\",\"\",\"10.1.2.3\",0,0", OK},
                 {"AT+CGDCONT?",
                  "\r\n+CGDCONT: 1,\"IP\",\"internet\",\"0.0.0.0\",0,0\r\n"
                  "+CGDCONT: 3,\"IP\",\"\",\"10.1.2.3\",0,0\r\n" +
                      OK},
                 // The type alone, or with an empty APN field, keeps the APN.
                 {"AT+CGDCONT=1,\"IP\"", OK},
                 {"AT+CGDCONT=1,\"IP\",,", OK},
                 {"AT+CGPADDR", "\r\n+CGPADDR: 1,\"0.0.0.0\"\r\n+CGPADDR: 3,\"10.1.2.3\"\r\n" + OK},
                 {"AT+CGPADDR=3", info("+CGPADDR: 3,\"10.1.2.3\"") + OK},
                 {"AT+CGPADDR=?", info("+CGPADDR: (1,2,3)") + OK},
                 {"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 3,0\r\n" + OK},
                 {"AT+CGACT=0", OK},
                 // Undefining: the context leaves the listings.
                 {"AT+CGDCONT=3", OK},
                 {"AT+CGDCONT?", info("+CGDCONT: 1,\"IP\",\"internet\",\"0.0.0.0\",0,0") + OK},
                 {"AT+CGDCONT=1,\"IP\",\"a,b\"", OK},
                 {"AT+CGDCONT?", info("+CGDCONT: 1,\"IP\",\"a,b\",\"0.0.0.0\",0,0") + OK},
                 {"AT+CGDCONT=1,\"IP\",\"\"", OK},
                 {"AT+CGDCONT?", info("+CGDCONT: 1,\"IP\",\"\",\"0.0.0.0\",0,0") + OK}});
}

TEST(AtGprs, QualityOfService) {
  AtLine pc;
  const std::string all =
      "(0,1,2,3),(0,1,2,3,4),(0,1,2,3,4,5),(0,1,2,3,4,5,6,7,8,9),"
      "(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,31)";
  run_steps(pc, {{"AT+CGQREQ=?", info("+CGQREQ: \"IP\"," + all) + OK},
                 {"AT+CGQMIN=?", info("+CGQMIN: \"IP\"," + all) + OK},
                 {"AT+CGDCONT=2,\"IP\",\"web\"", OK},
                 {"AT+CGQREQ=2,,,,,31", OK},
                 {"AT+CGQREQ?", info("+CGQREQ: 2,0,0,0,0,31") + OK},
                 {"AT+CGQREQ=2,3,4,5,9,18", OK},
                 {"AT+CGQMIN=2,1,2,3,4,5", OK},
                 {"AT+CGQREQ?", info("+CGQREQ: 2,3,4,5,9,18") + OK},
                 {"AT+CGQMIN?", info("+CGQMIN: 2,1,2,3,4,5") + OK},
                 {"AT+CGQMIN=2", OK},
                 {"AT+CGQMIN?", info("+CGQMIN: 2,,,,,") + OK}});
}

// The read and test forms of the class, attach and registration commands match
// 27.007's syntax; activation with nothing defined has nothing to do.
TEST(AtGprs, ClassAttachAndRegistrationForms) {
  AtLine pc;
  run_steps(pc, {{"AT+CGACT=1", OK},
                 {"AT+CGACT=?", info("+CGACT: (0,1)") + OK},
                 {"AT+CGATT=?", info("+CGATT: (0,1)") + OK},
                 {"AT+CGREG=?", info("+CGREG: (0,1,2)") + OK},
                 {"AT+CGCLASS=?", info("+CGCLASS: (\"B\",\"CC\")") + OK},
                 {"AT+CGREG=2", OK},
                 {"AT+CGREG?", info("+CGREG: 2,0") + OK},
                 {"AT+CGREG=0", OK}});
  const std::string cls = pc.answer("AT+CGCLASS?");
  EXPECT_TRUE(std::regex_match(cls, std::regex("\r\n\\+CGCLASS: \"(A|B|CG|CC)\"\r\n\r\nOK\r\n"))) << cls;
  const std::string att = pc.answer("AT+CGATT?");
  EXPECT_TRUE(std::regex_match(att, std::regex("\r\n\\+CGATT: [01]\r\n\r\nOK\r\n"))) << att;
  const std::string reg = pc.answer("AT+CGREG?");
  EXPECT_TRUE(std::regex_match(reg, std::regex("\r\n\\+CGREG: 0,[0-5]\r\n\r\nOK\r\n"))) << reg;
  // The class in force is accepted as it is.
  const std::string name = cls.substr(cls.find('"'), cls.rfind('"') - cls.find('"') + 1);
  EXPECT_EQ(pc.answer("AT+CGCLASS=" + name), OK);
}

// Attach and detach are the network supervisor's class switch (class 2 attached, 0
// detached); the packet registration follows and is reported as +CGREG asks.
TEST(AtGprs, AttachThroughTheClassSwitch) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  set_class(pc, 0);
  // A circuit-only handset does not attach; it reads as detached.
  run_steps(pc, {{"AT+CMEE=1", OK},
                 {"AT+CGATT=1", cme(3)},
                 {"AT+CGATT?", info("+CGATT: 0") + OK},
                 {"AT+CGCLASS?", info("+CGCLASS: \"CC\"") + OK}});
  set_class(pc, 2);
  run_steps(pc, {{"AT+CGCLASS?", info("+CGCLASS: \"B\"") + OK},
                 {"AT+CGCLASS=\"B\"", OK},
                 {"AT+CGCLASS=\"CG\"", cme(4)},
                 {"AT+CGREG=1", OK},
                 {"AT+CGATT=2", cme(3)},
                 {"AT+CGATT=0", OK}});
  struct Step {
    const char* line;
    std::uint8_t asked, answered;
    std::string result;
  };
  const Step steps[] = {{"AT+CGATT=1", 2, 2, info("+CGREG: 1") + OK},
                        {"AT+CGATT=0", 0, 0, info("+CGREG: 0") + OK},
                        // The switch answered without the change asked for.
                        {"AT+CGATT=1", 2, 0, cme(3)}};
  for (const Step& st : steps) {
    pc.rig.clear();
    EXPECT_EQ(pc.answer(st.line), "") << st.line << ": waits for the network supervisor";
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ);
    ASSERT_NE(r, nullptr) << st.line;
    EXPECT_EQ(r->body[4], st.asked) << st.line;
    EXPECT_EQ(r->body[5], 0) << "cause";
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {st.answered});
    pc.rig.run_for(board::from_ms(200));
    EXPECT_EQ(g_pc, st.result) << st.line;
  }
  run_steps(pc, {{"AT+CGATT?", info("+CGATT: 0") + OK}, {"AT+CGREG?", info("+CGREG: 1,0") + OK}});
  // A refusal of the network supervisor is its +CME number.
  pc.rig.clear();
  EXPECT_EQ(pc.answer("AT+CGATT=1"), "");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_ERR, {16, 8});
  pc.rig.run_for(board::from_ms(200));
  EXPECT_EQ(g_pc.rfind("\r\n+CME ERROR: ", 0), 0u) << g_pc;
}

// A request the network supervisor never answers ends at the command's limit (180 s) with
// +CME ERROR: 100, and the limit does not leave the supervisor refused: the next +CGATT is
// asked again and answered.
TEST(AtGprs, TheLimitEndsAnUnansweredAttachAndTheNextOneIsAskedAgain) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  set_class(pc, 2);
  run_steps(pc, {{"AT+CMEE=1", OK}});
  pc.rig.clear();
  EXPECT_EQ(pc.answer("AT+CGATT=1"), "");
  ASSERT_NE(pc.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  g_pc.clear();
  pc.rig.run_for(board::from_s(175));
  EXPECT_EQ(g_pc, "") << "still waiting";
  pc.rig.run_for(board::from_s(10));
  EXPECT_EQ(g_pc, cme(100));
  pc.rig.clear();
  EXPECT_EQ(pc.answer("AT+CGATT=1"), "") << "asked again, not refused at once";
  ASSERT_NE(pc.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {2});
  pc.rig.run_for(board::from_ms(200));
  EXPECT_EQ(g_pc, OK);
  run_steps(pc, {{"AT+CGATT?", info("+CGATT: 1") + OK}});
}

// The network supervisor's class and availability reports keep the attach state; a
// changed packet registration is reported unsolicited (without n) when +CGREG asks.
TEST(AtGprs, AttachReportsGiveTheUnsolicitedRegistration) {
  AtLine pc;
  set_class(pc, 2);
  run_steps(pc, {{"AT+CGREG=1", OK}});
  struct Report {
    std::uint16_t op;
    std::uint8_t value;
    std::string seen, att;
  };
  const Report reports[] = {{APPI_NET_GPRS_SWITCH_CLASS_IND, 2, info("+CGREG: 1"), "1"},
                            {APPI_NET_GPRS_AVAILABILITY_IND, 2, "", "1"},
                            {APPI_NET_GPRS_AVAILABILITY_IND, 1, info("+CGREG: 0"), "0"},
                            {APPI_NET_GPRS_SWITCH_CLASS_IND, 0, "", "0"}};
  for (const Report& r : reports) {
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPN, r.op, {r.value});
    pc.rig.run_for(board::from_ms(200));
    EXPECT_EQ(g_pc, r.seen) << std::hex << r.op << " " << int(r.value);
    EXPECT_EQ(pc.answer("AT+CGATT?"), info("+CGATT: " + r.att) + OK);
  }
  // Without +CGREG's reports nothing is printed.
  run_steps(pc, {{"AT+CGREG=0", OK}});
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {2});
  pc.rig.run_for(board::from_ms(200));
  EXPECT_EQ(g_pc, "");
  EXPECT_EQ(pc.answer("AT+CGREG?"), info("+CGREG: 0,1") + OK);
}

// A definition reaches block 0x111C and comes back at the next link connection.
TEST(AtGprs, ContextsSurviveARestart) {
  AtLine pc;
  run_steps(pc, {{"AT+CGDCONT=2,\"IP\",\"internet.example\"", OK}, {"AT+CGQREQ=2,1,2,3,4,5", OK}});
  const u8* b = hfd2_30ReadBlockNameInRamImage(k_CtxBlock);
  ASSERT_NE(b, nullptr);
  const u8* r = b + 68;
  EXPECT_EQ(r[0], 1) << "defined";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 5)), "internet.example");
  // Precedence 1 (bits 11-10), delay 2 (9-7), reliability 3 (6-4), peak 4 (3-0); mean 5.
  EXPECT_EQ(r[2] << 8 | r[3], 1 << 10 | 2 << 7 | 3 << 4 | 4);
  EXPECT_EQ(r[4], 5);
  std::uint8_t image[208];
  std::memcpy(image, b, sizeof image);
  // Context 1 as a damaged store may give it: an APN with a quote and no end, a quality
  // field out of range (reliability 7): the APN stops at the quote, the quality is dropped.
  image[0] = 1;
  image[1] = 1;
  image[2] = 0x00;
  image[3] = 0x70;
  std::memset(image + 5, 'x', 63);
  image[7] = '"';

  // The context is undefined, then the store given back the block a previous run kept:
  // the next link connection rebuilds the table from it.
  run_steps(pc, {{"AT+CGDCONT=2", OK}, {"AT+CGDCONT?", OK}});
  pc.rig.call_in(PROCESS_STK, [&image] { hfd2_31SaveBlockNameInRamImage(k_CtxBlock, image); });
  pc.rig.settle();
  board::sys().set_dtr(false);
  pc.rig.run_for(board::from_s(3));
  board::sys().set_dtr(true);
  pc.rig.run_for(board::from_s(3));
  run_steps(pc, {{"AT+CGDCONT?",
                  "\r\n+CGDCONT: 1,\"IP\",\"xx\",,0,0\r\n"
                  "+CGDCONT: 2,\"IP\",\"internet.example\",,0,0\r\n" +
                      OK},
                 {"AT+CGQREQ?", "\r\n+CGQREQ: 1,,,,,\r\n+CGQREQ: 2,1,2,3,4,5\r\n" + OK}});
}

}  // namespace
