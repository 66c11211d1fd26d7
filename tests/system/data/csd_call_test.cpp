// A non-transparent data call through the whole handset on the built-in network, in simulated
// time: `handset --csd-test` plays the PC on the AT line and the call's remote party behind the
// network's interworking function (the RLP peer with its L2R relay). The PC asks for
// non-transparent 9,600 bit/s (AT+CBST=7,0,1), dials, and on CONNECT both sides send 100 kB of
// pseudo-random octets (or the PC answers the network's data call with ATA on RING); each stream must arrive whole and
// in order, also when the traffic channel loses 5 % of its data blocks (RLP recovers them), and the call ends by "+++"
// and ATH or by a short DTR drop, or by the network ending the link (the data service manager's DSM_DISCONNECT_IND, NO
// CARRIER).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "system_shell.h"

namespace {

class CsdCall : public system_shell::CardDirTest {
 protected:
  CsdCall() : CardDirTest("csd_call_") {}
  std::string Run(const std::string& net_extra, const std::string& csd, const std::string& duration,
                  const std::string& extra = "") {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
                                       "subscriber card\n"
                                    << net_extra;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --pin 1234 " + extra + " --csd-test '" + csd +
                            "'";
    return system_shell::output(cmd + " 2>&1");
  }
  // The characters per simulated second the program printed for one side ("up" or "down").
  static double Rate(const std::string& out, const std::string& side) {
    std::smatch m;
    const std::regex re("csd-test: " + side + " [0-9]+ of [0-9]+ octets, intact and in order, ([0-9.]+) characters/s");
    if (!std::regex_search(out, m, re)) return 0;
    return std::atof(m[1].str().c_str());
  }
};

struct Case {
  const char* name;
  const char* net;     // extra lines of the network script
  const char* number;  // dialled, or "ring": the network's call answered with ATA on RING
  const char* end;     // how the call ends
  const char* results;
  bool disconnect_ind;  // the data service manager reports the link's loss
  double min_rate;      // characters per simulated second each way (0: not measured)
};

// 9,600 bit/s of 10-bit characters is 960 characters a second. Results: AT&D2, AT+CBST, ATD, then
// the escape and ATH (V.250: OK once the call is released) or NO CARRIER when a short DTR drop
// (&D2) or the link's loss released the call. The data service manager reports only a link that
// ends under it (the network's DISC); a call the PC ends closes it through call control.
const Case kCases[] = {
    {"clean channel, ATH", "", "1234", "end=ath", "csd-test: OK | OK | CONNECT 9600 | OK | OK |", false, 0.95 * 960},
    {"5 % block loss, DTR drop", "data-loss permille=50 seed=7\n", "1234", "end=dtr",
     "csd-test: OK | OK | CONNECT 9600 | NO CARRIER |", false, 0},
    {"2 % block loss, the network ends the link", "data-loss permille=20 seed=3\n", "1234", "end=remote",
     "csd-test: OK | OK | CONNECT 9600 | NO CARRIER |", true, 0},
    // The network's call (its SETUP carries no signal: the handset rings once the channel is there).
    {"a call from the network answered with ATA", "mt-call at=25 bearer=data ce=nt\ndata-loss permille=10\n", "ring",
     "end=ath", "csd-test: OK | OK | RING | CONNECT 9600 | OK | OK |", false, 0},
};

TEST_F(CsdCall, HundredKilobytesEachWayArriveWholeAndTheCallEnds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "flash.img");
    const std::string out = Run(c.net, std::string(c.number) + ",bytes=102400," + c.end, "400s");
    EXPECT_NE(out.find(c.results), std::string::npos) << out;
    EXPECT_NE(out.find("csd-test: up 102400 of 102400 octets, intact and in order"), std::string::npos) << out;
    EXPECT_NE(out.find("csd-test: down 102400 of 102400 octets, intact and in order"), std::string::npos) << out;
    EXPECT_EQ(out.find("csd-test: DSM_DISCONNECT_IND at") != std::string::npos, c.disconnect_ind) << out;
    EXPECT_NE(out.find("  RELEASE COMPLETE"), std::string::npos) << "the call is cleared\n" << out;
    EXPECT_NE(out.find("csd-test: data service closed"), std::string::npos) << out;
    EXPECT_EQ(out.find("restart"), std::string::npos) << out;
    if (c.min_rate > 0) {
      EXPECT_GE(Rate(out, "up"), c.min_rate) << out;
      EXPECT_GE(Rate(out, "down"), c.min_rate) << out;
    } else {
      EXPECT_EQ(out.find("csd-test: data blocks lost 0\n"), std::string::npos) << "the channel lost blocks\n" << out;
    }
  }
}

// The SETUP of the PC's call carries the bearer capability AT+CBST=7,0,1 asks for (27.007 6.7:
// 9,600 bit/s V.32, asynchronous, non-transparent) with +FCLASS 0, as tshark's gsm_a_dtap reads
// it (24.008 10.5.4.5): 3.1 kHz audio, user rate 9.6 kbit/s, modem V.32, non-transparent.
TEST_F(CsdCall, TheSetupCarriesTheBearerCapabilityOfCbst) {
  if (!tshark::present()) GTEST_SKIP() << "tshark not installed";
  const std::string pcap = (dir_ / "air.pcap").string();
  const std::string out = Run("", "1234,bytes=1000,end=ath", "120s", "--gsmtap " + pcap);
  ASSERT_NE(out.find("CONNECT 9600"), std::string::npos) << out;
  const std::vector<std::string> setup = tshark::fields(
      pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x05",
      "-e gsm_a.dtap.itc -e gsm_a.dtap.user_rate -e gsm_a.dtap.modem_type -e gsm_a.dtap.connection_element");
  ASSERT_EQ(setup.size(), 1u) << out;
  // 24.008 10.5.4.5: ITC 010 (3.1 kHz audio ex PLMN), user rate 0101 (9.6 kbit/s), modem type
  // 00110 (V.32), connection element 01 (non-transparent).
  EXPECT_EQ(setup[0], "0x02\t5\t6\t1");
}

// A voice call the PC dials (V.250 D with ";", 27.007 6.2): OK at once, the handset places the
// call on the network (the user interface's call application sends the set-up) and the PC ends it
// with ATH or AT+CHUP (27.007 6.5: OK once the call is ended). tshark's gsm_a_dtap reads the air
// (24.008 9.3.23, 9.3.7): the SETUP's called number, then the handset's DISCONNECT with cause 16
// (0x10, normal clearing) and RELEASE COMPLETE. Sent right after ATD's OK the hang-up reaches the
// call before any answer of the network (24.008 5.4.3: the mobile clears a call in any state):
// call control confirms the release and the call never reaches the network.
TEST_F(CsdCall, AVoiceCallOfThePcIsPlacedByTheHandsetAndEndedByAthOrChup) {
  if (!tshark::present()) GTEST_SKIP() << "tshark not installed";
  const std::string pcap = (dir_ / "air.pcap").string();
  struct VoiceCase {
    const char* end;
    const char* hold;  // seconds from ATD's OK to the hang-up
    bool alerted;      // the network's ALERTING came first
  };
  const VoiceCase cases[] = {{"ath", "10", true}, {"chup", "10", true}, {"ath", "0", false}, {"chup", "0", false}};
  for (const VoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.end) + " after " + c.hold + " s");
    std::filesystem::remove(dir_ / "flash.img");
    const std::string out = Run("", std::string("1234;,hold=") + c.hold + ",end=" + c.end, "60s", "--gsmtap " + pcap);
    EXPECT_NE(out.find("csd-test: OK | OK |\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("restart"), std::string::npos) << out;
    const std::vector<std::string> setup =
        tshark::fields(pcap, "gsm_a.dtap.msg_cc_type == 0x05", "-e gsmtap.uplink -e gsm_a.dtap.cld_party_bcd_num");
    const std::vector<std::string> disconnect =
        tshark::fields(pcap, "gsm_a.dtap.msg_cc_type == 0x25", "-e gsmtap.uplink -e gsm_a.dtap.cause");
    const std::vector<std::string> release_complete =
        tshark::fields(pcap, "gsm_a.dtap.msg_cc_type == 0x2a", "-e gsmtap.uplink");
    if (c.alerted) {
      EXPECT_NE(out.find("s alerting"), std::string::npos) << out;
      EXPECT_EQ(setup, std::vector<std::string>{"1\t1234"}) << out;
    } else {
      // Call control confirms the release; the network never connects the call.
      EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_CNF"), std::string::npos) << out;
      EXPECT_EQ(out.find("s connected"), std::string::npos) << out;
      EXPECT_TRUE(tshark::fields(pcap, "gsm_a.dtap.msg_cc_type == 0x07", "-e gsmtap.uplink").empty()) << out;
      // Cleared while the connection was still asked for (24.008 4.5.1.7: the request is
      // abandoned): no SETUP ever goes out, so there is nothing to disconnect.
      EXPECT_TRUE(setup.empty()) << out;
      EXPECT_TRUE(disconnect.empty()) << out;
      continue;
    }
    // The handset's DISCONNECT, the network's RELEASE answered with RELEASE COMPLETE: the call is cleared.
    EXPECT_EQ(disconnect, std::vector<std::string>{"1\t0x10"}) << out;
    EXPECT_EQ(release_complete, std::vector<std::string>{"1"}) << out;
  }
}

}  // namespace
