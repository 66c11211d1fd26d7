// AT customisation process (ATPCTM, process 53): what other modules call, and
// the messages between the AT parser (52), this process and the user
// interface (51).
//
// Every message of the AT parser leaves wrapped in MAPI_ATPCTM_OUTGOING_MESSAGE_IND
// and is sent by this process as itself, so that answers and the parser's timer
// expiries come back here and are forwarded to the parser. The PC's characters
// are collected here into command lines (one line at a time, at most
// ATP_LINE_MAX - 1 characters), each run by the parser once the user interface
// allowed it.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_atpctm_Idle[];  // initial state
// A custom command sequence runs: its next entry, a standard command or *PROPRIETARYZ waits,
// *CHECKSTATE waits for the parser's state.
extern const t_OperationDescriptor a_atpctm_RunCmd[], a_atpctm_Wait[], a_atpctm_Nomsg[];
void atpctm1_0InitInstance();  // creates the process instance

// ---- The AT parser's interface with the user interface (MAPI_ATP_*, header 12 octets) ----
inline constexpr u16 MAPI_ATP_CONNECT_IND = 0x3403, MAPI_ATP_CONNECT_RSP = 0x3404, MAPI_ATP_CONNECT_RJT = 0x3405,
                     MAPI_ATP_DISCONNECT_IND = 0x340B, MAPI_ATP_DISCONNECT_RSP = 0x340C,
                     MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND = 0x3413, MAPI_ATP_NEXT_CMD_IND = 0x341B,
                     MAPI_ATP_SWITCH_OFF_REQ = 0x3420, MAPI_ATP_SWITCH_OFF_CNF = 0x3421,
                     MAPI_ATP_PROT_SWITCH_IND = 0x342B, MAPI_ATP_PROT_SWITCH_RSP = 0x3434,
                     MAPI_ATP_COM_INFO_IND = 0x343B, MAPI_ATP_COM_NOINFO_IND = 0x3443, MAPI_ATP_COM_START_IND = 0x344B,
                     MAPI_ATP_COM_STOP_IND = 0x3453, MAPI_ATP_KILL_COM_REQ = 0x3458, MAPI_ATP_KILL_COM_CNF = 0x3459,
                     MAPI_ATP_KILL_COM_ERR = 0x345A, MAPI_ATP_GET_PERMISSION_IND = 0x3463,
                     MAPI_ATP_GET_PERMISSION_RSP = 0x3464, MAPI_ATP_BYTE_COUNT_IND = 0x346B,
                     MAPI_ATP_PDP_ACT_ICON_ON_IND = 0x3473, MAPI_ATP_PDP_ACT_ICON_OFF_IND = 0x347B;
// Events of the permission request: a command line, an incoming call.
inline constexpr u8 ATP_PERMISSION_COMMAND_LINE = 0, ATP_PERMISSION_INCOMING_CALL = 1;
// Bits of the inhibit mask of a permission answer (0: nothing inhibited).
inline constexpr u8 ATP_INHIBIT_OTHER = 4, ATP_INHIBIT_GPRS = 8, ATP_INHIBIT_GPRS_DIAL = 16;
// Disconnection cause of MAPI_ATP_DISCONNECT_IND {cause select, cause, medium}.
inline constexpr u8 ATP_DISCONNECT_CAUSE_SELECT = 18, ATP_DISCONNECT_CAUSE = 130;

// ---- The customisation process's own family (MAPI_ATPCTM_*, header 12 octets) -----------
inline constexpr u16 MAPI_ATPCTM_OUTGOING_MESSAGE_IND = 0x3503, MAPI_ATPCTM_CMD_ABORT_TIMER = 0x3506,
                     MAPI_ATPCTM_CONFIG_ATP_IND = 0x350B, MAPI_ATPCTM_RING_TIMER = 0x350E,
                     MAPI_ATPCTM_COMMAND_END_IND = 0x3513, MAPI_ATPCTM_COMPLETION_TIMER = 0x3516,
                     MAPI_ATPCTM_QUERY_ATP_STATE_REQ = 0x3518, MAPI_ATPCTM_QUERY_ATP_STATE_CNF = 0x3519,
                     MAPI_ATPCTM_CONNECT_TIMER = 0x351E, MAPI_ATPCTM_CMD_COMPLETE_REQ = 0x3520,
                     MAPI_ATPCTM_S1_RESET_TIMER = 0x3526, MAPI_ATPCTM_SEND_STRING_REQ = 0x3528,
                     MAPI_ATPCTM_BYTE_COUNT_TIMER = 0x352E, MAPI_ATPCTM_DEMO_OP_TYPE_IND = 0x3533,
                     MAPI_ATPCTM_SEQUENCE_TIMER = 0x3536, MAPI_ATPCTM_MAX_OP_TYPE_IND = 0x353B,
                     MAPI_ATPCTM_TAKE_TIMER = 0x353E;

// The wrapper of every message the parser sends: the routing fields, then the
// whole message to send (its own kernel header first).
typedef struct st_atpctm_MapiOutgoingMsgInd {
  u8 v_TransmitterProcess;
  u8 v_TransmitterInstance;
  u8 v_ReceiverProcess;
  u8 v_ReceiverInstance;
  u16 v_OpType;
  u8 a_Msg[2];  // the message, as many octets as its header's length
} t_atpctm_MapiOutgoingMsgInd;
inline constexpr u16 ATPCTM_OUTGOING_FIELDS = offsetof(t_atpctm_MapiOutgoingMsgInd, a_Msg);

// MAPI_ATPCTM_CONFIG_ATP_IND: the parser's line-editing characters and link.
typedef struct st_atpctm_ConfigAtpInd {
  u8 v_BackSpace;  // S5
  u8 v_LF;         // S4
  u8 v_CR;         // S3
  u8 v_ManTransactionId;
  u8 v_SMSEditMode;  // 1 while the parser takes an SMS text, ATPCTM_EDIT_TRANSFER during a file transfer
} t_atpctm_ConfigAtpInd;
// The PC's octets are a file's data or the transfer's control words: no line is built of them.
inline constexpr u8 ATPCTM_EDIT_TRANSFER = 2;

// MAPI_ATPCTM_SEND_STRING_REQ: {length u16, error type u8, text}.
inline constexpr u8 ATPCTM_STRING_TEXT = 0, ATPCTM_STRING_ERROR = 4, ATPCTM_STRING_LINE_TOO_LONG = 5;

// The parser's states as MAPI_ATPCTM_QUERY_ATP_STATE_CNF reports them.
inline constexpr u8 ATP_STATE_INIT = 0, ATP_STATE_IDLE = 1, ATP_STATE_SPV_WAIT = 2, ATP_STATE_BLOCKED = 3,
                    ATP_STATE_OVERFLOW = 4, ATP_STATE_DATA = 5, ATP_STATE_OBEX = 6;

// One command line at most: a line of ATP_LINE_MAX - 1 characters or more
// (its S3 included) answers ERROR, in this process and in the parser alike.
inline constexpr u16 ATP_LINE_MAX = 350;
inline constexpr u16 ATP_LINE_REFUSED = ATP_LINE_MAX - 1;
// Characters of an SMS text entry.
inline constexpr u8 ATP_CTRL_Z = 0x1A, ATP_ESC = 0x1B;

// ---- Command splitting and custom command sequences -------------------------------------
// A line holding one of the custom commands is run here, command by command, with one final
// result; the custom commands by their index (ATPCTM_CMD_NO_INTERCEPTION: a standard one).
inline constexpr u16 ATPCTM_CMD_NO_INTERCEPTION = 0, ATPCTM_CMD_PROPRIETARYX = 1, ATPCTM_CMD_PROPRIETARYZ = 2,
                     ATPCTM_CMD_CHECKSTATE = 3, ATPCTM_CMD_CALLATP = 4, ATPCTM_CMD_MAX_CUSTOM_CMD = 5;
// Command types and action types of a split command.
inline constexpr u8 ATPCTM_TYPE_EXTENDED = 5, ATPCTM_TYPE_S_REGISTER = 8, ATPCTM_TYPE_BASIC = 11;
inline constexpr u8 ATPCTM_ACTION_ACTION = 13, ATPCTM_ACTION_SET = 14, ATPCTM_ACTION_READ = 15, ATPCTM_ACTION_TEST = 16;
// Results of the splitting: done, a syntax error, a line shorter than 3 or 4 characters.
inline constexpr u8 ATPCTM_ISOLATE_OK = 0, ATPCTM_ISOLATE_ERROR = 1, ATPCTM_ISOLATE_SHORTER_3 = 2,
                    ATPCTM_ISOLATE_SHORTER_4 = 3;
// The parser's result code in MAPI_ATPCTM_COMMAND_END_IND that fails a sequence (ERROR).
inline constexpr u8 ATPCTM_RESULT_ERROR = 4;

// Seen from the tests and the parser: what this process collected.
extern u16 v_atpctm_ReceivedCommandLength;
extern u8 v_atpctm_PermissionWaited;
