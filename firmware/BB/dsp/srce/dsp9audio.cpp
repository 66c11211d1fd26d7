// Audio side of the DSP driver: the state the codec interface sets for the
// DSP's audio features. The DSP's audio commands (compressor download, muting,
// feature levels) are not sent yet: the state is kept and the calls do
// nothing, so the codec interface runs as it will with them.
#include "dsp.h"

const std::uint16_t* p_dsp_tab_compression = nullptr;
std::uint8_t v_dsp_update_compression = 0;
std::uint8_t v_dsp_stop_compression = 0;
std::uint8_t v_dsp_compression_OnOff = 0;
std::uint8_t v_dsp_DAI = 0;
std::uint16_t v_dsp_AudioFeature_control = 0;
std::uint8_t v_dsp_StopMwPending_StartMw = 0;
void DSP9_2MutingAudio(std::uint8_t, std::uint8_t) {}
void DSP9_8CtrlSetAudioFeatures(std::uint8_t, std::uint8_t) {}
