// The root machine of the user interface: what an unsolicited event opens in
// each root state (the event tables, the idle key map, the key-lock variants,
// the folder rules) and which chain draws the idle screen.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"
#include "rtkgener.h"

typedef struct st_ind {
  t_OperationType v_OperationType;  // 0 ends a table
  const t_mcc* p_MccSequence;       // null: the event is taken without opening a screen
} t_ind;

extern const t_ind ga_ind_init[], ga_ind_wait[], ga_ind_operational[], ga_ind_operational_no_disp[], ga_ind_failure[],
    ga_ind_wap_disp[], ga_ind_wap_no_disp[], ga_cnf_mmi[], ga_err_mmi[], ga_cnf_wap[], ga_err_wap[];

// The first row of the table for the operation type; null when none.
const t_ind* lk1_FindInd(const t_ind* pp_Table, t_OperationType vp_Op);

// Handles s_mes in the current root state.
void lk1_3root_fsm();
// Starts the chain that draws the screen of the current root state.
void lk1_4idle_screen();

// The error message last handed to an error chain (states 1 to 4).
extern void* gv_ErrParamPointer;
// The key-lock return mark (bits 0 to 2: the key lock comes back on the idle
// screen) and the manual key-lock mark.
extern u8 gv_KeylockReturn, gv_KeylockManual;
// The idle marks: the idle check and the sleep state.
extern u8 gv_IdleCheck, gv_SleepState;
// Set while a PC loading runs (the AT parser's synchronisation).
extern u8 gv_PcLoading;
// The power-key check mark: at its resting value (set again whenever the idle screen is drawn) a
// key the request wait drops is answered with the error tone; at another value it is dropped quietly.
inline constexpr u8 LK_POWER_KEY_CHECK_REST = 255;
extern u8 gv_PowerKeyCheck;

// Bits of the look's flag words the root machine reads.
inline constexpr u32 FL_MISSED_CALL = 1u << 16, FL_NEW_SMS = 1u << 30, FL_CB_NEW = 1u << 5, FL_CB_IDLE = 1u << 21,
                     FL_TEST_MENU = 1u << 25, FL_AUTOREDIAL = 1u << 28, FL_CLASS0_SMS = 1u << 22,
                     FL_WAP_ACTIVATED = 1u << 15;
inline constexpr u32 FL2_MAT_REFRESH = 1u << 0, FL2_SCAN_NETWORK = 1u << 1, FL2_SIM_FULL = 1u << 2,
                     FL2_SMS_FULL = 1u << 3, FL2_VOICE_MAIL = 1u << 4, FL2_OPERATOR_TOGGLE = 1u << 5,
                     FL2_WAP_PUSH = 1u << 6;
