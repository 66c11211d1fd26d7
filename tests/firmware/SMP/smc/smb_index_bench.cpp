// A save into a full phonebook index: the entry's summary line made, its table line created, the
// line appended to an index of 301 entries and sorted in (insertion with 40-octet compares), then
// taken out again for the next round. The ratio counter is the host time of one such save over
// that of one record file encode measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

#include "smbfile.h"
#include "smbidx.h"
#include "smc.h"
#include "smpb_record_gen.h"
#include "upv5ucs2.h"

namespace {

// Host seconds of one encode of a generated record, averaged over many.
double EncodeSeconds(const t_smb_RecordSmartMapi& pp_Record) {
  constexpr int k_Rounds = 20000;
  u8 buffer[SMB_ENCODE_BUFFER_SIZE];
  u16 size = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < k_Rounds; ++i) {
    t_smb_RecordSmartMapi r = pp_Record;
    benchmark::DoNotOptimize(smb2_14EncodingMapiToFmm(&r, &size, buffer, 0));
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / k_Rounds;
}

void BM_SaveIntoFullIndex(benchmark::State& s) {
  upv5_11InitUCSHashTable();
  smc0_0Init();
  smb2_3InitSMPBIT();
  std::mt19937 g(302);
  for (u16 i = 0; i < SMC_NB_LINES - 1; ++i) {
    t_smb_RecordSmartMapi r = smpb_gen::Record(g);
    t_smc_TableLine l;
    smb2_21ComputeSPCTLine(&r, r.v_LUID, 100, &l);
    u16 line = 0;
    smc0_1CreateSPCT(&l, &line);
    smb2_1AddSMPBITIndex(line);
  }
  smb2_0SortSMPBIT();
  // A name that sorts first, so that the insertion walks the whole index.
  t_smb_RecordSmartMapi r = smpb_gen::Record(g);
  r.a_Name[0] = 1, r.a_Name[1] = 0, r.a_Name[2] = '!';
  const double encode = EncodeSeconds(r);
  for (auto _ : s) {
    t_smc_TableLine l;
    smb2_21ComputeSPCTLine(&r, r.v_LUID, 100, &l);
    u16 line = 0;
    smc0_1CreateSPCT(&l, &line);
    smb2_1AddSMPBITIndex(line);
    smb2_0SortSMPBIT();
    benchmark::DoNotOptimize(a_smb_SMPBIT[0]);
    smb2_2DelSMPBITIndex(smb2_5PositionOfLine(line));
    smc0_5DeleteSPCT(line);
  }
  s.counters["encode_ratio"] = benchmark::Counter(static_cast<double>(s.iterations()) * encode,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveIntoFullIndex);

}  // namespace

BENCHMARK_MAIN();
