// The report and confirmation instructions of the screen scripts. A report
// (MCC_TPRESENT of the edit buffer's text, MCC_REPORT of a label) plays the
// melody of its type outside a call (133 information, 134 warning and error,
// 135 low battery, 136 quiet mode off; label 2140 is silent), goes away after
// a2 seconds or on the right soft key or End, and with a5 = 4 keeps the
// interrupting events for after it. The key-lock reports (types 13 to 16)
// unlock by star (type 13) and count three short presses of the clear key
// towards the SOS message when the feature is on, the handset registered and
// no call up. A confirmation (MCC_CONFIRM, or MCC_SET_CONFIRM over the screen
// drawn) asks under the title "Confirm" and goes on with the key that passes
// its mask; the volume keys step a melody preview's volume.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u16 LK_LABEL_IRDA_ACTIVATED = 1582;  // keeps the melody playing on
extern u8 v_CurrentReportType;                        // the key-lock report's type
extern u8 gv_MultiPageSoundOn;                        // the next page of a supplementary-service result sounds
extern bool gv_KeyLock_TrySos, gv_act_manual_keylock, gv_SosValid;
// The SOS message's key count: the key counted, the presses, the count's timer running.
extern u8 gv_SosKey, gv_SosKeyTimes;
extern bool gv_SosKeyTimerStart;

u16 MCFN_MCC_TPRESENT(t_me* pp_Me);
u16 MCFN_MCC_NOTICE(t_me* pp_Me);
u16 MCFN_MCC_REPORT(t_me* pp_Me);
u16 MCFN_MCC_REPORT_S(t_me* pp_Me);
// A label over the edit buffer's first two texts (the label alone without them).
u16 MCFN_MCC_REPORT_MORE(t_me* pp_Me);
u16 MCFN_MCC_REPORT_M(t_me* pp_Me);
u16 MCFN_MCC_KEYLOCK_REPORT_S(t_me* pp_Me);
u16 MCFN_MCC_CONFIRM(t_me* pp_Me);
u16 MCFN_MCC_SET_CONFIRM(t_me* pp_Me);
u16 MCFN_MCC_CONFIRM_S(t_me* pp_Me);
// The key-lock question ("Lock keypad?", MCC_CONFIRM a1 22, a2 3224): the yes key
// locks the keypad (mcc_lk_Popup_keypad_locked), another key of the mask goes on;
// its 217-tick time limit (TIMER_KEYLOCK_CONFIRM) is handed to the root machine.
u16 MCFN_MCC_KEYLOCK_CONFIRM_S(t_me* pp_Me);
