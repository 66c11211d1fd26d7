// The melody process's arbitration of tones and melodies: one sound per
// instance, a queue of finite sounds and one pending endless sound; requests
// that are dropped, queued or interrupt; stops and flushes; the vibrator beside
// the audio instance; quiet mode and the ring volume.
#include <gtest/gtest.h>

#include "hfd2pro.h"
#include "mel_rig.h"

namespace {

using mel_test::MelRig;

// Identifiers of the built-in sound table.
constexpr u8 kRingingTone = 71, kBusyTone = 72, kDialTone = 76, kKeyTone = 62, kPositive = 59, kNegative = 60,
             kBumper = 61, kVibratorMelody = 104, kRingMelody1 = 1, kConnected = 81;

TEST(Melody, KeyToneDuringRingingPlaysAndTheRingingToneResumes) {
  MelRig rig;
  rig.start(kRingingTone, 3, 2);
  ASSERT_EQ(MelRig::current(), kRingingTone);
  EXPECT_EQ(rig.opens(), 1u);
  rig.hau_opens();
  EXPECT_EQ(v_dsp_ToneActive, 1);

  rig.start(kKeyTone, 3, 2);
  // The ringing tone waits in the endless queue; the key tone waits for the stop to end.
  EXPECT_EQ(MelRig::endless_queued(), kRingingTone);
  EXPECT_EQ(MelRig::finite_queued(), 1u);
  EXPECT_EQ(MelRig::finite_at(0), kKeyTone);

  rig.dsp_ends();  // the stopped ringing tone ends: its session closes, the key tone starts
  EXPECT_EQ(rig.closes(), 1u);
  EXPECT_EQ(MelRig::current(), kKeyTone);
  EXPECT_EQ(rig.opens(), 2u);
  rig.hau_opens();

  rig.dsp_ends();  // the key tone ends: the ringing tone starts again
  EXPECT_EQ(MelRig::current(), kRingingTone);
  EXPECT_EQ(MelRig::endless_queued(), 0u);
  EXPECT_EQ(rig.opens(), 3u);
  EXPECT_TRUE(rig.reports.empty());
}

struct PriorityCase {
  const char* name;
  u8 priority;
  u8 queued;  // finite requests waiting afterwards
  u8 first;   // the first of them
};

class MelodyPriority : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(MelodyPriority, RequestWhileAFiniteSoundPlays) {
  const PriorityCase& c = GetParam();
  MelRig rig;
  rig.start(kBusyTone, 3, 2);
  rig.hau_opens();
  rig.start(kPositive, 3, 2);  // queued behind the busy tone
  rig.start(kNegative, 3, c.priority);
  EXPECT_EQ(MelRig::current(), kBusyTone);
  EXPECT_EQ(MelRig::finite_queued(), c.queued);
  EXPECT_EQ(MelRig::finite_at(0), c.first);
  rig.dsp_ends();
  // Whatever was queued first plays next, in a new session.
  EXPECT_EQ(MelRig::current(), c.first);
  EXPECT_EQ(rig.closes(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, MelodyPriority,
                         ::testing::Values(PriorityCase{"DroppedAtPriority1", 1, 1, kPositive},
                                           PriorityCase{"QueuedAtPriority2", 2, 2, kPositive},
                                           PriorityCase{"InterruptsAtPriority3", 3, 1, kNegative}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Melody, PriorityThreeStopsTheFiniteSoundAndPlaysNext) {
  MelRig rig;
  rig.start(kBusyTone, 3, 2);
  rig.hau_opens();
  rig.start(kBumper, 3, 3);
  // The busy tone was told to stop (its generator), the bumper sound waits for that end.
  EXPECT_EQ(MelRig::finite_queued(), 1u);
  EXPECT_EQ(MelRig::finite_at(0), kBumper);
  rig.dsp_ends();
  EXPECT_EQ(MelRig::current(), kBumper);
}

TEST(Melody, TwoEndlessRequestsWhileAFiniteSoundPlaysKeepOnlyTheLast) {
  MelRig rig;
  rig.start(kBusyTone, 3, 2);
  rig.hau_opens();
  rig.start(kRingingTone, 3, 2);
  rig.start(kDialTone, 3, 2);
  EXPECT_EQ(MelRig::current(), kBusyTone);
  EXPECT_EQ(MelRig::endless_queued(), kDialTone);
  EXPECT_EQ(MelRig::finite_queued(), 0u);
  rig.dsp_ends();
  EXPECT_EQ(MelRig::current(), kDialTone);
}

TEST(Melody, StopTypeOneFlushesBothQueuesAndTheEndClosesTheSession) {
  MelRig rig;
  rig.start(kBusyTone, 3, 2);
  rig.hau_opens();
  rig.start(kPositive, 3, 2);
  rig.start(kRingingTone, 3, 2);
  ASSERT_EQ(MelRig::finite_queued(), 1u);
  ASSERT_EQ(MelRig::endless_queued(), kRingingTone);
  rig.stop(0, 1);
  EXPECT_EQ(MelRig::finite_queued(), 0u);
  EXPECT_EQ(MelRig::endless_queued(), 0u);
  EXPECT_EQ(rig.closes(), 0u) << "the session stays until the DSP reports the end";
  rig.dsp_ends();
  EXPECT_EQ(rig.closes(), 1u);
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_EQ(rig.opens(), 1u) << "nothing was started again";
}

TEST(Melody, SimToolkitMelodyIsConfirmedAtItsStop) {
  MelRig rig;
  rig.call_in(mel_test::kCaller, [] { hmel1_20SendStartMessageExt(kBusyTone, 3, 2, 0, 1, 1, nullptr); });
  rig.settle();
  rig.stop(0, 0);
  EXPECT_EQ(rig.count_to(51, MOBI_MEL_MELODY_CNF), 1u);
}

TEST(Melody, VibratorPatternAndToneRunSideBySide) {
  MelRig rig;
  rig.start(kVibratorMelody, 3, 2);
  rig.start(kKeyTone, 3, 2);
  EXPECT_EQ(MelRig::current(1), kVibratorMelody);
  EXPECT_EQ(MelRig::current(0), kKeyTone);
  // The pattern's 2,000 ms on step, 1,000 ms off step, and again: still running after 3.5 s.
  rig.run_for(board::from_ms(3500));
  EXPECT_EQ(MelRig::current(1), kVibratorMelody);
  rig.stop(2, 0);
  EXPECT_EQ(MelRig::current(1), 0u);
  EXPECT_EQ(MelRig::current(0), kKeyTone);
}

TEST(Melody, FiniteVibratorPatternEndsByItself) {
  MelRig rig;
  rig.start(103, 3, 2);  // 2,000 ms on, end
  EXPECT_EQ(MelRig::current(1), 103u);
  rig.run_for(board::from_ms(1900));
  EXPECT_EQ(MelRig::current(1), 103u);
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(MelRig::current(1), 0u);
}

TEST(Melody, QuietModeDropsTheKeyToneButPlaysTheRingingTone) {
  MelRig rig;
  mmi_quiet_mode_onoff = 1;
  rig.start(kKeyTone, 3, 2);
  EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ), 0u);
  rig.start(kRingingTone, 3, 2);
  EXPECT_EQ(MelRig::current(), kRingingTone);
  mmi_quiet_mode_onoff = 0;
}

TEST(Melody, RingVolumeZeroPlaysOnlyTonesSeventyToOneHundredFourAtLevelFive) {
  MelRig rig;
  u8* block = hfd2_30ReadBlockNameInRamImage(0x0F01);
  ASSERT_NE(block, nullptr);
  block[1] = static_cast<u8>(block[1] & ~0x0E);  // ring volume: bits 19..17 of the big-endian word
  rig.start(kRingMelody1, 5, 2);
  EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ), 0u);
  rig.start(kRingingTone, 5, 2);
  EXPECT_EQ(MelRig::current(), kRingingTone);
}

TEST(Melody, LevelZeroIdentifierZeroAndOutOfTableIdentifiersAreRefused) {
  MelRig rig;
  rig.start(kBusyTone, 0, 2);
  rig.start(0, 3, 2);
  rig.start(200, 3, 2);
  rig.start(45, 3, 2);  // an entry without a melody
  EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ), 0u);
  EXPECT_TRUE(rig.has_report(0x11011C00));
  rig.reports.clear();
}

TEST(Melody, FilesOutsideTheirDirectoryOrListAreNeverRead) {
  MelRig rig;
  rig.call_in(mel_test::kCaller, [] {
    Play_MMSSound("../../user/sounds/tune.mid");
    Play_MMSSound("tune.mp3");  // only MIDI files are played
    Play_Imelody(10);           // beyond the ten-entry user list
    Play_Imelody_for_Modify(200);
    EXPECT_EQ(Get_MMSSound("../tune.mid"), 0);
  });
  rig.settle();
  EXPECT_EQ(rig.count_to(mel_test::kMel, MOBI_MEL_MELODY_REQ), 0u);
}

TEST(Melody, ToneLevelsByIdentifierInAndOutsideACall) {
  MelRig rig;
  ASSERT_EQ(v_hau_CurrentOrgan, HAU_ORGAN_EARPIECE);
  // Outside a call.
  EXPECT_EQ(hmel1_31CtrlSetTones(66, 3), 592u);
  EXPECT_EQ(hmel1_31CtrlSetTones(MEL_ID_IMELODY, 3), 36864u);
  EXPECT_EQ(hmel1_31CtrlSetTones(81, 3), 4096u);
  EXPECT_EQ(hmel1_31CtrlSetTones(kRingMelody1, 2), 2906u);
  EXPECT_EQ(hmel1_31CtrlSetTones(kRingMelody1, 3), 7301u);
  EXPECT_EQ(hmel1_31CtrlSetTones(kRingMelody1, 5), 919u);
  // In a call (the environment manager's call-state indication).
  rig.send(10, mel_test::kMel, 0x0C4B, {1});
  rig.settle();
  EXPECT_EQ(hmel1_31CtrlSetTones(91, 3), 1280u) << "a DTMF key tone";
  EXPECT_EQ(hmel1_31CtrlSetTones(kKeyTone, 3), 1280u);
  EXPECT_EQ(hmel1_31CtrlSetTones(kBusyTone, 3), 4096u);
  EXPECT_EQ(hmel1_31CtrlSetTones(kRingingTone, 3), 12288u) << "on the earpiece";
  EXPECT_EQ(hmel1_31CtrlSetTones(70, 3), 1280u);
  EXPECT_EQ(hmel1_31CtrlSetTones(79, 3), 592u);
  // The volume given to the audio path manager.
  EXPECT_EQ(hmel1_43VolumeLevel(kKeyTone, 0), 5u);
  EXPECT_EQ(hmel1_43VolumeLevel(kKeyTone, 3), 7u);
  EXPECT_EQ(hmel1_43VolumeLevel(MEL_ID_IMELODY, 3), 12u);
}

TEST(Melody, ConnectedAndDisconnectedShortcutsStartTheirTones) {
  MelRig rig;
  rig.start(131, 3, 2);
  EXPECT_EQ(MelRig::current(), kConnected);
}

}  // namespace
