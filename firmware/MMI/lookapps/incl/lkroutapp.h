// What the application modules keep that the user-interface engine's routing
// stage reads and writes while it handles an indication for them: the
// messaging module's mobile tracker and SOS sending, its request records for
// the PC link's message-store requests, the access, status, network, call,
// infrared and organiser marks, and the ringing alarm's record.
#pragma once

#include "basictypes.h"

// ---- Messaging: mobile tracker and SOS messages ------------------------------------
// A tracker message is being sent; messages still to send; retries of the
// current one; the tracker is switched on; tracker messages sent per new card.
extern u8 gv_TrackerSending, gv_TrackerCounter, gv_TrackerRetry, gv_TrackerOn, gv_TrackerMsgNumber;
inline constexpr u8 LK_SOS_RECIPIENTS = 5, LK_SOS_NUMBER_SIZE = 41;
// SOS messages are being sent; sendings to the current recipient; sendings
// each recipient gets; the current recipient (0 to 4); the recipients'
// numbers (an empty one is skipped).
extern u8 gv_SosSending, gv_SosSendCount, gv_SosSendTimes, gv_SosRecipient;
extern char ga_SosRecipients[LK_SOS_RECIPIENTS][LK_SOS_NUMBER_SIZE];

// ---- Messaging and phonebook: the PC link's message-store requests -----------------
// Each request's fixed part, copied from the message body before its chain runs.
extern u8 DspExecCmgrReq[20], DspExecCmgwReq[276], DspExecCmgdReq[16], DspReadCmgrReq[16];
extern u8 DspExecFsciReq[32], DspExecFscdReq[80], DspExecFsdiReq[80], DspExecFsdlReq[80], DspExecFsfeReq[102],
    DspExecFsfrReq[102], DspExecFsfwReq[136], DspExecFsslReq[120];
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
bool Org_IsAutopowerOn();
// The ringing alarm's record and the alarms as stored (14 bytes each; the
// alarm's time, Time_t, is the five bytes from byte 2: seconds, minutes, hours,
// 12/24-hour form, AM/PM).
typedef struct st_DspAlarmOut {
  u8 Type, Index, IconNum, v_Passed;
} DspAlarmOut_t;
extern DspAlarmOut_t DspAlarmOut;
inline constexpr u8 LK_ALARM_RECORD = 14, LK_ALARMS = 4;  // the organiser's store: HEE_ReadAlarm (lkapps.h)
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
void wap_DeactivatedByNotDeviceButBrowser();
// The infrared exchange's state and its server's entry-limit mark.
extern u16 gv_IrmcState;
extern u8 gv_IrmcEntryLimit;
// The FM radio's power-off report mark and its power request to the radio
// driver (the radio's on, temporarily-off and status marks are the settings').
extern u8 gv_FmPowerOffReport;
void fm2_1PowerOnOffReq();
// The editor process's state as the look sees it: an editor is started, it is
// the dialling-prefix editor, it is the phonebook search editor.
extern u8 gv_EditorStarted, gv_EditorIsPrefix, gv_EditorIsPbSearch;
// A USSD check runs (the key rules stop the animation while PIN1 is blocked).
extern u8 gv_UssdCheck;
// The SOS alert rings (type 0).
extern u8 gv_SosAlertRinging;
// The settings application's stored user settings (setting 0x27: the
// automatic key lock; 0x25: answer a call by opening the folder; 18: the
// predictive-text language, 0 English, 1 Indonesian, 2 Thai); null for a
// setting it does not keep.
u8* set1_0read_eeprom(u32 vp_Setting);
inline constexpr u32 LK_ANSWER_BY_OPENING_SETTING = 0x25;
extern u8 gv_AutoKeylockSetting, gv_AnswerByOpeningSetting, gv_PredictiveLanguageSetting;

// ---- What the root machine reads and calls when the folder closes or the idle screen comes ------
// The call application is releasing a call (opening the folder then answers no incoming call).
extern u8 gv_CallReleasing;
// The messaging application: its media-extraction mark, its default-text lock, and the abort of
// a message being sent (the sending screen's wait is given up).
extern u8 gv_MediaExtraction, gv_DefaultTextLock;
void sms1_20Abort();
// The browser application: the mark of a URL cut into a bookmark, and whether the push message
// that waits may still be shown on the idle screen.
extern u8 gv_CutUrlBookmark;
bool wap_CheckPushValidation();
// The phonebook application's folder mark back to its start.
void dir_FlipOffFlagInit();

// ---- What the look's timers call and read ------------------------------------------------
// The messaging application's alert: stop (0) or a vibration step (1), the
// reset of its parameters, the check for unread SOS messages.
void sms2_47CtrlSmsAlert(u8 vp_Step);
void sms2_55ResetSmsAlertParam();
void sms3_187CheckUnreadSOSMsgExist();
// The ringer melody and its level, the mark that the incoming-call melody plays.
extern u8 gv_RingerMelody, gv_RingerLevel, gv_IncomingMelodyPlaying;
// The call application's line the calls go out on (0 line 1, 1 line 2).
extern u8 gv_SelectedLine;
// The greeting's sources: the card has a service-provider name; operator names
// are supported; the network's second exception case applies.
extern u8 gv_SimHasSpn, gv_OnsSupported, gv_NetException2;
// The organiser's check of the saved time against the clock at the start.
void Org_CompareSavedTimeWithCurrentTime();
// The call application's DTMF string state (its sending mark is the call module's).
extern u8 gv_DtmfStringState;
// The display driver's state (0 off).
extern u8 gv_DisplayDriverState;

// ---- What the look's animation timers drive -------------------------------------------
// The messaging engine's timer (TIMER_MAGIC4): periodic or one-shot, its period
// in ticks; the engine takes its events through CLIENTPROCESSMESSAGE2 (its answer).
extern u8 gv_Mg4TimerPeriodic;
extern u32 gv_Mg4TimerPeriod;
s8 CLIENTPROCESSMESSAGE2(u32 vp_Event, u32 vp_Parameter, void* pp_Data);
// The messaging preset object shown (its list index) and its animation frame (0 to 3), redrawn by
// Mg4_DisplayPresetObject.
extern u8 gv_Mg4PresetIndex, gv_Mg4PresetFrame;
void Mg4_DisplayPresetObject(u32 vp_Index, u32 vp_Frame);
// The media box's animated picture: its list index, its frame and frame count (0: not animated),
// whether it is a multimedia message's picture behind the list; redrawn by Mbox_DisplayImage or
// MBox_DisplayMMSImage (index, frame, mode).
extern u8 gv_MboxImageIndex, gv_MboxFrame, gv_MboxFrames, gv_MboxMmsImage;
void Mbox_DisplayImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode);
void MBox_DisplayMMSImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode);
// The settings' wallpaper screen: its animation frame (0 to 7), redrawn by Set_DisplayWallpaper.
extern u8 gv_SetWallpaperFrame;
void Set_DisplayWallpaper(u32 vp_Arrows);
