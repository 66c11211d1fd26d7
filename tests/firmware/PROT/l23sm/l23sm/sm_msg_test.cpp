// Session-management messages the handset builds (3GPP TS 24.008 9.5): octets as the
// standard lays them out, decoded by tshark (gsm_a_dtap), the APN label coding against
// libosmogsm, and the frame descriptor GMM reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/apn.h>
}

#include "error_probe.h"
#include "l23sm.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<u8>;

// Fixture for tests that call the message builder. Its frames are given back with
// RtkReleaseMemory, so the kernel pools are set up once, before the first test of the suite runs.
class SmMsg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitKernelPoolsForTest(); }
};

// Stores the dotted text as it is, without label coding; the builder does that later. The copy is
// unchecked, so s must fit a_ApnValue.
t_Apn ApnOf(const std::string& s) {
  t_Apn a{};
  a.v_Length = static_cast<u8>(s.size());
  std::memcpy(a.a_ApnValue, s.data(), s.size());
  return a;
}

// Builds a message and returns its octets; the descriptor is checked on the way.
Bytes Build(u8 ti, u8 flag, u8 type, u8 nsapi = 0, u8 sapi = 0, u8 cause = 0, const t_Qos* qos = nullptr,
            const t_Apn* apn = nullptr, const t_PdpAddress* pdp = nullptr, const t_Pco* pco = nullptr) {
  u16 n = 0;
  u8* f = sm5_02BuildSmPeerMsg(&n, ti, flag, type, nsapi, sapi, cause, qos, apn, pdp, pco);
  EXPECT_NE(f, nullptr);
  // EXPECT_NE records the failure but lets the function run on, and ASSERT_NE cannot be used in a
  // function that returns a value, hence this explicit exit before f is read.
  if (f == nullptr) return {};
  t_sm_FrameDescriptor d;
  std::memcpy(&d, f, sizeof d);
  EXPECT_EQ(d.p_NpduRef, 0u);
  EXPECT_EQ(d.v_Length, n);
  EXPECT_EQ(d.v_Sapi, 1);
  EXPECT_EQ(d.v_Offset, 15);
  // The flag sits above the three bits of the transaction identifier: flag 1 with TI 3 gives 11.
  EXPECT_EQ(d.v_Ti, static_cast<u8>((flag << 3) | ti));
  EXPECT_EQ(d.v_Pd, 10);
  EXPECT_EQ(d.v_Mt, type);
  // The octets are copied out before the frame is released; f must not be read after that.
  Bytes m(f + 15, f + 15 + n);
  RtkReleaseMemory(f);
  return m;
}

// An IPCP configuration request asking for the primary and secondary DNS (24.008 10.5.6.3).
const Bytes kPco = {0x80, 0x80, 0x21, 0x10, 0x01, 0x00, 0x00, 0x10, 0x81, 0x06,
                    0x00, 0x00, 0x00, 0x00, 0x83, 0x06, 0x00, 0x00, 0x00, 0x00};

}  // namespace

TEST_F(SmMsg, ActivateRequestWithoutAddressAndWithTheApnAbcDe) {
  const t_Qos qos{4, 3, 7, 1, 31};
  const t_Apn apn = ApnOf("abc.de");
  const t_PdpAddress pdp{2, 1, 0x21, {}};
  const Bytes m = Build(2, 0, SM_ACT_PDP_CONTEXT_REQUEST, 5, 11, 0, &qos, &apn, &pdp);
  // TI 2 and discriminator 10 give 0x2A. The QoS packs delay class 4 and reliability 3 into 0x23,
  // peak 7 and precedence 1 into 0x71, and mean 31 into 0x1F. The address length 2 covers just the
  // two type octets, and the six APN characters become seven.
  EXPECT_EQ(m, (Bytes{0x2A, 0x41, 5, 11, 3, 0x23, 0x71, 0x1F, 2, 1, 0x21, 0x28, 7, 3, 'a', 'b', 'c', 2, 'd', 'e'}));
}

TEST_F(SmMsg, ApnLabelCodingAgreesWithLibosmogsm) {
  for (const char* s : {"abc.de", "internet", "a.b.c", "web.operator.example.com", "x"}) {
    const std::string text(s);
    // Each dot turns into a label length and one more length goes in front, so the coding is one
    // octet longer than the text.
    Bytes ours(text.size() + 1);
    sm5_06EncodeApn(ours.data(), static_cast<u8>(text.size()), reinterpret_cast<const u8*>(text.data()));
    u8 theirs[128];
    const int n = osmo_apn_from_str(theirs, sizeof theirs, s);
    // This must stop the test on a mismatch, because n is used as a range end below and could be
    // negative if the library refused the text.
    ASSERT_EQ(n, static_cast<int>(ours.size())) << s;
    EXPECT_EQ(ours, Bytes(theirs, theirs + n)) << s;
  }
  const Bytes abcde = {3, 'a', 'b', 'c', 2, 'd', 'e'};
  Bytes ours(7);
  sm5_06EncodeApn(ours.data(), 6, reinterpret_cast<const u8*>("abc.de"));
  EXPECT_EQ(ours, abcde);
}

TEST_F(SmMsg, MessagesDecodeInTshark) {
  // Without tshark the test passes with nothing checked.
  if (!tshark::present()) return;
  const t_Qos qos{1, 2, 9, 3, 18};
  const t_Apn apn = ApnOf("internet.example");
  t_PdpAddress pdp{6, 1, 0x21, {192, 0, 2, 7}};
  t_Pco pco{};
  pco.v_Length = static_cast<u8>(kPco.size());
  std::memcpy(pco.a_PcoValue, kPco.data(), kPco.size());
  // The checks below use these positions as indices into t, so a new message goes at the end.
  const std::vector<Bytes> msgs = {
      Build(0, 0, SM_ACT_PDP_CONTEXT_REQUEST, 6, 3, 0, &qos, &apn, &pdp, &pco),
      Build(3, 1, SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, 0, 0, 26),
      Build(1, 0, SM_DEACT_PDP_CONTEXT_REQUEST, 0, 0, 36),
      Build(1, 1, SM_DEACT_PDP_CONTEXT_ACCEPT),
      Build(4, 1, SM_MOD_PDP_CONTEXT_ACCEPT),
      Build(5, 1, SM_STATUS, 0, 0, 96),
  };
  const std::vector<std::string> t = tshark::dissect_each(msgs, "gsm_a_dtap");
  ASSERT_EQ(t.size(), msgs.size());
  for (const std::string& s : t) {
    EXPECT_EQ(s.find("Malformed"), std::string::npos) << s;
    EXPECT_EQ(s.find("Extraneous"), std::string::npos) << s;
  }
  EXPECT_NE(t[0].find("Activate PDP Context Request"), std::string::npos);
  EXPECT_NE(t[0].find("NSAPI: 0x06 (6)"), std::string::npos) << t[0];
  EXPECT_NE(t[0].find("IPv4 address: 192.0.2.7"), std::string::npos) << t[0];
  EXPECT_NE(t[0].find("APN: internet.example"), std::string::npos) << t[0];
  EXPECT_NE(t[0].find("Primary DNS"), std::string::npos) << t[0];
  using U = std::vector<std::uint64_t>;
  // The whole list is compared, so the field has to appear exactly once with this value.
  EXPECT_EQ(tshark::field_values(t[0], "Quality of Service Delay class"), U{1});
  EXPECT_EQ(tshark::field_values(t[0], "Reliability class"), U{2});
  EXPECT_EQ(tshark::field_values(t[0], "Peak throughput"), U{9});
  EXPECT_EQ(tshark::field_values(t[0], "Precedence class"), U{3});
  EXPECT_EQ(tshark::field_values(t[0], "Mean throughput"), U{18});
  EXPECT_NE(t[1].find("Request PDP Context Activation rej."), std::string::npos);
  EXPECT_NE(t[1].find("Insufficient resources (26)"), std::string::npos) << t[1];
  EXPECT_NE(t[1].find("TI flag: allocated by receiver"), std::string::npos) << t[1];
  EXPECT_NE(t[2].find("Deactivate PDP Context Request"), std::string::npos);
  EXPECT_NE(t[2].find("(36)"), std::string::npos) << t[2];
  EXPECT_NE(t[3].find("Deactivate PDP Context Accept"), std::string::npos);
  EXPECT_NE(t[4].find("Modify PDP Context Accept"), std::string::npos) << t[4];
  EXPECT_NE(t[5].find("SM Status"), std::string::npos);
  EXPECT_NE(t[5].find("Invalid mandatory information (96)"), std::string::npos) << t[5];
  EXPECT_NE(t[5].find("TIO: 5"), std::string::npos) << t[5];
}

TEST_F(SmMsg, LongestRequestFitsItsBuffer) {
  // The largest request the records allow: 18 address octets, 100 APN characters, 251 PCO octets.
  const t_Qos qos{};
  std::string name;
  while (name.size() < 100) name += name.empty() ? "a" : ".abcdefghi";
  // The loop grows the text from 1 to 11 and so on up to 101 characters; cutting it to 100 leaves
  // h as the last one.
  name.resize(100);
  if (name.back() == '.') name.back() = 'z';
  const t_Apn apn = ApnOf(name);
  t_PdpAddress pdp{20, 1, 0x57, {}};
  for (u8 i = 0; i < 18; ++i) pdp.a_AddressInfo[i] = i;
  t_Pco pco{};
  pco.v_Length = 251;
  std::memset(pco.a_PcoValue, 0x80, 1);
  u16 n = 0;
  u8* f = sm5_02BuildSmPeerMsg(&n, 0, 0, SM_ACT_PDP_CONTEXT_REQUEST, 5, 3, 0, &qos, &apn, &pdp, &pco);
  ASSERT_NE(f, nullptr);
  // Header, NSAPI, SAPI, QoS LV, PDP address LV, APN TLV, PCO TLV.
  EXPECT_EQ(n, 2 + 1 + 1 + 4 + 21 + 103 + 253);
  // The PDP address follows 2 header octets, NSAPI, SAPI and 4 QoS octets, so its length is at 8.
  // Its 21 octets put the APN tag at 29, and the APN's 103 put the PCO tag at 132.
  EXPECT_EQ(f[15 + 8], 20);
  EXPECT_EQ(f[15 + 29], 0x28);
  EXPECT_EQ(f[15 + 30], 101);
  EXPECT_EQ(f[15 + 132], 0x27);
  EXPECT_EQ(f[15 + 133], 251);
  RtkReleaseMemory(f);
}

TEST_F(SmMsg, AnotherTypeIsRefusedByTheBuilder) {
  ErrorProbe probe;
  // A value other than 0, so that the check below shows the builder itself clears the length on
  // refusal.
  u16 n = 7;
  EXPECT_EQ(sm5_02BuildSmPeerMsg(&n, 0, 0, SM_ACT_PDP_CONTEXT_ACCEPT, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(probe.Blocking(0xD6050200));
}
