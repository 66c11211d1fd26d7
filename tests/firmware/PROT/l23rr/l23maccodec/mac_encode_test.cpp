// The two uplink control messages the MAC builds (GSM 04.60 11.2.2 PACKET CONTROL
// ACKNOWLEDGEMENT in its three forms, 11.2.16 PACKET RESOURCE REQUEST in its two), read back by
// tshark's gsm_rlcmac_ul: the fields must be the intended ones and every bit after the message
// the spare padding 0x2B.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hfd2pro.h"
#include "l23lint.h"
#include "mac_vectors.h"
#include "maccodec.h"
#include "tshark.h"

using mac_vectors::ExpectClean;
using mac_vectors::Field;

namespace {

std::vector<std::uint8_t> Block(const u8* b, std::size_t n = MAC_CTRL_BLOCK) { return {b, b + n}; }

// Every bit from vp_From on is the spare padding of its position.
void ExpectPadding(const u8* b, std::size_t vp_From) {
  for (std::size_t i = vp_From; i < MAC_CTRL_BLOCK * 8u; ++i) {
    const unsigned bit = (b[i / 8] >> (7 - i % 8)) & 1u;
    const unsigned pad = (0x2Bu >> (7 - i % 8)) & 1u;
    ASSERT_EQ(bit, pad) << "bit " << i;
  }
}

TEST(MacEncode, PacketControlAckNormalBurst) {
  if (!tshark::present()) return;
  for (u8 retry : {0, 1}) {
    SCOPED_TRACE(int{retry});
    u8 b[MAC_CTRL_BLOCK];
    mac09_01EncodePacketControlAck(b, 1, 0, 0xC0123456, retry, 3);
    EXPECT_EQ(b[0], 0x40 | retry);  // payload type 01, R
    ExpectPadding(b, 48);
    const std::string t = tshark::dissect(Block(b), "gsm_rlcmac_ul");
    ExpectClean(t);
    EXPECT_NE(t.find("PACKET_CONTROL_ACKNOWLEDGEMENT"), std::string::npos) << t;
    EXPECT_EQ(Field(t, "R"), retry);
    EXPECT_EQ(Field(t, "TLLI"), 0xC0123456u);
    EXPECT_EQ(Field(t, "CTRL_ACK"), 3u);
  }
}

TEST(MacEncode, PacketControlAckAccessBursts) {
  if (!tshark::present()) return;
  const struct {
    u8 burstType;  // 0 8-bit, 1 11-bit
    u8 ack;
    std::vector<std::uint8_t> head;  // what layer 1 sends of the block
  } cases[] = {
      {0, 3, {0x7F}},
      {0, 1, {0x7D}},
      {1, 3, {0xFC, 0xE0}},
      {1, 2, {0xFC, 0xC0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.burstType) + "/" + std::to_string(c.ack));
    u8 b[MAC_CTRL_BLOCK];
    mac09_01EncodePacketControlAck(b, 0, c.burstType, 0xC0123456, 0, c.ack);
    EXPECT_EQ(Block(b, c.head.size()), c.head);
    for (std::size_t i = c.head.size(); i < MAC_CTRL_BLOCK; ++i) EXPECT_EQ(b[i], 0x2B) << i;
    const std::string t = tshark::dissect(c.head, "gsm_rlcmac_ul");
    ExpectClean(t);
    EXPECT_NE(t.find("PACKET_CONTROL_ACKNOWLEDGEMENT"), std::string::npos) << t;
    EXPECT_EQ(Field(t, "CTRL_ACK"), c.ack);
  }
}

// The set-up block: E-GSM and DCS 1800 (band word at octet 12), multislot class 10.
void ConfigureBands() {
  std::uint8_t* setup = s_hee_SetupParam.bytes();
  const std::uint32_t bands = (1u << 14) | (1u << 15), slots = 10u << 9;
  for (int i = 0; i < 4; ++i) {
    setup[12 + i] = static_cast<std::uint8_t>(bands >> (24 - 8 * i));
    setup[20 + i] = static_cast<std::uint8_t>(slots >> (24 - 8 * i));
  }
  v_lint_MultiSlotClass = 0xFF;
}

t_mac_PrrInputs Inputs() {
  t_mac_PrrInputs in{};
  in.v_Tlli = 0xC0ABCDEF;
  in.s_ChannelReqDesc = {7, 2, 1, 0, 1500, 3};
  in.v_UpTfi = 21;
  in.v_ChangeMark = 2;
  in.v_RetryBit = 0;
  return in;
}

TEST(MacEncode, PacketResourceRequestEstablishmentCopiesTheRadioAccessCapability) {
  if (!tshark::present()) return;
  ConfigureBands();
  u8 capa[LINT_MS_RA_CAPA_SIZE] = {};
  u8 octets = 0, bits = 0;
  lint01_02MsRaCapa(capa, &octets, &bits);
  ASSERT_GT(bits, 0);
  for (u8 access : {0, 1, 2, 3}) {
    SCOPED_TRACE(int{access});
    t_mac_PacketResourceRequest req{access};
    const t_mac_PrrInputs in = Inputs();
    u8 b[MAC_CTRL_BLOCK];
    const s32 end = mac09_00EncodePacketResourceRequest(&req, &in, b, 1);
    // Header, type, access type, TLLI, the capability, channel request description, change mark:
    // then C_VALUE 0, no SIGN_VAR, no interference level, no additions (16 bits 0), then padding.
    ASSERT_EQ(end, 8 + 6 + 3 + 33 + 1 + bits + 24 + 3);
    for (s32 p = end; p < end + 16; ++p) ASSERT_EQ((b[p / 8] >> (7 - p % 8)) & 1u, 0u) << p;
    ExpectPadding(b, static_cast<std::size_t>(end + 16));
    for (u32 i = 0; i < bits; ++i) {  // the capability element bit for bit from bit 51 on
      const u32 p = 51 + i;
      ASSERT_EQ((b[p / 8] >> (7 - p % 8)) & 1u, (capa[i / 8] >> (7 - i % 8)) & 1u) << "capability bit " << i;
    }
    const std::string t = tshark::dissect(Block(b), "gsm_rlcmac_ul");
    ExpectClean(t);
    EXPECT_NE(t.find("PACKET_RESOURCE_REQUEST"), std::string::npos) << t;
    EXPECT_EQ(Field(t, "C_VALUE"), 0u);
    EXPECT_EQ(Field(t, "ACCESS_TYPE"), access);
    EXPECT_EQ(Field(t, "TLLI"), 0xC0ABCDEFu);
    EXPECT_EQ(Field(t, "PEAK_THROUGHPUT_CLASS"), 7u);
    EXPECT_EQ(Field(t, "RADIO_PRIORITY"), 2u);
    EXPECT_EQ(Field(t, "RLC_OCTET_COUNT"), 1500u);
    EXPECT_EQ(Field(t, "CHANGE_MARK"), 2u);
    EXPECT_NE(t.find("MS_RA_capability_value"), std::string::npos) << t;
  }
}

TEST(MacEncode, PacketResourceRequestInsideAnUplinkTbf) {
  if (!tshark::present()) return;
  t_mac_PacketResourceRequest req{MAC_PRR_IN_TBF};
  t_mac_PrrInputs in = Inputs();
  in.v_RetryBit = 1;
  u8 b[MAC_CTRL_BLOCK];
  // Where layer 1 writes its measurements: octet 6, bit offset 2.
  ASSERT_EQ(mac09_00EncodePacketResourceRequest(&req, &in, b, 0), 50);
  EXPECT_EQ(b[0], 0x41);
  for (s32 p = 50; p < 66; ++p) ASSERT_EQ((b[p / 8] >> (7 - p % 8)) & 1u, 0u) << p;  // the measurements, 0
  ExpectPadding(b, 66);
  const std::string t = tshark::dissect(Block(b), "gsm_rlcmac_ul");
  ExpectClean(t);
  EXPECT_NE(t.find("PACKET_RESOURCE_REQUEST"), std::string::npos) << t;
  EXPECT_EQ(tshark::field_values(t, "ACCESS_TYPE").size(), 0u);
  EXPECT_EQ(Field(t, "UL TFI"), 21u);
  EXPECT_EQ(Field(t, "PEAK_THROUGHPUT_CLASS"), 7u);
  EXPECT_EQ(Field(t, "RLC_OCTET_COUNT"), 1500u);
  EXPECT_EQ(Field(t, "CHANGE_MARK"), 2u);
}

}  // namespace
