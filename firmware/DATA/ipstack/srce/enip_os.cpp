// The operating-system port of the stack: mutexes over kernel semaphores, the millisecond
// clock and count-downs, memory from the kernel pools, byte order, random numbers, doubly
// linked lists, the frame trace and the empty log hooks.
#include <cstdlib>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "enip.h"
#include "enip_err.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "tra.h"

namespace {
bool a_MutexUsed[OS_NB_MUTEX];
}

bool os_init() { return true; }
void os_close() {}

os_mutex os_create_mutex() {
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  for (u8 i = 0; i < OS_NB_MUTEX; ++i) {
    if (!a_MutexUsed[i]) {
      a_MutexUsed[i] = true;
      mc_rtk_restore_int(w);
      return static_cast<os_mutex>(i + 1);
    }
  }
  mc_rtk_restore_int(w);
  return 0;
}

void os_destroy_mutex(os_mutex vp_Mutex) {
  if (vp_Mutex == 0 || vp_Mutex > OS_NB_MUTEX) return;
  a_MutexUsed[vp_Mutex - 1] = false;
}

void os_get_mutex(os_mutex vp_Mutex) {
  if (vp_Mutex == 0 || vp_Mutex > OS_NB_MUTEX) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, ENIP_ERR_CODE_BAD_MUTEX);
    return;
  }
  RtkSemConsume(static_cast<u8>(OS_FIRST_MUTEX_SEM - 1 + vp_Mutex));
}

void os_release_mutex(os_mutex vp_Mutex) {
  if (vp_Mutex == 0 || vp_Mutex > OS_NB_MUTEX) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, ENIP_ERR_CODE_BAD_MUTEX);
    return;
  }
  RtkSemProduce(static_cast<u8>(OS_FIRST_MUTEX_SEM - 1 + vp_Mutex));
}

// A size the kernel's 16-bit request cannot carry is refused rather than cut down to a block
// smaller than the caller will fill.
void* os_malloc(u32 vp_Size) {
  if (vp_Size >= 0x10000u) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_MALLOC_SIZE);
    return nullptr;
  }
  return RtkGetFittingMemoryNoTrap(static_cast<u16>(vp_Size));
}

void os_free(void* pp_Block) {
  if (pp_Block) RtkReleaseMemory(pp_Block);
}

u32 os_get_tick_count() { return static_cast<u32>(static_cast<u64>(Rtk80_14GetTickCounterValue()) * 9230u / 1000u); }

void count_down_start(TCountDown* pp_CountDown, u32 vp_Ms) {
  pp_CountDown->itsStartTime = os_get_tick_count();
  pp_CountDown->itsDelay = vp_Ms;
}

u32 count_down_remaining(const TCountDown* pp_CountDown) {
  const u32 elapsed = os_get_tick_count() - pp_CountDown->itsStartTime;
  return elapsed >= pp_CountDown->itsDelay ? 0 : pp_CountDown->itsDelay - elapsed;
}

u16 c_swap_u16(u16 vp_Value) { return static_cast<u16>((vp_Value >> 8) | (vp_Value << 8)); }
u32 c_swap_u32(u32 vp_Value) {
  return (vp_Value >> 24) | ((vp_Value >> 8) & 0xFF00u) | ((vp_Value << 8) & 0xFF0000u) | (vp_Value << 24);
}
u16 c_read_u16(const u8* pp_Octets) { return static_cast<u16>(pp_Octets[0] << 8 | pp_Octets[1]); }
u32 c_read_u32(const u8* pp_Octets) {
  return static_cast<u32>(pp_Octets[0]) << 24 | static_cast<u32>(pp_Octets[1]) << 16 |
         static_cast<u32>(pp_Octets[2]) << 8 | pp_Octets[3];
}
u16 c_read_le_u16(const u8* pp_Octets) { return static_cast<u16>(pp_Octets[1] << 8 | pp_Octets[0]); }
u32 c_read_le_u32(const u8* pp_Octets) {
  return static_cast<u32>(pp_Octets[3]) << 24 | static_cast<u32>(pp_Octets[2]) << 16 |
         static_cast<u32>(pp_Octets[1]) << 8 | pp_Octets[0];
}

// The system source gives one octet per draw: as many draws as the range needs are joined, and
// a value of the incomplete last span of the range is drawn again, so that every result is
// equally likely.
u32 c_xrand_imp(u32 aMax) {
  if (aMax <= 1) return 0;
  u32 octets = 1;
  while (octets < 4 && (u64{1} << (8 * octets)) < aMax) ++octets;
  const u64 span = u64{1} << (8 * octets);
  const u64 limit = span - span % aMax;
  for (;;) {
    u64 v = 0;
    for (u32 i = 0; i < octets; ++i) v = v << 8 | (static_cast<u32>(std::rand()) & 0xFFu);
    if (v < limit) return static_cast<u32>(v % aMax);
  }
}

void DLL_Init(TDLList* pp_List) { pp_List->itsHead = pp_List->itsTail = nullptr; }

void DLL_InsTail(TDLList* pp_List, TDLListElem* pp_Elem) {
  pp_Elem->itsNext = nullptr;
  pp_Elem->itsPrev = pp_List->itsTail;
  if (pp_List->itsTail)
    pp_List->itsTail->itsNext = pp_Elem;
  else
    pp_List->itsHead = pp_Elem;
  pp_List->itsTail = pp_Elem;
}

void DLL_InsHead(TDLList* pp_List, TDLListElem* pp_Elem) {
  pp_Elem->itsPrev = nullptr;
  pp_Elem->itsNext = pp_List->itsHead;
  if (pp_List->itsHead)
    pp_List->itsHead->itsPrev = pp_Elem;
  else
    pp_List->itsTail = pp_Elem;
  pp_List->itsHead = pp_Elem;
}

void DLL_InsAfter(TDLList* pp_List, TDLListElem* pp_Elem, TDLListElem* pp_NewElem) {
  if (!pp_Elem) {
    DLL_InsHead(pp_List, pp_NewElem);
    return;
  }
  pp_NewElem->itsPrev = pp_Elem;
  pp_NewElem->itsNext = pp_Elem->itsNext;
  if (pp_Elem->itsNext)
    pp_Elem->itsNext->itsPrev = pp_NewElem;
  else
    pp_List->itsTail = pp_NewElem;
  pp_Elem->itsNext = pp_NewElem;
}

void DLL_RemElem(TDLList* pp_List, TDLListElem* pp_Elem) {
  if (pp_Elem->itsPrev)
    pp_Elem->itsPrev->itsNext = pp_Elem->itsNext;
  else
    pp_List->itsHead = pp_Elem->itsNext;
  if (pp_Elem->itsNext)
    pp_Elem->itsNext->itsPrev = pp_Elem->itsPrev;
  else
    pp_List->itsTail = pp_Elem->itsPrev;
}

TDLListElem* DLL_RemHead(TDLList* pp_List) {
  TDLListElem* e = pp_List->itsHead;
  if (!e) return nullptr;
  DLL_RemElem(pp_List, e);
  e->itsNext = e->itsPrev = nullptr;
  return e;
}

TDLListElem* DLL_RemTail(TDLList* pp_List) {
  TDLListElem* e = pp_List->itsTail;
  if (!e) return nullptr;
  DLL_RemElem(pp_List, e);
  e->itsNext = e->itsPrev = nullptr;
  return e;
}

namespace {
// One record for what goes out and one for what comes in (the address assignment included).
t_SpyEnipFrame s_SpyOut, s_SpyIn;

constexpr u16 kPppPap = 0xC023, kPppChap = 0xC223;
constexpr u32 kAuthHeader = 4;  // code, identifier, length

// A PAP or CHAP frame (RFC 1334, 1994) keeps its PPP header and its code, identifier and
// length in the trace; names, passwords, challenges and responses are cleared.
void MaskCredentials(u8* pp_Buf, u32 vp_Kept) {
  u32 at = 0;
  if (vp_Kept >= 2 && pp_Buf[0] == 0xFF && pp_Buf[1] == 0x03) at = 2;
  if (at + 2 > vp_Kept) return;
  const u16 protocol = static_cast<u16>(pp_Buf[at] << 8 | pp_Buf[at + 1]);
  if (protocol != kPppPap && protocol != kPppChap) return;
  at += 2 + kAuthHeader;
  if (at < vp_Kept) std::memset(pp_Buf + at, 0, vp_Kept - at);
}
}  // namespace

void spy_trace(u8 vp_State, u8 vp_Type, const u8* pp_Data, u32 vp_Length) {
  t_SpyEnipFrame& r = vp_Type == SPY_FRAME_SENT ? s_SpyOut : s_SpyIn;
  std::memset(&r, 0, sizeof r);
  r.spy_type = vp_Type;
  r.spy_itsState = vp_State;
  r.spy_dummy = -1;
  r.spy_dataLen = vp_Length;
  const u32 kept = vp_Length < SPY_BUF_LEN ? vp_Length : SPY_BUF_LEN;
  if (pp_Data) {
    std::memcpy(r.spy_buf, pp_Data, kept);
    MaskCredentials(r.spy_buf, kept);
  }
  tra1_2TraceApplOutput(PROCESS_PPP, 0, SPY_TRACE_CODE, nullptr, sizeof r, &r);
}

void enip_log_warn(u16, u16) {}
void enip_log_state(u16, u8, u8) {}
const char* enip_dbg_str_int_module_name(u16) { return "#Unknown"; }
const char* enip_dbg_str_int_module_state(u16, u8) { return "#Unknown"; }
const char* enip_dbg_str_int_warn(u16) { return "#Unknown"; }
