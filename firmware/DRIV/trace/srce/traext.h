// What the trace service uses of modules outside it. Those not in the build
// yet are served by the weak fallbacks of traweak.cpp, which the modules' own
// definitions replace when they are linked in.
#pragma once

#include <cstdint>

// Layer-1 time record: the frame number is 51 × Div51 + Mod51 (none while layer 1 does not run).
typedef struct st_dsp_Time {
  std::int8_t Mod51;
  std::uint16_t Div51;
  std::uint16_t fn_mod42432;
} t_dsp_Time;
extern t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr;
extern std::uint16_t a_dsp_version;  // DSP firmware version of the build

// Start-mode flags (bit 1: test-tool start) and the polled records' running checksum.
extern std::uint32_t s_din_InitStatus;
inline constexpr std::uint32_t TRA_DIN_TAT_IN_PROGRESS = 1u << 1;
extern std::uint8_t v_din_FrameChecksum;
inline bool tra7_TestToolStart() { return (s_din_InitStatus & TRA_DIN_TAT_IN_PROGRESS) != 0; }
