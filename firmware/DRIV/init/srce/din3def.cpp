// System error handler (din3def).
#include "din3def.h"

#include <initializer_list>

#include "din0init.h"
#include "din1exce.h"
#include "din2func.h"
#include "dfd0nor.h"
#include "dkb.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hen.h"
#include "hfd2pro.h"
#include "hi2c.h"
#include "hscr.h"
#include "hsmc.h"
#include "kid.h"
#include "kidtra.h"
#include "l1s.h"
#include "tra.h"
#include "dinhw.h"
#include "dinkern.h"
#include "dinserv.h"
#include "hfd2pro.h"
#include "hw.h"

namespace {

// Module bytes whose blocking errors leave a DSP marker in the layer-1 trace.
constexpr u8 a_din_DspModules[] = {0x13, 0x19, 0x1B, 0x35, 0x36, 0x37, 0x3B, 0x57};
constexpr u32 DIN_CODE_DSP_WITH_PREFIX = 0x19000330;
constexpr u16 DIN_DSP_MARKER = 0xBE05;
constexpr u16 a_din_DspEndMarker[4] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
constexpr u8 DIN_EXCEPTION_CODE_BYTE = 28;
constexpr u8 DIN_KERNEL_MODULE = 0x22;
constexpr u32 DIN_BLOCKING_PAUSE_ROUNDS = 4000000;
constexpr u32 DIN_SEPARATOR_PAUSE_ROUNDS = 10000;
constexpr u8 DIN_TRACE_TYPE = 2;
constexpr u8 DIN_FRAME_START = 0xAA;
// Codes that clear the RAM-dump setting (flash parameter store failures: a dump
// would only repeat what the store cannot keep).
constexpr u32 DIN_CODE_NO_DUMP_FIRST = 0x410249A9;
constexpr u32 DIN_CODE_NO_DUMP_LAST = 0x410249B4;
constexpr u32 DIN_CODE_NO_DUMP_EXTRA = 0x410249B6;

void din3_PutBE16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}

void din3_PutBE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

// The kernel header of a trace record, big-endian: length, transmitter 59,
// receiver = the transport's sequence number, operation type.
void din3_FillHeader(u8* p, u16 vp_Length, u16 vp_OpType) {
  din3_PutBE16(p, vp_Length);
  din3_PutBE16(p + 2, DIN_TRACE_PROCESS);
  din3_PutBE16(p + 4, usMsgSeq);
  din3_PutBE16(p + 6, vp_OpType);
}

// t_tra_TraceError: header, frame number, flag 10, fill 0, type, reserved 0, code.
void din3_BuildTraceError(u8* p, u8 vp_Type, u32 vp_FrameNumber, u32 vp_Code) {
  din3_FillHeader(p, DIN_TRACE_ERROR_SIZE, TRA_ERR_SEND_TO_PC);
  din3_PutBE32(p + 8, vp_FrameNumber);
  p[12] = 10;
  p[13] = 0;
  p[14] = vp_Type;
  p[15] = 0;
  din3_PutBE32(p + 16, vp_Code);
}

// ---- Polled records on the trace UART ------------------------------------------------
void din3_PutPolled(u8 vp_Byte) {
  UART1_putc(vp_Byte);
  v_din_FrameChecksum = static_cast<u8>(v_din_FrameChecksum + vp_Byte);
}

// One trace frame: 0xAA, type 2, length, the message (header + body), checksum.
void din3_SendRecord(u16 vp_OpType, const u8* pp_Body, u16 vp_BodyLength) {
  usMsgSeq = kidTra01_GetMsgSeq();
  u8 a_Header[8];
  u16 v_Length = static_cast<u16>(8 + vp_BodyLength);
  din3_FillHeader(a_Header, v_Length, vp_OpType);
  UART1_putc(DIN_FRAME_START);
  v_din_FrameChecksum = 0;
  din3_PutPolled(DIN_TRACE_TYPE);
  din3_PutPolled(static_cast<u8>(v_Length >> 8));
  din3_PutPolled(static_cast<u8>(v_Length));
  for (u8 b : a_Header) din3_PutPolled(b);
  for (u16 i = 0; i < vp_BodyLength; ++i) din3_PutPolled(pp_Body[i]);
  UART1_putc(static_cast<u8>(0x100 - v_din_FrameChecksum));
}

}  // namespace

// Record senders named as in the trace protocol.
void sendSeperator(u16 vp_OpType) {
  din3_KickWatchdog();
  hw_busy_wait(DIN_SEPARATOR_PAUSE_ROUNDS);
  u8 a_Body[12] = {};
  din3_PutBE32(a_Body, 0);
  a_Body[4] = 0x0A;
  a_Body[5] = 0x00;
  din3_PutBE16(a_Body + 6, 0x003B);
  din3_PutBE16(a_Body + 8, 0x003F);
  din3_PutBE16(a_Body + 10, 0x0000);
  din3_SendRecord(vp_OpType, a_Body, sizeof a_Body);
}

void sendIllegalException() {
  u8 a_Body[5 + sizeof s_din_StructureError.a_BufferError] = {};
  u16 v_Length = s_din_StructureError.v_Length;
  if (v_Length > sizeof s_din_StructureError.a_BufferError) v_Length = sizeof s_din_StructureError.a_BufferError;
  din3_PutBE32(a_Body, 0);
  a_Body[4] = DIN_EXCEPTION_CODE_BYTE;
  for (u16 i = 0; i < v_Length; ++i) a_Body[5 + i] = s_din_StructureError.a_BufferError[i];
  din3_SendRecord(TRA_APPL_SEND_TO_PC, a_Body, static_cast<u16>(5 + v_Length));
}

void sendProgCounter(u16 vp_OpType, u32 vp_Counter) {
  u8 a_Body[12] = {};
  a_Body[4] = 0x0A;
  din3_PutBE32(a_Body + 8, vp_Counter);
  din3_SendRecord(vp_OpType, a_Body, sizeof a_Body);
}

void sendError(u32 vp_Code) {
  u8 a_Record[DIN_TRACE_ERROR_SIZE];
  din3_BuildTraceError(a_Record, DIN_BLOCKING_ERROR, 0, vp_Code);
  din3_SendRecord(TRA_ERR_SEND_TO_PC, a_Record + 8, DIN_TRACE_ERROR_SIZE - 8);
}

// Non-blocking report into the trace link; lost when the trace buffer is full.
void trcNonBlckErr(u32 vp_Code) {
  kidTra07_FlushL1Buffers();
  u8* p_Element = kidTra01_AllocateBuffer(DIN_TRACE_ERROR_SIZE);
  if (p_Element == nullptr) return;
  usMsgSeq = kidTra01_GetMsgSeq();
  u8 a_Record[DIN_TRACE_ERROR_SIZE];
  din3_BuildTraceError(a_Record, DIN_NON_BLOCKING_ERROR, din3_1FrameNumber(), vp_Code);
  kidTra01_FillBuffer(p_Element, a_Record, DIN_TRACE_ERROR_SIZE);
  kidTra01_ExecuteBuffer(p_Element);
}

// In the test-tool starts the record also goes to the test tool through the
// serial medium switch, as a kernel message from process 59.
void TATNonBlckErr(u32 vp_Code) { din_kern_SendErrorToTestTool(din3_1FrameNumber(), vp_Code); }

u32 din3_1FrameNumber() {
  const t_dsp_Time* p = p_dsp_CtxTimeTraceAppliPtr;
  if (p == nullptr) return 0;
  return static_cast<u32>(51u * p->Div51 + static_cast<u32>(static_cast<s32>(p->Mod51)));
}

void din3_2StopActivity() {
  // Every source masked at the controller, both timers stopped with their
  // channel interrupts off, the DMA channels of the UARTs and of the I2C halted.
  hw_write32(DIN_INTC_IER, 0);
  for (u32 v_Timer : {DIN_TIMER0, DIN_TIMER1}) hw_write16(v_Timer + DIN_TIMER_CTRL, DIN_TIMER_STOP);
  din2_90StopDmaUnits();
}

namespace {

void din3_AppendDspMarker(u32 vp_Code) {
  if (p_TRA_BuffPtr == nullptr) return;
  u16 a_Words[16];
  std::size_t n = 0;
  u8 v_Module = static_cast<u8>(vp_Code >> 24);
  bool v_Dsp = false;
  for (u8 m : a_din_DspModules) v_Dsp = v_Dsp || m == v_Module;
  if (v_Dsp) {
    if (vp_Code == DIN_CODE_DSP_WITH_PREFIX) {
      a_Words[n++] = 0;
      a_Words[n++] = 0;
    }
    a_Words[n++] = DIN_DSP_MARKER;
    a_Words[n++] = v_Module;
    a_Words[n++] = static_cast<u8>(vp_Code >> 16);
    a_Words[n++] = static_cast<u16>(vp_Code);
    a_Words[n++] = v_dsp_fwm_version;
  }
  for (u16 w : a_din_DspEndMarker)
    if (n < 16) a_Words[n++] = w;
  DSP0_6LogWords(a_Words, n);
}

// Polled output on the trace UART: 115,200 baud from its 26 MHz reference,
// receive and interrupts off.
void din3_InitTraceUartPolled() {
  hw_write8(DIN_UART1 + DIN_UBCON, 0);
  hw_write8(DIN_UART1 + DIN_UBREGH, 0xFF);
  hw_write8(DIN_UART1 + DIN_UBREGL, 0xF2);
  hw_write8(DIN_UART1 + DIN_UBCON, DIN_UBCON_BAUD_ON);
  hw_write8(DIN_UART1 + DIN_USCON1, DIN_USCON1_TX_READY);
}

void din3_WriteDumpRegions() {
  dfd0_4StartAndCheckEraseBlock(DIN_DUMP_DSP_IMAGE);
  // The history shares no sector with the trace blocks: it is erased on its
  // own, so that start-up's history write never wipes a dump.
  dfd0_4StartAndCheckEraseBlock(DIN_DUMP_HISTORY);
  dfd0_1WriteDataFlash(DIN_DUMP_HWL, v_dsp_PhysicalTrace, DIN_DUMP_HWL_SIZE / 2);
  dfd0_1WriteDataFlash(DIN_DUMP_L1, v_dsp_PhysicalTrace + DSP_PHYSICAL_TRACE_SIZE - DIN_DUMP_L1_SIZE,
                       DIN_DUMP_L1_SIZE / 2);
  DSP7_11DumpFirmwareToRam();
  dfd0_1WriteDataFlash(DIN_DUMP_DSP_IMAGE, v_dsp_PhysicalTrace, DIN_DUMP_DSP_IMAGE_SIZE / 2);
  din0_40WriteMessageHistory(DIN_DUMP_HISTORY);
  IsSaveHistory = 1;
}

bool din3_IsKernelPcCode(u32 vp_Code) {
  u8 v_Local = static_cast<u8>(vp_Code);
  return static_cast<u8>(vp_Code >> 24) == DIN_KERNEL_MODULE && v_Local >= 0x52 && v_Local <= 0x57;
}

[[noreturn]] void din3_Blocking(u32 vp_Code) {
  // 1. History of the first ten codes since power-up (no ring).
  if (!ErrorInfoBuffer_full) {
    ErrorInfoBuf[ErrorInfoBufIndex % DIN_ERROR_INFO_MAX] = vp_Code;
    ++ErrorInfoBufIndex;
    if (ErrorInfoBufIndex >= DIN_ERROR_INFO_MAX) {
      ErrorInfoBufIndex = 0;
      ErrorInfoBuffer_full = true;
    }
  }
  if (v_din_NbGeneralDefense < 0xFF) ++v_din_NbGeneralDefense;
  // 2.
  u32 v_Code = RachFlagCount != 0 ? DIN_CODE_RACH : vp_Code;
  din3ErrorCode = v_Code;
  // 3. Nothing moves from here on.
  din_kern_MaskAll();
  din3_2StopActivity();
  // 4.-5.
  din3_InitTraceUartPolled();
  din3_AppendDspMarker(v_Code);
  // 6.
  hw_busy_wait(DIN_BLOCKING_PAUSE_ROUNDS);
  // 7.
  for (int i = 0; i < 3; ++i) sendSeperator(TRA_START_ERROR_FRAME);
  kidTra07_EmergencyFlush();
  for (int i = 0; i < 3; ++i) sendSeperator(DIN_SEPARATOR_END);
  // 8. Processor exception: the register snapshot.
  if ((v_Code >> 8) == 0x3D0100) sendIllegalException();
  // 9. Kernel error with the program counters it kept.
  sendSeperator(DIN_SEPARATOR_END);
  if (din3_IsKernelPcCode(v_Code)) {
    u8 v_Local = static_cast<u8>(v_Code);
    sendProgCounter(TRA_PROG_CNT_SEND_TO_PC, din_kern_StoredProgCounter(0));
    if (v_Local == 0x53 || v_Local == 0x56) sendProgCounter(TRA_LNK_CNT_SEND_TO_PC, din_kern_StoredProgCounter(1));
  }
  // 10.
  sendSeperator(DIN_SEPARATOR_END);
  sendError(v_Code);
  // 11.
  v_din_ErrorCode = v_Code;
  u8 v_Local = static_cast<u8>(v_Code);
  if (static_cast<u8>(v_Code >> 24) == DIN_KERNEL_MODULE && (v_Local & 0x50) == 0x50) {
    v_din_FctProgCtrInfo = din_kern_StoredProgCounter(0);
    v_din_LnkProgCtrInfo = din_kern_StoredProgCounter(1);
    v_din_Rtk_MemoryLengthRequired = din_kern_LastRequestedLength();
    v_din_RtkPoolErrorInfo = din_kern_NonEmptyPoolMask();
  }
  // 12.
  sendSeperator(DIN_SEPARATOR_LAST);
  // 13.
  din3_KickWatchdog();
  din_kern_EnterRegion();
  ErrorbyMacro = 1;
  a_din_PostMortemArea[DIN_PM_WORD_CODE] = v_Code;
  // 14.
  u8 v_RamDump = din3_11AdjustRamDumpSetting(v_Code);
  // 15.
  din3_2StopActivity();
  din3_AppendDspMarker(0);
  // 16.
  din3_WriteDumpRegions();
  // 17.
  if (v_RamDump != 0) din3_10RamDumpMode(v_Code);
  din3_21WatchdogReset();
}

}  // namespace

u8 din3_11AdjustRamDumpSetting(u32 vp_Code) {
  // The setting lives in the settings RAM image (the RAM dump then shows what
  // was decided); without the image there is nothing to dump into either.
  u8* p_Setting = hfd2_30ReadBlockNameInRamImage(DIN_BLOCK_RAM_DUMP_ON);
  if (p_Setting == nullptr) return 0;
  if ((vp_Code >= DIN_CODE_NO_DUMP_FIRST && vp_Code <= DIN_CODE_NO_DUMP_LAST) || vp_Code == DIN_CODE_NO_DUMP_EXTRA)
    p_Setting[0] = 0;
  if (vp_Code == DIN_CODE_FORCE_DUMP && v_din_RamDumpOn) p_Setting[0] = 1;
  return p_Setting[0];
}

namespace {

// The error entry's work (din3_0GeneralDefense, initif): a non-blocking report
// goes to the trace link and, in the test-tool starts, to the test tool; a
// blocking one runs the whole sequence.
void din3_NonBlockingReport(u32 vp_ErrorCode) {
  trcNonBlckErr(vp_ErrorCode);
  if (s_din_InitStatus & (DIN_TAT_IN_PROGRESS | DIN_SSITT_IN_PROGRESS)) TATNonBlckErr(vp_ErrorCode);
}

void din3_BlockingReport(u32 vp_ErrorCode) { din3_Blocking(vp_ErrorCode); }

constexpr t_din3_Handlers s_din3_ReportHandlers = {din3_NonBlockingReport, din3_BlockingReport};

}  // namespace

void din3_22RegisterReportHandlers() { din3_20RegisterHandlers(&s_din3_ReportHandlers); }

void din3_3SendBlockingBufferToPc(u8 vp_index) {
  din_kern_MaskAll();
  din3_2StopActivity();
  din2_91Uart0Polled();
  u32 v_Address = 0;
  u32 v_Size = 0;
  switch (vp_index) {
    case 10:
      v_Address = DIN_DUMP_DSP_IMAGE;
      v_Size = DIN_DUMP_DSP_IMAGE_SIZE;
      v_din_BlockingTraceAlreadySaved.v_Flags &= static_cast<u8>(~DIN_SAVED_DSP);
      break;
    case 6:
      v_Address = DIN_DUMP_HWL;
      v_Size = DIN_DUMP_HWL_SIZE;
      v_din_BlockingTraceAlreadySaved.v_Flags &= static_cast<u8>(~DIN_SAVED_HWL);
      break;
    case 5:
      v_Address = DIN_DUMP_L1;
      v_Size = DIN_DUMP_L1_SIZE;
      v_din_BlockingTraceAlreadySaved.v_Flags &= static_cast<u8>(~DIN_SAVED_L1);
      break;
    default:  // 7 and unknown indexes: the header alone
      break;
  }
  // Header-only message, framed like the trace records, on UART0.
  u8 a_Header[8];
  usMsgSeq = kidTra01_GetMsgSeq();
  din3_FillHeader(a_Header, 8, TRA_START_BLOCKING_BUFFER_FRAME);
  din2_92Uart0PutPolled(DIN_FRAME_START);
  u8 v_Sum = 0;
  const u8 a_Frame[3] = {DIN_TRACE_TYPE, 0, 8};
  for (u8 b : a_Frame) {
    din2_92Uart0PutPolled(b);
    v_Sum = static_cast<u8>(v_Sum + b);
  }
  for (u8 b : a_Header) {
    din2_92Uart0PutPolled(b);
    v_Sum = static_cast<u8>(v_Sum + b);
  }
  din2_92Uart0PutPolled(static_cast<u8>(0x100 - v_Sum));
  // The region raw, then the byte that makes its 8-bit sum zero.
  if (v_Size == 0) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_BUFFER_SENT);
  v_Sum = 0;
  for (u32 i = 0; i < v_Size; ++i) {
    u8 b = hw_read8(v_Address + i);
    din2_92Uart0PutPolled(b);
    v_Sum = static_cast<u8>(v_Sum + b);
    if ((i & 0x3FF) == 0) din3_KickWatchdog();
  }
  din2_92Uart0PutPolled(static_cast<u8>(0x100 - v_Sum));
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_BUFFER_SENT);
}
