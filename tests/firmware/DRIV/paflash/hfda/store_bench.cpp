// Parameter store throughput and write amplification over a realistic mix of
// saves, against the flash model's physical limit measured in the same run.
//
//   BM_SaveMix/N     N saves per flash pass (N = 1: the 28-tick timer expired
//                    after each; N = 10: bursts), sections in a realistic mix; counters:
//                      write_amp        flash bytes programmed per byte saved
//                      flash_ms_save    flash busy time per save (program + erase times)
//                      store_saves_s    saves per second the flash allows for this store
//                      limit_saves_s    saves per second if only the saved bytes were programmed
//                      of_limit         store_saves_s / limit_saves_s
//   BM_RawProgram    the driver programming words back to back (host cost reference)
#include <benchmark/benchmark.h>

#include <cstring>

#include "board/board.h"
#include "dfd0nor.h"
#include "din3def.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace {

void stop(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X\n", static_cast<unsigned>(code));
  std::abort();
}

void boot() {
  p_din3_BlockingStop = stop;
  hfd3_0ReadLayout();
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
  hfd1_41RefreshWorkingCopies();
}

void flush() {
  auto& ev = board::the_board().events;
  while (hfd1_42AnyDirty()) {
    std::uint8_t st = hfd1_5SaveBlockNameRam();
    while (st == HFD_W_OLD_POLL || st == HFD_W_SPARE_POLL) {
      ev.run_until(ev.now() + 109u * 120000u);
      std::uint8_t r = st == HFD_W_OLD_POLL ? hfd1_22PollOldSector() : hfd1_19PollSpare();
      if (r != HFD_W_RUNNING) st = r;
    }
  }
}

struct MixEntry {
  std::uint16_t block;
  int weight;
};
// Call timers and counters, GPRS counters, alarms, melody choice, call-list names.
constexpr MixEntry kMix[] = {{0x0F0D, 3}, {0x0F19, 1}, {0x1503, 2}, {0x1905, 2}, {0x0A06, 1}, {0x1B01, 1}};

void BM_SaveMix(benchmark::State& state) {
  auto& f = board::the_board().flash;
  f.erase_all();
  boot();
  flush();
  f.clear_stats();
  std::uint64_t saved = 0, n = 0;
  std::uint8_t buf[256];
  std::uint32_t pick = 0;
  for (auto _ : state) {
    const MixEntry* e = nullptr;
    int total = 0;
    for (const auto& m : kMix) total += m.weight;
    int r = static_cast<int>(pick++ % static_cast<std::uint32_t>(total));
    for (const auto& m : kMix) {
      if (r < m.weight) {
        e = &m;
        break;
      }
      r -= m.weight;
    }
    const t_hee_BlockName* b = hee_Block(e->block);
    std::memset(buf, static_cast<int>(n & 0xFF), b->v_BlockLength);
    std::uint8_t* p = hfd2_31SaveBlockNameInRamImage_2(e->block, buf);
    hfd1_40SaveIntoWorkingCopy(e->block, p, 0, 0);
    if ((n + 1) % static_cast<std::uint64_t>(state.range(0)) == 0) flush();
    saved += b->v_BlockLength;
    ++n;
  }
  const auto& st = f.stats();
  double flash_s = static_cast<double>(st.busy_cycles) / board::kCyclesPerSecond;
  double word_s = static_cast<double>(f.timing().word_program) / board::kCyclesPerSecond;
  double limit_s = static_cast<double>(saved) / 2.0 * word_s;  // only the payload programmed, no erase
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  state.counters["write_amp"] = static_cast<double>(st.bytes_programmed) / static_cast<double>(saved);
  state.counters["flash_ms_save"] = 1000.0 * flash_s / static_cast<double>(n);
  state.counters["store_saves_s"] = static_cast<double>(n) / flash_s;
  state.counters["limit_saves_s"] = static_cast<double>(n) / limit_s;
  state.counters["of_limit"] = limit_s / flash_s;
  state.counters["erases"] = static_cast<double>(st.erase_ops);
}
// Argument: saves per flash pass (1: each save alone; 10: a burst within the save timer).
BENCHMARK(BM_SaveMix)->Arg(1)->Arg(10)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_RawProgram(benchmark::State& state) {
  auto& f = board::the_board().flash;
  std::uint32_t a = 0x6A0000;
  for (auto _ : state) {
    if (a >= 0x780000) {
      state.PauseTiming();
      f.erase_all();
      a = 0x6A0000;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(dfd0_0WriteWordFlash(a, 0x1234));
    a += 2;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(2 * state.iterations());
}
BENCHMARK(BM_RawProgram)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
