// The stages of one dispatch of the look and the screen contexts, as the
// dispatcher and the control opcodes reach them. Each slot of gs_lk_Stages
// holds the part of the engine that does that stage; the engine's start fills
// them with what is built so far (lk1_InitStages): the event parsers of the
// restore procedures, the stored-message queue and the context stacks are,
// the parts built later install themselves there.
#pragma once

#include "basictypes.h"
#include "kre_text.h"
#include "lk1look.h"

typedef struct st_lk_Stages {
  // Routing stage: 1 = the event was consumed, any other value = go on.
  u8 (*p_Rout)();
  // Event parsers of the current screen's restore procedures: non-zero = handled.
  u16 (*p_EventParser)(t_mes* pp_Mes);
  // Root machine of the user interface (lk1root.h).
  void (*p_Root)();
  // Idle screen redraw.
  void (*p_IdleScreen)();
  // The next stored message that passes the replay filter, copied into
  // pp_Mes; null when none does.
  t_mes* (*p_GetStoredMsg)(u16 vp_Filter, t_mes* pp_Mes);
  // Screen contexts: type 0 the in-call stack, 1 the no-call stack, 2 the
  // stack of the current call state, 3 the current screen; index 0 the newest.
  bool (*p_IsContextStored)(u8 vp_Type);
  void (*p_RestoreContext)(u8 vp_Type, u8 vp_Index);
  void (*p_ClearContext)(u8 vp_Type);
  void (*p_ClearOneContext)(u8 vp_Type, u8 vp_Index);
  void (*p_InitOneContext)(u8 vp_Type);
  u8 (*p_IsStateStored)(u8 vp_Type, u8 vp_State);
  // The screen memory copy of the current machine.
  void (*p_InitRestoreScrMem)();
  void (*p_RegisterRestoreScrMem)();
  // Pushes the current machine as a context of the type (the navigation flag
  // asks a menu screen to keep its menu state).
  void (*p_StoreContext)(u8 vp_Type, u8 vp_Nav);
  // Draws an image or a display text of a restore slot (type, record): the
  // image contexts and display texts fill it; until then nothing is drawn.
  void (*p_ElementDisplay)(u16 vp_Type, void* pp_Record);
} t_lk_Stages;

extern t_lk_Stages gs_lk_Stages;
void lk1_InitStages();
// The engine's own timers of the screen elements (the title slide, the
// indicators' flash, the frame animation): true when s_mes is the expiry of
// one of them, which is then served.
bool lk1_ServeEngineTimer();
// A key that only woke the display (MOBI_HKBD_NO_MEANING_KEY_IND) switches the
// main light on for 10 s, then 5 s dimmed, so that the next presses reach the
// editor process (not after the organiser's automatic power-on while the clock
// is not set): true when s_mes is that key, which is then served.
bool lk1_ServeWakeKey();
// The routing stage over s_mes: 1 consumed, 2 passed on. The current screen
// is set aside and put back untouched, unless a rule lets the scratch machine
// that ran the routed chains take over.
u8 lk1_1rout_fsm();
// The chains the last routing started on its scratch machine, in order (the
// first LK_ROUT_CHAINS of them).
inline constexpr u8 LK_ROUT_CHAINS = 8;
extern const t_mcc* ga_lk_RoutChains[LK_ROUT_CHAINS];
extern u8 gv_lk_RoutChainCount;
// The date and time of the clock's last set-up answer (weekday 0 Sunday),
// from which the idle screen's date and time texts are made.
typedef struct st_lk_ClockNow {
  u16 v_Year;
  u8 v_Month, v_Day, v_Hour, v_Minute, v_Weekday;
  u8 v_Valid;
} t_lk_ClockNow;
extern t_lk_ClockNow gs_lk_ClockNow;
// The idle animation paused while the display light is off: its id, frame
// counter and duration, kept for the key that wakes the display (id 0: none).
typedef struct st_lk_PausedAnimation {
  u8 v_Id;
  u16 v_Frame;
  u16 v_Duration;
} t_lk_PausedAnimation;
extern t_lk_PausedAnimation gs_lk_PausedAnimation;
// A text that swings in its place: the place on the screen, the strip it is
// drawn in (a screen id), how far it moves (0: nothing swings), where it is
// and its direction (+1 or -1).
typedef struct st_lk_Swing {
  t_Position_t s_Pos;
  u8 v_Strip;
  u16 v_Width;
  u16 v_Count;
  s8 v_Dir;
} t_lk_Swing;
// The display text's swing (TIMER_DISP) and the bubble text's (TIMER_DEFAULT).
extern t_lk_Swing gs_lk_DispSwing, gs_lk_BubbleSwing;
// The vibrator test of the test menu: its mark (1 on), its mode (0 next on,
// 1 next off, other: stop) and the on and off times in milliseconds.
extern u8 gv_lk_TestMode, gv_lk_TestModeOn;
extern u16 gv_lk_TestOnMs, gv_lk_TestOffMs;
// Vibration steps of the incoming-call alert and the vibrator test.
void lk_VibTimer();
void lk_TestTimer();
// The no-key time-out (kernel ticks, precision).
inline constexpr u32 LK_NO_KEY_TICKS = 13002, LK_NO_KEY_PRECISION = 131;

inline constexpr u8 LK_CTX_INCALL = 0, LK_CTX_NOCALL = 1, LK_CTX_CALL_STATE = 2, LK_CTX_CURRENT = 3;
inline constexpr u8 LK_ANY_STATE = 225;  // names a context stored in any script state

// The screen contexts, through the stage slots.
void lk6_0StoreContext(u8 vp_Type, u8 vp_Nav);
bool lk6_3IsContextStored(u8 vp_Type);
void lk6_1RestoreContext(u8 vp_Type, u8 vp_Index);
void lk6_2ClearContext(u8 vp_Type);
void lk6_ClearOneContext(u8 vp_Type, u8 vp_Index);
void lk6_InitOneContext(u8 vp_Type);
u8 lk6_IsStateStored(u8 vp_Type, u8 vp_State);
void lk6_InitRestoreScrMem();
void lk6_RegisterRestoreScrMem();

// The handler of every event of the look.
t_RtkState lk1_0dispatch(t_RtkObject* pp_Obj);

// (Re)initialisation of the two machines and the start of a chain.
void lk2_10init_mmi_root_fsm();
void lk2_11init_menu_edit_fsm();
void lk2_12start_menu_edit_fsm(const t_mcc* p_mcc, const char* p_String);
// True when the message answers the request the instruction names.
bool lk_CheckBsrpMsg(const t_mes* pMsg, const t_mcc* pMcc);

// The look's watchdog: on (mark set, hardware watchdog reloaded) and off
// (mark cleared, its timer stopped).
void MMIWatchdogEnable();
void MMIWatchdogDisable();

// The engine's own chain that shows the keypad-locked report.
extern const t_mcc mcc_lk_Popup_keypad_locked[];
// The engine's own key-lock question ("Lock keypad?"): yes locks the keypad.
extern const t_mcc mcc_lk_Popup_keypad_locked_confirm[];
// The key lock's reports of a refused key and of the unlock soft key (during either the star key
// unlocks), and the unlocking itself.
extern const t_mcc mcc_lk_keylocked_Invalid_Key[], mcc_lk_keylocked_valid_Key[], mcc_lk_Popup_keypad_Unlocked[];
