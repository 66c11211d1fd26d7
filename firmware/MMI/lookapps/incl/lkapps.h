// The application modules as the user-interface engine sees them: their start
// functions, their hooks, their answer tables and the screen chains the engine
// starts (the rows of lkapps.def and lkchains.def).
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

#define LK_APP(prefix, group, requests)                                  \
  void prefix##0_0init();                                                \
  bool prefix##0_1bs(const t_mcc* pp_Mcc);                               \
  bool prefix##0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc); \
  void prefix##0_3ip(void* v_inparam, const t_mcc* pp_Mcc);              \
  bool prefix##0_4if(void* v_inparam, const t_mcc* pp_Mcc);              \
  void prefix##0_5task(const t_mcc* pp_Mcc);                             \
  extern const t_ce ga_##prefix##_cnf_err_tab[requests];
#include "lkapps.def"
#undef LK_APP

#define LK_CHAIN(name) extern const t_mcc name[];
#include "lkchains.def"
#undef LK_CHAIN

// The names of the chains that are still stand-ins (one MCC_EXIT each), ended
// by a null pointer.
extern const char* const k_lk_StubbedChains[];

// The access application's key-lock emergency mark: 1 asks the engine to
// show the keypad-locked report when the idle screen is next drawn.
extern u8 gv_AccKeylockEmergency;

// The messages module's counts of the messages in the inbox and the outbox.
u16 sms2_40GetTotalNumMsgInbox();
u16 sms2_40GetTotalNumMsgOutbox();
// Unread messages and voice-mail messages waiting (the messages module), missed calls (the call log).
u16 sms2_46GetNumOfToReadMsg();
u16 sms2_58GetNbMsgWaiting();
extern u16 gv_MclCount;
// The organiser's alarm store and alarm services: the 14-byte alarm record `index` (number, on
// flag, the alarm time from byte 2 as seconds, minutes, hours, 12/24 and AM/PM marks, mode,
// weekdays, ...) read or written; the snooze alarm that many minutes after now; an alarm melody by the alert type;
// true when the organiser's automatic power-on started the handset; the power-on cause.
inline constexpr unsigned HEE_ALARM_RECORD_SIZE = 14;
void HEE_ReadAlarm(void* p_HEE_data, u8 Index);
void HEE_WriteAlarm(const void* p_HEE_data, u8 Index);
void Org_SaveAlarmSnooze(u8 v_AfterMins);
void Org_PlayMelody(u8 vp_Melody);
bool Org_IsAutopowerOn();
u8 CheckStartUpCause();
// The call-cost application: advice of charge in the SIM, the price per unit set, the units as
// a cost with the currency (false when it does not fit), the maximum and accumulated units and
// the currency's length.
bool aoc1_20AocAvailableInSim();
bool aoc1_21PuctValid();
bool aoc1_19ConvCostToStrWithUnit(u32 v_NumOfUnit, char* p_StrCost);
extern u32 gv_AcmMaxCost, gv_AcmTotalCost;
extern u8 gv_LenCurrency;
// The FM radio application: its volume (0 to 10), the tuner's settings request and a stored
// setting (0 the volume).
extern u8 gv_FmVolumeLevel;
void fm2_2SettingReq();
void fm1_6write_eeprom(u8 vp_EepID, void* pp_Data, u8 v_FmChanIndex);

// The SIM-toolkit application's flags (bit 0x1000: help available), its help
// mark (1: help information present) and the command waiting for the user
// (0x20: play tone).
extern u16 gv_StFlag;
extern u8 gv_HelpInfo, gv_TypeofCommand;
// The phonebook's long-number mark; the report popup clears it.
extern u8 gv_phonenumlong_flag;
// The call-cost application's call-time display flag (0 off, 2 shown after an exchange).
void aoc0_7SetAocShowTimeFlag(u8 vp_Value);
// The SIM-toolkit application's run-time texts, which the engine shows as
// labels 1867, 1872, 1870 and 1869: the prompt, the sub-prompt, the prompt
// text and the popup text (NUL-terminated UTF-8).
extern char ga_StPromptLabel[73], ga_StSubPromptLabel[73], ga_StPromptText[551], ga_StpopupText[551];
// The access application's greeting step (0 not started, 3 ended).
extern u8 gv_GreetingStep;
// The idle dialler's text (the edit-buffer entry a dialler or scratch-pad editor opens with) and
// the digit value (2 to 9) of a speed dial asked for by a long press.
inline constexpr u16 LK_EDITED_STRING_SIZE = 130;
extern char ga_EditedString[LK_EDITED_STRING_SIZE];
extern u8 Digit_Value;
