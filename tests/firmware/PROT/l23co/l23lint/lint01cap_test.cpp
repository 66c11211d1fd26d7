// The GPRS capability elements: the MS radio access capability per band set,
// checked bit for bit against 3GPP TS 24.008 10.5.5.12a, and the three
// elements inside ATTACH REQUESTs decoded by tshark (gsm_a_dtap).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error_probe.h"
#include "hfd2pro.h"
#include "l23lint.h"
#include "l23rrm.h"
#include "tshark.h"

namespace {

// Band bits of the set-up word.
constexpr std::uint32_t kPgsm = 1u << 13, kEgsm = 1u << 14, kDcs = 1u << 15, kPcs = 1u << 11, k850 = 1u << 12;

void set_word(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The set-up block in the RAM image: band word (octet 12) and multislot class 10
// (bits 13-9 of word 5, octets 20-23).
void configure(std::uint32_t bands) {
  std::uint8_t* setup = s_hee_SetupParam.bytes();
  set_word(setup + 12, bands);
  set_word(setup + 20, 10u << 9);
}

// Packs a text of '0'/'1' (spaces ignored) into octets, zero-filled.
std::vector<std::uint8_t> pack(const std::string& bits, std::size_t* n_bits) {
  std::vector<std::uint8_t> out;
  std::size_t n = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  *n_bits = n;
  return out;
}

// TS 24.008 10.5.5.12a, one access technology with its capabilities: ATT (4),
// length (7), RF power capability (3), A5 bits, ES IND, PS, VGCS, VBS,
// multislot capability. A full entry: A5/1 only, GPRS multislot class 10 without
// extended dynamic allocation, SMS_VALUE 5, SM_VALUE 2 (33 bits of content).
std::string full(const char* att, const char* power) {
  return std::string(att) + " 0100001 " + power + " 1 1000000 1 1 0 0 1 0 1 01010 0 1 0101 0010";
}
// A short entry: no A5 bits, no multislot capability (9 bits of content).
std::string brief(const char* att, const char* power) {
  return std::string(att) + " 0001001 " + power + " 0 1 1 0 0 0";
}

struct Row {
  const char* name;
  std::uint32_t bands;
  std::uint8_t band_indicator;
  std::uint8_t band_in_use;
  std::string bits;  // expected element, each further entry behind a 1, closed by a 0
};

std::vector<Row> rows() {
  return {
      {"E-GSM and DCS", kEgsm | kDcs, 0, 0, full("0001", "100") + " 1 " + brief("0011", "001") + " 0"},
      {"P-GSM and E-GSM give E-GSM only", kPgsm | kEgsm, 0, 0, full("0001", "100") + " 0"},
      {"P-GSM alone", kPgsm, 0, 0, full("0000", "100") + " 0"},
      {"DCS and PCS, no band indicator", kDcs | kPcs, 0, 4, full("0011", "001") + " 0"},
      {"DCS and PCS, band indicator set", kDcs | kPcs, 1, 4, full("0100", "001") + " 0"},
      {"DCS and PCS, PCS in use", kDcs | kPcs, 0, 8, full("0100", "001") + " 0"},
      {"PCS alone", kPcs, 0, 0, full("0100", "001") + " 0"},
      {"GSM 850 alone", k850, 0, 0, full("0111", "100") + " 0"},
      {"E-GSM, DCS and GSM 850", kEgsm | kDcs | k850, 0, 0,
       full("0001", "100") + " 1 " + brief("0011", "001") + " 1 " + brief("0111", "100") + " 0"},
  };
}

TEST(MsRaCapability, EntriesPerBandSetFollowTheStandardBitForBit) {
  for (const Row& r : rows()) {
    configure(r.bands);
    v_lint_MultiSlotClass = 0xFF;
    v_rrm_BandIndicator = r.band_indicator;
    v_rrm_FreqBandInUse = r.band_in_use;
    std::size_t n_bits = 0;
    const std::vector<std::uint8_t> expected = pack(r.bits, &n_bits);
    std::uint8_t out[LINT_MS_RA_CAPA_SIZE];
    std::uint8_t octets = 0xEE, bits = 0xEE;
    lint01_02MsRaCapa(out, &octets, &bits);
    EXPECT_EQ(bits, n_bits) << r.name;
    ASSERT_EQ(octets, expected.size()) << r.name;
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + octets), expected) << r.name;
    for (std::size_t i = octets; i < LINT_MS_RA_CAPA_SIZE; ++i) EXPECT_EQ(out[i], 0) << r.name << " octet " << i;
  }
}

TEST(MsRaCapability, NoBandWritesNothingAndReports) {
  ErrorProbe probe;
  configure(0);
  std::uint8_t out[LINT_MS_RA_CAPA_SIZE];
  std::uint8_t octets = 0xEE, bits = 0xEE;
  lint01_02MsRaCapa(out, &octets, &bits);
  EXPECT_EQ(octets, 0);
  EXPECT_EQ(bits, 0);
  EXPECT_TRUE(probe.Reported());
}

// ATTACH REQUEST (TS 24.008 9.4.1) carrying the three elements as built.
std::vector<std::uint8_t> attach_request() {
  std::vector<std::uint8_t> m = {0x08, 0x01};  // GMM, ATTACH REQUEST
  std::uint8_t v[LINT_MS_RA_CAPA_SIZE];
  std::uint8_t octets = 0, bits = 0;
  lint01_01MsNeCapa(v, &octets, &bits);
  EXPECT_EQ(bits, octets * 8);
  m.push_back(octets);
  m.insert(m.end(), v, v + octets);
  m.push_back(0x71);  // no key (CKSN 7), GPRS attach
  lint01_03MsDRXParameter(v, &octets, &bits);
  EXPECT_EQ(octets, 2);
  EXPECT_EQ(bits, 16);
  m.insert(m.end(), v, v + octets);
  const std::uint8_t imsi[] = {0x08, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};  // 001010000000001
  m.insert(m.end(), imsi, imsi + sizeof imsi);
  const std::uint8_t rai[] = {0x00, 0xF1, 0x10, 0x00, 0x01, 0x01};
  m.insert(m.end(), rai, rai + sizeof rai);
  lint01_02MsRaCapa(v, &octets, &bits);
  m.push_back(octets);
  m.insert(m.end(), v, v + octets);
  return m;
}

TEST(GprsElements, AttachRequestsDecodeByTshark) {
  if (!tshark::present()) return;
  const std::vector<Row> all = rows();
  std::vector<std::vector<std::uint8_t>> requests;
  for (const Row& r : all) {
    configure(r.bands);
    v_lint_MultiSlotClass = 0xFF;
    v_rrm_BandIndicator = r.band_indicator;
    v_rrm_FreqBandInUse = r.band_in_use;
    requests.push_back(attach_request());
  }
  const std::string problems = tshark::read_pdus(
      requests, "gsm_a_dtap", "-Y '_ws.malformed || _ws.expert.severity >= \"Warning\"' -T fields -e frame.number");
  EXPECT_EQ(problems, "") << "frames tshark flags as malformed";
  const std::string fields = tshark::read_pdus(
      requests, "gsm_a_dtap",
      "-T fields -E separator=';' -e gsm_a.dtap.msg_gmm_type -e gsm_a.gm.gmm.net_cap.gea1 -e "
      "gsm_a.gm.gmm.net_cap.gea2 -e gsm_a.gm.gmm.net_cap.gea3 -e gsm_a.gm.gmm.net_cap.smdch -e "
      "gsm_a.gm.gmm.net_cap.smgprs -e gsm_a.gm.gmm.net_cap.ucs2 -e gsm_a.gm.gmm.net_cap.ss_scr_ind -e "
      "gsm_a.gm.gmm.split_pg_cycle_code -e gsm_a.gm.gmm.split_on_ccch -e gsm_a.gm.gmm.non_drx_timer -e "
      "gsm_a.gm.gmm.acc_tech_type -e gsm_a.gm.gmm.acc_cap_struct_len -e gsm_a.gm.rf_power_capability -e "
      "gsm_a.gm.gmm.rac.gprs_multi_slot_class");
  std::istringstream lines(fields);
  // Access technology types, lengths and power classes per row (TS 24.008 10.5.5.12a).
  const char* expected_rac[] = {
      "1,3;0x21,0x09;4,1;10", "1;0x21;4;10", "0;0x21;4;10",
      "3;0x21;1;10",          "4;0x21;1;10", "4;0x21;1;10",
      "4;0x21;1;10",          "7;0x21;4;10", "1,3,7;0x21,0x09,0x09;4,1,4;10",
  };
  std::string line;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "no decode of " << all[i].name;
    // ATTACH REQUEST; GEA/1 off, GEA/2 off, GEA/3 on; SMS via dedicated and GPRS
    // channels; UCS2 1; SS screening 1; DRX: split cycle 8, no split on CCCH, timer 0.
    EXPECT_EQ(line, std::string("0x01;0;0;1;1;1;1;0x01;8;0;0;") + expected_rac[i]) << all[i].name;
  }
  // A5 bits of the first (full) entry: A5/1 only.
  const std::string text = tshark::dissect_all(requests, "gsm_a_dtap");
  EXPECT_NE(text.find("A5/1: encryption algorithm available (1)"), std::string::npos);
  EXPECT_EQ(text.find("A5/2: encryption algorithm available"), std::string::npos);
  EXPECT_EQ(text.find("A5/3: encryption algorithm available"), std::string::npos);
}

}  // namespace
