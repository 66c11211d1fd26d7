// MIDI synthesizer engine: plays a Standard MIDI File held in RAM through the
// DSP's 200-ms output buffers. Calls are made in the melody process's task; the
// callbacks come from the engine's own context and must only post messages.
#pragma once

#include "basictypes.h"

typedef void (*t_dmi_Callback)();
typedef void (*t_dmi_BufferCallback)(u16 vp_Index, u16 vp_DspStatus);
typedef void (*t_dmi_ErrorCallback)(u8 vp_Error);

// Prepares playback of `pp_Melody` (`vp_Size` bytes, a file the caller has
// checked): play mode 0 plays once, non-zero repeats; the gain is the DSP gain.
// The engine keeps the callbacks until the melody has stopped.
void Dmi_start1_SM(t_dmi_Callback pp_StartCnf, t_dmi_BufferCallback pp_BufferReady, t_dmi_Callback pp_StopInd,
                   t_dmi_Callback pp_LoopInd, t_dmi_ErrorCallback pp_Error, const u8* pp_Melody, u32 vp_Size,
                   u8 vp_PlayMode, u16 vp_DspGain);
// The melody session is open: the engine starts rendering; the start confirmation follows.
void Dmi_start2_SM();
// After the start confirmation: the output runs.
void Dmi_start3_SM();
void Dmi_Stop_SM(t_dmi_Callback pp_StopCnf);
void Dmi_Pause_SM(t_dmi_Callback pp_PauseCnf);
void Dmi_Resume_SM(t_dmi_Callback pp_ResumeCnf);
// A 200-ms buffer indication handed back while playing.
void Dmi_200ms_buffer_ready_SM(u16 vp_Index, u16 vp_DspStatus);
void Dmi_Set_Dsp_Gain_SM(u16 vp_Gain);
