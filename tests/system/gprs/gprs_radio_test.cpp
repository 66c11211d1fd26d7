// The whole GPRS stack over the air: `handset` runs the firmware's MAC and RLC and hands GMM's and SM's
// frames to the RLC uplink as LLC does (GRR_DATA_REQ, RLC acknowledged mode), the MAC asks RR for
// the one-phase packet access (GSM 04.18 3.5.2.1.2: cause 01111xxx, the IMMEDIATE ASSIGNMENT
// with the packet uplink assignment of 10.5.2.16), the RLC sends the frame's blocks with the TLLI
// and counts down to 0 (04.60 9.3.1, 10.4.14), the network acknowledges them with the PACKET
// UPLINK ACK/NACK. The SGSN's answers come in downlink TBFs the network assigns on the CCCH to the
// idle handset (IA rest octets H H 01, the TLLI, RLC acknowledged mode for signalling); the RLC
// downlink puts the frame together and answers the polled block with FBI with the PACKET
// DOWNLINK ACK/NACK. tshark reads the capture: nothing malformed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "system_shell.h"
#include "tshark.h"

namespace {

class GprsRadio : public system_shell::CaptureDirTest {
 protected:
  GprsRadio() : CaptureDirTest("gprs_radio_") {}
  std::string Run(const std::string& sgsn_lines, int nmo = 1, const std::string& pcu_lines = "") {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo="
                                    << nmo
                                    << "\n"
                                       "subscriber card\n"
                                    << sgsn_lines << pcu_lines;
    const std::string cmd =
        std::string(HANDSET_BINARY_DIR) + "/app/handset --for 30s --flash " + (dir_ / "flash.img").string() +
        " --sim " + (dir_ / "sim.txt").string() + " --net " + (dir_ / "net.txt").string() +
        " --register --gprs --pin 1234 --dcm-test gprs:apn=internet --gsmtap " + (dir_ / "air.pcap").string();
    return system_shell::output(cmd + " 2>&1");
  }
};

// A cell of network mode I: the combined GPRS attach registers for both services (24.008
// 4.7.3.2), so every uplink frame of the run is GMM's or SM's.
TEST_F(GprsRadio, AttachAndPdpRequestGoUpInUplinkTbfsOnThePdch) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad FCS down 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad frames at the sgsn 0\n"), std::string::npos) << out;
  // ATTACH REQUEST, IDENTITY RESPONSE, AUTHENTICATION AND CIPHERING RESPONSE, ATTACH COMPLETE,
  // ACTIVATE PDP CONTEXT REQUEST and, once the context is active, SNDCP's XID negotiation on the
  // context's SAPI 3 (44.065 6.8: the network granted reliability class 3, unacknowledged LLC),
  // and the DEACTIVATE PDP CONTEXT REQUEST of the transaction's end before the run's: each in its
  // own uplink TBF, after its own one-phase access or asked for in the channel request
  // description of a PACKET DOWNLINK ACK/NACK while an answer's downlink TBF runs (44.060 8.1.1.1.2).
  const auto uplink_ras =
      Fields("gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.dedicated_mode_or_tbf == 1", "-e gsm_a.rr.ra");
  EXPECT_GE(uplink_ras.size(), 1u) << out;
  EXPECT_EQ(uplink_ras.size() + Count("gsm_rlcmac.packet_downlink_ack_nack.channel_request_description_exist == 1"), 7u)
      << out;
  for (const std::string& ra : uplink_ras) EXPECT_EQ(std::atoi(ra.c_str()) >> 3, 0x0F) << ra;
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3 && gsm_rlcmac.tlli"), 5u);
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3 && gsm_rlcmac.ul.cv == 0"), 5u);
  EXPECT_GE(Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.message_type == 0x09"), 5u);  // PACKET UPLINK ACK/NACK
  // IDENTITY REQUEST, AUTHENTICATION AND CIPHERING REQUEST, ATTACH ACCEPT, ACTIVATE PDP CONTEXT
  // ACCEPT, the XID response on SAPI 3 and DEACTIVATE PDP CONTEXT ACCEPT: six downlink TBFs
  // assigned on the CCCH (request reference RA 127), each ending with a polled block with FBI that
  // the handset answers.
  EXPECT_EQ(Count("gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.ra == 127"), 6u) << out;
  EXPECT_EQ(Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.tfi == 5 && gsm_rlcmac.fbi == 1"), 6u);
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.message_type == 1"), 4u);
  // Every poll is answered (04.60 9.3.2.4, 9.3.3.5): each polled final PACKET UPLINK ACK/NACK, also
  // the one that resolves the contention, gets its PACKET CONTROL ACKNOWLEDGEMENT, and the uplink
  // TBF ends only once it has gone; the signalling comes down in RLC acknowledged mode, so each
  // polled block with FBI gets a PACKET DOWNLINK ACK/NACK with the final ack indication (04.60
  // 9.3.2.1, 11.2.6).
  const std::size_t final_puans = Count(
      "gsmtap.uplink == 0 && gsm_rlcmac.dl.message_type == 0x09 && gsm_rlcmac.dl.final_ack_indication == 1 && "
      "gsm_rlcmac.s_p == 1");
  EXPECT_GE(final_puans, 5u);
  EXPECT_EQ(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.message_type == 1"), final_puans);
  EXPECT_EQ(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.message_type == 2 && gsm_rlcmac.dl.final_ack_indication == 1"),
            Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.tfi == 5 && gsm_rlcmac.fbi == 1 && gsm_rlcmac.s_p == 1"));
  // The LLC frames both ways; nothing malformed anywhere.
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x01"), 1u);
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x02"), 1u);
  EXPECT_EQ(Count("gsm_a.dtap.msg_sm_type == 0x42"), 1u);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A cell of network mode II: the location updating on the SDCCH first, then the GPRS attach
// and the PDP context over the PDCH (and its deactivation at the end). The dedicated connection
// leaves nothing behind in layer 1: each of the uplink TBFs starts at BSN 0 (04.60 9.1.1: V(S) 0 at the TBF's
// start) and counts down to CV 0; in RLC acknowledged mode the blocks still pending may go again until the final
// acknowledgement (04.60 9.1.3), yet every frame reaches the SGSN whole (no bad frame).
TEST_F(GprsRadio, AfterALocationUpdatingTheUplinkTbfsCarryEveryFrameWhole) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n", 2);
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad frames at the sgsn 0"), std::string::npos) << out;
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type == 0x08"), 1u);
  // The uplink TBFs: each assigned on the CCCH after an access, or on the PACCH for the channel
  // request description of a PACKET DOWNLINK ACK/NACK while a downlink TBF runs (44.060 8.1.1.1.2);
  // frames that meet at the access share one. Every one starts at BSN 0 and counts down to CV 0.
  const std::size_t tbfs = Count("gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.dedicated_mode_or_tbf == 1") +
                           Count("gsm_rlcmac.packet_downlink_ack_nack.channel_request_description_exist == 1");
  EXPECT_GE(tbfs, 6u) << out;
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3 && gsm_rlcmac.bsn == 0"), tbfs);
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3 && gsm_rlcmac.ul.cv == 0"), tbfs);
  // Seven frames up, GMM's and SM's and SNDCP's XID command on SAPI 3, each once in the capture's
  // LLC records.
  EXPECT_EQ(Count("gsmtap.uplink == 1 && llcgprs"), 7u);
  EXPECT_EQ(Count("gsmtap.uplink == 1 && llcgprs.sapi == 3"), 1u);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// The network keeps the PDCH of a handset in T3192 (`pcu pacch-t3192=1`): an answer waiting when
// an uplink TBF asked for in a final PACKET DOWNLINK ACK/NACK ends while T3192 runs goes in a
// PACKET DOWNLINK ASSIGNMENT on the PACCH with CONTROL_ACK 1 (44.060 11.2.7). The handset takes
// it as a new downlink TBF and stops T3192 (9.3.2.5); at that TBF's end its final
// acknowledgement starts T3192 again and its expiry leaves the PDCH for packet idle (13.1), where
// the next answers reach it on the CCCH: the attach and the context go as quickly as without it.
TEST_F(GprsRadio, ADownlinkAssignedOnThePacchDuringT3192EndsInPacketIdleAgain) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n", 1, "pcu pacch-t3192=1\n");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad FCS down 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad frames at the sgsn 0\n"), std::string::npos) << out;
  const std::size_t on_pacch = Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.message_type == 0x02");
  EXPECT_GE(on_pacch, 1u) << out;
  EXPECT_EQ(Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.message_type == 0x02 && gsm_rlcmac.dl.control_ack == 1"),
            on_pacch);
  // Six downlink TBFs in all (the deactivation's accept the last), each ending with its polled
  // block with FBI.
  EXPECT_EQ(Count("gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.ra == 127") + on_pacch, 6u) << out;
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

}  // namespace
