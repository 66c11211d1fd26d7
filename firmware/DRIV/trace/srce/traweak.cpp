// Fallbacks for what the trace service uses of modules that may not be in the
// build: layer 1's time record and DSP version, the start-mode flags. Each is
// weak; the owning module's definition replaces it.
#include "traext.h"

__attribute__((weak)) t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr = nullptr;
__attribute__((weak)) std::uint16_t a_dsp_version = 0;
__attribute__((weak)) std::uint32_t s_din_InitStatus = 0;
__attribute__((weak)) std::uint8_t v_din_FrameChecksum = 0;
