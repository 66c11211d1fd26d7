// Stand-in for the application modules until each is built: they start with
// nothing to set up, send no request, answer no condition, have nothing to do
// locally and expect no answer; every chain the engine starts ends at once.
#include "lkapps.h"
#include "lkapps_stub.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "basictypes.h"
#include "lk1mcc.h"

#define LK_APP(prefix, group, requests)                         \
  void prefix##0_0init() {}                                     \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  void prefix##0_3ip(void*, const t_mcc*) {}                    \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }     \
  void prefix##0_5task(const t_mcc*) {}                         \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
#include "lkapps.def"
#undef LK_APP

#define LK_CHAIN(name) const t_mcc name[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
#include "lkchains.def"
#undef LK_CHAIN

#define LK_CHAIN(name) #name,
const char* const k_lk_StubbedChains[] = {
#include "lkchains.def"
    nullptr,
};
#undef LK_CHAIN

u8 gv_AccKeylockEmergency = 0;
u16 gv_StFlag = 0;  // neutral: no toolkit help, no command waiting, no long number
u8 gv_HelpInfo = 0, gv_TypeofCommand = 0, gv_phonenumlong_flag = 0;
char ga_EditedString[LK_EDITED_STRING_SIZE];
u8 Digit_Value = 0;

namespace {
u16 g_Inbox, g_Outbox;
}  // namespace
u16 sms2_40GetTotalNumMsgInbox() { return g_Inbox; }
u16 sms2_40GetTotalNumMsgOutbox() { return g_Outbox; }
u16 gv_MclCount = 0;
namespace {
u16 g_ToRead = 0, g_Waiting = 0;
}  // namespace
u16 sms2_46GetNumOfToReadMsg() { return g_ToRead; }
u16 sms2_58GetNbMsgWaiting() { return g_Waiting; }
void lkapps_stub_SetIdleCounts(u16 vp_ToRead, u16 vp_Waiting) {
  g_ToRead = vp_ToRead;
  g_Waiting = vp_Waiting;
}
// The organiser: three alarm records, the snoozes and melodies asked for.
namespace {
u8 g_Alarms[3][HEE_ALARM_RECORD_SIZE];
std::vector<u8> g_Snoozes, g_OrgMelodies;
}  // namespace
void HEE_ReadAlarm(void* p_HEE_data, u8 Index) {
  if (p_HEE_data == nullptr) return;
  std::memset(p_HEE_data, 0, HEE_ALARM_RECORD_SIZE);
  if (Index < 3) std::memcpy(p_HEE_data, g_Alarms[Index], HEE_ALARM_RECORD_SIZE);
}
void HEE_WriteAlarm(const void* p_HEE_data, u8 Index) {
  if (p_HEE_data != nullptr && Index < 3) std::memcpy(g_Alarms[Index], p_HEE_data, HEE_ALARM_RECORD_SIZE);
}
void Org_SaveAlarmSnooze(u8 v_AfterMins) { g_Snoozes.push_back(v_AfterMins); }
void Org_PlayMelody(u8 vp_Melody) { g_OrgMelodies.push_back(vp_Melody); }
u8 CheckStartUpCause() { return 0; }
void lkapps_stub_SetAlarmTime(u8 vp_Index, u8 vp_Hours, u8 vp_Minutes) {
  if (vp_Index >= 3) return;
  g_Alarms[vp_Index][0] = vp_Index;
  g_Alarms[vp_Index][1] = 1;
  g_Alarms[vp_Index][3] = vp_Minutes;
  g_Alarms[vp_Index][4] = vp_Hours;
}
// Call costs: no advice of charge unless a test sets it.
u32 gv_AcmMaxCost = 0, gv_AcmTotalCost = 0;
u8 gv_LenCurrency = 0;
namespace {
bool g_AocInSim = false;
}  // namespace
bool aoc1_20AocAvailableInSim() { return g_AocInSim; }
bool aoc1_21PuctValid() { return false; }
bool aoc1_19ConvCostToStrWithUnit(u32 v_NumOfUnit, char* p_StrCost) {
  if (p_StrCost != nullptr) std::snprintf(p_StrCost, 16, "%lu", static_cast<unsigned long>(v_NumOfUnit));
  return p_StrCost != nullptr;
}
void lkapps_stub_SetAocInSim(bool vp_On) { g_AocInSim = vp_On; }

u8 gv_FmVolumeLevel = 5;
namespace {
std::vector<u8> g_FmWrites;
u32 g_FmSettings = 0;
}  // namespace
void fm2_2SettingReq() { ++g_FmSettings; }
void fm1_6write_eeprom(u8 vp_EepID, void* pp_Data, u8) {
  if (vp_EepID == 0 && pp_Data != nullptr) g_FmWrites.push_back(*static_cast<u8*>(pp_Data));
}
std::vector<u8> lkapps_stub_TakeFmVolumeWrites() { return std::exchange(g_FmWrites, {}); }
u32 lkapps_stub_FmSettingRequests() { return g_FmSettings; }
std::vector<u8> lkapps_stub_TakeSnoozes() { return std::exchange(g_Snoozes, {}); }
std::vector<u8> lkapps_stub_TakeOrgMelodies() { return std::exchange(g_OrgMelodies, {}); }

void lkapps_stub_SetMessageCounts(u16 vp_Inbox, u16 vp_Outbox) {
  g_Inbox = vp_Inbox;
  g_Outbox = vp_Outbox;
}
void aoc0_7SetAocShowTimeFlag(u8) {}
char ga_StPromptLabel[73], ga_StSubPromptLabel[73], ga_StPromptText[551], ga_StpopupText[551];
u8 gv_GreetingStep = 3;  // neutral: the stand-in shows no greeting, the start counts as ended
