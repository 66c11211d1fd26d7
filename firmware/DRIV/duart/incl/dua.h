// Dual UART driver: opens UART0 or UART1 with a configuration record and hands
// back a table of services chosen for the configured reception and
// transmission modes. No process: its services run in the caller's task and
// its treatments in interrupt context.
#pragma once

#include "basictypes.h"

enum t_duart_UartID : u8 { UART0 = 0, UART1 = 1 };

enum class t_duart_NbBits : u8 { DataBits8 = 8, DataBits9 = 9 };
enum class t_duart_Parity : u8 { Odd = 0, Even = 1, None = 2 };
enum class t_duart_Stop : u8 { One = 0, Two = 1 };
typedef struct st_duart_UartConfig {
  bool v_Irda;
  t_duart_NbBits v_NbBits;
  t_duart_Parity v_Parity;
  t_duart_Stop v_Stop;
} t_duart_UartConfig;

typedef void (*t_duart_CallBack)();
// Error callback: the error flags of uscon2 (bits 5-7) that were seen.
typedef void (*t_duart_ErrorCallBack)(u8 vp_Errors);

typedef struct st_duart_MatchConfig {
  u8 v_MatchChar;
  t_duart_CallBack p_CallBackUart0Matching;
  t_duart_CallBack p_CallBackUart1Matching;
} t_duart_MatchConfig;
typedef struct st_duart_AltMatchConfig {
  u8 v_AltMatchChar;
  t_duart_CallBack p_CallBackAltMatching;
} t_duart_AltMatchConfig;

enum class t_duart_Mode : u8 { DMA_Linear = 0, DMA_Ring = 1, IT = 2, Polling = 3 };
enum class t_duart_BufferSize : u8 { Buffer16 = 0, Buffer64 = 1, Buffer256 = 2, Buffer1024 = 3 };
constexpr u16 dua_RingBytes(t_duart_BufferSize v) { return static_cast<u16>(16u << (2 * static_cast<u8>(v))); }

typedef struct st_duart_RxRingMode {
  t_duart_BufferSize v_BufferSize;
  u8* p_AddressBuffer;
} t_duart_RxRingMode;
typedef struct st_duart_RxLinearMode {
  t_duart_CallBack p_CallBackFIQUart0EndOfRx;
  t_duart_CallBack p_CallBackIRQUart0EndOfRx;
  t_duart_CallBack p_CallBackFIQUart1EndOfRx;
  t_duart_CallBack p_CallBackIRQUart1EndOfRx;
} t_duart_RxLinearMode;
typedef union u_duart_RxModeParameters {
  t_duart_RxRingMode s_Ring;
  t_duart_RxLinearMode s_Linear;
} u_duart_RxModeParameters;
typedef struct st_duart_RxMode {
  t_duart_Mode v_Mode;
  u_duart_RxModeParameters v_RxModeParameter;
} t_duart_RxMode;
typedef struct st_duart_TxMode {
  t_duart_Mode v_Mode;
  t_duart_CallBack p_CallBackUart0EndOfTx;
  t_duart_CallBack p_CallBackUart1EndOfTx;
} t_duart_TxMode;

enum class t_duart_FlowMode : u8 { NoFlowControl = 0, Software = 1, Hardware = 2 };
typedef struct st_duart_FlowControlConfig {
  t_duart_FlowMode v_FlowMode;
  u8 v_MarginTimeAfterFlowOff;  // milliseconds
} t_duart_FlowControlConfig;

typedef struct st_duart_ErrorConfig {
  bool v_FramingEnabled;
  bool v_OverrunEnabled;
  t_duart_ErrorCallBack p_CallBackErrorMngt;
} t_duart_ErrorConfig;

typedef struct st_duart_IO_Config {
  u8 v_RTS_Default;
  u8 v_DCD_Default;
} t_duart_IO_Config;

inline constexpr u8 DUA_IT_NORMAL = 0, DUA_IT_FAST = 1;
typedef struct st_duart_IT_Config {
  u8 v_IT_Type;  // DUA_IT_NORMAL or DUA_IT_FAST
  u8 v_IT_Level;
} t_duart_IT_Config;

typedef struct st_duart_configuration {
  t_duart_UartID v_UartID;
  t_duart_UartConfig v_UartConfig;
  u32 v_Speed;
  t_duart_MatchConfig v_MatchConfig;
  t_duart_AltMatchConfig v_AltMatchConfig;
  t_duart_RxMode v_RxMode;
  t_duart_TxMode v_TxMode;
  t_duart_FlowControlConfig v_FlowControlConfig;
  t_duart_ErrorConfig v_ErrorConfig;
  t_duart_IO_Config v_IO_Config;
  t_duart_IT_Config v_IT_Stat, v_IT_Rx, v_IT_Tx;
} t_duart_configuration;

enum class t_duart_IO_Identifier : u8 { RTS = 0, CTS = 1, DCD = 2, DTR = 3 };
enum class t_duart_BreakControlType : u8 { Disable = 0, Enable = 1 };

// The service table given to the opener (a pool block; slots in this order).
typedef struct st_duart_services {
  void (*p_Close)();
  u16 (*p_ReadStatus)();                        // bytes waiting in the ring
  u16 (*p_Read)(u16 vp_Length, u8* pp_Buffer);  // bytes read (ring), or vp_Length once started
  void (*p_Write)(u16 vp_Length, const u8* pp_Buffer);
  void (*p_ActivateMatching)();
  void (*p_ActivateAltMatching)();
  u8 (*p_InputGet)(t_duart_IO_Identifier vp_Id);
  void (*p_OutputSet)(t_duart_IO_Identifier vp_Id, u8 vp_Level);
  void (*p_CtsUart0WakeUp)();  // left empty
  t_duart_UartID v_UartID;
} t_duart_services;

// ---- Error codes (module 0x2B) ----
inline constexpr u32 DUA_ERR_UART0_PARAMS = 0x2B010300, DUA_ERR_UART1_PARAMS = 0x2B010D00;
inline constexpr u32 DUA_ERR_NO_READ_STATUS = 0x2B020100;
inline constexpr u32 DUA_ERR_UART0_SOFT_RING = 0x2B020500;
inline constexpr u32 DUA_ERR_UART0_RING = 0x2B020700, DUA_ERR_UART1_RING = 0x2B020F00;
inline constexpr u32 DUA_ERR_UART0_LINEAR = 0x2B020900, DUA_ERR_UART0_LINEAR_FIQ = 0x2B021500;
inline constexpr u32 DUA_ERR_UART1_LINEAR = 0x2B021100, DUA_ERR_UART1_LINEAR_FIQ = 0x2B021600;
inline constexpr u32 DUA_ERR_UART0_TX = 0x2B030300, DUA_ERR_UART1_TX = 0x2B030800;
inline constexpr u32 DUA_ERR_UART0_STAT = 0x2B040A00, DUA_ERR_UART1_STAT = 0x2B040F00;
inline constexpr u32 DUA_ERR_CHAR_IT = 0x2B040B00;  // a character interrupt in a DMA mode

// ---- Interfaces ----
t_duart_services* dua1Init_1Open(const t_duart_configuration* pp_Config);
void dua1Init_2Close(t_duart_services* pp_Services);
u16 dua2Rx_1ReadStatus(const t_duart_services* pp_Services);
u16 dua2Rx_2Read(const t_duart_services* pp_Services, u16 vp_Length, u8* pp_Buffer);
void dua3Tx_1Write(const t_duart_services* pp_Services, u16 vp_Length, const u8* pp_Buffer);
void dua4Misc_1ActivateMatching(const t_duart_services* pp_Services);
void dua4Misc_2ActivateAltMatching(const t_duart_services* pp_Services);
u8 dua4Misc_3InputGet(const t_duart_services* pp_Services, t_duart_IO_Identifier vp_Id);
void dua4Misc_4OutputSet(const t_duart_services* pp_Services, t_duart_IO_Identifier vp_Id, u8 vp_Level);
void dua4Misc_0FlowControl(t_duart_FlowMode vp_Mode);
void dua4Misc_17ControlBreak(t_duart_BreakControlType vp_On);
u8 dua4Misc_8InputGetUart0(t_duart_IO_Identifier vp_Id);
void dua4Misc_18InputGetUart0(t_duart_IO_Identifier vp_Id, u8* pp_Level);
void dua4Misc_9OutputSetUart0(t_duart_IO_Identifier vp_Id, u8 vp_Level);
void dua3Tx_12Uart0WritePolling(u8 vp_Byte);
void dua3Tx_13Uart1WritePolling(u8 vp_Byte);

// Values the open derives (exposed for the link drivers and tests).
// Baud reload: -(reference / (16 x speed)), 13 MHz for UART0, 26 MHz for UART1.
u16 dua1Init_20BaudReload(t_duart_UartID vp_Uart, u32 vp_Speed);
// Characters the peer may still send after a flow-off: margin time x speed / bits per character.
u16 dua1Init_21MarginBytes(const t_duart_configuration* pp_Config);

// Driver state visible to the link drivers and tests.
extern u8 v_UartAvailable[2];
extern u16 v_Uart0MarginBytesAfterFlowOff;
extern t_duart_FlowMode v_Uart0FlowControlTypeSelected;
// UART0's modem-line outputs towards the PC (DCD, RI) on the board's modem
// register; DTR is read from the pad input (bit 9, low while asserted).
inline constexpr u32 DUA_UART0_MODEM = 0xFFFFA01F;  // u8: bit 0 DCD asserted, bit 1 RI asserted
inline constexpr u8 DUA_MODEM_DCD = 0x01, DUA_MODEM_RI = 0x02;
