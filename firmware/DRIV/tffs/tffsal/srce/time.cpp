// Date and time stamps of the file system.
#include "hcl.h"
#include "tffsal.h"

unsigned tffsal_PackTime(unsigned vp_Year, unsigned vp_Month, unsigned vp_Day, unsigned vp_Hour, unsigned vp_Minute,
                         unsigned vp_Second) {
  if (vp_Hour >= 24 || vp_Minute >= 60 || vp_Second >= 60 || vp_Year < 1981 || vp_Month >= 13 || vp_Day >= 32) return 0;
  // Seven bits of year from 1980: the seventh in bit 26; later years are clamped to 2107.
  unsigned y = vp_Year - 1980;
  if (y > 127) y = 127;
  return vp_Hour | vp_Minute << 5 | (vp_Second / 2) << 11 | (y & 0x3F) << 16 | vp_Month << 22 | (y >> 6) << 26 |
         vp_Day << 27;
}

unsigned tffsal_TimeYear(unsigned vp_Packed) {
  return 1980 + (((vp_Packed >> 16) & 0x3F) | ((vp_Packed >> 26) & 1) << 6);
}

unsigned timeAL(unsigned*) {
  t_ClkDateTime d{};
  hcl_06GetCurrentTimeAndDate(&d);
  const unsigned year = d.v_Year < 50 ? 2000u + d.v_Year : 1900u + d.v_Year;
  return tffsal_PackTime(year, d.v_Month, d.v_Date, d.v_Hour, d.v_Minute, d.v_dummy);
}

namespace {
bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}
}  // namespace

// Seconds since 1 January 1970 in the clock's local time (no time zone), the
// record normalised to the date and time it denotes.
unsigned mktimeAL(struct tm* pp_Time) {
  if (!pp_Time || pp_Time->tm_year < 70) return static_cast<unsigned>(-1);
  static const int k_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const long year = 1900L + pp_Time->tm_year;
  long days = days_from_civil(year, 1, 1);
  const int months = pp_Time->tm_mon < 0 ? 0 : pp_Time->tm_mon > 12 ? 12 : pp_Time->tm_mon;
  for (int m = 0; m < months; ++m) days += k_Days[m] + (m == 1 && leap(year));
  days += pp_Time->tm_mday - 1;
  const long long secs = days * 86400LL + pp_Time->tm_hour * 3600LL + pp_Time->tm_min * 60LL + pp_Time->tm_sec;
  // Normalise the record: the civil date of the result.
  long long z = secs / 86400, rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --z;
  }
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  pp_Time->tm_year = static_cast<int>(y - 1900);
  pp_Time->tm_mon = static_cast<int>(m - 1);
  pp_Time->tm_mday = static_cast<int>(d);
  pp_Time->tm_hour = static_cast<int>(rem / 3600);
  pp_Time->tm_min = static_cast<int>(rem / 60 % 60);
  pp_Time->tm_sec = static_cast<int>(rem % 60);
  pp_Time->tm_wday = static_cast<int>((z - 719468 + 4) % 7 + 7) % 7;
  pp_Time->tm_yday = static_cast<int>(secs / 86400 - days_from_civil(y, 1, 1));
  pp_Time->tm_isdst = 0;
  return static_cast<unsigned>(secs);
}
