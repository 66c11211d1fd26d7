// Stand-in for the application modules until each is built: they start with
// nothing to set up, send no request, answer no condition, have nothing to do
// locally and expect no answer; every chain the engine starts ends at once.
#include "cal6chain.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "dir.h"
#include "lkdir.h"
#include "lksmsme.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"
#include "hcl.h"
#include "hfm.h"
#include "call.h"
#include "irmc.h"
#include "lk1appfn.h"
#include "lk1appvar.h"
#include "net.h"
#include "sms.h"
#include "ss.h"
#include "wctr.h"
#include "wpi.h"
#include "wnet.h"
#include "lk1hook.h"
#include "lkimgmel.h"
#include "lkirda.h"
#include "lkroutapp.h"
#include "lk1mcc.h"
#include "lk1text.h"
#include "lk2dlist.h"
#include "lk2err.h"
#include "lk3ebuf.h"
#include "org.h"
#include "settings.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spmcodec.h"
#include "spvdiri.h"
#include "upv0fct.h"

// The phonebook's look-ups of the message list on their way to the module, and the messaging
// module's side of their answers (below).
void lkapps_RecordedDirRead(u32 vp_Memory, const void* pp_SearchRecord);
void SenderNameToList();

#define LK_APP(prefix, group, requests)                         \
  void prefix##0_0init() {}                                     \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  void prefix##0_3ip(void*, const t_mcc*) {}                    \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }     \
  void prefix##0_5task(const t_mcc*) {}                         \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
#define LK_APP_BUILT(prefix, group, requests)
#define LK_APP_HOOKS(prefix, group, requests)
#define LK_APP_IP_IF(prefix, group, requests)                   \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  void prefix##0_5task(const t_mcc*) {}                         \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
#define LK_APP_REQ(prefix, group, requests)  \
  void prefix##0_3ip(void*, const t_mcc*) {} \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }
#define LK_APP_IP(prefix, group, requests)                      \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }     \
  void prefix##0_5task(const t_mcc*) {}                         \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
// The messaging module's input-step and task hooks are its own (its store, its box lists).
#define LK_APP_IP_TASK(prefix, group, requests)                 \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }     \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
#include "lkapps.def"
#undef LK_APP_IP_TASK
#undef LK_APP_REQ
#undef LK_APP_IP_IF
#undef LK_APP_IP
#undef LK_APP_HOOKS
#undef LK_APP_BUILT
#undef LK_APP

#define LK_CHAIN(name) #name,
#define LK_CALLED_CHAIN(name) #name,
#define LK_STATE_CHAIN(name, state) #name,
const char* const k_lk_StubbedChains[] = {
#include "lkchains.def"
#include "lkcalled.def"
#include "lkstates.def"
    nullptr,
};
#undef LK_STATE_CHAIN
#undef LK_CALLED_CHAIN
#undef LK_CHAIN

// Each module's record: its start function, its hooks and its answer table.
namespace {

#define LK_APP(prefix, group, requests)                                                                       \
  const t_lk_AppRecord k_##prefix##Record = {                                                                 \
      prefix##0_0init,           prefix##0_1bs, prefix##0_2rp, prefix##0_3ip, prefix##0_4if, prefix##0_5task, \
      ga_##prefix##_cnf_err_tab, requests};
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP
// The functions the engine calls (lk1appfn.def): the stand-ins give every one.
#define dir1_6SendReadReqForSms lkapps_RecordedDirRead
const t_lk_AppFunctions k_Functions = {
#define LK_APP_FN(type, name, params, args, neutral) name,
#define LK_APP_PROC(name, params, args) name,
#include "lk1appfn.def"
#undef LK_APP_PROC
#undef LK_APP_FN
};
#undef dir1_6SendReadReqForSms
// The places of the built modules' state the engine shows (lk1appvar.def), every one.
const t_lk_AppVariables k_Variables = {
#define LK_APP_VAR(type, name) &name,
#define LK_APP_ARR(type, name, dims) &name,
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR
};
// The engine's own names of the modules' values are the modules' values.
static_assert(LK_CALL_MO_SETUP_STATE == CALL_MO_SETUP_STATE && LK_CALL_MT_SETUP_STATE == CALL_MT_SETUP_STATE &&
              LK_CALL_MT_ALERT_STATE == CALL_MT_ALERT_STATE && LK_CALL_WAITING_STATE == CALL_WAITING_STATE);
static_assert(LK_NET_LINE_SIZE == NET_NAME_SIZE && LK_SS_USSD_NOTIFY_MAX == SS_USSD_NOTIFY_MAX);
static_assert(LK_KEY_TONE_OFF == KEY_TONE_OFF && LK_KEY_TONE_MEL1 == KEY_TONE_MEL1 &&
              LK_KEY_TONE_BEEP == KEY_TONE_BEEP && LK_KEY_TONE_TONE == KEY_TONE_TONE &&
              LK_WNT_BEARER_CSD_ONLY == WNT_BEARER_CSD_ONLY);
static_assert(LK_APPI_SMS_CB_HZ_UPDATE_IND == APPI_SMS_CB_HZ_UPDATE_IND &&
              LK_MAPI_WCTR_INIT_HSER_CNF == MAPI_WCTR_INIT_HSER_CNF &&
              LK_MAPI_WCTR_ALERT_ASER_IND == MAPI_WCTR_ALERT_ASER_IND &&
              LK_MAPI_IRMC_ABORT_OPERATION_IND == MAPI_IRMC_ABORT_OPERATION_IND);
}  // namespace

// The stand-ins' records, each under its application number, and their chains, each into the
// engine's slot of its name.
void lkapps_Register() {
  lk_RegisterFunctions(&k_Functions);
  lk_RegisterVariables(&k_Variables);
#define LK_APP(prefix, group, requests) lk_RegisterApp(group, &k_##prefix##Record);
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP
  cal6_RegisterChains();
  lk_RegisterChain(LKC_mcc_acc_sos_keylock, lkapp_acc_sos_keylock);
  lk_RegisterChain(LKC_mcc_at_speech_outcall_ind, lkapp_at_speech_outcall_ind);
  lk_RegisterChain(LKC_mcc_dir_check_speed_dial, lkapp_dir_check_speed_dial);
  lk_RegisterChain(LKC_mcc_dir_check_vms_dial, lkapp_dir_check_vms_dial);
  lk_RegisterChain(LKC_mcc_dir_idle_phonebook_save, lkapp_dir_idle_phonebook_save);
  lk_RegisterChain(LKC_mcc_net_no_registration_ind, lkapp_net_no_registration_ind);
  lk_RegisterChain(LKC_mcc_net_registration_ind, lkapp_net_registration_ind);
  lk_RegisterChain(LKC_mcc_org_alarm_event_ind, lkapp_org_alarm_event_ind);
  lk_RegisterChain(LKC_mcc_pap_bat_field_status_ind, lkapp_pap_bat_field_status_ind);
  lk_RegisterChain(LKC_mcc_set_key_pressed_check_backlight_keytones_on,
                   lkapp_set_key_pressed_check_backlight_keytones_on);
  lk_RegisterChain(LKC_mcc_set_key_pressed_check_backlight_on, lkapp_set_key_pressed_check_backlight_on);
  lk_RegisterChain(LKC_mcc_sms_exec_cmgd_req, lkapp_sms_exec_cmgd_req);
  lk_RegisterChain(LKC_mcc_sms_exec_cmgr_req, lkapp_sms_exec_cmgr_req);
  lk_RegisterChain(LKC_mcc_sms_exec_cmgw_req, lkapp_sms_exec_cmgw_req);
  lk_RegisterChain(LKC_mcc_sms_exec_req_err, lkapp_sms_exec_req_err);
  lk_RegisterChain(LKC_mcc_sms_read_cmgr_req, lkapp_sms_read_cmgr_req);
  lk_RegisterChain(LKC_mcc_sms_receive_msg_ind, lkapp_sms_receive_msg_ind);
  lk_RegisterChain(LKC_mcc_sms_status_msg_list_ind, lkapp_sms_status_msg_list_ind);
}

// The organiser's answer to the clock's alarm event that the look passes on (the record of the
// alarm, `DspAlarmOut`, filled as the event found it): the ringing-alarm screen.
const t_mcc lkapp_org_alarm_event_ind[] = {{MCC_DISP_ALARM_OUT, 0, 0, 0, 0, nullptr, 0},
                                           {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

namespace {
u16 g_Inbox, g_Outbox;
}  // namespace
u16 sms2_40GetTotalNumMsgInbox() { return g_Inbox; }

namespace {
std::vector<LkAppsMessage> g_Lists[2];
std::vector<std::pair<u32, std::string>> g_DirReads;
std::vector<LkAppsMessage>& Shown() { return g_Lists[gv_SmsListType == 0 ? 0 : 1]; }
constexpr std::size_t kSearchRecord = 24, kNumberMax = 22, kNameMax = 242;
constexpr u16 kNoEntry = 0xFFFF;
// The inbox keeps at most the card's and the handset store's messages together.
constexpr std::size_t kInboxMax = 255;
u16 g_SearchIndex = kNoEntry;  // the entry whose number the last look-up asked for
}  // namespace
// An entry's name, else its number (an entry without a name in the phonebooks shows its number).
char* sms3_86GetListName(void*, u16 vp_Index) {
  const std::vector<LkAppsMessage>& l = Shown();
  if (vp_Index >= l.size()) return nullptr;
  const std::string& shown = l[vp_Index].name.empty() ? l[vp_Index].number : l[vp_Index].name;
  return shown.empty() ? nullptr : const_cast<char*>(shown.c_str());
}
u16 sms3_87GetListIndex(u8 vp_ListType, u16 vp_Index) {
  const std::vector<LkAppsMessage>& l = g_Lists[vp_ListType == 0 ? 0 : 1];
  return vp_Index < l.size() ? l[vp_Index].icon : 0;
}
u16 sms3_85GetMenuIndexToSearch(u16 vp_Start, u16 vp_End, void* pp_SearchRecord) {
  const std::vector<LkAppsMessage>& l = Shown();
  for (std::size_t i = vp_Start; i <= vp_End && i < l.size(); ++i) {
    if (l[i].searched || l[i].number.empty()) continue;
    if (pp_SearchRecord != nullptr) {
      std::memset(pp_SearchRecord, 0, kSearchRecord);
      std::memcpy(pp_SearchRecord, l[i].number.data(), std::min(l[i].number.size(), kNumberMax));
    }
    g_SearchIndex = static_cast<u16>(i);
    return g_SearchIndex;
  }
  g_SearchIndex = kNoEntry;
  return kNoEntry;
}
void sms3_84SearchSameNumAndPutName(u8 vp_ListKind, u16 vp_Index, const char* pp_Name) {
  std::vector<LkAppsMessage>& l = g_Lists[vp_ListKind == 0 ? 0 : 1];
  if (vp_Index >= l.size()) return;
  const std::string number = l[vp_Index].number;
  for (LkAppsMessage& m : l) {
    if (m.searched || m.number != number) continue;
    m.name = pp_Name != nullptr ? std::string(pp_Name, strnlen(pp_Name, kNameMax)) : std::string();
    m.searched = true;
  }
}
namespace {
// The list icons (the look's icon ids): unread or unsent, read or sent.
constexpr u16 kIconClosed = 115, kIconOpen = 116;
u16 IconOf(u8 vp_Box, u8 vp_Status) {
  if (vp_Box == SMS_BOX_OUTBOX) return vp_Status == SPM_STATUS_SENT ? kIconOpen : kIconClosed;
  return vp_Status == SPM_STATUS_TO_BE_READ || vp_Status == SPM_STATUS_SR_TO_BE_READ ? kIconClosed : kIconOpen;
}
void Count(u8 vp_Box) {
  const u16 n = static_cast<u16>(g_Lists[vp_Box == SMS_BOX_INBOX ? 0 : 1].size());
  if (vp_Box == SMS_BOX_INBOX)
    g_Inbox = n;
  else
    g_Outbox = gv_NbOutboxList = n;
}
// Unread entries first (inbox), unsent first (outbox).
bool First(u8 vp_Box, const LkAppsMessage& m) {
  return vp_Box == SMS_BOX_INBOX ? (m.status == SPM_STATUS_TO_BE_READ || m.status == SPM_STATUS_SR_TO_BE_READ)
                                 : m.status != SPM_STATUS_SENT;
}
}  // namespace

void sms3_AddBoxEntry(u8 vp_Box, const char* pp_Number, u8 vp_Location, u16 vp_Position, u8 vp_Status,
                      const char* pp_Time) {
  const u8 box = vp_Box == SMS_BOX_INBOX ? SMS_BOX_INBOX : SMS_BOX_OUTBOX;
  std::vector<LkAppsMessage>& l = g_Lists[box];
  if (l.size() >= kInboxMax) return;
  LkAppsMessage m;
  if (pp_Number != nullptr) m.number.assign(pp_Number, strnlen(pp_Number, kNumberMax));
  if (pp_Time != nullptr) m.time.assign(pp_Time, strnlen(pp_Time, SMS_TIME_KEY_SIZE - 1));
  m.location = vp_Location;
  m.position = vp_Position;
  m.status = vp_Status;
  m.icon = IconOf(box, vp_Status);
  if (box == SMS_BOX_INBOX)
    l.insert(l.begin(), m);  // the newest first
  else
    l.push_back(m);  // shown the other way round: the newest first
  Count(box);
}
void sms3_ClearBoxes() {
  for (u8 b : {SMS_BOX_INBOX, SMS_BOX_OUTBOX}) {
    g_Lists[b].clear();
    Count(b);
  }
}
void sms3_04SmsSortMenuTable() {
  for (u8 b : {SMS_BOX_INBOX, SMS_BOX_OUTBOX}) {
    std::vector<LkAppsMessage>& l = g_Lists[b];
    std::stable_sort(l.begin(), l.end(), [b](const LkAppsMessage& x, const LkAppsMessage& y) {
      if (First(b, x) != First(b, y)) return First(b, x);
      return b == SMS_BOX_INBOX && x.time > y.time;  // newest first; the outbox by status alone
    });
  }
}

namespace {
constexpr u16 kViewTextMax = 640, kViewTimeMax = 24;
// TASK_SMS_READ_MSG: the entry chosen in the box's list opened: its sender's name (else number),
// the time it was sent and its text given to the engine as the view's text; a received message
// still to be read is then marked read where it is kept, and its entry shows it.
void ReadMessage() {
  const u8 box = gv_SmsListType == 0 ? SMS_BOX_INBOX : SMS_BOX_OUTBOX;
  std::vector<LkAppsMessage>& l = g_Lists[box];
  const u16 row = lk8_MessageBoxCurrent(box);
  if (row >= l.size()) return;
  // The outbox's list shows its entries the other way round.
  const u16 index = box == SMS_BOX_INBOX ? row : static_cast<u16>(l.size() - 1 - row);
  LkAppsMessage& m = l[index];
  char text[kViewTextMax], time[kViewTimeMax];
  if (!sms3_MessageText(m.location, m.position, text, sizeof text, time, sizeof time)) return;
  std::string shown = m.name.empty() ? m.number : m.name;
  if (time[0] != '\0') shown += std::string("\n") + time;
  shown += std::string("\n") + text;
  lk8_PutViewText(shown.c_str());
  if (box != SMS_BOX_INBOX) return;
  const bool marked = m.location == SMS_LOC_ME ? sms3_32ChangeStatusMe(static_cast<u8>(m.position))
                                               : sms1_18SetNewMsgToStatusRead(static_cast<u8>(m.position), index);
  if (!marked) return;
  m.status = m.status == SPM_STATUS_SR_TO_BE_READ ? SPM_STATUS_SR_READ : SPM_STATUS_READ;
  m.icon = IconOf(box, m.status);
}
// TASK_SMS_SCROLL_MENUIDX: the row chosen in the box's list one further (vp_Next) or one back, from
// the last row to the first and from the first to the last.
void StepMessage(bool vp_Next) {
  const u8 box = gv_SmsListType == 0 ? SMS_BOX_INBOX : SMS_BOX_OUTBOX;
  const u16 n = static_cast<u16>(g_Lists[box].size());
  if (n == 0) return;
  const u16 row = lk8_MessageBoxCurrent(box);
  u16 to;
  if (vp_Next)
    to = row + 1u >= n ? 0 : static_cast<u16>(row + 1);
  else
    to = row == 0 || row >= n ? static_cast<u16>(n - 1) : static_cast<u16>(row - 1);
  lk8_SetMessageBoxCurrent(box, to);
}
}  // namespace
const char* lkapps_EditLine() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  return lk3_3ReadEditBuffer();
}
void lkapps_WriteEditLine(const char* pp_Text) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(pp_Text);
}

// The messaging module's tasks: the box chosen (TASK_SMS_SET_LIST_TYPE: a3 0 the inbox, 1 the
// outbox), the box list (TASK_SMS_CREATE_MENU, a3 0) that puts that box in the engine's long list,
// the reading (TASK_SMS_READ_MSG) that opens the entry chosen in it and the stepping
// (TASK_SMS_SCROLL_MENUIDX, a3 0 the previous row, else the next) that chooses another.
void sms0_5task(const t_mcc* pp_Mcc) {
  constexpr u16 kSetListType = 0, kCreateMenu = 21, kBoxList = 0, kScrollMenuIdx = 22, kReadMsg = 29, kSenderName = 40;
  if (pp_Mcc == nullptr) return;
  switch (pp_Mcc->v_attrib2) {
    case kSetListType:
      gv_SmsListType = pp_Mcc->v_attrib3 == 0 ? 0 : 1;
      return;
    case kReadMsg:
      ReadMessage();
      return;
    case kSenderName:
      SenderNameToList();
      return;
    case kScrollMenuIdx:
      StepMessage(pp_Mcc->v_attrib3 != 0);
      return;
    case kCreateMenu:
      if (pp_Mcc->v_attrib3 == kBoxList) lk8_PutMessageBox(gv_SmsListType);
      return;
    default:
      return;
  }
}

// The phonebook's name look-ups of the message list, recorded for the tests on their way to the
// phonebook module.
void lkapps_RecordedDirRead(u32 vp_Memory, const void* pp_SearchRecord) {
  const char* n = static_cast<const char*>(pp_SearchRecord);
  const std::size_t len = n != nullptr ? strnlen(n, kNumberMax) : 0;
  g_DirReads.emplace_back(vp_Memory, std::string(n != nullptr ? n : "", len));
  dir1_6SendReadReqForSms(vp_Memory, pp_SearchRecord);
}

// The messaging module's side of a look-up answered (its task 40, after the phonebook's sender
// name): the name found goes on every entry of the shown message list with the number asked for.
void SenderNameToList() {
  if (gv_SmsPbName[0] == '\0' || g_SearchIndex == kNoEntry) return;
  char name[kNameMax + 1];
  const std::size_t n = strnlen(gv_SmsPbName, kNameMax);
  std::memcpy(name, gv_SmsPbName, n);
  name[n] = '\0';
  sms3_84SearchSameNumAndPutName(gv_SmsListType, g_SearchIndex, name);
}
void lkapps_stub_SetMessageList(u8 vp_Kind, std::vector<LkAppsMessage> vp_List) {
  g_Lists[vp_Kind == 0 ? 0 : 1] = std::move(vp_List);
  if (vp_Kind != 0) gv_NbOutboxList = static_cast<u16>(g_Lists[1].size());
}
const std::vector<LkAppsMessage>& lkapps_stub_MessageList(u8 vp_Kind) { return g_Lists[vp_Kind == 0 ? 0 : 1]; }
std::vector<std::pair<u32, std::string>> lkapps_stub_TakeDirReads() { return std::exchange(g_DirReads, {}); }
u16 sms2_40GetTotalNumMsgOutbox() { return g_Outbox; }
namespace {
u16 g_Waiting = 0;
}  // namespace
u16 sms2_58GetNbMsgWaiting() { return g_Waiting; }
namespace {
int g_Class0Views = 0;
}  // namespace
void sms_DrawClass0View() { ++g_Class0Views; }
int lkapps_stub_TakeClass0Views() {
  const int n = g_Class0Views;
  g_Class0Views = 0;
  return n;
}
void lkapps_stub_SetIdleCounts(u16 vp_ToRead, u16 vp_Waiting) {
  sms_me_SetCardToRead(vp_ToRead);
  g_Waiting = vp_Waiting;
}
namespace {
std::string g_ReceivedCb;
}  // namespace
const char* cb1_GetReceivedCbMsg() { return g_ReceivedCb.c_str(); }
void lkapps_stub_SetReceivedCb(const char* pp_Text) { g_ReceivedCb = pp_Text != nullptr ? pp_Text : ""; }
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
namespace {
constexpr u8 kSnoozeIndex = 3;  // the clock's snooze slot (4) among the organiser's alarms
constexpr u8 kSnoozeMinutesMax = 59, kMinutesPerHour = 60, kHoursPerDay = 24, kMonthsPerYear = 12;
constexpr u8 kCheckOnRequest = 2;  // the clock's list looked at again on the organiser's request

// The clock's date and time that many minutes (below an hour) later.
void AddMinutes(RTC_Date_t* pp_Date, RTC_Time_t* pp_Time, u8 vp_Minutes) {
  u8 v_Minute = static_cast<u8>(pp_Time->mins + vp_Minutes);
  if (v_Minute >= kMinutesPerHour) {
    v_Minute = static_cast<u8>(v_Minute - kMinutesPerHour);
    if (++pp_Time->hrs >= kHoursPerDay) {
      pp_Time->hrs = 0;
      if (++pp_Date->day > org_GetDaysOneMonth(pp_Date->year, pp_Date->month)) {
        pp_Date->day = 1;
        if (++pp_Date->month > kMonthsPerYear) {
          pp_Date->month = 1;
          ++pp_Date->year;
        }
      }
      pp_Date->weekday = org_GetWhatDay(pp_Date->year, pp_Date->month, pp_Date->day);
    }
  }
  pp_Time->mins = v_Minute;
}
}  // namespace
// The snooze: a one-time clock alarm in the snooze slot that many minutes after the clock's
// present minute; the clock then programs the earliest of its alarms into the unit, so that the
// alarm event comes again at that minute. An hour or more is no snooze; while the clock's alarm
// checking is stopped (before the organiser's RTC_INIT_REQ) nothing can be programmed.
void Org_SaveAlarmSnooze(u8 v_AfterMins) {
  g_Snoozes.push_back(v_AfterMins);
  if (v_AfterMins > kSnoozeMinutesMax || RTC_InitState() == 0) return;
  RTC_Date_t v_Date{};
  RTC_Time_t v_Time{};
  if (Rtc_GetDateInRegister(&v_Date) != HCL_OK || Rtc_GetTimeInRegister(&v_Time) != HCL_OK) return;
  RTC_Alarm_t a{};
  a.date = v_Date;
  a.time = v_Time;
  AddMinutes(&a.date, &a.time, v_AfterMins);
  a.enable = 1;
  a.state = 1;
  a.mode = RTC_MODE_ONESHOT;
  a.descIndex = kSnoozeIndex;
  a.DayOfAlarm = 0;
  RTC_AddAlarm(&a);
  RTC_ClearAlarm();
  RTC_AlarmChecker(kCheckOnRequest, &v_Date, &v_Time);
}
namespace {
std::vector<u8> g_ConversionFocus;
}  // namespace
void Org_SetConversionFocus(u8 vp_Focus) { g_ConversionFocus.push_back(vp_Focus); }
u8 gv_lkapps_ConversionType = 255;
u8 gv_lkapps_AccFailure = 0;
u8 Acc_CheckFailureStatus() { return gv_lkapps_AccFailure; }
void Org_SetConversionType(u8 vp_Type) { gv_lkapps_ConversionType = vp_Type; }
std::vector<u8> lkapps_stub_TakeConversionFocus() {
  std::vector<u8> v;
  v.swap(g_ConversionFocus);
  return v;
}
void Org_PlayMelody(u8 vp_Melody) { g_OrgMelodies.push_back(vp_Melody); }
void lkapps_stub_SetAlarmTime(u8 vp_Index, u8 vp_Hours, u8 vp_Minutes) {
  if (vp_Index >= 3) return;
  g_Alarms[vp_Index][0] = vp_Index;
  g_Alarms[vp_Index][1] = 1;
  g_Alarms[vp_Index][3] = vp_Minutes;
  g_Alarms[vp_Index][4] = vp_Hours;
}
// Call costs: no advice of charge unless a test sets it.
u8 gv_LenCurrency = 0;
namespace {
bool g_AocInSim = false;
}  // namespace
bool aoc1_20AocAvailableInSim() { return g_AocInSim; }
namespace {
bool g_Puct = false;
}  // namespace
bool aoc1_21PuctValid() { return g_Puct; }
// With a price per unit set: ten cents a unit in euros.
bool aoc1_19ConvCostToStrWithUnit(u32 v_NumOfUnit, char* p_StrCost) {
  if (p_StrCost == nullptr) return false;
  if (g_Puct) {
    std::snprintf(p_StrCost, LK_COST_TEXT_SIZE, "%lu.%lu EUR", static_cast<unsigned long>(v_NumOfUnit / 10),
                  static_cast<unsigned long>(v_NumOfUnit % 10));
  } else {
    std::snprintf(p_StrCost, LK_COST_TEXT_SIZE, "%lu", static_cast<unsigned long>(v_NumOfUnit));
  }
  return true;
}
void lkapps_stub_SetPuct(bool vp_On) { g_Puct = vp_On; }
void aoc1_12Int2TimeDisplayFormat(char* p_Out, u32 v_CallTime) {
  if (p_Out == nullptr) return;
  const unsigned long h = v_CallTime / 3600 % 1000, m = v_CallTime / 60 % 60, sec = v_CallTime % 60;
  std::snprintf(p_Out, LK_CALL_TIME_TEXT_SIZE, "%02lu:%02lu:%02lu", h, m, sec);
}
void lkapps_stub_SetAocInSim(bool vp_On) { g_AocInSim = vp_On; }
namespace {
bool g_AocMenuEntry = true;
}  // namespace
bool get_aoc_number_of_menu() { return g_AocMenuEntry; }
void lkapps_stub_SetAocMenuEntry(bool vp_On) { g_AocMenuEntry = vp_On; }

namespace {
std::vector<u8> g_FmWrites;
std::vector<u8> g_FmItems;
u32 g_FmSettings = 0, g_FmSkins = 0;
constexpr u8 kKeyLeft = 6, kKeyRight = 7, kLongPress = 1;
}  // namespace
void fm2_2SettingReq() { ++g_FmSettings; }
void fm1_6write_eeprom(u8 vp_EepID, void* pp_Data, u8) {
  g_FmItems.push_back(vp_EepID);
  if (vp_EepID == 0 && pp_Data != nullptr) g_FmWrites.push_back(*static_cast<u8*>(pp_Data));
}
void fm1_10DisplaySkin() { ++g_FmSkins; }
namespace {
int v_FreqPresets;  // recorded: the FM radio's screens are not built
}  // namespace
void fm1_3DisplayFreqPre() { ++v_FreqPresets; }
int lkapps_stub_TakeFreqPresets() {
  const int n = v_FreqPresets;
  v_FreqPresets = 0;
  return n;
}
void fm2_0TunningReq(u8 vp_Key, u8 vp_TypeOfPress) {
  if (gv_FmAdd != 0) return;
  const bool sides = vp_Key == kKeyLeft || vp_Key == kKeyRight;
  t_hfm_Control_Req r{};
  r.v_OnOffMode = gv_FmPower_onoff;
  r.v_TunnedFreq = gv_FmLastSaveFreq;
  r.v_TunningMode = sides && vp_TypeOfPress == kLongPress ? 1 : 0;
  r.v_TunningDirection = vp_Key == kKeyRight ? 1 : 0;
  if (r.v_TunningMode == 0) gv_FmUpperFocus = sides ? 1 : 0;
  const u16 length = static_cast<u16>(sizeof r - sizeof(t_MsgHeader));
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof r)));
  if (m == nullptr) return;
  std::memcpy(m + 1, reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader), length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, 51), Rtk_Identity(0, PROCESS_HFM_NUMBER), HFM_CONTROL_REQ, m);
}
std::vector<u8> lkapps_stub_TakeFmItemWrites() { return std::exchange(g_FmItems, {}); }
u32 lkapps_stub_FmSkins() { return g_FmSkins; }
std::vector<u8> lkapps_stub_TakeFmVolumeWrites() { return std::exchange(g_FmWrites, {}); }
u32 lkapps_stub_FmSettingRequests() { return g_FmSettings; }
std::vector<u8> lkapps_stub_TakeSnoozes() { return std::exchange(g_Snoozes, {}); }
std::vector<u8> lkapps_stub_TakeOrgMelodies() { return std::exchange(g_OrgMelodies, {}); }

namespace {
LkAppsMessageSettings g_MsgSettings;
char g_Centre[24];  // a service centre number: "+" and up to 21 digits
}  // namespace
char* sms2_52GetSericeCenter() {
  std::snprintf(g_Centre, sizeof g_Centre, "%s", g_MsgSettings.centre.c_str());
  return g_Centre;
}
u8 sms2_52GetValidityPeriod() { return g_MsgSettings.validity; }
u8 sms2_52GetMessageType() { return g_MsgSettings.type; }
u8 sms2_53GetReplyPath() { return g_MsgSettings.reply_path; }
u8 sms2_54GetDeliveryReport() { return g_MsgSettings.delivery_report; }
void lkapps_stub_SetMessageSettings(const LkAppsMessageSettings& vp_Settings) { g_MsgSettings = vp_Settings; }

void lkapps_stub_SetMessageCounts(u16 vp_Inbox, u16 vp_Outbox) {
  g_Inbox = vp_Inbox;
  g_Outbox = vp_Outbox;
}
void aoc0_7SetAocShowTimeFlag(u8) {}

// The cell-broadcast application, the browser's push inbox, the security locks and the media box.
namespace {
u8 g_CbSettings[LK_CB_SETTINGS];
u16 g_CbMessages = 0, g_PushMessages = 0;
std::vector<u8> g_CbIcons;
u8 g_LockLevel = 0;
std::vector<std::pair<std::string, u16>> g_Mbox[4];
char g_MboxName[256];
char* MboxName(u8 vp_Kind, u16 vp_Index) {
  const auto& l = g_Mbox[vp_Kind];
  if (vp_Index >= l.size() || l[vp_Index].first.empty()) return nullptr;
  std::snprintf(g_MboxName, sizeof g_MboxName, "%s", l[vp_Index].first.c_str());
  return g_MboxName;
}
u16 MboxIcon(u8 vp_Kind, u16 vp_Index) {
  const auto& l = g_Mbox[vp_Kind];
  return vp_Index < l.size() ? l[vp_Index].second : 0;
}
}  // namespace
const u8* cb1_2read_eeprom(u8 vp_Id) { return vp_Id < LK_CB_SETTINGS ? &g_CbSettings[vp_Id] : nullptr; }
u16 cb2_104CbMsgList_get_nb_total(const void*, u8 vp_Max) { return std::min<u16>(g_CbMessages, vp_Max); }
u8 cb2_108CbMsgList_GetListIndex(u16 vp_Index) { return vp_Index < g_CbIcons.size() ? g_CbIcons[vp_Index] : 0; }
u16 wap_15GetTotalNumPushMsgInbox() { return g_PushMessages; }
namespace {
std::vector<std::pair<std::vector<u8>, std::string>> g_WapValues;
std::vector<std::vector<u8>> g_WapValueCalls;
}  // namespace
void wap_ShowTotalContents(u8 vp_Depth3, u8 vp_Depth4, u8 vp_Depth5, u8 vp_Depth6, u8 vp_Depth7, u8 vp_Depth8,
                           char* pp_Value, u16 vp_Size) {
  const std::vector<u8> path{vp_Depth3, vp_Depth4, vp_Depth5, vp_Depth6, vp_Depth7, vp_Depth8};
  g_WapValueCalls.push_back(path);
  if (pp_Value == nullptr || vp_Size == 0) return;
  for (const auto& v : g_WapValues)
    if (v.first == path) std::snprintf(pp_Value, vp_Size, "%s", v.second.c_str());
}
void lkapps_stub_SetWapValue(std::vector<u8> vp_Depths, std::string vp_Text) {
  vp_Depths.resize(6, 0);
  g_WapValues.emplace_back(std::move(vp_Depths), std::move(vp_Text));
}
void lkapps_stub_ClearWapValues() { g_WapValues.clear(); }
std::vector<std::vector<u8>> lkapps_stub_TakeWapValueCalls() { return std::exchange(g_WapValueCalls, {}); }
u8 Sec_GetLockLevel() { return g_LockLevel; }
char* Mbox_GetImageListName(u16 vp_Index) { return MboxName(0, vp_Index); }
char* Mbox_GetMelodyListName(u16 vp_Index) { return MboxName(1, vp_Index); }
char* Mbox_GetDirMelodyListName(u16 vp_Index) { return MboxName(2, vp_Index); }
char* Mbox_GetVoiceListName(u16 vp_Index) { return MboxName(3, vp_Index); }
u16 Mbox_GetImageListIndex(u16 vp_Index) { return MboxIcon(0, vp_Index); }
u16 Mbox_GetMelodyListIndex(u16 vp_Index) { return MboxIcon(1, vp_Index); }
u16 Mbox_GetVoiceListIndex(u16 vp_Index) { return MboxIcon(3, vp_Index); }
void lkapps_stub_SetCb(u8 vp_Reception, u16 vp_Messages, const std::vector<std::string>& vp_Channels,
                       std::vector<u8> vp_Icons) {
  std::memset(g_CbSettings, 0, sizeof g_CbSettings);
  g_CbSettings[LK_CB_SETTING_RECEPTION] = vp_Reception;
  g_CbMessages = vp_Messages;
  std::memset(ga_StrMsgId, 0, sizeof ga_StrMsgId);
  for (std::size_t i = 0; i < vp_Channels.size() && i < LK_CB_CHANNELS; ++i)
    std::memcpy(ga_StrMsgId[i], vp_Channels[i].data(),
                std::min<std::size_t>(vp_Channels[i].size(), LK_CB_CHANNEL_NAME_SIZE));
  g_CbIcons = std::move(vp_Icons);
}
void lkapps_stub_SetPushMessages(u16 vp_Count) { g_PushMessages = vp_Count; }
void lkapps_stub_SetLockLevel(u8 vp_Level) { g_LockLevel = vp_Level; }
void lkapps_stub_SetMediaBox(u8 vp_Kind, std::vector<std::pair<std::string, u16>> vp_Items) {
  if (vp_Kind < 4) g_Mbox[vp_Kind] = std::move(vp_Items);
}
