// Sending, writing and reporting short messages on the AT line against the real SMS
// supervisor on the booted handset with the card model (the test plays the connection-
// management router, which carries the RP messages to and from the centre). Every message
// that leaves is read back by tshark's gsm_a_rp and gsm_sms dissectors; the PDUs are the
// 3GPP TS 23.040 / 27.005 examples.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../PROT/spv/spvmsgi/spm_rig.h"
#include "at_pc.h"
#include "hfd2pro.h"
#include "sms.h"
#include "spvmsgi.h"
#include "tfs.h"
#include "tshark.h"
#include "upvsap.h"
#include "peer_tool.h"

namespace {

using namespace at_pc;
using spm_test::SpmRig;
using spm_test::unhex;

const std::string PROMPT = "\r\n> ";
std::string cms(int n) { return "\r\n+CMS ERROR: " + std::to_string(n) + "\r\n"; }

// A SUBMIT without a centre (the centre's field "00"): TP-MR 0, to +46708251358, no validity
// period, "hellohello" in the default alphabet; its TPDU has 23 octets.
const std::string k_Submit = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";
// The centre +31624000000 as its address field (GSM 04.11 8.2.5.1).
const Bytes k_Centre = {0x07, 0x91, 0x13, 0x26, 0x04, 0x00, 0x00, 0xF0};

struct Msg {
  SpmRig s{acc_test::pin_off()};
  AtLine pc{s.rig()};
  Msg() { run_steps(pc, {{"AT+CSCA=\"+31624000000\",145", OK}}); }
  // The RP message of each send to the router: the centre's field, then the TPDU.
  std::vector<Bytes> sent() {
    std::vector<Bytes> v;
    for (const auto& r : s.rig().received_by(PROCESS_CMR))
      if (r.type == CAPI_SMS_TRANSMIT_REQ && r.full.size() >= 2 && r.full.size() >= 2u + r.full[1])
        v.emplace_back(r.full.begin() + 2, r.full.begin() + 2 + r.full[1]);
    return v;
  }
  // The line, its prompt, then the text and Ctrl-Z: what came back after the echo of the text.
  std::string enter(const std::string& line, const std::string& text) {
    EXPECT_EQ(pc.line(line), line + "\r" + PROMPT) << line;
    const std::string a = pc.raw(text + "\x1a", board::from_s(2));
    const std::string echo = text + "\x1a";
    EXPECT_EQ(a.substr(0, echo.size()), echo);
    return a.size() >= echo.size() ? a.substr(echo.size()) : a;
  }
};

// The RP-DATA (GSM 04.11 7.3.1.2, MS to network; with `down` 7.3.1.1, network to MS) of a
// centre's field and TPDU, as tshark reads it: the fields named.
std::string rp_fields(const Bytes& rp_body, const std::string& fields, bool down = false) {
  const std::uint8_t sc = rp_body[0];
  Bytes rp = {static_cast<std::uint8_t>(down ? 0x01 : 0x00), 0x01};
  if (!down) rp.push_back(0x00);  // no originator address: the centre is the destination
  rp.insert(rp.end(), rp_body.begin(), rp_body.begin() + 1 + sc);
  if (down) rp.push_back(0x00);  // no destination address
  rp.push_back(static_cast<std::uint8_t>(rp_body.size() - 1 - sc));
  rp.insert(rp.end(), rp_body.begin() + 1 + sc, rp_body.end());
  std::string out = tshark::read_pdus({rp}, "gsm_a_rp", "-T fields " + fields);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  const std::string text = tshark::dissect(rp, "gsm_a_rp");
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  return out;
}

// A DELIVER from +31641600986 through the centre +31624000000, "How are you?" (the 27.005
// example), as the network delivers it (RP-DATA's centre field, then the TPDU).
const std::string k_Deliver = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";

const char* k_SubmitFields = "-e gsm_sms.tp-mti -e gsm_sms.tp-mr -e gsm_sms.tp-da -e gsm_sms.sms_text";

TEST(AtMsg, PduModeSubmitReachesTheCentreWithItsTpduAndAnswersItsReference) {
  if (!tshark::present()) return;
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  g_pc.clear();
  EXPECT_EQ(m.enter("AT+CMGS=23", k_Submit), "") << "the answer waits for the network";
  const auto sent = m.sent();
  ASSERT_EQ(sent.size(), 1u);
  // The PDU had no centre: the one of +CSCA goes in front of the TPDU.
  EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 8), k_Centre);
  const std::string mr = std::to_string(sent[0][9]);
  EXPECT_EQ(rp_fields(sent[0], k_SubmitFields), "1\t" + mr + "\t46708251358\thellohello");
  g_pc.clear();
  m.s.transmit_cnf(0);
  m.pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, info("+CMGS: " + mr) + OK);
  // The centre refuses the next one (RP cause 42, congestion): 27.005's error is that cause.
  EXPECT_EQ(m.enter("AT+CMGS=23", k_Submit), "");
  ASSERT_EQ(m.sent().size(), 2u);
  g_pc.clear();
  m.s.transmit_cnf(CMR_CLASS_RP, 42);
  m.pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, cms(42));
}

// python3-gammu's SUBMIT PDUs (its EncodeSMS and EncodePDU, the centre +31624000000 in front) of
// a text to +46708251358, one hexadecimal PDU a line; empty when the peer is missing.
std::vector<std::string> GammuSubmits(const std::string& text, bool unicode) {
  const std::string py = "import gammu; i = {'Class': -1, 'Unicode': " + std::string(unicode ? "True" : "False") +
                         ", 'Entries': [{'ID': 'ConcatenatedTextLong', 'Buffer': '" + text +
                         "'}]}\n"
                         "for m in gammu.EncodeSMS(i):\n"
                         "  m['SMSC'] = {'Location': 0, 'Number': '+31624000000'}; m['Number'] = '+46708251358'\n"
                         "  print(gammu.EncodePDU(m, 'Submit').hex())\n";
  std::vector<std::string> out;
  FILE* f = popen(("/usr/bin/python3 -c \"" + py + "\" 2>/dev/null").c_str(), "r");
  if (f == nullptr) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!l.empty() && l.find_first_not_of("0123456789abcdef") == std::string::npos) out.push_back(l);
  }
  pclose(f);
  return out;
}

// What python3-gammu's DecodePDU reads in a PDU (the centre's field first): its number and text.
std::string GammuDecoded(const std::string& pdu) {
  std::string out;
  FILE* f = popen(("/usr/bin/python3 -c \"import gammu; d = gammu.DecodePDU(bytes.fromhex('" + pdu +
                   "')); print(d['Number']); print(d['Text'])\" 2>/dev/null")
                      .c_str(),
                  "r");
  if (f == nullptr) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) out += line;
  pclose(f);
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A PDU tool's messages: a text too long for one message (two concatenated parts with their
// user-data headers) and a Cyrillic one in UCS-2, each sent with +CMGS in PDU mode, reach the
// centre with the tool's TPDU (the reference the handset gives excepted) and read as the tool
// wrote them (tshark's gsm_sms); written with +CMGW, +CMGR and +CMGL give PDUs that the tool
// decodes to the same number and text.
TEST(AtMsg, PdusOfAPduToolReachTheCentreAndReadBackAsTheToolWroteThem) {
  if (!tshark::present()) return;
  const std::string k_Long(200, 'A'), k_Cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // "Привет"
  const std::vector<std::string> long_parts = GammuSubmits(k_Long, false), cyrillic = GammuSubmits(k_Cyrillic, true);
  if (long_parts.empty() || cyrillic.empty()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  ASSERT_EQ(long_parts.size(), 2u);
  ASSERT_EQ(cyrillic.size(), 1u);
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  struct Sent {
    std::string pdu, text, part;
  };
  const Sent k_Sent[] = {{long_parts[0], k_Long.substr(0, 153), "1\t2"},
                         {long_parts[1], k_Long.substr(153), "2\t2"},
                         {cyrillic[0], k_Cyrillic, "\t"}};
  std::size_t n = 0;
  for (const Sent& c : k_Sent) {
    const Bytes pdu = unhex(c.pdu);
    const std::size_t tpdu = pdu.size() - 1 - pdu[0];
    g_pc.clear();
    EXPECT_EQ(m.enter("AT+CMGS=" + std::to_string(tpdu), Upper(c.pdu)), "");
    const auto sent = m.sent();
    ASSERT_EQ(sent.size(), ++n);
    Bytes want = pdu;
    const std::size_t mr_at = 1u + pdu[0] + 1;  // TP-MR, after the centre's field and the first octet
    want[mr_at] = sent.back()[mr_at];
    EXPECT_EQ(sent.back(), want) << c.pdu;
    EXPECT_EQ(rp_fields(sent.back(), "-e gsm_sms.tp-da -e gsm_sms.udh.mm.msg_part -e gsm_sms.udh.mm.msg_parts"),
              "46708251358\t" + c.part);
    if (c.part == "\t") {
      EXPECT_EQ(rp_fields(sent.back(), "-e gsm_sms.sms_text"), c.text);
    }
    g_pc.clear();
    m.s.transmit_cnf(0);
    m.pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, info("+CMGS: " + std::to_string(sent.back()[mr_at])) + OK);
  }
  // Stored unsent and read back: the PDU the PC gets decodes to the tool's number and text.
  const Bytes pdu = unhex(cyrillic[0]);
  EXPECT_EQ(m.enter("AT+CMGW=" + std::to_string(pdu.size() - 1 - pdu[0]) + ",2", Upper(cyrillic[0])).substr(0, 9),
            "\r\n+CMGW: ");
  const std::size_t at = g_pc.find("+CMGW: ");
  ASSERT_NE(at, std::string::npos);
  const std::string index = std::to_string(std::stoi(g_pc.substr(at + 7)));
  const std::string want = "+46708251358\n" + k_Cyrillic + "\n";
  const std::string read = m.pc.answer("AT+CMGR=" + index);
  const std::size_t body = read.find("\r\n", 2);
  ASSERT_NE(body, std::string::npos) << read;
  EXPECT_EQ(GammuDecoded(read.substr(body + 2, read.find("\r\n", body + 2) - body - 2)), want) << read;
  const std::string list = m.pc.answer("AT+CMGL=4");
  const std::size_t line = list.find("+CMGL: " + index + ",");
  ASSERT_NE(line, std::string::npos) << list;
  const std::size_t pdu_at = list.find("\r\n", line) + 2;
  EXPECT_EQ(GammuDecoded(list.substr(pdu_at, list.find("\r\n", pdu_at) - pdu_at)), want) << list;
}

TEST(AtMsg, PduInputThatIsNotTheAnnouncedTpduIsRefusedAndNothingIsSent) {
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=0", OK},
                   {"AT+CMGS=\"23\"", ERROR},
                   {"AT+CMGS=256", ERROR},
                   {"AT+CMGS=0023", ERROR},
                   {"AT+CMGS=23,1", ERROR}});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AT+CMGS=22", k_Submit},                                            // another length than the TPDU's
      {"AT+CMGS=24", k_Submit + "00"},                                     // an octet beyond the TPDU's own fields
      {"AT+CMGS=23", k_Submit.substr(0, 46)},                              // the TPDU cut short
      {"AT+CMGS=23", "0011000B916407281553F80000AA0AE8329BFD4697D9EC3G"},  // not hexadecimal
      {"AT+CMGS=23", "0C" + k_Submit.substr(2)},                           // a centre's field of 12 octets
      {"AT+CMGS=1", ""},                                                   // nothing entered
  };
  for (const auto& [line, pdu] : cases) EXPECT_EQ(m.enter(line, pdu), ERROR) << line << " " << pdu;
  EXPECT_TRUE(m.sent().empty());
  // ESC leaves the entry without sending.
  EXPECT_EQ(m.pc.line("AT+CMGS=23"), "AT+CMGS=23\r" + PROMPT);
  EXPECT_EQ(m.pc.raw(k_Submit + "\x1b"), k_Submit + "\x1b" + OK);
  EXPECT_TRUE(m.sent().empty());
  run_steps(m.pc, {{"AT", OK}});
}

TEST(AtMsg, TextModeSubmitTakesTheSettingsAndTheAlphabetItsTextNeeds) {
  if (!tshark::present()) return;
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=1", OK}, {"AT+CSMP=17,167,0,0", OK}});
  struct Case {
    std::string line, text, fields, expected;
  };
  const std::string da = "-e gsm_sms.tp-mti -e gsm_sms.tp-da -e gsm_sms.tp-vpf -e gsm_sms.tp-dcs -e gsm_sms.sms_text";
  const std::vector<Case> cases = {
      // 23.040: VPF 2 (relative), DCS 0 the default alphabet, 0x08 UCS-2.
      {"AT+CMGS=\"+46708251358\"", "hello", da, "1\t46708251358\t2\t0\thello"},
      {"AT+CMGS=\"0170123\",129",
       "Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac",
       da,
       "1\t0170123\t2\t8\tGr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac"},
      {"AT+CMGS=\"46708251358\",145", std::string(160, 'x'), da, "1\t46708251358\t2\t0\t" + std::string(160, 'x')},
  };
  std::size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(m.enter(c.line, c.text), "");
    const auto sent = m.sent();
    ASSERT_EQ(sent.size(), ++n);
    EXPECT_EQ(Bytes(sent.back().begin(), sent.back().begin() + 8), k_Centre);
    EXPECT_EQ(rp_fields(sent.back(), c.fields), c.expected);
    // The validity period of +CSMP: TP-VP 167, 24 hours (23.040 9.2.3.12.1).
    EXPECT_EQ(rp_fields(sent.back(), "-e gsm_sms.vp.validity_period"), "167");
    g_pc.clear();
    m.s.transmit_cnf(0);
    m.pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc.rfind("\r\n+CMGS: ", 0), 0u) << g_pc;
    EXPECT_EQ(g_pc.substr(g_pc.size() - OK.size()), OK);
  }
  // Too long for one message: refused, not cut (161 default-alphabet or 71 UCS-2 characters).
  EXPECT_EQ(m.enter("AT+CMGS=\"1234\"", std::string(161, 'x')), cms(305));
  std::string euros;
  for (int i = 0; i < 71; ++i) euros += "\xe2\x82\xac";
  EXPECT_EQ(m.enter("AT+CMGS=\"1234\"", euros), cms(305));
  EXPECT_EQ(m.sent().size(), n);
  // The destination is checked before the prompt.
  run_steps(m.pc, {{"AT+CMGS=\"12a4\"", ERROR}, {"AT+CMGS=\"1234\",128", ERROR}, {"AT+CMGS=\"1+2\"", ERROR}});
}

// The handset's default card, whose PIN1 is asked at start and whose first EF SMSP record holds
// the centre +15550100 (international, ISDN): the PC's line is up from the start, the PIN is
// given on the line, and once the start has read the card the card's centre is the one in force
// (27.005 3.3.1: +CSCA: "+15550100",145) and a text-mode message goes to it (24.011 8.2.5.2: the
// RP destination address 05 91 51 55 10 00).
TEST(AtMsg, TheCardsCentreIsInForceOnceThePinIsGiven) {
  acc_test::Boot b(board::SimFiles::default_profile());
  ASSERT_FALSE(b.ended()) << "the start waits for PIN1";
  power_rig::record_process(PROCESS_CMR);
  AtLine pc(b.rig());
  EXPECT_EQ(pc.raw("AT+CPIN=\"1234\"\r", board::from_s(3)), "AT+CPIN=\"1234\"\r" + OK);
  for (int i = 0; i < 100 && !b.ended(); ++i) b.rig().run_for(board::from_ms(100));
  ASSERT_TRUE(b.ended()) << "the start goes on once PIN1 is verified";
  b.rig().run_for(board::from_s(2));
  v_acc_RegistrationState = 2;  // registered: the supervisor sends
  run_steps(pc, {{"AT+CSCA?", info("+CSCA: \"+15550100\",145") + OK}, {"AT+CMGF=1", OK}});
  EXPECT_EQ(pc.line("AT+CMGS=\"1234\""), "AT+CMGS=\"1234\"\r" + PROMPT);
  EXPECT_EQ(pc.raw("hello\x1a", board::from_s(2)), "hello\x1a");
  std::vector<Bytes> sent;
  for (const auto& r : b.rig().received_by(PROCESS_CMR))
    if (r.type == CAPI_SMS_TRANSMIT_REQ && r.full.size() >= 2 && r.full.size() >= 2u + r.full[1])
      sent.emplace_back(r.full.begin() + 2, r.full.begin() + 2 + r.full[1]);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_GE(sent[0].size(), 6u);
  EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 6), (Bytes{0x05, 0x91, 0x51, 0x55, 0x10, 0x00}));
}

TEST(AtMsg, WrittenMessagesAreStoredOnTheCardAndSentFromThere) {
  if (!tshark::present()) return;
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  // A SUBMIT stored unsent (stat 2): the record the supervisor chose.
  EXPECT_EQ(m.enter("AT+CMGW=23,2", k_Submit).substr(0, 9), "\r\n+CMGW: ");
  const std::string w = g_pc;
  const std::size_t at = w.find("+CMGW: ");
  ASSERT_NE(at, std::string::npos);
  const int index = std::stoi(w.substr(at + 7));
  EXPECT_GE(index, 1);
  EXPECT_EQ(w.substr(w.size() - OK.size()), OK);
  EXPECT_FALSE(m.s.sms_updates().empty()) << "written to EF SMS";
  // Read back from the card in the PDU form (27.005: +CMGR: <stat>,[<alpha>],<length>), with the
  // centre of +CSCA in front of the TPDU; listed the same way.
  const std::string stored = "07911326040000F0" + k_Submit.substr(2);
  run_steps(m.pc, {{"AT+CMGR=" + std::to_string(index), info("+CMGR: 2,,23") + stored + "\r\n" + OK}});
  EXPECT_EQ(m.pc.answer("AT+CMGL=2"), info("+CMGL: " + std::to_string(index) + ",2,,23") + stored + "\r\n" + OK);
  // A DELIVER cannot be stored as an outgoing message.
  EXPECT_EQ(m.enter("AT+CMGW=30,2", k_Deliver), ERROR);
  // +CMSS sends the stored one, to another destination when given.
  g_pc.clear();
  m.pc.line("AT+CMSS=" + std::to_string(index) + ",\"+4917112\",145");
  m.pc.rig.run_for(board::from_s(2));
  const auto sent = m.sent();
  ASSERT_EQ(sent.size(), 1u) << g_pc;
  const std::string mr = std::to_string(sent[0][9]);
  EXPECT_EQ(rp_fields(sent[0], k_SubmitFields), "1\t" + mr + "\t4917112\thellohello");
  g_pc.clear();
  m.s.transmit_cnf(0);
  m.pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, info("+CMSS: " + mr) + OK);
  run_steps(m.pc, {{"AT+CMSS=0", cms(321)}, {"AT+CMSS=1,\"12a\"", ERROR}});
}

// Text mode reads the decoded records (27.005 3.4.2, 3.4.3): a message written with +CMGW and
// one received, with and without the header fields of +CSDH=1.
TEST(AtMsg, TextModeReadsAndListsWithTheHeaderFieldsOfCsdh) {
  Msg m;
  run_steps(m.pc, {{"AT+CMGF=1", OK}, {"AT+CSMP=17,167,0,0", OK}});
  EXPECT_EQ(m.enter("AT+CMGW=\"+46708251358\",145,\"STO UNSENT\"", "hello").substr(0, 9), "\r\n+CMGW: ");
  const int w = std::stoi(g_pc.substr(g_pc.find("+CMGW: ") + 7));
  m.s.deliver(unhex(k_Deliver));
  m.pc.rig.run_for(board::from_ms(400));
  const std::string ws = std::to_string(w);
  run_steps(
      m.pc,
      {{"AT+CMGR=" + ws, info("+CMGR: \"STO UNSENT\",\"+46708251358\",") + "hello\r\n" + OK},
       {"AT+CSDH=1", OK},
       // <toda>,<fo>,<pid>,<dcs>,<vp>,<sca>,<tosca>,<length>
       {"AT+CMGR=" + ws,
        info("+CMGR: \"STO UNSENT\",\"+46708251358\",,145,17,0,0,167,\"+31624000000\",145,5") + "hello\r\n" + OK},
       {"AT+CMGL=\"STO UNSENT\"", info("+CMGL: " + ws + ",\"STO UNSENT\",\"+46708251358\",,,145,5") + "hello\r\n" + OK},
       {"AT+CMGL=\"XX\"", ERROR},
       {"AT+CSDH=0", OK}});
  // The received one: unread until read, then read.
  const std::string unread = m.pc.answer("AT+CMGL=\"REC UNREAD\"");
  const std::string head = "\r\n+CMGL: ";
  ASSERT_EQ(unread.substr(0, head.size()), head) << unread;
  const std::string r = unread.substr(head.size(), unread.find(',') - head.size());
  EXPECT_NE(r, ws);
  const std::string line = ",\"REC UNREAD\",\"+31641600986\",,\"02/08/26,19:37:41";
  EXPECT_EQ(unread.substr(head.size() + r.size(), line.size()), line) << unread;
  EXPECT_NE(unread.find("\r\nHow are you?\r\n\r\nOK\r\n"), std::string::npos) << unread;
  EXPECT_EQ(m.pc.answer("AT+CMGL=\"REC UNREAD\""), OK) << "read by the listing";
  const std::string all = m.pc.answer("AT+CMGL=\"ALL\"");
  EXPECT_NE(all.find("+CMGL: " + r + ",\"REC READ\",\"+31641600986\""), std::string::npos) << all;
  EXPECT_NE(all.find("+CMGL: " + ws + ",\"STO UNSENT\""), std::string::npos) << all;
  // A deleted record in between is passed over, the listing goes on to the file's end.
  run_steps(m.pc, {{"AT+CMGD=" + ws, OK}});
  const std::string after = m.pc.answer("AT+CMGL=4");
  EXPECT_EQ(after.find("STO UNSENT"), std::string::npos) << after;
  EXPECT_NE(after.find("+CMGL: " + r + ","), std::string::npos) << after;
  run_steps(m.pc, {{"AT+CMGR=" + ws, cms(321)}});
}

// +CGSMS takes the services of 27.007 10.1.20: 0 packet domain, 1 circuit switched, 2 packet
// domain preferred, 3 circuit switched preferred; the read form gives the service chosen, and a
// message sent asks the SMS supervisor for the packet bearer (which falls back to circuit-switched
// while the packet service is not there) for 0 and 2, for circuit-switched for 1 and 3.
TEST(AtMsg, TheSendingServicesOf27007MapOntoTheHandsetsBearers) {
  Msg m;
  set_class(m.pc, 2);
  run_steps(m.pc, {{"AT+CGSMS=?", info("+CGSMS: (0-3)") + OK},
                   {"AT+CGSMS?", info("+CGSMS: 1") + OK},
                   {"AT+CMGF=0", OK},
                   {"AT+CMEE=1", OK}});
  struct Case {
    const char* service;
    int bearer;  // CMR_SMS_BEARER_CS 0, CMR_SMS_BEARER_GPRS 1
  };
  for (const Case& c : {Case{"0", 1}, Case{"1", 0}, Case{"2", 1}, Case{"3", 0}}) {
    run_steps(m.pc, {{std::string("AT+CGSMS=") + c.service, OK},
                     {"AT+CGSMS?", info(std::string("+CGSMS: ") + c.service) + OK}});
    m.s.rig().clear();
    m.enter("AT+CMGS=23", k_Submit);
    const auto* r = m.s.rig().last_to(PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ);
    ASSERT_NE(r, nullptr) << c.service;
    EXPECT_EQ(acc_test::spv_at(*r, 1), c.bearer) << c.service;
    m.s.transmit_cnf(0);
    m.pc.rig.run_for(board::from_ms(400));
  }
  run_steps(m.pc, {{"AT+CGSMS=4", cme(3)}, {"AT+CGSMS=x", cme(3)}, {"AT+CGSMS?", info("+CGSMS: 3") + OK}});
  // Class CC: circuit-switched only, no packet service (an extended command's ERROR: +CME 3).
  set_class(m.pc, 0);
  run_steps(
      m.pc,
      {{"AT+CGSMS=0", cme(3)}, {"AT+CGSMS=2", cme(3)}, {"AT+CGSMS=1", OK}, {"AT+CGSMS?", info("+CGSMS: 1") + OK}});
}

// A SMS-STATUS-REPORT for the message sent with TP-MR 42 to 1234 (3GPP TS 23.040 9.2.2.3:
// delivered, TP-ST 0), through the centre 12345, as the network delivers it; the card's record 1
// holds that message, the report is stored in record 2. +CNMI ds 1 prints it (PDU mode: the
// TPDU's length, then the centre's field and the TPDU, read back by tshark's gsm_sms; text mode:
// 27.005's fields), ds 2 its record (+CDSI), ds 0 nothing.
TEST(AtMsg, StatusReportsAreReportedAsDsAsks) {
  const std::string sc = "0491214365", tpdu = "062A04812143213011512304482130115123144800";
  struct Case {
    std::vector<std::string> lines;
    std::string report;  // "" nothing
  };
  // Each report is stored in the card's next free record, the first in record 2.
  const std::vector<Case> cases = {
      {{"AT+CMGF=0", "AT+CNMI=2,0,0,2"}, "\r\n+CDSI: \"SM\",2\r\n"},
      {{"AT+CNMI=2,0,0,1"}, "\r\n+CDS: 21\r\n" + sc + tpdu + "\r\n"},
      {{"AT+CMGF=1"}, "\r\n+CDS: 6,42,\"1234\",129,\"12/03/11,15:32:40-04\",\"12/03/11,15:32:41-04\",0\r\n"},
      {{"AT+CNMI=2,0,0,0"}, ""},
      {{"AT+CNMI=0,0,0,1"}, ""},
  };
  std::string records = spm_test::sms_record(0x05, "0491214365 31 2a 04812143 0000 a7 05e8329bfd06");
  for (int i = 0; i < 6; ++i) records += spm_test::sms_record(0, "");
  SpmRig s(acc_test::with_data(acc_test::pin_off(), "6f3c", records));
  AtLine pc{s.rig()};
  for (const Case& c : cases) {
    for (const std::string& l : c.lines) EXPECT_EQ(pc.answer(l), OK) << l;
    g_pc.clear();
    s.deliver(unhex(sc + tpdu));
    pc.rig.run_for(board::from_ms(400));
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(g_pc, c.report);
    if (c.report.rfind("\r\n+CDS: 21", 0) == 0 && g_pc == c.report && tshark::present()) {
      // The network's RP-DATA (GSM 04.11 7.3.1.1) around the printed centre and TPDU.
      const Bytes printed = unhex(g_pc.substr(std::string("\r\n+CDS: 21\r\n").size(), 2 * (5 + 21)));
      Bytes rp = {0x01, 0x01};
      rp.insert(rp.end(), printed.begin(), printed.begin() + 5);
      rp.push_back(0x00);
      rp.push_back(21);
      rp.insert(rp.end(), printed.begin() + 5, printed.end());
      std::string out = tshark::read_pdus({rp}, "gsm_a_rp",
                                          "-T fields -E separator=, -e gsm_sms.tp-mti -e gsm_sms.tp-mr -e "
                                          "gsm_sms.tp-ra -e gsm_sms.dis_field.st_error -e gsm_sms.dis.field_st_reason");
      while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
      EXPECT_EQ(out, "2,42,1234,0,0") << "delivered: no error, received by the SME";
      const std::string text = tshark::dissect(rp, "gsm_a_rp");
      EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
    }
  }
}

TEST(AtMsg, NewMessagesAreReportedAsTheIndicationSettingsAsk) {
  Msg m;
  struct Case {
    std::vector<std::string> lines;
    std::string report;  // the report's start ("" nothing)
  };
  const std::vector<Case> cases = {
      {{"AT+CMGF=0", "AT+CNMI=2,1"}, "\r\n+CMTI: \"SM\","},
      {{"AT+CNMI=2,2"}, "\r\n+CMT: ,30\r\n" + k_Deliver + "\r\n"},
      {{"AT+CMGF=1"}, "\r\n+CMT: \"+31641600986\",,\"02/08/26,19:37:41"},
      {{"AT+CNMI=2,0"}, ""},
      {{"AT+CNMI=0,1"}, ""},
  };
  for (const Case& c : cases) {
    for (const std::string& l : c.lines) EXPECT_EQ(m.pc.answer(l), OK) << l;
    g_pc.clear();
    m.s.deliver(unhex(k_Deliver));
    m.pc.rig.run_for(board::from_ms(400));
    SCOPED_TRACE(c.lines.back());
    if (c.report.empty()) {
      EXPECT_EQ(g_pc, "");
      continue;
    }
    EXPECT_EQ(g_pc.substr(0, c.report.size()), c.report) << g_pc;
    if (c.report.find("+CMT: \"") != std::string::npos) {
      EXPECT_NE(g_pc.find("\r\nHow are you?\r\n"), std::string::npos) << g_pc;
    }
  }
}

}  // namespace

namespace {

// GSM 03.38 6.1.2.1.1: septets packed into octets, least significant bits first.
Bytes pack7(const std::string& septets) {
  Bytes out((septets.size() * 7 + 7) / 8, 0);
  for (std::size_t i = 0; i < septets.size(); ++i)
    for (int bit = 0; bit < 7; ++bit)
      if ((septets[i] >> bit) & 1) out[(i * 7 + bit) / 8] |= static_cast<std::uint8_t>(1u << ((i * 7 + bit) % 8));
  return out;
}

// A cell-broadcast page of GSM 03.41 9.4.1.2: serial number 0x0011, message identifier 50,
// coding scheme 0x0F (default alphabet), page 1 of 1, "hellohello" padded with CR to 93 septets.
TEST(AtMsg, CellBroadcastPagesAreReportedAsBm2Asks) {
  AtLine pc;
  Bytes page = {0x00, 0x11, 0x00, 0x32, 0x0F, 0x11};
  const Bytes text = pack7("hellohello" + std::string(83, '\r'));
  page.insert(page.end(), text.begin(), text.end());
  ASSERT_EQ(page.size(), 88u);
  std::string hex;
  for (std::uint8_t v : page) {
    char x[3];
    std::snprintf(x, sizeof x, "%02X", v);
    hex += x;
  }
  Bytes ind = {88};
  ind.insert(ind.end(), page.begin(), page.end());
  ind.resize(1 + 88 + 15, 0);
  struct Case {
    std::string line, report;
  };
  for (const Case& c : std::vector<Case>{{"AT+CNMI=2,0,0", ""},
                                         {"AT+CMGF=0;+CNMI=2,0,2", info("+CBM: 88") + hex + "\r\n"},
                                         {"AT+CMGF=1", info("+CBM: 17,50,15,1,1") + "hellohello\r\n"},
                                         {"AT+CNMI=0,0,2", ""}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(pc.answer(c.line), OK);
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPB, 0x281B, ind);
    pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, c.report);
  }
}

}  // namespace

// ---- The handset's message store ("ME"): the user interface's store in process 51 -----------------

// The PDU lines of a PDU-mode listing or read ("+CMGL: ..." / "+CMGR: ..." then the hexadecimal
// centre and TPDU), in order.
std::vector<std::string> pdu_lines(const std::string& answer) {
  std::vector<std::string> v;
  for (std::size_t at = answer.find("\r\n+CMG"); at != std::string::npos; at = answer.find("\r\n+CMG", at + 2)) {
    const std::size_t l = answer.find("\r\n", at + 2);
    if (l == std::string::npos) break;
    const std::size_t e = answer.find("\r\n", l + 2);
    if (e == std::string::npos) break;
    v.push_back(answer.substr(l + 2, e - l - 2));
  }
  return v;
}

// The SMS rig's boot mounts the file volume "app" (a blank flash formatted) as the handset's
// start does, before the user interface loads its message store.
struct MeStore : Msg {
  MeStore() { run_steps(pc, {{"AT+CPMS=\"ME\",\"ME\",\"ME\"", info("+CPMS: 0,100,0,100,0,100") + OK}}); }
};

const std::string k_Stored = "07911326040000F0" + k_Submit.substr(2);  // with the centre of +CSCA

// 27.005 3.1/3.2 on the handset's store: +CPMS offers and counts it, +CMGW writes (the PDU's own
// octets kept), +CMGR/+CMGL read back exactly what was written, a listing of unread messages
// marks them read, +CMGD deletes; indexes run 1 to 100.
TEST(AtMsg, TheHandsetStoreKeepsWhatIsWrittenAndReadsItBackInPduMode) {
  if (!tshark::present()) return;
  MeStore m;
  run_steps(m.pc, {{"AT+CMGF=0", OK},
                   {"AT+CPMS=?", info("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")") + OK},
                   {"AT+CPMS?", info("+CPMS: \"ME\",0,100,\"ME\",0,100,\"ME\",0,100") + OK},
                   {"AT+CMGL=4", OK}});
  EXPECT_EQ(m.enter("AT+CMGW=23,2", k_Submit), info("+CMGW: 1") + OK);
  EXPECT_EQ(m.enter("AT+CMGW=30,0", k_Deliver), info("+CMGW: 2") + OK);
  EXPECT_TRUE(m.s.sms_updates().empty()) << "nothing went to the card";
  run_steps(m.pc, {{"AT+CPMS?", info("+CPMS: \"ME\",2,100,\"ME\",2,100,\"ME\",2,100") + OK},
                   {"AT+CMGR=1", info("+CMGR: 2,,23") + k_Stored + "\r\n" + OK},
                   // The unread one is listed unread once: the listing marks it read (27.005 3.4.2).
                   {"AT+CMGL=0", info("+CMGL: 2,0,,30") + k_Deliver + "\r\n" + OK},
                   {"AT+CMGL=0", OK},
                   {"AT+CMGL=3", OK}});
  const std::string all = m.pc.answer("AT+CMGL=4");
  EXPECT_EQ(all, info("+CMGL: 1,2,,23") + k_Stored + "\r\n" + info("+CMGL: 2,1,,30") + k_Deliver + "\r\n" + OK);
  const auto pdus = pdu_lines(all);
  ASSERT_EQ(pdus.size(), 2u);
  EXPECT_EQ(rp_fields(unhex(pdus[0]), k_SubmitFields), "1\t0\t46708251358\thellohello");
  EXPECT_EQ(rp_fields(unhex(pdus[1]), "-e gsm_sms.tp-mti -e gsm_sms.tp-oa -e gsm_sms.sms_text", true),
            "0\t31641600986\tHow are you?");
  run_steps(m.pc, {// Deleting: a message there, then no message (27.005 invalid memory index 321).
                   {"AT+CMGD=1", OK},
                   {"AT+CMGD=1", cms(321)},
                   {"AT+CMGR=1", cms(321)},
                   {"AT+CMGR=101", cms(321)},
                   {"AT+CMGD=101", cms(321)},
                   {"AT+CPMS?", info("+CPMS: \"ME\",1,100,\"ME\",1,100,\"ME\",1,100") + OK},
                   {"AT+CMGL=4", info("+CMGL: 2,1,,30") + k_Deliver + "\r\n" + OK}});
  // The card's store again: its own messages, the handset's untouched.
  run_steps(m.pc, {{"AT+CPMS=\"SM\"", info("+CPMS: 0,10,0,10,0,10") + OK}, {"AT+CMGL=4", OK}});
}

TEST(AtMsg, TheHandsetStoreInTextMode) {
  MeStore m;
  run_steps(m.pc, {{"AT+CMGF=1", OK}, {"AT+CSMP=17,167,0,0", OK}});
  EXPECT_EQ(m.enter("AT+CMGW=\"+46708251358\",145,\"STO UNSENT\"", "hello"), info("+CMGW: 1") + OK);
  run_steps(m.pc, {{"AT+CMGR=1", info("+CMGR: \"STO UNSENT\",\"+46708251358\",") + "hello\r\n" + OK},
                   {"AT+CMGL=\"ALL\"", info("+CMGL: 1,\"STO UNSENT\",\"+46708251358\",,") + "hello\r\n" + OK},
                   {"AT+CMGL=\"REC UNREAD\"", OK},
                   {"AT+CSDH=1", OK},
                   {"AT+CMGR=1", info("+CMGR: \"STO UNSENT\",\"+46708251358\",,145,17,0,0,167,\"+31624000000\",145,5") +
                                     "hello\r\n" + OK}});
}

// +CMSS of a message of the handset's store: sent by the SMS supervisor, its stored copy then
// marked sent (27.005 stat 3); a message stored sent goes again as it is.
TEST(AtMsg, AStoredMessageOfTheHandsetStoreIsSentAndMarkedSent) {
  if (!tshark::present()) return;
  MeStore m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  EXPECT_EQ(m.enter("AT+CMGW=23", k_Submit), info("+CMGW: 1") + OK);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    g_pc.clear();
    m.pc.line("AT+CMSS=1");
    m.pc.rig.run_for(board::from_s(2));
    const auto sent = m.sent();
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(round + 1)) << g_pc;
    const std::string mr = std::to_string(sent.back()[9]);
    EXPECT_EQ(rp_fields(sent.back(), k_SubmitFields), "1\t" + mr + "\t46708251358\thellohello");
    g_pc.clear();
    m.s.transmit_cnf(0);
    m.pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, info("+CMSS: " + mr) + OK);
    run_steps(m.pc, {{"AT+CMGR=1", info("+CMGR: 3,,23") + k_Stored + "\r\n" + OK}});
  }
  // A received message is not sent; an empty index is 27.005's invalid memory index.
  EXPECT_EQ(m.enter("AT+CMGW=30,1", k_Deliver), info("+CMGW: 2") + OK);
  run_steps(m.pc, {{"AT+CMSS=2", cms(302)}, {"AT+CMSS=3", cms(321)}, {"AT+CMSS=101", cms(321)}});
  EXPECT_EQ(m.sent().size(), 2u);
}

// A full handset store refuses a write with 27.005's memory full (322) and stores nothing.
TEST(AtMsg, AFullHandsetStoreRefusesTheWrite) {
  MeStore m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  std::memset(ga_sms_MeStatus, SPM_STATUS_READ, sizeof ga_sms_MeStatus);  // every slot in use
  EXPECT_EQ(m.enter("AT+CMGW=23,2", k_Submit), cms(322));
  run_steps(m.pc, {{"AT+CPMS?", info("+CPMS: \"ME\",100,100,\"ME\",100,100,\"ME\",100,100") + OK}});
}

// A message the SMS supervisor cannot keep on a full card goes to the handset's store (its
// indication to the user interface), and reads back there as the network sent it.
TEST(AtMsg, AMessageForTheHandsetStoreIsKeptThere) {
  std::string full;
  for (int i = 0; i < 3; ++i)
    full += spm_test::sms_record(0x01, "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06");
  SpmRig s(acc_test::with_data(acc_test::pin_off(), "6f3c", full));
  AtLine pc{s.rig()};
  run_steps(pc, {{"AT+CMGF=0", OK}, {"AT+CPMS=\"ME\"", info("+CPMS: 0,100,0,100,0,100") + OK}});
  s.deliver(unhex(k_Deliver));
  pc.rig.run_for(board::from_ms(400));
  run_steps(pc, {{"AT+CPMS?", info("+CPMS: \"ME\",1,100,\"ME\",1,100,\"ME\",1,100") + OK},
                 {"AT+CMGL=4", info("+CMGL: 1,0,,30") + k_Deliver + "\r\n" + OK}});
}

// 27.005 3.2.2: +CPMS=? offers the card's and the handset's store for each memory, and each of
// the eight forms it offers is taken; the read form names each memory with its counts. A received
// message goes to <mem3> and +CMTI names that memory; read back from it once <mem1> is it.
TEST(AtMsg, EachMemoryOfCpmsIsItsOwnAndReceivedMessagesGoToMem3) {
  Msg m;
  const std::string sm = m.pc.answer("AT+CPMS=\"SM\"");
  // The card's counts as the set form gives them: "+CPMS: <used>,<total>,..." three times.
  ASSERT_EQ(sm.rfind("\r\n+CPMS: 0,", 0), 0u) << sm;
  const std::string card = sm.substr(9, sm.find(',', 11) - 9);  // "0,<total>"
  const std::string me = "0,100";
  for (int k = 0; k < 8; ++k) {
    const bool a = (k & 4) != 0, b = (k & 2) != 0, c = (k & 1) != 0;
    auto name = [](bool x) { return std::string(x ? "\"ME\"" : "\"SM\""); };
    auto counts = [&](bool x) { return x ? me : card; };
    const std::string set = "AT+CPMS=" + name(a) + "," + name(b) + "," + name(c);
    EXPECT_EQ(m.pc.answer(set), info("+CPMS: " + counts(a) + "," + counts(b) + "," + counts(c)) + OK) << set;
    EXPECT_EQ(m.pc.answer("AT+CPMS?"), info("+CPMS: " + name(a) + "," + counts(a) + "," + name(b) + "," + counts(b) +
                                            "," + name(c) + "," + counts(c)) +
                                           OK)
        << set;
  }
  // Received into the handset's store while the card has room: +CMTI names "ME".
  run_steps(m.pc, {{"AT+CMGF=0", OK},
                   {"AT+CNMI=2,1", OK},
                   {"AT+CPMS=\"SM\",\"SM\",\"ME\"", info("+CPMS: " + card + "," + card + "," + me) + OK}});
  g_pc.clear();
  m.s.deliver(unhex(k_Deliver));
  m.pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, "\r\n+CMTI: \"ME\",1\r\n");
  // Not on the card (mem1); read back from the handset's store once mem1 is it.
  run_steps(m.pc, {{"AT+CMGR=1", "\r\n+CMS ERROR: 321\r\n"},
                   {"AT+CPMS=\"ME\",\"SM\",\"ME\"", info("+CPMS: 1,100," + card + ",1,100") + OK},
                   {"AT+CMGR=1", info("+CMGR: 0,,30") + k_Deliver + "\r\n" + OK}});
  // mem3 the card again: the next message is the card's.
  run_steps(m.pc, {{"AT+CPMS=\"ME\",\"ME\",\"SM\"", info("+CPMS: 1,100,1,100," + card) + OK}});
  g_pc.clear();
  m.s.deliver(unhex(k_Deliver));
  m.pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, "\r\n+CMTI: \"SM\",1\r\n");
  const std::string card1 = "1" + card.substr(1);
  run_steps(m.pc, {{"AT+CPMS=\"SM\"", info("+CPMS: " + card1 + "," + card1 + "," + card1) + OK},
                   {"AT+CMGR=1", info("+CMGR: 0,,30") + k_Deliver + "\r\n" + OK}});
}

// The handset store tells the SMS supervisor the slot it chose, and the supervisor's indication
// names it: +CNMI mt 1 reports +CMTI: "ME",<index> (27.005 3.4.1) for each message, once, and
// +CMGR of that index reads the message back; mt 2 prints the message itself, also once.
TEST(AtMsg, AMessageKeptInTheHandsetStoreIsReportedWithItsIndex) {
  std::string full;
  for (int i = 0; i < 3; ++i)
    full += spm_test::sms_record(0x01, "0491214365 04 0b91214365870 9f1 0000 21301151230448 05e8329bfd06");
  SpmRig s(acc_test::with_data(acc_test::pin_off(), "6f3c", full));
  AtLine pc{s.rig()};
  run_steps(pc, {{"AT+CMGF=0", OK}, {"AT+CPMS=\"ME\"", info("+CPMS: 0,100,0,100,0,100") + OK}, {"AT+CNMI=2,1", OK}});
  for (const char* want : {"\r\n+CMTI: \"ME\",1\r\n", "\r\n+CMTI: \"ME\",2\r\n"}) {
    g_pc.clear();
    s.deliver(unhex(k_Deliver));
    pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, want);
  }
  run_steps(pc, {{"AT+CMGR=2", info("+CMGR: 0,,30") + k_Deliver + "\r\n" + OK},
                 {"AT+CMGR=1", info("+CMGR: 0,,30") + k_Deliver + "\r\n" + OK},
                 {"AT+CNMI=2,2", OK}});
  g_pc.clear();
  s.deliver(unhex(k_Deliver));
  pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, "\r\n+CMT: ,30\r\n" + k_Deliver + "\r\n");
  run_steps(pc, {{"AT+CPMS?", info("+CPMS: \"ME\",3,100,\"ME\",3,100,\"ME\",3,100") + OK}});
}

// A deletion in the handset store frees room: when EF SMSS says the network was told that the
// memory is exceeded (GSM 11.11 10.5.7), the SMS supervisor asks the router for the memory-
// available notification (RP-SMMA, GSM 04.11 7.3.2) once; the network's confirmation ends it,
// so the next deletion asks nothing. Without the flag no deletion asks; nor does a deletion of
// an empty index.
struct MemoryCase {
  const char* name;
  bool exceeded;
  std::size_t after_first, after_second;
};
class AtMsgMemoryAvailable : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(AtMsgMemoryAvailable, ADeletionInTheHandsetStoreTellsTheNetworkOnce) {
  const MemoryCase& c = GetParam();
  {
    SpmRig s(acc_test::pin_off(), 2, [&c] {
      const t_smm_ConversionTable* row = upv1_SmmRow(UPV_EF_SMSS);
      ASSERT_NE(row, nullptr);
      u8* b = hfd2_30ReadBlockNameInRamImage(row->v_FirstBlockName);
      ASSERT_NE(b, nullptr);
      b[0] = 0x00, b[1] = c.exceeded ? 0xFE : 0xFF;
    });
    AtLine pc{s.rig()};
    run_steps(pc, {{"AT+CMGF=0", OK}, {"AT+CPMS=\"ME\",\"ME\",\"ME\"", info("+CPMS: 0,100,0,100,0,100") + OK}});
    for (const char* want : {"1", "2"}) {
      EXPECT_EQ(pc.line("AT+CMGW=30,1"), "AT+CMGW=30,1\r" + PROMPT);
      EXPECT_EQ(pc.raw(k_Deliver + "\x1a", board::from_s(2)),
                k_Deliver + "\x1a" + info(std::string("+CMGW: ") + want) + OK);
    }
    auto requests = [&s] {
      std::size_t n = 0;
      for (const auto& r : s.rig().received_by(PROCESS_CMR))
        if (r.type == CAPI_SMS_MEMORY_AVAIL_REQ) ++n;
      return n;
    };
    EXPECT_EQ(pc.answer("AT+CMGD=3"), cms(321));
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(pc.answer("AT+CMGD=1"), OK);
    pc.rig.run_for(board::from_s(1));
    EXPECT_EQ(requests(), c.after_first);
    if (c.after_first != 0) {
      s.rig().send(PROCESS_CMR, PROCESS_SPM, CAPI_SMS_MEMORY_AVAIL_CNF, {CMR_SMS_BEARER_CS, 0, 0});
      s.rig().run_for(board::from_s(1));
    }
    EXPECT_EQ(pc.answer("AT+CMGD=2"), OK);
    pc.rig.run_for(board::from_s(1));
    EXPECT_EQ(requests(), c.after_second);
  }
}
INSTANTIATE_TEST_SUITE_P(Table, AtMsgMemoryAvailable,
                         ::testing::Values(MemoryCase{"MemoryExceededSignalled", true, 1, 1},
                                           MemoryCase{"NotSignalled", false, 0, 0}),
                         [](const ::testing::TestParamInfo<MemoryCase>& i) { return std::string(i.param.name); });

// The store's file is outside input: a slot is a message only with its status and marker, and
// one whose fields cannot make a message (an address or centre longer than its field, a status
// that does not suit its TPDU, user data beyond the slot) is never shown: +CMS ERROR: 321 on a
// read, passed over by a listing. The file is loaded when the SMS supervisor reports its lists.
TEST(AtMsg, SlotsOfTheHandsetFileThatMakeNoMessageAreNeverShown) {
  MeStore m;
  run_steps(m.pc, {{"AT+CMGF=0", OK}});
  // Slot 0: the 27.005 example DELIVER, read, in the store's slot layout.
  Bytes good(198, 0xFF);
  const Bytes fields = unhex("0001 07911326040000F0FFFFFFFF 04 FF 0B911346610089F6FFFFFFFF 00 00 20806291731408 0C");
  std::copy(fields.begin(), fields.end(), good.begin());
  const Bytes ud = unhex("C8F71D14969741F977FD07");
  std::copy(ud.begin(), ud.end(), good.begin() + 38);
  std::fill(good.begin() + 178, good.begin() + 187, 0);
  const std::string marker = "DEADBEEF";
  std::copy(marker.begin(), marker.end(), good.begin() + 190);
  auto with = [&](std::size_t at, std::uint8_t v) {
    Bytes s = good;
    s[at] = v;
    return s;
  };
  const std::vector<Bytes> slots = {
      good,           with(16, 48),  // an address of 48 digits
      with(1, 5),                    // stored sent, but a DELIVER
      with(37, 200),                 // 200 septets: more than the slot's 140 octets
      with(190, 'X'),                // no marker: a free slot
      with(2, 12),                   // a centre's field of 12 octets
  };
  Bytes file(19800, 0xFF);
  for (std::size_t i = 0; i < slots.size(); ++i) std::copy(slots[i].begin(), slots[i].end(), file.begin() + 198 * i);
  m.pc.rig.call_in(PROCESS_STK, [file] { tfsWriteOneFile(TFS_SMS_FILE, file.data(), static_cast<u32>(file.size())); });
  m.pc.rig.run_for(board::from_s(2));
  m.s.b.appi_send(PROCESS_SPM, PROCESS_MMI, APPI_SMS_STATUS_MSG_LIST_IND, Bytes(8, 0));
  m.pc.rig.run_for(board::from_s(1));
  run_steps(m.pc, {{"AT+CPMS?", info("+CPMS: \"ME\",5,100,\"ME\",5,100,\"ME\",5,100") + OK},
                   {"AT+CMGL=4", info("+CMGL: 1,1,,30") + k_Deliver + "\r\n" + OK},
                   {"AT+CMGR=1", info("+CMGR: 1,,30") + k_Deliver + "\r\n" + OK},
                   {"AT+CMGR=2", cms(321)},
                   {"AT+CMGR=3", cms(321)},
                   {"AT+CMGR=4", cms(321)},
                   {"AT+CMGR=5", cms(321)},
                   {"AT+CMGR=6", cms(321)},
                   {"AT+CMGF=1", OK},
                   {"AT+CMGR=2", cms(321)}});
  const std::string text = m.pc.answer("AT+CMGL=\"ALL\"");
  EXPECT_EQ(text.find("+CMGL: 2,"), std::string::npos) << text;
  EXPECT_NE(text.find("+CMGL: 1,\"REC READ\",\"+31641600986\""), std::string::npos) << text;
}
