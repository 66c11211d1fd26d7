// Memory pools: choice by size and permission, links and release, the dynamic
// pools' split, merge and resize. Run from the host right after the kernel
// objects are created (no task runs; the start region is still open).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel_harness.h"

namespace {

std::uint16_t FirstWord(const void* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class Pools : public ::testing::Test {
 protected:
  void SetUp() override { kh::init({}); }
};

TEST_F(Pools, ChosenBySizeThenByTheNextPoolThatHasRoom) {
  void* p = RtkGetMemory(13);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(p), 1);
  EXPECT_EQ(FirstWord(p), 13);
  RtkReleaseMemory(p);
  // Exhaust pool 1: the request goes to pool 2 and is charged to pool 1.
  std::vector<void*> held;
  for (int i = 0; i < 250; ++i) held.push_back(RtkGetMemory(20));
  void* q = RtkGetMemory(13);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(q), 2);
  EXPECT_EQ(Rtk_ClusterOf(q)->v_EmptyPool, 1);
  EXPECT_EQ(a_PoolDescTable[1].v_NeededClusters, 251);
  EXPECT_EQ(a_PoolDescTable[2].v_NeededClusters, 0);
  RtkReleaseMemory(q);
  EXPECT_EQ(a_PoolDescTable[1].v_NeededClusters, 250);
  EXPECT_EQ(Rtk50_7UnusedCluster(1), 250 - 251);
  for (void* h : held) RtkReleaseMemory(h);
  EXPECT_EQ(a_PoolDescTable[1].v_NeededClusters, 0);
  EXPECT_TRUE(kh::errors().empty());
}

TEST_F(Pools, PermissionMaskKeepsPools18To22ForRequestsByNumber) {
  void* p = RtkGetMemory(16);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(p), 1);
  void* q = RtkGetPoolMemory(18);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(q), 18);
  EXPECT_EQ(FirstWord(q), 16);  // the cluster length, not a request
  EXPECT_EQ(Rtk50_8MinSizeUsedClusters(1), 16);
  EXPECT_EQ(Rtk50_9MaxSizeUsedClusters(1), 16);
}

TEST_F(Pools, RefusalsByNumberAndSize) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(RtkGetPoolMemory(22), nullptr);
  EXPECT_EQ(RtkGetPoolMemoryNoTrap(22), nullptr);
  EXPECT_TRUE(kh::errors().empty());
  EXPECT_EQ(a_PoolDescTable[22].v_MaxNeededClusters, 4);  // the no-trap miss raises the peak
  EXPECT_EQ(RtkGetPoolMemory(22), nullptr);
  EXPECT_TRUE(kh::raised(0x640AA5));
  EXPECT_EQ(RtkGetPoolMemory(23), nullptr);
  EXPECT_TRUE(kh::raised(0x640AA3));
  EXPECT_EQ(RtkGetPoolMemoryNoTrap(23), nullptr);
  EXPECT_TRUE(kh::raised(0x640CA3));
  EXPECT_EQ(RtkGetMemory(55001), nullptr);
  EXPECT_TRUE(kh::raised(0x6402A5));
  EXPECT_EQ(v_Rtk_MemoryLengthRequired, 55001);
  EXPECT_EQ(RtkGetMemory(0), nullptr);
  EXPECT_TRUE(kh::raised(0x6402AB));
}

TEST_F(Pools, LinksAndRelease) {
  void* p = RtkGetMemory(100);
  ASSERT_EQ(RtkLinkMemory(p), RTK_OK);
  EXPECT_EQ(RtkReleaseMemory(p), RTK_OK);
  EXPECT_EQ(a_PoolDescTable[5].v_NeededClusters, 1);  // still held once
  EXPECT_EQ(RtkReleaseMemory(p), RTK_OK);
  EXPECT_EQ(a_PoolDescTable[5].v_NeededClusters, 0);
  EXPECT_TRUE(kh::errors().empty());
  EXPECT_EQ(RtkReleaseMemory(p), 83);  // counter already 0
  EXPECT_TRUE(kh::raised(0x6404A7));
  EXPECT_EQ(RtkLinkMemory(p), 83);
  EXPECT_TRUE(kh::raised(0x6406A7));
  EXPECT_EQ(RtkReleaseMemory(nullptr), 84);
  EXPECT_TRUE(kh::raised(0x6404A9));
  EXPECT_EQ(RtkLinkMemory(nullptr), 84);
  EXPECT_TRUE(kh::raised(0x6406A9));
  int local = 0;
  kh::clear_errors();
  EXPECT_EQ(RtkReleaseMemory(&local), 83);  // not pool memory: its bytes are never touched
  EXPECT_TRUE(kh::raised(0x6404A7));
  EXPECT_FALSE(RtkIsMemory(&local));
  EXPECT_TRUE(RtkIsMemory(p));
  // A block in a queue cannot lose its last link.
  t_RtkQueue q;
  RtkInitQueue(&q);
  void* b = RtkGetMemory(8);
  RtkQueue(&q, b);
  EXPECT_EQ(RtkReleaseMemory(b), 86);
  EXPECT_TRUE(kh::raised(0x6404AD));
  EXPECT_EQ(RtkDeQueue(&q), b);
  EXPECT_EQ(RtkReleaseMemory(b), RTK_OK);
}

// ---- dynamic pools (host header and granularity: RTK_DYN_HEADER_SIZE, RTK_DYN_ALIGN) ----

constexpr std::uint32_t H = RTK_DYN_HEADER_SIZE;

TEST_F(Pools, DynamicPoolStartsWithOneFreeBlock) {
  const std::uint32_t initial = Rtk_DynPoolSize(18450);
  EXPECT_EQ(Rtk50_14InitialDynPoolSize(23), initial);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(23), initial - 2 * H);
  void* p = Rtk50_11GetDynMemory(23, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(FirstWord(p), RTK_DYN_MIN_GRANT);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(23), initial - 2 * H - RTK_DYN_MIN_GRANT - H);
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(p), 23);
  EXPECT_TRUE(RtkIsMemory(p));
  RtkReleaseMemory(p);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(23), initial - 2 * H);
}

TEST_F(Pools, DynamicBlockIsSplitOnlyWhenTheRestCanHoldABlock) {
  const std::uint32_t free0 = Rtk50_13AvailableDynPoolSize(24);
  // A hole of 48 usable bytes, then one of 80, with everything else taken.
  void* a = Rtk50_11GetDynMemory(24, 48);
  void* b = Rtk50_11GetDynMemory(24, 16);
  void* c = Rtk50_11GetDynMemory(24, 80);
  void* d = Rtk50_11GetDynMemory(24, 16);
  void* rest = Rtk50_11GetDynMemory(24, free0 - 48 - 16 - 80 - 16 - 4 * H);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(24), 0u);
  RtkReleaseMemory(a);
  RtkReleaseMemory(c);
  void* whole = Rtk50_11GetDynMemory(24, 12);  // 48 < 16 + split minimum: the whole hole
  EXPECT_EQ(whole, a);
  EXPECT_EQ(FirstWord(whole), 48);
  void* split = Rtk50_11GetDynMemory(24, 12);  // 80 = 16 + split minimum: split
  EXPECT_EQ(split, c);
  EXPECT_EQ(FirstWord(split), RTK_DYN_MIN_GRANT);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(24), 80 - RTK_DYN_MIN_GRANT - H);
  EXPECT_EQ(Rtk50_11GetDynMemory(24 | RTK_DYN_NO_TRAP, 64), nullptr);  // no room, no error
  EXPECT_TRUE(kh::errors().empty());
  EXPECT_EQ(Rtk50_11GetDynMemory(24, 64), nullptr);
  EXPECT_TRUE(kh::raised(0x6416A5));
  (void)b;
  (void)d;
}

TEST_F(Pools, ReleasedNeighboursMerge) {
  const std::uint32_t free0 = Rtk50_13AvailableDynPoolSize(25);
  void* x = Rtk50_11GetDynMemory(25, 100);
  void* y = Rtk50_11GetDynMemory(25, 200);
  void* z = Rtk50_11GetDynMemory(25, 300);
  RtkReleaseMemory(y);
  RtkReleaseMemory(x);  // merges with y
  const t_RtkDynPoolDesc& d = a_DynPoolDescTable[2];
  EXPECT_EQ(d.p_FirstBlock->s_DynCluster.v_Linkcounter, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uint8_t*>(d.p_FirstBlock->p_NextBlock) -
                                       reinterpret_cast<std::uint8_t*>(d.p_FirstBlock)),
            H + 112 + H + 208);
  RtkReleaseMemory(z);  // all three and the space after them become one block
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(25), free0);
  EXPECT_EQ(d.p_FirstBlock->p_NextBlock->s_DynCluster.v_PoolNumber, 255);  // next is the sentinel
  EXPECT_EQ(d.s_PoolInfo.v_CurrBlocksNb, 0);
  EXPECT_EQ(d.s_PoolInfo.v_MaxBlocksNb, 3);
}

TEST_F(Pools, ResizeInPlaceOrByMoving) {
  auto* p = static_cast<std::uint8_t*>(Rtk50_11GetDynMemory(26, 64));
  std::memset(p, 0xAB, 64);
  // Growing into the free space after it keeps the block where it is.
  EXPECT_EQ(Rtk50_12DynReallocBlock(p, 128, 1), p);
  // Shrinking keeps it too and gives the tail back.
  const std::uint32_t before = Rtk50_13AvailableDynPoolSize(26);
  EXPECT_EQ(Rtk50_12DynReallocBlock(p, 32, 1), p);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(26), before + 96);
  // With its next neighbour in use, growing moves it and copies the contents.
  void* blocker = Rtk50_11GetDynMemory(26, 16);
  ASSERT_EQ(static_cast<std::uint8_t*>(blocker), p + 32 + H);
  auto* moved = static_cast<std::uint8_t*>(Rtk50_12DynReallocBlock(p, 256, 1));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, p);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(moved[i], 0xAB);
  EXPECT_EQ(Rtk50_12DynReallocBlock(moved, 0, 1), nullptr);  // size 0 releases
  void* fresh = Rtk50_12DynReallocBlock(nullptr, 40, 1);     // NULL takes from the default pool
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(fresh), 23);
  EXPECT_TRUE(kh::errors().empty());
  EXPECT_EQ(Rtk50_12DynReallocBlock(nullptr, 0, 1), nullptr);
  EXPECT_TRUE(kh::raised(0x6418A9));
  int local[8] = {};
  EXPECT_EQ(Rtk50_12DynReallocBlock(local + 4, 8, 1), nullptr);
  EXPECT_TRUE(kh::raised(0x6418A7));
  EXPECT_EQ(Rtk50_12DynReallocBlock(blocker, 1000000, 0), nullptr);  // no room, no trap
  EXPECT_FALSE(kh::raised(0x6418A5));
  EXPECT_EQ(Rtk50_12DynReallocBlock(blocker, 1000000, 1), nullptr);
  EXPECT_TRUE(kh::raised(0x6418A5));
}

TEST_F(Pools, DynamicRefusals) {
  EXPECT_EQ(Rtk50_11GetDynMemory(22, 10), nullptr);
  EXPECT_TRUE(kh::raised(0x6416A3));
  EXPECT_EQ(Rtk50_11GetDynMemory(23, 0), nullptr);
  EXPECT_TRUE(kh::raised(0x6416AB));
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(2), 0u);
  EXPECT_TRUE(kh::raised(0x641AA3));
  EXPECT_EQ(Rtk50_14InitialDynPoolSize(28), 0u);
  EXPECT_TRUE(kh::raised(0x641CA3));
  EXPECT_EQ(Rtk50_16GetPoolIdentifier(nullptr), 84);
  EXPECT_TRUE(kh::raised(0x6420A9));
  EXPECT_FALSE(RtkIsMemory(nullptr));
  EXPECT_TRUE(kh::raised(0x6408A9));
  // A damaged ring is detected instead of followed.
  void* p = Rtk50_11GetDynMemory(27, 64);
  t_RtkDynBlock* b = reinterpret_cast<t_RtkDynBlock*>(static_cast<std::uint8_t*>(p) - H);
  t_RtkDynBlock* saved = b->p_NextBlock;
  b->p_NextBlock = reinterpret_cast<t_RtkDynBlock*>(&saved);
  EXPECT_EQ(RtkReleaseMemory(p), 87);
  EXPECT_TRUE(kh::raised(0x6404AF));
  b->p_NextBlock = saved;
}

}  // namespace
