// The application modules as the user-interface engine sees them: their start
// functions, their hooks, their answer tables and the screen chains the engine
// starts or calls (the rows of lkapps.def, lkchains.def, lkcalled.def and lkstates.def).
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1mcc.h"

#define LK_APP(prefix, group, requests)                                  \
  void prefix##0_0init();                                                \
  bool prefix##0_1bs(const t_mcc* pp_Mcc);                               \
  bool prefix##0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc); \
  void prefix##0_3ip(void* v_inparam, const t_mcc* pp_Mcc);              \
  bool prefix##0_4if(void* v_inparam, const t_mcc* pp_Mcc);              \
  void prefix##0_5task(const t_mcc* pp_Mcc);                             \
  extern const t_ce ga_##prefix##_cnf_err_tab[requests];
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP

// The engine's chain slots (lk1chain.h), and the chains of the stand-ins that fill them
// (lkapps_Register): lkapp_NAME fills the slot mcc_NAME.
#include "ed0if.h"
#include "lk1chain.h"
extern const t_mcc lkapp_acc_sos_keylock[], lkapp_at_speech_outcall_ind[], lkapp_dir_check_speed_dial[],
    lkapp_dir_check_vms_dial[], lkapp_dir_idle_phonebook_save[], lkapp_net_no_registration_ind[],
    lkapp_net_registration_ind[], lkapp_org_alarm_event_ind[], lkapp_pap_bat_field_status_ind[],
    lkapp_set_key_pressed_check_backlight_keytones_on[], lkapp_set_key_pressed_check_backlight_on[],
    lkapp_sms_exec_cmgd_req[], lkapp_sms_exec_cmgr_req[], lkapp_sms_exec_cmgw_req[], lkapp_sms_exec_req_err[],
    lkapp_sms_read_cmgr_req[], lkapp_sms_receive_msg_ind[], lkapp_sms_status_msg_list_ind[];

// The names of the chains that are still stand-ins (lkchains.def, lkcalled.def, lkstates.def): the
// engine's slots that no module fills, which end, return or change the root state on their own;
// ended by a null pointer.
extern const char* const k_lk_StubbedChains[];
// Registers the stand-ins with the engine before its start: their records, their chains into the
// engine's slots, the functions the engine calls and the places of the built modules' state.
void lkapps_Register();

// Non-zero while the access application is in a failure state.
u8 Acc_CheckFailureStatus();
// The messages module's counts of the messages in the inbox and the outbox.
u16 sms2_40GetTotalNumMsgInbox();
u16 sms2_40GetTotalNumMsgOutbox();
// The messaging application's message settings: the service centre number, the validity
// period's and the message type's indexes, reply path and delivery report (positive: on).
char* sms2_52GetSericeCenter();
u8 sms2_52GetValidityPeriod();
u8 sms2_52GetMessageType();
u8 sms2_53GetReplyPath();
u8 sms2_54GetDeliveryReport();
// The messaging application's lists: the entry names, their icons, the first entry from start to
// end of the shown list not yet searched in the phonebooks (its number into the 24-byte search
// record; 0xFFFF none) and the name found for a number put on every entry with that number (null:
// searched without a name).
char* sms3_86GetListName(void* p_ListData, u16 vp_Index);
u16 sms3_87GetListIndex(u8 vp_ListType, u16 vp_Index);
u16 sms3_85GetMenuIndexToSearch(u16 vp_Start, u16 vp_End, void* pp_SearchRecord);
void sms3_84SearchSameNumAndPutName(u8 vp_ListKind, u16 vp_Index, const char* pp_Name);
// The engine's edit buffer as the stand-ins' tasks use it: its first entry's text (null when none)
// and a fresh buffer holding a text. (The engine's texts, error texts, box list and message view
// they call themselves: they stand above the engine.)
const char* lkapps_EditLine();
void lkapps_WriteEditLine(const char* pp_Text);
// The phonebook application: a read request for the number of the search record in the SIM
// phonebook (memory 0: APPI_DIR_READ_CNF / _ERR answer) or the handset's (1: MAPI_SMPB_READ_*).
void dir1_6SendReadReqForSms(u32 vp_Memory, const void* pp_SearchRecord);
// Unread messages and voice-mail messages waiting (the messages module), missed calls (the call log).
u16 sms2_46GetNumOfToReadMsg();
u16 sms2_58GetNbMsgWaiting();
// Draws the class-0 message's view over a presented text (the messaging application's).
void sms_DrawClass0View();
// The organiser's alarm store and alarm services: the 14-byte alarm record `index` (number, on
// flag, the alarm time from byte 2 as seconds, minutes, hours, 12/24 and AM/PM marks, mode,
// weekdays, ...) read or written; the snooze alarm that many minutes after now; an alarm melody by the alert type;
// true when the organiser's automatic power-on started the handset; the power-on cause.
void HEE_ReadAlarm(void* p_HEE_data, u8 Index);
void HEE_WriteAlarm(const void* p_HEE_data, u8 Index);
void Org_SaveAlarmSnooze(u8 v_AfterMins);
// The converter's unit kind (0 currency ... 5 temperature) and focus (0 the amount, 1 "From",
// 2 "To") told to the organiser, which passes them on to the editor process.
void Org_SetConversionType(u8 vp_Type);
void Org_SetConversionFocus(u8 vp_Focus);
void Org_PlayMelody(u8 vp_Melody);
bool Org_IsAutopowerOn();
u8 CheckStartUpCause();
// The call-cost application: advice of charge in the SIM, the price per unit set, the units as
// a cost with the currency (false when it does not fit), the maximum and accumulated units and
// the currency's length.
bool aoc1_20AocAvailableInSim();
bool aoc1_21PuctValid();
bool aoc1_19ConvCostToStrWithUnit(u32 v_NumOfUnit, char* p_StrCost);
extern u8 gv_LenCurrency;
void aoc1_12Int2TimeDisplayFormat(char* p_Out, u32 v_CallTime);
// The call-cost application's menu: true while its call-cost entry is offered.
bool get_aoc_number_of_menu();
// The cell-broadcast application: one of its six settings (0 the reception, non-zero on;
// null past them), the number of messages it keeps (pp_List null: its own store; at most
// vp_Max), the icon of message vp_Index; its channels' names (LK_CB_CHANNELS of them, each
// NUL-terminated in LK_CB_CHANNEL_NAME_SIZE bytes, an empty one unnamed).
const u8* cb1_2read_eeprom(u8 vp_Id);
u16 cb2_104CbMsgList_get_nb_total(const void* pp_List, u8 vp_Max);
u8 cb2_108CbMsgList_GetListIndex(u16 vp_Index);
// The browser's push inbox: the messages in it.
u16 wap_15GetTotalNumPushMsgInbox();
// The browser's settings value under a browser settings menu entry, by the 1-based item
// positions of the menu path's depths 3 to 8 (0 past the path's end), written as text into the
// menu value buffer (at most vp_Size bytes with its end; left empty for an entry without one).
void wap_ShowTotalContents(u8 vp_Depth3, u8 vp_Depth4, u8 vp_Depth5, u8 vp_Depth6, u8 vp_Depth7, u8 vp_Depth8,
                           char* pp_Value, u16 vp_Size);
// The security application's locks that are on (bit 0 the PIN check, 1 the phone lock, 2 the SIM lock).
u8 Sec_GetLockLevel();
// The media box's lists: an item's name (null when none), its icon.
char* Mbox_GetImageListName(u16 vp_Index);
char* Mbox_GetMelodyListName(u16 vp_Index);
char* Mbox_GetDirMelodyListName(u16 vp_Index);
char* Mbox_GetVoiceListName(u16 vp_Index);
u16 Mbox_GetImageListIndex(u16 vp_Index);
u16 Mbox_GetMelodyListIndex(u16 vp_Index);
u16 Mbox_GetVoiceListIndex(u16 vp_Index);
void fm2_2SettingReq();
void fm1_6write_eeprom(u8 vp_EepID, void* pp_Data, u8 v_FmChanIndex);
// The stored channels' names (UTF-8, 30 octets and the end), empty when a channel has none.
void fm1_10DisplaySkin();
void fm1_3DisplayFreqPre();
void fm2_0TunningReq(u8 vp_Key, u8 vp_TypeOfPress);

// The call-cost application's call-time display flag (0 off, 2 shown after an exchange).
void aoc0_7SetAocShowTimeFlag(u8 vp_Value);
// The SIM toolkit's idle-mode text (SET UP IDLE MODE TEXT, NUL-terminated UTF-8; empty: none).
// The cell-broadcast application's received message as the idle screen shows it (NUL-terminated UTF-8).
const char* cb1_GetReceivedCbMsg();
// The idle dialler's text (the edit-buffer entry a dialler or scratch-pad editor opens with) and
// the digit value (2 to 9) of a speed dial asked for by a long press.
// The melody lists of the sound settings and the messaging application: the user melodies
// shown (gv_NbMelody of them, item i the record gv_DspMelodyList[i] of UserMelodyList: 44
// octets, octet 1 the kind — 1 a built-in melody whose number is octet 14 + 9, else a melody
// file of that index), the EMS user melodies' files (EmsMelodyList) and the security
// application's pre-read privacy marks (gv_PrivacyAll: bits 0, 5, 6, 7, 3, 4 the pre-read
// list's items 0 to 5).

// The messaging editor's own drawing (the look's editor hands it over in the messaging kind): the
// kit's client window, the packed size of the message (vp_Mode 1 after a mode change or a start,
// vp_Show 1 to draw it) and the message size in the band.
void Mg4_Draw_ClientWindow();
void Mg4CalcPackedSize(u8 vp_Mode, u8 vp_Show);
void mg4_DisplayMsgSize(u8 vp_Show);
// The messaging application's soft keys of the message destination's number entry.
void Magic4_Display_Softkey_in_SmsDestination();
