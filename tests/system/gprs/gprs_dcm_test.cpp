// The handset's own IP stack over GPRS, end to end on the built-in network: `handset --dcm-test
// gprs:` plays an application that starts a transaction of the firmware's data call manager (APN
// internet, stack mode 0, a login). The manager activates the context through the GPRS context
// supervisor with its PCO (PAP and the name servers asked) and brings the IP stack's SNDCP link
// driver up over the context's NSAPI; the application's echo requests then leave through the
// stack's IP output and its UDP datagrams from a socket of the stack, and the scripted SGSN's
// GGSN side answers them. tshark reads the air capture (the SM messages, the whole datagrams in
// the SNDCP segments) and the stack's own capture (`--ip-pcap`, headers only).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "system_shell.h"
#include "tshark.h"

namespace {

class GprsDcm : public system_shell::CaptureDirTest {
 protected:
  GprsDcm() : CaptureDirTest("gprs_dcm_") {}
  std::string Run(const std::string& traffic, const std::string& run_for) {
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\nptmsi C0A1B2C3\n";
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + run_for + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() +
                            " --register --gprs --pin 1234 --dcm-test gprs:apn=internet,user=web,password=web " +
                            traffic + " --gsmtap " + Air() + " --ip-pcap " + Ip();
    return system_shell::output(cmd + " 2>&1");
  }
  std::string Air() const { return (dir_ / "air.pcap").string(); }
  std::string Ip() const { return (dir_ / "ip.pcap").string(); }
  std::vector<std::string> Fields(const std::string& capture, const std::string& filter, const std::string& fields) {
    return tshark::fields(
        capture, filter,
        "-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -E separator=, -E occurrence=l " + fields);
  }
};

TEST_F(GprsDcm, HundredPingsOfFourteenHundredOctetsFromTheHandsetStackAreAnswered) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 100,1400 --udp 3,84 --dns www.example.org", "400s");
  ASSERT_NE(out.find("dcm-test: CNF at "), std::string::npos) << out;
  EXPECT_NE(out.find("address 192.0.2.10, DNS 192.0.2.53 0.0.0.0, nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 100 sent, 100 answered; udp 3 sent, 3 echoed; other N-PDUs 0"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ggsn: N-PDUs up 104, echo replies 100, udp echoes 3, dropped 0"), std::string::npos) << out;
  EXPECT_NE(out.find("dns: www.example.org is 192.0.2.80"), std::string::npos) << out;
  EXPECT_NE(out.find("ggsn: name queries answered 1"), std::string::npos) << out;
  EXPECT_NE(out.find("dcm-test: STOP_CNF at "), std::string::npos) << out;
  EXPECT_EQ(out.find("dcm-test: ERR"), std::string::npos) << out;

  // The activation request carries the login in a PAP container and asks both name servers in
  // an IPCP Configure-Request (3GPP TS 24.008 10.5.6.3, RFC 1334, RFC 1877).
  const std::string act = tshark::verbose(Air(), "gsm_a.dtap.msg_sm_type == 0x41");
  EXPECT_NE(act.find("Password Authentication Protocol (0xc023)"), std::string::npos) << act;
  EXPECT_NE(act.find("Peer-ID: web"), std::string::npos) << act;
  EXPECT_NE(act.find("Internet Protocol Control Protocol (0x8021)"), std::string::npos) << act;
  EXPECT_NE(act.find("Primary DNS Server IP Address (129)"), std::string::npos) << act;
  EXPECT_NE(act.find("Secondary DNS Server IP Address (131)"), std::string::npos) << act;

  // The accept's PCO gives the name server the resolver then asks (RFC 1035), both checksums good.
  const std::string accept = tshark::verbose(Air(), "gsm_a.dtap.msg_sm_type == 0x42");
  EXPECT_NE(accept.find("Primary DNS Address: 192.0.2.53"), std::string::npos) << accept;
  EXPECT_EQ(
      Fields(Air(), "dns", "-e gsmtap.uplink -e dns.flags.response -e dns.qry.name -e dns.a -e udp.checksum.status"),
      (std::vector<std::string>{"1,0,www.example.org,,1", "0,1,www.example.org,192.0.2.80,1"}));

  // Over the air, each echo whole in its SNDCP segments, IP and ICMP checksums good.
  std::vector<std::string> want;
  for (int s = 0; s < 100; ++s) {
    want.push_back("1,8," + std::to_string(s) + ",192.0.2.10,192.0.2.1,1400,1,1");
    want.push_back("0,0," + std::to_string(s) + ",192.0.2.1,192.0.2.10,1400,1,1");
  }
  std::vector<std::string> got = Fields(Air(), "icmp",
                                        "-e gsmtap.uplink -e icmp.type -e icmp.seq -e ip.src -e ip.dst -e ip.len "
                                        "-e ip.checksum.status -e icmp.checksum.status");
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(Fields(Air(), "udp.port == 7", "-e udp.srcport -e udp.dstport -e udp.length -e udp.checksum.status").size(),
            6u);
  EXPECT_EQ(tshark::count(Air(), "_ws.malformed || _ws.expert.severity == error"), 0u);

  // The stack's own view: every request it sent and every reply it took, headers intact.
  EXPECT_EQ(Fields(Ip(), "icmp.type == 8 && ip.src == 192.0.2.10 && ip.checksum.status == 1", "-e icmp.seq").size(),
            100u);
  EXPECT_EQ(Fields(Ip(), "icmp.type == 0 && ip.dst == 192.0.2.10 && ip.checksum.status == 1", "-e icmp.seq").size(),
            100u);
  EXPECT_EQ(tshark::count(Ip(), "udp.dstport == 7 && udp.length == 64"), 3u);
  EXPECT_EQ(tshark::count(Ip(), "udp.dstport == 53 && ip.dst == 192.0.2.53"), 1u);
  EXPECT_EQ(tshark::count(Ip(), "udp.srcport == 7 && udp.length == 64"), 3u);
  EXPECT_EQ(tshark::count(Ip(), "_ws.malformed"), 0u);
}

}  // namespace
