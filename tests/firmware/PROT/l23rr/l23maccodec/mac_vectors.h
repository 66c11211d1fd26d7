// What the MAC codec tests share: the cell the decoders read, downlink blocks for tshark, the
// check that tshark read a vector cleanly, and a recorder of the reports the decoders make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "din3def.h"
#include "maccodec.h"
#include "rrm57sys.h"
#include "tshark.h"

namespace mac_vectors {

using csn1_bits::Bits;

// RR's frequency-list decoder, as the MAC process hands it to the codec.
inline void RrFreqList(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, u8 vp_Capacity, u8 vp_Band) {
  rrm57_47DecodeFreqListOnly(pp_Ie, vp_Len, pp_Out, vp_Capacity, 0, vp_Band);
}

// A GSM 900 cell: reference lists 1 {10, 20, 30, 40} and 2 {20, 50, 60}, cell allocation
// {1, 2, 3, 4, 5, 6, 7, 8}, allocation number 3 stored (ARFCNs 5 and 6), PSI2 change mark 2.
struct Cell {
  t_mac_CellInfo info;
  t_mac_CodecEnv env;
  Cell() {
    std::memset(&info, 0xFF, sizeof info);
    info.a_RefFreqLists[0].v_RflNumber = 1;
    const u16 l1[] = {10, 20, 30, 40}, l2[] = {20, 50, 60};
    std::memcpy(info.a_RefFreqLists[0].a_Freq, l1, sizeof l1);
    info.a_RefFreqLists[1].v_RflNumber = 2;
    std::memcpy(info.a_RefFreqLists[1].a_Freq, l2, sizeof l2);
    for (u16 i = 0; i < 8; ++i) info.a_CellAllocation[i] = static_cast<u16>(i + 1);
    t_mac_MobileAllocation& ma = info.a_MobileAllocations[0];
    ma.v_MaNumber = 3;
    ma.v_Maio = 0;
    ma.v_Hsn = 9;
    ma.a_Freq[0] = 5;
    ma.a_Freq[1] = 6;
    ma.v_NbFreq = 2;
    ma.v_FreqBand = MAC_BAND_900;
    info.v_ChangeMark = 2;
    std::memset(&env, 0, sizeof env);
    env.p_Cell = &info;
    env.v_ReceivedCtrlBlockFn = 100;
    env.v_ReceivedCtrlBlockTn = 3;
    env.v_CellBand = MAC_BAND_900;
    env.v_RadioPrio = 1;
    env.p_FreqListDecoder = RrFreqList;
    env.s_Own.v_Tlli = 0xFFFFFFFF;
    env.s_Own.v_UpTfi = env.s_Own.v_DwTfi = 0xFF;
  }
};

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
