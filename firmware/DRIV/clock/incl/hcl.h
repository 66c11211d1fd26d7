// Real-time clock and alarms: the clock handler PROCESS_CLK (process 33, task
// 11) and its library. The clock lives in the power-management unit: a 32-bit
// seconds counter from 2007-01-01 00:00:00 and an alarm counter, with a minute
// interrupt and an alarm interrupt. The handler converts between the counter
// and dates, sets the date, time and zone, tells the user interface every
// minute and keeps 105 alarms stored in the organiser parameter section, with
// the earliest pending one in the alarm counter so that the unit can switch
// the handset on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "gda3date.h"
#include "rtkgener.h"

inline constexpr u8 PROCESS_CLK_NUMBER = 33;
inline constexpr u8 HCL_TASK = 11;

// ---- Messages and timers (provider process 33) ------------------------------------------
inline constexpr u16 MOBI_CLK_TIME_DATE_SETUP_REQ = 0x2100;
inline constexpr u16 MOBI_CLK_TIME_DATE_SETUP_CNF = 0x2101;
inline constexpr u16 MOBI_CLK_TIME_DATE_SETUP_ERR = 0x2102;
inline constexpr u16 MOBI_CLK_ADD_MIN_REQ = 0x2108;
inline constexpr u16 MOBI_CLK_DEL_MIN_REQ = 0x2110;
inline constexpr u16 MOBI_CLK_EVENT_IND = 0x211B;
inline constexpr u16 MOBI_CLK_TIME_DATE_REQ = 0x2120;
inline constexpr u16 MOBI_CLK_TIME_DATE_CNF = 0x2121;
inline constexpr u16 MOBI_CLK_ALARM_SETUP_REQ = 0x2128;
inline constexpr u16 MOBI_CLK_ALARM_DEL_REQ = 0x2130;
inline constexpr u16 MOBI_CLK_ALARM_EVENT_IND = 0x213B;
inline constexpr u16 HCL_CLK_INIT_REQ = 0x2140;  // CLK_INIT_REQ (hen.h)
inline constexpr u16 CLK_RTCC_CLOCK_INTERRUPT_IND = 0x214B;
inline constexpr u16 CLK_RTCC_ALARM_INTERRUPT_IND = 0x2153;
inline constexpr u16 OP_CLK_TIMER_MIN_INT_DELAY_IND = 0x215B;
inline constexpr u16 OP_CLK_TIMER_RESET_IND = 0x2163;
inline constexpr u16 RTC_INIT_REQ = 0x216B;
inline constexpr u16 RTC_CURCLK_REQ = 0x2173;
inline constexpr u32 HCL_MIN_INT_DELAY_TICKS = 163, HCL_RESET_TICKS = 141;

// ---- Error codes ---------------------------------------------------------------------------------
inline constexpr u32 HCL_ERR_UNEXPECTED = 0x3E0100FF;
inline constexpr u32 HCL_ERR_SWITCH = 0x3E010400;
inline constexpr u32 HCL_ERR_SECOND_INT = 0x3E011BFE;
inline constexpr u32 HCL_ERR_TASK_WRITE = 0x3E012300;  // OR the task
inline constexpr u32 HCL_ERR_TASK_READ = 0x3E012200;
inline constexpr u32 HCL_ERR_TASK_MINUTE = 0x3E012D00;

// Results of the library calls that reach the unit.
inline constexpr u8 HCL_OK = 0, HCL_ERR_NOT_ALLOWED = 1;

// ---- Records ---------------------------------------------------------------------------------------
// The clock's date and time (two-digit year), declared with the start-up definitions.
typedef struct st_ClkDateTime {
  u8 v_Year;  // year - 2000
  u8 v_Month;
  u8 v_Date;
  u8 v_Day;  // weekday, 0 Sunday
  u8 v_Hour;
  u8 v_Minute;
  u16 v_dummy;  // seconds
} t_ClkDateTime;

typedef struct st_hclk_Date_Time {
  u8 v_Second;
  u8 v_Minute;
  u8 v_Hour;
  u8 v_Weekday;
  u8 v_Date;
  u8 v_Month;
  u16 v_Year;  // four digits
} t_hclk_Date_Time;

typedef struct st_RTC_Date_t {
  t_MsgHeader s_Header;
  u16 year;
  u8 month;
  u8 day;
  u8 weekday;
  u8 v_Spare1;
  u16 v_Spare2;
} RTC_Date_t;

typedef struct st_RTC_Time_t {
  t_MsgHeader s_Header;
  u8 seconds;
  u8 mins;
  u8 hrs;
  u8 hrs_12_24;
  u8 hrs_AM_PM;
  u8 v_Spare1;
  u16 v_Spare2;
} RTC_Time_t;

typedef struct st_RTC_Alarm_t {
  t_MsgHeader s_Header;
  RTC_Date_t date;
  RTC_Time_t time;
  u8 enable;
  u8 state;
  u8 mode;
  u8 descIndex;   // index within its group
  u8 DayOfAlarm;  // bit 7 every day; else bit d = weekday d
  u8 v_Spare1;
  u16 v_Spare2;
} RTC_Alarm_t;

// Alarm modes and their slot groups.
inline constexpr u8 RTC_MODE_EMPTY = 0, RTC_MODE_REPEAT = 1, RTC_MODE_ONESHOT = 2, RTC_MODE_NOT_CHECKED = 7,
                    RTC_MODE_LAST_FIRED = 8;
inline constexpr u8 RTC_NB_ALARMS = 105;
inline constexpr u8 RTC_SNOOZE_SLOT = 4;
inline constexpr u8 RTC_EVERY_DAY = 0x80;
inline constexpr std::size_t HEE_ALARM_SIZE = 24;  // t_hee_Alarm_t
inline constexpr u16 HCL_BLOCK_ALARM0 = 0x1905;
inline constexpr u16 HCL_BLOCK_TIME_ZONE = 0x0F56;
inline constexpr u16 HCL_BLOCK_SAVED_DATE = 0x0F1E;

// Message bodies.
typedef struct st_clk_TimeDateSetupReq {
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
} t_clk_TimeDateSetupReq;
typedef struct st_clk_TimeDateSetupCnf {
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
  t_gda_TimeZone s_TimeZoneDelta;
  u8 v_DateTimeModify;
} t_clk_TimeDateSetupCnf;
typedef struct st_clk_TimeDateSetupErr {
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
} t_clk_TimeDateSetupErr;
typedef struct st_clk_EventInd {
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
  u8 v_Validation;
} t_clk_EventInd;
typedef t_clk_EventInd t_clk_TimeDateCnf;
typedef struct st_clk_AlarmSetupReq {
  t_gda_DateBitField s_DateTime;
} t_clk_AlarmSetupReq;
typedef struct st_clk_AlarmEventInd {
  RTC_Alarm_t Alarm;
} t_clk_AlarmEventInd;
typedef struct st_clk_RtccAlarmInterruptInd {
  u8 v_Year, v_Month, v_Date, v_Hour, v_Minute;
} t_clk_RtccAlarmInterruptInd;

// ---- State -------------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_clk_INIT_CLK[];
extern const t_OperationDescriptor s_clk_NOALARM[];
extern const t_OperationDescriptor s_clk_ALARM[];
extern RTC_Alarm_t AlarmListArray[RTC_NB_ALARMS];
extern RTC_Date_t s_RTC_Date;
extern RTC_Time_t s_RTC_Time;
extern u8 v_RtcInitFlag;
extern u8 v_ClkInitState;
extern u8 v_clk_InitTypeResquested;
extern u8 v_hcl_LeapYearOffset;
typedef struct st_clk_DateTimeCurrent {
  u8 v_Year, v_Month, v_Date, v_Hour, v_Minute;
} t_clk_DateTimeCurrent;
extern t_clk_DateTimeCurrent s_clk_DateTimeCurrent;  // protected RAM: kept across restarts

// ---- Counter and calendar (hclk2con) ----------------------------------------------------------
u32 hclk2_0ConvertTimeToCounter(t_hclk_Date_Time* pp_DateTime);
u8 hclk2_1ConvertCounterToTime(u32 vp_Counter, t_hclk_Date_Time* pp_DateTime);  // 10 when saturated
u8 hclk2_7input_check(const t_hclk_Date_Time* pp_DateTime);
void hclk2_ForgetLastConversion();                   // the next conversion is a full one
inline constexpr u32 HCLK_COUNTER_END = 0xAEEE0800;  // 2100-01-01 00:00:00
inline constexpr u32 HCLK_CLEARED_ALARM = 0xFFFFFFFF;

// Weekday of a date, 0 Sunday to 6 Saturday: the Julian calendar up to 1752 (whose September lost
// 11 days: 2 September was followed by 14), the Gregorian after it; 0 for a year outside 1..9999 or
// a month outside 1..12.
u8 hclk2_8GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day);

// ---- What the applications install --------------------------------------------------------------
// After the date or time is set the organiser reprograms its alarms: it installs that function at
// its start. With none installed there is nothing to reprogram.
typedef void (*t_hcl_AlarmReload)();
void hcl_InstallAlarmReload(t_hcl_AlarmReload pp_Reload);

// ---- Interrupt entries (run in the PMU process's task) ------------------------------------------
void hcl_31SendRtccAlarmInterruptInd();
void hcl_32RTCMinuteInterrupt();
void hcl_33RTCSecondInterrupt();

// ---- Library (caller's task) ------------------------------------------------------------------------
u8 RtcGetTimeAndDate(t_ClkDateTime* pp_DateTime);
u8 hcl_06GetCurrentTimeAndDate(t_ClkDateTime* pp_DateTime);
u8 Rtc_GetDateInRegister(RTC_Date_t* pp_Date);
u8 Rtc_GetTimeInRegister(RTC_Time_t* pp_Time);
void Rtc_GetDate(RTC_Date_t* pp_Date);
void Rtc_GetTime(RTC_Time_t* pp_Time);
void RTC_AddAlarm(RTC_Alarm_t* pp_Alarm);
void RTC_RemoveAlarm(u8 vp_Mode, u8 vp_Index);
void RTC_DeleteAlarm(u8 vp_Mode, u8 vp_Index);
void RTC_SetAlarm(const RTC_Alarm_t* pp_Alarm, u8 vp_Slot);
void RTC_GetAlarm(RTC_Alarm_t* pp_Out, u8 vp_Mode, u8 vp_Index);
void RTC_AlarmInit();
void RTC_AlarmChecker(u8 vp_Cause, const RTC_Date_t* pp_Date, const RTC_Time_t* pp_Time);
u8 RTC_InitState();
void RTC_StopReq();
void RTC_DeleteSnooze();
void RTC_ClearAlarm();
void RTC_SetAlarmAutoPowerOn(u8 vp_On);
void hcl_61SaveDate();
void hcl_04PeriodicalInterrupt(u8 vp_On);
void hcl_07AlarmControlSetting(u8 vp_On);
t_gda_DateBitField hcl_11TranslateLocalToUniversalTime(t_gda_DateBitField sp_Date);
t_gda_DateBitField hcl_12TranslateUniversalToLocalTime(t_gda_DateBitField sp_Date);
u8 hcl_27HexBCD(u8 vp_Value);
u8 hcl_28BCDHex(u8 vp_Value);
void hcl_37WriteRTCRegisterWithDelay(u8 vp_First, u8 vp_Count, const u8* pp_Bytes);
t_gda_DateBitField hcl_54DateTimeToBitField(const t_ClkDateTime* pp_DateTime);
void hcl_53BitFieldToDateTime(t_gda_DateBitField sp_Date, t_ClkDateTime* pp_DateTime);
u8 hcl_50DateTimeSetInRegisters(const t_ClkDateTime* pp_DateTime);
// The slot of an alarm of this mode and index; RTC_NB_ALARMS when it has none.
u8 RTC_Slot(u8 vp_Mode, u8 vp_Index);
