// The whole GPRS stack over a radio link of another coding scheme and with faults: the --net
// file's pcu lines make the scripted network command the uplink coding scheme (CHANNEL_CODING_
// COMMAND of the assignment and of every PACKET UPLINK ACK/NACK, GSM 04.60 11.2.28), send its
// downlink data blocks in CS-1 or CS-4 (04.60 10.2.1: 23 or 54 octets) and lose, double and
// reorder blocks. The handset's RLC puts the frames together all the same: the attach and the PDP
// context activation run through, every LLC frame once with a correct FCS (tshark's llcgprs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system_shell.h"
#include "tshark.h"

namespace {

class GprsRadioLink : public system_shell::CaptureDirTest {
 protected:
  GprsRadioLink() : CaptureDirTest("gprs_radio_link_") {}
  // One run from a fresh flash (each case a first boot) with the pcu lines; the program's output.
  std::string Run(const std::string& pcu) {
    std::filesystem::remove(dir_ / "flash.img");
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\n"
           "gprs-authenticate yes\nptmsi C0A1B2C3\n"
        << pcu;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 40s --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() +
                            " --register --gprs-only --pin 1234 --dcm-test gprs:apn=internet --gsmtap " + pcap();
    return system_shell::output(cmd + " 2>&1");
  }
};

TEST_F(GprsRadioLink, AttachAndPdpContextGoThroughInEachCodingSchemeWithLossDuplicatesAndReordering) {
  if (!tshark::present()) return;
  struct Case {
    const char* pcu;
    unsigned cs_octets;  // of the downlink data blocks
  };
  const Case cases[] = {
      {"pcu cs-up=1 cs-down=1 up-loss=100 down-loss=100 down-dup=100 down-reorder=100 seed=11\n", 23},
      {"pcu cs-up=4 cs-down=4 up-loss=100 down-loss=100 down-dup=100 down-reorder=100 seed=5\n", 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcu);
    const std::string out = Run(c.pcu);
    EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
    EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
    // Downlink RLC data blocks (payload type 00) of the TBFs' TFI in the scripted coding scheme:
    // GSMTAP over UDP, 8 + 16 octets of headers before the block.
    const std::size_t data_down = Count("gsmtap.uplink == 0 && gsm_rlcmac.dl_payload_type == 0");
    EXPECT_GT(data_down, 0u);
    EXPECT_EQ(Count("gsmtap.uplink == 0 && gsm_rlcmac.dl_payload_type == 0 && udp.length == " +
                    std::to_string(24 + c.cs_octets)),
              data_down);
    // The uplink assignment commands the coding scheme: CHANNEL_CODING_COMMAND in every PUAN.
    const auto commands = Fields("gsm_rlcmac.dl.message_type == 9", "-e gsm_rlcmac.dl.gprs_channel_coding_command");
    ASSERT_FALSE(commands.empty());
    for (const std::string& v : commands) EXPECT_EQ(v, std::to_string((c.cs_octets == 54 ? 3 : 0))) << v;
    // The attach, its authentication, the activation and the transaction's end before the run's
    // (the deactivation and its accept), each GMM and SM message once in order.
    const std::vector<std::string> want = {"1\t0x01\t", "0\t0x12\t", "1\t0x13\t", "0\t0x02\t", "1\t0x03\t",
                                           "1\t\t0x41", "0\t\t0x42", "1\t\t0x46", "0\t\t0x47"};
    EXPECT_EQ(Fields("gsm_a.dtap.msg_gmm_type || gsm_a.dtap.msg_sm_type",
                     "-e gsmtap.uplink -e gsm_a.dtap.msg_gmm_type -e gsm_a.dtap.msg_sm_type"),
              want)
        << out;
    EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
  }
}

}  // namespace
