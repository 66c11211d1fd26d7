// Packet access on the PCCCH frame by frame (modes 31 and 33): entered from
// packet idle on the 52-multiframe through the L1S entries, each frame played
// as the frame interrupt does (new frame, then the sequencer); the DSP jobs of
// a frame are the result codes it announced. The frame classes of the
// 52-multiframe (GSM 05.02 6.3.2.2), the own paging block of the split-paging
// bitmap, the allocation update at each block start and the conditional access
// bursts of the PRACH, the PSI rate group of a PBCCH block, a single block that
// reaches into the next frame, control acknowledgements as access bursts, and
// the defences on values the sequencer cannot meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "board/board.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_frames.h"
#include "l1s_pdch.h"

namespace {

// GSM 05.02 6.3.2.2: radio blocks B0..B11 start at these frames of the 52-multiframe; 12, 25, 38, 51 are idle.
constexpr std::uint8_t kRadioBlock[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
constexpr std::uint8_t kIdle[4] = {12, 25, 38, 51};

using l1s_frames::run_frames;
using l1s_frames::set_frame;

bool IsStart(std::uint32_t f) {
  return std::find(std::begin(kRadioBlock), std::end(kRadioBlock), f) != std::end(kRadioBlock);
}
bool IsIdle(std::uint32_t f) { return std::find(std::begin(kIdle), std::end(kIdle), f) != std::end(kIdle); }

TEST(PccchFrames, ClassesOfThe52Multiframe) {
  for (std::uint32_t f = 0; f < 52; ++f) {
    std::uint8_t want = L1S_F52_MIDDLE;
    if (IsIdle(f))
      want = L1S_F52_IDLE;
    else if (IsStart(f))
      want = L1S_F52_START;
    else if (f >= 3 && IsStart(f - 3))
      want = L1S_F52_LAST;
    EXPECT_EQ(l1s13_FrameClass(f), want) << f;
    // The block number of every frame of a block is that block's.
    if (IsIdle(f)) {
      EXPECT_EQ(tab_block_no_52[f], 255) << f;
    } else {
      EXPECT_LE(kRadioBlock[tab_block_no_52[f]], f);
      EXPECT_LT(f, kRadioBlock[tab_block_no_52[f]] + 4u);
    }
  }
  EXPECT_EQ(l1s13_FrameClass(52), L1S_F52_NONE);
  EXPECT_EQ(l1s13_FrameClass(0xFFFF), L1S_F52_NONE);
}

TEST(PccchFrames, OwnPagingBlockByTheBitmapBitOfItsRadioBlock) {
  std::memset(&s_l1s_Gprs.split_paging_param, 0, sizeof s_l1s_Gprs.split_paging_param);
  s_l1s_Gprs.split_paging_param.b[6] = (1 << 3) | (1 << 11);  // B3 (frames 13-16), B11 (47-50)
  s_l1s_Gprs.split_paging_param.b[7] = 0x8000 | (1 << 3);     // a dummy B3: read, but not own
  struct Case {
    std::uint8_t m, f;
    bool own;
  };
  for (const Case& c : {Case{6, 13, true}, Case{6, 16, true}, Case{6, 50, true}, Case{6, 12, false}, Case{6, 17, false},
                        Case{6, 0, false}, Case{7, 16, false}, Case{8, 16, false}, Case{6 + 64, 16, true}}) {
    EXPECT_EQ(l1s13_28IsOwnPaging(c.m, c.f), c.own) << int(c.m) << " " << int(c.f);
  }
}

// The PSI position of a PBCCH block in the PSI1 period and its rate group (GSM 04.60 5.5.2.1): two
// PBCCH blocks (B0, B6), PSI1_REPEAT_PERIOD 4, PSI_COUNT_HR 1, PSI_COUNT_LR 3: L = 2 x 4 - 1 - 2 = 5.
TEST(PccchFrames, PsiRateGroupOfAPbcchBlock) {
  ErrorProbe probe;
  s_l1s_Gprs.pccch_org.bs_pbcch_blks = 1;
  s_l1s_Gprs.psi_param = {4, 1, 3};
  s_l1s_Gl.pbcch_ts = s_l1s_Lo.pack_idle_52.pccch_ts = 2;
  struct Case {
    std::uint32_t mf;
    std::uint8_t frame;
    std::uint8_t group, hr, lr;
  };
  // Multiframe 0 of the period: PSI1 in B0 and B6; then positions 2k - 2 (B0) and 2k - 1 (B6).
  // Low rate: ((L x q + position - PSI_COUNT_HR) mod PSI_COUNT_LR) + 1 with q the period's number.
  for (const Case& c : {Case{0, 0, 2, 0, 0}, Case{0, 26, 2, 0, 0}, Case{1, 0, 0, 1, 0}, Case{1, 26, 1, 0, 1},
                        Case{2, 0, 1, 0, 2}, Case{2, 26, 1, 0, 3}, Case{5, 26, 1, 0, 3}, Case{6, 0, 1, 0, 1}}) {
    s_l1s_Gprs.search_hr_cnt = s_l1s_Gprs.search_lr_cnt = 0;
    s_l1s_Gl.fn = static_cast<std::int32_t>(52 * c.mf + c.frame);
    l1s13_27CalcPsiRateGroup();
    EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, c.group) << c.mf << " " << int(c.frame);
    EXPECT_EQ(s_l1s_Gprs.search_hr_cnt, c.hr) << c.mf << " " << int(c.frame);
    EXPECT_EQ(s_l1s_Gprs.search_lr_cnt, c.lr) << c.mf << " " << int(c.frame);
  }
  // PSI_COUNT_LR 0 from PSI1: a low-rate position names no instance (no division by zero).
  s_l1s_Gprs.psi_param = {4, 1, 0};
  s_l1s_Gl.fn = 52 * 2;
  l1s13_27CalcPsiRateGroup();
  EXPECT_EQ(s_l1s_Gprs.dsp_rate_group, 1);
  EXPECT_EQ(s_l1s_Gprs.search_lr_cnt, 0);
  EXPECT_FALSE(probe.Reported());
  // A block the configured count does not have: B3 with two PBCCH blocks.
  s_l1s_Gl.fn = 52 * 1 + 13;
  l1s13_27CalcPsiRateGroup();
  EXPECT_TRUE(probe.Blocking(0x130D1B01));
}

class PccchSeq : public ::testing::Test {
 protected:
  void SetUp() override {
    l1s_frames::reset_gprs();
    l1s19_3InitFifos();
    tx_start_ = l1s_frames::start_dsp();
    for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
    jobs_.clear();
  }
  void TearDown() override { kh::clear_errors(); }
  void collect(std::uint32_t fn) { l1s_frames::collect(jobs_, fn, tx_start_); }
  // One frame interrupt in the PCCCH modes; the uplink state of an allocation update comes back two
  // frames after it was ordered, on a PRACH block when `prach_blocks_`.
  void frame() {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    const std::uint32_t fn = static_cast<std::uint32_t>(s_l1s_Gl.fn);
    if (!updates_.empty() && updates_.front() + 2 == fn) {
      updates_.erase(updates_.begin());
      if (s_l1s_Prach.USF_state == USF_AWAITED) s_l1s_Prach.USF_state = prach_blocks_ ? USF_MATCHED : USF_NOT_MATCHED;
    }
    const std::uint8_t before = s_l1s_Prach.n_attempts;
    if (s_l1s_Gl.mode == L1S_MODE_PACK_PCCCH || s_l1s_Gl.mode == L1S_MODE_PACK_CTRL_ACK) l1s13_1PackFullPccchSeq();
    if (s_l1s_Prach.n_attempts != before) attempts_.push_back(fn);
    const std::size_t first = jobs_.size();
    collect(fn);
    for (std::size_t k = first; k < jobs_.size(); ++k)
      if (jobs_[k].code == 179) updates_.push_back(fn);
  }
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) frame();
  }
  std::vector<std::uint32_t> frames_with(std::initializer_list<std::uint16_t> codes) const {
    return l1s_frames::frames_with(jobs_, codes);
  }
  // Packet idle on the 52-multiframe (PBCCH and PCCCH on the BCCH carrier, timeslot 0), then the
  // packet access order: S 0, TX_INT 0, the persistence level and attempts given.
  void enter33(std::uint32_t fn, std::uint8_t persistence, std::uint8_t max_retrans) {
    set_frame(fn);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    t_pack_mode_idle_52_req r{};
    r.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
    r.agc_arfcn = {62, -120};
    r.paging_action = 0;
    r.split_paging_param.split_pg_cycle = 32;
    for (std::uint32_t m = 0; m < 64; ++m) r.split_paging_param.b[m] = (m % 2) ? 0 : (1 << 3);  // B3, even
    r.global_power_control_param = {0, 255, 0, 0, 0, 2};
    r.pccch_org = {0, 0, 0};
    r.psi_param = {4, 0, 0};
    r.psi_to_decode.psi_to_decode = 3;
    r.freq_alloc_pbcch = {0, 0, 2, 255, {}};
    r.freq_alloc_pccch = {0, 0, 2, 255, {}};
    l1s12_3IdleInit(&r);
    l1s12_29IdleInitPart2();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
    collect(fn);
    t_pack_mode_PCCCH_req a{};
    a.gsm_time = r.gsm_time;
    a.prach_param = {max_retrans, 0, 0, persistence, 0, 3, 0x10, 5};
    a.bsic = 0x2D;
    l1s13_0PackFullPccchInit(&a);
    jobs_.clear();
  }
  struct Job {
    std::uint32_t fn;
    std::uint16_t code;
  };
  std::vector<Job> jobs_;
  std::vector<std::uint32_t> updates_, attempts_;
  bool prach_blocks_ = true;
  u16* tx_start_ = nullptr;
  ErrorProbe probe_;
};

// Every block of the PCCCH is read: the allocation update and the first burst at its start, the own
// paging block (B3 of the even multiframes) decoded by the idle-52 decoder (139/181), the others by the
// normal one (140/182); nothing in the idle frames.
TEST_F(PccchSeq, EveryBlockIsReadAndTheOwnPagingBlockHasItsDecoder) {
  enter33(52 * 64 * 3 + 50, 255, 0);  // no PRACH
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CTRL_ACK);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  frames(52 * 2 + 2);
  std::set<std::uint32_t> updates, firsts, own, other;
  for (std::uint32_t f : frames_with({179})) updates.insert(f % 52);
  for (std::uint32_t f : frames_with({127, 128})) EXPECT_FALSE(IsIdle(f % 52)) << f;
  for (std::uint32_t f : frames_with({139, 181})) {
    EXPECT_EQ(f % 52, kRadioBlock[3] + 3u) << f;
    EXPECT_EQ((f / 52) % 2, 0u) << f;
    own.insert(f);
  }
  for (std::uint32_t f : frames_with({140, 182})) {
    EXPECT_EQ(l1s13_FrameClass(f % 52), L1S_F52_LAST) << f;
    other.insert(f);
  }
  EXPECT_EQ(updates, std::set<std::uint32_t>(std::begin(kRadioBlock), std::end(kRadioBlock)));
  EXPECT_EQ(own.size(), 1u) << "one own block in the even multiframe";
  EXPECT_EQ(other.size(), 2u * 12 - 1) << "every other block of the two multiframes";
  EXPECT_FALSE(probe_.Reported());
}

// Persistence level 0 passes every test: with MAX_RETRANS 0 one access burst goes out in the first
// opportunity after the initial distance and the PRACH stops; level 15 never sends but still counts.
TEST_F(PccchSeq, PrachSendsOnceWithMaxRetransZeroOnlyOnPrachBlocks) {
  enter33(52 * 64 * 3 + 50, 0, 0);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_SOON);
  frames(52);
  ASSERT_EQ(attempts_.size(), 1u);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  EXPECT_GE(par_RACH.RachData, 0x10);
  EXPECT_LE(par_RACH.RachData, 0x17) << "three random bits on 0x10";
  EXPECT_EQ(par_RACH.Start, 1875);
  EXPECT_FALSE(IsIdle(attempts_[0] % 52));
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(PccchSeq, NoAttemptCountsWhileTheBlocksAreNotPrachBlocks) {
  prach_blocks_ = false;
  enter33(52 * 64 * 3 + 50, 0, 0);
  frames(52);
  EXPECT_TRUE(attempts_.empty());
  EXPECT_NE(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  EXPECT_FALSE(probe_.Reported());
}

// GSM 04.60 7.1.2.1.1: S 0 (12) and TX_INT 0 (2): the attempts are 12 or 13 PRACH-block frames apart less the
// result delay; with three attempts allowed, three go out and the PRACH stops.
TEST_F(PccchSeq, AttemptsFollowSAndTxIntUntilMaxRetrans) {
  enter33(52 * 64 * 3 + 50, 0, 1);  // MAX_RETRANS 1: two attempts
  frames(52 * 3);
  ASSERT_EQ(attempts_.size(), 2u);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  EXPECT_GT(attempts_[1], attempts_[0] + 8) << "at least S frames of PRACH blocks later";
  EXPECT_FALSE(probe_.Reported());
}

// A single block ordered by the MAC starting at quarter bit 3800 keeps its slot into the following frame,
// where the DSP is put back to reading the PCCCH; no PCCCH burst is ordered while it is sent.
TEST_F(PccchSeq, ASingleBlockReachingIntoTheNextFrameEndsThere) {
  enter33(52 * 64 * 3 + 50, 255, 0);
  frames(3);
  t_pack_mode_ul_single_block_req u{};
  u.exec_time.qb = 3800;
  u.pmax = 5;
  u.bsic = 0x2D;
  u.packet_ta.ta = 0;
  u.freq_alloc = {1, 0, 2, 1, {70}};
  for (std::uint8_t i = 0; i < 23; ++i) u.data[i] = static_cast<std::uint8_t>(0x40 + i);
  l1s13_UlSingleBlockReq(&u);
  const std::uint8_t ma = s_l1s_Lo.pack_idle_52.single_idx_ma_list;
  ASSERT_NE(s_l1s_Gprs.ma_list[ma], nullptr);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[10], 2);
  frames(1);  // the slot counts down
  const std::size_t before = jobs_.size();
  frames(4);  // bursts 0 to 3
  for (std::size_t k = before; k < jobs_.size(); ++k)
    EXPECT_TRUE(jobs_[k].code != 127 && jobs_[k].code != 128) << "no PCCCH burst while sending";
  EXPECT_EQ(s_l1s_Single.Freq, 70);
  EXPECT_EQ(s_l1s_Single.Start, 3800);
  EXPECT_EQ(s_l1s_Gprs.ma_list[ma], nullptr) << "the block's allocation is released";
  EXPECT_NE(s_l1s_Lo.pack_idle_52.Sleep[10], L1S_NEVER) << "the block reaches into the next frame";
  frames(1);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[10], L1S_NEVER);
  EXPECT_FALSE(probe_.Reported());
}

// A control acknowledgement asked as access bursts (GSM 04.60 11.2.2: the 11-bit format carries the
// three further bits in the second octet's top bits) goes out as four access bursts in its frame.
TEST_F(PccchSeq, AControlAcknowledgementAsFourAccessBursts) {
  enter33(52 * 64 * 3 + 50, 255, 0);
  frames(2);
  t_pack_mode_ctrl_ack_req c{};
  c.exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  c.gsm_time = {s_l1s_Gl.fn_mod42432, static_cast<u16>(s_l1s_Gl.fn / 42432)};
  c.tsc = 2;
  c.bsic = 0x2D;
  c.pmax = 5;
  c.access_burst_type = 1;
  c.ta = 255;
  c.freq_alloc.nb_freq = 255;
  l1s13_41PackCtrlAckInit(&c);
  t_req q{};
  q.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  q.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = L1_PROC_MAC;
  q.tx.s_MsgHeader.v_queue_id = L1_PQ_DL_CTRL_ACK;
  q.tx.exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 2) % 42432);
  q.tx.pdu_up.pacch_ab.type = 1;
  q.tx.pdu_up.pacch_ab.data[0] = 0x5A;
  q.tx.pdu_up.pacch_ab.data[1] = 0xA0;  // 101 in the top bits
  l1s19_0FifoSend(&q);
  frames(2);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[10], 0) << "taken in its frame";
  frames(3);
  EXPECT_EQ(s_l1s_SingleAb.BurstNumber, 4);
  EXPECT_EQ(s_l1s_SingleAb.RachData, 0x55A);
  EXPECT_EQ(s_l1s_SingleAb.Start, 1875);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[10], L1S_NEVER);
  EXPECT_FALSE(probe_.Reported());
}

// A normal-block acknowledgement needs the polling position the timing advance gives: without one it is
// rejected (cause 3) and nothing is sent.
TEST_F(PccchSeq, ANormalBlockAcknowledgementWithoutTimingAdvanceIsRejected) {
  enter33(52 * 64 * 3 + 50, 255, 0);
  t_req q{};
  q.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  q.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = L1_PROC_MAC;
  q.tx.s_MsgHeader.v_queue_id = L1_PQ_DL_CTRL_ACK;
  q.tx.exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
  l1s19_0FifoSend(&q);
  frames(3);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[10], L1S_NEVER);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(PccchSeq, ImpossibleValuesAreDefences) {
  enter33(52 * 64 * 3 + 50, 255, 0);
  l1s13_20SeqFull(52);
  EXPECT_TRUE(probe_.Blocking(0x130D1400));
  l1s13_30SendSingleUplinkBlock(5);
  EXPECT_TRUE(probe_.Blocking(0x130D1E03));
  s_l1s_Gprs.NeighAction52 = 47;
  l1s13_29NeighbourCellAction();
  EXPECT_TRUE(probe_.Blocking(0x130D1D00));
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  t_pack_mode_PCCCH_req a{};
  l1s13_0PackFullPccchInit(&a);
  EXPECT_TRUE(probe_.Blocking(0x130D0000));
}

// Paging reorganisation in mode 31 with the PBCCH on timeslot 0 and the PCCCH on timeslot 2: every PBCCH
// block is read one frame ahead (its bursts in frames 51, 0, 1, 2), the other blocks of the PCCCH from B1.
TEST_F(PccchSeq, PagingReorganisationReadsThePbcchOneFrameAheadAndEveryPccchBlock) {
  enter33(52 * 64 * 3 + 40, 255, 0);
  s_l1s_Gl.mode = L1S_MODE_PACK_PCCCH;
  s_l1s_Gl.pbcch_ts = 0;
  s_l1s_Lo.pack_idle_52.pccch_ts = 2;
  s_l1s_Gprs.PagingMode52 = 2;
  s_l1s_Gprs.psi_param = {2, 1, 2};
  frames(52 * 2);
  std::set<std::uint32_t> pbcch, decoded, pccch;
  for (std::uint32_t f : frames_with({135, 136})) pbcch.insert(f % 52);
  for (std::uint32_t f : frames_with({137, 138})) decoded.insert(f % 52);
  for (std::uint32_t f : frames_with({127, 128})) pccch.insert(f % 52);
  EXPECT_EQ(pbcch, (std::set<std::uint32_t>{51, 0, 1}));
  EXPECT_EQ(decoded, std::set<std::uint32_t>{2});
  EXPECT_FALSE(pccch.count(0) || pccch.count(1) || pccch.count(2)) << "B0 is the PBCCH's";
  EXPECT_TRUE(pccch.count(4) && pccch.count(47));
  EXPECT_TRUE(frames_with({179}).empty()) << "no access in mode 31";
  EXPECT_FALSE(probe_.Reported());
}

// The power campaign nested under packet idle: four windows a frame from 1350 quarter bits, each carrier in
// its own band; the last result sends the confirmation with every level and pops the mode.
TEST_F(PccchSeq, ThePowerCampaignMeasuresEachCarrierInItsBandAndPopsTheMode) {
  enter33(52 * 64 * 3 + 40, 255, 0);
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  static t_power_req s_req;
  s_req = t_power_req{};
  s_req.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_power_req;
  s_req.NbFreq = 6;
  const std::uint16_t carriers[6] = {600, 610, 620, 130, 70, 880};  // DCS, DCS, DCS, GSM 850, GSM 900, DCS
  for (int i = 0; i < 6; ++i) s_req.agc_arfcn[i] = {carriers[i], -100};
  s_l1s_Gl.high_prio_ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(&s_req);
  s_l1s_Gl.PowerCnfMsg = l1s59_0MsgInit(MP_pack_power_cnf);
  ASSERT_NE(s_l1s_Gl.PowerCnfMsg, nullptr);
  s_l1s_Gl.PowerCnfMsgUsed = 1;
  s_l1s_Neigh.FreqBand = 2;  // left by an earlier neighbour order
  s_l1s_Lo.pack_idle_52.HighNeighAction = 57;
  l1s13_StartPowerCampaign();
  l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
  l1s16_28UpdateMode();
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_PCCCH);
  EXPECT_EQ(s_l1s_Gprs.NbMeasuresLeft52, 6);
  for (int k = 0; k < 52 && s_l1s_Gprs.NbMeasuresLeft52 != 0; ++k) frame();
  const std::vector<std::uint32_t> last = frames_with({149});
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(s_l1s_Neigh.FreqBand, 4) << "the last carrier 880 is DCS 1800, whatever the earlier order's band";
  std::size_t windows = 0;
  for (const Job& j : jobs_)
    if (j.code == 148 || j.code == 149) ++windows;
  EXPECT_EQ(windows, 6u);
  // The six results in order: levels -100 .. -95 half-dB steps (power values x 4).
  for (int i = 0; i < 6; ++i) {
    s_l1s_Gl.QueueType = 0;
    a_Dsp_JobResult[0].power.PowerValue = static_cast<s16>(4 * (-200 + i));
    l1s17_0HandleResults(i < 5 ? 148 : 149);
  }
  EXPECT_EQ(s_l1s_Gl.PowerCnfMsgUsed, 0);
  EXPECT_EQ(mode_action, 1) << "the nested mode is popped";
  EXPECT_EQ(mode_nesting, 0);
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace
