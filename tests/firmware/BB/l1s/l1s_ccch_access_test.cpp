// Packet access on the CCCH through the booted layer 1: from GSM idle the
// packet access order enters mode 32, takes over the cell's time and sets the
// downlink signalling counter (GSM 05.08: 90 / BS_PA_MFRMS rounded; 360 for
// split paging); access bursts carry the establishment cause with its random
// bits (one-phase access 0x78: 0x78..0x7E, GSM 04.08 table 9.9) and go out on
// the air with the spacing of GSM 04.08 3.3.1.1.2; a serving block entered in
// its middle is neither received nor decoded. Also the uplink single block
// dropped for a neighbour reading (its allocation released, refused to the MAC).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/air.h"
#include "board/dsp.h"
#include "error_probe.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "rtkgener.h"
#include "hw_dspjob.h"

namespace {

using l1_rig::body_from;
using l1_rig::kRr;
using l1_rig::Rig;

struct Order {
  std::uint8_t cause = 0x78, size = 3, max_retrans = 3, tx_integer = 0, type = 1, paging_action = 1;
  std::uint8_t power = 5;
};

// Posts the packet access order for the next frame, as L1A does.
void post_access(Rig& rig, const Order& o) {
  static Order s_o;
  static std::int64_t s_offset = 0;
  s_o = o;
  // Layer 1 awake in every frame; L1S's frame number against the DSP's frame count.
  rig.at_interrupt(l1_rig::layer1_every_frame);
  rig.frames(1);
  rig.take_temperature_requests();
  s_offset = static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
  rig.at_interrupt([] {
    v_l1a_Mode = 5;  // L1A in packet idle, where it orders the packet access
    s_l1s_Lo.idle.paging_action = s_o.paging_action;
    auto* r = static_cast<t_pack_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_CCCH_req));
    ASSERT_NE(r, nullptr);
    // Taken at the next frame interrupt, with the cell's time valid then.
    const std::uint64_t next = board::dsp_board().frame() + 1;
    const std::int64_t fn = static_cast<std::int64_t>(next) + s_offset;
    r->exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
    r->exec_time.qb = 0;
    const std::uint32_t cell_fn = board::Air::frame_number(*board::air_board().cell(l1_rig::kArfcn), next + 1);
    r->gsm_time.fn_mod42432 = static_cast<std::uint16_t>(cell_fn % 42432);
    r->gsm_time.fn_div42432 = static_cast<std::uint16_t>(cell_fn / 42432);
    r->ta_power.power = s_o.power;
    r->access_bursts.type = s_o.type;
    r->access_bursts.bsic = 7;
    r->max_retrans = s_o.max_retrans;
    r->tx_integer = s_o.tx_integer;
    r->estabcause = s_o.cause;
    r->rach_random_size = s_o.size;
    l1a2_16FifoSend(r);
  });
  for (int i = 0; i < 4 && s_l1s_Gl.mode != L1S_MODE_PACK_CCCH_2; ++i) rig.frames(1);
}

std::vector<std::uint8_t> aloha_refs(Rig& rig, unsigned frames) {
  std::vector<std::uint8_t> refs;
  for (unsigned i = 0; i < frames; ++i) {
    rig.frames(1);
    rig.take_temperature_requests();
    for (const auto& m : rig.take(kRr))
      if (m.type == PH_ALOHA_IND) refs.push_back(body_from<Ph_AlohaInd_t>(m).AlohaRef);
  }
  return refs;
}

TEST(PackCcchAccess, DscFromTheGsmPagingGroupAndSplitPaging) {
  struct Case {
    std::uint8_t bs_pa_mfrms, paging_action;
    std::uint16_t dsc;
  };
  // GSM 05.08 5.2: DSC = nearest integer to 90 / BS_PA_MFRMS; split paging on the GPRS cycle: 360.
  for (const Case& c : {Case{2, 1, 45}, Case{4, 1, 23}, Case{7, 1, 13}, Case{9, 1, 10}, Case{4, 0, 360}}) {
    SCOPED_TRACE(c.bs_pa_mfrms);
    Rig rig;
    rig.enter_idle(c.bs_pa_mfrms);
    Order o;
    o.type = 0;
    o.paging_action = c.paging_action;
    post_access(rig, o);
    ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH_2);
    EXPECT_EQ(s_l1s_Gl.dsc, c.dsc);
    EXPECT_EQ(s_l1s_Gl.dsc_act, c.dsc);
    EXPECT_EQ(s_l1s_Lo.idle.Sleep[5], L1S_NEVER) << "no access bursts asked";
    rig.take_temperature_requests();
  }
}

TEST(PackCcchAccess, ChannelRequestValuesFollowTheCauseAndRandomSize) {
  struct Case {
    std::uint8_t cause, size, low, high;
  };
  // One-phase access 0x78 (random 0..6; 0x7F is not a one-phase request); 0x70 with three random bits.
  for (const Case& c : {Case{0x78, 3, 0x78, 0x7E}, Case{0x70, 3, 0x70, 0x77}, Case{0x40, 8, 0x40, 0x40}}) {
    SCOPED_TRACE(c.cause);
    Rig rig;
    rig.enter_idle(2);
    Order o;
    o.cause = c.cause;
    o.size = c.size;
    post_access(rig, o);
    ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH_2);
    // Many bursts: call the access burst directly with bursts left.
    std::set<std::uint8_t> seen;
    for (int k = 0; k < 50; ++k) {
      rig.at_interrupt([] {
        for (int i = 0; i < 3; ++i) {
          s_l1s_Lo.idle.max_retrans = 5;
          l1s14_1PackFullCcchAccessBurst();
        }
      });
      for (std::uint8_t r : aloha_refs(rig, 1)) seen.insert(r);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(*seen.begin(), c.low);
    EXPECT_EQ(*seen.rbegin(), c.high);
    if (c.low != c.high) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.high - c.low + 1));
    }
  }
}

TEST(PackCcchAccess, BurstsReachTheAirAndStopAfterMaxRetransPlusOne) {
  Rig rig;
  rig.enter_idle(2);
  board::dsp_board();
  const std::size_t air_before = board::dsp_board().tx_bursts().size();
  Order o;
  o.max_retrans = 0;  // M = 1: two bursts
  o.tx_integer = 0;   // T = 3, S = 55 on a non-combined CCCH
  post_access(rig, o);
  const auto refs = aloha_refs(rig, 200);
  EXPECT_EQ(refs.size(), 2u);
  unsigned air = 0;
  const auto& tx = board::dsp_board().tx_bursts();
  for (std::size_t i = air_before; i < tx.size(); ++i)
    if (tx[i].access) ++air;
  EXPECT_EQ(air, 2u);
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[5], L1S_NEVER);
  EXPECT_EQ(s_l1s_Lo.idle.MAX_retrans, 0);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH_2) << "the CCCH is read on until L1A decides";
}

TEST(PackCcchAccess, EntryInsideABlockSkipsItAndReadsTheNext) {
  Rig rig;
  rig.enter_idle(2);
  // Enter so that the order executes at t3 7 (inside CCCH block 0, frames 6 to 9).
  rig.at_interrupt(l1_rig::layer1_every_frame);
  for (int i = 0; i < 60 && (s_l1s_Gl.fn + 6) % 51 != 7; ++i) {
    rig.frames(1);
    rig.take_temperature_requests();
  }
  Order o;
  o.type = 0;
  post_access(rig, o);
  ASSERT_EQ(s_l1s_Gl.t3, 7);
  // Entered at burst 1 of block 0, which this frame counted without ordering it.
  EXPECT_EQ(s_l1s_Lo.idle.Burst, 2);
  EXPECT_EQ(burst0_seen, 0);
  // Frames 8 and 9: nothing ordered for block 0; frame 12 starts block 1.
  const std::size_t before = board::dsp_board().handed_over().size();
  rig.frames(5);  // t3 8 .. 12
  rig.take_temperature_requests();
  const auto& h = board::dsp_board().handed_over();
  std::vector<unsigned> receives;  // per frame, receive records of the CMI buffer
  for (std::size_t i = before; i < h.size(); ++i) {
    if (h[i].serial) continue;
    unsigned n = 0;
    const auto& w = h[i].words;
    for (std::size_t k = 0; k + 2 < w.size();) {
      const std::size_t len = w[k] & 0xFF;
      if (len == 0) break;
      if ((w[k] >> 8) == 0x11 && w[k + 2] == HW_DSPJOB_RX_CMI) ++n;
      k += len;
    }
    receives.push_back(n);
  }
  ASSERT_GE(receives.size(), 5u);
  EXPECT_EQ(receives[0], 0u) << "t3 8";
  EXPECT_EQ(receives[1], 0u) << "t3 9";
  EXPECT_EQ(receives[4], 1u) << "t3 12: block 1's first burst";
  rig.take(kRr);
}

TEST(PackCcchAccess, SingleBlockOnANeighbourReadingIsDroppedAndItsAllocationReleased) {
  Rig rig;
  rig.enter_idle(2);
  Order o;
  o.type = 0;
  post_access(rig, o);
  static t_ma_list* s_ma = nullptr;
  rig.at_interrupt([] {
    s_ma = static_cast<t_ma_list*>(RtkGetMemory(sizeof(t_ma_list)));
    ASSERT_NE(s_ma, nullptr);
    s_ma->nb_freq = 1;
    s_ma->arfcn[0] = l1_rig::kArfcn;
    s_l1s_Gprs.ma_list[33] = s_ma;
    s_l1s_Lo.idle.single_idx_ma_list = 33;
    s_l1s_Lo.idle.Sleep[10] = 1;  // the block is due
    s_l1s_Lo.idle.Sleep[8] = 0;   // and a neighbour reading prepares
  });
  rig.frames(2);
  rig.take_temperature_requests();
  EXPECT_EQ(s_l1s_Gprs.ma_list[33], nullptr);
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[10], L1S_NEVER);
  EXPECT_EQ(s_l1s_Single.BurstNumber, 0);
  // L1A refuses the block to the MAC as not sent in time.
  unsigned rej = 0;
  for (const auto& m : rig.take(l1_rig::kMac)) {
    if (m.type != MACPH_PACK_UL_SINGLE_BLOCK_REJ) continue;
    ++rej;
    EXPECT_EQ(body_from<Ph_Cnf_t>(m).Crt, 2);
  }
  EXPECT_EQ(rej, 1u);
  rig.take(kRr);
}

// The uplink single block of a two-phase access (GSM 04.60 7.1.3.2) goes on the single radio block
// the network allocated: its four bursts in the four frames from the TBF starting time on (04.60
// 7.1.3.1; 04.08 10.5.2.38), which is the first frame of a radio block of the 52-multiframe (GSM
// 05.02 6.3.2.2: B0..B11 on frames 0-3, 4-7, 8-11, 13-16, ..., the idle and PTCCH frames 12, 25, 38,
// 51 between). Blocks right after a PTCCH frame (13, 39) and elsewhere, ordered soon (at once) and
// far ahead (held by L1A until shortly before).
TEST(PackCcchAccess, AnUplinkSingleBlockGoesOutOnItsStartingTime) {
  struct Case {
    std::uint8_t fn52;  // the starting time's frame in the 52-multiframe
    unsigned ahead;     // at least this many frames after the request
  };
  const Case cases[] = {{13, 8}, {39, 8}, {0, 8}, {17, 8}, {39, 30}, {4, 30}};
  const std::set<std::uint32_t> block_starts{0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
  Rig rig;
  rig.enter_idle(2);
  Order o;
  o.type = 0;  // no access bursts: the block's are the only bursts sent
  post_access(rig, o);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH_2);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "block at " << int{c.fn52} << ", " << c.ahead << " ahead");
    // The cell's frame the next frame interrupt works for.
    std::uint32_t start = static_cast<std::uint32_t>(s_l1s_Gl.fn) + c.ahead;
    while (start % 52 != c.fn52) ++start;
    ASSERT_TRUE(block_starts.count(start % 52));
    t_l1a_Macph_PackUlSingleBlockReq r{};
    r.StartTime = static_cast<std::uint16_t>(start % 42432);
    r.TimeSlot = 2;
    r.Tsc = 3;
    r.PMAX = 5;
    r.Data[0] = 0x40;
    r.FreqAlloc.FreqBand = 1;  // GSM 900: the serving carrier, no hopping
    r.FreqAlloc.NbFreq = 1;
    r.FreqAlloc.MA[0] = l1_rig::kArfcn;
    const std::size_t before = board::dsp_board().tx_bursts().size();
    rig.primitive(l1_rig::kMac, MACPH_PACK_UL_SINGLE_BLOCK_REQ, l1_rig::body_of(r));
    unsigned cnf = 0;
    for (unsigned i = 0; i < c.ahead + 60 && cnf == 0; ++i) {
      rig.frames(1);
      rig.take_temperature_requests();
      for (const auto& m : rig.take(l1_rig::kMac)) {
        EXPECT_EQ(m.type, MACPH_PACK_UL_SINGLE_BLOCK_CNF);
        if (m.type == MACPH_PACK_UL_SINGLE_BLOCK_CNF) ++cnf;
      }
    }
    EXPECT_EQ(cnf, 1u) << "the block confirmed as sent";
    const auto& tx = board::dsp_board().tx_bursts();
    std::vector<std::uint32_t> fns;
    for (std::size_t i = before; i < tx.size(); ++i) {
      if (tx[i].access) continue;
      EXPECT_EQ(tx[i].arfcn, l1_rig::kArfcn);
      EXPECT_EQ(tx[i].ts, 2);
      EXPECT_EQ(tx[i].burst, fns.size());
      fns.push_back(tx[i].fn);
    }
    ASSERT_EQ(fns.size(), 4u);
    EXPECT_EQ(fns[0], start) << "the first burst on the starting time";
    EXPECT_TRUE(block_starts.count(fns[0] % 52)) << fns[0] % 52;
    for (std::size_t k = 1; k < fns.size(); ++k) EXPECT_EQ(fns[k], fns[0] + k) << "burst " << k;
  }
  rig.take(kRr);
}

}  // namespace
