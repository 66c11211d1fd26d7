// Processor interrupt masking for the framework's short critical sections.
#include "basictypes.h"
#include "hw.h"
#include "kid.h"

u32 SC1_11SuspendInterrupts() {
  return hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE) &
         (HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
}

void SC1_12ResumeInterrupts(u32 vp_Previous) { hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, vp_Previous); }
