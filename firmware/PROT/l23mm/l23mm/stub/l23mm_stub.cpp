// Stand-in for the mobility management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23mm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mm_Initial)

// Stand-in content checks: every IE valid (0) until MM is built.
u8 mma3_37EvalMobileIdentity(u8*) { return 0; }
u8 mma3_38EvalIdentityType(u8*) { return 0; }
u8 mma3_39EvalCiphKeySequenceNb(u8*) { return 0; }
// Stand-in location area PLMN: none set (0xFF).
u8 v_mcc1vigit = 0xFF, v_mcc2vigit = 0xFF, v_mncvigit = 0xFF;

// Stand-in pending message buffer: the stand-in has no PLMN data, so both
// builders leave an empty body; the send carries it from MM to the process so
// that the receiver sees the request arrive.
void mma4_03CreateRrActMsg(u8) {}
void mma4_01CreateEmptyMsgBuf() {}
void mma7_01PmbP0(u8 vp_Process, u16 vp_Type) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (m == nullptr) return;  // refused by the kernel, which has reported it
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MM), Rtk_Identity(0, vp_Process), vp_Type, m);
}
