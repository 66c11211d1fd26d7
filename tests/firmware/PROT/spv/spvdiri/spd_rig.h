// The booted handset with a card whose phonebooks are written by the test (GSM 11.11 10.5.1
// records, EXT1 chains, the three UCS-2 codings of annex B); the test plays the user
// interface towards the directory supervisor and reads the card's commands with tshark.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "spvdiri.h"

namespace spd_test {

using namespace acc_test;
constexpr std::uint8_t SPD = PROCESS_SPD;

inline std::string hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}
// Digits as BCD octets, low nibble first, 0xF filler (GSM 11.11 10.5.1, GSM 04.08 10.5.4.7).
inline Bytes bcd(const std::string& digits) {
  Bytes b;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const std::uint8_t lo = static_cast<std::uint8_t>(digits[i] - '0');
    const std::uint8_t hi = i + 1 < digits.size() ? static_cast<std::uint8_t>(digits[i + 1] - '0') : 0xF;
    b.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return b;
}
// An ADN-type record of 14 + alpha octets: alpha, length, TON/NPI, 10 digit octets, CCP, EXT.
inline std::string record(const Bytes& alpha, std::uint8_t ton, const std::string& digits, std::uint8_t ext = 0xFF,
                          std::size_t alpha_len = 14) {
  Bytes r(alpha_len + 14, 0xFF);
  std::copy(alpha.begin(), alpha.begin() + std::min(alpha.size(), alpha_len), r.begin());
  if (!digits.empty()) {
    Bytes d = bcd(digits.substr(0, 20));
    r[alpha_len] = static_cast<std::uint8_t>(1 + d.size());
    r[alpha_len + 1] = ton;
    std::copy(d.begin(), d.end(), r.begin() + alpha_len + 2);
  }
  r[alpha_len + 13] = ext;
  return hex(r);
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string free_records(unsigned n, std::size_t len) { return std::string(2 * len * n, 'f'); }

// A card profile with the lists changed: ADN (6f3a), FDN (6f3b), EXT1 (6f4a) contents given
// as hex records; `adn_attrs` adds words to the ADN line (e.g. "invalidated").
inline std::string profile(const std::string& adn, const std::string& fdn, const std::string& ext1,
                           const std::string& adn_attrs = "") {
  std::string p = pin_off();
  p = with_data(p, "3f00/7f10/6f3a", adn);
  p = with_data(p, "3f00/7f10/6f3b", fdn);
  p = with_data(p, "3f00/7f10/6f4a", ext1);
  if (!adn_attrs.empty()) {
    const std::size_t at = p.find("3f00/7f10/6f3a ");
    const std::size_t d = p.find(" data=", at);
    p.insert(d, " " + adn_attrs);
  }
  return p;
}

struct SpdRig {
  explicit SpdRig(const std::string& prof, const std::string& pcap = "") : b(prof, 0, pcap) {
    EXPECT_TRUE(b.ended());
    b.rig().clear();
    b.card->apdus.clear();
  }
  power_rig::Rig& rig() { return b.rig(); }
  template <class T>
  void ui(std::uint16_t op, const T& body, bool run = true) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&body);
    b.appi_send(MMI, SPD, op, Bytes(p, p + sizeof body));
    if (run) rig().run_for(board::from_s(3));
  }
  std::vector<Received> to(std::uint8_t process, std::uint16_t op) { return b.to(process, op); }
  template <class T>
  T last(std::uint16_t op) {
    T t;
    std::memset(&t, 0, sizeof t);
    auto v = to(MMI, op);
    EXPECT_FALSE(v.empty()) << std::hex << op;
    if (v.empty()) return t;
    const Bytes a = appi(v.back(), sizeof t);
    std::memcpy(&t, a.data(), std::min(a.size(), sizeof t));
    return t;
  }
  t_spd_AppiReadCnf read(std::uint16_t bits, std::uint16_t id, std::uint8_t type, const std::string& s = "",
                         std::uint16_t op = APPI_DIR_READ_REQ, const std::string& initials = "") {
    t_spd_AppiReadReq q = {};
    q.v_ListTypeOnAppi = bits, q.v_RecordId = id, q.v_ResearchType = type, q.v_Alphabet = 4;
    std::strncpy(q.a_SearchedString, s.c_str(), sizeof q.a_SearchedString - 1);
    std::strncpy(q.a_SearchedString_Initials, initials.c_str(), sizeof q.a_SearchedString_Initials - 1);
    rig().clear();
    ui(op, q);
    return last<t_spd_AppiReadCnf>(APPI_DIR_READ_CNF);
  }
  Boot b;
};

}  // namespace spd_test
