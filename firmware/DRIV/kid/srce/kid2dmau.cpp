// Device framework: the DMA unit and the DMA completion service routines of
// the UART identities.
#include "basictypes.h"
#include "hw.h"
#include "kid.h"

t_kidError DMAU2_00Init(u16, u16 vp_kdn, const t_kidInitData*, const t_DMAU* pp_Image) {
  if (vp_kdn >= KID_NB_DMA) return KIDERR_NO_SUCH_DEVICE;
  if (pp_Image) {
    u32 ch = aDMAU_TableOfInstances[vp_kdn];
    hw_write16(ch + DMAU_DMCON, static_cast<u16>(pp_Image->dmcon & ~DMAU_FLAGS));
    hw_write16(ch + DMAU_DMCOUNT, pp_Image->dmcount);
  }
  return KIDERR_OK;
}

void DMAU1_32LoadChannel(u32 vp_Channel, u8* pp_Address, u16 vp_Count) {
  // The channel takes the buffer's bus address (on this board a handle bound
  // for exactly the bytes it may move).
  u32 a = hw_dma_bind(pp_Address, vp_Count);
  hw_write16(vp_Channel + DMAU_DMCOUNT, vp_Count);
  hw_write16(vp_Channel + DMAU_DMADRPLS16, static_cast<u16>(a));
  hw_write16(vp_Channel + DMAU_DMADRPMS16, static_cast<u16>(a >> 16));
}

void DMAU1_30StartChannel(u32 vp_Channel, u16 vp_Control) {
  // The control word is written with bits 0-1 of the DMA system register
  // cleared for that instant, all interrupts masked.
  u32 saved = SC1_11SuspendInterrupts();
  u16 sys = hw_read16(DMAU_SYSTEM);
  hw_write16(DMAU_SYSTEM, static_cast<u16>(sys & ~3u));
  hw_write16(vp_Channel + DMAU_DMCON, vp_Control);
  hw_write16(DMAU_SYSTEM, sys);
  SC1_12ResumeInterrupts(saved);
}

namespace {
void stop_channel(u32 ch) { hw_write16(ch + DMAU_DMCON, 0); }
void clear_flags(u32 ch) { hw_write16(ch + DMAU_DMCON, static_cast<u16>(hw_read16(ch + DMAU_DMCON) & ~DMAU_FLAGS)); }
t_kidError report(t_ICU_RoutingTable* e, t_kidError err) {
  return e->pfnOnError ? e->pfnOnError(e->kdt, e->kdn, err) : KIDERR_ABORT;
}
// Blocks of length 0 complete at once; returns the first block that has bytes to move.
t_IORB* skip_empty(t_IORB* b) {
  for (int guard = 0; b && b->ssCount <= 0 && guard < 16; ++guard) {
    b->keStatus = KIDERR_OK;
    b->pfnWhenDone(b);
    b = ICU1_04WhenDoneProcessing(b);
  }
  return b && b->ssCount > 0 ? b : nullptr;
}
void start_read(t_ICU_RoutingTable* e, t_IORB* b, u16 control) {
  DMAU1_32LoadChannel(e->ptDMAAddress, b->pucDataWork, static_cast<u16>(b->ssCount));
  DMAU1_30StartChannel(e->ptDMAAddress, control);
}
}  // namespace

void DMAU1_31SetupDMATransmission(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb) {
  s16 n = pp_Iorb->ssCount < DMAU_MAX_PIECE ? pp_Iorb->ssCount : DMAU_MAX_PIECE;
  DMAU1_32LoadChannel(pp_Entry->ptDMAAddress, pp_Iorb->pucDataWork, static_cast<u16>(n));
  DMAU1_30StartChannel(pp_Entry->ptDMAAddress, DMAU_TRANSMIT);
}

void DMAU1_01DST_RX(u8, t_ICU_RoutingTable* e) {
  u32 ch = e->ptDMAAddress;
  if (!ch) return;
  u16 con = hw_read16(ch + DMAU_DMCON);
  t_IORB* b = e->piorbRead;
  if (!b) {
    stop_channel(ch);
    report(e, KIDERR_NOT_INITIALIZED);
    return;
  }
  if (con & DMAU_FLAG_ERROR) {
    // The damaged reception is given up: the block leaves the channel before
    // its owner hears of it, so the owner can queue its reception again.
    stop_channel(ch);
    b->keStatus = KIDERR_ABORTED;
    e->piorbRead = nullptr;
    report(e, KIDERR_ABORTED);
    return;
  }
  if (con & DMAU_RING) {
    if (con & DMAU_FLAG_HALF) {
      b->keStatus = KIDERR_THRESHOLD_HALF;
      b->pfnWhenDone(b);
      b->keStatus = KIDERR_BUSY;
    }
    if (con & DMAU_FLAG_END) {
      b->keStatus = KIDERR_THRESHOLD_FULL;
      stop_channel(ch);
      b->keStatus = KIDERR_OK;
      b->pfnWhenDone(b);
      u32 saved = SC1_11SuspendInterrupts();
      t_IORB* next = ICU1_04WhenDoneProcessing(b);
      e->piorbRead = next;
      SC1_12ResumeInterrupts(saved);
      if (next) start_read(e, next, static_cast<u16>(con & ~DMAU_FLAGS));
      return;
    }
    clear_flags(ch);
    return;
  }
  if (!(con & DMAU_FLAG_END)) return;
  stop_channel(ch);
  b->ssCount = 0;
  b->keStatus = KIDERR_OK;
  b->pfnWhenDone(b);
  if (e->piorbRead != b) return;  // the callback replaced the reception itself
  u32 saved = SC1_11SuspendInterrupts();
  t_IORB* next = skip_empty(ICU1_04WhenDoneProcessing(b));
  e->piorbRead = next;
  SC1_12ResumeInterrupts(saved);
  if (next) start_read(e, next, DMAU_RECEIVE);
}

void DMAU1_02DST_TX(u8, t_ICU_RoutingTable* e) {
  u32 ch = e->ptDMAAddress;
  if (!ch) return;
  u16 con = hw_read16(ch + DMAU_DMCON);
  t_IORB* b = e->piorbWrite;
  if (!b) {
    stop_channel(ch);
    report(e, KIDERR_NOT_INITIALIZED);
    return;
  }
  if (con & DMAU_FLAG_ERROR) {
    b->keStatus = KIDERR_ABORTED;
    report(e, KIDERR_ABORTED);
    clear_flags(ch);
    return;
  }
  if (!(con & DMAU_FLAG_END)) return;
  stop_channel(ch);
  // Blocks longer than one piece go out 1024 bytes at a time.
  s16 sent = b->ssCount < DMAU_MAX_PIECE ? b->ssCount : DMAU_MAX_PIECE;
  b->ssCount = static_cast<s16>(b->ssCount - sent);
  b->pucDataWork += sent;
  if (b->ssCount > 0) {
    DMAU1_31SetupDMATransmission(e, b);
    return;
  }
  b->keStatus = KIDERR_OK;
  t_kidError answer = b->pfnWhenDone(b);
  u32 saved = SC1_11SuspendInterrupts();
  if (answer == KIDERR_ABORT) b->ucMode = static_cast<u8>(b->ucMode & ~KID_MODE_REPEAT);
  t_IORB* next = ICU1_04WhenDoneProcessing(b);
  while (next && next->ssCount <= 0) {  // nothing to send: complete at once
    next->keStatus = KIDERR_OK;
    next->pfnWhenDone(next);
    next = next == b ? nullptr : ICU1_04WhenDoneProcessing(next);
  }
  e->piorbWrite = next;
  if (!next) e->piorbWriteLiC = nullptr;
  SC1_12ResumeInterrupts(saved);
  if (next) {
    hw_write8(e->ptDevAddress + UART_USCON1,
              static_cast<u8>(hw_read8(e->ptDevAddress + UART_USCON1) & ~UART_USCON1_TX_READY));
    DMAU1_31SetupDMATransmission(e, next);
  }
}
