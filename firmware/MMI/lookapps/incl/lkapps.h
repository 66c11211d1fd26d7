// The application modules as the user-interface engine sees them: their start
// functions, their hooks, their answer tables and the screen chains the engine
// starts or calls (the rows of lkapps.def, lkchains.def, lkcalled.def and lkstates.def).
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
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP

#define LK_CHAIN(name) extern const t_mcc name[];
#include "lkchains.def"
#undef LK_CHAIN
#define LK_CALLED_CHAIN(name) extern const t_mcc name[];
#include "lkcalled.def"
#undef LK_CALLED_CHAIN
#define LK_STATE_CHAIN(name, state) extern const t_mcc name[2];
#include "lkstates.def"
#undef LK_STATE_CHAIN
// The chains of the built modules that the engine starts.
extern const t_mcc mcc_ed_activation_int_ind[], mcc_ed_dial_prep[], mcc_ed_idle_call[];
// The messaging stand-in's chains (lksmsme.h): the handset-store requests and a received message.
extern const t_mcc mcc_sms_read_cmgr_req[], mcc_sms_exec_cmgr_req[], mcc_sms_exec_cmgw_req[], mcc_sms_exec_cmgd_req[],
    mcc_sms_exec_req_err[], mcc_sms_receive_msg_ind[], mcc_sms_status_msg_list_ind[];
// The network stand-in's chains (lknet.h): the registration and no-registration indications.
extern const t_mcc mcc_net_registration_ind[], mcc_net_no_registration_ind[];
// The AT application stand-in's chain (lkat.h): the PC's voice call.
extern const t_mcc mcc_at_speech_outcall_ind[];
// The phonebook stand-in's chains (lkdir.h): the speed dial, the voice-mail call and the saving
// of a typed number.
extern const t_mcc mcc_dir_check_speed_dial[], mcc_dir_check_vms_dial[], mcc_dir_idle_phonebook_save[];
// The settings stand-in's chains (lkset.h): the display light of a key press.
extern const t_mcc mcc_set_key_pressed_check_backlight_on[], mcc_set_key_pressed_check_backlight_keytones_on[];
// The call stand-in's chains (lkcal.h): the incoming speech call, its answer and its end; the
// emergency set-up.
extern const t_mcc mcc_call_setup_ind[], mcc_call_user_alert_ind[], mcc_call_accept_incoming_screen[],
    mcc_call_async_disconnect_ind[], mcc_call_disconnect_ind[], mcc_call_back_to_call[], mcc_call_mo_setup_sos[],
    mcc_call_mo_setup_invalid[];
// The access stand-in's chain: the key lock's emergency offer.
extern const t_mcc mcc_acc_sos_keylock[];
// The indications stand-in's chain (lkpap.h): the battery and field status.
extern const t_mcc mcc_pap_bat_field_status_ind[];
// The organiser stand-in's chain: the clock's alarm event rings the alarm screen.
extern const t_mcc mcc_org_alarm_event_ind[];

// The names of the chains that are still stand-ins (one MCC_EXIT each, one
// MCC_RETURN for the called ones, a state change and MCC_EXIT for those of
// lkstates.def), ended by a null pointer.
extern const char* const k_lk_StubbedChains[];

// Non-zero while the access application is in a failure state.
u8 Acc_CheckFailureStatus();
// The access application's key-lock emergency mark: 1 asks the engine to
// show the keypad-locked report when the idle screen is next drawn.
extern u8 gv_AccKeylockEmergency;

// The messages module's counts of the messages in the inbox and the outbox.
// 1: a received message does not vibrate (the ringing alarm sets it).
extern u8 smsVibOff;
u16 sms2_40GetTotalNumMsgInbox();
u16 sms2_40GetTotalNumMsgOutbox();
// The messaging application's message settings: the service centre number, the validity
// period's and the message type's indexes, reply path and delivery report (positive: on).
char* sms2_52GetSericeCenter();
u8 sms2_52GetValidityPeriod();
u8 sms2_52GetMessageType();
u8 sms2_53GetReplyPath();
u8 sms2_54GetDeliveryReport();
// The messaging application's lists: the list shown (0 inbox, else outbox), the outbox's
// entries, its phone store read, the option chosen from a list; the entry names, their icons,
// the first entry from start to end of the shown list not yet searched in the phonebooks
// (its number into the 24-byte search record; 0xFFFF none) and the name found for a number
// put on every entry with that number (null: searched without a name).
extern u8 gv_SmsListType;
// The messaging display's invalidate mark: 1 once the messaging editor's screen was kept for the
// messaging application to draw it again; the editor's element clears it as it stores or restores.
extern u8 fMg4_Invalidate;
extern u16 gv_NbOutboxList;
extern bool gv_SmsPhoneInitDone, gv_sms_option_from_list;
char* sms3_86GetListName(void* p_ListData, u16 vp_Index);
u16 sms3_87GetListIndex(u8 vp_ListType, u16 vp_Index);
u16 sms3_85GetMenuIndexToSearch(u16 vp_Start, u16 vp_End, void* pp_SearchRecord);
void sms3_84SearchSameNumAndPutName(u8 vp_ListKind, u16 vp_Index, const char* pp_Name);
// What of the engine the application stand-ins use (they stand below it, so the engine gives them
// its functions in one record at its start, before any application runs, every function given; a
// stand-in run without the engine, in a test of its own, finds no record and does nothing):
// - the edit buffer, texts and error texts the phonebook's tasks use: the first entry's text (null
//   when none), a fresh buffer holding a text, an integer slot (INTEGER1 ...), a label's text in
//   the current language and the text naming a failed request;
// - the box list: puts the messaging box (0 the inbox, 1 the outbox) in the engine's long list with
//   the box's count and starts the names' look-ups of the first page (the messaging module's
//   box-list task, TASK_SMS_CREATE_MENU a3 0, calls it);
// - the message view: the row chosen last in the box's long list, the text the view is to show
//   (put as the edit buffer's one text; the reading task TASK_SMS_READ_MSG), and the row chosen
//   moved (the stepping task TASK_SMS_SCROLL_MENUIDX).
typedef struct st_lkapps_Engine {
  const char* (*p_ReadFirst)();
  void (*p_WriteFresh)(const char* pp_Text);
  void (*p_WriteInteger)(u16 vp_Slot, int vp_Value);
  const u8* (*p_Label)(u16 vp_Label);
  const u8* (*p_ErrorText)(u16 vp_OperationType, u8 vp_CauseSelect, u8 vp_Cause);
  void (*p_BoxListPut)(u8 vp_Box);
  u16 (*p_BoxListCurrent)(u8 vp_Box);
  void (*p_ViewText)(const char* pp_Text);
  void (*p_BoxListSetCurrent)(u8 vp_Box, u16 vp_Row);
} t_lkapps_Engine;
void lkapps_SetEngine(const t_lkapps_Engine* pp_Engine);
// The registered record (null before the engine's start).
const t_lkapps_Engine* lkapps_Engine();
// The edit buffer's first text (null when none, or before the engine's start) and a fresh buffer
// holding a text.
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
extern u16 gv_MclCount;
// The organiser's alarm store and alarm services: the 14-byte alarm record `index` (number, on
// flag, the alarm time from byte 2 as seconds, minutes, hours, 12/24 and AM/PM marks, mode,
// weekdays, ...) read or written; the snooze alarm that many minutes after now; an alarm melody by the alert type;
// true when the organiser's automatic power-on started the handset; the power-on cause.
inline constexpr unsigned HEE_ALARM_RECORD_SIZE = 14;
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
extern u32 gv_AcmMaxCost, gv_AcmTotalCost;
extern u8 gv_LenCurrency;
// A cost text the call-cost application writes (aoc1_19ConvCostToStrWithUnit) holds at most
// LK_COST_TEXT_SIZE bytes with its end.
inline constexpr u16 LK_COST_TEXT_SIZE = 32;
// A call time (seconds) as the call-cost application writes it: hours, minutes and seconds, at
// most LK_CALL_TIME_TEXT_SIZE bytes with the end.
inline constexpr u16 LK_CALL_TIME_TEXT_SIZE = 16;
void aoc1_12Int2TimeDisplayFormat(char* p_Out, u32 v_CallTime);
// The call-cost application's menu: true while its call-cost entry is offered.
bool get_aoc_number_of_menu();
// The messaging application's transfer mode (1 with a choice, 0 without, else neither), which
// names its menus' transfer item.
extern u8 gv_SmsTransferWithChoice;
// The SIM-toolkit application's mark: the main menu comes back on its toolkit entry.
extern u8 gv_StReturnMainMenu;
// The cell-broadcast application: one of its six settings (0 the reception, non-zero on;
// null past them), the number of messages it keeps (pp_List null: its own store; at most
// vp_Max), the icon of message vp_Index; its channels' names (LK_CB_CHANNELS of them, each
// NUL-terminated in LK_CB_CHANNEL_NAME_SIZE bytes, an empty one unnamed).
inline constexpr u8 LK_CB_SETTINGS = 6, LK_CB_SETTING_RECEPTION = 0, LK_CB_MESSAGES_MAX = 50, LK_CB_CHANNELS = 20,
                    LK_CB_CHANNEL_NAME_SIZE = 21;
const u8* cb1_2read_eeprom(u8 vp_Id);
u16 cb2_104CbMsgList_get_nb_total(const void* pp_List, u8 vp_Max);
u8 cb2_108CbMsgList_GetListIndex(u16 vp_Index);
extern char ga_StrMsgId[LK_CB_CHANNELS][LK_CB_CHANNEL_NAME_SIZE];
// The browser's push inbox: the messages in it.
u16 wap_15GetTotalNumPushMsgInbox();
// The browser's settings value under a browser settings menu entry, by the 1-based item
// positions of the menu path's depths 3 to 8 (0 past the path's end), written as text into the
// menu value buffer (at most vp_Size bytes with its end; left empty for an entry without one).
void wap_ShowTotalContents(u8 vp_Depth3, u8 vp_Depth4, u8 vp_Depth5, u8 vp_Depth6, u8 vp_Depth7, u8 vp_Depth8,
                           char* pp_Value, u16 vp_Size);
// The messaging application's writing style of a new message (one byte each): the size (0 small,
// 1 normal, 2 large), the mode (0 none, 1 underline, 2 strikethrough, 3 reverse), bold and italic
// (non-zero on), the alignment (0 the language's default, 1 centre, 2 right).
extern u8 gv_Mg4WriteStyleSize, gv_Mg4WriteStyleMode, gv_Mg4WriteStyleBold, gv_Mg4WriteStyleItalic,
    gv_Mg4WriteStyleAlignment;
// The phonebook application: the service numbers the SIM holds (from its list status).
extern u16 gv_NbSdnRecords;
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
// The FM radio application: its volume (0 to 10), the tuner's settings request and a stored
// setting (0 the volume).
extern u8 gv_FmVolumeLevel;
void fm2_2SettingReq();
void fm1_6write_eeprom(u8 vp_EepID, void* pp_Data, u8 v_FmChanIndex);
// The FM radio's list state: a channel being added, the focus, the last channel index and
// frequency tuned (10 kHz units), the stored channels and the output path; the screen's
// background and frequency preset; a tuning request to the FM radio process (83): a long
// LEFT or RIGHT searches downwards or upwards from gv_FmLastSaveFreq, a short digit, UP,
// DOWN, LEFT or RIGHT tunes to it (nothing while a channel is being added).
extern u8 gv_FmAdd, gv_FmUpperFocus, gv_FmLastSaveIndex, gv_FmOutputPath;
extern u16 gv_FmCurTunnedFreq;
extern u16 ga_fm_channel[30];
// The stored channels' names (UTF-8, 30 octets and the end), empty when a channel has none.
inline constexpr u8 LK_FM_CHANNELS = 30, LK_FM_NAME_SIZE = 31;
extern char ga_FmChannelName[LK_FM_CHANNELS][LK_FM_NAME_SIZE];
void fm1_10DisplaySkin();
void fm1_3DisplayFreqPre();
void fm2_0TunningReq(u8 vp_Key, u8 vp_TypeOfPress);
// The FM radio's frequency search: the mark that stops it (1) and the automatic tuning mark.
extern u8 gv_FmSearchStop, gv_FmAutoTuning;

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
// The SIM toolkit's idle-mode text (SET UP IDLE MODE TEXT, NUL-terminated UTF-8; empty: none).
inline constexpr u16 LK_ST_IDLE_TEXT_SIZE = 551;
extern char ga_StIdleText[LK_ST_IDLE_TEXT_SIZE];
// The cell-broadcast application's received message as the idle screen shows it (NUL-terminated UTF-8).
const char* cb1_GetReceivedCbMsg();
// The power-and-battery application's low-battery marks: the low-battery mark (99 when the
// battery's end is near), the battery level (0 the lowest, 255 while not known) and the low-battery alert mark.
extern u8 gv_LowBattery, gv_BatLevel, v_lowAlert_chk;
// The access application's greeting step (0 not started, 3 ended).
extern u8 gv_GreetingStep;
// The idle dialler's text (the edit-buffer entry a dialler or scratch-pad editor opens with) and
// the digit value (2 to 9) of a speed dial asked for by a long press.
inline constexpr u16 LK_EDITED_STRING_SIZE = 130;
extern char ga_EditedString[LK_EDITED_STRING_SIZE];
extern u8 Digit_Value;
// The melody lists of the sound settings and the messaging application: the user melodies
// shown (gv_NbMelody of them, item i the record gv_DspMelodyList[i] of UserMelodyList: 44
// octets, octet 1 the kind — 1 a built-in melody whose number is octet 14 + 9, else a melody
// file of that index), the EMS user melodies' files (EmsMelodyList) and the security
// application's pre-read privacy marks (gv_PrivacyAll: bits 0, 5, 6, 7, 3, 4 the pre-read
// list's items 0 to 5).
inline constexpr u8 LK_USER_MELODIES = 10, LK_USER_MELODY_RECORD = 44;
extern u8 gv_NbMelody;
extern u16 gv_DspMelodyList[LK_USER_MELODIES];
extern u8 UserMelodyList[LK_USER_MELODIES][LK_USER_MELODY_RECORD];
extern u16 EmsMelodyList[LK_USER_MELODIES];
extern u8 gv_PrivacyAll;

// The messaging editor's own drawing (the look's editor hands it over in the messaging kind): the
// kit's client window, the packed size of the message (vp_Mode 1 after a mode change or a start,
// vp_Show 1 to draw it) and the message size in the band.
void Mg4_Draw_ClientWindow();
void Mg4CalcPackedSize(u8 vp_Mode, u8 vp_Show);
void mg4_DisplayMsgSize(u8 vp_Show);
// The messaging application's soft keys of the message destination's number entry.
void Magic4_Display_Softkey_in_SmsDestination();
