// Kernel-internal declarations shared by the kernel's source files.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// ---- Kernel error words (bit 0 = blocking) ----
enum : u32 {
  RTK_ERR_DISPATCH_KIND = 0xA0203,
  RTK_ERR_DISPATCH_INSTANCE = 0xA0205,
  RTK_ERR_DISPATCH_OBJECT = 0xA0209,
  RTK_ERR_SEND_RECEIVER = 0xA0403,
  RTK_ERR_SENDPRIO_RECEIVER = 0xA0A03,
  RTK_ERR_SENDFILLED_RECEIVER = 0xA1403,
  RTK_ERR_SENDFILLEDPRIO_RECEIVER = 0xA1603,
  RTK_ERR_CREATE_PROCESS = 0xA0603,
  RTK_ERR_CREATE_FULL = 0xA0607,
  RTK_ERR_USERDATA_KIND = 0xA0C03,
  RTK_ERR_USERDATA_INSTANCE = 0xA0C05,
  RTK_ERR_GETINST_KIND = 0xA0E03,
  RTK_ERR_PRECSTATE_KIND = 0xA1003,
  RTK_ERR_ACTSTATE_KIND = 0xA1203,
  RTK_ERR_CURSTATE_KIND = 0xA1A03,
  RTK_ERR_CURSTATE_INSTANCE = 0xA1A05,
  RTK_ERR_REPLACE_RANGE = 0xC0403,
  RTK_ERR_TASKOF_RANGE = 0xC0603,
  RTK_ERR_STACK_OVERFLOW = 0xE142B,
  RTK_ERR_IRQ_NEST_WRAP_IRQ = 0xE1A63,
  RTK_ERR_IRQ_NEST_WRAP = 0xE1C63,
  RTK_ERR_IRQ_EXIT_ZERO_IRQ = 0xE1A65,
  RTK_ERR_IRQ_EXIT_ZERO = 0xE1C65,
  RTK_ERR_CONFIG_MARKER = 0x140343,
  RTK_ERR_DYNPOOL_SMALL = 0x1402AB,
  RTK_ERR_EVENT_BIT = 0x280645,
  RTK_ERR_EVENT_TASK = 0x280723,
  RTK_ERR_REGION_FULL = 0x3C0463,
  RTK_ERR_REGION_EMPTY = 0x3C0665,
  RTK_ERR_SEMINIT_ID = 0x500285,
  RTK_ERR_SEMPRODUCE_ID = 0x500485,
  RTK_ERR_SEMCONSUME_ID = 0x500685,
  RTK_ERR_SEMTEST_ID = 0x500A85,
  RTK_ERR_SEMINIT_WAITING = 0x50028B,
  RTK_ERR_SEMINIT_VALUE = 0x50028D,
  RTK_ERR_SEMPRODUCE_MAX = 0x500487,
  RTK_ERR_SEMCONSUME_FULL = 0x500689,
  RTK_ERR_SEMCONSUME_ENV = 0x50068F,
  RTK_ERR_SEMCONSUME_CONTEXT = 0x5007E3,
  RTK_ERR_GETMEM_NOPOOL = 0x6402A5,
  RTK_ERR_GETMEM_ZERO = 0x6402AB,
  RTK_ERR_RELEASE_NOTBLOCK = 0x6404A7,
  RTK_ERR_LINK_NOTBLOCK = 0x6406A7,
  RTK_ERR_RELEASE_NULL = 0x6404A9,
  RTK_ERR_LINK_NULL = 0x6406A9,
  RTK_ERR_ISMEM_NULL = 0x6408A9,
  RTK_ERR_POOLID_NULL = 0x6420A9,
  RTK_ERR_RELEASE_QUEUED = 0x6404AD,
  RTK_ERR_RELEASE_RING = 0x6404AF,
  RTK_ERR_DYNGET_RING = 0x6416AF,
  RTK_ERR_REALLOC_RING = 0x6418AF,
  RTK_ERR_GETPOOL_ID = 0x640AA3,
  RTK_ERR_GETPOOLNT_ID = 0x640CA3,
  RTK_ERR_UNUSED_ID = 0x640EA3,
  RTK_ERR_MINSIZE_ID = 0x6410A3,
  RTK_ERR_MAXSIZE_ID = 0x6412A3,
  RTK_ERR_AVAILDYN_ID = 0x641AA3,
  RTK_ERR_INITDYN_ID = 0x641CA3,
  RTK_ERR_DYNGET_ID = 0x6416A3,
  RTK_ERR_POOLID_RANGE = 0x6420A3,
  RTK_ERR_GETPOOL_EMPTY = 0x640AA5,
  RTK_ERR_UNUSEDSTACK_TASK = 0x641523,
  RTK_ERR_DYNGET_NOROOM = 0x6416A5,
  RTK_ERR_REALLOC_NOROOM = 0x6418A5,
  RTK_ERR_DYNGET_ZERO = 0x6416AB,
  RTK_ERR_REALLOC_NOTBLOCK = 0x6418A7,
  RTK_ERR_REALLOC_NULL = 0x6418A9,
  RTK_ERR_QUEUE_QUEUED = 0x7802E7,
  RTK_ERR_QUEUEFIRST_QUEUED = 0x7804E7,
  RTK_ERR_INSERTQ_QUEUED = 0x7808E7,
  RTK_ERR_QENV_NOENV = 0x7A02C3,
  RTK_ERR_QENVFIRST_NOENV = 0x7A04C3,
  RTK_ERR_INSERTQENV_NOENV = 0x7A08C3,
  RTK_ERR_SAVE_QUEUED = 0x7C02E7,
  RTK_ERR_INITMBX_TASK = 0x8C03E5,
  RTK_ERR_SEND_TASK = 0x8C05E5,
  RTK_ERR_SENDPRIO_TASK = 0x8C07E5,
  RTK_ERR_RECEIVE_TASK = 0x8C09E5,
  RTK_ERR_WAIT_TASK = 0x8C0DE5,
  RTK_ERR_NBMSG_TASK = 0x8C11E5,
  RTK_ERR_MAXMSG_TASK = 0x8C17E5,
  RTK_ERR_SEND_QUEUED = 0x8C04E7,
  RTK_ERR_SENDPRIO_QUEUED = 0x8C06E7,
  RTK_ERR_RECEIVE_CONTEXT = 0x8C09E3,
  RTK_ERR_WAIT_CONTEXT = 0x8C0DE3,
  RTK_ERR_TIMER_NOFREE = 0xA0050B,
  RTK_ERR_TIMER_OTHERTASK = 0xA0050D,
  RTK_ERR_TIMER_PRECISION = 0xA00512,
  RTK_ERR_TIMER_TASK = 0xA005E5,
  RTK_ERR_TIMEXTRACT_TASK = 0xA009E5,
  RTK_ERR_TIMEXTRACT_ABSENT = 0xA00911,
  RTK_ERR_CLEARTIMER_ABSENT = 0xA00D0F,
  RTK_ERR_SAME_PRIORITY = 0xB40325,
  RTK_ERR_START_TASK = 0xB40523,
};

// Blocking error of a task whose dispatcher returned.
inline constexpr u32 Rtk_DispatcherReturnedError(u8 vp_Task) { return 0x2000Du + 0x200u * vp_Task; }

inline void RtkI_Error(u32 vp_Word) { Rtk91_1IndirectExcptHandler(vp_Word); }

// Mailbox element kinds (bit 0 of an element's link word).
inline constexpr t_RtkWord RTK_KIND_MESSAGE = 0;
inline constexpr t_RtkWord RTK_KIND_TIMER = 1;
// The link word of any mailbox element (message cluster header or timer entry).
inline t_RtkWord* RtkI_Link(void* pp_Element) { return &static_cast<t_RtkCluster*>(pp_Element)->p_PtrNext; }

// Scheduling helpers (interrupts masked by the caller).
// After event bits were set for the task: ends its wait when they are awaited,
// and switches to it (or requests a reschedule) when it now outranks the running task.
void RtkI_WakeUp(t_RtkTaskDesc* pp_Task);
// Blocks the running task until one of the bits is set, switching to the next ready task.
void RtkI_Block(u32 vp_Bits);
// True at interrupt level (IRQ or FIQ handler running).
bool RtkI_AtInterruptLevel();

// Mailbox append for a timer expiry (RtkTimerSend) and saved-queue helpers.
void RtkI_MbxAppend(t_RtkTaskDesc* pp_Task, void* pp_Element, t_RtkWord vp_Kind);

// Pools and timers initialisation (called by RtkInitKernel).
bool RtkI_InitPools(const t_RtkInitPool* pp_Pools, u16 vp_NbPool, const t_RtkInitDynPool* pp_Dyn, u16 vp_NbDyn);
void RtkI_InitTimers();
void RtkI_InitEnvelopes();
void RtkI_InitSemaphores();
