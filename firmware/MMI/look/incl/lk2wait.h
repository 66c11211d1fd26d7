// The time and event waits of the screen scripts. MCC_DELAY waits a2
// milliseconds on TIMER_USER_DELAY and keeps the messages meanwhile for after
// it; MCC_PAUSE waits, keeping the messages, until the start-up greeting is
// over (GreetingStartId 1). MCC_WAP_START hands the screen to the browser (every
// event passes on to the root machine). The user-event group
// (MCC_USER_EVENT_START, rows MCC_USER_EVENT / MCC_USER_TIMER / MCC_USER_KEY,
// MCC_USER_EVENT_WAIT) waits with the key filter a2 and a time-out of a3
// seconds (0: the variable's milliseconds, 0 none); each event is matched
// against the rows from the wait backwards to the group's start, and the
// row's user operation (or the wait's own, a1, for an unmatched message) is
// carried out; a row's chain continues the machine when the operation goes
// on, and is started as a new chain otherwise.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u8 LK_WAIT_GROUPS = 5, LK_WAIT_SLOTS = 5;
extern u8 GreetingStartId;       // 1 once the start-up greeting is over
extern u8 gv_sms_extract_email;  // the messaging application extracts e-mail addresses
// The operation types that rebuild a dynamic menu, per group (call log, messages,
// directory, infrared, browser), and the mark that some are set.
extern u16 ga_ActvieMenu_WaitingEvent[LK_WAIT_GROUPS][LK_WAIT_SLOTS];
extern u8 gv_ActiveMenu_WaitingEvent_StatusFlag;
// The groups of the waiting-event tables.
inline constexpr u8 LK_GROUP_CALLLOG = 0, LK_GROUP_SMS = 1, LK_GROUP_DIR = 2, LK_GROUP_IRDA = 3, LK_GROUP_WAP = 4;
// The events the menus of the other call state wait for, and the marks that
// a waited-for event arrived (the active menu's, the inactive menu's).
extern u16 ga_InactiveMenu_WaitingEvent[LK_WAIT_GROUPS][LK_WAIT_SLOTS];
extern u8 gv_ActiveMenu_WaitingEvent_ArrivalFlag, gv_InactiveMenu_WaitingEvent_ArrivalFlag;

// The marks as at the look's start.
void lk2_InitWaits();

u16 MCFN_MCC_DELAY(t_me* pp_Me);
u16 MCFN_MCC_DELAY_S(t_me* pp_Me);
u16 MCFN_MCC_PAUSE(t_me* pp_Me);
u16 MCFN_MCC_PAUSE_S(t_me* pp_Me);
u16 MCFN_MCC_DISABLE_NOACTION_TIMER(t_me* pp_Me);
u16 MCFN_MCC_SMS_EXTRACT_EMAIL(t_me* pp_Me);
u16 MCFN_MCC_SMS_EXTRACT_EMAIL_EXIT(t_me* pp_Me);
u16 MCFN_MCC_SET_UPDATE_EVENT(t_me* pp_Me);
u16 MCFN_MCC_WAP_START(t_me* pp_Me);
u16 MCFN_MCC_WAP_S(t_me* pp_Me);
u16 MCFN_MCC_WAP_END(t_me* pp_Me);
u16 MCFN_MCC_USER_EVENT_START(t_me* pp_Me);
// MCC_USER_EVENT, MCC_USER_TIMER, MCC_USER_KEY when run: a trace, the next instruction.
u16 MCFN_MCC_USER_ROW(t_me* pp_Me);
u16 MCFN_MCC_USER_EVENT_WAIT(t_me* pp_Me);
u16 MCFN_MCC_USER_EVENT_WAIT_S(t_me* pp_Me);
