// The EMS engine's private heap: first fit over an address-ordered free list,
// blocks cut from the end of the free block they come from, neighbours merged
// on release. Everything is linear in the number of blocks; the area is at most
// 64 KB, so every offset and counter fits 16 bits.
//
// A double free or a foreign pointer is not detected in the handset build. The
// sanitizer build poisons the whole area and opens only what a caller asked for,
// so a test that reads past a block or uses one after its release is stopped;
// a debug build refuses to release a block whose header is not sane.
#include "emsheap.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMS_HEAP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(EMS_HEAP_ASAN)
#define EMS_HEAP_ASAN 1
#endif

#ifdef EMS_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#define EMS_HEAP_RAW __attribute__((no_sanitize_address, noinline))
#else
#define EMS_HEAP_RAW
#endif

MemMgrState gMemMgr;

namespace {

constexpr u16 k_Header = 4;

// Headers and copies inside the heap may touch poisoned bytes: these helpers
// are the only places that read or write them.
EMS_HEAP_RAW u16 NextOf(u16 block) {
  const u8* h = gMemMgr.fpHeapBase + block;
  return static_cast<u16>(h[0] | (h[1] << 8));
}
EMS_HEAP_RAW u16 SizeOf(u16 block) {
  const u8* h = gMemMgr.fpHeapBase + block;
  return static_cast<u16>(h[2] | (h[3] << 8));
}
EMS_HEAP_RAW void SetNext(u16 block, u16 next) {
  u8* h = gMemMgr.fpHeapBase + block;
  h[0] = static_cast<u8>(next);
  h[1] = static_cast<u8>(next >> 8);
}
EMS_HEAP_RAW void SetSize(u16 block, u16 size) {
  u8* h = gMemMgr.fpHeapBase + block;
  h[2] = static_cast<u8>(size);
  h[3] = static_cast<u8>(size >> 8);
}
EMS_HEAP_RAW void RawCopy(u8* to, const u8* from, u32 n) {
  for (u32 i = 0; i < n; ++i) to[i] = from[i];
}

void Poison(const void* p, u32 n) {
#ifdef EMS_HEAP_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void Unpoison(const void* p, u32 n) {
#ifdef EMS_HEAP_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

// The block whose data p is, or 0 when p cannot be one of this heap's blocks.
u16 BlockOf(const void* p) {
  if (gMemMgr.fpHeapBase == nullptr || p == nullptr) return 0;
  const u8* b = static_cast<const u8*>(p);
  if (b < gMemMgr.fpHeapBase + 2 * k_Header || b >= gMemMgr.fpHeapBase + gMemMgr.size) return 0;
  return static_cast<u16>(b - gMemMgr.fpHeapBase - k_Header);
}

// Data are aligned for the host's pointers: 4 bytes on the handset, 8 on a
// 64-bit simulator host, where the engine's records hold 8-byte pointers.
constexpr std::uintptr_t k_DataAlign = alignof(void*) > 4 ? 8 : 4;
bool Aligned(u32 block) {
  return ((reinterpret_cast<std::uintptr_t>(gMemMgr.fpHeapBase) + block + k_Header) & (k_DataAlign - 1)) == 0;
}

#ifndef NDEBUG
// A header that the heap could have written: aligned, inside the area, with a
// size that a block can have.
bool Sane(u16 block) {
  if (block == 0 || (block & 3) != 0) return false;
  const u32 size = SizeOf(block);
  return size >= 8 && (size & 3) == 0 && block + size <= gMemMgr.size;
}
#endif

}  // namespace

int MemMgr_Initialise(void* area, u32 size) {
  if (area == nullptr || (reinterpret_cast<std::uintptr_t>(area) & 3) != 0 || size < 8 || size > 65536) return 0;
  gMemMgr.fpHeapBase = static_cast<u8*>(area);
  gMemMgr.size = size & ~3u;
  gMemMgr.fhHoles = {0, 0, 0};
  gMemMgr.fhBlocks = {0, 0, 0};
  gMemMgr.peak = 0;
  Poison(area, gMemMgr.size);
  SetNext(k_Header, 0);
  SetSize(k_Header, static_cast<u16>(gMemMgr.size - k_Header));
  MemMgr_Add(&gMemMgr.fhHoles, k_Header, 1);
  return 1;
}

void MemMgr_Terminate() {}

void MemMgr_Add(MemMgrList* list, u16 block, int mode) {
  const u16 size = SizeOf(block);
  u16 prev = 0;
  u16 cur = list->head;
  if (mode != 0) {
    while (cur != 0 && (mode == 1 ? cur < block : SizeOf(cur) < size)) {
      prev = cur;
      cur = NextOf(cur);
    }
  }
  SetNext(block, cur);
  if (prev == 0) {
    list->head = block;
  } else {
    SetNext(prev, block);
  }
  ++list->count;
  list->bytes = static_cast<u16>(list->bytes + size);
}

u16 MemMgr_Previous(const MemMgrList* list, u16 block) {
  u16 prev = 0;
  for (u16 cur = list->head; cur != 0; cur = NextOf(cur)) {
    if (cur == block) return prev;
    prev = cur;
  }
  return 0;
}

void MemMgr_Remove(MemMgrList* list, u16 block) {
  if (list->head == block) {
    list->head = NextOf(block);
  } else {
    const u16 prev = MemMgr_Previous(list, block);
    if (prev == 0) return;  // not in this list
    SetNext(prev, NextOf(block));
  }
  --list->count;
  list->bytes = static_cast<u16>(list->bytes - SizeOf(block));
  SetNext(block, 0);
}

void MemMgr_Merge(u16 block) {
  MemMgrList& holes = gMemMgr.fhHoles;
  const u16 next = NextOf(block);
  if (next != 0 && block + SizeOf(block) == next) {
    // The next hole starts right behind this one: absorb it. The bytes stay counted.
    SetNext(block, NextOf(next));
    SetSize(block, static_cast<u16>(SizeOf(block) + SizeOf(next)));
    --holes.count;
  }
  const u16 prev = MemMgr_Previous(&holes, block);
  if (prev != 0 && prev + SizeOf(prev) == block) {
    SetNext(prev, NextOf(block));
    SetSize(prev, static_cast<u16>(SizeOf(prev) + SizeOf(block)));
    --holes.count;
  }
}

void* MemMgr_Allocate(u32 n) {
  if (gMemMgr.fpHeapBase == nullptr || n > k_MemMgrMaxRequest) return nullptr;
  u32 need = (n + 7) & ~7u;
  if (need == 0) need = 8;
  need += k_Header;
  MemMgrList& holes = gMemMgr.fhHoles;
  for (u16 hole = holes.head; hole != 0; hole = NextOf(hole)) {
    const u32 have = SizeOf(hole);
    if (have < need) continue;
    // Cut from the end; where that would leave the data off the host's
    // alignment, the block takes 4 bytes more in front.
    u32 taken = need;
    if (!Aligned(hole + have - taken)) taken += k_Header;
    if (have < taken) continue;
    u16 block;
    if (have - taken < k_Header) {
      MemMgr_Remove(&holes, hole);
      block = hole;
    } else {
      // The hole keeps its place in the list.
      SetSize(hole, static_cast<u16>(have - taken));
      holes.bytes = static_cast<u16>(holes.bytes - taken);
      block = static_cast<u16>(hole + have - taken);
    }
    SetSize(block, static_cast<u16>(taken));
    MemMgr_Add(&gMemMgr.fhBlocks, block, 0);
    if (gMemMgr.fhBlocks.bytes > gMemMgr.peak) gMemMgr.peak = gMemMgr.fhBlocks.bytes;
    u8* data = gMemMgr.fpHeapBase + block + k_Header;
    Unpoison(data, n);
    return data;
  }
  return nullptr;
}

void MemMgr_Deallocate(void* p) {
  const u16 block = BlockOf(p);
  if (block == 0) return;
#ifndef NDEBUG
  if (!Sane(block)) return;
#endif
  MemMgr_Remove(&gMemMgr.fhBlocks, block);
  Poison(p, SizeOf(block) - k_Header);
  MemMgr_Add(&gMemMgr.fhHoles, block, 1);
  MemMgr_Merge(block);
}

void* MemMgr_Reallocate(void* p, u32 size) {
  if (p == nullptr) return MemMgr_Allocate(size);
  void* fresh = MemMgr_Allocate(size);
  if (fresh == nullptr) return nullptr;
  const u32 old = MemMgr_BlockSize(p);
  RawCopy(static_cast<u8*>(fresh), static_cast<const u8*>(p), old < size ? old : size);
  MemMgr_Deallocate(p);
  return fresh;
}

u16 MemMgr_BlockSize(const void* p) {
  const u16 block = BlockOf(p);
  return block == 0 ? 0 : static_cast<u16>(SizeOf(block) - k_Header);
}

u16 MemMgr_BytesInHoles() { return gMemMgr.fhHoles.bytes; }
u16 MemMgr_BytesInBlocks() { return gMemMgr.fhBlocks.bytes; }

u32 MemMgr_TotalAvailableMemory() {
  u32 total = 0;
  for (u16 hole = gMemMgr.fhHoles.head; hole != 0; hole = NextOf(hole))
    total += static_cast<u32>(SizeOf(hole) - k_Header);
  return total;
}

u32 MemMgr_LargestAvailableMemory() {
  u32 largest = 0;
  for (u16 hole = gMemMgr.fhHoles.head; hole != 0; hole = NextOf(hole)) {
    if (static_cast<u32>(SizeOf(hole) - k_Header) > largest) largest = static_cast<u32>(SizeOf(hole) - k_Header);
  }
  return largest;
}

u16 MemMgr_PeakBytesInBlocks() { return gMemMgr.peak; }
void MemMgr_ResetPeak() { gMemMgr.peak = gMemMgr.fhBlocks.bytes; }
