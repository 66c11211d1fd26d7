// Key handler HKBD (process 31, task 11): maps physical key codes to logical
// key events, measures short and long presses, produces auto-repeat, keeps
// keys from the editor process while the display light is off or the
// receivers are congested, and sends the MOBI_HKBD_* indications.
#pragma once

#include <cstdint>

#include "basictypes.h"
#include "hfd2pro.h"
#include "hkbdif.h"   // process number and used codes
#include "hkbnavi.h"  // the image navigation mark the messaging application sets
#include "rtkgener.h"

inline constexpr u8 HKB_TASK = 11;

// ---- Logical key events (v_KeyInfo) ---------------------------------------------
enum : u8 {
  KBD_NO_KEY = 0,
  KBD_CANCEL = 1,
  KBD_CLEAR = 2,
  KBD_DIGIT = 3,
  KBD_UP = 4,
  KBD_DOWN = 5,
  KBD_LEFT = 6,
  KBD_RIGHT = 7,
  KBD_SEND = 8,
  KBD_END = 9,
  KBD_MENU = 10,
  KBD_STAR = 11,
  KBD_HASH = 12,
  KBD_OK = 13,
  KBD_SOFTKEY1 = 14,
  KBD_SOFTKEY2 = 15,
  KBD_VOLUP = 16,
  KBD_EAR = 17,
  KBD_INT = 18,
  KBD_VOLDOWN = 19,
  KBD_CAMERA = 20,
  KBD_EXTRA = 21,
};
inline constexpr u8 HKBD_NB_KEY_MODES = 24;

// Types of press.
inline constexpr u8 HKBD_SHORT_TYPE_INDEX = 0, HKBD_LONG_TYPE_INDEX = 1, HKBD_REPEAT_TYPE_INDEX = 2,
                    HKBD_RELEASE_TYPE_INDEX = 3;
// Reporting modes (a_hkbd_KeyMode).
inline constexpr u8 HKBD_MODE_SHORT_LONG = 0, HKBD_MODE_WITH_RELEASE = 1, HKBD_MODE_REPEAT = 2,
                    HKBD_MODE_AT_RELEASE = 3, HKBD_MODE_SILENT = 4, HKBD_NB_MODES = 5;

// ---- Messages --------------------------------------------------------------------------
inline constexpr u16 MOBI_HKBD_CONFIG_REQ = 0x1F01;
inline constexpr u16 MOBI_HKBD_KEY_PRESSED_IND = 0x1F02;
inline constexpr u16 MOBI_HKBD_KEY_INFO_IND = 0x1F03;
inline constexpr u16 MOBI_HKBD_KEY_RELEASED_IND = 0x1F04;
inline constexpr u16 MOBI_HKBD_FOLDER_OPEN_DETECTION_IND = 0x1F08;
inline constexpr u16 MOBI_HKBD_NO_MEANING_KEY_IND = 0x1F09;
inline constexpr u16 MOBI_HKBD_KEY_PRESSED_TO_ATP_IND = 0x1F0A;
// Timers.
inline constexpr u16 HKBD_TIM_LONG = 0x1F05;
inline constexpr u16 HKBD_TIM_EAR_PRESS = 0x1F06;
inline constexpr u16 HKBD_TIM_EAR_RELEASE = 0x1F07;
// Long-press timing in kernel ticks (two TDMA frames each).
inline constexpr u32 HKBD_LONG_TICKS = 103, HKBD_LONG_EAR_TICKS = 87, HKBD_REPEAT_FIRST_TICKS = 38,
                     HKBD_REPEAT_TICKS = 22;

typedef struct st_hkbd_ConfigReq {
  u8 v_KeyMode;
  u8 v_Length;
  u8 v_KeyInfo[HKBD_NB_KEY_MODES];  // v_Length events
} t_hkbd_ConfigReq;
typedef struct st_hkbd_KeyPressedInd {
  u8 v_KeyInfo;
  u8 v_DigitValue;
} t_hkbd_KeyPressedInd;
typedef struct st_hkbd_KeyInfoInd {
  u8 v_KeyInfo;
  u8 v_TypeOfPress;
  u8 v_DigitValue;
} t_hkbd_KeyInfoInd;
typedef struct st_hkbd_KeyReleasedInd {
  u8 v_KeyInfo;
  u8 v_DigitValue;
} t_hkbd_KeyReleasedInd;
typedef struct st_hkbd_KeyPressedToATPInd {
  u8 v_KeyInfo;
  u8 v_DigitValue;
  u8 v_TypeOfPress;
} t_hkbd_KeyPressedToATPInd;

typedef struct st_hkbd_EdpKeyDef {
  u8 v_LogicalEvent;
  u8 v_DigitValue;
} t_hkbd_EdpKeyDef;
typedef struct st_hkbd_CurrentKeyState {
  u8 v_PhyCodeReceived;
  u8 v_PhyCodeUsed;
  t_hkbd_EdpKeyDef s_hkbd_EdpKey;
} t_hkbd_CurrentKeyState;

// ---- Error codes -----------------------------------------------------------------------
inline constexpr u32 HKBD_ERR_LONG_IN_IDLE = 0x43010003;
inline constexpr u32 HKBD_ERR_UNKNOWN_CODE = 0x43010005;
inline constexpr u32 HKBD_ERR_CONFIG_EVENT = 0x43010006;
inline constexpr u32 HKBD_ERR_CONFIG_MODE = 0x43010007;

// ---- What the keypad asks of the user-interface engine ------------------------------------------
// The engine above the driver registers its answers at its start. With nothing registered (or an
// entry left null) no menu is idle and the alarm display is not up: a press with the main light
// off then reaches the editor process only in a call or with the folder closed.
typedef struct st_hkb_LookQueries {
  bool (*p_IdleMenu)();        // true while no menu is open
  bool (*p_AlarmOrTimeout)();  // true while the engine waits in its alarm display state
} t_hkb_LookQueries;
// Registers the engine's record (kept, not copied; nullptr takes it back).
void hkb_SetLookQueries(const t_hkb_LookQueries* sp_Queries);

// ---- Tables and state --------------------------------------------------------------------
extern const u8 a_hkbd_phy_to_edp_tab1[HKBD_MAX_KEY_USED_NBER];
extern const u8 a_hkbd_type_dep_tab2[2];
extern const u8 a_hkbd_ProcessToScan[3];
extern const u8 a_hkbd_MaxMailbox[3];
extern const t_OperationDescriptor a_hkbd_Idle[];
extern const t_OperationDescriptor a_hkbd_Short[];
extern const t_OperationDescriptor a_hkbd_Long[];

extern t_hkbd_CurrentKeyState s_hkbd_CurrentKey;
extern u8 a_hkbd_KeyMode[HKBD_NB_KEY_MODES];
extern u8 v_hkb_Mailbox[3];
extern u8 v_hkbd_PrevKeyMode;
extern u8 v_hkbd_Delivered;
extern u32 v_hkbd_EarDebounce;
extern u8 v_hdkb_u8Flags;  // bit 0: radio resource management wants copies of key presses
extern u8 gv_IsKeyTraceOK, gv_IsKeyTraceOnOff;
extern u32 v_hkbd_CongestionDrops;  // presses dropped because a receiver was congested

void hkbd0_1Initialization();
void hkbd1_11SendFlipIndToAPPLI();
// 1 when the next switch to the loudspeaker skips its volume ramp once (the audio path manager clears it).
extern u8 FlipLoudspkToggle;
void hkbd1_15SendAutoAnswer();
void hkbd1_16EarSW_Interrupt();
void hkbd1_16SendMsgToApplication(u8 vp_Event, u8 vp_Digit, u8 vp_Type);

// State-table handlers.
t_RtkState hkbd1_0StartKeyFrame(t_RtkObject* pp_Obj);
t_RtkState hkbd1_1RejectEvent(t_RtkObject* pp_Obj);
t_RtkState hkbd1_2UpdateMode(t_RtkObject* pp_Obj);
t_RtkState hkbd1_3ReleaseLost(t_RtkObject* pp_Obj);
t_RtkState hkbd1_4LongDetected(t_RtkObject* pp_Obj);
t_RtkState hkbd1_5ShortDetected(t_RtkObject* pp_Obj);
t_RtkState hkbd1_6LongRunning(t_RtkObject* pp_Obj);
t_RtkState hkbd1_7EndOfLong(t_RtkObject* pp_Obj);
t_RtkState hkbd1_17EarSWPressDelayTime(t_RtkObject* pp_Obj);
t_RtkState hkbd1_18EarSWReleaseDelayTime(t_RtkObject* pp_Obj);
