// Scheduling by fixed priority, regions and counting semaphores.
#include "basictypes.h"
#include "rtkpriv.h"
#include "rtkhooks.h"

t_RtkTaskDesc* p_Rtk_PtrHighPrio = nullptr;
t_RtkTaskDesc* p_Rtk_PtrCurrentTask = nullptr;
t_RtkTaskDesc* p_Rtk_PtrNextTask = nullptr;
// Nesting depth of regions, 0 to 255. While it is not 0, RtkI_WakeUp leaves the running task in
// place and sets v_Rtk_Reschedule instead.
u8 v_Rtk_RegionCount = 0;
u8 v_Rtk_Reschedule = 0;
// A positive v_CurrentValue counts free units; a negative one counts waiting tasks, so -2 means
// two envelopes queued from p_FirstEnv to p_LastEnv.
t_RtkSemaphore a_SemDescTable[RTK_NB_SEM];

namespace {
// The state must equal RTK_TASK_READY exactly, so a task with any further state bit set is passed
// over. Null comes back for a null start or when the list ends.
t_RtkTaskDesc* FirstReady(t_RtkTaskDesc* pp_From) {
  t_RtkTaskDesc* t = pp_From;
  while (t && t->v_Task_State != RTK_TASK_READY) t = t->p_PtrNext;
  return t;
}
}  // namespace

// The caller sets the event in v_Set_Event beforehand, with interrupts masked. An event the task
// is not waiting for stays recorded there and leaves the task blocked. Equal priority does not
// preempt.
void RtkI_WakeUp(t_RtkTaskDesc* pp_Task) {
  if (pp_Task->v_Set_Event & pp_Task->v_Waited_Event) {
    pp_Task->v_Task_State &= static_cast<u8>(~RTK_TASK_BLOCKED);
    pp_Task->v_Waited_Event = 0;
  }
  if (pp_Task->v_Task_State == RTK_TASK_READY && pp_Task->v_Prio > p_Rtk_PtrCurrentTask->v_Prio) {
    if (v_Rtk_RegionCount == 0) {
      p_Rtk_PtrNextTask = pp_Task;
      Rtk07_ActivateTask();
    } else {
      v_Rtk_Reschedule = 1;
    }
  }
}

void RtkI_Block(u32 vp_Bits) {
  t_RtkTaskDesc* cur = p_Rtk_PtrCurrentTask;
  cur->v_Waited_Event = vp_Bits;
  cur->v_Task_State |= RTK_TASK_BLOCKED;
  // The running task is the first ready one of the list, so the next ready task
  // follows it; task 0 at the end is always ready.
  t_RtkTaskDesc* next = FirstReady(cur->p_PtrNext);
  if (!next) next = FirstReady(p_Rtk_PtrHighPrio);
  p_Rtk_PtrNextTask = next;
  Rtk07_ActivateTask();
}

void Rtk3_Schedule(t_RtkTaskDesc* pp_PtrTaskForStartSearch) {
  t_RtkTaskDesc* t = FirstReady(pp_PtrTaskForStartSearch);
  if (t && t != p_Rtk_PtrCurrentTask) {
    p_Rtk_PtrNextTask = t;
    Rtk07_ActivateTask();
  }
}

u32 Rtk30_PreemptionAsked() {
  trace_Rtk30_PreemptionAsked();
  if (!v_Rtk_Reschedule) return 0;
  // The flag is consumed even when the current task is still the first ready one. The switch
  // itself is left to the caller, who gets 1 with p_Rtk_PtrNextTask set.
  v_Rtk_Reschedule = 0;
  t_RtkTaskDesc* t = FirstReady(p_Rtk_PtrHighPrio);
  if (t && t != p_Rtk_PtrCurrentTask) {
    p_Rtk_PtrNextTask = t;
    return 1;
  }
  return 0;
}

u8 RtkEnterRegion() {
  trace_RtkEnterRegion();
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  // The count is a u8: one more step from 255 would wrap to 0 and read as being outside any
  // region.
  if (v_Rtk_RegionCount == 255) {
    RtkI_Error(RTK_ERR_REGION_FULL);
  } else {
    ++v_Rtk_RegionCount;
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u8 RtkLeaveRegion() {
  trace_RtkLeaveRegion();
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  if (v_Rtk_RegionCount == 0) {
    RtkI_Error(RTK_ERR_REGION_EMPTY);
  } else if (--v_Rtk_RegionCount == 0 && v_Rtk_Reschedule) {
    // Cleared before scheduling, because Rtk3_Schedule may switch tasks and the request would
    // otherwise still be pending for the next one.
    v_Rtk_Reschedule = 0;
    Rtk3_Schedule(p_Rtk_PtrHighPrio);
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}

// ---- semaphores ----

void RtkI_InitSemaphores() {
  // Value and maximum both start at 0, so RtkSemProduce answers RTK_SEM_AT_MAX until RtkInitSem
  // has set a higher maximum.
  for (auto& s : a_SemDescTable) s = t_RtkSemaphore{nullptr, nullptr, 0, 0};
}

u8 RtkInitSem(u8 vp_semID, u8 vp_InitVal, u8 vp_MaxVal) {
  trace_RtkInitSem(vp_semID, vp_InitVal, vp_MaxVal);
  if (vp_semID >= v_RtkNbSem) {
    RtkI_Error(RTK_ERR_SEMINIT_ID);
    return RTK_SEM_BAD_ID;
  }
  t_RtkSemaphore& s = a_SemDescTable[vp_semID];
  if (s.v_CurrentValue < 0 || s.p_FirstEnv) {
    RtkI_Error(RTK_ERR_SEMINIT_WAITING);
    return RTK_SEM_TASKS_WAITING;
  }
  if (vp_InitVal > vp_MaxVal) {
    RtkI_Error(RTK_ERR_SEMINIT_VALUE);
    return RTK_SEM_INIT_ABOVE_MAX;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  s.v_CurrentValue = vp_InitVal;
  s.v_MaxValue = vp_MaxVal;
  s.p_FirstEnv = s.p_LastEnv = nullptr;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkSemConsume(u8 vp_semID) {
  trace_RtkSemConsume(vp_semID);
  if (vp_semID >= v_RtkNbSem) {
    RtkI_Error(RTK_ERR_SEMCONSUME_ID);
    return RTK_SEM_BAD_ID;
  }
  if (!p_Rtk_PtrCurrentTask) {
    RtkI_Error(RTK_ERR_SEMCONSUME_CONTEXT);
    return 0;
  }
  t_RtkSemaphore& s = a_SemDescTable[vp_semID];
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (s.v_CurrentValue <= -255) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SEMCONSUME_FULL);
    return 0;
  }
  if (s.v_CurrentValue > 0) {
    --s.v_CurrentValue;
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  // The caller must wait: refuse before changing anything when it cannot.
  if (v_Rtk_RegionCount != 0 || RtkI_AtInterruptLevel()) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SEMCONSUME_CONTEXT);
    return 0;
  }
  // Taken before the count changes, so that running out of envelopes leaves the semaphore as it
  // was.
  t_RtkEnvelop* env = Rtk9_GetEnvelop();
  if (!env) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SEMCONSUME_ENV);
    return RTK_SEM_NO_ENVELOPE;
  }
  --s.v_CurrentValue;
  env->u_obj = p_Rtk_PtrCurrentTask;
  env->p_PtrNext = nullptr;
  if (s.p_LastEnv)
    s.p_LastEnv->p_PtrNext = env;
  else
    s.p_FirstEnv = env;
  s.p_LastEnv = env;
  if (!(p_Rtk_PtrCurrentTask->v_Set_Event & RTK_EVENT_SEMAPHORE)) RtkI_Block(RTK_EVENT_SEMAPHORE);
  // Left set, the event would let the next wait skip RtkI_Block and return without a unit.
  p_Rtk_PtrCurrentTask->v_Set_Event &= ~RTK_EVENT_SEMAPHORE;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkSemProduce(u8 vp_semID) {
  trace_RtkSemProduce(vp_semID);
  if (vp_semID >= v_RtkNbSem) {
    RtkI_Error(RTK_ERR_SEMPRODUCE_ID);
    return RTK_SEM_BAD_ID;
  }
  t_RtkSemaphore& s = a_SemDescTable[vp_semID];
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (s.v_CurrentValue >= s.v_MaxValue) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SEMPRODUCE_MAX);
    return RTK_SEM_AT_MAX;
  }
  // A result of 0 or less means a task was waiting: from -2 to -1 the longest-waiting task gets
  // the unit, whatever its priority, while from 0 to 1 the unit is just stored.
  if (++s.v_CurrentValue <= 0 && s.p_FirstEnv) {
    t_RtkEnvelop* env = s.p_FirstEnv;
    s.p_FirstEnv = env->p_PtrNext;
    if (!s.p_FirstEnv) s.p_LastEnv = nullptr;
    auto* task = static_cast<t_RtkTaskDesc*>(env->u_obj);
    Rtk9_ReleaseEnvelop(env);
    task->v_Set_Event |= RTK_EVENT_SEMAPHORE;
    RtkI_WakeUp(task);
  }
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkSemTest(u8 vp_semID) {
  trace_RtkSemTest(vp_semID);
  if (vp_semID >= v_RtkNbSem) {
    RtkI_Error(RTK_ERR_SEMTEST_ID);
    return RTK_SEM_BAD_ID;
  }
  return a_SemDescTable[vp_semID].v_CurrentValue < 0 ? RTK_SEM_WAITERS : RTK_SEM_NO_WAITERS;
}
