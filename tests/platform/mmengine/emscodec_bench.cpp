// Building a 12-part EMS message (1,200 characters and four 32 x 32 pictures) in
// the EMS engine's 64 KB heap, against packing the same text without objects in
// the same run: the peak heap use of each and the host time as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "emscodec.h"
#include "emsheap.h"

namespace {

alignas(8) u8 g_heap[65536];

EMSTagOps* Build(bool pictures) {
  auto* c = static_cast<EMSTagOps*>(MemMgr_Allocate(sizeof(EMSTagOps)));
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->Coding = 1;
  c->TextLength = 1200;
  c->pText = static_cast<u16*>(MemMgr_Allocate((c->TextLength + 1u) * 2));
  const char* words = "Meet me at the station at noon, bring the map. ";
  for (u16 i = 0; i < c->TextLength; ++i) c->pText[i] = static_cast<u16>(words[i % std::strlen(words)]);
  c->pText[c->TextLength] = 0;
  for (u16 k = 0; pictures && k < 4; ++k) {
    auto* t = static_cast<EmsTag*>(MemMgr_Allocate(sizeof(EmsTag)));
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->BaseType = EMS_PICTURE;
    t->Position = static_cast<u16>(k * 300);
    t->Params.Object.pData = static_cast<u8*>(MemMgr_Allocate(128));
    t->Params.Object.Length = 128;
    std::memset(t->Params.Object.pData, 0x5A + k, 128);
    t->Params.Picture = {0, 1, 1, 32, 32, 0, 0, t->Params.Object.pData};
    InsertTagIntoList(c, t);
  }
  return c;
}

// One build and pack; returns the packets made and adds the heap's peak for it.
u8 PackOnce(bool pictures, u32* peak) {
  MemMgr_ResetPeak();
  EMSTagOps* c = Build(pictures);
  BUILDMSG b{};
  if (EMS_Packer(c, &b) != ENoError) return 0;
  const u8 total = b.Total;
  FreeSMS_PACKET_LIST(b.pTpdu);
  EMS_DestroyContainer(c);
  *peak = MemMgr_PeakBytesInBlocks();
  return total;
}

void BM_EmsTwelvePartsWithPictures(benchmark::State& state) {
  MemMgr_Initialise(g_heap, sizeof g_heap);
  u32 peak_objects = 0, peak_text = 0;
  u8 parts_objects = 0, parts_text = 0;
  double t_objects = 0, t_text = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    parts_objects = PackOnce(true, &peak_objects);
    const auto b = std::chrono::steady_clock::now();
    parts_text = PackOnce(false, &peak_text);
    const auto c = std::chrono::steady_clock::now();
    t_objects += std::chrono::duration<double>(b - a).count();
    t_text += std::chrono::duration<double>(c - b).count();
  }
  if (parts_objects != 12) state.SkipWithError("the message with pictures is not 12 parts");
  state.counters["parts"] = parts_objects;
  state.counters["parts_text_only"] = parts_text;
  state.counters["peak_heap_bytes"] = peak_objects;
  state.counters["peak_heap_bytes_text_only"] = peak_text;
  state.counters["time_ratio_to_text_only"] = t_text > 0 ? t_objects / t_text : 0;
}
BENCHMARK(BM_EmsTwelvePartsWithPictures);

}  // namespace

BENCHMARK_MAIN();
