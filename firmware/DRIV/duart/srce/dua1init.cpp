// Dual UART driver: open, configuration and close.
#include <cstring>

#include "din2func.h"
#include "din3def.h"
#include "duapriv.h"
#include "duart.h"
#include "hw.h"
#include "rtkgener.h"

u8 v_UartAvailable[2] = {1, 0};  // UART1 belongs to the trace link until a driver user closes it
u16 v_Uart0MarginBytesAfterFlowOff;
t_duart_FlowMode v_Uart0FlowControlTypeSelected = t_duart_FlowMode::NoFlowControl;
t_dua_UartState a_dua_State[2];
u8 v_dua_U1FEDefenseActivated = 1;

namespace {

constexpr u32 a_dua_Reference[2] = {13'000'000, 26'000'000};

// The checks both UARTs share: 9 data bits without parity; IrDA with 8 data
// bits and one stop bit; a ring at an address that is a multiple of its size.
bool dua1Init_CommonParamsOK(const t_duart_configuration* c) {
  const t_duart_UartConfig& u = c->v_UartConfig;
  if (u.v_NbBits == t_duart_NbBits::DataBits9 && u.v_Parity != t_duart_Parity::None) return false;
  if (u.v_Irda && (u.v_NbBits != t_duart_NbBits::DataBits8 || u.v_Stop != t_duart_Stop::One)) return false;
  if (c->v_Speed == 0) return false;  // no reload value exists for it
  if (c->v_RxMode.v_Mode == t_duart_Mode::DMA_Ring) {
    const t_duart_RxRingMode& r = c->v_RxMode.v_RxModeParameter.s_Ring;
    if (static_cast<u8>(r.v_BufferSize) > 3 || r.p_AddressBuffer == nullptr) return false;
    if (reinterpret_cast<std::uintptr_t>(r.p_AddressBuffer) % dua_RingBytes(r.v_BufferSize) != 0) return false;
  }
  return true;
}

bool dua1Init_5Uart0OpenParamsOK(const t_duart_configuration* c) {
  if (!dua1Init_CommonParamsOK(c)) return false;
  if (c->v_FlowControlConfig.v_FlowMode == t_duart_FlowMode::Software && c->v_RxMode.v_Mode != t_duart_Mode::DMA_Ring)
    return false;
  return true;
}

bool dua1Init_15Uart1OpenParamsOK(const t_duart_configuration* c) { return dua1Init_CommonParamsOK(c); }

// Step 2: interrupts off, DMA stopped, reception off, receiver drained.
void dua1Init_Quiesce(u8 vp_Uart) {
  din2_11DisableInterrupt(
      static_cast<u16>((1u << a_dua_SrcStat[vp_Uart]) | (1u << a_dua_SrcTx[vp_Uart]) | (1u << a_dua_SrcRx[vp_Uart])));
  hw_write16(dua_Dma(a_dua_RxDma[vp_Uart], DUA_DMCON), 0);
  hw_write16(dua_Dma(a_dua_TxDma[vp_Uart], DUA_DMCON), 0);
  u8 v1 = hw_read8(dua_Reg(vp_Uart, DUA_USCON1));
  hw_write8(dua_Reg(vp_Uart, DUA_USCON1), static_cast<u8>(v1 & ~DUA_RX_ENABLE));
  for (int i = 0; i < 64 && (hw_read8(dua_Reg(vp_Uart, DUA_USCON1)) & DUA_RX_READY); ++i)
    (void)hw_read8(dua_Reg(vp_Uart, DUA_USBUF));
  hw_write8(dua_Reg(vp_Uart, DUA_USCON1), static_cast<u8>(hw_read8(dua_Reg(vp_Uart, DUA_USCON1)) & ~DUA_TX_READY));
}

void dua1Init_SetLevel(const t_duart_IT_Config& it, u8 vp_Source) {
  din2_64ModifyInterruptLevel(vp_Source, it.v_IT_Level);
}

// Step 3: frame, rate, errors, match characters, interrupt levels.
void dua1Init_7Config(u8 vp_Uart, const t_duart_configuration* c) {
  const t_duart_UartConfig& u = c->v_UartConfig;
  u8 v3 = 0;
  if (u.v_Irda) v3 |= DUA_IRDA;
  if (u.v_Stop == t_duart_Stop::Two) v3 |= DUA_TWO_STOP;
  u8 v2 = 0, v1 = hw_read8(dua_Reg(vp_Uart, DUA_USCON1)) & DUA_RX_ENABLE;
  if (u.v_NbBits == t_duart_NbBits::DataBits8 && u.v_Parity == t_duart_Parity::None) {
    v1 |= DUA_FRAME_8;
  } else {
    v1 |= DUA_FRAME_9;
    if (u.v_Parity != t_duart_Parity::None) {
      v2 |= DUA_PARITY_ON;
      if (u.v_Parity == t_duart_Parity::Even) v2 |= DUA_PARITY_EVEN;
    }
  }
  if (c->v_ErrorConfig.v_FramingEnabled) v2 |= DUA_FRAMING_EN;
  if (c->v_ErrorConfig.v_OverrunEnabled) v2 |= DUA_OVERRUN_EN;
  hw_write8(dua_Reg(vp_Uart, DUA_USCON3), v3);
  hw_write8(dua_Reg(vp_Uart, DUA_USCON2), v2);
  hw_write8(dua_Reg(vp_Uart, DUA_USCON1), v1);
  u16 v_Reload = dua1Init_20BaudReload(static_cast<t_duart_UartID>(vp_Uart), c->v_Speed);
  hw_write8(dua_Reg(vp_Uart, DUA_UBREGL), static_cast<u8>(v_Reload));
  hw_write8(dua_Reg(vp_Uart, DUA_UBREGH), static_cast<u8>(v_Reload >> 8));
  hw_write8(dua_Reg(vp_Uart, DUA_UBCON), static_cast<u8>(hw_read8(dua_Reg(vp_Uart, DUA_UBCON)) | DUA_BAUD_ON));
  t_dua_UartState& s = a_dua_State[vp_Uart];
  s.p_Error = c->v_ErrorConfig.p_CallBackErrorMngt;
  hw_write8(dua_Reg(vp_Uart, DUA_URM), c->v_MatchConfig.v_MatchChar);
  hw_write8(dua_Reg(vp_Uart, DUA_URMA), c->v_AltMatchConfig.v_AltMatchChar);
  hw_write8(dua_Reg(vp_Uart, DUA_USCON4), 0);  // matching stays off until activated
  s.p_Match = vp_Uart == UART0 ? c->v_MatchConfig.p_CallBackUart0Matching : c->v_MatchConfig.p_CallBackUart1Matching;
  s.p_AltMatch = c->v_AltMatchConfig.p_CallBackAltMatching;
  dua1Init_SetLevel(c->v_IT_Stat, a_dua_SrcStat[vp_Uart]);
  dua1Init_SetLevel(c->v_IT_Rx, a_dua_SrcRx[vp_Uart]);
  dua1Init_SetLevel(c->v_IT_Tx, a_dua_SrcTx[vp_Uart]);
  dua4Misc_20InstallStat(vp_Uart);
}

// Step 4 (UART0): flow control and the margin after a flow-off.
void dua1Init_8FlowControlUart0(const t_duart_configuration* c) {
  dua4Misc_0FlowControl(c->v_FlowControlConfig.v_FlowMode);
  if (c->v_FlowControlConfig.v_FlowMode == t_duart_FlowMode::Software)
    dua4Misc_9OutputSetUart0(t_duart_IO_Identifier::RTS, c->v_IO_Config.v_RTS_Default);
  v_Uart0MarginBytesAfterFlowOff = dua1Init_21MarginBytes(c);
  u8 v_Modem = c->v_IO_Config.v_DCD_Default ? DUA_MODEM_DCD : 0;
  hw_write8(DUA_UART0_MODEM, v_Modem);
}

void dua1Init_CloseUart(u8 vp_Uart) {
  dua1Init_Quiesce(vp_Uart);
  hw_write8(dua_Reg(vp_Uart, DUA_USCON4), 0);
  dua2Rx_21RemoveRx(vp_Uart);
  dua3Tx_21RemoveTx(vp_Uart);
  dua4Misc_21RemoveStat(vp_Uart);
  v_UartAvailable[vp_Uart] = 1;
}

void dua1Init_4CloseUart0() { dua1Init_CloseUart(UART0); }
void dua1Init_14CloseUart1() { dua1Init_CloseUart(UART1); }

u8 dua4Misc_InputGetNone(t_duart_IO_Identifier) { return 0; }

}  // namespace

u16 dua1Init_20BaudReload(t_duart_UartID vp_Uart, u32 vp_Speed) {
  if (vp_Speed == 0) return 0;
  u32 v_Divisor = a_dua_Reference[vp_Uart & 1] / (16u * vp_Speed);
  return static_cast<u16>(0x10000u - v_Divisor);
}

u16 dua1Init_21MarginBytes(const t_duart_configuration* c) {
  u32 v_Bits = 10;
  if (!(c->v_UartConfig.v_NbBits == t_duart_NbBits::DataBits8 && c->v_UartConfig.v_Parity == t_duart_Parity::None))
    ++v_Bits;
  if (c->v_UartConfig.v_Stop == t_duart_Stop::Two) ++v_Bits;
  // truncate((ms / 1000 x speed) / bits), in integers.
  return static_cast<u16>(u64{c->v_FlowControlConfig.v_MarginTimeAfterFlowOff} * c->v_Speed / 1000u / v_Bits);
}

// The driver's state as a power-on leaves it (UART0 free, UART1 the device framework's, nothing
// open): the link drivers' start runs it first, so a restarted kernel never finds a UART held by
// an opener of the run before.
void dua1Init_0PowerOnState() {
  v_UartAvailable[UART0] = 1;
  v_UartAvailable[UART1] = 0;
  a_dua_State[UART0] = t_dua_UartState{};
  a_dua_State[UART1] = t_dua_UartState{};
  v_Uart0MarginBytesAfterFlowOff = 0;
  v_Uart0FlowControlTypeSelected = t_duart_FlowMode::NoFlowControl;
  v_dua_U1FEDefenseActivated = 1;
}

t_duart_services* dua1Init_1Open(const t_duart_configuration* pp_Config) {
  if (pp_Config == nullptr || pp_Config->v_UartID > UART1) return nullptr;
  u8 v_Uart = pp_Config->v_UartID;
  RtkSemConsume(DUA_SEMAPHORE);
  if (!v_UartAvailable[v_Uart]) {
    RtkSemProduce(DUA_SEMAPHORE);
    return nullptr;
  }
  bool v_Ok = v_Uart == UART0 ? dua1Init_5Uart0OpenParamsOK(pp_Config) : dua1Init_15Uart1OpenParamsOK(pp_Config);
  if (!v_Ok) {
    RtkSemProduce(DUA_SEMAPHORE);
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, v_Uart == UART0 ? DUA_ERR_UART0_PARAMS : DUA_ERR_UART1_PARAMS);
    return nullptr;
  }
  v_UartAvailable[v_Uart] = 0;
  a_dua_State[v_Uart] = t_dua_UartState{};
  dua1Init_Quiesce(v_Uart);
  dua1Init_7Config(v_Uart, pp_Config);
  if (v_Uart == UART0) dua1Init_8FlowControlUart0(pp_Config);
  dua3Tx_20InstallTx(v_Uart, pp_Config);
  dua2Rx_20InstallRx(v_Uart, pp_Config);

  auto* s = static_cast<t_duart_services*>(RtkGetMemory(sizeof(t_duart_services)));
  std::memset(s, 0, sizeof *s);
  s->v_UartID = static_cast<t_duart_UartID>(v_Uart);
  const bool v_Ring = pp_Config->v_RxMode.v_Mode == t_duart_Mode::DMA_Ring;
  if (v_Uart == UART0) {
    s->p_Close = dua1Init_4CloseUart0;
    s->p_ReadStatus = v_Ring ? dua2Rx_3ReadStatusUart0 : nullptr;
    s->p_Read = v_Ring ? dua2Rx_4ReadRingUart0 : dua2Rx_6ReadLinearUart0;
    s->p_Write = dua3Tx_2WriteUart0;
    s->p_ActivateMatching = dua4Misc_5ActivateMatchingUart0;
    s->p_ActivateAltMatching = dua4Misc_7ActivateAltMatchingUart0;
    s->p_InputGet = dua4Misc_8InputGetUart0;
    s->p_OutputSet = dua4Misc_11OutputSetUart0;
  } else {
    s->p_Close = dua1Init_14CloseUart1;
    s->p_ReadStatus = v_Ring ? dua2Rx_13ReadStatusUart1 : nullptr;
    s->p_Read = v_Ring ? dua2Rx_14ReadRingUart1 : dua2Rx_16ReadLinearUart1;
    s->p_Write = dua3Tx_7WriteUart1;
    s->p_ActivateMatching = dua4Misc_6ActivateMatchingUart1;
    s->p_ActivateAltMatching = dua4Misc_16ActivateAltMatchingUart1;
    s->p_InputGet = nullptr;
    s->p_OutputSet = nullptr;
  }
  (void)dua4Misc_InputGetNone;
  RtkSemProduce(DUA_SEMAPHORE);
  return s;
}

void dua1Init_2Close(t_duart_services* pp_Services) {
  if (pp_Services == nullptr) return;
  RtkSemConsume(DUA_SEMAPHORE);
  if (pp_Services->p_Close) pp_Services->p_Close();
  RtkSemProduce(DUA_SEMAPHORE);
  RtkReleaseMemory(pp_Services);
}
