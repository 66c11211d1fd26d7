// Editor process EDP (process 55, task 15 beside the look): every key of the
// handset passes through it on its way from the key handler (process 31) to
// the user interface (process 51). While an editor is open it edits the keys
// into the editor's text by the rules of the editor's type and echoes the text
// after each change; the keys it does not take go on to the look as key
// indications. It relays keypad configurations to the key handler and runs the
// security and barring procedures on the text of its current editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "edptypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_edp_StandbyEd[];  // the process's one state
void edp0_0Init();                                     // creates the process instance

// ---- The APPI_EDP family (bodies after the 12-octet APPI header) --------------------------
inline constexpr t_OperationType APPI_EDP_DIFF_KBD_EVENT_REQ = 0x3700, APPI_EDP_DIFF_KBD_EVENT_CNF = 0x3701,
                                 APPI_EDP_EDITOR_ECHO_IND = 0x370B, APPI_EDP_END_EDITOR_REQ = 0x3710,
                                 APPI_EDP_END_EDITOR_CNF = 0x3711, APPI_EDP_INIT_EDITOR_REQ = 0x3718,
                                 APPI_EDP_INIT_EDITOR_CNF = 0x3719, APPI_EDP_INIT_EDITOR_ERR = 0x371A,
                                 APPI_EDP_CHANGE_EDITOR_STATE_REQ = 0x3720, APPI_EDP_CHANGE_EDITOR_STATE_CNF = 0x3721,
                                 APPI_EDP_CHANGE_EDITOR_STATE_ERR = 0x3722,
                                 APPI_EDP_CHANGE_EDITOR_PRIORITY_REQ = 0x3728,
                                 APPI_EDP_CHANGE_EDITOR_PRIORITY_CNF = 0x3729, APPI_EDP_RESET_EDITOR_REQ = 0x3730,
                                 APPI_EDP_RESET_EDITOR_CNF = 0x3731, APPI_EDP_CHANGE_CAPS_MODE_REQ = 0x3738,
                                 APPI_EDP_CHANGE_CAPS_MODE_CNF = 0x3739, APPI_EDP_CHANGE_CAPS_MODE_ERR = 0x373A,
                                 APPI_EDP_STOP_ALPHANUM_TIMEOUT_REQ = 0x3740,
                                 APPI_EDP_STOP_ALPHANUM_TIMEOUT_CNF = 0x3741, APPI_EDP_KEY_INFO_IND = 0x3753,
                                 APPI_EDP_KEY_PRESSED_IND = 0x375B, APPI_EDP_KEY_RELEASED_IND = 0x3763,
                                 APPI_EDP_CHANGE_KBD_CONFIG_REQ = 0x3768, APPI_EDP_ACTIVATION_EXT_CNF = 0x3781,
                                 APPI_EDP_ACTIVATION_EXT_IND = 0x3783, APPI_EDP_T9_ENTERMENU_RSP = 0x3794;
// The manual test tool's access-level indication (from process 61): the level in the first body octet.
inline constexpr t_OperationType TATMAN_ACCESS_LEVEL_IND = 0x3D03;
// The process's timers (operation types delivered on expiry).
inline constexpr t_OperationType EDP_ALPHANUM_TIMEOUT = 0x37FF, MG4_PACKED_TIMER = 0x37FE;
inline constexpr u32 EDP_ALPHANUM_TICKS = 109;  // about one second

// Digit values inside the editor process (beside 1-9 and 10 for the key 0).
inline constexpr u8 EDP_DIGIT_STAR = 11, EDP_DIGIT_HASH = 12;
// Press types.
inline constexpr u8 EDP_SHORT_PRESS = 0, EDP_LONG_PRESS = 1, EDP_REPEAT_PRESS = 2;
// Impact of a forwarded key info (octet 15 of APPI_EDP_KEY_INFO_IND).
inline constexpr u8 EDP_NOT_PROCESSED = 0, EDP_NOT_EDITOR_KEY = 1;
// Status of an editor.
inline constexpr u8 EDP_NORMAL = 0, EDP_EMPTY = 1, EDP_FULL = 2, EDP_START_OF_VALIDATION = 3, EDP_END_OF_VALIDATION = 4;
// The editor types, the editor states (the state values of APPI_EDP_CHANGE_EDITOR_STATE_REQ) and
// the v_EditorID values of APPI_EDP_END_EDITOR_REQ beyond the slots are in edptypes.h, shared with
// the look.

// One editor slot.
typedef struct st_edp_EditorDef {
  u8 v_EditorType;  // EDP_NOT_EDIT: free
  u8 v_MaskType;
  u16 v_MaxLength;
  u16 v_MinLength;  // 0xFFFF: none
  u8 v_LeftEvt, v_RightEvt, v_LowerCaseEvt, v_UpperCaseEvt;
  u8 v_PinID;
  u8 v_ConvType;
  u16 v_CursorPosition;
  char* p_EditResult;  // the text, NUL-terminated (3 x max + 9 octets, 80 more for passwords)
  char* p_EchoStr;     // the engines' second text (phone editors: the text as echoed)
  u8* p_CnfChar;
  u8 v_LowerOrUpperInd, v_KeyLineInd, v_CharInd;
  u8 v_EditorState;  // EDP_EDITOR_SUSPENDED, EDP_EDITOR_ACTIF
  u8 v_LengthOfInputString;
  u8 v_WordLength;
  u8 v_WaitAllowed, v_Subaddress, v_IntAllowed, v_WildAllowed, v_IncLengthWhenInt;
  u8 v_AlphaNumTimeout;  // 1 while a multi-tap character is pending
  u8 v_TypeOfPress;      // of the last key
  u16 v_TextSize;        // octets of p_EditResult
  u16 t9State, t9InputState, LastKey;
  s16 nbRemain;
  u16* p_BackupStr;
  u16 v_BackupLength, v_BackupCurPos;
  struct T9FieldInfo_s* t9FieldInfo;         // letter editors (types 18-24): the engine's field
  struct GeneralPhoneState_s* t9PhoneState;  // and the input modules' state
} t_edp_EditorDef;

// ---- The editor-type table: where the editing engines plug in ----------------------------
// What an engine's key operation did: the key was refused (it goes on to the look with impact
// EDP_NOT_PROCESSED), the text changed (the process echoes), the key is not for the editor (it
// goes on with impact EDP_NOT_EDITOR_KEY), or the engine sent what was due itself (nothing more).
inline constexpr u8 EDP_OP_REFUSED = 0, EDP_OP_CHANGED = 1, EDP_OP_NOT_EDITOR = 2, EDP_OP_DONE = 3;
// Modes of the clear operation.
inline constexpr u8 EDP_CLEAR_ONE = 0, EDP_CLEAR_ALL = 1, EDP_CLEAR_RESET = 2;
typedef void (*t_edp_InitFunc)(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor);
typedef u8 (*t_edp_AddDigitFunc)(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor, u8 vp_Digit, u8 vp_Press);
typedef u8 (*t_edp_ClearFunc)(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor, u8 vp_Mode);
typedef u8 (*t_edp_MoveFunc)(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor, u8 vp_Press);

// Flags of a row (bits from the top).
inline constexpr u32 EDP_STAR_ALLOWED = 1u << 31, EDP_HASH_ALLOWED = 1u << 30, EDP_SPEED_MOVE_ALLOWED = 1u << 29,
                     EDP_CANCEL_PART_ALLOWED = 1u << 28, EDP_CLEAR_ACTION = 1u << 27, EDP_DIGIT_AUTO_REPEAT = 1u << 26,
                     EDP_CHECK_GSM_STRING = 1u << 25, EDP_CHECK_GSM_DEBUG_STRING = 1u << 24, EDP_STATUS_CALC = 1u << 23,
                     EDP_KEY_RELEASE = 1u << 22, EDP_WAIT_PAUSE = 1u << 21, EDP_INTERNATIONAL_IN_STR = 1u << 20,
                     EDP_ONLY_ONE_POINT = 1u << 19;
typedef struct st_edp_AllowedKeys {
  u32 v_Flags;
  t_edp_InitFunc p_PtrInitFunc;
  t_edp_AddDigitFunc p_PtrAddDigitFunc;
  t_edp_ClearFunc p_PtrClearFunc;  // null: the type has no clear
  t_edp_MoveFunc p_PtrMoveLeft, p_PtrMoveRight;
} t_edp_AllowedKeys;
// One row per editor type (the flag word and the five operations of its engine).
extern const t_edp_AllowedKeys ar_edp_EditorSpecif[EDP_NOT_EDIT];

// The status of a slot: empty, full, below or at least the minimum length (by the text), or by
// the cursor for the types that follow it (date, time, frequency), or the IP address rules.
u8 edp1_102SearchStatus(const t_edp_EditorDef* pp_Editor);

// ---- What the engines give the look and the organiser ------------------------------------------
// The calculator's state for the look's display: 0 right after an operator, 1 the operator last
// inserted (0-6 of "+-*/%()"), 2 right after a decimal point; another kind comes back unchanged.
inline constexpr u8 EDP_CALCULATOR_FOPERATOR = 0, EDP_CALCULATOR_CUROPERATOR = 1, EDP_CALCULATOR_FPOINT = 2;
u8 edp1_GetCurCalculatorState(u8 vp_Kind);
// The conversion's unit kind and focused field, set by the organiser.
inline constexpr u8 EDP_CURRENCY = 0, EDP_LENGTH = 1, EDP_WEIGHT = 2, EDP_VOLUME = 3, EDP_AREA = 4, EDP_TEMPERATURE = 5;
inline constexpr u8 EDP_CONVERSION_FOCUS_EDITOR = 0, EDP_CONVERSION_FOCUS_SPIN1 = 1, EDP_CONVERSION_FOCUS_SPIN2 = 2;
void edp1_SetCurConversionType(u8 vp_Type);
void edp1_SetCurConversionFocus(u8 vp_Focus);

// ---- Codes recognised in dialling editors -------------------------------------------------------
inline constexpr t_OperationType APPI_EDP_ACTIVATION_DBG_STR_IND = 0x3773, APPI_EDP_DBG_STR_ERR = 0x377A,
                                 APPI_EDP_ACTIVATION_INT_IND = 0x378B;
// Actions of APPI_EDP_ACTIVATION_INT_IND beside the password procedures.
inline constexpr u8 EDP_DIRECT_PHONEBOOK_ACCESS = 78, EDP_ERROR_STACK = 80, EDP_AUTO_PASSWORD_VALID = 81,
                    EDP_SUBLCD_CONTRAST = 89, EDP_LCD_CONTRAST = 90, EDP_FM_RADIO_SEEKTH = 91, EDP_LOOPBACK_TEST = 92,
                    EDP_GPRS_TOOL = 93, EDP_INTERNAL_MENU = 94, EDP_DISPLAY_IMEI = 95, EDP_DISPLAY_SW = 96,
                    EDP_DISPLAY_SW_DEV = 97, EDP_DISPLAY_HW = 98, EDP_CALL_END_HIST = 213, EDP_WAP_USER_AGENT = 223;
// Causes of APPI_EDP_DBG_STR_ERR.
inline constexpr u8 EDP_DBG_INV_NBR_OF_DIGITS = 0, EDP_DBG_INV_ACC_LEV = 1, EDP_DBG_NO_CAUSE = 2;
// Results kept for the applications: the last password string typed (0 correct, 1 a code shorter
// than 4 digits, 2 a PUK shorter than 8 digits, 3 the two new codes differ); a recognised test
// code opens the debug screen; the code of a password editor (at most 8 characters); PIN1's status
// as the access application knows it (3: the PUK1 string is not sent).
extern u8 gv_GsmStringError, gv_tat_debug_screen, gv_Pin1Status;
extern char input_pwd[9];

// ---- Direct calls from the look (same task) ------------------------------------------------
// The cursor of the editor opened last; 0 when none is open.
u16 edp0_GetCursorPos();
void edp0_SetCursorPos(u16 vp_Pos, u16 vp_T9Pos);
// The current editor's text; null when none is open.
const char* edp1_200GetEditedResult();

// ---- Service procedures ----------------------------------------------------------------------
// Procedure codes of APPI_EDP_ACTIVATION_EXT_IND (octet 12).
enum : u8 {
  EDP_VERIFY_PASSWD = 0,
  EDP_VERIFY_PIN1 = 1,
  EDP_VERIFY_PIN2 = 2,
  EDP_ENABLE_PIN1 = 3,
  EDP_DISABLE_PIN1 = 4,
  EDP_UNBLOCK_PUK_1 = 11,
  EDP_UNBLOCK_PUK_2 = 12,
  EDP_CHANGE_PIN_1 = 13,
  EDP_CHANGE_PIN_2 = 14,
  EDP_SEND_SS_PASSWORD = 20,
  EDP_REGISTER_BARRING_CODE = 21,
  EDP_SAVE_OLD = 22,
  EDP_SAVE_NEW1 = 23,
  EDP_SAVE_NEW2 = 24,
  EDP_ABORT_PIN = 25,
  EDP_BAOC_ALL = 26,
  EDP_BAOC_VOICE = 27,
  EDP_CANCEL_BAOC_ALL = 41,
  EDP_CANCEL_BAR_ALL = 76,
  EDP_CANCEL_BAR_ALL_LINE2 = 77,
  EDP_MAX_ACTION = 224,
};
// 1 when the two new codes of the last entry differ (read by the access application).
extern bool gv_PinMismatch;

// The manual test tool's command table, read by the editor process to recognise test codes
// typed in the idle editor: the code's text, its length (0 ends the table), the lowest access
// level that may use it and the digits of up to three parameters. Defined here, written by the
// manual test tool (its stand-in leaves it empty: the first row ends the table).
inline constexpr u16 MAT_MAN_FUNC_ROWS = 256;
typedef struct st_MAT_ManFunc {
  char a_Command[24];
  u8 v_CommandLength;
  u8 v_AccessRestrictions;
  u8 v_ParameterLength[3];
} t_MAT_ManFunc;
extern t_MAT_ManFunc a_MAT_ManFunc[MAT_MAN_FUNC_ROWS];

// Error codes (all non-blocking: any process may send the requests). A request naming a slot out
// of range or free (low octet: the slot), by request: end, state change, priority change, reset;
// an access level from another process than the manual test tool (low octet: the sender).
inline constexpr u32 EDP_ERR_END_SLOT = 0x67000400, EDP_ERR_STATE_SLOT = 0x67000200, EDP_ERR_PRIORITY_SLOT = 0x67000800,
                     EDP_ERR_RESET_SLOT = 0x67000B00, EDP_ERR_ACCESS_LEVEL = 0x67000D00;
