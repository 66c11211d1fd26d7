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
#include <osmocom/gsm/gsm_utils.h>
}

namespace {

struct Scan {
  u8 result;
  u8 overall;
  std::vector<u8> capi;  // what was written into a_cm_formatbuf
};

// The component stays in place after the scan (the scanner points into it).
std::vector<u8> comp;
Scan ScanComp(const std::vector<u8>& c, u8 start = 0, u8 msg_type = 0) {
  comp = c;
  comp.resize(comp.size() + 4, 0xEE);  // octets after the component must not be read as part of it
  std::memset(a_cm_formatbuf, 0xCC, sizeof a_cm_formatbuf);
  v_cm_facility_length = start;
  u8 overall = static_cast<u8>(comp.size() - 4);
  const u8 r = guf1_6Asn1ScanFacilityComponent(comp.data(), &overall, msg_type, 1);
  return {r, overall, std::vector<u8>(a_cm_formatbuf + start, a_cm_formatbuf + v_cm_facility_length)};
}

// A text in the GSM 7-bit default alphabet packed as USSD strings are (GSM 03.38).
std::vector<u8> Packed(const char* text) {
  std::uint8_t out[200];
  int octets = 0;
  gsm_7bit_encode_n_ussd(out, sizeof out, text, &octets);
  return std::vector<u8>(out, out + octets);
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
  std::vector<u8> ussd_161 = {0xA1, 0x81, 0xB0, 0x02, 0x01, 0x07, 0x02, 0x01, 0x3C,
                              0x30, 0x81, 0xA7, 0x04, 0x01, 0x0F, 0x04, 0x81, 0xA1};
  ussd_161.resize(ussd_161.size() + 0xA1, 0x31);
  std::vector<Case> cases = {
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
      // return result of interrogateSS (14) with ss-Status [0], and one without result
      {"result", {0xA2, 0x0B, 0x02, 0x01, 0x04, 0x30, 0x06, 0x02, 0x01, 0x0E, 0x80, 0x01, 0x00}, 0x98, 4, 14},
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
      // a long form where the short one would do is still BER (forwardCheckSS-Indication, no argument)
      {"long_form_not_needed", {0xA1, 0x81, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x26}, 0xA2, 3, 38},
      // an invoke of unstructuredSS-Notify lacking its mandatory argument, an argument of the wrong type
      {"argument_missing", {0xA1, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D}, 0x9F, 0, 0},
      {"argument_mistyped", {0xA1, 0x09, 0x02, 0x01, 0x03, 0x02, 0x01, 0x3D, 0x04, 0x01, 0x0F}, 0x9F, 0, 0},
      // the USSD string passes its 160 octets, a guidance info outside 0..6, an element out of order
      {"ussd_161", {}, 0x9F, 0, 0},
      {"guidance_7", {0xA1, 0x09, 0x02, 0x01, 0x02, 0x02, 0x01, 0x12, 0x0A, 0x01, 0x07}, 0x9F, 0, 0},
      {"out_of_order",
       {0xA1, 0x0E, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3C, 0x30, 0x06, 0x80, 0x01, 0x91, 0x04, 0x01, 0x0F},
       0x9F,
       0,
       0},
      // arguments to a code that takes none (callDeflection's result)
      {"result_params_not_taken",
       {0xA2, 0x0B, 0x02, 0x01, 0x04, 0x30, 0x06, 0x02, 0x01, 0x75, 0x80, 0x01, 0x00},
       0x9F,
       0,
       0},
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
  for (Case& c : cases)
    if (std::string(c.name) == "ussd_161") c.comp = ussd_161;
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

// Components encoded from the ASN.1 of GSM 04.80 / 09.02 and the CAPI list
// each lays out as (the families' positions, l23guf.h).
struct LayoutCase {
  const char* name;
  u8 msg_type;
  std::vector<u8> comp;
  u8 result;
  std::vector<u8> capi;
};

std::vector<u8> Zeros(std::size_t n) { return std::vector<u8>(n, 0); }
std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(Facility, OperationsAreLaidOutAsTheirCapiParameterLists) {
  const std::vector<u8> ftn = {0x91, 0x44, 0x77, 0x58, 0x10, 0x06, 0x50};  // international, E.164
  const std::vector<LayoutCase> cases = {
      {"interrogate_forwarding_features", 0,
       Cat({{0xA2, 0x1E, 0x02, 0x01, 0x01, 0x30, 0x19, 0x02, 0x01, 0x0E, 0xA3, 0x14, 0x30, 0x12},
            {0x83, 0x01, 0x11, 0x84, 0x01, 0x07, 0x85, 0x07},
            ftn,
            {0x87, 0x01, 0x14}}),
       0x98,
       // ss-Status absent, basic services absent, the features: one item of seven positions
       Cat({{1, 0xA2, 2, 0x02, 14, 0, 0, 0x13, 0x12, 2, 0, 0x11, 1, 0x07, 7}, ftn, {0, 0, 1, 0x14, 0, 0}, Zeros(8)})},
      {"interrogate_basic_services",
       0,
       {0xA2, 0x10, 0x02, 0x01, 0x01, 0x30, 0x0B, 0x02, 0x01, 0x0E, 0xA2, 0x06, 0x83, 0x01, 0x10, 0x82, 0x01, 0x1A},
       0x98,
       Cat({{1, 0xA2, 2, 0x02, 14, 0, 6, 2, 0, 0x10, 2, 1, 0x1A, 0, 0}, Zeros(8)})},
      {"register_forwarding_info", 0,
       Cat({{0xA2, 0x20, 0x02, 0x01, 0x01, 0x30, 0x1B, 0x02, 0x01, 0x0A, 0xA0, 0x16, 0x04, 0x01,
             0x21, 0x30, 0x11, 0x30, 0x0F, 0x82, 0x01, 0x10, 0x84, 0x01, 0x05, 0x85, 0x07},
            ftn}),
       0x98,
       Cat({{1, 0xA2, 2, 0x02, 10, 0x15, 1, 0x21, 0x12, 0x11, 2, 1, 0x10, 1, 0x05, 7},
            ftn,
            {0, 0, 0, 0, 0, 0},
            Zeros(9)})},
      {"erase_cc_entry",
       0,
       {0xA2, 0x10, 0x02, 0x01, 0x01, 0x30, 0x0B, 0x02, 0x01, 0x4D, 0x30, 0x06, 0x80, 0x01, 0x43, 0x81, 0x01, 0x04},
       0x98,
       Cat({{1, 0xA2, 2, 0x02, 77, 1, 0x43, 1, 0x04}, Zeros(10)})},
      {"error_incompatibility",
       0,
       {0xA3, 0x11, 0x02, 0x01, 0x01, 0x02, 0x01, 0x14, 0x30, 0x09, 0x81, 0x01, 0x21, 0x82, 0x01, 0x10, 0x84, 0x01,
        0x05},
       0x9E,
       Cat({{1, 0xA3, 2, 0x02, 20, 1, 0x21, 2, 1, 0x10, 1, 0x05}, Zeros(9)})},
      {"error_call_barred",
       0,
       {0xA3, 0x09, 0x02, 0x01, 0x01, 0x02, 0x01, 0x0D, 0x0A, 0x01, 0x01},
       0x9E,
       Cat({{1, 0xA3, 2, 0x02, 13, 1, 1}, Zeros(11)})},
      {"error_outside_list",
       0,
       {0xA3, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02},
       0x9B,
       Cat({{1, 0xA3, 2, 0x02, 2}, Zeros(12)})},
      {"reject", 0, {0xA4, 0x06, 0x02, 0x01, 0x01, 0x81, 0x01, 0x02}, 0x9E, Cat({{1, 0xA4, 2, 0x81, 2}, Zeros(12)})},
      {"notify_call_on_hold",
       0,
       {0xA1, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x10, 0x30, 0x03, 0x8F, 0x01, 0x01},
       0xA2,
       {1, 0xA1, 2, 0x02, 16, 0, 0, 2, 0x8F, 0x01, 0}},
      {"get_password",
       1,
       {0xA1, 0x09, 0x02, 0x01, 0x02, 0x02, 0x01, 0x12, 0x0A, 0x01, 0x01},
       0xA2,
       {1, 0xA1, 2, 0x02, 18, 1, 1, 0, 0, 0}},
      {"charge_advice",
       0,
       {0xA1, 0x14, 0x02, 0x01, 0x03, 0x02, 0x01, 0x7D, 0x30, 0x0C, 0x80,
        0x01, 0x72, 0xA1, 0x07, 0x81, 0x01, 0x0A, 0x82, 0x02, 0x01, 0x2C},
       0xA2,
       {1, 0xA1, 2, 0x02, 125, 1, 0x72, 10, 1, 0x0A, 2, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0}},
      {"forward_cug_info",
       0,
       {0xA1, 0x0D, 0x02, 0x01, 0x01, 0x02, 0x01, 0x78, 0x30, 0x05, 0x80, 0x01, 0x05, 0x81, 0x00},
       0xA2,
       {1, 0xA1, 2, 0x02, 120, 1, 5, 1, 0x81, 0, 0}},
      {"invoke_outside_list",
       0,
       {0xA1, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x0A},
       0x9D,
       {1, 0xA1, 2, 0x02, 10, 0, 0, 0, 0}},
      // In a call-control message the list is not completed.
      {"cc_notify_call_on_hold",
       2,
       {0xA1, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x10, 0x30, 0x03, 0x8F, 0x01, 0x01},
       0xA2,
       {1, 0xA1, 2, 0x02, 16, 0, 0, 2, 0x8F, 0x01, 0}},
      {"cc_call_deflection_result",
       2,
       {0xA2, 0x08, 0x02, 0x01, 0x01, 0x30, 0x03, 0x02, 0x01, 0x75},
       0x98,
       {1, 0xA2, 2, 0x02, 117}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Scan s = ScanComp(c.comp, 0, c.msg_type);
    EXPECT_EQ(s.result, c.result);
    EXPECT_EQ(s.capi, c.capi);
    if (c.msg_type == 2) continue;
    // Behind a header, the list decodes as the indication (invoke) or the
    // confirmation, its last parameter ending where the list ends.
    const u16 op = c.comp[0] == 0xA1 ? 0x1703 : 0x1701;
    std::vector<u8> m(GUF_CAPI_HEADER, 0);
    m.insert(m.end(), s.capi.begin(), s.capi.end());
    const u16 len = static_cast<u16>(m.size());
    std::memcpy(m.data(), &len, 2);
    T_capi_decode_table t;
    ASSERT_TRUE(guf3_1CapiDecodeMsg(op, m.data(), &t));
    const u8 n = op == 0x1703 ? 7 : 15;
    ASSERT_EQ(t.v_MsgDecodeLen, n);
    EXPECT_EQ(*guf3_3CapiGetParameter(0, &t), 1);
    EXPECT_EQ(*guf3_3CapiGetParameter(1, &t), c.comp[0]);
    const u8* last = m.data() + GUF_CAPI_HEADER + s.capi.size() - 1;  // absent: its zero octet
    if (guf3_3CapiGetParameter(n - 1, &t) != nullptr)
      last = guf3_3CapiGetParameter(n - 1, &t) + guf3_4CapiGetParameterLen(n - 1, &t) - 1;
    EXPECT_EQ(last, m.data() + m.size() - 1);
  }
}

TEST(Facility, ALayoutEndingAtTheBufferEndFitsAndOneOctetMoreIsRefused) {
  // unstructuredSS-Request with a USSD string of 100 octets lays out as
  // 2 + 3 + 2 + 101 + 1 + 1 = 110 octets.
  std::vector<u8> comp = {0xA1, 0x71, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3C, 0x30, 0x69, 0x04, 0x01, 0x0F, 0x04, 0x64};
  comp.resize(comp.size() + 100, 0x31);
  const Scan fits = ScanComp(comp, GUF_FORMATBUF_SIZE - 110);
  EXPECT_EQ(fits.result, 0xA2);
  EXPECT_EQ(v_cm_facility_length, GUF_FORMATBUF_SIZE);
  EXPECT_EQ(fits.capi.size(), 110u);
  const Scan over = ScanComp(comp, GUF_FORMATBUF_SIZE - 109);
  EXPECT_EQ(over.result, 0x9F);
  EXPECT_EQ(v_cm_facility_length, GUF_FORMATBUF_SIZE - 109);
  for (u16 i = GUF_FORMATBUF_SIZE - 109; i < GUF_FORMATBUF_SIZE; ++i) ASSERT_EQ(a_cm_formatbuf[i], 0xCC) << i;
}

TEST(Facility, ComponentsOfAnIndependentEncoderScanToTheirParameters) {
  // processUnstructuredSS-Request result carrying "Balance 10": the component
  // tag, the operation code, then USSD-Res's data coding scheme and string,
  // the confirmation's other positions absent.
  {
    const std::vector<u8> c = Bytes(gsm0480_gen_ussd_resp_7bit(5, "Balance 10"));
    const Scan s = ScanComp(c);
    EXPECT_EQ(s.result, 0x98);
    EXPECT_EQ(v_uaf_network_invoke_id, 5);
    EXPECT_EQ(v_uaf_ss_operation_id, 59);
    std::vector<u8> expect = {1, 0xA2, 2, 0x02, 59, 1, 0x0F};
    const std::vector<u8> packed = Packed("Balance 10");
    expect.push_back(static_cast<u8>(packed.size()));
    expect.insert(expect.end(), packed.begin(), packed.end());
    expect.resize(expect.size() + 10, 0);
    EXPECT_EQ(s.capi, expect);
    ASSERT_NE(p_cm_facility_params_ptr, nullptr);
    EXPECT_EQ(p_cm_facility_params_ptr[0], 0x30);
    EXPECT_EQ(v_cm_facility_params_length, c.size() - 10);
  }
  // unstructuredSS-Notify and -Request with an alerting pattern: the indication's four positions.
  for (const u8 op : {u8{61}, u8{60}}) {
    SCOPED_TRACE(int(op));
    struct msgb* m = gsm0480_create_unstructuredSS_Notify(1, "Hi");
    ASSERT_EQ(gsm0480_wrap_invoke(m, op, 0), 0);
    const Scan s = ScanComp(Bytes(m));
    EXPECT_EQ(s.result, 0xA2);
    std::vector<u8> expect = {1, 0xA1, 2, 0x02, op, 1, 0x0F};
    const std::vector<u8> packed = Packed("Hi");
    expect.push_back(static_cast<u8>(packed.size()));
    expect.insert(expect.end(), packed.begin(), packed.end());
    expect.insert(expect.end(), {1, 1, 0});  // alerting pattern 1, no MSISDN
    EXPECT_EQ(s.capi, expect);
  }
  // notifySS for calling name presentation: ss-Code cnap (0x19, GSM 09.02), the
  // name indicator not laid out.
  {
    struct msgb* m = gsm0480_create_notifySS("Hi");
    ASSERT_EQ(gsm0480_wrap_invoke(m, 16, 0), 0);
    const Scan s = ScanComp(Bytes(m));
    EXPECT_EQ(s.result, 0xA2);
    EXPECT_EQ(s.capi, (std::vector<u8>{1, 0xA1, 2, 0x02, 16, 1, 0x19, 0, 0, 0}));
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
  const Scan s = ScanComp(comp, 0, 1);
  EXPECT_EQ(s.result, 0xA2);
  EXPECT_EQ(ss_operation_or_error_value, 61);
  std::vector<u8> expect = {1, 0xA1, 2, 0x02, 61, 1, 0x0F};
  const std::vector<u8> packed = Packed("Hi");
  expect.push_back(static_cast<u8>(packed.size()));
  expect.insert(expect.end(), packed.begin(), packed.end());
  expect.insert(expect.end(), {1, 1, 0});  // the encoder's level 1 as alerting pattern, no MSISDN
  EXPECT_EQ(s.capi, expect);
}

TEST(Facility, ReleaseCompleteOfTheIndependentEncoderCarriesAUssdResult) {
  // RELEASE COMPLETE (SS) with a processUnstructuredSS-Request return result "OK".
  std::vector<u8> msg = Bytes(gsm0480_create_ussd_resp(3, 1, "OK"));
  ASSERT_EQ(msg[1] & 0x3F, 0x2A);
  T_l3_message m{};
  std::memcpy(m.msg, msg.data(), msg.size());
  m.length = static_cast<u8>(msg.size());
  guf2_30DecodeL3Msg(m.msg, &m.length);
  EXPECT_EQ(v_guf_CheckMsgResult, 0);
  ASSERT_TRUE(guf2_6IEPosition(1));
  const u8 at = sdl_base_offset;
  ASSERT_EQ(m.msg[at], 0x1C);
  const Scan s = ScanComp(std::vector<u8>(m.msg + at + 2, m.msg + at + 2 + m.msg[at + 1]));
  EXPECT_EQ(s.result, 0x98);
  EXPECT_EQ(v_uaf_network_invoke_id, 3);
  std::vector<u8> expect = {1, 0xA2, 2, 0x02, 59, 1, 0x0F};
  const std::vector<u8> packed = Packed("OK");
  expect.push_back(static_cast<u8>(packed.size()));
  expect.insert(expect.end(), packed.begin(), packed.end());
  expect.resize(expect.size() + 10, 0);
  EXPECT_EQ(s.capi, expect);
}

}  // namespace
