// Shared set-up of MM's library tests: a known subscriber (IMSI, IMEI), the
// initial data, and MM's active state for the functions that decide by it.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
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

// IMEI 352099 00 176148, check digit 1, in the parameter store's IMEI record: TAC, FAC and SNR
// in BCD, the first digit in the high half of each octet, then the check digit.
inline void SetImei() {
  u8* p = hee_ImeiParam::whole::ram();
  const u8 stored[8] = {0x35, 0x20, 0x99, 0x00, 0x17, 0x61, 0x48, 0x01};
  std::memcpy(p + sizeof(t_hee_SectionHeader), stored, sizeof stored);
}
// The IMEI as a mobile identity (GSM 04.08 10.5.1.4, check digit sent as 0).
inline const std::vector<u8> kImeiLv = {0x08, 0x3A, 0x25, 0x90, 0x09, 0x10, 0x67, 0x41, 0x08};

inline std::vector<u8> Bytes(const u8* p, std::size_t n) { return std::vector<u8>(p, p + n); }
inline std::vector<u8> Plmn(const T_plmn_selected& p) { return {p.mcc[0], p.mcc[1], p.mnc}; }

}  // namespace mm_rig

#include "upvsap.h"

namespace mm_rig {

// MM's library and process tests run without the SIM access process: the file
// table holds a card (phase 2, CHV1 disabled, every service) whose files may
// all be read and updated, so the card model or the test decides each answer.
inline void GrantAllSimFiles() {
  v_upv_SimPhase = 2;
  s_upv_SimAccessRights = {2, 1, 0};
  u8 sst[16];
  std::memset(sst, 0xFF, sizeof sst);
  upv1_6SmcSvcSetup(UPV_EF_SST, sst, sizeof sst);
  // EF header: size 256, access conditions always, not invalidated.
  const u8 ef[15] = {0, 0, 0x01, 0x00, 0x6F, 0x00, 0x04, 0, 0x00, 0x00, 0x00, 0x01, 2, 0, 0};
  for (u8 index : {UPV_EF_PLMNSEL, UPV_EF_KC_GPRS, UPV_EF_LOCI_GPRS, UPV_EF_KC, UPV_EF_HPLMN, UPV_EF_BCCH, UPV_EF_ACC,
                   UPV_EF_FPLMN, UPV_EF_LOCI, UPV_EF_ACTING_HPLMN}) {
    upv1_20FileStatusUpdate(ef, sizeof ef, index);
    upv1_SetActivation(index, 2);
  }
}

}  // namespace mm_rig
