// RR's GPRS SUSPENSION REQUEST as a real peer reads it: the message RR hands to LAPDm is
// decoded by tshark's gsm_a_dtap (TLLI, routing area, suspension cause).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "power_rig.h"
#include "rrm.h"
#include "tshark.h"

namespace {

constexpr std::uint8_t kRr = 3, kGmm = 17;

// tshark's text of one DTAP message.
std::string Dissect(const std::vector<std::uint8_t>& msg) { return tshark::dissect(msg, "gsm_a_dtap"); }

TEST(RrPeer, GprsSuspensionRequestDecodesAsSent) {
  if (!tshark::present()) return;
  struct Case {
    u8 establish_reason;
    const char* cause;  // tshark's suspension cause value
  };
  const std::vector<Case> cases = {{0x00, "(1)"}, {17, "(5)"}, {64, "(0)"}, {0x10, "(3)"}};
  for (const Case& c : cases) {
    power_rig::Rig rig;
    rig.settle();
    rig.clear();
    rig.call_in(kGmm, [&c] {
      const u8 tlli[4] = {0xC0, 0x01, 0x02, 0x03};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      s_rrm_StoredRai = T_rai{{0x00, 0xF1, 0x10, 0x12, 0x34}, 0x56};  // MCC 001, MNC 01, LAC 0x1234, RAC 0x56
      s_rrm_Access.establish_reason = c.establish_reason;
      p_rrm_Layer3MessagePtr = nullptr;
      rrm53_19CreGprsSuspensionReq();
    });
    rig.settle();
    const power_rig::Received* r = rig.last_to(1, 0x0138);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->from, kRr);
    ASSERT_GE(r->full.size(), 2u);
    ASSERT_EQ(r->full.size(), 2u + r->full[1]);
    const std::string text = Dissect(std::vector<std::uint8_t>(r->full.begin() + 2, r->full.end()));
    EXPECT_NE(text.find("GPRS Suspension Request"), std::string::npos) << text;
    EXPECT_NE(text.find("TLLI: 0xc0010203"), std::string::npos) << text;
    EXPECT_NE(text.find("Location Area Code (LAC): 0x1234"), std::string::npos) << text;
    EXPECT_NE(text.find("Routing Area Code (RAC): 0x56"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Suspension cause value: ")), std::string::npos) << text;
    const std::size_t at = text.find("Suspension cause value: ");
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find(c.cause), std::string::npos) << line;
  }
}

}  // namespace
