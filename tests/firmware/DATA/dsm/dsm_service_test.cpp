// The service of a data call read from its bearer capability (GSM 04.08 10.5.4.5) and the DSP
// configuration word it gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsm.h"
#include "dspif.h"
#include "tshark.h"

namespace {

using V = std::vector<u8>;

struct Row {
  const char* what;
  V bc;  // length octet, then octets 3 onward
  u8 ti;
  bool ok;
  t_dsm_Service service;
  u16 config;
};

// Octet 3: ITC bits 3-1; 6a: bit 7 stop bits, bit 5 data bits, bits 4-1 user rate; 6b: parity
// bits 3-1; 6c: connection element bits 7-6 (00 transparent, 01 non-transparent).
const Row kRows[] = {
    {"UDI 9600 non-transparent 8N1",
     {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0},
     0,
     true,
     {5, 1, 1, 0, 0, 1, 3, DSM_MOC},
     0x01 | (1 << 2) | 0x20 | (5 << 8)},
    {"UDI 9600 transparent 8N1, mobile-terminated",
     {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80},
     0x08,
     true,
     {5, 0, 1, 0, 0, 1, 3, DSM_MTC},
     0x01 | (1 << 2) | (5 << 8)},
    {"3.1 kHz audio 300 7E2 transparent",
     {7, 0xA2, 0x88, 0x81, 0x21, 0x41, 0x62, 0x80},
     0,
     true,
     {1, 0, 2, 0, 1, 0, 2, DSM_MOC},
     0x02 | (3 << 2) | (1 << 8)},
    {"fax group 3 9600 transparent",
     {7, 0xA3, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80},
     0,
     true,
     {5, 0, 3, 0, 0, 1, 3, DSM_MOC},
     0x01 | (1 << 2) | 0x40 | (5 << 8)},
    {"octet 5a extension, odd parity 4800",
     {8, 0xA1, 0x88, 0x01, 0x80, 0x21, 0x14, 0x60, 0xA0},
     0,
     true,
     {4, 1, 1, 0, 0, 1, 0, DSM_MOC},
     0x01 | (2 << 2) | 0x20 | (4 << 8)},
    {"forced-1 parity is 4 in the DSP word",
     {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x65, 0x80},
     0,
     true,
     {5, 0, 1, 0, 0, 1, 5, DSM_MOC},
     0x01 | (4 << 2) | (5 << 8)},
    {"ends at octet 6b", {6, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63}, 0, false, {}, 0},
    {"ends at octet 6", {4, 0xA1, 0x88, 0x81, 0xA1}, 0, false, {}, 0},
    {"empty", {0}, 0, false, {}, 0},
};

TEST(DsmService, BearerCapabilityGivesTheServiceAndTheDspWord) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.what);
    t_dsm_Service s{};
    ASSERT_EQ(dsm1_20ReadBearerCapability(r.bc.data(), r.ti, &s), r.ok);
    if (!r.ok) continue;
    EXPECT_EQ(s.v_UserRate, r.service.v_UserRate);
    EXPECT_EQ(s.v_CE, r.service.v_CE);
    EXPECT_EQ(s.v_ITC, r.service.v_ITC);
    EXPECT_EQ(s.v_RCR, DSM_RCR_FR);
    EXPECT_EQ(s.v_NSB, r.service.v_NSB);
    EXPECT_EQ(s.v_NDB, r.service.v_NDB);
    EXPECT_EQ(s.v_Parity, r.service.v_Parity);
    EXPECT_EQ(s.v_Origination, r.service.v_Origination);
    EXPECT_EQ(dsm1_23DataConfig(&s), r.config);
  }
}

// Wireshark's GSM 04.08 dissector reads the same fields from a SETUP carrying each element.
TEST(DsmService, TheFieldsReadAreThoseWiresharkDecodes) {
  if (!tshark::present()) return;
  std::vector<V> setups;
  std::vector<const Row*> rows;
  for (const Row& r : kRows) {
    if (!r.ok) continue;
    V m = {0x03, 0x05, 0x04};  // CC, TI 0; SETUP; bearer capability 1
    m.insert(m.end(), r.bc.begin(), r.bc.end());
    m.insert(m.end(), {0x5E, 0x02, 0x81, 0x21});  // called party 12
    setups.push_back(m);
    rows.push_back(&r);
  }
  const std::vector<std::string> texts = tshark::dissect_each(setups, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]->what);
    t_dsm_Service s{};
    ASSERT_TRUE(dsm1_20ReadBearerCapability(rows[i]->bc.data(), 0, &s));
    const auto one = [&](const char* name) {
      const auto v = tshark::field_values(texts[i], name);
      EXPECT_EQ(v.size(), 1u) << name;
      return v.empty() ? ~0ull : v[0];
    };
    EXPECT_EQ(one("Information transfer capability"), s.v_ITC);
    EXPECT_EQ(one("Number of Stop Bits"), s.v_NSB);
    EXPECT_EQ(one("Number of data bits excluding parity bit if present"), s.v_NDB);
    EXPECT_EQ(one("User rate"), s.v_UserRate);
    EXPECT_EQ(one("Parity information"), s.v_Parity);
    EXPECT_EQ(one("Connection element"), s.v_CE);
  }
}

TEST(DsmService, TheElementLengthBoundsTheWalk) {
  // The octets after the stated length are never read: 6c lies beyond it.
  const V bc = {6, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80};
  t_dsm_Service s{};
  EXPECT_FALSE(dsm1_20ReadBearerCapability(bc.data(), 0, &s));
  EXPECT_FALSE(dsm1_20ReadBearerCapability(nullptr, 0, &s));
}

TEST(DsmService, ConfiguringTheDspPreloadsTheFrameOfTheService) {
  const V nt = {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};
  const V tr = {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80};
  std::memset(dsm4_RxArea(), 0x55, DSM_AREA_SIZE);
  dsm1_21ConfigureDsp(nt.data());
  EXPECT_EQ(v_dsp_Data_Config, 0x525);
  // An RLP NULL frame: 27 frame octets, valid, U frame header NULL.
  const V null_frame = {28, 1, 0xF8, 0x3D};
  EXPECT_EQ(V(dsm4_TxArea(), dsm4_TxArea() + 4), null_frame);
  for (u16 i = 4; i < DSM_AREA_SIZE; ++i) EXPECT_EQ(dsm4_TxArea()[i], 0) << i;
  for (u16 i = 0; i < DSM_AREA_SIZE; ++i) EXPECT_EQ(dsm4_RxArea()[i], 0) << i;
  dsm1_21ConfigureDsp(tr.data());
  EXPECT_EQ(v_dsp_Data_Config, 0x505);
  EXPECT_EQ(V(dsm4_TxArea(), dsm4_TxArea() + 4), (V{0x80, 0, 0, 0}));
}

}  // namespace
