// Fallbacks for services of modules that are not in the build yet (layer 1
// and the DSP, power saving, keypad, SIM and LCD drivers). Each is a weak
// definition: the module's own definition replaces it when the module is
// linked in, and the module then deletes its line here. Meanwhile they keep
// the start-up, the interrupt layer and the error handler whole: interrupt
// treatments of absent drivers do nothing.
#include "din1exce.h"
#include "dinext.h"
#include "dinhw.h"
#include "hw.h"

#define DIN_WEAK __attribute__((weak))

// ---- Layer 1, DSP, power saving, drivers ------------------------------------------------------------
DIN_WEAK t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr = nullptr;
DIN_WEAK u16* p_TRA_BuffPtr = nullptr;
DIN_WEAK u8 RachFlagCount = 0;
DIN_WEAK u16 v_dsp_fwm_version = 0;
DIN_WEAK u8 v_dsp_PhysicalTrace[DIN_DSP_TRACE_SIZE];
DIN_WEAK void DSP7_11DumpFirmwareToRam() {}
// The DSP result treatment hands the result interrupt to its slot.
DIN_WEAK void DSP0_4ResultTreatment() { p_din_AddressDspResultInt(); }
DIN_WEAK u8 v_dpw_DSPSleep = 1;
DIN_WEAK void dpw0_12WakeUpTreatment() {}
DIN_WEAK void dkb0_0Interrupt() {}
DIN_WEAK void dsmc0_0SIMStatInterrupt() {}
DIN_WEAK void dsmc0_1DMAStatInterrupt() {}
DIN_WEAK void dsmc0_2TimerInterrupt() {}
