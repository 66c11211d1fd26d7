// Audio side of the DSP driver: the state the codec interface sets for the
// DSP's audio features. The DSP's audio commands (compressor download, muting,
// feature levels) are not sent yet: the state is kept and the calls do
// nothing, so the codec interface runs as it will with them.
#include "basictypes.h"
#include "dsp.h"

const u16* p_dsp_tab_compression = nullptr;
u8 v_dsp_update_compression = 0;
u8 v_dsp_stop_compression = 0;
u8 v_dsp_compression_OnOff = 0;
u8 v_dsp_DAI = 0;
u16 v_dsp_AudioFeature_control = 0;
u8 v_dsp_StopMwPending_StartMw = 0;
void DSP9_2MutingAudio(u8, u8) {}
void DSP9_8CtrlSetAudioFeatures(u8, u8) {}
