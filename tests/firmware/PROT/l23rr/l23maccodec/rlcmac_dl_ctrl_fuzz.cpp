// Fuzz target: downlink RLC/MAC control messages from the air. Any octets, of any length up to a
// two-block message, go through every control-message decoder and the frequency parameters and
// starting-time readers: nothing is read outside the octets given (they sit in a buffer of exactly
// that size), every result is 0, 35 or 67, the counts and lengths stay within their records and
// nothing restarts the handset.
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
void RequireAllocation(const t_mac_MobileAllocation& a) { Require(a.v_NbFreq <= MAC_NB_FREQ || a.v_NbFreq == 0xFF); }
void RequireFixed(u8 vp_Type, const t_mac_UpAlloc& u, u8 vp_Max) {
  if (vp_Type == MAC_ALLOC_FIXED) Require(u.s_FixedAlloc.v_BitmapLength <= vp_Max);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 45) return 0;
  // The first octet steers the context: the carrying timeslot and whether the frame is known.
  mac_cell::Cell cell;
  cell.env.v_ReceivedCtrlBlockTn = data[0] & 7;
  cell.env.v_ReceivedCtrlBlockFn = (data[0] & 8) != 0 ? 0xFFFF : 42431;
  cell.env.s_Own.v_Tlli = (data[0] & 0x10) != 0 ? 0xC0010203 : 0xFFFFFFFF;
  const std::vector<u8> m(data + 1, data + size);  // exactly the message: ASan sees any overread
  const u8* p = m.data();
  const u32 n = static_cast<u32>(m.size());

  t_mac_PacketAccessReject par;
  RequireResult(mac08_00DecodePacketAccessReject(p, n, &par, &cell.env));
  Require(par.v_T3172Value <= 255u * 1000u);
  t_mac_PacketDownlinkAssignment pda;
  RequireResult(mac08_01DecodePacketDownlinkAssignment(p, n, &pda, &cell.env));
  t_mac_PacketPdchRelease ppr;
  RequireResult(mac08_02DecodePacketPdchRelease(p, n, &ppr, &cell.env));
  t_mac_PacketPwrCtrlTimingAdv pta;
  RequireResult(mac08_03DecodePacketPowerControlTimingAdvance(p, n, &pta, &cell.env));
  t_mac_PacketQueuingNotification pqn;
  RequireResult(mac08_04DecodePacketQueuingNotification(p, n, &pqn, &cell.env));
  t_mac_PacketTbfRelease ptr;
  RequireResult(mac08_10DecodePacketTbfRelease(p, n, &ptr, &cell.env));
  // The records are the MAC's only when the decoding succeeded (the caller drops them otherwise).
  t_mac_PacketTimeslotReconfigure tsr;
  const u8 rt = mac08_11DecodePacketTimeslotReconfigure(p, n, &tsr, &cell.env);
  RequireResult(rt);
  if (rt == MAC_DEC_OK) {
    RequireAllocation(tsr.s_MobileAllocation);
    RequireFixed(tsr.v_AllocType, tsr.u_UpAlloc, 127);  // a given length has 7 bits; the rest form stops at 64
  }
  t_mac_PacketUplinkAssignment pua;
  const u8 ru = mac08_12DecodePacketUplinkAssignment(p, n, &pua, &cell.env);
  RequireResult(ru);
  if (ru == MAC_DEC_OK) {
    RequireAllocation(pua.s_MobileAllocationAT);
    RequireFixed(pua.v_AllocType, pua.u_UpAlloc, 127);
  }

  // The downlink assignment's kept frequency parameters, decoded as the MAC does later.
  if (pda.v_FIType == MAC_FI_FREQ_PARAMS) {
    t_mac_CsnReader r;
    mac08_40InitReader(&r, pda.a_FrequencyInfoAT, sizeof pda.a_FrequencyInfoAT, 0);
    t_mac_MobileAllocation a;
    RequireResult(mac08_27DecodeFrequencyParametersIe(&r, &a, &cell.env));
    RequireAllocation(a);
  }
  // The information elements straight from the octets.
  t_mac_CsnReader r;
  mac08_40InitReader(&r, p, n, 0);
  t_mac_MobileAllocation a;
  RequireResult(mac08_27DecodeFrequencyParametersIe(&r, &a, &cell.env));
  RequireAllocation(a);
  mac08_40InitReader(&r, p, n, 0);
  const u16 fn = mac08_21GetStartingTime(&r, cell.env.v_ReceivedCtrlBlockFn);
  Require(fn < 42432 || fn == 0xFFFF);
  return 0;
}
