// Downlink control messages and RR's inputs for the MAC's downlink tests, built field by field
// after 3GPP TS 44.060 11.2 (RLC/MAC control messages) and 3GPP TS 44.018 9.1.18 (IMMEDIATE
// ASSIGNMENT), each as the RLC downlink or RR hands it to the MAC.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "mac_proc.h"
#include "mac_rig.h"

namespace mac_dw_vectors {

using csn1_bits::Bits;
using mac_rig::bytes_of;

inline constexpr u32 kTlli = 0xC0010203;

inline Bits Start(u32 vp_Type) { return Bits().f(vp_Type, 6).f(0, 2); }  // PAGE_MODE normal

// PACKET DOWNLINK ASSIGNMENT (44.060 11.2.7) addressed by TLLI, dynamic allocation: RLC mode,
// CONTROL_ACK, timeslots, timing advance 10, frequency parameters with TSC and ARFCN 60 (tsc < 0:
// none), downlink TFI (tfi < 0: none); no power control, starting time or measurement mapping.
// maNumber >= 0: the frequency parameters name that mobile allocation (indirect encoding, MAIO 0,
// no change mark) instead of ARFCN 60.
inline std::vector<std::uint8_t> Pda(int tfi, int tsc, u8 ts, u8 rlcMode = 0, u8 controlAck = 0, int maNumber = -1) {
  Bits b = Start(0x02).s("0").s("10").f(kTlli, 32).s("0").f(0, 2).f(rlcMode, 1).f(controlAck, 1).f(ts, 8);
  b.s("1").f(10, 6).s("0").s("0");
  if (tsc >= 0 && maNumber >= 0) {
    b.s("1").f(static_cast<u32>(tsc), 3).s("01").f(0, 6).f(static_cast<u32>(maNumber), 4).s("0");
  } else if (tsc >= 0) {
    b.s("1").f(static_cast<u32>(tsc), 3).s("00").f(60, 10);
  } else {
    b.s("0");
  }
  if (tfi >= 0) {
    b.s("1").f(static_cast<u32>(tfi), 5);
  } else {
    b.s("0");
  }
  b.s("0 0 0 0");
  t_mac_RalPeerDwAssignReq r;
  std::memset(&r, 0, sizeof r);
  r.v_FrameNumber = 100;
  const auto o = b.octets(22);
  std::memcpy(r.a_PacketDownlinkAssignment, o.data(), o.size());
  r.v_PollingExecTime = MAC_NO_POLL;
  return bytes_of(r);
}

// PACKET UPLINK ASSIGNMENT (44.060 11.2.29) by TLLI, CS-2, timing advance 12, no frequency
// parameters, dynamic allocation with USF granularity 1, uplink TFI 17, open-ended, no starting
// time, ALPHA 6 and USF 5 gamma 3 on TS 2 only.
inline std::vector<std::uint8_t> Pua() {
  Bits b = Start(0x0A).s("0").s("10").f(kTlli, 32).s("0").f(1, 2).s("0").s("1").f(12, 6).s("0");
  b.s("0").s("01").s("0").s("0").s("1").s("1").f(17, 5).s("0").s("0").s("1").f(6, 4);
  b.s("0 0 1").f(5, 3).f(3, 5).s("0 0 0 0 0");
  t_mac_RalPeerUpAssignReq r;
  std::memset(&r, 0, sizeof r);
  r.v_FrameNumber = 100;
  const auto o = b.octets(22);
  std::memcpy(r.a_PacketUplinkAssignment, o.data(), o.size());
  r.v_PollingExecTime = MAC_NO_POLL;
  r.v_CtrlContentsLength = 22;
  return bytes_of(r);
}

// PACKET TIMESLOT RECONFIGURE (44.060 11.2.31) by the downlink TFI 5: CS-1, timing advance 7,
// RLC mode 0, CONTROL_ACK 0, downlink TFI 4, uplink TFI 6, downlink TS 2, no frequency
// parameters, dynamic allocation (USF granularity 1 block, the TFI given above, open-ended, no
// starting time, ALPHA 6, USF 5 gamma 3 on TS 2 only).
inline std::vector<std::uint8_t> Ptr() {
  Bits b = Start(0x07).s("0").s("1").f(5, 5).s("0").f(0, 2);
  b.s("1").f(7, 6).s("0").s("0").s("0").s("0").s("1").f(4, 5).s("1").f(6, 5).f(0x20, 8).s("0");
  b.s("0").s("0").s("0").s("0").s("0").s("0").s("1").f(6, 4).s("0 0 1").f(5, 3).f(3, 5).s("0 0 0 0 0");
  t_mac_RalPeerTimeslotReconfReq r;
  std::memset(&r, 0, sizeof r);
  r.v_FrameNumber = 100;
  const auto o = b.octets(22);
  std::memcpy(r.a_PacketTimeslotReconfigure, o.data(), o.size());
  r.v_PollingExecTime = MAC_NO_POLL;
  r.v_CtrlContentsLength = 22;
  return bytes_of(r);
}

// PACKET TBF RELEASE (44.060 11.2.26) by the downlink TFI.
inline std::vector<std::uint8_t> TbfRelease(bool up, bool dw, u8 cause) {
  const auto o = Start(0x08).s("0").s("1").f(5, 5).f(up, 1).f(dw, 1).f(cause, 4).octets(22);
  t_mac_RalPeerTbfReleaseReq r;
  std::memcpy(r.a_PacketTbfRelease, o.data(), sizeof r.a_PacketTbfRelease);
  return bytes_of(r);
}

// PACKET PDCH RELEASE (44.060 11.2.11) with TIMESLOTS_AVAILABLE.
inline std::vector<std::uint8_t> PdchRelease(u8 available) {
  const auto o = Start(0x23).s("1").f(available, 8).octets(22);
  t_mac_RalPeerPdchReleaseReq r;
  r.v_TimeslotNumber = 2;
  std::memcpy(r.a_PacketPdchRelease, o.data(), sizeof r.a_PacketPdchRelease);
  return bytes_of(r);
}

// IMMEDIATE ASSIGNMENT for a downlink TBF as RR hands it (from the L2 pseudo length): packet
// channel description TS 2, TSC 2, ARFCN 60; rest octets' Packet Downlink Assignment with TLLI,
// the TFI, RLC mode 0, no power control, POLLING 0, TA_VALID 1, no starting time.
inline u8* DownlinkIa(u8 tfi) {
  std::vector<u8> o = {0, 0x06, 0x3F, 0x30, 0x0A, 0x40, 60, 0x7A, 0x00, 0x00, 5, 0};
  o[0] = static_cast<u8>(((o.size() - 1) << 2) | 1);
  Bits b = Bits().bytes(o, o.size() * 8);
  b.lh(true).lh(true).s("0 1").f(kTlli, 32).s("1").f(tfi, 5).s("0").s("0").s("0 1").s("0").s("0");
  const auto m = b.octets(23);
  auto* p = static_cast<u8*>(RtkGetMemory(23));
  std::memcpy(p, m.data(), 23);
  return p;
}

// PACKET ACCESS REJECT (44.060 11.2.1) for this TLLI, with a wait indication in seconds or none.
inline std::vector<std::uint8_t> AccessReject(u32 vp_WaitSeconds) {
  Bits b = Bits().f(0x21, 6).f(0, 2).s("0").f(kTlli, 32);
  if (vp_WaitSeconds != 0)
    b.s("1").f(vp_WaitSeconds, 8).s("0");
  else
    b.s("0");
  b.s("0");
  t_mac_RalPeerAccessRejectReq r;
  const auto o = b.octets(sizeof r.a_PacketAccessReject);
  std::memcpy(r.a_PacketAccessReject, o.data(), o.size());
  return bytes_of(r);
}

// The RLC uplink's digest of a PACKET UPLINK ACK/NACK (44.060 11.2.28) with the given fixed
// allocation information (0 none, 1 new allocation, 2 with new timeslots, 3 repeat): TS 2,
// downlink control timeslot 2, an 8-bit allocation bitmap, starting time 400, no power or timing
// advance change.
inline std::vector<std::uint8_t> AckNack(u8 vp_Info) {
  t_mac_RalUpUplinkAckNackReq r;
  std::memset(&r, 0xFF, sizeof r);
  r.v_FrameNumber = 300;
  r.v_UplinkAckNackInfo = vp_Info;
  r.v_TimeslotAllocUp = 0x20;
  r.s_UplinkFixedAllocForL1.v_DwCtrlTimeslot = 2;
  r.s_UplinkFixedAllocForL1.v_BBP = 0;
  r.s_UplinkFixedAllocForL1.v_BitmapLength = 8;
  std::memset(r.s_UplinkFixedAllocForL1.a_AllocBitmap, 0xAA, 16);
  r.v_StartingTime = 400;
  r.v_UpAckNackPurpose = 1;
  return bytes_of(r);
}

// The RLC uplink's request for more resources: 900 octets, radio priority 2, peak throughput 4.
inline std::vector<std::uint8_t> ModifyReq() {
  t_mac_RalUpTbfModifyReq m;
  std::memset(&m, 0xFF, sizeof m);
  m.v_Tlli = kTlli;
  m.v_RadioPrio = 2;
  m.v_PeakThroughput = 4;
  m.v_NbOctetCount = 900;
  m.v_LlPduType = 0;
  m.v_RepeatIndicator = 0;
  return bytes_of(m);
}

inline std::vector<std::uint8_t> StartRsp() {
  t_mac_RaaStartMacProcedureRsp r;
  std::memset(&r, 0, sizeof r);
  r.s_PrachCtrlParam.v_MaxRetrans = 0xFF;  // a cell without PBCCH
  r.s_GprsMobileAllocation.v_MaNumber = 0xFF;
  r.v_RetryBit = 0xFF;
  r.v_T3192Value = 3;
  r.v_T3168Value = 4;  // 2 s
  r.v_Tlli = kTlli;
  r.v_MacProcedureType = 3;
  r.p_ImmediateAssignment1 = r.p_ImmediateAssignment2 = r.p_PdchAssignment = nullptr;
  return bytes_of(r);
}

}  // namespace mac_dw_vectors
