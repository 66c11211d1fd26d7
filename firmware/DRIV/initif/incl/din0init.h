// Reset, start modes and the post-mortem record: everything between the
// processor's reset and the kernel's start.
#pragma once

#include "dinhw.h"
#include "dintypes.h"

// ---- Start-mode flags of s_din_InitStatus (protected RAM) ---------------------------
constexpr u32 DIN_SSITT_IN_PROGRESS = 1u << 0;    // v_din_SSITTInProgress
constexpr u32 DIN_TAT_IN_PROGRESS = 1u << 1;      // v_din_TATInProgress
constexpr u32 DIN_TATCOM_IN_PROGRESS = 1u << 2;   // v_din_TATComInProgress
constexpr u32 DIN_MTX_IN_PROGRESS = 1u << 3;      // v_din_MTXInProgress
constexpr u32 DIN_CCENTER_IN_PROGRESS = 1u << 4;  // v_din_CCENTERInProgress
constexpr u32 DIN_TAT_FLOW_CONTROL = 1u << 29;    // v_TatFlowControlActivated
extern u32 s_din_InitStatus;

// ---- Handshake bytes ------------------------------------------------------------------
constexpr u8 DIN_HANDSHAKE_PROMPT = 'I';
constexpr u8 DIN_HANDSHAKE_TRIES = 4;
constexpr u32 DIN_HANDSHAKE_WAIT_ROUNDS = 50000;
constexpr u8 DIN_START_TAT = 'O', DIN_START_SSITT = 'X', DIN_START_CCENTER = 'Y', DIN_START_MTX = 'Z';
constexpr u8 DIN_START_TAT_FLOW = 0xCB, DIN_START_CUSTOMER = 0xB0;

// ---- Start-up state (v_din_* of din0init) ---------------------------------------------
constexpr u8 DIN_CAUSE_ONKEY = 1, DIN_CAUSE_WAKEUP = 2, DIN_CAUSE_WATCHDOG = 3, DIN_CAUSE_CHARGER = 4,
             DIN_CAUSE_OTHER = 6;
constexpr u16 HARI_ENV_INIT_ON_REQ = 0x0A02;
constexpr u16 HARI_ENV_INIT_TAT_REQ = 0x0A05;
constexpr u16 HARI_ENV_INIT_SSITT_REQ = 0x0A06;
extern u8 v_din_InitStatus;
extern u8 v_din_PowerOnCause;
extern u8 v_din_InitType;
extern u8 v_din_InitMode;
extern bool v_din_TatStatus;
extern bool v_din_RamTestFailed;
// The start message the background task sends to the environment manager once
// every task has settled (0: none is sent, for a harness that sends its own).
extern u16 v_din_EnvTypeMsg;
extern u8 v_din_TraceOnUart0;
extern u8 Flip_On_Off_Flag;
// The test tool's background-loop hook, called once by the environment manager.
extern void (*p_tatmain_BackgroundLoop)();

// Which start the handshake chose (for the kernel's start-mode argument).
constexpr u8 DIN_KERNEL_START_NORMAL = 0, DIN_KERNEL_START_TEST = 1;
extern u8 v_din_KernelStartMode;
// The PMU's status register 0x00 as first read at start (it clears when read).
extern u8 v_din_PmuStatusAtStart;

// ---- Post-mortem area: the last 780 bytes of external RAM (195 words) ---------------------
constexpr std::size_t DIN_PM_AREA_WORDS = 195;
constexpr std::size_t DIN_PM_RECORD_WORDS = 162;    // 648 bytes
constexpr std::size_t DIN_PM_WORD_TIME = 0;         // dbgMin << 24 | interrupt flag
constexpr std::size_t DIN_PM_WORD_DATE = 1;         // year, month, day, hour
constexpr std::size_t DIN_PM_WORD_CODE = 2;         // code slot
constexpr std::size_t DIN_PM_WORD_TASK_STACK = 3;   // 72 words
constexpr std::size_t DIN_PM_WORD_IRQ_STACK = 75;   // 72 words
constexpr std::size_t DIN_PM_WORD_FIQ_STACK = 147;  // 15 words
constexpr std::size_t DIN_PM_STACK_WORDS = 72;
constexpr std::size_t DIN_PM_FIQ_WORDS = 15;
// Top three words, from the top down: system-mode SP, FIQ SP, current task's saved SP.
constexpr std::size_t DIN_PM_WORD_SP_SYS = DIN_PM_AREA_WORDS - 1;
constexpr std::size_t DIN_PM_WORD_SP_FIQ = DIN_PM_AREA_WORDS - 2;
constexpr std::size_t DIN_PM_WORD_SP_TASK = DIN_PM_AREA_WORDS - 3;
extern u32 a_din_PostMortemArea[DIN_PM_AREA_WORDS];

// What the RAM held at the instant of a watchdog reset, as start-up reads it:
// the stack pointers and the words above them. (On the target start-up reads
// those addresses directly; here the process that was reset is gone, so the
// words are taken at the reset and kept with the retained RAM.)
typedef struct st_din_ResetSnapshot {
  u32 v_Valid;                // DIN_SNAPSHOT_VALID when taken
  u32 v_InterruptStackInUse;  // the system-mode stack pointer lay on the interrupt stack
  u32 v_SpSys;                // system-mode stack pointer at the reset (low 32 bits)
  u32 v_SpFiq;                // FIQ-mode stack pointer
  u32 v_SpTask;               // the current task's saved stack pointer
  u32 a_SysStack[DIN_PM_STACK_WORDS];
  u32 a_TaskStack[DIN_PM_STACK_WORDS];
  u32 a_FiqStack[DIN_PM_FIQ_WORDS];
} t_din_ResetSnapshot;
constexpr u32 DIN_SNAPSHOT_VALID = 0x52535431;
extern t_din_ResetSnapshot s_din_ResetSnapshot;

// ---- Crash log in data flash ----------------------------------------------------------
constexpr u32 DIN_CRASH_LOG = 0x7F8000;          // count u32, then the records
constexpr u32 DIN_CRASH_LOG_SCRATCH = 0x7F0000;  // copy while the log is rewritten
constexpr u32 DIN_CRASH_LOG_SIZE = 0x8000;
constexpr u32 DIN_CRASH_LOG_MAX = 49;
constexpr u32 DIN_PM_RECORD_BYTES = 648;
constexpr u32 DIN_FINT_HISTORY = 0x79C000;  // v_HistoryFintTaskIndex, then v_HistoryFintTask at +8

// The crash log as the next reader sees it: the log when its count is valid,
// else the scratch copy (a rewrite cut by a power loss); 0 records when neither.
// Returns the record count and the base address of the valid copy.
u32 din0_30CrashLogCount(u32* pp_Base);

// ---- Interrupt controller defaults -----------------------------------------------------
// Level (3 bits) of sources 0-28 and the sources routed to FIQ after the hardware start.
inline constexpr u8 a_din_DefaultLevel[DIN_NB_INT_SOURCES] = {2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 5, 3, 5, 6, 7,  // 0-15
                                                              1, 1, 1, 1, 1, 1, 4, 4, 1, 4, 4, 5, 3};          // 16-28
inline constexpr u32 DIN_DEFAULT_FIQ_SOURCES = (1u << 11) | (1u << 15) | (1u << 27);

// ---- Interfaces ------------------------------------------------------------------------
void din0_00Startup();
// Registers the start-up's work with initif's services: the error entry's
// reports, the interrupt routing, the frame treatments of the sleep allowance.
// Done before start-up runs (with the slots' defaults) and again at its start.
void din0_3RegisterServices();
void din0_9HardwareInit();
// The interrupt controller as the hardware start leaves it: every source
// disabled and cleared, the default levels and FIQ sources, IMR 0, the
// routing slots at their defaults (part of din0_9HardwareInit).
void din0_91InitInterruptController();
void din0_0Main();
void din0_1NormalInit();
void din0_2TATInit();
void din0_6SSITTInit();
void din0_5NullProcedure();
// Appends the post-mortem record to the crash log (step 2 of the start-up).
void din0_20PostMortem();
// Writes the message history (and the index word) at the given flash address.
void din0_40WriteMessageHistory(u32 vp_Address);
// Registers the retained regions and the reset snapshot with the hardware.
void din0_10DeclareRetainedRam();
