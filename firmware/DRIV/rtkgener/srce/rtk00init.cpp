// Kernel initialisation, task creation and start, the process table.
#include "basictypes.h"
#include <cstring>
#include "rtkhooks.h"

#include "hw.h"
#include "rtkconf.h"
#include "rtksys.h"
#include "rtkpriv.h"

u8 v_RtkNbTask = RTK_NB_TASK, v_RtkNbSem = RTK_NB_SEM, v_RtkNbTimer = RTK_NB_TIMER, v_RtkNbPool = RTK_NB_POOL,
   v_RtkNbDynPool = RTK_NB_DYN_POOL, v_NbProcessInSys = RTK_NB_PROCESS;
u16 v_RtkNbEnv = RTK_NB_ENV;
u8 v_Rtk_DebugLevel = RTK_CONFIG_MARKER;
u8 v_RtkInitFlag = 0;
t_RtkTaskDesc a_TaskDescTable[RTK_NB_TASK];
t_ProcessTaskSpecification s_ProcessImplementationTable[RTK_NB_PROCESS];
t_RtkExceptionHandler ExcptHandler = nullptr;

u8 RtkInitKernel(const t_rtk_KernelInit* pp_PtrInitTable, t_RtkSemaphore* pp_SemDescTable,
                 t_RtkEnvelop* pp_EnvDescTable, t_RtkTimer* pp_TimDescTable, t_RtkPoolDesc* pp_PoolDescTable,
                 t_RtkDynPoolDesc* pp_DynPoolDescTable) {
  trace_RtkInitKernel(pp_PtrInitTable, pp_SemDescTable, pp_EnvDescTable, pp_TimDescTable, pp_PoolDescTable,
                      pp_DynPoolDescTable);
  ExcptHandler = pp_PtrInitTable->rtkExceptionHandlerAdress;
  mc_rtk_init_image_int();
  if (v_Rtk_DebugLevel != RTK_CONFIG_MARKER) {
    RtkI_Error(RTK_ERR_CONFIG_MARKER);
    return 161;
  }
  Rtk07_TargetSpecificInit();
  v_RtkNbTask = pp_PtrInitTable->rtkNbOfTask;
  v_RtkNbSem = pp_PtrInitTable->rtkNbOfSemaphor;
  v_RtkNbTimer = pp_PtrInitTable->rtkNbOfTimer;
  v_RtkNbEnv = pp_PtrInitTable->rtkNbOfEnvelop;
  v_RtkNbPool = static_cast<u8>(pp_PtrInitTable->rtkNbOfPool);
  v_RtkNbDynPool = static_cast<u8>(pp_PtrInitTable->rtkNbOfDynPool);

  for (auto& t : a_TaskDescTable) t = t_RtkTaskDesc{};
  p_Rtk_PtrCurrentTask = &a_TaskDescTable[0];
  p_Rtk_PtrNextTask = nullptr;
  p_Rtk_PtrHighPrio = nullptr;
  if (pp_SemDescTable) RtkI_InitSemaphores();
  if (pp_EnvDescTable) RtkI_InitEnvelopes();
  if (pp_TimDescTable) RtkI_InitTimers();
  if (pp_PoolDescTable || pp_DynPoolDescTable) {
    if (!RtkI_InitPools(pp_PoolDescTable ? pp_PtrInitTable->PtrMemoryPoolDescriptor : nullptr,
                        pp_PoolDescTable ? v_RtkNbPool : 0,
                        pp_DynPoolDescTable ? pp_PtrInitTable->PtrDynMemoryPoolDescriptor : nullptr,
                        pp_DynPoolDescTable ? v_RtkNbDynPool : 0)) {
      return 85;
    }
  }
  v_Rtk_RegionCount = 0;
  v_Rtk_Reschedule = 0;
  p_RtkProcessTracePoint3 = nullptr;
  return RTK_OK;
}

u8 RtkInitTask(const t_rtk_TaskInit* pp_PtrTaskInfo) {
  trace_RtkInitTask(pp_PtrTaskInfo);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_TaskDescTable[pp_PtrTaskInfo->rtkTaskNumber];
  t->p_PtrNext = nullptr;
  t->v_Prio = pp_PtrTaskInfo->rtkTaskPriority;
  t->v_Id = pp_PtrTaskInfo->rtkTaskNumber;
  t->s_CurrentProcess = pp_PtrTaskInfo->rtkTaskProcess;
  t->v_StackSize = pp_PtrTaskInfo->rtkTaskStackSize;
  t->s_Reg.p_TopOfStack = pp_PtrTaskInfo->rtkTaskStack - pp_PtrTaskInfo->rtkTaskStackSize;
  t->v_Task_State = RTK_TASK_CREATED;
  t->v_Waited_Event = 0;
  t->v_Set_Event = 0;
  if (t->v_Id != 0) {
    // The first switch to the task starts its entry function with both
    // interrupt kinds enabled; an entry that returns is entered again.
    t->s_Reg.p_SP =
        hw_context_create(t->s_Reg.p_TopOfStack, pp_PtrTaskInfo->rtkTaskStackSize, pp_PtrTaskInfo->rtkStartAdress);
  } else {
    t->v_Task_State = RTK_TASK_READY;
  }
  t->s_MbxQueue = t_RtkQueueTask{};

  // Insert into the priority list (strictly decreasing priority).
  if (!p_Rtk_PtrHighPrio) {
    p_Rtk_PtrHighPrio = t;
  } else if (t->v_Prio > p_Rtk_PtrHighPrio->v_Prio) {
    t->p_PtrNext = p_Rtk_PtrHighPrio;
    p_Rtk_PtrHighPrio = t;
  } else {
    t_RtkTaskDesc* prev = p_Rtk_PtrHighPrio;
    bool same = prev->v_Prio == t->v_Prio;
    while (prev->p_PtrNext && prev->p_PtrNext->v_Prio >= t->v_Prio) {
      prev = prev->p_PtrNext;
      if (prev->v_Prio == t->v_Prio) same = true;
    }
    if (same) RtkI_Error(RTK_ERR_SAME_PRIORITY);
    t->p_PtrNext = prev->p_PtrNext;
    prev->p_PtrNext = t;
  }
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkStartTask(u8 vp_TaskID) {
  trace_RtkStartTask(vp_TaskID);
  if (vp_TaskID == 0 || vp_TaskID >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_START_TASK);
    return 0;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskID];
  t->v_Task_State |= RTK_TASK_STARTED;
  if (t->v_Task_State == RTK_TASK_READY && t->v_Prio > p_Rtk_PtrCurrentTask->v_Prio) {
    if (v_Rtk_RegionCount == 0) {
      p_Rtk_PtrNextTask = t;
      Rtk07_ActivateTask();
    } else {
      v_Rtk_Reschedule = 1;
    }
  }
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u16 Rtk06_1CreateRamProcessTable(const t_ProcessTaskSpecification* pp_Table) {
  trace_Rtk06_1CreateRamProcessTable();
  for (u8 i = 0; i < v_NbProcessInSys; ++i) s_ProcessImplementationTable[i] = pp_Table[i];
  return RTK_OK;
}

u16 Rtk06_2ReplaceProcess(u8 vp_OldProcess, u8 vp_NewProcess) {
  trace_Rtk06_2ReplaceProcess(vp_OldProcess, vp_NewProcess);
  if (p_RtkProcessTracePoint3) p_RtkProcessTracePoint3(vp_OldProcess, vp_NewProcess);
  if (vp_OldProcess >= v_NbProcessInSys || vp_NewProcess >= v_NbProcessInSys) {
    RtkI_Error(RTK_ERR_REPLACE_RANGE);
    return 1;
  }
  s_ProcessImplementationTable[vp_OldProcess] = s_ProcessImplementationTable[vp_NewProcess];
  return RTK_OK;
}

u8 Rtk06_3DetermineTaskNumber(u8 vp_ProcessName) {
  trace_Rtk06_3DetermineTaskNumber(vp_ProcessName);
  if (vp_ProcessName >= v_NbProcessInSys) {
    RtkI_Error(RTK_ERR_TASKOF_RANGE);
    return 0;
  }
  return s_ProcessImplementationTable[vp_ProcessName].p_TaskDescriptors->s_TaskNumber;
}

u8 RtkCurrentTask() {
  trace_RtkCurrentTask();
  return p_Rtk_PtrCurrentTask ? p_Rtk_PtrCurrentTask->v_Id : 0;
}

namespace {
// Reads another context's stack bytes: the sanitizer keeps its own marks on
// fiber stacks, which this byte scan must not trip over.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("address")))
#endif
u32
CountUnused(const u8* pp_Low, std::size_t vp_Size) {
  if (pp_Low[0] != RTK_GUARD_BYTE) return 0;
  std::size_t n = 1;
  while (n < vp_Size && pp_Low[n] == 0) ++n;
  return static_cast<u32>(n);
}
}  // namespace

u32 Rtk50_10UnusedStack(u8 vp_TaskID) {
  trace_Rtk50_10UnusedStack(vp_TaskID);
  const u8* low;
  std::size_t size;
  if (vp_TaskID == 255) {
    low = InterruptStack;
    size = v_InterruptStackHostBytes;
  } else if (vp_TaskID < v_RtkNbTask) {
    low = a_TaskDescTable[vp_TaskID].s_Reg.p_TopOfStack;
    size = a_TaskDescTable[vp_TaskID].v_StackSize;
    if (!low) return 0;
  } else {
    RtkI_Error(RTK_ERR_UNUSEDSTACK_TASK);
    return 0;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  u32 n = CountUnused(low, size);
  mc_rtk_restore_int(w);
  return n;
}
