// Memory pools: fixed-size pools chosen by size or number, and dynamic pools of
// variable-size blocks (next-fit search, split and merge). Every block carries a
// kernel header with its pool number, link counter and queue link word.
#include "basictypes.h"
#include <cstring>
#include "rtkhooks.h"

#include "rtkpriv.h"

t_RtkPoolDesc a_PoolDescTable[RTK_NB_POOL];
t_RtkDynPoolDesc a_DynPoolDescTable[RTK_NB_DYN_POOL];
t_RtkPoolDesc* p_Rtk_PtrPoolDesc = a_PoolDescTable;
t_RtkDynPoolDesc* p_Rtk_DynPoolDesc = a_DynPoolDescTable;
// Span from the lowest pool start to the highest pool end, the end excluded. Memory between two
// pools may lie inside it, so being in the span does not prove that an address belongs to a
// cluster.
u8* p_Rtk_Ptr1stPoolMem = nullptr;
u8* p_Rtk_PtrLastPoolMem = nullptr;
u8* p_Rtk_FirstDynPoolMem = nullptr;
// Address of the highest sentinel header, not the end of memory. InDynArea accepts it, since ring
// links may point at a sentinel, while checks on user blocks demand a lower address.
u8* p_Rtk_LastDynPoolMem = nullptr;
// Bit n lets RtkGetMemory and RtkGetFittingMemoryNoTrap draw on fixed pool n. The initial value
// has bits 18 to 22 clear; GetPool does not consult the mask, so such pools can still be used by
// number.
u32 v_Rtk_PoolDroit = 0xFF83FFFF;
u8 v_DefaultDynPool = RTK_FIRST_DYN_POOL;
u16 v_Rtk_MemoryLengthRequired = 0;
t_Rtk_StoreProgCounter s_Rtk_StoreProgCounter = {0, 0};

namespace {

u8* a_PoolStart[RTK_NB_POOL];
u32 a_PoolStride[RTK_NB_POOL];

inline u8* UserOf(t_RtkCluster* c) { return reinterpret_cast<u8*>(c) + RTK_CLUSTER_HEADER_SIZE; }
// s_DynCluster must be the last part of the dynamic header, directly before the user bytes: the
// release and link paths find it at the same distance as in a fixed cluster.
inline t_RtkDynBlock* DynOf(t_RtkCluster* c) {
  return reinterpret_cast<t_RtkDynBlock*>(reinterpret_cast<u8*>(c) - offsetof(t_RtkDynBlock, s_DynCluster));
}
inline u8* DynUser(t_RtkDynBlock* b) { return reinterpret_cast<u8*>(b) + RTK_DYN_HEADER_SIZE; }
// A block stores no size of its own; it reaches up to the next header, so links must stay in
// address order. The sentinel links back to the start and must not be measured, which its link
// count of 1 prevents in the searches and merges.
inline u32 Usable(t_RtkDynBlock* b) { return static_cast<u32>(reinterpret_cast<u8*>(b->p_NextBlock) - DynUser(b)); }
inline bool InDynArea(const void* p) {
  auto* a = static_cast<const u8*>(p);
  return p_Rtk_FirstDynPoolMem && a >= p_Rtk_FirstDynPoolMem && a <= p_Rtk_LastDynPoolMem;
}
inline void WriteLength(void* user, u32 v) {
  u16 l = static_cast<u16>(v);
  std::memcpy(user, &l, sizeof l);
}

// The header of a block handed out by the pools, or null. Only addresses inside
// the pools' memory are looked at.
t_RtkCluster* HandedOut(const void* pp_User) {
  auto a = reinterpret_cast<std::uintptr_t>(pp_User);
  if (a < RTK_CLUSTER_HEADER_SIZE) return nullptr;
  auto* hdr = reinterpret_cast<u8*>(a - RTK_CLUSTER_HEADER_SIZE);
  if (p_Rtk_Ptr1stPoolMem && hdr >= p_Rtk_Ptr1stPoolMem && hdr < p_Rtk_PtrLastPoolMem) {
    auto* c = reinterpret_cast<t_RtkCluster*>(hdr);
    u8 n = c->v_PoolNumber;
    if (n >= v_RtkNbPool) return nullptr;
    // It must be the start of one of that pool's clusters.
    u8* start = a_PoolStart[n];
    if (hdr < start) return nullptr;
    auto offset = static_cast<u32>(hdr - start);  // pools are far below 4 GiB
    // With a stride of 40, offset 80 is cluster 2 and passes, provided the pool has at least three
    // clusters; offset 84 lies inside a cluster and fails.
    if (offset % a_PoolStride[n] != 0 || offset / a_PoolStride[n] >= a_PoolDescTable[n].v_NbCluster) return nullptr;
    // A link count of 0 marks a free cluster, which is how a second release is refused as long as
    // the cluster has not been handed out again.
    return c->v_Linkcounter ? c : nullptr;
  }
  auto* blk = reinterpret_cast<u8*>(a - RTK_DYN_HEADER_SIZE);
  if (InDynArea(blk) && blk < p_Rtk_LastDynPoolMem) {
    auto* c = reinterpret_cast<t_RtkCluster*>(hdr);
    if (c->v_PoolNumber < RTK_FIRST_DYN_POOL || c->v_PoolNumber >= RTK_FIRST_DYN_POOL + v_RtkNbDynPool) return nullptr;
    return c->v_Linkcounter ? c : nullptr;
  }
  return nullptr;
}

// Demand is counted on the pool that should have served the request, not on the one that did, so
// the statistics show which pool is too small. The caller masks interrupts.
void ChargeHome(t_RtkPoolDesc& d, u16 vp_Length) {
  d.v_NeededClusters = static_cast<u16>(d.v_NeededClusters + 1);
  if (d.v_NeededClusters > d.v_MaxNeededClusters) d.v_MaxNeededClusters = d.v_NeededClusters;
  if (vp_Length > d.v_MaxSize) d.v_MaxSize = vp_Length;
  if (vp_Length < d.v_MinSize) d.v_MinSize = vp_Length;
}

// Needs a non-empty free list and masked interrupts. v_EmptyPool is 255 when the home pool served
// the request, otherwise the home's number, which the release reads to take the demand off the
// right pool. RTK_FREE_MARKER as link means not queued.
t_RtkCluster* Unlink(u8 vp_Pool, t_RtkWord vp_Caller, u8 vp_Home) {
  t_RtkPoolDesc& d = a_PoolDescTable[vp_Pool];
  t_RtkCluster* c = d.p_First;
  d.p_First = reinterpret_cast<t_RtkCluster*>(c->p_PtrNext);
  c->v_Linkcounter = 1;
  c->ProgCounter = vp_Caller;
  c->v_EmptyPool = vp_Home == vp_Pool ? 255 : vp_Home;
  c->p_PtrNext = RTK_FREE_MARKER;
  return c;
}

void* GetPool(t_RtkWord vp_Caller, u8 vp_PoolId, bool trap) {
  if (vp_PoolId >= v_RtkNbPool) {
    RtkI_Error(trap ? RTK_ERR_GETPOOL_ID : RTK_ERR_GETPOOLNT_ID);
    return nullptr;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkPoolDesc& d = a_PoolDescTable[vp_PoolId];
  if (!d.p_First) {
    if (trap) {
      ChargeHome(d, d.v_ClusterLength);
    } else if (d.v_NeededClusters + 1 > d.v_MaxNeededClusters) {
      // Without the trap, just the peak records the miss: at 5 needed and a peak of 5, the peak
      // becomes 6 while v_NeededClusters stays 5, as no release will follow to lower it.
      d.v_MaxNeededClusters = static_cast<u16>(d.v_NeededClusters + 1);
    }
    mc_rtk_restore_int(w);
    if (trap) RtkI_Error(RTK_ERR_GETPOOL_EMPTY);
    return nullptr;
  }
  ChargeHome(d, d.v_ClusterLength);
  t_RtkCluster* c = Unlink(vp_PoolId, vp_Caller, vp_PoolId);
  mc_rtk_restore_int(w);
  u8* u = UserOf(c);
  if (d.v_ClusterLength >= 2) WriteLength(u, d.v_ClusterLength);
  return u;
}

u32 Grant(u32 vp_Size) {
  // RTK_DYN_ALIGN must be a power of two for the mask to work. If it were 8, a request for 61
  // bytes would become (61 + 7) & ~7 = 64, unless the minimum grant applies.
  return vp_Size < RTK_DYN_MIN_GRANT ? RTK_DYN_MIN_GRANT : (vp_Size + RTK_DYN_ALIGN - 1) & ~(RTK_DYN_ALIGN - 1);
}

void DynStats(t_RtkDynPoolDesc& d, u32 granted) {
  t_RtkDynPoolInfo& i = d.s_PoolInfo;
  if (granted > i.v_BlockMaxSize) i.v_BlockMaxSize = granted;
  if (d.v_InitialSize - d.v_CurrentSize > i.v_MaxUsedBytes) i.v_MaxUsedBytes = d.v_InitialSize - d.v_CurrentSize;
}

// Splits a block after `granted` bytes: the tail becomes a free block.
t_RtkDynBlock* SplitAfter(t_RtkDynBlock* b, u32 granted, u8 pool) {
  // The new header is carved out of the bytes of b, which must hold at least granted plus one
  // header. Free size and search pointer are left to the callers.
  auto* nb = reinterpret_cast<t_RtkDynBlock*>(DynUser(b) + granted);
  nb->p_NextBlock = b->p_NextBlock;
  nb->p_PrevBlock = b;
  b->p_NextBlock->p_PrevBlock = nb;
  b->p_NextBlock = nb;
  nb->s_DynCluster = t_RtkCluster{pool, 0, 0, RTK_FREE_MARKER, 0, 255};
  return nb;
}

// Merges the free block after `b` into it (interrupts masked).
void AbsorbNext(t_RtkDynPoolDesc& d, t_RtkDynBlock* b) {
  t_RtkDynBlock* n = b->p_NextBlock;
  b->p_NextBlock = n->p_NextBlock;
  n->p_NextBlock->p_PrevBlock = b;
  // The bytes of n were already counted as free; what is gained is its header. The search pointer
  // goes to b because it may have pointed at n, whose header has ceased to exist.
  d.v_CurrentSize += RTK_DYN_HEADER_SIZE;
  d.p_SearchPtr = b;
}

void* GetDyn(t_RtkWord vp_Caller, u16 vp_TypePool, u32 vp_Size) {
  u8 pool = vp_TypePool & 0xFF;
  // The flag silences just the no-room error; a bad pool number, a zero size or a damaged ring is
  // still reported.
  bool noTrap = (vp_TypePool & RTK_DYN_NO_TRAP) != 0;
  if (pool < RTK_FIRST_DYN_POOL || pool >= RTK_FIRST_DYN_POOL + v_RtkNbDynPool) {
    RtkI_Error(RTK_ERR_DYNGET_ID);
    return nullptr;
  }
  if (vp_Size == 0) {
    RtkI_Error(RTK_ERR_DYNGET_ZERO);
    return nullptr;
  }
  t_RtkDynPoolDesc& d = a_DynPoolDescTable[pool - RTK_FIRST_DYN_POOL];
  u32 granted = Grant(vp_Size);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkDynBlock* start = d.p_SearchPtr;
  t_RtkDynBlock* b = start;
  t_RtkDynBlock* found = nullptr;
  u16 loops = 0;
  do {
    // Both addresses are tested before the block is judged, since Usable follows p_NextBlock and a
    // corrupt link would lead the walk out of the pools.
    if (!InDynArea(b) || !InDynArea(b->p_NextBlock)) {
      s_Rtk_StoreProgCounter.FctProgCounter = vp_Caller;
      mc_rtk_restore_int(w);
      RtkI_Error(RTK_ERR_DYNGET_RING);
      return nullptr;
    }
    ++loops;
    // The sentinel fails on its link count, so the walk passes through it from the end of the pool
    // to its start.
    if (b->s_DynCluster.v_Linkcounter == 0 && b->s_DynCluster.v_PoolNumber == pool && Usable(b) >= granted) {
      found = b;
      break;
    }
    b = b->p_NextBlock;
  } while (b != start);
  if (loops > d.s_PoolInfo.v_MaxSearchLoops) d.s_PoolInfo.v_MaxSearchLoops = loops;
  if (!found) {
    s_Rtk_StoreProgCounter.FctProgCounter = vp_Caller;
    mc_rtk_restore_int(w);
    if (!noTrap) RtkI_Error(RTK_ERR_DYNGET_NOROOM);
    return nullptr;
  }
  u32 usable = Usable(found);
  // Too small a rest is handed out along with the block. Otherwise, for 200 usable bytes, 100
  // granted and a header of, say, 20, the tail keeps 80 and v_CurrentSize drops by 120.
  if (usable < granted + RTK_DYN_SPLIT_MIN) {
    granted = usable;
    d.v_CurrentSize -= usable;
  } else {
    SplitAfter(found, granted, pool);
    d.v_CurrentSize -= granted + RTK_DYN_HEADER_SIZE;
  }
  found->s_DynCluster.v_Linkcounter = 1;
  found->s_DynCluster.ProgCounter = vp_Caller;
  found->s_DynCluster.p_PtrNext = RTK_FREE_MARKER;
  found->s_DynCluster.v_EmptyPool = 255;
  if (d.p_SearchPtr == found) d.p_SearchPtr = found->p_NextBlock;
  DynStats(d, granted);
  t_RtkDynPoolInfo& i = d.s_PoolInfo;
  ++i.v_CurrBlocksNb;
  if (i.v_CurrBlocksNb > i.v_MaxBlocksNb) i.v_MaxBlocksNb = i.v_CurrBlocksNb;
  mc_rtk_restore_int(w);
  WriteLength(DynUser(found), granted);
  return DynUser(found);
}

}  // namespace

// ---- initialisation -----------------------------------------------------------------

// The sizes the configuration asked for (before the kernel's alignment), as the memory manager's
// thresholds are laid out on them.
static u32 a_Rtk_ConfiguredDynPoolSize[RTK_NB_DYN_POOL];

u32 Rtk50_15ConfiguredDynPoolSize(u8 vp_PoolId) {
  // Checked against the table size, not the configured number; a pool that was not configured
  // yields 0 without an error.
  if (vp_PoolId < RTK_FIRST_DYN_POOL || vp_PoolId >= RTK_FIRST_DYN_POOL + RTK_NB_DYN_POOL) return 0;
  return a_Rtk_ConfiguredDynPoolSize[vp_PoolId - RTK_FIRST_DYN_POOL];
}

bool RtkI_InitPools(const t_RtkInitPool* pp_Pools, u16 vp_NbPool, const t_RtkInitDynPool* pp_Dyn, u16 vp_NbDyn) {
  p_Rtk_Ptr1stPoolMem = p_Rtk_PtrLastPoolMem = nullptr;
  for (u16 n = 0; n < vp_NbPool; ++n) {
    const t_RtkInitPool& ip = pp_Pools[n];
    t_RtkPoolDesc& d = a_PoolDescTable[n];
    d = t_RtkPoolDesc{
        nullptr, ip.v_NbOfCluster, static_cast<u16>(Rtk_PoolClusterLength(ip.v_ClusterLength)), 0xFFFF, 0, 0, 0};
    a_PoolStart[n] = ip.p_PtrOfPool;
    a_PoolStride[n] = Rtk_PoolStride(ip.v_ClusterLength);
    t_RtkCluster* prev = nullptr;
    for (u16 k = 0; k < ip.v_NbOfCluster; ++k) {
      auto* c = reinterpret_cast<t_RtkCluster*>(ip.p_PtrOfPool + std::size_t{k} * a_PoolStride[n]);
      *c = t_RtkCluster{static_cast<u8>(n), 0, 0, 0, 0, 255};
      if (prev)
        prev->p_PtrNext = reinterpret_cast<t_RtkWord>(c);
      else
        d.p_First = c;
      prev = c;
    }
    u8* end = ip.p_PtrOfPool + std::size_t{ip.v_NbOfCluster} * a_PoolStride[n];
    if (!p_Rtk_Ptr1stPoolMem || ip.p_PtrOfPool < p_Rtk_Ptr1stPoolMem) p_Rtk_Ptr1stPoolMem = ip.p_PtrOfPool;
    if (!p_Rtk_PtrLastPoolMem || end > p_Rtk_PtrLastPoolMem) p_Rtk_PtrLastPoolMem = end;
  }
  p_Rtk_FirstDynPoolMem = p_Rtk_LastDynPoolMem = nullptr;
  for (u16 n = 0; n < vp_NbDyn; ++n) {
    const t_RtkInitDynPool& ip = pp_Dyn[n];
    t_RtkDynPoolDesc& d = a_DynPoolDescTable[n];
    if (n < RTK_NB_DYN_POOL) a_Rtk_ConfiguredDynPoolSize[n] = ip.v_InitialSize;
    u32 size = Rtk_DynPoolSize(ip.v_InitialSize);
    // Room is needed for two headers, the first block's and the sentinel's. On failure the pools
    // set up earlier in the loop stay set up.
    if (size < 2 * RTK_DYN_HEADER_SIZE) {
      RtkI_Error(RTK_ERR_DYNPOOL_SMALL);
      return false;
    }
    auto pool = static_cast<u8>(RTK_FIRST_DYN_POOL + n);
    auto* first = reinterpret_cast<t_RtkDynBlock*>(ip.p_PtrOfPool);
    auto* sentinel = reinterpret_cast<t_RtkDynBlock*>(ip.p_PtrOfPool + size - RTK_DYN_HEADER_SIZE);
    first->p_NextBlock = sentinel;
    first->p_PrevBlock = sentinel;
    first->s_DynCluster = t_RtkCluster{pool, 0, 0, RTK_FREE_MARKER, 0, 255};
    sentinel->p_NextBlock = first;
    sentinel->p_PrevBlock = first;
    // Pool number 255 and a link count of 1 keep the sentinel from being allocated or merged, so a
    // merge cannot run across the pool's ends.
    sentinel->s_DynCluster = t_RtkCluster{255, 1, 0, RTK_FREE_MARKER, 0, 255};
    d = t_RtkDynPoolDesc{first, first, size, static_cast<u32>(size - 2 * RTK_DYN_HEADER_SIZE),
                         t_RtkDynPoolInfo{0, static_cast<u32>(2 * RTK_DYN_HEADER_SIZE), 0, 0, 0}};
    if (!p_Rtk_FirstDynPoolMem || ip.p_PtrOfPool < p_Rtk_FirstDynPoolMem) p_Rtk_FirstDynPoolMem = ip.p_PtrOfPool;
    if (!p_Rtk_LastDynPoolMem || reinterpret_cast<u8*>(sentinel) > p_Rtk_LastDynPoolMem) {
      p_Rtk_LastDynPoolMem = reinterpret_cast<u8*>(sentinel);
    }
  }
  return true;
}

// ---- fixed pools ------------------------------------------------------------------------

void* RtkGetMemory_ClusterDebug(t_RtkWord vp_Caller, u16 vp_Length) {
  if (vp_Length == 0) {
    RtkI_Error(RTK_ERR_GETMEM_ZERO);
    return nullptr;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  // The first permitted pool long enough becomes home and is charged even if empty; the search
  // then goes on. With pools of 32, 64 and 128 bytes, the second one empty, a request for 60 has
  // home 1 and is served from pool 2. Pools must be numbered by rising length for the closest fit.
  int home = -1;
  for (u8 n = 0; n < v_RtkNbPool; ++n) {
    t_RtkPoolDesc& d = a_PoolDescTable[n];
    if (d.v_ClusterLength < vp_Length || !(v_Rtk_PoolDroit & (1u << n))) continue;
    if (home < 0) {
      home = n;
      ChargeHome(d, vp_Length);
    }
    if (d.p_First) {
      t_RtkCluster* c = Unlink(n, vp_Caller, static_cast<u8>(home));
      mc_rtk_restore_int(w);
      u8* u = UserOf(c);
      if (vp_Length >= 2) WriteLength(u, vp_Length);
      return u;
    }
  }
  v_Rtk_MemoryLengthRequired = vp_Length;
  mc_rtk_restore_int(w);
  RtkI_Error(RTK_ERR_GETMEM_NOPOOL);
  return nullptr;
}

void* RtkGetPoolMemory_ClusterDebug(t_RtkWord vp_Caller, u8 vp_PoolId) { return GetPool(vp_Caller, vp_PoolId, true); }

void* RtkGetPoolMemoryNoTrap_ClusterDebug(t_RtkWord vp_Caller, u8 vp_PoolId) {
  return GetPool(vp_Caller, vp_PoolId, false);
}

u8 RtkLinkMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer) {
  if (!pp_Pointer) {
    RtkI_Error(RTK_ERR_LINK_NULL);
    return 84;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* c = HandedOut(pp_Pointer);
  // Another link at 255 would wrap the u8 to 0, which means free.
  if (!c || c->v_Linkcounter == 255) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_LINK_NOTBLOCK);
    return 83;
  }
  ++c->v_Linkcounter;
  c->ProgCounter = vp_Caller;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkReleaseMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer) {
  if (!pp_Pointer) {
    RtkI_Error(RTK_ERR_RELEASE_NULL);
    return 84;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* c = HandedOut(pp_Pointer);
  if (!c) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_RELEASE_NOTBLOCK);
    return 83;
  }
  // The last link may not go while the block hangs in a queue, which would then point at free
  // memory. With more links the release merely lowers the count.
  if (c->p_PtrNext != RTK_FREE_MARKER && c->v_Linkcounter == 1) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_RELEASE_QUEUED);
    return 86;
  }
  if (--c->v_Linkcounter != 0) {
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  c->ProgCounter = vp_Caller;
  if (c->v_PoolNumber < RTK_FIRST_DYN_POOL) {
    u8 charged = c->v_EmptyPool == 255 ? c->v_PoolNumber : c->v_EmptyPool;
    t_RtkPoolDesc& home = a_PoolDescTable[charged];
    if (home.v_NeededClusters) --home.v_NeededClusters;
    t_RtkPoolDesc& own = a_PoolDescTable[c->v_PoolNumber];
    c->p_PtrNext = reinterpret_cast<t_RtkWord>(own.p_First);
    own.p_First = c;
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  t_RtkDynPoolDesc& d = a_DynPoolDescTable[c->v_PoolNumber - RTK_FIRST_DYN_POOL];
  t_RtkDynBlock* b = DynOf(c);
  if (d.s_PoolInfo.v_CurrBlocksNb) --d.s_PoolInfo.v_CurrBlocksNb;
  if (!InDynArea(b->p_NextBlock) || !InDynArea(b->p_PrevBlock)) {
    s_Rtk_StoreProgCounter.FctProgCounter = vp_Caller;
    s_Rtk_StoreProgCounter.LnkProgCounter = c->ProgCounter;
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_RELEASE_RING);
    return 87;
  }
  c->p_PtrNext = RTK_FREE_MARKER;
  // Counted before merging, as Usable(b) changes with the ring; AbsorbNext adds just headers.
  // Releasing 100 bytes between two free blocks, with 20-byte headers, raises v_CurrentSize by 100
  // + 20 + 20 = 140.
  d.v_CurrentSize += Usable(b);
  // Merging backwards comes first and moves b to the front block, so the second test sees the same
  // successor and can join the three into one.
  if (b->p_PrevBlock->s_DynCluster.v_Linkcounter == 0) {
    b = b->p_PrevBlock;
    AbsorbNext(d, b);
  }
  if (b->p_NextBlock->s_DynCluster.v_Linkcounter == 0) AbsorbNext(d, b);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

// ---- dynamic pools ------------------------------------------------------------------------

void* Rtk50_11GetDynMemory_ClusterDebug(t_RtkWord vp_Caller, u16 vp_TypePool, u32 vp_Size) {
  return GetDyn(vp_Caller, vp_TypePool, vp_Size);
}

void* Rtk50_12DynReallocBlock_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer, u32 vp_NewSize, u8 vp_Trap) {
  if (!pp_Pointer && vp_NewSize == 0) {
    RtkI_Error(RTK_ERR_REALLOC_NULL);
    return nullptr;
  }
  if (vp_NewSize == 0) {
    RtkReleaseMemory_ClusterDebug(vp_Caller, pp_Pointer);
    return nullptr;
  }
  if (!pp_Pointer) {
    return GetDyn(vp_Caller, static_cast<u16>(v_DefaultDynPool | (vp_Trap ? 0 : RTK_DYN_NO_TRAP)), vp_NewSize);
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  auto a = reinterpret_cast<std::uintptr_t>(pp_Pointer);
  auto* b = reinterpret_cast<t_RtkDynBlock*>(a - RTK_DYN_HEADER_SIZE);
  bool dynBlock = a >= RTK_DYN_HEADER_SIZE && InDynArea(b) && reinterpret_cast<u8*>(b) < p_Rtk_LastDynPoolMem &&
                  b->s_DynCluster.v_PoolNumber >= RTK_FIRST_DYN_POOL &&
                  b->s_DynCluster.v_PoolNumber < RTK_FIRST_DYN_POOL + v_RtkNbDynPool;
  if (!dynBlock || b->s_DynCluster.v_Linkcounter == 0) {
    if (dynBlock) {
      s_Rtk_StoreProgCounter.FctProgCounter = vp_Caller;
      s_Rtk_StoreProgCounter.LnkProgCounter = b->s_DynCluster.ProgCounter;
    }
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_REALLOC_NOTBLOCK);
    return nullptr;
  }
  if (!InDynArea(b->p_NextBlock) || !InDynArea(b->p_PrevBlock)) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_REALLOC_RING);
    return nullptr;
  }
  u8 pool = b->s_DynCluster.v_PoolNumber;
  t_RtkDynPoolDesc& d = a_DynPoolDescTable[pool - RTK_FIRST_DYN_POOL];
  u32 want = Grant(vp_NewSize);
  u32 cur = Usable(b);
  if (want <= cur) {
    if (cur - want >= RTK_DYN_SPLIT_MIN) {
      t_RtkDynBlock* tail = SplitAfter(b, want, pool);
      // The tail's header comes out of bytes that were in use and is not free space: shrinking 200
      // to 100 with a 20-byte header frees 80. AbsorbNext adds a header if the following block is
      // free as well.
      d.v_CurrentSize += Usable(tail);
      if (tail->p_NextBlock->s_DynCluster.v_Linkcounter == 0) AbsorbNext(d, tail);
    }
    b->s_DynCluster.ProgCounter = vp_Caller;
    mc_rtk_restore_int(w);
    return pp_Pointer;
  }
  t_RtkDynBlock* n = b->p_NextBlock;
  // Absorbing the neighbour gains its header too. With 100 bytes in use, 150 wanted, a 20-byte
  // header and 40 free bytes next door, 60 >= 50 holds and the block can grow in place to 160.
  if (n->s_DynCluster.v_Linkcounter == 0 && Usable(n) + RTK_DYN_HEADER_SIZE >= want - cur) {
    d.v_CurrentSize -= Usable(n);
    // Must happen before n is absorbed, since user data may then cover its header.
    if (d.p_SearchPtr == n) d.p_SearchPtr = n->p_NextBlock;
    b->p_NextBlock = n->p_NextBlock;
    n->p_NextBlock->p_PrevBlock = b;
    u32 grown = Usable(b);
    if (grown - want >= RTK_DYN_SPLIT_MIN) {
      t_RtkDynBlock* tail = SplitAfter(b, want, pool);
      d.v_CurrentSize += Usable(tail);
      grown = want;
    }
    b->s_DynCluster.ProgCounter = vp_Caller;
    DynStats(d, grown);
    mc_rtk_restore_int(w);
    return pp_Pointer;
  }
  mc_rtk_restore_int(w);
  // GetDyn masks interrupts itself. The no-trap flag leaves a lack of room to be reported here
  // with the reallocation's own code; the old block then stays allocated and untouched.
  void* moved = GetDyn(vp_Caller, static_cast<u16>(pool | RTK_DYN_NO_TRAP), vp_NewSize);
  if (!moved) {
    if (vp_Trap == 1) RtkI_Error(RTK_ERR_REALLOC_NOROOM);
    return nullptr;
  }
  std::memcpy(moved, pp_Pointer, cur);
  // Drops one link; a block linked more than once stays allocated for its other holders.
  RtkReleaseMemory_ClusterDebug(vp_Caller, pp_Pointer);
  return moved;
}

// ---- queries ----------------------------------------------------------------------------

bool RtkIsMemory(const void* pp_Pointer) {
  trace_RtkIsMemory(pp_Pointer);
  if (!pp_Pointer) {
    RtkI_Error(RTK_ERR_ISMEM_NULL);
    return false;
  }
  // A pure range test: free clusters and addresses inside a block also pass, unlike in HandedOut
  // for the fixed pools.
  auto a = reinterpret_cast<std::uintptr_t>(pp_Pointer);
  auto* hdr = reinterpret_cast<u8*>(a - RTK_CLUSTER_HEADER_SIZE);
  if (p_Rtk_Ptr1stPoolMem && hdr >= p_Rtk_Ptr1stPoolMem && hdr < p_Rtk_PtrLastPoolMem) return true;
  auto* blk = reinterpret_cast<u8*>(a - RTK_DYN_HEADER_SIZE);
  return InDynArea(blk) && blk < p_Rtk_LastDynPoolMem;
}

u8 Rtk50_16GetPoolIdentifier(const void* pp_Pointer) {
  trace_Rtk50_16GetPoolIdentifier(pp_Pointer);
  if (!pp_Pointer) {
    RtkI_Error(RTK_ERR_POOLID_NULL);
    return 84;
  }
  if (!RtkIsMemory(pp_Pointer)) {
    RtkI_Error(RTK_ERR_POOLID_RANGE);
    return 81;
  }
  u8 n = Rtk_ClusterOf(pp_Pointer)->v_PoolNumber;
  if (n >= RTK_FIRST_DYN_POOL + RTK_NB_DYN_POOL) {
    RtkI_Error(RTK_ERR_POOLID_RANGE);
    return 81;
  }
  return n;
}

s16 Rtk50_7UnusedCluster(u8 vp_PoolId) {
  trace_Rtk50_7UnusedCluster(vp_PoolId);
  if (vp_PoolId >= v_RtkNbPool) {
    RtkI_Error(RTK_ERR_UNUSED_ID);
    return 0;
  }
  const t_RtkPoolDesc& d = a_PoolDescTable[vp_PoolId];
  // Based on the peak demand since start-up, not on the clusters free now. Demand may exceed
  // supply: 10 clusters and a peak of 12 give -2.
  return static_cast<s16>(d.v_NbCluster - d.v_MaxNeededClusters);
}

u16 Rtk50_8MinSizeUsedClusters(u8 vp_PoolId) {
  trace_Rtk50_8MinSizeUsedClusters(vp_PoolId);
  if (vp_PoolId >= v_RtkNbPool) {
    RtkI_Error(RTK_ERR_MINSIZE_ID);
    return 0;
  }
  u16 v = a_PoolDescTable[vp_PoolId].v_MinSize;
  return v == 0xFFFF ? 0 : v;
}

u16 Rtk50_9MaxSizeUsedClusters(u8 vp_PoolId) {
  trace_Rtk50_9MaxSizeUsedClusters(vp_PoolId);
  if (vp_PoolId >= v_RtkNbPool) {
    RtkI_Error(RTK_ERR_MAXSIZE_ID);
    return 0;
  }
  return a_PoolDescTable[vp_PoolId].v_MaxSize;
}

u32 Rtk50_13AvailableDynPoolSize(u8 vp_PoolId) {
  trace_Rtk50_13AvailableDynPoolSize(vp_PoolId);
  if (vp_PoolId < RTK_FIRST_DYN_POOL || vp_PoolId >= RTK_FIRST_DYN_POOL + v_RtkNbDynPool) {
    RtkI_Error(RTK_ERR_AVAILDYN_ID);
    return 0;
  }
  // A total over the free blocks; a request of this size can fail when the space is split up.
  return a_DynPoolDescTable[vp_PoolId - RTK_FIRST_DYN_POOL].v_CurrentSize;
}

u32 Rtk50_14InitialDynPoolSize(u8 vp_PoolId) {
  trace_Rtk50_14InitialDynPoolSize(vp_PoolId);
  if (vp_PoolId < RTK_FIRST_DYN_POOL || vp_PoolId >= RTK_FIRST_DYN_POOL + v_RtkNbDynPool) {
    RtkI_Error(RTK_ERR_INITDYN_ID);
    return 0;
  }
  // Size after the kernel's rounding and including headers, unlike Rtk50_15ConfiguredDynPoolSize.
  return a_DynPoolDescTable[vp_PoolId - RTK_FIRST_DYN_POOL].v_InitialSize;
}

// ---- public entries: they tag the block with the caller's address ----

#define RTK_CALLER reinterpret_cast<t_RtkWord>(__builtin_return_address(0))

// RTK_CALLER has to be expanded in the public function itself; inside a helper it would yield an
// address in this code instead of the user's.
void* RtkGetMemory(u16 vp_Length) {
  trace_RtkGetMemory(vp_Length);
  return RtkGetMemory_ClusterDebug(RTK_CALLER, vp_Length);
}
void* RtkGetPoolMemory(u8 vp_PoolId) {
  trace_RtkGetPoolMemory(vp_PoolId);
  return RtkGetPoolMemory_ClusterDebug(RTK_CALLER, vp_PoolId);
}
void* RtkGetPoolMemoryNoTrap(u8 vp_PoolId) {
  trace_RtkGetPoolMemoryNoTrap(vp_PoolId);
  return RtkGetPoolMemoryNoTrap_ClusterDebug(RTK_CALLER, vp_PoolId);
}
void* RtkGetFittingMemoryNoTrap(u16 vp_Length) {
  int best = -1;
  for (u8 p = 0; p < RTK_NB_POOL; ++p) {
    const t_RtkPoolDesc& d = a_PoolDescTable[p];
    // A pool whose peak demand has reached its size is skipped even if a cluster is free now. For
    // a non-zero request, table entries without a configured pool have length 0 and drop out on
    // the length test, before Rtk50_7UnusedCluster could report them.
    if (!(v_Rtk_PoolDroit & (1u << p)) || d.v_ClusterLength < vp_Length || Rtk50_7UnusedCluster(p) <= 0) continue;
    if (best < 0 || d.v_ClusterLength < a_PoolDescTable[best].v_ClusterLength) best = p;
  }
  return best < 0 ? nullptr : RtkGetPoolMemoryNoTrap(static_cast<u8>(best));
}
u8 RtkReleaseMemory(void* pp_Pointer) {
  trace_RtkReleaseMemory(pp_Pointer);
  return RtkReleaseMemory_ClusterDebug(RTK_CALLER, pp_Pointer);
}
u8 RtkLinkMemory(void* pp_Pointer) {
  trace_RtkLinkMemory(pp_Pointer);
  return RtkLinkMemory_ClusterDebug(RTK_CALLER, pp_Pointer);
}
void* Rtk50_11GetDynMemory(u16 vp_TypePool, u32 vp_Size) {
  trace_Rtk50_11GetDynMemory(vp_TypePool, vp_Size);
  return Rtk50_11GetDynMemory_ClusterDebug(RTK_CALLER, vp_TypePool, vp_Size);
}
void* Rtk50_12DynReallocBlock(void* pp_Pointer, u32 vp_NewSize, u8 vp_Trap) {
  trace_Rtk50_12DynReallocBlock(pp_Pointer, vp_NewSize, vp_Trap);
  return Rtk50_12DynReallocBlock_ClusterDebug(RTK_CALLER, pp_Pointer, vp_NewSize, vp_Trap);
}
