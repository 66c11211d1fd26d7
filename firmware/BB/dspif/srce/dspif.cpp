// The DSP driver's shared state, kept here below the drivers that use it: the
// frame's command buffers and their write pointers, the audio and tone state,
// the PA ramp bookkeeping, the data path's exchange areas and the time record
// of the trace. The DSP driver (dsp, layer 1) writes most of it and hands the
// buffers over every frame; the codec, PA, radio, audio, melody, data and trace
// modules read and fill it without naming the driver. The audio controls are
// the DSP driver's: it registers them at its initialisation.
#include "dspif.h"

#include "dsp_time.h"

// ---- Command buffers ----------------------------------------------------------------------------
u16 a_dsp_TxBuffer[2 * DSP_TX_HALF];
u16 a_dsp_SciBuffer[2 * DSP_SCI_HALF];
u16* p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
u16* p_dsp_SciBuffPtr = a_dsp_SciBuffer;
u16 v_dsp_JobId = 0;
u8 v_dsp_waitframe = 0, v_dsp_Forbid_All_ADC = 0;
s32 v_dsp_CAFC_value = 0;

// ---- PA ramps and TX power compensation ---------------------------------------------------------
u8 v_dsp_CurrentPowerArray = 0, v_dsp_Power1 = 0;
u8 v_dsp_GprsTxRamping = 0;
u16 v_dsp_TxAlloc = 0;
s16 v_dsp_CompensatePwr = 0;
s16 a_dsp_NewCompensatePwr[8] = {}, a_dsp_OldCompensatePwr[8] = {};

// ---- Audio ------------------------------------------------------------------------------------------
const u16* p_dsp_tab_compression = nullptr;
u8 v_dsp_update_compression = 0;
u8 v_dsp_stop_compression = 0;
u8 v_dsp_compression_OnOff = 0;
u8 v_dsp_DAI = 0;
u16 v_dsp_AudioFeature_control = 0;
u8 v_dsp_StopMwPending_StartMw = 0;
u8 v_dsp_AudioMuted = 0;
u16 v_dsp_EqualizerValue = 0;
u8 v_dsp_VoiceClarity = 0;
u8 v_dsp_ToneActive = 0;

// ---- Data path ----------------------------------------------------------------------------------------
u16 v_dsp_Data_Config = 0;
u16 DSM_DATA_TX_BUFFER[DSM_DATA_BUFFER_WORDS] = {};
u16 DSM_DATA_RX_BUFFER[DSM_DATA_BUFFER_WORDS] = {};

// ---- Trace ----------------------------------------------------------------------------------------------
t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr = nullptr;
u16 a_dsp_version = 0x0C05;

// ---- The DSP driver's audio controls ------------------------------------------------------------------
// None before the driver's initialisation: a control then changes nothing (the DSP
// does not run yet, and the driver's initialisation sets the audio state anew).
static const t_dsp_AudioControls* p_dsp_AudioControls = nullptr;

void dspif_RegisterAudioControls(const t_dsp_AudioControls* pp_Controls) { p_dsp_AudioControls = pp_Controls; }

void dspif_MutingAudio(u8 vp_Mute, u8 vp_Direction) {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_MutingAudio(vp_Mute, vp_Direction);
}

void dspif_ChangeEqualizer(u16 vp_Value) {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_ChangeEqualizer(vp_Value);
}

void dspif_ToggleVoiceClarity(u8 vp_OnOff) {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_ToggleVoiceClarity(vp_OnOff);
}

void dspif_SetAudioFeatures(u8 vp_Mode, u8 vp_Level) {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_SetAudioFeatures(vp_Mode, vp_Level);
}

void dspif_StartTone(u8 vp_Count, u16* pp_Notes) {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_StartTone(vp_Count, pp_Notes);
}

void dspif_StopTone() {
  if (p_dsp_AudioControls != nullptr) p_dsp_AudioControls->p_StopTone();
}
