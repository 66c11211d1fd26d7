// Counter and calendar: the unit's seconds counter counts from 2007-01-01
// 00:00:00; valid dates run to 2099-12-31, where every year divisible by 4 is
// a leap year. Dates from 2000 to 2006 are kept 40 years later (2040-2046).
#include "hcl.h"

namespace {

constexpr u32 HCLK_SECONDS_PER_DAY = 86400, HCLK_SECONDS_PER_YEAR = 31536000;
constexpr u16 HCLK_FIRST_YEAR = 2007, HCLK_LAST_YEAR = 2099;
constexpr u16 mon_days[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr u8 month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr u32 HCLK_DAYS_PER_BLOCK = 1461;  // 2007, 2008 (leap), 2009, 2010
constexpr u16 a_hclk_YearStart[4] = {0, 365, 731, 1096};

// The last conversion, for the incremental one.
u32 v_hclk_LastCounter;
t_hclk_Date_Time s_hclk_LastResult;
bool v_hclk_HaveLast = false;

bool hclk_Leap(u16 vp_Year) { return vp_Year % 4 == 0; }

u8 hclk_MonthDays(u16 vp_Year, u8 vp_Month) {
  return vp_Month == 2 && hclk_Leap(vp_Year) ? 29 : month_days[vp_Month - 1];
}

void hclk_Advance(t_hclk_Date_Time& d, u32 vp_Seconds) {
  u32 s = d.v_Second + vp_Seconds;
  d.v_Second = static_cast<u8>(s % 60);
  u32 m = d.v_Minute + s / 60;
  d.v_Minute = static_cast<u8>(m % 60);
  u32 h = d.v_Hour + m / 60;
  d.v_Hour = static_cast<u8>(h % 24);
  for (u32 days = h / 24; days > 0; --days) {
    if (++d.v_Date > hclk_MonthDays(d.v_Year, d.v_Month)) {
      d.v_Date = 1;
      if (++d.v_Month > 12) {
        d.v_Month = 1;
        ++d.v_Year;
      }
    }
  }
}

void hclk_FullConversion(u32 vp_Counter, t_hclk_Date_Time& d) {
  u32 v_Days = vp_Counter / HCLK_SECONDS_PER_DAY;
  u32 v_Rest = vp_Counter % HCLK_SECONDS_PER_DAY;
  u32 v_Block = v_Days / HCLK_DAYS_PER_BLOCK;
  u32 v_InBlock = v_Days % HCLK_DAYS_PER_BLOCK;
  u8 v_YearInBlock = 3;
  while (v_YearInBlock > 0 && v_InBlock < a_hclk_YearStart[v_YearInBlock]) --v_YearInBlock;
  d.v_Year = static_cast<u16>(HCLK_FIRST_YEAR + 4 * v_Block + v_YearInBlock);
  u32 v_DayOfYear = v_InBlock - a_hclk_YearStart[v_YearInBlock];  // 0-based
  // Days before a month in this year (29 February is day 59, 0-based).
  auto before = [&](u8 m) { return static_cast<u32>(mon_days[m - 1] + (hclk_Leap(d.v_Year) && m > 2 ? 1 : 0)); };
  u8 v_Month = 12;
  while (v_Month > 1 && v_DayOfYear < before(v_Month)) --v_Month;
  const u32 v_Before = before(v_Month);
  d.v_Month = v_Month;
  d.v_Date = static_cast<u8>(v_DayOfYear - v_Before + 1);
  d.v_Hour = static_cast<u8>(v_Rest / 3600);
  d.v_Minute = static_cast<u8>(v_Rest % 3600 / 60);
  d.v_Second = static_cast<u8>(v_Rest % 60);
}

}  // namespace

u32 hclk2_0ConvertTimeToCounter(t_hclk_Date_Time* pp_DateTime) {
  const t_hclk_Date_Time& d = *pp_DateTime;
  u32 v_LeapDays = d.v_Year > HCLK_FIRST_YEAR ? (d.v_Year - 1u - 2004u) / 4u : 0u;
  u32 v_DayOfYear = mon_days[(d.v_Month >= 1 && d.v_Month <= 12 ? d.v_Month : 1) - 1] + d.v_Date +
                    (hclk_Leap(d.v_Year) && d.v_Month > 2 ? 1 : 0);
  u32 v_Counter = static_cast<u32>(d.v_Year - HCLK_FIRST_YEAR) * HCLK_SECONDS_PER_YEAR +
                  HCLK_SECONDS_PER_DAY * v_LeapDays + HCLK_SECONDS_PER_DAY * (v_DayOfYear - 1) + 3600u * d.v_Hour +
                  60u * d.v_Minute + d.v_Second;
  pp_DateTime->v_Weekday = hclk2_8GetWhatDay(d.v_Year, d.v_Month, d.v_Date);
  return v_Counter;
}

u8 hclk2_1ConvertCounterToTime(u32 vp_Counter, t_hclk_Date_Time* pp_DateTime) {
  t_hclk_Date_Time& d = *pp_DateTime;
  if (vp_Counter >= HCLK_COUNTER_END) {
    d = {59, 59, 23, 4, 31, 12, HCLK_LAST_YEAR};
    return 10;
  }
  u32 v_Step = vp_Counter - v_hclk_LastCounter;
  if (v_hclk_HaveLast && vp_Counter > v_hclk_LastCounter && v_Step <= 3600) {
    d = s_hclk_LastResult;
    hclk_Advance(d, v_Step);
  } else {
    hclk_FullConversion(vp_Counter, d);
  }
  d.v_Weekday = hclk2_8GetWhatDay(d.v_Year, d.v_Month, d.v_Date);
  v_hclk_LastCounter = vp_Counter;
  s_hclk_LastResult = d;
  v_hclk_HaveLast = true;
  return 0;
}

void hclk2_ForgetLastConversion() { v_hclk_HaveLast = false; }

u8 hclk2_7input_check(const t_hclk_Date_Time* pp_DateTime) {
  const t_hclk_Date_Time& d = *pp_DateTime;
  if (d.v_Date == 0) return 1;
  if (d.v_Month == 0) return 3;
  if (d.v_Month > 12) return 4;
  if (d.v_Date > hclk_MonthDays(d.v_Year, d.v_Month)) return 2;
  if (d.v_Year < HCLK_FIRST_YEAR) return 5;
  if (d.v_Year > HCLK_LAST_YEAR) return 6;
  if (d.v_Hour > 23) return 7;
  if (d.v_Minute > 59) return 8;
  if (d.v_Second > 59) return 9;
  return 0;
}

namespace {
// Day number of a date counted from a fixed origin, in the Julian calendar up to 1752 and in the
// Gregorian calendar after it.
long hclk_DayNumber(long y, long m, long d) {
  // March-based year: leap days fall at the end of the counting year.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  long base = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4;
  bool gregorian = y > 1752 || (y == 1752 && (m > 9 || (m == 9 && d >= 14)));
  return gregorian ? base - yy / 100 + yy / 400 - 32045 : base - 32083;
}
}  // namespace

u8 hclk2_8GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day) {
  if (vp_Year < 1 || vp_Year > 9999 || vp_Month < 1 || vp_Month > 12) return 0;
  // Julian day 0 was a Monday: (JDN + 1) mod 7 gives 0 for Sunday.
  return static_cast<u8>((hclk_DayNumber(vp_Year, vp_Month, vp_Day) + 1) % 7);
}
