// Neighbour FCH and SCH orders while on an SDCCH: they run only in frames
// without own bursts. On SDCCH/4 sub-channel 2 of a combined CCCH the own
// bursts are (GSM 05.02 clause 7 table 5, combination V) the downlink SDCCH in
// frames 32-35 and its uplink in 47-50 of every 51-multiframe, the downlink
// SACCH in frames 42-45 of the odd multiframes and its uplink in frames 6-9 of
// the even ones. A frequency-burst order takes 21 frames: an AGC acquisition
// when its gain is unknown, seven frames for the results, the search window
// opened in the ninth with the synchronisation burst decoded at once behind
// it, kept open and closed in the 21st; no measurement is made meanwhile. A
// synchronisation-burst order takes its frame instead of the measurement.
// Each frame is played as the frame interrupt does; the DSP jobs of a frame are
// the result codes it announced.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_frames.h"
#include "l1_frame.h"

namespace {

constexpr std::uint16_t kServing = 62, kNeighbour = 66, kBa = 64;
constexpr std::uint32_t kMf = 40;  // an even 51-multiframe: its frames 10-30 carry no own burst

using l1s_frames::run_frames;
using l1s_frames::set_frame;

class SdcchNcell : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    l1s6_19InitExpectQueues();
    tx_start_ = l1s_frames::start_dsp();
    for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
    s_l1s_Gl.BaFreq[0] = kBa;
    s_l1s_Gl.ba_length = 1;
    s_l1s_Gl.ba_indexMax = 1;
    s_l1s_Gl.mode = L1S_MODE_SDCCH;
    s_l1s_Gl.FreqBand = 2;
    s_l1s_Gl.c0_arfcn = kServing;
    s_l1s_Gl.chan_desc.channel_type = 2;  // SDCCH/4 sub-channel 2
    // The channel's counters at the first frame: the SDCCH block starts at
    // frame 32, the SACCH block at frame 42 of the odd multiframes.
    fn_ = 51 * kMf;
    codes_.clear();
    s_l1s_Lo.ded.fn_sdcch = static_cast<std::uint8_t>((fn_ % 51 + 19) % 51);
    s_l1s_Lo.ded.fn_sacch = static_cast<std::uint8_t>((fn_ % 51 + 9 + ((fn_ / 51) % 2) * 51) % 102);
    s_l1s_Lo.ded.fn_102_toggle = static_cast<std::uint8_t>((fn_ / 51) % 2);
  }
  void TearDown() override {
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    l1s6_19InitExpectQueues();
  }
  // Queues a neighbour order for frame `fn` (L1A's FIFO of neighbour orders).
  static void order(t_OperationType op, std::uint32_t fn, std::int16_t agc, std::uint16_t qb = 0) {
    auto* o = reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf);
    std::memset(o, 0, sizeof s_l1s_Fifo[1].buf);
    o->s_MsgHeader.s_FsmHeader.v_OperationType = op;
    o->fchreq.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    o->fchreq.exec_time.qb = qb;
    o->fchreq.agc_arfcn.arfcn = kNeighbour;
    o->fchreq.agc_arfcn.agc = agc;
    o->fchreq.repetitions = 1;
    s_l1s_Gl.queue_idx[1] = 1;
  }
  // One frame interrupt's sequencer; the codes it announced are kept by frame.
  void frame() {
    v_dpw_FrameInterruptInSleep = 1;
    set_frame(fn_);
    l1s3_7SdcchSeq();
    for (std::size_t q = 0; q < L1S_EXPECT_QUEUES; ++q) {
      const t_expect_code* base = &s_l1s_Gl.ret[q * L1S_EXPECT_SLOTS];
      for (const t_expect_code* p = base; p < s_l1s_Gl.wret[q]; ++p)
        if (*p != 0 && *p != 0xFFFF) codes_[fn_].push_back(*p);
    }
    l1s6_19InitExpectQueues();
    p_dsp_TxBuffPtr = tx_start_;
    ++fn_;
  }
  void frames_until(std::uint32_t last) {
    while (fn_ <= last) frame();
  }
  // The codes of a frame other than its own bursts' (24-36 and the transmit answer 88).
  std::vector<std::uint16_t> neighbour_codes(std::uint32_t fn) const {
    std::vector<std::uint16_t> out;
    auto it = codes_.find(fn);
    if (it == codes_.end()) return out;
    for (std::uint16_t c : it->second)
      if ((c < 24 || c > 36) && c != 88) out.push_back(c);
    return out;
  }

  std::uint32_t fn_ = 0;
  std::map<std::uint32_t, std::vector<std::uint16_t>> codes_;
  u16* tx_start_ = nullptr;
  ErrorProbe probe_;
};

using Codes = std::vector<std::uint16_t>;

// A BA update on the channel: a slot that takes another carrier starts its sums afresh and reports
// no measurement (510) until it is measured; an unchanged slot keeps its sums.
TEST_F(SdcchNcell, BaUpdateStartsAChangedSlotsSumsAfresh) {
  s_l1s_Gl.BaFreq[1] = 70;
  s_l1s_Gl.ba_length = 2;
  s_l1s_Gl.ba_indexMax = 2;
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxlev_n[0] = -300;
  d.nr_meas[0] = 2;
  d.rxlev_n[1] = -320;
  d.nr_meas[1] = 2;
  t_new_ba_req req{};
  for (u16& f : req.ba) f = 0xFFFF;
  req.ba[0] = kBa;
  req.ba[1] = 72;
  req.ba_len = 2;
  l1s8_4UpdBaDed(&req);
  EXPECT_EQ(s_l1s_Gl.BaFreq[1], 72);
  EXPECT_EQ(s_l1s_Gl.BaAgc[1], -180);
  EXPECT_EQ(d.rxlev_n[1], 0);
  EXPECT_EQ(d.nr_meas[1], 0);
  EXPECT_EQ(d.nr_meas[0], 2);
  l1s10_11NeighCellMeas();
  EXPECT_EQ(d.freq_neighb[0], kBa);
  EXPECT_EQ(d.rxlev_n_average[0], -150);
  EXPECT_EQ(d.freq_neighb[1], 72);
  EXPECT_EQ(d.rxlev_n_average[1], 510) << "no measurement yet";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SdcchNcell, FrequencyBurstOrderRunsInFreeFramesInPlaceOfTheMeasurements) {
  struct Case {
    const char* what;
    std::int16_t agc;
    Codes first;  // the order's first frame
  };
  const Case cases[] = {
      {"gain unknown: AGC acquisition first", L1_AGC_NONE, {75, 75, 75, 75, 75}},
      {"gain known", -60, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::uint32_t f = 51 * kMf + 10;
    order(MP_rx_FCH_req, f, c.agc);
    frames_until(f - 1);
    EXPECT_EQ(neighbour_codes(f - 1), Codes{41}) << "the BA carrier measured before the order";
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 1) << "waits for its frame";
    frames_until(f + 20);
    EXPECT_EQ(neighbour_codes(f), c.first);
    for (std::uint32_t k = 1; k < 8; ++k) EXPECT_EQ(neighbour_codes(f + k), Codes{}) << "waiting frame " << k;
    EXPECT_EQ(neighbour_codes(f + 8), (Codes{77, 79})) << "search window with the immediate SCH decode";
    EXPECT_EQ(s_l1s_Gl.neigh_fn, (f + 8) % 42432);
    for (std::uint32_t k = 9; k <= 20; ++k) EXPECT_EQ(neighbour_codes(f + k), Codes{}) << "search frame " << k;
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0);
    EXPECT_EQ(s_l1s_Gl.FCH_search_active, 0) << "closed in the 21st frame";
    EXPECT_EQ(s_l1s_Gl.NbContSearchFch, 11);
    EXPECT_EQ(s_l1s_Gl.FcbToiMax, a_l1s_TabQbFcbToiMax[11]);
    EXPECT_EQ(s_l1s_Lo.ded.fch_frame, 0);
    if (c.agc == L1_AGC_NONE) {
      EXPECT_EQ(s_l1s_Gl.ncell_msg->fchreq.agc_arfcn.agc, -180) << "acquiring (no result came)";
    }
    frames_until(f + 21);
    EXPECT_EQ(neighbour_codes(f + 21), Codes{41}) << "measurements again";
    EXPECT_FALSE(probe_.Reported());
    TearDown();
  }
}

TEST_F(SdcchNcell, SynchronisationBurstOrderTakesItsFreeFrame) {
  const std::uint32_t f = 51 * kMf + 12;
  order(MP_rx_SCH_req, f, -70, 2100);
  frames_until(f);
  EXPECT_EQ(neighbour_codes(f), Codes{81}) << "received instead of the frame's measurement";
  EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0);
  EXPECT_EQ(s_l1s_Gl.neigh_fn, f % 42432);
  EXPECT_EQ(s_l1s_Gl.neigh_qb, 2100);
  EXPECT_EQ(s_l1s_Gl.ncell_SCH_active, 1);
  frame();
  EXPECT_EQ(neighbour_codes(f + 1), Codes{41});
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SdcchNcell, OrderDueInAFrameWithOwnBurstsWaitsAndIsDroppedWhenItsTimeHasPassed) {
  const std::uint32_t f = 51 * kMf + 33;  // the own SDCCH block's second downlink burst
  order(MP_rx_SCH_req, f, -70, 2100);
  frames_until(f);
  EXPECT_EQ(neighbour_codes(f), Codes{41}) << "not received over the own burst";
  EXPECT_EQ(s_l1s_Gl.queue_idx[1], 1) << "still pending in its frame";
  frames_until(f + 3);
  EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0) << "answered as too late and dropped";
  for (const auto& [fn, c] : codes_)
    for (std::uint16_t x : c) EXPECT_NE(x, 81) << fn;
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SdcchNcell, FrequencyBurstOrderIsAbandonedForAPendingModeChange) {
  const std::uint32_t f = 51 * kMf + 10;
  order(MP_rx_FCH_req, f, -60);
  frames_until(f + 7);
  s_l1s_Gl.queue_idx[0] = 1;  // a mode request waits
  frames_until(f + 12);
  for (std::uint32_t k = 0; k <= 12; ++k) {
    for (std::uint16_t x : neighbour_codes(f + k)) EXPECT_NE(x, 77) << k;
  }
  EXPECT_EQ(s_l1s_Lo.ded.fch_frame, 0);
  EXPECT_EQ(s_l1s_Gl.FCH_search_active, 0);
  EXPECT_EQ(neighbour_codes(f + 9), Codes{41}) << "back to the measurements";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SdcchNcell, OrderStepsOverOwnBurstsOrAnotherPrimitiveAreInconsistencies) {
  {
    // Window frames 10-20 of an order at frame 20 fall on the own SDCCH block (32-35).
    ErrorProbe probe;
    const std::uint32_t f = 51 * kMf + 20;
    order(MP_rx_FCH_req, f, -60);
    frames_until(f + 12);
    EXPECT_TRUE(probe.Blocking(0x13030706));
  }
  TearDown();
  SetUp();
  {
    ErrorProbe probe;
    order(MP_rx_BCCH_req, 51 * kMf + 10, -60);
    frames_until(51 * kMf + 1);
    EXPECT_TRUE(probe.Blocking(0x13030700));
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0);
  }
}

}  // namespace
