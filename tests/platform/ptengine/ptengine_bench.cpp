// Candidate lookup of the predictive-text engine stand-in for a 6-key sequence in
// the English list, against a linear scan of the same list for the same sequence
// (every record's keys read through the same database callback and compared). The
// engine's step: the sixth key typed (the candidates of the 6-key sequence looked
// up and the first shown), then cleared again (the 5-key sequence looked up; "begin" is its word).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "ratio_reporter.h"
#include "english_ldb.h"

namespace {

constexpr u8 kSeq[6] = {2, 3, 4, 4, 6, 3};  // "behind" (and "begin" for its first five)
constexpr u32 kRecords = 16 + 12 * 24 * 2, kRecord = 52;

struct Field {
  u16 text[40] = {};
  alignas(4) u8 priv[T9PRIVATE_SIZE] = {};
  T9FieldInfo f{};
  Field() {
    f.psTxtBuf = text;
    f.nBufLenMax = 32;
    f.nLdbNum = 0x09;
    f.dwStateBits = T9STATEPREDICT;
    f.pT9Private = priv;
    f.T9ReadLdbData = ReadEnglishLdb;
    T9Event e{};
    e.mType = T9EVTINIT;
    T9HandleEvent(&f, &e);
  }
};

void BM_EngineLookup(benchmark::State& state) {
  Field fl;
  for (int i = 0; i < 5; ++i) HandleKeyEvent(&fl.f, kSeq[i]);
  for (auto _ : state) {
    HandleKeyEvent(&fl.f, kSeq[5]);
    benchmark::DoNotOptimize(fl.f.nTotObjCnt);
    HandleKeyEvent(&fl.f, T9KEYCLEAR);
  }
  if (fl.f.nWordLen != 5) state.SkipWithError("the engine lost the sequence");
}
BENCHMARK(BM_EngineLookup);

void BM_LinearScan(benchmark::State& state) {
  Field fl;
  const u32 words = static_cast<u32>(a_t9_LdbEnglish[8]) << 24 | a_t9_LdbEnglish[9] << 16 | a_t9_LdbEnglish[10] << 8 |
                    a_t9_LdbEnglish[11];
  u8 want[16] = {};
  std::memcpy(want, kSeq, sizeof kSeq);
  for (auto _ : state) {
    // The 6-key and then the 5-key sequence, as the engine's step looks both up.
    for (int len : {6, 5}) {
      u8 w[16] = {};
      std::memcpy(w, kSeq, len);
      u32 found = 0;
      for (u32 r = 0; r < words; ++r) {
        u8 keys[16];
        ReadEnglishLdb(&fl.f, kRecords + r * kRecord + 4, keys, sizeof keys);
        found += std::memcmp(keys, w, sizeof keys) == 0;
      }
      benchmark::DoNotOptimize(found);
    }
  }
}
BENCHMARK(BM_LinearScan);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double engine = reporter.get("BM_EngineLookup"), scan = reporter.get("BM_LinearScan");
  if (engine > 0 && scan > 0)
    std::printf("6-key lookup %.0f ns, linear scan of the list %.0f ns: ratio %.3f (goal <= 0.1)\n", engine, scan,
                engine / scan);
  benchmark::Shutdown();
  return 0;
}
