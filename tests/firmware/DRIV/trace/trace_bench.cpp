// Cost of producing traces: a printf trace through the trace service into a
// framed element, against formatting the same text alone (the reference every
// printf trace pays anyway); and a system trace of a 20-byte message against a
// plain copy of it. The link is held busy so only production is measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "kidtra.h"
#include "tra.h"

namespace {

void hold_link() {
  static bool init = false;
  if (!init) {
    kidTra02_InitMgmtEntity();
    tra0_13ResetTable();
    a_tra0_TCTList[10].v_Flags = 0x80 | TRA_FLAG_APPL | 2;
    init = true;
  }
  vIorbBusy = 1;  // nothing is sent: only production is measured
  TraceWriteIndex = TraceReadIndex = 0;
}

void BM_FormatOnly(benchmark::State& s) {
  char buf[1000];
  int n = 0;
  for (auto _ : s) {
    std::snprintf(buf, sizeof buf, "battery %d mV, charger %s", 3800 + (n++ & 7), "on");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_FormatOnly);

void BM_PrintfTrace(benchmark::State& s) {
  hold_link();
  int n = 0;
  for (auto _ : s) {
    tra1_3trace(10, "battery %d mV, charger %s", 3800 + (n++ & 7), "on");
    if (TraceWriteIndex > 7000) TraceWriteIndex = TraceReadIndex = 0;
  }
}
BENCHMARK(BM_PrintfTrace);

void BM_CopyMessage(benchmark::State& s) {
  alignas(8) std::uint8_t msg[28] = {}, out[64];
  for (auto _ : s) {
    std::memcpy(out, msg, sizeof msg);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CopyMessage);

void BM_SystemTrace(benchmark::State& s) {
  hold_link();
  alignas(8) std::uint8_t buf[28] = {};
  auto* m = reinterpret_cast<t_MsgHeader*>(buf);
  m->v_Length = 28;
  m->s_Transmitter = 51;
  m->s_Receiver = 10;
  m->v_OperationType = 0x0A11;
  t_RtkObject o{};
  o.u_ReceivedObj.p_Message = m;
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  for (auto _ : s) {
    tra0_7TraceSysP1(&o);
    if (TraceWriteIndex > 7000) TraceWriteIndex = TraceReadIndex = 0;
  }
}
BENCHMARK(BM_SystemTrace);

void BM_SystemTraceOff(benchmark::State& s) {
  hold_link();
  alignas(8) std::uint8_t buf[28] = {};
  auto* m = reinterpret_cast<t_MsgHeader*>(buf);
  m->v_Length = 28;
  m->s_Receiver = 11;  // its entry traces nothing
  t_RtkObject o{};
  o.u_ReceivedObj.p_Message = m;
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  for (auto _ : s) tra0_7TraceSysP1(&o);
}
BENCHMARK(BM_SystemTraceOff);

}  // namespace

BENCHMARK_MAIN();
