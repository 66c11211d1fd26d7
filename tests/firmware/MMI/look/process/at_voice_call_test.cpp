// The AT parser's voice call at the user interface: the number the PC dialled (ATD with ";",
// 27.007 6.2) goes to the call application's dial request with its type of number (3GPP TS
// 24.008 10.5.4.7: 0x91 international after '+', 0x81 otherwise), the CLIR modifiers of V.250's
// dial string left out; a text that is no number to call dials nothing. (The set-up the call
// application then sends reaches the network: CsdCall.AVoiceCallOfThePcIsPlacedByTheHandsetAndEndedByAthOrChup.)
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lkapps.h"
#include "lkat.h"
#include "look_rig.h"

namespace {

using look_rig::V;

constexpr u16 MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND = 0x3413;

// The parser's indication: the APPI header's last octets, the number text in its 42 octets (zero
// behind it), the PC link's id.
V Outcall(const std::string& text, std::size_t field = LK_AT_DIAL_TEXT_SIZE) {
  V b(4, 0);
  b.insert(b.end(), text.begin(), text.end());
  if (b.size() < 4 + field) b.resize(4 + field, 0);
  if (field == LK_AT_DIAL_TEXT_SIZE) b.push_back(1);
  return b;
}

TEST(LookAtVoiceCall, ThePcsNumberIsDialledByTheCallApplication) {
  const std::string digits40(40, '7'), digits41(41, '7'), digits42(42, '7');
  struct Case {
    const char* what;
    V body;
    std::vector<std::pair<int, std::string>> dials;  // type of number and digits asked of the call application
  };
  const Case cases[] = {
      {"a national number", Outcall("1234"), {{0x81, "1234"}}},
      {"a leading '+' makes it international", Outcall("+4915112345"), {{0x91, "+4915112345"}}},
      {"a CLIR prefix is the call's choice, not dialled", Outcall("*31#0123"), {{0x81, "0123"}}},
      {"the CLIR modifiers are no digits", Outcall("0123I"), {{0x81, "0123"}}},
      {"40 digits are a number", Outcall(digits40), {{0x81, digits40}}},
      {"41 are not: nothing is cut, nothing dialled", Outcall(digits41), {}},
      {"nor 42", Outcall(digits42), {}},
      {"a letter of the dial string is no number", Outcall("12A4"), {}},
      {"no digit", Outcall("+"), {}},
      {"an empty text", Outcall(""), {}},
      {"a body shorter than its field ends with it", Outcall("5678", 4), {{0x81, "5678"}}},
      {"a body without a number", V(4, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      look_rig::TakeDials();
      look_rig::Arm(mcc_at_speech_outcall_ind);
      look_rig::Post(MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND, c.body);
      EXPECT_EQ(look_rig::TakeDials(), c.dials);
    });
  }
}

}  // namespace
