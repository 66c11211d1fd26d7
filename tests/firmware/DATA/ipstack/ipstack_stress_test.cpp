// 10,000 random sequences of allocations, extra holds, releases and congestion of data pool 23
// (its blocks taken and given back around the stack), drawn from a fixed seed: after every step
// each pool's count is what the references held say, the uplink flag follows the pool's flow
// state, a packet for sending comes from the pool the flag names, and at the end every pool is
// back where it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "dmm.h"
#include "ip_rig.h"
#include "ipstack.h"

namespace {

constexpr PacketFlags kKinds[] = {ENIP_PKT_PPP_RX,  ENIP_PKT_TX,   ENIP_PKT_TCP,
                                  ENIP_PKT_STATIC2, ENIP_PKT_REAS, ENIP_PKT_HEADER};

struct Model {
  std::map<TPacket*, int> refs;  // references held per packet
  std::map<TPacket*, PacketFlags> kind;
  std::vector<void*> ballast;  // blocks of pool 23 taken around the stack

  int held(bool (*of)(PacketFlags)) const {
    int n = 0;
    for (const auto& [p, k] : kind) n += of(k);
    return n;
  }
};

bool IsStatic(PacketFlags k) { return k == ENIP_PKT_TCP || k == ENIP_PKT_STATIC2; }
bool IsReas(PacketFlags k) { return k == ENIP_PKT_REAS; }
bool IsDmm(PacketFlags k) { return k == ENIP_PKT_PPP_RX || k == ENIP_PKT_TX; }
bool IsHeader(PacketFlags k) { return k == ENIP_PKT_HEADER; }

void ReleaseOne(Model& m, TPacket* p) {
  enip_packet_release(p);
  if (--m.refs[p] == 0) {
    m.refs.erase(p);
    m.kind.erase(p);
  }
}

::testing::AssertionResult Consistent(const Model& m) {
  const t_enip_PoolCounts c = enip_packet_counts();
  const t_PoolControlBlock* pool23 = s_PoolTablePointer->p_PoolControlBlock[0];
  if (c.v_StaticFree != ENIP_NB_STATIC_PACKETS - m.held(IsStatic))
    return ::testing::AssertionFailure() << "static free " << int(c.v_StaticFree) << ", held " << m.held(IsStatic);
  if (c.v_ReasFree != ENIP_NB_REAS_PACKETS - m.held(IsReas))
    return ::testing::AssertionFailure() << "reassembly free " << int(c.v_ReasFree);
  if (c.v_DmmHeld != m.held(IsDmm)) return ::testing::AssertionFailure() << "data-pool packets " << c.v_DmmHeld;
  if (c.v_HeaderHeld != m.held(IsHeader)) return ::testing::AssertionFailure() << "headers " << c.v_HeaderHeld;
  if (IsGprsDmmUplinkAvailable != (pool23->v_FlowState == DMM_FLOWING))
    return ::testing::AssertionFailure() << "uplink flag against the pool's flow state";
  for (const auto& [p, n] : m.refs)
    if (p->itsRefCount != n || (p->itsFlags & ENIP_PKT_FREE))
      return ::testing::AssertionFailure() << "a packet held " << n << " times counts " << int(p->itsRefCount);
  return ::testing::AssertionSuccess();
}

TEST(IpStackStress, TenThousandRandomSequencesKeepEveryPoolCountConsistent) {
  ip_rig::Setup setup;
  setup.limit = board::from_s(600);
  ip_rig::run(setup, [] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    std::mt19937 rng(80);
    Model m;
    int tx_from_25 = 0;
    for (int seq = 0; seq < 10000; ++seq) {
      const int steps = 1 + static_cast<int>(rng() % 4);
      for (int s = 0; s < steps; ++s) {
        const unsigned op = rng() % 10;
        if (op < 4) {  // allocate
          const PacketFlags k = kKinds[rng() % std::size(kKinds)];
          const bool uplink = IsGprsDmmUplinkAvailable;
          TPacket* p = enip_packet_allocate(nullptr, rng() % 1500, k);
          if (p) {
            m.refs[p] = 1;
            m.kind[p] = k;
            if (k == ENIP_PKT_TX) {
              const std::uint8_t pool = Rtk50_16GetPoolIdentifier(p);
              ASSERT_EQ(pool, uplink ? ENIP_POOL_GPRS : ENIP_POOL_PPP) << "sequence " << seq;
              tx_from_25 += pool == ENIP_POOL_PPP;
            }
            if (k == ENIP_PKT_PPP_RX) {
              ASSERT_EQ(Rtk50_16GetPoolIdentifier(p), ENIP_POOL_PPP);
            }
          }
        } else if (op < 5 && !m.refs.empty()) {  // one holder more
          auto it = std::next(m.refs.begin(), static_cast<long>(rng() % m.refs.size()));
          enip_packet_hold(it->first);
          ++it->second;
        } else if (op < 8 && !m.refs.empty()) {  // release one reference
          auto it = std::next(m.refs.begin(), static_cast<long>(rng() % m.refs.size()));
          ReleaseOne(m, it->first);
        } else if (op < 9) {  // congest: pool 23 loses a block to someone else
          if (void* b = dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, 40, 1200)) m.ballast.push_back(b);
        } else if (!m.ballast.empty()) {  // relieve
          const std::size_t i = rng() % m.ballast.size();
          dmm0_5ReleaseMemory(m.ballast[i]);
          m.ballast.erase(m.ballast.begin() + static_cast<long>(i));
        }
        ASSERT_TRUE(Consistent(m)) << "sequence " << seq << " step " << s;
      }
    }
    EXPECT_GT(tx_from_25, 0) << "the table reached congestion";
    while (!m.refs.empty()) ReleaseOne(m, m.refs.begin()->first);
    for (void* b : m.ballast) dmm0_5ReleaseMemory(b);
    EXPECT_TRUE(IsGprsDmmUplinkAvailable);
    ip_rig::expect_pools_balanced("after the sequences");
    // The reports the sequences make on the way.
    for (std::uint32_t code : {0xDB0106F1u, 0xDB0108F0u, 0xDB010601u, 0xDB0106E0u, 0xDB0100F1u, 0xDB0100F0u})
      ip_rig::take_reports(code);
  });
}

}  // namespace
