// Processor exceptions and interrupt routing: the two routing tables, the
// first-level handler of every source (nesting by level), the exchangeable
// second-level handler slots, and the register snapshot of an exception.
#pragma once

#include "dintypes.h"

typedef void (*t_din_Handler)();
// The DSP result slot: the handler takes the number of the result queue.
typedef void (*t_din_ResultHandler)(u8 vp_Queue);
typedef void (*t_din_RoutEntry)(u8 vp_Source);

// ---- Routing ------------------------------------------------------------------------
extern const t_din_RoutEntry InterruptRoutTableIRQ[29];
extern const t_din_RoutEntry InterruptRoutTableFIQ[29];
// Dispatchers called by the kernel's interrupt entries: they read the source
// and hand it to the routing the start-up registered (a source signalled while
// none is registered is switched off at the controller).
void InterruptHandler_IRQ();
void InterruptHandler_FIQ();
typedef struct st_din_Routing {
  t_din_RoutEntry p_Irq;  // the source signalled on IRQ
  t_din_RoutEntry p_Fiq;  // the source signalled on FIQ (1: the autobauding fast path)
} t_din_Routing;
void din1_33RegisterRouting(const t_din_Routing* pp_Routing);
// The start-up's routing through the two tables.
void din1_24IntHandler_IRQ(u8 vp_Source);
void din1_23IntHandler_FIQ(u8 vp_Source);
// Error entries: blocking errors 0xFB100000 + source (IRQ), 0x00FBF000 + source (FIQ).
constexpr u32 DIN_CODE_UNROUTED_IRQ = 0xFB100000;
constexpr u32 DIN_CODE_UNROUTED_FIQ = 0x00FBF000;
void din1_23terIntHandler_IRQ(u8 vp_Source);
void din1_23bisIntHandler_FIQ(u8 vp_Source);

// Level each source's first-level handler raises IMR to (plus one) while serving.
u8 din1_30ServedLevel(u8 vp_Source);

// ---- Second-level handler slots ----------------------------------------------------------
extern t_din_Handler p_din_AddressFrameInt, p_din_AddressFrameIntSaved;
extern t_din_ResultHandler p_din_AddressDspResultInt, p_din_AddressDspResultIntSaved;
extern t_din_Handler p_din_AddressExt1Int, p_din_AddressExt1IntSaved;
extern t_din_Handler p_din_AddressExt2Int, p_din_AddressExt2IntSaved;
extern t_din_Handler p_din_AddressExt3Int, p_din_AddressExt3IntSaved;
extern t_din_Handler p_din_AddressTimer_1Channel_1Int, p_din_AddressTimer_1Channel_1IntSaved;
extern t_din_Handler p_din_AddressTimer_1Channel_2Int, p_din_AddressTimer_1Channel_2IntSaved;
extern t_din_Handler p_din_RxUart0Int, p_din_RxUart0IntSaved;
extern t_din_Handler p_din_TxUart0Int, p_din_TxUart0IntSaved;
extern t_din_Handler p_din_Uart0StatInt, p_din_Uart0StatIntSaved;
extern t_din_Handler p_din_RxUart0DmaInt, p_din_RxUart0DmaIntSaved;
extern t_din_Handler p_din_TxUart0DmaInt, p_din_TxUart0DmaIntSaved;
extern t_din_Handler p_din_AddressUART1RXInt, p_din_AddressUART1RXIntSaved;
extern t_din_Handler p_din_TxUart1Int, p_din_TxUart1IntSaved;
extern t_din_Handler p_din_Uart1StatInt, p_din_Uart1StatIntSaved;
extern t_din_Handler p_din_RxUart1DmaInt, p_din_RxUart1DmaIntSaved;
extern t_din_Handler p_din_TxUart1DmaInt, p_din_TxUart1DmaIntSaved;
extern t_din_Handler p_din_OOLCInt, p_din_OOLCIntSaved;
extern t_din_Handler p_din_FIQ_RxUart0Int, p_din_FIQ_RxUart0IntSaved;
extern t_din_Handler p_din_FIQ_RxUart0DmaInt, p_din_FIQ_RxUart0DmaIntSaved;
extern t_din_Handler p_din_FIQ_RxUart1Int, p_din_FIQ_RxUart1IntSaved;
extern t_din_Handler p_din_FIQ_RxUart1DmaInt, p_din_FIQ_RxUart1DmaIntSaved;
extern t_din_Handler p_din_AutobaudingInt;
// Puts every slot back to its initial handler (start-up).
void din1_31InitSlots();

// ---- Fixed treatments ----------------------------------------------------------------------
void din1_3TimerTreatment();
void din1_1FrameInterrupt(u8 vp_Source);
void lk4_13TimerInterrupt();

// Frame-interrupt history (kept through a watchdog reset until start-up saves it).
typedef struct st_FintDebugInfo {
  u8 v_TaskId;
  u32 p_LR;
} FintDebugInfo;
constexpr u32 DIN_FINT_HISTORY_ENTRIES = 2047;
extern u32 v_HistoryFintTaskIndex;
extern FintDebugInfo v_HistoryFintTask[DIN_FINT_HISTORY_ENTRIES];

// ---- Processor exceptions ----------------------------------------------------------------
// Register snapshot; its 72-byte big-endian image is the body of the exception record.
typedef struct st_din1_Exception {
  u32 r[8];
  u32 CPSR;
  u32 SPSR;
  u32 LR;
  u32 SP;
  u32 SLR;
  u32 SSP;
  u32 LRFromPreviousMode;
  u16 IER;
  u16 PIR;
  u16 ICR;
  u8 IMR;
  u8 IID_FIQ;
  u8 IID_IRQ;
  u8 a_Pad[3];
} t_din1_Exception;
constexpr u16 DIN_EXCEPTION_IMAGE_SIZE = 72;

typedef struct st_din_StructureError {
  u16 v_Length;
  u8 a_BufferError[80];
} t_din_StructureError;

// Processor modes (mode bits of the status word).
constexpr u32 DIN_MODE_FIQ = 0x11, DIN_MODE_IRQ = 0x12, DIN_MODE_SVC = 0x13, DIN_MODE_ABT = 0x17, DIN_MODE_UND = 0x1B,
              DIN_MODE_SYS = 0x1F;
constexpr u32 DIN_CODE_EXCEPTION = 0x3D010000;
constexpr u32 DIN_CODE_FLOAT = 0x3D060000;

extern t_din1_Exception s_din1_Exception;
extern t_din1_Exception a_din_IllegalException[10];
extern u32 v_din_NbIllegalException;
extern u32 IllegalLrBuffer[10];
extern u8 IllegalLrBufferIndex;
extern bool IllegalLrBuffer_full;
extern t_din_StructureError s_din_StructureError;
extern u32 v_din_IllegalExceptionInfo;  // protected RAM

// What the processor reports with an exception (the vector's view of it).
typedef struct st_din_ExceptionContext {
  u32 a_Registers[8];
  u32 v_Mode;         // mode bits of the exception mode
  u32 v_SavedStatus;  // status word of the interrupted mode
  u32 v_ReturnAddress;
  u32 v_StackPointer;
  u32 v_InterruptedLR;
  u32 v_InterruptedSP;
} t_din_ExceptionContext;
// The processor's exception state, set by the vector before the handler runs.
extern t_din_ExceptionContext s_din_ExceptionContext;

void din1_0IllegalException();
void din1_0bisIllegalExceptionPrefetchAbort();
// Floating-point fault hook of the runtime: an overflow (exception word
// 0x04000000) is survived with a quiet NaN; anything else is blocking.
constexpr u32 DIN_FP_OVERFLOW = 0x04000000;
constexpr u32 DIN_QUIET_NAN = 0x7FC00000;
u32 __rt_raise(u32 vp_ExceptionWord);

// Kernel fatal-error hook.
void din4_1RtkException(u8 vp_ErrorType, u32 vp_RtkErrorStatus);

// Vector entry of the processor exceptions (undefined instruction, software
// interrupt, data abort; prefetch abort with its own entry).
void din6_10ExceptionVector(const t_din_ExceptionContext* pp_Context, bool vp_PrefetchAbort);
u32 din6_0GetCPSR();
u32 din6_1GetSPSR();
u32 din6_3GetSP();
