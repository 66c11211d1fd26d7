// What the trace and the error report read of the DSP control: the layer-1 time
// record of the current frame and the DSP firmware version. They stand in dspif
// (srce/dspif.cpp); the DSP driver updates the time record; the modules below it
// name only this header (dsp.h includes it).
#pragma once

#include "basictypes.h"

// Layer-1 time record: the frame number is 51 x Div51 + Mod51.
typedef struct st_dsp_Time {
  s8 Mod51;
  u16 Div51;
  u16 fn_mod42432;
} t_dsp_Time;

extern t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr;  // none while layer 1 does not run
extern u16 a_dsp_version;                       // DSP firmware version of the build
