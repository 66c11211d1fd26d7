// Result decoding and the layer-1 control loops: paging filter, SACCH header
// (GSM 04.04), level averages, RXQUAL mapping (GSM 05.08), timing advance and
// power limits, time-offset steps, the link counters and the frequency-control
// loop closed over a model of the handset's oscillator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "hfd2bb.h"
#include "hfd2pro.h"
#include "l1_frame.h"
#include "l1s.h"
#include "l1t.h"
#include "tshark.h"

namespace {

constexpr std::uint16_t kGsmStep = 232;  // DAC steps per 65,536 Hz: 282 Hz per step

class Loops : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    std::memset(&s_l1s_Dbg, 0, sizeof s_l1s_Dbg);
    std::memset(&s_l1s_Afc, 0, sizeof s_l1s_Afc);
    std::memset(&s_l1s_Xtal, 0, sizeof s_l1s_Xtal);
    std::memset(&s_l1s_Ftm, 0, sizeof s_l1s_Ftm);
    std::memset(&s_l1s_ToiTrace, 0, sizeof s_l1s_ToiTrace);
    l1s6_19InitExpectQueues();
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    s_l1s_Gl.FreqBand = 1;
    s_l1s_Gl.paging_param.bs_pa_frms = 2;
    s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_GSM.set(kGsmStep);
    s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_DCS.set(116);
    s_hee_EepromBaseBand.s_Dcxo_Afc_Param.v_rf_Temp_Meas_Error.set(0);
    s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_PCS.set(108);
    s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_GSM850.set(246);
    v_dsp_CAFC_value = 0;
  }
  t_dsp_Rx_NB_Decode& decode() { return a_Dsp_JobResult[0].rxnbdecode; }
  void block(const std::vector<std::uint8_t>& octets) {
    decode() = t_dsp_Rx_NB_Decode{};
    std::uint8_t i = 0;
    for (std::uint8_t o : octets)
      if (i < 24) decode().Data[i++] = o;
    for (; i < 24; ++i) decode().Data[i] = 0x2B;  // GSM 04.06 fill
    s_l1s_Gl.QueueType = 0;
  }
  ErrorProbe probe_;
};

// ---- Paging filter (GSM 04.08 layout: pseudo length, PD/skip, type, page mode, MI length, MI) ----
// Each fixture's verdict is also derived from tshark's CCCH decoding of the same
// block (its message type, skip indicator, pseudo length and the type of mobile
// identity 1): the filter and the independent decoder must agree.
struct PagingCase {
  const char* what;
  std::vector<std::uint8_t> octets;
  const char* tshark_type;  // tshark's message type, or null when it sees no RR message
  bool empty;
};

const std::vector<PagingCase>& paging_cases() {
  static const std::vector<PagingCase> cases = {
      {"PRT1 without identity (MI type 0)", {0x15, 0x06, 0x21, 0x00, 0x01, 0xF0}, "Paging Request Type 1", true},
      {"PRT1 with MI length 0", {0x11, 0x06, 0x21, 0x00, 0x00}, "Paging Request Type 1", true},
      {"PRT1 with a TMSI",
       {0x25, 0x06, 0x21, 0x00, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78},
       "Paging Request Type 1",
       false},
      {"PRT1 with an IMSI (another handset's)",
       {0x31, 0x06, 0x21, 0x00, 0x08, 0x29, 0x26, 0x24, 0x31, 0x32, 0x54, 0x76, 0x98},
       "Paging Request Type 1",
       false},
      {"IMMEDIATE ASSIGNMENT",
       {0x2D, 0x06, 0x3F, 0x00, 0x29, 0x4B, 0x3E, 0x12, 0x34, 0x56, 0x03, 0x00},
       "Immediate Assignment",
       false},
      {"IMMEDIATE ASSIGNMENT REJECT",
       {0x4D, 0x06, 0x3A, 0x00, 0x12, 0x34, 0x56, 0x0A, 0x12, 0x34,
        0x56, 0x0A, 0x12, 0x34, 0x56, 0x0A, 0x12, 0x34, 0x56, 0x0A},
       "Immediate Assignment Reject",
       false},
      {"PAGING REQUEST TYPE 2",
       {0x2D, 0x06, 0x22, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       "Paging Request Type 2",
       false},
      {"PAGING REQUEST TYPE 3",
       {0x4D, 0x06, 0x24, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
        0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01},
       "Paging Request Type 3",
       false},
      {"RR message with pseudo length 0", {0x01, 0x06, 0x3F}, "Immediate Assignment", true},
      {"not RR (MM discriminator)", {0x15, 0x05, 0x21, 0x00, 0x05, 0xF4}, nullptr, true},
      {"RR with skip indicator set", {0x15, 0x16, 0x21, 0x00, 0x05, 0xF4}, "Paging Request Type 1", true},
  };
  return cases;
}

std::vector<std::uint8_t> ccch_block(const std::vector<std::uint8_t>& octets) {
  std::vector<std::uint8_t> b = octets;
  b.resize(23, 0x2B);  // GSM 04.06 fill
  return b;
}

// tshark's view of a CCCH block as the filter's verdict: no RR message, a skip
// indicator other than 0, a pseudo length of 0, or a PAGING REQUEST TYPE 1
// whose mobile identity 1 is empty or "no identity" is empty.
bool tshark_says_empty(const std::string& text) {
  if (text.find("GSM CCCH - ") == std::string::npos) return true;
  if (text.find("Skip Indicator: No indication of selected PLMN (0)") == std::string::npos) return true;
  if (text.find("L2 Pseudo Length value: 0\n") != std::string::npos) return true;
  if (text.find("Message Type: Paging Request Type 1") == std::string::npos) return false;
  const std::size_t mi = text.find("Mobile Identity 1");
  if (mi == std::string::npos) return true;
  const std::size_t next = text.find('\n', mi);
  const std::string body = text.substr(next + 1, 200);
  if (body.find("Length: 0\n") == body.find("Length: ")) return true;
  const std::size_t type = body.find("Mobile Identity Type: ");
  return type != std::string::npos && body.compare(type, 36, "Mobile Identity Type: No Identity (0") == 0;
}

TEST_F(Loops, EmptyPagingBlocksAreDroppedOthersForwarded) {
  for (const PagingCase& c : paging_cases()) {
    SCOPED_TRACE(c.what);
    block(c.octets);
    EXPECT_EQ(l1s10_5DetectEmptyPaging(), c.empty);
    EXPECT_EQ(l1s10_6FilterPaging(), c.empty ? 1 : 0);
  }
}

TEST_F(Loops, PagingFilterAgreesWithTsharksDecodingOfEachBlock) {
  if (!tshark::present()) return;
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const PagingCase& c : paging_cases()) blocks.push_back(ccch_block(c.octets));
  const std::vector<std::string> texts = tshark::dissect_each(blocks, "gsm_a_ccch");
  ASSERT_EQ(texts.size(), paging_cases().size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const PagingCase& c = paging_cases()[i];
    SCOPED_TRACE(c.what);
    if (c.tshark_type != nullptr) {
      EXPECT_NE(texts[i].find(std::string("Message Type: ") + c.tshark_type + "\n"), std::string::npos) << texts[i];
    } else {
      EXPECT_EQ(texts[i].find("Message Type: "), std::string::npos) << texts[i];
    }
    EXPECT_EQ(tshark_says_empty(texts[i]), c.empty) << texts[i];
    block(c.octets);
    EXPECT_EQ(l1s10_5DetectEmptyPaging(), tshark_says_empty(texts[i]));
  }
}

// ---- Averages -------------------------------------------------------------------------------------
TEST_F(Loops, AverageRoundsNegativeHalvesDownAndKeepsTheLoweredSum) {
  struct Case {
    std::int16_t sum;
    std::uint16_t n;
    std::int16_t avg, stored;
  };
  for (Case c : {Case{-5, 2, -2, -5}, Case{-6, 2, -4, -8}, Case{-7, 2, -4, -8}, Case{5, 2, 2, 5},
                 Case{-404, 4, -102, -408}, Case{0, 3, 0, 0}}) {
    SCOPED_TRACE(c.sum);
    std::int16_t s = c.sum;
    EXPECT_EQ(l1s10_Avg(&s, c.n), c.avg);
    EXPECT_EQ(s, c.stored);
  }
}

TEST_F(Loops, NeighbourReportIsCompactedAndUnmeasuredGives510) {
  s_l1s_Gl.ba_length = 3;
  const std::uint16_t freqs[] = {10, 0xFFFF, 20, 30};
  for (int i = 0; i < 4; ++i) s_l1s_Gl.BaFreq[i] = freqs[i];
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxlev_n[0] = -404, d.nr_meas[0] = 4;
  d.rxlev_n[2] = -6, d.nr_meas[2] = 2;
  // Entry 3 has no sample in the period.
  l1s10_11NeighCellMeas();
  EXPECT_EQ(d.rxlev_n_average[0], -102) << "-101 four times: the half is rounded down";
  EXPECT_EQ(d.freq_neighb[0], 10);
  EXPECT_EQ(d.rxlev_n_average[1], -4);
  EXPECT_EQ(d.freq_neighb[1], 20);
  EXPECT_EQ(d.rxlev_n_average[2], 510);
  EXPECT_EQ(d.freq_neighb[2], 30);
  EXPECT_EQ(d.nr_meas[0], 0);
  EXPECT_EQ(d.rxlev_n[2], 0);
}

TEST_F(Loops, ServingAveragesInSignallingModeFallBackToTheCarrierGain) {
  s_l1s_Gl.mode = L1S_MODE_SDCCH;
  s_l1s_Gl.c0_agc = -77;
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxlev_serv = -7, d.nr_rxlev = 2;
  d.rxqual_serv = 7, d.nr_rxqual = 1;
  l1s10_10ServCellMeas();
  EXPECT_EQ(d.rxlev_full_average, -4);
  EXPECT_EQ(d.rxlev_sub_average, -4);
  EXPECT_EQ(d.rxqual_full_average, 0);
  EXPECT_EQ(d.nr_rxlev, 0);
  EXPECT_EQ(d.rxlev_serv, 0);
  l1s10_10ServCellMeas();  // nothing measured
  EXPECT_EQ(d.rxlev_full_average, -77);
  EXPECT_EQ(d.rxqual_full_average, 255) << "no block: no quality";
}

// ---- RXQUAL (GSM 05.08 thresholds 0.2 % ... 12.8 % of 4,096 bits per block) ------------------------------
TEST_F(Loops, BitErrorsToRxqual) {
  struct Case {
    std::uint16_t ber;
    std::uint8_t n, q;
  };
  for (Case c : {Case{7, 1, 0}, Case{8, 1, 1}, Case{15, 1, 1}, Case{16, 1, 2}, Case{64, 1, 3}, Case{65, 1, 4},
                 Case{523, 1, 6}, Case{524, 1, 7}, Case{655, 1, 7}, Case{15, 2, 0}, Case{16, 2, 1}}) {
    SCOPED_TRACE(c.ber);
    EXPECT_EQ(l1s6_22CalcBer2Rxqual(c.ber, c.n), c.q);
  }
}

TEST_F(Loops, RxqualBlockCountsWithoutMappingGive255) {
  t_chan_desc& ch = s_l1s_Gl.chan_desc;
  ch.channel_type = 1;  // TCH/F
  ch.mode = 1;
  EXPECT_EQ(l1s5_2BerToRxQual(0, 4), 255);
  EXPECT_EQ(l1s5_2BerToRxQual(0, 13), 255) << "13 blocks are not a TCH/F count";
  EXPECT_EQ(l1s5_2BerToRxQual(0, 1), 0);
  EXPECT_EQ(l1s5_2BerToRxQual(204, 25), 1);
  ch.channel_type = 4;  // SDCCH/4
  EXPECT_EQ(l1s5_2BerToRxQual(0, 13), 0);
  ch.channel_type = 1;
  ch.mode = 3;  // adaptive multi-rate: every count from 1 to 25
  EXPECT_EQ(l1s5_2BerToRxQual(0, 4), 0);
  EXPECT_EQ(l1s5_2BerToRxQual(0, 26), 255);
}

// ---- SACCH layer-1 header (GSM 04.04), timing advance, power limits ---------------------------------
TEST_F(Loops, SacchHeaderGivesPowerAndAdvance) {
  s_l1s_Gl.mode = L1S_MODE_SDCCH;
  t_ded_local& d = s_l1s_Lo.ded;
  d.report_period_over_2 = 1;
  d.rlc = 16, d.rlc_act = 10;
  // Octet 0: spare bits 7..5 set, power level 7; octet 1: spare bit 7 set, TA 5; octet 2: SAPI 3.
  block({0xE7, 0x85, 0x0D, 0x03});
  l1s10_8RxNbDecodeSacch();
  EXPECT_EQ(d.txpwr_ordered, 7);
  EXPECT_EQ(d.ta_ordered, 5);
  EXPECT_EQ(d.SACCH_toggle, 1);
  EXPECT_EQ(d.bfi_SACCH, 0);
  EXPECT_EQ(d.in_SACCH[3], 0x03);
  EXPECT_EQ(d.rlc_act, 12) << "a good block adds 2";
  EXPECT_EQ(s_l1s_Dbg.Sacch_OK, 1u);
  // In the first half of the period the header is not taken.
  d.report_period_over_2 = 0;
  block({0x0A, 0x20, 0x01});
  l1s10_8RxNbDecodeSacch();
  EXPECT_EQ(d.bfi_SACCH, 1);
  EXPECT_EQ(d.txpwr_ordered, 7);
  EXPECT_EQ(d.ta_ordered, 5);
  EXPECT_EQ(d.nr_rxqual_sub, 2);
}

TEST_F(Loops, TimingAdvanceIsLimitedAnd127KeepsIt) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.ta_ordered = 100;
  l1s6_1TaHandling();
  EXPECT_EQ(d.ta_act, 63);
  EXPECT_EQ(d.ta_qb, 252);
  d.ta_ordered = 127;
  l1s6_1TaHandling();
  EXPECT_EQ(d.ta_act, 63);
  d.ta_ordered = 10;
  l1s6_1TaHandling();
  EXPECT_EQ(d.ta_act, 10);
  EXPECT_EQ(d.ta_qb, 40);
}

TEST_F(Loops, OrderedPowerLevelIsClampedPerBand) {
  struct Case {
    std::uint8_t band, in, out;
  };
  for (Case c : {Case{1, 3, 5}, Case{1, 25, 19}, Case{1, 10, 10}, Case{1, 32, 5}, Case{16, 0, 5}, Case{4, 30, 0},
                 Case{4, 20, 15}, Case{4, 3, 3}, Case{4, 28, 15}, Case{8, 29, 15}, Case{8, 30, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.band) << "/" << int(c.in));
    std::uint8_t p = c.in;
    l1s6_26CheckGmskTxPowerRange(&p, c.band);
    EXPECT_EQ(p, c.out);
  }
  EXPECT_FALSE(probe_.Reported());
  std::uint8_t p = 5;
  l1s6_26CheckGmskTxPowerRange(&p, 3);
  EXPECT_TRUE(probe_.Blocking(0x13061A00));
}

TEST_F(Loops, PowerFollowsTheOrderOneLevelPerCall) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.txpwr_act = 10, d.txpwr_ordered = 7;
  for (std::uint8_t want : {9, 8, 7, 7}) {
    l1s6_2TxPwrHandling();
    EXPECT_EQ(d.txpwr_act, want);
    EXPECT_EQ(s_l1s_Ftm.TxPower_DBG, want);
  }
}

// ---- Time offset ---------------------------------------------------------------------------------
TEST_F(Loops, TimeOffsetMovesOneQuarterBitFromAMeanOfTwo) {
  struct Case {
    std::uint16_t n;
    std::int16_t sum;
    std::int8_t corr;
  };
  for (Case c : {Case{4, 8, 1}, Case{10, 19, 0}, Case{4, -8, -1}, Case{4, -7, 0}, Case{1, 2, 1}}) {
    SCOPED_TRACE(c.sum);
    s_l1s_Gl.toi_count = c.n;
    s_l1s_Gl.toi_sum = c.sum;
    l1s6_3ToiHandling();
    EXPECT_EQ(s_l1s_ToiTrace.ToiCorrection, c.corr);
    EXPECT_EQ(s_l1s_Gl.toi_count, 0);
    EXPECT_EQ(s_l1s_Gl.toi_sum, 0);
  }
  EXPECT_EQ(s_l1s_ToiTrace.NbToiP, 2);
  EXPECT_EQ(s_l1s_ToiTrace.NbToiN, 1);
}

TEST_F(Loops, FarTimeOffsetKeepsTheHandsetAwake) {
  v_dpw_SleepBitField = 0;
  s_l1s_Gl.toi_count = 4, s_l1s_Gl.toi_sum = 39;
  l1s6_19ToiHandlingSleepMode();
  EXPECT_EQ(v_dpw_SleepBitField & 4, 0u);
  s_l1s_Gl.toi_count = 4, s_l1s_Gl.toi_sum = -40;
  l1s6_19ToiHandlingSleepMode();
  EXPECT_EQ(v_dpw_SleepBitField & 4, 4u);
  v_dpw_SleepBitField = 0;
}

TEST_F(Loops, DecodedBlocksFeedTheOffsetSums) {
  // Bursts with a weak real part stay out of the frequency sums; low SNR out of the time sums.
  block({0x01, 0x06, 0x21});
  decode().Foi_Re = 130, decode().Foi_Im = -20, decode().Snr = 3, decode().Toi = 2;
  l1s10_9RxNbDecodeSdcch();
  decode().Foi_Re = 129, decode().Foi_Im = 50, decode().Snr = 2, decode().Toi = 9;
  l1s10_9RxNbDecodeSdcch();
  EXPECT_EQ(s_l1s_Afc.FoiNb, 2);
  EXPECT_EQ(s_l1s_Afc.SumFoiRe, 130);
  EXPECT_EQ(s_l1s_Afc.SumFoiIm, -20);
  EXPECT_EQ(s_l1s_Gl.toi_count, 1);
  EXPECT_EQ(s_l1s_Gl.toi_sum, 2);
}

// ---- Link counters (GSM 05.08) --------------------------------------------------------------------------
TEST_F(Loops, DownlinkSignallingCounterFallsByFourAndRisesByOne) {
  // BS_PA_MFRMS 4: the counter starts at 23 (90 / 4 rounded).
  s_l1s_Gl.dsc = s_l1s_Gl.dsc_act = 23;
  s_l1s_Gl.bfi = 1;
  for (int i = 0; i < 5; ++i) l1s6_7DscHandling();
  EXPECT_EQ(s_l1s_Gl.dsc_act, 3);
  EXPECT_EQ(s_l1s_Ftm.NbDsc, 0u);
  l1s6_7DscHandling();
  EXPECT_EQ(s_l1s_Gl.dsc_act, 0);
  EXPECT_EQ(s_l1s_Ftm.NbDsc, 1u) << "a downlink signalling failure";
  l1s6_7DscHandling();
  EXPECT_EQ(s_l1s_Ftm.NbDsc, 1u) << "counted once per failure";
  s_l1s_Gl.bfi = 0;
  for (int i = 0; i < 30; ++i) l1s6_7DscHandling();
  EXPECT_EQ(s_l1s_Gl.dsc_act, 23) << "never above its start";
  EXPECT_EQ(s_l1s_Ftm.RLTC_DBG, 23);
}

TEST_F(Loops, RadioLinkCounterRunsOnSacchBlocksOnly) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.rlc = 4, d.rlc_act = 1;
  s_l1s_Gl.bfi = 1;
  l1s6_6RlcHandling();
  EXPECT_EQ(d.rlc_act, 1) << "no SACCH block received yet";
  d.SACCH_received = 1;
  l1s6_6RlcHandling();
  EXPECT_EQ(d.rlc_act, 0);
  EXPECT_EQ(s_l1s_Ftm.NbRlt, 1u);
  l1s6_6RlcHandling();
  EXPECT_EQ(d.rlc_act, 0);
  s_l1s_Gl.bfi = 0;
  l1s6_6RlcHandling();
  l1s6_6RlcHandling();
  l1s6_6RlcHandling();
  EXPECT_EQ(d.rlc_act, 4);
}

// ---- Hopping, frame time, gain store -----------------------------------------------------------------
TEST_F(Loops, CyclicHoppingWrapsAtTheAllocationLength) {
  s_l1s_Gl.ma_length = 4;
  for (int i = 0; i < 4; ++i) s_l1s_Gl.ma[i] = static_cast<std::uint16_t>(100 + i);
  s_l1s_Gl.cyc_hop_idx = 3;
  EXPECT_EQ(l1s6_9CalcCycHop(), 103);
  EXPECT_EQ(l1s6_9CalcCycHop(), 100);
  EXPECT_EQ(l1s6_9CalcCycHop(), 101);
  EXPECT_EQ(l1s6_8CalcNormal(), 100);
}

TEST_F(Loops, FrameNumberSplitAndNewCellTime) {
  l1_rig::set_frame_number(2715647);
  l1s6_14SetT123();
  EXPECT_EQ(s_l1s_Gl.t1, 2047);  // GSM 05.02: T1 = FN div 1326
  EXPECT_EQ(s_l1s_Gl.t2, 2715647 % 26);
  EXPECT_EQ(s_l1s_Gl.t3, 2715647 % 51);
  // The new cell is at frame 1000 of its count (div 10) when ours is at 500.
  s_l1s_Gl.fn_mod42432 = 600;
  t_exec_time e{500, 0};
  t_gsm_time g{1000, 10};
  l1s6_16SetNewScellTime(e, g);
  EXPECT_EQ(s_l1s_Gl.fn_mod42432, 1100);
  EXPECT_EQ(s_l1s_Gl.fn, 10 * 42432 + 1100);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 600);
}

TEST_F(Loops, GainStoreKnowsOnlyTheBaList) {
  s_l1s_Gl.ba_indexMax = 2;
  s_l1s_Gl.BaFreq[0] = 5, s_l1s_Gl.BaFreq[1] = 7, s_l1s_Gl.BaFreq[2] = 9;
  l1s6_12PutAgc(7, -50);
  l1s6_12PutAgc(9, -60);  // beyond the list in use
  EXPECT_EQ(l1s6_11GetAgc(7), -50);
  EXPECT_EQ(l1s6_11GetAgc(9), -180);
  EXPECT_EQ(l1s6_11GetAgc(11), -180);
}

TEST_F(Loops, ExtendedPagingDistance) {
  s_l1s_Lo.idle.Periode[1] = 204;
  t_paging_param p{};
  p.comb = 1, p.bs_ag_blk_res = 2;
  l1s6_15CalcExtPag(&p);
  EXPECT_EQ(s_l1s_Lo.idle.dist_ext_to_normpag, 204 - 102);
  p = t_paging_param{};
  p.paging_index = 1;  // block 1 (frame 12), next-but-one block 3 (frame 22)
  l1s6_15CalcExtPag(&p);
  EXPECT_EQ(s_l1s_Lo.idle.dist_ext_to_normpag, 204 - 10);
  p.paging_index = 8;  // block 8 (frame 46): block 1 of the next multiframe (frame 12 + 51)
  l1s6_15CalcExtPag(&p);
  EXPECT_EQ(s_l1s_Lo.idle.dist_ext_to_normpag, 204 - 17);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Loops, MonitoringSlots) {
  struct Case {
    std::uint8_t ba, frms, b0, b1;
  };
  // ceil(BS_PA_MFRMS x (5 (n - 1) + 6) / 20), at most 7.
  for (Case c : {Case{1, 2, 1, 0}, Case{2, 2, 2, 0}, Case{5, 4, 4, 2}, Case{33, 9, 4, 3}}) {
    s_l1s_Gl.ba_length = c.ba;
    s_l1s_Gl.paging_param.bs_pa_frms = c.frms;
    l1s6_27ComputeNbMonitoring();
    EXPECT_EQ(v_l1s_Nb_MonitoringB0, c.b0);
    EXPECT_EQ(v_l1s_Nb_MonitoringB1, c.b1);
  }
}

// ---- Frequency control ------------------------------------------------------------------------------
TEST_F(Loops, DacStepsRoundUpWithTheSignOfTheOffset) {
  EXPECT_EQ(l1s6_48CapBankResolution(1), 282);  // 65,536 / 232
  EXPECT_EQ(l1s6_48CapBankResolution(4), 564);
  EXPECT_EQ(l1s6_47DacAfcCorrection(100, 1), 282);
  EXPECT_EQ(l1s6_47DacAfcCorrection(-100, 1), -282);
  EXPECT_EQ(l1s6_47DacAfcCorrection(434, 1), 564);
  EXPECT_EQ(l1s6_47DacAfcCorrection(0, 1), 0);
  EXPECT_FALSE(probe_.Reported());
  l1s6_47DacAfcCorrection(1, 3);
  EXPECT_TRUE(probe_.Blocking(0x13062F43));
}

class Afc : public Loops {
 protected:
  void SetUp() override {
    Loops::SetUp();
    s_l1s_Gl.fn = 1000;
    l1s6_13FoiReset(0);
    s_l1s_Xtal.StartFn = 0xFFFFFFFF;
    s_l1s_Xtal.FirstFoiEstimation = 1;
  }
  void measured(std::int32_t im, std::int32_t re, std::uint16_t nb) {
    s_l1s_Afc.SumFoiIm = im, s_l1s_Afc.SumFoiRe = re, s_l1s_Afc.FoiNb = nb;
    s_l1s_Xtal.EstimationDone[s_l1s_Xtal.EstimationRdToggle] = 1;
  }
};

TEST_F(Afc, SumsAreReadClearedAndTurnedIntoWholeSteps) {
  struct Case {
    std::int32_t im;
    std::int16_t h, corr, residual;
  };
  // h = Im x 869 / Re; a step is 282 Hz; below half a step nothing is commanded.
  for (Case c :
       {Case{1000, 434, 564, 130}, Case{500, 217, 282, 65}, Case{100, 43, 0, -43}, Case{-1000, -434, -564, -130}}) {
    SCOPED_TRACE(c.im);
    const std::int32_t cafc = v_dsp_CAFC_value;
    measured(c.im, 2000, 10);
    l1s6_4FoiHandling();
    EXPECT_EQ(s_l1s_Afc.HzFoi, c.h);
    EXPECT_EQ(s_l1s_Afc.FoiCorrection, c.corr);
    EXPECT_EQ(s_l1s_Xtal.ResidualFoi, c.residual);
    EXPECT_EQ(s_l1s_Afc.SumFoiRe, 0);
    EXPECT_EQ(s_l1s_Afc.SumFoiIm, 0);
    EXPECT_EQ(s_l1s_Afc.FoiNb, 0);
    // The DSP's DAC moves by the commanded whole steps.
    EXPECT_EQ(v_dsp_CAFC_value - cafc, c.corr / 282);
  }
}

TEST_F(Afc, TooFewSamplesKeepAccumulatingForTwoMoreCycles) {
  measured(10, 100, 10);  // Re below 40 per burst
  l1s6_4FoiHandling();
  EXPECT_EQ(s_l1s_Afc.FoiNb, 10) << "kept for the next cycle";
  EXPECT_EQ(s_l1s_Afc.NbCtrlCycles, 1);
  measured(10, 100, 10);
  l1s6_4FoiHandling();
  measured(10, 100, 10);
  l1s6_4FoiHandling();
  EXPECT_EQ(s_l1s_Afc.FoiNb, 0) << "the third cycle closes";
  EXPECT_EQ(s_l1s_Afc.NbCtrlCycles, 0);
}

// The loop closed over a model of the handset: the offset it measures is the
// cell's offset plus a drift, minus the crystal's change along its calibration
// curve, minus what the DSP's AFC DAC has corrected (65,536 / 232 Hz per step).
TEST(AfcClosedLoop, PullsTwoKilohertzInAndHoldsItUnderDriftAndTemperature) {
  l1_rig::fresh_start();
  ErrorProbe probe;
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  std::memset(&s_l1s_Afc, 0, sizeof s_l1s_Afc);
  std::memset(&s_l1s_Xtal, 0, sizeof s_l1s_Xtal);
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  s_l1s_Gl.FreqBand = 1;
  s_l1s_Gl.paging_param.bs_pa_frms = 2;
  s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_GSM.set(kGsmStep);
  s_hee_EepromBaseBand.s_Dcxo_Afc_Param.v_rf_Temp_Meas_Error.set(0);
  // Calibration curve: 2 ppb per tenth of a degree around 25.0 degrees (the
  // temperature changes over tens of seconds, as a handset's crystal does).
  for (int i = 0; i < 1251; ++i)
    s_hee_EepromBaseBand.s_Dcxo_Afc_Param.a_rf_XtalEstimation[i].set(static_cast<std::int16_t>(2 * (i - 300 - 250)));
  s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_GSM.set(kGsmStep);
  s_hee_EepromBaseBand.s_Generic.v_bai_FoiStep_DCS.set(116);
  v_dsp_CAFC_value = 0;
  const double hz_per_step = 65536.0 / kGsmStep;
  auto xtal_hz = [](int tenths) { return 2.0 * (tenths - 250) * 925 / 1000; };

  int temp = 250;             // tenths of a degree
  double cell_offset = 2000;  // Hz
  auto offset = [&] { return cell_offset - (xtal_hz(temp) - xtal_hz(250)) - v_dsp_CAFC_value * hz_per_step; };

  s_l1s_Gl.fn = 5000;
  l1s6_13FoiReset(0);
  l1s6_24TempMeasResult(temp * 10000);  // the temperature the reset asked for
  double worst_after_settling = 0;
  for (int period = 0; period < 200; ++period) {
    s_l1s_Gl.fn += 102;                             // BS_PA_MFRMS 2
    cell_offset += 3;                               // slow drift
    if (period >= 80 && period < 120) temp += 5;    // warming by 20 degrees
    if (period >= 140 && period < 170) temp -= 10;  // cooling by 30 degrees
    // A paging block's bursts, measured with the current offset.
    for (int b = 0; b < 4; ++b) {
      t_dsp_Rx_NB_Info& r = a_Dsp_JobResult[0].rxnbinfo;
      r = t_dsp_Rx_NB_Info{};
      r.Foi_Re = 1000;
      r.Foi_Im = static_cast<std::int16_t>(offset() * 1000 / 869);
      r.Snr = 10;
      s_l1s_Gl.QueueType = 0;
      l1s10_7RxNbInfo();
    }
    const std::uint8_t before = s_l1s_Xtal.IntCount;
    l1s6_23TempMeasOrder();
    if (s_l1s_Xtal.StartFn == 0xFFFFFFFF && s_l1s_Xtal.IntCount == 0 && before + 1 >= s_l1s_Xtal.IntPeriod)
      l1s6_24TempMeasResult(temp * 10000);
    l1s6_4FoiHandling();
    if (std::getenv("AFC_TRACE"))
      std::printf("%d %.1f %d %d\n", period, offset(), s_l1s_Xtal.IntPeriod, static_cast<int>(v_dsp_CAFC_value));
    if (period >= 20) worst_after_settling = std::max(worst_after_settling, std::abs(offset()));
  }
  EXPECT_LE(worst_after_settling, hz_per_step) << "within one DAC step";
  EXPECT_FALSE(probe.Reported());
}

}  // namespace
