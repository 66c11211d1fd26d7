// CAPI message decoding and building: parameter positions and sizes, the
// L = 255 escape, absent and truncated parameters, unknown operations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23guf.h"

namespace {

// A message: header (v_Length = whole size, operation type) then the body.
std::vector<u8> Msg(u16 op, const std::vector<u8>& body, int cut = -1) {
  std::vector<u8> m(GUF_CAPI_HEADER + body.size(), 0);
  for (std::size_t i = 0; i < body.size(); ++i) m[GUF_CAPI_HEADER + i] = body[i];
  const u16 len = static_cast<u16>(cut < 0 ? m.size() : GUF_CAPI_HEADER + cut);
  std::memcpy(m.data(), &len, 2);
  std::memcpy(m.data() + 6, &op, 2);
  return m;
}

// Offset of each parameter from the message start (-1 = absent) and the total
// size of the length-prefixed ones.
struct Case {
  const char* name;
  u16 op;
  std::vector<u8> body;
  int cut;
  std::vector<int> offsets;
  std::vector<u16> lengths;
};

TEST(Capi, ParametersAreFoundWithinTheMessage) {
  std::vector<u8> escape = {0xFF, 0x01, 0x00};
  escape.resize(3 + 256, 0x5A);
  std::vector<u8> escape_then = escape;
  escape_then.push_back(7);
  const std::vector<Case> cases = {
      // Registration 0x1020 (L): L = 255 and a two-octet length of 256.
      {"escape", 0x1020, escape, -1, {8}, {259}},
      // Call 0x1623 (1, L, L, L): absent, present, absent.
      {"absent", 0x1623, {0x05, 0x00, 0x02, 0xAA, 0xBB, 0x00}, -1, {8, -1, 10, -1}, {0, 0, 3, 0}},
      // Registration 0x1033 (1, 1, 1, 1, 2, L): a two-octet parameter.
      {"fixed", 0x1033, {1, 2, 3, 4, 0x12, 0x34, 0x01, 0x99}, -1, {8, 9, 10, 11, 12, 14}, {0, 0, 0, 0, 0, 2}},
      // Short messages 0x1801 (1, 1, 1, L) lacking its last parameter.
      {"transmit_cnf_short", 0x1801, {0x01, 0x02, 0x03}, -1, {8, 9, 10, -1}, {0, 0, 0, 0}},
      // The declared length ends inside the second L of 0x1623: it and all after are absent.
      {"truncated",
       0x1623,
       {0x05, 0x01, 0xAA, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x01, 0x77},
       5,
       {8, 9, -1, -1},
       {0, 2, 0, 0}},
      // An escape whose two-octet length passes the end.
      {"escape_cut", 0x1020, escape, 100, {-1}, {0}},
      // Supplementary services 0x1713 and registration 0x1050: header only.
      {"facility_complete", CAPI_SS_FACILITY_COMPLETE_IND, {}, -1, {}, {}},
      {"reg_1050", 0x1050, {}, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorProbe probe;
    std::vector<u8> m = Msg(c.op, c.body, c.cut);
    T_capi_decode_table t;
    ASSERT_TRUE(guf3_1CapiDecodeMsg(c.op, m.data(), &t));
    EXPECT_FALSE(probe.Reported());
    ASSERT_EQ(t.v_MsgDecodeLen, c.offsets.size());
    for (u8 i = 0; i < c.offsets.size(); ++i) {
      const u8* p = guf3_3CapiGetParameter(i, &t);
      if (c.offsets[i] < 0) {
        EXPECT_EQ(p, nullptr) << "parameter " << int(i);
      } else {
        EXPECT_EQ(p, m.data() + c.offsets[i]) << "parameter " << int(i);
      }
      if (c.lengths[i] != 0 || c.offsets[i] < 0) {
        EXPECT_EQ(guf3_4CapiGetParameterLen(i, &t), c.lengths[i]);
      }
    }
    EXPECT_EQ(guf3_3CapiGetParameter(static_cast<u8>(c.offsets.size()), &t), nullptr);
  }
}

TEST(Capi, UnknownOperationIsRefusedWithANonBlockingReport) {
  for (u16 op : {u16{0x1699}, u16{0x0333}, u16{0x2000}, u16{0x1709}}) {
    ErrorProbe probe;
    din3ErrorCode = 0;
    std::vector<u8> m = Msg(op, {1, 2, 3});
    T_capi_decode_table t;
    EXPECT_FALSE(guf3_1CapiDecodeMsg(op, m.data(), &t)) << std::hex << op;
    EXPECT_EQ(t.v_MsgDecodeLen, 0);
    EXPECT_FALSE(probe.Blocking(0x2C030101)) << "outside input never restarts the handset";
    EXPECT_EQ(din3ErrorCode, 0x2C030101u);
    probe.Reported();
  }
}

TEST(Capi, BuiltMessagesDecodeBackAndOversizedOnesAreRefused) {
  std::vector<u8> big(300, 0x33);
  const t_guf_CapiValue v[] = {{9, nullptr, 0}, {0, nullptr, 0}, {0, big.data(), 300}, {0, (const u8*)"ab", 2}};
  u8 buf[400] = {};
  const u16 n = guf3_5CapiBuildMsg(0x1623, buf, sizeof buf, v, 4);
  ASSERT_EQ(n, 8 + 1 + 1 + 303 + 3);
  EXPECT_EQ(buf[8], 9);
  EXPECT_EQ(buf[9], 0);  // absent
  EXPECT_EQ(buf[10], 255);
  EXPECT_EQ(buf[11], 0x01);
  EXPECT_EQ(buf[12], 0x2C);
  T_capi_decode_table t;
  ASSERT_TRUE(guf3_1CapiDecodeMsg(0x1623, buf, &t));
  EXPECT_EQ(guf3_3CapiGetParameter(1, &t), nullptr);
  EXPECT_EQ(guf3_4CapiGetParameterLen(2, &t), 303);
  EXPECT_EQ(guf3_4CapiGetParameterLen(3, &t), 3);
  EXPECT_EQ(std::memcmp(guf3_3CapiGetParameter(3, &t) + 1, "ab", 2), 0);

  // Too small a buffer, a value too wide for its size, an unknown operation.
  EXPECT_EQ(guf3_5CapiBuildMsg(0x1623, buf, 200, v, 4), 0);
  const t_guf_CapiValue wide[] = {{256, nullptr, 0}};
  EXPECT_EQ(guf3_5CapiBuildMsg(0x1600, buf, sizeof buf, wide, 1), 0);
  EXPECT_EQ(guf3_5CapiBuildMsg(0x1699, buf, sizeof buf, v, 1), 0);
  const t_guf_CapiValue two[] = {
      {1, nullptr, 0}, {2, nullptr, 0}, {3, nullptr, 0}, {4, nullptr, 0}, {0xBEEF, nullptr, 0}};
  ASSERT_EQ(guf3_5CapiBuildMsg(0x1033, buf, sizeof buf, two, 5), 8 + 4 + 2 + 1);
  EXPECT_EQ(buf[12], 0xBE);
  EXPECT_EQ(buf[13], 0xEF);
  EXPECT_EQ(buf[14], 0);
}

}  // namespace
