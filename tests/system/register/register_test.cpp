// `handset --register` on the built-in network: the whole stack (layer 1, RR
// selection and camping, MM location updating with authentication and
// ciphering, the SIM access process on the card model) against the scripted
// network's cells and switching side, checked in the GSMTAP capture by tshark,
// against osmo-auc-gen and on the card's profile afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "system_shell.h"
#include "tshark.h"

namespace {

namespace fs = std::filesystem;

const char* kKi = "000102030405060708090a0b0c0d0e0f";
const char* kRand = "00112233445566778899aabbccddeeff";

std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string OsmoAucGen(const std::string& ki, const std::string& rand) {
  const std::string out =
      system_shell::output("osmo-auc-gen -2 -a COMP128v1 -k " + ki + " -r " + rand + " 2>/dev/null");
  auto field = [&](const std::string& name) {
    const auto at = out.find(name + ":");
    if (at == std::string::npos) return std::string();
    std::string v = out.substr(at + name.size() + 1);
    v.erase(0, v.find_first_not_of(" \t"));
    return v.substr(0, v.find_first_of(" \t\r\n"));
  };
  return field("SRES") + field("Kc");
}

// The data of an EF line of a card profile.
std::string EfData(const std::string& profile, const std::string& ef) {
  const auto at = profile.find("3f00/7f20/" + ef + " ");
  if (at == std::string::npos) return {};
  const auto line_end = profile.find('\n', at);
  const auto data = profile.find("data=", at);
  if (data == std::string::npos || data > line_end) return {};
  return profile.substr(data + 5, line_end - data - 5);
}

class Register : public system_shell::CardDirTest {
 protected:
  Register() : CardDirTest("register_") {}
  void Net(const std::string& extra) {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
                                       "subscriber card\n"
                                       "rand "
                                    << kRand << "\ntmsi 0badcafe\n"
                                    << extra;
  }
  // One run of the handset; its output.
  std::string Handset(const std::string& capture, const std::string& duration = "40s") {
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --pin 1234 --gsmtap " +
                            (dir_ / capture).string();
    return system_shell::output(cmd + " 2>&1");
  }
  // tshark's fields of the capture's packets matching a filter, one line a packet.
  std::vector<std::string> Fields(const std::string& capture, const std::string& filter, const std::string& fields) {
    return tshark::fields((dir_ / capture).string(), filter, fields);
  }
};

TEST_F(Register, MainRoadAuthenticatesCiphersStoresTheTmsiAndSkipsTheUpdateNextTime) {
  if (!tshark::present()) return;
  const std::string peer = OsmoAucGen(kKi, kRand);
  ASSERT_EQ(peer.size(), 24u) << "osmo-auc-gen gives SRES and Kc";
  Net("");
  const std::string out = Handset("first.pcap");
  EXPECT_NE(out.find("registration: PIN1 verified"), std::string::npos) << out;
  EXPECT_NE(out.find("LU ACCEPT imsi=001010000000001 lac=1 tmsi=0badcafe"), std::string::npos) << out;
  EXPECT_NE(out.find("TMSI REALLOCATION COMPLETE"), std::string::npos) << out;
  // After the channel release RR camps again and MM reports the registration.
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;

  // Every DTAP message of the procedure, in order (1 uplink, 0 downlink; the UA
  // carries the SABM's LOCATION UPDATING REQUEST back, GSM 04.06 contention
  // resolution), and nothing malformed.
  const auto course = Fields("first.pcap",
                             "gsm_a.dtap.msg_mm_type || gsm_a.dtap.msg_rr_type == 0x35 || "
                             "gsm_a.dtap.msg_rr_type == 0x32",
                             "-e gsmtap.uplink -e gsm_a.dtap.msg_mm_type -e gsm_a.dtap.msg_rr_type");
  const std::vector<std::string> expected = {"1\t0x08\t", "0\t0x08\t", "0\t0x12\t", "1\t0x14\t",
                                             "0\t\t0x35", "1\t\t0x32", "0\t0x02\t", "1\t0x1b\t"};
  EXPECT_EQ(course, expected) << out;
  EXPECT_TRUE(Fields("first.pcap", "_ws.malformed || _ws.expert.severity == error", "-e frame.number").empty());

  // The SRES the handset sent and the key layer 1 ciphers with are the card's
  // COMP128 of the network's RAND.
  const auto sres = Fields("first.pcap", "gsm_a.dtap.msg_mm_type == 0x14", "-e gsm_a.dtap.sres");
  ASSERT_EQ(sres.size(), 1u);
  EXPECT_EQ(sres[0], peer.substr(0, 8));
  const auto key_at = out.find("layer 1 cipher key words ");
  ASSERT_NE(key_at, std::string::npos) << out;
  // The DSP's cipher table holds the key's 16-bit words last first.
  std::istringstream words(out.substr(key_at + 25, 19));
  std::string w[4];
  words >> w[0] >> w[1] >> w[2] >> w[3];
  EXPECT_EQ(w[3] + w[2] + w[1] + w[0], peer.substr(8)) << "Kc in layer 1's cipher order";

  // LOCI: the TMSI, the LAI, the TMSI time, status 0 (updated).
  const std::string loci = EfData(Slurp(dir_ / "sim.txt"), "6f7e");
  EXPECT_EQ(loci.substr(0, 18), "0badcafe00f1100001") << loci;
  EXPECT_EQ(loci.substr(20, 2), "00") << loci;
  // EF Kc: the key and its sequence number (the network's first, 0).
  EXPECT_EQ(EfData(Slurp(dir_ / "sim.txt"), "6f20"), peer.substr(8) + "00");

  // The same flash and card in the same LA: registered without an update.
  const std::string again = Handset("second.pcap", "20s");
  EXPECT_NE(again.find("registration: registered (state 2"), std::string::npos) << again;
  EXPECT_EQ(again.find("LU REQUEST"), std::string::npos) << again;
  EXPECT_TRUE(Fields("second.pcap", "gsm_a.dtap.msg_mm_type == 0x08", "-e frame.number").empty());
}

TEST_F(Register, RejectCauseOfTheLocationAreaReachesMm) {
  if (!tshark::present()) return;
  Net("reject lac=1 cause=13\n");
  const std::string out = Handset("reject.pcap", "30s");
  EXPECT_NE(out.find("LU REJECT cause=13"), std::string::npos) << out;
  // Roaming not allowed in this LA: update status 3 on the card.
  const std::string loci = EfData(Slurp(dir_ / "sim.txt"), "6f7e");
  EXPECT_EQ(loci.substr(20, 2), "03") << loci << "\n" << out;
  const auto rej = Fields("reject.pcap", "gsm_a.dtap.msg_mm_type == 0x04", "-e gsm_a.dtap.rej_cause");
  ASSERT_FALSE(rej.empty());
  EXPECT_EQ(rej[0], "13");
  EXPECT_TRUE(Fields("reject.pcap", "_ws.malformed", "-e frame.number").empty());
}

// The options' values and the --net file are checked before anything runs.
TEST_F(Register, BadOptionsAndNetworkFilesAreRefusedWithAMessage) {
  std::ofstream(dir_ / "bad.txt") << "cell arfcn=20\ncell arfcn=0\n";
  std::ofstream(dir_ / "card.txt") << "cell arfcn=20\nsubscriber card\n";
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"--register --pin 12", 2, "--pin: 4 to 8 digits"},
      {"--pin 12345a", 2, "--pin: 4 to 8 digits"},
      {"--net", 2, "--net needs a value"},
      {"--net " + (dir_ / "none.txt").string(), 1, "cannot read"},
      {"--net " + (dir_ / "bad.txt").string(), 1, "line 2: cell: bad arfcn '0'"},
      {"--no-sim --net " + (dir_ / "card.txt").string(), 1, "'subscriber card' without a card holding an IMSI"},
      {"--register --switch-off 0s", 2, "--switch-off: a time after the start"},
      {"--register --switch-off soon", 2, "--switch-off: duration 'soon' does not start with a number"},
      // The bridge to a real network: its cell's values, and one network at a time.
      {"--air", 2, "--air needs a value"},
      {"--air trx:arfcn=868", 2, "--air: only 'osmo:' is known"},
      {"--air osmo:arfcn=1024", 2, "--air: bad item 'arfcn=1024'"},
      {"--air osmo:arfcn=868,bsic=64", 2, "--air: bad item 'bsic=64'"},
      {"--air osmo:level=-9", 2, "--air: bad item 'level=-9'"},
      {"--air osmo:level=-121", 2, "--air: bad item 'level=-121'"},
      {"--air osmo:arfcn=", 2, "--air: bad item 'arfcn='"},
      {"--air osmo:ci=1", 2, "--air: bad item 'ci=1'"},
      // Several cells: ';' between them, each ARFCN once, a further cell with its own ARFCN.
      {"--air 'osmo:arfcn=868;arfcn=868'", 2, "--air: ARFCN 868 given for two cells"},
      {"--air 'osmo:arfcn=868;bsic=62'", 2, "--air: a further cell needs its arfcn"},
      {"--air 'osmo:arfcn=868;'", 2, "--air: an empty cell"},
      {"--air 'osmo:;arfcn=870'", 2, "--air: an empty cell"},
      {"--air 'osmo:arfcn=1;arfcn=2;arfcn=3;arfcn=4;arfcn=5;arfcn=6;arfcn=7;arfcn=8;arfcn=9'", 2,
       "--air: at most 8 cells"},
      // Timed levels and the cell's own base station.
      {"--air osmo:level@soon=-90", 2,
       "--air: bad item 'level@soon=-90': duration 'soon' does not start with a number"},
      {"--air osmo:level@10s=-121", 2, "--air: bad item 'level@10s=-121'"},
      {"--air osmo:level@10s=-90,level@10000ms=-80", 2, "--air: two levels at the same time"},
      {"--air osmo:down=239.193.23.3", 2, "--air: bad item 'down=239.193.23.3'"},
      {"--air osmo:up=239.193.23.4:0", 2, "--air: bad item 'up=239.193.23.4:0'"},
      {"--air osmo:up=host:4729", 2, "--air: bad item 'up=host:4729'"},
      {"--air osmo:up=239.193.23.4:4731,up=239.193.23.4:4731", 2, "--air: 'up' given twice"},
      {"--air osmo: --net " + (dir_ / "card.txt").string(), 2, "--air and --net are two networks: give one"},
  };
  for (const Case& c : cases) {
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 0s --flash " +
                            (dir_ / "flash.img").string() + " " + c.args + " > " + (dir_ / "out.txt").string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.args;
    EXPECT_NE(Slurp(dir_ / "out.txt").find(c.message), std::string::npos) << c.args << "\n" << Slurp(dir_ / "out.txt");
  }
}

// The network supervisor registers the whole stack and reports what the card names the
// network: EF PNN record 1 chosen by EF OPL for 001/01, EF SPN, the CPHS operator name.
TEST_F(Register, TheRegistrationIndicationCarriesTheCardsNames) {
  std::ofstream(dir_ / "sim.txt") << board::SimFiles::supervisor_profile();
  Net("");
  const std::string out = Handset("names.pcap", "20s");
  EXPECT_NE(out.find("registration: registered (state 2, cause select 0, cause 0)"), std::string::npos) << out;
  EXPECT_NE(out.find("registration: network name \"Test\", service provider \"Test SIM\", operator name \"Test Net\""),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("roaming"), std::string::npos) << out;
}

}  // namespace
