// The applications' state that the user-interface engine shows and keeps: the engine defines it,
// the application modules (and their stand-ins, lookapps) write it. With the sizes, the alarm
// record and the case codes the engine's own chains give the applications' hooks.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// ---- Sizes, records and case codes ------------------------------------------------------------
inline constexpr unsigned HEE_ALARM_RECORD_SIZE = 14;
// A cost text the call-cost application writes (aoc1_19ConvCostToStrWithUnit) holds at most
// LK_COST_TEXT_SIZE bytes with its end.
inline constexpr u16 LK_COST_TEXT_SIZE = 32;
// A call time (seconds) as the call-cost application writes it: hours, minutes and seconds, at
// most LK_CALL_TIME_TEXT_SIZE bytes with the end.
inline constexpr u16 LK_CALL_TIME_TEXT_SIZE = 16;
inline constexpr u8 LK_CB_SETTINGS = 6, LK_CB_SETTING_RECEPTION = 0, LK_CB_MESSAGES_MAX = 50, LK_CB_CHANNELS = 20,
                    LK_CB_CHANNEL_NAME_SIZE = 21;
inline constexpr u8 LK_FM_CHANNELS = 30, LK_FM_NAME_SIZE = 31;
inline constexpr u16 LK_ST_IDLE_TEXT_SIZE = 551;
inline constexpr u16 LK_EDITED_STRING_SIZE = 130;
inline constexpr u8 LK_USER_MELODIES = 10, LK_USER_MELODY_RECORD = 44;
inline constexpr u8 LK_SOS_RECIPIENTS = 5, LK_SOS_NUMBER_SIZE = 41;
inline constexpr u8 LK_ALARM_RECORD = 14, LK_ALARMS = 4;  // the organiser's store: lka_HEE_ReadAlarm (lkapps.h)
inline constexpr u32 LK_ANSWER_BY_OPENING_SETTING = 0x25;
inline constexpr u8 PAP_LEVEL_UNKNOWN = 255;
inline constexpr u16 IRDA_ALL_TX_WAIT = 0x1002, IRDA_ALL_RX_WAIT = 0x1020, IRDA_ALL_SERVER = 0x1040,
                     IRDA_ALL_SERVER_NO_DISPLAY = 0x2040;
inline constexpr u16 IF_CAL_MO_SETUP_VALID = 6;
inline constexpr u16 DIR_TASK_PASTE_FLAG = 245, DIR_PASTE_DIAL_PREP = 0;

// ---- What the engine knows of the built application modules ----------------------------------
// The engine's own names of the call application's call states, the network application's name
// line size, the services application's USSD text size, the settings' key-tone modes, the browser's
// bearer setting and the messages the engine's routing takes from the messaging, browser and
// infrared modules (the modules' headers name the same values; lookapps checks that they agree).
inline constexpr u8 LK_CALL_MO_SETUP_STATE = 1, LK_CALL_MT_SETUP_STATE = 2, LK_CALL_MT_ALERT_STATE = 4,
                    LK_CALL_WAITING_STATE = 7;
inline constexpr unsigned LK_NET_LINE_SIZE = 100;
inline constexpr u16 LK_SS_USSD_NOTIFY_MAX = 230;
inline constexpr u8 LK_KEY_TONE_OFF = 0, LK_KEY_TONE_MEL1 = 1, LK_KEY_TONE_BEEP = 2, LK_KEY_TONE_TONE = 3;
inline constexpr u8 LK_WNT_BEARER_CSD_ONLY = 3;
inline constexpr t_OperationType LK_APPI_SMS_CB_HZ_UPDATE_IND = 0x3323, LK_MAPI_WCTR_INIT_HSER_CNF = 0x7901,
                                 LK_MAPI_WCTR_ALERT_ASER_IND = 0x3843, LK_MAPI_IRMC_ABORT_OPERATION_IND = 0x4F3B;

// ---- The state --------------------------------------------------------------------------------
// The access application's key-lock emergency mark: 1 asks the engine to
// show the keypad-locked report when the idle screen is next drawn.
extern u8 gv_AccKeylockEmergency;
// The messaging application's vibration mark: 1 a received message does not vibrate (the ringing
// alarm sets it).
extern u8 smsVibOff;
// The messaging application's lists: the list shown (0 inbox, else outbox); below, the outbox's
// entries, its phone store read and the option chosen from a list.
extern u8 gv_SmsListType;
// The messaging display's invalidate mark: 1 once the messaging editor's screen was kept for the
// messaging application to draw it again; the editor's element clears it as it stores or restores.
extern u8 fMg4_Invalidate;
extern u16 gv_NbOutboxList;
extern bool gv_SmsPhoneInitDone, gv_sms_option_from_list;
// The call log's missed calls.
extern u16 gv_MclCount;
// The call-cost application's maximum and accumulated units.
extern u32 gv_AcmMaxCost, gv_AcmTotalCost;
// The messaging application's transfer mode (1 with a choice, 0 without, else neither), which
// names its menus' transfer item.
extern u8 gv_SmsTransferWithChoice;
// The SIM-toolkit application's mark: the main menu comes back on its toolkit entry.
extern u8 gv_StReturnMainMenu;
// The cell-broadcast application's channel names (LK_CB_CHANNELS of them, each NUL-terminated in
// LK_CB_CHANNEL_NAME_SIZE bytes, an empty one unnamed).
extern char ga_StrMsgId[LK_CB_CHANNELS][LK_CB_CHANNEL_NAME_SIZE];
// The messaging application's writing style of a new message (one byte each): the size (0 small,
// 1 normal, 2 large), the mode (0 none, 1 underline, 2 strikethrough, 3 reverse), bold and italic
// (non-zero on), the alignment (0 the language's default, 1 centre, 2 right).
extern u8 gv_Mg4WriteStyleSize, gv_Mg4WriteStyleMode, gv_Mg4WriteStyleBold, gv_Mg4WriteStyleItalic,
    gv_Mg4WriteStyleAlignment;
// The phonebook application: the service numbers the SIM holds (from its list status).
extern u16 gv_NbSdnRecords;
// The FM radio application's volume (0 to 10).
extern u8 gv_FmVolumeLevel;
// The FM radio's list state: a channel being added, the focus, the last channel index and
// frequency tuned (10 kHz units), the output path, the stored channels and their names (UTF-8,
// 30 octets and the end; empty when a channel has none).
extern u8 gv_FmAdd, gv_FmUpperFocus, gv_FmLastSaveIndex, gv_FmOutputPath;
extern u16 gv_FmCurTunnedFreq;
extern u16 ga_fm_channel[30];
extern char ga_FmChannelName[LK_FM_CHANNELS][LK_FM_NAME_SIZE];
// The FM radio's frequency search: the mark that stops it (1) and the automatic tuning mark.
extern u8 gv_FmSearchStop, gv_FmAutoTuning;
// The SIM-toolkit application's flags (bit 0x1000: help available), its help
// mark (1: help information present) and the command waiting for the user
// (0x20: play tone).
extern u16 gv_StFlag;
extern u8 gv_HelpInfo, gv_TypeofCommand;
// The phonebook's long-number mark; the report popup clears it.
extern u8 gv_phonenumlong_flag;
// The SIM-toolkit application's run-time texts, which the engine shows as
// labels 1867, 1872, 1870 and 1869: the prompt, the sub-prompt, the prompt
// text and the popup text (NUL-terminated UTF-8).
extern char ga_StPromptLabel[73], ga_StSubPromptLabel[73], ga_StPromptText[551], ga_StpopupText[551];
// The SIM toolkit's idle-mode text (SET UP IDLE MODE TEXT, NUL-terminated UTF-8; empty: none).
extern char ga_StIdleText[LK_ST_IDLE_TEXT_SIZE];
// The power-and-battery application's low-battery marks: the low-battery mark (99 when the
// battery's end is near), the battery level (0 the lowest, 255 while not known) and the low-battery alert mark.
extern u8 gv_LowBattery, gv_BatLevel, v_lowAlert_chk;
// The access application's greeting step (0 not started, 3 ended).
extern u8 gv_GreetingStep;
extern char ga_EditedString[LK_EDITED_STRING_SIZE];
extern u8 Digit_Value;
extern u8 gv_NbMelody;
extern u16 gv_DspMelodyList[LK_USER_MELODIES];
extern u8 UserMelodyList[LK_USER_MELODIES][LK_USER_MELODY_RECORD];
extern u16 EmsMelodyList[LK_USER_MELODIES];
extern u8 gv_PrivacyAll;
// ---- Messaging: mobile tracker and SOS messages ------------------------------------
// A tracker message is being sent; messages still to send; retries of the
// current one; the tracker is switched on; tracker messages sent per new card.
extern u8 gv_TrackerSending, gv_TrackerCounter, gv_TrackerRetry, gv_TrackerOn, gv_TrackerMsgNumber;
// SOS messages are being sent; sendings to the current recipient; sendings
// each recipient gets; the current recipient (0 to 4); the recipients'
// numbers (an empty one is skipped).
extern u8 gv_SosSending, gv_SosSendCount, gv_SosSendTimes, gv_SosRecipient;
extern char ga_SosRecipients[LK_SOS_RECIPIENTS][LK_SOS_NUMBER_SIZE];
// ---- Messaging and phonebook: the PC link's message-store requests -----------------
// Each request's fixed part, copied from the message body before its chain runs.
extern u8 DspExecCmgrReq[20], DspExecCmgwReq[276], DspExecCmgdReq[16], DspReadCmgrReq[16];
extern u8 DspExecLoxrReq[16], DspExecLoxdReq[16], DspExecLoxeReq[16];
// ---- Access and status ---------------------------------------------------------------
// The card's IMSI differs from the last card's; the card is a CPHS phase card;
// the start is finished; the card's initialisation is finished.
extern u8 gv_ImsiChanged, gv_CphsPhaseCard, gv_InitFinished, gv_SimInitFinished;
// The handset was started by the charger; the charger mark of that start.
extern u8 gv_ChargerStart, gv_ChargerMark;
// The loudspeaker marks (first, second, after a connection) and the headset mark.
extern u8 gv_LoudSpeaker1, gv_LoudSpeaker2, gv_LoudSpeakerAfterConnect, gv_HeadsetMark;
// The access application's frozen handset and its 30-minute mark.
extern u8 gv_MeFrozen, gv_MeFreeze30Min;
// ---- Organiser ---------------------------------------------------------------------
// The start was the organiser's automatic power-on; the clock is not initialised
// after it; the organiser's date set-up status (2: save the date on the next tick).
extern u8 gv_OrgAutoPowerOn, gv_OrgClockNotInit, gv_OrgDateSetupStatus;
// The ringing alarm's date and time (year - 2000, month, day, hour, minute).
extern u8 ga_AlarmTime[5];
// ---- Network, calls, browser, infrared -------------------------------------------------
// A manual network search from the idle screen runs.
extern u8 gv_NetManualSearch;
// The speech call's state (1 alerting, 4 ...; 0 none), the current call's
// application (2 the browser), the data-call check mark.
extern u8 gv_SpeechCallState, gv_CallAppId, gv_DataCallCheck;
// The browser's state for the PC synchronisation (4 busy, 5 idle).
extern u8 gv_WapBrowserState;
// The infrared exchange's state and its server's entry-limit mark.
extern u16 gv_IrmcState;
extern u8 gv_IrmcEntryLimit;
// The FM radio's power-off report mark and its power request to the radio
// driver (the radio's on, temporarily-off and status marks are the settings').
extern u8 gv_FmPowerOffReport;
// The editor process's state as the look sees it: an editor is started, it is
// the dialling-prefix editor, it is the phonebook search editor.
extern u8 gv_EditorStarted, gv_EditorIsPrefix, gv_EditorIsPbSearch;
// A USSD check runs (the key rules stop the animation while PIN1 is blocked).
extern u8 gv_UssdCheck;
// The SOS alert rings (type 0).
extern u8 gv_SosAlertRinging;
// ---- What the root machine reads and calls when the folder closes or the idle screen comes ------
// The call application is releasing a call (opening the folder then answers no incoming call).
extern u8 gv_CallReleasing;
// The messaging application: its media-extraction mark, its default-text lock, and the abort of
// a message being sent (the sending screen's wait is given up).
extern u8 gv_MediaExtraction, gv_DefaultTextLock;
// The browser application: the mark of a URL cut into a bookmark, and whether the push message
// that waits may still be shown on the idle screen.
extern u8 gv_CutUrlBookmark;
// The ringer melody and its level, the mark that the incoming-call melody plays.
extern u8 gv_RingerMelody, gv_RingerLevel, gv_IncomingMelodyPlaying;
// The call application's line the calls go out on (0 line 1, 1 line 2).
extern u8 gv_SelectedLine;
// The greeting's sources: the card has a service-provider name; operator names
// are supported; the network's second exception case applies.
extern u8 gv_SimHasSpn, gv_OnsSupported, gv_NetException2;
// The call application's DTMF string state (its sending mark is the call module's).
extern u8 gv_DtmfStringState;
// The display driver's state (0 off).
extern u8 gv_DisplayDriverState;
// ---- What the look's animation timers drive -------------------------------------------
// The messaging engine's timer (TIMER_MAGIC4): periodic or one-shot, its period
// in ticks; the engine takes its events through lka_CLIENTPROCESSMESSAGE2 (its answer).
extern u8 gv_Mg4TimerPeriodic;
extern u32 gv_Mg4TimerPeriod;
// The messaging preset object shown (its list index) and its animation frame (0 to 3), redrawn by
// Mg4_DisplayPresetObject.
extern u8 gv_Mg4PresetIndex, gv_Mg4PresetFrame;
// The media box's animated picture: its list index, its frame and frame count (0: not animated),
// whether it is a multimedia message's picture behind the list; redrawn by Mbox_DisplayImage or
// lka_MBox_DisplayMMSImage (index, frame, mode).
extern u8 gv_MboxImageIndex, gv_MboxFrame, gv_MboxFrames, gv_MboxMmsImage;
// The settings' wallpaper screen: its animation frame (0 to 7), redrawn by Set_DisplayWallpaper.
extern u8 gv_SetWallpaperFrame;
// Charging (1 charging, 2 suspended), the field strength (RXLEV) and a full charge reported.
extern u8 gv_InCharge, gv_FieldStrength, gv_full_charge_reached;
