/*
 * Points the firmware's blocking-stop hook at a recorder while an ErrorProbe exists; the counter
 * and last code are shared by the whole program, and constructing a probe clears them.
 */
#include "error_probe.h"

#include "din3def.h"
#include "din4rtkg.h"
#include "rtkconf.h"

namespace {

unsigned g_BlockingCount = 0;
std::uint32_t g_LastBlocking = 0;

void RecordBlocking(std::uint32_t vp_Code) {
  ++g_BlockingCount;
  g_LastBlocking = vp_Code;
}

}  // namespace

void InitKernelPoolsForTest() {
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, nullptr, nullptr, nullptr, a_PoolDescTable, a_DynPoolDescTable);
}

ErrorProbe::ErrorProbe() : previous_(p_din3_BlockingStop) {
  p_din3_BlockingStop = RecordBlocking;
  g_BlockingCount = 0;
  g_LastBlocking = 0;
  din3ErrorCode = 0;
}

ErrorProbe::~ErrorProbe() { p_din3_BlockingStop = previous_; }

bool ErrorProbe::Reported() const { return g_BlockingCount != 0 || din3ErrorCode != 0; }

// Compares the last code only: after stops 5 and 7, Blocking(5) is false.
bool ErrorProbe::Blocking(std::uint32_t code) const { return g_BlockingCount != 0 && g_LastBlocking == code; }
