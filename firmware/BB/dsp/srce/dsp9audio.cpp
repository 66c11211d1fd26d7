// Audio side of the DSP driver: the state the codec interface and the audio
// path manager set for the DSP's audio features. The DSP's audio commands
// (compressor download, muting, equaliser, voice clarity, feature levels) are
// not sent yet: the state is kept (mute per direction, equaliser value, voice
// clarity), so their callers run as they will with them.
#include "basictypes.h"
#include "dsp.h"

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

void DSP9_2MutingAudio(u8 vp_Mute, u8 vp_Direction) {
  u8 v_Bit = vp_Direction == 0 ? DSP_MUTED_UPLINK : DSP_MUTED_DOWNLINK;
  v_dsp_AudioMuted = static_cast<u8>(vp_Mute ? (v_dsp_AudioMuted | v_Bit) : (v_dsp_AudioMuted & ~v_Bit));
}
void DSP9_4CtrlChangeEqualizer(u16 vp_Value) { v_dsp_EqualizerValue = vp_Value; }
void DSP9_11ToggleSonoclearVoiceClarity(u8 vp_OnOff) { v_dsp_VoiceClarity = vp_OnOff; }
void DSP9_8CtrlSetAudioFeatures(u8, u8) {}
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
