// The applications' state the engine shows (lk1appdata.h), as at a fresh start: what no module
// has written yet reads as the neutral value (no greeting to show, the messaging store ready,
// the battery level not known, the FM volume 5, a normal writing style, no transfer choice).
#include "lk1appdata.h"

#include "basictypes.h"

u8 gv_AccKeylockEmergency = 0;
u16 gv_StFlag = 0;  // neutral: no toolkit help, no command waiting, no long number
u8 gv_HelpInfo = 0, gv_TypeofCommand = 0, gv_phonenumlong_flag = 0;
char ga_EditedString[LK_EDITED_STRING_SIZE];
u8 Digit_Value = 0;
u8 gv_SmsListType;
u8 fMg4_Invalidate;  // neutral: nothing kept to draw again
u16 gv_NbOutboxList;
bool gv_SmsPhoneInitDone = true, gv_sms_option_from_list;
u16 gv_MclCount = 0;
u8 gv_NbMelody;
u16 gv_DspMelodyList[LK_USER_MELODIES];
u8 UserMelodyList[LK_USER_MELODIES][LK_USER_MELODY_RECORD];
u16 EmsMelodyList[LK_USER_MELODIES];
u8 gv_PrivacyAll;
u8 smsVibOff = 0;
char ga_StIdleText[LK_ST_IDLE_TEXT_SIZE] = "";
u32 gv_AcmMaxCost = 0, gv_AcmTotalCost = 0;
u8 gv_SmsTransferWithChoice = 2, gv_StReturnMainMenu = 0;
u8 gv_FmVolumeLevel = 5;
u8 gv_FmAdd, gv_FmUpperFocus, gv_FmLastSaveIndex, gv_FmOutputPath;
u8 gv_FmSearchStop, gv_FmAutoTuning;
u16 gv_FmCurTunnedFreq;
u16 ga_fm_channel[30];
char ga_FmChannelName[LK_FM_CHANNELS][LK_FM_NAME_SIZE];
char ga_StPromptLabel[73], ga_StSubPromptLabel[73], ga_StPromptText[551], ga_StpopupText[551];
u8 gv_GreetingStep = 3;  // neutral: the stand-in shows no greeting, the start counts as ended
char ga_StrMsgId[LK_CB_CHANNELS][LK_CB_CHANNEL_NAME_SIZE];
u16 gv_NbSdnRecords = 0;
u8 gv_LowBattery = 0, gv_BatLevel = PAP_LEVEL_UNKNOWN, v_lowAlert_chk = 0;
u8 gv_InCharge = 0, gv_FieldStrength = 0, gv_full_charge_reached = 0;
u8 gv_TrackerSending, gv_TrackerCounter, gv_TrackerRetry, gv_TrackerOn, gv_TrackerMsgNumber;
u8 gv_SosSending, gv_SosSendCount, gv_SosSendTimes, gv_SosRecipient;
char ga_SosRecipients[LK_SOS_RECIPIENTS][LK_SOS_NUMBER_SIZE];
u8 DspExecCmgrReq[20], DspExecCmgwReq[276], DspExecCmgdReq[16], DspReadCmgrReq[16];
u8 DspExecLoxrReq[16], DspExecLoxdReq[16], DspExecLoxeReq[16];
u8 gv_ImsiChanged, gv_CphsPhaseCard, gv_InitFinished, gv_SimInitFinished;
u8 gv_ChargerStart, gv_ChargerMark;
u8 gv_LoudSpeaker1, gv_LoudSpeaker2, gv_LoudSpeakerAfterConnect, gv_HeadsetMark;
u8 gv_MeFrozen, gv_MeFreeze30Min;
u8 gv_OrgAutoPowerOn, gv_OrgClockNotInit, gv_OrgDateSetupStatus;
u8 ga_AlarmTime[5];
u8 gv_NetManualSearch;
u8 gv_SpeechCallState, gv_CallAppId, gv_DataCallCheck;
u8 gv_WapBrowserState;
u16 gv_IrmcState;
u8 gv_IrmcEntryLimit;
u8 gv_FmPowerOffReport;
u8 gv_EditorStarted, gv_EditorIsPrefix, gv_EditorIsPbSearch;
u8 gv_UssdCheck;
u8 gv_SosAlertRinging;
u8 gv_RingerMelody, gv_RingerLevel, gv_IncomingMelodyPlaying;
u8 gv_SelectedLine = 0;
u8 gv_SimHasSpn, gv_OnsSupported, gv_NetException2;
u8 gv_DtmfStringState;
u8 gv_DisplayDriverState;
u8 gv_CallReleasing;
u8 gv_MediaExtraction, gv_DefaultTextLock, gv_CutUrlBookmark;
u8 gv_Mg4TimerPeriodic;
u32 gv_Mg4TimerPeriod;
u8 gv_Mg4PresetIndex, gv_Mg4PresetFrame;
u8 gv_MboxImageIndex, gv_MboxFrame, gv_MboxFrames, gv_MboxMmsImage;
u8 gv_SetWallpaperFrame;
u8 gv_Mg4WriteStyleSize = 1, gv_Mg4WriteStyleMode = 0, gv_Mg4WriteStyleBold = 0, gv_Mg4WriteStyleItalic = 0,
   gv_Mg4WriteStyleAlignment = 0;
