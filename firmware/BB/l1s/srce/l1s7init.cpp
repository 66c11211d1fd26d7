// Initialisation of L1S's global state and the frame number read by other drivers.
#include "basictypes.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "l1s_int.h"

#include "dsp.h"

void l1s7_0InitGlobal() {
  s_l1s_Gl = t_seq_global{};
  s_l1s_Dbg = t_l1s_Dbg{};  // the counters count from the start
  for (t_msg_in_fifo& f : s_l1s_Fifo) f.count = 0;
  s_l1s_Gl.mode = 0;
  s_l1s_Gl.neigh_power = L1_AGC_NONE;
  l1s6_19InitExpectQueues();
  s_l1s_CtxTime = t_dsp_Time{};
  DSP0_1CtxTime(&s_l1s_CtxTime);
  l1s9_ResetLapdmPick();
  l1s59_ResetQueueCheck();
  l1s16_InitGprsGlobals();
  l1s19_3InitFifos();
}

u32 l1s7_1GetFramenum() { return static_cast<u32>(s_l1s_Gl.fn); }
