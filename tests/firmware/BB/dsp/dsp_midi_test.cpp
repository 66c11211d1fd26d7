// MIDI playback of the DSP driver: the deferred start and its download, stop
// (at once, deferred by a transition, cancelling a pending start), pause and
// resume confirmed by the DSP's reports, gain confirmed at once, the report
// handling, a playback run end to end with the DSP model, and the model playing the
// MIDI buffer through the synthesizer stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/dsp_midi.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "hw.h"
#include "l1a.h"
#include "midi_synth.h"
#include "peer_tool.h"

namespace {

using Words = std::vector<std::uint16_t>;

// The callbacks all append to this one log, so a test checks the order of confirmations across
// callbacks as well as their number. Status entries carry both words of the report, "status 8,0"
// for the words 8 and 0.
std::vector<std::string> g_calls;
void status_cb(u16 w, u16 s) { g_calls.push_back("status " + std::to_string(w) + "," + std::to_string(s)); }
void start_cnf() { g_calls.push_back("start"); }
void stop_ind() { g_calls.push_back("ended"); }
void stop_cnf() { g_calls.push_back("stopped"); }
void pause_cnf() { g_calls.push_back("paused"); }
void resume_cnf() { g_calls.push_back("resumed"); }
void gain_cnf() { g_calls.push_back("gain"); }
std::vector<std::pair<std::uint8_t, std::uint32_t>> g_reports;
void record_report(std::uint8_t t, std::uint32_t c) { g_reports.emplace_back(t, c); }
// The set-up starts the DSP and treats its results, so a handler has to be in place even though
// these tests look at none of the job results it is given.
void ignore_results(std::uint8_t) {}

// The halves of the 32-bit values differ, so swapped words would show in the parameter block:
// 0x00123456 must come out as 0x3456, 0x0012, low half first. The last value, 0x0180, is the gain
// that the start writes to 0x9807.
const t_dsp_AudioMidi_Param kParam = {0x00123456, 0x00010020, 0x00ABCDEF, 0x0180};

class DspMidi : public ::testing::Test {
 protected:
  // The order matters. The result handler is installed before the DSP starts, and one flush
  // carries off what the start-up left in the buffer. Only then are the driver's globals set, so
  // the start-up cannot disturb the job counter or the flags. The mark is taken last, so start-up
  // records never show up in records().
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = ignore_results;
    DSP7_0InitAll(0);
    ASSERT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    flush();
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_FlagRequest = 0;
    v_dsp_MwDelay = 0;
    v_dsp_StopMwPending = false;
    v_dsp_StopMwPending_StartMw = 0;
    v_dsp_MIDIMelodyActive = v_dsp_MelodyPaused = 0;
    v_dsp_AudioFeature_control = 0x0010;
    v_dsp_TchActive = 0;
    v_dsp_NextPdtchExecTime = 0xFFFF;
    for (auto& f : a_dsp_CallBackArray) f = nullptr;
    p_dsp_CallBackStatus = nullptr;
    g_calls.clear();
    g_reports.clear();
    p_din3_ReportHook = record_report;
    mark_ = p_dsp_TxBuffPtr;
  }
  void TearDown() override { p_din3_ReportHook = nullptr; }
  // One driver cycle: hand the written records to the DSP, let one frame of simulated time pass so
  // that the model can act, then treat what it answered. A confirmation the model gives within
  // that frame is therefore in g_calls on return.
  void flush() {
    DSP0_3Send();
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
  }
  // Records written since the mark, read before a flush hands the half over.
  std::vector<Words> records() {
    std::vector<Words> out;
    const std::uint16_t* p = mark_;
    while (p < p_dsp_TxBuffPtr) {
      // The low byte of a record's first word is its length in words, that word included: 0x4106
      // is a record of 6 words, 0x0107 one of 7. The next record starts right behind it.
      const std::size_t n = *p & 0xFF;
      // A length of zero would leave p where it is and the loop would never end.
      if (n == 0) break;
      out.emplace_back(p, p + n);
      p += n;
    }
    mark_ = p_dsp_TxBuffPtr;
    return out;
  }
  // The handler takes only the report id as an argument and finds the two data words in
  // a_dsp_MIDIResult, so they must be stored before the call.
  void report(std::uint16_t id, std::uint16_t w, std::uint16_t s) {
    a_dsp_MIDIResult[0] = w;
    a_dsp_MIDIResult[1] = s;
    DSP21_4MidiReturnInfoTreament(id);
  }
  // Starts a playback and runs the deferred start directly (as the flush does).
  void started() {
    // The start only raises the request flag. The helper clears it and makes the deferred call
    // itself, so no frame passes and the model sends no report of its own. Records and callbacks
    // of the start are thrown away, which lets a test expect just what follows. A failed ASSERT
    // here leaves this helper, not the calling test.
    DSP21_0StartMidiplayback(&kParam, status_cb, start_cnf, stop_ind);
    ASSERT_EQ(v_dsp_FlagRequest, 1);
    v_dsp_FlagRequest = 0;
    DSP21_0StartMidiplaybackBis(&s_dsp_save_audioMidiParam);
    records();
    g_calls.clear();
  }
  // Job id of the nth job after the set-up: the counter moves by 0x100 before use and the low byte
  // is 0x07. With the counter at 0x1200, k(1) is 0x1307 and k(4) is 0x1607.
  static std::uint16_t k(unsigned n) { return static_cast<std::uint16_t>((0x1200 + 0x100 * n) | 0x07); }
  std::uint16_t* mark_ = nullptr;
  ErrorProbe probe_;
};

TEST_F(DspMidi, StartIsDeferredToTheNextFlushWithItsDownload) {
  v_dsp_AudioFeature_control = 0x0310;  // voice clarity running
  // The pointer is compared after the request and again after the deferred start: neither may move
  // it.
  u16* const log = p_TRA_BuffPtr;
  DSP21_0StartMidiplayback(&kParam, status_cb, start_cnf, stop_ind);
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(p_TRA_BuffPtr, log);
  v_dsp_FlagRequest = 0;  // the flush's countdown has run out
  DSP21_0StartMidiplaybackBis(&s_dsp_save_audioMidiParam);
  const auto r = records();
  // The first two and the last two records are checked by position; the number of records between
  // them is left open.
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0], (Words{0x4106, k(1), 0xB43F, 0x0020, 0x0010, 0x0000}));
  EXPECT_EQ(r[1][0], 0x410A);  // the feature download with the job taken for it
  EXPECT_EQ(r[1][1], k(2));
  EXPECT_EQ(r[r.size() - 2], (Words{0x0107, k(3), 0x00BC, 0x9806, 0x0000, 0x0001, 16}));
  EXPECT_EQ(r[r.size() - 1], (Words{0x0107, k(4), 0x00BC, 0x9807, 0x0000, 0x0001, 0x0180}));
  // The block is the voice count 16, the gain, a zero, then the descriptor's values low half
  // first. Of the second value, 0x00010020, just the low half 0x0020 appears. The last word is the
  // job id of the feature download, k(2) = 0x1407, which ties the block to that record.
  const Words params(a_dsp_download_parameters, a_dsp_download_parameters + 9);
  EXPECT_EQ(params, (Words{16, 0x0180, 0, 0x3456, 0x0012, 0x0020, 0xCDEF, 0x00AB, k(2)}));
  EXPECT_EQ(v_dsp_Download_Type, 22);
  EXPECT_EQ(v_dsp_WaitForAECAudioInit, 2);
  EXPECT_EQ(v_dsp_MIDIMelodyActive, 1);
  // Both bits belong to a running playback: the stop tests check that the same bits are clear
  // again afterwards.
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & 1u, 1u);
  EXPECT_NE(v_dpw_SleepBitField & 0x20u, 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"start"}));
  EXPECT_EQ(p_TRA_BuffPtr, log);
}

// The DSP has not heard of this playback, so no report could ever confirm the stop. The driver
// drops the request, writes no record and calls the stop callback itself. The two flushes show
// that no deferred start is left behind.
TEST_F(DspMidi, StopBeforeTheFlushCancelsTheStartAndConfirmsTheStop) {
  DSP21_0StartMidiplayback(&kParam, status_cb, start_cnf, stop_ind);
  DSP21_1StopMidiPlayback(stop_cnf);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stopped"}));
  EXPECT_EQ(v_dsp_FlagRequest, 0);
  flush();
  flush();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stopped"})) << "no start confirmation";
  EXPECT_EQ(v_dsp_MIDIMelodyActive, 0);
}

TEST_F(DspMidi, StopDuringATransitionIsMadeTwoFlushesLaterWithTheSavedCallback) {
  started();
  v_dsp_StopMwPending = true;
  DSP21_1StopMidiPlayback(stop_cnf);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(v_dsp_MwDelay, 2);
  // The end of the transition does not release the stop at once. The delay of 2 still has to run
  // down, so playback is active after the first flush and stopped by the second.
  v_dsp_StopMwPending = false;
  flush();
  EXPECT_EQ(v_dsp_MIDIMelodyActive, 1) << "one flush: still waiting";
  EXPECT_TRUE(g_calls.empty());
  flush();  // the stop goes out, and the DSP model reports it
  EXPECT_EQ(v_dsp_MIDIMelodyActive, 0);
  EXPECT_EQ(a_dsp_CallBackArray[3], stop_cnf);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stopped"}));
  EXPECT_EQ(v_dpw_SleepBitField & 0x20u, 0u);
}

TEST_F(DspMidi, StopWritesItsRecordAndReloadsVoiceClarityInASpeechCall) {
  started();
  v_dsp_TchActive = 1;
  v_dsp_tch_control = {};
  v_bai_AudioMode = 1;
  DSP21_1StopMidiPlayback(stop_cnf);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  // The job id is compared with itself, so the record's other words are fixed and the id is left
  // open.
  EXPECT_EQ(r[0], (Words{0x4104, r[0][1], 0xB43F, 0x0800}));
  EXPECT_EQ(r[1][4], 0x47E5);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & 1u, 0u);
  // Right after a traffic channel starts there is no audio path yet: nothing to reload.
  started();
  v_bai_AudioMode = 10;
  DSP21_1StopMidiPlayback(stop_cnf);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][3], 0x0800);
  // SetUp assigns v_dsp_TchActive but not v_bai_AudioMode, so the mode has to be put back here or
  // it could reach a later test.
  v_dsp_TchActive = 0;
  v_bai_AudioMode = 0;
}

TEST_F(DspMidi, PauseAndResumeAreConfirmedByTheNextReport) {
  started();
  DSP21_2PauseMidiPlayback(pause_cnf);
  // The pause rewrites the word at 0x9806 with bit 15 set over the voice count: 0x8000 | 16 =
  // 0x8010. The resume writes 0x0010 again. A start without voice clarity takes three job ids, so
  // the pause gets the fourth.
  EXPECT_EQ(records(), (std::vector<Words>{{0x0107, k(4), 0x00BC, 0x9806, 0x0000, 0x0001, 0x8010}}));
  EXPECT_TRUE(g_calls.empty());
  report(0x1015, 7, 2);
  report(0x1015, 7, 2);  // already paused: nothing more
  DSP21_3ResumeMidiPlayback(resume_cnf);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][6], 0x0010);
  report(0x1015, 8, 0);
  report(0x1015, 9, 0);
  // A report with state 2 confirms the pause and gives no status callback. The first state 0
  // report after the resume gives its status before the confirmation. The frame counter ends at 2,
  // one for each state 0 report, so paused time is not counted.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"paused", "status 8,0", "resumed", "status 9,0"}));
  EXPECT_EQ(v_dsp_MidiFramesCounter, 2);
}

TEST_F(DspMidi, GainIsConfirmedAtOnceAndVoicesAreSetToTen) {
  started();
  // No report is fed in before the check, so the confirmation can only come from the call itself,
  // unlike that of a pause.
  DSP21_6AdjustGain(0x0200, gain_cnf);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"gain"}));
  DSP21_5ConfigureNbOfVoices();
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][3], 0x9807);
  EXPECT_EQ(r[0][6], 0x0200);
  EXPECT_EQ(r[1][3], 0x9806);
  EXPECT_EQ(r[1][6], 10);
  EXPECT_EQ(v_dsp_NumberOfVoices, 10);
}

TEST_F(DspMidi, ReportsEndErrorsAndUnknownValues) {
  started();
  // State 1 passes the status on first and then signals the end. The callbacks stay installed
  // after it, as the next report still reaches status_cb.
  report(0x1015, 3, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"status 3,1", "ended"}));
  g_calls.clear();
  report(0x1015, 4, 8);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"status 4,8"}));
  // A single entry shows that the normal end above raised no error. State 8 is reported and
  // execution goes on, while the unknown state 5 and the unknown id 0x1017 each raise a blocking
  // error with its own code.
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], (std::pair<std::uint8_t, std::uint32_t>{DIN_NON_BLOCKING_ERROR, 0x19150400}));
  report(0x1015, 4, 5);
  EXPECT_TRUE(probe_.Blocking(0x19150401));
  report(0x1017, 0, 0);
  EXPECT_TRUE(probe_.Blocking(0x19150402));
}

TEST_F(DspMidi, PlaybackRunsThroughTheModelUntilTheStopIsReported) {
  DSP21_0StartMidiplayback(&kParam, status_cb, start_cnf, stop_ind);
  flush();  // the deferred start and its download go out with the next flush
  EXPECT_EQ(g_calls, (std::vector<std::string>{"start"}));
  flush();
  // The model reports every 200 ms, so 450 ms spans at least one report. Results reach the
  // callbacks only when DSP0_4ResultTreatment runs, hence the explicit call after the wait.
  board::the_board().events.run_until(board::the_board().events.now() + board::from_ms(450));
  DSP0_4ResultTreatment();
  EXPECT_TRUE(board::dsp_board().midi_running());
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1], "status 1,0");
  DSP21_2PauseMidiPlayback(pause_cnf);
  flush();
  // A pause is confirmed by the next periodic report, so the wait must be longer than 200 ms. The
  // stop below needs no such wait: a frame is enough.
  board::the_board().events.run_until(board::the_board().events.now() + board::from_ms(250));
  DSP0_4ResultTreatment();
  EXPECT_EQ(g_calls.back(), "paused");
  DSP21_1StopMidiPlayback(stop_cnf);
  flush();
  board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
  EXPECT_EQ(g_calls.back(), "stopped");
  EXPECT_FALSE(board::dsp_board().midi_running());
}

// A Standard MIDI File of one note (A4, half a second at the default tempo).
const std::uint8_t kOneNote[] = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,   0, 1,
                                 0,    96,   'M',  'T',  'r',  'k',  0,    0,    0,    12,  0, 0x90,
                                 0x45, 0x64, 0x60, 0x80, 0x45, 0x40, 0x00, 0xFF, 0x2F, 0x00};

std::optional<std::vector<std::int16_t>> Synthesize(const std::vector<std::uint8_t>& bytes) {
  midi::Rendering r = midi::render_smf(bytes, midi::AudioRate);
  // A file the parser rejects and a synthesizer that could not run both give an empty optional,
  // which the model takes as nothing to play.
  if (r.error != midi::SmfError::kOk || !r.failure.empty()) return std::nullopt;
  return r.samples;
}

// The model renders the handed-over buffer once through the synthesizer at the start and plays
// 200 ms of it with each status report, on the output the amplifier selects; the samples are
// the synthesizer's own. A buffer the synthesizer refuses plays nothing, the reports go on.
TEST_F(DspMidi, TheModelPlaysTheBufferThroughTheSynthesizer) {
  const std::vector<std::uint8_t> file(std::begin(kOneNote), std::end(kOneNote));
  const midi::Rendering want = midi::render_smf(file, midi::AudioRate);
  // The failure is looked at before the parse result, so a machine without the synthesizer skips
  // the test instead of failing it.
  if (!want.failure.empty()) SKIP_WITHOUT_PEER_TOOL("no synthesizer: " << want.failure);
  ASSERT_EQ(want.error, midi::SmfError::kOk);
  ASSERT_GT(want.samples.size(), 3200u);
  // Same size as the MIDI file but with another signature, the rest filled with zeros, so the
  // content alone makes the difference between the two passes.
  const std::uint8_t not_midi[sizeof kOneNote] = {'R', 'I', 'F', 'F'};
  for (const std::uint8_t* buffer : {kOneNote, not_midi}) {
    // The second pass needs a fresh board, driver and mark, which the framework sets up just once
    // per test.
    SetUp();
    board::the_board().audio.clear();
    board::set_midi_renderer(Synthesize);
    const t_dsp_AudioMidi_Param p = {hw_dsp_bind(buffer, sizeof kOneNote), sizeof kOneNote, 0x00ABCDEF, 0x0180};
    DSP21_0StartMidiplayback(&p, status_cb, start_cnf, stop_ind);
    flush();
    flush();
    // 650 ms holds three report periods of 200 ms. At 1600 samples a period that makes the 4800
    // samples asked for below.
    board::the_board().events.run_until(board::the_board().events.now() + board::from_ms(650));
    DSP0_4ResultTreatment();
    EXPECT_TRUE(board::dsp_board().midi_running());
    EXPECT_GE(board::dsp_board().midi_reports(), 3u);
    const auto& out = board::the_board().audio;
    const std::vector<std::int16_t>& pcm = out.pcm(out.route());
    if (buffer == not_midi) {
      EXPECT_TRUE(pcm.empty());
    } else {
      ASSERT_GE(pcm.size(), 3u * 1600u);
      // std::equal reads as many samples from the reference as pcm holds, so the reference must be
      // at least as long.
      ASSERT_LE(pcm.size(), want.samples.size());
      EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), want.samples.begin()));
    }
    DSP21_1StopMidiPlayback(stop_cnf);
    flush();
    // pcm is a reference to the live output, so its size is taken after the stop has gone out. The
    // 450 ms that follow cover two report periods, enough for a playback still running to add
    // samples.
    const std::size_t played = pcm.size();
    board::the_board().events.run_until(board::the_board().events.now() + board::from_ms(450));
    EXPECT_EQ(out.pcm(out.route()).size(), played);  // nothing after the stop
    // The renderer is set on the board module, not in the fixture, so it would stay in place for
    // later tests.
    board::set_midi_renderer(nullptr);
  }
}

}  // namespace
