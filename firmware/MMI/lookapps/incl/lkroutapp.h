// What the application modules keep that the user-interface engine's routing
// stage reads and writes while it handles an indication for them: the
// messaging module's mobile tracker and SOS sending, its request records for
// the PC link's message-store requests, the access, status, network, call,
// infrared and organiser marks, and the ringing alarm's record.
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"
#include "lk9org.h"

extern u8 DspExecFsciReq[32], DspExecFscdReq[80], DspExecFsdiReq[80], DspExecFsdlReq[80], DspExecFsfeReq[102],
    DspExecFsfrReq[102], DspExecFsfwReq[136], DspExecFsslReq[120];

bool Org_IsAutopowerOn();
// The ringing alarm's record and the alarms as stored (14 bytes each; the
// alarm's time, Time_t, is the five bytes from byte 2: seconds, minutes, hours,
// 12/24-hour form, AM/PM).

void wap_DeactivatedByNotDeviceButBrowser();
void fm2_1PowerOnOffReq();
void sms1_20Abort();
bool wap_CheckPushValidation();
// The phonebook application's folder mark back to its start.
void dir_FlipOffFlagInit();

// ---- What the look's timers call and read ------------------------------------------------
// The messaging application's alert: stop (0) or a vibration step (1), the
// reset of its parameters, the check for unread SOS messages.
void sms2_47CtrlSmsAlert(u8 vp_Step);
void sms2_55ResetSmsAlertParam();
void sms3_187CheckUnreadSOSMsgExist();
// The organiser's check of the saved time against the clock at the start.
void Org_CompareSavedTimeWithCurrentTime();

s8 CLIENTPROCESSMESSAGE2(u32 vp_Event, u32 vp_Parameter, void* pp_Data);
void Mg4_DisplayPresetObject(u32 vp_Index, u32 vp_Frame);
void Mbox_DisplayImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode);
void MBox_DisplayMMSImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode);
void Set_DisplayWallpaper(u32 vp_Arrows);
