// Random access on the CCCH through the booted layer 1: RR's PH_FULL_CCCH_REQ
// crosses L1A and the mode queue, L1S sends access bursts with the spacing of
// GSM 04.08 3.3.1.1.2 (first burst within max(T, 8) RACH slots, then S + 1 to
// S + T slots apart, M + 1 bursts), each reported to RR as PH_ALOHA_IND while
// the CCCH is read. On a combined CCCH only the uplink frames the SDCCH/4 and
// SACCH/4 leave free are RACH slots (GSM 05.02 clause 7 table 5). Also the
// 8-bit random generator of the access spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;
using l1_rig::kArfcn;
using l1_rig::kRr;
using l1_rig::Rig;

// GSM 04.08 table 3.1 (T by Tx-integer) and 3.2 (S by Tx-integer, non-combined / combined CCCH).
constexpr unsigned kT[16] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 25, 32, 50};
constexpr unsigned kSNonCombined[16] = {55, 76, 109, 163, 217, 55, 76, 109, 163, 217, 55, 76, 109, 163, 217, 55};
constexpr unsigned kSCombined[16] = {41, 52, 58, 86, 115, 41, 52, 58, 86, 115, 41, 52, 58, 86, 115, 41};
constexpr unsigned kM[4] = {1, 2, 4, 7};

// A RACH slot of timeslot 0 on a combined CCCH (combination V): uplink frames
// not used by SDCCH/4 and SACCH/C4 (GSM 05.02 clause 7 table 5).
bool combined_rach_slot(std::uint32_t fn) {
  const unsigned t3 = fn % 51;
  return t3 == 4 || t3 == 5 || (t3 >= 14 && t3 <= 36) || t3 == 45 || t3 == 46;
}

void camp(Rig& rig, bool combined) {
  rig.synchronise();
  Ph_IdleReq_t r{};
  r.Arfcn = kArfcn;
  r.NoMulti51Pch = 1;
  r.IdxBlocPch = 0;
  r.BsAgBlkRes = 1;
  r.CchCnfGrp = combined ? 0x20 : 0;
  r.BsPaMfrms = 2;
  r.SysinfoToDecode = 0x9F;
  rig.primitive(kRr, PH_IDLE_REQ, body_of(r));
  rig.frames(4);
  EXPECT_EQ(rig.take_temperature_requests(), 1u);
  rig.at_interrupt([] { p_l1a_MainCell->Near->Time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / L1_FN_MOD); });
  rig.frames(1);
}

struct Access {
  std::uint32_t start = 0;            // execution frame of the access order
  std::vector<std::uint32_t> frames;  // PH_ALOHA_IND frame numbers
  std::vector<std::uint8_t> refs;     // their references
  unsigned air_bursts = 0;            // access bursts the DSP sent on the air
};

std::uint32_t order_frame() {
  const auto* o = reinterpret_cast<const t_mode_CCCH_req*>(a_l1s_BufMode);
  return o->gsm_time.fn_mod42432 + 42432u * o->gsm_time.fn_div42432;
}

void request(Rig& rig, std::uint8_t max_retrans, std::uint8_t tx_integer, std::uint8_t cause, std::uint8_t size,
             bool combined) {
  Ph_FullCcchReq_t r{};
  r.CchCnfGrp = combined ? 0x20 : 0;
  r.RachPw = 5;
  r.RachParam = static_cast<std::uint8_t>((max_retrans << 6) | (tx_integer << 2));
  r.EstabCause = cause;
  r.RandSize = size;
  r.SendRach = 1;
  rig.primitive(kRr, PH_FULL_CCCH_REQ, body_of(r));
}

// Runs `n` frames and collects what RR got (access reports; CCCH blocks are looked at and dropped).
void collect(Rig& rig, unsigned n, Access& a) {
  for (unsigned i = 0; i < n; ++i) {
    rig.frames(1);
    rig.take_temperature_requests();
    for (const auto& m : rig.take(kRr)) {
      if (m.type != PH_ALOHA_IND) continue;
      const auto al = body_from<Ph_AlohaInd_t>(m);
      a.frames.push_back(al.FrameNumber);
      a.refs.push_back(al.AlohaRef);
    }
  }
  a.air_bursts = 0;
  for (const auto& b : board::dsp_board().tx_bursts())
    if (b.access) ++a.air_bursts;
}

// Number of RACH slots in (from, to].
unsigned slots_between(std::uint32_t from, std::uint32_t to, bool combined) {
  unsigned n = 0;
  for (std::uint32_t f = from + 1; f <= to; ++f)
    if (!combined || combined_rach_slot(f)) ++n;
  return n;
}

struct SpacingCase {
  const char* name;
  std::uint8_t tx_integer;
  std::uint8_t max_retrans;
  bool combined;
};

class RachSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(RachSpacing, BurstsFollowTheTxIntegerAndSpread) {
  const SpacingCase& c = GetParam();
  Rig rig;
  camp(rig, c.combined);
  request(rig, c.max_retrans, c.tx_integer, 0xE0, 5, c.combined);
  rig.frames(2);
  Access a;
  a.start = order_frame();
  const unsigned T = kT[c.tx_integer];
  const unsigned S = c.combined ? kSCombined[c.tx_integer] : kSNonCombined[c.tx_integer];
  const unsigned M = kM[c.max_retrans];
  collect(rig, (M + 1) * (S + T + 2) * (c.combined ? 2 : 1) + 120, a);
  ASSERT_EQ(a.frames.size(), M + 1u) << "M + 1 bursts, then none";
  EXPECT_EQ(a.air_bursts, M + 1u) << "each report is a burst on the air";
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_ACCESS) << "the CCCH is still read after the last burst";
  // The first burst lies in the first to max(T, 8)-th RACH slot from the execution frame on.
  const unsigned first = slots_between(a.start - 1, a.frames[0], c.combined);
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, std::max(T, 8u));
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    if (c.combined) {
      EXPECT_TRUE(combined_rach_slot(a.frames[i])) << "burst " << i << " at t3 " << a.frames[i] % 51;
    }
    EXPECT_EQ(a.refs[i] & 0xE0, 0xE0) << "the establishment cause stays in the top bits";
    if (i == 0) continue;
    const unsigned d = slots_between(a.frames[i - 1], a.frames[i], c.combined);
    EXPECT_GE(d, S + 1) << "burst " << i;
    EXPECT_LE(d, S + T) << "burst " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RachSpacing,
                         ::testing::Values(SpacingCase{"T3_M0", 0, 0, false}, SpacingCase{"T3_M3", 0, 3, false},
                                           SpacingCase{"T7_M1", 4, 1, false}, SpacingCase{"T12_M2", 9, 2, false},
                                           SpacingCase{"T50_M1", 15, 1, false},
                                           SpacingCase{"Combined_T3_M1", 0, 1, true},
                                           SpacingCase{"Combined_T11_M2", 8, 2, true}),
                         [](const ::testing::TestParamInfo<SpacingCase>& i) { return std::string(i.param.name); });

TEST(Rach, RepeatedOrderCountsTheBurstsAlreadySent) {
  Rig rig;
  camp(rig, false);
  request(rig, 1, 0, 0xE0, 5, false);  // M = 2: three bursts in all
  Access a;
  for (int i = 0; i < 20 && a.frames.empty(); ++i) collect(rig, 1, a);
  ASSERT_EQ(a.frames.size(), 1u);
  // A new order of the same access (other parameters): the burst sent counts.
  request(rig, 1, 0, 0xE0, 5, false);
  collect(rig, 400, a);
  EXPECT_EQ(a.frames.size(), 3u);
}

TEST(Rach, StopEndsTheBursts) {
  Rig rig;
  camp(rig, false);
  request(rig, 3, 0, 0xE0, 5, false);  // eight bursts allowed
  Access a;
  for (int i = 0; i < 20 && a.frames.empty(); ++i) collect(rig, 1, a);
  ASSERT_EQ(a.frames.size(), 1u);
  rig.primitive(kRr, PH_STOP_RACH_REQ, {});
  collect(rig, 300, a);
  EXPECT_EQ(a.frames.size(), 1u) << "no burst after the stop";
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[5], L1S_NEVER);
}

TEST(Rach, RandomReferenceKeepsTheCauseBits) {
  Rig rig;
  camp(rig, false);
  request(rig, 3, 0, 0x00, 8, false);  // a random part of 8 bits: 0 .. 255
  Access a;
  collect(rig, 8 * 62, a);
  ASSERT_EQ(a.frames.size(), 8u);
  std::set<std::uint8_t> refs(a.refs.begin(), a.refs.end());
  EXPECT_GT(refs.size(), 1u) << "a random part of 8 bits is not always 0";
}

// Three neighbours on the air at distinct levels in the BA list: once the access has ended (no
// burst pending), the all-CCCH sequencer measures two of them in frames 6 to 8 of each multiframe.
// The list wraps after its last carrier; each sample lands on the carrier it was taken on, so the
// idle report gives every neighbour its own level (RXLEV = dBm + 110, GSM 05.08 8.1.4).
TEST(Rach, BaMeasurementsAfterTheAccessLandOnTheirCarriers) {
  Rig rig;
  const std::pair<std::uint16_t, std::int16_t> neighbours[] = {{20, -60}, {30, -80}, {40, -95}};
  for (const auto& [arfcn, dbm] : neighbours) {
    board::AirCell c;
    c.arfcn = arfcn;
    c.bsic = 9;
    c.level_dbm = dbm;
    ASSERT_TRUE(board::air_board().add_cell(c));
  }
  camp(rig, false);
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    auto* r = static_cast<t_new_ba_req*>(l1a2_17FifoAlloc(MP_new_BA_req));
    for (u16& f : r->ba) f = 0xFFFF;
    r->ba[0] = 20;
    r->ba[1] = 30;
    r->ba[2] = 40;
    r->ba_len = 3;
    l1a2_16FifoSend(r);
  });
  request(rig, 0, 0, 0xE0, 5, false);  // two bursts
  Access a;
  for (int i = 0; i < 200 && a.frames.empty(); ++i) collect(rig, 1, a);
  ASSERT_EQ(a.frames.size(), 1u);
  rig.primitive(kRr, PH_STOP_RACH_REQ, {});
  // Two report periods (1,071 frames each) with BA measurements in every multiframe.
  std::vector<Ph_IdleMeasInd_t> reports;
  for (unsigned i = 0; i < 3 * 1071; ++i) {
    rig.frames(1);
    rig.take_temperature_requests();
    for (const auto& m : rig.take(kRr))
      if (m.type == PH_IDLE_MEASURE_IND) reports.push_back(body_from<Ph_IdleMeasInd_t>(m));
  }
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_ACCESS);
  ASSERT_GE(reports.size(), 2u);
  const Ph_IdleMeasInd_t& last = reports.back();
  ASSERT_EQ(last.NbMeas, 3);
  for (const auto& [arfcn, dbm] : neighbours) {
    bool found = false;
    for (u8 k = 0; k < last.NbMeas; ++k) {
      if (last.Meas[k].Arfcn != arfcn) continue;
      found = true;
      EXPECT_NEAR(last.Meas[k].RxLev, dbm + 110, 3) << "ARFCN " << arfcn;
    }
    EXPECT_TRUE(found) << "ARFCN " << arfcn;
  }
}

// ---- The generator --------------------------------------------------------------------------------

// x^8 + x^4 + x^3 + x^2 + 1 is primitive: from any non-zero state the Galois
// register runs through all 255 non-zero states before it repeats.
TEST(RachRandom, FullRangeRunsThroughEveryNonZeroState) {
  v_l1s_RandInit = 0x37;
  v_l1s_SeqRand = 0;
  std::set<unsigned> seen;
  for (int i = 0; i < 255; ++i) seen.insert(l1s2_8GenRandom(256));
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(seen.count(0), 0u);
}

TEST(RachRandom, SeedZeroIsReplaced) {
  v_l1s_RandInit = 0;
  v_l1s_SeqRand = 0;
  std::set<unsigned> seen;
  for (int i = 0; i < 255; ++i) seen.insert(l1s2_8GenRandom(8));
  EXPECT_EQ(seen, (std::set<unsigned>{0, 1, 2, 3, 4, 5, 6, 7})) << "a zero seed would give 0 for ever";
}

TEST(RachRandom, ValuesStayBelowTheRange) {
  v_l1s_RandInit = 0xA1;
  v_l1s_SeqRand = 0;
  v_l1s_SeqRandExtra = 0;
  for (unsigned range : {1u, 3u, 8u, 50u, 217u}) {
    for (int i = 0; i < 300; ++i) {
      EXPECT_LT(l1s2_8GenRandom(static_cast<u16>(range)), range);
      EXPECT_LT(l1s2_9GenRandomExtra(static_cast<u16>(range)), range);
    }
  }
}

// One step by hand: state 0x80 shifts out a 1, so 0x00 ^ 0x1D; 0x1D then
// doubles to 0x3A. The value is (range x state) >> 8.
TEST(RachRandom, GaloisStepAndScaling) {
  v_l1s_SeqRand = 0x80;
  EXPECT_EQ(l1s2_8GenRandom(256), 0x1D);
  EXPECT_EQ(l1s2_8GenRandom(256), 0x3A);
  EXPECT_EQ(l1s2_8GenRandom(8), (8u * 0x74u) >> 8);
}

}  // namespace
