// Start-up and start modes (din0init): the reset vector's path from the
// post-mortem record through the start-mode handshake to the kernel.
#include "din0init.h"
#include "dinrand.h"

#include "din1exce.h"
#include "din2func.h"
#include "din3def.h"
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
#include "dinsect.h"
#include "dinserv.h"
#include "hw.h"
#include "lcd.h"
#include "lk4tim.h"
#include "tatd1ram.h"

// The post-mortem area is never initialised by software: it keeps its content
// through every reset (the hardware keeps it; here the board retains it).
u32 a_din_PostMortemArea[DIN_PM_AREA_WORDS];
t_din_ResetSnapshot s_din_ResetSnapshot;

namespace {

constexpr u32 DIN_EMC_TIMINGS = 0x2211;  // chip-select wait states of the external memories
constexpr u32 DIN_RESET_PULSE_ROUNDS = 300;
constexpr u32 DIN_HANDSHAKE_SETTLE_ROUNDS = 2000;
constexpr int DIN_HANDSHAKE_DRAIN_MAX = 64;
constexpr u32 DIN_LCD_RESET_ROUNDS = 160000;
constexpr u8 a_din_PmuInit[3][2] = {{0x12, 0xE9}, {0x13, 0xF4}, {0x14, 0xF1}};
constexpr u8 DIN_PMU_REG_STATUS = 0x00, DIN_PMU_REG_CONTROL = 0x03, DIN_PMU_REG_INPUTS = 0x04,
             DIN_PMU_REG_CHARGER = 0x26;

// Crash-log record count read from a copy; 0xFFFFFFFF (erased) counts as 0.
// Returns false when the word is neither erased nor a valid count.
bool din0_ReadCount(u32 vp_Base, u32* pp_Count) {
  u32 v = hw_read32(vp_Base);
  if (v == 0xFFFFFFFF) {
    *pp_Count = 0;
    return true;
  }
  if (v >= 1 && v <= DIN_CRASH_LOG_MAX) {
    *pp_Count = v;
    return true;
  }
  return false;
}

void din0_PutBE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

// Work copy of the crash log (32 KB), used while it is rewritten.
u8 a_din_CrashCopy[DIN_CRASH_LOG_SIZE];

void din0_CopyFlashToRam(u32 vp_Address, u8* pp_Dest, u32 vp_Bytes) {
  for (u32 i = 0; i < vp_Bytes; i += 2) {
    u16 w = hw_read16(vp_Address + i);
    pp_Dest[i] = static_cast<u8>(w >> 8);
    pp_Dest[i + 1] = static_cast<u8>(w);
  }
}

// Snapshot taken by the hardware hook at a watchdog reset: the stack words
// the start-up will read.
void din0_TakeResetSnapshot() { din_kern_TakeResetSnapshot(&s_din_ResetSnapshot); }

}  // namespace

void din0_10DeclareRetainedRam() {
  hw_retain_ram("protected", __start_din_protected_ram,
                static_cast<std::size_t>(__stop_din_protected_ram - __start_din_protected_ram));
  hw_retain_ram("reset", __start_din_reset_ram, static_cast<std::size_t>(__stop_din_reset_ram - __start_din_reset_ram));
  hw_retain_ram("postmortem", a_din_PostMortemArea, sizeof a_din_PostMortemArea);
  hw_retain_ram("snapshot", &s_din_ResetSnapshot, sizeof s_din_ResetSnapshot);
  hw_set_reset_snapshot(din0_TakeResetSnapshot);
}

u32 din0_30CrashLogCount(u32* pp_Base) {
  u32 v_Count = 0;
  bool v_LogValid = din0_ReadCount(DIN_CRASH_LOG, &v_Count);
  if (v_LogValid && v_Count > 0) {
    *pp_Base = DIN_CRASH_LOG;
    return v_Count;
  }
  // An erased or broken log beside a valid scratch copy: the rewrite was cut.
  u32 v_ScratchCount = 0;
  if (din0_ReadCount(DIN_CRASH_LOG_SCRATCH, &v_ScratchCount) && v_ScratchCount > 0) {
    *pp_Base = DIN_CRASH_LOG_SCRATCH;
    return v_ScratchCount;
  }
  *pp_Base = DIN_CRASH_LOG;
  return 0;
}

void din0_40WriteMessageHistory(u32 vp_Address) {
  u8 a_Index[4];
  din0_PutBE32(a_Index, v_HistoryMsgIdx);
  dfd0_1WriteDataFlash(vp_Address, a_Index, 2);
  const u8* a_Parts[4] = {v_HistoryFrame, v_HistoryTxRx, v_HistoryTypeLen, v_HistoryMsgPtr};
  for (u32 i = 0; i < 4; ++i) dfd0_1WriteDataFlash(vp_Address + 4 + 256 * i, a_Parts[i], 128);
}

namespace {

void din0_WriteFintHistory() {
  u8 a_Word[8] = {};
  din0_PutBE32(a_Word, v_HistoryFintTaskIndex);
  dfd0_1WriteDataFlash(DIN_FINT_HISTORY, a_Word, 2);
  // 2,047 entries of 8 bytes: task number, three fill bytes, return address.
  for (u32 i = 0; i < DIN_FINT_HISTORY_ENTRIES; i += 256) {
    u32 v_Entries = DIN_FINT_HISTORY_ENTRIES - i < 256 ? DIN_FINT_HISTORY_ENTRIES - i : 256;
    for (u32 k = 0; k < v_Entries; ++k) {
      u8* p = a_din_CrashCopy + 8 * k;
      p[0] = v_HistoryFintTask[i + k].v_TaskId;
      p[1] = p[2] = p[3] = 0;
      din0_PutBE32(p + 4, v_HistoryFintTask[i + k].p_LR);
    }
    dfd0_1WriteDataFlash(DIN_FINT_HISTORY + 8 + 8 * i, a_din_CrashCopy, 4 * v_Entries);
  }
}

}  // namespace

// Appends the post-mortem record of the watchdog reset to the crash log.
//
// The rewrite keeps a readable log at every instant: the old log is first
// copied to the scratch sector, and the count of the new log is written last.
// A rewrite cut by a power loss leaves an erased or partial log beside a
// complete scratch copy; readers and the next rewrite then take the scratch.
void din0_20PostMortem() {
  const t_din_ResetSnapshot& s = s_din_ResetSnapshot;
  bool v_Snapshot = s.v_Valid == DIN_SNAPSHOT_VALID;
  // 2. The stack pointers at the reset, at the top of the post-mortem area.
  a_din_PostMortemArea[DIN_PM_WORD_SP_SYS] = v_Snapshot ? s.v_SpSys : 0;
  a_din_PostMortemArea[DIN_PM_WORD_SP_FIQ] = v_Snapshot ? s.v_SpFiq : 0;
  a_din_PostMortemArea[DIN_PM_WORD_SP_TASK] = v_Snapshot ? s.v_SpTask : 0;

  // 3. The valid copy of the log goes to the scratch sector (unless the
  // scratch already is the valid copy).
  u32 v_Base = DIN_CRASH_LOG;
  u32 v_Count = din0_30CrashLogCount(&v_Base);
  din3_KickWatchdog();
  if (v_Base == DIN_CRASH_LOG) {
    din0_CopyFlashToRam(DIN_CRASH_LOG, a_din_CrashCopy, DIN_CRASH_LOG_SIZE);
    dfd0_4StartAndCheckEraseBlock(DIN_CRASH_LOG_SCRATCH);
    dfd0_1WriteDataFlash(DIN_CRASH_LOG_SCRATCH, a_din_CrashCopy, DIN_CRASH_LOG_SIZE / 2);
  } else {
    din0_CopyFlashToRam(DIN_CRASH_LOG_SCRATCH, a_din_CrashCopy, DIN_CRASH_LOG_SIZE);
  }
  v_Count = v_Count + 1 > DIN_CRASH_LOG_MAX ? DIN_CRASH_LOG_MAX : v_Count + 1;

  // 4. The source of the task-stack words.
  bool v_InterruptFlag = v_Snapshot && s.v_InterruptStackInUse != 0;
  const u32* p_TaskWords = nullptr;
  if (v_Snapshot) {
    if (v_InterruptFlag) {
      for (std::size_t i = 0; i < DIN_PM_STACK_WORDS; ++i)
        a_din_PostMortemArea[DIN_PM_WORD_IRQ_STACK + i] = s.a_SysStack[i];
      p_TaskWords = s.a_TaskStack;
    } else if (ErrorbyMacro == 0) {
      p_TaskWords = s.a_SysStack;
    } else {
      p_TaskWords = s.v_SpSys < s.v_SpTask ? s.a_SysStack : s.a_TaskStack;
    }
  }
  if (ErrorbyMacro == 0) a_din_PostMortemArea[DIN_PM_WORD_CODE] = DIN_CODE_WATCHDOG_ALONE;
  ErrorbyMacro = 0;

  // 5. Stack words and the time stamp.
  for (std::size_t i = 0; i < DIN_PM_STACK_WORDS; ++i)
    a_din_PostMortemArea[DIN_PM_WORD_TASK_STACK + i] = p_TaskWords ? p_TaskWords[i] : 0;
  for (std::size_t i = 0; i < DIN_PM_FIQ_WORDS; ++i)
    a_din_PostMortemArea[DIN_PM_WORD_FIQ_STACK + i] = v_Snapshot ? s.a_FiqStack[i] : 0;
  a_din_PostMortemArea[DIN_PM_WORD_TIME] = static_cast<u32>(dbgMin) << 24 | (v_InterruptFlag ? 1u : 0u);
  a_din_PostMortemArea[DIN_PM_WORD_DATE] =
      static_cast<u32>(dbgYear) << 24 | static_cast<u32>(dbgMonth) << 16 | static_cast<u32>(dbgDay) << 8 | dbgHour;

  // 6. The new log: records, the new one, then the count.
  u8 a_Record[DIN_PM_RECORD_BYTES];
  for (std::size_t i = 0; i < DIN_PM_RECORD_WORDS; ++i) din0_PutBE32(a_Record + 4 * i, a_din_PostMortemArea[i]);
  din3_KickWatchdog();
  dfd0_4StartAndCheckEraseBlock(DIN_CRASH_LOG);
  if (v_Count > 1)
    dfd0_1WriteDataFlash(DIN_CRASH_LOG + 4, a_din_CrashCopy + 4, (v_Count - 1) * DIN_PM_RECORD_BYTES / 2);
  dfd0_1WriteDataFlash(DIN_CRASH_LOG + 4 + DIN_PM_RECORD_BYTES * (v_Count - 1), a_Record, DIN_PM_RECORD_BYTES / 2);
  u8 a_Count[4];
  din0_PutBE32(a_Count, v_Count);
  dfd0_1WriteDataFlash(DIN_CRASH_LOG, a_Count, 2);
  s_din_ResetSnapshot.v_Valid = 0;

  // 7. The histories, when the error handler has not saved them.
  if (IsSaveHistory == 0) {
    din3_KickWatchdog();
    dfd0_4StartAndCheckEraseBlock(DIN_DUMP_HISTORY);
    din0_40WriteMessageHistory(DIN_DUMP_HISTORY);
    din0_WriteFintHistory();
  }
}

void din0_3RegisterServices() {
  din3_22RegisterReportHandlers();
  din1_34RegisterRouting();
  dpw0_6RegisterFrameTreatments();
}

void din0_00Startup() {
  din0_3RegisterServices();
  din0_10DeclareRetainedRam();
  // 1. External memory controller.
  hw_write16(DIN_EMC_CS0, DIN_EMC_TIMINGS);
  bool v_Watchdog = (hw_read16(DIN_RESET_POWER_CTRL) & DIN_RPC_WATCHDOG_RESET) != 0;
  if (v_Watchdog) {
    // 2.1 A watchdog expiry of its own with the RAM dump asked for: the error
    // handler's sequence (its dump and reset) first.
    if (ErrorbyMacro == 0 && v_din_RamDumpOn != 0) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_WATCHDOG_ALONE);
    din0_20PostMortem();
    // The crash record is in flash: the status is acknowledged only now, so a
    // start cut before this point is again a start after the watchdog reset.
    // (The power-on cause below follows v_din_InitType.)
    hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(hw_read16(DIN_RESET_POWER_CTRL) & ~DIN_RPC_WATCHDOG_RESET));
  } else {
    // 3. Pulse the external reset line.
    u16 v = hw_read16(DIN_RESET_POWER_CTRL);
    hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(v & ~DIN_RPC_EXT_RESET));
    hw_busy_wait(DIN_RESET_PULSE_ROUNDS);
    hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(v | DIN_RPC_EXT_RESET));
    hw_busy_wait(DIN_RESET_PULSE_ROUNDS);
  }
  // 4.
  v_din_InitType = v_Watchdog ? 2 : 1;
  din0_9HardwareInit();
  din0_0Main();
}

void din0_9HardwareInit() {
  hw_write16(DIN_CLOCK_CTRL, 0x0003);
  hw_write16(DIN_PORT_DATA, 0);
  hw_write16(DIN_PORT_INT_ENABLE, 0);
  din0_91InitInterruptController();
  hw_write16(DIN_WATCHDOG_CTRL, 1);
  din3_KickWatchdog();
}

void din0_91InitInterruptController() {
  // Everything disabled and cleared, levels and types at their defaults, no
  // level held back, every routing slot at its default treatment.
  hw_write32(DIN_INTC_IER, 0);
  hw_write32(DIN_INTC_PIR, 0);
  hw_write32(DIN_INTC_ICR, DIN_DEFAULT_FIQ_SOURCES);
  for (u8 i = 0; i < DIN_NB_INT_SOURCES; ++i) din2_64ModifyInterruptLevel(i, a_din_DefaultLevel[i]);
  hw_write8(DIN_INTC_IMR, 0);
  din1_31InitSlots();
}

void din0_0Main() {
  // 1. Power-management unit defaults.
  for (const auto& a : a_din_PmuInit) din2_31SetPMUWithPollingI2C(a[0], a[1]);
  // The PMU's status register clears when read: its first reading is kept for
  // the power-on cause (the wake-up bit would be gone at the second reading).
  v_din_PmuStatusAtStart = 0;
  hi2c2_12ReadByPolling(DIN_PMU_I2C_ADDRESS, DIN_PMU_REG_STATUS, &v_din_PmuStatusAtStart);
  // 2.
  din2_91Uart0Polled();
  v_din_TraceOnUart0 = 1;
  v_din_InitStatus = 0;
  hw_busy_wait(DIN_HANDSHAKE_SETTLE_ROUNDS);
  // 3. 'I' up to four times; the first byte back chooses, and is echoed.
  // Bytes that came before the first prompt are no answer: they are dropped,
  // also those still on the line (the prompt goes out once the line has been
  // quiet for two character times, or after 64 dropped bytes at most).
  for (int i = 0; i < DIN_HANDSHAKE_DRAIN_MAX && din2_35InitStatusReceivedByte(); ++i)
    hw_busy_wait(2 * DIN_UART_CHAR_ROUNDS);
  v_din_InitStatus = 0;
  bool v_Received = false;
  for (u8 v_Try = 0; v_Try < DIN_HANDSHAKE_TRIES && !v_Received; ++v_Try) {
    din2_92Uart0PutPolled(DIN_HANDSHAKE_PROMPT);
    // A byte that arrived while the prompt was on the line was sent before
    // the PC could see it: no answer either.
    (void)din2_35InitStatusReceivedByte();
    v_din_InitStatus = 0;
    for (u32 i = 0; i < DIN_HANDSHAKE_WAIT_ROUNDS && !v_Received; ++i) {
      v_Received = din2_35InitStatusReceivedByte();
      if (!v_Received) hw_busy_wait(1);
    }
  }
  if (v_Received) din2_92Uart0PutPolled(v_din_InitStatus);
  // 4.
  s_din_InitStatus &= ~(DIN_TAT_IN_PROGRESS | DIN_SSITT_IN_PROGRESS | DIN_CCENTER_IN_PROGRESS | DIN_MTX_IN_PROGRESS);
  // 5.
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  switch (v_din_InitStatus) {
    case DIN_START_TAT:
      hw_write16(DIN_PORT_DATA, static_cast<u16>(hw_read16(DIN_PORT_DATA) | DIN_PORT_TAT_PAD));
      din0_2TATInit();
      s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
      break;
    case DIN_START_SSITT:
      din0_6SSITTInit();
      s_din_InitStatus |= DIN_SSITT_IN_PROGRESS;
      break;
    case DIN_START_CCENTER:
      din0_2TATInit();
      s_din_InitStatus |= DIN_CCENTER_IN_PROGRESS;
      break;
    case DIN_START_MTX:
      din0_2TATInit();
      s_din_InitStatus |= DIN_MTX_IN_PROGRESS;
      break;
    case DIN_START_TAT_FLOW:
      din0_2TATInit();
      s_din_InitStatus |= DIN_TAT_IN_PROGRESS | DIN_TAT_FLOW_CONTROL;
      break;
    case DIN_START_CUSTOMER:
      din0_1NormalInit();
      s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
      v_dpw_SleepBitField = 0xFFFFFFFF;
      p_tatmain_BackgroundLoop = tat10_12BackGroundLoopInCustomerMode;
      v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
      break;
    default:
      din0_1NormalInit();
      v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
      break;
  }
  // 6.
  mat73_03InitLCD();
  din7_0SeedEntropy();  // the separate random source, before any task can draw from it
  din2_1InitRtk();
}

void din0_1NormalInit() {
  // 1. RAM test; a failure is only reported.
  tatd1_00RamTest();
  v_din_RamTestFailed = tatd1_03RamTestChecking();
  // 2.
  din2_0InitRam(v_din_InitType == 2 ? 2 : 1);
  // 3. Power-on cause: the first rule that holds.
  u8 v_Reg00 = 0, v_Reg04 = 0, v_Reg26 = 0;
  hi2c2_12ReadByPolling(DIN_PMU_I2C_ADDRESS, DIN_PMU_REG_STATUS, &v_Reg00);
  v_Reg00 = static_cast<u8>(v_Reg00 | v_din_PmuStatusAtStart);
  hi2c2_12ReadByPolling(DIN_PMU_I2C_ADDRESS, DIN_PMU_REG_INPUTS, &v_Reg04);
  hi2c2_12ReadByPolling(DIN_PMU_I2C_ADDRESS, DIN_PMU_REG_CHARGER, &v_Reg26);
  bool v_WatchdogStatus = v_din_InitType == 2;  // the status bit itself is acknowledged by then
  bool v_PadLow = (hw_read16(DIN_PAD_INPUT) & 0x0020) == 0;
  if (v_Reg00 & 0x08) {
    v_din_PowerOnCause = DIN_CAUSE_WAKEUP;
  } else if (v_WatchdogStatus) {
    v_din_PowerOnCause = DIN_CAUSE_WATCHDOG;
  } else if (!(v_Reg04 & 0x02) && v_PadLow) {
    v_din_PowerOnCause = DIN_CAUSE_OTHER;
  } else if (v_Reg26 & 0x18) {
    v_din_PowerOnCause = DIN_CAUSE_CHARGER;
  } else if (!(v_Reg04 & 0x01) && !(v_Reg00 & 0x10)) {
    v_din_PowerOnCause = DIN_CAUSE_ONKEY;
  } else {
    // No cause holds: the handset switches itself off.
    din2_31SetPMUWithPollingI2C(DIN_PMU_REG_CONTROL, 0x01);
    for (;;) hw_busy_wait(1000);
  }
  v_MMI_InitCause = v_din_PowerOnCause == DIN_CAUSE_OTHER ? DIN_CAUSE_ONKEY : v_din_PowerOnCause;
  // 4. Display out of reset and the first picture.
  hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) & ~DIN_PORT_LCD_RESET));
  hw_busy_wait(DIN_LCD_RESET_ROUNDS);
  hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) | DIN_PORT_LCD_RESET));
  lcd_MainInit();
  lcd_InitScreen();
  hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) | DIN_PORT_LCD_ON | DIN_PORT_BACKLIGHT));
  // 5.
  v_din_EnvTypeMsg = HARI_ENV_INIT_ON_REQ;
  v_din_InitMode = 1;
  din2_2EnableInterrupt(DIN_GROUP_UART0_I2C);
  tra7_0ConnectTransport();  // the trace service's part of the link, before the link starts
  kidTra00_Init();
  din2_2EnableInterrupt(DIN_GROUP_UART1);
  v_din_TatStatus = false;
  Flip_On_Off_Flag = 1;
}

void din0_2TATInit() {
  tatd1_00RamTest();
  (void)tatd1_03RamTestChecking();
  v_din_RamTestFailed = false;
  din2_0InitRam(3);
  din2_2EnableInterrupt(DIN_GROUP_UART1);
  s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  v_din_EnvTypeMsg = HARI_ENV_INIT_TAT_REQ;
  v_din_InitMode = 1;
  din2_2EnableInterrupt(DIN_GROUP_UART0_I2C);
  v_din_TatStatus = true;
  Flip_On_Off_Flag = 1;
}

void din0_6SSITTInit() {
  tatd1_00RamTest();
  v_din_RamTestFailed = tatd1_03RamTestChecking();
  din2_0InitRam(1);
  s_din_InitStatus |= DIN_SSITT_IN_PROGRESS;
  v_din_EnvTypeMsg = HARI_ENV_INIT_SSITT_REQ;
  v_din_InitMode = 1;
  din2_2EnableInterrupt(DIN_GROUP_UART0_I2C);
}
