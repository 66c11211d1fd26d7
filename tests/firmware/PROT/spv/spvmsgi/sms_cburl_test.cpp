// The callback-URL header check of the messaging library: "//CBURL " at the start of a message's
// text, in GSM 7-bit packed septets, 8-bit data or UCS-2 (GSM 03.38 6.1.2.1.1, 6.2, 6.2.3); with a
// user-data header the text follows it at the next septet boundary (GSM 03.40 9.2.3.24). The
// 7-bit user data are packed by libosmogsm.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

#include <cstring>
#include <string>
#include <vector>

#include "sms.h"
#include "spvmsgi.h"
#include "spm_rig.h"

namespace {

using namespace spm_test;

// TP-UDL (septets) and TP-UD of a 7-bit text, behind the header `udh` (UDHL first) when given.
Bytes seven_bit(const std::string& text, const Bytes& udh = {}) {
  std::uint8_t septets[200] = {};
  const int n = gsm_septet_encode(septets, text.c_str());
  const std::uint8_t fill = udh.empty() ? 0 : static_cast<std::uint8_t>((7 - (udh.size() * 8) % 7) % 7);
  std::uint8_t packed[200] = {};
  const int octets = gsm_septet_pack(packed, septets, static_cast<std::size_t>(n), fill);
  const std::size_t head_septets = (udh.size() * 8 + 6) / 7;
  Bytes ud = {static_cast<std::uint8_t>(head_septets + n)};
  ud.insert(ud.end(), udh.begin(), udh.end());
  ud.insert(ud.end(), packed, packed + octets);
  return ud;
}
// TP-UDL (octets) and TP-UD of 8-bit data, or of UCS-2 text (high octet first).
Bytes eight_bit(const std::string& text, const Bytes& udh = {}) {
  Bytes ud = {static_cast<std::uint8_t>(udh.size() + text.size())};
  ud.insert(ud.end(), udh.begin(), udh.end());
  ud.insert(ud.end(), text.begin(), text.end());
  return ud;
}
Bytes ucs2(const std::string& text) {
  Bytes ud = {static_cast<std::uint8_t>(text.size() * 2)};
  for (const char c : text) ud.insert(ud.end(), {0x00, static_cast<std::uint8_t>(c)});
  return ud;
}
Bytes cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

const Bytes k_Concat = {0x05, 0x00, 0x03, 0x2A, 0x02, 0x01};  // 8-bit reference 0x2A, part 1 of 2

TEST(SmsCallbackUrl, TheHeaderIsReadInTheMessagesAlphabetAndNeverBeyondItsUserData) {
  struct Case {
    const char* what;
    Bytes ud;
    std::uint8_t alphabet;
    bool header, want;
  };
  Bytes wide = ucs2("//CBURL ");
  wide[3] = 0x01;  // U+012F for the second '/'
  Bytes udl_over = seven_bit("//CBURL ");
  udl_over[0] = 7;  // TP-UDL says 7 septets: the eighth is not the message's
  const std::vector<Case> cases = {
      {"7-bit", seven_bit("//CBURL DpXYZ"), 0, false, true},
      {"7-bit, exactly the eight characters", seven_bit("//CBURL "), 0, false, true},
      {"7-bit, seven characters", seven_bit("//CBURL"), 0, false, false},
      {"7-bit, TP-UDL shorter than the header", udl_over, 0, false, false},
      {"7-bit, the octets cut before the eighth septet", cut(seven_bit("//CBURL DpXYZ"), 7), 0, false, false},
      {"7-bit, lower case", seven_bit("//cburl DpXYZ"), 0, false, false},
      {"7-bit, another text", seven_bit("hello world"), 0, false, false},
      {"7-bit behind a concatenation header", seven_bit("//CBURL Dp", k_Concat), 0, true, true},
      {"7-bit, header not announced", seven_bit("//CBURL Dp", k_Concat), 0, false, false},
      {"8-bit", eight_bit("//CBURL Dp"), 1, false, true},
      {"8-bit, seven octets", eight_bit("//CBURL"), 1, false, false},
      {"8-bit behind a header", eight_bit("//CBURL Dp", k_Concat), 1, true, true},
      {"8-bit data read as 7-bit", eight_bit("//CBURL Dp"), 0, false, false},
      {"UCS-2", ucs2("//CBURL Dp"), 2, false, true},
      {"UCS-2, fifteen octets", cut(ucs2("//CBURL "), 16), 2, false, false},
      {"UCS-2, a character outside Latin-1", wide, 2, false, false},
      {"another alphabet value reads UCS-2", ucs2("//CBURL "), 3, false, true},
      {"only TP-UDL", Bytes{0x08}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exact-size copy: a read past the octets given is a fault the sanitizer tree reports.
    std::vector<std::uint8_t> exact(c.ud);
    EXPECT_EQ(sms5_13CheckCallbackUrl(exact.data(), static_cast<u16>(exact.size()), c.alphabet, c.header), c.want);
  }
  EXPECT_FALSE(sms5_13CheckCallbackUrl(nullptr, 20, 1, false));
}

// Where the supervisor keeps a received message that is a callback URL: in the handset's store
// whatever its class, on the card once the handset's store is full.
TEST(SmsCallbackUrl, AReceivedCallbackUrlGoesToTheHandsetStoreUnlessItIsFull) {
  struct Case {
    const char* what;
    std::uint8_t first, dcs;  // first octet: 0x44 with TP-UDHI
    Bytes ud;
    bool handset_full;
    std::size_t sim_writes;
    std::uint8_t extended;
  };
  const std::vector<Case> cases = {
      {"7-bit, no class", 0x04, 0x00, seven_bit("//CBURL DpXYZ"), false, 0, SPM_EXT_HANDSET},
      {"7-bit, no class, the handset's store full", 0x04, 0x00, seven_bit("//CBURL DpXYZ"), true, 1, SPM_EXT_SIM},
      {"8-bit", 0x04, 0x04, eight_bit("//CBURL DpXYZ"), false, 0, SPM_EXT_HANDSET},
      {"UCS-2", 0x04, 0x08, ucs2("//CBURL DpXYZ"), false, 0, SPM_EXT_HANDSET},
      {"7-bit behind a concatenation header", 0x44, 0x00, seven_bit("//CBURL Dp", k_Concat), false, 0, SPM_EXT_HANDSET},
      {"another text: on the card", 0x04, 0x00, seven_bit("hello"), false, 1, SPM_EXT_SIM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpmRig s(pin_off());
    if (c.handset_full) std::memset(ga_sms_MeStatus, SPM_STATUS_READ, sizeof ga_sms_MeStatus);
    s.deliver(deliver(c.first, 0x00, c.dcs, hex(c.ud)));
    EXPECT_EQ(s.rp_answers(), std::vector<Bytes>{(Bytes{0, 0})});
    EXPECT_EQ(s.sms_updates().size(), c.sim_writes);
    const auto ind = s.to(MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(body_of<t_spm_AppiReceiveMsgInd>(ind[0]).v_ExtendedMsg, c.extended);
  }
}

}  // namespace
