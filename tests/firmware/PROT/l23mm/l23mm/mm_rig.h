// Shared set-up of MM's library tests: a known subscriber (IMSI, IMEI), the
// initial data, and MM's active state for the functions that decide by it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "hfd2blk.h"
#include "l23guf.h"
#include "l23mm.h"

namespace mm_rig {

// IMSI 262 01 123456789 0 as the value of a mobile identity (type 1, odd).
inline const std::vector<u8> kImsi = {0x29, 0x26, 0x10, 0x21, 0x43, 0x65, 0x87, 0x09};
// Its home PLMN in the 3-octet coding: MCC 262, MNC digits 0 1, MNC digit 3 =
// IMSI digit 6 (1).
inline const T_plmn_selected kHome = {{0x62, 0x12}, 0x10};

inline void SetImsi() {
  v_mma_ImsiLen = static_cast<u8>(kImsi.size());
  std::memcpy(a_mma_Imsi, kImsi.data(), kImsi.size());
  u8 lv[9] = {8};
  std::memcpy(lv + 1, kImsi.data(), 8);
  guf5_19SetActingHplmn(nullptr);
  guf5_5StHomePlmn(lv, &s_mma_HomePlmn);
}

// IMEI 35 209900 176148 1 in the parameter store, two digits per octet, low digit first.
inline void SetImei() {
  u8* p = hee_ImeiParam::whole::ram();
  const u8 stored[8] = {0x53, 0x02, 0x99, 0x00, 0x71, 0x16, 0x84, 0x01};
  std::memcpy(p + sizeof(t_hee_SectionHeader), stored, sizeof stored);
}
// The IMEI as a mobile identity (GSM 04.08 10.5.1.4, check digit sent as 0).
inline const std::vector<u8> kImeiLv = {0x08, 0x3A, 0x25, 0x90, 0x09, 0x10, 0x67, 0x41, 0x08};

inline std::vector<u8> Bytes(const u8* p, std::size_t n) { return std::vector<u8>(p, p + n); }
inline std::vector<u8> Plmn(const T_plmn_selected& p) { return {p.mcc[0], p.mcc[1], p.mnc}; }

}  // namespace mm_rig
