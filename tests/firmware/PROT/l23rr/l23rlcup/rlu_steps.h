// Steps the RLC uplink tests share: the TLLI, the establishment request, layer 1 sending every
// block, the frames joined again from the blocks, and the final acknowledgement.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"

// The RLC uplink's states (its state tables), for the tests that look at the active one.
extern const t_OperationDescriptor s_rlu_WaitEstablishment[];
extern const t_OperationDescriptor s_rlu_TbfForbidden[];
extern const t_OperationDescriptor s_rlu_ContentionResolution[];
extern const t_OperationDescriptor s_rlu_UplinkTransfer[];
extern const t_OperationDescriptor s_rlu_CountdownProcedure[];

namespace rlu_test {

inline std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed * 37 + i * 11 + (i >> 8));
  return v;
}

// RR gives the TLLI; the uplink passes it to the downlink (RLL_UPDATE_TX_TLLI_REQ 0x0770).
inline void SetTlli(rlu_rig::Rig& rig, std::uint32_t tlli) {
  t_rlu_RlmUpUpdateConfigReq r{
      {static_cast<u8>(tlli >> 24), static_cast<u8>(tlli >> 16), static_cast<u8>(tlli >> 8), static_cast<u8>(tlli)}};
  rig.from(3, RLM_UP_UPDATE_CONFIG_REQ, rlu_rig::bytes_of(r));
  const power_rig::Received m = rig.take(rlu_rig::kRld, 0x0770);
  EXPECT_EQ(power_rig::u32_at(&m, 0), tlli);
}

inline t_mac_RalUpTbfEstablishReq TakeEstablishReq(rlu_rig::Rig& rig) {
  return rlu_rig::as<t_mac_RalUpTbfEstablishReq>(rig.take(rlu_rig::kMac, RAL_UP_TBF_ESTABLISH_REQ));
}
inline std::uint8_t ReleaseCause(rlu_rig::Rig& rig) {
  return rlu_rig::as<t_mac_Release>(rig.take(rlu_rig::kMac, RAL_UP_TBF_RELEASE_REQ)).v_RelCause;
}

// Layer 1 sends what is queued, block period after block period (4 frames each from `fn`), until
// the block with CV 0 has gone or nothing is queued; returns the blocks sent for the first time.
inline std::vector<rlu_rig::Block> SendAll(rlu_rig::Rig& rig, unsigned max_periods, std::uint16_t fn = 1000) {
  std::vector<rlu_rig::Block> firsts;
  std::vector<bool> seen(128, false);
  for (unsigned p = 0; p < max_periods; ++p, fn = static_cast<std::uint16_t>(fn + 4)) {
    const std::vector<rlu_rig::Block> v = rig.transmit(4, fn);
    if (v.empty()) break;
    bool last = false;
    for (const rlu_rig::Block& b : v) {
      if (seen[b.bsn()]) continue;
      seen[b.bsn()] = true;
      firsts.push_back(b);
      last = last || b.cv() == 0;
    }
    if (last) break;
  }
  return firsts;
}

// The LLC frames the blocks' segments make, in order.
inline std::vector<std::vector<std::uint8_t>> Reassemble(const std::vector<rlu_rig::Block>& blocks) {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::uint8_t> cur;
  for (const rlu_rig::Block& b : blocks)
    for (const rlu_rig::Segment& s : rlu_rig::parse(b).segments) {
      cur.insert(cur.end(), s.data.begin(), s.data.end());
      if (s.ends) {
        frames.push_back(cur);
        cur.clear();
      }
    }
  if (!cur.empty()) frames.push_back(cur);
  return frames;
}

// The network acknowledges the whole TBF; the TBF lasts until its control acknowledgement has
// gone (the downlink's completion call), then ends with RAL_UP_TBF_RELEASE_REQ (0).
inline void FinalAck(rlu_rig::Rig& rig, bool contention, std::uint32_t tlli = 0xC0A1B2C3, std::uint8_t cs = 1) {
  rlu_rig::Puan p;
  p.final_ack = 1;
  p.cs = cs;
  p.with_tlli = contention;
  p.tlli = tlli;
  const auto m = p.bytes();
  rig.puan(&m, 3000);
  if (rig.clear_queued()) rig.clear();
  const std::vector<std::uint16_t> before = rig.take_all(rlu_rig::kMac);
  EXPECT_EQ(before, contention ? std::vector<std::uint16_t>{RAL_UP_UPLINK_ACKNACK_REQ} : std::vector<std::uint16_t>{})
      << "the TBF ended before its control acknowledgement went";
  const t_RtkState s = rig.state();
  EXPECT_TRUE(s == s_rlu_ContentionResolution || s == s_rlu_UplinkTransfer || s == s_rlu_CountdownProcedure);
  rig.puan(nullptr, 3004);
  EXPECT_EQ(ReleaseCause(rig), 0);
}

// The network's side of an uplink TBF (3GPP TS 44.060 9.1.8): blocks kept by BSN within the
// window, frames put together in BSN order.
struct Network {
  std::array<std::optional<rlu_rig::Block>, 128> store;
  std::uint8_t vq = 0, vr = 0;  // V(Q): the oldest block missing; V(R): the highest received + 1
  std::vector<std::uint8_t> cur;
  std::vector<std::vector<std::uint8_t>> frames;  // delivered whole, in order
  std::size_t octets = 0;

  void take(const rlu_rig::Block& b) {
    const std::uint8_t bsn = b.bsn();
    if (static_cast<std::uint8_t>((bsn + 128 - vq) % 128) >= 64) return;  // outside the window: had it already
    store[bsn] = b;
    if (static_cast<std::uint8_t>((bsn + 128 - vr) % 128) < 64) vr = static_cast<std::uint8_t>((bsn + 1) % 128);
    while (store[vq]) {
      for (const rlu_rig::Segment& s : rlu_rig::parse(*store[vq]).segments) {
        cur.insert(cur.end(), s.data.begin(), s.data.end());
        if (s.ends) {
          octets += cur.size();
          frames.push_back(std::move(cur));
          cur.clear();
        }
      }
      store[vq].reset();
      vq = static_cast<std::uint8_t>((vq + 1) % 128);
    }
  }
  // The PACKET UPLINK ACK/NACK of the window, commanding coding scheme `cs` (0..3).
  std::vector<std::uint8_t> ack(std::uint8_t cs) const {
    rlu_rig::Puan p;
    p.cs = cs;
    p.ssn = vr;
    for (unsigned i = 1; i <= 64; ++i) {
      const std::uint8_t bsn = static_cast<std::uint8_t>((vr + 128 - i) % 128);
      const unsigned back = (vq + 128u - bsn) % 128u;  // how far below V(Q): delivered when 1 to 64
      const bool below_vq = back >= 1 && back <= 64;
      if (below_vq || store[bsn]) p.bitmap |= std::uint64_t{1} << (i - 1);
    }
    return p.bytes();
  }
};

}  // namespace rlu_test
