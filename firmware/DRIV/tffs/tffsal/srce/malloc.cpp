// Memory of the file system: blocks of the kernel's dynamic pool 27.
#include "basictypes.h"
#include <cstring>

#include "rtkgener.h"
#include "tffsal.h"

void* mallocAL(u32 vp_Size) { return Rtk50_11GetDynMemory(TFFSAL_DYN_POOL, vp_Size); }

void* callocAL(u32 vp_Number, u32 vp_Size) {
  const u64 n = static_cast<u64>(vp_Number) * vp_Size;
  if (n > 0xFFFFFFFFu) return nullptr;
  void* p = mallocAL(static_cast<u32>(n));
  if (p) std::memset(p, 0, static_cast<std::size_t>(n));
  return p;
}

void freeAL(void* pp_Block) {
  if (pp_Block) RtkReleaseMemory(pp_Block);
}

void* reallocAL(void* pp_Block, u32 vp_Size) { return Rtk50_12DynReallocBlock(pp_Block, vp_Size, 1); }
