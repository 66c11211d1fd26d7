// L1A's idle, access and broadcast handlers, through the GSM dispatch of the
// layer-1 task on the real kernel: a driver task plays L1A (nothing takes the
// orders, so the doorbell of the mode queue counts what was posted), a
// higher-priority task stands in for RR and records what it receives.
// Expected values come from GSM 05.02 (CCCH timeslots, BCCH TC, paging blocks
// through libosmogsm's paging-group computation), GSM 05.08 (RXLEV) and GSM
// 04.08 (RACH control parameters).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include "kernel_harness.h"
#include "task_rig.h"
#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_report.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

// The ARFCN held as the serving cell throughout these tests. Neighbours use other numbers (80,
// 81), so a result carrying 62 can be told from one that carries a neighbour's.
constexpr std::uint16_t kServing = 62;
constexpr std::uint8_t kBsic = 0x2D;  // NCC 5, BCC 5

using Got = task_rig::Received;
// What the stand-in for RR received in the run.
std::vector<Got>& g_Got = task_rig::received();

// Runs the body inside a task on the kernel and records what is sent to PROCESS_RR, the one
// process named in the list. The tests read those messages back through g_Got, so a message to
// another process would not show there.
void RunInTask(std::function<void()> body) { task_rig::run_in_task({.recorded = {PROCESS_RR}}, std::move(body)); }

// L1A camped or synchronised on the serving cell: the cell (with its timing
// against the reference time) in the synchronised list, a fresh main context.
struct Serving {
  // Stored straight into v_l1a_Mode, without passing through a request and its confirmation.
  std::uint8_t mode = 2;
  std::uint16_t ref_time = 1000;
  // The cell's frame offset against the reference time. With ref_time 5000 and fn_mod 300 the
  // cell's GSM frame is 5300; fn_div counts the whole stretches of 42432 frames.
  std::uint16_t fn_mod = 0, fn_div = 0;
  // The cell's offset within the frame in quarter bits. A frame has 5000 and a timeslot 625;
  // negative values occur and are brought into range by a frame carry.
  s16 qb = 0;
};
// Starts L1S and L1A afresh and returns the serving cell's context. The case's values are written
// after both init calls, so they are what the handlers find. Anything a test wants to preset in
// the main context must likewise come after this call.
t_l1a_CtxCell* Camp(const Serving& s) {
  l1s7_0InitGlobal();
  l1a2_0Init();
  // Empties the list of monitored carriers, so a carrier found in it later was put there by the
  // request under test.
  for (u16& a : a_l1a_MonCellArray) a = L1_NONE_U16;
  v_l1a_Mode = s.mode;
  // No confirmation is awaited at the start. Posting an order sets this variable, and since
  // nothing answers the orders here, a test that sends a second request clears it by hand first.
  v_l1a_WaitMsg = 0;
  v_l1a_RefTime = s.ref_time;
  v_l1a_CsCallPending = 0;
  t_l1a_CtxCell* c = l1_rig::hold_synchronised_serving_cell(kServing);
  c->Near->BSIC = kBsic;
  c->Near->Time.fn_mod42432 = s.fn_mod;
  c->Near->Time.fn_div42432 = s.fn_div;
  c->Near->Time.Qb = s.qb;
  return c;
}

// A synchronised neighbour with its timing.
t_l1a_CtxCell* Neighbour(std::uint16_t arfcn, std::uint8_t bsic, std::uint16_t fn_mod, std::uint16_t fn_div, s16 qb) {
  t_l1a_CtxCell* c = l1_rig::hold_synchronised_cell(arfcn);
  c->Near->BSIC = bsic;
  // Timing is modulus, quotient and quarter bit, in that order; swapping the first two would move
  // the cell by multiples of 42432 frames.
  c->Near->Time = {fn_mod, fn_div, qb, 0, 0};
  return c;
}

// A primitive of RR as the dispatch gets it.
Msg_t* Primitive(t_OperationType op, const void* body, std::size_t size) {
  // One static buffer serves every call, so the message outlives the return but is overwritten by
  // the next Primitive(). Dispatch it before building another one.
  static Msg_t m;
  std::memset(&m, 0, sizeof m);
  m.Header.v_OperationType = op;
  m.Header.s_Transmitter = Rtk_Identity(0, PROCESS_RR);
  // The length counts the header as well as the body. A primitive without a body therefore still
  // has the header's length, not zero.
  m.Header.v_Length = static_cast<u16>(sizeof(t_MsgHeader) + size);
  // Requests without a body pass nullptr and size 0; memcpy must not be given a null pointer even
  // for zero bytes. The caller's size has to fit the body of Msg_t.
  if (size != 0) std::memcpy(&m.Body, body, size);
  return &m;
}
// Takes the size from the argument's type, so the body must be the primitive's own struct, passed
// by value or reference. Passing a pointer would copy the pointer's bytes.
template <class B>
Msg_t* Primitive(t_OperationType op, const B& body) {
  return Primitive(op, &body, sizeof body);
}
// A result of L1S as the dispatch gets it.
template <class T>
Msg_t* Result(t_OperationType op, T& r) {
  // The header is written into the caller's struct, which then is the message itself: nothing is
  // copied. The struct must live until the dispatch returns, and it can be changed and sent again,
  // as the header is filled anew each time.
  r.s_MsgHeader.s_FsmHeader.v_OperationType = op;
  r.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1S_PROCESS);
  r.s_MsgHeader.s_FsmHeader.v_Length = sizeof r;
  return reinterpret_cast<Msg_t*>(&r);
}

// Orders posted on the mode queue since Camp() (nothing takes them here).
unsigned ModeOrders() { return s_l1s_Fifo[L1_QUEUE_MODE].count; }
template <class T>
const T& ModeOrder() {
  // A view of the live order buffer, which holds the latest order: after a second request the
  // first one can no longer be read. The type is not checked, so compare ModeOrderCode() with the
  // expected code before reading the fields.
  return *reinterpret_cast<const T*>(a_l1s_BufMode);
}
t_OperationType ModeOrderCode() { return ModeOrder<t_l1s_Header>().s_FsmHeader.v_OperationType; }

// Adds frames to a split GSM time, independently of L1A's own arithmetic. The hyperframe is 64 x
// 42432 = 2715648 frames. The second addition before the last modulo keeps a negative sum in
// range: {0, 0} minus 1 becomes 2715647, which is {42431, 63}.
t_gsm_time Plus(t_gsm_time t, std::int32_t frames) {
  std::int64_t full = static_cast<std::int64_t>(t.fn_div42432) * 42432 + t.fn_mod42432 + frames;
  full = ((full % 2715648) + 2715648) % 2715648;
  return {static_cast<u16>(full % 42432), static_cast<u16>(full / 42432)};
}

// ---- Idle request ------------------------------------------------------------------------------------

struct IdleCase {
  const char* name;
  Serving serving;
  // On the cell already served, the time base moves by the difference between the new and this
  // timeslot, 625 quarter bits each, so the old value decides the expected qb.
  std::uint8_t old_timeslot;  // TimeSlotNumber of the context before
  // Counted in multiframes, not as the coded broadcast value. Zero means that no schedule has been
  // set yet, which matters when the request's paging group is unknown.
  std::uint8_t old_bs_pa_mfrms;
  Ph_IdleReq_t req;
  // Expected order.
  std::uint16_t qb;
  // Sum of the cell's frame offset and the carry from the quarter bits: an offset of 100 with a
  // carry of minus one gives 99.
  std::int32_t gsm_frames;  // GSM time = {ref, fn_div} + this
  t_paging_param paging;
  // Whether NbReselection must go up by one. In the table this is so for the first camping from
  // mode 1, not for requests that stay on the cell in modes 2 and 4.
  bool reselection;
};

class L1aIdleRequest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(L1aIdleRequest, PostsOneIdleOrderFromTheMainContext) {
  const IdleCase c = GetParam();
  RunInTask([c] {
    L1Reports rep;
    Camp(c.serving);
    // The context is filled with leftovers of an earlier channel (timing advance 12, ciphering 2,
    // cell broadcast 255, a pending call), so the zeros expected below prove that the request
    // resets them and not that they were zero from the start.
    p_l1a_MainCtx->TimeSlotNumber = c.old_timeslot;
    p_l1a_MainCtx->BsPaMfrms = c.old_bs_pa_mfrms;
    p_l1a_MainCtx->TimingAdvance = 12;
    p_l1a_MainCtx->CipheringFlag = 2;
    p_l1a_MainCtx->NbSlotSmscb = 255;
    v_l1a_CsCallPending = 1;
    // Read after Camp() and before the request, so the comparison sees the effect of this request
    // alone.
    const u16 reselections = s_l1s_Dbg.NbReselection;
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, c.req));
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_mode_idle_req);
    const auto& o = ModeOrder<t_mode_idle_req>();
    // The execution frame stays at the reference time even when the quarter bits wrap; the carry
    // shows in the GSM time alone.
    EXPECT_EQ(o.exec_time.tdma_frame, c.serving.ref_time);
    EXPECT_EQ(o.exec_time.qb, c.qb);
    const t_gsm_time g = Plus({c.serving.ref_time, c.serving.fn_div}, c.gsm_frames);
    EXPECT_EQ(o.gsm_time.fn_mod42432, g.fn_mod42432);
    EXPECT_EQ(o.gsm_time.fn_div42432, g.fn_div42432);
    EXPECT_EQ(o.paging_param.bs_pa_frms, c.paging.bs_pa_frms);
    EXPECT_EQ(o.paging_param.paging_mode, c.paging.paging_mode);
    EXPECT_EQ(o.paging_param.paging_index, c.paging.paging_index);
    EXPECT_EQ(o.paging_param.paging_mfrm_index, c.paging.paging_mfrm_index);
    EXPECT_EQ(o.paging_param.comb, c.paging.comb);
    EXPECT_EQ(o.paging_param.bs_ag_blk_res, c.paging.bs_ag_blk_res);
    EXPECT_EQ(o.agc_arfcn.arfcn, c.req.Arfcn);
    EXPECT_EQ(o.agc_arfcn.agc, 4095);
    EXPECT_EQ(o.sys_data.decode_immediately, c.req.SysReq);
    EXPECT_EQ(o.sys_data.sysinfo_to_decode, c.req.SysinfoToDecode);
    EXPECT_EQ(v_l1a_QbOffset, c.qb);
    // The main context.
    const t_l1a_CtxMain& x = *p_l1a_MainCtx;
    EXPECT_EQ(x.TimeSlotNumber, 2 * (c.req.CchCnfGrp & 3)) << "GSM 05.02: CCCH group n on timeslot 2n";
    EXPECT_EQ(x.TimingAdvance, 0);
    EXPECT_EQ(x.CipheringFlag, 0);
    EXPECT_EQ(x.NbSlotSmscb, 0);
    EXPECT_EQ(x.SysinfoToDecode, c.req.SysinfoToDecode);
    EXPECT_EQ(v_l1a_CsCallPending, 0);
    EXPECT_EQ(p_l1a_MainCell->BcchFreq, c.req.Arfcn);
    // The training sequence is the low three bits of the BSIC: 0x2D gives 5.
    EXPECT_EQ(o.tsc, p_l1a_MainCell->Near->BSIC & 7) << "the BCC";
    EXPECT_EQ(s_l1s_Dbg.NbReselection, reselections + (c.reselection ? 1 : 0));
    // The mode follows L1S's confirmation only.
    EXPECT_EQ(v_l1a_Mode, c.serving.mode);
    // The request leaves the handler waiting for this confirmation, so another request sent
    // straight after it would meet a pending one.
    EXPECT_EQ(v_l1a_WaitMsg, MP_mode_idle_cnf);
    EXPECT_TRUE(rep.NonBlocking().empty());
    EXPECT_TRUE(g_Got.empty());
  });
}

// Arguments follow the field order of Ph_IdleReq_t. In grp, bits 0 and 1 are the CCCH group and
// bits 5 to 7 the CCCH configuration. pa is the coded BS_PA_MFRMS, two less than the number of
// multiframes. For multi and idx, 254 stands for an unknown paging group; multi 255 means no
// schedule.
Ph_IdleReq_t Idle(std::uint16_t arfcn, std::uint8_t multi, std::uint8_t idx, std::uint8_t agblk, std::uint8_t grp,
                  std::uint8_t pa, std::uint8_t sysreq = 0, std::uint8_t si = 0x5A) {
  return Ph_IdleReq_t{arfcn, multi, idx, agblk, grp, pa, sysreq, si};
}

// The inner braces are mode, reference frame, offset modulus, quotient and quarter bit; the paging
// braces are period, mode, block index, multiframe index, combined flag and reserved blocks. The
// period is the coded value plus 2: 3 gives 5, 0 gives 2, 5 gives 7. For a later timeslot, group 3
// means timeslot 6, and 6 x 625 = 3750 stays within the frame, so even the last frame of the
// hyperframe needs no carry.
INSTANTIATE_TEST_SUITE_P(
    Table, L1aIdleRequest,
    ::testing::Values(
        // Back on the serving cell from a dedicated channel on timeslot 3, CCCH
        // group 0: (0 - 3) x 625 = -1875 becomes 3125, one frame later.
        IdleCase{"SameCellAfterTimeslotThree",
                 {4, 500, 0, 7, 0},
                 3,
                 5,
                 Idle(kServing, 1, 2, 1, 0, 3),
                 3125,
                 1,
                 {5, 0, 2, 1, 0, 1},
                 false},
        IdleCase{"SameCellLaterTimeslot",
                 {2, 42431, 0, 63, 0},
                 0,
                 5,
                 Idle(kServing, 0, 4, 2, 3, 0),
                 3750,
                 0,
                 {2, 0, 4, 0, 0, 2},
                 false},
        // First camping after synchronisation: the cell's Qb 4000 with CCCH
        // group 1: 1250 + 4000 = 5250 becomes 250, one frame earlier; the cell's
        // frame offset moves the GSM time.
        IdleCase{"FirstCampingQbWraps",
                 {1, 42400, 100, 3, 4000},
                 0,
                 0,
                 Idle(kServing, 0, 0, 0, 1, 0),
                 250,
                 99,
                 {2, 0, 0, 0, 0, 0},
                 true},
        // Paging group unknown on a fresh context: BS_PA_MFRMS 9, one reserved
        // block, indices 0, every CCCH block.
        IdleCase{"PagingUnknownFreshContext",
                 {2, 700, 0, 0, 0},
                 0,
                 0,
                 Idle(kServing, 254, 3, 2, 0, 4),
                 0,
                 0,
                 {9, 4, 0, 0, 0, 1},
                 false},
        // Paging group unknown with a schedule known: it stays, every CCCH block.
        IdleCase{"PagingUnknownKeepsTheSchedule",
                 {2, 700, 0, 0, 0},
                 0,
                 6,
                 Idle(kServing, 1, 254, 2, 0, 4),
                 0,
                 0,
                 {6, 4, 0, 0, 0, 0},
                 false},
        // No paging schedule: L1S's default; the block index still goes along.
        IdleCase{"NoPagingSchedule",
                 {2, 700, 0, 0, 0},
                 0,
                 6,
                 Idle(kServing, 255, 3, 0, 0, 4),
                 0,
                 0,
                 {0, 0, 3, 255, 0, 0},
                 false},
        // Combined CCCH (CCCH_CONF 1 in bits 7-5).
        IdleCase{
            "CombinedCcch", {2, 10, 0, 0, 0}, 0, 0, Idle(kServing, 3, 1, 1, 0x20, 5), 0, 0, {7, 0, 1, 3, 1, 1}, false}),
    [](const ::testing::TestParamInfo<IdleCase>& i) { return std::string(i.param.name); });

TEST(L1aIdleRequestCell, AnotherCellTakesItsOwnTimingAndTheOldOneIsMonitored) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 2000, 0, 0, 0});
    p_l1a_MainCtx->TimeSlotNumber = 0;
    // An offset just short of 42432 makes the sum with the reference time wrap, and a negative
    // quarter bit tests the sum with the CCCH timeslot.
    t_l1a_CtxCell* n = Neighbour(80, 0x13, 42430, 5, -100);
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(80, 0, 1, 0, 2, 2)));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_mode_idle_req>();
    // 1250 x 2 - 100 = 2400 within the frame.
    EXPECT_EQ(o.exec_time.qb, 2400);
    // 2000 + 42430 = 44430, which is 1998 after the wrap, with the quotient going from 5 to 6.
    const t_gsm_time g = Plus({2000, 5}, 42430);
    EXPECT_EQ(o.gsm_time.fn_mod42432, g.fn_mod42432);
    EXPECT_EQ(o.gsm_time.fn_div42432, g.fn_div42432);
    EXPECT_EQ(p_l1a_MainCell, n);
    EXPECT_EQ(o.agc_arfcn.arfcn, 80);
    EXPECT_EQ(o.tsc, 3);
    // The monitored list was emptied by Camp(), so this entry comes from the change of cell.
    // Without it the old cell would no longer be measured as a neighbour.
    EXPECT_NE(l1a2_34FindCellInBaArray(kServing), L1_NONE_U8) << "the old serving cell is monitored";
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
}

TEST(L1aIdleRequestCell, NegativeQbOfANewCellMovesOneFrameLater) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 2000, 0, 0, 0});
    Neighbour(80, 0x13, 10, 0, -300);
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(80, 0, 1, 0, 0, 2)));
    const auto& o = ModeOrder<t_mode_idle_req>();
    // Group 0 adds nothing, so -300 becomes 4700 by borrowing a whole frame. The GSM time gains
    // that frame: 2000 + 10 + 1 = 2011.
    EXPECT_EQ(o.exec_time.qb, 4700);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 2011);
  });
}

TEST(L1aIdleRequestCell, CellNotSynchronisedIsBlockingAndPostsNothing) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 2000, 0, 0, 0});
    // ARFCN 90 is in no cell list, so there is no timing to build an order from. The request must
    // leave the serving cell as it was.
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(90, 0, 1, 0, 0, 2)));
    EXPECT_TRUE(rep.probe.Blocking(0x1B010100));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(p_l1a_MainCell->BcchFreq, kServing);
  });
}

TEST(L1aIdleRequestCell, DeletedNeighboursAndTheReestablishmentContextAreForgotten) {
  RunInTask([] {
    L1Reports rep;
    Camp({4, 2000, 0, 0, 0});
    t_l1a_CtxCell* d = Neighbour(81, 1, 0, 0, 0);
    // The cell is taken out of one list before it is appended to the other, so it is never a
    // member of both.
    l1a_ListRemove(&s_l1a_SyncCellList, d);
    l1a_ListAppend(&s_l1a_DeletedCellList, d);
    // The same cell is also the re-establishment candidate. Both references have to go together,
    // since the context becomes free for reuse and a pointer left behind would later name some
    // other cell.
    s_Reestab.Cell = d;
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(kServing, 0, 1, 0, 0, 2)));
    EXPECT_EQ(s_l1a_DeletedCellList.Count, 0);
    EXPECT_FALSE(d->InUse);
    EXPECT_EQ(s_Reestab.Cell, nullptr);
  });
}

// The paging block RR derives from the IMSI (GSM 05.02 6.5.2, libosmogsm's
// paging group): L1A's order names a block of the 51-multiframe that exists on
// the CCCH configuration and a multiframe within BS_PA_MFRMS.
TEST(L1aIdleRequestCell, PagingBlockOfTheOrderMatchesTheGsm0502PagingGroup) {
  RunInTask([] {
    L1Reports rep;
    const std::uint64_t imsis[] = {262011234567890ULL, 1010000000001ULL, 901700000000999ULL, 310150123456789ULL};
    for (std::uint8_t conf = 0; conf <= 2; ++conf) {
      // A combined CCCH has three blocks and the other configurations have nine, so these bounds
      // leave at least one paging block. The divisions by the block count below rely on that.
      for (std::uint8_t ag = 0; ag <= (conf == 1 ? 2 : 7); ++ag) {
        for (std::uint8_t pa = 0; pa <= 7; ++pa) {
          for (std::uint64_t imsi : imsis) {
            gsm48_control_channel_descr cd{};
            cd.ccch_conf = conf;
            cd.bs_ag_blks_res = ag;
            cd.bs_pa_mfrms = pa;
            const unsigned blocks = gsm0502_get_n_pag_blocks(&cd);
            const unsigned group = gsm0502_calc_paging_group(&cd, imsi);
            // The paging group is split into multiframe and block. With nine blocks less two
            // reserved there are 7, so group 17 is multiframe 2, block 3, and 2 x 7 + 3 gives 17
            // again in the last check.
            const auto multi = static_cast<std::uint8_t>(group / blocks);
            const auto idx = static_cast<std::uint8_t>(group % blocks);
            // Camping anew for each combination empties the order queue and clears the awaited
            // confirmation, so one combination cannot influence the next.
            Camp({2, 100, 0, 0, 0});
            // The configuration goes into the top three bits. Configuration 2 must not be taken
            // for a combined CCCH, although it is not zero; the block count below would then come
            // out as 3 instead of 9.
            l1a0_1Protocol(
                Primitive(PH_IDLE_REQ, Idle(kServing, multi, idx, ag, static_cast<std::uint8_t>(conf << 5), pa)));
            const auto& o = ModeOrder<t_mode_idle_req>();
            const unsigned order_blocks = (o.paging_param.comb ? 3u : 9u) - o.paging_param.bs_ag_blk_res;
            EXPECT_EQ(order_blocks, blocks) << "conf " << int(conf) << " ag " << int(ag);
            EXPECT_LT(o.paging_param.paging_index, order_blocks);
            EXPECT_LT(o.paging_param.paging_mfrm_index, o.paging_param.bs_pa_frms) << "pa " << int(pa);
            EXPECT_EQ(o.paging_param.bs_pa_frms * blocks, gsm0502_get_n_pag_blocks(&cd) * (pa + 2u));
            EXPECT_EQ(o.paging_param.paging_mfrm_index * order_blocks + o.paging_param.paging_index, group);
          }
        }
      }
    }
  });
}

// ---- Mode changes --------------------------------------------------------------------------------------

TEST(L1aIdleModes, IdleModeOnlyOnTheConfirmation) {
  RunInTask([] {
    L1Reports rep;
    Camp({1, 300, 0, 0, 0});
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(kServing, 0, 1, 0, 0, 2)));
    EXPECT_EQ(v_l1a_Mode, 1);
    // The mode changes when the confirmation is dispatched, whatever its frame; the mode left
    // behind is kept in v_l1a_OldMode.
    t_mode_idle_cnf cnf{};
    cnf.exec_time.tdma_frame = 310;
    l1a0_1Protocol(Result(MP_mode_idle_cnf, cnf));
    EXPECT_EQ(v_l1a_Mode, 2);
    EXPECT_EQ(v_l1a_OldMode, 1);
  });
}

TEST(L1aIdleModes, RandomAccessPostsTheCcchOrderAndEntersModeThreeOnItsConfirmation) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 42430, 0, 2, 0});
    Ph_FullCcchReq_t r{};
    r.CchCnfGrp = 3;
    r.RachPw = 5;
    r.RachParam = 0xAD;  // max retrans 2 (bits 8-7), Tx-integer 11 (bits 6-3), CELL_BAR_ACCESS 0, RE 1
    r.EstabCause = 0xA0;
    r.RandSize = 5;
    r.SendRach = 1;
    l1a0_1Protocol(Primitive(PH_FULL_CCCH_REQ, r));
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_mode_CCCH_req);
    const auto& o = ModeOrder<t_mode_CCCH_req>();
    // 42430 + 5 = 42435 wraps to 3, and the quotient goes from 2 to 3 with it.
    EXPECT_EQ(o.gsm_time.fn_mod42432, 3) << "reference time + 5 frames, across the wrap";
    EXPECT_EQ(o.gsm_time.fn_div42432, 3);
    EXPECT_EQ(o.access_bursts.random_ref, 0);
    EXPECT_EQ(o.access_bursts.bsic, kBsic);
    EXPECT_EQ(o.access_bursts.type, 1);
    EXPECT_EQ(o.ta_power.ta, 0);
    EXPECT_EQ(o.ta_power.power, 5);
    EXPECT_EQ(o.max_retrans, 2);
    EXPECT_EQ(o.tx_integer, 11);
    EXPECT_EQ(o.estabcause, 0xA0);
    EXPECT_EQ(o.rach_random_size, 5);
    EXPECT_EQ(v_l1a_CsCallPending, 1);
    // Paging mode 4 reads every CCCH block, which is needed because the answer to the access can
    // come in any of them.
    EXPECT_EQ(p_l1a_MainCtx->PagingMode, 4);
    EXPECT_EQ(p_l1a_MainCtx->TxPower, 5);
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 6);
    EXPECT_EQ(v_l1a_Mode, 2);
    t_mode_CCCH_cnf cnf{};
    l1a0_1Protocol(Result(MP_mode_CCCH_cnf, cnf));
    EXPECT_EQ(v_l1a_Mode, 3);
    // Stopping the access bursts: executed at once, reference time + 5; the mode stays.
    v_l1a_WaitMsg = 0;
    // This stop order is the second one in the queue. The awaited message was cleared just before
    // it, because nothing in this test confirms the orders.
    l1a0_1Protocol(Primitive(PH_STOP_RACH_REQ, nullptr, 0));
    ASSERT_EQ(ModeOrders(), 2u);
    ASSERT_EQ(ModeOrderCode(), MP_stop_rach_req);
    EXPECT_EQ(ModeOrder<t_stop_rach_req>().exec_time.tdma_frame, 3);
    EXPECT_EQ(ModeOrder<t_stop_rach_req>().exec_time.qb, 0);
    EXPECT_EQ(v_l1a_Mode, 3);
    // Back to idle ends the pending call set-up.
    v_l1a_WaitMsg = 0;
    l1a0_1Protocol(Primitive(PH_IDLE_REQ, Idle(kServing, 0, 1, 0, 0, 2)));
    EXPECT_EQ(v_l1a_CsCallPending, 0);
  });
}

TEST(L1aIdleModes, NullRequestPostsTheNullOrderAndEndsACallSetUp) {
  RunInTask([] {
    L1Reports rep;
    Camp({3, 10, 0, 0, 0});
    v_l1a_CsCallPending = 1;
    l1a0_1Protocol(Primitive(PH_INIT_REQ, nullptr, 0));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrderCode(), MP_mode_null_req);
    // The pending call ends with the request already, while the mode waits for the confirmation
    // below.
    EXPECT_EQ(v_l1a_CsCallPending, 0);
    EXPECT_EQ(v_l1a_Mode, 3);
    t_mode_null_cnf cnf{};
    l1a0_1Protocol(Result(MP_mode_null_cnf, cnf));
    EXPECT_EQ(v_l1a_Mode, 0);
  });
}

TEST(L1aIdleModes, SynchronisedServingCellIsCampedOnWithImmediateDecoding) {
  RunInTask([] {
    L1Reports rep;
    t_l1a_CtxCell* c = Camp({1, 5000, 300, 1, 1200});
    v_l1a_Agc = -80;
    // The handler is called directly with the activity of a finished synchronisation, in place of
    // a result from L1S. It then posts the idle order itself, without a request from RR.
    c->Near->OrderList.activity = L1A_ACT_SYNC_DONE;
    l1a3_2CtrlSync(c);
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_mode_idle_req);
    const auto& o = ModeOrder<t_mode_idle_req>();
    EXPECT_EQ(o.exec_time.tdma_frame, 5000);
    EXPECT_EQ(o.exec_time.qb, 1200);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 5300);
    EXPECT_EQ(o.gsm_time.fn_div42432, 1);
    // The level comes from v_l1a_Agc here, while an idle request from RR puts 4095 in the same
    // field.
    EXPECT_EQ(o.agc_arfcn.agc, -80);
    EXPECT_EQ(o.sys_data.decode_immediately, 1);
    EXPECT_EQ(o.sys_data.sysinfo_to_decode, 0x9F);
    // Paging parameters are unknown until the system information has been read, so the order has
    // no paging schedule and asks for immediate decoding instead.
    EXPECT_EQ(o.paging_param.bs_pa_frms, 0);
    EXPECT_EQ(o.tsc, kBsic & 7);
    EXPECT_EQ(v_l1a_Mode, 1);
  });
}

// ---- CBCH, system information, test loop ------------------------------------------------------------------

struct CbchCase {
  const char* name;
  // An nb_slot of 255 means all 49 slots and needs no slot list; otherwise it is the number of
  // entries in slots.
  std::uint8_t map_conf, scn, nb_slot;
  std::vector<std::uint8_t> slots;
  // Counted from 1 in the request and from 0 in the order: 5 becomes 4 and 49 becomes 48. Both 0
  // and 50 give 0.
  std::uint8_t next;
  // Slot n sets bit n - 1, sixteen slots to a word. Slots 1 and 16 give 0x8001 in the first word,
  // 17 sets bit 0 of the second, and 49 is the single bit of the fourth field.
  std::uint16_t w0, w1, w2;
  // The channel type is 4 + Scn for MapConf 2 and 8 + Scn for MapConf 0, so Scn 2 gives 6 and Scn
  // 7 gives 15.
  std::uint8_t w3, channel_type, index;
};
class L1aCbchRead : public ::testing::TestWithParam<CbchCase> {};

Ph_SmscbReadReq_t SmscbReq(std::uint8_t map_conf, std::uint8_t scn, std::uint8_t nb_slot,
                           const std::vector<std::uint8_t>& slots, std::uint8_t next) {
  Ph_SmscbReadReq_t r{};
  r.MapConf = map_conf;
  r.TimeSlot = 1;
  r.Tsc = 6;
  r.Scn = scn;
  r.Maio = 3;
  r.Hsn = 17;
  r.FreqBand = L1_BAND_DCS1800;
  r.NbFreq = 3;
  r.Ma[0] = 512;
  r.Ma[1] = 600;
  r.Ma[2] = 885;
  r.Ma[3] = 700;  // beyond the count
  r.SmscbNextSlotIndex = next;
  r.NbSmscbSlot = nb_slot;
  // Copies without a bound, so the list must fit SmscbSlotTable. NbSmscbSlot is set separately and
  // may differ from the list's length, as in the case for all slots.
  std::copy(slots.begin(), slots.end(), r.SmscbSlotTable);
  return r;
}

TEST_P(L1aCbchRead, SlotsChannelAndAllocation) {
  const CbchCase c = GetParam();
  RunInTask([c] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    Msg_t* m = Primitive(PH_SMSCB_READ_REQ, SmscbReq(c.map_conf, c.scn, c.nb_slot, c.slots, c.next));
    // The request passes the value check before it is dispatched, since the handler is entered
    // with values the check has accepted.
    ASSERT_TRUE(l1a0_0CheckMsg(m));
    l1a0_1Protocol(m);
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_CBCH_read_req);
    const auto& o = ModeOrder<t_CBCH_read_req>();
    EXPECT_EQ(o.CBCH_params.slot0_15, c.w0);
    EXPECT_EQ(o.CBCH_params.slot16_31, c.w1);
    EXPECT_EQ(o.CBCH_params.slot32_47, c.w2);
    EXPECT_EQ(o.CBCH_params.slot48, c.w3);
    EXPECT_EQ(o.CBCH_params.channel_type, c.channel_type);
    EXPECT_EQ(o.CBCH_params.timeslot, 1);
    EXPECT_EQ(o.CBCH_params.tsc, 6);
    EXPECT_EQ(o.CBCH_params.index, c.index);
    EXPECT_EQ(o.ma.maio, 3);
    EXPECT_EQ(o.ma.hsn, 17);
    EXPECT_EQ(o.ma.length, 3);
    EXPECT_EQ(o.ma.ma[0], 512);
    EXPECT_EQ(o.ma.ma[1], 600);
    EXPECT_EQ(o.ma.ma[2], 885);
    EXPECT_EQ(o.ma.ma[3], 0) << "only the count is copied";
    EXPECT_EQ(p_l1a_MainCtx->NbSlotSmscb, c.nb_slot);
    EXPECT_EQ(v_l1a_Mode, 2) << "the CBCH order does not change the mode";
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, L1aCbchRead,
    ::testing::Values(CbchCase{"SlotList", 0x02, 2, 4, {1, 16, 17, 49}, 5, 0x8001, 0x0001, 0, 1, 6, 4},
                      CbchCase{"AllSlots", 0x00, 7, 255, {}, 49, 0xFFFF, 0xFFFF, 0xFFFF, 1, 15, 48},
                      CbchCase{"SlotsOfTheThirdWord", 0x00, 0, 2, {33, 48}, 0, 0, 0, 0x8001, 0, 8, 0},
                      CbchCase{"NoSlotNextIndexOutOfRange", 0x02, 0, 0, {}, 50, 0, 0, 0, 0, 4, 0}),
    [](const ::testing::TestParamInfo<CbchCase>& i) { return std::string(i.param.name); });

struct AirCase {
  const char* name;
  Ph_SmscbReadReq_t req;
  std::uint32_t code;
};
class L1aCbchAirValues : public ::testing::TestWithParam<AirCase> {};

// Values from the air that cannot be used: reported (non-blocking), the
// request refused, no CBCH order.
TEST_P(L1aCbchAirValues, AreRefusedAtTheDoor) {
  const AirCase c = GetParam();
  RunInTask([c] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    EXPECT_FALSE(l1a0_0CheckMsg(Primitive(PH_SMSCB_READ_REQ, c.req)));
    // Exactly one report: a single bad value must not be reported twice. The size is asserted
    // first because the next line reads element 0.
    ASSERT_EQ(rep.NonBlocking().size(), 1u);
    EXPECT_EQ(rep.NonBlocking()[0], c.code);
    EXPECT_EQ(ModeOrders(), 0u);  // (a blocking report would fail the test through the probe)
  });
}

// Works on a copy, so the shared good request stays unchanged and each case differs from it in
// what its function sets.
Ph_SmscbReadReq_t With(Ph_SmscbReadReq_t r, std::function<void(Ph_SmscbReadReq_t&)> f) {
  f(r);
  return r;
}
// A request that would be accepted: two slots, subchannel 1 of an SDCCH/4 and three carriers of
// one band. A refusal is therefore due to the changed value alone.
const Ph_SmscbReadReq_t kGoodCbch = SmscbReq(0x02, 1, 2, {1, 2}, 1);
// The cases sit just outside the limits: slots 1 to 49, at most 49 of them, 1 to 64 carriers,
// timeslots 0 to 7, subchannels 0 to 3 for MapConf 2 and 0 to 7 for MapConf 0. A count of 254 is
// refused although 255 means all slots. The band must have one bit set: 5 has two, 0 has none.
INSTANTIATE_TEST_SUITE_P(
    Table, L1aCbchAirValues,
    ::testing::Values(AirCase{"SlotZero", With(kGoodCbch, [](auto& r) { r.SmscbSlotTable[1] = 0; }), 0x1B010300},
                      AirCase{"SlotFifty", With(kGoodCbch, [](auto& r) { r.SmscbSlotTable[0] = 50; }), 0x1B010300},
                      AirCase{"FiftySlots", With(kGoodCbch, [](auto& r) { r.NbSmscbSlot = 50; }), 0x1B010301},
                      AirCase{"TwoHundredFiftyFourSlots", With(kGoodCbch, [](auto& r) { r.NbSmscbSlot = 254; }),
                              0x1B010301},
                      AirCase{"NoFrequency", With(kGoodCbch, [](auto& r) { r.NbFreq = 0; }), 0x1B020C01},
                      AirCase{"SixtyFiveFrequencies", With(kGoodCbch, [](auto& r) { r.NbFreq = 65; }), 0x1B020C01},
                      AirCase{"TwoBands", With(kGoodCbch, [](auto& r) { r.FreqBand = 5; }), 0x1B020C00},
                      AirCase{"NoBand", With(kGoodCbch, [](auto& r) { r.FreqBand = 0; }), 0x1B020C00},
                      AirCase{"SubchannelFourOfSdcch4", With(kGoodCbch, [](auto& r) { r.Scn = 4; }), 0x1B010303},
                      AirCase{"SubchannelEightOfSdcch8",
                              With(kGoodCbch,
                                   [](auto& r) {
                                     r.MapConf = 0;
                                     r.Scn = 8;
                                   }),
                              0x1B010303},
                      AirCase{"TimeslotEight", With(kGoodCbch, [](auto& r) { r.TimeSlot = 8; }), 0x1B010303}),
    [](const ::testing::TestParamInfo<AirCase>& i) { return std::string(i.param.name); });

TEST(L1aCbch, SkipAndStopOrders) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    // A value other than zero beforehand shows the difference: skipping keeps the slots and
    // stopping clears them.
    p_l1a_MainCtx->NbSlotSmscb = 255;
    l1a0_1Protocol(Primitive(PH_SMSCB_SKIP_REQ, nullptr, 0));
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_CBCH_skip_stop_req);
    EXPECT_EQ(ModeOrder<t_CBCH_skip_stop_req>().skip, 1);
    EXPECT_EQ(ModeOrder<t_CBCH_skip_stop_req>().stop, 0);
    EXPECT_EQ(p_l1a_MainCtx->NbSlotSmscb, 255);
    v_l1a_WaitMsg = 0;
    l1a0_1Protocol(Primitive(PH_SMSCB_STOP_REQ, nullptr, 0));
    ASSERT_EQ(ModeOrders(), 2u);
    EXPECT_EQ(ModeOrder<t_CBCH_skip_stop_req>().skip, 0);
    EXPECT_EQ(ModeOrder<t_CBCH_skip_stop_req>().stop, 1);
    EXPECT_EQ(p_l1a_MainCtx->NbSlotSmscb, 0);
    EXPECT_EQ(v_l1a_Mode, 2);
  });
}

TEST(L1aCbch, MobileAllocationOutsideItsLimitsIsNotCopied) {
  RunInTask([] {
    L1Reports rep;
    // One element more than the limit, so that even a count of 65 names valid memory, and the last
    // element of dest shows whether a copy ran past 64.
    u16 list[L1_MA_MAX + 1];
    for (u16 i = 0; i <= L1_MA_MAX; ++i) list[i] = static_cast<u16>(i + 1);
    u16 dest[L1_MA_MAX + 1] = {};
    // Starts at a value that no call should leave, so the zero below shows that the count is
    // cleared on refusal too.
    u8 n = 99;
    // Band value 3 has two bits set, so it names no single band; 16 in the accepted call has one.
    l1a2_12DecodeMobAlloc(3, list, 3, dest, &n);
    EXPECT_TRUE(rep.probe.Blocking(0x1B020C00));
    EXPECT_EQ(n, 0);
    l1a2_12DecodeMobAlloc(0, list, 1, dest, &n);
    EXPECT_TRUE(rep.probe.Blocking(0x1B020C01));
    l1a2_12DecodeMobAlloc(65, list, 1, dest, &n);
    EXPECT_TRUE(rep.probe.Blocking(0x1B020C01));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(dest[0], 0) << "nothing copied";
    l1a2_12DecodeMobAlloc(64, list, 16, dest, &n);
    EXPECT_EQ(n, 64);
    EXPECT_EQ(dest[63], 64);
    EXPECT_EQ(dest[64], 0);
  });
}

TEST(L1aSysinfo, ImmediateDecodingAndTestLoopOrders) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    // The mask in the context differs from the one requested, so a handler that overwrote it with
    // this one-time decoding would be noticed.
    p_l1a_MainCtx->SysinfoToDecode = 0x11;
    Ph_SysDecodeReq_t s{};
    s.SysinfoToDecode = 0x9F;
    l1a0_1Protocol(Primitive(PH_SYS_DECODE_REQ, s));
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_sysinfo_dec_req);
    EXPECT_EQ(ModeOrder<t_sysinfo_dec_req>().sys_data.decode_immediately, 1);
    EXPECT_EQ(ModeOrder<t_sysinfo_dec_req>().sys_data.sysinfo_to_decode, 0x9F);
    EXPECT_EQ(p_l1a_MainCtx->SysinfoToDecode, 0x11) << "the context's mask stays";
    v_l1a_WaitMsg = 0;
    // The mode is set directly to 4, without the requests that would lead there, since the test
    // loop order is what matters here.
    v_l1a_Mode = 4;
    Ph_TestModeReq_t t{};
    t.Mode = 5;
    l1a0_1Protocol(Primitive(PH_TEST_MODE_REQ, t));
    ASSERT_EQ(ModeOrders(), 2u);
    ASSERT_EQ(ModeOrderCode(), MP_test_req);
    EXPECT_EQ(ModeOrder<t_test_req>().test_mode, 5);
    EXPECT_EQ(v_l1a_Mode, 4);
  });
}

// ---- Results --------------------------------------------------------------------------------------------

TEST(L1aIdleResults, AccessBurstReport) {
  RunInTask([] {
    L1Reports rep;
    Camp({3, 10, 0, 0, 0});
    t_aloha_51_ind a{};
    // Close to the end of the hyperframe and far above 65535, so a frame number cut to 16 bits
    // would show.
    a.fn = 2715000;
    a.random_reference = 0xE3;
    l1a0_1Protocol(Result(MP_aloha_51_ind, a));
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].op, PH_ALOHA_IND);
    EXPECT_EQ(g_Got[0].bytes.size(), L1_MSG_LENGTH<Ph_AlohaInd_t>);
    const auto b = g_Got[0].Body<Ph_AlohaInd_t>();
    EXPECT_EQ(b.FrameNumber, 2715000u);
    EXPECT_EQ(b.AlohaRef, 0xE3);
  });
}

// GSM 05.08 8.1.4: RXLEV 0 at -110 dBm or less, 63 above -48 dBm, else dBm + 110.
TEST(L1aIdleResults, IdleMeasurementInRxlev) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    // Levels are in half dBm, so RXLEV is the value / 2 + 110, held to 0 to 63: -218 is -109 dBm
    // and gives 1, -150 gives 35, and -96 is -48 dBm and gives 62. The value 510 means no level
    // and becomes 255.
    const std::pair<s16, std::uint8_t> serving[] = {{-221, 0}, {-220, 0},  {-218, 1}, {-94, 63},
                                                    {-96, 62}, {510, 255}, {-150, 35}};
    for (auto [half_dbm, rxlev] : serving) {
      g_Got.clear();
      t_meas_ind m{};
      // The length is 5 plus two for each neighbour: 11 for three.
      m.meas.length = 2 * 3 + 5;
      m.meas.rxlev_full = half_dbm;
      // A strong level that would give RXLEV 63, so taking the serving level from this field
      // instead of rxlev_full would show in most rows.
      m.meas.rxlev_sub = -40;
      const s16 levels[] = {-200, 510, -300};
      const u16 freqs[] = {70, 75, 1000};
      for (int i = 0; i < 3; ++i) {
        m.meas.rxlev_neighb[i] = levels[i];
        m.meas.freq_neighb[i] = freqs[i];
      }
      l1a0_1Protocol(Result(MP_meas_ind, m));
      ASSERT_EQ(g_Got.size(), 1u);
      EXPECT_EQ(g_Got[0].op, PH_IDLE_MEASURE_IND);
      const auto b = g_Got[0].Body<Ph_IdleMeasInd_t>();
      EXPECT_EQ(b.Serving.Arfcn, kServing);
      EXPECT_EQ(b.Serving.RxLev, rxlev) << half_dbm;
      EXPECT_EQ(s_l1a_Dbg.RxLev, rxlev);
      ASSERT_EQ(b.NbMeas, 3);
      EXPECT_EQ(b.Meas[0].Arfcn, 70);
      EXPECT_EQ(b.Meas[0].RxLev, 10);
      EXPECT_EQ(b.Meas[1].Arfcn, 75);
      EXPECT_EQ(b.Meas[1].RxLev, 255);
      EXPECT_EQ(b.Meas[2].Arfcn, 1000);
      EXPECT_EQ(b.Meas[2].RxLev, 0);
    }
  });
}

TEST(L1aIdleResults, IdleMeasurementLengthBeyondTheListsIsHeldToThem) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    t_meas_ind m{};
    // The length claims 40 neighbours, more than the lists hold. The count has to stop at 33, or
    // entries would be read and written past their ends.
    m.meas.length = 2 * 40 + 5;
    m.meas.rxlev_full = 510;
    l1a0_1Protocol(Result(MP_meas_ind, m));
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].Body<Ph_IdleMeasInd_t>().NbMeas, 33);
    g_Got.clear();
    // A length below the fixed 5 must give no neighbours; an unsigned subtraction would turn it
    // into a huge count.
    m.meas.length = 0;
    l1a0_1Protocol(Result(MP_meas_ind, m));
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].Body<Ph_IdleMeasInd_t>().NbMeas, 0);
  });
}

TEST(L1aIdleResults, BcchAndPagingBlocks) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    std::uint8_t block[24];
    for (int i = 0; i < 24; ++i) block[i] = static_cast<std::uint8_t>(0x40 + i);
    t_rx_BCCH_ind b{};
    std::memcpy(b.data, block, sizeof b.data);
    // GSM 05.02: TC = (FN div 51) mod 8.
    const std::pair<std::uint16_t, std::uint8_t> frames[] = {{4590, 2}, {0, 0}, {407, 7}, {408, 0}, {42431, 7}};
    // 4590 is 51 x 90, and 90 mod 8 = 2. Frames 407 and 408 lie on either side of a multiframe
    // boundary, where the TC goes from 7 to 0, and 42431 is in multiframe 831, again 7.
    for (auto [fn, tc] : frames) {
      g_Got.clear();
      b.exec_time.tdma_frame = fn;
      l1a0_1Protocol(Result(MP_rx_BCCH_ind, b));
      ASSERT_EQ(g_Got.size(), 1u);
      EXPECT_EQ(g_Got[0].op, PH_CCCH_IND);
      EXPECT_EQ(g_Got[0].bytes.size(), 36u);
      const auto c = g_Got[0].Body<Ph_CcchInd_t>();
      EXPECT_EQ(c.ChanType, 2);
      EXPECT_EQ(c.Scn, tc) << fn;
      // The buffer has 24 octets, but a block is 23 octets long, so the last one is padding and is
      // not compared.
      EXPECT_EQ(std::memcmp(c.Data, block, 23), 0);
      EXPECT_EQ(c.Bfi, 0);
      EXPECT_EQ(c.Arfcn, kServing);
    }
    g_Got.clear();
    // The same frame gave TC 2 for the BCCH; a paging block must report 0 whatever its frame.
    b.exec_time.tdma_frame = 4590;
    l1a0_1Protocol(Result(MP_rx_PAGCH_ind, b));
    ASSERT_EQ(g_Got.size(), 1u);
    const auto c = g_Got[0].Body<Ph_CcchInd_t>();
    EXPECT_EQ(c.ChanType, 1);
    EXPECT_EQ(c.Scn, 0);
    EXPECT_EQ(std::memcmp(c.Data, block, 23), 0);
    EXPECT_EQ(c.Arfcn, kServing);
  });
}

TEST(L1aIdleResults, CbchBlocksGoodAndLost) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 0, 0});
    t_CBCH_ind m{};
    for (int i = 0; i < 12; ++i) m.data[i] = static_cast<u16>(0x1111 * (i + 1));
    // Multiframe 13 gives TC 13 mod 8 = 5, expected in Scn below.
    m.exec_time.tdma_frame = 51 * 13 + 8;
    m.slot = 3;
    m.bfi = 0;
    l1a0_1Protocol(Result(MP_rx_CBCH_ind, m));
    m.bfi = 1;
    // The slot counts from 0 in the result and from 1 towards RR, so 48, the last slot, is
    // reported as 49. The data words still hold the pattern of the good block, so zeros in the
    // second message mean that they were left out.
    m.slot = 48;
    l1a0_1Protocol(Result(MP_rx_CBCH_ind, m));
    ASSERT_EQ(g_Got.size(), 2u);
    EXPECT_EQ(g_Got[0].op, PH_SMSCB_DATA_IND);
    const auto good = g_Got[0].Body<Ph_SmscbDataInd_t>();
    EXPECT_EQ(std::memcmp(good.Data, m.data, 23), 0);
    EXPECT_EQ(good.Bfi, 0);
    EXPECT_EQ(good.Arfcn, kServing);
    EXPECT_EQ(good.SmscbSlotNumber, 4);
    EXPECT_EQ(good.Scn, 5);
    const auto lost = g_Got[1].Body<Ph_SmscbDataInd_t>();
    EXPECT_EQ(lost.Bfi, 1);
    EXPECT_EQ(lost.SmscbSlotNumber, 49);
    for (std::uint8_t d : lost.Data) EXPECT_EQ(d, 0) << "no data copied for a lost block";
  });
}

TEST(L1aIdleResults, PageModeChangeIsForwardedAndIdleModeRestartedWithIt) {
  RunInTask([] {
    L1Reports rep;
    Camp({2, 10, 0, 4, 0});
    p_l1a_MainCtx->PagingMode = 0;
    // The restarted idle order is built from the context and not from a new request: the period 4
    // and the 3 stored in Scn must come back as its period and paging index.
    p_l1a_MainCtx->BsPaMfrms = 4;
    p_l1a_MainCtx->Scn = 3;
    t_paging_mode_ind p{};
    // The order runs at the frame of the indication, 777, not at the reference time of 10, and its
    // quarter bit is 0 and not the indication's 1234.
    p.exec_time.tdma_frame = 777;
    p.exec_time.qb = 1234;
    p.mode = 2;
    l1a0_1Protocol(Result(MP_paging_mode_ind, p));
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].op, PH_PAGE_MODE_IND);
    EXPECT_EQ(g_Got[0].Body<Ph_PageModeInd_t>().PageMode, 2);
    EXPECT_EQ(p_l1a_MainCtx->PagingMode, 2);
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(ModeOrderCode(), MP_mode_idle_req);
    const auto& o = ModeOrder<t_mode_idle_req>();
    EXPECT_EQ(o.exec_time.tdma_frame, 777);
    EXPECT_EQ(o.exec_time.qb, 0);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 777);
    EXPECT_EQ(o.gsm_time.fn_div42432, 4);
    EXPECT_EQ(o.paging_param.paging_mode, 2);
    EXPECT_EQ(o.paging_param.bs_pa_frms, 4);
    EXPECT_EQ(o.paging_param.paging_index, 3);
    EXPECT_EQ(o.agc_arfcn.agc, 4095);
    EXPECT_EQ(o.sys_data.decode_immediately, 0);
    // While every CCCH block is read, the page mode of L1S is neither forwarded nor applied.
    g_Got.clear();
    // Cleared so that the missing second order below is due to paging mode 4 and not to the
    // confirmation still awaited from the first.
    v_l1a_WaitMsg = 0;
    p_l1a_MainCtx->PagingMode = 4;
    l1a0_1Protocol(Result(MP_paging_mode_ind, p));
    EXPECT_TRUE(g_Got.empty());
    EXPECT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(p_l1a_MainCtx->PagingMode, 4);
  });
}

}  // namespace
