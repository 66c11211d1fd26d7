// The new-message alert (sms2_47CtrlSmsAlert, sms2_55ResetSmsAlertParam: lkroutapp.h) and its
// settings: block 0x0F5E holds the tone index (melody 112 + index), the alert type and the
// repetition (1: the alert comes again every 13,002 ticks while messages are to be read or the
// stores full).
#pragma once

#include "basictypes.h"

inline constexpr u8 SMS_ALERT_TONE = 0, SMS_ALERT_TYPE = 1, SMS_ALERT_REPETITION = 2;
inline constexpr u8 SMS_ALERT_SILENT = 0, SMS_ALERT_TONE_ONLY = 1, SMS_ALERT_VIBRATION = 2,
                    SMS_ALERT_VIBRATION_THEN_TONE = 3;
inline constexpr u8 SMS_MELODY_IN_CALL = 88, SMS_MELODY_TONE_BASE = 112, SMS_MELODY_SOS = 116,
                    SMS_MELODY_MEMORY_FULL = 137;
// One alert setting (kind above; any other kind 0).
u8 sms_AlertSetting(u8 vp_Kind);
// Starts the repetition timer when repetition is on and it is not running; true when started.
bool sms2_56CtrlSmsAlertRepetition();
// The in-call beep has been given in this call.
extern u8 gv_SmsAlertInCallFlag;
// The alert given (vp_Repeat 1: a vibration step's call), the vibration counters cleared, and the
// unread SOS check (the look's routing calls these through the user interface's table).
void sms2_47CtrlSmsAlert(u8 vp_Repeat);
void sms2_55ResetSmsAlertParam();
void sms3_187CheckUnreadSOSMsgExist();
