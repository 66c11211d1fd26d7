// Dual UART driver: state shared by its source files.
#pragma once

#include "dua.h"

// Register blocks of the two UARTs and their DMA channels.
inline constexpr u32 a_dua_UartBase[2] = {0xFFFFA000, 0xFFFFA040};
inline constexpr u32 DUA_DMA_BASE = 0xFFFFA100;
inline constexpr u8 a_dua_RxDma[2] = {0, 3}, a_dua_TxDma[2] = {1, 2};
// Interrupt sources: status, transmit, receive (the DMA sources follow the
// character sources' enable and level).
inline constexpr u8 a_dua_SrcStat[2] = {8, 5}, a_dua_SrcTx[2] = {9, 6}, a_dua_SrcRx[2] = {10, 7};
inline constexpr u32 DUA_USCON2 = 0x02, DUA_USCON1 = 0x03, DUA_USCON4 = 0x06, DUA_USCON3 = 0x07;
inline constexpr u32 DUA_UBCON = 0x0B, DUA_UBREGH = 0x0E, DUA_UBREGL = 0x0F, DUA_USBUF = 0x13;
inline constexpr u32 DUA_URM = 0x17, DUA_URMA = 0x1B;
// uscon1
inline constexpr u8 DUA_RX_READY = 0x01, DUA_TX_READY = 0x02, DUA_NINTH_BIT = 0x08, DUA_RX_ENABLE = 0x10;
inline constexpr u8 DUA_FRAME_8 = 0x40, DUA_FRAME_9 = 0x80;
// uscon2
inline constexpr u8 DUA_PARITY_ON = 0x01, DUA_PARITY_EVEN = 0x02, DUA_OVERRUN_EN = 0x08, DUA_FRAMING_EN = 0x10;
inline constexpr u8 DUA_ERR_FLAGS = 0xE0;
// uscon3
inline constexpr u8 DUA_TWO_STOP = 0x01, DUA_BREAK = 0x02, DUA_FLOW = 0x20, DUA_HW_FLOW = 0x40, DUA_IRDA = 0x80;
// uscon4
inline constexpr u8 DUA_MATCH_EN = 0x02, DUA_MATCH_SEEN = 0x04, DUA_ALT_MATCH_EN = 0x20, DUA_ALT_MATCH_SEEN = 0x40;
// ubcon
inline constexpr u8 DUA_RTS_BY_HW = 0x01, DUA_BAUD_ON = 0x02, DUA_CTS_LEVEL = 0x04, DUA_RTS_OFF = 0x08;
// DMA channel registers and control words.
inline constexpr u32 DUA_DMCON = 0x0, DUA_DMCOUNT = 0x2, DUA_DMADR_MS = 0x4, DUA_DMADR_LS = 0x6;
inline constexpr u16 DUA_DMA_RX = 0x200, DUA_DMA_TX = 0x600;
inline constexpr u16 a_dua_RingCode[4] = {0x210, 0x230, 0x250, 0x270};
inline constexpr u16 DUA_FLAG_END = 0x1, DUA_FLAG_HALF = 0x2, DUA_FLAG_ERROR = 0x4, DUA_FLAG_TXDONE = 0x8;
inline constexpr u16 DUA_FLAGS = 0xF;
inline constexpr u8 DUA_SEMAPHORE = 62;
inline constexpr u32 DUA_PAD_INPUT = 0xFFFF9002;
inline constexpr u16 DUA_PAD_DTR = 0x0200;  // low while the PC asserts DTR

inline u32 dua_Reg(u8 vp_Uart, u32 vp_Offset) { return a_dua_UartBase[vp_Uart] + vp_Offset; }
inline u32 dua_Dma(u8 vp_Channel, u32 vp_Offset) { return DUA_DMA_BASE + 0x10u * vp_Channel + vp_Offset; }

// Per-UART state of an open UART.
typedef struct st_dua_UartState {
  t_duart_Mode v_RxMode, v_TxMode;
  u8* p_RingBase;  // ring reception
  u16 v_RingSize;
  u16 v_RingRead;  // read offset in the ring
  u8 v_RxType;     // DUA_IT_NORMAL / DUA_IT_FAST
  t_duart_CallBack p_Match, p_AltMatch, p_EndOfTx, p_EndOfRxFast, p_EndOfRxNormal;
  t_duart_ErrorCallBack p_Error;
  // Interrupt and polling modes: the buffer being moved.
  const u8* p_TxBufferReadPtr;
  u16 v_TxNbBytes;
  u8* p_RxBufferWritePtr;
  u16 v_RxNbBytes;
  bool v_RxStopped;  // software flow control: the peer is held (RTS-off flag)
} t_dua_UartState;

extern t_dua_UartState a_dua_State[2];
extern u8 v_dua_U1FEDefenseActivated;

void dua2Rx_20InstallRx(u8 vp_Uart, const t_duart_configuration* pp_Config);
void dua2Rx_21RemoveRx(u8 vp_Uart);
void dua3Tx_20InstallTx(u8 vp_Uart, const t_duart_configuration* pp_Config);
void dua3Tx_21RemoveTx(u8 vp_Uart);
void dua4Misc_20InstallStat(u8 vp_Uart);
void dua4Misc_21RemoveStat(u8 vp_Uart);
void dua4Misc_12BlockingError();
u16 dua2Rx_3ReadStatusUart0();
u16 dua2Rx_13ReadStatusUart1();
u16 dua2Rx_4ReadRingUart0(u16 vp_Length, u8* pp_Buffer);
u16 dua2Rx_14ReadRingUart1(u16 vp_Length, u8* pp_Buffer);
u16 dua2Rx_6ReadLinearUart0(u16 vp_Length, u8* pp_Buffer);
u16 dua2Rx_16ReadLinearUart1(u16 vp_Length, u8* pp_Buffer);
void dua3Tx_2WriteUart0(u16 vp_Length, const u8* pp_Buffer);
void dua3Tx_7WriteUart1(u16 vp_Length, const u8* pp_Buffer);
void dua4Misc_5ActivateMatchingUart0();
void dua4Misc_6ActivateMatchingUart1();
void dua4Misc_7ActivateAltMatchingUart0();
void dua4Misc_16ActivateAltMatchingUart1();
void dua4Misc_11OutputSetUart0(t_duart_IO_Identifier vp_Id, u8 vp_Level);
