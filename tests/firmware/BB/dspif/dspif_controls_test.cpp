// The DSP driver's audio controls behind dspif: a registered record receives every control
// with its arguments; while none is registered, a control reaches nothing and leaves the
// shared audio state as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dsp.h"
#include "dspif.h"

namespace {

struct Seen {
  int mute = 0, equaliser = 0, clarity = 0, features = 0, start = 0, stop = 0;
  std::vector<unsigned> args;
};
Seen g_seen;

void Mute(u8 m, u8 d) {
  ++g_seen.mute;
  g_seen.args.insert(g_seen.args.end(), {m, d});
}
void Equaliser(u16 v) {
  ++g_seen.equaliser;
  g_seen.args.push_back(v);
}
void Clarity(u8 v) {
  ++g_seen.clarity;
  g_seen.args.push_back(v);
}
void Features(u8 m, u8 l) {
  ++g_seen.features;
  g_seen.args.insert(g_seen.args.end(), {m, l});
}
u16* g_notes = nullptr;
void Start(u8 n, u16* p) {
  ++g_seen.start;
  g_seen.args.push_back(n);
  g_notes = p;
}
void Stop() { ++g_seen.stop; }

const t_dsp_AudioControls kScratch = {Mute, Equaliser, Clarity, Features, Start, Stop};

void CallEveryControl(u16* notes) {
  dspif_MutingAudio(1, 0);
  dspif_ChangeEqualizer(3);
  dspif_ToggleVoiceClarity(1);
  dspif_SetAudioFeatures(9, 4);
  dspif_StartTone(2, notes);
  dspif_StopTone();
}

TEST(DspifControls, ARegisteredRecordReceivesEachControlWithItsArguments) {
  g_seen = {};
  u16 notes[32] = {};
  dspif_RegisterAudioControls(&kScratch);
  CallEveryControl(notes);
  EXPECT_EQ(g_seen.mute, 1);
  EXPECT_EQ(g_seen.equaliser, 1);
  EXPECT_EQ(g_seen.clarity, 1);
  EXPECT_EQ(g_seen.features, 1);
  EXPECT_EQ(g_seen.start, 1);
  EXPECT_EQ(g_seen.stop, 1);
  EXPECT_EQ(g_seen.args, (std::vector<unsigned>{1, 0, 3, 1, 9, 4, 2}));
  EXPECT_EQ(g_notes, notes);
  dspif_RegisterAudioControls(nullptr);
}

TEST(DspifControls, WithoutARegistrationTheControlsChangeNothing) {
  g_seen = {};
  u16 notes[32] = {};
  // The scratch record is reached while it is registered...
  dspif_RegisterAudioControls(&kScratch);
  dspif_MutingAudio(1, 1);
  ASSERT_EQ(g_seen.mute, 1);
  // ...and no longer once the slot is empty, as before the DSP driver's start.
  dspif_RegisterAudioControls(nullptr);
  const u8 muted = v_dsp_AudioMuted;
  const u16 equaliser = v_dsp_EqualizerValue;
  const u8 clarity = v_dsp_VoiceClarity;
  const u8 tone = v_dsp_ToneActive;
  u16* const tx = p_dsp_TxBuffPtr;
  CallEveryControl(notes);
  EXPECT_EQ(g_seen.mute, 1);
  EXPECT_EQ(g_seen.equaliser + g_seen.clarity + g_seen.features + g_seen.start + g_seen.stop, 0);
  EXPECT_EQ(v_dsp_AudioMuted, muted);
  EXPECT_EQ(v_dsp_EqualizerValue, equaliser);
  EXPECT_EQ(v_dsp_VoiceClarity, clarity);
  EXPECT_EQ(v_dsp_ToneActive, tone);
  EXPECT_EQ(p_dsp_TxBuffPtr, tx) << "no command was appended";
}

TEST(DspifControls, TheDriversRegistrationMutesThroughTheDriver) {
  // The driver's own record: the downlink mute lands in the shared state dspif keeps.
  DSP9_13RegisterControls();
  v_dsp_AudioMuted = 0;
  dspif_MutingAudio(1, 1);
  EXPECT_EQ(v_dsp_AudioMuted & DSP_MUTED_DOWNLINK, DSP_MUTED_DOWNLINK);
  dspif_MutingAudio(0, 1);
  EXPECT_EQ(v_dsp_AudioMuted & DSP_MUTED_DOWNLINK, 0);
  dspif_RegisterAudioControls(nullptr);
}

}  // namespace
