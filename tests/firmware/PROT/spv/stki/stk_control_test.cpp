// Call control and MO short-message control by the SIM (GSM 11.14 9): the envelopes the
// toolkit builds and the card's decisions, hand-encoded from GSM 11.14 (9.1, 9.2, 12) and
// GSM 04.08 10.5.4.7 (BCD numbers); then the whole path on the booted handset: the call
// supervisor's and the SMS supervisor's requests through the access process to a card that
// answers from its script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "l23cmr.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "stk_hex.h"
#include "stki.h"
#include "upv0fct.h"
#include "upv3bcd.h"

namespace {

using namespace acc_test;
using stk_test::hex;
using stk_test::nospace;

struct ProfileScope {
  ProfileScope() { std::memcpy(a_upv_TerminalProfile, a_stk_DefaultProfile, STK_PROFILE_SIZE); }
};

t_stk_ControlReq call_request(const char* number) {
  t_stk_ControlReq r{};
  r.v_Type = STK_CTRL_CALL;
  r.v_Cmd = 1;
  t_upv_PhoneNumberAndDtmf nd{};
  std::snprintf(nd.a_PhoneNumAndDtmf, sizeof nd.a_PhoneNumAndDtmf, "%s", number);
  std::memcpy(r.a_Data, &nd, sizeof nd);
  return r;
}
t_stk_ControlReq sms_request(const char* centre, const char* dest) {
  t_stk_ControlReq r{};
  r.v_Type = STK_CTRL_SMS;
  r.v_Cmd = 1;
  t_upv_ShortPhoneNumber a{}, b{};
  std::snprintf(a.a_PhoneNumber, sizeof a.a_PhoneNumber, "%s", centre);
  std::snprintf(b.a_PhoneNumber, sizeof b.a_PhoneNumber, "%s", dest);
  std::memcpy(r.a_Data, &a, sizeof a);
  std::memcpy(r.a_Data + STK_CTRL_DA_AT, &b, sizeof b);
  return r;
}
std::string call_number(const t_stk_ControlErr& e) {
  t_upv_PhoneNumberAndDtmf nd;
  std::memcpy(&nd, e.a_Data, sizeof nd);
  return std::string(nd.a_PhoneNumAndDtmf, strnlen(nd.a_PhoneNumAndDtmf, sizeof nd.a_PhoneNumAndDtmf));
}
std::string short_number(const t_stk_ControlErr& e, std::size_t at) {
  t_upv_ShortPhoneNumber n;
  std::memcpy(&n, e.a_Data + at, sizeof n);
  return std::string(n.a_PhoneNumber, strnlen(n.a_PhoneNumber, sizeof n.a_PhoneNumber));
}

// Location information: MCC 262, MNC 01, LAC 0x0001, cell 0x0002 (GSM 11.14 12.19).
const Bytes k_Location = hex("62 F2 10 00 01 00 02");

TEST(StkControl, EnvelopesOfACallAndOfAShortMessage) {
  ProfileScope p;
  struct Case {
    const char* what;
    t_stk_ControlReq req;
    bool location;
    std::string envelope;
  } cases[] = {
      // D4: device identities terminal -> SIM, address (unknown type, ISDN plan; BCD low
      // nibble first), location information.
      {"call", call_request("0123456789"), true,
       "D4 15 02 02 82 81 06 06 81 10 32 54 76 98 13 07 62 F2 10 00 01 00 02"},
      {"call with an odd digit count, no location", call_request("12345"), false,
       "D4 0A 02 02 82 81 06 04 81 21 43 F5"},
      // D5: RP destination (the centre, international), TP destination, location.
      {"short message", sms_request("+4917", "0123"), true,
       "D5 17 02 02 82 81 06 03 91 94 71 06 03 81 10 32 13 07 62 F2 10 00 01 00 02"},
  };
  for (const auto& c : cases) {
    u8 out[264] = {};
    const u16 n =
        stk32_2FillSimControl(&c.req, c.location ? k_Location.data() : nullptr, false, false, out, sizeof out);
    EXPECT_EQ(Bytes(out, out + n), hex(c.envelope)) << c.what;
  }
  t_stk_ControlReq unknown{};
  unknown.v_Type = 4;
  u8 out[264];
  EXPECT_EQ(stk32_2FillSimControl(&unknown, nullptr, false, false, out, sizeof out), 0u);
}

TEST(StkControl, TheCardsDecisions) {
  ProfileScope p;
  const t_stk_ControlReq call = call_request("0123456789"), sms = sms_request("+4917", "0123");
  struct Case {
    const char* what;
    const t_stk_ControlReq* req;
    std::string answer;  // the call-control result, its length, the objects
    u8 result;           // 0, 1, 2, 255 unusable
    u8 cause;            // in the record for the access process
    u8 type;
    std::string number;  // the call's number or the message's destination afterwards
    std::string alpha;
  } cases[] = {
      {"no answer data: allowed", &call, "", 0, 0, 0, "0123456789", ""},
      {"allowed", &call, "00 00", 0, 0, 0, "0123456789", ""},
      {"not allowed", &call, "01 00", 1, STK_CAUSE_NOT_ALLOWED, 0, "0123456789", ""},
      // Another number (unknown type: 1234567) and an alpha identifier "AB".
      {"number replaced, alpha identifier", &call, "02 0B 86 05 81 21 43 65 F7 85 02 41 42", 2, STK_CAUSE_MODIFIED, 0,
       "1234567", "AB"},
      // The SS string *#21# (BCD: * = A, # = B) in place of the call.
      {"turned into an SS string", &call, "02 06 89 04 FF BA 12 FB", 2, STK_CAUSE_MODIFIED, STK_CTRL_SS, "", ""},
      // An object the handset does not know: skipped without the comprehension flag.
      {"unknown object without the flag", &call, "02 07 7F 01 00 86 02 81 21", 2, STK_CAUSE_MODIFIED, 0, "12", ""},
      {"unknown object with the flag", &call, "02 07 FF 01 00 86 02 81 21", 255, STK_CAUSE_UNUSABLE, 0, "0123456789",
       ""},
      {"address past the answer", &call, "02 05 86 07 81 21 43", 255, STK_CAUSE_UNUSABLE, 0, "0123456789", ""},
      {"length field 0x82", &call, "02 82 00 02 86 00", 255, STK_CAUSE_UNUSABLE, 0, "0123456789", ""},
      {"result 3", &call, "03 00", 255, STK_CAUSE_UNUSABLE, 0, "0123456789", ""},
      // Two capability configuration parameters need the BC repeat indicator.
      {"two bearer sets without repeat indicator", &call, "02 0C 86 02 81 21 87 02 01 A0 87 02 01 A0", 255,
       STK_CAUSE_UNUSABLE, 0, "0123456789", ""},
      // Both addresses of a short message: centre +4917, destination 9876.
      {"message to other addresses", &sms, "02 0A 86 03 91 94 71 86 03 81 89 67", 2, STK_CAUSE_MODIFIED, STK_CTRL_SMS,
       "9876", ""},
      {"message modified with one address", &sms, "02 05 86 03 81 89 67", 255, STK_CAUSE_UNUSABLE, STK_CTRL_SMS, "0123",
       ""},
  };
  for (const auto& c : cases) {
    const Bytes a = hex(c.answer);
    t_stk_ControlErr e;
    bool changed = true;
    const u8 r = stk30_6SimControlReaction(a.data(), static_cast<u16>(a.size()), c.req, &e, &changed);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(e.v_Cause, c.cause) << c.what;
    EXPECT_EQ(e.v_CauseSelect, STK_CAUSE_SELECT_SIM) << c.what;
    EXPECT_EQ(e.v_RestrictionType, c.type) << c.what;
    EXPECT_EQ(changed, c.type != c.req->v_Type) << c.what;
    if (c.type == STK_CTRL_CALL) {
      EXPECT_EQ(call_number(e), c.number) << c.what;
    }
    if (c.type == STK_CTRL_SMS) {
      EXPECT_EQ(short_number(e, STK_CTRL_DA_AT), c.number) << c.what;
    }
    if (c.type == STK_CTRL_SS) {
      t_upv_SsString ss;
      std::memcpy(&ss, e.a_Data, sizeof ss);
      EXPECT_STREQ(ss.a_SsString, "*#21#") << c.what;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.s_AlphaId.a_Text)), c.alpha) << c.what;
    EXPECT_EQ(e.s_AlphaId.v_Presence, c.alpha.empty() ? 0 : 1) << c.what;
  }
}

// ---- The whole path on the booted handset ----------------------------------------------------
// EF SST of the supervisors' card with call control (service 28) and MO short-message control
// by the SIM (37) allocated and activated (GSM 11.11 10.3.7: octet 7 bits 7-6, octet 10 bits 1-0).
std::string controlling_card(const std::vector<std::string>& answers) {
  std::string p = with_data(pin_off(), "6f38", "ff3fff0c3f00c3f0300f0000f0");
  for (const auto& a : answers) p += "envelope-answer " + nospace(a) + "\n";
  return p;
}

struct Controlled : Boot {
  explicit Controlled(const std::vector<std::string>& answers) : Boot(controlling_card(answers)) {
    EXPECT_TRUE(ended());
    power_rig::record_process(PROCESS_CMR);
    v_acc_RegistrationState = 2;  // between the steps of simulated time
    rig().clear();
  }
  board::SimFiles& sim() { return card->card->files(); }
};

t_spc_AppiMoSetupReq setup_request(const char* number) {
  t_spc_AppiMoSetupReq r{};
  r.v_RestrictionCmd = 1;  // the SIM's control asked for
  r.s_CalledNumber.v_TonNpi = UPV_TON_NATIONAL_UNKNOWN;
  std::snprintf(r.s_CalledNumber.a_PhoneNumber, sizeof r.s_CalledNumber.a_PhoneNumber, "%s", number);
  r.v_CugIndex = 0xFFFF;
  r.v_ALSLineId = 255;
  return r;
}
template <typename T>
Bytes bytes_of(const T& r) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}
template <typename T>
T record_of(const Received& r) {
  T t{};
  if (r.full.size() > 4) std::memcpy(&t, r.full.data() + 4, std::min(sizeof t, r.full.size() - 4));
  return t;
}

TEST(StkControl, CallsControlledByTheCard) {
  struct Case {
    const char* what;
    std::string answer;  // the card's answer to the envelope: data, SW1 SW2
    bool set_up;         // the call goes to the network
    u8 cause;            // else the set-up error's cause (select 71)
    std::string number;  // the error's number
    std::string alpha;
  } cases[] = {
      {"allowed", "9000", true, 0, "", ""},
      {"allowed by the answer", "00 00 9F 02", true, 0, "", ""},
      // Status 6F 00: the card says nothing about the call; it goes as it is.
      {"technical problem", "6F00", true, 0, "", ""},
      {"not allowed", "01 00 9F 02", false, STK_CAUSE_NOT_ALLOWED, "0123456789", ""},
      {"number replaced with an alpha identifier", "02 0B 86 05 81 21 43 65 F7 85 02 41 42 9F 0D", false,
       STK_CAUSE_MODIFIED, "1234567", "AB"},
  };
  for (const auto& c : cases) {
    Controlled s({c.answer});
    s.appi_send(MMI, PROCESS_SPC, APPI_CALL_MO_SETUP_REQ, bytes_of(setup_request("0123456789")));
    s.rig().run_for(board::from_s(3));
    // The envelope: the number (GSM 04.08 BCD), then the location information.
    ASSERT_EQ(s.sim().envelopes().size(), 1u) << c.what;
    const Bytes& env = s.sim().envelopes()[0];
    ASSERT_EQ(env.size(), 23u) << c.what;
    EXPECT_EQ(Bytes(env.begin(), env.begin() + 16), hex("D4 15 02 02 82 81 06 06 81 10 32 54 76 98 13 07")) << c.what;
    EXPECT_EQ(s.to(PROCESS_CMR, CAPI_CALL_SETUP_REQ).size(), c.set_up ? 1u : 0u) << c.what;
    const auto err = s.to(MMI, APPI_CALL_MO_SETUP_ERR);
    ASSERT_EQ(err.size(), c.set_up ? 0u : 1u) << c.what;
    if (c.set_up) continue;
    const auto e = record_of<t_spc_AppiMoSetupErr>(err[0]);
    EXPECT_EQ(e.v_CauseSelect, STK_CAUSE_SELECT_SIM) << c.what;
    EXPECT_EQ(e.v_Cause, c.cause) << c.what;
    EXPECT_EQ(e.v_RestrictionType, 0) << c.what;
    EXPECT_STREQ(e.u_RestrictionData.s_CalledNumber.a_PhoneNumber, c.number.c_str()) << c.what;
    EXPECT_STREQ(reinterpret_cast<const char*>(e.s_AlphaId.a_Text), c.alpha.c_str()) << c.what;
  }
}

// A SUBMIT PDU behind the centre +123456 (GSM 03.40 9.2.2.2): TP-MR 0, to 1234, "1"; the
// request asks for the SIM's control.
Bytes pdu_request() {
  Bytes req(2 + SPM_PDU_SIZE, 0xFF);
  req[0] = 1, req[1] = CMR_SMS_BEARER_CS;
  const Bytes p = {0x0F, 0x04, 0x91, 0x21, 0x43, 0x65, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x01, 0x31};
  std::copy(p.begin(), p.end(), req.begin() + 2);
  return req;
}

// The card allows the message with other addresses (GSM 11.14 9.2, result 02): the message is not
// sent; the requester gets the error 'G' 12 with the message rebuilt on the card's addresses and
// the card's alpha identifier, and sends it again itself.
TEST(StkControl, AShortMessageTheCardReaddressesGoesBackToTheRequesterRebuilt) {
  // Centre +4917, destination 9876, alpha identifier "Hi".
  Controlled s({"02 0E 86 03 91 94 71 86 03 81 89 67 85 02 48 69 9F 10"});
  s.appi_send(MMI, PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, pdu_request());
  s.rig().run_for(board::from_s(3));
  // The centre +123456 and the destination 1234 of the request, then the location.
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  const Bytes& env = s.sim().envelopes()[0];
  ASSERT_EQ(env.size(), 26u);
  EXPECT_EQ(Bytes(env.begin(), env.begin() + 19), hex("D5 18 02 02 82 81 06 04 91 21 43 65 06 03 81 21 43 13 07"));
  EXPECT_TRUE(s.to(PROCESS_CMR, CAPI_SMS_TRANSMIT_REQ).empty()) << "nothing goes out from the supervisor";
  const auto err = s.to(MMI, APPI_SMS_SEND_MSG_PDU_ERR);
  ASSERT_EQ(err.size(), 1u);
  // Cause select 'G', cause 12, the bearer, then the rebuilt message: 14 octets, the new centre's
  // field (+4917: length 3, international), the SUBMIT: first octet, TP-MR, the destination 9876
  // (4 digits, unknown type), PID, DCS, "1".
  const Bytes e = appi(err[0], 3 + 15);
  EXPECT_EQ(Bytes(e.begin(), e.begin() + 3), (Bytes{0x47, 12, CMR_SMS_BEARER_CS}));
  EXPECT_EQ(Bytes(e.begin() + 3, e.end()), hex("0E 03 91 94 71 01 00 04 81 89 67 00 00 01 31"));
  t_spm_AppiSendMsgPduErr body{};
  std::memcpy(&body, err[0].full.data() + 4, std::min(sizeof body, err[0].full.size() - 4));
  EXPECT_EQ(body.s_AlphaId.v_Presence, 1);
  EXPECT_STREQ(body.s_AlphaId.a_Text, "Hi");
  const auto shown = s.to(MMI, APPI_STK_CONTROL_BY_SIM_IND);
  ASSERT_EQ(shown.size(), 1u);
  const auto ind = record_of<t_stk_AppiControlBySimInd>(shown[0]);
  EXPECT_EQ(ind.v_TypeOfCommand, 19);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ind.s_AlphaId.a_AlphaId), ind.s_AlphaId.v_Length), "Hi");
}

}  // namespace
