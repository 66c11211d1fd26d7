// The melody player's volume helpers for polyphonic melodies (levels from the
// environment manager's tables, the earpiece equivalent per organ), the play
// mode by identifier, the stop types of a polyphonic melody, the user melody of
// the parameter store behind identifier 1, the 326-tick acoustic-shock ramp and
// the test tool's end of a tone sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "din0init.h"
#include "dpw0sleep.h"
#include "hfd2blk.h"
#include "hfm.h"
#include "lk0look.h"
#include "lk0state.h"
#include "mel_rig.h"
#include "settings.h"

namespace {

using mel_test::AudioRig;
using mel_test::MelRig;

constexpr u8 kPoly = 0x04, kQueue = 0x02, kRing = 0x80;
constexpr u8 kPowerOn = 129;  // pwr_on_basic, played once

// The tens digit names the table and the units digit the entry, so a wrong result shows where it
// came from: 23 is entry 3 of the power table, 33 is entry 3 of the earpiece table.
void set_levels() {
  const u8 melody[6] = {10, 11, 12, 13, 14, 15};
  const u8 power[6] = {20, 21, 22, 23, 24, 25};
  const u8 ear[6] = {30, 31, 32, 33, 34, 35};
  for (int i = 0; i < 6; ++i) {
    MelodyLevel[i] = melody[i];
    PowerMelodyLevel[i] = power[i];
    EarMelodyVol[i] = ear[i];
  }
}

// ---- Levels -------------------------------------------------------------------------------------------------
struct LevelCase {
  u8 id, level, expected;
};

TEST(MelodyVolume, LevelComesFromThePowerTableFor129To135ElseTheMelodyTable) {
  set_levels();
  // The identifiers sit on both sides of the limits, 128/129 and 135/136. Levels wrap at six:
  // level 7 for 135 reads entry 1 of the power table (21), and level 12 for 117 reads entry 0 of
  // the melody table (10).
  const LevelCase cases[] = {
      {1, 2, 12},   {38, 0, 10},   {128, 5, 15}, {129, 3, 23}, {135, 0, 20}, {135, 7, 21},  // level modulo 6
      {136, 4, 14}, {117, 12, 10}, {0, 1, 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hmel1_GetMelodyVolume(c.id, c.level), c.expected) << "id " << int(c.id) << " level " << int(c.level);
}

struct MultiCase {
  const char* name;
  u8 id, level, incoming, folder, expected;
  // True where the level asked for must be kept in v_mel_IncomingRequestedLevel because a lower
  // one was returned.
  bool remembered;
};

TEST(MelodyVolume, IncomingRingMelodyWithTheFolderClosedStartsAtTheSecondLevel) {
  lk0_RegisterDriverQueries();  // the player reads the engine's folder state, as after its start
  set_levels();
  // Three conditions must meet for the lowered start: the incoming mark, a closed folder and a
  // suitable identifier. Identifier 5 at level 4 then gives entry 1 (11) instead of entry 4 (14).
  // Identifiers 129, 0 and 112 keep their level even with the mark set and the folder closed.
  const MultiCase cases[] = {
      {"ring closed", 5, 4, 1, 1, 11, true},        {"alarm closed", 117, 3, 1, 1, 11, true},
      {"file closed", 152, 2, 1, 1, 11, true},      {"ring open", 5, 4, 1, 0, 14, false},
      {"ring not incoming", 5, 4, 0, 1, 14, false}, {"power closed", 129, 2, 1, 1, 22, false},
      {"none closed", 0, 3, 1, 1, 13, false},       {"message closed", 112, 3, 1, 1, 13, false},
  };
  for (const auto& c : cases) {
    // Set again on each pass, since the call below uses the mark up whether or not the level is
    // lowered.
    gv_incomingMelody_Playing = c.incoming;
    FolderCloseId = c.folder;
    // Cleared first, so that a level kept by the previous case cannot satisfy this one.
    v_mel_IncomingRequestedLevel = 0;
    EXPECT_EQ(hmel1_GetMultiPolyMelodyVolume(c.id, c.level), c.expected) << c.name;
    EXPECT_EQ(gv_incomingMelody_Playing, 0) << c.name << ": the incoming mark is used up";
    EXPECT_EQ(v_mel_IncomingRequestedLevel, c.remembered ? c.level : 0) << c.name;
  }
  // Leaves the folder closed for later tests, whatever the last case used.
  FolderCloseId = 1;
}

// What the player asks of the engine: with nothing registered the folder counts as closed (the
// engine's state before it runs), so an incoming ring melody starts at the second level; a
// registered record's open folder gives the level asked for.
TEST(MelodyVolume, WithNothingRegisteredTheFolderCountsAsClosed) {
  // Removes the queries an earlier test may have registered, so the player has nothing to ask.
  hmel_SetLookQueries(nullptr);
  set_levels();
  gv_incomingMelody_Playing = 1;
  v_mel_IncomingRequestedLevel = 0;
  EXPECT_EQ(hmel1_GetMultiPolyMelodyVolume(5, 4), 11);
  EXPECT_EQ(v_mel_IncomingRequestedLevel, 4);
}

TEST(MelodyVolume, TheRegisteredFolderStateIsAsked) {
  // Static, so the lambda can count its calls without capturing anything.
  static int s_Asked = 0;
  static const t_hmel_LookQueries k_Open = {[] {
                                              ++s_Asked;
                                              return false;
                                            },
                                            nullptr};
  hmel_SetLookQueries(&k_Open);
  set_levels();
  gv_incomingMelody_Playing = 1;
  v_mel_IncomingRequestedLevel = 0;
  // The query answers false, which means the folder is not closed, so level 4 gives entry 4 (14)
  // and no level is remembered.
  EXPECT_EQ(hmel1_GetMultiPolyMelodyVolume(5, 4), 14);
  EXPECT_EQ(s_Asked, 1);
  EXPECT_EQ(v_mel_IncomingRequestedLevel, 0);
  // Takes the record out again, so that its open folder does not reach later tests.
  hmel_SetLookQueries(nullptr);
}

TEST(MelodyVolume, PlayModeByIdentifier) {
  const std::pair<u8, u8> cases[] = {{1, 0},   {8, 0},   {9, 0},   {38, 0},  {117, 0}, {151, 0}, {129, 1},
                                     {137, 1}, {134, 1}, {112, 1}, {118, 1}, {138, 1}, {40, 1}};
  for (const auto& [id, mode] : cases) {
    // 0xAA is neither of the two modes, so an output that was not written would be noticed.
    u8 out = 0xAA;
    EXPECT_EQ(hmel1_GetPlayMode(id, &out), mode) << "id " << int(id);
    EXPECT_EQ(out, mode) << "id " << int(id);
  }
  // The output pointer may be null; the mode is then given by the return value alone.
  EXPECT_EQ(hmel1_GetPlayMode(1, nullptr), 0);
  // After the repeat mark, 134 plays once, and once only.
  gv_StRepeatTone = 1;
  // The mark changes the answer for identifier 134 from mode 1 to mode 0 for a single query. That
  // query uses it up, so the next one returns 1 again, as in the table above.
  EXPECT_EQ(hmel1_GetPlayMode(134, nullptr), 0);
  EXPECT_EQ(hmel1_GetPlayMode(134, nullptr), 1);
}

// ---- Volume of a playing polyphonic melody per organ ------------------------------------------------------------
TEST(MelodyVolume, SetVolumeKeepsTheLoudspeakerAndEarpieceValues) {
  MelRig rig;
  set_levels();
  // The argument is a volume value and not a level number. 13 is found at entry 3 of MelodyLevel,
  // and the same entry of EarMelodyVol gives 33 for the earpiece.
  rig.call_in(mel_test::kCaller, [] { hmel1_SetMultiPolyMelodyVolume(13); });
  rig.settle();
  const power_rig::Received* r = rig.last_to(mel_test::kMel, MOBI_MEL_MULTIPOLY_MELODY_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->body[0], 2) << "command 2: volume";
  EXPECT_EQ(r->body[1], 13);
  EXPECT_EQ(v_MelodyVolume_save_for_loud, 13);
  EXPECT_EQ(v_MelodyVolume_save_for_ear, 33) << "entry 3 of the melody levels gives entry 3 of the earpiece levels";

  struct OrganCase {
    const char* name;
    u8 organ, fm, priority, expected;
  };
  // The headset and organ 13 take the earpiece value, 33. The headset goes back to 13 while the FM
  // status is 2 or 4, or when the melody priority is 128; FM status 3 makes no difference. The
  // earpiece organ itself gets the loudspeaker value.
  const OrganCase cases[] = {
      {"loudspeaker", HAU_ORGAN_LOUDSPEAKER, 0, 0, 13},         {"headset", HAU_ORGAN_HEADSET, 0, 0, 33},
      {"headset, FM 2", HAU_ORGAN_HEADSET, 2, 0, 13},           {"headset, FM 4", HAU_ORGAN_HEADSET, 4, 0, 13},
      {"headset, FM 3", HAU_ORGAN_HEADSET, 3, 0, 33},           {"organ 13", HAU_ORGAN_HEADSET_ACCESSORY, 0, 0, 33},
      {"headset, priority 128", HAU_ORGAN_HEADSET, 0, 128, 13}, {"earpiece", HAU_ORGAN_EARPIECE, 0, 0, 13},
  };
  // The loop overwrites these globals, so their values are kept here and put back after it.
  const u8 organ = v_hau_CurrentOrgan, fm = gv_FmRadioStatus, prio = v_hmel_melody_priority;
  for (const auto& c : cases) {
    v_hau_CurrentOrgan = c.organ;
    gv_FmRadioStatus = c.fm;
    v_hmel_melody_priority = c.priority;
    EXPECT_EQ(hmel1_MultiPolyOrganVolume(), c.expected) << c.name;
  }
  v_hau_CurrentOrgan = organ;
  gv_FmRadioStatus = fm;
  v_hmel_melody_priority = prio;

  // A volume that is not one of the melody levels is kept as it is.
  rig.call_in(mel_test::kCaller, [] { hmel1_SetMultiPolyMelodyVolume(7); });
  // The set levels run from 10 to 15, so 7 has no entry to translate and both saved values become
  // 7.
  rig.settle();
  EXPECT_EQ(v_MelodyVolume_save_for_loud, 7);
  EXPECT_EQ(v_MelodyVolume_save_for_ear, 7);
}

// ---- The look flag and the predefined EMS melodies -------------------------------------------------------------
TEST(MelodyLook, EmsMelodiesAreDroppedWhileTheLookFlagAsks) {
  MelRig rig;
  struct Case {
    u8 id;
    u32 flags;
    bool posted;
  };
  // The drop needs both bit 0x04 of the flags and an identifier from 118 to 127. The flags 0xFB
  // have each of the low eight bits except that one, and 117 and 128 are the neighbours just
  // outside the range.
  const Case cases[] = {{118, 0x04, false}, {127, 0x04, false}, {122, 0xFF, false}, {118, 0x00, true},
                        {127, 0xFB, true},  {117, 0x04, true},  {128, 0x04, true}};
  for (const auto& c : cases) {
    // One rig serves all the cases and its list of requests keeps growing, so each case is judged
    // by the difference.
    const std::size_t before = rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ);
    v_lk_LookFlags = c.flags;
    rig.call_in(mel_test::kCaller,
                [id = c.id] { hmel1_20SendStartMessageExt(id, 3, kPoly | kQueue, 0, 0, 1, nullptr); });
    rig.settle();
    v_lk_LookFlags = 0;
    EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ) - before, c.posted ? 1u : 0u)
        << "file " << int(c.id) << " flags " << c.flags;
    // Stop type 1 also flushes the queues, so a melody that was posted cannot hold up or queue the
    // next case.
    rig.stop(0, 1);
    rig.settle_long();
  }
}

// ---- Stop types 2 and 3 -----------------------------------------------------------------------------------------
std::size_t switch_offs(const MelRig& rig) {
  // Counts only audio switch requests with command 1 in the first byte; other commands of the same
  // request do not matter to the stop tests.
  std::size_t n = 0;
  for (const auto& r : rig.received())
    if (r.process == mel_test::kHau && r.type == MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ && r.body[0] == 1) ++n;
  return n;
}

u8 status() { return s_hm_Melody_Data.s_hm_Melody_Detail ? s_hm_Melody_Data.s_hm_Melody_Detail->v_MelodyStatus : 0; }

TEST(MelodyStop, PolyphonicStopTypeTwoAsksTheAudioSwitchOffAndStops) {
  for (u8 type : {2, 3}) {
    // A new rig for each type, so the second type also starts from an idle player.
    AudioRig rig;
    rig.start(kPowerOn, 3, kPoly | kQueue);
    ASSERT_EQ(status(), 2);
    // Taken after the start, so that any switch requests made by the start are left out of the
    // difference.
    const std::size_t before = switch_offs(rig);
    rig.stop(0, type);
    // One command 1 from the request, one from the polyphonic stop itself.
    EXPECT_EQ(switch_offs(rig) - before, 2u) << "type " << int(type);
    EXPECT_EQ(rig.count_to(mel_test::kHau, MOBI_HAU_SET_DEFAULT_ORGAN_REQ), 0u);
    EXPECT_EQ(smafplaying2, 0);
  }
}

TEST(MelodyStop, StopTypeTwoNamingTheVibratorStillStopsThePolyphonicMelody) {
  AudioRig rig;
  rig.start(kPowerOn, 3, kPoly | kQueue);
  ASSERT_EQ(status(), 2);
  // Player 2 is the vibrator's, yet the polyphonic melody ends: with stop type 2 the player number
  // does not protect it.
  rig.stop(2, 2);
  EXPECT_EQ(smafplaying2, 0);
  EXPECT_EQ(MelRig::current(), 0);
}

TEST(MelodyStop, InACallWithTheFmRadioTheHeadsetBecomesTheDefaultOrganInstead) {
  AudioRig rig;
  rig.start(kPowerOn, 3, kPoly | kQueue);
  ASSERT_EQ(status(), 2);
  const std::size_t before = switch_offs(rig);
  const u8 organ = v_hau_CurrentOrgan, call = v_hau_Call_Active, fm = gv_FmRadioStatus;
  // The state is changed only after the melody has started, so it affects the stop and not the
  // start. The earpiece organ, an active call and FM status 2 are set together to get the default
  // organ request.
  v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
  v_hau_Call_Active = 1;
  gv_FmRadioStatus = 2;
  rig.call_in(mel_test::kCaller, [] { hmel1_21SendStopMessage(0, 2); });
  rig.settle();
  // Restored before the ASSERT below, which leaves the test at once on failure and would otherwise
  // pass the changed globals on to later tests.
  v_hau_CurrentOrgan = organ;
  v_hau_Call_Active = call;
  gv_FmRadioStatus = fm;
  const power_rig::Received* r = rig.last_to(mel_test::kHau, MOBI_HAU_SET_DEFAULT_ORGAN_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->from, 83) << "asked in the FM process's name";
  EXPECT_EQ(r->body[0], HAU_ORGAN_HEADSET);
  // One command instead of the two in the ordinary case: the default organ request takes the place
  // of the command sent by the stop request.
  EXPECT_EQ(switch_offs(rig) - before, 1u) << "only the polyphonic stop's own command";
  EXPECT_EQ(smafplaying2, 0);
}

TEST(MelodyStop, StopTypeTwoWithoutAPolyphonicMelodyDoesNothing) {
  MelRig rig;
  rig.start(71, 3, 2);  // ringing tone
  ASSERT_EQ(MelRig::current(), 71);
  const std::size_t before = rig.received().size();
  rig.stop(0, 2);
  // Type 2 concerns polyphonic melodies only, so the ringing tone goes on and needs the type 1
  // stop at the end of the test.
  EXPECT_EQ(MelRig::current(), 71);
  EXPECT_EQ(switch_offs(rig), 0u);
  EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ), 1u) << "only the start";
  (void)before;
  rig.stop(0, 1);
}

// ---- The user melody behind identifier 1 ------------------------------------------------------------------------
// Writes the user melody into the parameter store's RAM image (big-endian words) and its mark.
void store_user_melody(const std::vector<u32>& words, u8 set) {
  u8* block = hee_MelodyParam::a_hee_OperatorMelody::ram();
  u8* mark = hee_MelodyParam::v_hee_OperatorMelody::ram();
  ASSERT_NE(block, nullptr);
  ASSERT_NE(mark, nullptr);
  // Clears the whole block first, so that no words of a longer melody from an earlier test remain
  // behind the new ones.
  std::memset(block, 0, hee_MelodyParam::a_hee_OperatorMelody::length);
  // A word is written only if all four of its bytes fit in the block; surplus words are dropped.
  // The high byte goes first, so 0x80560064 is stored as 80 56 00 64.
  for (std::size_t i = 0; i < words.size() && i * 4 + 3 < hee_MelodyParam::a_hee_OperatorMelody::length; ++i)
    for (int b = 0; b < 4; ++b) block[i * 4 + b] = static_cast<u8>(words[i] >> (24 - 8 * b));
  *mark = set;
}

// Converts a value from -1 to 1 to a signed 16-bit fraction. 1.0 becomes 32767 and -1.0 becomes
// -32767, so neither end overflows.
s16 q15(double v) { return static_cast<s16>(std::lround(v * 32767.0)); }

TEST(MelodyUser, IdentifierOnePlaysTheStoredMelodyAsIdentifier47) {
  MelRig rig;
  // Entry 85 (2,081 Hz) for 100 ms, a 60-ms rest, end.
  store_user_melody({0x80560064u, 0x0000003Cu, 0xFF000000u}, 1);
  // The low half of each word is its duration in milliseconds: 0x0064 is 100 and 0x003C is 60. In
  // 20-ms units that gives the 5 and the 3 checked below.
  rig.start(1, 3, 2);
  EXPECT_EQ(MelRig::current(), 47);
  EXPECT_EQ(v_DSP_Melody_ID, 47);
  const t_mel_notes_buf& s0 = s_mel_notes_buf.a_Slot[0];
  const double w = 2 * std::numbers::pi * 2081 / 8000;
  // At 2,081 Hz the angle per sample is about 1.634 rad and its cosine about -0.064, or -2083 as a
  // fraction. The slot value is therefore read as signed; the tolerance of 2 allows for rounding.
  EXPECT_NEAR(static_cast<s16>(s0.cos_omega_1), q15(std::cos(w)), 2);
  EXPECT_NEAR(static_cast<s16>(s0.sin_omega_1), q15(std::sin(w)), 2);
  EXPECT_GT(s0.ampl_1, 0);
  EXPECT_EQ(s0.ack_tone, 5) << "100 ms in 20-ms units";
  // A rest is a slot with zero amplitude and a real length. Only a length of 0, as in the third
  // slot, marks the end.
  EXPECT_EQ(s_mel_notes_buf.a_Slot[1].ampl_1, 0);
  EXPECT_EQ(s_mel_notes_buf.a_Slot[1].ack_tone, 3);
  EXPECT_EQ(s_mel_notes_buf.a_Slot[2].ack_tone, 0) << "the end";
  rig.stop(0, 1);
}

TEST(MelodyUser, WithoutTheStoredMarkIdentifierOneIsTheBuiltInRingMelody) {
  MelRig rig;
  // The stored words are a playable melody and only the mark is 0, so the test shows that the mark
  // alone decides which melody is used.
  store_user_melody({0x80560064u, 0xFF000000u}, 0);
  rig.start(1, 3, 2);
  EXPECT_EQ(MelRig::current(), 1);
  EXPECT_EQ(v_DSP_Melody_ID, 1);
  rig.stop(0, 1);
}

TEST(MelodyUser, AStoredMelodyWithoutAnEndWordStillEnds) {
  MelRig rig;
  // 33 notes and no end word: the player must not read past the block.
  store_user_melody(std::vector<u32>(33, 0x80560028u), 1);
  rig.start(1, 3, 2);
  ASSERT_EQ(MelRig::current(), 47);
  // Each pass reports played notes from interrupt level and lets the melody process react. The
  // limit of 8 passes turns a melody that does not end into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 8 && !a_hmel_Instance[0].v_hm_EndMelody; ++i) {
    rig.at_interrupt([] { hmel1_34AckNotePlayed(v_mel_buffer_audio); });
    rig.settle();
  }
  EXPECT_TRUE(a_hmel_Instance[0].v_hm_EndMelody) << "33 notes, then the end the player adds";
  rig.stop(0, 1);
}

// ---- Acoustic-shock ramp with 326-tick steps -------------------------------------------------------------------

TEST(MelodyVolume, LongRampSteps326TicksApart) {
  AudioRig rig;
  rig.start(1, 6, kPoly | kRing | kQueue);  // ring melody 1 at volume 6, no ramp at its start
  ASSERT_EQ(status(), 2);
  // Without the incoming mark the full volume goes out at once. This 6 is also the first entry of
  // the final list, ahead of the ramp's 1, 2, 6.
  ASSERT_EQ(rig.volumes(), (std::vector<int>{6}));
  // The ramp is started by hand in a task: the flag and the first volume must be in place before
  // hmel1_45AcousticShockVolume() reads them.
  rig.call_in(mel_test::kCaller, [] {
    v_Is_Acoustic_Shock_Mel = 1;
    v_mel_Acoustic_Shock_volume = 1;
    hmel1_45AcousticShockVolume();
  });
  std::vector<unsigned> at;
  // Only the start's 6 counts as seen, so the ramp's first volume is recorded as well, even if it
  // went out before the first tick. This is why three ticks are expected.
  std::size_t seen = 1;
  // The two gaps of 326 ticks take 652, which leaves more than one further step in which a surplus
  // volume would appear.
  for (unsigned t = 1; t <= 1000; ++t) {
    rig.run_ticks(1);
    const std::size_t n = rig.volumes().size();
    if (n != seen) at.push_back(t);
    seen = n;
  }
  EXPECT_EQ(rig.volumes(), (std::vector<int>{6, 1, 2, 6}));
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GE(at[1] - at[0], 325u);
  EXPECT_LE(at[1] - at[0], 327u);
  EXPECT_GE(at[2] - at[1], 325u);
  EXPECT_LE(at[2] - at[1], 327u);
  // The ramp clears its own flag once the requested volume has been reached.
  EXPECT_EQ(v_Is_Acoustic_Shock_Mel, 0);
  rig.stop(0, 0);
}

// ---- The test tool's end of a tone sequence ---------------------------------------------------------------------
TEST(MelodyEnd, UnderTheTestToolAnEndWithNoMelodyOnlyClosesTheSession) {
  MelRig rig;
  rig.start(59, 3, 2);  // positive sound
  ASSERT_EQ(MelRig::current(), 59);
  ASSERT_EQ(rig.opens(), 1u);
  rig.hau_opens();
  const u32 init = s_din_InitStatus;
  s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  // Forces the state under test: the session is still open and the DSP is about to report an end,
  // but no melody is current.
  a_hmel_Instance[0].v_hm_CurrentMelody = 0;  // nothing current any more
  // The bit is set beforehand so that a path that clears it would be noticed.
  v_dpw_SleepBitField |= 0x20u;
  rig.dsp_ends();
  EXPECT_EQ(rig.closes(), 1u);
  EXPECT_EQ(s_hm_MelodyInProgress & 0xA0, 0) << "generator and session marks cleared";
  EXPECT_EQ(v_dpw_SleepBitField & 0x20u, 0x20u) << "the test tool's path leaves the sleep word alone";
  // Both words are globals outside the rig, so the test tool mark and the sleep bit are taken back
  // before the next tone starts.
  s_din_InitStatus = init;
  v_dpw_SleepBitField &= ~0x20u;
  // A later tone opens its own session again.
  rig.start(60, 3, 2);
  // The second open shows that the session mark really was cleared, so the new tone did not count
  // on the closed session.
  EXPECT_EQ(rig.opens(), 2u);
  rig.stop(0, 1);
}

}  // namespace
