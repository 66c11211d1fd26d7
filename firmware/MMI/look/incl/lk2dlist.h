// The list instructions of the screen scripts: the script builds the one list
// of its screen (DspList) from its attributes and language texts, shows it and
// waits for the user's choice (check, radio and numbered lists, ring-tone and
// alert-sound lists with their previews), then releases it.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

// MCC_SET_LIST (a1..a4 the area), MCC_CREATE_LIST (a1 index type, a2 items,
// a3 release mode), MCC_ADD_LIST (a1 item, a2 kind 2 text / 3 value / 4 icon,
// a4 the text or icon id), MCC_SET_CURLIST (a1 the item).
u16 MCFN_MCC_SET_LIST(t_me* pp_Me);
u16 MCFN_MCC_CREATE_LIST(t_me* pp_Me);
u16 MCFN_MCC_ADD_LIST(t_me* pp_Me);
u16 MCFN_MCC_SET_CURLIST(t_me* pp_Me);
// MCC_DISP_LIST: shows DspList and waits in the state of its index type.
u16 MCFN_MCC_DISP_LIST(t_me* pp_Me);
// The wait of the check, radio and numbered lists (states 127, 128 and 131).
u16 MCFN_MCC_NAVIG_LIST(t_me* pp_Me);
// The wait of the FM radio's channel lists (states 129 and 130): tuning by the arrows, the
// channel taken by a move or a digit, the radio's volume, the locked frequency shown.
u16 MCFN_MCC_NAVIG_LIST_FM(t_me* pp_Me);
// MCC_RELEASE_LIST: destroys DspList. MCC_TRANSF_CURLIST: the chain p_link when a1 is the current item.
u16 MCFN_MCC_RELEASE_LIST(t_me* pp_Me);
u16 MCFN_MCC_TRANSF_CURLIST(t_me* pp_Me);

// MCC_LONG_LIST: shows DspLongList (the application put it) and waits (216, 217 the inbox,
// 218 the outbox): moves, the choice (p_link the chain on a selection), the back keys, the
// phonebook look-ups that put names on a message list's new page before it moves.
u16 MCFN_MCC_LONG_LIST(t_me* pp_Me);
u16 MCFN_MCC_LONG_LIST_S(t_me* pp_Me);
// The messaging box list (0 the inbox, 1 the outbox) put in DspLongList, its stored views
// forgotten, the first page's look-ups started (registered at the start as the messaging
// application's box list).
void lk8_PutMessageBox(u8 vp_Box);
// The message view's side of the engine (registered at the start): the row of the box's list
// chosen last (its remembered position), and the view's text put as the edit buffer's only text.
u16 lk8_MessageBoxCurrent(u8 vp_Box);
void lk8_SetMessageBoxCurrent(u8 vp_Box, u16 vp_Row);
void lk8_PutViewText(const char* pp_Text);
// One step of a message list's look-ups (a phonebook's answer); always 1.
u8 lk8_HandlePhonebookReadCnfErr(t_mes* pp_Mes, t_me* pp_Me);
// The rows of the message lists' pages still to be looked up (start, end; 0xFFFF none), and
// the key whose move waits for them.
extern u16 InboxSearchStartIndex[2], OutboxSearchStartIndex[2], SmsListMoveEvent;

// The list element of a screen (the restore procedures): a stored screen takes
// DspList with it and gives it back when it is restored.
u8 lk6_look_list_register();
void lk6_look_list_store(void* pp_Data);
void lk6_look_list_restore(void* pp_Data);
void lk6_look_list_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
// The long-list element: a stored screen takes DspLongList with it (a message list whose
// count changed meanwhile is put again on restore).
u8 lk6_look_longlist_register();
void lk6_look_longlist_store(void* pp_Data);
void lk6_look_longlist_restore(void* pp_Data);
void lk6_look_longlist_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
