// What the kernel takes from the system's configuration: the task table, the
// stacks, the pools and the state blocks of the table-driven processes. The
// kernel declares them; the system module (the top of the module graph, which
// knows every process) defines them, so the kernel names none of its users.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "rtkconf.h"
#include "rtkgener.h"

// Per-task configuration (priorities and target stack sizes).
typedef struct st_RtkTaskConfig {
  u8 v_Priority;
  u16 v_StackBytes;  // target stack size; the host stack is larger
  t_ProcessIdentityFields s_Identity;
  void (*p_Entry)();  // null for task 0
} t_RtkTaskConfig;
extern const t_RtkTaskConfig a_RtkTaskConfig[RTK_NB_TASK];

// Host stack bytes for a target stack size (host frames are larger; the
// sanitizer builds larger still). The guard byte and the unused-stack measure
// work on the host stacks.
#if defined(HANDSET_ASAN)
inline constexpr std::size_t Rtk_HostStackBytes(std::size_t vp_Target) { return 256 * 1024 + vp_Target * 16; }
#else
inline constexpr std::size_t Rtk_HostStackBytes(std::size_t vp_Target) { return 64 * 1024 + vp_Target * 8; }
#endif
inline constexpr u16 v_InterruptStackSize = 1100;  // target bytes
inline constexpr std::size_t v_InterruptStackHostBytes =
    (Rtk_HostStackBytes(v_InterruptStackSize) + 15) & ~std::size_t{15};
// The stack every interrupt handler runs on (all nesting levels share it): the kernel's own, which
// the start routine prepares.
extern u8 InterruptStack[];
// The stack of task n.
u8* Rtk_TaskStack(u8 vp_Task);
std::size_t Rtk_TaskStackBytes(u8 vp_Task);

// Fixed pools and dynamic pools of this configuration.
extern const u16 a_RtkPoolLength[RTK_NB_POOL];
extern const u16 a_RtkPoolClusters[RTK_NB_POOL];
extern const u32 a_RtkDynPoolSize[RTK_NB_DYN_POOL];
extern t_RtkInitPool a_RtkInitPool[RTK_NB_POOL];
extern t_RtkInitDynPool a_RtkInitDynPool[RTK_NB_DYN_POOL];
extern t_rtk_KernelInit s_RtkKernelInit;
// Fills the pool rows and the kernel-init record of this configuration
// (pool memories cleared); used by Rtk00Go and by test harnesses.
void Rtk00_FillKernelInit(t_RtkExceptionHandler pp_Handler);

// Task descriptors (task n runs the processes of TaskDescn).
extern const t_TaskDescriptor TaskDesc2, TaskDesc3, TaskDesc4, TaskDesc5, TaskDesc6, TaskDesc7, TaskDesc8, TaskDesc9,
    TaskDesc10, TaskDesc11, TaskDesc12, TaskDesc14, TaskDesc15, TaskDesc16, TaskDesc17, TaskDesc18, TaskDesc19,
    TaskDesc20, TaskDesc21, TaskDesc22, TaskDesc23, TaskDesc25, TaskDesc26, TaskDesc27, TaskDesc28, TaskDesc29;
// Descriptors of the tasks with their own loop (no process descriptors).
extern const t_TaskDescriptor TaskDesc1, TaskDesc13, TaskDesc24;

// The processes whose instances the start routine creates (instance 0 each).
extern const u8 a_RtkStartInstances[20];

// Every state block of a table-driven process (the start routine empties them).
extern t_FsmCtx* const a_RtkFsmBlocks[];
extern const std::size_t v_RtkNbFsmBlocks;
// The plain process of task 17 that does nothing.
void Rtk_TdPcProcess(t_RtkObject* pp_Obj);

// Blocking error of a task whose dispatcher (task body) returned.
inline constexpr u32 Rtk_DispatcherReturnedError(u8 vp_Task) { return 0x2000Du + 0x200u * vp_Task; }
