// The error entry every module calls (din3def.h), its state and the watchdog
// kick. The work of a report that needs the higher modules (the trace record,
// the test tool's copy, the blocking sequence with its dumps and screen) is the
// start-up's: it registers it with din3_20RegisterHandlers. Until then a
// non-blocking report only keeps its code and a blocking one stops the handset
// through the watchdog.
#include "din3def.h"

#include "dinhw.h"
#include "dintypes.h"
#include "hw.h"

// ---- Protected RAM ---------------------------------------------------------------
DIN_PROTECTED_RAM u32 ErrorInfoBuf[DIN_ERROR_INFO_MAX];
DIN_PROTECTED_RAM u8 ErrorInfoBufIndex;
DIN_PROTECTED_RAM bool ErrorInfoBuffer_full;
DIN_PROTECTED_RAM u32 din3ErrorCode;
DIN_PROTECTED_RAM u32 v_din_ErrorCode;
DIN_PROTECTED_RAM u32 v_din_FctProgCtrInfo;
DIN_PROTECTED_RAM u32 v_din_LnkProgCtrInfo;
DIN_PROTECTED_RAM u16 v_din_Rtk_MemoryLengthRequired;
DIN_PROTECTED_RAM u32 v_din_RtkPoolErrorInfo;
DIN_PROTECTED_RAM u8 v_din_RamDumpOn;
DIN_PROTECTED_RAM u16 usMsgSeq;
DIN_PROTECTED_RAM u8 v_din_NbGeneralDefense;

// ---- RAM kept until start-up has read it ---------------------------------------------
DIN_RESET_RAM u8 ErrorbyMacro;
DIN_RESET_RAM u8 IsSaveHistory;

u8 v_din_FrameChecksum;
bool v_din3_Stopped = false;
t_din3_StopHook p_din3_BlockingStop = din3_DefaultBlockingStop;
t_din3_ReportHook p_din3_ReportHook = nullptr;
t_BufferAlreadySavedFlags v_din_BlockingTraceAlreadySaved;

namespace {

// The start-up's work for the reports (none before it registers).
const t_din3_Handlers* p_din3_Handlers = nullptr;

// A second blocking error while one is being handled goes straight to the reset.
bool v_din3_InBlocking = false;

}  // namespace

void din3_KickWatchdog() { hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK); }

void din3_20RegisterHandlers(const t_din3_Handlers* pp_Handlers) { p_din3_Handlers = pp_Handlers; }

void din3_21WatchdogReset() {
  // Both interrupt kinds masked at the processor and every source at the
  // controller; the watchdog enabled whatever start-up did, at its shortest.
  (void)hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
  hw_write32(DIN_INTC_IER, 0);
  hw_write16(DIN_WATCHDOG_CTRL, 1);
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_SHORTEST);
  for (;;) hw_busy_wait(1000);
}

void din3_0GeneralDefense(u8 vp_Type, u32 vp_ErrorCode) {
  if (p_din3_ReportHook != nullptr) p_din3_ReportHook(vp_Type, vp_ErrorCode);
  if (vp_Type != DIN_BLOCKING_ERROR) {
    din3ErrorCode = vp_ErrorCode;
    if (p_din3_Handlers != nullptr && p_din3_Handlers->p_NonBlocking != nullptr)
      p_din3_Handlers->p_NonBlocking(vp_ErrorCode);
    return;
  }
  v_din3_Stopped = true;
  if (p_din3_BlockingStop != nullptr && p_din3_BlockingStop != din3_DefaultBlockingStop) {
    din3ErrorCode = vp_ErrorCode;
    v_din_ErrorCode = vp_ErrorCode;
    p_din3_BlockingStop(vp_ErrorCode);
    return;
  }
  din3_DefaultBlockingStop(vp_ErrorCode);
}

void din3_DefaultBlockingStop(u32 vp_ErrorCode) {
  if (v_din3_InBlocking) din3_21WatchdogReset();
  v_din3_InBlocking = true;
  if (p_din3_Handlers != nullptr && p_din3_Handlers->p_Blocking != nullptr) p_din3_Handlers->p_Blocking(vp_ErrorCode);
  // Nothing registered (or the sequence came back): the code is kept and the
  // watchdog resets the handset.
  din3ErrorCode = vp_ErrorCode;
  v_din_ErrorCode = vp_ErrorCode;
  din3_21WatchdogReset();
}
