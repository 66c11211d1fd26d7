// Fuzz target: packet system information and assignments outside the PACCH. Any octets go
// through the PSI1, PSI2 (one and several instances), PSI3, PSI13 and SI13 decoders, the GPRS
// mobile allocation, the IMMEDIATE ASSIGNMENT (alone and as a pair into one record), the PDCH
// ASSIGNMENT COMMAND and the kept downlink frequencies: nothing is read outside the octets given,
// every result is 0, 35 or 67, allocations keep at most 64 ARFCNs and nothing restarts the handset.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "mac_cell.h"
#include "maccodec.h"

namespace {
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
void RequireResult(u8 vp_Result) {
  Require(vp_Result == MAC_DEC_OK || vp_Result == MAC_DEC_FREQ_UNUSABLE || vp_Result == MAC_DEC_NOT_DECODABLE);
}
void RequireAllocation(const t_mac_MobileAllocation& a) {
  Require(a.v_NbFreq <= MAC_NB_FREQ || a.v_NbFreq == 0xFF);
  if (a.v_NbFreq != 0xFF && a.v_NbFreq < MAC_NB_FREQ) Require(a.a_Freq[a.v_NbFreq] == 0xFFFF);
}
void RequireAssignment(u8 vp_UpOrDw, const t_mac_UpOrDwAssignment& u) {
  if (vp_UpOrDw == MAC_IA_UPLINK) {
    RequireAllocation(u.s_UpIA.s_MobileAllocationAT);
    RequireAllocation(u.s_UpIA.s_MobileAllocationBT);
    if (u.s_UpIA.v_AllocType == MAC_ALLOC_FIXED) Require(u.s_UpIA.u_UpAlloc.s_FixedAlloc.v_BitmapLength <= 127);
  } else if (vp_UpOrDw == MAC_IA_DOWNLINK) {
    RequireAllocation(u.s_DwIA.s_MobileAllocationAT);
    RequireAllocation(u.s_DwIA.s_MobileAllocationBT);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8 * MAC_CTRL_BLOCK + 1) return 0;
  mac_cell::Cell cell;
  cell.env.v_RadioPrio = data[0] & 3;
  cell.env.v_Pcs1900 = (data[0] >> 2) & 1;
  cell.env.v_CellBand = (data[0] & 8) != 0 ? MAC_BAND_1900 : MAC_BAND_900;
  const std::vector<u8> m(data + 1, data + size);  // exactly the message: ASan sees any overread
  const u8* p = m.data();
  const u32 n = static_cast<u32>(m.size());

  t_mac_DecodedPsi1 psi1;
  RequireResult(mac08_05DecodePacketSystemInformation1(p, n, &psi1, &cell.env));
  t_mac_DecodedPsi2 psi2;
  RequireResult(mac08_07DecodePacketSystemInformation2(p, n, &psi2));
  for (const t_mac_RefFreqStruct& r : psi2.a_RefFreqList) {
    Require(r.v_RflNumber == 0xFF || r.v_LengthRflContents <= MAC_RFL_OCTETS);
  }
  t_mac_DecodedPsi3 psi3;
  RequireResult(mac08_08DecodePacketSystemInformation3(p, n, &psi3));
  t_mac_DecodedPsi13 psi13;
  RequireResult(mac08_09DecodePacketSystemInformation13(p, n, &psi13, &cell.env));
  RequireAllocation(psi13.s_GprsMobileAllocation);
  t_mac_DecodedSi13 si13;
  RequireResult(mac08_13DecodeBcchSystemInformation13(p, n, &si13));

  // Whole 23-octet instances of PSI2, as RR hands them over.
  std::vector<std::vector<u8>> blocks;
  for (u32 k = 0; k + MAC_CTRL_BLOCK <= n && k / MAC_CTRL_BLOCK < 8; k += MAC_CTRL_BLOCK) {
    blocks.emplace_back(p + k, p + k + MAC_CTRL_BLOCK);
  }
  const u8* instances[8] = {};
  for (std::size_t i = 0; i < blocks.size(); ++i) instances[i] = blocks[i].data();
  RequireResult(mac08_06DecodeSeveralInstancePsi2(instances, &psi2));

  t_mac_CsnReader r;
  mac08_40InitReader(&r, p, n, 0);
  t_mac_MobileAllocation a;
  RequireResult(mac08_25DecodeGprsMAIe(&r, &a, &cell.env));
  RequireAllocation(a);

  // One IMMEDIATE ASSIGNMENT, then the input's two halves as a pair into one record.
  t_mac_ImmediateAssignment ia;
  std::memset(&ia, 0xFF, sizeof ia);
  if (mac08_14DecodeCcchImmediateAssignment(p, n, &ia, &cell.env) == MAC_DEC_OK) {
    RequireAssignment(ia.v_UpOrDw, ia.u_IA);
  }
  if (ia.v_UpOrDw == MAC_IA_DOWNLINK && ia.u_IA.s_DwIA.v_FIType == MAC_FI_CCCH_PCD) {
    RequireResult(mac08_30DecodeCcchFreqParamsForDw(ia.u_IA.s_DwIA.a_FrequencyInfoAT, &a, &cell.env));
    RequireAllocation(a);
  }
  const std::vector<u8> first(p, p + n / 2), second(p + n / 2, p + n);
  // A pair: the record is the MAC's only when both decode (the caller drops it otherwise).
  std::memset(&ia, 0xFF, sizeof ia);
  const u8 r2 = mac08_14DecodeCcchImmediateAssignment(second.data(), static_cast<u32>(second.size()), &ia, &cell.env);
  const u8 r1 = mac08_14DecodeCcchImmediateAssignment(first.data(), static_cast<u32>(first.size()), &ia, &cell.env);
  RequireResult(r1);
  RequireResult(r2);
  if (r1 == MAC_DEC_OK && r2 == MAC_DEC_OK) RequireAssignment(ia.v_UpOrDw, ia.u_IA);

  t_mac_PdchAssignment pa;
  const u8 rp = mac08_15DecodeCcchPdchAssignment(p, n, &pa, &cell.env);
  RequireResult(rp);
  if (rp == MAC_DEC_OK) RequireAssignment(pa.v_UpOrDw, pa.u_PA);
  return 0;
}
