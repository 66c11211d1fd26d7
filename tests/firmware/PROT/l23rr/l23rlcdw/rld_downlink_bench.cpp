// The RLC downlink on the booted handset (rld_rig), one acknowledged downlink TBF of CS-1 blocks
// carrying 500-octet LLC PDUs, four blocks an indication as layer 1 delivers them on four
// timeslots, every eighth block polled (its PDAN taken and confirmed):
// - goodput: LLC octets delivered / (blocks received x 20 octets of CS-1 payload), without loss
//   (the length indicators are the only overhead); goal at least 0.95;
// - host time per indication against the 4.615 ms TDMA frame: the time of one indication's round
//   (the rig posts it, the kernel dispatches it, RLD treats four blocks and delivers, the board
//   runs one tick of two frames) — an upper bound of RLD's own share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "l23mac.h"
#include "l23rlcdw.h"
#include "rld_rig.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;
constexpr std::uint8_t kTfi = 5;
constexpr std::uint16_t kPdu = 500;
constexpr std::size_t kPayload = 20;
// Each PDU begins with an LLC address octet LLC takes (SAPI 3, 44.064 6.2): LLC management passes
// on only frames of a SAPI in use.
constexpr std::uint8_t kLlcAddress = 0x03;

// The CS-1 blocks of one endless stream of kPdu-octet PDUs: block n's data octets.
struct Stream {
  std::size_t left = kPdu;  // octets of the current PDU still to send
  rld_rig::Block next(std::uint8_t bsn, bool poll) {
    std::vector<std::uint8_t> d;
    std::uint8_t e = 0;
    auto li = [&d](std::size_t n, int m) { d.push_back(static_cast<std::uint8_t>((n << 2) | (m << 1) | 1)); };
    if (left > kPayload) {  // the PDU goes on
      e = 1;
      d.assign(kPayload, 0x33);
      if (left == kPdu) d[0] = kLlcAddress;  // it begins here
      left -= kPayload;
    } else if (left == kPayload) {  // it would fill the block: LI 0, it goes on by one octet
      li(0, 0);
      d.insert(d.end(), kPayload - 1, 0x44);
      left = 1;
    } else if (left == kPayload - 1) {  // it ends with the block
      li(left, 0);
      d.insert(d.end(), left, 0x11);
      left = kPdu;
    } else {  // it ends, the next PDU begins in the octets left
      li(left, 1);
      d.insert(d.end(), left, 0x11);
      const std::size_t begun = kPayload - 1 - left;
      d.insert(d.end(), begun, 0x22);
      if (begun != 0) d[1 + left] = kLlcAddress;
      left = kPdu - begun;
    }
    return rld_rig::data_block(kTfi, bsn, d, e, 0, poll ? 1 : 0, 0, 0, static_cast<std::uint16_t>(4 * bsn));
  }
};

void downlink(benchmark::State& state) {
  rld_rig::Rig rig;
  rig.free_run();
  rig.configure(0xC1234567);
  rig.filter(3, kTfi);
  rig.establish(kTfi, 0);
  Stream s;
  unsigned bsn = 0, blocks = 0;
  std::size_t octets = 0;
  double host = 0;
  for (auto _ : state) {
    std::vector<rld_rig::Block> four;
    for (int i = 0; i < 4; ++i, ++bsn) four.push_back(s.next(static_cast<std::uint8_t>(bsn % 128), bsn % 8 == 7));
    const auto t0 = std::chrono::steady_clock::now();
    rig.rx_quick(four);
    host += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    blocks += 4;
    for (const rld_rig::LlcPdu& p : rig.pdus()) octets += p.length;
    for (const rld_rig::Queued& q : rig.queued()) rig.answer(q, true);
    rig.forget();
    state.SetIterationTime(host / blocks * 4);
  }
  // The PDU still open is not counted: measure over whole PDUs only.
  state.counters["goodput"] = blocks ? static_cast<double>(octets) / (blocks * kPayload) : 0;
  state.counters["host_per_indication_over_frame"] = blocks ? host / (blocks / 4.0) / kFrameSeconds : 0;
}
BENCHMARK(downlink)->Name("BM_RldDownlink")->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
