// Hand-built CSN.1 bit strings for the packet message tests (RR's and the MAC's): fields appended
// MSB first as the GSM 04.60 / 04.08 descriptions list them, L/H bits of the rest octets, then
// octets padded with the spare padding 0x2B.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace csn1_bits {

class Bits {
 public:
  // A field of n bits.
  Bits& f(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1u) ? '1' : '0');
    return *this;
  }
  // Literal bits, e.g. "10" (anything but 0 and 1 is ignored).
  Bits& s(const std::string& literal) {
    for (char c : literal) {
      if (c == '0' || c == '1') bits_.push_back(c);
    }
    return *this;
  }
  // A CSN.1 L/H bit of GSM 04.08 rest octets: H differs from the padding bit of its position,
  // counted from `origin_bit`, the position of this string's first bit in the message.
  Bits& lh(bool high, std::size_t origin_bit = 0) {
    const std::size_t p = origin_bit + bits_.size();
    const bool pad = ((0x2Bu >> (7 - (p & 7))) & 1u) != 0;
    bits_.push_back((pad != high) ? '1' : '0');
    return *this;
  }
  // n octets of a byte string (e.g. an IE copied bit by bit).
  Bits& bytes(const std::vector<std::uint8_t>& octets, std::size_t nbits) {
    for (std::size_t i = 0; i < nbits; ++i) bits_.push_back(((octets[i / 8] >> (7 - (i & 7))) & 1u) ? '1' : '0');
    return *this;
  }
  Bits& add(const Bits& other) {
    bits_ += other.bits_;
    return *this;
  }
  std::size_t size() const { return bits_.size(); }
  // n octets: the bits, then the padding 0x2B by bit position (bits beyond n octets are cut).
  std::vector<std::uint8_t> octets(std::size_t n) const {
    std::vector<std::uint8_t> out(n, 0);
    for (std::size_t i = 0; i < n * 8; ++i) {
      const bool bit = i < bits_.size() ? bits_[i] == '1' : ((0x2Bu >> (7 - (i & 7))) & 1u) != 0;
      if (bit) out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80u >> (i & 7)));
    }
    return out;
  }

 private:
  std::string bits_;
};

// Downlink message types (GSM 04.60 11.2.0.1).
constexpr std::uint32_t kMtPcco = 0x01, kMtPmo = 0x03, kMtPrach = 0x24, kMtPsi1 = 0x31, kMtPsi2 = 0x32, kMtPsi3 = 0x33,
                        kMtPsi3bis = 0x34, kMtPsi4 = 0x35, kMtPsi5 = 0x36, kMtPsi13 = 0x37;

}  // namespace csn1_bits
