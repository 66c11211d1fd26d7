// Power-amplifier ramps: the single-burst ramp from the calibration (level and
// temperature corrections, shapes, floor, low battery, compensation), the
// middle ramp, the packet tables with reuse, the carrier correction of the
// peaks, and the nearest valid entry for a level outside the band's table.
//
// The calibration is made by hand here (simple shapes, peaks falling 20 per
// level) so that every expected word follows from the ramp formulas by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "din3def.h"
#include "dsp.h"
#include "error_probe.h"
#include "hbat.h"
#include "hen.h"
#include "hfd2bb.h"
#include "pa.h"
#include "rf.h"

namespace {

using Words = std::vector<std::int16_t>;

std::vector<std::uint32_t> g_reports;  // non-blocking reports
void record_report(std::uint8_t type, std::uint32_t code) {
  if (type == DIN_NON_BLOCKING_ERROR) g_reports.push_back(code);
}

template <class Tx>
void hand_record(Tx& tx, int levels, int top_peak) {
  for (int i = 0; i < levels; ++i) {
    tx.s_pa_GainTuning[i].v_hee_TxPeakPower.set(static_cast<std::uint16_t>(top_peak - 20 * i));
    tx.s_pa_GainTuning[i].v_hee_TxHamming_0.set(50);
    tx.s_pa_GainTuning[i].v_hee_TxHamming_30.set(120);
    tx.s_pa_GainTuning[i].v_hee_TxMinPower.set(20);
    tx.a_pa_TRU_DeltaT[i] = static_cast<std::int8_t>(i);
    tx.a_pa_TRD_DeltaT[i] = static_cast<std::int8_t>(-i);
    tx.a_pa_TRM_DeltaT[i] = static_cast<std::int8_t>(2 * i);
  }
  for (int t = 0; t < 3; ++t) {
    tx.a_pa_TxHamming_0_Adjust_HighPCL[t] = static_cast<std::int8_t>(30 + t);
    tx.a_pa_PeakPowerAdjust_HighPCL[t] = static_cast<std::int8_t>(10 + t);
    tx.a_pa_TRU_Adjust_HighPCL[t] = static_cast<std::int8_t>(5 + t);
    tx.a_pa_TxHamming_0_Adjust_LowPCL[t] = static_cast<std::int8_t>(-30 - t);
    tx.a_pa_PeakPowerAdjust_LowPCL[t] = static_cast<std::int8_t>(-10 - t);
    tx.a_pa_TRU_Adjust_LowPCL[t] = static_cast<std::int8_t>(-5 - t);
  }
  tx.v_pa_Thresh_Hamming0 = 10;
  tx.v_pa_Thresh_PeakPower = 12;
  tx.v_pa_Thresh_TRU = 14;
  tx.v_pa_Thresh_HammingLevel = 8;
  for (int j = 0; j < 5; ++j) {
    tx.a_rf_FreqPeakPowerAdjust_HighPCL[j] = static_cast<std::int8_t>(1 + j);
    tx.a_rf_FreqPeakPowerAdjust_MidPCL[j] = static_cast<std::int8_t>(11 + j);
    tx.a_rf_FreqPeakPowerAdjust_LowPCL[j] = static_cast<std::int8_t>(21 + j);
  }
  tx.v_pa_Thresh_PCL1 = 15;
  tx.v_pa_Thresh_PCL2 = 9;
}

void shapes(hee_be16 (&up_hi)[16], hee_be16 (&up_lo)[16], hee_be16 (&down_hi)[16], hee_be16 (&down_lo)[16],
            hee_be16 (&mid_up)[16], hee_be16 (&mid_down)[16]) {
  for (int k = 0; k < 16; ++k) {
    up_hi[k].set(static_cast<std::uint16_t>(64 * k));
    up_lo[k].set(static_cast<std::uint16_t>(32 * k));
    down_hi[k].set(static_cast<std::uint16_t>(64 * k));
    down_lo[k].set(static_cast<std::uint16_t>(48 * k));
    mid_up[k].set(static_cast<std::uint16_t>(32 * (k + 1)));
    mid_down[k].set(static_cast<std::uint16_t>(64 * (k + 1)));
  }
}

class PaRamps : public ::testing::Test {
 protected:
  void SetUp() override {
    t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
    std::memset(c.bytes(), 0, sizeof c);
    hand_record(c.s_pa_Tx.s_Tx_GSM, 15, 600);
    hand_record(c.s_pa_Tx.s_Tx_GSM850, 15, 600);
    hand_record(c.s_pa_Tx.s_Tx_DCS, 16, 700);
    hand_record(c.s_pa_Tx.s_Tx_PCS, 16, 700);
    // GSM 900 in its channel count (ARFCN 975 = 0, ARFCN 0 = 49, ARFCN 124 = 173).
    const std::uint8_t gsm[4] = {0, 48, 49, 172};
    std::memcpy(c.s_pa_Tx.s_Tx_GSM.a_rf_ChanBound, gsm, 4);
    const std::uint16_t dcs[4] = {600, 700, 800, 850};
    for (int j = 0; j < 4; ++j) {
      c.s_pa_Tx.s_Tx_DCS.a_rf_ChanBound[j].set(dcs[j]);
      c.s_pa_Tx.s_Tx_PCS.a_rf_ChanBound[j].set(static_cast<std::uint16_t>(dcs[j] - 100));
    }
    t_hee_RadioGeneric& g = c.s_Generic;
    g.a_pa_TempBound[0].set(45000000);
    g.a_pa_TempBound[1].set(10000000);
    g.v_pa_TxTRU_Default.set(91);
    g.v_pa_TxTRD_NB_Default.set(715);
    g.v_pa_TxTRD_AB_Default.set(475);
    g.v_pa_TxTRM_Default.set(715);
    g.v_pa_LowBatReduction_GSM.set(40);
    g.v_pa_LowBatReduction_DCS.set(30);
    g.v_pa_LowBatReduction_PCS.set(25);
    g.v_pa_LowBatReduction_GSM850.set(35);
    t_pa_Hamming_Parameters& h = c.s_pa_Hamming_Parameters;
    shapes(h.s_Hamming_GSM.Hamming_Up_HighLevel_GSM, h.s_Hamming_GSM.Hamming_Up_LowLevel_GSM,
           h.s_Hamming_GSM.Hamming_Down_HighLevel_GSM, h.s_Hamming_GSM.Hamming_Down_LowLevel_GSM,
           h.s_Hamming_GSM.MiddleHamming_Up_GSM, h.s_Hamming_GSM.MiddleHamming_Down_GSM);
    shapes(h.s_Hamming_DCS.Hamming_Up_HighLevel_DCS, h.s_Hamming_DCS.Hamming_Up_LowLevel_DCS,
           h.s_Hamming_DCS.Hamming_Down_HighLevel_DCS, h.s_Hamming_DCS.Hamming_Down_LowLevel_DCS,
           h.s_Hamming_DCS.MiddleHamming_Up_DCS, h.s_Hamming_DCS.MiddleHamming_Down_DCS);
    shapes(h.s_Hamming_PCS.Hamming_Up_HighLevel_PCS, h.s_Hamming_PCS.Hamming_Up_LowLevel_PCS,
           h.s_Hamming_PCS.Hamming_Down_HighLevel_PCS, h.s_Hamming_PCS.Hamming_Down_LowLevel_PCS,
           h.s_Hamming_PCS.MiddleHamming_Up_PCS, h.s_Hamming_PCS.MiddleHamming_Down_PCS);
    shapes(h.s_Hamming_GSM850.Hamming_Up_HighLevel_GSM850, h.s_Hamming_GSM850.Hamming_Up_LowLevel_GSM850,
           h.s_Hamming_GSM850.Hamming_Down_HighLevel_GSM850, h.s_Hamming_GSM850.Hamming_Down_LowLevel_GSM850,
           h.s_Hamming_GSM850.MiddleHamming_Up_GSM850, h.s_Hamming_GSM850.MiddleHamming_Down_GSM850);
    PA0_2InitHammingValue();

    v_hbat_LowBatIndication = false;
    v_dsp_CompensatePwr = 0;
    for (int s = 0; s < 8; ++s) a_dsp_NewCompensatePwr[s] = a_dsp_OldCompensatePwr[s] = 0;
    v_dsp_Power1 = 0;
    v_dsp_CurrentPowerArray = 0;
    v_dsp_GprsTxRamping = 0;
    v_dsp_TxAlloc = 0;
    v_pa_FreqCompDone = 0;
    std::memcpy(a_pa_Ramp, a_pa_NullRamp, 8);
    std::memcpy(a_pa_OldRamp, a_pa_NullRamp, 8);
    std::memset(a_pa_PowerRamp_Control, 0, sizeof a_pa_PowerRamp_Control);
    std::memset(a_pa_PowerRamp_Control2, 0, sizeof a_pa_PowerRamp_Control2);
    g_reports.clear();
    p_din3_ReportHook = record_report;
  }
  void TearDown() override {
    p_din3_ReportHook = nullptr;
    // Every non-blocking report must have been announced by the test.
    EXPECT_EQ(g_reports, expected_reports_);
    std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
    v_hbat_LowBatIndication = false;
  }
  void expect_report(std::uint32_t code) { expected_reports_.push_back(code); }

  static Words build(std::uint8_t band, std::uint8_t level, std::uint8_t temp, std::uint8_t burst = PA_BURST_NORMAL,
                     std::uint16_t* vpeak = nullptr) {
    t_pa_RampParam p{0, level, band, temp, burst, 0, 0xFF};
    Words w(34);
    PA0_0BuildRampUpAndDown(&p, w.data());
    if (vpeak) *vpeak = p.v_CurrentVpeak;
    return w;
  }
  static Words words(const std::int16_t* p, std::size_t n) { return Words(p, p + n); }

  std::vector<std::uint32_t> expected_reports_;
  ErrorProbe probe_;
};

// GSM PCL 7 (index 2), temperature band 1: every correction from the LowPCL
// arrays (7 is not above 12, 10 or 14): peak 560 - 11 = 549, floor 50 - 31 =
// 19, ramp-up time 91 + 2 - 6 = 87; high-level shapes (7 < 8): up 64k/1024,
// down 64k/1024; uk = 549 x 64k >> 10, dk = (549 - 120) x 64k >> 10 + 120.
const Words kGolden = {87, 50,  34,  68,  102, 137, 171, 205, 240, 274, 308, 343, 377, 411, 446, 480, 549,
                       89, 495, 468, 441, 414, 388, 361, 334, 307, 280, 254, 227, 200, 173, 146, 120, 20};

TEST_F(PaRamps, RampOfOneNormalBurst) {
  std::uint16_t vpeak = 0;
  EXPECT_EQ(build(1, 7, 1, PA_BURST_NORMAL, &vpeak), kGolden);
  EXPECT_EQ(vpeak, 549);
  // E-GSM takes the same record; an access burst differs only in its ramp-down time 475 - 2 - 624.
  EXPECT_EQ(build(2, 7, 1), kGolden);
  Words ab = kGolden;
  ab[17] = -151;
  EXPECT_EQ(build(1, 7, 1, PA_BURST_ACCESS), ab);
}

struct ThreshCase {
  const char* name;
  std::uint8_t level;
  std::int16_t vpeak, w0, w2, w9, w24;
};
class PaThresholds : public PaRamps, public ::testing::WithParamInterface<ThreshCase> {};

// Temperature band 0. Thresholds: floor 10, peak 12, ramp-up time 14, shapes
// 8. A level equal to a threshold takes the LowPCL correction; equal to the
// shape threshold, the low-level shapes (up 32k, down 48k).
TEST_P(PaThresholds, LevelEqualToAThresholdTakesTheLowSide) {
  const Words w = build(1, GetParam().level, 0);
  EXPECT_EQ(w[16], GetParam().vpeak);
  EXPECT_EQ(w[0], GetParam().w0);
  EXPECT_EQ(w[2], GetParam().w2);
  EXPECT_EQ(w[9], GetParam().w9);
  EXPECT_EQ(w[24], GetParam().w24);
}

INSTANTIATE_TEST_SUITE_P(Levels, PaThresholds,
                         ::testing::Values(ThreshCase{"belowShapes", 7, 550, 88, 34, 275, 335},
                                           ThreshCase{"atShapes", 8, 530, 89, 20, 132, 273},
                                           ThreshCase{"atFloor", 10, 490, 91, 20, 122, 258},
                                           ThreshCase{"aboveFloor", 11, 470, 92, 80, 117, 251},
                                           ThreshCase{"atPeak", 12, 450, 93, 80, 112, 243},
                                           ThreshCase{"abovePeak", 13, 450, 94, 80, 112, 243},
                                           ThreshCase{"atRampUpTime", 14, 430, 95, 80, 107, 236},
                                           ThreshCase{"aboveRampUpTime", 15, 410, 106, 80, 102, 228}),
                         [](const auto& i) { return std::string(i.param.name); });

// GSM PCL 11, band 0 with the ramp-down end at 0: floor 50 + 30 = 80. The up
// samples at or below it are written as 80; the down samples (22 for d1) keep
// their value below it.
TEST_F(PaRamps, UpSamplesAreRaisedToTheFloorDownSamplesAreNot) {
  s_hee_EepromBaseBand.s_pa_Tx.s_Tx_GSM.s_pa_GainTuning[6].v_hee_TxHamming_30.set(0);
  const Words expected = {92, 50,  80,  80,  80,  80,  80,  88,  102, 117, 132, 146, 161, 176, 190, 205, 470,
                          85, 308, 286, 264, 242, 220, 198, 176, 154, 132, 110, 88,  66,  44,  22,  0,   20};
  EXPECT_EQ(build(1, 11, 0), expected);
}

struct LowBatCase {
  const char* name;
  std::uint8_t band, level;
  std::int16_t reduction;
};
class PaLowBattery : public PaRamps, public ::testing::WithParamInterface<LowBatCase> {};

TEST_P(PaLowBattery, ReducesThePeakOnlyAtTheBandsMaximumPower) {
  const std::int16_t normal = build(GetParam().band, GetParam().level, 1)[16];
  v_hbat_LowBatIndication = true;
  EXPECT_EQ(build(GetParam().band, GetParam().level, 1)[16], normal - GetParam().reduction);
}

INSTANTIATE_TEST_SUITE_P(Bands, PaLowBattery,
                         ::testing::Values(LowBatCase{"gsmPcl5", 1, 5, 40}, LowBatCase{"gsmPcl6", 1, 6, 0},
                                           LowBatCase{"egsmPcl5", 2, 5, 40}, LowBatCase{"dcsPcl0", 4, 0, 30},
                                           LowBatCase{"dcsPcl1", 4, 1, 0}, LowBatCase{"pcsPcl0", 8, 0, 25},
                                           LowBatCase{"gsm850Pcl5", 16, 5, 35}, LowBatCase{"gsm850Pcl19", 16, 19, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The peak takes off the whole-burst compensation, or the timeslot's in the
// per-timeslot mode.
TEST_F(PaRamps, CompensationOfTheBurstOrOfTheTimeslot) {
  v_dsp_CompensatePwr = 7;
  a_dsp_NewCompensatePwr[3] = 4;
  EXPECT_EQ(build(1, 7, 1)[16], 549 - 7);
  t_pa_RampParam p{0, 7, 1, 1, PA_BURST_NORMAL, 1, 3};
  Words w(34);
  PA0_0BuildRampUpAndDown(&p, w.data());
  EXPECT_EQ(p.v_CurrentVpeak, 549 - 4);
}

struct RangeCase {
  const char* name;
  std::uint8_t band, level, temp, valid_level, valid_temp;
  std::uint32_t code;
};
class PaOutOfRange : public PaRamps, public ::testing::WithParamInterface<RangeCase> {};

// A level outside the band's table (GSM and GSM 850 5-19, DCS and PCS 0-15) or
// a temperature band above 2 takes the nearest valid entry, with a
// non-blocking report, and never reads outside the tables.
TEST_P(PaOutOfRange, TakesTheNearestValidEntryAndReports) {
  const Words valid = build(GetParam().band, GetParam().valid_level, GetParam().valid_temp);
  EXPECT_EQ(build(GetParam().band, GetParam().level, GetParam().temp), valid);
  expect_report(GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Entries, PaOutOfRange,
                         ::testing::Values(RangeCase{"gsmPcl2", 1, 2, 1, 5, 1, 0x37000001},
                                           RangeCase{"gsmPcl0", 2, 0, 1, 5, 1, 0x37000001},
                                           RangeCase{"gsmPcl25", 1, 25, 1, 19, 1, 0x37000001},
                                           RangeCase{"gsm850Pcl31", 16, 31, 0, 19, 0, 0x37000001},
                                           RangeCase{"dcsPcl16", 4, 16, 2, 15, 2, 0x37000001},
                                           RangeCase{"pcsPcl255", 8, 255, 2, 15, 2, 0x37000001},
                                           RangeCase{"temperatureBand3", 1, 7, 3, 7, 2, 0x37000002},
                                           RangeCase{"temperatureBand255", 4, 3, 255, 3, 2, 0x37000002}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PaRamps, MaximumPowerOutOfRangeStillGetsTheLowBatteryReduction) {
  v_hbat_LowBatIndication = true;
  // GSM PCL 3 (a packet maximum power) is taken as PCL 5: reduced like it.
  EXPECT_EQ(build(1, 3, 1), build(1, 5, 1));
  expect_report(0x37000001);
  EXPECT_EQ(build(1, 5, 1)[16], 600 - 11 - 40);
}

// ---- Middle ramp ------------------------------------------------------------------------------

struct MidCase {
  const char* name;
  std::uint16_t v1, v2;
  std::uint8_t l1, l2;
  Words expected;  // (v1 + ((v2 - v1) x shape[k] >> 10)) & 1023
};
class PaMiddle : public PaRamps, public ::testing::WithParamInterface<MidCase> {};

TEST_P(PaMiddle, MiddleRampFromTheTwoPeaks) {
  t_pa_RampMidParam m{GetParam().v1, GetParam().v2, GetParam().l1, GetParam().l2, 1};
  Words w(16);
  PA0_1BuildRampMid(&m, w.data());
  EXPECT_EQ(w, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PaMiddle,
                         ::testing::Values(
                             // Equal levels: the down shape 64 (k + 1).
                             MidCase{"equalLevelsGoDown",
                                     600,
                                     500,
                                     7,
                                     7,
                                     {593, 587, 581, 575, 568, 562, 556, 550, 543, 537, 531, 525, 518, 512, 506, 500}},
                             MidCase{"lessPowerGoesDown",
                                     549,
                                     509,
                                     7,
                                     9,
                                     {546, 544, 541, 539, 536, 534, 531, 529, 526, 524, 521, 519, 516, 514, 511, 509}},
                             // More power in the second slot: the up shape 32 (k + 1).
                             MidCase{"morePowerGoesUp",
                                     500,
                                     600,
                                     9,
                                     7,
                                     {503, 506, 509, 512, 515, 518, 521, 525, 528, 531, 534, 537, 540, 543, 546, 550}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PaRamps, MiddleRampOfAnUnknownBandBlocks) {
  Words w(16, 0);
  t_pa_RampMidParam up{500, 600, 9, 7, 3};
  PA0_1BuildRampMid(&up, w.data());
  EXPECT_TRUE(probe_.Blocking(0x37000101));
  t_pa_RampMidParam down{500, 600, 7, 9, 32};
  PA0_1BuildRampMid(&down, w.data());
  EXPECT_TRUE(probe_.Blocking(0x37000102));
  EXPECT_EQ(w, Words(16, 0));
}

// ---- Packet tables -----------------------------------------------------------------------------

class PaPacket : public PaRamps {
 protected:
  // Two adjacent uplink slots 2 and 3 at PCL 7 and 9, GSM, temperature band 1.
  void order(std::uint8_t slot_min) {
    a_pa_Ramp[2] = 7;
    a_pa_Ramp[3] = 9;
    ctrl_ = {{1, 1}, {1, 1}, pairs_, 2, slot_min};
  }
  std::uint8_t pairs_[8] = {7, 2, 9, 3, 0, 0, 0, 0};
  t_pa_CtrlRampParam ctrl_{};
};

// First slot: the golden ramp; word 34 = 715 + 2 x 4 - 624; words 35 to 50 the
// middle ramp from 549 down to 509 (second slot PCL 9: 520 - 11); second slot:
// the ramp of PCL 9.
TEST_F(PaPacket, TwoSlotsBuildBothRampsAndTheMiddle) {
  order(0);
  v_pa_FreqCompDone = 3;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(v_dsp_Power1, 1);  // built into a_pa_PowerRamp_Control
  EXPECT_EQ(v_dsp_GprsTxRamping, 1);
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 34), kGolden);
  EXPECT_EQ(a_pa_PowerRamp_Control[34], 99);
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 35, 16),
            (Words{546, 544, 541, 539, 536, 534, 531, 529, 526, 524, 521, 519, 516, 514, 511, 509}));
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 51, 34), build(1, 9, 1));
  EXPECT_EQ(a_pa_PowerRamp_Control[67], 509);
  EXPECT_EQ(ctrl_.v_SlotMin, 2);
  EXPECT_EQ(v_pa_FreqCompDone, 0);  // both peaks rebuilt without the carrier correction
  EXPECT_EQ(words(a_pa_PowerRamp_Control2, 85), Words(85, 0));
  // The flush is handed the table just built, through the one helper.
  PA0_5SelectPacketTable();
  EXPECT_EQ(v_dsp_CurrentPowerArray, 1);
  EXPECT_EQ(PA0_6LastPacketTable(), a_pa_PowerRamp_Control);
}

TEST_F(PaPacket, AnUnchangedBuildCopiesBothRampsIntoTheOtherTable) {
  order(0);
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  // The next build: same slots, levels, band and compensation.
  std::memcpy(a_pa_OldRamp, a_pa_Ramp, 8);
  ctrl_.s_New.v_TempBand = 0;  // the temperature band is not compared
  v_pa_FreqCompDone = 3;
  a_pa_PowerRamp_Control[16] = 555;  // the corrected peak of the last transmission
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(v_dsp_Power1, 0);  // built into a_pa_PowerRamp_Control2
  EXPECT_EQ(words(a_pa_PowerRamp_Control2, 34), words(a_pa_PowerRamp_Control, 34));
  EXPECT_EQ(words(a_pa_PowerRamp_Control2 + 51, 34), words(a_pa_PowerRamp_Control + 51, 34));
  EXPECT_EQ(v_pa_FreqCompDone, 3);
  PA0_5SelectPacketTable();
  EXPECT_EQ(v_dsp_CurrentPowerArray, 0);
  EXPECT_EQ(PA0_6LastPacketTable(), a_pa_PowerRamp_Control2);
}

TEST_F(PaPacket, ChangedLevelOrCompensationRebuildsThatSlotOnly) {
  order(2);
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  std::memcpy(a_pa_OldRamp, a_pa_Ramp, 8);
  v_pa_FreqCompDone = 3;
  a_dsp_NewCompensatePwr[3] = 5;  // the second slot's compensation changed
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(words(a_pa_PowerRamp_Control2, 34), kGolden);
  EXPECT_EQ(a_pa_PowerRamp_Control2[67], 509 - 5);
  EXPECT_EQ(v_pa_FreqCompDone, 1);
}

// The other table holds positions 0 and 1: a slot whose position in the last
// build would be 2 or more (or below 0) is rebuilt, not copied from elsewhere.
TEST_F(PaPacket, ReuseFromAPositionOutsideTheTableRebuilds) {
  order(2);
  std::memcpy(a_pa_OldRamp, a_pa_Ramp, 8);
  for (std::int16_t& w : a_pa_PowerRamp_Control2) w = 0x3FF;
  ctrl_.v_SlotMin = 0;  // slots 2 and 3 would sit at positions 2 and 3
  v_pa_FreqCompDone = 3;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 34), kGolden);
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 51, 34), build(1, 9, 1));
  EXPECT_EQ(v_pa_FreqCompDone, 0);
  ctrl_.v_SlotMin = 5;  // position -3
  v_pa_FreqCompDone = 3;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(words(a_pa_PowerRamp_Control2, 34), kGolden);
  EXPECT_EQ(v_pa_FreqCompDone, 0);
}

TEST_F(PaPacket, OneSlotUsesTheFirstPositionOnly) {
  a_pa_Ramp[4] = 7;
  std::uint8_t one[2] = {7, 4};
  t_pa_CtrlRampParam c{{1, 1}, {1, 1}, one, 1, 0};
  PA0_3CtrlPowerLevelGPRS(&c);
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 34), kGolden);
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 34, 51), Words(51, 0));
  EXPECT_EQ(c.v_SlotMin, 4);
}

// Any other count of pairs builds nothing and leaves which table was built
// last unchanged.
TEST_F(PaPacket, OtherPairCountsBuildNothing) {
  order(0);
  for (std::uint8_t n : {0, 3, 4}) {
    ctrl_.v_TS_nb = n;
    PA0_3CtrlPowerLevelGPRS(&ctrl_);
    EXPECT_EQ(v_dsp_Power1, 0) << int(n);
    EXPECT_EQ(v_dsp_GprsTxRamping, 0) << int(n);
  }
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 85), Words(85, 0));
}

// A packet maximum power outside the band's table reaches the build unclamped:
// both the ramp and the middle-ramp time take the nearest entry (PCL 19:
// 715 + 2 x 14 - 624), each with its report.
TEST_F(PaPacket, SecondSlotLevelOutsideTheTableTakesTheNearestEntry) {
  order(0);
  pairs_[2] = 25;
  a_pa_Ramp[3] = 25;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_EQ(a_pa_PowerRamp_Control[34], 119);
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 51, 34), build(1, 19, 1));
  expect_report(0x37000001);  // the second slot's ramp
  expect_report(0x37000303);  // the middle-ramp time
}

TEST_F(PaPacket, TwoSlotsOfAnUnknownBandBlock) {
  order(0);
  ctrl_.s_New.v_FreqBand = 3;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_TRUE(probe_.Blocking(0x37000302));
  pairs_[0] = 12;
  a_pa_Ramp[2] = 12;
  PA0_3CtrlPowerLevelGPRS(&ctrl_);
  EXPECT_TRUE(probe_.Blocking(0x37000301));
}

// ---- Carrier correction -------------------------------------------------------------------------

struct TuneCase {
  const char* name;
  std::uint8_t band;
  std::uint16_t arfcn;
  std::uint8_t level;
  std::int16_t correction;  // High 1+j from PCL 15 up, Mid 11+j above PCL 9, Low 21+j
};
class PaCarrier : public PaRamps, public ::testing::WithParamInterface<TuneCase> {};

TEST_P(PaCarrier, NormalBurstPeakFromTheKeptValue) {
  v_pa_TxPower = GetParam().level;
  v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = 500;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_NORMAL, GetParam().arfcn, GetParam().band);
  EXPECT_EQ(a_pa_PowerRamp_Control[16], 500 + GetParam().correction);
  EXPECT_EQ(v_pa_FreqCompDone, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, PaCarrier,
    ::testing::Values(TuneCase{"arfcn975IsChannel0", 1, 975, 10, 11}, TuneCase{"arfcn1023IsChannel48", 2, 1023, 10, 12},
                      TuneCase{"arfcn0IsChannel49", 2, 0, 10, 13}, TuneCase{"arfcn123IsChannel172", 1, 123, 10, 14},
                      TuneCase{"arfcn124AboveAllBounds", 1, 124, 10, 15}, TuneCase{"atPcl1TakesHigh", 1, 975, 15, 1},
                      TuneCase{"abovePcl1", 1, 975, 19, 1}, TuneCase{"atPcl2TakesLow", 1, 975, 9, 21},
                      TuneCase{"dcsAtBound", 4, 600, 10, 11}, TuneCase{"dcsAboveAll", 4, 885, 10, 15},
                      TuneCase{"pcsWithoutBit15", 8, 0x8000 | 650, 10, 13},
                      TuneCase{"gsm850UsesItsBounds", 16, 200, 0, 25}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(PaRamps, CarrierCorrectionTwiceEqualsOnce) {
  std::uint16_t vpeak = 0;
  build(1, 10, 1, PA_BURST_NORMAL, &vpeak);
  Words w = build(1, 10, 1);
  std::memcpy(a_pa_PowerRamp_Control, w.data(), 34 * sizeof(std::int16_t));
  v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = static_cast<std::int16_t>(vpeak);
  v_pa_TxPower = 10;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_NORMAL, 0, 1);
  const Words once = words(a_pa_PowerRamp_Control, 85);
  PA0_4CtrlFreqTuneVpeak(PA_MODE_NORMAL, 0, 1);
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 85), once);
  EXPECT_EQ(once[16], vpeak + 13);
  // The access burst's table, from its own kept peak.
  v_pa_CurrPkPwrBeforeFreqCorrGSM_AB = 400;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_ACCESS, 975, 1);
  PA0_4CtrlFreqTuneVpeak(PA_MODE_ACCESS, 975, 1);
  EXPECT_EQ(a_pa_PowerRamp_Control_AB[16], 411);
}

class PaPacketCarrier : public PaPacket {
 protected:
  void SetUp() override {
    PaPacket::SetUp();
    order(0);
    PA0_3CtrlPowerLevelGPRS(&ctrl_);
    PA0_5SelectPacketTable();
    std::memcpy(a_pa_Ramp_saved, a_pa_Ramp, 8);
    v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1 = a_pa_PowerRamp_Control[16];  // 549
    v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2 = a_pa_PowerRamp_Control[67];  // 509
  }
};

// Slots 2 (PCL 7: Low, 21 + j) and 3 (PCL 9: Low) on ARFCN 0 (sub-band 2):
// both peaks + 23, the middle ramp from 572 down to 532.
TEST_F(PaPacketCarrier, TwoAdjacentSlotsCorrectBothPeaksAndTheMiddle) {
  v_dsp_TxAlloc = 0x0C;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_PACKET, 0, 1);
  EXPECT_EQ(a_pa_PowerRamp_Control[16], 572);
  EXPECT_EQ(a_pa_PowerRamp_Control[67], 532);
  EXPECT_EQ(words(a_pa_PowerRamp_Control + 35, 16),
            (Words{569, 567, 564, 562, 559, 557, 554, 552, 549, 547, 544, 542, 539, 537, 534, 532}));
  EXPECT_EQ(v_pa_FreqCompDone, 3);
  const Words once = words(a_pa_PowerRamp_Control, 85);
  PA0_4CtrlFreqTuneVpeak(PA_MODE_PACKET, 0, 1);
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 85), once);
}

TEST_F(PaPacketCarrier, ASecondSlotNotAdjacentIsLeftAsBuilt) {
  v_dsp_TxAlloc = 0x14;  // slots 2 and 4
  const Words before = words(a_pa_PowerRamp_Control, 85);
  PA0_4CtrlFreqTuneVpeak(PA_MODE_PACKET, 0, 1);
  Words expected = before;
  expected[16] = 572;
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 85), expected);
}

TEST_F(PaPacketCarrier, NoUplinkSlotResetsTheFirstPeakOnly) {
  v_dsp_TxAlloc = 0;
  a_pa_PowerRamp_Control[16] = 999;
  Words expected = words(a_pa_PowerRamp_Control, 85);
  expected[16] = 549;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_PACKET, 0, 3);  // no level is corrected: the band is not looked at
  EXPECT_EQ(words(a_pa_PowerRamp_Control, 85), expected);
  EXPECT_EQ(v_pa_FreqCompDone, 3);
}

TEST_F(PaRamps, UnknownModeOrBandBlocks) {
  PA0_4CtrlFreqTuneVpeak(0, 37, 1);
  EXPECT_TRUE(probe_.Blocking(0x37000402));
  PA0_4CtrlFreqTuneVpeak(4, 37, 1);
  EXPECT_TRUE(probe_.Blocking(0x37000402));
  a_pa_PowerRamp_Control[16] = 123;
  PA0_4CtrlFreqTuneVpeak(PA_MODE_NORMAL, 37, 3);
  EXPECT_TRUE(probe_.Blocking(0x37000401));
  EXPECT_EQ(a_pa_PowerRamp_Control[16], 123);
  EXPECT_EQ(v_pa_FreqCompDone, 0);
}

// The shape pointers point into the RAM image: a change of the calibration is
// seen without setting them again.
TEST_F(PaRamps, ShapePointersPointIntoTheSection) {
  EXPECT_EQ(QuarterCosine_Up_HighLevel_GSM,
            s_hee_EepromBaseBand.s_pa_Hamming_Parameters.s_Hamming_GSM.Hamming_Up_HighLevel_GSM);
  EXPECT_EQ(MiddleHamming_Down_GSM850,
            s_hee_EepromBaseBand.s_pa_Hamming_Parameters.s_Hamming_GSM850.MiddleHamming_Down_GSM850);
  EXPECT_EQ(Hamming_Down_LowLevel_PCS,
            s_hee_EepromBaseBand.s_pa_Hamming_Parameters.s_Hamming_PCS.Hamming_Down_LowLevel_PCS);
  EXPECT_EQ(QuarterCosine_Up_LowLevel_DCS,
            s_hee_EepromBaseBand.s_pa_Hamming_Parameters.s_Hamming_DCS.Hamming_Up_LowLevel_DCS);
  EXPECT_EQ(a_pa_TempBound[0], 45000000);
  EXPECT_EQ(a_pa_TempBound[1], 10000000);
}

}  // namespace

namespace {

// The built-in defaults of both amplifier variants give sound ramps at every
// band, level and temperature band: up samples rising to the peak, down
// samples falling from it, every level word inside 10 bits, and more power
// (a lower level) never a lower peak.
TEST(PaDefaults, EveryRampOfBothVariantsRisesAndFalls) {
  ErrorProbe probe;
  for (std::uint8_t variant : {0, 1}) {
    v_hen_PA_TypeSource2 = variant;
    RF0_1InitRAMRadioParameter();
    struct Band {
      std::uint8_t code, first, last;
    };
    for (const Band b : {Band{1, 5, 19}, Band{4, 0, 15}, Band{8, 0, 15}, Band{16, 5, 19}}) {
      for (std::uint8_t t = 0; t < 3; ++t) {
        std::int16_t previous_peak = 1024;
        for (std::uint8_t level = b.first; level <= b.last; ++level) {
          t_pa_RampParam p{0, level, b.code, t, PA_BURST_NORMAL, 0, 0xFF};
          std::int16_t w[34];
          PA0_0BuildRampUpAndDown(&p, w);
          const std::string at = std::to_string(variant) + "/" + std::to_string(b.code) + "/" + std::to_string(level) +
                                 "/" + std::to_string(t);
          EXPECT_GT(w[16], 0) << at;
          EXPECT_LT(w[16], 1024) << at;
          EXPECT_LE(w[16], previous_peak) << at;
          previous_peak = w[16];
          for (int k = 2; k < 15; ++k) EXPECT_LE(w[k], w[k + 1]) << at << " up word " << k;
          EXPECT_LE(w[15], w[16]) << at;
          EXPECT_LE(w[18], w[16]) << at;
          for (int k = 18; k < 32; ++k) EXPECT_GE(w[k], w[k + 1]) << at << " down word " << k;
          for (int k = 1; k < 34; ++k) {
            if (k == 17) continue;  // the ramp-down time is no level
            EXPECT_TRUE(w[k] >= 0 && w[k] < 1024) << at << " word " << k;
          }
          EXPECT_GT(w[0], 0) << at;   // ramp-up time
          EXPECT_GT(w[17], 0) << at;  // ramp-down time
        }
      }
    }
  }
  v_hen_PA_TypeSource2 = 0;
  std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
  EXPECT_FALSE(probe.Reported());
}

}  // namespace
