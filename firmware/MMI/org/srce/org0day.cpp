// Organiser calendar arithmetic used by the clock. The organiser's own alarm
// cards are not built yet: after a date change there is nothing to reprogram.
#include "org.h"

namespace {
// Day number of a date counted from a fixed origin, in the Julian calendar up
// to 1752 (whose September lost 11 days: 2 September was followed by 14) and in
// the Gregorian calendar after it.
long org_DayNumber(long y, long m, long d) {
  // March-based year: leap days fall at the end of the counting year.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  long base = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4;
  bool gregorian = y > 1752 || (y == 1752 && (m > 9 || (m == 9 && d >= 14)));
  return gregorian ? base - yy / 100 + yy / 400 - 32045 : base - 32083;
}
}  // namespace

u8 org_GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day) {
  if (vp_Year < 1 || vp_Year > 9999 || vp_Month < 1 || vp_Month > 12) return 0;
  // Julian day 0 was a Monday: (JDN + 1) mod 7 gives 0 for Sunday.
  return static_cast<u8>((org_DayNumber(vp_Year, vp_Month, vp_Day) + 1) % 7);
}

void Org_ReloadAlarm() {}

u8 org_GetDaysOneMonth(u16 vp_Year, u8 vp_Month) {
  static constexpr u8 k_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (vp_Month < 1 || vp_Month > 12) return 0;
  const bool leap = (vp_Year % 4 == 0 && vp_Year % 100 != 0) || vp_Year % 400 == 0;
  return static_cast<u8>(k_Days[vp_Month - 1] + (vp_Month == 2 && leap ? 1 : 0));
}
