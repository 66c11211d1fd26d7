// Call-control messages and facility components that the handset sends:
// the speech bearer capability read back by libosmogsm's GSM 04.08 decoder,
// messages and components dissected by tshark (gsm_a_dtap, gsm_ss), the USSD
// invoke also read by libosmogsm's GSM 04.80 decoder, the compatibility of a
// received SETUP and MODIFY, and the limits a request's strings are checked
// against before anything is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error_probe.h"
#include "l23cc.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/gsm0480.h>
#include <osmocom/gsm/gsm48_ie.h>
#include <osmocom/gsm/mncc.h>
}

namespace {

using Bytes = std::vector<u8>;

// tshark's gsm_a_dtap dissection of one layer-3 message, as text.
std::string Dissect(const u8* msg, std::size_t n) {
  // The message is copied into a vector of exactly n octets, so tshark sees no spare buffer behind
  // it. An IE whose length runs past the end then shows up as "Malformed", which the callers
  // search for.
  return tshark::dissect(std::vector<std::uint8_t>(msg, msg + n), "gsm_a_dtap");
}

// The handset's facility builders leave the component right-aligned: it ends at the last octet of
// a_cm_formatbuf and v_cm_facility_length tells where it starts. With a length of 20, the last 20
// octets are taken. The result is a copy, so it stays valid when the next component is built in
// the same buffer.
Bytes Component() {
  return Bytes(a_cm_formatbuf + GUF_FORMATBUF_SIZE - v_cm_facility_length, a_cm_formatbuf + GUF_FORMATBUF_SIZE);
}

// A REGISTER (GSM 04.80, TI 1 from the handset) carrying the built component.
Bytes Register(const Bytes& comp) {
  // 0x1B is TI 1 in the high nibble and protocol discriminator 11 (supplementary services) in the
  // low one; 0x3B is REGISTER and 0x1C the facility IE. The length is a single octet, so the
  // component may have at most 255 octets.
  Bytes m = {0x1B, 0x3B, 0x1C, static_cast<u8>(comp.size())};
  m.insert(m.end(), comp.begin(), comp.end());
  // The SS version indicator follows the facility: tag 0x7F, one octet, value 0.
  m.insert(m.end(), {0x7F, 0x01, 0x00});
  return m;
}

// A decoded CAPI request with the given parameters (one-octet ones as numbers).
struct Req {
  // The size must match the 600 that Decode passes to the builder. The parameter pointers got from
  // t lead into this buffer, so msg must neither be resized nor released while t is in use.
  Bytes msg = Bytes(600, 0);
  T_capi_decode_table t{};
  std::vector<Bytes> store;
};
// Builds a real CAPI message and decodes it again, so the facility builders get their table from
// the same path as a received request. It returns void because the ASSERT macros need that; a
// failed one leaves only this function, not the calling test.
void Decode(Req& r, u16 op, const std::vector<std::pair<u32, Bytes>>& params) {
  // Sized before the loop so that the pointers put into v stay valid until the message is built.
  r.store.resize(params.size());
  std::vector<t_guf_CapiValue> v(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    r.store[i] = params[i].second;
    // A one-octet parameter takes its value from the number, a length-prefixed one from the
    // octets. Empty octets become a null pointer with length 0, which encodes the parameter as
    // absent: {0, {0x0F}} gives one octet, {0, {}} none.
    v[i] = {params[i].first, r.store[i].empty() ? nullptr : r.store[i].data(), static_cast<u16>(r.store[i].size())};
  }
  ASSERT_NE(guf3_5CapiBuildMsg(op, r.msg.data(), 600, v.data(), static_cast<u8>(v.size())), 0);
  ASSERT_TRUE(guf3_1CapiDecodeMsg(op, r.msg.data(), &r.t));
}
// CAPI_SS_FACILITY_REQ: unread, operation, ss-code, basic service, number,
// subaddress, no-reply time, dcs, string.
void SsReq(Req& r, u8 op, const Bytes& code, const Bytes& bs, const Bytes& num, const Bytes& dcs, const Bytes& str,
           const Bytes& time = {}) {
  // The list is positional and must keep the order of the request's nine parameters, two of one
  // octet and seven length-prefixed. The subaddress is left absent.
  Decode(r, CAPI_SS_FACILITY_REQ,
         {{0, {}}, {op, {}}, {0, code}, {0, bs}, {0, num}, {0, {}}, {0, time}, {0, dcs}, {0, str}});
}

// ---- Speech bearer capability ---------------------------------------------------------------

TEST(CcBearer, CodecListGivesTheRadioChannelRequirementAndSpeechVersions) {
  const struct {
    T_hee_CodecPriorityStr list;
    bool line2;
    Bytes want;  // length, octet 3, octets 3a
    int rcr;     // libosmogsm's radio channel requirement
    int itc;
    std::vector<int> versions;
  } cases[] = {
      {{1, 0, 9, 9}, false, {0x03, 0x40, 0x01, 0x80}, 2, GSM48_BCAP_ITCAP_SPEECH, {1, 0}},
      {{0, 9, 9, 9}, false, {0x02, 0x20, 0x80}, 1, GSM48_BCAP_ITCAP_SPEECH, {0}},
      {{9, 0, 1, 9}, false, {0x01, 0xA0}, 1, GSM48_BCAP_ITCAP_SPEECH, {}},
      {{0, 1, 9, 9}, false, {0x03, 0x60, 0x00, 0x81}, 3, GSM48_BCAP_ITCAP_SPEECH, {0, 1}},
      {{0, 9, 9, 9}, true, {0x02, 0x26, 0x80}, 1, 6, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want[1]);
    // The codec list is not an argument: cmr09_FillBearerIE reads this global, so it has to be set
    // before the call.
    s_hee_CodecPriorityStr = c.list;
    u8 ie[8] = {};
    const u8 n = cmr09_FillBearerIE(ie, 0, 0, c.line2);
    ASSERT_EQ(n, c.want.size());
    EXPECT_EQ(Bytes(ie, ie + n), c.want);
    gsm_mncc_bearer_cap bc{};
    ASSERT_EQ(gsm48_decode_bearer_cap(&bc, ie), 0);
    EXPECT_EQ(bc.radio, c.rcr);
    EXPECT_EQ(bc.transfer, c.itc);
    for (std::size_t i = 0; i < c.versions.size(); ++i) EXPECT_EQ(bc.speech_ver[i], c.versions[i]);
    // libosmogsm ends its version list with -1, so this proves that no version beyond the expected
    // ones was read.
    if (!c.versions.empty()) {
      EXPECT_EQ(bc.speech_ver[c.versions.size()], -1);
    }
  }
  // The list is shared by the whole test process; full rate alone is left for the tests that run
  // later.
  s_hee_CodecPriorityStr = {0, 9, 9, 9};
}

TEST(CcBearer, ACodecWithoutSpeechVersionIsReported) {
  ErrorProbe probe;
  s_hee_CodecPriorityStr = {3, 9, 9, 9};
  u8 ie[8] = {};
  cmr09_FillBearerIE(ie, 0, 0, false);
  EXPECT_TRUE(probe.Reported());
  s_hee_CodecPriorityStr = {0, 9, 9, 9};
}

// ---- Messages --------------------------------------------------------------------------------

TEST(CcMessages, StatusCarriesCauseCallStateAndAuxiliaryStates) {
  T_cc_MsgFacts f{};
  f.v_Ti = 8 | 2;  // mobile-terminated call, TI 2
  f.v_CallState = 10;
  f.v_HoldAux = 2;  // call held
  // The cause travels in shared state, not in T_cc_MsgFacts, so it has to be set before the
  // message is built.
  cmr10_07SetCause(30);
  u8 msg[64];
  u8 n = cmr10_BuildCcMsg(61, &f, msg, sizeof msg);
  // 0xA3 is TI 10 with discriminator 3, and 0x3D is 61. The cause is in LV form: 2 octets, 0xE0,
  // then 0x80 | 30 = 0x9E. 0xCA is 0xC0 | state 10. The auxiliary states end in 0x80 | (2 << 2) =
  // 0x88.
  EXPECT_EQ(Bytes(msg, msg + n), (Bytes{0xA3, 0x3D, 0x02, 0xE0, 0x9E, 0xCA, 0x24, 0x01, 0x88}));
  if (tshark::present()) {
    const std::string text = Dissect(msg, n);
    for (const char* want :
         {"Status (0x3d)", "Response to STATUS ENQUIRY", "U10/N10 - active (10)", "Auxiliary States", "Call held"})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  }
  // Neither auxiliary state set: no auxiliary-states IE.
  f.v_HoldAux = 0;
  // The cause is not set again, yet 0x9E is expected once more: building a message does not
  // consume it.
  n = cmr10_BuildCcMsg(61, &f, msg, sizeof msg);
  EXPECT_EQ(Bytes(msg, msg + n), (Bytes{0xA3, 0x3D, 0x02, 0xE0, 0x9E, 0xCA}));
}

TEST(CcMessages, TheDiagnosticIsCutAtTwentyEightOctets) {
  // Each octet carries its own index, so the value at the end of the diagnostic shows which octets
  // were kept.
  for (u8 i = 0; i < 40; ++i) cmr10_01CreDiagnosticField(i);
  cmr10_07SetCause(96);
  T_cc_MsgFacts f{};
  u8 msg[64];
  const u8 n = cmr10_BuildCcMsg(45, &f, msg, sizeof msg);  // RELEASE
  // Two header octets, then the cause IE's tag, length, location and value, then 28 diagnostic
  // octets. The IE length counts the location and value too, hence 30.
  ASSERT_EQ(n, 2 + 4 + 28);
  EXPECT_EQ(msg[2], 0x08);
  EXPECT_EQ(msg[3], 2 + 28);
  EXPECT_EQ(msg[5], 0x80 | 96);
  // The 28th octet fed in is the last one kept, so the excess is dropped from the end and not from
  // the start.
  EXPECT_EQ(msg[6 + 27], 27);
  EXPECT_EQ(v_cm_act_diag_counter, 0);  // cleared once written
  if (tshark::present()) {
    const std::string text = Dissect(msg, n);
    EXPECT_NE(text.find("Invalid mandatory information"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  }
}

TEST(CcMessages, RouterReleaseCompleteAndStartDtmf) {
  T_cc_MsgFacts f{};
  f.v_Ti = 8 | 3;
  cmr10_07SetCause(81);
  u8 msg[16];
  u8 n = cmr10_BuildCcMsg(43, &f, msg, sizeof msg);
  // Code 43 is not the message type on the air: it is built as RELEASE COMPLETE, 0x2A, whereas the
  // other codes used in these tests equal their message type. The cause octet is 0x80 | 81 = 0xD1.
  EXPECT_EQ(Bytes(msg, msg + n), (Bytes{0xB3, 0x2A, 0x08, 0x02, 0xE0, 0xD1}));
  f.v_Ti = 0;
  f.v_Digit = '5';
  n = cmr10_BuildCcMsg(53, &f, msg, sizeof msg);
  EXPECT_EQ(Bytes(msg, msg + n), (Bytes{0x03, 0x35, 0x2C, '5'}));
  // A message that does not fit is not built.
  cmr10_07SetCause(81);
  // With its cause this message takes 6 octets, so a buffer of 4 must give length 0.
  EXPECT_EQ(cmr10_BuildCcMsg(42, &f, msg, 4), 0);
}

TEST(CcMessages, SetupWithFacsimileIsIncompatibleAndModifyToDataIsRejected) {
  const Bytes fax = {0x03, 0xA3, 0x88, 0x20};  // ITC 3 (facsimile group 3)
  // The pointer is to the IE's length octet. The transfer capability is in the low three bits of
  // octet 3: 0xA3 gives 3, while 0x20 below gives 0, speech.
  EXPECT_FALSE(cmr08_02CheckBearer(fax.data()));
  EXPECT_EQ(v_cm_cause_oct4_cause_value, 88);
  const Bytes speech = {0x02, 0x20, 0x80};
  EXPECT_TRUE(cmr08_02CheckBearer(speech.data()));

  // The MODIFY REJECT below must carry exactly one diagnostic octet, so the count has to start at
  // zero.
  v_cm_act_diag_counter = 0;
  const Bytes data = {0x07, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};  // ITC 1: unrestricted digital
  u8 saved[20] = {};
  EXPECT_FALSE(cmr08_25CheckCompModify(data.data(), saved));
  // The check fills saved with a bearer capability in LV form: one octet, 0xA0, which is speech,
  // and not the refused data capability.
  EXPECT_EQ(saved[0], 1);
  EXPECT_EQ(saved[1], 0xA0);
  T_cc_MsgFacts f{};
  f.p_SavedBearer = saved;
  u8 msg[32];
  const u8 n = cmr10_BuildCcMsg(19, &f, msg, sizeof msg);  // MODIFY REJECT
  // The mandatory bearer capability comes first (01 A0), then the cause with length 3: location,
  // value 58 and the diagnostic 0x04, the identifier of the bearer capability IE.
  EXPECT_EQ(Bytes(msg, msg + n), (Bytes{0x03, 0x13, 0x01, 0xA0, 0x03, 0xE0, 0x80 | 58, 0x04}));
  if (tshark::present()) {
    const std::string text = Dissect(msg, n);
    EXPECT_NE(text.find("Bearer capability not presently available"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  }
  EXPECT_TRUE(cmr08_25CheckCompModify(speech.data(), saved));
}

// ---- Facility components -----------------------------------------------------------------------

TEST(CcFacility, UssdRequestIsReadByLibosmogsmAndTshark) {
  Req r;
  const std::string text = "*100#";
  // The string as GSM 7-bit packed octets (GSM 03.38), dcs 0x0F.
  const Bytes packed = {0xAA, 0x18, 0x0C, 0x36, 0x02};
  SsReq(r, 59, {}, {}, {}, {0x0F}, packed);
  ASSERT_EQ(cmr08_17FillFacGsm(59, &r.t), 0);
  const Bytes comp = Component();
  // The lengths nest: 0x0A covers the dcs (3 octets) and the string (7); 0x12 = 18 adds the
  // sequence header (2), the invoke ID (3) and the operation code (3). In the packed text, '*'
  // (0x2A) takes the lowest bit of '1' as its top bit, giving 0xAA.
  EXPECT_EQ(comp, (Bytes{0xA1, 0x12, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3B, 0x30, 0x0A,
                         0x04, 0x01, 0x0F, 0x04, 0x05, 0xAA, 0x18, 0x0C, 0x36, 0x02}));
  Bytes reg = Register(comp);
  ss_request req{};
  // The libosmogsm decoder wants a whole layer-3 message, hence the REGISTER wrapper; it returns 1
  // on success.
  ASSERT_EQ(gsm0480_decode_ss_request(reinterpret_cast<gsm48_hdr*>(reg.data()), reg.size(), &req), 1);
  EXPECT_EQ(req.opcode, 59);
  EXPECT_EQ(req.invoke_id, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(req.ussd_text), text.c_str());
  if (tshark::present()) {
    const std::string d = Dissect(reg.data(), reg.size());
    for (const char* want : {"processUnstructuredSS-Request", "USSD String: *100#"})
      EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
}

TEST(CcFacility, InvokesOfTheHandsetAreDissectedByTshark) {
  // Without tshark this test passes with nothing checked.
  if (!tshark::present()) return;
  const Bytes number = {0x91, 0x21, 0x43, 0x65};  // international, 123456
  struct Case {
    const char* name;
    std::function<void(Req&)> make;
    u8 op;
    std::vector<const char*> want;
  };
  const std::vector<Case> cases = {
      {"registerSS",
       [&](Req& r) {
         SsReq(r, 10, {0x21}, {0, 0x11}, number, {}, {}, {20});
       },
       10,
       {"registerSS (10)", "ss-Code: cfu", "forwardedToNumber", "noReplyConditionTime: 20"}},
      {"interrogateSS",
       [&](Req& r) { SsReq(r, 14, {0x11}, {}, {}, {}, {}); },
       14,
       {"interrogateSS (14)", "ss-Code: clip"}},
      {"forwardCUG-Info",
       [&](Req& r) {
         // The second parameter is the closed user group: a flags octet, then the index with its
         // high octet first, 0x012C = 300. Flags 0x03 set both suppressions expected in the
         // dissection.
         Decode(r, CAPI_CALL_SETUP_REQ,
                {{0, {}},
                 {0, {0x03, 0x01, 0x2C}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}},
                 {0, {}}});
       },
       120,
       {"forwardCUG-Info (120)", "cug-Index: 300", "suppressPrefCUG", "suppressOA"}},
      {"callDeflection",
       [&](Req& r) {
         // The octets 0xA1 and 117 name an invoke of callDeflection inside the disconnect request;
         // the number is the fifth parameter and the subaddress is absent.
         Decode(r, CAPI_CALL_DISCONNECT_REQ, {{1, {}}, {0xA1, {}}, {117, {}}, {1, {}}, {0, number}, {0, {}}});
       },
       117,
       {"callDeflection (117)", "deflectedToNumber"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Req r;
    c.make(r);
    // The operation is passed beside the request, since a set-up request has no parameter that
    // names one.
    ASSERT_EQ(cmr08_17FillFacGsm(c.op, &r.t), 0);
    const Bytes reg = Register(Component());
    const std::string d = Dissect(reg.data(), reg.size());
    for (const char* want : c.want) EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
}

TEST(CcFacility, ResultsErrorsAndRejectsToTheNetwork) {
  // getPassword answered with the password (return result, the network's invoke ID).
  Req r;
  Decode(r, CAPI_SS_FACILITY_RSP, {{0xA2, {}}, {18, {}}, {0, {}}, {0, {}}, {0, {'1', '2', '3', '4'}}});
  ASSERT_EQ(cmr08_18FillFacRsp(18, 5, &r.t), 0);
  // The 5 passed in comes back as the invoke ID. The inner length 9 covers the operation code (3)
  // and the password as a numeric string (tag 0x12, 4 digits); the outer 14 adds the invoke ID and
  // the sequence header.
  EXPECT_EQ(Component(),
            (Bytes{0xA2, 0x0E, 0x02, 0x01, 0x05, 0x30, 0x09, 0x02, 0x01, 0x12, 0x12, 0x04, '1', '2', '3', '4'}));
  if (tshark::present()) {
    const Bytes fac = [] {
      // The TI flag is set (0x9B, not 0x1B as in Register) because the network opened this
      // transaction.
      Bytes m = {0x9B, 0x3A, v_cm_facility_length};  // FACILITY (facility IE in LV form), network's TI 1
      const Bytes c = Component();
      m.insert(m.end(), c.begin(), c.end());
      return m;
    }();
    const std::string d = Dissect(fac.data(), fac.size());
    for (const char* want : {"getPassword (18)", "currentPassword: 1234"})
      EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
  // ussd-Busy (72) and the rejects of GSM 04.80 3.6.1.
  const struct {
    // With id 255 the reject carries a NULL (05 00) in place of an invoke ID. Code 159 gives the
    // NULL as well, although its id is 4.
    u8 code, id;
    Bytes want;
  } ends[] = {
      {153, 4, {0xA3, 0x06, 0x02, 0x01, 0x04, 0x02, 0x01, 0x48}},
      {154, 4, {0xA4, 0x06, 0x02, 0x01, 0x04, 0x82, 0x01, 0x01}},
      {156, 255, {0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x01}},
      {159, 4, {0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02}},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.code);
    ASSERT_EQ(cmr08_19FillFacEnd(e.code, e.id, 0), 0);
    EXPECT_EQ(Component(), e.want);
  }
}

TEST(CcFacility, StringsPastTheLimitsAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    u8 op;
    Bytes num, str;
  } cases[] = {
      {"USSD string of 161 octets", 59, {}, Bytes(161, 0x41)},
      {"forwarded-to number of 21 octets", 10, Bytes(21, 0x11), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole buffer is filled with a pattern, so that even a partial component written before
    // the refusal would be noticed, wherever it lies.
    std::memset(a_cm_formatbuf, 0x5A, GUF_FORMATBUF_SIZE);
    v_cm_facility_length = 0;
    Req r;
    SsReq(r, c.op, {0x21}, {}, c.num, {0x0F}, c.str);
    EXPECT_EQ(cmr08_17FillFacGsm(c.op, &r.t), CMR_LOCAL_BAD_REQUEST);
    EXPECT_EQ(v_cm_facility_length, 0);
    for (u16 i = 0; i < GUF_FORMATBUF_SIZE; ++i) ASSERT_EQ(a_cm_formatbuf[i], 0x5A) << i;
  }
  // The longest USSD string allowed is built, with a two-octet length form.
  Req r;
  SsReq(r, 59, {}, {}, {}, {0x0F}, Bytes(160, 0x41));
  ASSERT_EQ(cmr08_17FillFacGsm(59, &r.t), 0);
  const Bytes comp = Component();
  EXPECT_EQ(comp[0], 0xA1);
  // 0x81 says that one length octet follows. The short form ends at 127 and the string alone has
  // 160 octets, so tag, 0x81 and length make the 3 octets of header counted below.
  EXPECT_EQ(comp[1], 0x81);
  EXPECT_EQ(comp.size(), 3u + comp[2]);
}

}  // namespace

namespace {

// The answer depends on whether the faulty IE is mandatory. The same wrong progress indicator is
// ignored in CALL PROCEEDING but gives STATUS in PROGRESS, and a cause that is too short does no
// harm in RELEASE COMPLETE, where it is optional.
TEST(CcCheck, MandatoryErrorsGiveTheAnswerOfGsm0408Clause85) {
  const struct {
    const char* name;
    Bytes msg;
    u8 action;
  } cases[] = {
      {"DISCONNECT with its cause", {0x03, 0x25, 0x02, 0xE0, 0x90}, CC_CHECK_USABLE},
      {"DISCONNECT without cause", {0x03, 0x25}, CC_CHECK_CAUSE_96},
      {"CONNECT ACKNOWLEDGE", {0x03, 0x0F}, CC_CHECK_USABLE},
      // An optional IE with wrong contents is ignored (GSM 04.08 8.8).
      {"CALL PROCEEDING with a bad progress indicator", {0x83, 0x02, 0x1E, 0x02, 0x00, 0x00}, CC_CHECK_USABLE},
      // The mandatory progress indicator of PROGRESS with wrong contents.
      {"PROGRESS with a bad progress indicator", {0x83, 0x03, 0x02, 0x00, 0x00}, CC_CHECK_STATUS},
      {"RELEASE COMPLETE with a one-octet cause", {0x03, 0x2A, 0x08, 0x01, 0xE0}, CC_CHECK_USABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u8 m[251] = {};
    std::memcpy(m, c.msg.data(), c.msg.size());
    u8 len = static_cast<u8>(c.msg.size());
    EXPECT_EQ(cc24_52CheckMsg(m, &len), c.action);
    // The length is passed by address and the check may shorten the message, so only growth is an
    // error.
    EXPECT_LE(len, c.msg.size());
    if (c.action != CC_CHECK_USABLE) {
      EXPECT_EQ(v_cm_cause_oct4_cause_value, 96);
    }
  }
}

}  // namespace
