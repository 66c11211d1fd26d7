// System error handler: the one place where every module reports an
// inconsistency. Type 1 is blocking (the handset stops, sends its records by
// polling, saves its trace buffers and histories to data flash and lets the
// watchdog reset it); every other type is non-blocking (a trace record, and in
// the test-tool starts a message to the test tool; the caller continues).
#pragma once

#include "dintypes.h"

// Error types.
constexpr u8 DIN_BLOCKING_ERROR = 1;
constexpr u8 DIN_NON_BLOCKING_ERROR = 2;

// The four bytes of a code, most significant first.
typedef struct st_ErrorCode {
  u8 v_ModuleNumber;
  u8 v_FileNumber;
  u8 v_ProcedureNumber;
  u8 v_LocalErrorCode;
} t_ErrorCode;

typedef struct st_CodeAll {
  u8 v_Type;
  u8 v_Reserved;
  union {
    u32 v_Code;
    t_ErrorCode s_Code;
  } u_ErrorCode;
} t_CodeAll;

// Trace operation types of the error records.
constexpr u16 TRA_ERR_SEND_TO_PC = 0x3B60;
constexpr u16 TRA_APPL_SEND_TO_PC = 0x3B58;
constexpr u16 TRA_START_ERROR_FRAME = 0x3B70;
constexpr u16 TRA_PROG_CNT_SEND_TO_PC = 0x3BF0;
constexpr u16 TRA_LNK_CNT_SEND_TO_PC = 0x3BF8;
constexpr u16 TRA_START_BLOCKING_BUFFER_FRAME = 0x3B83;
constexpr u16 DIN_SEPARATOR_END = 0x0077;
constexpr u16 DIN_SEPARATOR_LAST = 0x0075;
constexpr u8 DIN_TRACE_PROCESS = 59;  // TD_SC, transmitter of every error record
constexpr u8 DIN_MIS_PROCESS = 19;    // serial medium switch, carries records to the test tool

// Codes of this module.
constexpr u32 DIN_CODE_WATCHDOG_ALONE = 0xFFFFFFFF;  // the watchdog expired without a blocking error
constexpr u32 DIN_CODE_RACH = 0xDEADDEAD;            // blocking error during access bursts
constexpr u32 DIN_CODE_FORCE_DUMP = 0xF0CEDEAD;      // raised by the on-key driver to force a RAM dump
constexpr u32 DIN_CODE_BUFFER_SENT = 0x3D030300;     // after a dump region was read back

// Wire size of the error record t_tra_TraceError (kernel header + body).
constexpr u16 DIN_TRACE_ERROR_SIZE = 20;
constexpr std::size_t DIN_ERROR_INFO_MAX = 10;

// ---- Interfaces ------------------------------------------------------------------
// Restarts the watchdog with its normal time (for long loops of the error path and flushes).
void din3_KickWatchdog();
void din3_0GeneralDefense(u8 vp_Type, u32 vp_ErrorCode);
void din3_2StopActivity();
void din3_3SendBlockingBufferToPc(u8 vp_index);
// Frame number of the layer-1 time record (0 while it is not known).
u32 din3_1FrameNumber();

// The work of a report that needs the modules above (trace link, test tool,
// dumps, screen, restart): the start-up's, registered at its start. With none
// registered a non-blocking report only keeps its code, and a blocking one
// keeps it and stops the handset through the watchdog (din3_21WatchdogReset).
typedef struct st_din3_Handlers {
  void (*p_NonBlocking)(u32 vp_ErrorCode);  // the trace record and the test tool's copy
  void (*p_Blocking)(u32 vp_ErrorCode);     // the whole blocking sequence; returns only to be reset
} t_din3_Handlers;
void din3_20RegisterHandlers(const t_din3_Handlers* pp_Handlers);
// Everything masked, the watchdog at its shortest: the handset resets.
[[noreturn]] void din3_21WatchdogReset();

// How a blocking error stops the handset. The default runs the registered
// blocking sequence (records, dumps, watchdog reset). Tests of other modules install
// their own to record the code; the reporting call then continues.
typedef void (*t_din3_StopHook)(u32 vp_ErrorCode);
extern t_din3_StopHook p_din3_BlockingStop;
void din3_DefaultBlockingStop(u32 vp_ErrorCode);
// Sees every report (type, code) first; tests of other modules record them.
typedef void (*t_din3_ReportHook)(u8 vp_Type, u32 vp_ErrorCode);
extern t_din3_ReportHook p_din3_ReportHook;
// The error handler's built-in 8 x 16 hexadecimal digits 0-F: eight column
// bytes for the upper half, eight for the lower (bit k = row k of the half).
extern const u8 dinFont[16][16];
// The RAM-dump mode's screen: the code's eight digits on white, in yellow,
// green or red by the count of key presses (0, 1, more); cleared to white.
void din3_12ShowCode(u32 vp_Code, u8 vp_KeyCount);
void din3_13ClearScreen();
// Set once a blocking error has been reported.
extern bool v_din3_Stopped;

// ---- Protected RAM ---------------------------------------------------------------
extern u32 ErrorInfoBuf[DIN_ERROR_INFO_MAX];
extern u8 ErrorInfoBufIndex;
extern bool ErrorInfoBuffer_full;
extern u32 din3ErrorCode;
extern u32 v_din_ErrorCode;
extern u32 v_din_FctProgCtrInfo;
extern u32 v_din_LnkProgCtrInfo;
extern u16 v_din_Rtk_MemoryLengthRequired;
extern u32 v_din_RtkPoolErrorInfo;
extern u8 v_din_RamDumpOn;
extern u16 usMsgSeq;
// Blocking errors since the count was last cleared; the environment manager
// clears it after 60 s of running and switches off at the third.
extern u8 v_din_NbGeneralDefense;

// ---- Other RAM -----------------------------------------------------------------------
extern u8 ErrorbyMacro;   // 1 while a blocking error is being handled (kept through the reset)
extern u8 IsSaveHistory;  // 1 once the message history has been written to flash
extern u8 v_din_FrameChecksum;

// Flags of the dump regions already saved (t_BufferAlreadySavedFlags), from the
// top bit of the first byte.
typedef struct st_BufferAlreadySavedFlags {
  u8 v_Flags;
} t_BufferAlreadySavedFlags;
constexpr u8 DIN_SAVED_HWL = 0x80, DIN_SAVED_L1 = 0x40, DIN_SAVED_RTKE = 0x20, DIN_SAVED_SPY = 0x10,
             DIN_SAVED_DSP = 0x08;
extern t_BufferAlreadySavedFlags v_din_BlockingTraceAlreadySaved;

// Data-flash dump regions.
constexpr u32 DIN_DUMP_DSP_IMAGE = 0x780000;  // 36,864 bytes
constexpr u32 DIN_DUMP_DSP_IMAGE_SIZE = 36864;
constexpr u32 DIN_DUMP_HWL = 0x78B000;  // 16,384 bytes
constexpr u32 DIN_DUMP_HWL_SIZE = 16384;
constexpr u32 DIN_DUMP_L1 = 0x790000;  // 32,768 bytes
constexpr u32 DIN_DUMP_L1_SIZE = 32768;
constexpr u32 DIN_DUMP_HISTORY = 0x798000;  // message history

// RAM-dump mode towards a PC on UART0 (returns when the dump is over or the
// PC does not answer; the caller then lets the watchdog reset the handset).
void din3_10RamDumpMode(u32 vp_Code);
// Step 14 of a blocking error: adjusts the RAM-dump setting (first byte of the
// settings block 0x0F73 in the RAM image) for the code and returns it. The
// codes 0x410249A9-0x410249B4 and 0x410249B6 clear it; 0xF0CEDEAD (the on-key
// driver's forced dump) sets it when v_din_RamDumpOn is set.
u8 din3_11AdjustRamDumpSetting(u32 vp_Code);
