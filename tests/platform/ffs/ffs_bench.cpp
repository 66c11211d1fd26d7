// Write cost of the flash file system stand-in: write amplification (bytes
// programmed, cleaning included, per byte the caller wrote) and flash busy
// time per KB written, for small and large files, against the time the same
// bytes take as raw page writes (ceil(bytes / 256) pages of 128 word programs).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ffs/volume.h"

namespace {

constexpr double kWordUs = 10.0;  // the board's word program time
constexpr double kPageUs = 128 * kWordUs;

// Rewrites `files` files of `size` bytes in turn (each replaced whole: the new
// content under a temporary name, then renamed over the old), so that the
// volume fills up and the writer has to clean.
void run_workload(benchmark::State& state, std::uint32_t size, int files, int rounds) {
  std::vector<std::uint8_t> data(size, 0x5A);
  double amplification = 0, busy_per_kb = 0, raw_per_kb = 0, erases = 0;
  for (auto _ : state) {
    norfs::RamFlash flash;
    norfs::Volume v(flash);
    v.format();
    v.mount();
    flash.stats = {};
    std::uint64_t user = 0;
    for (int r = 0; r < rounds; ++r)
      for (int f = 0; f < files; ++f) {
        const std::string name = "/f" + std::to_string(f);
        int fd = v.open(1, name + "~", norfs::kOWrOnly | norfs::kOCreat | norfs::kOTrunc, 0644);
        if (fd < 0) state.SkipWithError("open failed");
        if (v.write(fd, data.data(), size) != static_cast<int>(size)) state.SkipWithError("write failed");
        v.close(fd);
        if (v.rename(1, name + "~", name) != 0) state.SkipWithError("rename failed");
        user += size;
      }
    const double programmed = flash.stats.words_programmed * 2.0;
    amplification = programmed / static_cast<double>(user);
    busy_per_kb = flash.stats.busy_us() / (static_cast<double>(user) / 1024.0);
    raw_per_kb = (static_cast<double>((user + 255) / 256) * kPageUs) / (static_cast<double>(user) / 1024.0);
    erases = static_cast<double>(flash.stats.erases);
  }
  state.counters["write_amplification"] = amplification;
  state.counters["busy_us_per_KB"] = busy_per_kb;
  state.counters["raw_page_us_per_KB"] = raw_per_kb;
  state.counters["busy_vs_raw"] = busy_per_kb / raw_per_kb;
  state.counters["erases"] = erases;
}

void BM_SmallFiles(benchmark::State& state) { run_workload(state, 200, 50, 120); }
void BM_LargeFiles(benchmark::State& state) { run_workload(state, 32768, 8, 12); }

BENCHMARK(BM_SmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
