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

// Audio: the buffers the audio codec fills for the driver's next frame job and
// the driver state the audio parts read or write.
extern std::uint16_t* p_dsp_SciBuffPtr;  // next free word of the serial-control buffer
extern std::uint16_t* p_dsp_TxBuffPtr;   // next free word of the command buffer
extern std::uint16_t v_dsp_JobId;
extern const std::uint16_t* p_dsp_tab_compression;  // 63-word compressor table
extern std::uint8_t v_dsp_update_compression;
extern std::uint8_t v_dsp_stop_compression;
extern std::uint8_t v_dsp_compression_OnOff;
extern std::uint8_t v_dsp_DAI;             // digital-audio test interface on
extern std::uint8_t v_dsp_Forbid_All_ADC;  // ADC conversions forbidden while non-zero
extern std::uint8_t v_dsp_waitframe;
extern std::uint16_t v_dsp_AudioFeature_control;  // bit 8: feature level per volume step
extern std::int32_t v_dsp_CAFC_value;
extern std::uint8_t v_dsp_StopMwPending_StartMw;
void DSP9_2MutingAudio(std::uint8_t vp_Mute, std::uint8_t vp_Direction);
void DSP9_8CtrlSetAudioFeatures(std::uint8_t vp_Mode, std::uint8_t vp_Level);
