// Placement of the neighbour orders and the cells' timing: idle, SDCCH and TCH
// scheduling, the SCH offset (checked against libosmogsm's GSM 05.02 frame
// number), the re-basing of the cells on the serving reference, the wrap of
// the frame numbers, and the priority array that picks the next order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_report.h"
#include "l1a_task.h"

namespace {

constexpr std::uint32_t kHyperframe = 2715648;

// A fresh set of lists, one synchronised neighbour and a main context.
struct Cells {
  t_l1a_CtxNear near{};
  t_l1a_CtxCell cell{};
  t_l1a_CtxMain main{};
  Cells() {
    s_l1a_SyncCellList.Count = s_l1a_WaitSyncCellList.Count = s_l1a_DeletedCellList.Count = 0;
    cell.BcchFreq = 20;
    cell.Near = &near;
    cell.InUse = true;
    near.OrderList.MsgId = 255;
    l1a_ListAppend(&s_l1a_SyncCellList, &cell);
    p_l1a_MainCtx = &main;
    p_l1a_MainCell = nullptr;
    v_l1a_WaitMsg = 0;
    p_l1a_UserOfL1s = nullptr;
    l1a3_5InitPrioArray();
  }
  ~Cells() {
    s_l1a_SyncCellList.Count = 0;
    p_l1a_MainCtx = nullptr;
    l1a3_5InitPrioArray();
  }
};

TEST(L1aSched, IdleFchSearchMovesToTheNextFreeWindow) {
  Cells c;
  v_l1a_Mode = 2;
  // position (R + 5) mod 51 -> expected position (GSM 05.02 idle windows at 12 and 36).
  struct Row {
    std::uint16_t r5pos, expect_frame_delta;
  } rows[] = {{0, 12}, {12, 0}, {13, 23}, {36, 0}, {37, 26}, {50, 13}};
  for (const Row& row : rows) {
    v_l1a_RefTime = static_cast<std::uint16_t>(51 * 10 + row.r5pos - 5);
    t_exec_time t{};
    l1a6_0Schedule(&t, L1A_K_FCH, &c.cell, nullptr);
    EXPECT_EQ(t.tdma_frame, 51 * 10 + row.r5pos + row.expect_frame_delta) << row.r5pos;
    EXPECT_EQ(t.qb, 1875);
  }
  v_l1a_RefTime = 51 * 10 + 13 - 5;
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_FCH, &c.cell, nullptr);
  EXPECT_EQ(t.tdma_frame % 51, 36);
  EXPECT_EQ(t.tdma_frame / 51, 10u);
}

TEST(L1aSched, ReconfirmationLandsOnTheNeighboursSch) {
  Cells c;
  v_l1a_Mode = 2;
  c.near.Time.Qb = 1234;
  // Serving position after R + 5 is 20 (kept); the neighbour is 30 frames ahead:
  // its position is 50 there, so two frames more reach its SCH at position 1.
  v_l1a_RefTime = 51 * 4 + 15;
  c.near.Time.fn_mod42432 = 30;
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_SCH_RECNF, &c.cell, nullptr);
  EXPECT_EQ(t.tdma_frame, 51 * 4 + 22);
  EXPECT_EQ((t.tdma_frame + 30) % 51, 1u);
  EXPECT_EQ(t.qb, 1234);
  // Every result lands on a neighbour SCH position outside the serving 40..50 and 0..10 parts.
  for (std::uint16_t off = 0; off < 51; ++off) {
    for (std::uint16_t r = 0; r < 51; ++r) {
      c.near.Time.fn_mod42432 = off;
      v_l1a_RefTime = static_cast<std::uint16_t>(1000 + r);
      l1a6_0Schedule(&t, L1A_K_SCH_RECNF, &c.cell, nullptr);
      std::uint32_t np = (t.tdma_frame + off) % 51;
      EXPECT_TRUE(np == 1 || np == 11 || np == 21 || np == 31 || np == 41) << off << " " << r;
      EXPECT_GE(t.tdma_frame, 1005u);
    }
  }
}

TEST(L1aSched, BcchReadPicksTheNextNeededBlock) {
  Cells c;
  v_l1a_Mode = 2;
  c.main.BsPaMfrms = 0;  // defaults: paging multiframe 0 of 9, no CBCH, alignment 6
  c.near.Time.fn_mod42432 = 0;
  // First aligned block at TC 5: R + 9 at neighbour position 6 of multiframe 5 (+ 9 x 8 = 77).
  v_l1a_RefTime = static_cast<std::uint16_t>(51 * 77 - 3);
  c.near.SIToDecode.CurSysInfoMap = 0x20;  // only bit 5 left
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_BCCH, &c.cell, nullptr);
  EXPECT_EQ(c.near.SIToDecode.SysInfo, 0x20);
  // TC 7, two multiframes later, at position 2 (the normal BCCH block).
  EXPECT_EQ(t.tdma_frame, 51 * 79 + 2);
  EXPECT_EQ((t.tdma_frame / 51) % 8, 7u);
  // Bit 4 still needed at TC 5: TC 6, position 2.
  c.near.SIToDecode.CurSysInfoMap = 0x30;
  l1a6_0Schedule(&t, L1A_K_BCCH, &c.cell, nullptr);
  EXPECT_EQ(c.near.SIToDecode.SysInfo, 0x10);
  EXPECT_EQ(t.tdma_frame, 51 * 78 + 2);
  // Only the extended block (bit 6): TC 7 at position 6.
  c.near.SIToDecode.CurSysInfoMap = 0x40;
  l1a6_0Schedule(&t, L1A_K_BCCH, &c.cell, nullptr);
  EXPECT_EQ(c.near.SIToDecode.SysInfo, 0x40);
  EXPECT_EQ(t.tdma_frame, 51 * 79 + 6);
}

TEST(L1aSched, HomeNetworkReadWithEveryMultiframeTakenGivesNoBlock) {
  Cells c;
  v_l1a_Mode = 2;
  c.main.BsPaMfrms = 2;  // every second multiframe is the own paging one
  c.main.NoMulti51PCH = 0;
  c.main.NbSlotSmscb = 1;  // CBCH read: multiframes with bit 2 clear are taken too
  c.main.Scn = 1;
  c.near.Time.fn_mod42432 = 0;
  c.near.SIToDecode.CurSysInfoMap = 0x02;
  // TC 1 of multiframe 8 x 20 + 1 = 161 (odd, bit 2 clear): taken; 8 later the same.
  v_l1a_RefTime = static_cast<std::uint16_t>(51 * 160 + 40);
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_HPLMN_BCCH, &c.cell, nullptr);
  EXPECT_EQ(t.tdma_frame, 65535);
}

TEST(L1aSched, NcOffsetTableHoldsTheTrafficChannelOffsets) {
  const std::uint16_t expect[52] = {52,  0,   182, 130, 78,  26,  260, 208, 156, 104, 52,  0,   182,
                                    130, 78,  26,  260, 208, 156, 104, 52,  0,   234, 182, 130, 78,
                                    26,  208, 156, 104, 52,  0,   234, 182, 130, 78,  26,  208, 156,
                                    104, 52,  0,   234, 182, 130, 78,  26,  260, 208, 156, 104, 52};
  for (int i = 0; i < 52; ++i) EXPECT_EQ(va_l1a_NcOffsetTable[i], expect[i]) << i;
  // Each offset is whole 26-multiframes and lands on a neighbour SCH position
  // one frame after an idle frame position 25 of the traffic multiframe.
  for (int p = 0; p < 51; ++p) EXPECT_EQ(va_l1a_NcOffsetTable[p] % 26, 0) << p;
}

TEST(L1aSched, TchOrdersUseTheIdleFrames) {
  Cells c;
  v_l1a_Mode = 4;
  c.main.ChanType = 1;  // TCH/F
  c.main.TimeSlotNumber = 2;
  v_l1a_RefTime = 26 * 100;  // R + 5 at position 5
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_FCH, &c.cell, nullptr);
  EXPECT_EQ(t.tdma_frame, 26 * 100 + 24);
  EXPECT_EQ(t.qb, 3437);
  c.main.TimeSlotNumber = 3;  // odd timeslot: position 11
  l1a6_0Schedule(&t, L1A_K_FCH, &c.cell, nullptr);
  EXPECT_EQ(t.tdma_frame, 26 * 100 + 11);
  t_exec_time prev{500, 3437};
  l1a6_0Schedule(&t, L1A_K_NEXT_FCH, &c.cell, &prev);
  EXPECT_EQ(t.tdma_frame, 526);
  c.near.Time.Qb = 100;
  l1a6_0Schedule(&t, L1A_K_SCH, &c.cell, &prev);
  EXPECT_EQ(t.tdma_frame, 552);
  EXPECT_EQ(t.qb, 100);
}

TEST(L1aSched, SdcchFchSearchAfterTheSacch) {
  Cells c;
  v_l1a_Mode = 4;
  c.main.ChanType = 8;  // SDCCH/8 subchannel 0
  c.main.Scn = 0;
  v_l1a_RefTime = 102 * 10 - 5;  // R + 5 at position 0
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_FCH, &c.cell, nullptr);
  // s = 102 - 70 = 32; target (32 + 46) mod 102 = 78.
  EXPECT_EQ(t.tdma_frame, 102 * 10 + 78);
  EXPECT_EQ(t.qb, 1875);
}

TEST(L1aSched, SchOffsetMatchesTheGsmFrameNumber) {
  t_SCH_cnf r{};
  t_l1a_CtxTime time{};
  for (std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{12345}, std::uint16_t{42431}}) {
    r.exec_time.tdma_frame = frame;
    r.exec_time.qb = 777;
    for (std::uint32_t t1 = 0; t1 < 2048; ++t1) {
      for (std::uint32_t t2 = 0; t2 < 26; ++t2) {
        for (std::uint32_t t3p = 0; t3p < 5; ++t3p) {
          r.data.t1 = static_cast<std::uint16_t>(t1);
          r.data.t2 = static_cast<std::uint8_t>(t2);
          r.data.t3p = static_cast<std::uint8_t>(t3p);
          l1a6_4CalcOffset(&r, &time);
          struct gsm_time g {};
          g.t1 = static_cast<uint16_t>(t1);
          g.t2 = static_cast<uint8_t>(t2);
          g.t3 = static_cast<uint8_t>(10 * t3p + 1);
          std::uint32_t fn = gsm_gsmtime2fn(&g);
          std::uint32_t off = (fn + kHyperframe - frame) % kHyperframe;
          std::uint32_t got = static_cast<std::uint32_t>(time.fn_div42432) * 42432u + time.fn_mod42432;
          if (got != off) {
            ADD_FAILURE() << "t1 " << t1 << " t2 " << t2 << " t3' " << t3p << " frame " << frame;
            return;
          }
        }
      }
    }
    EXPECT_EQ(time.Qb, 777);
  }
}

TEST(L1aSched, ReferenceWrapAdvancesTheCellsWrapCounters) {
  Cells c;
  c.near.Time.fn_div42432 = 63;
  v_l1a_RefTime = 42431;
  l1a6_5NewServCellTime(3, 0);
  EXPECT_EQ(v_l1a_RefTime, 3);
  EXPECT_EQ(c.near.Time.fn_div42432, 0);  // 63 wraps to 0
  v_l1a_RefTime = 100;
  l1a6_5NewServCellTime(95, 0);  // within 10 frames: no wrap
  EXPECT_EQ(c.near.Time.fn_div42432, 0);
  EXPECT_EQ(v_l1a_RefTime, 95);
}

TEST(L1aSched, QuarterBitRebaseMovesTheCellAndItsOrder) {
  Cells c;
  c.near.Time.Qb = 100;
  c.near.Time.fn_mod42432 = 0;
  c.near.Time.fn_div42432 = 0;
  c.near.OrderList.exec_time = {0, 100};
  l1a6_7UpdQbOffsets(-200);
  EXPECT_EQ(c.near.Time.Qb, 4900);
  EXPECT_EQ(c.near.Time.fn_mod42432, 1);
  EXPECT_EQ(c.near.OrderList.exec_time.qb, 4900);
  EXPECT_EQ(c.near.OrderList.exec_time.tdma_frame, 1);
  l1a6_7UpdQbOffsets(200);
  EXPECT_EQ(c.near.Time.Qb, 100);
  EXPECT_EQ(c.near.Time.fn_mod42432, 0);
  l1a6_7UpdQbOffsets(4950);  // 5050: back one frame across the wrap
  EXPECT_EQ(c.near.Time.fn_mod42432, 42431);
  EXPECT_EQ(c.near.Time.fn_div42432, 63);
}

// Near the frame wrap every idle candidate is taken modulo 42432; the
// mid-range error never shows for any paging period, CBCH setting and BCCH bit.
TEST(L1aSched, CandidatesPastTheWrapNeverReachTheMidRangeError) {
  Cells c;
  v_l1a_Mode = 2;
  L1Reports reports;
  const std::uint16_t bits[] = {0x10, 0x20, 0x40, 0x02, 0x12, 0x32, 0xF0, 0x30, 0x60};
  for (std::uint8_t bspa = 2; bspa <= 9; ++bspa) {
    for (int cbch = 0; cbch < 2; ++cbch) {
      c.main.BsPaMfrms = bspa;
      c.main.NbSlotSmscb = static_cast<std::uint8_t>(cbch);
      for (std::uint16_t r = 41432; r < 42432; r += 7) {
        v_l1a_RefTime = r;
        c.main.NoMulti51PCH = static_cast<std::uint8_t>(r % bspa);
        c.near.Time.fn_mod42432 = static_cast<std::uint16_t>(r % 51);
        for (std::uint8_t kind : {L1A_K_FCH, L1A_K_SCH_RECNF, L1A_K_SCH_RETRY, std::uint8_t{7}}) {
          t_exec_time t{};
          l1a6_0Schedule(&t, kind, &c.cell, nullptr);
          EXPECT_LT(t.tdma_frame, 42432);
        }
        for (std::uint16_t b : bits) {
          for (std::uint8_t kind : {L1A_K_BCCH, L1A_K_HPLMN_BCCH}) {
            if (kind == L1A_K_HPLMN_BCCH && (b & 0x32) == 0) continue;
            c.near.SIToDecode.CurSysInfoMap = kind == L1A_K_HPLMN_BCCH ? static_cast<std::uint16_t>(b & 0x32) : b;
            t_exec_time t{};
            l1a6_0Schedule(&t, kind, &c.cell, nullptr);
            EXPECT_TRUE(t.tdma_frame < 42432 || t.tdma_frame == 65535);
          }
        }
      }
    }
  }
  EXPECT_FALSE(reports.probe.Blocking(L1A_ERR_SCHED_WRAP));
  EXPECT_FALSE(reports.probe.Reported());
}

TEST(L1aSched, CandidateBeyondTheWrapFarFromItIsBlocking) {
  Cells c;
  v_l1a_Mode = 2;
  L1Reports reports;
  v_l1a_RefTime = 20000;
  t_exec_time prev{42430, 0};
  t_exec_time t{};
  l1a6_0Schedule(&t, L1A_K_SCH, &c.cell, &prev);
  EXPECT_TRUE(reports.probe.Blocking(L1A_ERR_SCHED_WRAP));
}

// ---- Priority array ----------------------------------------------------------------------------------

struct Two {
  t_l1a_CtxNear na{}, nb{};
  t_l1a_CtxCell a{}, b{};
  Two() {
    a.Near = &na;
    b.Near = &nb;
    a.BcchFreq = 1;
    b.BcchFreq = 2;
    v_l1a_WaitMsg = 0;
    p_l1a_UserOfL1s = nullptr;
    p_l1a_MainCtx = nullptr;
    v_l1a_Mode = 2;
    v_l1a_RefTime = 50;
    l1a3_5InitPrioArray();
  }
  ~Two() { l1a3_5InitPrioArray(); }
};

TEST(L1aPrio, ShortLowPriorityOrderGoesFirstOnlyWhenItEndsInTime) {
  struct Row {
    std::uint16_t gap;  // frames between the end of the priority-1 order and the start of the other
    bool low_first;
  } rows[] = {{6, true}, {5, false}, {4, false}};
  for (const Row& row : rows) {
    Two t;
    t.na.OrderList = {{100, 0}, 0, L1A_ACT_FCH, 1, 255, 0, 0};
    t.na.OrderList.stop_time = static_cast<std::uint16_t>(110 - row.gap);
    t.nb.OrderList = {{110, 0}, 113, L1A_ACT_SCH, 4, 255, 0, 0};
    l1a3_6UpdPrioArray(&t.a);
    l1a3_6UpdPrioArray(&t.b);
    EXPECT_EQ(l1a3_7EvalPrioArray(), row.low_first ? &t.a : &t.b) << row.gap;
  }
}

TEST(L1aPrio, EarliestOrderHoldsItsSlotAndNothingIsEnteredWhileWaiting) {
  Two t;
  t.na.OrderList = {{200, 0}, 203, L1A_ACT_SCH, 4, 255, 0, 0};
  t.nb.OrderList = {{150, 0}, 153, L1A_ACT_SCH, 4, 255, 0, 0};
  l1a3_6UpdPrioArray(&t.a);
  l1a3_6UpdPrioArray(&t.b);
  EXPECT_EQ(p_l1a_PrioArray[4], &t.b);
  l1a3_5InitPrioArray();
  v_l1a_WaitMsg = MP_mode_idle_cnf;
  l1a3_6UpdPrioArray(&t.a);
  EXPECT_EQ(l1a3_7EvalPrioArray(), nullptr);
  v_l1a_WaitMsg = 0;
  t.na.OrderList.activity = L1A_ACT_NOTHING;
  l1a3_6UpdPrioArray(&t.a);
  EXPECT_EQ(l1a3_7EvalPrioArray(), nullptr);
}

}  // namespace
