// Cost of a fresh NOR flash as a handset boot uses it: the device built, a
// dozen words written in the parameter store and the file volume, reads
// of blank areas. Against the reference of the same run: a fresh 8 MB array
// filled erased and written the same way (what a whole in-memory copy costs;
// compare the two times as a ratio).
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "board/bus.h"
#include "board/clock.h"
#include "board/nor_flash.h"

namespace {

constexpr std::uint32_t kWrites[] = {0x7A0000, 0x7A0100, 0x7B0000, 0x7C0000, 0x7D0000, 0x7E0000,
                                     0x6A0000, 0x6B0000, 0x6C0000, 0x798000, 0x7F8000, 0x000000};

void BM_FreshFlashBoot(benchmark::State& state) {
  board::EventQueue events;
  board::Bus bus;
  for (auto _ : state) {
    board::NorFlash flash(events, &bus, 0);
    std::uint32_t sum = 0;
    for (std::uint32_t a : kWrites) {
      flash.poke16(a, 0x1234);
      sum += flash.read(a + 0x800, 4);
    }
    benchmark::DoNotOptimize(sum);
  }
}

// A fresh process's first 8 MB array is fresh memory from the system (not
// memory a free left in the allocator), so the reference maps its own each time.
void BM_FilledArrayReference(benchmark::State& state) {
  for (auto _ : state) {
    void* m = ::mmap(nullptr, board::NorFlash::kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      state.SkipWithError("no memory");
      break;
    }
    auto* mem = static_cast<std::uint8_t*>(m);
    std::memset(mem, 0xFF, board::NorFlash::kSize);
    std::uint32_t sum = 0;
    for (std::uint32_t a : kWrites) {
      mem[a] = 0x12;
      mem[a + 1] = 0x34;
      sum += mem[a + 0x800];
    }
    benchmark::DoNotOptimize(sum);
    ::munmap(m, board::NorFlash::kSize);
  }
}

BENCHMARK(BM_FreshFlashBoot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilledArrayReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
