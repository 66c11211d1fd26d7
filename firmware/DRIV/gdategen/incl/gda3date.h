// Date library: pure functions on dates and times packed in 32 bits.
// Comparison, conversion to and from numbers and texts, validity, weekday and
// day of the year, week numbers, period arithmetic, time zones in quarter
// hours and ISO 8601 texts. No state; runs in the caller's task.
#pragma once

#include <cstdint>

#include "basictypes.h"

// Packed date-time. Read as one u32 (gda_DateToU32) it is
// year << 20 | month << 16 | day << 11 | hour << 6 | minutes, so comparing the
// u32 values compares date-times. The same layout carries a period.
// Bit-field allocation is low bits first on little-endian hosts and high bits
// first on big-endian ones; the declaration order follows the host.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
typedef struct st_gda_DateBitField {
  u32 v_YearBitField : 12;
  u32 v_MonthBitField : 4;
  u32 v_DayBitField : 5;
  u32 v_HourBitField : 5;
  u32 v_MinutesBitField : 6;
} t_gda_DateBitField;
#else
typedef struct st_gda_DateBitField {
  u32 v_MinutesBitField : 6;
  u32 v_HourBitField : 5;
  u32 v_DayBitField : 5;
  u32 v_MonthBitField : 4;
  u32 v_YearBitField : 12;
} t_gda_DateBitField;
#endif
static_assert(sizeof(t_gda_DateBitField) == 4);

typedef struct st_gda_DateNumber {
  u16 v_YearNumber;
  u8 v_MonthNumber;
  u8 v_DayNumber;
  u8 v_HourNumber;
  u8 v_MinutesNumber;
} t_gda_DateNumber;

typedef struct st_gda_DateAscii {
  char v_YearAscii[5];
  char v_MonthAscii[3];
  char v_DayAscii[3];
  char v_HourAscii[3];
  char v_MinutesAscii[3];
} t_gda_DateAscii;

// Time zone in quarter hours: sign bit set = west of UTC (negative).
// Valid: negative up to 48 (12 h), positive up to 56 (14 h).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
typedef struct st_gda_TimeZone {
  u8 v_Sign : 1;
  u8 v_Value : 7;
} t_gda_TimeZone;
#else
typedef struct st_gda_TimeZone {
  u8 v_Value : 7;
  u8 v_Sign : 1;
} t_gda_TimeZone;
#endif
static_assert(sizeof(t_gda_TimeZone) == 1);

enum : u8 {
  GDA_TZ_MAX_NEGATIVE = 48,
  GDA_TZ_MAX_POSITIVE = 56,
};

// Results of the comparisons.
enum : u8 {
  GDA_EARLIER = 255,
  GDA_EQUAL = 0,
  GDA_LATER = 1,
};

// Results of the ISO 8601 functions.
enum : u8 {
  GDA_ISO_OK = 0,
  GDA_ISO_ROUNDED = 1,       // zone reading: not a whole quarter hour
  GDA_ISO_NO_REFERENCE = 2,  // reference needed but absent
  GDA_ISO_OUT_OF_RANGE = 3,  // a field out of range or an invalid date
  GDA_ISO_BAD_FORMAT = 4,    // a character or length not allowed
  GDA_ISO_NULL_ARGUMENT = 5,
};

// Weekday value returned for a date whose month lies outside 1-12.
constexpr u8 GDA_NO_WEEKDAY = 0xFF;

// Buffer sizes of the ISO 8601 writers (text and terminating NUL).
constexpr u8 GDA_ISO8601_DATE_TIME_SIZE = 17;  // YYYYMMDDThhmm00Z + NUL
constexpr u8 GDA_ISO8601_ZONE_SIZE = 6;        // +hhmm + NUL
// Longest ISO 8601 date-time text the reader accepts.
constexpr u8 GDA_ISO8601_MAX_READ_LENGTH = 20;

// Blocking error codes of the library (module byte 0x6E).
enum : u32 {
  GDA_ERR_COMPARISON_NULL = 0x6E030100,
  GDA_ERR_NUMBER_NULL = 0x6E030200,
  GDA_ERR_ASCII_NULL = 0x6E030400,
  GDA_ERR_WEEKDAY_YEAR = 0x6E030B00,
  GDA_ERR_DAY_IN_YEAR_YEAR = 0x6E030C00,
  GDA_ERR_WEEK_NUMBER_ARG = 0x6E030D00,
  GDA_ERR_ADD_PERIOD = 0x6E030E00,
  GDA_ERR_SUB_MONTH = 0x6E030F00,
  GDA_ERR_SUB_DAY = 0x6E031000,
  GDA_ERR_SUB_HOUR = 0x6E031100,
  GDA_ERR_SUB_MINUTE = 0x6E031200,
  GDA_ERR_DAYS_BETWEEN = 0x6E031700,
  GDA_ERR_END_DATE_TIME = 0x6E031800,
  GDA_ERR_SUB_TIME_ZONE = 0x6E031C00,
  GDA_ERR_DELTA_DATE_TIME = 0x6E031E00,
  GDA_ERR_CORRECT_NULL = 0x6E031F00,
  GDA_ERR_TO_ISO8601_NULL = 0x6E032000,
  GDA_ERR_ZONE_TO_ISO8601_NULL = 0x6E032200,
  GDA_ERR_ISO8601_TO_ZONE_NULL = 0x6E032300,
};

extern const u8 a_gda_MonthDayNumber[13];
extern const u8 a_gda_MonthIndex[13];

// The packed value as one u32 and back.
u32 gda_DateToU32(t_gda_DateBitField sp_Date);
t_gda_DateBitField gda_U32ToDate(u32 vp_Value);
// Builds a packed value from its fields (each masked to its width).
t_gda_DateBitField gda_MakeDate(u16 vp_Year, u8 vp_Month, u8 vp_Day, u8 vp_Hour, u8 vp_Minutes);
bool gda_IsLeapYear(u16 vp_Year);

u8 gda3_01DateTimeComparison(const t_gda_DateBitField* pp_First, const t_gda_DateBitField* pp_Second);
u8 gda3_00DateComparison(t_gda_DateBitField sp_First, t_gda_DateBitField sp_Second);
void gda3_02DateBitFieldToNumber(t_gda_DateBitField sp_Date, t_gda_DateNumber* pp_Number);
t_gda_DateBitField gda3_03DateNumberToBitField(const t_gda_DateNumber* pp_Number);
void gda3_04DateBitFieldToAscii(t_gda_DateBitField sp_Date, t_gda_DateAscii* pp_Ascii);
u8 gda3_05DateAsciiToBitField(const t_gda_DateAscii* pp_Ascii, t_gda_DateBitField* pp_Date);
void gda3_06DateNumberToAscii(const t_gda_DateNumber* pp_Number, t_gda_DateAscii* pp_Ascii);
void gda3_07DateAsciiToNumber(const t_gda_DateAscii* pp_Ascii, t_gda_DateNumber* pp_Number);
u8 gda3_08DateBitFieldValidity(t_gda_DateBitField sp_Date);
u8 gda3_09DateNumberValidity(const t_gda_DateNumber* pp_Number);
u8 gda3_10DateAsciiValidity(const t_gda_DateAscii* pp_Ascii);
u8 gda3_11DateToDayNumberInWeek(t_gda_DateBitField sp_Date);
u16 gda3_12DateToDayNumberInYear(t_gda_DateBitField sp_Date);
u8 gda3_13DateToWeekNumber(t_gda_DateBitField sp_Date, u8 vp_Flag, u8 vp_FirstDay);
void gda3_14DateAddPeriod(t_gda_DateBitField sp_Period, t_gda_DateBitField* pp_Date);
void gda3_15DateSubMonth(u8 vp_Months, t_gda_DateBitField* pp_Date);
void gda3_16DateSubDay(u8 vp_Days, t_gda_DateBitField* pp_Date);
void gda3_17DateSubHour(u8 vp_Hours, t_gda_DateBitField* pp_Date);
void gda3_18DateSubMinute(u8 vp_Minutes, t_gda_DateBitField* pp_Date);
t_gda_DateBitField gda3_19DefaultCurrentDateTime();
u8 gda3_22NbDaysInMonth(t_gda_DateBitField sp_Date);
u16 gda3_23NbDaysBetweenDates(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End);
t_gda_DateBitField gda3_30DeltaDateTime(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End);
t_gda_DateBitField gda3_24CalculateEndDateTime(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End,
                                               t_gda_DateBitField sp_NewStart);
void gda3_31CorrectNoValidDateTime(t_gda_DateBitField* pp_Date);
t_gda_DateBitField gda3_28SubTimeZoneToDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date);
t_gda_DateBitField gda3_25LocalDateTimeToUTCDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date);
t_gda_DateBitField gda3_27AddTimeZoneToDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date);
t_gda_DateBitField gda3_26UTCDateTimeToLocalDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date);
t_gda_TimeZone gda3_29DeltaTimeZone(t_gda_TimeZone sp_First, t_gda_TimeZone sp_Second);
// pp_Text must hold GDA_ISO8601_DATE_TIME_SIZE bytes.
u8 gda3_32DateBitFieldToIso8601(t_gda_DateBitField sp_Date, u8 vp_LocalFlag, char* pp_Text, u8* pp_Length);
// pp_Reference may be null (fields the text omits then become 0, result 2).
u8 gda3_33Iso8601ToDateBitField(const char* pp_Text, u8 vp_Length, const t_gda_DateBitField* pp_Reference,
                                t_gda_DateBitField* pp_Result, u8* pp_LocalFlag);
// pp_Text must hold GDA_ISO8601_ZONE_SIZE bytes.
u8 gda3_34TimeZoneToIso8601(t_gda_TimeZone sp_Zone, char* pp_Text, u8* pp_Length);
u8 gda3_35Iso8601ToTimeZone(const char* pp_Text, u8 vp_Length, t_gda_TimeZone* pp_Zone);
