// The user-interface engine's state: the current event (s_mes), the screen-
// script machine (t_me) and the look's global record gs_look with its flag
// words, and the interpreter that runs the machine.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"
#include "lk3ebuf.h"
#include "lk6recs.h"
#include "rtkgener.h"
#include "edp.h"

// ---- The current event -------------------------------------------------------
// Kinds of message (v_MessageType), one bit each.
inline constexpr u8 LK_MSG_CNF = 1, LK_MSG_ERR = 2, LK_MSG_IND = 4, LK_MSG_REQ = 8, LK_MSG_RSP = 16, LK_MSG_RJT = 32;
// The editor process's key report to the engine, APPI_EDP_KEY_INFO_IND of
// edp.h (key at octet 12 of the message, type of press at 13, digit value at 14).

typedef struct st_mes {
  t_TimerID v_TimerID;              // timer identity of an expiry
  t_OperationType v_OperationType;  // of a message (a timer expiry leaves it)
  t_ProcessIdentity s_Transmitter;
  bool v_IsTimer;
  u8 v_MessageType;                           // LK_MSG_*
  u8 v_KeyInfo, v_DigitValue, v_TypeOfPress;  // APPI_EDP_KEY_INFO_IND only
  void* v_Inparam;                            // the received message (null for a timer), handed to the hooks
  const char* p_DebugString;
} t_mes;

extern t_mes s_mes;
extern t_mes* const p_mes;

// Copies a kernel event into s_mes.
void lk2_30SaveMessage(const t_RtkObject* pp_Obj);

// ---- The screen-script machine -----------------------------------------------
inline constexpr u8 LK_CALL_STACK_SIZE = 20, LK_MENU_STACK_SIZE = 20;
inline constexpr u16 LK_REPLAY_ALL = 63;  // v_MsgToBeRestored of an idle machine

struct st_LookList;
typedef struct st_LookList t_LookList;

typedef struct st_call_stack {
  const t_mcc* p_mcc;  // the calling instruction
  bool v_IfCondition;
} t_call_stack;

typedef struct st_MenuStack {
  u8 v_Index;
  u8 v_MenuType;
  u8 a_State[LK_MENU_STACK_SIZE];
  const t_mcc* a_Mcc[LK_MENU_STACK_SIZE];
  t_LookList* a_List[LK_MENU_STACK_SIZE];
  u8 CurrentMenuIndex[LK_MENU_STACK_SIZE];
} t_MenuStack;

// One restore procedure of a screen element (lk6rest.h): the element's record
// and its functions, each of which may be null. Used slots are contiguous from
// slot 0.
typedef struct st_RestoreProc {
  u16 v_RestoreType;  // RESTORE_NONE: free slot
  t_UserData s_RestoreData;
  void (*p_StoreFunc)(void* pp_Data);
  void (*p_RestoreFunc)(void* pp_Data);
  void (*p_DestroyFunc)(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
  u16 (*p_EventParserFunc)(void* pp_Data, u16 vp_Event, t_mes* pp_Mes);
} t_RestoreProc;

typedef struct st_RestoreScrMemProc {
  u8 v_FlagUse;
  u8 v_ScrMemId;
} t_RestoreScrMemProc;

inline constexpr u16 LK_STRING_SIZE = 539;  // eleven text lines of 49 characters

typedef struct st_me {
  const t_mcc* p_mcc;  // current instruction; while waiting, the one that started the wait
  u8 v_State;          // opcode to execute next (0: idle)
  u8 v_IfCondition;
  bool v_InMenu;
  u8 v_CallStackIndex;
  t_LookList* p_List;
  t_MenuStack s_MenuStack;
  t_call_stack a_CallStack[LK_CALL_STACK_SIZE];
  char* p_String;
  char* p_BeginOfString;
  t_InterfaceLookSg s_InterfaceLookSg;  // the edit-buffer record saved with this screen
  u32 v_Flag;
  u16 v_KeyFilter;
  u16 v_MsgToBeRestored;
  u32 v_LongKeyFlag;
  u8 a_String[LK_STRING_SIZE];
  bool v_OpenedWithEditStart;
  u8 v_BSRP;
  u8 v_LastCallIcon, v_ModeLastCallIcon;
  u8 v_TimerId;
  u8 v_AnimationFrame, v_SubAnimationFrame;
  u8 v_ITimerId;
  u8 v_AnimIconFrame;
  u8 v_backUpActSg;
  u8 v_DisableNoActionTimeout;
  u8 v_KbdConfig;
  u8 v_IndicatorMainDisplay, v_IndicatorSubDisplay;
  u8 v_EXT_free;
  u32 v_SaveCtxKey;
  const t_mcc* p_JumpMcc;
  union {
    u32 v_Word;
    void* p_Pointer;
  } s_UserData;
  t_RestoreScrMemProc s_RestoreScrMemProc;
  t_RestoreProc a_RestoreProc[LK_NB_RESTORE_PROC];
} t_me;

// One entry of the opcode table: the handler and the opcode's name.
typedef struct st_mcc_proc {
  u16 (*mcc_func)(t_me* pp_Me);
  const char* mcc_name;
} t_mcc_proc;
extern const t_mcc_proc mcc_proc[NB_MCC_CMD];

// Handler answers.
inline constexpr u16 LK_GO_ON = 0, LK_CONSUMED = 1, LK_PASSED = 2;

// Blocking errors of the interpreter: the scripts are firmware data, so these
// are faults of the program. The opcode error carries the opcode in its low octet.
inline constexpr u32 LK_ERR_BAD_OPCODE = 0x86010200, LK_ERR_CALL_STACK_FULL = 0x86010300,
                     LK_ERR_NULL_CHAIN = 0x86010400, LK_ERR_IF_STACK_FULL = 0x86010B00;

// Runs the running machine on s_mes until a handler stops: 1 consumed, 2 passed.
u8 lk1_2menu_edit_fsm();
// Runs one opcode's handler on a machine once.
u32 lk1_run_mcc(u8 vp_Opcode, t_me* pp_Me);

// ---- The look ----------------------------------------------------------------
enum : u8 {
  MMI_STATE_INIT = 1,
  MMI_STATE_WAIT = 2,
  MMI_STATE_OPERATIONAL = 3,
  MMI_STATE_FAILURE = 4,
  MMI_STATE_WAP = 5,
};

// Bits of v_flag named by the engine.
inline constexpr u32 FL_KEYLOCK = 1u << 0, FL_CALL_ENDED = 1u << 1, FL_INCALL = 1u << 2, FL_SWITCH_OFF = 1u << 8,
                     FL_STK_SESSION_ACTIVE = 1u << 20, FL_AT_CALL = 1u << 23, FL_POWER_ON = 1u << 31;
// Bits of v_flag2 named by the engine.
inline constexpr u32 FL_SMS_OTA_SETTING = 1u << 12, FL_STK_DISPLAY_TEXT_WAIT_STATE = 1u << 14,
                     FL_STK_GET_INPUT_WAIT_STATE = 1u << 15;

typedef struct st_look {
  u8 v_State;  // root state (MMI_STATE_*)
  bool v_InRout;
  bool v_ContextStored;
  bool v_UpdateIdleScreen;
  u32 v_flag;
  u32 v_flag2;
  u32 v_LockFlag;
  t_me s_me;  // the running script machine
  const t_mcc* p_AOCTimerSequence;
  const t_mcc* p_SwitchOffTimerSequence;
  const t_mcc* p_AutoAnswerTimerSequence;
  const t_mcc* p_IdleScreenTimerSequence;
  const t_mcc* p_StkHelpTimerSequence;
  const t_mcc* p_SmsLedTimerSequence;
  const t_mcc* p_AOCHourTimerSequence;
  const t_mcc* p_CallShiftTimerSequence;
  const t_mcc* p_SmsShiftTimerSequence;
  const t_mcc* p_CallDtmfStringTimerSequence;
  const t_mcc* p_CallRetryTimerSequence;
  bool v_UpdateIdleScreenStore;
} t_look;

extern t_look gs_look;

// ---- Look timers ---------------------------------------------------------------
// Timer n of the look has the identity (0x0033 << 16) | (0x3300 + n).
enum t_LookTimerId : u8 {
  TIMER_AOC = 0,
  TIMER_SWITCHOFF = 1,
  TIMER_DISPLAY = 2,
  TIMER_NO_KEY = 3,
  TIMER_AUTO_ANSWER = 4,
  TIMER_IDLE_SCREEN = 5,
  TIMER_STK_HELP = 6,
  TIMER_SMS_LED = 7,
  TIMER_MINUTE = 8,
  TIMER_ANIMATION = 9,
  TIMER_ICON = 10,
  TIMER_DISP = 11,
  TIMER_DMENU = 12,
  TIMER_DEFAULT = 13,
  TIMER_LIST_INDEX_ACTIVE = 18,
  TIMER_DISPLAY_SPN_PLMN = 19,
  TIMER_LIST_TEXT_SLIDING = 20,
  TIMER_LIST_VALUE_SLIDING = 21,
  TIMER_TITLE_SLIDING = 22,
  TIMER_ALARM_OUT = 23,
  TIMER_ALARM_OUT_NOINPUT = 24,
  TIMER_MAGIC4 = 25,
  TIMER_SMS_ALERT = 29,
  TIMER_USER_DELAY = 30,
  TIMER_VIB_MEL_ONCE = 32,
  TIMER_MAGIC4_ANIM = 33,
  TIMER_DISPLAY_CURSOR = 34,
  TIMER_WATCHDOG = 36,
  TIMER_GAME1 = 37,
  TIMER_GAME2 = 38,
  TIMER_GAME3 = 39,
  TIMER_MBOX_ANIM = 40,
  TIMER_CALL_TEXT_SHIFT = 43,
  TIMER_SMS_TEXT_SHIFT = 53,
  TIMER_IDLE = 54,
  TIMER_IDLE_SEARCH = 55,
  TIMER_RTC_INIT_REQ = 56,
  TIMER_TGETKEY_TIMEOUT = 57,
  TIMER_INIT_DELAY = 59,
  TIMER_CALL_DTMF_STRING = 60,
  TIMER_USER_WAIT = 63,
  TIMER_POWER_OFF_KEY = 65,
  TIMER_KEYLOCK_CONFIRM = 66,
  TIMER_KEYLOCK_SOS = 68,
  TIMER_CALL_RETRY = 69,
  TIMER_CB_REDISPLAY = 71,
  TIMER_PC_LOADING = 74,
  TIMER_SOSKEY = 75,
  TIMER_NO_KEY_AMR = 76,
  TIMER_STK_NO_RESP = 77,
  MAX_TIMER = 78,
};
inline constexpr t_TimerID lk_TimerIdentity(u8 vp_Timer) {
  return (static_cast<t_TimerID>(0x0033) << 16) | static_cast<t_TimerID>(0x3300 + vp_Timer);
}
// Starts (or restarts) and stops a look timer in the look's task.
void lk_StartTimer(u8 vp_Timer, u32 vp_Ticks, u32 vp_Precision);
void lk_StartPeriodicTimer(u8 vp_Timer, u32 vp_Ticks, u32 vp_Precision);
// Kernel ticks (two TDMA frames each) of a time in milliseconds, rounded up.
inline constexpr u32 lk_MsToTicks(u32 vp_Ms) { return ((vp_Ms * 1000) / 4615) / 2 + 1; }
void lk_StopTimer(u8 vp_Timer);

// ---- Marks the engine keeps beside gs_look ----------------------------------------
extern u8 gv_idle_inout;        // the idle screen is entered or left
extern u8 gv_InitRestoreCount;  // screens prepared since the last MCC_RESET_INIT_RESTORE
extern u16 Vstate_of_SavedContext;
extern char state_buffer[100];  // the text of the last root-state change
extern u8 gv_MMIWatchdog;       // the look's watchdog is on
extern u8 gv_CbIdleUpdate;      // the cell-broadcast text asks for an idle redraw

typedef struct st_Softkey {
  u8 v_sg;
  u16 v_left;
  u16 v_right;
  u16 v_ext_left;
} t_Softkey;
extern t_Softkey gs_Softkey;
