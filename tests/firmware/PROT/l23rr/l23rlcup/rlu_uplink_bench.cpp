// The RLC uplink on the booted handset (rlu_rig), one long acknowledged-mode uplink TBF of CS-2
// blocks on four timeslots (dynamic allocation, contention resolved, BS_CV_MAX 6) carrying
// 1,500-octet LLC frames that LLC keeps queued. Layer 1 takes four blocks every block period (the
// allocation offers one a timeslot) and confirms them; the network side of the benchmark keeps the
// blocks by BSN, delivers the frames in order (3GPP TS 44.060 9.1.4: V(Q), V(R)) and answers with a
// PACKET UPLINK ACK/NACK (SSN, received block bitmap) every fourth block period; with loss it drops
// blocks at random, the RLC uplink sends them again from the bitmap.
// - goodput: LLC octets delivered whole and in order / (blocks the allocation offered x 30 octets
//   of CS-2 payload); goal at least 0.95 without loss, reported at 1 % loss too;
// - host work per block built and queued against the 4.615 ms TDMA frame: the time of a block
//   period's round (layer 1's confirmation posted, the kernel dispatching it, the RLC uplink
//   building and queueing the next blocks, one kernel tick) less the time of a reference round
//   measured in the same run (a message to a recording process, one kernel tick: the rig's and
//   the kernel's share alone), over the blocks queued.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"
#include "rlu_steps.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;
constexpr std::size_t kFrame = 1500;
constexpr std::size_t kPayload = 30;  // CS-2
constexpr unsigned kSlots = 4;

void uplink(benchmark::State& state) {
  const unsigned loss_per_mille = static_cast<unsigned>(state.range(0));
  rlu_rig::Rig rig;
  rig.free_run();
  rlu_test::SetTlli(rig, 0xC0A1B2C3);
  unsigned given = 0;
  auto give = [&](unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++given) rig.frame_now(rlu_test::Bytes(kFrame, static_cast<std::uint8_t>(given)));
    rig.settle();
  };
  give(8);
  rig.take_all(rlu_rig::kMac);
  rlu_rig::Rig::Assignment a;
  a.cs = 1;          // CS-2
  a.contention = 1;  // resolved
  a.timeslots = 0xF0;
  rig.assign(a);
  rlu_test::Network net;
  std::uint32_t seed = 2024;
  std::uint16_t fn = 1000;
  unsigned periods = 0, queued = 0;
  double work = 0, reference = 0;
  for (auto _ : state) {
    // The reference round: no RLC work.
    auto t0 = std::chrono::steady_clock::now();
    rig.send(rlu_rig::kMac, rlu_rig::kLlm, 0x7E00);
    rig.run_ticks(1);
    reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The block period: layer 1 sends and confirms what it has, the RLC uplink queues the next.
    const std::size_t before = rig.queued().size();
    t0 = std::chrono::steady_clock::now();
    const std::vector<rlu_rig::Block> sent = rig.transmit_quick(kSlots, fn);
    const double round = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    work += round;
    state.SetIterationTime(round);
    queued += static_cast<unsigned>(rig.queued().size() + sent.size() - before);
    ++periods;
    for (const rlu_rig::Block& b : sent) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 1000 >= loss_per_mille) net.take(b);
    }
    if (periods % 4 == 0) {
      const auto m = net.ack(1);  // CS-2 kept
      rig.puan(&m, static_cast<std::uint16_t>(fn + 2));
      if (rig.clear_queued()) rig.clear();
      rig.take_all(rlu_rig::kMac);
    }
    if (given - net.frames.size() < 6) give(8);
    fn = static_cast<std::uint16_t>(fn + 4);
  }
  // Whole frames delivered in the order LLC gave them, each once.
  unsigned wrong = 0;
  std::size_t i = 0;
  for (auto& [id, f] : rig.frames) {
    if (i == net.frames.size()) break;
    wrong += net.frames[i++] != f.data;
  }
  state.counters["goodput"] = periods ? static_cast<double>(net.octets) / (periods * kSlots * kPayload) : 0;
  state.counters["frames_delivered"] = static_cast<double>(net.frames.size());
  state.counters["frames_wrong"] = wrong;
  state.counters["reference_round_over_frame"] = periods ? reference / periods / kFrameSeconds : 0;
  const double own = work > reference ? work - reference : 0;
  state.counters["host_per_block_over_frame"] = queued ? own / queued / kFrameSeconds : 0;
}
BENCHMARK(uplink)
    ->Name("BM_RluUplinkCs2FourSlots")
    ->ArgName("loss_per_mille")
    ->Arg(0)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
