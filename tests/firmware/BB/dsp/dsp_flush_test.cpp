// The end-of-frame flush's deferred work: the feature call kept away from a
// packet channel's start, the packet-channel timer, the transceiver frames
// after a deep sleep, the delayed LLC release, the GPRS ramp table of the PA
// driver, and the codec's start words handed over by the first flush.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hfd2bb.h"
#include "error_probe.h"
#include "hw.h"
#include "l1a.h"
#include "pa.h"
#include "rf.h"
#include "rtkgener.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }

// Runs the board's events up to n frame lengths past the present time, which gives the DSP model
// time to act on the words a flush handed over.
void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

void no_handler(std::uint8_t) {}

// feature_call counts its calls and keeps the pointer it was given, so a test can check both that
// it ran once and that the saved parameter reached it unchanged.
int g_calls = 0;
const st_dsp_DwlDSP* g_arg = nullptr;
void feature_call(const st_dsp_DwlDSP* p) {
  ++g_calls;
  g_arg = p;
}

// The driver keeps its state in globals. SetUp clears what the tests observe, and TearDown puts
// back what they set, so that no pending request, timer or delay runs on into the next test.
class DspFlush : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = no_handler;
    g_calls = 0;
    g_arg = nullptr;
  }
  // Starts the DSP, sends the first flush, lets one frame pass and takes the results, so that a
  // test's own DSP0_3Send is not mixed with the start's words. A failed ASSERT here leaves boot
  // only, not the calling test.
  void boot() {
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
  }
  void TearDown() override {
    v_dsp_FlagRequest = 0;
    p_dsp_downloaded_feature_called = nullptr;
    v_dsp_NextPdtchExecTime = 0xFFFF;
    v_dsp_PdtchExecTimer = 0;
    v_dpw_StopSleepExit = 0;
    v_dsp_LlcSemProduce = 0;
  }
  ErrorProbe probe_;
};

// One distance between the current frame number and the packet channel's start. codec_wait is the
// value expected in v_bai_nb_wait_frame after the first flush: 7 where the call is put off, 0
// where it is made at once.
struct DeferCase {
  const char* name;
  std::uint16_t now, pdtch;
  int call_flush;  // the flush (counted from 1) that makes the call
  std::uint8_t codec_wait;
};
class DspFeatureCall : public DspFlush, public ::testing::WithParamInterface<DeferCase> {};

TEST_P(DspFeatureCall, WaitsFiveFramesMoreNearAPacketChannelStart) {
  boot();
  t_dsp_Time t{0, 0, GetParam().now};
  DSP0_1CtxTime(&t);
  // The address of t serves only as a recognisable value; feature_call stores it and reads nothing
  // through it.
  const st_dsp_DwlDSP* arg = reinterpret_cast<const st_dsp_DwlDSP*>(&t);
  p_dsp_downloaded_feature_called = feature_call;
  p_dsp_saved_downloaded_feature_params = arg;
  v_dsp_FlagRequest = 1;
  v_dsp_NextPdtchExecTime = GetParam().pdtch;
  v_bai_nb_wait_frame = 0;
  int made_in = 0;
  // Eight flushes leave room beyond the latest expected one, the sixth. The loop stops at the
  // first flush with a call, and made_in stays 0 if none comes.
  for (int f = 1; f <= 8 && made_in == 0; ++f) {
    DSP0_3Send();
    if (f == 1) {
      // The start time is forgotten by the first flush in each case, whether the call was made or
      // put off.
      EXPECT_EQ(v_dsp_NextPdtchExecTime, 0xFFFF);
      EXPECT_EQ(v_bai_nb_wait_frame, GetParam().codec_wait);
    }
    if (g_calls != 0) made_in = f;
  }
  EXPECT_EQ(made_in, GetParam().call_flush);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_arg, arg);
  // Ends the driver's use of t, which lives only as long as this test body.
  DSP0_1CtxTime(nullptr);
}

// Two frames either way put the call off; three do not. Frame numbers wrap at 42432, so from 42431
// to 0 is one frame and from 42431 to 2 is three, although the plain differences are large.
INSTANTIATE_TEST_SUITE_P(Distance, DspFeatureCall,
                         ::testing::Values(DeferCase{"noPacketChannel", 100, 0xFFFF, 1, 0},
                                           DeferCase{"twoFramesAhead", 100, 102, 6, 7},
                                           DeferCase{"threeFramesAhead", 100, 103, 1, 0},
                                           DeferCase{"twoFramesBehind", 100, 98, 6, 7},
                                           DeferCase{"oneAheadAcrossTheWrap", 42431, 0, 6, 7},
                                           DeferCase{"threeAheadAcrossTheWrap", 42431, 2, 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// From 2 the timer needs two flushes: the first leaves the start time at 500, the second brings
// the timer to 0 and the time to 0xFFFF, the value for no packet channel.
TEST_F(DspFlush, PacketChannelStartIsForgottenWhenItsTimerRunsOut) {
  boot();
  v_dsp_NextPdtchExecTime = 500;
  v_dsp_PdtchExecTimer = 2;
  DSP0_3Send();
  EXPECT_EQ(v_dsp_NextPdtchExecTime, 500);
  DSP0_3Send();
  EXPECT_EQ(v_dsp_NextPdtchExecTime, 0xFFFF);
  EXPECT_EQ(v_dsp_PdtchExecTimer, 0);
}

TEST_F(DspFlush, AfterADeepSleepTheTransceiverFramesGoOutAtOnce) {
  boot();
  v_dsp_RFinit_frames = 0;  // the start's own programming frames are not looked at here
  t_hee_TransceiverParam& tp = s_hee_EepromBaseBand.s_TransceiverParam;
  tp.v_rf_DcxoCdac = 0x55;
  tp.v_rf_Config05h.set(0x1FFF);
  tp.v_rf_Config08h = 0x0A;
  v_dpw_StopSleepExit = 1;
  // boot may already have sent frames, so the checks count from here.
  const std::size_t before = model().transceiver_frames().size();
  DSP0_3Send();
  const auto& f = model().transceiver_frames();
  ASSERT_EQ(f.size() - before, 4u);
  EXPECT_EQ(f[before + 0], 0x04604004u);
  EXPECT_EQ(f[before + 1], 0x04604003u | 0x55u << 6);
  // The 13-bit setting is split: its low seven bits go to bits 7 to 13 and its upper six, 0x1F80,
  // to bits 15 to 20, which leaves bit 14 clear. All ones in the setting make a misplaced part
  // visible.
  EXPECT_EQ(f[before + 2], 0x04600005u | 0x7Fu << 7 | 0x1F80u << 8);
  EXPECT_EQ(f[before + 3], 0x04620008u | 0xAu << 11);
  EXPECT_EQ(v_dsp_JobId & 0xFF, 0xA7);
  EXPECT_EQ(v_dpw_StopSleepExit, 0);
  // The request works once: with v_dpw_StopSleepExit cleared, a second flush adds no transceiver
  // frame.
  DSP0_3Send();
  EXPECT_EQ(model().transceiver_frames().size() - before, 4u);
  // tp refers to the global EEPROM record, so the test values have to be cleared for the tests
  // that follow.
  tp = {};
}

TEST_F(DspFlush, LlcSemaphoreIsReleasedWhenTheDelayReachesOne) {
  boot();
  RtkInitSem(DSP_SEM_LLC_CS, 0, 1);  // the job's semaphore without a token, whatever ran before
  // The count goes 4, 3, 2 and then straight to 0, because the flush that reaches 1 also clears
  // it. A 1 is not seen between flushes.
  v_dsp_LlcSemProduce = 4;
  DSP0_3Send();
  EXPECT_EQ(v_dsp_LlcSemProduce, 3);
  DSP0_3Send();
  EXPECT_EQ(v_dsp_LlcSemProduce, 2);
  DSP0_3Send();  // 1: released, then cleared
  EXPECT_EQ(v_dsp_LlcSemProduce, 0);
}

TEST_F(DspFlush, GprsRampPairNamesThePaDriversCurrentTable) {
  boot();
  v_dsp_PdchDes.Mode = 1;
  // The numbering runs against the names: array 0 stands for a_pa_PowerRamp_Control2 and array 1
  // for a_pa_PowerRamp_Control.
  for (std::uint8_t array : {0, 1}) {
    v_dsp_CurrentPowerArray = array;
    v_dsp_NewGprsFrame = 3;
    DSP0_3Send();
    const Words& w = model().handed_over().back().words;
    ASSERT_GE(w.size(), 11u);
    const void* table = array == 0 ? static_cast<const void*>(a_pa_PowerRamp_Control2)
                                   : static_cast<const void*>(a_pa_PowerRamp_Control);
    // hw_dsp_bind takes a length in bytes, hence twice the word count, while fetch takes words.
    // The flush carries the address as high word, then low word.
    const std::uint32_t a = hw_dsp_bind(table, PA_RAMP_WORDS * 2);
    EXPECT_EQ(w[3], a >> 16);
    EXPECT_EQ(w[4], a & 0xFFFF);
    EXPECT_TRUE(model().fetch(a, PA_RAMP_WORDS)) << "the DSP reads the whole table";
  }
  v_dsp_PdchDes.Mode = 0;
  v_dsp_NewGprsFrame = 0;
  v_dsp_CurrentPowerArray = 0;
}

TEST_F(DspFlush, CodecStartWordsGoOutWithTheFirstFlush) {
  // boot is not used here, because its flush would already have sent the words this test looks
  // for.
  DSP7_0InitAll(0);
  ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
  // Without this check an empty buffer would match the start of any serial hand-over and the
  // search would prove nothing.
  ASSERT_GT(p_dsp_SciBuffPtr, a_dsp_SciBuffer) << "the codec's registers are in the serial-control buffer";
  const Words held(a_dsp_SciBuffer, p_dsp_SciBuffPtr);
  DSP0_3Send();
  bool found = false;
  for (const auto& h : model().handed_over())
    if (h.serial && h.words.size() >= held.size() && Words(h.words.begin(), h.words.begin() + held.size()) == held)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(held[0] >> 8, 0x02) << "a serial-control record";
  // The start leaves the ramps null and the single-burst power at 5.
  EXPECT_EQ(v_pa_TxPower, 5);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a_pa_Ramp[i], 0x80);
    EXPECT_EQ(a_pa_OldRamp[i], 0x80);
  }
}

TEST_F(DspFlush, AudioPathIsSwitchedOffWhenItsClosingDelayRunsOut) {
  boot();
  v_bai_save_AudioRequested = 2;  // uplink
  // A delay of 2 lets the first flush pass without serial words, sends them in the second and
  // leaves nothing for the third.
  v_bai_AudioClosingRequest = 2;
  std::vector<bool> serial;
  for (int f = 0; f < 3; ++f) {
    const std::size_t n = model().handed_over().size();
    DSP0_3Send();
    bool any = false;
    // Only the hand-overs added by this flush, from index n on, are looked at.
    for (std::size_t i = n; i < model().handed_over().size(); ++i) any = any || model().handed_over()[i].serial;
    serial.push_back(any);
  }
  EXPECT_EQ(serial, (std::vector<bool>{false, true, false})) << "the codec's switch-off words in the second flush";
  EXPECT_EQ(v_bai_AudioClosingRequest, 0);
}

}  // namespace
