// Clock handler PROCESS_CLK and the alarm list: register access through the
// power-management unit, date and time setting, the minute processing, the
// alarm check with its next occurrences, and the library the organiser and
// the user interface call.
#include <cstring>

#include "appisend.h"
#include "din3def.h"
#include "dintypes.h"
#include "hcl.h"
#include "heci.h"
#include "hfd2pro.h"
#include "hw.h"
#include "tra.h"

// Keeps the handset's time and fires its stored alarms by reading and writing the unit's seconds
// counters. Every register access goes through hcl_Read, hcl_Write or hcl_Interrupt, which choose
// the access path from the calling task. A minute interrupt starts a short timer, whose expiry
// becomes a message to the handler itself; hcl_10TreatTimeMin then reads the counter, refreshes
// the cached date and time and runs RTC_AlarmChecker. The alarm code compares against that cache,
// so the cache has to be set before the check runs. The saved parameter blocks are the master copy
// of the alarms, and AlarmListArray is reloaded from them after each change.
RTC_Alarm_t AlarmListArray[RTC_NB_ALARMS];
// Cached date, and below it the cached time, as of the last minute tick, date setting or
// initialisation. The alarm code treats this pair as the present moment and does not read the
// counter for it.
RTC_Date_t s_RTC_Date;
RTC_Time_t s_RTC_Time;
// Gate of the alarm logic: while it is 0, RTC_ClearAlarm, RTC_DeleteSnooze and RTC_AlarmChecker
// return at once. RTC_InitReq sets it and RTC_StopReq clears it.
u8 v_RtcInitFlag;
// 0 until the reset timer has expired, then 1 (alarm on) or 2 (alarm off) as read from the unit,
// and 255 after an accepted date setting. Time replies only test it for non-zero.
u8 v_ClkInitState;
u8 v_clk_InitTypeResquested;
u8 v_hcl_LeapYearOffset;
DIN_PROTECTED_RAM t_clk_DateTimeCurrent s_clk_DateTimeCurrent;

namespace {

constexpr u8 PROCESS_MMI = 51;
constexpr u8 HECI_TASK = 22;
// PMU registers of the clock.
constexpr u8 HCL_REG_CONTROL = 0x03, HCL_REG_COUNTER = 6, HCL_REG_ALARM = 10, HCL_REG_INT_CONTROL = 15;
constexpr u8 HCL_CONTROL_ALARM_POWER_ON = 0x10, HCL_INT_CONTROL_ALARM_OFF = 0x08;
constexpr u32 HCL_INT_MINUTE = 4, HCL_INT_ALARM = 8;
constexpr u32 HCL_REG_FREEZE = 0xFFFF8803;
constexpr u32 HCL_WRITE_DELAY_ROUNDS = 4000;

// The organiser's alarm reload (hcl.h): none until the organiser starts.
t_hcl_AlarmReload p_hcl_AlarmReload = nullptr;

// ---- Register access by task ------------------------------------------------------------------
struct Pair {
  u8 v_Sem, v_Proc;
};
// Finds the semaphore and process that a task must present for a register access. Task 17 is
// accepted for reading only, so its writes and interrupt changes are refused.
bool hcl_PairOf(u8 vp_Task, bool vp_Read, Pair* pp_Pair) {
  struct Row {
    u8 v_Task, v_Sem, v_Proc;
  };
  static constexpr Row a_Rows[] = {{11, 47, 33}, {15, 48, 51}, {16, 58, 56}, {5, 46, 10},
                                   {12, 57, 35}, {27, 69, 77}, {23, 60, 71}, {29, 61, 81}};
  for (const Row& r : a_Rows) {
    if (r.v_Task == vp_Task) {
      *pp_Pair = {r.v_Sem, r.v_Proc};
      return true;
    }
  }
  if (vp_Read && vp_Task == 17) {
    *pp_Pair = {61, 61};
    return true;
  }
  return false;
}

// A task outside the fixed table gets an error result (reported, not blocking).
bool hcl_Refuse(u32 vp_Code) {
  // The task number is ORed into the code, whose low byte is zero for the codes passed here: a
  // write from task 30 is reported as 0x3E01231E.
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code | RtkCurrentTask());
  return false;
}

// Returns false without reading when the task has no pair, so callers must preset the buffer or
// test the result.
bool hcl_Read(u8 vp_Reg, u8* pp_Data, u8 vp_Length) {
  const u8 v_Task = RtkCurrentTask();
  // The unit's own task has no row in the pair table; without this branch its reads would be
  // refused.
  if (v_Task == HECI_TASK) return heci1_2ReadAccess(vp_Reg, pp_Data, vp_Length);
  Pair s;
  if (!hcl_PairOf(v_Task, true, &s)) return hcl_Refuse(HCL_ERR_TASK_READ);
  heci1_5ReadRegister(s.v_Sem, s.v_Proc, vp_Reg, pp_Data, vp_Length);
  return true;
}

bool hcl_Write(u8 vp_Reg, u8* pp_Data, u8 vp_Length) {
  const u8 v_Task = RtkCurrentTask();
  if (v_Task == HECI_TASK) return heci1_3WriteAccess(vp_Reg, pp_Data, vp_Length);
  Pair s;
  if (!hcl_PairOf(v_Task, false, &s)) return hcl_Refuse(HCL_ERR_TASK_WRITE);
  heci1_6WriteRegister(s.v_Sem, s.v_Proc, vp_Reg, pp_Data, vp_Length);
  return true;
}

// Unlike reads and writes, this has no branch for HECI_TASK: the caller's task must be in the pair
// table.
bool hcl_Interrupt(u32 vp_Mask, u8 vp_On, u32 vp_ErrorCode) {
  Pair s;
  if (!hcl_PairOf(RtkCurrentTask(), false, &s)) return hcl_Refuse(vp_ErrorCode);
  if (vp_On)
    heci0_1EnableInterrupt(s.v_Sem, s.v_Proc, vp_Mask);
  else
    heci0_2DisableInterrupt(s.v_Sem, s.v_Proc, vp_Mask);
  return true;
}

u32 hcl_Le32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
// Least significant byte first, matching hcl_Le32: 0x00015180 (one day of seconds) is written as
// 80 51 01 00.
void hcl_PutLe32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Leaves the caller's value unchanged when the read is refused, so a preset value survives as the
// default.
bool hcl_ReadCounter(u8 vp_Reg, u32* pp_Value) {
  u8 a[4] = {};
  if (!hcl_Read(vp_Reg, a, 4)) return false;
  *pp_Value = hcl_Le32(a);
  return true;
}

// Freezing holds the unit's counters while they are written.
void hcl_Freeze() {
  // Sets only bit 0 and then polls until it reads back as set, so that no counter write starts
  // before the freeze has taken hold.
  hw_write8(HCL_REG_FREEZE, static_cast<u8>(hw_read8(HCL_REG_FREEZE) | 1));
  while (!(hw_read8(HCL_REG_FREEZE) & 1)) hw_busy_wait(1);
}
void hcl_Unfreeze() {
  hw_write8(HCL_REG_FREEZE, static_cast<u8>(hw_read8(HCL_REG_FREEZE) & ~1));
  // Releasing the counters also enables the minute interrupt, so each counter write ends with it
  // requested on, whatever its setting was before.
  hcl_Interrupt(HCL_INT_MINUTE, 1, HCL_ERR_TASK_MINUTE);
}

bool hcl_WriteCounter(u8 vp_Reg, u32 vp_Value) {
  u8 a[4];
  hcl_PutLe32(a, vp_Value);
  hcl_Freeze();
  bool v_Ok = hcl_Write(vp_Reg, a, 4);
  // Released even when the write was refused, otherwise the counters would stay held.
  hcl_Unfreeze();
  return v_Ok;
}

// ---- Dates -------------------------------------------------------------------------------------
// Comparable key of a date and time (seconds ignored).
u32 hcl_Key(u16 y, u8 mo, u8 d, u8 h, u8 mi) {
  // Packs the fields with the most significant first, so that comparing two keys as numbers
  // compares the moments. Minutes take bits 0-5, hours 6-10, the day 11-15, the month 16-19 and
  // the year the bits from 20 up. For 5 March at 07:30 the lower 16 bits are 5*2048 + 7*64 + 30 =
  // 10718.
  return static_cast<u32>(y) << 20 | static_cast<u32>(mo) << 16 | static_cast<u32>(d) << 11 | static_cast<u32>(h) << 6 |
         mi;
}
u32 hcl_KeyOf(const t_hclk_Date_Time& d) { return hcl_Key(d.v_Year, d.v_Month, d.v_Date, d.v_Hour, d.v_Minute); }
u32 hcl_KeyOf(const RTC_Alarm_t& a) { return hcl_Key(a.date.year, a.date.month, a.date.day, a.time.hrs, a.time.mins); }
u32 hcl_KeyOfNow() {
  return hcl_Key(s_RTC_Date.year, s_RTC_Date.month, s_RTC_Date.day, s_RTC_Time.hrs, s_RTC_Time.mins);
}

// Reads the counter afresh and converts it; on a refused read the output keeps what the caller put
// in it.
bool hcl_ReadNow(t_hclk_Date_Time* pp_Now) {
  u32 v_Counter = 0;
  if (!hcl_ReadCounter(HCL_REG_COUNTER, &v_Counter)) return false;
  hclk2_1ConvertCounterToTime(v_Counter, pp_Now);
  return true;
}

void hcl_SetCache(const t_hclk_Date_Time& d) {
  s_RTC_Date.year = d.v_Year;
  s_RTC_Date.month = d.v_Month;
  s_RTC_Date.day = d.v_Date;
  s_RTC_Date.weekday = d.v_Weekday;
  s_RTC_Time.seconds = d.v_Second;
  s_RTC_Time.mins = d.v_Minute;
  s_RTC_Time.hrs = d.v_Hour;
  s_RTC_Time.hrs_12_24 = 0;
  s_RTC_Time.hrs_AM_PM = 0;
}

void hcl_RefreshCache() {
  t_hclk_Date_Time d{};
  // A refused read keeps the previous cache instead of replacing it with zeros.
  if (hcl_ReadNow(&d)) hcl_SetCache(d);
}

t_gda_DateBitField hcl_BitField(const t_hclk_Date_Time& d) {
  return gda_MakeDate(d.v_Year, d.v_Month, d.v_Date, d.v_Hour, d.v_Minute);
}

t_gda_TimeZone hcl_StoredZone() {
  t_gda_TimeZone s{};
  // The zone is stored as a single byte. With no stored block the result stays all zero.
  if (const u8* p = hfd2_30ReadBlockNameInRamImage(HCL_BLOCK_TIME_ZONE)) std::memcpy(&s, p, 1);
  return s;
}

// ---- Stored alarms ---------------------------------------------------------------------------
void hcl_AlarmToStored(const RTC_Alarm_t& a, u8* b) {
  std::memset(b, 0, HEE_ALARM_SIZE);
  // The year goes high byte first: 2024 is 0x07E8, so b[0] is 0x07 and b[1] is 0xE8.
  b[0] = static_cast<u8>(a.date.year >> 8);
  b[1] = static_cast<u8>(a.date.year);
  b[2] = a.date.month;
  b[3] = a.date.day;
  b[4] = a.date.weekday;
  b[8] = a.time.seconds;
  b[9] = a.time.mins;
  b[10] = a.time.hrs;
  b[11] = a.time.hrs_12_24;
  b[12] = a.time.hrs_AM_PM;
  b[16] = a.enable;
  b[17] = a.state;
  b[18] = a.mode;
  b[19] = a.descIndex;
  b[20] = a.DayOfAlarm;
}

void hcl_StoredToAlarm(const u8* b, RTC_Alarm_t& a) {
  // Clears the fields that have no place in the record, such as the headers and spares.
  a = RTC_Alarm_t{};
  a.date.year = static_cast<u16>(b[0] << 8 | b[1]);
  a.date.month = b[2];
  a.date.day = b[3];
  a.date.weekday = b[4];
  a.time.seconds = b[8];
  a.time.mins = b[9];
  a.time.hrs = b[10];
  a.time.hrs_12_24 = b[11];
  a.time.hrs_AM_PM = b[12];
  a.enable = b[16];
  a.state = b[17];
  a.mode = b[18];
  a.descIndex = b[19];
  a.DayOfAlarm = b[20];
}

struct Group {
  u8 v_Base, v_End;  // slots v_Base .. v_End - 1
};
// Maps a mode to its range of slots, with the end excluded. An unlisted mode, RTC_MODE_EMPTY
// included, gives false and leaves the output unset.
bool hcl_GroupOf(u8 vp_Mode, Group* pp_Group) {
  switch (vp_Mode) {
    case RTC_MODE_LAST_FIRED:
      *pp_Group = {0, 1};
      return true;
    case RTC_MODE_REPEAT:
    // Repeating and one-shot alarms share slots 1 to 4, so index 0 of one mode overwrites index 0
    // of the other.
    case RTC_MODE_ONESHOT:
      *pp_Group = {1, 5};
      return true;
    case 3:
      *pp_Group = {5, 30};
      return true;
    case 4:
      *pp_Group = {30, 55};
      return true;
    case 5:
      *pp_Group = {55, 80};
      return true;
    case 6:
      *pp_Group = {80, RTC_NB_ALARMS};
      return true;
    case RTC_MODE_NOT_CHECKED:
      *pp_Group = {7, RTC_NB_ALARMS};
      return true;
    default:
      return false;
  }
}

// ---- Alarm counter -----------------------------------------------------------------------------
u32 hcl_AlarmCounterOf(u16 y, u8 mo, u8 d, u8 h, u8 mi) {
  t_hclk_Date_Time s{0, mi, h, 0, d, mo, y};
  // A date that the calendar check refuses becomes the cleared value, so a bad request disarms the
  // alarm counter instead of arming it at a wrong moment. For a valid one the seconds are 0:
  // 2007-01-02 00:01 gives 86400 + 60 = 86460.
  if (hclk2_7input_check(&s) != 0) return HCLK_CLEARED_ALARM;
  return hclk2_0ConvertTimeToCounter(&s);
}

// Does the freeze itself instead of calling hcl_WriteCounter, so that the alarm interrupt is
// enabled while the counters are held. This also happens when the cleared value is written.
void RTC_WriteAlarm(u32 vp_Counter) {
  hcl_Freeze();
  hcl_07AlarmControlSetting(1);
  u8 a[4];
  hcl_PutLe32(a, vp_Counter);
  hcl_Write(HCL_REG_ALARM, a, 4);
  hcl_Unfreeze();
}

void hcl_09WriteAlarmInRegisters(u16 y, u8 mo, u8 d, u8 h, u8 mi) {
  RTC_WriteAlarm(hcl_AlarmCounterOf(y, mo, d, h, mi));
}

// The programmed alarm counter as a comparable key (a cleared alarm lies beyond every alarm).
u32 hcl_ProgrammedKey() {
  u32 v_Counter = HCLK_CLEARED_ALARM;
  // A refused read also counts as cleared. The largest key makes any pending alarm look earlier,
  // so RTC_AlarmChecker will program one.
  if (!hcl_ReadCounter(HCL_REG_ALARM, &v_Counter) || v_Counter >= HCLK_COUNTER_END) return 0xFFFFFFFF;
  t_hclk_Date_Time d{};
  hclk2_1ConvertCounterToTime(v_Counter, &d);
  return hcl_KeyOf(d);
}

void hcl_ProgramAlarm(const RTC_Alarm_t& a) {
  hcl_09WriteAlarmInRegisters(a.date.year, a.date.month, a.date.day, a.time.hrs, a.time.mins);
}

// ---- Next occurrence ---------------------------------------------------------------------------
bool hcl_GregorianLeap(u16 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Moves the date on by one day and keeps the weekday in step: Wednesday 2024-02-28 becomes
// Thursday the 29th, then Friday 1 March. A month outside 1..12 is treated as having 31 days.
void ChangeNextDay(RTC_Alarm_t& a) {
  static constexpr u8 a_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  u8 v_Length = a.date.month >= 1 && a.date.month <= 12 ? a_Days[a.date.month - 1] : 31;
  if (a.date.month == 2 && hcl_GregorianLeap(a.date.year)) v_Length = 29;
  if (++a.date.day > v_Length) {
    a.date.day = 1;
    if (++a.date.month > 12) {
      a.date.month = 1;
      ++a.date.year;
    }
  }
  a.date.weekday = static_cast<u8>((a.date.weekday + 1) % 7);
}

const u8 RTC_DayMask[7] = {1, 2, 4, 8, 16, 32, 64};

// Computes the next occurrence from the cached present moment, not from the alarm's stored date;
// only the alarm's time, mode and day bits matter.
RTC_Alarm_t ChangeNextAlarm(const RTC_Alarm_t& a) {
  RTC_Alarm_t n = a;
  n.date.year = s_RTC_Date.year;
  n.date.month = s_RTC_Date.month;
  n.date.day = s_RTC_Date.day;
  n.date.weekday = s_RTC_Date.weekday;
  // An alarm in the current minute counts as passed, so one that has just fired moves to a later
  // day and does not fire again at the next check.
  const bool v_TimePassed =
      hcl_Key(0, 0, 0, a.time.hrs, a.time.mins) <= hcl_Key(0, 0, 0, s_RTC_Time.hrs, s_RTC_Time.mins);
  if (a.mode == RTC_MODE_REPEAT && (a.DayOfAlarm & RTC_EVERY_DAY)) {
    if (v_TimePassed) ChangeNextDay(n);
  } else if (a.mode == RTC_MODE_REPEAT) {
    u8 k = 0;
    // Tries today and the six days after it, moving the date on for each day that does not match.
    // On Wednesday at 08:00, an alarm for 07:30 on Monday and Wednesday (bits 1 and 3) skips today
    // and stops at k = 5, the next Monday. With only Wednesday set the loop runs out after seven
    // steps, which is Wednesday of next week.
    for (; k < 7; ++k) {
      u8 w = static_cast<u8>((s_RTC_Date.weekday + k) % 7);
      if ((a.DayOfAlarm & RTC_DayMask[w]) && (k != 0 || !v_TimePassed)) break;
      ChangeNextDay(n);
    }
  } else if (a.mode == RTC_MODE_ONESHOT && v_TimePassed) {
    ChangeNextDay(n);
  }
  return n;
}

// Sends a copy of the alarm straight to the user interface process, not through the router's send.
// The body starts after the kernel header, although the alarm record itself contains further
// headers.
void RTC_Gen_Alarm(const RTC_Alarm_t& a) {
  if (IsTraceEnable()) tra1_3trace(PROCESS_CLK_NUMBER, "RTC_Gen_Alarm()");
  auto* p_Msg = static_cast<t_clk_AlarmEventInd*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof(t_clk_AlarmEventInd)));
  if (p_Msg != nullptr) {
    auto* p_Body = reinterpret_cast<t_clk_AlarmEventInd*>(reinterpret_cast<t_MsgHeader*>(p_Msg) + 1);
    p_Body->Alarm = a;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_CLK_NUMBER), Rtk_Identity(0, PROCESS_MMI), MOBI_CLK_ALARM_EVENT_IND,
                            reinterpret_cast<t_MsgHeader*>(p_Msg));
  }
  // Runs after the event whether or not memory was available. It only clears a counter that is
  // already reached, so a later alarm programmed earlier in the same check stays.
  RTC_ClearAlarm();
}

void hcl_Send(t_ProcessIdentity sp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  // Without memory the message is dropped silently; callers get no result to test.
  if (p_Msg == nullptr) return;
  // The length test lets callers without a body pass a null pointer.
  if (vp_Length != 0) std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_CLK_NUMBER), sp_To, vp_Type, p_Msg);
}

// The messages to the applications go through the router's send (appisend.h), which may copy
// them to every application registered for them.
void hcl_SendAppi(u8 vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  if (p_Msg == nullptr) return;
  if (vp_Length != 0) std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  aps_SendAppiMessage(PROCESS_CLK_NUMBER, 0, vp_To, 0, vp_Type, p_Msg);
}

t_TimerID hcl_Timer(u16 vp_Type) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_CLK_NUMBER), vp_Type); }
}  // namespace

void hcl_InstallAlarmReload(t_hcl_AlarmReload pp_Reload) { p_hcl_AlarmReload = pp_Reload; }

// ---- Library -------------------------------------------------------------------------------------

u8 RTC_Slot(u8 vp_Mode, u8 vp_Index) {
  Group g;
  // The index is checked against the size of its group, so it cannot run into the next one. Mode 2
  // with index 3 gives 1 + 3 = 4, the snooze slot; mode 6 with index 25 is refused, as that group
  // has 25 slots.
  if (!hcl_GroupOf(vp_Mode, &g) || vp_Index >= g.v_End - g.v_Base) return RTC_NB_ALARMS;
  return static_cast<u8>(g.v_Base + vp_Index);
}

// Reads the counter, not the cache, so the result includes the current seconds, carried in
// v_dummy. On HCL_ERR_NOT_ALLOWED the output is untouched.
u8 hcl_06GetCurrentTimeAndDate(t_ClkDateTime* pp_DateTime) {
  t_hclk_Date_Time d{};
  if (!hcl_ReadNow(&d)) return HCL_ERR_NOT_ALLOWED;
  pp_DateTime->v_Year = static_cast<u8>((d.v_Year - 2000) % 256);
  pp_DateTime->v_Month = d.v_Month;
  pp_DateTime->v_Date = d.v_Date;
  pp_DateTime->v_Day = d.v_Weekday;
  pp_DateTime->v_Hour = d.v_Hour;
  pp_DateTime->v_Minute = d.v_Minute;
  pp_DateTime->v_dummy = d.v_Second;
  return HCL_OK;
}
u8 RtcGetTimeAndDate(t_ClkDateTime* pp_DateTime) { return hcl_06GetCurrentTimeAndDate(pp_DateTime); }

u8 Rtc_GetDateInRegister(RTC_Date_t* pp_Date) {
  t_hclk_Date_Time d{};
  if (!hcl_ReadNow(&d)) return HCL_ERR_NOT_ALLOWED;
  pp_Date->year = d.v_Year;
  pp_Date->month = d.v_Month;
  pp_Date->day = d.v_Date;
  pp_Date->weekday = hclk2_8GetWhatDay(d.v_Year, d.v_Month, d.v_Date);
  return HCL_OK;
}

u8 Rtc_GetTimeInRegister(RTC_Time_t* pp_Time) {
  t_hclk_Date_Time d{};
  if (!hcl_ReadNow(&d)) return HCL_ERR_NOT_ALLOWED;
  // The seconds are reported as 0 although the counter has them; callers that need them use
  // hcl_06GetCurrentTimeAndDate.
  pp_Time->seconds = 0;
  pp_Time->mins = d.v_Minute;
  pp_Time->hrs = d.v_Hour;
  pp_Time->hrs_12_24 = 0;
  pp_Time->hrs_AM_PM = 0;
  return HCL_OK;
}

// Returns the cache, with no register access and so no restriction on the calling task; it can lag
// behind the counter until the next minute tick.
void Rtc_GetDate(RTC_Date_t* pp_Date) { *pp_Date = s_RTC_Date; }
void Rtc_GetTime(RTC_Time_t* pp_Time) { *pp_Time = s_RTC_Time; }

// Rebuilds the whole list from the parameter image, block 0x1905 for slot 0 up to 0x196D for slot
// 104. A change made only in AlarmListArray is lost here, so changes must go through RTC_SetAlarm
// or RTC_DeleteAlarm.
void RTC_AlarmInit() {
  for (u8 v_Slot = 0; v_Slot < RTC_NB_ALARMS; ++v_Slot) {
    const u8* p = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(HCL_BLOCK_ALARM0 + v_Slot));
    if (p != nullptr)
      hcl_StoredToAlarm(p, AlarmListArray[v_Slot]);
    else
      AlarmListArray[v_Slot] = RTC_Alarm_t{};  // no stored record: an empty slot, never an earlier one
  }
}

// Takes the slot as given, without checking it against the alarm's mode. It saves the record
// first, because the reload at the end reads it back into the list. The alarm counter is not
// changed.
void RTC_SetAlarm(const RTC_Alarm_t* pp_Alarm, u8 vp_Slot) {
  if (vp_Slot >= RTC_NB_ALARMS) return;
  u8 a_Stored[HEE_ALARM_SIZE];
  hcl_AlarmToStored(*pp_Alarm, a_Stored);
  hfd2_31SaveBlockNameInRamImage(static_cast<u16>(HCL_BLOCK_ALARM0 + vp_Slot), a_Stored);
  if (IsTraceEnable())
    tra1_3trace(PROCESS_CLK_NUMBER, "RTC_SetAlarm(%04d/%02d/%02d)(%02d:%02d)", pp_Alarm->date.year,
                pp_Alarm->date.month, pp_Alarm->date.day, pp_Alarm->time.hrs, pp_Alarm->time.mins);
  RTC_AlarmInit();
}

// Only stores the alarm. The counter is programmed by the next RTC_AlarmChecker run, which the
// minute tick triggers once the alarm logic has been initialised.
void RTC_AddAlarm(RTC_Alarm_t* pp_Alarm) {
  if (pp_Alarm == nullptr || pp_Alarm->mode == RTC_MODE_EMPTY) return;
  const u8 v_Slot = RTC_Slot(pp_Alarm->mode, pp_Alarm->descIndex);
  if (v_Slot >= RTC_NB_ALARMS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HCL_ERR_UNEXPECTED);
    return;
  }
  if (IsTraceEnable())
    tra1_3trace(PROCESS_CLK_NUMBER, "RTC_AddAlarm %04d/%02d/%02d %02d:%02d mode %d index %d", pp_Alarm->date.year,
                pp_Alarm->date.month, pp_Alarm->date.day, pp_Alarm->time.hrs, pp_Alarm->time.mins, pp_Alarm->mode,
                pp_Alarm->descIndex);
  RTC_SetAlarm(pp_Alarm, v_Slot);
}

void RTC_DeleteAlarm(u8 vp_Mode, u8 vp_Index) {
  const u8 v_Slot = RTC_Slot(vp_Mode, vp_Index);
  if (vp_Mode == RTC_MODE_EMPTY || v_Slot >= RTC_NB_ALARMS) return;
  // An all-zero record reads back with mode 0, RTC_MODE_EMPTY, which the checker skips.
  u8 a_Zero[HEE_ALARM_SIZE] = {};
  hfd2_31SaveBlockNameInRamImage(static_cast<u16>(HCL_BLOCK_ALARM0 + v_Slot), a_Zero);
  RTC_AlarmInit();
}
void RTC_RemoveAlarm(u8 vp_Mode, u8 vp_Index) { RTC_DeleteAlarm(vp_Mode, vp_Index); }

void RTC_GetAlarm(RTC_Alarm_t* pp_Out, u8 vp_Mode, u8 vp_Index) {
  const u8 v_Slot = RTC_Slot(vp_Mode, vp_Index);
  // For a mode or index without a slot the output is left as it was, so the caller should preset
  // it.
  if (vp_Mode == RTC_MODE_EMPTY || v_Slot >= RTC_NB_ALARMS) return;
  *pp_Out = AlarmListArray[v_Slot];
}

u8 RTC_InitState() { return v_RtcInitFlag; }
void RTC_StopReq() { v_RtcInitFlag = 0; }

void RTC_ClearAlarm() {
  if (!v_RtcInitFlag) return;
  // Clears the counter only if its moment has been reached; a pending alarm stays programmed. An
  // already cleared counter has the largest key and is not written again.
  if (hcl_ProgrammedKey() <= hcl_KeyOfNow()) RTC_WriteAlarm(HCLK_CLEARED_ALARM);
}

void RTC_DeleteSnooze() {
  if (!v_RtcInitFlag) return;
  // Compares date and time to the minute to see whether the counter holds the snooze alarm. Only
  // the counter is cleared; the record in the snooze slot stays stored.
  if (hcl_ProgrammedKey() == hcl_KeyOf(AlarmListArray[RTC_SNOOZE_SLOT])) {
    if (IsTraceEnable()) tra1_3trace(PROCESS_CLK_NUMBER, "RTC_DeleteSnooz Deleted!!");
    RTC_WriteAlarm(HCLK_CLEARED_ALARM);
  }
}

// Every alarm due gets its own event; a one-shot alarm is deleted once its
// event is sent; the counter is left holding the earliest pending alarm.
void RTC_AlarmChecker(u8, const RTC_Date_t*, const RTC_Time_t*) {
  if (!v_RtcInitFlag) return;
  if (IsTraceEnable())
    tra1_3trace(PROCESS_CLK_NUMBER, "RTC_AlarmChecker() %04d/%02d/%02d %02d:%02d", s_RTC_Date.year, s_RTC_Date.month,
                s_RTC_Date.day, s_RTC_Time.hrs, s_RTC_Time.mins);
  bool v_Fired = false;
  // Taken once, so that all slots are judged against the same minute. Example at 07:30, the
  // programmed time: daily slot 1 fires, moves to tomorrow and is programmed; one-shot slot 2,
  // also due, fires and is deleted; slot 5, due today at 09:00, is earlier than tomorrow's alarm
  // and replaces it in the counter.
  const u32 v_Now = hcl_KeyOfNow();
  // Slot 0 holds the record of the last firing, not an alarm, so the scan starts at 1.
  for (u8 v_Slot = 1; v_Slot < RTC_NB_ALARMS; ++v_Slot) {
    // A copy, because RTC_SetAlarm and RTC_DeleteAlarm reload the whole list while this slot is
    // still being handled.
    const RTC_Alarm_t a = AlarmListArray[v_Slot];
    if (a.mode == RTC_MODE_EMPTY || a.mode == RTC_MODE_NOT_CHECKED || a.mode == RTC_MODE_LAST_FIRED || a.mode > 8)
      continue;
    // Read again for each slot, since the previous slot may have reprogrammed or cleared the
    // counter. It is taken before the event is sent, so for the alarm that has just gone off it
    // still shows the reached time.
    const u32 v_Programmed = hcl_ProgrammedKey();
    const bool v_Due = hcl_KeyOf(a) <= v_Now;
    if (a.mode == RTC_MODE_REPEAT) {
      if (v_Due) {
        RTC_Gen_Alarm(a);
        v_Fired = true;
      }
      // Recomputed even when the alarm is not due: after the clock is set back, a stored date far
      // ahead returns to the nearest occurrence.
      RTC_Alarm_t n = ChangeNextAlarm(a);
      // Saves only a changed date, which spares a write and a full reload for each repeating alarm
      // at each minute.
      if (hcl_KeyOf(n) != hcl_KeyOf(a)) RTC_SetAlarm(&n, v_Slot);
      // Programs the next occurrence if it is earlier than the programmed one, or if the
      // programmed one is already reached and so no longer of use.
      if (hcl_KeyOf(n) < v_Programmed || v_Programmed <= v_Now) hcl_ProgramAlarm(n);
    } else if (v_Due) {
      RTC_Gen_Alarm(a);
      Group g;
      hcl_GroupOf(a.mode, &g);
      // RTC_DeleteAlarm wants an index within the group, so the base is taken off: a mode 3 alarm
      // in slot 7 has index 7 - 5 = 2.
      RTC_DeleteAlarm(a.mode, static_cast<u8>(v_Slot - g.v_Base));
      v_Fired = true;
    } else if (hcl_KeyOf(a) < v_Programmed || v_Programmed <= v_Now) {
      hcl_ProgramAlarm(a);
    }
  }
  // However many alarms fired, one record is kept, holding the time of this check and not which
  // alarm it was.
  if (v_Fired) {
    RTC_Alarm_t s{};
    s.date = s_RTC_Date;
    s.time = s_RTC_Time;
    s.enable = 1;
    s.state = 1;
    s.mode = RTC_MODE_LAST_FIRED;
    RTC_SetAlarm(&s, 0);
  }
}

void RTC_SetAlarmAutoPowerOn(u8 vp_On) {
  u8 v = 0;
  // The other bits of the register must be preserved, so nothing is written if they could not be
  // read.
  if (!hcl_Read(HCL_REG_CONTROL, &v, 1)) return;
  v = static_cast<u8>(vp_On ? v | HCL_CONTROL_ALARM_POWER_ON : v & ~HCL_CONTROL_ALARM_POWER_ON);
  hcl_Write(HCL_REG_CONTROL, &v, 1);
}

// Saves the counter's date and time to the minute, with the year high byte first; the last byte is
// zero and the seconds are not kept.
void hcl_61SaveDate() {
  t_hclk_Date_Time d{};
  if (!hcl_ReadNow(&d)) return;
  u8 b[8] = {static_cast<u8>(d.v_Year >> 8),
             static_cast<u8>(d.v_Year),
             d.v_Month,
             d.v_Date,
             d.v_Weekday,
             d.v_Hour,
             d.v_Minute,
             0};
  hfd2_31SaveBlockNameInRamImage(HCL_BLOCK_SAVED_DATE, b);
}

void hcl_04PeriodicalInterrupt(u8 vp_On) {
  // Only 0 and 1 are accepted; any other value is reported and leaves the interrupt as it was.
  if (vp_On > 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HCL_ERR_SWITCH);
    return;
  }
  hcl_Interrupt(HCL_INT_MINUTE, vp_On, HCL_ERR_SWITCH);
}

void hcl_07AlarmControlSetting(u8 vp_On) {
  if (vp_On > 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HCL_ERR_SWITCH);
    return;
  }
  hcl_Interrupt(HCL_INT_ALARM, vp_On, HCL_ERR_SWITCH);
}

t_gda_DateBitField hcl_11TranslateLocalToUniversalTime(t_gda_DateBitField sp_Date) {
  return gda3_25LocalDateTimeToUTCDateTime(hcl_StoredZone(), sp_Date);
}
t_gda_DateBitField hcl_12TranslateUniversalToLocalTime(t_gda_DateBitField sp_Date) {
  return gda3_26UTCDateTimeToLocalDateTime(hcl_StoredZone(), sp_Date);
}

// Packs two decimal digits into one octet: 59 becomes 0x59, and hcl_28BCDHex turns it back. Values
// above 99 do not fit.
u8 hcl_27HexBCD(u8 vp_Value) { return static_cast<u8>((vp_Value / 10) << 4 | vp_Value % 10); }
u8 hcl_28BCDHex(u8 vp_Value) { return static_cast<u8>((vp_Value >> 4) * 10 + (vp_Value & 0x0F)); }

void hcl_37WriteRTCRegisterWithDelay(u8 vp_First, u8 vp_Count, const u8* pp_Bytes) {
  for (u8 i = 0; i < vp_Count; ++i) {
    u8 v = pp_Bytes[i];
    hcl_Write(static_cast<u8>(vp_First + i), &v, 1);
    // Waits after each register, the last one included, so the caller is held for vp_Count delays.
    hw_busy_wait(HCL_WRITE_DELAY_ROUNDS);
  }
}

t_gda_DateBitField hcl_54DateTimeToBitField(const t_ClkDateTime* pp_DateTime) {
  const t_ClkDateTime& c = *pp_DateTime;
  // Here 99 stands for 1999, whereas hcl_50DateTimeSetInRegisters takes it as 2099. Values above
  // 99 give year 0, and other fields out of range fall back to their lowest valid value.
  u16 v_Year = c.v_Year <= 98 ? static_cast<u16>(2000 + c.v_Year) : c.v_Year == 99 ? 1999 : 0;
  u8 v_Month = c.v_Month >= 1 && c.v_Month <= 12 ? c.v_Month : 1;
  u8 v_Day = c.v_Date >= 1 && c.v_Date <= 31 ? c.v_Date : 1;
  u8 v_Hour = c.v_Hour <= 23 ? c.v_Hour : 0;
  u8 v_Minute = c.v_Minute <= 59 ? c.v_Minute : 0;
  return gda_MakeDate(v_Year, v_Month, v_Day, v_Hour, v_Minute);
}

void hcl_53BitFieldToDateTime(t_gda_DateBitField sp_Date, t_ClkDateTime* pp_DateTime) {
  const u16 v_Year = static_cast<u16>(sp_Date.v_YearBitField);
  pp_DateTime->v_Year = static_cast<u8>(v_Year == 1999 ? 99 : v_Year - 2000);
  pp_DateTime->v_Month = static_cast<u8>(sp_Date.v_MonthBitField);
  pp_DateTime->v_Date = static_cast<u8>(sp_Date.v_DayBitField);
  pp_DateTime->v_Hour = static_cast<u8>(sp_Date.v_HourBitField);
  pp_DateTime->v_Minute = static_cast<u8>(sp_Date.v_MinutesBitField);
  // The weekday is computed from the date instead of being taken from the input; the seconds are
  // set to 0.
  pp_DateTime->v_Day = hclk2_8GetWhatDay(v_Year, pp_DateTime->v_Month, pp_DateTime->v_Date);
  pp_DateTime->v_dummy = 0;
}

// Two-digit years below 7 count as 2040 + yy (the counter starts in 2007).
u8 hcl_50DateTimeSetInRegisters(const t_ClkDateTime* pp_DateTime) {
  // The year mapping makes 6 into 2046 and 7 into 2007. The weekday is passed as 0 because the
  // conversion fills it in.
  const t_ClkDateTime& c = *pp_DateTime;
  t_hclk_Date_Time d{static_cast<u8>(c.v_dummy),
                     c.v_Minute,
                     c.v_Hour,
                     0,
                     c.v_Date,
                     c.v_Month,
                     static_cast<u16>(c.v_Year < 7 ? 2040 + c.v_Year : 2000 + c.v_Year)};
  if (hclk2_7input_check(&d) != 0) return HCL_ERR_NOT_ALLOWED;
  if (!hcl_WriteCounter(HCL_REG_COUNTER, hclk2_0ConvertTimeToCounter(&d))) return HCL_ERR_NOT_ALLOWED;
  // Updated only after the counter write succeeded, so the copy kept across restarts does not take
  // a refused date.
  s_clk_DateTimeCurrent = {c.v_Year, c.v_Month, c.v_Date, c.v_Hour, c.v_Minute};
  return HCL_OK;
}

// ---- Interrupt entries -------------------------------------------------------------------------

void hcl_32RTCMinuteInterrupt() {
  // Only starts the delay timer. Its expiry reaches hcl_25RTCMinInterruptDelay, which sends the
  // clock indication that hcl_10TreatTimeMin finally handles in the clock's own task.
  RtkStartTimer(hcl_Timer(OP_CLK_TIMER_MIN_INT_DELAY_IND), HCL_TASK, HCL_MIN_INT_DELAY_TICKS, RTK_TIMER_ONE_SHOT, 10);
}

void hcl_31SendRtccAlarmInterruptInd() {
  t_hclk_Date_Time d{};
  // The result is not tested: after a refused read the indication still goes out, with all fields
  // zero.
  hcl_ReadNow(&d);
  t_clk_RtccAlarmInterruptInd s{static_cast<u8>(d.v_Year % 100), d.v_Month, d.v_Date, d.v_Hour, d.v_Minute};
  hcl_Send(Rtk_Identity(0, PROCESS_CLK_NUMBER), CLK_RTCC_ALARM_INTERRUPT_IND, &s, sizeof(s));
}

void hcl_33RTCSecondInterrupt() { din3_0GeneralDefense(DIN_BLOCKING_ERROR, HCL_ERR_SECOND_INT); }

// ---- Handlers --------------------------------------------------------------------------------------
namespace {

t_RtkState hcl_00Error(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HCL_ERR_UNEXPECTED);
  return nullptr;
}

t_RtkState hcl_01InitClock(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  v_hcl_LeapYearOffset = 1;
  // The initialisation type is an optional octet behind the header; a message without a body means
  // type 0.
  v_clk_InitTypeResquested = p_Msg->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const u8*>(p_Msg + 1) : 0;
  RtkStartTimer(hcl_Timer(OP_CLK_TIMER_RESET_IND), HCL_TASK, HCL_RESET_TICKS, RTK_TIMER_ONE_SHOT, 10);
  hcl_RefreshCache();
  return nullptr;
}

t_RtkState hcl_30ReadRegister(t_RtkObject*) {
  // Preset to alarm off, so a refused read leads to the state without an alarm.
  u8 v = HCL_INT_CONTROL_ALARM_OFF;
  hcl_Read(HCL_REG_INT_CONTROL, &v, 1);
  t_RtkState s_Next;
  if (v & HCL_INT_CONTROL_ALARM_OFF) {
    v_ClkInitState = 2;
    s_Next = s_clk_NOALARM;
  } else {
    v_ClkInitState = 1;
    s_Next = s_clk_ALARM;
  }
  hcl_04PeriodicalInterrupt(1);
  // The table row takes its next state from this return value, so both branches must set it.
  return s_Next;
}

void hcl_AfterDateChange() {
  // A reached alarm is cleared first, so that the checker finds the counter free and programs the
  // earliest pending alarm. The cache must already hold the new time.
  RTC_ClearAlarm();
  RTC_AlarmInit();
  RTC_AlarmChecker(0, &s_RTC_Date, &s_RTC_Time);
}

t_RtkState hcl_10TreatTimeMin(t_RtkObject*) {
  t_hclk_Date_Time d{};
  // Without a valid time there is neither an event nor an alarm check; the next minute tick tries
  // again.
  if (!hcl_ReadNow(&d)) return nullptr;
  t_clk_EventInd s_Ind{hcl_BitField(d), hcl_StoredZone(), 0};
  hcl_SendAppi(PROCESS_MMI, MOBI_CLK_EVENT_IND, &s_Ind, sizeof(s_Ind));
  s_clk_DateTimeCurrent = {static_cast<u8>(d.v_Year % 100), d.v_Month, d.v_Date, d.v_Hour, d.v_Minute};
  hcl_SetCache(d);
  hcl_AfterDateChange();
  return nullptr;
}

t_RtkState hcl_25RTCMinInterruptDelay(t_RtkObject*) {
  hcl_Send(Rtk_Identity(0, PROCESS_CLK_NUMBER), CLK_RTCC_CLOCK_INTERRUPT_IND, nullptr, 0);
  return nullptr;
}

t_RtkState hcl_36TimeDateRequest(t_RtkObject* pp_Obj) {
  t_hclk_Date_Time d{};
  hcl_ReadNow(&d);
  t_clk_TimeDateCnf s_Cnf{hcl_BitField(d), hcl_StoredZone(), static_cast<u8>(v_ClkInitState != 0 ? 1 : 0)};
  hcl_Send(pp_Obj->u_ReceivedObj.p_Message->s_Transmitter, MOBI_CLK_TIME_DATE_CNF, &s_Cnf, sizeof(s_Cnf));
  return nullptr;
}

t_RtkState hcl_02TimeDateSetup(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  const u8 v_Requester = Rtk_IdentityProcess(p_Msg->s_Transmitter);
  t_clk_TimeDateSetupReq s_Req{};
  // A shorter message leaves the request all zero; its year 0 is then refused below and answered
  // with the error message.
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + sizeof(s_Req)) std::memcpy(&s_Req, p_Msg + 1, sizeof(s_Req));
  // The old zone and time are read before anything is written: the confirmation needs the zone
  // difference, and the refusal returns them unchanged.
  const t_gda_TimeZone s_OldZone = hcl_StoredZone();
  t_hclk_Date_Time s_Before{};
  hcl_ReadNow(&s_Before);
  const t_gda_DateBitField s_Previous = hcl_BitField(s_Before);
  // The counter holds 2007-2099: an earlier date is refused, never set wrapped into the
  // counter's range (it would read back decades later).
  const u16 v_Year = static_cast<u16>(s_Req.s_DateTime.v_YearBitField);
  t_gda_DateBitField s_Reply;
  if (!gda3_08DateBitFieldValidity(s_Req.s_DateTime) || v_Year < 2007 || v_Year > 2099) {
    s_Reply = s_Previous;
    t_clk_TimeDateSetupErr s_Err{s_Reply, s_OldZone};
    hcl_SendAppi(v_Requester, MOBI_CLK_TIME_DATE_SETUP_ERR, &s_Err, sizeof(s_Err));
  } else {
    u8 v_Modify = gda3_01DateTimeComparison(&s_Req.s_DateTime, &s_Previous) != GDA_EQUAL ? 1 : 0;
    t_ClkDateTime s_Clk{};
    hcl_53BitFieldToDateTime(s_Req.s_DateTime, &s_Clk);
    hcl_50DateTimeSetInRegisters(&s_Clk);
    u8 v_Zone = 0, v_OldZone = 0;
    std::memcpy(&v_Zone, &s_Req.s_TimeZone, 1);
    std::memcpy(&v_OldZone, &s_OldZone, 1);
    // The zones are compared as raw octets, and the block is saved only on a difference. A new
    // zone alone also counts as a modification.
    if (v_Zone != v_OldZone) {
      hfd2_31SaveBlockNameInRamImage(HCL_BLOCK_TIME_ZONE, &v_Zone);
      v_Modify = 1;
    }
    t_hclk_Date_Time s_After{};
    // Reads the counter back, so the confirmation reports what the clock now holds and not simply
    // what was requested.
    hcl_ReadNow(&s_After);
    s_Reply = hcl_BitField(s_After);
    t_clk_TimeDateSetupCnf s_Cnf{s_Reply, s_Req.s_TimeZone, gda3_29DeltaTimeZone(s_OldZone, s_Req.s_TimeZone),
                                 v_Modify};
    hcl_SendAppi(v_Requester, MOBI_CLK_TIME_DATE_SETUP_CNF, &s_Cnf, sizeof(s_Cnf));
    v_ClkInitState = 255;
  }
  // Built from the reply in both cases: the new time after a setting, the unchanged time after a
  // refusal. The cache has to be set before the alarm steps below, which compare against it.
  t_hclk_Date_Time c{0,
                     static_cast<u8>(s_Reply.v_MinutesBitField),
                     static_cast<u8>(s_Reply.v_HourBitField),
                     0,
                     static_cast<u8>(s_Reply.v_DayBitField),
                     static_cast<u8>(s_Reply.v_MonthBitField),
                     static_cast<u16>(s_Reply.v_YearBitField)};
  c.v_Weekday = hclk2_8GetWhatDay(c.v_Year, c.v_Month, c.v_Date);
  hcl_SetCache(c);
  if (p_hcl_AlarmReload != nullptr) p_hcl_AlarmReload();
  RTC_AlarmInit();
  RTC_ClearAlarm();
  // The old last-fired record is removed before the check, because the check may write a fresh one
  // into the same slot.
  RTC_DeleteAlarm(RTC_MODE_LAST_FIRED, 0);
  RTC_AlarmChecker(0, &s_RTC_Date, &s_RTC_Time);
  return nullptr;
}

t_RtkState hcl_20SetupAlarm(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  t_clk_AlarmSetupReq s_Req{};
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + sizeof(s_Req)) std::memcpy(&s_Req, p_Msg + 1, sizeof(s_Req));
  u16 v_Year = static_cast<u16>(s_Req.s_DateTime.v_YearBitField);
  // Two-digit years are accepted: 24 becomes 2024. A message too short for its body gives day 0
  // and month 0, which fail the date check and clear the alarm counter.
  if (v_Year < 100) v_Year = static_cast<u16>(v_Year + 2000);
  hcl_09WriteAlarmInRegisters(
      v_Year, static_cast<u8>(s_Req.s_DateTime.v_MonthBitField), static_cast<u8>(s_Req.s_DateTime.v_DayBitField),
      static_cast<u8>(s_Req.s_DateTime.v_HourBitField), static_cast<u8>(s_Req.s_DateTime.v_MinutesBitField));
  return nullptr;
}

t_RtkState RTC_InitReq(t_RtkObject*) {
  // Set first, because RTC_ClearAlarm and RTC_AlarmChecker below do nothing while the flag is 0.
  v_RtcInitFlag = 1;
  hcl_RefreshCache();
  RTC_AlarmInit();
  RTC_ClearAlarm();
  RTC_AlarmChecker(0, &s_RTC_Date, &s_RTC_Time);
  return nullptr;
}

}  // namespace

// ---- State tables ------------------------------------------------------------------------------------
const t_OperationDescriptor s_clk_INIT_CLK[] = {
    RTK_ROW(HCL_CLK_INIT_REQ, hcl_01InitClock, nullptr),
    RTK_ROW(OP_CLK_TIMER_RESET_IND, hcl_30ReadRegister, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(CLK_RTCC_CLOCK_INTERRUPT_IND, hcl_10TreatTimeMin, nullptr),
    RTK_ROW(RTC_CURCLK_REQ, hcl_10TreatTimeMin, nullptr),
    RTK_ROW(OP_CLK_TIMER_MIN_INT_DELAY_IND, hcl_25RTCMinInterruptDelay, nullptr),
    RTK_ROW(MOBI_CLK_ALARM_DEL_REQ, nullptr, nullptr),
    RTK_ROW(CLK_RTCC_ALARM_INTERRUPT_IND, nullptr, nullptr),
    RTK_ROW(RTC_INIT_REQ, RTC_InitReq, s_clk_ALARM),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

// Rows shared by the two running states.
#define HCL_COMMON_ROWS                                                             \
  RTK_ROW(MOBI_CLK_TIME_DATE_SETUP_REQ, hcl_02TimeDateSetup, nullptr),              \
      RTK_ROW(CLK_RTCC_CLOCK_INTERRUPT_IND, hcl_10TreatTimeMin, nullptr),           \
      RTK_ROW(RTC_CURCLK_REQ, hcl_10TreatTimeMin, nullptr),                         \
      RTK_ROW(OP_CLK_TIMER_MIN_INT_DELAY_IND, hcl_25RTCMinInterruptDelay, nullptr), \
      RTK_ROW(MOBI_CLK_TIME_DATE_REQ, hcl_36TimeDateRequest, nullptr)

// With no alarm armed, an alarm interrupt is reported as an error. An alarm setup or the alarm
// initialisation moves on to s_clk_ALARM.
const t_OperationDescriptor s_clk_NOALARM[] = {
    HCL_COMMON_ROWS,
    RTK_ROW(MOBI_CLK_ALARM_SETUP_REQ, hcl_20SetupAlarm, s_clk_ALARM),
    RTK_ROW(MOBI_CLK_ALARM_DEL_REQ, nullptr, nullptr),
    RTK_ROW(CLK_RTCC_ALARM_INTERRUPT_IND, hcl_00Error, nullptr),
    RTK_ROW(RTC_INIT_REQ, RTC_InitReq, s_clk_ALARM),
    RTK_DEFAULT_ROW(hcl_00Error, nullptr),
};

// An alarm interrupt or a delete request only changes the state here; neither has a handler. The
// events for stored alarms come from the minute tick through RTC_AlarmChecker.
const t_OperationDescriptor s_clk_ALARM[] = {
    HCL_COMMON_ROWS,
    RTK_ROW(MOBI_CLK_ALARM_SETUP_REQ, hcl_20SetupAlarm, nullptr),
    RTK_ROW(MOBI_CLK_ALARM_DEL_REQ, nullptr, s_clk_NOALARM),
    RTK_ROW(CLK_RTCC_ALARM_INTERRUPT_IND, nullptr, s_clk_NOALARM),
    RTK_ROW(RTC_INIT_REQ, RTC_InitReq, nullptr),
    RTK_DEFAULT_ROW(hcl_00Error, nullptr),
};
