// Stand-in for the dsp control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dsp.h"

#include "plh.h"
#include "rtkconf.h"
#include "din1exce.h"

t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr = nullptr;  // layer 1 does not run: no frame time
std::uint16_t a_dsp_version = 0;
std::uint16_t v_dsp_fwm_version = 0;
std::uint8_t v_dsp_PhysicalTrace[DSP_PHYSICAL_TRACE_SIZE];
void DSP7_11DumpFirmwareToRam() {}
// No DSP result to treat: the result interrupt goes straight to its slot.
void DSP0_4ResultTreatment() { p_din_AddressDspResultInt(); }
void DSP7_0InitAll(std::uint8_t) {}
void DSP0_3Send() {}
void dpc_AppendDspCommand(std::uint16_t, std::uint16_t) {}
