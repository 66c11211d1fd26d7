// A long acknowledged-mode uplink TBF through the RLC uplink on the booted handset (rlu_rig):
// 200 LLC frames of 1,500 octets on two SAPIs, four timeslots, 1 % of the blocks lost on the
// way. The network's side keeps the blocks by BSN in its window (3GPP TS 44.060 9.1.8) and
// acknowledges them with the received block bitmap every fourth block period; the RLC uplink
// sends the missing ones again. Each frame reaches the network once, whole and in order on its
// SAPI, and LLC gets one send report for each (sent, never flushed).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "rlu_rig.h"
#include "rlu_steps.h"

namespace {

constexpr std::size_t kFrame = 1500;
constexpr unsigned kFrames = 200, kSlots = 4;

TEST(RluTransfer, TwoHundredFramesWithOnePercentLossArriveOnceAndInOrderAndAreConfirmedOnce) {
  struct Case {
    std::uint8_t cs;  // 0..3: CS-1..CS-4
    std::uint32_t seed;
  };
  for (const Case& c : {Case{0, 7}, Case{3, 2025}}) {
    SCOPED_TRACE(c.cs);
    rlu_rig::Rig rig;
    rig.free_run();
    rlu_test::SetTlli(rig, 0xC0A1B2C3);
    unsigned given = 0;
    // Frame n goes on SAPI 3 or 9 by turns; its first octet names the SAPI as an LLC address would.
    std::map<std::uint8_t, std::vector<std::vector<std::uint8_t>>> want;
    auto give = [&](unsigned n) {
      for (unsigned i = 0; i < n && given < kFrames; ++i, ++given) {
        const std::uint8_t sapi = given % 2 == 0 ? 3 : 9;
        std::vector<std::uint8_t> f = rlu_test::Bytes(kFrame, static_cast<std::uint8_t>(given));
        f[0] = sapi;
        want[sapi].push_back(f);
        rig.frame_now(f, true, sapi);
      }
      rig.settle();
    };
    give(8);
    rig.take_all(rlu_rig::kMac);
    rlu_rig::Rig::Assignment a;
    a.cs = c.cs;
    a.contention = 1;  // resolved
    a.timeslots = 0xF0;
    rig.assign(a);
    rlu_test::Network net;
    std::uint32_t seed = c.seed;
    std::uint16_t fn = 1000;
    unsigned lost = 0;
    for (unsigned period = 1; net.frames.size() < kFrames && period < 20000; ++period) {
      for (const rlu_rig::Block& b : rig.transmit_quick(kSlots, fn)) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 1000 < 10) {
          ++lost;
          continue;
        }
        net.take(b);
      }
      if (period % 4 == 0) {
        const auto m = net.ack(c.cs);
        rig.puan(&m, static_cast<std::uint16_t>(fn + 2));
        if (rig.clear_queued()) rig.clear();
        rig.take_all(rlu_rig::kMac);
      }
      if (given - net.frames.size() < 6) give(8);
      fn = static_cast<std::uint16_t>(fn + 4);
    }
    EXPECT_GT(lost, 0u);
    ASSERT_EQ(net.frames.size(), kFrames);
    std::map<std::uint8_t, std::vector<std::vector<std::uint8_t>>> got;
    for (const auto& f : net.frames) got[f.empty() ? 0 : f[0]].push_back(f);
    EXPECT_TRUE(got == want) << "each frame once, whole and in order on its SAPI";
    // The last frames' blocks acknowledged: every frame reported sent once, none flushed.
    for (unsigned k = 0; k < 8; ++k) {
      const auto m = net.ack(c.cs);
      rig.puan(&m, static_cast<std::uint16_t>(fn + 2));
      rig.take_all(rlu_rig::kMac);
      (void)rig.transmit_quick(kSlots, fn);
      fn = static_cast<std::uint16_t>(fn + 4);
    }
    unsigned frames = 0, once = 0;
    for (const auto& [id, f] : rig.frames) {
      ++frames;
      once += f.sent == 1 && f.flushed == 0;
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(once, kFrames);
  }
}

}  // namespace
