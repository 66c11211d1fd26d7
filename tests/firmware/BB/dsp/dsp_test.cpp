// The DSP driver against the board's DSP: start-up, the per-frame flush, the
// result interrupt's reading, the direct orders, the exchange log and the
// post-mortem dump. The driver runs on the test thread; blocking reports are
// recorded by the error probe and return, so each case sees its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hfd2bb.h"
#include "error_probe.h"
#include "hw.h"
#include "l1a.h"
#include "hw_dspjob.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }

// Runs simulated time to the next time the frame phase reads `phase`.
void run_to_phase(std::uint16_t phase) {
  // Time is moved forwards only. The frame has 20000 timer steps, and adding 20000 before
  // subtracting keeps the unsigned difference from going below zero: from phase 19000 to 1859 it
  // is 2859 steps. If the phase already matches, no time passes.
  auto& ev = board::the_board().events;
  std::uint16_t now = model().frame_phase();
  std::uint32_t steps = (phase + 20000u - now) % 20000u;
  if (steps == 0) return;
  // One timer step lasts three cycles of the board's clock.
  ev.run_until(ev.now() + 3ull * steps);
}

void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

// The vector must hold at least n words, or the first iterator would lie before its beginning.
Words tail(const Words& w, std::size_t n) { return Words(w.end() - static_cast<std::ptrdiff_t>(n), w.end()); }

// The queue numbers add up over all calls, which lets a test check how often and in what order the
// handler ran, while g_record keeps the last result alone. Both are globals because the driver
// takes a plain function pointer.
std::vector<std::uint8_t> g_queues;
Words g_record;
void record_handler(std::uint8_t q) {
  g_queues.push_back(q);
  // The whole record is copied, including words past the end of a short result, so tests compare
  // the leading words they sent.
  g_record.assign(a_Dsp_JobResult[q].words, a_Dsp_JobResult[q].words + DSP_RESULT_WORDS);
}

// SetUp leaves the DSP unstarted, so that a test can first change the answers the model will give.
// Most tests call boot() to reach the normal running state with no results waiting.
class DspDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    g_queues.clear();
    g_record.clear();
    p_din_AddressDspResultInt = record_handler;
  }
  // A full start, its first flush and the version acknowledgement of the next frame.
  void boot() {
    DSP7_0InitAll(0);
    // A failed ASSERT in a helper returns from boot() alone and the calling test goes on, so
    // failures reported further down may only be a consequence of this one.
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    // The version reply is read here, not in the start itself. Reading it clears v_dsp_First_Time
    // and leaves the port empty, so later counts of pending words begin at zero.
    DSP0_4ResultTreatment();
    ASSERT_FALSE(v_dsp_First_Time);
    ASSERT_EQ(model().pending_words(), 0u);
    // The start's transceiver programming (serial records in the next 24
    // flushes) is the RF driver's and tested there; these tests look at the
    // flush's own serial records.
    v_dsp_RFinit_frames = 0;
  }
  ErrorProbe probe_;
};

TEST_F(DspDriver, FullStartRunsTheFirmwareWithTheFeatureSetAndTheVersionChecked) {
  boot();
  EXPECT_FALSE(probe_.Reported());
  EXPECT_TRUE(model().feature_loaded());
  EXPECT_EQ(v_dsp_fwm_version, 0x0C05);
  // The first command buffer starts with the receive direction muted, the
  // table write and the version read.
  ASSERT_FALSE(model().handed_over().empty());
  const Words& first = model().handed_over().back().words;
  ASSERT_GE(first.size(), 20u);
  // The records are cut at fixed positions: words 0 to 6 mute, 7 to 13 write the table and 14
  // begins the version read. The job ids depend on a counter, so their fixed low byte is checked
  // first and the word is then zeroed for the comparison.
  Words mute(first.begin(), first.begin() + 7);
  EXPECT_EQ(mute[1] & 0xFF, 0xA7);
  mute[1] = 0;
  EXPECT_EQ(mute, (Words{0x0107, 0, 0x00BC, 0xB44B, 0x0008, 0x0001, 0x8000}));
  EXPECT_EQ(first[8] & 0xFF, 0x07);  // the job counter | 0x07
  Words table(first.begin() + 7, first.begin() + 14);
  table[1] = 0;
  EXPECT_EQ(table, (Words{0x0107, 0, 0x00BC, 0xB123, 0x0000, 0x0001, 0x0259}));
  EXPECT_EQ(first[14], 0x0106);
  // 0x2101 closes a command buffer, and an empty frame consists of this word alone.
  EXPECT_EQ(first.back(), 0x2101);
  // The standard table carries the four parameter words; the download record keeps them.
  EXPECT_EQ(v_dsp_download_param_lenght, 4);
  // The parameters are written both into the table itself, here from index 56, and into a separate
  // record that survives the download.
  EXPECT_EQ(smem_cv5tmtab[56], a_dsp_download_parameters[0]);
}

struct BootCase {
  board::Dsp::Answer answer;
  std::uint32_t code;
};
class DspBootAnswer : public DspDriver, public ::testing::WithParamInterface<BootCase> {};

// Flipping one bit in one answer of the start dialogue must stop the start at that step. The code
// tells which answer was wrong, except that two of the start messages share 0x19070007.
TEST_P(DspBootAnswer, EachWrongAnswerStopsTheStartWithItsCode) {
  model().answers[GetParam().answer] ^= 0x0100;
  DSP7_0InitAll(0);
  EXPECT_TRUE(probe_.Blocking(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DspBootAnswer,
    ::testing::Values(BootCase{board::Dsp::kRomPing1, 0x1907000B}, BootCase{board::Dsp::kRomPing2, 0x1907000C},
                      BootCase{board::Dsp::kLoaderStart1, 0x1907000F}, BootCase{board::Dsp::kLoaderStart2, 0x19070010},
                      BootCase{board::Dsp::kFirmwareDone1, 0x19070011},
                      BootCase{board::Dsp::kFirmwareDone2, 0x19070012}, BootCase{board::Dsp::kRomPing3, 0x19070006},
                      BootCase{board::Dsp::kStartMsg1, 0x19070007}, BootCase{board::Dsp::kStartMsg3, 0x19070007}));

// The start itself does not see this fault. The version read travels with the first flush and its
// answer is checked when the results are read a frame later, so the whole sequence of boot() is
// needed, without its assertions.
TEST_F(DspDriver, WrongFirmwareVersionIsBlocking) {
  model().answers[board::Dsp::kVersion] = 0x0C04;
  DSP7_0InitAll(0);
  DSP0_3Send();
  run_frames(1);
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(0x190004FD));
}

// Mode 2 resets driver variables only. The word count and the log position are compared before and
// after, and v_dsp_CondRach is set to 2 so that its return to 0 proves that the call did
// something.
TEST_F(DspDriver, SoftStartTouchesNeitherTheDspNorTheLog) {
  boot();
  const std::size_t words = model().received().size();
  std::uint16_t* pos = p_TRA_BuffPtr;
  v_dsp_CondRach = 2;
  DSP7_0InitAll(2);
  EXPECT_EQ(model().received().size(), words);
  EXPECT_EQ(p_TRA_BuffPtr, pos);
  EXPECT_EQ(v_dsp_CondRach, 0);
}

TEST_F(DspDriver, EmptyFrameHandsOverTheEndMarkerOnlyByTheCommandDescriptor) {
  boot();
  const std::size_t before = model().received().size();
  DSP0_3Send();
  EXPECT_EQ(model().handed_over().back().words, Words{0x2101});
  EXPECT_FALSE(model().handed_over().back().serial);
  const Words& rx = model().received();
  // A descriptor is five words: its own length, two fixed words and the address of the buffer as
  // two words. A difference of exactly five therefore rules out a second descriptor for the serial
  // buffer.
  ASSERT_EQ(rx.size() - before, 5u);  // no serial-control descriptor
  Words d = tail(rx, 5);
  EXPECT_EQ(Words(d.begin(), d.begin() + 3), (Words{0x0005, 0x0006, 0x0008}));
}

// A count of 4 gives one quiet flush, three flushes with the ramp pair and then quiet again. A
// pair is a 6-word and a 4-word record under the same job id, 11 words with the end marker. Any
// other content fails at once, so a half-written pair cannot pass as a quiet frame.
TEST_F(DspDriver, GprsRampCountdownThenThreePairs) {
  boot();
  v_dsp_PdchDes.Mode = 1;
  v_dsp_NewGprsFrame = 4;
  std::vector<bool> ramps;
  for (int f = 0; f < 5; ++f) {
    DSP0_3Send();
    const Words& w = model().handed_over().back().words;
    bool ramp = w.size() == 11 && w[0] == 0x3106 && w[2] == 0x8004 && w[5] == 0x0200 && w[6] == 0x3104 &&
                w[8] == 0x8008 && w[9] == 0xF8BA && w[10] == 0x2101 && w[1] == w[7];
    EXPECT_TRUE(ramp || w == Words{0x2101}) << "frame " << f;
    ramps.push_back(ramp);
  }
  EXPECT_EQ(ramps, (std::vector<bool>{false, true, true, true, false}));
}

TEST_F(DspDriver, BurstRampAtHeadPlusFourIsHandedOverInFront) {
  boot();
  // The ramp is placed by hand in the half of the command buffer that the next flush will send.
  // The flush has to begin at head + 4 when a ramp waits there, and v_dsp_NewRampSent holds its
  // length, 6 words.
  std::uint16_t* h = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
  const Words ramp{0x3106, 0x1207, 0x8004, 0x0000, 0x0000, 0x0000};
  // The ramp table address: a buffer the DSP can reach.
  std::uint32_t a = hw_dsp_bind(a_dsp_Temp_Store, sizeof a_dsp_Temp_Store);
  Words r = ramp;
  r[3] = static_cast<std::uint16_t>(a >> 16);
  r[4] = static_cast<std::uint16_t>(a);
  std::copy(r.begin(), r.end(), h + 4);
  v_dsp_NewRampSent = 6;
  DSP0_3Send();
  Words want = r;
  want.push_back(0x2101);
  EXPECT_EQ(model().handed_over().back().words, want);
  EXPECT_FALSE(probe_.Reported());
}

struct AdcCase {
  std::uint8_t mode;
  bool sent;
};
class DspAdcMode : public DspDriver, public ::testing::WithParamInterface<AdcCase> {};

// The waiting channels are packed three bits each with the first in the lowest bits, so 3 | 5 << 3
// is 0x2B. The requester word is the channel plus one, and the reply is assigned by it later. In
// the modes that do not allow conversions the queue count must stay at 2, so nothing is lost.
TEST_P(DspAdcMode, ChannelsThreeAndFiveGoOutWithRequesterWordsFourAndSix) {
  boot();
  v_l1a_Mode = GetParam().mode;
  v_dsp_waitframe = 0;
  v_bai_ADC_nb2send = 2;
  v_bai_ADC_fifo2send = 3u | 5u << 3;
  std::vector<Words> serial;
  for (int f = 0; f < 2; ++f) {
    // One flush can make more than one hand-over, so the position is taken before it and all newer
    // entries are searched for serial ones.
    std::size_t n = model().handed_over().size();
    DSP0_3Send();
    for (std::size_t i = n; i < model().handed_over().size(); ++i)
      if (model().handed_over()[i].serial) serial.push_back(model().handed_over()[i].words);
  }
  if (!GetParam().sent) {
    EXPECT_TRUE(serial.empty());
    EXPECT_EQ(v_bai_ADC_nb2send, 2);
    return;
  }
  ASSERT_EQ(serial.size(), 2u);
  EXPECT_EQ(serial[0], (Words{0x0208, 4, 6, 0x8002, 0x0CA0, 0x9009, 0x0EA0, 0x0009}));
  EXPECT_EQ(serial[1], (Words{0x0208, 6, 6, 0x8002, 0x0CA0, 0xB009, 0x0EA0, 0x0009}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DspAdcMode,
                         ::testing::Values(AdcCase{0, true}, AdcCase{1, true}, AdcCase{2, true}, AdcCase{5, true},
                                           AdcCase{3, false}, AdcCase{4, false}, AdcCase{6, false}, AdcCase{7, false}));

// Four words wait for the codec. While a frequency search runs they must be held back, and the
// first flush after it sends them behind a 4-word header: length 8, the job id, 6, and 2 for the
// number of two-word frames. The flush then empties the table and sets a wait of two frames.
TEST_F(DspDriver, DeferredCodecWordsWaitForTheFrequencySearchToEnd) {
  boot();
  v_bai_nb_sci_later = 4;
  v_bai_nb_wait_frame = 0;
  const Words frames{0x0460, 0x1234, 0x0460, 0x5678};
  std::copy(frames.begin(), frames.end(), a_bai_later_tab);
  v_dsp_SearchFch = true;
  std::size_t n = model().handed_over().size();
  DSP0_3Send();
  DSP0_3Send();
  for (std::size_t i = n; i < model().handed_over().size(); ++i) EXPECT_FALSE(model().handed_over()[i].serial);
  v_dsp_SearchFch = false;
  DSP0_3Send();
  const auto& h = model().handed_over();
  // Searched from the end, because the command buffer and the serial buffer are separate entries
  // and their order is not assumed.
  auto serial = std::find_if(h.rbegin(), h.rend(), [](const board::Dsp::HandOver& o) { return o.serial; });
  ASSERT_NE(serial, h.rend());
  Words want{0x0208, v_dsp_JobId, 6, 2};
  want.insert(want.end(), frames.begin(), frames.end());
  EXPECT_EQ(serial->words, want);
  EXPECT_EQ(v_bai_nb_sci_later, 0);
  EXPECT_EQ(v_bai_nb_wait_frame, 2);
  EXPECT_EQ(a_bai_later_tab[0], 0);
}

std::uint16_t g_adc = 0;
void adc_result(std::uint16_t v) { g_adc = v; }

TEST_F(DspDriver, AdcReplyOfRequesterFourIsChannelThreeForItsOwner) {
  boot();
  g_adc = 0;
  p_BAI_ADC_RESULT = adc_result;
  // The state has one bit for each conversion under way, at the channel number plus 5, so channel
  // 3 is bit 8. The reply clears it, which is why it is set again in each pass.
  v_bai_ADCState = 1u << (3 + 5);
  for (std::uint16_t sel = 5; sel <= 9; ++sel) {
    v_bai_ADCState = 1u << (3 + 5);
    // The value sits above a selector nibble and a closing nibble of 9. With selector 5 the 32-bit
    // word is 0x00ABCD59, sent as 0x00AB and 0xCD59. Selectors 5 to 9 must all be accepted and
    // give the same 0xABCD.
    std::uint32_t v = 0x00ABCDu << 8 | sel << 4 | 9;
    model().send({0x8204, 4, static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v)});
    DSP0_4ResultTreatment();
    EXPECT_EQ(v_bai_SciCode, 3);
    EXPECT_EQ(g_adc, 0xABCD) << "selector " << sel;
    EXPECT_EQ(v_bai_ADCState, 0u);
    g_adc = 0;
  }
  // The owner's callback is a global pointer, taken back so that a later test does not call into
  // this one.
  p_BAI_ADC_RESULT = nullptr;
}

// The job's end message has to stop the count, clear feature bit 17 and release the sleep hold
// together. The 25 flushes afterwards go past the nineteenth, where an unstopped watchdog would
// report.
TEST_F(DspDriver, LlcJobEndStopsTheWatchdogAndAllowsSleep) {
  boot();
  v_dsp_LlcTiming = 20;
  v_dsp_DSPFeaturesConfig |= 1u << 17;
  v_dpw_SleepBitField |= 0x800000u;
  DSP0_3Send();
  model().send({0xC004, 0x0000, 0x100C, 0x0000});
  DSP0_4ResultTreatment();
  EXPECT_EQ(v_dsp_LlcTiming, 0);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & (1u << 17), 0u);
  EXPECT_EQ(v_dpw_SleepBitField & 0x800000u, 0u);
  for (int f = 0; f < 25; ++f) DSP0_3Send();
  EXPECT_FALSE(probe_.Reported());
}

// From a start value of 20 the watchdog stays silent for 18 flushes and reports in the next one,
// so both sides of the limit are checked.
TEST_F(DspDriver, LlcWatchdogReportsInTheNineteenthFlush) {
  boot();
  v_dsp_LlcTiming = 20;
  for (int f = 0; f < 18; ++f) DSP0_3Send();
  EXPECT_FALSE(probe_.Reported());
  DSP0_3Send();
  EXPECT_TRUE(probe_.Blocking(0x19000309));
}

TEST_F(DspDriver, SerialReplyFromAnotherDeviceIsBlocking) {
  boot();
  // The reply has the form of a conversion result, but its last nibble is 8 where the accepted
  // replies end in 9.
  model().send({0x8204, 4, 0x0000, 0x0158});
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(0x190004FF));
}

// The low nibble of the second word names the queue, and bits 6 and 5 tell a part from a final
// message: 0x22 is a part for queue 2 and 0x02 the final. The parts are joined into one record and
// the handler runs once, after the final one.
TEST_F(DspDriver, PartialSixAndFinalFourReachTheHandlerAsTenWords) {
  boot();
  const std::uint8_t q = 2;
  model().send({0x8109, static_cast<std::uint16_t>(0x0520 | q), 0x4444, 1, 2, 3, 4, 5, 6});
  model().send({0x8107, static_cast<std::uint16_t>(0x0500 | q), HW_DSPJOB_SCH_RECEIVE, 7, 8, 9, 10});
  DSP0_4ResultTreatment();
  ASSERT_EQ(g_queues, std::vector<std::uint8_t>{q});
  EXPECT_EQ(Words(g_record.begin(), g_record.begin() + 10), (Words{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The job kind comes from the final message; the 0x4444 of the part is not kept. The write
  // position also has to be back at the start of the record, or the next result would be appended
  // to this one.
  EXPECT_EQ(a_Dsp_ProcId[q], HW_DSPJOB_SCH_RECEIVE);
  EXPECT_EQ(a_dsp_PtrJobResult[q], a_Dsp_JobResult[q].words);
}

TEST_F(DspDriver, ResultArrivingInsideTheFlushWaitsForTheResultInterrupt) {
  boot();
  // The hook fires at the next read of the status register, so the DSP posts its result while the
  // flush is already talking to the port. The flush must leave those five words alone and still
  // hand over its buffer.
  model().hook_at_status_read = model().status_reads() + 1;
  model().status_hook = [] { model().send({0x8105, 0x0303, HW_DSPJOB_SCH_RECEIVE, 11, 12}); };
  DSP0_3Send();
  EXPECT_EQ(model().pending_words(), 5u);
  EXPECT_EQ(model().handed_over().back().words, Words{0x2101});
  DSP0_4ResultTreatment();
  ASSERT_EQ(g_queues, std::vector<std::uint8_t>{3});
  EXPECT_EQ(Words(g_record.begin(), g_record.begin() + 2), (Words{11, 12}));
  EXPECT_FALSE(probe_.Reported());
}

// The band is a single bit that selects the step: 1 and 2 use the GSM step, 4 the DCS, 8 the PCS
// and 16 the GSM 850 step.
struct FoiCase {
  std::int16_t foi;
  std::uint8_t band;
  std::int32_t correction;
};
class DspFoi : public DspDriver, public ::testing::WithParamInterface<FoiCase> {};

// Steps 1,000 (GSM), 2,000 (DCS), 3,000 (PCS), 4,000 (GSM 850): the correction is
// ceil(|Foi| x step / 65536) with the sign of Foi.
TEST_P(DspFoi, CorrectionIsTheCeilingWithTheSignOfTheEstimate) {
  auto& gen = s_hee_EepromBaseBand.s_Generic;
  gen.v_bai_FoiStep_GSM.set(1000);
  gen.v_bai_FoiStep_DCS.set(2000);
  gen.v_bai_FoiStep_PCS.set(3000);
  gen.v_bai_FoiStep_GSM850.set(4000);
  v_dsp_CAFC_value = 100;
  v_dpw_SumDeltaFoi = 0;
  const t_dsp_CtrlAdjustFoi f{GetParam().foi, GetParam().band};
  DSP7_4CtrlAdjustFoi(&f);
  // The correction is added to the value already there, so the test begins at 100. The sum kept
  // for the sleep code takes the raw estimate, not the scaled correction.
  EXPECT_EQ(v_dsp_CAFC_value, 100 + GetParam().correction);
  EXPECT_EQ(v_dpw_SumDeltaFoi, GetParam().foi);
}

INSTANTIATE_TEST_SUITE_P(Steps, DspFoi,
                         ::testing::Values(FoiCase{0, 2, 0}, FoiCase{1, 1, 1}, FoiCase{-1, 1, -1},
                                           FoiCase{65, 2, 1},                          // 65,000 / 65,536 -> 1
                                           FoiCase{66, 2, 2},                          // 66,000 / 65,536 -> 2
                                           FoiCase{-66, 2, -2}, FoiCase{1000, 4, 31},  // 2,000,000 / 65,536 = 30.5
                                           FoiCase{-1000, 8, -46},                     // 3,000,000 / 65,536 = 45.8
                                           FoiCase{32767, 16, 2000}));                 // 131,068,000 / 65,536 = 1999.9

// 3 combines two band bits and so selects no step. The report must come before the correction is
// applied.
TEST_F(DspDriver, FoiOfAnUnknownBandIsBlockingAndChangesNothing) {
  v_dsp_CAFC_value = 7;
  const t_dsp_CtrlAdjustFoi f{100, 3};
  DSP7_4CtrlAdjustFoi(&f);
  EXPECT_TRUE(probe_.Blocking(0x19070401));
  EXPECT_EQ(v_dsp_CAFC_value, 7);
}

// Download tables: header H = L << 8 | M << 2 | address bit | together bit.
struct DwlCase {
  const char* name;
  Words table;
  Words params;
  std::uint8_t param_words;
  std::uint16_t list_len;  // 0: no list command
  Words start_head;        // the start command's first word and its arguments after the job id, or none
};
class DspDownload : public DspDriver, public ::testing::WithParamInterface<DwlCase> {};

// Queues the commands for a small hand-made table and compares them with what its header asks for:
// first the list command of 10 words, if there is anything to list, then the start command if the
// table has extra words. The flush at the end lets the DSP model run them.
TEST_P(DspDownload, QueuesTheListAndStartCommandsOfItsTable) {
  boot();
  // Static, because the queued commands refer to this table by address and the DSP reads it during
  // the later flush. All cases share the array, so it is zeroed before each use.
  static std::uint16_t tab[64];
  static const std::uint16_t feature[4] = {board::Dsp::kIdFeature, 1, 2, 3};
  std::fill(std::begin(tab), std::end(tab), 0);
  std::copy(GetParam().table.begin(), GetParam().table.end(), tab);
  const t_dsp_DwlDSP d{tab, feature, GetParam().params.data(), static_cast<std::uint16_t>(GetParam().table.size()), 4};
  std::uint16_t* before = p_dsp_TxBuffPtr;
  DSP7_7DwlDSPModule(&d);
  EXPECT_TRUE(v_dsp_download);
  EXPECT_EQ(v_dsp_download_param_lenght, GetParam().param_words);
  for (std::size_t k = 0; k < GetParam().params.size(); ++k) {
    EXPECT_EQ(a_dsp_download_parameters[k], GetParam().params[k]);
    // The table is changed in place: the words 0xCAFE at offset 5 are placeholders and must be
    // gone once the download is queued.
    EXPECT_EQ(tab[5 + k], GetParam().params[k]);  // over the placeholders
  }
  Words q(before, p_dsp_TxBuffPtr);
  std::size_t i = 0;
  if (GetParam().list_len != 0) {
    ASSERT_GE(q.size(), 10u);
    EXPECT_EQ(q[0], 0x410A);
    EXPECT_EQ(q[7], GetParam().list_len);
    i = 10;
  }
  if (GetParam().start_head.empty()) {
    EXPECT_EQ(q.size(), i);
  } else {
    ASSERT_GT(q.size(), i + 4);
    EXPECT_EQ(q[i], GetParam().start_head[0]);
    // 0x4105 is the bare start command of 5 words. It grows to 7 in two ways, by the two address
    // words or by the two extra words themselves, so its first word is the same in both cases.
    EXPECT_EQ(q.size() - i, static_cast<std::size_t>(q[i] & 0xFF));
    EXPECT_EQ(Words(q.begin() + static_cast<std::ptrdiff_t>(i) + 2, q.begin() + static_cast<std::ptrdiff_t>(i) + 5),
              (Words{0xB43E, 0x0004, 0x0022}));
  }
  DSP0_3Send();
  run_frames(1);
  EXPECT_FALSE(probe_.Reported());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DspDownload,
    ::testing::Values(
        // Together bit: L + M words by the list command, a start command of 5 words.
        DwlCase{"together", {0x0205, 0x0011, 0x0022, 1, 2, 3}, {}, 0, 3, {0x4105}},
        // Together and address bits: the start command carries the extra words' address (7 words).
        DwlCase{"address", {0x0207, 0x0011, 0x0022, 1, 2, 3}, {}, 0, 3, {0x4107}},
        // Neither, M = 0: the list only.
        DwlCase{"list_only", {0x0200, 0x0011, 0x0022, 1, 2}, {}, 0, 2, {}},
        // Neither, M = 2: the two extra words inline in the start command (5 + 2).
        DwlCase{"inline", {0x0108, 0x0011, 0x0022, 1, 7, 8}, {}, 0, 1, {0x4107}},
        // One parameter descriptor (2 words at offset 5) before the header.
        DwlCase{"parameters", {0x8282, 0x0100, 0x0011, 0x0022, 1, 0xCAFE, 0xCAFE}, {0xAAAA, 0xBBBB}, 2, 1, {}}),
    [](const auto& i) { return std::string(i.param.name); });

struct ResultCase {
  const char* name;
  Words message;
  std::uint32_t code;
};
class DspBadResult : public DspDriver, public ::testing::WithParamInterface<ResultCase> {};

// Each message breaks a different check: queue 10 is out of range, 0x61 has the undefined kind 3,
// and 0x8108 announces 8 words although 4 arrive. For the DSP's own fatal message the code takes
// the low byte of its third word, so 0x0123 gives 0x19000400 + 0x23. The handler must not run in
// any case.
TEST_P(DspBadResult, IsBlockingWithItsCode) {
  boot();
  model().send(GetParam().message);
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(GetParam().code));
  EXPECT_TRUE(g_queues.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Results, DspBadResult,
    ::testing::Values(ResultCase{"queue10", {0x8104, 0x000A, HW_DSPJOB_SCH_RECEIVE, 1}, 0x190004FE},
                      ResultCase{"kind3", {0x8104, 0x0061, HW_DSPJOB_SCH_RECEIVE, 1}, 0x190004FC},
                      ResultCase{"fatal", {0xFF03, 0x0000, 0x0123}, 0x19000423},
                      ResultCase{"missing", {0x8108, 0x0001, HW_DSPJOB_SCH_RECEIVE, 1}, 0x190004F6}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DspDriver, OversizeResultIsDrainedIntoAnErrorBlockNeverCopied) {
  boot();
  const std::uint8_t q = 1;
  // A known pattern fills the record, so that even one copied word would be noticed.
  for (auto& w : a_Dsp_JobResult[q].words) w = 0x7777;
  Words m{0x8100, static_cast<std::uint16_t>(0x0500 | q), HW_DSPJOB_SCH_RECEIVE};
  for (int i = 0; i < 45; ++i) m.push_back(static_cast<std::uint16_t>(0x1000 + i));
  // The length can be set only once the message is complete: 3 words in front and 45 of data make
  // 48, so the first word becomes 0x8130.
  m[0] = static_cast<std::uint16_t>(0x8100 | m.size());
  // What follows it is still read.
  Words after{0x8104, static_cast<std::uint16_t>(0x0500 | 4), HW_DSPJOB_SCH_RECEIVE, 0x0042};
  model().send(m);
  model().send(after);
  std::uint8_t fatals = static_cast<std::uint8_t>(v_dsp_MpFatalCount);
  DSP0_4ResultTreatment();
  for (auto w : a_Dsp_JobResult[q].words) ASSERT_EQ(w, 0x7777);
  // The difference is taken in 8 bits, so it is right even if the count wraps between the two
  // readings.
  EXPECT_EQ(static_cast<std::uint8_t>(v_dsp_MpFatalCount - fatals), 1);
  EXPECT_EQ(v_dsp_MpFatalBlock, 0x94);
  EXPECT_EQ(g_queues, std::vector<std::uint8_t>{4});
  // The drained message sits in an error block of the log.
  bool block = false;
  for (std::size_t i = 0; i + 1 < DSP_LOG_WORDS; ++i)
    if ((RAM_HWL_Base[i] >> 8) == 0xBD && RAM_HWL_Base[i + 1] == m[0]) block = true;
  EXPECT_TRUE(block);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(DspDriver, StalledPortDrainsWaitingWordsIntoAnErrorBlock) {
  boot();
  model().send({0xC004, 0x0001, 0x1234, 0x5678}, false);
  model().stalled = true;
  DSP0_3Send();
  // The log block is read backwards from the write position. The last word is what remains of 50
  // allowed reads after four words. Before it lie pairs of word and status, so the four words are
  // at -9, -7, -5 and -3.
  EXPECT_TRUE(probe_.Blocking(0x19000330));
  // Committed: ... 0xBDnn, ..., status, the four words each with the status, the reads left.
  std::uint16_t* p = p_TRA_BuffPtr;
  EXPECT_EQ(p[-1], 50 - 4);
  EXPECT_EQ(p[-3], 0x5678);
  EXPECT_EQ(p[-9], 0xC004);
  bool framed = false;
  // The low byte of the block's header is its length in words, header included, so the header is
  // the word from which that length leads exactly to the write position.
  for (std::uint16_t* q = p - 10; q >= RAM_HWL_Base && q > p - 300; --q)
    if ((*q >> 8) == 0xBD && q + (*q & 0xFF) == p) framed = true;
  EXPECT_TRUE(framed);
}

TEST_F(DspDriver, DrainedWordThatNeverArrivesIsTheWordMissingCode) {
  boot();
  model().send({0xC004, 0x0001, 0x1234, 0x5678}, false);
  model().stalled = true;
  // 200 refused polls, the drain's check, the first word's poll, the status
  // logged after it, the next check: the second word's poll finds nothing.
  model().hook_at_status_read = model().status_reads() + 205;
  model().status_hook = [] { model().drop_pending(); };
  DSP0_3Send();
  EXPECT_TRUE(probe_.Blocking(0x190003F6));
  // The fault met during the drain replaces the report of the stalled port; the two codes must not
  // both appear.
  EXPECT_FALSE(probe_.Blocking(0x19000330));
}

struct SleepCase {
  std::uint16_t phase;
  bool sent;
};
class DspSleep : public DspDriver, public ::testing::WithParamInterface<SleepCase> {};

// Both ends of the window are refused: 1859 and 2201 still send the order, 1860 and 2200 do not.
// The phase is checked just before the call, and no simulated time passes between that check and
// the driver's own reading.
TEST_P(DspSleep, RefusedFrom1860To2200) {
  boot();
  run_to_phase(GetParam().phase);
  ASSERT_EQ(model().frame_phase(), GetParam().phase);
  unsigned before = model().sleep_orders();
  DSP4_2SleepDSP();
  EXPECT_EQ(model().sleep_orders() - before, GetParam().sent ? 1u : 0u);
  // Refused inside the window, reported without stopping the handset.
  EXPECT_FALSE(probe_.Blocking(0x19040201));
  EXPECT_EQ(din3ErrorCode, GetParam().sent ? 0u : 0x19040201u);
}

INSTANTIATE_TEST_SUITE_P(Window, DspSleep,
                         ::testing::Values(SleepCase{1859, true}, SleepCase{1860, false}, SleepCase{2200, false},
                                           SleepCase{2201, true}));

TEST_F(DspDriver, RegisterReadSendsItsSevenWordsAndTheAnswerComesBack) {
  boot();
  std::uint16_t counter = v_dsp_CtrlxCounter;
  DSP4_0ReadRegister(0x12, 2);
  // A direct order goes straight to the port without a flush, and its first word counts all its
  // words. The id holds both arguments, 0x12 in the high byte and 2 in the low one, so the answer
  // can be matched and the job counter is not used.
  EXPECT_EQ(tail(model().received(), 7), (Words{0x0007, 0x4106, 0x1202, 0xB443, 0x0002, 0xF161, 0x0012}));
  EXPECT_EQ(v_dsp_CtrlxCounter, counter);
  DSP0_4ResultTreatment();
  EXPECT_EQ(v_dsp_ReadRegisterAck, 1);
  EXPECT_EQ(v_dsp_ReadRegisterNumber, 0x12);
  EXPECT_EQ(v_dsp_ReadRegisterValue, model().register_value(0x12));
}

TEST_F(DspDriver, TimeBaseConfigurationEndsWithValueAndAction) {
  boot();
  std::uint16_t counter = v_dsp_CtrlxCounter;
  DSP4_1ConfigTBUC(1, 1);
  EXPECT_EQ(tail(model().received(), 9),
            (Words{0x0009, 0x4108, 0x0040, 0xB443, 0x0002, 0xF164, 0x0040, 0x0001, 0x0001}));
  // Compared in 16 bits so that a wrap of the counter does no harm. The order itself carries
  // 0x0040 and not the counter, which still moves on by one step.
  EXPECT_EQ(static_cast<std::uint16_t>(v_dsp_CtrlxCounter - counter), 0x100);
}

TEST_F(DspDriver, ResetLeavesTheCommandBufferAsItWas) {
  boot();
  // Puts something into the buffer first, so that an unchanged pointer shows that waiting commands
  // survive the reset order.
  dpc_AppendDspCommand(0x9E02, 1);
  std::uint16_t* p = p_dsp_TxBuffPtr;
  DSP0_5MakeReset();
  EXPECT_EQ(tail(model().received(), 4), (Words{0x0004, 0x0003, 0x059B, 0x00CD}));
  EXPECT_EQ(p_dsp_TxBuffPtr, p);
  EXPECT_EQ(model().resets(), 1u);
}

TEST_F(DspDriver, TimingOffsetMovesTheFrameBoundary) {
  boot();
  run_to_phase(4000);
  DSP7_3CtrlAdjustToi(100);  // 100 quarter bits later: 400 steps of the frame timer
  EXPECT_EQ(model().toi_shift_qb(), 100);
  // A later boundary means that less of the frame has passed: 4000 - 400 = 3600. The frame's 20000
  // steps are 5000 quarter bits, four steps to each.
  EXPECT_EQ(model().frame_phase(), 3600);
  EXPECT_EQ(tail(model().received(), 6), (Words{0x0006, 0x3105, v_dsp_JobId, 0x800C, 0x0001, 100}));
}

TEST_F(DspDriver, FlushAtTheLimitWrapsTheLog) {
  boot();
  // The position is set exactly to the limit, the first place where a flush must go back to the
  // beginning. It leaves 0x8601 there as a mark.
  p_TRA_BuffPtr = RAM_HWL_Base + DSP_LOG_LIMIT_WORDS;
  DSP0_3Send();
  EXPECT_EQ(RAM_HWL_Base[DSP_LOG_LIMIT_WORDS], 0x8601);
  EXPECT_EQ(RAM_HWL_Base[0], 0x990D);
  // The low byte 0x0D of the first header is its length, 13 words, so the next header follows at
  // index 13.
  EXPECT_EQ(RAM_HWL_Base[13], 0x990D);  // then the flush's own frame header
  EXPECT_LT(p_TRA_BuffPtr, RAM_HWL_Base + 100);
}

// 200 words fit and 30 more do not. The record must be refused as a whole, because a part of it
// would be split at wrong places by its length word. The serial buffer is smaller and refuses 48
// words even on its own.
TEST_F(DspDriver, FullCommandBufferRefusesTheRecordAndWritesNothing) {
  boot();
  Words big(200, 0x9E02);
  ASSERT_TRUE(DSP0_0AppendCommand(big.data(), 200));
  std::uint16_t* p = p_dsp_TxBuffPtr;
  EXPECT_FALSE(DSP0_0AppendCommand(big.data(), 30));
  EXPECT_TRUE(probe_.Blocking(0x19000301));
  EXPECT_EQ(p_dsp_TxBuffPtr, p);
  Words sci(48, 0x0202);
  EXPECT_FALSE(DSP0_0AppendSerial(sci.data(), 48));
  EXPECT_TRUE(probe_.Blocking(0x19000302));
}

TEST_F(DspDriver, DumpOfALiveDspHoldsItsMemory) {
  boot();
  DSP7_11DumpFirmwareToRam();
  EXPECT_FALSE(v_dsp_no_blocking_activated);
  // The image lies between two marker words. It begins with DSP address 0x9800, continues with
  // address 0 after 0x2800 words, and its last word is address 0x1FFD.
  EXPECT_EQ(RAM_HWL_Base[0], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[DSP_DUMP_WORDS - 1], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[1], model().memory(0x9800));
  EXPECT_EQ(RAM_HWL_Base[1 + 0x2800], model().memory(0x0000));
  EXPECT_EQ(RAM_HWL_Base[DSP_DUMP_WORDS - 2], model().memory(0x1FFD));
}

// With no answers coming, the dump must still end and fill the image with zeros between the
// markers. The flag that suppresses blocking reports stays set here, while after a dump of a live
// DSP it is clear again.
TEST_F(DspDriver, DumpOfADeadDspStillYieldsTheWholeImage) {
  boot();
  model().kill();
  DSP7_11DumpFirmwareToRam();
  EXPECT_TRUE(v_dsp_no_blocking_activated);
  EXPECT_EQ(RAM_HWL_Base[0], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[DSP_DUMP_WORDS - 1], 0xBAFE);
  for (std::size_t i = 1; i + 1 < DSP_DUMP_WORDS; ++i) ASSERT_EQ(RAM_HWL_Base[i], 0) << i;
}

TEST_F(DspDriver, CipherKeyReachesTheDspButNeitherTheLogNorTheDump) {
  boot();
  // Key words no other word of the log or of the model's memory takes.
  const t_dsp_CipherInit c{{0x3A, 0x5E, 0x0A, 0x59, 0x1A, 0x58, 0x6A, 0x5B}, 100, 20, 30, 1};
  // The bytes are joined in pairs, high byte first, and the pairs are sent in reverse order, so
  // the last two bytes form the first word.
  const Words key{0x6A5B, 0x1A58, 0x0A59, 0x3A5E};
  DSP7_8CtrlCipherInit(&c);
  DSP0_3Send();
  run_frames(2);
  EXPECT_EQ(Words(model().cipher_state().begin(), model().cipher_state().end()), key);
  // The log has to be searched before the dump is made, because the dump is written over the same
  // memory.
  for (std::size_t i = 0; i < DSP_LOG_WORDS; ++i)
    for (std::uint16_t k : key) ASSERT_NE(RAM_HWL_Base[i], k) << "log word " << i;
  DSP7_11DumpFirmwareToRam();
  for (std::size_t i = 0; i < DSP_DUMP_WORDS; ++i)
    for (std::uint16_t k : key) ASSERT_NE(RAM_HWL_Base[i], k) << "dump word " << i;
}

TEST_F(DspDriver, BufferOutsideEveryBindingIsADspFatalNeverAHostAccess) {
  boot();
  // This is a hand-over descriptor written straight to the port, bypassing the driver. Its last
  // two words form the address 0x1FFFFF00, which belongs to no bound buffer.
  for (std::uint16_t w : {0x0005, 0x0006, 0x0008, 0x1FFF, 0xFF00}) hw_write16(0xFFFF830A, w);
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(0x19000400 | board::Dsp::kFatalBadAddress));
}

}  // namespace

namespace {

TEST_F(DspDriver, AudioPathClosingGoesWithTheSecondFlushAndItsReplyReleasesConversionsAndSleep) {
  boot();
  // The count is compared with its value before the request, since other holders may have raised
  // it too.
  const std::uint8_t forbid = v_dsp_Forbid_All_ADC;
  BAI1_2CtrlSetAudioOFF(2);  // the uplink
  // The request counts flushes: 2 now, 1 after the first and 0 after the second, which sends the
  // words. Sleep and conversions are blocked from the moment of the request, not from the sending.
  ASSERT_EQ(v_bai_AudioClosingRequest, 2);
  ASSERT_NE(v_dpw_SleepBitField & DSP_SLEEP_AUDIO_CLOSING, 0u);
  ASSERT_EQ(v_dsp_Forbid_All_ADC, forbid + 1);
  // The serial-control buffer carries the uplink's closing word (bank 0xC9
  // register 2 data 0) and the fixed closing command (0x0CA0C509, 0x0EA00009)
  // in the second flush from the request, not the first.
  auto closing_words_since = [&](std::size_t from) {
    for (std::size_t n = from; n < model().handed_over().size(); ++n) {
      const auto& h = model().handed_over()[n];
      if (!h.serial) continue;
      const Words& w = h.words;
      // Looks for two neighbouring words, because a codec word of 32 bits lies in the buffer as
      // its high half followed by its low half. All three must be in the same hand-over.
      auto has = [&](std::uint16_t hi, std::uint16_t lo) {
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
          if (w[i] == hi && w[i + 1] == lo) return true;
        return false;
      };
      if (has(0x0CA4, 0x00C9) && has(0x0CA0, 0xC509) && has(0x0EA0, 0x0009)) return true;
    }
    return false;
  };
  std::size_t from = model().handed_over().size();
  DSP0_3Send();
  EXPECT_FALSE(closing_words_since(from));
  EXPECT_EQ(v_bai_AudioClosingRequest, 1);
  from = model().handed_over().size();
  DSP0_3Send();
  EXPECT_TRUE(closing_words_since(from));
  EXPECT_EQ(v_bai_AudioClosingRequest, 0);
  // Holds stay until the DSP answers the closing command (requester 5).
  EXPECT_NE(v_dpw_SleepBitField & DSP_SLEEP_AUDIO_CLOSING, 0u);
  // The two frames give the model time to run the closing command and post its reply. Only the
  // reading of that reply lowers the count and clears the sleep bit.
  run_frames(2);
  if (model().pending_words() != 0) DSP0_4ResultTreatment();
  EXPECT_EQ(v_dsp_Forbid_All_ADC, forbid);
  EXPECT_EQ(v_dpw_SleepBitField & DSP_SLEEP_AUDIO_CLOSING, 0u);
}

}  // namespace
