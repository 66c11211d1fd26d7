// What the MAC codec tests share: the cell the decoders read, downlink blocks for tshark, the
// check that tshark read a vector cleanly, and a recorder of the reports the decoders make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "mac_cell.h"
#include "din3def.h"
#include "maccodec.h"
#include "tshark.h"

namespace mac_vectors {

using csn1_bits::Bits;
using mac_cell::Cell;

// A downlink RLC/MAC control block: header 0x40 (payload type 01, no optional octets), then the
// message padded to 22 octets.
inline std::vector<std::uint8_t> DlBlock(const Bits& message) {
  std::vector<std::uint8_t> b = message.octets(22);
  b.insert(b.begin(), 0x40);
  return b;
}
// The message octets of a downlink block (what the RLC downlink hands to the MAC).
inline std::vector<std::uint8_t> Message(const std::vector<std::uint8_t>& block) {
  return std::vector<std::uint8_t>(block.begin() + 1, block.end());
}

// tshark read the vector without a malformed or warning item.
inline void ExpectClean(const std::string& text) {
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Expert Info"), std::string::npos) << text;
  EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
}
// tshark's text of one PDU under a dissector, checked clean (MAC_DUMP set in the environment
// prints it, for writing a new vector).
inline std::string Dissect(const std::vector<std::uint8_t>& pdu, const char* dissector) {
  const std::string t = tshark::dissect(pdu, dissector);
  if (std::getenv("MAC_DUMP") != nullptr) std::printf("%s\n", t.c_str());
  ExpectClean(t);
  return t;
}
// The single value tshark shows for a field (0xFFFFFFFF when it shows none or several).
inline std::uint64_t Field(const std::string& text, const std::string& name) {
  const std::vector<std::uint64_t> v = tshark::field_values(text, name);
  return v.size() == 1 ? v[0] : 0xFFFFFFFFu;
}

// Records the non-blocking reports made while it lives.
class Reports {
 public:
  Reports() : saved_(p_din3_ReportHook) {
    codes().clear();
    p_din3_ReportHook = [](u8 vp_Type, u32 vp_Code) {
      if (vp_Type == DIN_NON_BLOCKING_ERROR) codes().push_back(vp_Code);
    };
  }
  ~Reports() { p_din3_ReportHook = saved_; }
  static std::vector<u32>& codes() {
    static std::vector<u32> c;
    return c;
  }
  bool Has(u32 code) const {
    for (u32 c : codes()) {
      if (c == code) return true;
    }
    return false;
  }

 private:
  t_din3_ReportHook saved_;
};

}  // namespace mac_vectors
