// LLC XID parameters without the processes (3GPP TS 44.064 6.4.1.6, 8.9, table 6): coding of
// the parameter fields and the analysis of received lists into the handset's answer, the
// expected octets written out from the standard's field layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "llc_xid.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The default layer-2 parameters of SAPI 3 and SAPI 11 (44.064 table 9), and a set already at
// the handset's maxima (N201-U 500 stays below them).
constexpr u32 kSapi3[LL_NB_L2_PARAM] = {0, 0, 3u << 27, 50, 3, 500, 1503, 1520, 1520, 16, 16};
constexpr u32 kSapi11[LL_NB_L2_PARAM] = {0, 0, 11u << 27, 400, 3, 500, 1503, 190, 190, 2, 2};
constexpr u32 kAtMax[LL_NB_L2_PARAM] = {0, 0, 3u << 27, 50, 3, 760, 760, 190, 190, 4, 4};

struct Case {
  const char* name;
  Bytes list;
  bool command, xid, abm;
  const u32* current;
  const u32* defaults;
  bool valid;
  Bytes answer;       // when valid
  std::uint8_t lgth;  // the stored answer length (255: empty, still answered)
};

// Header octets: short form (type << 2 | length); XL form for 4-octet values.
const Case kCases[] = {
    // Reset alone: every SAPI's defaults again, with the handset's maxima where they are lower.
    {"reset SAPI 3",
     {0x30},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x1A, 0x02, 0xF8, 0x1E, 0x00, 0xBE, 0x22, 0x00, 0xBE, 0x25, 0x04, 0x29, 0x04},
     13},
    {"reset SAPI 11", {0x30}, true, true, false, kAtMax, kSapi11, true, {0x1A, 0x02, 0xF8}, 3},
    {"reset not first", {0x25, 0x04, 0x30}, true, true, false, kAtMax, kSapi3, false, {}, 0},
    {"reset in a response", {0x30}, false, true, false, kAtMax, kSapi3, false, {}, 0},
    {"N201-U 1000", {0x16, 0x03, 0xE8}, true, true, false, kAtMax, kSapi3, true, {0x16, 0x02, 0xF8}, 3},
    {"kD 8", {0x25, 0x08}, true, true, false, kAtMax, kSapi3, true, {0x25, 0x04}, 2},
    {"T200 and N200 as offered",
     {0x0E, 0x00, 0x64, 0x11, 0x05},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x0E, 0x00, 0x64, 0x11, 0x05},
     5},
    {"N201-I lower in ABM", {0x1A, 0x01, 0x90}, true, true, true, kAtMax, kSapi3, true, {0x1A, 0x02, 0xF8}, 3},
    {"N201-I lower in ADM", {0x1A, 0x01, 0x90}, true, true, false, kAtMax, kSapi3, true, {0x1A, 0x01, 0x90}, 3},
    {"version answered 0", {0x01, 0x03}, true, true, false, kAtMax, kSapi3, true, {0x01, 0x00}, 2},
    {"IOV-I in XID", {0x88, 0x10, 0x01, 0x02, 0x03, 0x04}, true, true, false, kAtMax, kSapi3, false, {}, 0},
    {"IOV-I in SABM", {0x88, 0x10, 0x01, 0x02, 0x03, 0x04}, true, false, false, kAtMax, kSapi3, true, {}, 0},
    {"IOV-UI alone: an empty answer still sent",
     {0x84, 0x10, 0, 0, 0, 9},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {},
     255},
    {"out of range in a command: the value in force",
     {0x16, 0x00, 0x10},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x16, 0x02, 0xF8},
     3},
    {"out of range in a response", {0x16, 0x00, 0x10}, false, true, false, kAtMax, kSapi3, false, {}, 0},
    {"repeated in a command: skipped",
     {0x25, 0x02, 0x25, 0x03},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x25, 0x02},
     2},
    {"repeated in a response", {0x25, 0x02, 0x25, 0x03}, false, true, false, kAtMax, kSapi3, false, {}, 0},
    {"unknown type in a command: skipped",
     {0x35, 0x01, 0x25, 0x02},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x25, 0x02},
     2},
    {"unknown type in a response", {0x35, 0x01}, false, true, false, kAtMax, kSapi3, false, {}, 0},
    {"value past the list", {0x16, 0x03}, true, true, false, kAtMax, kSapi3, false, {}, 0},
    {"XL length past the list", {0xAC}, true, true, false, kAtMax, kSapi3, false, {}, 0},
    {"out of range after Reset: the handset's maximum",
     {0x30, 0x1A, 0x00, 0x01},
     true,
     true,
     false,
     kAtMax,
     kSapi3,
     true,
     {0x1A, 0x02, 0xF8, 0x1E, 0x00, 0xBE, 0x22, 0x00, 0xBE, 0x25, 0x04, 0x29, 0x04},
     13},
    {"wrong value length", {0x17, 0x00, 0x02, 0xF8}, true, true, false, kAtMax, kSapi3, true, {0x16, 0x02, 0xF8}, 3},
    {"absent maxima added to a command",
     {0x25, 0x04},
     true,
     true,
     false,
     kSapi3,
     kSapi3,
     true,
     {0x25, 0x04, 0x1A, 0x02, 0xF8, 0x1E, 0x00, 0xBE, 0x22, 0x00, 0xBE, 0x29, 0x04},
     13},
};

TEST(LlcXid, AnalysisAnswersWhatTheHandsetTakes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const t_ll_XidContext ctx{c.command, c.xid, c.abm, false, c.current, c.defaults, 0};
    t_ll_XidResult x;
    EXPECT_EQ(ll02_02AnalyseXID(c.list.data(), static_cast<u16>(c.list.size()), ctx, &x), c.valid);
    if (!c.valid) continue;
    const std::size_t n = c.lgth == 255 ? 0 : c.lgth;
    EXPECT_EQ(x.v_AnswerLgth, c.lgth);
    EXPECT_EQ(Bytes(x.a_Answer, x.a_Answer + n), c.answer);
  }
}

TEST(LlcXid, AppliedValuesResetAndLayer3Block) {
  t_ll_XidResult x;
  // Reset restores the defaults and the IOV-UI 0, then takes what follows.
  const t_ll_XidContext reset{true, true, false, false, kAtMax, kSapi3, 1234};
  const Bytes l{0x30, 0x16, 0x01, 0xF4};
  ASSERT_TRUE(ll02_02AnalyseXID(l.data(), static_cast<u16>(l.size()), reset, &x));
  EXPECT_TRUE(x.v_Reset);
  EXPECT_EQ(x.v_IovUI, 0u);
  EXPECT_EQ(x.a_Work[LL_XID_N201_U], 500u);
  EXPECT_EQ(x.a_Work[LL_XID_N201_I], 760u);
  EXPECT_EQ(x.a_Work[LL_XID_KD], 4u);
  // A SABM's IOV-I and a Layer-3 Parameters field in the XL form (100 octets).
  Bytes s{0x88, 0x10, 0xDE, 0xAD, 0xBE, 0xEF, 0xAD, 0x90};
  s.resize(s.size() + 100, 0x5A);
  const t_ll_XidContext sabm{true, false, false, false, kAtMax, kSapi3, 0};
  ASSERT_TRUE(ll02_02AnalyseXID(s.data(), static_cast<u16>(s.size()), sabm, &x));
  EXPECT_EQ(x.a_Work[LL_XID_IOV_I], 0xDEADBEEFu);
  EXPECT_EQ(x.v_L3Lgth, 100u);
  EXPECT_EQ(x.v_L3Offset, 8u);
  // A response takes the handset's proposal for what it leaves out.
  const t_ll_XidContext rsp{false, true, false, false, kSapi3, kSapi3, 0};
  const Bytes r{0x25, 0x02};
  ASSERT_TRUE(ll02_02AnalyseXID(r.data(), static_cast<u16>(r.size()), rsp, &x));
  EXPECT_EQ(x.a_Work[LL_XID_KD], 2u);
  EXPECT_EQ(x.a_Work[LL_XID_KU], 4u);
  EXPECT_EQ(x.a_Work[LL_XID_N201_I], 760u);
  EXPECT_EQ(x.a_Work[LL_XID_MD], 190u);
}

TEST(LlcXid, ManagementSapisTakeOnlyTheirParameters) {
  constexpr u32 kSapi1[LL_NB_L2_PARAM] = {0, 0, 0, 50, 3, 400, 0, 0, 0, 0, 0};
  const t_ll_XidContext c{true, true, false, true, kSapi1, kSapi1, 0};
  t_ll_XidResult x;
  // N201-U 1000 answered 760 but not stored; kD neither taken nor answered; IOV-I not applied.
  const Bytes l{0x16, 0x03, 0xE8, 0x25, 0x04, 0x88, 0x10, 0, 0, 0, 1};
  ASSERT_TRUE(ll02_02AnalyseXID(l.data(), static_cast<u16>(l.size()), c, &x));
  EXPECT_EQ(Bytes(x.a_Answer, x.a_Answer + x.v_AnswerLgth), (Bytes{0x16, 0x02, 0xF8}));
  EXPECT_EQ(x.a_Work[LL_XID_N201_U], 400u);
  const Bytes l3{0x2C};
  EXPECT_FALSE(ll02_02AnalyseXID(l3.data(), static_cast<u16>(l3.size()), c, &x));
}

TEST(LlcXid, Layer3BlocksUpTo254Octets) {
  // XL header of type 11: 0xAC | length >> 6, length << 2.
  for (const u16 n : {254, 255}) {
    SCOPED_TRACE(n);
    Bytes l{static_cast<std::uint8_t>(0xAC | (n >> 6)), static_cast<std::uint8_t>(n << 2)};
    l.resize(l.size() + n, 0x33);
    const t_ll_XidContext c{true, true, false, false, kAtMax, kSapi3, 0};
    t_ll_XidResult x;
    EXPECT_EQ(ll02_02AnalyseXID(l.data(), static_cast<u16>(l.size()), c, &x), n == 254);
    if (n == 254) {
      EXPECT_EQ(x.v_L3Lgth, 254u);
    }
  }
}

TEST(LlcXid, TraceCopiesLoseTheCipheringInputs) {
  // IOV-UI, N201-U, IOV-I, a Layer-3 field: only the two IOV values become zeros.
  Bytes l{0x84, 0x10, 0x11, 0x22, 0x33, 0x44, 0x16, 0x02, 0xF8, 0x88, 0x10, 0x55, 0x66, 0x77, 0x88, 0x2E, 0x01, 0x02};
  ll_MaskXidSecrets(l.data(), static_cast<u16>(l.size()));
  EXPECT_EQ(l, (Bytes{0x84, 0x10, 0, 0, 0, 0, 0x16, 0x02, 0xF8, 0x88, 0x10, 0, 0, 0, 0, 0x2E, 0x01, 0x02}));
  // A list cut inside an IOV value: what lies inside is zeroed, nothing past it touched.
  Bytes cut{0x84, 0x10, 0x11, 0x22, 0xAA};
  ll_MaskXidSecrets(cut.data(), 4);
  EXPECT_EQ(cut, (Bytes{0x84, 0x10, 0x11, 0x22, 0xAA}));
}

TEST(LlcXid, ParameterCoding) {
  u8 b[8];
  EXPECT_EQ(llm02_06AddL2Parameter(LL_XID_IOV_UI, 0x12345678, b), 6);
  EXPECT_EQ(Bytes(b, b + 6), (Bytes{0x84, 0x10, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(llm02_06AddL2Parameter(LL_XID_T200, 4095, b), 3);
  EXPECT_EQ(Bytes(b, b + 3), (Bytes{0x0E, 0x0F, 0xFF}));
  const u8 block[3] = {1, 2, 3};
  EXPECT_EQ(ll_AddL3Parameter(block, 3, b), 4);
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{0x2F, 1, 2, 3}));
  EXPECT_EQ(ll_AddL3Parameter(nullptr, 0, b), 1);
  EXPECT_EQ(b[0], 0x2C);
  const u8 block200[200] = {};
  u8 big[210];
  EXPECT_EQ(ll_AddL3Parameter(block200, 200, big), 202);
  EXPECT_EQ(big[0], 0xAF);  // XL, type 11, length 200 = 0b11'001000
  EXPECT_EQ(big[1], 0x20);
  u8 p[32];
  EXPECT_EQ(ll02_12NegociateParamConfig(kAtMax, p), 0);
  // SAPI 11's defaults: N201-U and N201-I (3 octets each), kD and kU (2 each); mD, mU are at 190.
  EXPECT_EQ(ll02_12NegociateParamConfig(kSapi11, p), 10);
}

}  // namespace
