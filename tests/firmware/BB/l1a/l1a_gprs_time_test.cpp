// Time arithmetic of L1A's GPRS requests (start times, radio-block alignment of
// the 52-multiframe, the PSI1 delay, fixed-allocation concatenation, dummy
// paging) and the arbitration of the two neighbour queues in the packet modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_report.h"

namespace {

// A main context with its packet part for the duration of a test.
struct PacketCtx {
  t_l1a_CtxMain main{};
  t_l1a_CtxMainPacket pack{};
  PacketCtx() {
    main.p_Packet = &pack;
    pack.FixedConcatParam.FixedUlStartTime = L1A_START_NONE;
    p_l1a_MainCtx = &main;
  }
  ~PacketCtx() { p_l1a_MainCtx = nullptr; }
};

// ---- start times ----

TEST(GprsTime, AStartUpTo31900FramesAheadIsKeptFartherHasPassed) {
  struct Case {
    std::uint16_t start, ref, want;
  };
  const Case cases[] = {
      {31900, 0, 31900},  // kept
      {31901, 0, 0},      // passed
      {100, 42000, 532},  // across the wrap
      {41999, 42000, 0},  // one frame behind
      {42000, 42000, 0},  // now
      {0xFFFF, 1000, 0},  // no start time
      {(31900 + 500) % 42432, 500, 31900},
  };
  for (const Case& c : cases) EXPECT_EQ(l1a9_41CheckStartTime(c.start, c.ref), c.want) << c.start << " " << c.ref;
}

TEST(GprsTime, FirstBurstAlignmentReachesTheNextRadioBlock) {
  // Radio blocks of the 52-multiframe start at 0, 4, 8 of each 13 frames
  // (GSM 05.02 6.3.2.2); position 12 is an idle or PTCCH frame.
  for (std::uint8_t x = 0; x < 16; ++x) {
    const std::uint8_t a = l1a9_32FirstBurstAlignment(x);
    if (x >= 13 || x == 0 || x == 4 || x == 8) {
      EXPECT_EQ(a, 0) << int(x);
    } else {
      const int next = x < 4 ? 4 : x < 8 ? 8 : 13;
      EXPECT_EQ(x + a, next) << int(x);
    }
  }
}

TEST(GprsTime, DelayToTheStartBlock) {
  struct Case {
    std::uint16_t fn, start, margin, want;
  };
  const Case cases[] = {
      {13 * 100, 0xFFFF, 3, 3},      // on a boundary: the frame before the block 4 ahead
      {13 * 100 + 1, 0xFFFF, 3, 6},  // T+1 = 5 -> boundary 8: frame 7
      {13 * 100, 13 * 100 + 21, 3, 20},
      {13 * 100, 13 * 100 + 2, 3, 3},  // a start sooner than the margin
  };
  for (const Case& c : cases) {
    const t_gsm_time g{c.fn, 0};
    const std::uint16_t d = l1a9_31ComputeDelayStartTime(g, c.start, c.margin);
    EXPECT_EQ(d, c.want) << c.fn << " " << c.start;
    // The frame after the delay's is always the first of a radio block.
    const int pos = (c.fn + d + 1) % 13;
    EXPECT_TRUE(pos == 0 || pos == 4 || pos == 8) << pos;
  }
}

TEST(GprsTime, Psi1DelayLandsBeforeTheBlockOfTheRepeatPeriod) {
  for (std::uint32_t fn = 0; fn < 600; fn += 7) {
    const t_gsm_time g{static_cast<std::uint16_t>(fn), 0};
    // Repeat period 1: every 52-multiframe, PBCCH block 0 (frames 0-3).
    const std::uint16_t d = l1a9_30ComputeDelayStartPSI1(g, 1, 1, 1);
    EXPECT_GE(d, 5) << fn;
    EXPECT_LE(d, 56) << fn;
    EXPECT_EQ((fn + d + 1) % 52, 0u) << fn;  // the frame before the multiframe's first
    // PBCCH timeslot before the PCCCH's: two frames before.
    const std::uint16_t d2 = l1a9_30ComputeDelayStartPSI1(g, 1, 3, 1);
    EXPECT_EQ((fn + d2 + 2) % 52, 0u) << fn;
    // Period 4: multiframes whose number is a multiple of 4.
    const std::uint16_t d4 = l1a9_30ComputeDelayStartPSI1(g, 4, 1, 1);
    EXPECT_EQ((fn + d4 + 1) % (52 * 4), 0u) << fn;
  }
}

TEST(GprsTime, LowestTimeslotCountsFromBit7) {
  EXPECT_EQ(l1a9_24LowestTimeSlot(0x80), 0);
  EXPECT_EQ(l1a9_24LowestTimeSlot(0x01), 7);
  EXPECT_EQ(l1a9_24LowestTimeSlot(0x30), 2);
  EXPECT_EQ(l1a9_24LowestTimeSlot(0), 255);
}

// ---- fixed allocations ----

t_l1a_Macph_PackTransferReq FixedUl(std::uint8_t ts_bitmap, std::uint8_t length, std::uint16_t start) {
  t_l1a_Macph_PackTransferReq r{};
  r.TBF_Mode = {0, 0, L1A_MAC_MODE_FIXED};
  r.UL_Allocation.UL_TimeslotAllocation = ts_bitmap;
  r.UL_Allocation.UL_FixedAllocation.UL_AllocationBitmapLength = length;
  r.UL_Allocation.UL_FixedAllocation.UL_BlocksOrBlockPeriods = 0;
  r.StartTime = start;
  return r;
}

TEST(GprsTime, FixedAllocationLengthCountsBlocksAndIdleFrames) {
  PacketCtx ctx;
  // Bitmap length 10 on two timeslots: 5 blocks, 20 frames and one idle frame.
  auto r = FixedUl(0x30, 10, 2000);
  l1a9_12HandleConcatStartTime(&r);
  EXPECT_EQ(ctx.pack.FixedConcatParam.FixedUlAllocLength, 21);
  EXPECT_EQ(ctx.pack.FixedConcatParam.FixedUlStartTime, 2000);
  // Blocks (not block periods): one a bit.
  r = FixedUl(0x30, 12, 3000);
  r.UL_Allocation.UL_FixedAllocation.UL_BlocksOrBlockPeriods = 1;
  l1a9_12HandleConcatStartTime(&r);
  EXPECT_EQ(ctx.pack.FixedConcatParam.FixedUlAllocLength, 48 + 4);
  // A dynamic allocation ends the concatenation.
  r = FixedUl(0x30, 12, 3000);
  r.TBF_Mode.MAC_Mode = 0;
  l1a9_12HandleConcatStartTime(&r);
  EXPECT_EQ(ctx.pack.FixedConcatParam.FixedUlStartTime, L1A_START_NONE);
}

TEST(GprsTime, ADownlinkAssignmentDuringAFixedAllocationStartsAfterIt) {
  PacketCtx ctx;
  v_l1a_RefTime = 1000;
  ctx.pack.FixedConcatParam = {21, 1010, 0};
  t_l1a_Macph_PackTransferReq r{};
  r.TBF_Mode.DL_Action = 4;
  r.StartTime = L1A_START_NONE;
  l1a9_12HandleConcatStartTime(&r);
  EXPECT_EQ(r.StartTime, 1010 + 21 + 3);
  r.StartTime = 1040;  // after the allocation: kept
  l1a9_12HandleConcatStartTime(&r);
  EXPECT_EQ(r.StartTime, 1040);
}

TEST(GprsTime, ConcatenationErrorsAreBlocking) {
  PacketCtx ctx;
  {
    L1Reports reports;
    t_l1a_Macph_PackTransferReq r{};
    r.TBF_Mode.DL_Action = 4;
    l1a9_12HandleConcatStartTime(&r);
    EXPECT_TRUE(reports.probe.Blocking(L1A_ERR_CONCAT_NO_START));
  }
  {
    L1Reports reports;
    auto r = FixedUl(0, 10, 2000);
    l1a9_12HandleConcatStartTime(&r);
    EXPECT_TRUE(reports.probe.Blocking(L1A_ERR_CONCAT_NO_TS));
  }
  {
    L1Reports reports;
    ctx.pack.FixedConcatParam = {0, L1A_START_NONE, 0};
    l1a9_13ComputeNextAllocStartTime(100);
    EXPECT_TRUE(reports.probe.Blocking(L1A_ERR_NEXT_ALLOC));
  }
}

TEST(GprsTime, AnElapsedFixedUplinkStartIsSeen) {
  PacketCtx ctx;
  ctx.pack.FixedConcatParam = {21, 1000, 0};
  auto r = FixedUl(0x30, 10, 1000);
  v_l1a_RefTime = 1020;
  EXPECT_FALSE(l1a9_14UlStartingTimeElapsed(&r));  // ends at 1021
  v_l1a_RefTime = 1022;
  EXPECT_TRUE(l1a9_14UlStartingTimeElapsed(&r));
  r.TBF_Mode.MAC_Mode = 0;
  EXPECT_FALSE(l1a9_14UlStartingTimeElapsed(&r));
}

TEST(GprsTime, TheNextAllocationFollowsTheLastOne) {
  PacketCtx ctx;
  ctx.pack.FixedConcatParam = {21, 1000, 0};
  l1a9_13ComputeNextAllocStartTime(1005);
  // 1000 % 13 = 12, 21 % 13 = 8: past the block structure, one frame more.
  EXPECT_EQ(ctx.pack.FixedConcatParam.FixedUlStartTime, 1022);
  EXPECT_EQ(ctx.pack.FixedConcatParam.OldFixedUlStartTime, 1000);
}

// ---- dummy paging ----

TEST(GprsTime, AnEmptyPagingMapGetsADummyBlockEveryNinthMultiframe) {
  std::vector<std::uint16_t> map(64, 0);
  l1a9_11InsertDummyPaging(map.data());
  std::vector<int> dummies;
  for (int i = 0; i < 64; ++i) {
    if (map[i] != 0) {
      EXPECT_EQ(map[i], 0x8004);
      dummies.push_back(i);
    }
  }
  EXPECT_EQ(dummies, (std::vector<int>{8, 17, 26, 35, 44, 53, 62}));
}

TEST(GprsTime, DummyPagingKeepsEveryStretchWithinNineMultiframes) {
  std::vector<std::uint16_t> maps[3] = {std::vector<std::uint16_t>(64, 0), std::vector<std::uint16_t>(64, 0),
                                        std::vector<std::uint16_t>(64, 0)};
  maps[0][3] = 0x0002;                                  // one paging block
  maps[1][0] = maps[1][32] = 0x0010;                    // two, half a cycle apart
  for (int i = 0; i < 64; i += 4) maps[2][i] = 0x0002;  // dense: nothing to add
  for (auto& m : maps) {
    const std::vector<std::uint16_t> before = m;
    l1a9_11InsertDummyPaging(m.data());
    for (int i = 0; i < 64; ++i) {
      if (before[i] != 0) {
        EXPECT_EQ(m[i], before[i]);  // real blocks kept
      }
    }
    // The map repeats every 64 multiframes: no gap of more than nine.
    int gap = 0, worst = 0;
    for (int i = 0; i < 128; ++i) {
      gap = m[i % 64] != 0 ? 0 : gap + 1;
      worst = std::max(worst, gap);
    }
    EXPECT_LE(worst, 9);
  }
  for (int i = 0; i < 64; ++i) EXPECT_NE(maps[2][i], 0x8004);
}

// ---- neighbour-queue arbitration ----

struct Cells {
  t_l1a_CtxNear near[4]{};
  t_l1a_CtxCell cell[4]{};
  Cells() {
    for (int i = 0; i < 4; ++i) {
      cell[i].Near = &near[i];
      cell[i].BcchFreq = static_cast<std::uint16_t>(10 + i);
      near[i].OrderList.activity = L1A_PACK_ACT_BSIC;
      near[i].OrderList.MsgId = 255;
    }
    l1a10_5InitPrioArray();
    s_l1a_NCellQueue = {};
    s_l1a_PreEmpQueue = {};
    v_l1a_WaitMsg = 0;
    v_l1a_RefTime = 1000;
    v_l1a_Mode = 7;  // transfer
  }
  void Order(int i, std::uint8_t prio, std::uint16_t start, std::uint16_t stop) {
    near[i].OrderList.Prio = prio;
    near[i].OrderList.exec_time = {start, 0};
    near[i].OrderList.stop_time = stop;
  }
};

TEST(GprsArbitration, ALowerPriorityOrderEndingSixFramesBeforeGoesFirst) {
  PacketCtx ctx;
  for (int gap : {6, 5}) {
    Cells c;
    c.Order(0, 5, 1100, 1103);
    c.Order(1, 3, 1090, static_cast<std::uint16_t>(1100 - gap));
    l1a10_6UpdPrioArray(&c.cell[0]);
    l1a10_6UpdPrioArray(&c.cell[1]);
    EXPECT_EQ(l1a10_8EvalNCellQueuePrioArray(), gap == 6 ? &c.cell[1] : &c.cell[0]) << gap;
  }
}

TEST(GprsArbitration, AnOrderMustKeepSixFramesFromThePreemptiveQueuesOrder) {
  PacketCtx ctx;
  for (int gap : {6, 5}) {
    Cells c;
    c.Order(0, 2, 1100, 1103);
    s_l1a_PreEmpQueue = {&c.cell[3], static_cast<std::uint16_t>(1103 + gap), 1120, 8, 0};
    l1a10_6UpdPrioArray(&c.cell[0]);
    EXPECT_EQ(l1a10_8EvalNCellQueuePrioArray(), gap == 6 ? &c.cell[0] : nullptr) << gap;
    // After the other order on the other side as well.
    s_l1a_PreEmpQueue = {&c.cell[3], 1080, static_cast<std::uint16_t>(1100 - gap), 8, 0};
    EXPECT_EQ(l1a10_8EvalNCellQueuePrioArray(), gap == 6 ? &c.cell[0] : nullptr) << gap;
    // A pre-emptive user of priority 6 never blocks the normal queue.
    s_l1a_PreEmpQueue = {&c.cell[3], 1100, 1103, 6, 0};
    EXPECT_EQ(l1a10_8EvalNCellQueuePrioArray(), &c.cell[0]);
  }
}

TEST(GprsArbitration, OrdersAreOfferedUpTo500FramesAhead) {
  PacketCtx ctx;
  for (int ahead : {500, 501}) {
    Cells c;
    c.Order(0, 7, static_cast<std::uint16_t>(1000 + ahead), static_cast<std::uint16_t>(1000 + ahead + 12));
    l1a10_6UpdPrioArray(&c.cell[0]);
    EXPECT_EQ(p_l1a_PrioArray[7], ahead == 500 ? &c.cell[0] : nullptr) << ahead;
  }
}

TEST(GprsArbitration, NothingIsOfferedWhileAModeConfirmationIsAwaitedOrByAQueueOwner) {
  PacketCtx ctx;
  Cells c;
  c.Order(0, 2, 1100, 1103);
  v_l1a_WaitMsg = MP_pack_mode_transfer_cnf;
  l1a10_6UpdPrioArray(&c.cell[0]);
  EXPECT_EQ(p_l1a_PrioArray[2], nullptr);
  v_l1a_WaitMsg = 0;
  s_l1a_NCellQueue.p_Cell = &c.cell[0];
  l1a10_6UpdPrioArray(&c.cell[0]);
  EXPECT_EQ(p_l1a_PrioArray[2], nullptr);
  s_l1a_NCellQueue.p_Cell = nullptr;
  l1a10_6UpdPrioArray(&c.cell[0]);
  EXPECT_EQ(p_l1a_PrioArray[2], &c.cell[0]);
  // A slot keeps the order that starts first.
  c.Order(1, 2, 1090, 1093);
  l1a10_6UpdPrioArray(&c.cell[1]);
  EXPECT_EQ(p_l1a_PrioArray[2], &c.cell[1]);
  c.Order(2, 2, 1095, 1098);
  l1a10_6UpdPrioArray(&c.cell[2]);
  EXPECT_EQ(p_l1a_PrioArray[2], &c.cell[1]);
}

TEST(GprsArbitration, OrdersAllowedByPacketMode) {
  PacketCtx ctx;
  struct Case {
    std::uint8_t mode, mf, paging_action, page_mode, activity;
    bool allowed;
  };
  const Case cases[] = {
      {5, 0, 2, 0, L1A_PACK_ACT_HIGH_BCCH, true},  // 51, GSM paging group: only the high-priority read
      {5, 0, 2, 0, L1A_PACK_ACT_BSIC, false},      {5, 0, 0, 0, L1A_PACK_ACT_BSIC, true},
      {5, 0, 0, 2, L1A_PACK_ACT_SYNC, false},  // paging reorganisation
      {5, 1, 0, 2, L1A_PACK_ACT_SYNC, true},       {5, 1, 0, 2, L1A_PACK_ACT_BCCH, false},
      {6, 0, 0, 0, L1A_PACK_ACT_HIGH_BCCH, false},  // access on the 51: nothing
      {6, 0, 0, 0, L1A_PACK_ACT_SYNC, false},      {6, 1, 0, 0, L1A_PACK_ACT_BSIC_BCCH, true},
      {7, 1, 0, 0, L1A_PACK_ACT_SERV_BCCH, false}, {7, 0, 0, 0, L1A_PACK_ACT_SERV_BCCH, true},
      {7, 0, 0, 0, L1A_PACK_ACT_POWER, false},
  };
  for (const Case& k : cases) {
    Cells c;
    v_l1a_Mode = k.mode;
    ctx.pack.MultiframeConfig = k.mf;
    ctx.pack.PagingAction = k.paging_action;
    ctx.pack.PageMode = k.page_mode;
    c.near[0].OrderList.activity = k.activity;
    EXPECT_EQ(l1a10_9OrderAllowed(&c.cell[0]), k.allowed)
        << int(k.mode) << " " << int(k.mf) << " " << int(k.paging_action) << " " << int(k.activity);
  }
}

TEST(GprsArbitration, APriorityAboveNineIsABlockingError) {
  PacketCtx ctx;
  L1Reports reports;
  Cells c;
  c.Order(0, 10, 1100, 1103);
  l1a10_6UpdPrioArray(&c.cell[0]);
  EXPECT_TRUE(reports.probe.Blocking(L1A_ERR_PACK_PRIO));
}

}  // namespace
