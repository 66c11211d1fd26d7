// Polyphonic melodies: a Standard MIDI File loaded into RAM and played by the
// MIDI engine (the FluidSynth stand-in) through the melody session: start,
// pause, resume, stop, the end of a play-once melody, a stop during the load,
// a malformed file refused, and the acoustic-shock volume ramp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mel_rig.h"
#include "midi_synth.h"
#include "settings.h"

namespace {

using mel_test::AudioRig;
using mel_test::MelRig;

constexpr u8 kPowerOn = 129;  // pwr_on_basic, played once
// The starts below pass these bits in the priority argument: kPoly | kQueue gives 0x06, and kPoly
// | kRing | kQueue gives 0x86.
constexpr u8 kPoly = 0x04, kQueue = 0x02, kRing = 0x80;

// A result of 0 means either that there is no detail record or that its status is 0, so a check
// for 0 after a stop does not depend on the record still being there.
u8 status() { return s_hm_Melody_Data.s_hm_Melody_Detail ? s_hm_Melody_Data.s_hm_Melody_Detail->v_MelodyStatus : 0; }

// Reduces each log entry to its first word, and takes an entry without a space whole. Entries that
// begin with "gain" are left out, so volume changes cannot disturb the exact sequences compared
// below.
std::vector<std::string> engine_calls() {
  std::vector<std::string> out;
  for (const auto& s : midi::dmi_log())
    if (s.rfind("gain", 0) != 0) out.push_back(s.substr(0, s.find(' ')));
  return out;
}

// Unlike AudioRig::played(), this counts the samples without clearing them, so two readings around
// a pause can be compared directly.
std::size_t played(const board::AudioOutputs& a) {
  std::size_t n = 0;
  for (unsigned o = 0; o < board::AudioOutputs::kCount; ++o)
    n += a.pcm(static_cast<board::AudioOutputs::Output>(o)).size();
  return n;
}

TEST(MelodyPoly, StartPauseResumeStop) {
  AudioRig rig;
  // The log belongs to the midi namespace and not to the rig. Emptying it after the rig has booted
  // leaves only this test's calls in the exact lists below.
  midi::dmi_clear_log();
  rig.start(kPowerOn, 3, kPoly | kQueue);
  EXPECT_EQ(MelRig::current(), MEL_ID_POLY);
  EXPECT_EQ(status(), 2) << "playing once the engine confirmed the start";
  EXPECT_EQ(smafplaying2, 1);
  EXPECT_EQ(engine_calls(), (std::vector<std::string>{"start1", "start2", "start3"}));
  EXPECT_EQ(rig.volumes(), (std::vector<int>{3}));
  EXPECT_EQ(rig.opens(), 1u);

  auto& audio = board::the_board().audio;
  rig.run_for(board::from_ms(300));
  EXPECT_GT(played(audio), 0u) << "the engine's buffers reach an output";

  rig.call_in(mel_test::kCaller, [] { hmel1_53PauseMelody(MEL_ID_POLY, 0); });
  rig.settle();
  EXPECT_EQ(status(), 5);
  // The count is the baseline for both checks that follow: it must be unchanged after 600 ms of
  // pause and larger after the resume.
  const std::size_t paused_at = played(audio);
  rig.run_for(board::from_ms(600));
  EXPECT_EQ(played(audio), paused_at) << "nothing plays while paused";

  rig.call_in(mel_test::kCaller, [] { hmel1_54ResumeMelody(MEL_ID_POLY); });
  rig.settle();
  EXPECT_EQ(status(), 2);
  rig.run_for(board::from_ms(400));
  EXPECT_GT(played(audio), paused_at);

  rig.stop(0, 0);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_EQ(smafplaying2, 0);
  EXPECT_EQ(rig.closes(), 1u);
  // The log was not cleared along the way, so this one list proves the order of the whole session.
  // It finishes with "stop"; a melody that runs out by itself finishes with "end".
  EXPECT_EQ(engine_calls(), (std::vector<std::string>{"start1", "start2", "start3", "pause", "resume", "stop"}));
}

TEST(MelodyPoly, PauseBeforeTheStartConfirmationPausesAtIt) {
  AudioRig rig;
  midi::dmi_clear_log();
  // Both requests are made in one call, before the rig settles, so the pause is asked while the
  // start is still unconfirmed. The engine then gets "pause" where "start3" would have come.
  rig.call_in(mel_test::kCaller, [] {
    hmel1_20SendStartMessageExt(kPowerOn, 3, kPoly | kQueue, 0, 0, 1, nullptr);
    hmel1_53PauseMelody(MEL_ID_POLY, 0);
  });
  rig.settle();
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(engine_calls(), (std::vector<std::string>{"start1", "start2", "pause"}));
}

TEST(MelodyPoly, PlayOnceMelodyEndsByItself) {
  AudioRig rig;
  midi::dmi_clear_log();
  rig.start(kPowerOn, 3, kPoly | kQueue);
  ASSERT_EQ(status(), 2);
  // Six seconds of frames outlast the melody. No stop is sent, so the closed session and the final
  // "end" come from the melody itself.
  rig.run_for(board::from_s(6));
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_EQ(rig.closes(), 1u);
  const auto calls = engine_calls();
  EXPECT_EQ(calls.back(), "end");
}

TEST(MelodyPoly, StopDuringTheLoadEndsTheRequestAtTheFileAnswer) {
  AudioRig rig;
  midi::dmi_clear_log();
  std::snprintf(v_hmel_FileName, sizeof v_hmel_FileName, "%s", "no_such_tune.mid");
  // A ring melody of the file system (identifiers 9-38), stopped before the file service answered.
  rig.call_in(mel_test::kCaller, [] {
    hmel1_20SendStartMessageExt(9, 3, kPoly | kQueue, 0, 0, 1, nullptr);
    hmel1_21SendStopMessage(0, 0);
  });
  rig.settle_long();
  // One size request proves that the load had begun. Without this check, a start that was simply
  // dropped would also pass the empty engine log and the zero opens.
  EXPECT_EQ(rig.count_to(70, 0x4638), 1u) << "the file size was asked";
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_TRUE(engine_calls().empty()) << "nothing reached the engine";
  EXPECT_EQ(rig.opens(), 0u);
}

TEST(MelodyPoly, FailedLoadEndsTheRequestAndTheQueueMovesOn) {
  AudioRig rig;
  midi::dmi_clear_log();
  std::snprintf(v_hmel_FileName, sizeof v_hmel_FileName, "%s", "no_such_tune.mid");
  // The same missing file as above but with no stop, so the failed load alone has to clear the
  // status and the current melody. Report 0x11030202 tells this failure from the malformed file's
  // 0x11030201.
  rig.start(9, 3, kPoly | kQueue);
  rig.settle_long();
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(MelRig::current(), 0u) << "the request is not left waiting";
  EXPECT_TRUE(rig.has_report(0x11030202));
  EXPECT_TRUE(engine_calls().empty());
}

TEST(MelodyPoly, MalformedFileIsRefused) {
  AudioRig rig;
  midi::dmi_clear_log();
  // A header announcing a track longer than the data.
  static u8 bad[] = {'M',  'T', 'h', 'd', 0,   0, 0, 6,    0, 0,    0,    1,    0x01,
                     0xE0, 'M', 'T', 'r', 'k', 0, 0, 0x10, 0, 0x00, 0xFF, 0x2F, 0x00};
  // The start message takes a pointer without a length, so the size is set here first. The array
  // has 26 bytes: its track length field reads 0x00001000, or 4,096 bytes, but only 4 bytes follow
  // it.
  Sizeof_MIDI = sizeof bad;
  rig.start(0, 3, kPoly | kQueue, bad);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_TRUE(rig.has_report(0x11030201));
  EXPECT_TRUE(engine_calls().empty());
  EXPECT_EQ(rig.opens(), 0u);
  // Data larger than the melody buffer is refused as well.
  Sizeof_MIDI = MEL_DATA_SIZE + 1;
  // The same 26 bytes are passed, now announced as one byte more than MEL_DATA_SIZE. The engine
  // log is not cleared between the two starts, so the empty log covers both refusals.
  rig.start(0, 3, kPoly | kQueue, bad);
  EXPECT_TRUE(engine_calls().empty());
}

struct RampCase {
  const char* name;
  u8 volume;
  // The first entry is the volume sent at the start itself, so a list of three means two later
  // steps.
  std::vector<int> steps;  // volumes sent, 217 ticks apart
};

class AcousticShock : public ::testing::TestWithParam<RampCase> {};

TEST_P(AcousticShock, IncomingCallMelodyRampsUp) {
  const RampCase& c = GetParam();
  AudioRig rig;
  // The mark has to be set before the start. Without it the same ring melody sends its full volume
  // at once, as the test after the table shows.
  gv_incomingMelody_Playing = 1;
  rig.start(1, c.volume, kPoly | kRing | kQueue);  // ring melody 1
  ASSERT_EQ(status(), 2);
  // Tick by tick: when each volume went out.
  std::vector<unsigned> at;
  std::size_t seen = rig.volumes().size();
  // The start has already sent the first volume, so the loop records only the later ones.
  ASSERT_EQ(seen, 1u);
  // Two steps of 217 ticks take 434, and the remaining ticks leave room for a surplus volume to
  // show up.
  for (unsigned t = 1; t <= 700; ++t) {
    rig.run_ticks(1);
    const std::size_t n = rig.volumes().size();
    // Two volumes within one tick would leave a single entry here, and the size comparison after
    // the loop would then fail.
    if (n != seen) at.push_back(t);
    seen = n;
  }
  EXPECT_EQ(rig.volumes(), c.steps);
  ASSERT_EQ(at.size() + 1, c.steps.size());
  // Volume six gives two recorded ticks and one gap to check. The shorter lists have no gap, so
  // the loop does not run for them.
  for (std::size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 216u);
    EXPECT_LE(at[i] - at[i - 1], 218u);
  }
  // The first step has only an upper bound, because part of its interval may have passed while
  // start() settled.
  if (!at.empty()) {
    EXPECT_LE(at[0], 218u);
  }
  rig.stop(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, AcousticShock,
                         ::testing::Values(RampCase{"VolumeSix", 6, {1, 2, 6}}, RampCase{"VolumeTwo", 2, {1, 2}},
                                           RampCase{"VolumeOne", 1, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MelodyPoly, WithoutTheIncomingMarkTheVolumeIsSentAtOnce) {
  AudioRig rig;
  rig.start(1, 6, kPoly | kRing | kQueue);
  ASSERT_EQ(status(), 2);
  // 500 ticks are more than two ramp steps (434), so a ramp started by mistake would add volumes
  // to the list.
  rig.run_ticks(500);
  EXPECT_EQ(rig.volumes(), (std::vector<int>{6}));
  rig.stop(0, 0);
}

}  // namespace

namespace {

// FM radio requests to the FM handler (process 83): control {on/off} and setting {.., output path}.
std::vector<std::pair<std::uint16_t, int>> fm_requests(const MelRig& rig) {
  // The value sits in a different byte for each type: body[0] for 0x5300 and body[1] for 0x5308.
  // Other requests to process 83 are ignored, and the order of arrival is kept.
  std::vector<std::pair<std::uint16_t, int>> v;
  for (const auto& r : rig.received()) {
    if (r.process != 83) continue;
    if (r.type == 0x5300) v.push_back({r.type, r.body[0]});  // HFM_CONTROL_REQ: on/off
    if (r.type == 0x5308) v.push_back({r.type, r.body[1]});  // HFM_SETTING_REQ: output path
  }
  return v;
}

TEST(MelodyPoly, FmRadioYieldsAndComesBackWithItsOutput) {
  AudioRig rig;
  gv_FmRadioStatus = 4;  // playing on the loudspeaker
  rig.start(kPowerOn, 3, kPoly | kQueue);
  ASSERT_EQ(status(), 2);
  EXPECT_EQ(fm_requests(rig), (std::vector<std::pair<std::uint16_t, int>>{{0x5300, 0}}));
  EXPECT_EQ(gv_FmTempOff, 3);
  rig.run_for(board::from_s(6));  // the melody ends by itself
  ASSERT_EQ(status(), 0);
  // The list is the full history, so its first pair is the off request already seen at the start.
  // The order matters: the radio is switched on again before its output path is set.
  EXPECT_EQ(fm_requests(rig), (std::vector<std::pair<std::uint16_t, int>>{{0x5300, 0}, {0x5300, 1}, {0x5308, 1}}));
  EXPECT_EQ(gv_FmTempOff, 0);
  // This global is not part of the rig, so it is put back by hand for the tests that follow.
  gv_FmRadioStatus = 0;
}

}  // namespace
