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
// The audio codec's buffers: the stand-in's frame flush takes them, so the
// pointers go back to the buffers' start.
static std::uint16_t a_stub_SciBuffer[512];
static std::uint16_t a_stub_TxBuffer[512];
std::uint16_t* p_dsp_SciBuffPtr = a_stub_SciBuffer;
std::uint16_t* p_dsp_TxBuffPtr = a_stub_TxBuffer;
std::uint16_t v_dsp_JobId = 0;
const std::uint16_t* p_dsp_tab_compression = nullptr;
std::uint8_t v_dsp_update_compression = 0;
std::uint8_t v_dsp_stop_compression = 0;
std::uint8_t v_dsp_compression_OnOff = 0;
std::uint8_t v_dsp_DAI = 0;
std::uint8_t v_dsp_Forbid_All_ADC = 0;
std::uint8_t v_dsp_waitframe = 0;
std::uint16_t v_dsp_AudioFeature_control = 0;
std::int32_t v_dsp_CAFC_value = 0;
std::uint8_t v_dsp_StopMwPending_StartMw = 0;
void DSP0_3Send() {
  p_dsp_SciBuffPtr = a_stub_SciBuffer;
  p_dsp_TxBuffPtr = a_stub_TxBuffer;
}
void DSP9_2MutingAudio(std::uint8_t, std::uint8_t) {}
void DSP9_8CtrlSetAudioFeatures(std::uint8_t, std::uint8_t) {}
void dpc_AppendDspCommand(std::uint16_t, std::uint16_t) {}
