// Garbage collection (process 82, task 29): cleans the "app" volume in steps
// while the handset is idle.
#include "basictypes.h"
#include "din3def.h"
#include "dpcpmu.h"
#include "gfl.h"
#include "rtkconf.h"
#include "tfs.h"

namespace {
// Cleans the volume step by step: a recycle request starts a one-shot timer, and each expiry runs
// one cleaning step if the handset is idle. A step that returns 1 starts the timer again; any
// other result, or a busy handset, ends the run until the next request.
constexpr t_ProcessIdentity kGc = Rtk_Identity(0, PROCESS_GC);
constexpr u8 kGcTask = 29;
constexpr u32 kGcUnexpected = 0xFC000000;  // | operation type, non-blocking

// Stopping first makes a repeated request restart the delay.
void start_gc_timer() {
  RtkStopTimer(Rtk_TimerId(kGc, GC_TIMER));
  RtkStartTimer(Rtk_TimerId(kGc, GC_TIMER), kGcTask, GC_TIMER_TICKS, RTK_TIMER_ONE_SHOT, 0);
}

t_RtkState gc1_01RecycleReq(t_RtkObject*) {
  start_gc_timer();
  return nullptr;
}

t_RtkState gc1_02TimerExpiry(t_RtkObject*) {
  if (!p_gc_IsIdle()) return nullptr;  // not idle: the step is dropped
  int r = gfl06_05Vclean("app");
  if (r == -1) {
    const s16 e = gfl11_01Errno();
    // A full volume is expected here and raises no error.
    if (e != GFL_ENOSPC) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, GC_ERR_CLEAN | static_cast<u8>(e));
  }
  if (r == 1 && p_gc_IsIdle()) start_gc_timer();
  return nullptr;
}

t_RtkState gc1_00DefaultCase(t_RtkObject* pp_Obj) {
  // Takes the number to report from the message type or from the timer's low 16 bits; 0xFFF0
  // stands for other objects.
  u32 op = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message->v_OperationType
           : pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER ? (pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                                                  : 0xFFF0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kGcUnexpected | op);
  return nullptr;
}
}  // namespace

bool (*p_gc_IdleMenu)() = nullptr;
bool gc_IsIdle() { return p_gc_IdleMenu != nullptr && p_gc_IdleMenu() && !v_din_LcdState; }
bool (*p_gc_IsIdle)() = gc_IsIdle;

extern const t_OperationDescriptor ar_gc_Idle[] = {
    RTK_ROW(GC_DO_RECYCLE_REQ, gc1_01RecycleReq, nullptr),
    RTK_ROW(GC_TIMER, gc1_02TimerExpiry, nullptr),
    RTK_DEFAULT_ROW(gc1_00DefaultCase, nullptr),
};

void gc0_01InitInstance() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_GC, &id);
}
