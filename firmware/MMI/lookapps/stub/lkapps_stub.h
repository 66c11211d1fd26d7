// Steering of the application modules' stand-in, for tests only. Neutral until a test steers
// it: the messages module holds no message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"

// The counts the messages module gives for its inbox and outbox.
void lkapps_stub_SetMessageCounts(u16 vp_Inbox, u16 vp_Outbox);
// The message settings the messages module gives (neutral: no centre, indexes 0, both off).
struct LkAppsMessageSettings {
  std::string centre;
  u8 validity = 0, type = 0, reply_path = 0, delivery_report = 0;
};
void lkapps_stub_SetMessageSettings(const LkAppsMessageSettings& vp_Settings);
// The messaging lists' entries (kind 0 the inbox, else the outbox): the name shown (empty:
// none), the sender's or recipient's number, searched in the phonebooks yet, the icon.
// Entries the stores gave also say where the message is kept (0 the card's record, 1 the
// handset's slot), its status and its time stamp ("yymmddhhmmss").
struct LkAppsMessage {
  LkAppsMessage() = default;
  LkAppsMessage(std::string vp_Name, std::string vp_Number, bool vp_Searched = false, u16 vp_Icon = 0)
      : name(std::move(vp_Name)), number(std::move(vp_Number)), searched(vp_Searched), icon(vp_Icon) {}
  std::string name, number;
  bool searched = false;
  u16 icon = 0;
  u8 location = 0, status = 0;
  u16 position = 0;
  std::string time;
};
void lkapps_stub_SetMessageList(u8 vp_Kind, std::vector<LkAppsMessage> vp_List);
const std::vector<LkAppsMessage>& lkapps_stub_MessageList(u8 vp_Kind);
// The phonebook read requests for numbers since the last call: (memory 0 SIM / 1 handset, number).
std::vector<std::pair<u32, std::string>> lkapps_stub_TakeDirReads();
// The unread messages and the voice-mail messages waiting the messages module counts.
// The class-0 views drawn over a presented text since the last call.
// The converter focuses announced to the organiser since the last call.
std::vector<u8> lkapps_stub_TakeConversionFocus();
// The last unit kind told (255 before any).
extern u8 gv_lkapps_ConversionType;
// The access application's failure state (Acc_CheckFailureStatus; 0 at the start).
extern u8 gv_lkapps_AccFailure;
int lkapps_stub_TakeClass0Views();
void lkapps_stub_SetIdleCounts(u16 vp_ToRead, u16 vp_Waiting);
// The cell-broadcast message received (the idle screen's cell-broadcast line); none at the start.
void lkapps_stub_SetReceivedCb(const char* pp_Text);
// The organiser's alarm record `index` (0 the morning call, 1 and 2 the alarms) set on at that time.
void lkapps_stub_SetAlarmTime(u8 vp_Index, u8 vp_Hours, u8 vp_Minutes);
// The snoozes (minutes) and organiser melodies asked for since the last call.
std::vector<u8> lkapps_stub_TakeSnoozes();
std::vector<u8> lkapps_stub_TakeOrgMelodies();
// The FM radio's volume settings written since the last call, and the tuner setting requests so far.
std::vector<u8> lkapps_stub_TakeFmVolumeWrites();
u32 lkapps_stub_FmSettingRequests();
// The FM radio settings written (item numbers) since the last call; the radio skins drawn so far.
std::vector<u8> lkapps_stub_TakeFmItemWrites();
u32 lkapps_stub_FmSkins();
// Advice of charge in the SIM (the credit line of the idle screen).
void lkapps_stub_SetAocInSim(bool vp_On);
// A price per unit set (neutral: none): the costs are then written as ten cents a unit, "N.N EUR".
void lkapps_stub_SetPuct(bool vp_On);
// The call-cost menu's entry offered (neutral: offered).
void lkapps_stub_SetAocMenuEntry(bool vp_On);
// The calls the look's animation timers made of the messaging engine, the media box and the
// wallpaper screen since the last call, and the messaging editor's drawing calls of the look's
// editor: what was called and its arguments (the wallpaper's: arrows, then the frame it was drawn
// at).
struct LkAppsAnimCall {
  enum Kind : u8 {
    kEngine,
    kPreset,
    kMboxImage,
    kMboxMmsImage,
    kWallpaper,
    kMg4Window,
    kMg4PackedSize,
    kMg4MsgSize,
    kSmsDestinationKeys
  } kind;
  u32 a, b, c;
  bool operator==(const LkAppsAnimCall&) const = default;
};
std::vector<LkAppsAnimCall> lkapps_stub_TakeAnimCalls();
// The infrared exchange: its state, whether it waits for an inbox object and for the person's
// confirmation (the counts below start again); the stops asked for, and the (receive, send) screens drawn, since the
// last call.
void lkapps_stub_SetIrda(u16 vp_State, u8 vp_WaitsForObject, u8 vp_InConfirm);
int lkapps_stub_TakeIrdaStops();
std::pair<int, int> lkapps_stub_TakeIrdaScreens();
// The FM radio frequency presets drawn (fm1_3DisplayFreqPre) since the last call.
int lkapps_stub_TakeFreqPresets();
// The cell-broadcast application: reception on (non-zero), the messages it keeps, its channels'
// names (a name of 21 bytes or more fills its slot without an end) and the messages' icons.
void lkapps_stub_SetCb(u8 vp_Reception, u16 vp_Messages, const std::vector<std::string>& vp_Channels,
                       std::vector<u8> vp_Icons);
// The browser's push inbox count and the security locks that are on.
void lkapps_stub_SetPushMessages(u16 vp_Count);
void lkapps_stub_SetLockLevel(u8 vp_Level);
// The browser's settings values: the text written for the depths 3 to 8 given (missing ones 0),
// the values forgotten, the depths of each value asked for since the last call.
void lkapps_stub_SetWapValue(std::vector<u8> vp_Depths, std::string vp_Text);
void lkapps_stub_ClearWapValues();
std::vector<std::vector<u8>> lkapps_stub_TakeWapValueCalls();
// The media box's lists (0 images, 1 melodies, 2 directory melodies, 3 voice): name and icon of each item.
void lkapps_stub_SetMediaBox(u8 vp_Kind, std::vector<std::pair<std::string, u16>> vp_Items);
// What the root machine reads and calls of the applications: the start-up cause (0 at the start;
// 66 and 194 a start by the charger), whether a waiting push may still be shown (yes at the
// start), and the calls it made (sms1_20Abort, dir_FlipOffFlagInit, wap_CheckPushValidation) since
// the last call; the reset puts these, the call's release mark, the messaging and browser marks and
// the answer-by-opening setting back to their start.
void lkapps_stub_SetStartUpCause(u8 vp_Cause);
void lkapps_stub_SetPushValid(bool vp_Valid);
std::vector<std::string> lkapps_stub_TakeRootCalls();
void lkapps_stub_ResetRoot();
