// Decoding of the network's session-management messages (3GPP TS 24.008 9.5): results,
// the quality-of-service values 24.008 10.5.6.5 replaces, optional elements, the limits
// of the records, the APN text against libosmogsm and the receive N-PDU number list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/apn.h>
}

#include "din3def.h"
#include "error_probe.h"
#include "l23smr.h"

namespace {

using Bytes = std::vector<u8>;

struct Decoded {
  u8 result = 0, ti = 0, type = 0, sapi = 0, rp = 0, cause = 0;
  t_Qos qos{};
  t_Apn apn{};
  t_PdpAddress pdp{};
  t_Pco pco{};
};

Decoded Decode(const Bytes& m) {
  Decoded d;
  // An exact-size copy: nothing beyond the message may be read.
  u8* copy = new u8[m.empty() ? 1 : m.size()];
  if (!m.empty()) std::memcpy(copy, m.data(), m.size());
  d.result = smr2_06DecodeSmPeerMsg(copy, static_cast<u16>(m.size()), &d.ti, &d.type, &d.sapi, &d.rp, &d.cause, &d.qos,
                                    &d.apn, &d.pdp, &d.pco);
  delete[] copy;
  return d;
}

class SmrMsg : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(a_smr_TiTable, 0xFF, sizeof a_smr_TiTable);
    a_smr_TiTable[0] = 0x50;  // the handset's TI 0: NSAPI 5, entity 0
    a_smr_TiTable[9] = 0x61;  // the network's TI 1: NSAPI 6, entity 1
  }
};

std::vector<u32> g_reports;
void Hook(u8, u32 code) { g_reports.push_back(code); }
bool Reported(u32 code) {
  for (u32 c : g_reports)
    if (c == code) return true;
  return false;
}

}  // namespace

TEST_F(SmrMsg, ResultsByTypeAndTransaction) {
  ErrorProbe probe;
  struct Case {
    Bytes msg;
    u8 result;
  } cases[] = {
      {{0x8A}, 255},                                      // shorter than 2 octets
      {{0x88, 0x46, 0x24}, 254},                          // discriminator 8: dropped
      {{0x8A, 0x46, 0x24}, 0},                            // on the handset's TI 0
      {{0x9A, 0x46, 0x24}, 253},                          // TI 1 is not the handset's
      {{0x0A, 0x46, 0x24}, 253},                          // flag 0 on TI 0: the network's TI 0, free
      {{0x1A, 0x46, 0x24}, 0},                            // the network's TI 1
      {{0x8A, 0x46}, 251},                                // cause missing
      {{0x8A, 0x47}, 0},                                  // accept of a known transaction
      {{0x9A, 0x47}, 254},                                // accept of an unknown one: dropped
      {{0x8A, 0x55, 0x51}, 0},                            // SM STATUS
      {{0xFA, 0x55, 0x51}, 254},                          // SM STATUS on TI 7
      {{0x8A, 0x43, 0x1B}, 0},                            // ACTIVATE PDP CONTEXT REJECT
      {{0x8A, 0x43}, 251},                                // without its cause
      {{0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F}, 251},        // accept without radio priority
      {{0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02}, 0},    // accept ending after it
      {{0x8A, 0x42, 7, 3, 0x23, 0x71, 0x1F, 0x02}, 251},  // LLC SAPI 7
      {{0x8A, 0x48, 0x01, 5, 3, 0x23, 0x71, 0x1F}, 0},    // MODIFY PDP CONTEXT REQUEST
      {{0x8A, 0x48, 0x01, 4, 3, 0x23, 0x71, 0x1F}, 251},  // with LLC SAPI 4
      {{0x7A, 0x44, 2, 1, 0x21}, 253},                    // REQUEST PDP CONTEXT ACTIVATION on TI 7
      {{0x2A, 0x44, 2, 1, 0x21}, 0},                      // without an address
      {{0x2A, 0x44, 2, 1}, 251},                          // too short
      {{0x8A, 0x4F}, 252},                                // unknown type
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.msg).result, c.result) << ::testing::PrintToString(c.msg);
}

TEST_F(SmrMsg, QualityOfServiceValuesOutsideTheStandardAreReplaced) {
  struct Case {
    u8 a, b, c;
    t_Qos want;
  } cases[] = {
      {(7 << 3) | 7, (15 << 4) | 7, 20, {4, 3, 1, 2, 31}},
      {(4 << 3) | 5, (9 << 4) | 3, 18, {4, 5, 9, 3, 18}},
      {(5 << 3) | 6, (10 << 4) | 4, 31, {4, 3, 1, 2, 31}},
      {(1 << 3) | 1, (1 << 4) | 1, 1, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode({0x8A, 0x42, 11, 3, c.a, c.b, c.c, 0x03});
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ((std::vector<u8>{d.qos.v_DelayClass, d.qos.v_ReliabilityClass, d.qos.v_PeakThroughput,
                               d.qos.v_PrecedenceClass, d.qos.v_MeanThroughput}),
              (std::vector<u8>{c.want.v_DelayClass, c.want.v_ReliabilityClass, c.want.v_PeakThroughput,
                               c.want.v_PrecedenceClass, c.want.v_MeanThroughput}));
    EXPECT_EQ(d.sapi, 11);
    EXPECT_EQ(d.rp, 3);
  }
  // The same replacement in a modification.
  const Decoded m = Decode({0x8A, 0x48, 0x04, 9, 3, (7 << 3) | 7, (15 << 4) | 7, 20});
  ASSERT_EQ(m.result, 0);
  EXPECT_EQ(m.qos.v_DelayClass, 4);
  EXPECT_EQ(m.qos.v_MeanThroughput, 31);
  EXPECT_EQ(m.rp, 4);
  EXPECT_EQ(m.sapi, 9);
}

TEST_F(SmrMsg, AcceptOptionalElements) {
  ErrorProbe probe;
  g_reports.clear();
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = Hook;
  const Bytes head = {0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02};
  auto with = [&](const Bytes& tail) {
    Bytes m = head;
    m.insert(m.end(), tail.begin(), tail.end());
    return Decode(m);
  };
  // PDP address and PCO taken.
  Decoded d = with({0x2B, 6, 0x01, 0x21, 192, 0, 2, 9, 0x27, 3, 0x80, 0x00, 0x00});
  EXPECT_EQ(d.result, 250);
  EXPECT_EQ(d.pdp.v_Length, 6);
  EXPECT_EQ(d.pdp.v_PdpTypeOrg, 1);
  EXPECT_EQ(d.pdp.v_PdpAddressType, 0x21);
  EXPECT_EQ(Bytes(d.pdp.a_AddressInfo, d.pdp.a_AddressInfo + 4), (Bytes{192, 0, 2, 9}));
  EXPECT_EQ(d.pco.v_Length, 3);
  // Ending right after the radio priority: no address, no PCO.
  d = Decode(head);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.pdp.v_Length, 0);
  EXPECT_EQ(d.pco.v_Length, 0);
  // Unknown elements: 0x5E skipped with its length, 0xA1 as one octet, 0x34 as three.
  d = with({0x5E, 2, 9, 9, 0xA1, 0x34, 1, 5, 0x27, 1, 0x80});
  EXPECT_EQ(d.result, 250);
  EXPECT_EQ(d.pco.v_Length, 1);
  // A comprehension-required element (IEI 0x0E) makes the message invalid.
  EXPECT_TRUE(g_reports.empty());
  d = with({0x0E, 1, 0});
  EXPECT_EQ(d.result, 251);
  EXPECT_TRUE(Reported(0xD7020602));
  // A skipped element running past the end is reported, the message kept.
  d = with({0x5E, 9, 1});
  EXPECT_EQ(d.result, 250);
  EXPECT_TRUE(Reported(0xD7020603));
  // A QoS of more than 3 octets: the further octets skipped, the radio priority after them.
  d = Decode({0x8A, 0x42, 3, 5, 0x23, 0x71, 0x1F, 0x00, 0x00, 0x04});
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.rp, 4);
  EXPECT_TRUE(Reported(0xD7020601));
  p_din3_ReportHook = saved;
}

TEST_F(SmrMsg, ElementsBeyondTheRecordsAreInvalidMandatoryInformation) {
  // PDP address: 18 address octets fit, 19 do not; shorter than 2 or past the end neither.
  Bytes ok = {0x0A, 0x44, 20, 1, 0x57};
  ok.resize(ok.size() + 18, 0xAB);
  EXPECT_EQ(Decode(ok).result, 0);
  EXPECT_EQ(Decode(ok).pdp.v_Length, 20);
  Bytes big = {0x0A, 0x44, 21, 1, 0x57};
  big.resize(big.size() + 19, 0xAB);
  EXPECT_EQ(Decode(big).result, 251);
  EXPECT_EQ(Decode({0x0A, 0x44, 1, 1, 0x21}).result, 251);
  EXPECT_EQ(Decode({0x0A, 0x44, 6, 1, 0x21, 10}).result, 251);
  // APN: 100 characters fit (IE length 101), 101 do not.
  auto apn = [](u8 ieLen) {
    Bytes m = {0x0A, 0x44, 2, 1, 0x21, 0x28, ieLen, static_cast<u8>(ieLen - 1)};
    m.resize(m.size() + ieLen - 1, 'a');
    return m;
  };
  EXPECT_EQ(Decode(apn(101)).result, 0);
  EXPECT_EQ(Decode(apn(101)).apn.v_Length, 100);
  EXPECT_EQ(Decode(apn(102)).result, 251);
  Bytes cut = apn(10);
  cut.pop_back();
  EXPECT_EQ(Decode(cut).result, 251);
  // PCO: 251 octets fit, 252 do not (in the accept and in the reject).
  auto pco = [](u8 type, u8 len) {
    Bytes m = type == SM_ACT_PDP_CONTEXT_ACCEPT ? Bytes{0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02, 0x27, len}
                                                : Bytes{0x8A, 0x43, 0x1F, 0x27, len};
    m.resize(m.size() + len, 0x80);
    return m;
  };
  EXPECT_EQ(Decode(pco(SM_ACT_PDP_CONTEXT_ACCEPT, 251)).result, 250);
  EXPECT_EQ(Decode(pco(SM_ACT_PDP_CONTEXT_ACCEPT, 252)).result, 251);
  EXPECT_EQ(Decode(pco(SM_ACT_PDP_CONTEXT_REJECT, 251)).result, 0);
  EXPECT_EQ(Decode(pco(SM_ACT_PDP_CONTEXT_REJECT, 251)).pco.v_Length, 251);
  EXPECT_EQ(Decode(pco(SM_ACT_PDP_CONTEXT_REJECT, 252)).result, 251);
}

TEST_F(SmrMsg, ApnTextAgreesWithLibosmogsm) {
  const std::vector<Bytes> encoded = {
      {3, 'a', 'b', 'c', 2, 'd', 'e', 3, 'f', 'g', 'h'},
      {3, 'a', 'b', 'c', 2, 'd', 'e'},
      {8, 'i', 'n', 't', 'e', 'r', 'n', 'e', 't'},
      {1, 'x', 1, 'y', 1, 'z'},
  };
  for (const Bytes& e : encoded) {
    Bytes m = {0x0A, 0x44, 2, 1, 0x21, 0x28, static_cast<u8>(e.size())};
    m.insert(m.end(), e.begin(), e.end());
    const Decoded d = Decode(m);
    ASSERT_EQ(d.result, 0);
    char theirs[128];
    ASSERT_NE(osmo_apn_to_str(theirs, e.data(), e.size()), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.apn.a_ApnValue), d.apn.v_Length), std::string(theirs));
  }
  const Decoded d = Decode({0x0A, 0x44, 2, 1, 0x21, 0x28, 11, 3, 'a', 'b', 'c', 2, 'd', 'e', 3, 'f', 'g', 'h'});
  EXPECT_EQ(d.apn.v_Length, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.apn.a_ApnValue), 10), "abc.de.fgh");
}

TEST_F(SmrMsg, NpduNumberListBothWays) {
  struct Case {
    Bytes pairs;
    Bytes ie;
  } cases[] = {
      {{5, 0x12, 6, 0x34, 7, 0x56}, {5, 0x51, 0x26, 0x34, 0x75, 0x60}},
      {{5, 0x12, 6, 0x34}, {3, 0x51, 0x26, 0x34}},
      {{15, 0xFF}, {2, 0xFF, 0xF0}},
      {{}, {0}},
  };
  for (const Case& c : cases) {
    u8 ie[18] = {};
    smr2_04CodeNpduList(ie, c.pairs.data(), static_cast<u8>(c.pairs.size() / 2));
    EXPECT_EQ(Bytes(ie, ie + 1 + ie[0]), c.ie);
    u8 pairs[22] = {};
    const u8 n = smr2_03DecodeNpduList(c.ie.data(), pairs);
    EXPECT_EQ(n, c.pairs.size() / 2);
    EXPECT_EQ(Bytes(pairs, pairs + 2 * n), c.pairs);
  }
  // Eleven NSAPIs at most: a longer length octet is cut.
  u8 ie[18] = {17};
  for (u8 i = 1; i < 18; ++i) ie[i] = static_cast<u8>(0x50 + i);
  ie[0] = 200;
  u8 pairs[22] = {};
  EXPECT_EQ(smr2_03DecodeNpduList(ie, pairs), 11);
}

TEST_F(SmrMsg, LlcSapiFromTheDelayClass) {
  const u8 want[] = {3, 3, 5, 9, 11, 11, 11, 11};
  for (u8 c = 0; c < 8; ++c) {
    const t_Qos q{c, 0, 0, 0, 0};
    EXPECT_EQ(smr2_10ChooseLlcSapiFromQos(&q), want[c]) << int(c);
  }
}
