// Call set-up between the CAPI family and GSM 04.08: set-up requests become
// SETUP messages (bytes from GSM 04.08 / 04.80, the closed-user-group facility
// also decoded by tshark's gsm_a_dtap), and SETUP messages made by libosmogsm's
// encoders become set-up indications.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "l23cmr.h"
#include "tshark.h"

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/gsm/gsm48_ie.h>
#include <osmocom/gsm/mncc.h>
}

namespace {

using Bytes = std::vector<u8>;

// A set-up request with the given length-prefixed parameters, decoded.
struct Req {
  Bytes msg = Bytes(600, 0);
  T_capi_decode_table t{};
};
Req Request(const std::vector<std::pair<u8, Bytes>>& params) {
  Req r;
  std::vector<Bytes> store(11);
  t_guf_CapiValue v[11] = {};
  for (const auto& [i, b] : params) {
    store[i] = b;
    v[i] = {0, store[i].data(), static_cast<u16>(store[i].size())};
  }
  EXPECT_NE(guf3_5CapiBuildMsg(CAPI_CALL_SETUP_REQ, r.msg.data(), 600, v, 11), 0);
  EXPECT_TRUE(guf3_1CapiDecodeMsg(CAPI_CALL_SETUP_REQ, r.msg.data(), &r.t));
  return r;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The handset's speech bearer for codec priorities 1, 0 (dual rate, half rate
// preferred; speech versions 2 then 1), as length and value.
const Bytes kSpeech = {0x03, 0x40, 0x01, 0x80};
// A 9600 bit/s asynchronous data bearer capability value (GSM 04.08 10.5.4.5).
const Bytes kData = {0x07, 0xA1, 0xB8, 0x81, 0x21, 0x15, 0x63, 0x80};
// Called number 1234567, unknown type, ISDN plan.
const Bytes kCalled = {0x05, 0x81, 0x21, 0x43, 0x65, 0xF7};

struct SetupCase {
  const char* name;
  std::vector<std::pair<u8, Bytes>> params;
  Bytes setup;  // empty: refused
  Bytes saved;
};

TEST(CallSetup, RequestsBecomeSetupMessages) {
  const std::vector<SetupCase> cases = {
      {"speech_default_bearer",
       {{CMR_SETUP_CALLED_NUMBER, kCalled}},
       Cat({{0x23, 0x05, 0x04}, kSpeech, {0x5E}, kCalled}),
       kSpeech},
      {"given_bearer_line_2",
       {{CMR_SETUP_BEARER, {1, 0x01, 0xA0}}, {CMR_SETUP_CALLED_NUMBER, kCalled}, {CMR_SETUP_LINE, {1}}},
       Cat({{0x23, 0x05, 0x04, 0x01, 0xA6, 0x5E}, kCalled}),
       {0x01, 0xA6}},
      {"line_1_clears_capability_6",
       {{CMR_SETUP_BEARER, {1, 0x01, 0xA6}}, {CMR_SETUP_LINE, {0}}},
       {0x23, 0x05, 0x04, 0x01, 0xA0},
       {0x01, 0xA0}},
      {"two_bearers_repeat_indicator",
       {{CMR_SETUP_BEARER, Cat({{2, 0x01}, kData, {0x01, 0xA0}})}, {CMR_SETUP_CALLED_NUMBER, kCalled}},
       Cat({{0x23, 0x05, 0xD1, 0x04}, kData, {0x04, 0x01, 0xA0, 0x5E}, kCalled}),
       kData},
      {"cug_clir_subaddresses_compatibilities",
       {{CMR_SETUP_CUG, {0x03, 0x05}},
        {CMR_SETUP_CALLING_SUBADDRESS, {0x02, 0x80, 0x50}},
        {CMR_SETUP_CALLED_NUMBER, kCalled},
        {CMR_SETUP_CALLED_SUBADDRESS, {0x02, 0xA0, 0x51}},
        {CMR_SETUP_LLC, {1, 0x02, 0x88, 0x90}},
        {CMR_SETUP_HLC, {2, 0x03, 0x02, 0x91, 0x81, 0x02, 0x91, 0x84}},
        {CMR_SETUP_CLIR, {0xA1}}},
       Cat({{0x23, 0x05, 0x04},
            kSpeech,
            {0x1C, 0x11, 0xA1, 0x0F, 0x02, 0x01, 0x01, 0x02, 0x01, 0x78, 0x30, 0x07, 0x80, 0x01, 0x05, 0x81, 0x00, 0x82,
             0x00},
            {0x5D, 0x02, 0x80, 0x50, 0x5E},
            kCalled,
            {0x6D, 0x02, 0xA0, 0x51, 0x7C, 0x02, 0x88, 0x90, 0xD3, 0x7D, 0x02,
             0x91, 0x81, 0x7D, 0x02, 0x91, 0x84, 0x7F, 0x01, 0x00, 0xA1}}),
       kSpeech},
      {"cug_flags_only",
       {{CMR_SETUP_CUG, {0x02}}},
       Cat({{0x23, 0x05, 0x04},
            kSpeech,
            {0x1C, 0x0C, 0xA1, 0x0A, 0x02, 0x01, 0x01, 0x02, 0x01, 0x78, 0x30, 0x02, 0x82, 0x00, 0x7F, 0x01, 0x00}}),
       kSpeech},
      // Malformed requests are refused.
      {"bearer_count_3", {{CMR_SETUP_BEARER, {3, 0x01, 0xA0}}}, {}, {}},
      {"bearer_length_past_parameter", {{CMR_SETUP_BEARER, {1, 0x05, 0xA0}}}, {}, {}},
      {"bearer_bytes_left_over", {{CMR_SETUP_BEARER, {1, 0x01, 0xA0, 0x99}}}, {}, {}},
      {"called_length_mismatch", {{CMR_SETUP_CALLED_NUMBER, {0x09, 0x81, 0x21}}}, {}, {}},
      {"clir_not_an_ie", {{CMR_SETUP_CLIR, {0x33}}}, {}, {}},
      {"cug_index_too_big", {{CMR_SETUP_CUG, {0x00, 0x80, 0x00}}}, {}, {}},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    Req r = Request(c.params);
    u8 msg[251];
    u8 saved[16] = {};
    const u8 n = cmr09_buildSetupReq(&r.t, 2, kSpeech.data(), msg, sizeof msg, saved, sizeof saved);
    EXPECT_EQ(Bytes(msg, msg + n), c.setup);
    if (n != 0) {
      EXPECT_EQ(Bytes(saved, saved + 1 + saved[0]), c.saved);
    }
  }
  // Nothing is written past a message too small for the SETUP.
  Req r = Request({{CMR_SETUP_CALLED_NUMBER, kCalled}});
  u8 msg[12];
  std::memset(msg, 0xEE, sizeof msg);
  EXPECT_EQ(cmr09_buildSetupReq(&r.t, 2, kSpeech.data(), msg, 10, nullptr, 0), 0);
  EXPECT_EQ(msg[10], 0xEE);
  EXPECT_EQ(msg[11], 0xEE);
}

TEST(CallSetup, EmergencySetupCarriesTheSpeechBearerOnly) {
  u8 msg[32];
  const u8 n = cmr09_23BuildEmergencySetup(0, kSpeech.data(), msg, sizeof msg);
  EXPECT_EQ(Bytes(msg, msg + n), Cat({{0x03, 0x0E, 0x04}, kSpeech}));
}

TEST(CallSetup, DataCallsAreToldFromTheirBearers) {
  struct Row {
    const char* name;
    std::vector<std::pair<u8, Bytes>> params;
    bool data;
  };
  const Row rows[] = {
      {"data", {{CMR_SETUP_BEARER, Cat({{1}, kData})}}, true},
      {"speech", {{CMR_SETUP_BEARER, {1, 0x01, 0xA0}}}, false},
      {"line_2_speech", {{CMR_SETUP_BEARER, {1, 0x01, 0xA6}}}, false},
      // With two, both must be data.
      {"data_and_speech", {{CMR_SETUP_BEARER, Cat({{2, 0x01}, kData, {0x01, 0xA0}})}}, false},
      {"two_data", {{CMR_SETUP_BEARER, Cat({{2, 0x01}, kData, kData})}}, true},
      {"none", {}, false},
  };
  for (const Row& r : rows) {
    Req q = Request(r.params);
    EXPECT_EQ(cmr09_24IsDataCallReq(&q.t), r.data) << r.name;
  }
}

// tshark's gsm_a_dtap dissection of one message, as text.
std::string Dissect(const u8* msg, std::size_t n) {
  return tshark::dissect(std::vector<std::uint8_t>(msg, msg + n), "gsm_a_dtap");
}

TEST(CallSetup, TheClosedUserGroupFacilityDecodesWithTshark) {
  if (!tshark::present()) return;
  Req r = Request({{CMR_SETUP_CUG, {0x01, 0x01, 0x2C}}, {CMR_SETUP_CALLED_NUMBER, kCalled}, {CMR_SETUP_CLIR, {0xA2}}});
  u8 msg[251];
  const u8 n = cmr09_buildSetupReq(&r.t, 0, kSpeech.data(), msg, sizeof msg, nullptr, 0);
  ASSERT_NE(n, 0);
  const std::string text = Dissect(msg, n);
  for (const char* want : {"DTAP Call Control Message Type: Setup (0x05)", "localValue: forwardCUG-Info (120)",
                           "cug-Index: 300", "suppressPrefCUG", "Called Party BCD Number: 1234567",
                           "SS Version Indicator", "CLIR Invocation", "Information transfer capability: Speech"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("suppressOA"), std::string::npos);
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

// A disconnect request decoded from its CAPI parameters.
Req Disconnect(u8 cls, u8 value, u8 flag, const Bytes& number, const Bytes& sub) {
  Req r;
  const t_guf_CapiValue v[] = {{1, nullptr, 0},
                               {cls, nullptr, 0},
                               {value, nullptr, 0},
                               {flag, nullptr, 0},
                               {0, number.empty() ? nullptr : number.data(), static_cast<u16>(number.size())},
                               {0, sub.empty() ? nullptr : sub.data(), static_cast<u16>(sub.size())}};
  EXPECT_NE(guf3_5CapiBuildMsg(CAPI_CALL_DISCONNECT_REQ, r.msg.data(), 600, v, 6), 0);
  EXPECT_TRUE(guf3_1CapiDecodeMsg(CAPI_CALL_DISCONNECT_REQ, r.msg.data(), &r.t));
  return r;
}

TEST(CallSetup, DisconnectRequestsGiveTheCauseAndTheFacility) {
  const Bytes number = {0x91, 0x44, 0x77, 0x58, 0x10, 0x06, 0x50};
  struct Row {
    const char* name;
    u8 cls, value, flag;
    Bytes number, sub;
    bool confirmed;
    bool ok;
    u8 cause;
    Bytes ies;
  };
  const std::vector<Row> rows = {
      {"plain_cause", 0, 17, 0, {}, {}, false, true, 17, {}},
      {"deflection",
       0xA1,
       117,
       1,
       number,
       {0x50, 0x01},
       true,
       true,
       16,
       Cat({{0x1C, 0x17, 0xA1, 0x15, 0x02, 0x01, 0x01, 0x02, 0x01, 0x75, 0x30, 0x0D, 0x80, 0x07},
            number,
            {0x81, 0x02, 0x50, 0x01, 0x7F, 0x01, 0x00}})},
      {"deflection_outside_call_confirmed", 0xA1, 117, 1, number, {}, false, true, 16, {}},
      {"deflection_without_flag",
       0xA1,
       117,
       0,
       {},
       {},
       true,
       true,
       16,
       {0x1C, 0x08, 0xA1, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x75, 0x7F, 0x01, 0x00}},
      {"explicit_transfer",
       0xA1,
       126,
       0,
       {},
       {},
       false,
       true,
       16,
       {0x1C, 0x08, 0xA1, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x7E, 0x7F, 0x01, 0x00}},
      {"number_too_long", 0xA1, 117, 1, Bytes(21, 0x11), {}, true, false, 0, {}},
      {"number_missing", 0xA1, 117, 1, {}, {}, true, false, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Req q = Disconnect(r.cls, r.value, r.flag, r.number, r.sub);
    u8 ies[64];
    u8 n = 0xEE, cause = 0xEE;
    ASSERT_EQ(cmr09_27DisconnectReq(&q.t, r.confirmed, ies, sizeof ies, &n, &cause), r.ok);
    if (!r.ok) continue;
    EXPECT_EQ(cause, r.cause);
    EXPECT_EQ(Bytes(ies, ies + n), r.ies);
  }
  if (!tshark::present()) return;
  // The DISCONNECT of a deflection (cause 16 in LV form, then the IEs) as tshark reads it.
  Req q = Disconnect(0xA1, 117, 1, number, {});
  u8 msg[64] = {0x83, 0x25, 0x02, 0xE0, 0x90};
  u8 n = 0, cause = 0;
  ASSERT_TRUE(cmr09_27DisconnectReq(&q.t, true, msg + 5, sizeof msg - 5, &n, &cause));
  const std::string text = Dissect(msg, 5u + n);
  for (const char* want : {"DTAP Call Control Message Type: Disconnect (0x25)", "localValue: callDeflection (117)",
                           "deflectedToNumber", "SS Version Indicator"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST(CallSetup, InformationIndicationsOfLocalCauses) {
  struct Row {
    u8 code;
    bool listed;
    u8 cause;
  };
  for (const Row r : {Row{4, true, 3}, Row{5, true, 3}, Row{197, true, 7}, Row{174, true, 38}, Row{99, false, 0}}) {
    u8 info[CMR_INFO_CAUSE_SIZE];
    std::memset(info, 0xEE, sizeof info);
    ASSERT_EQ(cmr09_26InfoIndCauseInfo(r.code, info), r.listed) << int(r.code);
    if (r.listed) {
      EXPECT_EQ(Bytes(info, info + 8), (Bytes{0x41, r.cause, 0, 0, 0, 0, 0, 0})) << int(r.code);
    }
  }
}

// A network SETUP made by libosmogsm's encoders.
struct NetSetup {
  Bytes msg;
  Bytes bearer, calling, called;  // their encodings as values with lengths
};
Bytes Tail(struct msgb* m, std::size_t from) { return Bytes(m->data + from, m->data + msgb_length(m)); }

// transfer 6 (auxiliary speech, line 2) is not among the encoder's
// capabilities: the speech bearer is encoded, then its octet 3 is given
// information transfer capability 6 (GSM 04.08 10.5.4.5).
NetSetup MakeSetup(int transfer, bool with_signal) {
  NetSetup s;
  struct msgb* m = msgb_alloc(512, "setup");
  msgb_put_u8(m, 0x03);  // TI 0 allocated by the network, call control
  msgb_put_u8(m, 0x05);
  struct gsm_mncc_bearer_cap bc = {};
  bc.transfer = 0;
  bc.radio = 1;  // full rate only
  bc.speech_ver[0] = 0;
  bc.speech_ver[1] = -1;
  std::size_t at = msgb_length(m);
  gsm48_encode_bearer_cap(m, 0, &bc);
  if (transfer == 6) m->data[at + 2] = static_cast<u8>((m->data[at + 2] & 0xF8) | 6);
  s.bearer = Tail(m, at + 1);
  if (with_signal) gsm48_encode_signal(m, 1);  // ring back tone
  struct gsm_mncc_number calling = {};
  calling.type = 1;  // international
  calling.plan = 1;
  std::strcpy(calling.number, "447785016005");
  at = msgb_length(m);
  gsm48_encode_calling(m, &calling);
  s.calling = Tail(m, at + 1);
  struct gsm_mncc_number called = {};
  called.plan = 1;
  std::strcpy(called.number, "1002");
  at = msgb_length(m);
  gsm48_encode_called(m, &called);
  s.called = Tail(m, at + 1);
  s.msg = Tail(m, 0);
  msgb_free(m);
  return s;
}

struct Decoded {
  Bytes capi;
  T_capi_decode_table t;
  bool no_signal;
};
Decoded Indicate(Bytes msg, u8 bearers, bool data) {
  T_l3_message m{};
  std::memcpy(m.msg, msg.data(), msg.size());
  m.length = static_cast<u8>(msg.size());
  guf2_30DecodeL3Msg(m.msg, &m.length);
  EXPECT_LE(v_guf_CheckMsgResult, 1);
  Decoded d{Bytes(400, 0), {}, false};
  const u16 n = cmr09_25BldSetupInd(m.msg, m.length, 8, bearers, data, 22, d.capi.data(), 400, &d.no_signal);
  EXPECT_NE(n, 0);
  d.capi.resize(n);
  EXPECT_TRUE(guf3_1CapiDecodeMsg(CAPI_CALL_SETUP_IND, d.capi.data(), &d.t));
  return d;
}
Bytes ParamBytes(const Decoded& d, u8 i) {
  const u8* p = guf3_3CapiGetParameter(i, &d.t);
  if (p == nullptr) return {};
  return Bytes(p + 1, p + 1 + p[0]);
}

TEST(CallSetup, NetworkSetupsBecomeSetupIndications) {
  {
    const NetSetup s = MakeSetup(0, true);  // speech
    const Decoded d = Indicate(s.msg, 1, false);
    EXPECT_EQ(*guf3_3CapiGetParameter(0, &d.t), 8);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_BEARER), Cat({{1}, s.bearer}));
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_SIGNAL), (Bytes{0x01}));
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_CALLING_NUMBER), s.calling);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_CALLED_NUMBER), s.called);
    for (u8 i : {CMR_SETUP_IND_CALLING_SUBADDRESS, CMR_SETUP_IND_CALLED_SUBADDRESS, CMR_SETUP_IND_REDIRECTING_NUMBER,
                 CMR_SETUP_IND_REDIRECTING_SUBADDRESS, CMR_SETUP_IND_LLC, CMR_SETUP_IND_HLC})
      EXPECT_EQ(guf3_3CapiGetParameter(1 + i, &d.t), nullptr) << int(i);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_LINE), (Bytes{0}));
    EXPECT_FALSE(d.no_signal);
  }
  {
    // Line 2 (information transfer capability 6, GSM 04.08 "auxiliary speech"), no signal IE.
    const NetSetup s = MakeSetup(6, false);
    const Decoded d = Indicate(s.msg, 1, false);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_LINE), (Bytes{1}));
    EXPECT_EQ(guf3_3CapiGetParameter(1 + CMR_SETUP_IND_SIGNAL, &d.t), nullptr);
    EXPECT_TRUE(d.no_signal);
  }
  {
    // No bearer reported by the compatibility check (a single speech bearer): empty, line 0.
    const NetSetup s = MakeSetup(0, true);
    const Decoded d = Indicate(s.msg, 0, false);
    EXPECT_EQ(guf3_3CapiGetParameter(1 + CMR_SETUP_IND_BEARER, &d.t), nullptr);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_LINE), (Bytes{0}));
  }
  {
    // Two bearers behind a repeat indicator (circular, 1), a data call: no line.
    const Bytes msg = Cat({{0x03, 0x05, 0xD1, 0x04}, kData, {0x04, 0x01, 0xA0, 0x5E}, kCalled});
    const Decoded d = Indicate(msg, 2, true);
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_BEARER), Cat({{2, 1}, kData, {0x01, 0xA0}}));
    EXPECT_EQ(ParamBytes(d, 1 + CMR_SETUP_IND_CALLED_NUMBER), kCalled);
    EXPECT_EQ(guf3_3CapiGetParameter(1 + CMR_SETUP_IND_LINE, &d.t), nullptr);
  }
}

}  // namespace
