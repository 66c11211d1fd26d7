// `handset --register --gprs` on the built-in network's GPRS cells: the whole stack camps in
// packet idle, registers from there and camps back. On a cell without PBCCH RR has layer 1 read SYSTEM INFORMATION 13
// on the BCCH and then keeps reading it in packet idle on the 51-multiframe; on a PBCCH cell it acquires PSI1, PSI2,
// PSI3, the PSI3 bis instance PSI3 announces and PSI13 on the PBCCH; on an SI13 cell a mobile-terminated short
// message still reaches the registered handset. The GSMTAP capture holds what the handset received; tshark
// decodes it with nothing malformed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "system_shell.h"
#include "tshark.h"

namespace {

namespace fs = std::filesystem;

class GprsCamping : public system_shell::CaptureDirTest {
 protected:
  GprsCamping() : CaptureDirTest("gprs_camping_") {}
  // One run on a single cell of the given GPRS kind (more network lines `extra`); the handset's output.
  std::string Run(const std::string& gprs, const std::string& extra = "", const std::string& duration = "30s") {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=" << gprs
                                    << " rac=90 nmo=2\nsubscriber card\n"
                                    << extra;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --gprs --pin 1234 --gsmtap " +
                            (dir_ / "air.pcap").string();
    return system_shell::output(cmd + " 2>&1");
  }
};

TEST_F(GprsCamping, Si13CellIsFollowedInPacketIdleOnThe51Multiframe) {
  if (!tshark::present()) return;
  const std::string out = Run("si13");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  // The location update goes out of packet idle (a circuit access on the CCCH) and back.
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  // SI13 (04.18 9.1.43a, at TC 4 of the BCCH norm) read once asked for in circuit idle, and again
  // when RR camps back after the location update's channel.
  EXPECT_GE(Count("gsm_a.dtap.msg_rr_type == 0x00 && gsmtap.chan_type == 1"), 2u) << out;
  // The network carries packet data: the attach goes over the PDCH. The cell has no PBCCH: no
  // packet system information (44.060 11.2.0.1 message types 0x31..0x37) on it, only the
  // RLC/MAC blocks of the attach's TBFs.
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x02"), 1u) << "ATTACH ACCEPT\n" << out;
  EXPECT_GT(Count("gsm_rlcmac"), 0u);
  EXPECT_EQ(Count("gsm_rlcmac.dl.message_type >= 0x31 && gsm_rlcmac.dl.message_type <= 0x37"), 0u);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A mobile-terminated short message on a GPRS cell, the handset registered for both services:
// whatever became of its packet accesses, RR is back in packet idle by 40 s and answers the
// paging; the network's CP-DATA with the SMS-DELIVER arrives on SAPI 3 and is acknowledged
// (RP-ACK, GSM 04.11 7.3), and the supervisor gets the message.
TEST_F(GprsCamping, Si13CellStillDeliversAMobileTerminatedShortMessage) {
  if (!tshark::present()) return;
  const std::string out = Run("si13", "mt-sms at=40 from=1234 text=Packet idle answers\n", "70s");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  // The network paged for the message, and the paging was answered.
  const std::size_t network = out.find("\nnetwork:\n");
  ASSERT_NE(network, std::string::npos) << out;
  const std::string net = out.substr(network);
  EXPECT_NE(net.find("PAGING tmsi="), std::string::npos) << out;
  EXPECT_NE(net.find("PAGING RESPONSE"), std::string::npos) << out;
  EXPECT_EQ(net.find("paging not answered"), std::string::npos) << out;
  EXPECT_NE(out.find("sms: received tpdu "), std::string::npos) << out;
  // Down: RP-DATA (0x01) on SAPI 3 with the text; up: RP-ACK (0x02).
  EXPECT_EQ(Fields("gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x02"}))
      << out;
  EXPECT_EQ(Fields("gsm_sms.sms_text", "-e gsmtap.uplink -e gsm_sms.sms_text"),
            std::vector<std::string>{"0\tPacket idle answers"});
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

TEST_F(GprsCamping, PbcchCellIsAcquiredOnThePbcch) {
  if (!tshark::present()) return;
  const std::string out = Run("pbcch");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  // SI13 on the BCCH points at the PBCCH; the handset then reads every packet system
  // information message the cell sends (04.60 5.5.2.1: PSI1, PSI2, PSI3 with PSI3 bis, PSI13).
  EXPECT_GE(Count("gsm_a.dtap.msg_rr_type == 0x00"), 1u);
  const auto pdch = Fields("gsmtap.chan_type == 13", "-e _ws.col.Info");  // PDTCH/PBCCH blocks
  for (const char* psi : {"1", "2", "3", "3_BIS", "13"}) {
    const std::string name = std::string("GPRS DL CTRL: PACKET_SYSTEM_INFO_") + psi;
    EXPECT_NE(std::find(pdch.begin(), pdch.end(), name), pdch.end()) << name << "\n" << out;
  }
  // The PSI2 the handset read gives the routing area the cell was scripted with.
  const auto rac = Fields("gsm_rlcmac.dl.message_type == 0x32", "-e gsm_rlcmac.dl.rac");
  ASSERT_FALSE(rac.empty());
  EXPECT_EQ(rac[0], "90");
  // Registered from packet idle, then back on the PCCCH: its paging blocks are read.
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  EXPECT_NE(std::find(pdch.begin(), pdch.end(), "GPRS DL CTRL: PACKET_DOWNLINK_DUMMY_CONTROL_BLOCK"), pdch.end());
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

}  // namespace
