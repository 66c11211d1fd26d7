// GSM time arithmetic of layer 1: frame numbers modulo 42432 with a wrap count
// 0 to 63 (64 x 42432 frames = the hyperframe of GSM 05.02).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_report.h"

namespace {

struct TimeCase {
  t_gsm_time from;
  std::uint16_t n;
  t_gsm_time to;
};

TEST(GsmTime, AddWrapsTheFrameAndTheWrapCount) {
  const TimeCase cases[] = {
      {{42430, 63}, 5, {3, 0}},      // across the hyperframe
      {{0, 0}, 42431, {42431, 0}},   // the largest step
      {{42431, 5}, 1, {0, 6}},       // one frame over the wrap
      {{100, 2}, 0, {100, 2}},       // nothing
      {{21216, 10}, 21216, {0, 11}}  // half and half
  };
  for (const TimeCase& c : cases) {
    t_gsm_time t = c.from;
    l1a2_24AddToGsmTime(&t, c.n);
    EXPECT_EQ(t.fn_mod42432, c.to.fn_mod42432) << c.from.fn_mod42432 << "+" << c.n;
    EXPECT_EQ(t.fn_div42432, c.to.fn_div42432) << c.from.fn_mod42432 << "+" << c.n;
  }
}

TEST(GsmTime, SubtractBorrowsFromTheWrapCount) {
  const TimeCase cases[] = {
      {{3, 0}, 5, {42430, 63}},  // back across the hyperframe
      {{10, 1}, 10, {0, 1}},     // to the wrap exactly
      {{0, 5}, 1, {42431, 4}},   // one frame back over the wrap
      {{42431, 0}, 42431, {0, 0}},
  };
  for (const TimeCase& c : cases) {
    t_gsm_time t = c.from;
    l1a2_23SubFromGsmTime(&t, c.n);
    EXPECT_EQ(t.fn_mod42432, c.to.fn_mod42432) << c.from.fn_mod42432 << "-" << c.n;
    EXPECT_EQ(t.fn_div42432, c.to.fn_div42432) << c.from.fn_mod42432 << "-" << c.n;
  }
}

TEST(GsmTime, EarliestSchedulingTimeIsFiveFramesAfterTheReference) {
  // No main cell (a case before this one in the process may have camped): wrap count 0.
  t_l1a_CtxCell* const main_cell = p_l1a_MainCell;
  p_l1a_MainCell = nullptr;
  v_l1a_RefTime = 42430;
  t_gsm_time t{};
  l1a2_22SetGsmTime(&t);
  EXPECT_EQ(t.fn_mod42432, 3);
  EXPECT_EQ(t.fn_div42432, 1);
  v_l1a_RefTime = 0;
  p_l1a_MainCell = main_cell;
}

TEST(GsmTime, DifferenceAndSumModulo42432) {
  EXPECT_EQ(l1a2_25T1MinusT2Mod42432(5, 42431), 6);
  EXPECT_EQ(l1a2_25T1MinusT2Mod42432(42431, 5), 42426);
  EXPECT_EQ(l1a2_25T1MinusT2Mod42432(7, 7), 0);
  EXPECT_EQ(l1a2_26T1PlusT2Mod42432(42431, 5), 4);
  EXPECT_EQ(l1a2_26T1PlusT2Mod42432(21216, 21216), 0);
}

struct RangeCase {
  int fn;  // 0 minus, 1 plus, 2 lower
  std::uint16_t t1, t2;
  std::uint32_t code;
};

TEST(GsmTime, ArgumentsBeyondTheCircleAreBlocking) {
  const RangeCase cases[] = {
      {0, 42432, 0, 0x1B021900}, {0, 0, 50000, 0x1B021901}, {1, 42432, 1, 0x1B021A00},
      {1, 1, 42432, 0x1B021A01}, {2, 42432, 1, 0x1B021B00}, {2, 1, 65535, 0x1B021B01},
  };
  for (const RangeCase& c : cases) {
    L1Reports r;
    std::uint32_t v = c.fn == 0   ? l1a2_25T1MinusT2Mod42432(c.t1, c.t2)
                      : c.fn == 1 ? l1a2_26T1PlusT2Mod42432(c.t1, c.t2)
                                  : l1a2_27T1LowerT2Mod42432(c.t1, c.t2);
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(r.probe.Blocking(c.code)) << std::hex << c.code;
  }
}

struct LowerCase {
  std::uint16_t t1, t2;
  std::uint8_t lower;
  std::uint32_t report;  // non-blocking code, 0 = none
};

TEST(GsmTime, LowerMeansOneTo20000FramesBefore) {
  const LowerCase cases[] = {
      {42431, 5, 1, 0},           // 6 frames before across the wrap
      {5, 42431, 0, 0},           // 6 frames after across the wrap
      {0, 20001, 0, 0x1B021B02},  // too far to tell
      {0, 20000, 1, 0},           // the farthest that counts
      {100, 100, 0, 0},           // the same frame
      {20500, 0, 0, 0x1B021B04},  // 20,500 after: too far to tell
      {22000, 0, 0, 0x1B021B05},  // 20,432 before across the wrap: too far
      {30000, 0, 1, 0},           // 12,432 before across the wrap
      {0, 22000, 0, 0x1B021B03},  // 20,432 after across the wrap: too far
      {0, 30000, 0, 0},           // 12,432 after across the wrap
  };
  for (const LowerCase& c : cases) {
    L1Reports r;
    EXPECT_EQ(l1a2_27T1LowerT2Mod42432(c.t1, c.t2), c.lower) << c.t1 << "," << c.t2;
    std::vector<std::uint32_t> expected;
    if (c.report != 0) expected.push_back(c.report);
    EXPECT_EQ(r.NonBlocking(), expected) << c.t1 << "," << c.t2;
  }
}

struct DelayCase {
  std::uint16_t start, reference;
  std::uint16_t delay;
  std::uint16_t start_after;  // the context's starting time afterwards
};

TEST(GsmTime, CalcDelayCountsFromTheReferenceAndForgetsAStartBehind) {
  const DelayCase cases[] = {
      {65535, 100, 5, 65535},  // none
      {31900, 0, 31900, 31900},
      {31901, 0, 5, 65535},  // behind
      {3, 0, 5, 3},          // nearer than the earliest time
      {10, 0, 10, 10},
      {5, 42430, 7, 5},    // across the wrap
      {0, 100, 5, 65535},  // 100 frames behind
  };
  for (const DelayCase& c : cases) {
    std::uint16_t start = c.start;
    EXPECT_EQ(l1a2_15CalcDelay(c.start, c.reference, &start), c.delay) << c.start << " from " << c.reference;
    EXPECT_EQ(start, c.start_after) << c.start << " from " << c.reference;
  }
  EXPECT_EQ(l1a2_15CalcDelay(31901, 0, nullptr), 5);
}

}  // namespace
