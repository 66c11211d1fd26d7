// Vectors and processor-mode routines (din6vect), and the runtime library's
// raise hook. On the PC the vectors are entered by the CPU context, which
// fills s_din_ExceptionContext with what the processor reports.
#include "din1exce.h"
#include "din3def.h"
#include "dinkern.h"

namespace {
bool v_din_VectorEntry = false;
}  // namespace

bool din_kern_TakeVectorEntry() {
  bool v = v_din_VectorEntry;
  v_din_VectorEntry = false;
  return v;
}

void din6_10ExceptionVector(const t_din_ExceptionContext* pp_Context, bool vp_PrefetchAbort) {
  s_din_ExceptionContext = *pp_Context;
  v_din_VectorEntry = true;
  if (vp_PrefetchAbort)
    din1_0bisIllegalExceptionPrefetchAbort();
  else
    din1_0IllegalException();
}

u32 din6_0GetCPSR() { return 0xC0 | (din_kern_AtInterruptLevel() ? DIN_MODE_IRQ : DIN_MODE_SYS); }
u32 din6_1GetSPSR() { return s_din_ExceptionContext.v_SavedStatus; }
u32 din6_3GetSP() { return s_din_ExceptionContext.v_StackPointer; }

u32 __rt_raise(u32 vp_ExceptionWord) {
  if (vp_ExceptionWord == DIN_FP_OVERFLOW) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DIN_CODE_FLOAT);
    return DIN_QUIET_NAN;
  }
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_FLOAT);
  return DIN_QUIET_NAN;
}
