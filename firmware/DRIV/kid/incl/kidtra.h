// Trace transport: carries the trace service's records to the PC over UART1
// (115200 baud) and brings the PC's commands back as kernel messages.
//
// One circular buffer of 8192 bytes holds framed elements that producers in any
// task or interrupt reserve, fill and close; one DMA write request drains closed
// elements in groups of up to 1024 bytes. When the buffer is full, traces are
// dropped and counted, and one lost-message record goes into the stream where
// the first dropped trace would have been.
#pragma once

#include "basictypes.h"

#include "kid.h"

// Element/frame layout: 0 start byte, 1 type, 2-3 length L, 4.. payload, 4+L checksum.
inline constexpr u8 KIDTRA_START = 0xAA;     // closed, waiting
inline constexpr u8 KIDTRA_RESERVED = 0x0A;  // reserved, being filled
inline constexpr u8 KIDTRA_SENT = 0xFF;      // sent
inline constexpr u8 KIDTRA_WRAP = 0x00;      // nothing further here: continue at 0
inline constexpr u8 KIDTRA_TYPE = 2;
inline constexpr u16 KIDTRA_OVERHEAD = 5;
inline constexpr u16 KIDTRA_GROUP_MAX = 1024;
inline constexpr u16 KIDTRA_LOST_SIZE = 29;
inline constexpr u16 KIDTRA_LOST_LENGTH = 24;
inline constexpr u16 KIDTRA_PROCESS = 59;  // TD_SC, transmitter of every record
inline constexpr u16 TRA_SATURATION_IND = 0x3B4B;
inline constexpr u8 kidTra00_BaudRate = 3;  // speed code: 115200 baud
inline constexpr u16 KIDTRA_RX_MAX = 9000;  // longest kernel message accepted from the PC
inline constexpr u16 KIDTRA_RX_BUFFER = 4 + KIDTRA_RX_MAX + 1;

// Refusals of PC command frames (non-blocking errors of the trace link).
inline constexpr u32 KIDTRA_ERR_TOO_LONG = 0x01070701;         // longer than the receive buffer
inline constexpr u32 KIDTRA_ERR_CHECKSUM = 0x01070702;         // checksum wrong
inline constexpr u32 KIDTRA_ERR_LENGTH = 0x01070703;           // message length differs from the frame's
inline constexpr u32 KIDTRA_ERR_UNKNOWN_PROCESS = 0x01070704;  // receiver cannot receive
inline constexpr u32 KIDTRA_ERR_NO_MEMORY = 0x01070705;        // no free pool block for it

// Header of the trace service's records (u16 fields, big-endian on the wire).
typedef struct st_TKDMsgHdr {
  u16 msgLength;
  u16 transmitter;
  u16 receiver;  // replaced by the sequence number when the element is closed
  u16 usOperation;
} t_TKDMsgHdr;

typedef struct st_kidTraLostData {
  u32 ulFirstFn;      // time of the first dropped trace
  u32 ulLastFn;       // time of the last
  s32 ulNrOfLostMsg;  // number dropped
  s32 ulSizeLost;     // payload bytes dropped
} t_kidTraLostData;

extern const t_UART kKidTraceUart_8N1;

// Module state.
extern u8* pTraceBufferBase;
extern u16 TraceMaxIndex, TraceWriteIndex, TraceReadIndex;
extern t_IORB vIorb;
extern u8 vIorbBusy;
extern u16 vLengthCheck;
extern u16 usKidTra02_MsgSeq;
extern u16 vLostMsgSeqNo;
extern t_kidTraLostData tTraLostMsg;
extern u8 vSaturationIndMsg[KIDTRA_LOST_SIZE];
extern u8 kidTraceEnable;    // traces wanted (what IsTraceEnable returns)
extern u8 v_E2pInitialised;  // the parameter store has been read
extern u32 v_kidTra_WrapCount;
// Reception of commands.
extern u8 tTra04_Msg[KIDTRA_RX_BUFFER];
extern t_IORB kidTra04_ReceiveHdr, kidTra04_ReceiveMsg;

void kidTra00_Init();
void kidTra02_InitMgmtEntity();
u8* kidTra01_AllocateBuffer(u16 vp_Length);
void kidTra01_FillBuffer(u8* pp_Element, const u8* pp_Data, u16 vp_Size);
void kidTra01_ExecuteBuffer(u8* pp_Element);
u16 kidTra01_GetMsgSeq();
u8 kidTra01_InitCRC(const u8* pp_Data, u16 vp_Size);
void kidTra01_Copy(u8* pp_Element, const u8* pp_Data, u16 vp_Size);
void kidTra01_PlaceCRC(u8* pp_Element);
t_kidError kidTra02_WhenDone(t_IORB* pp_Iorb);
// Link idle: starts the next transmission from the read index, if any (interrupts suspended).
void kidTra02_StartNext();
void kidTra03_OneMoreOutOfMem(u16 vp_Length);
void kidTra03_SendOutOfMemMsg();
void kidTra04_InitReceive();
void kidTra04_PrepareRead();
t_kidError kidTra04_HdrWhenDone(t_IORB* pp_Iorb);
t_kidError kidTra04_OnError(u16 vp_kdt, u16 vp_kdn, t_kidError vp_Error);
// The parameter store has been read: traces are wanted when the trace-disable byte is 0.
void kidTra00_ParameterStoreRead(u8 vp_Uart1TxSetting);

// The transport's buffer (closed, reserved and sent elements, the wrap marker).
inline constexpr u16 KIDTRA_BUFFER_SIZE = 8192;
extern u8 a_kidTra_Buffer[KIDTRA_BUFFER_SIZE];

// The frame layout of the transport's own records (the lost-message record).
void kidTra07_FillinTraceMessage(u8* pp_Frame);              // start byte, type
void kidTra07_FinishErrorMessage(u8* pp_Frame, u16 vp_Seq);  // transmitter, sequence, operation

// What the transport takes from the trace service above it: the time its records carry,
// the UART1 sleep bits held while a transfer runs, the delivery of a received PC command
// frame (it arms the reception again) and the report of a refused one. The trace service
// registers its record (tra7_0ConnectTransport, which the start-up runs before
// kidTra00_Init); the transport names no module above it. With nothing registered the
// lost-message record carries time 0, the sleep bits are left alone, a received frame is
// dropped and the reception armed again, a refusal is not reported.
typedef struct st_kidTra_Service {
  u32 (*pfnGetTime)();
  void (*pfnForbidSleep)();
  void (*pfnAllowSleep)();
  t_kidError (*pfnMsgWhenDone)(t_IORB* pp_Iorb);
  void (*pfnBadCommand)(u32 vp_ErrorCode);
} t_kidTra_Service;
// Registers the service record (nullptr: none); the record must stay.
void kidTra00_SetService(const t_kidTra_Service* pp_Service);
