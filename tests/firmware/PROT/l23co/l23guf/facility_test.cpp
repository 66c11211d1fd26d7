// The GSM 04.80 facility component scanner: component kinds, accepted and
// refused codes, BER length forms, bounds and nesting; components made by
// libosmogsm's gsm0480 encoders as an independent source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "l23guf.h"

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/gsm/gsm0480.h>
}

namespace {

struct Scan {
  u8 result;
  u8 overall;
  std::vector<u8> capi;  // what was written into a_cm_formatbuf
};

// The component stays in place after the scan (the scanner points into it).
std::vector<u8> comp;
Scan ScanComp(const std::vector<u8>& c, u8 start = 0) {
  comp = c;
  comp.resize(comp.size() + 4, 0xEE);  // octets after the component must not be read as part of it
  std::memset(a_cm_formatbuf, 0xCC, sizeof a_cm_formatbuf);
  v_cm_facility_length = start;
  u8 overall = static_cast<u8>(comp.size() - 4);
  const u8 r = guf1_6Asn1ScanFacilityComponent(comp.data(), &overall, 0, 1);
  return {r, overall, std::vector<u8>(a_cm_formatbuf + start, a_cm_formatbuf + v_cm_facility_length)};
}

std::vector<u8> Bytes(struct msgb* m) {
  std::vector<u8> v(m->data, m->data + msgb_length(m));
  msgb_free(m);
  return v;
}

// Nested SEQUENCEs around an empty one, as the parameters of an invoke of notifySS.
std::vector<u8> DeepInvoke(int levels) {
  std::vector<u8> inner = {0x30, 0x00};
  for (int i = 1; i < levels; ++i) {
    std::vector<u8> w = {0x30, static_cast<u8>(inner.size())};
    w.insert(w.end(), inner.begin(), inner.end());
    inner = w;
  }
  std::vector<u8> c = {0x02, 0x01, 0x01, 0x02, 0x01, 0x10};
  c.insert(c.end(), inner.begin(), inner.end());
  std::vector<u8> comp = {0xA1, static_cast<u8>(c.size())};
  comp.insert(comp.end(), c.begin(), c.end());
  return comp;
}

struct Case {
  const char* name;
  std::vector<u8> comp;
  u8 result;
  u8 invoke_id;
  u8 code;
};

TEST(Facility, ComponentsScanToTheirResult) {
  std::vector<u8> long_form = {0xA1, 0x81, 0x8F, 0x02, 0x01, 0x07, 0x02, 0x01, 0x3C,
                               0x30, 0x81, 0x86, 0x04, 0x01, 0x0F, 0x04, 0x81, 0x80};
  long_form.resize(long_form.size() + 0x80, 0x31);
  const std::vector<Case> cases = {
      // invoke unstructuredSS-Notify (61) with its USSD arguments
      {"invoke",
       {0xA1, 0x0E, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3D, 0x30, 0x06, 0x04, 0x01, 0x0F, 0x04, 0x01, 0xAA},
       0xA2,
       1,
       61},
      // invoke with a linked identifier, getPassword (18)
      {"invoke_linked",
       {0xA1, 0x0C, 0x02, 0x01, 0x02, 0x80, 0x01, 0x01, 0x02, 0x01, 0x12, 0x0A, 0x01, 0x00},
       0xA2,
       2,
       18},
      // invoke of an operation the handset does not take (registerSS, 10)
      {"invoke_refused", {0xA1, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x0A}, 0x9D, 3, 10},
      // return result of interrogateSS (14), and one without result
      {"result", {0xA2, 0x0B, 0x02, 0x01, 0x04, 0x30, 0x06, 0x02, 0x01, 0x0E, 0x84, 0x01, 0x00}, 0x98, 4, 14},
      {"result_empty", {0xA2, 0x03, 0x02, 0x01, 0x05}, 0x98, 5, 0},
      // return result of an operation not listed (unstructuredSS-Request, 60)
      {"result_refused", {0xA2, 0x08, 0x02, 0x01, 0x06, 0x30, 0x03, 0x02, 0x01, 0x3C}, 0x9A, 6, 60},
      // return error: callBarred (13), and an error code outside the list (2)
      {"error", {0xA3, 0x06, 0x02, 0x01, 0x07, 0x02, 0x01, 0x0D}, 0x9E, 7, 13},
      {"error_refused", {0xA3, 0x06, 0x02, 0x01, 0x08, 0x02, 0x01, 0x02}, 0x9B, 8, 2},
      // reject: invoke problem 2 (mistyped parameter), a null invoke id, problem 9 not listed
      {"reject", {0xA4, 0x06, 0x02, 0x01, 0x09, 0x81, 0x01, 0x02}, 0x9E, 9, 2},
      {"reject_null_id", {0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x00}, 0x9E, 255, 0},
      {"reject_refused", {0xA4, 0x06, 0x02, 0x01, 0x0A, 0x82, 0x01, 0x09}, 0x9B, 10, 9},
      // long length form (one length octet): unstructuredSS-Request with 128 USSD octets
      {"long_form", long_form, 0xA2, 7, 60},
      // grammar errors
      {"two_length_octets", {0xA1, 0x82, 0x00, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D}, 0x9F, 0, 0},
      // a long form where the short one would do is still BER
      {"long_form_not_needed", {0xA1, 0x81, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D}, 0xA2, 3, 61},
      {"declared_past_end", {0xA1, 0x09, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D}, 0x9F, 0, 0},
      {"contents_shorter", {0xA1, 0x07, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D, 0x05}, 0x9F, 0, 0},
      {"inner_past_outer", {0xA1, 0x06, 0x02, 0x01, 0x03, 0x02, 0x05, 0x3D}, 0x9F, 0, 0},
      {"no_operation", {0xA1, 0x03, 0x02, 0x01, 0x03}, 0x9F, 0, 0},
      {"unknown_component", {0xA5, 0x03, 0x02, 0x01, 0x03}, 0x9F, 0, 0},
      {"indefinite_primitive", {0xA1, 0x08, 0x02, 0x80, 0x01, 0x00, 0x00, 0x02, 0x01, 0x3D}, 0x9F, 0, 0},
      {"empty", {}, 0x9F, 0, 0},
      {"nine_levels", DeepInvoke(8), 0xA2, 1, 16},
      {"ten_levels", DeepInvoke(9), 0x9F, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v_uaf_network_invoke_id = 0xEE;
    const Scan s = ScanComp(c.comp);
    EXPECT_EQ(s.result, c.result);
    if (c.result == 0x9F) {
      EXPECT_TRUE(s.capi.empty()) << "nothing written for a broken component";
      continue;
    }
    EXPECT_EQ(v_uaf_network_invoke_id, c.invoke_id);
    EXPECT_EQ(v_uaf_component_type, c.comp[0]);
    if (c.code != 0 || c.comp[0] != 0xA2) {
      EXPECT_EQ(ss_operation_or_error_value, c.code);
    }
  }
}

TEST(Facility, IndefiniteLengthsAreWalkedToTheirEndAndReportTheConsumedLength) {
  // invoke unstructuredSS-Notify with the component and its argument sequence indefinite
  const std::vector<u8> comp = {0xA1, 0x80, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3D, 0x30, 0x80,
                                0x04, 0x01, 0x0F, 0x04, 0x01, 0xAA, 0x00, 0x00, 0x00, 0x00};
  const Scan s = ScanComp(comp);
  EXPECT_EQ(s.result, 0xA2);
  EXPECT_EQ(s.overall, comp.size());
  EXPECT_EQ(ss_operation_or_error_value, 61);
  // A missing end-of-contents pair is a grammar error.
  const std::vector<u8> open(comp.begin(), comp.end() - 2);
  EXPECT_EQ(ScanComp(open).result, 0x9F);
}

TEST(Facility, WritesStopAtTheBufferEnd) {
  std::vector<u8> comp = {0xA1, 0x81, 0x8F, 0x02, 0x01, 0x07, 0x02, 0x01, 0x3C,
                          0x30, 0x81, 0x86, 0x04, 0x01, 0x0F, 0x04, 0x81, 0x80};
  comp.resize(comp.size() + 0x80, 0x31);
  // The 145 octets of its parameters no longer fit behind 120 already written.
  const Scan s = ScanComp(comp, 120);
  EXPECT_EQ(s.result, 0x9F);
  EXPECT_EQ(v_cm_facility_length, 120);
  for (u16 i = 120; i < GUF_FORMATBUF_SIZE; ++i) ASSERT_EQ(a_cm_formatbuf[i], 0xCC) << i;
  EXPECT_EQ(ScanComp(comp, 0).result, 0xA2);
}

TEST(Facility, ComponentsOfAnIndependentEncoderScanToTheirParameters) {
  // processUnstructuredSS-Request result carrying "Balance 10"
  {
    const std::vector<u8> c = Bytes(gsm0480_gen_ussd_resp_7bit(5, "Balance 10"));
    const Scan s = ScanComp(c);
    EXPECT_EQ(s.result, 0x98);
    EXPECT_EQ(v_uaf_network_invoke_id, 5);
    EXPECT_EQ(v_uaf_ss_operation_id, 59);
    // component tag, invoke id, operation code, then the USSD-Res sequence
    ASSERT_GE(s.capi.size(), 9u);
    EXPECT_EQ(std::vector<u8>(s.capi.begin(), s.capi.begin() + 7), (std::vector<u8>{1, 0xA2, 1, 5, 2, 0x02, 59}));
    ASSERT_NE(p_cm_facility_params_ptr, nullptr);
    EXPECT_EQ(p_cm_facility_params_ptr[0], 0x30);
    EXPECT_EQ(s.capi[7], v_cm_facility_params_length);
    EXPECT_EQ(s.capi.size(), 8u + v_cm_facility_params_length);
    EXPECT_EQ(std::memcmp(s.capi.data() + 8, p_cm_facility_params_ptr, v_cm_facility_params_length), 0);
  }
  // unstructuredSS-Notify (61) and unstructuredSS-Request (60) invokes, notifySS (16)
  struct Inv {
    int op;
    bool notify_ss;
  };
  for (const Inv i : {Inv{61, false}, Inv{60, false}, Inv{16, true}}) {
    SCOPED_TRACE(i.op);
    struct msgb* m = i.notify_ss ? gsm0480_create_notifySS("Hi") : gsm0480_create_unstructuredSS_Notify(1, "Hi");
    ASSERT_EQ(gsm0480_wrap_invoke(m, i.op, 0), 0);
    const std::vector<u8> c = Bytes(m);
    const Scan s = ScanComp(c);
    EXPECT_EQ(s.result, 0xA2);
    EXPECT_EQ(ss_operation_or_error_value, i.op);
    EXPECT_EQ(v_uaf_network_invoke_id, 0);
    ASSERT_NE(p_cm_facility_params_ptr, nullptr);
    EXPECT_EQ(p_cm_facility_params_ptr[0], 0x30);
  }
  // return error and reject
  EXPECT_EQ(ScanComp(Bytes(gsm0480_gen_return_error(3, 13))).result, 0x9E);
  EXPECT_EQ(ss_operation_or_error_value, 13);
  EXPECT_EQ(ScanComp(Bytes(gsm0480_gen_return_error(3, 99))).result, 0x9B);
  EXPECT_EQ(ScanComp(Bytes(gsm0480_gen_reject(4, 0x81, 2))).result, 0x9E);
  EXPECT_EQ(ScanComp(Bytes(gsm0480_gen_reject(-1, 0x80, 1))).result, 0x9E);
  EXPECT_EQ(v_uaf_network_invoke_id, 255);
}

TEST(Facility, RegisterMessageOfTheIndependentEncoderDecodesAndItsFacilityScans) {
  // A REGISTER (SS) carrying an unstructuredSS-Notify invoke, as a network sends it.
  std::vector<u8> msg = Bytes(gsm0480_create_ussd_notify(1, "Hi"));
  ASSERT_EQ(msg[1], 0x3B);
  T_l3_message m{};
  std::memcpy(m.msg, msg.data(), msg.size());
  m.length = static_cast<u8>(msg.size());
  guf2_30DecodeL3Msg(m.msg, &m.length);
  EXPECT_EQ(v_guf_CheckMsgResult, 0);
  ASSERT_TRUE(guf2_6IEPosition(1));  // the facility IE
  const u8 at = sdl_base_offset;
  EXPECT_EQ(m.msg[at], 0x1C);
  std::vector<u8> comp(m.msg + at + 2, m.msg + at + 2 + m.msg[at + 1]);
  const Scan s = ScanComp(comp);
  EXPECT_EQ(s.result, 0xA2);
  EXPECT_EQ(ss_operation_or_error_value, 61);
}

}  // namespace
