// Device framework: interrupt routing entries, request-block queues and the
// interrupt controller's control functions.
#include "basictypes.h"
#include "hw.h"
#include "kid.h"

// Interrupts and device requests meet in a small table with one entry per interrupt identity.
// UART2_00Init binds an entry to its device and DMA channel through ICU1_01InitDeviceParameter,
// ICU2_04Ioctl installs its routines, and ICU1_16ExecuteIST calls the installed routine. Each
// entry also heads the read and write queues: the New...IORB functions append blocks, and
// ICU1_04WhenDoneProcessing picks the successor, which its caller must store back as the new head.
// ICU2_00Init empties the whole table, so it has to run before any binding or installation.
t_ICU_RoutingTable atICU_RoutingTable[KID_NB_ROUTING];
// Value 0 means "no DMA channel", so channel 0 cannot be assigned through this table; receive uses
// channel 3 and transmit channel 2.
const u8 aIID2DMA[KID_NB_ROUTING] = {0, 3, 2};
const u32 aDMAU_TableOfInstances[KID_NB_DMA] = {KID_DMAU_BASE + 0x00, KID_DMAU_BASE + 0x10, KID_DMAU_BASE + 0x20,
                                                KID_DMAU_BASE + 0x30, KID_DMAU_BASE + 0x40, KID_DMAU_BASE + 0x50};

namespace {

// Interrupt controller: 29 sources, level registers one u16 per four sources.
constexpr unsigned kIcuSources = 29;
// Sources 0-19 fill five registers from 0x0C and sources 20-28 three from 0x18. Source 18 gives
// 0x0C + 2 * 4 = 0x14, while source 20 starts at 0x18, so 0x16 is skipped.
u32 icu_level_register(unsigned vp_Source) {
  return vp_Source < 20 ? KID_ICU_BASE + 0x0C + 2 * (vp_Source / 4) : KID_ICU_BASE + 0x18 + 2 * ((vp_Source - 20) / 4);
}

// Interrupt controller sources of each identity: UART1 status 5; receive 7
// and its DMA 23; transmit 6 and its DMA 22.
constexpr u32 kIidSources[KID_NB_ROUTING] = {1u << 5, (1u << 7) | (1u << 23), (1u << 6) | (1u << 22)};

void icu_reset_entry(t_ICU_RoutingTable& e) {
  e.pfnIST = nullptr;
  e.pfnOnError = ICU1_02DefaultOnError;
  e.piorbWrite = nullptr;
  e.piorbWriteLiC = nullptr;
  e.piorbRead = nullptr;
  e.ptDevAddress = 0;
  e.kdt = 0;
  e.kdn = 0;
  e.ptDMAAddress = 0;
}

}  // namespace

t_kidError ICU1_02DefaultOnError(u16, u16, t_kidError) { return KIDERR_ABORT; }
// Stands in for a missing completion callback, so the DMA routines can call pfnWhenDone without
// testing it.
t_kidError ICU1_06DefaultWhenDone(t_IORB*) { return KIDERR_OK; }

// Bit 4 is ignored, so identities 0x01 and 0x11 share entry 1. Other high bits stay in the index
// and lead to nullptr, as 0x21 does.
t_ICU_RoutingTable* ICU1_22GiveIidEntry(u8 vp_Iid) {
  u8 idx = vp_Iid & static_cast<u8>(~0x10);
  return idx < KID_NB_ROUTING ? &atICU_RoutingTable[idx] : nullptr;
}

// The entries are reset even without an image; queued blocks are forgotten and their callbacks are
// not called.
t_kidError ICU2_00Init(u16, u16, const t_kidInitData*, const t_ICU_Image* pp_Image) {
  for (auto& e : atICU_RoutingTable) icu_reset_entry(e);
  if (pp_Image) {
    u32 saved = SC1_11SuspendInterrupts();
    hw_write32(KID_ICU_IER, 0);
    hw_write32(KID_ICU_PIR, 0);
    hw_write32(KID_ICU_ICR, 0);
    // The eight registers are addressed by their first source: 0, 4, 8, 12, 16, then 20, 24, 28.
    for (unsigned i = 0; i < 8; ++i)
      hw_write16(icu_level_register(i < 5 ? 4 * i : 20 + 4 * (i - 5)), pp_Image->a_Level[i]);
    hw_write8(KID_ICU_IMR, pp_Image->v_Mask & 7);
    SC1_12ResumeInterrupts(saved);
  }
  return KIDERR_OK;
}

// The function number decides whether vp_Param is a value (1, 2, 7, 8, 9) or a pointer (3 to 6,
// 10, 11).
t_kidError ICU2_04Ioctl(u16, u16, u32 vp_Function, std::uintptr_t vp_Param) {
  auto param_source = static_cast<unsigned>(vp_Param & 0xFF);
  switch (vp_Function) {
    case 1:
    case 2:
      hw_write8(KID_ICU_IMR, static_cast<u8>(vp_Param & 7));
      return KIDERR_OK;
    case 3:
    case 4:
      *reinterpret_cast<u8*>(vp_Param) = hw_read8(KID_ICU_IMR) & 7;
      return KIDERR_OK;
    case 5: {
      auto* req = reinterpret_cast<const t_kidIstInstall*>(vp_Param);
      t_ICU_RoutingTable* e = req ? ICU1_22GiveIidEntry(req->iid) : nullptr;
      if (!e) return KIDERR_INVALID_ARGUMENTS;
      if (req->ist == nullptr) {
        // No routine: the identity's sources are disabled first, so none of
        // them is signalled any more with nobody to serve it.
        u32 saved = SC1_11SuspendInterrupts();
        // The index is in range because ICU1_22GiveIidEntry accepted the same masked identity.
        // Identity 1 clears bits 7 and 23 and leaves the other sources enabled.
        hw_write32(KID_ICU_IER, hw_read32(KID_ICU_IER) & ~kIidSources[req->iid & static_cast<u8>(~0x10)]);
        SC1_12ResumeInterrupts(saved);
      }
      // Installing a routine does not enable its sources; that takes function 7.
      e->pfnIST = req->ist;
      return KIDERR_OK;
    }
    case 6: {
      auto* req = reinterpret_cast<const t_kidErrInstall*>(vp_Param);
      t_ICU_RoutingTable* e = req ? ICU1_22GiveIidEntry(req->iid) : nullptr;
      if (!e) return KIDERR_INVALID_ARGUMENTS;
      e->pfnOnError = req->err ? req->err : ICU1_02DefaultOnError;
      return KIDERR_OK;
    }
    case 7: {
      // Parameter: source in bits 0-7, bit 8 = fast.
      if (param_source >= kIcuSources) return KIDERR_INVALID_ARGUMENTS;
      u32 bit = 1u << param_source;
      u32 saved = SC1_11SuspendInterrupts();
      u32 icr = hw_read32(KID_ICU_ICR);
      // The fast selection is settled before the source is enabled, so it cannot be signalled with
      // the previous selection. Parameter 0x107 makes source 7 fast.
      hw_write32(KID_ICU_ICR, (vp_Param & 0x100) ? icr | bit : icr & ~bit);
      hw_write32(KID_ICU_IER, hw_read32(KID_ICU_IER) | bit);
      SC1_12ResumeInterrupts(saved);
      return KIDERR_OK;
    }
    case 8: {
      if (param_source >= kIcuSources) return KIDERR_INVALID_ARGUMENTS;
      u32 bit = 1u << param_source;
      u32 saved = SC1_11SuspendInterrupts();
      hw_write32(KID_ICU_IER, hw_read32(KID_ICU_IER) & ~bit);
      hw_write32(KID_ICU_PIR, ~bit);
      SC1_12ResumeInterrupts(saved);
      return KIDERR_OK;
    }
    case 9: {
      // Parameter: source in bits 0-7, level in bits 8-10.
      if (param_source >= kIcuSources) return KIDERR_INVALID_ARGUMENTS;
      u32 reg = icu_level_register(param_source);
      // Four bits per source; source 22 sits in the register at 0x18 with shift 8. The modulo also
      // fits the second bank because 20 is a multiple of 4.
      unsigned shift = 4 * (param_source % 4);
      u32 saved = SC1_11SuspendInterrupts();
      u16 v = hw_read16(reg);
      // Only three bits are replaced and the fourth bit of the group is kept. Parameter 0x516 puts
      // level 5 into bits 8-10 for source 22.
      v = static_cast<u16>((v & ~(7u << shift)) | (((vp_Param >> 8) & 7) << shift));
      hw_write16(reg, v);
      SC1_12ResumeInterrupts(saved);
      return KIDERR_OK;
    }
    case 10:
    case 11: {
      // Parameter: pointer to a byte holding the source; the answer replaces it.
      auto* p = reinterpret_cast<u8*>(vp_Param);
      if (!p || *p >= kIcuSources) return KIDERR_INVALID_ARGUMENTS;
      unsigned s = *p;
      if (vp_Function == 10)
        *p = static_cast<u8>((hw_read16(icu_level_register(s)) >> (4 * (s % 4))) & 7);
      else
        *p = static_cast<u8>((hw_read32(KID_ICU_ICR) >> s) & 1);
      return KIDERR_OK;
    }
    default:
      return KIDERR_INVALID_ARGUMENTS;
  }
}

void ICU1_16ExecuteIST(u8 vp_Iid) {
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(vp_Iid);
  if (e && e->pfnIST) e->pfnIST(vp_Iid, e);
}

// The installed routines and the queues stay as they are. An entry holds one device at a time,
// which is why the UART functions compare ptDevAddress before using it.
void ICU1_01InitDeviceParameter(u8 vp_Iid, u32 vp_DevAddress, u16 vp_kdt, u16 vp_kdn) {
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(vp_Iid);
  if (!e) return;  // identities without an entry are ignored
  e->ptDevAddress = vp_DevAddress;
  e->kdt = vp_kdt;
  e->kdn = vp_kdn;
  u8 ch = aIID2DMA[e - atICU_RoutingTable];
  e->ptDMAAddress = ch ? aDMAU_TableOfInstances[ch] : 0;
}

// Rewinds every block of the caller's chain, stopping at its end or on return to the first block,
// so a ring is walked once. Clearing ptIorbDrvChain would cut off blocks waiting behind it, so the
// block must not be queued already.
void ICU1_17PrepareIORB(t_IORB* pp_Iorb) {
  t_IORB* b = pp_Iorb;
  do {
    b->ssCount = b->ssLen;
    b->pucDataWork = b->pucDataStart;
    if (!b->pfnWhenDone) b->pfnWhenDone = ICU1_06DefaultWhenDone;
    b->ptIorbDrvChain = nullptr;
    b = b->ptIorbChain;
  } while (b && b != pp_Iorb);
}

namespace {
// Returns 1 when the block became active and the caller must start the transfer, 0 when it waits
// behind others. Interrupts are masked because a completion routine may move the head during the
// walk.
int new_iorb(t_IORB*& active, t_IORB** last, t_IORB* pp_Iorb) {
  u32 saved = SC1_11SuspendInterrupts();
  int result;
  if (!active) {
    active = pp_Iorb;
    if (last) *last = pp_Iorb;
    pp_Iorb->keStatus = KIDERR_BUSY;
    result = 1;
  } else {
    // With A active and B waiting, a new C is linked behind B. The walk relies on the null link
    // set by ICU1_17PrepareIORB.
    t_IORB* tail = active;
    while (tail->ptIorbDrvChain) tail = tail->ptIorbDrvChain;
    tail->ptIorbDrvChain = pp_Iorb;
    if (last) *last = pp_Iorb;
    pp_Iorb->keStatus = KIDERR_IDLE;
    result = 0;
  }
  SC1_12ResumeInterrupts(saved);
  return result;
}
}  // namespace

int ICU1_14NewReadIORB(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb) {
  if (!pp_Entry) return -1;
  return new_iorb(pp_Entry->piorbRead, nullptr, pp_Iorb);
}

int ICU1_15NewWriteIORB(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb) {
  if (!pp_Entry) return -1;
  return new_iorb(pp_Entry->piorbWrite, &pp_Entry->piorbWriteLiC, pp_Iorb);
}

// The caller's own chain goes first, then the queue, then a repeat of the same block. If A has
// chain successor B and C is queued, B is returned with C linked behind it.
t_IORB* ICU1_04WhenDoneProcessing(t_IORB* pp_Done) {
  u32 saved = SC1_11SuspendInterrupts();
  t_IORB* next = nullptr;
  t_IORB* queued = pp_Done->ptIorbDrvChain;
  pp_Done->ptIorbDrvChain = nullptr;
  if (pp_Done->ptIorbChain) {
    next = pp_Done->ptIorbChain;
    if (next != queued) next->ptIorbDrvChain = queued;  // the queue stays behind the active block
  } else if (queued) {
    next = queued;
  } else if (pp_Done->ucMode & KID_MODE_REPEAT) {
    // Repetition happens only with nothing chained or queued; a waiting block ends it.
    next = pp_Done;
  }
  if (next) {
    // The start address and length are read afresh, so a completion callback can point a repeating
    // block at new data, as kidTra02_WhenDone does.
    next->pucDataWork = next->pucDataStart;
    next->ssCount = next->ssLen;
    next->keStatus = KIDERR_BUSY;
  }
  SC1_12ResumeInterrupts(saved);
  return next;
}

// Only the head block is looked at; an empty queue gives the same answer as a null entry.
t_kidError ICU1_20CheckReadIORBState(const t_ICU_RoutingTable* pp_Entry) {
  return pp_Entry && pp_Entry->piorbRead ? pp_Entry->piorbRead->keStatus : KIDERR_NOT_INITIALIZED;
}
t_kidError ICU1_21CheckWriteIORBState(const t_ICU_RoutingTable* pp_Entry) {
  return pp_Entry && pp_Entry->piorbWrite ? pp_Entry->piorbWrite->keStatus : KIDERR_NOT_INITIALIZED;
}

// A device bound to several identities yields the entry with the lowest index. The address test
// keeps unbound entries, whose kdt and kdn are 0, from matching.
t_ICU_RoutingTable* ICU1_03GiveDevRoutingEntry(u16 vp_kdt, u16 vp_kdn) {
  for (auto& e : atICU_RoutingTable)
    if (e.kdt == vp_kdt && e.kdn == vp_kdn && e.ptDevAddress) return &e;
  return nullptr;
}

// Lets the owner look at a block without ending it: the queue is untouched and the status returns
// to busy whatever the callback set.
t_kidError ICU1_05RawModeWhenDone(t_IORB* pp_Iorb) {
  pp_Iorb->keStatus = KIDERR_INTERRUPTED;
  t_kidError r = pp_Iorb->pfnWhenDone ? pp_Iorb->pfnWhenDone(pp_Iorb) : KIDERR_OK;
  pp_Iorb->keStatus = KIDERR_BUSY;
  return r;
}
