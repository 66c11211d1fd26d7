// Kernel services as the start-up, interrupt and error code use them.
#include "dinkern.h"

#include "din3def.h"
#include "hw.h"
#include "rtkconf.h"
#include "rtkgener.h"

void din_kern_MaskAll() { (void)mc_rtk_save_disable_all_int(); }
void din_kern_EnableInt() { mc_rtk_enable_int(); }
void din_kern_DisableInt() { (void)mc_rtk_save_disable_int(); }
u32 din_kern_SaveDisableInt() { return mc_rtk_save_disable_int(); }
void din_kern_RestoreInt(u32 vp_Previous) { mc_rtk_restore_int(vp_Previous); }
void din_kern_EnterRegion() { (void)RtkEnterRegion(); }
bool din_kern_AtInterruptLevel() { return v_Rtk_InterruptLevel != 0 || v_Rtk_FiqLevel != 0; }
bool din_kern_AtFiqLevel() { return v_Rtk_FiqLevel != 0; }
void din_kern_EnableFiq() { (void)hw_psr_mask(HW_PSR_FIQ_DISABLE, 0); }
void din_kern_DisableFiq() { (void)hw_psr_mask(HW_PSR_FIQ_DISABLE, HW_PSR_FIQ_DISABLE); }
u8 din_kern_CurrentTaskNumber() { return p_Rtk_PtrCurrentTask != nullptr ? p_Rtk_PtrCurrentTask->v_Id : 0; }
u32 din_kern_TickCounter() { return v_Rtk_TickCounter; }

void din_kern_SetTaskEvent(u8 vp_Task, u16 vp_EventBit) {
  for (u8 b = 0; b < 16; ++b)
    if (vp_EventBit & (1u << b)) RtkSetEvent(vp_Task, b);
}

// The processor's link register has no meaning for host code: the interrupted
// address is not known here.
u32 din_kern_InterruptedLR() { return 0; }

u32 din_kern_StoredProgCounter(u8 vp_Which) {
  t_RtkWord v = vp_Which == 0 ? s_Rtk_StoreProgCounter.FctProgCounter : s_Rtk_StoreProgCounter.LnkProgCounter;
  return static_cast<u32>(v);
}

u16 din_kern_LastRequestedLength() { return v_Rtk_MemoryLengthRequired; }

u32 din_kern_NonEmptyPoolMask() {
  u32 v_Mask = 0;
  for (u8 i = 0; i < RTK_NB_POOL && i < 32; ++i)
    if (a_PoolDescTable[i].p_First != nullptr) v_Mask |= 1u << i;
  return v_Mask;
}

namespace {
// t_tra_TraceError as a kernel message (host layout).
typedef struct st_din_TraceErrorMsg {
  t_MsgHeader s_Header;
  u32 v_FrameNumber;
  u8 v_Flag;
  u8 v_FillByte;
  u8 v_Type;
  u8 v_Reserved;
  u32 v_ErrorCode;
} t_din_TraceErrorMsg;
}  // namespace

namespace {

void din_kern_SendOneError(u32 vp_FrameNumber, u32 vp_Code) {
  auto* p = static_cast<t_din_TraceErrorMsg*>(RtkGetMemory(sizeof(t_din_TraceErrorMsg)));
  if (p == nullptr) return;
  p->s_Header.v_Length = sizeof(t_din_TraceErrorMsg);
  p->v_FrameNumber = vp_FrameNumber;
  p->v_Flag = 10;
  p->v_FillByte = 0;
  p->v_Type = DIN_NON_BLOCKING_ERROR;
  p->v_Reserved = 0;
  p->v_ErrorCode = vp_Code;
  Rtk05_2SendMsgToProcess(DIN_TRACE_PROCESS, DIN_MIS_PROCESS, TRA_ERR_SEND_TO_PC, &p->s_Header);
}

// Copies reported where no message can be sent (before the kernel runs, at
// interrupt level), oldest first; sent from the next task that can. When the
// queue is full the newest copies are dropped: their trace records still went
// out on the trace link.
constexpr u8 DIN_PENDING_ERRORS = 16;
struct {
  u32 v_FrameNumber;
  u32 v_Code;
} a_din_PendingErrors[DIN_PENDING_ERRORS];
u8 v_din_PendingFirst = 0;
u8 v_din_PendingCount = 0;

bool din_kern_CanSend() { return p_Rtk_PtrCurrentTask != nullptr && !din_kern_AtInterruptLevel(); }

}  // namespace

void din_kern_SendPendingErrorsToTestTool() {
  if (!din_kern_CanSend()) return;
  for (;;) {
    t_RtkStatusWord v_Status = mc_rtk_save_disable_int();
    if (v_din_PendingCount == 0) {
      mc_rtk_restore_int(v_Status);
      return;
    }
    const auto v_Entry = a_din_PendingErrors[v_din_PendingFirst];
    v_din_PendingFirst = static_cast<u8>((v_din_PendingFirst + 1) % DIN_PENDING_ERRORS);
    --v_din_PendingCount;
    mc_rtk_restore_int(v_Status);
    din_kern_SendOneError(v_Entry.v_FrameNumber, v_Entry.v_Code);
  }
}

void din_kern_SendErrorToTestTool(u32 vp_FrameNumber, u32 vp_Code) {
  if (!din_kern_CanSend()) {
    t_RtkStatusWord v_Status = mc_rtk_save_disable_int();
    if (v_din_PendingCount < DIN_PENDING_ERRORS) {
      a_din_PendingErrors[(v_din_PendingFirst + v_din_PendingCount) % DIN_PENDING_ERRORS] = {vp_FrameNumber, vp_Code};
      ++v_din_PendingCount;
    }
    mc_rtk_restore_int(v_Status);
    return;
  }
  din_kern_SendPendingErrorsToTestTool();  // the earlier ones first
  din_kern_SendOneError(vp_FrameNumber, vp_Code);
}

namespace {
// Reads the words at and above a stack address; the frames above belong to
// the callers, which the sanitizer would otherwise see as out of bounds.
__attribute__((no_sanitize("address"))) void din_kern_CopyStackWords(const volatile u32* pp_From, u32* pp_To,
                                                                     std::size_t vp_Count) {
  for (std::size_t i = 0; i < vp_Count; ++i) pp_To[i] = pp_From[i];
}
}  // namespace

// At the reset the processor runs on one host stack: the system-mode stack
// pointer and the current task's are the same place here (the interrupt
// handlers run on the interrupted task's stack).
void din_kern_TakeResetSnapshot(t_din_ResetSnapshot* pp_Snapshot) {
  volatile u32 v_Marker = 0;
  const volatile u32* p_Sp = &v_Marker;
  pp_Snapshot->v_InterruptStackInUse = din_kern_AtInterruptLevel() ? 1 : 0;
  pp_Snapshot->v_SpSys = static_cast<u32>(reinterpret_cast<std::uintptr_t>(p_Sp));
  pp_Snapshot->v_SpTask = pp_Snapshot->v_SpSys;
  pp_Snapshot->v_SpFiq = 0;
  din_kern_CopyStackWords(p_Sp, pp_Snapshot->a_SysStack, DIN_PM_STACK_WORDS);
  for (std::size_t i = 0; i < DIN_PM_STACK_WORDS; ++i) pp_Snapshot->a_TaskStack[i] = pp_Snapshot->a_SysStack[i];
  for (auto& w : pp_Snapshot->a_FiqStack) w = 0;
  pp_Snapshot->v_Valid = DIN_SNAPSHOT_VALID;
}

void din_kern_Start() { Rtk00Go(); }
