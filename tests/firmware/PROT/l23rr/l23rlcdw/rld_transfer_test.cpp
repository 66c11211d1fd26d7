// A long acknowledged downlink TBF through the RLC downlink on the booted handset (rld_rig):
// 20 PDUs of 1,001 octets (20 kB) in CS-1 and in CS-4, four blocks an indication as layer 1
// delivers them on four timeslots, 1 % of the blocks lost, 1 % sent twice and 1 % swapped with
// the next. The network's side in the test sends by 3GPP TS 44.060 9.1: BSN modulo 128, at most
// 64 blocks unacknowledged, NACKed blocks again first, a poll every eighth new block and on the
// last, the oldest unacknowledged block again polled when nothing else can go; it reads each
// PACKET DOWNLINK ACK/NACK (11.2.6: final ack indication, SSN, received block bitmap with
// BSN = SSN - bit number). Each PDU reaches LLC once, whole and in order, and the TBF ends with
// the final acknowledgement.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "rld_rig.h"
#include "rld_steps.h"

namespace {

using namespace rld_steps;

constexpr std::size_t kPdu = 1001;  // no multiple of any coding scheme's data octets
constexpr unsigned kPdus = 20;
constexpr std::size_t kData[4] = {20, 30, 36, 50};

// Bits of a block, most significant first from bit `at`.
std::uint64_t Bits(const std::vector<std::uint8_t>& b, unsigned at, unsigned n) {
  std::uint64_t v = 0;
  for (unsigned i = at; i < at + n; ++i) v = v << 1 | ((i / 8 < b.size() ? b[i / 8] >> (7 - i % 8) : 0) & 1u);
  return v;
}

TEST(RldTransfer, TwentyKilobytesWithLossDuplicatesAndReorderingReachLlcOnceAndInOrder) {
  for (std::uint8_t cs : {std::uint8_t{0}, std::uint8_t{3}}) {
    SCOPED_TRACE(int(cs));
    rld_rig::Rig rig;
    rig.free_run();
    open_tbf(rig, 0);
    // The PDUs, each an LLC address octet then its own pattern, cut into blocks of the coding
    // scheme's data octets; a PDU's last block has one length indicator (M 0, E 1).
    std::vector<std::vector<std::uint8_t>> pdus;
    std::vector<std::pair<std::vector<std::uint8_t>, std::uint8_t>> payloads;  // data, E
    for (unsigned p = 0; p < kPdus; ++p) {
      std::vector<std::uint8_t> f = seq(static_cast<std::uint8_t>(p * 13), kPdu);
      f[0] = kLlcAddress;
      pdus.push_back(f);
      for (std::size_t at = 0; at < f.size(); at += kData[cs]) {
        const std::size_t n = std::min(kData[cs], f.size() - at);
        std::vector<std::uint8_t> d(f.begin() + static_cast<std::ptrdiff_t>(at),
                                    f.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (n < kData[cs]) d.insert(d.begin(), L(static_cast<std::uint8_t>(n), 0, 1));
        payloads.emplace_back(d, n < kData[cs] ? 0 : 1);
      }
    }
    const std::size_t total = payloads.size();
    enum State : std::uint8_t { kSent, kAcked, kNacked };
    std::vector<State> state;
    std::size_t va = 0;
    bool final_ack = false, answer_due = false;
    std::uint32_t seed = 99u + cs;
    auto draw = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % 1000 < 10;
    };
    unsigned lost = 0, doubled = 0, swapped = 0;
    std::uint16_t frame = 0;
    std::vector<std::uint8_t> got;
    for (unsigned period = 0; !final_ack && period < 5000; ++period, frame = static_cast<std::uint16_t>(frame + 4)) {
      std::vector<rld_rig::Block> four;
      auto block = [&](std::size_t i, bool poll) {
        if (poll) answer_due = true;
        return rld_rig::data_block(kDwTfi, static_cast<std::uint8_t>(i % 128), payloads[i].first, payloads[i].second,
                                   i + 1 == total ? 1 : 0, poll ? 1 : 0, 0, cs, frame,
                                   static_cast<std::uint16_t>(625 * four.size()));
      };
      while (four.size() < 4) {
        std::size_t i = va;
        while (i < state.size() && state[i] != kNacked) ++i;
        if (i < state.size()) {
          state[i] = kSent;
          four.push_back(block(i, i + 1 == total));
        } else if (state.size() < total && state.size() < va + 64) {
          state.push_back(kSent);
          four.push_back(block(state.size() - 1, state.size() % 8 == 0 || state.size() == total));
        } else if (!answer_due && !state.empty()) {
          four.push_back(block(va < state.size() ? va : state.size() - 1, true));
        } else {
          break;
        }
      }
      // Faults on the way: a block lost, one sent twice, one swapped with the next.
      std::vector<rld_rig::Block> heard;
      for (const rld_rig::Block& b : four) {
        if (draw()) {
          ++lost;
          if (b.data[0] & 0x08) answer_due = false;  // its poll is lost with it
          continue;
        }
        heard.push_back(b);
        if (draw()) {
          ++doubled;
          heard.push_back(b);
        }
      }
      for (std::size_t k = 0; k + 1 < heard.size(); ++k)
        if (draw()) {
          ++swapped;
          std::swap(heard[k], heard[k + 1]);
        }
      if (heard.size() > 4) heard.resize(4);  // an indication holds four
      if (!heard.empty()) rig.rx(heard);
      for (const rld_rig::LlcPdu& p : rig.pdus()) got.insert(got.end(), p.octets.begin(), p.octets.end());
      for (const Queued& q : rig.queued()) {
        rig.answer(q, true);
        if (q.queue != L1_PQ_DL_ACK_NACK || Bits(q.data, 8, 6) != 0x02) continue;
        answer_due = false;
        final_ack = Bits(q.data, 19, 1) != 0;
        const std::size_t ssn = Bits(q.data, 20, 7);
        const std::uint64_t rbb = Bits(q.data, 27, 64);
        const std::size_t at = va + (ssn + 128 - va % 128) % 128;
        ASSERT_LE(at, state.size()) << "SSN names a block never sent";
        for (std::size_t i = va; i < at; ++i) {
          const std::size_t d = at - i;
          if (d > 64 || ((rbb >> (d - 1)) & 1) != 0)
            state[i] = kAcked;
          else if (state[i] == kSent)
            state[i] = kNacked;
        }
        while (va < state.size() && state[va] == kAcked) ++va;
      }
    }
    EXPECT_TRUE(final_ack);
    EXPECT_GT(lost, 0u);
    EXPECT_GT(doubled, 0u);
    EXPECT_GT(swapped, 0u);
    std::vector<std::uint8_t> want;
    for (const auto& p : pdus) want.insert(want.end(), p.begin(), p.end());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "each PDU once, whole and in order";
  }
}

}  // namespace
