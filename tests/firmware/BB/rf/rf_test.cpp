// RF driver: the receive gain and reference level from the calibration, the
// RF signal state records, the test tool's continuous radio settings, the
// built-in defaults of both amplifier variants, and the transceiver
// programming after a DSP start as the DSP sees it over the host port.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "error_probe.h"
#include "hen.h"
#include "hfd2bb.h"
#include "hfd2pro.h"
#include "l1a.h"
#include "pa.h"
#include "rf.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }

void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

void no_handler(std::uint8_t) {}

// R05 with the default configuration word 0x0A8D: ((0x0A8D & 0x1F80) << 8) |
// ((0x0A8D & 0x7F) << 7) | tail.
constexpr std::uint32_t kR05Default = 0x0C6A8685u, kR05CalDefault = 0x0C6A86C5u;
constexpr std::uint32_t kR20 = 0x0C60B020u, kR22 = 0x0C640022u;

// ---- Receive gain -------------------------------------------------------------------------

class RxGain : public ::testing::Test {
 protected:
  void SetUp() override {
    RF0_1InitRAMRadioParameter();
    v_rf_RadioTemperature = 20000000;  // between the default bounds: range 1
  }
  void TearDown() override {
    v_rf_RadioTemperature = 0;
    std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
  }
  // Gain words that name their index (bit 9 set: no high-band offset).
  static void indexed_gains() {
    for (int i = 0; i < 87; ++i)
      s_hee_EepromBaseBand.s_Rx_Generic.v_rf_RxAgc[i].set(static_cast<std::uint16_t>(0x200 + i));
  }
  // Fine gains that name their entry (5 x range + sub-band) in every band.
  static void indexed_fine_gains() {
    t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
    for (int k = 0; k < 15; ++k)
      c.s_Rx_GSM.a_rf_FineGain[k] = c.s_Rx_DCS.a_rf_FineGain[k] = c.s_Rx_PCS.a_rf_FineGain[k] =
          c.s_Rx_GSM850.a_rf_FineGain[k] = static_cast<std::int8_t>(k);
  }
  static st_rf_RxParam gain(std::int8_t level, std::uint16_t arfcn) {
    st_rf_RxParam p{0xFFFF, 0x7FFF};
    RF1_0CtrlRxGain(level, arfcn, &p);
    return p;
  }
};

struct LevelCase {
  const char* name;
  std::int8_t level;
  int index;          // gain word used
  std::int8_t clamp;  // antenna level after clamping
};
class RxGainLevel : public RxGain, public ::testing::WithParamInterface<LevelCase> {};

// GSM 900 with the defaults: Pant1 -111, 86 steps, so Pant2 = -25. Pref =
// 8 x (((43 + 12) >> 1) + L) + fine gain.
TEST_P(RxGainLevel, ClampsTheLevelToTheBandsTable) {
  indexed_gains();
  indexed_fine_gains();
  const st_rf_RxParam p = gain(GetParam().level, 37);  // channel 86: sub-band 2 of 65, 80, 120, 155
  EXPECT_EQ(p.Agc, 0x200 + GetParam().index);
  EXPECT_EQ(p.Pref, 8 * (27 + GetParam().clamp) + 5 * 1 + 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, RxGainLevel,
                         ::testing::Values(LevelCase{"farBelowPant1", -128, 86, -111},
                                           LevelCase{"atPant1", -111, 86, -111},
                                           LevelCase{"justAbovePant1", -110, 85, -110},
                                           LevelCase{"middle", -60, 35, -60}, LevelCase{"justBelowPant2", -26, 1, -26},
                                           LevelCase{"atPant2", -25, 0, -25}, LevelCase{"abovePant2", 10, 0, -25}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RxGain, HighestLevelOfEachBandIsRecomputedFromTheCalibration) {
  gain(-60, 37);
  EXPECT_EQ(v_rf_Pant2_GSM, -25);
  EXPECT_EQ(v_rf_Pant2_DCS, -22);
  EXPECT_EQ(v_rf_Pant2_PCS, -21);
  EXPECT_EQ(v_rf_Pant2_GSM850, -4);
  s_hee_EepromBaseBand.s_Rx_DCS.v_rf_Pant1 = -100;
  gain(-60, 37);
  EXPECT_EQ(v_rf_Pant2_DCS, -14);
}

// With the default gain words, index 0 is 0x0008: the high bands take the
// offset 8 off it (bit 9 clear), the low bands keep it.
TEST_F(RxGain, TopOfTheHighBandsReadsGainZero) {
  EXPECT_EQ(gain(-22, 700).Agc, 0);           // DCS at Pant2
  EXPECT_EQ(gain(-21, 0x8000 | 600).Agc, 0);  // PCS at Pant2
  EXPECT_EQ(gain(-25, 37).Agc, 8);            // GSM 900 at Pant2
  EXPECT_EQ(gain(-4, 190).Agc, 8);            // GSM 850 at Pant2
  EXPECT_EQ(gain(-108, 700).Agc, 0x33F);      // DCS at Pant1: bit 9 set, no offset
  EXPECT_EQ(gain(-26, 700).Agc, 0x000C - 8);  // index -22 - (-26) = 4: 0x000C
}

struct TempCase {
  const char* name;
  std::int32_t temperature;
  int range;
};
class RxGainTemperature : public RxGain, public ::testing::WithParamInterface<TempCase> {};

// Default bounds 45,000,000 and 10,000,000: a temperature equal to a bound
// does not pass it.
TEST_P(RxGainTemperature, PicksTheRangeByTheBounds) {
  indexed_fine_gains();
  v_rf_RadioTemperature = GetParam().temperature;
  EXPECT_EQ(gain(-60, 700).Pref, 8 * (27 - 60) + 5 * GetParam().range + 1);  // DCS 700: sub-band 1
}

INSTANTIATE_TEST_SUITE_P(Bounds, RxGainTemperature,
                         ::testing::Values(TempCase{"hot", 45000001, 0}, TempCase{"atUpperBound", 45000000, 1},
                                           TempCase{"normal", 20000000, 1}, TempCase{"justAboveLower", 10000001, 1},
                                           TempCase{"atLowerBound", 10000000, 2}, TempCase{"cold", -5000000, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

struct ChannelCase {
  const char* name;
  std::uint16_t arfcn;
  int sub_band;
};
class RxGainChannel : public RxGain, public ::testing::WithParamInterface<ChannelCase> {};

// GSM 900 bounds 0, 48, 49, 172 (channel numbers: ARFCN 975 is 0, ARFCN 0 is
// 49, ARFCN 124 is 173); the other bands keep their default bounds.
TEST_P(RxGainChannel, SubBandOfTheCarrier) {
  indexed_fine_gains();
  const std::uint8_t b[4] = {0, 48, 49, 172};
  std::memcpy(s_hee_EepromBaseBand.s_Rx_GSM.a_rf_ChanBound, b, 4);
  EXPECT_EQ(gain(-60, GetParam().arfcn).Pref, 8 * (27 - 60) + 5 + GetParam().sub_band);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, RxGainChannel,
    ::testing::Values(ChannelCase{"arfcn975IsChannel0", 975, 0}, ChannelCase{"arfcn976IsChannel1", 976, 1},
                      ChannelCase{"arfcn1023IsChannel48", 1023, 1}, ChannelCase{"arfcn0IsChannel49", 0, 2},
                      ChannelCase{"arfcn1IsChannel50", 1, 3}, ChannelCase{"arfcn123IsChannel172", 123, 3},
                      ChannelCase{"arfcn124AboveAllBounds", 124, 4}, ChannelCase{"dcsAtFirstBound", 660, 0},
                      ChannelCase{"dcsAboveFirstBound", 661, 1}, ChannelCase{"dcsAboveAllBounds", 885, 4},
                      ChannelCase{"pcsWithoutBit15", 0x8000 | 600, 1}, ChannelCase{"pcsAtLastBound", 0x8000 | 752, 3},
                      ChannelCase{"gsm850Low", 128, 0}, ChannelCase{"gsm850High", 251, 4}),
    [](const auto& i) { return std::string(i.param.name); });

// A step count beyond the 87 gain words (a damaged calibration) reads the last
// word instead of memory behind the table.
TEST_F(RxGain, StepCountBeyondTheTableReadsTheLastWord) {
  indexed_gains();
  s_hee_EepromBaseBand.s_Rx_Generic.v_rf_AgcStepNumber = 200;  // Pant2 GSM = -111 + 200 = 89
  EXPECT_EQ(gain(-111, 37).Agc, 0x200 + 86);
  EXPECT_EQ(gain(89, 37).Agc, 0x200);
}

// ---- Records queued in the DSP buffers ------------------------------------------------------

class RfRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = no_handler;
    hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_ABSENT);  // the start loads the defaults
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    // The start's programming countdown runs first.
    for (int f = 0; f < 26; ++f) {
      DSP0_3Send();
      run_frames(1);
      DSP0_4ResultTreatment();
    }
    tx_mark_ = p_dsp_TxBuffPtr;
    sci_mark_ = p_dsp_SciBuffPtr;
  }
  void TearDown() override {
    hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_VALID);
    v_hen_PA_TypeSource2 = 0;
  }
  Words commands() {
    Words w(tx_mark_, p_dsp_TxBuffPtr);
    tx_mark_ = p_dsp_TxBuffPtr;
    return w;
  }
  Words serial() {
    Words w(sci_mark_, p_dsp_SciBuffPtr);
    sci_mark_ = p_dsp_SciBuffPtr;
    return w;
  }
  static Words frames_record(std::initializer_list<std::uint32_t> frames) {
    Words w{static_cast<std::uint16_t>(0x0200 + 4 + 2 * frames.size()), v_dsp_JobId,
            static_cast<std::uint16_t>(3 * frames.size()), static_cast<std::uint16_t>(frames.size())};
    for (std::uint32_t f : frames) {
      w.push_back(static_cast<std::uint16_t>(f >> 16));
      w.push_back(static_cast<std::uint16_t>(f));
    }
    return w;
  }
  std::uint16_t* tx_mark_ = nullptr;
  std::uint16_t* sci_mark_ = nullptr;
  ErrorProbe probe_;
};

struct StateCase {
  const char* name;
  std::uint8_t op, band;
  std::uint16_t word;
};
class RfSignalState : public RfRecords, public ::testing::WithParamInterface<StateCase> {};

TEST_P(RfSignalState, QueuesTheEightWordRecord) {
  RF1_1CtrlRfsigState(GetParam().op, GetParam().band);
  const std::uint16_t v = GetParam().word;
  EXPECT_EQ(commands(), (Words{0x0108, v_dsp_JobId, 0x00BC, 0xB542, 0x0000, 0x0002, v, v}));
  EXPECT_TRUE(serial().empty());
}

INSTANTIATE_TEST_SUITE_P(States, RfSignalState,
                         ::testing::Values(StateCase{"offGsm", 0, 1, 0x0000}, StateCase{"offAnyValue", 0, 77, 0x0000},
                                           StateCase{"rxGsm", 1, 1, 0x0C80}, StateCase{"rxEgsm", 1, 2, 0x0C80},
                                           StateCase{"rxGsm850", 1, 16, 0x0C80}, StateCase{"rxDcs", 1, 4, 0x0C82},
                                           StateCase{"rxPcs", 1, 8, 0x0C82}, StateCase{"txGsm", 2, 2, 0x1480},
                                           StateCase{"txGsm850", 2, 16, 0x1480}, StateCase{"txDcs", 2, 4, 0x1482},
                                           StateCase{"txPcs", 2, 8, 0x1482},
                                           StateCase{"programmingNoBand", 3, 0, 0x0400},
                                           StateCase{"programmingAnyValue", 3, 77, 0x0400}),
                         [](const auto& i) { return std::string(i.param.name); });

struct StateFault {
  const char* name;
  std::uint8_t op, band;
  std::uint32_t code;
};
class RfSignalStateFault : public RfRecords, public ::testing::WithParamInterface<StateFault> {};

TEST_P(RfSignalStateFault, BlocksAndQueuesNothing) {
  RF1_1CtrlRfsigState(GetParam().op, GetParam().band);
  EXPECT_TRUE(probe_.Blocking(GetParam().code));
  EXPECT_TRUE(commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, RfSignalStateFault,
                         ::testing::Values(StateFault{"operation4", 4, 1, 0x35010101},
                                           StateFault{"transmitBand3", 2, 3, 0x35010101},
                                           StateFault{"transmitBand0", 2, 0, 0x35010101},
                                           StateFault{"receiveBand0", 1, 0, 0x35010102},
                                           StateFault{"receiveBand32", 1, 32, 0x35010102}),
                         [](const auto& i) { return std::string(i.param.name); });

struct TatCase {
  const char* name;
  std::uint8_t op;
  std::uint16_t arfcn;
  std::vector<std::uint32_t> frames;
};
class RfTatSwitch : public RfRecords, public ::testing::WithParamInterface<TatCase> {};

// R21 = (ARFCN & 0x3FF) << 6 | 0x10000 for PCS | 0x0C600021; R23 = (TXB &
// 0x1FF) << 6 | 0x0C600023 with the default TXB 0x01B0, 0x01D0, 0x000D, 0x0193.
TEST_P(RfTatSwitch, QueuesTheContinuousRegisterSet) {
  RF2_3TATSwitchRadio(GetParam().op, GetParam().arfcn, 0x3FF);  // the gain argument is not used
  const auto& f = GetParam().frames;
  Words expected;
  if (!f.empty()) {
    expected = {static_cast<std::uint16_t>(0x0200 + 4 + 2 * f.size()), v_dsp_JobId,
                static_cast<std::uint16_t>(3 * f.size()), static_cast<std::uint16_t>(f.size())};
    for (std::uint32_t x : f) {
      expected.push_back(static_cast<std::uint16_t>(x >> 16));
      expected.push_back(static_cast<std::uint16_t>(x));
    }
  }
  EXPECT_EQ(serial(), expected);
  EXPECT_TRUE(commands().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RfTatSwitch,
    ::testing::Values(TatCase{"receiveGsm37", 1, 37, {kR05Default, 0x0C600961u, kR22, kR20}},
                      TatCase{"receiveDcs698", 1, 698, {kR05Default, 0x0C60AEA1u, kR22, kR20}},
                      TatCase{"receivePcs600", 1, 0x8000 | 600, {kR05Default, 0x0C619621u, kR22, kR20}},
                      TatCase{"transmitGsm37", 2, 37, {0x0C600961u, kR22, 0x0C606C23u}},
                      TatCase{"transmitEgsm1000", 2, 1000, {0x0C60FA21u, kR22, 0x0C606C23u}},
                      TatCase{"transmitDcs512", 2, 512, {0x0C608021u, kR22, 0x0C607423u}},
                      TatCase{"transmitPcs810", 2, 0x8000 | 810, {0x0C61CAA1u, kR22, 0x0C6064E3u}},
                      TatCase{"transmitGsm850128", 2, 128, {0x0C602021u, kR22, 0x0C600363u}}, TatCase{"off", 0, 37, {}},
                      TatCase{"programming", 3, 37, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// After a DSP start the transceiver gets, over the host port, the four
// serial-control records and the four RF signal state records of the
// programming countdown, each in its frame: checked on the DSP model's record
// of every buffer handed over.
TEST(RfProgramming, AfterADspStartTheTransceiverGetsItsRecordsFrameByFrame) {
  ErrorProbe probe;
  board::the_board().reset();
  v_l1a_Mode = 0;
  p_din_AddressDspResultInt = no_handler;
  hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_ABSENT);
  v_dsp_CAFC_value = 0x1234;
  DSP7_0InitAll(0);
  ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
  EXPECT_EQ(v_dsp_RFinit_frames, RF_INIT_FRAMES);
  const std::size_t handed_before = model().handed_over().size();
  const std::size_t frames_before = model().transceiver_frames().size();
  // Transceiver frames per flush: 0x0C6xxxxx (the codec's start words, in the
  // same buffer, carry the codec's address bits instead).
  std::vector<std::vector<std::uint32_t>> rf_by_flush(26);
  std::vector<std::vector<std::uint16_t>> state_by_flush(26);
  std::int32_t afc_after_23 = 0;
  for (int n = 25; n >= 0; --n) {
    const std::size_t h0 = model().handed_over().size();
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
    if (n == 23) afc_after_23 = v_dsp_CAFC_value;
    const auto& handed = model().handed_over();
    for (std::size_t i = h0; i < handed.size(); ++i) {
      const auto& w = handed[i].words;
      if (handed[i].serial) {
        for (std::size_t r = 0; r + 4 <= w.size();) {
          const std::size_t len = w[r] & 0xFF;
          if (len < 4 || r + len > w.size()) break;
          for (std::size_t k = r + 4; k + 1 < r + len; k += 2) {
            const std::uint32_t x = static_cast<std::uint32_t>(w[k]) << 16 | w[k + 1];
            if ((x >> 20) == 0x0C6) rf_by_flush[n].push_back(x);
          }
          r += len;
        }
      } else {
        for (std::size_t r = 0; r + 8 <= w.size(); ++r)
          if (w[r] == 0x0108 && w[r + 2] == 0x00BC && w[r + 3] == 0xB542 && w[r + 6] == w[r + 7])
            state_by_flush[n].push_back(w[r + 6]);
      }
    }
  }
  EXPECT_GT(model().handed_over().size(), handed_before);
  EXPECT_EQ(v_dsp_RFinit_frames, 0);
  // Defaults: DCXO DAC 178 (R03 = 178 << 6 | 0x0C604003), R08 = 8 << 11 | tail.
  std::vector<std::vector<std::uint32_t>> rf_expected(26);
  rf_expected[23] = {0x0C604004u, 0x0C606C83u, kR05Default, 0x0C624008u};
  rf_expected[9] = {kR05CalDefault, kR20, 0x0C600961u, 0x0C624208u};
  rf_expected[6] = {kR20, 0x0C60AEA1u, 0x0C624308u};
  rf_expected[1] = {kR05Default};
  for (int n = 25; n >= 0; --n) EXPECT_EQ(rf_by_flush[n], rf_expected[n]) << "flush with " << n << " frames to go";
  // The first flush also carries the start's own RF signal state (off).
  std::vector<std::vector<std::uint16_t>> state_expected(26);
  state_expected[25] = {0x0000};
  state_expected[8] = {0x0400};
  state_expected[7] = {0x0000};
  state_expected[5] = {0x0400};
  state_expected[2] = {0x0000};
  for (int n = 25; n >= 0; --n)
    EXPECT_EQ(state_by_flush[n], state_expected[n]) << "flush with " << n << " frames to go";
  // The DSP shifted exactly these frames out to the transceiver.
  const auto& out = model().transceiver_frames();
  std::vector<std::uint32_t> shifted;
  for (std::size_t i = frames_before; i < out.size(); ++i)
    if ((out[i] >> 20) == 0x0C6) shifted.push_back(out[i]);
  EXPECT_EQ(shifted.size(), 12u);
  // Step 23 also set the frequency control back to its calibrated start value.
  EXPECT_NE(afc_after_23, 0x1234);
  hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_VALID);
}

// ---- Defaults -------------------------------------------------------------------------------

// The values the handset's defaults name, read back through the typed record
// after a load.
TEST(RfDefaults, LoadFillsTheSectionWithTheNamedValues) {
  std::memset(s_hee_EepromBaseBand.bytes(), 0xA5, sizeof s_hee_EepromBaseBand);
  v_hen_PA_TypeSource2 = 0;
  RF0_1InitRAMRadioParameter();
  const t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
  EXPECT_EQ(c.s_Header.v_hee_SectionSize.get(), 4528);
  EXPECT_EQ(c.s_Header.v_hee_Signature.get(), 0x31323334u);
  EXPECT_EQ(c.s_Rx_GSM.v_rf_Pant1, -111);
  EXPECT_EQ(c.s_Rx_DCS.v_rf_Pant1, -108);
  EXPECT_EQ(c.s_Rx_PCS.v_rf_Pant1, -107);
  EXPECT_EQ(c.s_Rx_GSM850.v_rf_Pant1, -90);
  const std::uint8_t gsm[4] = {65, 80, 120, 155};
  EXPECT_EQ(std::memcmp(c.s_Rx_GSM.a_rf_ChanBound, gsm, 4), 0);
  const std::uint16_t dcs[4] = {660, 710, 780, 850}, pcs[4] = {572, 632, 692, 752}, g850[4] = {153, 178, 203, 227};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(c.s_Rx_DCS.a_rf_ChanBound[j].get(), dcs[j]);
    EXPECT_EQ(c.s_Rx_PCS.a_rf_ChanBound[j].get(), pcs[j]);
    EXPECT_EQ(c.s_Rx_GSM850.a_rf_ChanBound[j].get(), g850[j]);
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.s_Rx_Generic.v_rf_RxAgc[i].get(), 0x0008 + i) << i;
  EXPECT_EQ(c.s_Rx_Generic.v_rf_RxAgc[7].get(), 0x0200);
  for (int i = 8; i < 87; ++i) EXPECT_GT(c.s_Rx_Generic.v_rf_RxAgc[i].get(), c.s_Rx_Generic.v_rf_RxAgc[i - 1].get());
  EXPECT_EQ(c.s_Rx_Generic.v_rf_RxAgc[86].get(), 0x033F);
  EXPECT_EQ(c.s_Rx_Generic.v_rf_RxMargin, 43);
  EXPECT_EQ(c.s_Rx_Generic.v_rf_AgcStepNumber, 86);
  EXPECT_EQ(c.s_Rx_Generic.v_rf_AgcOffsetLbHb, 8);
  EXPECT_EQ(c.s_Generic.a_pa_TempBound[0].get(), 45000000);
  EXPECT_EQ(c.s_Generic.a_pa_TempBound[1].get(), 10000000);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_Config05h.get(), 0x0A8D);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_Config08h, 8);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_DcxoCdac, 178);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_DcxoConfig, 1);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_TxBurstGsm.get(), 0x01B0);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_TxBurstDcs.get(), 0x01D0);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_TxBurstGsm850.get(), 0x000D);
  EXPECT_EQ(c.s_TransceiverParam.v_rf_TxBurstPcs.get(), 0x0193);
  EXPECT_EQ(c.s_Generic.v_pa_TxTRU_Default.get(), 91);
  EXPECT_EQ(c.s_Generic.v_pa_TxTRD_NB_Default.get(), 715);
  EXPECT_EQ(c.s_Generic.v_pa_TxTRD_AB_Default.get(), 475);
  EXPECT_EQ(c.s_Generic.v_pa_TxTRM_Default.get(), 715);
  EXPECT_EQ(c.s_Generic.v_dsp_RadioDelay_GSM.get(), -31);
  EXPECT_EQ(c.s_Generic.v_dsp_RadioDelay_DCS.get(), -31);
  EXPECT_EQ(c.s_Generic.v_dsp_RadioDelay_PCS.get(), -31);
  EXPECT_EQ(c.s_Generic.v_dsp_RadioDelay_GSM850.get(), -31);
  // The PA driver's copy of the bounds follows the load.
  EXPECT_EQ(a_pa_TempBound[0], 45000000);
  EXPECT_EQ(a_pa_TempBound[1], 10000000);
  std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
}

// The load takes the fitted amplifier's transmit tables and ramp shapes, and
// the rest from the common part: the whole section is written.
TEST(RfDefaults, TheSecondAmplifierVariantTakesItsOwnTables) {
  for (std::uint8_t second : {0, 1}) {
    std::memset(s_hee_EepromBaseBand.bytes(), 0xA5, sizeof s_hee_EepromBaseBand);
    v_hen_PA_TypeSource2 = second;
    RF0_1InitRAMRadioParameter();
    const t_hee_DefaultEepromBaseBand& d = s_hee_DefaultEepromBaseBand;
    const t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
    const t_pa_Tx& tx = second ? d.s_pa2_Tx : d.s_pa1_Tx;
    const t_pa_Hamming_Parameters& h = second ? d.s_pa2_Hamming_Parameters : d.s_pa1_Hamming_Parameters;
    EXPECT_EQ(std::memcmp(&c.s_pa_Tx, &tx, sizeof tx), 0) << int(second);
    EXPECT_EQ(std::memcmp(&c.s_pa_Hamming_Parameters, &h, sizeof h), 0) << int(second);
    EXPECT_EQ(std::memcmp(&c.s_Dcxo_Afc_Param, &d.s_Dcxo_Afc_Param, sizeof d.s_Dcxo_Afc_Param), 0);
    EXPECT_EQ(std::memcmp(c.bytes(), d.bytes(), 280), 0);  // header and receive calibration
    EXPECT_EQ(std::memcmp(&c.s_Generic, &d.s_Generic, sizeof d.s_Generic), 0);
    EXPECT_EQ(std::memcmp(&c.s_TransceiverParam, &d.s_TransceiverParam, sizeof d.s_TransceiverParam), 0);
  }
  // The two variants differ in both the tables and the shapes.
  EXPECT_NE(std::memcmp(&s_hee_DefaultEepromBaseBand.s_pa1_Tx, &s_hee_DefaultEepromBaseBand.s_pa2_Tx, sizeof(t_pa_Tx)),
            0);
  EXPECT_NE(std::memcmp(&s_hee_DefaultEepromBaseBand.s_pa1_Hamming_Parameters,
                        &s_hee_DefaultEepromBaseBand.s_pa2_Hamming_Parameters, sizeof(t_pa_Hamming_Parameters)),
            0);
  v_hen_PA_TypeSource2 = 0;
  std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
}

// A DSP start keeps a valid (calibrated) radio section and loads the defaults
// only when the store could not give one.
TEST(RfDefaults, ADspStartKeepsAValidSection) {
  ErrorProbe probe;
  board::the_board().reset();
  v_l1a_Mode = 0;
  p_din_AddressDspResultInt = no_handler;
  std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
  s_hee_EepromBaseBand.s_Rx_GSM.v_rf_Pant1 = -100;  // calibrated
  hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_VALID);
  DSP7_0InitAll(0);
  EXPECT_EQ(s_hee_EepromBaseBand.s_Rx_GSM.v_rf_Pant1, -100);
  hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_CHECKSUM);
  DSP7_0InitAll(0);
  EXPECT_EQ(s_hee_EepromBaseBand.s_Rx_GSM.v_rf_Pant1, -111);
  hee0_16SetSectionStatus(HEE_RADIO_SECTION, HEE_STATUS_VALID);
  std::memset(s_hee_EepromBaseBand.bytes(), 0, sizeof s_hee_EepromBaseBand);
}

}  // namespace
