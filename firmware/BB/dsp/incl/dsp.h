// DSP control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

// Layer-1 time record: the frame number is 51 x Div51 + Mod51.
typedef struct st_dsp_Time {
  std::int8_t Mod51;
  std::uint16_t Div51;
  std::uint16_t fn_mod42432;
} t_dsp_Time;
inline constexpr std::size_t DSP_PHYSICAL_TRACE_SIZE = 49152;
extern t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr;  // none while layer 1 does not run
extern std::uint16_t a_dsp_version;             // DSP firmware version of the build
extern std::uint16_t v_dsp_fwm_version;
extern std::uint8_t v_dsp_PhysicalTrace[DSP_PHYSICAL_TRACE_SIZE];
void DSP7_11DumpFirmwareToRam();
void DSP0_4ResultTreatment();
void DSP7_0InitAll(std::uint8_t vp_Mode);
void DSP0_3Send();
void dpc_AppendDspCommand(std::uint16_t vp_Word, std::uint16_t vp_Value);
