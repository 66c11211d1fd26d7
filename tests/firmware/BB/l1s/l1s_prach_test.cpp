// PRACH on the PCCCH (GSM 04.60 7.1.2.1.1, 12.14): the coded PRACH control
// parameters (S, TX_INT, MAX_RETRANS, persistence level) and their reserved
// values; the state machine of the channel requests conditioned on the uplink
// state flags: the persistence test (level 15 never sends but each opportunity
// is reported with 0xFFFF), the attempts allowed, the distance to the next
// attempt; and the start of the control acknowledgement's access bursts.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din3def.h"
#include "din1exce.h"
#include "error_probe.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"

namespace {

using l1_rig::body_from;
using l1_rig::kMac;
using l1_rig::Rig;

std::vector<std::pair<std::uint8_t, std::uint32_t>> g_reports;
void record_report(std::uint8_t t, std::uint32_t c) { g_reports.emplace_back(t, c); }

TEST(Prach, CodedParametersTakeTheirTables) {
  ErrorProbe probe;
  g_reports.clear();
  p_din3_ReportHook = record_report;
  // GSM 04.60 12.14: S 0 -> 12, 9 -> 217; TX_INT 0 -> 2, 15 -> 50; MAX_RETRANS 0..3 -> 1, 2, 4, 7 attempts.
  t_prach_param p{0, 0, 0, 4, 0, 5, 0x20, 10};
  l1s13_35EvalPrachParam(&p);
  EXPECT_EQ(s_l1s_Prach.v_l1s_s, 12);
  EXPECT_EQ(s_l1s_Prach.tx_integer, 2);
  EXPECT_EQ(s_l1s_Prach.max_retrans, 1);
  EXPECT_EQ(s_l1s_Prach.persistence_level, 4);
  EXPECT_EQ(s_l1s_Prach.prach_random_size, 5);
  p = {3, 9, 15, 15, 0, 5, 0x20, 10};
  l1s13_35EvalPrachParam(&p);
  EXPECT_EQ(s_l1s_Prach.v_l1s_s, 217);
  EXPECT_EQ(s_l1s_Prach.tx_integer, 50);
  EXPECT_EQ(s_l1s_Prach.max_retrans, 7);
  EXPECT_EQ(s_l1s_Prach.persistence_level, 16) << "level 15: P = 16, never";
  p.persistence_level = 255;
  l1s13_35EvalPrachParam(&p);
  EXPECT_EQ(s_l1s_Prach.persistence_level, 255) << "no PRACH allowed";
  EXPECT_TRUE(g_reports.empty());
  // Reserved values: the nearest entry, reported, never a read past a table.
  p = {4, 12, 16, 20, 0, 40, 0x20, 10};
  l1s13_35EvalPrachParam(&p);
  EXPECT_EQ(s_l1s_Prach.max_retrans, 7);
  EXPECT_EQ(s_l1s_Prach.v_l1s_s, 217);
  EXPECT_EQ(s_l1s_Prach.tx_integer, 50);
  EXPECT_EQ(s_l1s_Prach.persistence_level, 16);
  EXPECT_EQ(s_l1s_Prach.prach_random_size, 31);
  EXPECT_EQ(g_reports.size(), 5u);
  for (const auto& r : g_reports)
    EXPECT_EQ(r, (std::pair<std::uint8_t, std::uint32_t>{DIN_NON_BLOCKING_ERROR, 0x130D2300}));
  p_din3_ReportHook = nullptr;
}

// Runs one PRACH opportunity at interrupt level: the state machine in PRACH_NOW
// meets the uplink-state result `usf` (the conditional burst already sent `delay` frames ago, or none).
struct Prach {
  std::uint8_t persistence = 0, max_retrans = 3, s = 0, tx_int = 0;
};

void setup(Rig& rig, const Prach& c) {
  static Prach s_c;
  s_c = c;
  rig.at_interrupt([] {
    t_prach_param p{s_c.max_retrans, s_c.s, s_c.tx_int, s_c.persistence, 0, 3, 0x10, 10};
    l1s13_35EvalPrachParam(&p);
    s_l1s_Prach.prach_data = 0x10;
    l1s13_6InitPrachTxStateMachine();
    par_RACH = t_dsp_TxRachParam{};
    par_RACH.Freq = l1_rig::kArfcn;
    par_RACH.FreqBand = 2;
    par_RACH.ChannelMode = 4;
  });
  rig.frames(1);
}

// The next opportunity: PRACH_NOW, the block's allocation awaited (the conditional burst), its result matched.
void opportunity(Rig& rig, bool matched = true) {
  static bool s_matched;
  s_matched = matched;
  rig.at_interrupt([] {
    s_l1s_Prach.PRACH_state = PRACH_NOW;
    s_l1s_Prach.USF_state = USF_AWAITED;
    l1s13_5PrachTxStateMachine();
  });
  rig.frames(1);
  rig.at_interrupt([] {
    s_l1s_Prach.USF_state = s_matched ? USF_MATCHED : USF_NOT_MATCHED;
    l1s13_5PrachTxStateMachine();
  });
  rig.frames(1);
}

std::vector<std::uint16_t> aloha52(Rig& rig) {
  std::vector<std::uint16_t> refs;
  for (const auto& m : rig.take(kMac))
    if (m.type == MACPH_PACK_ALOHA_52_IND)
      refs.push_back(body_from<t_l1a_Macph_PackAloha52Ind>(m).PRACH_RandomReference);
  return refs;
}

unsigned access_bursts_on_air() {
  unsigned n = 0;
  for (const auto& b : board::dsp_board().tx_bursts())
    if (b.access) ++n;
  return n;
}

TEST(Prach, PersistenceLevel15NeverSendsButReportsEachOpportunity) {
  Rig rig;
  setup(rig, {15, 3, 0, 0});
  const unsigned before = access_bursts_on_air();
  for (int i = 0; i < 5; ++i) opportunity(rig);
  rig.frames(3);
  EXPECT_EQ(aloha52(rig), (std::vector<std::uint16_t>(5, 0xFFFF)));
  EXPECT_EQ(access_bursts_on_air(), before);
  EXPECT_EQ(s_l1s_Prach.n_attempts, 5);
  rig.take_temperature_requests();
}

TEST(Prach, PersistenceLevel0SendsEveryOpportunityWithItsReference) {
  Rig rig;
  setup(rig, {0, 3, 0, 0});
  const unsigned before = access_bursts_on_air();
  for (int i = 0; i < 3; ++i) opportunity(rig);
  rig.frames(3);
  const auto refs = aloha52(rig);
  ASSERT_EQ(refs.size(), 3u);
  for (std::uint16_t r : refs) {
    EXPECT_GE(r, 0x10);
    EXPECT_LE(r, 0x17) << "three random bits on 0x10";
  }
  EXPECT_EQ(access_bursts_on_air(), before + 3);
  rig.take_temperature_requests();
}

TEST(Prach, MaxRetransZeroAllowsOneAttempt) {
  Rig rig;
  setup(rig, {0, 0, 0, 0});
  opportunity(rig);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  EXPECT_EQ(s_l1s_Prach.n_attempts, 1);
  rig.frames(2);
  EXPECT_EQ(aloha52(rig).size(), 1u);
  rig.take_temperature_requests();
}

TEST(Prach, NextAttemptIsSPlusTxIntMinusTheResultDelay) {
  Rig rig;
  setup(rig, {0, 3, 0, 0});  // S 12, TX_INT 2
  std::set<int> distances;
  for (int i = 0; i < 40; ++i) {
    rig.at_interrupt([] {
      s_l1s_Prach.n_attempts = 0;
      s_l1s_Prach.PRACH_state = PRACH_NOW;
      s_l1s_Prach.USF_state = USF_AWAITED;
      l1s13_5PrachTxStateMachine();  // conditional burst, delay 1
      l1s13_5PrachTxStateMachine();  // delay 2
      s_l1s_Prach.USF_state = USF_MATCHED;
      l1s13_5PrachTxStateMachine();
    });
    rig.frames(1);
    EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_ALIGN);
    EXPECT_EQ(s_l1s_Prach.retry_distance, s_l1s_Prach.remaining_distance);
    distances.insert(s_l1s_Prach.retry_distance);
    aloha52(rig);
  }
  EXPECT_EQ(distances, (std::set<int>{12 - 2, 13 - 2}));
  rig.take_temperature_requests();
}

TEST(Prach, BurstOutsideAPrachBlockIsNoAttemptAndWaitsTheRetryDistance) {
  Rig rig;
  setup(rig, {0, 3, 0, 0});
  rig.at_interrupt([] { s_l1s_Prach.retry_distance = 5; });
  rig.frames(1);
  opportunity(rig, false);
  EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_SOON);
  EXPECT_EQ(s_l1s_Prach.remaining_distance, 5);
  EXPECT_EQ(s_l1s_Prach.n_attempts, 0);
  EXPECT_EQ(s_l1s_Prach.USF_result_delay, 255);
  rig.frames(2);
  EXPECT_TRUE(aloha52(rig).empty());
  rig.take_temperature_requests();
}

TEST(Prach, StateMachineCountsDownOnlyInAwaitedBlocks) {
  Rig rig;
  setup(rig, {0, 3, 0, 0});
  rig.at_interrupt([] {
    EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_SOON);
    EXPECT_EQ(s_l1s_Prach.remaining_distance, 2);
    l1s13_5PrachTxStateMachine();  // no block awaited: no count
    EXPECT_EQ(s_l1s_Prach.remaining_distance, 2);
    s_l1s_Prach.USF_state = USF_AWAITED;
    l1s13_5PrachTxStateMachine();
    l1s13_5PrachTxStateMachine();
    EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_NOW);
  });
  rig.frames(1);
  rig.take_temperature_requests();
}

TEST(Prach, ControlAcknowledgementStartsAtTheTimingAdvance) {
  Rig rig;
  struct Case {
    std::uint8_t ta;
    std::int16_t start;
  };
  for (const Case& c : {Case{63, 1875 - 252}, Case{0, 1875}, Case{255, -1}}) {
    static std::uint8_t s_ta;
    s_ta = c.ta;
    rig.at_interrupt([] {
      static t_pack_mode_ctrl_ack_req r{};
      r.ta = s_ta;
      r.pmax = 5;
      r.tsc = 3;
      r.bsic = 9;
      r.access_burst_type = 1;
      r.freq_alloc.nb_freq = 255;      // on the PCCCH: no channel of its own
      s_l1s_Gprs.pccch_freq_band = 2;  // the PCCCH on GSM 900
      v_l1a_Mode = 5;                  // L1A in packet idle, where it orders the acknowledgement
      l1s13_41PackCtrlAckInit(&r);
    });
    rig.frames(1);
    SCOPED_TRACE(c.ta);
    EXPECT_EQ(s_l1s_Single.Start, c.start);
    EXPECT_EQ(s_l1s_Single.Tsc, 3);
    EXPECT_EQ(par_RACH.Start, 1875);
    EXPECT_EQ(par_RACH.AccessType, 1);
    EXPECT_EQ(par_RACH.Bsic, 9);
    EXPECT_EQ(s_l1s_Prach.persistence_level, 255);
    EXPECT_EQ(s_l1s_Prach.PRACH_state, PRACH_IDLE);
  }
  rig.take(l1_rig::kRr);
  rig.take(kMac);
  rig.take_temperature_requests();
}

}  // namespace
