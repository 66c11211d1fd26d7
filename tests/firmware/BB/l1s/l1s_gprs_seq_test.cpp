// The packet-idle sequencers frame by frame: entry through the L1S entries,
// then each frame played as the frame interrupt does (new frame, then the
// sequencer of the mode); the DSP jobs of a frame are the result codes it
// announced. Split paging on both multiframes (GSM 05.02 block starts, the
// 04.60 64-multiframe cycle), dummy paging blocks, the PSI1 schedule on the
// PBCCH (PSI1_REPEAT_PERIOD), the BS_PBCCH_BLKS block positions, the
// interference measurements in the idle frames and the BA monitoring windows;
// on the booted handset, the packet measurement report periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_frames.h"

namespace {

using l1s_frames::run_frames;
using l1s_frames::set_frame;

struct Job {
  std::uint32_t fn;
  std::uint16_t code;
};

// GSM 05.02 clause 7 table 5: first frame of CCCH blocks 0 to 8; clause 6.3.2.2.1: radio blocks B0..B11.
constexpr std::uint8_t kCcchStart[9] = {6, 12, 16, 22, 26, 32, 36, 42, 46};
constexpr std::uint8_t kRadioBlock[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};

class PacketIdleSeq : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kernel's pools and mailboxes: the allocations of the PBCCH and PCCCH come from the
    // pools, and the indications for L1A wait in its mailbox (nothing runs the tasks).
    l1s_frames::reset_gprs();
    tx_start_ = l1s_frames::start_dsp();
    for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
    jobs_.clear();
    paging_block_.clear();
    paging_decoded_ = 0;
    pbcch_good_ = false;
    pbcch_decoded_ = 0;
  }
  void TearDown() override {
    kh::clear_errors();  // a long run may empty the message pools: later indications are dropped
  }
  // The codes announced since the queues were last emptied, then emptied again.
  void collect(std::uint32_t fn) { l1s_frames::collect(jobs_, fn, tx_start_); }
  // One frame interrupt: the new frame, then what the control loop runs in the mode.
  void frame() {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    const std::size_t first = jobs_.size();
    switch (s_l1s_Gl.mode) {
      case L1S_MODE_PACK_IDLE_51:
        l1s11_7IdleSeq();
        break;
      case L1S_MODE_PACK_IDLE_52:
        l1s12_7IdleSeq();
        break;
      case L1S_MODE_PACK_IDLE_52_STEP1:
        s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52_ENTRY;
        break;
      case L1S_MODE_PACK_IDLE_52_ENTRY:
        l1s12_29IdleInitPart2();
        s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
        l1s12_7IdleSeq();
        break;
      default:
        break;
    }
    collect(static_cast<std::uint32_t>(s_l1s_Gl.fn));
    // A PBCCH block's decode comes back: good once `pbcch_good_` says so.
    for (std::size_t k = first; k < jobs_.size(); ++k) {
      const std::uint16_t c = jobs_[k].code;
      if (c != 137 && c != 138) continue;
      s_l1s_Gl.QueueType = 0;
      a_Dsp_JobResult[0].rxnbdecode.Bfi = pbcch_good_ ? 0 : 1;
      if (pbcch_good_) ++pbcch_decoded_;
      l1s17_0HandleResults(c);
    }
    // Decoded paging blocks come back with `paging_block_` (24 octets), when set.
    for (std::size_t k = first; k < jobs_.size() && !paging_block_.empty(); ++k) {
      const std::uint16_t c = jobs_[k].code;
      if (c != 94 && c != 96) continue;
      s_l1s_Gl.QueueType = 0;
      t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[0].rxnbdecode;
      r = t_dsp_Rx_NB_Decode{};
      // The DSP delivers the octets of each word high byte first.
      for (std::size_t i = 0; i + 1 < 24; i += 2) {
        r.Data[i] = paging_block_[i + 1];
        r.Data[i + 1] = paging_block_[i];
      }
      l1s17_0HandleResults(c);
      ++paging_decoded_;
    }
  }
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) frame();
  }
  std::vector<std::uint32_t> frames_with(std::uint16_t code) const {
    std::vector<std::uint32_t> v;
    for (const Job& j : jobs_)
      if (j.code == code && (v.empty() || v.back() != j.fn)) v.push_back(j.fn);
    return v;
  }
  std::vector<std::uint32_t> frames_with_any(std::initializer_list<std::uint16_t> codes) const {
    std::vector<std::uint32_t> v;
    for (const Job& j : jobs_)
      if (std::find(codes.begin(), codes.end(), j.code) != codes.end() && (v.empty() || v.back() != j.fn))
        v.push_back(j.fn);
    return v;
  }
  // The first frames of the blocks whose bursts announce one of `codes` (four consecutive frames each).
  std::vector<std::uint32_t> block_starts(std::initializer_list<std::uint16_t> codes) const {
    std::vector<std::uint32_t> v;
    for (std::uint32_t f : frames_with_any(codes))
      if (v.empty() || f >= v.back() + 4) v.push_back(f);
    return v;
  }
  // Packet idle on the 51-multiframe entered at frame fn with split paging.
  void enter51(std::uint32_t fn, std::uint8_t cycle, const std::uint16_t (&b)[64], std::uint8_t nc_mode = 0) {
    set_frame(fn);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    t_pack_mode_idle_51_req r{};
    r.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
    r.agc_arfcn = {62, -120};
    r.paging_action = 0;
    r.tsc = 5;
    r.split_paging_param.split_pg_cycle = cycle;
    std::memcpy(r.split_paging_param.b, b, sizeof b);
    r.global_power_control_param = {0, 255, 0, 0, 0, 255};
    r.si_to_decode = {0, 1};  // no system information to read
    r.nc_meas_param = {nc_mode, 0, 0};
    l1s11_3IdleInit(&r);
    collect(fn);
  }
  // Packet idle on the 52-multiframe entered at frame fn (PBCCH and PCCCH on the BCCH carrier, timeslot 0).
  void enter52(std::uint32_t fn, std::uint8_t cycle, const std::uint16_t (&b)[64], std::uint8_t bs_pbcch_blks,
               t_psi_param psi, t_psi_to_decode to_decode, std::uint8_t nc_mode = 0) {
    set_frame(fn);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    t_pack_mode_idle_52_req r{};
    r.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
    r.agc_arfcn = {62, -120};
    r.paging_action = 0;
    r.split_paging_param.split_pg_cycle = cycle;
    std::memcpy(r.split_paging_param.b, b, sizeof b);
    r.global_power_control_param = {0, 255, 0, 0, 0, 2};
    r.nc_meas_param = {nc_mode, 0, 0};
    r.pccch_org = {bs_pbcch_blks, 0, 0};
    r.psi_param = psi;
    r.psi_to_decode = to_decode;
    r.freq_alloc_pbcch = {0, 0, 2, 255, {}};
    r.freq_alloc_pccch = {0, 0, 2, 255, {}};
    l1s12_3IdleInit(&r);
    collect(fn);
  }
  static void every(std::uint16_t (&b)[64], std::uint16_t w) {
    for (std::uint16_t& x : b) x = w;
  }
  std::vector<Job> jobs_;
  u16* tx_start_ = nullptr;
  bool pbcch_good_ = false;
  std::vector<std::uint8_t> paging_block_;
  int paging_decoded_ = 0;
  int pbcch_decoded_ = 0;
  ErrorProbe probe_;
};

// ---- 51-multiframe ---------------------------------------------------------------------------------
// Blocks 0 and 8 in every multiframe: after block 8 (T3 46, beyond 45) the next one is block 0 of the
// next multiframe; every block is four consecutive frames: codes 92, 93, 93, 94.
TEST_F(PacketIdleSeq, SplitPagingOnThe51MultiframeCrossesIntoTheNextMultiframe) {
  std::uint16_t b[64];
  every(b, (1 << 1) | (1 << 9));
  enter51(51 * 64 * 3 + 20, 64, b);
  frames(51 * 4);
  const std::vector<std::uint32_t> first = frames_with(92);
  ASSERT_GE(first.size(), 7u);
  for (std::size_t k = 0; k < first.size(); ++k) {
    const std::uint32_t t3 = first[k] % 51;
    EXPECT_TRUE(t3 == kCcchStart[0] || t3 == kCcchStart[8]) << first[k];
    if (k > 0) {
      EXPECT_EQ(first[k] - first[k - 1], t3 == kCcchStart[0] ? 11u : 40u) << first[k];
    }
    // The block's other bursts follow in the next three frames.
    for (std::uint32_t f = first[k] + 1; f < first[k] + 4 && k + 1 < first.size(); ++f)
      EXPECT_TRUE(std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) {
        return j.fn == f && (j.code == 93 || j.code == 94);
      })) << f;
  }
  EXPECT_EQ(frames_with(94).size(), frames_with(92).size() - (jobs_.back().fn - first.back() < 3 ? 1 : 0));
  EXPECT_FALSE(probe_.Reported());
}

// A multiframe marked dummy (bit 15) is read with the dummy codes 95/96 and does not step the NC
// counter; the handset's own blocks do.
TEST_F(PacketIdleSeq, DummyBlockHasItsOwnCodeAndNoNcStep) {
  std::uint16_t b[64];
  every(b, 0);
  for (std::uint32_t m = 0; m < 64; m += 2) b[m] = 1 << 3;             // own block 2 (T3 16)
  for (std::uint32_t m = 1; m < 64; m += 2) b[m] = 0x8000 | (1 << 3);  // dummy block 2
  enter51(51 * 64 * 5 + 30, 32, b, 1);
  const std::uint16_t nc0 = s_l1s_Gprs.nc_reporting_cnt;
  ASSERT_NE(nc0, 0xFFFF);
  frames(51 * 4);
  const std::vector<std::uint32_t> own = frames_with(94), dummy = frames_with(96);
  ASSERT_EQ(own.size(), 2u);
  ASSERT_EQ(dummy.size(), 2u);
  for (std::uint32_t f : own) EXPECT_EQ((f / 51) % 2, 0u) << f;
  for (std::uint32_t f : dummy) EXPECT_EQ((f / 51) % 2, 1u) << f;
  for (std::uint32_t f : frames_with(95)) EXPECT_EQ((f / 51) % 2, 1u);
  // T = 102 frames, P = 3264 / 32 = 102: one own block per report.
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_period_cnt, 1);
  EXPECT_EQ(s_l1s_Gprs.nc_reporting_cnt, 1) << "reloaded after each own block";
  EXPECT_FALSE(probe_.Reported());
}

// PAGING REQUEST TYPE 1 of GSM 04.08 9.1.22 with mobile identity 1 of type "no identity": page
// mode in the low two bits of octet 3.
std::vector<std::uint8_t> EmptyPagingRequest(std::uint8_t page_mode) {
  std::vector<std::uint8_t> b(24, 0x2B);
  b[0] = (4 << 2) | 1;  // L2 pseudo length 4
  b[1] = 0x06;          // RR
  b[2] = 0x21;          // PAGING REQUEST TYPE 1
  b[3] = page_mode;
  b[4] = 0x01;  // mobile identity 1: one octet
  b[5] = 0xF0;  // type 0, no identity
  return b;
}

// An empty own block makes the next one start by comparing its first burst (code 93 from the first
// frame); the comparison is not taken when the first burst of the empty block was skipped.
TEST_F(PacketIdleSeq, EmptyOwnBlockLetsTheNextOneBeCompared) {
  std::uint16_t b[64];
  every(b, 1 << 1);
  enter51(51 * 64 * 4 + 10, 64, b);
  paging_block_ = EmptyPagingRequest(0);
  frames(51 * 2 + 2);
  const std::vector<std::uint32_t> plain = frames_with(92), compared = block_starts({93});
  ASSERT_GE(plain.size(), 1u);
  ASSERT_GE(paging_decoded_, 1);
  EXPECT_EQ(s_l1s_Lo.idle.PagingAction, 1);
  // The first block starts with 92; the next one compares from its first frame.
  ASSERT_GE(compared.size(), 1u);
  EXPECT_EQ(compared.back() % 51, kCcchStart[0]);
  EXPECT_TRUE(s_l1s_Out.CCH_compare || s_l1s_Out.CCH_decoder);
  EXPECT_FALSE(probe_.Reported());
}

// Page mode "extended" in the own block on split paging: the extended block, the second CCCH block
// after it (GSM 05.02 6.5.3), is read next with codes 97/98; then the normal cycle goes on.
TEST_F(PacketIdleSeq, ExtendedPageModeReadsTheExtendedBlock) {
  std::uint16_t b[64];
  every(b, 1 << 1);  // block 0 (T3 6): the extended block is block 2 (T3 16)
  enter51(51 * 64 * 6 + 30, 64, b);
  paging_block_ = EmptyPagingRequest(1);
  frames(51 + 30);
  const std::vector<std::uint32_t> ext = block_starts({97, 98});
  ASSERT_GE(ext.size(), 1u);
  // The own block was empty too: the extended block compares its first burst (code 97 from frame 16).
  EXPECT_EQ(ext[0] % 51, kCcchStart[2]);
  const std::vector<std::uint32_t> own = frames_with(94);
  ASSERT_GE(own.size(), 2u);
  EXPECT_EQ(own[1] - own[0], 51u) << "the normal cycle goes on after the extended block";
  EXPECT_EQ(s_l1s_Lo.idle.PagingMode, 1);
  EXPECT_FALSE(probe_.Reported());
}

// BA monitoring rides in the paging block's frames: at most five windows per frame, from quarter bit 1144.
TEST_F(PacketIdleSeq, BaWindowsArePackedIntoThePagingFrames) {
  for (std::uint16_t k = 0; k < 12; ++k) s_l1s_Gl.BaFreq[k] = static_cast<std::uint16_t>(100 + k);
  s_l1s_Gl.ba_length = 12;
  s_l1s_Gl.ba_indexMax = 11;
  std::uint16_t b[64];
  every(b, 1 << 1);
  enter51(51 * 64 * 2 + 40, 16, b);
  // (4 x 12 + 4) / 16 + 1 = 4 windows per block.
  EXPECT_EQ(v_l1s_Nb_MonitoringTotal, 4);
  frames(51 * 2);
  const std::vector<std::uint32_t> first = frames_with(92);
  ASSERT_GE(first.size(), 1u);
  unsigned windows = 0;
  for (const Job& j : jobs_)
    if (j.fn >= first[0] && j.fn < first[0] + 4 && (j.code == 107 || j.code == 108)) ++windows;
  EXPECT_EQ(windows, 4u);
  EXPECT_FALSE(probe_.Reported());
}

// ---- 52-multiframe ---------------------------------------------------------------------------------
// P = 4, two PBCCH blocks, PSI1 only: tried at frames 0 and 26 of the PSI1 multiframe until decoded,
// then at frame 0 of every fourth multiframe (restart at once: bit 1 of period_start).
TEST_F(PacketIdleSeq, Psi1IsTriedAtZeroAndTwentySixUntilDecoded) {
  std::uint16_t b[64];
  every(b, 1 << 3);  // B3 (frame 13)
  t_psi_to_decode d{};
  d.psi_to_decode = 2;
  d.period_start = 3;
  enter52(52 * 4 * 20 + 5, 16, b, 1, {4, 0, 0}, d);
  frames(52 * 4 * 2 + 52);
  const std::vector<std::uint32_t> tried = block_starts({135, 136, 137, 138});
  ASSERT_GE(tried.size(), 4u);
  for (std::uint32_t f : tried) {
    EXPECT_TRUE(f % 52 == 0 || f % 52 == 26) << f;
    EXPECT_EQ((f / 52) % 4, 0u) << f;
  }
  pbcch_good_ = true;
  jobs_.clear();
  frames(52 * 4 * 3);
  const std::vector<std::uint32_t> after = block_starts({135, 136, 137, 138});
  ASSERT_GE(after.size(), 2u);
  for (std::uint32_t f : after) {
    EXPECT_EQ(f % 52, 0u) << f;
    EXPECT_EQ((f / 52) % 4, 0u) << f;
  }
  EXPECT_GE(pbcch_decoded_, 2);
  // The paging block B3 is read in every multiframe at frame 13 (codes 129/130 on its last burst).
  for (std::uint32_t f : frames_with_any({129, 130})) EXPECT_EQ(f % 52, kRadioBlock[3] + 3u) << f;
  EXPECT_FALSE(probe_.Reported());
}

// BS_PBCCH_BLKS 1 to 4: the PBCCH blocks read lie at {0}, {0, 26}, {0, 13, 26}, {0, 13, 26, 39}.
TEST_F(PacketIdleSeq, PbcchBlocksFollowTheBlockCount) {
  const std::vector<std::set<std::uint32_t>> want = {{0}, {0, 26}, {0, 13, 26}, {0, 13, 26, 39}};
  for (std::uint8_t n = 0; n < 4; ++n) {
    SetUp();
    std::uint16_t b[64];
    every(b, 1 << 10);  // B10 (frame 43)
    t_psi_to_decode d{};
    d.psi_to_decode = 0;  // every message, none ever decoded: every block is read
    d.period_start = 3;
    enter52(52 * 4 * 7 + 3, 16, b, n, {4, 1, 16}, d);
    frames(52 * 9);
    std::set<std::uint32_t> seen;
    for (std::uint32_t f : block_starts({135, 136, 137, 138})) seen.insert(f % 52);
    EXPECT_EQ(seen, want[n]) << "BS_PBCCH_BLKS " << n + 1;
    EXPECT_FALSE(probe_.Reported());
  }
}

// From frame 46 on the search goes to the next multiframe; a dummy B1 is read with 131/132.
TEST_F(PacketIdleSeq, SplitPagingOnThe52MultiframeWithDummyBlocks) {
  std::uint16_t b[64];
  for (std::uint32_t m = 0; m < 64; ++m) b[m] = (m % 2) ? (0x8000 | (1 << 2)) : static_cast<std::uint16_t>(1 << 11);
  t_psi_to_decode d{};
  d.psi_to_decode = 3;  // no PSI
  enter52(52 * 64 * 9 + 44, 32, b, 0, {4, 0, 0}, d);
  frames(52 * 4);
  // Bit n selects radio block Bn.
  for (std::uint32_t f : frames_with_any({129, 130})) {
    EXPECT_EQ((f / 52) % 2, 0u) << f;
    EXPECT_EQ(f % 52, kRadioBlock[11] + 3u) << f;
  }
  for (std::uint32_t f : frames_with_any({131, 132})) {
    EXPECT_EQ((f / 52) % 2, 1u) << f;
    EXPECT_EQ(f % 52, kRadioBlock[2] + 3u) << f;
  }
  EXPECT_GE(frames_with_any({129, 130}).size(), 1u);
  EXPECT_GE(frames_with_any({131, 132}).size(), 1u);
  EXPECT_TRUE(frames_with_any({135, 136, 137, 138}).empty()) << "no PSI to read";
  EXPECT_FALSE(probe_.Reported());
}

// With NC reporting the PCCCH carrier's interference is measured in the idle frames (12, 25, 38, 51).
TEST_F(PacketIdleSeq, InterferenceIsMeasuredInTheIdleFrames) {
  std::uint16_t b[64];
  every(b, 1 << 4);
  t_psi_to_decode d{};
  d.psi_to_decode = 3;
  // The PCCCH hops on two carriers (not the BCCH carrier alone).
  set_frame(52 * 30 + 2);
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  t_pack_mode_idle_52_req r{};
  r.exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  r.gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
  r.agc_arfcn = {62, -120};
  r.split_paging_param.split_pg_cycle = 16;
  std::memcpy(r.split_paging_param.b, b, sizeof b);
  r.global_power_control_param = {0, 255, 0, 0, 0, 2};
  r.nc_meas_param = {1, 0, 0};
  r.psi_param = {4, 0, 0};
  r.psi_to_decode = d;
  r.timeslot_pccch = 2;
  r.freq_alloc_pbcch = {0, 0, 2, 255, {}};
  r.freq_alloc_pccch = {0, 0, 2, 2, {62, 70}};
  l1s12_3IdleInit(&r);
  collect(static_cast<std::uint32_t>(s_l1s_Gl.fn));
  frames(52 * 3);
  const std::vector<std::uint32_t> intf = frames_with(178);
  ASSERT_GE(intf.size(), 3u);
  for (std::uint32_t f : intf) EXPECT_EQ(f % 13, 12u) << f;
  EXPECT_EQ(s_l1s_Gprs.int_meas.TS_Inter, 4) << "PCCCH on timeslot 2: four timeslots";
  EXPECT_FALSE(probe_.Reported());
}

// An interference order through the mode queue on a cell whose PCCCH is the BCCH carrier alone (no
// NC interference): a neighbour carrier is measured in the idle frames from the next one on.
TEST_F(PacketIdleSeq, InterferenceOrderFromTheModeQueueMeasuresInIdleFrames) {
  std::uint16_t b[64];
  every(b, 1 << 4);
  t_psi_to_decode d{};
  d.psi_to_decode = 3;
  enter52(52 * 40 + 30, 16, b, 0, {4, 0, 0}, d);
  frames(3);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[7], L1S_NEVER) << "nothing to measure yet";
  t_pack_int_meas_req r{};
  r.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_int_meas_req;
  r.mode = 1;
  r.n_avg_i = 4;
  r.int_meas_index = 254;
  r.freq_alloc = {1, 0, 2, 2, {80, 90}};
  l1s8_16GprsModeQueueMessage(&r.s_MsgHeader);
  EXPECT_EQ(s_l1s_Gprs.int_meas.idle_index, 3);
  frames(52 * 2);
  const std::vector<std::uint32_t> intf = frames_with(178);
  ASSERT_GE(intf.size(), 3u);
  for (std::uint32_t f : intf) EXPECT_EQ(f % 13, 12u) << f;
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace

// ---- Report periods through the senders, on the booted handset ----------------------------------------
namespace {

// The frames at which RR got PH_PACK_MEAS_IND (L1A's form of MP_pack_meas_ind) over `frames` frames.
std::vector<std::int32_t> ReportFrames(l1_rig::Rig& rig, unsigned frames) {
  std::vector<std::int32_t> at;
  for (unsigned i = 0; i < frames; ++i) {
    rig.frames(1);
    for (const power_rig::Received& m : rig.take(l1_rig::kRr))
      if (m.type == PH_PACK_MEAS_IND) at.push_back(s_l1s_Gl.fn);
  }
  (void)rig.take(l1_rig::kMac);
  (void)rig.take_temperature_requests();
  return at;
}

// GSM 05.08 10.1.1.2 / 04.60: the packet measurement report every 204 frames on the
// 51-multiframe (408 with SPLIT_PG_CYCLE below 16), every 208 on the 52 (416 below 16).
TEST(PacketIdleReports, PeriodsOnThe51Multiframe) {
  for (std::uint8_t cycle : {std::uint8_t{8}, std::uint8_t{16}}) {
    l1_rig::Rig rig;
    rig.at_interrupt([cycle] {
      l1_rig::layer1_every_frame();
      v_l1a_Mode = 1;
      auto* r = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
      r->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
      r->gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
      r->gsm_time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / 42432);
      r->agc_arfcn = {l1_rig::kArfcn, -120};
      r->paging_action = 0;
      r->split_paging_param.split_pg_cycle = cycle;
      for (u16& w : r->split_paging_param.b) w = 1 << 1;
      r->global_power_control_param = {0, 255, 0, 0, 0, 255};
      r->si_to_decode = {0, 1};
      l1a2_16FifoSend(r);
    });
    const unsigned period = cycle < 16 ? 408 : 204;
    const std::vector<std::int32_t> at = ReportFrames(rig, 3 * period + 60);
    ASSERT_GE(at.size(), 3u) << "cycle " << int(cycle);
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_EQ(at[k] - at[k - 1], std::int32_t(period)) << int(cycle);
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  }
}

TEST(PacketIdleReports, PeriodsOnThe52Multiframe) {
  for (std::uint8_t cycle : {std::uint8_t{8}, std::uint8_t{16}}) {
    l1_rig::Rig rig;
    rig.at_interrupt([cycle] {
      l1_rig::layer1_every_frame();
      v_l1a_Mode = 1;
      auto* r = static_cast<t_pack_mode_idle_52_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_52_req));
      r->exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
      r->gsm_time.fn_mod42432 = r->exec_time.tdma_frame;
      r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
      r->agc_arfcn = {l1_rig::kArfcn, -120};
      r->paging_action = 0;
      r->split_paging_param.split_pg_cycle = cycle;
      for (u16& w : r->split_paging_param.b) w = 1 << 4;
      r->global_power_control_param = {0, 255, 0, 2, 0, 255};
      r->psi_param = {4, 0, 0};
      r->psi_to_decode.psi_to_decode = 3;
      r->freq_alloc_pbcch = {0, 0, 2, 255, {}};  // the BCCH carrier, GSM 900
      r->freq_alloc_pccch = {0, 0, 2, 255, {}};
      l1a2_16FifoSend(r);
    });
    const unsigned period = cycle < 16 ? 416 : 208;
    const std::vector<std::int32_t> at = ReportFrames(rig, 3 * period + 60);
    ASSERT_GE(at.size(), 3u) << "cycle " << int(cycle);
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_EQ(at[k] - at[k - 1], std::int32_t(period)) << int(cycle);
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  }
}

}  // namespace
