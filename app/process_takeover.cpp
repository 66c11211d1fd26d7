#include "process_takeover.h"

#include "board/board.h"
#include "board/clock.h"
#include "rtkgener.h"

namespace app {
namespace {

struct TakeOver {
  u8 process = 0, instances = 0;
  t_RtkState state = nullptr;
  void (*taken)() = nullptr;
} g_take;

// The process's state block, null until the kernel has its process table.
t_FsmCtx* FsmOf(u8 vp_Process) {
  const t_ProcessTaskSpecification& spec = s_ProcessImplementationTable[vp_Process];
  if (spec.p_TaskDescriptors == nullptr) return nullptr;
  const t_ProcessDescriptor& d = spec.p_TaskDescriptors->p_AllProcessDescriptors[spec.v_ProcessNumberInTask];
  return d.v_ProcessType == RTK_PROCESS_FSM ? d.u_PtrProcess.p_Fsm : nullptr;
}

void Try() {
  t_FsmCtx* fsm = FsmOf(g_take.process);
  unsigned n = 0;
  if (fsm)
    for (t_InstanceCtx* i = fsm->p_InstanceCtxTop; i != nullptr; i = i->p_Next) ++n;
  if (n < g_take.instances) {
    board::the_board().events.after(board::from_ms(1), Try);
    return;
  }
  fsm->p_ActiveState = g_take.state;
  for (t_InstanceCtx* i = fsm->p_InstanceCtxTop; i != nullptr; i = i->p_Next) i->p_ActiveState = g_take.state;
  if (g_take.taken) g_take.taken();
}

}  // namespace

void take_process_over(u8 vp_Process, u8 vp_Instances, t_RtkState vp_State, void (*taken)()) {
  // The first user keeps the place.
  if (g_take.state != nullptr && g_take.process == vp_Process) return;
  g_take = {vp_Process, vp_Instances, vp_State, taken};
  board::the_board().events.after(board::from_ms(1), Try);
}

}  // namespace app
