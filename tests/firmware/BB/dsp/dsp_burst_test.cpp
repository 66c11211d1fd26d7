// Burst and measurement commands of the DSP driver: the command records word
// for word (one row per command), the band of an ARFCN (cross-checked with
// libosmocore's osmo-arfcn when installed, else GSM 05.05's band tables), the
// post-processing of the reads, and the SCH information against an encoder of
// GSM 05.02's synchronisation-burst bits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "error_probe.h"
#include "hfd2bb.h"
#include "l1a.h"
#include "l1s.h"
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

void ignore_results(std::uint8_t) {}

// Calibration values the records carry.
struct Cal {
  std::uint16_t config05h = 0x0A5A;
  std::array<std::uint16_t, 4> txburst{0x0101, 0x0102, 0x0103, 0x0104};  // GSM 900, DCS, PCS, GSM 850
  std::array<std::int16_t, 4> delay{-31, -29, -27, -25};
  std::uint16_t bien1_nb = 0x0A5C, adc1a = 0x0123;
};

void apply_cal(const Cal& c) {
  t_hee_TransceiverParam& t = s_hee_EepromBaseBand.s_TransceiverParam;
  t.v_rf_Config05h.set(c.config05h);
  t.v_rf_TxBurstGsm.set(c.txburst[0]);
  t.v_rf_TxBurstDcs.set(c.txburst[1]);
  t.v_rf_TxBurstPcs.set(c.txburst[2]);
  t.v_rf_TxBurstGsm850.set(c.txburst[3]);
  t_hee_RadioGeneric& g = s_hee_EepromBaseBand.s_Generic;
  g.v_dsp_RadioDelay_GSM.set(c.delay[0]);
  g.v_dsp_RadioDelay_DCS.set(c.delay[1]);
  g.v_dsp_RadioDelay_PCS.set(c.delay[2]);
  g.v_dsp_RadioDelay_GSM850.set(c.delay[3]);
  g.v_pa_TxBIEN1_NB_Default.set(c.bien1_nb);
  g.v_dsp_ADC1A_timing.set(c.adc1a);
}

// Calibration index of a band code.
unsigned cal_index(std::uint8_t band) { return band == 2 ? 0 : band == 4 ? 1 : band == 8 ? 2 : 3; }

void push32(Words& w, std::uint32_t v) {
  w.push_back(static_cast<std::uint16_t>(v >> 16));
  w.push_back(static_cast<std::uint16_t>(v));
}

// The gain the RF driver gives for an expected level (halved Agc) on an ARFCN.
st_rf_RxParam gain_of(std::int16_t agc, std::uint16_t arfcn) {
  st_rf_RxParam g{0, 0};
  RF1_0CtrlRxGain(static_cast<std::int8_t>(agc / 2), arfcn, &g);
  return g;
}

class DspBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = ignore_results;
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
    apply_cal(cal_);
    v_dsp_CAFC_value = 0x0123;
    a_rf_DcOffsetCompensation[0] = 0x0011;
    a_rf_DcOffsetCompensation[1] = -2;
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_tch_control = {};
    v_dsp_Control_Mode = {};
    v_dsp_PdchDes.Mode = 0;
    v_dsp_NewGprsFrame = 0;
    v_dsp_NewRampSent = 0;
    v_dsp_CondRach = 0;
    v_dsp_waitframe = 0;
    v_dsp_Forbid_All_ADC = v_dsp_Forbid_Other_ADC_Reading = 0;
    v_dsp_Always_ADC1A_in_Tx = 0;
    v_bai_ADC_nb2send = v_bai_ADC_nb2read = v_bai_ADC_In_Burst_Asked = 0;
    v_bai_ADC_fifo2send = v_bai_ADC_fifo2read = 0;
    RachFlagCount = 0;
    mark_ = p_dsp_TxBuffPtr;
    head_ = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
    std::memset(head_, 0, 10 * sizeof(std::uint16_t));
  }
  void TearDown() override {
    v_dsp_tch_control = {};
    v_dsp_Control_Mode = {};
    v_dsp_PdchDes.Mode = 0;
    v_dsp_CAFC_value = 0;
    apply_cal(Cal{0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0});
    a_rf_DcOffsetCompensation[0] = a_rf_DcOffsetCompensation[1] = 0;
    v_dsp_SearchFch = false;
    v_dsp_NewGprsFrame = v_dsp_NewRampSent = v_dsp_CondRach = 0;
    v_bai_ADC_nb2send = v_bai_ADC_nb2read = v_bai_ADC_In_Burst_Asked = 0;
    v_bai_ADC_fifo2send = v_bai_ADC_fifo2read = 0;
    v_dsp_Forbid_Other_ADC_Reading = 0;
    RachFlagCount = 0;
  }
  Words appended() {
    Words w(mark_, p_dsp_TxBuffPtr);
    mark_ = p_dsp_TxBuffPtr;
    return w;
  }
  // Receive radio words R05, R21, R22, R20 of GSM 900 ARFCN 62 with the set-up's values.
  Words rx_radio(std::uint16_t gain) const {
    Words w{0x006A, 0x2D05, 0x0060, 0x0FA1, 0x0060, 0x48E2};
    push32(w, ((gain & 0x3FFu) << 6) | 0x600020u);
    return w;
  }
  // Transmit radio words R21, R22, R23, the seven PA words with B and the tail, band 2 (ARFCN 62).
  Words tx_radio(std::uint16_t b) const {
    Words w{0x0060, 0x0FA1, 0x0060, 0x48E2};
    push32(w, ((cal_.txburst[0] & 0x1FFu) << 6) | 0x600023u);
    push32(w, 0x04E00000u);
    push32(w, (((b & 0xFFu) + 0x800) << 8) | 0x04A00039u);
    push32(w, ((((b >> 8) & 0xFu) | 0x900) << 8) | 0x04A00039u);
    push32(w, 0x00A301C9u);
    push32(w, 0x00A300C9u);
    push32(w, 0x04E00000u);
    push32(w, 0x04E00000u);
    w.push_back(0x0002);
    w.push_back(0x0000);
    return w;
  }
  std::uint16_t tx_time(std::int16_t start) const {
    return static_cast<std::uint16_t>(((start + cal_.delay[0]) & 0x3FFF) | 0x4000);
  }
  Cal cal_;
  std::uint16_t* mark_ = nullptr;
  std::uint16_t* head_ = nullptr;
  ErrorProbe probe_;
};

Words cat(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

t_dsp_RxParam rx(std::uint16_t arfcn, std::int16_t start, std::int16_t agc = -140) {
  t_dsp_RxParam p{};
  p.ProcId = p.QueueType = 0xEEEE;
  p.Freq = arfcn;
  p.Start = start;
  p.Agc = agc;
  return p;
}

// ---- One row per command ------------------------------------------------------------------------
// Each row starts from the job counter 0x1200 (K = 0x1300) on GSM 900 ARFCN 62 with
// DCI 0x0011, DCQ -2, AFC 0x0123 and the calibration of the set-up.
TEST_F(DspBurst, GoldenRecordOfEachCommand) {
  const st_rf_RxParam g = gain_of(-140, 62);
  const std::uint16_t pref = static_cast<std::uint16_t>(g.Pref);
  const Words tail{0x0002, 0x0000};
  const Words rxr = rx_radio(g.Agc);
  // (ProcId, QueueType) written back, or none.
  using Back = std::pair<std::uint16_t, std::uint16_t>;
  const Back none{0xEEEE, 0xEEEE};
  struct Row {
    const char* name;
    std::function<Back()> call;
    Words words;
    Back back;
  };
  auto rx_call = [](std::int16_t start, std::function<void(t_dsp_RxParam&)> f) {
    return [start, f]() {
      t_dsp_RxParam p = rx(62, start);
      f(p);
      return Back{p.ProcId, p.QueueType};
    };
  };
  std::array<std::uint8_t, 23> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  const std::vector<Row> rows = {
      {"FCCH search start, immediate SCH, DTX",
       rx_call(1875,
               [](t_dsp_RxParam& p) {
                 v_dsp_tch_control.DTX_Flag = 1;
                 p.SchImmediate = true;
                 p.BurstNumber = 3;  // not a field of the search's control word
                 DSP2_1CtrlStartSearchFch(&p);
               }),
       cat(cat(Words{0x1118, 0x1300, HW_DSPJOB_FB_SEARCH, 0x0011, 0xFFFE, 0x8000, 0x0000, 0x2100, 0x9894, 0x0000, 0x0000, 0x0000,
                     0x0753, 0x002C},
               rxr),
           tail),
       {HW_DSPJOB_FB_SEARCH, 0}},
      {"FCCH search continued", rx_call(1875, [](t_dsp_RxParam& p) { DSP2_2CtrlContSearchFch(&p); }),
       Words{0x1105, 0x1300, HW_DSPJOB_FB_SEARCH_GO_ON, 0x08AB, 0x002E}, {HW_DSPJOB_FB_SEARCH_GO_ON, 0}},
      {"FCCH search stopped, window wraps", rx_call(16040, [](t_dsp_RxParam& p) { DSP2_0CtrlStopSearchFch(&p); }),
       Words{0x1105, 0x1300, HW_DSPJOB_FB_SEARCH_STOP, 0x0000, 0x0030}, {HW_DSPJOB_FB_SEARCH_STOP, 0}},
      {"frequency measurement", rx_call(100, [](t_dsp_RxParam& p) { DSP2_4CtrlMeasureFreq(&p); }),
       cat(cat(Words{0x1114, 0x1300, HW_DSPJOB_FREQ_MEASURE, 0x0003, 0x0011, 0xFFFE, 0x9894, 0x0138, 0x0064, 0x0008}, rxr), tail),
       {HW_DSPJOB_FREQ_MEASURE, 0}},
      {"SCH, window before the frame", rx_call(20, [](t_dsp_RxParam& p) { DSP2_6CtrlRxSch(&p); }),
       cat(cat(Words{0x1113, 0x1300, HW_DSPJOB_SCH_RECEIVE, 0x0011, 0xFFFE, 0x9E94, 0x014E, 0x3FF2, 0x0006}, rxr), tail),
       {HW_DSPJOB_SCH_RECEIVE, 0}},
      {"CCH encoding, first octet of each pair low",
       [&block]() {
         DSP5_0CtrlEncodeCch(block.data());
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x010F, 0x1307, 0x005C, 0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0x0E0D, 0x100F, 0x1211, 0x1413,
             0x1615, 0x0017},
       none},
      {"normal burst into the CMI buffer, burst 2",
       rx_call(0x100,
               [](t_dsp_RxParam& p) {
                 p.CmiBuffId = 1;
                 p.BurstNumber = 2;
                 p.Tsc = 5;
                 p.Taf = 1;
                 p.CCH_decoder = true;
                 p.EndReportingPeriod = 1;
                 DSP5_1CtrlRxNormalBurst(&p);
               }),
       cat(cat(Words{0x1119, 0x1300, HW_DSPJOB_RX_CMI, 0xAEC7, 0xAE8D, 0x0000, 0x0005, pref, 0x0011, 0xFFFE, 0x4233, 0x9E94,
                     0x012A, 0x0100, 0x0004},
               rxr),
           tail),
       {HW_DSPJOB_RX_CMI, 0}},
      {"normal burst into the CMI buffer, burst 3",
       rx_call(0x100,
               [](t_dsp_RxParam& p) {
                 p.CmiBuffId = 1;
                 p.BurstNumber = 3;
                 p.CCH_compare = true;
                 p.Copy_CCH_CMI_BUFF = true;
                 p.Facch_dec_pos = 1;
                 DSP5_1CtrlRxNormalBurst(&p);
               }),
       cat(cat(Words{0x1119, 0x1300, HW_DSPJOB_RX_CMI, 0xAEE4, 0xAE8D, 0x0000, 0x0000, pref, 0x0011, 0xFFFE, 0x80DB, 0x9E94,
                     0x012A, 0x0100, 0x0004},
               rxr),
           tail),
       {HW_DSPJOB_RX_CMI, 0}},
      {"normal burst into the normal buffer, speech burst 3 does not toggle",
       rx_call(0x100,
               [](t_dsp_RxParam& p) {
                 p.BurstNumber = 3;
                 p.Tsc = 7;
                 DSP5_1CtrlRxNormalBurst(&p);
               }),
       cat(cat(Words{0x1118, 0x1300, HW_DSPJOB_RX_NORMAL, 0xAADD, 0xB0EF, 0x0007, pref, 0x0011, 0xFFFE, 0x0419, 0x9E94, 0x012A,
                     0x0100, 0x0004},
               rxr),
           tail),
       {HW_DSPJOB_RX_NORMAL, 0}},
      {"normal burst on the 52-multiframe idle, burst 1",
       rx_call(0x100,
               [](t_dsp_RxParam& p) {
                 p.BurstNumber = 1;
                 p.Tsc = 2;
                 DSP5_10CtrlRxNormalBurstIdle52(&p);
               }),
       cat(cat(Words{0x1119, 0x1300, HW_DSPJOB_RX_IDLE52, 0xAEE4, 0xAE8D, 0x0000, 0x0002, pref, 0x0011, 0xFFFE, 0x000B, 0x9E94,
                     0x012A, 0x0100, 0x0004},
               rxr),
           tail),
       {HW_DSPJOB_RX_IDLE52, 0}},
      {"normal burst transmit, burst 0 (its ramp record is K|07 = 0x1307)",
       [] {
         t_dsp_TxParam p{};
         p.Freq = 62;
         p.Start = 2500;
         p.Tsc = 3;
         DSP5_2CtrlTxNormalBurst(&p);
         return Back{p.ProcId, p.QueueType};
       },
       cat(Words{0x1120, 0x1401, HW_DSPJOB_TX_NORMAL, 0xAAFD, 0x0003, 0x0400, 0x2000, 0xAAFA, tx_time(2500), 0x0024},
           tx_radio(cal_.bien1_nb)),
       {HW_DSPJOB_TX_NORMAL, 1}},
      {"access burst (ramp record 0x1307), BSIC 101001 reversed",
       [] {
         t_dsp_TxRachParam p{};
         p.Start = 1875;
         p.Freq = 62;
         p.Bsic = 41;
         p.RachData = 0x23;
         DSP3_0CtrlTxRach(&p);
         return Back{0xEEEE, 0xEEEE};
       },
       cat(Words{0x111E, 0x1407, HW_DSPJOB_TX_ACCESS_RAMP, 0x0025, 0x0023, 0x2000, tx_time(1875), 0x0026}, tx_radio(cal_.bien1_nb)),
       none},
      {"DRX permission queued, a bit of 15..13 set",
       [] {
         t_dsp_AllowDRX drx{0x2ABC, 1};
         DSP5_3CtrlAllowDRX(&drx);
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x0104, 0x1307, 0x0ABC, 0x0001}, none},
      {"DRX permission queued, low bits kept",
       [] {
         t_dsp_AllowDRX drx{0x0011, 0};
         DSP5_3CtrlAllowDRX(&drx);
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x0104, 0x1307, 0x0031, 0x0000}, none},
      {"block decode trigger, sub-channel type 2",
       [] {
         v_dsp_Control_Mode = {1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
         DSP5_7CtrlTrigDecodeRxBlock(2);
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x0106, 0x13A7, 0x407C, 0xAAA3, 0x003B, 0xAA83}, none},
      {"CCH buffer reset under the current job identity",
       [] {
         v_dsp_JobId = 0x11A7;
         DSP5_9CtrlResetCchBuff();
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x0107, 0x11A7, 0x00A0, 0xAE8D, 0x0000, 0x0000, 0x0074}, none},
      {"power measurement, end of reporting period in the job identity",
       rx_call(2000,
               [](t_dsp_RxParam& p) {
                 p.EndReportingPeriod = 1;
                 DSP1_0CtrlPowerMeasure(&p);
               }),
       cat(cat(Words{0x1114, 0x1310, HW_DSPJOB_POWER_MEASURE, pref, 0x0011, 0xFFFE, 0x9094, 0x0050, 0x07D0, 0x000E}, rxr), tail),
       {HW_DSPJOB_POWER_MEASURE, 0}},
      {"power measurement with a fixed gain",
       rx_call(2000, [](t_dsp_RxParam& p) { DSP1_2CtrlPowerMeasureBis(&p, 0x12AB); }),
       Words{0x1114, 0x1300, HW_DSPJOB_POWER_MEASURE, 0x0000, 0x0011, 0xFFFE, 0x9094, 0x0050, 0x07D0, 0x000E, 0x006A, 0x2D05, 0x0060,
             0x0FA1, 0x0060, 0x48E2, 0x0060, 0xAAE0, 0x0002, 0x0000},
       {HW_DSPJOB_POWER_MEASURE, 0}},
      {"optional power measurement: nothing", rx_call(2000, [](t_dsp_RxParam& p) { DSP1_3CtrlOptionalPowerMeasure(&p); }),
       Words{}, none},
      {"interference measurement on 3 slots, the counter kept",
       [] {
         t_dsp_InterfParam p{};
         p.ProcId = p.QueueType = 0xEEEE;
         p.Freq = 62;
         p.Agc = -140;
         p.TS_Inter = 3;
         p.Start = 1250;
         DSP1_4CtrlInterferenceMeasure(&p);
         return Back{p.ProcId, p.QueueType};
       },
       cat(cat(Words{0x1119, 0x0300, HW_DSPJOB_INTERFERENCE, pref, 0x0011, 0xFFFE, 0x9094, 0x0138, 0x0003, 0x04E2, 0x0014}, rxr),
           Words{0x04E0, 0x0000, 0x04E0, 0x0000, 0x0002, 0x0000}),
       {HW_DSPJOB_INTERFERENCE, 0}},
      {"dummy pattern 344 quarter bits later",
       [] {
         t_dsp_DummyParam d{4039};
         DSP1_6CtrlInsertDummyPattern(&d);
         EXPECT_EQ(d.Start, 4383);
         return Back{0xEEEE, 0xEEEE};
       },
       Words{0x1105, 0x13A7, 0x80C8, 4383, 0x0002}, none},
  };
  std::uint16_t* const start = p_dsp_TxBuffPtr;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    p_dsp_TxBuffPtr = mark_ = start;
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_tch_control = {};
    const Back back = r.call();
    EXPECT_EQ(appended(), r.words);
    EXPECT_EQ(back, r.back);
  }
}

TEST_F(DspBurst, SearchStateAndCodecWait) {
  t_dsp_RxParam p = rx(62, 1875);
  DSP2_1CtrlStartSearchFch(&p);
  EXPECT_TRUE(v_dsp_SearchFch);
  v_bai_nb_wait_frame = 0;
  DSP2_0CtrlStopSearchFch(&p);
  EXPECT_FALSE(v_dsp_SearchFch);
  EXPECT_EQ(v_bai_nb_wait_frame, 3);
}

TEST_F(DspBurst, EndOfCchBlockOnTheLastBurstIntoTheCmiBuffer) {
  struct Row {
    bool cmi, idle52;
    std::uint8_t burst;
    bool end;
  };
  for (const Row& r : {Row{true, false, 2, false}, Row{true, false, 3, true}, Row{false, false, 3, false},
                       Row{false, true, 0, true}}) {
    SCOPED_TRACE(r.burst);
    v_dsp_EndOfCCHBlock = false;
    t_dsp_RxParam p = rx(62, 0x100);
    p.CmiBuffId = r.cmi ? 1 : 0;
    p.BurstNumber = r.burst;
    if (r.idle52)
      DSP5_10CtrlRxNormalBurstIdle52(&p);
    else
      DSP5_1CtrlRxNormalBurst(&p);
    EXPECT_EQ(v_dsp_EndOfCCHBlock, r.end);
  }
}

TEST_F(DspBurst, DrxAtOnceByADirectExchange) {
  const std::size_t before = model().received().size();
  t_dsp_AllowDRX drx{0x0040, 3};
  DSP5_3CtrlAllowDRX(&drx);
  EXPECT_TRUE(appended().empty());
  const auto& got = model().received();
  ASSERT_EQ(got.size(), before + 4);
  EXPECT_EQ(Words(got.end() - 4, got.end()), (Words{0x0004, 0x0003, 0x0F34, 0x0001}));
  EXPECT_TRUE(model().drx_allowed());
  EXPECT_EQ(model().resets(), 0u);
}

TEST_F(DspBurst, DrxDirectExchangeToADeadDspIsBlocking) {
  model().stalled = true;
  t_dsp_AllowDRX drx{0x0040, 2};
  DSP5_3CtrlAllowDRX(&drx);
  EXPECT_TRUE(probe_.Blocking(0x19050330));
  model().stalled = false;
}

TEST_F(DspBurst, InterferenceMeasurementKeepsTheCounter) {
  const st_rf_RxParam g = gain_of(-100, 62);
  t_dsp_InterfParam p{};
  p.Freq = 62;
  p.Agc = -100;
  p.TS_Inter = 3;
  p.Start = 1250;
  DSP1_4CtrlInterferenceMeasure(&p);
  EXPECT_EQ(appended(), cat(cat(Words{0x1119, 0x0300, HW_DSPJOB_INTERFERENCE, static_cast<std::uint16_t>(g.Pref),
                                      0x0011, 0xFFFE, 0x9094, 0x0138, 0x0003, 0x04E2, 0x0014},
                                rx_radio(g.Agc)),
                            Words{0x04E0, 0x0000, 0x04E0, 0x0000, 0x0002, 0x0000}));
  EXPECT_EQ(p.ProcId, HW_DSPJOB_INTERFERENCE);
  EXPECT_EQ(p.QueueType, 0);
  EXPECT_EQ(v_dsp_CtrlxCounter, 0x1200);
}

TEST_F(DspBurst, AdcConversionRidesInTheInterferenceMeasurement) {
  v_bai_ADC_nb2send = 1;
  v_bai_ADC_fifo2send = 2;
  t_dsp_InterfParam p{};
  p.Freq = 62;
  p.TS_Inter = 1;
  DSP1_4CtrlInterferenceMeasure(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 25u);
  EXPECT_EQ(Words(w.begin() + 19, w.begin() + 23), (Words{0x04A0, 0x8009, 0x06A0, 0x0009}));
  EXPECT_EQ(v_bai_ADC_nb2send, 0);
  EXPECT_EQ(v_bai_ADC_nb2read, 1);
  EXPECT_EQ(v_bai_ADC_fifo2read, 2u);
}

// ---- ADC piggy-back on a normal-burst receive -------------------------------------------------------
TEST_F(DspBurst, AdcConversionRidesInAReceiveBurst) {
  v_bai_ADC_nb2send = 2;
  v_bai_ADC_fifo2send = 3 | 5 << 3;
  v_bai_ADC_nb2read = 1;
  v_bai_ADC_fifo2read = 6;
  t_dsp_RxParam p = rx(62, 3000);
  DSP5_1CtrlRxNormalBurst(&p);  // burst 0, speech
  const Words w = appended();
  ASSERT_EQ(w.size(), 28u);
  EXPECT_EQ(w[0], 0x111C);
  EXPECT_EQ(w[13], 0x000C);
  EXPECT_EQ(Words(w.begin() + 22, w.end()), (Words{0x04A0, 0x9009, 0x06A0, 0x0009, 0x0002, 0x0000}));
  EXPECT_EQ(v_bai_ADC_nb2send, 1);
  EXPECT_EQ(v_bai_ADC_fifo2send, 5u);
  EXPECT_EQ(v_bai_ADC_nb2read, 2);
  EXPECT_EQ(v_bai_ADC_fifo2read, 6u | 3u << 3);
}

TEST_F(DspBurst, NoAdcConversionWhenItCannotRide) {
  struct Row {
    const char* name;
    std::function<void(t_dsp_RxParam&)> set;
  };
  const std::vector<Row> rows = {
      {"start after 3000", [](t_dsp_RxParam& p) { p.Start = 3001; }},
      {"waiting frames", [](t_dsp_RxParam&) { v_dsp_waitframe = 1; }},
      {"other readings forbidden", [](t_dsp_RxParam&) { v_dsp_Forbid_Other_ADC_Reading = 1; }},
      {"all readings forbidden", [](t_dsp_RxParam&) { v_dsp_Forbid_All_ADC = 1; }},
      {"later burst in idle", [](t_dsp_RxParam& p) { p.BurstNumber = 1; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    v_bai_ADC_nb2send = 1;
    v_bai_ADC_fifo2send = 3;
    v_dsp_waitframe = 0;
    v_dsp_Forbid_Other_ADC_Reading = v_dsp_Forbid_All_ADC = 0;
    t_dsp_RxParam p = rx(62, 3000);
    r.set(p);
    DSP5_1CtrlRxNormalBurst(&p);
    const Words w = appended();
    ASSERT_EQ(w.size(), 24u);
    EXPECT_EQ(w[0], 0x1118);
    EXPECT_EQ(v_bai_ADC_nb2send, 1);
  }
  v_dsp_waitframe = 0;
  v_dsp_Forbid_Other_ADC_Reading = v_dsp_Forbid_All_ADC = 0;
  // In a dedicated mode a later burst carries it.
  v_l1a_Mode = 4;
  t_dsp_RxParam p = rx(62, 3000);
  p.BurstNumber = 1;
  DSP5_1CtrlRxNormalBurst(&p);
  EXPECT_EQ(appended().size(), 28u);
}

TEST_F(DspBurst, FullPcchReceptionCopiesTheLastBurstForThePacketDecoder) {
  v_dsp_PdchDes.Mode = 0x10;
  t_dsp_RxParam p = rx(62, 0x100);
  p.CmiBuffId = 1;
  p.BurstNumber = 3;
  DSP5_1CtrlRxNormalBurst(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 31u);
  EXPECT_EQ(Words(w.begin() + 25, w.end()), (Words{0x0106, 0x14A7, 0x2058, 0xA620, 0xAE8D, 0x0001}));
}

struct ModeCase {
  std::uint8_t tch_mode, codec, burst;
  std::uint16_t cm;  // 0: blocking
  std::uint32_t code;
};
class DspRxChannelMode : public DspBurst, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DspRxChannelMode, ControlWordOfTheNormalBuffer) {
  const ModeCase& c = GetParam();
  v_dsp_tch_control.TCH_mode = c.tch_mode;
  v_dsp_tch_control.Speech_codec = c.codec;
  t_dsp_RxParam p = rx(62, 0x100);
  p.BurstNumber = c.burst;
  DSP5_1CtrlRxNormalBurst(&p);
  const Words w = appended();
  if (c.cm == 0) {
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(probe_.Blocking(c.code));
    return;
  }
  ASSERT_EQ(w.size(), 24u);
  EXPECT_EQ(w[9], c.cm);
}

// CM: RW bit 0, toggle bit 1, burst bits 3-4, channel mode bits 10-12.
INSTANTIATE_TEST_SUITE_P(Modes, DspRxChannelMode,
                         ::testing::Values(ModeCase{0, 0, 0, 0x0403, 0}, ModeCase{0, 2, 3, 0x0419, 0},
                                           ModeCase{2, 3, 3, 0x1019, 0}, ModeCase{0, 3, 2, 0x1013, 0},
                                           ModeCase{0, 4, 3, 0x141B, 0}, ModeCase{1, 9, 3, 0x0C19, 0},
                                           ModeCase{0, 1, 0, 0, 0x19050101}, ModeCase{2, 5, 0, 0, 0x19050101}));

// ---- Transmit -------------------------------------------------------------------------------------
TEST_F(DspBurst, NormalBurstTransmitWithItsRamp) {
  for (std::size_t i = 0; i < PA_RAMP_WORDS; ++i) a_pa_PowerRamp_Control[i] = static_cast<std::int16_t>(i * 3);
  t_dsp_TxParam p{};
  p.Freq = 62;
  p.Start = 2500;
  p.Tsc = 3;
  DSP5_2CtrlTxNormalBurst(&p);
  EXPECT_EQ(appended(), cat(Words{0x1120, 0x1401, HW_DSPJOB_TX_NORMAL, 0xAAFD, 0x0003, 0x0400, 0x2000, 0xAAFA,
                                  tx_time(2500), 0x0024},
                            tx_radio(cal_.bien1_nb)));
  EXPECT_EQ(p.ProcId, HW_DSPJOB_TX_NORMAL);
  EXPECT_EQ(p.QueueType, 1);
  // The ramp record at word 4 of the half, naming the normal-burst table.
  EXPECT_EQ(Words(head_ + 4, head_ + 7), (Words{0x3106, 0x1307, 0x8004}));
  EXPECT_EQ(head_[9], 0x0000);
  auto table = model().fetch(static_cast<std::uint32_t>(head_[7]) << 16 | head_[8], PA_RAMP_WORDS);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ((*table)[30], 90);
  EXPECT_EQ(v_dsp_NewRampSent, 6);
  EXPECT_FALSE(v_dsp_TxRamping);
  EXPECT_EQ(v_dsp_LastTxMode, 0);
}

TEST_F(DspBurst, NormalBurstFromTheInformationBuffer) {
  v_dsp_NewGprsFrame = 2;  // a packet channel's frame with its own ramp pair: the ramp goes to word 0
  v_dsp_PdchDes.Mode = 1;
  t_dsp_TxParam p{};
  p.Freq = 62;
  p.Start = 100;
  p.BurstNumber = 2;
  p.InfoBuffId = true;
  p.Taf = 1;
  DSP5_2CtrlTxNormalBurst(&p);
  EXPECT_EQ(appended(), cat(Words{0x1120, 0x1407, HW_DSPJOB_TX_NORMAL, 0xB589, 0x0000, 0x0212, 0x2000, 0xF072,
                                  tx_time(100), 0x0024},
                            tx_radio(cal_.bien1_nb)));
  EXPECT_EQ(p.QueueType, 7);
  EXPECT_EQ(head_[0], 0x3106);
}

TEST_F(DspBurst, DataChannelBurst2QueuesTheTrafficRecordFirst) {
  v_dsp_tch_control.TCH_mode = 1;
  t_dsp_TxParam p{};
  p.Freq = 62;
  p.BurstNumber = 2;
  DSP5_2CtrlTxNormalBurst(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 36u);
  EXPECT_EQ(Words(w.begin(), w.begin() + 4), (Words{0x4104, 0x1407, 0xB441, 0x0020}));
  EXPECT_EQ(w[4 + 1], 0x1507);
  EXPECT_EQ(w[4 + 5], 0x0C12);  // channel mode 3, toggle, burst 2, RW 0
}

TEST_F(DspBurst, TransmitAdcVariant) {
  v_bai_ADC_In_Burst_Asked = 1;
  v_pa_TxPower = 7;
  t_dsp_TxParam p{};
  p.Freq = 62;
  p.InfoBuffId = true;
  DSP5_2CtrlTxNormalBurst(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 32u);
  Words pa(w.begin() + 16, w.begin() + 30);
  const std::uint32_t first = ((cal_.adc1a & 0x1FFu) << 8) | 0x04A00049u;
  EXPECT_EQ(pa[0], first >> 16);
  EXPECT_EQ(pa[1], first & 0xFFFF);
  EXPECT_EQ(Words(pa.begin() + 10, pa.end()), (Words{0x04A0, 0x5009, 0x06A0, 0x0009}));
  EXPECT_EQ(v_bai_ADC_fifo2read, 4u);
  EXPECT_EQ(v_bai_ADC_nb2read, 1);
  EXPECT_EQ(v_dsp_Forbid_Other_ADC_Reading, 1);
  EXPECT_EQ(s_bai_Drop_ADC_Current.Arfcn, 62);
  EXPECT_EQ(s_bai_Drop_ADC_Current.TxPower, 7);
}

TEST_F(DspBurst, TransmitWithABadCodecIsBlocking) {
  v_dsp_tch_control.Speech_codec = 1;
  t_dsp_TxParam p{};
  p.Freq = 62;
  DSP5_2CtrlTxNormalBurst(&p);
  EXPECT_TRUE(probe_.Blocking(0x19050201));
  EXPECT_TRUE(appended().empty());
}

TEST_F(DspBurst, AccessBurst) {
  t_dsp_TxRachParam p{};
  p.Start = 1875;
  p.Freq = 62;
  p.Bsic = 41;  // 101001: reversed 100101
  p.RachData = 0x23;
  DSP3_0CtrlTxRach(&p);
  EXPECT_EQ(appended(),
            cat(Words{0x111E, 0x1407, HW_DSPJOB_TX_ACCESS_RAMP, 0x0025, 0x0023, 0x2000, tx_time(1875), 0x0026},
                tx_radio(cal_.bien1_nb)));
  EXPECT_EQ(Words(head_ + 4, head_ + 7), (Words{0x3106, 0x1307, 0x8004}));
  EXPECT_EQ(RachFlagCount, 3);
  EXPECT_EQ(v_dsp_NewRampSent, 6);
  EXPECT_EQ(v_dsp_LastTxMode, 3);
  EXPECT_FALSE(v_dsp_TxRamping);
}

TEST_F(DspBurst, AccessBurstWithoutRampAndConditional) {
  v_dsp_NewGprsFrame = 4;
  v_dsp_CondRach = 1;
  t_dsp_TxRachParam p{};
  p.Start = 1875;
  p.Freq = 62;
  p.Bsic = 0x3F;
  p.AccessType = 1;
  p.RachData = 0x7FF;
  DSP3_0CtrlTxRach(&p);
  EXPECT_EQ(appended(), cat(Words{0x111F, 0x1307, 0x7068, 0x0001, 0x003F, 0x07FF, 0x2000, tx_time(1875), 0x0022},
                            tx_radio(cal_.bien1_nb)));
  EXPECT_EQ(v_dsp_NewRampSent, 0);
  EXPECT_EQ(head_[4], 0x0000);
}

TEST_F(DspBurst, AccessBurstOnATrafficChannel) {
  v_dsp_tch_control.Speech_codec = 4;
  t_dsp_TxRachParam p{};
  p.Start = 1875;
  p.Freq = 62;
  p.ChannelMode = 1;
  p.BurstNumber = 1;
  DSP3_0CtrlTxRach(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 36u);
  // Codec 4 of an access burst is channel mode 4; burst 1 toggles.
  EXPECT_EQ(Words(w.begin(), w.begin() + 6), (Words{0x0106, 0x14A7, 0x007C, 0xAB05, 0x100A, 0xAAFA}));
  EXPECT_EQ(w[6], 0x111E);
  EXPECT_EQ(w[7], 0x1507);
}

TEST_F(DspBurst, AccessBurstOnADataChannelBurst2) {
  v_dsp_tch_control.TCH_mode = 1;
  t_dsp_TxRachParam p{};
  p.Freq = 62;
  p.ChannelMode = 1;
  p.BurstNumber = 2;
  DSP3_0CtrlTxRach(&p);
  const Words w = appended();
  ASSERT_EQ(w.size(), 40u);
  EXPECT_EQ(Words(w.begin(), w.begin() + 4), (Words{0x4104, 0x1407, 0xB441, 0x0040}));
  EXPECT_EQ(w[4 + 4], 0x0C12);
}

TEST_F(DspBurst, AccessBurstWithABadCodecIsBlocking) {
  v_dsp_tch_control.Speech_codec = 6;
  t_dsp_TxRachParam p{};
  p.Freq = 62;
  p.ChannelMode = 1;
  DSP3_0CtrlTxRach(&p);
  EXPECT_TRUE(probe_.Blocking(0x19030001));
}

// ---- Band of an ARFCN ---------------------------------------------------------------------------
// GSM 05.05 2: GSM 850 128-251, DCS 1800 512-885, PCS 1900 512-810 (marked by bit 15 here); the rest GSM 900.
std::uint8_t band_of_table(std::uint16_t arfcn) {
  if (arfcn & 0x8000) return 8;
  if (arfcn >= 128 && arfcn <= 251) return 16;
  if (arfcn >= 512 && arfcn <= 885) return 4;
  return 2;
}

// The band osmo-arfcn names by the uplink frequency; 0 when it knows no band of
// the ARFCN (the handset then takes GSM 900); -1 when the tool is missing.
int band_of_osmo(std::uint16_t arfcn) {
  const bool pcs = (arfcn & 0x8000) != 0;
  std::string cmd = "osmo-arfcn -a " + std::to_string(arfcn & 0x3FF) + (pcs ? " -p" : "") + " 2>&1";
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return -1;
  char buf[256] = {};
  std::string out;
  while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
  const int rc = pclose(f);
  if (out.find("not found") != std::string::npos || WEXITSTATUS(rc) == 127) return -1;
  const std::size_t u = out.find("Uplink");
  if (u == std::string::npos) return 0;
  const double mhz = std::atof(out.c_str() + u + 6);
  if (mhz >= 824 && mhz < 850) return 16;
  if (mhz >= 1710 && mhz < 1785) return 4;
  if (mhz >= 1850 && mhz < 1910) return 8;
  if (mhz >= 870 && mhz < 916) return 2;
  return 0;
}

TEST_F(DspBurst, BandOfTheArfcn) {
  const bool tool = std::system("command -v osmo-arfcn > /dev/null 2>&1") == 0;
  const std::vector<std::uint16_t> arfcns = {0,   124, 125, 127, 128,  251,          252,         511,
                                             512, 885, 886, 975, 1023, 0x8000 | 512, 0x8000 | 810};
  std::uint16_t* const start = p_dsp_TxBuffPtr;
  for (std::uint16_t a : arfcns) {
    SCOPED_TRACE("ARFCN " + std::to_string(a & 0x3FF) + ((a & 0x8000) ? " PCS" : ""));
    p_dsp_TxBuffPtr = mark_ = start;
    std::uint8_t expect = band_of_table(a);
    if (tool) {
      const int o = band_of_osmo(a);
      ASSERT_NE(o, -1);
      EXPECT_EQ(o == 0 ? 2 : o, expect) << "GSM 05.05 table and osmo-arfcn differ";
    }
    // The band shows in the transmit record: radio delay, transmit-burst word, channel word and tail.
    t_dsp_TxParam p{};
    p.Freq = a;
    p.Start = 1000;
    DSP5_2CtrlTxNormalBurst(&p);
    const Words w = appended();
    ASSERT_EQ(w.size(), 32u);
    const unsigned k = cal_index(expect);
    EXPECT_EQ(w[8], static_cast<std::uint16_t>(((1000 + cal_.delay[k]) & 0x3FFF) | 0x4000));
    const std::uint32_t r21 = (static_cast<std::uint32_t>(a & 0x3FF) << 6) | (expect == 8 ? 0x10000u : 0u) | 0x600021u;
    EXPECT_EQ(w[10], r21 >> 16);
    EXPECT_EQ(w[11], r21 & 0xFFFF);
    const std::uint32_t r23 = ((cal_.txburst[k] & 0x1FFu) << 6) | 0x600023u;
    EXPECT_EQ(w[14], r23 >> 16);
    EXPECT_EQ(w[15], r23 & 0xFFFF);
    EXPECT_EQ(w[30], expect == 4 || expect == 8 ? 0x0000 : 0x0002);
  }
}

// ---- Reads ----------------------------------------------------------------------------------------
TEST_F(DspBurst, BurstInformationRead) {
  struct Row {
    std::int16_t power, level;
  };
  // Range correction, alignment down to a multiple of 8 at a remainder of -4 or less, then / 4.
  for (const Row& r : {Row{-804, -202}, Row{-820, -208}, Row{-560, -140}, Row{-799, -200}, Row{-880, -224},
                       Row{-848, -216}, Row{-12, -4}, Row{100, 25}}) {
    SCOPED_TRACE(r.power);
    t_dsp_Rx_NB_Info i{r.power, 0x0400, 20, 0x0400, 0x0100, 0};
    DSP5_4ReadRx_NB_Info(&i);
    EXPECT_EQ(i.PowerMeasure, r.level);
    EXPECT_EQ(i.Toi, 8);
    EXPECT_EQ(i.Foi, 0x0100 * 869 / 0x0400);
  }
  t_dsp_Rx_NB_Info z{-560, 0, 0, 0, -50, 0};
  DSP5_4ReadRx_NB_Info(&z);
  EXPECT_EQ(z.Foi_Re, 1);
  EXPECT_EQ(z.Foi, static_cast<std::int16_t>(-50 * 869));
  EXPECT_EQ(z.Toi, -12);
}

TEST_F(DspBurst, BlockDecodeSwapsTheOctetsOfAGoodBlockOnly) {
  t_dsp_Rx_NB_Decode d{};
  d.PowerMeasure = -804;
  d.Foi_Re = 0x400;
  for (std::size_t i = 0; i < 24; ++i) d.Data[i] = static_cast<std::uint8_t>(i);
  t_dsp_Rx_NB_Decode bad = d;
  DSP5_5ReadRx_NB_Decode(&d);
  EXPECT_EQ(d.PowerMeasure, -202);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(d.Data[i], i ^ 1) << i;
  bad.Bfi = 1;
  DSP5_5ReadRx_NB_Decode(&bad);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(bad.Data[i], i) << i;
  EXPECT_EQ(bad.PowerMeasure, -202);
}

TEST_F(DspBurst, DtxUsedNeedsTwoBlocks) {
  v_dsp_QueueId = 3;
  v_dsp_txen = 0;
  const std::vector<std::pair<std::uint16_t, bool>> seq = {{0x0100, false}, {0x0200, true},  {0x0000, true},
                                                           {0x0001, false}, {0x0000, false}, {0x0000, true}};
  for (std::size_t i = 0; i < seq.size(); ++i) {
    a_Dsp_JobResult[3].words[0] = seq[i].first;
    EXPECT_EQ(DSP5_6ReadDtxUsed(), seq[i].second) << "block " << i;
  }
  v_dsp_txen = 0;
  v_dsp_QueueId = 0;
}

TEST_F(DspBurst, SearchRead) {
  t_dsp_SearchFch f{};
  f.Flag = 0x80;
  f.fb_found = true;
  f.fb_TDMA_toi = 1000;
  DSP2_3ReadSearchFch(&f);
  EXPECT_EQ(f.fb_TDMA_toi, 4000);
  EXPECT_TRUE(v_dsp_fchfound);
  f.Flag = 0x80;
  f.fb_found = false;
  DSP2_3ReadSearchFch(&f);
  EXPECT_FALSE(v_dsp_fchfound);
  f.Flag = 0x00;
  DSP2_3ReadSearchFch(&f);
  EXPECT_TRUE(probe_.Blocking(0x19020301));
}

TEST_F(DspBurst, SchReadsTimingAndFrequency) {
  t_dsp_RxSch s{};
  s.Toi = 50;
  s.FoiRe = 449;
  s.FoiIm = 100;
  DSP2_7ReadRxSch(&s);
  EXPECT_EQ(s.Toi, 4);
  EXPECT_EQ(s.Foi, 0);
  s.FoiRe = 450;
  DSP2_7ReadRxSch(&s);
  EXPECT_EQ(s.Foi, 100 * 869 / 450);
  // A negative offset stays negative: -1,000 units over a real part of 869 is -1,000 Hz.
  s.FoiRe = 869;
  s.FoiIm = static_cast<std::uint16_t>(-1000);
  DSP2_7ReadRxSch(&s);
  EXPECT_EQ(s.Foi, -1000);
  t_dsp_RxSchImmediate i{};
  i.Toi = 46;
  DSP2_5ReadRxSchImmediate(&i);
  EXPECT_EQ(i.Toi, 0);
  i.Snr = 0x8000;
  DSP2_5ReadRxSchImmediate(&i);
  EXPECT_TRUE(probe_.Blocking(0x19020502));
}

// GSM 05.02 3.3.2.2: the SCH carries 25 information bits, BSIC (NCC, BCC) then
// T1 (11 bits), T2 (5 bits), T3' (3 bits), most significant first. The DSP
// hands them over eight to an octet from the octet's top bit, the last bit alone
// in the low bit of the fourth octet, two octets a word with the first in the low byte.
std::array<std::uint16_t, 2> encode_sch(unsigned bsic, unsigned t1, unsigned t2, unsigned t3p) {
  std::array<int, 25> b{};
  unsigned k = 0;
  auto put = [&](unsigned v, unsigned n) {
    for (unsigned i = n; i-- > 0;) b[k++] = (v >> i) & 1;
  };
  put(bsic, 6);
  put(t1, 11);
  put(t2, 5);
  put(t3p, 3);
  std::array<std::uint8_t, 4> o{};
  for (unsigned i = 0; i < 24; ++i) o[i / 8] = static_cast<std::uint8_t>(o[i / 8] | b[i] << (7 - i % 8));
  o[3] = static_cast<std::uint8_t>(b[24]);
  return {static_cast<std::uint16_t>(o[0] | o[1] << 8), static_cast<std::uint16_t>(o[2] | o[3] << 8)};
}

TEST_F(DspBurst, SchDecodingRoundTripsEveryField) {
  unsigned checked = 0;
  auto check = [&](unsigned bsic, unsigned t1, unsigned t2, unsigned t3p) {
    const auto d = encode_sch(bsic, t1, t2, t3p);
    t_dsp_RxSch s{};
    s.Data[0] = d[0];
    s.Data[1] = d[1];
    DSP2_7ReadRxSch(&s);
    t_dsp_RxSchImmediate i{};
    i.Data[0] = d[0];
    i.Data[1] = d[1];
    DSP2_5ReadRxSchImmediate(&i);
    const bool ok = s.Bsic == bsic && s.T1 == t1 && s.T2 == t2 && s.T3P == t3p && i.Bsic == bsic && i.T1 == t1 &&
                    i.T2 == t2 && i.T3P == t3p;
    EXPECT_TRUE(ok) << bsic << " " << t1 << " " << t2 << " " << t3p;
    ++checked;
    return ok;
  };
  // Every value of each field, the others walking through theirs.
  for (unsigned bsic = 0; bsic < 64; ++bsic)
    for (unsigned t3p = 0; t3p < 8; ++t3p)
      if (!check(bsic, (bsic * 37 + t3p) % 2048, (bsic + t3p) % 26, t3p)) return;
  for (unsigned t1 = 0; t1 < 2048; ++t1)
    if (!check(t1 % 64, t1, t1 % 26, t1 % 5)) return;
  for (unsigned t2 = 0; t2 < 32; ++t2)
    if (!check(63 - t2, 2047 - t2, t2, 7 - t2 % 8)) return;
  EXPECT_GT(checked, 0u);
}

TEST_F(DspBurst, ControlWordCarriesTheEndOfReportingPeriod) {
  for (std::uint8_t erp : {0, 1}) {
    SCOPED_TRACE(erp);
    t_dsp_RxParam p = rx(62, 0x100);
    p.CmiBuffId = 1;
    p.EndReportingPeriod = erp;
    DSP5_1CtrlRxNormalBurst(&p);
    const Words w = appended();
    ASSERT_EQ(w.size(), 25u);
    EXPECT_EQ((w[10] >> 14) & 1, erp);
    EXPECT_EQ(w[10] & ~0x4000, 0x0003);
  }
}

// ---- Measurement reads ----------------------------------------------------------------------------
TEST_F(DspBurst, PowerMeasurementRead) {
  struct Row {
    std::int16_t raw, value;
  };
  for (const Row& r : {Row{-880, -896}, Row{-879, -891}, Row{-848, -860}, Row{-847, -855}, Row{-816, -824},
                       Row{-815, -819}, Row{-800, -804}, Row{-799, -799}, Row{-400, -400}}) {
    SCOPED_TRACE(r.raw);
    v_dsp_QueueId = 0;
    v_dsp_MsgId = 0x1310;
    a_Dsp_JobResult[0].words[0] = static_cast<std::uint16_t>(r.raw);
    t_dsp_PwResult out{};
    DSP1_1ReadPowerMeasure(&out);
    EXPECT_EQ(out.PowerValue, r.value);
    EXPECT_EQ(out.EndReportingPeriod, 1);
  }
  v_dsp_MsgId = 0x1300;
  t_dsp_PwResult out{};
  DSP1_1ReadPowerMeasure(&out);
  EXPECT_EQ(out.EndReportingPeriod, 0);
}

TEST_F(DspBurst, InterferenceReadFillsTheMeasuredSlotsOnly) {
  v_dsp_QueueId = 0;
  for (unsigned i = 0; i < 8; ++i) a_Dsp_JobResult[0].words[i] = static_cast<std::uint16_t>(-700 - i);
  v_dsp_MsgId = 0x0300;
  t_dsp_InterfResult r;
  for (auto& v : r.Interference_meas) v = 99;
  DSP1_5ReadInterferenceMeasure(&r);
  EXPECT_EQ(r.Interference_meas[0], -700);
  EXPECT_EQ(r.Interference_meas[2], -702);
  for (unsigned i = 3; i < 8; ++i) EXPECT_EQ(r.Interference_meas[i], 0) << i;
  v_dsp_MsgId = 0x0C00;  // more than 8 named: only the 8 entries
  DSP1_5ReadInterferenceMeasure(&r);
  EXPECT_EQ(r.Interference_meas[7], -707);
}

}  // namespace
