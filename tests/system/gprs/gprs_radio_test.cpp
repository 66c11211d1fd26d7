// The whole GPRS stack with its uplink over the air: `gprs_stack --radio` sends GMM's and SM's
// frames through the one-phase packet access RR makes for the MAC (GSM 04.18 3.5.2.1.2: an
// access burst of cause 01111xxx, the network's IMMEDIATE ASSIGNMENT with the packet uplink
// assignment of 10.5.2.16), the uplink TBF on the PDCH (04.60: RLC data blocks with the TLLI and
// the countdown to 0, the final PACKET UPLINK ACK/NACK polled and answered with the PACKET
// CONTROL ACKNOWLEDGEMENT), one TBF per frame, back to packet idle between them. The SGSN's
// answers come down the same way: a PACKET DOWNLINK ASSIGNMENT on the PACCH as the uplink TBF
// ends, the frame in RLC data blocks of the downlink TFI, the block with FBI polled and answered
// with the final PACKET DOWNLINK ACK/NACK (04.60 9.3.2.5, 11.2.6). tshark reads the capture: the
// radio blocks and the LLC frames, nothing malformed.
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
  std::string Run(const std::string& sgsn_lines, int nmo = 1) {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo="
                                    << nmo
                                    << "\n"
                                       "subscriber card\n"
                                    << sgsn_lines;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/tests/gprs_stack --radio --for 20s --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --gprs --pin 1234 --pdp internet --gsmtap " +
                            (dir_ / "air.pcap").string();
    return system_shell::output(cmd + " 2>&1");
  }
};

// A cell of network mode I: the combined GPRS attach registers for both services (24.008
// 4.7.3.2), so every uplink frame of the run is GMM's or SM's.
TEST_F(GprsRadio, AttachAndPdpRequestGoUpInUplinkTbfsOnThePdch) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  EXPECT_NE(out.find("gprs: attach complete"), std::string::npos) << out;
  EXPECT_NE(out.find("pdp: context 5 active"), std::string::npos) << out;
  // ATTACH REQUEST, IDENTITY RESPONSE, AUTHENTICATION AND CIPHERING RESPONSE, ATTACH COMPLETE
  // and ACTIVATE PDP CONTEXT REQUEST: five uplink frames, each in its own TBF after its own access.
  const auto accesses = Fields("gsmtap.chan_type == 3 && gsmtap.uplink == 1 && gsmtap.ts == 0", "-e frame.number");
  const auto assignments =
      Fields("gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.dedicated_mode_or_tbf == 1", "-e gsm_a.rr.ra");
  EXPECT_EQ(assignments.size(), 5u) << out;
  for (const std::string& ra : assignments) {
    const int v = std::atoi(ra.c_str());
    EXPECT_EQ(v >> 3, 0x0F) << "one-phase access cause 01111xxx: " << ra;
  }
  EXPECT_GE(accesses.size(), assignments.size());
  // The uplink TBFs: RLC data blocks of TFI 3 with the TLLI, each TBF counting down to CV 0.
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3"), 5u);
  EXPECT_EQ(Count("gsm_rlcmac.ul.cv == 0"), 5u);
  // Each TBF's final PACKET UPLINK ACK/NACK answered with the control acknowledgement.
  EXPECT_EQ(Count("gsm_rlcmac.ul.message_type == 1"), 5u);
  // IDENTITY REQUEST, AUTHENTICATION AND CIPHERING REQUEST, ATTACH ACCEPT and ACTIVATE PDP
  // CONTEXT ACCEPT: four downlink TBFs on the PDCH, each assigned on the PACCH to the TLLI, its
  // data blocks of TFI 5 ending with FBI, its end acknowledged as final.
  EXPECT_EQ(Count("gsm_rlcmac.dl.message_type == 2"), 4u) << out;
  EXPECT_EQ(Count("gsmtap.uplink == 0 && gsm_rlcmac.dl.tfi == 5 && gsm_rlcmac.fbi == 1"), 4u);
  EXPECT_EQ(Count("gsm_rlcmac.ul.message_type == 2 && gsm_rlcmac.dl.final_ack_indication == 1"), 4u);
  EXPECT_NE(out.find("downlink TBFs 4"), std::string::npos) << out;
  // The LLC frames both ways; nothing malformed anywhere.
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x01"), 1u);
  EXPECT_EQ(Count("gsm_a.dtap.msg_sm_type == 0x41"), 1u);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A cell of network mode II: the location updating on the SDCCH first, then the GPRS attach
// and the PDP context over the PDCH. The dedicated connection leaves nothing behind in layer 1:
// each uplink TBF sends its blocks once (BSN 0 once a TBF), the SGSN finds no bad frame.
TEST_F(GprsRadio, AfterALocationUpdatingEachUplinkBlockGoesOnce) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n", 2);
  EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  EXPECT_NE(out.find("gprs: attach complete"), std::string::npos) << out;
  EXPECT_NE(out.find("pdp: context 5 active"), std::string::npos) << out;
  EXPECT_NE(out.find("bad frames at the sgsn 0"), std::string::npos) << out;
  EXPECT_GE(Count("gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type == 0x08"), 1u);
  EXPECT_EQ(Count("gsm_rlcmac.ul.cv == 0"), 5u);
  EXPECT_EQ(Count("gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi == 3 && gsm_rlcmac.bsn == 0"), 5u);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

}  // namespace
