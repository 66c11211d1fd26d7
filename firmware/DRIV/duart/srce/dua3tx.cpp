// Dual UART driver: transmission (linear DMA, per-character interrupt, polling).
#include "din2func.h"
#include "din3def.h"
#include "duapriv.h"
#include "duaslot.h"
#include "hw.h"

namespace {

t_dua_Slot a_dua_TxDmaSlot[2], a_dua_TxCharSlot[2];
t_din_Handler* const a_dua_TxDmaSlotOf[2] = {&p_din_TxUart0DmaInt, &p_din_TxUart1DmaInt};
t_din_Handler* const a_dua_TxCharSlotOf[2] = {&p_din_TxUart0Int, &p_din_TxUart1Int};
const u8* a_dua_TxDmaBuffer[2];
u16 a_dua_TxDmaLength[2];

void dua3Tx_StartDma(u8 vp_Uart, const u8* pp_Buffer, u16 vp_Length) {
  u8 ch = a_dua_TxDma[vp_Uart];
  u32 v_Bus = hw_dma_bind(const_cast<u8*>(pp_Buffer), vp_Length);
  a_dua_TxDmaBuffer[vp_Uart] = pp_Buffer;
  a_dua_TxDmaLength[vp_Uart] = vp_Length;
  hw_write16(dua_Dma(ch, DUA_DMCON), 0);
  hw_write16(dua_Dma(ch, DUA_DMCOUNT), vp_Length);
  hw_write16(dua_Dma(ch, DUA_DMADR_MS), static_cast<u16>(v_Bus >> 16));
  hw_write16(dua_Dma(ch, DUA_DMADR_LS), static_cast<u16>(v_Bus));
  hw_write16(dua_Dma(ch, DUA_DMCON), DUA_DMA_TX);
}

// DMA done: channel cleared, the end-of-transmission callback. An error flag
// restarts the whole transfer and is reported (non-blocking).
void dua3Tx_DmaIrq(u8 vp_Uart) {
  u8 ch = a_dua_TxDma[vp_Uart];
  u16 f = hw_read16(dua_Dma(ch, DUA_DMCON));
  if (f & DUA_FLAG_ERROR) {
    hw_write16(dua_Dma(ch, DUA_DMCON), 0);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Uart == UART0 ? DUA_ERR_UART0_TX : DUA_ERR_UART1_TX);
    if (a_dua_TxDmaBuffer[vp_Uart]) dua3Tx_StartDma(vp_Uart, a_dua_TxDmaBuffer[vp_Uart], a_dua_TxDmaLength[vp_Uart]);
    return;
  }
  if (!(f & (DUA_FLAG_TXDONE | DUA_FLAG_END))) return;  // nothing of this channel's
  hw_write16(dua_Dma(ch, DUA_DMCON), 0);
  a_dua_TxDmaBuffer[vp_Uart] = nullptr;
  if (a_dua_State[vp_Uart].p_EndOfTx) a_dua_State[vp_Uart].p_EndOfTx();
}
void dua3Tx_3Uart0TxDmaIrq() { dua3Tx_DmaIrq(UART0); }
void dua3Tx_8Uart1TxDmaIrq() { dua3Tx_DmaIrq(UART1); }

// Interrupt mode: one byte per transmitter interrupt, then the callback.
void dua3Tx_CharIrq(u8 vp_Uart) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  if (s.v_TxNbBytes == 0) return;
  if (--s.v_TxNbBytes == 0) {
    s.p_TxBufferReadPtr = nullptr;
    if (s.p_EndOfTx) s.p_EndOfTx();
    return;
  }
  hw_write8(dua_Reg(vp_Uart, DUA_USBUF), *++s.p_TxBufferReadPtr);
}
void dua3Tx_4Uart0TxIrq() { dua3Tx_CharIrq(UART0); }
void dua3Tx_9Uart1TxIrq() { dua3Tx_CharIrq(UART1); }

void dua3Tx_WritePolling(u8 vp_Uart, u8 vp_Byte) {
  u32 v_UsCon1 = dua_Reg(vp_Uart, DUA_USCON1);
  while (!(hw_read8(v_UsCon1) & DUA_TX_READY)) hw_busy_wait(1);
  hw_write8(dua_Reg(vp_Uart, DUA_USBUF), vp_Byte);
  while (!(hw_read8(v_UsCon1) & DUA_TX_READY)) hw_busy_wait(1);
}

void dua3Tx_Write(u8 vp_Uart, u16 vp_Length, const u8* pp_Buffer) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  if (vp_Length == 0 || pp_Buffer == nullptr) return;
  switch (s.v_TxMode) {
    case t_duart_Mode::DMA_Linear:
      dua3Tx_StartDma(vp_Uart, pp_Buffer, vp_Length);
      break;
    case t_duart_Mode::IT:
      s.p_TxBufferReadPtr = pp_Buffer;
      s.v_TxNbBytes = vp_Length;
      hw_write8(dua_Reg(vp_Uart, DUA_USBUF), pp_Buffer[0]);
      break;
    case t_duart_Mode::Polling:
      for (u16 i = 0; i < vp_Length; ++i) dua3Tx_WritePolling(vp_Uart, pp_Buffer[i]);
      if (s.p_EndOfTx) s.p_EndOfTx();
      break;
    default:
      break;
  }
}

}  // namespace

void dua3Tx_2WriteUart0(u16 vp_Length, const u8* pp_Buffer) { dua3Tx_Write(UART0, vp_Length, pp_Buffer); }
void dua3Tx_7WriteUart1(u16 vp_Length, const u8* pp_Buffer) { dua3Tx_Write(UART1, vp_Length, pp_Buffer); }

void dua3Tx_20InstallTx(u8 vp_Uart, const t_duart_configuration* c) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  s.v_TxMode = c->v_TxMode.v_Mode;
  s.p_EndOfTx = vp_Uart == UART0 ? c->v_TxMode.p_CallBackUart0EndOfTx : c->v_TxMode.p_CallBackUart1EndOfTx;
  a_dua_TxDmaBuffer[vp_Uart] = nullptr;
  switch (s.v_TxMode) {
    case t_duart_Mode::DMA_Linear:
      dua_Take(a_dua_TxDmaSlot[vp_Uart], a_dua_TxDmaSlotOf[vp_Uart],
               vp_Uart == UART0 ? dua3Tx_3Uart0TxDmaIrq : dua3Tx_8Uart1TxDmaIrq);
      dua_Take(a_dua_TxCharSlot[vp_Uart], a_dua_TxCharSlotOf[vp_Uart], dua4Misc_12BlockingError);
      break;
    case t_duart_Mode::IT:
      dua_Take(a_dua_TxCharSlot[vp_Uart], a_dua_TxCharSlotOf[vp_Uart],
               vp_Uart == UART0 ? dua3Tx_4Uart0TxIrq : dua3Tx_9Uart1TxIrq);
      break;
    default:
      break;
  }
  if (s.v_TxMode == t_duart_Mode::DMA_Linear || s.v_TxMode == t_duart_Mode::IT)
    din2_2EnableInterrupt(static_cast<u16>(1u << a_dua_SrcTx[vp_Uart]));
}

void dua3Tx_21RemoveTx(u8 vp_Uart) {
  dua_GiveBack(a_dua_TxDmaSlot[vp_Uart]);
  dua_GiveBack(a_dua_TxCharSlot[vp_Uart]);
  a_dua_TxDmaBuffer[vp_Uart] = nullptr;
}

void dua3Tx_1Write(const t_duart_services* pp_Services, u16 vp_Length, const u8* pp_Buffer) {
  if (pp_Services && pp_Services->p_Write) pp_Services->p_Write(vp_Length, pp_Buffer);
}

void dua3Tx_12Uart0WritePolling(u8 vp_Byte) { dua3Tx_WritePolling(UART0, vp_Byte); }
void dua3Tx_13Uart1WritePolling(u8 vp_Byte) { dua3Tx_WritePolling(UART1, vp_Byte); }
