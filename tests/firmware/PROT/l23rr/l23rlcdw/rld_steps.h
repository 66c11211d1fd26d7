// Steps shared by the RLC downlink's tests: a downlink TBF on the rig, data blocks holding whole
// PDUs, PDAN fields read back by tshark.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l1s_pdch.h"
#include "rld_rig.h"
#include "tshark.h"

namespace rld_steps {

using rld_rig::Block;
using rld_rig::Queued;

inline constexpr std::uint32_t kTlli = 0xC1234567, kOldTlli = 0xC7654321;
inline constexpr std::uint8_t kDwTfi = 5, kUpTfi = 9;

// The rig with RR's configuration, the MAC's filter on the downlink TFI and a TBF in `mode`.
inline void open_tbf(rld_rig::Rig& rig, std::uint8_t mode, std::uint8_t t3192_code = 0) {
  rig.configure(kTlli);
  rig.filter(3, kDwTfi);
  rig.establish(kDwTfi, mode, t3192_code);
  ASSERT_TRUE(rig.in_transfer());
}

// The address octet of an LLC frame of SAPI 3 (PD 0): LLC management takes only frames of its
// SAPIs, so the PDUs the tests follow begin with it.
inline constexpr std::uint8_t kLlcAddress = 0x03;

// A CS-1 block holding one whole PDU of `len` octets (one length indicator): an LLC address
// octet, then each octet `tag`.
inline Block whole_pdu(std::uint8_t bsn, std::uint8_t tag, std::uint8_t len = 19, std::uint8_t sp = 0,
                       std::uint8_t fbi = 0, std::uint16_t frame = 0) {
  std::vector<std::uint8_t> p{static_cast<std::uint8_t>((len << 2) | 1), kLlcAddress};
  p.insert(p.end(), len - 1, tag);
  return rld_rig::data_block(kDwTfi, bsn, p, 0, fbi, sp, 0, 0, frame);
}

// A length-indicator octet.
constexpr std::uint8_t L(std::uint8_t li, std::uint8_t m, std::uint8_t e) {
  return static_cast<std::uint8_t>((li << 2) | (m << 1) | e);
}
// n octets counting from `from`.
inline std::vector<std::uint8_t> seq(std::uint8_t from, std::size_t n) {
  std::vector<std::uint8_t> v;
  for (std::size_t i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(from + i));
  return v;
}
// `v` with the LLC address octet at each position where a PDU the test follows begins.
inline std::vector<std::uint8_t> addressed(std::vector<std::uint8_t> v, std::initializer_list<std::size_t> at) {
  for (std::size_t i : at) v.at(i) = kLlcAddress;
  return v;
}
inline std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The octet after the address of each PDU given to LLC (its tag), taking them.
inline std::vector<std::uint8_t> tags(rld_rig::Rig& rig) {
  std::vector<std::uint8_t> t;
  for (const rld_rig::LlcPdu& p : rig.pdus()) t.push_back(p.octets.size() < 2 ? 0 : p.octets[1]);
  return t;
}

// The PDANs (queue 7) among the queued records; others fail the test.
inline std::vector<Queued> pdans(rld_rig::Rig& rig) {
  std::vector<Queued> out;
  for (const Queued& q : rig.queued()) {
    EXPECT_EQ(q.queue, L1_PQ_DL_ACK_NACK) << "a record on queue " << int(q.queue);
    out.push_back(q);
  }
  return out;
}

// tshark's reading of uplink control blocks: no malformed packet or warning, the text of each.
inline std::vector<std::string> dissect_ul(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::string> texts = tshark::dissect_each(blocks, "gsm_rlcmac_ul");
  for (const std::string& t : texts) {
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(t.find("Expert Info (Warning"), std::string::npos) << t;
  }
  return texts;
}

inline std::uint64_t one(const std::string& text, const std::string& field) {
  const std::vector<std::uint64_t> v = tshark::field_values(text, field);
  EXPECT_EQ(v.size(), 1u) << field << " in\n" << text;
  return v.empty() ? ~0ull : v[0];
}

// A downlink control message of `mt` whose fields after PAGE_MODE are `rest`, as 22 octets.
inline std::vector<std::uint8_t> msg(std::uint32_t mt, const csn1_bits::Bits& rest, std::size_t n = 22) {
  csn1_bits::Bits b;
  b.f(mt, 6).f(0, 2).add(rest);
  return b.octets(n);
}

}  // namespace rld_steps
