// SL3 serial link protocol (process 67, task 20): the framing of the test tool
// and the trace towards a PC on UART0, and its reception engine.
//
// Frame: 0xAA, application type (bit 7: poll), u16 length L high byte first,
// L payload bytes, one checksum byte making bytes 1 to 4+L sum to 0 (mod 256).
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

inline constexpr u8 SL3_BEGIN_OF_FRAME = 0xAA;
inline constexpr u16 SL3_RX_BUFFER_SIZE = 1024;  // header, payload and checksum
inline constexpr u16 SL3_MAX_PAYLOAD = SL3_RX_BUFFER_SIZE - 5;
inline constexpr u16 SL3_DATA_IND = 0x4303;
inline constexpr u16 SL3_TIM_DATA_FRAME = 0x431E;
inline constexpr u8 SL3_NB_QUEUES = 5, SL3_NO_QUEUE = 5;
inline constexpr u8 SL3_EVENT_FRAME_SENT = 5, SL3_EVENT_TRACE_DUMP = 7;

typedef struct st_Sl3QueueParam {
  u8 v_ApType;
  u8 v_ObjectType;
  u8 v_OverflowStart;
  u8 v_OverflowEnd;
  u8 v_QueueID;
} t_Sl3QueueParam;
extern const t_Sl3QueueParam a_sl3_Sl3QueueParam[SL3_NB_QUEUES];

typedef struct st_Sl3QueueObj {
  t_RtkQueue p_RtkQueue;
  u8 v_UartId;
  u8 v_Count;
  bool v_Overflow;
} t_Sl3QueueObj;
extern t_Sl3QueueObj* a_sl3_pSl3QueueObjList[SL3_NB_QUEUES];

// First queue whose row has this object type (sending) or application type
// (receiving); SL3_NO_QUEUE when none.
u8 sl3_QueueOfObject(u8 vp_ObjectType);
u8 sl3_QueueOfApType(u8 vp_ApType);

// Checksum byte of bytes [pp_From, pp_From + vp_Length): two's complement of their 8-bit sum.
u8 sl305_02ComputeChecksum(const u8* pp_From, u16 vp_Length);
// Checks a received frame of vp_Length bytes (L + 5): 0 accepted, 1 checksum
// wrong, 2 application type other than 2, 3 or 4, 3 inconsistent length.
u8 sl305_01CheckIncomingFrame(const u8* pp_Frame, u16 vp_Length);

// Reception engine: where the next DMA reception goes in the 1024-byte buffer,
// and what the bytes it brought mean. Outside bytes never stop it: a header
// that does not start with 0xAA is searched for the next start byte, a length
// that does not fit the buffer is refused before any transfer.
typedef struct st_sl3_Rx {
  u8 v_State;  // 0 header, 1 body
  u16 v_Offset, v_Count;
  u16 v_FrameLength;  // set when a whole frame lies in the buffer
} t_sl3_Rx;
void sl304_20RxStart(t_sl3_Rx* pp_Rx);
// The v_Count bytes asked for are at buffer + v_Offset: true when a whole
// frame (v_FrameLength bytes) now lies at the buffer's start; the engine has
// already set the next reception (call again after the frame is taken).
bool sl304_21RxDone(t_sl3_Rx* pp_Rx, u8* pp_Buffer);

// Counters of what reception dropped (outside bytes never restart the handset).
typedef struct st_sl3_RxStats {
  u32 v_Frames;        // frames handed to the process
  u32 v_SkippedBytes;  // bytes before a start byte
  u32 v_TooLong;       // lengths that did not fit the buffer
  u32 v_BadChecksum;   // frames refused by the reader
  u32 v_BadType;       // unknown application types, or no open queue for them
  u32 v_NoMemory;      // frames lost for want of a pool block
  u32 v_LineErrors;    // receptions restarted after a line error
} t_sl3_RxStats;
extern t_sl3_RxStats s_sl3_RxStats;

// Receive buffer of UART0 (1024 bytes, aligned for the serial data link's ring, which shares it).
extern u8 DSL_BUFFER_Base[SL3_RX_BUFFER_SIZE];

// Error codes (module 0x46).
inline constexpr u32 SL3_ERR_DEFAULT = 0x46010000;
inline constexpr u32 SL3_ERR_OPEN_NO_ROW = 0x46010100, SL3_ERR_OPEN_TWICE = 0x46010101, SL3_ERR_OPEN_UART1 = 0x46010102;
inline constexpr u32 SL3_ERR_CLOSE_NO_ROW = 0x46010200, SL3_ERR_CLOSE_CLOSED = 0x46010201;
inline constexpr u32 SL3_ERR_SEND_NO_ROW = 0x46010300, SL3_ERR_SEND_CLOSED = 0x46010301,
                     SL3_ERR_SEND_OVERFLOW_SET = 0x46010302, SL3_ERR_SEND_IN_OVERFLOW = 0x46010303;
inline constexpr u32 SL3_ERR_RX_NO_QUEUE = 0x46010400, SL3_ERR_RX_CLOSED = 0x46010401, SL3_ERR_RX_CHECKSUM = 0x46010402,
                     SL3_ERR_RX_TYPE = 0x46010403, SL3_ERR_RX_TOO_LONG = 0x46010404, SL3_ERR_RX_NO_MEMORY = 0x46010405;
inline constexpr u32 SL3_ERR_CONFIG = 0x46010D00, SL3_ERR_CONFIG_CLOSED = 0x46010D01;
inline constexpr u32 SL3_ERR_WRITER = 0x46050000, SL3_ERR_WRITER_TOO_LONG = 0x46050001;

// Circular trace buffer: empty stubs in this configuration.
void* sl303_00GetMemory(u16 vp_Length);
u16 sl303_01GetBlock(u8** pp_Block);
void sl303_02ReleaseMemory(void* pp_Block);
void sl303_03SetEndBufferFlag();
u16 sl303_04GetContiguousBlock(u8** pp_Block);
void sl303_05WriteSaturationMsgInBuffer();
void sl303_06WriteDataInBuffer(const u8* pp_Data, u16 vp_Length);
void sl303_07InitCircularBuffer();
u16 sl303_08GetFlashBufferLength();
// Speed UART0 is opened at by SL3 (115200 unless configured).
u32 sl304_Uart0Speed();
