// Radio control of the DSP driver: the traffic-channel control word and DTX,
// TX power with its ramps and packet compensation, the DC-offset measurement
// and its answer, the radio FIFO command and the register dump. Expected words
// are those of the command records as the host-port protocol gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din0init.h"
#include "din1exce.h"
#include "dsp.h"
#include "hfd2bb.h"
#include "error_probe.h"
#include "l1a.h"
#include "pa.h"
#include "rf.h"
#include "hw_dspjob.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }

void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

std::vector<std::uint8_t> g_queues;
Words g_record;
// Notes the queue of each delivered result and copies the whole record out of the driver's slot,
// so a test can still read it after the result treatment has returned.
void record_handler(std::uint8_t q) {
  g_queues.push_back(q);
  g_record.assign(a_Dsp_JobResult[q].words, a_Dsp_JobResult[q].words + DSP_RESULT_WORDS);
}

class DspRadio : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    g_queues.clear();
    p_din_AddressDspResultInt = record_handler;
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
    // The start-up flush may deliver results of its own. They are dropped here so that a test sees
    // just the answers to its own commands.
    g_queues.clear();
    mark_ = p_dsp_TxBuffPtr;
  }
  // These globals are written by the tests and not assigned in SetUp, so they are put back here.
  // Otherwise a traffic channel or a packet mode left on would change the path the driver takes in
  // the next test.
  void TearDown() override {
    v_dsp_TchActive = v_dsp_TchData = v_dsp_SpeechCodecInit_HF_Flag = 0;
    v_dsp_tch_control = {};
    v_dsp_tch_control_bis = {};
    v_dsp_PdchDes.Mode = 0;
    v_dsp_CAFC_value = 0;
    s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.set(0);
    s_pa_RampParam = {};
  }
  // The words appended since the set-up (or the last call).
  Words appended() {
    // The words come back as one flat run, not split into records. The range is valid only while
    // the write pointer is at or beyond the mark, so a test reads it before DSP0_3Send hands the
    // buffer over.
    Words w(mark_, p_dsp_TxBuffPtr);
    mark_ = p_dsp_TxBuffPtr;
    return w;
  }
  std::uint16_t* mark_ = nullptr;
  ErrorProbe probe_;
};

TEST_F(DspRadio, ControlWordCarriesTheCodecFieldsUnderTheTrafficChannelsJob) {
  v_dsp_TchActive = 1;
  // Only the high five bits of this id are kept: 0x1A07 & 0xF800 = 0x1800. The low bits are
  // replaced by those that belong to the codec.
  v_dsp_LastStartTchJobId = 0x1A07;
  v_dsp_SpeechCodecInit_HF_Flag = 1;
  v_dsp_tch_control = {2, 1, 5, 1, 0, 0, 0, 0, 1};  // EFR, speech, volume 5, HF mode, compressed
  v_dsp_tch_control_bis = {1, 0, 1, 0, 1};
  DSP7_10UpdateTchControlWord();
  // id = 0x1800 + 0x0103; W1 = 1 << 14 | 1 << 9 | 5 << 6 | 1 << 5 | 2; W2 = 1 << 15 | 1 << 13 | 1 << 11.
  EXPECT_EQ(appended(), (Words{0x410C, 0x1903, 0xB440, 0x0020, 1, 0, 0x4362, 0xA800, 0, 0, 0, 0x1903}));
  // The flag serves for one control word. It put 1 in the initialisation word above, and the
  // driver clears it, so the following update carries 3.
  EXPECT_EQ(v_dsp_SpeechCodecInit_HF_Flag, 0);
  // DTX on: the same word with bit 13, the initialisation word back to 3.
  DSP7_1CtrlUseDtx(true);
  EXPECT_EQ(appended(), (Words{0x410C, 0x1903, 0xB440, 0x0020, 3, 0, 0x6362, 0xA800, 0, 0, 0, 0x1903}));
}

// An expected id of 0 marks a codec the driver must refuse.
struct CodecCase {
  std::uint8_t codec;
  std::uint16_t id;
};
class DspControlWordCodec : public DspRadio, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(DspControlWordCodec, JobLowBitsFollowTheCodec) {
  v_dsp_TchActive = 1;
  // 0x0F00 & 0xF800 = 0x0800, and the codec adds its own low bits: 0x0003 for codec 0, 0x0103 for
  // 2, 0x030F for 3, 0x040F for 4. Codecs 1 and 5 have none, so they raise the blocking error and
  // no record is written.
  v_dsp_LastStartTchJobId = 0x0F00;  // high five bits 00001
  v_dsp_tch_control.Speech_codec = GetParam().codec;
  DSP7_10UpdateTchControlWord();
  Words w = appended();
  if (GetParam().id == 0) {
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(probe_.Blocking(0x19070A01));
    return;
  }
  // The size is asserted first because the id is read at both ends of the record, in words 1 and
  // 11.
  ASSERT_EQ(w.size(), 12u);
  EXPECT_EQ(w[1], GetParam().id);
  EXPECT_EQ(w[11], GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DspControlWordCodec,
                         ::testing::Values(CodecCase{0, 0x0803}, CodecCase{2, 0x0903}, CodecCase{3, 0x0B0F},
                                           CodecCase{4, 0x0C0F}, CodecCase{1, 0}, CodecCase{5, 0}));

// The first call runs with no traffic channel, the second with one that carries data. Neither may
// leave a word in the buffer.
TEST_F(DspRadio, ControlWordOnlyWhileASpeechChannelRuns) {
  DSP7_10UpdateTchControlWord();
  v_dsp_TchActive = 1;
  v_dsp_TchData = 1;
  DSP7_10UpdateTchControlWord();
  EXPECT_TRUE(appended().empty());
}

struct CompCase {
  std::uint16_t arfcn;
  std::int16_t comp;
};
class DspCompensation : public DspRadio, public ::testing::WithParamInterface<CompCase> {};

// The return value says whether a compensation applies, and the global must hold 0 when none does.
// The cases sit on both sides of each limit: 512 to 660 gives -20, 661 to 885 gives -30. With bit
// 15 set, 600 gives none although the number itself lies in the first range.
TEST_P(DspCompensation, ByTheArfcnOfTheDcsBand) {
  EXPECT_EQ(DSP7_17GetCompensationTxPower(GetParam().arfcn), GetParam().comp != 0);
  EXPECT_EQ(v_dsp_CompensatePwr, GetParam().comp);
}

INSTANTIATE_TEST_SUITE_P(Arfcns, DspCompensation,
                         ::testing::Values(CompCase{511, 0}, CompCase{512, -20}, CompCase{660, -20}, CompCase{661, -30},
                                           CompCase{885, -30}, CompCase{886, 0}, CompCase{0x8000 | 600, 0},
                                           CompCase{62, 0}));

// A lower level number means more power. The top level is 5 in bands 1 and 2 and 0 in bands 4 and
// 8. Each is refused in a band of the other kind, and band 16 accepts neither.
TEST_F(DspRadio, HighestPowerLevelOfEachBand) {
  EXPECT_TRUE(DSP7_16TxPowerLevelCheck(5, 1));
  EXPECT_TRUE(DSP7_16TxPowerLevelCheck(5, 2));
  EXPECT_TRUE(DSP7_16TxPowerLevelCheck(0, 4));
  EXPECT_TRUE(DSP7_16TxPowerLevelCheck(0, 8));
  EXPECT_FALSE(DSP7_16TxPowerLevelCheck(0, 2));
  EXPECT_FALSE(DSP7_16TxPowerLevelCheck(5, 4));
  EXPECT_FALSE(DSP7_16TxPowerLevelCheck(5, 16));
  EXPECT_FALSE(DSP7_16TxPowerLevelCheck(0, 16));
}

TEST_F(DspRadio, AccessBurstPowerUsesOnlyTheFirstPair) {
  // The descriptor holds pairs of level and timeslot, then the pair count, then the band. Bit 3 of
  // the count marks an access burst: four pairs are named, yet only level 7 of the first is used,
  // while the whole descriptor is still saved.
  t_dsp_CtrlSetPower p{{7, 0, 3, 1, 3, 2, 3, 3}, 0x08 | 4, 4};
  DSP7_2CtrlSetTxPower(&p);
  EXPECT_EQ(s_pa_RampParam.v_BurstType, 0x26);
  EXPECT_EQ(s_pa_RampParam.v_CurrentPower, 7);
  EXPECT_EQ(v_pa_TxPower, 7);
  EXPECT_EQ(s_pa_RampParam.v_FreqBand, 4);
  EXPECT_EQ(s_pa_RampParam.v_TS_nb, 0xFF);
  EXPECT_TRUE(v_dsp_TxRamping);
  EXPECT_EQ(std::memcmp(v_dsp_CtrlSetPwrInd, p.PwrInd, 8), 0);
  // An access burst keeps no ramp for the next frame; the next ramp starts null.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a_pa_OldRamp[i], 0x80) << i;
    EXPECT_EQ(a_pa_Ramp[i], 0x80) << i;
  }
}

TEST_F(DspRadio, PacketPowerKeepsItsSlotsLevelsForTheNextFrame) {
  v_dsp_PdchDes.Mode = 1;
  s_pa_RampParam.v_BurstType = 0x24;
  // Level 3 for timeslot 2 and level 4 for timeslot 3. After the call these levels stand in the
  // saved and the old ramp, while the ramp being built is null again. 0x80 is the entry of a
  // timeslot without a level.
  t_dsp_CtrlSetPower p{{3, 2, 4, 3, 0, 0, 0, 0}, 2, 2};
  DSP7_2CtrlSetTxPower(&p);
  EXPECT_EQ(s_pa_RampParam.v_BurstType, 0x24);
  EXPECT_EQ(s_pa_RampParam.v_FreqBand, 1);  // band 2 is kept as 1
  EXPECT_EQ(s_pa_CtrlRampParam.s_Old.v_FreqBand, 1);
  EXPECT_EQ(s_pa_CtrlRampParam.v_TS_nb, 2);
  EXPECT_EQ(a_pa_Ramp_saved[2], 3);
  EXPECT_EQ(a_pa_Ramp_saved[3], 4);
  EXPECT_EQ(a_pa_OldRamp[2], 3);
  EXPECT_EQ(a_pa_OldRamp[3], 4);
  EXPECT_EQ(a_pa_OldRamp[0], 0x80);
  EXPECT_EQ(a_pa_Ramp[2], 0x80);
}

TEST_F(DspRadio, TemperatureBandFromTheCalibrationBounds) {
  // The radio section's bounds, as the PA driver takes them at a DSP start.
  s_hee_EepromBaseBand.s_Generic.a_pa_TempBound[0].set(45'000'000);
  s_hee_EepromBaseBand.s_Generic.a_pa_TempBound[1].set(10'000'000);
  // The bounds are taken over by this call, so it has to follow the two lines above.
  PA0_2InitHammingValue();
  // A bound belongs to the band below it: 45'000'001 is band 0, while exactly 45'000'000 is
  // already band 1, and 10'000'000 is band 2. Negative temperatures stay in band 2.
  for (auto [t, band] : {std::pair<std::int32_t, std::uint8_t>{45'000'001, 0},
                         {45'000'000, 1},
                         {10'000'001, 1},
                         {10'000'000, 2},
                         {-5, 2}}) {
    v_rf_RadioTemperature = t;
    t_dsp_CtrlSetPower p{{5, 0}, 1, 2};
    DSP7_2CtrlSetTxPower(&p);
    EXPECT_EQ(s_pa_RampParam.v_TempBand, band) << t;
    EXPECT_EQ(s_pa_CtrlRampParam.s_New.v_TempBand, band) << t;
  }
  // TearDown does not touch the temperature or these calibration bounds, so the test puts them
  // back itself.
  v_rf_RadioTemperature = 0;
  s_hee_EepromBaseBand.s_Generic = {};
}

TEST_F(DspRadio, PairCountBeyondTheDescriptorStaysInsideIt) {
  // The descriptor has room for four pairs, and a count of 7 leaves bit 3 clear, so this is not an
  // access burst. Timeslots 9 to 12 lie beyond the eight entries of a ramp: the first level is
  // still taken, but no ramp entry may be written.
  t_dsp_CtrlSetPower p{{1, 9, 2, 10, 3, 11, 4, 12}, 7, 2};  // 7 pairs named, timeslots out of range
  DSP7_2CtrlSetTxPower(&p);
  EXPECT_EQ(s_pa_RampParam.v_CurrentPower, 1);
  EXPECT_EQ(std::memcmp(a_pa_Ramp, a_pa_NullRamp, 8), 0);
}

TEST_F(DspRadio, DcOffsetMeasurementRecordAndItsAnswer) {
  s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.set(0x1F81);
  v_dsp_CAFC_value = 0x123;
  t_dsp_DcParam d{0, 7, 100, 4, 5};
  DSP7_5CtrlDcOffsetMeasure(&d);
  EXPECT_EQ(d.ProcId, HW_DSPJOB_DC_OFFSET);
  EXPECT_EQ(d.QueueType, 0);
  // R05 = (P & 0x7F) << 7 | (P & 0x1F80) << 8 | 0x600005; R21 = 698 << 6 | 0x600021;
  // R22 = 0x123 << 6 | 0x600022; R20 = 5 << 6 | 0x600020; band 4 tail 0, 0.
  const std::uint16_t id = v_dsp_JobId;
  EXPECT_EQ(id & 0xFF, 0);
  // Each radio word goes out high half first. With P = 0x1F81, R05 is 0x80 | 0x1F8000 | 0x600005 =
  // 0x7F8085, sent as 0x007F, 0x8085. The low byte of the first word, 0x13, is the record's length
  // of 19 words.
  EXPECT_EQ(appended(), (Words{0x1113, id, HW_DSPJOB_DC_OFFSET, 0x1040, 0x00A0, 0x0094, 0x0070, 100, 0x000A, 0x007F,
                               0x8085, 0x0060, 0xAEA1, 0x0060, 0x48E2, 0x0060, 0x0160, 0x0000, 0x0000}));
  model().dc_offsets = {-3, 4, -5, 6};
  DSP0_3Send();
  run_frames(2);
  DSP0_4ResultTreatment();
  ASSERT_EQ(g_queues, std::vector<std::uint8_t>{0});
  EXPECT_EQ(a_Dsp_ProcId[0], HW_DSPJOB_DC_OFFSET);
  // Result words are unsigned, so the casts bring back the sign: -3 arrives as 0xFFFD.
  t_dsp_DcOffsetMeasure m{static_cast<s16>(g_record[0]), static_cast<s16>(g_record[1]), static_cast<s16>(g_record[2]),
                          static_cast<s16>(g_record[3])};
  DSP7_6ReadDcOffsetMeasure(&m);
  EXPECT_EQ(a_rf_DcOffsetCompensation[0], -3);
  EXPECT_EQ(a_rf_DcOffsetCompensation[1], 4);
  EXPECT_EQ(a_rf_DcOffsetCompensation[2], -5);
  EXPECT_EQ(a_rf_DcOffsetCompensation[3], 6);
}

// An r21_low of 0 marks a band the driver must refuse with a blocking error and without a record.
struct DcBandCase {
  std::uint8_t band;
  std::uint16_t r21_low;  // low half of the channel word
  std::uint16_t tail;
};
class DspDcBand : public DspRadio, public ::testing::WithParamInterface<DcBandCase> {};

TEST_P(DspDcBand, FixedChannelInTheMiddleOfTheBand) {
  t_dsp_DcParam d{0, 0, 0, GetParam().band, 0};
  DSP7_5CtrlDcOffsetMeasure(&d);
  Words w = appended();
  if (GetParam().r21_low == 0) {
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(probe_.Blocking(0x19070501));
    return;
  }
  ASSERT_EQ(w.size(), 19u);
  // Band 8 uses the same channel number as band 4, so the low halves are equal; bit 16 of the
  // channel word tells them apart and shows up as 0x0061 in the high half.
  EXPECT_EQ(w[11], GetParam().band == 8 ? 0x0061 : 0x0060);
  EXPECT_EQ(w[12], GetParam().r21_low);
  EXPECT_EQ(w[17], GetParam().tail);
}

// 37 << 6 | 0x21 = 0x0961; 698 << 6 | 0x21 = 0xAEA1; 165 << 6 | 0x21 = 0x2961.
INSTANTIATE_TEST_SUITE_P(Bands, DspDcBand,
                         ::testing::Values(DcBandCase{1, 0x0961, 2}, DcBandCase{2, 0x0961, 2}, DcBandCase{4, 0xAEA1, 0},
                                           DcBandCase{8, 0xAEA1, 0}, DcBandCase{16, 0x2961, 2}, DcBandCase{3, 0, 0}));

TEST_F(DspRadio, RadioFifoRecord) {
  DSP7_9CtrlFifoRadioDsp();
  const std::uint16_t id = v_dsp_JobId;
  EXPECT_EQ(id & 0xFF, 0xA7);
  EXPECT_EQ(appended(), (Words{0x0104, id, 0x0080, 0x0003}));
}

TEST_F(DspRadio, RegisterDumpLoadsTheRoutineAndReadsTheRegisters) {
  model().send({0x8104, 0x0001, HW_DSPJOB_SCH_RECEIVE, 9});  // a message still waiting is drained first
  const std::size_t before = model().received().size();
  DSP7_15DumpDSPRegisterToRam();
  EXPECT_FALSE(v_dsp_no_blocking_activated);
  const Words& rx = model().received();
  // Three words announce the load, and the last of them, 0x010D, is the 269 words of routine that
  // follow. Two words start it, and three more ask for 0x00B2 = 178 words from address 0.
  ASSERT_EQ(rx.size() - before, 3u + 269u + 2u + 3u);
  EXPECT_EQ(
      Words(rx.begin() + static_cast<std::ptrdiff_t>(before), rx.begin() + static_cast<std::ptrdiff_t>(before) + 3),
      (Words{0x0001, 0xF800, 0x010D}));
  EXPECT_EQ(Words(rx.end() - 5, rx.end()), (Words{0x0003, 0xF800, 0x0006, 0x0000, 0x00B2}));
  // The dump is framed by the same two marker words at both ends. Two markers and 178 registers
  // put the closing pair at indexes 180 and 181.
  EXPECT_EQ(RAM_HWL_Base[0], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[1], 0xEFAB);
  for (std::uint16_t i = 0; i < 0xB2; ++i) ASSERT_EQ(RAM_HWL_Base[2 + i], model().memory(i)) << i;
  EXPECT_EQ(RAM_HWL_Base[2 + 0xB2], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[3 + 0xB2], 0xEFAB);
  // Nothing may be left in the host port: the waiting message and all words of the answer have
  // been read.
  EXPECT_EQ(model().pending_words(), 0u);
}

TEST_F(DspRadio, RegisterDumpOfADeadDspStillFillsItsFrame) {
  // With no answer from the DSP the routine must still return. It sets the flag that stayed false
  // in the test above and writes the frame markers all the same.
  model().kill();
  DSP7_15DumpDSPRegisterToRam();
  EXPECT_TRUE(v_dsp_no_blocking_activated);
  EXPECT_EQ(RAM_HWL_Base[0], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[2 + 0xB2], 0xBAFE);
  EXPECT_EQ(RAM_HWL_Base[3 + 0xB2], 0xEFAB);
  // Neither SetUp nor TearDown assigns this flag, so it is cleared here for the tests that follow.
  v_dsp_no_blocking_activated = false;
}

}  // namespace
