// SNDCP's N-PDUs and the network's frames as the SAPI 3 test and benchmark hand them to LLC: an
// LL_DATA_REQ (or LL_UNITDATA_REQ) body with its N-PDU in a buffer of the data-path pool 25, and
// a downlink frame put into a buffer as the RLC downlink does and given to LLC management's entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "dmm.h"
#include "l1_rig.h"
#include "l23llc.h"
#include "l23rlcup.h"
#include "llcif.h"
#include "power_rig.h"

namespace llc_sapi3 {

// The request's body for SAPI 3, in clear (the entity ciphers I frames whenever the TLLI's
// context has an algorithm); empty when pool 25 has no buffer.
inline std::vector<std::uint8_t> DataReq(const std::vector<std::uint8_t>& l3, std::uint16_t ref) {
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(25, 28, l3.size() + 18));
  if (b == nullptr) return {};
  std::memset(b, 0, l3.size() + 18);
  b[8] = 15;
  std::memcpy(b + 15, l3.data(), l3.size());
  t_ll_DataReq r{};
  r.p_FramePtr = b;
  r.v_L3PDULgth = static_cast<u16>(l3.size());
  r.v_SAPI = 3;
  r.v_Ciphering = LL_CIPHER_NOT_USED;
  r.v_L3PDURef = ref;
  r.v_ProtectedMode = LL_PROTECTED_UI;
  return l1_rig::body_of(r);
}

// From the RLC downlink's task: `frame` (address to FCS) for `tlli`; false when pool 25 has no buffer.
inline bool Deliver(u32 tlli, const std::vector<std::uint8_t>& frame) {
  constexpr u8 kOffset = 53;
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(25, 255, frame.size() + kOffset + 1));
  if (b == nullptr) return false;
  std::memcpy(b + kOffset, frame.data(), frame.size());
  llm01_01DataInd(tlli, b, static_cast<u16>(frame.size()), kOffset);
  return true;
}

// The frames of the GRR_DATA_REQ and GRR_UNITDATA_REQ that the RLC uplink (process 6) received
// in `log`, and their buffers.
struct Uplink {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<u8*> buffers;
};
inline Uplink UplinkFrames(std::span<const power_rig::Received> log) {
  Uplink u;
  for (const power_rig::Received& r : log) {
    if (r.process != 6 || (r.type != GRR_DATA_REQ && r.type != GRR_UNITDATA_REQ)) continue;
    t_rlu_GrrDataReq q{};
    std::memcpy(&q, r.full.data(), std::min(sizeof q, r.full.size()));
    u8* b = q.p_LlcFramePtr;
    u.frames.emplace_back(b + b[8], b + b[8] + q.v_PduLength);
    u.buffers.push_back(b);
  }
  return u;
}

// In the RLC uplink's task: the frame in `buffer` reported sent, the buffer released (the RLC
// keeps no frame here: it always releases afterwards).
inline void ReportSent(u8* buffer) {
  llm01_03DataCnf(buffer);
  RtkReleaseMemory(buffer);
}

}  // namespace llc_sapi3
