// Packet idle on the 51-multiframe: the CBCH read on its own activity slot
// (GSM 05.02 6.5.4: the CBCH block of the multiframes TB 0 to 3 of the
// 8-multiframe cycle; GSM 04.12 schedule slots) and the downlink single block
// the MAC orders (four bursts on the block's allocation, codes by carrier,
// the confirmation, the allocation given back). Each frame is played as the
// frame interrupt does; the DSP jobs of a frame are the result codes it
// announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_frames.h"

namespace {

constexpr std::uint16_t kCell = 62;

using l1s_frames::run_frames;
using l1s_frames::set_frame;

class Idle51Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    l1s_frames::reset_gprs();
    tx_start_ = l1s_frames::start_dsp();
    for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  }
  void TearDown() override { kh::clear_errors(); }
  void collect(std::uint32_t fn) { l1s_frames::collect(jobs_, fn, tx_start_); }
  // One frame; the decoded CBCH and single blocks come back good.
  void frame() {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    const std::size_t first = jobs_.size();
    if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51) l1s11_7IdleSeq();
    collect(static_cast<std::uint32_t>(s_l1s_Gl.fn));
    for (std::size_t k = first; k < jobs_.size(); ++k) {
      const std::uint16_t c = jobs_[k].code;
      if (c != 90 && c != 91 && c != 105 && c != 106) continue;
      s_l1s_Gl.QueueType = 0;
      a_Dsp_JobResult[0].rxnbdecode = t_dsp_Rx_NB_Decode{};
      l1s17_0HandleResults(c);
    }
  }
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) frame();
  }
  std::vector<std::uint32_t> frames_with(std::initializer_list<std::uint16_t> codes) const {
    return l1s_frames::frames_with(jobs_, codes);
  }
  // Packet idle on the 51-multiframe with the paging block 8 of every eighth multiframe only.
  void enter51(std::uint32_t fn) {
    set_frame(fn);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    t_pack_mode_idle_51_req r{};
    r.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
    r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
    r.agc_arfcn = {kCell, -120};
    r.paging_action = 0;
    r.tsc = 5;
    r.split_paging_param.split_pg_cycle = 8;
    for (std::uint32_t m = 0; m < 64; m += 8) r.split_paging_param.b[m] = 1 << 9;
    r.global_power_control_param = {0, 255, 0, 0, 0, 255};
    r.si_to_decode = {0, 1};
    l1s11_3IdleInit(&r);
    collect(fn);
    jobs_.clear();
  }
  struct Job {
    std::uint32_t fn;
    std::uint16_t code;
  };
  std::vector<Job> jobs_;
  u16* tx_start_ = nullptr;
  ErrorProbe probe_;
};

// Every schedule slot wanted, the CBCH on an SDCCH/8 (channel type bit 3: its block at frames 8 to 11)
// on the BCCH carrier: four blocks a message, in the multiframes TB 0 to 3 of the 8-multiframe cycle.
TEST_F(Idle51Blocks, TheCbchIsReadInTheFirstFourMultiframesOfItsCycle) {
  enter51(51 * 8 * 20 + 3);
  t_CBCH_read_req r{};
  r.CBCH_params = {0xFFFF, 0xFFFF, 0xFFFF, 1, 8, 0, 0, 2, 1};
  r.ma.length = 1;
  r.ma.ma[0] = kCell;
  l1s11_5IdleCbchRead(&r);
  frames(51 * 8 * 2);
  const std::vector<std::uint32_t> first = frames_with({103, 104});
  const std::vector<std::uint32_t> last = frames_with({105, 106});
  ASSERT_GE(last.size(), 4u);
  for (std::uint32_t f : last) {
    EXPECT_EQ(f % 51, 11u) << f;
    EXPECT_LT((f / 51) % 8, 4u) << f;
  }
  for (std::uint32_t f : first) {
    EXPECT_GE(f % 51, 8u) << f;
    EXPECT_LE(f % 51, 10u) << f;
  }
  EXPECT_TRUE(frames_with({106}).empty()) << "the BCCH carrier's codes";
  EXPECT_EQ(s_l1s_Dbg.Smscb_OK, last.size());
  // Stopped: no block any more.
  t_CBCH_skip_stop_req s{};
  s.stop = 1;
  l1s11_6IdleCbchSkipStop(&s);
  jobs_.clear();
  frames(51 * 8);
  EXPECT_TRUE(frames_with({103, 104, 105, 106}).empty());
  EXPECT_FALSE(probe_.Reported());
}

// A schedule whose last slot comes before its first is refused without a read (it comes from the air).
TEST_F(Idle51Blocks, ACbchScheduleEndingBeforeItsStartIsRefused) {
  enter51(51 * 8 * 20 + 3);
  std::vector<std::uint32_t> reports;
  static std::vector<std::uint32_t>* s_reports;
  s_reports = &reports;
  p_din3_ReportHook = [](u8 t, u32 c) {
    if (t != DIN_BLOCKING_ERROR) s_reports->push_back(c);
  };
  t_CBCH_read_req r{};
  r.CBCH_params = {0x0001, 0, 0, 0, 8, 0, 0, 2, 5};  // slot 1 only, next slot 6
  r.ma.length = 1;
  r.ma.ma[0] = kCell;
  l1s11_5IdleCbchRead(&r);
  p_din3_ReportHook = nullptr;
  EXPECT_EQ(reports, std::vector<std::uint32_t>{0x130B0500});
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[2], L1S_NEVER);
}

// The single block on another carrier: codes 89, 89, 89 then 91 in four consecutive frames, the
// confirmation and the block's allocation given back; on the BCCH carrier 103 and 90.
TEST_F(Idle51Blocks, ADownlinkSingleBlockTakesFourFramesOnItsCarrier) {
  struct Case {
    std::uint16_t arfcn;
    std::uint16_t burst, block;
  };
  for (const Case& c : {Case{70, 89, 91}, Case{kCell, 103, 90}}) {
    SetUp();
    enter51(51 * 8 * 20 + 3);
    frames(2);
    t_pack_mode_dl_single_block_req r{};
    r.exec_time.qb = 1250;
    r.tsc = 3;
    r.freq_alloc = {0, 0, 2, 1, {c.arfcn}};
    l1s11_DlSingleBlockReq(&r);
    const std::uint8_t ma = s_l1s_Lo.idle.single_idx_ma_list;
    ASSERT_NE(s_l1s_Gprs.ma_list[ma], nullptr);
    frames(6);
    const std::vector<std::uint32_t> bursts = frames_with({c.burst}), blocks = frames_with({c.block});
    ASSERT_EQ(bursts.size(), 3u) << c.arfcn;
    ASSERT_EQ(blocks.size(), 1u) << c.arfcn;
    EXPECT_EQ(bursts[1], bursts[0] + 1);
    EXPECT_EQ(bursts[2], bursts[0] + 2);
    EXPECT_EQ(blocks[0], bursts[0] + 3);
    EXPECT_EQ(s_l1s_SingleDl.Freq, c.arfcn);
    EXPECT_EQ(s_l1s_SingleDl.Start, 1250);
    EXPECT_EQ(s_l1s_SingleDl.Tsc, 3);
    EXPECT_EQ(s_l1s_Gprs.ma_list[ma], nullptr) << "allocation given back";
    EXPECT_EQ(s_l1s_Lo.idle.Sleep[9], L1S_NEVER);
    EXPECT_FALSE(probe_.Reported());
  }
}

TEST_F(Idle51Blocks, ADownlinkSingleBlockOutsideThe51MultiframeIsADefence) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  t_pack_mode_dl_single_block_req r{};
  r.freq_alloc = {0, 0, 2, 1, {70}};
  l1s11_DlSingleBlockReq(&r);
  EXPECT_TRUE(probe_.Blocking(0x13081002));
}

}  // namespace
