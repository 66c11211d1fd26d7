// The PCO of a PDP context request built for the data call manager: the containers of
// 3GPP TS 24.008 10.5.6.3 with PAP (RFC 1334), CHAP (RFC 1994) and IPCP (RFC 1332, RFC 1877).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipstack.h"
#include "l23sm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

t_PCORequest Request(std::uint32_t flags, const std::string& user, const std::string& password) {
  t_PCORequest q{};
  q.optionFlags = flags;
  q.username_len = static_cast<std::uint8_t>(user.size());
  q.password_len = static_cast<std::uint8_t>(password.size());
  std::memcpy(q.username, user.data(), user.size());
  std::memcpy(q.password, password.data(), password.size());
  return q;
}

Bytes Value(const t_Pco& p) { return Bytes(p.a_PcoValue, p.a_PcoValue + p.v_Length); }

TEST(IpStackPco, ContainersInTheirOrder) {
  struct Case {
    const char* what;
    std::uint32_t flags;
    const char* user;
    const char* password;
    Bytes value;
  };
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
    EXPECT_EQ(_bsd_encode_pco(&q, &pco), c.value.size());
    EXPECT_EQ(Value(pco), c.value);
  }
}

TEST(IpStackPco, RequestsThatCannotBeEncodedFail) {
  t_Pco pco{};
  EXPECT_EQ(_bsd_encode_pco(nullptr, &pco), 0xFFFFFFFFu);
  t_PCORequest q = Request(0x10, "user", "secret");
  EXPECT_EQ(_bsd_encode_pco(&q, nullptr), 0xFFFFFFFFu);
  q.username_len = 33;  // beyond its field
  EXPECT_EQ(_bsd_encode_pco(&q, &pco), 0xFFFFFFFFu);
  EXPECT_EQ(pco.v_Length, 0);
}

}  // namespace
