// AT command parser (ATP, process 52, task 15): what other modules call.
//
// It serves one PC link at a time: command lines collected by the AT
// customisation process (53) are echoed, allowed by the user interface, parsed
// against the command table and run; final results follow V, Q, X and +CMEE.
// Every message it sends leaves through process 53, and everything for it
// (timer expiries included) arrives from there.
#pragma once

#include "basictypes.h"
#include "imgmelif.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_atp_Init[];  // initial state: no PC link
extern const t_OperationDescriptor a_atp_Idle[];
extern const t_OperationDescriptor a_atp_SpvWait[];
extern const t_OperationDescriptor a_atp_Blocked[];
extern const t_OperationDescriptor a_atp_Overflow[];
extern const t_OperationDescriptor a_atp_Data[];
extern const t_OperationDescriptor a_atp_Obex[];
void atp1_100InitInstance();  // creates the process instance

// Result codes of the whole parser (the row of the final result table).
inline constexpr u8 ATP_OK = 0, ATP_CONNECT = 1, ATP_RING = 2, ATP_NO_CARRIER = 3, ATP_ERROR = 4, ATP_NO_DIALTONE = 6,
                    ATP_BUSY = 7, ATP_NO_ANSWER = 8, ATP_NO_RESULT = 19, ATP_CARRIER_REQUEST = 20,
                    ATP_NOTHING_TO_PRINT = 21;
// CONNECT already printed by the handler (before the line went to the data path): online data.
inline constexpr u8 ATP_CONNECTED = 22;
// Response types of a final result: plain, +CME ERROR, +CMS ERROR, indicator error report.
inline constexpr u8 ATP_RSP_PLAIN = 0, ATP_RSP_CME = 1, ATP_RSP_CMS = 2, ATP_RSP_CIEV = 3;
// v_atp_ReturnState: stay, wait for a supervisor, stop the line for SMS text entry,
// blocked, result already pending.
inline constexpr u8 ATP_RETURN_STAY = 0, ATP_RETURN_SPV_WAIT = 1, ATP_RETURN_STOP_LINE = 2, ATP_RETURN_BLOCKED = 3,
                    ATP_RETURN_PENDING = 4;

// ---- The command table ---------------------------------------------------------------------
inline constexpr u8 ATP_MAX_PARAMS = 30;
inline constexpr u8 ATP_NB_COMMANDS = 166;
inline constexpr u8 ATP_NO_COMMAND = 166;
inline constexpr u8 ATP_RESTRICTED_ROWS = 50;  // searched while the SIM is out or the UI starts
// v_SupportedTypes / v_CommandType.
inline constexpr u8 ATP_FORM_TEST = 1, ATP_FORM_SET = 2, ATP_FORM_READ = 4, ATP_FORM_ALL = 7;
// Parameter options and character classes.
inline constexpr u8 ATP_OPTIONAL = 1, ATP_MANDATORY = 2;
inline constexpr u8 ATP_CLASS_TEXT = 0, ATP_CLASS_DIGITS = 1, ATP_CLASS_DIAL = 2, ATP_CLASS_TEXT_OR_NUMBER = 4;

typedef struct st_atp_SupportedParamList {
  u8 v_SetOption;
  u8 v_CharacterSet;
  u8 Dummy;
  u8 v_MaxLength;
} t_atp_SupportedParamList;

typedef struct st_atp_CommandList {
  const char* p_Command;  // without "AT", "+", "*", "="; uppercase
  u8 v_MaxParameters;
  u8 v_SupportedTypes;
  u16 v_FunctionIndex;
  t_atp_SupportedParamList a_SupportedParam[ATP_MAX_PARAMS];
} t_atp_CommandList;
extern const t_atp_CommandList s_atp_CommandList[ATP_NB_COMMANDS];

// A handler: reads s_atp_CurrentCommandInfo, returns a result code.
typedef u8 (*t_atp_Handler)();
typedef struct st_atp_Function {
  t_atp_Handler ar_Function[3];  // set/execute, test, read
} t_atp_Function;
extern const t_atp_Function as_atp_Function[];

typedef struct st_atp_ParamList {
  u16 v_ParamLength;
  u8 v_ParamType;       // 1 unquoted, 3 quoted
  const char* p_Param;  // zero-terminated, quotes removed
} t_atp_ParamList;
inline constexpr u8 ATP_PARAM_UNQUOTED = 1, ATP_PARAM_QUOTED = 3;

typedef struct st_atp_CurrentCommandInfo {
  u8 v_ExtendedCmd;  // 0 basic or S register, 1 extended
  u8 v_CommandType;  // ATP_FORM_*
  u8 v_CurrentCommand;
  u8 v_NumberOfParam;
  char a_Command[12];
  t_atp_ParamList a_ParamList[ATP_MAX_PARAMS];
} t_atp_CurrentCommandInfo;
extern t_atp_CurrentCommandInfo s_atp_CurrentCommandInfo;

// The row of a command name in the full table; ATP_NO_COMMAND when none.
u8 atp4_102RowOfName(const char* pp_Name);

// ---- The PC tool's organiser and call-log requests to the user interface (process 51) ------------
// Each is answered by its operation type + 1. Records are their fields in order without gaps:
// numbers of one octet (years of two, host order), then the texts in fixed fields ended by a
// zero. A schedule: day of week, day, month, year, second, minute, hour, alarm flag, the alarm's
// day of week, day, month, year, second, minute, hour, memo. A to-do: enable, state, level,
// ud_state, alarm flag, the alarm's seven, the done date's seven and the date's seven fields,
// memo. An anniversary: day of week, day, month, year, alarm flag, the alarm's seven, memo. A
// call reminder: the schedule's fifteen numbers, number, name, memo. Answers: a read {index,
// record, status u16}, a write {index, status u16}, a deletion {status u16}, a status {used,
// maximum, the text sizes (u16 each), status u16}; status 600 is success.
inline constexpr u16 APPI_SCH_READ_SCXR_REQ = 0x3480, APPI_SCH_EXEC_SCXR_REQ = 0x3488, APPI_SCH_EXEC_SCXW_REQ = 0x3490,
                     APPI_SCH_EXEC_SCXD_REQ = 0x3498, APPI_SCH_READ_TOXR_REQ = 0x34A0, APPI_SCH_EXEC_TOXR_REQ = 0x34A8,
                     APPI_SCH_EXEC_TOXW_REQ = 0x34B0, APPI_SCH_EXEC_TOXD_REQ = 0x34B8, APPI_SCH_READ_ANXR_REQ = 0x34C0,
                     APPI_SCH_EXEC_ANXR_REQ = 0x34C8, APPI_SCH_EXEC_ANXW_REQ = 0x34D0, APPI_SCH_EXEC_ANXD_REQ = 0x34D8,
                     APPI_SCH_READ_RCXR_REQ = 0x34E0, APPI_SCH_EXEC_RCXR_REQ = 0x34E8, APPI_SCH_EXEC_RCXW_REQ = 0x78F0,
                     APPI_SCH_EXEC_RCXD_REQ = 0x78F8;
// Call logs: the status {missed, its maximum, received, its maximum, dialled, its maximum}; an
// entry {type, day, month, year u16, second, minute, hour, number[48], call seconds, minutes,
// hours, cost u16, status u16}; a deletion or erasure {status u16}; the times {total, sent,
// received, last: u32 each, status u16}; the costs {total, last, maximum: u32 each, unit
// price[20], currency[5], status u16}.
inline constexpr u16 APPI_PB_READ_LOXR_REQ = 0x2A68, APPI_PB_EXEC_LOXR_REQ = 0x2A70, APPI_PB_EXEC_LOXD_REQ = 0x2A78,
                     APPI_PB_EXEC_LOXE_REQ = 0x2A80, APPI_PB_EXEC_LOXT_REQ = 0x2A88, APPI_PB_EXEC_LOXC_REQ = 0x2A90;
inline constexpr u16 ATP_ORG_OK = 600;
inline constexpr u16 ATP_ORG_MEMO_SIZE = 300, ATP_ORG_NAME_SIZE = 132, ATP_ORG_NUMBER_SIZE = 44,
                     ATP_ORG_RECORD_MAX = 512;
inline constexpr u16 ATP_LOG_NUMBER_SIZE = 48, ATP_LOG_UNIT_PRICE_SIZE = 20, ATP_LOG_CURRENCY_SIZE = 5;

// The PC tool's media files: the image and melody module's requests and records (imgmelif.h).
// The standard reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320, initial value and final
// complement 0xFFFFFFFF), continued from vp_Crc (0 for a new one).
u32 atp6_64FileCRCCheck(u32 vp_Crc, const u8* pp_Data, u32 vp_Length);

// ---- State visible to the other modules and the tests ----------------------------------------
extern u8 gv_atp_SIMCheckFlag;  // 1 after the SIM card was removed
extern u8 v_atp_ReturnState;
extern u8 v_atp_ErrorType;
extern u16 v_atp_AddInfo;
// The parser's state as MAPI_ATPCTM_QUERY_ATP_STATE_CNF reports it (ATP_STATE_* of atpctm.h).
u8 atp1_302CurrentState();

// SMS text entry (after AT+CMGS / AT+CMGW): the handler starts it (text or PDU mode) and
// returns ATP_RETURN_STOP_LINE; the text, ended by Ctrl-Z, goes to vp_Done, which returns a
// result code (0: a supervisor request was sent).
typedef u8 (*t_atp_SmsTextDone)(const u8* pp_Text, u16 vp_Length);
void atp1_54StartSmsEntry(u8 vp_PduMode, t_atp_SmsTextDone vp_Done);
