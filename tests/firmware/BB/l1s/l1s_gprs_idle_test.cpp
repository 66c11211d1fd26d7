// Packet idle services of the frame part: PSI reading on the PBCCH (GSM 04.60
// PSI1_REPEAT_PERIOD, PSI_COUNT_HR/LR), the MAC header of downlink control
// blocks, the mode stack, BA monitoring counts, split paging on the
// 51-multiframe with its periods and counters, and the GPRS measurement reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "din3def.h"
#include "error_probe.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1_frame.h"
#include "hw_dspjob.h"

namespace {

class GprsIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
    old_mode = new_mode = mode_nesting = 0;
    mode_action = 0;
    l1s6_19InitExpectQueues();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
    for (s16& s : s_l1s_Lo.pack_idle_52.Sleep) s = L1S_NEVER;
  }
  static void Psi(std::uint8_t mode, std::uint8_t start) {
    s_l1s_Gl.psi_to_decode.psi_to_decode = mode;
    s_l1s_Gl.psi_to_decode.period_start = start;
  }
  ErrorProbe probe_;
};

// ---- PBCCH blocks and PSI schedule --------------------------------------------------------------------
TEST_F(GprsIdle, PbcchBlockStartsFromTheBlockCount) {
  struct Case {
    std::uint8_t field;
    std::vector<std::uint8_t> starts;
  } cases[] = {{255, {0}}, {0, {0}}, {1, {0, 26}}, {2, {0, 13, 26}}, {3, {0, 13, 26, 39}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(l1s16_SetAvailPbcchBlocks(c.field));
    for (std::size_t k = 0; k < c.starts.size(); ++k) EXPECT_EQ(s_l1s_Gprs.a_avail_pbcch_blks[k], c.starts[k]);
  }
  EXPECT_FALSE(l1s16_SetAvailPbcchBlocks(4));
}

TEST_F(GprsIdle, Psi1OnlyReadsFramesZeroAndTwentySixUntilDecoded) {
  l1s16_SetAvailPbcchBlocks(1);
  s_l1s_Gprs.psi_param.psi1_repeat_period = 4;
  Psi(2, 0);
  s_l1s_Gl.fn = 3;  // after the block at frame 0 of a PSI1 multiframe
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 23);
  EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, 2);
  s_l1s_Gl.fn = 29;  // after frame 26: the next PSI1 multiframe is the fourth
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 208 - 29);
  s_l1s_Gl.fn = 211;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 23);
  // Decoded: frame 0 of every fourth multiframe, 120 multiframes later unless restarted at once.
  s_l1s_Gprs.psi1_decoded = 1;
  s_l1s_Gl.fn = 211;
  Psi(2, 2);
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 416 - 211);
  Psi(2, 0);
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 416 - 211 + 6240);
  EXPECT_EQ((211 + 416 - 211 + 6240) % (4 * 52), 0);
}

TEST_F(GprsIdle, Psi1OutsideItsMultiframeWaitsForTheNextOne) {
  l1s16_SetAvailPbcchBlocks(1);
  s_l1s_Gprs.psi_param.psi1_repeat_period = 4;
  Psi(2, 0);
  s_l1s_Gl.fn = 55;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 208 - 55);
  Psi(3, 0);
  EXPECT_EQ(l1s16_22IdlePbcchDist(), L1S_NEVER);
}

TEST_F(GprsIdle, FirstPbcchReadingStartsAtOnceOrAfterTwoMinutes) {
  s_l1s_Gprs.psi_param.psi1_repeat_period = 4;
  s_l1s_Gl.fn = 60;
  t_psi_to_decode p{};
  p.psi_to_decode = 3;
  EXPECT_EQ(l1s16_20IdleSetPbcch(&p), L1S_NEVER);
  p.psi_to_decode = 2;
  p.period_start = 1;
  EXPECT_EQ(l1s16_20IdleSetPbcch(&p), 208 - 60);
  p.period_start = 0;
  const s16 d = l1s16_20IdleSetPbcch(&p);
  EXPECT_EQ((60 + d) % 208, 0);
  EXPECT_GE(d, 6240);
  EXPECT_LT(d, 6240 + 208);
  EXPECT_FALSE(probe_.Reported());
  p.psi_to_decode = 1;
  EXPECT_EQ(l1s16_20IdleSetPbcch(&p), 0);
  EXPECT_TRUE(probe_.Blocking(0x13101400));
}

// Four PBCCH blocks, PSI1 every multiframe (P 1): positions 0 and 2 are PSI1, 1 the one
// high-rate message, 3 the low-rate group of two messages that continues across periods.
TEST_F(GprsIdle, GroupReadingTakesOnlyWantedMessages) {
  l1s16_SetAvailPbcchBlocks(3);
  s_l1s_Gprs.psi_param = {1, 1, 2};
  s_l1s_Gprs.avail_hr_pbcch_in_per = 3;
  s_l1s_Gprs.avail_lr_pbcch_in_per = 1;
  t_psi_to_decode p{};
  p.psi_to_decode = 0;
  p.period_start = 3;
  l1s16_24InitPsiData(&p);
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[0], 0x1);
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[1], 0x3);
  EXPECT_EQ(s_l1s_Gprs.psi_30_sec_mfrm, 120);
  s_l1s_Gprs.psi1_decoded = 1;
  s_l1s_Gl.fn = 3;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 10);  // frame 13: the high-rate message
  EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, 0);
  l1s17_12MarkDecodedPsi();
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[0], 0);
  s_l1s_Gl.fn = 16;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 23);  // PSI1 at 26 skipped, low-rate message 0 at 39
  EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, 1);
  l1s17_12MarkDecodedPsi();
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[1], 0x2);
  s_l1s_Gl.fn = 42;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 91 - 42);  // low-rate message 1 in the next period
  // Everything read: the cycle restarts with PSI1 and the wanted sets reloaded.
  l1s17_12MarkDecodedPsi();
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[1], 0);
  s_l1s_Gl.fn = 94;
  EXPECT_EQ(l1s16_22IdlePbcchDist(), 104 - 94);
  EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, 2);
  EXPECT_EQ(s_l1s_Gprs.decod_hr_lr[1], 0x3);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(GprsIdle, DecodedPsi1RestartsItsTwoMinuteCount) {
  s_l1s_Gprs.dsp_rate_group = 2;
  s_l1s_Gprs.psi_30_sec_mfrm_cnt = 7;
  l1s17_12MarkDecodedPsi();
  EXPECT_EQ(s_l1s_Gprs.psi1_decoded, 1);
  EXPECT_EQ(s_l1s_Gprs.psi_30_sec_mfrm_cnt, 0);
  // A low-rate index beyond the four words of 16 messages.
  s_l1s_Gprs.dsp_rate_group = 1;
  s_l1s_Gprs.search_lr_cnt = 65;
  l1s17_12MarkDecodedPsi();
  EXPECT_TRUE(probe_.Blocking(0x13110C01));
}

TEST_F(GprsIdle, MacHeaderOfDownlinkControlBlocks) {
  const std::uint8_t data[] = {0x40, 0x00, 0x00, 0x00};
  EXPECT_EQ(l1s16_25SkipMacHeader(data), data + 1);
  const std::uint8_t opt[] = {0x80, 0x00, 0x00, 0x00};
  EXPECT_EQ(l1s16_25SkipMacHeader(opt), opt + 2);
  const std::uint8_t opt_tfi[] = {0x80, 0x01, 0x00, 0x00};  // AC set: the TFI octet follows
  EXPECT_EQ(l1s16_25SkipMacHeader(opt_tfi), opt_tfi + 3);
  const std::uint8_t rlc_data[] = {0x00, 0x00};
  EXPECT_EQ(l1s16_25SkipMacHeader(rlc_data), nullptr);
  const std::uint8_t reserved[] = {0xC0, 0x00};
  EXPECT_EQ(l1s16_25SkipMacHeader(reserved), nullptr);
}

// ---- Mode stack --------------------------------------------------------------------------------------
TEST_F(GprsIdle, PushThenPopAcrossTwoFramesRestoresTheMode) {
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  p.OldSleepCounter = 10;
  s_l1s_Gl.SleepCounter = 4;
  p.Sleep[0] = 20;
  p.Sleep[4] = 6;
  p.Sleep[8] = 3;
  l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52) << "the new mode starts with the next frame";
  EXPECT_EQ(p.Sleep[0], 14);
  EXPECT_EQ(p.Sleep[4], 0);
  EXPECT_EQ(p.Sleep[3], L1S_NEVER);
  EXPECT_EQ(p.Sleep[8], L1S_NEVER);
  EXPECT_EQ(p.Action, 57);
  l1s16_28UpdateMode();
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_PCCCH);
  EXPECT_TRUE(l1s16_37CheckModeNested());
  l1s16_28UpdateMode();
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_PCCCH);
  l1s56_16ExpectOnQueue(130, 0, 0);
  l1s56_16ExpectOnQueue(150, 0, 0);
  l1s16_27PopMode(false);
  l1s16_28UpdateMode();
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  EXPECT_FALSE(l1s16_37CheckModeNested());
  EXPECT_EQ(p.HighNeighAction, 254);
  EXPECT_EQ(s_l1s_Gl.ret[0], 130 + L1S_EXPECT_IGNORED) << "the nested mode's result is ignored";
  EXPECT_EQ(s_l1s_Gl.ret[1], 150) << "a transfer code stays";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(GprsIdle, SecondPushAndPopWithoutPushAreDefences) {
  l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
  l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
  EXPECT_TRUE(probe_.Blocking(0x13101A00));
  l1s16_27PopMode(true);
  l1s16_27PopMode(true);
  EXPECT_TRUE(probe_.Blocking(0x13101B00));
}

// ---- Receptions overlapping the next frame ------------------------------------------------------------
TEST_F(GprsIdle, LateReceptionSkipsTheFirstBurstOfTheNextBlock) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  for (s16& v : idle.Sleep) v = L1S_NEVER;
  idle.OldSleepCounter = 10;
  s_l1s_Gl.SleepCounter = 6;  // 4 frames since the rebuild
  idle.Sleep[1] = 5;          // the paging block in the next frame
  l1s16_34CheckRxOverlap(3700);
  EXPECT_EQ(s_l1s_Gprs.skip_first_frame51, 1);
  s_l1s_Gprs.skip_first_frame51 = 0;
  idle.Sleep[1] = 6;  // two frames away
  l1s16_34CheckRxOverlap(3700);
  EXPECT_EQ(s_l1s_Gprs.skip_first_frame51, 0);
  // On the 52-multiframe the PBCCH burst starts two timeslots after the PCCCH's: only a reception
  // starting 3,651 quarter bits after it runs into it.
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  p.OldSleepCounter = 10;
  p.Sleep[0] = 5;
  s_l1s_Gl.pbcch_ts = 3;
  p.pccch_ts = 1;
  l1s16_34CheckRxOverlap(3700);
  EXPECT_EQ(s_l1s_Gprs.skip_first_frame52, 0);
  l1s16_34CheckRxOverlap(1250 + 3651);
  EXPECT_EQ(s_l1s_Gprs.skip_first_frame52, 1);
  EXPECT_FALSE(probe_.Reported());
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  l1s16_34CheckRxOverlap(3700);
  EXPECT_TRUE(probe_.Blocking(0x13102200));
}

// ---- Monitoring ---------------------------------------------------------------------------------------
TEST_F(GprsIdle, MonitoringCountPerPagingBlock) {
  struct Case {
    std::uint8_t mode, paging_action, cycle, bs_pa_mfrms, ba_length, count;
  } cases[] = {
      {L1S_MODE_PACK_IDLE_51, 0, 8, 0, 1, 1},    // one carrier: one
      {L1S_MODE_PACK_IDLE_51, 0, 8, 0, 32, 16},  // 132 / 8 + 1, at most 16
      {L1S_MODE_PACK_IDLE_51, 0, 16, 0, 10, 3},  // 44 / 16 + 1
      {L1S_MODE_PACK_IDLE_51, 0, 4, 0, 10, 7},   // (99 >> 4) + 1
      {L1S_MODE_PACK_IDLE_51, 1, 0, 4, 10, 3},   // (44 >> 4) + 1
      {L1S_MODE_PACK_IDLE_51, 3, 0, 4, 10, 9},   // the default
      {L1S_MODE_PACK_IDLE_52, 0, 16, 0, 10, 3}, {L1S_MODE_PACK_IDLE_52, 4, 16, 0, 10, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.ba_length});
    s_l1s_Gl.mode = c.mode;
    s_l1s_Lo.idle.paging_action = s_l1s_Lo.pack_idle_52.paging_action = c.paging_action;
    s_l1s_Lo.idle.split_pg_cycle = s_l1s_Lo.pack_idle_52.split_pg_cycle = c.cycle;
    s_l1s_Gl.paging_param.bs_pa_frms = c.bs_pa_mfrms;
    s_l1s_Gl.ba_length = c.ba_length;
    EXPECT_EQ(l1s16_41ComputeNbMonitoring(9), c.count);
  }
}

// ---- Split paging on the 51-multiframe ------------------------------------------------------------------
class SplitPaging : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  }
  // Next paging block from frame t3 of 51-multiframe 10 of the cycle.
  static s16 From(std::uint8_t t3, std::uint8_t action = 0) {
    s_l1s_Gl.fn = 51 * 10 + t3;
    s_l1s_Lo.idle.fn51_for_ext_split_pg = t3;
    s_l1s_Lo.idle.Sleep[1] = 0;
    s_l1s_Lo.idle.PagingAction = action;
    l1s11_23CheckNextSplitPaging();
    return s_l1s_Lo.idle.Sleep[1];
  }
  static u16* b() { return s_l1s_Gprs.split_paging_param.b; }
};

TEST_F(SplitPaging, NextBlockOfTheCycle) {
  b()[10] = (1 << 1) | (1 << 3);  // CCCH blocks 0 (frame 6) and 2 (frame 16)
  EXPECT_EQ(From(2), 4);
  EXPECT_EQ(From(6), 10) << "block 0 just read: block 2";
  EXPECT_EQ(s_l1s_Lo.idle.PagingAction, 0);
  b()[10] = 0;
  b()[12] = 1 << 1;
  EXPECT_EQ(From(30), 51 - 30 + 51 + 6) << "two multiframes on";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SplitPaging, PastTheLastBlockTheSearchGoesToTheNextMultiframe) {
  b()[10] = 1 << 9;  // block 8 at frame 46 of this multiframe
  b()[11] = 1 << 2;  // block 1 at frame 12 of the next
  EXPECT_EQ(From(45), 51 - 45 + 12);
  EXPECT_EQ(From(46), 51 - 46 + 12);
  EXPECT_EQ(From(40), 6) << "before frame 45 the block at 46 is still taken";
}

TEST_F(SplitPaging, DummyBlockIsMarkedAndAnEarlierMarkRemoved) {
  b()[10] = 0x8000 | (1 << 4);  // dummy block 3 at frame 22
  EXPECT_EQ(From(10), 12);
  EXPECT_EQ(s_l1s_Lo.idle.PagingAction, 2);
  b()[10] = 1 << 4;
  EXPECT_EQ(From(10, 3), 12);
  EXPECT_EQ(s_l1s_Lo.idle.PagingAction, 1) << "the comparing variant of the own block";
}

TEST_F(SplitPaging, DummyBlockIsReadWithItsOwnCodeAndDoesNotCountForNcReporting) {
  b()[10] = 0x8000 | (1 << 4);
  From(10);
  std::uint8_t action = 0, code = 0;
  ASSERT_TRUE(l1s11_PagingActionOrder(s_l1s_Lo.idle.PagingAction, &action, &code));
  EXPECT_EQ(code, 95);
  EXPECT_EQ(action, 18);
  s_l1s_Gprs.nc_reporting_cnt = 1;
  s_l1s_Gprs.nc_reporting_period_cnt = 2;
  EXPECT_FALSE(l1s11_NcStepAtBlockStart(action));
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 1) << "no NC step on a dummy block";
  ASSERT_TRUE(l1s11_PagingActionOrder(0, &action, &code));
  EXPECT_EQ(code, 93);
  EXPECT_TRUE(l1s11_NcStepAtBlockStart(action)) << "the own block ends the NC period";
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 2);
  ASSERT_TRUE(l1s11_PagingActionOrder(5, &action, &code));
  EXPECT_EQ(code, 97);
  EXPECT_EQ(action, 13);
  EXPECT_FALSE(l1s11_NcStepAtBlockStart(action));
  EXPECT_FALSE(l1s11_PagingActionOrder(6, &action, &code));
  EXPECT_TRUE(probe_.Blocking(0x130B0009));
}

TEST_F(SplitPaging, EmptyBitmapReadsNoPaging) {
  EXPECT_EQ(From(10), L1S_NEVER);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SplitPaging, PeriodsAndInitialSignallingCounter) {
  EXPECT_EQ(l1s11_SplitPagingPeriod(8), 408);
  EXPECT_EQ(l1s11_SplitPagingPeriod(9), 362);
  EXPECT_EQ(l1s11_SplitPagingPeriod(64), 51);
  EXPECT_EQ(l1s11_InitialDsc(0, 8, 0), 11);  // 90 x 8 / 64
  EXPECT_EQ(l1s11_InitialDsc(0, 7, 0), 10);
  EXPECT_EQ(l1s11_InitialDsc(0, 64, 0), 90);
  EXPECT_EQ(l1s11_InitialDsc(2, 8, 0), 360);
  EXPECT_EQ(l1s11_InitialDsc(1, 0, 4), 23);  // GSM 05.08: nearest integer to 90 / 4
  EXPECT_EQ(l1s11_InitialDsc(4, 0, 9), 10);
  EXPECT_EQ(l1s11_MeasReportPeriod(0, 8, 0), 408);
  EXPECT_EQ(l1s11_MeasReportPeriod(0, 16, 0), 204);
  EXPECT_EQ(l1s11_MeasReportPeriod(1, 8, 5), 408);
  EXPECT_EQ(l1s11_MeasReportPeriod(1, 8, 4), 204);
  EXPECT_EQ(l1s12_MeasReportPeriod(8), 416);
  EXPECT_EQ(l1s12_MeasReportPeriod(16), 208);
}

TEST_F(SplitPaging, NcReportEveryNthOwnPagingBlock) {
  s_l1s_Lo.idle.paging_action = 0;
  s_l1s_Lo.idle.split_pg_cycle = 64;     // a paging block every 51 frames
  s_l1s_Gprs.nc_reporting_period_i = 0;  // 102 frames
  s_l1s_Gprs.NbNcPower[3] = 7;
  l1s11_24StartNc12Idle51Meas(true);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 2);
  EXPECT_EQ(s_l1s_Gprs.NbNcPower[3], 0);
  EXPECT_FALSE(l1s11_NcCounterStep());
  EXPECT_TRUE(l1s11_NcCounterStep());
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 2);
  // A longer period lowers nothing already counting below it; a shorter one does.
  s_l1s_Gprs.nc_reporting_period_i = 3;  // 816 frames: 16 blocks
  l1s11_24StartNc12Idle51Meas(false);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_period_cnt, 16);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 2);
  s_l1s_Gprs.nc_reporting_cnt = 0xFFFF;
  EXPECT_FALSE(l1s11_NcCounterStep()) << "off";
  // GSM paging group of 4 multiframes, 204 frames: at least one block.
  s_l1s_Lo.idle.paging_action = 1;
  s_l1s_Gl.paging_param.bs_pa_frms = 4;
  s_l1s_Gprs.nc_reporting_period_i = 1;
  l1s11_24StartNc12Idle51Meas(true);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 1);
  EXPECT_FALSE(probe_.Reported());
  s_l1s_Gprs.nc_reporting_period_i = 8;
  l1s11_24StartNc12Idle51Meas(true);
  EXPECT_TRUE(probe_.Blocking(0x130B1800));
}

// ---- Measurement reports ------------------------------------------------------------------------------------
TEST_F(GprsIdle, ServingLevelCountsRealSamples) {
  struct Case {
    std::vector<s16> samples;
    std::uint8_t count;
    s16 level;
  } cases[] = {
      {{-160, -160, -160, -160, -160}, 3, -160},  // five real samples, three new
      {{-160, -160, -160, -160, 2048}, 3, -160},  // one slot never filled
      {{-100, 2048, 2048, 2048, 2048}, 1, -100},
      {{2048, 2048, 2048, 2048, 2048}, 0, 510},  // nothing measured
  };
  for (const Case& c : cases) {
    s16 s[5];
    for (int k = 0; k < 5; ++k) s[k] = c.samples[k];
    std::uint8_t n = c.count;
    EXPECT_EQ(l1s18_ServingLevel(s, &n), c.level);
    EXPECT_EQ(n, 0);
  }
}

TEST_F(GprsIdle, NeighbourLevelOfTheReport) {
  s32 s[5] = {-280, -280, -280, -280, -280};
  std::uint8_t n = 7;
  EXPECT_EQ(l1s18_NeighLevel(s, &n), -200) << "seven samples summing to -1400";
  for (s32 v : s) EXPECT_EQ(v, -200);
  s32 four[5] = {-160, -160, -160, -160, 2048};
  n = 4;
  EXPECT_EQ(l1s18_NeighLevel(four, &n), -160);
  s32 five[5] = {-160, -160, -160, -160, -160};
  n = 5;
  EXPECT_EQ(l1s18_NeighLevel(five, &n), -160);
  s32 none[5] = {2048, 2048, 2048, 2048, 2048};
  n = 0;
  EXPECT_EQ(l1s18_NeighLevel(none, &n), 510);
}

TEST_F(GprsIdle, PacketReportTimeReferenceAlternatesOnTheShortPeriodOnly) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  for (u16& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  s_l1s_Gl.BaFreq[0] = 20;
  s_l1s_Gl.ba_length = 1;
  for (s16& v : s_l1s_Lo.idle.BcchPower) v = 2048;
  for (s32& v : s_l1s_Gprs.GprsNeighPower) v = 2048;
  t_packet_meas body{};
  std::uint8_t tr = 9;
  s_l1s_Lo.idle.Periode[4] = 204;
  std::vector<int> seen;
  for (int k = 0; k < 3; ++k) {
    l1s18_2TreatPackMeasures(&body, &tr);
    seen.push_back(tr);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(body.rxlev_serving_cell, 510);
  EXPECT_EQ(body.arfcn[0], 20);
  EXPECT_EQ(body.rxlev[0], 510);
  EXPECT_EQ(body.arfcn[1], 0xFFFF);
  s_l1s_Lo.idle.Periode[4] = 102;
  seen.clear();
  for (int k = 0; k < 3; ++k) {
    l1s18_2TreatPackMeasures(&body, &tr);
    seen.push_back(tr);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
}

TEST_F(GprsIdle, NcReportAveragesAndRestarts) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  for (u16& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  s_l1s_Gl.BaFreq[0] = 20;
  s_l1s_Gl.BaFreq[1] = 30;
  s_l1s_Gl.ba_length = 2;
  for (s16& v : s_l1s_Lo.idle.BcchPower) v = -150;
  s_l1s_Lo.idle.NbBcchPower = 5;
  s_l1s_Gprs.NcPower[0] = static_cast<u32>(-300);
  s_l1s_Gprs.NbNcPower[0] = 3;
  // PCCCH interference settled, 16 half dB below the carrier.
  s_l1s_Gprs.int_meas.n_avg_i = 4;
  s_l1s_Gprs.int_meas.intf[1].iteration_index = 4;
  s_l1s_Gprs.c_algo.cn = 100;
  s_l1s_Gprs.int_meas.intf[1].gamma[0] = 84;
  t_nc_meas body{};
  l1s18_0TreatPackNc12Measures(&body);
  EXPECT_EQ(body.rxlev_serving_cell, -150);
  EXPECT_EQ(body.nr_of_neighbour_cell_rxlev, 2);
  EXPECT_EQ(body.rxlev[0], -100);
  EXPECT_EQ(body.arfcn[0], 20);
  EXPECT_EQ(body.arfcn[1], 0xFFFF);
  EXPECT_EQ(body.int_level_serving_cell, 4);
  EXPECT_EQ(s_l1s_Gprs.NbNcPower[0], 0);
  // In transfer without a serving sample the serving carrier's BA entry stands in: none -> 510.
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  s_l1s_Gl.c0_arfcn = 30;
  l1s18_0TreatPackNc12Measures(&body);
  EXPECT_EQ(body.rxlev_serving_cell, 510);
  EXPECT_EQ(body.int_level_serving_cell, 32767);
}

TEST_F(GprsIdle, ExtendedReportOnThe51MultiframeHasNoInterference) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  s_l1s_Gprs.nb_ext_meas = 2;
  s_l1s_Gprs.ext_rxlev[1] = -500;
  s_l1s_Gprs.nr_ext_rxlev[1] = 5;
  t_ext_meas body{};
  l1s18_1TreatPackExtMeasures(&body);
  EXPECT_EQ(body.nr_neighbour_cells_rxlev, 2);
  EXPECT_EQ(body.rxlev[0], static_cast<s16>(0xFFFF));
  EXPECT_EQ(body.rxlev[1], -100);
  for (u16 v : body.int_meas) EXPECT_EQ(v, 32767);
  EXPECT_EQ(s_l1s_Gprs.nr_ext_rxlev[1], 0);
}

TEST_F(GprsIdle, ExtendedReportOnThe52MultiframeCarriesInterferenceAndEndsIt) {
  s_l1s_Gprs.nb_ext_meas = 1;
  s_l1s_Gprs.ext_int_arfcn = 80;
  s_l1s_Gprs.c_algo.cn = 120;                       // -100 half dB
  s_l1s_Gprs.int_meas.intf[2].gamma[3] = 120 - 24;  // 24 half dB below: I_LEVEL 6
  s_l1s_Gprs.int_meas.idle_index = 2;
  s_l1s_Lo.pack_idle_52.Sleep[7] = 13;
  t_ext_meas body{};
  l1s18_1TreatPackExtMeasures(&body);
  EXPECT_EQ(body.int_meas[3], 6);
  EXPECT_EQ(body.int_meas[0], 32767) << "no estimate on that timeslot";
  EXPECT_EQ(s_l1s_Gprs.ext_int_arfcn, 0xFFFF);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[7], L1S_NEVER) << "nothing else to measure";
}

// ---- Neighbour synchronisation results in packet idle on the 51-multiframe ------------------------------
class NeighbourSync51 : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Lo.idle.Sleep[3] = 5;  // the order is running
    s_l1s_Lo.idle.Action = 51;
    s_l1s_Gl.neigh_fn = 100;  // the search started in frame 100
    s_l1s_Gl.FcbToiMax = 4000;
    s_l1s_Gl.QueueType = 0;
  }
  // A frequency burst found `symbols` into the search window (the DSP counts in symbols).
  static void FchFound(u16 symbols) {
    t_dsp_SearchFch& r = a_Dsp_JobResult[0].fch;
    r.fb_found = true;
    r.Flag = 0x80;
    r.fb_TDMA_toi = symbols;
  }
};

// Found within FcbToiMax: the burst's position gives the neighbour's timing (window start 1875
// quarter bits + t), the synchronisation burst read behind it stays expected and, good, reports
// the timing one frame on with its time offset less the DSP's 46 (read in place, where the
// confirmation takes it from).
TEST_F(NeighbourSync51, EarlyFrequencyBurstGivesTheTimingTheSynchronisationBurstReports) {
  l1s56_16ExpectOnQueue(118, 0, HW_DSPJOB_FB_SEARCH);
  FchFound(781);  // t = 3124 quarter bits: x = 4999
  l1s17_0HandleResults(116);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 100);
  EXPECT_EQ(s_l1s_Gl.neigh_qb, 4999);
  EXPECT_EQ(s_l1s_Lo.idle.Action, 52) << "the search stops";
  EXPECT_FALSE(l1s6_18CheckExpectedCodeArray()) << "the synchronisation burst's read is still expected";
  t_dsp_RxSchImmediate& sch = a_Dsp_JobResult[0].schImm;
  sch.Snr = 0x0400;
  sch.Toi = 46 + 3;
  sch.Bfi = 0;
  (void)l1s60_1GetExpectCode();  // the dispatcher takes 118 off the queue
  l1s17_0HandleResults(118);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 101);
  EXPECT_EQ(a_Dsp_JobResult[0].schImm.Toi, 3) << "converted in the result record";
  EXPECT_EQ(s_l1s_Gl.ncell_SCH_active, 0);
  EXPECT_FALSE(probe_.Reported());
}

// Found beyond FcbToiMax, too late for the planned read: confirmed at once and the read's
// result is consumed.
TEST_F(NeighbourSync51, LateFrequencyBurstIsConfirmedAndTheReadDropped) {
  l1s56_16ExpectOnQueue(118, 0, HW_DSPJOB_FB_SEARCH);
  FchFound(1200);  // t = 4800 quarter bits: x = 6675
  l1s17_0HandleResults(116);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 101);
  EXPECT_EQ(s_l1s_Gl.neigh_qb, 1675);
  EXPECT_TRUE(l1s6_18CheckExpectedCodeArray()) << "the read's expectation was consumed";
  EXPECT_FALSE(probe_.Reported());
}

// The single-window search (114): the timing as above; the second synchronisation-burst try (120)
// after a bad first one (119), read in place too.
TEST_F(NeighbourSync51, SingleWindowSearchAndTwoSynchronisationTries) {
  FchFound(1200);
  l1s17_0HandleResults(114);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 101);
  EXPECT_EQ(s_l1s_Gl.neigh_qb, 1675);
  EXPECT_EQ(s_l1s_Lo.idle.Action, 52);
  t_dsp_RxSch& sch = a_Dsp_JobResult[0].sch;
  sch.Snr = 0;
  sch.Bfi = 1;
  sch.Toi = 46;
  l1s17_0HandleResults(119);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, 102) << "the second try comes a frame later";
  sch.Snr = 0x0400;
  sch.Bfi = 0;
  sch.Toi = 46 - 5;
  l1s17_0HandleResults(120);
  EXPECT_EQ(a_Dsp_JobResult[0].sch.Toi, -5);
  EXPECT_FALSE(probe_.Reported());
}

// ---- Entry into packet idle on the 51-multiframe -------------------------------------------------------
class Entry51 : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    s_l1s_Gl.c0_arfcn = 10;
    req_.agc_arfcn = {10, -120};
    req_.tsc = 5;
    req_.gsm_time.fn_mod42432 = 2000;  // the cell's frame now: T3 = 11
    req_.gsm_time.fn_div42432 = 3;
    req_.global_power_control_param = {0, 255, 0, 4, 0, 255};
    req_.nc_meas_param = {1, 0, 2};
  }
  void SplitOnEveryMultiframe(std::uint16_t cycle, std::uint16_t word) {
    req_.paging_action = 0;
    req_.split_paging_param.split_pg_cycle = cycle;
    for (u16& w : req_.split_paging_param.b) w = word;
  }
  t_pack_mode_idle_51_req req_{};
};

TEST_F(Entry51, SplitPagingCycleEightGivesTheLongPeriodsAndDscEleven) {
  SplitOnEveryMultiframe(8, 1 << 3);  // CCCH block 2 (frame 16) in every multiframe
  l1s11_3IdleInit(&req_);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_EQ(s_l1s_Gl.fn, 3 * 42432 + 2000);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[1], 408);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[4], 408);
  EXPECT_EQ(s_l1s_Gl.dsc, 11);
  EXPECT_EQ(s_l1s_Gl.dsc_act, 11);
  // The next paging block: frame 16 of this multiframe (T3 11).
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[1], 16 - 11);
  EXPECT_EQ(s_l1s_Lo.idle.PagingAction, 0);
  // N_AVG_I absent counts as 2, Pb is not used on the BCCH.
  EXPECT_EQ(s_l1s_Gprs.global_power_control_param.n_avg_i, 2);
  EXPECT_EQ(s_l1s_Gprs.int_meas.n_avg_i, 2u);
  EXPECT_EQ(s_l1s_Gprs.global_power_control_param.pb, 0);
  // NC reporting every 102 frames, paging every 408: one report per block.
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 1);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_period_t, 2) << "kept as the exponent";
  EXPECT_EQ(s_l1s_Gl.c0_agc, -120);
  EXPECT_EQ(s_l1s_Gl.cn_agc, -120);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Entry51, DscAndPeriodsByCycle) {
  struct Case {
    std::uint16_t cycle;
    std::uint16_t dsc;
    s16 paging, report;
  } cases[] = {{16, 22, 204, 204}, {7, 10, 408, 408}, {64, 90, 51, 204}, {9, 12, 362, 408}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycle);
    SplitOnEveryMultiframe(c.cycle, 1 << 1);
    l1s11_3IdleInit(&req_);
    EXPECT_EQ(s_l1s_Gl.dsc, c.dsc);
    EXPECT_EQ(s_l1s_Lo.idle.Periode[1], c.paging);
    EXPECT_EQ(s_l1s_Lo.idle.Periode[4], c.report);
  }
}

TEST_F(Entry51, GsmPagingGroupSchedulesItsOwnMultiframe) {
  req_.paging_action = 1;
  req_.paging_param = {4, 0, 1, 2, 0, 1};  // BS_PA_MFRMS 4, block 1 + 1 reserved, multiframe 2
  l1s11_3IdleInit(&req_);
  const std::int32_t at = s_l1s_Gl.fn + s_l1s_Lo.idle.Sleep[1];
  EXPECT_GT(s_l1s_Lo.idle.Sleep[1], 0);
  EXPECT_LE(s_l1s_Lo.idle.Sleep[1], 204);
  EXPECT_EQ(at % 51, 16) << "CCCH block 2 starts at frame 16";
  EXPECT_EQ((at / 51) % 4, 2);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[1], 204);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[4], 204);
  EXPECT_EQ(s_l1s_Gl.dsc, 23) << "nearest integer to 90 / 4";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Entry51, PagingReorganisationReadsAllCcchBlocks) {
  SplitOnEveryMultiframe(8, 1 << 1);
  req_.paging_action = 2;
  l1s11_3IdleInit(&req_);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH);
  EXPECT_EQ(s_l1s_Gl.dsc, 360);
}

TEST_F(Entry51, EmptySplitPagingBitmapReadsNoPaging) {
  SplitOnEveryMultiframe(8, 0);
  l1s11_3IdleInit(&req_);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[1], L1S_NEVER);
  EXPECT_FALSE(probe_.Reported());
}

// BA list 20, 30 and the serving carrier 10 in slots 0 to 2.
void ThreeCarrierBaList() {
  for (u16& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  s_l1s_Gl.BaFreq[0] = 20;
  s_l1s_Gl.BaFreq[1] = 30;
  s_l1s_Gl.BaFreq[2] = 10;
  s_l1s_Gl.ba_length = 3;
  s_l1s_Gl.ba_indexMax = 3;
}

// Circuit idle measures the whole list in one paging block (its last carrier closes the list),
// then packet idle on the 51-multiframe starts: its BA windows and their results walk the list
// from its first carrier, each result landing on the carrier it was measured on.
TEST_F(Entry51, BaMeasurementsGoOnFromTheListStartAfterCircuitIdleClosedTheList) {
  ThreeCarrierBaList();
  s_l1s_Lo.idle.PtrNeighPower = &s_l1s_Lo.idle.NeighPower[0];
  l1s1_18LastPowerMeasOnBaList(3);
  EXPECT_EQ(s_l1s_Gl.ba_index, 0) << "after the list's last carrier the list starts again";
  SplitOnEveryMultiframe(8, 1 << 3);
  l1s11_3IdleInit(&req_);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 0);
  s_l1s_Gl.QueueType = 0;
  a_Dsp_JobResult[0].power.PowerValue = -400;
  // Two rounds of the list: 107 for slots 0 and 1, 108 for slot 2 (the list wraps after it).
  const u16 codes[] = {107, 107, 108, 107, 107, 108};
  for (std::size_t k = 0; k < sizeof codes / sizeof codes[0]; ++k) {
    const u8 slot = static_cast<u8>(k % 3);
    EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, slot) << "result " << k;
    l1s17_0HandleResults(codes[k]);
    EXPECT_EQ(s_l1s_Gprs.GprsNbNeighPower[slot], k / 3 + 1) << "result " << k;
  }
  EXPECT_EQ(s_l1s_Gprs.GprsNeighPowerFieldIndex, 2);
  EXPECT_FALSE(probe_.Reported());
}

// Wherever circuit idle left the sequencer's index (on a carrier, on an empty slot, one past
// the list, or beyond any slot), packet idle's result side starts on the carrier that is
// measured next.
TEST_F(Entry51, ResultIndexStartsOnTheCarrierMeasuredNext) {
  struct Case {
    u8 ba_index;
    u8 expected;
  };
  const Case cases[] = {{0, 0}, {2, 2}, {1, 2}, {3, 0}, {40, 0}};
  for (const Case& c : cases) {
    SetUp();
    ThreeCarrierBaList();
    s_l1s_Gl.BaFreq[1] = 0xFFFF;  // a hole in the list
    s_l1s_Gl.ba_length = 2;
    s_l1s_Gl.ba_index = c.ba_index;
    l1s11_3IdleInit(&req_);
    EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, c.expected) << "from index " << int(c.ba_index);
    EXPECT_EQ(s_l1s_Gl.ba_index, c.expected) << "from index " << int(c.ba_index);
    EXPECT_EQ(s_l1s_Gprs.PtrGprsNeighPower, &s_l1s_Gprs.GprsNeighPower[5 * c.expected]);
    EXPECT_FALSE(probe_.Reported());
  }
}

// ---- BA list updates in the packet modes -------------------------------------------------------------
// Packet idle on the 51-multiframe measuring 20 (slot 0) and 30 (slot 1); the results expect slot 1
// in averaging field 2; the serving carrier is 62.
class GprsBaUpdate : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Gl.c0_arfcn = 62;
    s_l1s_Gl.c0_agc = -124;
    for (u16& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
    s_l1s_Gl.BaFreq[0] = 20;
    s_l1s_Gl.BaFreq[1] = 30;
    s_l1s_Gl.BaAgc[0] = -150;
    s_l1s_Gl.BaAgc[1] = -160;
    s_l1s_Gl.ba_length = 2;
    s_l1s_Gl.ba_indexMax = 2;
    t_l1s_Gprs& g = s_l1s_Gprs;
    for (int k = 0; k < 5; ++k) {
      g.GprsNeighPower[k] = -150;
      g.GprsNeighPower[5 + k] = -160;
    }
    g.GprsNbNeighPower[0] = 3;
    g.GprsNbNeighPower[1] = 2;
    g.NcPower[1] = static_cast<u32>(-320);
    g.NbNcPower[1] = 2;
    g.GprsNeighPowerFieldIndex = 2;
    s_l1s_Lo.idle.dsp_read_ba_index = 1;
    s_l1s_Gl.ba_index = 0;
    for (u16& f : req_.ba) f = 0xFFFF;
  }
  t_new_ba_req req_{};
};

// 30 is replaced by 40 and 62 joins: the new carriers start without measurement (all five fields
// hold the empty marker 2048, counts 0) and report "no measurement" until measured; the unchanged
// carrier keeps its history; the results go on with the slot they expected.
TEST_F(GprsBaUpdate, ChangedSlotsStartWithoutMeasurement) {
  req_.ba[0] = 20;
  req_.ba[1] = 40;
  req_.ba[2] = 62;
  req_.ba_len = 3;
  l1s8_15GprsUpdBaGprs(&req_);
  const t_l1s_Gprs& g = s_l1s_Gprs;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(g.GprsNeighPower[k], -150) << k;
    EXPECT_EQ(g.GprsNeighPower[5 + k], 2048) << k;
    EXPECT_EQ(g.GprsNeighPower[10 + k], 2048) << k;
  }
  EXPECT_EQ(g.GprsNbNeighPower[0], 3);
  EXPECT_EQ(g.GprsNbNeighPower[1], 0);
  EXPECT_EQ(g.GprsNbNeighPower[2], 0);
  EXPECT_EQ(g.NcPower[1], 0u);
  EXPECT_EQ(g.NbNcPower[1], 0);
  EXPECT_EQ(s_l1s_Gl.BaAgc[0], -150);
  EXPECT_EQ(s_l1s_Gl.BaAgc[1], -180) << "a new neighbour's gain is unknown";
  EXPECT_EQ(s_l1s_Gl.BaAgc[2], -124) << "the serving carrier starts with the serving gain";
  EXPECT_EQ(s_l1s_Gl.ba_length, 3);
  EXPECT_EQ(s_l1s_Gl.ba_indexMax, 3);
  EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 1);
  EXPECT_EQ(s_l1s_Gl.ba_index, 1);
  EXPECT_EQ(g.GprsNeighPowerFieldIndex, 2);
  EXPECT_EQ(g.PtrGprsNeighPower, &g.GprsNeighPower[5 * 1 + 2]);
  // Reported now: the unchanged carrier at its level, the new ones without a level (510).
  t_packet_meas body{};
  u8 tr = 0;
  l1s18_2TreatPackMeasures(&body, &tr);
  EXPECT_EQ(body.arfcn[0], 20);
  EXPECT_EQ(body.rxlev[0], -150);
  EXPECT_EQ(body.arfcn[1], 40);
  EXPECT_EQ(body.rxlev[1], L1S_NO_LEVEL);
  EXPECT_EQ(body.arfcn[2], 62);
  EXPECT_EQ(body.rxlev[2], L1S_NO_LEVEL);
  EXPECT_FALSE(probe_.Reported());
}

// A slot never used before (all zeros) that joins the list and gets one sample reports that
// sample, not a fifth of it.
TEST_F(GprsBaUpdate, FirstSampleOfANewCarrierIsItsLevel) {
  req_.ba[0] = 20;
  req_.ba[1] = 30;
  req_.ba[2] = 40;
  req_.ba_len = 3;
  l1s8_15GprsUpdBaGprs(&req_);
  s_l1s_Lo.idle.dsp_read_ba_index = 2;
  s_l1s_Gl.QueueType = 0;
  a_Dsp_JobResult[0].power.PowerValue = 4 * -170;
  l1s17_0HandleResults(108);  // the list's last carrier
  EXPECT_EQ(s_l1s_Gprs.GprsNbNeighPower[2], 1);
  t_packet_meas body{};
  u8 tr = 0;
  l1s18_2TreatPackMeasures(&body, &tr);
  EXPECT_EQ(body.arfcn[2], 40);
  EXPECT_EQ(body.rxlev[2], -170);
  EXPECT_FALSE(probe_.Reported());
}

// The carrier the results expected leaves the list: they go on with the next one, and a wrap to the
// list's start moves to the next averaging field.
TEST_F(GprsBaUpdate, ExpectedSlotEmptiedMovesToTheNextCarrier) {
  req_.ba[0] = 20;
  req_.ba_len = 1;
  l1s8_15GprsUpdBaGprs(&req_);
  EXPECT_EQ(s_l1s_Gl.ba_indexMax, 1);
  EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 0);
  EXPECT_EQ(s_l1s_Gl.ba_index, 0);
  EXPECT_EQ(s_l1s_Gprs.GprsNeighPowerFieldIndex, 3);
  EXPECT_EQ(s_l1s_Gprs.PtrGprsNeighPower, &s_l1s_Gprs.GprsNeighPower[3]);
  EXPECT_FALSE(probe_.Reported());
}

// BA samples still expected belong to the old list: by mode, the BA codes (and their ignored
// forms) become 363, whose result is dropped; other codes stay.
TEST_F(GprsBaUpdate, PendingBaSamplesOfTheModeAreDropped) {
  struct Case {
    u8 mode;
    t_expect_code lo;  // first BA code of the mode; lo .. lo + 3 and their ignored forms
  };
  const Case cases[] = {{L1S_MODE_PACK_IDLE_51, 107}, {L1S_MODE_PACK_CCCH, 107},    {L1S_MODE_PACK_CCCH_2, 107},
                        {L1S_MODE_TRANSFER, 157},     {L1S_MODE_PACK_IDLE_52, 141}, {L1S_MODE_PACK_PCCCH, 141}};
  const t_expect_code bases[] = {107, 141, 157};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    SetUp();
    s_l1s_Gl.mode = c.mode;
    std::vector<t_expect_code> codes;
    for (t_expect_code b : bases)
      for (t_expect_code d = 0; d < 4; ++d) {
        codes.push_back(static_cast<t_expect_code>(b + d));
        codes.push_back(static_cast<t_expect_code>(b + d + 183));
      }
    codes.push_back(19);
    codes.push_back(111);
    for (std::size_t k = 0; k < codes.size(); ++k) s_l1s_Gl.ret[k] = codes[k];
    req_.ba[0] = 20;
    req_.ba[1] = 30;
    req_.ba_len = 2;
    l1s8_15GprsUpdBaGprs(&req_);
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const t_expect_code v = codes[k] > 183 ? static_cast<t_expect_code>(codes[k] - 183) : codes[k];
      const bool dropped = v >= c.lo && v <= c.lo + 3;
      EXPECT_EQ(s_l1s_Gl.ret[k], dropped ? 363 : codes[k]) << "code " << codes[k];
    }
  }
}

TEST_F(Entry51, PagingMultiframeBeyondTheCycleIsADefence) {
  req_.paging_action = 1;
  req_.paging_param = {2, 0, 0, 2, 0, 0};
  l1s11_3IdleInit(&req_);
  EXPECT_TRUE(probe_.Blocking(0x130B1600));
}

// ---- Entry into packet idle on the 52-multiframe -------------------------------------------------------
class Entry52 : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    s_l1s_Gl.c0_arfcn = 10;
    req_.agc_arfcn = {10, -100};
    req_.gsm_time.fn_mod42432 = 2000;  // FN 129,296: frame 24 of 52-multiframe 2,486 (2 of a PSI1 period of 4)
    req_.gsm_time.fn_div42432 = 3;
    req_.paging_action = 0;
    req_.split_paging_param.split_pg_cycle = 8;
    for (u16& w : req_.split_paging_param.b) w = 1 << 1;  // radio block B1 (frame 4)
    req_.global_power_control_param = {0, 255, 0, 4, 0, 255};
    req_.pccch_org = {1, 0, 1};  // two PBCCH blocks
    req_.psi_param = {4, 2, 6};
    req_.psi_to_decode.period_start = 1;
    req_.psi_to_decode.psi_to_decode = 2;
    din3ErrorCode = 0;
  }
  // The entry's schedule part on the cell's time.
  void Init() {
    l1s6_16SetNewScellTime(req_.exec_time, req_.gsm_time);
    l1s12_22GeneralIdleInit(&req_);
  }
  t_pack_mode_idle_52_req req_{};
};

TEST_F(Entry52, SchedulesPagingPsiAndPeriods) {
  Init();
  EXPECT_EQ(s_l1s_Gl.fn % 52, 24);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[1], 52 - 24 + 4) << "B1 of the next multiframe";
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Periode[1], 416);
  EXPECT_EQ(l1s12_MeasReportPeriod(s_l1s_Lo.pack_idle_52.split_pg_cycle), 416);
  EXPECT_EQ(s_l1s_Gl.dsc, 11);
  EXPECT_EQ(s_l1s_Gprs.avail_hr_pbcch_in_per, 4);
  EXPECT_EQ(s_l1s_Gprs.avail_lr_pbcch_in_per, 4);
  EXPECT_EQ(s_l1s_Gprs.a_avail_pbcch_blks[1], 26);
  EXPECT_EQ(s_l1s_Gprs.global_power_control_param.n_avg_i, 2);
  // PSI1 at the next PSI1 multiframe, one frame earlier when the PBCCH timeslot comes first.
  s_l1s_Gl.pbcch_ts = 1;
  s_l1s_Lo.pack_idle_52.pccch_ts = 2;
  EXPECT_EQ(l1s12_FirstPbcchSleep(&req_.psi_to_decode), (2488 * 52 - s_l1s_Gl.fn) - 1);
  s_l1s_Gl.pbcch_ts = 3;
  EXPECT_EQ(l1s12_FirstPbcchSleep(&req_.psi_to_decode), 2488 * 52 - s_l1s_Gl.fn);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Entry52, GainsArePbLowerAndHeldAboveTheLowestLevel) {
  Init();
  l1s12_SetGains(10, -100);
  EXPECT_EQ(s_l1s_Gl.c0_agc, -100);
  EXPECT_EQ(s_l1s_Gl.cn_agc, -116) << "Pb 4: 8 dB lower";
  EXPECT_EQ(s_l1s_Gprs.pbcch_agc, -116);
  l1s12_SetGains(10, -230);
  EXPECT_EQ(s_l1s_Gl.cn_agc, -220);
  EXPECT_EQ(s_l1s_Gprs.pbcch_agc, -220);
}

TEST_F(Entry52, SinglePbcchBlockAndPagingReorganisation) {
  req_.pccch_org.bs_pbcch_blks = 255;
  req_.paging_action = 2;
  Init();
  EXPECT_EQ(s_l1s_Gprs.a_avail_pbcch_blks[0], 0);
  EXPECT_EQ(s_l1s_Gprs.pccch_org.bs_pbcch_blks, 0);
  EXPECT_EQ(s_l1s_Gprs.avail_hr_pbcch_in_per, 1) << "PSI_COUNT_HR cleared, PSI1 only";
  EXPECT_EQ(s_l1s_Gprs.avail_lr_pbcch_in_per, 3);
  EXPECT_EQ(s_l1s_Gl.dsc, 1080);
}

TEST_F(Entry52, EmptyBitmapReadsNoPagingWithAReport) {
  for (u16& w : req_.split_paging_param.b) w = 0;
  Init();
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[1], L1S_NEVER);
  EXPECT_EQ(din3ErrorCode, 0x130C1601u) << "reported, not blocking";
  (void)probe_.Reported();
  req_.paging_action = 4;  // no paging read at all
  Init();
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[1], L1S_NEVER);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Periode[1], 52);
}

TEST_F(Entry52, PbcchBlockCountOutsideItsFieldIsADefence) {
  req_.pccch_org.bs_pbcch_blks = 4;
  Init();
  EXPECT_TRUE(probe_.Blocking(0x130C1600));
}

TEST_F(Entry52, SplitPagingOnTheFiftyTwoMultiframe) {
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  auto from = [&](std::uint8_t f, std::uint8_t action = 0) {
    s_l1s_Gl.fn = 52 * 10 + f;
    p.fn52_for_ext_split_pg = f;
    p.Sleep[1] = 0;
    s_l1s_Gprs.PagingAction52 = action;
    l1s12_23CheckNextSplitPaging();
    return p.Sleep[1];
  };
  u16* b = s_l1s_Gprs.split_paging_param.b;
  // Bit n selects radio block Bn (B0 carries the PBCCH; bit 0 selects nothing).
  b[10] = (1 << 0) | (1 << 3) | (1 << 11);  // B3 (13), B11 (47)
  b[11] = 0x8000 | (1 << 1);                // dummy B1 (4)
  EXPECT_EQ(from(2), 13 - 2);
  EXPECT_EQ(from(12), 47 - 12) << "B3 one frame ahead is too close";
  EXPECT_EQ(from(40), 47 - 40);
  EXPECT_EQ(from(46), 52 - 46 + 4) << "from frame 46 the next multiframe";
  EXPECT_EQ(s_l1s_Gprs.PagingAction52, 2);
  EXPECT_EQ(from(46, 3), 52 - 46 + 4);
  EXPECT_EQ(s_l1s_Gprs.PagingAction52, 3) << "the mark is set again on the comparing variant";
  EXPECT_FALSE(probe_.Reported());
}

// ---- Packet-idle results --------------------------------------------------------------------------------
class IdleResults : public GprsIdle {
 protected:
  void SetUp() override {
    GprsIdle::SetUp();
    for (u16& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
    s_l1s_Gl.BaFreq[0] = 20;
    s_l1s_Gl.BaFreq[2] = 30;  // the serving carrier
    s_l1s_Gl.ba_length = 2;
    s_l1s_Gl.c0_arfcn = 30;
    for (s32& v : s_l1s_Gprs.GprsNeighPower) v = 2048;
    for (s16& v : s_l1s_Lo.idle.BcchPower) v = 2048;
    s_l1s_Gl.QueueType = 0;
  }
  static void Power(s16 quarter_db) { a_Dsp_JobResult[0].power.PowerValue = quarter_db; }
};

TEST_F(IdleResults, BaMeasurementsFeedThePacketAndNcReports) {
  Power(-600);  // -150 half dB
  l1s17_0HandleResults(141);
  EXPECT_EQ(s_l1s_Gprs.GprsNbNeighPower[0], 1);
  EXPECT_EQ(s_l1s_Gprs.NbNcPower[0], 1);
  EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 2) << "the empty slot 1 is passed over";
  Power(-400);  // -100 half dB on the serving carrier, the last of the list
  l1s17_0HandleResults(144);
  EXPECT_EQ(s_l1s_Lo.idle.NbBcchPower, 1);
  EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 0);
  EXPECT_EQ(s_l1s_Gprs.GprsNeighPowerFieldIndex, 1);
  t_packet_meas body{};
  std::uint8_t tr = 0;
  l1s18_2TreatPackMeasures(&body, &tr);
  EXPECT_EQ(body.rxlev_serving_cell, -100);
  EXPECT_EQ(body.arfcn[0], 20);
  EXPECT_EQ(body.rxlev[0], -150);
  EXPECT_EQ(body.arfcn[1], 30);
  EXPECT_EQ(body.rxlev[1], -100);
  t_nc_meas nc{};
  l1s18_0TreatPackNc12Measures(&nc);
  EXPECT_EQ(nc.rxlev[0], -150);
  EXPECT_EQ(nc.rxlev[2], -100);
  EXPECT_EQ(nc.arfcn[1], 0xFFFF);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(IdleResults, On51MultiframeTheServingCarrierIsOnlyANeighbour) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  s_l1s_Lo.idle.dsp_read_ba_index = 2;
  Power(-400);
  l1s17_0HandleResults(110);
  EXPECT_EQ(s_l1s_Lo.idle.NbBcchPower, 0);
  EXPECT_EQ(s_l1s_Gprs.GprsNbNeighPower[2], 1);
  EXPECT_FALSE(probe_.Reported());
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;  // the last BA result of the 51-multiframe in the wrong mode
  l1s17_0HandleResults(110);
  EXPECT_TRUE(probe_.Blocking(0x13110011));
}

TEST_F(IdleResults, DecodedPbcchBlockMarksPsi1AndPlansTheNextReading) {
  l1s16_SetAvailPbcchBlocks(1);
  s_l1s_Gprs.psi_param.psi1_repeat_period = 4;
  Psi(2, 0);
  s_l1s_Gl.fn = 3;
  s_l1s_Gprs.dsp_rate_group = 2;
  s_l1s_Lo.pack_idle_52.pccch_ts = 2;
  a_Dsp_JobResult[0].rxnbdecode.Bfi = 0;
  l1s17_0HandleResults(138);
  EXPECT_EQ(s_l1s_Gprs.psi1_decoded, 1);
  // PSI1 again at the next PSI1 multiframe 120 multiframes on; the PBCCH timeslot comes first.
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[0], 208 - 3 + 6240 - 1);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(IdleResults, InterferenceResultEntersTheGammaFilter) {
  s_l1s_Lo.pack_idle_52.pccch_ts = 1;
  s_l1s_Gprs.int_meas.TS_Inter = 2;
  s_l1s_Gprs.int_meas.idle_index = 1;
  s_l1s_Gprs.int_meas.intf[1].first_meas_done = 1;
  a_Dsp_JobResult[0].inter.Interference_meas[0] = -480;
  a_Dsp_JobResult[0].inter.Interference_meas[1] = -520;
  l1s17_0HandleResults(178);
  EXPECT_EQ(s_l1s_Gprs.int_meas.intf[1].measurement[1], 100);
  EXPECT_EQ(s_l1s_Gprs.int_meas.intf[1].measurement[2], 90);
}

// ---- Through the mode queue on the booted handset ------------------------------------------------------
// L1A's order for packet idle on the 51-multiframe reaches L1S through the real mode queue; the
// entry takes the cell's time, the split-paging schedule and the DSC, and L1A gets its confirmation.
TEST(GprsIdleRig, PacketIdleOnThe51MultiframeThroughTheModeQueue) {
  l1_rig::Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 1;  // waiting for the packet idle confirmation
    auto* r = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
    r->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
    r->exec_time.qb = 0;
    r->gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
    r->gsm_time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / 42432);
    r->agc_arfcn = {l1_rig::kArfcn, -120};
    r->paging_action = 0;
    r->split_paging_param.split_pg_cycle = 8;
    for (u16& w : r->split_paging_param.b) w = 1 << 1;  // CCCH block 0 in every multiframe
    r->global_power_control_param = {0, 255, 0, 0, 0, 255};
    r->nc_meas_param = {0, 0, 0};
    l1a2_16FifoSend(r);
  });
  rig.frames(3);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  EXPECT_EQ(v_l1a_Mode, 5) << "MP_pack_mode_idle_51_cnf reached L1A";
  EXPECT_EQ(s_l1s_Gl.c0_arfcn, l1_rig::kArfcn);
  EXPECT_EQ(s_l1s_Gl.dsc, 11);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[1], 408);
  EXPECT_EQ(s_l1s_Lo.idle.Periode[4], 408);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 0xFFFF) << "no NC reporting ordered";
  EXPECT_GE(rig.take_temperature_requests(), 1u) << "the entry restarts the frequency loop";
  (void)rig.take(l1_rig::kRr);
  (void)rig.take(l1_rig::kMac);
}

namespace {

// The order of packet idle on the 52-multiframe from the next frame, on the rig's carrier:
// radio block B3 of every multiframe for paging (split paging cycle 16), PSI reading, no PBCCH
// or PCCCH carrier list; the caller completes and sends it.
t_pack_mode_idle_52_req* PacketIdle52Order() {
  auto* r = static_cast<t_pack_mode_idle_52_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_52_req));
  r->exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
  r->exec_time.qb = 0;
  r->gsm_time.fn_mod42432 = r->exec_time.tdma_frame;
  r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
  r->agc_arfcn = {l1_rig::kArfcn, -120};
  r->paging_action = 0;
  r->split_paging_param.split_pg_cycle = 16;
  for (u16& w : r->split_paging_param.b) w = 1 << 4;
  r->global_power_control_param = {0, 255, 0, 2, 0, 255};
  r->pccch_org = {0, 0, 0};
  r->psi_param = {4, 1, 0};
  r->psi_to_decode.period_start = 1;
  r->psi_to_decode.psi_to_decode = 2;
  r->timeslot_pbcch = 0;
  r->timeslot_pccch = 0;
  r->freq_alloc_pbcch.nb_freq = 255;
  r->freq_alloc_pccch.nb_freq = 255;
  return r;
}

}  // namespace

TEST(GprsIdleRig, PacketIdleOnThe52MultiframeThroughTheModeQueue) {
  l1_rig::Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 1;
    auto* r = PacketIdle52Order();
    l1a2_16FifoSend(r);
  });
  rig.frames(4);
  EXPECT_GE(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  EXPECT_LE(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52_ENTRY);
  EXPECT_EQ(v_l1a_Mode, 5) << "MP_pack_mode_idle_52_cnf reached L1A";
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Periode[1], 208);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Periode[4], 208);
  EXPECT_EQ(s_l1s_Gl.dsc, 22);
  EXPECT_EQ(s_l1s_Gl.cn_agc, -128) << "Pb 2: 4 dB lower";
  ASSERT_NE(s_l1s_Gprs.ma_list[34], nullptr);
  EXPECT_EQ(s_l1s_Gprs.ma_list[34]->arfcn[0], l1_rig::kArfcn);
  EXPECT_GE(rig.take_temperature_requests(), 1u);
  (void)rig.take(l1_rig::kRr);
  (void)rig.take(l1_rig::kMac);
}
// ---- Extended measurement through the sequencers --------------------------------------------------------
// MP_pack_ext_meas_req as L1A posts it: a list of kExtCarriers entries, all the rig's cell, long
// enough that its five samples per entry are not all taken before the measurement period ends
// (the results then complete it).
constexpr u8 kExtCarriers = 12;
void OrderExtendedMeasurement(u16 int_arfcn) {
  auto* r = static_cast<t_pack_ext_meas_req*>(l1a2_17FifoAlloc(MP_pack_ext_meas_req));
  ASSERT_NE(r, nullptr);
  r->int_arfcn = int_arfcn;
  r->nb_meas = kExtCarriers;
  for (u8 k = 0; k < kExtCarriers; ++k) r->arfcn[k] = l1_rig::kArfcn;
  l1a2_16FifoSend(r);
}

// Runs the rig until RR has the extended report (PH_PACK_EXT_MEAS_CNF, L1A's form of
// MP_pack_ext_meas_ind), at most `frames` frames; the other primitives to RR and the MAC are taken.
std::vector<t_l1a_Ph_PackExtMeasCnf> RunToExtendedReport(l1_rig::Rig& rig, unsigned frames) {
  std::vector<t_l1a_Ph_PackExtMeasCnf> v;
  for (unsigned f = 0; f < frames && v.empty(); f += 26) {
    rig.frames(26);
    for (const auto& m : rig.take(l1_rig::kRr))
      if (m.type == PH_PACK_EXT_MEAS_CNF) v.push_back(l1_rig::body_from<t_l1a_Ph_PackExtMeasCnf>(m));
    (void)rig.take(l1_rig::kMac);
    (void)rig.take_temperature_requests();  // the frequency loop's, at each paging block
  }
  return v;
}

// GSM 05.08 8.1.4: RXLEV = level in dBm + 110 for the rig's cell.
u8 CellRxLev() { return static_cast<u8>(board::air_board().cell(l1_rig::kArfcn)->level_dbm + 110); }

// Packet idle on the 51-multiframe: the extended list's carrier is measured in the paging blocks'
// monitoring frames until it has its five samples after the measurement period ended; the report
// reaches RR once, with the carrier's level and no interference, and the list is empty after it.
TEST(GprsIdleRig, ExtendedListMeasuredToItsReportInI51) {
  l1_rig::Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 1;
    auto* r = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
    r->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
    r->exec_time.qb = 0;
    r->gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
    r->gsm_time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / 42432);
    r->agc_arfcn = {l1_rig::kArfcn, -120};
    r->paging_action = 0;
    r->split_paging_param.split_pg_cycle = 8;
    for (u16& w : r->split_paging_param.b) w = 1 << 1;
    r->global_power_control_param = {0, 255, 0, 0, 0, 255};
    r->nc_meas_param = {0, 0, 0};
    l1a2_16FifoSend(r);
  });
  rig.frames(3);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  (void)rig.take_temperature_requests();
  rig.at_interrupt([] { OrderExtendedMeasurement(0xFFFF); });
  rig.frames(2);
  EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, kExtCarriers);
  const auto reports = RunToExtendedReport(rig, 20000);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].NbMeas_EM, kExtCarriers);
  for (u8 k = 0; k < kExtCarriers; ++k) EXPECT_EQ(reports[0].RxLev_EM[k], CellRxLev()) << int{k};
  EXPECT_EQ(reports[0].RxLev_EM[kExtCarriers], 255) << "not in the list";
  for (u8 v : reports[0].IntMeas_EM) EXPECT_EQ(v, 255) << "no interference on the 51-multiframe";
  EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 0);
  EXPECT_TRUE(RunToExtendedReport(rig, 1000).empty()) << "reported once";
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
}

// Packet idle on the 52-multiframe, without an extended interference carrier: the same list is
// measured in the 52-multiframe's monitoring windows to its report.
TEST(GprsIdleRig, ExtendedListMeasuredToItsReportInI52) {
  l1_rig::Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 1;
    auto* r = PacketIdle52Order();
    // The cell's band, which the frequency loop's temperature correction needs.
    r->freq_alloc_pbcch.freq_band = r->freq_alloc_pccch.freq_band = l1s8_BandOfArfcn(l1_rig::kArfcn);
    l1a2_16FifoSend(r);
  });
  rig.frames(4);
  ASSERT_GE(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  (void)rig.take_temperature_requests();
  (void)rig.take(l1_rig::kRr);
  (void)rig.take(l1_rig::kMac);
  rig.at_interrupt([] { OrderExtendedMeasurement(0xFFFF); });
  rig.frames(2);
  EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, kExtCarriers);
  const auto reports = RunToExtendedReport(rig, 20000);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].NbMeas_EM, kExtCarriers);
  for (u8 k = 0; k < kExtCarriers; ++k) EXPECT_EQ(reports[0].RxLev_EM[k], CellRxLev()) << int{k};
  EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 0);
}
}  // namespace
