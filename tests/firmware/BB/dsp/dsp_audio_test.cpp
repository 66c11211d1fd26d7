// Audio commands of the DSP driver: muting, audio time slot, equaliser, the
// initial feature write, per-accessory features, voice-clarity parameters and
// choice, the per-flush feature activation, tone start and stop (with the
// melody hand-over's semaphore) and the DSP model playing a test tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "call.h"
#include "callmark.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "hau.h"
#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1a.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

using Words = std::vector<std::uint16_t>;

struct Report {
  std::uint8_t type;
  std::uint32_t code;
};
// Filled by the report hook while a fixture test runs. SetUp empties it, so a match comes from the
// current test.
std::vector<Report> g_reports;
void record_report(std::uint8_t t, std::uint32_t c) { g_reports.push_back({t, c}); }
bool reported(std::uint8_t t, std::uint32_t c) {
  for (const Report& r : g_reports)
    if (r.type == t && r.code == c) return true;
  return false;
}
// Stands in as the target of p_din_AddressDspResultInt during the fixture's DSP start, and drops
// the result it is handed.
void ignore_results(std::uint8_t) {}

// A word pair of the audio record's body (little-endian, as the driver reads it).
void put_word(std::size_t at, std::uint16_t v) {
  // Low byte first: put_word(at, 0xB21B) stores 0x1B at at and 0xB2 at at + 1.
  s_hee_AudioParam.a_Body[at] = static_cast<u8>(v);
  s_hee_AudioParam.a_Body[at + 1] = static_cast<u8>(v >> 8);
}
// Voice-clarity block b filled with 0xB000 | b << 8 | word index; gain tables 0x0100 * table + g.
void fill_voice_clarity() {
  // The shift binds tighter than the OR, so block 2, word 27 becomes 0xB000 | 0x0200 | 0x001B =
  // 0xB21B. A word found in a downloaded block therefore tells both its block and its position.
  for (std::size_t b = 0; b < 5; ++b)
    for (std::size_t k = 0; k < DSP_VC_BLOCK_WORDS; ++k)
      put_word(DSP_AUDIO_VC_BLOCKS + 2 * (DSP_VC_BLOCK_WORDS * b + k), static_cast<std::uint16_t>(0xB000 | b << 8 | k));
  // Tables count from 1 in the values: t = 1, g = 3 gives 0x0203. Gains stay far below 0xB000, so
  // a gain can't be mistaken for a block word.
  for (std::size_t t = 0; t < 3; ++t)
    for (std::size_t g = 0; g < 5; ++g)
      put_word(DSP_AUDIO_VC_GAINS + 2 * (5 * t + g), static_cast<std::uint16_t>(0x0100 * (t + 1) + g));
}

class DspAudio : public ::testing::Test {
 protected:
  // Brings the DSP to its running state first and only then overwrites the driver's globals,
  // because the start sequence works on the same state. Tests depend on the exact values set here,
  // since the expected records are computed from them.
  void SetUp() override {
    kh::init({});  // kernel objects: the melody driver's tone hook starts a timer
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = ignore_results;
    DSP7_0InitAll(0);
    ASSERT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    // Sends what the start has queued, lets the board run for one frame and takes in the results,
    // so that this exchange is over before a test's own records are written.
    DSP0_3Send();
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
    v_dsp_CtrlxCounter = 0x1200;  // K = 0x1300 for the first record
    v_dsp_audio_ctrl = {0, 0};
    // Base value of the feature word. The expected records show it with further bits added, for
    // example 0x0011 after acknowledgement 0x0001.
    v_dsp_AudioFeature_control = 0x0010;
    v_dsp_AudioFeatureAckStatus = 0;
    v_dsp_WaitForAECAudioInit = 0;
    v_dsp_SendAudioInitEvent = 0;
    v_dsp_TchActive = v_dsp_TchData = 0;
    v_dsp_tch_control = {};
    v_dsp_MIDIMelodyActive = 0;
    v_dsp_hando_inprogress = 0;
    v_dsp_AdvMute_hando_activated = false;
    v_dsp_ToneCounter = 0;
    v_dsp_ToneActive = 0;
    v_dsp_StopMelPending = false;
    v_dsp_update_compression = v_dsp_stop_compression = 0;
    v_bai_AudioMode = 0;
    cmk_SetInCall(false);
    g_reports.clear();
    // Hooked up only after the DSP start, so reports raised by the start don't reach g_reports.
    p_din3_ReportHook = record_report;
    // Must follow the start sequence: records() reads from this mark, and an earlier mark would
    // return the start's records too.
    mark_ = p_dsp_TxBuffPtr;
  }
  // The hook and these driver variables are globals that outlive the fixture, so they are put back
  // for tests that don't use it.
  void TearDown() override {
    p_din3_ReportHook = nullptr;
    cmk_SetInCall(false);
    v_dsp_TchActive = 0;
    v_dsp_ToneCounter = 0;
  }
  // Returns the records written since the last call and moves the mark, so a second call without
  // driver activity in between gives an empty list. The low byte of a record's first word is its
  // length in words, itself included: 0x0107 covers seven words, 0x4106 six.
  std::vector<Words> records() {
    std::vector<Words> out;
    const std::uint16_t* p = mark_;
    while (p < p_dsp_TxBuffPtr) {
      const std::size_t n = *p & 0xFF;
      // A zero length would never advance p, and the loop would not end.
      if (n == 0) break;
      out.emplace_back(p, p + n);
      p += n;
    }
    mark_ = p_dsp_TxBuffPtr;
    return out;
  }
  // Second word of the nth record after SetUp: k(1) is 0x13A7, k(3) is 0x15A7. A record too many
  // or too few shifts the number of those that follow, so comparing with k(n) also checks the
  // count.
  static std::uint16_t k(unsigned n) { return static_cast<std::uint16_t>((0x1200 + 0x100 * n) | 0xA7); }
  // Yields the 32-bit address that the driver's records carry as two words, high half first.
  static std::uint32_t address(const void* p, std::size_t bytes) {
    return hw_dsp_bind(p, static_cast<std::uint32_t>(bytes));
  }
  std::uint16_t* mark_ = nullptr;
  ErrorProbe probe_;
};

// The second argument picks the direction (1 receive, 0 transmit), the first switches the mute on
// or off. Receive contributes 0x8000 and transmit 0x2000, so both give 0xA000, and lifting the
// receive mute must leave 0x2000 rather than clear the word.
TEST_F(DspAudio, MutingTheTransmitDirectionWhileTheReceiveIsMutedWritesA000) {
  DSP9_2MutingAudio(1, 1);
  DSP9_2MutingAudio(1, 0);
  DSP9_2MutingAudio(0, 1);
  const std::vector<Words> want = {
      {0x0107, k(1), 0x00BC, 0xB44B, 0x0008, 0x0001, 0x8000},
      {0x0107, k(2), 0x00BC, 0xB44B, 0x0008, 0x0001, 0xA000},
      {0x0107, k(3), 0x00BC, 0xB44B, 0x0008, 0x0001, 0x2000},
  };
  EXPECT_EQ(records(), want);
  EXPECT_EQ(v_dsp_audio_ctrl.TX_mute, 1);
  EXPECT_EQ(v_dsp_audio_ctrl.RX_mute, 0);
}

// Slot 3 gives the mask 1 << 3 = 0x0008, found twice in the first record and once in each of the
// two that follow.
TEST_F(DspAudio, AudioTimeslotWritesItsMaskFourTimes) {
  DSP9_7CtrlChangeDSPAudioTimeslot(3);
  const std::vector<Words> want = {
      {0x0108, k(1), 0x00BC, 0xB44B, 0x0019, 0x0002, 0x0008, 0x0008},
      {0x0106, k(2), 0x00C0, 0x0024, 0x0008, 0x0000},
      {0x0106, k(3), 0x00C0, 0x0025, 0x0008, 0x0000},
  };
  EXPECT_EQ(records(), want);
  DSP9_7CtrlChangeDSPAudioTimeslot(40);  // no such slot: an empty mask
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0][6], 0);
  EXPECT_EQ(r[2][4], 0);
}

// Numbers 0 to 4 select their own table; 7 must fall back to table 0 instead of indexing past the
// tables.
TEST_F(DspAudio, EqualiserNumberAboveFourTakesTableZero) {
  const struct {
    std::uint16_t n;
    unsigned table;
  } rows[] = {{0, 0}, {2, 2}, {4, 4}, {7, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    DSP9_4CtrlChangeEqualizer(row.n);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    // 48 bytes are the 24 words announced in the record's last word.
    const std::uint32_t a = address(a_dsp_EqualizerTable[row.table], 48);
    const Words want = {0x010A,
                        r[0][1],
                        0x008C,
                        0x0003,
                        0x47E1,
                        0xB2C2,
                        0x0000,
                        static_cast<std::uint16_t>(a >> 16),
                        static_cast<std::uint16_t>(a),
                        24};
    EXPECT_EQ(r[0], want);
  }
}

// Filter n switches the rejection on and takes coefficient set n - 1, so 3 uses set 2. Filter 0
// and the out-of-range 9 leave it off, with set 0 in the record.
TEST_F(DspAudio, InitialFeatureWriteTakesTheBandRejectionSetAndTheSwitch) {
  const struct {
    std::uint8_t filter;
    std::uint16_t f;
    unsigned set;
  } rows[] = {{0, 0, 0}, {1, 1, 0}, {3, 1, 2}, {9, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.filter);
    s_hee_AudioParam.a_Body[DSP_AUDIO_BR_FILTER] = row.filter;
    s_hee_AudioParam.a_Body[DSP_AUDIO_VC_SWITCH] = row.filter & 1;
    // Leftover feature bits, which the initial write must replace: the word is expected to end at
    // 0x0010, not 0x0710.
    v_dsp_AudioFeature_control = 0x0700;
    DSP9_3CtrlInitAudioFeatures();
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    const u16* c = a_dsp_BR_Filter[row.set];
    const Words want = {0x0110, r[0][1], 0x00A4, 0xF26C, 0x0010, 0x0084, 0,    200,
                        59,     1024,    1079,   62,     row.f,  c[0],   c[1], c[2]};
    EXPECT_EQ(r[0], want);
    EXPECT_EQ(v_dsp_AudioFeature_control, 0x0010);
    EXPECT_EQ(v_dsp_VoiceClaritySwitch, row.filter & 1);
  }
  // The audio record is global, and the last row would otherwise leave filter 9 and switch 1
  // behind for later tests.
  s_hee_AudioParam.a_Body[DSP_AUDIO_BR_FILTER] = 0;
  s_hee_AudioParam.a_Body[DSP_AUDIO_VC_SWITCH] = 0;
}

// Bit 0x0400 of the feature word marks the volume as programmed. The first call sets it (0x0010 to
// 0x0410) and writes the volume word; the later calls find it set and write only the mode 7
// feature, bit 0x1000.
TEST_F(DspAudio, ReceiveVolumeIsProgrammedOnceAndModeSevenFeatureFollowsTheMode) {
  v_bai_AudioMode = 10;
  DSP9_8CtrlSetAudioFeatures(1, 2);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x0107, k(1), 0x00A4, 0xF26C, 0x0410, 0x2000,
                         static_cast<std::uint16_t>(a_bai_RXVOL_level_headset[2] * 512 + 2)}));
  // The requested mode 7 differs from v_bai_AudioMode, still 10, so the feature is switched on:
  // 0x0410 becomes 0x1410.
  DSP9_8CtrlSetAudioFeatures(7, 4);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x0107, k(2), 0x00A4, 0xF26C, 0x1410, 0x4000, 2530}));
  // With 7 as the current mode, a request for mode 0 switches the feature off again, and its
  // parameter goes from 2530 to 0.
  v_bai_AudioMode = 7;
  DSP9_8CtrlSetAudioFeatures(0, 4);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x0107, k(3), 0x00A4, 0xF26C, 0x0410, 0x4000, 0}));
}

// Voice clarity occupies bits 0x0300. The request for mode 8 clears both, taking 0x0710 to 0x0410,
// and leaves a wait of two flushes.
TEST_F(DspAudio, CarKitModeStopsARunningVoiceClarity) {
  v_dsp_AudioFeature_control = 0x0310;
  v_bai_AudioMode = 0;
  v_dsp_AudioFeature_control |= 0x0400;  // volume already programmed
  DSP9_8CtrlSetAudioFeatures(8, 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x4106, v_dsp_JobId, 0xB43F, 0x0020, 0x0410, 0x0000}));
  EXPECT_EQ(v_dsp_WaitForAECAudioInit, 2);
}

TEST_F(DspAudio, UnknownAccessoryModeIsAnInternalFault) {
  // With the volume marked as programmed, the call is left with the choice by mode, where 13 has
  // no case.
  v_dsp_AudioFeature_control |= 0x0400;
  v_bai_AudioMode = 0;
  DSP9_8CtrlSetAudioFeatures(13, 1);
  EXPECT_TRUE(probe_.Blocking(0x19090801));
}

// Modes 0, 1, 4, 9 and 11 name their block directly, while mode 15 goes by the current organ: 2
// takes the handset, 5 the headset. The gain index wraps at five, so level 7 reads entry 2
// (0x0102) and level 5 reads entry 0 (0x0300).
TEST_F(DspAudio, VoiceClarityBlockFollowsTheAccessoryAndItsGain) {
  fill_voice_clarity();
  const struct {
    std::uint8_t mode, organ, level;
    unsigned block;
    int gain;  // -1: the block's own word 0
  } rows[] = {
      {0, 0, 7, DSP_VC_HANDSET, 0x0102},   {1, 0, 3, DSP_VC_HEADSET, 0x0203},  {4, 0, 1, DSP_VC_MODE4, -1},
      {9, 0, 5, DSP_VC_EARCARKIT, 0x0300}, {11, 0, 1, DSP_VC_LOUDSPEAKER, -1}, {15, 2, 1, DSP_VC_HANDSET, 0x0101},
      {15, 5, 4, DSP_VC_HEADSET, 0x0204},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.organ));
    v_hau_CurrentOrgan = row.organ;
    DSP9_10DownloadSonoclearParameters(row.mode, row.level);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    const std::uint32_t a = address(a_dsp_SonoclearBlock, sizeof a_dsp_SonoclearBlock);
    EXPECT_EQ(r[0], (Words{0x010A, r[0][1], 0x008C, 0x0003, 0x47E5, 0xB59A, 0x0000, static_cast<std::uint16_t>(a >> 16),
                           static_cast<std::uint16_t>(a), 28}));
    const std::uint16_t base = static_cast<std::uint16_t>(0xB000 | row.block << 8);
    // The gain replaces word 0 alone. The last word, index 27, must still be the block's own,
    // which also shows that the whole block was copied.
    EXPECT_EQ(a_dsp_SonoclearBlock[0], row.gain < 0 ? base : row.gain);
    EXPECT_EQ(a_dsp_SonoclearBlock[27], base | 27);
  }
  // Mode 7 has no block: the fault is raised and nothing is queued for the DSP.
  DSP9_10DownloadSonoclearParameters(7, 0);
  EXPECT_TRUE(probe_.Blocking(0x19090A01));
  EXPECT_TRUE(records().empty());
}

TEST_F(DspAudio, VoiceClarityChoiceInACallChangesOnlyTheDsp) {
  InitKernelPoolsForTest();
  u8* image = hfd2_30ReadBlockNameInRamImage(0x0400);
  ASSERT_NE(image, nullptr);
  image[DSP_AUDIO_VC_SWITCH_BYTE] = 0;
  cmk_SetInCall(true);
  v_dsp_AudioFeature_control = 0x0210;  // voice clarity running, switched off
  v_bai_AudioMode = 0;
  // During a call the toggle changes v_dsp_VoiceClaritySwitch and leaves the stored image alone.
  // The next flush sees the switch differ from the feature word and adds bit 0x0100, so 0x0210
  // becomes 0x0310.
  DSP9_11ToggleSonoclearVoiceClarity(1);
  EXPECT_EQ(image[DSP_AUDIO_VC_SWITCH_BYTE], 0) << "the stored choice stays";
  EXPECT_EQ(v_dsp_VoiceClaritySwitch, 1);
  EXPECT_TRUE(records().empty()) << "the DSP follows at the next flush";
  DSP9_5CtrlActivateAudioFeatures();
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x4106, k(1), 0xB43F, 0x0020, 0x0310, 0x0000}));
}

// Acknowledgement 0x0001 adds its bit to the feature word and starts a wait of three flushes. A
// second one arriving meanwhile is held back, not lost: three flushes stay silent and the fourth
// writes a six-word record, without the two parameter words of the first.
TEST_F(DspAudio, TwoInitialisationEventsInARowGiveOneRecordAndTheSecondWaitsThreeFlushes) {
  v_dsp_AudioFeatureAckStatus = 0x0001;  // echo canceller acknowledged
  DSP9_5CtrlActivateAudioFeatures();
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x4108, k(1), 0xB43F, 0x0020, 0x0011, 0x0001, 0xB2C2, 0x0004}));
  EXPECT_EQ(v_dsp_WaitForAECAudioInit, 3);
  v_dsp_AudioFeatureAckStatus = 0x0001;  // again, in the next flush
  for (int flush = 0; flush < 3; ++flush) {
    DSP9_5CtrlActivateAudioFeatures();
    EXPECT_TRUE(records().empty()) << flush;
  }
  DSP9_5CtrlActivateAudioFeatures();
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], 0x4106);
  EXPECT_EQ(r[0][4], 0x0011);
  // The held event is used up by that one record, so further flushes have nothing to write.
  DSP9_5CtrlActivateAudioFeatures();
  DSP9_5CtrlActivateAudioFeatures();
  EXPECT_TRUE(records().empty());
}

// Both acknowledgements are served in one record. The feature word gains 0x0800 for compression,
// 0x0200 for voice clarity and 0x0100 because the user's switch is on: 0x0010 becomes 0x0B10.
TEST_F(DspAudio, CompressionAndVoiceClarityAcknowledgementsDuringASpeechCall) {
  v_dsp_TchActive = 1;
  v_bai_AudioMode = 1;
  v_dsp_VoiceClaritySwitch = 1;
  v_dsp_AudioFeatureAckStatus = 0x0800 | 0x0200;
  DSP9_5CtrlActivateAudioFeatures();
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x4109, k(1), 0xB43F, 0x0020, 0x0B10, 0x1008, 0xB283, 0x0001, 0xB59A}));
  EXPECT_EQ(v_dsp_compression_OnOff, 1);
  EXPECT_EQ(v_dsp_AudioFeatureAckStatus, 0);
  // Without a call the voice-clarity acknowledgement is dropped.
  v_dsp_TchActive = 0;
  // Clears any wait left by the first half, so that the missing record is due to the missing call
  // and not to a delayed flush.
  v_dsp_WaitForAECAudioInit = 0;
  v_dsp_AudioFeature_control = 0x0010;
  v_dsp_AudioFeatureAckStatus = 0x0200;
  DSP9_5CtrlActivateAudioFeatures();
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(v_dsp_AudioFeatureAckStatus, 0);
}

// The last word of the record is the mute: 1 at the first flush of a handover, 0 when it ends. A
// value of 1 in v_dsp_hando_inprogress holds the mute without counting; 40 gives 39 silent
// flushes, and the fortieth lifts it.
TEST_F(DspAudio, HandoverMutesTheDownlinkUntilTheCountdownEnds) {
  v_dsp_hando_inprogress = 1;
  DSP9_5CtrlActivateAudioFeatures();
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x0107, k(1), 0x00BC, 0xB0E4, 0x0000, 0x0001, 0x0001}));
  DSP9_5CtrlActivateAudioFeatures();
  EXPECT_TRUE(records().empty()) << "no countdown before the handover's completion";
  v_dsp_hando_inprogress = 40;
  for (int i = 0; i < 39; ++i) DSP9_5CtrlActivateAudioFeatures();
  EXPECT_TRUE(records().empty());
  DSP9_5CtrlActivateAudioFeatures();
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][6], 0x0000);
  EXPECT_FALSE(v_dsp_AdvMute_hando_activated);
}

TEST_F(DspAudio, ASecondToneStartIsRefusedAndTheRunningToneGoesOn) {
  // Static, so the address handed to the driver stays valid after the test has returned.
  static u16 notes[16 * 10] = {};
  DSP9_0CtrlStartTone(10, notes);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][6], 0x8000);  // receive muted
  EXPECT_EQ(r[1][0], 0x4108);
  EXPECT_EQ(r[1][5], 10);
  EXPECT_EQ(v_dsp_ToneCounter, 1);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & (1u << 16), 1u << 16);
  EXPECT_NE(v_dpw_SleepBitField & 0x20u, 0u);
  DSP9_0CtrlStartTone(10, notes);
  EXPECT_TRUE(records().empty());
  // The refusal is a non-blocking report, so it is looked up in the hook's list and must not show
  // as a blocking fault.
  EXPECT_TRUE(reported(DIN_NON_BLOCKING_ERROR, 0x19090001));
  EXPECT_FALSE(probe_.Blocking(0x19090001));
  EXPECT_EQ(v_dsp_ToneCounter, 1);
  EXPECT_EQ(v_dsp_ToneActive, 1);
  DSP9_1CtrlStopTone();
  // Numbered k(3): the first start used two records and the refused one none.
  EXPECT_EQ(records(), (std::vector<Words>{{0x4104, k(3), 0xB43F, 0x0002}}));
}

TEST_F(DspAudio, ModelPlaysTheTestToolsToneAt425Hz) {
  board::the_board().audio.clear();
  // s_dsp_tone is shared by every tone, so the decay is saved here and restored straight after the
  // run, ahead of the assertions that could leave the test early.
  const u16 decay = s_dsp_tone.decay_1;
  s_dsp_tone.decay_1 = 0;  // a steady partial (the model's decay is a per-sample factor)
  DSP8_10TATGenerateTone(3, 3);
  DSP0_3Send();
  board::the_board().events.run_until(board::the_board().events.now() + board::from_ms(200));
  s_dsp_tone.decay_1 = decay;
  const auto& pcm = board::the_board().audio.pcm(board::the_board().audio.route());
  ASSERT_GE(pcm.size(), 800u);
  EXPECT_EQ(board::dsp_board().tone_starts(), 1u);
  // Goertzel power over 800 samples (10 Hz bins) at a few frequencies.
  auto power = [&](double f) {
    // Goertzel recurrence for one frequency at 8000 samples per second. The two last states are
    // enough for the squared magnitude, without complex arithmetic.
    const double w = 2 * M_PI * f / 8000.0, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < 800; ++i) {
      const double s0 = pcm[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
  };
  const double p425 = power(425);
  // The factor 50 is tight for the neighbours. 400 and 450 Hz lie 2.5 bins from 425 Hz, where an
  // unwindowed steady tone still leaks about 1/62 of its peak power. A decaying tone or a shorter
  // block widens the peak and can break this limit.
  for (double f : {300.0, 400.0, 450.0, 950.0, 1400.0}) EXPECT_GT(p425, 50 * power(f)) << f;
  v_dsp_ToneCounter = 0;
}

// ---- Tone stop behind a melody hand-over --------------------------------------------------------
constexpr std::uint8_t kStopTask = 20;
bool g_stopped = false;
// The flag and the note follow the driver call, so they appear only once the stop has come back
// from its wait. Finishing here ends the run before its time limit.
void StopBody() {
  DSP9_1CtrlStopTone();
  g_stopped = true;
  kh::note("stopped");
  kh::finish();
}

TEST(DspToneStop, AnAbandonedMelodyHandOverReleasesTheWaitingStop) {
  g_stopped = false;
  kh::init({{kStopTask, 100, StopBody}});
  // Starts at zero, so with a hand-over pending the stop has to wait until someone releases the
  // semaphore.
  RtkInitSem(DSP_SEM_MELODY_STOP, 0, 1);
  v_dsp_StopMelPending = true;
  v_dsp_TchActive = 0;
  int frames = 0;
  kh::on_frame([&frames] {
    // Twenty frames later layer 1 releases the traffic channel for good.
    if (++frames == 20 && RtkSemTest(DSP_SEM_MELODY_STOP) == RTK_SEM_WAITERS) {
      kh::note("abandoned");
      const t_dsp_StopTch stop = {0, 0};
      DSP6_1CtrlStopTch(&stop);
    }
  });
  // An upper limit only: a stop that is never released leaves g_stopped false after 500 ms instead
  // of hanging the test.
  kh::run(board::from_ms(500));
  EXPECT_TRUE(g_stopped);
  // The order matters: "stopped" first would mean that the stop had not waited for the hand-over.
  EXPECT_EQ(kh::log(), (std::vector<std::string>{"abandoned", "stopped"}));
  EXPECT_FALSE(v_dsp_StopMelPending);
  // The hook holds a reference to the local variable frames and must be gone before this function
  // returns.
  kh::on_frame(nullptr);
}

// ---- The user's voice-clarity choice kept by the parameter store --------------------------------
constexpr std::uint8_t kToggleTask = 21, kStoreTask = 22, kIdleSem = 5;
struct Saved {
  std::uint16_t block;
  std::uint8_t choice;
};
std::vector<Saved> g_saved;
// Plays the parameter store: notes the block name and the choice byte of a save request and
// ignores other objects. The data buffer belongs to the receiver, so it is released here, after
// the byte has been read.
void StoreRecord(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (m->v_OperationType != MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ) return;
  const auto* r = reinterpret_cast<const t_fmm_SaveBlockNameRamReq*>(m);
  g_saved.push_back({r->v_BlockName, r->p_DataToWrite[DSP_AUDIO_VC_SWITCH_BYTE]});
  RtkReleaseMemory(r->p_DataToWrite);
}
const t_ProcessDescriptor kStoreProc[] = {{{.p_Function = StoreRecord}, nullptr, RTK_PROCESS_PLAIN, PROCESS_FMM}};
const t_TaskDescriptor kStoreTaskDesc = {kStoreProc, kStoreTask, kStoreTask, 1};
void StoreBody() { Rtk05_1RunProcess(&kStoreTaskDesc); }
// Toggles once, then waits on a semaphore that nothing here signals, so the task body never
// returns.
void ToggleBody() {
  DSP9_11ToggleSonoclearVoiceClarity(1);
  for (;;) RtkSemConsume(kIdleSem);
}

TEST(DspVoiceClarity, ChoiceOutsideACallIsSavedAndReadBackAtTheNextStart) {
  g_saved.clear();
  cmk_SetInCall(false);
  kh::init({{kToggleTask, 100, ToggleBody}, {kStoreTask, 110, StoreBody}});
  // Routes messages for PROCESS_FMM to the store task, which is how the driver's save request
  // reaches StoreRecord.
  kh::bind(PROCESS_FMM, &kStoreTaskDesc, 0);
  RtkInitSem(kIdleSem, 0, 1);
  u8* image = hfd2_30ReadBlockNameInRamImage(0x0400);
  ASSERT_NE(image, nullptr);
  image[DSP_AUDIO_VC_SWITCH_BYTE] = 0;
  // Neither task finishes the run, so it lasts the full 200 ms, and a second, unwanted save would
  // show in the count.
  kh::run(board::from_ms(200));
  ASSERT_EQ(g_saved.size(), 1u);
  EXPECT_EQ(g_saved[0].block, 0x0400);
  EXPECT_EQ(g_saved[0].choice, 1);
  // The choice must also be in the RAM image itself, not only in the request, because the next
  // initialisation reads it from there.
  EXPECT_EQ(image[DSP_AUDIO_VC_SWITCH_BYTE], 1);
  EXPECT_EQ(v_dsp_VoiceClaritySwitch, 1);
  // The next start's DSP initialisation takes the choice from the audio record.
  v_dsp_VoiceClaritySwitch = 0;
  DSP9_3CtrlInitAudioFeatures();
  EXPECT_EQ(v_dsp_VoiceClaritySwitch, 1);
  // Resets the shared image, so the stored choice doesn't carry over into another test.
  image[DSP_AUDIO_VC_SWITCH_BYTE] = 0;
}

}  // namespace
