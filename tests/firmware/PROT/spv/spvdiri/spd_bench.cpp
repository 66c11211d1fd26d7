// Benchmark: the directory supervisor's start-up work in its image for a card with 250 ADN and
// 250 FDN records (each record converted with its two name keys and put into both sorted views;
// the image holds as many as its 50,000 octets allow), and one save into the full image (the
// record's new keys and its new places in both views), as ratios to std::stable_sort of the
// same 500 name keys in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "../../../../../firmware/PROT/spv/spvdiri/srce/spd_priv.h"
#include "error_probe.h"
#include "ratio_reporter.h"

namespace {

constexpr unsigned kPerList = 250, kAlpha = 14, kRecord = kAlpha + 14;
using Key = std::array<u8, SPD_KEY>;

// Records as GSM 11.11 10.5.1 lays them out: a name of 3 to 12 letters in the GSM default
// alphabet (the letters are ASCII), a national number of 10 digits.
std::vector<std::vector<u8>> Records() {
  std::mt19937 g(20261219);
  std::vector<std::vector<u8>> out;
  for (unsigned i = 0; i < 2 * kPerList; ++i) {
    std::vector<u8> r(kRecord, 0xFF);
    const unsigned n = 3 + g() % 10;
    for (unsigned k = 0; k < n; ++k) r[k] = static_cast<u8>((k == 0 ? 'A' : 'a') + g() % 26);
    r[kAlpha] = 6, r[kAlpha + 1] = 0x81;
    for (unsigned k = 0; k < 5; ++k) r[kAlpha + 2 + k] = static_cast<u8>((g() % 10) << 4 | (g() % 10));
    out.push_back(r);
  }
  return out;
}
const std::vector<std::vector<u8>>& TheRecords() {
  static const std::vector<std::vector<u8>> r = Records();
  return r;
}

void Layout() {
  for (t_spd_ListConfig& c : a_spd_ListConfig) c = {}, c.v_InitFlag = SPD_FLAG_PRESENT;
  for (u8 l : {SPD_ADN, SPD_FDN}) {
    a_spd_ListConfig[l].v_RealSize = kPerList;
    a_spd_ListConfig[l].v_SIMNameLength = a_spd_ListConfig[l].v_NameLength = kAlpha;
  }
  spd4_01RamSplitAlgo();
}

// The start-up's work in the image: every record that fits converted and put into both views.
void StartUp() {
  std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  v_spd_NbSortRecord = 0;
  spd4_ResetNumberSearch();
  const auto& recs = TheRecords();
  for (u8 l : {SPD_ADN, SPD_FDN})
    for (u8 r = 1; r <= a_spd_ListConfig[l].v_VisibleSize; ++r) {
      const auto& rec = recs[(l == SPD_FDN ? kPerList : 0) + r - 1];
      spd4_10CopySimRecordInRam(l, r, rec.data(), kRecord);
      spd4_AddSortRecord(l, static_cast<u8>(r - 1));
    }
}

void BM_DirectoryStartUp(benchmark::State& state) {
  Layout();
  for (auto _ : state) {
    StartUp();
    benchmark::DoNotOptimize(a_spd_Phonebook);
  }
  if (v_spd_NbSortRecord != a_spd_ListConfig[SPD_ADN].v_VisibleSize + a_spd_ListConfig[SPD_FDN].v_VisibleSize)
    state.SkipWithError("the views do not hold every record kept");
  state.counters["records"] = v_spd_NbSortRecord;
}

// One save into the full image: a record takes a new name, its keys are computed again and it
// moves to its new places in both views.
void BM_SaveIntoFullImage(benchmark::State& state) {
  Layout();
  StartUp();
  const u16 before = v_spd_NbSortRecord;
  u8 flip = 0;
  for (auto _ : state) {
    t_spd_RecordRAM* r = spd4_Ram(SPD_ADN, 1);
    r->a_Name[0] = static_cast<u8>(flip++ & 1 ? 'Z' : 'A');
    spd4_ComputeKeys(r, kAlpha);
    spd4_UpdateSortRecord(SPD_ADN, 0);
  }
  if (v_spd_NbSortRecord != before) state.SkipWithError("a save changed the view's size");
}

void BM_StableSortOfTheKeys(benchmark::State& state) {
  std::vector<Key> keys;
  for (const auto& rec : TheRecords()) {
    Key k;
    u8 info = 0;
    spd4_61ComputeChecksum(rec.data(), kAlpha, k.data(), &info);
    keys.push_back(k);
  }
  std::vector<Key> work;
  for (auto _ : state) {
    work = keys;
    std::stable_sort(work.begin(), work.end(), [](const Key& a, const Key& b) { return a < b; });
    benchmark::DoNotOptimize(work.data());
  }
}

BENCHMARK(BM_DirectoryStartUp);
BENCHMARK(BM_SaveIntoFullImage);
BENCHMARK(BM_StableSortOfTheKeys);

}  // namespace

int main(int argc, char** argv) {
  InitKernelPoolsForTest();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double start = reporter.get("BM_DirectoryStartUp"), save = reporter.get("BM_SaveIntoFullImage"),
               sort = reporter.get("BM_StableSortOfTheKeys");
  if (start > 0 && save > 0 && sort > 0)
    std::printf("start-up %.1f us, one save %.2f us, stable_sort of %u keys %.1f us: ratios %.2f and %.3f\n",
                start / 1e3, save / 1e3, 2 * kPerList, sort / 1e3, start / sort, save / sort);
  benchmark::Shutdown();
  return 0;
}
