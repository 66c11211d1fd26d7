// Trace service: decides what goes to the PC's trace tool and formats it.
//
// System traces copy kernel messages at their reception and at their sending
// and report timer expiries; application traces carry printf-style texts and
// data; service records carry the version, the trace table, error and process
// traces. The trace control table holds one entry per process number; the PC
// sets it with kernel messages to the trace process TD_SC (59), which come in
// on the trace link. A ring of the last 64 dispatched messages and timer
// expiries is kept for the error handler's dumps.
//
// Byte order on the trace link. Frames and kernel message headers are
// big-endian, and so are the fields the trace service and the error handler
// compose themselves (frame numbers, levels, the traced message's identities
// and operation, codes, timer identities). A message body crosses the link as
// it lies in the handset's memory, in both directions: the bodies copied into
// system traces, the data part of application traces, and the bodies of PC
// commands, those for TD_SC included (laid out as the request structs below).
// The handset cannot turn a body whose layout it does not know, so none is
// turned. The handset's memory order is little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include "basictypes.h"

#include "din3def.h"
#include "rtkgener.h"

// ---- Operation types ------------------------------------------------------------------
inline constexpr t_OperationType TRA_SYS_ON_REQ = 0x3B00;
inline constexpr t_OperationType TRA_SELECT_EVENT_REQ = 0x3B08;
inline constexpr t_OperationType TRA_SYS_OFF_REQ = 0x3B10;
inline constexpr t_OperationType TRA_OFF_REQ = 0x3B18;
inline constexpr t_OperationType TRA_SAVE_REQ = 0x3B20;
inline constexpr t_OperationType TRA_CONF_INIT_REQ = 0x3B28;
inline constexpr t_OperationType TRA_APPL_ON_REQ = 0x3B30;
inline constexpr t_OperationType TRA_APPL_OFF_REQ = 0x3B38;
inline constexpr t_OperationType TRA_SYS_SEND_TO_PC = 0x3B50;
// TRA_APPL_SEND_TO_PC (0x3B58) and TRA_ERR_SEND_TO_PC (0x3B60) come with the error handler's records.
inline constexpr t_OperationType TRA_TIMEOUT_SEND_TO_PC = 0x3B68;
inline constexpr t_OperationType TRA_SEND_FRAME_TO_PC_REQ = 0x3B78;
inline constexpr t_OperationType TRA_SYS_APPL_ON_REQ = 0x3B88;
inline constexpr t_OperationType TRA_VERSION_REQ = 0x3B90;
inline constexpr t_OperationType TRA_VERSION_RSP = 0x3B98;
inline constexpr t_OperationType TRA_GLOBALVAR_CFG = 0x3BA0;
inline constexpr t_OperationType TRA_GLOBALVAR_ENABLE = 0x3BA8;
inline constexpr t_OperationType TRA_GLOBALVAR_DISABLE = 0x3BB0;
inline constexpr t_OperationType TRA_TARG_CONFIG = 0x3BC0;
inline constexpr t_OperationType TRA_START_PROC_TRACE = 0x3BC8;
inline constexpr t_OperationType TRA_END_PROC_TRACE = 0x3BD0;
inline constexpr t_OperationType TRA_IS_PROC_TRACE = 0x3BD8;
inline constexpr t_OperationType TRA_ASSERT_ACK = 0x3753;  // user interface's acknowledgement of an assertion

inline constexpr u8 TRA_PROCESS = 59;     // TD_SC
inline constexpr u8 TRA_PC_PROCESS = 63;  // TD_PC
inline constexpr unsigned TRA_NB_TCT = 123;

// Error codes of the trace service (module 0x01).
inline constexpr u32 TRA_ERR_UNKNOWN_REQUEST = 0x01030300;  // unknown request to TD_SC (non-blocking here)
inline constexpr u32 TRA_ERR_PC_RECEIVER = 0x010707FF;      // command for another process in a normal start

static_assert(std::endian::native == std::endian::little, "the trace link carries bodies little-endian");

// The RAM image of the trace parameter section (section 13 of the parameter store, its
// header big-endian as every section's): the trace service owns it, the parameter store
// reads the section from flash into it and saves it from it (its section table points here).
inline constexpr u16 TRA_SECTION_SIZE = 104;
alignas(4) extern u8 a_tra_TraceSection[TRA_SECTION_SIZE];

// ---- Request bodies from the PC (memory order, natural alignment) -----------------------
typedef struct st_tra_SelectEventReq {
  u8 v_Process;
  u8 v_Instance;
  u8 v_AllInstance;
  u8 v_Type;  // 0 the list selects, other: the list excludes
  u8 v_Reserved;
  u16 a_EventList[5];  // at body offset 6, behind one alignment byte
} t_tra_SelectEventReq;
static_assert(offsetof(t_tra_SelectEventReq, a_EventList) == 6 && sizeof(t_tra_SelectEventReq) == 16);

// ---- Trace control table ----------------------------------------------------------------
inline constexpr u8 TRA_FLAG_ALL_OPS = 0x80;    // no event selection
inline constexpr u8 TRA_FLAG_EXCLUDE = 0x40;    // the event list excludes
inline constexpr u8 TRA_FLAG_PROC_MARK = 0x20;  // process trace marked
inline constexpr u8 TRA_FLAG_APPL = 0x10;       // application traces on
inline constexpr u8 TRA_FLAG_OUT_LEVEL = 0x0C;  // level at sending (bits 3-2)
inline constexpr u8 TRA_FLAG_IN_LEVEL = 0x03;   // level at reception (bits 1-0)

typedef struct st_TCTEntry {
  u8 v_Flags;
  u8 v_MaxInputLengthSys;
  u8 v_MaxOutputLengthSys;   // units of 4 bytes
  u8 v_MaxOutputLengthAppl;  // units of 4 bytes; 0 = no limit
  u16 a_SystemEventList[5];
} t_TCTEntry;
extern t_TCTEntry a_tra0_TCTList[TRA_NB_TCT];

// ---- Message history (a ring of 64 entries, words stored big-endian) ----------------------
inline constexpr unsigned TRA_HISTORY_ENTRIES = 64;
extern u32 v_HistoryMsgIdx;  // next entry to write, 0-63
extern u8 v_HistoryFrame[4 * TRA_HISTORY_ENTRIES];
extern u8 v_HistoryTxRx[4 * TRA_HISTORY_ENTRIES];
extern u8 v_HistoryTypeLen[4 * TRA_HISTORY_ENTRIES];
extern u8 v_HistoryMsgPtr[4 * TRA_HISTORY_ENTRIES];  // low 32 bits of the message's address
u32 tra0_15HistoryWord(const u8* pp_Array, unsigned vp_Entry);

// ---- Interfaces ------------------------------------------------------------------------------
u8 IsTraceEnable();
void tra1_3trace(u16 trace_level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void tra1_2TraceApplOutput(u8 vp_Process, u8 vp_Instance, u8 vp_Code, const u8* pp_String, s16 vp_Size,
                           const void* pp_Data);
void tra1_assert(const char* aFile, int aLine, const char* p_exp, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
extern char tra1_trace_buffer[1000];
// Shows an assertion and returns once acknowledged (the user interface's lk_assert_display).
extern void (*p_tra1_AssertDisplay)(const char* pp_Text);
bool GetDT_Cable();

void tra0_7TraceSysP1(t_RtkObject* pp_Obj);
void tra0_6TraceSysP2(t_MsgHeader* pp_Msg);
bool tra0_11IsTraceRequired(const t_TCTEntry* pp_Entry, t_OperationType vp_Op);
u16 tra0_12TraceLength(u8 vp_Level, const t_TCTEntry* pp_Entry, const t_MsgHeader* pp_Msg);
void tra0_13ResetTable();
void tra0_14Sys2PC(const t_MsgHeader* pp_Msg, u8 vp_OutPointLevel, u16 vp_BodyLength);
// Where a message's body carries the ciphering key Kc (RR_NEW_LA_PARAM_REQ, the SIM's RUN GSM
// ALGORITHM answer with its SRES, EF Kc or Kc-GPRS read or written through the SIM access
// process or the SIM memory manager, LLC's LLM_ASSIGN_REQ, the codes of the SIM access
// process's code requests, the card handler's commands carrying codes or Kc and the card's
// answers carrying SRES and Kc, as the last command sent to the card says; the codes of a
// supplementary-service string in the editor process's echo of a dialling editor's text, the
// value of a digit key in the key reports): its length (0 none) and offset in the body. System
// traces carry zeros there.
u16 tra0_16CipherKeySpan(const t_MsgHeader* pp_Msg, u16* pp_Offset);

// Process trace.
typedef struct st_tra5_ProcTrace {
  u8* p_Write;
  u16 v_Count;  // 0xFFFF idle
} t_tra5_ProcTrace;
inline constexpr u16 TRA_PROC_IDLE = 0xFFFF;
inline constexpr unsigned TRA_PROC_MAX_ENTRIES = 30;
extern t_tra5_ProcTrace vt_tra5_ProcTrace;
extern u8 vt_tra5_TraceMessage[136];
extern u8 v_tra5_ProcTraceOn;
void tra5_1PrepareProcTrace(t_ProcessIdentity vp_Process);
void tra5_2SendPendingProcTrace();
void tra5_3AddEntry(u32 vp_Entry);

// Target configuration and version.
extern u8 v_tra_AutomaticStart;
extern char szTheTargetSWVersion[];
void tra6_1PackTable(u8* pp_Out62);
void tra12_1SendTargetConfig();
void tra12_2SendVersion();
void tra12_0InitTraceModule();

// The state table of TD_SC.
extern const t_OperationDescriptor s_tra_INIT[];

// Trace record helpers: reserve an element of the given body length with the
// record header filled (transmitter 59, operation); returns the element or none.
u8* tra7_1StartRecord(t_OperationType vp_Op, u16 vp_BodyLength);
void tra7_2Put32(u8* pp_Element, u32 vp_Value);
void tra7_3Put16(u8* pp_Element, u16 vp_Value);
// Restarts the hardware watchdog (the emergency flush polls for a long time).
void tra7_KickWatchdog();

// The trace service's side of the trace transport (tra7kid): registers the service the
// transport takes from it (time, UART1 sleep bits, delivery of the PC's commands, refusals);
// the start-up runs it before the transport starts (kidTra00_Init).
void tra7_0ConnectTransport();
u8* tra7_GetBufferBase();  // the transport's buffer
u16 tra7_GetBufferSize();
u32 kidTra07_GetTime();  // layer-1 time of the records (0 before layer 1 runs)
void kidTra07_FlushL1Buffers();
// Everything waiting in the buffer goes out by polling (the error handler's last words).
void kidTra07_EmergencyFlush();
