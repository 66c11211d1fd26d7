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
s16 v_dsp_ToneCounter = 0;
u8 v_dsp_ToneActive = 0;
u8 v_dsp_current_codec = 0;
// MIDI playback is not driven yet: its reports are kept in a_dsp_MIDIResult only.
void DSP21_4MidiReturnInfoTreament(u16) {}
// No audio feature (noise reduction, echo cancellation, voice clarity) is
// switched by frame yet: nothing to append.
void DSP9_5CtrlActivateAudioFeatures() {}
// The MIDI playback commands are not sent yet: the deferred stop has nothing
// to stop and answers its caller at once.
void DSP21_1StopMidiPlaybackBis(void (*pp_ReturnStopCnf)()) {
  if (pp_ReturnStopCnf != nullptr) pp_ReturnStopCnf();
}
