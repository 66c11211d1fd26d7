// Serial data link (DSL, process 66, task 20): the unframed byte stream of the
// AT interpreter, the PPP server and circuit-switched data on UART0, with the
// modem lines (DTR from the PC, DCD and reception pauses towards it).
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

inline constexpr u8 DSL_OVERFLOW_START = 5, DSL_OVERFLOW_END = 2, DSL_QUEUE_MAX = 10;
inline constexpr u16 DSL_MAX_DATA_IND = 496;
inline constexpr u16 DSL_RX_TIMER_PERIOD = 5577;  // counts of timer 1 at 250 kHz: 22.3 ms
inline constexpr u16 DSL_TIM_DTR = 0x4266;
inline constexpr u32 DSL_DTR_TICKS = 217, DSL_DTR_PRECISION = 21;
inline constexpr u8 DSL_DTR_ON = 0, DSL_DTR_OFF = 1, DSL_DTR_GOING_OFF = 2;
inline constexpr u8 DSL_DCD_ON = 1, DSL_DCD_OFF = 2;
inline constexpr u16 DSL_BLOCK_TRACE_SWITCH = 0x0F71;

typedef struct st_dslQueueObj {
  t_RtkQueue p_RtkQueue;
  u8 v_Count;
  bool v_Overflow;
} t_dslQueueObj;

extern t_dslQueueObj* pDslQueueObj;
extern u8 v_dsl_DtrState, v_dsl_RTS_status, v_dsl_DCD_status, v_dsl_DcdOnTxUart1, v_dsl_Uart0Available;

void dsl0_8DeactivatedDriver();
void dsl1_10EnableDcdOnTx1();
void dsl1_11DisableDcdOnTx1();

// Error codes (module 0x75).
inline constexpr u32 DSL_ERR_RX_CHAR_IT = 0x75000100, DSL_ERR_LINE = 0x75000200;
inline constexpr u32 DSL_ERR_CONNECT_OBJECT = 0x75010101, DSL_ERR_CONNECT_TWICE = 0x75010102,
                     DSL_ERR_DCD_ON_AT_CONNECT = 0x75010110;
inline constexpr u32 DSL_ERR_DISCONNECT_OBJECT = 0x75010303, DSL_ERR_DISCONNECT_CLOSED = 0x75010304,
                     DSL_ERR_DISCONNECT_DCD = 0x75010320;
inline constexpr u32 DSL_ERR_SEND_NO_DCD = 0x75010400, DSL_ERR_SEND_OBJECT = 0x75010405,
                     DSL_ERR_SEND_DROPPED = 0x75010406, DSL_ERR_SEND_QUEUE = 0x75010407, DSL_ERR_DCD_OFF = 0x750104D0,
                     DSL_ERR_DCD_ON = 0x750104D1, DSL_ERR_SEND_CLOSED = 0x75010408;
inline constexpr u32 DSL_ERR_UART1_DONE = 0x750108BB, DSL_ERR_UART1_SEND = 0x750109AA;
inline constexpr u32 DSL_ERR_DCD_TX1_ON = 0x750110E0, DSL_ERR_DCD_TX1_OFF = 0x750111E0;
inline constexpr u32 DSL_ERR_EVENT = 0x75030000;
