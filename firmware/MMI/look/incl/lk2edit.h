// What the control opcodes and the text drawing use of the editing side of the look.
#pragma once

#include "basictypes.h"
#include "edplook.h"
#include "kre1text.h"
#include "lk1look.h"

// The keypad configuration of the current screen.
void lk2_set_keyboard(u8 vp_Config);
// Keypad configurations a screen asks for (KbdConfigType_t); the last one asked for.
enum : u8 {
  KBD_NONE = 0,
  KBD_NORMAL = 1,
  KBD_NORMAL_MENU = 2,
  KBD_MAIN_MENU = 3,
  KBD_GETKEY_INCALL = 4,
  KBD_GETKEY_ACCEPT_REJECT = 5,
  KBD_INPUT = 6,
  KBD_PB_SEARCH = 7,
  KBD_DSP_TEXT = 8,
  KBD_MG4_VIEW = 9,
  KBD_LR_REPEAT = 10,
  KBD_CALENDAR = 11,
  KBD_FM_MAIN_TUNING = 12,
};
extern u8 gv_KbdConfig;
// 1 when the running wait takes long presses too.
extern u8 gv_accept_long_key;
// The one-character text of a digit value (1-9, 10 '0', 11 '*', 12 '#', 13 'p',
// 14 'w', 15 '+', 16 '?'; other values ""), in a buffer the next call overwrites.
char* lk2_40DigitToString(u8 vp_Digit);
// In a call: ends the DTMF tone of a digit that waits in the scratch pad (the call module's
// stop operation of that digit); false.
bool lk2_ChaeckStartDTMF();
// Whether the idle dialler's digit key event belongs to a DTMF tone of the machine's wait: always in
// the in-call key waits (the accept/reject wait only while a speech call waits), in an in-call
// scratch-pad editor on a press unless the text is full (the digit is then pending), on a release
// only for a pending digit.
bool lk2_102IsCurrentState_EDIT_X_S(const t_me* pp_Me, u8 vp_Pressed);

// Editor kinds (t_EditorTypeIndex).
enum : u8 {
  ED_PWD_PIN1 = 0,
  ED_PWD_PIN2 = 1,
  ED_PWD_PUK1 = 2,
  ED_PWD_PUK2 = 3,
  ED_PHONE_LOCK = 9,
  ED_SS_PWD = 11,
  ED_DIAL_PREP = 12,
  ED_SCRATCHPAD_1 = 13,
  ED_SS_INCALL = 14,
  ED_DATE = 18,
  ED_MANUAL_TIME = 19,
  ED_TEXT_SMS = 20,
  ED_T9 = 22,
  ED_PBNAME = 23,
  ED_PBSEARCH = 24,
  ED_ADDWORD = 27,
  ED_PHONE_NUMBER = 28,
  ED_SMS_PHONE_NUMBER = 31,
  ED_CALL_PHONE_NUMBER = 34,
  ED_STK_NUMBER = 37,
  ED_STK_PASSWORD = 38,
  ED_STK_ALPHANUM = 39,
  ED_STK_ALPHANUM2 = 40,
  ED_NEWMEMO = 44,
  ED_CALCULATOR = 45,
  ED_CONVERSION = 46,
  ED_URL = 48,
  ED_USER_PASSWORD = 54,
  ED_MG4 = 55,
  ED_USSD_INPUT = 56,
  ED_ORGANIZER_TIMER = 57,
  ED_FREQ = 63,
  ED_TRACKER_SENDER = 66,
  ED_NB_KINDS = 67,
};
// Display format of an editor kind (high nibble of its format code): the dialled number.
inline constexpr u8 ED_FORMAT_DIAL = 1;
// Mask types (low nibble of the format code) the input box shows differently.
inline constexpr u8 ED_MASK_PASSWORD = 10, ED_MASK_PHONE = 11;
// A size that is read from an integer slot of the edit buffer when the editor opens.
inline constexpr u16 ED_INTEGER1 = 0xFFF1, ED_INTEGER2 = 0xFFF2, ED_INTEGER3 = 0xFFF3, ED_NO_MIN = 0xFFFF;
// The constant description of an editor kind.
typedef struct st_editor_spec {
  u8 v_EditorType;  // the editor process's editor type
  u16 v_MaxSize, v_MinSize;
  u8 v_Format;  // the mask type; its high nibble the display format
  u8 v_ConvType;
  u8 v_LeftEvt, v_RightEvt;
  u8 v_PinID;
} t_editor_spec;
// The input-box layout of an editor kind.
typedef struct st_editor_ext_info {
  t_Position_t ClearPos, TotalPos;
  u8 FrameStyle, ScrollType, CursorType;
  t_kdxTextStyle_t TextStyle;
} t_editor_ext_info;
// The constant rows by kind (null: a kind this handset has no editor for).
extern const t_editor_spec* const ga_EditorSpecTable[ED_NB_KINDS];
// The layouts in use by kind (null: no editor); writable: the SIM toolkit resizes its input boxes.
extern t_editor_ext_info* const ga_EditorExtInfoTable[ED_NB_KINDS];

// Cursor styles, states and operations.
enum : u8 {
  KDX_CURSORSTYLE_NONE = 0,
  KDX_CURSORSTYLE_BAR = 1,
  KDX_CURSORSTYLE_CHAR = 2,
  KDX_CURSORSTYLE_WORD = 3,
  KDX_CURSORSTYLE_REVERSE = 4,
  KDX_CURSORSTYLE_UNDERLINE = 5,
};
enum : u8 { KDX_CURSORSTATE_OFF = 0, KDX_CURSORSTATE_SHOW = 1, KDX_CURSORSTATE_HIDE = 2, KDX_CURSORSTATE_CHANGE = 3 };
enum : u8 { KDX_CURSOROP_SHOW = 0, KDX_CURSOROP_HIDE = 1 };
typedef struct st_kdxCursor {
  t_Position_t area;       // the cursor's rectangle
  t_Position_t startarea;  // start of the highlighted word
  u8 style, state, Op;
  u16 index;  // bytes of the displayed text before the cursor; 255 hides it after a vertical move
  u16 wordlength;
} kdxCursor_t;
// Redraw marks of the input box.
enum : u8 {
  INPUTBOX_TEXT_OBJ = 0,
  INPUTBOX_CURSOR_OBJ = 1,
  INPUTBOX_SCROLLBAR_OBJ = 2,
  INPUTBOX_FRAME_OBJ = 3,
  NB_INPUTBOX_OBJ = 4
};
// The input box of the open editor.
typedef struct st_InputBox {
  u8 stObj[NB_INPUTBOX_OBJ];
  u8 WordLength;
  u8 T9Mode;      // 0 letters, 1 letters only, 2 predictive, 3 numbers, 4 symbols, 5 other
  u8 fShift;      // 0 none, 1 shift, 2 caps lock
  u8 CursorType;  // 0xFF: the kind's
  u8 FrameStyle;
  u16 T9State;
  t_Position_t ClearPos, TotalPos, TextPos, ScrollbarPos;
  t_kdxTextStyle_t TextStyle;
  kdxText_t DspData;
  kdxCursor_t cursor;
  kdxScrollbar_t Scrollbar;
  bool pb_search;     // set whenever the text was drawn
  u16 Pb_search_len;  // characters typed in the phone-book search while its text is under 5 bytes
} InputBox_t;
inline constexpr u16 ED_TEXT_SIZE = 492;
// The look's editor record: the kind in use (its description null while no editor is open) and its box.
typedef struct st_editor {
  u8 v_Editor;
  u8 v_EditorId;
  u8 v_EditorMode;  // the kind's editor type
  u8 v_EditorState;
  u16 v_MinSize, v_MaxSize;
  u16 v_InputLength;  // bytes of the edited text
  s16 v_nbRemain;
  u8 v_Started;  // 1 while the editor is started
  u8 v_EdMode;
  char v_EditedString[ED_TEXT_SIZE];
  const t_editor_spec* p_EditorSpec;
  t_editor_ext_info v_ExtInfo;
  InputBox_t s_InputBox;
  t_Softkey s_Softkey;
  // The multi-entry open: copies (pool blocks) of the edit-buffer entries behind the first, put back
  // behind the editor's text when it confirms, released with the editor at the latest.
  char* v_Restore_str[5];
  u8 v_Restore_Num;
} t_editor;
extern t_editor gs_Editor;
// Phone-book search by initials switched on (1). The input mode item (2 symbols), gv_CurT9Mode,
// is the editor process's (edp.h).
extern u8 gv_Searchbyinitials;
// Set while the second typed initial has still to be drawn in the second initials box.
extern u8 gv_InitialSecondBox;
inline constexpr u8 LK_T9MODE_SYMBOLS = 2;
// Whether the initials display of the phone-book search applies: check 0 three
// initials typed, 1 fewer than three, 2 two, 3 search by initials on, 4 at most
// one, 5 one, 6 none; other checks never.
u8 lk_Check_Search_by_initial_On(s32 vp_Check);
// True while the editor process types Thai text (its predictive-text module THAI_T9_MODULE)
// other than in input mode 3: the writing style offers no italic then.
bool lk2_ThaiTextInput();
// The name of the event's operation for the traces: looked up in the tables of the indications,
// confirmations and errors the look names, in that order; null for a timer or an operation none holds.
const char* lk2_35GetMsgDebugString(const t_mes* pp_Mes);
// The name of a script state (an opcode of the interpreter's table) for the traces; null past it.
const char* lk2_100TraceState(u8 vp_State);
// The number of characters of a UTF-8 text (its UCS-2 units; a null text has none).
u16 lk_Search_by_Initial_strlen(const char* pp_Text);
// 1 while an editor is started.
u8 lk_GetInputStartState();
// The current editor's display format (high nibble of its mask type); 0 without an editor.
u8 lk2_EditorDisplayFormat();

// No editor open, no keypad configuration asked for yet (the look's start).
void lk2_InitEditing();

// ---- Opening and stopping editors -------------------------------------------------------------
// The rows above the soft-key band that a SIM-toolkit input shares between its prompt and its box.
inline constexpr u16 LK_INPUT_AREA_BOTTOM = 111;
// The SIM toolkit's input of a kind: its box takes the given height at the bottom of those rows
// (both rectangles of the kind's layout), the toolkit prompt's display text (layout 9) the rest.
void lk2_ChangeEditWindowHeight(u8 vp_Kind, u16 vp_Height);
// The kind's row and layout into the record.
void lk2_PutEditorParam(t_editor* sp_Editor);
// Asks the editor process for an editor of the kind with the edit buffer's current text; 0 for a
// kind without a row (nothing sent).
u8 lk2_20_init_editor(u8 vp_Kind, u8 vp_Mode);
// Stops the current editor if it has started (a pending DTMF digit of the scratch pad goes first).
void lk2_21_stop_editor();
// The multi-entry open's kept copies: released; or put back into the edit buffer behind the text
// (the first entry), the buffer then at its first entry, and released.
void lk2_ReleaseRestoreStrings();
void lk2_PutBackRestoreStrings(const char* pp_Text);
void lk2_send_stop_editor(u8 vp_Id);
void lk_stop_all_editor();
// Forgets the look's editor: box and symbol input gone, password text wiped.
void lk_destroy_editor();
void lk2_23_ed_change_state(u8 vp_Id, u8 vp_State);
// The organiser and messaging applications leave their editors: the message (memo) editor kept
// aside is closed; a stored screen that holds it is thrown away. Nothing without a started one.
void lk_DestroyMG4Editor();
void lk_DestroyNewMemoEditor();
// The no-call context that holds the kept message editor (0: none).
u8 lk_GetTypeMg4Context();
void lk2_20_t9menu_rsp(u8 vp_Menu, u8 vp_Select);
void lk_SetInputState(u8 vp_State);
u8 lk_GetInputState();
u8 lk_GetInpuFormat();
u8 lk_GetEditorTypeIndex();
u8 lk_Count_Inputed_Str_len();

// Digits typed on the idle screen while the dialler opens, and their count; the last text of the
// phone-book search; the predictive-text window of MCC_T9PARAM; a DTMF digit of the scratch pad.
inline constexpr u16 LK_EDIT_STRING_SIZE = ED_TEXT_SIZE;
extern char EditString[LK_EDIT_STRING_SIZE];
extern u8 SavedPhoneNumLnegth;
extern char v_EditSaving[21];
typedef struct st_T9 {
  s16 xpos, ypos, width, height;
  u16 maxlength, type;
} t_T9;
extern t_T9 T9pos;
extern u8 IsStartDTMF, DigitType;
