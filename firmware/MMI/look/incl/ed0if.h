// The idle dialler application (application 9 of the engine): where the
// editor process's key, echo and activation indications are kept for the
// screen scripts, the key conditions every application's scripts test, and
// the screens of the codes the editor process recognises in the dialler.
// Built so far: the stored indications, the conditions on them, the requests and
// their answers, the IMEI screen of action 95 and the idle dialler's chain up to
// the call application's dial request and the phonebook's saving of the number;
// the other hidden screens are not.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "lk1mcc.h"

// The dialler's start function, its five hooks and its answer table (its record k_lk_EdRecord,
// lk1hook.h).
void ed0_0init();
bool ed0_1bs(const t_mcc* pp_Mcc);
bool ed0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc);
void ed0_3ip(void* v_inparam, const t_mcc* pp_Mcc);
bool ed0_4if(void* v_inparam, const t_mcc* pp_Mcc);
void ed0_5task(const t_mcc* pp_Mcc);
extern const t_ce ga_ed_cnf_err_tab[8];
// The dialler's chains the engine starts: the editor process's activation, the dialling
// preparation and the idle call.
extern const t_mcc mcc_ed_activation_int_ind[], mcc_ed_dial_prep[], mcc_ed_idle_call[];

// The indication cases of ed0_3ip (the MCC_IP instruction's a2).
enum : u16 {
  ED_IP_KEY_PRESSED = 0,
  ED_IP_ACTIVATION = 1,
  ED_IP_ECHO = 2,
  ED_IP_KEY_INFO = 3,
  ED_IP_KEY_RELEASED = 4,
  ED_IP_DBG_STR = 5,
  ED_IP_DBG_CAUSE = 6,
  ED_IP_REMOTE_HEADSET = 7,
  ED_IP_TEST_DISPLAY = 8,
};
// The requests of ed0_1bs (a2): the editor process's procedure a3 on the edited text (for line 2 a
// voice barring or forwarding procedure becomes its line-2 variant); the manual test menu's action
// with the kept debug string's command and parameters (its lines cleared first; the change step
// advanced through 0, 1, 2; the lines of a display not refreshed counted), the same for command 126,
// the test menu's refresh stop; the SIM toolkit's user activity; the language read of the
// phone-parameter supervisor.
enum : u16 {
  ED_BS_ACTIVATION = 0,
  ED_BS_MAT_ACTION = 1,
  ED_BS_MAT_REFRESH_STOP = 2,
  ED_BS_STK_USER_ACTIVITY = 3,
  ED_BS_MAT_CHANGE = 4,
  ED_BS_MAT_NOFRESH = 5,
  ED_BS_MAT_NOFRESH_126 = 6,
  ED_BS_READ_LANGUAGE = 7,
};
// The local tasks of ed0_5task (a2).
enum : u16 {
  TASK_ED_IMEI_TEXT = 0,  // the IMEI as the screen shows it, into the edit buffer
  TASK_ED_IDLE_CALL = 1,  // not used: the dial string goes to the call application's set-up chain
};
// The action of the editor process's activation indication that shows the IMEI ("*#06#").
inline constexpr u8 ED_ACTION_DISPLAY_IMEI = 95;
// How long the IMEI report stays up, in seconds (a key takes it away before).
inline constexpr u16 ED_IMEI_REPORT_SECONDS = 30;

// What the dialler keeps of the indications.
extern u8 gv_KeyInfo, gv_DigitValue, gv_TypeOfPress, gv_EchoTypeOfPress, gv_Action, gv_Cause;
extern u8 gv_RemoteHeadsetKeyPressed;
extern u16 v_ScreenNum_ForErrStack;
inline constexpr unsigned ED_DBG_STR_SIZE = 46, ED_DISP_PARAM_SIZE = 105;
// The debug string: the command index (u16) at 12, its 32-character parameter string at 14; the
// test menu's display holds up to seven zero-ended lines.
inline constexpr unsigned ED_DBG_STR_INDEX = 12, ED_DBG_STR_PARAM = 14, ED_MAT_PARAM_SIZE = 32, ED_DISP_LINES = 7;
// The change step of the test menu's refreshed displays (0, 1, 2) and the lines of the last display
// not refreshed.
extern u8 v_ChangeFlag, gv_NoFreshLineNum;
extern u8 gs_ActivationDbgStr[ED_DBG_STR_SIZE];
extern u8 ga_DispParam[ED_DISP_PARAM_SIZE];

// The IMEI text of the screen: "IMEI:", a line break and the 15 digits (type allocation code, serial
// number and the check digit of 3GPP TS 23.003), into pp_Out (at least ED_IMEI_TEXT_SIZE).
inline constexpr unsigned ED_IMEI_TEXT_SIZE = 24;
void ed0_11ImeiText(char* pp_Out);

extern const t_mcc mcc_ed_display_imei[];
// The key released by the editor process into the dialler's store: the folder key's
// open (241) and closed (240) reports set the engine's folder mark, `FolderCloseId`.
extern const t_mcc mcc_ed_key_released_ind[];

// The called number of the dialler's text for the call application's dial request: a leading
// '+' makes it international (type 0x91, the '+' left out), otherwise type 0x81; the rest
// digits, fewer than the call supervisor's number field holds. False, nothing written, for an
// empty text, another character (a service string with '*' or '#' is no number to call) or a
// number too long for the field.
bool ed0_12CalledNumber(const char* pp_Text, u8* pp_TonNpi, char* pp_Digits, std::size_t vp_Size);
// True when the dialler's text is a dial string with a called number: behind an optional "*31#"
// or "#31#" and before a 'P' (the DTMF digits) a number as ed0_12CalledNumber takes it.
bool ed0_13DialNumber(const char* pp_Text);
