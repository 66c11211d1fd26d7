// L1S mode changes and the GSM idle schedule: hopping against libosmogsm's
// GSM 05.02 sequence generator, the frame-number split, the paging block of a
// paging group, the hyperframe wrap, the BCCH reading cycle, the BA list, the
// values from the air that are refused, the downlink signalling counter's
// start, the idle measurement averaging and the RxQual mapping. Each frame of
// the schedule is played as the frame interrupt does (new frame, then the
// sequencer); the DSP jobs of a frame are the codes it announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include "board/board.h"
#include "board/dsp.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1_frame.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_frames.h"

namespace {

using l1s_frames::run_frames;
using l1s_frames::set_frame;

struct Job {
  std::uint32_t fn;
  std::uint16_t code;
  bool operator==(const Job&) const = default;
};

class Idle : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    l1s6_19InitExpectQueues();
    tx_start_ = l1s_frames::start_dsp();
    jobs_.clear();
    for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  }
  // The codes announced since the queues were last emptied, then emptied again
  // (no DSP answers in these tests), and the DSP command buffer rewound.
  void collect(std::uint32_t fn) {
    for (std::size_t q = 0; q < L1S_EXPECT_QUEUES; ++q) {
      const t_expect_code* base = &s_l1s_Gl.ret[q * L1S_EXPECT_SLOTS];
      for (const t_expect_code* p = base; p < s_l1s_Gl.wret[q]; ++p)
        if (*p != 0 && *p != 0xFFFF) jobs_.push_back({fn, *p});
    }
    l1s6_19InitExpectQueues();
    p_dsp_TxBuffPtr = tx_start_;
  }
  // One frame interrupt: the new frame, then the idle sequencer.
  void frame() {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    l1s1_7IdleSeq();
    collect(static_cast<std::uint32_t>(s_l1s_Gl.fn));
  }
  // Camps on a cell at frame `fn` with the given paging parameters.
  void camp(std::uint32_t fn, std::uint8_t bs_pa_mfrms, std::uint8_t mfrm_index, std::uint8_t paging_index,
            std::uint8_t ag_res, std::uint8_t si = 0x80, std::uint8_t page_mode = 0) {
    set_frame(fn);
    s_l1s_Gl.mode = L1S_MODE_NULL;
    t_mode_idle_req r{};
    r.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
    r.paging_param.bs_pa_frms = bs_pa_mfrms;
    r.paging_param.paging_mfrm_index = mfrm_index;
    r.paging_param.paging_index = paging_index;
    r.paging_param.bs_ag_blk_res = ag_res;
    r.paging_param.paging_mode = page_mode;
    r.agc_arfcn = {62, -120};
    r.sys_data = {1, si};
    r.tsc = 3;
    l1s1_3IdleInit(&r);
    collect(fn);
  }
  std::vector<Job> jobs_;
  u16* tx_start_ = nullptr;
  ErrorProbe probe_;
};

// First frame of CCCH blocks 0 to 8 in the 51-multiframe (GSM 05.02 clause 7 table 5).
constexpr std::uint8_t kCcchStart[9] = {6, 12, 16, 22, 26, 32, 36, 42, 46};

TEST(L1sHopping, CyclicAndPermutationFollowGsm0502) {
  std::uint16_t list[64];
  for (int i = 0; i < 64; ++i) list[i] = static_cast<std::uint16_t>(1 + 3 * i);
  const std::uint32_t starts[] = {0, 1325, 42431, 51 * 26 * 7 + 13, 1000000, 2715600};
  for (unsigned hsn = 0; hsn < 64; ++hsn)
    for (unsigned n = 1; n <= 64; ++n)
      for (unsigned maio = 0; maio < n; ++maio)
        for (std::uint32_t fn0 : starts) {
          std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
          set_frame(fn0);
          t_ma ma{};
          ma.maio = static_cast<std::uint8_t>(maio);
          ma.hsn = static_cast<std::uint8_t>(hsn);
          ma.length = static_cast<std::uint16_t>(n);
          std::memcpy(ma.ma, list, sizeof list);
          l1s8_0HoppingInit(&ma);
          // The frequency function is called once per frame from the frame it was set up in.
          for (std::uint32_t k = 0; k < 48; ++k) {
            const std::uint32_t fn = (fn0 + k) % 2715648;
            set_frame(fn);
            gsm_time t{};
            gsm_fn2gsmtime(&t, fn);
            const std::uint16_t want =
                gsm0502_hop_seq_gen(&t, static_cast<std::uint8_t>(hsn), static_cast<std::uint8_t>(maio), n, list);
            const std::uint16_t got = s_l1s_Gl.calc_freq();
            if (got != want) {
              ADD_FAILURE() << "hsn " << hsn << " n " << n << " maio " << maio << " fn " << fn << ": " << got
                            << " != " << want;
              return;
            }
          }
        }
}

TEST(L1sHopping, TableSizes) {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  const struct {
    std::uint16_t n;
    std::uint16_t mask;
  } cases[] = {{1, 1}, {3, 3}, {4, 7}, {5, 7}, {64, 127}};
  t_ma ma{};
  for (int i = 0; i < 64; ++i) ma.ma[i] = static_cast<std::uint16_t>(100 + i);
  ma.hsn = 5;
  for (const auto& c : cases) {
    ma.length = c.n;
    l1s8_0HoppingInit(&ma);
    EXPECT_EQ(s_l1s_Gl.twoNbinLessOne, c.mask) << c.n;
  }
  // N = 64: the table repeats the list, ma[265] = list[265 mod 64].
  EXPECT_EQ(s_l1s_Gl.ma[265], 100 + 265 % 64);
}

TEST(L1sHopping, MobileAllocationFromTheAirOutsideItsRangeIsRefused) {
  for (std::uint16_t n : {0, 65, 200}) {
    ErrorProbe probe;
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    t_ma ma{};
    ma.length = n;
    ma.hsn = 3;
    l1s8_0HoppingInit(&ma);
    EXPECT_TRUE(probe.Reported()) << n;
    EXPECT_FALSE(probe.Blocking(0x13080001)) << n;  // reported, not a restart
    EXPECT_EQ(s_l1s_Gl.calc_freq, nullptr) << n;
  }
}

TEST(L1sFrameSplit, T1T2T3AsLibosmogsm) {
  for (std::uint32_t fn = 0; fn < 2715648; fn += 997) {
    for (std::uint32_t d : {0u, 1u, 50u}) {
      const std::uint32_t f = (fn + d) % 2715648;
      l1_rig::set_frame_number(f);
      l1s6_14SetT123();
      gsm_time t{};
      gsm_fn2gsmtime(&t, f);
      ASSERT_EQ(s_l1s_Gl.t1, t.t1) << f;
      ASSERT_EQ(s_l1s_Gl.t2, t.t2) << f;
      ASSERT_EQ(s_l1s_Gl.t3, t.t3) << f;
    }
  }
}

// The paging block of an IMSI: libosmogsm gives its paging group, GSM 05.02
// 6.5.2 its 51-multiframe and block; the first burst is read in that block's first frame.
TEST_F(Idle, OwnPagingBlockIsThatOfThePagingGroup) {
  struct Case {
    std::uint8_t bs_pa_mfrms;  // 2 to 9
    std::uint8_t ag_res;
    std::uint64_t imsi;
  };
  const Case cases[] = {{2, 0, 262420000000001ull}, {4, 1, 262420123456789ull}, {9, 2, 901700000000447ull},
                        {5, 3, 1010000000999ull},   {9, 0, 262010000000258ull}, {7, 6, 310150123450073ull}};
  for (const Case& c : cases) {
    gsm48_control_channel_descr d{};
    d.ccch_conf = 0;  // one basic physical channel, non-combined
    d.bs_ag_blks_res = c.ag_res;
    d.bs_pa_mfrms = static_cast<std::uint8_t>(c.bs_pa_mfrms - 2);
    const unsigned group = gsm0502_calc_paging_group(&d, c.imsi);
    const unsigned blocks = 9u - c.ag_res;  // paging blocks per 51-multiframe
    const std::uint8_t mfrm = static_cast<std::uint8_t>(group / blocks);
    const std::uint8_t index = static_cast<std::uint8_t>(group % blocks);
    SetUp();
    camp(51 * 100 + 20, c.bs_pa_mfrms, mfrm, index, c.ag_res);
    std::vector<std::uint32_t> firsts;
    for (int f = 0; f < 51 * 2 * c.bs_pa_mfrms + 60; ++f) frame();
    for (const Job& j : jobs_)
      if (j.code == 1 && j.fn % 51 == kCcchStart[c.ag_res + index]) firsts.push_back(j.fn);
    ASSERT_GE(firsts.size(), 2u) << "imsi " << c.imsi;
    for (std::uint32_t fn : firsts) EXPECT_EQ((fn / 51) % c.bs_pa_mfrms, mfrm) << c.imsi;
    EXPECT_EQ(firsts[1] - firsts[0], 51u * c.bs_pa_mfrms);
    EXPECT_FALSE(probe_.Reported());
  }
}

// The paging block's four bursts fall in consecutive frames with the codes of a
// normal block (1, 2, 2, 3); with a BA list the first two frames also measure it.
TEST_F(Idle, PagingBlockJobsAndBaMeasurements) {
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  t_new_ba_req ba{};
  for (auto& f : ba.ba) f = 0xFFFF;
  ba.ba[0] = 10;
  ba.ba[1] = 20;
  ba.ba_len = 2;
  l1s8_3UpdBaIdle(&ba);
  camp(51 * 9 * 3, 9, 0, 0, 0);
  for (int f = 0; f < 51 * 9; ++f) frame();
  const std::uint32_t b = 51 * 9 * 3 + kCcchStart[0];
  std::vector<Job> block;
  for (const Job& j : jobs_)
    if (j.fn >= b && j.fn < b + 4) block.push_back(j);
  // n = ba_length - 1 = 1: ceil(9 x 11 / 20) = 5 measurements, 4 in the first frame, 1 in the second.
  // Slots 0, 1, 0, 1: the list's last slot (1) expects 20, after which the
  // results go back to slot 0 with the next field of the five-value window;
  // the second frame's one measurement (slot 0) is the last of its frame: 21.
  const std::vector<Job> want = {{b, 1},     {b, 19},     {b, 19},    {b, 20},   {b, 20},
                                 {b + 1, 2}, {b + 1, 21}, {b + 2, 2}, {b + 3, 3}};
  auto less = [](const Job& x, const Job& y) { return x.fn != y.fn ? x.fn < y.fn : x.code < y.code; };
  std::sort(block.begin(), block.end(), less);
  EXPECT_EQ(block, want);
}

TEST_F(Idle, EmptyBaListCampsWithoutNeighbourWork) {
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  t_new_ba_req ba{};
  for (auto& f : ba.ba) f = 0xFFFF;
  ba.ba_len = 0;
  l1s8_3UpdBaIdle(&ba);
  camp(51 * 40, 2, 1, 3, 0);
  for (int f = 0; f < 51 * 8; ++f) frame();
  int paging = 0;
  for (const Job& j : jobs_) {
    EXPECT_FALSE(j.code >= 19 && j.code <= 22) << j.fn;
    if (j.code == 1 && j.fn % 51 == kCcchStart[3]) ++paging;
  }
  EXPECT_EQ(paging, 4);
  // A slot search on an empty list ends at once.
  std::uint8_t wraps = 0;
  EXPECT_EQ(l1s8_NextBaSlot(0, &wraps), 0xFF);
}

// Across the hyperframe wrap the own block stays on (FN div 51) mod BS_PA_MFRMS = index.
TEST_F(Idle, PagingAcrossTheHyperframeWrap) {
  for (std::uint8_t n : {9, 4}) {
    SetUp();
    const std::uint8_t index = 2;
    camp(2715648 - 51 * 3 * n - 7, n, index, 1, 0);
    for (int f = 0; f < 51 * 6 * n; ++f) frame();
    std::vector<std::uint32_t> got;
    for (const Job& j : jobs_)
      if (j.code == 1 && j.fn % 51 == kCcchStart[1]) got.push_back(j.fn);
    // Expected: every first frame of block 1 in a multiframe of that index, in the window.
    std::vector<std::uint32_t> want;
    const std::uint32_t from = 2715648 - 51 * 3 * n - 6;
    for (std::uint32_t k = 0; k < 51u * 6 * n; ++k) {
      const std::uint32_t fn = (from + k) % 2715648;
      if ((fn / 51) % n == index && fn % 51 == kCcchStart[1]) want.push_back(fn);
    }
    EXPECT_EQ(got, want) << "BS_PA_MFRMS " << int(n);
    EXPECT_FALSE(probe_.Reported());
  }
}

TEST_F(Idle, WrapCorrectionOfThePagingDistance) {
  // The hyperframe holds 53,248 51-multiframes: the block moves by
  // -51 x ((N - 53,248 mod N) mod N) frames, one paging period later when that
  // would not leave it ahead.
  const struct {
    std::uint8_t n;
    std::int16_t from, want;
  } cases[] = {{2, 400, 400}, {3, 400, 298}, {4, 400, 400}, {5, 400, 298}, {6, 400, 298}, {7, 400, 349}, {8, 400, 400},
               {9, 400, 145}, {9, 100, 304}, {9, 255, 459}, {9, 256, 1},   {7, 30, 336},  {4, 1, 1},     {3, 102, 153}};
  for (const auto& c : cases) {
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    s_l1s_Gl.paging_param.bs_pa_frms = c.n;
    s_l1s_Lo.idle.Periode[1] = static_cast<std::int16_t>(51 * c.n);
    for (auto& s : s_l1s_Lo.idle.Sleep) s = L1S_NEVER;
    s_l1s_Lo.idle.Sleep[1] = c.from;
    s_l1s_Lo.idle.OldSleepCounter = 10;
    s_l1s_Gl.SleepCounter = 10;
    l1s1_19UpdPagingAtWrapAround();
    EXPECT_EQ(s_l1s_Gl.SleepCounter, c.want) << int(c.n) << " from " << c.from;
  }
}

TEST_F(Idle, BcchCycleOnceAndPeriodic) {
  struct Case {
    std::uint8_t si;
    bool ends;
  };
  for (const Case c : {Case{0x80, true}, Case{0x00, false}}) {
    SetUp();
    camp(51 * 8 * 10, 9, 8, 0, 0, c.si);
    EXPECT_EQ(s_l1s_Lo.idle.SysInfoMap, c.ends ? 0xFE71 : 0x7E71);
    std::vector<std::uint32_t> bcch;
    for (int f = 0; f < 51 * 8 * 4 + 6120 + 51 * 8; ++f) {
      frame();
    }
    for (const Job& j : jobs_)
      if (j.code == 1 && (j.fn % 51) == 2) bcch.push_back(j.fn);
    // Wanted positions 1, 2, 3 (TC 1 to 3), 7 and 8 (TC 6 and 7): both pairs 2/7 and 3/8
    // carry the same information, so one cycle reads TC 1, 2, 3.
    ASSERT_GE(bcch.size(), 3u);
    EXPECT_EQ((bcch[0] / 51) % 8, 1u);
    EXPECT_EQ((bcch[1] / 51) % 8, 2u);
    EXPECT_EQ((bcch[2] / 51) % 8, 3u);
    if (c.ends) {
      EXPECT_EQ(bcch.size(), 3u);
      EXPECT_EQ(s_l1s_Lo.idle.Sleep[0], L1S_NEVER);
    } else {
      ASSERT_GE(bcch.size(), 4u);
      // The cycle restarts 6,120 frames (120 multiframes) after its last block.
      EXPECT_EQ(bcch[3] - bcch[2], 6120u);
      EXPECT_EQ((bcch[3] / 51) % 8, 3u);
    }
  }
}

TEST_F(Idle, CbchOrdersFromTheAirOutsideTheirRangeAreRefused) {
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  camp(51 * 30, 9, 0, 0, 0);
  struct Case {
    std::uint8_t index;
    std::uint16_t words[3];
    std::uint8_t slot48;
    std::uint16_t ma_len;
  };
  const Case cases[] = {
      {49, {1, 0, 0}, 0, 1},   // next slot beyond the 49 of the schedule
      {200, {1, 0, 0}, 0, 1},  // NbSmscbSlot-like value 50..254
      {0, {0, 0, 0}, 0, 1},    // no slot at all
      {0, {1, 0, 0}, 0, 0},    // MA count 0
      {0, {1, 0, 0}, 0, 65},   // MA count above 64
  };
  for (const Case& c : cases) {
    ErrorProbe probe;
    const std::int16_t before = s_l1s_Lo.idle.Sleep[2];
    t_CBCH_read_req r{};
    r.CBCH_params.index = c.index;
    r.CBCH_params.slot0_15 = c.words[0];
    r.CBCH_params.slot16_31 = c.words[1];
    r.CBCH_params.slot32_47 = c.words[2];
    r.CBCH_params.slot48 = c.slot48;
    r.ma.length = c.ma_len;
    r.ma.ma[0] = 62;
    l1s1_5IdleCbchRead(&r);
    EXPECT_TRUE(probe.Reported()) << int(c.index);
    EXPECT_EQ(s_l1s_Lo.idle.Sleep[2], before) << "no CBCH read scheduled, index " << int(c.index);
  }
}

TEST_F(Idle, CbchSlotIsReadInItsEightMultiframe) {
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  camp(408 * 20 + 3, 9, 0, 0, 0);
  t_CBCH_read_req r{};
  r.CBCH_params.index = 0;
  r.CBCH_params.slot0_15 = 0x0004;  // slot 2 only
  r.CBCH_params.channel_type = 8;   // SDCCH/8: CBCH in frames 8 to 11 of TC 0 (GSM 05.02)
  r.ma.length = 1;
  r.ma.ma[0] = 62;
  l1s1_5IdleCbchRead(&r);
  EXPECT_FALSE(probe_.Reported());
  for (int f = 0; f < 408 * 4; ++f) frame();
  std::vector<std::uint32_t> cbch;
  for (const Job& j : jobs_)
    if (j.code == 13) cbch.push_back(j.fn);
  ASSERT_FALSE(cbch.empty());
  EXPECT_EQ(cbch[0] % 408, 8u);
}

TEST(L1sPagingInit, DscStartsAtTheNearestIntegerTo90OverBsPaMfrms) {
  const struct {
    std::uint8_t n;
    std::uint16_t dsc;
  } cases[] = {{2, 45}, {3, 30}, {4, 23}, {5, 18}, {6, 15}, {7, 13}, {8, 11}, {9, 10}};
  for (const auto& c : cases) {
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    t_mode_idle_req r{};
    r.paging_param.bs_pa_frms = c.n;
    l1s0_0IdleInit(&r);
    EXPECT_EQ(s_l1s_Gl.dsc, c.dsc) << int(c.n);
    EXPECT_EQ(s_l1s_Gl.dsc_act, c.dsc) << int(c.n);
  }
}

TEST(L1sIdleMeasures, ServingLevelWithEmptySlots) {
  const struct {
    std::int16_t s[5];
    std::uint8_t count;
    std::int16_t level;
  } cases[] = {
      {{-101, -101, -101, -101, 2048}, 4, -102},
      {{-100, -101, -100, -101, -100}, 5, -100},
      {{2048, 2048, 2048, 2048, 2048}, 0, 510},
  };
  for (const auto& c : cases) EXPECT_EQ(l1s5_ServingLevel(c.s, c.count), c.level);
}

// The measurement report built from the windows: the serving level (four
// values of -101 half-dB and an empty slot give -102; a window refilled seven
// times gives the plain mean, written back into all five slots), the BA slots
// in order with empty ones skipped, 510 for a slot never measured.
TEST(L1sIdleMeasures, ReportFromTheWindows) {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const std::int16_t serving[5] = {-101, -101, -101, -101, 2048};
  std::memcpy(idle.BcchPower, serving, sizeof serving);
  idle.NbBcchPower = 4;
  s_l1s_Gl.BaFreq[0] = 10;
  s_l1s_Gl.BaFreq[2] = 30;
  s_l1s_Gl.ba_length = 2;
  const std::int16_t first[5] = {-180, -181, 2048, 2048, 2048};
  std::memcpy(&idle.NeighPower[0], first, sizeof first);
  idle.NbNeighPower[0] = 2;
  for (int k = 0; k < 5; ++k) idle.NeighPower[10 + k] = 2048;
  t_meas m{};
  l1s5_1TreatIdleMeasures(&m);
  EXPECT_EQ(m.rxlev_full, -102);
  EXPECT_EQ(m.rxlev_sub, -102);
  EXPECT_EQ(idle.NbBcchPower, 0);
  EXPECT_EQ(m.rxlev_neighb[0], -180);
  EXPECT_EQ(m.freq_neighb[0], 10);
  EXPECT_EQ(m.rxlev_neighb[1], 510);
  EXPECT_EQ(m.freq_neighb[1], 30);
  EXPECT_EQ(m.length, 2 * 2 + 5);
  EXPECT_EQ(idle.NbNeighPower[0], 0);
  // Seven samples summed into the five slots: -700 / 7 = -100 everywhere.
  const std::int16_t summed[5] = {-200, -200, -100, -100, -100};
  std::memcpy(idle.BcchPower, summed, sizeof summed);
  idle.NbBcchPower = 7;
  l1s5_1TreatIdleMeasures(&m);
  EXPECT_EQ(m.rxlev_full, -100);
  for (std::int16_t v : idle.BcchPower) EXPECT_EQ(v, -100);
}

TEST(L1sIdleMeasures, NeighbourLevelWithEmptySlots) {
  const std::int16_t two[5] = {-180, -181, 2048, 2048, 2048};
  EXPECT_EQ(l1s5_NeighLevel(two, 2), -180);
  const std::int16_t none[5] = {2048, 2048, 2048, 2048, 2048};
  EXPECT_EQ(l1s5_NeighLevel(none, 0), 510);
}

TEST(L1sIdleMeasures, BerToRxQual) {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  // GSM 05.08 8.2.4: 0.2 % of 4,096 bits is 8.19: 7 errors are RXQUAL 0, 8 are 1.
  EXPECT_EQ(l1s6_22CalcBer2Rxqual(7, 1), 0);
  EXPECT_EQ(l1s6_22CalcBer2Rxqual(8, 1), 1);
  EXPECT_EQ(l1s5_2BerToRxQual(7, 4), 255);
  s_l1s_Gl.chan_desc.channel_type = 1;
  EXPECT_EQ(l1s5_2BerToRxQual(7, 13), 255);
  s_l1s_Gl.chan_desc.channel_type = 8;
  EXPECT_NE(l1s5_2BerToRxQual(7, 13), 255);
  s_l1s_Gl.chan_desc.mode = 3;
  for (std::uint8_t n = 1; n <= 25; ++n) EXPECT_NE(l1s5_2BerToRxQual(0, n), 255) << int(n);
}

TEST_F(Idle, SleepBetweenBlocksGoesThroughThePowerManager) {
  camp(51 * 50, 9, 3, 2, 0);
  // A frame between blocks, the expectation queues empty: the allowance is the
  // distance to the next step (the power manager's n: n - 1 frames of sleep).
  int f = 0;
  while (f < 600 && !(s_l1s_Gl.SleepCounter > 3 && s_l1s_Lo.idle.AwakeCounter < 1)) {
    frame();
    ++f;
  }
  ASSERT_LT(f, 600);
  v_dpw_AskedSleepTime = 0;
  frame();
  EXPECT_EQ(v_dpw_AskedSleepTime, static_cast<std::uint16_t>(s_l1s_Gl.SleepCounter - 1));
}

TEST_F(Idle, NoActivityScheduledAllowsTheLongestSleep) {
  s_l1s_Gl.mode = L1S_MODE_NULL;
  for (auto& s : s_l1s_Lo.idle.Sleep) s = L1S_NEVER;
  l1s1_0IdleBuildMinSleepTime();
  EXPECT_EQ(s_l1s_Lo.idle.Action, 37);
  EXPECT_EQ(s_l1s_Gl.SleepCounter, 32767);
}

TEST(L1sModeChange, BandOfArfcn) {
  const struct {
    std::uint16_t arfcn;
    std::uint8_t band;
  } cases[] = {{1, 2}, {124, 2}, {975, 2}, {128, 16}, {251, 16}, {512, 4}, {885, 4}, {0x8000 | 512, 8}};
  for (const auto& c : cases) EXPECT_EQ(l1s8_BandOfArfcn(c.arfcn), c.band) << c.arfcn;
}

TEST(L1sModeChange, OrderedPowerIsLimitedToTheBandsGmskRange) {
  const struct {
    std::uint8_t level, band, want;
  } cases[] = {{3, 2, 5},   {25, 2, 19}, {19, 2, 19}, {40, 2, 5},  {30, 4, 0},
               {20, 4, 15}, {15, 4, 15}, {29, 4, 0},  {20, 8, 15}, {30, 8, 0}};
  for (const auto& c : cases) {
    std::uint8_t p = c.level;
    l1s6_26CheckGmskTxPowerRange(&p, c.band);
    EXPECT_EQ(p, c.want) << int(c.level) << " band " << int(c.band);
  }
}

TEST_F(Idle, NewBaEntriesStartWithTheServingGainOrNone) {
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  s_l1s_Gl.c0_arfcn = 62;
  s_l1s_Gl.c0_agc = -130;
  t_new_ba_req ba{};
  for (auto& f : ba.ba) f = 0xFFFF;
  ba.ba[0] = 62;
  ba.ba[2] = 70;
  ba.ba_len = 2;
  l1s8_3UpdBaIdle(&ba);
  EXPECT_EQ(s_l1s_Gl.BaAgc[0], -130);
  EXPECT_EQ(s_l1s_Gl.BaAgc[2], -180);
  EXPECT_EQ(s_l1s_Gl.ba_indexMax, 3);
  EXPECT_EQ(s_l1s_Lo.idle.NeighPower[10], 2048);
  EXPECT_EQ(l1s6_11GetAgc(70), -180);
  EXPECT_EQ(l1s6_11GetAgc(62), -130);
  EXPECT_EQ(l1s6_11GetAgc(99), -180);
}

TEST_F(Idle, IdleBaUpdateOutsideTheIdleModesIsBlocking) {
  s_l1s_Gl.mode = L1S_MODE_SDCCH;
  t_new_ba_req ba{};
  l1s8_3UpdBaIdle(&ba);
  EXPECT_TRUE(probe_.Blocking(0x13080300));
}

TEST_F(Idle, PendingResultsAreMarkedIgnored) {
  l1s56_16ExpectOnQueue(19, 0, 0);
  l1s56_16ExpectOnQueue(84, 0, 0);
  l1s56_16ExpectOnQueue(2, 1, 0);
  l1s8_13SelectIgnDspRead(80, 90);
  EXPECT_EQ(s_l1s_Gl.ret[0], 19);
  EXPECT_EQ(s_l1s_Gl.ret[1], 84 + 183);
  EXPECT_EQ(s_l1s_Gl.ret[25], 2);
  l1s8_2ModeIgnDspRead();
  EXPECT_EQ(s_l1s_Gl.ret[0], 19 + 183);
  EXPECT_EQ(s_l1s_Gl.ret[1], 84 + 183) << "already ignored stays so";
  EXPECT_EQ(s_l1s_Gl.ret[25], 2 + 183);
}

TEST_F(Idle, PagingIndexOutsideTheMultiframeIsBlocking) {
  t_mode_idle_req r{};
  r.paging_param.bs_pa_frms = 4;
  r.paging_param.paging_mfrm_index = 4;
  r.paging_param.paging_mode = 0;
  l1s0_0IdleInit(&r);
  EXPECT_TRUE(probe_.Blocking(0x13000000));
}

// The page mode of a decoded own paging block (GSM 04.08 10.5.2.26, low two
// bits of the page-mode octet): normal, extended (the extended block,
// dist_ext_to_normpag frames before the next own block, is read as well), paging
// reorganisation (all CCCH blocks: L1A is told), "same as before".
TEST_F(Idle, PageModeOfTheOwnPagingBlock) {
  struct Case {
    const char* what;
    std::uint8_t mode_before, action_before, octet;
    std::uint8_t mode_after, action_after;
    std::int16_t sleep1_moved;
  };
  const Case cases[] = {
      {"normal stays normal", 0, 0, 0x00, 0, 0, 0},
      {"extended from normal", 0, 0, 0x01, 1, 4, -17},
      {"same as before in extended: the extended block again", 1, 0, 0x03, 1, 4, -17},
      {"same as before in normal", 0, 1, 0x03, 0, 1, 0},
      {"reorganisation", 0, 1, 0x02, 2, 1, 0},
      {"extended ends reorganisation: the mode only", 2, 0, 0x01, 1, 0, 0},
      {"normal ends reorganisation", 2, 0, 0x00, 0, 0, 0},
      {"same as before in reorganisation", 2, 0, 0x03, 2, 0, 0},
      {"rest octets above the two bits are not the mode", 0, 0, 0xF0, 0, 0, 0},
  };
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  s_l1s_Gl.QueueType = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_IDLE_local& idle = s_l1s_Lo.idle;
    idle.PagingMode = c.mode_before;
    idle.PagingAction = c.action_before;
    idle.dist_ext_to_normpag = 17;
    idle.Sleep[1] = 500;
    s_l1s_Gl.SleepCounter = 0;  // a block being read: no rebuild now
    a_Dsp_JobResult[0].rxnbdecode = t_dsp_Rx_NB_Decode{};
    a_Dsp_JobResult[0].rxnbdecode.Data[3] = c.octet;
    l1s1_20SetNewPageMode();
    EXPECT_EQ(idle.PagingMode, c.mode_after);
    EXPECT_EQ(idle.PagingAction, c.action_after);
    EXPECT_EQ(idle.Sleep[1], 500 + c.sleep1_moved);
  }
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace
