// Kernel errors: every refusal reports its error word here, with the source of
// the call (the running task, or 0xFF at interrupt level) added.
#include "basictypes.h"
#include "rtkpriv.h"

t_RtkTracePoint1 p_RtkProcessTracePoint1 = nullptr;
t_RtkTracePoint2 p_RtkProcessTracePoint2 = nullptr;
t_RtkTracePoint3 p_RtkProcessTracePoint3 = nullptr;

void Rtk91_1IndirectExcptHandler(u32 vp_Parameters) {
  u8 blocking = vp_Parameters & 1;
  u32 code = (vp_Parameters >> 1) | (static_cast<u32>(Rtk07_Determine_Source()) << 24);
  if (ExcptHandler) ExcptHandler(blocking, code);
}
