// The PCO of a PDP context request built for the data call manager: the containers of
// 3GPP TS 24.008 10.5.6.3 with PAP (RFC 1334), CHAP (RFC 1994) and IPCP (RFC 1332, RFC 1877),
// the encoding also read by tshark; the network's answer read within its lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/tshark.h"
#include "ipstack.h"
#include "l23sm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both lengths come from the strings and are stored in one octet each, so "web" gives username_len
// 3. The copy goes by the string's size and adds no terminator, so neither text may be longer than
// its array. The CHAP fields stay zero until a test fills them.
t_PCORequest Request(std::uint32_t flags, const std::string& user, const std::string& password) {
  t_PCORequest q{};
  q.optionFlags = flags;
  q.username_len = static_cast<std::uint8_t>(user.size());
  q.password_len = static_cast<std::uint8_t>(password.size());
  std::memcpy(q.username, user.data(), user.size());
  std::memcpy(q.password, password.data(), password.size());
  return q;
}

// Takes v_Length octets, so one comparison checks length and content together and ignores whatever
// lies behind the length.
Bytes Value(const t_Pco& p) { return Bytes(p.a_PcoValue, p.a_PcoValue + p.v_Length); }

TEST(IpStackPco, ContainersInTheirOrder) {
  struct Case {
    const char* what;
    std::uint32_t flags;
    const char* user;
    const char* password;
    Bytes value;
  };
  // Each value starts with the configuration octet 0x80; then every container has two protocol
  // octets, a length and its packet. In the first case the packet is 4 header octets and three
  // options of 6, so 22 stands both as container length and inside the packet, and the whole value
  // is 26 octets. In the PAP cases the login takes identifier 0x5F and IPCP the next one, 0x60.
  const Case cases[] = {
      {"address and both name servers: one IPCP request of 22 octets, identifier 0x5F",
       0x07,
       "",
       "",
       {0x80, 0x80, 0x21, 22, 1, 0x5F, 0, 22, 3, 6, 0, 0, 0, 0, 0x81, 6, 0, 0, 0, 0, 0x83, 6, 0, 0, 0, 0}},
      {"PAP and the address: PAP first, then IPCP with identifier 0x60",
       0x11,
       "u",
       "pw",
       {0x80, 0xC0, 0x23, 9, 1, 0x5F, 0, 9, 1, 'u', 2, 'p', 'w', 0x80, 0x21, 10, 1, 0x60, 0, 10, 3, 6, 0, 0, 0, 0}},
      {"the data call manager's login request: PAP, then the two name servers",
       0x16,
       "web",
       "",
       {0x80, 0xC0, 0x23, 9,  1,    0x5F, 0, 9, 3, 'w', 'e',  'b', 0, 0x80, 0x21, 16,
        1,    0x60, 0,    16, 0x81, 6,    0, 0, 0, 0,   0x83, 6,   0, 0,    0,    0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const t_PCORequest q = Request(c.flags, c.user, c.password);
    t_Pco pco{};
    // The encoder returns the number of octets it wrote, the same number it leaves in v_Length.
    EXPECT_EQ(_bsd_encode_pco(&q, &pco), c.value.size());
    EXPECT_EQ(Value(pco), c.value);
  }
}

TEST(IpStackPco, ChapWithoutPapAsksForChapInLcpThenGivesChallengeAndResponse) {
  t_PCORequest q = Request(PCO_REQ_CHAP_MD5, "u", "");
  for (std::uint8_t i = 0; i < 10; ++i) q.CHAP_Challenge[i] = static_cast<std::uint8_t>(i + 1);
  for (std::uint8_t i = 0; i < 16; ++i) q.CHAP_Response[i] = static_cast<std::uint8_t>(0xA0 + i);
  t_Pco pco{};
  ASSERT_NE(_bsd_encode_pco(&q, &pco), 0xFFFFFFFFu);
  // The challenge packet is 15 octets: 4 of header, the value size 10 and the ten values, with no
  // name behind them. The response is 22: header, size 16, sixteen values and the name "u". Both
  // carry identifier 0x5F, which pairs them, while the LCP request before them has 0x5E.
  Bytes want = {0x80, 0xC0, 0x21, 9, 1,    0x5E, 0,    9,  3, 5,    0xC2, 0x23, 5,  // LCP: CHAP with MD5
                0xC2, 0x23, 15,   1, 0x5F, 0,    15,   10, 1, 2,    3,    4,    5,
                6,    7,    8,    9, 10,   0xC2, 0x23, 22, 2, 0x5F, 0,    22,   16};
  for (std::uint8_t i = 0; i < 16; ++i) want.push_back(static_cast<std::uint8_t>(0xA0 + i));
  want.push_back('u');
  EXPECT_EQ(Value(pco), want);
}

TEST(IpStackPco, RequestsThatCannotBeEncodedFail) {
  t_Pco pco{};
  EXPECT_EQ(_bsd_encode_pco(nullptr, &pco), 0xFFFFFFFFu);
  t_PCORequest q = Request(0x10, "user", "secret");
  EXPECT_EQ(_bsd_encode_pco(&q, nullptr), 0xFFFFFFFFu);
  // The text stays "user", so it is the length alone that makes the encoder refuse.
  q.username_len = 33;  // beyond its field
  EXPECT_EQ(_bsd_encode_pco(&q, &pco), 0xFFFFFFFFu);
  EXPECT_EQ(pco.v_Length, 0);
}

}  // namespace

namespace {

// The value must fit both a_PcoValue and the one-octet length.
t_Pco NetworkPco(const Bytes& value) {
  t_Pco p{};
  p.v_Length = static_cast<std::uint8_t>(value.size());
  std::memcpy(p.a_PcoValue, value.data(), value.size());
  return p;
}

TEST(IpStackPco, NetworkAnswersAreWalkedWithinTheirLengths) {
  struct Case {
    const char* what;
    Bytes value;
    std::uint32_t flags, own, dns1, dns2, peer;
  };
  const Case cases[] = {
      {"a Nak with IP-Compression before the address still gives the own address",
       {0x80, 0x80, 0x21, 16, 3, 0x60, 0, 16, 2, 6, 0, 0x2D, 0x0F, 0x01, 3, 6, 10, 0, 0, 7},
       PCO_NET_OWN,
       0x0A000007,
       0,
       0,
       0},
      {"an Ack with both name servers",
       {0x80, 0x80, 0x21, 16, 2, 0x60, 0, 16, 0x81, 6, 192, 0, 2, 53, 0x83, 6, 192, 0, 2, 54},
       PCO_NET_DNS1 | PCO_NET_DNS2,
       0,
       0xC0000235,
       0xC0000236,
       0},
      {"a request gives the peer's address, PAP before it skipped",
       {0x80, 0xC0, 0x23, 5, 2, 0x5F, 0, 5, 0, 0x80, 0x21, 10, 1, 0x01, 0, 10, 3, 6, 10, 0, 0, 1},
       PCO_NET_PEER,
       0,
       0,
       0,
       0x0A000001},
      {"a zero-length container ends the walk",
       {0x80, 0x00, 0x0D, 0, 0x80, 0x21, 10, 2, 1, 0, 10, 3, 6, 1, 2, 3, 4},
       0,
       0,
       0,
       0,
       0},
      {"a container beyond the PCO ends the walk",
       {0x80, 0x80, 0x21, 40, 2, 1, 0, 10, 3, 6, 1, 2, 3, 4},
       0,
       0,
       0,
       0,
       0},
      {"an option beyond its packet is not read", {0x80, 0x80, 0x21, 10, 2, 1, 0, 10, 3, 8, 1, 2, 3, 4}, 0, 0, 0, 0, 0},
      {"a Reject tells nothing", {0x80, 0x80, 0x21, 10, 4, 1, 0, 10, 3, 6, 1, 2, 3, 4}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const t_Pco pco = NetworkPco(c.value);
    t_PCONetworkInfo info{};
    // A PCO that yields nothing still counts as decoded; the empty flags tell the caller that no
    // address was found.
    ASSERT_TRUE(_bsd_decode_pco(&pco, &info));
    EXPECT_EQ(info.v_NetworkResponseFlag, c.flags);
    EXPECT_EQ(info.v_Local_IPAddr, c.own);
    EXPECT_EQ(info.v_DNS1_IPAddr, c.dns1);
    EXPECT_EQ(info.v_DNS2_IPAddr, c.dns2);
    EXPECT_EQ(info.v_Remote_IPAddr, c.peer);
  }
  EXPECT_FALSE(_bsd_decode_pco(nullptr, nullptr));
}

// Every PCO of a seeded random walk is read without reaching beyond it (checked by the
// sanitizer build) and gives only addresses it holds.
TEST(IpStackPco, RandomNetworkAnswersStayWithinThePco) {
  // A fixed seed gives the same 20000 PCOs on each run, so a failure can be repeated.
  std::uint32_t seed = 0x2545F491;
  for (int n = 0; n < 20000; ++n) {
    t_Pco pco{};
    // Unsigned arithmetic wraps at 32 bits by definition. The top octet is used because the low
    // bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    pco.v_Length = static_cast<std::uint8_t>(seed >> 24);
    for (std::size_t i = 0; i < sizeof pco.a_PcoValue; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint8_t r = static_cast<std::uint8_t>(seed >> 24);
      // Octets 1 and 2 always read as IPCP, so the walk gets into the options instead of stopping
      // at unknown protocols. The rest stay below 24, which makes plausible codes and lengths. A
      // first container of 4, 11 or 18 octets puts the next one on the 0x80, 0x21 pattern again.
      pco.a_PcoValue[i] = (i % 7 == 1) ? 0x80 : (i % 7 == 2 ? 0x21 : r % 24);
    }
    t_PCONetworkInfo info{};
    ASSERT_TRUE(_bsd_decode_pco(&pco, &info));
    // Bits 1 to 4 may be set in any mix; any other bit fails.
    EXPECT_EQ(info.v_NetworkResponseFlag & ~0x1Eu, 0u);
  }
}

}  // namespace

namespace {

// The PCO inside an Activate PDP Context Request (3GPP TS 24.008 9.5.1), read by tshark.
TEST(IpStackPco, WiresharkReadsTheContainersInAnActivationRequest) {
  if (!tshark::found()) GTEST_SKIP() << "tshark is not installed";
  const t_PCORequest q = Request(0x17, "web", "secret");
  t_Pco pco{};
  ASSERT_NE(_bsd_encode_pco(&q, &pco), 0xFFFFFFFFu);
  // SM, TI 0; NSAPI 5, LLC SAPI 3, QoS (3 octets), PDP address IETF IPv4 dynamic, the PCO.
  Bytes pdu = {0x0A, 0x41, 0x05, 0x03, 0x03, 0x23, 0x12, 0x1F, 0x02, 0x01, 0x21, 0x27, pco.v_Length};
  // For this login the PCO is 44 octets: 1, then 3 + 15 for PAP and 3 + 22 for IPCP. Appending
  // exactly v_Length octets keeps the element's length octet true.
  pdu.insert(pdu.end(), pco.a_PcoValue, pco.a_PcoValue + pco.v_Length);
  const std::string v = tshark::dissect(pdu, "gsm_a_dtap");
  // Empty output would pass here too, so the searches below must also find each container by name.
  EXPECT_EQ(v.find("Malformed"), std::string::npos) << v;
  EXPECT_NE(v.find("Activate PDP Context Request"), std::string::npos) << v;
  EXPECT_NE(v.find("Password Authentication Protocol (0xc023)"), std::string::npos) << v;
  EXPECT_NE(v.find("Internet Protocol Control Protocol (0x8021)"), std::string::npos) << v;
  EXPECT_NE(v.find("Peer-ID: web"), std::string::npos) << v;
  EXPECT_NE(v.find("Primary DNS Server IP Address"), std::string::npos) << v;
  EXPECT_NE(v.find("Secondary DNS Server IP Address"), std::string::npos) << v;
}

}  // namespace
