// Target-specific kernel part: status-word masking, the context switch with its
// stack-guard check, the start of task 0 and the raw interrupt entries.
//
// On this board each task is a processor context (a fiber) with its own stack.
// The processor enters the raw interrupt entry on the interrupted context (as it
// stacks the interrupted registers); the entry runs the handlers on the
// interrupt stack's context and, back on the interrupted context, performs the
// deferred switch at the end of the outermost interrupt as a plain context
// switch away from the interrupted task, which resumes inside its exit later.
#include "basictypes.h"
#include "rtkpriv.h"
#include "hw.h"
#include "rtkconf.h"
#include "rtksys.h"

// The stack every interrupt handler runs on (the start routine prepares it).
alignas(64) u8 InterruptStack[v_InterruptStackHostBytes];
u8* p_Rtk_InterruptStackTop = nullptr;
u8 v_RtkSrIntDisableMask = HW_PSR_IRQ_DISABLE;
u16 Rtk_ImageInt = 0;
u8 v_Rtk_InterruptLevel = 0;
u8 v_Rtk_FiqLevel = 0;

namespace {
// The context that runs interrupt handlers on InterruptStack.
hw_context* s_RtkInterruptContext = nullptr;

void OnInterruptStack(void (*pp_Handler)()) {
  if (s_RtkInterruptContext)
    hw_context_call(s_RtkInterruptContext, pp_Handler);
  else
    pp_Handler();
}
}  // namespace

// ---- masking ----
t_RtkStatusWord mc_rtk_save_disable_int() { return hw_psr_mask(v_RtkSrIntDisableMask, v_RtkSrIntDisableMask); }
void mc_rtk_restore_int(t_RtkStatusWord vp_Previous) { hw_psr_mask(v_RtkSrIntDisableMask, vp_Previous); }
void mc_rtk_enable_int() { hw_psr_mask(v_RtkSrIntDisableMask, 0); }
t_RtkStatusWord mc_rtk_save_disable_all_int() {
  return hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
}
void mc_rtk_restore_all_int(t_RtkStatusWord vp_Previous) {
  hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, vp_Previous);
}
void mc_rtk_enable_fiq() { hw_psr_mask(HW_PSR_FIQ_DISABLE, 0); }
t_RtkStatusWord mc_rtk_save_disable_fiq() { return hw_psr_mask(HW_PSR_FIQ_DISABLE, HW_PSR_FIQ_DISABLE); }
void mc_rtk_restore_fiq(t_RtkStatusWord vp_Previous) { hw_psr_mask(HW_PSR_FIQ_DISABLE, vp_Previous); }
void mc_rtk_enable_irq() { hw_psr_mask(HW_PSR_IRQ_DISABLE, 0); }
t_RtkStatusWord mc_rtk_save_disable_irq() { return hw_psr_mask(HW_PSR_IRQ_DISABLE, HW_PSR_IRQ_DISABLE); }
void mc_rtk_restore_irq(t_RtkStatusWord vp_Previous) { hw_psr_mask(HW_PSR_IRQ_DISABLE, vp_Previous); }
void mc_rtk_init_image_int() {
  Rtk_ImageInt = static_cast<u16>(hw_psr_read() & ~(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE));
}

bool RtkI_AtInterruptLevel() { return v_Rtk_InterruptLevel != 0 || v_Rtk_FiqLevel != 0; }

u8 Rtk07_Determine_Source() { return RtkI_AtInterruptLevel() ? 0xFF : RtkCurrentTask(); }

void Rtk07_TargetSpecificInit() {
  p_Rtk_InterruptStackTop = InterruptStack + v_InterruptStackHostBytes;
  // The IRQ-only disable mask selects the FIQ paths that neither count nesting
  // nor switch tasks.
  v_RtkSrIntDisableMask = HW_PSR_IRQ_DISABLE;
  v_Rtk_InterruptLevel = 0;
  v_Rtk_FiqLevel = 0;
  s_RtkInterruptContext = nullptr;  // created when task 0 starts
  hw_vector_install(HW_VECTOR_IRQ, Rtk07_IrqEntry);
  hw_vector_install(HW_VECTOR_FIQ, Rtk07_FiqEntry);
}

// The context switch to p_Rtk_PtrNextTask (interrupts masked by the caller).
void Rtk07_ActivateTask() {
  t_RtkTaskDesc* from = p_Rtk_PtrCurrentTask;
  t_RtkTaskDesc* to = p_Rtk_PtrNextTask;
  if (from == to) return;
  if (from->s_Reg.p_TopOfStack && *from->s_Reg.p_TopOfStack != RTK_GUARD_BYTE) {
    RtkI_Error(RTK_ERR_STACK_OVERFLOW);
  }
  p_Rtk_PtrCurrentTask = to;
  hw_context_switch(from->s_Reg.p_SP, to->s_Reg.p_SP);
}

void Rtk07_ActivateTask0(u8* pp_StackTop, void (*pp_Entry)()) {
  t_RtkTaskDesc* t0 = &a_TaskDescTable[0];
  u8* low = pp_StackTop - t0->v_StackSize;
  // Task 0 continues in system mode with IRQ masked, FIQ enabled.
  t0->s_Reg.p_SP = hw_context_create(low, t0->v_StackSize, pp_Entry);
  hw_context_set_status(t0->s_Reg.p_SP, HW_PSR_IRQ_DISABLE);
  // The interrupt stack is prepared by now (guard byte, cleared).
  s_RtkInterruptContext = hw_call_context_create(InterruptStack, v_InterruptStackHostBytes);
  p_Rtk_PtrCurrentTask = t0;
  hw_context_run(t0->s_Reg.p_SP);
}

// Raw IRQ entry: the interrupt handler counts as a region, so wake-ups inside
// it only request a switch; the outermost exit performs it.
void Rtk07_IrqEntry() {
  bool nested = v_Rtk_InterruptLevel != 0;
  if (++v_Rtk_RegionCount == 0) RtkI_Error(nested ? RTK_ERR_IRQ_NEST_WRAP_IRQ : RTK_ERR_IRQ_NEST_WRAP);
  ++v_Rtk_InterruptLevel;
  // On the interrupt stack (nested interrupts are already on it).
  OnInterruptStack(InterruptHandler_IRQ);
  hw_psr_mask(HW_PSR_IRQ_DISABLE, HW_PSR_IRQ_DISABLE);
  --v_Rtk_InterruptLevel;
  if (v_Rtk_RegionCount == 0) {
    RtkI_Error(nested ? RTK_ERR_IRQ_EXIT_ZERO_IRQ : RTK_ERR_IRQ_EXIT_ZERO);
    return;
  }
  if (--v_Rtk_RegionCount != 0) return;
  if (Rtk30_PreemptionAsked()) Rtk07_ActivateTask();
}

// Raw FIQ entry: fast handlers call no kernel service; no count, no switch.
void Rtk07_FiqEntry() {
  ++v_Rtk_FiqLevel;
  OnInterruptStack(InterruptHandler_FIQ);
  --v_Rtk_FiqLevel;
}
