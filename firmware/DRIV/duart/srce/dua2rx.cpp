// Dual UART driver: reception (linear DMA, ring DMA with or without software
// flow control, per-character interrupt, polling).
#include "din2func.h"
#include "din3def.h"
#include "duapriv.h"
#include "duaslot.h"
#include "hw.h"

namespace {

t_dua_Slot a_dua_RxDmaSlot[2], a_dua_RxCharSlot[2];
u32 a_dua_RingBus[2];      // bus address of the ring the channel was started on
u32 a_dua_LinearStart[2];  // bus address of the running linear reception
t_din_Handler* const a_dua_RxDmaSlotOf[2] = {&p_din_RxUart0DmaInt, &p_din_RxUart1DmaInt};
t_din_Handler* const a_dua_RxCharSlotOf[2] = {&p_din_RxUart0Int, &p_din_AddressUART1RXInt};

u16 dua2Rx_Flags(u8 vp_Uart) { return hw_read16(dua_Dma(a_dua_RxDma[vp_Uart], DUA_DMCON)) & DUA_FLAGS; }
void dua2Rx_ClearFlags(u8 vp_Uart, u16 vp_Flags) {
  u32 a = dua_Dma(a_dua_RxDma[vp_Uart], DUA_DMCON);
  hw_write16(a, static_cast<u16>(hw_read16(a) & ~vp_Flags));
}

// Offset of the ring's DMA position from the ring's base.
u16 dua2Rx_RingPosition(u8 vp_Uart) {
  u32 a = u32{hw_read16(dua_Dma(a_dua_RxDma[vp_Uart], DUA_DMADR_MS))} << 16 |
          hw_read16(dua_Dma(a_dua_RxDma[vp_Uart], DUA_DMADR_LS));
  u32 v_Off = a - a_dua_RingBus[vp_Uart];
  const t_dua_UartState& s = a_dua_State[vp_Uart];
  return static_cast<u16>(v_Off < s.v_RingSize ? v_Off : 0);
}

u16 dua2Rx_Available(u8 vp_Uart) {
  const t_dua_UartState& s = a_dua_State[vp_Uart];
  if (s.v_RingSize == 0) return 0;
  u16 v_Pos = dua2Rx_RingPosition(vp_Uart);
  return static_cast<u16>(v_Pos >= s.v_RingRead ? v_Pos - s.v_RingRead : v_Pos + s.v_RingSize - s.v_RingRead);
}

void dua2Rx_SetRtsOff(bool vp_Off) {
  a_dua_State[UART0].v_RxStopped = vp_Off;
  dua4Misc_9OutputSetUart0(t_duart_IO_Identifier::RTS, vp_Off ? 1 : 0);
}

// ---- ring interrupts ----
void dua2Rx_RingIrq(u8 vp_Uart) {
  u16 f = dua2Rx_Flags(vp_Uart);
  u32 v_Base = vp_Uart == UART0 ? DUA_ERR_UART0_RING : DUA_ERR_UART1_RING;
  if (f & DUA_FLAG_ERROR) {
    // A line error (a break, a framing error) comes from the PC's side of the line: reported,
    // and the reception goes on.
    dua2Rx_ClearFlags(vp_Uart, DUA_FLAG_ERROR);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, v_Base | 0x01);
    f = static_cast<u16>(f & ~DUA_FLAG_ERROR);
    if (!(f & (DUA_FLAG_END | DUA_FLAG_HALF))) return;
  }
  if (!(f & (DUA_FLAG_END | DUA_FLAG_HALF))) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, v_Base);
    return;
  }
  dua2Rx_ClearFlags(vp_Uart, f & (DUA_FLAG_END | DUA_FLAG_HALF));
}
void dua2Rx_7Uart0RxDmaRingIrq() { dua2Rx_RingIrq(UART0); }
void dua2Rx_17Uart1RxDmaRingIrq() { dua2Rx_RingIrq(UART1); }

// UART0 ring with software flow control: at each boundary the DMA enters a
// half; the peer is held (RTS-off flag) unless the ring has room for that
// half and the margin the peer may still send after the flow-off.
bool dua2Rx_RoomForHalf() {
  const t_dua_UartState& s = a_dua_State[UART0];
  u16 v_Free = static_cast<u16>(s.v_RingSize - dua2Rx_Available(UART0));
  return v_Free >= s.v_RingSize / 2 + v_Uart0MarginBytesAfterFlowOff;
}

void dua2Rx_5Uart0RxDmaRingIrqFiqWithCtrlSoft() {
  u16 f = dua2Rx_Flags(UART0);
  if (f & DUA_FLAG_ERROR) {
    // A line error from the PC's side: reported, and the reception goes on.
    dua2Rx_ClearFlags(UART0, DUA_FLAG_ERROR);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DUA_ERR_UART0_SOFT_RING | 0x01);
    f = static_cast<u16>(f & ~DUA_FLAG_ERROR);
    if (!(f & (DUA_FLAG_END | DUA_FLAG_HALF))) return;
  }
  if (!(f & (DUA_FLAG_END | DUA_FLAG_HALF))) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DUA_ERR_UART0_SOFT_RING);
    return;
  }
  dua2Rx_ClearFlags(UART0, f & (DUA_FLAG_END | DUA_FLAG_HALF));
  if (!dua2Rx_RoomForHalf()) dua2Rx_SetRtsOff(true);
}

// ---- linear reception ----
void dua2Rx_LinearEnd(u8 vp_Uart, bool vp_Fast) {
  u16 f = dua2Rx_Flags(vp_Uart);
  t_dua_UartState& s = a_dua_State[vp_Uart];
  if ((f & DUA_FLAG_END) && !(f & DUA_FLAG_ERROR)) {
    dua2Rx_ClearFlags(vp_Uart, f);
    t_duart_CallBack cb = vp_Fast ? s.p_EndOfRxFast : s.p_EndOfRxNormal;
    if (cb == nullptr) cb = vp_Fast ? s.p_EndOfRxNormal : s.p_EndOfRxFast;
    if (cb) cb();
    return;
  }
  if (f & DUA_FLAG_ERROR) {
    // A line error ended the transfer: the error callback restarts reception
    // (the status treatment reports the error itself).
    dua2Rx_ClearFlags(vp_Uart, f);
    return;
  }
  u32 v_Code = vp_Uart == UART0 ? (vp_Fast ? DUA_ERR_UART0_LINEAR_FIQ : DUA_ERR_UART0_LINEAR)
                                : (vp_Fast ? DUA_ERR_UART1_LINEAR_FIQ : DUA_ERR_UART1_LINEAR);
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, v_Code);
}
void dua2Rx_9Uart0RxDmaIrq() { dua2Rx_LinearEnd(UART0, a_dua_State[UART0].v_RxType == DUA_IT_FAST); }
void dua2Rx_19Uart1RxDmaIrq() { dua2Rx_LinearEnd(UART1, a_dua_State[UART1].v_RxType == DUA_IT_FAST); }

// ---- per-character reception ----
void dua2Rx_CharIrq(u8 vp_Uart) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  while (hw_read8(dua_Reg(vp_Uart, DUA_USCON1)) & DUA_RX_READY) {
    u8 c = hw_read8(dua_Reg(vp_Uart, DUA_USBUF));
    if (s.v_RxNbBytes == 0 || s.p_RxBufferWritePtr == nullptr) continue;
    *s.p_RxBufferWritePtr++ = c;
    if (--s.v_RxNbBytes == 0) {
      hw_write8(dua_Reg(vp_Uart, DUA_USCON1), static_cast<u8>(hw_read8(dua_Reg(vp_Uart, DUA_USCON1)) & ~DUA_RX_ENABLE));
      if (s.p_EndOfRxNormal) s.p_EndOfRxNormal();
    }
  }
}
void dua2Rx_8Uart0RxIrq() { dua2Rx_CharIrq(UART0); }
void dua2Rx_18Uart1RxIrq() { dua2Rx_CharIrq(UART1); }

u16 dua2Rx_ReadRing(u8 vp_Uart, u16 vp_Length, u8* pp_Buffer) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  u16 v_Avail = dua2Rx_Available(vp_Uart);
  if (vp_Length > v_Avail) vp_Length = v_Avail;
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  for (u16 i = 0; i < vp_Length; ++i) {
    pp_Buffer[i] = s.p_RingBase[s.v_RingRead];
    if (++s.v_RingRead >= s.v_RingSize) s.v_RingRead = 0;
  }
  mc_rtk_restore_all_int(w);
  return vp_Length;
}

u16 dua2Rx_ReadLinear(u8 vp_Uart, u16 vp_Length, u8* pp_Buffer) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  u32 v_UsCon1 = dua_Reg(vp_Uart, DUA_USCON1);
  switch (s.v_RxMode) {
    case t_duart_Mode::DMA_Linear: {
      u32 v_Bus = hw_dma_bind(pp_Buffer, vp_Length);
      u8 ch = a_dua_RxDma[vp_Uart];
      hw_write16(dua_Dma(ch, DUA_DMCON), 0);
      hw_write16(dua_Dma(ch, DUA_DMCOUNT), vp_Length);
      hw_write16(dua_Dma(ch, DUA_DMADR_MS), static_cast<u16>(v_Bus >> 16));
      hw_write16(dua_Dma(ch, DUA_DMADR_LS), static_cast<u16>(v_Bus));
      a_dua_LinearStart[vp_Uart] = v_Bus;
      hw_write8(v_UsCon1, static_cast<u8>(hw_read8(v_UsCon1) | DUA_RX_ENABLE));
      hw_write16(dua_Dma(ch, DUA_DMCON), DUA_DMA_RX);
      return vp_Length;
    }
    case t_duart_Mode::IT:
      s.p_RxBufferWritePtr = pp_Buffer;
      s.v_RxNbBytes = vp_Length;
      hw_write8(v_UsCon1, static_cast<u8>(hw_read8(v_UsCon1) | DUA_RX_ENABLE));
      return vp_Length;
    case t_duart_Mode::Polling:
      hw_write8(v_UsCon1, static_cast<u8>(hw_read8(v_UsCon1) | DUA_RX_ENABLE));
      for (u16 i = 0; i < vp_Length; ++i) {
        while (!(hw_read8(v_UsCon1) & DUA_RX_READY)) hw_busy_wait(1);
        pp_Buffer[i] = hw_read8(dua_Reg(vp_Uart, DUA_USBUF));
      }
      return vp_Length;
    default:
      return 0;
  }
}

}  // namespace

u16 dua2Rx_3ReadStatusUart0() { return dua2Rx_Available(UART0); }
u16 dua2Rx_13ReadStatusUart1() { return dua2Rx_Available(UART1); }

u16 dua2Rx_4ReadRingUart0(u16 vp_Length, u8* pp_Buffer) {
  u16 n = dua2Rx_ReadRing(UART0, vp_Length, pp_Buffer);
  t_dua_UartState& s = a_dua_State[UART0];
  // dua2Rx_4Uart0ReadDmaRingWithCtrlSoft: a held peer is released once the
  // reader has made room for a half and the margin again (an emptied ring
  // always releases it).
  if (v_Uart0FlowControlTypeSelected == t_duart_FlowMode::Software && s.v_RxStopped && dua2Rx_RoomForHalf())
    dua2Rx_SetRtsOff(false);
  return n;
}
u16 dua2Rx_14ReadRingUart1(u16 vp_Length, u8* pp_Buffer) { return dua2Rx_ReadRing(UART1, vp_Length, pp_Buffer); }
u16 dua2Rx_6ReadLinearUart0(u16 vp_Length, u8* pp_Buffer) { return dua2Rx_ReadLinear(UART0, vp_Length, pp_Buffer); }
u16 dua2Rx_16ReadLinearUart1(u16 vp_Length, u8* pp_Buffer) { return dua2Rx_ReadLinear(UART1, vp_Length, pp_Buffer); }

void dua2Rx_20InstallRx(u8 vp_Uart, const t_duart_configuration* c) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  s.v_RxMode = c->v_RxMode.v_Mode;
  s.v_RxType = c->v_IT_Rx.v_IT_Type;
  const bool u0 = vp_Uart == UART0;
  switch (s.v_RxMode) {
    case t_duart_Mode::DMA_Linear: {
      const t_duart_RxLinearMode& l = c->v_RxMode.v_RxModeParameter.s_Linear;
      s.p_EndOfRxFast = u0 ? l.p_CallBackFIQUart0EndOfRx : l.p_CallBackFIQUart1EndOfRx;
      s.p_EndOfRxNormal = u0 ? l.p_CallBackIRQUart0EndOfRx : l.p_CallBackIRQUart1EndOfRx;
      dua_Take(a_dua_RxDmaSlot[vp_Uart], a_dua_RxDmaSlotOf[vp_Uart],
               u0 ? dua2Rx_9Uart0RxDmaIrq : dua2Rx_19Uart1RxDmaIrq);
      dua_Take(a_dua_RxCharSlot[vp_Uart], a_dua_RxCharSlotOf[vp_Uart], dua4Misc_12BlockingError);
      break;
    }
    case t_duart_Mode::DMA_Ring: {
      const t_duart_RxRingMode& r = c->v_RxMode.v_RxModeParameter.s_Ring;
      s.p_RingBase = r.p_AddressBuffer;
      s.v_RingSize = dua_RingBytes(r.v_BufferSize);
      s.v_RingRead = 0;
      u8 ch = a_dua_RxDma[vp_Uart];
      u32 v_Bus = hw_dma_bind(s.p_RingBase, s.v_RingSize);
      a_dua_RingBus[vp_Uart] = v_Bus;
      hw_write16(dua_Dma(ch, DUA_DMCON), 0);
      hw_write16(dua_Dma(ch, DUA_DMCOUNT), s.v_RingSize);
      hw_write16(dua_Dma(ch, DUA_DMADR_MS), static_cast<u16>(v_Bus >> 16));
      hw_write16(dua_Dma(ch, DUA_DMADR_LS), static_cast<u16>(v_Bus));
      t_din_Handler h = u0 ? (c->v_FlowControlConfig.v_FlowMode == t_duart_FlowMode::Software
                                  ? dua2Rx_5Uart0RxDmaRingIrqFiqWithCtrlSoft
                                  : dua2Rx_7Uart0RxDmaRingIrq)
                           : dua2Rx_17Uart1RxDmaRingIrq;
      dua_Take(a_dua_RxDmaSlot[vp_Uart], a_dua_RxDmaSlotOf[vp_Uart], h);
      dua_Take(a_dua_RxCharSlot[vp_Uart], a_dua_RxCharSlotOf[vp_Uart], dua4Misc_12BlockingError);
      u32 v_UsCon1 = dua_Reg(vp_Uart, DUA_USCON1);
      hw_write8(v_UsCon1, static_cast<u8>(hw_read8(v_UsCon1) | DUA_RX_ENABLE));
      hw_write16(dua_Dma(ch, DUA_DMCON), a_dua_RingCode[static_cast<u8>(r.v_BufferSize)]);
      break;
    }
    case t_duart_Mode::IT: {
      const t_duart_RxLinearMode& l = c->v_RxMode.v_RxModeParameter.s_Linear;
      s.p_EndOfRxNormal = u0 ? l.p_CallBackIRQUart0EndOfRx : l.p_CallBackIRQUart1EndOfRx;
      dua_Take(a_dua_RxCharSlot[vp_Uart], a_dua_RxCharSlotOf[vp_Uart], u0 ? dua2Rx_8Uart0RxIrq : dua2Rx_18Uart1RxIrq);
      break;
    }
    case t_duart_Mode::Polling:
      break;
  }
  if (s.v_RxMode != t_duart_Mode::Polling) din2_2EnableInterrupt(static_cast<u16>(1u << a_dua_SrcRx[vp_Uart]));
}

void dua2Rx_21RemoveRx(u8 vp_Uart) {
  dua_GiveBack(a_dua_RxDmaSlot[vp_Uart]);
  dua_GiveBack(a_dua_RxCharSlot[vp_Uart]);
  a_dua_State[vp_Uart].v_RingSize = 0;
}

u16 dua2Rx_1ReadStatus(const t_duart_services* pp_Services) {
  if (pp_Services == nullptr || pp_Services->p_ReadStatus == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DUA_ERR_NO_READ_STATUS);
    return 0;
  }
  return pp_Services->p_ReadStatus();
}

u16 dua2Rx_2Read(const t_duart_services* pp_Services, u16 vp_Length, u8* pp_Buffer) {
  if (pp_Services == nullptr || pp_Services->p_Read == nullptr) return 0;
  return pp_Services->p_Read(vp_Length, pp_Buffer);
}
