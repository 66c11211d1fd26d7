#include "error_probe.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "din3def.h"
#include "din4rtkg.h"
#include "dmm.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace {

struct BlockingReport {
  std::uint32_t code;
  bool asked;  // the test asked about it
};
std::vector<BlockingReport> g_Blocking;

void RecordBlocking(std::uint32_t vp_Code) { g_Blocking.push_back({vp_Code, false}); }

[[noreturn]] void TrapBlocking(std::uint32_t) { __builtin_trap(); }

}  // namespace

void InitKernelPoolsForTest() {
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, nullptr, nullptr, nullptr, a_PoolDescTable, a_DynPoolDescTable);
}

void InitFuzzTarget() {
  InitKernelPoolsForTest();
  p_din3_BlockingStop = TrapBlocking;
}

void InitFuzzKernel() {
  p_din3_BlockingStop = TrapBlocking;
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);
  Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
  dmm0_0Init();
}

ErrorProbe::ErrorProbe() : previous_(p_din3_BlockingStop) {
  p_din3_BlockingStop = RecordBlocking;
  g_Blocking.clear();
  din3ErrorCode = 0;
}

ErrorProbe::~ErrorProbe() {
  p_din3_BlockingStop = previous_;
  for (const auto& r : g_Blocking) {
    if (r.asked) continue;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", r.code);
    ADD_FAILURE() << "blocking error " << code << " was reported but the test never asked about it";
  }
  g_Blocking.clear();
}

bool ErrorProbe::Reported() {
  for (auto& r : g_Blocking) r.asked = true;
  return !g_Blocking.empty() || din3ErrorCode != 0;
}

bool ErrorProbe::Blocking(std::uint32_t code) {
  bool found = false;
  for (auto& r : g_Blocking) {
    if (r.code == code) found = r.asked = true;
  }
  return found;
}
