// Trace transport: carries the trace service's records to the PC over UART1
// (115200 baud) and brings the PC's commands back as kernel messages.
//
// One circular buffer of 8192 bytes holds framed elements that producers in any
// task or interrupt reserve, fill and close; one DMA write request drains closed
// elements in groups of up to 1024 bytes. When the buffer is full, traces are
// dropped and counted, and one lost-message record goes into the stream where
// the first dropped trace would have been.
#pragma once

#include <cstdint>

#include "kid.h"

// Element/frame layout: 0 start byte, 1 type, 2-3 length L, 4.. payload, 4+L checksum.
inline constexpr std::uint8_t KIDTRA_START = 0xAA;     // closed, waiting
inline constexpr std::uint8_t KIDTRA_RESERVED = 0x0A;  // reserved, being filled
inline constexpr std::uint8_t KIDTRA_SENT = 0xFF;      // sent
inline constexpr std::uint8_t KIDTRA_WRAP = 0x00;      // nothing further here: continue at 0
inline constexpr std::uint8_t KIDTRA_TYPE = 2;
inline constexpr std::uint16_t KIDTRA_OVERHEAD = 5;
inline constexpr std::uint16_t KIDTRA_GROUP_MAX = 1024;
inline constexpr std::uint16_t KIDTRA_LOST_SIZE = 29;
inline constexpr std::uint16_t KIDTRA_LOST_LENGTH = 24;
inline constexpr std::uint16_t KIDTRA_PROCESS = 59;  // TD_SC, transmitter of every record
inline constexpr std::uint16_t TRA_SATURATION_IND = 0x3B4B;
inline constexpr std::uint8_t kidTra00_BaudRate = 3;  // speed code: 115200 baud
inline constexpr std::uint16_t KIDTRA_RX_MAX = 9000;  // longest kernel message accepted from the PC
inline constexpr std::uint16_t KIDTRA_RX_BUFFER = 4 + KIDTRA_RX_MAX + 1;

// Refusals of PC command frames (non-blocking errors of the trace link).
inline constexpr std::uint32_t KIDTRA_ERR_TOO_LONG = 0x01070701;         // longer than the receive buffer
inline constexpr std::uint32_t KIDTRA_ERR_CHECKSUM = 0x01070702;         // checksum wrong
inline constexpr std::uint32_t KIDTRA_ERR_LENGTH = 0x01070703;           // message length differs from the frame's
inline constexpr std::uint32_t KIDTRA_ERR_UNKNOWN_PROCESS = 0x01070704;  // receiver cannot receive
inline constexpr std::uint32_t KIDTRA_ERR_NO_MEMORY = 0x01070705;        // no free pool block for it

// Header of the trace service's records (u16 fields, big-endian on the wire).
typedef struct st_TKDMsgHdr {
  std::uint16_t msgLength;
  std::uint16_t transmitter;
  std::uint16_t receiver;  // replaced by the sequence number when the element is closed
  std::uint16_t usOperation;
} t_TKDMsgHdr;

typedef struct st_kidTraLostData {
  std::uint32_t ulFirstFn;     // time of the first dropped trace
  std::uint32_t ulLastFn;      // time of the last
  std::int32_t ulNrOfLostMsg;  // number dropped
  std::int32_t ulSizeLost;     // payload bytes dropped
} t_kidTraLostData;

extern const t_UART kKidTraceUart_8N1;

// Module state.
extern std::uint8_t* pTraceBufferBase;
extern std::uint16_t TraceMaxIndex, TraceWriteIndex, TraceReadIndex;
extern t_IORB vIorb;
extern std::uint8_t vIorbBusy;
extern std::uint16_t vLengthCheck;
extern std::uint16_t usKidTra02_MsgSeq;
extern std::uint16_t vLostMsgSeqNo;
extern t_kidTraLostData tTraLostMsg;
extern std::uint8_t vSaturationIndMsg[KIDTRA_LOST_SIZE];
extern std::uint8_t kidTraceEnable;    // traces wanted (what IsTraceEnable returns)
extern std::uint8_t v_E2pInitialised;  // the parameter store has been read
extern std::uint32_t v_kidTra_WrapCount;
// Reception of commands.
extern std::uint8_t tTra04_Msg[KIDTRA_RX_BUFFER];
extern t_IORB kidTra04_ReceiveHdr, kidTra04_ReceiveMsg;

void kidTra00_Init();
void kidTra02_InitMgmtEntity();
std::uint8_t* kidTra01_AllocateBuffer(std::uint16_t vp_Length);
void kidTra01_FillBuffer(std::uint8_t* pp_Element, const std::uint8_t* pp_Data, std::uint16_t vp_Size);
void kidTra01_ExecuteBuffer(std::uint8_t* pp_Element);
std::uint16_t kidTra01_GetMsgSeq();
std::uint8_t kidTra01_InitCRC(const std::uint8_t* pp_Data, std::uint16_t vp_Size);
void kidTra01_Copy(std::uint8_t* pp_Element, const std::uint8_t* pp_Data, std::uint16_t vp_Size);
void kidTra01_PlaceCRC(std::uint8_t* pp_Element);
t_kidError kidTra02_WhenDone(t_IORB* pp_Iorb);
// Link idle: starts the next transmission from the read index, if any (interrupts suspended).
void kidTra02_StartNext();
void kidTra03_OneMoreOutOfMem(std::uint16_t vp_Length);
void kidTra03_SendOutOfMemMsg();
void kidTra04_InitReceive();
void kidTra04_PrepareRead();
t_kidError kidTra04_HdrWhenDone(t_IORB* pp_Iorb);
t_kidError kidTra04_OnError(std::uint16_t vp_kdt, std::uint16_t vp_kdn, t_kidError vp_Error);
// The parameter store has been read: traces are wanted when the trace-disable byte is 0.
void kidTra00_ParameterStoreRead(std::uint8_t vp_Uart1TxSetting);

// Glue provided by the trace service (tra7kid).
std::uint8_t* tra7_GetBufferBase();
std::uint16_t tra7_GetBufferSize();
std::uint32_t kidTra07_GetTime();
void kidTra07_FillinTraceMessage(std::uint8_t* pp_Frame);
void kidTra07_FinishErrorMessage(std::uint8_t* pp_Frame, std::uint16_t vp_Seq);
void kidTra07_FlushL1Buffers();
void kidTra07_EmergencyFlush();
t_kidError kidTra07_MsgWhenDone(t_IORB* pp_Iorb);
void kidTra07_BadCommand(std::uint32_t vp_ErrorCode);
void kidTra07_ForbidSleep();
void kidTra07_AllowSleep();
