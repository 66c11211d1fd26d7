// Neighbour synchronisation on the booted handset, with a test-side L1S that
// answers the neighbour orders: the order of the cells, the retries on a
// traffic channel, the re-confirmation counters, and PH_MULTI_CTX_REQ entries
// that contradict the contexts (refused one by one, never a restart).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

using l1_rig::body_of;
using l1_rig::mp_body;

using l1_rig::kRr;
using l1_rig::Rig;
using B = std::vector<std::uint8_t>;

struct Order {
  t_OperationType op = 0;
  std::uint8_t id = 0;
  std::uint16_t arfcn = 0, frame = 0, repetitions = 0;
  s16 agc = 0;
};

// The test-side L1S: the neighbour order L1A posted last.
class FakeL1s {
 public:
  explicit FakeL1s(Rig& rig) : rig_(rig) {}
  // Runs frames until a new neighbour order is posted (none: op 0).
  Order next(unsigned frames = 8) {
    for (unsigned i = 0; i < frames; ++i) {
      rig_.frames(1);
      const auto* h = reinterpret_cast<const t_l1s_Header*>(a_l1s_BufNcell);
      const t_OperationType op = h->s_FsmHeader.v_OperationType;
      if (op != MP_rx_FCH_req && op != MP_rx_SCH_req && op != MP_rx_BCCH_req && op != MP_freq_est_req) continue;
      if (s_l1s_Fifo[L1_QUEUE_NCELL].count == 0 && h->v_message_id == last_) continue;
      if (h->v_message_id == last_) continue;
      last_ = h->v_message_id;
      withdraw();
      const auto* r = reinterpret_cast<const t_rx_FCH_req*>(a_l1s_BufNcell);
      Order o;
      o.op = op;
      o.id = h->v_message_id;
      o.arfcn = r->agc_arfcn.arfcn;
      o.agc = r->agc_arfcn.agc;
      o.frame = r->exec_time.tdma_frame;
      o.repetitions = (op == MP_rx_FCH_req || op == MP_rx_SCH_req) ? r->repetitions : 0;
      return o;
    }
    return {};
  }
  void error(const Order& o, std::uint16_t e) {
    t_error_ind m{};
    head(m.s_MsgHeader, o);
    m.exec_time.tdma_frame = o.frame;
    m.error = e;
    rig_.from_l1s(MP_error_ind, mp_body(m));
  }
  void sch(const Order& o, std::uint8_t bsic) {
    t_SCH_cnf m{};
    head(m.s_MsgHeader, o);
    m.exec_time.tdma_frame = o.frame;
    m.exec_time.qb = 100;
    m.data.bsic = bsic;
    m.power = L1_AGC_NONE;
    rig_.from_l1s(MP_rx_SCH_cnf, mp_body(m));
  }
  void bcch(const Order& o) {
    t_rx_BCCH_ind m{};
    head(m.s_MsgHeader, o);
    m.exec_time.tdma_frame = o.frame;
    rig_.from_l1s(MP_rx_BCCH_cnf, mp_body(m));
  }
  void meas(std::uint16_t op, std::uint16_t frame) {
    t_default m{};
    m.s_MsgHeader.v_message_id = 255;
    m.exec_time.tdma_frame = frame;
    B b = mp_body(m);
    b.resize(sizeof(t_SACCH_ind) > sizeof(t_meas_ind) ? sizeof(t_SACCH_ind) : sizeof(t_meas_ind));
    rig_.from_l1s(op, b);
  }

 private:
  // The order is this test-side L1S's to answer. In idle the real L1S takes a
  // neighbour order into its schedule in the frame it arrives, and starts it
  // there when it is due at once: it forgets it again here (a started step's
  // results are ignored, a running frequency-burst search is stopped).
  static void withdraw() {
    s_l1s_Fifo[L1_QUEUE_NCELL].count = 0;
    s_l1s_Gl.queue_idx[1] = 0;
    t_IDLE_local& idle = s_l1s_Lo.idle;
    if (s_l1s_Gl.mode != L1S_MODE_IDLE || idle.Sleep[3] == L1S_NEVER) return;
    const bool started = s_l1s_Gl.SleepCounter <= 0 && idle.Action >= 41 && idle.Action <= 57;
    if (started && s_l1s_Gl.FCH_search_active) {
      l1s8_12StopDspFchSearch();  // the sequencer's stop step ends it in the next frame
      return;
    }
    idle.Sleep[3] = L1S_NEVER;
    if (s_l1s_Gl.SleepCounter > 0) {
      l1s1_0IdleBuildMinSleepTime();  // asleep: the schedule without it
      return;
    }
    if (!started) return;  // a serving block is being read: its end rebuilds the schedule
    // Ended as the sequencer ends a neighbour step, in the frame it was played.
    l1s8_13SelectIgnDspRead(75, 87);
    s_l1s_Gl.ncell_SCH_active = 0;
    s_l1s_Gl.ncell_BCCH_active = 0;
    idle.Burst = 0;
    l1s1_0IdleBuildMinSleepTime();
  }
  static void head(t_l1s_Header& h, const Order& o) {
    h.v_queue_id = L1_QUEUE_NCELL;
    h.v_message_id = o.id;
  }
  Rig& rig_;
  int last_ = -1;
};

B MultiCtx(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> entries, bool fresh = true) {
  Ph_MultiCtxReq_t r{};
  r.NewCtx = fresh ? 1 : 0;
  for (auto& e : entries) r.CtxInfo[r.NbOfCtx++] = {e.first, e.second};
  return body_of(r);
}

std::vector<std::uint16_t> SyncErrorArfcns(Rig& rig) {
  std::vector<std::uint16_t> out;
  for (auto& m : rig.take(kRr)) {
    if (m.type != PH_SYNC_ERROR_IND) continue;
    Ph_SyncErrorInd_t s{};
    std::memcpy(&s, m.full.data(), sizeof s);
    out.push_back(s.Arfcn);
  }
  return out;
}

TEST(L1aNcell, FailedCellIsTriedAgainAfterTheOthers) {
  Rig rig;
  rig.enter_idle();
  FakeL1s l1s(rig);
  rig.primitive(kRr, PH_MULTI_CTX_REQ, MultiCtx({{10, 1}, {20, 1}, {30, 1}}));
  Order o = l1s.next();
  ASSERT_EQ(o.op, MP_rx_FCH_req);
  EXPECT_EQ(o.arfcn, 10);
  l1s.error(o, 7);  // no FCH found
  o = l1s.next();
  ASSERT_EQ(o.op, MP_rx_FCH_req);
  EXPECT_EQ(o.arfcn, 20);
  l1s.error(o, 7);  // no FCH found
  o = l1s.next();
  EXPECT_EQ(o.arfcn, 30);
  l1s.error(o, 7);  // no FCH found
  o = l1s.next();
  EXPECT_EQ(o.arfcn, 10) << "the first failed cell comes back after the others";
  EXPECT_EQ(SyncErrorArfcns(rig), (std::vector<std::uint16_t>{10, 20, 30}));
}

TEST(L1aNcell, FchSearchOnATrafficChannelIsRetriedElevenTimes) {
  Rig rig;
  static t_l1a_CtxMain main{};
  main.ChanType = 1;
  main.TimeSlotNumber = 2;
  p_l1a_MainCtx = &main;
  v_l1a_Mode = 4;
  rig.enter_dedicated(1, 2);  // TCH/F on timeslot 2
  FakeL1s l1s(rig);
  rig.primitive(kRr, PH_MULTI_CTX_REQ, MultiCtx({{10, 1}, {20, 1}}));
  for (int attempt = 0; attempt < 12; ++attempt) {
    Order o = l1s.next();
    ASSERT_EQ(o.op, MP_rx_FCH_req) << attempt;
    EXPECT_EQ(o.arfcn, 10) << attempt;
    EXPECT_EQ(o.repetitions, 1) << attempt;
    EXPECT_TRUE(SyncErrorArfcns(rig).empty()) << attempt;
    l1s.error(o, 7);
  }
  Order o = l1s.next();
  EXPECT_EQ(o.arfcn, 20) << "after the twelfth failure the next cell starts";
  EXPECT_EQ(SyncErrorArfcns(rig), (std::vector<std::uint16_t>{10}));
  p_l1a_MainCtx = nullptr;
}

// Synchronises the one neighbour and reads its BCCH until it rests.
t_l1a_CtxCell* Synchronise(Rig& rig, FakeL1s& l1s, std::uint16_t arfcn) {
  rig.primitive(kRr, PH_MULTI_CTX_REQ, MultiCtx({{arfcn, 1}}));
  Order o = l1s.next();
  EXPECT_EQ(o.op, MP_rx_FCH_req);
  l1s.sch(o, 0x2A);  // the search ends with the cell's SCH
  for (int i = 0; i < 10; ++i) {
    o = l1s.next();
    if (o.op == 0) break;
    EXPECT_EQ(o.op, MP_rx_BCCH_req);
    l1s.bcch(o);
  }
  rig.take(kRr);
  for (std::uint8_t i = 0; i < s_l1a_SyncCellList.Count; ++i)
    if (s_l1a_SyncCellList.Cell[i]->BcchFreq == arfcn) return s_l1a_SyncCellList.Cell[i];
  return nullptr;
}

// The primitives L1A sent RR since the last look.
std::vector<std::uint16_t> IdleReportsThenBsic(Rig& rig) { return rig.types_sent_to(kRr); }

TEST(L1aNcell, IdleReconfirmationAfterSixReportsAndFullResyncAtTheTenthExpiry) {
  Rig rig;
  rig.enter_idle();
  FakeL1s l1s(rig);
  t_l1a_CtxCell* c = Synchronise(rig, l1s, 40);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->Near, nullptr);
  EXPECT_EQ(c->Near->Sync.State, L1A_ST_SYNCED);
  EXPECT_EQ(c->Near->Time.CmptSleepTime1, 60);
  EXPECT_EQ(c->Near->Time.CmptSleepTime2, 30);
  std::uint16_t frame = v_l1a_RefTime;
  for (int expiry = 1; expiry <= 10; ++expiry) {
    for (int report = 1; report <= 6; ++report) {
      frame = static_cast<std::uint16_t>(frame + 51);
      l1s.meas(MP_meas_ind, frame);
      rig.frames(1);
      if (report < 6) {
        ASSERT_EQ(c->Near->OrderList.activity, L1A_ACT_NOTHING) << expiry << " " << report;
      }
    }
    EXPECT_EQ(c->Near->Time.CmptSleepTime2, 30 - 3 * expiry);
    EXPECT_EQ(c->Near->Sync.State, expiry < 10 ? L1A_ST_BSIC_RECNF : L1A_ST_RESYNC) << expiry;
    Order o = l1s.next();
    ASSERT_EQ(o.op, MP_rx_SCH_req) << expiry;
    EXPECT_EQ(o.repetitions, 1);
    EXPECT_EQ(o.agc, L1_AGC_NONE);
    if (expiry == 10) {
      EXPECT_EQ(IdleReportsThenBsic(rig), std::vector<std::uint16_t>(6, PH_IDLE_MEASURE_IND));
      break;
    }
    l1s.sch(o, 0x2A);
    rig.frames(1);
    EXPECT_EQ(c->Near->Time.CmptSleepTime1, 60);
    EXPECT_EQ(c->Near->OrderList.activity, L1A_ACT_NOTHING);
    // Each idle report went on to RR, then the re-confirmation's BSIC.
    std::vector<std::uint16_t> expected(6, PH_IDLE_MEASURE_IND);
    expected.push_back(PH_BSIC_IND);
    EXPECT_EQ(IdleReportsThenBsic(rig), expected);
    frame = o.frame;
  }
}

TEST(L1aNcell, DedicatedReconfirmationAfterTwentySacchReportsStaysABsicCheck) {
  Rig rig;
  rig.enter_idle();
  FakeL1s l1s(rig);
  t_l1a_CtxCell* c = Synchronise(rig, l1s, 40);
  ASSERT_NE(c, nullptr);
  static t_l1a_CtxMain main{};
  main.ChanType = 8;
  p_l1a_MainCtx = &main;
  v_l1a_Mode = 4;
  rig.enter_dedicated(8, 0);         // SDCCH/8
  c->Near->Time.CmptSleepTime2 = 3;  // the next expiry empties the second counter
  std::uint16_t frame = v_l1a_RefTime;
  for (int report = 1; report <= 20; ++report) {
    frame = static_cast<std::uint16_t>(frame + 102);
    l1s.meas(MP_rx_SACCH_ind, frame);
    rig.frames(1);
    if (report < 20) {
      ASSERT_EQ(c->Near->OrderList.activity, L1A_ACT_NOTHING) << report;
    }
  }
  EXPECT_EQ(c->Near->Time.CmptSleepTime2, 0);
  EXPECT_EQ(c->Near->Sync.State, L1A_ST_BSIC_RECNF) << "no full re-synchronisation on a dedicated channel";
  rig.take(kRr);
  // Each report's SACCH block goes to LAPDm.
  rig.take(l1_rig::kLapdm);
  p_l1a_MainCtx = nullptr;
}

struct RefusedCase {
  const char* name;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> entries;
  std::uint32_t code;
};

TEST(L1aNcell, ContradictingEntriesAreRefusedOneByOne) {
  const RefusedCase cases[] = {
      {"near twice", {{10, 1}, {10, 1}}, 0x1B020501},
      {"near of a measured carrier", {{10, 2}, {10, 1}}, 0x1B020502},
      {"near-to-far of an unknown carrier", {{10, 4}}, 0x1B020700},
      {"deletion of an unknown carrier", {{10, 5}}, 0x1B020800},
  };
  for (const RefusedCase& rc : cases) {
    Rig rig;
    rig.enter_idle();
    std::vector<std::pair<std::uint16_t, std::uint8_t>> e = rc.entries;
    e.push_back({77, 2});  // a later entry still applies
    Ph_MultiCtxReq_t r{};
    r.NewCtx = 1;
    for (auto& x : e) r.CtxInfo[r.NbOfCtx++] = {x.first, x.second};
    rig.primitive(kRr, PH_MULTI_CTX_REQ, body_of(r));
    rig.frames(3);
    EXPECT_TRUE(rig.has_report(rc.code)) << rc.name;
    EXPECT_NE(l1a2_34FindCellInBaArray(77), 255) << rc.name;
    rig.take(kRr);
  }
}

TEST(L1aNcell, ListOfMoreThan33CarriersRefusesTheCarriersBeyondIt) {
  Rig rig;
  rig.enter_idle();
  Ph_MultiCtxReq_t r{};
  r.NewCtx = 1;
  for (std::uint16_t a = 1; a <= 35; ++a) r.CtxInfo[r.NbOfCtx++] = {a, 2};
  rig.primitive(kRr, PH_MULTI_CTX_REQ, body_of(r));
  rig.frames(3);
  EXPECT_EQ(rig.count_report(0x1B011D00), 2u);
  EXPECT_NE(l1a2_34FindCellInBaArray(33), 255);
  EXPECT_EQ(l1a2_34FindCellInBaArray(34), 255);
  EXPECT_EQ(l1a2_34FindCellInBaArray(35), 255);
  rig.take(kRr);
}

TEST(L1aNcell, FullBaArrayRefusesACarrierOfALaterList) {
  Rig rig;
  rig.enter_idle();
  Ph_MultiCtxReq_t r{};
  r.NewCtx = 1;
  for (std::uint16_t a = 1; a <= 33; ++a) r.CtxInfo[r.NbOfCtx++] = {a, 2};
  rig.primitive(kRr, PH_MULTI_CTX_REQ, body_of(r));
  rig.frames(3);
  EXPECT_FALSE(rig.has_report(0x1B022300));
  Ph_MultiCtxReq_t more{};
  more.NbOfCtx = 1;
  more.CtxInfo[0] = {200, 1};
  rig.primitive(kRr, PH_MULTI_CTX_REQ, body_of(more));
  rig.frames(3);
  EXPECT_TRUE(rig.has_report(0x1B022300));
  EXPECT_EQ(l1a2_34FindCellInBaArray(200), 255);
  EXPECT_EQ(s_l1a_WaitSyncCellList.Count, 0);
  rig.take(kRr);
}

TEST(L1aNcell, IgnoredErrorLeavesTheCellAtL1s) {
  Rig rig;
  static t_l1a_CtxMain main{};
  main.ChanType = 8;  // on an SDCCH/8
  p_l1a_MainCtx = &main;
  v_l1a_Mode = 4;
  rig.enter_dedicated(8, 0);
  FakeL1s l1s(rig);
  rig.primitive(kRr, PH_MULTI_CTX_REQ, MultiCtx({{10, 1}, {20, 1}}));
  Order o = l1s.next();
  ASSERT_EQ(o.arfcn, 10);
  l1s.error(o, 12);
  EXPECT_EQ(l1s.next().op, 0) << "no new order while the first one is still at L1S";
  ASSERT_NE(p_l1a_UserOfL1s, nullptr);
  EXPECT_EQ(p_l1a_UserOfL1s->BcchFreq, 10);
  l1s.error(o, 7);
  EXPECT_EQ(l1s.next().arfcn, 20);
  EXPECT_EQ(SyncErrorArfcns(rig), (std::vector<std::uint16_t>{10}));
  p_l1a_MainCtx = nullptr;
}

}  // namespace
