// Calls by the keys on the whole handset and the scripted network, through the call application's
// table: a number typed at idle and SEND is set up (SETUP with the called number, 3GPP TS 24.008
// 9.3.23) and END releases it with normal clearing (cause 16); an incoming call's ringing screen shows
// its caller, and END releases it as busy (cause 17) and counts it a missed call at idle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dsc0low.h"
#include "handset_run.h"
#include "kre1text.h"
#include "tshark.h"

namespace {

const std::u16string kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:";

std::filesystem::path Net(const std::string& name, const std::string& extra) {
  const auto net = std::filesystem::path(testing::TempDir()) / (name + "-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(net) << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                        "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n"
                     << extra;
  return net;
}

TEST(CallKeys, ANumberDialledAtIdleIsSetUpAndEndedByTheKeys) {
  if (!tshark::present()) GTEST_SKIP() << "tshark is not installed";
  const auto net = Net("mo-keys", "mo-call answer\n");
  const auto pcap = std::filesystem::path(testing::TempDir()) / ("mo-keys-" + std::to_string(::getpid()) + ".pcap");
  const HandsetRun r = run_handset("--net " + net.string() + " --register --pin 1234 --gsmtap " + pcap.string() +
                                   " --for 40s --keys \"wait:20s UP 1 2 3 4 5 6 7 SEND wait:8s END\"");
  ASSERT_EQ(r.status, 0) << r.all;
  // The handset's SETUP (uplink, message type 0x05) names 1234567; its DISCONNECT (0x25) after END
  // clears normally (16).
  const std::vector<std::string> setup = tshark::fields(
      pcap.string(), "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x05", "-e gsm_a.dtap.cld_party_bcd_num");
  EXPECT_EQ(setup, (std::vector<std::string>{"1234567"})) << r.all;
  EXPECT_NE(r.all.find("s set up, call id 1"), std::string::npos) << r.all;
  const std::vector<std::string> disc =
      tshark::fields(pcap.string(), "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x25", "-e gsm_a.dtap.cause");
  EXPECT_EQ(disc, (std::vector<std::string>{"0x10"})) << r.all;
  std::filesystem::remove(net);
  std::filesystem::remove(pcap);
}

// The call screen's caller lines in font 7 in their box (0, 74) 128 by 37: black and white as the
// light skin shows them (grey ink on the skin's ground).
std::set<std::string> Caller(const std::vector<std::uint16_t>& px) {
  return LinesAt(7, kLetters, 74, 110, DSC_GREY, px[80 * 128 + 2]);
}

TEST(CallKeys, TheRingingScreenShowsTheCallerAndEndMakesItMissed) {
  if (!tshark::present()) GTEST_SKIP() << "tshark is not installed";
  const struct {
    const char* what;
    const char* call;
    const char* shown;
  } cases[] = {
      {"a number presented", "mt-call at=20 from=5551234\n", "5551234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto net = Net("mt-keys", c.call);
    std::vector<std::uint16_t> px;
    HandsetRun run;
    ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --for 27s", &px, &run));
    EXPECT_TRUE(Caller(px).count(c.shown)) << ::testing::PrintToString(Caller(px));
    // END on the ringing call: released as busy on the air, a missed call at idle.
    const auto pcap = std::filesystem::path(testing::TempDir()) / ("mt-keys-" + std::to_string(::getpid()) + ".pcap");
    ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --gsmtap " + pcap.string() +
                               " --for 32s --keys \"wait:26s UP wait:1s END\"",
                           &px, &run));
    const std::vector<std::string> disc =
        tshark::fields(pcap.string(), "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x25", "-e gsm_a.dtap.cause");
    EXPECT_EQ(disc, (std::vector<std::string>{"0x11"})) << run.all;
    // The idle screen's information lines, black over the wallpaper.
    const std::set<std::string> info = LinesAt(4, kLetters, 56, 100, 0x0000, px[70 * 128 + 2]);
    EXPECT_TRUE(info.count("1Missedcall")) << ::testing::PrintToString(info);
    std::filesystem::remove(net);
    std::filesystem::remove(pcap);
  }
}

}  // namespace

namespace {

// An incoming call answered by SEND on today's screens: the handset's CONNECT, the network's
// CONNECT ACKNOWLEDGE (3GPP TS 24.008 9.3.5, 9.3.6), and the active call's screen naming the caller
// on its caller line.
TEST(CallKeys, SendAnswersTheRingingCallAndTheActiveScreenShowsTheCaller) {
  if (!tshark::present()) GTEST_SKIP() << "tshark is not installed";
  const auto net = Net("mt-answer", "mt-call at=20 from=5551234\nclear after=40\n");
  const auto pcap = std::filesystem::path(testing::TempDir()) / ("mt-answer-" + std::to_string(::getpid()) + ".pcap");
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --gsmtap " + pcap.string() +
                             " --for 30s --keys \"wait:24s UP SEND\"",
                         &px, &run));
  EXPECT_NE(run.all.find("s connected"), std::string::npos) << run.all;
  const std::vector<std::string> cc =
      tshark::fields(pcap.string(), "gsm_a.dtap.msg_cc_type == 0x07 || gsm_a.dtap.msg_cc_type == 0x0f",
                     "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type");
  EXPECT_EQ(cc, (std::vector<std::string>{"1\t0x07", "0\t0x0f"})) << run.all;
  EXPECT_TRUE(Caller(px).count("5551234")) << ::testing::PrintToString(Caller(px));
  std::filesystem::remove(net);
  std::filesystem::remove(pcap);
}

}  // namespace
