// Data memory manager: congestion at the low threshold and flow again at the
// high one (pool 23: 5,535 and 12,916 free bytes), users told once per
// crossing, newest registration first; access limits; misuse refused.
#include <gtest/gtest.h>

#include <vector>

#include "dmm.h"
#include "error_probe.h"
#include "kernel_harness.h"

namespace {

// Takes and releases pool memory through the data memory manager and checks when it tells its
// users to stop and to go on, whom it refuses, and which errors it raises. A pool is first
// associated with two percentages, then users register a callback for it. The callbacks write to
// this shared list, so one comparison covers who was told, what and in which order. The fixture
// empties the list and starts kernel and manager afresh for each case.
std::vector<int> g_calls;  // user id * 10 + stop flag, in call order
// Stop gives 11 and resume gives 10; the second user gives 21 and 20.
void user1(std::uint8_t stop) { g_calls.push_back(10 + stop); }
void user2(std::uint8_t stop) { g_calls.push_back(20 + stop); }

class Dmm : public ::testing::Test {
 protected:
  // The kernel comes first, as the manager hands out memory from the kernel's pools.
  void SetUp() override {
    kh::init({});
    g_calls.clear();
    dmm0_0Init();
  }
};

TEST_F(Dmm, Pool23ThresholdsWithHysteresis) {
  // 30 and 70 percent. Both expected limits fit a base of 18,452 bytes, rounded down from 5,535.6
  // and 12,916.4.
  dmm0_1AssociatePool(23, 30, 70);
  const t_PoolControlBlock* p = s_PoolTablePointer->p_PoolControlBlock[0];
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->v_LowSize, 5535u);
  EXPECT_EQ(p->v_HighSize, 12916u);
  EXPECT_EQ(p->v_FlowState, DMM_FLOWING);
  dmm0_3Register(23, user1);
  dmm0_3Register(23, user2);

  std::vector<void*> held;
  // The free size is read before each take, so the loop ends with the take that brings it to 5,535
  // or less. Up to then no user may have been told.
  while (Rtk50_13AvailableDynPoolSize(23) > 5535) {
    EXPECT_TRUE(g_calls.empty()) << "told to stop above the low threshold";
    void* b = dmm0_4GetMemoryNoTrap(23, 40, 500);
    ASSERT_NE(b, nullptr);
    held.push_back(b);
  }
  EXPECT_EQ(g_calls, (std::vector<int>{21, 11})) << "both users stopped, newest registration first";
  EXPECT_EQ(p->v_FlowState, DMM_CONGESTED);
  held.push_back(dmm0_4GetMemoryNoTrap(23, 40, 500));
  EXPECT_EQ(g_calls.size(), 2u) << "a later take does not tell them again";

  g_calls.clear();
  while (!held.empty()) {
    dmm0_5ReleaseMemory(held.back());
    held.pop_back();
    // Between the two limits the pool stays congested although it is above the low one. This gap
    // keeps users from being stopped and resumed at every small change.
    if (Rtk50_13AvailableDynPoolSize(23) < 12916) {
      EXPECT_TRUE(g_calls.empty()) << "still congested below the high threshold";
      EXPECT_EQ(p->v_FlowState, DMM_CONGESTED);
    } else {
      EXPECT_EQ(g_calls, (std::vector<int>{20, 10}));
      EXPECT_EQ(p->v_FlowState, DMM_FLOWING);
    }
  }
  EXPECT_EQ(g_calls, (std::vector<int>{20, 10})) << "resumed once";
}

TEST_F(Dmm, AccessLimitedToConfiguredEntities) {
  dmm0_1AssociatePool(23, 30, 70);
  dmm0_7LimitAcces(23);
  // Starts at a value the call does not give, so that the 1 must come from the call.
  std::uint8_t state = 9;
  dmm0_8GetAccesState(23, &state);
  EXPECT_EQ(state, 1);
  void* a = dmm0_4GetMemoryNoTrap(23, 3, 100);  // configuration 0xFFFFFFFF: everyone served
  EXPECT_NE(a, nullptr);
  // Bit n of the configuration stands for entity n, so only entity 5 of the first 32 is served.
  const std::uint32_t only5 = 1u << 5;
  dmm0_2Configure(23, &only5);
  EXPECT_EQ(dmm0_4GetMemoryNoTrap(23, 3, 100), nullptr);
  void* b = dmm0_4GetMemoryNoTrap(23, 5, 100);
  void* c = dmm0_4GetMemoryNoTrap(23, 40, 100);  // ids from 32 are never refused
  EXPECT_NE(b, nullptr);
  EXPECT_NE(c, nullptr);
  dmm0_6UnlimitAcces(23);
  // Entity 3 is served again although the configuration still names only entity 5: the mask counts
  // only while access is limited.
  void* d = dmm0_4GetMemoryNoTrap(23, 3, 100);
  EXPECT_NE(d, nullptr);
  for (void* m : {a, b, c, d}) dmm0_5ReleaseMemory(m);
}

TEST_F(Dmm, UnmanagedPoolIsServedDirectly) {
  void* a = dmm0_9GetMemory(25, 0, 64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(a), 25);
  dmm0_5ReleaseMemory(a);
}

TEST_F(Dmm, MisuseIsABlockingError) {
  struct Case {
    std::uint32_t code;
    void (*call)();
  };
  const Case cases[] = {
      {0xDA000106, [] { dmm0_1AssociatePool(23, 70, 30); }}, {0xDA000105, [] { dmm0_1AssociatePool(23, 30, 101); }},
      {0xDA000101, [] { dmm0_1AssociatePool(22, 30, 70); }}, {0xDA000102, [] { dmm0_1AssociatePool(28, 30, 70); }},
      {0xDA000103, [] { dmm0_1AssociatePool(24, 30, 70); }},  // 24 associated below
      {0xDA000304, [] { dmm0_3Register(26, user1); }},       {0xDA000401, [] { dmm0_4GetMemoryNoTrap(1, 0, 10); }},
      {0xDA000902, [] { dmm0_9GetMemory(30, 0, 10); }},      {0xDA000704, [] { dmm0_7LimitAcces(27); }},
  };
  // Must come before the loop: error 0xDA000103 arises only because pool 24 is already associated.
  // Pools 26 and 27 are left out on purpose, as their cases need a pool without association.
  dmm0_1AssociatePool(24, 30, 70);
  for (const Case& c : cases) {
    // A new probe for each case, so that an error raised by one call is not counted for the next.
    ErrorProbe probe;
    c.call();
    EXPECT_TRUE(probe.Blocking(c.code)) << std::hex << c.code;
  }
}

}  // namespace
