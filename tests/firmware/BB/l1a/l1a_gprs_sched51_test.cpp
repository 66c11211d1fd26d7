// Start frames of the neighbour orders in packet idle on the 51-multiframe:
// the FCCH search windows at positions 12 and 36, the SCH ten or eleven frames
// later, the BSIC re-confirmation on the neighbour's SCH frame, the BCCH blocks
// of the system information wanted (GSM 05.02 6.3.1.3: TC = (FN div 51) mod
// 8), the power measurements, and the moves away from the own paging block and
// the cell-broadcast slots by whole 51-multiframes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_report.h"

namespace {

constexpr std::uint8_t K_FCH = 0, K_SCH = 2, K_BSIC = 3, K_BCCH_FIRST = 4, K_BSIC_RETRY = 6, K_POWER_NOW = 7,
                       K_BCCH = 15;

// Packet idle on the 51-multiframe: the serving cell (time base 0) and a neighbour `offset` frames
// ahead of it, quarter bit 1234.
struct Idle51 {
  t_l1a_CtxMain main{};
  t_l1a_CtxMainPacket pack{};
  t_l1a_CtxCell serving{}, neigh{};
  t_l1a_CtxNear serving_near{}, neigh_near{};
  explicit Idle51(std::uint16_t ref, std::uint16_t offset = 0) {
    main.p_Packet = &pack;
    pack.FixedConcatParam.FixedUlStartTime = L1A_START_NONE;
    pack.MultiframeConfig = 0;
    p_l1a_MainCtx = &main;
    serving.Near = &serving_near;
    neigh.Near = &neigh_near;
    neigh_near.Time.fn_mod42432 = offset;
    neigh_near.Time.Qb = 1234;
    p_l1a_MainCell = &serving;
    v_l1a_Mode = 5;
    v_l1a_RefTime = ref;
  }
  ~Idle51() {
    p_l1a_MainCtx = nullptr;
    p_l1a_MainCell = nullptr;
  }
  t_exec_time Order(std::uint8_t kind, std::uint16_t prev = 0) {
    t_exec_time o{};
    const t_exec_time p{prev, 0};
    l1a13_1SchedIdle_51(&o, kind, &neigh, &p);
    return o;
  }
};

// R, the reference frame + 5, at a chosen position of the 51-multiframe of number `mf`.
std::uint16_t RefAt(std::uint32_t mf, std::uint32_t pos) { return static_cast<std::uint16_t>(51 * mf + pos - 5); }

TEST(L1aSched51, FchSearchWindowsStartAtPositions12And36) {
  struct Case {
    std::uint32_t pos, want;
  };
  for (const Case& c : {Case{5, 12}, Case{12, 12}, Case{13, 36}, Case{36, 36}, Case{37, 51 + 12}, Case{50, 51 + 12}}) {
    Idle51 s(RefAt(40, c.pos));
    const t_exec_time o = s.Order(K_FCH);
    EXPECT_EQ(o.tdma_frame, 51 * 40 + c.want) << c.pos;
    EXPECT_EQ(o.qb, 1875) << c.pos;
  }
}

TEST(L1aSched51, SchFollowsTheFchElevenFramesLaterOrTwentyOneBeforePosition7) {
  struct Case {
    std::uint32_t prev_pos, want;
  };
  for (const Case& c : {Case{30, 41}, Case{47, 58}, Case{45, 66}, Case{46, 57 + 10}}) {
    Idle51 s(1000);
    const t_exec_time o = s.Order(K_SCH, static_cast<std::uint16_t>(51 * 30 + c.prev_pos));
    EXPECT_EQ(o.tdma_frame, 51 * 30 + c.want) << c.prev_pos;
    EXPECT_EQ(o.qb, 1234);
  }
}

// From position 10 at the earliest (40 and above: the next multiframe's 10), onto the neighbour's next
// SCH frame (GSM 05.02: 1, 11, 21, 31, 41 of its 51-multiframe; after 41 the next multiframe's 1).
TEST(L1aSched51, BsicReconfirmationLandsOnTheNeighboursSchFrame) {
  struct Case {
    std::uint32_t pos;
    std::uint16_t offset;
    std::uint32_t want;
  };
  for (const Case& c : {Case{20, 0, 21}, Case{5, 0, 11}, Case{20, 25, 20 + 7}, Case{5, 40, 10 + 2},
                        Case{45, 0, 51 + 11}, Case{15, 0, 21}, Case{21, 0, 21}, Case{30, 3, 30 + 8}}) {
    Idle51 s(RefAt(60, c.pos), c.offset);
    const t_exec_time o = s.Order(K_BSIC);
    EXPECT_EQ(o.tdma_frame, 51 * 60 + c.want) << c.pos << " " << c.offset;
    EXPECT_EQ(o.qb, 1234);
  }
  // The retry: 204 frames after the previous order, by the same rule.
  Idle51 s(1000);
  const t_exec_time o = s.Order(K_BSIC_RETRY, static_cast<std::uint16_t>(51 * 10 + 20 - 204));
  EXPECT_EQ(o.tdma_frame, 51 * 10 + 21);
}

// The first BCCH read: SI 3 (bit 4, TC 2 and 6) or SI 4 (bit 5, TC 3 and 7) / bit 6 (TC 7), the block at the
// neighbour's frame 2 of the TC; split paging: an extended-BCCH bit is read 4 frames later.
TEST(L1aSched51, FirstBcchReadTakesTheNextTcOfItsBits) {
  struct Case {
    std::uint32_t tc, pos;
    std::uint16_t map;
    std::uint32_t want_mf;
    std::uint16_t bits;
  };
  // Base multiframe 800 (TC 0 of the 8-multiframe cycle).
  for (const Case& c : {Case{0, 20, 0x10, 2, 0x10}, Case{4, 1, 0x10, 6, 0x10}, Case{0, 20, 0x20, 3, 0x20},
                        Case{3, 1, 0x40, 3, 0x40}, Case{5, 30, 0x40, 7, 0x40}, Case{7, 1, 0x60, 7, 0x20}}) {
    Idle51 s(RefAt(800 + c.tc, c.pos));
    s.neigh_near.SIToDecode.CurSysInfoMap = c.map;
    const t_exec_time o = s.Order(K_BCCH_FIRST);
    const std::uint32_t ext = (c.bits & 0x33F) == 0 ? 4 : 0;
    EXPECT_EQ(o.tdma_frame, 51 * (800 + c.want_mf) + 2 + ext) << c.tc << " " << c.map;
    EXPECT_EQ(s.neigh_near.SIToDecode.SysInfo, c.bits) << c.tc << " " << c.map;
  }
}

// A BCCH read: three frames before the block of the first TC (cyclically) with a wanted bit.
TEST(L1aSched51, BcchReadTakesTheFirstWantedTcThreeFramesAhead) {
  struct Case {
    std::uint16_t map;
    std::uint32_t tc;
    std::uint16_t bits;
  };
  // From TC 1 position 10 (+ 3: 13): the neighbour's frame 2 of TC 2 on.
  for (const Case& c : {Case{0x001, 8, 0x001}, Case{0x401, 8, 0x401}, Case{0x010, 2, 0x010}, Case{0x200, 4, 0x200},
                        Case{0x002, 9, 0x002}}) {
    Idle51 s(RefAt(801, 10));
    s.neigh_near.SIToDecode.CurSysInfoMap = c.map;
    const t_exec_time o = s.Order(K_BCCH);
    const std::uint32_t ext = (c.bits & 0x33F) == 0 ? 4 : 0;
    EXPECT_EQ(o.tdma_frame, 51 * (800 + c.tc) + 2 + ext - 3) << c.map;
    EXPECT_EQ(s.neigh_near.SIToDecode.SysInfo, c.bits) << c.map;
  }
}

TEST(L1aSched51, PowerMeasurementAtOnceMovesToPosition10) {
  Idle51 s(1000);  // R 1005: the next multiple of 26 is 1014 (position 45), then the next multiframe's 10
  const t_exec_time o = s.Order(K_POWER_NOW);
  EXPECT_EQ(o.tdma_frame, 1020 + 10);
}

// An order in the own paging block's multiframe moves by whole multiframes; with the GSM paging group the
// paging multiframes are those of NoMulti51Pch modulo BS_PA_MFRMS.
TEST(L1aSched51, OrdersMoveAwayFromTheOwnPagingMultiframes) {
  {
    Idle51 s(RefAt(64 * 5 + 3, 5));
    s.pack.SplitPagingParam.PagingBitMap[3] = 1 << 2;
    s.pack.SplitPagingParam.PagingBitMap[4] = 0x8004;  // a dummy block is read as well
    EXPECT_EQ(s.Order(K_FCH).tdma_frame, 51 * (64 * 5 + 5) + 12);
  }
  {
    Idle51 s(RefAt(90, 5));
    s.pack.PagingAction = 1;
    s.pack.CCCH_Desc.BsPaMfrms = 4;
    s.pack.NormalPagingParam.NoMulti51Pch = 2;  // 90 mod 4 = 2: the paging multiframe
    EXPECT_EQ(s.Order(K_FCH).tdma_frame, 51 * 91 + 12);
  }
  {
    Idle51 s(RefAt(88, 5));
    s.main.NbSlotSmscb = 1;  // cell broadcast read: multiframes 0 to 3 of each eight are taken
    EXPECT_EQ(s.Order(K_FCH).tdma_frame, 51 * 92 + 12);
  }
}

TEST(L1aSched51, ImpossibleRequestsAreBlocking) {
  L1Reports rep;
  {
    Idle51 s(RefAt(64, 5));
    for (std::uint16_t& w : s.pack.SplitPagingParam.PagingBitMap) w = 1 << 1;
    s.Order(K_FCH);
    EXPECT_TRUE(rep.probe.Blocking(0x1B0D0103)) << "no free multiframe in 64";
  }
  {
    Idle51 s(1000);
    s.Order(5);
    EXPECT_TRUE(rep.probe.Blocking(0x1B0D0102));
  }
  {
    Idle51 s(1000);
    s.Order(K_BCCH_FIRST);
    EXPECT_TRUE(rep.probe.Blocking(0x1B0D0100)) << "nothing to read";
  }
}

// Across the wrap of the frame count (42432 = 832 x 51) the order keeps its multiframe position.
TEST(L1aSched51, TheWrapKeepsThePosition) {
  Idle51 s(42420);  // R 42425, position 44: the next multiframe's 12 is past the wrap
  EXPECT_EQ(s.Order(K_FCH).tdma_frame, 12);
}

}  // namespace
